#include "pdf/content/line_analyzer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/gdi/gdi.h"

namespace pdf {

// ---- space widths -----------------------------------------------------------------

int32_t TextWidthIn(const graphics::Font& Font, const std::u16string& Text) {
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  gdi::HFONT font = gdi::CreateFontIndirect(gdi::LogFontFromFont(Font));
  gdi::HFONT old = gdi::SelectObject(dc, font);
  gdi::Size extent{};
  const bool ok = gdi::GetTextExtentPoint32W(dc, Text, extent);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(font);
  gdi::DeleteDC(dc);
  return ok ? extent.cx : 0;
}

double SpaceWidthOf(const graphics::Font* Font) {
  if (!Font) return 0;
  using Key = std::tuple<std::u16string, int32_t, uint8_t, int32_t>;
  static std::mutex lock;
  static std::map<Key, double> widths;
  Key key{Font->Name(), Font->Height(), Font->Style().Bits(), Font->PixelsPerInch()};
  {
    std::lock_guard<std::mutex> g(lock);
    auto it = widths.find(key);
    if (it != widths.end()) return it->second;
  }
  // The measure is in pixels of the font's resolution; the gaps it is
  // weighed against are points.
  const double w = TextWidthIn(*Font, u" ") * 72.0 / Font->PixelsPerInch();
  std::lock_guard<std::mutex> g(lock);
  widths.emplace(std::move(key), w);
  return w;
}

void ToRotationFrame(int32_t Rotation, double& X, double& Y) {
  const double x = X, y = Y;
  switch (Rotation & 3) {
    case 1: X = y, Y = -x; break;
    case 2: X = -x, Y = -y; break;
    case 3: X = -y, Y = x; break;
    default: break;
  }
}

void FromRotationFrame(int32_t Rotation, double& X, double& Y) {
  const double x = X, y = Y;
  switch (Rotation & 3) {
    case 1: X = -y, Y = x; break;
    case 2: X = -x, Y = -y; break;
    case 3: X = y, Y = -x; break;
    default: break;
  }
}

// ---- lines ----------------------------------------------------------------------------

TgtLine::~TgtLine() = default;

void TgtLine::AddRect(std::unique_ptr<TgtPDRect> aRect, int32_t) { FRects.push_back(std::move(aRect)); }

namespace {

double S(const TgtFormatingTextElement* item) {
  return item->SpaceWidth() > 0 ? item->SpaceWidth() : SpaceWidthOf(item->Font());
}
const TgtFormatingRect& B(const TgtFormatingTextElement* item) { return *item->BoundingRect(); }

// Stable orders of items by their bounding boxes.
void SortByY(std::vector<TgtFormatingTextElement*>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const TgtFormatingTextElement* a, const TgtFormatingTextElement* b) { return B(a).Y() < B(b).Y(); });
}
bool ByX(const TgtFormatingTextElement* a, const TgtFormatingTextElement* b) { return B(a).X() < B(b).X(); }

// Both lists ordered by X: the stable order of their concatenation.
void MergeItems(std::vector<TgtFormatingTextElement*>& into, const std::vector<TgtFormatingTextElement*>& from) {
  const size_t mid = into.size();
  into.insert(into.end(), from.begin(), from.end());
  if (mid > 0 && mid < into.size() && ByX(into[mid], into[mid - 1]))
    std::inplace_merge(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(mid), into.end(), ByX);
}

// Appends Count copies of a blank (or one tab) to an item, each with a box
// that starts where the last box starts and is Extra wider.
void AppendGap(TgtFormatingTextElement& item, char16_t c, double extra) {
  auto& boxes = item.CharBoundingRect();
  const TgtFormatingRect last = boxes.empty() ? TgtFormatingRect() : boxes.back();
  item.Text() += c;
  boxes.emplace_back(last.X(), last.Y(), last.Width() + extra, last.Height());
}

}  // namespace

void UpdateLineGeometry(TgtFormatingLineElement& E) {
  if (E.DocItems.empty()) return;
  const TgtFormatingRect& f = B(E.DocItems.front());
  const TgtFormatingRect& l = B(E.DocItems.back());
  double height = 0;
  for (const TgtFormatingTextElement* i : E.DocItems) height = std::max(height, B(i).Height());
  const double width = l.Width() + l.X() - f.X();
  *E.BoundingRect = TgtFormatingRect(f.X(), f.Y(), width, height);
  E.Left = f.X();
  E.Right = E.Left + width;
  E.Center = E.Left + width / 2;
}

