#include "platform/gdi/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/rtl/unicode.h"

namespace gdi {
namespace {

// FreeType's library object is not safe for concurrent face creation; every
// open and close goes through this lock.
struct FtLibrary {
  FT_Library lib = nullptr;
  std::mutex lock;
  FtLibrary() {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
  }
  ~FtLibrary() {
    if (lib) FT_Done_FreeType(lib);
  }
};

FtLibrary& Library() {
  static FtLibrary library;
  return library;
}

uint16_t U16(std::string_view d, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) << 8 | static_cast<uint8_t>(d[at + 1]));
}
uint32_t U32(std::string_view d, size_t at) { return static_cast<uint32_t>(U16(d, at)) << 16 | U16(d, at + 2); }

// Font files beyond this size are refused rather than read into memory.
constexpr off_t kMaxFontFile = off_t{512} << 20;

// The checks every face must pass before the mapper offers it: an sfnt with
// TrueType outlines and the tables the metrics are computed from.
std::string Validate(FT_Face face) {
  if (!FT_IS_SFNT(face)) return "not a TrueType or OpenType font";
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &length) != 0 || length == 0)
    return "no TrueType outlines";
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (!os2 || os2->version == 0xFFFF) return "no OS/2 table";
  if (!FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)) return "no hhea table";
  if (!FT_Get_Sfnt_Table(face, FT_SFNT_POST)) return "no post table";
  if (face->units_per_EM < 16 || face->num_glyphs <= 0) return "bad head or maxp table";
  return {};
}

std::u16string NameFromRecord(const FT_SfntName& n) {
  std::u16string out;
  if (n.platform_id == TT_PLATFORM_MICROSOFT) {
    for (FT_UInt i = 0; i + 1 < n.string_len; i += 2)
      out.push_back(static_cast<char16_t>(n.string[i] << 8 | n.string[i + 1]));
  } else {
    for (FT_UInt i = 0; i < n.string_len; ++i) out.push_back(n.string[i]);
  }
  return out;
}

// Name id from the Windows records (US English first), else the Macintosh
// Roman ones.
std::u16string ReadName(FT_Face face, FT_UShort id) {
  int best = -1;
  FT_SfntName found{};
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName n;
    if (FT_Get_Sfnt_Name(face, i, &n) != 0 || n.name_id != id) continue;
    int score = -1;
    if (n.platform_id == TT_PLATFORM_MICROSOFT &&
        (n.encoding_id == TT_MS_ID_UNICODE_CS || n.encoding_id == TT_MS_ID_SYMBOL_CS))
      score = n.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 3 : 2;
    else if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN)
      score = 1;
    if (score > best) {
      best = score;
      found = n;
    }
  }
  return best < 0 ? std::u16string() : NameFromRecord(found);
}

bool GsubHasLigatures(std::string_view gsub) {
  if (gsub.size() < 10) return false;
  const size_t list = U16(gsub, 6);
  if (list == 0 || list + 2 > gsub.size()) return false;
  const size_t count = U16(gsub, list);
  for (size_t i = 0; i < count; ++i) {
    const size_t rec = list + 2 + i * 6;
    if (rec + 6 > gsub.size()) break;
    const std::string_view tag = gsub.substr(rec, 4);
    if (tag == "liga" || tag == "rlig") return true;
  }
  return false;
}

struct FaceCache {
  std::mutex lock;
  std::map<std::pair<std::string, int>, std::unique_ptr<FaceData>> faces;
  std::map<std::string, std::shared_ptr<const FontFileBytes>> files;
  FaceCache() { Library(); }  // the library must outlive the cached faces
};

FaceCache& Cache() {
  static FaceCache cache;
  return cache;
}

