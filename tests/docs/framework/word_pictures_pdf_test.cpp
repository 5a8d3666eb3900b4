// Word pictures and text boxes drawn on test pages, converted to PDF by the
// framework's output document and judged by qpdf, mutool, pdfimages and
// pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_drawings.h"
#include "docs/readers/pdf_document.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"
#include "tests/docs/framework/picture_files.h"
#include "tests/docs/framework/support/items_document.h"
#include "tests/docs/framework/support/items_pdf.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

using namespace framework;
using framework::test::ItemsDocument;
using framework::test::ItemsPage;
using framework::test::SaveItemsAsPdf;
namespace pf = framework::picturefiles;

namespace word_pictures_pdf_test {

constexpr int kToolSeconds = 60;
// 0x00BBGGRR, as the page rasters give them.
constexpr uint32_t cRed = 0x0000FF, cGreen = 0x00FF00, cBlue = 0xFF0000, cYellow = 0x00FFFF, cWhite = 0xFFFFFF;

// An EMF of 200 x 100 pixels: a framed rectangle and "Logo" in Arial.
std::string LogoEmf() {
  graphics::Metafile m;
  m.SetWidth(200);
  m.SetHeight(100);
  {
    gdi::MetafileCanvas canvas(m);
    canvas.Rectangle(2, 2, 198, 98);
    canvas.Font().SetName(u"Arial");
    canvas.Font().SetSize(20);
    canvas.TextOut(40, 30, u"Logo");
  }
  rtl::MemoryStream s;
  m.SaveToStream(s);
  return s.Bytes();
}

template <class T>
T* Place(ItemsPage& page, std::unique_ptr<T> item, int32_t x, int32_t y, int32_t w, int32_t h) {
  item->SetX(x);
  item->SetY(y);
  item->SetWidth(w);
  item->SetHeight(h);
  T* raw = item.get();
  page.Add(std::move(item));
  return raw;
}

class WordPicturesPdf : public ::testing::Test {
 protected:
  // Page 1: a PNG picture; page 2: pictures of a resource collection;
  // page 3: a metafile picture; page 4: pictures without usable data;
  // page 5: text boxes.
  static void SetUpTestSuite() {
    RegisterCanvasClass(&MakeVCLCanvas);
    rtl::MemoryStream png(pf::Png(pf::Quadrants(40, 20)));
    rtl::MemoryStream emf(LogoEmf());
    rtl::MemoryStream corrupt(std::string("\x89PNG\r\n\x1a\n garbage that is no picture", 36));
    TgtResourceCollection resources;
    auto red = std::make_unique<TgtImageResource>(u"pic");
    red->SetResourceStream(std::make_unique<rtl::MemoryStream>(pf::Jpeg(pf::Solid(16, 16, cRed))));
    red->SetImageFormat(ifJPEG);
    auto green = std::make_unique<TgtImageResource>(u"other");
    green->SetResourceStream(std::make_unique<rtl::MemoryStream>(pf::Jpeg(pf::Solid(16, 16, cGreen))));
    auto inFile = std::make_unique<TgtImageResource>(u"file");
    inFile->SetResourceFile(u"/nonexistent/picture.png");
    const int32_t redId = red->ResourceId(), greenId = green->ResourceId();
    resources.AddResource(std::move(red));
    resources.AddResource(std::move(green));
    resources.AddResource(std::move(inFile));

    TgtRunProperties props;
    std::vector<std::unique_ptr<TgtDocItem>> laidOut;
    laidOut.push_back(std::make_unique<TgtTextitem>(u"Alpha line", &props));
    laidOut.push_back(std::make_unique<TgtTextitem>(u"Beta line", &props));
    laidOut[0]->SetX(40), laidOut[0]->SetY(40);
    laidOut[1]->SetX(40), laidOut[1]->SetY(60);

    ItemsDocument doc;
    ItemsPage& first = doc.AddPage(400, 300);
    auto picture = std::make_unique<TgtWordImage>(&png);
    picture->SetPositionX(50);
    picture->SetPositionY(60);
    picture->SetWidth(200);
    picture->SetHeight(100);
    first.Add(std::move(picture));

    ItemsPage& second = doc.AddPage(400, 300);
    TgtWordImage* byBoth = Place(second, std::make_unique<TgtWordImage>(&resources), 20, 20, 100, 50);
    byBoth->SetResourceName(u"pic");
    byBoth->SetResourceId(redId);
    TgtWordImage* nameWins = Place(second, std::make_unique<TgtWordImage>(&resources), 220, 20, 100, 50);
    nameWins->SetResourceName(u"pic");
    nameWins->SetResourceId(greenId);
    Place(second, std::make_unique<TgtWordImage>(&resources), 20, 150, 100, 50)->SetResourceId(greenId);

    ItemsPage& third = doc.AddPage(300, 200);
    Place(third, std::make_unique<TgtWordImage>(&emf), 20, 20, 200, 100);

    ItemsPage& fourth = doc.AddPage(300, 200);
    TgtWordImage* missing = Place(fourth, std::make_unique<TgtWordImage>(&resources), 10, 10, 280, 180);
    missing->SetResourceName(u"absent");
    Place(fourth, std::make_unique<TgtWordImage>(&resources), 10, 10, 280, 180)->SetResourceName(u"file");
    Place(fourth, std::make_unique<TgtWordImage>(&corrupt), 10, 10, 280, 180);
    Place(fourth, std::make_unique<TgtWordImage>(u"/nonexistent/b.png"), 10, 10, 280, 180);

    ItemsPage& fifth = doc.AddPage(400, 300);
    auto box = std::make_unique<TgtTextBox>();
    box->Add(std::make_unique<TgtTextitem>(u"Hidden", &props));
    for (const auto& item : laidOut) box->LayoutedDocItems().push_back(item.get());
    Place(fifth, std::move(box), 30, 30, 200, 60);
    auto notLaidOut = std::make_unique<TgtTextBox>();
    notLaidOut->Add(std::make_unique<TgtTextitem>(u"Unseen", &props));
    Place(fifth, std::move(notLaidOut), 30, 150, 200, 60);

    pdf = new std::filesystem::path(SaveItemsAsPdf(doc, "pictures"));
  }
  static void TearDownTestSuite() {
    delete pdf;
    RegisterCanvasClass(nullptr);
  }

