#include "docs/readers/docx/docx_helper.h"

#include <cmath>

#include "docs/framework/enums.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_style.h"
#include "docs/framework/word_tags.h"
#include "docs/readers/word_helper_functions.h"
#include "docs/readers/xml/xml_parser.h"
#include "platform/rtl/hex.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/unicode.h"

namespace readers {

using namespace framework;
using xml::TXmlNode;

EDOCXNestingError::EDOCXNestingError()
    : framework::ExgtException(std::u16string(u"The document nests its content deeper than 256 levels")) {}

int32_t TwipsToPixels(int64_t ATwips) {
  return static_cast<int32_t>(std::nearbyint(static_cast<long double>(ATwips) * 96 / 1440));
}

int32_t AttributeInt(const TXmlNode* ANode, std::u16string_view AName) {
  const std::u16string text = GetAttribute(ANode, AName);
  // Decimal only: "$10" or "0x10" are no WordprocessingML numbers.
  for (char16_t c : text)
    if (c == u'$' || c == u'x' || c == u'X') throw rtl::ConvertError("'" + rtl::ToUtf8(text) + "' is not a valid integer value");
  return rtl::StrToInt(text);
}

bool OnOff(const TXmlNode* AElement, bool ANoneIsOff) {
  if (!AElement) return false;
  const std::u16string value = GetAttribute(AElement, u"w:val");
  if (value == u"false" || value == u"0" || value == u"off") return false;
  return !(ANoneIsOff && value == u"none");
}

namespace {

// Six hexadecimal digits RRGGBB.
TgtRGBColor HexColor(const std::u16string& AValue) {
  if (AValue.size() != 6) throw rtl::ConvertError("'" + rtl::ToUtf8(AValue) + "' is not a colour");
  int32_t v[3];
  for (int i = 0; i < 3; ++i) {
    int32_t byte = 0;
    for (int k = 0; k < 2; ++k) {
      const int d = rtl::HexDigitValue(AValue[2 * i + k]);
      if (d < 0) throw rtl::ConvertError("'" + rtl::ToUtf8(AValue) + "' is not a colour");
      byte = byte * 16 + d;
    }
    v[i] = byte;
  }
  TgtRGBColor color;
  color.Red = static_cast<uint8_t>(v[0]);
  color.Green = static_cast<uint8_t>(v[1]);
  color.Blue = static_cast<uint8_t>(v[2]);
  return color;
}

// The font name alone: the ANSI and ASCII fonts stay as they are.
void SetFontNameOnly(TgtRunProperties& AProps, const std::u16string& AName) {
  const std::u16string ansi = AProps.ANSI(), ascii = AProps.ASCII();
  AProps.SetFontName(AName);
  AProps.SetANSI(ansi);
  AProps.SetASCII(ascii);
}

class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) {
    if (++depth_ > kMaxContentDepth) {
      --depth_;
      throw EDOCXNestingError();
    }
  }
  ~DepthGuard() { --depth_; }

 private:
  int& depth_;
};

bool NameIn(const std::u16string& name, const std::vector<std::u16string_view>& names) {
  if (names.empty()) return true;
  for (std::u16string_view n : names)
    if (name == n) return true;
  return false;
}

// Document order without recursion; with AStopAtMatch the children of a
// match are not visited.
void Walk(const TXmlNode* AElement, const std::vector<std::u16string_view>& ANames, TgtNodeList& AResult,
          bool AStopAtMatch) {
  if (!AElement) return;
  std::vector<const TXmlNode*> stack{AElement};
  while (!stack.empty()) {
    const TXmlNode* node = stack.back();
    stack.pop_back();
    if (node->NodeType() != xml::ntElement) continue;
    const bool match = NameIn(node->Name(), ANames);
    if (match) AResult.push_back(node);
    if (match && AStopAtMatch) continue;
    const xml::TXmlNodeList& children = node->ChildNodes();
    for (int i = children.Count() - 1; i >= 0; --i) stack.push_back(children.Get(i));
  }
}

// Eighths of a point to whole pixels: whole points first, each step
// rounded up, so that a hairline still shows.
int32_t BorderPixels(int64_t AEighths) {
  const int64_t points = AEighths <= 0 ? 0 : (AEighths + 7) / 8;
  return static_cast<int32_t>(std::min<int64_t>((points * 96 + 71) / 72, INT32_MAX));
}

bool IsTrue(const std::u16string& AValue) { return AValue == u"true" || AValue == u"1"; }

// A w:w with its w:type: dxa widths in pixels, the others as written.
TgtWidthType ReadWidth(const TXmlNode* AElement, int32_t& AWidth, TgtWidthType ANil) {
  const std::u16string type = GetAttribute(AElement, u"w:type");
  AWidth = AttributeInt(AElement, u"w:w");
  if (type == u"dxa") {
    AWidth = TwipsToPixels(AWidth);
    return wtUnits;
  }
  if (type == u"pct") return wtPercent;
  if (type == u"nil") return ANil;
  return wtAuto;
}

bool HasDescendant(const TXmlNode* AElement, std::u16string_view AName) {
  TgtNodeList found;
  Walk(AElement, {AName}, found, true);
  return !found.empty();
}

// The sides of a w:tblBorders or w:tcBorders element, each read by ARead
// into AOut; w:start and w:end are the left and right sides.
template <class Map, class Read>
void ReadBorderSides(const TXmlNode* ABorders, Map& AOut, Read ARead) {
  static const std::pair<std::u16string_view, TgtBorderType> kSides[] = {
      {u"w:left", TgtBorderType::Left},       {u"w:top", TgtBorderType::Top},
      {u"w:right", TgtBorderType::Right},     {u"w:bottom", TgtBorderType::Bottom},
      {u"w:insideH", TgtBorderType::InsideH}, {u"w:insideV", TgtBorderType::InsideV},
      {u"w:start", TgtBorderType::Left},      {u"w:end", TgtBorderType::Right}};
  const xml::TXmlNodeList& children = ABorders->ChildNodes();
  for (int i = 0; i < children.Count(); ++i) {
    const TXmlNode* side = children.Get(i);
    if (side->NodeType() != xml::ntElement) continue;
    for (const auto& [name, type] : kSides)
      if (side->Name() == name) AOut.insert_or_assign(type, ARead(side));
  }
}

}  // namespace

