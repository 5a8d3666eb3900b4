#include "platform/shaping/string_analysis.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#include "platform/gdi/dc.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/shaping/font_link.h"
#include "platform/shaping/internal.h"
#include "platform/shaping/shaping.h"

namespace shaping {
namespace {

using FontPtr = std::shared_ptr<const gdi::SizedFont>;

// The selected font, copied: the context may realise another one later.
FontPtr SelectedCopy(gdi::DC* dc) {
  const gdi::SizedFont* font = gdi::SelectedFont(dc);
  return font ? std::make_shared<const gdi::SizedFont>(*font) : nullptr;
}

struct Run {
  FontPtr font;
  std::u16string linkedFace;  // empty: the context's own font
  int start = 0, end = 0;     // code units
  bool rtl = false;
  ShapedRun shaped;
  std::vector<int32_t> advances;
  std::vector<Offset> offsets;
  int glyphBase = 0;  // first glyph in the string's visual glyph order
  int64_t x = 0;      // left edge
};

// Glyph-order clusters of a run: for each glyph that starts a cluster, the
// end of its glyph range.
int ClusterEnd(const ShapedRun& s, int first) {
  int k = first + 1;
  while (k < static_cast<int>(s.glyphs.size()) && !s.visAttrs[k].fClusterStart) ++k;
  return k;
}

}  // namespace

struct StringAnalysis::Impl {
  std::u16string text;  // the kept characters
  bool rtl = false;
  std::vector<Run> runs;  // visual order
  std::vector<int> runOfChar;
  std::vector<int> widths;  // logical, per character
  std::vector<int64_t> left, right;
  int64_t width = 0;
  int32_t height = 0;

