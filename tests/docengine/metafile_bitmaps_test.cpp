// Replay of the bitmap records: placements, resources and their reuse, the
// transparent-bitmap pairs, banded pictures, pattern fills, the BMP streams
// built from records, and damaged bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docengine/metafile_processor.h"
#include "docengine/settings.h"
#include "platform/graphics/bitmap.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"
#include "tests/docengine/emf_builder.h"
#include "tests/docengine/emf_dib.h"
#include "tests/docengine/recording_engine.h"

namespace docengine {
namespace {

using emftest::Bytes;
using emftest::EmfBuilder;
using emftest::Dib;
using emftest::MakeDib;
using emftest::AddDib;
using emftest::AppendDib;
using emftest::Blt;
using emftest::StretchDIBits;

constexpr uint32_t kCopy = 0xCC0020, kXor = 0x660046, kAnd = 0x8800C6, kPatCopy = 0xF00021;
constexpr graphics::Color kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;

// The largest difference of one channel.
int ChannelDistance(graphics::Color a, graphics::Color b) {
  int worst = 0;
  for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return worst;
}

Dib Solid(int w, int h, graphics::Color c) { return MakeDib(w, h, 24, [c](int, int) { return c; }); }

// A picture of a black square on a white ground and its mask (black where
// the picture shows), both w x w.
Dib Picture(int w) {
  return MakeDib(w, w, 24, [w](int x, int y) { return x >= w / 2 && y >= w / 2 ? kRed : kBlack; });
}
Dib Mask(int w) {
  return MakeDib(w, w, 1, [w](int x, int y) { return x >= w / 2 && y >= w / 2 ? 0u : 1u; }, {kBlack, kWhite});
}

// MASKBLT of a dib through a mask dib at (0, 0) of the mask.
EmfBuilder& MaskBltWithMask(EmfBuilder& e, int x, int y, int cx, int cy, uint32_t rop4, const Dib& d,
                            const Dib& mask) {
  Bytes b;
  b.Words({x, y, x + cx - 1, y + cy - 1}).Words({x, y, cx, cy}).U32(rop4).Words({0, 0});
  b.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0xFFFFFF).U32(0);
  const uint32_t srcSize = static_cast<uint32_t>(d.bmi.size() + d.bits.size() + 3) / 4 * 4;
  AddDib(b, 128, d).Words({0, 0}).U32(0);
  AddDib(b, 128 + srcSize, mask);
  AppendDib(b, d);
  AppendDib(b, mask);
  return e.Rec(78, b);
}

EmfBuilder& SetDIBits(EmfBuilder& e, int x, int y, int w, int h, uint32_t startScan, uint32_t scans, const Dib& d) {
  Bytes b;
  b.Words({x, y, x + w - 1, y + h - 1}).Words({x, y, 0, 0, w, h});
  AddDib(b, 76, d).U32(0).U32(startScan).U32(scans);
  AppendDib(b, d);
  return e.Rec(80, b);
}

EmfBuilder& PatternBrush(EmfBuilder& e, uint32_t index, const Dib& d) {
  Bytes b;
  b.U32(index).U32(0);
  AddDib(b, 32, d);
  AppendDib(b, d);
  return e.Rec(94, b);
}

class BitmapReplay : public ::testing::Test {
 protected:
  BitmapReplay() {
    engine.SetMeasurementUnit(muPixels);
    engine.ImageSettings().SetAutoSize(true);
  }

  void Run(const std::string& emf, double x = 0, double y = 0) {
    if (!engine.IsDocumentStarted()) engine.BeginDoc();
    proc = std::make_unique<TgtMetafileProcessor>(engine);
    proc->FCombineCharsToSentence = true;
    proc->Execute(std::string_view(emf), x, y);
  }
  void UseReuse() {
    engine.SetCaps({ckText, ckImage, ckShape, ckImageReusable});
    engine.Preferences().SetUseImagesAsResources(true);
  }
  // Trace lines of the replayed items.
  std::vector<std::string> Trace() {
    engine.trace.clear();
    engine.RenderCurrentItems();
    return engine.trace;
  }
  const graphics::Bitmap* Slot(size_t i) {
    if (i >= engine.ImageResourceCount()) return nullptr;
    return dynamic_cast<const graphics::Bitmap*>(engine.ImageResources()[i].Picture.get());
  }
  std::vector<TgtImageItem*> Images() const {
    std::vector<TgtImageItem*> out;
    for (TgtDocumentItem* item : *engine.CurrentDocumentItems())
      if (auto* image = dynamic_cast<TgtImageItem*>(item)) out.push_back(image);
    return out;
  }

  testing::RecordingEngine engine;
  std::unique_ptr<TgtMetafileProcessor> proc;
};

// --- placements ------------------------------------------------------------------------------

TEST_F(BitmapReplay, BitBltPlacesTheBitmapAtTheBoundsSizeWithItsRasterOperation) {
  EmfBuilder e;
  Run(Blt(e, 76, 0, 0, 10, 10, kCopy, Solid(10, 10, kGreen)).Build());
  EXPECT_EQ(Trace(), (std::vector<std::string>{"Image content p1 0,0 10x10 index=0", "EOF content p1 status"}));
  ASSERT_EQ(engine.ImageResourceCount(), 1u);
  const graphics::Bitmap* slot = Slot(0);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->Width(), 10);
  EXPECT_EQ(slot->CopyMode(), kCopy);
  EXPECT_EQ(slot->Pixel(9, 9), kGreen);
  EXPECT_TRUE(Images()[0]->FIsFromMetafile);
}

