#include <algorithm>

#include "html/document.h"
#include "platform/gdi/canvas.h"

namespace html {

namespace {

bool IsBreakChar(char16_t c) { return c == FmCtl || c == ImgPan || c == BrkCh || c == u' ' || c == u'-' || c == u'?'; }
bool IsWide(char16_t c) { return c > 0x2FFF; }

}  // namespace

// --- font runs

TFontObj::TFontObj(std::shared_ptr<const TMyFont> f, int position) : Pos(position), TheFont(std::move(f)) {
  FontChanged();
}

TFontObj::TFontObj(const TFontObj& t)
    : Title(t.Title), Pos(t.Pos), TheFont(t.TheFont), SScript(t.SScript) {
  FontChanged();
}

void TFontObj::FontChanged() {
  tmHeight = TheFont->tmHeight;
  tmMaxCharWidth = TheFont->tmMaxCharWidth;
  FontHeight = TheFont->tmHeight + TheFont->tmExternalLeading;
  Descent = TheFont->tmDescent;
  Overhang = TheFont->Style().Has(graphics::FontStyle::fsItalic) ? TheFont->tmHeight / 10 : 0;
}

void TFontObj::ReplaceFont(std::shared_ptr<const TMyFont> f) {
  TheFont = std::move(f);
  FontChanged();
}

TFontList::TFontList(const TFontList& t) {
  Items.reserve(t.Items.size());
  for (const auto& f : t.Items) Items.push_back(std::make_unique<TFontObj>(*f));
}

TFontObj* TFontList::GetFontObjAt(int posn, int& index) const {
  index = -1;
  // Runs ascend by position: the last one at or before posn.
  auto it = std::upper_bound(Items.begin(), Items.end(), posn,
                             [](int p, const std::unique_ptr<TFontObj>& f) { return p < f->Pos; });
  if (it == Items.begin()) return Items.empty() ? nullptr : Items.front().get();
  index = static_cast<int>(it - Items.begin()) - 1;
  return Items[static_cast<size_t>(index)].get();
}

const TMyFont* TFontList::GetFontAt(int posn, int& oHang) const {
  int index;
  TFontObj* f = GetFontObjAt(posn, index);
  oHang = f ? f->Overhang : 0;
  return f ? f->TheFont.get() : nullptr;
}

int TFontList::GetFontCountAt(int posn, int leng) const {
  auto it = std::upper_bound(Items.begin(), Items.end(), posn,
                             [](int p, const std::unique_ptr<TFontObj>& f) { return p < f->Pos; });
  return it == Items.end() ? leng - posn : (*it)->Pos - posn;
}

void TFontList::Decrement(int n) {
  for (size_t i = 0; i < Items.size(); ++i) {
    if (Items[i]->Pos > n) --Items[i]->Pos;
    if (i > 0 && Items[i]->Pos == Items[i - 1]->Pos) {
      Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i) - 1);
      --i;
    }
  }
}

// --- filling

TSection::TSection(TSectionList* master, TProperties& prop, TCellBasic*, bool firstItem) : TSectionBase(master) {
  auto font = std::make_unique<TFontObj>(prop.GetSharedFont(), 0);
  font->Title = prop.PropTitle;
  LineHeight = prop.GetLineHeight(font->tmHeight);
  Text.Edit().Fonts.Items.push_back(std::move(font));
  if (firstItem) {
    bool percent = false;
    FirstLineIndent = prop.GetTextIndent(percent);
    if (percent) FLPercent = std::min(FirstLineIndent, 90);
  }
  ClearAttrType clr;
  if (prop.GetClear(clr)) ClearAttr = clr;
  const std::u16string align = prop.Text(TextAlign);
  Justify = align == u"right" ? Right : align == u"center" ? Centered : align == u"justify" ? FullJustify : Left;
  BreakWord = prop.Text(WordWrap) == u"break-word";
}

TSection::TSection(TSectionList* master, const TSection& t)
    : TSectionBase(master, t),
      Text(t.Text),
      Justify(t.Justify),
      ClearAttr(t.ClearAttr),
      LineHeight(t.LineHeight),
      FirstLineIndent(t.FirstLineIndent),
      FLPercent(t.FLPercent),
      BreakWord(t.BreakWord),
      filling_(false) {
  Len = t.Len;
  SectionNumber = t.SectionNumber;
  // The widths depend only on the shared text and fonts (measured on the
  // same canvas kind), unless a percentage indent ties them to the layout
  // width: the copy need not measure the whole text again.
  if (FLPercent == 0) {
    StoredMin = t.StoredMin;
    StoredMax = t.StoredMax;
  }
}

