#pragma once
// Lines of text out of positioned text elements, as the text writer makes
// them from fixed-layout pages: elements are grouped by baseline, cut at
// wide gaps, raised and lowered pieces join the line they belong to,
// spaces are rebuilt from the character rectangles, and neighbouring
// stretches of a line are joined again. Space widths are measured on the
// registered canvas in each element's font.
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/page_analysis.h"

namespace rtl {
class StringList;
}

namespace framework {

// One row of the analysis: the elements whose baseline is exactly Key.
// The elements are borrowed.
class TgtDictionary {
 public:
  double Key = 0;
  std::vector<TgtTextElement*> Value;
};

class TgtLineAnalyzer {
 public:
  // Appends the text of every element of every line, in reading order,
  // one output line per element. Items that are no text elements are left
  // out. The elements stay the caller's; the analysis moves them to their
  // first character, and may change their text, baseline, height and
  // alignment as it goes.
  TgtLineAnalyzer(const std::vector<TgtDocItem*>& ATextItemList, rtl::StringList& AFinalList);

  // The line elements the analysis ends with, in reading order, before
  // their texts are taken.
  static std::vector<std::unique_ptr<TgtLineElement>> Lines(const std::vector<TgtDocItem*>& ATextItemList);
};

}  // namespace framework
