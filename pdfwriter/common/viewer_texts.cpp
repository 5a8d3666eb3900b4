#include "pdfwriter/common/viewer_texts.h"

namespace pdfwriter {

std::string GetViewerPreferences(TgtPageMode pageMode, TgtPageLayout pageLayout,
                                 TgtNonFullScreenPageMode nonFullScreenPageMode, bool hideToolBar,
                                 bool hideMenuBar, bool hideWindowUI, bool fitWindow, bool centerWindow) {
  std::string out = "/PageMode";
  switch (pageMode) {
    case pmUseOutlines: out += "/UseOutlines"; break;
    case pmUseThumbs: out += "/UseThumbs"; break;
    case pmFullScreen: out += "/FullScreen"; break;
    default: out += "/UseNone"; break;
  }
  out += "/PageLayout";
  switch (pageLayout) {
    case plSinglePage: out += "/SinglePage"; break;
    case plTwoColumnLeft: out += "/TwoColumnLeft"; break;
    case plTwoColumnRight: out += "/TwoColumnRight"; break;
    default: out += "/OneColumn"; break;
  }
  out += "/ViewerPreferences <<";
  if (centerWindow) out += "/CenterWindow true";
  if (fitWindow) out += "/FitWindow true";
  if (hideWindowUI) out += "/HideWindowUI true";
  if (hideMenuBar) out += "/HideMenubar true";
  if (hideToolBar) out += "/HideToolbar true";
  if (pageMode == pmFullScreen) {
    out += "/NonFullScreenPageMode";
    switch (nonFullScreenPageMode) {
      case nfspmUseOutlines: out += "/UseOutlines"; break;
      case nfspmUseThumbs: out += "/UseThumbs"; break;
      default: out += "/UseNone"; break;
    }
  }
  return out + " >>";
}

std::string GetTransitionEffectAndDuration(int duration, TgtTransitionEffect effect) {
  const char* text = "/R";
  switch (effect) {
    case teSplitHorizontalInward: text = "/Split/Dm/H/M/I"; break;
    case teSplitHorizontalOutward: text = "/Split/Dm/H/M/O"; break;
    case teSplitVerticalInward: text = "/Split/Dm/V/M/I"; break;
    case teSplitVerticalOutward: text = "/Split/Dm/V/M/O"; break;
    case teBlindsHorizontal: text = "/Blinds/Dm/H"; break;
    case teBlindsVertical: text = "/Blinds/Dm/V"; break;
    case teBoxInward: text = "/Box/M/I"; break;
    case teBoxOutward: text = "/Box/M/O"; break;
    case teWipeLeftToRight: text = "/Wipe/Di 0"; break;
    case teWipeBottomToTop: text = "/Wipe/Di 90"; break;
    case teWipeRightToLeft: text = "/Wipe/Di 180"; break;
    case teWipeTopToBottom: text = "/Wipe/Di 270"; break;
    case teDissolve: text = "/Dissolve"; break;
    case teGlitterLeftToRight: text = "/Glitter/Di 0"; break;
    case teGlitterTopToBottom: text = "/Glitter/Di 270"; break;
    case teGlitterTopLeftToBottomRight: text = "/Glitter/Di 315"; break;
    default: break;
  }
  const std::string d = std::to_string(duration);
  return "/Dur " + d + "/Trans <</Type/Trans/D " + d + "/S" + text + " >>";
}

}  // namespace pdfwriter
