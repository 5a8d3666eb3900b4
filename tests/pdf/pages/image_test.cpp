// Image XObjects and inline images: the dictionary with its abbreviations,
// the conversions into bitmaps (gray, colour, stencil, colour key, mask and
// soft mask, same size and stretched), and the files SaveToStream writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "pdf/content/state.h"
#include "pdf/filters/filter_manager.h"
#include "pdf/pages/image.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "tests/pdf/pages/page_fixture.h"

namespace {

using namespace pdf;
using pagefixture::Doc;
using pagefixture::Stream;

// Page 3 with the given resources; images from object 4 on.
Doc ImageDoc(const std::vector<std::string>& images, const std::string& resources = "") {
  std::vector<std::string> objects = pagefixture::OnePage("/Resources << " + resources + " >>");
  objects.insert(objects.end(), images.begin(), images.end());
  return Doc(objects);
}

std::string Image(const std::string& dict, const std::string& data) {
  return Stream("/Type /XObject /Subtype /Image " + dict, data);
}

// Object n as an image of the page's resources.
struct View {
  Doc& d;
  TgtPDImage image;
  View(Doc& doc, int32_t n) : d(doc), image(&doc.doc, doc.tree->GetPage(1)->Resource(), doc.Any(n)) {}
};

// Pixel x, y of a 32-bit bitmap as B, G, R, A.
std::array<int, 4> Bgra(const graphics::Bitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

// The largest difference of one channel.
int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return d;
}

graphics::Bitmap LoadBmp(rtl::MemoryStream& s) {
  graphics::Bitmap b;
  s.SetPosition(0);
  b.LoadFromStream(s);
  return b;
}

// An inline image: the dictionary as the content parser makes it, over the
// data.
std::unique_ptr<TgtPDStream> Inline(TgtPDBaseDoc* doc, std::unique_ptr<TgtPDDictionary> dict, const std::string& data) {
  auto* mem = new rtl::MemoryStream(data);
  return TgtPDFilterManager::GetFilter(dict, new TgtMemoryStream(mem, true));
}

TEST(Image, InlineAbbreviationsAndDefaults) {
  Doc d(pagefixture::OnePage(""));
  auto dict = std::make_unique<TgtPDDictionary>(d.doc.BaseDoc());
  dict->Add("W", std::make_unique<TgtPDInteger>(4));
  dict->Add("H", std::make_unique<TgtPDInteger>(2));
  dict->Add("BPC", std::make_unique<TgtPDInteger>(8));
  dict->Add("CS", std::make_unique<TgtPDName>("G"));
  dict->Add("D", std::make_unique<TgtPDArray>(d.doc.BaseDoc()));
  std::unique_ptr<TgtPDStream> s = Inline(d.doc.BaseDoc(), std::move(dict), "abcdefgh");
  TgtPDImage image(&d.doc, nullptr, s.get());
  image.SetIsInlineImage(true);
  EXPECT_EQ(image.Width(), 4);
  EXPECT_EQ(image.Height(), 2);
  EXPECT_EQ(image.BitsPerComponent(), 8);
  ASSERT_NE(image.ColorSpace(), nullptr);
  EXPECT_EQ(image.ColorSpace()->GetMode(), csDeviceGray);
  EXPECT_EQ(image.ImageType(), stFile);
  EXPECT_FALSE(image.Interpolate());

  // Not a stream: no size, read again next time.
  TgtPDDictionary plain(d.doc.BaseDoc());
  TgtPDImage none(&d.doc, nullptr, &plain);
  EXPECT_EQ(none.Width(), -1);
  EXPECT_EQ(none.ImageType(), stWeird);
}

TEST(Image, DictionaryReadings) {
  Doc d = ImageDoc({Image("/ImageMask true /Width 3 /Height 1", "x"),
                    Image("/Width 2.5 /BitsPerComponent 8 /ColorSpace /DeviceRGB", ""),
                    Image("/Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "ab")});
  View stencil(d, 4), real(d, 5), noWidth(d, 6);
  EXPECT_TRUE(stencil.image.ImageMask());
  EXPECT_EQ(stencil.image.BitsPerComponent(), 1);
  EXPECT_EQ(stencil.image.ColorSpace(), nullptr);
  EXPECT_EQ(real.image.Width(), 0);
  EXPECT_EQ(real.image.Height(), -1);
  EXPECT_FALSE(real.image.ImageMask());
  // No width: nothing written, an empty bitmap.
  rtl::MemoryStream out;
  noWidth.image.SaveToStream(out);
  EXPECT_EQ(out.Size(), 0);
  TgtOutFormat format = ofPPM;
  noWidth.image.SaveToStream(out, false, format);
  EXPECT_EQ(out.Size(), 0);
  EXPECT_EQ(format, ofPPM);
  graphics::Bitmap b(3, 3);
  noWidth.image.SaveToBitmap(b);
  EXPECT_TRUE(b.Empty());
}

TEST(Image, OneBitGrayAsPbm) {
  const std::string rows = std::string("\xF0\x3F\x00\xC0\xAA\x55", 6);
  Doc d = ImageDoc({Image("/Width 10 /Height 3 /BitsPerComponent 1 /ColorSpace /DeviceGray", rows)});
  View v(d, 4);
  rtl::MemoryStream out;
  TgtOutFormat format = ofBMP;
  v.image.SaveToStream(out, false, format);
  EXPECT_EQ(format, ofPBM);
  EXPECT_EQ(out.Bytes(), std::string("P4\r10 3\r\x0F\xC0\xFF\x3F\x55\xAA", 14));
  EXPECT_EQ(out.Position(), 0);

  // The plain BMP is the 8-bit gray conversion; the bitmap the colour one.
  rtl::MemoryStream bmp;
  v.image.SaveToStream(bmp);
  graphics::Bitmap gray = LoadBmp(bmp);
  EXPECT_EQ(gray.BitsPerPixel(), 8);
  EXPECT_EQ(gray.Pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(gray.Pixel(4, 0), 0u);
  graphics::Bitmap colour;
  v.image.SaveToBitmap(colour);
  EXPECT_EQ(colour.BitsPerPixel(), 32);
  EXPECT_EQ(Bgra(colour, 0, 0), (std::array<int, 4>{255, 255, 255, 255}));
  EXPECT_EQ(Bgra(colour, 9, 0), (std::array<int, 4>{0, 0, 0, 255}));
  EXPECT_FALSE(v.image.HasImageMask());
}

TEST(Image, ColourKeyMask) {
  const std::string rgb = std::string("\x05\x05\x05\x05\x14\x05\x0A\x00\x0A", 9);
  Doc d = ImageDoc({Image("/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [0 10 0 10 0 10]", rgb),
                    Image("/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Mask [4 6]", rgb.substr(0, 3) + "\x09\x09")});
  View v(d, 4);
  EXPECT_EQ(v.image.Mask(), nullptr);
  EXPECT_TRUE(v.image.HasColorKeyMask());
  graphics::Bitmap b;
  v.image.SaveToBitmap(b);
  EXPECT_EQ(Bgra(b, 0, 0), (std::array<int, 4>{5, 5, 5, 0}));
  EXPECT_EQ(Bgra(b, 1, 0), (std::array<int, 4>{5, 20, 5, 255}));
  EXPECT_EQ(Bgra(b, 2, 0), (std::array<int, 4>{10, 0, 10, 0}));
  EXPECT_TRUE(v.image.HasImageMask());
  // One component: the raw sample.
  View g(d, 5);
  g.image.SaveToBitmap(b);
  EXPECT_EQ(b.ScanLine(0)[3], 0);
  EXPECT_EQ(b.ScanLine(0)[7], 0);
}

TEST(Image, StencilPaintsTheFillColourOfTheState) {
  Doc d = ImageDoc({Image("/ImageMask true /Width 8 /Height 1", "\xA0")});
  View v(d, 4);
  TgtPDState state(72, 72, 0, nullptr);
  state.SetFillColorSpace(new TgtPDDeviceRGBColorSpace);
  state.SetFillCSOwned(true);
  TgtColor red;
  red.Comps[0] = kColorOne;
  state.SetFillColor(red);
  v.image.SetState(&state);
  graphics::Bitmap b;
  v.image.SaveToBitmap(b);
  EXPECT_EQ(Bgra(b, 0, 0), (std::array<int, 4>{255, 255, 255, 0}));  // 1: masked out
  EXPECT_EQ(Bgra(b, 1, 0), (std::array<int, 4>{0, 0, 255, 255}));    // 0: painted
  EXPECT_TRUE(v.image.HasImageMask());
  // Without a state the paint is black.
  View plain(d, 4);
  plain.image.SaveToBitmap(b);
  EXPECT_EQ(Bgra(b, 1, 0), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST(Image, MaskStreamSameSizeAndStretched) {
  Doc d = ImageDoc({Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask 5 0 R",
                          std::string("\x10\x20\x30\x40\x50\x60", 6)),
                    Image("/ImageMask true /Width 2 /Height 1", "\x40"),
                    Image("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask 7 0 R", "\x11\x22\x33"),
                    Image("/ImageMask true /Width 2 /Height 2", std::string("\x40\x80", 2))});
  View same(d, 4);
  graphics::Bitmap b;
  same.image.SaveToBitmap(b);
  ASSERT_EQ(b.Width(), 2);
  EXPECT_EQ(Bgra(b, 0, 0), (std::array<int, 4>{0x30, 0x20, 0x10, 255}));
  EXPECT_EQ(Bgra(b, 1, 0), (std::array<int, 4>{0x60, 0x50, 0x40, 0}));
  EXPECT_TRUE(same.image.HasImageMask());

  View stretched(d, 6);
  stretched.image.SaveToBitmap(b);
  ASSERT_EQ(b.Width(), 2);
  ASSERT_EQ(b.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      const bool painted = (y == 0) == (x == 0);
      EXPECT_EQ(Bgra(b, x, y), (std::array<int, 4>{0x33, 0x22, 0x11, painted ? 255 : 0})) << x << "," << y;
    }
}

// Alpha is the soft mask's gray with its /Decode: a one-bit mask keeps its
// opaque half, an inverted eight-bit one its gray levels.
TEST(Image, SoftMaskAlphaIsTheMasksGray) {
  Doc d = ImageDoc(
      {Image("/Width 8 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 5 0 R", "ABCDEFGH"),
       Image("/Width 8 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray", "\xF0"),
       Image("/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 7 0 R", "abc"),
       Image("/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [1 0]",
             std::string("\x00\x40\xFF", 3))});
  View oneBit(d, 4);
  graphics::Bitmap b;
  oneBit.image.SaveToBitmap(b);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Bgra(b, x, 0), (std::array<int, 4>{'A' + x, 'A' + x, 'A' + x, x < 4 ? 255 : 0}));
  EXPECT_TRUE(oneBit.image.HasImageMask());

  View inverted(d, 6);
  inverted.image.SaveToBitmap(b);
  EXPECT_EQ(b.ScanLine(0)[3], 255);
  EXPECT_EQ(b.ScanLine(0)[7], 191);
  EXPECT_EQ(b.ScanLine(0)[11], 0);
  // A second conversion reads the mask from its start again.
  graphics::Bitmap again;
  inverted.image.SaveToBitmap(again);
  EXPECT_EQ(again.ScanLine(0)[7], 191);
  // AlphaComp reads the raw samples one by one.
  View fresh(d, 6);
  EXPECT_EQ(fresh.image.AlphaComp(), 0);
  EXPECT_EQ(fresh.image.AlphaComp(), 0x40);
  EXPECT_EQ(fresh.image.AlphaComp(), 0xFF);
  EXPECT_EQ(fresh.image.AlphaComp(), -1);
  View noMask(d, 5);
  EXPECT_EQ(noMask.image.AlphaComp(), -1);
}

TEST(Image, SoftMaskMatteAndStretching) {
  Doc d = ImageDoc(
      {Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 5 0 R", std::string("\x40\x40", 2)),
       Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Matte [0]", std::string("\x80\x00", 2)),
       Image("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 7 0 R", "\x10\x20\x30"),
       Image("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", std::string("\xFF\x00\x7F\x01", 4))});
  View matte(d, 4);
  EXPECT_TRUE(matte.image.IsSMaskMatteColor());
  graphics::Bitmap b;
  matte.image.SaveToBitmap(b);
  // 0x40 premultiplied against black with alpha 0x80: 0x40 x 255 / 128.
  EXPECT_EQ(Bgra(b, 0, 0), (std::array<int, 4>{128, 128, 128, 128}));
  EXPECT_EQ(Bgra(b, 1, 0), (std::array<int, 4>{0x40, 0x40, 0x40, 0}));

  View stretched(d, 6);
  EXPECT_FALSE(stretched.image.IsSMaskMatteColor());
  stretched.image.SaveToBitmap(b);
  ASSERT_EQ(b.Width(), 2);
  ASSERT_EQ(b.Height(), 2);
  EXPECT_EQ(Bgra(b, 0, 0), (std::array<int, 4>{0x30, 0x20, 0x10, 255}));
  EXPECT_EQ(Bgra(b, 1, 0), (std::array<int, 4>{0x30, 0x20, 0x10, 0}));
  EXPECT_EQ(Bgra(b, 0, 1), (std::array<int, 4>{0x30, 0x20, 0x10, 0x7F}));
}

TEST(Image, NamedColourSpaceOfTheResources) {
  const std::string resources = "/ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <FF000000FF00>] >>";
  Doc d = ImageDoc({Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /CS0", std::string("\x00\x01", 2))},
                   resources);
  for (bool viaPage : {false, true}) {
    SCOPED_TRACE(viaPage);
    TgtPDPage* page = d.tree->GetPage(1);
    TgtPDImage image(&d.doc, viaPage ? static_cast<TgtPDElement*>(page) : page->Resource(), d.Any(4));
    ASSERT_NE(image.ColorSpace(), nullptr);
    EXPECT_EQ(image.ColorSpace()->GetMode(), csIndexed);
    rtl::MemoryStream out;
    TgtOutFormat format = ofJPEG;
    image.SaveToStream(out, true, format);
    EXPECT_EQ(format, ofBMP);
    graphics::Bitmap b = LoadBmp(out);
    EXPECT_EQ(b.BitsPerPixel(), 24);
    EXPECT_EQ(b.Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(b.Pixel(1, 0), 0x00FF00u);
  }
  TgtPDImage orphan(&d.doc, nullptr, d.Any(4));
  EXPECT_EQ(orphan.ColorSpace(), nullptr);
}

TEST(Image, SixteenBitSamplesByTheirHighByte) {
  Doc d = ImageDoc({Image("/Width 1 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceRGB",
                          std::string("\xFF\x00\x80\x00\x00\xFF", 6))});
  View v(d, 4);
  graphics::Bitmap b;
  v.image.SaveToBitmap(b);
  EXPECT_EQ(Bgra(b, 0, 0), (std::array<int, 4>{0, 0x80, 0xFF, 255}));
}

TEST(Image, SizesBeyondTheCapRaiseBeforeAllocating) {
  Doc d = ImageDoc({Image("/Width 16384 /Height 16384 /BitsPerComponent 8 /ColorSpace /DeviceRGB", "x"),
                    Image("/Width 100000 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "x")});
  for (int32_t n : {4, 5}) {
    View v(d, n);
    graphics::Bitmap b;
    EXPECT_THROW(v.image.SaveToBitmap(b), graphics::InvalidGraphic);
    rtl::MemoryStream out;
    EXPECT_THROW(v.image.SaveToStream(out), graphics::InvalidGraphic);
    TgtOutFormat format = ofBMP;
    EXPECT_THROW(v.image.SaveToStream(out, true, format), graphics::InvalidGraphic);
    EXPECT_EQ(out.Size(), 0);
  }
}

std::string Jpeg(int width, int height, bool gray) {
  graphics::Bitmap b(width, height, graphics::pf24bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.SetPixel(x, y, static_cast<graphics::Color>((x * 16) | (y * 16) << 8 | 0x400000));
  graphics::JpegImage j;
  j.Assign(b);
  if (gray) j.SetGrayscale(true);
  rtl::MemoryStream s;
  j.SaveToStream(s);
  return s.Bytes();
}

TEST(Image, DctDataAsStoredOrAsBmp) {
  const std::string rgb = Jpeg(16, 8, false), gray = Jpeg(16, 8, true);
  Doc d = ImageDoc(
      {Image("/Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode", "\r\n\n" + rgb),
       Image("/Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /DCTDecode", gray)});
  View colour(d, 4), grey(d, 5);
  EXPECT_EQ(colour.image.ImageType(), stDCT);
  rtl::MemoryStream out;
  TgtOutFormat format = ofBMP;
  colour.image.SaveToStream(out, true, format);
  EXPECT_EQ(format, ofJPEG);
  EXPECT_EQ(out.Bytes(), rgb);

  rtl::MemoryStream asBmp;
  colour.image.SaveToStream(asBmp, false, format);
  EXPECT_EQ(format, ofBMP);
  graphics::Bitmap decoded = LoadBmp(asBmp);
  EXPECT_EQ(decoded.Width(), 16);
  EXPECT_LE(Distance(decoded.Pixel(3, 2), 0x402030), 8);

  rtl::MemoryStream greyOut;
  grey.image.SaveToStream(greyOut, true, format);
  EXPECT_EQ(format, ofBMP);
  EXPECT_EQ(LoadBmp(greyOut).BitsPerPixel(), 24);

  // Inline: a BMP, the format left as it was.
  auto dict = std::make_unique<TgtPDDictionary>(d.doc.BaseDoc());
  dict->Add("W", std::make_unique<TgtPDInteger>(16));
  dict->Add("H", std::make_unique<TgtPDInteger>(8));
  dict->Add("BPC", std::make_unique<TgtPDInteger>(8));
  dict->Add("CS", std::make_unique<TgtPDName>("RGB"));
  dict->Add("F", std::make_unique<TgtPDName>("DCT"));
  std::unique_ptr<TgtPDStream> s = Inline(d.doc.BaseDoc(), std::move(dict), rgb);
  TgtPDImage inlined(&d.doc, nullptr, s.get());
  inlined.SetIsInlineImage(true);
  rtl::MemoryStream inlineOut;
  format = ofPPM;
  inlined.SaveToStream(inlineOut, true, format);
  EXPECT_EQ(format, ofPPM);
  EXPECT_EQ(LoadBmp(inlineOut).Width(), 16);
}

// ---- reduction ----------------------------------------------------------------------------

TEST(Image, ReduceBitmapAveragesBlocks) {
  // Straight alpha weighs the colours: a transparent pixel lends none.
  graphics::Bitmap argb(3, 1, graphics::pf32bit);
  argb.SetAlphaFormat(graphics::afDefined);
  const uint8_t pixels[12] = {0, 0, 255, 255, 0, 255, 0, 0, 10, 20, 30, 40};
  std::copy(pixels, pixels + 12, argb.ScanLine(0));
  ReduceBitmap(argb, 2, 1);
  ASSERT_EQ(argb.Width(), 2);
  EXPECT_EQ(Bgra(argb, 0, 0), (std::array<int, 4>{0, 0, 255, 128}));
  EXPECT_EQ(Bgra(argb, 1, 0), (std::array<int, 4>{10, 20, 30, 40}));  // the last block holds one pixel

  // Gray bytes of the ramp are averaged as they are, blocks cut short at the
  // right and bottom edges.
  graphics::Bitmap gray(5, 3, graphics::pf8bit);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) gray.ScanLine(y)[x] = static_cast<uint8_t>(10 * x + 100 * (y / 2));
  ReduceBitmap(gray, 2, 2);
  ASSERT_EQ(gray.PixelFormat(), graphics::pf8bit);
  ASSERT_EQ(gray.Width(), 3);
  ASSERT_EQ(gray.Height(), 2);
  EXPECT_EQ(gray.ScanLine(0)[0], 5);
  EXPECT_EQ(gray.ScanLine(0)[2], 40);
  EXPECT_EQ(gray.ScanLine(1)[1], 125);
  EXPECT_EQ(gray.Pixel(2, 1), graphics::RGB(140, 140, 140));

  // Indices of another palette are not numbers to average: the colours are.
  graphics::Bitmap indexed(2, 1, graphics::pf24bit);
  indexed.SetPixel(0, 0, graphics::RGB(255, 0, 0));
  indexed.SetPixel(1, 0, graphics::RGB(0, 0, 255));
  indexed.SetPixelFormat(graphics::pf4bit);
  ReduceBitmap(indexed, 2, 2);
  ASSERT_EQ(indexed.Width(), 1);
  EXPECT_EQ(indexed.PixelFormat(), graphics::pf32bit);
  EXPECT_LE(Distance(indexed.Pixel(0, 0), graphics::RGB(128, 0, 128)), 1);
}

// Images without masks are reduced row by row as they are decoded; that
// must give what reducing the whole decoded bitmap gives, for every road
// and for factors that split bytes of 1-bit rows, take whole bytes, or
// neither (last blocks cut short throughout).
TEST(Image, ReducedWhileDecodingAsWhenReducedAfter) {
  std::string gray, rgb, bits, wide;
  for (int i = 0; i < 7 * 5; ++i) gray += static_cast<char>(i * 7);
  for (int i = 0; i < 7 * 5 * 3; ++i) rgb += static_cast<char>(i * 11);
  for (int y = 0; y < 5; ++y) bits += static_cast<char>(0x5A ^ (y * 0x21));
  for (int i = 0; i < 3 * 5; ++i) wide += static_cast<char>(0x3C ^ (i * 0x47));
  Doc d = ImageDoc({Image("/Width 7 /Height 5 /BitsPerComponent 8 /ColorSpace /DeviceGray", gray),
                    Image("/Width 7 /Height 5 /BitsPerComponent 8 /ColorSpace /DeviceRGB", rgb),
                    Image("/ImageMask true /Width 7 /Height 5", bits),
                    Image("/Width 7 /Height 5 /BitsPerComponent 1 /ColorSpace /DeviceGray", bits),
                    Image("/Width 7 /Height 5 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 9 0 R", rgb),
                    Image("/Width 7 /Height 5 /BitsPerComponent 8 /ColorSpace /DeviceGray", gray),
                    Image("/Width 21 /Height 5 /BitsPerComponent 1 /ColorSpace /DeviceGray /Decode [1 0]", wide)});
  const std::array<int, 2> factors[] = {{3, 2}, {2, 3}, {4, 2}, {8, 1}, {16, 4}};
  for (int32_t n : {4, 5, 6, 7, 8, 10}) {
    for (const auto& [fx, fy] : factors) {
      SCOPED_TRACE(testing::Message() << "object " << n << ", " << fx << " x " << fy);
      View v(d, n);
      graphics::Bitmap whole, reduced;
      v.image.SaveToBitmap(whole);
      const int w = (whole.Width() + fx - 1) / fx, h = (whole.Height() + fy - 1) / fy;
      ReduceBitmap(whole, fx, fy);
      v.image.SaveToBitmap(reduced, fx, fy);
      ASSERT_EQ(reduced.Width(), w);
      ASSERT_EQ(reduced.Height(), h);
      ASSERT_EQ(reduced.PixelFormat(), whole.PixelFormat());
      EXPECT_EQ(reduced.AlphaFormat(), whole.AlphaFormat());
      for (int y = 0; y < h; ++y)
        EXPECT_TRUE(std::equal(whole.ScanLine(y), whole.ScanLine(y) + w * whole.BitsPerPixel() / 8, reduced.ScanLine(y)))
            << "row " << y;
    }
  }
}

// Samples of fewer than 8 bits are unpacked a row at a time: each row
// starts on a byte, its last byte's spare bits are skipped, and a row the
// data cuts short reads as all bits set.
TEST(Image, PackedSamplesStartEachRowOnAByte) {
  const struct {
    int bits, width;
    std::string data;
    std::vector<std::vector<int>> grays;  // rows of expected gray levels
  } cases[] = {
      {4, 3, std::string("\x0F\x80\xF0", 3), {{0, 255, 136}, {255, 0, 255}}},
      {2, 5, std::string("\x1B\x7F\xE4", 3), {{0, 85, 170, 255, 85}, {255, 170, 85, 0, 255}}},
      {1, 9, std::string("\xA5\x80\x00", 3), {{255, 0, 255, 0, 0, 255, 0, 255, 255}, {0, 0, 0, 0, 0, 0, 0, 0, 255}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    Doc d = ImageDoc({Image("/Width " + std::to_string(c.width) + " /Height 2 /BitsPerComponent " +
                                std::to_string(c.bits) + " /ColorSpace /DeviceGray",
                            c.data)});
    View v(d, 4);
    graphics::Bitmap b;
    v.image.SaveToBitmap(b);
    ASSERT_EQ(b.Width(), c.width);
    ASSERT_EQ(b.Height(), 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < c.width; ++x) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_LE(Distance(b.Pixel(x, y), graphics::RGB(c.grays[y][x], c.grays[y][x], c.grays[y][x])), 1);
      }
  }
}

}  // namespace
