#include "docs/readers/docx/docx_parser.h"

#include <algorithm>
#include <cmath>

#include "docs/framework/errors.h"
#include "docs/readers/docx/docx_table_styles.h"
#include "platform/rtl/hex.h"
#include "platform/rtl/numbers.h"

namespace readers {

using namespace framework;
using xml::TXmlNode;

namespace {

const TXmlNode* Child(const TXmlNode* ANode, std::u16string_view AName) { return FindChild(ANode, AName); }

// Every column becomes an object of the section: a document asking for
// more than the cap is refused rather than allocated.
void CheckColumnCount(int64_t ACount) {
  if (ACount > TgtSection::kMaxColumns)
    throw ExgtException("The section has more than " + std::to_string(TgtSection::kMaxColumns) + " columns");
}

int32_t ClampLength(long double AValue) {
  constexpr long double kFar = 1 << 30;
  return static_cast<int32_t>(std::clamp(AValue, -kFar, kFar));
}

}  // namespace

// --- styles -------------------------------------------------------------------------------

TgtDOCXStyleParser::TgtDOCXStyleParser(TgtDOCXParser&, TgtDOCXPackage& APackage, TgtDocumentMediator& AMediator)
    : FMediator(AMediator) {
  std::unique_ptr<rtl::MemoryStream> stream = APackage.GetStyleStream();
  FStyleDoc = LoadXMLPart(stream.get());
}

void TgtDOCXStyleParser::ReadDocDefaults() {
  if (FDefaultsRead) return;
  FDefaultsRead = true;
  const TXmlNode* defaults = Child(FStyleDoc->DocumentElement(), u"w:docDefaults");
  if (const TXmlNode* p = Child(defaults, u"w:pPrDefault"))
    FDefaultParaProperties = FHelperFunction.GetParagraphProperties(Child(p, u"w:pPr"), FMediator);
  if (const TXmlNode* r = Child(defaults, u"w:rPrDefault"))
    FDefaultRunProperties = FHelperFunction.GetRunProperties(Child(r, u"w:rPr"), FMediator);
}

TgtParagraphProperties* TgtDOCXStyleParser::GetDocDefaultParagraphStyle() {
  ReadDocDefaults();
  return FDefaultParaProperties.get();
}

TgtRunProperties* TgtDOCXStyleParser::GetDocDefaultRunStyle() {
  ReadDocDefaults();
  return FDefaultRunProperties.get();
}

std::unique_ptr<TgtParagraphProperties> TgtDOCXStyleParser::TakeDefaultParagraphProperties() {
  ReadDocDefaults();
  return std::move(FDefaultParaProperties);
}

std::unique_ptr<TgtRunProperties> TgtDOCXStyleParser::TakeDefaultRunProperties() {
  ReadDocDefaults();
  return std::move(FDefaultRunProperties);
}

TgtDOCXStyleParser::~TgtDOCXStyleParser() = default;

std::unique_ptr<TgtStyle> TgtDOCXStyleParser::ParseStyle(const TXmlNode* AStyle) {
  std::u16string id = GetAttribute(AStyle, u"w:styleId");
  if (id.empty()) id = u"Normal";
  auto style = std::make_unique<TgtStyle>(id);
  // An on/off value: "0", "false" and "off" do not make a default style
  // (a stray flag would otherwise take the place of "Normal").
  const std::u16string isDefault = GetAttribute(AStyle, u"w:default");
  if (!isDefault.empty() && isDefault != u"0" && isDefault != u"false" && isDefault != u"off")
    style->SetDefaultStyle(true);
  const std::u16string type = GetAttribute(AStyle, u"w:type");
  style->SetStyleType(type == u"character" ? stCharecter : type == u"numbering" ? stNumbering : stParagraph);
  style->SetBasedOn(GetAttribute(Child(AStyle, u"w:basedOn"), u"w:val"));
  style->SetStyleName(GetAttribute(Child(AStyle, u"w:name"), u"w:val"));
  style->SetNext(GetAttribute(Child(AStyle, u"w:next"), u"w:val"));
  style->SetLink(GetAttribute(Child(AStyle, u"w:link"), u"w:val"));
  style->SetParagraphProperties(FHelperFunction.GetParagraphProperties(Child(AStyle, u"w:pPr"), FMediator));
  style->SetRunProperties(FHelperFunction.GetRunProperties(Child(AStyle, u"w:rPr"), FMediator));
  return style;
}

std::vector<TgtStyle*> TgtDOCXStyleParser::GetEnumerator() {
  if (!FRead) {
    FRead = true;
    for (const TXmlNode* node : TgtDOCXHelperFunctions::GetElements(FStyleDoc->DocumentElement(), u"w:style")) {
      const std::u16string type = GetAttribute(node, u"w:type");
      if (type == u"table") {
        FList.push_back(ParseTableStyle(node, FHelperFunction, FMediator));
        continue;
      }
      if (type != u"paragraph" && type != u"character" && type != u"numbering") continue;
      FList.push_back(ParseStyle(node));
    }
  }
  std::vector<TgtStyle*> out;
  for (const auto& s : FList) out.push_back(s.get());
  return out;
}

// --- theme --------------------------------------------------------------------------------

TgtDOCXThemeParser::TgtDOCXThemeParser(TgtDOCXPackage& APackage) {
  std::unique_ptr<rtl::MemoryStream> stream = APackage.GetThemeStream();
  FThemeDoc = LoadXMLPart(stream.get());
  FFontSchemeElement = FindChild(FThemeDoc->DocumentElement(), u"a:themeElements", u"a:fontScheme");
}

std::vector<TgtThemeFont> TgtDOCXThemeParser::Fonts(std::u16string_view AGroup) const {
  std::vector<TgtThemeFont> out;
  const TXmlNode* group = FindChild(FFontSchemeElement, AGroup);
  if (!group) return out;
  const xml::TXmlNodeList& children = group->ChildNodes();
  for (int i = 0; i < children.Count(); ++i) {
    const TXmlNode* font = children.Get(i);
    if (font->NodeType() != xml::ntElement) continue;
    TgtThemeFont f;
    f.Typeface = GetAttribute(font, u"typeface");
    f.Script = font->Name() == u"a:latin" ? std::u16string(u"latin") : GetAttribute(font, u"script");
    out.push_back(std::move(f));
  }
  return out;
}

// --- numbering ----------------------------------------------------------------------------

std::u16string DecodeLevelText(const std::u16string& AText) {
  // The XML reader decodes character references itself; this catches only
  // the ones that reach here as written.
  if (AText.size() < 5 || !AText.starts_with(u"&#x") || AText.find(u';') != AText.size() - 1) return AText;
  uint32_t code = 0;
  for (size_t i = 3; i + 1 < AText.size(); ++i) {
    const int d = rtl::HexDigitValue(AText[i]);
    if (d < 0) return AText;
    code = code * 16 + static_cast<uint32_t>(d);
    if (code > 0x10FFFF) return AText;
  }
  if (code >= 0xD800 && code <= 0xDFFF) return AText;
  if (code < 0x10000) return std::u16string(1, static_cast<char16_t>(code));
  code -= 0x10000;
  return {static_cast<char16_t>(0xD800 + (code >> 10)), static_cast<char16_t>(0xDC00 + (code & 0x3FF))};
}

TgtNumFmt NumberFormatOf(std::u16string_view AValue) {
  static constexpr std::pair<std::u16string_view, TgtNumFmt> kFormats[] = {
      {u"bullet", nfBullet},         {u"decimal", nfDecimal},       {u"lowerLetter", nfLowerLetter},
      {u"upperLetter", nfUpperLetter}, {u"lowerRoman", nfLowerRoman}, {u"upperRoman", nfUpperRoman},
      {u"cardinalText", nfCardinalText}};
  for (const auto& [name, format] : kFormats)
    if (name == AValue) return format;
  return nfDecimal;
}

TgtDOCXNumberParser::TgtDOCXNumberParser(TgtDOCXParser&, TgtDOCXPackage& APackage, TgtDocumentMediator& AMediator)
    : FMediator(AMediator) {
  std::unique_ptr<rtl::MemoryStream> stream = APackage.GetNumberingStream();
  FNumberingDoc = LoadXMLPart(stream.get());
}

TgtDOCXNumberParser::~TgtDOCXNumberParser() = default;

void TgtDOCXNumberParser::ReadLevel(const TXmlNode* ALvl, TgtNumberLevel& ALevel, bool ANew) {
  if (ALvl->HasAttribute(u"w:ilvl")) ALevel.SetLevelValue(AttributeInt(ALvl, u"w:ilvl"));
  if (const TXmlNode* start = Child(ALvl, u"w:start")) ALevel.SetStartValue(AttributeInt(start, u"w:val"));
  if (ANew)
    if (const TXmlNode* style = Child(ALvl, u"w:pStyle")) ALevel.SetStyleID(GetAttribute(style, u"w:val"));
  if (const TXmlNode* jc = Child(ALvl, u"w:lvlJc")) {
    const std::u16string val = GetAttribute(jc, u"w:val");
    if (val == u"left" || val == u"start")
      ALevel.SetHAlignment(haLeft);
    else if (val == u"center")
      ALevel.SetHAlignment(haCenter);
    else if (val == u"right" || val == u"end")
      ALevel.SetHAlignment(haRight);
    else if (val == u"both" || val == u"distribute" || val == u"numTab")
      ALevel.SetHAlignment(haJustify);
  }
  const TXmlNode* format = Child(ALvl, u"w:numFmt");
  // Word 2010 writes a custom format as alternate content with a plain
  // fallback; either reads as decimal, where the level would otherwise
  // keep the bullet default and show its pattern as typed.
  if (const TXmlNode* alternate = Child(ALvl, u"mc:AlternateContent"); !format && alternate) {
    format = FindChild(alternate, u"mc:Choice", u"w:numFmt");
    if (!format) format = FindChild(alternate, u"mc:Fallback", u"w:numFmt");
  }
  if (format) ALevel.SetNumberFormat(NumberFormatOf(GetAttribute(format, u"w:val")));
  if (const TXmlNode* text = Child(ALvl, u"w:lvlText"))
    ALevel.SetLevelText(DecodeLevelText(GetAttribute(text, u"w:val")));
  // A picture bullet is not drawn: no text rather than a stray character.
  if (ANew && Child(ALvl, u"w:lvlPicBulletId")) ALevel.SetLevelText(u"");
  if (const TXmlNode* rPr = Child(ALvl, u"w:rPr"))
    ALevel.SetRunProperties(FHelperFunction.GetRunProperties(rPr, FMediator));
  if (const TXmlNode* pPr = Child(ALvl, u"w:pPr"))
    ALevel.SetParagraphProperties(FHelperFunction.GetParagraphProperties(pPr, FMediator));
}

std::shared_ptr<TgtNumberLevel> TgtDOCXNumberParser::ParseNumberLevel(const TXmlNode* ALvl) {
  try {
    auto level = std::make_shared<TgtNumberLevel>();
    ReadLevel(ALvl, *level, true);
    return level;
  } catch (const rtl::Exception&) {
    return nullptr;
  }
}

bool TgtDOCXNumberParser::ApplyLevelOverride(const TXmlNode* ALvl, TgtNumberLevel& ALevel) {
  try {
    ReadLevel(ALvl, ALevel, false);
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

std::unique_ptr<TgtNumber> TgtDOCXNumberParser::ParseAbstractNumber(const TXmlNode* AElement) {
  try {
    auto number = std::make_unique<TgtNumber>(
        AElement->HasAttribute(u"w:abstractNumId") ? AttributeInt(AElement, u"w:abstractNumId") : -1);
    number->SetNumberType(ntAbstract);
    if (const TXmlNode* type = Child(AElement, u"w:multiLevelType")) {
      const std::u16string val = GetAttribute(type, u"w:val");
      if (val == u"hybridMultilevel")
        number->SetNumberDefinitionType(ndtHybridMultilevel);
      else if (val == u"singleLevel")
        number->SetNumberDefinitionType(ndtSingleLevel);
      else if (val == u"multilevel")
        number->SetNumberDefinitionType(ndtMultilevel);
    }
    if (const TXmlNode* link = Child(AElement, u"w:numStyleLink")) {
      const auto& numberingStyles = FMediator.WordStyles().NumrStyles();
      const auto it = numberingStyles.find(GetAttribute(link, u"w:val"));
      if (it != numberingStyles.end()) number->SetLinkedStyle(it->second);
    }
    for (const TXmlNode* lvl : TgtDOCXHelperFunctions::GetElements(AElement, u"w:lvl"))
      if (std::shared_ptr<TgtNumberLevel> level = ParseNumberLevel(lvl)) {
        const int32_t levelValue = level->LevelValue();
        number->AddNumberingLevel(levelValue, std::move(level));
      }
    return number;
  } catch (const rtl::Exception&) {
    return nullptr;
  }
}

std::unique_ptr<TgtNumber> TgtDOCXNumberParser::ParseConcreteNumber(const TXmlNode* AElement) {
  try {
    auto number =
        std::make_unique<TgtNumber>(AElement->HasAttribute(u"w:numId") ? AttributeInt(AElement, u"w:numId") : -1);
    number->SetNumberType(ntConcrete);
    number->SetDependentID(AttributeInt(Child(AElement, u"w:abstractNumId"), u"w:val"));
    const auto abstract = FMediator.AbstractNumbers().find(number->DependentID());
    // A list over a definition that is not there cannot be numbered.
    if (abstract == FMediator.AbstractNumbers().end() || !abstract->second) return nullptr;
    for (const TXmlNode* override : TgtDOCXHelperFunctions::GetElements(AElement, u"w:lvlOverride")) {
      // A w:startOverride alone gives no level.
      const TXmlNode* lvl = Child(override, u"w:lvl");
      if (!lvl) continue;
      const int32_t levelNumber = lvl->HasAttribute(u"w:ilvl") ? AttributeInt(lvl, u"w:ilvl") : 0;
      const TgtNumberLevel* base = abstract->second->GetNumberingLevel(levelNumber);
      if (!base) continue;
      std::shared_ptr<TgtNumberLevel> clone = base->Clone();
      if (ApplyLevelOverride(lvl, *clone)) number->AddNumberingLevel(levelNumber, std::move(clone));
    }
    return number;
  } catch (const rtl::Exception&) {
    return nullptr;
  }
}

std::vector<TgtNumber*> TgtDOCXNumberParser::GetEnumerator() {
  const TXmlNode* root = FNumberingDoc->DocumentElement();
  if (!root || FRegistered) return {};
  FRegistered = true;
  auto enter = [](TgtNumbers& AInto, std::unique_ptr<TgtNumber> ANumber) {
    // A definition that could not be read has no id to go under.
    if (!ANumber) return;
    const int32_t id = ANumber->NumberID();
    if (!AInto.emplace(id, std::move(ANumber)).second) throw rtl::ListError(std::u16string(u"Duplicates not allowed"));
  };
  for (const TXmlNode* node : TgtDOCXHelperFunctions::GetElements(root, u"w:abstractNum"))
    enter(FMediator.AbstractNumbers(), ParseAbstractNumber(node));
  for (const TXmlNode* node : TgtDOCXHelperFunctions::GetElements(root, u"w:num"))
    enter(FMediator.ConcreteNumbers(), ParseConcreteNumber(node));
  return {};
}

std::vector<TgtNumber*> TgtDOCXNumberParser::ReadNumberingChildren(bool AAbstract) {
  std::vector<TgtNumber*> out;
  for (const TXmlNode* node : TgtDOCXHelperFunctions::GetElements(FNumberingDoc->DocumentElement(), u"w:numbering"))
    if (std::unique_ptr<TgtNumber> number = AAbstract ? ParseAbstractNumber(node) : ParseConcreteNumber(node)) {
      out.push_back(number.get());
      FList.push_back(std::move(number));
    }
  return out;
}

std::vector<TgtNumber*> TgtDOCXNumberParser::AbstractNumbers() { return ReadNumberingChildren(true); }
std::vector<TgtNumber*> TgtDOCXNumberParser::ConcreteNumbers() { return ReadNumberingChildren(false); }

// --- settings -----------------------------------------------------------------------------

TgtDOCXSettingsParser::TgtDOCXSettingsParser(TgtDOCXPackage& APackage) {
  std::unique_ptr<rtl::MemoryStream> stream = APackage.GetDocumentSettingsStream();
  std::unique_ptr<IXMLDocument> doc = LoadXMLPart(stream.get());
  const TXmlNode* settings = doc->DocumentElement();
  try {
    if (const TXmlNode* zoom = Child(settings, u"w:zoom"); zoom && zoom->HasAttribute(u"w:percent"))
      FZoom = AttributeInt(zoom, u"w:percent");
    if (const TXmlNode* tab = Child(settings, u"w:defaultTabStop"); tab && tab->HasAttribute(u"w:val"))
      FDefaultTabStop = AttributeInt(tab, u"w:val");
    // "1" and "on" turn it on as well, "off" off.
    if (const TXmlNode* evenOdd = Child(settings, u"w:evenAndOddHeaders")) FEvenOddHeaders = OnOff(evenOdd);
  } catch (const rtl::Exception&) {
    // The values read so far.
  }
}

// --- main document ------------------------------------------------------------------------

TgtDOCXMainDocumentParser::TgtDOCXMainDocumentParser(TgtDOCXParser& AParser, TgtDOCXPackage& APackage,
                                                     TgtDocumentMediator& AMediator)
    : FParser(AParser), FPackage(APackage), FMediator(AMediator), FStream(APackage.GetMainDocumentStream()) {}

TgtDOCXMainDocumentParser::~TgtDOCXMainDocumentParser() = default;

void TgtDOCXMainDocumentParser::Initialize() {
  if (TgtThemeParser* theme = FParser.GetThemeParser()) {
    auto enter = [](TgtThemeFontGroup& AGroup, const std::vector<TgtThemeFont>& AFonts) {
      for (const TgtThemeFont& f : AFonts)
        if (!f.Script.empty() && !AGroup.emplace(f.Script, f).second)
          throw rtl::ListError(std::u16string(u"Duplicates not allowed"));
    };
    enter(FMediator.MajorFontGroup(), theme->GetMajorThemeFonts());
    enter(FMediator.MinorFontGroup(), theme->GetMinorThemeFonts());
  }
  if (TgtBaseDocumentHandler* document = FMediator.Document()) document->SetDocumentInfo(GetDocumentProperties());
  if (auto* styles = static_cast<TgtDOCXStyleParser*>(FParser.GetStylesParser())) {
    // The defaults are read now, after the theme fonts they may name.
    FMediator.WordStyles().SetDocDefaultParagraphProperty(styles->TakeDefaultParagraphProperties());
    FMediator.WordStyles().SetDocDefaultRunProperty(styles->TakeDefaultRunProperties());
    styles->GetEnumerator();
    // A second style of one id is dropped, as the table keeps the first.
    for (auto& style : styles->List()) FMediator.WordStyles().Add(std::move(style));
    styles->List().clear();
  }
  // After the styles: a definition links the numbering style it names.
  if (TgtNumberParser* numbering = FParser.GetNumberParser()) numbering->GetEnumerator();
  if (TgtSettingsParser* settings = FParser.GetSettingsParser()) {
    // The mediator counts pixels; the settings give twips.
    FMediator.SetDefaultTabStop(TwipsToPixels(static_cast<int64_t>(settings->DefaultTabStop())));
    FMediator.SetEvenOddHeaders(settings->EvenOddHeaders());
  }
}

std::unique_ptr<TgtWordDocumentInfo> TgtDOCXMainDocumentParser::GetDocumentProperties() {
  try {
    std::unique_ptr<rtl::MemoryStream> stream = FPackage.GetCorePropStream();
    if (!stream) return nullptr;
    std::unique_ptr<IXMLDocument> doc = LoadXMLPart(stream.get());
    return ReadDocumentInfo(doc->DocumentElement());
  } catch (const rtl::Exception&) {
    // An unreadable part tells nothing about the document.
    return nullptr;
  }
}

std::unique_ptr<TgtWordDocumentInfo> TgtDOCXMainDocumentParser::ReadDocumentInfo(const TXmlNode* ACoreProperties) {
  using Setter = void (*)(TgtWordDocumentInfo&, const std::u16string&);
  static constexpr std::pair<std::u16string_view, Setter> kProperties[] = {
      {u"cp:category", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.Category = v; }},
      {u"dc:description", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.SetComments(v); }},
      {u"cp:contentStatus", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.ContentStatus = v; }},
      {u"dcterms:created", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.Created = v; }},
      {u"dc:creator", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.SetCreator(v); }},
      {u"cp:lastModifiedBy", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.LastModifiedBy = v; }},
      {u"cp:language", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.Language = v; }},
      {u"cp:lastPrinted", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.LastPrinted = v; }},
      {u"dcterms:modified", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.Modified = v; }},
      {u"cp:revision", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.Revision = v; }},
      {u"dc:subject", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.SetSubject(v); }},
      {u"dc:title", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.SetTitle(v); }},
      {u"cp:keywords", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.SetKeyWords(v); }},
      {u"cp:version", [](TgtWordDocumentInfo& i, const std::u16string& v) { i.Version = v; }},
  };
  auto info = std::make_unique<TgtWordDocumentInfo>();
  for (const auto& [name, set] : kProperties)
    if (const TXmlNode* node = Child(ACoreProperties, name)) set(*info, node->Text());
  return info;
}

