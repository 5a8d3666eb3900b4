#pragma once
// The decrypt road's page copy, as bench/components has it: every page of
// an opened core document into a new plain document from the blank
// template, saved in full. Stands in for the component's
// ExtractPagesTo(out, "1-") until the page operations land; kept apart from
// the component headers, whose page-size record the page layer also
// declares.
#include <string>

namespace pdf {
class TgtPDDocument;
}

namespace componenttest {

void ExtractAllPages(pdf::TgtPDDocument& source, const std::string& out);

}  // namespace componenttest
