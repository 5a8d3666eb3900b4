#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

using test_helpers::Output;
using test_helpers::Q;
using testsupport::RunTool;

std::vector<std::string> Tokens(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// The writer has no paragraph or table output of its own: the engine breaks
// both into the text, rectangles and lines the writer draws.
TEST(PDFParagraphsAndTables, FlowingTextAndAPaginatedTableReadBackInOrder) {
  test_helpers::LetterPixelEngine engine;
  rtl::MemoryStream out;
  engine.Preferences().SetOutputToUserStream(true);
  engine.SetUserStream(&out);
  engine.Font().SetName(u"Arial");
  engine.Font().SetSize(12);
  docengine::TgtCustomDocumentEngine& e = engine;
  e.BeginDoc();

  std::vector<std::string> expected;
  std::u16string text;
  for (int i = 0; i < 2800; ++i) {
    expected.push_back("w" + std::to_string(i));
    text += rtl::FromUtf8(expected.back()) + u" ";
  }
  e.BeginPara();
  e.TextOut(text);
  e.EndPara();
  const int paragraphPages = e.PageCount();
  EXPECT_EQ(paragraphPages, 3);

  e.NewPage();
  auto* columns = e.BeginTable(0, 0, 2);
  ASSERT_NE(columns, nullptr);
  for (auto& column : *columns) column->SetWidth(150);
  for (int r = 0; r < 40; ++r) {
    e.NewRow(30);
    for (int c = 0; c < 2; ++c) {
      expected.push_back((c == 0 ? "r" : "c") + std::to_string(r));
      e.TextOut(c, rtl::FromUtf8(expected.back()));
    }
  }
  e.EndTable();
  const std::vector<int>& record = e.TableRowsOnPage().back();
  EXPECT_EQ(record.size(), 4u) << "two pages";
  const int pages = e.PageCount();
  EXPECT_EQ(pages, paragraphPages + 2);
  e.EndDoc();
  engine.SetUserStream(nullptr);

  const std::filesystem::path path = testsupport::MakeTempDir() / "flow.pdf";
  testsupport::WriteFile(path, out.Bytes());
  EXPECT_EQ(RunTool("timeout 20 qpdf --check " + Q(path) + " >/dev/null"), 0);
  EXPECT_NE(Output("pdfinfo " + Q(path), false).find("Pages:           " + std::to_string(pages) + "\n"),
            std::string::npos);
  EXPECT_EQ(Tokens(Output("pdftotext -layout " + Q(path) + " -", false)), expected);
}

}  // namespace
}  // namespace pdfwriter