const TXmlNode* TgtDOCXMainDocumentParser::DocumentElement() {
  // The part is parsed once for the sections and the body.
  if (!FDocument) FDocument = LoadXMLPart(FStream.get());
  return FDocument->DocumentElement();
}

std::unique_ptr<TgtSection> TgtDOCXMainDocumentParser::ParseSection(const TXmlNode* ASectPr,
                                                                    const TgtSection* APrevious) {
  auto section = std::make_unique<TgtSection>();
  section->SetIsEvenOddHeaders(FMediator.EvenOddHeaders());
  // A border or column value that is no number ends the load.
  ReadPageBorder(ASectPr, *section);
  if (const TXmlNode* type = Child(ASectPr, u"w:type")) {
    const std::u16string val = GetAttribute(type, u"w:val");
    if (val == u"nextPage")
      section->SetSectionType(stNextPage);
    else if (val == u"oddPage")
      section->SetSectionType(stOddPageSection);
    else if (val == u"evenPage")
      section->SetSectionType(stEvenPageSection);
    else if (val == u"continuous")
      section->SetSectionType(stContinuous);
    else if (val == u"nextColumn")
      section->SetSectionType(stColumnSection);
  }
  try {
    if (const TXmlNode* size = Child(ASectPr, u"w:pgSz")) {
      if (size->HasAttribute(u"w:h")) section->SetPageHeight(TwipsToPixels(AttributeInt(size, u"w:h")));
      if (size->HasAttribute(u"w:w")) section->SetPageWidth(TwipsToPixels(AttributeInt(size, u"w:w")));
      const std::u16string orient = GetAttribute(size, u"w:orient");
      if (orient == u"landscape")
        section->SetOrientation(oLandscape);
      else if (orient == u"portrait")
        section->SetOrientation(oPortrait);
    }
  } catch (const rtl::Exception&) {
  }
  try {
    if (const TXmlNode* mar = Child(ASectPr, u"w:pgMar")) {
      TgtPageMargins* m = section->PageMargin();
      const std::pair<std::u16string_view, int32_t*> sides[] = {
          {u"w:bottom", &m->Bottom}, {u"w:left", &m->Left},     {u"w:right", &m->Right},  {u"w:top", &m->Top},
          {u"w:header", &m->Header}, {u"w:footer", &m->Footer}, {u"w:gutter", &m->Gutter}};
      for (const auto& [name, field] : sides)
        if (mar->HasAttribute(name)) *field = TwipsToPixels(AttributeInt(mar, name));
    }
  } catch (const rtl::Exception&) {
  }
  try {
    // ST_OnOff: "1" and "on" make a title page as "true" does.
    if (const TXmlNode* titlePg = Child(ASectPr, u"w:titlePg")) section->SetIsTitlePage(OnOff(titlePg));
    ReadHeadersFooters(ASectPr, *section, APrevious, false);
  } catch (const rtl::Exception&) {
  }
  try {
    ReadHeadersFooters(ASectPr, *section, APrevious, true);
  } catch (const rtl::Exception&) {
  }
  ReadColumns(ASectPr, *section);
  return section;
}

