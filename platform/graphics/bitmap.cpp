#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace graphics {

namespace {

int BitsOf(PixelFormat f) {
  switch (f) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;  // pfDevice, pf32bit, pfCustom
  }
}

int StrideOf(int width, int bits) {
  return static_cast<int>(((static_cast<int64_t>(width) * bits + 31) / 32) * 4);
}

bool Indexed(PixelFormat f) { return f == pf1bit || f == pf4bit || f == pf8bit; }

uint32_t Bgra(Color c, uint8_t alpha) {
  return static_cast<uint32_t>(GetBValue(c)) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
         (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(alpha) << 24);
}

Color ColorOfBgra(uint32_t v) {
  return RGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
}

int Luminance(uint32_t bgra) {
  int b = bgra & 0xFF, g = (bgra >> 8) & 0xFF, r = (bgra >> 16) & 0xFF;
  return (r * 77 + g * 150 + b * 29) >> 8;
}

// Nearest palette entry by squared RGB distance, with a small direct-mapped
// cache: photos repeat colours a lot, and 256 comparisons per pixel would
// dominate a conversion.
class NearestIndex {
 public:
  explicit NearestIndex(const std::vector<Color>& palette) : palette_(palette) {
    cache_.fill({0xFFFFFFFFu, 0});
  }
  uint8_t operator()(uint32_t bgra) {
    uint32_t rgb = bgra & 0xFFFFFF;
    auto& slot = cache_[(rgb * 2654435761u) >> 20];
    if (slot.first == rgb) return slot.second;
    int b = rgb & 0xFF, g = (rgb >> 8) & 0xFF, r = (rgb >> 16) & 0xFF;
    int best = 0, bestDist = 1 << 30;
    for (size_t i = 0; i < palette_.size(); ++i) {
      Color c = palette_[i];
      int dr = r - GetRValue(c), dg = g - GetGValue(c), db = b - GetBValue(c);
      int d = dr * dr + dg * dg + db * db;
      if (d < bestDist) {
        bestDist = d;
        best = static_cast<int>(i);
        if (d == 0) break;
      }
    }
    slot = {rgb, static_cast<uint8_t>(best)};
    return slot.second;
  }

 private:
  const std::vector<Color>& palette_;
  std::array<std::pair<uint32_t, uint8_t>, 4096> cache_;
};

