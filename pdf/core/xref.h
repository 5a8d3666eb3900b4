#pragma once
// The cross-reference table's entries: where each object number of a file
// lives. The writer's table collects the offsets of the objects it writes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/objects.h"

namespace pdf {

class TgtPDBaseDoc;
class TgtBaseStream;

enum TgtPDXRefEntrytype : uint8_t { xeFree, xeUnCompressed, xeCompressed };

// A small value: the table holds its entries in one vector, eight bytes
// each (a joined file has hundreds of thousands).
class TgtPDXRefEntry {
 public:
  // The default entry: free, offset all bits set (not yet filled), 65535.
  TgtPDXRefEntry() = default;
  TgtPDXRefEntry(uint32_t AOffset, uint32_t AGenNum, TgtPDXRefEntrytype AEntryType)
      : FOffset(AOffset), FGenNum(Clamp(AGenNum)), FEntryType(AEntryType) {}

  // For an entry in an object stream: that stream's object number.
  uint32_t GetOffset() const { return FOffset; }
  void SetOffset(uint32_t Value) { FOffset = Value; }
  // At most 65535. For an entry in an object stream: the index inside it.
  uint32_t GetGenNum() const { return FGenNum; }
  void SetGenNum(uint32_t Value) { FGenNum = Clamp(Value); }
  TgtPDXRefEntrytype GetEntryType() const { return FEntryType; }
  void SetEntryType(TgtPDXRefEntrytype Value) { FEntryType = Value; }
  bool IsFilled() const { return FOffset != 0xFFFFFFFFu; }

 private:
  static uint16_t Clamp(uint32_t Value) { return static_cast<uint16_t>(Value < 65535 ? Value : 65535); }
  uint32_t FOffset = 0xFFFFFFFFu;
  uint16_t FGenNum = 65535;
  TgtPDXRefEntrytype FEntryType = xeFree;
};
static_assert(sizeof(TgtPDXRefEntry) == 8);

class TgtPDDictionary;
class TgtPDFFaultTolerance;
class TgtObjectStream;
class TgtPDParser;
class TgtPDStream;

// Binds a value read without a document, and everything inside it, to Doc
// so that its references resolve through Doc.
void BindToDoc(TgtPDBaseObject* Value, TgtPDBaseDoc* Doc);

// The reader's table maps every object number of a file to where the object
// lives and fetches objects on demand; the writer's collects the offsets of
// the objects it writes. Entry n sits at index n + StartObjectNumber.
class TgtPDXRef : public TgtObject {
 public:
  // AStream (the whole file for a reader) is not owned and may be null for a
  // writer's table.
  TgtPDXRef(TgtPDBaseDoc* AParentDoc, TgtBaseStream* AStream);
  ~TgtPDXRef() override;
  TgtPDXRef(const TgtPDXRef&) = delete;
  TgtPDXRef& operator=(const TgtPDXRef&) = delete;

  // Reads the newest section and the chain behind it (Prev, XRefStm); a
  // section that cannot be read leaves Ok() false and the table rebuilt from
  // a scan of the file. Returns Ok().
  bool GenerateTable();
  // The offset of the newest section, computed once; an empty file raises
  // ExInvalidPDFFile.
  int64_t GetStartXref();
  // A new object owned by the caller, a TgtPDError, or nullptr when the
  // object cannot be read even after a rebuild. No stream raises
  // ExInvalidStream. An object already being fetched (a /Length naming its
  // own object, an object stream inside itself) gives a TgtPDError.
  TgtPDObjectPtr Fetch(int32_t ANum);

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

  // The writer's table: writes itself at Stream's position and keeps that
  // offset as its GetStartXref. A complete file lists every number from
  // StartObjectNumber to LastObjectNumber; an update lists entry 0 and
  // exactly the objects written, one subsection per run of numbers, or, when
  // an update of a file with cross-reference streams is signed, a
  // cross-reference stream numbered Size - 1 that also carries the trailer.
  // Size is the value the trailer's /Size takes.
  void SaveToStream(TgtStream* Stream, int32_t Size);
  // The numbers an update lists besides 0: the filled entries.
  std::vector<int32_t> WrittenNumbers() const;

