// Word 97-2003 files built in the tests through the DOC reader: text of
// 8- and 16-bit pieces, pieces stored out of order, code page 1252, breaks,
// fields, property modifiers, clear errors, and damaged files that end with
// a clear error or a document, never a crash or a hang.
#include "docs/readers/doc/doc_parser.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "docs/framework/converter.h"
#include "docs/framework/word_drawings.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_resources.h"
#include "docs/framework/word_sections.h"
#include "docs/framework/word_tables.h"
#include "docs/framework/word_tags.h"
#include "docs/readers/doc/doc_document.h"
#include "docs/readers/doc/doc_drawings.h"
#include "docs/readers/document_classes.h"
#include "platform/raster/bitmap.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/doc_fixture.h"
#include "tests/support/test_support.h"

namespace readers {
namespace {

using namespace framework;

// The body as text: a tab break is "\t", a line break "\n", a page break
// "\f"; one entry per paragraph.
struct Parsed {
  std::unique_ptr<TgtDocumentMediator> mediator = std::make_unique<TgtDocumentMediator>(nullptr);
  std::unique_ptr<TgtWordParser> parser;
  std::vector<TgtDocItem*> items;
  std::vector<TgtParagraph*> paragraphs;
  std::vector<std::u16string> texts;
  std::vector<TgtSection*> sectionList;
  size_t sections = 0;
};

void AddRunText(const TgtRun& ARun, std::u16string& AText) {
  for (const auto& part : ARun.Items()) {
    if (auto* t = dynamic_cast<TgtTextitem*>(part.get())) AText += t->Text();
    if (auto* b = dynamic_cast<TgtBreak*>(part.get()))
      AText += b->BreakType() == btTab ? u"\t" : b->BreakType() == btLine ? u"\n" : u"\f";
  }
}

// A paragraph's text as shown: its runs and its fields' results.
std::u16string Shown(const TgtParagraph& AParagraph) {
  std::u16string text;
  for (const auto& child : AParagraph.Items()) {
    if (auto* run = dynamic_cast<TgtRun*>(child.get())) AddRunText(*run, text);
    if (auto* field = dynamic_cast<TgtField*>(child.get()); field && field->Result())
      for (const auto& run : *field->Result()) AddRunText(*run, text);
  }
  return text;
}

std::unique_ptr<Parsed> Parse(const std::string& bytes) {
  auto out = std::make_unique<Parsed>();
  rtl::MemoryStream stream(bytes);
  out->parser = MakeDOCParser(stream, *out->mediator);
  TgtMainDocumentParser* main = out->parser->GetDocumentParser();
  main->Initialize();
  out->sectionList = *main->Sections();
  out->sections = out->sectionList.size();
  out->items = main->GetEnumerator();
  for (TgtDocItem* item : out->items) {
    auto* paragraph = dynamic_cast<TgtParagraph*>(item);
    if (!paragraph) continue;
    out->paragraphs.push_back(paragraph);
    out->texts.push_back(Shown(*paragraph));
  }
  return out;
}

doctest::Doc Text(const std::u16string& text, bool eightBit) {
  doctest::Doc doc;
  doc.pieces = {{text, eightBit}};
  return doc;
}

TEST(DocReader, TextDecodesPieceByPieceInCharacterOrder) {
  const std::u16string long8(1000, u'a');
  doctest::Doc aroundPage = Text(long8 + u"\r", true);
  aroundPage.papxPage = 3;  // inside the text's bytes (1024 to 2024 and on)
  doctest::Doc fastSaved;
  fastSaved.pieces = {{u"First part ", false}, {u"second part\r", true}};
  fastSaved.storeOrder = {1, 0};
  doctest::Doc cp1252;
  cp1252.rawEightBit = "\x80\x91\x92\x96 caf\xE9\r";
  struct Case {
    const char* what;
    doctest::Doc doc;
    std::vector<std::u16string> paragraphs;
  } cases[] = {
      {"8-bit", Text(u"Hello world\rSecond\r", true), {u"Hello world", u"Second"}},
      {"16-bit", Text(u"Hello world\rSecond\r", false), {u"Hello world", u"Second"}},
      {"16-bit beyond Latin", Text(u"\u30C7\u30A3\u30EC\u30AF\u30C8\u30EA\r", false),
       {u"\u30C7\u30A3\u30EC\u30AF\u30C8\u30EA"}},
      {"stored out of order", fastSaved, {u"First part second part"}},
      {"code page 1252", cp1252, {u"\u20AC\u2018\u2019\u2013 caf\u00E9"}},
      {"tab", Text(u"left\tright\r", true), {u"left\tright"}},
      {"line break", Text(u"one\x0Btwo\r", false), {u"one\ntwo"}},
      {"page break", Text(u"one\x0Ctwo\r", true), {u"one\ftwo"}},
      {"field shows its result", Text(u"\x13 PAGE \x14" u"3\x15 of \x13 NUMPAGES \x15" u"end\r", true), {u"3 of end"}},
      {"special characters left out", Text(u"a\x01" u"b\x1F" u"c\x1E" u"d\r", true), {u"abc-d"}},
      {"bin-table page inside the text", aroundPage, {long8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto parsed = Parse(doctest::MakeDoc(c.doc));
    EXPECT_EQ(parsed->texts, c.paragraphs);
    EXPECT_EQ(parsed->sections, 1u);
  }
}

TEST(DocReader, ParagraphAndSectionPropertiesReachTheModel) {
  doctest::Doc doc = Text(u"Centred\r", true);
  // Centred, exactly 2000 twips apart, a hanging indent of 720 twips.
  doc.papx = std::string("\x61\x24\x01", 3) + std::string("\x12\x64\x30\xF8\x00\x00", 6) +
             std::string("\x60\x84\x30\xFD", 4);
  // Bold and 12 points.
  doc.chpx = std::string("\x35\x08\x01\x43\x4A\x18\x00", 7);
  const auto parsed = Parse(doctest::MakeDoc(doc));
  ASSERT_EQ(parsed->paragraphs.size(), 1u);
  const TgtParagraphProperties* p = parsed->paragraphs[0]->FinalParagraphProperties();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->HAlignment(), haCenter);
  EXPECT_EQ(p->LineSpacing(), 2000);
  EXPECT_EQ(p->LineSpacingRule(), srExact);
  EXPECT_EQ(p->Hanging(), 48);
  EXPECT_EQ(p->FirstLineIndent(), 0);
  const auto* run = dynamic_cast<TgtRun*>(parsed->paragraphs[0]->Items().front().get());
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->FinalRunProperties()->FontStyle() & SetBit(fsBold));
  EXPECT_EQ(run->FinalRunProperties()->FontSize(), 12);
  EXPECT_EQ(run->FinalRunProperties()->FontName(), u"Arial");
  const std::vector<TgtSection*> sections = *parsed->parser->GetDocumentParser()->Sections();
  EXPECT_EQ(sections.front()->PageWidth(), 794);
  EXPECT_EQ(sections.front()->PageHeight(), 1123);
}

TEST(DocReader, TextWithoutASizeTakesItsStylesElseTenPoints) {
  doctest::Doc styled = Text(u"Text\r\r", true);
  styled.styleChpx = std::string("\x43\x4A\x30\x00", 4);  // 24 points
  for (const auto& [doc, size] : {std::pair{styled, 24}, std::pair{Text(u"Text\r\r", true), 10}}) {
    SCOPED_TRACE(size);
    const auto parsed = Parse(doctest::MakeDoc(doc));
    ASSERT_EQ(parsed->paragraphs.size(), 2u);
    const auto* run = dynamic_cast<TgtRun*>(parsed->paragraphs[0]->Items().front().get());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->FinalRunProperties()->FontSize(), size);
    // The empty paragraph's line is as high as its style says too.
    EXPECT_EQ(parsed->paragraphs[1]->FinalParagraphProperties()->RunProperties()->FontSize(), size);
  }
}

TEST(DocReader, AParagraphStyleBasedOnACharacterStyleTakesNothingFromIt) {
  // "Normal" names a superscript character style as its base: its text
  // stays on the baseline at Word's ten points.
  doctest::Doc doc = Text(u"Text\r", true);
  doc.cstd = 3;
  doc.normalBase = 2;
  doc.moreStyles = {doctest::CharacterStyle(u"Default Paragraph Font", ""),
                    doctest::CharacterStyle(u"Raised", std::string("\x48\x2A\x01\x43\x4A\x0E\x00", 7), 1)};
  const auto parsed = Parse(doctest::MakeDoc(doc));
  ASSERT_FALSE(parsed->paragraphs.empty());
  const auto* run = dynamic_cast<TgtRun*>(parsed->paragraphs[0]->Items().front().get());
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->FinalRunProperties()->TextAlignment(), taBaseline);
  EXPECT_EQ(run->FinalRunProperties()->FontSize(), 10);
}

