// End to end: a text file converted by bench/convert_document in a confined
// process, judged by qpdf, pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <sstream>

#include "html/viewer.h"
#include "platform/rtl/unicode.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProgram;

TEST(HtmlConversion, AThreeThousandLineTextBecomesAPdfWithEveryLineInOrder) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path dir = testsupport::MakeTempDir("e2e");
  std::string text;
  for (int i = 1; i <= 3000; ++i) text += "row " + std::to_string(i) + " of the text\n";
  testsupport::WriteFile(dir / "lines.txt", text);
  const fs::path pdf = dir / "lines.pdf";

  const testsupport::ConfinedRun run = testsupport::RunConfined(
      {tool.string(), "--html-text", "--out", dir.string(), (dir / "lines.txt").string()}, 300, dir);
  ASSERT_EQ(run.run.code, 0) << run.run.out;
  EXPECT_TRUE(run.traced);
  EXPECT_FALSE(run.OpenedInternetSocket()) << run.trace;
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;

  EXPECT_EQ(RunProgram({"qpdf", "--check", pdf.string()}, 60).code, 0);
  // As many pages as the viewer makes metafiles at the engine's default
  // page (A4 without margins: 794 x 1123 pixels).
  html::RARIDAzuvav viewer;
  viewer.LoadTextFile(rtl::FromUtf8((dir / "lines.txt").string()));
  const auto pages = viewer.MakePagedMetaFiles(viewer.FullDisplaySize(794).cx, 1123);
  ASSERT_TRUE(pages);
  const std::string info = RunProgram({"pdfinfo", pdf.string()}, 60).out;
  EXPECT_NE(info.find("Pages:           " + std::to_string(pages->size()) + "\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595.27"), std::string::npos) << info;  // A4

  std::istringstream extracted(RunProgram({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"}, 60).out);
  std::string line;
  int next = 1;
  while (std::getline(extracted, line)) {
    if (line.empty() || line == "\f") continue;
    if (!line.empty() && line[0] == '\f') line.erase(0, 1);
    ASSERT_EQ(line, "row " + std::to_string(next) + " of the text");
    ++next;
  }
  EXPECT_EQ(next, 3001);
}

// Markup files converted by the tool in a confined process: one PDF each,
// which qpdf accepts, no internet socket, no sanitizer report.
fs::path ConvertMarkup(const fs::path& tool, const fs::path& dir, const std::string& name, const std::string& bytes) {
  testsupport::WriteFile(dir / name, bytes);
  const testsupport::ConfinedRun run =
      testsupport::RunConfined({tool.string(), "--out", dir.string(), "--", (dir / name).string()}, 300, dir);
  EXPECT_EQ(run.run.code, 0) << name << run.run.out;
  EXPECT_FALSE(run.OpenedInternetSocket()) << name << run.trace;
  EXPECT_FALSE(run.sanitizerReport) << name << run.run.out;
  const fs::path pdf = dir / (fs::path(name).stem().string() + ".pdf");
  EXPECT_EQ(RunProgram({"qpdf", "--check", pdf.string()}, 60).code, 0) << name;
  return pdf;
}

TEST(HtmlConversion, MarkupBecomesAPdfWithItsTextFontsAndColours) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path dir = testsupport::MakeTempDir("e2e-markup");
  const fs::path pdf = ConvertMarkup(tool, dir, "fonts.html",
                                     "<html><head><title>T</title></head><body>"
                                     "<h1>Head one</h1><h6>Head six</h6>"
                                     "<p>amp &amp; copy &copy; dash &#150;</p>"
                                     "<p align=justify><b>bold <i>bolditalic</i></b> <i>italic</i> "
                                     "<font size=+2 color=red>REDREDREDREDRED</font></p>"
                                     "<pre>a\tb\n  indented</pre></body></html>");
  const std::string text = RunProgram({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"}, 60).out;
  for (const char* want : {"Head one", "Head six", "amp & copy \u00a9 dash \u2013", "bolditalic", "REDREDREDREDRED",
                           "indented"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(text.find("T\n"), std::string::npos) << "the title is not drawn\n" << text;
  const std::string fonts = RunProgram({"pdffonts", pdf.string()}, 60).out;
  EXPECT_NE(fonts.find("Bold"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("Italic"), std::string::npos) << fonts;

  // The red run's pixels are red.
  ASSERT_EQ(RunProgram({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", pdf.string(), (dir / "page").string()}, 60)
                .code,
            0);
  fs::path ppm;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".ppm") ppm = e.path();
  ASSERT_FALSE(ppm.empty());
  const std::string image = testsupport::ReadFile(ppm);
  bool red = false;
  // The picture follows a header of three lines.
  size_t at = 0;
  for (int lines = 0; lines < 3 && at < image.size(); ++at)
    if (image[at] == '\n') ++lines;
  for (size_t i = at; i + 2 < image.size() && !red; i += 3) {
    const auto r = static_cast<unsigned char>(image[i]), g = static_cast<unsigned char>(image[i + 1]),
               b = static_cast<unsigned char>(image[i + 2]);
    red = r > 200 && g < 60 && b < 60;
  }
  EXPECT_TRUE(red);
}

TEST(HtmlConversion, HostileMarkupStillGivesAPdf) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path dir = testsupport::MakeTempDir("e2e-hostile");
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += i % 2 ? "<span>" : "<b>";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"deep.html", deep + "deep"},
      {"notag.html", std::string(1 << 20, 'x')},
      {"opencomment.html", "<p>before<!-- never closed"},
      {"refs.html", "&#1234567890123456789012345678901234567890; &#x110000; &#xD800;"},
      {"quote.html", "<p>kept</p><a href=\"never closed>"},
      {"base.html", "<base href=\"http://example.invalid/\"><p>text</p>"},
      {"refresh.html", "<meta http-equiv=refresh content=\"0; url=http://example.invalid/\"><p>text</p>"},
  };
  for (const auto& c : cases) ConvertMarkup(tool, dir, c.name, c.bytes);
  const std::string kept =
      RunProgram({"pdftotext", "-enc", "UTF-8", (dir / "opencomment.pdf").string(), "-"}, 60).out;
  EXPECT_NE(kept.find("before"), std::string::npos) << kept;
  std::string refs = RunProgram({"pdftotext", "-enc", "UTF-8", (dir / "refs.pdf").string(), "-"}, 60).out;
  std::erase_if(refs, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
  EXPECT_EQ(refs, "\ufffd\ufffd\ufffd");
}

}  // namespace
