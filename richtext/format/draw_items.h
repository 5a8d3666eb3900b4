// Draw items: the pieces of document items placed on lines, one flat list in
// reading order per formatted document; and the stream form of a layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace richtext {

class TRVItemList;
class TCustomRVData;
struct TRVScreenAndDevice;

// A broken invariant of the layout list (a misplaced insert, a layout stream
// that does not end as written); the message names the unit.
class EAssertionFailed : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

class TRVDrawLineInfo {
 public:
  TRVDrawLineInfo() = default;
  TRVDrawLineInfo(int ALeft, int ATop, int AWidth, int AHeight, int AItemNo, bool AFromNewLine) {
    SetData(ALeft, ATop, AItemNo, AFromNewLine);
    SetSize(AWidth, AHeight);
  }
  virtual ~TRVDrawLineInfo() = default;

  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  int32_t ItemNo = 0;
  int32_t Offs = 0;    // 1-based first character of a text run; 0 for non-text items
  int32_t Length = 0;  // characters of the run; 0 for non-text items
  bool FromNewLine = false;
  bool FromNewPara = false;
  bool FloatingAboveUsed = false;

  virtual int GetSpaceAtLeft() const { return 0; }
  virtual void SetSpaceAtLeft(int) {}
  virtual int GetExtraSpaceAbove() const { return 0; }
  virtual void SetExtraSpaceAbove(int) {}
  virtual int GetExtraSpaceBelow() const { return 0; }
  virtual void SetExtraSpaceBelow(int) {}
  virtual int GetObjectHeight() const { return Height; }
  virtual int GetObjectLeft() const { return Left; }
  virtual int GetObjectTop() const { return Top; }
  virtual int GetObjectWidth() const { return Width; }
  virtual int GetTextWidth() const { return Width; }
  virtual int GetSpaceCount() const { return 0; }
  // The class's code in layout streams.
  virtual int TypeCode() const { return 0; }
  virtual int GetLeftNoExpandIndex() const { return 0; }
  virtual int GetRightNoExpandIndex() const { return 0; }
  virtual void SetLeftNoExpandIndex(int) {}
  virtual void SetRightNoExpandIndex(int) {}
  virtual void SetSpaceCount(int) {}
  virtual void SetTextWidth(int) {}
  void SetData(int ALeft, int ATop, int AItemNo, bool AFromNewLine) {
    Left = ALeft;
    Top = ATop;
    ItemNo = AItemNo;
    FromNewLine = AFromNewLine;
  }
  void SetSize(int AWidth, int AHeight) {
    Width = AWidth;
    Height = AHeight;
  }
  // Page splitting belongs to the paginated draw items: these never split.
  virtual bool InitSplit(const TRVScreenAndDevice& /*sad*/, bool /*IgnorePageBreaks*/) { return false; }
  virtual bool CanSplitFirst(int /*Y*/, const TRVScreenAndDevice& /*sad*/, bool /*FirstOnPage*/,
                             bool /*PageHasFootnotes*/, bool /*FootnotesChangeHeight*/, bool /*IgnorePageBreaks*/) {
    return false;
  }
  virtual bool SplitAt(int /*Y*/, const TRVScreenAndDevice& /*sad*/, bool /*FirstOnPage*/,
                       std::vector<TCustomRVData*>* /*FootnoteRVDataList*/, int& /*MaxHeight*/,
                       bool /*FootnotesChangeHeight*/, bool /*IgnorePageBreaks*/) {
    return false;
  }

  // The type code, then the field block.
  void SaveToStream(rtl::Stream& Stream) const;
  // The field block only.
  void LoadFromStream(rtl::Stream& Stream);

 protected:
  virtual void WriteFields(rtl::Stream& Stream) const;
  virtual void ReadFields(rtl::Stream& Stream);
};

class TRVJustifyDrawLineInfo : public TRVDrawLineInfo {
 public:
  using TRVDrawLineInfo::TRVDrawLineInfo;
  int32_t FTextWidth = 0;
  int32_t FSpaceCount = 0;  // -100: expanded by distribution over every character
  int32_t FLeftNoExpandIndex = 0, FRightNoExpandIndex = 0;
  int MarkerOffset() const { return FTextWidth; }
  void SetMarkerOffset(int v) { FTextWidth = v; }
  int GetTextWidth() const override { return FTextWidth; }
  int GetSpaceCount() const override { return FSpaceCount; }
  int TypeCode() const override { return 1; }
  int GetLeftNoExpandIndex() const override { return FLeftNoExpandIndex; }
  int GetRightNoExpandIndex() const override { return FRightNoExpandIndex; }
  void SetLeftNoExpandIndex(int v) override { FLeftNoExpandIndex = v; }
  void SetRightNoExpandIndex(int v) override { FRightNoExpandIndex = v; }
  void SetSpaceCount(int v) override { FSpaceCount = v; }
  void SetTextWidth(int v) override { FTextWidth = v; }

 protected:
  void WriteFields(rtl::Stream& Stream) const override;
  void ReadFields(rtl::Stream& Stream) override;
};

class TRVSimpleLineHeightDrawLineInfo : public TRVJustifyDrawLineInfo {
 public:
  using TRVJustifyDrawLineInfo::TRVJustifyDrawLineInfo;
  int32_t FExtraSpaceBelow = 0;
  int GetExtraSpaceBelow() const override { return FExtraSpaceBelow; }
  void SetExtraSpaceBelow(int v) override { FExtraSpaceBelow = v; }
  int TypeCode() const override { return 2; }

