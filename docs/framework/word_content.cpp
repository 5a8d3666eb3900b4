#include "docs/framework/word_content.h"

#include "docs/framework/word_drawings.h"
#include "platform/rtl/numbers.h"

namespace framework {

namespace {

// The tag of ASource copied onto ADest, referring to ADest; ADest keeps
// its own tag when ASource has none.
void CopyTag(const TgtDocItem& ASource, TgtDocItem& ADest) {
  if (!ASource.Tag()) return;
  std::unique_ptr<TgtDocItem> tag = ASource.Tag()->Clone();
  if (!tag) return;
  tag->SetAssociatedItem(&ADest);
  ADest.SetTag(std::move(tag));
}

template <class T>
std::unique_ptr<T> CloneOrNull(const T* p) {
  return p ? p->Clone() : nullptr;
}

}  // namespace

TgtParagraph::TgtParagraph() : FParagraphProperties(std::make_unique<TgtParagraphProperties>()) {}
TgtParagraph::~TgtParagraph() = default;

void TgtParagraph::Draw(TgtBaseCanvas& ACanvas) {
  TgtCompositeDocItem::Draw(ACanvas);
  for (const auto& child : Items()) child->Draw(ACanvas);
}

std::unique_ptr<TgtDocItem> TgtParagraph::Clone() const {
  auto copy = std::make_unique<TgtParagraph>();
  Assign(*this, *copy);
  return copy;
}

void TgtParagraph::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtCompositeDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtParagraph*>(&ASource);
  auto* dest = dynamic_cast<TgtParagraph*>(&ADest);
  if (!source || !dest || source == dest) return;
  dest->FContainsSection = source->FContainsSection;
  if (source->FFinalParagraphProperties) dest->FFinalParagraphProperties = source->FFinalParagraphProperties->Clone();
  dest->SetPageNumber(source->PageNumber());
  CopyTag(*source, *dest);
  if (source->FParagraphProperties) dest->FParagraphProperties = source->FParagraphProperties->Clone();
}

void TgtParagraph::SetSection(TgtSection* value) {
  FSection = value;
  if (value) FContainsSection = true;
}

void TgtParagraph::AddTextRun(std::unique_ptr<TgtDocItem> ARun) {
  if (ARun) TgtCompositeDocItem::Add(std::move(ARun));
}

void TgtParagraph::Add(std::unique_ptr<TgtDocItem> AItem) {
  if (!AItem) return;
  if (auto* paragraph = dynamic_cast<TgtParagraph*>(AItem.get())) {
    for (auto& child : paragraph->Clear()) TgtCompositeDocItem::Add(std::move(child));
    // Text items among those children may draw with properties it kept.
    for (auto& kept : paragraph->FKeptRunProperties) FKeptRunProperties.push_back(std::move(kept));
    return;
  }
  auto* run = dynamic_cast<TgtRun*>(AItem.get());
  if (!run || !run->ContainsTextBox()) {
    TgtCompositeDocItem::Add(std::move(AItem));
    return;
  }
  // Each text box becomes the paragraph's own child; what lies between the
  // boxes goes into new runs of default properties.
  auto current = std::make_unique<TgtRun>();
  for (auto& child : run->Clear()) {
    if (dynamic_cast<TgtTextBox*>(child.get())) {
      if (current->Count() > 0) {
        TgtCompositeDocItem::Add(std::move(current));
        current = std::make_unique<TgtRun>();
      }
      TgtCompositeDocItem::Add(std::move(child));
    } else {
      current->Add(std::move(child));
    }
  }
  if (current->Count() > 0) TgtCompositeDocItem::Add(std::move(current));
  // The old run goes, but the text items it gave away still draw with its
  // properties.
  if (run->FRunProperties) FKeptRunProperties.push_back(std::move(run->FRunProperties));
  if (run->FFinalRunProperties) FKeptRunProperties.push_back(std::move(run->FFinalRunProperties));
}

TgtRun::TgtRun() : FRunProperties(std::make_unique<TgtRunProperties>()) {}
TgtRun::~TgtRun() = default;

void TgtRun::Draw(TgtBaseCanvas& ACanvas) {
  for (const auto& child : Items()) child->Draw(ACanvas);
}

std::unique_ptr<TgtDocItem> TgtRun::Clone() const {
  auto copy = std::make_unique<TgtRun>();
  Assign(*this, *copy);
  return copy;
}

void TgtRun::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtCompositeDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtRun*>(&ASource);
  auto* dest = dynamic_cast<TgtRun*>(&ADest);
  if (!source || !dest || source == dest) return;
  dest->FbaseLineOffset = source->FbaseLineOffset;
  dest->FContainsTextBox = source->FContainsTextBox;
  dest->SetPageNumber(source->PageNumber());
  // Both copied before either is stored: the final properties may be the
  // direct ones.
  std::unique_ptr<TgtRunProperties> final = CloneOrNull(source->FinalRunProperties());
  std::unique_ptr<TgtRunProperties> direct = CloneOrNull(source->RunProperties());
  dest->FFinalRunProperties = std::move(final);
  CopyTag(*source, *dest);
  if (direct) dest->FRunProperties = std::move(direct);
}

void TgtRun::Add(std::unique_ptr<TgtDocItem> AItem) {
  if (!AItem) return;
  if (dynamic_cast<TgtTextBox*>(AItem.get())) FContainsTextBox = true;
  TgtCompositeDocItem::Add(std::move(AItem));
}