uint8_t Expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t Expand6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// One row to B, G, R, A words. Formats below 32 bits give alpha 0, as the
// platform does when such a bitmap is widened to 32 bits.
void DecodeRow(PixelFormat f, const uint8_t* row, int width, const std::vector<Color>& palette,
               uint32_t* out) {
  auto pal = [&](unsigned i) -> uint32_t {
    return i < palette.size() ? Bgra(palette[i], 0) : 0;
  };
  switch (f) {
    case pf1bit:
      for (int x = 0; x < width; ++x) out[x] = pal((row[x >> 3] >> (7 - (x & 7))) & 1);
      break;
    case pf4bit:
      for (int x = 0; x < width; ++x) out[x] = pal((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
      break;
    case pf8bit:
      for (int x = 0; x < width; ++x) out[x] = pal(row[x]);
      break;
    case pf15bit:
      for (int x = 0; x < width; ++x) {
        unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        out[x] = Expand5(v & 0x1F) | (Expand5((v >> 5) & 0x1F) << 8) |
                 (static_cast<uint32_t>(Expand5((v >> 10) & 0x1F)) << 16);
      }
      break;
    case pf16bit:
      for (int x = 0; x < width; ++x) {
        unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        out[x] = Expand5(v & 0x1F) | (Expand6((v >> 5) & 0x3F) << 8) |
                 (static_cast<uint32_t>(Expand5((v >> 11) & 0x1F)) << 16);
      }
      break;
    case pf24bit:
      for (int x = 0; x < width; ++x)
        out[x] = row[3 * x] | (row[3 * x + 1] << 8) | (static_cast<uint32_t>(row[3 * x + 2]) << 16);
      break;
    default:
      std::memcpy(out, row, static_cast<size_t>(width) * 4);
      break;
  }
}

void EncodeRow(PixelFormat f, const uint32_t* in, int width, NearestIndex* nearest, uint8_t* row) {
  switch (f) {
    case pf1bit:
      // Conversions to 1 bit always use the black/white palette.
      std::memset(row, 0, static_cast<size_t>((width + 7) / 8));
      for (int x = 0; x < width; ++x)
        if (Luminance(in[x]) >= 128) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      break;
    case pf4bit:
      std::memset(row, 0, static_cast<size_t>((width + 1) / 2));
      for (int x = 0; x < width; ++x)
        row[x >> 1] |= static_cast<uint8_t>((*nearest)(in[x]) << ((x & 1) ? 0 : 4));
      break;
    case pf8bit:
      for (int x = 0; x < width; ++x) row[x] = (*nearest)(in[x]);
      break;
    case pf15bit:
      for (int x = 0; x < width; ++x) {
        uint32_t v = in[x];
        unsigned p = ((v >> 3) & 0x1F) | (((v >> 11) & 0x1F) << 5) | (((v >> 19) & 0x1F) << 10);
        row[2 * x] = static_cast<uint8_t>(p);
        row[2 * x + 1] = static_cast<uint8_t>(p >> 8);
      }
      break;
    case pf16bit:
      for (int x = 0; x < width; ++x) {
        uint32_t v = in[x];
        unsigned p = ((v >> 3) & 0x1F) | (((v >> 10) & 0x3F) << 5) | (((v >> 19) & 0x1F) << 11);
        row[2 * x] = static_cast<uint8_t>(p);
        row[2 * x + 1] = static_cast<uint8_t>(p >> 8);
      }
      break;
    case pf24bit:
      for (int x = 0; x < width; ++x) {
        row[3 * x] = static_cast<uint8_t>(in[x]);
        row[3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(in[x] >> 16);
      }
      break;
    default:
      std::memcpy(row, in, static_cast<size_t>(width) * 4);
      break;
  }
}

std::vector<Color> BlackWhite() { return {clBlack, clWhite}; }

const std::vector<Color>& InitialPalette(PixelFormat f) {
  static const std::vector<Color> bw = BlackWhite();
  static const std::vector<Color> none;
  switch (f) {
    case pf1bit: return bw;
    case pf4bit: return DefaultPalette16();
    case pf8bit: return GrayPalette256();
    default: return none;
  }
}

}  // namespace

const std::vector<Color>& DefaultPalette16() {
  static const std::vector<Color> p = {clBlack, clMaroon, clGreen,  clOlive, clNavy, clPurple,
                                       clTeal,  clSilver, clGray,   clRed,   clLime, clYellow,
                                       clBlue,  clFuchsia, clAqua,  clWhite};
  return p;
}

const std::vector<Color>& HalftonePalette256() {
  // The twenty static colours of the system palette at both ends, a
  // 6 x 6 x 6 colour cube and twenty extra gray levels in between.
  static const std::vector<Color> p = [] {
    std::vector<Color> v = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal,
                            clSilver, RGB(192, 220, 192), RGB(166, 202, 240)};
    static const uint8_t levels[6] = {0, 51, 102, 153, 204, 255};
    for (int b = 0; b < 6; ++b)
      for (int g = 0; g < 6; ++g)
        for (int r = 0; r < 6; ++r) v.push_back(RGB(levels[r], levels[g], levels[b]));
    for (int i = 1; i <= 20; ++i) {
      auto g = static_cast<uint8_t>(i * 255 / 21);
      v.push_back(RGB(g, g, g));
    }
    const Color tail[10] = {RGB(255, 251, 240), RGB(160, 160, 164), clGray, clRed, clLime,
                            clYellow, clBlue, clFuchsia, clAqua, clWhite};
    v.insert(v.end(), tail, tail + 10);
    return v;
  }();
  return p;
}

const std::vector<Color>& GrayPalette256() {
  static const std::vector<Color> p = [] {
    std::vector<Color> v(256);
    for (int i = 0; i < 256; ++i) v[i] = RGB(i, i, i);
    return v;
  }();
  return p;
}

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int width, int height, graphics::PixelFormat format) {
  if (format == pfCustom) throw InvalidGraphicOperation(std::string_view("Invalid pixel format"));
  if (format == pfDevice) format = pf32bit;
  format_ = format;
  palette_ = InitialPalette(format);
  Reallocate(width, height, format, false);
}

