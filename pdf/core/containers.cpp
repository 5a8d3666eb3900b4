#include "pdf/core/containers.h"

#include <algorithm>
#include <new>

#include "pdf/core/base_doc.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/pd_stream.h"
#include "platform/rtl/lists.h"

namespace pdf {

namespace {

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// Keys compared with ASCII letters folded to lower case.
int CompareFolded(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = Fold(static_cast<unsigned char>(a[i])), y = Fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Case regarded: the folded order first; keys that differ only in case put
// the lower-case letter first.
int CompareCased(std::string_view a, std::string_view b) {
  if (const int folded = CompareFolded(a, b)) return folded;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return a[i] > b[i] ? -1 : 1;  // 'a' > 'A' in bytes, and comes first
  return 0;
}

bool SameFolded(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareFolded(a, b) == 0; }

TgtPDBaseObject* ResolveIn(TgtPDBaseDoc* doc, TgtPDBaseObject* stored) {
  if (stored && doc && stored->IsIndirectRef()) return doc->GetObject(stored->GetObjNumber());
  return stored;
}

void CollectRefs(const TgtPDBaseObject* value, std::vector<TgtPDIndirectRef*>& List) {
  if (!value) return;
  if (value->IsIndirectRef())
    List.push_back(const_cast<TgtPDIndirectRef*>(static_cast<const TgtPDIndirectRef*>(value)));
  else if (value->IsArray())
    static_cast<const TgtPDArray*>(value)->GetIndirectRefs(List);
  else if (value->IsDict())
    static_cast<const TgtPDDictionary*>(value)->GetIndirectRefs(List);
}

}  // namespace

TgtPDObjectPtr AssignCopy(const TgtPDBaseObject& Source, TgtPDBaseDoc* Doc) {
  TgtPDObjectPtr copy;
  switch (Source.GetType()) {
    case otBoolean: copy = std::make_unique<TgtPDBoolean>(false); break;
    case otInteger: copy = std::make_unique<TgtPDInteger>(0); break;
    case otReal: copy = std::make_unique<TgtPDReal>(0); break;
    case otString: copy = std::make_unique<TgtPDString>("", false); break;
    case otName: copy = std::make_unique<TgtPDName>(""); break;
    case otArray: copy = std::make_unique<TgtPDArray>(Doc); break;
    case otDict: copy = std::make_unique<TgtPDDictionary>(Doc); break;
    case otIndirectRef: copy = std::make_unique<TgtPDIndirectRef>(-1, -1); break;
    case otStream: copy = std::make_unique<TgtPDStream>(Doc); break;
    case otNull: return std::make_unique<TgtPDNull>();
    default: return nullptr;  // lexer tokens are not copied
  }
  copy->Assign(Source);
  return copy;
}

// ---- TgtArray --------------------------------------------------------------

void TgtArray::Add(TgtPDObjectPtr AElement) { FElements.push_back(std::move(AElement)); }

void TgtArray::Insert(TgtPDObjectPtr AObject, int32_t Index) {
  if (Index < 0 || Index > Length()) rtl::ThrowListIndexError(Index);
  FElements.insert(FElements.begin() + Index, std::move(AObject));
}

void TgtArray::Remove(int32_t AIndex) {
  if (AIndex >= 0 && AIndex < Length()) FElements.erase(FElements.begin() + AIndex);
}

TgtPDObjectPtr TgtArray::Exchange(int32_t Index, TgtPDObjectPtr AObject) {
  if (Index < 0 || Index >= Length()) rtl::ThrowListIndexError(Index);
  std::swap(FElements[static_cast<size_t>(Index)], AObject);
  return AObject;
}

TgtPDBaseObject* TgtArray::Get(int32_t Index) const { return ResolveIn(FParentDoc, GetRefObj(Index)); }

TgtPDBaseObject* TgtArray::GetRefObj(int32_t Index) const {
  return Index >= 0 && Index < Length() ? FElements[static_cast<size_t>(Index)].get() : nullptr;
}

// ---- TgtPDArray ------------------------------------------------------------

namespace {

// Array stores are made and dropped only here, so they come from the
// objects' pool as the arrays over them do.
TgtArray* NewStore(TgtPDBaseDoc* AParentDoc) {
  void* block = TgtPDBaseObject::operator new(sizeof(TgtArray));
  return ::new (block) TgtArray(AParentDoc);
}

void DropStore(TgtArray* AStore) {
  AStore->~TgtArray();
  TgtPDBaseObject::operator delete(AStore, sizeof(TgtArray));
}

}  // namespace

TgtPDArray::TgtPDArray(TgtPDBaseDoc* AParentDoc, int32_t AObjNumber, int32_t AGenNumber)
    : TgtPDBaseObject(otArray, AObjNumber, AGenNumber), FArray(NewStore(AParentDoc)) {}

TgtPDArray::TgtPDArray(Adopt, TgtArray* AArray, int32_t AObjNumber, int32_t AGenNumber)
    : TgtPDBaseObject(otArray, AObjNumber, AGenNumber), FArray(AArray) {}

std::unique_ptr<TgtPDArray> TgtPDArray::Over(TgtArray* AArray, int32_t AObjNumber, int32_t AGenNumber) {
  if (!AArray) throw ExInvalidObject();
  return std::unique_ptr<TgtPDArray>(new TgtPDArray(Adopt{}, AArray, AObjNumber, AGenNumber));
}

TgtPDArray::~TgtPDArray() {
  if (FArray->DecRef() <= 0) DropStore(FArray);
}

void TgtPDArray::Add(TgtPDObjectPtr AElement) {
  FArray->Add(std::move(AElement));
  SetIsChanged(true);
}

void TgtPDArray::Insert(TgtPDObjectPtr AObject, int32_t Index) {
  FArray->Insert(std::move(AObject), Index);
  SetIsChanged(true);
}

void TgtPDArray::Remove(int32_t Index) {
  FArray->Remove(Index);
  SetIsChanged(true);
}

void TgtPDArray::SetValue(TgtPDObjectPtr AObject, int32_t AIndex) {
  if (AIndex < 0 || AIndex > GetLength()) rtl::ThrowListIndexError(AIndex);
  FArray->Remove(AIndex);
  FArray->Insert(std::move(AObject), AIndex);
}

TgtPDObjectPtr TgtPDArray::Exchange(int32_t AIndex, TgtPDObjectPtr AObject) {
  return FArray->Exchange(AIndex, std::move(AObject));
}

TgtPDObjectPtr TgtPDArray::GetClone(int32_t Index) const {
  const TgtPDBaseObject* o = Get(Index);
  return o ? o->Clone() : std::make_unique<TgtPDNull>();
}

TgtPDObjectPtr TgtPDArray::GetRefObjClone(int32_t Index) const {
  const TgtPDBaseObject* o = GetRefObj(Index);
  return o ? o->Clone() : std::make_unique<TgtPDNull>();
}

void TgtPDArray::GetIndirectRefs(std::vector<TgtPDIndirectRef*>& List) const {
  for (const auto& e : FArray->Elements()) CollectRefs(e.get(), List);
}

TgtPDObjectPtr TgtPDArray::Clone() const {
  FArray->IncRef();
  auto c = Over(FArray, FObjNumber, FGenNumber);
  c->FIsChanged = FIsChanged;
  return c;
}

void TgtPDArray::Assign(const TgtPDBaseObject& ASourceObj) {
  const auto* source = dynamic_cast<const TgtPDArray*>(&ASourceObj);
  if (!source) throw ExInvalidObject();
  TgtPDBaseObject::Assign(ASourceObj);
  // Copy first: the source may share this array's store.
  std::vector<TgtPDObjectPtr> copies;
  for (const auto& e : source->FArray->Elements())
    if (e)
      if (TgtPDObjectPtr copy = AssignCopy(*e, GetParentDoc())) copies.push_back(std::move(copy));
  for (auto& c : copies) FArray->Add(std::move(c));
}

// ---- TgtDict ---------------------------------------------------------------

void TgtDict::Add(const TgtPDBaseObject* Key, TgtPDObjectPtr Value) {
  if (Key && Key->IsName()) Add(static_cast<const TgtPDName*>(Key)->GetValue(), std::move(Value));
}

const TgtDict::Entry* TgtDict::Find(std::string_view Key) const {
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
    if (it->first == Key) return &*it;
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
    if (SameFolded(it->first, Key)) return &*it;
  return nullptr;
}

TgtPDBaseObject* TgtDict::Resolve(TgtPDBaseObject* stored) const { return ResolveIn(FParentDoc, stored); }

TgtPDBaseObject* TgtDict::LookUp(std::string_view Key) const { return Resolve(LookupRefObj(Key)); }

TgtPDBaseObject* TgtDict::LookupRefObj(std::string_view Key) const {
  const Entry* e = Find(Key);
  return e ? e->second.get() : nullptr;
}

TgtPDBaseObject* TgtDict::GetValue(int32_t AIndex) const { return Resolve(GetValueRefObj(AIndex)); }

TgtPDBaseObject* TgtDict::GetValueRefObj(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Length() ? FEntries[static_cast<size_t>(AIndex)].second.get() : nullptr;
}

std::string TgtDict::GetKey(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Length() ? FEntries[static_cast<size_t>(AIndex)].first.Str() : std::string();
}

void TgtDict::SetKey(int32_t AIndex, std::string_view AKey) {
  if (AIndex >= 0 && AIndex < Length()) FEntries[static_cast<size_t>(AIndex)].first = AKey;
}

TgtPDObjectPtr TgtDict::SetValue(int32_t AIndex, TgtPDObjectPtr Value) {
  if (AIndex < 0 || AIndex >= Length()) return nullptr;
  std::swap(FEntries[static_cast<size_t>(AIndex)].second, Value);
  return Value;
}

void TgtDict::Remove(std::string_view Key) {
  if (FEntries.empty()) return;
  auto compare = caseSensitive_ ? CompareCased : CompareFolded;
  std::stable_sort(FEntries.begin(), FEntries.end(),
                   [&](const Entry& a, const Entry& b) { return compare(a.first, b.first) < 0; });
  auto first = std::lower_bound(FEntries.begin(), FEntries.end(), Key,
                                [&](const Entry& e, std::string_view k) { return compare(e.first, k) < 0; });
  auto last = std::upper_bound(first, FEntries.end(), Key,
                               [&](std::string_view k, const Entry& e) { return compare(k, e.first) < 0; });
  if (first == last) return;
  auto exact = std::find_if(first, last, [&](const Entry& e) { return e.first == Key; });
  FEntries.erase(exact != last ? exact : first);
}

bool TgtDict::Isof(std::string_view AType) const {
  const TgtPDBaseObject* type = LookupRefObj("Type");
  if (!type) type = LookupRefObj("Types");
  return type && type->IsName(AType);
}

TgtDict TgtDict::Copy() const {
  TgtDict copy(FParentDoc);
  copy.FEntries.reserve(FEntries.size());
  for (const Entry& e : FEntries) copy.FEntries.emplace_back(e.first, e.second ? e.second->Clone() : nullptr);
  copy.caseSensitive_ = caseSensitive_;
  return copy;
}

TgtDict TgtDict::Clone() const {
  TgtDict copy = Copy();
  copy.caseSensitive_ = true;
  std::stable_sort(copy.FEntries.begin(), copy.FEntries.end(),
                   [](const Entry& a, const Entry& b) { return CompareCased(a.first, b.first) < 0; });
  return copy;
}

// ---- TgtPDDictionary -------------------------------------------------------

TgtPDDictionary::TgtPDDictionary(TgtPDBaseDoc* AParentDoc) : TgtPDDictionary(TgtDict(AParentDoc)) {}

TgtPDDictionary::TgtPDDictionary(int32_t AObjNumber, int32_t AGenNumber, TgtPDBaseDoc* AParentDoc)
    : TgtPDDictionary(TgtDict(AParentDoc), AObjNumber, AGenNumber) {}

TgtPDDictionary::TgtPDDictionary(TgtDict&& ADict, int32_t AObjNumber, int32_t AGenNumber)
    : TgtPDBaseObject(otDict, AObjNumber, AGenNumber), FDict(std::move(ADict)) {
  FIsChanged = true;
}

void TgtPDDictionary::Add(std::string_view Key, TgtPDObjectPtr AValue) {
  FDict.Add(Key, std::move(AValue));
  SetIsChanged(true);
}

void TgtPDDictionary::Add(const TgtPDBaseObject* Key, TgtPDObjectPtr AValue) {
  FDict.Add(Key, std::move(AValue));
  SetIsChanged(true);
}

void TgtPDDictionary::Remove(std::string_view Key) {
  if (!FDict.LookupRefObj(Key)) return;
  FDict.Remove(Key);
  SetIsChanged(true);
}

void TgtPDDictionary::Remove(const TgtPDBaseObject*) { SetIsChanged(true); }

void TgtPDDictionary::SetKeyValue(std::string_view Key, TgtPDObjectPtr AValue) {
  const std::string key(Key);  // Key may be a view of the entry removed
  Remove(key);
  Add(key, std::move(AValue));
  FIsChanged = true;
}

TgtPDObjectPtr TgtPDDictionary::LookUpClone(std::string_view Key) const {
  const TgtPDBaseObject* o = LookUp(Key);
  return o ? o->Clone() : std::make_unique<TgtPDNull>();
}

TgtPDObjectPtr TgtPDDictionary::LookupRefObjClone(std::string_view Key) const {
  const TgtPDBaseObject* o = LookupRefObj(Key);
  return o ? o->Clone() : std::make_unique<TgtPDNull>();
}

void TgtPDDictionary::GetIndirectRefs(std::vector<TgtPDIndirectRef*>& List) const {
  for (const auto& e : FDict.Entries()) CollectRefs(e.second.get(), List);
}

TgtPDObjectPtr TgtPDDictionary::Clone() const {
  return std::make_unique<TgtPDDictionary>(FDict.Clone(), FObjNumber, FGenNumber);
}

std::unique_ptr<TgtPDDictionary> TgtPDDictionary::CopyInOrder() const {
  auto c = std::make_unique<TgtPDDictionary>(FDict.Copy(), FObjNumber, FGenNumber);
  c->FIsChanged = FIsChanged;
  return c;
}

void TgtPDDictionary::Assign(const TgtPDBaseObject& ASourceObj) {
  const auto* source = dynamic_cast<const TgtPDDictionary*>(&ASourceObj);
  if (!source) throw ExInvalidObject();
  TgtPDBaseObject::Assign(ASourceObj);
  std::vector<std::pair<std::string, TgtPDObjectPtr>> copies;
  for (const auto& [key, value] : source->FDict.Entries())
    if (value)
      if (TgtPDObjectPtr copy = AssignCopy(*value, GetParentDoc())) copies.emplace_back(key, std::move(copy));
  for (auto& [key, value] : copies) FDict.Add(key, std::move(value));
}

}  // namespace pdf
