// Text extraction into lists and UTF-16 files, and a page's image and text
// elements, on fixtures made here; poppler judges the text and the images.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pdf/components/errors.h"
#include "pdf/components/pdf_document.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"
#include "tests/support/textdiff.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

const char* const kHelvetica = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";

// Pages 1 and 2 hold text, page 3 none.
std::string ThreeTextPages() {
  testsupport::PdfBuilder b;
  b.AddPage("BT /F1 14 Tf 72 700 Td (First page, first line) Tj 0 -20 Td (and its second line) Tj ET", kHelvetica);
  b.AddPage("BT /F1 14 Tf 72 700 Td (Second page holds 42 words) Tj ET", kHelvetica);
  b.AddPage("");
  return b.Build();
}

// UTF-16LE bytes to UTF-8.
std::string FromUtf16Le(const std::string& bytes) {
  std::u16string s;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    s += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
  return rtl::ToUtf8(s);
}

std::vector<std::string> Lines(const TgtWideStringList& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Count(); ++i) out.push_back(rtl::ToUtf8(list.Get(i)));
  return out;
}

// A rtl or component error's message; "" when none was raised.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class Extraction : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::RunProgram({"pdftotext", "-v"}, 20).code != 0) GTEST_SKIP() << "no poppler";
    dir = testsupport::MakeTempDir("extract");
    source = dir / "three.pdf";
    sourceBytes = ThreeTextPages();
    testsupport::WriteFile(source, sourceBytes);
    ASSERT_TRUE(doc.LoadFromFile(U(source), u""));
  }
  void TearDown() override {
    if (!sourceBytes.empty()) EXPECT_EQ(testsupport::ReadFile(source), sourceBytes) << "the source changed";
  }
  std::string SavedText(const std::u16string& range, bool pageBreak) {
    const fs::path out = dir / "out.txt";
    fs::remove(out);
    doc.SaveAsText(U(out), range, pageBreak, false);
    return testsupport::ReadFile(out);
  }
  fs::path dir, source;
  std::string sourceBytes;
  TgtPDFDocument doc;
};

TEST_F(Extraction, SaveAsTextWritesUtf16PagesThatPdftotextConfirms) {
  const std::string bytes = SavedText(u"", true);
  static const char kStart[] = "P\0a\0g\0e\0 \0" "1\0\r\0\n\0";
  ASSERT_GE(bytes.size(), sizeof kStart - 1);
  EXPECT_EQ(bytes.substr(0, sizeof kStart - 1), std::string(kStart, sizeof kStart - 1)) << "no byte-order mark";
  const std::string text = FromUtf16Le(bytes);
  const size_t p2 = text.find("Page 2\r\n"), p3 = text.find("Page 3\r\n");
  ASSERT_NE(p2, std::string::npos);
  ASSERT_NE(p3, std::string::npos);
  EXPECT_EQ(text.substr(p3), "Page 3\r\n") << "the empty page gives only its page line";
  const std::string pages[] = {text.substr(8, p2 - 8), text.substr(p2 + 8, p3 - p2 - 8)};
  for (int p = 1; p <= 2; ++p) {
    const testsupport::ProgramRun ref = testsupport::RunProgram(
        {"pdftotext", "-layout", "-enc", "UTF-8", "-f", std::to_string(p), "-l", std::to_string(p), source.string(), "-"},
        60);
    ASSERT_EQ(ref.code, 0);
    const testsupport::TextScore s = testsupport::ScoreText(pages[p - 1], ref.out);
    EXPECT_GE(s.recall, 0.98) << "page " << p << ": " << pages[p - 1];
    EXPECT_GE(s.order, 0.90) << "page " << p;
  }
}

