#include "pdf/fonts/programs/type1_handler.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "pdf/core/gt_methods.h"
#include "pdf/fonts/programs/binary_reader.h"
#include "platform/rtl/numbers.h"

namespace pdf {

namespace {

constexpr uint16_t kEexecKey = 55665, kCharStringKey = 4330;
constexpr uint16_t kC1 = 52845, kC2 = 22719;

[[noreturn]] void ListIndexError() { throw ExFontProgram(std::u16string(u"List index out of bounds")); }
[[noreturn]] void DuplicateKey() { throw ExFontProgram(std::u16string(u"Duplicates not allowed")); }
[[noreturn]] void ItemNotFound() { throw ExFontProgram(std::u16string(u"Item not found")); }

bool Has(std::string_view line, std::string_view key) { return line.find(key) != std::string_view::npos; }

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Non-empty tokens between separator characters (and line ends); spaces
// open no token, and a quoted stretch runs to its matching quote.
std::vector<std::string> Tokens(std::string_view s, std::string_view separators) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    while (i < n && s[i] == ' ') ++i;
    const size_t start = i;
    while (i < n) {
      const char c = s[i];
      if (separators.find(c) != std::string_view::npos || c == '\r' || c == '\n') break;
      if (c == '\'' || c == '"') {
        const size_t close = s.find(c, i + 1);
        i = close == std::string_view::npos ? n : close + 1;
        continue;
      }
      ++i;
    }
    if (i > start) out.emplace_back(s.substr(start, i - start));
    ++i;
  }
  return out;
}

const std::string& At(const std::vector<std::string>& tokens, size_t i) {
  if (i >= tokens.size()) ListIndexError();
  return tokens[i];
}

bool ToInt(std::string_view text, int32_t& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}
bool IsInt(std::string_view text) {
  int32_t v = 0;
  return ToInt(text, v);
}

// Characters from the 1-based position on (Copy(s, from, MaxInt)).
std::string_view From(std::string_view s, size_t from) { return from - 1 < s.size() ? s.substr(from - 1) : ""; }

std::u16string U(std::string_view bytes) { return BytesToText(bytes); }

// Type 1 decryption (eexec, charstrings): each plain byte is the cipher byte
// XOR the high byte of r, then r = (cipher + r) * c1 + c2.
std::string Decrypt(std::string_view cipher, uint16_t r) {
  std::string plain(cipher.size(), '\0');
  for (size_t i = 0; i < cipher.size(); ++i) {
    const auto c = static_cast<uint8_t>(cipher[i]);
    plain[i] = static_cast<char>(c ^ (r >> 8));
    r = static_cast<uint16_t>((c + r) * kC1 + kC2);
  }
  return plain;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hex digits in pairs, white space between them passed over, up to the
// first other character.
std::string HexDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 2);
  int high = -1;
  for (char c : text) {
    if (IsWhite(c)) continue;
    const int v = HexValue(c);
    if (v < 0) break;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

// The segments of a PFB joined without their headers; `binary` is where
// the first binary segment's data starts (npos when there is none). A
// segment cut short by the end of the file gives what is there.
std::string JoinSegments(std::string_view file, size_t& binary) {
  std::string out;
  out.reserve(file.size());
  binary = std::string::npos;
  size_t pos = 0;
  while (pos + 2 <= file.size() && static_cast<uint8_t>(file[pos]) == 0x80) {
    const int type = static_cast<uint8_t>(file[pos + 1]);
    if (type == 3 || pos + 6 > file.size()) break;
    const auto* p = reinterpret_cast<const uint8_t*>(file.data() + pos + 2);
    const uint32_t length = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    pos += 6;
    const size_t take = std::min<size_t>(length, file.size() - pos);
    if (type == 2 && binary == std::string::npos) binary = out.size();
    out.append(file.substr(pos, take));
    pos += take;
  }
  return out;
}

}  // namespace

// ---- parsing ----------------------------------------------------------------

// Reads one font program into the handler's tables.
class TgtType1PFBHandler::Parser {
 public:
  Parser(TgtType1PFBHandler& h, std::string data, size_t binary)
      : h_(h), d_(std::move(data)), binary_(binary) {}