void TgtDOCXMainDocumentParser::ReadPageBorder(const TXmlNode* ASectPr, TgtSection& ASection) {
  const TXmlNode* pgBorders = Child(ASectPr, u"w:pgBorders");
  if (!pgBorders) return;
  auto border = std::make_unique<TgtPageBorder>();
  const std::u16string display = GetAttribute(pgBorders, u"w:display");
  if (display == u"allPages")
    border->PageBorderDisplay = pbdAllPages;
  else if (display == u"firstPage")
    border->PageBorderDisplay = pbdFirstPage;
  else if (display == u"notFirstPage")
    border->PageBorderDisplay = pbdNotFirstPage;
  const std::u16string offset = GetAttribute(pgBorders, u"w:offsetFrom");
  if (offset == u"page")
    border->PageBorderOffsetFrom = pbofPage;
  else if (offset == u"text")
    border->PageBorderOffsetFrom = pbofText;
  // Read without its prefix: Word's w:zOrder leaves the border behind the
  // text, where it seldom meets any.
  const std::u16string zOrder = GetAttribute(pgBorders, u"zOrder");
  if (zOrder == u"back")
    border->ZOrder = pbzBack;
  else if (zOrder == u"front")
    border->ZOrder = pbzFront;
  border->Top = FHelperFunctions.GetBorder(Child(pgBorders, u"w:top"));
  border->Bottom = FHelperFunctions.GetBorder(Child(pgBorders, u"w:bottom"));
  border->Left = FHelperFunctions.GetBorder(Child(pgBorders, u"w:left"));
  border->Right = FHelperFunctions.GetBorder(Child(pgBorders, u"w:right"));
  ASection.SetPageBorder(std::move(border));
}