TgtDOCXHelperFunctions::TgtDOCXHelperFunctions() {
  auto rgb = [](int r, int g, int b) {
    TgtRGBColor c;
    c.Red = static_cast<uint8_t>(r);
    c.Green = static_cast<uint8_t>(g);
    c.Blue = static_cast<uint8_t>(b);
    return c;
  };
  FHighLightColorMap = {
      {u"black", rgb(0, 0, 0)},         {u"blue", rgb(0, 0, 255)},          {u"cyan", rgb(0, 255, 255)},
      {u"darkBlue", rgb(0, 0, 139)},    {u"darkCyan", rgb(0, 139, 139)},    {u"darkGray", rgb(169, 169, 169)},
      {u"darkGreen", rgb(0, 100, 0)},   {u"darkMagenta", rgb(128, 0, 128)}, {u"darkRed", rgb(139, 0, 0)},
      {u"darkYellow", rgb(128, 128, 0)}, {u"green", rgb(0, 255, 0)},        {u"lightGray", rgb(211, 211, 211)},
      {u"magenta", rgb(255, 0, 255)},   {u"red", rgb(255, 0, 0)},           {u"white", rgb(255, 255, 255)},
      {u"yellow", rgb(255, 255, 0)}};
}

TgtDOCXHelperFunctions::~TgtDOCXHelperFunctions() = default;

// --- tree searches ------------------------------------------------------------------------

void TgtDOCXHelperFunctions::GetDescendants(const TXmlNode* AElement, const std::vector<std::u16string_view>& ANames,
                                            TgtNodeList& AResult) {
  Walk(AElement, ANames, AResult, false);
}

void TgtDOCXHelperFunctions::GetNodes(const TXmlNode* AElement, const std::vector<std::u16string_view>& ANames,
                                      TgtNodeList& AResult) {
  Walk(AElement, ANames, AResult, true);
}

TgtNodeList TgtDOCXHelperFunctions::GetElements(const TXmlNode* AElement, std::u16string_view AName) {
  TgtNodeList out;
  if (!AElement) return out;
  const xml::TXmlNodeList& children = AElement->ChildNodes();
  for (int i = 0; i < children.Count(); ++i) {
    const TXmlNode* child = children.Get(i);
    if (child->NodeType() == xml::ntElement && child->Name() == AName) out.push_back(child);
  }
  return out;
}

// --- properties ---------------------------------------------------------------------------

std::optional<TgtTab> TgtDOCXHelperFunctions::GetTab(const TXmlNode* ATab) {
  if (!ATab) return std::nullopt;
  TgtTab tab;
  try {
    const std::u16string val = GetAttribute(ATab, u"w:val");
    if (val == u"center")
      tab.TabStopValue = tsvCenter;
    else if (val == u"bar")
      tab.TabStopValue = tsvBar;
    else if (val == u"clear")
      tab.TabStopValue = tsvClear;
    else if (val == u"decimal")
      tab.TabStopValue = tsvDecimal;
    else if (val == u"end" || val == u"right")
      tab.TabStopValue = tsvEnd;
    else if (val == u"num")
      tab.TabStopValue = tsvNum;
    else if (val == u"start" || val == u"left")
      tab.TabStopValue = tsvStart;
    if (ATab->HasAttribute(u"w:pos")) tab.Position = TwipsToPixels(AttributeInt(ATab, u"w:pos"));
    const std::u16string leader = GetAttribute(ATab, u"w:leader");
    if (leader == u"dot")
      tab.LeadingChar = tscDot;
    else if (leader == u"heavy")
      tab.LeadingChar = tscHeavy;
    else if (leader == u"hyphen")
      tab.LeadingChar = tscHyphen;
    else if (leader == u"middleDot")
      tab.LeadingChar = tscMiddleDot;
    else if (leader == u"none")
      tab.LeadingChar = tscNone;
    else if (leader == u"underscore")
      tab.LeadingChar = tscUnderscore;
  } catch (const rtl::Exception&) {
    // The tab as far as it was read.
  }
  return tab;
}

std::unique_ptr<TgtBorder> TgtDOCXHelperFunctions::GetBorder(const TXmlNode* ABorder) {
  if (!ABorder) return nullptr;
  auto border = std::make_unique<TgtBorder>();
  if (ABorder->HasAttribute(u"w:color")) {
    const std::u16string color = GetAttribute(ABorder, u"w:color");
    border->Color = color == u"auto" ? TgtRGBColor{0, 0, 0} : HexColor(color);
  }
  if (ABorder->HasAttribute(u"w:sz")) border->BorderWidth = BorderPixels(AttributeInt(ABorder, u"w:sz"));
  if (ABorder->HasAttribute(u"w:space"))
    border->space = static_cast<int32_t>(std::nearbyint(AttributeInt(ABorder, u"w:space") * 96.0L / 72));
  const std::u16string shadow = GetAttribute(ABorder, u"w:shadow");
  if (shadow == u"true" || shadow == u"1" || shadow == u"TRUE") border->Shadow = true;
  else if (shadow == u"false" || shadow == u"0" || shadow == u"False") border->Shadow = false;
  const std::u16string val = GetAttribute(ABorder, u"w:val");
  if (val == u"none" || val == u"nil") border->BorderWidth = 0;
  return border;
}

void TgtDOCXHelperFunctions::GetCnfStyles(const TXmlNode* ACnfStyle, std::map<TgtTableRegions, bool>& ARegions) {
  if (!ACnfStyle) return;
  static const std::pair<std::u16string_view, TgtTableRegions> kRegions[] = {
      {u"w:evenHBand", trEvenRowBanding},       {u"w:evenVBand", trEvenColumnBanding},
      {u"w:firstColumn", trFirstColumn},        {u"w:firstRow", trFirstRow},
      {u"w:firstRowFirstColumn", trTopLeft},    {u"w:firstRowLastColumn", trTopRight},
      {u"w:lastColumn", trLastColumn},          {u"w:lastRow", trLastRow},
      {u"w:lastRowFirstColumn", trBottomLeft}, {u"w:lastRowLastColumn", trBottomRight},
      {u"w:oddHBand", trBandedRows},            {u"w:oddVBand", trBandedColumns}};
  for (const auto& [name, region] : kRegions)
    if (IsTrue(GetAttribute(ACnfStyle, name))) ARegions.insert_or_assign(region, true);
}