  void Run() {
    std::string_view line = ReadLine(d_, pos_);
    for (;;) {
      if (Has(line, "cleartomark")) return;
      if (HandleCleartext(line)) return;
      if (pos_ >= d_.size()) return;
      line = Trim(ReadLine(d_, pos_));
    }
  }

 private:
  // A line with the CR or LF that ended it; empty at the end.
  static std::string_view ReadLine(std::string_view d, size_t& pos) {
    const size_t start = pos;
    while (pos < d.size()) {
      const char c = d[pos++];
      if (c == '\r' || c == '\n') break;
    }
    return d.substr(start, pos - start);
  }

  void Add(const std::u16string& key, std::string_view value) {
    if (!h_.FFontinfo.emplace(key, U(value)).second) DuplicateKey();
  }

  // Values kept after a number's text: " readonly def" or " def" cut.
  static std::string_view NumberValue(std::string_view line, size_t from) {
    std::string_view v = From(line, from);
    if (Has(v, " readonly def")) v.remove_suffix(std::min<size_t>(13, v.size()));
    else if (Has(v, " def")) v.remove_suffix(std::min<size_t>(4, v.size()));
    return Trim(v);
  }

  // The text between the first "[" and "]", or "{" and "}".
  static std::string_view Bracketed(std::string_view line) {
    char open = '[', close = ']';
    if (line.find('[') == std::string_view::npos) open = '{', close = '}';
    const size_t a = line.find(open), b = line.find(close);
    if (a == std::string_view::npos || b == std::string_view::npos || b <= a) return {};
    return Trim(line.substr(a + 1, b - a - 1));
  }

  // True when the cleartext part has ended (the eexec part was read).
  bool HandleCleartext(std::string_view line) {
    if (Has(line, "%!FontType") || Has(line, "%!PS-AdobeFont")) return false;
    if (Has(line, "/version")) {
      const auto t = Tokens(line, "()");
      Add(u"version", At(t, 1).empty() ? At(t, 3) : At(t, 1));
    } else if (Has(line, "/Notice")) {
      std::string_view v = From(line, 9);
      if (Has(v, " readonly def")) v.remove_suffix(std::min<size_t>(13, v.size()));
      if (Has(v, " def")) v.remove_suffix(std::min<size_t>(4, v.size()));
      h_.FFontinfo[u"Notice"] = U(v);
    } else if (Has(line, "/Copyright")) {
      h_.FFontinfo[u"copyright"] = u"";
    } else if (Has(line, "/FullName")) {
      Add(u"FullName", At(Tokens(line, "()"), 1));
    } else if (Has(line, "/FamilyName")) {
      Add(u"FamilyName", At(Tokens(line, "()"), 1));
    } else if (Has(line, "/Weight")) {
      Add(u"Weight", At(Tokens(line, "()"), 1));
    } else if (Has(line, "/isFixedPitch")) {
      const auto t = Tokens(line, " ");
      std::string v = At(t, 1);
      if (v.size() > 5) v = At(t, 2);
      if (v.size() < 3 || v.size() > 5) v = At(t, 3);
      if (v.size() < 3 || v.size() > 5) v = At(t, 4);
      Add(u"FixedPitch", v);
    } else if (Has(line, "/ItalicAngle")) {
      Add(u"ItalicAngle", NumberValue(line, 13));
    } else if (Has(line, "/UnderlinePosition")) {
      Add(u"UnderlinePosition", NumberValue(line, 19));
    } else if (Has(line, "/UnderlineThickness")) {
      Add(u"UnderlineThickness", NumberValue(line, 20));
    } else if (Has(line, "/FontName")) {
      const auto t = Tokens(line, " ");
      Add(u"FontName", At(t, 1) == "/FontName" ? At(t, 2) : At(t, 1));
    } else if (Has(line, "/PaintType")) {
      // The load goes on past /PaintType: stopping there would drop the
      // private part of ordinary fonts.
      const auto t = Tokens(line, " ");
      std::string v = At(t, 1);
      if (!IsInt(v)) v = At(t, 2);
      if (!IsInt(v)) v = At(t, 3);
      Add(u"PaintType", v);
    } else if (Has(line, "/FontType") && Has(line, "def")) {
      const auto t = Tokens(line, " ");
      std::string v = At(t, 1);
      if (!IsInt(v)) v = At(t, 3);
      if (!IsInt(v)) v = At(t, 2);
      Add(u"FontType", v);
    } else if (Has(line, "/FontMatrix")) {
      const auto t = Tokens(Bracketed(line), " ");
      for (size_t i = 0; i < 6 && i < t.size(); ++i) {
        try {
          h_.FFontMatrix[i] = static_cast<double>(gtMethods::PDFStrToFloat(t[i]));
        } catch (const std::exception&) {
          // an unreadable number leaves its element
        }
      }
      h_.FHasFontMatrix = true;
    } else if (Has(line, "/FontBBox")) {
      const auto t = Tokens(Bracketed(line), " }");
      std::vector<std::u16string> box;
      for (size_t i = 0; i < 4; ++i) box.push_back(U(At(t, i)));
      if (!h_.FFontBBox.empty()) DuplicateKey();
      h_.FFontBBox = std::move(box);
    } else if (Has(line, "/UniqueID ") && Has(line, "def")) {
    } else if (Has(line, "/StrokeWidth")) {
    } else if (Has(line, "/Encoding")) {
      Encoding(line);
    } else if (Has(line, "currentfile eexec")) {
      EncryptedPart();
      return true;
    }
    return false;
  }

