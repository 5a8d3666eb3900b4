// Recording pages through Graphics into EMF+ (only or dual) and EMF files,
// reading them back and drawing them onto bitmaps, contexts and recordings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <vector>
#include <sstream>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile_play.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/emfplus.h"
#include "platform/raster/font_family.h"
#include "platform/raster/graphics.h"
#include "platform/raster/image_shelf.h"
#include "platform/raster/metafile.h"
#include "platform/raster/pixels.h"
#include "platform/raster/status.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace raster {
namespace {

constexpr Color kWhite(255, 255, 255);

// The page of the tests: every kind of drawing the recorder writes, on a
// 120 x 96 pixel page (a frame of whole 0.01 mm: a rounded frame would
// scale the playback by a hair, enough to move antialiased edges).
void DrawPage(Graphics& g) {
  g.SetSmoothingMode(SmoothingMode::AntiAlias);
  g.FillRectangle(SolidBrush(kWhite), {0, 0, 120, 80});
  g.FillRectangle(SolidBrush(Color(0, 0, 0)), {100, 60, 15, 15});  // opaque, for the GDI part
  Path triangle;
  const PointF t[3] = {{10, 10}, {50, 10}, {30, 40}};
  triangle.AddLines(t, 3);
  triangle.CloseFigure();
  g.FillPath(SolidBrush(Color(128, 255, 0, 0)), triangle);
  LinearGradientBrush ramp({60, 0}, {110, 0}, Color(0, 0, 255), Color(0, 255, 0));
  g.FillRectangle(ramp, {60, 5, 50, 20});
  Pen dashed(Color(0, 0, 0), 2);
  dashed.SetDashStyle(DashStyle::Dash);
  g.DrawLine(dashed, {5, 50}, {115, 50});
  const GraphicsState s = g.Save();
  Path clip;
  clip.AddEllipse({60, 30, 40, 40});
  g.SetClip(clip);
  g.RotateTransform(10);
  g.FillRectangle(SolidBrush(Color(200, 0, 128, 0)), {50, 20, 60, 60});
  g.Restore(s);
  Path hello;
  hello.AddString(u"Hello", FontFamily(u"Arial"), FontStyleRegular, 14, {5, 55}, true);
  g.FillPath(SolidBrush(Color(0, 0, 0)), hello);
  Bitmap image(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) image.SetPixel(x, y, Color(static_cast<uint8_t>(60 * x + 50), 200, 0, 50 * y));
  g.DrawImage(image, RectF{85, 55, 12, 12});
}

std::string Record(EmfType type, const RectF* frame = nullptr,
                   const std::function<void(Graphics&)>& draw = DrawPage) {
  rtl::MemoryStream out;
  const RectF page{0, 0, 120, 96};
  {
    Metafile m(out, nullptr, frame ? frame : &page, MetafileFrameUnit::Pixel, type);
    Graphics g(m);
    draw(g);
  }
  return out.Bytes();
}

std::vector<uint32_t> Types(const std::string& emf) {
  std::vector<uint32_t> types;
  gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& r) {
    types.push_back(r.Type());
    return true;
  });
  return types;
}

int MaxDifference(const Bitmap& a, const Bitmap& b) {
  int worst = 0, wx = 0, wy = 0;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x) {
      const Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      for (int shift : {0, 8, 16, 24})
        if (int d = std::abs(int(p.GetValue() >> shift & 0xFF) - int(q.GetValue() >> shift & 0xFF)); d > worst)
          worst = d, wx = x, wy = y;
    }
  if (worst > 1) std::cout << "largest difference at (" << wx << ", " << wy << ")\n";
  return worst;
}

std::unique_ptr<Bitmap> Played(const std::string& emf, int w = 120, int h = 96) {
  rtl::MemoryStream in(emf);
  auto m = Metafile::FromStream(in);
  auto b = std::make_unique<Bitmap>(w, h);
  Graphics g(*b);
  g.Clear(kWhite);
  g.DrawImage(*m, RectF{0, 0, float(w), float(h)});
  return b;
}

