#pragma once
// An object stream: many objects packed into the decoded data of one stream
// object, found through a header of (object number, offset) pairs.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/core/objects.h"
#include "pdf/core/streams.h"
#include "platform/rtl/streams.h"

namespace pdf {

class TgtPDXRef;
class TgtPDStream;
class TgtPDParser;

class TgtObjectStream {
 public:
  // Reads object AObjStreamNum through the table: its header and its decoded
  // data. A malformed one (not a stream, N or First wrong, a header that is
  // not N pairs of non-negative numbers with offsets in order) holds no
  // objects.
  // ABuffer: room to decode into (a dropped stream's), else empty.
  TgtObjectStream(TgtPDXRef* AXRef, int32_t AObjStreamNum, std::string ABuffer = {});
  // Over a stream object already read (the repair scan's).
  TgtObjectStream(TgtPDXRef* AXRef, int32_t AObjStreamNum, TgtPDStream& AStream);
  ~TgtObjectStream();
  TgtObjectStream(const TgtObjectStream&) = delete;
  TgtObjectStream& operator=(const TgtObjectStream&) = delete;

  // A new object, the caller's: the one at that index, parsed from its own
  // window of the data. When the header gives that index another number (or
  // the index is outside), the first member of that number; a TgtPDError
  // when there is none. The data is kept and each object is parsed when
  // asked for, which gives the same objects as parsing them all at once.
  TgtPDObjectPtr GetObject(int32_t AObjectIndex, int32_t AObjNumber);
  int32_t GetObjStrNum() const { return FObjStrNum; }
  int32_t Count() const { return static_cast<int32_t>(FObjNumbers.size()); }
  int32_t ObjectNumberAt(int32_t AIndex) const { return FObjNumbers[static_cast<size_t>(AIndex)].first; }
  // The memory the decoded bytes hold.
  int64_t Bytes() const { return static_cast<int64_t>(FData.Bytes().capacity()); }
  // The decoded bytes, for another stream to decode into; this one holds no
  // objects then. Never while an object of it is being read.
  std::string TakeBuffer();
  // Every member has been handed out once: the document keeps what it
  // fetched, so the data is unlikely to be asked for again.
  bool AllHandedOut() const { return FNotHandedOut == 0 && !FObjNumbers.empty(); }

 private:
  void Read(TgtPDStream& AStream, std::string ABuffer);

  TgtPDXRef* FXRef;
  int32_t FObjStrNum;
  int64_t FFirst = 0;
  rtl::MemoryStream FData;
  TgtStreamRef FBase;  // a file stream over FData; windows are its sub-streams
  // One parser for every object, over one window moved to each object's
  // bytes in turn (made at the first object; the window is the parser's).
  std::unique_ptr<TgtPDParser> FParser;
  TgtFileStream* FWindow = nullptr;
  bool FParsing = false;
  std::vector<std::pair<int32_t, int64_t>> FObjNumbers;  // number, offset after First
  std::vector<bool> FHandedOut;                          // by index
  size_t FNotHandedOut = 0;
};

}  // namespace pdf
