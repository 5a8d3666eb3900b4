#include "platform/rtl/codepage.h"

#include <iconv.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace rtl {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr unsigned char kDefaultChar = '?';
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

enum class Kind { Sbcs, Dbcs, Utf8 };

struct CodePageDef {
  unsigned cp;
  const char* iconvName;  // nullptr: converted by our own code
  Kind kind;
  unsigned char lead[12];
};

constexpr CodePageDef kCodePages[] = {
    {1252, nullptr, Kind::Sbcs, {}},
    {65001, nullptr, Kind::Utf8, {}},
    {874, "CP874", Kind::Sbcs, {}},
    {932, "CP932", Kind::Dbcs, {0x81, 0x9F, 0xE0, 0xFC}},
    {936, "CP936", Kind::Dbcs, {0x81, 0xFE}},
    {949, "CP949", Kind::Dbcs, {0x81, 0xFE}},
    {950, "CP950", Kind::Dbcs, {0x81, 0xFE}},
    {1250, "CP1250", Kind::Sbcs, {}},
    {1251, "CP1251", Kind::Sbcs, {}},
    {1253, "CP1253", Kind::Sbcs, {}},
    {1254, "CP1254", Kind::Sbcs, {}},
    {1255, "CP1255", Kind::Sbcs, {}},
    {1256, "CP1256", Kind::Sbcs, {}},
    {1257, "CP1257", Kind::Sbcs, {}},
    {1258, "CP1258", Kind::Sbcs, {}},
    {1361, "JOHAB", Kind::Dbcs, {0x84, 0xD3, 0xD8, 0xDE, 0xE0, 0xF9}},
    {437, "CP437", Kind::Sbcs, {}},
    {850, "CP850", Kind::Sbcs, {}},
    {10000, "MACINTOSH", Kind::Sbcs, {}},
    // Mac Japanese is Shift-JIS with a few Apple symbols the C library does
    // not know; its text (\ansicpg10001 of Mac word processors) reads as 932.
    {10001, "CP932", Kind::Dbcs, {0x81, 0x9F, 0xE0, 0xFC}},
    {28592, "ISO-8859-2", Kind::Sbcs, {}},
};
constexpr size_t kCodePageCount = std::size(kCodePages);

// 0x80..0x9F of 1252; the five unassigned bytes keep their C1 control.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

unsigned Resolve(unsigned codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
      return Acp();
    case CP_OEMCP:
      return 437;
    case CP_MACCP:
      return 10000;
    default:
      return codePage;
  }
}

int IndexOf(unsigned codePage) {
  codePage = Resolve(codePage);
  for (size_t i = 0; i < kCodePageCount; ++i)
    if (kCodePages[i].cp == codePage) return static_cast<int>(i);
  return -1;
}

int RequireIndex(unsigned codePage) {
  int index = IndexOf(codePage);
  if (index < 0) throw ConvertError("Unsupported code page " + std::to_string(codePage));
  return index;
}

bool InLeadRange(const CodePageDef& def, unsigned char b) {
  for (size_t k = 0; k + 1 < sizeof def.lead && def.lead[k] != 0; k += 2)
    if (b >= def.lead[k] && b <= def.lead[k + 1]) return true;
  return false;
}

// The usual trail-byte range of the double-byte code pages; used only to decide
// whether an unmappable pair is skipped as one character.
bool LooksLikeTrail(unsigned char b) { return b >= 0x40 && b != 0x7F && b != 0xFF; }

const std::string& MissingConverters() {
  static const std::string missing = [] {
    std::string names;
    for (const auto& def : kCodePages) {
      if (!def.iconvName) continue;
      iconv_t to = iconv_open(kUtf16, def.iconvName);
      iconv_t from = iconv_open(def.iconvName, kUtf16);
      if (to == kNoIconv || from == kNoIconv) names += std::string(names.empty() ? "" : ", ") + def.iconvName;
      if (to != kNoIconv) iconv_close(to);
      if (from != kNoIconv) iconv_close(from);
    }
    return names;
  }();
  return missing;
}

iconv_t OpenIconv(const char* to, const char* from) {
  CheckCodePageConverters();
  iconv_t cd = iconv_open(to, from);
  if (cd == kNoIconv) throw ConvertError(std::string("Cannot open the converter ") + from + " to " + to);
  return cd;
}