TEST(MetafileRecording, EmfPlusOnlyPageMatchesStraightDrawing) {
  const std::string emf = Record(EmfType::EmfPlusOnly);
  const std::vector<uint32_t> types = Types(emf);
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types.front(), gdi::EMR_HEADER);
  EXPECT_EQ(types.back(), gdi::EMR_EOF);
  bool first = true;
  gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& r) {
    if (r.Type() == gdi::EMR_HEADER || r.Type() == gdi::EMR_EOF) return true;
    EXPECT_EQ(r.Type(), gdi::EMR_GDICOMMENT);
    EXPECT_EQ(r.Bytes().substr(12, 4), "EMF+");
    if (first) {
      EXPECT_EQ(r.U32(16) & 0xFFFF, 0x4001u);  // the EMF+ header
      EXPECT_EQ(r.U32(16) >> 16 & 1, 0u);      // not dual
      EXPECT_EQ(r.U32(28), 0xDBC01002u);
      EXPECT_EQ(r.U32(36), 96u);
    }
    first = false;
    return true;
  });
  EXPECT_TRUE(gdi::IsEmfPlusOnly(emf));
  rtl::MemoryStream in(emf);
  auto m = Metafile::FromStream(in);
  EXPECT_EQ(m->GetMetafileHeader().Type, MetafileType::EmfPlusOnly);
  EXPECT_NEAR(m->GetWidth(), 120, 0.05);
  EXPECT_NEAR(m->GetHeight(), 96, 0.05);
  EXPECT_TRUE(EmfPlusTypesNotPlayed(emf).empty());

  Bitmap straight(120, 96);
  {
    Graphics g(straight);
    g.Clear(kWhite);
    DrawPage(g);
  }
  EXPECT_LE(MaxDifference(*Played(emf), straight), 1);

  // For a person to look at; not checked.
  std::ofstream(testsupport::TempDir() / "emfplus-page.emf", std::ios::binary) << emf;
}

// A recording without a stream is handed over whole once it ends, the same
// bytes a stream gets; bytes lent to a metafile are read where they are.
TEST(MetafileRecording, KeptRecordingsAreTakenAndLentBytesReadInPlace) {
  const RectF page{0, 0, 120, 96};
  Metafile kept(nullptr, &page, MetafileFrameUnit::Pixel, EmfType::EmfPlusOnly);
  {
    Graphics g(kept);
    EXPECT_THROW(kept.TakeEmf(), GdipError);
    DrawPage(g);
  }
  EXPECT_EQ(kept.GetMetafileHeader().Type, MetafileType::EmfPlusOnly);
  const std::string emf = kept.TakeEmf();
  EXPECT_EQ(emf, Record(EmfType::EmfPlusOnly));
  EXPECT_TRUE(kept.GetEmf().empty());

  const Metafile lent(emf, Metafile::Borrowed{});
  EXPECT_EQ(lent.GetEmf().data(), emf.data());
  EXPECT_EQ(lent.GetMetafileHeader().Type, MetafileType::EmfPlusOnly);
  Bitmap b(120, 96);
  {
    Graphics g(b);
    g.Clear(kWhite);
    g.DrawImage(lent, RectF{0, 0, 120, 96});
  }
  EXPECT_EQ(MaxDifference(b, *Played(emf)), 0);
}