void TgtDOCXMainDocumentParser::ReadColumns(const TXmlNode* ASectPr, TgtSection& ASection) {
  const TXmlNode* cols = Child(ASectPr, u"w:cols");
  if (!cols) return;
  if (cols->HasAttribute(u"w:num")) ASection.SetColumnsCount(AttributeInt(cols, u"w:num"));
  if (cols->HasAttribute(u"w:space")) ASection.SetSpaceBetweenColumns(TwipsToPixels(AttributeInt(cols, u"w:space")));
  if (cols->HasAttribute(u"w:equalWidth")) {
    const std::u16string equal = GetAttribute(cols, u"w:equalWidth");
    ASection.SetEqualWidthColumns(!equal.empty() && (equal[0] == u't' || equal[0] == u'1'));
  }
  const TgtNodeList explicitCols = TgtDOCXHelperFunctions::GetElements(cols, u"w:col");
  const int32_t count = ASection.ColumnsCount();
  auto& columns = ASection.Columns();
  if (ASection.EqualWidthColumns() || (explicitCols.empty() && count > 0)) {
    if (count <= 0) return;
    CheckColumnCount(count);
    const TgtPageMargins& m = *ASection.PageMargin();
    const int32_t space = ASection.SpaceBetweenColumns();
    const long double free = static_cast<long double>(ASection.PageWidth()) - m.Left - m.Right -
                             static_cast<long double>(space) * (count - 1);
    const int32_t width = ClampLength(std::nearbyint(free / count));
    ASection.SetEqualWidthColumns(true);
    for (int32_t i = 0; i < count; ++i) {
      auto column = std::make_unique<TgtWordColumn>();
      column->Width = width;
      column->space = i + 1 < count ? space : 0;
      columns.push_back(std::move(column));
    }
    return;
  }
  CheckColumnCount(static_cast<int64_t>(explicitCols.size()));
  for (const TXmlNode* col : explicitCols) {
    auto column = std::make_unique<TgtWordColumn>();
    if (col->HasAttribute(u"w:w")) column->Width = TwipsToPixels(AttributeInt(col, u"w:w"));
    if (col->HasAttribute(u"w:space")) column->space = TwipsToPixels(AttributeInt(col, u"w:space"));
    columns.push_back(std::move(column));
  }
}

