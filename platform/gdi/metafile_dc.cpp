// The metafile recorder's own part: handle table, object records, bounds,
// header and end-of-file record.
#include "platform/gdi/metafile_dc.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/emf_writer.h"
#include "platform/gdi/registry.h"

namespace gdi {

namespace {
constexpr size_t kHeaderSize = 108;  // the header record less its description
}  // namespace

EmfRecordBuilder& EmfRecordBuilder::F32(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return U32(bits);
}

std::string EmfRecordBuilder::Finish() {
  Align4();
  const uint32_t size = static_cast<uint32_t>(bytes_.size());
  for (int i = 0; i < 4; ++i) bytes_[4 + i] = static_cast<char>(size >> (8 * i));
  return std::move(bytes_);
}

MetafileDC::MetafileDC(std::vector<int> refCaps, const Rect* frame, std::u16string description)
    : caps_(std::move(refCaps)), description_(std::move(description)) {
  headerBytes_ = kHeaderSize + ((description_.size() * 2 + 3) & ~size_t{3});
  // A page of records without growing through the small sizes.
  records_.reserve(64 << 10);
  records_.assign(headerBytes_, '\0');
  if (frame) {
    hasFrame_ = true;
    frame_ = *frame;
  }
}

int MetafileDC::DeviceCaps(int index) const {
  return index >= 0 && index < static_cast<int>(caps_.size()) ? caps_[index] : 0;
}

void MetafileDC::Record(std::string record) {
  records_ += record;
  ++recordCount_;
}

void MetafileDC::Reserve(size_t more) {
  if (records_.capacity() - records_.size() >= more) return;
  records_.reserve(records_.size() + more);
}

void MetafileDC::RecordComment(std::string_view data) {
  const size_t padded = (data.size() + 3) & ~size_t{3};
  const uint32_t fields[3] = {EMR_GDICOMMENT, static_cast<uint32_t>(12 + padded), static_cast<uint32_t>(data.size())};
  for (uint32_t v : fields) {
    const char c[4] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
                       static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24)};
    records_.append(c, 4);
  }
  records_.append(data);
  records_.append(padded - data.size(), '\0');
  ++recordCount_;
}

namespace {

void Widen(bool& has, Rect& into, const Rect& d) {
  const Rect n{std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right),
               std::max(d.top, d.bottom)};
  if (!has) {
    into = n;
    has = true;
    return;
  }
  into.left = std::min(into.left, n.left);
  into.top = std::min(into.top, n.top);
  into.right = std::max(into.right, n.right);
  into.bottom = std::max(into.bottom, n.bottom);
}

}  // namespace

void MetafileDC::AddBounds(const Rect& d) {
  if (State().inPath)
    Widen(hasPathBounds_, pathBounds_, d);
  else
    Widen(hasBounds_, bounds_, d);
}

Rect MetafileDC::PathBounds(bool draw) {
  if (!hasPathBounds_) return {0, 0, -1, -1};
  if (draw) Widen(hasBounds_, bounds_, pathBounds_);
  return pathBounds_;
}

namespace {

void PutLogFont(EmfRecordBuilder& b, const LogFont& lf) {
  b.I32(lf.lfHeight).I32(lf.lfWidth).I32(lf.lfEscapement).I32(lf.lfOrientation).I32(lf.lfWeight);
  b.U8(lf.lfItalic).U8(lf.lfUnderline).U8(lf.lfStrikeOut).U8(lf.lfCharSet);
  b.U8(lf.lfOutPrecision).U8(lf.lfClipPrecision).U8(lf.lfQuality).U8(lf.lfPitchAndFamily);
  for (char16_t c : lf.lfFaceName) b.U16(c);
}

}  // namespace

