// Pictures: the graphic handler (kinds from bytes, classes, the bitmap inside
// a metafile), the rectangle items (sizes, floating, splitting between
// pages) and RTF pictures loaded into a document, linked ones and hostile ones.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "richtext/format/background.h"
#include "richtext/import/graphic_handler.h"
#include "richtext/import/shared_funcs.h"
#include "richtext/model/rv_rect_items.h"
#include "tests/richtext/model/picture_fixtures.h"
#include "tests/richtext/model/test_document.h"
#include "tests/support/thread_clock.h"

using namespace richtext;
using namespace richtext::test;
namespace fs = std::filesystem;

namespace {

using test::kSlowdown;

const char kHead[] = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";

TRVRTFErrorCode LoadBody(TestDocument& doc, const std::string& body) {
  rtl::MemoryStream s(std::string(kHead) + body + "}");
  return doc.LoadRTFFromStream(s);
}

std::vector<TRVGraphicItemInfo*> Pictures(TestDocument& doc) {
  std::vector<TRVGraphicItemInfo*> v;
  for (int i = 0; i < doc.ItemCount(); ++i)
    if (auto* p = dynamic_cast<TRVGraphicItemInfo*>(doc.GetItem(i))) v.push_back(p);
  return v;
}

bool IsInvalidPicture(TestDocument& doc, const TRVGraphicItemInfo& p) {
  const graphics::Bitmap& inv = doc.Sheet().InvalidPicture();
  return p.Image && p.Image->ClassName() == u"TBitmap" && p.Image->Width() == inv.Width() &&
         p.Image->Height() == inv.Height();
}

TRVScreenAndDevice Sad96() {
  TRVScreenAndDevice sad;
  sad.ppixScreen = sad.ppiyScreen = sad.ppixDevice = sad.ppiyDevice = 96;
  return sad;
}

// ------------------------------------------------------------ graphic handler

TEST(GraphicHandler, KindsComeFromTheFirst44Bytes) {
  const std::string png = PngBytes(4, 4);
  std::string emf(44, '\0');
  emf[0] = 1;
  emf.replace(40, 4, " EMF");
  auto padded = [](std::string head) { return head + std::string(44 - head.size(), '\0'); };
  const struct {
    const char* name;
    std::string bytes;
    TRVGraphicType want;
  } cases[] = {
      {"png of 43 bytes", png.substr(0, 43), rvgtOther},
      {"png of 44 bytes", png.substr(0, 44), rvgtPNG},
      {"bmp", padded("BM"), rvgtBitmap},
      {"jpeg", padded("\xFF\xD8\xFF"), rvgtJPEG},
      {"gif", padded("GIF89a"), rvgtGIF},
      {"tiff II", padded(std::string("II*\0", 4)), rvgtTIFF},
      {"II without 42", padded(std::string("II+\0", 4)), rvgtOther},
      {"tiff MM", padded(std::string("MM\0*", 4)), rvgtTIFF},
      {"emf", emf, rvgtMetafile},
      {"placeable wmf", padded("\xD7\xCD\xC6\x9A"), rvgtMetafile},
      {"icon", padded(std::string("\0\0\1\0", 4)), rvgtIcon},
      {"text", padded("hello"), rvgtOther},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TRVGraphicHandler::GetDataGraphicType(c.bytes.data(), c.bytes.size()), c.want) << c.name;
}

TEST(GraphicHandler, StreamKindKeepsThePosition) {
  const std::string png = PngBytes(4, 4);
  rtl::MemoryStream mem(png);
  mem.Seek(-10, rtl::SeekOrigin::End);
  EXPECT_EQ(TRVGraphicHandler::GetStreamGraphicType(mem), rvgtOther);
  EXPECT_EQ(mem.Position(), int64_t(png.size()) - 10);
  // A stream that is not in memory is read and moved back.
  const fs::path p = fs::temp_directory_path() / ("gh_" + std::to_string(::getpid()) + ".png");
  std::ofstream(p, std::ios::binary) << "xy" << png;
  {
    rtl::FileStream file(p.string(), rtl::fmOpenRead);
    file.Seek(2, rtl::SeekOrigin::Beginning);
    EXPECT_EQ(TRVGraphicHandler::GetStreamGraphicType(file), rvgtPNG);
    EXPECT_EQ(file.Position(), 2);
    std::unique_ptr<graphics::Graphic> g = RVGraphicHandler().LoadFromStream(file);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->ClassName(), u"TPngImage");
  }
  fs::remove(p);
}

