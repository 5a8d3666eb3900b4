// EMF+ records as the published format lays them out: little-endian fields,
// records padded to four bytes, objects in a table of 64 entries.
#include "platform/raster/emfplus_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "platform/gdi/gdi.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/image_shelf.h"
#include "platform/raster/pixels.h"
#include "platform/raster/status.h"
#include "platform/rtl/streams.h"

namespace raster {

namespace {

constexpr uint32_t kVersion = 0xDBC01002;
constexpr uint16_t kSolidColor = 0x8000;  // FillPath, FillRects: the brush field is a colour
constexpr uint16_t kContinued = 0x8000;   // Object: more records follow
// Comments are written once this many record bytes are gathered; objects
// larger than kObjectPart are split over continued records.
constexpr size_t kCommentBytes = 60000;
constexpr size_t kObjectPart = 32000;

enum : uint8_t { BrushObject = 1, PenObject = 2, PathObject = 3, ImageObject = 5, ImageAttributesObject = 8 };

// Appends little-endian fields to a string; a page's text writes millions
// of them, so each field goes in with one append.
void Put16(std::string& b, uint16_t v) {
  const char c[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  b.append(c, 2);
}
void Put32(std::string& b, uint32_t v) {
  const char c[4] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
                     static_cast<char>(v >> 24)};
  b.append(c, 4);
}
void Set32(std::string& b, size_t at, uint32_t v) {
  const char c[4] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
                     static_cast<char>(v >> 24)};
  std::memcpy(&b[at], c, 4);
}

// Where the host keeps floats as the file does (little-endian IEEE), a run
// of them (a path's points) is copied as it lies in memory.
constexpr bool kFileOrder = std::endian::native == std::endian::little;
static_assert(sizeof(PointF) == 8 && std::is_trivially_copyable_v<PointF>);

// Fields appended to a string of its own, or to the writer's pending
// records (a record written in place).
struct Out {
  std::string own;
  std::string& b;
  Out() : b(own) {}
  explicit Out(std::string& into) : b(into) {}
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  Out& U8(uint8_t v) { return b.push_back(static_cast<char>(v)), *this; }
  Out& U16(uint16_t v) { return Put16(b, v), *this; }
  Out& U32(uint32_t v) { return Put32(b, v), *this; }
  Out& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Out& F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  Out& Floats(const float* f, size_t n) {
    if constexpr (kFileOrder) {
      b.append(reinterpret_cast<const char*>(f), n * 4);
    } else {
      for (size_t i = 0; i < n; ++i) F32(f[i]);
    }
    return *this;
  }
  Out& Rect(const RectF& r) { return F32(r.X).F32(r.Y).F32(r.Width).F32(r.Height); }
  Out& Point(PointF p) { return F32(p.X).F32(p.Y); }
  Out& Points(const std::vector<PointF>& pts) {
    if constexpr (kFileOrder) {
      b.append(reinterpret_cast<const char*>(pts.data()), pts.size() * sizeof(PointF));
    } else {
      for (PointF p : pts) Point(p);
    }
    return *this;
  }
  Out& Mat(const Matrix& m) {
    const std::array<float, 6> e = m.GetElements();
    return Floats(e.data(), e.size());
  }
  Out& Color(raster::Color c) { return U32(c.GetValue()); }
  Out& Raw(std::string_view s) { return b.append(s), *this; }
  Out& Pad() {
    b.append((4 - b.size() % 4) % 4, '\0');
    return *this;
  }
};

// A path object's bytes: points as singles, one type byte each.
size_t PathBytes(const Path& path) { return (12 + path.GetPointCount() * 9 + 3) / 4 * 4; }

void AppendPath(std::string& b, const Path& path) {
  const auto& pts = path.GetPathPoints();
  const auto& types = path.GetPathTypes();
  Out o(b);
  o.U32(kVersion).U32(static_cast<uint32_t>(pts.size())).U32(0).Points(pts);
  b.append(reinterpret_cast<const char*>(types.data()), types.size());
  b.append(PathBytes(path) - 12 - pts.size() * 9, '\0');
}

std::string PathData(const Path& path) {
  std::string b;
  b.reserve(PathBytes(path));
  AppendPath(b, path);
  return b;
}

// Whether the object bytes are those of the path, compared without
// writing the path out (a page's text names its glyphs' paths again and
// again).
bool HoldsPath(std::string_view data, const Path& path) {
  if (data.size() != PathBytes(path)) return false;
  if constexpr (!kFileOrder) return data == PathData(path);
  const auto& pts = path.GetPathPoints();
  const auto& types = path.GetPathTypes();
  const uint32_t head[3] = {kVersion, static_cast<uint32_t>(pts.size()), 0};
  if (std::memcmp(data.data(), head, 12) != 0) return false;
  if (pts.empty()) return true;  // (an empty vector's data may be null)
  const size_t points = pts.size() * sizeof(PointF);
  return std::memcmp(data.data() + 12, pts.data(), points) == 0 &&
         std::memcmp(data.data() + 12 + points, types.data(), types.size()) == 0;
}

// What tells paths apart before their bytes are compared: the point count
// and the first and last points. Never 0, which marks an entry without a
// path.
uint64_t PathKey(const Path& path) {
  const auto& pts = path.GetPathPoints();
  uint64_t key = pts.size();
  if (!pts.empty()) {
    uint32_t bits[4];
    std::memcpy(bits, &pts.front(), 8);
    std::memcpy(bits + 2, &pts.back(), 8);
    for (uint32_t b : bits) key = (key ^ b) * 0x9E3779B97F4A7C15ull;
  }
  return key | 1;
}

// Raw pixels while the recording's raw images stay within rawLeft bytes
// (a reader's limits on one object and on all of them), else a PNG file.
// Within an open image shelf, raw images are named by their place on it.
// Raw pixels are not gathered here: they are read off the bitmap straight
// into the records (ObjectBytes::CopyTo).
constexpr int32_t kPixelFormat32bppPARGB = 0x000E200B;

// Whether every pixel of an image with alpha is a premultiplied one (no
// colour above its alpha). Such pixels come back exactly from straight ARGB,
// so they may as well go into the records as they are.
bool WellPremultiplied(const Bitmap& image) {
  cairo_surface_t* surface = image.Surface();
  cairo_surface_flush(surface);
  for (int y = 0; y < image.GetHeight(); ++y)
    if (!WithinAlpha(&PixelAt(surface, 0, y), size_t(image.GetWidth()))) return false;
  return true;
}

// A bitmap object's fields before its data.
void BitmapHead(Out& o, const Bitmap& image) {
  o.U32(kVersion).U32(1);  // a bitmap
  o.I32(image.GetWidth()).I32(image.GetHeight()).I32(image.GetWidth() * 4);
  o.I32(PixelFormat32bppARGB);
}

// The object naming the image at its place on the open shelf.
ObjectBytes ShelvedBytes(const Bitmap& image, uint32_t place) {
  Out o;
  BitmapHead(o, image);
  return ObjectBytes{o.U32(ImageShelf::kShelvedKind).U32(place).b};
}

ObjectBytes ImageBytes(const Bitmap& image, uint64_t* rawLeft) {
  if (ImageShelf* shelf = rawLeft ? ImageShelf::Current() : nullptr) {
    if (const std::optional<uint32_t> place = shelf->Put(image)) return ShelvedBytes(image, *place);
  }
  Out o;
  BitmapHead(o, image);
  const size_t formatAt = o.b.size() - 4;
  const uint64_t bytes = uint64_t(image.GetWidth()) * uint64_t(image.GetHeight()) * 4;
  if (rawLeft && bytes <= *rawLeft) {
    *rawLeft -= bytes;
    const bool premultiplied = image.GetPixelFormat() == PixelFormat32bppARGB && WellPremultiplied(image);
    if (premultiplied) std::memcpy(&o.b[formatAt], &kPixelFormat32bppPARGB, 4);
    o.U32(0);  // pixels
    ObjectBytes out{std::move(o.b)};
    out.image = &image;
    out.premultiplied = premultiplied;
    return out;
  }
  rtl::MemoryStream png;
  const_cast<Bitmap&>(image).Save(png, "image/png");
  o.U32(1);  // compressed: a picture file
  return ObjectBytes{o.Raw(png.Bytes()).Pad().b};
}

// What names an image object (with the fields before it, for a texture
// brush) without writing it: the same pixels give the same object, whichever
// way ImageBytes stores them.
rtl::FastDigest ImageKey(uint8_t type, std::string_view head, const Bitmap& image) {
  rtl::FastHash hash;
  hash.UpdateNumber(0x1000 | type);
  hash.Update(head);
  const int w = image.GetWidth(), h = image.GetHeight();
  hash.UpdateNumber(w);
  hash.UpdateNumber(h);
  hash.UpdateNumber(image.GetPixelFormat() == PixelFormat32bppARGB);
  cairo_surface_t* surface = image.Surface();
  cairo_surface_flush(surface);
  for (int y = 0; y < h; ++y) hash.Update(&PixelAt(surface, 0, y), size_t(w) * 4);
  return hash.Digest();
}

// What names an image kept on the open shelf: its place there (the shelf
// holds the image, so no other image takes that place while it is open).
rtl::FastDigest ShelvedKey(uint8_t type, const ImageShelf& shelf, uint32_t place) {
  rtl::FastHash hash;
  hash.UpdateNumber(0x2000 | type);
  hash.UpdateNumber(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&shelf)));
  hash.UpdateNumber(place);
  return hash.Digest();
}

