#pragma once
// The cross-reference table's entries: where each object number of a file
// lives. The writer's table collects the offsets of the objects it writes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf/core/object.h"

namespace pdf {

class TgtPDBaseDoc;
class TgtBaseStream;

enum TgtPDXRefEntrytype : uint8_t { xeFree, xeUnCompressed, xeCompressed };

// A small value: the table holds its entries in one vector.
class TgtPDXRefEntry {
 public:
  // The default entry: free, offset all bits set (not yet filled), 65535.
  TgtPDXRefEntry() = default;
  TgtPDXRefEntry(uint32_t AOffset, uint32_t AGenNum, TgtPDXRefEntrytype AEntryType)
      : FOffset(AOffset), FGenNum(AGenNum), FEntryType(AEntryType) {}

  // For an entry in an object stream: that stream's object number.
  uint32_t GetOffset() const { return FOffset; }
  void SetOffset(uint32_t Value) { FOffset = Value; }
  // At most 65535. For an entry in an object stream: the index inside it.
  uint32_t GetGenNum() const { return FGenNum < 65535 ? FGenNum : 65535; }
  void SetGenNum(uint32_t Value) { FGenNum = Value; }
  TgtPDXRefEntrytype GetEntryType() const { return FEntryType; }
  void SetEntryType(TgtPDXRefEntrytype Value) { FEntryType = Value; }
  bool IsFilled() const { return FOffset != 0xFFFFFFFFu; }

 private:
  uint32_t FOffset = 0xFFFFFFFFu;
  uint32_t FGenNum = 65535;
  TgtPDXRefEntrytype FEntryType = xeFree;
};

class TgtPDXRef : public TgtObject {
 public:
  TgtPDXRef(TgtPDBaseDoc* AParentDoc, TgtBaseStream* AStream) : FStream(AStream), FParentDoc(AParentDoc) {}

  int32_t GetSize() const { return static_cast<int32_t>(FEntries.size()); }
  // The entry at that index (no shift applied); nullptr outside the table.
  TgtPDXRefEntry* GetEntry(int32_t Index);
  bool IsEntryFree(int32_t Index) const;
  void AddEntry(const TgtPDXRefEntry& AEntry) { FEntries.push_back(AEntry); }
  // Default entries until the table holds TillCount.
  void AddDefaultEntries(int32_t TillCount);
  // Copies Value into the entry at Index, first growing the table to
  // Index + 512 entries when Index is beyond it; marks the table changed.
  // A negative Index changes nothing.
  void SetEntry(int32_t Index, const TgtPDXRefEntry& Value);

  int32_t GetLastObjectNumber() const { return FLastObjectNumber; }
  void SetLastObjectNumber(int32_t Value) { FLastObjectNumber = Value; }
  int32_t GetStartObjectNumber() const { return FStartObjectNumber; }
  void SetStartObjectNumber(int32_t Value) { FStartObjectNumber = Value; }
  bool Changed() const { return FChanged; }
  TgtPDBaseDoc* GetParentDoc() const { return FParentDoc; }
  TgtBaseStream* GetStream() const { return FStream; }

 private:
  std::vector<TgtPDXRefEntry> FEntries;
  TgtBaseStream* FStream;  // not owned
  TgtPDBaseDoc* FParentDoc;
  int32_t FStartObjectNumber = 0;
  int32_t FLastObjectNumber = 0;
  bool FChanged = false;
};

}  // namespace pdf