TEST(GraphicHandler, ClassesByNameAndByType) {
  TRVGraphicHandler& h = RVGraphicHandler();
  ASSERT_TRUE(h.GetGraphicClass(u"tpngobject"));
  EXPECT_EQ(h.GetGraphicClass(u"tpngobject"), h.GetGraphicClassByType(rvgtPNG));
  EXPECT_EQ(h.GetGraphicClass(u"TBitmap")->name, u"TBitmap");
  EXPECT_EQ(h.CreateGraphicByType(rvgtGIF), nullptr);
  EXPECT_EQ(h.CreateGraphicByType(rvgtJPEG)->ClassName(), u"TJPEGImage");
  EXPECT_EQ(h.Clone(nullptr), nullptr);
}

TEST(GraphicHandler, AMetafileOfOneBitmapGivesThatBitmap) {
  TRVGraphicHandler& h = RVGraphicHandler();
  graphics::Metafile only, more;
  only.SetEmfData(EmfOfBitmap(3, 2, false));
  more.SetEmfData(EmfOfBitmap(3, 2, true));
  std::unique_ptr<graphics::Bitmap> bmp = h.ExtractBitmapFromMetafile(only);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->Width(), 3);
  EXPECT_EQ(bmp->Height(), 2);
  EXPECT_EQ(h.ExtractBitmapFromMetafile(more), nullptr);
  EXPECT_EQ(h.ExtractBitmapFromMetafile(Solid(2, 2)), nullptr);  // not a metafile
}

TEST(GraphicHandler, ScanLineWidth) {
  TRVGraphicHandler& h = RVGraphicHandler();
  EXPECT_EQ(h.GetBitmapScanLineWidth(Solid(10, 5)), 32);  // rows padded to 4 bytes
  EXPECT_EQ(h.GetBitmapScanLineWidth(Solid(10, 1)), 10);  // one row: the width
  graphics::Metafile mf;
  EXPECT_EQ(h.GetBitmapScanLineWidth(mf), 0);
}

// --------------------------------------------------------------------- items

TEST(PictureItems, StoredSizesAndBorderInsets) {
  TestDocument doc;
  TRVStyle& s = doc.Sheet();
  TRVGraphicItemInfo pic(&doc, std::make_unique<graphics::Bitmap>(Solid(40, 30)), rvvaBaseline);
  EXPECT_EQ(pic.GetWidth(&s), 40 + 2);  // spacing 1 on each side
  pic.ImageHeight = 100;
  EXPECT_EQ(pic.GetWidth(&s), 42);
  EXPECT_EQ(pic.GetHeight(&s), 102);
  pic.Spacing = 0;
  pic.BorderWidth = 2;
  pic.OuterHSpacing = 3;
  EXPECT_EQ(pic.GetWidth(&s), 40 + 10);
  EXPECT_EQ(pic.GetHeight(&s), 100 + 4);
}

TEST(PictureItems, RightOrLeftAlignmentFloatsEveryRectangleKind) {
  TestDocument doc;
  for (int kind : {rvsnPicture, rvsnHotPicture, rvsnBullet, rvsnHotspot, rvsnControl}) {
    std::unique_ptr<TCustomRVItemInfo> item = CreateItemByStyleNo(kind, &doc);
    auto* rect = dynamic_cast<TRVRectItemInfo*>(item.get());
    ASSERT_TRUE(rect) << kind;
    EXPECT_FALSE(rect->GetBoolValue(rvbpFloating)) << kind;
    rect->VAlign = rvvaRight;
    EXPECT_TRUE(rect->GetBoolValue(rvbpFloating)) << kind;
    rect->VAlign = rvvaLeft;
    EXPECT_TRUE(rect->GetBoolValue(rvbpFloating)) << kind;
  }
}

