// Icon and cursor files: the directory, then the first image as a
// device-independent bitmap with an AND mask, or as an embedded PNG.
#include "platform/graphics/icon.h"

#include <cstring>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/png.h"
#include "platform/rtl/streams.h"

namespace graphics {

namespace {

[[noreturn]] void Invalid(std::string_view why) { throw InvalidGraphic("Icon image is not valid: " + std::string(why)); }

uint16_t U16(const std::string& s, size_t off) {
  if (off + 2 > s.size()) Invalid("data is truncated");
  return static_cast<uint16_t>(static_cast<uint8_t>(s[off]) | (static_cast<uint8_t>(s[off + 1]) << 8));
}

uint32_t U32(const std::string& s, size_t off) {
  return U16(s, off) | (static_cast<uint32_t>(U16(s, off + 2)) << 16);
}

void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

void Set32(std::string& s, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[off + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

Bitmap NewMask(int width, int height) {
  Bitmap mask(width, height, pf1bit);
  mask.SetPalette({clBlack, clWhite});
  return mask;
}

void FromPng(const std::string& image, Bitmap& color, Bitmap& mask) {
  PngImage png;
  rtl::MemoryStream in(image);
  png.LoadFromStream(in);
  const int w = png.Width(), h = png.Height();
  color = Bitmap(w, h, pf32bit);
  mask = NewMask(w, h);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = png.Scanline(y);
    const uint8_t* alpha = png.AlphaScanline(y);
    uint8_t* dst = color.ScanLine(y);
    uint8_t* m = mask.ScanLine(y);
    std::memset(m, 0, static_cast<size_t>(mask.BytesPerLine()));
    for (int x = 0; x < w; ++x) {
      const uint8_t a = alpha ? alpha[x] : 255;
      std::memcpy(dst + 4 * x, src + 3 * x, 3);
      dst[4 * x + 3] = a;
      if (a == 0) m[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
}

// The image is a bitmap without file header whose height counts the colour
// rows and the mask rows together. The colour part, given a file header and
// its true height, goes through the BMP reader; the mask follows it.
void FromDib(const std::string& image, Bitmap& color, Bitmap& mask) {
  const uint32_t headerSize = U32(image, 0);
  const bool core = headerSize == 12;
  if (!core && (headerSize < 40 || headerSize > image.size())) Invalid("unknown bitmap header");
  int64_t width, fullHeight;
  int bits;
  uint32_t compression = 0, clrUsed = 0;
  if (core) {
    width = U16(image, 4);
    fullHeight = U16(image, 6);
    bits = U16(image, 10);
  } else {
    width = static_cast<int32_t>(U32(image, 4));
    fullHeight = static_cast<int32_t>(U32(image, 8));
    bits = U16(image, 14);
    compression = U32(image, 16);
    clrUsed = U32(image, 32);
  }
  const int64_t height = fullHeight / 2;
  if (width <= 0 || height <= 0) Invalid("bad size");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) Invalid("bad bit count");
  if (compression != 0 && compression != 3) Invalid("compressed bitmaps are not supported");
  CheckPictureSize(width, height);

  size_t colours = 0;
  if (bits <= 8) {
    colours = size_t{1} << bits;
    if (clrUsed && clrUsed < colours) colours = clrUsed;
  }
  size_t tableSize = colours * (core ? 3 : 4);
  if (compression == 3 && headerSize == 40) tableSize += 12;  // the three bit masks
  const size_t colourStart = headerSize + tableSize;
  const size_t xorStride = static_cast<size_t>((width * bits + 31) / 32) * 4;
  const size_t andStride = static_cast<size_t>((width + 31) / 32) * 4;
  const size_t xorSize = xorStride * static_cast<size_t>(height);
  const size_t andSize = andStride * static_cast<size_t>(height);
  if (colourStart > image.size() || xorSize + andSize > image.size() - colourStart) Invalid("data is truncated");

  std::string file;
  file.reserve(14 + colourStart + xorSize);
  file += "BM";
  Put32(file, static_cast<uint32_t>(14 + colourStart + xorSize));
  Put32(file, 0);
  Put32(file, static_cast<uint32_t>(14 + colourStart));
  file.append(image, 0, colourStart + xorSize);
  if (core) {
    file[14 + 6] = static_cast<char>(height);
    file[14 + 7] = static_cast<char>(height >> 8);
  } else {
    Set32(file, 14 + 8, static_cast<uint32_t>(height));
    Set32(file, 14 + 20, static_cast<uint32_t>(xorSize));
  }
  Bitmap decoded;
  rtl::MemoryStream in(std::move(file));
  decoded.LoadFromStream(in);

  const int w = static_cast<int>(width), h = static_cast<int>(height);
  const PixelFormat format = decoded.PixelFormat();
  if (format == pf32bit || format == pfCustom) {
    color = Bitmap(w, h, pf32bit);
    for (int y = 0; y < h; ++y) std::memcpy(color.ScanLine(y), decoded.ScanLine(y), static_cast<size_t>(w) * 4);
  } else {
    color = Bitmap(w, h, pf32bit);
    for (int y = 0; y < h; ++y) {
      uint8_t* dst = color.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        const Color c = decoded.Pixel(x, y);
        dst[4 * x] = GetBValue(c);
        dst[4 * x + 1] = GetGValue(c);
        dst[4 * x + 2] = GetRValue(c);
        dst[4 * x + 3] = 0;
      }
    }
  }

  mask = NewMask(w, h);
  const char* andBits = image.data() + colourStart + xorSize;
  for (int y = 0; y < h; ++y)
    std::memcpy(mask.ScanLine(y), andBits + andStride * static_cast<size_t>(h - 1 - y), andStride);
}

}  // namespace

Icon::Icon() : color_(std::make_unique<graphics::Bitmap>()), mask_(std::make_unique<graphics::Bitmap>()) {}

Icon::Icon(const Icon& other)
    : Graphic(other),
      data_(other.data_),
      color_(std::make_unique<graphics::Bitmap>(*other.color_)),
      mask_(std::make_unique<graphics::Bitmap>(*other.mask_)),
      cursor_(other.cursor_),
      hotX_(other.hotX_),
      hotY_(other.hotY_) {}

Icon& Icon::operator=(const Icon& other) {
  if (this != &other) {
    Icon copy(other);
    Graphic::operator=(copy);
    data_ = std::move(copy.data_);
    color_ = std::move(copy.color_);
    mask_ = std::move(copy.mask_);
    cursor_ = copy.cursor_;
    hotX_ = copy.hotX_;
    hotY_ = copy.hotY_;
  }
  return *this;
}

Icon::~Icon() = default;

int Icon::Width() const { return color_->Width(); }
int Icon::Height() const { return color_->Height(); }
bool Icon::Empty() const { return color_->Empty(); }

void Icon::LoadFromStream(rtl::Stream& stream) {
  std::string data = stream.ReadAll();
  // Directory: reserved 0, type (1 icon, 2 cursor), count; 16-byte entries.
  if (data.size() < 6 || U16(data, 0) != 0) Invalid("not an icon file");
  const uint16_t type = U16(data, 2);
  if (type != 1 && type != 2) Invalid("not an icon file");
  if (U16(data, 4) == 0) Invalid("the file holds no image");
  const uint32_t size = U32(data, 6 + 8);
  const uint32_t offset = U32(data, 6 + 12);
  if (offset > data.size() || size > data.size() - offset) Invalid("data is truncated");
  const std::string image = data.substr(offset, size);

  auto color = std::make_unique<graphics::Bitmap>();
  auto mask = std::make_unique<graphics::Bitmap>();
  static const char kPngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  if (image.size() >= 8 && std::memcmp(image.data(), kPngSignature, 8) == 0)
    FromPng(image, *color, *mask);
  else
    FromDib(image, *color, *mask);

  cursor_ = type == 2;
  hotX_ = cursor_ ? U16(data, 6 + 4) : 0;
  hotY_ = cursor_ ? U16(data, 6 + 6) : 0;
  data_ = std::move(data);
  color_ = std::move(color);
  mask_ = std::move(mask);
  modified_ = false;
}

void Icon::SaveToStream(rtl::Stream& stream) const {
  if (!data_.empty()) stream.WriteBytes(data_);
}

void Icon::Assign(const Graphic& source) {
  if (&source == this) return;
  if (auto* icon = dynamic_cast<const Icon*>(&source)) {
    *this = *icon;
    return;
  }
  Graphic::Assign(source);
}

bool Icon::AssignTo(Graphic& dest) const {
  auto* bitmap = dynamic_cast<graphics::Bitmap*>(&dest);
  if (!bitmap) return false;
  graphics::Bitmap result(*color_);
  const int w = result.Width(), h = result.Height();
  bool hasAlpha = false;
  for (int y = 0; y < h && !hasAlpha; ++y) {
    const uint8_t* row = result.ScanLine(y);
    for (int x = 0; x < w; ++x)
      if (row[4 * x + 3]) {
        hasAlpha = true;
        break;
      }
  }
  if (!hasAlpha)
    for (int y = 0; y < h; ++y) {
      uint8_t* row = result.ScanLine(y);
      const uint8_t* m = mask_->ScanLine(y);
      for (int x = 0; x < w; ++x) row[4 * x + 3] = (m[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    }
  if (!result.Empty()) result.SetAlphaFormat(afDefined);
  result.SetModified(false);
  *bitmap = std::move(result);
  return true;
}

std::unique_ptr<Graphic> Icon::NewSame() const { return std::make_unique<Icon>(); }

std::unique_ptr<Graphic> NewIcon() { return std::make_unique<Icon>(); }

}  // namespace graphics