Bitmap Bitmap::Unfilled(int width, int height, graphics::PixelFormat format) {
  if (format == pfCustom) throw InvalidGraphicOperation(std::string_view("Invalid pixel format"));
  if (format == pfDevice) format = pf32bit;
  Bitmap b;
  b.format_ = format;
  b.palette_ = InitialPalette(format);
  b.Reallocate(width, height, format, false, false);
  return b;
}

Bitmap::Bitmap(const Bitmap& other) = default;
Bitmap& Bitmap::operator=(const Bitmap& other) = default;
Bitmap::Bitmap(Bitmap&& other) noexcept = default;
Bitmap& Bitmap::operator=(Bitmap&& other) noexcept = default;
Bitmap::~Bitmap() = default;

std::unique_ptr<Graphic> Bitmap::NewSame() const { return std::make_unique<Bitmap>(); }
std::unique_ptr<Graphic> NewBitmap() { return std::make_unique<Bitmap>(); }

int Bitmap::BitsPerPixel() const { return BitsOf(format_); }

void Bitmap::Reallocate(int width, int height, graphics::PixelFormat format, bool keep, bool fill) {
  CheckPictureSize(width, height);
  int bits = BitsOf(format);
  int stride = StrideOf(width, bits);
  // New pixels are white: the palette's white where there is one, else 0.
  uint8_t white = 0xFF;
  if (Indexed(format)) {
    auto it = std::find(palette_.begin(), palette_.end(), clWhite);
    int index = it == palette_.end() ? 0 : static_cast<int>(it - palette_.begin());
    white = format == pf1bit ? (index ? 0xFF : 0) : format == pf4bit ? static_cast<uint8_t>(index * 0x11)
                                                                     : static_cast<uint8_t>(index);
  }
  // One row of new pixels; every row is the same.
  std::vector<uint8_t> row(static_cast<size_t>(stride), white);
  if (format == pf15bit) {
    for (size_t i = 1; i < row.size(); i += 2) row[i] = 0x7F;  // the unused top bit stays 0
  } else if (bits == 32) {
    // White with alpha 0, as new 32-bit bitmaps come from the platform.
    for (size_t i = 3; i < row.size(); i += 4) row[i] = 0;
  }
  std::vector<uint8_t, UnsetAllocator<uint8_t>> pixels(static_cast<size_t>(stride) * static_cast<size_t>(height));
  if (fill || bits < 8 || bits == 16) {
    for (int y = 0; y < height; ++y) std::memcpy(pixels.data() + static_cast<size_t>(y) * stride, row.data(), row.size());
  } else if (const size_t used = static_cast<size_t>(width) * (bits / 8); used < row.size()) {
    for (int y = 0; y < height; ++y)
      std::memcpy(pixels.data() + static_cast<size_t>(y) * stride + used, row.data() + used, row.size() - used);
  }
  if (keep && format == format_) {
    // Whole bytes of kept pixels, then the kept bits of a shared last byte
    // (the rest of that byte stays new, white pixels).
    const int rows = std::min(height, height_);
    const int64_t keptBits = static_cast<int64_t>(std::min(width, width_)) * bits;
    const size_t bytes = static_cast<size_t>(keptBits / 8);
    const int restBits = static_cast<int>(keptBits % 8);
    const uint8_t mask = static_cast<uint8_t>(0xFF00 >> restBits);
    for (int y = 0; y < rows; ++y) {
      uint8_t* dst = &pixels[static_cast<size_t>(y) * stride];
      const uint8_t* src = &pixels_[static_cast<size_t>(y) * stride_];
      std::memcpy(dst, src, bytes);
      if (restBits) dst[bytes] = static_cast<uint8_t>((src[bytes] & mask) | (dst[bytes] & ~mask));
    }
  }
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  stride_ = stride;
  format_ = format;
}

void Bitmap::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  Reallocate(width, height, format_, true);
  modified_ = true;
}