namespace {

// The geometry after Donor's items joined Receiver's: the same as
// UpdateLineGeometry, with the tallest item taken from both heights
// instead of a walk over every item.
void UpdateJoinedGeometry(TgtFormatingLineElement& receiver, double receiverHeight, double donorHeight) {
  const TgtFormatingRect& f = B(receiver.DocItems.front());
  const TgtFormatingRect& l = B(receiver.DocItems.back());
  const double height = std::max({0.0, receiverHeight, donorHeight});
  const double width = l.Width() + l.X() - f.X();
  *receiver.BoundingRect = TgtFormatingRect(f.X(), f.Y(), width, height);
  receiver.Left = f.X();
  receiver.Right = receiver.Left + width;
  receiver.Center = receiver.Left + width / 2;
}

}  // namespace

namespace {

constexpr double kSameBaseline = 0.01;
// A gap wider than this share of the word space is a word gap. Readers put
// the line near a tenth of an em; half a word space is an eighth of an em in
// Times, while kerning stays below a tenth, and a justified line squeezes its
// word gaps to about three quarters of the word space.
constexpr double kWordGap = 0.5;

// One run of Item's characters [from, to) as an item of its own.
std::unique_ptr<TgtFormatingTextElement> Piece(const TgtFormatingTextElement& item, size_t from, size_t to) {
  auto p = std::make_unique<TgtFormatingTextElement>();
  p->SetText(item.Text().substr(from, to - from));
  if (item.Font()) p->SetFont(std::make_unique<graphics::Font>(*item.Font()));
  const auto& all = item.CharBoundingRect();
  auto& boxes = p->CharBoundingRect();
  boxes.assign(all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to));
  double height = 0;
  for (const TgtFormatingRect& r : boxes) height = std::max(height, r.Height());
  p->SetBoundingRect(std::make_unique<TgtFormatingRect>(boxes.front().X(), item.BoundingRect()->Y(),
                                                        boxes.back().Right() - boxes.front().X(), height));
  p->SetTextAlignment(item.TextAlignment());
  p->SetSpaceWidth(item.SpaceWidth());
  p->SetRotation(item.Rotation());
  return p;
}

// A run shown again a hair to the side of itself (bold faked by printing
// twice) is read once. Row is ordered by x.
void DropOverprints(std::vector<TgtFormatingTextElement*>& row) {
  size_t kept = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    const TgtFormatingRect& a = B(row[i]);
    const double tolerance = 0.12 * a.Height();
    bool again = false;
    for (size_t j = kept; j-- > 0 && a.X() - B(row[j]).X() <= tolerance;) {
      const TgtFormatingRect& b = B(row[j]);
      if (std::fabs(a.Y() - b.Y()) <= tolerance && std::fabs(a.Width() - b.Width()) <= tolerance &&
          row[j]->Text() == row[i]->Text()) {
        again = true;
        break;
      }
    }
    if (!again) row[kept++] = row[i];
  }
  row.resize(kept);
}

}  // namespace

// ---- runs that jump -----------------------------------------------------------------------

// A run is cut where its pen jumps ahead by more than a word space or back
// by as much: each piece then finds its own place in its row (runs that
// interleave, a table row shown as one string), and the gap between pieces
// is weighed as any gap between items.
void TgtLineAnalyzer::SplitRuns() {
  TgtTextItemList out;
  out.reserve(FItems->size());
  for (auto& item : *FItems) {
    const size_t length = item ? item->Text().size() : 0;
    if (length < 2 || !item->BoundingRect() || item->CharBoundingRect().size() != length || !(S(item.get()) > 0)) {
      out.push_back(std::move(item));
      continue;
    }
    const double sp = S(item.get());
    const auto& boxes = item->CharBoundingRect();
    size_t start = 0;
    for (size_t k = 0; k + 1 < boxes.size(); ++k) {
      const double gap = boxes[k + 1].Left() - boxes[k].Right();
      if (gap > sp || gap < -sp) {
        out.push_back(Piece(*item, start, k + 1));
        start = k + 1;
      }
    }
    if (start == 0)
      out.push_back(std::move(item));
    else
      out.push_back(Piece(*item, start, boxes.size()));
  }
  *FItems = std::move(out);
}

