#pragma once
// The run of the shared corpus's metafiles into PDF files, for any road that
// turns one picture into one PDF: each picture must give a file that qpdf
// accepts, of one page the picture's size (within half a point), or a clear
// error and no file at all; a picture that takes longer than the limit ends
// the process with its name. Prints a line per picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <string>
#include <vector>

#include "platform/graphics/metafile.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tests/docs/readers/pdf_judges.h"
#include "tests/support/test_support.h"

namespace emfcorpus {

namespace fs = std::filesystem;

// Writes the picture's PDF at `pdf`, or raises.
using Convert = std::function<void(const fs::path& emf, const fs::path& pdf)>;

inline constexpr auto kPerFile = std::chrono::seconds(120);

// The picture's size in points, from its own header; false when it does not load.
inline bool PictureSize(const fs::path& emf, double& w, double& h) {
  try {
    rtl::MemoryStream bytes(testsupport::ReadFile(emf));
    graphics::Metafile m;
    m.LoadFromStream(bytes);
    w = m.Width() * 0.75, h = m.Height() * 0.75;
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

// "" when the picture was written, else its error.
inline std::string Attempt(const Convert& convert, const fs::path& emf, const fs::path& pdf) {
  try {
    convert(emf, pdf);
    return "";
  } catch (const rtl::Exception& e) {
    return e.Message().empty() ? "(an error without a message)" : e.what();
  }
}

inline void CheckOne(const Convert& convert, const fs::path& emf, const fs::path& work) {
  const std::string name = emf.filename().string();
  SCOPED_TRACE(name);
  const fs::path pdf = work / (emf.stem().string() + ".pdf");
  auto run = std::async(std::launch::async, Attempt, convert, emf, pdf);
  if (run.wait_for(kPerFile) != std::future_status::ready) {
    std::cerr << name << ": over the time limit\n";
    std::abort();  // a thread cannot be stopped: the process ends with the hang named
  }
  const std::string error = run.get();
  if (!error.empty()) {
    EXPECT_FALSE(fs::exists(pdf)) << "a file is left after: " << error;
    std::cout << name << " error: " << error << "\n";
    return;
  }
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
  const std::vector<std::string> sizes = pdfjudges::PageSizes(pdf);
  ASSERT_EQ(sizes.size(), 1u);
  double w = 0, h = 0, pw = 0, ph = 0;
  ASSERT_TRUE(PictureSize(emf, w, h));
  ASSERT_EQ(std::sscanf(sizes[0].c_str(), "%lf x %lf", &pw, &ph), 2);
  EXPECT_NEAR(pw, w, 0.5);
  EXPECT_NEAR(ph, h, 0.5);
  std::cout << name << " " << sizes[0] << " pts, " << fs::file_size(pdf) << " bytes\n";
}

// The metafiles of emf-libemf2svg that take part in this run (the sample
// plus `named`), sorted; empty without the corpus.
inline std::vector<fs::path> EmfCorpusRun(const std::vector<std::string>& named = {}) {
  const fs::path dir = testsupport::CorpusDir() / "emf-libemf2svg";
  if (testsupport::CorpusDir().empty() || !fs::exists(dir)) return {};
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".emf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return testsupport::CorpusRun(files, named);
}

// Every sampled picture, plus the named ones, through `convert`.
inline void RunEmfCorpus(const Convert& convert, const std::vector<std::string>& named = {}) {
  const std::vector<fs::path> files = EmfCorpusRun(named);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const fs::path work = testsupport::MakeTempDir();
  for (const fs::path& emf : files) CheckOne(convert, emf, work);
}

}  // namespace emfcorpus
