#pragma once
// Documents for the action, destination and file-specification tests: a
// file written from object texts and opened through the document object,
// so that pages are found through its catalog.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/catalog.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/pages/page_fixture.h"

namespace interactivefixture {

inline std::string Q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Opened from memory; objects 1..n as given, object 1 the catalog.
struct MemDoc {
  pdf::TgtPDDocument doc;
  explicit MemDoc(const std::vector<std::string>& objects) {
    doc.LoadDocument(new rtl::MemoryStream(pagefixture::MakePdf(objects)), false, true);
  }
  pdf::TgtPDBaseObject* Object(int32_t n) { return doc.BaseDoc()->GetObject(n); }
  pdf::TgtPDDictionary* Dict(int32_t n) {
    pdf::TgtPDBaseObject* o = Object(n);
    return o && o->IsDict() ? static_cast<pdf::TgtPDDictionary*>(o) : nullptr;
  }
};

// Three pages (objects 3, 4, 5 under 2), then the given objects from 6 on.
inline std::vector<std::string> ThreePages(const std::vector<std::string>& more, const std::string& catalog = "",
                                           const std::string& page1 = "") {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R " + catalog + " >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + page1 + " >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
  objects.insert(objects.end(), more.begin(), more.end());
  return objects;
}

}  // namespace interactivefixture

namespace interactivefixture {

// An object as the tests compare it: "[1 0.25 1]", "<< /S /D /W 1.5 >>",
// "(literal)", "<HEX>", "/Name", "3 0 R"; "(none)" for nullptr.
inline std::string Text(const pdf::TgtPDBaseObject* o) {
  using namespace pdf;
  if (!o) return "(none)";
  if (o->IsArray()) {
    const auto* a = static_cast<const TgtPDArray*>(o);
    std::string out = "[";
    for (int32_t i = 0; i < a->GetLength(); ++i) out += (i ? " " : "") + Text(a->GetRefObj(i));
    return out + "]";
  }
  if (o->IsDict()) {
    const auto* d = static_cast<const TgtPDDictionary*>(o);
    std::string out = "<<";
    for (int32_t i = 0; i < d->GetLength(); ++i) out += " /" + d->GetKey(i) + " " + Text(d->GetValueRefObj(i));
    return out + " >>";
  }
  if (o->IsString()) {
    const auto* s = static_cast<const TgtPDString*>(o);
    return s->IsHexString() ? "<" + s->GetString() + ">" : "(" + s->GetString() + ")";
  }
  return SimpleText(*o);
}

}  // namespace interactivefixture
