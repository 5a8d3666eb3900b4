#pragma once
// The Word document class for ".doc" and ".dot": the Word document over the
// DOC package and parser set. A file whose first bytes are no compound file
// is refused with a message saying so, rather than left without pages.
#include <string>

#include "docs/readers/word_document.h"

namespace readers {

class TgtxDOCDocument : public TgtWordDocument {
 public:
  TgtxDOCDocument();

 protected:
  void RefuseFormat(rtl::Stream& AStream, const std::u16string& APrediction) override;
};

}  // namespace readers
