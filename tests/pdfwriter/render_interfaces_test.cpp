// HTML-style paged metafiles and rich-text pages through the render
// interfaces into the PDF writer, judged by the outside tools.
#include "docengine/render_interfaces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/font.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/docengine/emf_builder.h"
#include "tests/pdfwriter/written_pdf.h"

namespace pdfwriter {
namespace {

using namespace test_helpers;
namespace fs = std::filesystem;

std::unique_ptr<graphics::Metafile> TextPage(int width, int height, const std::u16string& text) {
  auto metafile = std::make_unique<graphics::Metafile>();
  metafile->SetWidth(width);
  metafile->SetHeight(height);
  gdi::MetafileCanvas canvas(*metafile);
  graphics::Font font;
  font.SetName(u"Arial");
  font.SetSize(24);
  canvas.SetFont(font);
  canvas.TextOut(40, 40, text);
  canvas.Rectangle(40, 120, 300, 200);
  return metafile;
}

// Records of no known kind, and a rectangle too short to hold its bounds.
std::unique_ptr<graphics::Metafile> GarbagePage() {
  const std::string bytes =
      emftest::EmfBuilder().Frame(0, 0, 10000, 10000).Rec(0x7777, {1, 2, 3}).Rec(43, {5}).Build();
  rtl::MemoryStream stream(bytes);
  auto metafile = std::make_unique<graphics::Metafile>();
  metafile->LoadFromStream(stream);
  return metafile;
}

class ListViewer : public docengine::TgtPagedMetafileSource {
 public:
  std::function<std::unique_ptr<docengine::TgtMetafileList>(int, int)> make;
  void LoadFromFile(const std::u16string&) override {}
  docengine::TSize FullDisplaySize(int width) override { return {width, 100}; }
  void SetDefBackground(graphics::Color) override {}
  std::unique_ptr<docengine::TgtMetafileList> MakePagedMetaFiles(int width, int height) override {
    return make(width, height);
  }
};

// The page count pdfinfo reads; -1 when it reads none.
int PdfInfoPages(const fs::path& path) {
  const std::string info = Output("pdfinfo " + Q(path));
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

struct Target {
  fs::path dir = testsupport::MakeTempDir();
  LetterPixelEngine engine;
  fs::path path = dir / "out.pdf";
  Target() {
    engine.SetFileName(rtl::FromUtf8((dir / "out").string()));
    engine.SetFileExtension(u"pdf");
  }
};

TEST(PDFRenderInterfaces, HtmlPagesBecomeAValidDocument) {
  Target t;
  docengine::TgtHtmlViewInterface html;
  html.SetEngine(&t.engine);
  ListViewer viewer;
  viewer.make = [](int w, int h) {
    auto list = std::make_unique<docengine::TgtMetafileList>();
    list->push_back(TextPage(w, h, u"Page one"));
    list->push_back(TextPage(w, h, u"Page two"));
    return list;
  };
  html.RenderDocument(viewer);
  ASSERT_TRUE(fs::exists(t.path));
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(t.path) + " >/dev/null"), 0);
  EXPECT_EQ(PdfInfoPages(t.path), 2);
  const std::string text = Output("pdftotext " + Q(t.path) + " -");
  const size_t one = text.find("Page one"), two = text.find("Page two");
  ASSERT_NE(one, std::string::npos) << text;
  ASSERT_NE(two, std::string::npos) << text;
  EXPECT_LT(one, two);
}

TEST(PDFRenderInterfaces, EmptyAndDamagedPagesKeepWhatReplays) {
  Target t;
  docengine::TgtHtmlViewInterface html;
  html.SetEngine(&t.engine);
  ListViewer viewer;
  viewer.make = [](int w, int h) {
    auto list = std::make_unique<docengine::TgtMetafileList>();
    list->push_back(std::make_unique<graphics::Metafile>());
    list->push_back(GarbagePage());
    list->push_back(TextPage(w, h, u"Page three"));
    return list;
  };
  html.RenderDocument(viewer);
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(t.path) + " >/dev/null"), 0);
  EXPECT_EQ(PdfInfoPages(t.path), 3);
  EXPECT_NE(Output("pdftotext " + Q(t.path) + " -").find("Page three"), std::string::npos);
}

class FailingHelper : public docengine::TgtRichTextReportHelper {
 public:
  int pages = 0;
  void SetMetafileCompatibility(bool) override {}
  void Init(gdi::Canvas&, int) override {}
  void FormatNextPage(int) override { pages = std::min(pages + 1, 3); }
  int PagesCount() const override { return pages; }
  void DrawPage(int page, gdi::Canvas& canvas, bool, int) override {
    canvas.TextOut(10, 10, u"drawn");
    if (page == 2) throw rtl::Exception(std::u16string(u"page failed"));
  }
};

TEST(PDFRenderInterfaces, FailedRenderingLeavesNoFile) {
  Target t;
  docengine::TgtDuvoZareInterface rich;
  rich.SetEngine(&t.engine);
  FailingHelper helper;
  EXPECT_THROW(rich.RenderDocument(helper), rtl::Exception);
  EXPECT_FALSE(fs::exists(t.path));
  EXPECT_FALSE(t.engine.IsDocumentStarted());
  // The engine makes the next document as usual.
  ListViewer viewer;
  viewer.make = [](int w, int h) {
    auto list = std::make_unique<docengine::TgtMetafileList>();
    list->push_back(TextPage(w, h, u"Again"));
    return list;
  };
  docengine::TgtHtmlViewInterface html;
  html.SetEngine(&t.engine);
  html.RenderDocument(viewer);
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(t.path) + " >/dev/null"), 0);
}

}  // namespace
}  // namespace pdfwriter
