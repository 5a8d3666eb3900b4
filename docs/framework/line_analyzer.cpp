#include "docs/framework/line_analyzer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/rtl/lists.h"

namespace framework {

namespace {

using LinePtr = std::unique_ptr<TgtLineElement>;

// A space measured one unit wide is taken as this many: a canvas that
// rounds tiny fonts down would otherwise put blanks between all letters.
constexpr double kNarrowSpace = 3.6;

// Widths of a space per font, measured once each on the registered
// canvas. Without a registered canvas every space counts as kNarrowSpace.
class SpaceWidths {
 public:
  SpaceWidths() : FCanvas(CreateRegisteredCanvas()) {}

  double Of(const TgtTextElement* AElement) {
    TgtFont font;
    if (AElement && AElement->Font()) font.Assign(*AElement->Font());
    const auto key = std::make_tuple(font.Name, font.Size, font.Style);
    const auto found = FWidths.find(key);
    if (found != FWidths.end()) return found->second;
    double width = kNarrowSpace;
    if (FCanvas) {
      FCanvas->SetFont(&font);
      width = FCanvas->Measure(u" ").cx;
      FCanvas->SetFont(nullptr);
    }
    FWidths.emplace(key, width);
    return width;
  }

 private:
  std::unique_ptr<TgtBaseCanvas> FCanvas;
  std::map<std::tuple<std::u16string, int32_t, TgtFontStyles>, double> FWidths;
};

TgTRectF& Rect(TgtTextElement* e) { return *e->BoundingRect(); }

const TgtTextElement* Taller(TgtTextElement* a, TgtTextElement* b) {
  return Rect(b).Height() > Rect(a).Height() ? b : a;
}

// The rectangle spans the elements: the first one's corner, up to the last
// one's right edge, as tall as the tallest.
void Recompute(TgtLineElement& line) {
  TgTRectF& r = line.BoundingRect();
  const std::vector<TgtTextElement*>& items = line.DocItems();
  if (items.empty()) return;
  const TgTRectF& first = Rect(items.front());
  double height = 0;
  for (TgtTextElement* e : items) height = std::max(height, Rect(e).Height());
  r.SetX(first.X());
  r.SetY(first.Y());
  r.SetWidth(Rect(items.back()).Right() - first.X());
  r.SetHeight(height);
  line.SetLeft(r.Left());
  line.SetRight(r.Right());
  line.SetCenter((r.Left() + r.Right()) / 2);
}

void SortByX(TgtLineElement& line) {
  std::stable_sort(line.DocItems().begin(), line.DocItems().end(),
                   [](TgtTextElement* a, TgtTextElement* b) { return Rect(a).X() < Rect(b).X(); });
}

// Moves the elements of AFrom into AInto and settles AInto again.
void MoveInto(TgtLineElement& AFrom, TgtLineElement& AInto) {
  AInto.DocItems().insert(AInto.DocItems().end(), AFrom.DocItems().begin(), AFrom.DocItems().end());
  AFrom.DocItems().clear();
  SortByX(AInto);
  Recompute(AInto);
}

const TgtTextElement* TallestOf(const TgtLineElement& line) {
  const TgtTextElement* out = nullptr;
  for (TgtTextElement* e : line.DocItems())
    if (!out || Rect(e).Height() > out->BoundingRect()->Height()) out = e;
  return out;
}

// Step 5 for one pair of neighbours: the line element that was taken into
// the other, or nullptr.
TgtLineElement* MergeNeighbours(TgtLineElement& A, TgtLineElement& B, SpaceWidths& spaces) {
  const TgTRectF& ra = A.BoundingRect();
  const TgTRectF& rb = B.BoundingRect();
  TgtLineElement& tallerLine = rb.Height() > ra.Height() ? B : A;
  // One baseline, and close enough either way round.
  if (std::fabs(ra.Y() - rb.Y()) < 0.2) {
    const double reach = spaces.Of(TallestOf(tallerLine)) + 2;
    if (std::fabs(rb.Left() - ra.Right()) < reach || std::fabs(ra.Left() - rb.Right()) < reach) {
      MoveInto(B, A);
      return &B;
    }
  }
  if (ra.Height() == rb.Height()) return nullptr;
  TgtLineElement& big = tallerLine;
  TgtLineElement& small = &big == &A ? B : A;
  const TgTRectF& rbig = big.BoundingRect();
  const TgTRectF& rsmall = small.BoundingRect();
  const double above = rbig.Y() - rsmall.Y();
  const bool near = above > 0 ? above < 0.75 * rbig.Height() : -above < 0.75 * rsmall.Height() && above < 0;
  if (!near) return nullptr;
  const double space = spaces.Of(TallestOf(big));
  const bool within = rsmall.Left() >= rbig.Left() && rsmall.Right() <= rbig.Right();
  const bool touching =
      std::fabs(rsmall.Left() - rbig.Right()) < space || std::fabs(rbig.Left() - rsmall.Right()) < space;
  if (!within && !touching) return nullptr;
  const TgtTextAlignment alignment = above > 0 ? taSuperscript : taSubscript;
  for (TgtTextElement* e : small.DocItems()) {
    Rect(e).SetY(rbig.Y());
    Rect(e).SetHeight(rbig.Height());
    e->SetTextAlignment(alignment);
  }
  MoveInto(small, big);
  return &small;
}

// Step 6: a blank where the character rectangles leave a gap wider than a
// space, never two blanks in a row nor one at the start.
void RebuildSpaces(TgtTextElement& e, SpaceWidths& spaces) {
  const std::vector<TgTRectF>& boxes = e.CharBoundingRect();
  const std::u16string& text = e.Text();
  if (boxes.size() < 2) return;
  double space = spaces.Of(&e);
  if (space == 1) space = kNarrowSpace;
  std::u16string built;
  for (size_t i = 0; i < text.size(); ++i) {
    built += text[i];
    if (i + 1 >= boxes.size() || i + 1 >= text.size()) continue;
    const double gap = boxes[i + 1].Left() - boxes[i].Right();
    if (gap > space && text[i] != u' ' && built.back() != u' ') built += u' ';
  }
  if (built != text) e.SetText(built);
}

// Step 7 for A and its successor B.
bool Joins(const TgtLineElement& A, const TgtLineElement& B, SpaceWidths& spaces) {
  const TgTRectF& ra = A.BoundingRect();
  const TgTRectF& rb = B.BoundingRect();
  const double dy = std::fabs(ra.Y() - rb.Y());
  if (dy > 0.05 || rb.Left() <= ra.Left() || A.DocItems().empty()) return false;
  const double space = spaces.Of(A.DocItems().front());
  const double gap = rb.Left() - ra.Right();
  if (gap < 3 * space && dy <= 0.01) return true;
  const double wider = std::max(ra.Width(), rb.Width());
  return std::fabs(ra.Width() - rb.Width()) > 0.8 * wider && gap < 10 * space;
}

}  // namespace

std::vector<LinePtr> TgtLineAnalyzer::Lines(const std::vector<TgtDocItem*>& ATextItemList) {
  SpaceWidths spaces;
  std::vector<TgtTextElement*> elements;
  for (TgtDocItem* item : ATextItemList)
    if (auto* e = dynamic_cast<TgtTextElement*>(item)) elements.push_back(e);

  // 1. Every element to its first character: its left edge and bottom.
  for (TgtTextElement* e : elements) {
    if (!e->BoundingRect()) e->SetBoundingRect(std::make_unique<TgTRectF>());
    const std::vector<TgTRectF>& boxes = e->CharBoundingRect();
    Rect(e).SetX(boxes.empty() ? 0 : boxes.front().X());
    Rect(e).SetY(boxes.empty() ? 0 : boxes.front().Bottom());
  }
  // 2. and 3. Rows of one baseline from the top, each from the left.
  std::stable_sort(elements.begin(), elements.end(),
                   [](TgtTextElement* a, TgtTextElement* b) { return Rect(a).Y() < Rect(b).Y(); });
  std::vector<TgtDictionary> rows;
  for (TgtTextElement* e : elements) {
    if (rows.empty() || rows.back().Key != Rect(e).Y()) rows.push_back({Rect(e).Y(), {}});
    rows.back().Value.push_back(e);
  }
  // 4. Each row cut where a gap is wider than two spaces.
  std::vector<LinePtr> lines;
  for (TgtDictionary& row : rows) {
    std::stable_sort(row.Value.begin(), row.Value.end(),
                     [](TgtTextElement* a, TgtTextElement* b) { return Rect(a).X() < Rect(b).X(); });
    TgtTextElement* previous = nullptr;
    for (TgtTextElement* e : row.Value) {
      if (!previous || Rect(e).Left() - Rect(previous).Right() > 2 * spaces.Of(Taller(previous, e))) {
        if (!lines.empty()) Recompute(*lines.back());
        lines.push_back(std::make_unique<TgtLineElement>());
      }
      lines.back()->DocItems().push_back(e);
      previous = e;
    }
  }
  if (!lines.empty()) Recompute(*lines.back());
  // 5. Neighbours on one baseline, and raised or lowered pieces.
  for (size_t i = 0; i + 1 < lines.size();) {
    TgtLineElement* taken = MergeNeighbours(*lines[i], *lines[i + 1], spaces);
    if (!taken) {
      ++i;
      continue;
    }
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(taken == lines[i].get() ? i : i + 1));
  }
  // 6. Blanks from the character rectangles.
  for (const LinePtr& line : lines)
    for (TgtTextElement* e : line->DocItems()) RebuildSpaces(*e, spaces);
  // 7. Stretches of one line joined again.
  for (size_t i = 0; i + 1 < lines.size();) {
    if (!Joins(*lines[i], *lines[i + 1], spaces)) {
      ++i;
      continue;
    }
    TgtLineElement& A = *lines[i];
    A.DocItems().insert(A.DocItems().end(), lines[i + 1]->DocItems().begin(), lines[i + 1]->DocItems().end());
    Recompute(A);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i + 1));
  }
  return lines;
}

TgtLineAnalyzer::TgtLineAnalyzer(const std::vector<TgtDocItem*>& ATextItemList, rtl::StringList& AFinalList) {
  // 8. One output line per element.
  for (const LinePtr& line : Lines(ATextItemList))
    for (TgtTextElement* e : line->DocItems()) AFinalList.Add(e->Text());
}

}  // namespace framework