// The fields of a texture brush before its image.
std::string TextureHead(const TextureBrush& texture) {
  Out o;
  o.U32(kVersion).U32(2).U32(0x02).I32(static_cast<int32_t>(texture.GetWrapMode())).Mat(texture.GetTransform());
  return o.b;
}

// The brush's data; a gradient's ramp runs along its rectangle's top edge,
// so other lines become a unit rectangle whose transform lays it there.
ObjectBytes BrushBytes(const Brush& brush, uint64_t* rawLeft = nullptr) {
  Out o;
  if (const auto* texture = dynamic_cast<const TextureBrush*>(&brush)) {
    ObjectBytes image = ImageBytes(texture->GetImage(), rawLeft);
    image.head.insert(0, TextureHead(*texture));
    return image;
  }
  o.U32(kVersion);
  if (const auto* solid = dynamic_cast<const SolidBrush*>(&brush)) {
    o.U32(0).Color(solid->GetColor());
  } else if (const auto* linear = dynamic_cast<const LinearGradientBrush*>(&brush)) {
    const PointF a = linear->GetStartPoint(), b = linear->GetEndPoint();
    const float dx = b.X - a.X, dy = b.Y - a.Y;
    // A rightward line is its own rectangle (exact where the ramp repeats).
    const bool rightward = dy == 0 && dx > 0;
    const RectF rect = rightward ? RectF{a.X, a.Y, dx, 1} : RectF{0, 0, 1, 1};
    const Matrix line = rightward ? linear->GetTransform()
                                  : Product(Matrix(dx, dy, -dy, dx, a.X, a.Y), linear->GetTransform());
    const auto& colors = linear->GetColors();
    const auto& positions = linear->GetPositions();
    const bool preset = colors.size() > 2 || positions.front() != 0 || positions.back() != 1;
    o.U32(4).U32(0x02 | (preset ? 0x04 : 0)).I32(static_cast<int32_t>(linear->GetWrapMode()));
    o.Rect(rect).Color(colors.front()).Color(colors.back()).U32(0).U32(0);
    o.Mat(line);
    if (preset) {
      o.U32(static_cast<uint32_t>(colors.size()));
      for (float p : positions) o.F32(p);
      for (Color c : colors) o.Color(c);
    }
  } else {
    Fail(Status::NotImplemented);
  }
  return ObjectBytes{std::move(o.b)};
}

