#include "pdf/components/component_utils.h"

#include <gtest/gtest.h>

#include "pdf/components/custom_document.h"
#include "pdf/components/page_elements.h"
#include "platform/graphics/font.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace {

using namespace pdf;

TEST(ComponentUtils, TextRoutines) {
  const struct {
    const char16_t* sub;
    const char16_t* text;
    int start;
    int pos;
  } finds[] = {
      {u"ab", u"xxabyyab", 1, 3}, {u"ab", u"xxabyyab", 3, 3}, {u"ab", u"xxabyyab", 4, 7},
      {u"ab", u"xxabyyab", 8, 0}, {u"ab", u"abxx", 2, 0},      {u"", u"abc", 2, 2},
      {u"", u"abc", 4, 4},        {u"", u"abc", 5, 0},         {u"c", u"abc", 0, 0},
  };
  for (const auto& f : finds)
    EXPECT_EQ(PosFrom(f.sub, f.text, f.start), f.pos) << rtl::ToUtf8(f.sub) << " in " << rtl::ToUtf8(f.text) << " from "
                                                      << f.start;
  const struct {
    const char16_t* text;
    const char16_t* pattern;
    const char16_t* result;
  } replaces[] = {
      {u"Page <%PageNo%> of <%PAGENO%>", u"<%PAGENO%>", u"Page 7 of 7"},
      {u"", u"<%PAGENO%>", u""},
      {u"aaaa", u"aa", u"77"},  // no overlaps
      {u"Straße", u"SSE", u"Straße"},
  };
  for (const auto& r : replaces)
    EXPECT_EQ(ReplaceTextIgnoreCase(r.text, r.pattern, u"7"), r.result) << rtl::ToUtf8(r.text);
  EXPECT_EQ(LeftText("abcdef", 2), "ab");
  EXPECT_EQ(RightText("abcdef", 2), "ef");
  EXPECT_EQ(RightText("ab", 5), "ab");
  EXPECT_EQ(LeftText("ab", -1), "");
}

TEST(ComponentUtils, UnitsOnTheReferenceScreen) {
  EXPECT_DOUBLE_EQ(PointsToPixels(72), 96);
  EXPECT_DOUBLE_EQ(PixelsToPoints(96), 72);
  EXPECT_DOUBLE_EQ(UnitFactor(muInches, muTwips), 1440);
  EXPECT_DOUBLE_EQ(UnitFactor(muPoints, muPixels), 96.0 / 72);
  EXPECT_NEAR(UnitFactor(muMM, muPoints), 72 / 25.4, 1e-12);
  const struct {
    TgtMeasurementUnit unit;
    double value, points;
  } units[] = {{muPixels, 96, 72}, {muPoints, 5, 5}, {muInches, 2, 144}, {muMM, 10, 28.3464}, {muTwips, 40, 2}};
  for (const auto& u : units) {
    EXPECT_DOUBLE_EQ(TgtCustomPDFDocument::ToPoints(u.unit, u.value), u.points) << u.unit;
    EXPECT_DOUBLE_EQ(TgtCustomPDFDocument::FromPoints(u.unit, u.points), u.value) << u.unit;
  }
  graphics::Font font;
  const gdi::Size wide = TextExtent(u"WWWW", font), narrow = TextExtent(u"iiii", font);
  EXPECT_GT(wide.cx, narrow.cx);
  EXPECT_GT(wide.cy, 0);
  EXPECT_TRUE(PointsEqual({3, 4}, {3, 4}));
  EXPECT_FALSE(PointsEqual({3, 4}, {4, 3}));
  EXPECT_EQ(MakeRect(1, 2, 3, 4), (TgtRect{1, 2, 3, 4}));
}

// Counts the elements alive, so a leak or a double free shows.
struct Counted : TgtPDFTextElement {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};

TEST(ComponentUtils, ElementListOwnsItsElements) {
  {
    TgtPDFPageElementList list;
    for (int i = 0; i < 4; ++i) list.Add(std::make_unique<Counted>());
    list.Add(std::make_unique<TgtPDFImageElement>());
    EXPECT_EQ(Counted::alive, 4);
    EXPECT_EQ(list.GetItem(4)->ElementType(), etImage);
    EXPECT_EQ(list.GetItem(0)->ElementType(), etText);
    list.Delete(0);
    EXPECT_EQ(Counted::alive, 3);
    list.Extract(list.GetItem(0));
    EXPECT_EQ(Counted::alive, 2);
    Counted stranger;
    list.Extract(&stranger);  // not the list's: left alone
    EXPECT_EQ(list.Count(), 3);
    EXPECT_THROW(list.GetItem(3), rtl::ListError);
    list.Clear();
    EXPECT_EQ(Counted::alive, 1);
    list.Add(std::make_unique<Counted>());
  }
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
