// GIF decoding (first frame) and encoding on giflib, with a median-cut
// colour reduction for pictures of more than 256 colours.
#include "platform/graphics/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace graphics {

namespace {

[[noreturn]] void Fail(int code) {
  const char* text = GifErrorString(code);
  throw InvalidGraphic("GIF error: " + std::string(text ? text : "unknown error"));
}

[[noreturn]] void Fail(std::string_view text) { throw InvalidGraphic("GIF error: " + std::string(text)); }

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int ReadData(GifFileType* gif, GifByteType* out, int count) {
  auto* r = static_cast<MemoryReader*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(count < 0 ? 0 : count), r->size - r->pos);
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

int WriteData(GifFileType* gif, const GifByteType* data, int count) {
  auto* out = static_cast<std::string*>(gif->UserData);
  try {
    out->append(reinterpret_cast<const char*>(data), static_cast<size_t>(count));
  } catch (...) {
    return 0;  // giflib reports a write error
  }
  return count;
}

struct DecoderHandle {
  GifFileType* gif = nullptr;
  ~DecoderHandle() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

struct EncoderHandle {
  GifFileType* gif = nullptr;
  ColorMapObject* map = nullptr;
  ~EncoderHandle() {
    int error = 0;
    if (gif) EGifCloseFile(gif, &error);
    if (map) GifFreeMapObject(map);
  }
};

void Decode(const std::string& data, Bitmap& out, int& transparentIndex) {
  MemoryReader reader{reinterpret_cast<const uint8_t*>(data.data()), data.size(), 0};
  int error = 0;
  DecoderHandle h;
  h.gif = DGifOpen(&reader, ReadData, &error);
  if (!h.gif) Fail(error);
  GifFileType* gif = h.gif;
  int transparent = -1;

  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) Fail(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) Fail("the file holds no image");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) Fail(gif->Error);
      // Graphic control: flags, delay (2 bytes), transparent index.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && transparent < 0)
        transparent = (block[1] & 1) ? block[4] : -1;
      while (block)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) Fail(gif->Error);
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif) == GIF_ERROR) Fail(gif->Error);
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0) Fail("the file has no colour table");
    CheckPictureSize(frame.Width, frame.Height);
    int64_t width = gif->SWidth, height = gif->SHeight;
    // Some writers leave the screen size 0: the frame gives it then.
    if (width <= 0 || height <= 0) {
      width = int64_t{frame.Left} + frame.Width;
      height = int64_t{frame.Top} + frame.Height;
    }
    CheckPictureSize(width, height);
    if (width == 0 || height == 0) Fail("the picture has no pixels");

    const int count = std::min(map->ColorCount, 256);
    std::vector<Color> palette(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      palette[static_cast<size_t>(i)] = RGB(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    if (transparent >= count) transparent = -1;

    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height), pf8bit);
    bitmap.SetPalette(std::move(palette));
    int background = transparent >= 0 ? transparent : gif->SBackGroundColor;
    if (background < 0 || background >= count) background = 0;
    std::memset(bitmap.Bits(), background, static_cast<size_t>(bitmap.BytesPerLine()) * bitmap.Height());

    // Interlaced frames store rows 0, 8, 16.., then 4, 12.., then 2, 6..,
    // then the odd rows.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const bool interlaced = frame.Interlace;
    std::vector<GifPixelType> line(static_cast<size_t>(std::max(frame.Width, 1)));
    const int64_t copyFrom = std::min<int64_t>(frame.Left, width);
    const int64_t copyCount = std::max<int64_t>(0, std::min<int64_t>(frame.Width, width - copyFrom));
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
      const int start = interlaced ? kStart[pass] : 0, step = interlaced ? kStep[pass] : 1;
      for (int y = start; y < frame.Height; y += step) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) Fail(gif->Error);
        const int64_t row = int64_t{frame.Top} + y;
        if (row >= height) continue;
        for (int64_t x = 0; x < copyCount; ++x)
          if (line[static_cast<size_t>(x)] >= count) line[static_cast<size_t>(x)] = 0;
        std::memcpy(bitmap.ScanLine(static_cast<int>(row)) + copyFrom, line.data(), static_cast<size_t>(copyCount));
      }
    }
    bitmap.SetModified(false);
    out = std::move(bitmap);
    transparentIndex = transparent;
    return;
  }
}

