#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "docs/framework/word_content.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_pages.h"
#include "docs/framework/word_sections.h"
#include "docs/framework/word_tables.h"
#include "tests/docs/framework/support/recording_canvas.h"

using namespace framework;

namespace word_sections_test {

TEST(WordSection, NewSectionIsALetterPageWithInchMarginsAndSixEmptySlots) {
  TgtSection s;
  EXPECT_EQ(s.PageWidth(), 816);
  EXPECT_EQ(s.PageHeight(), 1056);
  EXPECT_EQ(s.Orientation(), oPortrait);
  const TgtPageMargins& m = *s.PageMargin();
  EXPECT_EQ((std::vector{m.Left, m.Top, m.Right, m.Bottom, m.Header, m.Footer, m.Gutter}),
            (std::vector{96, 96, 96, 96, 0, 0, 0}));
  EXPECT_EQ(s.ColumnsCount(), 0);
  EXPECT_EQ(s.SpaceBetweenColumns(), -1);
  EXPECT_TRUE(s.EqualWidthColumns());
  EXPECT_TRUE(s.Columns().empty());
  EXPECT_FALSE(s.IsTitlePage());
  EXPECT_FALSE(s.IsEvenOddHeaders());
  EXPECT_FALSE(s.BiDi());
  EXPECT_EQ(s.SectionType(), stNextPage);
  EXPECT_EQ(s.PageBorder(), nullptr);
  for (TgtHeaderFooterElement* slot : std::vector<TgtHeaderFooterElement*>{
           s.FirstPageHeader(), s.EvenPageHeader(), s.DefaultPageHeader(), s.FirstPageFooter(),
           s.EvenPageFooter(), s.DefaultPageFooter()}) {
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->elements().empty());
    EXPECT_EQ(slot->layoutedElements(), nullptr);
  }
  // Slots never empty.
  s.SetDefaultPageHeader(nullptr);
  EXPECT_NE(s.DefaultPageHeader(), nullptr);
}

// A section with every part that a copy must own for itself.
std::unique_ptr<TgtSection> FullSection() {
  auto s = std::make_unique<TgtSection>();
  TgtPageMargins& m = *s->PageMargin();
  m.Left = 10, m.Top = 20, m.Right = 30, m.Bottom = 40, m.Header = 50, m.Footer = 60, m.Gutter = 7;
  auto border = std::make_unique<TgtPageBorder>();
  border->Top = std::make_unique<TgtBorder>(4);
  border->Top->Color = {255, 0, 0};
  border->PageBorderOffsetFrom = pbofText;
  border->TopLeftCustomImageID = 9;
  s->SetPageBorder(std::move(border));
  s->SetEqualWidthColumns(false);
  s->SetColumnsCount(2);
  for (int w : {300, 200}) {
    s->Columns().push_back(std::make_unique<TgtWordColumn>());
    s->Columns().back()->Width = w;
    s->Columns().back()->space = w / 10;
  }
  s->SetPageWidth(1000);
  s->SetOrientation(oLandscape);
  s->SetSectionType(stContinuous);
  s->SetIsTitlePage(true);
  s->Add(std::make_unique<TgtParagraph>());
  s->Add(std::make_unique<TgtTable>(1, 1, 20));
  s->Add(std::make_unique<TgtParagraph>());
  return s;
}

TEST(WordSection, CopyReachedAsAnItemIsASectionThatOwnsEveryPart) {
  std::unique_ptr<TgtSection> source = FullSection();
  const TgtPageBorder* sourceBorder = source->PageBorder();
  std::unique_ptr<TgtDocItem> item = static_cast<const TgtDocItem&>(*source).Clone();
  auto* copy = dynamic_cast<TgtSection*>(item.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->PageBorder(), nullptr);
  EXPECT_NE(copy->PageBorder(), sourceBorder);
  EXPECT_NE(copy->DefaultPageHeader(), source->DefaultPageHeader());
  EXPECT_EQ(typeid(*copy->DefaultPageFooter()), typeid(TgtFooter));
  source.reset();  // the copy must not lean on anything of the source

  const TgtPageMargins& m = *copy->PageMargin();
  EXPECT_EQ((std::vector{m.Left, m.Top, m.Right, m.Bottom, m.Header, m.Footer, m.Gutter}),
            (std::vector{10, 20, 30, 40, 50, 60, 7}));
  EXPECT_EQ(copy->PageBorder()->Top->BorderWidth, 4);
  EXPECT_EQ(copy->PageBorder()->Top->Color, (TgtRGBColor{255, 0, 0}));
  EXPECT_EQ(copy->PageBorder()->PageBorderOffsetFrom, pbofText);
  EXPECT_EQ(copy->PageBorder()->TopLeftCustomImageID, 9);
  EXPECT_EQ(copy->PageBorder()->Left, nullptr);
  EXPECT_FALSE(copy->EqualWidthColumns());
  EXPECT_EQ(copy->ColumnsCount(), 2);
  ASSERT_EQ(copy->Columns().size(), 2u);
  EXPECT_EQ(copy->Columns()[1]->Width, 200);
  EXPECT_EQ(copy->Columns()[1]->space, 20);
  EXPECT_EQ(copy->PageWidth(), 1000);
  EXPECT_EQ(copy->Orientation(), oLandscape);
  EXPECT_EQ(copy->SectionType(), stContinuous);
  EXPECT_TRUE(copy->IsTitlePage());

  // The paragraphs among the children belong to the copy; the table stays
  // a table.
  ASSERT_EQ(copy->Count(), 3);
  EXPECT_NE(dynamic_cast<TgtTable*>(copy->GetItem(1)), nullptr);
  for (int i : {0, 2}) {
    auto* p = dynamic_cast<TgtParagraph*>(copy->GetItem(i));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->ContainsSection());
    EXPECT_EQ(p->Section(), copy);
  }
}

