#include "docs/readers/pdf_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <regex>
#include <memory>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docs/framework/errors.h"
#include "docs/framework/image_documents.h"
#include "docs/readers/document_classes.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/file_size_limit.h"
#include "tests/docs/readers/pdf_judges.h"
#include "tests/support/pagediff.h"
#include "tests/support/test_support.h"

using namespace framework;
using namespace pdfjudges;
namespace fs = std::filesystem;

namespace pdf_document_test {

// A page of a given pixel size that draws what the test asks and notes the
// size it was asked to draw at.
class ScriptedPage : public TgtBasePage {
 public:
  ScriptedPage(double w, double h, std::function<void(gdi::Canvas&)> draw) : w_(w), h_(h), draw_(std::move(draw)) {}
  bool Add(std::unique_ptr<TgtDocItem>) override { return false; }
  std::vector<TgtDocItem*> GetPageElements() override { return {}; }
  TgtPageSize GetPageSize() override { return {h_, w_}; }
  void Draw(gdi::Canvas& c, int32_t w, int32_t h, int32_t, int32_t, int32_t) override {
    drawnAt = {static_cast<double>(h), static_cast<double>(w)};
    if (draw_) draw_(c);
  }
  TgtPageSize drawnAt;

 private:
  double w_, h_;
  std::function<void(gdi::Canvas&)> draw_;
};

class ScriptedDocument : public TgtBaseDocument {
 public:
  ScriptedPage& AddPage(double w, double h, std::function<void(gdi::Canvas&)> draw = {}) {
    pages.push_back(std::make_unique<ScriptedPage>(w, h, std::move(draw)));
    return *pages.back();
  }
  int32_t GetPageCount() override { return static_cast<int32_t>(pages.size()); }
  TgtPage* GetPage(int32_t i) override {
    return i >= 1 && i <= GetPageCount() ? pages[static_cast<size_t>(i - 1)].get() : nullptr;
  }
  void LoadFromFile(const std::u16string&, const std::u16string&) override {}
  void Assign(TgtBaseDocument&, const std::u16string&) override {}
  std::vector<std::unique_ptr<ScriptedPage>> pages;
};

// Pages 1..n of 100 x n pixels, so that a written page tells its source.
std::unique_ptr<ScriptedDocument> Numbered(int n) {
  auto doc = std::make_unique<ScriptedDocument>();
  for (int i = 1; i <= n; ++i) doc->AddPage(100, 100 * i);
  return doc;
}

graphics::Bitmap Quadrants(int w, int h) {
  graphics::Bitmap b(w, h, graphics::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, y < h / 2 ? (x < w / 2 ? 0x0000FF : 0x00FF00) : (x < w / 2 ? 0xFF0000 : 0x00FFFF));
  return b;
}

std::string Jpeg(const graphics::Bitmap& b) {
  graphics::JpegImage jpeg;
  jpeg.Assign(b);
  rtl::MemoryStream s;
  jpeg.SaveToStream(s);
  return s.Bytes();
}

using readers::TgtxPDFDocument;

// Saves to the file through the output-name event, as the converter does.
void SaveTo(TgtxPDFDocument& doc, const fs::path& file) {
  doc.OnNeedOutputFileName = [file](rtl::Object*, TgtNeedOutputFileNameEventArgs& a) {
    a.FileName = rtl::FromUtf8(file.string());
  };
  doc.Save();
}

std::u16string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.Message();
  }
  return u"(none)";
}

