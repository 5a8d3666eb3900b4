// EMF+ records as the published format lays them out: little-endian fields,
// records padded to four bytes, objects in a table of 64 entries.
#include "platform/raster/emfplus_writer.h"

#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/image_shelf.h"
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

struct Out {
  std::string b;
  Out& U8(uint8_t v) { return b.push_back(static_cast<char>(v)), *this; }
  Out& U16(uint16_t v) { return Put16(b, v), *this; }
  Out& U32(uint32_t v) { return Put32(b, v), *this; }
  Out& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Out& F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  Out& Rect(const RectF& r) { return F32(r.X).F32(r.Y).F32(r.Width).F32(r.Height); }
  Out& Point(PointF p) { return F32(p.X).F32(p.Y); }
  Out& Mat(const Matrix& m) {
    for (float e : m.GetElements()) F32(e);
    return *this;
  }
  Out& Color(raster::Color c) { return U32(c.GetValue()); }
  Out& Raw(std::string_view s) { return b.append(s), *this; }
  Out& Pad() {
    b.append((4 - b.size() % 4) % 4, '\0');
    return *this;
  }
};

std::string PathData(const Path& path) {
  Out o;
  const auto& pts = path.GetPathPoints();
  const auto& types = path.GetPathTypes();
  o.b.reserve(12 + pts.size() * 8 + types.size() + 3);
  o.U32(kVersion).U32(static_cast<uint32_t>(pts.size())).U32(0);
  for (PointF p : pts) o.Point(p);
  o.b.append(reinterpret_cast<const char*>(types.data()), types.size());
  return o.Pad().b;
}

// Raw pixels while the recording's raw images stay within rawLeft bytes
// (a reader's limits on one object and on all of them), else a PNG file.
// Within an open image shelf, raw images are named by their place on it.
std::string ImageData(const Bitmap& image, uint64_t* rawLeft) {
  if (ImageShelf* shelf = rawLeft ? ImageShelf::Current() : nullptr) {
    if (const std::optional<uint32_t> place = shelf->Put(image)) {
      Out o;
      o.U32(kVersion).U32(1);  // a bitmap
      o.I32(image.GetWidth()).I32(image.GetHeight()).I32(image.GetWidth() * 4).I32(PixelFormat32bppARGB);
      return o.U32(ImageShelf::kShelvedKind).U32(*place).b;
    }
  }
  const uint64_t bytes = uint64_t(image.GetWidth()) * uint64_t(image.GetHeight()) * 4;
  if (rawLeft && bytes <= *rawLeft) {
    *rawLeft -= bytes;
    BitmapData data;
    Bitmap& source = const_cast<Bitmap&>(image);
    source.LockBits(Rect{0, 0, image.GetWidth(), image.GetHeight()}, ImageLockModeRead, PixelFormat32bppARGB, data);
    Out o;
    o.U32(kVersion).U32(1);  // a bitmap
    o.I32(image.GetWidth()).I32(image.GetHeight()).I32(image.GetWidth() * 4).I32(PixelFormat32bppARGB);
    o.U32(0);  // pixels
    o.b.reserve(o.b.size() + bytes);
    for (uint32_t y = 0; y < data.Height; ++y)
      o.Raw({static_cast<const char*>(data.Scan0) + ptrdiff_t{data.Stride} * y, size_t(data.Width) * 4});
    source.UnlockBits(data);
    return o.b;
  }
  rtl::MemoryStream png;
  const_cast<Bitmap&>(image).Save(png, "image/png");
  Out o;
  o.U32(kVersion).U32(1);  // a bitmap
  o.I32(image.GetWidth()).I32(image.GetHeight()).I32(image.GetWidth() * 4).I32(PixelFormat32bppARGB);
  o.U32(1);  // compressed: a picture file
  return o.Raw(png.Bytes()).Pad().b;
}

// The brush's data; a gradient's ramp runs along its rectangle's top edge,
// so other lines become a unit rectangle whose transform lays it there.
std::string BrushData(const Brush& brush, uint64_t* rawLeft = nullptr) {
  Out o;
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
  } else if (const auto* texture = dynamic_cast<const TextureBrush*>(&brush)) {
    o.U32(2).U32(0x02).I32(static_cast<int32_t>(texture->GetWrapMode())).Mat(texture->GetTransform());
    o.Raw(ImageData(texture->GetImage(), rawLeft));
  } else {
    Fail(Status::NotImplemented);
  }
  return o.b;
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
  return o.Raw(BrushData(SolidBrush(pen.GetColor()))).b;
}

}  // namespace

