// Section columns, page borders and paragraph and run borders as the DOCX
// reader maps them, and the section values it refuses or bounds.
#include <gtest/gtest.h>

#include <chrono>

#include "docs/framework/errors.h"
#include "docs/framework/word_content.h"
#include "docs/readers/docx/docx_parser.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/docx_fixture.h"
#include "tests/docs/readers/docx_loaded.h"

namespace docx_sections_test {

using namespace readers;
using namespace framework;

using docxtest::Load;
using docxtest::Loaded;

// A letter page (816 pixels wide) with 1-inch margins and the given
// section content.
std::string Section(const std::string& content) {
  return "<w:p/><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
         "w:bottom=\"1440\" w:left=\"1440\"/>" +
         content + "</w:sectPr>";
}

std::vector<std::pair<int32_t, int32_t>> Columns(const TgtSection& s) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const auto& c : s.Columns()) out.emplace_back(c->Width, c->space);
  return out;
}

TEST(DocxSections, ColumnsAreEqualOrAsListed) {
  using Cols = std::vector<std::pair<int32_t, int32_t>>;
  struct Case {
    const char* name;
    std::string cols;
    Cols columns;
    bool equal;
  };
  const Case cases[] = {
      // 624 - 2 x 48 = 528 over three.
      {"three equal", "<w:cols w:num=\"3\" w:space=\"720\"/>", {{176, 48}, {176, 48}, {176, 0}}, true},
      {"equal ones ignore w:col", "<w:cols w:num=\"2\" w:space=\"0\"><w:col w:w=\"100\"/></w:cols>",
       {{312, 0}, {312, 0}}, true},
      {"no number and no w:col", "<w:cols w:space=\"720\"/>", {}, true},
      {"listed", "<w:cols w:num=\"2\" w:equalWidth=\"0\"><w:col w:w=\"2880\" w:space=\"360\"/><w:col w:w=\"5040\"/>"
                 "</w:cols>",
       {{192, 24}, {336, 0}}, false},
      {"a count without w:col makes them equal", "<w:cols w:num=\"2\" w:space=\"720\" w:equalWidth=\"false\"/>",
       {{288, 48}, {288, 0}}, true},
      // A negative gap widens the columns; nothing else comes of it.
      {"negative gap", "<w:cols w:num=\"2\" w:space=\"-720\"/>", {{336, -48}, {336, 0}}, true},
  };
  for (const Case& c : cases) {
    const Loaded l = Load(docxtest::Docx(Section(c.cols)));
    ASSERT_EQ(l.sections.size(), 1u) << c.name;
    EXPECT_EQ(Columns(*l.sections[0]), c.columns) << c.name;
    EXPECT_EQ(l.sections[0]->EqualWidthColumns(), c.equal) << c.name;
  }
}

TEST(DocxSections, PageBorderSettingsAndSides) {
  const Loaded l = Load(docxtest::Docx(
      Section("<w:pgBorders w:offsetFrom=\"text\" w:display=\"firstPage\" zOrder=\"front\">"
              "<w:top w:val=\"single\" w:sz=\"12\" w:space=\"24\" w:color=\"FF0000\"/>"
              "<w:right w:val=\"double\" w:sz=\"4\" w:space=\"4\" w:color=\"auto\"/></w:pgBorders>")));
  ASSERT_EQ(l.sections.size(), 1u);
  const TgtPageBorder* b = l.sections[0]->PageBorder();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->PageBorderOffsetFrom, pbofText);
  EXPECT_EQ(b->PageBorderDisplay, pbdFirstPage);
  EXPECT_EQ(b->ZOrder, pbzFront);
  ASSERT_NE(b->Top, nullptr);
  EXPECT_EQ(b->Top->BorderWidth, 3);  // 1.5 points, each step rounded up
  EXPECT_EQ(b->Top->space, 32);
  EXPECT_EQ(b->Top->Color, (TgtRGBColor{255, 0, 0}));
  ASSERT_NE(b->Right, nullptr);
  EXPECT_EQ(b->Left, nullptr);
  EXPECT_EQ(b->Bottom, nullptr);

  // Word's prefixed z-order and values the mapping does not know.
  const Loaded word = Load(docxtest::Docx(Section(
      "<w:pgBorders w:offsetFrom=\"margin\" w:display=\"odd\" w:zOrder=\"front\"><w:bottom w:sz=\"2147483647\"/>"
      "</w:pgBorders>")));
  const TgtPageBorder* kept = word.sections[0]->PageBorder();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->PageBorderOffsetFrom, pbofPage);
  EXPECT_EQ(kept->PageBorderDisplay, pbdAllPages);
  EXPECT_EQ(kept->ZOrder, pbzBack);
  // The largest eighths of a point, without overflow: 268435456 points.
  EXPECT_EQ(kept->Bottom->BorderWidth, 357913942);
}