TEST(DocReader, SectionsEndWhereTheirCharacterPositionsSay) {
  for (bool eightBit : {true, false}) {
    SCOPED_TRACE(eightBit ? "8-bit" : "16-bit");
    doctest::Doc doc = Text(u"One\x0CTwo\rThree\r", eightBit);
    doc.sectionEnds = {4, 14};
    const auto parsed = Parse(doctest::MakeDoc(doc));
    EXPECT_EQ(parsed->sections, 2u);
    EXPECT_EQ(parsed->texts, (std::vector<std::u16string>{u"One", u"Two", u"Three"}));
    ASSERT_EQ(parsed->paragraphs.size(), 3u);
    EXPECT_TRUE(parsed->paragraphs[0]->ContainsSection());
    EXPECT_FALSE(parsed->paragraphs[1]->ContainsSection());
  }
}

TEST(DocReader, TogglesReadTheirOperand) {
  rtl::MemoryStream stream(doctest::MakeDoc(Text(u"x\r", true)));
  TgtDOCPackage package(stream, u"");
  TgtRunProperties boldStyle;
  boldStyle.SetFontStyle(SetBit(fsBold));
  boldStyle.SetHidden(true);
  struct Case {
    const char* what;
    std::string sprms;
    bool bold, underline, hidden;
  } cases[] = {
      {"bold 0 is not bold", std::string("\x35\x08\x00", 3), false, false, true},
      {"bold 1", std::string("\x35\x08\x01", 3), true, false, true},
      {"bold 0x81 is the style's opposite", std::string("\x35\x08\x81", 3), false, false, true},
      {"underline kind 0 is none", std::string("\x3E\x2A\x00", 3), false, false, true},
      {"underline kind 3", std::string("\x3E\x2A\x03", 3), false, true, true},
      {"vanish 0 is visible", std::string("\x3C\x08\x00", 3), false, false, false},
      {"vanish 0x80 keeps the style's", std::string("\x3C\x08\x80", 3), false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TgtBinaryReader reader(c.sprms);
    const TgtPRLList list = TgtDOCHelperFunctions::GetPRLs(reader, c.sprms.size());
    TgtRunProperties props;
    props.SetHidden(true);  // what the style gives, unless the list says
    TgtDocSpecificProperties specific;
    package.Functions().ParseTextRunProperties(props, specific, list, reader, &boldStyle);
    EXPECT_EQ((props.FontStyle() & SetBit(fsBold)) != 0, c.bold);
    EXPECT_EQ((props.FontStyle() & SetBit(fsUnderline)) != 0, c.underline);
    EXPECT_EQ(props.Hidden(), c.hidden);
  }
}

TEST(DocReader, ModifierListsSplitWithinTheirLength) {
  // A table definition of 258 bytes (its size takes two bytes), then bold.
  std::string defTable("\x08\xD6\x02\x01", 4);
  defTable += std::string(257, '\0');
  defTable += std::string("\x35\x08\x01", 3);
  TgtBinaryReader reader(defTable);
  TgtPRLList list = TgtDOCHelperFunctions::GetPRLs(reader, defTable.size());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].Code, 0x0835);
  // An operand past the list's end: that modifier and what follows go.
  const std::string cut("\x35\x08\x01\x43\x4A\x18", 6);
  TgtBinaryReader cutReader(cut);
  list = TgtDOCHelperFunctions::GetPRLs(cutReader, cut.size());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Code, 0x0835);
}

std::string Message(const std::string& bytes) {
  try {
    Parse(bytes);
  } catch (const rtl::Exception& e) {
    return e.what();
  }
  return "";
}

TEST(DocReader, FilesItCannotReadEndWithTheirReason) {
  auto with = [](auto change) {
    doctest::Doc doc = Text(u"x\r", true);
    change(doc);
    return doctest::MakeDoc(doc);
  };
  const std::string tooOld = "Word documents older than Word 97 are not supported";
  const std::string encrypted = "Encrypted Word documents are not supported";
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"Word 6/95 identifier", with([](doctest::Doc& d) { d.ident = 0xA5DC; }), tooOld},
      {"Word 95 version", with([](doctest::Doc& d) { d.nFib = 104; }), tooOld},
      {"encrypted", with([](doctest::Doc& d) { d.flags = 0x0300; }), encrypted},
      {"obfuscated", with([](doctest::Doc& d) { d.flags = 0x8200; }), encrypted},
      {"encrypted package", doctest::MakeCfb({{u"EncryptedPackage", "x"}}).bytes, encrypted},
      {"no WordDocument", doctest::MakeCfb({{u"Other", "x"}}).bytes,
       "Not a Word document: the file holds no WordDocument stream"},
      {"no table stream", doctest::MakeCfb({doctest::DocStreams(Text(u"x\r", true))[0]}).bytes,
       "The Word document is damaged: the file holds no 1Table stream"},
      {"empty", "", "Not a Word document: the file is empty"},
      {"not a compound file", std::string(600, 'x'), "Not a compound file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Message(c.bytes), c.error);
  }
}

// A property set of one section holding 8-bit strings.
std::string PropertySet(const std::vector<std::pair<uint32_t, std::string>>& AProperties) {
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  std::string values;
  std::string pairs;
  const uint32_t head = 8 + 8 * static_cast<uint32_t>(AProperties.size());
  for (const auto& [id, text] : AProperties) {
    pairs += u32(id) + u32(head + static_cast<uint32_t>(values.size()));
    values += u32(30) + u32(static_cast<uint32_t>(text.size() + 1)) + text + '\0';
    while (values.size() % 4) values += '\0';
  }
  std::string set(24, '\0');
  set += u32(1) + std::string(16, '\0') + u32(48);
  return set + u32(head + static_cast<uint32_t>(values.size())) + u32(static_cast<uint32_t>(AProperties.size())) +
         pairs + values;
}