std::string PenData(const Pen& pen) {
  Out o;
  o.U32(kVersion).U32(0);
  const DashStyle style = pen.GetDashStyle();
  uint32_t flags = 0x0002 | 0x0004 | 0x0008 | 0x0010;  // caps, join, miter limit
  if (style != DashStyle::Solid) flags |= 0x0020 | 0x0040 | 0x0080;
  if (style == DashStyle::Custom) flags |= 0x0100;
  o.U32(flags).U32(static_cast<uint32_t>(Unit::World)).F32(pen.GetWidth());
  o.I32(static_cast<int32_t>(pen.GetStartCap())).I32(static_cast<int32_t>(pen.GetEndCap()));
  o.U32(static_cast<uint32_t>(pen.GetLineJoin())).F32(pen.GetMiterLimit());
  if (flags & 0x0020) {
    o.I32(static_cast<int32_t>(style)).I32(static_cast<int32_t>(pen.GetDashCap())).F32(pen.GetDashOffset());
  }
  if (flags & 0x0100) {
    const std::vector<float> dashes = pen.GetDashPattern();
    o.U32(static_cast<uint32_t>(dashes.size()));
    for (float d : dashes) o.F32(d);
  }
  return o.Raw(BrushBytes(SolidBrush(pen.GetColor())).head).b;
}

}  // namespace