TEST_F(Extraction, RangesRepeatPagesAndPageBreakDecidesThePageLines) {
  const std::string all = FromUtf16Le(SavedText(u"", true));
  const std::string page2 = all.substr(all.find("Page 2\r\n"), all.find("Page 3\r\n") - all.find("Page 2\r\n"));
  EXPECT_EQ(FromUtf16Le(SavedText(u"2,2", true)), page2 + page2);
  // Without page lines the empty page adds nothing at all.
  std::string plain = all;
  for (const char* line : {"Page 1\r\n", "Page 2\r\n", "Page 3\r\n"}) plain.erase(plain.find(line), std::strlen(line));
  EXPECT_EQ(FromUtf16Le(SavedText(u"", false)), plain);
  EXPECT_EQ(FromUtf16Le(SavedText(u"3", false)), "");
}

TEST_F(Extraction, ExtractTextListsPagesWithFormFeedsAndChecksRanges) {
  const auto list = doc.ExtractText(u"1-3", true, true);
  ASSERT_TRUE(list);
  const std::vector<std::string> lines = Lines(*list);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "\f") << "a form feed also after the last page";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "\f"), 3);
  EXPECT_EQ(lines.end()[-2], "\f") << "the empty last page adds only its form feed";
  EXPECT_NE(lines[0].find("First page"), std::string::npos);

  EXPECT_EQ(Lines(*doc.ExtractText(2, 2, true, false)), Lines(*doc.ExtractTextFromPage(2, true)));
  EXPECT_EQ(ErrorOf([&] { doc.ExtractText(3, 1, true, true); }), "Invalid page range (3-1)");
  EXPECT_EQ(ErrorOf([&] { doc.ExtractTextFromPage(4, true); }), "Invalid page number (4)");

  TgtPDFDocument empty;
  EXPECT_EQ(empty.ExtractTextFromPage(1, true), nullptr);
  EXPECT_EQ(empty.ExtractText(1, 2, true, true), nullptr);
  EXPECT_EQ(ErrorOf([&] { empty.ExtractText(u"", true); }), "Invalid page range (1-0)");
}

TEST_F(Extraction, BadRangesAndTargetsWriteNothing) {
  const fs::path out = dir / "bad.txt";
  EXPECT_EQ(ErrorOf([&] { doc.SaveAsText(U(out), u"1,x", true, false); }), "Invalid page range (x)");
  EXPECT_FALSE(fs::exists(out));
  TgtPDFDocument empty;
  EXPECT_EQ(ErrorOf([&] { empty.SaveAsText(U(out), u"", true, false); }), "Invalid page range (1-0)");
  EXPECT_FALSE(fs::exists(out));
  try {
    doc.SaveAsText(U(dir / "missing" / "x.txt"), u"", true, false);
    ADD_FAILURE() << "no error for a missing folder";
  } catch (const rtl::FileCreateError&) {
  }
}

TEST_F(Extraction, BrokenContentKeepsTheTextBeforeTheBreakAndDamagedSourcesFailToOpen) {
  testsupport::PdfBuilder b;
  b.AddPage("BT /F1 14 Tf 72 700 Td (Before the break) Tj 0 -20 Td (cut off here", kHelvetica);
  const fs::path broken = dir / "broken.pdf";
  b.Save(broken);
  TgtPDFDocument d;
  ASSERT_TRUE(d.LoadFromFile(U(broken), u""));
  const auto lines = d.ExtractTextFromPage(1, false);
  ASSERT_TRUE(lines);
  std::string text;
  for (const std::string& l : Lines(*lines)) text += l;
  EXPECT_NE(text.find("Before the break"), std::string::npos) << text;

  const fs::path damaged = dir / "damaged.pdf";
  testsupport::WriteFile(damaged, "%PDF-1.4\nnothing else of a PDF file here\n");
  TgtPDFDocument bad;
  EXPECT_EQ(ErrorOf([&] { bad.LoadFromFile(U(damaged), u""); }), "Invalid PDF Document");
}


