#include "pdf/interactive/annot_entries.h"

#include <memory>

#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"

namespace pdf::interactive {

TgtPDDictionary* DictOf(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
TgtPDArray* ArrayOf(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }

double NumberOf(const TgtPDBaseObject* o) {
  if (o && o->IsInteger()) return static_cast<double>(static_cast<const TgtPDInteger*>(o)->GetValue());
  if (o && o->IsReal()) return static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue());
  return 0;
}

TgtPDDictionary* AnnotDict(const TgtPDAnnot& a) { return DictOf(a.BaseObject()); }

TgtPDBaseDoc* AnnotBaseDoc(const TgtPDAnnot& a) {
  auto* doc = static_cast<TgtPDDocument*>(a.ParentDoc());
  return doc ? doc->BaseDoc() : nullptr;
}

double AnnotPageHeight(TgtPDAnnot& a) {
  auto* page = dynamic_cast<TgtPDPage*>(a.Page());
  return page ? page->GetPageHeight() : 0.0;
}

TgtPDBaseObject* AnnotEntry(const TgtPDAnnot& a, std::string_view Key) {
  TgtPDDictionary* d = AnnotDict(a);
  return d ? d->LookUp(Key) : nullptr;
}

void PutReal(TgtPDArray& Array, int32_t Index, double Value, Replace Which) {
  while (Array.GetLength() < Index) Array.Add(std::make_unique<TgtPDReal>(0.0L));
  if (Array.GetLength() == Index) {
    Array.Add(std::make_unique<TgtPDReal>(Value));
    return;
  }
  TgtPDBaseObject* e = Array.Get(Index);
  if (e && e->IsReal()) {
    static_cast<TgtPDReal*>(e)->SetValue(Value);
    e->SetIsChanged(true);
  } else if (Which == Replace::NonReal || (e && e->IsInteger())) {
    // In place, so that the elements after it keep their positions.
    Array.SetValue(std::make_unique<TgtPDReal>(Value), Index);
  } else {
    return;
  }
  Array.SetIsChanged(true);
}

void PutName(TgtPDArray& Array, int32_t Index, std::string_view Name) {
  while (Array.GetLength() < Index) Array.Add(std::make_unique<TgtPDName>("None"));
  if (Array.GetLength() == Index) {
    Array.Add(std::make_unique<TgtPDName>(Name));
    return;
  }
  TgtPDBaseObject* e = Array.Get(Index);
  if (e && e->IsName()) {
    static_cast<TgtPDName*>(e)->SetName(Name);
    e->SetIsChanged(true);
  } else {
    Array.SetValue(std::make_unique<TgtPDName>(Name), Index);
  }
  Array.SetIsChanged(true);
}

void ReadColor(TgtPDBaseObject* Entry, TgtPDColorValue& Kept, bool RealOnly) {
  TgtPDArray* c = ArrayOf(Entry);
  if (!c) return;
  Kept.ColorSpace = DeviceRGB;
  for (int32_t i = 0; i < 3 && i < c->GetLength(); ++i) {
    const TgtPDBaseObject* e = c->Get(i);
    if (e && (e->IsReal() || (!RealOnly && e->IsInteger()))) Kept.Value[i] = NumberOf(e);
  }
}

void WriteColor(TgtPDDictionary& Dict, TgtPDBaseDoc* BaseDoc, std::string_view Key, const TgtPDColorValue& Value) {
  if (TgtPDArray* c = ArrayOf(Dict.LookUp(Key))) {
    for (int32_t i = 0; i < 3; ++i) PutReal(*c, i, Value.Value[i], Replace::NonReal);
    Dict.SetIsChanged(true);
    return;
  }
  auto a = std::make_unique<TgtPDArray>(BaseDoc);
  for (int i = 0; i < 3; ++i) a->Add(std::make_unique<TgtPDReal>(Value.Value[i]));
  Dict.SetKeyValue(Key, std::move(a));
}

std::u16string NumbersText(const std::vector<double>& Values) {
  std::string text;
  for (size_t i = 0; i < Values.size(); ++i) {
    if (i) text += ',';
    text += gtMethods::FloatToPDFStr(Values[i]);
  }
  return rtl::FromUtf8(text);
}

std::vector<std::u16string> SplitValues(const std::u16string& Text) {
  std::vector<std::u16string> values;
  if (Text.empty()) return values;
  size_t start = 0;
  for (;;) {
    const size_t comma = Text.find(u',', start);
    values.push_back(Text.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start));
    if (comma == std::u16string::npos) break;
    start = comma + 1;
  }
  return values;
}

}  // namespace pdf::interactive
