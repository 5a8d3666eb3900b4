// Segment headers, page composition and the filter stream's reads.
#include <gtest/gtest.h>

#include "pdf/core/base_doc.h"
#include "pdf/core/containers.h"
#include "pdf/core/pd_stream.h"
#include "pdf/filters/filter_manager.h"
#include "pdf/core/objects.h"
#include "pdf/filters/jbig2/document.h"
#include "pdf/filters/jbig2/exception.h"
#include "tests/pdf/filters/jbig2/jbig2_helpers.h"

namespace {

using namespace pdf;
using namespace jbig2test;
namespace w = jbig2writer;

// A generic region segment (template 0, nominal AT) for the picture at
// (x, y) with the operator.
std::string RegionSegment(uint32_t number, const w::Picture& p, uint32_t x, uint32_t y, int op, int type = 38) {
  const std::string coded = w::EncodeGeneric(p, 0, w::NominalAt(0), false);
  return w::Segment(number, type, 1,
                    w::GenericRegion(w::RegionInfo(p.width, p.height, x, y, op), false, 0, false, w::NominalAt(0), coded));
}

w::Picture Solid(int width, int height) {
  w::Picture p = w::Picture::Blank(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.Set(x, y);
  return p;
}

TEST(JBIG2Page, FullPageRegionOnDefaultPixelZeroAndOne) {
  const w::Picture picture = TextPicture(37, 29, 3);
  // Default pixel 0: the region is the page.
  EXPECT_EQ(Decode(w::Segment(0, 48, 1, w::PageInfo(37, 29)) + RegionSegment(1, picture, 0, 0, coOR)),
            Inverted(picture));
  // Default pixel 1: the page starts black and the region's XOR (allowed by
  // the page) turns its black pixels white.
  w::Picture expected = Solid(37, 29);
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 37; ++x)
      if (picture.At(x, y)) expected.bits[static_cast<size_t>(y * expected.Stride() + x / 8)] &= ~(0x80 >> (x % 8));
  const std::string out = Decode(w::Segment(0, 48, 1, w::PageInfo(37, 29, 1, coOR, true)) +
                                 RegionSegment(1, picture, 0, 0, coXOR));
  ASSERT_EQ(out.size(), expected.bits.size());
  // Padding bits of a black page stay set (they read 0 after inversion).
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t mask = i % 5 == 4 ? 0xF8 : 0xFF;
    EXPECT_EQ(static_cast<uint8_t>(~out[i]) & mask, expected.bits[i] & mask) << i;
  }
  // Override not allowed: the page's operator (AND) holds, so the page is
  // the picture itself.
  const std::string anded = Decode(w::Segment(0, 48, 1, w::PageInfo(37, 29, 1, coAND, false)) +
                                   RegionSegment(1, picture, 0, 0, coXOR));
  for (size_t i = 0; i < anded.size(); ++i) {
    const uint8_t mask = i % 5 == 4 ? 0xF8 : 0xFF;
    EXPECT_EQ(static_cast<uint8_t>(~anded[i]) & mask, picture.bits[i] & mask) << i;
  }
}

TEST(JBIG2Page, RegionSmallerThanThePageIsPlacedOnIt) {
  const w::Picture picture = TextPicture(20, 15, 9);
  const std::string out =
      Decode(w::Segment(0, 48, 1, w::PageInfo(40, 30)) + RegionSegment(1, picture, 13, 9, coOR));
  w::Picture expected = w::Picture::Blank(40, 30);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x)
      if (picture.At(x, y)) expected.Set(13 + x, 9 + y);
  EXPECT_EQ(out, Inverted(expected));  // the page's size, not the region's
}

TEST(JBIG2Page, StripedPageOfUnknownHeight) {
  const w::Picture a = TextPicture(30, 10, 1), b = TextPicture(30, 7, 2);
  const std::string data = w::Segment(0, 48, 1, w::PageInfo(30, 0xFFFFFFFF, 0, 0, true, true, 10)) +
                           RegionSegment(1, a, 0, 0, coOR) + w::Segment(2, 50, 1, w::EndOfStripe(9)) +
                           RegionSegment(3, b, 0, 10, coOR) + w::Segment(4, 50, 1, w::EndOfStripe(16));
  w::Picture expected = w::Picture::Blank(30, 17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 30; ++x)
      if (y < 10 ? a.At(x, y) : b.At(x, y - 10)) expected.Set(x, y);
  EXPECT_EQ(Decode(data), Inverted(expected));
}