std::unique_ptr<TSectionBase> TSection::CreateCopy(TSectionList* master) const {
  return std::make_unique<TSection>(master, *this);
}

void TSection::AddTokenObj(const TokenObj& t, bool noBreak) {
  if (t.Leng() == 0) return;
  // Most sections are one token: room for the space ProcessText adds and
  // the break class Finish adds keeps them at their size, where growing by
  // doubling would leave half of every line's buffer empty.
  if (Text->BuffS.empty()) {
    Text.Edit().BuffS.reserve(static_cast<size_t>(t.Leng()) + 1);
    Text.Edit().Brk.reserve(static_cast<size_t>(t.Leng()) + 2);
  }
  Text.Edit().BuffS += t.C;
  std::vector<int32_t>& xp = Text.Edit().XP;
  xp.insert(xp.end(), t.I.begin(), t.I.end());
  Text.Edit().Brk.append(static_cast<size_t>(t.Leng()), noBreak || IsPreformatted() ? u'n' : u'y');
}

void TSection::ChangeFont(TProperties& prop) {
  const int at = static_cast<int>(Text->BuffS.size());
  auto font = prop.GetSharedFont();
  TFontList& fonts = Text.Edit().Fonts;
  if (!fonts.Items.empty() && fonts.Items.back()->Pos == at) {
    fonts.Items.back()->ReplaceFont(std::move(font));
    fonts.Items.back()->Title = prop.PropTitle;
  } else {
    auto run = std::make_unique<TFontObj>(std::move(font), at);
    run->Title = prop.PropTitle;
    fonts.Items.push_back(std::move(run));
  }
}

void TSection::DeleteChar(int i) {
  Text.Edit().BuffS.erase(static_cast<size_t>(i), 1);
  Text.Edit().Brk.erase(static_cast<size_t>(i), 1);
  std::vector<int32_t>& xp = Text.Edit().XP;
  if (static_cast<size_t>(i) < xp.size()) xp.erase(xp.begin() + i);
  Text.Edit().Fonts.Decrement(i);
}

void TSection::ProcessText(int tagIndex) {
  while (!Text->BuffS.empty() && Text->BuffS[0] == u' ') DeleteChar(0);
  for (int i = static_cast<int>(Text->BuffS.size()) - 1; i >= 0; --i)
    if (Text->BuffS[static_cast<size_t>(i)] == 0xAD) {
      if (i > 0 && Text->Brk[static_cast<size_t>(i) - 1] != u'n') Text.Edit().Brk[static_cast<size_t>(i) - 1] = u's';
      DeleteChar(i);
    }
  for (int i = static_cast<int>(Text->BuffS.size()) - 2; i >= 0; --i)
    if (Text->BuffS[static_cast<size_t>(i)] == u' ' && Text->BuffS[static_cast<size_t>(i) + 1] == u' ')
      DeleteChar(Text->Brk[static_cast<size_t>(i)] != u'n' ? i + 1 : i);
  for (int i = static_cast<int>(Text->BuffS.size()) - 1; i >= 0; --i) {
    const size_t u = static_cast<size_t>(i);
    if (Text->BuffS[u] != BrkCh) continue;
    if (u + 1 < Text->BuffS.size() && Text->BuffS[u + 1] == u' ') DeleteChar(i + 1);
    if (i > 0 && Text->BuffS[u - 1] == u' ') DeleteChar(i - 1);
  }
  if (Text->BuffS.size() > 1 && Text->BuffS.back() == BrkCh) DeleteChar(static_cast<int>(Text->BuffS.size()) - 1);
  if (Text->BuffS.size() > 1 && Text->BuffS.back() == u' ') DeleteChar(static_cast<int>(Text->BuffS.size()) - 1);
  if (!Text->BuffS.empty() && Text->BuffS != std::u16string(1, BrkCh) && Text->BuffS.back() != u' ') {
    const int old = static_cast<int>(Text->BuffS.size());
    Text.Edit().BuffS.push_back(u' ');
    Text.Edit().Brk.push_back(u'y');
    Text.Edit().XP.push_back(tagIndex);
    if (Text->Fonts.Items.back()->Pos == old) Text.Edit().Fonts.Items.back()->Pos = old + 1;
  }
  Finish();
}