TEST(DocReader, SummaryInformationBecomesTheDocumentInformation) {
  std::vector<doctest::Stream> streams = doctest::DocStreams(Text(u"x\r", true));
  streams.push_back({u"\x05SummaryInformation", PropertySet({{2, "A title"}, {4, "An author"}, {2, "Second"}})});
  streams.push_back({u"\x05" u"DocumentSummaryInformation", PropertySet({{15, "A company"}, {2, "A category"}})});
  const auto parsed = Parse(doctest::MakeCfb(streams).bytes);
  const auto* main = dynamic_cast<TgtDOCMainDocumentParser*>(parsed->parser->GetDocumentParser());
  ASSERT_NE(main, nullptr);
  const TgtWordDocumentInfo& info = main->DocumentInfo();
  EXPECT_EQ(info.Title(), u"A title");  // a repeated identifier keeps its first value
  EXPECT_EQ(info.Author(), u"An author");
  EXPECT_EQ(info.Creator(), u"A company");
  EXPECT_EQ(info.Category, u"A category");
  const auto bare = Parse(doctest::MakeDoc(Text(u"x\r", true)));
  EXPECT_EQ(dynamic_cast<TgtDOCMainDocumentParser*>(bare->parser->GetDocumentParser())->DocumentInfo().Title(), u"");
}

TEST(DocReader, CompoundFilesOfBothSectorSizesAndAnyNameCaseRead) {
  std::vector<doctest::Stream> streams = doctest::DocStreams(Text(std::u16string(3000, u'w') + u"\r", true));
  streams[0].name = u"worddocument";
  streams[1].name = u"1TABLE";
  // A stream of its own in regular sectors, the table stream in the mini
  // stream.
  ASSERT_GE(streams[0].data.size(), 4096u);
  ASSERT_LT(streams[1].data.size(), 4096u);
  for (uint32_t sector : {512u, 4096u}) {
    SCOPED_TRACE(sector);
    EXPECT_EQ(Parse(doctest::MakeCfb(streams, sector).bytes)->texts,
              std::vector<std::u16string>{std::u16string(3000, u'w')});
  }
}

TEST(DocReader, DamagedFilesEndClearlyOrAsFarAsTheyGo) {
  const std::string good = doctest::MakeDoc(Text(u"Hello\r", true));
  auto patched = [](std::string bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
  };
  auto fib = [](size_t at, uint32_t value) {
    doctest::Doc doc = Text(u"Hello\r", true);
    doc.fibPatches = {{at, value}};
    return doctest::MakeDoc(doc);
  };
  const doctest::Cfb cfb = doctest::MakeCfb(doctest::DocStreams(Text(u"Hello\r", true)));
  // Many FAT sectors announced; the DIFAT chain starts at a sector whose
  // next pointer is itself.
  doctest::Cfb big = doctest::MakeCfb({{u"Filler", std::string(200 * 512, '\0')}});
  std::string difatLoop = patched(patched(big.bytes, 0x2C, 300), 0x44, 0);
  doctest::Doc farPage = Text(u"Hello\r", true);
  farPage.papxPn = 0x3FFFFF;
  doctest::Doc manyStyles = Text(u"Hello\r", true);
  manyStyles.cstd = 65535;
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;  // empty: the document loads with its text
  } cases[] = {
      {"directory chain loops", patched(cfb.bytes, cfb.FatEntry(cfb.directorySector), cfb.directorySector),
       "The Word document is damaged: a chain of the directory loops"},
      {"directory past the file", patched(cfb.bytes, 0x30, 100000),
       "The Word document is damaged: a chain of the directory leaves its table"},
      {"FAT sector past the file", patched(cfb.bytes, 0x4C, 100000),
       "The Word document is damaged: a sector lies past the end of the file"},
      {"1024-byte sectors", patched(cfb.bytes, 0x1C, 0x000AFFFE),
       "The Word document is damaged: the compound file's sector size is neither 512 nor 4096 bytes"},
      {"DIFAT chain loops", difatLoop, "?"},
      {"file cut short", good.substr(0, good.size() - 700), "?"},
      {"ccpText 0xFFFFFFFF", fib(doctest::kCcpText, 0xFFFFFFFF), ""},
      {"lcbPlcfSed 4 GiB", fib(doctest::kLcbPlcfSed, 0xFFFFFFFF), ""},
      {"lcbStshf 4 GiB", fib(doctest::kLcbStshf, 0xFFFFFFFF), ""},
      {"cstd 65535", doctest::MakeDoc(manyStyles), ""},
      {"paragraph page past the stream", doctest::MakeDoc(farPage), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = Message(c.bytes);
    if (c.error == "?") {
      // Either, as long as an error says what.
      if (!error.empty()) {
        EXPECT_NE(error.find("Word document"), std::string::npos) << error;
      }
    } else {
      EXPECT_EQ(error, c.error);
    }
    if (c.error.empty()) {
      EXPECT_EQ(Parse(c.bytes)->texts.front().substr(0, 5), u"Hello");
    }
  }
}

TEST(DocReader, TheDocumentClassConvertsOrSaysWhyNot) {
  RegisterDocumentClasses();
  const std::filesystem::path dir = testsupport::MakeTempDir("docclass");
  std::ofstream(dir / "empty.doc", std::ios::binary).flush();
  std::ofstream(dir / "hello.doc", std::ios::binary) << doctest::MakeDoc(Text(u"Hello\r", true));
  auto convert = [&](const char* name) -> std::string {
    try {
      TgtDocumentConverter converter;
      converter.ConvertToFile(rtl::FromUtf8((dir / name).string()), u".pdf", rtl::FromUtf8(dir.string()), u"out",
                              u"", nullptr);
      return "";
    } catch (const rtl::Exception& e) {
      return e.what();
    }
  };
  EXPECT_EQ(convert("empty.doc"), "Not a Word 97-2003 document: the file is no compound file");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));
  EXPECT_EQ(convert("hello.doc"), "");
  EXPECT_TRUE(std::filesystem::exists(dir / "out.pdf"));
}

}  // namespace
}  // namespace readers

