// BMP files in and out for Bitmap.
#include <bit>
#include <cstring>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace graphics {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

[[noreturn]] void Invalid() { throw InvalidGraphic(std::string_view("Bitmap image is not valid")); }

// Little-endian reads that never step outside the buffer.
class Bytes {
 public:
  Bytes(const std::string& s) : p_(reinterpret_cast<const uint8_t*>(s.data())), n_(s.size()) {}
  size_t Size() const { return n_; }
  const uint8_t* At(size_t off, size_t count) const {
    if (off > n_ || count > n_ - off) Invalid();
    return p_ + off;
  }
  uint16_t U16(size_t off) const {
    const uint8_t* q = At(off, 2);
    return static_cast<uint16_t>(q[0] | (q[1] << 8));
  }
  uint32_t U32(size_t off) const {
    const uint8_t* q = At(off, 4);
    return q[0] | (q[1] << 8) | (q[2] << 16) | (static_cast<uint32_t>(q[3]) << 24);
  }
  int32_t I32(size_t off) const { return static_cast<int32_t>(U32(off)); }

 private:
  const uint8_t* p_;
  size_t n_;
};

// A colour component described by a bit mask, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;
  explicit Channel(uint32_t m) : mask(m) {
    if (m) {
      shift = std::countr_zero(m);
      max = (uint64_t{m} >> shift);
    }
  }
  uint8_t Get(uint32_t v) const {
    if (!mask) return 0;
    return static_cast<uint8_t>(((v & mask) >> shift) * 255 / max);
  }
};

void Put32(std::string& out, uint32_t v) {
  char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
               static_cast<char>(v >> 24)};
  out.append(b, 4);
}
void Put16(std::string& out, uint16_t v) {
  char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
  out.append(b, 2);
}

void SetIndex(uint8_t* row, int bits, int64_t x, unsigned index) {
  if (bits == 8) {
    row[x] = static_cast<uint8_t>(index);
  } else {
    int shift = (x & 1) ? 0 : 4;
    row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & ~(0xF << shift)) | ((index & 0xF) << shift));
  }
}

// Run-length data of 4- or 8-bit files. Pixels the data skips stay index 0;
// runs past the right edge are clipped. Data ending cleanly between two
// commands counts as the end of the picture; a command cut short is an error.
void DecodeRle(const Bytes& src, size_t pos, size_t end, int bits, int width, int height,
               bool topDown, Bitmap& out) {
  int64_t x = 0, y = 0;
  auto put = [&](unsigned index) {
    if (x < width && y < height) SetIndex(out.ScanLine(static_cast<int>(topDown ? y : height - 1 - y)), bits, x, index);
    ++x;
  };
  while (y < height && pos + 2 <= end) {
    uint8_t a = *src.At(pos, 1), b = *src.At(pos + 1, 1);
    pos += 2;
    if (a > 0) {
      for (int i = 0; i < a; ++i) put(bits == 8 ? b : (i & 1) ? (b & 0xF) : (b >> 4));
      continue;
    }
    if (b == 0) {
      x = 0;
      ++y;
    } else if (b == 1) {
      return;
    } else if (b == 2) {
      if (pos + 2 > end) Invalid();
      x += *src.At(pos, 1);
      y += *src.At(pos + 1, 1);
      pos += 2;
    } else {
      size_t bytes = bits == 8 ? b : (b + 1u) / 2;
      bytes = (bytes + 1) & ~size_t{1};  // absolute runs are padded to 16 bits
      if (pos + bytes > end) Invalid();
      const uint8_t* q = src.At(pos, bytes);
      for (int i = 0; i < b; ++i) put(bits == 8 ? q[i] : (i & 1) ? (q[i / 2] & 0xF) : (q[i / 2] >> 4));
      pos += bytes;
    }
  }
  if (pos < end && pos + 2 > end && y < height) Invalid();
}

}  // namespace

