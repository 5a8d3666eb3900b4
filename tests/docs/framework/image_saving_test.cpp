// Documents of any class converted into picture files, judged by the
// outside tools and read back by our own decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "docs/framework/converter.h"
#include "docs/framework/image_documents.h"
#include "docs/framework/text_document.h"
#include "docs/readers/document_classes.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/png.h"
#include "platform/raster/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/framework/picture_files.h"
#include "tests/docs/readers/file_size_limit.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace image_saving_test {

using namespace framework;
using namespace framework::picturefiles;
namespace fs = std::filesystem;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

std::vector<std::string> Names(const TgtOutputFileList& list) {
  std::vector<std::string> out;
  if (list)
    for (int i = 0; i < list->Count(); ++i) out.push_back(rtl::ToUtf8(list->Strings(i)));
  return out;
}

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> out;
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::u16string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.Message();
  }
  return u"(none)";
}

// The file as our decoders read it (BMP, PNG, JPEG or TIFF).
raster::Bitmap Decoded(const fs::path& file) { return raster::Bitmap(U(file)); }

int Luminance(raster::Color c) { return (c.GetR() + c.GetG() + c.GetB()) / 3; }

// The darkest pixel of the area x0 <= x < x1, y0 <= y < y1.
int Darkest(const raster::Bitmap& b, int x0, int y0, int x1, int y1) {
  int darkest = 255;
  for (int y = y0; y < std::min(y1, b.GetHeight()); ++y)
    for (int x = x0; x < std::min(x1, b.GetWidth()); ++x) darkest = std::min(darkest, Luminance(b.GetPixel(x, y)));
  return darkest;
}

struct Registered {
  Registered() { readers::RegisterDocumentClasses(); }
};

// Three lines of text: one page of 793.33 x 1122.67 pixels, black lines at
// the top left.
fs::path ThreeLineText(const fs::path& dir) {
  testsupport::WriteFile(dir / "letter.txt", "Dear reader,\nthese are three lines\nof plain text.\n");
  return dir / "letter.txt";
}

