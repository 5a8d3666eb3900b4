// Laying a table out: its width, the width of every column (content
// minimums, pixel and percent widths, spanning cells), the cells formatted
// at their widths, the row heights and the rows placed. Screen pixels into
// the table's own record, or device pixels into a printing record whose
// cells are printable copies.
#include <algorithm>
#include <numeric>

#include "platform/rtl/numbers.h"
#include "richtext/tables/table.h"

namespace richtext {

namespace {

// Puts a resolution record in force and the previous one back on every path.
struct SadInForce {
  TRVTableItemInfo& t;
  const TRVScreenAndDevice* old;
  SadInForce(TRVTableItemInfo& table, const TRVScreenAndDevice* sad) : t(table), old(table.cursad) { t.cursad = sad; }
  ~SadInForce() { t.cursad = old; }
};

int RoundHalfEven(int a, int b) { return static_cast<int>(rtl::Round(static_cast<double>(a) / b)); }

}  // namespace

struct TableFormatter {
  TRVTableItemInfo& t;
  TRVTableRows& rows;
  TRVStyle& s;
  gdi::Canvas* canvas;
  const TRVScreenAndDevice* sad;
  int P, P2, VP, HS, VS, CB, CBY, BW, BWY, BHS, BVS, n;
  bool ignoreWidth;
  // Per pass.
  std::vector<int>* w = nullptr;
  std::vector<int> kinds, mins;
  int F = 0;
  bool allFixed = false;
  std::vector<int> pixelWidths;

  TableFormatter(TRVTableItemInfo& table, TRVStyle& sheet, gdi::Canvas* c)
      : t(table), rows(table.Rows()), s(sheet), canvas(c), sad(table.cursad) {
    P = X(t.CellHPadding());
    P2 = 2 * P;
    VP = Y(t.CellVPadding());
    HS = X(t.CellHSpacing());
    VS = Y(t.CellVSpacing());
    CB = X(t.CellBorderWidth());
    CBY = Y(t.CellBorderWidth());
    BW = X(t.BorderWidth());
    BWY = Y(t.BorderWidth());
    BHS = X(t.BorderHSpacing());
    BVS = Y(t.BorderVSpacing());
    n = rows.GetColCount();
    ignoreWidth = t.Options & TableOpt(rvtoIgnoreContentWidth);
  }
  int X(int v) const { return s.GetAsDevicePixelsX(v, sad); }
  int Y(int v) const { return s.GetAsDevicePixelsY(v, sad); }
  int FrameWidth() const { return 2 * BW + 2 * BHS + (n - 1) * HS + 2 * n * CB; }
  int Gap() const { return HS + 2 * CB; }
  int SpanWidth(const std::vector<int>& cw, int c0, int span) const {
    int c = 0;
    for (int k = c0; k < c0 + span; ++k) c += cw[size_t(k)] + P2 + Gap();
    return c - Gap();
  }
  int PixelWidth(int c) {
    if (pixelWidths.empty()) {
      pixelWidths.resize(size_t(n));
      for (int k = 0; k < n; ++k) pixelWidths[size_t(k)] = X(rows.GetColBestWidth(k));
    }
    return pixelWidths[size_t(c)];
  }

  // --- minimum width ---

  void DistributeSpanMinWidth(std::vector<int>& cw, int c0, int span, int MinWidth, int& S) {
    if (MinWidth <= 0) return;
    const int T = MinWidth + P2;
    for (int depth = 0;; ++depth) {
      if (SpanWidth(cw, c0, span) >= T) return;
      int R = T - (span - 1) * Gap();
      if (depth > 30) {
        // The even steps did not converge: share the whole target in proportion.
        int H = 0;
        for (int k = c0; k < c0 + span; ++k) H += std::max(1, cw[size_t(k)] + P2);
        for (int k = c0; k < c0 + span && H > 0; ++k) {
          const int weight = std::max(1, cw[size_t(k)] + P2);
          const int share = rtl::MulDiv(weight, R, H);
          if (share - P2 > cw[size_t(k)]) {
            S += share - P2 - cw[size_t(k)];
            cw[size_t(k)] = share - P2;
          }
          R -= share;
          H -= weight;
        }
        return;
      }
      int N = span;
      std::vector<char> out(size_t(span), 0);
      for (int k = c0; k < c0 + span && N > 0 && R > 0; ++k) {
        const int share = RoundHalfEven(R, N);
        if (cw[size_t(k)] + P2 >= share) {
          out[size_t(k - c0)] = 1;
          R -= cw[size_t(k)] + P2;
          --N;
        }
      }
      for (int k = c0; k < c0 + span && N > 0 && R > 0; ++k) {
        if (out[size_t(k - c0)]) continue;
        const int share = RoundHalfEven(R, N);
        if (cw[size_t(k)] + P2 < share) {
          S += share - P2 - cw[size_t(k)];
          cw[size_t(k)] = share - P2;
          R -= share;
          --N;
        }
      }
    }
  }

