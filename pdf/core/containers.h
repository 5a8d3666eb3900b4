#pragma once
// PDF arrays and dictionaries. A container owns its values; lookups lend
// them (a resolved reference lends the document's object), the clone forms
// give the caller a copy. References resolve through the container's
// document by object number.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/core/objects.h"

namespace pdf {

class TgtPDBaseDoc;

// Element storage from the objects' pool: a document holds tens of thousands
// of small containers that live as long as their objects, and the general
// heap costs more for each of them than reading it does. Storage above the
// pool's largest block comes from the general heap all the same.
template <class T>
struct TgtPoolAllocator {
  using value_type = T;
  TgtPoolAllocator() = default;
  template <class U>
  TgtPoolAllocator(const TgtPoolAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(TgtPDBaseObject::operator new(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { TgtPDBaseObject::operator delete(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const TgtPoolAllocator<U>&) const noexcept {
    return true;
  }
};

// The element store of an array, shared by reference count between an array
// and its clones: a change through one holder shows through all of them. Not
// polymorphic, to keep it small.
class TgtArray {
 public:
  explicit TgtArray(TgtPDBaseDoc* ParentDoc) : FParentDoc(ParentDoc) {}
  TgtArray(const TgtArray&) = delete;
  TgtArray& operator=(const TgtArray&) = delete;

  using ElementList = std::vector<TgtPDObjectPtr, TgtPoolAllocator<TgtPDObjectPtr>>;

  void Add(TgtPDObjectPtr AElement);
  // Room for Count elements in all, so that adding them allocates nothing.
  void Reserve(int32_t Count) { FElements.reserve(static_cast<size_t>(Count)); }
  // Before Index (0..Length); any other Index raises rtl::ListError and
  // frees AObject.
  void Insert(TgtPDObjectPtr AObject, int32_t Index);
  // Frees the element; an index outside does nothing.
  void Remove(int32_t AIndex);
  // The element at Index (0..Length - 1) given back, AObject in its place.
  TgtPDObjectPtr Exchange(int32_t Index, TgtPDObjectPtr AObject);
  // Resolved; nullptr outside.
  TgtPDBaseObject* Get(int32_t Index) const;
  // As stored; nullptr outside.
  TgtPDBaseObject* GetRefObj(int32_t Index) const;
  int32_t Length() const { return static_cast<int32_t>(FElements.size()); }
  TgtPDBaseDoc* GetParentDoc() const { return FParentDoc; }
  void SetParentDoc(TgtPDBaseDoc* Value) { FParentDoc = Value; }
  const ElementList& Elements() const { return FElements; }

  int32_t IncRef() { return ++FRef; }
  int32_t DecRef() { return --FRef; }

 private:
  TgtPDBaseDoc* FParentDoc;
  ElementList FElements;
  int32_t FRef = 1;
};

class TgtPDArray : public TgtPDBaseObject {
 public:
  explicit TgtPDArray(TgtPDBaseDoc* AParentDoc, int32_t AObjNumber = -1, int32_t AGenNumber = -1);
  // Wraps a store and takes over the reference the caller holds.
  static std::unique_ptr<TgtPDArray> Over(TgtArray* AArray, int32_t AObjNumber = -1, int32_t AGenNumber = -1);
  ~TgtPDArray() override;

  // These three mark the array changed.
  void Add(TgtPDObjectPtr AElement);
  void Insert(TgtPDObjectPtr AObject, int32_t Index);
  void Remove(int32_t Index);
  // Frees the element at AIndex and puts AObject there; the changed flag
  // stays. An index beyond the end raises rtl::ListError.
  void SetValue(TgtPDObjectPtr AObject, int32_t AIndex);
  // Puts AObject at AIndex and hands back the element that was there, so
  // that views of it stay valid; the changed flag stays. An index outside
  // raises rtl::ListError.
  TgtPDObjectPtr Exchange(int32_t AIndex, TgtPDObjectPtr AObject);
  TgtPDBaseObject* Get(int32_t Index) const { return FArray->Get(Index); }
  TgtPDBaseObject* GetRefObj(int32_t Index) const { return FArray->GetRefObj(Index); }
  // A copy, or a new direct null when there is no element.
  TgtPDObjectPtr GetClone(int32_t Index) const;
  TgtPDObjectPtr GetRefObjClone(int32_t Index) const;
  int32_t GetLength() const { return FArray->Length(); }
  TgtPDBaseDoc* GetParentDoc() const { return FArray->GetParentDoc(); }
  void SetParentDoc(TgtPDBaseDoc* Value) { FArray->SetParentDoc(Value); }
  TgtArray* Store() const { return FArray; }
  // Appends every reference reachable without resolving (containers entered,
  // streams not); the list does not own them.
  void GetIndirectRefs(std::vector<TgtPDIndirectRef*>& List) const;
  // "[ " and each element followed by " ", then "]"; the indirect objects
  // it references are written first (SaveObjectGraph, writer.h).
  int64_t SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) override;

  // Shares the store.
  TgtPDObjectPtr Clone() const override;
  // A deep copy of the source's elements appended to this array.
  void Assign(const TgtPDBaseObject& ASourceObj) override;

 private:
  struct Adopt {};
  TgtPDArray(Adopt, TgtArray* AArray, int32_t AObjNumber, int32_t AGenNumber);

  TgtArray* FArray;
};

// A dictionary's entries in entry order: byte keys (shared texts,
// name_text.h) and owned values. Duplicate keys are allowed; lookups find
// the last. Held by value in its dictionary and never shared (only array
// stores are), so it has no count.
class TgtDict {
 public:
  using Entry = std::pair<TgtNameText, TgtPDObjectPtr>;
  using EntryList = std::vector<Entry, TgtPoolAllocator<Entry>>;

  explicit TgtDict(TgtPDBaseDoc* AParentDoc) : FParentDoc(AParentDoc) {}
  TgtDict(TgtDict&&) noexcept = default;
  TgtDict& operator=(TgtDict&&) noexcept = default;

  void Add(std::string_view Key, TgtPDObjectPtr Value) { FEntries.emplace_back(Key, std::move(Value)); }
  // Adds the entry as it is, its key moved rather than copied.
  void Append(Entry&& AEntry) { FEntries.push_back(std::move(AEntry)); }
  // Room for Count entries in all, so that adding them allocates nothing.
  void Reserve(int32_t Count) { FEntries.reserve(static_cast<size_t>(Count)); }
  // Under a name key's text; any other key stores nothing.
  void Add(const TgtPDBaseObject* Key, TgtPDObjectPtr Value);
  // The last entry whose key matches exactly, else the last that matches
  // with ASCII letters folded; nullptr when none.
  TgtPDBaseObject* LookUp(std::string_view Key) const;
  TgtPDBaseObject* LookupRefObj(std::string_view Key) const;
  TgtPDBaseObject* GetValue(int32_t AIndex) const;
  TgtPDBaseObject* GetValueRefObj(int32_t AIndex) const;
  // Empty outside.
  std::string GetKey(int32_t AIndex) const;
  void SetKey(int32_t AIndex, std::string_view AKey);
  // Puts Value at the entry and hands back the value it replaces (nothing
  // outside the list, where Value is freed).
  TgtPDObjectPtr SetValue(int32_t AIndex, TgtPDObjectPtr Value);
  // Sorts all entries by key (stable; ASCII case folded, or for a cloned
  // store case-sensitive with lower case first) and removes one entry whose
  // key compares equal, the one equal byte for byte when there is one.
  void Remove(std::string_view Key);
  // /Type (else /Types) holds the name AType, the value taken as stored.
  bool Isof(std::string_view AType) const;
  // A deep copy, keys re-sorted case-sensitively.
  TgtDict Clone() const;
  // A deep copy in entry order.
  TgtDict Copy() const;

  int32_t Length() const { return static_cast<int32_t>(FEntries.size()); }
  const EntryList& Entries() const { return FEntries; }
  TgtPDBaseDoc* GetParentDoc() const { return FParentDoc; }
  void SetParentDoc(TgtPDBaseDoc* AParentDoc) { FParentDoc = AParentDoc; }

 private:
  const Entry* Find(std::string_view Key) const;
  TgtPDBaseObject* Resolve(TgtPDBaseObject* stored) const;

  TgtPDBaseDoc* FParentDoc;
  EntryList FEntries;
  bool caseSensitive_ = false;  // set on a store made by Clone
};

class TgtPDDictionary : public TgtPDBaseObject {
 public:
  // New dictionaries start changed.
  explicit TgtPDDictionary(TgtPDBaseDoc* AParentDoc);
  TgtPDDictionary(int32_t AObjNumber, int32_t AGenNumber, TgtPDBaseDoc* AParentDoc);
  explicit TgtPDDictionary(TgtDict&& ADict, int32_t AObjNumber = -1, int32_t AGenNumber = -1);

  // These mark the dictionary changed.
  void Add(std::string_view Key, TgtPDObjectPtr AValue);
  void Add(const TgtPDBaseObject* Key, TgtPDObjectPtr AValue);
  // Removes when a lookup finds the key; otherwise nothing changes.
  void Remove(std::string_view Key);
  // Only marks the dictionary changed.
  void Remove(const TgtPDBaseObject* Key);
  // Remove, then Add: the key ends up last.
  void SetKeyValue(std::string_view Key, TgtPDObjectPtr AValue);
  // Room for Count entries in all, so that adding them allocates nothing.
  void Reserve(int32_t Count) { FDict.Reserve(Count); }

  TgtPDBaseObject* LookUp(std::string_view Key) const { return FDict.LookUp(Key); }
  TgtPDBaseObject* LookupRefObj(std::string_view Key) const { return FDict.LookupRefObj(Key); }
  // A copy, or a new direct null when nothing is found.
  TgtPDObjectPtr LookUpClone(std::string_view Key) const;
  TgtPDObjectPtr LookupRefObjClone(std::string_view Key) const;
  TgtPDBaseObject* GetValue(int32_t AIndex) const { return FDict.GetValue(AIndex); }
  TgtPDBaseObject* GetValueRefObj(int32_t AIndex) const { return FDict.GetValueRefObj(AIndex); }
  std::string GetKey(int32_t Index) const { return FDict.GetKey(Index); }
  int32_t GetLength() const { return FDict.Length(); }
  // The changed flag is not touched; SetValue hands back the replaced value.
  void SetKey(int32_t AIndex, std::string_view AKey) { FDict.SetKey(AIndex, AKey); }
  TgtPDObjectPtr SetValue(int32_t AIndex, TgtPDObjectPtr Value) { return FDict.SetValue(AIndex, std::move(Value)); }
  TgtPDBaseDoc* GetParentDoc() const { return FDict.GetParentDoc(); }
  void SetParentDoc(TgtPDBaseDoc* AParentDoc) { FDict.SetParentDoc(AParentDoc); }
  const TgtDict& Store() const { return FDict; }
  void GetIndirectRefs(std::vector<TgtPDIndirectRef*>& List) const;
  // "<<", then "/Key value " per entry, then ">>"; the indirect objects it
  // references are written first (SaveObjectGraph, writer.h).
  int64_t SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) override;

  bool IsDict(std::string_view ADictType) const override { return FDict.Isof(ADictType); }
  using TgtPDBaseObject::IsDict;
  // Same numbers over the store's Clone; changed.
  TgtPDObjectPtr Clone() const override;
  // The same entries in the same order, values cloned; numbers and changed
  // flag kept.
  std::unique_ptr<TgtPDDictionary> CopyInOrder() const;
  void Assign(const TgtPDBaseObject& ASourceObj) override;

 private:
  TgtDict FDict;
};

// Appends a deep copy of Source (taken as stored) for Assign: a new object of
// the same kind bound to Doc; a null gives a new null; commands, end-of-data
// and error tokens give nothing.
TgtPDObjectPtr AssignCopy(const TgtPDBaseObject& Source, TgtPDBaseDoc* Doc);

}  // namespace pdf