TEST(WordSection, AssigningReplacesColumnsAndKeepsABorderTheSourceLacks) {
  TgtSection dest;
  dest.Columns().push_back(std::make_unique<TgtWordColumn>());
  dest.SetPageBorder(std::make_unique<TgtPageBorder>());
  const TgtPageBorder* own = dest.PageBorder();
  TgtSection plain;
  plain.Assign(plain, dest);
  EXPECT_TRUE(dest.Columns().empty());
  EXPECT_EQ(dest.PageBorder(), own);
}

// A header whose lists refer to items kept by a page.
struct LaidOutHeader {
  TgtWordPage store{816, 1056};
  TgtRunProperties props;
  TgtHeader header;
  LaidOutHeader() {
    auto* paragraph = store.Own(std::make_unique<TgtParagraph>());
    auto* table = store.Own(std::make_unique<TgtTable>(2, 1, 10));
    header.elements() = {paragraph, table};
    auto* line = store.Own(std::make_unique<TgtTextLine>());
    line->Add(store.Own(std::make_unique<TgtTextitem>(u"head", &props)));
    auto* rule = store.Own(std::make_unique<TgtLine>(0, 60, 100, 60));
    header.SetlayoutedElements(std::make_unique<std::vector<TgtDocItem*>>(std::vector<TgtDocItem*>{line, rule}));
    header.SetstartY(40);
  }
};

TEST(WordHeader, CopyHoldsItsOwnCopiesOfElementsAndLaidOutItems) {
  // Never laid out: an empty list, not none; and laid out.
  TgtHeader plain;
  TgtWordPage store(816, 1056);
  plain.elements().push_back(store.Own(std::make_unique<TgtParagraph>()));
  std::unique_ptr<TgtDocItem> plainCopy = plain.Clone();
  auto& fromPlain = dynamic_cast<TgtHeader&>(*plainCopy);
  ASSERT_NE(fromPlain.layoutedElements(), nullptr);
  EXPECT_TRUE(fromPlain.layoutedElements()->empty());
  ASSERT_EQ(fromPlain.elements().size(), 1u);
  EXPECT_NE(fromPlain.elements()[0], plain.elements()[0]);

  std::unique_ptr<TgtDocItem> copy;
  {
    LaidOutHeader source;
    copy = static_cast<const TgtDocItem&>(source.header).Clone();
  }  // the source's items are gone; the copy's stay
  auto& header = dynamic_cast<TgtHeader&>(*copy);
  ASSERT_EQ(header.elements().size(), 2u);
  EXPECT_EQ(typeid(*header.elements()[0]), typeid(TgtParagraph));
  EXPECT_EQ(dynamic_cast<TgtTable&>(*header.elements()[1]).Rows().size(), 2u);
  ASSERT_NE(header.layoutedElements(), nullptr);
  ASSERT_EQ(header.layoutedElements()->size(), 2u);
  EXPECT_EQ(typeid(*(*header.layoutedElements())[1]), typeid(TgtLine));
  auto& line = dynamic_cast<TgtTextLine&>(*(*header.layoutedElements())[0]);
  ASSERT_EQ(line.Count(), 1);
  EXPECT_EQ(dynamic_cast<TgtTextitem&>(*line.GetItem(0)).Text(), u"head");

  // Footers copy as footers.
  TgtFooter footer;
  EXPECT_EQ(typeid(*static_cast<const TgtDocItem&>(footer).Clone()), typeid(TgtFooter));
}

TEST(WordHeader, DrawsItsLaidOutItemsInOrderAndNothingBeforeLayout) {
  LaidOutHeader laidOut;
  test::RecordingCanvas canvas;
  laidOut.header.Draw(canvas);
  ASSERT_EQ(canvas.calls.size(), 2u);
  EXPECT_EQ(canvas.calls[0].kind, "text");
  EXPECT_EQ(canvas.calls[1].kind, "line");

  test::RecordingCanvas untouched;
  TgtHeader plain;
  plain.elements() = laidOut.header.elements();
  plain.Draw(untouched);
  EXPECT_TRUE(untouched.calls.empty());
}

TEST(WordHeaderTag, CopyGetsItsOwnListOfTheSameFields) {
  TgtHeaderFooterElementTag tag;
  EXPECT_EQ(dynamic_cast<TgtHeaderFooterElementTag&>(*tag.Clone()).PageFieldList(), nullptr);
  auto* a = reinterpret_cast<TgtPageField*>(0x10);  // borrowed, never read
  auto* b = reinterpret_cast<TgtPageField*>(0x20);
  tag.SetPageFieldList(std::make_unique<std::vector<TgtPageField*>>(std::vector{a, b}));
  std::unique_ptr<TgtDocItem> item = tag.Clone();
  auto& copy = dynamic_cast<TgtHeaderFooterElementTag&>(*item);
  ASSERT_NE(copy.PageFieldList(), nullptr);
  EXPECT_NE(copy.PageFieldList(), tag.PageFieldList());
  EXPECT_EQ(*copy.PageFieldList(), (std::vector{a, b}));
}

}  // namespace word_sections_test
