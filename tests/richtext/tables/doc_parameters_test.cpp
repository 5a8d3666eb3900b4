// Page settings of a document: defaults, twips, unit conversion at
// extended precision, what counts as stored, and reading them from RTF
// when the reader is asked to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "richtext/format/document_control.h"
#include "richtext/tables/doc_parameters.h"

namespace richtext {
namespace {

bool SameBits(long double a, long double b) {
  // The 80-bit value lies in the first ten bytes; the rest is padding.
  return std::memcmp(&a, &b, 10) == 0;
}

TEST(DocParameters, DefaultsAreA4InInchesAndConvertToTwips) {
  TRVDocParameters p;
  EXPECT_TRUE(p.AreAllValuesDefault());
  EXPECT_EQ(p.ToTwips(p.PageWidth), 11906);
  EXPECT_EQ(p.ToTwips(p.PageHeight), 16838);
  EXPECT_EQ(p.FromTwips(1440), 1.0L);
  EXPECT_EQ(p.ToTwips(0.5L / 1440 * 5), 2) << "2.5 twips round to even";
  EXPECT_EQ(p.ToTwips(0.5L / 1440 * 7), 4) << "3.5 twips round to even";
  // Writing the unit keeps the numbers: 1.25 now means points.
  p.Units = rvuPoints;
  EXPECT_EQ(p.LeftMargin, 1.25L);
  EXPECT_EQ(p.FromTwips(1440), 72.0L);
  EXPECT_FALSE(p.AreAllValuesDefault());
}

TEST(DocParameters, ConvertsBetweenUnitsAtExtendedPrecision) {
  TRVDocParameters p;
  const TRVDocParameters inches = p;
  p.ConvertToUnits(rvuInches);
  for (int i = 0; i < TRVDocParameters::kLengths; ++i)
    EXPECT_TRUE(SameBits(p.Length(i), inches.Length(i))) << "same unit: no bit changes, length " << i;
  p.ConvertToUnits(rvuCentimeters);
  EXPECT_NEAR(double(p.PageWidth), 20.999999999916, 1e-12);
  EXPECT_NEAR(double(p.PageHeight), 29.70000000044, 1e-11);
  EXPECT_NEAR(double(p.LeftMargin), 3.175, 1e-15);
  EXPECT_NEAR(double(p.TopMargin), 2.54, 1e-15);
  EXPECT_NEAR(double(p.HeaderY), 1.27, 1e-15);
  EXPECT_FALSE(p.AreAllValuesDefault());
  const TRVDocParameters cm = p;
  p.ConvertToUnits(rvuCentimeters);
  EXPECT_TRUE(SameBits(p.PageWidth, cm.PageWidth));

  p.ZoomPercent = 150;
  p.Author = u"Ann";
  p.LeftMargin = 9;
  p.ResetLayout();
  EXPECT_NEAR(double(p.LeftMargin), 3.175, 1e-15);
  EXPECT_NEAR(double(p.PageWidth), 21.0, 1e-9);
  EXPECT_EQ(p.Units, rvuCentimeters);
  EXPECT_EQ(p.ZoomPercent, 150);
  EXPECT_EQ(p.Author, u"Ann");
}

TEST(DocParameters, OnlyTheExactDefaultIsNotStored) {
  struct Case {
    const char* what;
    void (*change)(TRVDocParameters&);
  } cases[] = {
      {"last bit of a length", [](TRVDocParameters& p) { p.HeaderY = std::nextafter(0.5L, 1.0L); }},
      {"orientation", [](TRVDocParameters& p) { p.Orientation = poLandscape; }},
      {"zoom mode", [](TRVDocParameters& p) { p.ZoomMode = rvzmPageWidth; }},
      {"facing pages", [](TRVDocParameters& p) { p.FacingPages = true; }},
      {"comments", [](TRVDocParameters& p) { p.Comments = u"c"; }},
  };
  for (const Case& c : cases) {
    TRVDocParameters p;
    c.change(p);
    EXPECT_FALSE(p.AreAllValuesDefault()) << c.what;
    TRVDocParameters q;
    q.Assign(p);
    EXPECT_FALSE(q.AreAllValuesDefault()) << c.what << " is copied";
  }
}

TEST(DocParameters, ReadFromRtfOnlyWhenAsked) {
  const std::string rtf =
      "{\\rtf1\\ansi\\paperw12240\\paperh15840\\margl720\\margr1440\\margt2880\\margb1440\\landscape\\facingp"
      "\\margmirror\\viewscale150\\viewzk2{\\info{\\author Ann}{\\title Notes}}"
      "\\sectd\\headery360\\footery0\\titlepg Text\\par}";
  for (bool asked : {false, true}) {
    TCustomDuvoZare c;
    auto sheet = MakeSharedStyleSheet();
    c.SetStyle(sheet.get());
    c.RTFReadProperties().SetReadDocParameters(asked);
    rtl::MemoryStream s(rtf);
    ASSERT_TRUE(c.LoadRTFFromStream(s));
    EXPECT_EQ(c.DocParametersAssigned(), asked);
    if (asked) {
      const TRVDocParameters& p = c.DocParameters();
      EXPECT_EQ(p.PageWidth, 8.5L);
      EXPECT_EQ(p.PageHeight, 11.0L);
      EXPECT_EQ(p.LeftMargin, 0.5L);
      EXPECT_EQ(p.TopMargin, 2.0L);
      EXPECT_EQ(p.Orientation, poLandscape);
      EXPECT_TRUE(p.FacingPages);
      EXPECT_TRUE(p.MirrorMargins);
      EXPECT_EQ(p.ZoomPercent, 150);
      EXPECT_EQ(p.ZoomMode, rvzmPageWidth);
      EXPECT_EQ(p.Author, u"Ann");
      EXPECT_EQ(p.Title, u"Notes");
      EXPECT_EQ(p.HeaderY, 0.25L);
      EXPECT_EQ(p.FooterY, 0.5L) << "a distance of 0 is not taken";
      EXPECT_TRUE(p.TitlePage);
    }
    c.Clear();
    c.SetStyle(nullptr);
  }
}

}  // namespace
}  // namespace richtext
