// The two engines of this variant, compiled once here.
#include "docengine/variant/document_engine.h"
#include "docengine/variant/plain_sheet.h"

template class variant::EngineRules<docengine::TgtCustomDocumentEngine>;
template class variant::EngineRules<docengine::TgtCustomPlainSheetEngine>;
