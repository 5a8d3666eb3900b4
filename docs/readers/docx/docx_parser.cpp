#include "docs/readers/docx/docx_parser.h"

#include "platform/rtl/numbers.h"

namespace readers {

using namespace framework;
using xml::TXmlNode;

namespace {

const TXmlNode* Child(const TXmlNode* ANode, std::u16string_view AName) { return FindChild(ANode, AName); }

}  // namespace

// --- styles -------------------------------------------------------------------------------

TgtDOCXStyleParser::TgtDOCXStyleParser(TgtDOCXParser&, TgtDOCXPackage& APackage, TgtDocumentMediator& AMediator)
    : FMediator(AMediator) {
  std::unique_ptr<rtl::MemoryStream> stream = APackage.GetStyleStream();
  FStyleDoc = LoadXMLPart(stream.get());
  const TXmlNode* root = FStyleDoc->DocumentElement();
  if (const TXmlNode* defaults = Child(root, u"w:docDefaults")) {
    if (const TXmlNode* p = Child(defaults, u"w:pPrDefault"))
      FDefaultParaProperties = FHelperFunction.GetParagraphProperties(Child(p, u"w:pPr"), AMediator);
    if (const TXmlNode* r = Child(defaults, u"w:rPrDefault"))
      FDefaultRunProperties = FHelperFunction.GetRunProperties(Child(r, u"w:rPr"), AMediator);
  }
}

TgtDOCXStyleParser::~TgtDOCXStyleParser() = default;

std::unique_ptr<TgtStyle> TgtDOCXStyleParser::ParseStyle(const TXmlNode* AStyle) {
  std::u16string id = GetAttribute(AStyle, u"w:styleId");
  if (id.empty()) id = u"Normal";
  auto style = std::make_unique<TgtStyle>(id);
  if (!GetAttribute(AStyle, u"w:default").empty()) style->SetDefaultStyle(true);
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
      // Table styles come with tables.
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
    // A script met twice keeps its first font.
    for (const TgtThemeFont& f : theme->GetMajorThemeFonts())
      if (!f.Script.empty()) FMediator.MajorFontGroup().emplace(f.Script, f);
    for (const TgtThemeFont& f : theme->GetMinorThemeFonts())
      if (!f.Script.empty()) FMediator.MinorFontGroup().emplace(f.Script, f);
  }
  if (auto* styles = static_cast<TgtDOCXStyleParser*>(FParser.GetStylesParser())) {
    styles->GetEnumerator();
    FMediator.WordStyles().SetDocDefaultParagraphProperty(styles->TakeDefaultParagraphProperties());
    FMediator.WordStyles().SetDocDefaultRunProperty(styles->TakeDefaultRunProperties());
    // A second style of one id is dropped, as the table keeps the first.
    for (auto& style : styles->List()) FMediator.WordStyles().Add(std::move(style));
    styles->List().clear();
  }
  if (TgtSettingsParser* settings = FParser.GetSettingsParser()) {
    // The mediator counts pixels; the settings give twips.
    FMediator.SetDefaultTabStop(TwipsToPixels(static_cast<int64_t>(settings->DefaultTabStop())));
    FMediator.SetEvenOddHeaders(settings->EvenOddHeaders());
  }
}

const TXmlNode* TgtDOCXMainDocumentParser::DocumentElement() {
  // The part is parsed once for the sections and the body.
  if (!FDocument) FDocument = LoadXMLPart(FStream.get());
  return FDocument->DocumentElement();
}

std::unique_ptr<TgtSection> TgtDOCXMainDocumentParser::ParseSection(const TXmlNode* ASectPr) {
  auto section = std::make_unique<TgtSection>();
  section->SetIsEvenOddHeaders(FMediator.EvenOddHeaders());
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
  return section;
}

std::optional<std::vector<TgtSection*>> TgtDOCXMainDocumentParser::Sections() {
  std::vector<TgtSection*> out;
  TgtNodeList sectPrs;
  TgtDOCXHelperFunctions::GetDescendants(DocumentElement(), {u"w:sectPr"}, sectPrs);
  for (const TXmlNode* sectPr : sectPrs) out.push_back(KeepAs(ParseSection(sectPr)));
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
  FNumberParser = std::make_unique<TgtDOCXNumberParser>();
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