TEST_F(BitmapReplay, PlacementsTakeTheirSizesFromTheRecords) {
  struct Case {
    const char* what;
    std::function<void(EmfBuilder&)> records;
    std::vector<std::string> images;
  };
  const Dib d = Solid(10, 10, kBlue);
  const std::vector<Case> cases = {
      {"bitblt shifted by the start", [&](EmfBuilder& e) { Blt(e, 76, 5, 7, 10, 10, kCopy, d); },
       {"Image content p1 105,207 10x10 index=0"}},
      {"stretchdibits takes the bounds", [&](EmfBuilder& e) { StretchDIBits(e, 4, 6, 20, 30, kCopy, d, 10, 10); },
       {"Image content p1 104,206 20x30 index=0"}},
      {"maskblt without clip takes the bounds", [&](EmfBuilder& e) { Blt(e, 78, 3, 4, 10, 10, kCopy, d); },
       {"Image content p1 103,204 10x10 index=0"}},
      {"stretchblt mirrored under a clip",
       [&](EmfBuilder& e) {
         e.Rec(30, {0, 0, 200, 200});
         Blt(e, 77, 0, 0, 100, 100, kCopy, d, -100, 100);
       },
       {"Image content p1 100,200 -100x100 index=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmfBuilder e;
    c.records(e);
    if (engine.IsDocumentStarted()) engine.EndDoc();
    Run(e.Build(), 100, 200);
    std::vector<std::string> images;
    for (const std::string& line : Trace())
      if (line.rfind("Image", 0) == 0) images.push_back(line);
    EXPECT_EQ(images, c.images);
  }
}

TEST_F(BitmapReplay, EqualBitmapsShareOneSlotWhenResourcesAreReused) {
  for (bool reuse : {true, false}) {
    SCOPED_TRACE(reuse ? "reused" : "not reused");
    if (engine.IsDocumentStarted()) engine.EndDoc();
    if (reuse) UseReuse();
    else engine.SetCaps({ckText, ckImage, ckShape});
    const Dib d = Solid(8, 8, kRed);
    EmfBuilder e;
    StretchDIBits(e, 0, 0, 8, 8, kCopy, d, 8, 8);
    StretchDIBits(e, 50, 0, 8, 8, kCopy, d, 8, 8);
    Run(e.Build());
    const auto images = Images();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(engine.ImageResourceCount(), reuse ? 1u : 2u);
    EXPECT_EQ(engine.ImageHashes().size(), engine.ImageResourceCount());
    EXPECT_EQ(images[1]->FIndexNo, reuse ? 0 : 1);
    if (reuse) {
      EXPECT_TRUE(engine.ImageHashes()[0]->FEqual);
      EXPECT_EQ(engine.ImageHashes()[0]->FObjectnumber, u"00");
    }
  }
}

// --- transparent pictures ------------------------------------------------------------------------

TEST_F(BitmapReplay, XorAndXorGivesAPictureAndItsMaskOfEqualPlaceAndSize) {
  for (int at : {0, 30}) {
    SCOPED_TRACE(at);
    if (engine.IsDocumentStarted()) engine.EndDoc();
    EmfBuilder e;
    Blt(e, 77, at, at, 10, 10, kXor, Picture(10), 10, 10);
    Blt(e, 77, at, at, 10, 10, kAnd, Mask(10), 10, 10);
    Blt(e, 77, at, at, 10, 10, kXor, Picture(10), 10, 10);
    Run(e.Build());
    const auto images = Images();
    ASSERT_EQ(images.size(), 2u);
    for (const TgtImageItem* image : images) {
      EXPECT_EQ(image->FX, at);
      EXPECT_EQ(image->FY, at);
      EXPECT_EQ(image->FWidth, 10);
      EXPECT_EQ(image->FHeight, 10);
    }
    const graphics::Bitmap* picture = Slot(static_cast<size_t>(images[0]->FIndexNo));
    const graphics::Bitmap* mask = Slot(static_cast<size_t>(images[1]->FIndexNo));
    ASSERT_TRUE(picture && mask);
    EXPECT_EQ(picture->CopyMode(), kXor);
    EXPECT_EQ(mask->CopyMode(), kAnd);
    EXPECT_EQ(picture->Pixel(7, 7), kRed);
    // The mask drawn onto a copy of the picture: black where it shows.
    EXPECT_EQ(mask->Pixel(7, 7), kBlack);
    EXPECT_EQ(mask->Pixel(1, 1), kWhite);
    EXPECT_EQ(engine.ImageResourceCount(), engine.ImageHashes().size());
  }
}

TEST_F(BitmapReplay, ATransparentBitmapRecordedByThePlatformComesBackAsPictureAndMask) {
  graphics::Bitmap bitmap(12, 8, graphics::pf24bit);
  bitmap.Fill(kGreen);
  for (int x = 0; x < 6; ++x) bitmap.SetPixel(x, 2, kBlue);
  bitmap.SetTransparentColor(kGreen);
  bitmap.SetTransparent(true);
  graphics::Metafile picture;
  picture.SetWidth(40);
  picture.SetHeight(30);
  {
    gdi::MetafileCanvas canvas(picture);
    canvas.Draw(5, 6, bitmap);
  }
  engine.BeginDoc();
  proc = std::make_unique<TgtMetafileProcessor>(engine);
  proc->Execute(picture, 0, 0);
  const auto images = Images();
  ASSERT_EQ(images.size(), 2u);
  for (const TgtImageItem* image : images) {
    EXPECT_EQ(image->FX, 5);
    EXPECT_EQ(image->FY, 6);
    EXPECT_EQ(image->FWidth, 12);
    EXPECT_EQ(image->FHeight, 8);
  }
  const graphics::Bitmap* colours = Slot(static_cast<size_t>(images[0]->FIndexNo));
  const graphics::Bitmap* mask = Slot(static_cast<size_t>(images[1]->FIndexNo));
  ASSERT_TRUE(colours && mask);
  EXPECT_EQ(colours->CopyMode(), kXor);
  EXPECT_EQ(mask->CopyMode(), kAnd);
  EXPECT_EQ(mask->Pixel(0, 2), kBlack) << "the picture shows";
  EXPECT_EQ(mask->Pixel(0, 3), kWhite) << "transparent";
}

TEST_F(BitmapReplay, MaskPairingOrderAndMerging) {
  struct Case {
    const char* what;
    std::function<void(EmfBuilder&)> records;
    std::vector<uint32_t> ropsOfItems;  // the slot copy modes, in item order
  };
  const std::vector<Case> cases = {
      {"bitblt and first, then xor: the mask follows the picture",
       [](EmfBuilder& e) {
         Blt(e, 76, 0, 0, 10, 10, kAnd, Mask(10));
         Blt(e, 76, 0, 0, 10, 10, kXor, Picture(10));
       },
       {kXor, kAnd}},
      {"bitblt xor, and, xor: the closing xor is not drawn",
       [](EmfBuilder& e) {
         Blt(e, 76, 0, 0, 10, 10, kXor, Picture(10));
         Blt(e, 76, 0, 0, 10, 10, kAnd, Mask(10));
         Blt(e, 76, 0, 0, 10, 10, kXor, Picture(10));
       },
       {kXor, kAnd}},
      {"stretchblt and first, then xor",
       [](EmfBuilder& e) {
         Blt(e, 77, 0, 0, 10, 10, kAnd, Mask(10), 10, 10);
         Blt(e, 77, 0, 0, 10, 10, kXor, Picture(10), 10, 10);
       },
       {kXor, kAnd}},
      {"stretchdibits xor, and, xor: the and stays the picture's mask",
       [](EmfBuilder& e) {
         StretchDIBits(e, 0, 0, 10, 10, kXor, Picture(10), 10, 10);
         StretchDIBits(e, 0, 0, 10, 10, kAnd, Mask(10), 10, 10);
         StretchDIBits(e, 0, 0, 10, 10, kXor, Picture(10), 10, 10);
       },
       {kXor, kAnd}},
      {"maskblt xor, and: the and stays the picture's mask",
       [](EmfBuilder& e) {
         Blt(e, 78, 0, 0, 10, 10, kXor, Picture(10));
         Blt(e, 78, 0, 0, 10, 10, kAnd, Mask(10));
       },
       {kXor, kAnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (engine.IsDocumentStarted()) engine.EndDoc();
    EmfBuilder e;
    c.records(e);
    Run(e.Build());
    std::vector<uint32_t> rops;
    for (const TgtImageItem* image : Images()) {
      const graphics::Bitmap* slot = Slot(static_cast<size_t>(image->FIndexNo));
      rops.push_back(slot ? slot->CopyMode() : 0);
      EXPECT_EQ(image->FWidth, 10);
    }
    EXPECT_EQ(rops, c.ropsOfItems);
    EXPECT_EQ(engine.ImageResourceCount(), engine.ImageHashes().size());
  }
}

TEST_F(BitmapReplay, AMaskIsStretchedToItsPictureByNearestPixel) {
  EmfBuilder e;
  // A 5 x 5 mask held back for a 10 x 10 picture: the mask grows to 10 x 10
  // and keeps only black and white.
  Blt(e, 76, 0, 0, 10, 10, kAnd, Mask(5));
  Blt(e, 76, 0, 0, 10, 10, kXor, Picture(10));
  Run(e.Build());
  const auto images = Images();
  ASSERT_EQ(images.size(), 2u);
  const graphics::Bitmap* mask = Slot(static_cast<size_t>(images[1]->FIndexNo));
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->Width(), 10);
  EXPECT_EQ(mask->CopyMode(), kAnd);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const graphics::Color expected = x >= 4 && y >= 4 ? kBlack : kWhite;
      EXPECT_EQ(mask->Pixel(x, y) & 0xFFFFFF, expected) << x << "," << y;
    }
}

TEST_F(BitmapReplay, AColourBitmapCombinedIntoAMonochromeSlotKeepsOnlyWhite) {
  // The AND mask stays 1-bit in its slot (BITBLT keeps the decoded bitmap);
  // a colour image at the same place is drawn onto a copy of it.
  EmfBuilder e;
  Blt(e, 76, 0, 0, 4, 1, kCopy, MakeDib(4, 1, 1, [](int, int) { return 1u; }, {kBlack, kWhite}));
  Blt(e, 78, 0, 0, 4, 1, kCopy, MakeDib(4, 1, 24, [](int x, int) {
        return std::vector<uint32_t>{kWhite, 0xFEFEFE, kRed, kBlack}[static_cast<size_t>(x)];
      }));
  Run(e.Build());
  ASSERT_EQ(Images().size(), 1u);
  const graphics::Bitmap* slot = Slot(0);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->PixelFormat(), graphics::pf1bit);
  EXPECT_EQ(slot->Pixel(0, 0), kWhite);
  EXPECT_EQ(slot->Pixel(1, 0), kBlack) << "near-white is not white";
  EXPECT_EQ(slot->Pixel(2, 0), kBlack);
}

// The replayed page as the output engine draws it on white: an XOR picture
// followed by an AND mask shows where the mask is black; an XOR picture or
// an AND mask without its partner shows nothing; other pictures show whole.
std::vector<graphics::Color> DrawnOnWhite(const std::vector<TgtImageItem*>& images,
                                          const std::function<const graphics::Bitmap*(size_t)>& slot, int w, int h) {
  std::vector<graphics::Color> page(static_cast<size_t>(w * h), kWhite);
  auto draw = [&](const TgtImageItem& item, const graphics::Bitmap& picture, const graphics::Bitmap* mask) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double u = (x - item.FX) / item.FWidth, v = (y - item.FY) / item.FHeight;
        if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
        const int px = static_cast<int>(u * picture.Width()), py = static_cast<int>(v * picture.Height());
        if (mask && (mask->Pixel(px, py) & 0xFFFFFF) != kBlack) continue;
        page[static_cast<size_t>(y * w + x)] = picture.Pixel(px, py) & 0xFFFFFF;
      }
  };
  for (size_t i = 0; i < images.size(); ++i) {
    const graphics::Bitmap* picture = slot(static_cast<size_t>(images[i]->FIndexNo));
    if (!picture) continue;
    if (picture->CopyMode() == kXor && i + 1 < images.size()) {
      const graphics::Bitmap* mask = slot(static_cast<size_t>(images[i + 1]->FIndexNo));
      if (mask && mask->CopyMode() == kAnd) draw(*images[i], *picture, mask);
      ++i;
    } else if (picture->CopyMode() != kXor && picture->CopyMode() != kAnd) {
      draw(*images[i], *picture, nullptr);
    }
  }
  return page;
}