TEST(PictureItems, ATallPictureSplitsOnlyIntoPartsOfTheMinimumHeight) {
  TestDocument doc;
  const TRVScreenAndDevice sad = Sad96();
  TRVGraphicItemInfo pic(&doc, std::make_unique<graphics::Bitmap>(Solid(20, 300)), rvvaBaseline);
  pic.Spacing = 0;
  TRVMultiImagePrintInfo never(&pic, &doc);
  EXPECT_FALSE(never.InitSplit(sad, false));  // MinHeightOnPage 0
  EXPECT_EQ(pic.CreatePrintingDrawItem(&doc, sad), nullptr);
  pic.FMinHeightOnPage = 50;
  EXPECT_TRUE(dynamic_cast<TRVMultiImagePrintInfo*>(pic.CreatePrintingDrawItem(&doc, sad).get()));
  const struct {
    int y;
    bool splits;
    int first, second;
  } cases[] = {{280, false, 300, 0}, {240, true, 240, 60}, {49, false, 300, 0}, {250, true, 250, 50}};
  for (const auto& c : cases) {
    TRVMultiImagePrintInfo d(&pic, &doc);
    ASSERT_TRUE(d.InitSplit(sad, false));
    int maxHeight = 1000;
    EXPECT_EQ(d.SplitAt(c.y, sad, false, nullptr, maxHeight, false, false), c.splits) << c.y;
    auto* p0 = static_cast<TRVImagePrintPart*>(d.PartsList[0].get());
    EXPECT_EQ(p0->ImgHeight, c.first) << c.y;
    if (!c.splits) continue;
    ASSERT_EQ(d.PartsList.size(), 2u);
    auto* p1 = static_cast<TRVImagePrintPart*>(d.PartsList[1].get());
    EXPECT_EQ(p1->ImgTop, c.first);
    EXPECT_EQ(p1->ImgHeight, c.second);
    EXPECT_EQ(p1->Height, c.second);
  }
  // A stretched picture is printed whole.
  pic.ImageHeight = 200;
  EXPECT_EQ(pic.CreatePrintingDrawItem(&doc, sad), nullptr);
}

TEST(PictureItems, PrintingThroughABitmapUsesThePicturesOwnPixels) {
  TestDocument doc;
  TRVGraphicItemInfo pic(&doc, std::make_unique<graphics::Bitmap>(Solid(25, 10, 0x0000FF)), rvvaBaseline);
  pic.ImageWidth = 50;
  graphics::Bitmap bk(50, 20);
  EXPECT_TRUE(pic.PrintToBitmap(bk, false, &doc, -1, -1, rvcmColor));
  EXPECT_EQ(bk.Width(), 25);
  EXPECT_EQ(bk.Height(), 10);
  EXPECT_EQ(bk.Pixel(5, 5), graphics::Color(0x0000FF));
  pic.BackgroundColor = clWhite;  // a background colour keeps the given size
  graphics::Bitmap bk2(50, 20);
  EXPECT_TRUE(pic.PrintToBitmap(bk2, false, &doc, -1, -1, rvcmColor));
  EXPECT_EQ(bk2.Width(), 50);
}

// --------------------------------------------------------------- RTF pictures

TEST(RtfPictures, EachKindBecomesAPictureOfItsSize) {
  const std::string png = PngBytes(96, 48);
  const struct {
    const char* name;
    std::string rtf;
    const char16_t* cls;
    int width, height;           // GetWidth / GetHeight in pixels, with the 1-px insets
  } cases[] = {
      {"png at its goal size", Pict("\\pngblip\\picw96\\pich48\\picwgoal1440\\pichgoal720", png), u"TPngImage", 98, 50},
      {"png scaled 50 %", Pict("\\pngblip\\picwgoal1440\\pichgoal720\\picscalex50\\picscaley50", png), u"TPngImage",
       50, 26},
      {"png at twice its size", Pict("\\pngblip\\picwgoal2880\\pichgoal1440", png), u"TPngImage", 194, 98},
      {"jpeg", Pict("\\jpegblip", JpegBytes(30, 20)), u"TJPEGImage", 32, 22},
      {"emf", Pict("\\emfblip", EmfOfRectangle()), u"TMetafile", -1, -1},
      {"wmf of the suggested size", Pict("\\wmetafile8\\picw2540\\pich1270", Wmf({WmfRectangle()})), u"TMetafile",
       98, 50},
      {"wmf holding one bitmap", Pict("\\wmetafile8\\picw2540\\pich1270", Wmf({WmfStretchDib(3, 2)})), u"TBitmap",
       98, 50},
      {"dib", Pict("\\dibitmap0\\picw3\\pich2", DibInfo(3, 2) + DibBits(3, 2)), u"TBitmap", 5, 4},
      {"ddb", Pict("\\wbitmap0\\picw3\\pich2\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes10", std::string(20, 'x')),
       u"TBitmap", 5, 4},
  };
  for (const auto& c : cases) {
    TestDocument doc;
    ASSERT_EQ(LoadBody(doc, "a" + c.rtf + "b\\par"), rtf_ec_OK) << c.name;
    auto pics = Pictures(doc);
    ASSERT_EQ(pics.size(), 1u) << c.name;
    ASSERT_TRUE(pics[0]->Image) << c.name;
    EXPECT_EQ(pics[0]->Image->ClassName(), c.cls) << c.name;
    EXPECT_TRUE(pics[0]->SameAsPrev()) << c.name;  // inline, in the text's paragraph
    if (c.width >= 0) {
      EXPECT_EQ(pics[0]->GetWidth(&doc.Sheet()), c.width) << c.name;
      EXPECT_EQ(pics[0]->GetHeight(&doc.Sheet()), c.height) << c.name;
    } else {
      // A metafile always gets an explicit size.
      EXPECT_GT(pics[0]->ImageWidth, 0) << c.name;
      EXPECT_GT(pics[0]->ImageHeight, 0) << c.name;
    }
    EXPECT_EQ(doc.GetItemTextW(doc.ItemCount() - 1), u"b") << c.name;
  }
}