TEST(JBIG2Page, ReferredToSegmentsInEveryFormAndWidth) {
  // The short form holds up to 4 numbers; 5 take the long form. A segment
  // numbered above 256 writes 2-byte numbers, above 65536 4-byte ones.
  struct Case {
    uint32_t number;
    std::vector<uint32_t> referred;
  };
  for (const Case& c : std::vector<Case>{{9, {1, 2, 3, 4}},
                                         {9, {1, 2, 3, 4, 5}},
                                         {300, {1, 258, 299}},
                                         {70000, {1, 65537, 69999}}}) {
    const std::string bytes = w::Segment(c.number, 62, 1, "abc", c.referred);
    TgtIOStream s(bytes, static_cast<int64_t>(bytes.size()), 0);
    const TgtSegmentHeader h(nullptr, 1, 0, s);
    EXPECT_EQ(h.GetSegmentNumber(), c.number);
    EXPECT_EQ(h.GetSegmentType(), 62);
    EXPECT_EQ(h.GetPageAssocoation(), 1);
    std::vector<int64_t> expected(c.referred.begin(), c.referred.end());
    EXPECT_EQ(h.GetRTSegmentNumbers(), expected);
    EXPECT_EQ(h.GetSegmentDataLength(), 3);
    EXPECT_EQ(h.GetSegmentDataStartOffset(), static_cast<int64_t>(bytes.size()) - 3);
    if (c.referred.size() == 4) EXPECT_EQ(static_cast<uint8_t>(bytes[5]), 0x80);  // count 4, in one byte
  }
  // A 4-byte page association.
  const std::string wide = w::Segment(3, 62, 700, "");
  TgtIOStream s(wide, static_cast<int64_t>(wide.size()), 0);
  const TgtSegmentHeader h(nullptr, 1, 0, s);
  EXPECT_TRUE(h.IsPageAssociationFieldSize4());
  EXPECT_EQ(h.GetPageAssocoation(), 700);
}

TEST(JBIG2Page, GlobalsAreFoundThroughThePage) {
  // An intermediate region in the globals, refined by the page's region.
  const w::Picture reference = TextPicture(24, 16, 4);
  const w::Picture target = TextPicture(24, 16, 5);
  const std::string coded = w::EncodeGeneric(reference, 0, w::NominalAt(0), false);
  const std::string globals = w::Segment(
      7, 36, 0, w::GenericRegion(w::RegionInfo(24, 16, 0, 0), false, 0, false, w::NominalAt(0), coded));
  const std::vector<w::At> grat = {{-1, -1}, {-1, -1}};
  const std::string refined = w::EncodeRefinement(target, reference, 0, grat, false);
  const std::string data = w::Segment(0, 48, 1, w::PageInfo(24, 16)) +
                           w::Segment(8, 42, 1, w::RefinementRegion(w::RegionInfo(24, 16, 0, 0), 0, false, grat, refined), {7});
  EXPECT_EQ(Decode(data, &globals), Inverted(target));
}

TEST(JBIG2Stream, ChainBuildsTheFilterWithItsGlobals) {
  // /Filter /JBIG2Decode /DecodeParms [<< /JBIG2Globals 7 0 R >>]: the page
  // refines a region that object 7 holds.
  const w::Picture reference = TextPicture(24, 16, 4), target = TextPicture(24, 16, 5);
  const std::string globals = w::Segment(
      7, 36, 0,
      w::GenericRegion(w::RegionInfo(24, 16, 0, 0), false, 0, false, w::NominalAt(0),
                       w::EncodeGeneric(reference, 0, w::NominalAt(0), false)));
  const std::vector<w::At> grat = {{-1, -1}, {-1, -1}};
  const std::string data =
      w::Segment(0, 48, 1, w::PageInfo(24, 16)) +
      w::Segment(8, 42, 1,
                 w::RefinementRegion(w::RegionInfo(24, 16, 0, 0), 0, false, grat,
                                     w::EncodeRefinement(target, reference, 0, grat, false)),
                 {7});
  TgtPDBaseDoc doc;
  doc.AddToCollection(std::make_unique<TgtPDStream>(
      TgtStreamRef(new TgtMemoryStream(new rtl::MemoryStream(globals), true)),
      std::make_unique<TgtPDDictionary>(&doc), 7, 0));
  auto dict = std::make_unique<TgtPDDictionary>(&doc);
  dict->Add("Filter", std::make_unique<TgtPDName>("JBIG2Decode"));
  auto parms = std::make_unique<TgtPDArray>(&doc);
  auto first = std::make_unique<TgtPDDictionary>(&doc);
  first->Add("JBIG2Globals", std::make_unique<TgtPDIndirectRef>(7, 0));
  parms->Add(std::move(first));
  dict->Add("DecodeParms", std::move(parms));
  std::unique_ptr<TgtPDStream> stream =
      TgtPDFilterManager::GetFilter(dict, new TgtMemoryStream(new rtl::MemoryStream(data), true));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->GetStream()->GetType(), stJBIG2);
  std::string out;
  for (int c = stream->GetChar(); c >= 0; c = stream->GetChar()) out += static_cast<char>(c);
  EXPECT_EQ(out, Inverted(target));
}