std::string MetafileDC::CreatingRecord(GdiObject* object, uint32_t index) const {
  switch (object->GetKind()) {
    case GdiObject::Kind::Font: {
      // The 320-byte extended logical font: names, version fields, vendor,
      // culture and PANOSE left zero, which tells a reader to map by LOGFONTW.
      EmfRecordBuilder b(EMR_EXTCREATEFONTINDIRECTW);
      b.U32(index);
      PutLogFont(b, static_cast<FontObject*>(object)->Log());
      b.Zeros(320 - 92);
      return b.Finish();
    }
    case GdiObject::Kind::Pen: {
      auto* p = static_cast<PenObject*>(object);
      if (!p->extended) {
        EmfRecordBuilder b(EMR_CREATEPEN);
        b.U32(index).U32(p->style).I32(static_cast<int32_t>(p->width)).I32(0).U32(p->color);
        return b.Finish();
      }
      EmfRecordBuilder b(EMR_EXTCREATEPEN);
      b.U32(index).U32(0).U32(0).U32(0).U32(0);
      b.U32(p->style).U32(p->width).U32(p->brushStyle).U32(p->color).U32(p->hatch);
      b.U32(static_cast<uint32_t>(p->styleEntries.size()));
      for (uint32_t e : p->styleEntries) b.U32(e);
      return b.Finish();
    }
    case GdiObject::Kind::Brush: {
      auto* br = static_cast<BrushObject*>(object);
      if (br->bmi.empty()) {
        EmfRecordBuilder b(EMR_CREATEBRUSHINDIRECT);
        b.U32(index).U32(br->style).U32(br->color).U32(br->hatch);
        return b.Finish();
      }
      EmfRecordBuilder b(br->mono ? EMR_CREATEMONOBRUSH : EMR_CREATEDIBPATTERNBRUSHPT);
      const uint32_t cbBmi = static_cast<uint32_t>(br->bmi.size());
      const uint32_t offBits = 32 + ((cbBmi + 3) & ~3u);
      b.U32(index).U32(br->usage).U32(32).U32(cbBmi).U32(offBits).U32(static_cast<uint32_t>(br->bits.size()));
      b.Bytes(br->bmi).Align4().Bytes(br->bits);
      return b.Finish();
    }
    case GdiObject::Kind::Palette: {
      auto* p = static_cast<PaletteObject*>(object);
      EmfRecordBuilder b(EMR_CREATEPALETTE);
      b.U32(index).U16(0x300).U16(static_cast<uint16_t>(p->entries.size()));
      for (const PaletteEntry& e : p->entries) b.U8(e.peRed).U8(e.peGreen).U8(e.peBlue).U8(e.peFlags);
      return b.Finish();
    }
    case GdiObject::Kind::Region:
    case GdiObject::Kind::Bitmap:
      break;
  }
  return {};
}

uint32_t MetafileDC::Handle(GdiObject* object) {
  const auto found = std::find(handles_.begin() + 1, handles_.end(), object);
  if (found != handles_.end()) return static_cast<uint32_t>(found - handles_.begin());
  // Stock objects are named by number; only a stock font about to serve a
  // text record gets a table entry (SelectFontForText).
  if (object->IsStock() && object != textFont_)
    return ENHMETA_STOCK_OBJECT | static_cast<uint32_t>(object->StockIndex());
  // The lowest free index from 1, as GDI hands them out.
  auto slot = std::find(handles_.begin() + 1, handles_.end(), nullptr);
  if (slot == handles_.end()) slot = handles_.insert(handles_.end(), nullptr);
  *slot = object;
  const uint32_t index = static_cast<uint32_t>(slot - handles_.begin());
  handleHigh_ = std::max(handleHigh_, handles_.size());
  Record(CreatingRecord(object, index));
  return index;
}

void MetafileDC::RecordSelect(GdiObject* object) {
  const bool palette = object->GetKind() == GdiObject::Kind::Palette;
  const uint32_t index = Handle(object);
  EmfRecordBuilder b(palette ? EMR_SELECTPALETTE : EMR_SELECTOBJECT);
  b.U32(index);
  Record(b.Finish());
  if (object->GetKind() == GdiObject::Kind::Font) textFont_ = (index & ENHMETA_STOCK_OBJECT) ? nullptr : object;
}

void MetafileDC::ObjectDeleted(GdiObject* object) {
  const auto found = std::find(handles_.begin() + 1, handles_.end(), object);
  if (found == handles_.end()) return;
  EmfRecordBuilder b(EMR_DELETEOBJECT);
  b.U32(static_cast<uint32_t>(found - handles_.begin()));
  Record(b.Finish());
  *found = nullptr;
  if (textFont_ == object) textFont_ = nullptr;
}

namespace {
// Marks a reserved table entry; never a live object, so no lookup matches it.
PenObject& ReservedSlot() {
  static PenObject slot(true);
  return slot;
}
}  // namespace

uint32_t MetafileDC::ReserveHandle() {
  auto slot = std::find(handles_.begin() + 1, handles_.end(), nullptr);
  if (slot == handles_.end()) slot = handles_.insert(handles_.end(), nullptr);
  *slot = &ReservedSlot();
  handleHigh_ = std::max(handleHigh_, handles_.size());
  return static_cast<uint32_t>(slot - handles_.begin());
}

