// A page drawn through the content writer and saved, judged by the outside
// tools: qpdf checks the file, pdftotext reads every text back, mutool's
// raster shows ink where each stroke and text belongs on every rotation,
// pdffonts lists the face that shaped a fallback run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>

#include "pdf/content/content_stream.h"
#include "pdf/pages/resource.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/content/drawing_fixture.h"
#include "tests/pdf/content/writer_fixture.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/pdf/pages/save/save_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using qpdfjudge::Capture;
using savesupport::Quote;
using namespace drawingfixture;

// Removes blanks and line ends, which pdftotext places by layout.
std::string Squeezed(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\n' && c != '\f') out += c;
  return out;
}

TEST(ContentWriterSave, DrawnPageOnEveryRotation) {
  if (testsupport::RunTool("timeout 20 mutool -v") != 0 && testsupport::RunTool("timeout 20 qpdf --version") != 0)
    GTEST_SKIP() << "no judges";
  const fs::path dir = testsupport::MakeTempDir("writer");
  for (int r : {0, 90, 180, 270}) {
    pagefixture::Doc d(pagefixture::OnePage("/MediaBox [0 0 612 792] /Rotate " + std::to_string(r)));
    TgtPDPage* page = d.tree->GetPage(1);
    auto cs = writerfixture::Attach(d.doc, *page);
    Draw(*cs);
    const fs::path out = dir / ("page" + std::to_string(r) + ".pdf");
    savesupport::Save(d, out);
    EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Quote(out)), 0) << r;
    const std::string text = rtl::ToUtf8(rtl::FromUtf8(Capture("timeout 60 pdftotext -enc UTF-8 " + Quote(out) + " -")));
    for (const std::u16string& t : {std::u16string(kHello), std::u16string(u"Clipped"), std::u16string(kUnicode),
                                    std::u16string(u"Second text")})
      EXPECT_NE(Squeezed(text).find(Squeezed(rtl::ToUtf8(t))), std::string::npos) << r << ": " << text;

    const testsupport::PageRaster raster = testsupport::RenderPage(out, 1);
    ASSERT_GT(raster.width, 0);
    const double h = (r == 90 || r == 270) ? 612 : 792;
    const Expected e;
    EXPECT_TRUE(InkIn(raster, h, e.solid, 0xFF0000)) << r;
    EXPECT_TRUE(InkIn(raster, h, e.dashed, 0xFF0000)) << r;
    EXPECT_TRUE(InkIn(raster, h, e.faded, graphics::RGB(127, 207, 127))) << r;
    EXPECT_FALSE(InkIn(raster, h, e.faded, graphics::RGB(0, 160, 0))) << r;  // not opaque
    EXPECT_TRUE(InkIn(raster, h, e.hello)) << r;
    EXPECT_TRUE(InkIn(raster, h, e.angled)) << r;
    EXPECT_TRUE(InkIn(raster, h, e.clipped)) << r;
    EXPECT_TRUE(InkIn(raster, h, e.unicode)) << r;
    EXPECT_TRUE(InkIn(raster, h, e.second)) << r;
    // Nothing strays: above the highest text the page stays blank.
    EXPECT_FALSE(InkIn(raster, h, Box{0, 520, 600, h})) << r;
  }
}

