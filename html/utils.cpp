#include "html/utils.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"

namespace html {

namespace {

bool Applies(const IndentRec& r, int32_t y, const void* current) {
  return r.used && r.YT <= y && y < r.YB && (r.ID == nullptr || r.ID == current);
}

}  // namespace

void IndentManagerBasic::Clear() {
  L.clear();
  R.clear();
  CurrentID = nullptr;
}

void IndentManagerBasic::Reset(int32_t lf, int32_t rt) {
  LfEdge = lf;
  RtEdge = rt;
  CurrentID = nullptr;
}

int32_t IndentManagerBasic::LeftIndent(int32_t y) const {
  int32_t x = 0;
  bool any = false;
  for (const IndentRec& r : L)
    if (Applies(r, y, CurrentID) && (!any || r.X > x)) {
      x = r.X;
      any = true;
    }
  return (any ? x : 0) + LfEdge;
}

int32_t IndentManagerBasic::RightSide(int32_t y) const {
  int32_t x = 0;
  bool any = false;
  for (const IndentRec& r : R)
    if (Applies(r, y, CurrentID) && (!any || r.X < x)) {
      x = r.X;
      any = true;
    }
  return any ? x + LfEdge : RtEdge;
}

int32_t IndentManagerBasic::ImageBottom() const {
  int32_t b = 0;
  for (const auto* side : {&L, &R})
    for (const IndentRec& r : *side)
      if (r.used && !r.ID) b = std::max(b, r.YB);
  return b;
}

void IndentManagerBasic::GetClearY(int32_t& cl, int32_t& cr) const {
  cl = cr = -1;
  for (const IndentRec& r : L)
    if (r.used && !r.ID) cl = std::max(cl, r.YB);
  for (const IndentRec& r : R)
    if (r.used && !r.ID) cr = std::max(cr, r.YB);
  ++cl;
  ++cr;
}

int32_t IndentManagerBasic::GetNextWiderY(int32_t y) const {
  auto side = [&](const std::vector<IndentRec>& list, bool& found) {
    int32_t best = INT32_MAX;
    for (const IndentRec& r : list)
      if (r.used && !r.ID && r.YB > y && r.YB < best) best = r.YB;
    found = best != INT32_MAX;
    return found ? best : y;
  };
  bool fl, fr;
  const int32_t l = side(L, fl), r = side(R, fr);
  if (fl && fr) return std::min(l, r);
  if (fl) return l;
  if (fr) return r;
  return y;
}

int IndentManagerBasic::SetLeftIndent(int32_t xLeft, int32_t y) {
  L.push_back({xLeft, y, 9999999, CurrentID, false, true});
  return static_cast<int>(L.size()) - 1;
}

int IndentManagerBasic::SetRightIndent(int32_t xRight, int32_t y) {
  R.push_back({xRight, y, 9999999, CurrentID, false, true});
  return static_cast<int>(R.size()) - 1;
}

// Records are freed in the reverse order they were set, so the list shrinks
// from its end; one freed out of order is only marked until then.
void IndentManagerBasic::FreeLeftIndentRec(int i) {
  if (i < 0 || i >= static_cast<int>(L.size())) return;
  L[i].used = false;
  while (!L.empty() && !L.back().used) L.pop_back();
}

void IndentManagerBasic::FreeRightIndentRec(int i) {
  if (i < 0 || i >= static_cast<int>(R.size())) return;
  R[i].used = false;
  while (!R.empty() && !R.back().used) R.pop_back();
}

void IndentManager::UpdateBlock(int32_t y, int32_t iw, uint8_t floatLR, int32_t height) {
  constexpr uint8_t kLeft = 5, kRight = 6;  // ALeft, ARight
  if (floatLR == kLeft) L.push_back({iw - LfEdge, y, y + height, nullptr, true, true});
  else if (floatLR == kRight) R.push_back({RightSide(y) - iw, y, y + height, nullptr, true, true});
}

int FitTextCount(gdi::Canvas& canvas, const char16_t* text, int count, int maxExtent, int& extent) {
  extent = 0;
  if (maxExtent <= 0 || count <= 0) return 0;
  canvas.TextWidth(u"");  // selects the canvas's font
  int fit = 0;
  std::vector<int> dx(static_cast<size_t>(count));
  gdi::Size size;
  if (!gdi::GetTextExtentExPointW(canvas.Handle(), std::u16string_view(text, count), maxExtent, &fit, dx.data(),
                                  size))
    return 0;
  extent = fit > 0 ? dx[static_cast<size_t>(fit) - 1] : 0;
  return fit;
}

int MeasureTextWidth(gdi::Canvas& canvas, const char16_t* text, int count) {
  if (count <= 0) return 0;
  canvas.TextWidth(u"");
  gdi::Size size;
  gdi::GetTextExtentPoint32W(canvas.Handle(), std::u16string_view(text, count), size);
  return size.cx;
}

}  // namespace html
