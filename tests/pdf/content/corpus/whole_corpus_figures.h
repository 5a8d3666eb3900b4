#pragma once
// What each shard of the whole-corpus render run hands to the shares test:
// one line per compared page, in a file of the build tree.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace wholecorpus {

constexpr int kShards = 8;

inline std::filesystem::path ShardFile(int shard) {
  return testsupport::BinaryDir() / "whole-corpus-render" / ("shard-" + std::to_string(shard));
}

// A compared page: the peers' agreement P and ours O (0 when our picture
// is missing or of another size).
struct PageFigures {
  bool pdfjs = false;
  std::string where;  // file:page
  double PS = 0, PW = 0, OS = 0, OW = 0;
};

// Close: S >= 98 % and W >= 80 %.
inline bool Close(double s, double w) { return s >= 0.98 && w >= 0.80; }

inline std::string FormatFigures(const PageFigures& f) {
  char line[512];
  std::snprintf(line, sizeof line, "page %s %s %.5f %.5f %.5f %.5f", f.pdfjs ? "pdfjs" : "qpdf", f.where.c_str(),
                f.PS, f.PW, f.OS, f.OW);
  return line;
}

// False for the shards' other lines (errors, files that do not open).
inline bool ParseFigures(const std::string& line, PageFigures& f) {
  char folder[16], where[400];
  if (std::sscanf(line.c_str(), "page %15s %399s %lf %lf %lf %lf", folder, where, &f.PS, &f.PW, &f.OS, &f.OW) != 6)
    return false;
  f.pdfjs = std::string(folder) == "pdfjs";
  f.where = where;
  return true;
}

}  // namespace wholecorpus
