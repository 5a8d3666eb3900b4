// The corpus RTF files through the program's RTF to PDF road in one
// process: each a PDF that qpdf accepts or the reader's clear error, in
// bounded time, and never a file left under a failed name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "app/rich_text_road.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "richtext/tables/printable.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(RichTextRoadCorpus, EveryRtfBecomesACheckedPdfOrAClearError) {
  const fs::path root = testsupport::CorpusDir();
  if (root.empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> all;
  for (const char* dir : {"word-pandoc", "rtf-rtfparserkit", "word-poi"}) {
    if (!fs::is_directory(root / dir)) continue;
    for (const auto& e : fs::directory_iterator(root / dir))
      if (e.path().extension() == ".rtf") all.push_back(e.path());
  }
  std::sort(all.begin(), all.end());
  if (all.empty()) GTEST_SKIP() << "no corpus";
  const fs::path out = testsupport::MakeTempDir("rtf-road-corpus");
  pdfwriter::TgtPDFEngine engine;
  richtext::TDUZaduzeVavavu report;
  for (const fs::path& f : testsupport::CorpusRun(all, {"testStyles.rtf", "table_error_codes.rtf", "image.rtf"})) {
    const std::u16string name = rtl::FromUtf8(f.stem().string());
    const fs::path pdf = out / (f.stem().string() + ".pdf");
    const auto t0 = std::chrono::steady_clock::now();
    try {
      app::ConvertRtfFile(engine, report, rtl::FromUtf8(f.string()), rtl::FromUtf8((out / "").string()), name);
      ASSERT_TRUE(fs::exists(pdf)) << f;
      EXPECT_EQ(testsupport::QpdfCheckOnce(pdf).code, 0) << f;
      if (f.filename() == "image.rtf") {
        // Its JPEG, two inches wide: one 250 x 250 image at 125 pixels an inch.
        const std::string list = testsupport::RunProgram({"pdfimages", "-list", pdf.string()}, 60).out;
        EXPECT_NE(list.find(" image     250   250 "), std::string::npos) << list;
        EXPECT_NE(list.find("   125   125 "), std::string::npos) << list;
        EXPECT_EQ(list.find(" image ", list.find(" image ") + 1), std::string::npos) << list;
      }
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(rtl::ToUtf8(e.Message()).rfind("Cannot read the RTF file: rtf_ec_", 0), 0u)
          << f << ": " << rtl::ToUtf8(e.Message());
      EXPECT_FALSE(fs::exists(pdf)) << f;
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 60.0) << f;
  }
  // Only finished PDFs remain: no hidden file of a failed or finished run.
  for (const auto& e : fs::directory_iterator(out)) EXPECT_EQ(e.path().extension(), ".pdf") << e.path();
}

// Documents that use style templates read a file's style sheet as
// templates; the pages show the same text as without them.
TEST(RichTextRoadCorpus, StyleSheetFilesGiveTheSamePageTextWithTemplates) {
  const fs::path root = testsupport::CorpusDir();
  if (root.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<std::string> withSheets = {"formatting.rtf",       "heading.rtf",        "list_complex.rtf",
                                               "test437Encoding.rtf",  "test874Encoding.rtf", "testGitHubIssue6.rtf",
                                               "testTextConversion.rtf", "testUpr.rtf"};
  std::vector<fs::path> files;
  for (const char* dir : {"word-pandoc", "rtf-rtfparserkit"})
    for (const std::string& name : withSheets)
      if (fs::exists(root / dir / name)) files.push_back(root / dir / name);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const fs::path out = testsupport::MakeTempDir("rtf-road-templates");
  pdfwriter::TgtPDFEngine engine;
  richtext::TDUZaduzeVavavu report;
  auto text = [&](const fs::path& f, bool templates, const std::string& name) {
    report.DuvoZare().UseStyleTemplates = templates;
    app::ConvertRtfFile(engine, report, rtl::FromUtf8(f.string()), rtl::FromUtf8((out / "").string()),
                        rtl::FromUtf8(name));
    return testsupport::RunProgram({"pdftotext", (out / (name + ".pdf")).string(), "-"}, 60).out;
  };
  for (const fs::path& f : testsupport::CorpusRun(files, {"heading.rtf"})) {
    SCOPED_TRACE(f.filename().string());
    const std::string plain = text(f, false, "plain");
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(text(f, true, "templates"), plain);
  }
  report.DuvoZare().UseStyleTemplates = false;
}

}  // namespace