std::unique_ptr<TgtMargin> TgtDOCXHelperFunctions::GetMargins(const TXmlNode* AMargins) {
  auto margin = std::make_unique<TgtMargin>();
  if (!AMargins) return margin;
  const xml::TXmlNodeList& children = AMargins->ChildNodes();
  for (int i = 0; i < children.Count(); ++i) {
    const TXmlNode* side = children.Get(i);
    if (side->NodeType() != xml::ntElement) continue;
    const std::u16string& name = side->Name();
    int32_t* target = name == u"w:top"      ? &margin->Top
                      : name == u"w:left"   ? &margin->Left
                      : name == u"w:bottom" ? &margin->Bottom
                      : name == u"w:right"  ? &margin->Right
                                            : nullptr;
    if (target) *target = side->HasAttribute(u"w:w") ? TwipsToPixels(AttributeInt(side, u"w:w")) : 0;
  }
  return margin;
}

std::unique_ptr<TgtTableProperties> TgtDOCXHelperFunctions::GetTableProperties(const TXmlNode* ATblPr) {
  if (!ATblPr) return nullptr;
  auto props = std::make_unique<TgtTableProperties>();
  if (const TXmlNode* caption = FindChild(ATblPr, u"w:tblCaption"))
    props->SetTableCaption(GetAttribute(caption, u"w:val"));
  if (const TXmlNode* jc = FindChild(ATblPr, u"w:jc")) {
    const std::u16string val = GetAttribute(jc, u"w:val");
    if (val == u"center") props->SetTableAlignment(haCenter);
    else if (val == u"start" || val == u"left") props->SetTableAlignment(haLeft);
    else if (val == u"end" || val == u"right") props->SetTableAlignment(haRight);
  }
  if (const TXmlNode* floating = FindChild(ATblPr, u"w:tblpPr")) {
    props->SetIsFloatingTable(true);
    auto anchor = [](const std::u16string& v, TgtTableAnchor def) {
      return v == u"margin" ? taMargin : v == u"page" ? taPage : v == u"text" ? taText : def;
    };
    props->SetHorizontalAnchor(anchor(GetAttribute(floating, u"w:horzAnchor"), props->HorizontalAnchor()));
    props->SetVerticalAnchor(anchor(GetAttribute(floating, u"w:vertAnchor"), props->VerticalAnchor()));
    if (floating->HasAttribute(u"w:tblInd")) props->SetIndent(TwipsToPixels(AttributeInt(floating, u"w:tblInd")));
    if (floating->HasAttribute(u"w:tblpX")) props->SetXPos(TwipsToPixels(AttributeInt(floating, u"w:tblpX")));
    if (floating->HasAttribute(u"w:tblpY")) props->SetYPos(TwipsToPixels(AttributeInt(floating, u"w:tblpY")));
  }
  if (const TXmlNode* w = FindChild(ATblPr, u"w:tblW")) {
    int32_t width = 0;
    const TgtWidthType type = ReadWidth(w, width, wtNoWidth);
    props->SetTableWidth(width);
    props->SetWidthType(type);
  }
  if (const TXmlNode* ind = FindChild(ATblPr, u"w:tblInd"); ind && ind->HasAttribute(u"w:w"))
    props->SetIndent(TwipsToPixels(AttributeInt(ind, u"w:w")));
  if (const TXmlNode* style = FindChild(ATblPr, u"w:tblStyle")) props->SetStyleID(GetAttribute(style, u"w:val"));
  if (const TXmlNode* borders = FindChild(ATblPr, u"w:tblBorders"))
    ReadBorderSides(borders, props->borders(), [this](const TXmlNode* side) { return GetBorder(side); });
  if (const TXmlNode* look = FindChild(ATblPr, u"w:tblLook")) {
    static const std::pair<std::u16string_view, TgtTableRegions> kFlags[] = {{u"w:firstRow", trFirstRow},
                                                                              {u"w:firstColumn", trFirstColumn},
                                                                              {u"w:lastRow", trLastRow},
                                                                              {u"w:lastColumn", trLastColumn}};
    for (const auto& [name, region] : kFlags)
      if (look->HasAttribute(name)) props->Look().insert_or_assign(region, IsTrue(GetAttribute(look, name)));
    if (look->HasAttribute(u"w:noVBand")) {
      const bool banded = !IsTrue(GetAttribute(look, u"w:noVBand"));
      props->Look().insert_or_assign(trBandedColumns, banded);
      props->Look().insert_or_assign(trEvenColumnBanding, banded);
    }
    if (look->HasAttribute(u"w:noHBand")) {
      const bool banded = !IsTrue(GetAttribute(look, u"w:noHBand"));
      props->Look().insert_or_assign(trBandedRows, banded);
      props->Look().insert_or_assign(trEvenRowBanding, banded);
    }
  }
  if (const TXmlNode* margins = FindChild(ATblPr, u"w:tblCellMar")) props->SetMargins(GetMargins(margins));
  if (const TXmlNode* shd = FindChild(ATblPr, u"w:shd"); shd && shd->HasAttribute(u"w:fill")) {
    const std::u16string fill = GetAttribute(shd, u"w:fill");
    props->SetFillColor(fill == u"auto" ? TgtRGBColor{255, 255, 255} : HexColor(fill));
  }
  return props;
}

std::unique_ptr<TgtTableRowProperties> TgtDOCXHelperFunctions::GetRowProperties(const TXmlNode* ATrPr) {
  if (!ATrPr) return nullptr;
  auto props = std::make_unique<TgtTableRowProperties>();
  if (const TXmlNode* height = FindChild(ATrPr, u"w:trHeight"); height && height->HasAttribute(u"w:val")) {
    // Twips as written: the layout converts.
    props->Height = AttributeInt(height, u"w:val");
    props->HeightSpacingRule = srAtleast;
    const std::u16string rule = GetAttribute(height, u"w:hRule");
    if (rule == u"auto") props->HeightSpacingRule = srAuto;
    else if (rule == u"exact") props->HeightSpacingRule = srExact;
  }
  if (const TXmlNode* jc = FindChild(ATrPr, u"w:jc")) {
    const std::u16string val = GetAttribute(jc, u"w:val");
    if (val == u"center") props->TableRowAlignment = haCenter;
    else if (val == u"start" || val == u"left") props->TableRowAlignment = haLeft;
    else if (val == u"end" || val == u"right") props->TableRowAlignment = haRight;
  }
  if (const TXmlNode* after = FindChild(ATrPr, u"w:gridAfter")) props->GridAfter = AttributeInt(after, u"w:val");
  if (const TXmlNode* before = FindChild(ATrPr, u"w:gridBefore")) props->GridBefore = AttributeInt(before, u"w:val");
  if (const TXmlNode* spacing = FindChild(ATrPr, u"w:tblCellSpacing"))
    props->CellSpacingRule = ReadWidth(spacing, props->CellSpacing, wtAuto);
  if (FindChild(ATrPr, u"w:tblHeader")) props->IsHeader = OnOff(FindChild(ATrPr, u"w:tblHeader"));
  GetCnfStyles(FindChild(ATrPr, u"w:cnfStyle"), props->CNFStyles);
  if (FindChild(ATrPr, u"w:cantSplit")) props->CantSplit = OnOff(FindChild(ATrPr, u"w:cantSplit"));
  return props;
}

