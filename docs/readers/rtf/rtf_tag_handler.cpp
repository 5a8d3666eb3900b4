#include "docs/readers/rtf/rtf_tag_handler.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "docs/framework/documents.h"
#include "docs/framework/utils.h"
#include "docs/framework/word_resources.h"
#include "docs/framework/word_tags.h"
#include "docs/readers/word_helper_functions.h"
#include "platform/gdi/metafile_play.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace readers {

using namespace framework;

namespace {

// Handlers recurse once per group and per destination word; the tokenizer
// bounds group nesting, this bounds destination words heaped up in one
// group.
constexpr int32_t kMaxDestinationDepth = 2 * kMaxRTFNesting;
// Paragraphs, runs and sections of one document, headers and footers
// included: far past what real documents hold, well short of exhausting
// memory.
constexpr size_t kMaxRTFItems = 500000;
// Word's default distance of headers and footers from the page edge.
constexpr int32_t kDefaultHeaderDistance = 48;
// A cell of text that no "\cellx" closed, in a row with none: an inch.
constexpr int32_t kDefaultCellWidth = 96;

std::u16string Trimmed(std::u16string_view AText) {
  while (!AText.empty() && AText.front() == u' ') AText.remove_prefix(1);
  while (!AText.empty() && AText.back() == u' ') AText.remove_suffix(1);
  return std::u16string(AText);
}

std::u16string Widen(std::string_view ABytes) {
  std::u16string out;
  out.reserve(ABytes.size());
  for (char c : ABytes) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

void SetStyle(TgtRunProperties& AProps, TgtFontStyle AStyle, bool AOn) {
  TgtFontStyles styles = AProps.FontStyle();
  styles = AOn ? static_cast<TgtFontStyles>(styles | SetBit(AStyle))
               : static_cast<TgtFontStyles>(styles & ~SetBit(AStyle));
  AProps.SetFontStyle(styles);
}

}  // namespace

struct TgtRTFHandlerTables {
  static const std::unordered_map<std::string_view, TgtRTFGroupHandler>& GroupTable();
  static const std::unordered_map<std::string_view, TgtRTFControlStringHandler>& ControlTable();
};

const std::unordered_map<std::string_view, TgtRTFGroupHandler>& TgtRTFHandlerTables::GroupTable() {
  using H = TgtRTFTagHandler;
  static const std::unordered_map<std::string_view, TgtRTFGroupHandler> table = {
      {"\\fonttbl", &H::FontTable},   {"\\colortbl", &H::ColorTable}, {"\\header", &H::Header},
      {"\\headerr", &H::Header},      {"\\footer", &H::Footer},       {"\\footerr", &H::Footer},
      {"\\headerl", &H::HeaderLeft},  {"\\footerl", &H::FooterLeft},  {"\\headerf", &H::HeaderFirst},
      {"\\footerf", &H::FooterFirst}, {"\\defchp", &H::DefChp},       {"\\defpap", &H::DefPap},
      {"\\info", &H::InfoGroup},      {"\\title", &H::Title},         {"\\subject", &H::Subject},
      {"\\author", &H::Author},       {"\\keywords", &H::Keywords},   {"\\doccomm", &H::DocComm},
      {"\\operator", &H::Author},     {"\\creatim", &H::CreaTim},     {"\\revtim", &H::RevTim},
      {"\\company", &H::Company},     {"\\category", &H::Category},   {"\\hlinkbase", &H::HlinkBase},
      {"\\listtext", &H::ListText},   {"\\pict", &H::Pict},         {"\\shppict", &H::ShpPict},
      {"\\shp", &H::Shp},             {"\\shptxt", &H::ShpTxt},     {"\\sp", &H::Sp},
      {"\\sn", &H::Sn},               {"\\sv", &H::Sv},             {"\\field", &H::Field},
      {"\\fldinst", &H::FldInst},     {"\\fldrslt", &H::FldRslt}};
  return table;
}

const std::unordered_map<std::string_view, TgtRTFControlStringHandler>& TgtRTFHandlerTables::ControlTable() {
  using H = TgtRTFTagHandler;
  static const std::unordered_map<std::string_view, TgtRTFControlStringHandler> table = {
      {"\\f", &H::Font},
      {"\\af", &H::Font},
      {"\\fs", &H::FontSize},
      {"\\afs", &H::FontSize},
      {"\\cf", &H::Color},
      {"\\acf", &H::Color},
      {"\\highlight", &H::Highlight},
      {"\\b", &H::Bold},
      {"\\i", &H::Italic},
      {"\\strike", &H::Strike},
      {"\\ul", &H::Underline},
      {"\\ulnone", &H::UnderlineNone},
      {"\\super", &H::Super},
      {"\\sub", &H::Sub},
      {"\\nosupersub", &H::NoSuperSub},
      {"\\plain", &H::Plain},
      {"\\pard", &H::Pard},
      {"\\par", &H::Par},
      // A backslash before a line end is a paragraph end as well.
      {"\\\n", &H::Par},
      {"\\\r", &H::Par},
      {"\\line", &H::Line},
      {"\\page", &H::Page},
      {"\\tab", &H::Tab},
      {"\t", &H::Tab},
      {"\\ql", &H::AlignLeft},
      {"\\qc", &H::AlignCenter},
      {"\\qr", &H::AlignRight},
      {"\\qj", &H::Justify},
      {"\\li", &H::LeftIndent},
      {"\\lin", &H::LeftIndent},
      {"\\ri", &H::RightIndent},
      {"\\rin", &H::RightIndent},
      {"\\sb", &H::SpaceBefore},
      {"\\sa", &H::SpaceAfter},
      {"\\sl", &H::LineSpacing},
      {"\\slmult", &H::LineSpacingMultiple},
      {"\\paperw", &H::PaperWidth},
      {"\\paperh", &H::PaperHeight},
      {"\\margl", &H::MarginLeft},
      {"\\margr", &H::MarginRight},
      {"\\margt", &H::MarginTop},
      {"\\margb", &H::MarginBottom},
      {"\\gutter", &H::Gutter},
      {"\\facingp", &H::FacingPages},
      {"\\sectd", &H::SectionDefault},
      {"\\sect", &H::Sect},
      {"\\titlepg", &H::TitlePage},
      {"\\pgwsxn", &H::SectionPageWidth},
      {"\\pghsxn", &H::SectionPageHeight},
      {"\\marglsxn", &H::SectionMarginLeft},
      {"\\margrsxn", &H::SectionMarginRight},
      {"\\margtsxn", &H::SectionMarginTop},
      {"\\margbsxn", &H::SectionMarginBottom},
      {"\\cols", &H::Columns},
      {"\\colsx", &H::ColumnSpace},
      {"\\colno", &H::ColumnNumber},
      {"\\colw", &H::ColumnWidth},
      {"\\colsr", &H::ColumnRightSpace},
      {"\\sbkpage", &H::BreakPage},
      {"\\sbkodd", &H::BreakOdd},
      {"\\sbkeven", &H::BreakEven},
      {"\\sbknone", &H::BreakNone},
      {"\\sbkcol", &H::BreakColumn},
      {"\\yr", &H::Year},
      {"\\mo", &H::Month},
      {"\\dy", &H::Day},
      {"\\hr", &H::Hour},
      {"\\min", &H::Minute},
      {"\\deff", &H::DefaultFont},
      {"\\ansicpg", &H::AnsiCodePage},
      {"\\uc", &H::UnicodeSkip},
      {"\\u", &H::UnicodeChar},
      {"\\'", &H::HexChar},
      {"\\*", &H::Ignorable},
      {"\\trowd", &H::RowDefault},
      {"\\trpaddl", &H::RowPaddingLeft},
      {"\\trpaddr", &H::RowPaddingRight},
      {"\\trpaddt", &H::RowPaddingTop},
      {"\\trpaddb", &H::RowPaddingBottom},
      {"\\cellx", &H::CellX},
      {"\\clcbpat", &H::CellShading},
      {"\\clvmgf", &H::CellMergeFirst},
      {"\\clvmrg", &H::CellMergeNext},
      {"\\clvertalt", &H::CellTop},
      {"\\clvertalc", &H::CellCenter},
      {"\\clvertalb", &H::CellBottom},
      {"\\clftsWidth", &H::CellWidthType},
      {"\\clwWidth", &H::CellWidth},
      {"\\trbrdrt", &H::RowBorderTop},
      {"\\trbrdrb", &H::RowBorderBottom},
      {"\\trbrdrl", &H::RowBorderLeft},
      {"\\trbrdrr", &H::RowBorderRight},
      {"\\clbrdrt", &H::CellBorderTop},
      {"\\clbrdrb", &H::CellBorderBottom},
      {"\\clbrdrl", &H::CellBorderLeft},
      {"\\clbrdrr", &H::CellBorderRight},
      {"\\brdrs", &H::BorderSingle},
      {"\\brdrw", &H::BorderWidth},
      {"\\brdrcf", &H::BorderColor},
      {"\\intbl", &H::InTable},
      {"\\itap", &H::NestingLevel},
      {"\\cell", &H::Cell},
      {"\\nestcell", &H::Cell},
      {"\\row", &H::Row},
      {"\\nestrow", &H::NestedRow},
      {"\\picw", &H::PicWidth},
      {"\\pich", &H::PicHeight},
      {"\\picwgoal", &H::PicWidthGoal},
      {"\\pichgoal", &H::PicHeightGoal},
      {"\\picscalex", &H::PicScaleX},
      {"\\picscaley", &H::PicScaleY},
      {"\\emfblip", &H::EnhancedMetafile},
      {"\\wmetafile", &H::WindowsMetafile},
      {"\\dibitmap", &H::DeviceIndependentBitmap},
      {"\\shpleft", &H::ShapeLeft},
      {"\\shptop", &H::ShapeTop},
      {"\\shpright", &H::ShapeRight},
      {"\\shpbottom", &H::ShapeBottom},
      {"\\shpwr", &H::ShapeWrap},
      {"\\shpwrk", &H::ShapeWrapSide},
      {"\\shpfblwtxt", &H::ShapeBehindText},
      // Formatting already ends with its group, so these scopes need no
      // work of their own.
      {"\\rtlch", nullptr},
      {"\\ltrch", nullptr}};
  return table;
}

namespace {

// Destinations whose rest is never read. Pictures are not drawn yet: their
// data is no text. A list paragraph's label ("\listtext") is read as the
// text it is: list numbering is not built from the list tables.
const std::unordered_set<std::string_view>& SkipTable() {
  static const std::unordered_set<std::string_view> table = {
      "\\generator", "\\xmlnstbl",     "\\wgrffmtfilter", "\\ftnsep",    "\\ftnsepc",       "\\aftnsep",
      "\\aftnsepc",  "\\pnseclvl",     "\\stylesheet",    "\\mmathPr",   "\\nonshppict",    "\\shprslt",
      "\\blipuid",   "\\nonesttables", "\\listtable",     "\\listoverridetable", "\\pgptbl", "\\rsidtbl",
      "\\userprops",    "\\template",      "\\svb"};
  return table;
}

// Named characters and symbols; they join the pending text. 0 for any
// other word.
char16_t SpecialChar(std::string_view AWord) {
  static const std::unordered_map<std::string_view, char16_t> table = {
      {"\\emdash", u'\u2014'},  {"\\endash", u'\u2013'},    {"\\bullet", u'\u2022'},   {"\\lquote", u'\u2018'},
      {"\\rquote", u'\u2019'},  {"\\ldblquote", u'\u201C'}, {"\\rdblquote", u'\u201D'}, {"\\~", u'\u00A0'},
      {"\\_", u'-'}};
  auto it = table.find(AWord);
  return it == table.end() ? 0 : it->second;
}

}  // namespace

TgtRTFTagHandler::TgtRTFTagHandler(TgtDocumentMediator& AMediator) : FMediator(AMediator) {
  FTableInfoCollection[1] = std::make_unique<TgtRTFTableInfo>();
}
TgtRTFTagHandler::~TgtRTFTagHandler() = default;

int32_t TgtRTFTagHandler::TwipsToPixels(int64_t ATwips) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(ATwips) / 15.0));
}