// ---- steps 1 to 3: rows -------------------------------------------------------------

std::vector<TgtDictionary> TgtLineAnalyzer::BuildRows(std::vector<TgtFormatingTextElement*> items) {
  SortByY(items);
  // Items come by ascending y and a row is made only when none matches, so
  // the keys ascend strictly: the first matching row in creation order is
  // the one with the smallest key that matches.
  std::vector<TgtDictionary> rows;
  std::vector<double> keys;
  for (TgtFormatingTextElement* item : items) {
    const double y = B(item).Y(), h = B(item).Height();
    size_t row = rows.size();
    if (FNeedFormatting && h > 0) {
      const auto it = std::upper_bound(keys.begin(), keys.end(), y - h);
      if (it != keys.end() && *it < y + h) row = static_cast<size_t>(it - keys.begin());
    } else {
      // One baseline, give or take what the arithmetic of the matrices
      // leaves.
      const auto it = std::lower_bound(keys.begin(), keys.end(), y - kSameBaseline);
      if (it != keys.end() && *it <= y + kSameBaseline) row = static_cast<size_t>(it - keys.begin());
    }
    if (row == rows.size()) {
      rows.emplace_back();
      rows.back().Key = y;
      keys.push_back(y);
    }
    rows[row].Value.push_back(item);
  }
  for (TgtDictionary& r : rows) {
    std::stable_sort(r.Value.begin(), r.Value.end(), ByX);
    DropOverprints(r.Value);
  }
  return rows;
}

// ---- step 4: line elements ------------------------------------------------------------

TgtLineAnalyzer::Elements TgtLineAnalyzer::BuildLineElements(std::vector<TgtDictionary>& rows) {
  Elements elements;
  for (TgtDictionary& row : rows) {
    elements.push_back(std::make_unique<TgtFormatingLineElement>());
    TgtFormatingTextElement* p = nullptr;
    for (TgtFormatingTextElement* i : row.Value) {
      if (p) {
        const double sp = B(p).Height() >= B(i).Height() ? S(p) : S(i);
        const double gap = B(i).X() - B(p).Right();
        if (FNeedFormatting) {
          if (gap > sp * kWordGap) {
            const double q = gap / sp;
            const double n = std::max(1.0, std::nearbyint(q));
            if (n > 3) {
              // A font without a measure (sp 0) gives an endless count: the
              // tab's box then spans the gap.
              AppendGap(*p, u'\t', std::isfinite(n * sp) ? n * sp : gap);
            } else {
              for (int k = 0; k < static_cast<int>(n); ++k) AppendGap(*p, u' ', sp);
            }
          }
        } else if (gap > sp) {
          elements.push_back(std::make_unique<TgtFormatingLineElement>());
        }
      }
      elements.back()->DocItems.push_back(i);
      p = i;
    }
  }
  return elements;
}

// ---- step 7: word gaps inside items ----------------------------------------------------

// A blank goes where two characters of an item stand apart; it gets the box
// of the gap, so that boxes stay aligned with characters.
void TgtLineAnalyzer::SplitWords(Elements& elements) {
  for (auto& e : elements)
    for (TgtFormatingTextElement* item : e->DocItems) {
      auto& boxes = item->CharBoundingRect();
      const std::u16string& text = item->Text();
      if (boxes.size() < 2 || text.empty()) continue;
      // Text and boxes go together; an item where they do not is left as is
      // (the walk would drop its middle characters).
      if (boxes.size() != text.size()) continue;
      const double t = kWordGap * S(item);
      std::u16string out;
      std::vector<TgtFormatingRect> outBoxes;
      out.reserve(2 * text.size());
      outBoxes.reserve(2 * boxes.size());
      bool changed = false;
      for (size_t k = 0; k + 1 < boxes.size(); ++k) {
        const char16_t c = text[k];
        const double gap = boxes[k + 1].Left() - boxes[k].Right();
        const bool blank = gap > t && c != u' ' && !out.empty();
        out += c;
        outBoxes.push_back(boxes[k]);
        if (blank) {
          out += u' ';
          outBoxes.emplace_back(boxes[k].Right(), boxes[k].Y(), gap, boxes[k].Height());
          changed = true;
        }
      }
      if (!changed) continue;
      out += text.back();
      outBoxes.push_back(boxes.back());
      item->SetText(std::move(out));
      boxes = std::move(outBoxes);
    }
}