// Median cut over a histogram of 5 bits per channel: the box with the most
// pixels spread over the widest channel is split at its median, until there
// are 256 boxes; each box's colour is the mean of its pixels.
class MedianCut {
 public:
  static constexpr int kBins = 1 << 15;
  static int Bin(uint8_t b, uint8_t g, uint8_t r) { return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); }

  void Add(uint8_t b, uint8_t g, uint8_t r) {
    Entry& e = bins_[static_cast<size_t>(Bin(b, g, r))];
    ++e.count;
    e.sum[0] += b;
    e.sum[1] += g;
    e.sum[2] += r;
  }

  // Returns the palette; Index() then maps a bin to its palette entry.
  std::vector<Color> Build(int maxColours) {
    std::vector<int> used;
    for (int i = 0; i < kBins; ++i)
      if (bins_[static_cast<size_t>(i)].count) used.push_back(i);
    struct Box {
      size_t begin, end;
      uint64_t pixels;
    };
    std::vector<Box> boxes{{0, used.size(), 0}};
    for (int i : used) boxes[0].pixels += bins_[static_cast<size_t>(i)].count;
    auto channel = [](int bin, int c) { return (bin >> (5 * c)) & 31; };  // 0 = b, 1 = g, 2 = r
    while (static_cast<int>(boxes.size()) < maxColours) {
      int best = -1, bestAxis = 0;
      uint64_t bestScore = 0;
      for (size_t k = 0; k < boxes.size(); ++k) {
        const Box& box = boxes[k];
        if (box.end - box.begin < 2) continue;
        int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
        for (size_t i = box.begin; i < box.end; ++i)
          for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], channel(used[i], c));
            hi[c] = std::max(hi[c], channel(used[i], c));
          }
        int axis = 0;
        for (int c = 1; c < 3; ++c)
          if (hi[c] - lo[c] > hi[axis] - lo[axis]) axis = c;
        const uint64_t score = box.pixels * static_cast<uint64_t>(hi[axis] - lo[axis] + 1);
        if (hi[axis] > lo[axis] && score > bestScore) {
          bestScore = score;
          best = static_cast<int>(k);
          bestAxis = axis;
        }
      }
      if (best < 0) break;
      Box box = boxes[static_cast<size_t>(best)];
      std::sort(used.begin() + static_cast<std::ptrdiff_t>(box.begin), used.begin() + static_cast<std::ptrdiff_t>(box.end),
                [&](int a, int b) { return channel(a, bestAxis) < channel(b, bestAxis); });
      uint64_t half = 0;
      size_t split = box.begin;
      while (split < box.end - 1 && half + bins_[static_cast<size_t>(used[split])].count <= box.pixels / 2)
        half += bins_[static_cast<size_t>(used[split++])].count;
      if (split == box.begin) half += bins_[static_cast<size_t>(used[split++])].count;
      boxes[static_cast<size_t>(best)] = {box.begin, split, half};
      boxes.push_back({split, box.end, box.pixels - half});
    }
    std::vector<Color> palette;
    for (const Box& box : boxes) {
      uint64_t sum[3] = {0, 0, 0};
      for (size_t i = box.begin; i < box.end; ++i) {
        const Entry& e = bins_[static_cast<size_t>(used[i])];
        for (int c = 0; c < 3; ++c) sum[c] += e.sum[c];
        index_[static_cast<size_t>(used[i])] = static_cast<uint8_t>(palette.size());
      }
      const uint64_t n = std::max<uint64_t>(box.pixels, 1);
      palette.push_back(RGB(static_cast<uint8_t>((sum[2] + n / 2) / n), static_cast<uint8_t>((sum[1] + n / 2) / n),
                            static_cast<uint8_t>((sum[0] + n / 2) / n)));
    }
    return palette;
  }

  uint8_t Index(uint8_t b, uint8_t g, uint8_t r) const { return index_[static_cast<size_t>(Bin(b, g, r))]; }

 private:
  struct Entry {
    uint64_t count = 0;
    uint64_t sum[3] = {0, 0, 0};
  };
  std::vector<Entry> bins_ = std::vector<Entry>(kBins);
  std::vector<uint8_t> index_ = std::vector<uint8_t>(kBins);
};