std::unique_ptr<FaceData> Load(const std::string& path, int index, std::shared_ptr<const FontFileBytes> bytes) {
  FtLibrary& library = Library();
  if (!library.lib) throw FontError("The font engine cannot start");
  auto d = std::make_unique<FaceData>();
  d->path = path;
  d->index = index;
  d->file = std::move(bytes);
  {
    std::lock_guard<std::mutex> guard(library.lock);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library.lib, reinterpret_cast<const FT_Byte*>(d->file->data()),
                           static_cast<FT_Long>(d->file->size()), index, &face) != 0)
      throw FontError("Not a usable font file: " + path);
    d->ftFace = face;
  }
  FT_Face face = d->ftFace;
  if (std::string problem = Validate(face); !problem.empty()) throw FontError(path + ": " + problem);

  const std::string_view file = d->file->View();
  if (file.size() >= 12 && file.substr(0, 4) == "ttcf") {
    d->inCollection = true;
    const uint32_t count = U32(file, 8);
    if (static_cast<uint32_t>(index) >= count || 12 + 4ull * (index + 1) > file.size())
      throw FontError(path + ": bad collection header");
    d->directoryOffset = U32(file, 12 + 4 * index);
    if (d->directoryOffset + 12ull > file.size()) throw FontError(path + ": bad collection header");
  }

  d->unitsPerEm = face->units_per_EM;
  d->glyphCount = static_cast<int32_t>(face->num_glyphs);

  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  d->os2Version = os2->version;
  d->xAvgCharWidth = os2->xAvgCharWidth;
  d->usWeightClass = os2->usWeightClass;
  d->fsType = os2->fsType;
  d->fsSelection = os2->fsSelection;
  d->sFamilyClass = os2->sFamilyClass;
  std::copy(std::begin(os2->panose), std::end(os2->panose), d->panose);
  d->ulUnicodeRange[0] = static_cast<uint32_t>(os2->ulUnicodeRange1);
  d->ulUnicodeRange[1] = static_cast<uint32_t>(os2->ulUnicodeRange2);
  d->ulUnicodeRange[2] = static_cast<uint32_t>(os2->ulUnicodeRange3);
  d->ulUnicodeRange[3] = static_cast<uint32_t>(os2->ulUnicodeRange4);
  if (os2->version >= 1) {
    d->ulCodePageRange[0] = static_cast<uint32_t>(os2->ulCodePageRange1);
    d->ulCodePageRange[1] = static_cast<uint32_t>(os2->ulCodePageRange2);
  }
  d->usFirstCharIndex = os2->usFirstCharIndex;
  d->usLastCharIndex = os2->usLastCharIndex;
  if (os2->version >= 2) {
    d->usDefaultChar = os2->usDefaultChar;
    d->usBreakChar = os2->usBreakChar;
    d->sxHeight = os2->sxHeight;
    d->sCapHeight = os2->sCapHeight;
  }
  d->sTypoAscender = os2->sTypoAscender;
  d->sTypoDescender = os2->sTypoDescender;
  d->sTypoLineGap = os2->sTypoLineGap;
  d->usWinAscent = os2->usWinAscent;
  d->usWinDescent = os2->usWinDescent;
  d->ySubscriptXSize = os2->ySubscriptXSize;
  d->ySubscriptYSize = os2->ySubscriptYSize;
  d->ySubscriptXOffset = os2->ySubscriptXOffset;
  d->ySubscriptYOffset = os2->ySubscriptYOffset;
  d->ySuperscriptXSize = os2->ySuperscriptXSize;
  d->ySuperscriptYSize = os2->ySuperscriptYSize;
  d->ySuperscriptXOffset = os2->ySuperscriptXOffset;
  d->ySuperscriptYOffset = os2->ySuperscriptYOffset;
  d->yStrikeoutSize = os2->yStrikeoutSize;
  d->yStrikeoutPosition = os2->yStrikeoutPosition;

  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  d->ascender = hhea->Ascender;
  d->descender = hhea->Descender;
  d->lineGap = hhea->Line_Gap;
  d->advanceWidthMax = hhea->advance_Width_Max;
  d->caretSlopeRise = hhea->caret_Slope_Rise;
  d->caretSlopeRun = hhea->caret_Slope_Run;

  if (const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD))) {
    d->xMin = static_cast<int16_t>(head->xMin);
    d->yMin = static_cast<int16_t>(head->yMin);
    d->xMax = static_cast<int16_t>(head->xMax);
    d->yMax = static_cast<int16_t>(head->yMax);
    d->lowestRecPPEM = head->Lowest_Rec_PPEM;
    d->macStyle = head->Mac_Style;
  }

  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  d->italicAngle = static_cast<int32_t>(post->italicAngle);
  d->underlinePosition = post->underlinePosition;
  d->underlineThickness = post->underlineThickness;
  d->isFixedPitch = post->isFixedPitch != 0;

  d->familyName = ReadName(face, TT_NAME_ID_FONT_FAMILY);
  d->styleName = ReadName(face, TT_NAME_ID_FONT_SUBFAMILY);
  d->fullName = ReadName(face, TT_NAME_ID_FULL_NAME);
  d->postScriptName = ReadName(face, TT_NAME_ID_PS_NAME);
  if (d->familyName.empty() && face->family_name) d->familyName = rtl::FromUtf8(face->family_name);
  if (d->styleName.empty() && face->style_name) d->styleName = rtl::FromUtf8(face->style_name);
  if (d->fullName.empty()) d->fullName = d->familyName + u" " + d->styleName;

  d->advances.resize(static_cast<size_t>(d->glyphCount));
  std::vector<FT_Fixed> raw(static_cast<size_t>(d->glyphCount));
  if (FT_Get_Advances(face, 0, static_cast<FT_UInt>(d->glyphCount), FT_LOAD_NO_SCALE, raw.data()) != 0)
    throw FontError(path + ": bad hmtx table");
  for (size_t g = 0; g < raw.size(); ++g)
    d->advances[g] = static_cast<uint16_t>(std::clamp<FT_Fixed>(raw[g], 0, 0xFFFF));

  d->bmpPages.resize(256);
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) != 0) throw FontError(path + ": no usable character map");
    d->symbolCmap = true;
  }
  FT_UInt glyph = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph)) {
    if (glyph >= static_cast<FT_UInt>(d->glyphCount)) continue;
    if (c <= 0x10FFFF) d->SetGlyph(static_cast<char32_t>(c), static_cast<uint16_t>(glyph));
  }
  if (d->symbolCmap) {
    // A symbol face maps its bytes at U+F0xx; plain bytes reach the same glyphs.
    for (char32_t b = 0x20; b <= 0xFF; ++b)
      if (!d->Glyph(b) && d->Glyph(0xF000 + b)) d->SetGlyph(b, d->Glyph(0xF000 + b));
  }

  d->hasLigatures = GsubHasLigatures(d->Table(TagBE("GSUB")));
  d->coversRightToLeft = d->Glyph(0x05D0) != 0 || d->Glyph(0x0627) != 0;
  return d;
}

}  // namespace