  // "def" as a word of its own: a glyph name such as /.notdef does not end
  // an encoding array.
  static bool EndsEncoding(std::string_view line) {
    if (Has(line, "readonly def")) return true;
    for (const std::string& t : Tokens(line, " \t")) {
      std::string_view w = t;
      while (!w.empty() && (w.back() == '}' || w.back() == ']')) w.remove_suffix(1);
      if (w == "def") return true;
    }
    return false;
  }

  void Encoding(std::string_view first) {
    if (!Has(first, "/Encoding 256 array")) {
      h_.FFontdict[u"Encoding"] = U(At(Tokens(first, " /"), 1));
      return;
    }
    int32_t last = 0;
    std::string_view line = first;
    for (;;) {
      if (Has(line, "dup") && Has(line, "put")) EncodingEntry(line, last);
      if (EndsEncoding(line) || pos_ >= d_.size()) break;
      // The eexec line of a font whose array has no closing "def" is left
      // for the cleartext loop.
      size_t next = pos_;
      const std::string_view following = ReadLine(d_, next);
      if (Has(following, "currentfile eexec")) break;
      pos_ = next;
      line = following;
    }
    h_.FHasExplicitEncoding = true;
  }

  void EncodingEntry(std::string_view raw, int32_t& last) {
    std::string line(Trim(raw));
    auto t = Tokens(line, " ");
    if (t.size() == 3) {
      if (const size_t slash = line.find('/'); slash != std::string::npos) line.insert(slash, " ");
      t = Tokens(line, " ");
    }
    if (t.size() <= 2) return;
    int32_t code = last;
    if (t[1].find('#') == std::string::npos && !ToInt(t[1], code))
      throw ExFontProgram(u"'" + U(t[1]) + u"' is not a valid integer value");
    std::string name = t[2];
    name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
    h_.FEncodings.emplace(code, U(name));
    last = code;
  }

  // ---- the eexec part ----

  void EncryptedPart() {
    size_t start = pos_;
    if (binary_ != std::string::npos && binary_ >= pos_) {
      start = binary_;
    } else {
      // The cipher text never begins with white space: a CR LF line end
      // (or blanks) after "eexec" belongs to the cleartext.
      while (start < d_.size() && IsWhite(d_[start])) ++start;
    }
    size_t end = d_.find("cleartomark", start);
    if (end == std::string::npos) {
      end = d_.size();
    } else {
      ReadLine(d_, end);
    }
    std::string_view cipher(d_.data() + start, end - start);
    // A hexadecimal part (usual in PFA files) is decoded first.
    std::string decoded;
    if (cipher.size() >= 4 && std::all_of(cipher.begin(), cipher.begin() + 4, [](char c) { return HexValue(c) >= 0; })) {
      decoded = HexDecode(cipher);
      cipher = decoded;
    }
    pos_ = end;
    PrivatePart(Decrypt(cipher, kEexecKey));
  }