// The range forms share a /Font dictionary's fonts between the pages that
// use it: what they give must be what each page gives read alone. Pages 1
// and 3 share their /Resources; page 2 lists the same two fonts under
// swapped tags, and the first font shows code 65 as "B".
TEST_F(Extraction, PagesSharingFontDictionariesReadAsEachAlone) {
  testsupport::PdfBuilder b;
  const int32_t shifted =
      b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /B] >> >>");
  const int32_t plain = b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  auto resources = [&b](int32_t f1, int32_t f2) {
    return b.Add("<< /Font << /F1 " + std::to_string(f1) + " 0 R /F2 " + std::to_string(f2) + " 0 R >> >>");
  };
  const int32_t same = resources(shifted, plain), swapped = resources(plain, shifted);
  const int32_t content =
      b.AddStream("", "BT /F1 14 Tf 72 700 Td (AAA one) Tj /F2 14 Tf 0 -20 Td (AAA two) Tj ET");
  for (int32_t r : {same, swapped, same})
    b.AddPageEntries("/MediaBox [0 0 612 792] /Resources " + std::to_string(r) + " 0 R /Contents " +
                     std::to_string(content) + " 0 R");
  const fs::path shared = dir / "shared.pdf";
  b.Save(shared);
  // Pages keep their views once read: the single pages come from another
  // document, so that the range forms start from unread pages.
  TgtPDFDocument d, single;
  ASSERT_TRUE(d.LoadFromFile(U(shared), u""));
  ASSERT_TRUE(single.LoadFromFile(U(shared), u""));

  std::vector<std::string> alone[4], listed, saved;
  for (int p = 1; p <= 3; ++p) alone[p] = Lines(*single.ExtractTextFromPage(p, true));
  std::string first, second;
  for (const std::string& l : alone[1]) first += l;
  for (const std::string& l : alone[2]) second += l;
  ASSERT_NE(first.find("BBB one"), std::string::npos) << first;
  ASSERT_NE(second.find("BBB two"), std::string::npos) << second;

  for (int p : {1, 2, 3, 1}) {
    listed.insert(listed.end(), alone[p].begin(), alone[p].end());
    listed.push_back("\f");
    saved.push_back("Page " + std::to_string(p));
    saved.insert(saved.end(), alone[p].begin(), alone[p].end());
  }
  EXPECT_EQ(Lines(*d.ExtractText(u"1-3,1", true, true)), listed);
  const fs::path out = dir / "shared.txt";
  d.SaveAsText(U(out), u"1-3,1", true, false);
  std::string expected;
  for (const std::string& l : saved) expected += l + "\r\n";
  EXPECT_EQ(FromUtf16Le(testsupport::ReadFile(out)), expected);
}
// ---- page elements -----------------------------------------------------------------------

// A JPEG of 40 x 30 and a Flate RGB image of 20 x 10 samples, drawn in that
// order; the JPEG at (72, 102) from the top left, 120 x 90 points.
struct ImagePage {
  std::string pdf, jpeg;
  std::string rgb;  // the Flate image's samples
};

ImagePage MakeImagePage() {
  ImagePage page;
  graphics::Bitmap bmp(40, 30, graphics::pf24bit);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) bmp.SetPixel(x, y, graphics::RGB(x * 6, y * 8, 128));
  page.jpeg = graphics::EncodeJpeg(bmp, 90, false);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) page.rgb += {static_cast<char>(x * 12), static_cast<char>(y * 25), char(200)};
  testsupport::PdfBuilder b;
  const int32_t jpeg = b.AddStream(
      "/Type /XObject /Subtype /Image /Width 40 /Height 30 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
      page.jpeg);
  const int32_t flate = b.AddStream(
      "/Type /XObject /Subtype /Image /Width 20 /Height 10 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
      "/Filter /FlateDecode",
      rtl::DeflateBytes(page.rgb, 6));
  b.AddPage("q 120 0 0 90 72 600 cm /Im1 Do Q q 60 0 0 30 300 400 cm /Im2 Do Q",
            "/XObject << /Im1 " + std::to_string(jpeg) + " 0 R /Im2 " + std::to_string(flate) + " 0 R >>");
  page.pdf = b.Build();
  return page;
}

