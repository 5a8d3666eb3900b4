#include "platform/shaping/shaping.h"

#include <fribidi.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_face.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/shaping/harfbuzz_library.h"
#include "platform/shaping/internal.h"

namespace shaping {
namespace {

// One HarfBuzz font per loaded face, over the same bytes gdi read, kept for
// the life of the process like the faces themselves. The blob holds its own
// reference to the bytes, so the order of teardown at exit does not matter.
struct HbFonts {
  std::mutex lock;
  std::map<const gdi::FaceData*, hb_font_t*> fonts;
  ~HbFonts() {
    for (auto& [data, font] : fonts) Hb().hb_font_destroy(font);
  }
};

hb_font_t* HbFontOf(const gdi::FaceData& data) {
  static HbFonts cache;
  std::lock_guard<std::mutex> guard(cache.lock);
  hb_font_t*& slot = cache.fonts[&data];
  if (slot) return slot;
  using Bytes = std::shared_ptr<const gdi::FontFileBytes>;
  auto* holder = new Bytes(data.file);
  hb_blob_t* blob = Hb().hb_blob_create((*holder)->data(), static_cast<unsigned>((*holder)->size()),
                                   HB_MEMORY_MODE_READONLY, holder,
                                   [](void* p) { delete static_cast<Bytes*>(p); });
  hb_face_t* face = Hb().hb_face_create(blob, static_cast<unsigned>(data.index));
  Hb().hb_blob_destroy(blob);
  hb_font_t* font = Hb().hb_font_create(face);
  Hb().hb_face_destroy(face);
  // Design units throughout: placement scales with gdi's own rounding.
  Hb().hb_font_set_scale(font, data.unitsPerEm, data.unitsPerEm);
  Hb().hb_font_make_immutable(font);
  slot = font;
  return font;
}

// Shaped runs by face, text and the settings that change the outcome. The
// same text is shaped to fit a line, to measure it, to paint it and again
// to write it into a PDF; glyphs, clusters and offsets are in design units,
// so one entry serves the face at every size. Two generations bound the
// memory: when the young one is full it becomes the old one and the older
// entries go; a hit in the old generation moves to the young one.
class ShapeCache {
 public:
  struct Key {
    const gdi::FaceData* face = nullptr;
    uint32_t script = 0;
    bool rtl = false, ligatures = false, vertical = false;
    std::u16string text;
    bool operator==(const Key&) const = default;
  };

  // Runs longer than this are seldom shaped twice the same.
  static constexpr size_t kMaxText = 4096;

  std::optional<ShapedRun> Find(const Key& key) {
    std::lock_guard<std::mutex> guard(lock_);
    if (auto it = young_.find(key); it != young_.end()) return it->second;
    auto it = old_.find(key);
    if (it == old_.end()) return std::nullopt;
    ShapedRun run = it->second;
    auto node = old_.extract(it);
    oldBytes_ -= Bytes(node.key(), node.mapped());
    InsertYoung(std::move(node));
    return run;
  }

  void Add(Key key, const ShapedRun& run) {
    std::lock_guard<std::mutex> guard(lock_);
    if (young_.count(key) || old_.count(key)) return;
    Map one;
    one.emplace(std::move(key), run);
    InsertYoung(one.extract(one.begin()));
  }

 private:
  struct Hash {
    size_t operator()(const Key& k) const {
      size_t h = std::hash<std::u16string_view>()(k.text);
      h ^= std::hash<const void*>()(k.face) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
      h ^= (size_t(k.script) << 3 | size_t(k.rtl) << 2 | size_t(k.ligatures) << 1 | size_t(k.vertical)) +
           0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
      return h;
    }
  };
  using Map = std::unordered_map<Key, ShapedRun, Hash>;

  static size_t Bytes(const Key& k, const ShapedRun& r) {
    return 128 + 2 * k.text.size() + 2 * r.logClust.size() +
           r.glyphs.size() * (sizeof(uint16_t) + sizeof(VisAttr) + sizeof(Offset));
  }

  void InsertYoung(Map::node_type node) {
    const size_t bytes = Bytes(node.key(), node.mapped());
    if (youngBytes_ + bytes > kBudget) {
      old_ = std::move(young_);
      young_ = Map();
      oldBytes_ = youngBytes_;
      youngBytes_ = 0;
    }
    youngBytes_ += bytes;
    young_.insert(std::move(node));
  }