void Bitmap::SetWidth(int width) { SetSize(width, height_); }
void Bitmap::SetHeight(int height) { SetSize(width_, height); }

void Bitmap::FreeImage() {
  pixels_.clear();
  pixels_.shrink_to_fit();
  width_ = height_ = stride_ = 0;
}

void Bitmap::SetPixelFormat(graphics::PixelFormat format) {
  if (format == pfDevice) format = pf32bit;
  if (format == pfCustom) throw InvalidGraphicOperation(std::string_view("Invalid pixel format"));
  if (format == format_) return;
  if (Empty()) {
    // A bitmap created at a format: 8 bits means gray bytes (see the header).
    palette_ = InitialPalette(format);
    format_ = format;
    stride_ = StrideOf(width_, BitsOf(format));
    pixels_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(height_), 0);
    return;
  }
  std::vector<Color> palette;
  if (format == pf1bit) palette = BlackWhite();
  else if (format == pf4bit) palette = DefaultPalette16();
  else if (format == pf8bit) palette = HalftonePalette256();
  int stride = StrideOf(width_, BitsOf(format));
  std::vector<uint8_t, UnsetAllocator<uint8_t>> pixels(static_cast<size_t>(stride) * static_cast<size_t>(height_), 0);
  std::vector<uint32_t> row(static_cast<size_t>(width_));
  NearestIndex nearest(palette);
  for (int y = 0; y < height_; ++y) {
    DecodeRow(format_, &pixels_[static_cast<size_t>(y) * stride_], width_, palette_, row.data());
    EncodeRow(format, row.data(), width_, &nearest, &pixels[static_cast<size_t>(y) * stride]);
  }
  pixels_ = std::move(pixels);
  palette_ = std::move(palette);
  stride_ = stride;
  format_ = format;
  modified_ = true;
}

bool Bitmap::Monochrome() const {
  if (format_ != pf1bit || palette_.size() != 2) return false;
  return (palette_[0] == clBlack && palette_[1] == clWhite) ||
         (palette_[0] == clWhite && palette_[1] == clBlack);
}

void Bitmap::SetMonochrome(bool value) {
  if (value) {
    if (!Monochrome()) {
      if (format_ == pf1bit) SetPixelFormat(pf32bit);  // recolour through RGB
      SetPixelFormat(pf1bit);
    }
  } else if (Monochrome()) {
    SetPixelFormat(pf32bit);
  }
}

void Bitmap::SetPalette(std::vector<Color> palette) {
  if (Indexed(format_) && palette.size() > (size_t{1} << BitsOf(format_)))
    throw InvalidGraphicOperation(std::string_view("Too many palette entries"));
  palette_ = std::move(palette);
  modified_ = true;
}

uint8_t* Bitmap::ScanLine(int y) {
  return const_cast<uint8_t*>(static_cast<const Bitmap*>(this)->ScanLine(y));
}

const uint8_t* Bitmap::ScanLine(int y) const {
  if (y < 0 || y >= height_ || width_ == 0)
    throw InvalidGraphicOperation(std::string_view("Scan line index out of range"));
  return pixels_.data() + static_cast<size_t>(y) * stride_;
}

Color Bitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
  const uint8_t* row = pixels_.data() + static_cast<size_t>(y) * stride_;
  uint32_t v;
  switch (format_) {
    case pf1bit:
    case pf4bit:
    case pf8bit: {
      int bits = BitsOf(format_);
      unsigned index = bits == 8 ? row[x] : bits == 4 ? (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF
                                                      : (row[x >> 3] >> (7 - (x & 7))) & 1;
      return index < palette_.size() ? palette_[index] : clBlack;
    }
    default: {
      // Reuse the row decoder for one pixel: build a one-pixel view.
      int bytes = BitsOf(format_) / 8;
      DecodeRow(format_, row + static_cast<size_t>(x) * bytes, 1, palette_, &v);
      return ColorOfBgra(v);
    }
  }
}