void TSection::Finish() {
  filling_ = false;
  Len = static_cast<int>(Text->BuffS.size());
  TSectionText& text = Text.Edit();
  if (Len > 0) {
    text.Brk.push_back(u'y');
    const std::vector<int32_t>& xp = text.XP;
    for (int i = 0; i < Len && static_cast<size_t>(i) < xp.size(); ++i)
      if (i == 0 || xp[static_cast<size_t>(i)] != xp[static_cast<size_t>(i) - 1] + 1)
        text.SIndexList.push_back({i, xp[static_cast<size_t>(i)]});
    SectionNumber = ++ParentSectionList->SectionCount;
  }
  text.XP.clear();
  text.XP.shrink_to_fit();
  // Kept for the document's life: no spare capacity.
  text.BuffS.shrink_to_fit();
  text.Brk.shrink_to_fit();
}

void TPreFormated::ProcessText(int) {
  // An empty line stays empty: it is laid out as one line of its font.
  if (!Text->BuffS.empty()) {
    const int old = static_cast<int>(Text->BuffS.size());
    if (Text->Fonts.Items.back()->Pos == old) Text.Edit().Fonts.Items.back()->Pos = old + 1;
    Text.Edit().BuffS.push_back(u' ');
    Text.Edit().Brk.push_back(u'n');
    std::vector<int32_t>& xp = Text.Edit().XP;
    xp.push_back(xp.empty() ? 0 : xp.back() + 1);
  }
  Finish();
}

std::unique_ptr<TSectionBase> TPreFormated::CreateCopy(TSectionList* master) const {
  return std::make_unique<TPreFormated>(master, *this);
}

// --- measuring

int TSection::FindTextWidth(gdi::Canvas& canvas, int start, int n, bool removeSpaces) {
  if (removeSpaces)
    while (n > 0 && (Text->BuffS[static_cast<size_t>(start + n - 1)] == u' ' ||
                     Text->BuffS[static_cast<size_t>(start + n - 1)] == BrkCh))
      --n;
  long long width = 0;
  while (n > 0) {
    int oHang;
    const TMyFont* font = Text->Fonts.GetFontAt(start, oHang);
    const int run = std::max(1, std::min(n, Text->Fonts.GetFontCountAt(start, Len)));
    canvas.SetFont(*font);
    width += MeasureTextWidth(canvas, Text->BuffS.data() + start, run) + oHang;
    start += run;
    n -= run;
  }
  return static_cast<int>(std::min<long long>(width, kMaxTextWidth));
}

int TSection::FindCountThatFits1(gdi::Canvas& canvas, int start, int max, int x, int y, IndentManager& iMgr,
                                 int& imgHt) {
  imgHt = 0;
  // The next line break, found once for all the lines before it: searching
  // the rest of the text for every line would make a long paragraph's
  // layout quadratic.
  if (start < nextBrkFrom_ || (nextBrkAt_ >= 0 && nextBrkAt_ < start)) {
    const size_t at = Text->BuffS.find(BrkCh, static_cast<size_t>(start));
    nextBrkAt_ = at == std::u16string::npos ? -1 : static_cast<int>(at);
    nextBrkFrom_ = start;
  }
  const bool brFound = nextBrkAt_ >= 0 && nextBrkAt_ < start + max;
  const int count = brFound ? nextBrkAt_ - start : max;
  if (brFound && count == 0) return 1;
  int width = iMgr.RightSide(y) - iMgr.LeftIndent(y);
  if (start == 0) width += FirstLineIndent;
  (void)x;
  if (start == 0 && !Text->Fonts.Items.empty() &&
      static_cast<long long>(width) >= static_cast<long long>(count) * Text->Fonts.Items.front()->tmMaxCharWidth &&
      Text->Fonts.Items.size() == 1)
    return brFound ? count + 1 : count;
  int fitted = 0, p = start, left = count;
  while (left > 0) {
    int oHang;
    const TMyFont* font = Text->Fonts.GetFontAt(p, oHang);
    const int run = std::min(left, Text->Fonts.GetFontCountAt(p, Len));
    canvas.SetFont(*font);
    int extent = 0;
    int fit = FitTextCount(canvas, Text->BuffS.data() + p, run, width, extent);
    const std::string& brk = Text->Brk;
    if (fit > 0 && fit < static_cast<int>(brk.size()) - p && brk[static_cast<size_t>(p + fit - 1)] == u's') {
      const int hyphen = MeasureTextWidth(canvas, u"-", 1);
      if (extent + hyphen > width) --fit;
    }
    fitted += fit;
    if (fit < run) return fitted;
    width -= extent + oHang;
    p += run;
    left -= run;
  }
  return brFound ? fitted + 1 : fitted;
}