namespace readers {
namespace {

using namespace std::string_literals;

std::string U16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// Paragraph modifiers of table paragraphs: in a table at a level, the end
// of a cell of a nested table, the end of a row (nested or not) with its
// cell boundaries.
std::string InTable(uint32_t level) { return std::string("\x16\x24\x01", 3) + "\x49\x66" + U32(level); }
const std::string kInnerCellEnd("\x4B\x24\x01", 3);
std::string RowEnd(bool inner, const std::vector<int16_t>& boundaries) {
  std::string def = "\x08\xD6" + U16(static_cast<uint32_t>(2 + 2 * boundaries.size())) +
                    static_cast<char>(boundaries.size() - 1);
  for (int16_t b : boundaries) def += U16(static_cast<uint16_t>(b));
  return std::string(inner ? "\x4C\x24\x01" : "\x17\x24\x01", 3) + def;
}
std::string ListOf(uint32_t instance, uint32_t level) {
  return "\x0B\x46" + U16(instance) + "\x0A\x26" + static_cast<char>(level);
}

// The text of a cell's items, one entry per item ("[table]" for a table).
std::vector<std::u16string> CellTexts(const TgtTableCell& ACell) {
  std::vector<std::u16string> out;
  for (const auto& item : ACell.DocItems().Items()) {
    if (auto* p = dynamic_cast<TgtParagraph*>(item.get())) out.push_back(Shown(*p));
    if (dynamic_cast<TgtTable*>(item.get())) out.push_back(u"[table]");
  }
  return out;
}

// A document of 8-bit paragraphs, each with its own modifiers.
doctest::Doc Paragraphs(const std::vector<std::pair<std::u16string, std::string>>& AParagraphs) {
  doctest::Doc doc;
  std::u16string text;
  for (const auto& [t, papx] : AParagraphs) {
    text += t;
    doc.paraRuns.push_back({static_cast<uint32_t>(text.size()), papx});
  }
  doc.pieces = {{text, true}};
  return doc;
}

TEST(DocReader, AFieldInOneParagraphIsOneItemAndALongerOneShowsItsResult) {
  const auto parsed = Parse(doctest::MakeDoc(
      Text(u"Page \x13 PAGE \\* MERGEFORMAT \x14" u"7\x15 end\r\x13 HYPERLINK \"x\" \x14" u"first\rsecond\x15 after\r",
           true)));
  ASSERT_EQ(parsed->paragraphs.size(), 3u);
  const TgtParagraph& first = *parsed->paragraphs[0];
  ASSERT_EQ(first.Items().size(), 3u);
  auto* field = dynamic_cast<TgtPageField*>(first.Items()[1].get());
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->FieldCode().Code(), u" PAGE \\* MERGEFORMAT ");
  ASSERT_NE(field->Result(), nullptr);
  ASSERT_EQ(field->Result()->size(), 1u);
  EXPECT_EQ(parsed->texts, (std::vector<std::u16string>{u"Page 7 end", u"first", u"second after"}));
  // The field spanning two paragraphs is no item: its result reads on.
  for (size_t i = 1; i < 3; ++i)
    for (const auto& item : parsed->paragraphs[i]->Items()) EXPECT_EQ(dynamic_cast<TgtField*>(item.get()), nullptr);

  // 100,000 begins never closed: the text after them is code.
  const auto open = Parse(doctest::MakeDoc(Text(std::u16string(100000, u'\x13') + u"code\rnext\r", true)));
  EXPECT_EQ(open->texts, (std::vector<std::u16string>{u"", u""}));
}

TEST(DocReader, TableParagraphsBecomeRowsCellsAndNestedTables) {
  const std::string outer = InTable(1), inner = InTable(2) + kInnerCellEnd;
  const auto parsed = Parse(doctest::MakeDoc(Paragraphs({
      {u"o1\r", outer},
      {u"i1\r", inner},
      {u"i2\r", inner},
      {u"\r", InTable(2) + RowEnd(true, {0, 720, 1440})},
      {u"o1b\x07", outer},
      // A cell ending with a field.
      {u"\x13 PAGE \x14" u"1\x15\x07", outer},
      {u"\x07", outer + RowEnd(false, {-108, 1332, 2772})},
      {u"after\r", ""},
  })));
  ASSERT_EQ(parsed->items.size(), 2u);
  EXPECT_EQ(parsed->texts, std::vector<std::u16string>{u"after"});
  auto* table = dynamic_cast<TgtTable*>(parsed->items[0]);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->Rows().size(), 1u);
  const auto& cells = table->Rows()[0]->Cells();
  ASSERT_EQ(cells.size(), 2u);
  // The nested table lands in its cell before the cell's next paragraph.
  EXPECT_EQ(CellTexts(*cells[0]), (std::vector<std::u16string>{u"o1", u"[table]", u"o1b"}));
  EXPECT_EQ(CellTexts(*cells[1]), std::vector<std::u16string>{u"1"});
  EXPECT_EQ(cells[0]->Width(), 96);
  EXPECT_EQ(cells[1]->Width(), 96);
  auto* nested = dynamic_cast<TgtTable*>(cells[0]->DocItems().GetItem(1));
  ASSERT_NE(nested, nullptr);
  ASSERT_EQ(nested->Rows().size(), 1u);
  ASSERT_EQ(nested->Rows()[0]->Cells().size(), 2u);
  EXPECT_EQ(CellTexts(*nested->Rows()[0]->Cells()[1]), std::vector<std::u16string>{u"i2"});
  EXPECT_EQ(nested->Rows()[0]->Cells()[1]->Width(), 48);
}

// The label text of a paragraph: its first run when the paragraph is
// numbered, else "-".
std::u16string Label(const TgtParagraph& AParagraph) {
  auto* tag = dynamic_cast<TgtparagraphTag*>(AParagraph.Tag());
  if (!tag || !tag->IsNumParagraph()) return u"-";
  std::u16string text;
  AddRunText(dynamic_cast<const TgtRun&>(*AParagraph.Items().front()), text);
  return text;
}

// One multilevel list (lsid 7): level 0 "1." and level 1 "1.1." in
// decimals, levels below "a)"; a bullet list of the Symbol font's bullet
// (lsid 8). Instance 1 uses the first, instance 2 names a list that is not
// there, instance 3 uses the bullets.
doctest::Doc WithLists(doctest::Doc doc) {
  doc.plfLst = U16(2) + doctest::Lstf(7, false) + doctest::Lstf(8, true) + doctest::Lvl(1, 0, {1}, u"\x00."s) +
               doctest::Lvl(1, 0, {1, 3}, u"\x00.\x01."s);
  for (int k = 2; k < 9; ++k) doc.plfLst += doctest::Lvl(1, 4, {1}, std::u16string(1, char16_t(k)) + u")");
  doc.plfLst += doctest::Lvl(1, 23, {}, u"\xF0B7");
  doc.plfLfo = U32(3) + doctest::Lfo(7) + doctest::Lfo(99) + doctest::Lfo(8) + U32(0) + U32(0) + U32(0);
  return doc;
}

TEST(DocReader, ListParagraphsGetTheirLabelsAndCountersRestartDeeperLevels) {
  const auto parsed = Parse(doctest::MakeDoc(WithLists(Paragraphs({
      {u"one\r", ListOf(1, 0)},
      {u"two\r", ListOf(1, 0)},
      {u"three\r", ListOf(1, 0)},
      {u"sub\r", ListOf(1, 1)},
      {u"four\r", ListOf(1, 0)},
      {u"sub again\r", ListOf(1, 1)},
      {u"deep\r", ListOf(1, 2)},
      {u"no list\r", ListOf(0, 0)},
      {u"taken out\r", ListOf(2047, 0)},
      {u"missing list\r", ListOf(2, 0)},
      {u"bullet\r", ListOf(3, 0)},
      {u"past the overrides\r", ListOf(4, 0)},
  }))));
  std::vector<std::u16string> labels;
  for (const TgtParagraph* p : parsed->paragraphs) labels.push_back(Label(*p));
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"1.", u"2.", u"3.", u"3.1.", u"4.", u"4.1.", u"a)", u"-", u"-",
                                                 u"-", u"\u2022", u"-"}));
  EXPECT_EQ(parsed->texts[3], u"3.1.sub");

  // Counters alone: a deeper level restarts at its own start value.
  TgtListCounters counters;
  const std::array<int32_t, 9> starts{1, 5};
  std::vector<int32_t> own;
  for (int32_t level : {0, 0, 0, 1, 1, 0, 1}) own.push_back(counters.Next(1, level, starts)[level]);
  EXPECT_EQ(own, (std::vector<int32_t>{1, 2, 3, 5, 6, 4, 5}));
  // The two numbers of a four-character level text.
  EXPECT_EQ(ListNumberText(u"\x00.\x01."s, {1, 3}, 1, {2, 5}, {0, 0}), u"2.5.");
  EXPECT_EQ(ListNumberText(u"\x00.\x01)"s, {1, 3}, 1, {4, 2}, {1, 4}), u"IV.b)");
  struct Format {
    int32_t value, nfc;
    std::u16string text;
  } formats[] = {{14, 0, u"14"}, {14, 1, u"XIV"}, {14, 2, u"xiv"}, {28, 3, u"BB"},
                 {2, 4, u"b"},   {21, 6, u"Twenty-one"}, {3, 23, u""}};
  for (const Format& f : formats) EXPECT_EQ(FormatListNumber(f.value, f.nfc), f.text) << f.nfc;
}

