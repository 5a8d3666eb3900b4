#pragma once
// What the font corpus runs share: the corpus files they read, a pool of
// threads going through them, the objects qpdf's JSON names as a font
// dictionary's program under a key, and how a FreeType comparison's
// differences are reported.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/pdf/fonts/programs/freetype_oracle.h"
#include "tests/support/test_support.h"

namespace fonttest {

// The .pdf files of the corpus folders pdf-pdfjs and pdf-qpdf, sorted.
inline std::vector<std::filesystem::path> CorpusPdfs(const std::filesystem::path& corpus) {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"pdf-pdfjs", "pdf-qpdf"}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(corpus / folder, ec))
      if (e.path().extension() == ".pdf") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// run(i) for i in 0 .. count - 1, spread over at least two threads.
inline void ForEachInParallel(size_t count, const std::function<void(size_t)>& run) {
  std::atomic<size_t> next{0};
  const unsigned workers = std::max(2u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < count;) run(i);
    });
  for (auto& t : pool) t.join();
}

// The object numbers `key` ("FontFile2", "FontFile3") refers to in `pdf`;
// qpdf writes its JSON into `work`.
inline std::set<std::string> FontFileObjects(const std::filesystem::path& pdf, const std::filesystem::path& work,
                                             const std::string& key) {
  const std::filesystem::path json = work / "objects.json";
  std::set<std::string> objects;
  if (testsupport::RunTool("timeout 60 qpdf --json --json-key=qpdf '" + pdf.string() + "' '" + json.string() + "'") != 0 &&
      !std::filesystem::exists(json))
    return objects;
  const std::string text = testsupport::ReadFile(json);
  const std::regex ref("\"/" + key + R"re(": "(\d+) \d+ R")re");
  for (std::sregex_iterator it(text.begin(), text.end(), ref), end; it != end; ++it) objects.insert((*it)[1].str());
  return objects;
}

// qpdf with a time limit and its messages dropped; 0 also for its
// "succeeded with warnings" (3), since what it wrote then stands. In
// parentheses: RunTool discards the command's own output.
inline int Qpdf(const std::string& arguments) {
  const int status = testsupport::RunTool("(timeout 60 qpdf " + arguments + " 2>/dev/null)");
  return status == 3 ? 0 : status;
}

// "folder/file.pdf object n": how the runs name a program in their reports.
inline std::string ProgramName(const std::filesystem::path& pdf, const std::string& object) {
  return pdf.parent_path().filename().string() + "/" + pdf.filename().string() + " object " + object;
}

// Each glyph of `r` that differs, named after the program, given to `fail`;
// when there were more than `r` lists, their number too.
inline void ReportDifferences(const std::string& name, const OracleResult& r,
                              const std::function<void(const std::string&)>& fail) {
  for (const std::string& f : r.failures) fail(name + " " + f);
  if (r.failed > static_cast<int>(r.failures.size()))
    fail(name + ": " + std::to_string(r.failed) + " glyphs differ in all");
}

}  // namespace fonttest