  static constexpr size_t kBudget = 8 << 20;  // per generation
  std::mutex lock_;
  Map young_, old_;
  size_t youngBytes_ = 0, oldBytes_ = 0;
};

ShapeCache& Shapes() {
  static ShapeCache cache;
  return cache;
}

// Code points of the text with the code unit each starts at.
struct CodePoints {
  std::vector<FriBidiChar> cps;
  std::vector<size_t> unit;
};

CodePoints Decode(std::u16string_view text) {
  CodePoints out;
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    out.cps.push_back(rtl::CodePointAt(text, i, &units));
    out.unit.push_back(i);
    i += units;
  }
  return out;
}

bool IsNeutralScript(hb_script_t s) {
  return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// The scripts whose letters take contextual forms, reorder or stack. Latin,
// Greek, Cyrillic and the CJK scripts are not among them.
bool InComplexScript(char32_t c) {
  static constexpr hb_script_t kComplex[] = {
      HB_SCRIPT_ARABIC,      HB_SCRIPT_HEBREW,     HB_SCRIPT_SYRIAC,      HB_SCRIPT_THAANA,
      HB_SCRIPT_NKO,         HB_SCRIPT_SAMARITAN,  HB_SCRIPT_MANDAIC,     HB_SCRIPT_ADLAM,
      HB_SCRIPT_HANIFI_ROHINGYA,
      HB_SCRIPT_DEVANAGARI,  HB_SCRIPT_BENGALI,    HB_SCRIPT_GURMUKHI,    HB_SCRIPT_GUJARATI,
      HB_SCRIPT_ORIYA,       HB_SCRIPT_TAMIL,      HB_SCRIPT_TELUGU,      HB_SCRIPT_KANNADA,
      HB_SCRIPT_MALAYALAM,   HB_SCRIPT_SINHALA,    HB_SCRIPT_THAI,        HB_SCRIPT_LAO,
      HB_SCRIPT_TIBETAN,     HB_SCRIPT_MYANMAR,    HB_SCRIPT_KHMER,       HB_SCRIPT_MONGOLIAN,
      HB_SCRIPT_TAI_LE,      HB_SCRIPT_NEW_TAI_LUE, HB_SCRIPT_TAI_THAM,   HB_SCRIPT_TAI_VIET,
      HB_SCRIPT_BALINESE,    HB_SCRIPT_JAVANESE,   HB_SCRIPT_SUNDANESE,   HB_SCRIPT_BUGINESE,
      HB_SCRIPT_BATAK,       HB_SCRIPT_CHAM,       HB_SCRIPT_LEPCHA,      HB_SCRIPT_LIMBU,
      HB_SCRIPT_MEETEI_MAYEK, HB_SCRIPT_SYLOTI_NAGRI, HB_SCRIPT_SAURASHTRA, HB_SCRIPT_TAGALOG,
  };
  const hb_script_t script = Hb().hb_unicode_script(Hb().hb_unicode_funcs_get_default(), c);
  return std::find(std::begin(kComplex), std::end(kComplex), script) != std::end(kComplex);
}

bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool IsNonSpacingMark(char32_t c) {
  return Hb().hb_unicode_general_category(Hb().hb_unicode_funcs_get_default(), c) == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK;
}

bool IsMark(char32_t c) {
  const hb_unicode_general_category_t cat = Hb().hb_unicode_general_category(Hb().hb_unicode_funcs_get_default(), c);
  return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Symbol faces are addressed by byte codes that no shaping engine knows:
// one glyph per character, as gdi measures them.
ShapedRun ShapeSymbol(const gdi::SizedFont& font, std::u16string_view text, bool rtl) {
  ShapedRun out;
  out.logClust.resize(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    const char32_t cp = rtl::CodePointAt(text, i, &units);
    for (size_t k = 0; k < units; ++k) out.logClust[i + k] = static_cast<uint16_t>(out.glyphs.size());
    out.glyphs.push_back(font.GlyphFor(cp));
    i += units;
  }
  const size_t n = out.glyphs.size();
  if (rtl) {
    std::reverse(out.glyphs.begin(), out.glyphs.end());
    for (auto& c : out.logClust) c = static_cast<uint16_t>(n - 1 - c);
  }
  out.visAttrs.assign(n, VisAttr{true, false, false});
  out.designOffsets.assign(n, Offset{});
  return out;
}

// A glyph is a diacritic when the character it stands for is a non-spacing
// mark. HarfBuzz gives each glyph only its cluster, so inside a cluster the
// glyphs are matched to its characters in reading order when there are as
// many of each (glyphs of a right-to-left run come in visual order, so the
// last glyph is the cluster's first character). Where the counts differ
// (ligatures, decompositions, reordered Indic syllables) the glyph standing
// for the cluster's first character is the base, and any other glyph that
// takes no advance is a diacritic when the cluster holds a non-spacing mark.
void MarkDiacritics(std::u16string_view text, const hb_glyph_info_t* info, const hb_glyph_position_t* pos,
                    unsigned count, bool rtl, std::vector<VisAttr>& attrs) {
  const CodePoints cps = Decode(text);
  // Index of the code point starting at a code unit (a cluster value).
  auto cpIndex = [&](uint32_t unit) {
    return static_cast<size_t>(std::lower_bound(cps.unit.begin(), cps.unit.end(), unit) - cps.unit.begin());
  };
  std::vector<uint32_t> starts(count);
  for (unsigned k = 0; k < count; ++k) starts[k] = info[k].cluster;
  std::sort(starts.begin(), starts.end());
  for (unsigned g0 = 0; g0 < count;) {
    unsigned g1 = g0 + 1;
    while (g1 < count && info[g1].cluster == info[g0].cluster) ++g1;
    // The cluster's characters run up to the next higher cluster value.
    const uint32_t start = info[g0].cluster;
    const auto next = std::upper_bound(starts.begin(), starts.end(), start);
    const uint32_t end = next == starts.end() ? static_cast<uint32_t>(text.size()) : *next;
    const size_t c0 = cpIndex(start), c1 = cpIndex(end);
    const unsigned glyphs = g1 - g0;
    if (glyphs == c1 - c0) {
      for (unsigned j = 0; j < glyphs; ++j) {
        const unsigned k = rtl ? g1 - 1 - j : g0 + j;
        attrs[k].fDiacritic = IsNonSpacingMark(cps.cps[c0 + j]);
      }
    } else {
      bool hasMark = false;
      for (size_t c = c0; c < c1; ++c) hasMark = hasMark || IsNonSpacingMark(cps.cps[c]);
      const unsigned base = rtl ? g1 - 1 : g0;
      for (unsigned k = g0; k < g1; ++k) attrs[k].fDiacritic = hasMark && k != base && pos[k].x_advance == 0;
    }
    g0 = g1;
  }
}

}  // namespace

bool ShapedRun::MissesGlyphs() const { return std::find(glyphs.begin(), glyphs.end(), 0) != glyphs.end(); }

namespace detail {

std::vector<uint8_t> BidiLevels(std::u16string_view text, bool rtlParagraph, const uint8_t* forced) {
  const uint8_t base = rtlParagraph ? 1 : 0;
  std::vector<uint8_t> levels(text.size(), base);
  if (text.empty()) return levels;
  // Below U+0590 there are no right-to-left letters, Arabic numbers or
  // direction controls: in a left-to-right paragraph everything stays at 0.
  if (!rtlParagraph && !forced &&
      std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x0590; }))
    return levels;
  const CodePoints cp = Decode(text);
  const auto n = static_cast<FriBidiStrIndex>(cp.cps.size());
  std::vector<FriBidiCharType> types(cp.cps.size());
  std::vector<FriBidiBracketType> brackets(cp.cps.size());
  std::vector<FriBidiLevel> out(cp.cps.size());
  fribidi_get_bidi_types(cp.cps.data(), n, types.data());
  if (forced) {
    for (size_t k = 0; k < cp.cps.size(); ++k) {
      switch (forced[cp.unit[k]]) {
        case 0: types[k] = FRIBIDI_TYPE_LTR; break;
        case 1: types[k] = FRIBIDI_TYPE_RTL; break;
        case 2: types[k] = FRIBIDI_TYPE_AN; break;
        case 3: types[k] = FRIBIDI_TYPE_ON; break;
        default: break;
      }
    }
  }
  fribidi_get_bracket_types(cp.cps.data(), n, types.data(), brackets.data());
  FriBidiParType direction = rtlParagraph ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, out.data()) == 0)
    throw rtl::OutOfMemory("Out of memory while ordering bidirectional text");
  for (size_t k = 0; k < cp.cps.size(); ++k) {
    const size_t end = k + 1 < cp.unit.size() ? cp.unit[k + 1] : text.size();
    for (size_t u = cp.unit[k]; u < end; ++u) levels[u] = static_cast<uint8_t>(out[k]);
  }
  return levels;
}