 protected:
  void WriteFields(rtl::Stream& Stream) const override;
  void ReadFields(rtl::Stream& Stream) override;
};

class TRVComplexLineHeightDrawLineInfo : public TRVSimpleLineHeightDrawLineInfo {
 public:
  using TRVSimpleLineHeightDrawLineInfo::TRVSimpleLineHeightDrawLineInfo;
  int32_t FExtraSpaceAbove = 0;  // negative for an exact line height
  int GetExtraSpaceAbove() const override { return FExtraSpaceAbove; }
  void SetExtraSpaceAbove(int v) override { FExtraSpaceAbove = v; }
  int TypeCode() const override { return 3; }

 protected:
  void WriteFields(rtl::Stream& Stream) const override;
  void ReadFields(rtl::Stream& Stream) override;
};

enum TRVDItemFloatingType : uint8_t { rvdifLeft, rvdifRight };

class TRVFloatingDrawLineInfo : public TRVComplexLineHeightDrawLineInfo {
 public:
  using TRVComplexLineHeightDrawLineInfo::TRVComplexLineHeightDrawLineInfo;
  int32_t FloatLeft = 0, FloatTop = 0, FloatWidth = 0, FloatHeight = 0;
  TRVDItemFloatingType FloatType = rvdifLeft;
  int64_t FloatBottom() const { return int64_t{FloatTop} + FloatHeight; }
  int64_t FloatRight() const { return int64_t{FloatLeft} + FloatWidth; }
  int GetObjectHeight() const override { return FloatHeight; }
  int GetObjectLeft() const override { return FloatLeft; }
  int GetObjectTop() const override { return FloatTop; }
  int GetObjectWidth() const override { return FloatWidth; }
  int TypeCode() const override { return 4; }

 protected:
  void WriteFields(rtl::Stream& Stream) const override;
  void ReadFields(rtl::Stream& Stream) override;
};

// The draw items of a formatted document. It owns them. Partial reformatting
// marks a range (its draw items freed, their slots empty), inserts new draw
// items into it and removes what stays empty.
class TRVDrawLines {
 public:
  TRVDrawLines() = default;
  ~TRVDrawLines();
  TRVDrawLines(const TRVDrawLines&) = delete;
  TRVDrawLines& operator=(const TRVDrawLines&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  TRVDrawLineInfo* operator[](int Index) const { return items_[static_cast<size_t>(Index)]; }
  TRVDrawLineInfo* GetItem(int Index) const { return (*this)[Index]; }
  void Add(std::unique_ptr<TRVDrawLineInfo> Item) { items_.push_back(Item.release()); }
  void Clear();
  int StartDeletedIndex() const { return startDeleted_; }
  int DeletedCount() const { return deletedCount_; }

  void MarkForDelete(int Index1, int Index2);
  // Inside a marked range only at its start (EAssertionFailed otherwise).
  void Insert(int Index, std::unique_ptr<TRVDrawLineInfo> Item);
  // While a range is marked, only the draw item just before it (the last
  // one inserted) can be deleted: its slot joins the range.
  void Delete(int Index);
  void DeleteMarked();

  // The raw text of a text draw item (whole run, from a 1-based start, or a
  // piece of it cut at the run's end), in the item's raw form.
  void GetString(int Index, const TRVItemList& AItems, std::string& S) const;
  void GetRightString(int Index, const TRVItemList& AItems, std::string& S, int AStartIndex) const;
  void GetSubString(int Index, const TRVItemList& AItems, std::string& S, int AStartIndex, int ALength) const;

  // Count, (type code, field block[, the item's formatting]) a draw item, -2.
  void SaveToStream(rtl::Stream& Stream, const TRVItemList& AItems) const;
  void LoadFromStream(rtl::Stream& Stream, const TRVItemList& AItems);

  // The first floating draw item before Index (not before MinIndex) whose
  // box reaches the line's top, walking back over lines placed beside
  // earlier boxes; -1 when none.
  int FindFirstFloatingAboveDrawItem(int Index, int MinIndex, int Bottom, bool UseBottom) const;
  void AssignFloatingAboveDrawItem(int DItemNo, std::vector<int>& ResultList) const;
  void AssignFloatingCrossingY(int Y, int DItemNo, std::vector<int>& ResultList) const;

 private:
  std::vector<TRVDrawLineInfo*> items_;
  int startDeleted_ = -1;
  int deletedCount_ = 0;
};

// The floating boxes that may still reach later lines (borrowed from the
// draw-item list).
class TRVFloatingDrawItems {
 public:
  std::vector<TRVFloatingDrawLineInfo*> Items;
  void RemoveNonOverlapping(int Y);
  // The lowest box bottom; 0 without boxes.
  int64_t GetFloatBottom() const;
  // Narrows a line (LeftIndent: its absolute left X, LineWidth) beside the
  // boxes that reach Y, or moves Y below boxes until MinWidth fits; a clear
  // flag moves it below every box of that side not in ClearIgnore. With
  // AllowDelete the boxes that end above the line leave the list.
  void AdjustLineSize(int MinLeftIndent, int MinWidth, int MaxRightSide, int& Y, int& LeftIndent, int& LineWidth,
                      bool AllowDelete, bool ClearLeft, bool ClearRight,
                      const std::vector<TRVFloatingDrawLineInfo*>* ClearIgnore);
};

}  // namespace richtext
