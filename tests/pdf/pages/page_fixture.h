#pragma once
// Small PDF files made in the tests: objects 1..n from their texts, a
// correct cross-reference table and a trailer naming object 1 as catalog,
// opened as a document.
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/pd_document.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/streams.h"

namespace pagefixture {

// trailerExtra goes into the trailer after /Root (an /Info reference, say).
inline std::string MakePdf(const std::vector<std::string>& objects, const std::string& trailerExtra = "") {
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + trailerExtra + " >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// A stream object's text with its /Length.
inline std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// An opened file with its page tree over the catalog's /Pages.
struct Doc {
  rtl::MemoryStream data;
  pdf::TgtPDDocument doc{std::make_unique<pdf::TgtPDBaseDoc>()};
  std::unique_ptr<pdf::TgtPDPageTree> tree;

  explicit Doc(const std::string& bytes) : data(bytes) {
    doc.BaseDoc()->LoadDocument(&data, "");
    tree = std::make_unique<pdf::TgtPDPageTree>(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
  }
  explicit Doc(const std::vector<std::string>& objects) : Doc(MakePdf(objects)) {}
  pdf::TgtPDBaseObject* Any(int32_t n) { return doc.BaseDoc()->GetObject(n); }
  // Object n, which must be a dictionary.
  pdf::TgtPDDictionary* Object(int32_t n) {
    pdf::TgtPDBaseObject* o = Any(n);
    return o && o->IsDict() ? static_cast<pdf::TgtPDDictionary*>(o) : nullptr;
  }
};

// One page (object 3) under the root (object 2) with the given entries.
inline std::vector<std::string> OnePage(const std::string& pageEntries,
                                        const std::string& rootEntries = "") {
  return {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R] /Count 1 " + rootEntries + " >>",
          "<< /Type /Page /Parent 2 0 R " + pageEntries + " >>"};
}

}  // namespace pagefixture
