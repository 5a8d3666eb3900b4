// The writer side of the plain-text document: other documents' pages back
// into lines, the line analyzer on positioned text, and the records of page
// analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "docs/framework/converter.h"
#include "docs/framework/line_analyzer.h"
#include "docs/framework/page_analysis.h"
#include "docs/framework/registry.h"
#include "docs/framework/text_document.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_tables.h"
#include "docs/readers/document_classes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/framework/picture_files.h"
#include "tests/docs/framework/support/items_document.h"
#include "tests/docs/readers/pdf_judges.h"
#include "tests/support/test_support.h"

namespace text_writer_test {

using namespace framework;
namespace fs = std::filesystem;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

struct Registered {
  Registered() { readers::RegisterDocumentClasses(); }
};

std::unique_ptr<TgtParagraph> Paragraph(const std::vector<std::u16string>& runs) {
  auto paragraph = std::make_unique<TgtParagraph>();
  for (const std::u16string& text : runs) {
    auto run = std::make_unique<TgtRun>();
    auto item = std::make_unique<TgtTextitem>();
    item->SetText(text);
    run->Add(std::move(item));
    paragraph->AddTextRun(std::move(run));
  }
  return paragraph;
}

// Two Word-model pages, each two paragraphs and a table; made on loading
// so that the converter can open it from a file.
class TwoPages : public test::ItemsDocument {
 public:
  void LoadFromFile(const std::u16string&, const std::u16string&) override {
    for (const char16_t* page : {u"1", u"2"}) {
      test::ItemsPage& p = AddPage(100, 100);
      p.Add(Paragraph({u"Caf\u00e9 ", u"on page ", page}));
      p.Add(Paragraph({std::u16string(u"Second of ") + page}));
      p.Add(std::make_unique<TgtTable>());
    }
    FIsLoaded = true;
  }
};

class NoPages : public test::ItemsDocument {
 public:
  void LoadFromFile(const std::u16string&, const std::u16string&) override { FIsLoaded = true; }
};

std::u16string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.Message();
  }
  return u"(none)";
}

// The file as the plain-text document reads it.
std::vector<std::u16string> ReadBack(const fs::path& file) {
  TgtTextDocument doc;
  doc.LoadFromFile(U(file), u"");
  std::vector<std::u16string> out;
  for (int i = 0; i < doc.Lines()->Count(); ++i) out.push_back(doc.Lines()->Strings(i));
  return out;
}

fs::path ToText(const fs::path& input, const fs::path& dir, const std::u16string& range = u"") {
  TgtDocumentConverter converter;
  const TgtOutputFileList written = converter.ConvertToFile(U(input), u".txt", U(dir), u"", range);
  EXPECT_TRUE(written && written->Count() == 1);
  return dir / (input.stem().string() + ".txt");
}

TEST(TextWriter, WordPagesGiveAParagraphLineEachInWindows1252WithCrLf) {
  Registered registered;
  XDOCFramework().RegisterDocument(DocumentClassOf<TwoPages>(), u".twopages", u"Two pages");
  const fs::path dir = testsupport::MakeTempDir();
  const fs::path input = dir / "in.twopages";
  testsupport::WriteFile(input, "x");
  // The table leaves its line empty; "é" is one byte.
  EXPECT_EQ(testsupport::ReadFile(ToText(input, dir / "all")),
            "Page 1\r\nCaf\xE9 on page 1\r\nSecond of 1\r\n\r\n"
            "Page 2\r\nCaf\xE9 on page 2\r\nSecond of 2\r\n\r\n");
  EXPECT_EQ(testsupport::ReadFile(ToText(input, dir / "two", u"2")),
            "Page 2\r\nCaf\xE9 on page 2\r\nSecond of 2\r\n\r\n");
  // A range past the pages writes nothing.
  TgtDocumentConverter converter;
  EXPECT_EQ(ErrorOf([&] { converter.ConvertToFile(U(input), u".txt", U(dir / "three"), u"", u"3"); }),
            u"Invalid page range");
  EXPECT_FALSE(fs::exists(dir / "three" / "in.txt"));
}

TEST(TextWriter, SourceWithoutPagesRaisesAndWritesNothing) {
  Registered registered;
  XDOCFramework().RegisterDocument(DocumentClassOf<NoPages>(), u".nopages", u"No pages");
  const fs::path dir = testsupport::MakeTempDir();
  const fs::path input = dir / "in.nopages";
  testsupport::WriteFile(input, "x");
  TgtDocumentConverter converter;
  EXPECT_EQ(ErrorOf([&] { converter.ConvertToFile(U(input), u".txt", U(dir / "out"), u"", u""); }),
            u"Invalid page range");
  EXPECT_TRUE(!fs::exists(dir / "out") || fs::is_empty(dir / "out"));
}

