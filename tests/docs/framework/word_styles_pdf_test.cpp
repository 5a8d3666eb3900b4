// Text drawn in the run formatting of constructed styles, converted to PDF
// by the framework's output document and judged by qpdf, pdffonts and
// mutool: the based-on chain decides font, size, colour and weight.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_style.h"
#include "docs/readers/pdf_document.h"
#include "tests/docs/framework/support/items_document.h"
#include "tests/docs/framework/support/items_pdf.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

using namespace framework;
using framework::test::ItemsDocument;
using framework::test::ItemsPage;
using framework::test::SaveItemsAsPdf;

namespace word_styles_pdf_test {

constexpr int kToolSeconds = 60;
constexpr uint32_t cBlue = 0xFF0000;

std::unique_ptr<TgtStyle> Style(const std::u16string& id, const std::u16string& basedOn) {
  auto s = std::make_unique<TgtStyle>(id);
  s->SetBasedOn(basedOn);
  s->SetRunProperties(std::make_unique<TgtRunProperties>());
  return s;
}

TgtExplicitlySetValues Flags(std::initializer_list<TgtExplicitRunMember> members) {
  TgtExplicitlySetValues v;
  for (auto m : members) v.Include(m);
  return v;
}

// Normal: Times New Roman 11; Title on Normal: blue, 20; Heading1 on
// Title: bold; Quiet on Title: 30 without its flag.
void AddStyles(TgtWordStyles& sheet) {
  auto normal = Style(u"Normal", u"");
  normal->RunProperties()->SetFontName(u"Times New Roman");
  normal->RunProperties()->SetFontSize(11);
  normal->RunProperties()->SetExplicitlySetVal(Flags({esvFontSize}));
  auto title = Style(u"Title", u"Normal");
  title->RunProperties()->Brush()->Color = {0, 0, 255};
  title->RunProperties()->SetFontSize(20);
  title->RunProperties()->SetExplicitlySetVal(Flags({esvColor, esvFontSize}));
  auto heading = Style(u"Heading1", u"Title");
  heading->RunProperties()->SetFontStyle(SetBit(fsBold));
  heading->RunProperties()->SetExplicitlySetVal(Flags({esvBold}));
  auto quiet = Style(u"Quiet", u"Title");
  quiet->RunProperties()->SetFontSize(30);
  for (auto* s : {&normal, &title, &heading, &quiet}) sheet.Add(std::move(*s));
}

class WordStylesPdf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCanvasClass(&MakeVCLCanvas);
    TgtWordStyles sheet;
    AddStyles(sheet);
    props = new std::vector<std::unique_ptr<TgtRunProperties>>;
    ItemsDocument doc;
    ItemsPage& page = doc.AddPage(400, 200);
    int32_t y = 20;
    for (auto [id, text] : {std::pair{u"Heading1", u"Heading"}, {u"Quiet", u"Quiet"}}) {
      TgtStyle* built = sheet.StylePropertyUpdater().ConstructStyles(id, u"");
      ASSERT_NE(built, nullptr);
      // The font made from the constructed name, size and styles.
      props->push_back(built->RunProperties()->Clone());
      TgtRunProperties& p = *props->back();
      auto font = std::make_unique<TgtFont>();
      font->Name = p.FontName();
      font->Size = p.FontSize();
      font->Style = p.FontStyle();
      p.SetFont(std::move(font));
      auto item = std::make_unique<TgtTextitem>(text, &p);
      item->SetX(20);
      item->SetY(y);
      page.Add(std::move(item));
      y += 60;
    }

    pdf = new std::filesystem::path(SaveItemsAsPdf(doc, "styles"));
  }
  static void TearDownTestSuite() {
    delete props;
    delete pdf;
    RegisterCanvasClass(nullptr);
  }

  static std::vector<std::unique_ptr<TgtRunProperties>>* props;
  static std::filesystem::path* pdf;
};

std::vector<std::unique_ptr<TgtRunProperties>>* WordStylesPdf::props = nullptr;
std::filesystem::path* WordStylesPdf::pdf = nullptr;

std::string Tool(const std::vector<std::string>& argv) {
  return testsupport::RunProgram(argv, kToolSeconds, testsupport::Stderr::Merge).out;
}

TEST_F(WordStylesPdf, FileIsCleanAndHasABoldTimesFace) {
  ASSERT_TRUE(std::filesystem::exists(*pdf));
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf->string()}, kToolSeconds).code, 0);
  const std::string fonts = Tool({"pdffonts", pdf->string()});
  EXPECT_TRUE(std::regex_search(fonts, std::regex("TimesNewRoman[^ \\n]*Bold")) ) << fonts;
}

TEST_F(WordStylesPdf, BothTakeTheInheritedSizeOf20) {
  std::string xml;
  std::map<std::string, std::string> sizeOf = framework::test::CharacterSizesOnPageOne(*pdf, kToolSeconds, &xml);
  for (const char* c : {"H", "Q"}) {
    ASSERT_TRUE(sizeOf.count(c)) << c << "\n" << xml.substr(0, 2000);
    EXPECT_NEAR(std::stod(sizeOf[c]), 20, 0.05) << c;
  }
}

TEST_F(WordStylesPdf, GlyphsAreBlue) {
  const testsupport::PageRaster page = testsupport::RenderPage(*pdf, 1);
  ASSERT_GT(page.width, 0);
  for (int32_t top : {20, 80}) {
    int blue = 0;
    for (int y = top; y < top + 30; ++y)
      for (int x = 20; x < 120; ++x) blue += testsupport::ColorDistance(page.At(x, y), cBlue) < 60;
    EXPECT_GT(blue, 30) << "line at " << top;
  }
}

}  // namespace word_styles_pdf_test