// An 8-bit copy of any bitmap with a palette of at most 256 colours.
Bitmap ToIndexed(const Bitmap& source) {
  const int w = source.Width(), h = source.Height();
  const PixelFormat format = source.PixelFormat();
  if (format == pf8bit) return source;
  Bitmap result(w, h, pf8bit);
  if (format == pf1bit || format == pf4bit) {
    const int bits = format == pf1bit ? 1 : 4;
    for (int y = 0; y < h; ++y) {
      const uint8_t* src = source.ScanLine(y);
      uint8_t* dst = result.ScanLine(y);
      for (int x = 0; x < w; ++x)
        dst[x] = bits == 1 ? (src[x >> 3] >> (7 - (x & 7))) & 1 : (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    }
    result.SetPalette(source.Palette());
    return result;
  }

  // 3 or 4 bytes per pixel, B, G, R first.
  const Bitmap* rgb = &source;
  Bitmap converted;
  if (format != pf24bit && format != pf32bit && format != pfDevice && format != pfCustom) {
    converted = source;
    converted.SetPixelFormat(pf24bit);
    rgb = &converted;
  }
  const int step = rgb->PixelFormat() == pf24bit ? 3 : 4;

  // Exact colours when there are few enough of them.
  std::unordered_map<uint32_t, uint8_t> exact;
  std::vector<Color> palette;
  bool fits = true;
  for (int y = 0; y < h && fits; ++y) {
    const uint8_t* p = rgb->ScanLine(y);
    uint8_t* dst = result.ScanLine(y);
    for (int x = 0; x < w; ++x, p += step) {
      const uint32_t key = p[0] | (p[1] << 8) | (p[2] << 16);
      auto it = exact.find(key);
      if (it == exact.end()) {
        if (exact.size() == 256) {
          fits = false;
          break;
        }
        it = exact.emplace(key, static_cast<uint8_t>(exact.size())).first;
        palette.push_back(RGB(p[2], p[1], p[0]));
      }
      dst[x] = it->second;
    }
  }
  if (!fits) {
    MedianCut cut;
    for (int y = 0; y < h; ++y) {
      const uint8_t* p = rgb->ScanLine(y);
      for (int x = 0; x < w; ++x, p += step) cut.Add(p[0], p[1], p[2]);
    }
    palette = cut.Build(256);
    for (int y = 0; y < h; ++y) {
      const uint8_t* p = rgb->ScanLine(y);
      uint8_t* dst = result.ScanLine(y);
      for (int x = 0; x < w; ++x, p += step) dst[x] = cut.Index(p[0], p[1], p[2]);
    }
  }
  result.SetPalette(std::move(palette));
  return result;
}

}  // namespace