void TSection::MinMaxWidth(gdi::Canvas& canvas, int& min, int& max) {
  if (StoredMin >= 1) {
    min = StoredMin;
    max = StoredMax;
    return;
  }
  min = max = 0;
  if (Len == 0) return;
  auto firstLine = [&](int start, int w) {
    if (start != 0) return w;
    if (FLPercent != 0) return static_cast<int>(static_cast<long long>(w) * 100 / (100 - FLPercent));
    return w + FirstLineIndent;
  };
  int segStart = 0;
  for (int i = 0; i <= Len; ++i)
    if (i == Len || Text->BuffS[static_cast<size_t>(i)] == BrkCh) {
      const bool last = i == Len;
      max = std::max(max, firstLine(segStart, FindTextWidth(canvas, segStart, i - segStart, last)));
      segStart = i + 1;
    }
  if (BreakWord) {
    for (int i = 0; i < Len; ++i) min = std::max(min, FindTextWidth(canvas, i, 1, false));
  } else {
    int i = 0;
    while (i < Len) {
      while (i < Len && (Text->BuffS[static_cast<size_t>(i)] == u' ' || Text->BuffS[static_cast<size_t>(i)] == BrkCh ||
                         Text->BuffS[static_cast<size_t>(i)] == FmCtl || Text->BuffS[static_cast<size_t>(i)] == ImgPan))
        ++i;
      if (i >= Len) break;
      const int start = i;
      for (;;) {
        const char16_t c = Text->BuffS[static_cast<size_t>(i)];
        const char16_t b = Text->Brk[static_cast<size_t>(i)];
        ++i;
        if (i >= Len) break;
        if (IsWide(c) && b == u'y') break;
        if (b == u'a' || b == u's') break;
        const char16_t d = Text->BuffS[static_cast<size_t>(i)];
        if ((IsBreakChar(d) || IsWide(d)) && Text->Brk[static_cast<size_t>(i)] == u'y' && d != u'-' && d != u'?') break;
      }
      int w = FindTextWidth(canvas, start, i - start, false);
      if (Text->Brk[static_cast<size_t>(i) - 1] == u's') w += MeasureTextWidth(canvas, u"-", 1);
      min = std::max(min, firstLine(start, w));
    }
  }
  min = std::max(min, 0);
  StoredMin = std::max(min, 1);
  StoredMax = max;
}

void TPreFormated::MinMaxWidth(gdi::Canvas& canvas, int& min, int& max) {
  if (BreakWord) {
    TSection::MinMaxWidth(canvas, min, max);
    return;
  }
  if (Len == 0) {
    min = max = 0;
    return;
  }
  if (StoredMax == 0) StoredMax = std::max(1, FindTextWidth(canvas, 0, Len, false));
  max = StoredMax;
  min = std::min(6000, max);
}

// --- layout