TEST(TextWriter, TextComesBackThroughTheAnalyzerLineForLine) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  std::vector<std::u16string> lines;
  std::string source;
  for (int i = 1; i <= 50; ++i) {
    std::u16string line = u"Line " + rtl::FromUtf8(std::to_string(i)) + u": the quick brown fox";
    if (i % 7 == 0) line = u"    indented,  two  blanks";
    if (i % 11 == 0) line = u"x";
    if (i == 20) line = u"a very long line " + std::u16string(40, u'w') + u" that runs past the page edge";
    lines.push_back(line);
    source += rtl::ToUtf8(line) + "\r\n";
    // Empty lines have nothing to place them by: they do not come back.
    if (i % 9 == 0) source += "\r\n";
  }
  const fs::path input = dir / "fifty.txt";
  testsupport::WriteFile(input, source);
  std::vector<std::u16string> expected{u"Page 1"};
  expected.insert(expected.end(), lines.begin(), lines.end());
  const fs::path out = ToText(input, dir / "out");
  EXPECT_EQ(ReadBack(out), expected);
  EXPECT_EQ(testsupport::ReadFile(out).substr(0, 8), "Page 1\r\n");

  // Texts that Windows-1252 cannot carry so that they read back as they
  // were go out as UTF-8 with a byte-order mark.
  const struct {
    const char* name;
    std::u16string line;
    bool utf8;
  } encodings[] = {
      {"greek", u"\u03a9\u03bc\u03ad\u03b3\u03b1", true},
      {"latin", u"caf\u00e9 na\u00efve \u20ac", false},
      // Its Windows-1252 bytes C3 A9 would read as UTF-8 "\u00e9".
      {"lookalike", u"\u00c3\u00a9t\u00c3\u00a9", true},
  };
  for (const auto& c : encodings) {
    SCOPED_TRACE(c.name);
    testsupport::WriteFile(dir / (std::string(c.name) + ".txt"), rtl::ToUtf8(c.line) + "\nplain\n");
    const fs::path back = ToText(dir / (std::string(c.name) + ".txt"), dir / "out");
    EXPECT_EQ(ReadBack(back), (std::vector<std::u16string>{u"Page 1", c.line, u"plain"}));
    EXPECT_EQ(testsupport::ReadFile(back).starts_with("\xEF\xBB\xBF"), c.utf8);
  }

  // Into a stream: the same bytes as the file.
  TgtDocumentConverter converter;
  const TgtOutputStreamList streams = converter.ConvertToStream(U(input), u".txt", u"");
  ASSERT_TRUE(streams && streams->Count() == 1);
  auto* memory = dynamic_cast<rtl::MemoryStream*>(streams->Items(0));
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(memory->Bytes(), testsupport::ReadFile(out));
}

TEST(TextWriter, PicturePagesGiveOnlyTheirPageLines) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  const fs::path input = dir / "three.tif";
  testsupport::WriteFile(input, picturefiles::Tiff({{20, 10}, {30, 10}, {10, 40}}));
  EXPECT_EQ(testsupport::ReadFile(ToText(input, dir / "out")), "Page 1\r\nPage 2\r\nPage 3\r\n");
}

// --- the analyzer on positioned text ---------------------------------------------------------

double SpaceWidth() {
  RegisterFrameworkClasses();
  std::unique_ptr<TgtBaseCanvas> canvas = CreateRegisteredCanvas();
  TgtFont font;
  font.Name = u"Arial";
  font.Size = 10;
  canvas->SetFont(&font);
  return canvas->Measure(u" ").cx;
}

// An Arial 10 element whose characters are each `advance` wide, from x,
// standing on `baseline`.
std::unique_ptr<TgtTextElement> Element(const std::u16string& text, double x, double baseline, double advance,
                                        double height) {
  auto e = std::make_unique<TgtTextElement>();
  e->SetText(text);
  auto font = std::make_unique<TgtFont>();
  font->Name = u"Arial";
  font->Size = 10;
  e->SetFont(std::move(font));
  e->SetBoundingRect(std::make_unique<TgTRectF>(x, baseline - height, advance * text.size(), height));
  for (size_t i = 0; i < text.size(); ++i)
    e->CharBoundingRect().emplace_back(x + advance * i, baseline - height, advance, height);
  return e;
}

std::vector<TgtDocItem*> Items(const std::vector<std::unique_ptr<TgtTextElement>>& elements) {
  std::vector<TgtDocItem*> out;
  for (const auto& e : elements) out.push_back(e.get());
  return out;
}

// Each line element as its texts joined by "|", alignments after "^".
std::vector<std::string> Shape(const std::vector<std::unique_ptr<TgtLineElement>>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    std::string s;
    for (TgtTextElement* e : line->DocItems())
      s += (s.empty() ? "" : "|") + rtl::ToUtf8(e->Text()) + "^" + std::to_string(e->TextAlignment());
    out.push_back(s);
  }
  return out;
}

