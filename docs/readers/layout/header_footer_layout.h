#pragma once
// Headers and footers of a Word section: each of the six slots is laid out
// once for the section (with page number 1) into a rectangle that starts at
// the header (footer) distance from the page edge; a footer reaching past
// the page bottom is moved up by its height. A page whose header or footer
// shows PAGE fields has it laid out again with its own number.
#include <cstdint>
#include <vector>

#include "docs/framework/classes.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_sections.h"

namespace readers {

class TgtLayoutEngineHelper {
 public:
  // The rectangles a section's headers and footers are laid out in.
  static gdi::Rect HeaderRect(const framework::TgtSection& ASection);
  static gdi::Rect FooterRect(const framework::TgtSection& ASection);

  // First-page, even-page and default header, then the same footers.
  void LayoutSectionsHeaderAndFooter(framework::TgtSection* ASection, int32_t ASectionIndex,
                                     std::vector<framework::TgtNumPagesField*>* ANumPagesFieldList);
  // Lays the element out in ARect for page APageNumber: its laid-out
  // elements, text, top and bottom and its tag (listing its PAGE fields)
  // are replaced; the lines made are kept by the element.
  void LayoutHeaderFooter(framework::TgtSection* ASection, framework::TgtHeaderFooterElement* AElement,
                          bool AIsFooter, std::vector<framework::TgtNumPagesField*>* ANumPagesFieldList,
                          int32_t ASectionIndex, const gdi::Rect& ARect, int32_t APageNumber = 1);

  framework::TgtBaseCanvas* Canvas() const { return FCanvas; }
  void SetCanvas(framework::TgtBaseCanvas* value) { FCanvas = value; }

 private:
  void LayoutInto(framework::TgtSection* ASection, framework::TgtHeaderFooterElement* AElement,
                  std::vector<framework::TgtNumPagesField*>* ANumPagesFieldList, int32_t ASectionIndex,
                  const gdi::Rect& ARect, int32_t APageNumber);

  framework::TgtBaseCanvas* FCanvas = nullptr;
};

}  // namespace readers
