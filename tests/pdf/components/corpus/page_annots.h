#pragma once
#include <cstdint>

namespace pdf {
class TgtPDDocument;
}

namespace componenttest {

// Whether the page's dictionary has /Annots.
bool PageHasAnnots(pdf::TgtPDDocument& doc, int64_t page);

}  // namespace componenttest