EmfPlusWriter::EmfPlusWriter(gdi::DC* dc, bool dual, float dpiX, float dpiY) : dc_(dc), raw_(!dual) {
  pending_.reserve(kCommentBytes + kObjectPart + 64);
  // A page of text records a megabyte or two; room for that at once spares
  // the file growing through copies of itself. Memory not written is not
  // touched.
  gdi::ReserveMetaFileBytes(dc, size_t{2} << 20);
  // EmfPlusFlags 1: the reference device is a display.
  Record(0x4001, dual ? 1 : 0,
         Out().U32(kVersion).U32(1).U32(static_cast<uint32_t>(dpiX)).U32(static_cast<uint32_t>(dpiY)).b);
}

void EmfPlusWriter::Record(uint16_t type, uint16_t flags, std::string_view data) {
  const size_t at = Begin(type, flags);
  pending_.append(data);
  End(at);
}

size_t EmfPlusWriter::Begin(uint16_t type, uint16_t flags) {
  const size_t at = pending_.size();
  // The type and flags, then the sizes End sets: one append, as every glyph
  // writes two records.
  const char head[12] = {static_cast<char>(type & 0xFF), static_cast<char>(type >> 8),
                         static_cast<char>(flags & 0xFF), static_cast<char>(flags >> 8)};
  pending_.append(head, sizeof head);
  return at;
}

void EmfPlusWriter::End(size_t at) {
  const size_t data = pending_.size() - at - 12;
  const size_t padded = (data + 3) / 4 * 4;
  if (padded != data) pending_.append(padded - data, '\0');
  Set32(pending_, at + 4, static_cast<uint32_t>(12 + padded));
  Set32(pending_, at + 8, static_cast<uint32_t>(data));
  if (pending_.size() - 4 >= kCommentBytes) Flush();
}

namespace {

// Unpremultiply without a division per channel: n / a is (n * (2^32 / a + 1))
// >> 32 for every n below 2^16, which holds all of c * 255 + a / 2.
constexpr std::array<uint64_t, 256> kReciprocals = [] {
  std::array<uint64_t, 256> r{};
  for (uint64_t a = 1; a < 256; ++a) r[a] = (uint64_t{1} << 32) / a + 1;
  return r;
}();

inline uint32_t Straight(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 255 || a == 0) return a ? p : 0;
  const uint64_t m = kReciprocals[a];
  const uint32_t half = a / 2;
  const auto u = [&](uint32_t c) { return std::min<uint32_t>(255, static_cast<uint32_t>((uint64_t{c * 255 + half} * m) >> 32)); };
  return a << 24 | u(p >> 16 & 0xFF) << 16 | u(p >> 8 & 0xFF) << 8 | u(p & 0xFF);
}

}  // namespace

uint64_t ObjectBytes::Size() const {
  return head.size() + (image ? uint64_t(image->GetWidth()) * uint64_t(image->GetHeight()) * 4 : 0);
}

void ObjectBytes::CopyTo(char* to, uint64_t from, size_t count) const {
  if (from < head.size()) {
    const size_t n = std::min<uint64_t>(count, head.size() - from);
    std::memcpy(to, head.data() + from, n);
    to += n, from += n, count -= n;
  }
  if (!count) return;
  cairo_surface_t* surface = image->Surface();
  const bool alpha = image->GetPixelFormat() == PixelFormat32bppARGB;
  const uint64_t w = uint64_t(image->GetWidth());
  uint64_t at = from - head.size();  // byte offset into the pixels
  while (count) {
    const uint64_t pixel = at / 4;
    const int y = static_cast<int>(pixel / w);
    int x = static_cast<int>(pixel % w);
    const uint32_t* row = &PixelAt(surface, 0, y);
    if (at % 4 == 0) {
      // Whole pixels of one row.
      const size_t n = std::min<uint64_t>(count / 4, w - x);
      if (n && premultiplied) {
        std::memcpy(to, row + x, 4 * n);
        to += 4 * n, at += 4 * n, count -= 4 * n;
        continue;
      }
      if (n && !alpha) {
        for (size_t i = 0; i < n; ++i) {
          const uint32_t s = row[x + i] | 0xFF000000u;
          std::memcpy(to + 4 * i, &s, 4);
        }
        to += 4 * n, at += 4 * n, count -= 4 * n;
        continue;
      }
      if (n) {
        for (size_t i = 0; i < n; ++i, ++x) {
          const uint32_t s = Straight(row[x]);
          std::memcpy(to + 4 * i, &s, 4);
        }
        to += 4 * n, at += 4 * n, count -= 4 * n;
        continue;
      }
    }
    // A part that starts or ends inside a pixel.
    const uint32_t p = row[x];
    const uint32_t s = premultiplied ? p : alpha ? Straight(p) : (p | 0xFF000000u);
    const size_t within = at % 4, n = std::min<size_t>(4 - within, count);
    std::memcpy(to, reinterpret_cast<const char*>(&s) + within, n);
    to += n, at += n, count -= n;
  }
}