int32_t TgtRTFTagHandler::N(std::string_view AArguement) { return rtl::StrToInt(Widen(AArguement)); }

// --- dispatch ------------------------------------------------------------------------------

void TgtRTFTagHandler::StartParsing(TgtRTFTokenizer& ATokenizer) {
  ParseTokens(ATokenizer);
  FlushText();
  if (FParagraph) EndParagraph();
  // A table whose last row has no end keeps that row.
  if (FTableLevel >= 1) {
    CloseLevelsAbove(1);
    FTableLevel = 1;
    if (!LevelInfo().Cells.empty()) Row({});
  }
  // A final "\sect" leaves an empty section behind: it is not a page.
  if (FSections.empty() || FElements.size() > FElementsAtSectionEnd) {
    TgtSection& section = CurrentSection();
    UpdateSectionColumns(section);
    FSections.push_back(std::move(FSection));
  }
  FSection.reset();
  InheritHeadersAndFooters();
  if (FDocumentInfo)
    if (TgtBaseDocumentHandler* document = FMediator.Document()) document->SetDocumentInfo(FDocumentInfo->Clone());
}

void TgtRTFTagHandler::ParseTokens(TgtRTFTokenizer& ATokenizer) {
  struct Level {
    int32_t& depth;
    explicit Level(int32_t& ADepth) : depth(ADepth) {
      if (++depth > kMaxDestinationDepth) {
        --depth;
        throw ERTFError("The RTF document nests its destinations deeper than 2000 levels");
      }
    }
    ~Level() { --depth; }
  } level(FDepth);
  for (;;) {
    const TgtRTFElement element = ATokenizer.Get();
    if (element.RTFString.empty()) break;
    bool stop = false;
    Dispatch(ATokenizer, element, stop);
    if (stop) break;
  }
}

void TgtRTFTagHandler::Dispatch(TgtRTFTokenizer& ATokenizer, const TgtRTFElement& AElement, bool& AStop) {
  switch (AElement.ReturnElementType) {
    case rtfetText:
      FIgnorable = false;
      AppendText(AElement.RTFString);
      return;
    case rtfetGroup:
      FlushText();
      FIgnorable = false;
      FSkipLeft = 0;
      ParseGroupString(ATokenizer, AElement);
      return;
    case rtfetControlString: break;
    default: return;
  }
  const std::string_view word = AElement.RTFString;
  // Characters and the bytes of a code page gather into the pending text.
  if (word == "\\'") return HexChar(AElement.Arguement);
  if (word == "\\u") return UnicodeChar(AElement.Arguement);
  FSkipLeft = 0;
  if (const char16_t c = SpecialChar(word)) {
    FIgnorable = false;
    AppendChar(c);
    return;
  }
  const auto& groups = TgtRTFHandlerTables::GroupTable();
  const auto& controls = TgtRTFHandlerTables::ControlTable();
  const auto group = groups.find(word);
  const auto control = controls.find(word);
  const bool known = group != groups.end() || control != controls.end();
  if (FIgnorable) {
    FIgnorable = false;
    if (!known && word != "\\shpinst" && word != "\\nesttableprops") {
      AStop = true;
      return;
    }
  }
  if (SkipTable().contains(word)) {
    AStop = true;
    return;
  }
  // Words nobody handles leave the pending text as it is.
  if (!known) return;
  FlushText();
  if (group != groups.end()) return (this->*(group->second))(ATokenizer);
  if (control->second) (this->*(control->second))(AElement.Arguement);
}

// Character formatting, the font's code page and "\uc" end with the group.
// The group reads the formatting outside it until it changes some: only
// then is it copied.
void TgtRTFTagHandler::ParseGroupString(const TgtRTFTokenizer& AParent, const TgtRTFElement& AGroup) {
  std::unique_ptr<TgtRunProperties> saved = std::move(FRunProperties);
  const TgtRunProperties* savedBase = FRunBase;
  if (saved) FRunBase = saved.get();
  const unsigned codePage = FFontCodePage;
  const int32_t unicodeSkip = FUnicodeSkip;
  const bool fontGiven = FFontGiven;
  TgtRTFTokenizer group = AParent.GroupTokenizer(AGroup);
  ParseTokens(group);
  FlushText();
  FRunProperties = std::move(saved);
  FRunBase = savedBase;
  FFontCodePage = codePage;
  FUnicodeSkip = unicodeSkip;
  FFontGiven = fontGiven;
  FSkipLeft = 0;
  FIgnorable = false;
}

// --- text ----------------------------------------------------------------------------------

void TgtRTFTagHandler::AppendText(std::string_view ABytes) {
  if (FSkipLeft > 0) {
    const size_t skip = std::min<size_t>(static_cast<size_t>(FSkipLeft), ABytes.size());
    ABytes.remove_prefix(skip);
    FSkipLeft -= static_cast<int32_t>(skip);
  }
  if (ABytes.empty()) return;
  if (!FPendingBytes.empty()) AppendChar(0);
  FPendingText.append(Widen(ABytes));
}

void TgtRTFTagHandler::AppendByte(char AByte) { FPendingBytes.push_back(AByte); }

// Decodes the pending bytes first; a 0 character only does that.
void TgtRTFTagHandler::AppendChar(char16_t AChar) {
  if (!FPendingBytes.empty()) {
    const unsigned codePage = FFontCodePage != 0 ? FFontCodePage : FAnsiCodePage;
    std::u16string decoded;
    try {
      decoded = rtl::MultiByteToWide(codePage, FPendingBytes);
    } catch (const rtl::ConvertError&) {
      decoded = rtl::MultiByteToWide(1252, FPendingBytes);
    }
    FPendingText += decoded;
    FPendingBytes.clear();
  }
  if (AChar != 0) FPendingText.push_back(AChar);
}

void TgtRTFTagHandler::FlushText() {
  AppendChar(0);
  if (FPendingText.empty()) return;
  std::u16string text;
  text.swap(FPendingText);
  AddTextRun(text);
}

std::unique_ptr<TgtRunProperties> TgtRTFTagHandler::RunPropertiesForRun() const {
  const TgtRunProperties* current = FRunProperties ? FRunProperties.get() : FRunBase;
  std::unique_ptr<TgtRunProperties> props = current ? current->Clone() : std::make_unique<TgtRunProperties>();
  // Text without a size is Word's 12 points; without a font, "\deff"'s,
  // or Arial as the drawing's default.
  if (props->FontSize() == kNotSetValue) props->SetFontSize(12);
  if (props->FontName().empty()) {
    auto it = FDefaultFontSet ? FFontTable.find(FDefaultFontKey) : FFontTable.end();
    props->SetFontName(it != FFontTable.end() && !it->second.Name.empty() ? it->second.Name : u"Arial");
  }
  auto font = std::make_unique<TgtFont>();
  font->Name = props->FontName();
  font->Size = props->FontSize();
  font->Style = props->FontStyle();
  props->SetFont(std::move(font));
  return props;
}

void TgtRTFTagHandler::CountItems(size_t ACount) {
  FItemCount += ACount;
  if (FItemCount > kMaxRTFItems) throw ERTFError("The RTF document holds more than 500000 paragraphs and runs");
}

void TgtRTFTagHandler::AddTextRun(const std::u16string& AText) {
  CountItems(1);
  TgtParagraph& paragraph = CurrentParagraph();
  auto run = std::make_unique<TgtRun>();
  run->SetRunProperties(RunPropertiesForRun());
  auto item = std::make_unique<TgtTextitem>(AText, run->RunProperties());
  item->SetTag(std::make_unique<TgtTextItemTag>(item.get()));
  item->SetPreserveSpaces(true);
  run->Add(std::move(item));
  paragraph.AddTextRun(std::move(run));
}

void TgtRTFTagHandler::AddBreak(TgtBreakType AType) {
  CountItems(1);
  TgtParagraph& paragraph = CurrentParagraph();
  auto run = std::make_unique<TgtRun>();
  run->SetRunProperties(RunPropertiesForRun());
  run->Add(std::make_unique<TgtBreak>(AType));
  paragraph.AddTextRun(std::move(run));
}

// --- paragraphs and sections ---------------------------------------------------------------

TgtParagraph& TgtRTFTagHandler::CurrentParagraph() {
  if (!FParagraph) {
    // Content before any "\pard" opens a paragraph as well.
    static thread_local size_t items = 0;
    (void)items;
    FParagraph = std::make_unique<TgtParagraph>();
    FParagraph->SetTag(std::make_unique<TgtparagraphTag>(FParagraph.get()));
  }
  return *FParagraph;
}

TgtParagraphProperties& TgtRTFTagHandler::ParaProperties() {
  if (!FParaProperties) {
    FParaProperties = FDefaultParaProperties ? FDefaultParaProperties->Clone()
                                             : std::make_unique<TgtParagraphProperties>();
    FParaProperties->SetAdditionalInfo(std::make_unique<TgtRTFSpecificProperties>());
  }
  return *FParaProperties;
}

TgtRunProperties& TgtRTFTagHandler::RunProperties() {
  if (!FRunProperties)
    FRunProperties = FRunBase                 ? FRunBase->Clone()
                     : FDefaultCharProperties ? FDefaultCharProperties->Clone()
                                              : std::make_unique<TgtRunProperties>();
  return *FRunProperties;
}

TgtSection& TgtRTFTagHandler::CurrentSection() {
  if (!FSection) FSection = NewSection();
  return *FSection;
}

std::unique_ptr<TgtSection> TgtRTFTagHandler::NewSection() {
  auto section = std::make_unique<TgtSection>();
  section->SetPageWidth(FPaperWidth);
  section->SetPageHeight(FPaperHeight);
  TgtPageMargins& margins = *section->PageMargin();
  margins.Left = FMarginLeft;
  margins.Right = FMarginRight;
  margins.Top = FMarginTop;
  margins.Bottom = FMarginBottom;
  margins.Gutter = FGutter;
  margins.Header = kDefaultHeaderDistance;
  margins.Footer = kDefaultHeaderDistance;
  section->SetIsEvenOddHeaders(FMediator.EvenOddHeaders());
  return section;
}

