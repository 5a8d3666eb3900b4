// JPEG decoding and encoding on libjpeg-turbo.
#include "platform/graphics/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace graphics {

namespace {

// libjpeg's default error_exit ends the process. Ours jumps back into
// Guarded(), which returns false; the caller then throws. The frames the jump
// leaves hold no C++ object with a destructor: only libjpeg's own and the
// guarded lambda, which calls C functions and writes through raw pointers.
struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

// Warnings stay quiet, except running out of data: libjpeg would fill the
// rest of the picture with gray and call it a success.
void EmitMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    std::snprintf(err->message, sizeof err->message, "JPEG data is truncated");
    longjmp(err->jump, 1);
  }
  if (level < 0) ++cinfo->err->num_warnings;
}

void OutputMessage(j_common_ptr) {}

void ProgressMonitor(j_common_ptr cinfo) {
  if (cinfo->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    // A file of more scans than the cap is refused (see kMaxJpegScans).
    if (d->input_scan_number > kMaxJpegScans) {
      auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
      std::snprintf(err->message, sizeof err->message, "JPEG file has too many scans");
      longjmp(err->jump, 1);
    }
  }
}

template <class F>
bool Guarded(ErrorManager& err, F&& f) {
  if (setjmp(err.jump)) return false;
  f();
  return true;
}

void InitErrors(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.pub.output_message = OutputMessage;
  err.message[0] = 0;
}

// What the decoder itself may allocate (the whole-picture coefficients of
// a progressive file); more stops it with an error.
constexpr long kMaxDecoderMemory = 768L << 20;

[[noreturn]] void Fail(const ErrorManager& err) {
  throw InvalidGraphic("JPEG error: " + std::string(err.message));
}

struct Decompressor {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  jpeg_progress_mgr progress;
  const std::string& data;

  explicit Decompressor(const std::string& data) : data(data) {
    std::memset(&cinfo, 0, sizeof cinfo);
    InitErrors(err);
    cinfo.err = &err.pub;
    // Nothing is allocated yet when this fails.
    Run([&] { jpeg_create_decompress(&cinfo); });
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    progress.progress_monitor = ProgressMonitor;
    cinfo.progress = &progress;
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  template <class F>
  void Run(F&& f) {
    if (!Guarded(err, std::forward<F>(f))) Fail(err);
  }

  void ReadHeader() {
    Run([&] {
      jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                   static_cast<unsigned long>(data.size()));
      jpeg_read_header(&cinfo, TRUE);
    });
    CheckPictureSize(cinfo.image_width, cinfo.image_height);
    CheckDataSize();
  }

  // Huffman coding spends at least one bit on every block of a component:
  // data shorter than that cannot hold the picture (libjpeg would paint the
  // rest gray), and a tiny file that claims a huge picture fails before its
  // pixels are allocated.
  void CheckDataSize() const {
    if (cinfo.arith_code) return;
    uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
      const jpeg_component_info& c = cinfo.comp_info[i];
      blocks = std::max<uint64_t>(blocks, uint64_t{c.width_in_blocks} * c.height_in_blocks);
    }
    if (data.size() < blocks / 8)
      throw InvalidGraphic(std::string_view("JPEG error: the data is too short for the picture's size"));
  }
};

