#include "platform/graphics/font.h"

#include <cstdlib>
#include <limits>

namespace graphics {
namespace {

// a * b / c rounded half away from zero in 64 bits; -1 when c is 0 or the
// result overflows, as the Windows helper of the same name answers.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  int64_t num = static_cast<int64_t>(a) * b;
  int64_t den = c;
  if (den < 0) { num = -num; den = -den; }
  const int64_t q = num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den));
  if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min()) return -1;
  return static_cast<int32_t>(q);
}

// -v, with INT32_MIN (which has no opposite) taken as INT32_MAX.
int32_t Negated(int32_t v) {
  return v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -v;
}

}  // namespace

int32_t Font::Size() const { return Negated(MulDiv(height_, 72, pixelsPerInch_)); }

void Font::SetSize(int32_t points) { height_ = Negated(MulDiv(points, pixelsPerInch_, 72)); }

}  // namespace graphics
