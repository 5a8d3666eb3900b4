#include "docs/framework/word_properties.h"

#include "docs/framework/word_style.h"

namespace framework {

namespace {

template <class T>
std::unique_ptr<T> CloneOrNull(const std::unique_ptr<T>& p) {
  return p ? p->Clone() : nullptr;
}

}  // namespace

void TgtTab::Assign(const TgtTab& ASource, TgtTab& ADest) {
  ADest.LeadingChar = ASource.LeadingChar;
  ADest.Position = ASource.Position;
  ADest.TabStopValue = ASource.TabStopValue;
}

std::unique_ptr<TgtTab> TgtTab::Clone() const {
  auto copy = std::make_unique<TgtTab>();
  Assign(*this, *copy);
  return copy;
}

void TgtBorder::Assign(const TgtBorder& ASource, TgtBorder& ADest) {
  ADest.Color = ASource.Color;
  ADest.CustomImageID = ASource.CustomImageID;
  ADest.IsFrame = ASource.IsFrame;
  ADest.Shadow = ASource.Shadow;
  ADest.space = ASource.space;
  ADest.PenStyle = ASource.PenStyle;
  ADest.BorderWidth = ASource.BorderWidth;
}

std::unique_ptr<TgtBorder> TgtBorder::Clone() const {
  auto copy = std::make_unique<TgtBorder>();
  Assign(*this, *copy);
  return copy;
}

bool TgtBorder::DoesBorderHaveSameProperties(const TgtBorder* AnotherBorder) const {
  if (!AnotherBorder) return false;
  const TgtBorder& o = *AnotherBorder;
  return BorderWidth == o.BorderWidth && Color == o.Color && IsFrame == o.IsFrame && PenStyle == o.PenStyle &&
         Shadow == o.Shadow && space == o.space;
}

void TgtParaBorder::Assign(const TgtParaBorder& ASource, TgtParaBorder& ADest) {
  // Cloned before storing, so that a set assigned into itself stays whole.
  for (auto side : {&TgtParaBorder::Bottom, &TgtParaBorder::Left, &TgtParaBorder::Right, &TgtParaBorder::Top})
    if (ASource.*side) ADest.*side = (ASource.*side)->Clone();
}

std::unique_ptr<TgtParaBorder> TgtParaBorder::Clone() const {
  auto copy = std::make_unique<TgtParaBorder>();
  Assign(*this, *copy);
  return copy;
}

bool TgtParaBorder::DoesBorderHaveSameProperties(const TgtParaBorder* AnotherBorder) const {
  if (!AnotherBorder) return false;
  for (auto side : {&TgtParaBorder::Bottom, &TgtParaBorder::Left, &TgtParaBorder::Right, &TgtParaBorder::Top}) {
    const TgtBorder* mine = (this->*side).get();
    const TgtBorder* theirs = (AnotherBorder->*side).get();
    if (!mine != !theirs) return false;
    if (mine && !mine->DoesBorderHaveSameProperties(theirs)) return false;
  }
  return true;
}

void TgtMargin::Assign(const TgtMargin& ASource, TgtMargin& ADest) {
  ADest.Left = ASource.Left;
  ADest.Right = ASource.Right;
  ADest.Top = ASource.Top;
  ADest.Bottom = ASource.Bottom;
}

std::unique_ptr<TgtMargin> TgtMargin::Clone() const {
  auto copy = std::make_unique<TgtMargin>();
  Assign(*this, *copy);
  return copy;
}

TgtRunProperties::TgtRunProperties() : FBrush(std::make_unique<TgtBrush>()) {}
TgtRunProperties::~TgtRunProperties() = default;

void TgtRunProperties::SetBrush(std::unique_ptr<TgtBrush> value) {
  if (value) FBrush = std::move(value);
}

void TgtRunProperties::SetFont(std::unique_ptr<TgtFont> value) {
  if (value) FFont = std::move(value);
}

void TgtRunProperties::SetStyle(TgtStyle* value) {
  FStyle = value;
  if (!value) return;
  FStyleID = value->StyleID();
  FStyleName = value->StyleName();
}

void TgtRunProperties::SetHighLightColor(const TgtRGBColor& value) {
  FHighLightColor = value;
  FIsHighLightColor = true;
}

void TgtRunProperties::SetFontName(const std::u16string& value) {
  FFontName = value;
  FANSI = value;
  FASCII = value;
}

// The order matters: the font name comes after ANSI and ASCII and
// overwrites both, and the style after the highlight flag.
void TgtRunProperties::Assign(const TgtRunProperties& ASource, TgtRunProperties& ADest) {
  if (&ASource == &ADest) return;
  const TgtRunProperties& s = ASource;
  ADest.SetCaps(s.Caps());
  ADest.SetANSI(s.ANSI());
  ADest.SetASCII(s.ASCII());
  auto brush = std::make_unique<TgtBrush>();
  brush->Assign(*s.Brush());
  ADest.SetBrush(std::move(brush));
  ADest.SetCS(s.CS());
  ADest.SetEastAsia(s.EastAsia());
  ADest.SetExplicitlySetVal(s.ExplicitlySetVal());
  auto font = std::make_unique<TgtFont>();
  if (s.Font()) font->Assign(*s.Font());
  ADest.SetFont(std::move(font));
  ADest.SetFontName(s.FontName());
  ADest.SetFontPool(s.FontPool());
  ADest.SetFontSize(s.FontSize());
  ADest.SetFontStyle(s.FontStyle());
  ADest.SetGDIFont(s.GDIFont());
  ADest.SetHidden(s.Hidden());
  ADest.SetHighLightColor(s.HighLightColor());
  ADest.SetIsHighLightColor(s.IsHighLightColor());
  ADest.SetInterCharSpace(s.InterCharSpace());
  ADest.SetStyle(s.Style());
  ADest.SetStyleID(s.StyleID());
  ADest.SetTab(s.Tab());
  ADest.SetTextAlignment(s.TextAlignment());
  ADest.SetUnderlinePosition(s.UnderlinePosition());
  ADest.SetUnderlineThickness(s.UnderlineThickness());
  ADest.SetWordSpace(s.WordSpace());
  if (s.RunBorder()) ADest.SetRunBorder(s.RunBorder()->Clone());
}

std::unique_ptr<TgtRunProperties> TgtRunProperties::Clone() const {
  auto copy = std::make_unique<TgtRunProperties>();
  Assign(*this, *copy);
  return copy;
}

TgtParagraphProperties::TgtParagraphProperties() : FRunProperties(std::make_unique<TgtRunProperties>()) {}
TgtParagraphProperties::~TgtParagraphProperties() = default;

void TgtParagraphProperties::SetHAlignment(TgtHAlignment value) {
  FHAlignment = value;
  FExplicitlySetParaProperties.Include(espHAlignment);
}

void TgtParagraphProperties::SetStyle(TgtStyle* value) {
  FStyle = value;
  if (!value) return;
  FStyleID = value->StyleID();
  FStyleName = value->StyleName();
}

// The alignment goes through its setter after the flags, so a copy always
// has the alignment marked as set.
void TgtParagraphProperties::Assign(const TgtParagraphProperties& ASource, TgtParagraphProperties& ADest) {
  if (&ASource == &ADest) return;
  const TgtParagraphProperties& s = ASource;
  ADest.SetAfterAutoSpacing(s.AfterAutoSpacing());
  ADest.SetContextualSpace(s.ContextualSpace());
  ADest.SetDefaultTabStop(s.DefaultTabStop());
  ADest.SetExplicitlySetParaProperties(s.ExplicitlySetParaProperties());
  ADest.SetFirstLineIndent(s.FirstLineIndent());
  ADest.SetHAlignment(s.HAlignment());
  ADest.SetHanging(s.Hanging());
  ADest.SetKeepLinesTogetherInSamePage(s.KeepLinesTogetherInSamePage());
  ADest.SetLeftIndent(s.LeftIndent());
  ADest.SetLineSpacing(s.LineSpacing());
  ADest.SetLineSpacingRule(s.LineSpacingRule());
  ADest.SetNumberID(s.NumberID());
  ADest.SetNumberLevel(s.NumberLevel());
  ADest.SetPageBreakBefore(s.PageBreakBefore());
  if (s.ParaBorder()) ADest.SetParaBorder(s.ParaBorder()->Clone());
  ADest.SetRightIndent(s.RightIndent());
  ADest.SetRunProperties(CloneOrNull(s.FRunProperties));
  ADest.SetSpaceAfter(s.SpaceAfter());
  ADest.SetSpaceBefore(s.SpaceBefore());
  ADest.SetStyleID(s.StyleID());
  ADest.SetStyleName(s.StyleName());
  ADest.SetVAlignment(s.VAlignment());
  // A source without tab stops leaves the destination's alone.
  if (!s.Tabs().empty()) ADest.Tabs() = s.Tabs();
}

std::unique_ptr<TgtParagraphProperties> TgtParagraphProperties::Clone() const {
  auto copy = std::make_unique<TgtParagraphProperties>();
  Assign(*this, *copy);
  return copy;
}

}  // namespace framework
