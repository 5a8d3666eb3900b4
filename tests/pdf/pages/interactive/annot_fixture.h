#pragma once
// Annotations filled as a caller fills them before InsertAnnotation, and
// readers of what the page wrote.
#include <string>

#include "pdf/interactive/annot_kinds.h"
#include "pdf/pages/interactive/page_annots.h"
#include "tests/pdf/pages/interactive/form_fixture.h"

namespace annotfixture {

using namespace pdf;
using namespace formfixture;

template <class T>
T& Placed(T& a, double l, double t, double r, double b) {
  a.SetRect(TgtPDRect(l, t, r, b));
  a.SetColor(Rgb(1, 0, 0));
  a.SetBorderWidth(2);
  a.SetOpacity(1);
  TgtPDAnnotFlags f;
  f.Include(afPrint);
  a.SetFlags(f);
  return a;
}

// The dictionary of the page's last /Annots element.
inline TgtPDDictionary* LastAnnot(FormDoc& d, TgtPDPage& page) {
  return D(d.Obj(LastRef(page.Dictionary()->LookUp("Annots"))));
}

// How often Key occurs in the dictionary.
inline int KeyCount(const TgtPDDictionary& dict, const std::string& key) {
  int n = 0;
  for (int32_t i = 0; i < dict.GetLength(); ++i) n += dict.GetKey(i) == key;
  return n;
}

inline std::string AppearanceOf(TgtPDDictionary* annot) {
  TgtPDDictionary* ap = annot ? D(annot->LookUp("AP")) : nullptr;
  return Content(ap ? ap->LookUp("N") : nullptr);
}

inline std::string Text(TgtPDBaseObject* o) {
  return o && o->IsString() ? static_cast<TgtPDString*>(o)->GetString() : "<not a string>";
}

}  // namespace annotfixture