uint8_t EmfPlusWriter::Object(uint8_t type, std::string data) {
  // A small object the table still holds (a glyph's path drawn again) is
  // named again rather than written again; a large one is known by its
  // digest.
  if (data.size() > kKeptBytes) {
    const rtl::FastDigest key = rtl::FastDigestOf(data);
    return KeyedObject(type, key, [&] { return ObjectBytes{std::move(data)}; });
  }
  for (uint8_t i = 0; i < kObjectSlots; ++i)
    if (slots_[i].type == type && !slots_[i].keyed && slots_[i].data == data) {
      slots_[i].used = ++clock_;
      return i;
    }
  const uint8_t id = LeastUsed();
  Slot& slot = slots_[id];
  slot.type = 0;
  WriteObject(type, id, ObjectBytes{data});
  slot.type = type;
  slot.keyed = false;
  slot.data = std::move(data);
  return id;
}

uint8_t EmfPlusWriter::PathId(const Path& path) {
  // Large paths are few: they go as any object, known by their digest.
  if (PathBytes(path) > kKeptBytes) return Object(PathObject, PathData(path));
  const uint64_t key = PathKey(path);
  uint8_t& hint = pathHints_[(key >> 1) & 0xFF];
  const auto holds = [&](uint8_t i) {
    return pathKeys_[i] == key && slots_[i].type == PathObject && !slots_[i].keyed && HoldsPath(slots_[i].data, path);
  };
  for (int k = -1; k < kObjectSlots; ++k) {
    const uint8_t i = k < 0 ? hint : static_cast<uint8_t>(k);
    if (holds(i)) {
      slots_[i].used = ++clock_;
      hint = i;
      return i;
    }
  }
  const uint8_t id = LeastUsed();
  hint = id;
  Slot& slot = slots_[id];
  slot.type = 0;
  // Written straight into the pending records; the entry keeps a copy to
  // compare with.
  const size_t at = Begin(0x4008, static_cast<uint16_t>(PathObject << 8 | id));
  AppendPath(pending_, path);
  slot.data.assign(pending_, at + 12, pending_.size() - at - 12);
  End(at);
  slot.type = PathObject;
  slot.keyed = false;
  pathKeys_[id] = key;
  return id;
}

uint8_t EmfPlusWriter::KeyedObject(uint8_t type, const rtl::FastDigest& key, const std::function<ObjectBytes()>& make) {
  for (uint8_t i = 0; i < kObjectSlots; ++i)
    if (slots_[i].type == type && slots_[i].keyed && slots_[i].key == key) {
      slots_[i].used = ++clock_;
      return i;
    }
  const uint8_t id = LeastUsed();
  Slot& slot = slots_[id];
  slot.type = 0;
  slot.data.clear();
  slot.data.shrink_to_fit();
  WriteObject(type, id, make());
  slot.type = type;
  slot.keyed = true;
  slot.key = key;
  return id;
}

uint8_t EmfPlusWriter::LeastUsed() {
  uint8_t id = 0;
  for (uint8_t i = 1; i < kObjectSlots; ++i)
    if (slots_[i].used < slots_[id].used) id = i;
  slots_[id].used = ++clock_;
  pathKeys_[id] = 0;  // whatever comes there, PathId sets the key of a path
  return id;
}