  // Raises the columns of `set` towards R by weights (even when weights is
  // empty); capped at the weights when cap.
  void SpreadOver(std::vector<int>& cw, std::vector<int> set, int R, const std::vector<int>* weights, bool cap,
                  int& S) {
    if (set.empty()) return;
    auto weight = [&](int k) { return weights ? std::max(1, (*weights)[size_t(k)] + P2) : 1; };
    auto share = [&](int k, int r, int sum) { return weights ? rtl::MulDiv(weight(k), r, sum) : r / std::max(1, sum); };
    const std::vector<int> all = set;
    const int R0 = R;
    for (bool removed = true; removed && !set.empty();) {
      removed = false;
      int sum = 0;
      for (int k : set) sum += weight(k);
      for (size_t i = 0; i < set.size(); ++i) {
        const int k = set[i];
        if (cw[size_t(k)] + P2 > share(k, R, sum)) {
          R -= cw[size_t(k)] + P2;
          set.erase(set.begin() + long(i));
          removed = true;
          break;
        }
      }
    }
    if (set.empty()) {
      set = all;
      R = R0;
    }
    int sum = 0;
    for (int k : set) sum += weight(k);
    for (int k : set) {
      int sh = share(k, R, sum);
      if (cap && weights) sh = std::min(sh, (*weights)[size_t(k)] + P2);
      if (cw[size_t(k)] + P2 < sh) {
        S += sh - P2 - cw[size_t(k)];
        cw[size_t(k)] = sh - P2;
      }
      R -= cw[size_t(k)] + P2;
      sum -= weight(k);
    }
  }

  void DistributeSpanMinWidthByBest(std::vector<int>& cw, int c0, int span, int MinWidth, int& S) {
    if (MinWidth == 0) return;
    const int T = MinWidth + P2;
    if (SpanWidth(cw, c0, span) >= T) return;
    std::vector<int> B, O;
    for (int k = c0; k < c0 + span; ++k) (PixelWidth(k) != 0 ? B : O).push_back(k);
    const int gaps = (span - 1) * Gap();
    if (B.empty()) return SpreadOver(cw, O, T - gaps, nullptr, false, S);
    int bFull = 0, oNow = 0;
    for (int k : B) bFull += PixelWidth(k) + P2;
    bFull += (int(B.size()) - 1) * Gap();
    for (int k : O) oNow += cw[size_t(k)] + P2;
    const int amount = T - oNow - gaps;
    if (O.empty() || bFull >= T) return SpreadOver(cw, B, amount, &pixelWidths, false, S);
    SpreadOver(cw, B, amount, &pixelWidths, true, S);
    int bNow = 0;
    for (int k : B) bNow += cw[size_t(k)] + P2;
    SpreadOver(cw, O, T - gaps - bNow, nullptr, false, S);
  }

  int CalcMinWidth(bool IncludeBest) {
    if (rows.Count() == 0) return 2 * BW + 2 * BHS;
    const int start = FrameWidth() + n * P2;
    std::vector<int> cw(static_cast<size_t>(n));
    int S = 0;
    for (int c = 0; c < n; ++c) {
      cw[size_t(c)] = ignoreWidth ? 0 : rows.GetColMinWidth(c, sad, canvas);
      if (t.BestWidth() == 0 && IncludeBest) cw[size_t(c)] = std::max(cw[size_t(c)], PixelWidth(c));
      S += cw[size_t(c)];
    }
    for (int r = 0; r < rows.Count(); ++r)
      for (int c = 0; c < n; ++c) {
        TRVTableCellData* cell = rows.Cell(r, c);
        if (!cell || cell->FColSpan <= 1) continue;
        const int span = std::min(cell->FColSpan, n - c);
        int m = ignoreWidth ? 0 : cell->GetMinWidth(sad, canvas);
        if (t.BestWidth() != 0 || !IncludeBest) {
          DistributeSpanMinWidthByBest(cw, c, span, m, S);
        } else {
          if (cell->BestWidth > 0) m = std::max(m, X(cell->BestWidth));
          DistributeSpanMinWidth(cw, c, span, m, S);
        }
      }
    int result = start + S;
    if (IncludeBest && t.BestWidth() > 0) result = std::max(result, X(t.BestWidth()));
    return result;
  }

