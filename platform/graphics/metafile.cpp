#include "platform/graphics/metafile.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/streams.h"

namespace graphics {

namespace {

constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kEmfMinHeader = 80;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kWmfHeaderSize = 18;

[[noreturn]] void Invalid() { throw InvalidGraphic(std::string_view("Invalid metafile")); }

uint32_t U32(const std::string& s, size_t off) {
  if (off + 4 > s.size()) Invalid();
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[off + i])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}
uint16_t U16(const std::string& s, size_t off) {
  if (off + 2 > s.size()) Invalid();
  return static_cast<uint16_t>(static_cast<uint8_t>(s[off]) | (static_cast<uint8_t>(s[off + 1]) << 8));
}
int16_t I16(const std::string& s, size_t off) { return static_cast<int16_t>(U16(s, off)); }

void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v);
  out += static_cast<char>(v >> 8);
}

void Put32At(std::string& out, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[off + i] = static_cast<char>(v >> (8 * i));
}

int MulDivRound(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  return static_cast<int>(std::llround(static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c)));
}

// Total byte length of the EMF whose header starts the buffer (needs the
// first kEmfMinHeader bytes).
size_t EmfLength(const std::string& h) {
  if (U32(h, 0) != kEmrHeader || U32(h, 40) != kEmfSignature) Invalid();
  uint32_t headerSize = U32(h, 4), bytes = U32(h, 48);
  if (headerSize < kEmfMinHeader || bytes < headerSize) Invalid();
  return bytes;
}

// Byte length of the WMF records whose 18-byte header starts at off.
size_t WmfLength(const std::string& h, size_t off) {
  uint16_t type = U16(h, off), headerWords = U16(h, off + 2);
  if ((type != 1 && type != 2) || headerWords != 9) Invalid();
  size_t bytes = size_t{U32(h, off + 6)} * 2;
  if (bytes < kWmfHeaderSize) Invalid();
  return bytes;
}

// Byte length of the WMF records whose header ends head (at off), of which
// the stream holds `available` bytes from its start. Some writers count the
// 22-byte placeable header in the size field, whether the file has one or
// not: the records then end 22 bytes before the field says. That size is
// corrected in the header, so that the records keep their own.
size_t RecordsLength(std::string& head, size_t off, int64_t available) {
  size_t total = WmfLength(head, off);
  const uint64_t held = available < 0 ? 0 : static_cast<uint64_t>(available);
  const uint64_t start = head.size() - kWmfHeaderSize;
  if (start + total > held && total >= kPlaceableSize + kWmfHeaderSize && start + total - kPlaceableSize <= held) {
    total -= kPlaceableSize;
    Put32At(head, off + 6, static_cast<uint32_t>(total / 2));
  }
  return total;
}

// A plain WMF has no bounding box; take it from the window origin and
// extent records, the way such files set up their coordinates.
void WmfWindow(const std::string& w, int& left, int& top, int& right, int& bottom) {
  int orgX = 0, orgY = 0, extX = 0, extY = 0;
  bool haveExt = false;
  size_t pos = kWmfHeaderSize;
  while (pos + 6 <= w.size()) {
    size_t words = U32(w, pos);
    uint16_t function = U16(w, pos + 4);
    if (words < 3 || words > (w.size() - pos) / 2) break;
    if (function == 0x020B && words >= 5) {  // SETWINDOWORG: y, x
      orgY = I16(w, pos + 6);
      orgX = I16(w, pos + 8);
    } else if (function == 0x020C && words >= 5 && !haveExt) {  // SETWINDOWEXT: y, x
      extY = I16(w, pos + 6);
      extX = I16(w, pos + 8);
      haveExt = true;
    } else if (function == 0) {
      break;
    }
    pos += words * 2;
  }
  left = orgX;
  top = orgY;
  right = orgX + std::abs(extX);
  bottom = orgY + std::abs(extY);
}

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

WmfConverter& Converter() {
  static WmfConverter converter = nullptr;
  return converter;
}