std::unique_ptr<TgtTableCellProperties> TgtDOCXHelperFunctions::GetCellProperties(const TXmlNode* ATcPr) {
  if (!ATcPr) return nullptr;
  auto props = std::make_unique<TgtTableCellProperties>();
  if (const TXmlNode* va = FindChild(ATcPr, u"w:vAlign")) {
    const std::u16string val = GetAttribute(va, u"w:val");
    if (val == u"top") props->SetCellVerticalAlignment(vaTop);
    else if (val == u"center") props->SetCellVerticalAlignment(vaCenter);
    else if (val == u"bottom") props->SetCellVerticalAlignment(vaBottom);
    else if (val == u"both") props->SetCellVerticalAlignment(vaBoth);
  }
  if (const TXmlNode* span = FindChild(ATcPr, u"w:gridSpan")) props->SetGridSpan(AttributeInt(span, u"w:val"));
  if (const TXmlNode* w = FindChild(ATcPr, u"w:tcW")) {
    int32_t width = 0;
    const bool typed = w->HasAttribute(u"w:type");
    const TgtWidthType type = ReadWidth(w, width, wtAuto);
    props->SetWidth(width);
    if (typed) props->SetWidthType(type);
  }
  if (const TXmlNode* fit = FindChild(ATcPr, u"w:tcFitText"))
    props->SetFitWidth(!fit->HasAttribute(u"w:val") || IsTrue(GetAttribute(fit, u"w:val")));
  if (const TXmlNode* dir = FindChild(ATcPr, u"w:textDirection")) {
    const std::u16string val = GetAttribute(dir, u"w:val");
    if (val == u"lr") props->SetTextDirection(tdLeftToRight);
    else if (val == u"lrV") props->SetTextDirection(tdLeftToRightRotated);
    else if (val == u"rl") props->SetTextDirection(tdRightToLeft);
    else if (val == u"rlV") props->SetTextDirection(tdRightToLeftRotated);
    else if (val == u"tb") props->SetTextDirection(tdTopToBottom);
    else if (val == u"tbV") props->SetTextDirection(tdTopToBottomRotated);
  }
  if (FindChild(ATcPr, u"w:noWrap")) props->SetNowrap(true);
  GetCnfStyles(FindChild(ATcPr, u"w:cnfStyle"), props->CNFStyles());
  if (const TXmlNode* shd = FindChild(ATcPr, u"w:shd")) {
    if (shd->HasAttribute(u"w:fill")) {
      const std::u16string fill = GetAttribute(shd, u"w:fill");
      props->SetFillColor(fill == u"auto" ? TgtRGBColor{255, 255, 255} : HexColor(fill));
    }
    // A pattern fills with the pattern's colour, not a blend.
    if (GetAttribute(shd, u"w:val").find(u"pct") != std::u16string::npos && shd->HasAttribute(u"w:color")) {
      const std::u16string color = GetAttribute(shd, u"w:color");
      props->SetFillColor(color == u"auto" ? TgtRGBColor{0, 0, 0} : HexColor(color));
    }
  }
  if (const TXmlNode* borders = FindChild(ATcPr, u"w:tcBorders"))
    ReadBorderSides(borders, props->borders(), [this](const TXmlNode* side) { return GetBorder(side); });
  if (const TXmlNode* margins = FindChild(ATcPr, u"w:tcMar")) props->SetCellMargins(GetMargins(margins));
  if (const TXmlNode* merge = FindChild(ATcPr, u"w:vMerge")) {
    const std::u16string val = GetAttribute(merge, u"w:val");
    props->SetVMergeCells(!merge->HasAttribute(u"w:val") || val == u"continue" ? mcoContinue
                          : val == u"restart"                                  ? mcoRestart
                                                                               : mcoNone);
  }
  return props;
}