std::string EncodeGif(const Bitmap& source, int transparentIndex) {
  if (source.Empty()) Fail("cannot save an empty picture");
  const Bitmap indexed = ToIndexed(source);
  std::vector<Color> palette = indexed.Palette();
  if (palette.empty()) palette.push_back(clBlack);
  int bits = 1;
  while ((1u << bits) < palette.size()) ++bits;
  std::vector<GifColorType> colours(size_t{1} << bits, GifColorType{0, 0, 0});
  for (size_t i = 0; i < palette.size(); ++i)
    colours[i] = GifColorType{GetRValue(palette[i]), GetGValue(palette[i]), GetBValue(palette[i])};
  if (transparentIndex >= static_cast<int>(colours.size())) transparentIndex = -1;

  std::string out;
  int error = 0;
  EncoderHandle h;
  h.map = GifMakeMapObject(1 << bits, colours.data());
  if (!h.map) throw rtl::OutOfMemory(std::string_view("Out of memory"));
  h.gif = EGifOpen(&out, WriteData, &error);
  if (!h.gif) Fail(error);
  GifFileType* gif = h.gif;
  EGifSetGifVersion(gif, transparentIndex >= 0);
  if (EGifPutScreenDesc(gif, indexed.Width(), indexed.Height(), bits, 0, h.map) == GIF_ERROR) Fail(gif->Error);
  if (transparentIndex >= 0) {
    const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(transparentIndex)};
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR) Fail(gif->Error);
  }
  if (EGifPutImageDesc(gif, 0, 0, indexed.Width(), indexed.Height(), false, nullptr) == GIF_ERROR)
    Fail(gif->Error);
  std::vector<GifPixelType> line(static_cast<size_t>(indexed.Width()));
  const GifPixelType limit = static_cast<GifPixelType>(palette.size() - 1);
  for (int y = 0; y < indexed.Height(); ++y) {
    const uint8_t* row = indexed.ScanLine(y);
    for (size_t x = 0; x < line.size(); ++x) line[x] = std::min(row[x], limit);
    if (EGifPutLine(gif, line.data(), indexed.Width()) == GIF_ERROR) Fail(gif->Error);
  }
  h.gif = nullptr;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) Fail(error);
  return out;
}

GifImage::GifImage() : bitmap_(std::make_unique<graphics::Bitmap>()) {}

GifImage::GifImage(const GifImage& other)
    : Graphic(other),
      data_(other.data_),
      bitmap_(std::make_unique<graphics::Bitmap>(*other.bitmap_)),
      transparentIndex_(other.transparentIndex_) {}

GifImage& GifImage::operator=(const GifImage& other) {
  if (this != &other) {
    GifImage copy(other);
    Graphic::operator=(copy);
    data_ = std::move(copy.data_);
    bitmap_ = std::move(copy.bitmap_);
    transparentIndex_ = copy.transparentIndex_;
  }
  return *this;
}

GifImage::~GifImage() = default;

int GifImage::Width() const { return bitmap_->Width(); }
int GifImage::Height() const { return bitmap_->Height(); }
bool GifImage::Empty() const { return bitmap_->Empty(); }
const Bitmap& GifImage::Bitmap() const { return *bitmap_; }

void GifImage::LoadFromStream(rtl::Stream& stream) {
  std::string data = stream.ReadAll();
  auto bitmap = std::make_unique<graphics::Bitmap>();
  int transparent = -1;
  Decode(data, *bitmap, transparent);
  data_ = std::move(data);
  bitmap_ = std::move(bitmap);
  transparentIndex_ = transparent;
  modified_ = false;
}

void GifImage::SaveToStream(rtl::Stream& stream) const {
  if (!data_.empty())
    stream.WriteBytes(data_);
  else if (!bitmap_->Empty())
    stream.WriteBytes(EncodeGif(*bitmap_, transparentIndex_));
}

void GifImage::Assign(const Graphic& source) {
  if (&source == this) return;
  if (auto* gif = dynamic_cast<const GifImage*>(&source)) {
    *this = *gif;
    return;
  }
  if (auto* bitmap = dynamic_cast<const graphics::Bitmap*>(&source)) {
    auto indexed = std::make_unique<graphics::Bitmap>(ToIndexed(*bitmap));
    bitmap_ = std::move(indexed);
    data_.clear();
    transparentIndex_ = -1;
    modified_ = true;
    return;
  }
  Graphic::Assign(source);
}

bool GifImage::AssignTo(Graphic& dest) const {
  auto* bitmap = dynamic_cast<graphics::Bitmap*>(&dest);
  if (!bitmap) return false;
  *bitmap = *bitmap_;
  if (transparentIndex_ >= 0) {
    bitmap->SetTransparentColor(bitmap_->Palette()[static_cast<size_t>(transparentIndex_)]);
    bitmap->SetTransparent(true);
  }
  return true;
}

std::unique_ptr<Graphic> GifImage::NewSame() const { return std::make_unique<GifImage>(); }

std::unique_ptr<Graphic> NewGifImage() { return std::make_unique<GifImage>(); }

}  // namespace graphics