// The paragraph takes the paragraph formatting in force now, in a copy of
// its own: a later change without "\pard" does not reach it.
void TgtRTFTagHandler::EndParagraph() {
  FlushText();
  CountItems(1);
  TgtParagraph& paragraph = CurrentParagraph();
  std::unique_ptr<TgtParagraphProperties> props = ParaProperties().Clone();
  auto specific = std::make_unique<TgtRTFSpecificProperties>();
  if (auto* own = dynamic_cast<TgtRTFSpecificProperties*>(FParaProperties->AdditionalInfo())) *specific = *own;
  props->SetAdditionalInfo(std::move(specific));
  if (props->SpaceBefore() == kNotSetValue) props->SetSpaceBefore(0);
  if (props->SpaceAfter() == kNotSetValue) props->SetSpaceAfter(0);
  if (props->LeftIndent() == kNotSetValue) props->SetLeftIndent(0);
  if (props->RightIndent() == kNotSetValue) props->SetRightIndent(0);
  if (props->LineSpacing() == kNotSetValue) props->SetLineSpacing(240);
  // Without these the layout starts the first line at the margin, left
  // indent or not.
  if (props->FirstLineIndent() == kNotSetValue) props->SetFirstLineIndent(0);
  if (props->Hanging() == kNotSetValue) props->SetHanging(0);
  // The paragraph mark's formatting sizes an empty paragraph.
  props->SetRunProperties(RunPropertiesForRun());
  const bool inTable = static_cast<TgtRTFSpecificProperties*>(props->AdditionalInfo())->InTable;
  paragraph.SetParagraphProperties(std::move(props));
  // A paragraph outside the table ends the top-level table; the next row
  // starts a new one.
  if (!inTable && FTableLevel == 1) {
    FTable = nullptr;
    FTableLevel = -1;
  }
  if (inTable) {
    TgtRTFTableInfo& info = LevelInfo();
    CellContent(info, info.CurrentCell).push_back(std::move(FParagraph));
  } else {
    FTarget->push_back(std::move(FParagraph));
  }
}

void TgtRTFTagHandler::EndSection() {
  if (FParagraph) EndParagraph();
  // A section without body elements of its own is no page: nothing marks
  // its end, so it is left out.
  if (FElements.size() == FElementsAtSectionEnd) return;
  if (auto* last = dynamic_cast<TgtParagraph*>(FElements.back().get())) last->SetContainsSection(true);
  TgtSection& section = CurrentSection();
  UpdateSectionColumns(section);
  // The next section goes on with this one's settings until "\sectd";
  // the headers and footers it gives none of come from this one at the end.
  CountItems(1);
  std::unique_ptr<TgtSection> next = std::make_unique<TgtSection>();
  next->SetPageWidth(section.PageWidth());
  next->SetPageHeight(section.PageHeight());
  std::unique_ptr<TgtMargin> margins = section.PageMargin()->Clone();
  next->SetPageMargin(std::unique_ptr<TgtPageMargins>(static_cast<TgtPageMargins*>(margins.release())));
  next->SetOrientation(section.Orientation());
  next->SetColumnsCount(section.ColumnsCount());
  next->SetSpaceBetweenColumns(section.SpaceBetweenColumns());
  next->SetEqualWidthColumns(section.EqualWidthColumns());
  for (const auto& column : section.Columns()) next->Columns().push_back(column->Clone());
  next->SetSectionType(section.SectionType());
  next->SetIsTitlePage(section.IsTitlePage());
  next->SetIsEvenOddHeaders(section.IsEvenOddHeaders());
  FSections.push_back(std::move(FSection));
  FSection = std::move(next);
  FElementsAtSectionEnd = FElements.size();
}

void TgtRTFTagHandler::UpdateSectionColumns(TgtSection& ASection) {
  const int32_t count = ASection.ColumnsCount();
  if (count <= 1 || !ASection.EqualWidthColumns()) return;
  const int32_t gap = ASection.SpaceBetweenColumns() == -1 ? FDefaultColSpace : ASection.SpaceBetweenColumns();
  const int64_t available = int64_t{ASection.PageWidth()} - ASection.PageMargin()->Left -
                            ASection.PageMargin()->Right - int64_t{count - 1} * gap;
  ASection.Columns().clear();
  const int32_t width = static_cast<int32_t>(std::nearbyint(static_cast<double>(available) / count));
  for (int32_t i = 0; i < count; ++i) {
    auto column = std::make_unique<TgtWordColumn>();
    column->Width = width;
    column->space = gap;
    ASection.Columns().push_back(std::move(column));
  }
  ASection.Columns().back()->Width += static_cast<int32_t>(available % count);
  ASection.Columns().back()->space = 0;
}

void TgtRTFTagHandler::InheritHeadersAndFooters() {
  for (size_t i = 1; i < FSections.size(); ++i) {
    TgtSection& before = *FSections[i - 1];
    TgtSection& section = *FSections[i];
    // The copies count as the document's own.
    auto header = [this](std::unique_ptr<TgtDocItem> AItem) {
      std::unique_ptr<TgtHeader> owned(static_cast<TgtHeader*>(AItem.release()));
      CountItems(owned->elements().size());
      return owned;
    };
    auto footer = [this](std::unique_ptr<TgtDocItem> AItem) {
      std::unique_ptr<TgtFooter> owned(static_cast<TgtFooter*>(AItem.release()));
      CountItems(owned->elements().size());
      return owned;
    };
    if (section.DefaultPageHeader()->elements().empty())
      section.SetDefaultPageHeader(header(before.DefaultPageHeader()->Clone()));
    if (section.FirstPageHeader()->elements().empty())
      section.SetFirstPageHeader(header(before.FirstPageHeader()->Clone()));
    if (section.EvenPageHeader()->elements().empty())
      section.SetEvenPageHeader(header(before.EvenPageHeader()->Clone()));
    if (section.DefaultPageFooter()->elements().empty())
      section.SetDefaultPageFooter(footer(before.DefaultPageFooter()->Clone()));
    if (section.FirstPageFooter()->elements().empty())
      section.SetFirstPageFooter(footer(before.FirstPageFooter()->Clone()));
    if (section.EvenPageFooter()->elements().empty())
      section.SetEvenPageFooter(footer(before.EvenPageFooter()->Clone()));
  }
}

// --- destinations --------------------------------------------------------------------------

// Each group is one entry: the last "\f" is its key, its own text up to the
// semicolon its name. Entries written without a group of their own end at
// their semicolon.
void TgtRTFTagHandler::FontTable(TgtRTFTokenizer& T) {
  std::u16string key, name;
  int32_t charset = 0;
  bool inName = true;
  auto take = [&](std::string_view AText) {
    if (!inName) return;
    const size_t semicolon = AText.find(';');
    name += Widen(AText.substr(0, semicolon));
    if (semicolon == std::string_view::npos) return;
    inName = false;
    if (!key.empty()) FFontTable[key] = {Trimmed(name), charset};
  };
  auto reset = [&]() {
    key.clear();
    name.clear();
    charset = 0;
    inName = true;
  };
  for (TgtRTFElement e = T.Get(); !e.RTFString.empty(); e = T.Get()) {
    if (e.ReturnElementType == rtfetGroup) {
      reset();
      TgtRTFTokenizer entry = T.GroupTokenizer(e);
      for (TgtRTFElement f = entry.Get(); !f.RTFString.empty(); f = entry.Get()) {
        if (f.ReturnElementType == rtfetText) take(f.RTFString);
        else if (f.ReturnElementType == rtfetControlString && f.RTFString == "\\f") key = Widen(f.Arguement);
        else if (f.ReturnElementType == rtfetControlString && f.RTFString == "\\fcharset") charset = N(f.Arguement);
      }
      if (inName && !key.empty()) FFontTable[key] = {Trimmed(name), charset};
      reset();
    } else if (e.ReturnElementType == rtfetText) {
      take(e.RTFString);
      if (!inName) reset();
    } else if (e.ReturnElementType == rtfetControlString && e.RTFString == "\\f") {
      reset();
      key = Widen(e.Arguement);
    } else if (e.ReturnElementType == rtfetControlString && e.RTFString == "\\fcharset") {
      charset = N(e.Arguement);
    }
  }
}

void TgtRTFTagHandler::ColorTable(TgtRTFTokenizer& T) {
  TgtRGBColor color;
  for (TgtRTFElement e = T.Get(); !e.RTFString.empty(); e = T.Get()) {
    if (e.ReturnElementType != rtfetControlString) continue;
    if (e.RTFString == "\\red") color.Red = static_cast<uint8_t>(N(e.Arguement));
    else if (e.RTFString == "\\green") color.Green = static_cast<uint8_t>(N(e.Arguement));
    else if (e.RTFString == "\\blue") {
      color.Blue = static_cast<uint8_t>(N(e.Arguement));
      FColorTable.push_back(color);
    }
  }
}

void TgtRTFTagHandler::ParseApart(TgtRTFTokenizer& T, std::vector<std::unique_ptr<TgtDocItem>>& AContent) {
  std::vector<std::unique_ptr<TgtDocItem>>* target = FTarget;
  std::unique_ptr<TgtParagraph> paragraph = std::move(FParagraph);
  std::unique_ptr<TgtParagraphProperties> paraProperties = std::move(FParaProperties);
  // Its tables are its own as well: the body's table goes on after it,
  // and nothing points into content that a later one replaces.
  const int32_t tableLevel = FTableLevel;
  std::map<int32_t, std::unique_ptr<TgtRTFTableInfo>> tableInfos = std::move(FTableInfoCollection);
  TgtTable* table = FTable;
  FTableLevel = -1;
  FTableInfoCollection.clear();
  FTableInfoCollection[1] = std::make_unique<TgtRTFTableInfo>();
  FTable = nullptr;
  FBorder = nullptr;
  FTarget = &AContent;
  try {
    ParseTokens(T);
    FlushText();
    if (FParagraph) EndParagraph();
  } catch (...) {
    FTarget = target;
    throw;
  }
  FTarget = target;
  FTableLevel = tableLevel;
  FTableInfoCollection = std::move(tableInfos);
  FTable = table;
  FBorder = nullptr;
  FParagraph = std::move(paragraph);
  FParaProperties = std::move(paraProperties);
}

// A header or footer is its own text.
void TgtRTFTagHandler::ParseHeaderFooter(TgtRTFTokenizer& T, TgtHeaderFooterElement& ATarget) {
  std::vector<std::unique_ptr<TgtDocItem>> content;
  ParseApart(T, content);
  ATarget.elements().clear();
  for (auto& item : content)
    if (TgtDocItem* kept = ATarget.OwnItem(std::move(item))) ATarget.elements().push_back(kept);
}

