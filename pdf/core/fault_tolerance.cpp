#include "pdf/core/fault_tolerance.h"

#include <map>

#include "pdf/core/object_stream.h"
#include "pdf/core/parser.h"
#include "pdf/core/pd_stream.h"
#include "pdf/core/xref.h"

namespace pdf {

namespace {

struct Found {
  int32_t num = -1, gen = 0;
};

}  // namespace

void TgtPDFFaultTolerance::ReConstructXRefTable(TgtBaseStream* AStream, TgtPDXRef* AXRef) {
  FIsXRefTableReConstructed = true;
  FTrailerDict.reset();
  AXRef->FEntries.clear();
  AXRef->FXRefEntriesCount = 0;
  const int64_t limit = AXRef->MaxEntries();
  const int32_t shift = AXRef->GetStartObjectNumber();
  int32_t highest = -1;
  std::map<int32_t, std::pair<int32_t, int32_t>> packed;  // member -> object stream, index
  Found catalog, info;

  // Read unbound, like the sections: a /Length met here counts only when
  // direct, else the "endstream" search applies.
  TgtPDParser parser(nullptr, new TgtPDLexer(AStream->MakeSubStream(0, AStream->GetSize(), false), true), true);
  int64_t numbers[2] = {0, 0}, offsets[2] = {0, 0};
  int held = 0;  // how many of numbers[] are the last tokens seen
  Found body;    // the header just read: the next object is its body
  bool trailerArmed = false;
  for (;;) {
    TgtPDObjectPtr o = parser.GetObject();
    if (o->IsEOF()) break;
    if (body.num >= 0) {
      const TgtPDDictionary* d = o->IsDict()     ? static_cast<TgtPDDictionary*>(o.get())
                                 : o->IsStream() ? static_cast<TgtPDStream*>(o.get())->GetDict()
                                                 : nullptr;
      if (d && o->IsStream() && d->IsDict("ObjStm")) {
        TgtObjectStream members(AXRef, body.num, static_cast<TgtPDStream&>(*o));
        for (int32_t j = 0; j < members.Count(); ++j) packed[members.ObjectNumberAt(j)] = {body.num, j};
      } else if (d && o->IsStream() && d->IsDict("XRef") && d->LookupRefObj("Root")) {
        FTrailerDict = d->CopyInOrder();
      } else if (d && d->IsDict("Catalog")) {
        catalog = body;
      } else if (d && !d->LookupRefObj("Type") && (d->LookupRefObj("Producer") || d->LookupRefObj("Creator"))) {
        info = body;
      }
      body = Found();
    }
    if (o->IsInteger()) {
      numbers[0] = numbers[1];
      offsets[0] = offsets[1];
      numbers[1] = static_cast<TgtPDInteger*>(o.get())->GetValue();
      offsets[1] = parser.GetObjectOffset();
      held = std::min(held + 1, 2);
      continue;
    }
    if (o->IsCommand("obj") && held == 2) {
      const int64_t n = numbers[0];
      if (n >= 0 && n + shift < limit && numbers[1] >= 0) {
        AXRef->AddDefaultEntries(static_cast<int32_t>(n + shift + 1));
        AXRef->FEntries[static_cast<size_t>(n + shift)] =
            TgtPDXRefEntry(static_cast<uint32_t>(offsets[0]), static_cast<uint32_t>(numbers[1]), xeUnCompressed);
        highest = std::max(highest, static_cast<int32_t>(n));
        body = Found{static_cast<int32_t>(n), static_cast<int32_t>(numbers[1])};
      }
    } else if (o->IsCommand("trailer")) {
      trailerArmed = true;
    } else if (trailerArmed && o->IsDict()) {
      auto* d = static_cast<TgtPDDictionary*>(o.get());
      if (d->LookupRefObj("Root")) FTrailerDict = d->CopyInOrder();
      trailerArmed = false;
    }
    held = 0;
  }

  // Members of object streams fill the numbers that have no header.
  for (const auto& [num, where] : packed) {
    if (num + int64_t{shift} >= limit) continue;
    const TgtPDXRefEntry* e = AXRef->GetEntry(num + shift);
    if (e && e->IsFilled()) continue;
    AXRef->AddDefaultEntries(num + shift + 1);
    AXRef->FEntries[static_cast<size_t>(num + shift)] =
        TgtPDXRefEntry(static_cast<uint32_t>(where.first), static_cast<uint32_t>(where.second), xeCompressed);
    highest = std::max(highest, num);
  }
  if (highest > AXRef->GetLastObjectNumber()) AXRef->SetLastObjectNumber(highest);

  // The trailer lost: the catalog and information objects make one.
  if (!FTrailerDict && catalog.num >= 0) {
    FTrailerDict = std::make_unique<TgtPDDictionary>(nullptr);
    FTrailerDict->Add("Size", std::make_unique<TgtPDInteger>(highest + 1));
    FTrailerDict->Add("Root", std::make_unique<TgtPDIndirectRef>(catalog.num, catalog.gen));
    if (info.num >= 0) FTrailerDict->Add("Info", std::make_unique<TgtPDIndirectRef>(info.num, info.gen));
    FTrailerDict->SetIsChanged(false);
  }
}

}  // namespace pdf