void Bitmap::LoadFromStream(rtl::Stream& stream) {
  // The platform reads a bitmap to the end of the stream.
  const std::string data = stream.ReadAll();
  if (data.empty()) {
    FreeImage();
    return;
  }
  Bytes in(data);
  if (data.size() < 18 || data[0] != 'B' || data[1] != 'M') Invalid();
  const uint32_t offBits = in.U32(10);
  const uint32_t headerSize = in.U32(14);
  const bool core = headerSize == 12;
  if (!core && (headerSize < 40 || headerSize > data.size())) Invalid();

  int64_t width, height;
  int bits;
  uint32_t compression = kRgb, clrUsed = 0;
  int32_t xPpm = 0, yPpm = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  size_t paletteStart = 14 + headerSize;
  if (core) {
    width = in.U16(18);
    height = in.U16(20);
    bits = in.U16(24);
  } else {
    width = in.I32(18);
    height = in.I32(22);
    bits = in.U16(28);
    compression = in.U32(30);
    xPpm = in.I32(38);
    yPpm = in.I32(42);
    clrUsed = in.U32(46);
    // The 64-byte header of the older OS/2 format numbers its own
    // compressions from 3 on; those are not supported.
    if (headerSize == 64 && compression >= 3) Invalid();
    if (compression == kBitFields || compression == kAlphaBitFields) {
      int count = compression == kAlphaBitFields ? 4 : 3;
      if (headerSize >= 52) {
        for (int i = 0; i < 3; ++i) masks[i] = in.U32(54 + 4 * i);
        if (headerSize >= 56) masks[3] = in.U32(66);
      } else {
        for (int i = 0; i < count; ++i) masks[i] = in.U32(paletteStart + 4 * i);
        paletteStart += 4 * count;
      }
    }
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0) Invalid();
  CheckPictureSize(width, height);

  graphics::PixelFormat format;
  switch (compression) {
    case kRgb:
      switch (bits) {
        case 1: format = pf1bit; break;
        case 4: format = pf4bit; break;
        case 8: format = pf8bit; break;
        case 16: format = pf15bit; break;
        case 24: format = pf24bit; break;
        case 32: format = pf32bit; break;
        default: Invalid();
      }
      break;
    case kRle8:
      if (bits != 8) Invalid();
      format = pf8bit;
      break;
    case kRle4:
      if (bits != 4) Invalid();
      format = pf4bit;
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (bits == 16) {
        format = (masks[0] == 0x7C00 && masks[1] == 0x3E0 && masks[2] == 0x1F && !masks[3]) ? pf15bit
                 : (masks[0] == 0xF800 && masks[1] == 0x7E0 && masks[2] == 0x1F && !masks[3])
                     ? pf16bit
                     : pfCustom;
      } else if (bits == 32) {
        format = (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF &&
                  (masks[3] == 0 || masks[3] == 0xFF000000u))
                     ? pf32bit
                     : pfCustom;
      } else {
        Invalid();
      }
      break;
    default:
      Invalid();  // embedded JPEG/PNG and unknown compressions
  }

  // The colour table: the declared count, but never reaching into the bits
  // when the file says where they start (tables may be cut short).
  const size_t entrySize = core ? 3 : 4;
  size_t colours = 0;
  if (bits <= 8) {
    colours = size_t{1} << bits;
    if (clrUsed && clrUsed < colours) colours = clrUsed;
  }
  const bool offValid = offBits >= paletteStart && offBits < data.size();
  if (offValid && paletteStart + colours * entrySize > offBits)
    colours = (offBits - paletteStart) / entrySize;
  std::vector<Color> palette(colours);
  for (size_t i = 0; i < colours; ++i) {
    const uint8_t* q = in.At(paletteStart + i * entrySize, 3);
    palette[i] = RGB(q[2], q[1], q[0]);
  }
  size_t bitsStart = offValid ? offBits : paletteStart + (bits <= 8 ? colours : clrUsed) * entrySize;

  // Check that the bits are there before allocating: a short file may
  // claim a huge picture.
  const size_t srcStride = static_cast<size_t>(((width * bits + 31) / 32) * 4);
  const bool rle = compression == kRle4 || compression == kRle8;
  const uint8_t* src = rle ? nullptr : in.At(bitsStart, srcStride * static_cast<size_t>(height));

  Bitmap result;
  result.format_ = format == pfCustom ? pf32bit : format;
  result.palette_ = std::move(palette);
  result.Reallocate(static_cast<int>(width), static_cast<int>(height), result.format_, false);
  result.format_ = format;
  const int h = static_cast<int>(height);

  if (rle) {
    std::memset(result.pixels_.data(), 0, result.pixels_.size());
    size_t end = data.size();
    uint32_t sizeImage = in.U32(34);
    if (sizeImage && bitsStart + sizeImage < end) end = bitsStart + sizeImage;
    if (bitsStart > end) Invalid();
    DecodeRle(in, bitsStart, end, bits, static_cast<int>(width), h, topDown, result);
  } else {
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = src + srcStride * static_cast<size_t>(topDown ? y : h - 1 - y);
      uint8_t* dst = result.ScanLine(y);
      if (format != pfCustom) {
        std::memcpy(dst, row, srcStride);
        continue;
      }
      const Channel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
      for (int64_t x = 0; x < width; ++x) {
        uint32_t v = bits == 16 ? (row[2 * x] | (row[2 * x + 1] << 8))
                                : (row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16) |
                                   (static_cast<uint32_t>(row[4 * x + 3]) << 24));
        dst[4 * x] = b.Get(v);
        dst[4 * x + 1] = g.Get(v);
        dst[4 * x + 2] = r.Get(v);
        dst[4 * x + 3] = a.Get(v);
      }
    }
  }

  width_ = result.width_;
  height_ = result.height_;
  stride_ = result.stride_;
  format_ = result.format_;
  pixels_ = std::move(result.pixels_);
  palette_ = std::move(result.palette_);
  // A header that names the fourth byte alpha makes it straight alpha.
  if (format_ == pf32bit && masks[3] == 0xFF000000u) alphaFormat_ = afDefined;
  xPelsPerMeter_ = xPpm;
  yPelsPerMeter_ = yPpm;
  modified_ = false;
}