// ---- step 8a: baselines and scripts ------------------------------------------------------

namespace {

// The elements of step 8a by y and x, so that an element is compared only
// with those that can pass one of the three tests (all need y within
// 0.75 of its height or 0.2, and x within a space width and the widest
// element); the tests themselves, and their order, are unchanged.
class ElementIndex {
 public:
  void Insert(size_t pos, const TgtFormatingRect& r) {
    entries_.insert({r.Y(), r.X(), pos});
    maxWidth_ = std::max(maxWidth_, std::fabs(r.Width()));
  }
  void Erase(size_t pos, const TgtFormatingRect& r) { entries_.erase({r.Y(), r.X(), pos}); }
  // Positions below `below` whose box may match s, in ascending order.
  std::vector<size_t> Candidates(const TgtFormatingRect& s, size_t below, double spMax) const {
    const double eps = 1e-9;
    const double yLo = s.Y() - std::max(0.2, 0.75 * s.Height()) - eps, yHi = s.Y() + 0.2 + eps;
    const double reach = spMax + 2 + maxWidth_ + eps;
    const double xLo = std::min(s.X(), s.Right()) - reach, xHi = std::max(s.X(), s.Right()) + reach;
    std::vector<size_t> out;
    auto it = entries_.lower_bound({yLo, -kInf, 0});
    while (it != entries_.end() && std::get<0>(*it) <= yHi) {
      const double y = std::get<0>(*it);
      it = entries_.lower_bound({y, xLo, 0});
      for (; it != entries_.end() && std::get<0>(*it) == y && std::get<1>(*it) <= xHi; ++it)
        if (std::get<2>(*it) < below) out.push_back(std::get<2>(*it));
      it = entries_.upper_bound({y, kInf, std::numeric_limits<size_t>::max()});
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  std::set<std::tuple<double, double, size_t>> entries_;
  double maxWidth_ = 0;
};

bool Touches(const TgtFormatingRect& s, const TgtFormatingRect& r, double sp) {
  return (s.X() < r.X() && s.Right() > r.Right()) || std::fabs(s.Right() - r.X()) < sp ||
         std::fabs(r.Right() - s.X()) < sp;
}

void SetAll(std::vector<TgtFormatingTextElement*>& items, TgtFormatingTextAlignment a, double y, double h) {
  for (TgtFormatingTextElement* i : items) {
    i->SetTextAlignment(a);
    TgtFormatingRect* b = i->BoundingRect();
    *b = TgtFormatingRect(b->X(), y, b->Width(), h);
  }
}

}  // namespace

void TgtLineAnalyzer::MergeScripts(Elements& el) {
  double spMax = 0;
  for (auto& e : el)
    for (TgtFormatingTextElement* i : e->DocItems) spMax = std::max(spMax, S(i));
  // Removed elements leave an empty slot, so positions keep the order of
  // the list the walk goes through.
  ElementIndex index;
  for (size_t k = 0; k < el.size(); ++k) index.Insert(k, *el[k]->BoundingRect);
  auto nextLive = [&](size_t k) {
    while (k < el.size() && !el[k]) ++k;
    return k;
  };
  for (size_t i = nextLive(0); i < el.size();) {
    TgtFormatingLineElement& E = *el[i];
    const TgtFormatingRect s = *E.BoundingRect;
    bool merged = false;
    for (size_t j : index.Candidates(s, i, spMax)) {
      TgtFormatingLineElement& D = *el[j];
      const TgtFormatingRect r = *D.BoundingRect;
      if (D.DocItems.empty() || E.DocItems.empty()) continue;
      const double sp = r.Height() >= s.Height() ? S(D.DocItems.back()) : S(E.DocItems.back());
      const bool above = s.Y() - 0.75 * s.Height() < r.Y() && s.Y() > r.Y();
      TgtFormatingLineElement *receiver = nullptr, *donor = nullptr;
      size_t donorPos = 0;
      double donorHeight = 0;
      if (std::fabs(s.Y() - r.Y()) < 0.2 &&
          (std::fabs(r.X() - s.Right()) < sp + 2 || std::fabs(s.X() - r.Right()) < sp + 2)) {
        receiver = &D, donor = &E, donorPos = i, donorHeight = s.Height();
      } else if (above && s.Height() > r.Height() &&
                 (Touches(s, r, sp) || (s.X() <= r.X() && s.Right() >= r.Right()))) {
        SetAll(D.DocItems, ftaSuperScript, s.Y(), s.Height());
        receiver = &E, donor = &D, donorPos = j, donorHeight = s.Height();
      } else if (above && s.Height() < r.Height() &&
                 (Touches(s, r, sp) || (s.X() >= r.X() && s.Right() <= r.Right()))) {
        SetAll(E.DocItems, ftaSubScript, r.Y(), r.Height());
        receiver = &D, donor = &E, donorPos = i, donorHeight = r.Height();
      }
      if (!receiver) continue;
      const size_t receiverPos = receiver == &D ? j : i;
      const double receiverHeight = receiver->BoundingRect->Height();
      index.Erase(receiverPos, *receiver->BoundingRect);
      index.Erase(donorPos, *donor->BoundingRect);
      MergeItems(receiver->DocItems, donor->DocItems);
      UpdateJoinedGeometry(*receiver, receiverHeight, donorHeight);
      index.Insert(receiverPos, *receiver->BoundingRect);
      el[donorPos].reset();
      i = nextLive(j);
      merged = true;
      break;
    }
    if (!merged) i = nextLive(i + 1);
  }
  el.erase(std::remove(el.begin(), el.end(), nullptr), el.end());
}

// ---- step 8b: neighbours on one line ------------------------------------------------------

namespace {

// The item with the largest font size, the first such in the element's
// order; kept through joins without a walk over the items.
struct Largest {
  const TgtFormatingTextElement* item = nullptr;
  int32_t size = -1;
};

Largest LargestOf(const TgtFormatingLineElement& e) {
  Largest out;
  for (const TgtFormatingTextElement* i : e.DocItems) {
    const int32_t size = i->Font() ? i->Font()->Size() : 0;
    if (size > out.size) out = {i, size};
  }
  return out;
}

// A's items, then B's merged in by x (A's first among equals).
Largest JoinedLargest(const Largest& a, const Largest& b) {
  if (a.size != b.size) return a.size > b.size ? a : b;
  if (!a.item || !b.item) return a.item ? a : b;
  return B(b.item).X() < B(a.item).X() ? b : a;
}

}  // namespace

void TgtLineAnalyzer::JoinNeighbours(Elements& el) {
  // Each join examines the joined element again with its new neighbour, so
  // one pass with the last kept element as A does the same.
  Elements out;
  std::vector<Largest> largest;
  for (auto& b : el) {
    Largest lb = LargestOf(*b);
    if (!out.empty()) {
      TgtFormatingLineElement& A = *out.back();
      const TgtFormatingRect& ra = *A.BoundingRect;
      const TgtFormatingRect& rb = *b->BoundingRect;
      const double dy = std::fabs(ra.Y() - rb.Y());
      if (dy <= 0.05 && ra.X() < rb.X()) {
        const Largest& la = largest.back();
        const TgtFormatingTextElement* font = la.size > lb.size ? la.item : lb.item;
        const double sp = font ? S(font) : 0;
        const double gap = rb.X() - ra.Right();
        const double w = std::max(ra.Width(), rb.Width());
        const bool join = (sp * 3 > gap && dy <= 0.01) ||
                          (0.8 * w < std::fabs(ra.Width() - rb.Width()) && sp * 10 > gap);
        if (join) {
          const double ha = ra.Height(), hb = rb.Height();
          largest.back() = JoinedLargest(la, lb);
          MergeItems(A.DocItems, b->DocItems);
          UpdateJoinedGeometry(A, ha, hb);
          continue;
        }
      }
    }
    out.push_back(std::move(b));
    largest.push_back(lb);
  }
  el = std::move(out);
}

// ---- step 9: output -----------------------------------------------------------------------

void TgtLineAnalyzer::Output(Elements& elements, int32_t rotation) {
  // Boxes go back from the items' frame to the page.
  auto box = [rotation](double left, double top, double right, double bottom) {
    double x0 = left, y0 = top, x1 = right, y1 = bottom;
    FromRotationFrame(rotation, x0, y0);
    FromRotationFrame(rotation, x1, y1);
    return std::make_unique<TgtPDRect>(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
  };
  for (auto& e : elements) {
    auto line = std::make_unique<TgtLine>();
    std::u16string& text = line->MutableText();
    const TgtFormatingTextElement* p = nullptr;
    for (const TgtFormatingTextElement* i : e->DocItems) {
      line->SetYFactor(8);
      if (p) {
        const double sp = std::min(S(p), S(i));
        const double gap = B(i).Left() - B(p).Right();
        if (gap > kWordGap * sp) {
          text += u' ';
          if (FLineBoxes) {
            const TgtFormatingRect first = i->CharBoundingRect().empty() ? B(i) : i->CharBoundingRect().front();
            line->AddRect(box(B(p).Right(), first.Y(), B(i).Left(), first.Bottom()));
          }
        }
      }
      text += i->Text();
      if (FLineBoxes)
        for (const TgtFormatingRect& r : i->CharBoundingRect())
          line->AddRect(box(r.X(), r.Y(), r.Right(), r.Bottom()));
      p = i;
    }
    const std::u16string s = line->Text();
    FFinal->AddObject(s, line.release());
  }
}

void TgtLineAnalyzer::Analyze() {
  if (!FItems || !FFinal || FItems->empty()) return;
  SplitRuns();
  // Text of each turn makes lines of its own, upright text first.
  std::array<std::vector<TgtFormatingTextElement*>, 4> turns;
  for (auto& i : *FItems)
    if (i && i->BoundingRect()) turns[static_cast<size_t>(i->Rotation() & 3)].push_back(i.get());
  for (int32_t r = 0; r < 4; ++r) {
    if (turns[static_cast<size_t>(r)].empty()) continue;
    std::vector<TgtDictionary> rows = BuildRows(std::move(turns[static_cast<size_t>(r)]));
    Elements elements = BuildLineElements(rows);
    rows.clear();
    for (auto& e : elements) UpdateLineGeometry(*e);
    SplitWords(elements);
    if (!FNeedFormatting) {
      MergeScripts(elements);
      JoinNeighbours(elements);
    }
    Output(elements, r);
  }
}

// ---- reading lines ---------------------------------------------------------------------------

const TgtPDRect* LineRectAt(const TgtLine& Line, int32_t n) {
  return n >= 0 && n < Line.GetRectSize() ? Line.Rect(n) : nullptr;
}

bool GetCharRect(const TgtWideStringList* List, int32_t LineIndex, int32_t CharIndex, TgtPDRect& Rect) {
  if (!List || LineIndex < 0 || LineIndex > List->Count()) return false;
  const auto* line = dynamic_cast<const TgtLine*>(List->GetObject(LineIndex));
  if (!line) return false;
  const TgtPDRect* r = LineRectAt(*line, CharIndex - 1);
  if (!r) {
    Rect.SetValues(0, 0, 0, 0);
    return false;
  }
  Rect.SetValues(std::floor(r->Left()), std::floor(r->Top()), std::ceil(r->Right()), std::ceil(r->Bottom()));
  return true;
}

void GetLineText(std::u16string& Text, const TgtWideStringList* List, int32_t Index) {
  Text.clear();
  if (!List || Index < 0 || Index > List->Count()) return;
  Text = List->Get(Index);
}

bool FreeLineList(std::unique_ptr<TgtWideStringList>& List) {
  try {
    List.reset();
  } catch (...) {
    List.release();
    return false;
  }
  return true;
}

int CompareLineStartY(TgtWideStringList& List, int32_t I, int32_t J) {
  const auto* a = dynamic_cast<const TgtLine*>(List.GetObject(I));
  const auto* b = dynamic_cast<const TgtLine*>(List.GetObject(J));
  const int32_t ya = a ? a->StartY() : 0, yb = b ? b->StartY() : 0;
  return ya < yb ? -1 : ya > yb ? 1 : 0;
}

}  // namespace pdf