void TgtRTFTagHandler::Header(TgtRTFTokenizer& T) { ParseHeaderFooter(T, *CurrentSection().DefaultPageHeader()); }
void TgtRTFTagHandler::Footer(TgtRTFTokenizer& T) { ParseHeaderFooter(T, *CurrentSection().DefaultPageFooter()); }
void TgtRTFTagHandler::HeaderLeft(TgtRTFTokenizer& T) { ParseHeaderFooter(T, *CurrentSection().EvenPageHeader()); }
void TgtRTFTagHandler::FooterLeft(TgtRTFTokenizer& T) { ParseHeaderFooter(T, *CurrentSection().EvenPageFooter()); }
void TgtRTFTagHandler::HeaderFirst(TgtRTFTokenizer& T) { ParseHeaderFooter(T, *CurrentSection().FirstPageHeader()); }
void TgtRTFTagHandler::FooterFirst(TgtRTFTokenizer& T) { ParseHeaderFooter(T, *CurrentSection().FirstPageFooter()); }

// A list label is read as the text it is, but the paragraph formatting it
// resets ("\\pard" is usual in it) stays the paragraph's own: a label in a
// table cell would otherwise take the paragraph out of the table.
void TgtRTFTagHandler::ListText(TgtRTFTokenizer& T) {
  std::unique_ptr<TgtParagraphProperties> saved = std::move(FParaProperties);
  const TgtBorderFor borderFor = FBorderFor;
  ParseTokens(T);
  FlushText();
  FParaProperties = std::move(saved);
  FBorderFor = borderFor;
}

void TgtRTFTagHandler::DefChp(TgtRTFTokenizer& T) {
  FRunProperties = std::make_unique<TgtRunProperties>();
  ParseTokens(T);
  FlushText();
  FDefaultCharProperties = std::move(FRunProperties);
}

void TgtRTFTagHandler::DefPap(TgtRTFTokenizer& T) {
  FParaProperties = std::make_unique<TgtParagraphProperties>();
  FParaProperties->SetAdditionalInfo(std::make_unique<TgtRTFSpecificProperties>());
  ParseTokens(T);
  FlushText();
  FDefaultParaProperties = std::move(FParaProperties);
  FParaProperties.reset();
}

TgtWordDocumentInfo& TgtRTFTagHandler::Info() {
  if (!FDocumentInfo) {
    FDocumentInfo = std::make_unique<TgtWordDocumentInfo>();
    const std::u16string zero = DateTimeToStampString(0);
    FDocumentInfo->Created = FDocumentInfo->Modified = FDocumentInfo->LastPrinted = zero;
  }
  return *FDocumentInfo;
}

void TgtRTFTagHandler::InfoGroup(TgtRTFTokenizer& T) {
  FDocumentInfo.reset();
  Info();
  ParseTokens(T);
}

// The text of the rest of the group, "\'hh" and "\u" decoded; nothing of
// it reaches the body.
std::u16string TgtRTFTagHandler::ReadGroupText(TgtRTFTokenizer& T) {
  std::u16string pending;
  pending.swap(FPendingText);
  for (TgtRTFElement e = T.Get(); !e.RTFString.empty(); e = T.Get()) {
    if (e.ReturnElementType == rtfetText) AppendText(e.RTFString);
    else if (e.ReturnElementType == rtfetControlString && e.RTFString == "\\'") HexChar(e.Arguement);
    else if (e.ReturnElementType == rtfetControlString && e.RTFString == "\\u") UnicodeChar(e.Arguement);
  }
  AppendChar(0);
  pending.swap(FPendingText);
  FSkipLeft = 0;
  return pending;
}

void TgtRTFTagHandler::Title(TgtRTFTokenizer& T) { Info().SetTitle(ReadGroupText(T)); }
void TgtRTFTagHandler::Subject(TgtRTFTokenizer& T) { Info().SetSubject(ReadGroupText(T)); }
void TgtRTFTagHandler::Author(TgtRTFTokenizer& T) { Info().SetAuthor(ReadGroupText(T)); }
void TgtRTFTagHandler::Keywords(TgtRTFTokenizer& T) { Info().SetKeyWords(ReadGroupText(T)); }
void TgtRTFTagHandler::DocComm(TgtRTFTokenizer& T) { Info().SetComments(ReadGroupText(T)); }
void TgtRTFTagHandler::Company(TgtRTFTokenizer& T) { Info().SetCreator(ReadGroupText(T)); }
void TgtRTFTagHandler::Category(TgtRTFTokenizer& T) { Info().Category = ReadGroupText(T); }
void TgtRTFTagHandler::HlinkBase(TgtRTFTokenizer& T) { ReadGroupText(T); }

// The date of "\yr", "\mo", "\dy", "\hr", "\min" as a stamp; one that is
// no valid date raises rtl::ConvertError; all zeros are the zero date.
std::u16string TgtRTFTagHandler::ReadDate(TgtRTFTokenizer& T) {
  ParseTokens(T);
  const int year = FYear, month = FMonth, day = FDay, hour = FHour, minute = FMin;
  FYear = FMonth = FDay = FHour = FMin = 0;
  // LibreOffice writes a date it does not have as all zeros: no date.
  if (year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0) return DateTimeToStampString(0);
  const rtl::TDateTime date = rtl::EncodeDate(year, month, day) + rtl::EncodeTime(hour, minute, 0, 0);
  return DateTimeToStampString(date);
}

void TgtRTFTagHandler::CreaTim(TgtRTFTokenizer& T) { Info().Created = ReadDate(T); }
void TgtRTFTagHandler::RevTim(TgtRTFTokenizer& T) { Info().Modified = ReadDate(T); }

// --- character formatting ------------------------------------------------------------------

void TgtRTFTagHandler::Font(std::string_view A) {
  TgtRunProperties& props = RunProperties();
  auto it = FFontTable.find(Widen(A));
  props.SetFontName(it == FFontTable.end() ? std::u16string() : it->second.Name);
  FFontGiven = true;
  FFontCodePage = it == FFontTable.end() ? 0 : rtl::CharsetToCodePage(static_cast<unsigned>(it->second.Charset));
  if (FFontCodePage != 0 && !rtl::IsValidCodePage(FFontCodePage)) FFontCodePage = 0;
}

void TgtRTFTagHandler::FontSize(std::string_view A) {
  RunProperties().SetFontSize(static_cast<int32_t>(std::nearbyint(N(A) / 2.0)));
}

void TgtRTFTagHandler::Color(std::string_view A) {
  const int32_t n = N(A);
  auto brush = std::make_unique<TgtBrush>();
  if (n >= 1 && n <= static_cast<int32_t>(FColorTable.size())) brush->Color = FColorTable[static_cast<size_t>(n - 1)];
  RunProperties().SetBrush(std::move(brush));
}

void TgtRTFTagHandler::Highlight(std::string_view A) {
  TgtRunProperties& props = RunProperties();
  if (A == "0") {
    props.SetIsHighLightColor(false);
    return;
  }
  const int32_t n = N(A);
  props.SetIsHighLightColor(true);
  if (n >= 1 && n <= static_cast<int32_t>(FColorTable.size()))
    props.SetHighLightColor(FColorTable[static_cast<size_t>(n - 1)]);
}

void TgtRTFTagHandler::Bold(std::string_view A) { SetStyle(RunProperties(), fsBold, A != "0"); }
void TgtRTFTagHandler::Italic(std::string_view A) { SetStyle(RunProperties(), fsItalic, A != "0"); }
void TgtRTFTagHandler::Strike(std::string_view A) { SetStyle(RunProperties(), fsStrikeOut, A != "0"); }
void TgtRTFTagHandler::Underline(std::string_view A) { SetStyle(RunProperties(), fsUnderline, A != "0"); }
void TgtRTFTagHandler::UnderlineNone(std::string_view) { SetStyle(RunProperties(), fsUnderline, false); }
void TgtRTFTagHandler::Super(std::string_view) { RunProperties().SetTextAlignment(taSuperscript); }
void TgtRTFTagHandler::Sub(std::string_view) { RunProperties().SetTextAlignment(taSubscript); }
void TgtRTFTagHandler::NoSuperSub(std::string_view) { RunProperties().SetTextAlignment(taBaseline); }

void TgtRTFTagHandler::Plain(std::string_view) {
  FRunProperties = std::make_unique<TgtRunProperties>();
  FRunProperties->SetFont(std::make_unique<TgtFont>());
  if (FDefaultCharProperties) {
    FRunProperties->SetFontName(FDefaultCharProperties->FontName());
    FRunProperties->SetFontSize(FDefaultCharProperties->FontSize());
    FRunProperties->SetFontStyle(FDefaultCharProperties->FontStyle());
  } else {
    auto it = FDefaultFontSet ? FFontTable.find(FDefaultFontKey) : FFontTable.end();
    FRunProperties->SetFontName(it != FFontTable.end() && !it->second.Name.empty() ? it->second.Name : u"Arial");
    FRunProperties->SetFontSize(12);
  }
  FFontCodePage = 0;
}

// --- paragraphs ----------------------------------------------------------------------------

// Paragraph formatting back to the defaults; the open paragraph keeps its
// content.
void TgtRTFTagHandler::Pard(std::string_view) {
  FParaProperties.reset();
  ParaProperties();
  FBorderFor = bfPara;
}

void TgtRTFTagHandler::Par(std::string_view) { EndParagraph(); }
void TgtRTFTagHandler::Line(std::string_view) { AddBreak(btLine); }
void TgtRTFTagHandler::Page(std::string_view) { AddBreak(btPage); }
void TgtRTFTagHandler::Tab(std::string_view) { AddBreak(btTab); }
void TgtRTFTagHandler::AlignLeft(std::string_view) { ParaProperties().SetHAlignment(haLeft); }
void TgtRTFTagHandler::AlignCenter(std::string_view) { ParaProperties().SetHAlignment(haCenter); }
void TgtRTFTagHandler::AlignRight(std::string_view) { ParaProperties().SetHAlignment(haRight); }
void TgtRTFTagHandler::Justify(std::string_view) { ParaProperties().SetHAlignment(haJustify); }
void TgtRTFTagHandler::LeftIndent(std::string_view A) { ParaProperties().SetLeftIndent(Px(A)); }
void TgtRTFTagHandler::RightIndent(std::string_view A) { ParaProperties().SetRightIndent(Px(A)); }
void TgtRTFTagHandler::SpaceBefore(std::string_view A) { ParaProperties().SetSpaceBefore(Px(A)); }
void TgtRTFTagHandler::SpaceAfter(std::string_view A) { ParaProperties().SetSpaceAfter(Px(A)); }

