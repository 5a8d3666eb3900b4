// Plain-text files written as PDF, judged by the outside tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "docs/framework/converter.h"
#include "docs/readers/document_classes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/unicode.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

using namespace framework;
namespace fs = std::filesystem;

namespace text_pdf_test {

// One line of Arial 10 is 15 pixels, taken as points by the page size and
// drawn as 11.25 points.
constexpr double kLineHeight = 15;

// The text file converted to PDF as Word to PDF converts it: all pages,
// into its folder under its own name.
fs::path ToPdf(const std::string& bytes, const std::string& name = "t") {
  readers::RegisterDocumentClasses();
  const fs::path dir = testsupport::MakeTempDir("text");
  testsupport::WriteFile(dir / (name + ".txt"), bytes);
  TgtDocumentConverter converter;
  const TgtOutputFileList written = converter.ConvertToFile(rtl::FromUtf8((dir / (name + ".txt")).string()), u".pdf",
                                                           rtl::FromUtf8(dir.string()), rtl::FromUtf8(name), u"");
  EXPECT_TRUE(written && written->Count() == 1);
  return dir / (name + ".pdf");
}

std::string Output(std::vector<std::string> argv) { return testsupport::RunProgram(argv, 60).out; }

// What the outside tools say of a written file.
struct Judged {
  explicit Judged(const fs::path& pdf) : path(pdf.string()) {}
  bool Clean() const { return testsupport::RunProgram({"qpdf", "--check", path}, 60).code == 0; }
  std::string Text(bool layout = true) const {
    return layout ? Output({"pdftotext", "-layout", path, "-"}) : Output({"pdftotext", path, "-"});
  }
  // Page 1's size in points, as pdfinfo prints it.
  std::pair<double, double> Size() const {
    std::smatch m;
    const std::string info = Output({"pdfinfo", path});
    if (!std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) return {0, 0};
    return {std::stod(m[1]), std::stod(m[2])};
  }
  int Pages() const {
    std::smatch m;
    const std::string info = Output({"pdfinfo", path});
    return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : 0;
  }
  // Each word's text and box (xMin, yMin, xMax, yMax) in points.
  struct Word {
    std::string text;
    double x0, y0, x1, y1;
  };
  std::vector<Word> Words() const {
    std::vector<Word> out;
    const std::string xml = Output({"pdftotext", "-bbox", path, "-"});
    const std::regex word(R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator(); ++it)
      out.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return out;
  }
  std::string path;
};

std::vector<std::string> NonEmptyLines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    if (!line.empty()) out.push_back(line);
    at = end + 1;
  }
  return out;
}

TEST(TextPdf, ShortTextIsOneA4PageInAnEmbeddedArialSubsetOfSize10) {
  const Judged pdf(ToPdf("First line\r\nSecond line\r\nThird line\r\n"));
  EXPECT_TRUE(pdf.Clean());
  EXPECT_EQ(pdf.Pages(), 1);
  EXPECT_EQ(pdf.Size(), (std::pair<double, double>{595, 842}));
  EXPECT_EQ(NonEmptyLines(pdf.Text()), (std::vector<std::string>{"First line", "Second line", "Third line"}));
  // One embedded subset of the Liberation twin, under Arial's name or its own.
  const std::string fonts = Output({"pdffonts", pdf.path});
  EXPECT_TRUE(std::regex_search(fonts, std::regex(R"([A-Z]{6}\+\S*(Arial|Liberation)\S*\s.*yes\s+yes)"))) << fonts;
  const std::string stext = Output({"mutool", "draw", "-F", "stext", "-o", "-", pdf.path});
  EXPECT_NE(stext.find("size=\"10\""), std::string::npos) << stext.substr(0, 2000);
}

TEST(TextPdf, EmptyTextIsOneWhiteA4Page) {
  const Judged pdf(ToPdf(""));
  EXPECT_TRUE(pdf.Clean());
  EXPECT_EQ(pdf.Size(), (std::pair<double, double>{595, 842}));
  EXPECT_TRUE(NonEmptyLines(pdf.Text()).empty());
  const testsupport::PageRaster page = testsupport::RenderPage(pdf.path, 1);
  ASSERT_GT(page.width, 0);
  for (int y = 0; y < page.height; y += 7)
    for (int x = 0; x < page.width; x += 7) ASSERT_EQ(page.At(x, y), 0xFFFFFFu) << x << "," << y;
}

TEST(TextPdf, ALongTextIsOnePageAsTallAsItsLinesWithEveryLineInOrder) {
  std::string text;
  std::vector<std::string> lines;
  for (int i = 1; i <= 100; ++i) {
    lines.push_back("line " + std::to_string(i) + " of the long text");
    text += lines.back() + "\n";
  }
  const Judged pdf(ToPdf(text));
  EXPECT_TRUE(pdf.Clean());
  EXPECT_EQ(pdf.Pages(), 1);
  EXPECT_EQ(pdf.Size(), (std::pair<double, double>{595, 100 * kLineHeight}));
  EXPECT_EQ(NonEmptyLines(pdf.Text()), lines);
}