bool TgtDOCXMainDocumentParser::ReadHeaderFooterPart(std::u16string_view AId, bool AFooter,
                                                     TgtHeaderFooterElement& ATarget) {
  std::unique_ptr<TgtDocXPackagePart> part;
  std::unique_ptr<IXMLDocument> doc;
  try {
    part = FPackage.GetPackagePart(AId);
    if (!part) return false;
    std::unique_ptr<rtl::MemoryStream> stream = FPackage.GetPartStream(*part);
    if (!stream) return false;
    doc = LoadXMLPart(stream.get());
  } catch (const rtl::Exception&) {
    return false;  // a part that cannot be read is no header
  }
  const std::u16string_view contentName = AFooter ? u"w:ftr" : u"w:hdr";
  const TXmlNode* root = doc->DocumentElement();
  const TXmlNode* content = root && root->Name() == contentName ? root : Child(root, contentName);
  if (!content) return true;
  // Word puts its page-number footers inside w:sdt: the topmost paragraphs
  // and tables at any depth are the content, as in the body.
  TgtNodeList nodes;
  TgtDOCXHelperFunctions::GetNodes(content, {u"w:p", u"w:tbl"}, nodes);
  for (const TXmlNode* node : nodes) {
    if (node == content) continue;
    std::unique_ptr<TgtDocItem> item = FHelperFunctions.GetParsedDocItem(
        node, FMediator, nullptr, nullptr, nullptr, part.get(), &FMediator.ResourceCollection(), &FPackage);
    if (TgtDocItem* kept = ATarget.OwnItem(std::move(item))) ATarget.elements().push_back(kept);
  }
  return true;
}

