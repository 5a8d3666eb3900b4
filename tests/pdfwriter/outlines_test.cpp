#include <gtest/gtest.h>

#include <filesystem>

#include "pdfwriter/pdf_engine.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test_helpers::Count;
using test_helpers::Output;
using test_helpers::Q;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::WriteFile;

TEST(Outlines, LevelsCountsDestinationsAndLinks) {
  const fs::path dir = testsupport::MakeTempDir("outlines");
  test_helpers::LetterPixelEngine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "out").string()));
  engine.BeginDoc();
  engine.NewPage();
  engine.NewPage();
  const int a = engine.AddTOCItem(u"A", -1, 1, 100);
  engine.AddTOCItem(u"B", -1, 2, 200);
  engine.AddTOCItem(u"C (web)", -1, u"  https://example.org/c  ");
  engine.AddTOCItem(u"S03", a, 3, 50);
  EXPECT_EQ(engine.AddTOCItem(u"no such page", -1, 4, 0), -1);
  engine.EndDoc();
  const fs::path file = dir / "out.pdf";
  const std::string pdf = ReadFile(file);
  EXPECT_EQ(RunTool("qpdf --check " + Q(file)), 0);

  const std::string tree = Output("mutool show " + Q(file) + " outline");
  const size_t pa = tree.find("\"A\""), ps = tree.find("\"S03\""), pb = tree.find("\"B\""), pc = tree.find("C (web)");
  ASSERT_NE(pa, std::string::npos) << tree;
  ASSERT_NE(ps, std::string::npos) << tree;
  EXPECT_LT(pa, ps);
  EXPECT_LT(ps, pb);
  EXPECT_LT(pb, pc);
  const std::string json = Output("qpdf --json --json-key=outlines " + Q(file));
  EXPECT_NE(json.find("\"title\": \"S03\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"destpageposfrom1\": 3"), std::string::npos) << json;

  // The root counts the three top-level items; A holds S03 (open: A is top-level).
  EXPECT_NE(pdf.find("/Count 3\r\n"), std::string::npos);
  EXPECT_NE(pdf.find("/Count 1\r\n"), std::string::npos);
  const size_t web = pdf.find("/Title <FEFF0043");
  ASSERT_NE(web, std::string::npos);
  const std::string webItem = pdf.substr(web, pdf.find("endobj", web) - web);
  EXPECT_NE(webItem.find("/A <</S /URI /URI<" + std::string("68747470733A2F2F6578616D706C652E6F72672F63") + "> >>"),
            std::string::npos)
      << webItem;
  EXPECT_EQ(webItem.find("/Dest"), std::string::npos);
  EXPECT_EQ(Count(pdf, "/XYZ"), 3u);
}

TEST(Outlines, ItemOfAPageNeverStartedHasNoTarget) {
  const fs::path dir = testsupport::MakeTempDir("outlines");
  test_helpers::LetterPixelEngine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "out").string()));
  engine.SetPagesToRender(u"1");
  engine.BeginDoc();
  engine.NewPage();
  engine.AddTOCItem(u"one", -1, 1, 0);
  engine.AddTOCItem(u"two", -1, 2, 0);  // recorded, never rendered
  engine.EndDoc();
  const std::string pdf = ReadFile(dir / "out.pdf");
  EXPECT_EQ(RunTool("qpdf --check " + Q(dir / "out.pdf")), 0);
  const size_t two = pdf.find("/Title <FEFF00740077006F>");
  ASSERT_NE(two, std::string::npos);
  const std::string item = pdf.substr(two, pdf.find("endobj", two) - two);
  EXPECT_EQ(item.find("/Dest"), std::string::npos) << item;
  EXPECT_EQ(item.find("/A "), std::string::npos) << item;
  EXPECT_EQ(Count(pdf, "/XYZ"), 1u);
}

TEST(Attachments, EmbeddedFilesListAndExtractIdentically) {
  const fs::path dir = testsupport::MakeTempDir("attach");
  const fs::path src = dir / "src";
  fs::create_directories(src);
  std::string binary(5000, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 31);
  WriteFile(src / "data.bin", binary);
  WriteFile(src / "a(b).txt", "parenthesised\r\nname\\");
  WriteFile(src / "early.txt", "given before the document");

  test_helpers::LetterPixelEngine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "att").string()));
  const std::u16string folder = rtl::FromUtf8(src.string());
  engine.AttachFile(folder, u"early.txt");  // forgotten by BeginDoc
  engine.BeginDoc();
  engine.AttachFile(folder, u"data.bin", u"Binary (raw) data");
  engine.AttachFile(folder, u"a(b).txt");
  engine.AttachFile(folder, u"missing.txt");  // left out
  engine.AttachFile(folder, u"data.bin", u"");  // an empty description adds nothing
  engine.EndDoc();
  const fs::path file = dir / "att.pdf";
  EXPECT_EQ(RunTool("qpdf --check " + Q(file)), 0);

  const std::string list = Output("pdfdetach -list " + Q(file));
  EXPECT_NE(list.find("2 embedded files"), std::string::npos) << list;
  EXPECT_NE(list.find("data.bin"), std::string::npos) << list;
  EXPECT_NE(list.find("a(b).txt"), std::string::npos) << list;
  EXPECT_EQ(list.find("early.txt"), std::string::npos) << list;
  const fs::path out = dir / "saved";
  fs::create_directories(out);
  EXPECT_EQ(RunTool("pdfdetach -saveall -o " + Q(out) + " " + Q(file)), 0);
  EXPECT_EQ(ReadFile(out / "data.bin"), binary);
  EXPECT_EQ(ReadFile(out / "a(b).txt"), ReadFile(src / "a(b).txt"));
  const std::string pdf = ReadFile(file);
  EXPECT_NE(pdf.find("/Desc(Binary \\(raw\\) data)"), std::string::npos);
  EXPECT_NE(pdf.find("/F(a\\(b\\).txt)"), std::string::npos);
  EXPECT_EQ(Count(pdf, "/Desc"), 1u);
}

