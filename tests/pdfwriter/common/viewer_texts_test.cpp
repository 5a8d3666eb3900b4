#include "pdfwriter/common/viewer_texts.h"

#include <gtest/gtest.h>

using namespace pdfwriter;

TEST(ViewerTexts, PreferenceEntries) {
  EXPECT_EQ(GetViewerPreferences(pmUseNone, plOneColumn, nfspmUseNone, false, false, false, false, false),
            "/PageMode/UseNone/PageLayout/OneColumn/ViewerPreferences << >>");
  // Every flag, in the fixed order, and the non-full-screen mode only in
  // full-screen mode.
  EXPECT_EQ(GetViewerPreferences(pmFullScreen, plTwoColumnRight, nfspmUseThumbs, true, true, true, true, true),
            "/PageMode/FullScreen/PageLayout/TwoColumnRight/ViewerPreferences <</CenterWindow true"
            "/FitWindow true/HideWindowUI true/HideMenubar true/HideToolbar true"
            "/NonFullScreenPageMode/UseThumbs >>");
  EXPECT_EQ(GetViewerPreferences(pmUseOutlines, plSinglePage, nfspmUseThumbs, false, true, false, false, false),
            "/PageMode/UseOutlines/PageLayout/SinglePage/ViewerPreferences <</HideMenubar true >>");
  EXPECT_EQ(GetViewerPreferences(pmUseThumbs, plTwoColumnLeft, nfspmUseNone, false, false, false, false, false),
            "/PageMode/UseThumbs/PageLayout/TwoColumnLeft/ViewerPreferences << >>");
}

TEST(ViewerTexts, TransitionEntries) {
  const std::pair<TgtTransitionEffect, std::string> effects[] = {
      {teNone, "/R"},
      {teSplitVerticalOutward, "/Split/Dm/V/M/O"},
      {teBlindsHorizontal, "/Blinds/Dm/H"},
      {teBoxInward, "/Box/M/I"},
      {teWipeTopToBottom, "/Wipe/Di 270"},
      {teDissolve, "/Dissolve"},
      {teGlitterTopLeftToBottomRight, "/Glitter/Di 315"},
  };
  for (const auto& [effect, text] : effects)
    EXPECT_EQ(GetTransitionEffectAndDuration(1, effect), "/Dur 1/Trans <</Type/Trans/D 1/S" + text + " >>");
  EXPECT_EQ(GetTransitionEffectAndDuration(5, teWipeLeftToRight), "/Dur 5/Trans <</Type/Trans/D 5/S/Wipe/Di 0 >>");
}