std::vector<Item> ItemsFromLevels(std::u16string_view text, const std::vector<uint8_t>& levels) {
  std::vector<Item> items;
  const size_t n = text.size();
  // Script per code unit; characters of no script of their own take the
  // script before them, leading ones the first script after them.
  std::vector<hb_script_t> scripts(n, HB_SCRIPT_COMMON);
  hb_unicode_funcs_t* funcs = Hb().hb_unicode_funcs_get_default();
  hb_script_t last = HB_SCRIPT_INVALID;
  size_t leading = 0;
  for (size_t i = 0; i < n;) {
    size_t units = 1;
    const char32_t cp = rtl::CodePointAt(text, i, &units);
    hb_script_t s = Hb().hb_unicode_script(funcs, cp);
    if (IsNeutralScript(s)) {
      if (last == HB_SCRIPT_INVALID) leading = i + units;
      s = last == HB_SCRIPT_INVALID ? HB_SCRIPT_COMMON : last;
    } else {
      last = s;
    }
    for (size_t k = 0; k < units; ++k) scripts[i + k] = s;
    i += units;
  }
  if (last != HB_SCRIPT_INVALID) {
    const hb_script_t first = scripts[std::min(leading, n - 1)];
    for (size_t i = 0; i < leading; ++i) scripts[i] = first;
  }
  for (size_t i = 0; i < n; ++i) {
    if (i == 0 || levels[i] != levels[i - 1] || scripts[i] != scripts[i - 1]) {
      Item item;
      item.position = static_cast<int32_t>(i);
      item.script = static_cast<uint32_t>(scripts[i]);
      item.bidiLevel = levels[i];
      item.fRTL = (levels[i] & 1) != 0;
      items.push_back(item);
    }
  }
  // The terminating item carries level 0, so reordering never moves it
  // in front of a real run.
  Item end;
  end.position = static_cast<int32_t>(n);
  items.push_back(end);
  return items;
}