TEST(PdfOutputDocument, PicturesBecomePagesOfTheirOwnSizeWithTheirPixels) {
  const fs::path dir = testsupport::MakeTempDir();
  const std::vector<graphics::Bitmap> pictures = {Quadrants(640, 480), Quadrants(480, 640), Quadrants(1000, 300)};
  TgtxPDFDocument out;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const fs::path jpg = dir / ("p" + std::to_string(i) + ".jpg");
    testsupport::WriteFile(jpg, Jpeg(pictures[i]));
    TgtJPEGHandler picture;
    picture.LoadFromFile(rtl::FromUtf8(jpg.string()), u"");
    out.Assign(picture, u"");
  }
  ASSERT_EQ(out.GetPageCount(), 3);
  // Read back in the document's unit, a page has the picture's pixel size.
  EXPECT_EQ(out.GetPage(2)->GetPageSize(), (TgtPageSize{640, 480}));
  const fs::path pdf = dir / "out.pdf";
  SaveTo(out, pdf);
  EXPECT_TRUE(QpdfClean(pdf));
  EXPECT_EQ(PageSizes(pdf), (std::vector<std::string>{"480 x 360", "360 x 480", "750 x 225"}));
  EXPECT_EQ(Images(pdf), (std::vector<std::string>{"1 640x480", "2 480x640", "3 1000x300"}));

  const testsupport::PageRaster page = testsupport::RenderPage(pdf, 2, testsupport::Renderer::Pdftoppm);
  testsupport::Ppm rendered{page.width, page.height, page.rgb}, source;
  source.width = 480, source.height = 640;
  for (int y = 0; y < 640; ++y)
    for (int x = 0; x < 480; ++x) {
      const graphics::Color c = pictures[1].Pixel(x, y);
      source.rgb += static_cast<char>(c & 0xFF), source.rgb += static_cast<char>(c >> 8 & 0xFF);
      source.rgb += static_cast<char>(c >> 16 & 0xFF);
    }
  const testsupport::PageDiffResult diff = testsupport::PageDiff(rendered, source);
  ASSERT_TRUE(diff.comparable) << page.width << "x" << page.height;
  EXPECT_GE(diff.S, 0.99);
}

TEST(PdfOutputDocument, TextThroughTheRegisteredCanvasIsEmbeddedAsASubset) {
  readers::RegisterDocumentClasses();
  ScriptedDocument source;
  ScriptedPage& page = source.AddPage(794, 1123, [](gdi::Canvas& target) {
    std::unique_ptr<TgtBaseCanvas> canvas = CreateRegisteredCanvas(&target);
    TgtPen pen;
    TgtFont font;
    font.Name = u"Arial";
    font.Size = 24;
    canvas->SetPen(&pen);
    canvas->SetFont(&font);
    canvas->DrawString(u"Hello framework", 96, 96, false);
  });
  TgtxPDFDocument out;
  out.Assign(source, u"");
  EXPECT_EQ(page.drawnAt, (TgtPageSize{1123, 794}));
  const auto& recorded = static_cast<readers::TgtxPDFPage*>(out.GetPage(1))->Metafile();
  EXPECT_EQ(recorded.Width(), 794);
  EXPECT_EQ(recorded.Height(), 1123);
  const fs::path pdf = testsupport::MakeTempDir() / "hello.pdf";
  SaveTo(out, pdf);
  EXPECT_TRUE(QpdfClean(pdf));
  EXPECT_EQ(PageSizes(pdf), std::vector<std::string>{"595.5 x 842.25"});
  EXPECT_NE(Text(pdf).find("Hello framework"), std::string::npos);
  // name, type, encoding, emb, sub: an embedded subset ("ABCDEF+" prefix).
  const std::string fonts = Tool({"pdffonts", pdf.string()});
  const std::regex subset(R"(\n[A-Z]{6}\+\S+ .* yes +yes )");
  EXPECT_TRUE(std::regex_search(fonts, subset)) << fonts;
}