TEST_F(BitmapReplay, RasterOperationsWithoutTheirPartnerShowAsOnAWhitePage) {
  // On a larger green square, a 4 x 4 picture whose bottom-right quarter
  // differs.
  constexpr graphics::Color kCyan = 0xFFFF00, kYellow = 0x00FFFF;
  const Dib picture = MakeDib(4, 4, 24, [](int x, int y) { return x >= 2 && y >= 2 ? kRed : kBlack; });
  const Dib whiteGround = MakeDib(4, 4, 24, [](int x, int y) { return x >= 2 && y >= 2 ? kRed : kWhite; });
  const Dib stencil = MakeDib(4, 4, 1, [](int x, int y) { return x >= 2 && y >= 2 ? 1u : 0u; }, {kBlack, kWhite});
  struct Case {
    const char* what;
    std::function<void(EmfBuilder&)> records;
    graphics::Color corner, quarter;
  };
  // Expected colours at (0, 0) and (3, 3).
  const std::vector<Case> cases = {
      {"a lone and (bitblt)", [&](EmfBuilder& e) { Blt(e, 76, 0, 0, 4, 4, kAnd, Mask(4)); }, kGreen, kBlack},
      {"a lone and (stretchblt)", [&](EmfBuilder& e) { Blt(e, 77, 0, 0, 4, 4, kAnd, Mask(4), 4, 4); }, kGreen,
       kBlack},
      {"a lone xor: the inverse where the source is not black",
       [&](EmfBuilder& e) { Blt(e, 76, 0, 0, 4, 4, kXor, picture); }, kGreen, kCyan},
      {"a lone xor (stretchdibits)", [&](EmfBuilder& e) { StretchDIBits(e, 0, 0, 4, 4, kXor, picture, 4, 4); },
       kGreen, kCyan},
      {"a lone or: white where the source is not black",
       [&](EmfBuilder& e) { StretchDIBits(e, 0, 0, 4, 4, graphics::cmSrcPaint, picture, 4, 4); }, kGreen, kWhite},
      {"the masked-icon form: and, then or",
       [&](EmfBuilder& e) {
         Blt(e, 76, 0, 0, 4, 4, kAnd, Mask(4));
         Blt(e, 76, 0, 0, 4, 4, graphics::cmSrcPaint, picture);
       },
       kGreen, kRed},
      {"the masked-icon form through stretchdibits",
       [&](EmfBuilder& e) {
         StretchDIBits(e, 0, 0, 4, 4, kAnd, Mask(4), 4, 4);
         StretchDIBits(e, 0, 0, 4, 4, graphics::cmSrcPaint, picture, 4, 4);
       },
       kGreen, kRed},
      {"or of a mask, then and of the picture: the picture",
       [&](EmfBuilder& e) {
         StretchDIBits(e, 0, 0, 4, 4, graphics::cmSrcPaint, Mask(4), 4, 4);
         StretchDIBits(e, 0, 0, 4, 4, kAnd, whiteGround, 4, 4);
       },
       kWhite, kRed},
      {"the brush through a stencil (0xE20746)",
       [&](EmfBuilder& e) {
         e.Rec(39, {1, 0, static_cast<int32_t>(kYellow), 0}).Rec(37, {1});
         Blt(e, 77, 0, 0, 4, 4, 0xE20746, stencil, 4, 4);
       },
       kGreen, kYellow},
      {"a copy covers", [&](EmfBuilder& e) { Blt(e, 76, 0, 0, 4, 4, kCopy, picture); }, kBlack, kRed},
      {"maskblt copies where its mask is white and leaves the rest (a copy over a no-op)",
       [&](EmfBuilder& e) {
         const Dib stripes = MakeDib(4, 4, 1, [](int x, int) { return x == 0 ? 1u : 0u; }, {kBlack, kWhite});
         MaskBltWithMask(e, 0, 0, 4, 4, 0xAACC0020, picture, stripes);
       },
       kBlack, kGreen},
      {"a lone and stays under what is drawn after it",
       [&](EmfBuilder& e) {
         Blt(e, 76, 0, 0, 4, 4, kAnd, Mask(4));
         Blt(e, 76, 0, 0, 4, 4, kCopy, picture);
       },
       kBlack, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (engine.IsDocumentStarted()) engine.EndDoc();
    EmfBuilder e;
    Blt(e, 76, 0, 0, 6, 6, kCopy, Solid(6, 6, kGreen));
    c.records(e);
    Run(e.Build());
    const std::vector<graphics::Color> page = DrawnOnWhite(Images(), [this](size_t i) { return Slot(i); }, 6, 6);
    EXPECT_EQ(page[0], c.corner);
    EXPECT_EQ(page[3 * 6 + 3], c.quarter);
    EXPECT_FALSE(proc->FBackedupMaskImageItemwithoutSource);
    EXPECT_EQ(engine.ImageResourceCount(), engine.ImageHashes().size());
  }
}

TEST_F(BitmapReplay, JpegAndPngBitsAreDecodedAsTheirPictures) {
  // 8 x 4: the left half red, the right half blue; the PNG's bottom-right
  // pixel is transparent and comes out white.
  graphics::Bitmap picture(8, 4, graphics::pf24bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) picture.SetPixel(x, y, x < 4 ? kRed : kBlue);
  graphics::PngImage png;
  png.Assign(picture);
  png.CreateAlpha();
  png.AlphaScanline(3)[7] = 0;
  rtl::MemoryStream pngFile;
  png.SaveToStream(pngFile);
  struct Case {
    const char* what;
    uint32_t compression;
    std::string bits;
    int tolerance;
  };
  for (const Case& c : {Case{"jpeg", 4, graphics::EncodeJpeg(picture, 95, false), 40},
                        Case{"png", 5, pngFile.Bytes(), 0}}) {
    SCOPED_TRACE(c.what);
    Dib d;
    // The header's height is negative, as writers of such records leave it.
    d.bmi = Bytes().U32(40).I32(8).I32(-4).U16(1).U16(0).U32(c.compression)
                .U32(static_cast<uint32_t>(c.bits.size())).Words({0, 0, 0, 0}).s;
    d.bits = c.bits;
    if (engine.IsDocumentStarted()) engine.EndDoc();
    EmfBuilder e;
    Run(StretchDIBits(e, 0, 0, 16, 8, kCopy, d, 8, 4).Build());
    ASSERT_EQ(Images().size(), 1u);
    const graphics::Bitmap* slot = Slot(static_cast<size_t>(Images()[0]->FIndexNo));
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->Width(), 8);
    EXPECT_EQ(slot->Height(), 4);
    EXPECT_LE(ChannelDistance(slot->Pixel(1, 0), kRed), c.tolerance);
    EXPECT_LE(ChannelDistance(slot->Pixel(6, 0), kBlue), c.tolerance);
    if (c.compression == 5) EXPECT_EQ(slot->Pixel(7, 3), kWhite);

    // Bits that are no such picture end the replay with the decoding error.
    if (engine.IsDocumentStarted()) engine.EndDoc();
    d.bits = c.bits.substr(0, 24);
    EmfBuilder damaged;
    EXPECT_THROW(Run(StretchDIBits(damaged, 0, 0, 16, 8, kCopy, d, 8, 4).Build()), graphics::InvalidGraphic);
  }
}

