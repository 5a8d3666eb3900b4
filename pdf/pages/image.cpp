#include "pdf/pages/image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pdf/content/state.h"
#include "pdf/core/pd_document.h"
#include "pdf/filters/dct.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/filters/jpx.h"
#include "pdf/pages/page.h"
#include "pdf/pages/resource.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace pdf {

namespace {

// A 16.16 colour value as a byte: (v x 255 + 32768) >> 16, within 0..255.
uint8_t ToByte(TgtColorComp v) {
  return static_cast<uint8_t>(std::clamp<TgtColorComp>((v * 255 + 32768) >> 16, 0, 255));
}

int32_t IntValue(const TgtPDBaseObject* o, int32_t otherwise) {
  if (!o || !o->IsInteger()) return otherwise;
  const int64_t v = static_cast<const TgtPDInteger*>(o)->GetValue();
  return v < INT32_MIN || v > INT32_MAX ? otherwise : static_cast<int32_t>(v);
}

double NumberValue(const TgtPDBaseObject* o) {
  if (o && o->IsInteger()) return static_cast<double>(static_cast<const TgtPDInteger*>(o)->GetValue());
  if (o && o->IsReal()) return static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue());
  return 0;
}

// The colours of one image's samples, row by row: B, G, R bytes (and, when
// asked for, gray bytes) through its colour map. Where the image has one
// component of at most 8 bits, from a table per sample value; where its
// space is RGB, whose channels each follow one component, from a table per
// component.
class SampleColors {
 public:
  SampleColors(TgtPDImageColorMap& map, int32_t comps, bool needGray)
      : map_(map), comps_(comps), needGray_(needGray) {
    gray_ = !map.GetColorSpace();
    if (map.GetNumberOfBits() > 8 || !map.IsOk()) return;
    const int32_t values = 1 << map.GetNumberOfBits();
    if (comps_ == 1) {
      // Always 256 entries, those past the sample range repeating the last
      // one (as At clamps), so that every depth takes the row-wise road.
      needGray_ = true;
      table_.resize(256 * 4);
      for (int32_t v = 0; v < values; ++v) {
        const uint8_t sample = static_cast<uint8_t>(v);
        Compute(std::span<const uint8_t>(&sample, 1), 0, &table_[static_cast<size_t>(v) * 4]);
      }
      for (size_t v = static_cast<size_t>(values); v < 256; ++v)
        std::copy_n(&table_[static_cast<size_t>(values - 1) * 4], 4, &table_[v * 4]);
    } else if (comps_ == 3 && !needGray_ && ChannelWise(map.GetColorSpace())) {
      channels_.resize(static_cast<size_t>(values) * 3);
      for (int32_t v = 0; v < values; ++v) {
        const uint8_t samples[3] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)};
        uint8_t bgrg[4];
        Compute(std::span<const uint8_t>(samples, 3), 0, bgrg);
        // Table k holds the channel that component k gives: R, G, B.
        for (int k = 0; k < 3; ++k) channels_[static_cast<size_t>(k) * values + v] = bgrg[2 - k];
      }
      identity_ = values == 256;
      for (size_t i = 0; identity_ && i < channels_.size(); ++i) identity_ = channels_[i] == (i & 0xFF);
    }
  }

  // out: B, G, R and gray (0 unless asked for).
  void At(std::span<const uint8_t> row, int32_t x, uint8_t* out) const {
    if (!table_.empty()) {
      const size_t v = static_cast<size_t>(x) < row.size() ? row[static_cast<size_t>(x)] : 0;
      const uint8_t* t = &table_[std::min(v, table_.size() / 4 - 1) * 4];
      std::copy(t, t + 4, out);
      return;
    }
    if (!channels_.empty()) {
      const size_t at = static_cast<size_t>(x) * 3, values = channels_.size() / 3;
      for (int k = 0; k < 3; ++k) {
        const size_t v = at + k < row.size() ? std::min<size_t>(row[at + k], values - 1) : 0;
        out[2 - k] = channels_[k * values + v];
      }
      out[3] = 0;
      return;
    }
    Compute(row, x * comps_, out);
  }

  // Whether 8-bit RGB samples are the colour's own bytes (default decode).
  bool Identity() const { return identity_; }

  // Whether every sample's colour is a gray (B = G = R): from a table only.
  bool GraysOnly() const {
    if (table_.size() != 256 * 4) return false;
    for (size_t i = 0; i < table_.size(); i += 4)
      if (table_[i] != table_[i + 1] || table_[i] != table_[i + 2]) return false;
    return true;
  }

  // g(x, colour) for each pixel of a row, the colours as At gives them,
  // when a table of 8-bit samples covers the whole row; false otherwise.
  template <typename G>
  bool EachOfRow(std::span<const uint8_t> row, int32_t width, G g) const {
    const size_t w = static_cast<size_t>(width);
    if (table_.size() == 256 * 4 && row.size() >= w) {
      for (size_t x = 0; x < w; ++x) g(static_cast<int32_t>(x), &table_[size_t{row[x]} * 4]);
      return true;
    }
    if (identity_ && row.size() >= w * 3) {
      // Samples that are the colour's own bytes (8-bit RGB, default decode).
      const uint8_t* s = row.data();
      for (size_t x = 0; x < w; ++x, s += 3) {
        const uint8_t c[4] = {s[2], s[1], s[0], 0};
        g(static_cast<int32_t>(x), c);
      }
      return true;
    }
    if (channels_.size() == 256 * 3 && row.size() >= w * 3) {
      const uint8_t* t = channels_.data();
      const uint8_t* s = row.data();
      for (size_t x = 0; x < w; ++x, s += 3) {
        const uint8_t c[4] = {t[512 + s[2]], t[256 + s[1]], t[s[0]], 0};
        g(static_cast<int32_t>(x), c);
      }
      return true;
    }
    return false;
  }

 private:
  // Spaces whose red, green and blue each come from one component alone.
  static bool ChannelWise(const TgtPDColorSpace* cs) {
    if (!cs) return false;
    if (cs->GetMode() == csICCBased) cs = static_cast<const TgtPDICCBasedColorSpace*>(cs)->GetAlt();
    return cs && (cs->GetMode() == csDeviceRGB || cs->GetMode() == csCalRGB);
  }

  void Compute(std::span<const uint8_t> row, int32_t index, uint8_t* out) const {
    TgtColorComp gray = 0;
    if (needGray_ || gray_) map_.GetGray(row, index, gray);
    out[3] = ToByte(gray);
    if (gray_) {
      out[0] = out[1] = out[2] = out[3];
      return;
    }
    TgtRGB rgb;
    map_.GetRGB(row, index, rgb);
    out[0] = ToByte(rgb.B), out[1] = ToByte(rgb.G), out[2] = ToByte(rgb.R);
  }

  TgtPDImageColorMap& map_;
  int32_t comps_;
  bool needGray_;
  bool gray_ = false;
  std::vector<uint8_t> table_;
  std::vector<uint8_t> channels_;
  bool identity_ = false;  // channels_ gives every sample back as it is
};

