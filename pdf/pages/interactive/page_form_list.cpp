// The page's form-field operations: adding a field through the writer, the
// list of field views over the widgets of /Annots, lookups by index and
// name, removal, and the appearance refresh of the page's update.
#include <functional>
#include <unordered_set>

#include "pdf/core/pd_document.h"
#include "pdf/interactive/text_strings.h"
#include "pdf/interactive/xfa_document.h"
#include "pdf/pages/interactive/page_field_writer.h"

namespace pdf {

namespace {

// Field trees deeper than this are damaged files: their widgets are skipped.
constexpr int kMaxFieldDepth = 64;  // as deep as the document's form walk goes

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
TgtPDArray* AsArray(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }

// /FT and /Ff of a widget: its own, else the nearest up the /Parent chain.
bool InheritedType(TgtPDDictionary* D, std::string& Type, int64_t& Flags) {
  bool haveFlags = false;
  for (int depth = 0; D && depth < kMaxFieldDepth; ++depth) {
    if (Type.empty()) {
      TgtPDBaseObject* ft = D->LookUp("FT");
      if (ft && ft->IsName()) Type = static_cast<TgtPDName*>(ft)->GetValue();
    }
    if (!haveFlags) {
      TgtPDBaseObject* ff = D->LookUp("Ff");
      if (ff && ff->IsInteger()) {
        Flags = static_cast<TgtPDInteger*>(ff)->GetValue();
        haveFlags = true;
      }
    }
    if (!Type.empty() && haveFlags) break;
    TgtPDBaseObject* parent = D->LookUp("Parent");
    D = parent == D ? nullptr : AsDict(parent);
  }
  return !Type.empty();
}

std::unique_ptr<TgtPDFormField> NewView(const std::string& Type, int64_t Flags, TgtPDDocument* Doc,
                                        TgtPDBaseObject* D, TgtPDElement* Parent) {
  std::unique_ptr<TgtPDFormField> f;
  if (Type == "Btn") {
    if (Flags & kFfPushButton)
      f = std::make_unique<TgtPDFormPushButton>(Doc, D, Parent), f->SetFormFieldType(ftButton);
    else if (Flags & kFfRadio)
      f = std::make_unique<TgtPDFormRadioButton>(Doc, D, Parent), f->SetFormFieldType(ftRadio);
    else
      f = std::make_unique<TgtPDFormCheckBox>(Doc, D, Parent), f->SetFormFieldType(ftCheckBox);
  } else if (Type == "Tx") {
    f = std::make_unique<TgtPDFormTextField>(Doc, D, Parent);
    f->SetFormFieldType(ftText);
  } else if (Type == "Ch") {
    if (Flags & kFfCombo)
      f = std::make_unique<TgtPDFormComboBox>(Doc, D, Parent), f->SetFormFieldType(ftComboBox);
    else
      f = std::make_unique<TgtPDFormListBox>(Doc, D, Parent), f->SetFormFieldType(ftListBox);
  } else if (Type == "Sig") {
    f = std::make_unique<TgtPDSignatureField>(Doc, D, Parent);
    f->SetFormFieldType(ftSignature);
  }
  return f;
}

int32_t NumberOf(const TgtPDBaseObject* o) { return o ? o->GetObjNumber() : -1; }

// The /T texts from D up its /Parent chain, joined by full stops; empty for
// a chain deeper than the form walk goes, whose name would be cut short.
std::u16string QualifiedName(TgtPDDictionary* D) {
  std::u16string out;
  for (int depth = 0; D; ++depth) {
    if (depth == kMaxFieldDepth) return {};
    if (TgtPDBaseObject* t = D->LookUp("T")) {
      const std::u16string part = interactive::FieldText(t);
      out = out.empty() ? part : part + u"." + out;
    }
    TgtPDBaseObject* parent = D->LookUp("Parent");
    D = parent == D ? nullptr : AsDict(parent);
  }
  return out;
}

// The field under A (searched through /Kids, each array once) whose /Kids
// refer to Number; nullptr when none does.
TgtPDDictionary* KidsHolder(TgtPDArray* A, int32_t Number, int Depth, std::unordered_set<const TgtPDArray*>& Seen) {
  if (!A || Depth > kMaxFieldDepth || !Seen.insert(A).second) return nullptr;
  for (int32_t i = 0; i < A->GetLength(); ++i) {
    TgtPDDictionary* element = AsDict(A->Get(i));
    TgtPDArray* kids = element ? AsArray(element->LookUp("Kids")) : nullptr;
    for (int32_t k = 0; kids && k < kids->GetLength(); ++k)
      if (NumberOf(kids->GetRefObj(k)) == Number) return element;
    if (TgtPDDictionary* found = KidsHolder(kids, Number, Depth + 1, Seen)) return found;
  }
  return nullptr;
}

// Removes the first element of the array that refers to Number.
void RemoveFirst(TgtPDArray* A, int32_t Number) {
  for (int32_t i = 0; A && i < A->GetLength(); ++i) {
    if (NumberOf(A->GetRefObj(i)) == Number) {
      A->Remove(i);
      return;
    }
  }
}

}  // namespace

void TgtPDPage::AddFormField(TgtPDFormField& AFormField) {
  if (!Dictionary() || !Doc() || !Doc()->BaseDoc()) return;
  TgtPageFieldWriter(*this).AddFormField(AFormField);
}

int32_t TgtPDPage::GetFormFieldCount() {
  if (!FFormFields) {
    auto FieldListing = [this](TgtPDDictionary* widget) -> TgtPDDictionary* {
      TgtPDBaseDoc* base = Doc() ? Doc()->BaseDoc() : nullptr;
      TgtPDDictionary* form = base ? AsDict(base->GetDocRoot()->LookUp("AcroForm")) : nullptr;
      std::unordered_set<const TgtPDArray*> seen;
      return form ? KidsHolder(AsArray(form->LookUp("Fields")), NumberOf(widget), 0, seen) : nullptr;
    };
    FFormFields = std::make_unique<TgtPDPageFormFields>();
    TgtPDDictionary* page = Dictionary();
    TgtPDArray* annots = page ? AsArray(page->LookUp("Annots")) : nullptr;
    std::unordered_set<const TgtPDBaseObject*> seen;
    for (int32_t i = 0; annots && i < annots->GetLength(); ++i) {
      TgtPDDictionary* widget = AsDict(annots->Get(i));
      if (!widget || !seen.insert(widget).second) continue;
      TgtPDBaseObject* subtype = widget->LookUp("Subtype");
      if (subtype && !subtype->IsName("Widget")) continue;
      // The document's view (for a radio button, its group).
      if (TgtPDFormField* known = Doc() ? Doc()->GetFormFieldByRef(widget) : nullptr) {
        // A widget without /P leaves the document's view without a page,
        // and the page's Update would not redraw it.
        if (known->BaseObject() == widget && !known->Page()) known->SetPage(this);
        FFormFields->Fields.push_back(known);
        continue;
      }
      std::string type;
      int64_t flags = 0;
      // A kid that lacks its /Parent back-reference is still its field's
      // widget: the field is the one whose /Kids list it.
      TgtPDDictionary* parent = AsDict(widget->LookUp("Parent"));
      if (!parent && !widget->LookUp("FT")) parent = FieldListing(widget);
      if (!InheritedType(parent && !widget->LookUp("Parent") ? parent : widget, type, flags)) continue;
      std::unique_ptr<TgtPDFormField> view = NewView(type, flags, Doc(), widget, this);
      if (!view) continue;
      // A widget without a name of its own reads it from its field.
      if (parent && parent != widget && !widget->LookUp("T")) {
        if (std::unique_ptr<TgtPDFormField> group = NewView(type, flags, Doc(), parent, this)) {
          view->SetGroupParent(group.get());
          FFormFields->Owned.push_back(std::move(group));
        }
      }
      // The form walk names its own views; these take the name the
      // dictionaries give.
      view->SetFullQualifiedName(QualifiedName(widget->LookUp("T") || !parent ? widget : parent));
      FFormFields->Fields.push_back(view.get());
      FFormFields->Owned.push_back(std::move(view));
    }
  }
  if (FFormFieldCount == 0) FFormFieldCount = static_cast<int32_t>(FFormFields->Fields.size());
  return FFormFieldCount;
}

TgtPDFormField* TgtPDPage::GetFormField(int32_t Index) {
  const int32_t count = GetFormFieldCount();
  if (Index < 1 || Index > count || Index > static_cast<int32_t>(FFormFields->Fields.size())) return nullptr;
  return FFormFields->Fields[static_cast<size_t>(Index - 1)];
}

TgtPDFormField* TgtPDPage::GetFormField(const std::u16string& AFieldName) {
  for (int32_t i = 1; i <= GetFormFieldCount(); ++i) {
    TgtPDFormField* f = GetFormField(i);
    if (f && f->FieldName() == AFieldName) return f;
  }
  return nullptr;
}

namespace {

// The walk of /Fields (and /Kids below it) from the last element: the
// element that refers to Number goes. Each array is walked once.
bool RemoveFromTree(TgtPDArray* A, int32_t Number, int Depth, std::unordered_set<const TgtPDArray*>& Seen,
                    const std::function<void()>& OnFound) {
  if (!A || Depth > kMaxFieldDepth || !Seen.insert(A).second) return false;
  for (int32_t i = A->GetLength() - 1; i >= 0; --i) {
    if (NumberOf(A->GetRefObj(i)) == Number) {
      OnFound();
      A->Remove(i);
      return true;
    }
    TgtPDDictionary* element = AsDict(A->Get(i));
    if (element && RemoveFromTree(AsArray(element->LookUp("Kids")), Number, Depth + 1, Seen, OnFound)) return true;
  }
  return false;
}

}  // namespace

void TgtPDPage::RemoveFormField(int32_t Index) {
  TgtPDFormField* field = GetFormField(Index);
  if (!field || !field->BaseObject() || !Doc() || !Doc()->BaseDoc()) return;
  const int32_t number = field->BaseObject()->GetObjNumber();
  TgtPDDictionary* root = Doc()->BaseDoc()->GetDocRoot();
  TgtPDDictionary* form = AsDict(root->LookUp("AcroForm"));
  TgtPDArray* fields = form ? AsArray(form->LookUp("Fields")) : nullptr;
  TgtPDArray* annots = AsArray(Dictionary()->LookUp("Annots"));
  TgtPDDictionary* fieldDict = AsDict(field->BaseObject());
  std::unordered_set<const TgtPDArray*> seen;
  const auto detach = [&] {
    // This page's widgets of the field: its kids, then the field itself.
    TgtPDArray* kids = fieldDict ? AsArray(fieldDict->LookUp("Kids")) : nullptr;
    for (int32_t k = kids ? kids->GetLength() - 1 : -1; k >= 0; --k) RemoveFirst(annots, NumberOf(kids->GetRefObj(k)));
    auto& list = FFormFields->Fields;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if ((*it)->BaseObject() && (*it)->BaseObject()->GetObjNumber() == number) {
        list.erase(it);
        break;
      }
    }
    RemoveFirst(annots, number);
    --FFormFieldCount;
    Dictionary()->SetIsChanged(true);
  };
  // A widget the form's tree does not reach (one shared with another
  // page, or left out of /Fields) still leaves this page.
  if (!RemoveFromTree(fields, number, 0, seen, detach)) detach();
}

void TgtPDPage::RemoveFormField(const std::u16string& AFieldName) {
  for (int32_t i = 1; i <= GetFormFieldCount(); ++i) {
    TgtPDFormField* f = GetFormField(i);
    if (!f || f->FieldName() != AFieldName) continue;
    TgtPDXFADocument* xfa = f->GetXFADocument();
    RemoveFormField(i);
    if (xfa) {
      const std::u16string name = TgtPDFormField::CutIndexSuffix(AFieldName, u'[');
      xfa->DeleteNodeInTemplate(xfa->TempRootNode(), name);
      xfa->DeleteNodeInDataSets(xfa->DataRootNode(), name);
    }
    return;
  }
}

void TgtPDPage::UpdateFormFieldChanges() {
  if (!FFormFields) return;
  for (int32_t i = 1; i <= GetFormFieldCount(); ++i)
    if (TgtPDFormField* f = GetFormField(i)) f->PrepareAP();
}

}  // namespace pdf
