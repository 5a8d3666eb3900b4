#include "docs/framework/word_drawings.h"

namespace framework {

std::unique_ptr<TgtDocItem> TgtDocImage::Clone() const {
  auto copy = std::make_unique<TgtDocImage>();
  Assign(*this, *copy);
  return copy;
}

std::unique_ptr<TgtDocItem> TgtTextBox::Clone() const {
  auto copy = std::make_unique<TgtTextBox>();
  Assign(*this, *copy);
  return copy;
}

}  // namespace framework