FontFileBytes::FontFileBytes(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FontError("Cannot open font file " + path);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kMaxFontFile) {
    close(fd);
    throw FontError("Unusable font file size: " + path);
  }
  size_ = static_cast<size_t>(st.st_size);
  void* map = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map != MAP_FAILED) {
    close(fd);
    data_ = static_cast<const char*>(map);
    mapped_ = true;
    return;
  }
  read_.reset(new char[size_]);  // filled by the reads below, so left uninitialised
  size_t done = 0;
  while (done < size_) {
    const ssize_t got = pread(fd, read_.get() + done, size_ - done, static_cast<off_t>(done));
    if (got <= 0) {
      close(fd);
      throw FontError("Cannot read font file " + path);
    }
    done += static_cast<size_t>(got);
  }
  close(fd);
  data_ = read_.get();
}

FontFileBytes::~FontFileBytes() {
  if (mapped_) munmap(const_cast<char*>(data_), size_);
}

FaceData::~FaceData() {
  if (ftFace) {
    std::lock_guard<std::mutex> guard(Library().lock);
    FT_Done_Face(ftFace);
  }
}

uint16_t FaceData::Glyph(char32_t cp) const {
  if (cp < 0x10000) {
    const GlyphPage* page = cp >> 8 < bmpPages.size() ? bmpPages[cp >> 8].get() : nullptr;
    return page ? (*page)[cp & 0xFF] : 0;
  }
  const auto it = otherGlyphs.find(cp);
  return it == otherGlyphs.end() ? 0 : it->second;
}

void FaceData::SetGlyph(char32_t cp, uint16_t glyph) {
  if (cp >= 0x10000) {
    otherGlyphs[cp] = glyph;
    return;
  }
  auto& page = bmpPages[cp >> 8];
  if (!page) page = std::make_unique<GlyphPage>(GlyphPage{});
  (*page)[cp & 0xFF] = glyph;
}

int32_t FaceData::CellHeight() const {
  const int32_t cell = usWinAscent + usWinDescent;
  if (cell > 0) return cell;
  const int32_t hhea = ascender - descender;
  return hhea > 0 ? hhea : unitsPerEm;
}