TEST(DocReader, SectionsShowTheirOwnHeadersOrThePreviousSectionsOnes) {
  // Main text, then the header story: six empty separator stories, then
  // per section its even header, odd header, even footer, odd footer,
  // first header and first footer.
  doctest::Doc doc = Text(u"One\x0CTwo\rHead A\r\rFoot A\r\rFirst B\r\r\r", true);
  doc.sectionEnds = {4, 8};
  doc.ccpHdd = 25;
  doc.plcfHdd = {0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 16, 16, 16, 16, 16, 16, 16, 25, 25};
  const auto parsed = Parse(doctest::MakeDoc(doc));
  ASSERT_EQ(parsed->sectionList.size(), 2u);
  EXPECT_EQ(parsed->texts, (std::vector<std::u16string>{u"One", u"Two"}));
  auto texts = [](const TgtHeaderFooterElement* AElement) {
    std::vector<std::u16string> out;
    for (const TgtDocItem* item : AElement->elements())
      if (auto* p = dynamic_cast<const TgtParagraph*>(item)) out.push_back(Shown(*p));
    return out;
  };
  const TgtSection& first = *parsed->sectionList[0];
  const TgtSection& second = *parsed->sectionList[1];
  EXPECT_EQ(texts(first.DefaultPageHeader()), std::vector<std::u16string>{u"Head A"});
  EXPECT_EQ(texts(first.DefaultPageFooter()), std::vector<std::u16string>{u"Foot A"});
  EXPECT_TRUE(texts(first.FirstPageHeader()).empty());
  EXPECT_EQ(texts(second.DefaultPageHeader()), std::vector<std::u16string>{u"Head A"});
  EXPECT_EQ(texts(second.DefaultPageFooter()), std::vector<std::u16string>{u"Foot A"});
  EXPECT_EQ(texts(second.FirstPageHeader()), std::vector<std::u16string>{u"First B"});
  EXPECT_TRUE(texts(second.FirstPageFooter()).empty());
}

TEST(DocReader, HostileTablesFieldsAndListsEndClearly) {
  // A table modifier naming 255 cells of a two-cell row changes the two.
  TgtTable table;
  table.InsertRow(std::make_unique<TgtTableRow>(0, 2));
  std::string def(1, '\xFF');
  for (int i = 0; i < 256; ++i) def += U16(static_cast<uint32_t>(i * 1440));
  ApplyTableSprm(table, {0xD608, def});
  EXPECT_EQ(table.Rows()[0]->Cells()[1]->Width(), 96);
  ApplyTableSprm(table, {0xD608, std::string("\x02\x00", 2)});  // cut short

  doctest::Doc deep = Paragraphs({{u"cell\x07", InTable(1000000000)}, {u"after\r", ""}});
  doctest::Doc longText = WithLists(Text(u"x\r", true));
  longText.plfLst = U16(1) + doctest::Lstf(7, true) + doctest::Lvl(1, 0, {1}, u"\x00."s).substr(0, 28) + U16(65535);
  doctest::Doc overrun = WithLists(Text(u"x\r", true));
  overrun.fibPatches = {{0x9A + 8 * 73 + 4, 0x7FFFFFFF}};
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"nesting 1,000,000,000", doctest::MakeDoc(deep),
       "The Word document is damaged: tables are nested more than 64 deep"},
      {"level text of 65535 characters", doctest::MakeDoc(longText),
       "The Word document is damaged: a list level's text runs past the end of the table stream"},
      {"list table past the stream", doctest::MakeDoc(overrun),
       "The Word document is damaged: the list definitions run past the end of the table stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Message(c.bytes), c.error);
  }
}

}  // namespace
}  // namespace readers

// --- pictures and drawn objects ------------------------------------------------------------