void Bitmap::SetPixel(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* row = pixels_.data() + static_cast<size_t>(y) * stride_;
  uint32_t v = Bgra(color, 0);
  if (Indexed(format_)) {
    NearestIndex nearest(palette_);
    uint8_t index = palette_.empty() ? 0 : nearest(v);
    if (format_ == pf8bit) {
      row[x] = index;
    } else if (format_ == pf4bit) {
      int shift = (x & 1) ? 0 : 4;
      row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & ~(0xF << shift)) | (index << shift));
    } else {
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = index ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
    }
  } else if (format_ == pf32bit || format_ == pfCustom) {
    // Keeps the pixel's alpha byte.
    row[4 * x] = GetBValue(color);
    row[4 * x + 1] = GetGValue(color);
    row[4 * x + 2] = GetRValue(color);
  } else {
    int bytes = BitsOf(format_) / 8;
    EncodeRow(format_, &v, 1, nullptr, row + static_cast<size_t>(x) * bytes);
  }
  modified_ = true;
}

void Bitmap::GetRow(int y, uint32_t* words) const {
  DecodeRow(format_, ScanLine(y), width_, palette_, words);
}

void Bitmap::SetRow(int y, const uint32_t* words) {
  uint8_t* row = ScanLine(y);
  if (Indexed(format_)) {
    // The nearest entry of the bitmap's own palette, as SetPixel picks it
    // (a 1-bit bitmap too: its palette need not be black and white).
    NearestIndex nearest(palette_);
    for (int x = 0; x < width_; ++x) {
      const uint8_t index = palette_.empty() ? 0 : nearest(words[x]);
      if (format_ == pf8bit) {
        row[x] = index;
      } else if (format_ == pf4bit) {
        const int shift = (x & 1) ? 0 : 4;
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & ~(0xF << shift)) | (index << shift));
      } else {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = index ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      }
    }
  } else if (format_ == pf32bit || format_ == pfCustom) {
    for (int x = 0; x < width_; ++x) {
      row[4 * x] = static_cast<uint8_t>(words[x]);
      row[4 * x + 1] = static_cast<uint8_t>(words[x] >> 8);
      row[4 * x + 2] = static_cast<uint8_t>(words[x] >> 16);
    }
  } else {
    EncodeRow(format_, words, width_, nullptr, row);
  }
  modified_ = true;
}

void Bitmap::Fill(Color color) {
  if (Empty()) return;
  std::vector<uint32_t> line(static_cast<size_t>(width_), Bgra(color, 0));
  std::vector<uint8_t> encoded(static_cast<size_t>(stride_), 0);
  NearestIndex nearest(palette_);
  if (format_ == pf1bit && !palette_.empty()) {
    // Honour the actual palette rather than the black/white threshold.
    uint8_t index = nearest(line[0]);
    std::memset(encoded.data(), index ? 0xFF : 0, encoded.size());
  } else {
    EncodeRow(format_, line.data(), width_, &nearest, encoded.data());
  }
  for (int y = 0; y < height_; ++y)
    std::memcpy(&pixels_[static_cast<size_t>(y) * stride_], encoded.data(), encoded.size());
  modified_ = true;
}

Color Bitmap::TransparentColor() const {
  if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
  if (Empty()) return clDefault;
  return Pixel(0, height_ - 1);
}

void Bitmap::SetTransparentColor(Color color) {
  transparentColor_ = color;
  transparentMode_ = color == clDefault ? tmAuto : tmFixed;
}

void Bitmap::SetTransparentMode(graphics::TransparentMode mode) {
  if (mode == transparentMode_) return;
  if (mode == tmAuto) {
    transparentColor_ = clDefault;
  } else {
    transparentColor_ = TransparentColor();
  }
  transparentMode_ = mode;
}

void Bitmap::Assign(const Graphic& source) {
  if (&source == this) return;
  if (auto* b = dynamic_cast<const Bitmap*>(&source)) {
    *this = *b;
    return;
  }
  Graphic::Assign(source);
}

void SetBitmapResolution(Bitmap& bitmap, int dpi) {
  // One more than the rounded value: 96 dpi gives 3781, which readers turn
  // back into 96 rather than 95.99.
  auto v = static_cast<int32_t>(std::lround(dpi * 39.370079) + 1);
  bitmap.SetPelsPerMeter(v, v);
}

}  // namespace graphics
