// Pages to pictures through the document component: bitmaps, JPEG, EMF and
// TIFF files and streams, their names and the saving event, judged by the
// files' headers, by decoding them again and by pdftoppm's pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pdf/components/errors.h"
#include "pdf/components/pdf_document.h"
#include "pdf/components/tiff_processor.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/status.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/system/clipboard.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/support/page_render.h"
#include "tests/support/pagediff.h"
#include "tests/support/render_harness.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using pagefixture::MakePdf;
using pagefixture::Stream;

// Pages of the given boxes, rotations and contents under one /Pages node.
struct PageSpec {
  std::string box = "0 0 612 792";
  int rotate = 0;
  std::string content;
};

std::string PagesPdf(const std::vector<PageSpec>& pages) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  const size_t font = 3 + 2 * pages.size();
  for (size_t i = 0; i < pages.size(); ++i) {
    const size_t page = 3 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + pages[i].box + "] /Rotate " +
                      std::to_string(pages[i].rotate) + " /Contents " + std::to_string(page + 1) +
                      " 0 R /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >> >>");
    objects.push_back(Stream("", pages[i].content));
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return MakePdf(objects);
}

std::string Shapes(const std::string& rgb, int n) {
  return rgb + " rg 72 500 300 200 re f 0 0 1 RG 4 w 100 100 m 500 300 l S BT /F1 12 Tf 72 720 Td (Page " +
         std::to_string(n) + " of the file) Tj ET";
}

// a.pdf: two pages of 612 x 792 pt.
std::string TwoPages() { return PagesPdf({{.content = Shapes("1 0 0", 1)}, {.content = Shapes("0 0.6 0", 2)}}); }

// Five pages: page 2 turned by /Rotate 90, page 4 with garbage for content,
// page 5 small (36 x 18 pt) for the high resolutions.
std::string FivePages() {
  return PagesPdf({{.content = Shapes("1 0 0", 1)},
                   {.rotate = 90, .content = Shapes("0 0.6 0", 2)},
                   {.content = Shapes("0 0 1", 3)},
                   {.content = "0 0 1 rg 10 10 50 50 re f ]]>> @@@ (( q Q Q Q garbage 1 2 3 4 5 6 Tm Tj"},
                   {.box = "0 0 36 18", .content = "1 0.5 0 rg 0 0 18 18 re f"}});
}

struct Folder {
  fs::path dir = testsupport::MakeTempDir("images");
  fs::path Write(const std::string& name, const std::string& bytes) {
    testsupport::WriteFile(dir / name, bytes);
    return dir / name;
  }
  // The names of the files in a folder, sorted.
  static std::set<std::string> Names(const fs::path& d) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(d)) out.insert(e.path().filename().string());
    return out;
  }
};

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

void Load(pdf::TgtPDFDocument& doc, const fs::path& file) { ASSERT_TRUE(doc.LoadFromFile(U(file), u"")); }

uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// pdftoppm's picture of one page at the dpi.
testsupport::Ppm Pdftoppm(const fs::path& pdf, int page, int dpi, const fs::path& dir) {
  const std::string n = std::to_string(page);
  const fs::path stem = dir / ("peer" + n);
  testsupport::RunProgram({"pdftoppm", "-r", std::to_string(dpi), "-f", n, "-l", n, "-singlefile", pdf.string(),
                           stem.string()},
                          120);
  testsupport::Ppm out;
  testsupport::ParsePpm(testsupport::ReadFile(stem.string() + ".ppm"), out);
  return out;
}

// mutool's picture of the same page: how far the two peers agree sets how
// close ours must come.
testsupport::Ppm Mutool(const fs::path& pdf, int page, int dpi, const fs::path& dir) {
  const fs::path file = dir / ("mutool" + std::to_string(page) + ".ppm");
  testsupport::RunProgram({"mutool", "draw", "-q", "-r", std::to_string(dpi), "-o", file.string(), pdf.string(),
                           std::to_string(page)},
                          120);
  testsupport::Ppm out;
  testsupport::ParsePpm(testsupport::ReadFile(file), out);
  return out;
}

