#pragma once
// Fixture files of the document component's tests, made with qpdf, and the
// outside tools that judge the component's output.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace componenttest {

namespace fs = std::filesystem;

inline std::string Q(const fs::path& p) {
  std::string out = "'";
  for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The standard output of a command run under a time limit.
inline std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(("timeout 60 " + command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// pdftotext's command for the file's text on standard output.
inline std::vector<std::string> PdfTextCommand(const fs::path& f, const std::string& password = "") {
  std::vector<std::string> argv{"pdftotext", "-q"};
  if (!password.empty()) argv.insert(argv.end(), {"-upw", password});
  argv.insert(argv.end(), {f.string(), "-"});
  return argv;
}

inline std::string PdfText(const fs::path& f, const std::string& password = "") {
  return testsupport::RunProgram(PdfTextCommand(f, password), 60).out;
}

// A three-page file with a line of text on each page, written by qpdf.
inline fs::path ThreePages(const fs::path& dir) {
  std::string raw = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                    "2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >> endobj\n";
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 3), c = std::to_string(i + 6);
    raw += n + " 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents " + c +
           " 0 R /Resources << /Font << /F1 9 0 R >> >> >> endobj\n";
  }
  for (int i = 0; i < 3; ++i) {
    const std::string text = "BT /F1 18 Tf 20 100 Td (Page number " + std::to_string(i + 1) + " here) Tj ET";
    raw += std::to_string(i + 6) + " 0 obj << /Length " + std::to_string(text.size()) + " >> stream\n" + text +
           "\nendstream endobj\n";
  }
  raw += "9 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n"
         "trailer << /Root 1 0 R /Size 10 >>\n%%EOF\n";
  testsupport::WriteFile(dir / "raw.pdf", raw);
  const fs::path out = dir / "three.pdf";
  testsupport::RunTool("timeout 60 qpdf " + Q(dir / "raw.pdf") + " " + Q(out));
  return out;
}

// The file encrypted with RC4 128, user password "u", owner "o".
inline fs::path Encrypted(const fs::path& plain, const fs::path& dir) {
  const fs::path out = dir / "encrypted.pdf";
  testsupport::RunTool("timeout 60 qpdf --allow-weak-crypto --encrypt u o 128 --use-aes=n -- " + Q(plain) + " " +
                       Q(out));
  return out;
}

}  // namespace componenttest