// A mirroring turn (here across the diagonal) turns the picture over; the
// mask of a MASKBLT is turned over with it, so it still keeps the same
// pixels of the picture.
TEST_F(BitmapReplay, AMirroredMaskBltKeepsTheMaskOnItsPixels) {
  // The top half is red and shown (mask white), the bottom half blue and left out.
  const Dib picture = MakeDib(4, 4, 24, [](int, int y) { return y < 2 ? kRed : kBlue; });
  const Dib mask = MakeDib(4, 4, 1, [](int, int y) { return y < 2 ? 1u : 0u; }, {kBlack, kWhite});
  gdi::HBITMAP source = gdi::CreateDIBitmap(picture.bmi, picture.bits);
  gdi::HBITMAP stencil = gdi::CreateDIBitmap(mask.bmi, mask.bits);
  gdi::HDC mem = gdi::CreateCompatibleDC(nullptr);
  gdi::SelectObject(mem, source);
  const gdi::Rect frame{0, 0, 100 * 2540 / 96, 100 * 2540 / 96};
  gdi::HDC dc = gdi::CreateEnhMetaFileW(nullptr, &frame, u"");
  gdi::SetGraphicsMode(dc, gdi::GM_ADVANCED);
  gdi::SetWorldTransform(dc, gdi::XForm{0, 1, 1, 0, 20, 20});
  gdi::MaskBlt(dc, 0, 0, 4, 4, mem, 0, 0, stencil, 0, 0, 0xAACC0020);
  const std::string emf = gdi::CloseEnhMetaFile(dc);
  gdi::DeleteDC(mem);
  gdi::DeleteObject(source);
  gdi::DeleteObject(stencil);
  Run(emf);
  // The picture and, after it, the mask of what it leaves out.
  const auto images = Images();
  ASSERT_EQ(images.size(), 2u);
  const graphics::Bitmap* shown = Slot(static_cast<size_t>(images[0]->FIndexNo));
  const graphics::Bitmap* left = Slot(static_cast<size_t>(images[1]->FIndexNo));
  ASSERT_TRUE(shown && left);
  // Turned over: the red rows are now the bottom ones, the blue ones stay out.
  EXPECT_EQ(shown->Pixel(1, 3), kRed);
  EXPECT_EQ(left->Pixel(1, 3), kBlack);
  EXPECT_EQ(left->Pixel(1, 0), kWhite);
}