void TgtDOCXMainDocumentParser::ReadHeadersFooters(const TXmlNode* ASectPr, TgtSection& ASection,
                                                   const TgtSection* APrevious, bool AFooter) {
  // 0 first page, 1 even pages, 2 default.
  auto slot = [AFooter](const TgtSection& s, int k) -> TgtHeaderFooterElement* {
    if (AFooter) return k == 0 ? s.FirstPageFooter() : k == 1 ? s.EvenPageFooter() : s.DefaultPageFooter();
    return k == 0 ? s.FirstPageHeader() : k == 1 ? s.EvenPageHeader() : s.DefaultPageHeader();
  };
  bool given[3] = {false, false, false};
  for (const TXmlNode* ref : TgtDOCXHelperFunctions::GetElements(ASectPr, AFooter ? u"w:footerReference"
                                                                                    : u"w:headerReference")) {
    const std::u16string type = GetAttribute(ref, u"w:type");
    const int k = type == u"first" ? 0 : type == u"even" ? 1 : 2;
    const std::u16string id = GetAttribute(ref, u"r:id");
    if (id.empty()) continue;
    if (ReadHeaderFooterPart(id, AFooter, *slot(ASection, k))) given[k] = true;
  }
  if (!APrevious) return;
  // A slot the section does not fill shows the previous section's; the
  // distance from the page edge becomes that header's (footer's) height.
  const bool inherit[3] = {ASection.IsTitlePage() && !given[0], FMediator.EvenOddHeaders() && !given[1], !given[2]};
  for (int k = 0; k < 3; ++k) {
    if (!inherit[k]) continue;
    TgtHeaderFooterElement* from = slot(*APrevious, k);
    TgtHeaderFooterElement* to = slot(ASection, k);
    from->Assign(*from, *to);
    if (AFooter)
      ASection.PageMargin()->Footer = from->Height();
    else
      ASection.PageMargin()->Header = from->Height();
  }
}

