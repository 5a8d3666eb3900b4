#include "html/utils.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"

namespace html {

void TokenObj::Remove(int n) {
  if (n < 1 || n > Leng()) return;
  C.erase(static_cast<size_t>(n) - 1, 1);
  I.erase(I.begin() + (n - 1));
}

void TokenObj::Replace(int n, char16_t ch) {
  if (n < 1 || n > Leng()) return;
  C[static_cast<size_t>(n) - 1] = ch;
}

void TokenObj::AddString(const TCharCollection& s, unsigned codePage) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(s.Size()));
  for (char16_t c : s.AsString()) bytes.push_back(static_cast<char>(c & 0xFF));
  const std::u16string wide = BytesToWide(codePage, bytes);
  const std::vector<int32_t>& indices = s.Indices();
  if (wide.size() == bytes.size()) {
    for (size_t k = 0; k < wide.size(); ++k) AddUnicodeChar(wide[k], indices[k]);
    return;
  }
  size_t at = 0;
  for (char16_t ch : wide) {
    if (at >= bytes.size()) break;
    AddUnicodeChar(ch, indices[at]);
    const int len = CharByteLength(codePage, bytes, at);
    if (len == 0) break;
    at += static_cast<size_t>(len);
  }
}

std::u16string BytesToWide(unsigned codePage, std::string_view bytes) {
  std::u16string wide;
  try {
    wide = rtl::MultiByteToWide(codePage, bytes);
  } catch (const rtl::ConvertError&) {
  }
  if (wide.empty() && !bytes.empty()) wide = rtl::AnsiToWide(bytes);
  return wide;
}

std::string WideToBytes(unsigned codePage, std::u16string_view text) {
  std::string bytes;
  try {
    bytes = rtl::WideToMultiByte(codePage, text);
  } catch (const rtl::ConvertError&) {
  }
  if (bytes.empty() && !text.empty()) bytes = rtl::WideToAnsi(text);
  return bytes;
}

int CharByteLength(unsigned codePage, std::string_view bytes, size_t at) {
  if (at >= bytes.size() || bytes[at] == 0) return 0;
  const unsigned char b = static_cast<unsigned char>(bytes[at]);
  int len = 1;
  if (codePage == rtl::CP_UTF8) {
    if (b >= 0xC0 && b <= 0xDF) len = 2;
    else if (b >= 0xE0 && b <= 0xEF) len = 3;
    else if (b >= 0xF0 && b <= 0xF7) len = 4;
  } else if (rtl::IsDBCSLeadByteEx(codePage, b) && at + 1 < bytes.size()) {
    len = 2;
  }
  return static_cast<int>(std::min<size_t>(static_cast<size_t>(len), bytes.size() - at));
}

size_t FindWideSubstring(std::u16string_view s, std::u16string_view sub) {
  if (sub.empty() || sub.size() > s.size()) return std::u16string_view::npos;
  return s.find(sub);
}

int WidePos(std::u16string_view sub, std::u16string_view s) {
  const size_t p = FindWideSubstring(s, sub);
  return p == std::u16string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int PosFrom(std::u16string_view sub, std::u16string_view s, int index) {
  if (index <= 1) return WidePos(sub, s);
  if (static_cast<size_t>(index) > s.size()) return 0;
  const int p = WidePos(sub, s.substr(static_cast<size_t>(index) - 1));
  return p == 0 ? 0 : p + index - 1;
}

std::u16string TrimWide(std::u16string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] < 33) ++a;
  while (b > a && s[b - 1] < 33) --b;
  return std::u16string(s.substr(a, b - a));
}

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
  // Measured in growing prefixes: what fits on one line is a short start of
  // a long text, and measuring all of it for every line would make a
  // paragraph's layout quadratic in its length.
  int n = std::min(count, 256);
  for (;;) {
    if (n < count && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) ++n;  // keep a pair whole
    int fit = 0;
    std::vector<int> dx(static_cast<size_t>(n));
    gdi::Size size;
    if (!gdi::GetTextExtentExPointW(canvas.Handle(), std::u16string_view(text, static_cast<size_t>(n)), maxExtent,
                                    &fit, dx.data(), size))
      return 0;
    if (fit < n || n >= count) {
      extent = fit > 0 ? dx[static_cast<size_t>(fit) - 1] : 0;
      return fit;
    }
    n = static_cast<int>(std::min<long long>(count, 4LL * n));
  }
}

int MeasureTextWidth(gdi::Canvas& canvas, const char16_t* text, int count) {
  if (count <= 0) return 0;
  canvas.TextWidth(u"");
  // In pieces, summed wide and saturated: a line of millions of characters
  // in a large font is wider than an int holds.
  constexpr int kPiece = 65536;
  long long width = 0;
  for (int at = 0; at < count;) {
    int n = std::min(kPiece, count - at);
    if (at + n < count && text[at + n - 1] >= 0xD800 && text[at + n - 1] <= 0xDBFF) --n;  // keep a pair whole
    gdi::Size size;
    gdi::GetTextExtentPoint32W(canvas.Handle(), std::u16string_view(text + at, static_cast<size_t>(n)), size);
    width += size.cx;
    at += n;
  }
  return static_cast<int>(std::min<long long>(width, kMaxTextWidth));
}

void SelTextCount::AddText(std::u16string_view s) {
  for (char16_t c : s)
    if (c != 2 && c != 4) ++Leng;
}

void SelTextCount::AddTextCR(std::u16string_view s) {
  AddText(s);
  AddText(u"\r\n");
}

void SelTextBuf::AddText(std::u16string_view s) {
  for (char16_t c : s) {
    if (c == 2 || c == 4 || c == 8) continue;
    if (Leng >= BufferLeng - 1) return;
    Buffer.push_back(c);
    ++Leng;
  }
}

}  // namespace html