void TSection::FinishLine(gdi::Canvas& canvas, int start, int n, int x, int& y, IndentManager& iMgr, bool first,
                          bool last, int imgHt, int& lowest) {
  LineRec lr;
  bool hasText = n == 1 && Text->BuffS[static_cast<size_t>(start)] == BrkCh;
  for (int i = start; i < start + n && !hasText; ++i) {
    const char16_t c = Text->BuffS[static_cast<size_t>(i)];
    if (c != FmCtl && c != ImgPan && c != BrkCh && !(c == u' ' && i == Len - 1)) hasText = true;
  }
  if (hasText) {
    for (int p = start; p < start + n;) {
      int index;
      TFontObj* f = Text->Fonts.GetFontObjAt(p, index);
      lr.LineHt = std::max(lr.LineHt, f->FontHeight);
      lr.Descent = std::max(lr.Descent, f->Descent);
      p += std::max(1, Text->Fonts.GetFontCountAt(p, Len));
    }
  }
  int sb = 0, sa = 0;
  if (LineHeight >= 0) {
    const int d = LineHeight - lr.LineHt;
    sb = d / 2;
    sa = d - d / 2;
  }
  lr.Start = start;
  lr.Ln = n;
  lr.Shy = n > 0 && Text->Brk[static_cast<size_t>(start + n - 1)] == u's';
  const int r = iMgr.RightSide(y);
  const int lf = iMgr.LeftIndent(y) + (first ? FirstLineIndent : 0);
  if (Justify == Left) {
    lr.LineIndent = lf - x;
  } else {
    int tw = FindTextWidth(canvas, start, n, true);
    if (lr.Shy) tw += MeasureTextWidth(canvas, u"-", 1);
    if (Justify == Centered) lr.LineIndent = (r + lf - tw) / 2 - x;
    else if (Justify == Right) lr.LineIndent = r - x - tw;
    else {
      lr.LineIndent = lf - x;
      if (!last) {
        lr.Extra = r - lf - tw;
        for (int i = start; i < start + n - 1; ++i)
          if (Text->BuffS[static_cast<size_t>(i)] == u' ' || Text->BuffS[static_cast<size_t>(i)] == 0xA0) ++lr.Spaces;
      }
    }
  }
  lr.DrawWidth = r - lf;
  lr.SpaceBefore = sb;
  lr.SpaceAfter = sa;
  lr.LineImgHt = std::max(lr.LineHt + sa + sb, imgHt);
  lowest = std::max(lowest, y + lr.LineImgHt);
  SectionHeight += lr.LineHt + sa + sb;
  y += lr.LineHt + sa + sb;
  Lines.push_back(lr);
}

int TSection::LayoutLines(gdi::Canvas& canvas, int x, int y, int aWidth, IndentManager& iMgr, int& maxWidth,
                          bool oneLine) {
  int p = 0, lowest = y;
  while (p < Len) {
    const int n = Len - p;
    int imgHt = 0, take;
    if (oneLine) {
      take = n;
    } else {
      const int f = std::max(1, FindCountThatFits1(canvas, p, n, x, y, iMgr, imgHt));
      if (f >= n) {
        take = n;
      } else {
        const int cIdx = p + f - 1;
        const char16_t c = Text->BuffS[static_cast<size_t>(cIdx)];
        const char16_t cb = Text->Brk[static_cast<size_t>(cIdx)];
        const char16_t d = Text->BuffS[static_cast<size_t>(cIdx) + 1];
        auto spacesAfter = [&](int from) {
          while (from < Len && Text->BuffS[static_cast<size_t>(from)] == u' ') ++from;
          return from;
        };
        if (((c == FmCtl || c == ImgPan || c == u' ' || IsWide(c)) && cb != u'n') || c == BrkCh) {
          take = spacesAfter(cIdx + 1) - p;
        } else if (d == u' ' && Text->Brk[static_cast<size_t>(cIdx) + 1] != u'n') {
          take = spacesAfter(cIdx + 1) - p;
        } else if ((d == FmCtl || d == ImgPan) && cb != u'n') {
          take = f;
        } else {
          int k = cIdx;
          for (; k >= p; --k) {
            const char16_t ch = Text->BuffS[static_cast<size_t>(k)];
            const char16_t b = Text->Brk[static_cast<size_t>(k)];
            const bool nextWide = k + 1 < Len && IsWide(Text->BuffS[static_cast<size_t>(k) + 1]);
            if (((IsBreakChar(ch) || IsWide(ch) || nextWide) && b != u'n') || b == u'a' || b == u's') break;
          }
          if (k > p) {
            take = spacesAfter(k + 1) - p;
          } else if (BreakWord) {
            take = f;
          } else {
            int e = cIdx;
            for (; e < Len - 1; ++e) {
              const char16_t ch = Text->BuffS[static_cast<size_t>(e)];
              const char16_t b = Text->Brk[static_cast<size_t>(e)];
              const char16_t nx = Text->BuffS[static_cast<size_t>(e) + 1];
              const bool candidate = ch == u'-' || ch == u'?' || b == u'a' || b == u's' || nx == FmCtl ||
                                     nx == ImgPan || nx == BrkCh || nx == u' ' || IsWide(nx);
              if (candidate && Text->Brk[static_cast<size_t>(e) + 1] != u'n') break;
            }
            int end = spacesAfter(e + 1);
            if (end < Len && Text->BuffS[static_cast<size_t>(end)] == BrkCh) ++end;
            take = std::min(end, Len) - p;
            maxWidth = std::max(maxWidth, FindTextWidth(canvas, p, take, true));
          }
        }
      }
    }
    take = std::clamp(take, 1, n);
    FinishLine(canvas, p, take, x, y, iMgr, p == 0, p + take >= Len, imgHt, lowest);
    p += take;
  }
  (void)aWidth;
  return lowest;
}

