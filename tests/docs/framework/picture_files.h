#pragma once
// Small picture files for the tests of documents and conversions, made in
// memory: quadrant pictures, solid colours, multi-frame TIFF, a JPEG that
// declares 300 dpi, a placeable WMF with text and a PNG header without data.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"
#include "platform/raster/bitmap.h"
#include "platform/rtl/streams.h"

namespace framework::picturefiles {

inline std::string Encoded(const graphics::Graphic& g) {
  rtl::MemoryStream s;
  g.SaveToStream(s);
  return s.Bytes();
}

inline graphics::Bitmap Solid(int w, int h, graphics::Color c) {
  graphics::Bitmap b(w, h, graphics::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, c);
  return b;
}

// Red, green / blue, yellow quadrants.
inline graphics::Bitmap Quadrants(int w, int h) {
  graphics::Bitmap b(w, h, graphics::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, y < h / 2 ? (x < w / 2 ? 0x0000FF : 0x00FF00) : (x < w / 2 ? 0xFF0000 : 0x00FFFF));
  return b;
}

inline std::string Jpeg(const graphics::Bitmap& b) {
  graphics::JpegImage jpeg;
  jpeg.Assign(b);
  return Encoded(jpeg);
}

inline std::string Png(const graphics::Bitmap& b) {
  graphics::PngImage png;
  png.Assign(b);
  return Encoded(png);
}

// A JPEG whose JFIF header declares 300 dots per inch.
inline std::string Jpeg300Dpi(int w, int h) {
  std::string j = Jpeg(Quadrants(w, h));
  j[13] = 1;
  j[14] = 0x01, j[15] = 0x2C, j[16] = 0x01, j[17] = 0x2C;
  return j;
}

// A little-endian TIFF with a quadrant frame of each size.
inline std::string Tiff(const std::vector<std::pair<int, int>>& frames) {
  raster::Bitmap first(Quadrants(frames[0].first, frames[0].second));
  rtl::MemoryStream s;
  raster::EncoderParameters multi{{raster::EncoderValue::MultiFrame}};
  first.Save(s, "image/tiff", &multi);
  for (size_t i = 1; i < frames.size(); ++i)
    first.SaveAdd(raster::Bitmap(Quadrants(frames[i].first, frames[i].second)),
                  {{raster::EncoderValue::FrameDimensionPage}});
  first.SaveAdd({{raster::EncoderValue::Flush}});
  return s.Bytes();
}

// A placeable WMF of 100 x 50 units at 96 per inch: a blue rectangle and
// "Hi" in Arial.
inline std::string PlaceableWmfWithText() {
  std::string r;
  auto u16 = [&](uint16_t v) { r += static_cast<char>(v & 0xFF), r += static_cast<char>(v >> 8); };
  auto record = [&](uint16_t function, std::initializer_list<uint16_t> params, const std::string& tail = {}) {
    const uint32_t words = 3 + static_cast<uint32_t>(params.size()) + static_cast<uint32_t>(tail.size() / 2);
    u16(words & 0xFFFF), u16(words >> 16), u16(function);
    for (uint16_t p : params) u16(p);
    r += tail;
  };
  record(0x020B, {0, 0});                  // SETWINDOWORG
  record(0x020C, {50, 100});               // SETWINDOWEXT
  record(0x02FC, {0, 0x0000, 0x00FF, 0});  // CREATEBRUSHINDIRECT solid blue
  record(0x012D, {0});                     // SELECTOBJECT
  record(0x041B, {50, 100, 0, 0});         // RECTANGLE
  std::string face("Arial");
  face.resize(32, '\0');
  record(0x02FB, {static_cast<uint16_t>(-24), 0, 0, 0, 400, 0, 0, 0, 0}, face);  // CREATEFONTINDIRECT
  record(0x012D, {1});
  record(0x0102, {1});                                         // SETBKMODE transparent
  record(0x0521, {2}, "Hi" + std::string("\x05\0\x05\0", 4));  // TEXTOUT at (5, 5)
  record(0x0000, {});
  const std::string body = r;
  r.clear();
  u16(1), u16(9), u16(0x300);
  const uint32_t size = 9 + static_cast<uint32_t>(body.size() / 2);
  u16(size & 0xFFFF), u16(size >> 16), u16(2), u16(16), u16(0), u16(0);
  const std::string header = r;
  r.clear();
  u16(0xCDD7), u16(0x9AC6), u16(0), u16(0), u16(0), u16(100), u16(50), u16(96), u16(0), u16(0);
  uint16_t sum = 0;
  for (size_t i = 0; i < r.size(); i += 2) sum ^= static_cast<uint16_t>(uint8_t(r[i]) | uint8_t(r[i + 1]) << 8);
  u16(sum);
  return r + header + body;
}

// A PNG whose header declares AWidth x AHeight pixels, with no image data.
inline std::string PngHeaderOnly(uint32_t AWidth, uint32_t AHeight) {
  auto crc = [](const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  const std::string ihdr = "IHDR" + be(AWidth) + be(AHeight) + std::string("\x08\x02\x00\x00\x00", 5);
  const std::string iend = "IEND";
  return "\x89PNG\r\n\x1a\n" + be(13) + ihdr + be(crc(ihdr)) + be(0) + iend + be(crc(iend));
}

}  // namespace framework::picturefiles