// Images recorded under an open shelf are named, not copied into the
// records, and come out as the raw images of a recording without a shelf:
// pixels of every alpha, an image without alpha and a texture brush's. A
// recording naming shelved images is refused once its shelf is closed.
TEST(MetafileRecording, ShelvedImagesDrawAsRecordedOnesWhileTheShelfIsOpen) {
  Bitmap faded(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      faded.SetPixel(x, y, Color(static_cast<uint8_t>(17 * x), static_cast<uint8_t>(255 - 9 * y), 40, 16 * y));
  Bitmap opaque(6, 5, PixelFormat24bppRGB);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) opaque.SetPixel(x, y, Color(40 * x, 200, 50 * y));
  const auto draw = [&](Graphics& g) {
    g.FillRectangle(SolidBrush(kWhite), {0, 0, 120, 96});
    g.DrawImage(faded, RectF{4, 4, 64, 64});
    const PointF turned[3] = {{70, 10}, {110, 20}, {60, 50}};
    g.DrawImage(opaque, turned);
    g.FillRectangle(TextureBrush(faded), {70, 60, 40, 30});
  };
  const std::string recorded = Record(EmfType::EmfPlusOnly, nullptr, draw);
  const std::unique_ptr<Bitmap> expected = Played(recorded);
  std::string shelvedEmf;
  {
    ImageShelf shelf;
    shelvedEmf = Record(EmfType::EmfPlusOnly, nullptr, draw);
    EXPECT_EQ(MaxDifference(*Played(shelvedEmf), *expected), 0);
    // The raw pixels (2,168 bytes) stay out of the records; each image's
    // place takes four.
    EXPECT_EQ(shelvedEmf.size() + 2 * 16 * 16 * 4 + 6 * 5 * 4, recorded.size() + 3 * 4);
    ImageShelf inner;  // a shelf opened later holds none of them
    EXPECT_THROW(Played(shelvedEmf), GdipError);
  }
  EXPECT_THROW(Played(shelvedEmf), GdipError);
  // A dual recording's images stay in its records.
  ImageShelf shelf;
  Record(EmfType::EmfPlusDual, nullptr, draw);
  EXPECT_EQ(shelf.Get(0), nullptr);
}

// An image with alpha goes into the records premultiplied, as its pixels
// are, and plays as drawn straight; one with a colour above its alpha (no
// premultiplied pixel) goes as straight ARGB.
TEST(MetafileRecording, ImagesWithAlphaAreRecordedPremultipliedWhenTheyAre) {
  Bitmap faded(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) faded.SetPixel(x, y, Color(static_cast<uint8_t>(30 * y + 3), 200, static_cast<uint8_t>(31 * x), 20 * x + 9));
  const auto draw = [&](Graphics& g) {
    g.FillRectangle(SolidBrush(kWhite), {0, 0, 120, 96});
    g.DrawImage(faded, RectF{8, 8, 80, 80});
  };
  // The pixel format of the recording's first image object.
  const auto formatOf = [](const std::string& emf) {
    uint32_t format = 0;
    gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& r) {
      const std::string_view b = r.Bytes();
      if (r.Type() != gdi::EMR_GDICOMMENT || b.substr(12, 4) != "EMF+") return true;
      for (size_t at = 16; at + 12 <= b.size() && !format;) {
        uint16_t type, flags;
        uint32_t size;
        std::memcpy(&type, b.data() + at, 2);
        std::memcpy(&flags, b.data() + at + 2, 2);
        std::memcpy(&size, b.data() + at + 4, 4);
        if (type == 0x4008 && (flags >> 8 & 0x7F) == 5) std::memcpy(&format, b.data() + at + 12 + 20, 4);
        if (size < 12) break;
        at += size;
      }
      return !format;
    });
    return format;
  };
  const std::string emf = Record(EmfType::EmfPlusOnly, nullptr, draw);
  EXPECT_EQ(formatOf(emf), 0x000E200Bu);
  Bitmap straight(120, 96);
  {
    Graphics g(straight);
    g.Clear(kWhite);
    draw(g);
  }
  EXPECT_LE(MaxDifference(*Played(emf), straight), 1);

  PixelAt(faded.Surface(), 2, 2) = 0x40FF0000;  // red above its alpha
  cairo_surface_mark_dirty(faded.Surface());
  const std::string straightArgb = Record(EmfType::EmfPlusOnly, nullptr, draw);
  EXPECT_EQ(formatOf(straightArgb), uint32_t{PixelFormat32bppARGB});
  // A shelf's copy of it gives what the records give.
  ImageShelf shelf;
  EXPECT_EQ(MaxDifference(*Played(Record(EmfType::EmfPlusOnly, nullptr, draw)), *Played(straightArgb)), 0);
}

