#include "docs/framework/word_tags.h"

#include "docs/framework/word_content.h"

namespace framework {

TgtparagraphTag::TgtparagraphTag(TgtParagraph* AParentPara) { SetAssociatedItem(AParentPara); }

std::unique_ptr<TgtDocItem> TgtparagraphTag::Clone() const {
  auto copy = std::make_unique<TgtparagraphTag>(nullptr);
  Assign(*this, *copy);
  copy->SetAssociatedItem(AssociatedItem());
  return copy;
}

TgtTextRunTag::TgtTextRunTag(TgtRun* ATextRun) { SetAssociatedItem(ATextRun); }

std::unique_ptr<TgtDocItem> TgtTextRunTag::Clone() const {
  auto copy = std::make_unique<TgtTextRunTag>(nullptr);
  Assign(*this, *copy);
  copy->SetAssociatedItem(AssociatedItem());
  return copy;
}

TgtTextItemTag::TgtTextItemTag(TgtTextitem* ATextItem) { SetAssociatedItem(ATextItem); }

std::unique_ptr<TgtDocItem> TgtTextItemTag::Clone() const {
  auto copy = std::make_unique<TgtTextItemTag>(nullptr);
  Assign(*this, *copy);
  copy->SetAssociatedItem(AssociatedItem());
  return copy;
}

}  // namespace framework