void EmfPlusWriter::WriteObject(uint8_t type, uint8_t id, const ObjectBytes& bytes) {
  const uint16_t flags = static_cast<uint16_t>(type << 8 | id);
  const uint64_t size = bytes.Size();
  // Each part goes from the object straight into the pending records.
  auto part = [&](uint16_t partFlags, uint64_t at, size_t n, bool withTotal) {
    const size_t data = n + (withTotal ? 4 : 0);
    const size_t padded = (data + 3) / 4 * 4;
    Put16(pending_, 0x4008);
    Put16(pending_, partFlags);
    Put32(pending_, static_cast<uint32_t>(12 + padded));
    Put32(pending_, static_cast<uint32_t>(data));
    if (withTotal) Put32(pending_, static_cast<uint32_t>(size));
    const size_t start = pending_.size();
    pending_.resize(start + n + (padded - data));
    bytes.CopyTo(pending_.data() + start, at, n);
    if (pending_.size() - 4 >= kCommentBytes) Flush();
  };
  if (size <= kObjectPart) return part(flags, 0, static_cast<size_t>(size), false);
  // A large image goes into the file at once: room for all its parts, so
  // that the records before it are not moved again while it grows.
  gdi::ReserveMetaFileBytes(dc_, static_cast<size_t>(pending_.size() + size + (size / kObjectPart + 1) * 32));
  for (uint64_t at = 0; at < size; at += kObjectPart) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kObjectPart, size - at));
    if (at + n < size)
      part(flags | kContinued, at, n, true);
    else
      part(flags, at, n, false);
  }
}

uint8_t EmfPlusWriter::BrushId(const Brush& brush) {
  uint64_t* rawLeft = raw_ ? &rawLeft_ : nullptr;
  if (const auto* texture = dynamic_cast<const TextureBrush*>(&brush))
    return KeyedObject(BrushObject, ImageKey(BrushObject, TextureHead(*texture), texture->GetImage()),
                       [&] { return BrushBytes(brush, rawLeft); });
  return Object(BrushObject, BrushBytes(brush, rawLeft).head);
}

void EmfPlusWriter::Flush() {
  if (pending_.size() == 4) return;
  gdi::GdiComment(dc_, pending_);
  pending_.resize(4);
}

void EmfPlusWriter::Finish() {
  Record(0x4002, 0);
  Flush();
}

void EmfPlusWriter::FillPath(const Brush& brush, const Path& path) {
  const uint8_t pathId = PathId(path);
  // The exact type, without a cast's search: a glyph is filled in a colour.
  if (typeid(brush) == typeid(SolidBrush)) {
    const auto* solid = static_cast<const SolidBrush*>(&brush);
    const size_t at = Begin(0x4014, kSolidColor | pathId);
    Out(pending_).Color(solid->GetColor());
    End(at);
  } else {
    const uint8_t brushId = BrushId(brush);
    const size_t at = Begin(0x4014, pathId);
    Out(pending_).U32(brushId);
    End(at);
  }
}

void EmfPlusWriter::DrawPath(const Pen& pen, const Path& path) {
  const uint8_t pathId = PathId(path);
  const uint8_t penId = Object(PenObject, PenData(pen));
  Record(0x4015, pathId, Out().U32(penId).b);
}

void EmfPlusWriter::FillRects(const Brush& brush, const RectF& rect) {
  Out o;
  uint16_t flags = 0;
  if (const auto* solid = dynamic_cast<const SolidBrush*>(&brush)) {
    flags = kSolidColor;
    o.Color(solid->GetColor());
  } else {
    o.U32(BrushId(brush));
  }
  Record(0x400A, flags, o.U32(1).Rect(rect).b);
}

void EmfPlusWriter::Clear(Color color) { Record(0x4009, 0, Out().Color(color).b); }

void EmfPlusWriter::DrawImage(const Bitmap& image, const PointF (&points)[3], const RectF& source,
                              const ImageAttributes* attributes, const std::shared_ptr<const Bitmap>& handed) {
  uint32_t attributesId = 0xFFFFFFFF;
  if (attributes && attributes->GetWrapMode()) {
    Out a;
    a.U32(kVersion).U32(0).I32(static_cast<int32_t>(*attributes->GetWrapMode())).Color(attributes->GetBorderColor());
    a.U32(0).U32(0);  // object clamp: the rectangle; reserved
    attributesId = Object(ImageAttributesObject, a.b);
  }
  // An image kept on the open shelf is known by its place there; other
  // pixels drawn again (a pattern's cell) name the object already written
  // while the table holds it.
  ImageShelf* shelf = raw_ && handed ? ImageShelf::Current() : nullptr;
  const std::optional<uint32_t> kept = shelf ? shelf->Keep(handed) : std::nullopt;
  uint8_t imageId = 0;
  if (kept) {
    imageId = KeyedObject(ImageObject, ShelvedKey(ImageObject, *shelf, *kept),
                          [&] { return ShelvedBytes(image, *kept); });
  } else {
    imageId = KeyedObject(ImageObject, ImageKey(ImageObject, {}, image),
                          [&] { return ImageBytes(image, raw_ ? &rawLeft_ : nullptr); });
  }
  Out o;
  o.U32(attributesId).I32(static_cast<int32_t>(Unit::Pixel)).Rect(source);
  const bool straight = points[1].Y == points[0].Y && points[2].X == points[0].X && points[1].X > points[0].X &&
                        points[2].Y > points[0].Y;
  if (straight) {
    o.Rect({points[0].X, points[0].Y, points[1].X - points[0].X, points[2].Y - points[0].Y});
    Record(0x401A, imageId, o.b);
  } else {
    o.U32(3);
    for (PointF p : points) o.Point(p);
    Record(0x401B, imageId, o.b);
  }
}