void ExpectMatches(const testsupport::Ppm& ours, const fs::path& pdf, int page, int dpi, const fs::path& dir,
                   const std::string& what) {
  const testsupport::Ppm peer = Pdftoppm(pdf, page, dpi, dir);
  testsupport::PageComparison c;
  c.O = testsupport::PageDiff(ours, peer);
  c.P = testsupport::PageDiff(Mutool(pdf, page, dpi, dir), peer);
  EXPECT_TRUE(testsupport::MeetsBar(c, testsupport::PageClass::B))
      << what << ": " << ours.width << "x" << ours.height << " vs " << peer.width << "x" << peer.height << " S "
      << c.O.S << " W " << c.O.W << "; peers S " << c.P.S << " W " << c.P.W;
}

TEST(PageImages, JpegPagesAt300DpiMatchPdftoppm) {
  Folder f;
  const fs::path a = f.Write("a.pdf", TwoPages());
  const fs::path out = f.dir / "out";
  fs::create_directory(out);
  pdf::TgtPDFDocument doc;
  Load(doc, a);
  pdf::TgtImageProperties props;
  props.xDPI = props.yDPI = 300;
  props.JPEGCompressionQuality = 85;
  props.JPEGpixelformat = graphics::jf24Bit;
  doc.SaveAsImage(u"", pdf::itJPEG, U(out), u"", &props);
  EXPECT_EQ(Folder::Names(out), (std::set<std::string>{"a_Page_1.jpeg", "a_Page_2.jpeg"}));
  for (int page : {1, 2}) {
    const fs::path file = out / ("a_Page_" + std::to_string(page) + ".jpeg");
    EXPECT_NE(testsupport::RunProgram({"file", file.string()}, 30).out.find("2550x3300"), std::string::npos);
    const raster::Bitmap ours(U(file));
    ExpectMatches(testsupport::PpmOfBitmap(ours), a, page, 300, f.dir, file.filename().string());
  }
}

// BMP header fields: bits per pixel at 28, pixels per metre at 38 and 42.
TEST(PageImages, BitmapFormatsSizesAndResolutionFields) {
  Folder f;
  const fs::path five = f.Write("five.pdf", FivePages());
  pdf::TgtPDFDocument doc;
  Load(doc, five);
  const struct {
    graphics::PixelFormat format;
    int page, xdpi, ydpi;
    uint32_t bits, width, height, perMetre;
  } cases[] = {
      {graphics::pf1bit, 1, 96, 96, 1, 816, 1056, 3781},   {graphics::pf8bit, 1, 96, 96, 8, 816, 1056, 3781},
      {graphics::pf24bit, 1, 96, 96, 24, 816, 1056, 3781}, {graphics::pf24bit, 1, 300, 150, 24, 2550, 1650, 5907},
      {graphics::pf24bit, 5, 2400, 2400, 24, 1200, 600, 94489},
      {graphics::pf24bit, 2, 96, 96, 24, 1056, 816, 3781},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " at " + std::to_string(c.xdpi) + "x" + std::to_string(c.ydpi));
    pdf::TgtImageProperties props;
    props.BMPpixelformat = c.format;
    props.xDPI = c.xdpi;
    props.yDPI = c.ydpi;
    std::vector<std::unique_ptr<rtl::MemoryStream>> streams;
    doc.SaveImageAsStream(rtl::FromUtf8(std::to_string(c.page)), streams, pdf::itBitmap, &props);
    ASSERT_EQ(streams.size(), 1u);
    const std::string& bmp = streams[0]->Bytes();
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(U32(bmp, 18), c.width);
    EXPECT_EQ(U32(bmp, 22), c.height);
    EXPECT_EQ(U32(bmp, 28) & 0xFFFF, c.bits);
    EXPECT_EQ(U32(bmp, 38), c.perMetre);
    EXPECT_EQ(U32(bmp, 42), c.perMetre);
  }
}

