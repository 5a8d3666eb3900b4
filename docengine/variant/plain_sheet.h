#pragma once
// The second engine's plain sheet: the main plain-sheet engine under this
// engine's rules, with the main preferences and table-of-contents entries.
#include "docengine/plain_sheet.h"
#include "docengine/variant/engine_rules.h"

namespace variant {

using docengine::TgtPlainSheetPreferences;
using docengine::TgtTOCItem;
using docengine::TgtTOCItemList;

using TgtCustomPlainSheetEngine = EngineRules<docengine::TgtCustomPlainSheetEngine>;

}  // namespace variant

extern template class variant::EngineRules<docengine::TgtCustomPlainSheetEngine>;
