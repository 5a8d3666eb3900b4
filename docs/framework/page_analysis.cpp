#include "docs/framework/page_analysis.h"

namespace framework {

TgtTextElement::TgtTextElement() = default;
TgtTextElement::~TgtTextElement() = default;

}  // namespace framework