TEST(PageImages, TiffFilesHoldTheirPagesAndTouchNoTemporaryFile) {
  Folder f;
  const fs::path a = f.Write("a.pdf", TwoPages());
  const fs::path out = f.dir / "out";
  fs::create_directory(out);
  pdf::TgtPDFDocument doc;
  Load(doc, a);
  pdf::TgtImageProperties props;
  props.xDPI = props.yDPI = 300;
  doc.SaveAsImage(u"2,1", pdf::itSinglePageTIFF, U(out), u"", &props);
  EXPECT_EQ(Folder::Names(out), (std::set<std::string>{"a_Page_1.tiff", "a_Page_2.tiff"}));
  for (const char* name : {"a_Page_1.tiff", "a_Page_2.tiff"}) {
    const std::string info = testsupport::RunProgram({"tiffinfo", (out / name).string()}, 30).out;
    EXPECT_NE(info.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << info;
  }

  // The multi-page file: pages 5, 2, 2 as frames, each the page's BMP.
  const fs::path five = f.Write("five.pdf", FivePages());
  const fs::path tmp = f.dir / "tmp";
  fs::create_directory(tmp);
  const std::string theirs = "a file of the user's";
  testsupport::WriteFile(tmp / "Temp2.tiff", theirs);
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  pdf::TgtPDFDocument fiveDoc;
  Load(fiveDoc, five);
  const fs::path multi = f.dir / "multi";
  fs::create_directory(multi);
  pdf::TgtImageProperties low;
  low.BMPpixelformat = graphics::pf24bit;
  fiveDoc.SaveAsImage(u"5,2,2", pdf::itMultiPageTIFF, U(multi), u"", &low);
  fiveDoc.SaveAsImage(u"5,2", pdf::itBitmap, U(multi), u"", &low);
  if (oldTmp)
    setenv("TMPDIR", savedTmp.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_EQ(Folder::Names(tmp), std::set<std::string>{"Temp2.tiff"});
  EXPECT_EQ(testsupport::ReadFile(tmp / "Temp2.tiff"), theirs);
  EXPECT_EQ(Folder::Names(multi), (std::set<std::string>{"five.tiff", "five_Page_2.bmp", "five_Page_5.bmp"}));

  raster::Bitmap tiff(U(multi / "five.tiff"));
  ASSERT_EQ(tiff.GetFrameCount(raster::FrameDimension::Page), 3);
  const int order[] = {5, 2, 2};
  for (int i = 0; i < 3; ++i) {
    tiff.SelectActiveFrame(raster::FrameDimension::Page, i);
    const raster::Bitmap bmp(U(multi / ("five_Page_" + std::to_string(order[i]) + ".bmp")));
    const testsupport::Ppm frame = testsupport::PpmOfBitmap(tiff), page = testsupport::PpmOfBitmap(bmp);
    EXPECT_EQ(frame.width, page.width) << i;
    EXPECT_EQ(frame.height, page.height) << i;
    EXPECT_TRUE(frame.rgb == page.rgb) << "frame " << i << " differs from page " << order[i];
    EXPECT_EQ(tiff.GetHorizontalResolution(), 96.0f);
  }
}

// A page bitmap handed to the TIFF writer gives the file its BMP file image
// gives, in each pixel format the settings can make. The 32-bit page whose
// fourth bytes say "transparent" stays opaque, as a BMP file has no alpha.
TEST(PageImages, TiffFromPageBitmapEqualsTiffFromItsBmp) {
  graphics::Bitmap page(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) page.SetPixel(x, y, graphics::RGB(40 * x, 100 * y, 200 - 30 * x));
  for (uint8_t* p = page.Bits(); p < page.Bits() + page.BytesPerLine() * 3; p += 4) p[3] = 0;
  // The rendered page's own form last: 32 bits without alpha, read in place.
  const std::pair<graphics::PixelFormat, graphics::AlphaFormat> cases[] = {
      {graphics::pf1bit, graphics::afIgnored},  {graphics::pf4bit, graphics::afIgnored},
      {graphics::pf8bit, graphics::afIgnored},  {graphics::pf16bit, graphics::afIgnored},
      {graphics::pf24bit, graphics::afIgnored}, {graphics::pf32bit, graphics::afDefined},
      {graphics::pf32bit, graphics::afIgnored}};
  for (const auto& [format, alpha] : cases) {
    graphics::Bitmap b(page);
    b.SetPixelFormat(format);
    b.SetAlphaFormat(alpha);
    rtl::MemoryStream bmp, viaBmp, direct, multiViaBmp, multiDirect;
    b.SaveToStream(bmp);
    pdf::TgtTiffProcessor tiff;
    tiff.CreateSinglePageTiff(bmp, viaBmp, 300, 150);
    tiff.CreateSinglePageTiff(b, direct, 300, 150);
    EXPECT_TRUE(direct.Bytes() == viaBmp.Bytes()) << "format " << format << " alpha " << alpha;
    tiff.CreateMultiPageTiff(bmp, multiViaBmp, 0, 1, 72, 72);
    tiff.CreateMultiPageTiff(b, multiViaBmp, 1, 1, 72, 72);
    tiff.SaveMultiPageTiff();
    tiff.CreateMultiPageTiff(b, multiDirect, 0, 1, 72, 72);
    tiff.CreateMultiPageTiff(bmp, multiDirect, 1, 1, 72, 72);
    tiff.SaveMultiPageTiff();
    EXPECT_TRUE(multiDirect.Bytes() == multiViaBmp.Bytes()) << "format " << format << " alpha " << alpha;
    if (format == graphics::pf32bit) {
      const raster::Bitmap frame(direct);
      EXPECT_EQ(frame.GetPixelFormat(), raster::PixelFormat32bppRGB);
      EXPECT_EQ(frame.GetPixel(4, 2).GetValue(), 0xFFA0C850u);
    }
  }
}

TEST(PageImages, EmfFileHoldsEmfPlusRecordsThatPlayAsPdftoppmDraws) {
  Folder f;
  const fs::path a = f.Write("a.pdf", TwoPages());
  pdf::TgtPDFDocument doc;
  Load(doc, a);
  doc.SaveAsImage(u"1", pdf::itEMF, U(f.dir), u"", nullptr);
  const std::string emf = testsupport::ReadFile(f.dir / "a_Page_1.emf");
  ASSERT_GT(emf.size(), 100u);
  EXPECT_EQ(U32(emf, 0), 1u);  // EMR_HEADER
  EXPECT_EQ(emf.substr(40, 4), " EMF");
  EXPECT_NE(emf.find("EMF+"), std::string::npos);
  testsupport::PageRecording recording;
  recording.emf = emf;
  recording.width = 816;
  recording.height = 1056;
  std::string error;
  const testsupport::Ppm played = testsupport::PlayRecording(recording, &error);
  EXPECT_EQ(error, "");
  ExpectMatches(played, a, 1, 96, f.dir, "a_Page_1.emf");

  // The stream form records at 1200 dpi whatever the properties say.
  pdf::TgtImageProperties props;
  std::vector<std::unique_ptr<rtl::MemoryStream>> streams;
  doc.SaveImageAsStream(u"1", streams, pdf::itEMF, &props);
  ASSERT_EQ(streams.size(), 1u);
  const std::string big = streams[0]->Bytes();
  ASSERT_GT(big.size(), 24u);
  // rclBounds right edge in device pixels: far beyond the 96-dpi frame.
  EXPECT_GT(static_cast<int32_t>(U32(big, 16)), 2 * 816);
}

TEST(PageImages, FileNamesFollowPrefixFileNameOrPage) {
  Folder f;
  const std::string five = FivePages();
  const fs::path docs = f.dir / "docs";
  fs::create_directory(docs);
  const struct {
    std::string source;  // "" loads from a stream
    pdf::TgtImageType type;
    std::u16string range, prefix;
    std::set<std::string> names;
  } cases[] = {
      {"Report.PDF", pdf::itBitmap, u"3", u"", {"Report_Page_3.bmp"}},
      {"a.pdf.pdf", pdf::itBitmap, u"1", u"", {"a_Page_1.bmp"}},
      {"My file .pdf", pdf::itBitmap, u"1", u"", {"My file_Page_1.bmp"}},
      {"", pdf::itJPEG, u"1,2", u"", {"Page_1.jpeg", "Page_2.jpeg"}},
      {"", pdf::itMultiPageTIFF, u"1,3", u"", {"TEMP.tiff"}},
      {"Report.PDF", pdf::itSinglePageTIFF, u"1", u"scan", {"scan_1.tiff"}},
      {"Report.PDF", pdf::itMultiPageTIFF, u"1,3", u"scan", {"scan.tiff"}},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + " " + std::to_string(c.type));
    const fs::path out = f.dir / ("out" + std::to_string(run++));
    fs::create_directory(out);
    pdf::TgtPDFDocument doc;
    rtl::MemoryStream bytes(five);
    if (c.source.empty()) {
      ASSERT_TRUE(doc.LoadFromStream(bytes, u""));
    } else {
      testsupport::WriteFile(docs / c.source, five);
      Load(doc, docs / c.source);
    }
    doc.SaveAsImage(c.range, c.type, U(out), c.prefix, nullptr);
    EXPECT_EQ(Folder::Names(out), c.names);
  }

  // An empty location is the current directory.
  const fs::path here = fs::current_path();
  const fs::path cwd = f.dir / "cwd";
  fs::create_directory(cwd);
  fs::current_path(cwd);
  pdf::TgtPDFDocument doc;
  rtl::MemoryStream bytes(five);
  ASSERT_TRUE(doc.LoadFromStream(bytes, u""));
  doc.SaveAsImage(u"5", pdf::itBitmap, u"", u"", nullptr);
  fs::current_path(here);
  EXPECT_EQ(Folder::Names(cwd), std::set<std::string>{"Page_5.bmp"});
}

TEST(PageImages, SavingEventRenamesAndStops) {
  Folder f;
  const fs::path a = f.Write("a.pdf", TwoPages());
  pdf::TgtPDFDocument doc;
  Load(doc, a);
  std::vector<std::string> seen;
  doc.OnSaving = [&](pdf::TgtCustomPDFDocument*, std::u16string& name, bool& Continue, bool& Skip) {
    seen.push_back(rtl::ToUtf8(name));
    if (seen.size() == 1) name = u"first.bmp";
    if (seen.size() == 2) Continue = false;
    Skip = true;  // changes nothing
  };
  const fs::path out = f.dir / "out";
  fs::create_directory(out);
  doc.SaveAsImage(u"1,2", pdf::itBitmap, U(out), u"", nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"a_Page_1.bmp", "a_Page_2.bmp"}));
  EXPECT_EQ(Folder::Names(out), std::set<std::string>{"first.bmp"});

  // Stopped on the second page, a multi-page file keeps a valid first frame.
  seen.clear();
  const fs::path multi = f.dir / "multi";
  fs::create_directory(multi);
  doc.SaveAsImage(u"1,2", pdf::itMultiPageTIFF, U(multi), u"", nullptr);
  EXPECT_EQ(Folder::Names(multi), std::set<std::string>{"first.bmp"});
  raster::Bitmap tiff(U(multi / "first.bmp"));
  EXPECT_EQ(tiff.GetFrameCount(raster::FrameDimension::Page), 1);
  EXPECT_EQ(tiff.GetWidth(), 816);

  // Without properties: 96-dpi JPEGs at the encoder's quality 90.
  doc.OnSaving = nullptr;
  const fs::path jpegs = f.dir / "jpegs";
  fs::create_directory(jpegs);
  doc.SaveAsImage(u"2", pdf::itJPEG, U(jpegs), u"", nullptr);
  const std::unique_ptr<graphics::Bitmap> page = doc.GetBitmap(2, 96, 96, 0);
  ASSERT_TRUE(page);
  graphics::JpegImage expected;
  expected.SetCompressionQuality(90);
  expected.Assign(*page);
  const std::string written = testsupport::ReadFile(jpegs / "a_Page_2.jpeg");
  EXPECT_TRUE(written == expected.Data());
  EXPECT_NE(testsupport::RunProgram({"file", (jpegs / "a_Page_2.jpeg").string()}, 30).out.find("816x1056"),
            std::string::npos);

  sys::MemoryClipboard clipboard;
  sys::SetClipboardBackend(&clipboard);
  doc.RenderToClipBoard(1);
  sys::SetClipboardBackend(nullptr);
  ASSERT_TRUE(clipboard.Bitmap());
  EXPECT_EQ(clipboard.Bitmap()->Width(), 816);
  EXPECT_EQ(clipboard.Bitmap()->Height(), 1056);
  EXPECT_EQ(clipboard.Bitmap()->Pixel(100, 200), graphics::Color(0x0000FF));  // the red block
}

