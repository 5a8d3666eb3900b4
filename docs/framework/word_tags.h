#pragma once
// The layout's tags on paragraphs, runs and text items: each hangs on its
// item (which owns it) and refers back to it as its associated item. So
// far they copy as their own class; the measuring they do builds on them.
#include <memory>

#include "docs/framework/classes.h"

namespace framework {

class TgtParagraph;
class TgtRun;
class TgtTextitem;

class TgtparagraphTag : public TgtDocItem {
 public:
  explicit TgtparagraphTag(TgtParagraph* AParentPara);
  // A tag of the same paragraph.
  std::unique_ptr<TgtDocItem> Clone() const override;
};

class TgtTextRunTag : public TgtDocItem {
 public:
  explicit TgtTextRunTag(TgtRun* ATextRun);
  std::unique_ptr<TgtDocItem> Clone() const override;
};

class TgtTextItemTag : public TgtDocItem {
 public:
  explicit TgtTextItemTag(TgtTextitem* ATextItem);
  std::unique_ptr<TgtDocItem> Clone() const override;
};

}  // namespace framework