int TSection::DrawLogic(gdi::Canvas& canvas, int x, int y, int, int, int aWidth, int, int, IndentManager& iMgr,
                        int& maxWidth, int& curs) {
  YDraw = ContentTop = DrawTop = y;
  StartCurs = curs;
  SectionHeight = 0;
  Lines.clear();
  if (Len == 0) {
    int cl, cr;
    iMgr.GetClearY(cl, cr);
    int h = 0;
    if (ClearAttr == clLeft) h = std::max(0, cl - y - 1);
    else if (ClearAttr == clRight) h = std::max(0, cr - y - 1);
    else if (ClearAttr == clAll) h = std::max({0, cl - y - 1, cr - y - 1});
    DrawHeight = SectionHeight = h;
    maxWidth = DrawWidth = 0;
    ContentBot = DrawBot = y + h;
    return h;
  }
  if (FLPercent != 0) FirstLineIndent = static_cast<int>(static_cast<long long>(aWidth) * FLPercent / 100);
  DrawWidth = iMgr.RightSide(y) - x;
  const int w = std::min(iMgr.RightSide(y) - iMgr.LeftIndent(y), aWidth);
  maxWidth = w;
  const int lowest = LayoutLines(canvas, x, y, aWidth, iMgr, maxWidth, IsPreformatted() && !BreakWord);
  curs = StartCurs + Len;
  if (ParentSectionList->FirstLineHtPtr && *ParentSectionList->FirstLineHtPtr == 0 && !Lines.empty())
    *ParentSectionList->FirstLineHtPtr = YDraw + Lines[0].SpaceBefore + Lines[0].LineHt - Lines[0].Descent;
  DrawHeight = std::max(lowest - YDraw, SectionHeight);
  ContentBot = YDraw + SectionHeight;
  DrawBot = YDraw + DrawHeight;
  TSectionList* list = ParentSectionList;
  if (!list->IsCopy && SectionNumber % 50 == 0 && ThisCycle != list->CycleNumber && list->SectionCount > 0)
    list->Progress(list->ProgressStart + SectionNumber * (100 - list->ProgressStart) / list->SectionCount);
  ThisCycle = list->CycleNumber;
  return SectionHeight;
}

int TPreFormated::DrawLogic(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int aWidth, int aHeight,
                            int blHt, IndentManager& iMgr, int& maxWidth, int& curs) {
  if (Len == 0) {
    const int h = Text->Fonts.Items.empty() ? 0 : Text->Fonts.Items.front()->FontHeight;
    StartCurs = curs;
    Lines.clear();
    ContentTop = DrawTop = YDraw = y;
    SectionHeight = DrawHeight = h;
    ContentBot = DrawBot = y + h;
    maxWidth = 0;
    return h;
  }
  if (BreakWord) return TSection::DrawLogic(canvas, x, y, xRef, yRef, aWidth, aHeight, blHt, iMgr, maxWidth, curs);
  const int savedWidth = iMgr.Width;
  iMgr.Width = 32000;
  const int result = TSection::DrawLogic(canvas, x, y, xRef, yRef, aWidth, aHeight, blHt, iMgr, maxWidth, curs);
  iMgr.Width = savedWidth;
  int min = 0, max = 0;
  MinMaxWidth(canvas, min, max);
  maxWidth = max;
  return result;
}

// --- painting

