#pragma once
// Lays out enhanced-metafile records byte by byte (little-endian, as the
// published format stores them), independent of the platform's recorder, so
// tests can build exact and deliberately damaged files.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace emftest {

class Bytes {
 public:
  Bytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    return *this;
  }
  Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Bytes& U16(uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  Bytes& U8(uint8_t v) {
    s.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  Bytes& Words(std::initializer_list<int32_t> values) {
    for (int32_t v : values) I32(v);
    return *this;
  }
  Bytes& Text16(const std::u16string& t) {
    for (char16_t c : t) U16(c);
    return *this;
  }
  Bytes& Raw(const std::string& b) {
    s += b;
    return *this;
  }
  Bytes& Pad4() {
    while (s.size() % 4) s.push_back('\0');
    return *this;
  }
  std::string s;
};

class EmfBuilder {
 public:
  // A record of the type with the payload after type and size.
  EmfBuilder& Rec(uint32_t type, const Bytes& payload) {
    Bytes r;
    r.U32(type).U32(static_cast<uint32_t>(8 + payload.s.size())).Raw(payload.s);
    records_.push_back(r.s);
    return *this;
  }
  EmfBuilder& Rec(uint32_t type, std::initializer_list<int32_t> words) { return Rec(type, Bytes().Words(words)); }
  // A record stored exactly as given (for damaged records).
  EmfBuilder& RawRecord(const std::string& bytes) {
    records_.push_back(bytes);
    return *this;
  }

  // --- common records ---
  EmfBuilder& ExtTextOutW(int x, int y, const std::u16string& text, const std::vector<int32_t>& dx,
                          uint32_t options = 0, std::initializer_list<int32_t> rcl = {0, 0, -1, -1}) {
    Bytes b;
    b.Words({0, 0, 0, 0}).U32(1).F32(1).F32(1);  // bounds, graphics mode, scales
    const uint32_t offString = 76;
    const uint32_t textBytes = static_cast<uint32_t>((text.size() * 2 + 3) / 4 * 4);
    b.Words({x, y}).U32(static_cast<uint32_t>(text.size())).U32(offString).U32(options).Words(rcl);
    b.U32(dx.empty() ? 0 : offString + textBytes);
    b.Text16(text).Pad4();
    for (int32_t d : dx) b.I32(d);
    return Rec(84, b);
  }
  EmfBuilder& ExtTextOutA(int x, int y, const std::string& text) {
    Bytes b;
    b.Words({0, 0, 0, 0}).U32(1).F32(1).F32(1);
    b.Words({x, y}).U32(static_cast<uint32_t>(text.size())).U32(76).U32(0).Words({0, 0, -1, -1}).U32(0);
    b.Raw(text).Pad4();
    return Rec(83, b);
  }
  EmfBuilder& Font(uint32_t index, int32_t height, const std::u16string& face, int32_t weight = 400,
                   int32_t escapement = 0) {
    Bytes b;
    b.U32(index).Words({height, 0, escapement, escapement, weight});
    b.U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
    std::u16string name = face;
    name.resize(32, u'\0');
    b.Text16(name);
    return Rec(82, b);
  }
  EmfBuilder& Pen(uint32_t index, uint32_t style, int32_t width, uint32_t color) {
    return Rec(38, Bytes().U32(index).U32(style).Words({width, 0}).U32(color));
  }
  EmfBuilder& Brush(uint32_t index, uint32_t style, uint32_t color, uint32_t hatch = 0) {
    return Rec(39, Bytes().U32(index).U32(style).U32(color).U32(hatch));
  }
  // EXTSELECTCLIPRGN with the rectangles (none: no region data).
  EmfBuilder& ClipRegion(uint32_t mode, const std::vector<std::vector<int32_t>>& rects) {
    Bytes b;
    if (rects.empty()) return Rec(75, Bytes().U32(0).U32(mode));
    const uint32_t size = 32 + 16 * static_cast<uint32_t>(rects.size());
    int32_t l = rects[0][0], t = rects[0][1], r = rects[0][2], btm = rects[0][3];
    for (const auto& q : rects) {
      l = std::min(l, q[0]);
      t = std::min(t, q[1]);
      r = std::max(r, q[2]);
      btm = std::max(btm, q[3]);
    }
    b.U32(size).U32(mode).U32(32).U32(1).U32(static_cast<uint32_t>(rects.size())).U32(size - 32);
    b.Words({l, t, r, btm});
    for (const auto& q : rects) b.Words({q[0], q[1], q[2], q[3]});
    return Rec(75, b);
  }
  EmfBuilder& BitBltFill(int x, int y, int cx, int cy, uint32_t rop) {
    Bytes b;
    b.Words({x, y, x + cx, y + cy}).Words({x, y, cx, cy}).U32(rop).Words({0, 0});
    b.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(0).Words({0, 0, 0, 0});
    return Rec(76, b);
  }

  // The header's picture frame (0.01 mm) and reference device: its size in
  // pixels, in millimetres and in micrometres (0 writes the millimetres'
  // value). The default is a 100-pixel square on the 96-dpi screen.
  EmfBuilder& Frame(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    frame_ = {left, top, right, bottom};
    return *this;
  }
  EmfBuilder& Device(int32_t cx, int32_t cy, int32_t mmx, int32_t mmy, int32_t umx = 0, int32_t umy = 0) {
    device_ = {cx, cy, mmx, mmy, umx ? umx : mmx * 1000, umy ? umy : mmy * 1000};
    return *this;
  }

  // The whole file: header, the records, EOF.
  std::string Build(uint16_t handles = 16) const {
    std::string body;
    for (const std::string& r : records_) body += r;
    Bytes eof;
    eof.U32(14).U32(20).U32(0).U32(16).U32(20);
    const uint32_t total = static_cast<uint32_t>(108 + body.size() + eof.s.size());
    Bytes h;
    h.U32(1).U32(108).Words({0, 0, 100, 100}).Words({frame_[0], frame_[1], frame_[2], frame_[3]});
    h.U32(0x464D4520).U32(0x10000).U32(total).U32(static_cast<uint32_t>(records_.size() + 2));
    h.U16(handles).U16(0).U32(0).U32(0).U32(0);
    h.Words({device_[0], device_[1], device_[2], device_[3]}).U32(0).U32(0).U32(0).Words({device_[4], device_[5]});
    return h.s + body + eof.s;
  }

 private:
  std::vector<std::string> records_;
  std::array<int32_t, 4> frame_{0, 0, 2646, 2646};
  std::array<int32_t, 6> device_{1920, 1440, 508, 381, 508000, 381000};
};

}  // namespace emftest