std::unique_ptr<TgtParagraphProperties> TgtDOCXHelperFunctions::GetParagraphProperties(
    const TXmlNode* APPr, TgtDocumentMediator& AMediator) {
  if (!APPr) return nullptr;
  auto props = std::make_unique<TgtParagraphProperties>();
  TgtExplicitlySetParaProperties flags = props->ExplicitlySetParaProperties();
  props->SetPageBreakBefore(OnOff(FindChild(APPr, u"w:pageBreakBefore")));
  try {
    if (const TXmlNode* style = FindChild(APPr, u"w:pStyle")) props->SetStyleID(GetAttribute(style, u"w:val"));
  } catch (const rtl::Exception&) {
  }
  try {
    if (const TXmlNode* ind = FindChild(APPr, u"w:ind")) {
      if (ind->HasAttribute(u"w:start")) props->SetLeftIndent(TwipsToPixels(AttributeInt(ind, u"w:start")));
      if (ind->HasAttribute(u"w:left")) props->SetLeftIndent(TwipsToPixels(AttributeInt(ind, u"w:left")));
      if (ind->HasAttribute(u"w:end")) props->SetRightIndent(TwipsToPixels(AttributeInt(ind, u"w:end")));
      if (ind->HasAttribute(u"w:right")) props->SetRightIndent(TwipsToPixels(AttributeInt(ind, u"w:right")));
      if (ind->HasAttribute(u"w:hanging")) props->SetHanging(TwipsToPixels(AttributeInt(ind, u"w:hanging")));
      if (ind->HasAttribute(u"w:firstLine"))
        props->SetFirstLineIndent(TwipsToPixels(AttributeInt(ind, u"w:firstLine")));
    }
  } catch (const rtl::Exception&) {
  }
  if (const TXmlNode* jc = FindChild(APPr, u"w:jc")) {
    const std::u16string val = GetAttribute(jc, u"w:val");
    if (val == u"both" || val == u"distribute")
      props->SetHAlignment(haJustify);
    else if (val == u"center")
      props->SetHAlignment(haCenter);
    else if (val == u"end" || val == u"right")
      props->SetHAlignment(haRight);
    else if (val == u"numTab" || val == u"start" || val == u"left")
      props->SetHAlignment(haLeft);
    flags = props->ExplicitlySetParaProperties();
    flags.Include(espHAlignment);
    props->SetExplicitlySetParaProperties(flags);
  }
  if (FindChild(APPr, u"w:contextualSpacing")) props->SetContextualSpace(true);
  try {
    if (const TXmlNode* spacing = FindChild(APPr, u"w:spacing")) {
      if (spacing->HasAttribute(u"w:after")) props->SetSpaceAfter(TwipsToPixels(AttributeInt(spacing, u"w:after")));
      if (spacing->HasAttribute(u"w:afterLines"))
        props->SetSpaceAfter(TwipsToPixels(AttributeInt(spacing, u"w:afterLines")));
      if (spacing->HasAttribute(u"w:before"))
        props->SetSpaceBefore(TwipsToPixels(AttributeInt(spacing, u"w:before")));
      if (spacing->HasAttribute(u"w:beforeLines"))
        props->SetSpaceBefore(TwipsToPixels(AttributeInt(spacing, u"w:beforeLines")));
      if (spacing->HasAttribute(u"w:line")) props->SetLineSpacing(AttributeInt(spacing, u"w:line"));
      const std::u16string rule = GetAttribute(spacing, u"w:lineRule");
      if (rule == u"auto")
        props->SetLineSpacingRule(srAuto);
      else if (rule == u"exact")
        props->SetLineSpacingRule(srExact);
      else if (rule == u"atLeast")
        props->SetLineSpacingRule(srAtleast);
    }
  } catch (const rtl::Exception&) {
  }
  if (FindChild(APPr, u"w:keepLines")) props->SetKeepLinesTogetherInSamePage(true);
  try {
    if (const TXmlNode* numPr = FindChild(APPr, u"w:numPr")) {
      if (const TXmlNode* ilvl = FindChild(numPr, u"w:ilvl")) {
        props->SetNumberLevel(AttributeInt(ilvl, u"w:val"));
        flags = props->ExplicitlySetParaProperties();
        flags.Include(espNumberLevel);
        props->SetExplicitlySetParaProperties(flags);
      }
      if (const TXmlNode* numId = FindChild(numPr, u"w:numId")) {
        props->SetNumberID(AttributeInt(numId, u"w:val"));
        flags = props->ExplicitlySetParaProperties();
        flags.Include(espNumberID);
        props->SetExplicitlySetParaProperties(flags);
      }
    }
  } catch (const rtl::Exception&) {
  }
  if (const TXmlNode* rPr = FindChild(APPr, u"w:rPr")) props->SetRunProperties(GetRunProperties(rPr, AMediator));
  TgtNodeList tabsLists;
  GetDescendants(APPr, {u"w:tabs"}, tabsLists);
  for (const TXmlNode* tabs : tabsLists)
    for (const TXmlNode* tab : GetElements(tabs, u"w:tab"))
      if (std::optional<TgtTab> t = GetTab(tab)) props->Tabs().push_back(*t);
  try {
    if (const TXmlNode* pBdr = FindChild(APPr, u"w:pBdr")) {
      auto borders = std::make_unique<TgtParaBorder>();
      borders->Top = GetBorder(FindChild(pBdr, u"w:top"));
      borders->Bottom = GetBorder(FindChild(pBdr, u"w:bottom"));
      borders->Left = GetBorder(FindChild(pBdr, u"w:left"));
      borders->Right = GetBorder(FindChild(pBdr, u"w:right"));
      borders->Bar = GetBorder(FindChild(pBdr, u"w:bar"));
      borders->Between = GetBorder(FindChild(pBdr, u"w:between"));
      props->SetParaBorder(std::move(borders));
    }
  } catch (const rtl::Exception&) {
    // A side that cannot be read drops the paragraph's borders.
  }
  return props;
}

void TgtDOCXHelperFunctions::GetRunFonts(const TXmlNode* ARFonts, TgtRunProperties& AProps,
                                         TgtDocumentMediator& AMediator) {
  if (!ARFonts || ARFonts->Name() != u"w:rFonts") return;
  auto theme = [&](std::u16string_view attr) -> std::u16string {
    const std::u16string value = GetAttribute(ARFonts, attr);
    const TgtThemeFontGroup* group = value == u"minorHAnsi"   ? &AMediator.MinorFontGroup()
                                     : value == u"majorHAnsi" ? &AMediator.MajorFontGroup()
                                                               : nullptr;
    if (!group) return {};
    const auto it = group->find(u"latin");
    return it == group->end() ? std::u16string() : it->second.Typeface;
  };
  std::u16string font = theme(u"w:cstheme");
  if (!font.empty()) AProps.SetCS(font);
  if (AProps.CS().empty()) AProps.SetCS(GetAttribute(ARFonts, u"w:cs"));
  // The theme font, else the named one where none was set; either also
  // becomes the run's font name.
  using Getter = const std::u16string& (TgtRunProperties::*)() const;
  using Setter = void (TgtRunProperties::*)(const std::u16string&);
  auto latinFont = [&](std::u16string_view themeAttr, std::u16string_view attr, Getter get, Setter set) {
    std::u16string name = theme(themeAttr);
    if (!name.empty()) {
      SetFontNameOnly(AProps, name);
      (AProps.*set)(name);
    }
    if ((AProps.*get)().empty() && ARFonts->HasAttribute(attr)) {
      name = GetAttribute(ARFonts, attr);
      SetFontNameOnly(AProps, name);
      (AProps.*set)(name);
    }
  };
  // The theme attribute of the ASCII font is w:asciiTheme.
  latinFont(u"w:asciiTheme", u"w:ascii", &TgtRunProperties::ASCII, &TgtRunProperties::SetASCII);
  latinFont(u"w:hAnsiTheme", u"w:hAnsi", &TgtRunProperties::ANSI, &TgtRunProperties::SetANSI);
  font = theme(u"w:eastAsiaTheme");
  if (!font.empty()) {
    SetFontNameOnly(AProps, font);
    AProps.SetEastAsia(font);
  }
  if (AProps.EastAsia().empty()) AProps.SetEastAsia(GetAttribute(ARFonts, u"w:eastAsia"));
}

