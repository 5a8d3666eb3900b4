#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "docs/framework/word_content.h"
#include "docs/framework/word_drawings.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_properties.h"
#include "docs/framework/word_style.h"
#include "docs/framework/word_tags.h"
#include "platform/rtl/exceptions.h"

using namespace framework;

namespace word_model_test {

// Reader-specific data that says when it goes.
struct Extra : rtl::Object {
  explicit Extra(int* freed) : freed(freed) {}
  ~Extra() override { ++*freed; }
  int* freed;
};

std::unique_ptr<TgtTextitem> Text(const std::u16string& s, TgtRunProperties* props = nullptr) {
  return std::make_unique<TgtTextitem>(s, props);
}

// "R(a,b)" for a run of text items a and b, "B" for a text box.
std::string Shape(const TgtCompositeDocItem& c) {
  std::string out;
  for (const auto& item : c.Items()) {
    if (!out.empty()) out += ' ';
    if (auto* run = dynamic_cast<const TgtRun*>(item.get())) {
      out += "R(";
      for (int i = 0; i < run->Count(); ++i) {
        auto* t = dynamic_cast<const TgtTextitem*>(run->GetItem(i));
        out += (i ? "," : "") + (t ? std::string(t->Text().begin(), t->Text().end()) : "?");
      }
      out += ")";
    } else if (dynamic_cast<const TgtTextBox*>(item.get())) {
      out += "B";
    } else if (auto* t = dynamic_cast<const TgtTextitem*>(item.get())) {
      out += std::string(t->Text().begin(), t->Text().end());
    } else {
      out += "?";
    }
  }
  return out;
}

TEST(WordParagraph, AddTakesRunsWithTextBoxesApartAndParagraphsIntoTheirChildren) {
  // 't' a text item, 'b' a text box; a lone 'P' adds a paragraph of runs.
  struct Case {
    const char* run;
    const char* expected;
  } cases[] = {
      {"tbtb", "R(t0) B R(t2) B"},
      {"b", "B"},
      {"bb", "B B"},
      {"ttbt", "R(t0,t1) B R(t3)"},
      {"tt", "R(t0,t1)"},
      {"P", "R(x) B R(y)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run);
    TgtParagraph paragraph;
    const std::string kinds = c.run;
    if (kinds == "P") {
      // Its first run was taken apart on the way in.
      auto inner = std::make_unique<TgtParagraph>();
      for (const char16_t* s : {u"x", u"y"}) {
        auto run = std::make_unique<TgtRun>();
        run->RunProperties()->SetFontName(u"Courier New");
        run->Add(Text(s, run->FinalRunProperties()));
        if (*s == u'x') run->Add(std::make_unique<TgtTextBox>());
        inner->Add(std::move(run));
      }
      paragraph.Add(std::move(inner));
    } else {
      auto run = std::make_unique<TgtRun>();
      run->RunProperties()->SetFontName(u"Courier New");
      for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == 'b') run->Add(std::make_unique<TgtTextBox>());
        else run->Add(Text(u"t" + std::u16string(1, char16_t(u'0' + i)), run->FinalRunProperties()));
      }
      EXPECT_EQ(run->ContainsTextBox(), kinds.find('b') != std::string::npos);
      paragraph.Add(std::move(run));
    }
    EXPECT_EQ(Shape(paragraph), c.expected);
    // The text items of a run taken apart still draw with its properties.
    for (const auto& item : paragraph.Items())
      if (auto* run = dynamic_cast<TgtRun*>(item.get()))
        for (const auto& child : run->Items())
          if (auto* t = dynamic_cast<TgtTextitem*>(child.get()); t && t->RunProperties()) {
            EXPECT_EQ(t->RunProperties()->FontName(), u"Courier New");
          }
  }
  TgtParagraph paragraph;
  paragraph.Add(nullptr);
  EXPECT_EQ(paragraph.Count(), 0);
  // A run added as it is keeps its boxes.
  auto run = std::make_unique<TgtRun>();
  run->Add(std::make_unique<TgtTextBox>());
  paragraph.AddTextRun(std::move(run));
  EXPECT_EQ(Shape(paragraph), "R(?)");
}

