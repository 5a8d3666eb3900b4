#include "pdf/fonts/programs/ttf_handler.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/gdi/truetype.h"
#include "platform/rtl/numbers.h"

namespace pdf {

namespace {

// Nested composites deeper than this are refused: a composite that names
// itself, directly or through others, would otherwise never end.
constexpr int kMaxComponentDepth = 16;
// A composite may name the same large component thousands of times, at every
// level; real glyphs stay far below this many instructions.
constexpr int kMaxOutlineInstructions = 1 << 18;
// Working outlines keep their room between glyphs up to this many records.
constexpr size_t kKeptWorkRoom = 16384;
// Point counts, flags and coordinates of one glyph fit in this many bytes.
constexpr int64_t kMaxGlyphBytes = int64_t{1} << 20;

const std::u16string kTag[] = {u"name", u"hhea", u"head", u"maxp"};

// Point flags of a simple glyph.
constexpr uint8_t kOnCurve = 0x01, kXShort = 0x02, kYShort = 0x04, kRepeat = 0x08, kXSame = 0x10, kYSame = 0x20;
// Component flags.
constexpr uint16_t kArgsAreWords = 0x0001, kArgsAreXY = 0x0002, kHaveScale = 0x0008, kMoreComponents = 0x0020,
                   kHaveXYScale = 0x0040, kHaveTwoByTwo = 0x0080;

// A glyph's data read past its loca extent: it is read again up to the end
// of the stream.
struct Overrun {};

TgtGlyphDrawingInstruction Instruction(TgtGlyphDrawingCommand command, std::initializer_list<double> args = {}) {
  TgtGlyphDrawingInstruction ins;
  ins.Command = command;
  std::copy(args.begin(), args.end(), ins.Arguments.begin());
  return ins;
}

// The device matrix `outer` applied after `inner` (x' = a x + c y + e, y' = b x + d y + f).
std::array<double, 6> Compose(const std::array<double, 6>& o, const std::array<double, 8>& i) {
  return {o[0] * i[0] + o[2] * i[1], o[1] * i[0] + o[3] * i[1],        o[0] * i[2] + o[2] * i[3],
          o[1] * i[2] + o[3] * i[3], o[0] * i[4] + o[2] * i[5] + o[4], o[1] * i[4] + o[3] * i[5] + o[5]};
}

std::u16string Int(int64_t v) { return rtl::IntToStr(v); }
std::u16string Real(double v) { return rtl::FloatToTextDot(v); }

}  // namespace

// Big-endian reads over one glyph's bytes. At the end of the stream, bytes
// read as 0 and words raise, as through the stream reader; at the end of
// the glyph's loca extent a read raises Overrun.
class TgtTTFHandler::GlyphBytes {
 public:
  GlyphBytes(std::string_view bytes, bool streamEnd)
      : p_(reinterpret_cast<const uint8_t*>(bytes.data())), size_(bytes.size()), streamEnd_(streamEnd) {}
  uint16_t U16() {
    if (pos_ + 2 > size_) {
      if (streamEnd_) throw ExFontProgram(std::u16string(u"Stream read error"));
      throw Overrun{};
    }
    pos_ += 2;
    return static_cast<uint16_t>(p_[pos_ - 2] << 8 | p_[pos_ - 1]);
  }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  uint8_t U8() {
    if (pos_ >= size_) {
      if (streamEnd_) return 0;
      throw Overrun{};
    }
    return p_[pos_++];
  }
  // Whether `n` more bytes lie within the glyph, and where they start.
  bool Has(size_t n) const { return pos_ + n <= size_; }
  const uint8_t* Here() const { return p_ + pos_; }
  void Skip(size_t n) {
    if (pos_ + n > size_) {
      if (!streamEnd_) throw Overrun{};
      pos_ = size_;
      return;
    }
    pos_ += n;
  }

