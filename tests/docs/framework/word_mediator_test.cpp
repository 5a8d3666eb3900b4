#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "docs/framework/word_mediator.h"
#include "platform/rtl/exceptions.h"

using namespace framework;

namespace word_mediator_test {

TEST(WordMediator, FreshMediatorHasEveryContainerEmpty) {
  auto* handler = reinterpret_cast<TgtBaseDocumentHandler*>(0x10);  // borrowed, never read
  TgtDocumentMediator m(handler);
  EXPECT_EQ(m.Document(), handler);
  EXPECT_EQ(m.WordStyles().Count(), 0);
  EXPECT_TRUE(m.ResourceCollection().GetEnumerator().empty());
  EXPECT_TRUE(m.GDIFontPool().empty());
  EXPECT_TRUE(m.FontPool().empty());
  EXPECT_TRUE(m.ConcreteNumbers().empty());
  EXPECT_TRUE(m.AbstractNumbers().empty());
  EXPECT_TRUE(m.MinorFontGroup().empty());
  EXPECT_TRUE(m.MajorFontGroup().empty());
  EXPECT_EQ(m.Fields.Count(), 0);
  EXPECT_EQ(m.MergeFields.Count(), 0);
  EXPECT_EQ(m.DefaultTabStop(), 0);
  EXPECT_FALSE(m.EvenOddHeaders());
}

TEST(WordMediator, CloneSharesNoContainerButTheNumberingLevels) {
  auto source = std::make_unique<TgtDocumentMediator>(nullptr);
  auto listStyle = std::make_unique<TgtStyle>(u"Bullets");
  listStyle->SetStyleType(stNumbering);
  TgtStyle* sourceStyle = listStyle.get();
  source->WordStyles().Add(std::move(listStyle));
  auto level = std::make_shared<TgtNumberLevel>();
  auto abstract = std::make_unique<TgtNumber>(4);
  abstract->AddNumberingLevel(0, level);
  abstract->SetLinkedStyle(sourceStyle);
  source->AbstractNumbers().emplace(4, std::move(abstract));
  auto concrete = std::make_unique<TgtNumber>(12);
  concrete->SetNumberType(ntConcrete);
  concrete->SetDependentID(4);
  TgtStyle orphan(u"NotInTheSheet");
  concrete->SetLinkedStyle(&orphan);
  source->ConcreteNumbers().emplace(12, std::move(concrete));
  source->MajorFontGroup()[u"Jpan"] = {u"MS Gothic", u"Jpan"};
  source->SetDefaultTabStop(48);
  source->SetEvenOddHeaders(true);
  source->FontPool()[u"Arial11"] = std::make_unique<TgtFont>();
  TgtDocItem field;
  source->Fields.Insert(&field);

  auto* other = reinterpret_cast<TgtBaseDocumentHandler*>(0x20);
  std::unique_ptr<TgtDocumentMediator> copy = source->Clone(other);
  EXPECT_EQ(copy->Document(), other);
  EXPECT_NE(&copy->WordStyles(), &source->WordStyles());
  TgtNumber& copied = *copy->AbstractNumbers().at(4);
  EXPECT_NE(&copied, source->AbstractNumbers().at(4).get());
  EXPECT_EQ(copied.LinkedStyle(), copy->WordStyles().Find(u"Bullets"));
  EXPECT_NE(copied.LinkedStyle(), sourceStyle);
  EXPECT_EQ(copy->ConcreteNumbers().at(12)->LinkedStyle(), nullptr);
  EXPECT_EQ(copy->ConcreteNumbers().at(12)->DependentID(), 4);
  EXPECT_EQ(copy->ConcreteNumbers().at(12)->NumberType(), ntConcrete);
  // The level objects are shared, the dictionaries are not.
  EXPECT_EQ(copied.GetNumberingLevel(0), level.get());
  copied.AddNumberingLevel(1, std::make_shared<TgtNumberLevel>());
  EXPECT_EQ(source->AbstractNumbers().at(4)->GetNumberingLevel(1), nullptr);
  EXPECT_EQ(copy->MajorFontGroup().at(u"Jpan").Typeface, u"MS Gothic");
  EXPECT_EQ(copy->DefaultTabStop(), 0);
  EXPECT_FALSE(copy->EvenOddHeaders());
  EXPECT_TRUE(copy->FontPool().empty());
  EXPECT_EQ(copy->Fields.Count(), 0);

  source.reset();  // the copy's styles and levels outlive the source
  EXPECT_EQ(copied.LinkedStyle()->StyleID(), u"Bullets");
  EXPECT_EQ(copied.GetNumberingLevel(0)->StartValue(), 1);
}

TEST(WordDOMCollection, KeepsOrderAndRemovesFirstOccurrences) {
  TgtDocItem a, b, c;
  TgtDOMCollection list;
  list.Insert(&a);
  list.Insert(&b);
  list.InsertAt(0, &c);
  list.Insert(&a);
  EXPECT_EQ(list.GetEnumerator(), (std::vector<TgtDocItem*>{&c, &a, &b, &a}));
  list.RemoveAt(3);  // the item there, found first at 1
  EXPECT_EQ(list.GetEnumerator(), (std::vector<TgtDocItem*>{&c, &b, &a}));
  list.Remove(&c);
  list.Remove(&c);
  EXPECT_EQ(list.GetEnumerator(), (std::vector<TgtDocItem*>{&b, &a}));
  EXPECT_THROW(list.InsertAt(3, &c), rtl::ListError);
  EXPECT_THROW(list.RemoveAt(2), rtl::ListError);
  EXPECT_EQ(list.Count(), 2);
}

TEST(WordDocumentInfo, CopyTakesTheBaseAndTheTenOwnProperties) {
  TgtWordDocumentInfo info;
  info.SetAuthor(u"Ann");
  info.Language = u"en-GB";
  info.LastModifiedBy = u"Bob";
  info.Created = u"2020-01-02T03:04:05Z";
  std::unique_ptr<TgtDocumentInfo> copy = info.Clone();
  auto& word = static_cast<TgtWordDocumentInfo&>(*copy);
  EXPECT_EQ(word.Author(), u"Ann");
  EXPECT_EQ(word.Language, u"en-GB");
  EXPECT_EQ(word.LastModifiedBy, u"Bob");
  EXPECT_EQ(word.Created, u"2020-01-02T03:04:05Z");
  EXPECT_EQ(word.Version, u"");

  TgtRTFDOMObject rtf;
  EXPECT_EQ(rtf.DocumentWidth, 12240);
  EXPECT_EQ(rtf.DocumentLeftMargin, 1800);
  EXPECT_EQ(rtf.DocumentBottomMargin, 1440);
}

}  // namespace word_mediator_test