EmfPlusWriter::EmfPlusWriter(gdi::DC* dc, bool dual, float dpiX, float dpiY) : dc_(dc), raw_(!dual) {
  // EmfPlusFlags 1: the reference device is a display.
  Record(0x4001, dual ? 1 : 0,
         Out().U32(kVersion).U32(1).U32(static_cast<uint32_t>(dpiX)).U32(static_cast<uint32_t>(dpiY)).b);
}

void EmfPlusWriter::Record(uint16_t type, uint16_t flags, std::string_view data) {
  const uint32_t padded = static_cast<uint32_t>((data.size() + 3) / 4 * 4);
  Put16(pending_, type);
  Put16(pending_, flags);
  Put32(pending_, 12 + padded);
  Put32(pending_, static_cast<uint32_t>(data.size()));
  pending_.append(data);
  pending_.append(padded - data.size(), '\0');
  if (pending_.size() - 4 >= kCommentBytes) Flush();
}

uint8_t EmfPlusWriter::Object(uint8_t type, const std::string& data) {
  // A small object the table still holds (a glyph's path drawn again) is
  // named again rather than written again; otherwise the entry used least
  // recently takes it.
  const bool keep = data.size() <= kKeptBytes;
  if (keep)
    for (uint8_t i = 0; i < kObjectSlots; ++i)
      if (slots_[i].type == type && slots_[i].data == data) {
        slots_[i].used = ++clock_;
        return i;
      }
  uint8_t id = 0;
  for (uint8_t i = 1; i < kObjectSlots; ++i)
    if (slots_[i].used < slots_[id].used) id = i;
  Slot& slot = slots_[id];
  slot.used = ++clock_;
  slot.type = keep ? type : 0;
  if (keep) slot.data = data;
  else slot.data.clear();
  const uint16_t flags = static_cast<uint16_t>(type << 8 | id);
  if (data.size() <= kObjectPart) {
    Record(0x4008, flags, data);
    return id;
  }
  for (size_t at = 0; at < data.size(); at += kObjectPart) {
    const std::string_view part = std::string_view(data).substr(at, kObjectPart);
    if (at + part.size() < data.size())
      Record(0x4008, flags | kContinued, Out().U32(static_cast<uint32_t>(data.size())).Raw(part).b);
    else
      Record(0x4008, flags, part);
  }
  return id;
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
  const uint8_t pathId = Object(PathObject, PathData(path));
  if (const auto* solid = dynamic_cast<const SolidBrush*>(&brush)) {
    Record(0x4014, kSolidColor | pathId, Out().Color(solid->GetColor()).b);
  } else {
    const uint8_t brushId = Object(BrushObject, BrushData(brush, raw_ ? &rawLeft_ : nullptr));
    Record(0x4014, pathId, Out().U32(brushId).b);
  }
}

void EmfPlusWriter::DrawPath(const Pen& pen, const Path& path) {
  const uint8_t pathId = Object(PathObject, PathData(path));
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
    o.U32(Object(BrushObject, BrushData(brush, raw_ ? &rawLeft_ : nullptr)));
  }
  Record(0x400A, flags, o.U32(1).Rect(rect).b);
}

void EmfPlusWriter::Clear(Color color) { Record(0x4009, 0, Out().Color(color).b); }

void EmfPlusWriter::DrawImage(const Bitmap& image, const PointF (&points)[3], const RectF& source,
                              const ImageAttributes* attributes) {
  uint32_t attributesId = 0xFFFFFFFF;
  if (attributes && attributes->GetWrapMode()) {
    Out a;
    a.U32(kVersion).U32(0).I32(static_cast<int32_t>(*attributes->GetWrapMode())).Color(attributes->GetBorderColor());
    a.U32(0).U32(0);  // object clamp: the rectangle; reserved
    attributesId = Object(ImageAttributesObject, a.b);
  }
  const uint8_t imageId = Object(ImageObject, ImageData(image, raw_ ? &rawLeft_ : nullptr));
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
  const uint8_t imageId = Object(ImageObject, image.b);
  Out o;
  o.U32(0xFFFFFFFF).I32(static_cast<int32_t>(Unit::Pixel)).Rect(source).U32(3);
  for (PointF p : points) o.Point(p);
  Record(0x401B, imageId, o.b);
}

void EmfPlusWriter::SetWorldTransform(const Matrix& m) { Record(0x402A, 0, Out().Mat(m).b); }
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
  const uint8_t pathId = Object(PathObject, PathData(path));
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
