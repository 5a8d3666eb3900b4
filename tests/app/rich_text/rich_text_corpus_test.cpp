// The corpus RTF files through the preview's control and its view: every
// load answers (a failed read has a name to log), and formatting and the
// first paint finish in bounded time; testStyles.rtf shows its first line.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "tests/app/rich_text/view_checks.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(RichTextViewCorpus, EveryRtfLoadsFormatsAndPaints) {
  const fs::path root = testsupport::CorpusDir();
  if (root.empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> all;
  for (const char* dir : {"word-pandoc", "rtf-rtfparserkit"}) {
    if (!fs::is_directory(root / dir)) continue;
    for (const auto& e : fs::directory_iterator(root / dir))
      if (e.path().extension() == ".rtf") all.push_back(e.path());
  }
  std::sort(all.begin(), all.end());
  if (all.empty()) GTEST_SKIP() << "no corpus";
  for (const fs::path& f : testsupport::CorpusRun(all, {"testStyles.rtf", "table_error_codes.rtf"})) {
    const auto t0 = std::chrono::steady_clock::now();
    app::RichTextView view(richtext::MakePreviewControl());
    view.resize(800, 600);
    view.show();
    richtext::TCustomDuvoZare& c = view.Control();
    c.Clear();
    if (!c.LoadRTF(f.string())) {
      richtext::TCustomDuvoZare probe;
      EXPECT_STRNE(richtext::RTFErrorCodeName(probe.RVData->LoadRTF(f.string())), "") << f;
    }
    c.Format();
    const QImage image = apptest::ViewPicture(view);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(s, 60.0) << f;
    EXPECT_EQ(image.size(), view.viewport()->size()) << f;
    if (f.filename() == "testStyles.rtf") {
      ASSERT_GT(c.RVData->DrawItems.Count(), 0);
      EXPECT_GT(apptest::DarkPixels(image, apptest::DrawItemBox(view, 0)), 10);
      EXPECT_EQ(image.pixel(image.width() - 2, image.height() - 2), qRgb(255, 255, 255));
    }
  }
}

}  // namespace