TEST(TextPdf, BlankLinesKeepTheirHeightAndControlCharactersDrawAsBlanks) {
  // "b" two lines below "a"; the form-feed line draws nothing but keeps its
  // height; BEL and VT become blanks; a tab is not replaced and the words
  // beside it stay.
  const Judged pdf(ToPdf("a\r\n\r\nb\r\n\f\r\nbell\x07here vt\x0Bthere\r\ntab\tkept\tSOFTWARE.\r\nlast"));
  EXPECT_TRUE(pdf.Clean());
  std::map<std::string, double> top;
  for (const auto& w : pdf.Words()) top.emplace(w.text, w.y0);
  ASSERT_TRUE(top.contains("a") && top.contains("b") && top.contains("bell") && top.contains("last")) << pdf.Text();
  const double line = kLineHeight * 0.75;
  EXPECT_NEAR(top["b"] - top["a"], 2 * line, 0.01);
  EXPECT_NEAR(top["bell"] - top["b"], 2 * line, 0.01);
  EXPECT_NEAR(top["last"] - top["bell"], 2 * line, 0.01);
  for (const char* word : {"here", "vt", "there", "tab", "kept", "SOFTWARE."}) EXPECT_TRUE(top.contains(word)) << word;
}

TEST(TextPdf, EveryEncodingComesBackAsWritten) {
  const auto utf16 = [](const std::u16string& text, bool le) {
    std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : text) {
      out += static_cast<char>(le ? c & 0xFF : c >> 8);
      out += static_cast<char>(le ? c >> 8 : c & 0xFF);
    }
    return out;
  };
  const struct {
    const char* name;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"utf16le", utf16(u"Grüße € Ωμέγα", true), "Grüße € Ωμέγα"},
      {"utf16be", utf16(u"Grüße € Ωμέγα", false), "Grüße € Ωμέγα"},
      {"utf8bom", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Grüße €"},
      {"utf8", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Grüße €"},
      {"cp1252", "caf\xE9 \x80 5", "café € 5"},
  };
  for (const auto& c : cases) {
    const Judged pdf(ToPdf(c.bytes, c.name));
    EXPECT_TRUE(pdf.Clean()) << c.name;
    EXPECT_EQ(NonEmptyLines(pdf.Text()), std::vector<std::string>{c.shown}) << c.name;
  }
}

TEST(TextPdf, ALongLineLiesWhollyOnAWiderPage) {
  std::string line;
  for (int i = 0; line.size() < 400; ++i) line += "word" + std::to_string(i % 10) + " ";
  line.resize(400);
  while (line.back() == ' ') line.pop_back();
  const Judged pdf(ToPdf("short\n" + line + "\n"));
  EXPECT_TRUE(pdf.Clean());
  const auto [width, height] = pdf.Size();
  EXPECT_GT(width, 595);
  EXPECT_EQ(height, 842);
  EXPECT_EQ(NonEmptyLines(pdf.Text(false)), (std::vector<std::string>{"short", line}));
  for (const auto& w : pdf.Words()) EXPECT_LT(w.x1, width) << w.text;
}

TEST(TextPdf, BadInputRaisesAndWritesNothingButAnyBytesConvert) {
  readers::RegisterDocumentClasses();
  const fs::path dir = testsupport::MakeTempDir("bad");
  testsupport::WriteFile(dir / "one.txt", "one page\n");
  const struct {
    const char* name;
    std::string input;
    std::u16string range;
    std::string error;  // a part of the message
  } cases[] = {
      {"missing file", "gone.txt", u"", "Cannot open file \"" + (dir / "gone.txt").string() + "\""},
      // A text has one page.
      {"page 2", "one.txt", u"2", "Invalid page range"},
  };
  for (const auto& c : cases) {
    const fs::path out = dir / c.name;
    TgtDocumentConverter converter;
    try {
      converter.ConvertToFile(rtl::FromUtf8((dir / c.input).string()), u".pdf", rtl::FromUtf8(out.string()), u"x",
                              c.range);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const rtl::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.name << ": " << e.what();
    }
    EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out)) << c.name;
  }
  // Bytes of no text at all still make a page.
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919 + 13) % 251 + 1);
  const Judged pdf(ToPdf(binary, "binary"));
  EXPECT_TRUE(pdf.Clean());
  EXPECT_EQ(pdf.Pages(), 1);
}



// The fixed tool over a good text and four files it cannot convert: one
// PDF, one error line for each of the others, status 1, nothing else in the
// output folder.
TEST(ConvertDocumentTool, ConvertsWhatItCanAndNamesEachFailure) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path in = testsupport::MakeTempDir("in"), out = testsupport::MakeTempDir("out");
  std::string garbage;
  for (int i = 0; i < 2048; ++i) garbage += static_cast<char>(i * 131 % 256);
  testsupport::WriteFile(in / "good.txt", "one line\n");
  testsupport::WriteFile(in / "garbage.docx", garbage);
  testsupport::WriteFile(in / "garbage.doc", garbage);
  testsupport::WriteFile(in / "picture.jpg", garbage);
  const std::vector<std::string> bad{(in / "garbage.docx").string(), (in / "garbage.doc").string(),
                                     (in / "missing.txt").string(), (in / "picture.jpg").string()};
  std::vector<std::string> argv{tool.string(), "--out", out.string(), (in / "good.txt").string()};
  argv.insert(argv.end(), bad.begin(), bad.end());
  const fs::path errors = in / "errors.txt";
  const int status = testsupport::RunShell(
      [&] {
        std::string line;
        for (const std::string& a : argv) line += "'" + a + "' ";
        return line + ">/dev/null 2>'" + errors.string() + "'";
      }(),
      120);
  EXPECT_EQ(status, 1);
  const std::string stderrText = testsupport::ReadFile(errors);
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < stderrText.size(); at = end + 1) {
    end = stderrText.find('\n', at);
    if (end == std::string::npos) end = stderrText.size();
    lines.push_back(stderrText.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), bad.size()) << stderrText;
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_TRUE(lines[i].starts_with(bad[i] + ": ")) << lines[i];
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(out)) written.push_back(entry.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"good.pdf"});
  EXPECT_TRUE(Judged(out / "good.pdf").Clean());
}

}  // namespace text_pdf_test
