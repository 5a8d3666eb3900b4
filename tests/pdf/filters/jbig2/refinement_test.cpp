// Refinement regions over a referred-to region and over the page.
#include <gtest/gtest.h>

#include "pdf/filters/jbig2/document.h"
#include "pdf/filters/jbig2/refinement_region.h"
#include "tests/pdf/filters/jbig2/jbig2_helpers.h"

namespace {

using namespace pdf;
using namespace jbig2test;
namespace w = jbig2writer;

// A reference with solid blocks (so that typical prediction has whole 3 x
// 3 neighbourhoods of one colour) and a target that differs from it a
// little.
void Pictures(w::Picture& reference, w::Picture& target) {
  reference = TextPicture(45, 31, 12);
  for (int y = 8; y < 22; ++y)
    for (int x = 10; x < 30; ++x) reference.Set(x, y);
  target = reference;
  const w::Picture noise = TextPicture(45, 31, 13);
  for (int y = 0; y < 31; y += 3)
    for (int x = 0; x < 45; ++x)
      if (noise.At(x, y)) target.bits[static_cast<size_t>(y * target.Stride() + x / 8)] ^= static_cast<uint8_t>(0x80 >> (x % 8));
}

TEST(RefinementRegion, TemplatesPredictionAndMovedAtPixels) {
  w::Picture reference, target;
  Pictures(reference, target);
  const std::string intermediate =
      w::Segment(1, 36, 1, w::GenericRegion(w::RegionInfo(45, 31, 0, 0), false, 0, false, w::NominalAt(0),
                                            w::EncodeGeneric(reference, 0, w::NominalAt(0), false)));
  struct Case {
    int tmpl;
    bool tpgron;
    std::vector<w::At> grat;
    bool overridden;
  };
  const std::vector<Case> cases = {
      {0, false, {{-1, -1}, {-1, -1}}, false},
      {0, true, {{-1, -1}, {-1, -1}}, false},
      {0, true, {{0, -1}, {-1, -1}}, true},  // X moved, Y nominal: still moved
      {0, false, {{-2, 0}, {2, 1}}, true},
      {1, false, {}, false},
      {1, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "template " << c.tmpl << " tpgron " << c.tpgron);
    const std::string coded = w::EncodeRefinement(target, reference, c.tmpl, c.grat, c.tpgron);
    const std::string data =
        w::Segment(0, 48, 1, w::PageInfo(45, 31)) + intermediate +
        w::Segment(2, 42, 1, w::RefinementRegion(w::RegionInfo(45, 31, 0, 0), c.tmpl, c.tpgron, c.grat, coded), {1});
    EXPECT_EQ(Decode(data), Inverted(target));
    TgtJBIG2Document doc(data, nullptr);
    auto* region = dynamic_cast<TgtGenericRefinementRegion*>(doc.GetPage(1)->GetSegment(2)->GetSegmentData());
    ASSERT_NE(region, nullptr);
    region->GetRegionBitmap();
    EXPECT_EQ(region->IsOverridden(), c.overridden);
    EXPECT_EQ(region->IsTPGROn(), c.tpgron);
  }
}

TEST(RefinementRegion, WithoutAReferenceRefinesThePage) {
  // The page's area under the region is the reference, and the result
  // replaces it.
  w::Picture reference, target;
  Pictures(reference, target);
  const std::string coded = w::EncodeRefinement(target, reference, 1, {}, true);
  const std::string data =
      w::Segment(0, 48, 1, w::PageInfo(60, 40)) +
      w::Segment(1, 38, 1, w::GenericRegion(w::RegionInfo(45, 31, 7, 5), false, 0, false, w::NominalAt(0),
                                            w::EncodeGeneric(reference, 0, w::NominalAt(0), false))) +
      w::Segment(2, 42, 1, w::RefinementRegion(w::RegionInfo(45, 31, 7, 5, coREPLACE), 1, true, {}, coded));
  w::Picture expected = w::Picture::Blank(60, 40);
  for (int y = 0; y < 31; ++y)
    for (int x = 0; x < 45; ++x)
      if (target.At(x, y)) expected.Set(x + 7, y + 5);
  EXPECT_EQ(Decode(data), Inverted(expected));
}

}  // namespace