TEST(RtfPictures, AShapePictureAndItsPlainTwinGiveOnePicture) {
  const std::string png = PngBytes(8, 8);
  {
    TestDocument doc;
    ASSERT_EQ(LoadBody(doc, "{\\*\\shppict" + Pict("\\pngblip", png) + "}{\\nonshppict" +
                            Pict("\\wmetafile8", Wmf({WmfRectangle()})) + "}\\par"),
              rtf_ec_OK);
    auto pics = Pictures(doc);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0]->Image->ClassName(), u"TPngImage");
  }
  {
    // The shape's picture does not decode: it adds nothing, its twin stands.
    TestDocument doc;
    ASSERT_EQ(LoadBody(doc, "{\\*\\shppict" + Pict("\\pngblip", "not a png at all") + "}{\\nonshppict" +
                            Pict("\\pngblip", png) + "}\\par"),
              rtf_ec_OK);
    auto pics = Pictures(doc);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0]->Image->ClassName(), u"TPngImage");
  }
}

TEST(RtfPictures, DataThatDoesNotDecodeIsTheInvalidPicture) {
  const std::string png = PngBytes(64, 64), jpg = JpegBytes(64, 64);
  // A PNG that claims 100000 x 100000 pixels: refused before anything is allocated.
  std::string huge = png;
  huge[16] = huge[17] = 0;
  huge[18] = char(0x86);
  huge[19] = char(0xA0);
  huge[20] = huge[21] = 0;
  huge[22] = char(0x86);
  huge[23] = char(0xA0);
  const struct {
    const char* name;
    std::string rtf;
  } cases[] = {
      {"garbage png", Pict("\\pngblip", "garbage bytes that are no picture at all......")},
      {"truncated png", Pict("\\pngblip", png.substr(0, png.size() / 2))},
      {"truncated jpeg", Pict("\\jpegblip", jpg.substr(0, jpg.size() / 3))},
      {"huge png", Pict("\\pngblip", huge)},
      {"mac picture", Pict("\\macpict", png)},
      {"no data", "{\\pict\\pngblip}"},
      {"huge ddb", Pict("\\wbitmap0\\picw2000000000\\pich2000000000\\wbmbitspixel24", std::string(64, 'x'))},
      {"ddb shorter than its rows", Pict("\\wbitmap0\\picw100\\pich100\\wbmbitspixel24", std::string(64, 'x'))},
      {"damaged wmf", Pict("\\wmetafile8", std::string("\1\0\x09\0garbage", 11))},
  };
  for (const auto& c : cases) {
    TestDocument doc;
    ASSERT_EQ(LoadBody(doc, "x" + c.rtf + "y\\par"), rtf_ec_OK) << c.name;
    auto pics = Pictures(doc);
    ASSERT_EQ(pics.size(), 1u) << c.name;
    EXPECT_TRUE(IsInvalidPicture(doc, *pics[0])) << c.name;
    EXPECT_EQ(doc.GetItemTextW(doc.ItemCount() - 1), u"y") << c.name;
  }
}