// --- banded pictures -----------------------------------------------------------------------------

TEST_F(BitmapReplay, BandsOfScanLinesJoinIntoOnePictureInDisplayOrder) {
  const graphics::Color colours[3] = {kRed, kGreen, kBlue};
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    if (engine.IsDocumentStarted()) engine.EndDoc();
    EmfBuilder e;
    for (uint32_t band = 0; band < 3; ++band) {
      const graphics::Color c = colours[band];
      // A top-down band says the whole height; the record's scan count wins.
      Dib d = MakeDib(4, 10, 24, [c](int, int) { return c; }, {}, topDown);
      if (topDown) d.bmi.replace(8, 4, Bytes().I32(-30).s);
      SetDIBits(e, 0, 0, 4, 30, band * 10, 10, d);
    }
    Run(e.Build());
    std::vector<std::string> images;
    for (const std::string& line : Trace())
      if (line.rfind("Image", 0) == 0) images.push_back(line);
    EXPECT_EQ(images, std::vector<std::string>{"Image content p1 0,0 4x30 index=0"});
    const graphics::Bitmap* whole = Slot(0);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->Height(), 30);
    // Scan 0 is the top of a top-down picture and the bottom of a bottom-up one.
    for (int band = 0; band < 3; ++band) {
      const int top = topDown ? band * 10 : 20 - band * 10;
      EXPECT_EQ(whole->Pixel(3, top), colours[band]) << band;
      EXPECT_EQ(whole->Pixel(0, top + 9), colours[band]) << band;
    }
  }
}