TEST(PageImages, BadInputFailsEarlyAndLeavesSourcesAlone) {
  Folder f;
  const std::string fiveBytes = FivePages();
  const fs::path five = f.Write("five.pdf", fiveBytes);
  pdf::TgtPDFDocument doc;
  Load(doc, five);
  const fs::path out = f.dir / "out";
  fs::create_directory(out);

  try {
    doc.SaveAsImage(u"1,x", pdf::itBitmap, U(out), u"", nullptr);
    ADD_FAILURE() << "no error";
  } catch (const pdf::EInvalidPageError& e) {
    EXPECT_EQ(e.Message(), u"Invalid page range (x)");
  }
  EXPECT_TRUE(fs::is_empty(out));

  // Garbage content still gives a page: white outside what was drawn.
  const std::unique_ptr<graphics::Bitmap> garbage = doc.GetBitmap(4, 72, 72, 0);
  ASSERT_TRUE(garbage);
  EXPECT_EQ(garbage->Pixel(300, 300), graphics::Color(0xFFFFFF));
  EXPECT_FALSE(doc.GetBitmap(0, 96, 96, 0));
  EXPECT_FALSE(doc.GetBitmap(99, 96, 96, 0));

  // A page box without area is taken as a letter page, as viewers take it,
  // instead of ending the run with "Could not render page 1".
  pdf::TgtPDFDocument flat;
  Load(flat, f.Write("flat.pdf", PagesPdf({{.box = "0 0 0 0", .content = "1 0 0 rg 0 0 50 50 re f"}})));
  const std::unique_ptr<graphics::Bitmap> letter = flat.GetBitmap(1, 72, 72, 0);
  ASSERT_TRUE(letter);
  EXPECT_EQ(letter->Width(), 612);
  EXPECT_EQ(letter->Height(), 792);
  EXPECT_EQ(letter->Pixel(10, 785), graphics::Color(0x0000FF));
  EXPECT_EQ(letter->Pixel(10, 10), graphics::Color(0xFFFFFF));
  // A crop box beyond the media box is cut to it: the picture is the media
  // box's size and the page is drawn into it at its own scale.
  pdf::TgtPDFDocument wide;
  Load(wide, f.Write("wide.pdf",
                     MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 306 396] /CropBox [0 0 612 792] "
                              "/Contents 4 0 R >>",
                              Stream("", "1 0 0 rg 0 0 50 50 re f 0 1 0 rg 250 340 56 56 re f")})));
  const std::unique_ptr<graphics::Bitmap> cut = wide.GetBitmap(1, 72, 72, 0);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->Width(), 306);
  EXPECT_EQ(cut->Height(), 396);
  EXPECT_EQ(cut->Pixel(45, 390), graphics::Color(0x0000FF));
  EXPECT_EQ(cut->Pixel(300, 5), graphics::Color(0x00FF00));

  // A file that cannot be made ends the run; the earlier file stays.
  int calls = 0;
  doc.OnSaving = [&](pdf::TgtCustomPDFDocument*, std::u16string& name, bool&, bool&) {
    if (++calls == 2) name = u"missing/x.bmp";
  };
  EXPECT_THROW(doc.SaveAsImage(u"5,5", pdf::itBitmap, U(out), u"", nullptr), rtl::Exception);
  EXPECT_EQ(Folder::Names(out), std::set<std::string>{"five_Page_5.bmp"});
  // The TIFF writer names the status of the image layer.
  calls = 0;
  try {
    doc.SaveAsImage(u"5,5", pdf::itSinglePageTIFF, U(out), u"", nullptr);
    ADD_FAILURE() << "no error";
  } catch (const raster::GdipError& e) {
    EXPECT_EQ(rtl::ToUtf8(e.Message()), "Win32Error");
  }
  pdf::TgtTiffProcessor tiff;
  rtl::MemoryStream notBmp(std::string("not a picture")), target;
  try {
    tiff.CreateSinglePageTiff(notBmp, target, 96, 96);
    ADD_FAILURE() << "no error";
  } catch (const raster::GdipError& e) {
    EXPECT_EQ(rtl::ToUtf8(e.Message()), "InvalidParameter");
  }

  pdf::TgtPDFDocument damaged;
  const fs::path bad = f.Write("bad.pdf", "%PDF-1.4\nnothing here at all\n");
  try {
    damaged.LoadFromFile(U(bad), u"");
    ADD_FAILURE() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid PDF Document");
  }
  EXPECT_EQ(testsupport::ReadFile(five), fiveBytes);
}

}  // namespace

