#pragma once
// Small PDF files for the rendering tests: pages made from content text,
// their resources and any extra objects, written through the generators'
// object writer (offsets, a cross-reference table with free rows for the
// unused numbers, trailer). qpdf --check accepts what it writes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pdf {
class TgtPDDocument;
}
namespace rtl {
class MemoryStream;
}

namespace testsupport {

class PdfBuilder {
 public:
  PdfBuilder();

  // An object of any kind from its one-line text ("<< /Type /Foo >>",
  // "[1 2 3]"); its number. Numbers are handed out in call order, so an
  // object may name one added later: NextNumber() tells which it will get.
  int32_t Add(std::string body);
  // A stream: the entries of its dictionary (without "<<" ">>"; /Length is
  // added) and its data.
  int32_t AddStream(std::string entries, std::string data);
  // A form XObject over content text; BBox "0 0 1000 1000" unless given.
  int32_t AddForm(std::string content, std::string resources = "", std::string extra = "");
  // A page of MediaBox 0 0 612 792 whose /Contents is one stream of the
  // content text; resources: the inside of its /Resources dictionary;
  // extra: further page entries. Its number.
  int32_t AddPage(std::string content, std::string resources = "", std::string extra = "");
  // A page of the given entries besides /Type and /Parent.
  int32_t AddPageEntries(std::string entries);
  int32_t NextNumber() const { return next_; }

  // The whole file.
  std::string Build() const;
  void Save(const std::filesystem::path& path) const;

 private:
  struct Object {
    int32_t number;
    std::string body;
    bool stream;
    std::string data;
  };
  std::vector<Object> objects_;
  std::vector<int32_t> pages_;
  int32_t next_;
};

// A document opened from bytes made by the builder (or any PDF bytes).
struct OpenedPdf {
  explicit OpenedPdf(const std::string& bytes);
  ~OpenedPdf();
  std::unique_ptr<rtl::MemoryStream> data;
  std::unique_ptr<pdf::TgtPDDocument> doc;
};

}  // namespace testsupport