// A large image with alpha handed over to a recording under a shelf is
// kept there as it is (once, however often it is drawn) and plays as its
// pixels in the records would; a small one and one without alpha are
// copied.
TEST(MetafileRecording, LargeImagesHandedOverAreKeptAsTheyAre) {
  const auto filled = [](int w, int h, PixelFormat format) {
    auto b = std::make_shared<Bitmap>(w, h, format);
    Graphics g(*b);
    g.FillRectangle(LinearGradientBrush({0, 0}, {float(w), 0}, Color(40, 255, 0, 0), Color(220, 0, 0, 255)),
                    {0, 0, float(w), float(h)});
    return b;
  };
  const auto large = filled(640, 480, PixelFormat32bppARGB);  // 1.2 MB of pixels
  const auto small = filled(8, 8, PixelFormat32bppARGB);
  const auto opaque = filled(640, 480, PixelFormat32bppRGB);
  const auto draw = [&](Graphics& g) {
    g.FillRectangle(SolidBrush(kWhite), {0, 0, 120, 96});
    g.DrawImage(large, RectF{4, 4, 60, 40});
    const PointF turned[3] = {{70, 10}, {110, 20}, {60, 50}};
    g.DrawImage(large, turned, RectF{0, 0, 320, 240});
    g.DrawImage(small, RectF{10, 60, 16, 16});
    g.DrawImage(opaque, RectF{40, 60, 60, 30});
  };
  const std::unique_ptr<Bitmap> expected = Played(Record(EmfType::EmfPlusOnly, nullptr, draw));
  ImageShelf shelf;
  const std::string emf = Record(EmfType::EmfPlusOnly, nullptr, draw);
  EXPECT_EQ(MaxDifference(*Played(emf), *expected), 0);
  EXPECT_LT(emf.size(), 4096u);
  EXPECT_EQ(shelf.Get(0).get(), large.get());
  ASSERT_NE(shelf.Get(1), nullptr);
  ASSERT_NE(shelf.Get(2), nullptr);
  EXPECT_NE(shelf.Get(1).get(), small.get());
  EXPECT_NE(shelf.Get(2).get(), opaque.get());
  EXPECT_EQ(shelf.Get(3), nullptr);
}

// The EMF+ object records of a recording: (object type, continued) each.
std::vector<std::pair<int, bool>> ObjectRecords(const std::string& emf) {
  std::vector<std::pair<int, bool>> out;
  gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& r) {
    const std::string_view b = r.Bytes();
    if (r.Type() != gdi::EMR_GDICOMMENT || b.substr(12, 4) != "EMF+") return true;
    for (size_t at = 16; at + 12 <= b.size();) {
      uint16_t type, flags;
      uint32_t size;
      std::memcpy(&type, b.data() + at, 2);
      std::memcpy(&flags, b.data() + at + 2, 2);
      std::memcpy(&size, b.data() + at + 4, 4);
      if (type == 0x4008) out.emplace_back(flags >> 8 & 0x7F, (flags & 0x8000) != 0);
      if (size < 12) break;
      at += size;
    }
    return true;
  });
  return out;
}

// An image drawn again (a pattern's cells) is written once while the object
// table holds it, as is a texture brush filled again; once its pixels
// change it is written anew. Large images go over continued records, their
// pixels read off the bitmap as they are written, and come back exactly.
TEST(MetafileRecording, ImagesDrawnAgainAreWrittenOnceUntilTheirPixelsChange) {
  Bitmap cell(130, 70);  // 36,400 bytes of pixels: two records
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 130; ++x)
      cell.SetPixel(x, y, Color(static_cast<uint8_t>(x * 2 % 256), static_cast<uint8_t>(3 * y), 90,
                                static_cast<uint8_t>(x + y)));
  Bitmap opaque(9, 7, PixelFormat24bppRGB);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) opaque.SetPixel(x, y, Color(25 * x, 30 * y, 200));
  const auto draw = [&](Graphics& g) {
    g.FillRectangle(SolidBrush(kWhite), {0, 0, 120, 96});
    for (int i = 0; i < 4; ++i) g.DrawImage(cell, RectF{float(10 * i), float(8 * i), 65, 35});
    g.DrawImage(opaque, RectF{80, 5, 30, 20});
    g.DrawImage(opaque, RectF{80, 30, 18, 14});
    TextureBrush texture(opaque);
    g.FillRectangle(texture, {0, 60, 50, 30});
    g.FillRectangle(texture, {60, 60, 50, 30});
    cell.SetPixel(0, 0, Color(255, 0, 0, 0));
    g.DrawImage(cell, RectF{70, 50, 65, 35});
  };
  const std::string emf = Record(EmfType::EmfPlusOnly, nullptr, draw);
  int cellParts = 0, otherImages = 0, textures = 0;
  for (const auto& [type, continued] : ObjectRecords(emf)) {
    if (type == 5 && continued) ++cellParts;
    else if (type == 5) ++otherImages;
    else if (type == 1) ++textures;
  }
  // The cell twice (before and after its change), one part continued each;
  // their last parts and the small image once; the texture brush once.
  EXPECT_EQ(cellParts, 2);
  EXPECT_EQ(otherImages, 3);
  EXPECT_EQ(textures, 1);

  cell.SetPixel(0, 0, Color(static_cast<uint8_t>(0), 0, 90, 0));  // as it was at first
  Bitmap straight(120, 96);
  {
    Graphics g(straight);
    g.Clear(kWhite);
    draw(g);
  }
  EXPECT_LE(MaxDifference(*Played(emf), straight), 1);
}

