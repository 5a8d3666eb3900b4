#pragma once
// Opacity states: one ExtGState object each, named in the shared resources
// by its tag.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pdfwriter {

class ObjectWriter;

struct TgtPDGState {
  int32_t ObjNo = 0;
  std::string Tag;  // the resource name with its leading "/"
};

// Draws a number from 0 to 2147483646.
using RandomSource = std::function<int32_t()>;

// Writes the state object under the next number ("/ca" and "/CA" both set to
// opacity / 100), appends it to states and returns its tag followed by " gs".
// The tag is "/GS" and a random number, drawn again while another state
// already has it: two equal tags would be duplicate keys in /ExtGState.
// Without a random source the process's own generator is used.
std::string AddOpacityState(ObjectWriter& writer, std::vector<TgtPDGState>& states, int opacityPercent,
                            const RandomSource& random = {});

// The resources entry: "/ExtGState <<" + each tag and reference + ">>";
// empty without states.
std::string ExtGStateResourceEntry(const std::vector<TgtPDGState>& states);

}  // namespace pdfwriter
