#include "pdf/core/object_stream.h"

#include "pdf/core/exceptions.h"
#include "pdf/core/parser.h"
#include "pdf/core/pd_stream.h"
#include "pdf/core/xref.h"
#include "pdf/filters/filter_stream.h"

namespace pdf {

namespace {

// The whole decoded stream into Out, reusing its room: the streams of a
// large file are decoded one after another into the buffers of those that
// left the cache, rather than into fresh memory each. As ReadWholeStream:
// ExOutofMemory past kMaxWholeStream bytes.
void ReadAllInto(TgtStream& AStream, std::string& Out) {
  constexpr size_t kFirst = size_t{16} << 10;
  size_t used = 0;
  Out.resize(std::min(std::max(Out.capacity(), kFirst), kMaxWholeStream + 1));
  for (;;) {
    if (used == Out.size()) {
      if (used > kMaxWholeStream) throw ExOutofMemory();
      try {
        Out.resize(std::min(2 * used, kMaxWholeStream + 1));
      } catch (const std::bad_alloc&) {
        throw ExOutofMemory();
      }
    }
    const size_t want = std::min<size_t>(Out.size() - used, UINT32_MAX);
    const uint32_t got = AStream.Read(reinterpret_cast<uint8_t*>(Out.data() + used), static_cast<uint32_t>(want));
    used += got;
    if (got < want) break;
  }
  if (used > kMaxWholeStream) throw ExOutofMemory();
  Out.resize(used);
  ReleaseDecodeBuffers(&AStream);
}

}  // namespace

TgtObjectStream::TgtObjectStream(TgtPDXRef* AXRef, int32_t AObjStreamNum, std::string ABuffer)
    : FXRef(AXRef), FObjStrNum(AObjStreamNum) {
  // Only an object stream stored in the file body holds objects: one listed
  // inside an object stream (itself, or another pointing back) does not.
  const TgtPDXRefEntry* e = AXRef->GetEntry(AObjStreamNum + AXRef->GetStartObjectNumber());
  if (AObjStreamNum < 0 || !e || e->GetEntryType() != xeUnCompressed) return;
  TgtPDObjectPtr o = AXRef->Fetch(AObjStreamNum);
  if (o && o->IsStream()) Read(static_cast<TgtPDStream&>(*o), std::move(ABuffer));
}

TgtObjectStream::TgtObjectStream(TgtPDXRef* AXRef, int32_t AObjStreamNum, TgtPDStream& AStream)
    : FXRef(AXRef), FObjStrNum(AObjStreamNum) {
  Read(AStream, {});
}

TgtObjectStream::~TgtObjectStream() {
  FParser.reset();  // its window and the base before the data under them
  FBase.reset();
}

std::string TgtObjectStream::TakeBuffer() {
  FParser.reset();
  FWindow = nullptr;
  FBase.reset();
  FObjNumbers.clear();
  FHandedOut.clear();
  FNotHandedOut = 0;
  return FData.TakeBytes();
}

void TgtObjectStream::Read(TgtPDStream& AStream, std::string ABuffer) {
  const TgtPDDictionary* dict = AStream.GetDict();
  if (!dict) return;
  const TgtPDBaseObject* n = dict->LookUp("N");
  const TgtPDBaseObject* first = dict->LookUp("First");
  if (!n || !n->IsInteger() || !first || !first->IsInteger()) return;
  const int64_t count = static_cast<const TgtPDInteger*>(n)->GetValue();
  FFirst = static_cast<const TgtPDInteger*>(first)->GetValue();
  if (count <= 0 || FFirst < 0) return;
  try {
    AStream.Reset();
    ReadAllInto(*AStream.GetStream(), ABuffer);
    FData = rtl::MemoryStream(std::move(ABuffer));
  } catch (const std::exception&) {
    return;
  }
  const int64_t size = FData.Size();
  // Each pair takes at least 4 bytes of the header: a larger N is a lie,
  // refused before anything is reserved for it.
  if (FFirst > size || count > FFirst / 4 + 1) {
    FData.Clear();
    return;
  }
  FBase.reset(new TgtFileStream(FData, 0, size, false));
  std::vector<std::pair<int32_t, int64_t>> pairs;
  pairs.reserve(static_cast<size_t>(count));
  {
    TgtPDLexer lexer(static_cast<TgtBaseStream*>(FBase.get())->MakeSubStream(0, FFirst, true), true);
    int64_t last = 0;
    TgtPDToken num, off;
    for (int64_t i = 0; i < count; ++i) {
      lexer.Next(num);
      lexer.Next(off);
      if (num.kind != otInteger || off.kind != otInteger) break;
      const int64_t v = num.integer;
      const int64_t o = off.integer;
      if (v < 0 || o < last) break;
      last = o;
      pairs.emplace_back(static_cast<int32_t>(v), o);
    }
  }
  if (static_cast<int64_t>(pairs.size()) != count) {
    FBase.reset();
    FData.Clear();
    return;
  }
  FObjNumbers = std::move(pairs);
  FHandedOut.assign(FObjNumbers.size(), false);
  FNotHandedOut = FObjNumbers.size();
}

TgtPDObjectPtr TgtObjectStream::GetObject(int32_t AObjectIndex, int32_t AObjNumber) {
  if (AObjectIndex < 0 || AObjectIndex >= Count() || FObjNumbers[static_cast<size_t>(AObjectIndex)].first != AObjNumber) {
    // A wrong index loses an object the header does list: look it up by
    // number then.
    AObjectIndex = -1;
    for (int32_t i = 0; i < Count() && AObjectIndex < 0; ++i)
      if (FObjNumbers[static_cast<size_t>(i)].first == AObjNumber) AObjectIndex = i;
    if (AObjectIndex < 0) return std::make_unique<TgtPDError>();
  }
  const int64_t size = FData.Size();
  const int64_t start = std::min(FFirst + FObjNumbers[static_cast<size_t>(AObjectIndex)].second, size);
  const int64_t end = AObjectIndex + 1 < Count()
                          ? std::min(FFirst + FObjNumbers[static_cast<size_t>(AObjectIndex) + 1].second, size)
                          : size;
  auto* base = static_cast<TgtBaseStream*>(FBase.get());
  TgtPDObjectPtr o;
  if (FParsing) {
    // Asked again while an object is being read: a parser of its own.
    TgtPDParser parser(FXRef, new TgtPDLexer(base->MakeSubStream(start, end - start, true), true), false);
    o = parser.GetObject();
  } else {
    // The window ends where the next object begins, as a sub-stream of its
    // own would: a damaged object does not read into the next one.
    if (!FParser) {
      FWindow = static_cast<TgtFileStream*>(base->MakeSubStream(start, end - start, true));
      FParser = std::make_unique<TgtPDParser>(FXRef, new TgtPDLexer(FWindow, true), false);
    } else {
      FWindow->SetRange(start, end - start, true);
      FParser->Restart();
    }
    FParsing = true;
    try {
      o = FParser->GetObject();
    } catch (...) {
      FParsing = false;
      throw;
    }
    FParsing = false;
  }
  if (!FHandedOut[static_cast<size_t>(AObjectIndex)]) {
    FHandedOut[static_cast<size_t>(AObjectIndex)] = true;
    --FNotHandedOut;
  }
  if (o->IsCommand() || o->IsEOF()) return std::make_unique<TgtPDNull>();
  return o;
}

}  // namespace pdf
