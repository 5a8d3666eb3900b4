// Word 97-2003 files built in the tests through the DOC reader: text of
// 8- and 16-bit pieces, pieces stored out of order, code page 1252, breaks,
// fields, property modifiers, clear errors, and damaged files that end with
// a clear error or a document, never a crash or a hang.
#include "docs/readers/doc/doc_parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "docs/framework/converter.h"
#include "docs/readers/doc/doc_document.h"
#include "docs/readers/document_classes.h"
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
  std::vector<TgtParagraph*> paragraphs;
  std::vector<std::u16string> texts;
  size_t sections = 0;
};

std::unique_ptr<Parsed> Parse(const std::string& bytes) {
  auto out = std::make_unique<Parsed>();
  rtl::MemoryStream stream(bytes);
  out->parser = MakeDOCParser(stream, *out->mediator);
  TgtMainDocumentParser* main = out->parser->GetDocumentParser();
  main->Initialize();
  out->sections = main->Sections()->size();
  for (TgtDocItem* item : main->GetEnumerator()) {
    auto* paragraph = dynamic_cast<TgtParagraph*>(item);
    if (!paragraph) continue;
    out->paragraphs.push_back(paragraph);
    std::u16string text;
    for (const auto& child : paragraph->Items())
      if (auto* run = dynamic_cast<TgtRun*>(child.get()))
        for (const auto& part : run->Items()) {
          if (auto* t = dynamic_cast<TgtTextitem*>(part.get())) text += t->Text();
          if (auto* b = dynamic_cast<TgtBreak*>(part.get()))
            text += b->BreakType() == btTab ? u"\t" : b->BreakType() == btLine ? u"\n" : u"\f";
        }
    out->texts.push_back(text);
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
