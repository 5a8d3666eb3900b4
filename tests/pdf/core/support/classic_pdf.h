#pragma once
// Small PDF files written out in the tests: objects 1 to n from their
// bodies, with a classic cross-reference table and LF line ends.
#include <cstdio>
#include <string>
#include <vector>

namespace classicpdf {

// `trailer` holds the trailer's entries besides /Size.
inline std::string BuildPdf(const std::vector<std::string>& bodies, const std::string& trailer) {
  std::string f = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> at;
  for (size_t i = 0; i < bodies.size(); ++i) {
    at.push_back(f.size());
    f += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const size_t xref = f.size();
  f += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  char row[32];
  for (size_t o : at) {
    std::snprintf(row, sizeof row, "%010zu 00000 n \n", o);
    f += row;
  }
  f += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " " + trailer + " >>\nstartxref\n" +
       std::to_string(xref) + "\n%%EOF\n";
  return f;
}

// A stream object's body with its /Length.
inline std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

}  // namespace classicpdf