// A path filled again is named again while the table holds it; paths that
// share their point count and first and last points but differ inside (a
// point, or only a point's type) are objects of their own, as is a path
// too large to be compared whole (known by its digest) and an empty one
// are written once.
TEST(MetafileRecording, PathsDrawnAgainAreWrittenOnceUntilTheyDiffer) {
  Path a;
  const PointF zigzag[5] = {{10, 10}, {30, 40}, {50, 10}, {70, 40}, {90, 10}};
  a.AddLines(zigzag, 5);
  a.CloseFigure();
  Path b;
  const PointF other[5] = {{10, 10}, {30, 45}, {50, 10}, {70, 40}, {90, 10}};
  b.AddLines(other, 5);
  b.CloseFigure();
  Path c;  // a's points as one Bézier and a line
  c.AddBezier(zigzag[0], zigzag[1], zigzag[2], zigzag[3]);
  c.AddLine(zigzag[3], zigzag[4]);
  c.CloseFigure();
  std::vector<PointF> ring(600);  // over the size compared whole
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = {60 + 40 * std::cos(i * 0.0105f), 50 + 30 * std::sin(i * 0.0105f)};
  Path large;
  large.AddLines(ring.data(), ring.size());
  large.CloseFigure();
  const auto draw = [&](Graphics& g) {
    g.SetSmoothingMode(SmoothingMode::AntiAlias);
    g.FillRectangle(SolidBrush(kWhite), {0, 0, 120, 96});
    for (int i = 0; i < 3; ++i) {
      g.TranslateTransform(0, 12);
      g.FillPath(SolidBrush(Color(90, 200, 0, 0)), a);
      g.FillPath(SolidBrush(Color(90, 0, 0, 200)), b);
      g.FillPath(SolidBrush(Color(90, 0, 150, 0)), c);
      g.FillPath(SolidBrush(Color(40, 0, 0, 0)), large);
      g.FillPath(SolidBrush(Color(0, 0, 0)), Path());
    }
  };
  const std::string emf = Record(EmfType::EmfPlusOnly, nullptr, draw);
  int paths = 0;
  for (const auto& [type, continued] : ObjectRecords(emf)) paths += type == 3;
  EXPECT_EQ(paths, 5);

  Bitmap straight(120, 96);
  {
    Graphics g(straight);
    g.Clear(kWhite);
    draw(g);
  }
  EXPECT_LE(MaxDifference(*Played(emf), straight), 1);
}

