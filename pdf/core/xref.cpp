#include "pdf/core/xref.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <string_view>

#include "pdf/core/containers.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/fault_tolerance.h"
#include "pdf/core/gt_methods.h"
#include "pdf/core/object_stream.h"
#include "pdf/core/parser.h"
#include "pdf/core/pd_stream.h"
#include "pdf/filters/filter_stream.h"

namespace pdf {

namespace {

// Decoded object streams kept at once; a traversal that alternates between
// streams would otherwise inflate them again and again. Tens of streams of a
// usual size: the document keeps every object it fetched, so a stream is
// inflated again only for a member not asked for before, while a larger
// bound keeps megabytes of a large file's data that are never read again.
constexpr int64_t kObjectStreamCacheBytes = int64_t{2} << 20;

bool IsWordByte(int c) { return std::isalnum(c) != 0; }

// The offset in Bytes of the last "startxref" standing as a word, letters in
// any case; npos when none.
size_t FindLastStartxref(std::string_view Bytes) {
  static constexpr std::string_view kWord = "startxref";
  size_t found = std::string_view::npos;
  for (size_t i = 0; i + kWord.size() <= Bytes.size(); ++i) {
    size_t k = 0;
    while (k < kWord.size() && std::tolower(static_cast<unsigned char>(Bytes[i + k])) == kWord[k]) ++k;
    if (k < kWord.size()) continue;
    const bool before = i == 0 || !IsWordByte(static_cast<unsigned char>(Bytes[i - 1]));
    const bool after = i + k == Bytes.size() || !IsWordByte(static_cast<unsigned char>(Bytes[i + k]));
    if (before && after) found = i;
  }
  return found;
}

int64_t IntValue(const TgtPDBaseObject* o) { return static_cast<const TgtPDInteger*>(o)->GetValue(); }

}  // namespace

void BindToDoc(TgtPDBaseObject* o, TgtPDBaseDoc* Doc) {
  if (!o) return;
  if (o->IsDict()) {
    auto* d = static_cast<TgtPDDictionary*>(o);
    d->SetParentDoc(Doc);
    for (int32_t i = 0; i < d->GetLength(); ++i) BindToDoc(d->GetValueRefObj(i), Doc);
  } else if (o->IsArray()) {
    auto* a = static_cast<TgtPDArray*>(o);
    a->SetParentDoc(Doc);
    for (int32_t i = 0; i < a->GetLength(); ++i) BindToDoc(a->GetRefObj(i), Doc);
  } else if (o->IsStream()) {
    BindToDoc(static_cast<TgtPDStream*>(o)->GetDict(), Doc);
  }
}

TgtPDXRef::TgtPDXRef(TgtPDBaseDoc* AParentDoc, TgtBaseStream* AStream)
    : FStream(AStream), FParentDoc(AParentDoc), FPDFFixer(std::make_unique<TgtPDFFaultTolerance>()) {}

TgtPDXRef::~TgtPDXRef() = default;

TgtPDXRefEntry* TgtPDXRef::GetEntry(int32_t Index) {
  return Index >= 0 && Index < GetSize() ? &FEntries[static_cast<size_t>(Index)] : nullptr;
}

bool TgtPDXRef::IsEntryFree(int32_t Index) const {
  return Index >= 0 && Index < GetSize() && FEntries[static_cast<size_t>(Index)].GetEntryType() == xeFree;
}

void TgtPDXRef::AddDefaultEntries(int32_t TillCount) {
  if (TillCount > GetSize()) FEntries.resize(static_cast<size_t>(TillCount));
}

void TgtPDXRef::SetEntry(int32_t Index, const TgtPDXRefEntry& Value) {
  if (Index < 0) return;
  if (Index >= GetSize()) FEntries.resize(static_cast<size_t>(Index) + 512);
  FEntries[static_cast<size_t>(Index)] = Value;
  FChanged = true;
}

int64_t TgtPDXRef::MaxEntries() const {
  // Every object takes bytes of the file (a row, a header, a pair in an
  // object stream): a table larger than the file plus a margin is hostile.
  const int64_t size = FStream ? FStream->GetSize() : 0;
  return std::min<int64_t>(std::max<int64_t>(size, int64_t{1} << 20), std::numeric_limits<int32_t>::max() - 1);
}

// ---- finding the newest section ---------------------------------------------

namespace {

std::string ReadAt(TgtBaseStream* Stream, int64_t Offset, int64_t Count) {
  TgtStreamRef sub(Stream->MakeSubStream(Offset, Count, true));
  std::string bytes(static_cast<size_t>(Count), '\0');
  const uint32_t got = sub->Read(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(Count));
  bytes.resize(got);
  return bytes;
}

}  // namespace

int64_t TgtPDXRef::GetStartXref() {
  const int64_t size = FStream ? FStream->GetSize() : 0;
  if (size <= 0) throw ExInvalidPDFFile();
  if (FStartXref != 0) return FStartXref;
  constexpr int64_t kWindow = 1024, kStep = 994;  // windows overlap by 30 bytes
  const int64_t tailLength = std::min(size, kWindow);
  const std::string tail = ReadAt(FStream, size - tailLength, tailLength);
  // The last keyword of the tail: an update appended after a first
  // "startxref" within the last 1024 bytes is the newest.
  std::string window = tail;
  size_t at = FindLastStartxref(window);
  if (at == std::string::npos && tailLength == kWindow) {
    for (int64_t i = 2; i <= 1024 && i * kStep < size; ++i) {
      window = ReadAt(FStream, size - i * kStep, kWindow);
      at = FindLastStartxref(window);
      if (at != std::string::npos) break;
    }
  }
  if (at != std::string::npos) {
    const std::string value = gtMethods::ReadLineValue(window, static_cast<int>(at + 9 + 1));
    std::string_view v = value;
    while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
    FStartXref = gtMethods::StrToIntSafe(v);
  }
  if (FStartXref == 0) {
    const size_t x = tail.find("xref");
    if (x != std::string::npos) FStartXref = size - tailLength + static_cast<int64_t>(x);
  }
  return FStartXref;
}

// ---- reading the sections -----------------------------------------------------

std::unique_ptr<TgtPDParser> TgtPDXRef::ParserAt(int64_t Offset, bool ABound) {
  const int64_t size = FStream->GetSize();
  TgtBaseStream* sub = FStream->MakeSubStream(Offset, std::max<int64_t>(size - Offset, 0), false);
  return std::make_unique<TgtPDParser>(ABound ? this : nullptr, new TgtPDLexer(sub, true), true);
}

bool TgtPDXRef::GenerateTable() {
  FReadingSections = true;
  try {
    int64_t offset = GetStartXref();
    int64_t next = 0;
    while (ReadSection(offset, next)) offset = next;
  } catch (const ExInvalidPDFFile&) {
    FReadingSections = false;
    throw;
  } catch (const std::exception&) {
    FOk = false;  // a section that throws on the way counts as unreadable
  }
  FReadingSections = false;
  // A section that failed after a trailer was read leaves its objects
  // missing: rebuild then too, keeping that trailer if the scan finds none.
  // A trailer without /Root was cut short: the scan finds the catalog.
  if (!FTrailerDict || !FOk || !FTrailerDict->LookupRefObj("Root")) RebuildTable();
  return FOk;
}

bool TgtPDXRef::ReadSection(int64_t Offset, int64_t& Next) {
  if (Offset < 0 || Offset >= FStream->GetSize()) {
    FOk = false;
    return false;
  }
  // A chain that comes back to a section it read is damaged: the sections
  // it should have led to are missing, so the table is rebuilt.
  if (std::find(FSectionsRead.begin(), FSectionsRead.end(), Offset) != FSectionsRead.end()) {
    FOk = false;
    return false;
  }
  FSectionsRead.push_back(Offset);
  // Read unbound: an indirect /Length of a cross-reference stream is not
  // resolved (that would fetch through a table still being read).
  std::unique_ptr<TgtPDParser> parser = ParserAt(Offset, false);
  TgtPDObjectPtr first = parser->GetObject();
  bool more = false;
  if (first->IsCommand()) {
    // Any keyword opens a table ("xref" normally); "trailer" ends its rows.
    if (first->IsCommand("trailer")) parser = ParserAt(Offset, false);
    more = ReadXRefTable(*parser, Next);
  } else if (first->IsInteger()) {
    TgtPDObjectPtr gen = parser->GetObject();
    TgtPDObjectPtr obj = gen->IsInteger() ? parser->GetObject() : nullptr;
    TgtPDObjectPtr stream = obj && obj->IsCommand("obj") ? parser->GetObject() : nullptr;
    if (!stream || !stream->IsStream()) {
      FOk = false;
      return false;
    }
    more = ReadXRefStream(static_cast<TgtPDStream&>(*stream), Next);
  }
  if (FTrailerDict) BindToDoc(FTrailerDict.get(), FParentDoc);
  return more;
}

bool TgtPDXRef::Grow(int64_t First, int64_t Count) {
  const int64_t need = First + Count;
  if (need > MaxEntries()) return false;
  if (need <= GetSize()) return true;
  // A first section gets its size exactly (most files have one); later
  // ones at least double the table, so many small sections stay linear.
  const int64_t size = std::max<int64_t>(need, int64_t{GetSize()} * 2);
  AddDefaultEntries(static_cast<int32_t>(std::min(size, MaxEntries())));
  return true;
}

void TgtPDXRef::KeepTrailer(const TgtPDDictionary& Dict) {
  if (!FTrailerDict) FTrailerDict = Dict.CopyInOrder();
}

bool TgtPDXRef::NextSection(const TgtPDDictionary& Dict, int64_t& Next) {
  const TgtPDBaseObject* prev = Dict.LookupRefObj("Prev");
  if (!prev) return false;
  // A /Prev that is no offset breaks the chain: the older sections' objects
  // would go missing, so the section counts as failed (and the table is
  // rebuilt).
  if (!prev->IsInteger()) {
    FOk = false;
    return false;
  }
  Next = IntValue(prev);
  return true;
}

bool TgtPDXRef::ReadXRefTable(TgtPDParser& Parser, int64_t& Next) {
  const auto fail = [this] {
    FOk = false;
    return false;
  };
  const int64_t fileSize = FStream->GetSize();
  for (;;) {
    TgtPDObjectPtr t = Parser.GetObject();
    if (t->IsCommand("trailer")) break;
    if (t->IsCommand("xref")) continue;
    TgtPDObjectPtr c = Parser.GetObject();
    if (!t->IsInteger() || !c->IsInteger()) return fail();
    const int64_t first = IntValue(t.get()), count = IntValue(c.get());
    // Each row takes 20 bytes of the file (18 allowed for sloppy writers).
    if (first < 0 || count < 0 || count > (fileSize - Parser.GetObjectOffset()) / 18 + 1) return fail();
    if (!Grow(first, count)) return fail();
    if (first == 1 && FXRefEntriesCount == 0) FStartObjectNumber = 1;
    ++FXRefEntriesCount;
    if (first < FStartObjectNumber) FStartObjectNumber = static_cast<int32_t>(first);
    if (first + count > FLastObjectNumber) FLastObjectNumber = static_cast<int32_t>(first + count - 1);
    for (int64_t n = first; n < first + count; ++n) {
      TgtPDObjectPtr offset = Parser.GetObject();
      TgtPDObjectPtr gen = Parser.GetObject();
      TgtPDObjectPtr kind = Parser.GetObject();
      if (!offset->IsInteger() || !gen->IsInteger() || !(kind->IsCommand("n") || kind->IsCommand("f"))) return fail();
      TgtPDXRefEntry& e = FEntries[static_cast<size_t>(n)];
      if (e.IsFilled()) continue;  // a newer section listed it
      e = TgtPDXRefEntry(static_cast<uint32_t>(IntValue(offset.get())), static_cast<uint32_t>(IntValue(gen.get())),
                         kind->IsCommand("n") ? xeUnCompressed : xeFree);
    }
  }
  TgtPDObjectPtr trailer = Parser.GetObject();
  if (!trailer->IsDict()) return fail();
  auto& dict = static_cast<TgtPDDictionary&>(*trailer);
  KeepTrailer(dict);
  if (const TgtPDBaseObject* stm = dict.LookupRefObj("XRefStm");
      stm && stm->IsInteger() &&
      std::find(FSectionsRead.begin(), FSectionsRead.end(), IntValue(stm)) == FSectionsRead.end()) {
    int64_t ignored = 0;
    ReadSection(IntValue(stm), ignored);  // a hybrid file: the stream fills the gaps
    if (!FOk) return false;
  }
  return NextSection(dict, Next);
}

bool TgtPDXRef::ReadXRefStream(TgtPDStream& Stream, int64_t& Next) {
  const auto fail = [this] {
    FOk = false;
    return false;
  };
  FWriteAsStream = true;
  TgtPDDictionary* dict = Stream.GetDict();
  if (!dict) return fail();
  const TgtPDBaseObject* size = dict->LookupRefObj("Size");
  if (!size || !size->IsInteger() || IntValue(size) < 0 || IntValue(size) > MaxEntries()) return fail();
  AddDefaultEntries(static_cast<int32_t>(IntValue(size)));
  const TgtPDBaseObject* w = dict->LookupRefObj("W");
  if (!w || !w->IsArray() || static_cast<const TgtPDArray*>(w)->GetLength() < 3) return fail();
  int widths[3];
  for (int i = 0; i < 3; ++i) {
    const TgtPDBaseObject* v = static_cast<const TgtPDArray*>(w)->GetRefObj(i);
    if (!v->IsInteger() || IntValue(v) < 0 || IntValue(v) > 8) return fail();
    widths[i] = static_cast<int>(IntValue(v));
  }
  std::string data;
  try {
    Stream.Reset();
    data = ReadWholeStream(*Stream.GetStream());
  } catch (const std::exception&) {
    return fail();
  }
  size_t pos = 0;
  const TgtPDBaseObject* index = dict->LookupRefObj("Index");
  if (index && index->IsArray()) {
    const auto* pairs = static_cast<const TgtPDArray*>(index);
    for (int32_t i = 0; i + 1 < pairs->GetLength(); i += 2) {
      const TgtPDBaseObject* f = pairs->GetRefObj(i);
      const TgtPDBaseObject* c = pairs->GetRefObj(i + 1);
      if (!f->IsInteger() || !c->IsInteger() || IntValue(f) < 0 || IntValue(c) < 0) return fail();
      if (!ReadXRefStreamRows(data, pos, widths, IntValue(f), IntValue(c))) return fail();
    }
  } else if (!ReadXRefStreamRows(data, pos, widths, 0, IntValue(size))) {
    return fail();
  }
  KeepTrailer(*dict);
  return NextSection(*dict, Next);
}

bool TgtPDXRef::ReadXRefStreamRows(const std::string& Data, size_t& Pos, const int (&W)[3], int64_t First,
                                   int64_t Count) {
  const int64_t row = W[0] + W[1] + W[2];
  // The rows must be in the data before the table grows for them.
  if (row == 0 || Count > static_cast<int64_t>(Data.size() - Pos) / row) return false;
  if (!Grow(First, Count)) return false;
  ++FXRefEntriesCount;
  if (First < FStartObjectNumber) FStartObjectNumber = static_cast<int32_t>(First);
  if (First + Count > FLastObjectNumber) FLastObjectNumber = static_cast<int32_t>(First + Count - 1);
  const auto field = [&](int width, uint64_t none) {
    if (width == 0) return none;
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = v << 8 | static_cast<uint8_t>(Data[Pos++]);
    return v;
  };
  for (int64_t n = First; n < First + Count; ++n) {
    const uint64_t type = field(W[0], 1);
    const uint64_t offset = field(W[1], 0);
    const uint64_t gen = field(W[2], 0);
    TgtPDXRefEntry& e = FEntries[static_cast<size_t>(n)];
    if (e.IsFilled()) continue;
    if (type > 2) return false;
    // An offset the entry cannot hold lies beyond any file we read: it
    // fails its header check like any other wrong offset.
    e = TgtPDXRefEntry(static_cast<uint32_t>(std::min<uint64_t>(offset, 0xFFFFFFFEu)),
                       static_cast<uint32_t>(std::min<uint64_t>(gen, 0xFFFFFFFFu)),
                       static_cast<TgtPDXRefEntrytype>(type));
  }
  return true;
}

// ---- rebuilding ------------------------------------------------------------

void TgtPDXRef::RebuildTable() {
  if (FRebuilt || !FStream) return;
  FRebuilt = true;
  FObjectStreams.clear();
  FObjectStreamBytes = 0;
  std::unique_ptr<TgtPDDictionary> kept = std::move(FTrailerDict);
  if (!FPDFFixer) FPDFFixer = std::make_unique<TgtPDFFaultTolerance>();
  FPDFFixer->ReConstructXRefTable(FStream, this);
  FTrailerDict = FPDFFixer->TakeTrailer();
  if (!FTrailerDict) {
    FPDFFixer.reset();
    FTrailerDict = std::move(kept);
  }
  if (FTrailerDict) BindToDoc(FTrailerDict.get(), FParentDoc);
}

// ---- fetching --------------------------------------------------------------

TgtPDObjectPtr TgtPDXRef::Fetch(int32_t ANum) {
  if (!FStream) throw ExInvalidStream();
  for (;;) {
    const int64_t index = int64_t{ANum} + FStartObjectNumber;
    if (ANum < 0 || index >= GetSize()) return std::make_unique<TgtPDError>();
    if (std::find(FFetching.begin(), FFetching.end(), ANum) != FFetching.end())
      return std::make_unique<TgtPDError>();
    const TgtPDXRefEntry entry = FEntries[static_cast<size_t>(index)];
    TgtPDObjectPtr result;
    FFetching.push_back(ANum);
    try {
      if (entry.GetEntryType() == xeUnCompressed)
        result = FetchUncompressed(ANum, entry);
      else if (entry.GetEntryType() == xeCompressed)
        result = FetchCompressed(ANum, entry);
      else
        result = std::make_unique<TgtPDError>();
    } catch (...) {
      FFetching.pop_back();
      throw;
    }
    FFetching.pop_back();
    if (!result) {
      // The header did not match: one rebuild, never while the sections are
      // being read, then fetch again.
      if (FRebuilt || FReadingSections) return nullptr;
      RebuildTable();
      continue;
    }
    if (!result->IsError()) {
      result->SetObjNumber(ANum);
      result->SetGenNumber(entry.GetEntryType() == xeCompressed ? 0 : static_cast<int32_t>(entry.GetGenNum()));
      result->SetIsChanged(false);
      result->SetIsWritten(false);
      if (result->IsStream())
        if (TgtPDDictionary* d = static_cast<TgtPDStream*>(result.get())->GetDict()) {
          d->SetObjNumber(ANum);
          d->SetGenNumber(result->GetGenNumber());
          d->SetIsChanged(false);
          d->SetIsWritten(false);
        }
    }
    return result;
  }
}

TgtPDObjectPtr TgtPDXRef::FetchUncompressed(int32_t ANum, const TgtPDXRefEntry& Entry) {
  if (int64_t{Entry.GetOffset()} >= FStream->GetSize()) return nullptr;
  std::unique_ptr<TgtPDParser> parser = ParserAt(Entry.GetOffset(), true);
  TgtPDObjectPtr t = parser->GetObject();
  if (t->IsCommand()) t = parser->GetObject();  // one stray keyword before the header
  if (!t->IsInteger() || IntValue(t.get()) != ANum) return nullptr;
  t = parser->GetObject();
  if (!t->IsInteger() || IntValue(t.get()) != Entry.GetGenNum()) return nullptr;
  t = parser->GetObject();
  if (!t->IsCommand("obj")) return nullptr;
  TgtPDObjectPtr o = parser->GetObject("Crpt", ANum, static_cast<int32_t>(Entry.GetGenNum()));
  // An empty object ("1 0 obj endobj") is null, as the format has it.
  if (o->IsCommand() || o->IsEOF()) return std::make_unique<TgtPDNull>();
  return o;
}

TgtPDObjectPtr TgtPDXRef::FetchCompressed(int32_t ANum, const TgtPDXRefEntry& Entry) {
  std::shared_ptr<TgtObjectStream> stream = OpenObjectStream(static_cast<int32_t>(Entry.GetOffset()));
  TgtPDObjectPtr o = stream->GetObject(static_cast<int32_t>(Entry.GetGenNum()), ANum);
  // A stream read to its last member leaves the cache at once: its data is
  // the largest part of the memory a read document holds.
  if (stream->AllHandedOut()) {
    const auto at = std::find(FObjectStreams.begin(), FObjectStreams.end(), stream);
    stream.reset();
    if (at != FObjectStreams.end()) DropObjectStream(static_cast<size_t>(at - FObjectStreams.begin()));
  }
  return o;
}

void TgtPDXRef::DropObjectStream(size_t AIndex) {
  std::shared_ptr<TgtObjectStream>& s = FObjectStreams[AIndex];
  FObjectStreamBytes -= s->Bytes();
  // Held elsewhere, it may be reading an object right now (a fetch inside a
  // fetch): its data stays with it then.
  if (s.use_count() == 1 && s->Bytes() > static_cast<int64_t>(FSpareBuffer.capacity()) &&
      s->Bytes() <= kObjectStreamCacheBytes)
    FSpareBuffer = s->TakeBuffer();
  FObjectStreams.erase(FObjectStreams.begin() + static_cast<std::ptrdiff_t>(AIndex));
}

std::shared_ptr<TgtObjectStream> TgtPDXRef::OpenObjectStream(int32_t ANum) {
  // Objects of one stream are mostly asked for one after another: the newest
  // is tried first, without moving the list.
  if (!FObjectStreams.empty() && FObjectStreams.back()->GetObjStrNum() == ANum) return FObjectStreams.back();
  for (size_t i = 0; i < FObjectStreams.size(); ++i)
    if (FObjectStreams[i]->GetObjStrNum() == ANum) {
      std::shared_ptr<TgtObjectStream> s = FObjectStreams[i];
      FObjectStreams.erase(FObjectStreams.begin() + static_cast<std::ptrdiff_t>(i));
      FObjectStreams.push_back(s);
      return s;
    }
  // Room for the new one first: the buffer of the stream it displaces.
  while (!FObjectStreams.empty() && FObjectStreamBytes > kObjectStreamCacheBytes) DropObjectStream(0);
  auto s = std::make_shared<TgtObjectStream>(this, ANum, std::move(FSpareBuffer));
  FSpareBuffer = std::string();
  FObjectStreams.push_back(s);
  FObjectStreamBytes += s->Bytes();
  return s;
}

}  // namespace pdf
