#pragma once
// Lines from the text items of one page: runs cut where their pen jumps,
// items grouped into rows by their baselines (each turn of the page on its
// own, in its own frame), each row ordered along the baseline, overprinted
// copies dropped, split at wide gaps (or, in the layout-preserving mode, its
// gaps filled with blanks and tabs), word gaps inside items filled,
// superscripts and subscripts attached, and one TgtLine per line appended to
// the caller's list. Also the line type and the small functions that read
// lines by index.
//
// Gaps are weighed against the item's word space (points, as the boxes).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/text_items.h"
#include "pdf/core/wide_strings.h"
#include "pdf/pages/rect.h"

namespace pdf {

// One row: its y and its items (not owned).
class TgtDictionary : public TgtObject {
 public:
  double Key = 0;
  std::vector<TgtFormatingTextElement*> Value;
};

// One line being built: its items (not owned) and its geometry.
class TgtFormatingLineElement : public TgtObject {
 public:
  TgtFormatingLineElement() : BoundingRect(std::make_unique<TgtFormatingRect>()) {}
  std::vector<TgtFormatingTextElement*> DocItems;
  std::unique_ptr<TgtFormatingRect> BoundingRect;
  double Left = 0, Center = 0, Right = 0;
};

// One output line: its text and a box per character, in page space.
class TgtLine : public TgtObject {
 public:
  TgtLine() = default;
  ~TgtLine() override;

  const std::u16string& Text() const { return FText; }
  void SetText(std::u16string v) { FText = std::move(v); }
  std::u16string& MutableText() { return FText; }
  int32_t GetRectSize() const { return static_cast<int32_t>(FRects.size()); }
  // Index is not used: the box goes to the end.
  void AddRect(std::unique_ptr<TgtPDRect> aRect, int32_t Index = 0);
  const TgtPDRect* Rect(int32_t Index) const { return FRects[static_cast<size_t>(Index)].get(); }
  // A font made like the collecting device's item font; nothing calls it.
  void AddFont(std::unique_ptr<graphics::Font> Font) { FFonts.push_back(std::move(Font)); }
  int32_t FontCount() const { return static_cast<int32_t>(FFonts.size()); }
  int32_t StartY() const { return FStartY; }
  int32_t getYFactor() const { return FYFactor; }
  void SetYFactor(int32_t v) { FYFactor = v; }

 private:
  std::u16string FText;
  std::vector<std::unique_ptr<TgtPDRect>> FRects;
  std::vector<std::unique_ptr<graphics::Font>> FFonts;
  int32_t FStartY = 0;
  int32_t FYFactor = 0;
};

class TgtLineAnalyzer : public TgtObject {
 public:
  // Neither list is owned. Analyze changes the items (texts, boxes,
  // alignment) and appends lines to AFinalList, which owns them.
  TgtLineAnalyzer(TgtTextItemList* ATextItemList, TgtWideStringList* AFinalList)
      : FItems(ATextItemList), FFinal(AFinalList) {}

  bool NeedFormatting() const { return FNeedFormatting; }
  void SetNeedFormatting(bool v) { FNeedFormatting = v; }
  // Without boxes the lines carry their texts only; for a list whose lines'
  // boxes nobody reads.
  void SetLineBoxes(bool v) { FLineBoxes = v; }

  void Analyze();

 private:
  using Elements = std::vector<std::unique_ptr<TgtFormatingLineElement>>;
  void SplitRuns();
  std::vector<TgtDictionary> BuildRows(std::vector<TgtFormatingTextElement*> items);
  Elements BuildLineElements(std::vector<TgtDictionary>& rows);
  void SplitWords(Elements& elements);
  void MergeScripts(Elements& elements);
  void JoinNeighbours(Elements& elements);
  void Output(Elements& elements, int32_t rotation);

  TgtTextItemList* FItems;
  TgtWideStringList* FFinal;
  bool FNeedFormatting = false;
  bool FLineBoxes = true;
};

// The geometry of a line element from its first and last items and its
// tallest one; an element without items keeps its values.
void UpdateLineGeometry(TgtFormatingLineElement& Element);

// The box at 0-based index n, nullptr past the end.
const TgtPDRect* LineRectAt(const TgtLine& Line, int32_t n);
// CharIndex counts from 1; the box rounded outwards. False (Rect all zero
// when a line was found) for a missing list, a LineIndex outside, an entry
// without a line or a missing box.
bool GetCharRect(const TgtWideStringList* List, int32_t LineIndex, int32_t CharIndex, TgtPDRect& Rect);
// Empty outside the list.
void GetLineText(std::u16string& Text, const TgtWideStringList* List, int32_t Index);
// Frees the list and clears the pointer; false when freeing raised.
bool FreeLineList(std::unique_ptr<TgtWideStringList>& List);
// -1, 0 or 1 by the StartY of the lines of entries I and J.
int CompareLineStartY(TgtWideStringList& List, int32_t I, int32_t J);

}  // namespace pdf
