#pragma once
// PDF objects written in PDF syntax for the content tests, parsed against a
// document so that "n 0 R" resolves to the objects added under n.
#include <memory>
#include <string>

#include "pdf/core/base_doc.h"
#include "pdf/core/parser.h"
#include "pdf/core/xref.h"

namespace testobjects {

struct Objects {
  pdf::TgtPDBaseDoc doc;
  pdf::TgtPDXRef xref{&doc, nullptr};

  pdf::TgtPDObjectPtr Parse(const std::string& text) {
    auto* data = new pdf::TgtMemoryStream(new rtl::MemoryStream(text), true);
    pdf::TgtPDParser parser(&xref, new pdf::TgtPDLexer(data, true), true);
    return parser.GetObject();
  }
  // Kept by the document; the returned object is lent.
  pdf::TgtPDBaseObject* Add(int32_t number, const std::string& text) {
    pdf::TgtPDObjectPtr o = Parse(text);
    o->SetObjNumber(number);
    o->SetGenNumber(0);
    pdf::TgtPDBaseObject* lent = o.get();
    doc.AddToCollection(std::move(o));
    return lent;
  }
};

// A stream with its data; /Length from the data.
inline std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

}  // namespace testobjects