void EmfPlusWriter::DrawMetafile(std::string_view emf, uint32_t type, const PointF (&points)[3],
                                 const RectF& source) {
  Out image;
  image.U32(kVersion).U32(2).U32(type).U32(static_cast<uint32_t>(emf.size())).Raw(emf).Pad();
  const uint8_t imageId = Object(ImageObject, std::move(image.b));
  Out o;
  o.U32(0xFFFFFFFF).I32(static_cast<int32_t>(Unit::Pixel)).Rect(source).U32(3);
  for (PointF p : points) o.Point(p);
  Record(0x401B, imageId, o.b);
}

void EmfPlusWriter::SetWorldTransform(const Matrix& m) {
  // Every glyph of a page's text comes with one: written in place.
  const size_t at = Begin(0x402A, 0);
  Out(pending_).Mat(m);
  End(at);
}
void EmfPlusWriter::ResetWorldTransform() { Record(0x402B, 0); }
void EmfPlusWriter::MultiplyWorldTransform(const Matrix& m, MatrixOrder order) {
  Record(0x402C, order == MatrixOrder::Append ? 0x2000 : 0, Out().Mat(m).b);
}
void EmfPlusWriter::Save(uint32_t index) { Record(0x4025, 0, Out().U32(index).b); }
void EmfPlusWriter::Restore(uint32_t index) { Record(0x4026, 0, Out().U32(index).b); }

void EmfPlusWriter::SetClipRect(const RectF& rect, CombineMode mode) {
  Record(0x4032, static_cast<uint16_t>(static_cast<int>(mode) << 8), Out().Rect(rect).b);
}

void EmfPlusWriter::SetClipPath(const Path& path, CombineMode mode) {
  const uint8_t pathId = PathId(path);
  Record(0x4033, static_cast<uint16_t>(static_cast<int>(mode) << 8 | pathId));
}

void EmfPlusWriter::ResetClip() { Record(0x4031, 0); }
void EmfPlusWriter::OffsetClip(float dx, float dy) { Record(0x4035, 0, Out().F32(dx).F32(dy).b); }

void EmfPlusWriter::SetAntiAliasMode(SmoothingMode mode) {
  const bool smooth = mode == SmoothingMode::AntiAlias || mode == SmoothingMode::HighQuality ||
                      mode == SmoothingMode::AntiAlias8x8;
  Record(0x401E, static_cast<uint16_t>(static_cast<int>(mode) << 1 | (smooth ? 1 : 0)));
}

void EmfPlusWriter::SetInterpolationMode(InterpolationMode mode) {
  Record(0x4021, static_cast<uint16_t>(static_cast<int>(mode)));
}

void EmfPlusWriter::SetPixelOffsetMode(PixelOffsetMode mode) {
  Record(0x4022, static_cast<uint16_t>(static_cast<int>(mode)));
}

void EmfPlusWriter::SetTextRenderingHint(TextRenderingHint hint) {
  Record(0x401F, static_cast<uint16_t>(static_cast<int>(hint)));
}

void EmfPlusWriter::SetTextContrast(unsigned contrast) { Record(0x4020, static_cast<uint16_t>(contrast)); }

void EmfPlusWriter::SetPageTransform(Unit unit, float scale) {
  Record(0x4030, static_cast<uint16_t>(static_cast<int>(unit)), Out().F32(scale).b);
}

void EmfPlusWriter::GetDC() {
  Record(0x4004, 0);
  Flush();
}

}  // namespace raster