void TSection::DrawTheText(gdi::Canvas& canvas, const LineRec& line, IndentManager& iMgr, int x, int y) {
  TSectionList& list = *ParentSectionList;
  LineRec& lr = const_cast<LineRec&>(line);
  lr.DrawY = y - line.LineHt;
  int x1 = x + line.LineIndent;
  lr.DrawXX = x1;
  int n = line.Ln;
  // No trailing space or line break at the line's end.
  while (n > 0 && (Text->BuffS[static_cast<size_t>(line.Start + n - 1)] == u' ' ||
                   Text->BuffS[static_cast<size_t>(line.Start + n - 1)] == BrkCh))
    --n;
  const gdi::HDC dc = canvas.Handle();
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  if (line.Spaces > 0 && line.Extra > 0) gdi::SetTextJustification(dc, line.Extra, line.Spaces);
  const bool clipped = IsPreformatted() && !(MyBlock && MyBlock->HideOverflow);
  const int clipRight = x + std::max(0, iMgr.ClipWidth);
  for (int p = line.Start; p < line.Start + n;) {
    int index;
    TFontObj* f = Text->Fonts.GetFontObjAt(p, index);
    int run = std::min(line.Start + n - p, std::max(1, Text->Fonts.GetFontCountAt(p, Len)));
    TMyFont font = *f->TheFont;
    if (list.Printing && !list.PrintTableBackground && (font.GetColor() & 0xE0E0) == 0xE0E0 && font.GetColor() >= 0)
      font.SetColor(0xA0A0A0);
    canvas.SetFont(font);
    int yOffset = 0;
    if (f->SScript == ASuper) yOffset = -(f->FontHeight / 3);
    else if (f->SScript == ASub) yOffset = f->Descent / 2 + 1;
    const int baseline = y + yOffset - line.Descent - list.YOff;
    const bool shyEnd = line.Shy && p + run == line.Start + n;
    std::u16string_view text(Text->BuffS.data() + p, static_cast<size_t>(run));
    std::u16string withHyphen;
    if (shyEnd) {
      withHyphen = std::u16string(text) + u"-";
      text = withHyphen;
    }
    if (!list.NoOutput) {
      canvas.TextWidth(u"");  // selects the font and its colour
      if (clipped) {
        // Characters that start right of the clip are never seen.
        int extent = 0;
        const int visible = clipRight - x1;
        int keep = visible <= 0 ? 0 : FitTextCount(canvas, text.data(), static_cast<int>(text.size()), visible, extent);
        keep = std::min(static_cast<int>(text.size()), keep + 1);
        const gdi::Rect clip{iMgr.LfEdge, lr.DrawY - list.YOff - line.SpaceBefore,
                             clipRight, y - list.YOff + line.SpaceAfter};
        if (keep > 0) gdi::ExtTextOutW(dc, x1, baseline, gdi::ETO_CLIPPED, &clip, text.substr(0, keep), nullptr);
      } else {
        gdi::ExtTextOutW(dc, x1, baseline, 0, nullptr, text, nullptr);
      }
    }
    const long long advance = MeasureTextWidth(canvas, Text->BuffS.data() + p, run);
    x1 = static_cast<int>(std::min<long long>(x1 + advance, kMaxTextWidth));
    p += run;
  }
  gdi::SetTextJustification(dc, 0, 0);
}

int TSection::Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int, int) {
  const int result = YDraw + SectionHeight;
  TSectionList& list = *ParentSectionList;
  const int top = YDraw - list.YOff, bottom = YDraw + DrawHeight - list.YOff;
  if (Len == 0 || top > aRect.bottom + 40 || bottom < aRect.top - 40 || list.OutsideTablePart()) return result;
  gdi::SetTextAlign(canvas.Handle(), gdi::TA_BASELINE);
  const int pageH = aRect.bottom - aRect.top;
  const bool absolute = MyBlock && MyBlock->Positioning == posAbsolute;
  int y = YDraw;
  for (const LineRec& line : Lines) {
    const int full = line.SpaceBefore + line.LineHt + line.SpaceAfter;
    bool draw;
    if (list.Printing) {
      const int lineBottom = y + line.LineImgHt;
      if (lineBottom > list.PageBottom) {
        draw = line.LineImgHt >= pageH || list.PageShortened || absolute;
        if (!draw && y < list.PageBottom) list.PageBottom = y;
      } else {
        draw = aRect.top + list.YOff < lineBottom - 1;
      }
    } else {
      draw = !(y - list.YOff > aRect.bottom + 40 || y + full - list.YOff < aRect.top - 40);
    }
    if (!draw) {
      y += full;
      continue;
    }
    y += line.SpaceBefore + line.LineHt;
    DrawTheText(canvas, line, iMgr, x, y);
    y += line.SpaceAfter;
    list.FirstPageItem = false;
  }
  return result;
}

}  // namespace html