// Bands drawn by our recorder carry the bounds of their own rows, as the
// platform records them: the picture spans all of them, its first band at
// the bottom of a bottom-up picture and at the top of a top-down one.
TEST_F(BitmapReplay, RecordedBandsBoundedByTheirOwnRowsStackIntoThePicture) {
  const graphics::Color colours[3] = {kRed, kGreen, kBlue};
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    if (engine.IsDocumentStarted()) engine.EndDoc();
    // Scan s of the whole 4 x 30 picture has the colour of band s / 10.
    const Dib whole = MakeDib(4, 30, 24, [&](int, int y) { return colours[(topDown ? y : 29 - y) / 10]; }, {},
                              topDown);
    const size_t bandBytes = whole.bits.size() / 3;
    const gdi::Rect frame{0, 0, 100 * 2540 / 96, 100 * 2540 / 96};
    gdi::HDC dc = gdi::CreateEnhMetaFileW(nullptr, &frame, u"");
    for (uint32_t band = 0; band < 3; ++band)
      gdi::SetDIBitsToDevice(dc, 5, 7, 4, 30, 0, 0, band * 10, 10, whole.bits.substr(band * bandBytes, bandBytes),
                             whole.bmi, gdi::DIB_RGB_COLORS);
    Run(gdi::CloseEnhMetaFile(dc));
    std::vector<std::string> images;
    for (const std::string& line : Trace())
      if (line.rfind("Image", 0) == 0) images.push_back(line);
    EXPECT_EQ(images, std::vector<std::string>{"Image content p1 5,7 4x30 index=0"});
    const graphics::Bitmap* joined = Slot(0);
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->Height(), 30);
    for (int y : {0, 9, 10, 19, 20, 29}) EXPECT_EQ(joined->Pixel(2, y), colours[(topDown ? y : 29 - y) / 10]) << y;
  }
}

// --- pattern fills -------------------------------------------------------------------------------

TEST_F(BitmapReplay, APatternFillIsTiledBetweenAClipAndItsRestore) {
  EmfBuilder e;
  PatternBrush(e, 1, MakeDib(8, 8, 24, [](int x, int y) { return (x + y) % 2 ? kRed : kWhite; }));
  e.Rec(37, {1}).BitBltFill(0, 0, 20, 10, kPatCopy);
  Run(e.Build());
  EXPECT_EQ(Trace(), (std::vector<std::string>{
                         "Rectangle content p1 0,0-20,10 filled",
                         "Clip content p1 rects=1 mode=1",
                         "Image content p1 0,0 8x8 index=0",
                         "Image content p1 8,0 8x8 index=0",
                         "Image content p1 16,0 8x8 index=0",
                         "Image content p1 0,8 8x8 index=0",
                         "Image content p1 8,8 8x8 index=0",
                         "Image content p1 16,8 8x8 index=0",
                         "Clip content p1 rects=0 mode=0 restore",
                         "EOF content p1 status",
                     }));
  ASSERT_EQ(engine.ImageResourceCount(), 1u);
  EXPECT_EQ(Slot(0)->Pixel(1, 0), kRed);
}

TEST_F(BitmapReplay, PatternFillsRecordedByThePlatformAreTiled) {
  for (graphics::PixelFormat format : {graphics::pf24bit, graphics::pf1bit}) {
    SCOPED_TRACE(format == graphics::pf1bit ? "monochrome" : "colour");
    if (engine.IsDocumentStarted()) engine.EndDoc();
    auto pattern = std::make_shared<graphics::Bitmap>(8, 8, format);
    pattern->SetPixel(1, 0, kBlack);
    graphics::Metafile picture;
    picture.SetWidth(40);
    picture.SetHeight(30);
    {
      gdi::MetafileCanvas canvas(picture);
      canvas.Brush().SetBitmap(pattern);
      canvas.FillRect({0, 0, 20, 10});
    }
    engine.BeginDoc();
    proc = std::make_unique<TgtMetafileProcessor>(engine);
    proc->Execute(picture, 0, 0);
    const auto images = Images();
    ASSERT_EQ(images.size(), 6u);
    const graphics::Bitmap* tile = Slot(static_cast<size_t>(images[0]->FIndexNo));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->Width(), 8);
    EXPECT_EQ(tile->Pixel(1, 0), kBlack);
    EXPECT_EQ(tile->Pixel(0, 0), kWhite);
  }
}

// --- turning mappings ------------------------------------------------------------------------

// A world transform of 30 degrees (counter-clockwise as the page shows it),
// plain and mirrored: the box figures become outlines through the turned
// corners, and the bitmap is placed turned, its corners where the transform
// puts the destination's.
TEST_F(BitmapReplay, TurningWorldTransformTurnsBoxFiguresAndBitmaps) {
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "turned");
    const double m = mirrored ? -1 : 1;  // the mirror flips logical y first
    auto at = [&](double x, double y) { return TgtPoint{100 + x * c + m * y * s, 200 - x * s + m * y * c}; };
    auto expectNear = [](const TgtPoint& p, const TgtPoint& q, const char* what) {
      EXPECT_NEAR(p.X, q.X, 1e-3) << what;
      EXPECT_NEAR(p.Y, q.Y, 1e-3) << what;
    };
    Bytes xf;
    xf.F32(static_cast<float>(c)).F32(static_cast<float>(-s)).F32(static_cast<float>(m * s));
    xf.F32(static_cast<float>(m * c)).F32(100).F32(200);
    EmfBuilder e;
    e.Rec(35, xf).Rec(43, {0, 0, 40, 20}).Rec(42, {0, 0, 40, 20});
    StretchDIBits(e, 0, 30, 40, 20, kCopy, MakeDib(4, 2, 24, [](int, int y) { return y == 0 ? kRed : kBlue; }), 4, 2);
    if (engine.IsDocumentStarted()) engine.EndDoc();
    Run(e.Build());

    const auto shapes = engine.Items<TgtShapeItem>();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0]->ShapeType(), stPolygon);
    const TgtPoints& box = shapes[0]->GetPoints();
    ASSERT_EQ(box.size(), 4u);
    expectNear(box[0], at(0, 0), "rectangle top left");
    expectNear(box[1], at(40, 0), "rectangle top right");
    expectNear(box[2], at(40, 20), "rectangle bottom right");
    expectNear(box[3], at(0, 20), "rectangle bottom left");
    // Every outline point of the ellipse lies on it, back in logical units.
    EXPECT_EQ(shapes[1]->ShapeType(), stPolygon);
    EXPECT_GE(shapes[1]->GetPoints().size(), 16u);
    for (const TgtPoint& p : shapes[1]->GetPoints()) {
      const double dx = p.X - 100, dy = p.Y - 200;
      const double x = dx * c - dy * s, y = m * (dx * s + dy * c);
      EXPECT_NEAR(std::hypot((x - 20) / 20, (y - 10) / 10), 1, 1e-3) << p.X << "," << p.Y;
    }

    const auto images = Images();
    ASSERT_EQ(images.size(), 1u);
    const TgtImageItem& image = *images[0];
    EXPECT_EQ(image.Settings().Inclination(), 30);
    // The output engine turns the picture about its display rectangle's top
    // left corner, counter-clockwise by the inclination.
    const double w = image.FWidth, h = image.FHeight;
    const TgtPoint o{image.FDisplayRect.Left, image.FDisplayRect.Top};
    EXPECT_DOUBLE_EQ(o.X, image.FX);
    EXPECT_DOUBLE_EQ(o.Y, image.FY);
    // Mirrored, the picture's last row is drawn first: it is flipped.
    const TgtPoint top0 = mirrored ? at(0, 50) : at(0, 30), top1 = mirrored ? at(40, 50) : at(40, 30);
    const TgtPoint bottom0 = mirrored ? at(0, 30) : at(0, 50);
    expectNear(o, top0, "picture top left");
    expectNear(TgtPoint{o.X + w * c, o.Y - w * s}, top1, "picture top right");
    expectNear(TgtPoint{o.X + h * s, o.Y + h * c}, bottom0, "picture bottom left");
    const graphics::Bitmap* slot = Slot(static_cast<size_t>(image.FIndexNo));
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->Pixel(0, 0), mirrored ? kBlue : kRed);
    EXPECT_EQ(slot->Pixel(0, 1), mirrored ? kRed : kBlue);
  }
}

