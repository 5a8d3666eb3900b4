#pragma once
// The program's one start-up registration of document classes: the
// framework's rows and the readers' rows, in the order the open and save
// dialog filters list them.
#include "docs/framework/registry.h"

namespace readers {

// Registers the canvas class and every document class. Registering again
// replaces the rows with the same classes, so calling it twice is harmless
// (the dialog filters then list the classes twice).
void RegisterDocumentClasses(framework::TgtXDOCFramework& registry = framework::XDOCFramework());

}  // namespace readers