 private:
  const uint8_t* p_;
  size_t size_, pos_ = 0;
  bool streamEnd_;
};

TgtTTFHandler::TgtTTFHandler() : FGlyphScratch(kMaxComponentDepth + 2), FWork(kMaxComponentDepth + 2) {
  for (int i = 0; i <= 4; ++i) FUnicodeEncoding[i] = static_cast<TgtFontEncoding>(i);
  for (int i = 0; i <= 31; ++i) FMacintoshEncoding[i] = static_cast<TgtFontEncoding>(i + 5);
  for (int i = 0; i <= 6; ++i) FMicrosoftEncoding[i] = static_cast<TgtFontEncoding>(i + 37);
  FMicrosoftEncoding[10] = TgtFontEncoding::Microsoft_Unicode_Full;
}

TgtTTFHandler::~TgtTTFHandler() = default;

TgtFontType TgtTTFHandler::GetFontType() { return TgtFontType::ftTrueType; }

std::u16string TgtTTFHandler::NameOf(uint16_t nameID) const {
  if (!FNameTable) return {};
  for (const auto& r : FNameTable->FNameRecords)
    if ((r.FPlatformID == 0 || r.FPlatformID == 3) && r.FNameID == nameID) return r.FData;
  return {};
}

std::u16string TgtTTFHandler::GetFontName() { return NameOf(6); }

bool TgtTTFHandler::Check(rtl::Stream* AStream) {
  const bool accepted = Check(AStream, 0);
  AStream->SetPosition(0);
  return accepted;
}

bool TgtTTFHandler::Check(rtl::Stream* AStream, uint32_t AOffset) {
  FStream = AStream;
  FTTCOffset = AOffset;
  if (!AStream || AStream->Size() <= 0) return false;
  AStream->SetPosition(0);
  FBinaryReader = std::make_unique<TgtBinaryReader>(AStream, TgtReaderEncoding::UTF8, false);
  // A collection is read at its first member, whose table offsets count
  // from the start of the collection like a lone font's.
  char header[16] = {};
  const int64_t got = AStream->Read(header, sizeof header);
  uint32_t directory = 0;
  if (std::string_view(header, 4) == "ttcf") {
    directory = gdi::CollectionMemberOffset(std::string_view(header, static_cast<size_t>(got)), 0);
    if (directory == 0) return false;
  }
  if (!ReadDirectory(directory)) return false;
  bool known = false;
  for (const auto& e : FTableDirectory->FTableEntries)
    known = known || std::find(std::begin(kTag), std::end(kTag), e.FTag) != std::end(kTag);
  if (!known) return false;
  FTypeOfFont = TgtFontType::ftTrueType;
  ReadTables();
  return true;
}

const TgtTrueTypeGlyfInfo* TgtTTFHandler::GlyfInfo(int32_t id) const {
  auto it = FGlyfInfoDictionary.find(id);
  return it == FGlyfInfoDictionary.end() ? nullptr : it->second.get();
}

// ---- glyph lookup ----------------------------------------------------------

const std::vector<TgtFontEncoding>& TgtTTFHandler::GetSupportedEncodings() {
  FEncodingList.clear();
  if (FCmapTable)
    for (const auto& e : FCmapTable->FEncodingTables) FEncodingList.push_back(e->FEncoding);
  return FEncodingList;
}

int32_t TgtTTFHandler::GetGlyphID(int32_t ACharCode, TgtFontEncoding AEncoding) {
  if (AEncoding == TgtFontEncoding::None) {
    const auto& list = GetSupportedEncodings();
    if (list.empty()) throw ExFontProgram(std::u16string(u"Argument out of range"));
    AEncoding = list.front();
  }
  if (!FCmapTable) return 0;
  int32_t result = 0, code = ACharCode;
  for (const auto& e : FCmapTable->FEncodingTables) {
    if (e->FEncoding != AEncoding) continue;
    const auto& map = e->FCharacterCodeToGlyphId;
    if (auto it = map.find(code); it != map.end()) {
      result = it->second;
    } else if (AEncoding == TgtFontEncoding::Microsoft_Symbol && code >= 0 && code <= 255) {
      // Symbol fonts map their codes into the private area at 0xF000.
      code += 0xF000;
      if (auto at = map.find(code); at != map.end()) result = at->second;
    }
  }
  return result;
}

int32_t TgtTTFHandler::GetGlyphID(const std::u16string& AGlyphName) {
  auto it = FGlyphIdByName.find(AGlyphName);
  return it == FGlyphIdByName.end() ? 0 : it->second;
}

bool TgtTTFHandler::IsCharCodeAvailable(int32_t ACharCode, TgtFontEncoding AEncoding) {
  return GetGlyphID(ACharCode, AEncoding) != 0;
}

// ---- outlines ----------------------------------------------------------------

const TgtGlyphDrawingData* TgtTTFHandler::GetOutlineForCharCode(int32_t ACharCode, float AFontsize, int32_t Adpi,
                                                                TgtFontEncoding AEncoding) {
  const int32_t id = GetGlyphID(ACharCode, AEncoding);  // may raise for None, before the trap
  if (id <= 0) return nullptr;
  return GetShapeForGlyphIndex(id, AFontsize, Adpi, true);
}

const TgtGlyphDrawingData* TgtTTFHandler::GetOutlineForGlyphID(int32_t AGlyphId, float AFontsize, int32_t Adpi,
                                                               TgtFontEncoding) {
  return GetShapeForGlyphIndex(AGlyphId, AFontsize, Adpi, true);
}

const TgtGlyphDrawingData* TgtTTFHandler::GetOutlineForGlyphName(const std::u16string& AGlyphName, float AFontsize,
                                                                 int32_t Adpi, TgtFontEncoding) {
  const int32_t id = GetGlyphID(AGlyphName);
  if (id < 1) return nullptr;
  return GetShapeForGlyphIndex(id, AFontsize, Adpi, true);
}

uint64_t TgtTTFHandler::CacheKey(int32_t glyphId, float size) {
  uint32_t bits = 0;
  static_assert(sizeof bits == sizeof size);
  std::memcpy(&bits, &size, sizeof bits);
  if (size == 0) bits = 0;  // 0 and -0 have one text
  return uint64_t{static_cast<uint32_t>(glyphId)} << 32 | bits;
}

int TgtTTFHandler::ComponentDepthLimit() const {
  if (!FMaxpTable) return kMaxComponentDepth;
  return std::clamp<int>(FMaxpTable->FMaxComponentDepth, 1, kMaxComponentDepth);
}

namespace {

// Blocks of closed handlers' outline stores, kept for the next handler: the
// C library would often give them back to the system, and a new handler
// would then fault them in again page by page.
struct BlockPool {
  static constexpr size_t kMaxBlocks = 256;  // 16 MiB
  std::mutex lock;
  std::vector<std::unique_ptr<std::byte[]>> blocks;
};
BlockPool& Pool() {
  static BlockPool* pool = new BlockPool;  // never destroyed: handlers may outlive static objects
  return *pool;
}

}  // namespace

TgtTTFHandler::OutlineStore::~OutlineStore() {
  BlockPool& pool = Pool();
  std::lock_guard<std::mutex> hold(pool.lock);
  for (auto& block : blocks_) {
    if (pool.blocks.size() >= BlockPool::kMaxBlocks) break;
    pool.blocks.push_back(std::move(block));
  }
}

void* TgtTTFHandler::OutlineStore::do_allocate(size_t bytes, size_t alignment) {
  // An outline of more than a quarter block has a block of its own.
  if (bytes > kBlock / 4) {
    own_.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
    return own_.back().get();
  }
  if (!std::align(alignment, bytes, next_, left_)) {
    std::unique_ptr<std::byte[]> block;
    {
      BlockPool& pool = Pool();
      std::lock_guard<std::mutex> hold(pool.lock);
      if (!pool.blocks.empty()) {
        block = std::move(pool.blocks.back());
        pool.blocks.pop_back();
      }
    }
    if (!block) block = std::make_unique_for_overwrite<std::byte[]>(kBlock);
    blocks_.push_back(std::move(block));
    next_ = blocks_.back().get();
    left_ = kBlock;
    std::align(alignment, bytes, next_, left_);
  }
  void* at = next_;
  next_ = static_cast<std::byte*>(next_) + bytes;
  left_ -= bytes;
  return at;
}

TgtGlyphDrawingData TgtTTFHandler::Kept(TgtGlyphDrawingData& work) {
  TgtGlyphDrawingData kept(&FOutlineMemory);
  kept.Reserve(work.Count());
  kept.Add(work);
  // Working room of an outline far larger than most is not held on to.
  if (work.Items().capacity() > kKeptWorkRoom) work = TgtGlyphDrawingData();
  return kept;
}

const TgtGlyphDrawingData* TgtTTFHandler::GetShapeForGlyphIndex(int32_t AGlyphId, float AFontsize, int32_t Adpi,
                                                                bool ACanAddShape) {
  const uint64_t key = CacheKey(AGlyphId, AFontsize);
  // Room for every glyph at one size (within reason), so the cache does not
  // rehash as it fills.
  if (FCache.empty() && FLocaTable) FCache.reserve(std::min<size_t>(FLocaTable->FOffsets.size(), 8192));
  if (ACanAddShape)
    if (auto it = FCache.find(key); it != FCache.end()) return &it->second.outline;
  TgtGlyphDrawingData& work = FWork[0];
  try {
    if (!BuildShape(AGlyphId, AFontsize, Adpi, ACanAddShape, 0, work)) return nullptr;
  } catch (...) {
    return nullptr;  // damaged glyph data: nothing is drawn
  }
  if (FCache.count(key)) {
    FUncached.Clear();
    FUncached.Add(work);
    return &FUncached;
  }
  return &FCache.try_emplace(key, CacheEntry{Kept(work), !ACanAddShape}).first->second.outline;
}

bool TgtTTFHandler::ReadGlyphBytes(int32_t glyphId, bool toStreamEnd, std::string& buffer, std::string_view& out,
                                   uint32_t& start) {
  if (!FLocaTable || glyphId < 0 || glyphId >= static_cast<int32_t>(FLocaTable->FOffsets.size())) return false;
  const uint32_t offset = FLocaTable->FOffsets[static_cast<size_t>(glyphId)];
  if (offset == TgtTrueTypeLocaTable::kNoGlyphData) return false;
  const int64_t size = FStream->Size();
  const int64_t from = int64_t{static_cast<uint32_t>(FGlyfTableOffset)} + offset;
  if (from > size) return false;
  int64_t to = size;
  if (!toStreamEnd) {
    // The glyph ends where the next begins; without a later start in loca,
    // a first read takes what any glyph can hold.
    to = std::min(size, from + kMaxGlyphBytes);
    if (static_cast<size_t>(glyphId) + 1 < FLocaRaw.size()) {
      const uint32_t next = FLocaRaw[static_cast<size_t>(glyphId) + 1];
      if (next > FLocaRaw[static_cast<size_t>(glyphId)])
        to = std::min(size, int64_t{static_cast<uint32_t>(FGlyfTableOffset)} + next);
    }
  }
  start = static_cast<uint32_t>(from);
  // A program in memory is read where it lies.
  if (auto* memory = dynamic_cast<rtl::MemoryStream*>(FStream)) {
    out = std::string_view(memory->Bytes()).substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
    return true;
  }
  buffer.resize(static_cast<size_t>(to - from));
  FStream->SetPosition(from);
  buffer.resize(static_cast<size_t>(FStream->Read(buffer.data(), to - from)));
  out = buffer;
  return true;
}

bool TgtTTFHandler::BuildShape(int32_t glyphId, float size, int32_t dpi, bool canAddShape, int depth,
                               TgtGlyphDrawingData& out) {
  if (depth > ComponentDepthLimit()) throw ExFontProgram(std::u16string(u"Composite glyph nested too deep"));
  const uint16_t unitsPerEm = FHeadTable ? FHeadTable->FUnitsPerEm : 0;
  if (unitsPerEm == 0) throw ExFontProgram(std::u16string(u"Division by zero"));
  const double unit = static_cast<double>(size) * dpi / 72.0 / unitsPerEm;
  std::string& buffer = FGlyphScratch[static_cast<size_t>(depth)];
  for (bool toStreamEnd : {false, true}) {
    uint32_t start = 0;
    std::string_view bytes;
    if (!ReadGlyphBytes(glyphId, toStreamEnd, buffer, bytes, start)) return false;
    GlyphBytes g(bytes, toStreamEnd || int64_t{start} + static_cast<int64_t>(bytes.size()) >= FStream->Size());
    out.Clear();
    try {
      const int16_t contours = g.S16();
      g.Skip(8);  // the bounding box
      if (contours == 0) return false;
      if (contours > 0) {
        DrawSimple(g, contours, unit, canAddShape, out);
        return true;
      }
      DrawComposite(g, size, dpi, unit, depth, out);
      return !out.Empty();
    } catch (const Overrun&) {
      // read again, to the end of the stream
    }
  }
  return false;
}

void TgtTTFHandler::DrawSimple(GlyphBytes& g, int contours, double unit, bool canAddShape, TgtGlyphDrawingData& out) {
  std::vector<uint16_t>& ends = FEnds;
  ends.resize(static_cast<size_t>(contours));
  for (auto& e : ends) e = g.U16();
  g.Skip(g.U16());  // instructions are not interpreted
  const size_t count = size_t{ends.back()} + 1;
  std::vector<Point>& pts = FPoints;
  std::vector<uint8_t>& flags = FFlags;
  pts.resize(count);
  flags.resize(count);
  if (g.Has(2 * count)) {
    // Every flag takes one byte at least, or two for one or more flags.
    const uint8_t* p = g.Here();
    for (size_t i = 0; i < count;) {
      const uint8_t flag = *p++;
      flags[i++] = flag;
      if (flag & kRepeat)
        for (int r = *p++; r > 0 && i < count; --r) flags[i++] = flag;
    }
    g.Skip(static_cast<size_t>(p - g.Here()));
  } else {
    for (size_t i = 0; i < count;) {
      const uint8_t flag = g.U8();
      flags[i++] = flag;
      if (flag & kRepeat)
        for (int r = g.U8(); r > 0 && i < count; --r) flags[i++] = flag;
    }
  }
  // One axis of coordinates, deltas from 0. When the glyph holds all their
  // bytes they are read without a check per byte.
  auto coordinates = [&](uint8_t shortBit, uint8_t sameBit, auto store) {
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i) bytes += (flags[i] & shortBit) ? 1 : (flags[i] & sameBit) ? 0 : 2;
    int32_t v = 0;
    if (g.Has(bytes)) {
      const uint8_t* p = g.Here();
      for (size_t i = 0; i < count; ++i) {
        if (flags[i] & shortBit) {
          const uint8_t d = *p++;
          v += (flags[i] & sameBit) ? d : -d;
        } else if (!(flags[i] & sameBit)) {
          v += static_cast<int16_t>(p[0] << 8 | p[1]);
          p += 2;
        }
        store(i, v);
      }
      g.Skip(bytes);
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      if (flags[i] & shortBit) {
        const uint8_t d = g.U8();
        v += (flags[i] & sameBit) ? d : -d;
      } else if (!(flags[i] & sameBit)) {
        v += g.S16();
      }
      store(i, v);
    }
  };
  coordinates(kXShort, kXSame, [&](size_t i, int32_t v) { pts[i].x = static_cast<float>(v * unit); });
  coordinates(kYShort, kYSame, [&](size_t i, int32_t v) {
    pts[i].y = static_cast<float>(-(v * unit));
    pts[i].on = flags[i] & kOnCurve;
  });