  void PrivatePart(const std::string& plain) {
    size_t pos = 0;
    std::string_view line = ReadLine(plain, pos);
    while (!Has(line, "mark currentfile closefile")) {
      HandlePrivate(plain, line, pos);
      line = ReadLine(plain, pos);
      if (line.empty()) {
        line = ReadLine(plain, pos);
        if (line.empty()) break;
      }
    }
    // Charstrings are stored decrypted; a lenIV of -1 means they are plain.
    if (lenIV_) h_.FPrivateForGlyphs[u"lenIV"] = *lenIV_;
    if (lenIV_.value_or(4) >= 0) {
      for (std::string& s : h_.Fsubr) s = Decrypt(s, kCharStringKey);
      for (auto& [name, s] : h_.FCharStringsDict) s = Decrypt(s, kCharStringKey);
    }
  }

  void HandlePrivate(std::string_view plain, std::string_view line, size_t& pos) {
    static constexpr std::string_view kNoted[] = {
        "/UniqueID", "/BlueValues", "/OtherBlues", "/FamilyOtherBlues", "/BlueScale", "/BlueShift",
        "/BlueFuzz", "/StdHW",      "/StemSnapH",  "/StemSnapV",        "/ForceBold", "/LanguageGroup",
        "/password", "/MinFeature", "/RndStemUp"};
    for (std::string_view key : kNoted) {
      if (!Has(line, key)) continue;
      if (key == "/ForceBold" && Has(line, "ForceBoldThreshold")) continue;
      h_.FPrivatedict.insert(U(key.substr(1)));
      return;
    }
    if (Has(line, "/lenIV")) {
      if (h_.FPrivatedict.insert(u"lenIV").second) {
        const std::string value = At(Tokens(line, " "), 1);
        h_.FLenIVVal = U(value);
        int32_t v = 0;
        if (ToInt(value, v)) lenIV_ = v;
      }
    } else if (Has(line, "/Subrs")) {
      ReadSubrs(plain, pos);
    } else if (Has(line, "/CharStrings") && Has(line, "dict dup begin")) {
      ReadCharStrings(plain, pos);
    }
  }

  static void SkipSpaces(std::string_view d, size_t& pos) {
    while (pos < d.size() && d[pos] == ' ') ++pos;
  }
  static std::string_view Word(std::string_view d, size_t& pos) {
    SkipSpaces(d, pos);
    const size_t start = pos;
    while (pos < d.size() && !IsWhite(d[pos])) ++pos;
    return d.substr(start, pos - start);
  }
  static bool Next(std::string_view d, size_t pos, std::string_view text) { return d.substr(pos, text.size()) == text; }

  // Length bytes after the RD token and its one space, and the rest of the
  // line; the length is cut at the end of the data.
  static std::string Entry(std::string_view d, size_t& pos, int32_t length) {
    Word(d, pos);  // RD or -|
    if (pos < d.size()) ++pos;
    const size_t take = std::min<size_t>(static_cast<size_t>(std::max(length, 0)), d.size() - pos);
    std::string bytes(d.substr(pos, take));
    pos += take;
    ReadLine(d, pos);
    return bytes;
  }

  // Only the first Subrs array counts: a font may define a second one for
  // other devices (the "hires" idiom), which would shift the entries.
  void ReadSubrs(std::string_view d, size_t& pos) {
    std::vector<std::string> second;
    std::vector<std::string>& subrs = subrsRead_ ? second : h_.Fsubr;
    subrsRead_ = true;
    for (;;) {
      while (pos < d.size() && IsWhite(d[pos])) ++pos;
      if (pos >= d.size() || Next(d, pos, "|-") || Next(d, pos, "ND")) return;
      if (Next(d, pos, "dup")) {
        pos += 3;
        int32_t index = 0, length = 0;
        if (!ToInt(Word(d, pos), index) || !ToInt(Word(d, pos), length) || index < 0) return;
        std::string bytes = Entry(d, pos, length);
        const size_t at = std::min(static_cast<size_t>(index), subrs.size());
        subrs.insert(subrs.begin() + static_cast<std::ptrdiff_t>(at), std::move(bytes));
        continue;
      }
      if (!Has(ReadLine(d, pos), "dup")) return;
    }
  }

  void ReadCharStrings(std::string_view d, size_t& pos) {
    while (pos < d.size()) {
      if (Next(d, pos, "end")) return;
      if (d[pos] != '/') {
        ++pos;
        continue;
      }
      ++pos;
      size_t at = pos;
      const std::string_view name = Word(d, at);
      int32_t length = 0;
      if (name.empty() || !ToInt(Word(d, at), length)) continue;
      pos = at;
      h_.FCharStringsDict[U(name)] = Entry(d, pos, length);
    }
  }

