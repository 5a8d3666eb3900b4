#pragma once
// The second engine's settings: the main engine's classes. This engine
// never sets the invisible text render mode.
#include "docengine/doc_settings.h"
#include "docengine/engine_host.h"
#include "docengine/settings.h"

namespace variant {

using docengine::TgtBaseDlg;
using docengine::TgtBorder;
using docengine::TgtDocInfo;
using docengine::TgtDocSettings;
using docengine::TgtEmailAdapter;
using docengine::TgtEmailSettings;
using docengine::TgtFrame;
using docengine::TgtImageSettings;
using docengine::TgtLineArtSettings;
using docengine::TgtPageSettings;
using docengine::TgtParaBorder;
using docengine::TgtPreferences;
using docengine::TgtTableSettings;
using docengine::TgtTextEffects;
using docengine::TgtTextFormatting;

using docengine::TgtPaperSize;
using docengine::TgtTextRenderMode;
using docengine::TgtTextRise;

}  // namespace variant