TEST(MetafileRecording, DualPageCarriesGdiDrawing) {
  const std::string emf = Record(EmfType::EmfPlusDual);
  rtl::MemoryStream in(emf);
  EXPECT_EQ(Metafile::FromStream(in)->GetMetafileHeader().Type, MetafileType::EmfPlusDual);
  const std::vector<uint32_t> types = Types(emf);
  EXPECT_NE(std::find(types.begin(), types.end(), gdi::EMR_FILLPATH), types.end());
  EXPECT_NE(std::find(types.begin(), types.end(), gdi::EMR_ALPHABLEND), types.end());
  EXPECT_FALSE(gdi::IsEmfPlusOnly(emf));
  // The GDI records alone, as a reader without EMF+ plays them: the opaque
  // square and the white page are in place.
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  gdi::HBITMAP bmp = gdi::CreateCompatibleBitmap(dc, 120, 96);
  gdi::HBITMAP old = gdi::SelectObject(dc, bmp);
  gdi::PlayEnhMetaFile(dc, emf, gdi::Rect{0, 0, 120, 96});
  EXPECT_EQ(gdi::GetPixel(dc, 107, 67), 0u);
  EXPECT_EQ(gdi::GetPixel(dc, 3, 3), 0xFFFFFFu);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(bmp);
  gdi::DeleteDC(dc);
  // Played through EMF+, it matches the EMF+-only page.
  EXPECT_LE(MaxDifference(*Played(emf), *Played(Record(EmfType::EmfPlusOnly))), 1);
}

TEST(MetafileRecording, DualWithoutFrameTakesTheTurnedBounds) {
  Bitmap picture(100, 50, PixelFormat24bppRGB);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) picture.SetPixel(x, y, x < 50 ? Color(255, 0, 0) : Color(0, 0, 255));
  rtl::MemoryStream out;
  {
    Metafile m(out, nullptr, nullptr, MetafileFrameUnit::Gdi, EmfType::EmfPlusDual);
    Graphics g(m);
    g.TranslateTransform(50, 0);
    g.RotateTransform(90);  // the left (red) half ends on top
    g.DrawImage(picture, RectF{0, 0, 100, 50});
  }
  rtl::MemoryStream in(out.Bytes());
  auto m = Metafile::FromStream(in);
  const MetafileHeader h = m->GetMetafileHeader();
  EXPECT_EQ(h.Bounds.Width, 50);
  EXPECT_EQ(h.Bounds.Height, 100);
  EXPECT_NEAR(m->GetWidth(), 50, 0.05);
  EXPECT_NEAR(m->GetHeight(), 100, 0.05);
  Bitmap b(100, 50);
  Graphics g(b);
  g.Clear(kWhite);
  g.DrawImage(*m, RectF{0, 0, 100, 50});
  EXPECT_EQ(b.GetPixel(1, 1), Color(255, 0, 0));
  EXPECT_EQ(b.GetPixel(98, 20), Color(255, 0, 0));
  EXPECT_EQ(b.GetPixel(1, 48), Color(0, 0, 255));
  EXPECT_EQ(b.GetPixel(98, 30), Color(0, 0, 255));
}

// A plain EMF drawn at its own size onto a recording keeps its drawing
// records; on a bitmap it draws as GDI playback does.
TEST(MetafileDrawing, PlainEmfOntoARecordingKeepsItsRecords) {
  const gdi::Rect frame{0, 0, 2646, 2117};  // 100 x 80 pixels
  gdi::HDC src = gdi::CreateEnhMetaFileW(nullptr, &frame, u"");
  gdi::Rectangle(src, 10, 10, 50, 40);
  gdi::Ellipse(src, 40, 30, 90, 70);
  gdi::MoveToEx(src, 0, 79, nullptr);
  gdi::LineTo(src, 99, 0);
  const std::string plain = gdi::CloseEnhMetaFile(src);
  Metafile picture(plain);
  EXPECT_EQ(picture.GetMetafileHeader().Type, MetafileType::Emf);
  gdi::HDC dc = gdi::CreateEnhMetaFileW(nullptr, &frame, u"");
  {
    Graphics g(dc);
    g.DrawImage(picture, RectF{0, 0, 100, 80});
  }
  const std::string copy = gdi::CloseEnhMetaFile(dc);
  auto drawing = [](const std::string& emf) {
    std::vector<uint32_t> out;
    for (uint32_t t : Types(emf))
      if (t == gdi::EMR_RECTANGLE || t == gdi::EMR_ELLIPSE || t == gdi::EMR_LINETO || t == gdi::EMR_MOVETOEX)
        out.push_back(t);
    return out;
  };
  EXPECT_EQ(drawing(copy), drawing(plain));
  EXPECT_EQ(drawing(plain).size(), 4u);

  auto b = Played(plain, 100, 80);
  EXPECT_EQ(b->GetPixel(10, 20), Color(0, 0, 0));  // the rectangle's left edge
  EXPECT_EQ(b->GetPixel(30, 20), kWhite);
}

