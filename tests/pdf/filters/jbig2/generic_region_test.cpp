// Generic regions: the fast and the slow (moved AT pixel) paths against a
// context written out pixel by pixel, typical prediction, MMR.
#include <gtest/gtest.h>

#include "bench/jbig2/jbig2_writer.h"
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "template " << c.tmpl << " tpgdon " << c.tpgdon << " at " << c.at[0].x);
    const std::string coded = jbig2writer::EncodeGeneric(picture, c.tmpl, c.at, c.tpgdon);
    const std::string region = jbig2writer::GenericRegion(jbig2writer::RegionInfo(203, 61, 0, 0), false, c.tmpl,
                                                          c.tpgdon, c.at, coded);
    const std::string data = jbig2writer::Segment(0, 48, 1, jbig2writer::PageInfo(203, 61)) +
                             jbig2writer::Segment(1, 38, 1, region);
    EXPECT_EQ(Decode(data), Inverted(picture));
  }
}

}  // namespace
