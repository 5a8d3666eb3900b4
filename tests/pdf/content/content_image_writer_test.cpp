// Pictures placed through a content stream: the exact texts of the XObject
// and inline forms on every page rotation, the CCITT coding of prepared
// rows, and what a failed load leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "pdf/content/content_stream.h"
#include "pdf/core/streams.h"
#include "pdf/pages/image.h"
#include "pdf/pages/resource.h"
#include "platform/graphics/graphic.h"
#include "tests/pdf/content/image_fixture.h"
#include "tests/pdf/content/writer_fixture.h"
#include "tests/pdf/pages/page_fixture.h"

namespace {

using namespace pdf;
using pagefixture::Doc;

struct Page {
  Doc d;
  TgtPDPage* page;
  std::unique_ptr<TgtPDContentStream> cs;
  explicit Page(const std::string& entries = "/MediaBox [0 0 612 792]")
      : d(pagefixture::OnePage(entries)), page(d.tree->GetPage(1)), cs(writerfixture::Attach(d.doc, *page)) {}
  std::string Text() { return writerfixture::Written(*cs); }
  void Insert(const graphics::Bitmap& b, bool inLine, TgtImageOutFormat f, double x = 10, double y = 100,
              double w = 20, double h = 10, int angle = 0) {
    rtl::MemoryStream s(imagefixture::Bmp(b));
    cs->InsertImage(x, y, s, ofBMP, inLine, w, h, angle, f);
  }
  TgtPDDictionary* XObjects() {
    TgtPDResource* r = page->Resource();
    return r ? r->GetSubDictionary(resXObject) : nullptr;
  }
};

std::string Serialized(TgtPDBaseObject& o) {
  auto* mem = new rtl::MemoryStream;
  TgtMemoryStream out(mem, true);
  o.SaveToStream(&out, false, nullptr);
  return std::string(mem->Memory(), static_cast<size_t>(mem->Size()));
}

std::string Bytes(const std::unique_ptr<rtl::MemoryStream>& s) {
  EXPECT_EQ(s->Position(), 0);
  return std::string(s->Memory(), static_cast<size_t>(s->Size()));
}

graphics::Bitmap Row(const std::string& pixels) {
  graphics::Bitmap b(static_cast<int>(pixels.size()), 1, graphics::pf1bit);
  for (size_t x = 0; x < pixels.size(); ++x)
    b.SetPixel(static_cast<int>(x), 0, pixels[x] == 'B' ? graphics::clBlack : graphics::clWhite);
  return b;
}

TEST(ContentImageWriter, TwoPixelXObject) {
  Page p;
  graphics::Bitmap b(2, 1, graphics::pf24bit);
  b.SetPixel(0, 0, graphics::RGB(255, 0, 0));
  b.SetPixel(1, 0, graphics::RGB(0, 0, 255));
  p.Insert(b, false, iofBMP);
  TgtPDDictionary* xobjects = p.XObjects();
  ASSERT_TRUE(xobjects);
  ASSERT_EQ(xobjects->GetLength(), 1);
  const std::string name = xobjects->GetKey(0);
  EXPECT_EQ(name.rfind("QRXbj", 0), 0u) << name;
  EXPECT_EQ(p.Text(), "q\r\n0 g 0 G\r\n20.000 0.000 0.000 10.000 10.000 90.000 cm\r\n/" + name + " Do\r\nQ\r\n");

  // A reference to the new, highest object number.
  ASSERT_TRUE(xobjects->LookupRefObj(name));
  EXPECT_EQ(xobjects->LookupRefObj(name)->GetObjNumber(), p.d.doc.LastObjectNumber());
  auto* image = dynamic_cast<TgtPDStream*>(xobjects->LookUp(name));
  ASSERT_TRUE(image);
  std::string data;
  image->Reset();
  for (int c; (c = image->GetChar()) >= 0;) data += static_cast<char>(c);
  EXPECT_EQ(data, std::string("\xFF\x00\x00\x00\x00\xFF", 6));
  const std::string dict = Serialized(*image->GetDict());
  for (const std::string& entry : std::vector<std::string>{"/Type /XObject", "/Subtype /Image", "/Name /" + name, "/Width 2", "/Height 1",
                                   "/ColorSpace /DeviceRGB", "/Length 6", "/BitsPerComponent 8"})
    EXPECT_NE(dict.find(entry), std::string::npos) << entry << " in " << dict;
  EXPECT_EQ(dict.find("Filter"), std::string::npos);
}

TEST(ContentImageWriter, CcittCodingOfPreparedRows) {
  struct Case {
    const char* name;
    graphics::Bitmap bitmap;
    TgtImageOutFormat format;
    std::string expected;
  };
  graphics::Bitmap white(16, 3, graphics::pf24bit);
  white.Fill(graphics::clWhite);
  // Index 1 of an 8-bit gray ramp is all but black, yet not index 0.
  graphics::Bitmap gray(8, 1, graphics::pf8bit);
  for (int x = 0; x < 8; ++x) gray.ScanLine(0)[x] = x < 4 ? 0 : 1;
  const std::vector<Case> cases = {
      // white 8 "10011", padded
      {"G3 white row", Row("WWWWWWWW"), iofCCITT3, "\x98"},
      // white 2 "0111", black 3 "10", white 3 "1000"
      {"G3 runs", Row("WWBBBWWW"), iofCCITT3, std::string("\x7A\x00", 2)},
      // a row starting black: white 0 "00110101", black 2 "11", white 6 "1110"
      {"G3 black first", Row("BBWWWWWW"), iofCCITT3, "\x35\xF8"},
      // only index 0 is black: black 4 "011", white 4 "1011" after white 0
      {"G3 palette index", gray, iofCCITT3, "\x35\x76"},
      // "1" per row, then the end-of-facsimile block
      {"G4 white page", white, iofCCITT4, std::string("\xE0\x02\x00\x20", 4)},
      {"G3 empty", graphics::Bitmap(), iofCCITT3, ""},
      {"G4 empty", graphics::Bitmap(), iofCCITT4, std::string("\x00\x10\x01", 3)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Bytes(TgtPDContentStream::GetBitmapAsCCITTStream(c.bitmap, c.format)), c.expected) << c.name;
}

TEST(ContentImageWriter, InlineForms) {
  {
    Page p;
    const graphics::Bitmap b = Row("WWWWWWWW");
    p.Insert(b, true, iofCCITT4);
    EXPECT_EQ(p.Text(),
              "q\r\n0 g 0 G\r\n20.000 0.000 0.000 10.000 10.000 90.000 cm\r\nBI\r\n/W 8\r\n/H 1\r\n/CS /G\r\n"
              "/BPC 1\r\n/F /CCF\r\n/DP <</K -1 /Columns 8 /Rows 1>>\r\nID " +
                  Bytes(TgtPDContentStream::GetBitmapAsCCITTStream(b, iofCCITT4)) + "\r\nEI\r\nQ\r\n");
    EXPECT_FALSE(p.XObjects());
    EXPECT_TRUE(p.page->Dictionary()->LookUp("Resources"));  // the empty one made first
  }
  {
    Page p;
    graphics::Bitmap b(1, 1, graphics::pf24bit);
    b.SetPixel(0, 0, graphics::RGB(1, 2, 3));
    p.Insert(b, true, iofBMP);
    const std::string t = p.Text();
    EXPECT_NE(t.find("BI\r\n/W 1\r\n/H 1\r\n/CS /RGB\r\n/BPC 8\r\nID \x01\x02\x03\r\nEI\r\nQ\r\n"), std::string::npos)
        << t;
  }
}

TEST(ContentImageWriter, RotatedPagesTurnInsideThePicture) {
  // 600 x 800 box at (10, 20): W 600, H 800; the picture's corner (AX, AY -
  // AHeight) after the box offset is (60, 120).
  struct Case {
    int rotate;
    std::string cm;
  };
  const std::vector<Case> cases = {
      {90, "1 0 0 1 480.0000 60.0000 cm\r\n0.000 1.000 -1.000 0.000 0 0 cm\r\n"},
      {180, "1 0 0 1 540.0000 680.0000 cm\r\n-1.000 0.000 0.000 -1.000 0 0 cm\r\n"},
      {270, "1 0 0 1 120.0000 740.0000 cm\r\n0.000 -1.000 1.000 0.000 0 0 cm\r\n"},
  };
  for (const Case& c : cases) {
    Page p("/MediaBox [10 20 610 820] /Rotate " + std::to_string(c.rotate));
    p.Insert(Row("WB"), false, iofBMP, 50, 130, 40, 30);
    p.Insert(Row("WB"), true, iofBMP, 50, 130, 40, 30);
    const std::string t = p.Text();
    const std::string picture = "q\r\n" + c.cm + "0 g 0 G\r\n40.000 0.000 0.000 30.000 0.000 0.000 cm\r\n";
    EXPECT_EQ(t.rfind(picture, 0), 0u) << c.rotate << "\n" << t;
    // The second picture is turned by its own "cm" only, after the first "Q".
    const size_t q = t.find("Q\r\n");
    EXPECT_EQ(t.find(picture, q), q + 3) << c.rotate << "\n" << t;
  }
}

TEST(ContentImageWriter, AngledPicture) {
  Page p;
  p.Insert(Row("WB"), false, iofBMP, 100, 300, 40, 20, 30);
  const std::string t = p.Text();
  // The lower-left corner turned about the top-left one: (100 + 20 sin 30,
  // 300 - 20 cos 30).
  EXPECT_NE(t.find("q\r\n0 g 0 G\r\n1 0 0 1 110.000 282.679 cm\r\n0.866 0.500 -0.500 0.866 0 0 cm\r\n"
                   "40.000 0.000 0.000 20.000 0 0 cm\r\n/QRXbj"),
            std::string::npos)
      << t;
}

TEST(ContentImageWriter, FailedLoadLeavesOnlyTheResources) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // A 40-byte header claiming 65535 x 65535 pixels at 24 bits, no pixels.
  std::string huge = "BM" + std::string(4, '\0') + std::string(4, '\0') + std::string("\x36\0\0\0", 4) +
                     std::string("\x28\0\0\0\xFF\xFF\0\0\xFF\xFF\0\0\x01\0\x18\0", 16) + std::string(24, '\0');
  const std::vector<Case> cases = {
      {"JPEG data", "\xFF\xD8\xFF\xE0 not a bitmap", ""},
      {"huge header", huge, "too large (65535 x 65535 pixels"},
  };
  for (const Case& c : cases) {
    Page p;
    const int32_t last = p.d.doc.LastObjectNumber();
    rtl::MemoryStream s(c.bytes);
    try {
      p.cs->InsertImage(10, 100, s, ofJPEG, false, 20, 10, 0, iofBMP);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const graphics::InvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
    EXPECT_EQ(p.Text(), "") << c.name;
    EXPECT_EQ(p.d.doc.LastObjectNumber(), last) << c.name;
    auto* resources = dynamic_cast<TgtPDDictionary*>(p.page->Dictionary()->LookUp("Resources"));
    ASSERT_TRUE(resources) << c.name;
    EXPECT_EQ(resources->GetLength(), 0) << c.name;
  }
}

}  // namespace