// In 240ths of a line; a negative value is an exact height in twips, and 0
// single spacing, which the automatic rule cannot express.
void TgtRTFTagHandler::LineSpacing(std::string_view A) {
  const int32_t n = N(A);
  TgtParagraphProperties& props = ParaProperties();
  if (n < 0) {
    props.SetLineSpacing(-static_cast<int64_t>(n) > INT32_MAX ? INT32_MAX : -n);
    props.SetLineSpacingRule(srExact);
  } else {
    props.SetLineSpacing(n == 0 ? 240 : n);
  }
}

void TgtRTFTagHandler::LineSpacingMultiple(std::string_view) { ParaProperties().SetLineSpacingRule(srAuto); }

// --- document and section ------------------------------------------------------------------

void TgtRTFTagHandler::PaperWidth(std::string_view A) { FPaperWidth = Px(A); }
void TgtRTFTagHandler::PaperHeight(std::string_view A) { FPaperHeight = Px(A); }
void TgtRTFTagHandler::MarginLeft(std::string_view A) { FMarginLeft = Px(A); }
void TgtRTFTagHandler::MarginRight(std::string_view A) { FMarginRight = Px(A); }
void TgtRTFTagHandler::MarginTop(std::string_view A) { FMarginTop = Px(A); }
void TgtRTFTagHandler::MarginBottom(std::string_view A) { FMarginBottom = Px(A); }
void TgtRTFTagHandler::Gutter(std::string_view A) { FGutter = Px(A); }
void TgtRTFTagHandler::FacingPages(std::string_view) { FMediator.SetEvenOddHeaders(true); }

// A section still open is dropped.
void TgtRTFTagHandler::SectionDefault(std::string_view) { FSection = NewSection(); }
void TgtRTFTagHandler::Sect(std::string_view) { EndSection(); }
void TgtRTFTagHandler::TitlePage(std::string_view) { CurrentSection().SetIsTitlePage(true); }
void TgtRTFTagHandler::SectionPageWidth(std::string_view A) { CurrentSection().SetPageWidth(Px(A)); }
void TgtRTFTagHandler::SectionPageHeight(std::string_view A) { CurrentSection().SetPageHeight(Px(A)); }
void TgtRTFTagHandler::SectionMarginLeft(std::string_view A) { CurrentSection().PageMargin()->Left = Px(A); }
void TgtRTFTagHandler::SectionMarginRight(std::string_view A) { CurrentSection().PageMargin()->Right = Px(A); }
void TgtRTFTagHandler::SectionMarginTop(std::string_view A) { CurrentSection().PageMargin()->Top = Px(A); }
void TgtRTFTagHandler::SectionMarginBottom(std::string_view A) { CurrentSection().PageMargin()->Bottom = Px(A); }

void TgtRTFTagHandler::Columns(std::string_view A) {
  const int32_t n = N(A);
  if (n > kMaxRTFColumns) throw ERTFError("The RTF document asks for more than 64 columns");
  CurrentSection().SetColumnsCount(std::max(n, 1));
}

void TgtRTFTagHandler::ColumnSpace(std::string_view A) { CurrentSection().SetSpaceBetweenColumns(Px(A)); }

void TgtRTFTagHandler::ColumnNumber(std::string_view A) {
  const int32_t n = N(A);
  if (n > kMaxRTFColumns) throw ERTFError("The RTF document asks for more than 64 columns");
  TgtSection& section = CurrentSection();
  section.SetEqualWidthColumns(false);
  while (static_cast<int32_t>(section.Columns().size()) < n) section.Columns().push_back(std::make_unique<TgtWordColumn>());
}

void TgtRTFTagHandler::ColumnWidth(std::string_view A) {
  const int32_t width = Px(A);
  if (!CurrentSection().Columns().empty()) CurrentSection().Columns().back()->Width = width;
}

void TgtRTFTagHandler::ColumnRightSpace(std::string_view A) {
  const int32_t space = Px(A);
  if (!CurrentSection().Columns().empty()) CurrentSection().Columns().back()->space = space;
}

void TgtRTFTagHandler::BreakPage(std::string_view) { CurrentSection().SetSectionType(stNextPage); }
void TgtRTFTagHandler::BreakOdd(std::string_view) { CurrentSection().SetSectionType(stOddPageSection); }
void TgtRTFTagHandler::BreakEven(std::string_view) { CurrentSection().SetSectionType(stEvenPageSection); }
void TgtRTFTagHandler::BreakNone(std::string_view) { CurrentSection().SetSectionType(stContinuous); }
void TgtRTFTagHandler::BreakColumn(std::string_view) { CurrentSection().SetSectionType(stColumnSection); }

void TgtRTFTagHandler::Year(std::string_view A) { FYear = N(A); }
void TgtRTFTagHandler::Month(std::string_view A) { FMonth = N(A); }
void TgtRTFTagHandler::Day(std::string_view A) { FDay = N(A); }
void TgtRTFTagHandler::Hour(std::string_view A) { FHour = N(A); }
void TgtRTFTagHandler::Minute(std::string_view A) { FMin = N(A); }

// --- fonts, code pages and characters ------------------------------------------------------

void TgtRTFTagHandler::DefaultFont(std::string_view A) {
  FDefaultFontKey = Widen(A);
  FDefaultFontSet = true;
}

void TgtRTFTagHandler::AnsiCodePage(std::string_view A) {
  const int32_t n = N(A);
  if (n > 3 && rtl::IsValidCodePage(static_cast<unsigned>(n))) FAnsiCodePage = static_cast<unsigned>(n);
}

void TgtRTFTagHandler::UnicodeSkip(std::string_view A) { FUnicodeSkip = std::max(N(A), 0); }

// The character, then as many fallback characters skipped as "\uc" says.
void TgtRTFTagHandler::UnicodeChar(std::string_view A) {
  int32_t n = N(A);
  if (n < 0) n += 65536;
  AppendChar(n >= 1 && n <= 0xFFFF ? static_cast<char16_t>(n) : u'\uFFFD');
  FSkipLeft = FUnicodeSkip;
}

void TgtRTFTagHandler::HexChar(std::string_view A) {
  if (FSkipLeft > 0) {
    --FSkipLeft;
    return;
  }
  if (A.size() != 2) return;
  int value = 0;
  for (char c : A) value = value * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  AppendByte(static_cast<char>(value));
}

void TgtRTFTagHandler::Ignorable(std::string_view) { FIgnorable = true; }

// --- pictures and shapes -------------------------------------------------------------------

namespace {

// Pictures and shapes far past any page, short of overflowing the layout's
// arithmetic.
constexpr int64_t kFarPixels = int64_t{1} << 28;

int32_t ClampPixels(double AValue) {
  if (!(AValue > 0)) return 0;
  return AValue >= kFarPixels ? static_cast<int32_t>(kFarPixels) : static_cast<int32_t>(std::nearbyint(AValue));
}

// What each byte of picture data is: a hexadecimal digit's value, 16 for
// white space (skipped), 17 for anything else.
struct HexTable {
  uint8_t value[256];
  HexTable() {
    for (int c = 0; c < 256; ++c) value[c] = 17;
    for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<uint8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<uint8_t>(c - 'A' + 10);
    // Tab to carriage return, the blank, and the Latin-1 next line and
    // no-break space: the only separators that are single bytes.
    for (int c : {9, 10, 11, 12, 13, 32, 0x85, 0xA0}) value[c] = 16;
  }
};

// Appends the bytes of hexadecimal text that may arrive in pieces; a digit
// left over from one piece pairs with the first of the next.
class HexDecoder {
 public:
  explicit HexDecoder(std::string& AOut) : FOut(AOut) {}
  void Feed(std::string_view AText) {
    static const HexTable table;
    for (const char c : AText) {
      const uint8_t v = table.value[static_cast<unsigned char>(c)];
      if (v == 16) continue;
      if (FHigh < 0) {
        FHigh = v;
        continue;
      }
      FOut.push_back(FHigh > 15 || v > 15 ? '\0' : static_cast<char>(FHigh * 16 + v));
      FHigh = -1;
    }
  }

