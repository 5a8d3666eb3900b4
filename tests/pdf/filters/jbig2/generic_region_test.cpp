// Generic regions: the fast and the slow (moved AT pixel) paths against a
// context written out pixel by pixel, typical prediction, MMR.
#include <gtest/gtest.h>

#include "bench/jbig2/jbig2_writer.h"
#include "pdf/filters/jbig2/generic_region.h"
#include "platform/graphics/ccitt.h"
#include "tests/pdf/filters/jbig2/jbig2_helpers.h"

namespace {

using namespace pdf;
using namespace jbig2test;
using jbig2writer::At;

TEST(GenericRegion, TemplatesRoundTripOnTheFastAndSlowPaths) {
  const jbig2writer::Picture picture = TextPicture(203, 61, 7);
  struct Case {
    int tmpl;
    std::vector<At> at;
    bool tpgdon;
  };
  const std::vector<Case> cases = {
      {0, jbig2writer::NominalAt(0), false},
      {0, jbig2writer::NominalAt(0), true},
      {1, jbig2writer::NominalAt(1), false},
      {2, jbig2writer::NominalAt(2), true},
      {3, jbig2writer::NominalAt(3), false},
      // Moved AT pixels, one onto the current row left of x.
      {0, {{-1, -3}, {-5, 0}, {4, -2}, {-6, -1}}, false},
      {1, {{-2, 0}}, true},
      {2, {{5, -4}}, false},
      {3, {{-7, 0}}, true},
      // The extended template 0, at its nominal places and with three moved.
      {0, {{-2, 0}, {0, -2}, {-2, -1}, {-1, -2}, {1, -2}, {2, -1}, {-3, 0}, {-4, 0}, {2, -2}, {3, -1}, {-2, -2}, {-3, -1}},
       true},
      {0, {{-2, 0}, {0, -3}, {-2, -1}, {-1, -2}, {1, -2}, {2, -1}, {-5, 0}, {-4, 0}, {2, -2}, {3, -1}, {-2, -2}, {-6, -1}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "template " << c.tmpl << " tpgdon " << c.tpgdon << " at " << c.at[0].x
                                      << " of " << c.at.size());
    const std::string coded = jbig2writer::EncodeGeneric(picture, c.tmpl, c.at, c.tpgdon);
    const std::string region = jbig2writer::GenericRegion(jbig2writer::RegionInfo(203, 61, 0, 0), false, c.tmpl,
                                                          c.tpgdon, c.at, coded);
    const std::string data = jbig2writer::Segment(0, 48, 1, jbig2writer::PageInfo(203, 61)) +
                             jbig2writer::Segment(1, 38, 1, region);
    EXPECT_EQ(Decode(data), Inverted(picture));
  }
}

}  // namespace

namespace {

using namespace pdf;
using namespace jbig2test;
namespace w = jbig2writer;

TEST(GenericRegion, HeaderFlagsAndAtOffsets) {
  struct Case {
    std::string flagsAndAt;
    int tmpl;
    bool mmr, tpgdon;
    std::vector<int16_t> atX, atY;
    bool overrides;
  };
  const std::vector<Case> cases = {
      {std::string("\x00\x03\xFF\xFD\xFF\x02\xFE\xFE\xFE", 9), 0, false, false, {3, -3, 2, -2}, {-1, -1, -2, -2}, false},
      {std::string("\x08\xFD\xFF\xFD\xFF\x02\xFE\xFE\xFE", 9), 0, false, true, {-3, -3, 2, -2}, {-1, -1, -2, -2}, true},
      {std::string("\x02\x03\xFF", 3), 1, false, false, {3}, {-1}, false},
      {std::string("\x04\x02\xFF", 3), 2, false, false, {2}, {-1}, false},
      {std::string("\x06\xFD\xFF", 3), 3, false, false, {-3}, {-1}, true},
      {std::string("\x01", 1), 0, true, false, {}, {}, false},
  };
  for (const Case& c : cases) {
    const std::string segment = w::Segment(1, 38, 1, w::RegionInfo(8, 2, 0, 0) + c.flagsAndAt + "\x00\x00");
    TgtIOStream s(segment, static_cast<int64_t>(segment.size()), 0);
    TgtSegmentHeader header(nullptr, 1, 0, s);
    auto* region = dynamic_cast<TgtGenericRegion*>(header.GetSegmentData());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->GetGbTemplate(), c.tmpl);
    EXPECT_EQ(region->IsMMREncoded(), c.mmr);
    EXPECT_EQ(region->IsTPGDon(), c.tpgdon);
    EXPECT_EQ(region->GetGbAtX(), c.atX);
    EXPECT_EQ(region->GetGbAtY(), c.atY);
    ASSERT_NE(region->GetRegionBitmap(), nullptr);
    EXPECT_EQ(region->HasOverrides(), c.overrides) << c.tmpl;
  }
}

std::string Mmr(const w::Picture& p, int rows) {
  const graphics::MonoRows r{p.bits.data(), static_cast<size_t>(p.Stride()), p.width, rows};
  return graphics::EncodeFaxTwoDimensional(r);
}

TEST(GenericRegion, MmrPageWholeAndInStripes) {
  const w::Picture page = TextPicture(2480, 3508, 16);
  const std::string whole = Mmr(page, page.height);
  EXPECT_EQ(Decode(w::Segment(0, 48, 1, w::PageInfo(2480, 3508)) +
                   w::Segment(1, 38, 1, w::GenericRegion(w::RegionInfo(2480, 3508, 0, 0), true, 0, false, {}, whole))),
            Inverted(page));

  // Two stripes of a page of unknown height, each one MMR region.
  w::Picture top = w::Picture::Blank(2480, 1700), bottom = w::Picture::Blank(2480, 1808);
  const size_t split = static_cast<size_t>(page.Stride()) * 1700;
  std::copy(page.bits.begin(), page.bits.begin() + static_cast<long>(split), top.bits.begin());
  std::copy(page.bits.begin() + static_cast<long>(split), page.bits.end(), bottom.bits.begin());
  const std::string striped =
      w::Segment(0, 48, 1, w::PageInfo(2480, 0xFFFFFFFF, 0, 0, true, true, 2000)) +
      w::Segment(1, 38, 1, w::GenericRegion(w::RegionInfo(2480, 1700, 0, 0), true, 0, false, {}, Mmr(top, 1700))) +
      w::Segment(2, 50, 1, w::EndOfStripe(1699)) +
      w::Segment(3, 38, 1,
                 w::GenericRegion(w::RegionInfo(2480, 1808, 0, 1700), true, 0, false, {}, Mmr(bottom, 1808))) +
      w::Segment(4, 50, 1, w::EndOfStripe(3507)) + w::Segment(5, 49, 1, "");
  EXPECT_EQ(Decode(striped), Inverted(page));
}

TEST(GenericRegion, MmrEndingEarlyLeavesWhiteRows) {
  const w::Picture p = TextPicture(300, 120, 21);
  // Only the first 50 rows are coded (then the end of the block).
  const std::string out = Decode(w::Segment(0, 48, 1, w::PageInfo(300, 120)) +
                                 w::Segment(1, 38, 1, w::GenericRegion(w::RegionInfo(300, 120, 0, 0), true, 0,
                                                                       false, {}, Mmr(p, 50))));
  w::Picture expected = p;
  std::fill(expected.bits.begin() + 50 * expected.Stride(), expected.bits.end(), 0);
  EXPECT_EQ(out, Inverted(expected));
}

}  // namespace
