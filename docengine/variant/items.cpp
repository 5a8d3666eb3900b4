#include "docengine/variant/items.h"

#include "docengine/settings.h"
#include "docengine/wide_strings.h"

namespace variant {

TgtParagraphItem::TgtParagraphItem()
    : FFont(std::make_unique<graphics::Font>()),
      FBrush(std::make_unique<graphics::Brush>()),
      FLines(std::make_unique<docengine::TWideStrings>()),
      FSettings(std::make_unique<docengine::TgtTextFormatting>()),
      FTextEffects(std::make_unique<docengine::TgtTextEffects>()) {}

TgtParagraphItem::~TgtParagraphItem() = default;

void TgtParagraphItem::SetSettings(const docengine::TgtTextFormatting& v) { FSettings->Assign(v); }

void TgtParagraphItem::SetTextEffects(const docengine::TgtTextEffects& v) {
  FTextEffects->SetTextRenderMode(v.TextRenderMode());
  FTextEffects->SetTextRise(v.TextRise());
  FTextEffects->SetOpacity(v.Opacity());
}

}  // namespace variant