  // --- column widths ---

  void Spread(int c0, int span, int Need, bool RaiseMinimums, int MaxLevel) {
    if (Need == 0) return;
    std::vector<int>& cw = *w;
    for (int guard = 0; guard < 64; ++guard) {
      std::vector<int> eligible;
      for (int level = 0; eligible.empty() && level <= MaxLevel; ++level)
        for (int k = c0; k < c0 + span; ++k)
          if (kinds[size_t(k)] <= level) eligible.push_back(k);
      const int C = SpanWidth(cw, c0, span);
      if (C >= Need + P2 || eligible.empty()) return;
      int D = 0, zeros = 0;
      for (int k : eligible) {
        const int weight = cw[size_t(k)] + P2;
        if (weight == 0) ++zeros;
        D += weight == 0 ? 1 : weight;
      }
      const int E = Need + P2 - C;
      if (!allFixed) F -= E + zeros;
      int total = E + D;
      for (int k : eligible) {
        const int weight = cw[size_t(k)] + P2 == 0 ? 1 : cw[size_t(k)] + P2;
        const int share = rtl::MulDiv(weight, total, D);
        cw[size_t(k)] = share - P2;
        if (RaiseMinimums) mins[size_t(k)] = cw[size_t(k)];
        total -= share;
        D -= weight;
      }
      if (!(allFixed || F > 0)) return;
    }
  }

  void ShrinkOverflow() {
    std::vector<int>& cw = *w;
    while (F < 0) {
      const int oldF = F;
      int deficit = F, sum = 0;
      for (int k = 0; k < n; ++k)
        if (cw[size_t(k)] > mins[size_t(k)]) sum += cw[size_t(k)];
      for (int k = 0; k < n && sum > 0; ++k) {
        const int cur = cw[size_t(k)];
        if (cur <= mins[size_t(k)]) continue;
        const int d = rtl::MulDiv(cur, deficit, sum);
        const int now = std::max(cur + d, mins[size_t(k)]);
        F += cur - now;
        sum -= cur;
        deficit -= d;
        cw[size_t(k)] = now;
      }
      if (F == oldF) break;
    }
  }

  // Main cells that end at column c after starting left of it, with a
  // percent (or, for pixels, a positive) best width: the largest need of
  // each span size is spread over the columns it spans, which take their kind.
  void SpanningCells(int CellRoom, bool Percent) {
    for (int c = 0; c < n; ++c) {
      std::vector<int> need(size_t(n + 1), 0);
      int widest = 0;
      for (int r = 0; r < rows.Count(); ++r) {
        if (rows.Cell(r, c)) continue;
        int mr = 0, mc = 0;
        TRVTableCellData* cell = rows.GetMainCell(r, c, mr, mc);
        if (mr != r || mc >= c || mc + cell->FColSpan - 1 != c) continue;
        const int span = cell->FColSpan;
        int value = 0;
        if (Percent) {
          if (cell->BestWidth >= 0 || span >= n) continue;
          value = rtl::MulDiv(-cell->BestWidth, CellRoom, 100) - P2;
        } else {
          if (cell->BestWidth <= 0) continue;
          value = X(cell->BestWidth);
        }
        need[size_t(span)] = std::max(need[size_t(span)], value);
        widest = std::max(widest, span);
      }
      for (int span = 2; span <= widest; ++span)
        if (need[size_t(span)] > 0) Spread(c - span + 1, span, need[size_t(span)], false, Percent ? 4 : 2);
      for (int k = c; widest > 0 && k > c - widest; --k)
        if (kinds[size_t(k)] == 0) kinds[size_t(k)] = Percent ? 3 : 1;
    }
  }

