// Pattern dictionaries and halftone regions: patterns cut from the
// collective bitmap with their AT pixel, Gray-coded planes in one continuing
// decoder (or MMR blocks one after the other), grid positions, skipping,
// and hostile sizes and values.
#include <gtest/gtest.h>

#include "pdf/filters/jbig2/document.h"
#include "pdf/filters/jbig2/exception.h"
#include "tests/pdf/filters/jbig2/jbig2_helpers.h"
#include "tests/pdf/filters/jbig2/jbig2_symbol_writer.h"

namespace {

using namespace pdf;
using namespace jbig2test;

std::string MMR(const w::Picture& p) {
  const graphics::MonoRows rows{p.bits.data(), static_cast<size_t>(p.Stride()), p.width, p.height};
  return graphics::EncodeFaxTwoDimensional(rows);
}

// Pattern dictionary data for the collective bitmap.
std::string PatternDictionary(const w::Picture& collective, int hdpw, uint32_t grayMax, int tmpl, bool mmr) {
  std::string s;
  s += static_cast<char>((tmpl << 1) | (mmr ? 1 : 0));
  s += static_cast<char>(hdpw);
  s += static_cast<char>(collective.height);
  w::Put32(s, grayMax);
  if (mmr) return s + MMR(collective);
  std::vector<w::At> at = {{-hdpw, 0}};
  if (tmpl == 0) at.insert(at.end(), {{-3, -1}, {2, -2}, {-2, -2}});
  return s + w::EncodeGeneric(collective, tmpl, at, false);
}

w::Picture Collective(int count, int hdpw, int hdph) {
  w::Picture p = w::Picture::Blank(count * hdpw, hdph);
  for (int i = 0; i < count; ++i) Paint(p, Shape(hdpw, hdph, i + 2), i * hdpw, 0, 0);
  return p;
}

struct PatternCase {
  const char* what;
  int count, hdpw, hdph, tmpl;
  bool mmr;
};

TEST(JBIG2Pattern, CollectiveBitmapCutIntoPatterns) {
  const std::vector<PatternCase> cases = {
      {"GRAYMAX 3, HDPW 4: 16 pixels wide, 4 patterns", 4, 4, 3, 0, false},
      {"HDPW 8: the first AT pixel 8 to the left", 2, 8, 5, 0, false},
      {"template 2, one AT pixel", 3, 3, 4, 2, false},
      {"MMR", 4, 4, 3, 0, true},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.what);
    const w::Picture collective = Collective(c.count, c.hdpw, c.hdph);
    const std::string data =
        w::Segment(0, 48, 1, w::PageInfo(8, 8)) +
        w::Segment(1, 16, 1, PatternDictionary(collective, c.hdpw, static_cast<uint32_t>(c.count - 1), c.tmpl, c.mmr));
    TgtJBIG2Document doc(data, nullptr);
    auto* dictionary = dynamic_cast<TgtIDictionary*>(doc.GetPage(1)->GetSegment(1)->GetSegmentData());
    ASSERT_NE(dictionary, nullptr);
    const std::vector<const TgtImageBitmap*>* patterns = dictionary->GetDictionary();
    ASSERT_NE(patterns, nullptr);
    ASSERT_EQ(patterns->size(), static_cast<size_t>(c.count));
    for (int i = 0; i < c.count; ++i) {
      const TgtImageBitmap& p = *(*patterns)[static_cast<size_t>(i)];
      ASSERT_EQ(p.GetWidth(), c.hdpw);
      ASSERT_EQ(p.GetHeight(), c.hdph);
      for (int y = 0; y < c.hdph; ++y)
        for (int x = 0; x < c.hdpw; ++x) EXPECT_EQ(p.GetPixel(x, y), collective.At(i * c.hdpw + x, y)) << i;
    }
  }
}

// Four patterns of 1 x 2 whose column shows the value's bits (top bit 1).
w::Picture BitPatterns() {
  w::Picture p = w::Picture::Blank(4, 2);
  for (int i = 0; i < 4; ++i) {
    if (i & 2) p.Set(i, 0);
    if (i & 1) p.Set(i, 1);
  }
  return p;
}