  using C = TgtGlyphDrawingCommand;
  auto line = [&](const Point& a, const Point& b) {
    auto& A = out.Append(C::otLineTo).Arguments;
    A[0] = a.x, A[1] = a.y, A[2] = b.x, A[3] = b.y;
  };
  // The quadratic segment (s, q, e) as the cubic that draws the same curve.
  auto curve = [&](double sx, double sy, const Point& q, double ex, double ey) {
    auto& A = out.Append(C::otCurveTo).Arguments;
    A = {sx, sy, sx + 2.0 / 3.0 * (q.x - sx), sy + 2.0 / 3.0 * (q.y - sy),
         ex + 2.0 / 3.0 * (q.x - ex), ey + 2.0 / 3.0 * (q.y - ey), ex, ey};
  };
  out.Reserve(static_cast<int>(count) + 2 * contours + 1);
  size_t first = 0;
  std::vector<Point>& ring = FRing;
  for (int c = 0; c < contours; ++c) {
    const size_t last = ends[static_cast<size_t>(c)];
    if (last < first) continue;  // no points
    if (last >= count) throw ExFontProgram(std::u16string(u"Invalid contour end"));
    const size_t begin = first;
    first = last + 1;
    if (last == begin && !pts[begin].on) continue;  // a lone off-curve point draws nothing
    // A contour must start on the outline. One that starts off it starts at
    // its last point when that is on the outline, else at the midpoint of
    // its last and first points.
    const Point* r = &pts[begin];
    size_t n = last - begin + 1;
    if (!r[0].on) {
      ring.assign(r, r + n);
      if (ring.back().on) {
        ring.insert(ring.begin(), ring.back());
        ring.pop_back();
      } else {
        const Point& z = ring.back();
        ring.insert(ring.begin(), Point{static_cast<float>((static_cast<double>(z.x) + ring.front().x) / 2),
                                        static_cast<float>((static_cast<double>(z.y) + ring.front().y) / 2), true});
      }
      r = ring.data();
      n = ring.size();
    }
    out.Append(C::otClosePath);
    double cx = r[0].x, cy = r[0].y;
    for (size_t i = 1; i < n; ++i) {
      const Point& p = r[i];
      const Point& q = r[i - 1];
      if (p.on && q.on) {
        line(q, p);
      } else if (p.on) {
        curve(cx, cy, q, p.x, p.y);
      } else if (!q.on) {
        const double mx = (static_cast<double>(q.x) + p.x) / 2, my = (static_cast<double>(q.y) + p.y) / 2;
        curve(cx, cy, q, mx, my);
        cx = mx, cy = my;
      }
      if (p.on) cx = p.x, cy = p.y;
    }
    const Point& end = r[n - 1];
    if (end.on) {
      if (end.x != r[0].x || end.y != r[0].y) out.Append(C::otClosePath);
    } else {
      // Back to the first point from where the outline stands.
      curve(cx, cy, end, r[0].x, r[0].y);
      out.Append(C::otClosePath);
    }
  }
  if (canAddShape) out.Append(C::otAddShape);
}

