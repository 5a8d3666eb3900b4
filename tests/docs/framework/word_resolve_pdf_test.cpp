// Paragraphs resolved in reading order as the DOCX reader hands them over
// (a heading, a two-level decimal list, an upper-Roman list, a bullet),
// drawn one per line (label, then the text) and converted to PDF by the
// framework's output document: the labels, sizes and faces are judged by
// pdftotext, mutool, pdffonts and qpdf.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_tags.h"
#include "docs/readers/pdf_document.h"
#include "tests/docs/framework/support/items_document.h"
#include "tests/docs/framework/support/items_pdf.h"
#include "tests/docs/framework/support/word_lists.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

using namespace framework;
using namespace framework::test;

namespace word_resolve_pdf_test {

constexpr int kToolSeconds = 60;
constexpr int32_t kLabelX = 20;
constexpr int32_t kTextX = 100;

// Label at the left, every text item of the other runs after it.
void PlaceOnLine(TgtParagraph& p, int32_t y) {
  auto* tag = dynamic_cast<TgtparagraphTag*>(p.Tag());
  const bool labelled = tag && tag->IsNumRunAdded();
  for (int32_t i = 0; i < p.Count(); ++i) {
    auto* run = dynamic_cast<TgtRun*>(p.GetItem(i));
    if (!run) continue;
    for (const auto& item : run->Items()) {
      item->SetX(labelled && i == 0 ? kLabelX : kTextX);
      item->SetY(y);
    }
  }
}

class WordResolvePdf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCanvasClass(&MakeVCLCanvas);
    WordListModel model;
    ItemsDocument doc;
    ItemsPage& page = doc.AddPage(500, 420);
    std::vector<std::unique_ptr<TgtParagraph>> paragraphs;
    paragraphs.push_back(Paragraph(u"Heading", -1, -1, u"Heading1"));
    const std::pair<const char16_t*, int32_t> decimal[] = {
        {u"alpha", 0}, {u"beta", 0}, {u"gamma", 1}, {u"delta", 0}, {u"epsilon", 1}};
    for (auto [text, level] : decimal) paragraphs.push_back(Paragraph(text, kDecimalList, level));
    for (const char16_t* text : {u"one", u"two", u"three", u"four"}) paragraphs.push_back(Paragraph(text, kRomanList, 0));
    paragraphs.push_back(Paragraph(u"dot", kBulletList, 0));
    int32_t y = 20;
    for (auto& p : paragraphs) {
      model.Resolve(*p);
      PlaceOnLine(*p, y);
      y += 30;
      page.Add(std::move(p));
    }
    pdf = new std::filesystem::path(SaveItemsAsPdf(doc, "resolved"));
  }
  static void TearDownTestSuite() {
    delete pdf;
    RegisterCanvasClass(nullptr);
  }

  static std::filesystem::path* pdf;
};

std::filesystem::path* WordResolvePdf::pdf = nullptr;

std::string Tool(const std::vector<std::string>& argv) {
  return testsupport::RunProgram(argv, kToolSeconds, testsupport::Stderr::Merge).out;
}

TEST_F(WordResolvePdf, LinesBeginWithTheirLabels) {
  ASSERT_TRUE(std::filesystem::exists(*pdf));
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf->string()}, kToolSeconds).code, 0);
  std::istringstream text(Tool({"pdftotext", "-layout", pdf->string(), "-"}));
  std::vector<std::string> first;
  std::string line;
  while (std::getline(text, line)) {
    std::istringstream words(line);
    std::string word;
    if (words >> word) first.push_back(word);
  }
  const std::vector<std::string> expected = {"Heading", "1.", "2.", "2.1.", "3.", "3.1.",
                                             "I.",      "II.", "III.", "IV.", "\u2022"};
  EXPECT_EQ(first, expected);
}

TEST_F(WordResolvePdf, HeadingIs16BoldArialAndBodyIs11TimesNewRoman) {
  std::string xml;
  std::map<std::string, std::string> sizeOf = framework::test::CharacterSizesOnPageOne(*pdf, kToolSeconds, &xml);
  for (auto [c, expected] : {std::pair{"H", 16.0}, {"b", 11.0}, {"p", 11.0}}) {
    ASSERT_TRUE(sizeOf.count(c)) << c << "\n" << xml.substr(0, 2000);
    EXPECT_NEAR(std::stod(sizeOf[c]), expected, 0.05) << c;
  }
  const std::string fonts = Tool({"pdffonts", pdf->string()});
  EXPECT_TRUE(std::regex_search(fonts, std::regex("Arial[^ \\n]*Bold"))) << fonts;
  EXPECT_TRUE(std::regex_search(fonts, std::regex("TimesNewRoman"))) << fonts;
}

}  // namespace word_resolve_pdf_test