// The rows of an image's decoded samples, from the start of its data, one
// byte per sample. Rows of 1, 2, 4 and 8 bits are read in one block each
// (8-bit rows are the data's bytes as they stand, the others unpacked); a
// row the data cuts short is filled with all bits set, as the sample reader
// fills it. A 1-bit row is padded to a multiple of 8 samples, as the
// reader's is.
class SampleRows {
 public:
  SampleRows(TgtPDStream& stream, int32_t width, int32_t comps, int32_t bits)
      : data_((stream.Reset(), stream.GetStream())), bits_(bits) {
    const int64_t samples = int64_t{width} * comps;
    if (data_ && (bits == 1 || bits == 2 || bits == 4 || bits == 8) && samples > 0 && samples <= INT32_MAX - 8) {
      row_.resize(static_cast<size_t>(bits == 1 ? (samples + 7) / 8 * 8 : samples));
      if (bits != 8) packed_.resize(static_cast<size_t>((samples * bits + 7) / 8));
      samples_ = static_cast<size_t>(samples);
    } else {
      reader_.emplace(data_, width, comps, bits);
    }
  }
  // The Flate windows of the data go back for the next image's decoder.
  ~SampleRows() {
    reader_.reset();
    ReleaseDecodeBuffers(data_);
  }
  SampleRows(const SampleRows&) = delete;
  SampleRows& operator=(const SampleRows&) = delete;
  std::span<const uint8_t> Next() {
    if (reader_) {
      const std::vector<uint8_t>& line = reader_->GetLine();
      return {line.data(), line.size()};
    }
    if (bits_ == 8) {
      const uint32_t got = data_->Read(row_.data(), static_cast<uint32_t>(row_.size()));
      std::fill(row_.begin() + got, row_.end(), 0xFF);
      return {row_.data(), row_.size()};
    }
    NextPacked();
    Unpack();
    return {row_.data(), row_.size()};
  }
  // The next row of 1-bit samples as the data packs them (first sample in
  // the top bit).
  const uint8_t* NextPacked() {
    const size_t size = packed_.size();
    const uint32_t got = data_->Read(packed_.data(), static_cast<uint32_t>(size));
    std::fill(packed_.begin() + got, packed_.begin() + static_cast<ptrdiff_t>(size), 0xFF);
    return packed_.data();
  }
  bool Packed() const { return !reader_ && bits_ == 1; }
  const uint8_t* PackedRow() const { return packed_.data(); }

 private:
  void Unpack() {
    uint8_t* out = row_.data();
    const uint8_t* in = packed_.data();
    if (bits_ == 1) {
      // Eight samples of a byte at once, from a table of their 0 and 1 bytes.
      static const std::array<uint64_t, 256> spread = [] {
        std::array<uint64_t, 256> t{};
        for (int v = 0; v < 256; ++v)
          for (int bit = 0; bit < 8; ++bit) t[v] |= uint64_t((v >> (7 - bit)) & 1) << (8 * bit);
        return t;
      }();
      for (size_t i = 0; i < packed_.size(); ++i) std::memcpy(out + 8 * i, &spread[in[i]], 8);
      return;
    }
    const int per = 8 / bits_;
    const uint8_t mask = static_cast<uint8_t>((1 << bits_) - 1);
    for (size_t x = 0; x < samples_; ++x)
      out[x] = static_cast<uint8_t>(in[x / per] >> (8 - bits_ * (1 + static_cast<int>(x % per))) & mask);
  }

  TgtStream* data_;
  int32_t bits_;
  std::optional<TgtPDImageStream> reader_;  // rows of 16 bits (their high bytes)
  std::vector<uint8_t> row_, packed_;
  size_t samples_ = 0;
};

void Stretch(const graphics::Bitmap& source, graphics::Bitmap& target) {
  std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(target);
  gdi::SetStretchBltMode(canvas->Handle(), gdi::COLORONCOLOR);
  canvas->StretchDraw(gdi::Rect{0, 0, target.Width(), target.Height()}, source);
}

// Averages blocks of fx x fy pixels of a picture handed over row by row,
// top row first, into the rows of a bitmap (fx and fy at most
// kMaxReduction, so that a block's sums fit 32 bits); the last blocks of a
// row or a column take what is left. Colours of pixels with straight alpha
// are weighted by it, so that transparent pixels lend the block none of
// their colour. Opaque: 32-bit rows whose alpha is 255 throughout, only
// their colour summed. GrayToColour: 8-bit rows written as opaque 32-bit
// pixels of that gray.
class BoxReducer {
 public:
  enum class Kind { Plain, Opaque, GrayToColour };
  BoxReducer(graphics::Bitmap& out, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t fx, int32_t fy,
             bool weighted, Kind kind = Kind::Plain)
      : out_(out), width_(width), height_(height), bpp_(bytesPerPixel), fx_(fx), fy_(fy),
        weighted_(weighted && bytesPerPixel == 4), kind_(weighted_ ? Kind::Plain : kind),
        outWidth_((width + fx - 1) / fx), sums_(static_cast<size_t>(outWidth_) * bytesPerPixel),
        row_(static_cast<size_t>(width) * bytesPerPixel) {}

  static int32_t Reduced(int32_t size, int32_t factor) { return (size + factor - 1) / factor; }

