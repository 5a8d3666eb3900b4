#include "richtext/format/line_breaks.h"

#include <algorithm>

#include "richtext/format/graphic_interface.h"
#include "richtext/format/line_break_tables.h"

namespace richtext {

namespace {
constexpr char16_t kBlank = 0x20;
}

int GetLineBreakClass(char16_t c) {
  const auto& r = linebreak::kClassRanges;
  const auto* it = std::upper_bound(std::begin(r), std::end(r), c,
                                    [](char16_t v, const linebreak::ClassRange& e) { return v < e.first; });
  if (it == std::begin(r)) return 12;
  --it;
  return c <= it->last ? it->cls : 12;
}

int LineBreakPairEntry(int before, int after) {
  if (before < 0 || before > 21 || after < 0 || after > 21) return 2;
  return linebreak::kPairTable[before][after];
}

int FindLineBreakBefore(std::u16string_view text, int Index, bool IsLast, bool SkipSpaces) {
  const int n = static_cast<int>(text.size());
  if (Index <= 0 || Index >= n) return -1;
  if (!SkipSpaces && IsLast && text[Index] == kBlank) {
    if (Index == 1) return -1;
    --Index;
  }
  if (SkipSpaces) {
    int i = Index;
    while (i > 0 && text[i] == kBlank) --i;
    if (i > 0) Index = i;
  }
  int after = GetLineBreakClass(text[Index]);
  for (int i = Index - 1; i >= 0; --i) {
    if (text[i] == kBlank) continue;
    const int c = GetLineBreakClass(text[i]);
    int e = LineBreakPairEntry(c, after);
    if (e == 1 && text[i + 1] != kBlank) e = 2;
    if (e < 2) {
      int p = i;
      while (p + 1 < Index && text[p + 1] == kBlank) ++p;
      return p;
    }
    after = c;
  }
  return -1;
}

int FindFirstLineBreak(std::u16string_view text, char16_t Preceding, bool PrecededByBlank, char16_t& LastChar) {
  const int n = static_cast<int>(text.size());
  int start = 0;
  bool flag = PrecededByBlank;
  int before;
  if (Preceding != 0) {
    before = GetLineBreakClass(Preceding);
  } else {
    if (n == 0) {
      LastChar = kBlank;
      return 0;
    }
    before = GetLineBreakClass(text[0]);
    start = 1;
    flag = false;
  }
  bool blankSeen = flag;
  for (int i = start; i < n; ++i) {
    const char16_t ch = text[i];
    if (ch == kBlank) {
      blankSeen = true;
      continue;
    }
    const int k = GetLineBreakClass(ch);
    int e = LineBreakPairEntry(before, k);
    if (e == 1 && !blankSeen) e = 2;
    if (e < 2) {
      if (flag) return -1;
      int p = i;
      while (p > 0 && text[p - 1] == kBlank) --p;
      LastChar = p > 0 ? text[p - 1] : kBlank;
      return p;
    }
    flag = false;
    before = k;
    blankSeen = false;
  }
  int p = n;
  while (p > 0 && text[p - 1] == kBlank) --p;
  LastChar = p > 0 ? text[p - 1] : kBlank;
  return p;
}

int MeasureRawText(std::string_view raw, gdi::Canvas& Canvas, bool Unicode, TRVGraphicInterface& gi, bool BiDi) {
  const int len = Unicode ? static_cast<int>(raw.size() / 2) : static_cast<int>(raw.size());
  if (len == 0) return 0;
  return gi.TextSize(Canvas, raw.data(), len, Unicode, BiDi).cx;
}

}  // namespace richtext
