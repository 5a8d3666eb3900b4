#include "pdf/fonts/builtin_font.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

namespace pdf {

namespace {

// Binary search over a table sorted by byte order of its names.
template <typename Entry, typename Key>
const Entry* FindByName(std::span<const Entry> table, std::string_view name, Key key) {
  auto it = std::lower_bound(table.begin(), table.end(), name,
                             [&](const Entry& e, std::string_view n) { return key(e) < n; });
  return it != table.end() && key(*it) == name ? &*it : nullptr;
}

const fonttables::FaceMetrics* FaceFor(std::string_view name) {
  if (name == "Helv") name = "Helvetica";
  if (name == "TiRo") name = "Times-Roman";
  for (const auto& face : fonttables::kFaces)
    if (face.Name == name) return &face;
  return nullptr;
}

}  // namespace

std::unique_ptr<TgtBuiltInFont> TgtBuiltInFont::MakeBuiltInFont(std::string_view Name) {
  const fonttables::FaceMetrics* face = FaceFor(Name);
  if (!face) return nullptr;
  std::unique_ptr<TgtBuiltInFont> font(new TgtBuiltInFont());
  font->FName = std::string(Name);
  font->FAscent = face->Ascent;
  font->FDescent = face->Descent;
  font->FBBox = {face->BBox[0], face->BBox[1], face->BBox[2], face->BBox[3]};
  font->FWidths = face->Widths;
  font->FSize = static_cast<int32_t>(face->Widths.size());
  const TgtEncodingVector* enc = &StandardEncoding;
  if (face->Name == "Symbol") enc = &SymbolEncoding;
  if (face->Name == "ZapfDingbats") enc = &ZapfDingbatsEncoding;
  font->FEncodingName = std::string(enc == &StandardEncoding ? EncodingNames[0] : EncodingNames[5]);
  for (size_t i = 0; i < 256; ++i) font->FDefaultBaseEnc[i] = std::string((*enc)[i]);
  font->FDefaultVector = enc;
  return font;
}

const std::array<double, 256>& TgtBuiltInFont::CodeWidths(const TgtEncodingVector& Encoding) const {
  // A text drawn on every page makes a simple font per page; looking up 256
  // glyph names each time was most of that font's cost.
  static std::mutex lock;
  static std::map<std::pair<const void*, const void*>, std::array<double, 256>> made;
  const std::lock_guard<std::mutex> hold(lock);
  auto [at, added] = made.try_emplace({FWidths.data(), &Encoding});
  if (added)
    for (size_t c = 0; c < 256; ++c) at->second[c] = GetWidth(Encoding[c]);
  return at->second;
}

double TgtBuiltInFont::GetWidth(std::string_view GlyphName) const {
  if (GlyphName.empty()) return -1;
  const auto* e = FindByName(FWidths, GlyphName, [](const TgtBuiltInFontWidths& w) { return w.Character; });
  return e ? e->Width : -1;
}

namespace {

// The value a name of the form "uniXXXX" (exactly four upper-case hex
// digits) or "uXXXX" to "uXXXXXX" spells, as font tools name glyphs the
// list does not hold; 0 for any other name and for surrogates or values
// beyond U+10FFFF. A "uni" name of several groups names a ligature, which
// has no single value.
uint32_t UnicodeFromGlyphName(std::string_view Name) {
  std::string_view digits;
  if (Name.size() == 7 && Name.starts_with("uni"))
    digits = Name.substr(3);
  else if (Name.size() >= 5 && Name.size() <= 7 && Name[0] == 'u')
    digits = Name.substr(1);
  else
    return 0;
  uint32_t value = 0;
  for (char c : digits) {
    if (c >= '0' && c <= '9')
      value = value * 16 + static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      value = value * 16 + static_cast<uint32_t>(c - 'A' + 10);
    else
      return 0;
  }
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0;
  return value;
}

}  // namespace

uint32_t GlyphNameToUnicode(std::string_view GlyphName, bool UseZapfDingbatsList) {
  if (GlyphName.empty()) return 0;
  std::span<const TGlyphList> list = AdobeGlyphList;
  if (UseZapfDingbatsList) list = ZapfDingbatsGlyphList;
  if (const auto* e = FindByName(list, GlyphName, [](const TGlyphList& g) { return g.GlyphName; }))
    return e->ScalarValue;
  if (UseZapfDingbatsList) {
    if (GlyphName == "four") return 0x2714;
    if (GlyphName == "l") return 0x25CF;
  }
  return UnicodeFromGlyphName(GlyphName);
}

uint8_t UnicodeToSymbolCode(uint16_t Value) {
  const auto& table = fonttables::kUnicodeToSymbol;
  auto it = std::lower_bound(table.begin(), table.end(), Value,
                             [](const fonttables::SymbolCode& s, uint32_t v) { return s.Unicode < v; });
  return it != table.end() && it->Unicode == Value ? it->Code : 0;
}

std::string StandardFontProgramFile(std::string_view Name) {
  // The URW base 35 faces are drawn to the widths the tables above hold, and
  // the other readers on this system draw these fonts with them. The
  // installed twins of the Windows faces keep Times New Roman's and Arial's
  // shapes, which overrun or fall short of those widths.
  static constexpr std::pair<std::string_view, std::string_view> kFiles[] = {
      {"Courier", "NimbusMonoPS-Regular.t1"},
      {"Courier-Bold", "NimbusMonoPS-Bold.t1"},
      {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic.t1"},
      {"Courier-Oblique", "NimbusMonoPS-Italic.t1"},
      {"Helvetica", "NimbusSans-Regular.t1"},
      {"Helvetica-Bold", "NimbusSans-Bold.t1"},
      {"Helvetica-BoldOblique", "NimbusSans-BoldItalic.t1"},
      {"Helvetica-Oblique", "NimbusSans-Italic.t1"},
      {"Symbol", "StandardSymbolsPS.t1"},
      {"Times-Bold", "NimbusRoman-Bold.t1"},
      {"Times-BoldItalic", "NimbusRoman-BoldItalic.t1"},
      {"Times-Italic", "NimbusRoman-Italic.t1"},
      {"Times-Roman", "NimbusRoman-Regular.t1"},
      {"ZapfDingbats", "D050000L.t1"},
  };
  for (const auto& [name, file] : kFiles) {
    if (name != Name) continue;
    std::string path = "/usr/share/fonts/type1/urw-base35/";
    path += file;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) ? path : std::string();
  }
  return {};
}

}  // namespace pdf