TEST(ImageOutput, TextBecomesOnePictureOfEachFormat) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  const fs::path text = ThreeLineText(dir);
  const fs::path out = dir / "out";
  // 4/3 of the text page's pixels; the lines lie within (10, 10)-(300, 60).
  const auto picture = [](const fs::path& file) {
    const raster::Bitmap b = Decoded(file);
    EXPECT_EQ(b.GetWidth(), 1058);
    EXPECT_EQ(b.GetHeight(), 1497);
    EXPECT_LT(Darkest(b, 10, 10, 300, 60), 80);
    EXPECT_GT(Darkest(b, 0, 70, b.GetWidth(), b.GetHeight()), 245);
    EXPECT_GT(Darkest(b, 320, 0, b.GetWidth(), 70), 245);
  };
  const struct {
    std::u16string format;
    std::string name;
    std::function<void(const fs::path&)> judge;
  } cases[] = {
      {u".png", "letter.png",
       [&](const fs::path& f) {
         EXPECT_EQ(testsupport::RunProgram({"pngcheck", f.string()}, 30).code, 0);
         picture(f);
       }},
      {u".jpg", "letter.jpg",
       [&](const fs::path& f) {
         EXPECT_EQ(testsupport::RunProgram({"djpeg", "-outfile", "/dev/null", f.string()}, 30).code, 0);
         picture(f);
       }},
      {u".bmp", "letter.bmp",
       [&](const fs::path& f) {
         // Read back by the picture classes, pixel for pixel the PNG's.
         graphics::Bitmap bmp, fromPng;
         rtl::MemoryStream bmpBytes(testsupport::ReadFile(f)), pngBytes(testsupport::ReadFile(out / "letter.png"));
         bmp.LoadFromStream(bmpBytes);
         graphics::PngImage png;
         png.LoadFromStream(pngBytes);
         fromPng.Assign(png);
         ASSERT_EQ(bmp.Width(), fromPng.Width());
         ASSERT_EQ(bmp.Height(), fromPng.Height());
         int differing = 0;
         for (int y = 0; y < bmp.Height(); ++y)
           for (int x = 0; x < bmp.Width(); ++x) differing += bmp.Pixel(x, y) != fromPng.Pixel(x, y);
         EXPECT_EQ(differing, 0);
       }},
      {u".tiff", "letter_1.tiff",
       [&](const fs::path& f) {
         const testsupport::ProgramRun info = testsupport::RunProgram({"tiffinfo", f.string()}, 30);
         EXPECT_EQ(info.code, 0);
         const std::regex directory("TIFF Directory at offset");
         EXPECT_EQ(std::distance(std::sregex_iterator(info.out.begin(), info.out.end(), directory),
                                 std::sregex_iterator()),
                   1);
         picture(f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TgtDocumentConverter converter;
    EXPECT_EQ(Names(converter.ConvertToFile(U(text), c.format, U(out), u"", u"")),
              std::vector<std::string>{(out / c.name).string()});
    c.judge(out / c.name);
  }
  EXPECT_EQ(Listing(out), (std::vector<std::string>{"letter.bmp", "letter.jpg", "letter.png", "letter_1.tiff"}));
}

TEST(ImageOutput, MetafileOutputComesBackAsTheSamePage) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  const fs::path text = ThreeLineText(dir);
  TgtDocumentConverter converter;
  ASSERT_EQ(Names(converter.ConvertToFile(U(text), u".png", U(dir), u"", u"")).size(), 1u);
  ASSERT_EQ(Names(converter.ConvertToFile(U(text), u".emf", U(dir), u"", u"")),
            std::vector<std::string>{(dir / "letter.emf").string()});

  // The header's frame is the page: 1058 x 1497 pixels.
  graphics::Metafile emf;
  rtl::MemoryStream bytes(testsupport::ReadFile(dir / "letter.emf"));
  emf.LoadFromStream(bytes);
  EXPECT_TRUE(emf.HoldsEmf());
  EXPECT_EQ(emf.Width(), 1058);
  EXPECT_EQ(emf.Height(), 1497);
  TgtMetaFileHandler loaded;
  loaded.LoadFromFile(U(dir / "letter.emf"), u"");
  ASSERT_EQ(loaded.GetPageCount(), 1);
  EXPECT_EQ(loaded.GetPage(1)->GetPageSize().Width, 1058);
  EXPECT_EQ(loaded.GetPage(1)->GetPageSize().Height, 1497);

  // Written as PDF and drawn at 96 dpi, it is the PNG within 2 levels.
  ASSERT_EQ(Names(converter.ConvertToFile(U(dir / "letter.emf"), u".pdf", U(dir), u"", u"")).size(), 1u);
  const testsupport::PageRaster page = testsupport::RenderPage(dir / "letter.pdf", 1);
  const raster::Bitmap png = Decoded(dir / "letter.png");
  ASSERT_EQ(page.width, png.GetWidth());
  ASSERT_EQ(page.height, png.GetHeight());
  double total = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      const uint32_t rendered = page.At(x, y);
      const raster::Color argb = png.GetPixel(x, y);
      total += std::abs(int(rendered & 0xFF) - argb.GetR()) + std::abs(int(rendered >> 8 & 0xFF) - argb.GetG()) +
               std::abs(int(rendered >> 16 & 0xFF) - argb.GetB());
    }
  EXPECT_LT(total / (3.0 * page.width * page.height), 2.0);
}

TEST(ImageOutput, FramesBecomeNumberedPicturesAndRangesPickThem) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  testsupport::WriteFile(dir / "scan.tif", Tiff({{90, 60}, {30, 45}, {300, 3}}));
  TgtDocumentConverter converter;
  std::vector<std::string> events;
  converter.OnBeginPage = [&](rtl::Object*, TgtBeginpageEventArgs& a) {
    events.push_back("begin " + std::to_string(a.InputPageNumber));
  };
  converter.OnEndPage = [&](rtl::Object*, TgtEndPageEventArgs& a) {
    events.push_back("end " + std::to_string(a.InputPageNumber) + " as " + std::to_string(a.OutputPageNumber));
  };

  EXPECT_EQ(Names(converter.ConvertToFile(U(dir / "scan.tif"), u".png", U(dir / "all"), u"page", u"")),
            (std::vector<std::string>{(dir / "all" / "page_1.png").string(), (dir / "all" / "page_2.png").string(),
                                      (dir / "all" / "page_3.png").string()}));
  const struct {
    const char* name;
    int width, height;
  } frames[] = {{"page_1.png", 120, 80}, {"page_2.png", 40, 60}, {"page_3.png", 400, 4}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.name);
    const raster::Bitmap b = Decoded(dir / "all" / f.name);
    EXPECT_EQ(b.GetWidth(), f.width);
    EXPECT_EQ(b.GetHeight(), f.height);
  }
  // Drawn into the larger bitmap: the frame's quadrants keep their colours
  // (red at the top left, yellow at the bottom right).
  const raster::Bitmap first = Decoded(dir / "all" / "page_1.png");
  EXPECT_EQ(first.GetPixel(10, 10), raster::Color(255, 0, 0));
  EXPECT_EQ(first.GetPixel(110, 70), raster::Color(255, 255, 0));

  // One page chosen: one picture without a page number.
  events.clear();
  EXPECT_EQ(Names(converter.ConvertToFile(U(dir / "scan.tif"), u".png", U(dir / "two"), u"page", u"2")),
            std::vector<std::string>{(dir / "two" / "page.png").string()});
  EXPECT_EQ(events, (std::vector<std::string>{"begin 2", "end 2 as 1"}));
  EXPECT_EQ(Decoded(dir / "two" / "page.png").GetWidth(), 40);
}

