#pragma once
// What the tests of written PDF files ask the poppler and qpdf tools: page
// sizes, image sizes, text and fonts, each with a time limit.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/spawn.h"

namespace pdfjudges {

inline constexpr int kToolSeconds = 60;

inline std::string Tool(const std::vector<std::string>& argv) {
  return testsupport::RunProgram(argv, kToolSeconds, testsupport::Stderr::Merge).out;
}

inline bool QpdfClean(const std::filesystem::path& pdf) {
  return testsupport::RunProgram({"qpdf", "--check", pdf.string()}, kToolSeconds).code == 0;
}

// "W x H" in points of every page, as pdfinfo prints them.
inline std::vector<std::string> PageSizes(const std::filesystem::path& pdf) {
  const std::string info = Tool({"pdfinfo", "-f", "1", "-l", "9999", pdf.string()});
  std::vector<std::string> sizes;
  const std::regex line("Page +[0-9]+ size: +([0-9.]+ x [0-9.]+) pts");
  for (std::sregex_iterator it(info.begin(), info.end(), line), end; it != end; ++it) sizes.push_back((*it)[1]);
  return sizes;
}

// "page WxH" of every image `pdfimages -list` names.
inline std::vector<std::string> Images(const std::filesystem::path& pdf) {
  const std::string list = Tool({"pdfimages", "-list", pdf.string()});
  std::vector<std::string> images;
  const std::regex row("\\n +([0-9]+) +[0-9]+ +image +([0-9]+) +([0-9]+) ");
  for (std::sregex_iterator it(list.begin(), list.end(), row), end; it != end; ++it)
    images.push_back((*it)[1].str() + " " + (*it)[2].str() + "x" + (*it)[3].str());
  return images;
}

inline std::string Text(const std::filesystem::path& pdf) { return Tool({"pdftotext", pdf.string(), "-"}); }

}  // namespace pdfjudges