void TgtTTFHandler::DrawComposite(GlyphBytes& g, float size, int32_t dpi, double unit, int depth,
                                  TgtGlyphDrawingData& out) {
  uint16_t flags = 0;
  do {
    flags = g.U16();
    const uint16_t component = g.U16();
    int32_t arg1, arg2;
    if (flags & kArgsAreWords) {
      arg1 = g.S16();
      arg2 = g.S16();
    } else if (flags & kArgsAreXY) {
      arg1 = static_cast<int8_t>(g.U8());
      arg2 = static_cast<int8_t>(g.U8());
    } else {
      arg1 = g.U8();
      arg2 = g.U8();
    }
    auto f2dot14 = [&] { return g.S16() / 16384.0; };
    double a = 1, b = 0, c = 0, d = 1;
    if (flags & kHaveScale) {
      a = d = f2dot14();
    } else if (flags & kHaveXYScale) {
      a = f2dot14();
      d = f2dot14();
    } else if (flags & kHaveTwoByTwo) {
      a = f2dot14();
      b = f2dot14();
      c = f2dot14();
      d = f2dot14();
    }
    // Offsets are font units added after the transform; matching points
    // instead of offsets is not done.
    const double dx = (flags & kArgsAreXY) ? arg1 : 0, dy = (flags & kArgsAreXY) ? arg2 : 0;

    // A component is made again in its component form, replacing what the
    // cache holds under its key; an entry already in that form is the same.
    const uint64_t key = CacheKey(component, size);
    auto cached = FCache.find(key);
    if (cached != FCache.end() && !cached->second.component) {
      FCache.erase(cached);
      cached = FCache.end();
    }
    if (cached == FCache.end()) {
      TgtGlyphDrawingData& made = FWork[static_cast<size_t>(depth) + 1];
      if (BuildShape(component, size, dpi, false, depth + 1, made)) {
        // A component that names this one again has put it there meanwhile.
        cached = FCache.find(key);
        if (cached == FCache.end()) cached = FCache.try_emplace(key, CacheEntry{Kept(made), true}).first;
      }
    }
    if (cached == FCache.end() || cached->second.outline.Empty()) {
      out.Clear();
      return;  // a component without outline: the composite has none
    }
    const TgtGlyphDrawingData& shape = cached->second.outline;
    // In device space y points down, which flips the signs of b and c.
    const std::array<double, 6> m = {a, -b, -c, d, dx * unit, -(dy * unit)};
    if (out.Count() + shape.Count() > kMaxOutlineInstructions)
      throw ExFontProgram(std::u16string(u"Composite glyph too large"));
    out.Reserve(out.Count() + shape.Count() + 2);
    out.Add(Instruction(TgtGlyphDrawingCommand::otTransform, {m[0], m[1], m[2], m[3], m[4], m[5]}));
    const int from = out.Count();
    out.Add(shape);
    // A nested composite carries its own transforms: they take this one on.
    for (int i = from; i < out.Count(); ++i) {
      auto& ins = out.Item(i);
      if (ins.Command != TgtGlyphDrawingCommand::otTransform) continue;
      const auto t = Compose(m, ins.Arguments);
      std::copy(t.begin(), t.end(), ins.Arguments.begin());
    }
    out.Add(Instruction(TgtGlyphDrawingCommand::otAddShape));
  } while (flags & kMoreComponents);
}