TEST(RtfPictures, HostileGroupsEndWithACodeOrAPictureNeverACrash) {
  const std::string png = PngBytes(8, 8);
  const std::string hex = rtl::BytesToHex(png);
  struct Case {
    const char* name;
    std::string rtf;
    TRVRTFErrorCode code;
    int pictures;
  };
  // WMF whose SETMAPMODE asks for mode 99, around one rectangle.
  const std::string mode99 = Wmf({{0x0103, {99}, {}}, WmfRectangle()});
  const Case cases[] = {
      {"odd number of digits", "{\\pict\\pngblip " + hex + "A}", rtf_ec_OK, 1},
      {"a bad digit ends the data", "{\\pict\\pngblip " + hex + "zz0102}", rtf_ec_OK, 1},
      {"bin past the end", "{\\pict\\pngblip\\bin100000 " + png, rtf_ec_UnmatchedBrace, 0},
      {"bin without count reads no byte", "{\\pict\\jpegblip\\bin " + rtl::BytesToHex(JpegBytes(8, 8)) + "}",
       rtf_ec_OK, 1},
      {"pict inside pict", "{\\pict\\pngblip{\\pict\\pngblip " + hex + "}}", rtf_ec_InvalidPicture, 0},
      {"scale of a million", Pict("\\pngblip\\picscalex1000000\\picscaley1000000", png), rtf_ec_OK, 1},
      {"negative goal", Pict("\\pngblip\\picwgoal-5\\pichgoal-5", png), rtf_ec_OK, 1},
      {"wmf mapping mode 99", Pict("\\wmetafile99\\picw100\\pich100", mode99), rtf_ec_OK, 1},
  };
  for (const Case& c : cases) {
    TestDocument doc;
    EXPECT_EQ(LoadBody(doc, c.rtf + "\\par"), c.code) << c.name;
    EXPECT_EQ(int(Pictures(doc).size()), c.pictures) << c.name;
    for (TRVGraphicItemInfo* p : Pictures(doc)) {
      // Displayed sizes stay far from overflowing the line arithmetic.
      EXPECT_LE(p->GetWidth(&doc.Sheet()), 32767 + 2) << c.name;
      EXPECT_LE(p->GetHeight(&doc.Sheet()), 32767 + 2) << c.name;
      EXPECT_GT(p->GetWidth(&doc.Sheet()), 0) << c.name;
    }
  }
}

TEST(RtfPictures, ManyPicturesAndALongMetafileLoadInTime) {
  const std::string one = Pict("\\pngblip\\picwgoal300\\pichgoal300", PngBytes(4, 4));
  std::string many;
  for (int i = 0; i < 10000; ++i) many += one;
  // An EMF of a million SAVEDC records after its header.
  std::string emf = EmfOfRectangle();
  std::string body;
  body.reserve(8000000);
  for (int i = 0; i < 1000000; ++i) {
    Put32(body, 33);
    Put32(body, 8);
  }
  emf.insert(emf.size() - 20, body);  // before the end-of-file record
  Put32(emf, 0);                      // (sizes in the header are not trusted)
  const double start = testsupport::ThreadSeconds();
  TestDocument doc;
  EXPECT_EQ(LoadBody(doc, many + "\\par"), rtf_ec_OK);
  EXPECT_EQ(Pictures(doc).size(), 10000u);
  TestDocument doc2;
  EXPECT_EQ(LoadBody(doc2, Pict("\\emfblip", emf) + "\\par"), rtf_ec_OK);
  EXPECT_EQ(Pictures(doc2).size(), 1u);
  EXPECT_LT(testsupport::ThreadSeconds() - start, 3 * kSlowdown);
}

TEST(RtfPictures, LinkedHiddenAndTwipsPictures) {
  const std::string png = Pict("\\pngblip\\picwgoal1440\\pichgoal720", PngBytes(96, 48));
  {
    // A picture inside a hyperlink becomes a hot picture with the target as its tag.
    TestDocument doc;
    ASSERT_EQ(LoadBody(doc, "{\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt " + png + "}}\\par"),
              rtf_ec_OK);
    auto pics = Pictures(doc);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0]->StyleNo, rvsnHotPicture);
    EXPECT_EQ(pics[0]->Tag, u"http://example.com/");
  }
  {
    // Hidden pictures are dropped with hidden text.
    TestDocument doc;
    ASSERT_EQ(LoadBody(doc, "a{\\v " + png + "}b\\par"), rtf_ec_OK);
    EXPECT_TRUE(Pictures(doc).empty());
  }
  {
    // A sheet in twips keeps picture sizes in twips.
    TestDocument doc;
    doc.Sheet().ConvertToTwips();
    ASSERT_EQ(LoadBody(doc, Pict("\\pngblip\\picwgoal2880\\pichgoal1440", PngBytes(96, 48)) + "\\par"), rtf_ec_OK);
    auto pics = Pictures(doc);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0]->ImageWidth, 2880);
    EXPECT_EQ(pics[0]->ImageHeight, 1440);
    EXPECT_EQ(pics[0]->GetImageWidth(&doc.Sheet()), 192);
  }
}

