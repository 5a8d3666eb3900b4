// Style templates: names and kinds, ids, parents and their checks, applying
// template chains to styles and finding local changes, and the collection's
// copies, merges and lookups.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "richtext/model/engine_error.h"
#include "richtext/model/style_templates.h"

using namespace richtext;

namespace {

std::u16string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDuvoZareError& e) {
    return e.Message();
  }
  return u"";
}

// A collection of a sheet with templates A (parent B) and B, both
// paragraph-and-text templates.
struct Family {
  TRVStyle sheet;
  TRVStyleTemplateCollection& c = sheet.StyleTemplates();
  TRVStyleTemplate *a, *b;
  Family() {
    c.SeedIds(7);
    b = &c.Add();
    b->SetName(u"B");
    a = &c.Add();
    a->SetName(u"A");
    a->SetParentId(b->GetId());
  }
};

TEST(StyleTemplates, EdgeCases) {
  struct Case {
    const char* name;
    std::function<void(Family&)> check;
  } cases[] = {
      {"new templates are numbered names",
       [](Family&) {
         TRVStyle sheet;
         TRVStyleTemplateCollection& c = sheet.StyleTemplates();
         EXPECT_EQ(c.Add().Name(), u"Style 1");
         TRVStyleTemplate& two = c.Add();
         EXPECT_EQ(two.Name(), u"Style 2");
         two.SetName(u"Style 1");  // a duplicate given by name stays
         EXPECT_EQ(c.Add().Name(), u"Style 3");
         EXPECT_EQ(c.FindByName(u"Style 1"), 0);
         EXPECT_EQ(c.MakeNameUnique(u"Style 1"), u"Style 1_");
       }},
      {"renaming to Normal and back",
       [](Family& f) {
         f.a->SetName(u"Normal");
         EXPECT_EQ(f.a->Kind(), rvstkPara);
         EXPECT_EQ(f.a->ParentId(), -1);
         EXPECT_EQ(f.a->Parent(), nullptr);
         EXPECT_TRUE(f.b->Children().empty());
         EXPECT_EQ(f.c.NormalStyleTemplate(), f.a);
         f.a->SetKind(rvstkText);  // Normal stays a paragraph template
         EXPECT_EQ(f.a->Kind(), rvstkPara);
         f.a->SetName(u"A");
         EXPECT_EQ(f.c.NormalStyleTemplate(), nullptr);
       }},
      {"kind rules by name",
       [](Family& f) {
         f.a->SetKind(rvstkPara);
         f.a->SetName(u"heading 3");
         EXPECT_EQ(f.a->Kind(), rvstkParaText);
         f.a->SetName(u"heading 10");
         f.a->SetKind(rvstkPara);
         EXPECT_EQ(f.a->Kind(), rvstkPara);
         f.b->SetName(u"Hyperlink");
         EXPECT_EQ(f.b->Kind(), rvstkText);
       }},
      {"a child as parent is circular",
       [](Family& f) {
         EXPECT_EQ(ErrorOf([&] { f.b->SetParentId(f.a->GetId()); }),
                   u"Circular references in StyleTemplates are not allowed");
         EXPECT_EQ(f.b->ParentId(), -1);
         EXPECT_EQ(ErrorOf([&] { f.b->SetParentId(f.b->GetId()); }),
                   u"Circular references in StyleTemplates are not allowed");
         EXPECT_EQ(f.a->Parent(), f.b);  // the old link stays sound
       }},
      {"a text parent for a paragraph template",
       [](Family& f) {
         TRVStyleTemplate& t = f.c.Add();
         t.SetKind(rvstkText);
         EXPECT_EQ(ErrorOf([&] { f.a->SetParentId(t.GetId()); }), u"Wrong kind of StyleTemplate parent");
         EXPECT_EQ(f.a->ParentId(), -1);
         EXPECT_TRUE(f.b->Children().empty());
         f.a->SetParentId(12345);  // an id of no template: kept, no link
         EXPECT_EQ(f.a->ParentId(), 12345);
         EXPECT_EQ(f.a->Parent(), nullptr);
       }},
      {"FindById of 0 and negative ids",
       [](Family& f) {
         EXPECT_EQ(f.c.FindById(0), -1);
         EXPECT_EQ(f.c.FindById(-5), -1);
         EXPECT_EQ(f.c.FindById(f.a->GetId()), 1);
         EXPECT_EQ(f.c.FindItemById(f.b->GetId()), f.b);
       }},
      {"deleting a parent and a next style",
       [](Family& f) {
         f.a->SetNextId(f.b->GetId());
         f.c.Delete(0);
         EXPECT_EQ(f.c.Count(), 1);
         EXPECT_EQ(f.a->Index(), 0);
         EXPECT_EQ(f.a->ParentId(), -1);
         EXPECT_EQ(f.a->NextId(), -1);
         EXPECT_EQ(f.a->Next(), nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Family f;
    c.check(f);
  }
}

TEST(StyleTemplates, IdsAreSeededAndAvoidForbiddenOnes) {
  auto ids = [](uint32_t seed, std::vector<TRVStyleTemplateId> forbidden) {
    TRVStyleTemplateCollection c;
    c.SeedIds(seed);
    c.ForbiddenIds() = forbidden;
    std::vector<TRVStyleTemplateId> r;
    for (int i = 0; i < 3; ++i) r.push_back(c.Add().GetId());
    return r;
  };
  const auto first = ids(42, {});
  EXPECT_EQ(first, ids(42, {}));
  for (TRVStyleTemplateId id : first) EXPECT_TRUE(id >= 1 && id <= 2147483646);
  const auto avoiding = ids(42, {first[0]});
  EXPECT_NE(avoiding[0], first[0]);
}

TEST(StyleTemplates, ApplyingChains) {
  Family f;
  // B sets the size and colour, A the size and boldness.
  f.b->TextStyle.SizeDouble = 30;
  f.b->TextStyle.Color = clRed;
  f.b->ValidTextProperties = FontProp(rvfiSize) | FontProp(rvfiColor);
  f.a->TextStyle.SizeDouble = 40;
  f.a->TextStyle.Style = graphics::FontStyle::fsBold;
  f.a->ValidTextProperties = FontProp(rvfiSize) | FontProp(rvfiBold);

  TFontInfo s;
  s.FontName = u"Courier New";
  s.Color = clBlue;
  s.ModifiedProperties = FontProp(rvfiColor);  // kept over the template's
  TRVStyleTemplate::ApplyToTextStyle(f.a, s, nullptr);
  EXPECT_EQ(s.SizeDouble, 40);  // the nearer template wins
  EXPECT_TRUE(s.Style.Has(graphics::FontStyle::fsBold));
  EXPECT_EQ(s.Color, clBlue);
  EXPECT_EQ(s.FontName, u"Arial");  // nothing defines it: the default
  EXPECT_EQ(s.StyleTemplateId, f.a->GetId());

  s.ModifiedProperties = 0;
  TRVStyleTemplate::ApplyToTextStyle(f.a, s, nullptr);
  EXPECT_EQ(s.Color, clRed);  // only B defines it
  // Changes found again: bold off and Courier are local, the rest is A's.
  s.Style = {};
  s.FontName = u"Courier New";
  TRVStyleTemplate::UpdateModifiedTextStyleProperties(f.a, s, nullptr);
  EXPECT_EQ(s.ModifiedProperties, FontProp(rvfiBold) | FontProp(rvfiFontName));

  // A paragraph template of kind Para sets the text's paragraph template
  // but no template of its own; its text properties still apply.
  TRVStyleTemplate& para = f.c.Add();
  para.SetKind(rvstkPara);
  para.TextStyle.FontName = u"Georgia";
  para.ValidTextProperties = FontProp(rvfiFontName);
  TFontInfo t;
  TRVStyleTemplate::ApplyToTextStyle(nullptr, t, &para);
  EXPECT_EQ(t.FontName, u"Georgia");
  EXPECT_EQ(t.StyleTemplateId, -1);
  TRVStyleTemplate::UpdateModifiedTextStyleProperties(nullptr, t, &para);
  EXPECT_EQ(t.ModifiedProperties, 0u);

  // Paragraphs: a text template in the chain stops everything.
  f.a->ParaStyle.LeftIndent = 20;
  f.a->ValidParaProperties = ParaProp(rvpiLeftIndent);
  f.b->ParaStyle.Tabs.Add(100);
  f.b->ValidParaProperties = ParaProp(rvpiTabs);
  TParaInfo p;
  p.RightIndent = 7;
  TRVStyleTemplate::ApplyToParaStyle(f.a, p);
  EXPECT_EQ(p.LeftIndent, 20);
  EXPECT_EQ(p.Tabs.Count(), 1);
  EXPECT_EQ(p.RightIndent, 0);  // defaults for the rest
  EXPECT_EQ(TRVStyleTemplate::GetTabs(f.a), &f.b->ParaStyle.Tabs);

  TRVStyleTemplate& text = f.c.Add();
  text.SetKind(rvstkText);
  TRVStyleTemplate& under = f.c.Add();
  under.SetKind(rvstkText);
  under.SetParentId(text.GetId());
  text.ParaStyle.LeftIndent = 99;
  text.ValidParaProperties = ParaProp(rvpiLeftIndent);
  TParaInfo q;
  q.RightIndent = 7;
  TRVStyleTemplate::ApplyToParaStyle(&under, q);
  EXPECT_EQ(q.LeftIndent, 0);
  EXPECT_EQ(q.RightIndent, 7);  // no defaults either
  EXPECT_EQ(q.StyleTemplateId, under.GetId());
  EXPECT_EQ(TRVStyleTemplate::GetTabs(&under), nullptr);

  // The style sheet brings every style's list up to date.
  TParaInfo& sheetPara = f.sheet.ParaStyles()[0];
  sheetPara.StyleTemplateId = f.a->GetId();
  sheetPara.LeftIndent = 21;
  f.sheet.UpdateModifiedProperties();
  EXPECT_EQ(sheetPara.ModifiedProperties, ParaProp(rvpiLeftIndent) | ParaProp(rvpiTabs));
}

TEST(StyleTemplates, CopiesAndMerges) {
  Family f;
  f.a->SetNextId(f.b->GetId());
  f.a->TextStyle.SizeDouble = 40;

  TRVStyle other;
  TRVStyleTemplateCollection& copy = other.StyleTemplates();
  copy.AssignStyleTemplates(f.c, false);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy[1].Name(), u"A");
  EXPECT_EQ(copy[1].Parent(), &copy[0]);
  EXPECT_EQ(copy[1].Next(), &copy[0]);
  EXPECT_EQ(copy[1].TextStyle.SizeDouble, 40);
  EXPECT_EQ(copy[1].TextStyle.GetRVStyle(), &other);
  TRVStyle third;
  third.SetStyleTemplates(f.c);  // a sheet without a main sheet copies them in
  EXPECT_EQ(third.StyleTemplates().Count(), 2);
  EXPECT_EQ(third.StyleTemplates()[1].Parent(), &third.StyleTemplates()[0]);
  TRVStyleTemplateCollection same;
  same.AssignStyleTemplates(f.c, true);
  EXPECT_EQ(same[0].GetId(), f.b->GetId());  // ids drawn so far are kept
  EXPECT_EQ(same[1].Parent(), &same[0]);

  // Merging maps by name and links the copies by their sources' names.
  TRVStyleTemplateCollection target;
  target.Add().SetName(u"B");
  target.Add().SetName(u"X");
  std::vector<int> map{9, 9, 9};
  target.MergeWith(f.c, &map);
  EXPECT_EQ(map, (std::vector<int>{0, 2}));
  ASSERT_EQ(target.Count(), 3);
  EXPECT_EQ(target[2].Name(), u"A");
  EXPECT_EQ(target[2].Parent(), &target[0]);
  EXPECT_EQ(target[2].Next(), &target[0]);

  f.c.Sort();
  EXPECT_EQ(f.c[0].Name(), u"A");
  EXPECT_EQ(f.a->Index(), 0);
  EXPECT_EQ(f.c.FindById(f.b->GetId()), 1);
}

TEST(StyleTemplates, ClearingFormat) {
  Family f;
  f.a->SetName(u"Normal");
  f.a->ParaStyle.LeftIndent = 30;
  f.a->ValidParaProperties = ParaProp(rvpiLeftIndent);
  TParaInfo p;
  p.ModifiedProperties = ParaProp(rvpiLeftIndent);
  f.c.ClearParaFormat(p);
  EXPECT_EQ(p.LeftIndent, 30);
  EXPECT_EQ(p.StyleTemplateId, f.a->GetId());
  TRVStyleTemplate& link = f.c.Add();
  link.SetName(u"Hyperlink");
  link.TextStyle.Color = clBlue;
  link.ValidTextProperties = FontProp(rvfiColor);
  TFontInfo jump;
  jump.Jump = true;
  f.c.ClearTextFormat(jump);
  EXPECT_EQ(jump.Color, clBlue);
  EXPECT_EQ(jump.StyleTemplateId, link.GetId());
}

// A chain 10,000 deep: walked without recursion, in bounded time.
TEST(StyleTemplates, HostileChains) {
  TRVStyleTemplateCollection c;
  c.SeedIds(1);
  constexpr int kCount = 10000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCount; ++i) {
    TRVStyleTemplate& t = c.Add();
    if (i > 0) t.SetParentId(c[i - 1].GetId());
  }
  c[0].TextStyle.SizeDouble = 50;
  c[0].ValidTextProperties = FontProp(rvfiSize);
  TFontInfo s;
  TRVStyleTemplate::ApplyToTextStyle(&c[kCount - 1], s, nullptr);
  EXPECT_EQ(s.SizeDouble, 50);
  // Closing the chain into a loop is refused.
  EXPECT_EQ(ErrorOf([&] { c[0].SetParentId(c[kCount - 1].GetId()); }),
            u"Circular references in StyleTemplates are not allowed");
  c.UpdateReferences();
  EXPECT_EQ(c[kCount - 1].Parent(), &c[kCount - 2]);
  EXPECT_EQ(c[0].Children().size(), 1u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