TEST(ImageOutput, AssignCountsTheStoredPagesAndStreamsTakeEveryPage) {
  Registered registered;
  TgtTIFFHandler source;
  rtl::MemoryStream tiff(Tiff({{30, 30}, {60, 30}, {90, 30}}));
  source.LoadFromStream(tiff, u"");
  TgtPNGHandler output;
  output.Assign(source, u"3,1");
  ASSERT_EQ(output.GetPageCount(), 2);
  EXPECT_EQ(output.GetPage(1)->GetPageSize().Width, 120);
  EXPECT_EQ(output.GetPage(2)->GetPageSize().Width, 40);
  EXPECT_EQ(output.GetPage(3), nullptr);

  std::vector<std::string> asked;
  std::vector<std::unique_ptr<rtl::MemoryStream>> streams;
  output.OnNeedOutputStream = [&](rtl::Object*, TgtNeedOutputStreamEventArgs& a) {
    asked.push_back(std::to_string(int(a.OutputItem())) + " " + std::to_string(a.PageNumber()) + "/" +
                    std::to_string(a.PageCount()));
    streams.push_back(std::make_unique<rtl::MemoryStream>());
    a.OutputStream = streams.back().get();
  };
  EXPECT_TRUE(output.Save());
  const std::string page = std::to_string(int(oiPage));
  EXPECT_EQ(asked, (std::vector<std::string>{page + " 1/2", page + " 2/2"}));
  ASSERT_EQ(streams.size(), 2u);
  streams[1]->Seek(0, rtl::SeekOrigin::Beginning);
  EXPECT_EQ(raster::Bitmap(*streams[1]).GetWidth(), 40);
}

TEST(ImageOutput, BadOutputsWriteNothing) {
  Registered registered;
  const fs::path dir = testsupport::MakeTempDir();
  const fs::path text = ThreeLineText(dir);
  testsupport::WriteFile(dir / "blocked", "a file where the output folder should be");
  for (const char16_t* format : {u".png", u".tiff", u".emf"}) {
    SCOPED_TRACE(rtl::ToUtf8(format));
    TgtDocumentConverter converter;
    const std::u16string error =
        ErrorOf([&] { converter.ConvertToFile(U(text), format, U(dir / "blocked"), u"", u""); });
    EXPECT_NE(error.find(U(dir / "blocked" / "letter")), std::u16string::npos) << rtl::ToUtf8(error);
  }
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"blocked", "letter.txt"}));

  // Formats that are read only: nothing written, an empty list.
  for (const char16_t* format : {u".gif", u".ico", u".cur"}) {
    SCOPED_TRACE(rtl::ToUtf8(format));
    TgtDocumentConverter converter;
    const TgtOutputFileList written = converter.ConvertToFile(U(text), format, U(dir / "read-only"), u"", u"");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Count(), 0);
  }
  EXPECT_EQ(Listing(dir / "read-only"), std::vector<std::string>{});

  // A bad range is refused before any page is drawn.
  TgtDocumentConverter converter;
  int pages = 0;
  converter.OnBeginPage = [&](rtl::Object*, TgtBeginpageEventArgs&) { ++pages; };
  EXPECT_EQ(ErrorOf([&] { converter.ConvertToFile(U(text), u".png", U(dir / "range"), u"", u"2"); }),
            u"Invalid page range");
  EXPECT_EQ(pages, 0);
  EXPECT_FALSE(fs::exists(dir / "range"));

  // A write that fails half way (a full disk) leaves no short file.
  TgtTextDocument letter;
  letter.LoadFromFile(U(text), u"");
  TgtBitmapHandler bitmap;
  bitmap.Assign(letter, u"");
  bitmap.OnNeedOutputFileName = [&](rtl::Object*, TgtNeedOutputFileNameEventArgs& a) {
    a.FileName = U(dir / "full.bmp");
  };
  {
    testsupport::FileSizeLimit limit(64 * 1024);
    EXPECT_NE(ErrorOf([&] { bitmap.Save(); }), u"(none)");
  }
  EXPECT_FALSE(fs::exists(dir / "full.bmp"));
}

}  // namespace image_saving_test