// Linked pictures: files the RTF names by an INCLUDEPICTURE field.
struct Folder {
  fs::path dir = fs::temp_directory_path() / ("rtf_pics_" + std::to_string(::getpid()));
  Folder() { fs::create_directories(dir / "sub"); }
  ~Folder() { fs::remove_all(dir); }
  size_t Load(const std::string& instruction) {
    TestDocument doc;
    const fs::path p = dir / "sub" / "in.rtf";
    std::ofstream(p, std::ios::binary) << kHead << "{\\field{\\*\\fldinst {" << instruction
                                       << "}}{\\fldrslt result}}\\par}";
    const TRVRTFErrorCode rc = doc.LoadRTF(p.string());
    EXPECT_EQ(rc, rtf_ec_OK) << instruction;
    size_t n = Pictures(doc).size();
    // A refused file leaves the field's result as text.
    if (n == 0) EXPECT_EQ(doc.GetItemTextW(0), u"result") << instruction;
    return n;
  }
};

TEST(RtfPictures, IncludePictureOpensOnlyFilesInTheRtfsFolder) {
  Folder f;
  const std::string png = PngBytes(5, 5);
  std::ofstream(f.dir / "sub" / "pic.png", std::ios::binary) << png;
  std::ofstream(f.dir / "sub" / "my pic.png", std::ios::binary) << png;
  fs::create_directories(f.dir / "sub" / "deeper");
  std::ofstream(f.dir / "sub" / "deeper" / "d.png", std::ios::binary) << png;
  std::ofstream(f.dir / "outside.png", std::ios::binary) << png;
  fs::create_symlink(f.dir / "outside.png", f.dir / "sub" / "link.png");
  fs::create_directories(f.dir / "sub" / "dir.png");
  ASSERT_EQ(::mkfifo((f.dir / "sub" / "fifo.png").c_str(), 0600), 0);
  {
    std::ofstream sparse(f.dir / "sub" / "big.png", std::ios::binary);
    sparse << png;
  }
  fs::resize_file(f.dir / "sub" / "big.png", uintmax_t{2} << 30);
  const std::string outside = (f.dir / "outside.png").string();
  const struct {
    std::string instruction;
    size_t pictures;
  } cases[] = {
      {"INCLUDEPICTURE \"pic.png\"", 1},
      {"includepicture \"my%20pic.png\" \\\\* MERGEFORMAT", 1},
      {"INCLUDEPICTURE \"deeper\\\\\\\\d.png\"", 1},
      {"IMPORT pic.png", 1},
      {"INCLUDEPICTURE \"../outside.png\"", 0},
      {"INCLUDEPICTURE \"" + outside + "\"", 0},
      {"INCLUDEPICTURE \"file:///" + outside + "\"", 0},
      {"INCLUDEPICTURE \"link.png\"", 0},
      {"INCLUDEPICTURE \"/dev/zero\"", 0},
      {"INCLUDEPICTURE \"fifo.png\"", 0},
      {"INCLUDEPICTURE \"dir.png\"", 0},
      {"INCLUDEPICTURE \"big.png\"", 0},
      {"INCLUDEPICTURE \"http://example.invalid/a.png\"", 0},
      {"INCLUDEPICTURE \"C:\\\\\\\\pic.png\"", 0},
      {"INCLUDEPICTURE \"missing.png\"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(f.Load(c.instruction), c.pictures) << c.instruction;
}

TEST(RtfPictures, AFieldsOwnPictureStandsForThePictureOfItsResult) {
  Folder f;
  std::ofstream(f.dir / "sub" / "pic.png", std::ios::binary) << PngBytes(5, 5);
  TestDocument doc;
  const fs::path p = f.dir / "sub" / "in.rtf";
  std::ofstream(p, std::ios::binary) << kHead << "{\\field{\\*\\fldinst INCLUDEPICTURE pic.png}{\\fldrslt "
                                     << Pict("\\pngblip", PngBytes(9, 9)) << "}}\\par}";
  ASSERT_EQ(doc.LoadRTF(p.string()), rtf_ec_OK);
  auto pics = Pictures(doc);
  ASSERT_EQ(pics.size(), 1u);
  EXPECT_EQ(pics[0]->Image->Width(), 5);
}

}  // namespace