TEST(LineAnalyzer, JoinsRaisedAndLoweredPiecesAndCutsAtWideGaps) {
  const double space = SpaceWidth();
  ASSERT_GT(space, 1);
  const struct {
    const char* name;
    // A second element: its x, baseline and height beside "Main line" at
    // x 10, baseline 100, 20 high, 10 per character.
    double x, baseline, height;
    std::vector<std::string> lines;
  } cases[] = {
      {"half its height above, inside", 40, 95, 10, {"Main line^0|sup^1"}},
      {"half its height below, inside", 40, 105, 10, {"Main line^0|sub^2"}},
      {"just past the right edge, above", 100 + space / 2, 95, 10, {"Main line^0|sup^1"}},
      {"too far above", 40, 84, 10, {"sup^0", "Main line^0"}},
      {"below by more than its own three quarters", 40, 108, 10, {"Main line^0", "sub^0"}},
      {"above, far to the right", 300, 95, 10, {"sup^0", "Main line^0"}},
      {"one baseline, 1.5 spaces apart", 100 + 1.5 * space, 100, 20, {"Main line^0|sub^0"}},
      {"one baseline, 3 spaces apart", 100 + 3 * space, 100, 20, {"Main line^0", "sub^0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<TgtTextElement>> elements;
    elements.push_back(Element(u"Main line", 10, 100, 10, 20));
    const std::u16string text = c.baseline < 100 ? u"sup" : u"sub";
    elements.push_back(Element(text, c.x, c.baseline, c.height == 20 ? 10 : 3, c.height));
    std::vector<std::string> lines = Shape(TgtLineAnalyzer::Lines(Items(elements)));
    EXPECT_EQ(lines, c.lines);
    if (lines.size() == 1 && c.height == 10) {
      // The piece took the line's baseline and height.
      EXPECT_EQ(elements[1]->BoundingRect()->Y(), 100);
      EXPECT_EQ(elements[1]->BoundingRect()->Height(), 20);
    }
  }
}

TEST(LineAnalyzer, RebuildsBlanksFromTheCharacterGaps) {
  const double space = SpaceWidth();
  const struct {
    const char* name;
    std::u16string text;
    std::vector<double> gaps;  // after each character but the last
    std::u16string out;
  } cases[] = {
      {"a gap wider than a space", u"ab", {space + 1}, u"a b"},
      {"a gap of a space", u"ab", {space}, u"ab"},
      {"two wide gaps, one blank each", u"abc", {3 * space, 3 * space}, u"a b c"},
      {"after a blank", u"a b", {0, 3 * space}, u"a b"},
      {"a gap after the first blank", u" b", {3 * space}, u" b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = Element(c.text, 10, 50, 5, 12);
    double x = 10;
    for (size_t i = 0; i < c.text.size(); ++i) {
      e->CharBoundingRect()[i].SetX(x);
      x += 5 + (i < c.gaps.size() ? c.gaps[i] : 0);
    }
    rtl::StringList out;
    TgtLineAnalyzer(std::vector<TgtDocItem*>{e.get()}, out);
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(out.Strings(0), c.out);
  }
}

TEST(LineAnalyzer, GivesALineForEveryElementInReadingOrder) {
  std::vector<std::unique_ptr<TgtTextElement>> elements;
  elements.push_back(Element(u"second", 10, 60, 8, 12));
  elements.push_back(Element(u"right", 200, 40, 8, 12));
  elements.push_back(Element(u"left", 10, 40, 8, 12));
  // No character boxes: at (0, 0), before everything.
  auto bare = std::make_unique<TgtTextElement>();
  bare->SetText(u"bare");
  elements.push_back(std::move(bare));
  elements.push_back(std::make_unique<TgtTextElement>());
  std::vector<TgtDocItem*> items = Items(elements);
  TgtDocItem other;
  items.push_back(&other);
  rtl::StringList out;
  TgtLineAnalyzer(items, out);
  EXPECT_EQ(out.Text(), u"bare\r\n\r\nleft\r\nright\r\nsecond\r\n");
  EXPECT_EQ(elements[3]->BoundingRect()->X(), 0);
  EXPECT_EQ(elements[3]->BoundingRect()->Y(), 0);
}

std::string Unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) s.replace(at, strlen(from), to);
  return s;
}

// pdftotext's lines as text elements: the words joined by blanks, each
// word's box spread over its characters and each blank over its gap.
std::vector<std::unique_ptr<TgtTextElement>> PdfLines(const fs::path& pdf) {
  const std::string html = pdfjudges::Tool({"pdftotext", "-bbox-layout", pdf.string(), "-"});
  const std::string box = R"re( xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re";
  const std::regex lineRe("<line" + box + R"re(([\s\S]*?)</line>)re");
  const std::regex wordRe("<word" + box + R"re(([^<]*)</word>)re");
  std::vector<std::unique_ptr<TgtTextElement>> out;
  for (std::sregex_iterator l(html.begin(), html.end(), lineRe), end; l != end; ++l) {
    const double top = std::stod((*l)[2]), bottom = std::stod((*l)[4]);
    auto e = std::make_unique<TgtTextElement>();
    auto font = std::make_unique<TgtFont>();
    font->Name = u"Arial";
    font->Size = 10;
    e->SetFont(std::move(font));
    e->SetBoundingRect(std::make_unique<TgTRectF>(std::stod((*l)[1]), top, std::stod((*l)[3]) - std::stod((*l)[1]),
                                                  bottom - top));
    std::u16string text;
    const std::string words = (*l)[5];
    double previousRight = -1;
    for (std::sregex_iterator w(words.begin(), words.end(), wordRe); w != end; ++w) {
      const double left = std::stod((*w)[1]), right = std::stod((*w)[3]);
      const std::u16string word = rtl::FromUtf8(Unescape((*w)[5]));
      if (previousRight >= 0) {
        text += u' ';
        e->CharBoundingRect().emplace_back(previousRight, top, left - previousRight, bottom - top);
      }
      const double each = (right - left) / static_cast<double>(word.size());
      for (size_t i = 0; i < word.size(); ++i)
        e->CharBoundingRect().emplace_back(left + each * i, top, each, bottom - top);
      text += word;
      previousRight = right;
    }
    e->SetText(text);
    out.push_back(std::move(e));
  }
  return out;
}

TEST(LineAnalyzer, PutsShuffledLinesOfATextPdfBackInPageOrder) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  std::vector<std::u16string> lines;
  std::string source;
  for (int i = 1; i <= 30; ++i) {
    const std::u16string line = u"Line " + rtl::FromUtf8(std::to_string(i)) +
                                (i % 3 ? u" of a known text, with commas & marks" : u" short");
    lines.push_back(line);
    source += rtl::ToUtf8(line) + "\n";
  }
  testsupport::WriteFile(dir / "thirty.txt", source);
  TgtDocumentConverter converter;
  const TgtOutputFileList written = converter.ConvertToFile(U(dir / "thirty.txt"), u".pdf", U(dir), u"", u"");
  ASSERT_TRUE(written && written->Count() == 1);
  std::vector<std::unique_ptr<TgtTextElement>> elements = PdfLines(dir / "thirty.pdf");
  ASSERT_EQ(elements.size(), 30u);
  std::mt19937 random(162);
  std::shuffle(elements.begin(), elements.end(), random);
  rtl::StringList out;
  TgtLineAnalyzer(Items(elements), out);
  std::vector<std::u16string> got;
  for (int i = 0; i < out.Count(); ++i) got.push_back(out.Strings(i));
  EXPECT_EQ(got, lines);
}