std::unique_ptr<TgtRunProperties> TgtDOCXHelperFunctions::GetRunProperties(const TXmlNode* ARPr,
                                                                           TgtDocumentMediator& AMediator) {
  if (!ARPr) return nullptr;
  auto props = std::make_unique<TgtRunProperties>();
  TgtExplicitlySetValues flags;
  try {
    if (const TXmlNode* bdr = FindChild(ARPr, u"w:bdr")) props->SetRunBorder(GetBorder(bdr));
    if (const TXmlNode* va = FindChild(ARPr, u"w:vertAlign")) {
      const std::u16string val = GetAttribute(va, u"w:val");
      props->SetTextAlignment(val == u"superscript" ? taSuperscript : val == u"subscript" ? taSubscript : taBaseline);
    }
    if (FindChild(ARPr, u"w:tab")) props->SetTab(true);
    if (const TXmlNode* sz = FindChild(ARPr, u"w:sz")) {
      props->SetFontSize(static_cast<int32_t>(std::nearbyint(AttributeInt(sz, u"w:val") / 2.0L)));
      flags.Include(esvFontSize);
    }
    // Word writes w:caps w:val="0" to switch a style's capitals off.
    if (const TXmlNode* caps = FindChild(ARPr, u"w:caps")) props->SetCaps(OnOff(caps));
    TgtFontStyles styles = props->FontStyle();
    const std::pair<std::u16string_view, std::pair<TgtFontStyle, TgtExplicitRunMember>> toggles[] = {
        {u"w:b", {fsBold, esvBold}},
        {u"w:u", {fsUnderline, esvUnderline}},
        {u"w:strike", {fsStrikeOut, esvStrikeThrough}},
        {u"w:i", {fsItalic, esvItalic}}};
    for (const auto& [name, style] : toggles) {
      const TXmlNode* e = FindChild(ARPr, name);
      if (!e) continue;
      if (OnOff(e, true)) styles = static_cast<TgtFontStyles>(styles | SetBit(style.first));
      flags.Include(style.second);
      props->SetFontStyle(styles);
      props->SetExplicitlySetVal(flags);
    }
    GetRunFonts(FindChild(ARPr, u"w:rFonts"), *props, AMediator);
    if (const TXmlNode* color = FindChild(ARPr, u"w:color")) {
      const std::u16string val = GetAttribute(color, u"w:val");
      if (!val.empty()) {
        if (val != u"auto") {
          auto brush = std::make_unique<TgtBrush>();
          brush->Color = HexColor(val);
          props->SetBrush(std::move(brush));
        }
        flags.Include(esvColor);
      }
    }
    props->SetExplicitlySetVal(flags);
    if (const TXmlNode* hl = FindChild(ARPr, u"w:highlight")) {
      const auto it = FHighLightColorMap.find(GetAttribute(hl, u"w:val"));
      if (it != FHighLightColorMap.end()) props->SetHighLightColor(it->second);
    }
    if (const TXmlNode* style = FindChild(ARPr, u"w:rStyle")) props->SetStyleID(GetAttribute(style, u"w:val"));
  } catch (const rtl::Exception&) {
    // What was read so far.
  }
  props->SetExplicitlySetVal(flags);
  return props;
}

// --- content ------------------------------------------------------------------------------

std::unique_ptr<TgtDocItem> TgtDOCXHelperFunctions::GetParsedDocItem(const TXmlNode* AElement,
                                                                     TgtDocumentMediator& AMediator,
                                                                     TgtTableCell* ACell, TgtTableRow* ARow,
                                                                     TgtTable* ATable, TgtDocXPackagePart* APart,
                                                                     TgtResourceCollection* AResources,
                                                                     TgtDOCXPackage* APackage) {
  const Context context{AMediator, ACell, ARow, ATable, APart, AResources, APackage};
  return Map(AElement, context);
}

std::unique_ptr<TgtDocItem> TgtDOCXHelperFunctions::Map(const TXmlNode* AElement, const Context& AContext) {
  if (!AElement || AElement->NodeType() != xml::ntElement) return nullptr;
  DepthGuard guard(FDepth);
  const std::u16string& name = AElement->Name();
  if (name == u"w:p") return MapParagraph(AElement, AContext);
  if (name == u"w:r") return MapRun(AElement, AContext);
  if (name == u"mc:AlternateContent") return MapAlternateContent(AElement, AContext);
  if (name == u"w:fldSimple") return MapSimpleField(AElement, AContext);
  if (name == u"w:tbl") return MapTable(AElement, AContext);
  if (name == u"w:drawing" || name == u"w:pict" || name == u"w:object") return MapDrawing(AElement, AContext);
  return Flatten(AElement, AContext);
}

std::unique_ptr<TgtDocItem> TgtDOCXHelperFunctions::MapRun(const TXmlNode* AElement, const Context& AContext) {
  auto run = std::make_unique<TgtRun>();
  if (auto props = GetRunProperties(FindChild(AElement, u"w:rPr"), AContext.mediator))
    run->SetRunProperties(std::move(props));
  const xml::TXmlNodeList& children = AElement->ChildNodes();
  for (int i = 0; i < children.Count(); ++i) {
    const TXmlNode* child = children.Get(i);
    if (child->NodeType() != xml::ntElement) continue;
    const std::u16string& name = child->Name();
    if (name == u"w:t") {
      auto text = std::make_unique<TgtTextitem>(child->Text(), run->RunProperties());
      text->SetTag(std::make_unique<TgtTextItemTag>(text.get()));
      text->SetPreserveSpaces(GetAttribute(child, u"xml:space") == u"preserve" ||
                              GetAttribute(child, u"w:space") == u"preserve");
      run->Add(std::move(text));
    } else if (name == u"w:br") {
      const std::u16string type = GetAttribute(child, u"w:type");
      // "textWrapping" is the explicit name of the plain line break.
      run->Add(std::make_unique<TgtBreak>(type.empty() || type == u"textWrapping" ? btLine
                                          : type == u"page"                       ? btPage
                                                                                  : btNone));
    } else if (name == u"w:tab") {
      run->Add(std::make_unique<TgtBreak>(btTab));
    } else if (name == u"w:rPr") {
      continue;
    } else {
      run->Add(Map(child, AContext));
    }
  }
  return run;
}

std::unique_ptr<TgtDocItem> TgtDOCXHelperFunctions::MapAlternateContent(const TXmlNode* AElement,
                                                                        const Context& AContext) {
  auto firstElement = [](const TXmlNode* node) -> const TXmlNode* {
    const xml::TXmlNodeList& children = node->ChildNodes();
    for (int i = 0; i < children.Count(); ++i)
      if (children.Get(i)->NodeType() == xml::ntElement) return children.Get(i);
    return nullptr;
  };
  for (const TXmlNode* choice : GetElements(AElement, u"mc:Choice"))
    if (auto item = Map(firstElement(choice), AContext)) return item;
  if (const TXmlNode* fallback = FindChild(AElement, u"mc:Fallback")) return Map(firstElement(fallback), AContext);
  return nullptr;
}

