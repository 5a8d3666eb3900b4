// End to end: pages whose look depends on their style sheets, converted by
// bench/convert_document in a confined process and judged in the rendered
// page (pdftoppm), its fonts (pdffonts) and its word boxes (pdftotext -bbox).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "tests/html/html_test_support.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProgram;

fs::path Tool() { return htmltest::ConvertTool(); }

fs::path Convert(const fs::path& dir, const std::string& name, const std::string& bytes) {
  return htmltest::ConvertConfined(dir, name, bytes);
}

// Whether the first page, rendered at 50 dpi, has a pixel of the colour.
bool HasColour(const fs::path& pdf, uint32_t rgb) {
  const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-page");
  if (RunProgram({"pdftoppm", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf.string(), stem.string()}, 60)
          .code != 0)
    return false;
  const std::string image = testsupport::ReadFile(stem.string() + ".ppm");
  size_t at = 0;
  for (int lines = 0; lines < 3 && at < image.size(); ++at)
    if (image[at] == '\n') ++lines;
  for (size_t i = at; i + 2 < image.size(); i += 3) {
    const int r = static_cast<unsigned char>(image[i]), g = static_cast<unsigned char>(image[i + 1]),
              b = static_cast<unsigned char>(image[i + 2]);
    if (std::abs(r - int(rgb >> 16)) < 40 && std::abs(g - int((rgb >> 8) & 255)) < 40 &&
        std::abs(b - int(rgb & 255)) < 40)
      return true;
  }
  return false;
}