TEST(PdfOutputDocument, RangeChoosesAndOrdersPagesAndSizesKeepTheirFractions) {
  std::unique_ptr<ScriptedDocument> source = Numbered(3);
  // Halves round to the even pixel for the recording; the PDF page keeps them.
  source->AddPage(100.5, 50.5);
  TgtxPDFDocument out;
  std::vector<std::pair<int, int>> ended;
  std::vector<int> begun;
  out.BeginAssignPage = [&](rtl::Object*, TgtBeginCopyPageEventArgs& a) { begun.push_back(a.InputPageNumber); };
  out.EndAssignPage = [&](rtl::Object*, TgtEndCopyPageEventArgs& a) {
    ended.emplace_back(a.InputPageNumber, a.OutputPageNumber);
  };
  out.Assign(*source, u"3,1");
  EXPECT_EQ(begun, (std::vector<int>{3, 1}));
  EXPECT_EQ(ended, (std::vector<std::pair<int, int>>{{3, 1}, {1, 2}}));
  EXPECT_EQ(out.GetPage(1)->GetPageSize(), (TgtPageSize{300, 100}));
  EXPECT_EQ(out.GetPage(2)->GetPageSize(), (TgtPageSize{100, 100}));

  // A second Assign appends: 2 + 3 pages give one file of five.
  out.Assign(*source, u"4, 2-3");
  EXPECT_EQ(source->pages[3]->drawnAt, (TgtPageSize{50, 100}));
  ASSERT_EQ(out.GetPageCount(), 5);
  const fs::path pdf = testsupport::MakeTempDir() / "five.pdf";
  SaveTo(out, pdf);
  EXPECT_EQ(PageSizes(pdf),
            (std::vector<std::string>{"75 x 225", "75 x 75", "75.375 x 37.875", "75 x 150", "75 x 225"}));
}

TEST(PdfOutputDocument, BadRangeRaisesBeforeAnyPage) {
  std::unique_ptr<ScriptedDocument> source = Numbered(3);
  for (const char16_t* range : {u"x", u"0", u"4", u"2-9"}) {
    SCOPED_TRACE(rtl::ToUtf8(range));
    TgtxPDFDocument out;
    int events = 0;
    out.BeginAssignPage = [&](rtl::Object*, TgtBeginCopyPageEventArgs&) { ++events; };
    EXPECT_EQ(ErrorOf([&] { out.Assign(*source, range); }), u"Invalid page range");
    EXPECT_EQ(events, 0);
    EXPECT_EQ(out.GetPageCount(), 0);
  }
}

TEST(PdfOutputDocument, StreamAnsweredGetsThePdfAndNoFileIsMade) {
  std::unique_ptr<ScriptedDocument> source = Numbered(2);
  TgtxPDFDocument out;
  out.Assign(*source, u"");
  const fs::path dir = testsupport::MakeTempDir();
  out.SetOutFilePath(rtl::FromUtf8((dir / "x.pdf").string()));
  rtl::MemoryStream stream;
  out.OnNeedOutputStream = [&](rtl::Object*, TgtNeedOutputStreamEventArgs& a) {
    EXPECT_EQ(a.OutputItem(), oiDocument);
    EXPECT_EQ(a.PageCount(), 2);
    a.OutputStream = &stream;
  };
  EXPECT_TRUE(out.Save());
  EXPECT_TRUE(fs::is_empty(dir));
  const fs::path copy = testsupport::MakeTempDir() / "copy.pdf";
  testsupport::WriteFile(copy, stream.Bytes());
  EXPECT_TRUE(QpdfClean(copy));
  EXPECT_EQ(PageSizes(copy).size(), 2u);
}

TEST(PdfOutputDocument, FailingPageKeepsThePagesBeforeIt) {
  std::unique_ptr<ScriptedDocument> source = Numbered(1);
  source->AddPage(10, 10, [](gdi::Canvas&) { throw rtl::Exception(std::u16string(u"page broke")); });
  source->AddPage(10, 10);
  TgtxPDFDocument out;
  EXPECT_EQ(ErrorOf([&] { out.Assign(*source, u""); }), u"page broke");
  EXPECT_EQ(out.GetPageCount(), 1);
}