namespace readers {
namespace {

using namespace std::string_literals;

// A drawing record: version and instance, type, length, body.
std::string Rec(uint16_t type, uint16_t instance, const std::string& body, uint8_t version = 0) {
  return U16(version | instance << 4) + U16(type) + U32(static_cast<uint32_t>(body.size())) + body;
}
std::string Container(uint16_t type, const std::string& children) { return Rec(type, 0, children, 0xF); }

std::string Png(int w, int h) {
  raster::Bitmap b(w, h, raster::PixelFormat24bppRGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, raster::Color(255, 200, static_cast<uint8_t>(40 * x), 90));
  rtl::MemoryStream s;
  b.Save(s, "image/png");
  return s.Bytes();
}

// A PNG picture record (one identifier and a tag byte before the file).
std::string PngBlip(const std::string& png) { return Rec(0xF01E, 0x6E0, std::string(17, '\x11') + png); }
// A blip store entry holding its picture, or (none given) naming one at
// an offset of the WordDocument stream.
std::string Bse(const std::string& blip, uint32_t offset = 0xFFFFFFFF, uint32_t size = 0) {
  const std::string body = "\x06\x06"s + std::string(16, '\x22') + U16(0) + U32(size ? size : blip.size()) + U32(1) +
                           U32(offset) + std::string(4, '\0');
  return Rec(0xF007, 6, body + blip, 2);
}
std::string Opt(const std::vector<std::pair<uint16_t, uint32_t>>& props) {
  std::string body;
  for (const auto& [id, value] : props) body += U16(id) + U32(value);
  return Rec(0xF00B, static_cast<uint16_t>(props.size()), body, 3);
}
std::string Shape(uint32_t spid, const std::string& opt) {
  return Container(0xF004, Rec(0xF00A, 1, U32(spid) + U32(0xA00), 2) + opt);
}
// The drawing group (its blip store) and one drawing of the main text.
std::string Drawing(const std::string& blips, const std::string& shapes) {
  return Container(0xF000, Container(0xF001, blips)) + '\0' + Container(0xF002, Container(0xF003, shapes));
}
struct Anchor {
  uint32_t cp, lid;
  int32_t left, top, right, bottom;
  uint16_t flags;
};
std::string PlcSpa(const std::vector<Anchor>& anchors, uint32_t end) {
  std::string cps, spas;
  for (const Anchor& a : anchors) {
    cps += U32(a.cp);
    spas += U32(a.lid) + U32(static_cast<uint32_t>(a.left)) + U32(static_cast<uint32_t>(a.top)) +
            U32(static_cast<uint32_t>(a.right)) + U32(static_cast<uint32_t>(a.bottom)) + U16(a.flags) + U32(0);
  }
  return cps + U32(end) + spas;
}
// Text-box stories: boundaries, then one entry per box (and the closing
// one).
std::string PlcTxbx(const std::vector<uint32_t>& cps, const std::vector<uint32_t>& lids) {
  std::string out;
  for (uint32_t cp : cps) out += U32(cp);
  for (uint32_t lid : lids) out += U32(1) + U32(0) + U16(0) + U32(0) + U32(lid) + U32(0);
  return out;
}
// Every character special, pictures at ALocation of the Data stream.
std::string SpecialAt(uint32_t ALocation) { return "\x55\x08\x01"s + "\x03\x6A" + U32(ALocation); }

// The pictures and text boxes of a paragraph, in runs and field results.
std::vector<TgtDocItem*> DrawingsOf(const TgtParagraph& AParagraph) {
  std::vector<TgtDocItem*> out;
  auto fromRun = [&](const TgtRun& ARun) {
    for (const auto& part : ARun.Items())
      if (dynamic_cast<TgtWordImage*>(part.get()) || dynamic_cast<TgtTextBox*>(part.get())) out.push_back(part.get());
  };
  for (const auto& child : AParagraph.Items()) {
    if (dynamic_cast<TgtWordImage*>(child.get()) || dynamic_cast<TgtTextBox*>(child.get())) out.push_back(child.get());
    if (auto* run = dynamic_cast<TgtRun*>(child.get())) fromRun(*run);
    if (auto* field = dynamic_cast<TgtField*>(child.get()); field && field->Result())
      for (const auto& run : *field->Result()) fromRun(*run);
  }
  return out;
}

std::string Bytes(TgtResource* AResource) {
  if (!AResource || !AResource->ResourceStream()) return {};
  rtl::Stream& s = *AResource->ResourceStream();
  s.Seek(0, rtl::SeekOrigin::Beginning);
  return s.ReadAll();
}

// A picture anchored at the page, a text box anchored in a field's result;
// the blip store's first entry has no bytes and keeps its place.
doctest::Doc FloatingDoc() {
  doctest::Doc doc;
  doc.pieces = {{u"A\x08\x13 PAGE \x14\x08" u"7\x15\r" u"Boxed\r" u"\r", true}};
  doc.ccpTxbx = 6;
  doc.chpx = SpecialAt(0);
  // Page frames, square wrap on the larger side, below the text.
  const uint16_t page = 1 << 1 | 1 << 3 | 2 << 5 | 3 << 9 | 0x4000;
  doc.plcSpaMom = PlcSpa({{1, 1025, -1440, 0, 0, 720, page}, {10, 1026, 0, 0, 2880, 1440, 2 << 1 | 2 << 3 | 1 << 5}}, 14);
  doc.plcftxbxTxt = PlcTxbx({0, 6, 7}, {1026, 0});
  doc.dggInfo = Drawing(Bse("") + Bse(PngBlip(Png(4, 2))),
                        Shape(1025, Opt({{0x0104, 2}})) +
                            Shape(1026, Opt({{0x0181, 0x00CCDDEE}, {0x01C0, 0x00112233}, {0x01CB, 12700}})));
  return doc;
}

TEST(DocDrawings, AnchorsBecomeFloatingPicturesAndTextBoxes) {
  const auto parsed = Parse(doctest::MakeDoc(FloatingDoc()));
  ASSERT_EQ(parsed->paragraphs.size(), 1u);
  // The box's story runs inside the open field, which still ends as one
  // item with its result.
  EXPECT_EQ(parsed->texts, std::vector<std::u16string>{u"A7"});
  const auto& items = parsed->paragraphs[0]->Items();
  EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                          [](const auto& item) { return dynamic_cast<TgtPageField*>(item.get()) != nullptr; }));
  const std::vector<TgtDocItem*> drawings = DrawingsOf(*parsed->paragraphs[0]);
  ASSERT_EQ(drawings.size(), 2u);

  auto* image = dynamic_cast<TgtWordImage*>(drawings[0]);
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->IsInLine());
  EXPECT_TRUE(image->BehindDoc());
  EXPECT_EQ(image->BoundingRect(), (gdi::Rect{-96, 0, 0, 48}));
  EXPECT_EQ(image->PositionX(), -96);
  EXPECT_EQ(image->HRelativePosition(), hrpPage);
  EXPECT_EQ(image->VRelativePosition(), vrpPage);
  auto* square = dynamic_cast<TgtWrapSquare*>(image->Wrap());
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->WrapText, wtLargest);
  // Index 2 names the second picture: the empty first one kept its place.
  EXPECT_EQ(Bytes(parsed->mediator->ResourceCollection().GetResource(image->ResourceName())), Png(4, 2));

  auto* box = dynamic_cast<TgtTextBox*>(drawings[1]);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->BoundingRect(), (gdi::Rect{0, 0, 192, 96}));
  EXPECT_EQ(box->VRelativePosition(), vrpParagraph);
  EXPECT_NE(dynamic_cast<TgtWrapTopAndBottom*>(box->Wrap()), nullptr);
  ASSERT_NE(box->ShapeProperties(), nullptr);
  EXPECT_EQ(box->ShapeProperties()->SolidFill, (TgtRGBColor{0xEE, 0xDD, 0xCC}));
  ASSERT_NE(box->ShapeProperties()->LineProperties(), nullptr);
  EXPECT_EQ(box->ShapeProperties()->LineProperties()->SolidFill, (TgtRGBColor{0x33, 0x22, 0x11}));
  EXPECT_EQ(box->ShapeProperties()->LineProperties()->Width, 1);
  ASSERT_NE(box->BodyProperties(), nullptr);
  EXPECT_EQ(box->BodyProperties()->LeftInset, 10);
  ASSERT_EQ(box->Items().size(), 1u);
  auto* inner = dynamic_cast<TgtParagraph*>(box->Items()[0].get());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(Shown(*inner), u"Boxed");
}

std::string Rect4(int32_t l, int32_t t, int32_t r, int32_t b) {
  return U32(static_cast<uint32_t>(l)) + U32(static_cast<uint32_t>(t)) + U32(static_cast<uint32_t>(r)) +
         U32(static_cast<uint32_t>(b));
}
// A group member: its anchor in the group's coordinates, then its shape.
std::string Member(uint32_t spid, const std::string& opt, const std::string& anchor) {
  return Container(0xF004, Rec(0xF00A, 1, U32(spid) + U32(0xA02), 2) + opt + Rec(0xF00F, 0, anchor));
}