// The left edge of a word in points, from pdftotext's boxes; -1 when absent.
double WordLeft(const fs::path& pdf, const std::string& word) {
  const std::string html = RunProgram({"pdftotext", "-bbox", pdf.string(), "-"}, 60).out;
  const std::regex box("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + word + "</word>");
  std::smatch m;
  return std::regex_search(html, m, box) ? std::stod(m[1]) : -1;
}

double WordTop(const fs::path& pdf, const std::string& word) {
  const std::string html = RunProgram({"pdftotext", "-bbox", pdf.string(), "-"}, 60).out;
  const std::regex box("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + word + "</word>");
  std::smatch m;
  return std::regex_search(html, m, box) ? std::stod(m[2]) : -1;
}

constexpr uint32_t kRed = 0xFF0000, kLime = 0x00FF00, kBlue = 0x0000FF, kFuchsia = 0xFF00FF, kAqua = 0x00FFFF;

TEST(HtmlCssConversion, RulesColourTheWordsTheySelect) {
  if (!fs::exists(Tool())) GTEST_SKIP() << Tool() << " is built with QUIRELLE_BENCH";
  const fs::path dir = testsupport::MakeTempDir("e2e-css");
  const std::string big = "<style>p, b, i, span {font-size: 40px}</style>";
  const struct {
    const char* name;
    std::string page;
    uint32_t colour;
    bool present;
  } cases[] = {
      {"class.html", "<style>.r {color: red}</style><p class=r>WORD</p>", kRed, true},
      {"id.html", "<style>#g {color: lime}</style><p id=G>WORD</p>", kLime, true},
      {"compound.html", "<style>p.a.b {color: blue}</style><p class=\"b a\">WORD</p>", kBlue, true},
      {"grouped.html", "<style>h1, h2 {color: fuchsia}</style><h2>WORD</h2>", kFuchsia, true},
      {"contextual.html", "<style>b i {color: aqua}</style><p><b>x <i>WORD</i></b></p>", kAqua, true},
      {"child.html", "<style>b > i {color: red}</style><p><b><i>WORD</i></b></p>", kRed, true},
      {"notchild.html", "<style>b > i {color: red}</style><p><b><span><i>WORD</i></span></b></p>", kRed, false},
      {"divchild.html", "<style>div > p {color: red}</style><div><p>WORD</p></div>", kRed, true},
      {"divdeep.html", "<style>div > p {color: red}</style><div><blockquote><p>WORD</p></blockquote></div>", kRed,
       false},
      {"attribute.html", "<style>p {color: red}</style><p style=\"color: blue\">WORD</p>", kRed, false},
      {"attribute2.html", "<style>p {color: red}</style><p style=\"color: blue\">WORD</p>", kBlue, true},
      {"print.html", "<style>@media print { p {color: red} }</style><p>WORD</p>", kRed, false},
      {"screen.html", "<style>@media screen, print { p {color: red} }</style><p>WORD</p>", kRed, true},
      {"import.html", "<style>@import url(blue.css); p {color: red}</style><p>WORD</p>", kRed, true},
  };
  testsupport::WriteFile(dir / "blue.css", "p {color: blue}");
  for (const auto& c : cases) {
    const fs::path pdf = Convert(dir, c.name, big + c.page);
    EXPECT_EQ(HasColour(pdf, c.colour), c.present) << c.name;
  }
  EXPECT_FALSE(HasColour(dir / "import.pdf", kBlue));
}

TEST(HtmlCssConversion, FontShorthandAndBoxShorthandsShapeTheText) {
  if (!fs::exists(Tool())) GTEST_SKIP() << Tool() << " is built with QUIRELLE_BENCH";
  const fs::path dir = testsupport::MakeTempDir("e2e-css-box");
  const fs::path font =
      Convert(dir, "font.html", "<style>p {font: italic bold 12px/1.5 Arial, sans-serif}</style><p>WORD</p>");
  const std::string fonts = RunProgram({"pdffonts", font.string()}, 60).out;
  // The writer names the face by the family asked for; Arial is served by
  // Liberation Sans.
  EXPECT_TRUE(fonts.find("LiberationSans-BoldItalic") != std::string::npos ||
              fonts.find("Arial,BoldItalic") != std::string::npos)
      << fonts;

  // Each against the same paragraph without margins; 100 pixels are 75
  // points, and pdftotext's boxes are good to 2 pixels.
  const fs::path plain = Convert(dir, "plain.html", "<style>p {margin: 0}</style><p>WORD</p>");
  const double left = WordLeft(plain, "WORD"), top = WordTop(plain, "WORD");
  ASSERT_GE(left, 0);
  const struct {
    const char* name;
    const char* style;
    double dx, dy;
  } cases[] = {
      // The top margin collapses with the body's 5 pixels.
      {"margin.html", "p {margin: 100px 0 0 100px}", 75, 71.25},
      {"padding.html", "p {margin: 0; padding: 0 0 0 100px}", 75, 0},
      {"border.html", "p {margin: 0; border: 100px solid red}", 75, 75},
  };
  for (const auto& c : cases) {
    const fs::path pdf = Convert(dir, c.name, std::string("<style>") + c.style + "</style><p>WORD</p>");
    EXPECT_NEAR(WordLeft(pdf, "WORD") - left, c.dx, 1.5) << c.name;
    EXPECT_NEAR(WordTop(pdf, "WORD") - top, c.dy, 1.5) << c.name;
  }
}

TEST(HtmlCssConversion, HostileSheetsAndLinksStillGiveAPdf) {
  if (!fs::exists(Tool())) GTEST_SKIP() << Tool() << " is built with QUIRELLE_BENCH";
  const fs::path dir = testsupport::MakeTempDir("e2e-css-hostile");
  std::string many = "<style>";
  for (int i = 0; i < 100000; ++i) many += ".c" + std::to_string(i) + " {color: red}\n";
  many += "</style><p class=c99999>many</p>";
  std::string selector = "<style>";
  for (int i = 0; i < 10000; ++i) selector += "div ";
  selector += "p {color: red}</style><p>long</p>";
  const std::string nested = "<style>@media print {" + std::string(100000, '{') + "</style><p>nested</p>";
  ASSERT_EQ(::mkfifo((dir / "fifo.css").c_str(), 0600), 0);
  {
    std::ofstream huge(dir / "huge.css", std::ios::binary);
    huge.seekp((100 << 20) - 1);
    huge.put('x');
  }
  const struct {
    const char* name;
    std::string page;
    const char* word;
  } cases[] = {
      {"many.html", many, "many"},
      {"selector.html", selector, "long"},
      {"nested.html", nested, "nested"},
      {"comment.html", "<style>p {color: red} /* never closed</style><p>comment</p>", "comment"},
      {"values.html",
       "<style>p {font-size: 1e9px; width: 99999999999px; margin-top: -1e20px; line-height: 1e30}</style>"
       "<p>values</p>",
       nullptr},
      {"links.html",
       "<link rel=stylesheet href=/dev/zero><link rel=stylesheet href=fifo.css>"
       "<link rel=stylesheet href=huge.css><link rel=stylesheet href=http://example.invalid/a.css><p>links</p>",
       "links"},
  };
  for (const auto& c : cases) {
    const fs::path pdf = Convert(dir, c.name, c.page);
    if (!c.word) continue;
    const std::string text = RunProgram({"pdftotext", pdf.string(), "-"}, 60).out;
    EXPECT_NE(text.find(c.word), std::string::npos) << c.name << text;
  }
}

}  // namespace