// A bitmap under a shear or a turn by a fraction of a degree keeps the
// exact corners the transform gives it; whole-degree turns need none.
TEST_F(BitmapReplay, ShearedAndFinelyTurnedBitmapsKeepTheirCorners) {
  const double c = std::cos(12.5 * std::numbers::pi / 180), s = std::sin(12.5 * std::numbers::pi / 180);
  const struct {
    const char* what;
    gdi::XForm xf;
    bool placed;
  } cases[] = {
      {"sheared across", {1, 0, 0.5f, 1, 30, 40}, true},
      {"sheared down, no turn", {1, 0.5f, 0, 1, 30, 40}, true},
      {"turned by 12.5 degrees", {float(c), float(-s), float(s), float(c), 30, 40}, true},
      {"turned by 90 degrees", {0, -1, 1, 0, 30, 40}, false},
  };
  const Dib picture = MakeDib(10, 20, 24, [](int, int) { return kGreen; });
  gdi::HBITMAP source = gdi::CreateDIBitmap(picture.bmi, picture.bits);
  gdi::HDC mem = gdi::CreateCompatibleDC(nullptr);
  gdi::SelectObject(mem, source);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    if (engine.IsDocumentStarted()) engine.EndDoc();
    const gdi::Rect frame{0, 0, 100 * 2540 / 96, 100 * 2540 / 96};
    gdi::HDC dc = gdi::CreateEnhMetaFileW(nullptr, &frame, u"");
    gdi::SetGraphicsMode(dc, gdi::GM_ADVANCED);
    gdi::SetWorldTransform(dc, k.xf);
    gdi::BitBlt(dc, 0, 0, 10, 20, mem, 0, 0, gdi::SRCCOPY);
    Run(gdi::CloseEnhMetaFile(dc));
    const auto images = Images();
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(images[0]->FPlacement.has_value(), k.placed);
    if (!k.placed) continue;
    // The corners of the 10 x 20 picture through the transform.
    const auto& p = *images[0]->FPlacement;
    const gdi::XForm& t = k.xf;
    EXPECT_NEAR(p.x, t.eDx, 1e-4);
    EXPECT_NEAR(p.y, t.eDy, 1e-4);
    EXPECT_NEAR(p.ux, 10 * t.eM11, 1e-4);
    EXPECT_NEAR(p.uy, 10 * t.eM12, 1e-4);
    EXPECT_NEAR(p.vx, 20 * t.eM21, 1e-4);
    EXPECT_NEAR(p.vy, 20 * t.eM22, 1e-4);
  }
  gdi::DeleteDC(mem);
  gdi::DeleteObject(source);
}

