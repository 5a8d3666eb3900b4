#pragma once
// Documents for the form-field tests: small files opened through the
// document object (so the catalog exists), fields filled as a caller fills
// them, and readers of the objects the page writes.
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/pages/page.h"
#include "platform/rtl/streams.h"
#include "tests/pdf/pages/page_fixture.h"

namespace formfixture {

using namespace pdf;

struct FormDoc {
  rtl::MemoryStream data;
  TgtPDDocument doc;
  explicit FormDoc(const std::vector<std::string>& objects) : data(pagefixture::MakePdf(objects)) {
    doc.LoadDocument(&data, false, false);
  }
  TgtPDPage& Page(int n) { return *doc.GetPage(n); }
  TgtPDBaseObject* Obj(int32_t n) { return doc.BaseDoc()->GetObject(n); }
  TgtPDDictionary* Root() { return doc.BaseDoc()->GetDocRoot(); }
};

inline TgtPDDictionary* D(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
inline TgtPDArray* A(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }
inline TgtPDDictionary* StreamDict(TgtPDBaseObject* o) {
  return o && o->IsStream() ? static_cast<TgtPDStream*>(o)->GetDict() : nullptr;
}

// Every decoded byte of a stream object.
inline std::string Content(TgtPDBaseObject* o) {
  if (!o || !o->IsStream()) return "<no stream>";
  auto* s = static_cast<TgtPDStream*>(o);
  s->Reset();
  std::string out;
  for (int c = s->GetChar(); c != -1; c = s->GetChar()) out += static_cast<char>(c);
  return out;
}

inline int64_t IntOf(TgtPDBaseObject* o) {
  return o && o->IsInteger() ? static_cast<TgtPDInteger*>(o)->GetValue() : -999;
}
inline std::string NameOf(TgtPDBaseObject* o) {
  return o && o->IsName() ? static_cast<TgtPDName*>(o)->GetValue() : "<not a name>";
}
inline std::vector<double> Numbers(TgtPDBaseObject* o) {
  std::vector<double> v;
  for (int32_t i = 0; A(o) && i < A(o)->GetLength(); ++i) {
    TgtPDBaseObject* e = A(o)->Get(i);
    if (e->IsReal()) v.push_back(static_cast<double>(static_cast<TgtPDReal*>(e)->GetValue()));
    if (e->IsInteger()) v.push_back(static_cast<double>(static_cast<TgtPDInteger*>(e)->GetValue()));
  }
  return v;
}

inline TgtPDColorValue Rgb(double r, double g, double b) { return {DeviceRGB, {r, g, b, 0}}; }

// A field with its top-down rectangle, name, colours and a 10-point Arial.
template <class F>
F& Filled(F& f, double l, double t, double r, double b, const std::u16string& name) {
  f.SetRect(TgtPDRect(l, t, r, b));
  f.SetFieldName(name);
  f.SetBackGroundColor(Rgb(1, 1, 0.5));
  f.SetBorderColor(Rgb(0, 0, 1));
  f.Font()->SetName("Arial");
  f.Font()->SetSize(10);
  f.Font()->SetColor(0);
  return f;
}

// Letter pages: 1 upright, 2 at /Rotate 90.
inline std::vector<std::string> TwoPages() {
  return {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>",
          "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R /Rotate 90 >>"};
}

// The object number of the last element of an array.
inline int32_t LastRef(TgtPDBaseObject* array) {
  TgtPDArray* a = A(array);
  return a && a->GetLength() > 0 ? a->GetRefObj(a->GetLength() - 1)->GetObjNumber() : -1;
}

}  // namespace formfixture