// Adobe writes CMYK inverted (0 = full ink); others write it plain.
void CmykToBgr(const uint8_t* src, uint8_t* dst, unsigned width, bool inverted) {
  for (unsigned x = 0; x < width; ++x, src += 4, dst += 3) {
    unsigned c = src[0], m = src[1], y = src[2], k = src[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    dst[0] = static_cast<uint8_t>((y * k + 127) / 255);
    dst[1] = static_cast<uint8_t>((m * k + 127) / 255);
    dst[2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}

std::unique_ptr<Bitmap> Decode(const std::string& data, JPEGScale scale, JPEGPixelFormat format,
                               bool grayscale, bool smoothing) {
  Decompressor d(data);
  jpeg_decompress_struct& c = d.cinfo;
  d.ReadHeader();
  c.scale_num = 1;
  c.scale_denom = 1u << scale;
  c.do_block_smoothing = smoothing ? TRUE : FALSE;
  c.dct_method = JDCT_ISLOW;
  const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  const bool gray = grayscale || c.jpeg_color_space == JCS_GRAYSCALE;
  const bool quantize = !gray && format == jf8Bit;
  if (gray) {
    c.out_color_space = JCS_GRAYSCALE;
  } else if (cmyk) {
    c.out_color_space = JCS_CMYK;  // libjpeg has no CMYK to RGB conversion
  } else if (quantize) {
    c.out_color_space = JCS_RGB;
    c.quantize_colors = TRUE;
    c.desired_number_of_colors = 256;
  } else {
    c.out_color_space = JCS_EXT_BGR;  // the byte order of pf24bit rows
  }
  d.Run([&] { jpeg_calc_output_dimensions(&c); });
  CheckPictureSize(c.output_width, c.output_height);

  // A new pf8bit bitmap carries the gray ramp, which is what gray output
  // needs. Every row is decoded into it: it need not be filled first.
  auto bitmap = std::make_unique<Bitmap>(Bitmap::Unfilled(static_cast<int>(c.output_width),
                                                          static_cast<int>(c.output_height),
                                                          gray || quantize ? pf8bit : pf24bit));
  std::vector<uint8_t> cmykRows(cmyk ? size_t{c.output_width} * 4 * 16 : 0);
  uint8_t* bits = bitmap->Bits();
  const size_t stride = static_cast<size_t>(bitmap->BytesPerLine());
  uint8_t* cmykBuffer = cmykRows.data();

  // Rows go straight into the bitmap, a batch at a time.
  d.Run([&] {
    jpeg_start_decompress(&c);
    JSAMPROW rows[16];
    while (c.output_scanline < c.output_height) {
      const JDIMENSION first = c.output_scanline;
      JDIMENSION count = c.output_height - first;
      if (count > 16) count = 16;
      for (JDIMENSION i = 0; i < count; ++i)
        rows[i] = cmyk ? cmykBuffer + size_t{i} * c.output_width * 4 : bits + (first + i) * stride;
      const JDIMENSION got = jpeg_read_scanlines(&c, rows, count);
      if (cmyk)
        for (JDIMENSION i = 0; i < got; ++i)
          CmykToBgr(rows[i], bits + (first + i) * stride, c.output_width, c.saw_Adobe_marker);
    }
  });
  if (quantize) {
    std::vector<Color> palette(static_cast<size_t>(c.actual_number_of_colors));
    for (size_t i = 0; i < palette.size(); ++i)
      palette[i] = RGB(c.colormap[0][i], c.colormap[1][i], c.colormap[2][i]);
    bitmap->SetPalette(std::move(palette));
  }
  d.Run([&] { jpeg_finish_decompress(&c); });
  bitmap->SetModified(false);
  return bitmap;
}

struct Compressor {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;

  Compressor() {
    std::memset(&cinfo, 0, sizeof cinfo);
    InitErrors(err);
    cinfo.err = &err.pub;
    if (!Guarded(err, [&] { jpeg_create_compress(&cinfo); })) Fail(err);
  }
  ~Compressor() {
    jpeg_destroy_compress(&cinfo);
    std::free(out);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
};

}  // namespace

std::string EncodeJpeg(const Bitmap& source, int quality, bool grayscale, bool fullChroma) {
  if (source.Empty()) throw InvalidGraphic(std::string_view("Cannot compress an empty picture to JPEG"));
  const Bitmap* bitmap = &source;
  std::optional<Bitmap> converted;
  J_COLOR_SPACE space = JCS_EXT_BGR;
  int components = 3;
  switch (source.PixelFormat()) {
    case pf24bit:
      break;
    case pfDevice:
    case pf32bit:
    case pfCustom:  // held as 32-bit B, G, R, A
      space = JCS_EXT_BGRX;
      components = 4;
      break;
    default:
      converted.emplace(source);
      converted->SetPixelFormat(pf24bit);
      bitmap = &*converted;
      break;
  }

  Compressor k;
  jpeg_compress_struct& c = k.cinfo;
  c.image_width = static_cast<JDIMENSION>(bitmap->Width());
  c.image_height = static_cast<JDIMENSION>(bitmap->Height());
  c.input_components = components;
  c.in_color_space = space;
  const uint8_t* bits = bitmap->Bits();
  const size_t stride = static_cast<size_t>(bitmap->BytesPerLine());
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;
  const bool ok = Guarded(k.err, [&] {
    jpeg_mem_dest(&c, &k.out, &k.outSize);
    jpeg_set_defaults(&c);
    if (grayscale) jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    jpeg_set_quality(&c, quality, TRUE);
    if (fullChroma && !grayscale)
      for (int i = 0; i < c.num_components; ++i) {
        c.comp_info[i].h_samp_factor = 1;
        c.comp_info[i].v_samp_factor = 1;
      }
    c.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&c, TRUE);
    JSAMPROW rows[16];
    while (c.next_scanline < c.image_height) {
      JDIMENSION count = c.image_height - c.next_scanline;
      if (count > 16) count = 16;
      for (JDIMENSION i = 0; i < count; ++i)
        rows[i] = const_cast<uint8_t*>(bits + (c.next_scanline + i) * stride);
      jpeg_write_scanlines(&c, rows, count);
    }
    jpeg_finish_compress(&c);
  });
  if (!ok) Fail(k.err);
  return std::string(reinterpret_cast<const char*>(k.out), k.outSize);
}

JpegImage::JpegImage() = default;

JpegImage::JpegImage(const JpegImage& other)
    : Graphic(other),
      data_(other.data_),
      bitmap_(other.bitmap_ ? std::make_unique<graphics::Bitmap>(*other.bitmap_) : nullptr),
      fileWidth_(other.fileWidth_),
      fileHeight_(other.fileHeight_),
      quality_(other.quality_),
      pixelFormat_(other.pixelFormat_),
      scale_(other.scale_),
      grayscale_(other.grayscale_),
      smoothing_(other.smoothing_) {}

JpegImage& JpegImage::operator=(const JpegImage& other) {
  if (this != &other) {
    JpegImage copy(other);
    Graphic::operator=(copy);
    data_ = std::move(copy.data_);
    bitmap_ = std::move(copy.bitmap_);
    fileWidth_ = copy.fileWidth_;
    fileHeight_ = copy.fileHeight_;
    quality_ = copy.quality_;
    pixelFormat_ = copy.pixelFormat_;
    scale_ = copy.scale_;
    grayscale_ = copy.grayscale_;
    smoothing_ = copy.smoothing_;
  }
  return *this;
}

JpegImage::~JpegImage() = default;

int JpegImage::Width() const {
  if (bitmap_) return bitmap_->Width();
  const int d = 1 << scale_;
  return (fileWidth_ + d - 1) / d;
}

int JpegImage::Height() const {
  if (bitmap_) return bitmap_->Height();
  const int d = 1 << scale_;
  return (fileHeight_ + d - 1) / d;
}

bool JpegImage::Empty() const { return data_.empty() && (!bitmap_ || bitmap_->Empty()); }

void JpegImage::ReadHeader() {
  Decompressor d(data_);
  d.ReadHeader();
  fileWidth_ = static_cast<int>(d.cinfo.image_width);
  fileHeight_ = static_cast<int>(d.cinfo.image_height);
  grayscale_ = d.cinfo.jpeg_color_space == JCS_GRAYSCALE;
}

void JpegImage::LoadFromStream(rtl::Stream& stream) {
  JpegImage loaded;
  loaded.quality_ = quality_;
  loaded.pixelFormat_ = pixelFormat_;
  loaded.scale_ = scale_;
  loaded.smoothing_ = smoothing_;
  loaded.data_ = stream.ReadAll();
  loaded.ReadHeader();
  *this = std::move(loaded);
}

void JpegImage::EnsureData() const {
  if (!data_.empty() || !bitmap_ || bitmap_->Empty()) return;
  data_ = EncodeJpeg(*bitmap_, quality_, grayscale_);
  // The pixels stay; the header size now describes the compressed data.
  auto* self = const_cast<JpegImage*>(this);
  self->fileWidth_ = bitmap_->Width();
  self->fileHeight_ = bitmap_->Height();
}

void JpegImage::SaveToStream(rtl::Stream& stream) const {
  EnsureData();
  if (!data_.empty()) stream.WriteBytes(data_);
}

const std::string& JpegImage::Data() const {
  EnsureData();
  return data_;
}

void JpegImage::Compress() {
  if (Empty()) return;
  const graphics::Bitmap& pixels = Bitmap();
  std::string encoded = EncodeJpeg(pixels, quality_, grayscale_);
  fileWidth_ = pixels.Width();
  fileHeight_ = pixels.Height();
  data_ = std::move(encoded);
  modified_ = true;
}

namespace {

// The orientation tag of an EXIF block ("Exif\0\0" and a TIFF structure),
// 0 when it has none.
int OrientationTag(std::string_view exif) {
  if (exif.size() < 14 || exif.substr(0, 6) != std::string_view("Exif\0\0", 6)) return 0;
  const std::string_view tiff = exif.substr(6);
  const bool little = tiff.substr(0, 2) == "II";
  if (!little && tiff.substr(0, 2) != "MM") return 0;
  const auto u16 = [&](size_t at) -> uint32_t {
    const auto* p = reinterpret_cast<const uint8_t*>(tiff.data()) + at;
    return little ? p[0] | p[1] << 8 : p[0] << 8 | p[1];
  };
  const auto u32 = [&](size_t at) -> uint32_t {
    return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
  };
  const uint32_t ifd = u32(4);
  if (ifd > tiff.size() || tiff.size() - ifd < 2) return 0;
  const uint32_t count = u16(ifd);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = ifd + 2 + size_t{i} * 12;
    if (entry + 12 > tiff.size()) return 0;
    // SHORT, one value, stored in the first bytes of the value field.
    if (u16(entry) == 0x0112 && u16(entry + 2) == 3 && u32(entry + 4) == 1) return static_cast<int>(u16(entry + 8));
  }
  return 0;
}

}  // namespace

int JpegImage::ExifOrientation() const {
  const std::string& data = Data();
  // The markers before the picture data: each FF xx with a two-byte length.
  for (size_t at = 2; at + 4 <= data.size() && static_cast<uint8_t>(data[at]) == 0xFF;) {
    const uint8_t marker = static_cast<uint8_t>(data[at + 1]);
    if (marker == 0xDA || marker == 0xD9) break;  // start of scan, end of image
    const size_t length = static_cast<uint8_t>(data[at + 2]) << 8 | static_cast<uint8_t>(data[at + 3]);
    if (length < 2 || at + 2 + length > data.size()) break;
    if (marker == 0xE1) {
      const int value = OrientationTag(std::string_view(data).substr(at + 4, length - 2));
      if (value >= 1 && value <= 8) return value;
    }
    at += 2 + length;
  }
  return 1;
}

graphics::Bitmap Oriented(const graphics::Bitmap& bitmap, int exifOrientation) {
  graphics::Bitmap source(bitmap);
  if (source.PixelFormat() != pf24bit) source.SetPixelFormat(pf24bit);
  const int w = source.Width(), h = source.Height();
  if (exifOrientation < 2 || exifOrientation > 8) return source;
  const bool swapped = exifOrientation >= 5;
  graphics::Bitmap out(swapped ? h : w, swapped ? w : h, pf24bit);
  std::vector<const uint8_t*> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[size_t(y)] = source.ScanLine(y);
  for (int dy = 0; dy < out.Height(); ++dy) {
    uint8_t* row = out.ScanLine(dy);
    for (int dx = 0; dx < out.Width(); ++dx) {
      int sx = dx, sy = dy;
      switch (exifOrientation) {
        case 2: sx = w - 1 - dx; break;
        case 3: sx = w - 1 - dx; sy = h - 1 - dy; break;
        case 4: sy = h - 1 - dy; break;
        case 5: sx = dy; sy = dx; break;
        case 6: sx = dy; sy = h - 1 - dx; break;
        case 7: sx = w - 1 - dy; sy = h - 1 - dx; break;
        case 8: sx = w - 1 - dy; sy = dx; break;
      }
      std::memcpy(row + size_t(dx) * 3, rows[size_t(sy)] + size_t(sx) * 3, 3);
    }
  }
  return out;
}

const Bitmap& JpegImage::Bitmap() const {
  if (!bitmap_) {
    if (data_.empty())
      bitmap_ = std::make_unique<graphics::Bitmap>();
    else
      bitmap_ = Decode(data_, scale_, pixelFormat_, grayscale_, smoothing_);
  }
  return *bitmap_;
}

graphics::Bitmap JpegImage::TakeBitmap() {
  Bitmap();
  graphics::Bitmap out = std::move(*bitmap_);
  bitmap_.reset();
  return out;
}

void JpegImage::DropDecoded() {
  // Pixels assigned from a bitmap have nothing to be decoded again from.
  if (!data_.empty()) bitmap_.reset();
}

void JpegImage::SetCompressionQuality(int quality) {
  quality_ = quality < 1 ? 1 : quality > 100 ? 100 : quality;
}

void JpegImage::SetPixelFormat(JPEGPixelFormat format) {
  if (format == pixelFormat_) return;
  pixelFormat_ = format;
  DropDecoded();
}

void JpegImage::SetScale(JPEGScale scale) {
  if (scale == scale_) return;
  scale_ = scale;
  DropDecoded();
}

void JpegImage::SetGrayscale(bool value) {
  if (value == grayscale_) return;
  grayscale_ = value;
  DropDecoded();
}

void JpegImage::SetSmoothing(bool value) {
  if (value == smoothing_) return;
  smoothing_ = value;
  DropDecoded();
}

void JpegImage::Assign(const Graphic& source) {
  if (&source == this) return;
  if (auto* jpeg = dynamic_cast<const JpegImage*>(&source)) {
    *this = *jpeg;
    return;
  }
  if (auto* bitmap = dynamic_cast<const graphics::Bitmap*>(&source)) {
    bitmap_ = std::make_unique<graphics::Bitmap>(*bitmap);
    data_.clear();
    fileWidth_ = fileHeight_ = 0;
    modified_ = true;
    return;
  }
  Graphic::Assign(source);
}

bool JpegImage::AssignTo(Graphic& dest) const {
  auto* bitmap = dynamic_cast<graphics::Bitmap*>(&dest);
  if (!bitmap) return false;
  *bitmap = Bitmap();
  return true;
}

std::unique_ptr<Graphic> JpegImage::NewSame() const { return std::make_unique<JpegImage>(); }

std::unique_ptr<Graphic> NewJpegImage() { return std::make_unique<JpegImage>(); }

void CheckJpegData(const std::string& data) {
  Decompressor d(data);
  jpeg_decompress_struct& c = d.cinfo;
  d.ReadHeader();
  // At an eighth of the size the last row costs next to nothing; the rows
  // above it are skipped, which reads their coded blocks (with the same
  // view of damage as decoding) without turning them into pixels.
  c.scale_num = 1;
  c.scale_denom = 8;
  d.Run([&] { jpeg_calc_output_dimensions(&c); });
  std::vector<uint8_t> row(size_t{c.output_width} * static_cast<size_t>(std::max(c.out_color_components, 1)));
  uint8_t* rowBytes = row.data();
  d.Run([&] {
    jpeg_start_decompress(&c);
    if (c.output_height > 1) jpeg_skip_scanlines(&c, c.output_height - 1);
    JSAMPROW rows[1] = {rowBytes};
    while (c.output_scanline < c.output_height) jpeg_read_scanlines(&c, rows, 1);
    jpeg_finish_decompress(&c);
  });
}

}  // namespace graphics
