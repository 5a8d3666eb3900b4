// Test fixtures: small pictures made by the picture classes' own encoders,
// metafiles recorded through the gdi layer, and RTF picture groups around
// their bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"
#include "platform/rtl/hex.h"
#include "platform/rtl/streams.h"

namespace richtext::test {

inline void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

inline graphics::Bitmap Solid(int w, int h, graphics::Color c = 0x3366CC) {
  graphics::Bitmap b(w, h, graphics::pf24bit);
  b.Fill(c);
  return b;
}

inline std::string PngBytes(int w, int h) {
  graphics::PngImage png;
  png.Assign(Solid(w, h));
  rtl::MemoryStream s;
  png.SaveToStream(s);
  return s.TakeBytes();
}

inline std::string JpegBytes(int w, int h) {
  graphics::JpegImage jpg;
  jpg.Assign(Solid(w, h));
  rtl::MemoryStream s;
  jpg.SaveToStream(s);
  return s.TakeBytes();
}

// A 24-bit DIB: BITMAPINFOHEADER then bottom-up rows.
inline std::string DibInfo(int w, int h) {
  std::string d;
  Put32(d, 40);
  Put32(d, static_cast<uint32_t>(w));
  Put32(d, static_cast<uint32_t>(h));
  Put16(d, 1);
  Put16(d, 24);
  for (int i = 0; i < 6; ++i) Put32(d, 0);
  return d;
}
inline std::string DibBits(int w, int h) { return std::string(size_t((w * 3 + 3) / 4 * 4 * h), '\x55'); }

// An EMF of one stretched bitmap, and with `rectangle` a rectangle after it.
inline std::string EmfOfBitmap(int w, int h, bool rectangle) {
  gdi::HDC dc = gdi::CreateEnhMetaFileW(nullptr, nullptr, u"");
  gdi::StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, DibBits(w, h), DibInfo(w, h), 0, 0x00CC0020);
  if (rectangle) gdi::Rectangle(dc, 1, 1, 5, 5);
  return gdi::CloseEnhMetaFile(dc);
}

inline std::string EmfOfRectangle() {
  gdi::HDC dc = gdi::CreateEnhMetaFileW(nullptr, nullptr, u"");
  gdi::Rectangle(dc, 0, 0, 50, 40);
  return gdi::CloseEnhMetaFile(dc);
}

// A WMF (no placeable header) of the given records, each function number
// and parameter words, with a raw tail.
struct WmfRecord {
  uint16_t function;
  std::vector<int> words;
  std::string tail;
};
inline std::string Wmf(const std::vector<WmfRecord>& records) {
  std::string body;
  auto rec = [&](const WmfRecord& r) {
    std::string params;
    for (int w : r.words) Put16(params, static_cast<uint32_t>(w));
    params += r.tail;
    if (params.size() % 2) params.push_back('\0');
    Put32(body, static_cast<uint32_t>(3 + params.size() / 2));
    Put16(body, r.function);
    body += params;
  };
  for (const WmfRecord& r : records) rec(r);
  rec({0x0000, {}, {}});
  std::string out;
  Put16(out, 1);
  Put16(out, 9);
  Put16(out, 0x0300);
  Put32(out, static_cast<uint32_t>((18 + body.size()) / 2));
  Put16(out, 4);
  Put32(out, 64);
  Put16(out, 0);
  return out + body;
}
// META_STRETCHDIB of a w x h 24-bit DIB into (0, 0, w, h).
inline WmfRecord WmfStretchDib(int w, int h) {
  return {0x0F43, {0x0020, 0x00CC, 0, h, w, 0, 0, h, w, 0, 0}, DibInfo(w, h) + DibBits(w, h)};
}
inline WmfRecord WmfRectangle() { return {0x041B, {40, 50, 0, 0}, {}}; }

// A \pict group: keywords, then the bytes as hexadecimal text.
inline std::string Pict(const std::string& keywords, const std::string& bytes) {
  return "{\\pict" + keywords + " " + rtl::BytesToHex(bytes) + "}";
}

}  // namespace richtext::test
