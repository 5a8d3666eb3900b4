#include "pdfwriter/common/object_writer.h"

#include "pdfwriter/common/syntax.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

std::string HeaderText(TgtPDFVersion version, std::string_view binaryMarker) {
  const char* number = "1.7";
  switch (version) {
    case PDF_VER14: number = "1.4"; break;
    case PDF_VER15: number = "1.5"; break;
    case PDF_VER16: number = "1.6"; break;
    default: break;
  }
  return std::string("%PDF-") + number + "\r\n%" + std::string(binaryMarker) + "\r\n";
}

ObjectWriter::ObjectWriter(rtl::Stream& output) : output_(output) {}

int64_t ObjectWriter::Size() const { return output_.Size(); }

void ObjectWriter::RegisterObjectOffset(int64_t offset, int32_t number) {
  if (number <= 0) return;
  if (offsets_.size() <= static_cast<size_t>(number)) offsets_.resize(number + 1, -1);
  if (offsets_[number] < 0) offsets_[number] = offset;
}

void ObjectWriter::WriteBytes(std::string_view bytes) { output_.WriteBytes(bytes); }

void ObjectWriter::WriteObject(std::string_view body, int32_t number, bool endObj) {
  RegisterObjectOffset(output_.Size(), number);
  std::string text = ObjectHeader(number) + kCRLF;
  if (body.find("\r\n") != std::string_view::npos) {
    text += "<<\r\n";
    text += body;
    text += ">>";
  } else {
    text += body;
  }
  text += kCRLF;
  if (endObj) text += "endobj\r\n";
  output_.WriteBytes(text);
}

void ObjectWriter::WriteStreamData(std::string_view data) {
  output_.WriteBytes("stream\r\n");
  output_.WriteBytes(data);
  output_.WriteBytes("\r\nendstream\r\nendobj\r\n");
}

int64_t ObjectWriter::WriteXRefTable() {
  const int64_t tableOffset = output_.Size();
  std::string text = "xref\r\n0 " + std::to_string(lastObjNo_ + 1) + kCRLF;
  text += FormatXRefEntry(0, 65535, 'f') + kCRLF;
  for (int32_t n = 1; n <= lastObjNo_; ++n) {
    const int64_t offset = static_cast<size_t>(n) < offsets_.size() ? offsets_[n] : -1;
    text += (offset >= 0 ? FormatXRefEntry(offset, 0, 'n') : FormatXRefEntry(0, 65535, 'f')) + kCRLF;
  }
  output_.WriteBytes(text);
  return tableOffset;
}

void ObjectWriter::WriteTrailer(std::string_view entries, int64_t xrefOffset) {
  std::string text = "trailer\r\n<<\r\n";
  text += entries;
  text += "\r\n>>\r\nstartxref\r\n" + std::to_string(xrefOffset) + "\r\n%%EOF";
  output_.WriteBytes(text);
}

}  // namespace pdfwriter
