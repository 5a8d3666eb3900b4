#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"

using namespace graphics;

namespace {

std::string U16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }

// A header record (88 bytes) with the given frame in 0.01 mm, then EOF.
std::string Emf(int32_t frameRight, int32_t frameBottom) {
  std::string h = U32(1) + U32(88) + U32(0) + U32(0) + U32(99) + U32(99) + U32(0) + U32(0) +
                  U32(frameRight) + U32(frameBottom) + U32(0x464D4520) + U32(0x10000) + U32(88 + 20) +
                  U32(2) + U16(1) + U16(0) + U32(0) + U32(0) + U32(0) + U32(1920) + U32(1440) + U32(508) +
                  U32(381);
  return h + U32(14) + U32(20) + U32(0) + U32(16) + U32(20);
}

// WMF records: header, SETWINDOWEXT (y, x), EOF.
std::string WmfRecords(int16_t extX, int16_t extY) {
  std::string recs = U32(5) + U16(0x020C) + U16(extY) + U16(extX) + U32(3) + U16(0);
  return U16(1) + U16(9) + U16(0x300) + U32(static_cast<uint32_t>(9 + recs.size() / 2)) + U16(0) + U32(5) +
         U16(0) + recs;
}

std::string Placeable(int16_t right, int16_t bottom, uint16_t inch) {
  uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, static_cast<uint16_t>(right), static_cast<uint16_t>(bottom),
                        inch, 0, 0};
  std::string s;
  uint16_t sum = 0;
  for (uint16_t w : words) {
    s += U16(w);
    sum ^= w;
  }
  return s + U16(sum);
}

}  // namespace

TEST(Metafile, SizesFromEmfFrameAndWmfBoundingBox) {
  // Frame 2540 x 1270 hundredths of a millimetre: one inch by half an inch.
  rtl::MemoryStream emf(Emf(2540, 1270) + "trailing");
  Metafile m;
  m.LoadFromStream(emf);
  EXPECT_TRUE(m.Enhanced());
  EXPECT_EQ(m.MMWidth(), 2540);
  EXPECT_EQ(m.MMHeight(), 1270);
  EXPECT_EQ(m.Width(), 96);
  EXPECT_EQ(m.Height(), 48);
  EXPECT_EQ(emf.Position(), 108);  // reads the metafile's bytes only
  rtl::MemoryStream out;
  m.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), Emf(2540, 1270));

  // Placeable WMF: 1440 x 720 units at 1440 per inch.
  const std::string wmf = Placeable(1440, 720, 1440) + WmfRecords(1440, 720);
  rtl::MemoryStream w(wmf);
  m.LoadFromStream(w);
  EXPECT_FALSE(m.Enhanced());
  EXPECT_EQ(m.Width(), 96);
  EXPECT_EQ(m.Height(), 48);
  EXPECT_EQ(m.MMWidth(), 2540);
  EXPECT_EQ(m.Inch(), 1440);
  rtl::MemoryStream wout;
  m.SaveToStream(wout);
  EXPECT_EQ(wout.Bytes(), wmf);

  // Plain WMF: no unit until one is given; the window extent is the box.
  rtl::MemoryStream plain(WmfRecords(2880, 1440));
  m.LoadFromStream(plain);
  EXPECT_EQ(m.Inch(), 0);
  EXPECT_EQ(m.Width(), 0);
  m.SetInch(1440);
  EXPECT_EQ(m.Width(), 192);
  EXPECT_EQ(m.Height(), 96);
}

// Some writers count the placeable header in the WMF header's size field,
// also in files that have none: the file is read all the same, and kept
// with the records' own size.
TEST(Metafile, WmfWhoseSizeCountsThePlaceableHeader) {
  const std::string records = WmfRecords(1440, 720);
  std::string counted = records;
  counted.replace(6, 4, U32(static_cast<uint32_t>((records.size() + 22) / 2)));
  for (const std::string& placeable : {Placeable(1440, 720, 1440), std::string()}) {
    SCOPED_TRACE(placeable.empty() ? "plain" : "placeable");
    rtl::MemoryStream w(placeable + counted);
    Metafile m;
    m.LoadFromStream(w);
    if (placeable.empty()) m.SetInch(1440);
    EXPECT_EQ(m.Width(), 96);
    EXPECT_EQ(m.Height(), 48);
    EXPECT_EQ(w.Position(), w.Size());
    rtl::MemoryStream out;
    m.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), Placeable(1440, 720, 1440) + records);
  }
  // A claim further off than that is still refused.
  std::string over = records;
  over.replace(6, 4, U32(static_cast<uint32_t>((records.size() + 24) / 2)));
  rtl::MemoryStream bad(over);
  Metafile m;
  EXPECT_THROW(m.LoadFromStream(bad), InvalidGraphic);
}

TEST(Metafile, DamagedDataRaisesInvalidGraphic) {
  std::string tooLong = Emf(10, 10);
  tooLong.replace(48, 4, U32(1000));  // nBytes past the end of the stream
  std::string badSignature = Emf(10, 10);
  badSignature[40] = 'X';
  for (const std::string& bytes :
       {tooLong, badSignature, Emf(10, 10).substr(0, 50), std::string("GIF89a........................"),
        (Placeable(10, 10, 1440) + WmfRecords(10, 10)).substr(0, 30), std::string("\1\0")}) {
    rtl::MemoryStream s(bytes);
    Metafile m;
    EXPECT_THROW(m.LoadFromStream(s), InvalidGraphic);
    EXPECT_TRUE(m.Empty());
  }
  Bitmap b;
  Metafile m;
  EXPECT_THROW(b.Assign(m), InvalidGraphicOperation);
}
