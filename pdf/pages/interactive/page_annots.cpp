// The page's annotation list: building it from /Annots, removing entries
// from /Annots and the list in step, and the file attachments among them.
#include "pdf/pages/interactive/page_annots.h"

#include <algorithm>
#include <unordered_set>

#include "pdf/core/pd_document.h"
#include "pdf/interactive/annot_kinds.h"
#include "pdf/pages/page.h"
#include "platform/rtl/exceptions.h"

namespace pdf {

namespace {

// Field trees deeper than this are damaged files: the walk stops there.
constexpr int kMaxKidsDepth = 32;

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
TgtPDArray* AsArray(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }

// Indirect dictionaries match by number, direct ones only themselves.
bool SameDict(const TgtPDBaseObject* A, const TgtPDBaseObject* B) {
  if (!A || !B) return false;
  if (A->IsDirect() || B->IsDirect()) return A == B;
  return A->GetObjNumber() == B->GetObjNumber();
}

// The number an /Annots or /Kids element refers to (-1 for a direct one).
int32_t RefNumber(const TgtPDArray& A, int32_t I) {
  const TgtPDBaseObject* e = A.GetRefObj(I);
  return e ? e->GetObjNumber() : -1;
}

void RemoveFirst(TgtPDArray& A, int32_t Number) {
  for (int32_t i = 0; i < A.GetLength(); ++i) {
    if (RefNumber(A, i) == Number) {
      A.Remove(i);
      return;
    }
  }
}

}  // namespace

TgtPDAnnot* TgtPDPageAnnots::Get(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw rtl::ListError("List index out of bounds (" + std::to_string(Index) + ")");
  return Items[static_cast<size_t>(Index)].get();
}

int32_t TgtPDPageAnnots::IndexOf(const TgtPDBaseObject* Dict) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (SameDict(Items[static_cast<size_t>(i)]->BaseObject(), Dict)) return i;
  return -1;
}

bool TgtPDPageAnnots::Add(TgtPDAnnotRef Annot) {
  if (!Annot || IndexOf(Annot->BaseObject()) >= 0) return false;
  Items.push_back(std::move(Annot));
  return true;
}

void TgtPDPageAnnots::Delete(int32_t Index) {
  Get(Index);
  Removed.push_back(std::move(Items[static_cast<size_t>(Index)]));
  Items.erase(Items.begin() + Index);
}

TgtPDPageAnnots* TgtPDPage::GetAnnots() {
  if (FAnnotList) return FAnnotList.get();
  TgtPDDictionary* page = Dictionary();
  TgtPDBaseObject* annots = page ? page->LookUp("Annots") : nullptr;
  if (!annots) return nullptr;
  FAnnotList = std::make_unique<TgtPDPageAnnots>();
  TgtPDArray* list = AsArray(annots);
  for (int32_t i = 0; list && i < list->GetLength(); ++i) {
    TgtPDBaseObject* element = list->Get(i);
    // Elements that are no dictionary name no annotation.
    if (!AsDict(element)) continue;
    try {
      FAnnotList->Add(TgtPDAnnot::MakeAnnot(Doc(), this, element));
    } catch (const rtl::Exception&) {
      // A damaged annotation (or form field behind a widget) is left out.
    }
  }
  return FAnnotList.get();
}

void TgtPDPage::RemoveAnnot(int32_t AnnotIndex) {
  TgtPDPageAnnots* list = GetAnnots();
  if (!list) throw rtl::ListError("List index out of bounds (" + std::to_string(AnnotIndex) + ")");
  RemoveAnnot(*list->Get(AnnotIndex));
}

void TgtPDPage::RemoveAnnot(const TgtPDAnnot& AnnotObject) {
  TgtPDPageAnnots* list = GetAnnots();
  TgtPDDictionary* dict = AsDict(AnnotObject.BaseObject());
  TgtPDArray* annots = Dictionary() ? AsArray(Dictionary()->LookUp("Annots")) : nullptr;
  if (!list || !dict) return;
  if (!annots) {
    if (const int32_t at = list->IndexOf(dict); at >= 0) list->Delete(at);
    return;
  }
  const int32_t number = dict->GetObjNumber();
  // From the last element: the annotation itself, else one of the kids
  // below an element (a field's widgets).
  std::unordered_set<const TgtPDArray*> seen;
  auto walk = [&](auto& self, TgtPDArray& A, int depth) -> bool {
    if (depth > kMaxKidsDepth || !seen.insert(&A).second) return false;
    for (int32_t i = A.GetLength() - 1; i >= 0; --i) {
      TgtPDDictionary* element = AsDict(A.Get(i));
      const bool match = number >= 0 ? RefNumber(A, i) == number : element == dict;
      if (match) {
        if (TgtPDArray* kids = AsArray(dict->LookUp("Kids")))
          for (int32_t k = kids->GetLength() - 1; k >= 0; --k) RemoveFirst(*annots, RefNumber(*kids, k));
        const int32_t at = list->IndexOf(dict);
        if (at >= 0) list->Delete(at);
        // The kids' removal may have moved the element.
        for (int32_t j = std::min(i, A.GetLength() - 1); j >= 0; --j) {
          const bool same = number >= 0 ? RefNumber(A, j) == number : A.Get(j) == dict;
          if (same) {
            A.Remove(j);
            A.SetIsChanged(true);
            annots->SetIsChanged(true);
            break;
          }
        }
        return true;
      }
      TgtPDArray* kids = element ? AsArray(element->LookUp("Kids")) : nullptr;
      if (kids && self(self, *kids, depth + 1)) return true;
    }
    return false;
  };
  if (walk(walk, *annots, 0)) {
    Dictionary()->SetIsChanged(true);
  } else if (const int32_t at = list->IndexOf(dict); at >= 0) {
    // A view whose dictionary is no longer in /Annots leaves the list too.
    list->Delete(at);
  }
}

int32_t TgtPDPage::AttachmentCount() {
  TgtPDPageAnnots* list = GetAnnots();
  int32_t n = 0;
  for (int32_t i = 0; list && i < list->Count(); ++i)
    n += dynamic_cast<TgtPDFileAttachmentAnnot*>(list->Get(i)) != nullptr;
  return n;
}

TgtPDFileAttachmentAnnot* TgtPDPage::GetAttachment(int32_t Index) {
  if (Index < 0) throw rtl::ListError("List index out of bounds (" + std::to_string(Index) + ")");
  TgtPDPageAnnots* list = GetAnnots();
  for (int32_t i = 0; list && i < list->Count(); ++i) {
    auto* a = dynamic_cast<TgtPDFileAttachmentAnnot*>(list->Get(i));
    if (a && Index-- == 0) return a;
  }
  return nullptr;
}

}  // namespace pdf