  // Where the next row goes.
  uint8_t* Row() { return row_.data(); }
  // A row's block sums added by the caller (one channel), then counted.
  uint32_t* Sums() { return sums_.data(); }
  void Added() {
    ++rows_;
    ++seen_;
    if (rows_ == fy_ || seen_ == height_) Emit();
  }
  void Add() { Add(row_.data()); }
  void Add(const uint8_t* row) {
    // Locals: the sums' stores may alias the members as far as the
    // compiler knows, which would reload them on every pixel.
    uint32_t* s = sums_.data();
    const int32_t width = width_, fx = fx_, bpp = bpp_, whole = width / fx * fx;
    if (weighted_) {
      for (int32_t x0 = 0; x0 < width; x0 += fx, s += 4) {
        const uint8_t* p = row + static_cast<size_t>(x0) * 4;
        const int32_t n = std::min(fx, width - x0);
        uint32_t b = 0, g = 0, r = 0, a = 0;
        for (int32_t k = 0; k < n; ++k, p += 4) b += p[0] * p[3], g += p[1] * p[3], r += p[2] * p[3], a += p[3];
        s[0] += b, s[1] += g, s[2] += r, s[3] += a;
      }
    } else if (bpp == 1) {
      const uint8_t* p = row;
      for (int32_t x0 = 0; x0 < whole; x0 += fx, ++s) {
        uint32_t v = 0;
        for (int32_t k = 0; k < fx; ++k) v += p[k];
        p += fx;
        *s += v;
      }
      for (int32_t x = whole; x < width; ++x) *s += *p++;
    } else if (bpp == 4) {
      // Four channels of whole blocks, then the last block's part; the
      // opaque kind leaves the alpha sums alone.
      // A block's channels are summed two to a word, in 16-bit lanes (at
      // most 256 x 255 each): B and R, G and A.
      const uint8_t* p = row;
      const uint32_t withAlpha = kind_ == Kind::Opaque ? 0 : 1;
      for (int32_t x0 = 0; x0 < whole; x0 += fx, s += 4) {
        uint32_t br = 0, ga = 0;
        for (int32_t k = 0; k < fx; ++k, p += 4) {
          uint32_t v;
          std::memcpy(&v, p, 4);
          br += v & 0x00FF00FFu, ga += v >> 8 & 0x00FF00FFu;
        }
        s[0] += br & 0xFFFF, s[1] += ga & 0xFFFF, s[2] += br >> 16, s[3] += (ga >> 16) * withAlpha;
      }
      for (int32_t x = whole; x < width; ++x, p += 4) s[0] += p[0], s[1] += p[1], s[2] += p[2], s[3] += p[3] * withAlpha;
    } else {
      for (int32_t x0 = 0; x0 < width; x0 += fx, s += bpp) {
        const uint8_t* p = row + static_cast<size_t>(x0) * bpp;
        const int32_t n = std::min(fx, width - x0);
        for (int32_t k = 0; k < n; ++k, p += bpp)
          for (int32_t c = 0; c < bpp; ++c) s[c] += p[c];
      }
    }
    ++rows_;
    ++seen_;
    if (rows_ == fy_ || seen_ == height_) Emit();
  }

 private:
  // (sum + n / 2) / n for the plain sums (below 2^24, n at most 2^16) by a
  // multiplication: exact, as sum x n stays below 2^40.
  struct Divider {
    explicit Divider(uint32_t n) : n_(n), m_((uint64_t{1} << 40) / n + 1) {}
    uint8_t operator()(uint32_t sum) const { return static_cast<uint8_t>(((sum + n_ / 2) * m_) >> 40); }
    uint32_t n_;
    uint64_t m_;
  };

  void Emit() {
    uint8_t* o = out_.ScanLine(outY_++);
    const uint32_t* s = sums_.data();
    const Divider full(static_cast<uint32_t>(fx_ * rows_));
    for (int32_t x0 = 0; x0 < width_; x0 += fx_, s += bpp_) {
      const uint32_t n = static_cast<uint32_t>(std::min(fx_, width_ - x0) * rows_);
      if (weighted_) {
        const uint32_t a = s[3];
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(a ? (s[c] + a / 2) / a : 0);
        o[3] = static_cast<uint8_t>((a + n / 2) / n);
        o += 4;
        continue;
      }
      const Divider edge(n);
      const Divider& d = n == full.n_ ? full : edge;
      if (kind_ == Kind::GrayToColour) {
        o[0] = o[1] = o[2] = d(s[0]), o[3] = 255;
        o += 4;
      } else if (kind_ == Kind::Opaque) {
        o[0] = d(s[0]), o[1] = d(s[1]), o[2] = d(s[2]), o[3] = 255;
        o += 4;
      } else {
        for (int32_t c = 0; c < bpp_; ++c) o[c] = d(s[c]);
        o += bpp_;
      }
    }
    std::fill(sums_.begin(), sums_.end(), 0u);
    rows_ = 0;
  }

  graphics::Bitmap& out_;
  int32_t width_, height_, bpp_, fx_, fy_;
  bool weighted_;
  Kind kind_;
  int32_t outWidth_;
  std::vector<uint32_t> sums_;
  std::vector<uint8_t> row_;
  int32_t rows_ = 0, seen_ = 0, outY_ = 0;
};

}  // namespace

void ReduceBitmap(graphics::Bitmap& Bitmap, int32_t FactorX, int32_t FactorY) {
  FactorX = std::clamp(FactorX, 1, kMaxReduction);
  FactorY = std::clamp(FactorY, 1, kMaxReduction);
  if (Bitmap.Empty() || (FactorX == 1 && FactorY == 1)) return;
  // Palette indices average only where the palette is the gray ramp.
  const graphics::PixelFormat pf = Bitmap.PixelFormat();
  if (pf == graphics::pf8bit ? Bitmap.Palette() != graphics::GrayPalette256()
                             : pf != graphics::pf24bit && pf != graphics::pf32bit)
    Bitmap.SetPixelFormat(graphics::pf32bit);
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  const int32_t bpp = Bitmap.BitsPerPixel() / 8;
  graphics::Bitmap out(BoxReducer::Reduced(w, FactorX), BoxReducer::Reduced(h, FactorY), Bitmap.PixelFormat());
  if (Bitmap.PixelFormat() == graphics::pf8bit) out.SetPalette(Bitmap.Palette());
  out.SetAlphaFormat(Bitmap.AlphaFormat());
  BoxReducer reducer(out, w, h, bpp, FactorX, FactorY, Bitmap.AlphaFormat() == graphics::afDefined);
  for (int32_t y = 0; y < h; ++y) reducer.Add(Bitmap.ScanLine(y));
  Bitmap = std::move(out);
}

