#pragma once
// JBIG2 Huffman tables (T.88 Annex B): code assignment, a decoding tree,
// the fifteen standard tables (built once per process) and tables carried
// by tables segments (type 53).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/filters/jbig2/arithmetic.h"
#include "pdf/filters/jbig2/segments.h"

namespace pdf {

// One table line. A range length of -1 marks the out-of-band line.
struct TgtCode {
  int32_t FPrefixlength = 0;
  int32_t FRangelen = 0;
  int32_t FRangelow = 0;
  bool FIslowerrange = false;
  int32_t FCode = -1;  // assigned by InitTree
};

class TgtNode {
 public:
  virtual ~TgtNode() = default;
  // One value, or kJBIG2OOB; raises TgtJBIG2Exception at a missing branch.
  virtual int64_t Decode(TgtIOStream& Aiis) const = 0;
};

class TgtInternalNode : public TgtNode {
 public:
  explicit TgtInternalNode(int32_t ADepth = 0) : FDepth(ADepth) {}
  int64_t Decode(TgtIOStream& Aiis) const override;
  // Raises TgtJBIG2Exception "negative shifting is not possible" when the
  // line's code collides with another.
  void Append(const TgtCode& Ac);
  std::string ToString() const;

 private:
  int32_t FDepth;
  std::unique_ptr<TgtNode> FZero, FOne;
};

class TgtHuffmanTable {
 public:
  virtual ~TgtHuffmanTable() = default;
  // Assigns the code words (T.88 B.3) and builds the tree.
  virtual void InitTree(std::vector<TgtCode>& AcodeTable);
  int64_t Decode(TgtIOStream& Aiis) const { return FrootNode.Decode(Aiis); }
  std::string ToString() const { return FrootNode.ToString(); }
  static std::string CodeTableToString(const std::vector<TgtCode>& AcodeTable);

 protected:
  TgtInternalNode FrootNode{0};
};

// T.88 Table B.ANumber from its lines.
class TgtStandardTable : public TgtHuffmanTable {
 public:
  explicit TgtStandardTable(int ANumber);
};

// The lines of T.88 Table B.ANumber (1..15) with their code words assigned,
// for encoders of test data.
std::vector<TgtCode> StandardTableCodes(int ANumber);

// The fifteen standard tables, each built on its first request and kept for
// the process.
struct TgtStandardTables {
  // ANumber 1..15; raises TgtJBIG2Exception for any other.
  static const TgtHuffmanTable& GetTable(int ANumber);
};

// A table from a ready list of lines.
class TgtFixedSizeTable : public TgtHuffmanTable {
 public:
  explicit TgtFixedSizeTable(std::vector<TgtCode> ArunCodeTable);
};

// A tables segment (type 53): the header now, the lines by TgtEncodedTable.
class TgtTable : public TgtISegmentData {
 public:
  void Init(TgtSegmentHeader& AHeader, std::unique_ptr<TgtIOStream> AIOStream) override;
  TgtIOStream& GetSubInputStream() { return *FsubInputStream; }
  int32_t GetHtOOB() const { return FhtOutOfBand; }
  int32_t GetHtPS() const { return FhtPS; }
  int32_t GetHtRS() const { return FhtRS; }
  int32_t GetHtLow() const { return FhtLow; }
  int32_t GetHtHigh() const { return FhtHigh; }

 private:
  std::unique_ptr<TgtIOStream> FsubInputStream;
  int32_t FhtOutOfBand = 0, FhtPS = 0, FhtRS = 0, FhtLow = 0, FhtHigh = 0;
};

// The table a tables segment carries. Raises TgtJBIG2Exception when the
// lines do not form a usable table.
class TgtEncodedTable : public TgtHuffmanTable {
 public:
  explicit TgtEncodedTable(TgtTable& ATable);

 private:
  std::vector<TgtCode> ParseTable();
  TgtTable* FTable;
};

// The tables segments that AHeader refers to, in referred-to order.
std::vector<TgtTable*> ReferredTables(TgtSegmentHeader& AHeader);

// Hands out the referred-to tables one by one to the custom selections
// (selection value 3, or 1 for the one-bit selections) of a dictionary or
// text region. Raises TgtJBIG2Exception when a selection finds no table left.
class TgtCustomTables {
 public:
  explicit TgtCustomTables(TgtSegmentHeader* AHeader);
  // The next table, read from its segment afresh.
  const TgtHuffmanTable& Next();

 private:
  std::vector<TgtTable*> FTables;
  size_t FNext = 0;
  std::vector<std::unique_ptr<TgtHuffmanTable>> FBuilt;
};

}  // namespace pdf