namespace {

// File header, 40-byte info header, the bit-field masks of pf16bit and the
// palette: everything before the rows.
std::string BmpHeaders(int width, int height, int64_t stride, int bits, bool masks, const std::vector<Color>& palette,
                       int32_t xPpm, int32_t yPpm) {
  const uint32_t colours = bits <= 8 ? static_cast<uint32_t>(palette.size()) : 0;
  const uint32_t maskBytes = masks ? 12 : 0;
  const uint32_t offBits = 14 + 40 + maskBytes + 4 * colours;
  const uint32_t imageSize = static_cast<uint32_t>(stride) * static_cast<uint32_t>(height);
  std::string out;
  out.reserve(offBits);
  out += "BM";
  Put32(out, offBits + imageSize);
  Put32(out, 0);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));  // positive: bottom-up rows
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(bits));
  Put32(out, maskBytes ? kBitFields : kRgb);
  Put32(out, imageSize);
  Put32(out, static_cast<uint32_t>(xPpm));
  Put32(out, static_cast<uint32_t>(yPpm));
  Put32(out, colours);
  Put32(out, 0);
  if (maskBytes) {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  for (uint32_t i = 0; i < colours; ++i) {
    Color c = palette[i];
    char q[4] = {static_cast<char>(GetBValue(c)), static_cast<char>(GetGValue(c)),
                 static_cast<char>(GetRValue(c)), 0};
    out.append(q, 4);
  }
  return out;
}

// Room for the whole file in a memory stream: its rows then land without
// the buffer moving.
void ReserveFor(rtl::Stream& stream, int64_t bytes) {
  if (auto* memory = dynamic_cast<rtl::MemoryStream*>(&stream)) memory->Reserve(memory->Position() + bytes);
}

}  // namespace

void Bitmap::SaveToStream(rtl::Stream& stream) const {
  if (Empty()) return;
  const int bits = BitsPerPixel();
  // Headers in one small block, then the rows straight from the pixels: a
  // copy of the whole file first would cost as much again.
  const std::string head =
      BmpHeaders(width_, height_, stride_, bits, format_ == pf16bit, palette_, xPelsPerMeter_, yPelsPerMeter_);
  ReserveFor(stream, static_cast<int64_t>(head.size()) + int64_t{stride_} * height_);
  stream.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));
  // The bytes past a row's pixels are written as zeros, whatever the
  // buffer holds there.
  const size_t used = (static_cast<size_t>(width_) * bits + 7) / 8;
  const size_t pad = static_cast<size_t>(stride_) - used;
  const char zeros[4] = {};
  for (int y = height_ - 1; y >= 0; --y) {
    const uint8_t* row = pixels_.data() + static_cast<size_t>(y) * stride_;
    stream.WriteBuffer(row, static_cast<int64_t>(used));
    if (pad) stream.WriteBuffer(zeros, static_cast<int64_t>(pad));
  }
}