  void SpanningMinimums() {
    if (ignoreWidth) return;
    for (int r = 0; r < rows.Count(); ++r)
      for (int c = 0; c < n; ++c) {
        TRVTableCellData* cell = rows.Cell(r, c);
        if (cell && cell->FColSpan > 1)
          Spread(c, std::min(cell->FColSpan, n - c), cell->GetMinWidth(sad, canvas), true, 5);
      }
  }

  void ColumnWidths(TRVTableItemFormattingInfo& Info, int CellRoom, int ContentRoom) {
    w = &Info.ColWidths;
    std::vector<int>& cw = Info.ColWidths;
    if (!allFixed) {
      F = ContentRoom - std::accumulate(cw.begin(), cw.end(), 0);
      std::vector<int> pv(static_cast<size_t>(n));
      bool narrower = false;
      for (int c = 0; c < n; ++c) {
        pv[size_t(c)] = std::max(0, rows.GetColPercentWidth(c, CellRoom) - P2);
        narrower |= cw[size_t(c)] < pv[size_t(c)];
      }
      if (narrower)
        for (int c = 0; c < n; ++c) {
          if (pv[size_t(c)] <= 0) continue;
          kinds[size_t(c)] = 4;
          if (cw[size_t(c)] < pv[size_t(c)]) {
            F -= pv[size_t(c)] - cw[size_t(c)];
            cw[size_t(c)] = pv[size_t(c)];
          }
        }
      SpanningCells(CellRoom, true);
      ShrinkOverflow();
    } else {
      for (int c = 0; c < n; ++c)
        if (kinds[size_t(c)] == 0 && PixelWidth(c) > 0) {
          kinds[size_t(c)] = 2;
          cw[size_t(c)] = std::max(cw[size_t(c)], PixelWidth(c));
        }
    }
    if (!allFixed && F > 0) {
      std::vector<int> want;
      int sumW = 0, sumPix = 0;
      for (int c = 0; c < n; ++c) {
        if (kinds[size_t(c)] != 0 || PixelWidth(c) <= 0) continue;
        kinds[size_t(c)] = 2;
        if (cw[size_t(c)] < PixelWidth(c)) {
          want.push_back(c);
          sumW += cw[size_t(c)];
          sumPix += PixelWidth(c);
        }
      }
      int total = std::min(F + sumW, sumPix);
      for (int c : want) {
        const int share = rtl::MulDiv(PixelWidth(c), total, sumPix);
        total -= share;
        sumPix -= PixelWidth(c);
        const int now = std::max(cw[size_t(c)], std::min(share, cw[size_t(c)] + F));
        F -= now - cw[size_t(c)];
        cw[size_t(c)] = now;
      }
    }
    ShrinkOverflow();
    SpanningMinimums();
    if (allFixed || F > 0) SpanningCells(CellRoom, false);
    ShrinkOverflow();
    // The spanning minimums once more change nothing: they were met above.
    ShrinkOverflow();
    if (allFixed) {
      Info.FWidth = FrameWidth() + n * P2 + std::accumulate(cw.begin(), cw.end(), 0);
      return;
    }
    if (F <= 0) return;
    int freeLeft = static_cast<int>(std::count(kinds.begin(), kinds.end(), 0));
    if (freeLeft > 0) {
      for (int c = 0; c < n && F > 0; ++c) {
        if (kinds[size_t(c)] != 0) continue;
        const int add = F / freeLeft--;
        cw[size_t(c)] += add;
        F -= add;
      }
      return;
    }
    const bool fixedKinds = std::any_of(kinds.begin(), kinds.end(), [](int k) { return k == 1 || k == 2; });
    std::vector<int> weight(size_t(n), 0);
    for (int c = 0; c < n; ++c) {
      const bool pct = rows.HasPercentCellEndingAt(c);
      if (!fixedKinds) weight[size_t(c)] = pct ? std::max(1, rows.GetColPercentWidth(c, CellRoom) - P2) : 0;
      else weight[size_t(c)] = pct ? 0 : std::max(1, rows.GetColBestWidth(c));
    }
    int sum = std::accumulate(weight.begin(), weight.end(), 0);
    for (int c = 0; c < n && F >= 1 && sum > 0; ++c) {
      if (weight[size_t(c)] == 0) continue;
      const int share = std::min(F, rtl::MulDiv(F, weight[size_t(c)], sum));
      sum -= weight[size_t(c)];
      cw[size_t(c)] += share;
      F -= share;
    }
  }