TEST(PdfOutputDocument, SaveFailuresWriteNothing) {
  const fs::path dir = testsupport::MakeTempDir();
  testsupport::WriteFile(dir / "file", "not a folder");
  const std::u16string cannotCreate = docengine::EFileCreateError().Message();
  const struct {
    const char* name;
    int pages;
    fs::path target;
    std::u16string error;
  } cases[] = {
      {"no pages", 0, dir / "none.pdf", u"The document has no pages"},
      {"no output named", 1, "", u"No output for the document"},
      {"folder cannot be made", 1, dir / "file" / "sub" / "x.pdf", cannotCreate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ScriptedDocument> source = Numbered(c.pages);
    TgtxPDFDocument out;
    if (c.pages) out.Assign(*source, u"");
    int asked = 0;
    out.OnNeedOutputFileName = [&](rtl::Object*, TgtNeedOutputFileNameEventArgs& a) {
      ++asked;
      a.FileName = rtl::FromUtf8(c.target.string());
    };
    EXPECT_EQ(ErrorOf([&] { out.Save(); }), c.error);
    // A document without pages is refused before it asks for an output.
    EXPECT_EQ(asked, c.pages ? 1 : 0);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(PdfOutputDocument, TruncatedPictureGivesItsDecoderErrorAndNoPage) {
  const fs::path jpg = testsupport::MakeTempDir() / "cut.jpg";
  const std::string whole = Jpeg(Quadrants(64, 48));
  testsupport::WriteFile(jpg, whole.substr(0, whole.size() / 2));
  TgtxPDFDocument out;
  const std::u16string error = ErrorOf([&] {
    TgtJPEGHandler picture;
    picture.LoadFromFile(rtl::FromUtf8(jpg.string()), u"");
    out.Assign(picture, u"");
  });
  EXPECT_NE(error, u"(none)");
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(out.GetPageCount(), 0);
}

TEST(PdfOutputDocument, SaveThatFailsPartWayRemovesItsFile) {
  ScriptedDocument source;
  for (int i = 0; i < 4; ++i)
    source.AddPage(400, 400, [](gdi::Canvas& c) {
      // Many separate shapes: each page's content runs to tens of kilobytes.
      for (int k = 0; k < 2000; ++k) c.Rectangle(k % 397, k / 5 % 397, k % 397 + 3, k / 5 % 397 + 3);
    });
  TgtxPDFDocument out;
  out.Assign(source, u"");
  const fs::path pdf = testsupport::MakeTempDir() / "half.pdf";
  std::u16string error;
  {
    testsupport::FileSizeLimit limit(16 * 1024);
    error = ErrorOf([&] { SaveTo(out, pdf); });
  }
  EXPECT_NE(error, u"(none)");
  EXPECT_FALSE(fs::exists(pdf));
  // The same document saves once there is room.
  SaveTo(out, pdf);
  EXPECT_TRUE(QpdfClean(pdf));
}

TEST(PdfOutputDocument, OpeningAndRegistration) {
  TgtxPDFDocument doc;
  rtl::MemoryStream s(std::string("%PDF-1.4\n"));
  const std::u16string unsupported = u"Opening PDF files is not supported by this document class";
  EXPECT_EQ(ErrorOf([&] { doc.LoadFromFile(u"/tmp/a.pdf", u""); }), unsupported);
  EXPECT_EQ(ErrorOf([&] { doc.LoadFromStream(s, u""); }), unsupported);
  EXPECT_FALSE(doc.IsLoaded());

  TgtXDOCFramework registry;
  readers::RegisterDocumentClasses(registry);
  EXPECT_EQ(registry.LookupDocument(u"/x/A.PDF"), DocumentClassOf<TgtxPDFDocument>());
  EXPECT_EQ(registry.LookupDocument(&s), DocumentClassOf<TgtxPDFDocument>());
  EXPECT_EQ(registry.LookupDocument(u"/x/a.jpeg"), DocumentClassOf<TgtJPEGHandler>());
  // The dialog filters list the PDF row before the pictures' rows.
  const std::u16string save = registry.GetSaveDialogFilterString();
  EXPECT_LT(save.find(u"Portable Document Format|*.pdf|"), save.find(u"TIFF|*.tiff|"));
  EXPECT_EQ(TgtxPDFDocument::GetDocumentType(), dtFixed);
}

}  // namespace pdf_document_test