std::unique_ptr<TgtDocItem> TgtDOCXHelperFunctions::MapTable(const TXmlNode* AElement, const Context& AContext) {
  auto table = std::make_unique<TgtTable>();
  auto tag = std::make_unique<TgtTableTag>(table.get());
  TgtTableTag* tableTag = tag.get();
  table->SetTag(std::move(tag));
  if (auto props = GetTableProperties(FindChild(AElement, u"w:tblPr"))) table->SetTableProperties(std::move(props));
  int32_t index = 0;
  // Rows and cells may sit in content controls (w:sdt) or custom XML:
  // the topmost ones below are taken, never those of a nested table.
  TgtNodeList rows;
  GetNodes(AElement, {u"w:tr"}, rows);
  for (const TXmlNode* tr : rows) {
    std::unique_ptr<TgtTableRow> row =
        GetTableRow(tr, table.get(), AContext.part, AContext.resources, AContext.package, AContext.mediator);
    if (row && row->TableRowProperties()->IsHeader) {
      tableTag->HeaderRowIndices().push_back(index);
      table->HeaderRowIndices().push_back(index);
    }
    table->InsertRow(std::move(row));
    ++index;
  }
  const TgtNodeList grids = GetElements(AElement, u"w:tblGrid");
  if (!grids.empty()) {
    const xml::TXmlNodeList& columns = grids.front()->ChildNodes();
    for (int i = 0; i < columns.Count(); ++i) {
      const TXmlNode* column = columns.Get(i);
      if (column->NodeType() == xml::ntElement && column->HasAttribute(u"w:w"))
        table->GridColumnWidths().push_back(TwipsToPixels(AttributeInt(column, u"w:w")));
    }
  } else if (!table->Rows().empty()) {
    for (const auto& cell : table->Rows().front()->Cells())
      table->GridColumnWidths().push_back(cell->TableCellProperties() ? cell->TableCellProperties()->Width() : 0);
  }
  return table;
}

std::unique_ptr<TgtTableRow> TgtDOCXHelperFunctions::GetTableRow(const TXmlNode* ATr, TgtTable* ATable,
                                                                 TgtDocXPackagePart* APart,
                                                                 TgtResourceCollection* AResources,
                                                                 TgtDOCXPackage* APackage,
                                                                 TgtDocumentMediator& AMediator) {
  if (!ATr || ATr->Name() != u"w:tr") return nullptr;
  auto row = std::make_unique<TgtTableRow>();
  try {
    if (auto props = GetRowProperties(FindChild(ATr, u"w:trPr"))) row->SetTableRowProperties(std::move(props));
    row->SetTablePropertiesException(GetTableProperties(FindChild(ATr, u"w:tblPrEx")));
    TgtNodeList cells;
    GetNodes(ATr, {u"w:tc"}, cells);
    for (const TXmlNode* tc : cells)
      row->InsertCell(GetTableCell(tc, ATable, APart, AResources, APackage, AMediator, row.get()));
  } catch (const EDOCXNestingError&) {
    throw;
  } catch (const rtl::Exception&) {
    // The row as far as it was read.
  }
  return row;
}

std::unique_ptr<TgtTableCell> TgtDOCXHelperFunctions::GetTableCell(const TXmlNode* ATc, TgtTable* ATable,
                                                                   TgtDocXPackagePart* APart,
                                                                   TgtResourceCollection* AResources,
                                                                   TgtDOCXPackage* APackage,
                                                                   TgtDocumentMediator& AMediator, TgtTableRow* ARow) {
  if (!ATc || ATc->Name() != u"w:tc") return nullptr;
  auto cell = std::make_unique<TgtTableCell>(0);
  try {
    cell->SetTableCellProperties(GetCellProperties(FindChild(ATc, u"w:tcPr")));
    if (TgtTableCellProperties* props = cell->TableCellProperties()) {
      if (props->WidthType() == wtUnits) cell->SetWidth(props->Width());
      cell->SetWidthType(props->WidthType());
    } else {
      cell->SetTableCellProperties(std::make_unique<TgtTableCellProperties>());
    }
    TgtNodeList blocks;
    GetNodes(ATc, {u"w:p", u"w:tbl"}, blocks);
    const Context inCell{AMediator, cell.get(), ARow, ATable, APart, AResources, APackage};
    // A nested table builds its own table context.
    const Context outside{AMediator, nullptr, nullptr, nullptr, APart, AResources, APackage};
    for (const TXmlNode* block : blocks)
      cell->InsertItem(Map(block, block->Name() == u"w:p" ? inCell : outside));
  } catch (const EDOCXNestingError&) {
    throw;
  } catch (const rtl::Exception&) {
    // The cell as far as it was read.
  }
  if (!cell->TableCellProperties()) cell->SetTableCellProperties(std::make_unique<TgtTableCellProperties>());
  return cell;
}

std::unique_ptr<TgtDocItem> TgtDOCXHelperFunctions::Flatten(const TXmlNode* AElement, const Context& AContext) {
  // Only the topmost runs: a run below a run is its parent's business.
  TgtNodeList runs;
  GetNodes(AElement, {u"w:r"}, runs);
  std::vector<std::unique_ptr<TgtDocItem>> items;
  for (const TXmlNode* r : runs)
    if (auto item = Map(r, AContext)) items.push_back(std::move(item));
  if (items.empty()) return nullptr;
  if (items.size() == 1) return std::move(items.front());
  // A paragraph hands its children to the paragraph it is added to.
  auto paragraph = std::make_unique<TgtParagraph>();
  paragraph->SetTag(std::make_unique<TgtparagraphTag>(paragraph.get()));
  for (auto& item : items) paragraph->Add(std::move(item));
  return paragraph;
}

void TgtDOCXHelperFunctions::AddToParagraph(TgtParagraph& AParagraph, std::unique_ptr<TgtDocItem> AItem) {
  if (auto* field = dynamic_cast<TgtField*>(AItem.get())) {
    AItem.release();
    auto* tag = dynamic_cast<TgtparagraphTag*>(AParagraph.Tag());
    std::unique_ptr<TgtField> owned(field);
    if (tag)
      tag->Add(std::move(owned));
    else
      AParagraph.Add(std::move(owned));
    return;
  }
  AParagraph.Add(std::move(AItem));
}