TEST_F(Extraction, ImageElementsCarryPoppler_sDataAndPlacement) {
  if (testsupport::RunProgram({"pdfimages", "-v"}, 20).code != 0) GTEST_SKIP() << "no pdfimages";
  const ImagePage fixture = MakeImagePage();
  const fs::path file = dir / "images.pdf";
  testsupport::WriteFile(file, fixture.pdf);
  TgtPDFDocument d;
  ASSERT_TRUE(d.LoadFromFile(U(file), u""));
  const auto list = d.GetPageElements(1, ElementSet({etImage}), muPixels);
  ASSERT_EQ(list->Count(), 2);
  auto* jpeg = dynamic_cast<TgtPDFImageElement*>(list->GetItem(0));
  auto* flate = dynamic_cast<TgtPDFImageElement*>(list->GetItem(1));
  ASSERT_TRUE(jpeg && flate);

  ASSERT_EQ(testsupport::RunProgram({"pdfimages", "-j", file.string(), (dir / "j").string()}, 60).code, 0);
  ASSERT_EQ(testsupport::RunProgram({"pdfimages", "-png", file.string(), (dir / "p").string()}, 60).code, 0);
  EXPECT_TRUE(jpeg->isJPEG());
  EXPECT_EQ(jpeg->Image().Bytes(), testsupport::ReadFile(dir / "j-000.jpg"));
  EXPECT_FALSE(flate->isJPEG());
  graphics::Bitmap ours;
  flate->Image().SetPosition(0);
  ours.LoadFromStream(flate->Image());
  rtl::MemoryStream pngBytes(testsupport::ReadFile(dir / "p-001.png"));
  graphics::PngImage png;
  png.LoadFromStream(pngBytes);
  graphics::Bitmap theirs;
  ASSERT_TRUE(png.AssignTo(theirs));
  ASSERT_EQ(ours.Width(), 20);
  ASSERT_EQ(ours.Height(), 10);
  ASSERT_EQ(theirs.Width(), 20);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(graphics::ColorToRGB(ours.Pixel(x, y)), graphics::ColorToRGB(theirs.Pixel(x, y))) << x << "," << y;

  // Placement at 96 dpi: points x 4 / 3.
  struct Expect {
    TgtPDFImageElement* e;
    double x, y, w, h, sw, sh;
  };
  for (const Expect& t : {Expect{jpeg, 96, 136, 40, 30, 160, 120}, Expect{flate, 400, 482.67, 20, 10, 80, 40}}) {
    EXPECT_NEAR(t.e->X(), t.x, 1);
    EXPECT_NEAR(t.e->Y(), t.y, 1);
    EXPECT_NEAR(t.e->ScaledWidth(), t.sw, 1);
    EXPECT_NEAR(t.e->ScaledHeight(), t.sh, 1);
    EXPECT_NEAR(t.e->Width(), t.w * 4 / 3, 1e-9) << "sample counts in the unit";
    EXPECT_NEAR(t.e->Height(), t.h * 4 / 3, 1e-9);
    EXPECT_EQ(t.e->PageNum(), 1);
  }
}

