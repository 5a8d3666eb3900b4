#pragma once
// Helpers of the writer tests: reading back a written file's objects, running
// the judge tools, an engine drawing in pixels on a US letter page of
// 816 x 1056 px, and the signature field the signing tests share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "tests/support/test_support.h"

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

// The number of the object whose text holds `needle`, 0 when none does.
inline int ObjectHolding(const std::string& pdf, const std::string& needle) {
  const size_t at = pdf.find(needle);
  if (at == std::string::npos) return 0;
  const size_t head = pdf.rfind(" 0 obj\r\n", at);
  const size_t line = pdf.rfind("\r\n", head);
  return std::stoi(pdf.substr(line + 2, head - line - 2));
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

// A path quoted for the shell.
inline std::string Q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// The output of a command, run with a time limit; its error output is kept
// unless `withErrors` is false.
inline std::string Output(const std::string& command, bool withErrors = true) {
  std::string out;
  FILE* pipe = popen(("timeout 60 " + command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  char buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (pipe) pclose(pipe);
  return out;
}

// The catalog's /Metadata packet as pdfinfo reads it; xmllint must find it
// well-formed.
inline std::string XmpPacket(const std::filesystem::path& file, const std::string& password = "") {
  const std::string meta =
      Output("pdfinfo -meta " + (password.empty() ? "" : "-upw " + password + " ") + Q(file), false);
  const std::filesystem::path xml = file.parent_path() / (file.stem().string() + ".xmp");
  testsupport::WriteFile(xml, meta);
  EXPECT_EQ(testsupport::RunTool("timeout 60 xmllint --noout " + Q(xml)), 0) << meta;
  return meta;
}

// A written file and its bytes.
struct Written {
  std::filesystem::path path;
  std::string pdf;
};

// What a test adds to the document being written.
using Fill = std::function<void(TgtPDFEngine&)>;

// Signing enabled, with the field "Approval" at (96, 96)-(480, 240) on page 1.
inline void SetApprovalField(TgtDigitalSignature& ds) {
  ds.SetEnabled(true);
  TgtFieldProperties& field = ds.FieldProperties();
  field.SetFieldName(u"Approval");
  TgtSigFieldBounds bounds;
  bounds.SetLLeft(96);
  bounds.SetLTop(96);
  bounds.SetLRight(480);
  bounds.SetLBotom(240);
  field.SetFieldBounds(bounds);
  field.SetPageNumber(1);
}

}  // namespace pdfwriter::test_helpers
