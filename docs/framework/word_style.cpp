#include "docs/framework/word_style.h"

#include "platform/rtl/exceptions.h"

namespace framework {

TgtStyle::TgtStyle(std::unique_ptr<TgtParagraphProperties> AProperties)
    : FParagraphProperties(std::move(AProperties)) {}

TgtStyle::TgtStyle(std::unique_ptr<TgtRunProperties> AProperties) : FRunProperties(std::move(AProperties)) {}

TgtStyle::~TgtStyle() = default;

void TgtStyle::Assign(const TgtStyle& ASource, TgtStyle& ADest) const {
  if (&ASource == &ADest) return;
  if (ASource.FParagraphProperties) ADest.FParagraphProperties = ASource.FParagraphProperties->Clone();
  if (ASource.FRunProperties) ADest.FRunProperties = ASource.FRunProperties->Clone();
  ADest.FBasedOn = ASource.FBasedOn;
  ADest.FDefaultStyle = ASource.FDefaultStyle;
  ADest.FLink = ASource.FLink;
  ADest.FNext = ASource.FNext;
  ADest.FStyleID = ASource.FStyleID;
  ADest.FStyleName = ASource.FStyleName;
  ADest.FStyleType = ASource.FStyleType;
}

std::unique_ptr<TgtStyle> TgtStyle::Clone() const {
  auto copy = std::make_unique<TgtStyle>(FStyleID);
  Assign(*this, *copy);
  return copy;
}

TgtTableStyle::TgtTableStyle(const std::u16string& AStyleID) : TgtStyle(AStyleID) { SetStyleType(stTable); }

void TgtTableStyle::Assign(const TgtStyle& ASource, TgtStyle& ADest) const {
  TgtStyle::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtTableStyle*>(&ASource);
  auto* dest = dynamic_cast<TgtTableStyle*>(&ADest);
  if (!source || !dest || source == dest) return;
  if (source->FTableProperties) dest->FTableProperties = source->FTableProperties->Clone();
  if (source->FTableRowProperties) dest->FTableRowProperties = source->FTableRowProperties->Clone();
  if (source->FTableCellProperties) dest->FTableCellProperties = source->FTableCellProperties->Clone();
}

std::unique_ptr<TgtStyle> TgtTableStyle::Clone() const {
  auto copy = std::make_unique<TgtTableStyle>(StyleID());
  Assign(*this, *copy);
  return copy;
}

TgtStyles::~TgtStyles() = default;

std::unique_ptr<TgtStyle> TgtStyles::Add(std::unique_ptr<TgtStyle> AStyle) {
  if (!AStyle || FStyles.count(AStyle->StyleID())) return AStyle;
  const std::u16string id = AStyle->StyleID();
  FStyles.emplace(id, std::move(AStyle));
  return nullptr;
}

std::unique_ptr<TgtStyle> TgtStyles::Remove(const std::u16string& AStyleID) {
  auto it = FStyles.find(AStyleID);
  if (it == FStyles.end()) throw rtl::ListError(u"Item not found");
  std::unique_ptr<TgtStyle> style = std::move(it->second);
  FStyles.erase(it);
  return style;
}

std::unique_ptr<TgtStyle> TgtStyles::Update(const std::u16string& AStyleID, std::unique_ptr<TgtStyle> AStyle) {
  std::unique_ptr<TgtStyle> old;
  auto it = FStyles.find(AStyleID);
  if (it != FStyles.end()) {
    old = std::move(it->second);
    FStyles.erase(it);
  }
  if (AStyle) FStyles.emplace(AStyleID, std::move(AStyle));
  return old;
}

TgtStyle* TgtStyles::Find(const std::u16string& AStyleID) const {
  auto it = FStyles.find(AStyleID);
  return it == FStyles.end() ? nullptr : it->second.get();
}

std::vector<TgtStyle*> TgtStyles::GetEnumerator() const {
  std::vector<TgtStyle*> out;
  for (const auto& [id, style] : FStyles) out.push_back(style.get());
  return out;
}

TgtWordStyles::TgtWordStyles() : FstylesPropertyUpdater(std::make_unique<TgtStylePropertyUpdater>(this)) {}

TgtWordStyles::~TgtWordStyles() = default;

std::map<std::u16string, TgtStyle*>* TgtWordStyles::TypeMap(TgtStyleType AType) {
  switch (AType) {
    case stParagraph: return &FParagraphStyles;
    case stCharecter: return &FCharStyles;
    case stTable: return &FTableStyles;
    case stNumbering: return &FNumStyles;
    case stLinked: break;
  }
  return nullptr;
}

// A refused style goes back before any map refers to it, so no map keeps
// a style the table does not own.
std::unique_ptr<TgtStyle> TgtWordStyles::Add(std::unique_ptr<TgtStyle> AStyle) {
  TgtStyle* style = AStyle.get();
  if (std::unique_ptr<TgtStyle> refused = TgtStyles::Add(std::move(AStyle))) return refused;
  if (!style) return nullptr;
  if (!style->StyleName().empty()) FNameToID.emplace(style->StyleName(), style->StyleID());
  if (auto* map = TypeMap(style->StyleType()))
    if (!map->emplace(style->StyleID(), style).second) return nullptr;
  if (style->DefaultStyle()) FDefaultStyles.emplace(style->StyleType(), style);
  return nullptr;
}

void TgtWordStyles::Unmap(const TgtStyle& AStyle) {
  if (auto* map = TypeMap(AStyle.StyleType())) {
    auto typed = map->find(AStyle.StyleID());
    if (typed != map->end() && typed->second == &AStyle) map->erase(typed);
  }
  auto def = FDefaultStyles.find(AStyle.StyleType());
  if (def != FDefaultStyles.end() && def->second == &AStyle) FDefaultStyles.erase(def);
}

std::unique_ptr<TgtStyle> TgtWordStyles::Remove(const std::u16string& AStyleID) {
  if (!FStyles.count(AStyleID)) return nullptr;
  std::unique_ptr<TgtStyle> style = TgtStyles::Remove(AStyleID);
  Unmap(*style);
  return style;
}

// No map keeps the replaced style, which goes back to the caller.
std::unique_ptr<TgtStyle> TgtWordStyles::Update(const std::u16string& AStyleID, std::unique_ptr<TgtStyle> AStyle) {
  TgtStyle* style = AStyle.get();
  std::unique_ptr<TgtStyle> old = TgtStyles::Update(AStyleID, std::move(AStyle));
  if (old) Unmap(*old);
  if (!style) return old;
  if (auto* map = TypeMap(style->StyleType())) (*map)[AStyleID] = style;
  if (style->DefaultStyle()) FDefaultStyles[style->StyleType()] = style;
  return old;
}

std::vector<std::unique_ptr<TgtStyle>> TgtWordStyles::ClearAllStyles() {
  std::vector<std::unique_ptr<TgtStyle>> out;
  for (auto& [id, style] : FStyles) out.push_back(std::move(style));
  FStyles.clear();
  FParagraphStyles.clear();
  FCharStyles.clear();
  FNumStyles.clear();
  FTableStyles.clear();
  FDefaultStyles.clear();
  return out;
}

bool TgtWordStyles::StyleExists(const std::u16string& AStyleID) const {
  return FStyles.count(AStyleID) || FParagraphStyles.count(AStyleID) || FCharStyles.count(AStyleID) ||
         FNumStyles.count(AStyleID);
}

std::unique_ptr<TgtWordStyles> TgtWordStyles::Clone() const {
  auto copy = std::make_unique<TgtWordStyles>();
  for (const auto& [id, style] : FStyles) copy->Add(style->Clone());
  if (FDocDefaultParagraphProp) copy->FDocDefaultParagraphProp = FDocDefaultParagraphProp->Clone();
  if (FdocDefaultRunProp) copy->FdocDefaultRunProp = FdocDefaultRunProp->Clone();
  return copy;
}

TgtStylePropertyUpdater::TgtStylePropertyUpdater(TgtWordStyles* AWordStyles) : FWordStyles(AWordStyles) {}
TgtStylePropertyUpdater::~TgtStylePropertyUpdater() = default;

TgtStyle* TgtStylePropertyUpdater::ConstructStyles(const std::u16string& AStyleID, const std::u16string& AStyleName) {
  std::u16string id = AStyleID;
  if (id.empty()) {
    auto named = FWordStyles->StyleNameToIDMapper().find(AStyleName);
    if (named != FWordStyles->StyleNameToIDMapper().end()) id = named->second;
  }
  TgtStyle* style = id.empty() ? nullptr : FWordStyles->Find(id);
  if (!style) return nullptr;
  if (!style->ConstructedStyle()) {
    auto constructed = std::make_unique<TgtStyle>(id);
    constructed->SetParagraphProperties(std::make_unique<TgtParagraphProperties>());
    constructed->SetRunProperties(std::make_unique<TgtRunProperties>());
    TgtStyle* raw = constructed.get();
    style->SetConstructedStyle(std::move(constructed));
    UpdateStyles(raw, style);
  }
  return style->ConstructedStyle();
}

TgtTableStyle* TgtStylePropertyUpdater::ConstructTableStyle(const std::u16string& AStyleID) {
  if (AStyleID.empty()) return nullptr;
  TgtStyle* style = FWordStyles->Find(AStyleID);
  if (!style) throw rtl::ListError(u"Item not found");
  if (!style->ConstructedStyle()) {
    auto constructed = std::make_unique<TgtTableStyle>(AStyleID);
    constructed->SetParagraphProperties(std::make_unique<TgtParagraphProperties>());
    constructed->SetRunProperties(std::make_unique<TgtRunProperties>());
    constructed->SetTableProperties(std::make_unique<TgtTableProperties>());
    TgtStyle* raw = constructed.get();
    style->SetConstructedStyle(std::move(constructed));
    UpdateStyles(raw, style);
  }
  return dynamic_cast<TgtTableStyle*>(style->ConstructedStyle());
}

void TgtStylePropertyUpdater::UpdateStyles(TgtStyle* AConstructed, const TgtStyle* AStyle) {
  std::set<const TgtStyle*> visited;
  UpdateChain(AConstructed, AStyle, visited);
}

// Root first; a style met again ends the chain there.
void TgtStylePropertyUpdater::UpdateChain(TgtStyle* AConstructed, const TgtStyle* AStyle,
                                          std::set<const TgtStyle*>& AVisited) {
  if (!AConstructed || !AStyle || !AVisited.insert(AStyle).second) return;
  if (!AStyle->BasedOn().empty())
    if (const TgtStyle* base = FWordStyles->Find(AStyle->BasedOn())) UpdateChain(AConstructed, base, AVisited);
  CopyStyleProp(AConstructed, AStyle);
}

void TgtStylePropertyUpdater::CopyStyleProp(TgtStyle* ATarget, const TgtStyle* ASource) {
  if (!ATarget || !ASource) return;
  UpdateParaProp(ATarget->ParagraphProperties(), ASource->ParagraphProperties());
  UpdateRunProp(ATarget->RunProperties(), ASource->RunProperties());
  auto* targetTable = dynamic_cast<TgtTableStyle*>(ATarget);
  auto* sourceTable = dynamic_cast<const TgtTableStyle*>(ASource);
  if (targetTable && sourceTable) UpdateTableStyle(targetTable, sourceTable);
}

void TgtStylePropertyUpdater::UpdateParaProp(TgtParagraphProperties* ATarget, const TgtParagraphProperties* ASource) {
  if (!ATarget || !ASource) return;
  const TgtParagraphProperties& s = *ASource;
  TgtParagraphProperties& t = *ATarget;
  if (s.ExplicitlySetParaProperties().Contains(espHAlignment)) t.SetHAlignment(s.HAlignment());
  if (s.SpaceAfter() != kNotSetValue) t.SetSpaceAfter(s.SpaceAfter());
  if (s.SpaceBefore() != kNotSetValue) t.SetSpaceBefore(s.SpaceBefore());
  if (s.LineSpacing() != kNotSetValue) t.SetLineSpacing(s.LineSpacing());
  if (s.LineSpacingRule() != srAuto) t.SetLineSpacingRule(s.LineSpacingRule());
  if (s.FirstLineIndent() != kNotSetValue) t.SetFirstLineIndent(s.FirstLineIndent());
  if (s.LeftIndent() != kNotSetValue) t.SetLeftIndent(s.LeftIndent());
  if (s.RightIndent() != kNotSetValue) t.SetRightIndent(s.RightIndent());
  if (s.Hanging() != kNotSetValue) t.SetHanging(s.Hanging());
  t.SetNumberLevel(s.NumberLevel());
  t.SetNumberID(s.NumberID());
  if (s.ContextualSpace()) t.SetContextualSpace(true);
  if (s.PageBreakBefore()) t.SetPageBreakBefore(true);
  // Side by side: a style's rule under a title stays when the paragraph
  // itself sets only a left line; a later source's side replaces an earlier one.
  if (const TgtParaBorder* sb = s.ParaBorder()) {
    if (!t.ParaBorder()) t.SetParaBorder(std::make_unique<TgtParaBorder>());
    TgtParaBorder& tb = *t.ParaBorder();
    for (auto side : {&TgtParaBorder::Left, &TgtParaBorder::Right, &TgtParaBorder::Top, &TgtParaBorder::Bottom,
                      &TgtParaBorder::Bar, &TgtParaBorder::Between})
      if (sb->*side) tb.*side = (sb->*side)->Clone();
  }
  // Copies: the target keeps tab stops of its own.
  for (const TgtTab& tab : s.Tabs()) t.Tabs().push_back(tab);
}

namespace {

// Bold, italic, underline and strike, each with its explicitly-set member.
constexpr std::pair<TgtFontStyle, TgtExplicitRunMember> kFlagStyles[] = {
    {fsBold, esvBold}, {fsItalic, esvItalic}, {fsStrikeOut, esvStrikeThrough}, {fsUnderline, esvUnderline}};

}  // namespace

void TgtStylePropertyUpdater::UpdateRunProp(TgtRunProperties* ATarget, const TgtRunProperties* ASource) {
  if (!ATarget || !ASource) return;
  const TgtRunProperties& s = *ASource;
  TgtRunProperties& t = *ATarget;
  TgtExplicitlySetValues flags = t.ExplicitlySetVal();
  if (s.TextAlignment() != taBaseline) t.SetTextAlignment(s.TextAlignment());
  if (s.ExplicitlySetVal().Contains(esvColor)) {
    t.Brush()->Color = s.Brush()->Color;
    flags.Include(esvColor);
  }
  if (!s.FontName().empty()) t.SetFontName(s.FontName());
  if (!s.CS().empty()) t.SetCS(s.CS());
  if (!s.EastAsia().empty()) t.SetEastAsia(s.EastAsia());
  if (!s.ANSI().empty()) t.SetANSI(s.ANSI());
  if (!s.ASCII().empty()) t.SetASCII(s.ASCII());
  if (s.ExplicitlySetVal().Contains(esvFontSize)) {
    t.SetFontSize(s.FontSize());
    flags.Include(esvFontSize);
  }
  if (s.InterCharSpace() != 0) t.SetInterCharSpace(s.InterCharSpace());
  TgtFontStyles styles = t.FontStyle();
  for (auto [style, member] : kFlagStyles) {
    if (!s.ExplicitlySetVal().Contains(member)) continue;
    styles = InSet(s.FontStyle(), style) ? static_cast<TgtFontStyles>(styles | SetBit(style))
                                         : static_cast<TgtFontStyles>(styles & ~SetBit(style));
    flags.Include(member);
  }
  t.SetFontStyle(styles);
  t.SetExplicitlySetVal(flags);
  if (s.IsHighLightColor()) t.SetHighLightColor(s.HighLightColor());
  if (s.WordSpace() != 0) t.SetWordSpace(s.WordSpace());
  if (s.Caps()) t.SetCaps(true);
}

namespace {

// Each side of ASource that is set.
void MergeMargins(const TgtMargin& ASource, TgtMargin& ATarget) {
  for (auto side : {&TgtMargin::Left, &TgtMargin::Top, &TgtMargin::Right, &TgtMargin::Bottom})
    if (ASource.*side != kNotSetMargin) ATarget.*side = ASource.*side;
}

}  // namespace

void TgtStylePropertyUpdater::UpdateTableProp(TgtTableProperties* ATarget, const TgtTableProperties* ASource) {
  if (!ATarget || !ASource) return;
  const TgtTableProperties& s = *ASource;
  TgtTableProperties& t = *ATarget;
  for (const auto& [side, border] : s.borders()) t.borders().insert_or_assign(side, border);
  if (s.ShadeApplied()) t.SetFillColor(s.FillColor());
  MergeMargins(*s.Margins(), *t.Margins());
  if (!s.StyleID().empty()) t.SetStyleID(s.StyleID());
  for (const auto& [region, on] : s.Look()) t.Look().insert_or_assign(region, on);
  if (!s.TableCaption().empty()) t.SetTableCaption(s.TableCaption());
  if (s.TableAlignment() != haLeft) t.SetTableAlignment(s.TableAlignment());
  if (s.TableWidth() != 0) {
    t.SetTableWidth(s.TableWidth());
    t.SetWidthType(s.WidthType());
  }
  if (s.Indent() != 0) t.SetIndent(s.Indent());
  if (s.IsFloatingTable()) {
    t.SetIsFloatingTable(true);
    t.SetHorizontalAnchor(s.HorizontalAnchor());
    t.SetVerticalAnchor(s.VerticalAnchor());
    t.SetXPos(s.XPos());
    t.SetYPos(s.YPos());
  }
}

void TgtStylePropertyUpdater::UpdateTableRowProp(TgtTableRowProperties* ATarget, const TgtTableRowProperties* ASource) {
  if (!ATarget || !ASource) return;
  const TgtTableRowProperties& s = *ASource;
  TgtTableRowProperties& t = *ATarget;
  if (s.Height > 0) {
    t.Height = s.Height;
    t.HeightSpacingRule = s.HeightSpacingRule;
  }
  if (s.CantSplit) t.CantSplit = true;
  if (s.IsHeader) t.IsHeader = true;
  if (s.GridBefore > 0) t.GridBefore = s.GridBefore;
  if (s.GridAfter > 0) t.GridAfter = s.GridAfter;
  if (s.TableRowAlignment != haLeft) t.TableRowAlignment = s.TableRowAlignment;
  if (s.CellSpacing > 0) {
    t.CellSpacing = s.CellSpacing;
    t.CellSpacingRule = s.CellSpacingRule;
  }
  for (const auto& [region, on] : s.CNFStyles) t.CNFStyles.insert_or_assign(region, on);
}

void TgtStylePropertyUpdater::UpdateTableCellProp(TgtTableCellProperties* ATarget,
                                                  const TgtTableCellProperties* ASource) {
  if (!ATarget || !ASource) return;
  const TgtTableCellProperties& s = *ASource;
  TgtTableCellProperties& t = *ATarget;
  if (s.Width() != 0) {
    t.SetWidth(s.Width());
    t.SetWidthType(s.WidthType());
  }
  if (s.TextDirection() != tdLeftToRight) t.SetTextDirection(s.TextDirection());
  if (s.CellVerticalAlignment() != vaTop) t.SetCellVerticalAlignment(s.CellVerticalAlignment());
  if (s.VMergeCells() != mcoNone) t.SetVMergeCells(s.VMergeCells());
  if (s.GridSpan() != 1) t.SetGridSpan(s.GridSpan());
  if (s.FitWidth()) t.SetFitWidth(true);
  if (s.Nowrap()) t.SetNowrap(true);
  for (const auto& [region, on] : s.CNFStyles()) t.CNFStyles().insert_or_assign(region, on);
  if (s.ShadeApplied()) t.SetFillColor(s.FillColor());
  if (s.CellMargins()) {
    if (!t.CellMargins()) t.SetCellMargins(std::make_unique<TgtMargin>());
    MergeMargins(*s.CellMargins(), *t.CellMargins());
  }
  // Copies: the cell properties free their borders.
  for (const auto& [side, border] : s.borders())
    if (border) t.borders().insert_or_assign(side, border->Clone());
}

void TgtStylePropertyUpdater::UpdateTableStyle(TgtTableStyle* ATarget, const TgtTableStyle* ASource) {
  if (!ATarget || !ASource) return;
  if (ASource->TableProperties()) {
    if (!ATarget->TableProperties()) ATarget->SetTableProperties(std::make_unique<TgtTableProperties>());
    UpdateTableProp(ATarget->TableProperties(), ASource->TableProperties());
  }
  if (ASource->TableRowProperties()) {
    if (!ATarget->TableRowProperties()) ATarget->SetTableRowProperties(std::make_unique<TgtTableRowProperties>());
    UpdateTableRowProp(ATarget->TableRowProperties(), ASource->TableRowProperties());
  }
  if (ASource->TableCellProperties()) {
    if (!ATarget->TableCellProperties()) ATarget->SetTableCellProperties(std::make_unique<TgtTableCellProperties>());
    UpdateTableCellProp(ATarget->TableCellProperties(), ASource->TableCellProperties());
  }
  for (const auto& [region, style] : ASource->ConditionalStyles())
    ATarget->ConditionalStyles().insert_or_assign(region, style);
}

}  // namespace framework