  // --- cells and rows ---

  TCellPtblRVData* PrintData(TRVTableItemFormattingInfo& Info, int r, int c) {
    return Info.Rows ? (*Info.Rows)[size_t(r) * size_t(n) + size_t(c)].get() : nullptr;
  }

  int CellWidth(const std::vector<int>& cw, int c, int span) const {
    int width = cw[size_t(c)] + P2;
    for (int k = c + 1; k < c + span; ++k) width += cw[size_t(k)] + HS + P2 + 2 * CB;
    return width;
  }

  void PlaceColumnsAndFormatCells(TRVTableItemFormattingInfo& Info, bool NoCaching) {
    std::vector<int>& cw = Info.ColWidths;
    Info.ColStarts.resize(size_t(n));
    for (int c = 0; c < n; ++c)
      Info.ColStarts[size_t(c)] = c == 0 ? BW + BHS + CB : Info.ColStarts[size_t(c - 1)] + cw[size_t(c - 1)] + HS + P2 + 2 * CB;
    auto* root = dynamic_cast<TCustomRVFormattedData*>(rows.FMainRVData ? rows.FMainRVData->GetRootData() : nullptr);
    const bool printing = Info.Rows != nullptr;
    struct Part {
      TCustomRVFormattedData* root;
      bool was;
      ~Part() {
        if (root && !was) root->State &= ~StateBit(rvstFormattingPart);
      }
    } part{printing ? nullptr : root, root && (root->State & StateBit(rvstFormattingPart))};
    if (part.root) part.root->State |= StateBit(rvstFormattingPart);
    for (int r = 0; r < rows.Count(); ++r)
      for (int c = 0; c < n; ++c) {
        TRVTableCellData* cell = rows.Cell(r, c);
        if (!cell) continue;
        const int left = Info.ColStarts[size_t(c)];
        const int width = CellWidth(cw, c, std::min(cell->FColSpan, n - c));
        if (printing) {
          TCellPtblRVData* pd = PrintData(Info, r, c);
          if (!pd) continue;
          pd->DX = left + P;
          pd->Width = width - P2;
        } else {
          cell->FLeft = left;
          cell->FWidth = width;
        }
        // Vertical text waits for the row heights it runs along.
        if (!cell->IsVerticalText()) FormatCell(Info, r, c, NoCaching);
      }
  }

  void FormatCell(TRVTableItemFormattingInfo& Info, int r, int c, bool NoCaching) {
    TCustomRVFormattedData* data = Info.Rows ? static_cast<TCustomRVFormattedData*>(PrintData(Info, r, c))
                                             : rows.Cell(r, c);
    if (data) data->Format_(false, true, false, 0, canvas, false, NoCaching, false, false, false);
  }

  void FormatVerticalCells(TRVTableItemFormattingInfo& Info, bool NoCaching) {
    for (int r = 0; r < rows.Count(); ++r)
      for (int c = 0; c < n; ++c)
        if (TRVTableCellData* cell = rows.Cell(r, c); cell && cell->IsVerticalText()) FormatCell(Info, r, c, NoCaching);
  }

  int ContentHeight(TRVTableItemFormattingInfo& Info, int r, int c, TRVTableCellData* cell) {
    if (!Info.Rows) return cell->GetCellHeight();
    int h = cell->BestHeight > 0 ? Y(cell->BestHeight) : 0;
    const bool ignore = (t.Options & TableOpt(rvtoIgnoreContentHeight)) && cell->BestHeight > 0;
    if (!cell->IsVerticalText() && !ignore) {
      TCellPtblRVData* pd = PrintData(Info, r, c);
      h = std::max(h, pd ? pd->DocumentHeight : t.ScreenToDeviceY(cell->DocumentHeight));
    }
    return h;
  }