std::optional<std::vector<TgtSection*>> TgtDOCXMainDocumentParser::Sections() {
  std::vector<TgtSection*> out;
  TgtNodeList sectPrs;
  TgtDOCXHelperFunctions::GetDescendants(DocumentElement(), {u"w:sectPr"}, sectPrs);
  const TgtSection* previous = nullptr;
  for (const TXmlNode* sectPr : sectPrs) {
    out.push_back(KeepAs(ParseSection(sectPr, previous)));
    previous = out.back();
  }
  if (out.empty()) out.push_back(KeepAs(std::make_unique<TgtSection>()));
  FSectionsRead = true;
  if (FBodyRead) FDocument.reset();
  return out;
}

TgtDocItem* TgtDOCXMainDocumentParser::ParseBodyNode(const TXmlNode* ANode) {
  try {
    std::unique_ptr<TgtDocItem> item = FHelperFunctions.GetParsedDocItem(
        ANode, FMediator, nullptr, nullptr, nullptr, nullptr, &FMediator.ResourceCollection(), &FPackage);
    if (ANode->Name() == u"w:p" && !dynamic_cast<TgtParagraph*>(item.get())) return nullptr;
    return Keep(std::move(item));
  } catch (const EDOCXNestingError&) {
    throw;  // the whole document is suspect, not one paragraph
  } catch (const rtl::Exception&) {
    return nullptr;  // this element only
  }
}