std::string PlaceableHeader(int left, int top, int right, int bottom, int inch) {
  std::string header;
  const uint16_t words[10] = {
      static_cast<uint16_t>(kPlaceableKey & 0xFFFF), static_cast<uint16_t>(kPlaceableKey >> 16), 0,
      static_cast<uint16_t>(Clamp16(left)), static_cast<uint16_t>(Clamp16(top)),
      static_cast<uint16_t>(Clamp16(right)), static_cast<uint16_t>(Clamp16(bottom)),
      static_cast<uint16_t>(std::clamp(inch, 0, 65535)), 0, 0};
  uint16_t checksum = 0;
  for (uint16_t w : words) {
    Put16(header, w);
    checksum ^= w;
  }
  Put16(header, checksum);
  return header;
}

// The frame size in 0.01 mm of EMF bytes already checked by SetEmfData.
void EmfFrameSize(const std::string& emf, int& w, int& h) {
  auto frame = [&](size_t i) { return static_cast<int32_t>(U32(emf, 24 + 4 * i)); };
  w = static_cast<int>(std::clamp<int64_t>(int64_t{frame(2)} - frame(0), INT32_MIN, INT32_MAX));
  h = static_cast<int>(std::clamp<int64_t>(int64_t{frame(3)} - frame(1), INT32_MIN, INT32_MAX));
}

}  // namespace

void SetWmfConverter(WmfConverter converter) { Converter() = converter; }

Metafile::Metafile() = default;
Metafile::Metafile(const Metafile&) = default;
Metafile& Metafile::operator=(const Metafile&) = default;
Metafile::~Metafile() = default;

std::unique_ptr<Graphic> Metafile::NewSame() const { return std::make_unique<Metafile>(); }
std::unique_ptr<Graphic> NewMetafile() { return std::make_unique<Metafile>(); }

int Metafile::MMWidth() const {
  if (!holdsEmf_ && !data_.empty() && inch_ == 0 && !converted_.empty()) return mmWidth_;
  return holdsEmf_ || data_.empty() ? mmWidth_ : MulDivRound(right_ - left_, 2540, inch_);
}
int Metafile::MMHeight() const {
  if (!holdsEmf_ && !data_.empty() && inch_ == 0 && !converted_.empty()) return mmHeight_;
  return holdsEmf_ || data_.empty() ? mmHeight_ : MulDivRound(bottom_ - top_, 2540, inch_);
}
// A WMF without placeable header that was converted is as large as the
// converted picture's frame (its window extent in pixels).
int Metafile::Width() const {
  if (!holdsEmf_ && !data_.empty() && inch_ == 0 && !converted_.empty()) return MulDivRound(mmWidth_, 96, 2540);
  return holdsEmf_ || data_.empty() ? MulDivRound(mmWidth_, 96, 2540) : MulDivRound(right_ - left_, 96, inch_);
}
int Metafile::Height() const {
  if (!holdsEmf_ && !data_.empty() && inch_ == 0 && !converted_.empty()) return MulDivRound(mmHeight_, 96, 2540);
  return holdsEmf_ || data_.empty() ? MulDivRound(mmHeight_, 96, 2540) : MulDivRound(bottom_ - top_, 96, inch_);
}

// A WMF without a known unit gets twips, the unit such files mostly use.
void Metafile::SetWidth(int width) {
  if (holdsEmf_ || data_.empty()) {
    mmWidth_ = MulDivRound(width, 2540, 96);
  } else {
    if (!inch_) inch_ = 1440;
    right_ = left_ + MulDivRound(width, inch_, 96);
  }
  modified_ = true;
}
void Metafile::SetHeight(int height) {
  if (holdsEmf_ || data_.empty()) {
    mmHeight_ = MulDivRound(height, 2540, 96);
  } else {
    if (!inch_) inch_ = 1440;
    bottom_ = top_ + MulDivRound(height, inch_, 96);
  }
  modified_ = true;
}
void Metafile::SetMMWidth(int value) {
  if (holdsEmf_ || data_.empty()) {
    mmWidth_ = value;
  } else {
    if (!inch_) inch_ = 1440;
    right_ = left_ + MulDivRound(value, inch_, 2540);
  }
  modified_ = true;
}
void Metafile::SetMMHeight(int value) {
  if (holdsEmf_ || data_.empty()) {
    mmHeight_ = value;
  } else {
    if (!inch_) inch_ = 1440;
    bottom_ = top_ + MulDivRound(value, inch_, 2540);
  }
  modified_ = true;
}