TEST_F(Extraction, TextElementsAreTheShownStrings) {
  testsupport::PdfBuilder b;
  b.AddPage(
      "BT /F1 12 Tf 72 700 Td (Alpha beta) Tj 0 -30 Td [(Gam) -200 (ma)] TJ ( and more) Tj (\\003) Tj ET "
      "q 1 0 0 1 100 100 cm BT /F1 20 Tf 0 0 Td (In a moved frame) Tj ET Q",
      kHelvetica);
  const fs::path file = dir / "texts.pdf";
  b.Save(file);
  TgtPDFDocument d;
  ASSERT_TRUE(d.LoadFromFile(U(file), u""));
  const auto list = d.GetPageElements(1, ElementSet({etText}), muPoints);
  std::vector<std::string> texts;
  for (int32_t i = 0; i < list->Count(); ++i) {
    auto* t = dynamic_cast<TgtPDFTextElement*>(list->GetItem(i));
    ASSERT_TRUE(t);
    texts.push_back(rtl::ToUtf8(t->Text()));
    const gdi::Rect& r = t->Rect();
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 612 && r.bottom <= 792 && r.left < r.right && r.top < r.bottom)
        << texts.back() << ": " << r.left << " " << r.top << " " << r.right << " " << r.bottom;
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Alpha beta", "Gam", "ma", " and more", "In a moved frame"}));
  ASSERT_EQ(list->Count(), 5);
  // The baseline of the first string is 92 points below the top; the moved
  // frame's string stands 692 points down, and later strings of a text
  // object follow the earlier ones.
  const gdi::Rect first = list->GetItem(0)->Rect(), gam = list->GetItem(1)->Rect(), ma = list->GetItem(2)->Rect(),
                  moved = list->GetItem(4)->Rect();
  EXPECT_NEAR(first.bottom, 92 + 12 * 0.25, 2);
  EXPECT_NEAR(first.left, 72, 1);
  EXPECT_GT(ma.left, gam.right);
  EXPECT_NEAR(moved.left, 100, 1);
  EXPECT_NEAR(moved.bottom, 692 + 20 * 0.25, 3);
  EXPECT_EQ(d.GetPageElements(1, ElementSet({etImage}), muPoints)->Count(), 0);
}

// A JBIG2 page of 100000 x 100000 pixels (gigabytes as a bitmap): the
// page information and one MMR generic region claiming all of it.
std::string GiantJbig2() {
  const auto u32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  const auto segment = [&](uint32_t number, uint8_t type, const std::string& data) {
    return u32(number) + static_cast<char>(type) + '\0' + '\1' + u32(static_cast<uint32_t>(data.size())) + data;
  };
  const std::string size = u32(100000) + u32(100000);
  return segment(0, 48, size + u32(0) + u32(0) + std::string(3, '\0')) +
         segment(1, 38, size + u32(0) + u32(0) + '\0' + '\1' + std::string(16, '\0'));
}

// Content coded as an image (a page's part or a form's stream) holds no
// operators: text extraction reads past it without decoding its pixels.
// An embedded TrueType font is drawn from its bytes as they stand; its
// text elements carry what the encoding names them (quotes, not C1 controls).
TEST_F(Extraction, TextElementsOfAnEmbeddedTrueTypeFontFollowItsEncoding) {
  testsupport::PdfBuilder b;
  const std::string program = testsupport::ReadFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  const int32_t file = b.AddStream("/Length1 " + std::to_string(program.size()), program);
  const int32_t font = b.Add("<< /Type /Font /Subtype /TrueType /BaseFont /LiberationSans /Encoding /WinAnsiEncoding "
                             "/FontDescriptor << /Type /FontDescriptor /FontName /LiberationSans /Flags 32 /FontBBox "
                             "[0 0 1000 1000] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 "
                             "/FontFile2 " + std::to_string(file) + " 0 R >> >>");
  b.AddPage("BT /F1 12 Tf 72 700 Td (\\223Bug\\224) Tj ET", "/Font << /F1 " + std::to_string(font) + " 0 R >>");
  const fs::path path = dir / "quoted.pdf";
  b.Save(path);
  TgtPDFDocument d;
  ASSERT_TRUE(d.LoadFromFile(U(path), u""));
  const auto list = d.GetPageElements(1, ElementSet({etText}), muPoints);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(static_cast<TgtPDFTextElement*>(list->GetItem(0))->Text(), u"\u201CBug\u201D");
}