  static std::filesystem::path* pdf;
};

std::filesystem::path* WordPicturesPdf::pdf = nullptr;

std::string Tool(const std::vector<std::string>& argv) {
  return testsupport::RunProgram(argv, kToolSeconds, testsupport::Stderr::Merge).out;
}

std::string PageText(const std::filesystem::path& pdf, int page) {
  const std::string p = std::to_string(page);
  return Tool({"pdftotext", "-f", p, "-l", p, pdf.string(), "-"});
}

struct Spot {
  int x, y;
  uint32_t colour;
};

void ExpectColours(const testsupport::PageRaster& page, const std::vector<Spot>& spots, int tolerance) {
  for (const Spot& s : spots)
    EXPECT_LT(testsupport::ColorDistance(page.At(s.x, s.y), s.colour), tolerance)
        << "at " << s.x << "," << s.y << std::hex << " got " << page.At(s.x, s.y);
}

TEST_F(WordPicturesPdf, FileIsClean) {
  ASSERT_TRUE(std::filesystem::exists(*pdf));
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf->string()}, kToolSeconds).code, 0);
}

TEST_F(WordPicturesPdf, PictureIsScaledIntoItsBoxWithWhiteAround) {
  const testsupport::PageRaster page = testsupport::RenderPage(*pdf, 1);
  ASSERT_GT(page.width, 0);
  // The 40 x 20 quadrants fill (50, 60)-(250, 160).
  ExpectColours(page,
                {{55, 65, cRed}, {145, 105, cRed}, {155, 65, cGreen}, {245, 105, cGreen}, {55, 155, cBlue},
                 {145, 115, cBlue}, {245, 155, cYellow}, {155, 115, cYellow}},
                40);
  ExpectColours(page, {{46, 110, cWhite}, {254, 110, cWhite}, {150, 56, cWhite}, {150, 164, cWhite}}, 10);

  std::istringstream list(Tool({"pdfimages", "-f", "1", "-l", "1", "-list", pdf->string()}));
  std::string line;
  bool listed = false;
  while (std::getline(list, line)) listed |= std::regex_search(line, std::regex(R"(^\s*1\s+\d+\s+image\s)"));
  EXPECT_TRUE(listed) << list.str();
}

TEST_F(WordPicturesPdf, ResourcePicturesAreFoundByNameBeforeId) {
  const testsupport::PageRaster page = testsupport::RenderPage(*pdf, 2);
  ASSERT_GT(page.width, 0);
  ExpectColours(page, {{70, 45, cRed}, {270, 45, cRed}, {70, 175, cGreen}, {200, 175, cWhite}}, 40);
}

TEST_F(WordPicturesPdf, MetafilePictureKeepsItsText) {
  EXPECT_NE(PageText(*pdf, 3).find("Logo"), std::string::npos);
}

TEST_F(WordPicturesPdf, PicturesWithoutUsableDataDrawNothing) {
  const testsupport::PageRaster page = testsupport::RenderPage(*pdf, 4);
  ASSERT_GT(page.width, 0);
  for (int y = 5; y < 200; y += 10)
    for (int x = 5; x < 300; x += 10)
      ASSERT_LT(testsupport::ColorDistance(page.At(x, y), cWhite), 10) << x << "," << y;
}

TEST_F(WordPicturesPdf, TextBoxDrawsItsLaidOutLinesOnly) {
  const std::string text = PageText(*pdf, 5);
  EXPECT_NE(text.find("Alpha line"), std::string::npos) << text;
  EXPECT_NE(text.find("Beta line"), std::string::npos) << text;
  EXPECT_EQ(text.find("Hidden"), std::string::npos) << text;
  EXPECT_EQ(text.find("Unseen"), std::string::npos) << text;
}

}  // namespace word_pictures_pdf_test