FaceData::GlyphBox FaceData::Box(uint16_t glyph) const {
  GlyphBox box;
  if (glyph < advances.size()) box.advance = advances[glyph];
  std::lock_guard<std::mutex> guard(ftLock);
  if (FT_Load_Glyph(ftFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM) == 0) {
    box.lsb = static_cast<int32_t>(ftFace->glyph->metrics.horiBearingX);
    box.width = static_cast<int32_t>(ftFace->glyph->metrics.width);
  }
  return box;
}

std::string_view FaceData::Table(uint32_t tag) const {
  const std::string_view f = file->View();
  const size_t dir = directoryOffset;
  if (dir + 12 > f.size()) return {};
  const size_t count = U16(f, dir + 4);
  for (size_t i = 0; i < count; ++i) {
    const size_t rec = dir + 12 + i * 16;
    if (rec + 16 > f.size()) break;
    if (U32(f, rec) != tag) continue;
    const uint64_t offset = U32(f, rec + 8);
    const uint64_t length = U32(f, rec + 12);
    if (offset + length > f.size()) return {};
    return f.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
  }
  return {};
}

const FaceData& LoadFace(const std::string& path, int index) {
  FaceCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  auto& slot = cache.faces[{path, index}];
  if (slot) return *slot;
  try {
    auto& bytes = cache.files[path];
    if (!bytes) bytes = std::make_shared<const FontFileBytes>(path);
    slot = Load(path, index, bytes);
  } catch (...) {
    cache.faces.erase({path, index});
    throw;
  }
  return *slot;
}

namespace {

// Reads exactly count bytes at offset; false at the end of the file or on an error.
bool ReadExact(int fd, uint64_t offset, char* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

std::string CheckFace(const std::string& path, int index) {
  // Only the table directory and the few fields the face checks ask for are
  // read: the faces come from fontconfig, which opened each of them with the
  // same engine, and LoadFace checks a face fully again before it serves.
  constexpr const char* kUnusable = "not a usable font file";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kUnusable;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || index < 0) return kUnusable;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  char head[12];
  if (!ReadExact(fd, 0, head, sizeof head)) return kUnusable;
  uint64_t directory = 0;
  if (std::string_view(head, 4) == "ttcf") {
    const uint32_t count = U32(std::string_view(head, 12), 8);
    char at[4];
    if (static_cast<uint32_t>(index) >= count || !ReadExact(fd, 12 + 4ull * static_cast<uint32_t>(index), at, 4))
      return kUnusable;
    directory = U32(std::string_view(at, 4), 0);
    if (!ReadExact(fd, directory, head, sizeof head)) return kUnusable;
  } else if (index != 0) {
    return kUnusable;
  }
  const uint32_t version = U32(std::string_view(head, 12), 0);
  if (version != 0x00010000 && version != TagBE("true") && version != TagBE("OTTO"))
    return "not a TrueType or OpenType font";
  const size_t tables = U16(std::string_view(head, 12), 4);
  std::string records(tables * 16, '\0');
  if (tables == 0 || !ReadExact(fd, directory + 12, records.data(), records.size())) return kUnusable;
  // Offset and length of a table lying inside the file with at least `need`
  // bytes; length 0 when absent or shorter.
  auto find = [&](const char (&tag)[5], uint32_t need) -> std::pair<uint64_t, uint64_t> {
    for (size_t i = 0; i < tables; ++i) {
      const size_t rec = i * 16;
      if (U32(records, rec) != TagBE(tag)) continue;
      const uint64_t offset = U32(records, rec + 8), length = U32(records, rec + 12);
      if (offset + length > size || length < need) return {0, 0};
      return {offset, length};
    }
    return {0, 0};
  };
  auto field = [&](std::pair<uint64_t, uint64_t> table, uint32_t at) -> int {
    char b[2];
    return ReadExact(fd, table.first + at, b, 2) ? U16(std::string_view(b, 2), 0) : -1;
  };
  const auto headTable = find("head", 54), maxp = find("maxp", 6);
  if (headTable.second == 0 || maxp.second == 0) return kUnusable;
  if (find("glyf", 1).second == 0) return "no TrueType outlines";
  if (find("OS/2", 78).second == 0) return "no OS/2 table";
  if (find("hhea", 36).second == 0) return "no hhea table";
  if (find("post", 32).second == 0) return "no post table";
  if (field(headTable, 18) < 16 || field(maxp, 4) <= 0) return "bad head or maxp table";
  return {};
}

}  // namespace gdi