void MetafileDC::ReleaseHandle(uint32_t index) {
  if (index > 0 && index < handles_.size() && handles_[index] == &ReservedSlot()) handles_[index] = nullptr;
}

void MetafileDC::SelectFontForText() {
  FontObject* font = State().font;
  if (!font || textFont_ == font) return;
  // A stock font gets a table entry of its own here, so that its logical
  // font reaches the reader.
  textFont_ = font;
  const uint32_t index = Handle(font);
  EmfRecordBuilder b(EMR_SELECTOBJECT);
  b.U32(index);
  Record(b.Finish());
}

std::string MetafileDC::Close() {
  EmfRecordBuilder eof(EMR_EOF);
  eof.U32(0).U32(16).U32(20);  // no palette entries; nSizeLast repeats the record size
  Record(eof.Finish());

  const Rect bounds = hasBounds_ ? bounds_ : Rect{0, 0, -1, -1};
  const int horzSize = DeviceCaps(HORZSIZE), vertSize = DeviceCaps(VERTSIZE);
  const int horzRes = std::max(1, DeviceCaps(HORZRES)), vertRes = std::max(1, DeviceCaps(VERTRES));
  Rect frame = frame_;
  if (!hasFrame_) {
    // The bounds in 0.01 mm of the reference device.
    auto mmx = [&](int32_t v) { return static_cast<int32_t>(int64_t{v} * horzSize * 100 / horzRes); };
    auto mmy = [&](int32_t v) { return static_cast<int32_t>(int64_t{v} * vertSize * 100 / vertRes); };
    frame = hasBounds_ ? Rect{mmx(bounds.left), mmy(bounds.top), mmx(bounds.right), mmy(bounds.bottom)} : Rect{0, 0, -1, -1};
  }
  std::u16string description = description_;
  const uint32_t headerSize = kHeaderSize;
  EmfRecordBuilder h(EMR_HEADER);
  const uint32_t total = static_cast<uint32_t>(records_.size());
  h.RectL(bounds).RectL(frame).U32(ENHMETA_SIGNATURE).U32(0x10000).U32(total).U32(recordCount_ + 1);
  h.U16(static_cast<uint16_t>(std::min<size_t>(handleHigh_, 0xFFFF))).U16(0);
  h.U32(static_cast<uint32_t>(description.size())).U32(description.empty() ? 0 : headerSize);
  h.U32(0);  // nPalEntries
  h.I32(horzRes).I32(vertRes).I32(horzSize).I32(vertSize);
  h.U32(0).U32(0).U32(0);  // no pixel format, no OpenGL
  h.I32(horzSize * 1000).I32(vertSize * 1000);
  h.Utf16(description);
  const std::string header = h.Finish();
  records_.replace(0, headerBytes_, header);
  headerBytes_ = 0;
  // A small picture does not keep the room reserved for a large one.
  if (records_.size() < (size_t{256} << 10) && records_.capacity() > 2 * records_.size() + 4096)
    records_.shrink_to_fit();
  return std::move(records_);
}

HDC CreateEnhMetaFileW(HDC ref, const Rect* frame, std::u16string_view description) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  std::vector<int> caps(128);
  if (ref && r.Live(ref)) {
    for (int i = 0; i < 128; ++i) caps[i] = ref->DeviceCaps(i);
  } else {
    if (ref) return nullptr;
    ScreenDC screen;
    for (int i = 0; i < 128; ++i) caps[i] = screen.DeviceCaps(i);
  }
  auto dc = std::make_unique<MetafileDC>(std::move(caps), frame, std::u16string(description));
  r.AddContext(dc.get());
  return dc.release();
}

std::string CloseEnhMetaFile(HDC dc) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.Live(dc) || !dc->AsMetafile()) return {};
  std::string bytes = dc->AsMetafile()->Close();
  r.ReleaseContext(dc);
  return bytes;
}

void ReserveMetaFileBytes(HDC dc, size_t bytes) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.Live(dc) || bytes > (size_t{1} << 31)) return;
  if (MetafileDC* m = dc->AsMetafile()) m->Reserve(bytes);
}

bool GdiComment(HDC dc, std::string_view data) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.Live(dc) || data.size() > (uint32_t{1} << 30)) return false;
  if (MetafileDC* m = dc->AsMetafile()) {
    m->RecordComment(data);
  }
  return true;
}

}  // namespace gdi