// Printable annotations are drawn over the page in exports (GetBitmap
// renders for printing), hidden and non-printing ones are not, and their
// appearances follow the page's /Rotate; a screen rendering leaves them out.
TEST(PageImages, PrintableAnnotationsAreDrawnOverThePage) {
  const auto file = [](int rotate) {
    const std::string form = Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "0 1 0 rg 0 0 100 100 re f");
    const auto annot = [](const char* rect, int flags) {
      return std::string("<< /Type /Annot /Subtype /Square /Rect [") + rect + "] /F " + std::to_string(flags) +
             " /AP << /N 7 0 R >> >>";
    };
    return MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " + std::to_string(rotate) +
                        " /Contents 8 0 R /Annots [4 0 R 5 0 R 6 0 R] >>",
                    annot("100 600 200 700", 4), annot("300 600 400 700", 6), annot("100 300 200 400", 0), form,
                    Stream("", "1 0 0 rg 0 0 50 50 re f")});
  };
  Folder f;
  const struct {
    int rotate;
    // Pixels at 72 dpi of the printable square, the hidden one, the
    // non-printing one and the page's own red square.
    int shown[2], hidden[2], noPrint[2], content[2];
  } cases[] = {
      {0, {150, 142}, {350, 142}, {150, 442}, {25, 767}},
      {90, {650, 150}, {650, 350}, {350, 150}, {25, 25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotate);
    const fs::path pdfFile = f.Write("annots" + std::to_string(c.rotate) + ".pdf", file(c.rotate));
    pdf::TgtPDFDocument doc;
    Load(doc, pdfFile);
    const std::unique_ptr<graphics::Bitmap> page = doc.GetBitmap(1, 72, 72, 0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Pixel(c.shown[0], c.shown[1]), graphics::Color(0x00FF00));
    EXPECT_EQ(page->Pixel(c.hidden[0], c.hidden[1]), graphics::Color(0xFFFFFF));
    EXPECT_EQ(page->Pixel(c.noPrint[0], c.noPrint[1]), graphics::Color(0xFFFFFF));
    EXPECT_EQ(page->Pixel(c.content[0], c.content[1]), graphics::Color(0x0000FF));
    // pdftoppm draws the same page alike.
    const testsupport::Ppm peer = Pdftoppm(pdfFile, 1, 72, f.dir);
    ASSERT_FALSE(peer.Empty());
    const size_t at = (static_cast<size_t>(c.shown[1]) * peer.width + c.shown[0]) * 3;
    EXPECT_EQ(peer.rgb.substr(at, 3), std::string("\x00\xFF\x00", 3));

    // Drawn for the screen (printing off, 96 dpi), the page shows none.
    sys::MemoryClipboard clipboard;
    sys::SetClipboardBackend(&clipboard);
    doc.RenderToClipBoard(1);
    sys::SetClipboardBackend(nullptr);
    ASSERT_TRUE(clipboard.Bitmap());
    EXPECT_EQ(clipboard.Bitmap()->Pixel(c.shown[0] * 4 / 3, c.shown[1] * 4 / 3), graphics::Color(0xFFFFFF));
    EXPECT_EQ(clipboard.Bitmap()->Pixel(c.content[0] * 4 / 3, c.content[1] * 4 / 3), graphics::Color(0x0000FF));
  }
}