  void Heights(TRVTableItemFormattingInfo& Info) {
    const int rc = rows.Count();
    int64_t height = 2 * (int64_t{rc} * VP + BWY + BVS) + int64_t{rc - 1} * VS + 2 * int64_t{rc} * CBY;
    Info.RowHeights.resize(size_t(rc));
    for (int r = 0; r < rc; ++r) {
      int h = 0;
      if (Info.Rows) {
        for (int c = 0; c < n; ++c)
          if (TRVTableCellData* cell = rows.Cell(r, c); cell && cell->FRowSpan <= 1)
            h = std::max(h, ContentHeight(Info, r, c, cell));
        if (h == 0) h = 10;
      } else {
        h = rows[r].GetHeight();
      }
      Info.RowHeights[size_t(r)] = h;
      height += h;
    }
    // Cells spanning rows raise the rows they span.
    for (int r = 0; r < rc; ++r)
      for (int c = 0; c < n; ++c) {
        TRVTableCellData* cell = rows.Cell(r, c);
        if (!cell || cell->FRowSpan <= 1) continue;
        const int span = std::min(cell->FRowSpan, rc - r);
        const int need = ContentHeight(Info, r, c, cell) + 2 * VP;
        int64_t avail = -(VS + 2 * CBY);
        for (int k = r; k < r + span; ++k) avail += Info.RowHeights[size_t(k)] + VS + 2 * VP + 2 * CBY;
        if (avail >= need) continue;
        int diff = static_cast<int>(need - avail);
        height += diff;
        std::vector<int> grow;
        for (int k = r; k < r + span; ++k)
          if (!rows[k].HasCellEndingWithin(k, r, span)) grow.push_back(k);
        if (grow.empty())
          for (int k = r; k < r + span; ++k) grow.push_back(k);
        int sum = 0;
        for (int k : grow) sum += Info.RowHeights[size_t(k)];
        for (size_t i = 0; i < grow.size(); ++i) {
          const int k = grow[i];
          const int add = i + 1 == grow.size() || sum <= 0
                              ? diff
                              : rtl::MulDiv(Info.RowHeights[size_t(k)], diff, sum);
          sum -= Info.RowHeights[size_t(k)];
          Info.RowHeights[size_t(k)] += add;
          diff -= add;
        }
      }
    Info.FHeight = static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX));
  }

  void PlaceRows(TRVTableItemFormattingInfo& Info) {
    const int rc = rows.Count();
    Info.RowStarts.resize(size_t(rc));
    for (int r = 0; r < rc; ++r) {
      const int64_t start = r == 0 ? CBY + BWY + BVS
                                   : int64_t{Info.RowStarts[size_t(r - 1)]} + Info.RowHeights[size_t(r - 1)] + VS +
                                         2 * VP + 2 * CBY;
      Info.RowStarts[size_t(r)] = static_cast<int>(std::min<int64_t>(start, INT32_MAX / 2));
    }
    for (int r = 0; r < rc; ++r)
      for (int c = 0; c < n; ++c) {
        TRVTableCellData* cell = rows.Cell(r, c);
        if (!cell) continue;
        const int span = std::min(cell->FRowSpan, rc - r);
        int64_t height = 2 * VP + int64_t{span - 1} * (VS + 2 * VP + 2 * CBY);
        for (int k = r; k < r + span; ++k) height += Info.RowHeights[size_t(k)];
        const int h = static_cast<int>(std::min<int64_t>(height, INT32_MAX / 2));
        if (Info.Rows) {
          if (TCellPtblRVData* pd = PrintData(Info, r, c)) {
            pd->DY = Info.RowStarts[size_t(r)] + VP;
            pd->Height = h - 2 * VP;
          }
        } else {
          cell->FTop = Info.RowStarts[size_t(r)];
          cell->FHeight = h;
        }
      }
  }
};

int TRVTableItemInfo::ScreenToDeviceY(int Value) const {
  return cursad ? rtl::MulDiv(Value, cursad->ppiyDevice, cursad->ppiyScreen) : Value;
}

bool TRVTableItemInfo::AllColumnsHaveFixedWidths() const {
  const int n = ColCount();
  std::vector<char> hasCell(size_t(n), 0), fixedEnd(size_t(n), 0);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < n; ++c) {
      const TRVTableCellData* cell = GetCell(r, c);
      if (!cell) continue;
      hasCell[size_t(c)] = 1;
      if (cell->BestWidth < 0) return false;
      if (cell->BestWidth > 0) fixedEnd[size_t(std::min(n - 1, c + cell->FColSpan - 1))] = 1;
    }
  for (int c = 0; c < n; ++c)
    if (!hasCell[size_t(c)] || !fixedEnd[size_t(c)]) return false;
  return n > 0;
}