void TgtRun::SetRunProperties(std::unique_ptr<TgtRunProperties> value) { FRunProperties = std::move(value); }

TgtTextitem::TgtTextitem(const std::u16string& AString, TgtRunProperties* ARunProperties)
    : FText(AString), FRunProperties(ARunProperties) {}

TgtTextitem::~TgtTextitem() = default;

void TgtTextitem::SetRunProperties(TgtRunProperties* value) {
  FRunProperties = value;
  if (FOwnedRunProperties && FOwnedRunProperties.get() != value) FOwnedRunProperties.reset();
}

void TgtTextitem::SetOwnedRunProperties(std::unique_ptr<TgtRunProperties> value) {
  FOwnedRunProperties = std::move(value);
  FRunProperties = FOwnedRunProperties.get();
}

std::unique_ptr<TgtDocItem> TgtTextitem::Clone() const {
  auto copy = std::make_unique<TgtTextitem>();
  Assign(*this, *copy);
  return copy;
}

void TgtTextitem::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtTextitem*>(&ASource);
  auto* dest = dynamic_cast<TgtTextitem*>(&ADest);
  if (!source || !dest || source == dest) return;
  dest->FActualString = source->FActualString;
  dest->FbaseLineOffset = source->FbaseLineOffset;
  dest->FDrawUnderlineAsALine = source->FDrawUnderlineAsALine;
  dest->FNeedRecalculation = source->FNeedRecalculation;
  dest->FPixelGapForSuperscriptAndSubscript = source->FPixelGapForSuperscriptAndSubscript;
  dest->FPreserveSpaces = source->FPreserveSpaces;
  dest->FOwnedRunProperties = CloneOrNull(source->FRunProperties);
  dest->FRunProperties = dest->FOwnedRunProperties.get();
  CopyTag(*source, *dest);
  dest->FText = source->FText;
  dest->SetPageNumber(source->PageNumber());
  if (source->Fline) dest->Fline = std::unique_ptr<TgtLine>(static_cast<TgtLine*>(source->Fline->Clone().release()));
}

namespace {

// Puts back what drawing a text item changed and lent, also when drawing
// raises: the font's size and underline style, the canvas's font, and the
// pen and brush, which the canvas gives up.
class TextDrawState {
 public:
  TextDrawState(TgtBaseCanvas& ACanvas, TgtFont& AFont)
      : FCanvas(ACanvas), FFont(AFont), FSize(AFont.Size), FStyle(AFont.Style), FCanvasFont(ACanvas.Font()) {
    FCanvas.SetPen(&FPen);
    FCanvas.SetBrush(&FBrush);
    FCanvas.SetFont(&FFont);
  }
  ~TextDrawState() {
    FFont.Size = FSize;
    FFont.Style = FStyle;
    FCanvas.SetFont(FCanvasFont);
    FCanvas.SetPen(nullptr);
    FCanvas.SetBrush(nullptr);
  }
  TextDrawState(const TextDrawState&) = delete;
  TextDrawState& operator=(const TextDrawState&) = delete;
  TgtPen& Pen() { return FPen; }
  TgtBrush& Brush() { return FBrush; }

 private:
  TgtBaseCanvas& FCanvas;
  TgtFont& FFont;
  int32_t FSize;
  TgtFontStyles FStyle;
  TgtFont* FCanvasFont;
  TgtPen FPen;
  TgtBrush FBrush;
};

}  // namespace

// Superscript and subscript text is two thirds the size and moved right
// by the item's gap. An underline drawn as a line replaces the font's own
// for the call.
void TgtTextitem::Draw(TgtBaseCanvas& ACanvas) {
  TgtRunProperties* props = FRunProperties;
  if (!props) return;
  if (!props->Font()) {
    auto font = std::make_unique<TgtFont>();
    font->Name = u"Arial";
    font->Size = 10;
    props->SetFont(std::move(font));
  }
  TgtFont& font = *props->Font();
  int32_t x = BoundingRect().left;
  const int32_t y = BoundingRect().top;
  TextDrawState state(ACanvas, font);
  state.Pen().Color = props->Brush()->Color;
  state.Brush().Color = props->HighLightColor();
  if (props->TextAlignment() == taSuperscript || props->TextAlignment() == taSubscript) {
    font.Size = static_cast<int32_t>(rtl::Round(font.Size / 1.5));
    x += FPixelGapForSuperscriptAndSubscript;
  }
  if (FDrawUnderlineAsALine && InSet(font.Style, fsUnderline))
    font.Style = static_cast<TgtFontStyles>(font.Style & ~SetBit(fsUnderline));
  ACanvas.DrawString(FText, x, y, props->IsHighLightColor());
  if (FDrawUnderlineAsALine && Fline) Fline->Draw(ACanvas);
}

std::unique_ptr<TgtDocItem> TgtBreak::Clone() const {
  auto copy = std::make_unique<TgtBreak>(FBreakType);
  Assign(*this, *copy);
  return copy;
}

void TgtBreak::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtBreak*>(&ASource);
  auto* dest = dynamic_cast<TgtBreak*>(&ADest);
  if (!source || !dest) return;
  dest->FBreakType = source->FBreakType;
  dest->FBreakApplied = source->FBreakApplied;
}

}  // namespace framework
