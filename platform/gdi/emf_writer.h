#pragma once
// Building enhanced metafile records: little-endian fields appended in
// order, the size filled in and the record padded to four bytes at the end.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"

namespace gdi {

class EmfRecordBuilder {
 public:
  explicit EmfRecordBuilder(uint32_t type) {
    U32(type);
    U32(0);
  }
  EmfRecordBuilder& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  EmfRecordBuilder& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  EmfRecordBuilder& U16(uint16_t v) {
    bytes_.push_back(static_cast<char>(v));
    bytes_.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  EmfRecordBuilder& U8(uint8_t v) {
    bytes_.push_back(static_cast<char>(v));
    return *this;
  }
  EmfRecordBuilder& F32(float f);
  EmfRecordBuilder& PointL(const Point& p) { return I32(p.x).I32(p.y); }
  EmfRecordBuilder& RectL(const Rect& r) { return I32(r.left).I32(r.top).I32(r.right).I32(r.bottom); }
  EmfRecordBuilder& XFormL(const XForm& x) { return F32(x.eM11).F32(x.eM12).F32(x.eM21).F32(x.eM22).F32(x.eDx).F32(x.eDy); }
  EmfRecordBuilder& Bytes(std::string_view b) {
    bytes_.append(b);
    return *this;
  }
  EmfRecordBuilder& Zeros(size_t n) {
    bytes_.append(n, '\0');
    return *this;
  }
  EmfRecordBuilder& Utf16(std::u16string_view s) {
    for (char16_t c : s) U16(c);
    return *this;
  }
  EmfRecordBuilder& Align4() {
    while (bytes_.size() % 4) bytes_.push_back('\0');
    return *this;
  }
  size_t Size() const { return bytes_.size(); }
  // Pads, writes nSize and hands the record over.
  std::string Finish();

 private:
  std::string bytes_;
};

}  // namespace gdi
