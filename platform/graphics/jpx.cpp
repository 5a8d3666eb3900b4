#include "platform/graphics/jpx.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/rtl/streams.h"

namespace graphics {

namespace {

const char* const kUnknownType = "Unknown JPEG 2000 file type";
const char* const kDecodingFailed = "JPEG 2000 image decoding failed";
const char* const kCreateFailed = "Failed to create JPEG 2000 image struct for saving";
const char* const kEncodingFailed = "JPEG 2000 image encoding failed";

// The library's objects, released on every path.
struct Opj {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  ~Opj() {
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
    if (image) opj_image_destroy(image);
  }
};

void Quiet(opj_codec_t* codec) {
  const auto silent = [](const char*, void*) {};
  opj_set_info_handler(codec, silent, nullptr);
  opj_set_warning_handler(codec, silent, nullptr);
  opj_set_error_handler(codec, silent, nullptr);
}

// Bytes in memory as a library stream: read from, or written to.
struct Memory {
  const uint8_t* data = nullptr;
  size_t size = 0, pos = 0, furthest = 0;
  std::string* out = nullptr;
};

OPJ_SIZE_T ReadMemory(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* m = static_cast<Memory*>(user);
  if (m->pos >= m->size) return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min<size_t>(count, m->size - m->pos);
  std::memcpy(buffer, m->data + m->pos, n);
  m->pos += n;
  m->furthest = std::max(m->furthest, m->pos);
  return n;
}

// Writing may skip and seek past the end: the gap is filled when written.
OPJ_OFF_T SkipMemory(OPJ_OFF_T count, void* user) {
  auto* m = static_cast<Memory*>(user);
  if (m->out) {
    count = std::max<OPJ_OFF_T>(count, -static_cast<OPJ_OFF_T>(m->pos));
    m->pos += count;
    return count;
  }
  const size_t limit = m->size;
  if (count < 0) count = std::max<OPJ_OFF_T>(count, -static_cast<OPJ_OFF_T>(m->pos));
  else count = std::min<OPJ_OFF_T>(count, static_cast<OPJ_OFF_T>(limit - std::min(limit, m->pos)));
  m->pos += count;
  return count;
}

OPJ_BOOL SeekMemory(OPJ_OFF_T offset, void* user) {
  auto* m = static_cast<Memory*>(user);
  if (offset < 0 || (!m->out && static_cast<size_t>(offset) > m->size)) return OPJ_FALSE;
  m->pos = static_cast<size_t>(offset);
  return OPJ_TRUE;
}

OPJ_SIZE_T WriteMemory(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* m = static_cast<Memory*>(user);
  if (m->out->size() < m->pos + count) m->out->resize(m->pos + count);
  std::memcpy(m->out->data() + m->pos, buffer, count);
  m->pos += count;
  return count;
}

opj_stream_t* MemoryStream(Memory& m, bool input) {
  opj_stream_t* s = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE);
  if (!s) return nullptr;
  opj_stream_set_user_data(s, &m, nullptr);
  if (input) {
    opj_stream_set_user_data_length(s, m.size);
    opj_stream_set_read_function(s, ReadMemory);
  } else {
    opj_stream_set_write_function(s, WriteMemory);
  }
  opj_stream_set_skip_function(s, SkipMemory);
  opj_stream_set_seek_function(s, SeekMemory);
  return s;
}

// The byte of the pixel each component goes to, or -1: opacity to byte 3,
// the others in reverse order (R G B land in the bitmap's B G R layout).
std::vector<int> ChannelBytes(const opj_image_t& image, int bytesPerPixel) {
  const int n = static_cast<int>(image.numcomps);
  std::vector<int> bytes(n, -1);
  if (bytesPerPixel == 1) {
    bytes[0] = 0;
    return bytes;
  }
  int colours = 0;
  for (int i = 0; i < n; ++i) colours += image.comps[i].alpha == 0;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const int byte = image.comps[i].alpha ? 3 : colours - 1 - k++;
    if (byte >= 0 && byte < bytesPerPixel) bytes[i] = byte;
  }
  return bytes;
}