ShapedRun ShapeRun(const gdi::SizedFont& font, std::u16string_view text, const Item& item, bool ligatures) {
  if (text.empty()) return {};
  if (text.size() > 0xFFFF) throw rtl::Exception("A run of text is too long to shape");
  if (font.GetFace().symbol) return ShapeSymbol(font, text, item.fRTL);
  std::optional<ShapeCache::Key> key;
  if (text.size() <= ShapeCache::kMaxText) {
    key = ShapeCache::Key{&font.Data(), item.script, item.fRTL, ligatures, font.GetFace().vertical,
                          std::u16string(text)};
    if (std::optional<ShapedRun> known = Shapes().Find(*key)) return std::move(*known);
  }

  hb_font_t* hbFont = HbFontOf(font.Data());
  hb_buffer_t* buffer = Hb().hb_buffer_create();
  Hb().hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()), 0,
                      static_cast<int>(text.size()));
  Hb().hb_buffer_set_direction(buffer, item.fRTL ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  if (item.script) Hb().hb_buffer_set_script(buffer, static_cast<hb_script_t>(item.script));
  Hb().hb_buffer_guess_segment_properties(buffer);
  hb_feature_t features[4];
  unsigned featureCount = 0;
  if (!ligatures) {
    Hb().hb_feature_from_string("-liga", -1, &features[featureCount++]);
    Hb().hb_feature_from_string("-clig", -1, &features[featureCount++]);
  }
  if (font.GetFace().vertical) {
    // Text in a vertical face is set top to bottom by its caller, with the
    // glyphs the face offers for that (turned brackets, the comma moved to
    // the corner); advances stay the horizontal ones.
    Hb().hb_feature_from_string("vert", -1, &features[featureCount++]);
    Hb().hb_feature_from_string("vrt2", -1, &features[featureCount++]);
  }
  Hb().hb_shape(hbFont, buffer, features, featureCount);
  if (!Hb().hb_buffer_allocation_successful(buffer)) {
    Hb().hb_buffer_destroy(buffer);
    throw rtl::OutOfMemory("Out of memory while shaping text");
  }

  unsigned count = 0;
  const hb_glyph_info_t* info = Hb().hb_buffer_get_glyph_infos(buffer, &count);
  if (count > 0xFFFF) {  // decompositions can give more glyphs than characters
    Hb().hb_buffer_destroy(buffer);
    throw rtl::Exception("A run of text is too long to shape");
  }
  const hb_glyph_position_t* pos = Hb().hb_buffer_get_glyph_positions(buffer, nullptr);

  ShapedRun out;
  out.glyphs.resize(count);
  out.visAttrs.resize(count);
  out.designOffsets.resize(count);
  // Clusters are the code unit each glyph group starts at; a group's first
  // glyph in glyph order is where its characters point.
  std::vector<int> firstGlyph(text.size(), -1);
  for (unsigned k = 0; k < count; ++k) {
    const uint32_t c = std::min<uint32_t>(info[k].cluster, static_cast<uint32_t>(text.size() - 1));
    if (firstGlyph[c] < 0) firstGlyph[c] = static_cast<int>(k);
  }
  for (unsigned k = 0; k < count; ++k) {
    const uint32_t c = std::min<uint32_t>(info[k].cluster, static_cast<uint32_t>(text.size() - 1));
    // Fonts without glyph ids above 0xFFFF are all gdi accepts.
    out.glyphs[k] = static_cast<uint16_t>(info[k].codepoint);
    VisAttr& v = out.visAttrs[k];
    v.fClusterStart = firstGlyph[c] == static_cast<int>(k);
    v.fZeroWidth = pos[k].x_advance == 0;
    out.designOffsets[k] = {pos[k].x_offset, pos[k].y_offset};
  }
  MarkDiacritics(text, info, pos, count, item.fRTL, out.visAttrs);
  out.logClust.resize(text.size());
  int current = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (firstGlyph[i] >= 0) current = firstGlyph[i];
    out.logClust[i] = static_cast<uint16_t>(current);
  }
  Hb().hb_buffer_destroy(buffer);
  if (key) Shapes().Add(std::move(*key), out);
  return out;
}

}  // namespace detail