// --- records ---------------------------------------------------------------------------------

TEST(PageAnalysisRecords, StartWithTheirDefaults) {
  const TgtFormatterParagraph paragraph;
  EXPECT_EQ(paragraph.LineSpacing, 240);
  EXPECT_EQ(paragraph.LineSpacingRule, lsMultiple);
  EXPECT_EQ(paragraph.SpaceAfter, 8);
  EXPECT_EQ(paragraph.NumberID, -1);
  EXPECT_EQ(paragraph.NumberLevel, -1);
  EXPECT_EQ(paragraph.HAlignment, haLeft);
  const TgtFormatterSection section;
  EXPECT_EQ(section.Orientation, oLandscape);
  EXPECT_TRUE(section.EqualWidthColumns);
  EXPECT_NE(section.PageMargin, nullptr);
  EXPECT_EQ(section.SectionType, stNextPage);
  const TgtTextElement element;
  EXPECT_EQ(element.Font(), nullptr);
  EXPECT_EQ(element.BoundingRect(), nullptr);
  EXPECT_EQ(element.TextAlignment(), taBaseline);
  EXPECT_EQ(element.TextBreak(), btNone);
  EXPECT_EQ(element.Color(), (TgtRGBColor{0, 0, 0}));
  const TgtFormatterGroup group;
  EXPECT_TRUE(group.IsOpen);
  EXPECT_EQ(group.FillColor, (TgtRGBColor{255, 255, 255}));
  TgtUnFormattedSection unformatted;
  TgtFormatterColumns column;
  unformatted.Columns = {&column, &column};
  EXPECT_EQ(unformatted.NumberOfColumns(), 2);
}

}  // namespace text_writer_test
