#pragma once
// The drawings of a Word document that runs and paragraphs hold: pictures
// and text boxes. So far they are items that copy as their own class; their
// placement, data and laid-out content build on them.
#include <memory>

#include "docs/framework/classes.h"

namespace framework {

// A picture of the document.
class TgtDocImage : public TgtDocItem {
 public:
  std::unique_ptr<TgtDocItem> Clone() const override;
};

// A box holding its own paragraphs and tables, which it owns.
class TgtTextBox : public TgtCompositeDocItem {
 public:
  std::unique_ptr<TgtDocItem> Clone() const override;
};

}  // namespace framework