  TgtType1PFBHandler& h_;
  std::string d_;
  size_t binary_;
  size_t pos_ = 0;
  std::optional<int32_t> lenIV_;
  bool subrsRead_ = false;
};

// ---- the handler ------------------------------------------------------------

TgtType1PFBHandler::TgtType1PFBHandler() : FStdCharcodeAdobeProperties(&TgtType1Glyphs::StdCharcodeAdobeProperties()) {}

TgtType1PFBHandler::~TgtType1PFBHandler() = default;

bool TgtType1PFBHandler::Check(rtl::Stream* AStream) {
  FStream = AStream;
  if (!AStream) return false;
  struct Rewind {
    rtl::Stream* s;
    ~Rewind() { s->SetPosition(0); }
  } rewind{AStream};
  AStream->SetPosition(0);
  const std::string bytes = AStream->ReadAll();
  if (bytes.empty()) return false;
  const bool pfb = bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0x80 && bytes[1] == 0x01;
  if (!pfb) {
    const std::string_view first(bytes.data(), std::min(bytes.find_first_of("\r\n"), bytes.size()));
    if (!Has(first, "%!PS-AdobeFont") && !Has(first, "%!FontType")) return false;
  }
  ReadPFBData(bytes);
  return true;
}

void TgtType1PFBHandler::ReadPFBData(const std::string& AFontFile) {
  ClearTables();
  FStdCharcodeAdobeProperties = &TgtType1Glyphs::StdCharcodeAdobeProperties();
  const bool pfb = AFontFile.size() >= 2 && static_cast<uint8_t>(AFontFile[0]) == 0x80 && AFontFile[1] == 0x01;
  // Every segment header goes: one between binary segments would
  // otherwise be decrypted as data.
  size_t binary = std::string::npos;
  std::string data = pfb ? JoinSegments(AFontFile, binary) : AFontFile;
  Parser(*this, std::move(data), binary).Run();
}

bool TgtType1PFBHandler::ReadBuiltInEncoding(std::string_view AFontFile, std::array<std::string, 256>& Names) {
  const bool pfb = AFontFile.size() >= 2 && static_cast<uint8_t>(AFontFile[0]) == 0x80 && AFontFile[1] == 0x01;
  std::string joined;
  if (pfb) {
    size_t binary = std::string::npos;
    joined = JoinSegments(AFontFile, binary);
    if (binary != std::string::npos) joined.resize(binary);
    AFontFile = joined;
  }
  // Only the cleartext: the array comes before eexec, and reading no
  // further keeps this cheap enough for every font dictionary.
  std::string_view clear = AFontFile.substr(0, AFontFile.find("eexec"));
  const size_t at = clear.find("/Encoding");
  if (at == std::string_view::npos) return false;
  clear.remove_prefix(at + 9);
  // Words split at white space and before "/" ("dup 32/space put").
  auto next = [&clear]() -> std::string_view {
    size_t a = 0;
    while (a < clear.size() && IsWhite(clear[a])) ++a;
    size_t b = a + (a < clear.size() && clear[a] == '/' ? 1 : 0);
    while (b < clear.size() && !IsWhite(clear[b]) && clear[b] != '/') ++b;
    const std::string_view word = clear.substr(a, b - a);
    clear.remove_prefix(b);
    return word;
  };
  std::string_view w = next();
  if (w == "StandardEncoding" || w.empty()) return false;
  bool any = false;
  std::string_view prev2, prev1;  // the two words before "/NAME"
  std::string pendingName;
  int32_t pendingCode = -1;
  for (; !w.empty(); w = next()) {
    if (w == "def" || w == "readonly") break;
    if (w == "put" && pendingCode >= 0 && pendingCode <= 255) {
      Names[static_cast<size_t>(pendingCode)] = pendingName;
      any = true;
    }
    pendingCode = -1;
    int32_t code = 0;
    if (w.size() > 1 && w[0] == '/' && prev2 == "dup" && ToInt(prev1, code)) {
      pendingCode = code;
      pendingName = std::string(w.substr(1));
    }
    prev2 = prev1;
    prev1 = w;
  }
  return any;
}