struct Grid {
  int hgw = 12, hgh = 3;
  int32_t hgx = -256, hgy = 0;
  uint16_t hrx = 256, hry = 0;
  int regionWidth = 11, regionHeight = 2;
};

// Halftone region data: gray values g[mg][ng], coded as Gray-code planes.
std::string HalftoneRegion(const Grid& g, const std::vector<std::vector<int>>& gray, int tmpl, bool mmr, bool skip,
                           int bpp = 2, int op = 0) {
  std::string s = w::RegionInfo(static_cast<uint32_t>(g.regionWidth), static_cast<uint32_t>(g.regionHeight), 0, 0);
  s += static_cast<char>((op << 4) | (skip ? 8 : 0) | (tmpl << 1) | (mmr ? 1 : 0));
  w::Put32(s, static_cast<uint32_t>(g.hgw));
  w::Put32(s, static_cast<uint32_t>(g.hgh));
  w::Put32(s, static_cast<uint32_t>(g.hgx));
  w::Put32(s, static_cast<uint32_t>(g.hgy));
  s += static_cast<char>(g.hrx >> 8);
  s += static_cast<char>(g.hrx & 0xFF);
  s += static_cast<char>(g.hry >> 8);
  s += static_cast<char>(g.hry & 0xFF);
  std::vector<w::Picture> planes;
  for (int j = bpp - 1; j >= 0; --j) {
    w::Picture plane = w::Picture::Blank(g.hgw, g.hgh);
    for (int mg = 0; mg < g.hgh; ++mg)
      for (int ng = 0; ng < g.hgw; ++ng) {
        const int v = gray[static_cast<size_t>(mg)][static_cast<size_t>(ng)];
        if (((v ^ (v >> 1)) >> j) & 1) plane.Set(ng, mg);
      }
    planes.push_back(plane);
  }
  if (mmr) {
    for (const w::Picture& p : planes) s += MMR(p);
    return s;
  }
  // Cells whose pattern (1 x 2) falls outside the region are not coded.
  w::Picture skipped = w::Picture::Blank(g.hgw, g.hgh);
  for (int mg = 0; mg < g.hgh; ++mg)
    for (int ng = 0; ng < g.hgw; ++ng) {
      const int64_t x = (g.hgx + mg * g.hry + ng * g.hrx) >> 8, y = (g.hgy + mg * g.hrx - ng * g.hry) >> 8;
      if (x + 1 <= 0 || x >= g.regionWidth || y + 2 <= 0 || y >= g.regionHeight) skipped.Set(ng, mg);
    }
  return s + w::EncodeGenericPlanes(planes, tmpl, w::NominalAt(tmpl), skip ? &skipped : nullptr);
}

std::string PatternSegment(uint32_t number = 1) {
  return w::Segment(number, 16, 1, PatternDictionary(BitPatterns(), 1, 3, 0, false));
}

struct HalftoneCase {
  const char* what;
  int tmpl;
  bool mmr, skip;
};

