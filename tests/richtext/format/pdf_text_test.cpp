// Text drawn for the PDF road: the metafile carries characters, and format
// characters inside a word leave no trace on the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/unicode.h"
#include "richtext/format/win_graphic_interface.h"
#include "tests/support/test_support.h"

namespace richtext {
namespace {

testsupport::PageRaster PdfOfText(TRVGraphicInterface& gi, const std::u16string& s, const std::string& stem) {
  graphics::Metafile page;
  page.SetWidth(300);
  page.SetHeight(80);
  {
    gdi::MetafileCanvas canvas(page);
    canvas.Brush().SetStyle(graphics::bsClear);
    canvas.Font().SetName(u"Arial");
    canvas.Font().SetHeight(-40);
    gi.TextOut(canvas, 10, 10, s.data(), int(s.size()), true, true);
  }
  const std::filesystem::path dir = testsupport::MakeTempDir(stem);
  pdfwriter::TgtPDFEngine engine;
  engine.SetMeasurementUnit(docengine::muPixels);
  engine.Preferences().SetOpenAfterCreate(false);
  engine.SetFileName(rtl::FromUtf8((dir / stem).string()));
  engine.BeginDoc();
  engine.PlayMetafile(0, 0, page);
  engine.EndDoc();
  return testsupport::RenderPage(dir / (stem + ".pdf"), 1);
}

struct InkColumns {
  int count = 0, last = -1;
};

InkColumns Ink(const testsupport::PageRaster& page) {
  InkColumns ink;
  for (int x = 0; x < 300; ++x)
    for (int y = 0; y < 80; ++y)
      if (testsupport::ColorDistance(page.At(x, y), 0xFFFFFF) > 96) {
        ++ink.count;
        ink.last = x;
        break;
      }
  return ink;
}

TEST(PdfText, FormatCharactersLeaveNoMissingGlyphBox) {
  TRVWinGraphicInterface win;
  TRVUniscribeGraphicInterface uniscribe;
  for (TRVGraphicInterface* gi : {static_cast<TRVGraphicInterface*>(&win), static_cast<TRVGraphicInterface*>(&uniscribe)}) {
    // The Greek letter keeps both texts in an embedded face, drawn alike.
    const testsupport::PageRaster plain = PdfOfText(*gi, u"ab\u0394", "plain");
    const testsupport::PageRaster marked = PdfOfText(*gi, u"a\u200B\u2060\uFEFF\u200Eb\u0394", "marked");
    ASSERT_GT(plain.width, 0);
    ASSERT_GT(marked.width, 0);
    // The writer may set the two texts in different font programs, so the
    // pages are compared by the columns that hold ink: a missing-glyph box
    // would add columns, and a format character taking room would move the
    // letters after it.
    const InkColumns a = Ink(plain), b = Ink(marked);
    EXPECT_NEAR(a.count, b.count, 3) << (gi == &win ? "gdi" : "analysis");
    EXPECT_NEAR(a.last, b.last, 2) << (gi == &win ? "gdi" : "analysis");
  }
}

}  // namespace
}  // namespace richtext