void TgtType1PFBHandler::ClearTables() {
  FFontinfo.clear();
  FFontdict.clear();
  FPrivatedict.clear();
  FPrivateForGlyphs.clear();
  FCharStringsDict.clear();
  Fsubr.clear();
  FEncodings.clear();
  FHasExplicitEncoding = false;
  FHasFontMatrix = false;
  FFontMatrix = {};
  FFontBBox.clear();
  FLenIVVal.clear();
}

void TgtType1PFBHandler::Close() {
  FFontinfo.clear();
  FFontdict.clear();
  FPrivatedict.clear();
  FCharStringsDict.clear();
  Fsubr.clear();
  FStdCharcodeAdobeProperties = nullptr;
}

double TgtType1PFBHandler::Units_per_em() {
  FUnitPerEm = 1000;
  // An unreadable vertical scale (0) would give no sensible size.
  if (FHasFontMatrix && FFontMatrix[3] != 0) {
    const double units = std::nearbyint(1.0 / (FFontMatrix[3] - 1e-10));
    if (std::isfinite(units)) FUnitPerEm = units;
  }
  return FUnitPerEm;
}

std::u16string TgtType1PFBHandler::GetGlyphName(int32_t GlyphId) {
  if (FHasExplicitEncoding) {
    auto it = FEncodings.find(GlyphId);
    return it == FEncodings.end() ? std::u16string() : it->second;
  }
  if (FFontdict.count(u"Encoding") && FStdCharcodeAdobeProperties) {
    auto it = FStdCharcodeAdobeProperties->find(TgtType1Glyphs::CodeToKey(GlyphId));
    if (it != FStdCharcodeAdobeProperties->end() && FCharStringsDict.count(it->second)) return it->second;
  }
  return {};
}

std::u16string TgtType1PFBHandler::GetGlyphID(const std::u16string& GlyphName) {
  std::u16string result;
  if (FHasExplicitEncoding) {
    for (const auto& [code, name] : FEncodings)
      if (name == GlyphName) result = rtl::IntToStr(code);
    return result;
  }
  if (!FFontdict.count(u"Encoding")) return result;
  if (!FCharStringsDict.count(GlyphName)) result = u"-1";
  if (!FStdCharcodeAdobeProperties) return result;
  for (const auto& [key, name] : *FStdCharcodeAdobeProperties)
    if (name == GlyphName) return rtl::IntToStr(key < 0 ? key : TgtType1Glyphs::KeyToCode(key));
  return result;
}

const TgtGlyphIdNameDict& TgtType1PFBHandler::GetGlyphIdNameDict() {
  FGlyphIdNameDict.clear();
  if (FHasExplicitEncoding) {
    for (const auto& [code, name] : FEncodings)
      if (!name.empty()) FGlyphIdNameDict.emplace(code, name);
    return FGlyphIdNameDict;
  }
  auto it = FFontdict.find(u"Encoding");
  if (it == FFontdict.end()) ItemNotFound();
  if (it->second != u"StandardEncoding" || !FStdCharcodeAdobeProperties) return FGlyphIdNameDict;
  for (const auto& [key, name] : *FStdCharcodeAdobeProperties) {
    if (!FCharStringsDict.count(name)) continue;
    int32_t code = 0;
    const std::u16string text = GetGlyphID(name);
    if (rtl::TryValToInt(text, code)) FGlyphIdNameDict.emplace(code, name);
  }
  return FGlyphIdNameDict;
}

int32_t TgtType1PFBHandler::GetNumGlyph() {
  try {
    return static_cast<int32_t>(GetGlyphIdNameDict().size());
  } catch (const std::exception&) {
    return 0;
  }
}

std::vector<TgtFontEncoding> TgtType1PFBHandler::GetSupportedEncodings() const {
  auto it = FFontdict.find(u"Encoding");
  if (it == FFontdict.end()) return {TgtFontEncoding::Standard};
  if (it->second != u"Standard") return {TgtFontEncoding::None};
  return {};
}

bool TgtType1PFBHandler::IsDigit(const std::u16string& text) {
  int32_t v = 0;
  return rtl::TryValToInt(text, v);
}