// ---- properties --------------------------------------------------------------

TgtFontProperties TgtTTFHandler::GetAllProperties() {
  TgtFontProperties p;
  const TgtTrueTypeHeadTable head = FHeadTable ? *FHeadTable : TgtTrueTypeHeadTable();
  const TgtTrueTypeHheaTable hhea = FHheaTable ? *FHheaTable : TgtTrueTypeHheaTable();
  const TgtTrueTypeMaxpTable maxp = FMaxpTable ? *FMaxpTable : TgtTrueTypeMaxpTable();
  const TgtTrueTypeOS2Table os2 = FOs2Table ? *FOs2Table : TgtTrueTypeOS2Table();
  const TgtTrueTypeVheaTable vhea = FVheaTable ? *FVheaTable : TgtTrueTypeVheaTable();
  p[u"FontName"] = GetFontName();
  p[u"Descender"] = Int(hhea.FDescender);
  p[u"UnitsPerEm"] = Int(head.FUnitsPerEm);
  p[u"BBox- XMin, YMin, XMax, YMax"] =
      Real(head.FXMin) + u"," + Real(head.FYMin) + u"," + Real(head.FXMax) + u"," + Real(head.FYMax);
  std::u16string encodings;
  for (TgtFontEncoding e : GetSupportedEncodings()) encodings += (encodings.empty() ? u"" : u", ") + FontEncodingName(e);
  p[u"SupportedEncodings"] = encodings;
  p[u"TableCount"] = Int(FTableDirectory ? FTableDirectory->FNumTables : 0);
  std::u16string tables;
  if (FTableDirectory)
    for (const auto& e : FTableDirectory->FTableEntries) tables += e.FTag + u"\r\n";
  p[u"AvailableTables"] = tables;
  static const std::pair<const char16_t*, uint16_t> kNames[] = {
      {u"Copyright Notice", 0}, {u"FontFamilyName", 1}, {u"FontSubFamilyName", 2}, {u"UniqueFontIdentifier", 3},
      {u"FullFontName", 4}, {u"Version", 5}, {u"PostscriptName", 6}, {u"Trademark", 7}, {u"Manufacturer", 8},
      {u"Designer", 9}, {u"Description", 10}, {u"VendorURL", 11}, {u"DesignerURL", 12},
      {u"LicenseDescription", 13}, {u"LicenseInfoURL", 14}, {u"PreferredFamily", 16},
      {u"PreferredSubFamily", 17}, {u"CompatibleFullName", 18}, {u"SampleText", 19}};
  for (const auto& [key, id] : kNames) p[key] = NameOf(id);
  p[u"Bbox_xMin"] = Int(head.FXMin);
  p[u"Bbox_yMin"] = Int(head.FYMin);
  p[u"Bbox_xMax"] = Int(head.FXMax);
  p[u"Bbox_yMax"] = Int(head.FYMax);
  p[u"HorizontalAscent"] = Int(hhea.FAscender);
  p[u"HorizontalDescent"] = Int(hhea.FDescender);
  p[u"HorizontalLineGap"] = Int(hhea.FLineGap);
  p[u"AdvanceWidthMax"] = Int(static_cast<uint16_t>(hhea.FAdvanceWidthMax));
  p[u"MinLeftSideBearing"] = Int(hhea.FMinLeftSideBearing);
  p[u"MinRightSideBearing"] = Int(hhea.FMinRightSideBearing);
  p[u"XMaxExtent"] = Int(hhea.FXMaxExtent);
  p[u"HorizontalCaretSlopeRise"] = Int(hhea.FCaretSlopeRise);
  p[u"HorizontalCaretSlopeRun"] = Int(hhea.FCaretSlopeRun);
  const std::pair<const char16_t*, uint16_t> maxpFields[] = {
      {u"MaxPoints", maxp.FMaxPoints}, {u"MaxContours", maxp.FMaxContours},
      {u"MaxCompositePoints", maxp.FMaxCompositePoints}, {u"MaxCompositeContours", maxp.FMaxCompositeContours},
      {u"MaxZones", maxp.FMaxZones}, {u"MaxTwilightPoints", maxp.FMaxTwilightPoints},
      {u"MaxStorage", maxp.FMaxStorage}, {u"MaxFunctionDefs", maxp.FMaxFunctionDefs},
      {u"MaxInstructionDefs", maxp.FMaxInstructionDefs}, {u"MaxStackElements", maxp.FMaxStackElements},
      {u"MaxSizeOfInstructions", maxp.FMaxSizeOfInstructions},
      {u"MaxComponentElements", maxp.FMaxComponentElements}, {u"MaxComponentDepth", maxp.FMaxComponentDepth}};
  for (const auto& [key, v] : maxpFields) p[key] = Int(v);
  // Signedness as the OpenType 'OS/2' table gives each field.
  const std::pair<const char16_t*, int64_t> os2Fields[] = {
      {u"AvgCharWidth", static_cast<int16_t>(os2.FAvgCharWidth)}, {u"WeightClass", os2.FWeightClass},
      {u"WidthClass", os2.FWidthClass}, {u"Type", static_cast<uint16_t>(os2.FType)},
      {u"SubscriptXSize", os2.FSubscriptXSize}, {u"SubscriptYSize", os2.FSubscriptYSize},
      {u"SubscriptXOffset", os2.FSubscriptXOffset}, {u"SubscriptYOffset", os2.FSubscriptYOffset},
      {u"SuperscriptXSize", os2.FSuperscriptXSize}, {u"SuperscriptYSize", os2.FSuperscriptYSize},
      {u"SuperscriptXOffset", os2.FSuperscriptXOffset}, {u"SuperscriptYOffset", os2.FSuperscriptYOffset},
      {u"StrikeoutSize", os2.FStrikeoutSize}, {u"StrikeoutPosition", os2.FStrikeoutPosition},
      {u"FirstCharIndex", os2.FFirstCharIndex}, {u"LastCharIndex", os2.FLastCharIndex},
      {u"TypoAscender", static_cast<int16_t>(os2.FTypoAscender)},
      {u"TypoDescender", static_cast<int16_t>(os2.FTypoDescender)},
      {u"TypoLineGap", static_cast<int16_t>(os2.FTypoLineGap)}, {u"WinAscent", os2.FWinAscent},
      {u"WinDescent", os2.FWinDescent}};
  for (const auto& [key, v] : os2Fields) p[key] = Int(v);
  const TgtTrueTypePostTable* post = FPostTable.get();
  p[u"ItalicAngle"] = Real(post ? post->FItalicAngle : 0);
  p[u"UnderlinePosition"] = Int(post ? post->FUnderlinePosition : 0);
  p[u"UnderlineThickness"] = Int(post ? post->FUnderlineThickness : 0);
  p[u"FixedPitch"] = Int(post ? post->FFixedPitch : 0);
  p[u"MinMemType42"] = Int(post ? post->FMinMemType42 : 0);
  p[u"MaxMemType42"] = Int(post ? post->FMaxMemType42 : 0);
  p[u"MinMemType1"] = Int(post ? post->FMinMemType1 : 0);
  p[u"MaxMemType1"] = Int(post ? post->FMaxMemType1 : 0);
  const std::pair<const char16_t*, int16_t> vheaFields[] = {
      {u"VerticalAscent", vhea.FAscent}, {u"VerticalDescent", vhea.FDescent}, {u"VerticalLineGap", vhea.FLineGap},
      {u"AdvanceHeightMax", vhea.FAdvanceHeightMax}, {u"MinTopSideBearing", vhea.FMinTopSideBearing},
      {u"MinBottomSideBearing", vhea.FMinBottomSideBearing}, {u"YMaxExtent", vhea.FYMaxExtent},
      {u"VerticalCaretSlopeRise", vhea.FCaretSlopeRise}, {u"VerticalCaretSlopeRun", vhea.FCaretSlopeRun},
      {u"VerticalCaretOffset", vhea.FCaretOffset}};
  for (const auto& [key, v] : vheaFields) p[key] = Int(v);
  return p;
}

}  // namespace pdf