int TRVTableItemInfo::CalcMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas* Canvas, bool IncludeBest) {
  SadInForce inForce(*this, sad);
  TRVStyle* sheet = GetRVStyle();
  if (!sheet) return 0;
  TableFormatter f(*this, *sheet, Canvas);
  return f.CalcMinWidth(IncludeBest);
}

void TRVTableItemInfo::DistributeSpanMinWidth(std::vector<int>& Widths, int FirstCol, int Span, int MinWidth,
                                              int& S) {
  TRVStyle* sheet = GetRVStyle();
  if (!sheet) return;
  TableFormatter f(*this, *sheet, nullptr);
  f.DistributeSpanMinWidth(Widths, FirstCol, Span, MinWidth, S);
}

int TRVTableItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas* Canvas, TCustomRVData*) {
  return CalcMinWidth(sad, Canvas, true);
}

void TRVTableItemInfo::FormatTable(int DocWidth, TRVTableItemFormattingInfo& Info, gdi::Canvas& Canvas,
                                   bool NoCaching, bool Reformatting) {
  (void)Reformatting;
  TRVStyle* sheet = GetRVStyle();
  if (!sheet) return;
  TableFormatter f(*this, *sheet, &Canvas);
  if (RowCount() == 0) {
    Info.QuickClear();
    Info.FWidth = 2 * f.BW + 2 * f.BHS;
    Info.FHeight = std::max(1, 2 * (f.BVS + f.BWY));
    return;
  }
  int W = 0;
  if (FBestWidth > 0) {
    W = f.X(FBestWidth);
  } else if (FBestWidth < 0) {
    W = static_cast<int>(int64_t{DocWidth} * -int64_t{FBestWidth} / 100);
  } else {
    f.allFixed = AllColumnsHaveFixedWidths();
    W = f.allFixed ? 0 : std::max(f.CalcMinWidth(true), DocWidth);
  }
  // The previous layout stands for an unchanged width.
  if (W != 0 && W == Info.FWidth && !NoCaching) return;
  Info.FWidth = W;
  int cellRoom = 0, contentRoom = 0;
  if (!f.allFixed) {
    cellRoom = W - f.FrameWidth();
    contentRoom = cellRoom - f.n * f.P2;
  }
  Info.QuickClear();
  Info.ColWidths.resize(size_t(f.n));
  for (int c = 0; c < f.n; ++c) Info.ColWidths[size_t(c)] = f.ignoreWidth ? 0 : Rows().GetColMinWidth(c, cursad, &Canvas);
  if (!f.allFixed) {
    const int M = f.CalcMinWidth(false);
    if (M >= W) {
      Info.FWidth = M;
      cellRoom = M - f.FrameWidth();
      contentRoom = cellRoom - f.n * f.P2;
    }
  }
  f.kinds.assign(size_t(f.n), 0);
  f.mins = Info.ColWidths;
  f.ColumnWidths(Info, cellRoom, contentRoom);
  f.PlaceColumnsAndFormatCells(Info, NoCaching);
  f.Heights(Info);
  f.PlaceRows(Info);
  f.FormatVerticalCells(Info, NoCaching);
}

void TRVTableItemInfo::OnDocWidthChange(int DocWidth, TRVDrawLineInfo& dli, bool Printing, gdi::Canvas& Canvas,
                                        TCustomRVData*, const TRVScreenAndDevice*, int& HShift, int& Desc,
                                        bool NoCaching, bool Reformatting, bool) {
  HShift = Desc = 0;
  if (auto* pi = Printing ? dynamic_cast<TRVTablePrintInfo*>(&dli) : nullptr) {
    SadInForce inForce(*this, &pi->sad);
    FormatTable(DocWidth, pi->Fmt, Canvas, false, false);
    dli.Width = pi->Fmt.FWidth;
    dli.Height = pi->Fmt.FHeight;
    return;
  }
  if (State & TableStateBit(rvtsModified)) {
    State &= static_cast<TRVTableStates>(~TableStateBit(rvtsModified));
    Fmt.FWidth = 0;
  }
  FormatTable(DocWidth, Fmt, Canvas, NoCaching, Reformatting);
  dli.Width = Fmt.FWidth;
  dli.Height = Fmt.FHeight;
}

}  // namespace richtext