TEST(DocDrawings, GroupMembersTakeTheirPlaceInTheAnchorsRectangle) {
  doctest::Doc doc;
  doc.pieces = {{u"G\x08\r" u"In group\r" u"\r", true}};
  doc.ccpTxbx = 9;
  doc.chpx = SpecialAt(0);
  doc.plcSpaMom = PlcSpa({{1, 1030, 0, 0, 1440, 1440, 0}}, 3);
  doc.plcftxbxTxt = PlcTxbx({0, 9, 10}, {1032, 0});
  // The group's space is 1000 units square; the picture takes its top left
  // quarter, the box its bottom right one.
  const std::string group =
      Container(0xF004, Rec(0xF009, 1, Rect4(0, 0, 1000, 1000)) + Rec(0xF00A, 1, U32(1030) + U32(0x201), 2)) +
      Member(1031, Opt({{0x0104, 1}}), Rect4(0, 0, 500, 500)) + Member(1032, Opt({}), Rect4(500, 500, 1000, 1000));
  doc.dggInfo = Container(0xF000, Container(0xF001, Bse(PngBlip(Png(2, 2))))) + '\0' +
                Container(0xF002, Container(0xF003, Container(0xF003, group)));
  const auto parsed = Parse(doctest::MakeDoc(doc));
  ASSERT_EQ(parsed->paragraphs.size(), 1u);
  const std::vector<TgtDocItem*> drawings = DrawingsOf(*parsed->paragraphs[0]);
  ASSERT_EQ(drawings.size(), 2u);
  ASSERT_NE(dynamic_cast<TgtWordImage*>(drawings[0]), nullptr);
  EXPECT_EQ(drawings[0]->BoundingRect(), (gdi::Rect{0, 0, 48, 48}));
  auto* box = dynamic_cast<TgtTextBox*>(drawings[1]);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->BoundingRect(), (gdi::Rect{48, 48, 96, 96}));
  ASSERT_EQ(box->Items().size(), 1u);
  EXPECT_EQ(Shown(*dynamic_cast<TgtParagraph*>(box->Items()[0].get())), u"In group");
}

// A picture header at ALocation of the Data stream: mapping mode AMode (a
// name after it for 102), goal 1440 × 720 twips at 50 % × 100 %, a shape
// container, then the picture itself or a blip store entry holding it.
std::string Picf(uint32_t ALocation, uint16_t AMode, const std::string& APicture, bool AInEntry) {
  std::string tail = AMode == 102 ? "\x05" "abcde"s : ""s;
  tail += Container(0xF004, Rec(0xF00A, 75, U32(1) + U32(0), 2));
  tail += AInEntry ? Bse(APicture) : APicture;
  std::string header = U32(static_cast<uint32_t>(68 + tail.size())) + U16(68) + U16(AMode) + std::string(20, '\0') +
                       U16(1440) + U16(720) + U16(500) + U16(1000) + std::string(32, '\0');
  return std::string(ALocation, '\0') + header + tail;
}

TEST(DocDrawings, InlinePicturesAtOneOffsetShareTheirResource) {
  const std::string png = Png(3, 5);
  for (const auto& [mode, inEntry] : {std::pair<uint16_t, bool>{102, true}, {100, false}}) {
    SCOPED_TRACE(mode);
    doctest::Doc doc = Text(u"\x01 and \x01\r", true);
    doc.chpx = SpecialAt(16);
    doc.data = Picf(16, mode, PngBlip(png), inEntry);
    const auto parsed = Parse(doctest::MakeDoc(doc));
    ASSERT_EQ(parsed->paragraphs.size(), 1u);
    const std::vector<TgtDocItem*> drawings = DrawingsOf(*parsed->paragraphs[0]);
    ASSERT_EQ(drawings.size(), 2u);
    for (TgtDocItem* item : drawings) {
      auto* image = dynamic_cast<TgtWordImage*>(item);
      ASSERT_NE(image, nullptr);
      EXPECT_TRUE(image->IsInLine());
      EXPECT_EQ(image->ResourceName(), u"16");
      EXPECT_EQ(image->Width(), 48);
      EXPECT_EQ(image->Height(), 48);
    }
    EXPECT_EQ(parsed->mediator->ResourceCollection().GetEnumerator().size(), 1u);
    EXPECT_EQ(Bytes(parsed->mediator->ResourceCollection().GetResource(u"16")), png);
  }
}

TEST(DocDrawings, PictureRecordsBecomeWholeFiles) {
  const std::string emf = " EMF picture bytes, repeated " + std::string(300, 'e');
  auto metafile = [&](uint8_t compression, const std::string& data, uint32_t size) {
    return std::string(16, '\x01') + U32(size) + std::string(24, '\0') + U32(static_cast<uint32_t>(data.size())) +
           static_cast<char>(compression) + '\0' + data;
  };
  // A one-bit bitmap: a 40-byte header and a palette of two colours.
  const std::string dib = U32(40) + U32(8) + U32(1) + U16(1) + U16(1) + std::string(24, '\0') + "\0\0\0\0\xFF\xFF\xFF\0"s +
                          std::string(8, '\x55');
  struct Case {
    const char* what;
    uint16_t type, instance;
    std::string body, file;
  } cases[] = {
      {"deflated EMF", 0xF01A, 0x3D4, metafile(0, rtl::DeflateBytes(emf, 9), static_cast<uint32_t>(emf.size())), emf},
      {"stored WMF, two identifiers", 0xF01B, 0x217, std::string(16, '\x02') + metafile(0xFE, emf, 0), emf},
      {"JPEG, two identifiers", 0xF01D, 0x46B, std::string(33, '\x03') + "jpeg", "jpeg"},
      {"DIB", 0xF01F, 0x7A8, std::string(17, '\x04') + dib, "BM"s + U32(14 + 56) + U32(0) + U32(14 + 40 + 8) + dib},
      {"not a picture", 0xF00B, 0, "anything", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PictureFile(c.type, c.instance, c.body), c.file);
  }
  // Inflated past its declared size, or damaged: no picture.
  EXPECT_THROW(PictureFile(0xF01A, 0x3D4, metafile(0, rtl::DeflateBytes(emf, 9), 10)), rtl::Exception);
  EXPECT_THROW(PictureFile(0xF01A, 0x3D4, metafile(0, "not deflate", 100)), rtl::Exception);
  EXPECT_THROW(PictureFile(0xF01A, 0x3D4, std::string(20, '\0')), rtl::Exception);
}

