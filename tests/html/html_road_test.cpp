// The HTML to PDF road of the program: one file into a PDF named only once
// complete, on the engine's default page whatever ran before, and a file
// that makes no page reported as such.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/html_road.h"
#include "docengine/settings.h"
#include "html/viewer.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(HtmlRoad, AFileBecomesAPdfOnTheDefaultPage) {
  const fs::path dir = testsupport::MakeTempDir("road");
  const fs::path page = dir / "in.htm";
  std::ofstream(page) << "<h1>Road heading</h1><p>Body text";
  pdfwriter::TgtPDFEngine engine;
  // What a picture run leaves behind.
  engine.Page().SetPaperSize(docengine::TgtPaperSize::Custom);
  engine.Page().SetWidth(3000);
  engine.Page().SetHeight(200);
  html::RARIDAzuvav viewer;
  const std::u16string folder = rtl::FromUtf8((dir / "").string());
  app::ConvertHtmlFile(engine, viewer, rtl::FromUtf8(page.string()), folder, u"out");
  const fs::path pdf = dir / "out.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".partial") << e.path();
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf.string()}, 60).code, 0);
  const std::string info = testsupport::RunProgram({"pdfinfo", pdf.string()}, 60).out;
  EXPECT_NE(info.find("595.") , std::string::npos) << info;  // A4 width in points
  const std::string text = testsupport::RunProgram({"pdftotext", pdf.string(), "-"}, 60).out;
  EXPECT_NE(text.find("Road heading"), std::string::npos) << text;

  // A second file through the same engine and viewer replaces the document.
  std::ofstream(page) << "<p>Second";
  app::ConvertHtmlFile(engine, viewer, rtl::FromUtf8(page.string()), folder, u"out");
  EXPECT_NE(testsupport::RunProgram({"pdftotext", pdf.string(), "-"}, 60).out.find("Second"), std::string::npos);
}

TEST(HtmlRoad, AFileThatMakesNoPageLeavesNoFile) {
  const fs::path dir = testsupport::MakeTempDir("road-none");
  pdfwriter::TgtPDFEngine engine;
  html::RARIDAzuvav viewer;
  const std::u16string folder = rtl::FromUtf8((dir / "").string());
  // A missing file: the failed load leaves the viewer empty.
  try {
    app::ConvertHtmlFile(engine, viewer, rtl::FromUtf8((dir / "missing.htm").string()), folder, u"none");
    ADD_FAILURE() << "no exception";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), u"No page was produced");
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