void PlaceComponent(const opj_image_comp_t& c, int byte, int bytesPerPixel, Bitmap& b) {
  const int prec = static_cast<int>(std::clamp<OPJ_UINT32>(c.prec, 1, 31));
  const int64_t offset = c.sgnd ? int64_t{1} << (prec - 1) : 0;
  const int64_t largest = (int64_t{1} << prec) - 1;
  const int dx = static_cast<int>(std::max<OPJ_UINT32>(c.dx, 1)), dy = static_cast<int>(std::max<OPJ_UINT32>(c.dy, 1));
  const int width = b.Width(), height = b.Height();
  const int cw = static_cast<int>(std::min<int64_t>(c.w, (width + dx - 1) / dx));
  const int ch = static_cast<int>(std::min<int64_t>(c.h, (height + dy - 1) / dy));
  for (int cy = 0; cy < ch; ++cy) {
    const OPJ_INT32* in = c.data + static_cast<size_t>(cy) * c.w;
    uint8_t* row = b.ScanLine(cy * dy);
    for (int cx = 0; cx < cw; ++cx) {
      const int64_t v = int64_t{in[cx]} + offset;
      const uint8_t sample =
          prec == 8 ? static_cast<uint8_t>(v) : static_cast<uint8_t>(std::clamp<int64_t>(v * 255 / largest, 0, 255));
      const int xEnd = std::min(width, (cx + 1) * dx);
      for (int x = cx * dx; x < xEnd; ++x) row[x * bytesPerPixel + byte] = sample;
    }
    // The row again below, for vertical subsampling.
    for (int y = cy * dy + 1; y < std::min(height, (cy + 1) * dy); ++y) {
      uint8_t* copy = b.ScanLine(y);
      for (int x = 0; x < width; ++x) copy[x * bytesPerPixel + byte] = row[x * bytesPerPixel + byte];
    }
  }
}

void SyccToRgb(Bitmap& b, int bytesPerPixel) {
  const auto clip = [](double v) { return static_cast<uint8_t>(std::clamp<long>(std::lround(v), 0, 255)); };
  for (int y = 0; y < b.Height(); ++y) {
    uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x, p += bytesPerPixel) {
      const double yy = p[2], cb = p[1] - 128.0, cr = p[0] - 128.0;
      p[2] = clip(yy + 1.402 * cr);
      p[1] = clip(yy - 0.34414 * cb - 0.71414 * cr);
      p[0] = clip(yy + 1.772 * cb);
    }
  }
}

}  // namespace

void TgtJPXBitmap::LoadFromStream(rtl::Stream& stream) {
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  uint8_t sig[8] = {};
  const int64_t got = stream.Read(sig, 8);
  stream.Seek(-got, rtl::SeekOrigin::Current);
  static const uint8_t kJp2[8] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
  static const uint8_t kCodestream[4] = {0xFF, 0x4F, 0xFF, 0x51};
  static const uint8_t kPng[4] = {0x89, 0x50, 0x4E, 0x47};
  OPJ_CODEC_FORMAT format;
  if (got >= 8 && std::memcmp(sig, kJp2, 8) == 0)
    format = OPJ_CODEC_JP2;
  else if (got >= 4 && std::memcmp(sig, kCodestream, 4) == 0)
    format = OPJ_CODEC_J2K;
  else if (got >= 4 && std::memcmp(sig, kPng, 4) == 0)
    return;
  else
    throw EJpeg2000Error(kUnknownType);

  const int64_t start = stream.Position();
  const std::string data = stream.ReadAll();
  Memory memory{reinterpret_cast<const uint8_t*>(data.data()), data.size()};
  Opj opj;
  opj.codec = opj_create_decompress(format);
  if (!opj.codec) throw EJpeg2000Error(kDecodingFailed);
  Quiet(opj.codec);
  opj.stream = MemoryStream(memory, true);
  const auto done = [&] { stream.SetPosition(start + static_cast<int64_t>(memory.furthest)); };
  if (!opj.stream || !opj_setup_decoder(opj.codec, &parameters) ||
      !opj_read_header(opj.stream, opj.codec, &opj.image) || !opj.image || opj.image->numcomps == 0 ||
      opj.image->x1 <= opj.image->x0 || opj.image->y1 <= opj.image->y0) {
    done();
    throw EJpeg2000Error(kDecodingFailed);
  }
  const int64_t width = int64_t{opj.image->x1} - opj.image->x0, height = int64_t{opj.image->y1} - opj.image->y0;
  try {
    CheckPictureSize(width, height);
  } catch (...) {
    done();
    throw;
  }
  const bool decoded = opj_decode(opj.codec, opj.stream, opj.image) && opj_end_decompress(opj.codec, opj.stream);
  done();
  if (!decoded) throw EJpeg2000Error(kDecodingFailed);
  const opj_image_t& image = *opj.image;
  for (OPJ_UINT32 i = 0; i < image.numcomps; ++i)
    if (!image.comps[i].data) throw EJpeg2000Error(kDecodingFailed);

  const int n = static_cast<int>(image.numcomps);
  const graphics::PixelFormat format8 = n == 3 ? pf24bit : n == 4 ? pf32bit : pf8bit;
  const int bytesPerPixel = n == 3 ? 3 : n == 4 ? 4 : 1;
  Bitmap b(static_cast<int>(width), static_cast<int>(height), format8);
  const std::vector<int> bytes = ChannelBytes(image, bytesPerPixel);
  for (int i = 0; i < n; ++i)
    if (bytes[i] >= 0) PlaceComponent(image.comps[i], bytes[i], bytesPerPixel, b);
  if (image.color_space == OPJ_CLRSPC_SYCC && bytesPerPixel >= 3) SyccToRgb(b, bytesPerPixel);
  if (bytesPerPixel == 4) b.SetAlphaFormat(afDefined);
  static_cast<Bitmap&>(*this) = std::move(b);
}