TEST(JBIG2Stream, ReadsEndThenRepeatAfterReset) {
  // A white page: every bitmap byte is 0x00 and reads as 0xFF.
  const std::string data = w::Segment(0, 48, 1, w::PageInfo(16, 3)) + w::Segment(1, 49, 1, "");
  auto* source = new TgtMemoryStream(new rtl::MemoryStream(data), true);
  TgtJBIG2Stream stream(source, nullptr, true, true);
  EXPECT_EQ(stream.GetType(), stJBIG2);
  std::string first;
  for (int c = stream.GetChar(); c >= 0; c = stream.GetChar()) first += static_cast<char>(c);
  EXPECT_EQ(first, std::string(6, '\xFF'));
  EXPECT_EQ(stream.GetChar(), -1);
  EXPECT_EQ(stream.GetChar(), -1);
  stream.Reset();
  EXPECT_TRUE(stream.GetJBIG2Decoder()->IsDecoded());
  EXPECT_EQ(stream.LookChar(), 0xFF);
  uint8_t buf[16];
  EXPECT_EQ(stream.Read(buf, sizeof buf), 6u);
  // Without a decoder, reads end at once.
  TgtJBIG2Stream bare(new TgtMemoryStream(new rtl::MemoryStream(data), true), true);
  EXPECT_EQ(bare.GetChar(), -1);
}

TEST(JBIG2Stream, DecodeArrayOnlyClearsTheFlag) {
  const std::string data = w::Segment(0, 48, 1, w::PageInfo(8, 1)) + w::Segment(1, 49, 1, "");
  TgtJBIG2Stream stream(new TgtMemoryStream(new rtl::MemoryStream(data), true), nullptr, true, true);
  TgtPDArray decode(nullptr);
  decode.Add(std::make_unique<TgtPDInteger>(1));
  decode.Add(std::make_unique<TgtPDInteger>(0));
  stream.SetDecodeArray(&decode);
  EXPECT_FALSE(stream.isWhiteHigh());
  EXPECT_EQ(stream.GetChar(), 0xFF);  // still 1 = white
}

TEST(JBIG2Bitmap, BlitKeepsExactlyThePixelsInside) {
  // A 13 x 5 source of mixed pixels onto a 21 x 9 target, at offsets that
  // cut every edge and at every bit phase; compared with a pixel-wise blit.
  TgtImageBitmap src(13, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) src.SetPixel(x, y, (x * 7 + y * 3) % 5 < 2);
  for (int op = coOR; op <= coREPLACE; ++op)
    for (int y = -6; y <= 10; y += 2)
      for (int x = -15; x <= 22; ++x) {
        TgtImageBitmap dst(21, 9);
        for (int j = 0; j < 9; ++j)
          for (int i = 0; i < 21; ++i) dst.SetPixel(i, j, (i + j) % 3 == 0);
        TgtImageBitmap expected = dst;
        for (int j = 0; j < 5; ++j)
          for (int i = 0; i < 13; ++i) {
            const uint8_t t = static_cast<uint8_t>(expected.GetPixel(x + i, y + j));
            const uint8_t v = TgtImageBitmap::CombineBytes(t, static_cast<uint8_t>(src.GetPixel(i, j)), op) & 1;
            expected.SetPixel(x + i, y + j, v);
          }
        dst.Blit(src, x, y, op);
        ASSERT_EQ(dst.GetByteArray(), expected.GetByteArray()) << "op " << op << " at " << x << ", " << y;
      }
}

TEST(JBIG2Bitmap, RegionOfInterest) {
  TgtImageBitmap b(10, 4);
  b.SetPixel(3, 1, 1);
  b.SetPixel(9, 3, 1);
  const TgtImageBitmap part = b.GetRegionOfInterest({3, 1, 12, 5});
  EXPECT_EQ(part.GetWidth(), 9);
  EXPECT_EQ(part.GetHeight(), 4);
  EXPECT_EQ(part.GetPixel(0, 0), 1);
  EXPECT_EQ(part.GetPixel(6, 2), 1);
  EXPECT_EQ(part.GetPixel(8, 3), 0);  // outside the source
}

}  // namespace
