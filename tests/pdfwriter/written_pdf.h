#pragma once
// Helpers of the writer tests: reading back a written file's objects, and an
// engine drawing in pixels on a US letter page of 816 x 1056 px.
#include <algorithm>
#include <string>

#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"

namespace pdfwriter::test_helpers {

// The raw data of stream object n; empty when there is no such object.
inline std::string StreamData(const std::string& pdf, int n) {
  const size_t at = pdf.find("\r\n" + std::to_string(n) + " 0 obj\r\n");
  if (at == std::string::npos) return {};
  const size_t start = pdf.find("stream\r\n", at) + 8;
  return pdf.substr(start, pdf.find("\r\nendstream", start) - start);
}

// The dictionary text of object n, up to "stream" or "endobj".
inline std::string Dictionary(const std::string& pdf, int n) {
  const std::string head = "\r\n" + std::to_string(n) + " 0 obj\r\n";
  const size_t at = pdf.find(head);
  if (at == std::string::npos) return "<missing>";
  const size_t start = at + head.size();
  return pdf.substr(start, std::min(pdf.find("endobj", start), pdf.find("stream\r\n", start)) - start);
}

// How often `what` occurs in text, overlapping occurrences included.
inline size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Pixels on a US letter page of 816 x 1056 px; nothing opens the file.
class LetterPixelEngine : public TgtPDFEngine {
 public:
  LetterPixelEngine() {
    SetMeasurementUnit(docengine::muPixels);
    Page().SetPaperSize(docengine::TgtPaperSize::Custom);
    Page().SetWidth(816);
    Page().SetHeight(1056);
    Preferences().SetOpenAfterCreate(false);
  }
};

}  // namespace pdfwriter::test_helpers