 private:
  std::string& FOut;
  int FHigh = -1;
};

uint32_t Le32(std::string_view ABytes, size_t AAt) {
  if (AAt + 4 > ABytes.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(ABytes.data() + AAt);
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t Le16(std::string_view ABytes, size_t AAt) {
  if (AAt + 2 > ABytes.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(ABytes.data() + AAt);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void PutLe32(std::string& AOut, uint32_t AValue) {
  for (int k = 0; k < 4; ++k) AOut.push_back(static_cast<char>(AValue >> (8 * k)));
}

// A device-independent bitmap as a .bmp file: the file header in front,
// its pixels found after the info header and the colour table.
std::string BitmapFile(std::string_view ADib) {
  const uint32_t headerSize = Le32(ADib, 0);
  uint64_t colours = 0, entry = 4;
  if (headerSize == 12) {
    // The old core header: three-byte colours, a full table below 9 bits.
    const uint16_t bits = Le16(ADib, 10);
    entry = 3;
    if (bits <= 8) colours = uint64_t{1} << bits;
  } else {
    const uint16_t bits = Le16(ADib, 14);
    colours = Le32(ADib, 32);
    if (colours == 0 && bits <= 8) colours = uint64_t{1} << bits;
    // Three masks follow a plain info header for bit-field pixels.
    if (headerSize == 40 && Le32(ADib, 16) == 3) colours += 3;
  }
  const uint64_t offset = std::min<uint64_t>(14 + uint64_t{headerSize} + colours * entry, UINT32_MAX);
  std::string out;
  out.reserve(14 + ADib.size());
  out += "BM";
  PutLe32(out, static_cast<uint32_t>(std::min<uint64_t>(14 + ADib.size(), UINT32_MAX)));
  PutLe32(out, 0);
  PutLe32(out, static_cast<uint32_t>(offset));
  out.append(ADib);
  return out;
}

// A whole number, or nothing.
std::optional<int32_t> WholeNumber(std::u16string_view AText) {
  while (!AText.empty() && AText.front() == u' ') AText.remove_prefix(1);
  while (!AText.empty() && AText.back() == u' ') AText.remove_suffix(1);
  try {
    if (!AText.empty()) return rtl::StrToInt(AText);
  } catch (const rtl::ConvertError&) {
  }
  return std::nullopt;
}

}  // namespace

std::string TgtRTFTagHandler::DecodePictureHex(std::string_view AText) {
  std::string out;
  out.reserve(AText.size() / 2);
  HexDecoder(out).Feed(AText);
  return out;
}

std::unique_ptr<TgtWordImage> TgtRTFTagHandler::NewPlaceholder() {
  // No data yet: a picture of the collection that names no resource.
  return std::make_unique<TgtWordImage>(&FMediator.ResourceCollection());
}

void TgtRTFTagHandler::AddToParagraph(std::unique_ptr<TgtDocItem> AItem) {
  CountItems(1);
  CurrentParagraph().Add(std::move(AItem));
}

// The element's text and the rest of the group to its closing brace,
// decoded in one pass.
void TgtRTFTagHandler::ReadPictureData(TgtRTFTokenizer& T, std::string_view AText) {
  const std::string_view rest = T.TakePicData();
  std::string& bytes = FPicture.Bytes;
  bytes.reserve(bytes.size() + (AText.size() + rest.size()) / 2);
  HexDecoder decoder(bytes);
  decoder.Feed(AText);
  decoder.Feed(rest);
  FPicture.HasData = true;
}

// The picture is built once its group has ended, from the data read; a
// group without data builds none and leaves nothing behind that would take
// later text for picture data.
void TgtRTFTagHandler::Pict(TgtRTFTokenizer& T) {
  const bool alone = !FWordImage;
  if (alone) FWordImage = NewPlaceholder();
  TgtRTFPicture outer = std::move(FPicture);
  FPicture = TgtRTFPicture();
  for (TgtRTFElement e = T.Get(); !e.RTFString.empty(); e = T.Get()) {
    if (e.ReturnElementType == rtfetText) {
      ReadPictureData(T, e.RTFString);
    } else if (e.ReturnElementType == rtfetHexData) {
      // "\binN" bytes are the data as they are.
      FPicture.Bytes.append(e.RTFString);
      FPicture.HasData = true;
    } else {
      bool stop = false;
      Dispatch(T, e, stop);
      if (stop) break;
    }
  }
  TgtRTFPicture picture = std::move(FPicture);
  FPicture = std::move(outer);
  if (!picture.HasData || !FWordImage) {
    if (alone) FWordImage.reset();
    return;
  }
  // Formats that are no file of their own become one: a bare Windows
  // metafile an enhanced one with its mapping mode and extents, a
  // device-independent bitmap a .bmp file.
  std::string bytes = std::move(picture.Bytes);
  if (picture.Format == pfWindowsMetafile) {
    try {
      bytes = gdi::SetWinMetaFileBits(bytes, picture.FormatParameter, picture.PicW, picture.PicH);
    } catch (const rtl::Exception&) {
      // Damaged records: the bytes stay as they are and draw nothing.
    }
  } else if (picture.Format == pfDib) {
    bytes = BitmapFile(bytes);
  }
  TgtWordImage& old = *FWordImage;
  // Without a goal size the picture keeps its own: pixels for a bitmap,
  // hundredths of a millimetre for a metafile.
  if (!picture.GoalGiven && old.Width() == 0 && old.Height() == 0) {
    const bool metafile = picture.Format == pfWindowsMetafile || picture.Format == pfEnhancedMetafile;
    const double unit = metafile ? 96.0 / 2540.0 : 1.0;
    old.SetWidth(ClampPixels(picture.PicW * unit));
    old.SetHeight(ClampPixels(picture.PicH * unit));
  }
  auto resource = std::make_unique<TgtImageResource>(u"");
  resource->SetImageFormat(picture.Format == pfDib ? ifBMP : picture.Format == pfBytes ? ifCustom : ifMetafile);
  resource->SetResourceStream(std::make_unique<rtl::MemoryStream>(std::move(bytes)));
  const int32_t id = resource->ResourceId();
  FMediator.ResourceCollection().AddResource(std::move(resource));
  auto image = std::make_unique<TgtWordImage>(&FMediator.ResourceCollection());
  image->SetResourceId(id);
  image->SetHRelativePosition(old.HRelativePosition());
  image->SetVRelativePosition(old.VRelativePosition());
  image->SetHAlignment(old.HAlignment());
  image->SetVAlignment(old.VAlignment());
  image->SetIsInLine(old.IsInLine());
  image->SetBehindDoc(old.BehindDoc());
  if (old.Wrap()) image->SetWrap(old.Wrap()->Clone());
  image->SetPositionX(old.PositionX());
  image->SetPositionY(old.PositionY());
  const int32_t width = ClampPixels(old.Width() * (FScaleX / 100.0));
  const int32_t height = ClampPixels(old.Height() * (FScaleY / 100.0));
  image->SetBoundingRect({old.X(), old.Y(), static_cast<int32_t>(std::clamp<int64_t>(int64_t{old.X()} + width, INT32_MIN, INT32_MAX)),
                          static_cast<int32_t>(std::clamp<int64_t>(int64_t{old.Y()} + height, INT32_MIN, INT32_MAX))});
  FWordImage = std::move(image);
  if (alone) {
    FWordImage->SetIsInLine(true);
    AddToParagraph(std::move(FWordImage));
  }
}

void TgtRTFTagHandler::ShpPict(TgtRTFTokenizer& T) {
  std::unique_ptr<TgtWordImage> outer = std::move(FWordImage);
  FWordImage = NewPlaceholder();
  ParseTokens(T);
  FlushText();
  std::unique_ptr<TgtWordImage> image = std::move(FWordImage);
  FWordImage = std::move(outer);
  if (!image->ImageStream()) return;
  image->SetIsInLine(true);
  AddToParagraph(std::move(image));
}

// A shape adds its text box, then its picture; a shape without picture
// data adds no picture. Both float unless a property made them inline.
void TgtRTFTagHandler::Shp(TgtRTFTokenizer& T) {
  std::unique_ptr<TgtWordImage> outerImage = std::move(FWordImage);
  std::unique_ptr<TgtTextBox> outerBox = std::move(FTextBox);
  const bool inShape = FInShape;
  FWordImage = NewPlaceholder();
  FInShape = true;
  ParseTokens(T);
  FlushText();
  std::unique_ptr<TgtWordImage> image = std::move(FWordImage);
  std::unique_ptr<TgtTextBox> box = std::move(FTextBox);
  FWordImage = std::move(outerImage);
  FTextBox = std::move(outerBox);
  FInShape = inShape;
  if (box) AddToParagraph(std::move(box));
  if (image && image->ImageStream()) AddToParagraph(std::move(image));
}

// The box takes the shape's place, size and wrap; its content is read as
// its own, so a picture standing alone in it stays in it. Outside a shape
// it stands at the origin of the paragraph it is added to.
void TgtRTFTagHandler::ShpTxt(TgtRTFTokenizer& T) {
  auto box = std::make_unique<TgtTextBox>();
  auto body = std::make_unique<TgtBodyProperties>();
  body->AutoFit = FAutoFit;
  box->SetBodyProperties(std::move(body));
  auto shape = std::make_unique<TgtShapeProperties>();
  auto line = std::make_unique<TgtLineProperties>();
  line->Width = 2;
  shape->SetLineProperties(std::move(line));
  box->SetShapeProperties(std::move(shape));
  FAutoFit = afNoAutoFit;

  std::unique_ptr<TgtWordImage> image = std::move(FWordImage);
  std::unique_ptr<TgtField> field = std::move(FField);
  const bool inShape = FInShape;
  FInShape = false;
  std::vector<std::unique_ptr<TgtDocItem>> content;
  ParseApart(T, content);
  FWordImage = std::move(image);
  FField = std::move(field);
  FInShape = inShape;

  if (FInShape && FWordImage) {
    const TgtWordImage& place = *FWordImage;
    box->SetHRelativePosition(place.HRelativePosition());
    box->SetVRelativePosition(place.VRelativePosition());
    box->SetHAlignment(place.HAlignment());
    box->SetVAlignment(place.VAlignment());
    box->SetIsInLine(place.IsInLine());
    box->SetBehindDoc(place.BehindDoc());
    if (place.Wrap()) box->SetWrap(place.Wrap()->Clone());
    box->SetPositionX(place.PositionX());
    box->SetPositionY(place.PositionY());
    box->SetBoundingRect({place.X(), place.Y(), place.X() + std::max(0, place.Width()),
                          place.Y() + std::max(0, place.Height())});
  }
  for (auto& item : content) box->Add(std::move(item));
  if (FInShape) FTextBox = std::move(box);
  else AddToParagraph(std::move(box));
}

void TgtRTFTagHandler::Sp(TgtRTFTokenizer& T) {
  ParseTokens(T);
  FlushText();
  FShapePropertyName.clear();
}

void TgtRTFTagHandler::Sn(TgtRTFTokenizer& T) {
  for (TgtRTFElement e = T.Get(); !e.RTFString.empty(); e = T.Get())
    if (e.ReturnElementType == rtfetText) FShapePropertyName = Widen(e.RTFString);
}

// Text is the value; a group (a picture given as the value) is read as
// content of the shape.
void TgtRTFTagHandler::Sv(TgtRTFTokenizer& T) {
  for (TgtRTFElement e = T.Get(); !e.RTFString.empty(); e = T.Get()) {
    if (e.ReturnElementType == rtfetText) ApplyShapeProperty(Widen(e.RTFString));
    else if (e.ReturnElementType == rtfetGroup) ParseGroupString(T, e);
  }
}

void TgtRTFTagHandler::ApplyShapeProperty(std::u16string_view AValue) {
  const std::u16string& name = FShapePropertyName;
  // Text boxes grow to their text, or their text shrinks to them.
  if (name == u"fFitShapeToText") {
    if (AValue == u"1") FAutoFit = afShapeAutoFit;
    return;
  }
  if (name == u"fFitTextToShape") {
    if (AValue == u"1") FAutoFit = afNormalAutoFit;
    return;
  }
  if (!FWordImage) return;
  TgtWordImage& image = *FWordImage;
  if (name == u"fBehindDocument" || name == u"fPseudoInline") {
    image.SetBehindDoc(AValue == u"1");
    return;
  }
  const std::optional<int32_t> n = WholeNumber(AValue);
  if (!n) return;
  const int32_t v = *n;
  static constexpr TgtDrawingHAlignment kH[] = {dhaLeft, dhaCenter, dhaRight, dhaInside, dhaOutside};
  static constexpr TgtDrawingVAlignment kV[] = {dvaTop, dvaCenter, dvaBottom, dvaInside, dvaOutside};
  static constexpr TgtHRelativePosition kRelH[] = {hrpMargin,      hrpPage,         hrpColumn,       hrpCharacter,
                                                   hrpLeftMargin,  hrpRightMargin,  hrpInsideMargin, hrpOutsideMargin};
  static constexpr TgtVRelativePosition kRelV[] = {vrpMargin,    vrpPage,         vrpParagraph,    vrpLine,
                                                   vrpTopMargin, vrpBottomMargin, vrpInsideMargin, vrpOutsideMargin};
  if (name == u"posh") {
    if (v >= 1 && v <= 5) image.SetHAlignment(kH[v - 1]);
  } else if (name == u"posv") {
    if (v >= 1 && v <= 5) image.SetVAlignment(kV[v - 1]);
  } else if (name == u"posrelh") {
    if (v >= 0 && v <= 7) image.SetHRelativePosition(kRelH[v]);
  } else if (name == u"posrelv") {
    if (v >= 0 && v <= 7) image.SetVRelativePosition(kRelV[v]);
  } else if (name == u"pctHorizPos") {
    image.SetPositionX(static_cast<int32_t>(std::clamp<int64_t>(v, -kFarPixels, kFarPixels)));
  } else if (name == u"pctVertPos") {
    image.SetPositionY(static_cast<int32_t>(std::clamp<int64_t>(v, -kFarPixels, kFarPixels)));
  }
}

void TgtRTFTagHandler::PicWidth(std::string_view A) { FPicture.PicW = N(A); }
void TgtRTFTagHandler::PicHeight(std::string_view A) { FPicture.PicH = N(A); }

void TgtRTFTagHandler::PicWidthGoal(std::string_view A) {
  const int32_t px = Px(A);
  FPicture.GoalGiven = true;
  if (FWordImage) FWordImage->SetWidth(px);
}

void TgtRTFTagHandler::PicHeightGoal(std::string_view A) {
  const int32_t px = Px(A);
  FPicture.GoalGiven = true;
  if (FWordImage) FWordImage->SetHeight(px);
}

void TgtRTFTagHandler::PicScaleX(std::string_view A) { FScaleX = N(A); }
void TgtRTFTagHandler::PicScaleY(std::string_view A) { FScaleY = N(A); }
void TgtRTFTagHandler::EnhancedMetafile(std::string_view) { FPicture.Format = pfEnhancedMetafile; }

// The parameter is the mapping mode; MM_TEXT when none is written.
void TgtRTFTagHandler::WindowsMetafile(std::string_view A) {
  FPicture.Format = pfWindowsMetafile;
  FPicture.FormatParameter = A.empty() ? 1 : N(A);
}

void TgtRTFTagHandler::DeviceIndependentBitmap(std::string_view) { FPicture.Format = pfDib; }

void TgtRTFTagHandler::ShapeLeft(std::string_view A) {
  const int32_t px = Px(A);
  if (FWordImage) FWordImage->SetPositionX(px);
}

void TgtRTFTagHandler::ShapeTop(std::string_view A) {
  const int32_t px = Px(A);
  if (FWordImage) FWordImage->SetPositionY(px);
}

void TgtRTFTagHandler::ShapeRight(std::string_view A) {
  const int32_t px = Px(A);
  if (FWordImage) FWordImage->SetWidth(static_cast<int32_t>(std::max<int64_t>(0, int64_t{px} - FWordImage->X())));
}

void TgtRTFTagHandler::ShapeBottom(std::string_view A) {
  const int32_t px = Px(A);
  if (FWordImage) FWordImage->SetHeight(static_cast<int32_t>(std::max<int64_t>(0, int64_t{px} - FWordImage->Y())));
}

void TgtRTFTagHandler::ShapeWrap(std::string_view A) {
  const int32_t n = N(A);
  if (!FWordImage) return;
  switch (n) {
    case 1: FWordImage->SetWrap(std::make_unique<TgtWrapTopAndBottom>()); break;
    case 2: FWordImage->SetWrap(std::make_unique<TgtWrapSquare>()); break;
    case 3: FWordImage->SetWrap(nullptr); break;
    case 4: FWordImage->SetWrap(std::make_unique<TgtWrapTight>()); break;
    case 5: FWordImage->SetWrap(std::make_unique<TgtWrapThrough>()); break;
    default: break;
  }
  if (TgtGraphicsWrap* wrap = FWordImage->Wrap()) wrap->WrapText = FWrapText;
}

void TgtRTFTagHandler::ShapeWrapSide(std::string_view A) {
  static constexpr TgtWrapText kSides[] = {wtBothSides, wtLeft, wtRight, wtLargest};
  const int32_t n = N(A);
  if (n >= 0 && n <= 3) FWrapText = kSides[n];
  if (FWordImage)
    if (TgtGraphicsWrap* wrap = FWordImage->Wrap()) wrap->WrapText = FWrapText;
}

void TgtRTFTagHandler::ShapeBehindText(std::string_view A) {
  const bool behind = A == "1";
  if (!FWordImage) return;
  FWordImage->SetBehindDoc(behind);
  if (TgtGraphicsWrap* wrap = FWordImage->Wrap()) wrap->BehindDoc = behind;
}

// --- fields --------------------------------------------------------------------------------

void TgtRTFTagHandler::Field(TgtRTFTokenizer& T) {
  std::unique_ptr<TgtField> outer = std::move(FField);
  FField = std::make_unique<TgtField>(FMediator.Document());
  ParseTokens(T);
  FlushText();
  std::unique_ptr<TgtField> read = std::move(FField);
  FField = std::move(outer);
  if (!read) return;
  auto result = std::make_unique<TgtFieldResult>();
  if (read->Result())
    for (auto& run : *read->Result()) result->push_back(std::move(run));
  std::unique_ptr<TgtField> field =
      TgtWordHelperFunctions::GetField(FMediator.Document(), read->FieldCode().Clone(), false, std::move(result));
  // A page number or count stored without a result still shows: the
  // layout writes it into the result's first run.
  if (field->FieldCode().FieldInstruction() != fiNone && field->Result()->empty()) {
    CountItems(1);
    auto run = std::make_unique<TgtRun>();
    run->SetRunProperties(RunPropertiesForRun());
    field->Result()->push_back(std::move(run));
  }
  AddToParagraph(std::move(field));
}

TgtRTFTagHandler::FieldPart TgtRTFTagHandler::ReadFieldPart(TgtRTFTokenizer& T) {
  FieldPart part;
  std::vector<std::unique_ptr<TgtDocItem>>* target = FTarget;
  part.Saved = std::move(FParagraph);
  FParagraph = std::make_unique<TgtParagraph>();
  FParagraph->SetTag(std::make_unique<TgtparagraphTag>(FParagraph.get()));
  FTarget = &part.Ended;
  try {
    ParseTokens(T);
    FlushText();
  } catch (...) {
    FTarget = target;
    throw;
  }
  FTarget = target;
  part.Copy = std::move(FParagraph);
  return part;
}

// The instruction is the text of the runs it leaves; one that ends a
// paragraph gives none. Outside a field it is ordinary text.
void TgtRTFTagHandler::FldInst(TgtRTFTokenizer& T) {
  if (!FField) return ParseTokens(T);
  FieldPart part = ReadFieldPart(T);
  std::u16string code;
  if (part.Ended.empty() && part.Copy)
    for (const auto& item : part.Copy->Items())
      if (auto* run = dynamic_cast<TgtRun*>(item.get()))
        for (const auto& child : run->Items())
          if (auto* text = dynamic_cast<TgtTextitem*>(child.get())) code += text->Text();
  FField->FieldCode().SetCode(code);
  for (auto& item : part.Ended) FDropped.push_back(std::move(item));
  FDropped.push_back(std::move(part.Copy));
  FParagraph = std::move(part.Saved);
}

// The result's runs. A shape's result, and a result that runs alone
// cannot hold (paragraphs of a table of contents, a picture, a field of its
// own) show as ordinary content instead, without the field.
void TgtRTFTagHandler::FldRslt(TgtRTFTokenizer& T) {
  if (!FField) return ParseTokens(T);
  FieldPart part = ReadFieldPart(T);
  FField->SetResult(std::make_unique<TgtFieldResult>());
  const bool shape = FField->FieldCode().Code().find(u"SHAPE") != std::u16string::npos;
  const bool runsOnly =
      !part.Copy || std::all_of(part.Copy->Items().begin(), part.Copy->Items().end(),
                                [](const std::unique_ptr<TgtDocItem>& AItem) { return dynamic_cast<TgtRun*>(AItem.get()); });
  if (!shape && part.Ended.empty() && runsOnly) {
    if (part.Copy)
      for (auto& item : part.Copy->Clear())
        if (auto* run = dynamic_cast<TgtRun*>(item.get())) {
          item.release();
          FField->Result()->push_back(std::unique_ptr<TgtRun>(run));
        }
    FParagraph = std::move(part.Saved);
    return;
  }
  FField.reset();
  // The paragraph the field stood in goes on with the result's first
  // paragraph, or with all of it.
  auto join = [](std::unique_ptr<TgtParagraph>& AFirst, TgtParagraph& ANext) {
    if (!AFirst) return;
    for (auto& item : ANext.Clear()) AFirst->AddTextRun(std::move(item));
    std::vector<std::unique_ptr<TgtDocItem>> items = AFirst->Clear();
    for (auto& item : items) ANext.AddTextRun(std::move(item));
    AFirst.reset();
  };
  if (part.Ended.empty()) {
    if (part.Copy) join(part.Saved, *part.Copy);
    FParagraph = part.Copy ? std::move(part.Copy) : std::move(part.Saved);
    return;
  }
  if (auto* first = dynamic_cast<TgtParagraph*>(part.Ended.front().get())) join(part.Saved, *first);
  else if (part.Saved) FDropped.push_back(std::move(part.Saved));
  for (auto& item : part.Ended) FTarget->push_back(std::move(item));
  FParagraph = std::move(part.Copy);
}

// --- tables --------------------------------------------------------------------------------

TgtRTFTableInfo::TgtRTFTableInfo() : Row(std::make_unique<TgtTableRow>()) {
  Row->SetTablePropertiesException(std::make_unique<TgtTableProperties>());
  AddSpareCell();
}

void TgtRTFTableInfo::AddSpareCell() {
  auto cell = std::make_unique<TgtTableCell>(0);
  cell->SetTableCellProperties(std::make_unique<TgtTableCellProperties>());
  DefinedCells.push_back(std::move(cell));
}

TgtRTFTableInfo& TgtRTFTagHandler::LevelInfo(int32_t ALevel) {
  const auto it = FTableInfoCollection.find(ALevel);
  if (it == FTableInfoCollection.end()) throw ERTFError("RTF table text before any row definition");
  return *it->second;
}

std::vector<std::unique_ptr<TgtDocItem>>& TgtRTFTagHandler::CellContent(TgtRTFTableInfo& AInfo, int32_t ACell) {
  if (ACell >= kMaxRTFTableCells) throw ERTFError("The RTF document has a table row of more than 1000 cells");
  while (static_cast<int32_t>(AInfo.Cells.size()) <= ACell) AInfo.Cells.emplace_back();
  return AInfo.Cells[static_cast<size_t>(ACell)];
}

// The level's row with its cells and their content; the information stays
// for the caller to drop. Widths come from the right boundaries.
std::unique_ptr<TgtTableRow> TgtRTFTagHandler::FinishTableRow() {
  TgtRTFTableInfo& info = LevelInfo();
  FBorder = nullptr;
  std::vector<std::unique_ptr<TgtTableCell>>& cells = info.DefinedCells;
  cells.pop_back();
  // A row with more cells of text than its definition closes (pandoc writes
  // one "\cellx" for a row of four) keeps the rest, rather than losing the
  // document: the last defined cell's span is shared out among it and the
  // extra cells, so that the row still ends at its last boundary.
  if (info.Cells.size() > cells.size()) {
    const int64_t defined = static_cast<int64_t>(cells.size());
    const int64_t extra = static_cast<int64_t>(info.Cells.size()) - defined;
    int64_t left = 0, right = kDefaultCellWidth * extra;
    if (defined > 0) {
      if (defined > 1) left = cells[cells.size() - 2]->StartX();
      right = std::max<int64_t>(left, cells.back()->StartX());
    } else {
      info.AddSpareCell();
    }
    while (info.Cells.size() > cells.size()) info.AddSpareCell();
    const int64_t first = defined > 0 ? defined - 1 : 0;
    const int64_t shared = static_cast<int64_t>(cells.size()) - first;
    for (int64_t i = 0; i < shared; ++i)
      cells[static_cast<size_t>(first + i)]->SetStartX(static_cast<int32_t>(left + (right - left) * (i + 1) / shared));
  }
  CountItems(1 + cells.size());
  int32_t previous = 0;
  for (size_t i = 0; i < info.Cells.size(); ++i) {
    TgtTableCell& cell = *cells[i];
    for (auto& item : info.Cells[i]) cell.InsertItem(std::move(item));
    // Boundaries written out of order give an empty cell, not a negative one.
    if (cell.ActCellWidth() == 0) cell.SetActCellWidth(std::max<int64_t>(0, int64_t{cell.StartX()} - previous));
    cell.SetWidth(cell.ActCellWidth());
    previous = cell.StartX();
  }
  for (size_t i = 0; i < info.Cells.size(); ++i) cells[i]->SetStartX(0);
  info.Cells.clear();
  std::unique_ptr<TgtTableRow> row = std::move(info.Row);
  for (auto& cell : cells) row->InsertCell(std::move(cell));
  cells.clear();
  return row;
}

// A table takes its first row's borders: shared, so either may be freed
// first.
std::unique_ptr<TgtTable> TgtRTFTagHandler::NewTable(const TgtTableRow& AFirstRow) {
  auto table = std::make_unique<TgtTable>();
  table->SetTag(std::make_unique<TgtTableTag>(table.get()));
  if (const TgtTableProperties* exception = AFirstRow.TablePropertiesException())
    table->TableProperties()->borders() = exception->borders();
  return table;
}

// Cells defined before stay: a definition repeated after the cells
// addresses them again.
void TgtRTFTagHandler::RowDefault(std::string_view) {
  if (FTableLevel == -1) FTableLevel = 1;
  LevelInfo().PropertyIndex = 0;
}

void TgtRTFTagHandler::RowPaddingLeft(std::string_view A) { LevelInfo().CellLeftMargin = Px(A); }
void TgtRTFTagHandler::RowPaddingRight(std::string_view A) { LevelInfo().CellRightMargin = Px(A); }
void TgtRTFTagHandler::RowPaddingTop(std::string_view A) { LevelInfo().CellTopMargin = Px(A); }
void TgtRTFTagHandler::RowPaddingBottom(std::string_view A) { LevelInfo().CellBottomMargin = Px(A); }

void TgtRTFTagHandler::CellX(std::string_view A) {
  const int32_t right = Px(A);
  TgtRTFTableInfo& info = LevelInfo();
  const size_t k = static_cast<size_t>(info.PropertyIndex);
  info.DefinedCells[k]->SetStartX(right);
  if (k + 1 == info.DefinedCells.size()) {
    if (info.DefinedCells.size() > static_cast<size_t>(kMaxRTFTableCells))
      throw ERTFError("The RTF document has a table row of more than 1000 cells");
    info.AddSpareCell();
  }
  auto margins = std::make_unique<TgtMargin>();
  margins->Left = info.CellLeftMargin;
  margins->Right = info.CellRightMargin;
  margins->Top = info.CellTopMargin;
  margins->Bottom = info.CellBottomMargin;
  info.DefinedCells[k]->TableCellProperties()->SetCellMargins(std::move(margins));
  ++info.PropertyIndex;
}

void TgtRTFTagHandler::CellShading(std::string_view A) {
  const int32_t n = N(A);
  TgtTableCellProperties& props = PropertyCellProps();
  if (n >= 1 && n <= static_cast<int32_t>(FColorTable.size())) props.SetFillColor(FColorTable[static_cast<size_t>(n - 1)]);
}

void TgtRTFTagHandler::CellMergeFirst(std::string_view) { PropertyCellProps().SetVMergeCells(mcoRestart); }
void TgtRTFTagHandler::CellMergeNext(std::string_view) { PropertyCellProps().SetVMergeCells(mcoContinue); }

// The layout aligns by the cell's properties: both say the same.
void TgtRTFTagHandler::CellTop(std::string_view) {
  PropertyCell().SetVAlignment(vaTop);
  PropertyCellProps().SetCellVerticalAlignment(vaTop);
}
void TgtRTFTagHandler::CellCenter(std::string_view) {
  PropertyCell().SetVAlignment(vaCenter);
  PropertyCellProps().SetCellVerticalAlignment(vaCenter);
}
void TgtRTFTagHandler::CellBottom(std::string_view) {
  PropertyCell().SetVAlignment(vaBottom);
  PropertyCellProps().SetCellVerticalAlignment(vaBottom);
}

void TgtRTFTagHandler::CellWidthType(std::string_view A) {
  static constexpr TgtWidthType kTypes[] = {wtFixed, wtAuto, wtPercent, wtUnits};
  const int32_t n = N(A);
  TgtTableCellProperties& props = PropertyCellProps();
  if (n >= 0 && n <= 3) props.SetWidthType(kTypes[n]);
}

void TgtRTFTagHandler::CellWidth(std::string_view A) { PropertyCellProps().SetWidth(Px(A)); }

void TgtRTFTagHandler::RowBorderTop(std::string_view) {
  FBorderType = TgtBorderType::Top;
  FBorderFor = bfRow;
}
void TgtRTFTagHandler::RowBorderBottom(std::string_view) {
  FBorderType = TgtBorderType::Bottom;
  FBorderFor = bfRow;
}
void TgtRTFTagHandler::RowBorderLeft(std::string_view) {
  FBorderType = TgtBorderType::Left;
  FBorderFor = bfRow;
}
void TgtRTFTagHandler::RowBorderRight(std::string_view) {
  FBorderType = TgtBorderType::Right;
  FBorderFor = bfRow;
}
void TgtRTFTagHandler::CellBorderTop(std::string_view) {
  FBorderType = TgtBorderType::Top;
  FBorderFor = bfCell;
}
void TgtRTFTagHandler::CellBorderBottom(std::string_view) {
  FBorderType = TgtBorderType::Bottom;
  FBorderFor = bfCell;
}
void TgtRTFTagHandler::CellBorderLeft(std::string_view) {
  FBorderType = TgtBorderType::Left;
  FBorderFor = bfCell;
}
void TgtRTFTagHandler::CellBorderRight(std::string_view) {
  FBorderType = TgtBorderType::Right;
  FBorderFor = bfCell;
}

void TgtRTFTagHandler::BorderSingle(std::string_view) {
  auto border = std::make_unique<TgtBorder>();
  FBorder = border.get();
  if (FBorderFor == bfRow) {
    LevelInfo().Row->TablePropertiesException()->borders()[FBorderType] = std::shared_ptr<TgtBorder>(border.release());
  } else if (FBorderFor == bfCell) {
    PropertyCellProps().borders()[FBorderType] = std::move(border);
  } else {
    // Paragraph, run and page borders are not drawn: the border goes
    // nowhere, but its width and colour words still land on it.
    FLooseBorder = std::move(border);
  }
}

// Width and colour words before any border have nothing to change.
void TgtRTFTagHandler::BorderWidth(std::string_view A) {
  const int32_t n = N(A);
  if (FBorder) FBorder->BorderWidth = static_cast<int32_t>(std::nearbyint(n / 8.0));
}

void TgtRTFTagHandler::BorderColor(std::string_view A) {
  const int32_t n = N(A);
  if (FBorder && n >= 1 && n <= static_cast<int32_t>(FColorTable.size()))
    FBorder->Color = FColorTable[static_cast<size_t>(n - 1)];
}

void TgtRTFTagHandler::InTable(std::string_view) {
  auto& specific = static_cast<TgtRTFSpecificProperties&>(*ParaProperties().AdditionalInfo());
  specific.InTable = true;
  if (specific.NestedLevel == 0) specific.NestedLevel = 1;
}

void TgtRTFTagHandler::NestingLevel(std::string_view A) {
  const int32_t n = N(A);
  if (n > kMaxRTFTableLevel) throw ERTFError("The RTF document nests tables deeper than 64 levels");
  static_cast<TgtRTFSpecificProperties&>(*ParaProperties().AdditionalInfo()).NestedLevel = n;
  if (n <= 0) return;
  CloseLevelsAbove(n);
  FTableLevel = n;
  for (int32_t level = 1; level <= n; ++level)
    if (!FTableInfoCollection.contains(level)) FTableInfoCollection[level] = std::make_unique<TgtRTFTableInfo>();
}

// Text left at levels deeper than ALevel (a level skipped on the way in,
// or a nested row never ended) goes into its parent cell as a nested row
// rather than being lost.
void TgtRTFTagHandler::CloseLevelsAbove(int32_t ALevel) {
  for (int32_t level = FTableLevel; level > ALevel && level > 1; --level) {
    const auto it = FTableInfoCollection.find(level);
    if (it == FTableInfoCollection.end()) continue;
    if (it->second->Cells.empty()) {
      // Its row's borders go with it.
      FBorder = nullptr;
      FTableInfoCollection.erase(it);
      continue;
    }
    FTableLevel = level;
    NestedRow({});
  }
}

void TgtRTFTagHandler::Cell(std::string_view) {
  EndParagraph();
  TgtRTFTableInfo& info = LevelInfo();
  if (info.CurrentCell >= kMaxRTFTableCells) throw ERTFError("The RTF document has a table row of more than 1000 cells");
  ++info.CurrentCell;
}

void TgtRTFTagHandler::Row(std::string_view) {
  std::unique_ptr<TgtTableRow> row = FinishTableRow();
  if (!FTable) {
    std::unique_ptr<TgtTable> table = NewTable(*row);
    FTable = table.get();
    FTarget->push_back(std::move(table));
  }
  FTable->InsertRow(std::move(row));
  FTableInfoCollection.erase(FTableLevel);
  FTableInfoCollection[1] = std::make_unique<TgtRTFTableInfo>();
}

// The nested row joins the table its parent cell ends with, or starts one
// there, after the cell's paragraphs so far.
void TgtRTFTagHandler::NestedRow(std::string_view) {
  const int32_t level = FTableLevel;
  if (level < 2) throw ERTFError("RTF nested table row outside a nested table");
  TgtRTFTableInfo& parent = LevelInfo(level - 1);
  std::vector<std::unique_ptr<TgtDocItem>>& content = CellContent(parent, parent.CurrentCell);
  std::unique_ptr<TgtTableRow> row = FinishTableRow();
  auto* table = content.empty() ? nullptr : dynamic_cast<TgtTable*>(content.back().get());
  if (!table) {
    content.push_back(NewTable(*row));
    table = static_cast<TgtTable*>(content.back().get());
  }
  table->InsertRow(std::move(row));
  FTableInfoCollection.erase(level);
  FTableLevel = level - 1;
}


}  // namespace readers