std::unique_ptr<TgtFieldResult> TgtDOCXHelperFunctions::ResultRuns(const std::vector<const TXmlNode*>& AElements,
                                                                   size_t AFrom, size_t ATo, const Context& AContext) {
  auto result = std::make_unique<TgtFieldResult>();
  for (size_t k = AFrom; k < ATo; ++k) {
    std::unique_ptr<TgtDocItem> item = Map(AElements[k], AContext);
    if (auto* run = dynamic_cast<TgtRun*>(item.get())) {
      item.release();
      result->push_back(std::unique_ptr<TgtRun>(run));
    } else if (auto* paragraph = dynamic_cast<TgtParagraph*>(item.get())) {
      // A container of several runs (a hyperlink in the result): its runs.
      for (auto& child : paragraph->Clear()) {
        if (auto* run = dynamic_cast<TgtRun*>(child.get())) {
          child.release();
          result->push_back(std::unique_ptr<TgtRun>(run));
        }
      }
    }
  }
  return result;
}

void TgtDOCXHelperFunctions::RegisterField(TgtField& AField, const Context& AContext) {
  if (AField.FieldCode().IsMergeRelatedField()) AContext.mediator.MergeFields.Insert(&AField);
  AContext.mediator.Fields.Insert(&AField);
}

std::unique_ptr<TgtDocItem> TgtDOCXHelperFunctions::MapSimpleField(const TXmlNode* AElement, const Context& AContext) {
  auto code = std::make_unique<TgtFieldCode>();
  code->SetCode(GetAttribute(AElement, u"w:instr"));
  std::vector<const TXmlNode*> runs = GetElements(AElement, u"w:r");
  std::unique_ptr<TgtField> field = TgtWordHelperFunctions::GetField(AContext.mediator.Document(), std::move(code),
                                                                     false, ResultRuns(runs, 0, runs.size(), AContext));
  field->SetIsSimpleField(true);
  RegisterField(*field, AContext);
  return field;
}

size_t TgtDOCXHelperFunctions::ScanComplexField(const std::vector<const TXmlNode*>& AElements, size_t ABegin,
                                                TgtParagraph& AParagraph, const Context& AContext) {
  auto fldCharType = [](const TXmlNode* AChild) -> std::optional<std::u16string> {
    const TXmlNode* fldChar = AChild->Name() == u"w:r" ? FindChild(AChild, u"w:fldChar") : nullptr;
    if (!fldChar) return std::nullopt;
    return GetAttribute(fldChar, u"w:fldCharType");
  };
  auto nextFldChar = [&](size_t AFrom) {
    size_t k = AFrom;
    while (k < AElements.size() && !fldCharType(AElements[k])) ++k;
    return k;
  };
  // A field whose next mark lies beyond the paragraph's end is no field:
  // its runs are read on as ordinary content rather than lost with the
  // paragraph.
  const size_t mark = nextFldChar(ABegin + 1);
  if (mark >= AElements.size()) return ABegin;
  auto code = std::make_unique<TgtFieldCode>();
  std::u16string instruction;
  for (size_t k = ABegin + 1; k < mark; ++k) {
    const TXmlNode* child = AElements[k];
    if (const TXmlNode* rPr = FindChild(child, u"w:rPr"); rPr && !code->CharFormatRunProperties())
      code->SetCharFormatRunProperties(GetRunProperties(rPr, AContext.mediator));
    if (const TXmlNode* instr = FindChild(child, u"w:instrText")) instruction += instr->Text();
  }
  // A table of contents shows its stored result as ordinary content.
  if (instruction.find(u"TOC") != std::u16string::npos) return mark;
  code->SetCode(instruction);
  size_t last = mark;
  std::unique_ptr<TgtFieldResult> result;
  if (*fldCharType(AElements[mark]) == u"separate") {
    last = nextFldChar(mark + 1);
    if (last >= AElements.size()) return ABegin;
    result = ResultRuns(AElements, mark + 1, last, AContext);
  }
  // Another mark here (a nested field's begin) ends the scan without a
  // field; reading goes on after it. A result read so far stays in the
  // paragraph as ordinary runs rather than being lost.
  if (*fldCharType(AElements[last]) != u"end") {
    if (result)
      for (auto& run : *result) AParagraph.Add(std::move(run));
    return last;
  }
  std::unique_ptr<TgtField> field =
      TgtWordHelperFunctions::GetField(AContext.mediator.Document(), std::move(code), false, std::move(result));
  field->SetParent(&AParagraph);
  RegisterField(*field, AContext);
  AddToParagraph(AParagraph, std::move(field));
  return last;
}

std::unique_ptr<TgtDocItem> TgtDOCXHelperFunctions::MapParagraph(const TXmlNode* AElement, const Context& AContext) {
  auto paragraph = std::make_unique<TgtParagraph>();
  paragraph->SetTag(std::make_unique<TgtparagraphTag>(paragraph.get()));
  if (auto props = GetParagraphProperties(FindChild(AElement, u"w:pPr"), AContext.mediator))
    paragraph->SetParagraphProperties(std::move(props));
  paragraph->SetContainsSection(HasDescendant(AElement, u"w:sectPr"));
  const xml::TXmlNodeList& children = AElement->ChildNodes();
  std::vector<const TXmlNode*> elements;
  for (int i = 0; i < children.Count(); ++i)
    if (children.Get(i)->NodeType() == xml::ntElement) elements.push_back(children.Get(i));
  for (size_t i = 0; i < elements.size(); ++i) {
    const TXmlNode* child = elements[i];
    const std::u16string& name = child->Name();
    if (name == u"w:pPr") continue;
    if (name == u"w:r") {
      // A run holding a drawing is the drawing alone, an item of the
      // paragraph itself.
      if (const TXmlNode* drawing = RunDrawing(child)) {
        if (std::unique_ptr<TgtDocItem> item = MapDrawing(drawing, AContext)) paragraph->Add(std::move(item));
        continue;
      }
      if (const TXmlNode* fldChar = FindChild(child, u"w:fldChar")) {
        if (GetAttribute(fldChar, u"w:fldCharType") == u"begin")
          i = ScanComplexField(elements, i, *paragraph, AContext);
        continue;
      }
      paragraph->Add(MapRun(child, AContext));
      continue;
    }
    AddToParagraph(*paragraph, Map(child, AContext));
  }
  try {
    AContext.mediator.WordStyles().StylePropertyUpdater().ApplyStyleHierarchy(paragraph.get(), AContext.mediator,
                                                                               AContext.cell, AContext.row,
                                                                               AContext.table);
  } catch (const rtl::Exception&) {
    // The paragraph keeps its direct formatting.
  }
  return paragraph;
}

TgtRGBColor TgtDOCXHelperFunctions::ColorFromHex(const std::u16string& AValue) { return HexColor(AValue); }

}  // namespace readers