TEST_F(Extraction, ContentCodedAsAnImageIsNotDecoded) {
  testsupport::PdfBuilder b;
  const int32_t form = b.NextNumber();
  b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Filter /JBIG2Decode", GiantJbig2());
  const int32_t before = b.AddStream("", "BT /F1 12 Tf 72 700 Td (Before the picture) Tj ET");
  const int32_t giant = b.AddStream("/Filter [/FlateDecode /JBIG2Decode]", rtl::DeflateBytes(GiantJbig2(), 6));
  const int32_t after = b.AddStream("", "/Fm1 Do BT /F1 12 Tf 72 600 Td (After the picture) Tj ET");
  b.AddPageEntries("/MediaBox [0 0 612 792] /Contents [" + std::to_string(before) + " 0 R " + std::to_string(giant) +
                   " 0 R " + std::to_string(after) + " 0 R] /Resources << " + kHelvetica + " /XObject << /Fm1 " +
                   std::to_string(form) + " 0 R >> >>");
  const fs::path file = dir / "giant.pdf";
  b.Save(file);
  TgtPDFDocument d;
  ASSERT_TRUE(d.LoadFromFile(U(file), u""));
  std::unique_ptr<TgtWideStringList> lines;
  EXPECT_EQ(ErrorOf([&] { lines = d.ExtractTextFromPage(1, false); }), "");
  ASSERT_TRUE(lines);
  EXPECT_EQ(Lines(*lines), (std::vector<std::string>{"Before the picture", "After the picture"}));
}

// An image that cannot be converted, between two that can, is that image's
// failure, named by page, place and object: the others are still elements,
// and the next page is untouched.
TEST_F(Extraction, ABadImageFailsItselfOnly) {
  const struct {
    const char* name;
    std::string dict, data, message;
  } cases[] = {
      {"beyond the size caps",
       "/Type /XObject /Subtype /Image /Width 200000 /Height 200000 /ColorSpace /DeviceRGB /BitsPerComponent 8",
       "xyz", ""},
      // One end-of-file segment: no page information for page 1.
      {"JBIG2 without a page",
       "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 1 "
       "/Filter /JBIG2Decode",
       std::string("\0\0\0\0\x33\0\0\0\0\0\0", 11), "JBIG2 data holds no segment for page 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::PdfBuilder b;
    const std::string gray = "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                             "/BitsPerComponent 8";
    const int32_t first = b.AddStream(gray, "\x10\x80\xc0\xff");
    const int32_t bad = b.AddStream(c.dict, c.data);
    const int32_t last = b.AddStream(gray, "\xff\xc0\x80\x10");
    b.AddPage("q 9 0 0 9 0 0 cm /A Do Q q 9 0 0 9 20 0 cm /B Do Q q 9 0 0 9 40 0 cm /C Do Q",
              "/XObject << /A " + std::to_string(first) + " 0 R /B " + std::to_string(bad) + " 0 R /C " +
                  std::to_string(last) + " 0 R >>");
    b.AddPage("BT /F1 12 Tf 72 700 Td (fine) Tj ET", kHelvetica);
    const fs::path file = dir / "bad-image.pdf";
    b.Save(file);
    TgtPDFDocument d;
    ASSERT_TRUE(d.LoadFromFile(U(file), u""));
    std::unique_ptr<TgtPDFPageElementList> list;
    ASSERT_EQ(ErrorOf([&] { list = d.GetPageElements(1, ElementSet({etImage}), muPixels); }), "");
    ASSERT_EQ(list->Count(), 2);
    EXPECT_NEAR(list->GetItem(1)->X(), 40 * 96 / 72.0, 1e-6);  // the last image
    ASSERT_EQ(list->Failures().size(), 1u);
    const std::string line = list->Failures()[0].Describe();
    EXPECT_EQ(line.rfind("page 1, image 2 (object " + std::to_string(bad) + "): ", 0), 0u) << line;
    EXPECT_NE(line.find(c.message), std::string::npos) << line;
    EXPECT_EQ(d.GetPageElements(2, ElementSet({etImage, etText}), muPixels)->Count(), 1);
  }
}

}  // namespace
