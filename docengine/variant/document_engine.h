#pragma once
// The second engine: the main document engine under this engine's rules.
#include "docengine/document_engine.h"
#include "docengine/document_interface.h"
#include "docengine/variant/engine_rules.h"

namespace variant {

using docengine::IgtDocumentEngine;
using TgtCustomDocumentEngine = EngineRules<docengine::TgtCustomDocumentEngine>;

}  // namespace variant

extern template class variant::EngineRules<docengine::TgtCustomDocumentEngine>;