void TgtType1PFBHandler::Split(char16_t Delimiter, const std::u16string& Str,
                               std::vector<std::u16string>& ListOfStrings) {
  ListOfStrings.clear();
  size_t start = 0;
  for (;;) {
    const size_t at = Str.find(Delimiter, start);
    ListOfStrings.push_back(Str.substr(start, at == std::u16string::npos ? std::u16string::npos : at - start));
    if (at == std::u16string::npos) return;
    start = at + 1;
  }
}

// ---- outlines ---------------------------------------------------------------

int32_t TgtType1PFBHandler::GetTwoArrLists(std::vector<float>& coords, std::vector<TgtCharStringCommand>& commands,
                                           const std::u16string& glyphName) {
  TgtType1Glyphs glyphs;
  return glyphs.GetTwoArrLists(coords, commands, nullptr, nullptr, &FPrivateForGlyphs, false, &Fsubr,
                               &FCharStringsDict, glyphName);
}

const TgtGlyphDrawingData* TgtType1PFBHandler::GetOutlineForGlyphName(const std::u16string& AGlyphName,
                                                                      float AFontsize, int32_t Adpi,
                                                                      TgtFontEncoding) {
  if (auto it = FCache.find(AGlyphName); it != FCache.end()) return &it->second;
  if (AGlyphName.empty()) return nullptr;
  FCoords.clear();
  FCommands.clear();
  GetTwoArrLists(FCoords, FCommands, AGlyphName);
  const double units = Units_per_em();
  // A matrix that slants, turns or moves the glyphs is applied to the
  // points: the outline is the glyph as the font draws it.
  const auto& m = FFontMatrix;
  if (FHasFontMatrix && (m[1] != 0 || m[2] != 0 || m[4] != 0 || m[5] != 0 || m[0] != m[3])) {
    for (size_t i = 0; i + 1 < FCoords.size(); i += 2) {
      const double x = FCoords[i], y = FCoords[i + 1];
      FCoords[i] = static_cast<float>((m[0] * x + m[2] * y + m[4]) * units);
      FCoords[i + 1] = static_cast<float>((m[1] * x + m[3] * y + m[5]) * units);
    }
  }
  const float scale = static_cast<float>(Adpi) * AFontsize / 72.0f;
  TgtGlyphDrawingData outline = TgtType1Glyphs::GetGraphicsPath(
      AGlyphName, FCoords, static_cast<float>(units), FCommands, scale);
  return &FCache.emplace(AGlyphName, std::move(outline)).first->second;
}

const TgtGlyphDrawingData* TgtType1PFBHandler::GetOutlineForCharCode(int32_t ACharCode, float AFontsize,
                                                                     int32_t Adpi, TgtFontEncoding AEncoding) {
  return GetOutlineForGlyphName(GetGlyphName(ACharCode), AFontsize, Adpi, AEncoding);
}

const TgtGlyphDrawingData* TgtType1PFBHandler::GetOutlineForGlyphID(int32_t AGlyphId, float AFontsize, int32_t Adpi,
                                                                    TgtFontEncoding AEncoding) {
  return GetOutlineForGlyphName(GetGlyphName(AGlyphId), AFontsize, Adpi, AEncoding);
}

// ---- properties ---------------------------------------------------------------

std::u16string TgtType1PFBHandler::Info(const char16_t* key, const char16_t* missing) const {
  auto it = FFontinfo.find(key);
  return it == FFontinfo.end() ? std::u16string(missing) : it->second;
}

std::u16string TgtType1PFBHandler::FontEncodingTypeVa() const {
  auto it = FFontdict.find(u"Encoding");
  return it == FFontdict.end() ? std::u16string(u"Key not Found") : it->second;
}

std::u16string TgtType1PFBHandler::FontBBoxVa() const {
  if (FFontBBox.size() < 4) return u"Key not Found";
  return FFontBBox[0] + u", " + FFontBBox[1] + u", " + FFontBBox[2] + u", " + FFontBBox[3];
}

std::u16string TgtType1PFBHandler::BBoxText(size_t index) const {
  return index < FFontBBox.size() ? FFontBBox[index] : std::u16string(u" ");
}

std::u16string TgtType1PFBHandler::FontnameVa() const {
  if (auto it = FFontinfo.find(u"FontName"); it != FFontinfo.end()) return it->second;
  auto full = FFontinfo.find(u"FullName");
  if (full == FFontinfo.end()) ItemNotFound();
  return u"/" + full->second;
}

}  // namespace pdf