  // The newest trailer (or cross-reference stream dictionary), owned by the
  // table; nullptr when none could be found.
  TgtPDDictionary* GetTrailorDict() const { return FTrailerDict.get(); }
  int32_t GetLastObjectNumber() const { return FLastObjectNumber; }
  void SetLastObjectNumber(int32_t Value) { FLastObjectNumber = Value; }
  int32_t GetStartObjectNumber() const { return FStartObjectNumber; }
  void SetStartObjectNumber(int32_t Value) { FStartObjectNumber = Value; }
  bool Changed() const { return FChanged; }
  bool Ok() const { return FOk; }
  bool WriteAsStream() const { return FWriteAsStream; }
  // A rebuild from a scan of the file has been attempted.
  bool Rebuilt() const { return FRebuilt; }
  TgtPDBaseDoc* GetParentDoc() const { return FParentDoc; }
  TgtBaseStream* GetStream() const { return FStream; }
  // The most entries a table over this file may hold: hostile sizes and
  // object numbers are refused before anything is allocated.
  int64_t MaxEntries() const;

 private:
  friend class TgtPDFFaultTolerance;
  friend class TgtObjectStream;

  // A parser over the file from Offset; with ABound the objects bind to the
  // document, else an indirect /Length counts as wrong.
  std::unique_ptr<TgtPDParser> ParserAt(int64_t Offset, bool ABound);
  bool ReadSection(int64_t Offset, int64_t& Next);
  bool ReadXRefTable(TgtPDParser& Parser, int64_t& Next);
  // The /Prev of a section's trailer: true with Next set when there is one.
  bool NextSection(const TgtPDDictionary& Dict, int64_t& Next);
  bool ReadXRefStream(TgtPDStream& Stream, int64_t& Next);
  bool ReadXRefStreamRows(const std::string& Data, size_t& Pos, const int (&W)[3], int64_t First, int64_t Count);
  // Grows the table to hold First + Count entries (doubling); false when
  // that breaks a bound.
  bool Grow(int64_t First, int64_t Count);
  void KeepTrailer(const TgtPDDictionary& Dict);
  void RebuildTable();
  TgtPDObjectPtr FetchUncompressed(int32_t ANum, const TgtPDXRefEntry& Entry);
  TgtPDObjectPtr FetchCompressed(int32_t ANum, const TgtPDXRefEntry& Entry);
  // The decoded object stream of that number, from the cache or read now.
  std::shared_ptr<TgtObjectStream> OpenObjectStream(int32_t ANum);
  // Takes the cached stream at that place out of the cache; its buffer is
  // kept for the next stream when nothing else holds it.
  void DropObjectStream(size_t AIndex);

  std::vector<TgtPDXRefEntry> FEntries;
  TgtBaseStream* FStream;  // not owned
  TgtPDBaseDoc* FParentDoc;
  std::unique_ptr<TgtPDDictionary> FTrailerDict;
  std::unique_ptr<TgtPDFFaultTolerance> FPDFFixer;
  int64_t FStartXref = 0;
  int32_t FStartObjectNumber = 0;
  int32_t FLastObjectNumber = 0;
  int32_t FXRefEntriesCount = 0;
  bool FChanged = false;
  bool FOk = true;
  bool FWriteAsStream = false;
  bool FRebuilt = false;
  bool FReadingSections = false;
  std::vector<int64_t> FSectionsRead;  // offsets, to stop Prev and XRefStm loops
  std::vector<int32_t> FFetching;      // numbers being fetched, innermost last
  // Decoded object streams, newest use last, kept up to a byte bound.
  std::vector<std::shared_ptr<TgtObjectStream>> FObjectStreams;
  int64_t FObjectStreamBytes = 0;
  std::string FSpareBuffer;  // a dropped stream's, to decode the next into
};

}  // namespace pdf
