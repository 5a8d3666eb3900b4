#pragma once
// Reading CMap programs (the PostScript-syntax files and streams that map
// character codes to CIDs or to Unicode): a small tokenizer and a parser that
// keeps the cidrange/bfrange and cidchar/bfchar mappings in lists. It is not a
// PostScript interpreter: codes of one or two bytes, and the codespace
// ranges themselves are not read (a range whose end is written with two
// hexadecimal digits marks single-byte codes instead). A program that names
// another CMap with "usecmap" reports the name; whoever finds that CMap adds
// its mappings with Inherit.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/streams.h"

namespace pdf {

class TgtPSTokenizer {
 public:
  static constexpr int kBlockSize = 1024;
  static constexpr size_t kMaxToken = 256;

  // Reads from the stream's current position; the stream is borrowed.
  explicit TgtPSTokenizer(rtl::Stream* Stream) : FStream(Stream) {}

  // The next token, or false at the end of the data. White space and
  // comments are skipped; a token keeps at most kMaxToken characters.
  bool GetNextToken(std::string& Token);

 private:
  // The byte `ahead` places after the read position, -1 past the end.
  int ByteAt(int ahead);
  // The next byte without consuming it; a zero byte followed by a non-zero
  // one is passed over (text written as UTF-16).
  int Peek() {
    // Within the block and not a zero byte: nothing to skip or refill.
    if (FCurrentIndex >= 0 && FCurrentIndex < FCount && FBuffer[FCurrentIndex] != 0) return FBuffer[FCurrentIndex];
    return PeekSlow();
  }
  int PeekSlow();
  void Advance() { ++FCurrentIndex; }
  bool Refill();

  rtl::Stream* FStream;
  uint8_t FBuffer[kBlockSize];
  int32_t FCount = 0;         // bytes in the block
  int32_t FCurrentIndex = 0;  // next position in the block; -1 at the end of the data
  int64_t FBufferIndex = 0;   // stream position of the block
};

struct TgtCIDRange {
  uint32_t CIDStart;  // first source code
  uint32_t CIDEnd;    // last source code
  uint32_t Code;      // destination of CIDStart: a CID or a Unicode value
};

struct TgtCIDCode {
  uint32_t CID;   // source code
  uint32_t Code;  // destination
};

class TgtPDCMapParser {
 public:
  // Parses the whole program at once; the stream is needed only during the
  // call. A malformed number raises rtl::ConvertError.
  explicit TgtPDCMapParser(rtl::Stream* Stream);

  const std::string& Registry() const { return FRegistry; }
  const std::string& Ordering() const { return FOrdering; }
  const std::string& Supplement() const { return FSupplement; }
  uint8_t WMode() const { return FWMode; }
  // The CMap named before "usecmap", empty when none.
  const std::string& UseCMap() const { return FUseCMap; }
  // Takes the mappings of the CMap that UseCMap names beneath this
  // program's own, which win where both map a code; the collection comes
  // from Base when the program names none.
  void Inherit(const TgtPDCMapParser& Base);
  int32_t CIDCount() const { return static_cast<int32_t>(FCIDList.size()); }
  int32_t CodeCount() const { return static_cast<int32_t>(FCodeList.size()); }
  const std::vector<TgtCIDRange>& CIDList() const { return FCIDList; }
  const std::vector<TgtCIDCode>& CodeList() const { return FCodeList; }

  // The destination of a code: the last single mapping of that code, else
  // GetCIDFromRanges; -1 when none.
  int64_t LookUpCID(uint32_t Code) const;
  // Through the last range holding the code; -1 when none.
  int64_t GetCIDFromRanges(uint32_t Code) const;
  bool IsSingleByteCodeRange(uint32_t Code) const;

 private:
  void ReadRangeBlock(TgtPSTokenizer& tokens);
  void ReadSingleBlock(TgtPSTokenizer& tokens);
  // Builds the lookup indexes once the lists are complete.
  void BuildIndexes();

  std::string FOrdering, FRegistry, FSupplement;
  std::string FUseCMap;
  uint8_t FWMode = 0;
  std::vector<TgtCIDRange> FCIDList;
  std::vector<TgtCIDRange> FCodeSpaceRangeList;  // single-byte code ranges
  std::vector<TgtCIDCode> FCodeList;
  bool FEndCMAP = false;
  uint32_t FSingleByteRangeStart = 0, FSingleByteRangeEnd = 0;

  // The ranges flattened into disjoint segments, each answering through the
  // last range of FCIDList that covers it; and the single mappings sorted by
  // code, the last one of a code kept.
  struct Segment {
    uint64_t start, end;  // end exclusive
    uint32_t range;       // index into FCIDList
  };
  std::vector<Segment> segments_;
  std::vector<TgtCIDCode> codes_;
};

}  // namespace pdf