graphics::Bitmap Solid(int width, int height, graphics::Color colour) {
  graphics::Bitmap bitmap(width, height, graphics::pf24bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, colour);
  return bitmap;
}

// The thumbnail object number of each page, in page order (0: none).
std::vector<int> Thumbs(const std::string& pdf) {
  std::vector<int> numbers;
  for (size_t at = pdf.find("/Type/Page/"); at != std::string::npos; at = pdf.find("/Type/Page/", at + 1)) {
    const std::string page = pdf.substr(at, pdf.find("endobj", at) - at);
    const size_t thumb = page.find("/Thumb ");
    numbers.push_back(thumb == std::string::npos ? 0 : std::stoi(page.substr(thumb + 7)));
  }
  return numbers;
}

TEST(Thumbnails, SharedForEqualPictureAndSettingsOnly) {
  const fs::path dir = testsupport::MakeTempDir("thumbs");
  test_helpers::LetterPixelEngine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "th").string()));
  engine.Preferences().SetUseImagesAsResources(true);
  engine.BeginDoc();
  engine.ImageSettings().SetOutputImageFormat(docengine::ifBMP);
  const graphics::Bitmap red = Solid(24, 16, 0x0000FF);
  engine.AddThumbnailImage(red, 1);
  engine.AddThumbnailImage(graphics::Bitmap(red), 2);  // an equal copy: the same resource
  engine.ImageSettings().SetOutputImageFormat(docengine::ifJPEG);
  engine.ImageSettings().SetJPEGQuality(75);
  engine.AddThumbnailImage(red, 3);
  engine.ImageSettings().SetJPEGQuality(90);
  engine.AddThumbnailImage(red, 4);
  engine.AddThumbnailImage(-1, 5);  // no picture: no thumbnail
  engine.ImageSettings().SetOutputImageFormat(docengine::ifCCITT4);
  engine.AddThumbnailImage(red, 6);  // not a thumbnail format
  engine.ImageSettings().SetOutputImageFormat(docengine::ifBMP);
  engine.AddThumbnailImage(Solid(8, 8, 0xFF0000), 7);
  engine.AddThumbnailImage(red, 7);  // replaces the blue one
  for (int i = 1; i < 7; ++i) engine.NewPage();
  engine.EndDoc();
  const fs::path file = dir / "th.pdf";
  const std::string pdf = ReadFile(file);
  EXPECT_EQ(RunTool("qpdf --check " + Q(file)), 0);

  const std::vector<int> t = Thumbs(pdf);
  ASSERT_EQ(t.size(), 7u);
  EXPECT_GT(t[0], 0);
  EXPECT_EQ(t[1], t[0]);
  EXPECT_GT(t[2], 0);
  EXPECT_GT(t[3], 0);
  EXPECT_NE(t[2], t[0]);
  EXPECT_NE(t[3], t[2]);
  EXPECT_EQ(t[4], 0);
  EXPECT_EQ(t[5], 0);
  EXPECT_EQ(t[6], t[0]);  // the red BMP again
  EXPECT_EQ(Count(pdf, "/ColorSpace /DeviceRGB /BitsPerComponent 8 "), 3u);

  const std::string bmp = test_helpers::Dictionary(pdf, t[0]);
  EXPECT_NE(bmp.find("/Width 24/Height 16/"), std::string::npos) << bmp;
  EXPECT_NE(bmp.find("/Filter/FlateDecode"), std::string::npos) << bmp;
  std::string rgb;
  for (int i = 0; i < 24 * 16; ++i) rgb += "\xFF\x00\x00"s;
  EXPECT_EQ(testsupport::Inflate(test_helpers::StreamData(pdf, t[0])), rgb);
  for (int n : {t[2], t[3]}) {
    EXPECT_NE(test_helpers::Dictionary(pdf, n).find("/Filter/DCTDecode"), std::string::npos);
    EXPECT_EQ(test_helpers::StreamData(pdf, n).rfind("\xFF\xD8", 0), 0u);
  }
}

TEST(Thumbnails, PagesWrittenOneAtATimeKeepTheFirstThumbnail) {
  const fs::path dir = testsupport::MakeTempDir("thumbs");
  test_helpers::LetterPixelEngine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "th").string()));
  engine.Preferences().SetProcessAfterEachPage(true);
  engine.BeginDoc();
  engine.AddThumbnailImage(Solid(4, 4, 0x00FF00), 1);
  engine.AddThumbnailImage(Solid(6, 6, 0xFF0000), 1);
  engine.EndDoc();
  const std::string pdf = ReadFile(dir / "th.pdf");
  EXPECT_EQ(RunTool("qpdf --check " + Q(dir / "th.pdf")), 0);
  const std::vector<int> t = Thumbs(pdf);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_NE(test_helpers::Dictionary(pdf, t[0]).find("/Width 4/Height 4/"), std::string::npos);
}

}  // namespace
}  // namespace pdfwriter