// About a megabyte of deflate data that inflates to 1 GiB of zeros.
std::string GigabyteOfZeros() {
  z_stream z{};
  deflateInit(&z, 9);
  const std::string chunk(1 << 20, '\0');
  std::string out;
  char buffer[1 << 16];
  for (int i = 0; i < 1024; ++i) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z.avail_in = static_cast<uInt>(chunk.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, i == 1023 ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

TEST(DocDrawings, HostileDrawingDataDropsTheObjectOnly) {
  const std::string png = PngBlip(Png(2, 2));
  auto picture = [&](const std::string& blips, const std::string& shapes) {
    doctest::Doc doc = Text(u"x\x08y\r", true);
    doc.chpx = SpecialAt(0);
    doc.plcSpaMom = PlcSpa({{1, 7, 0, 0, 1440, 1440, 0}}, 3);
    doc.dggInfo = Drawing(blips, shapes);
    return doc;
  };
  // Group containers 100,000 deep, each header written once.
  const std::string innermost = Shape(7, Opt({{0x0104, 1}}));
  std::string nested;
  for (uint32_t i = 100000; i > 0; --i)
    nested += U16(0xF) + U16(0xF003) + U32(static_cast<uint32_t>(innermost.size()) + 8 * (i - 1));
  nested += innermost;
  std::string bomb = std::string(16, '\x01') + U32(1024) + std::string(24, '\0');
  const std::string zeros = GigabyteOfZeros();
  bomb += U32(static_cast<uint32_t>(zeros.size())) + "\0\0"s + zeros;
  doctest::Doc longPicture = Text(u"x\x01y\r", true);
  longPicture.chpx = SpecialAt(0);
  longPicture.data = Picf(0, 100, png, false);
  longPicture.data.replace(0, 4, U32(0x7FFFFFF0));
  // 4095 properties declared in a record of 20 bytes: the three that fit.
  const std::string shortTable = Container(
      0xF004, Rec(0xF00A, 1, U32(7) + U32(0), 2) + Rec(0xF00B, 4095, U16(0x0104) + U32(1) + std::string(14, '\0'), 3));
  // Groups 7 and 8 each listing the other twice among their members.
  auto groupShape = [](uint32_t spid) {
    return Container(0xF004, Rec(0xF009, 1, Rect4(0, 0, 10, 10)) + Rec(0xF00A, 1, U32(spid) + U32(0x203), 2) +
                                 Rec(0xF00F, 0, Rect4(0, 0, 10, 10)));
  };
  const std::string inner = Container(0xF003, groupShape(8) + Container(0xF003, groupShape(7)) +
                                                  Container(0xF003, groupShape(7)));
  doctest::Doc cycle = picture(Bse(png), "");
  cycle.dggInfo = Container(0xF000, Container(0xF001, Bse(png))) + '\0' +
                  Container(0xF002, Container(0xF003, groupShape(7) + inner + inner));
  struct Case {
    const char* what;
    doctest::Doc doc;
    size_t drawings;
  } cases[] = {
      {"groups that are each other's members", cycle, 0},
      {"a blip declaring 4 GiB", picture(Bse(Rec(0xF01E, 0x6E0, std::string(17, '\0')).substr(0, 4) + U32(0xFFFFFFFF) +
                                             std::string(17, '\0') + "png"),
                                         Shape(7, Opt({{0x0104, 1}}))),
       1},
      {"4095 properties in 20 bytes", picture(Bse(png), shortTable), 1},
      {"groups nested 100,000 deep", picture(Bse(png), nested), 0},
      {"1 KiB declared, 1 GiB inflated", picture(Bse(Rec(0xF01A, 0x3D4, bomb)), Shape(7, Opt({{0x0104, 1}}))), 0},
      {"pib 0", picture(Bse(png), Shape(7, Opt({{0x0104, 0}}))), 0},
      {"pib past the store", picture(Bse(png), Shape(7, Opt({{0x0104, 2}}))), 0},
      {"a picture header past the Data stream", longPicture, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto parsed = Parse(doctest::MakeDoc(c.doc));
    ASSERT_EQ(parsed->paragraphs.size(), 1u);
    EXPECT_EQ(parsed->texts, std::vector<std::u16string>{u"xy"});
    EXPECT_EQ(DrawingsOf(*parsed->paragraphs[0]).size(), c.drawings);
  }
}

}  // namespace
}  // namespace readers

namespace readers {
namespace {

TEST(DocDrawings, TheDrawingTablesAreFoundAtTheirPlacesInTheFib) {
  doctest::Doc doc = Text(u"x\r", true);
  // Each table's offset and size at its own pair of the FIB.
  const std::pair<int, uint32_t> pairs[] = {{40, 101}, {41, 102}, {50, 103}, {56, 104}, {58, 105}};
  for (const auto& [index, value] : pairs) {
    doc.fibPatches.push_back({0x9A + 8 * index, value});
    doc.fibPatches.push_back({0x9A + 8 * index + 4, value + 1000});
  }
  TgtBinaryReader word(doctest::DocStreams(doc)[0].data);
  const TgtFIBBase fib(word);
  EXPECT_EQ(std::vector<uint32_t>({fib.FcPlcSpaMom(), fib.FcPlcSpaHdr(), fib.FcDggInfo(), fib.FcPlcftxbxTxt(),
                                   fib.FcPlcfHdrtxbxTxt()}),
            std::vector<uint32_t>({101, 102, 103, 104, 105}));
  EXPECT_EQ(std::vector<uint32_t>({fib.LcbPlcSpaMom(), fib.LcbPlcSpaHdr(), fib.LcbDggInfo(), fib.LcbPlcftxbxTxt(),
                                   fib.LcbPlcfHdrtxbxTxt()}),
            std::vector<uint32_t>({1101, 1102, 1103, 1104, 1105}));
}

}  // namespace
}  // namespace readers

namespace readers {
namespace {

TEST(DocDrawings, AnchorFlagsAndShapePositionsPlaceTheObject) {
  struct Case {
    const char* what;
    uint16_t flags;  // bx << 1, by << 3, wr << 5, wrk << 9
    std::vector<std::pair<uint16_t, uint32_t>> props;
    TgtHRelativePosition h;
    TgtVRelativePosition v;
    TgtDrawingHAlignment ha;
    TgtDrawingVAlignment va;
    int wrap;  // -1 none, 0 top and bottom, else square with 1 + wrap text
  } cases[] = {
      {"margins, square on the left", 0 << 1 | 0 << 3 | 2 << 5 | 1 << 9, {}, hrpMargin, vrpMargin, dhaNoAlignment,
       dvaNoAlignment, 1 + wtLeft},
      {"column and paragraph, top and bottom", 2 << 1 | 2 << 3 | 1 << 5, {}, hrpColumn, vrpParagraph,
       dhaNoAlignment, dvaNoAlignment, 0},
      {"the shape's own frames win", 2 << 1 | 2 << 3 | 4 << 5 | 2 << 9, {{0x0390, 1}, {0x0392, 3}}, hrpPage,
       vrpLine, dhaNoAlignment, dvaNoAlignment, 1 + wtRight},
      {"aligned right and centred", 1 << 1 | 1 << 3 | 3 << 5, {{0x038F, 3}, {0x0391, 2}}, hrpPage, vrpPage,
       dhaRight, dvaCenter, -1},
      {"alignment 0 keeps the offsets", 1 << 1 | 1 << 3, {{0x038F, 0}, {0x0391, 0}}, hrpPage, vrpPage,
       dhaNoAlignment, dvaNoAlignment, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doctest::Doc doc = Text(u"x\x08y\r", true);
    doc.chpx = SpecialAt(0);
    doc.plcSpaMom = PlcSpa({{1, 7, 0, 0, 1440, 1440, c.flags}}, 3);
    auto props = c.props;
    props.push_back({0x0104, 1});
    doc.dggInfo = Drawing(Bse(PngBlip(Png(2, 2))), Shape(7, Opt(props)));
    const auto parsed = Parse(doctest::MakeDoc(doc));
    ASSERT_EQ(parsed->paragraphs.size(), 1u);
    const std::vector<TgtDocItem*> drawings = DrawingsOf(*parsed->paragraphs[0]);
    ASSERT_EQ(drawings.size(), 1u);
    auto* image = dynamic_cast<TgtWordImage*>(drawings[0]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->HRelativePosition(), c.h);
    EXPECT_EQ(image->VRelativePosition(), c.v);
    EXPECT_EQ(image->HAlignment(), c.ha);
    EXPECT_EQ(image->VAlignment(), c.va);
    const TgtGraphicsWrap* wrap = image->Wrap();
    if (c.wrap < 0) {
      EXPECT_EQ(wrap, nullptr);
    } else if (c.wrap == 0) {
      EXPECT_NE(dynamic_cast<const TgtWrapTopAndBottom*>(wrap), nullptr);
    } else {
      ASSERT_NE(dynamic_cast<const TgtWrapSquare*>(wrap), nullptr);
      EXPECT_EQ(wrap->WrapText, c.wrap - 1);
      EXPECT_EQ(image->DistL(), 12);  // 114300 EMU, the shape's default
    }
  }
}

}  // namespace
}  // namespace readers