void TgtJPXBitmap::SaveToStream(rtl::Stream& stream) const {
  const Bitmap* source = this;
  Bitmap copy;
  if (PixelFormat() != pf24bit && PixelFormat() != pf32bit) {
    copy = *this;
    copy.SetPixelFormat(pf24bit);
    source = &copy;
  }
  const int n = source->PixelFormat() == pf32bit ? 4 : 3;
  const int width = source->Width(), height = source->Height();
  opj_image_cmptparm_t parms[4] = {};
  for (int i = 0; i < n; ++i) {
    parms[i].dx = parms[i].dy = 1;
    parms[i].w = static_cast<OPJ_UINT32>(width);
    parms[i].h = static_cast<OPJ_UINT32>(height);
    parms[i].prec = 8;
  }
  Opj opj;
  opj.image = width > 0 && height > 0 ? opj_image_create(static_cast<OPJ_UINT32>(n), parms, OPJ_CLRSPC_SRGB) : nullptr;
  if (!opj.image) throw EJpeg2000Error(kCreateFailed);
  opj.image->x1 = static_cast<OPJ_UINT32>(width);
  opj.image->y1 = static_cast<OPJ_UINT32>(height);
  static const int kByte[4] = {2, 1, 0, 3};
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = source->ScanLine(y);
    for (int i = 0; i < n; ++i) {
      OPJ_INT32* out = opj.image->comps[i].data + static_cast<size_t>(y) * width;
      for (int x = 0; x < width; ++x) out[x] = row[x * n + kByte[i]];
    }
  }
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  parameters.cp_disto_alloc = 1;
  const double pixels = static_cast<double>(width) * height * n;
  const double q = 115.0 - FQuality;
  parameters.tcp_rates[0] =
      FLossless ? 0.0f : static_cast<float>(1.0 / ((pixels * 100.0 / (q * q) + 550.0 + 142.0 * (n - 1)) / pixels));
  opj.codec = opj_create_compress(OPJ_CODEC_JP2);
  std::string out;
  Memory memory;
  memory.out = &out;
  if (!opj.codec) throw EJpeg2000Error(kEncodingFailed);
  Quiet(opj.codec);
  opj.stream = MemoryStream(memory, false);
  if (!opj.stream || !opj_setup_encoder(opj.codec, &parameters, opj.image) ||
      !opj_start_compress(opj.codec, opj.image, opj.stream) || !opj_encode(opj.codec, opj.stream) ||
      !opj_end_compress(opj.codec, opj.stream))
    throw EJpeg2000Error(kEncodingFailed);
  stream.WriteBytes(out);
}

}  // namespace graphics