TEST(DocxSections, ParagraphAndRunBordersAreRead) {
  const std::string pPr =
      "<w:pBdr><w:top w:val=\"single\" w:sz=\"4\" w:space=\"1\"/><w:bottom w:val=\"single\" w:sz=\"8\"/>"
      "<w:between w:val=\"single\" w:sz=\"4\"/></w:pBdr>";
  const std::string body = "<w:p><w:pPr>" + pPr +
                           "</w:pPr><w:r><w:rPr><w:bdr w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
                           "</w:rPr><w:t>boxed</w:t></w:r></w:p>" +
                           docxtest::A4Section();
  const Loaded l = Load(docxtest::Docx(body));
  auto* p = dynamic_cast<TgtParagraph*>(l.body.at(0));
  ASSERT_NE(p, nullptr);
  const TgtParaBorder* pb = p->ParagraphProperties()->ParaBorder();
  ASSERT_NE(pb, nullptr);
  ASSERT_NE(pb->Top, nullptr);
  EXPECT_EQ(pb->Top->space, 1);
  ASSERT_NE(pb->Bottom, nullptr);
  EXPECT_EQ(pb->Bottom->BorderWidth, 2);
  EXPECT_NE(pb->Between, nullptr);
  EXPECT_EQ(pb->Left, nullptr);
  auto* run = dynamic_cast<TgtRun*>(p->GetItem(0));
  ASSERT_NE(run, nullptr);
  ASSERT_NE(run->RunProperties()->RunBorder(), nullptr);
  EXPECT_EQ(run->RunProperties()->RunBorder()->BorderWidth, 2);
}

TEST(DocxSections, BadSectionValuesEndTheLoadPromptly) {
  std::string manyCols = "<w:cols w:equalWidth=\"0\">";
  for (int i = 0; i < 100000; ++i) manyCols += "<w:col w:w=\"100\"/>";
  manyCols += "</w:cols>";
  struct Case {
    const char* name;
    std::string content;
    const char* message;
  };
  const Case cases[] = {
      {"two billion columns", "<w:cols w:num=\"2000000000\"/>", "more than 64 columns"},
      {"100,000 listed columns", manyCols, "more than 64 columns"},
      {"a count that is no number", "<w:cols w:num=\"two\"/>", "not a valid integer"},
      {"a border width past the integers", "<w:pgBorders><w:top w:sz=\"99999999999\"/></w:pgBorders>",
       "'99999999999' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    try {
      Load(docxtest::Docx(Section(c.content)));
      ADD_FAILURE() << c.name << ": no error";
    } catch (const rtl::Exception& e) {
      const std::string message = rtl::ToUtf8(e.Message());
      EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.name;
  }
  // 64 columns are allowed.
  const Loaded l = Load(docxtest::Docx(Section("<w:cols w:num=\"64\" w:space=\"0\"/>")));
  EXPECT_EQ(l.sections[0]->Columns().size(), 64u);
}

TEST(DocxRunProperties, CapitalsFollowTheirValue) {
  const std::pair<const char*, bool> cases[] = {
      {"<w:caps/>", true}, {"<w:caps w:val=\"1\"/>", true}, {"<w:caps w:val=\"0\"/>", false},
      {"<w:caps w:val=\"false\"/>", false}, {"<w:caps w:val=\"off\"/>", false}};
  for (const auto& [caps, on] : cases) {
    const Loaded l = Load(docxtest::Docx("<w:p><w:r><w:rPr>" + std::string(caps) +
                                         "</w:rPr><w:t>Foo</w:t></w:r></w:p>" + docxtest::A4Section()));
    auto* p = dynamic_cast<TgtParagraph*>(l.body.at(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(dynamic_cast<TgtRun*>(p->GetItem(0))->RunProperties()->Caps(), on) << caps;
  }
}

}  // namespace docx_sections_test