void Metafile::Clear() {
  data_.clear();
  converted_.clear();
  holdsEmf_ = false;
  enhanced_ = true;
  mmWidth_ = mmHeight_ = left_ = top_ = right_ = bottom_ = inch_ = 0;
}

void Metafile::SetEmfData(std::string bytes) {
  if (bytes.size() < kEmfMinHeader || EmfLength(bytes) != bytes.size()) Invalid();
  // rclFrame: left, top, right, bottom in 0.01 mm.
  auto frame = [&](size_t i) { return static_cast<int32_t>(U32(bytes, 24 + 4 * i)); };
  int64_t w = int64_t{frame(2)} - frame(0), h = int64_t{frame(3)} - frame(1);
  mmWidth_ = static_cast<int>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
  mmHeight_ = static_cast<int>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
  data_ = std::move(bytes);
  converted_.clear();
  holdsEmf_ = true;
  enhanced_ = true;
  left_ = top_ = right_ = bottom_ = inch_ = 0;
  modified_ = true;
}

void Metafile::SetWmfData(std::string bytes, int inch, int left, int top, int right, int bottom) {
  if (bytes.size() < kWmfHeaderSize || WmfLength(bytes, 0) != bytes.size()) Invalid();
  std::string converted;
  if (WmfConverter convert = Converter())
    converted = convert((inch ? PlaceableHeader(left, top, right, bottom, inch) : std::string()) + bytes);
  converted_ = std::move(converted);
  data_ = std::move(bytes);
  holdsEmf_ = false;
  enhanced_ = false;
  inch_ = inch;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  mmWidth_ = mmHeight_ = 0;
  if (!converted_.empty()) EmfFrameSize(converted_, mmWidth_, mmHeight_);
  modified_ = true;
}

void Metafile::LoadFromStream(rtl::Stream& stream) {
  const int64_t available = stream.Size() - stream.Position();
  auto readExactly = [&](std::string& buffer, size_t count) {
    // Sizes come from the data: bound them by what the stream holds.
    if (available < 0 || buffer.size() + count > static_cast<uint64_t>(available)) Invalid();
    size_t old = buffer.size();
    buffer.resize(old + count);
    if (stream.Read(buffer.data() + old, static_cast<int64_t>(count)) != static_cast<int64_t>(count)) Invalid();
  };
  std::string head;
  readExactly(head, 4);
  const uint32_t first = U32(head, 0);
  if (first == kEmrHeader) {
    readExactly(head, kEmfMinHeader - 4);
    size_t total = EmfLength(head);
    readExactly(head, total - head.size());
    SetEmfData(std::move(head));
  } else if (first == kPlaceableKey) {
    readExactly(head, kPlaceableSize - 4 + kWmfHeaderSize);
    // The placeable header's last word is the XOR of the ten before it.
    uint16_t checksum = 0;
    for (size_t i = 0; i < 20; i += 2) checksum ^= U16(head, i);
    if (checksum != U16(head, 20)) Invalid();
    const size_t total = RecordsLength(head, kPlaceableSize, available);
    readExactly(head, total - kWmfHeaderSize);
    int left = I16(head, 6), top = I16(head, 8), right = I16(head, 10), bottom = I16(head, 12);
    int inch = U16(head, 14);
    SetWmfData(head.substr(kPlaceableSize), inch, left, top, right, bottom);
  } else {
    readExactly(head, kWmfHeaderSize - 4);
    const size_t total = RecordsLength(head, 0, available);
    readExactly(head, total - kWmfHeaderSize);
    int left, top, right, bottom;
    WmfWindow(head, left, top, right, bottom);
    SetWmfData(std::move(head), 0, left, top, right, bottom);
  }
  modified_ = false;
}

void Metafile::SaveToStream(rtl::Stream& stream) const {
  if (data_.empty()) return;
  if (holdsEmf_ || inch_ == 0) {
    stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
    return;
  }
  const std::string header = PlaceableHeader(left_, top_, right_, bottom_, inch_);
  stream.WriteBuffer(header.data(), static_cast<int64_t>(header.size()));
  stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void Metafile::Assign(const Graphic& source) {
  if (&source == this) return;
  if (auto* m = dynamic_cast<const Metafile*>(&source)) {
    *this = *m;
    return;
  }
  Graphic::Assign(source);
}

}  // namespace graphics
