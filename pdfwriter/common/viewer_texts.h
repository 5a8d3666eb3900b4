#pragma once
// Catalog viewer-preference entries and per-page transition entries.
#include <string>

#include "pdfwriter/common/enums.h"

namespace pdfwriter {

// "/PageMode.../PageLayout.../ViewerPreferences << ... >>", with the flags
// that are set and, only in full-screen mode, the non-full-screen page mode.
std::string GetViewerPreferences(TgtPageMode pageMode, TgtPageLayout pageLayout,
                                 TgtNonFullScreenPageMode nonFullScreenPageMode, bool hideToolBar,
                                 bool hideMenuBar, bool hideWindowUI, bool fitWindow, bool centerWindow);

// "/Dur d/Trans <</Type/Trans/D d/S<effect> >>".
std::string GetTransitionEffectAndDuration(int duration, TgtTransitionEffect effect);

}  // namespace pdfwriter