class IconvHandle {
 public:
  IconvHandle() = default;
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  ~IconvHandle() {
    if (cd_ != kNoIconv) iconv_close(cd_);
  }
  iconv_t Get(const char* to, const char* from) {
    if (cd_ == kNoIconv) cd_ = OpenIconv(to, from);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return cd_;
  }

 private:
  iconv_t cd_ = kNoIconv;
};

// A descriptor carries conversion state, so each thread keeps its own.
struct ThreadIconv {
  IconvHandle decode[kCodePageCount];
  IconvHandle encode[kCodePageCount];
};

ThreadIconv& Converters() {
  thread_local ThreadIconv converters;
  return converters;
}

// ---- single-byte code pages: one table each way, built once ----

struct SbcsTable {
  char16_t toWide[256];
  bool asciiIdentity = false;
  // Reverse map in two levels by the high byte of the unit; -1 = no byte.
  std::array<int16_t, 256> pageOf{};
  std::vector<std::array<int16_t, 256>> pages;

  int ByteOf(char16_t c) const {
    int page = pageOf[c >> 8];
    return page < 0 ? -1 : pages[page][c & 0xFF];
  }

  void BuildReverse() {
    pageOf.fill(-1);
    asciiIdentity = true;
    for (int b = 0; b < 256; ++b) {
      char16_t c = toWide[b];
      if (b < 0x80 && c != b) asciiIdentity = false;
      if (c == kReplacement || ByteOf(c) >= 0) continue;
      int16_t& slot = pageOf[c >> 8];
      if (slot < 0) {
        slot = static_cast<int16_t>(pages.size());
        pages.emplace_back().fill(-1);
      }
      pages[slot][c & 0xFF] = static_cast<int16_t>(b);
    }
  }
};

std::unique_ptr<SbcsTable> Build1252() {
  auto table = std::make_unique<SbcsTable>();
  for (int b = 0; b < 256; ++b)
    table->toWide[b] = (b >= 0x80 && b < 0xA0) ? k1252High[b - 0x80] : static_cast<char16_t>(b);
  table->BuildReverse();
  return table;
}

std::unique_ptr<SbcsTable> BuildFromIconv(const CodePageDef& def) {
  iconv_t cd = OpenIconv(kUtf16, def.iconvName);
  auto table = std::make_unique<SbcsTable>();
  // Byte by byte, so converters that compose base and mark (1255, 1258) give
  // the plain one-to-one mapping.
  for (int b = 0; b < 256; ++b) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(b);
    char16_t out[4];
    char* ip = &in;
    size_t inLeft = 1;
    char* op = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    size_t r = iconv(cd, &ip, &inLeft, &op, &outLeft);
    if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &op, &outLeft);
    size_t units = (op - reinterpret_cast<char*>(out)) / 2;
    if (r != static_cast<size_t>(-1) && inLeft == 0 && units == 1)
      table->toWide[b] = out[0];
    else
      table->toWide[b] = (b >= 0x80 && b < 0xA0) ? static_cast<char16_t>(b) : kReplacement;
  }
  iconv_close(cd);
  table->BuildReverse();
  return table;
}

const SbcsTable& Table1252() {
  static const std::unique_ptr<SbcsTable> table = Build1252();
  return *table;
}

struct LazyTables {
  std::once_flag once[kCodePageCount];
  std::unique_ptr<SbcsTable> sbcs[kCodePageCount];
};

LazyTables& Lazy() {
  static LazyTables lazy;
  return lazy;
}

const SbcsTable& Sbcs(int index) {
  const CodePageDef& def = kCodePages[index];
  if (!def.iconvName) return Table1252();
  LazyTables& lazy = Lazy();
  std::call_once(lazy.once[index], [&] { lazy.sbcs[index] = BuildFromIconv(def); });
  return *lazy.sbcs[index];
}

std::u16string DecodeSbcs(const SbcsTable& table, std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char16_t* o = out.data();
  for (size_t i = 0, n = bytes.size(); i < n; ++i) o[i] = table.toWide[in[i]];
  return out;
}

