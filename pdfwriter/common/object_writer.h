#pragma once
// Writes the objects of a generated file strictly front to back into one
// output stream, hands out object numbers and keeps the offsets that the
// cross-reference table needs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdfwriter/common/enums.h"

namespace rtl {
class Stream;
}

namespace pdfwriter {

// The bytes after "%" on the main writer's second header line.
inline constexpr std::string_view kMainBinaryMarker = "\xE3\xA4\x8F\xD3\xA7";

// "%PDF-1.x", CR LF, "%" and the marker bytes, CR LF. The PDF/A versions
// are written as 1.7.
std::string HeaderText(TgtPDFVersion version, std::string_view binaryMarker = kMainBinaryMarker);

class ObjectWriter {
 public:
  // Objects 1 to 5 have fixed roles, so numbering starts after them.
  static constexpr int32_t kFirstFreeNumber = 6;

  // The output is borrowed and must be empty: offsets are taken from its size.
  explicit ObjectWriter(rtl::Stream& output);

  rtl::Stream& Output() { return output_; }
  int64_t Size() const;

  int32_t LastObjNo() const { return lastObjNo_; }
  int32_t NextObjectNumber() { return ++lastObjNo_; }

  // The first registration of a number is the one the table uses.
  void RegisterObjectOffset(int64_t offset, int32_t number);

  void WriteBytes(std::string_view bytes);
  // Registers the number at the current size, then writes the header, the
  // body and, with endObj, "endobj". A body holding a CR LF is wrapped in
  // "<<" ... ">>"; single-line bodies carry their own brackets.
  void WriteObject(std::string_view body, int32_t number, bool endObj);
  // "stream", the data, "endstream" and "endobj", each closed by CR LF: the
  // tail of an object written with endObj false.
  void WriteStreamData(std::string_view data);

  // The table with one subsection 0..LastObjNo(). A number that was handed
  // out but never written gets a free row, so the count always matches the
  // rows. Returns the table's offset.
  int64_t WriteXRefTable();
  // "trailer", the entries between "<<" and ">>", "startxref", the offset
  // and "%%EOF" without a line end.
  void WriteTrailer(std::string_view entries, int64_t xrefOffset);

 private:
  rtl::Stream& output_;
  int32_t lastObjNo_ = kFirstFreeNumber - 1;
  std::vector<int64_t> offsets_;  // by number; -1 = not written
};

}  // namespace pdfwriter