TEST(WordParagraph, OutOfRangeIndexesRaiseListError) {
  TgtParagraph paragraph;
  paragraph.Add(std::make_unique<TgtRun>());
  struct Case {
    int index;
    std::u16string message;
  } cases[] = {{-1, u"List index out of bounds (-1)"}, {1, u"List index out of bounds (1)"}};
  for (const auto& c : cases) {
    try {
      paragraph.GetItem(c.index);
      ADD_FAILURE() << c.index;
    } catch (const rtl::ListError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_EQ(paragraph.Count(), 1);
}

TEST(WordProperties, NewRecordsHoldTheNotSetValues) {
  TgtRunProperties run;
  EXPECT_EQ(run.FontSize(), 2147483647);
  EXPECT_EQ(run.Fontreference(), -1);
  EXPECT_EQ(run.ColorReference(), -1);
  EXPECT_EQ(run.HighlightColorReference(), 0);
  EXPECT_EQ(run.Font(), nullptr);
  EXPECT_EQ(run.Brush()->Color, (TgtRGBColor{0, 0, 0}));
  TgtParagraphProperties para;
  for (int32_t v : {para.SpaceBefore(), para.SpaceAfter(), para.FirstLineIndent(), para.LeftIndent(),
                    para.RightIndent(), para.LineSpacing(), para.Hanging()})
    EXPECT_EQ(v, kNotSetValue);
  EXPECT_EQ(para.NumberID(), -1);
  EXPECT_EQ(para.NumberLevel(), -1);
  EXPECT_EQ(para.DefaultTabStop(), 0);
  EXPECT_NE(para.RunProperties(), nullptr);
  EXPECT_EQ(kNotSetMargin, INT32_MIN);
}

TEST(WordProperties, ExplicitSetsNumberTheirMembersFromBitZero) {
  TgtExplicitlySetValues run;
  run.Include(esvBold);
  run.Include(esvFontSize);
  run.Include(39);
  run.Include(40);  // beyond the set
  EXPECT_EQ(run.Bits(), (uint64_t{1} << 39) | 0x10000u | 0x2u);
  EXPECT_TRUE(run.Contains(esvFontSize));
  EXPECT_FALSE(run.Contains(esvItalic));
  EXPECT_FALSE(run.Contains(40));
  TgtExplicitlySetParaProperties para;
  para.Include(espNumberLevel);
  para.Include(espNumberID);
  para.Include(16);
  EXPECT_EQ(para.Bits(), 16 + 256);
  EXPECT_EQ(TgtExplicitlySetParaProperties(0xFFFF).Bits(), 0xFFFF);
}

TEST(WordProperties, RunPropertiesCopy) {
  TgtStyle style(u"Strong");
  style.SetStyleName(u"Strong name");
  TgtFont gdiFont;
  TgtFontPool pool;
  int freed = 0;
  TgtRunProperties s;
  s.SetANSI(u"Symbol");
  s.SetASCII(u"Wingdings");
  s.SetCS(u"Mangal");
  s.SetEastAsia(u"SimSun");
  s.Brush()->Color = {255, 0, 0};
  s.SetCaps(true);
  s.SetFontSize(11);
  s.SetFontStyle(SetBit(fsBold) | SetBit(fsUnderline));
  s.SetGDIFont(&gdiFont);
  s.SetFontPool(&pool);
  s.SetHidden(true);
  s.SetHighLightColor({255, 255, 0});
  s.SetInterCharSpace(2);
  s.SetWordSpace(3);
  s.SetStyle(&style);
  s.SetStyleID(u"Other");
  s.SetStyleName(u"Kept back");
  s.SetTab(true);
  s.SetTextAlignment(taSubscript);
  s.SetUnderlinePosition(4);
  s.SetUnderlineThickness(5);
  TgtExplicitlySetValues flags;
  flags.Include(esvColor);
  s.SetExplicitlySetVal(flags);
  s.SetRunBorder(std::make_unique<TgtBorder>(7));
  s.SetAdditionalInfo(std::make_unique<Extra>(&freed));
  s.SetFontreference(3);
  s.SetColorReference(4);
  s.SetHighlightColorReference(5);

  // The source has no font name, so the copy's ANSI and ASCII end up empty.
  std::unique_ptr<TgtRunProperties> c = s.Clone();
  EXPECT_EQ(c->ANSI(), u"");
  EXPECT_EQ(c->ASCII(), u"");
  EXPECT_EQ(c->CS(), u"Mangal");
  EXPECT_EQ(c->EastAsia(), u"SimSun");
  ASSERT_NE(c->Brush(), s.Brush());
  EXPECT_EQ(c->Brush()->Color, (TgtRGBColor{255, 0, 0}));
  // No font in the source: the copy gets a font of default values.
  ASSERT_NE(c->Font(), nullptr);
  EXPECT_EQ(c->Font()->Size, 8);
  EXPECT_EQ(c->Font()->Name, u"");
  EXPECT_TRUE(c->Caps());
  EXPECT_EQ(c->FontSize(), 11);
  EXPECT_EQ(c->FontStyle(), SetBit(fsBold) | SetBit(fsUnderline));
  EXPECT_EQ(c->GDIFont(), &gdiFont);
  EXPECT_EQ(c->FontPool(), &pool);
  EXPECT_TRUE(c->Hidden());
  EXPECT_TRUE(c->IsHighLightColor());
  EXPECT_EQ(c->HighLightColor(), (TgtRGBColor{255, 255, 0}));
  EXPECT_EQ(c->InterCharSpace(), 2);
  EXPECT_EQ(c->WordSpace(), 3);
  EXPECT_EQ(c->Style(), &style);
  EXPECT_EQ(c->StyleID(), u"Other");
  EXPECT_EQ(c->StyleName(), u"Strong name");  // through the style only
  EXPECT_TRUE(c->Tab());
  EXPECT_EQ(c->TextAlignment(), taSubscript);
  EXPECT_EQ(c->UnderlinePosition(), 4);
  EXPECT_EQ(c->UnderlineThickness(), 5);
  EXPECT_EQ(c->ExplicitlySetVal(), flags);
  ASSERT_NE(c->RunBorder(), nullptr);
  EXPECT_NE(c->RunBorder(), s.RunBorder());
  EXPECT_EQ(c->RunBorder()->BorderWidth, 7);
  EXPECT_EQ(c->AdditionalInfo(), nullptr);
  EXPECT_EQ(c->Fontreference(), -1);
  EXPECT_EQ(c->ColorReference(), -1);
  EXPECT_EQ(c->HighlightColorReference(), 0);

  // The font name overwrites ANSI and ASCII; a source font is copied into
  // a font of the copy's own; a source without border leaves the
  // destination's; an unset highlight stays unset.
  TgtRunProperties s2;
  s2.SetFontName(u"Arial");
  s2.SetANSI(u"Symbol");
  auto font = std::make_unique<TgtFont>();
  font->Name = u"Arial";
  font->Size = 14;
  font->FontIndex = 9;
  s2.SetFont(std::move(font));
  TgtRunProperties::Assign(s2, *c);
  EXPECT_EQ(c->ANSI(), u"Arial");
  EXPECT_EQ(c->ASCII(), u"Arial");
  ASSERT_NE(c->Font(), s2.Font());
  EXPECT_EQ(c->Font()->Size, 14);
  EXPECT_EQ(c->Font()->FontIndex, 0);  // the font's own copy rule
  ASSERT_NE(c->RunBorder(), nullptr);
  EXPECT_EQ(c->RunBorder()->BorderWidth, 7);
  EXPECT_FALSE(c->IsHighLightColor());
  EXPECT_EQ(c->Style(), nullptr);

  s.SetAdditionalInfo(nullptr);
  EXPECT_EQ(freed, 1);
}

TEST(WordProperties, ParagraphPropertiesCopy) {
  TgtStyle style(u"Heading1");
  TgtParagraphProperties s;
  s.SetSpaceBefore(4);
  s.SetSpaceAfter(6);
  s.SetFirstLineIndent(8);
  s.SetLeftIndent(10);
  s.SetRightIndent(12);
  s.SetHanging(14);
  s.SetLineSpacing(360);
  s.SetLineSpacingRule(srExact);
  s.SetDefaultTabStop(48);
  s.SetNumberID(2);
  s.SetNumberLevel(1);
  s.SetPageBreakBefore(true);
  s.SetKeepLinesTogetherInSamePage(true);
  s.SetAfterAutoSpacing(true);
  s.SetContextualSpace(true);
  s.SetVAlignment(vaBottom);
  s.SetStyle(&style);
  s.SetStyleName(u"Heading 1");
  s.RunProperties()->SetFontSize(16);
  s.SetParaBorder(std::make_unique<TgtParaBorder>());
  s.ParaBorder()->Top = std::make_unique<TgtBorder>(3);
  s.SetColorReference(5);
  s.SetFontreference(6);
  EXPECT_FALSE(s.ExplicitlySetParaProperties().Contains(espHAlignment));

  // The destination's tab stops stay while the source has none.
  TgtParagraphProperties d;
  d.Tabs().push_back({tscDot, 100, tsvEnd});
  TgtRunProperties* oldRun = d.RunProperties();
  TgtParagraphProperties::Assign(s, d);
  EXPECT_TRUE(d.ExplicitlySetParaProperties().Contains(espHAlignment));
  EXPECT_EQ(d.HAlignment(), haLeft);
  ASSERT_EQ(d.Tabs().size(), 1u);
  EXPECT_EQ(d.Tabs()[0].Position, 100);
  EXPECT_EQ((std::vector<int32_t>{d.SpaceBefore(), d.SpaceAfter(), d.FirstLineIndent(), d.LeftIndent(),
                                  d.RightIndent(), d.Hanging(), d.LineSpacing(), d.DefaultTabStop(),
                                  d.NumberID(), d.NumberLevel()}),
            (std::vector<int32_t>{4, 6, 8, 10, 12, 14, 360, 48, 2, 1}));
  EXPECT_EQ(d.LineSpacingRule(), srExact);
  EXPECT_TRUE(d.PageBreakBefore() && d.KeepLinesTogetherInSamePage() && d.AfterAutoSpacing() &&
              d.ContextualSpace());
  EXPECT_EQ(d.VAlignment(), vaBottom);
  EXPECT_EQ(d.StyleID(), u"Heading1");
  EXPECT_EQ(d.StyleName(), u"Heading 1");
  EXPECT_EQ(d.Style(), nullptr);
  EXPECT_EQ(d.ColorReference(), -1);
  EXPECT_EQ(d.Fontreference(), -1);
  EXPECT_NE(d.RunProperties(), oldRun);
  EXPECT_NE(d.RunProperties(), s.RunProperties());
  EXPECT_EQ(d.RunProperties()->FontSize(), 16);
  ASSERT_NE(d.ParaBorder(), nullptr);
  ASSERT_NE(d.ParaBorder()->Top, nullptr);
  EXPECT_EQ(d.ParaBorder()->Top->BorderWidth, 3);
  EXPECT_NE(d.ParaBorder()->Top.get(), s.ParaBorder()->Top.get());

  // A source with tab stops replaces the destination's list.
  s.Tabs().push_back({tscNone, 20, tsvCenter});
  s.Tabs().push_back({tscHyphen, 40, tsvDecimal});
  TgtParagraphProperties::Assign(s, d);
  ASSERT_EQ(d.Tabs().size(), 2u);
  EXPECT_EQ(d.Tabs()[1].Position, 40);
  EXPECT_EQ(d.Tabs()[1].LeadingChar, tscHyphen);
  EXPECT_EQ(d.Tabs()[1].TabStopValue, tsvDecimal);
}

TEST(WordProperties, BorderSetsCompareTheirFourSidesOnly) {
  auto border = [](int32_t width) {
    auto b = std::make_unique<TgtBorder>(width);
    b->Color = {0, 0, 128};
    return b;
  };
  auto set = [&](int32_t top) {
    TgtParaBorder p;
    if (top) p.Top = border(top);
    p.Bottom = border(1);
    p.Left = border(1);
    p.Right = border(1);
    return p;
  };
  struct Case {
    const char* name;
    std::function<void(TgtParaBorder&)> change;
    bool equal;
  } cases[] = {
      {"same", [](TgtParaBorder&) {}, true},
      {"other bar", [&](TgtParaBorder& p) { p.Bar = border(9); }, true},
      {"other between", [&](TgtParaBorder& p) { p.Between = border(9); }, true},
      {"other image id", [](TgtParaBorder& p) { p.Left->CustomImageID = u"rId4"; }, true},
      {"no top", [](TgtParaBorder& p) { p.Top.reset(); }, false},
      {"wider bottom", [](TgtParaBorder& p) { p.Bottom->BorderWidth = 2; }, false},
      {"other colour", [](TgtParaBorder& p) { p.Right->Color = {1, 0, 128}; }, false},
      {"shadow", [](TgtParaBorder& p) { p.Left->Shadow = true; }, false},
      {"frame", [](TgtParaBorder& p) { p.Left->IsFrame = true; }, false},
      {"space", [](TgtParaBorder& p) { p.Left->space = 4; }, false},
      {"dashed", [](TgtParaBorder& p) { p.Left->PenStyle = dsDash; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TgtParaBorder a = set(2), b = set(2);
    c.change(b);
    EXPECT_EQ(a.DoesBorderHaveSameProperties(&b), c.equal);
    EXPECT_EQ(b.DoesBorderHaveSameProperties(&a), c.equal);
  }
  TgtParaBorder a = set(2);
  EXPECT_FALSE(a.DoesBorderHaveSameProperties(nullptr));
  EXPECT_TRUE(set(0).DoesBorderHaveSameProperties(&static_cast<const TgtParaBorder&>(set(0))));

  // A copy takes the four sides, not the bar and between borders.
  a.Bar = border(5);
  a.Between = border(6);
  std::unique_ptr<TgtParaBorder> copy = a.Clone();
  EXPECT_TRUE(copy->DoesBorderHaveSameProperties(&a));
  EXPECT_NE(copy->Top.get(), a.Top.get());
  EXPECT_EQ(copy->Bar, nullptr);
  EXPECT_EQ(copy->Between, nullptr);
}

TEST(WordItems, CopiesKeepTheirClassThroughAPlainItem) {
  std::vector<std::unique_ptr<TgtDocItem>> items;
  items.push_back(std::make_unique<TgtVGraphics>());
  items.push_back(std::make_unique<TgtLine>(1, 2, 3, 4));
  items.push_back(std::make_unique<TgtGraphicRect>(1, 2, 3, 4));
  items.push_back(std::make_unique<TgtClipRect>(1, 2, 3, 4, cmIntersect));
  items.push_back(std::make_unique<TgtResetClip>());
  items.push_back(std::make_unique<TgtPath>());
  items.push_back(std::make_unique<TgtBreak>(btPage));
  items.push_back(Text(u"x"));
  items.push_back(std::make_unique<TgtParagraph>());
  items.push_back(std::make_unique<TgtRun>());
  items.push_back(std::make_unique<TgtTextBox>());
  items.push_back(std::make_unique<TgtDocImage>());
  items.push_back(std::make_unique<TgtparagraphTag>(nullptr));
  items.push_back(std::make_unique<TgtTextItemTag>(nullptr));
  for (const auto& item : items) {
    const TgtDocItem& plain = *item;
    SCOPED_TRACE(typeid(plain).name());
    item->SetX(5);
    item->SetWidth(7);
    std::unique_ptr<TgtDocItem> copy = plain.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), item.get());
    EXPECT_EQ(typeid(*copy), typeid(plain));
    if (typeid(plain) != typeid(TgtResetClip)) {
      EXPECT_EQ(copy->BoundingRect(), plain.BoundingRect());
    }
  }
}

TEST(WordItems, CopiesTakeEachClassStateWithThem) {
  auto line = std::make_unique<TgtLine>(10, 20, 110, 20);
  line->SetWidth(3);
  line->Pen()->Color = {255, 0, 0};
  line->SetIsFill(true);
  auto lineCopy = line->Clone();
  auto& l = dynamic_cast<TgtLine&>(*lineCopy);
  EXPECT_EQ((std::vector<int32_t>{l.StartX(), l.startY(), l.EndX(), l.endY(), l.Width()}),
            (std::vector<int32_t>{10, 20, 110, 20, 3}));
  EXPECT_NE(l.Pen(), line->Pen());
  EXPECT_EQ(l.Pen()->Color, (TgtRGBColor{255, 0, 0}));
  EXPECT_EQ(l.Brush()->Color, (TgtRGBColor{255, 255, 255}));
  EXPECT_TRUE(l.IsFill() && l.IsStroke());

  TgtClipRect clip(1, 2, 3, 4, cmXor);
  EXPECT_EQ(dynamic_cast<TgtClipRect&>(*clip.Clone()).CombineMode(), cmXor);

  TgtBreak brk(btColumn);
  brk.SetBreakApplied(true);
  const auto breakCopy = brk.Clone();
  auto& b = dynamic_cast<TgtBreak&>(*breakCopy);
  EXPECT_EQ(b.BreakType(), btColumn);
  EXPECT_TRUE(b.BreakApplied());

  TgtPath path;
  path.SetFillMode(fmWinding);
  path.AddRectangle(gdi::Rect{0, 0, 10, 10});
  auto pathCopy = path.Clone();
  auto& p = dynamic_cast<TgtPath&>(*pathCopy);
  EXPECT_EQ(p.FillMode(), fmWinding);
  ASSERT_EQ(p.PathItems().size(), 1u);
  EXPECT_NE(p.PathItems()[0].get(), path.PathItems()[0].get());
  EXPECT_EQ(p.PathItems()[0]->BoundingRect(), (gdi::Rect{0, 0, 10, 10}));
}

TEST(WordItems, LinesFromPointsRoundHalvesToEvenAndShiftWithTheirEnds) {
  struct Case {
    long double x1, y1, x2, y2;
    std::vector<int32_t> expected;
  } cases[] = {
      {10.5L, 11.5L, -0.5L, 2.4L, {10, 12, 0, 2}},
      {1e12L, -1e12L, std::numeric_limits<long double>::quiet_NaN(), 3.6L, {2147483647, INT32_MIN, 0, 4}},
  };
  for (const auto& c : cases) {
    const TgtLine line(TgtPoint(c.x1, c.y1), TgtPoint(c.x2, c.y2));
    EXPECT_EQ((std::vector<int32_t>{line.StartX(), line.startY(), line.EndX(), line.endY()}), c.expected);
  }
  TgtLine line(10, 20, 110, 20);
  line.SetX(10);
  line.SetY(19);
  line.ShiftByOffset(5, -4);
  EXPECT_EQ((std::vector<int32_t>{line.StartX(), line.startY(), line.EndX(), line.endY(), line.X(), line.Y()}),
            (std::vector<int32_t>{15, 16, 115, 16, 15, 15}));
}

TEST(WordItems, ParagraphCopyIsDeepAndOutlivesItsSource) {
  TgtSection* section = reinterpret_cast<TgtSection*>(0x10);  // borrowed, never read
  auto source = std::make_unique<TgtParagraph>();
  source->SetSection(section);
  EXPECT_TRUE(source->ContainsSection());
  source->SetPageNumber(3);
  source->ParagraphProperties()->SetLeftIndent(24);
  source->SetFinalParagraphProperties(std::make_unique<TgtParagraphProperties>());
  source->FinalParagraphProperties()->SetLeftIndent(48);
  source->SetTag(std::make_unique<TgtparagraphTag>(source.get()));
  auto run = std::make_unique<TgtRun>();
  run->RunProperties()->SetFontName(u"Arial");
  run->SetbaseLineOffset(2);
  run->SetTag(std::make_unique<TgtTextRunTag>(run.get()));
  auto text = Text(u"Hi", run->FinalRunProperties());
  text->SetUnderline(std::make_unique<TgtLine>(0, 10, 20, 10));
  text->SetDrawUnderlineAsALine(true);
  text->SetPageNumber(3);
  text->SetTag(std::make_unique<TgtTextItemTag>(text.get()));
  run->Add(std::move(text));
  run->Add(std::make_unique<TgtBreak>(btLine));
  source->Add(std::move(run));

  std::unique_ptr<TgtDocItem> copyItem = source->Clone();
  source.reset();  // the copy shares nothing with it

  auto& copy = dynamic_cast<TgtParagraph&>(*copyItem);
  EXPECT_TRUE(copy.ContainsSection());
  EXPECT_EQ(copy.Section(), nullptr);
  EXPECT_EQ(copy.PageNumber(), 3);
  EXPECT_EQ(copy.ParagraphProperties()->LeftIndent(), 24);
  ASSERT_NE(copy.FinalParagraphProperties(), nullptr);
  EXPECT_EQ(copy.FinalParagraphProperties()->LeftIndent(), 48);
  ASSERT_NE(copy.Tag(), nullptr);
  EXPECT_EQ(typeid(*copy.Tag()), typeid(TgtparagraphTag));
  EXPECT_EQ(copy.Tag()->AssociatedItem(), &copy);
  ASSERT_EQ(Shape(copy), "R(Hi,?)");
  auto& r = dynamic_cast<TgtRun&>(*copy.GetItem(0));
  EXPECT_EQ(r.baseLineOffset(), 2);
  EXPECT_EQ(r.RunProperties()->FontName(), u"Arial");
  EXPECT_EQ(r.FinalRunProperties()->FontName(), u"Arial");
  // A run tag stays with its run: the layout measures the copy anew.
  EXPECT_EQ(r.Tag(), nullptr);
  auto& t = dynamic_cast<TgtTextitem&>(*r.GetItem(0));
  ASSERT_NE(t.RunProperties(), nullptr);
  EXPECT_EQ(t.RunProperties()->FontName(), u"Arial");
  EXPECT_TRUE(t.DrawUnderlineAsALine());
  EXPECT_EQ(t.PageNumber(), 3);
  EXPECT_EQ(t.Tag()->AssociatedItem(), &t);
  ASSERT_NE(t.Underline(), nullptr);
  EXPECT_EQ(t.Underline()->EndX(), 20);
  EXPECT_EQ(dynamic_cast<TgtBreak&>(*r.GetItem(1)).BreakType(), btLine);
  // A copied text item given other properties lets go of its own.
  TgtRunProperties other;
  t.SetRunProperties(&other);
  EXPECT_EQ(t.RunProperties(), &other);
}

TEST(WordItems, PathsTakeRectanglesOnly) {
  TgtPath path;
  const TgtPoint a(0, 0), b(10, 10);
  path.AddLine(a, b);
  path.AddLine(0, 0, 5, 5);
  path.AddLines({a, b});
  path.AddRectangle(1, 2, 3, 4);
  path.AddRectangles({{0, 0, 1, 1}});
  path.AddPoint(a);
  path.AddPath(path);
  path.AddEllipse(gdi::Rect{0, 0, 4, 4});
  path.AddEllipse(0, 0, 4, 4);
  path.AddPolygon(std::vector<TgtPoint>{a, b});
  path.AddPolygon(std::vector<gdi::Point>{{0, 0}, {1, 1}});
  path.AddArc(gdi::Rect{0, 0, 4, 4}, 0, 90);
  path.AddArc(0, 0, 4, 4, 0, 90);
  path.AddCircle(a, 3);
  path.AddCircle(0, 0, 3);
  EXPECT_TRUE(path.PathItems().empty());
  path.AddRectangle(gdi::Rect{10, 10, 50, 30});
  ASSERT_EQ(path.PathItems().size(), 1u);
  auto& r = dynamic_cast<TgtGraphicRect&>(*path.PathItems()[0]);
  EXPECT_EQ(r.BoundingRect(), (gdi::Rect{10, 10, 50, 30}));
  EXPECT_TRUE(r.IsFill());
  EXPECT_FALSE(r.IsStroke());
}

TEST(WordItems, WrapCopiesKeepTheirClass) {
  auto fill = [](TgtGraphicsWrap& w) {
    w.WrapText = wtRight;
    w.BehindDoc = true;
    w.DistL = 1, w.DistR = 2, w.DistT = 3, w.DistB = 4;
  };
  TgtWrapTight tight;
  fill(tight);
  tight.Points.emplace_back(1, 2);
  TgtWrapThrough through;
  fill(through);
  through.Points.emplace_back(1, 2);
  TgtWrapSquare square;
  fill(square);
  square.EffectExtentRectangle = {5, 6, 7, 8};
  TgtWrapTopAndBottom topBottom;
  fill(topBottom);
  topBottom.EffectExtentRectangle = {5, 6, 7, 8};
  TgtGraphicsWrap plain;
  fill(plain);
  for (const TgtGraphicsWrap* w : std::vector<const TgtGraphicsWrap*>{&tight, &through, &square, &topBottom, &plain}) {
    SCOPED_TRACE(typeid(*w).name());
    std::unique_ptr<TgtGraphicsWrap> copy = w->Clone();
    EXPECT_EQ(typeid(*copy), typeid(*w));
    EXPECT_EQ(copy->WrapText, wtRight);
    EXPECT_TRUE(copy->BehindDoc);
    EXPECT_EQ((std::vector<int32_t>{copy->DistL, copy->DistR, copy->DistT, copy->DistB}),
              (std::vector<int32_t>{1, 2, 3, 4}));
    if (auto* t = dynamic_cast<TgtWrapTight*>(copy.get())) {
      EXPECT_TRUE(t->Points.empty());
    }
    if (auto* t = dynamic_cast<TgtWrapThrough*>(copy.get())) {
      EXPECT_TRUE(t->Points.empty());
    }
    if (auto* s = dynamic_cast<TgtWrapSquare*>(copy.get())) {
      EXPECT_EQ(s->EffectExtentRectangle, (gdi::Rect{5, 6, 7, 8}));
    }
    if (auto* s = dynamic_cast<TgtWrapTopAndBottom*>(copy.get())) {
      EXPECT_EQ(s->EffectExtentRectangle, (gdi::Rect{5, 6, 7, 8}));
    }
  }
}

}  // namespace word_model_test
