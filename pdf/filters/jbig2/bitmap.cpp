#include "pdf/filters/jbig2/bitmap.h"

#include <algorithm>
#include <string>

#include "pdf/filters/jbig2/exception.h"
#include "platform/graphics/graphic.h"

namespace pdf {

TgtImageBitmap::TgtImageBitmap(int64_t Awidth, int64_t Aheight) {
  CheckSize(Awidth, Aheight);
  Fwidth = static_cast<int32_t>(Awidth);
  Fheight = static_cast<int32_t>(Aheight);
  FrowStride = static_cast<int32_t>((Awidth + 7) / 8);
  FbyteArray.assign(static_cast<size_t>(FrowStride) * static_cast<size_t>(Fheight), 0);
}

void TgtImageBitmap::CheckSize(int64_t Awidth, int64_t Aheight) {
  if (Awidth < 0 || Aheight < 0 || Awidth > graphics::kMaxPixelCount ||
      (Awidth > 0 && Aheight > graphics::kMaxPixelCount / Awidth))
    throw TgtJBIG2Exception("JBIG2 bitmap of " + std::to_string(Awidth) + " x " + std::to_string(Aheight) +
                            " pixels is too large");
}

void TgtImageBitmap::SetPixel(int64_t Ax, int64_t Ay, int AValue) {
  if (Ax < 0 || Ay < 0 || Ax >= Fwidth || Ay >= Fheight) return;
  uint8_t& b = FbyteArray[static_cast<size_t>(GetByteIndex(Ax, Ay))];
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (Ax & 7));
  b = AValue ? (b | bit) : (b & ~bit);
}

void TgtImageBitmap::SetByteArray(uint8_t AValue) { std::fill(FbyteArray.begin(), FbyteArray.end(), AValue); }

uint8_t TgtImageBitmap::CombineBytes(uint8_t AValue1, uint8_t AValue2, int AOp) {
  switch (AOp) {
    case coOR: return AValue1 | AValue2;
    case coAND: return AValue1 & AValue2;
    case coXOR: return AValue1 ^ AValue2;
    case coXNOR: return static_cast<uint8_t>(~(AValue1 ^ AValue2));
    default: return AValue2;
  }
}

namespace {

template <int Op>
void BlitRows(const TgtImageBitmap& src, TgtImageBitmap& dst, int64_t x, int64_t y) {
  const int64_t j0 = std::max<int64_t>(0, -y), j1 = std::min<int64_t>(src.GetHeight(), dst.GetHeight() - y);
  const int64_t first = std::max<int64_t>(x, 0), last = std::min<int64_t>(x + src.GetWidth(), dst.GetWidth()) - 1;
  if (j0 >= j1 || first > last) return;
  const int64_t tb0 = first >> 3, tb1 = last >> 3;
  uint8_t mask0 = static_cast<uint8_t>(0xFF >> (first & 7));
  const uint8_t mask1 = static_cast<uint8_t>(0xFF << (7 - (last & 7)));
  if (tb0 == tb1) mask0 &= mask1;
  // Source pixel of the leftmost bit of target byte t: 8t - x; its bit
  // offset within a source byte is the same for every t.
  const int r = static_cast<int>((-x) & 7);
  const int64_t srcStride = src.GetRowStride();
  for (int64_t j = j0; j < j1; ++j) {
    const uint8_t* s = src.Row(j);
    uint8_t* d = dst.Row(y + j);
    const auto srcByte = [&](int64_t k) -> unsigned { return k >= 0 && k < srcStride ? s[k] : 0u; };
    for (int64_t t = tb0; t <= tb1; ++t) {
      const int64_t k = (8 * t - x) >> 3;
      const uint8_t v = static_cast<uint8_t>(r == 0 ? srcByte(k) : (srcByte(k) << r) | (srcByte(k + 1) >> (8 - r)));
      const uint8_t m = t == tb0 ? mask0 : t == tb1 ? mask1 : 0xFF;
      const uint8_t old = d[t];
      const uint8_t c = TgtImageBitmap::CombineBytes(old, v, Op);
      d[t] = static_cast<uint8_t>((old & ~m) | (c & m));
    }
  }
}

}  // namespace

void TgtImageBitmap::Blit(const TgtImageBitmap& AbitmapToBlit, int64_t AtargetStartX, int64_t AtargetStartY,
                          int ACombinationOperator) {
  switch (ACombinationOperator) {
    case coOR: return BlitRows<coOR>(AbitmapToBlit, *this, AtargetStartX, AtargetStartY);
    case coAND: return BlitRows<coAND>(AbitmapToBlit, *this, AtargetStartX, AtargetStartY);
    case coXOR: return BlitRows<coXOR>(AbitmapToBlit, *this, AtargetStartX, AtargetStartY);
    case coXNOR: return BlitRows<coXNOR>(AbitmapToBlit, *this, AtargetStartX, AtargetStartY);
    default: return BlitRows<coREPLACE>(AbitmapToBlit, *this, AtargetStartX, AtargetStartY);
  }
}

TgtImageBitmap TgtImageBitmap::GetRegionOfInterest(const TgtJBIG2Rect& ARect) const {
  TgtImageBitmap out(std::max<int64_t>(0, ARect.Right - ARect.Left), std::max<int64_t>(0, ARect.Bottom - ARect.Top));
  out.Blit(*this, -ARect.Left, -ARect.Top, coREPLACE);
  return out;
}

}  // namespace pdf
