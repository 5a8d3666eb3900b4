#include "tests/support/pdf_builder.h"

#include "pdf/core/pd_document.h"
#include "pdfwriter/common/object_writer.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace testsupport {

namespace {
// The catalog and the page tree take the first two numbers.
constexpr int32_t kCatalog = pdfwriter::ObjectWriter::kFirstFreeNumber;
constexpr int32_t kPages = kCatalog + 1;
}  // namespace

PdfBuilder::PdfBuilder() : next_(kPages + 1) {}

int32_t PdfBuilder::Add(std::string body) {
  objects_.push_back({next_, std::move(body), false, {}});
  return next_++;
}

int32_t PdfBuilder::AddStream(std::string entries, std::string data) {
  const std::string dict = "<< " + entries + " /Length " + std::to_string(data.size()) + " >>";
  objects_.push_back({next_, dict, true, std::move(data)});
  return next_++;
}

int32_t PdfBuilder::AddForm(std::string content, std::string resources, std::string extra) {
  std::string entries = "/Type /XObject /Subtype /Form";
  if (extra.find("/BBox") == std::string::npos) entries += " /BBox [0 0 1000 1000]";
  if (!resources.empty()) entries += " /Resources << " + resources + " >>";
  if (!extra.empty()) entries += " " + extra;
  return AddStream(entries, std::move(content));
}

int32_t PdfBuilder::AddPage(std::string content, std::string resources, std::string extra) {
  const int32_t contents = AddStream("", std::move(content));
  std::string page = "/MediaBox [0 0 612 792] /Contents " + std::to_string(contents) + " 0 R";
  if (!resources.empty()) page += " /Resources << " + resources + " >>";
  if (!extra.empty()) page += " " + extra;
  return AddPageEntries(page);
}

int32_t PdfBuilder::AddPageEntries(std::string entries) {
  const int32_t number = Add("<< /Type /Page /Parent " + std::to_string(kPages) + " 0 R " + entries + " >>");
  pages_.push_back(number);
  return number;
}

std::string PdfBuilder::Build() const {
  rtl::MemoryStream out;
  pdfwriter::ObjectWriter w(out);
  w.WriteBytes(pdfwriter::HeaderText(pdfwriter::PDF_VER14));
  std::string kids;
  for (int32_t p : pages_) kids += (kids.empty() ? "" : " ") + std::to_string(p) + " 0 R";
  w.WriteObject("<< /Type /Catalog /Pages " + std::to_string(kPages) + " 0 R >>", w.NextObjectNumber(), true);
  w.WriteObject("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>",
                w.NextObjectNumber(), true);
  for (const Object& o : objects_) {
    w.WriteObject(o.body, w.NextObjectNumber(), !o.stream);
    if (o.stream) w.WriteStreamData(o.data);
  }
  const int64_t xref = w.WriteXRefTable();
  w.WriteTrailer("/Size " + std::to_string(w.LastObjNo() + 1) + " /Root " + std::to_string(kCatalog) + " 0 R",
                 xref);
  return out.Bytes();
}

void PdfBuilder::Save(const std::filesystem::path& path) const { WriteFile(path, Build()); }

OpenedPdf::OpenedPdf(const std::string& bytes)
    : data(std::make_unique<rtl::MemoryStream>(bytes)),
      doc(std::make_unique<pdf::TgtPDDocument>()) {
  doc->LoadDocument(data.get(), false, false);
}

OpenedPdf::~OpenedPdf() = default;

}  // namespace testsupport