  // Shapes and places everything; imposed widths, when given, cover text.
  bool Build(const FontPtr& font, std::u16string_view t, uint32_t flags, const int* imposed);
  // Shaping measures with the font realised for the device; a context that
  // scales (a preview's mapping) wants every length in its logical units,
  // which its text output scales once. Edges are rounded, not widths, so
  // errors do not add up along the string.
  void ToLogical(double sx, double sy);
};

namespace {
int64_t Logical(int64_t v, double scale) { return static_cast<int64_t>(std::llround(static_cast<double>(v) / scale)); }
}  // namespace

void StringAnalysis::Impl::ToLogical(double sx, double sy) {
  for (Run& run : runs) {
    int64_t at = run.x;
    const int64_t start = Logical(at, sx);
    int64_t prev = start;
    for (int32_t& a : run.advances) {
      at += a;
      const int64_t next = Logical(at, sx);
      a = static_cast<int32_t>(next - prev);
      prev = next;
    }
    for (Offset& o : run.offsets) {
      o.du = static_cast<int32_t>(Logical(o.du, sx));
      o.dv = static_cast<int32_t>(Logical(o.dv, sy));
    }
    run.x = start;
  }
  for (size_t c = 0; c < text.size(); ++c) {
    left[c] = Logical(left[c], sx);
    right[c] = Logical(right[c], sx);
    widths[c] = static_cast<int>(right[c] - left[c]);
  }
  width = Logical(width, sx);
  height = static_cast<int32_t>(Logical(height, std::fabs(sy)));
}

bool StringAnalysis::Impl::Build(const FontPtr& font, std::u16string_view t, uint32_t flags, const int* imposed) {
  text.assign(t);
  rtl = (flags & SSA_RTL) != 0;
  const std::vector<Item> items = Itemize(text, rtl);
  const size_t itemCount = items.size() - 1;
  std::vector<uint8_t> levels;
  for (size_t i = 0; i < itemCount; ++i) levels.push_back(items[i].bidiLevel);
  height = font->Metrics().tmHeight;

  runOfChar.assign(text.size(), 0);
  widths.assign(text.size(), 0);
  for (int logical : Layout(levels)) {
    const Item& item = items[logical];
    Run run;
    run.start = item.position;
    run.end = items[logical + 1].position;
    run.rtl = item.fRTL;
    run.font = font;
    const std::u16string_view runText = std::u16string_view(text).substr(run.start, run.end - run.start);
    run.shaped = Shape(*font, runText, item);
    if ((flags & SSA_FALLBACK) && run.shaped.MissesGlyphs()) {
      // The linked face for the code pages of the run, when it shows it all.
      const std::u16string linked = MapFont(CodePagesOfText(runText).bits);
      if (!rtl::SameText(linked, font->GetFace().name)) {
        gdi::LogFont lf = font->Log();
        lf.SetFaceName(linked);
        try {
          auto other = std::make_shared<const gdi::SizedFont>(lf);
          ShapedRun again = Shape(*other, runText, item);
          if (!again.MissesGlyphs()) {
            run.shaped = std::move(again);
            run.font = std::move(other);
            run.linkedFace = linked;
            height = std::max(height, run.font->Metrics().tmHeight);
          }
        } catch (const rtl::Exception&) {
          // the linked face cannot be loaded: keep the missing glyphs
        }
      }
    }
    Placement placed = Place(*run.font, run.shaped);
    run.advances = std::move(placed.advances);
    run.offsets = std::move(placed.offsets);

    // Clusters in logical order: consecutive characters pointing at the
    // same first glyph, and the glyphs from there to the next cluster start.
    const ShapedRun& s = run.shaped;
    for (int c0 = run.start; c0 < run.end && !s.glyphs.empty();) {
      const int g = s.logClust[c0 - run.start];
      int c1 = c0 + 1;
      while (c1 < run.end && s.logClust[c1 - run.start] == g) ++c1;
      const int gEnd = ClusterEnd(s, g);
      int64_t have = 0;
      for (int k = g; k < gEnd; ++k) have += run.advances[k];
      if (imposed) {
        // The cluster takes the imposed widths of its characters; the
        // difference goes to its first glyph that advances.
        int64_t want = 0;
        for (int c = c0; c < c1; ++c) want += imposed[c];
        int target = g;
        for (int k = g; k < gEnd; ++k)
          if (run.advances[k] != 0) {
            target = k;
            break;
          }
        run.advances[target] =
            static_cast<int32_t>(std::clamp<int64_t>(run.advances[target] + (want - have), INT32_MIN, INT32_MAX));
        for (int c = c0; c < c1; ++c) widths[c] = imposed[c];
      } else {
        const int64_t n = c1 - c0;
        for (int c = c0; c < c1; ++c)
          widths[c] = static_cast<int>(have / n + (c - c0 < have % n ? 1 : 0));
      }
      c0 = c1;
    }
    for (int c = run.start; c < run.end; ++c) runOfChar[c] = static_cast<int>(runs.size());
    runs.push_back(std::move(run));
  }

  // Positions of the runs, then the edges of every character: a character
  // takes its share of its cluster from the cluster's reading start.
  int glyphBase = 0;
  int64_t x = 0;
  for (Run& run : runs) {
    run.glyphBase = glyphBase;
    run.x = x;
    glyphBase += static_cast<int>(run.shaped.glyphs.size());
    for (int32_t a : run.advances) x += a;
  }
  width = x;
  left.assign(text.size(), 0);
  right.assign(text.size(), 0);
  for (const Run& run : runs) {
    const ShapedRun& s = run.shaped;
    std::vector<int64_t> glyphX(s.glyphs.size() + 1, run.x);
    for (size_t k = 0; k < s.glyphs.size(); ++k) glyphX[k + 1] = glyphX[k] + run.advances[k];
    int64_t before = 0;
    for (int c = run.start; c < run.end; ++c) {
      const int g = s.logClust[c - run.start];
      if (c == run.start || s.logClust[c - run.start - 1] != g) before = 0;
      if (s.glyphs.empty()) continue;
      const int gEnd = ClusterEnd(s, g);
      if (run.rtl) {
        right[c] = glyphX[gEnd] - before;
        left[c] = right[c] - widths[c];
      } else {
        left[c] = glyphX[g] + before;
        right[c] = left[c] + widths[c];
      }
      before += widths[c];
    }
  }
  return true;
}

StringAnalysis::StringAnalysis(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
StringAnalysis::~StringAnalysis() = default;

std::unique_ptr<StringAnalysis> StringAnalysis::Analyse(gdi::DC* dc, std::u16string_view text, uint32_t flags,
                                                        int reqWidth, const int* logicalWidths) {
  if (text.empty()) return nullptr;
  const FontPtr font = SelectedCopy(dc);
  if (!font) return nullptr;
  if (logicalWidths)
    for (size_t i = 0; i < text.size(); ++i)
      if (logicalWidths[i] < 0) return nullptr;
  // Imposed widths and the clip width are logical: shaping takes them in
  // device units under a scaling mapping.
  const double sx = dc->ScaleX(), sy = dc->ScaleY();
  const bool scaled = !dc->Identity() && sx > 0 && sy != 0;
  std::vector<int> deviceWidths;
  if (scaled) {
    if (logicalWidths) {
      deviceWidths.resize(text.size());
      int64_t edge = 0, prev = 0;
      for (size_t i = 0; i < text.size(); ++i) {
        edge += logicalWidths[i];
        const int64_t next = std::llround(static_cast<double>(edge) * sx);
        deviceWidths[i] = static_cast<int>(std::clamp<int64_t>(next - prev, 0, INT32_MAX));
        prev = next;
      }
      logicalWidths = deviceWidths.data();
    }
    if (reqWidth >= 0) reqWidth = static_cast<int>(std::min<double>(reqWidth * sx, INT32_MAX));
  }
  auto impl = std::make_unique<Impl>();
  try {
    impl->Build(font, text, flags, logicalWidths);
    if ((flags & SSA_CLIP) && reqWidth >= 0 && impl->width > reqWidth) {
      // Keep the leading clusters whose logical widths fit, then analyse
      // just those characters.
      size_t keep = 0;
      int64_t sum = 0;
      for (size_t c = 0; c < text.size(); ++c) {
        const bool clusterStart = c == 0 || impl->runOfChar[c] != impl->runOfChar[c - 1] ||
                                  impl->runs[impl->runOfChar[c]].shaped.logClust[c - impl->runs[impl->runOfChar[c]].start] !=
                                      impl->runs[impl->runOfChar[c - 1]].shaped.logClust[c - 1 - impl->runs[impl->runOfChar[c - 1]].start];
        if (clusterStart && sum <= reqWidth) keep = c;
        sum += impl->widths[c];
      }
      if (sum <= reqWidth) keep = text.size();
      auto clipped = std::make_unique<Impl>();
      clipped->Build(font, text.substr(0, keep), flags, logicalWidths);
      impl = std::move(clipped);
    }
    if (scaled) impl->ToLogical(sx, sy);
  } catch (const rtl::Exception&) {
    return nullptr;
  }
  return std::unique_ptr<StringAnalysis>(new StringAnalysis(std::move(impl)));
}

AnalysisSize StringAnalysis::Size() const {
  return {static_cast<int32_t>(std::min<int64_t>(impl_->width, INT32_MAX)), impl_->height};
}

int StringAnalysis::OutChars() const { return static_cast<int>(impl_->text.size()); }

int StringAnalysis::CPtoX(int cp, bool trailing) const {
  const Impl& m = *impl_;
  const int n = static_cast<int>(m.text.size());
  auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  if (cp < 0 || cp >= n) {
    // The string's own leading (before the first) or trailing edge.
    const bool leadingEdge = cp < 0;
    return clamp(leadingEdge != m.rtl ? 0 : m.width);
  }
  const bool rtlChar = m.runs[m.runOfChar[cp]].rtl;
  return clamp(trailing != rtlChar ? m.right[cp] : m.left[cp]);
}

HitTest StringAnalysis::XtoCP(int x) const {
  const Impl& m = *impl_;
  const int n = static_cast<int>(m.text.size());
  const HitTest beforeFirst{-1, 1}, afterLast{n, 0};
  if (x < 0) return m.rtl ? afterLast : beforeFirst;
  if (x >= m.width) return m.rtl ? beforeFirst : afterLast;
  for (int c = 0; c < n; ++c) {
    if (m.left[c] <= x && x < m.right[c]) {
      const bool rightHalf = 2 * static_cast<int64_t>(x) >= m.left[c] + m.right[c];
      const bool rtlChar = m.runs[m.runOfChar[c]].rtl;
      return {c, rightHalf != rtlChar ? 1 : 0};
    }
  }
  return m.rtl ? beforeFirst : afterLast;  // only zero-width characters
}

std::vector<int> StringAnalysis::LogicalWidths() const { return impl_->widths; }

std::vector<int> StringAnalysis::Order() const {
  const Impl& m = *impl_;
  std::vector<int> order(m.text.size());
  for (size_t c = 0; c < order.size(); ++c) {
    const Run& run = m.runs[m.runOfChar[c]];
    order[c] = run.glyphBase + run.shaped.logClust[c - run.start];
  }
  return order;
}

bool StringAnalysis::Out(gdi::DC* dc, int x, int y, bool opaque) const {
  // A live context with a font, and not the metafile recorder: metafiles
  // carry characters, never glyph indices.
  if (!gdi::SelectedFont(dc) || dc->AsMetafile()) return false;
  const Impl& m = *impl_;
  bool ok = true;
  if (opaque) {
    const gdi::Rect box{x, y, static_cast<int32_t>(x + m.width), y + m.height};
    ok = gdi::ExtTextOutW(dc, x, y, gdi::ETO_OPAQUE, &box, u"", nullptr);
  }
  for (const Run& run : m.runs) {
    const ShapedRun& s = run.shaped;
    if (s.glyphs.empty()) continue;
    gdi::HFONT linked = nullptr, previous = nullptr;
    if (!run.linkedFace.empty()) {
      gdi::LogFont lf;
      if (!gdi::GetObjectW(gdi::GetCurrentFont(dc), lf)) return false;
      lf.SetFaceName(run.linkedFace);
      linked = gdi::CreateFontIndirect(lf);
      previous = linked ? gdi::SelectObject(dc, linked) : nullptr;
    }
    // Each glyph sits at its pen position moved by its offset; the pairs
    // step from one glyph's origin to the next (dv counts upwards, y down).
    std::u16string ids(s.glyphs.begin(), s.glyphs.end());
    std::vector<int> steps(2 * s.glyphs.size());
    for (size_t k = 0; k < s.glyphs.size(); ++k) {
      const Offset next = k + 1 < s.glyphs.size() ? run.offsets[k + 1] : Offset{};
      steps[2 * k] = run.advances[k] + next.du - run.offsets[k].du;
      steps[2 * k + 1] = -(next.dv - run.offsets[k].dv);
    }
    const int startX = static_cast<int>(x + run.x + run.offsets[0].du);
    const int startY = y - run.offsets[0].dv;
    ok = gdi::ExtTextOutW(dc, startX, startY, gdi::ETO_GLYPH_INDEX | gdi::ETO_PDY, nullptr, ids, steps.data()) && ok;
    if (linked) {
      if (previous) gdi::SelectObject(dc, previous);
      gdi::DeleteObject(linked);
    }
  }
  return ok;
}

// --- character placement -------------------------------------------------------------

namespace {

uint8_t ClassOf(char32_t c) {
  // The class follows the character's bidi type.
  uint16_t type = 0;
  std::u16string one;
  rtl::AppendCodePoint(one, c);
  uint16_t types[2] = {};
  if (rtl::GetStringTypeEx(rtl::CT_CTYPE2, one, types)) type = types[0];
  switch (type) {
    case rtl::C2_LEFTTORIGHT: case rtl::C2_EUROPENUMBER: return GCPCLASS_LATIN;
    case rtl::C2_RIGHTTOLEFT: return GCPCLASS_HEBREW;
    case rtl::C2_ARABICNUMBER: return GCPCLASS_LOCALNUMBER;
    default: return GCPCLASS_NEUTRAL;
  }
}

}  // namespace

uint32_t GetCharacterPlacementW(gdi::DC* dc, std::u16string_view text, GcpResults& results, uint32_t flags) {
  const FontPtr font = SelectedCopy(dc);
  if (!font) return 0;
  gdi::TextMetricW tm;
  if (!gdi::GetTextMetricsW(dc, tm)) return 0;
  const auto height = static_cast<uint32_t>(std::clamp(tm.tmHeight, 0, 0xFFFF));

  const bool classIn = (flags & GCP_CLASSIN) != 0 && results.classes.size() >= text.size();
  std::vector<uint8_t> forced;
  if (classIn) {
    // Caller's classes as directions: Latin strong left-to-right, Hebrew and
    // Arabic strong right-to-left, local numbers Arabic numbers, the rest neutral.
    forced.resize(text.size(), 0xFF);
    for (size_t i = 0; i < text.size(); ++i) {
      switch (results.classes[i]) {
        case GCPCLASS_LATIN: forced[i] = 0; break;
        case GCPCLASS_HEBREW: forced[i] = 1; break;
        case GCPCLASS_LOCALNUMBER: forced[i] = 2; break;
        case GCPCLASS_NEUTRAL: forced[i] = 3; break;
        default: break;
      }
    }
  } else {
    results.classes.assign(text.size(), GCPCLASS_NEUTRAL);
    for (size_t i = 0; i < text.size();) {
      size_t units = 1;
      const uint8_t cls = ClassOf(rtl::CodePointAt(text, i, &units));
      for (size_t k = 0; k < units; ++k) results.classes[i + k] = cls;
      i += units;
    }
  }

  const bool reorder = (flags & gdi::GCP_REORDER) != 0;
  const bool shape = (flags & (gdi::GCP_GLYPHSHAPE | gdi::GCP_LIGATE | gdi::GCP_DIACRITIC)) != 0;
  const bool rtlParagraph = reorder && (gdi::GetTextAlign(dc) & gdi::TA_RTLREADING) != 0;
  std::vector<Item> items;
  try {
    std::vector<uint8_t> levels(text.size(), 0);
    if (reorder) levels = detail::BidiLevels(text, rtlParagraph, classIn ? forced.data() : nullptr);
    items = detail::ItemsFromLevels(text, levels);
  } catch (const rtl::Exception&) {
    return 0;
  }

  results.order.assign(text.size(), 0);
  results.dx.clear();
  results.glyphs.clear();
  std::vector<uint8_t> levels;
  for (size_t i = 0; i + 1 < items.size(); ++i) levels.push_back(items[i].bidiLevel);
  int64_t width = 0;
  try {
    for (int logical : Layout(levels)) {
      const Item& item = items[logical];
      const int start = item.position, end = items[logical + 1].position;
      const std::u16string_view runText = text.substr(start, end - start);
      ShapedRun s;
      if (shape) {
        s = detail::ShapeRun(*font, runText, item, (flags & gdi::GCP_LIGATE) != 0);
      } else {
        // Unshaped: one glyph per character, the run's direction kept.
        s.logClust.resize(runText.size());
        for (size_t i = 0; i < runText.size();) {
          size_t units = 1;
          const char32_t cp = rtl::CodePointAt(runText, i, &units);
          for (size_t k = 0; k < units; ++k) s.logClust[i + k] = static_cast<uint16_t>(s.glyphs.size());
          s.glyphs.push_back(font->GlyphFor(cp));
          i += units;
        }
        if (item.fRTL) {
          std::reverse(s.glyphs.begin(), s.glyphs.end());
          for (auto& c : s.logClust) c = static_cast<uint16_t>(s.glyphs.size() - 1 - c);
        }
        s.visAttrs.assign(s.glyphs.size(), VisAttr{true, false, false});
      }
      const Placement p = Place(*font, s);
      const auto base = static_cast<uint32_t>(results.glyphs.size());
      for (int c = start; c < end; ++c) results.order[c] = base + s.logClust[c - start];
      results.glyphs.insert(results.glyphs.end(), s.glyphs.begin(), s.glyphs.end());
      for (int32_t a : p.advances) {
        results.dx.push_back(a);
        width += a;
      }
    }
  } catch (const rtl::Exception&) {
    return 0;
  }
  const int32_t extra = gdi::GetTextCharacterExtra(dc);
  if (extra != 0)
    for (auto& d : results.dx) {
      d += extra;
      width += extra;
    }
  return height << 16 | static_cast<uint32_t>(std::clamp<int64_t>(width, 0, 0xFFFF));
}

}  // namespace shaping