TEST(ContentWriterSave, FallbackRunsGetTheirOwnFaceAndReadBackInOrder) {
  const fs::path dir = testsupport::MakeTempDir("fallback");
  pagefixture::Doc d(pagefixture::OnePage("/MediaBox [0 0 400 200]"));
  TgtPDPage* page = d.tree->GetPage(1);
  auto cs = writerfixture::Attach(d.doc, *page);
  TgtFont font("Arial", 14, {}, graphics::clBlack);
  const std::u16string text = u"abc \u0633\u0644\u0627\u0645";
  cs->UniCodeTextOut(text, font, 20, 150, wmHorizontal, 0);
  EXPECT_EQ(font.Name(), "DejaVu Sans");  // the last run's face
  const fs::path out = dir / "fallback.pdf";
  savesupport::Save(d, out);
  EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Quote(out)), 0);
  const std::string fonts = Capture("timeout 60 pdffonts " + Quote(out));
  // Each face in a composite font of its own, its glyphs embedded.
  for (const char* face : {"DejaVuSans ", "LiberationSans "}) {
    const size_t row = fonts.find(face);
    ASSERT_NE(row, std::string::npos) << fonts;
    EXPECT_NE(fonts.substr(row, fonts.find('\n', row) - row).find("CID TrueType      Identity-H       yes"),
              std::string::npos)
        << fonts;
  }
  // pdftotext orders the line by its own bidi pass and marks the embedding
  // levels; the words come back in reading order.
  std::u16string back = rtl::FromUtf8(Capture("timeout 60 pdftotext -enc UTF-8 " + Quote(out) + " -"));
  std::erase_if(back, [](char16_t c) { return c >= 0x202A && c <= 0x202E; });
  EXPECT_NE(back.find(u"abc"), std::u16string::npos) << rtl::ToUtf8(back);
  EXPECT_NE(back.find(u"\u0633\u0644\u0627\u0645"), std::u16string::npos) << rtl::ToUtf8(back);
}

TEST(ContentWriterSave, TextNoSingleFaceShowsIsWrittenInTheFacesThatHaveItsParts) {
  // Arial has no ideographs and the CJK stand-in no digits: each part goes
  // to a face that has it, and the whole line reads back in order.
  const fs::path dir = testsupport::MakeTempDir("parts");
  pagefixture::Doc d(pagefixture::OnePage("/MediaBox [0 0 400 200]"));
  auto cs = writerfixture::Attach(d.doc, *d.tree->GetPage(1));
  TgtFont font("Arial", 14, {}, graphics::clBlack);
  const std::u16string text = u"\u53EF\u4ECE19\u9875";
  cs->UniCodeTextOut(text, font, 20, 150, wmHorizontal, 0);
  const fs::path out = dir / "parts.pdf";
  savesupport::Save(d, out);
  EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Quote(out)), 0);
  const std::string back = Capture("timeout 60 pdftotext -enc UTF-8 " + Quote(out) + " -");
  EXPECT_NE(Squeezed(back).find(rtl::ToUtf8(text)), std::string::npos) << back;
  const std::string fonts = Capture("timeout 60 pdffonts " + Quote(out));
  for (const char* face : {"DroidSansFallback ", "LiberationSans "})
    EXPECT_NE(fonts.find(face), std::string::npos) << fonts;
}

TEST(ContentWriterSave, NonFiniteArgumentsStillGiveReadableContent) {
  const fs::path dir = testsupport::MakeTempDir("nan");
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  for (int r : {0, 90}) {
    pagefixture::Doc d(pagefixture::OnePage("/MediaBox [0 0 612 792] /Rotate " + std::to_string(r)));
    auto cs = writerfixture::Attach(d.doc, *d.tree->GetPage(1));
    cs->MoveTo(nan, inf);
    cs->LineTo(-inf, nan);
    cs->CurveTo(nan, nan, inf, inf, 1, 2);
    cs->Rectangle(nan, 1, inf, 2);
    cs->SetPenWidth(nan);
    cs->StrokePath();
    TgtFont font("Arial", 12, graphics::FontStyle::fsUnderline, graphics::clBlack);
    cs->TextOut(u"nan", font, nan, inf, wmHorizontal, 0);
    cs->TextOut(u"nan", font, inf, nan, wmHorizontal, 30);
    cs->TextOut(u"nan", font, nan, nan, TgtPDRect(nan, inf, nan, 1), wmHorizontal, 0);
    cs->UniCodeTextOut(u"nan", font, nan, -inf, wmHorizontal, 0);
    const std::string written = writerfixture::Written(*cs);
    EXPECT_EQ(written.find("NAN"), std::string::npos) << written;
    EXPECT_EQ(written.find("INF"), std::string::npos) << written;
    const fs::path out = dir / ("nan" + std::to_string(r) + ".pdf");
    savesupport::Save(d, out);
    const std::string errors = Capture("timeout 60 mutool draw -o /dev/null " + Quote(out) + " 2>&1");
    EXPECT_EQ(errors.find("unknown keyword"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("syntax error"), std::string::npos) << errors;
  }
}

}  // namespace
