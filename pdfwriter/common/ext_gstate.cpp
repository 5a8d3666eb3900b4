#include "pdfwriter/common/ext_gstate.h"

#include <algorithm>
#include <random>

#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/syntax.h"
#include "platform/rtl/numbers.h"

namespace pdfwriter {

namespace {
int32_t DefaultRandom() {
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int32_t>(0, 2147483646)(generator);
}
}  // namespace

std::string AddOpacityState(ObjectWriter& writer, std::vector<TgtPDGState>& states, int opacityPercent,
                            const RandomSource& random) {
  TgtPDGState state;
  state.ObjNo = writer.NextObjectNumber();
  do {
    state.Tag = "/GS" + std::to_string(random ? random() : DefaultRandom());
  } while (std::any_of(states.begin(), states.end(), [&](const TgtPDGState& s) { return s.Tag == state.Tag; }));
  const std::string value = rtl::FloatToTextDotA(opacityPercent / 100.0);
  writer.WriteObject("/Type\r\n/ExtGState\r\n/ca " + value + "\r\n/CA " + value + "\r\n", state.ObjNo, true);
  states.push_back(state);
  return state.Tag + " gs";
}

std::string ExtGStateResourceEntry(const std::vector<TgtPDGState>& states) {
  if (states.empty()) return {};
  std::string out = "/ExtGState <<";
  for (const TgtPDGState& s : states) out += s.Tag + " " + ObjectReference(s.ObjNo);
  return out + ">>";
}

}  // namespace pdfwriter