std::string EncodeSbcs(const SbcsTable& table, std::u16string_view text, bool& usedDefault) {
  std::string out(text.size(), '\0');  // one byte per unit at most
  char* o = out.data();
  const size_t n = text.size();
  size_t used = 0;
  for (size_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    if (c < 0x80 && table.asciiIdentity) {
      o[used++] = static_cast<char>(c);
      continue;
    }
    int b = (IsHighSurrogate(c) || IsLowSurrogate(c)) ? -1 : table.ByteOf(c);
    if (b >= 0) {
      o[used++] = static_cast<char>(b);
      continue;
    }
    o[used++] = static_cast<char>(kDefaultChar);
    usedDefault = true;
    if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(text[i + 1])) ++i;  // one character
  }
  out.resize(used);
  return out;
}

// ---- double-byte code pages through iconv ----
//
// Bytes and units below 0x80 are ASCII in every one of these code pages, so
// ASCII runs are copied and only the runs between them go through iconv. That
// also keeps 0x5C a backslash in 1361, where glibc's table has a won sign.

void IconvDecodeRun(iconv_t cd, const CodePageDef& def, std::string_view run, std::u16string& out) {
  size_t used = out.size();
  out.resize(used + run.size() + 8);
  char* in = const_cast<char*>(run.data());
  size_t inLeft = run.size();
  while (inLeft > 0) {
    char* op = reinterpret_cast<char*>(out.data() + used);
    size_t outLeft = (out.size() - used) * 2;
    size_t r = iconv(cd, &in, &inLeft, &op, &outLeft);
    used = (op - reinterpret_cast<char*>(out.data())) / 2;
    if (r != static_cast<size_t>(-1)) break;
    int err = errno;
    if (err == E2BIG || used == out.size()) {
      out.resize(out.size() * 2 + 16);
      if (err == E2BIG) continue;
    }
    out[used++] = kReplacement;
    size_t skip = 1;
    auto* u = reinterpret_cast<unsigned char*>(in);
    if (err == EILSEQ && inLeft >= 2 && InLeadRange(def, u[0]) && LooksLikeTrail(u[1])) skip = 2;
    if (err != EILSEQ) skip = inLeft;  // an incomplete character at the end
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(used);
}

void IconvEncodeRun(iconv_t cd, std::u16string_view run, std::string& out, bool& usedDefault) {
  size_t used = out.size();
  out.resize(used + run.size() * 2 + 8);
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(run.data()));
  size_t inLeft = run.size() * 2;
  while (inLeft > 0) {
    char* op = out.data() + used;
    size_t outLeft = out.size() - used;
    size_t r = iconv(cd, &in, &inLeft, &op, &outLeft);
    used = op - out.data();
    if (r != static_cast<size_t>(-1)) break;
    int err = errno;
    if (err == E2BIG || used == out.size()) {
      out.resize(out.size() * 2 + 16);
      if (err == E2BIG) continue;
    }
    out[used++] = static_cast<char>(kDefaultChar);
    usedDefault = true;
    char16_t units[2] = {};
    std::memcpy(units, in, inLeft >= 4 ? 4 : 2);
    size_t skip = (inLeft >= 4 && IsHighSurrogate(units[0]) && IsLowSurrogate(units[1])) ? 4 : 2;
    if (err != EILSEQ) skip = inLeft;  // a lone high surrogate at the end
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(used);
}

std::u16string DecodeDbcs(int index, std::string_view bytes) {
  const CodePageDef& def = kCodePages[index];
  std::u16string out;
  out.reserve(bytes.size());
  iconv_t cd = kNoIconv;
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    size_t j = i;
    while (j < n && static_cast<unsigned char>(bytes[j]) < 0x80) ++j;
    out.append(bytes.begin() + i, bytes.begin() + j);
    if (j == n) break;
    i = j;
    // A run ends at an ASCII byte that starts a character, not at a trail byte.
    while (j < n) {
      auto b = static_cast<unsigned char>(bytes[j]);
      if (b < 0x80) break;
      j += (InLeadRange(def, b) && j + 1 < n) ? 2 : 1;
    }
    if (cd == kNoIconv) cd = Converters().decode[index].Get(kUtf16, def.iconvName);
    IconvDecodeRun(cd, def, bytes.substr(i, j - i), out);
    i = j;
  }
  return out;
}

