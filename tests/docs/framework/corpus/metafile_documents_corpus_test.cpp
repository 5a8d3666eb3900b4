// Runs over the shared corpus's metafiles: each loads as a metafile
// document whose page draws itself into a page metafile, or raises a clear
// error. Prints, per picture, how closely the page metafile played by the
// context layer agrees with the picture played straight (S, percent).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <string>
#include <vector>

#include "docs/framework/image_documents.h"
#include "docs/framework/registry.h"
#include "platform/raster/emfplus.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/framework/page_play.h"
#include "tests/support/pagediff.h"
#include "tests/support/test_support.h"

namespace framework {
namespace {

using namespace framework::pagetest;

constexpr auto kPerFile = std::chrono::seconds(60);
constexpr int kMaxSide = 1500;

testsupport::Ppm AsPpm(const graphics::Bitmap& b) {
  testsupport::Ppm p;
  p.width = b.Width();
  p.height = b.Height();
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const graphics::Color c = b.Pixel(x, y);
      p.rgb += static_cast<char>(c & 0xFF), p.rgb += static_cast<char>(c >> 8 & 0xFF);
      p.rgb += static_cast<char>(c >> 16 & 0xFF);
    }
  return p;
}

// One picture: "" when its page drew, else the error it raised; the line
// of figures goes to stdout. Pictures larger than kMaxSide are compared at
// a reduced size, the same for both.
std::string DrawPage(const std::filesystem::path& path) {
  TgtMetaFileHandler doc;
  try {
    doc.LoadFromFile(rtl::FromUtf8(path.string()), u"");
  } catch (const rtl::Exception& e) {
    return e.what();
  }
  auto* page = dynamic_cast<TgtImagePage*>(doc.GetPage(1));
  if (!page) return "no page";
  const TgtPageSize size = page->GetPageSize();
  const int w = std::clamp(static_cast<int>(std::lround(size.Width)), 1, 20000);
  const int h = std::clamp(static_cast<int>(std::lround(size.Height)), 1, 20000);
  std::string pageEmf;
  try {
    pageEmf = Recorded(w, h, [&](gdi::Canvas& c) { page->Draw(c, w, h, 96, 96, 0); });
  } catch (const rtl::Exception& e) {
    return e.what();
  }
  const double k = std::min(1.0, double(kMaxSide) / std::max(w, h));
  const int pw = std::max(1, static_cast<int>(w * k)), ph = std::max(1, static_cast<int>(h * k));
  const std::string source = testsupport::ReadFile(path);
  const auto play = [&](const std::string& emf) {
    try {
      return Played(emf, pw, ph);
    } catch (const rtl::Exception&) {
      return graphics::Bitmap(pw, ph, graphics::pf24bit);  // white: what a failed play shows
    }
  };
  const auto pa = AsPpm(play(pageEmf)), pb = AsPpm(play(source));
  const auto r = testsupport::PageDiff(pa, pb);
  const bool plus = raster::HasEmfPlus(source);
  const auto types = Types(pageEmf);
  // The replays skip ALPHABLEND: a page holding one would lose that part.
  EXPECT_EQ(Count(types, gdi::EMR_ALPHABLEND), 0);
  std::cout << path.filename().string() << " " << w << "x" << h << " S " << r.S * 100 << (plus ? " EMF+" : "")
            << " ALPHABLEND " << Count(types, gdi::EMR_ALPHABLEND) << " STRETCHBLT " << Count(types, gdi::EMR_STRETCHBLT)
            << "\n";
  return "";
}

TEST(MetafileDocumentCorpus, EveryPictureDrawsItsPageOrRaisesAClearError) {
  const std::filesystem::path dir = testsupport::CorpusDir() / "emf-libemf2svg";
  if (testsupport::CorpusDir().empty() || !std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus";
  RegisterFrameworkClasses();
  // The picture played straight needs the EMF+ player the program installs.
  raster::InstallEmfPlusPlayer();
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".emf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& path : testsupport::CorpusRun(files, {"test-000.emf", "test-038.emf", "test-068.emf"})) {
    SCOPED_TRACE(path.filename().string());
    auto run = std::async(std::launch::async, DrawPage, path);
    if (run.wait_for(kPerFile) != std::future_status::ready) {
      std::cerr << path.filename().string() << ": over the time limit\n";
      std::abort();  // a thread cannot be stopped: the process ends with the hang named
    }
    const std::string error = run.get();
    if (!error.empty()) std::cout << path.filename().string() << " error: " << error << "\n";
  }
}

}  // namespace
}  // namespace framework
