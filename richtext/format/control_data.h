// Formatted data as its hosts see it. An item-owned sub-document (the base
// of table cells and rows) has no control: it answers geometry with zeros
// and passes URL, cursor and visibility questions up to the data holding
// its item. Data hosted by a control adds keyboard focus on items, Tab
// navigation through focusable items, the XOR focus rectangle and painting
// of the visible area through an off-screen bitmap.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "richtext/format/formatted_data.h"
#include "richtext/format/scroller.h"

namespace richtext {

class TRVItemFormattedData;

// The sub-documents an item owns.
class TRVDataList {
 public:
  explicit TRVDataList(TCustomRVData* AParentRVData = nullptr);
  virtual ~TRVDataList();
  TRVDataList(const TRVDataList&) = delete;
  TRVDataList& operator=(const TRVDataList&) = delete;

  TRVFlags Flags;
  // The data that holds the owner item (none here; table rows name their table's).
  virtual TCustomRVData* GetParentRVData() { return parent_; }
  // The list takes the document.
  TRVItemFormattedData* Add(std::unique_ptr<TRVItemFormattedData> Data);
  int Count() const { return static_cast<int>(items_.size()); }
  TRVItemFormattedData* operator[](int i) const { return items_[static_cast<size_t>(i)].get(); }

 private:
  TCustomRVData* parent_;
  std::vector<std::unique_ptr<TRVItemFormattedData>> items_;
};

class TRVItemFormattedData : public TCustomRVFormattedData {
 public:
  explicit TRVItemFormattedData(TRVDataList* AList) : FList(AList) {}
  TRVDataList* FList;

  TCustomRVData* GetParentData() override { return FList ? FList->GetParentRVData() : nullptr; }
  TCustomRVData* GetAbsoluteParentData() override { return GetParentData(); }
  TCustomRVData* GetRootData() override;
  TCustomRVData* GetAbsoluteRootData() override;
  TRVStyle* GetRVStyle() override;
  TRVOptions GetOptions() override;
  void SetOptions(TRVOptions Value) override;
  TRVFlags GetFlags() override { return FList ? FList->Flags : 0; }
  // "This method is not supported for TRVItemFormattedData".
  void SetFlags(TRVFlags Value) override;
  TRVBiDiMode GetBiDiMode() override;
  void ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, std::string& Text, TCustomRVData* RVData) override;

  int GetAreaWidth() override { return 0; }
  int GetAreaHeight() override { return 0; }
  int GetLeftMargin() override { return 0; }
  int GetRightMargin() override { return 0; }
  int GetTopMargin() override { return 0; }
  int GetBottomMargin() override { return 0; }
  int GetMinTextWidth() override { return 0; }
  int GetMaxTextWidth() override { return 0; }
  int GetWidth() override { return 0; }
  int GetHeight() override { return 0; }
  void SetDocumentAreaSize(int, int, bool, bool) override {}
  void AdjustVScrollUnits() override {}
  TRVBackground* GetBackground() override { return nullptr; }
  int GetVSmallStep() { return 0; }
  int GetFirstItemVisible() { return 0; }
  int GetLastItemVisible() { return ItemCount() - 1; }
  // The root's answer.
  std::u16string GetURL(int id);
  // 107 for text laid vertically, else the absolute root's normal cursor.
  int GetNormalCursor();
  // The rectangle turned into root coordinates and shown by the absolute root.
  void ShowRectangleInRoot(int Left, int Top, int Width, int Height);
};

enum TRVTabNavigationType { rvtnNone, rvtnTab, rvtnCtrlTab };

class TRVControlData : public TCustomRVFormattedData {
 public:
  TRVControlData() = default;

  int TopLevelFocusedItemNo = -1;
  TCustomRVFormattedData* TopLevelFocusedRVData = nullptr;
  TRVTabNavigationType TabNavigation = rvtnTab;

  // The layout is dropped: so is the top-level focus.
  void ClearTemporal() override;
  void AdjustFocus(int NewFocusedItemNo, TCustomRVFormattedData* TopLevelRVData, int TopLevelItemNo);
  // Clears the focus (and repaints when an item had it), then the selection.
  void Deselect(TCustomRVItemInfo* NewPartiallySelected = nullptr, bool MakeEvent = false);
  // Tab (Shift: backwards) moves the focus to the next focusable item; with
  // none left the focus leaves the document through FocusLeaves.
  void DoTabNavigation(bool Shift);
  std::function<void(bool Backwards)> FocusLeaves;
  // A focus rectangle around each draw item of the focused item; drawing
  // twice erases it.
  void DrawFocusedRect(gdi::Canvas& Canvas);
  void ExecuteFocused();
  // Paints the canvas's clip rectangle through a bitmap: background, then
  // the draw items. A painting error leaves what was painted and writes
  // "Error: " and its message at the top left (and on stderr).
  virtual void PaintBuffered(gdi::Canvas& Canvas);
  // Nothing to paint (formatting runs): the host paints nothing either.
  bool SkipsPainting();
};

}  // namespace richtext