std::string EncodeDbcs(int index, std::u16string_view text, bool& usedDefault) {
  const CodePageDef& def = kCodePages[index];
  std::string out;
  out.reserve(text.size() * 2);
  iconv_t cd = kNoIconv;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    size_t j = i;
    while (j < n && text[j] < 0x80) ++j;
    out.append(text.begin() + i, text.begin() + j);
    if (j == n) break;
    i = j;
    while (j < n && text[j] >= 0x80) ++j;
    if (cd == kNoIconv) cd = Converters().encode[index].Get(def.iconvName, kUtf16);
    IconvEncodeRun(cd, text.substr(i, j - i), out, usedDefault);
    i = j;
  }
  return out;
}

// ---- UTF-8 ----

std::string EncodeUtf8(std::u16string_view text, bool& usedDefault) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      usedDefault = true;
      break;
    }
  }
  return ToUtf8(text);
}

std::u16string DecodeUtf16(std::string_view bytes, bool littleEndian) {
  std::u16string out;
  out.reserve(bytes.size() / 2 + 1);
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2)
    out.push_back(littleEndian ? static_cast<char16_t>(b[i] | (b[i + 1] << 8))
                               : static_cast<char16_t>((b[i] << 8) | b[i + 1]));
  if (i < bytes.size()) out.push_back(kReplacement);
  return out;
}

}  // namespace

unsigned Acp() { return 1252; }

bool IsValidCodePage(unsigned codePage) { return IndexOf(codePage) >= 0; }

void CheckCodePageConverters() {
  const std::string& missing = MissingConverters();
  if (!missing.empty()) throw ConvertError("The C library lacks the character set converters " + missing);
}

std::u16string MultiByteToWide(unsigned codePage, std::string_view bytes) {
  int index = RequireIndex(codePage);
  if (bytes.empty()) return {};
  switch (kCodePages[index].kind) {
    case Kind::Utf8:
      return FromUtf8(bytes);
    case Kind::Sbcs:
      return DecodeSbcs(Sbcs(index), bytes);
    case Kind::Dbcs:
      return DecodeDbcs(index, bytes);
  }
  return {};
}

std::string WideToMultiByte(unsigned codePage, std::u16string_view text, bool* usedDefault) {
  int index = RequireIndex(codePage);
  bool used = false;
  std::string out;
  if (!text.empty()) {
    switch (kCodePages[index].kind) {
      case Kind::Utf8:
        out = EncodeUtf8(text, used);
        break;
      case Kind::Sbcs:
        out = EncodeSbcs(Sbcs(index), text, used);
        break;
      case Kind::Dbcs:
        out = EncodeDbcs(index, text, used);
        break;
    }
  }
  if (usedDefault) *usedDefault = used;
  return out;
}

std::u16string AnsiToWide(std::string_view bytes) { return MultiByteToWide(Acp(), bytes); }

std::string WideToAnsi(std::u16string_view text, bool* usedDefault) {
  return WideToMultiByte(Acp(), text, usedDefault);
}

bool GetCPInfo(unsigned codePage, CPInfo& info) {
  int index = IndexOf(codePage);
  if (index < 0) return false;
  const CodePageDef& def = kCodePages[index];
  info.MaxCharSize = def.kind == Kind::Sbcs ? 1 : def.kind == Kind::Dbcs ? 2 : 4;
  info.DefaultChar[0] = kDefaultChar;
  info.DefaultChar[1] = 0;
  std::memcpy(info.LeadByte, def.lead, sizeof info.LeadByte);
  return true;
}

bool IsDBCSLeadByteEx(unsigned codePage, unsigned char b) {
  int index = IndexOf(codePage);
  return index >= 0 && kCodePages[index].kind == Kind::Dbcs && InLeadRange(kCodePages[index], b);
}

bool IsDBCSLeadByte(unsigned char b) { return IsDBCSLeadByteEx(Acp(), b); }

std::u16string DecodeText(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return FromUtf8(bytes.substr(3));
  if (bytes.substr(0, 2) == "\xFF\xFE") return DecodeUtf16(bytes.substr(2), true);
  if (bytes.substr(0, 2) == "\xFE\xFF") return DecodeUtf16(bytes.substr(2), false);
  return AnsiToWide(bytes);
}

}  // namespace rtl

namespace rtl {

unsigned CharsetToCodePage(unsigned charset) {
  switch (charset) {
    case 0:
    case 254: return 1252;
    case 2: {
      CPInfo info{};
      return GetCPInfo(Acp(), info) && info.MaxCharSize > 1 ? 1252 : 0;
    }
    case 77: return 2;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 1;
    default: return 0;
  }
}

}  // namespace rtl
