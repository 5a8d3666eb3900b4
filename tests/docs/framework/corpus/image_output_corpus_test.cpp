// The shared corpus's metafiles, each converted to a PNG picture by the
// document converter: a picture pngcheck accepts, of 4/3 the page's pixel
// size, or a clear error and no file. Prints a line per metafile with its
// time.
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

#include "docs/framework/converter.h"
#include "docs/readers/document_classes.h"
#include "platform/graphics/metafile.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/emfplus.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/corpus/emf_to_pdf_run.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace image_output_corpus {

using namespace framework;
namespace fs = std::filesystem;

constexpr auto kPerFile = std::chrono::seconds(120);

// "" when the picture was written, else its error.
std::string ToPng(const fs::path& emf, const fs::path& out) {
  try {
    TgtDocumentConverter converter;
    const TgtOutputFileList written =
        converter.ConvertToFile(rtl::FromUtf8(emf.string()), u".png", rtl::FromUtf8(out.string()), u"", u"");
    if (!written || written->Count() != 1 || written->Strings(0) != rtl::FromUtf8((out / emf.stem()).string() + ".png"))
      return "the converter did not list the one file it was to write";
    return "";
  } catch (const rtl::Exception& e) {
    return e.Message().empty() ? "(an error without a message)" : e.what();
  }
}

// The page's pixels as the metafile's header gives them, times 4/3.
bool ExpectedSize(const fs::path& emf, int& w, int& h) {
  try {
    rtl::MemoryStream bytes(testsupport::ReadFile(emf));
    graphics::Metafile m;
    m.LoadFromStream(bytes);
    w = static_cast<int>(std::nearbyint(m.Width() * 96.0 / 72));
    h = static_cast<int>(std::nearbyint(m.Height() * 96.0 / 72));
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

TEST(ImageOutputCorpus, EveryMetafileBecomesAPictureOfItsSizeOrAClearError) {
  const std::vector<fs::path> files = emfcorpus::EmfCorpusRun({"test-000.emf", "test-038.emf", "test-068.emf"});
  if (files.empty()) GTEST_SKIP() << "no corpus";
  readers::RegisterDocumentClasses();
  raster::InstallEmfPlusPlayer();
  const fs::path work = testsupport::MakeTempDir();
  for (const fs::path& emf : files) {
    const std::string name = emf.filename().string();
    SCOPED_TRACE(name);
    const fs::path out = work / emf.stem();
    const auto start = std::chrono::steady_clock::now();
    auto run = std::async(std::launch::async, ToPng, emf, out);
    if (run.wait_for(kPerFile) != std::future_status::ready) {
      std::cerr << name << ": over the time limit\n";
      std::abort();  // a thread cannot be stopped: the process ends with the hang named
    }
    const std::string error = run.get();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (!error.empty()) {
      // Nothing of the picture is left, not even its temporary name.
      EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out)) << "a file is left after: " << error;
      std::cout << name << " error: " << error << " (" << ms << " ms)\n";
      continue;
    }
    const fs::path png = out / (emf.stem().string() + ".png");
    ASSERT_TRUE(fs::exists(png));
    EXPECT_EQ(testsupport::RunProgram({"pngcheck", "-q", png.string()}, 60).code, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(ExpectedSize(emf, w, h));
    const raster::Bitmap picture(rtl::FromUtf8(png.string()));
    EXPECT_EQ(picture.GetWidth(), w);
    EXPECT_EQ(picture.GetHeight(), h);
    std::cout << name << " " << picture.GetWidth() << "x" << picture.GetHeight() << ", " << fs::file_size(png)
              << " bytes (" << ms << " ms)\n";
    fs::remove_all(out);
  }
}

}  // namespace image_output_corpus