// A picture drawn into an EMF+ recording is kept as a metafile image; GDI
// drawing on the recording's context arrives after a GetDC record. The
// player draws both.
TEST(MetafileDrawing, PicturesAndContextDrawingInsideEmfPlus) {
  const gdi::Rect frame{0, 0, 2646, 2117};
  gdi::HDC src = gdi::CreateEnhMetaFileW(nullptr, &frame, u"");
  gdi::HBRUSH red = gdi::CreateSolidBrush(0x0000FF);
  gdi::FillRect(src, gdi::Rect{0, 0, 50, 80}, red);
  Metafile plain(gdi::CloseEnhMetaFile(src));
  const std::string image = Record(EmfType::EmfPlusOnly, nullptr, [&](Graphics& g) {
    g.FillRectangle(SolidBrush(Color(0, 0, 255)), {0, 0, 120, 96});
    g.DrawImage(plain, RectF{0, 0, 120, 96});
  });
  EXPECT_TRUE(gdi::IsEmfPlusOnly(image));
  auto b = Played(image);
  EXPECT_EQ(b->GetPixel(20, 40), Color(255, 0, 0));
  EXPECT_EQ(b->GetPixel(100, 40), Color(0, 0, 255));

  const std::string context = Record(EmfType::EmfPlusOnly, nullptr, [&](Graphics& g) {
    g.FillRectangle(SolidBrush(Color(0, 0, 255)), {0, 0, 120, 96});
    gdi::DC* dc = g.GetHDC();
    gdi::FillRect(dc, gdi::Rect{0, 0, 60, 96}, red);
    g.ReleaseHDC(dc);
  });
  b = Played(context);
  EXPECT_EQ(b->GetPixel(20, 40), Color(255, 0, 0));
  EXPECT_EQ(b->GetPixel(100, 40), Color(0, 0, 255));
  gdi::DeleteObject(red);
}

// A dual file whose EMF+ part holds a record type the player lacks draws
// its GDI records instead; without such a record its EMF+ records draw.
TEST(MetafileDrawing, DualFilesWithUnplayedTypesFallBackToGdi) {
  auto rec = [](uint16_t type, uint16_t flags, std::string data) {
    data.resize((data.size() + 3) / 4 * 4, '\0');
    std::string r(12, '\0');
    const uint32_t size = 12 + static_cast<uint32_t>(data.size()), dataSize = static_cast<uint32_t>(data.size());
    std::memcpy(&r[0], &type, 2);
    std::memcpy(&r[2], &flags, 2);
    std::memcpy(&r[4], &size, 4);
    std::memcpy(&r[8], &dataSize, 4);
    return r + data;
  };
  auto u32s = [](std::initializer_list<uint32_t> v) {
    std::string s;
    for (uint32_t x : v) s.append(reinterpret_cast<const char*>(&x), 4);
    return s;
  };
  const float full[4] = {0, 0, 100, 80};
  const std::string blueFill =
      rec(0x400A, 0x8000, u32s({0xFF0000FF, 1}) + std::string(reinterpret_cast<const char*>(full), 16));
  for (bool lacking : {false, true}) {
    SCOPED_TRACE(lacking ? "with a SerializableObject record" : "EMF+ records all played");
    const gdi::Rect frame{0, 0, 2646, 2117};
    gdi::HDC dc = gdi::CreateEnhMetaFileW(nullptr, &frame, u"");
    std::string plus = rec(0x4001, 1, u32s({0xDBC01002, 1, 96, 96}));
    if (lacking) plus += rec(0x4038, 0, u32s({0, 0, 0, 0, 0}));
    gdi::GdiComment(dc, "EMF+" + plus + blueFill + rec(0x4002, 0, {}));
    gdi::HBRUSH red = gdi::CreateSolidBrush(0x0000FF);
    gdi::FillRect(dc, gdi::Rect{0, 0, 100, 80}, red);
    gdi::DeleteObject(red);
    Metafile m(gdi::CloseEnhMetaFile(dc));
    EXPECT_EQ(m.GetMetafileHeader().Type, MetafileType::EmfPlusDual);
    Bitmap b(100, 80);
    Graphics g(b);
    g.DrawImage(m, RectF{0, 0, 100, 80});
    EXPECT_EQ(b.GetPixel(50, 40), lacking ? Color(255, 0, 0) : Color(0, 0, 255));
  }
}