void SaveBmpWithAlpha(const Bitmap& bitmap, rtl::Stream& stream) {
  if (bitmap.PixelFormat() != pf32bit || bitmap.AlphaFormat() != afDefined) {
    bitmap.SaveToStream(stream);
    return;
  }
  if (bitmap.Empty()) return;
  // File header and a 108-byte (version 4) info header with bit fields for
  // B, G, R, A bytes and the sRGB colour space; no palette.
  constexpr uint32_t kInfoSize = 108, kOffBits = 14 + kInfoSize;
  const int width = bitmap.Width(), height = bitmap.Height();
  const uint32_t imageSize = static_cast<uint32_t>(width) * 4u * static_cast<uint32_t>(height);
  std::string head;
  head += "BM";
  Put32(head, kOffBits + imageSize);
  Put32(head, 0);
  Put32(head, kOffBits);
  Put32(head, kInfoSize);
  Put32(head, static_cast<uint32_t>(width));
  Put32(head, static_cast<uint32_t>(height));
  Put16(head, 1);
  Put16(head, 32);
  Put32(head, kBitFields);
  Put32(head, imageSize);
  Put32(head, static_cast<uint32_t>(bitmap.XPelsPerMeter()));
  Put32(head, static_cast<uint32_t>(bitmap.YPelsPerMeter()));
  Put32(head, 0);
  Put32(head, 0);
  for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) Put32(head, mask);
  Put32(head, 0x73524742);  // 'sRGB'
  head.append(36 + 12, '\0');  // end points and gamma, unused with sRGB
  ReserveFor(stream, static_cast<int64_t>(head.size()) + int64_t{imageSize});
  stream.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));
  for (int y = height - 1; y >= 0; --y) stream.WriteBuffer(bitmap.ScanLine(y), int64_t{width} * 4);
}

BmpRowWriter::BmpRowWriter(rtl::Stream& stream, int width, int height, PixelFormat format)
    : stream_(stream), height_(height) {
  if (format != pf8bit && format != pf24bit && format != pf32bit)
    throw InvalidGraphicOperation(std::string_view("Invalid pixel format"));
  if (width <= 0 || height <= 0) throw InvalidGraphicOperation(std::string_view("Invalid bitmap size"));
  CheckPictureSize(width, height);
  const int bits = format == pf8bit ? 8 : format == pf24bit ? 24 : 32;
  stride_ = ((int64_t{width} * bits + 31) / 32) * 4;
  used_ = static_cast<size_t>(width) * static_cast<size_t>(bits / 8);
  static const std::vector<Color> none;
  const std::string head = BmpHeaders(width, height, stride_, bits, false, format == pf8bit ? GrayPalette256() : none, 0, 0);
  start_ = stream_.Position();
  offBits_ = static_cast<int64_t>(head.size());
  const int64_t end = start_ + offBits_ + stride_ * height;
  memory_ = dynamic_cast<rtl::MemoryStream*>(&stream_);
  if (memory_) {
    // The whole file's room at once: the rows then land in place, with no
    // row buffer between and no bytes moved as the stream grows.
    memory_->Reserve(end);
    stream_.WriteBuffer(head.data(), offBits_);
    if (memory_->Size() < end) memory_->SetSize(end);
  } else {
    stream_.WriteBuffer(head.data(), offBits_);
    row_.assign(static_cast<size_t>(stride_), 0);
  }
}

void BmpRowWriter::CheckRow(int y) const {
  if (y < 0 || y >= height_) throw InvalidGraphicOperation(std::string_view("Scan line index out of range"));
}

uint8_t* BmpRowWriter::Row(int y) {
  CheckRow(y);
  if (!memory_) return row_.data();
  auto* row = reinterpret_cast<uint8_t*>(memory_->Memory() + start_ + offBits_ + stride_ * (height_ - 1 - y));
  // The stream may hold older bytes here.
  std::fill(row + used_, row + stride_, uint8_t{0});
  return row;
}

void BmpRowWriter::WriteRow(int y) {
  CheckRow(y);
  if (memory_) return;
  stream_.SetPosition(start_ + offBits_ + stride_ * (height_ - 1 - y));
  stream_.WriteBuffer(row_.data(), stride_);
}

void BmpRowWriter::Finish() { stream_.SetPosition(start_ + offBits_ + stride_ * height_); }

}  // namespace graphics