TEST(JBIG2Halftone, GrayPlanesGridAndSkipping) {
  // HGW 12 (a last column group of 4), HGX -256 (the first column at
  // x = -1, clipped), HRX 256 and HRY 0 (one pixel per cell), four
  // patterns (two planes).
  const std::vector<HalftoneCase> cases = {
      {"MMR planes one after the other", 0, true, false},
      {"template 0, one continuing decoder", 0, false, false},
      {"template 1 with skipping", 1, false, true},
      {"template 2", 2, false, false},
      {"template 3 with skipping", 3, false, true},
  };
  const Grid g;
  for (const HalftoneCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<int>> gray(3, std::vector<int>(12));
    for (int mg = 0; mg < 3; ++mg)
      for (int ng = 0; ng < 12; ++ng) {
        const bool outside = ng == 0 || mg == 2;
        // Skipped cells carry 0; else the cut-off column is black.
        gray[static_cast<size_t>(mg)][static_cast<size_t>(ng)] =
            outside && c.skip ? 0 : ng == 0 ? 3 : (mg * 3 + ng * 5 + ng / 8) % 4;
      }
    const std::string out = Decode(w::Segment(0, 48, 1, w::PageInfo(11, 2)) + PatternSegment() +
                                   w::Segment(2, 22, 1, HalftoneRegion(g, gray, c.tmpl, c.mmr, c.skip), {1}));
    w::Picture expected = w::Picture::Blank(11, 2);
    const w::Picture patterns = BitPatterns();
    for (int mg = 0; mg < 3; ++mg)
      for (int ng = 0; ng < 12; ++ng) {
        w::Picture cell = w::Picture::Blank(1, 2);
        Paint(cell, patterns, -gray[static_cast<size_t>(mg)][static_cast<size_t>(ng)], 0, 0);
        Paint(expected, cell, ng - 1, mg, 0);
      }
    EXPECT_EQ(FromOutput(out, 11, 2).bits, expected.bits);
  }
}

// The error text of a decode that must fail; empty when it did not.
std::string Failure(const std::string& data) {
  try {
    Decode(data);
  } catch (const EPDFProcessor& e) {
    return std::string(e.Message().begin(), e.Message().end());
  }
  return {};
}

TEST(JBIG2Halftone, HostileSizesAndValues) {
  const Grid g;
  const std::vector<std::vector<int>> zeros(3, std::vector<int>(12, 0));
  const std::string page = w::Segment(0, 48, 1, w::PageInfo(11, 2));
  const std::string region = HalftoneRegion(g, zeros, 0, false, false);
  Grid huge;
  huge.hgw = huge.hgh = 0x100000;
  std::vector<std::vector<int>> three(3, std::vector<int>(12, 0));
  three[1][5] = 3;
  struct Case {
    const char* what;
    std::string data;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"no pattern dictionary", page + w::Segment(2, 22, 1, region), "finds no patterns"},
      {"GRAYMAX past the bitmap cap",
       page + w::Segment(1, 16, 1, PatternDictionary(BitPatterns(), 1, 0xFFFFFFFF, 0, false)) +
           w::Segment(2, 22, 1, region, {1}),
       "finds no patterns"},
      {"patterns of width 0", page + w::Segment(1, 16, 1, PatternDictionary(BitPatterns(), 0, 3, 0, false)) +
                                  w::Segment(2, 22, 1, region, {1}),
       "finds no patterns"},
      {"grid past the bitmap cap",
       page + PatternSegment() + w::Segment(2, 22, 1, HalftoneRegion(huge, {}, 0, true, false, 0), {1}), "too large"},
      {"gray value beyond three patterns",
       page + w::Segment(1, 16, 1, PatternDictionary(Collective(3, 1, 2), 1, 2, 0, false)) +
           w::Segment(2, 22, 1, HalftoneRegion(g, three, 0, false, false), {1}),
       "beyond the 3 patterns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(Failure(c.data).find(c.text), std::string::npos) << Failure(c.data);
  }
}

TEST(JBIG2Halftone, EveryCutOfTheDataDecodesOrFailsClearly) {
  // Reads past the end give -1: sizes and values turn to nonsense, and the
  // decoder refuses them or draws a damaged picture.
  const Grid g;
  std::vector<std::vector<int>> gray(3, std::vector<int>(12));
  for (int mg = 0; mg < 3; ++mg)
    for (int ng = 0; ng < 12; ++ng) gray[static_cast<size_t>(mg)][static_cast<size_t>(ng)] = (mg + ng) % 4;
  for (bool mmr : {false, true}) {
    const std::string data = w::Segment(0, 48, 1, w::PageInfo(11, 2)) + PatternSegment() +
                             w::Segment(2, 22, 1, HalftoneRegion(g, gray, 0, mmr, false), {1}, true);
    for (size_t n = 30; n < data.size(); ++n) {
      try {
        Decode(data.substr(0, n));
      } catch (const EPDFProcessor&) {
      }
    }
  }
}

}  // namespace