std::vector<TgtDocItem*> TgtDOCXMainDocumentParser::GetEnumerator() {
  std::vector<TgtDocItem*> out;
  TgtNodeList nodes;
  TgtDOCXHelperFunctions::GetNodes(DocumentElement(), {u"w:p", u"w:tbl"}, nodes);
  for (const TXmlNode* node : nodes)
    if (TgtDocItem* item = ParseBodyNode(node)) out.push_back(item);
  FBodyRead = true;
  if (FSectionsRead) FDocument.reset();
  return out;
}

std::vector<TgtDocItem*> TgtDOCXMainDocumentParser::Paragraphs() {
  std::vector<TgtDocItem*> out;
  for (const TXmlNode* node : TgtDOCXHelperFunctions::GetElements(FindChild(DocumentElement(), u"w:body"), u"w:p"))
    if (TgtDocItem* item = ParseBodyNode(node)) out.push_back(item);
  return out;
}

// --- the set ------------------------------------------------------------------------------

TgtDOCXParser::TgtDOCXParser(TgtDOCXPackage& ADocPackage, TgtDocumentMediator& ADocumentMediator)
    : TgtWordParser(ADocumentMediator), FPackage(ADocPackage) {
  CreateParsers();
}

TgtDOCXParser::TgtDOCXParser(std::unique_ptr<TgtDOCXPackage> ADocPackage, TgtDocumentMediator& ADocumentMediator)
    : TgtWordParser(ADocumentMediator), FOwnedPackage(std::move(ADocPackage)), FPackage(*FOwnedPackage) {
  CreateParsers();
}

void TgtDOCXParser::CreateParsers() {
  TgtDocumentMediator& mediator = *FParsedDocumentElements;
  // An optional part that cannot be read leaves its parser absent; the
  // main document's own failure ends the load with its message.
  try {
    FStyleParser = std::make_unique<TgtDOCXStyleParser>(*this, FPackage, mediator);
  } catch (const rtl::Exception&) {
  }
  FDocumentParser = std::make_unique<TgtDOCXMainDocumentParser>(*this, FPackage, mediator);
  try {
    FNumberParser = std::make_unique<TgtDOCXNumberParser>(*this, FPackage, mediator);
  } catch (const rtl::Exception&) {
  }
  try {
    FThemeParser = std::make_unique<TgtDOCXThemeParser>(FPackage);
  } catch (const rtl::Exception&) {
  }
  try {
    FSettingsParser = std::make_unique<TgtDOCXSettingsParser>(FPackage);
  } catch (const rtl::Exception&) {
  }
}

TgtDOCXParser::~TgtDOCXParser() = default;

}  // namespace readers
