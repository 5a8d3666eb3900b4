#pragma once
// The print tests' documents and their judges: pages whose number shows as
// a black square at x = 40 n pt with a red square in the top-left corner,
// printed through the file printer and read back with pdfinfo and pdftoppm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/pdf/pages/page_fixture.h"
#include "tests/support/pagediff.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace printfixture {

namespace fs = std::filesystem;

struct FixturePage {
  int width = 300, height = 400;  // points
  int n = 1;                      // the black square's place
};

// Page n: red 30 pt square at the top-left corner, black 30 pt square at
// x = 40 n, halfway down.
inline std::string PageContent(const FixturePage& p) {
  return "1 0 0 rg 0 " + std::to_string(p.height - 30) + " 30 30 re f 0 g " + std::to_string(40 * p.n) + " " +
         std::to_string(p.height / 2) + " 30 30 re f";
}

// A file of the pages, with an /Info /Title when one is given.
inline std::string MakeFile(const std::vector<FixturePage>& pages, const std::string& title = "") {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (const FixturePage& p : pages) {
    const int page = static_cast<int>(objects.size()) + 1;
    const std::string content = PageContent(p);
    kids += std::to_string(page) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(p.width) + " " +
                      std::to_string(p.height) + "] /Contents " + std::to_string(page + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
  if (!title.empty()) objects.push_back("<< /Title (" + title + ") >>");
  return pagefixture::MakePdf(objects, title.empty() ? "" : " /Info " + std::to_string(objects.size()) + " 0 R");
}

inline std::vector<FixturePage> Numbered(int count) {
  std::vector<FixturePage> pages;
  for (int n = 1; n <= count; ++n) pages.push_back({300, 400, n});
  return pages;
}

// The job files of the folder in the order they were written.
inline std::vector<fs::path> Jobs(const fs::path& dir) {
  std::vector<fs::path> jobs;
  for (int n = 1; fs::exists(dir / ("job-" + std::to_string(n) + ".pdf")); ++n)
    jobs.push_back(dir / ("job-" + std::to_string(n) + ".pdf"));
  return jobs;
}

// A line of pdfinfo's answer after its label ("Title:"), trimmed.
inline std::string InfoField(const fs::path& pdf, const std::string& label) {
  const testsupport::ProgramRun run = testsupport::RunProgram({"pdfinfo", pdf.string()}, 60);
  const size_t at = run.out.find("\n" + label);
  const size_t from = at == std::string::npos ? (run.out.rfind(label, 0) == 0 ? 0 : std::string::npos) : at + 1;
  if (from == std::string::npos) return {};
  const size_t value = run.out.find_first_not_of(' ', from + label.size());
  const size_t end = run.out.find('\n', value);
  return run.out.substr(value, end - value);
}

inline int PageCount(const fs::path& pdf) { return std::atoi(InfoField(pdf, "Pages:").c_str()); }

// Page `page` of the file by pdftoppm at the dpi, or scaled to w x h pixels.
inline testsupport::Ppm Render(const fs::path& pdf, int page, int dpi, int w = 0, int h = 0) {
  std::vector<std::string> argv{"pdftoppm", "-f", std::to_string(page), "-l", std::to_string(page)};
  if (w > 0) {
    argv.insert(argv.end(), {"-scale-to-x", std::to_string(w), "-scale-to-y", std::to_string(h)});
  } else {
    argv.insert(argv.end(), {"-r", std::to_string(dpi)});
  }
  argv.push_back(pdf.string());
  testsupport::ProgramRun run = testsupport::RunProgram(argv, 120);
  testsupport::Ppm ppm;
  if (run.code != 0 || !testsupport::ParsePpm(std::move(run.out), ppm)) return {};
  return ppm;
}

inline uint32_t Pixel(const testsupport::Ppm& p, int x, int y) {
  const auto* c = reinterpret_cast<const unsigned char*>(p.rgb.data()) + (static_cast<size_t>(y) * p.width + x) * 3;
  return uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
}
inline bool Dark(uint32_t c) { return (c >> 16 & 255) < 80 && (c >> 8 & 255) < 80 && (c & 255) < 80; }
inline bool Red(uint32_t c) { return (c >> 16 & 255) > 170 && (c >> 8 & 255) < 80 && (c & 255) < 80; }

// The bounding box of the pixels that pass, {-1...} when none do.
struct Box {
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  bool Found() const { return x0 >= 0; }
  int Width() const { return x1 - x0 + 1; }
  int Height() const { return y1 - y0 + 1; }
};

template <typename Test>
Box Find(const testsupport::Ppm& p, Test test) {
  Box b;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (test(Pixel(p, x, y))) {
        if (!b.Found()) b = {x, y, x, y};
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
  return b;
}

// The source page a job page shows, printed upright at 100 %: its black
// square's distance from the red square, at 36 dpi (20 px a step).
inline int SourcePage(const fs::path& job, int page) {
  const testsupport::Ppm p = Render(job, page, 36);
  const Box red = Find(p, Red), black = Find(p, Dark);
  if (!red.Found() || !black.Found()) return 0;
  return static_cast<int>(std::lround((black.x0 - red.x0) / 20.0));
}

// Every job's source pages in order.
inline std::vector<std::vector<int>> JobPages(const fs::path& dir) {
  std::vector<std::vector<int>> all;
  for (const fs::path& job : Jobs(dir)) {
    std::vector<int> pages;
    for (int i = 1, n = PageCount(job); i <= n; ++i) pages.push_back(SourcePage(job, i));
    all.push_back(pages);
  }
  return all;
}

// The file printer writing into a fresh folder for each test.
class FilePrinterTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempDir("pdfprint");
    jobs_ = dir_ / "jobs";
    fs::create_directories(jobs_);
    setenv("QUIRELLE_PRINT_TO_DIR", jobs_.c_str(), 1);
  }
  void TearDown() override { unsetenv("QUIRELLE_PRINT_TO_DIR"); }

  // The bytes written to a file of the test folder; its path.
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  void ClearJobs() {
    fs::remove_all(jobs_);
    fs::create_directories(jobs_);
  }

  fs::path dir_, jobs_;
};

}  // namespace printfixture