TEST_F(BitmapReplay, FinePatternsAreRepeatedIntoBiggerTilesAndEmptyOnesPlaceNone) {
  struct Case {
    int w, h;
    size_t tiles;
    int tileSide;
  };
  // 1 x 1 over 1000 x 1000: tiles of 16 x 16, 63 x 63 of them.
  for (const Case& c : {Case{1, 1, 63 * 63, 16}, Case{0, 8, 0, 0}, Case{8, 0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    if (engine.IsDocumentStarted()) engine.EndDoc();
    EmfBuilder e;
    Dib d = MakeDib(std::max(c.w, 1), std::max(c.h, 1), 24, [](int, int) { return kRed; });
    d.bmi.replace(4, 8, Bytes().I32(c.w).I32(c.h).s);
    PatternBrush(e, 1, d);
    e.Rec(37, {1}).BitBltFill(0, 0, 1000, 1000, kPatCopy);
    Run(e.Build());
    const auto images = Images();
    EXPECT_EQ(images.size(), c.tiles);
    if (!images.empty()) {
      EXPECT_EQ(images[0]->FWidth, c.tileSide);
      EXPECT_EQ(Slot(0)->Width(), c.tileSide);
      EXPECT_EQ(Slot(0)->Pixel(c.tileSide - 1, c.tileSide - 1), kRed);
    }
  }
}

// --- BMP streams ---------------------------------------------------------------------------------

int32_t Le32At(const std::string& s, size_t at) {
  return static_cast<int32_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
                              static_cast<uint8_t>(s[at + 2]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}

TEST(BuildBitmapStream, ColourTablesFollowTheHeaderCounts) {
  struct Case {
    const char* what;
    int bitCount;
    uint32_t compression, clrUsed;
    uint32_t tableBytes;
  };
  for (const Case& c : {Case{"24 bits without count", 24, 0, 0, 0}, Case{"8 bits, count 0", 8, 0, 0, 1024},
                        Case{"8 bits, count 3", 8, 0, 3, 12}, Case{"24 bits, count 2", 24, 0, 2, 8},
                        Case{"bit fields", 16, 3, 0, 12}, Case{"RLE8", 8, 1, 0, 1024}}) {
    SCOPED_TRACE(c.what);
    Bytes info;
    info.U32(40).I32(2).I32(2).U16(1).U16(static_cast<uint16_t>(c.bitCount)).U32(c.compression).U32(0);
    info.U32(0).U32(0).U32(c.clrUsed).U32(0);
    for (int i = 0; i < 256; ++i) info.U32(0x00102030);
    const auto bmp = BuildBitmapStream(info.s, std::string(16, '\0'));
    const std::string& s = bmp->Bytes();
    EXPECT_EQ(s.substr(0, 2), "BM");
    EXPECT_EQ(Le32At(s, 10), static_cast<int32_t>(54 + c.tableBytes)) << "bits offset";
    EXPECT_EQ(Le32At(s, 2), static_cast<int32_t>(s.size())) << "file size";
    EXPECT_EQ(Le32At(s, 14), 40);
    EXPECT_EQ(s.size(), 54 + c.tableBytes + 16);
  }
}

TEST(BuildBitmapStream, LongerAndShorterHeadersDecodeWithTheirColours) {
  // A 124-byte header whose palette follows it, and a 12-byte core header
  // with three-byte entries: the bits must be found after the table written.
  Bytes v5;
  v5.U32(124).I32(2).I32(1).U16(1).U16(8).U32(0).U32(0).U32(0).U32(0).U32(2).U32(0);
  v5.Raw(std::string(124 - 40, '\0'));
  v5.U32(0x000000FF).U32(0x0000FF00);  // entries B,G,R,0: blue, green
  Bytes core;
  core.U32(12).U16(2).U16(1).U16(1).U16(1);
  core.U8(0).U8(0).U8(255).U8(255).U8(0).U8(0);  // red, blue
  // A 1-bit bitmap without its table (as monochrome brushes come) is black and white.
  Bytes mono;
  mono.U32(40).I32(2).I32(1).U16(1).U16(1).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  struct Case {
    const char* what;
    std::string bmi, bits;
    graphics::Color left, right;
  };
  for (const Case& c : {Case{"V5", v5.s, std::string("\0\1\0\0", 4), kBlue, kGreen},
                        Case{"core", core.s, std::string("\x40\0\0\0", 4), kRed, kBlue},
                        Case{"mono without table", mono.s, std::string("\x40\0\0\0", 4), kBlack, kWhite}}) {
    SCOPED_TRACE(c.what);
    const auto bmp = BuildBitmapStream(c.bmi, c.bits);
    graphics::Bitmap bitmap;
    bitmap.LoadFromStream(*bmp);
    ASSERT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Pixel(0, 0), c.left);
    EXPECT_EQ(bitmap.Pixel(1, 0), c.right);
  }
}

// --- damaged bitmaps -----------------------------------------------------------------------------

TEST_F(BitmapReplay, DamagedBitmapsNeitherCrashNorHangNorAllocateHugely) {
  struct Case {
    const char* what;
    std::function<Dib()> dib;
    bool raises;
  };
  const std::vector<Case> cases = {
      {"bits shorter than the header implies",
       [] {
         Dib d = Solid(10, 10, kRed);
         d.bits.resize(100);
         return d;
       },
       true},
      {"colour table running past the bitmap info",
       [] {
         Dib d = MakeDib(4, 1, 8, [](int x, int) { return static_cast<uint32_t>(x * 60); }, {kRed, kGreen});
         d.bmi.replace(32, 4, std::string(4, '\0'));  // count 0: 256 entries implied, 2 there
         return d;
       },
       false},
      {"width x height beyond the bits",
       [] {
         Dib d = Solid(2, 2, kRed);
         d.bmi.replace(4, 8, Bytes().I32(100000).I32(100000).s);
         return d;
       },
       true},
      {"run-length picture far beyond its data",
       [] {
         Dib d = Solid(2, 2, kRed);
         d.bmi.replace(4, 16, Bytes().I32(16000).I32(16000).U16(1).U16(8).U32(1).s);
         return d;
       },
       true},
      {"embedded JPEG", [] {
         Dib d = Solid(2, 2, kRed);
         d.bmi.replace(16, 4, Bytes().U32(4).s);
         return d;
       },
       true},
      {"header size 20", [] {
         Dib d = Solid(2, 2, kRed);
         d.bmi.replace(0, 4, Bytes().U32(20).s);
         return d;
       },
       true},
  };
  for (const Case& c : cases) {
    for (uint32_t type : {76u, 77u, 81u, 80u, 94u}) {
      SCOPED_TRACE(std::string(c.what) + " in record " + std::to_string(type));
      if (engine.IsDocumentStarted()) engine.EndDoc();
      EmfBuilder e;
      e.Rec(43, {0, 0, 5, 5});  // made before the damage: kept
      const Dib d = c.dib();
      if (type == 81) StretchDIBits(e, 0, 0, 10, 10, kCopy, d, 10, 10);
      else if (type == 80) SetDIBits(e, 0, 0, 10, 10, 0, static_cast<uint32_t>(std::abs(Le32At(d.bmi, 8))), d);
      else if (type == 94) PatternBrush(e, 1, d);
      else Blt(e, type, 0, 0, 10, 10, kCopy, d, 10, 10);
      const std::string emf = e.Build();
      if (c.raises) {
        try {
          Run(emf);
          ADD_FAILURE() << "no exception";
        } catch (const graphics::InvalidGraphic& error) {
          EXPECT_NE(std::string(error.what()), "");
        }
        EXPECT_FALSE(engine.CurrentDocumentItems()->empty());
      } else {
        EXPECT_NO_THROW(Run(emf));
      }
      proc.reset();
    }
  }
}

}  // namespace
}  // namespace docengine