namespace {

// Channel c (0..255) of a colour premultiplied against the matte m (0..1)
// with alpha a > 0, back to its own value.
uint8_t Unmultiply(uint8_t c, double m, uint8_t a) {
  const double v = m * 255 + (c - m * 255) * 255 / a;
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

// The conversions of one image; each reads the samples from the start.
class ImageConverter {
 public:
  explicit ImageConverter(TgtPDImage& image) : image_(image) {}

  bool Prepare() {
    width_ = image_.Width();
    height_ = image_.Height();
    stream_ = image_.Stream();
    if (width_ <= 0 || height_ <= 0 || !stream_) return false;
    graphics::CheckPictureSize(width_, height_);
    map_ = image_.ColorMap();
    TgtPDColorSpace* cs = image_.ColorSpace();
    comps_ = cs ? cs->GetNoOfComps() : 1;
    if (cs && cs->GetMode() == csIndexed) {
      const TgtPDColorSpace* base = static_cast<TgtPDIndexedColorSpace*>(cs)->GetBase();
      baseComps_ = base ? base->GetNoOfComps() : 1;
    }
    bits_ = map_->GetNumberOfBits();
    // A sample reader of 16 bits hands out the high byte.
    readBits_ = image_.BitsPerComponent() == 16 ? 16 : bits_;
    return true;
  }

  bool OneBitGray() const { return bits_ == 1 && map_->GetNumberOfPixelComps() == 1 && baseComps_ == 1; }
  bool IsJpx() { return image_.ImageType() == stJPX; }

  // The conversions SaveToBitmap chooses from.
  enum class Road { Jpx, StencilMask, SoftMask, Stencil, Gray, Colour, ColorKey };

  // The conversion for the image; Gray only for the BMP file.
  Road Choose(bool forFile) {
    image_.FHasImageMask = image_.ImageMask();
    if (IsJpx() && !image_.ImageMask()) {
      if (image_.Mask()) return Road::StencilMask;
      if (image_.SoftMask()) return Road::SoftMask;
      return Road::Jpx;
    }
    if (OneBitGray()) {
      if (image_.ImageMask()) return Road::Stencil;
      return forFile ? Road::Gray : Road::Colour;
    }
    if (image_.Mask()) return Road::StencilMask;
    if (image_.HasColorKeyMask()) return Road::ColorKey;
    if (image_.SoftMask()) return Road::SoftMask;
    return Road::Colour;
  }

  void Convert(graphics::Bitmap& out, Road road) {
    switch (road) {
      case Road::Jpx: return Jpx(out, true);
      case Road::StencilMask: return StencilMask(out);
      case Road::SoftMask: return SoftMask(out);
      case Road::Stencil: return Stencil(out);
      case Road::Gray: return Gray(out);
      case Road::Colour: return Colour(out);
      case Road::ColorKey: return ColorKey(out);
    }
  }

  // The BMP file of a road that needs no whole bitmap (Gray, and Colour of
  // an image that is not JPEG 2000), written row by row as the samples
  // come; false, with nothing written, for the other roads. A conversion
  // that fails half way leaves nothing of its file behind.
  bool WriteRows(Road road, rtl::Stream& out, bool withAlpha) {
    if (road != Road::Gray && (road != Road::Colour || IsJpx())) return false;
    const int64_t start = out.Position();
    try {
      if (road == Road::Gray) {
        graphics::BmpRowWriter w(out, width_, height_, graphics::pf8bit);
        ForEachPixel([](int32_t, const uint8_t* c, uint8_t* p) { p[0] = c[3]; }, w, 1, true);
      } else if (withAlpha) {
        graphics::BmpRowWriter w(out, width_, height_, graphics::pf32bit);
        ForEachPixel([](int32_t, const uint8_t* c, uint8_t* p) { p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255; },
                     w, 4);
      } else {
        graphics::BmpRowWriter w(out, width_, height_, graphics::pf24bit);
        ForEachPixel([](int32_t, const uint8_t* c, uint8_t* p) { p[0] = c[0], p[1] = c[1], p[2] = c[2]; }, w, 3);
      }
    } catch (...) {
      out.SetSize(start);
      throw;
    }
    return true;
  }

  // A 24-bit BMP file of Colour.
  void Colour24(rtl::Stream& out) {
    if (WriteRows(Road::Colour, out, false)) return;
    graphics::Bitmap bitmap;
    Colour(bitmap, false);
    bitmap.SaveToStream(out);
  }

  // Whether the road's bitmap can be reduced as its rows are decoded.
  bool ReducesRows(Road road) { return road == Road::Stencil || road == Road::Gray || (road == Road::Colour && !IsJpx()); }
  // Rows and columns averaged in blocks of fx x fy as they are decoded (by
  // the roads ReducesRows names).
  void SetReduction(int32_t fx, int32_t fy) {
    fx_ = std::clamp(fx, 1, kMaxReduction);
    fy_ = std::clamp(fy, 1, kMaxReduction);
  }

  void Gray(graphics::Bitmap& out) {
    out = NewBitmap(graphics::pf8bit);
    ForEachPixel([&](int32_t, const uint8_t* c, uint8_t* p) { p[0] = c[3]; }, out, 1, true);
  }

  // 32 bits with alpha 255, or 24 bits.
  void Colour(graphics::Bitmap& out, bool withAlpha = true) {
    if (IsJpx()) return Jpx(out, withAlpha);
    out = NewBitmap(withAlpha ? graphics::pf32bit : graphics::pf24bit);
    if (withAlpha && (fx_ > 1 || fy_ > 1) && comps_ == 1 && SampleColors(*map_, comps_, false).GraysOnly()) {
      // A gray image is averaged as one channel and widened as it is emitted.
      if (readBits_ == 1) return OneBitGrayReduced(out);
      ForEachPixel([](int32_t, const uint8_t* c, uint8_t* p) { p[0] = c[0]; }, out, 1, false,
                   BoxReducer::Kind::GrayToColour);
    }
    else if (withAlpha && (fx_ > 1 || fy_ > 1) && comps_ == 3 && readBits_ == 8 &&
             SampleColors(*map_, comps_, false).Identity())
      RgbReduced(out);
    else if (withAlpha)
      ForEachPixel([](int32_t, const uint8_t* c, uint8_t* p) { p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255; },
                   out, 4, false, BoxReducer::Kind::Opaque);
    else
      ForEachPixel([](int32_t, const uint8_t* c, uint8_t* p) { p[0] = c[0], p[1] = c[1], p[2] = c[2]; }, out, 3);
  }

  void Stencil(graphics::Bitmap& out) {
    TgtRGB fill;
    if (image_.State()) fill = image_.State()->GetFillRGB();
    const uint8_t b = ToByte(fill.B), g = ToByte(fill.G), r = ToByte(fill.R);
    out = NewBitmap(graphics::pf32bit);
    out.SetAlphaFormat(graphics::afDefined);  // before the rows: a reduction weighs colours by it
    ForEachPixel(
        [&](int32_t, const uint8_t* c, uint8_t* p) {
          if (c[3] != 0) p[0] = p[1] = p[2] = c[3], p[3] = 0;
          else p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
        },
        out, 4, true);
  }

  void ColorKey(graphics::Bitmap& out) {
    const TgtColorKeyRange& k = image_.ColorKeyRange();
    const auto in = [&](int i, double v) { return v >= k.MinRange[i] && v <= k.MaxRange[i]; };
    out = graphics::Bitmap(width_, height_, graphics::pf32bit);
    SampleRows rows(*stream_, width_, comps_, readBits_);
    SampleColors colors(*map_, comps_, false);
    for (int32_t y = 0; y < height_; ++y) {
      std::span<const uint8_t> row = rows.Next();
      uint8_t* p = out.ScanLine(y);
      for (int32_t x = 0; x < width_; ++x, p += 4) {
        uint8_t c[4];
        colors.At(row, x, c);
        p[0] = c[0], p[1] = c[1], p[2] = c[2];
        bool keyed = false;
        if (comps_ == 3) {
          keyed = in(0, c[2]) && in(1, c[1]) && in(2, c[0]);
        } else if (comps_ == 4) {
          TgtCMYK cmyk;
          map_->GetCMYK(row, x * comps_, cmyk);
          keyed = in(0, ToByte(cmyk.C)) && in(1, ToByte(cmyk.M)) && in(2, ToByte(cmyk.Y)) && in(3, ToByte(cmyk.K));
        } else if (comps_ == 1) {
          keyed = static_cast<size_t>(x) < row.size() && in(0, row[static_cast<size_t>(x)]);
        }
        p[3] = keyed ? 0 : 255;
      }
    }
    out.SetAlphaFormat(graphics::afDefined);
    image_.FHasImageMask = true;
  }

  void StencilMask(graphics::Bitmap& out) {
    graphics::Bitmap mask;
    image_.Mask()->SaveToBitmap(mask);
    if (mask.Empty() || mask.BitsPerPixel() != 32) return Colour(out);
    const int32_t mw = mask.Width(), mh = mask.Height();
    if (IsJpx() || mw != width_ || mh != height_) {
      graphics::Bitmap own;
      Colour(own);
      if (own.PixelFormat() != graphics::pf32bit) own.SetPixelFormat(graphics::pf32bit);
      own.SetAlphaFormat(graphics::afIgnored);
      out = graphics::Bitmap(mw, mh, graphics::pf32bit);
      if (own.Width() == mw && own.Height() == mh) out = own;
      else Stretch(own, out);
      for (int32_t y = 0; y < mh; ++y) {
        uint8_t* p = out.ScanLine(y);
        const uint8_t* m = mask.ScanLine(y);
        for (int32_t x = 0; x < mw; ++x) p[4 * x + 3] = m[4 * x + 3] ? 255 : 0;
      }
    } else {
      out = std::move(mask);
      ForEachPixel(
          [](int32_t, const uint8_t* c, uint8_t* p) { p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = p[3] ? 255 : 0; },
          out, 4);
    }
    out.SetAlphaFormat(graphics::afDefined);
    image_.FHasImageMask = true;
  }

  // Alpha is the soft mask's gray, its /Decode applied: the mask bitmap's
  // blue byte.
  void SoftMask(graphics::Bitmap& out) {
    TgtPDImage* soft = image_.SoftMask();
    graphics::Bitmap mask;
    soft->SaveToBitmap(mask);
    if (mask.Empty()) return Colour(out);
    if (mask.PixelFormat() != graphics::pf32bit) mask.SetPixelFormat(graphics::pf32bit);
    const int32_t mw = mask.Width(), mh = mask.Height();
    Colour(out);
    if (out.PixelFormat() != graphics::pf32bit) out.SetPixelFormat(graphics::pf32bit);
    if (out.Width() != mw || out.Height() != mh) {
      graphics::Bitmap own = std::move(out);
      own.SetAlphaFormat(graphics::afIgnored);
      out = graphics::Bitmap(mw, mh, graphics::pf32bit);
      Stretch(own, out);
    }
    const bool matte = image_.IsSMaskMatteColor();
    const std::array<double, 4>& m = soft->SMaskMatteColour();
    for (int32_t y = 0; y < mh; ++y) {
      uint8_t* p = out.ScanLine(y);
      const uint8_t* a = mask.ScanLine(y);
      for (int32_t x = 0; x < mw; ++x, p += 4) {
        const uint8_t alpha = a[4 * x];
        p[3] = alpha;
        if (matte && alpha != 0) {
          p[0] = Unmultiply(p[0], m[2], alpha);
          p[1] = Unmultiply(p[1], m[1], alpha);
          p[2] = Unmultiply(p[2], m[0], alpha);
        }
      }
    }
    out.SetAlphaFormat(graphics::afDefined);
    image_.FHasImageMask = true;
  }

  // The JPEG 2000 decoder's picture; withAlpha: 32 bits, alpha 255 unless
  // the picture brings its own.
  void Jpx(graphics::Bitmap& out, bool withAlpha) {
    auto* jpx = dynamic_cast<TgtJPXStream*>(stream_->GetStream());
    if (!jpx) {
      out = graphics::Bitmap();
      return;
    }
    rtl::MemoryStream decoded;
    jpx->GetDecodedStream(decoded);
    out = graphics::Bitmap();
    out.LoadFromStream(decoded);
    const bool ownAlpha = out.PixelFormat() == graphics::pf32bit;
    if (!withAlpha) {
      out.SetPixelFormat(graphics::pf24bit);
      return;
    }
    if (ownAlpha) {
      out.SetAlphaFormat(graphics::afDefined);
      image_.FHasImageMask = true;
      return;
    }
    out.SetPixelFormat(graphics::pf32bit);
    for (int32_t y = 0; y < out.Height(); ++y) {
      uint8_t* p = out.ScanLine(y);
      for (int32_t x = 0; x < out.Width(); ++x) p[4 * x + 3] = 255;
    }
  }

  // A reduced 8-bit RGB image whose samples are its colours (out made by
  // Colour): the blocks are summed straight off the sample rows.
  void RgbReduced(graphics::Bitmap& out) {
    SampleRows rows(*stream_, width_, comps_, readBits_);
    BoxReducer reducer(out, width_, height_, 4, fx_, fy_, false, BoxReducer::Kind::Opaque);
    const int32_t width = width_, fx = fx_;
    for (int32_t y = 0; y < height_; ++y) {
      const std::span<const uint8_t> row = rows.Next();
      const uint8_t* p = row.data();
      uint32_t* s = reducer.Sums();
      for (int32_t x0 = 0; x0 < width; x0 += fx, s += 4) {
        const int32_t n = std::min(fx, width - x0);
        uint32_t r = 0, g = 0, b = 0;
        for (int32_t k = 0; k < n; ++k, p += 3) r += p[0], g += p[1], b += p[2];
        s[0] += b, s[1] += g, s[2] += r;
      }
      reducer.Added();
    }
  }

  // A reduced 1-bit gray image (out made by Colour): a block's sum is its
  // count of set bits times the one gray plus the rest times the other,
  // counted off the packed rows a byte at a time, where blocks and bytes
  // line up (a block within a byte, or whole bytes); others are unpacked.
  void OneBitGrayReduced(graphics::Bitmap& out) {
    const int32_t fx = fx_;
    std::optional<SampleRows> packed;
    if (8 % fx == 0 || fx % 8 == 0) packed.emplace(*stream_, width_, comps_, readBits_);
    if (!packed || !packed->Packed()) {
      packed.reset();
      ForEachPixel([](int32_t, const uint8_t* c, uint8_t* p) { p[0] = c[0]; }, out, 1, false,
                   BoxReducer::Kind::GrayToColour);
      return;
    }
    SampleColors colors(*map_, comps_, false);
    uint8_t c0[4], c1[4];
    const uint8_t zero = 0, one = 1;
    colors.At(std::span<const uint8_t>(&zero, 1), 0, c0);
    colors.At(std::span<const uint8_t>(&one, 1), 0, c1);
    const uint32_t g0 = c0[0], g1 = c1[0];
    static const std::array<uint8_t, 256> ones = [] {
      std::array<uint8_t, 256> t{};
      for (int v = 0; v < 256; ++v) t[v] = static_cast<uint8_t>(t[v / 2] + (v & 1));
      return t;
    }();
    SampleRows& rows = *packed;
    BoxReducer reducer(out, width_, height_, 1, fx, fy_, false, BoxReducer::Kind::GrayToColour);
    const int32_t whole = width_ / fx * fx;
    const uint32_t full = static_cast<uint32_t>(fx) * g0;
    const uint32_t step = g1 - g0;  // modulo 2^32: the sums come out right either way
    for (int32_t y = 0; y < height_; ++y) {
      const uint8_t* bits = rows.NextPacked();
      uint32_t* s = reducer.Sums();
      if (fx < 8) {
        const int per = 8 / fx;
        const uint32_t mask = (1u << fx) - 1;
        for (int32_t x0 = 0; x0 < whole; x0 += 8, ++bits)
          for (int j = 0; j < per && x0 + j * fx < whole; ++j, ++s)
            *s += full + ones[(*bits >> (8 - fx * (j + 1))) & mask] * step;
      } else {
        for (int32_t x0 = 0; x0 < whole; x0 += fx, ++s) {
          uint32_t n = 0;
          for (int32_t k = 0; k < fx / 8; ++k) n += ones[*bits++];
          *s += full + n * step;
        }
      }
      // The last block's part, bit by bit.
      const uint8_t* row = rows.PackedRow();
      for (int32_t x = whole; x < width_; ++x) *s += (row[x >> 3] >> (7 - (x & 7)) & 1) ? g1 : g0;
      reducer.Added();
    }
  }

  TgtPDStream* Stream() const { return stream_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Comps() const { return comps_; }

 private:
  // The bitmap a road fills (every pixel: it is not filled white first), of
  // the reduced size while reducing.
  graphics::Bitmap NewBitmap(graphics::PixelFormat format) const {
    return graphics::Bitmap::Unfilled(BoxReducer::Reduced(width_, fx_), BoxReducer::Reduced(height_, fy_), format);
  }

  // f(x, colour B G R gray, pixel) over every pixel of out, in order: into
  // a bitmap's rows (through a reducer's row while reducing), or into a
  // file writer's row buffer, each row written when done.
  template <typename F>
  void ForEachPixel(F f, graphics::Bitmap& out, int32_t bytesPerPixel, bool needGray = false,
                    BoxReducer::Kind kind = BoxReducer::Kind::Plain) {
    if (fx_ > 1 || fy_ > 1) {
      BoxReducer reducer(out, width_, height_, bytesPerPixel, fx_, fy_, out.AlphaFormat() == graphics::afDefined,
                         kind);
      ForEachPixel(f, [&](int32_t) { return reducer.Row(); }, [&](int32_t) { reducer.Add(); }, bytesPerPixel, needGray);
      return;
    }
    ForEachPixel(f, [&](int32_t y) { return out.ScanLine(y); }, [](int32_t) {}, bytesPerPixel, needGray);
  }
  template <typename F>
  void ForEachPixel(F f, graphics::BmpRowWriter& out, int32_t bytesPerPixel, bool needGray = false) {
    ForEachPixel(f, [&](int32_t y) { return out.Row(y); }, [&](int32_t y) { out.WriteRow(y); }, bytesPerPixel, needGray);
    out.Finish();
  }
  template <typename F, typename RowAt, typename RowDone>
  void ForEachPixel(F f, RowAt rowAt, RowDone rowDone, int32_t bytesPerPixel, bool needGray) {
    SampleRows rows(*stream_, width_, comps_, readBits_);
    SampleColors colors(*map_, comps_, needGray);
    for (int32_t y = 0; y < height_; ++y) {
      std::span<const uint8_t> row = rows.Next();
      uint8_t* const out = rowAt(y);
      const bool whole =
          colors.EachOfRow(row, width_, [&](int32_t x, const uint8_t* c) { f(x, c, out + size_t(x) * bytesPerPixel); });
      uint8_t* p = out;
      for (int32_t x = 0; !whole && x < width_; ++x, p += bytesPerPixel) {
        uint8_t c[4];
        colors.At(row, x, c);
        f(x, c, p);
      }
      rowDone(y);
    }
  }

  TgtPDImage& image_;
  TgtPDStream* stream_ = nullptr;
  TgtPDImageColorMap* map_ = nullptr;
  int32_t width_ = 0, height_ = 0, comps_ = 1, baseComps_ = 1, bits_ = 1, readBits_ = 1;
  int32_t fx_ = 1, fy_ = 1;
};

// ---- the image view ---------------------------------------------------------

TgtPDImage::TgtPDImage(TgtPDDocument* AParentDoc, TgtPDElement* AResource, TgtPDBaseObject* ABaseObject)
    : TgtPDXObject(AParentDoc, AResource, ABaseObject) {
  FSubType = xtImage;
  Decode.fill(-1);
}

TgtPDImage::~TgtPDImage() = default;

TgtPDStream* TgtPDImage::Stream() const {
  return FBaseObject && FBaseObject->IsStream() ? static_cast<TgtPDStream*>(FBaseObject) : nullptr;
}

TgtPDBaseObject* TgtPDImage::Entry(const char* key, const char* abbreviation) const {
  const TgtPDDictionary* d = Dict();
  if (!d) return nullptr;
  TgtPDBaseObject* o = d->LookUp(key);
  return o ? o : d->LookUp(abbreviation);
}

int32_t TgtPDImage::Width() {
  if (FWidth != -1) return FWidth;
  if (!Stream()) return -1;
  FWidth = IntValue(Entry("Width", "W"), 0);
  return FWidth;
}

int32_t TgtPDImage::Height() {
  if (FHeight != -1 || !Stream()) return FHeight;
  FHeight = IntValue(Entry("Height", "H"), -1);
  return FHeight;
}

int32_t TgtPDImage::BitsPerComponent() {
  if (FBitsPerComponent != -1) return FBitsPerComponent;
  FBitsPerComponent = IntValue(Entry("BitsPerComponent", "BPC"), -1);
  if (FBitsPerComponent == -1 && ImageMask()) FBitsPerComponent = 1;
  return FBitsPerComponent;
}

bool TgtPDImage::ImageMask() {
  if (FImageMask == -1) {
    const TgtPDBaseObject* o = Entry("ImageMask", "IM");
    FImageMask = o && o->IsBoolean() && static_cast<const TgtPDBoolean*>(o)->GetValue() ? 1 : 0;
  }
  return FImageMask == 1;
}

TgtPDColorSpace* TgtPDImage::NamedResourceColorSpace(const std::string& name) {
  TgtPDResource* resources = dynamic_cast<TgtPDResource*>(FParentElement);
  if (auto* page = dynamic_cast<TgtPDPage*>(FParentElement)) resources = page->Resource();
  const TgtPDDictionary* spaces = resources ? resources->GetSubDictionary(resColorSpace) : nullptr;
  TgtPDBaseObject* entry = spaces ? spaces->LookUp(name) : nullptr;
  if (!entry) return nullptr;
  FOwnColorSpace = TgtPDColorSpace::MakeColorSpace(entry, name);
  return FOwnColorSpace.get();
}

TgtPDColorSpace* TgtPDImage::ColorSpace() {
  if (FColorSpace) return FColorSpace;
  TgtPDBaseObject* o = Entry("ColorSpace", "CS");
  if (!o) return nullptr;
  FOwnColorSpace = TgtPDColorSpace::MakeColorSpace(o, "");
  FColorSpace = FOwnColorSpace.get();
  if (!FColorSpace && o->IsName()) {
    FColorSpaceFromResources = true;
    FColorSpace = NamedResourceColorSpace(static_cast<TgtPDName*>(o)->GetValue());
  }
  return FColorSpace;
}

TgtPDImageColorMap* TgtPDImage::ColorMap() {
  if (!FColorMap) {
    const int32_t bits = BitsPerComponent() == 16 ? 8 : BitsPerComponent();
    FColorMap = std::make_unique<TgtPDImageColorMap>(bits, Entry("Decode", "D"), ColorSpace());
  }
  return FColorMap.get();
}

TgtStreamType TgtPDImage::ImageType() {
  TgtPDStream* s = Stream();
  return s && s->GetStream() ? s->GetStream()->GetType() : stWeird;
}

TgtPDImage* TgtPDImage::Mask() {
  if (FMaskRead) return FMask.get();
  FMaskRead = true;
  TgtPDBaseObject* o = Entry("Mask", "Mask");
  if (o && o->IsStream()) {
    FMask = std::make_unique<TgtPDImage>(Document(), FParentElement, o);
    FMask->SetState(FState);
  } else if (o && o->IsArray()) {
    const auto* a = static_cast<const TgtPDArray*>(o);
    for (int32_t i = 0; i < 4 && 2 * i + 1 < a->GetLength(); ++i) {
      FColorKeyRange.MinRange[i] = NumberValue(a->Get(2 * i));
      FColorKeyRange.MaxRange[i] = NumberValue(a->Get(2 * i + 1));
    }
    FHasColorKeyMask = true;
  }
  return FMask.get();
}

bool TgtPDImage::HasColorKeyMask() {
  Mask();
  return FHasColorKeyMask;
}

TgtPDImage* TgtPDImage::SoftMask() {
  if (FSoftMaskRead) return FSoftMask.get();
  FSoftMaskRead = true;
  TgtPDBaseObject* o = Entry("SMask", "SMask");
  if (!o || !o->IsStream()) return nullptr;
  FSoftMask = std::make_unique<TgtPDImage>(Document(), FParentElement, o);
  FSoftMask->SetState(FState);
  // A soft mask's own masks are not read: one naming itself (or its
  // image) would recurse without end.
  FSoftMask->FSoftMaskRead = true;
  FSoftMask->FMaskRead = true;
  if (const TgtPDBaseObject* matte = FSoftMask->Entry("Matte", "Matte"); matte && matte->IsArray()) {
    const auto* a = static_cast<const TgtPDArray*>(matte);
    for (int32_t i = 0; i < 4 && i < a->GetLength(); ++i) FSoftMask->FSMaskMatteColour[i] = NumberValue(a->Get(i));
    FIsSMaskMatteColor = true;
  }
  const int32_t w = FSoftMask->Width(), h = FSoftMask->Height();
  TgtPDStream* data = FSoftMask->Stream();
  if (w > 0 && h > 0 && data && data->GetStream()) {
    TgtPDColorSpace* cs = FSoftMask->ColorSpace();
    data->Reset();
    FSoftMaskStream = std::make_unique<TgtPDImageStream>(data->GetStream(), w, cs ? cs->GetNoOfComps() : 1,
                                                         FSoftMask->BitsPerComponent());
    FAlphaLeft = int64_t{w} * h;
  }
  return FSoftMask.get();
}

bool TgtPDImage::IsSMaskMatteColor() {
  SoftMask();
  return FIsSMaskMatteColor;
}

int TgtPDImage::AlphaComp() {
  if (!SoftMask() || !FSoftMaskStream || FAlphaLeft <= 0) return -1;
  --FAlphaLeft;
  uint8_t pixel[32] = {};
  FSoftMaskStream->GetPixel(pixel);
  return pixel[0];
}

rtl::Stream* TgtPDImage::MaskImage() {
  if (FMaskStream) FMaskStream->SetPosition(0);
  return FMaskStream.get();
}

void TgtPDImage::SetMaskImage(std::unique_ptr<rtl::Stream> Value) { FMaskStream = std::move(Value); }

void TgtPDImage::SaveToBitmap(graphics::Bitmap& OutBitmap, int32_t ReduceX, int32_t ReduceY) {
  ImageConverter c(*this);
  if (!c.Prepare()) {
    OutBitmap = graphics::Bitmap();
    return;
  }
  const ImageConverter::Road road = c.Choose(false);
  if (c.ReducesRows(road)) {
    c.SetReduction(ReduceX, ReduceY);
    c.Convert(OutBitmap, road);
    return;
  }
  // Masks and colour keys are composed at full size first.
  c.Convert(OutBitmap, road);
  ReduceBitmap(OutBitmap, ReduceX, ReduceY);
}

bool TgtPDImage::SameInEveryDrawing() {
  if (FIsInlineImage || !BaseObject() || BaseObject()->GetObjNumber() < 0 || ImageMask()) return false;
  const auto ownSpace = [](TgtPDImage& image) {
    image.ColorSpace();
    return !image.FColorSpaceFromResources;
  };
  if (!ownSpace(*this)) return false;
  if (TgtPDImage* soft = SoftMask(); soft && !ownSpace(*soft)) return false;
  if (TgtPDImage* mask = Mask(); mask && !ownSpace(*mask)) return false;
  return true;
}

void TgtPDImage::SaveToStream(rtl::Stream& Stream) {
  ImageConverter c(*this);
  if (!c.Prepare()) return;
  if (c.IsJpx() && !ImageMask() && !Mask()) {
    auto* jpx = dynamic_cast<TgtJPXStream*>(c.Stream()->GetStream());
    if (jpx) jpx->GetDecodedStream(Stream);
    return;
  }
  const ImageConverter::Road road = c.Choose(true);
  Stream.SetPosition(0);
  if (c.WriteRows(road, Stream, true)) return;
  graphics::Bitmap bitmap;
  c.Convert(bitmap, road);
  Stream.SetPosition(0);
  bitmap.SaveToStream(Stream);
}

namespace {

// The bytes the DCT filter reads, carriage returns and line feeds before
// the first other byte left out.
void CopyJpeg(TgtDCTStream& dct, rtl::Stream& out) {
  TgtStream* source = dct.Stream();
  source->Reset();
  int c;
  while ((c = source->LookChar()) == '\r' || c == '\n') source->GetChar();
  std::vector<uint8_t> block(1 << 16);
  for (uint32_t n; (n = source->Read(block.data(), static_cast<uint32_t>(block.size()))) > 0;)
    out.WriteBuffer(block.data(), n);
}

// "P4\r", width and height, "\r", then each row's bytes inverted: PDF's
// 0 is black, PBM's 1. Bytes the data lacks come out white.
void WritePbm(TgtPDStream& data, int32_t width, int32_t height, rtl::Stream& out) {
  out.WriteBytes("P4\r" + std::to_string(width) + " " + std::to_string(height) + "\r");
  data.Reset();
  const int64_t total = int64_t{height} * ((width + 7) / 8);
  std::vector<uint8_t> block(1 << 16);
  for (int64_t done = 0; done < total;) {
    const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(total - done, static_cast<int64_t>(block.size())));
    const uint32_t got = data.Read(block.data(), want);
    std::fill(block.begin() + got, block.begin() + want, 0xFF);
    for (uint32_t i = 0; i < want; ++i) block[i] = static_cast<uint8_t>(~block[i]);
    out.WriteBuffer(block.data(), want);
    done += want;
  }
}

}  // namespace

void TgtPDImage::SaveToStream(rtl::Stream& Stream, bool JpegAsJpeg, TgtOutFormat& OutFormat) {
  ImageConverter c(*this);
  if (!c.Prepare()) return;
  const int32_t bits = BitsPerComponent();
  auto* dct = dynamic_cast<TgtDCTStream*>(c.Stream()->GetStream());
  if (JpegAsJpeg && dct && (bits == 1 || c.Comps() == 3)) {
    if (IsInlineImage()) {
      c.Colour24(Stream);
    } else {
      CopyJpeg(*dct, Stream);
      OutFormat = ofJPEG;
    }
  } else if (bits == 1 && c.Comps() == 1) {
    WritePbm(*c.Stream(), c.Width(), c.Height(), Stream);
    OutFormat = ofPBM;
  } else {
    c.Colour24(Stream);
    OutFormat = ofBMP;
  }
  Stream.SetPosition(0);
}

}  // namespace pdf