std::vector<Item> Itemize(std::u16string_view text, bool rtlParagraph) {
  return detail::ItemsFromLevels(text, detail::BidiLevels(text, rtlParagraph));
}

std::vector<int> Layout(const std::vector<uint8_t>& levels) {
  const size_t n = levels.size();
  std::vector<int> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
  if (n == 0) return order;
  const int highest = *std::max_element(levels.begin(), levels.end());
  const int lowestOdd = *std::min_element(levels.begin(), levels.end()) | 1;
  // From the highest level down to the lowest odd one, reverse every
  // maximal stretch at that level or higher.
  for (int level = highest; level >= lowestOdd; --level) {
    for (size_t i = 0; i < n;) {
      if (levels[order[i]] < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < n && levels[order[j]] >= level) ++j;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  return order;
}

bool IsComplex(std::u16string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    const char32_t c = rtl::CodePointAt(text, i, &units);
    if (InComplexScript(c) || IsBidiControl(c) || IsMark(c)) return true;
    i += units;
  }
  return false;
}

ShapedRun Shape(const gdi::SizedFont& font, std::u16string_view runText, const Item& item) {
  return detail::ShapeRun(font, runText, item, true);
}

Abc GlyphABC(const gdi::SizedFont& font, uint16_t glyph) { return GlyphABC(font, glyph, font.Advance(glyph)); }

Abc GlyphABC(const gdi::SizedFont& font, uint16_t glyph, int32_t advance) {
  const gdi::FaceData::GlyphBox box = font.Data().Box(glyph);
  const int32_t a = font.ScaleX(box.lsb);
  const int32_t b = std::max(0, font.ScaleX(box.width) + (font.GetFace().simulateBold ? 1 : 0));
  // A + B + C is the given advance, whatever the rounding did.
  return {a, static_cast<uint32_t>(b), advance - a - b};
}

Placement Place(const gdi::SizedFont& font, const ShapedRun& run) {
  Placement p;
  const size_t n = run.glyphs.size();
  p.advances.resize(n);
  p.offsets.resize(n);
  int64_t total = 0;
  for (size_t k = 0; k < n; ++k) {
    const bool zero = k < run.visAttrs.size() && run.visAttrs[k].fZeroWidth;
    p.advances[k] = zero ? 0 : font.Advance(run.glyphs[k]);
    total += p.advances[k];
    if (k < run.designOffsets.size())
      p.offsets[k] = {font.ScaleX(run.designOffsets[k].du), font.ScaleY(run.designOffsets[k].dv)};
  }
  if (n > 0) {
    p.abc.abcA = GlyphABC(font, run.glyphs.front()).abcA;
    p.abc.abcC = GlyphABC(font, run.glyphs.back()).abcC;
    const int64_t b = total - p.abc.abcA - p.abc.abcC;
    p.abc.abcB = static_cast<uint32_t>(std::clamp<int64_t>(b, 0, INT32_MAX));
    // Keep A + B + C equal to the run's advance when the ink is narrower
    // than nothing (a run of spaces).
    if (b < 0) p.abc.abcC = static_cast<int32_t>(total - p.abc.abcA);
  }
  return p;
}

namespace {

// A stand-in face: the font's height and character set only, regular style.
gdi::LogFont CandidateLog(const gdi::LogFont& lf, const std::u16string& name) {
  gdi::LogFont c;
  c.lfHeight = lf.lfHeight;
  c.lfCharSet = lf.lfCharSet;
  c.lfWeight = gdi::FW_NORMAL;
  c.SetFaceName(name);
  return c;
}

// The run shaped with the face; nothing when the face cannot be loaded, or
// (with whole) when it lacks a glyph.
std::optional<FallbackRun> Attempt(const gdi::LogFont& lf, std::u16string_view runText, const Item& item,
                                   bool mapped, bool whole) {
  try {
    auto font = std::make_shared<const gdi::SizedFont>(lf);
    ShapedRun run = Shape(*font, runText, item);
    if (whole && run.MissesGlyphs()) return std::nullopt;
    return FallbackRun{std::move(font), lf.FaceName(), mapped, std::move(run)};
  } catch (const rtl::Exception&) {
    return std::nullopt;  // a face that cannot be loaded is skipped
  }
}

}  // namespace

std::optional<FallbackRun> ShapeWithFallback(const gdi::LogFont& lf, std::u16string_view runText, const Item& item,
                                             const std::vector<std::u16string>& candidates) {
  if (auto done = Attempt(lf, runText, item, false, true)) return done;
  for (const auto& name : candidates)
    if (auto done = Attempt(CandidateLog(lf, name), runText, item, true, true)) return done;
  return std::nullopt;
}

std::vector<FacePart> SplitByFace(std::u16string_view runText, const ShapedRun& run) {
  // Which glyphs belong to a cluster with a glyph 0.
  const size_t n = run.glyphs.size();
  std::vector<bool> lacking(n);
  for (size_t k = 0; k < n;) {
    size_t next = k + 1;
    while (next < n && !(next < run.visAttrs.size() && run.visAttrs[next].fClusterStart)) ++next;
    const bool missing = std::find(run.glyphs.begin() + k, run.glyphs.begin() + next, 0) != run.glyphs.begin() + next;
    std::fill(lacking.begin() + k, lacking.begin() + next, missing);
    k = next;
  }
  std::vector<FacePart> parts;
  for (size_t a = 0; a < runText.size();) {
    size_t b = a + 1;
    while (b < runText.size() && b < run.logClust.size() && run.logClust[b] == run.logClust[a]) ++b;
    const uint16_t g = a < run.logClust.size() ? run.logClust[a] : 0;
    std::u16string family = g < n && lacking[g] ? gdi::StandInFamilyFor(runText.substr(a, b - a)) : std::u16string();
    if (parts.empty() || parts.back().family != family) parts.push_back({a, b, std::move(family)});
    else parts.back().end = b;
    a = b;
  }
  return parts;
}

std::vector<FallbackPart> ShapeInParts(const gdi::LogFont& lf, std::u16string_view runText, const Item& item,
                                       const std::vector<std::u16string>& candidates) {
  std::vector<FallbackPart> parts;
  std::optional<FallbackRun> first = Attempt(lf, runText, item, false, false);
  if (!first) return parts;
  if (!first->run.MissesGlyphs()) {
    parts.push_back({0, runText.size(), std::move(*first)});
    return parts;
  }
  for (const auto& name : candidates)
    if (auto whole = Attempt(CandidateLog(lf, name), runText, item, true, true)) {
      parts.push_back({0, runText.size(), std::move(*whole)});
      return parts;
    }
  const std::vector<FacePart> split = SplitByFace(runText, first->run);
  if (split.size() == 1 && split.front().family.empty()) return parts;  // no face has any of them
  for (const FacePart& part : split) {
    const std::u16string_view text = runText.substr(part.start, part.end - part.start);
    const bool mapped = !part.family.empty();
    if (auto shaped = Attempt(mapped ? CandidateLog(lf, part.family) : lf, text, item, mapped, false))
      parts.push_back({part.start, part.end, std::move(*shaped)});
  }
  return parts;
}

}  // namespace shaping