// A placeable WMF loads through its conversion to EMF and keeps its kind.
TEST(MetafileReading, WmfFilesLoadAndDraw) {
  std::string wmf;
  auto u16 = [&](uint16_t v) { wmf.append(reinterpret_cast<const char*>(&v), 2); };
  auto u32 = [&](uint32_t v) { wmf.append(reinterpret_cast<const char*>(&v), 4); };
  u32(0x9AC6CDD7), u16(0), u16(0), u16(0), u16(96), u16(96), u16(96), u32(0);  // 1 x 1 inch at 96 per inch
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(uint8_t(wmf[i]) | uint8_t(wmf[i + 1]) << 8);
  u16(sum);
  u16(1), u16(9), u16(0x300), u32(9 + 7 + 3), u16(0), u32(7), u16(0);
  u32(7), u16(0x041B), u16(60), u16(60), u16(20), u16(20);  // rectangle: bottom, right, top, left
  u32(3), u16(0);
  rtl::MemoryStream in(wmf);
  auto m = Metafile::FromStream(in);
  EXPECT_EQ(m->GetMetafileHeader().Type, MetafileType::WmfPlaceable);
  auto b = Played(std::string(m->GetEmf()), 96, 96);
  EXPECT_EQ(b->GetPixel(20, 40), Color(0, 0, 0));  // the rectangle's left edge
  EXPECT_EQ(b->GetPixel(40, 40), kWhite);          // its default white fill
  EXPECT_EQ(b->GetPixel(80, 80), kWhite);
}

TEST(MetafileReading, BadInputIsRefused) {
  EXPECT_THROW(Metafile(std::string_view("not a picture at all")), GdipError);
  rtl::MemoryStream empty;
  EXPECT_THROW(Metafile::FromStream(empty), GdipError);
  rtl::MemoryStream out;
  const RectF none{0, 0, 0, 10};
  EXPECT_THROW(Metafile(out, nullptr, &none, MetafileFrameUnit::Pixel, EmfType::EmfPlusOnly), GdipError);
  auto recording = std::make_unique<Metafile>(out, nullptr, nullptr, MetafileFrameUnit::Gdi, EmfType::EmfPlusDual);
  EXPECT_THROW(recording->GetMetafileHeader(), GdipError);
  Graphics g(*recording);
  EXPECT_THROW(Graphics second(*recording), GdipError);
  // A metafile deleted before its Graphics ends the recording; drawing
  // after that reaches nothing.
  recording.reset();
  EXPECT_GT(out.Size(), 0);
  g.FillRectangle(SolidBrush(Color(0, 0, 0)), {0, 0, 10, 10});
}

// Randomly damaged copies of a recorded page end with GdipError or draw a
// part of it, never crash.
TEST(MetafileReading, MutatedRecordingsNeverCrash) {
  const std::string emf = Record(EmfType::EmfPlusOnly);
  std::mt19937 rng(54);
  for (int i = 0; i < 300; ++i) {
    std::string bad = emf;
    const int changes = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < changes; ++k) bad[100 + rng() % (bad.size() - 100)] = static_cast<char>(rng());
    try {
      Metafile m(bad);
      Bitmap b(60, 40);
      Graphics g(b);
      g.DrawImage(m, RectF{0, 0, 60, 40});
    } catch (const rtl::Exception&) {
    }
  }
}

}  // namespace
}  // namespace raster
