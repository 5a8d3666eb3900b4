// The Word layout over documents built in code: the element extractor's
// split of the body into sections, the page loop, and paragraph and line
// layout (spacing, indents, tabs and leaders, breaks, alignment).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/errors.h"
#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_pages.h"
#include "docs/framework/word_tags.h"
#include "docs/readers/layout/element_extractor.h"
#include "docs/readers/layout/layout_engine.h"
#include "docs/readers/layout/page_layout_engine.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/support/code_word_parser.h"

using namespace framework;
using codeword::LineBreak;
using codeword::PageBreak;
using codeword::T;
using codeword::Tab;
using readers::TgtElementExtractor;
using readers::TgtPageLayoutEngine;
using readers::TgtWordLayoutEngine;

namespace word_layout_test {

// The body region of the default section: A4 with 1-inch margins.
constexpr int32_t kLeft = 96, kTop = 96, kRight = 794 - 96, kBottom = 1123 - 96;

struct Laid {
  // Sections after pages: the pages refer to the body the sections own.
  std::vector<std::unique_ptr<TgtSection>> sections;
  std::vector<std::unique_ptr<TgtWordPage>> pages;
};

Laid LayOut(codeword::Parser& parser) {
  Laid laid;
  TgtWordLayoutEngine engine(&parser);
  struct Take {
    Laid& laid;
    TgtWordLayoutEngine& engine;
    ~Take() { laid.sections = engine.ElementExtractor()->TakeSections(); }
  } take{laid, engine};
  while (auto page = engine.GetNextPage()) laid.pages.push_back(std::move(page));
  return laid;
}

// The text lines of a list, those of its columns in column order.
void LinesOf(const std::vector<TgtDocItem*>& AItems, std::vector<TgtTextLine*>& AOut) {
  for (TgtDocItem* item : AItems) {
    if (auto* line = dynamic_cast<TgtTextLine*>(item)) AOut.push_back(line);
    else if (auto* column = dynamic_cast<TgtColumn*>(item)) LinesOf(column->Items(), AOut);
  }
}

std::vector<TgtTextLine*> Lines(TgtWordPage& page) {
  std::vector<TgtTextLine*> out;
  LinesOf(page.PageElements(), out);
  return out;
}

// The border lines of a page, as (x0, y0, x1, y1) in drawing order.
std::vector<std::vector<int32_t>> BorderLines(TgtWordPage& page) {
  std::vector<std::vector<int32_t>> out;
  for (TgtDocItem* item : page.PageElements())
    if (auto* line = dynamic_cast<TgtLine*>(item))
      out.push_back({line->StartX(), line->startY(), line->EndX(), line->endY()});
  return out;
}

std::unique_ptr<TgtBorder> Border(int32_t AWidth, int32_t ASpace) {
  auto border = std::make_unique<TgtBorder>(AWidth);
  border->space = ASpace;
  return border;
}

std::vector<TgtTextitem*> Items(TgtTextLine& line) {
  std::vector<TgtTextitem*> out;
  for (TgtDocItem* item : line.Items())
    if (auto* text = dynamic_cast<TgtTextitem*>(item)) out.push_back(text);
  return out;
}

std::u16string Trim(std::u16string s) {
  while (!s.empty() && s.back() == u' ') s.pop_back();
  while (!s.empty() && s.front() == u' ') s.erase(s.begin());
  return s;
}

// The words of each page, in drawing order.
std::vector<std::vector<std::u16string>> Words(Laid& laid) {
  std::vector<std::vector<std::u16string>> out;
  for (auto& page : laid.pages) {
    out.emplace_back();
    for (TgtTextLine* line : Lines(*page))
      for (TgtTextitem* item : Items(*line))
        if (!Trim(item->Text()).empty()) out.back().push_back(Trim(item->Text()));
  }
  return out;
}

// The item whose text is AText, with its page (0-based).
TgtTextitem* Find(Laid& laid, const std::u16string& AText, int* APage = nullptr) {
  for (size_t p = 0; p < laid.pages.size(); ++p)
    for (TgtTextLine* line : Lines(*laid.pages[p]))
      for (TgtTextitem* item : Items(*line))
        if (Trim(item->Text()) == AText) {
          if (APage) *APage = static_cast<int>(p);
          return item;
        }
  return nullptr;
}

TgtTextLine* LineOf(Laid& laid, const TgtTextitem* AItem) {
  for (auto& page : laid.pages)
    for (TgtTextLine* line : Lines(*page))
      for (TgtTextitem* item : Items(*line))
        if (item == AItem) return line;
  return nullptr;
}

void Exact(TgtParagraphProperties& p, int32_t twips = 360) {
  p.SetLineSpacing(twips);
  p.SetLineSpacingRule(srExact);
}

class WordLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterCanvasClass(&MakeVCLCanvas); }
  static void TearDownTestSuite() { RegisterCanvasClass(nullptr); }
  TgtDocumentMediator mediator{nullptr};
  codeword::Parser parser{mediator};
};

TEST_F(WordLayout, ExtractorPutsEachElementIntoItsSection) {
  TgtSection* first = parser.Section();
  TgtSection* second = parser.Section();
  std::vector<TgtParagraph*> paras;
  for (int i = 0; i < 5; ++i) paras.push_back(parser.Paragraph({T(u"p")}));
  paras[1]->SetContainsSection(true);
  // A section end in the last section goes nowhere further.
  paras[4]->SetContainsSection(true);

  TgtElementExtractor extractor(&parser);
  extractor.PopulateElements();
  EXPECT_TRUE(extractor.Finished());
  ASSERT_EQ(extractor.Elements().size(), 5u);
  ASSERT_EQ(extractor.Sections(), (std::vector<TgtSection*>{first, second}));
  EXPECT_EQ(first->Count(), 2);
  EXPECT_EQ(second->Count(), 3);
  EXPECT_EQ(paras[0]->Parent(), first);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(paras[i]->Parent(), second) << i;
  // The body is the sections' now, not the parser's.
  EXPECT_EQ(parser.Main.StoredCount(), 0);
  auto owned = extractor.TakeSections();
  EXPECT_EQ(owned.size(), 2u);
}

TEST_F(WordLayout, ExtractorWithoutSectionListTakesTheBodysSections) {
  parser.Main.SectionList.reset();
  std::vector<TgtDocItem*> items;
  for (int s = 0; s < 2; ++s) {
    auto section = std::make_unique<TgtSection>();
    for (int i = 0; i < 3; ++i) items.push_back(section->Add(std::make_unique<TgtParagraph>()));
    parser.Main.Body.push_back(parser.Main.KeepAs(std::move(section)));
  }
  TgtElementExtractor extractor(&parser);
  extractor.PopulateElements();
  EXPECT_EQ(extractor.Sections().size(), 2u);
  EXPECT_EQ(extractor.Elements(), items);
  auto owned = extractor.TakeSections();
}

TEST_F(WordLayout, ExtractorRefusesAnElementThatIsNotInTheStore) {
  parser.Section();
  TgtParagraph stray;
  parser.Main.Body.push_back(&stray);
  TgtElementExtractor extractor(&parser);
  EXPECT_THROW(extractor.PopulateElements(), ExgtException);
  auto owned = extractor.TakeSections();
}

TEST(WordLineSpacing, RulesGiveTheLineHeight) {
  struct Case {
    TgtSpacingRule rule;
    int32_t spacing, lineHeight, expected;
  };
  const Case cases[] = {
      {srExact, 360, 20, 24},    // whatever the text
      {srExact, 360, 40, 24},    //
      {srAtleast, 240, 20, 20},  // the larger
      {srAtleast, 480, 20, 32},  //
      {srAuto, 360, 20, 30},     // 1.5 lines
      {srAuto, 240, 19, 19},     //
      {srAuto, 0, 17, 17},       // no spacing: the line height
  };
  for (const Case& c : cases) {
    TgtParagraphProperties p;
    p.SetLineSpacing(c.spacing);
    p.SetLineSpacingRule(c.rule);
    EXPECT_EQ(TgtPageLayoutEngine::GetLineSpacing(&p, c.lineHeight), c.expected) << c.rule << " " << c.spacing;
  }
  EXPECT_EQ(TgtPageLayoutEngine::GetLineSpacing(nullptr, 13), 13);
}

TEST_F(WordLayout, AnEmptyBodyHasOneBlankPageOfItsSection) {
  parser.Section(stNextPage, 1123, 794, 48);
  Laid laid = LayOut(parser);
  ASSERT_EQ(laid.pages.size(), 1u);
  EXPECT_TRUE(laid.pages[0]->PageElements().empty());
  EXPECT_EQ(laid.pages[0]->GetPageSize(), (TgtPageSize{794, 1123}));
  // Without any section there is nothing to give a page.
  codeword::Parser none{mediator};
  none.Main.SectionList.reset();
  EXPECT_TRUE(LayOut(none).pages.empty());
}

TEST_F(WordLayout, ParagraphsFillPagesAndALongOneGoesOnWhereItStopped) {
  // Exact 24-pixel lines: (1027 - 96) / 24 lines fit a page.
  const int perPage = (kBottom - kTop) / 24;
  std::vector<std::u16string> expected;
  for (int i = 0; i < perPage - 2; ++i) {
    parser.Paragraph({T(u"line" + std::u16string(1, u'a' + i % 26))}, [](auto& p) { Exact(p); });
    expected.push_back(u"line" + std::u16string(1, u'a' + i % 26));
  }
  std::u16string text;
  for (int i = 0; i < 200; ++i) {
    const std::u16string word = u"w" + std::u16string(1, u'a' + i / 26) + std::u16string(1, u'a' + i % 26);
    text += word + u" ";
    expected.push_back(word);
  }
  parser.Paragraph({T(text)}, [](auto& p) { Exact(p); });
  Laid laid = LayOut(parser);
  ASSERT_EQ(laid.pages.size(), 2u);

  std::vector<std::u16string> all;
  for (auto& words : Words(laid)) all.insert(all.end(), words.begin(), words.end());
  EXPECT_EQ(all, expected);  // every word once, in order
  for (auto& page : laid.pages) {
    std::vector<TgtTextLine*> lines = Lines(*page);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front()->Y(), kTop);
    EXPECT_LE(static_cast<int>(lines.size()), perPage);
    for (TgtTextLine* line : lines) {
      EXPECT_LE(line->Y() + 24, kBottom);
      for (TgtTextitem* item : Items(*line)) EXPECT_LE(item->X() + item->Width(), kRight);
    }
  }
  EXPECT_EQ(static_cast<int>(Lines(*laid.pages[0]).size()), perPage);
}

TEST_F(WordLayout, PageBreaksEndThePageOnceAndTheParagraphGoesOn) {
  TgtParagraph* broken = parser.Paragraph({T(u"before "), PageBreak(), T(u"after")});
  parser.Paragraph({T(u"ends"), PageBreak()});
  parser.Paragraph({T(u"next")});
  Laid laid = LayOut(parser);
  ASSERT_EQ(laid.pages.size(), 3u);
  const auto words = Words(laid);
  EXPECT_EQ(words[0], (std::vector<std::u16string>{u"before"}));
  EXPECT_EQ(words[1], (std::vector<std::u16string>{u"after", u"ends"}));
  EXPECT_EQ(words[2], (std::vector<std::u16string>{u"next"}));
  // The rest of the paragraph starts at the top of its page.
  EXPECT_EQ(LineOf(laid, Find(laid, u"after"))->Y(), kTop);
  int applied = 0;
  for (const auto& child : static_cast<TgtRun*>(broken->GetItem(0))->Items())
    if (auto* brk = dynamic_cast<TgtBreak*>(child.get()); brk && brk->BreakApplied()) ++applied;
  EXPECT_EQ(applied, 1);
}

TEST_F(WordLayout, PageBreakBeforeIsIgnoredAtTheTopOfAPage) {
  auto before = [](TgtParagraphProperties& p) { p.SetPageBreakBefore(true); };
  parser.Paragraph({T(u"one")}, before);
  parser.Paragraph({T(u"two")});
  parser.Paragraph({T(u"three")}, before);
  Laid laid = LayOut(parser);
  ASSERT_EQ(laid.pages.size(), 2u);
  const auto words = Words(laid);
  EXPECT_EQ(words[0], (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_EQ(words[1], (std::vector<std::u16string>{u"three"}));
}

TEST_F(WordLayout, AParagraphMovedWholeKeepsItsFirstLineAndASplitOneGoesOnAtTheLeftEdge) {
  // Exact 24-pixel lines: (1027 - 96) / 24 = 38 one-line paragraphs fill a
  // page. After 38 the paragraph's first line finds no room and it moves
  // whole; after 37 its first line stays and the rest goes on.
  std::u16string text = u"start";
  for (int i = 0; i < 60; ++i) text += u" word";
  struct Case {
    int fillers;
    bool moved;
  };
  for (const Case c : {Case{38, true}, Case{37, false}}) {
    TgtDocumentMediator caseMediator{nullptr};
    codeword::Parser caseParser{caseMediator};
    for (int i = 0; i < c.fillers; ++i) caseParser.Paragraph({T(u"filler")}, [](auto& p) { Exact(p); });
    caseParser.Paragraph({T(text)}, [](auto& p) {
      Exact(p);
      p.SetFirstLineIndent(48);
      p.SetSpaceBefore(12);
    });
    Laid laid = LayOut(caseParser);
    ASSERT_EQ(laid.pages.size(), 2u) << c.fillers;
    int page = -1;
    Find(laid, u"start", &page);
    EXPECT_EQ(page, c.moved ? 1 : 0) << c.fillers;
    std::vector<TgtTextLine*> next = Lines(*laid.pages[1]);
    ASSERT_GE(next.size(), 2u);
    EXPECT_EQ(Items(*next[0]).front()->X(), c.moved ? kLeft + 48 : kLeft) << c.fillers;
    EXPECT_EQ(next[0]->Y(), c.moved ? kTop + 12 : kTop) << c.fillers;
    EXPECT_EQ(Items(*next[1]).front()->X(), kLeft) << c.fillers;
  }
}

TEST_F(WordLayout, AFieldCrossingAPageEndGoesOnFromWhereItStopped) {
  // A contents entry: the field's result is a label, a run that holds only
  // a tab (empty once broken into pieces) and the entry's words. Its third
  // line finds no room after 36 one-line paragraphs.
  std::vector<std::u16string> expected;
  for (int i = 0; i < 36; ++i) {
    parser.Paragraph({T(u"filler")}, [](auto& p) { Exact(p); });
    expected.push_back(u"filler");
  }
  TgtParagraph* entry = parser.Paragraph({}, [](auto& p) { Exact(p); });
  auto result = std::make_unique<TgtFieldResult>();
  auto addRun = [&](std::vector<std::unique_ptr<TgtDocItem>> AItems) {
    auto run = std::make_unique<TgtRun>();
    run->RunProperties()->SetFontName(u"Arial");
    run->RunProperties()->SetFontSize(12);
    for (auto& item : AItems) run->Add(std::move(item));
    result->push_back(std::move(run));
  };
  auto text = [](const std::u16string& s) {
    std::vector<std::unique_ptr<TgtDocItem>> items;
    items.push_back(std::make_unique<TgtTextitem>(s, nullptr));
    return items;
  };
  addRun(text(u"Q-1."));
  std::vector<std::unique_ptr<TgtDocItem>> tab;
  tab.push_back(std::make_unique<TgtBreak>(btTab));
  addRun(std::move(tab));
  expected.push_back(u"Q-1.");
  std::u16string words;
  for (int i = 0; i < 90; ++i) {
    const std::u16string word = u"w" + std::u16string(1, u'a' + i / 26) + std::u16string(1, u'a' + i % 26);
    words += word + u" ";
    expected.push_back(word);
  }
  addRun(text(words));
  auto code = std::make_unique<TgtFieldCode>();
  code->SetCode(u" HYPERLINK \\l \"_Toc1\" ");
  auto field = std::make_unique<TgtField>(nullptr, std::move(code));
  field->SetResult(std::move(result));
  ParagraphTag(*entry).Add(std::move(field));

  Laid laid = LayOut(parser);
  ASSERT_EQ(laid.pages.size(), 2u);
  std::vector<std::u16string> all;
  for (auto& pageWords : Words(laid)) all.insert(all.end(), pageWords.begin(), pageWords.end());
  EXPECT_EQ(all, expected);  // every word once, in order
  // Each page's lines lie on it, one below the other.
  for (auto& page : laid.pages) {
    int32_t previous = 0;
    for (TgtTextLine* line : Lines(*page)) {
      for (TgtTextitem* item : Items(*line)) {
        EXPECT_GE(item->Y(), line->Y()) << rtl::ToUtf8(item->Text());
        EXPECT_LT(item->Y(), line->Y() + 24) << rtl::ToUtf8(item->Text());
      }
      EXPECT_GT(line->Y(), previous);
      EXPECT_LE(line->Y() + 24, kBottom);
      previous = line->Y();
    }
  }
  EXPECT_EQ(Lines(*laid.pages[1]).front()->Y(), kTop);
}

TEST_F(WordLayout, SpaceBetweenParagraphsCollapsesToTheLarger) {
  auto styled = [](const char16_t* style, int32_t before, int32_t after, bool contextual) {
    return [=](TgtParagraphProperties& p) {
      Exact(p);
      p.SetStyleID(style);
      p.SetSpaceBefore(before);
      p.SetSpaceAfter(after);
      p.SetContextualSpace(contextual);
    };
  };
  parser.Paragraph({T(u"a")}, styled(u"", 0, 20, false));
  parser.Paragraph({T(u"b")}, styled(u"", 12, 0, false));
  parser.Paragraph({T(u"c")}, styled(u"", 30, 10, false));
  // Same style and contextual spacing: no space at all.
  parser.Paragraph({T(u"d")}, styled(u"", 30, 0, true));
  Laid laid = LayOut(parser);
  auto top = [&](const char16_t* w) { return LineOf(laid, Find(laid, w))->Y(); };
  EXPECT_EQ(top(u"a"), kTop);
  EXPECT_EQ(top(u"b"), kTop + 24 + 20);
  EXPECT_EQ(top(u"c"), top(u"b") + 24 + 30);
  EXPECT_EQ(top(u"d"), top(u"c") + 24);
}

TEST_F(WordLayout, IndentsPlaceFirstAndFollowingLines) {
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"word ";
  parser.Paragraph({T(u"hang " + text)}, [](auto& p) {
    p.SetLeftIndent(96);
    p.SetHanging(48);
  });
  parser.Paragraph({T(u"first " + text)}, [](auto& p) {
    p.SetLeftIndent(48);
    p.SetFirstLineIndent(24);
    p.SetRightIndent(100);
  });
  Laid laid = LayOut(parser);
  auto lines = Lines(*laid.pages[0]);
  TgtTextLine* hangFirst = LineOf(laid, Find(laid, u"hang"));
  TgtTextLine* firstFirst = LineOf(laid, Find(laid, u"first"));
  EXPECT_EQ(Items(*hangFirst).front()->X(), kLeft + 96 - 48);
  EXPECT_EQ(Items(*firstFirst).front()->X(), kLeft + 48 + 24);
  int seen = 0;
  for (TgtTextLine* line : lines) {
    if (line == hangFirst || line == firstFirst) continue;
    if (line->Parent() == hangFirst->Parent()) {
      EXPECT_EQ(Items(*line).front()->X(), kLeft + 96);
    } else {
      EXPECT_EQ(Items(*line).front()->X(), kLeft + 48);
      EXPECT_LE(Items(*line).back()->X() + Items(*line).back()->Width(), kRight - 100);
    }
    ++seen;
  }
  EXPECT_GT(seen, 2);
}

TEST_F(WordLayout, TabsMoveToTheirStopsWithLeaders) {
  parser.Paragraph({T(u"a"), Tab(), T(u"end")}, [](auto& p) {
    TgtTab stop;
    stop.Position = 300;
    stop.TabStopValue = tsvEnd;
    stop.LeadingChar = tscDot;
    p.Tabs().push_back(stop);
  });
  parser.Paragraph({T(u"b"), Tab(), T(u"centre")}, [](auto& p) {
    TgtTab stop;
    stop.Position = 300;
    stop.TabStopValue = tsvCenter;
    p.Tabs().push_back(stop);
  });
  parser.Paragraph({T(u"c"), Tab(), T(u"left"), Tab(), T(u"default")}, [](auto& p) {
    TgtTab stop;
    stop.Position = 200;
    p.Tabs().push_back(stop);
  });
  Laid laid = LayOut(parser);
  TgtTextitem* end = Find(laid, u"end");
  EXPECT_EQ(end->X() + end->Width(), kLeft + 300);
  TgtTextitem* centre = Find(laid, u"centre");
  EXPECT_NEAR(centre->X() + centre->Width() / 2.0, kLeft + 300, 1);
  TgtTextitem* left = Find(laid, u"left");
  EXPECT_EQ(left->X(), kLeft + 200);
  // Past the last stop the mediator's default (none here): every half inch
  // from the region's left.
  TgtTextitem* deflt = Find(laid, u"default");
  EXPECT_EQ((deflt->X() - kLeft) % 48, 0);
  EXPECT_GT(deflt->X(), left->X() + left->Width());

  // The dots fill the tab's width less two dots.
  TgtTextLine* line = LineOf(laid, end);
  TgtTextitem* a = Items(*line)[0];
  std::u16string dots;
  int32_t dotsX = 0;
  for (TgtTextitem* item : Items(*line))
    if (!item->Text().empty() && item->Text().find_first_not_of(u'.') == std::u16string::npos) {
      dots = item->Text();
      dotsX = item->X();
    }
  ASSERT_FALSE(dots.empty());
  const int32_t tabWidth = end->X() - (a->X() + a->Width());
  EXPECT_EQ(dotsX, a->X() + a->Width());
  TgtFont font = *a->RunProperties()->Font();
  auto canvas = CreateRegisteredCanvas();
  canvas->SetFont(&font);
  const int32_t dot = canvas->Measure(u".").cx;
  EXPECT_EQ(static_cast<int32_t>(dots.size()), (tabWidth - dot - 1) / dot);
}

TEST_F(WordLayout, LineBreakStartsALineAtTheLeftEdge) {
  parser.Paragraph({T(u"one "), LineBreak(), T(u"two")}, [](auto& p) {
    Exact(p);
    p.SetLeftIndent(20);
    p.SetFirstLineIndent(30);
  });
  Laid laid = LayOut(parser);
  EXPECT_EQ(Find(laid, u"one")->X(), kLeft + 50);
  EXPECT_EQ(Find(laid, u"two")->X(), kLeft + 20);
  EXPECT_EQ(LineOf(laid, Find(laid, u"two"))->Y(), kTop + 24);
}

TEST_F(WordLayout, AlignmentsMoveLinesBetweenTheEdges) {
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"justified ";
  parser.Paragraph({T(u"centred")}, [](auto& p) { p.SetHAlignment(haCenter); });
  parser.Paragraph({T(u"right ")}, [](auto& p) {
    p.SetHAlignment(haRight);
    p.SetRightIndent(10);
  });
  parser.Paragraph({T(text + u"last")}, [](auto& p) { p.SetHAlignment(haJustify); });
  Laid laid = LayOut(parser);
  TgtTextitem* centred = Find(laid, u"centred");
  EXPECT_NEAR(centred->X() + centred->Width() / 2.0, (kLeft + kRight) / 2.0, 1.5);
  TgtTextitem* right = Find(laid, u"right");
  EXPECT_EQ(right->X() + right->Width(), kRight - 10);
  TgtTextitem* last = Find(laid, u"last");
  TgtTextLine* lastLine = LineOf(laid, last);
  int justified = 0;
  for (TgtTextLine* line : Lines(*laid.pages[0])) {
    if (line->Parent() != lastLine->Parent() || line == lastLine) continue;
    TgtTextitem* end = Items(*line).back();
    EXPECT_EQ(end->X() + end->Width(), kRight);
    ++justified;
  }
  EXPECT_GT(justified, 1);
  EXPECT_LT(last->X() + last->Width(), kRight - 20);  // the last line is not spread
}

TEST_F(WordLayout, SectionsStartPagesOrGoOnBelow) {
  parser.Section(stNextPage);
  parser.Section(stContinuous);
  TgtSection* third = parser.Section(stNextPage, 1123, 794, 48);
  parser.Paragraph({T(u"one")}, [](auto& p) { Exact(p); })->SetContainsSection(true);
  parser.Paragraph({T(u"two")}, [](auto& p) { Exact(p); })->SetContainsSection(true);
  parser.Paragraph({T(u"three")}, [](auto& p) { Exact(p); });
  Laid laid = LayOut(parser);
  ASSERT_EQ(laid.pages.size(), 2u);
  EXPECT_EQ(LineOf(laid, Find(laid, u"two"))->Y(), kTop + 24);
  int page = -1;
  TgtTextitem* three = Find(laid, u"three", &page);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(three->X(), 48);
  EXPECT_EQ(laid.pages[1]->GetPageSize(), (TgtPageSize{794, 1123}));
  EXPECT_EQ(laid.sections[2].get(), third);
}

TEST_F(WordLayout, ALineTallerThanThePageIsPlacedAnyway) {
  // 2000-pixel exact lines on a 931-pixel body: one line a page, clipped,
  // and the document still ends.
  parser.Paragraph({T(u"one "), LineBreak(), T(u"two "), LineBreak(), T(u"three")},
                   [](auto& p) { Exact(p, 30000); });
  parser.Paragraph({T(u"after")});
  Laid laid = LayOut(parser);
  const auto words = Words(laid);
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[0], (std::vector<std::u16string>{u"one"}));
  EXPECT_EQ(words[3], (std::vector<std::u16string>{u"after"}));
}

TEST_F(WordLayout, TheLayoutStopsAtTwentyThousandPages) {
  std::vector<codeword::Piece> pieces;
  for (int i = 0; i <= TgtWordLayoutEngine::kMaxPages; ++i) pieces.push_back(PageBreak());
  parser.Paragraph(pieces);
  try {
    LayOut(parser);
    FAIL() << "no error";
  } catch (const ExgtException& e) {
    EXPECT_NE(e.Message().find(u"20000 pages"), std::u16string::npos);
  }
}

// Two columns 300 wide with a gap of 48 from the left margin 96.
void TwoColumns(TgtSection& ASection) {
  for (int32_t space : {48, 0}) {
    auto column = std::make_unique<TgtWordColumn>();
    column->Width = 300;
    column->space = space;
    ASection.Columns().push_back(std::move(column));
  }
}

TEST_F(WordLayout, ColumnsFillLeftToRightAndAreBalancedBeforeAContinuousBreak) {
  // Twenty 20-pixel lines end a two-column section at a continuous break:
  // 400 pixels over 20 items give a balanced height of (400 + 30) / 2.
  TwoColumns(*parser.Section(stNextPage));
  parser.Section(stContinuous);
  for (int i = 1; i <= 20; ++i) {
    TgtParagraph* p = parser.Paragraph({T(u"w" + rtl::FromUtf8(std::to_string(i)))}, [](auto& p) { Exact(p, 300); });
    if (i == 20) p->SetContainsSection(true);
  }
  parser.Paragraph({T(u"after")}, [](auto& p) { Exact(p, 300); });
  Laid laid = LayOut(parser);
  ASSERT_EQ(laid.pages.size(), 1u);
  for (int i = 1; i <= 20; ++i) {
    TgtTextitem* item = Find(laid, u"w" + rtl::FromUtf8(std::to_string(i)));
    ASSERT_NE(item, nullptr) << i;
    const bool left = i <= 10;
    EXPECT_EQ(item->X(), left ? 96 : 444) << i;
    EXPECT_EQ(LineOf(laid, item)->Y(), kTop + 20 * ((i - 1) % 10)) << i;
  }
  EXPECT_EQ(LineOf(laid, Find(laid, u"after"))->Y(), kTop + 215);
  // The columns come before the next section's lines, left one first.
  const auto words = Words(laid);
  EXPECT_EQ(words[0].front(), u"w1");
  EXPECT_EQ(words[0][10], u"w11");
  EXPECT_EQ(words[0].back(), u"after");
}

TEST_F(WordLayout, AParagraphMovedWholeToTheNextColumnIsBalancedOnce) {
  // 46 lines fill the first column; the 47th moves whole to the second.
  // Balanced, 1000 pixels over 50 lines give two columns of 25 lines.
  TwoColumns(*parser.Section(stNextPage));
  parser.Section(stContinuous);
  for (int i = 1; i <= 50; ++i) {
    TgtParagraph* p = parser.Paragraph({T(u"w" + rtl::FromUtf8(std::to_string(i)))}, [](auto& p) { Exact(p, 300); });
    if (i == 50) p->SetContainsSection(true);
  }
  parser.Paragraph({T(u"after")});
  Laid laid = LayOut(parser);
  ASSERT_EQ(laid.pages.size(), 1u);
  std::vector<std::u16string> expected;
  for (int i = 1; i <= 50; ++i) expected.push_back(u"w" + rtl::FromUtf8(std::to_string(i)));
  expected.push_back(u"after");
  EXPECT_EQ(Words(laid)[0], expected);
  EXPECT_EQ(Find(laid, u"w26")->X(), 444);
  EXPECT_EQ(LineOf(laid, Find(laid, u"after"))->Y(), kTop + 515);
}

TEST_F(WordLayout, ColumnsWithoutABreakFillThePageAndGoOnOnTheNext) {
  TwoColumns(*parser.Section());
  for (int i = 0; i < 100; ++i) parser.Paragraph({T(u"filler")}, [](auto& p) { Exact(p, 300); });
  Laid laid = LayOut(parser);
  // 931 pixels hold 46 lines a column.
  ASSERT_EQ(laid.pages.size(), 2u);
  const auto lines = Lines(*laid.pages[0]);
  ASSERT_EQ(lines.size(), 92u);
  EXPECT_EQ(Items(*lines[45]).front()->X(), 96);
  EXPECT_EQ(Items(*lines[46]).front()->X(), 444);
  EXPECT_EQ(lines[46]->Y(), kTop);
  EXPECT_EQ(Lines(*laid.pages[1]).size(), 8u);
}

TEST(WordPageBorder, LinesFollowTheOffsetAndTheSidesGiven) {
  struct Case {
    const char* name;
    TgtPageBorderOffsetFrom from;
    TgtPageBorderDisplay display;
    int32_t sectionPage;
    std::vector<std::vector<int32_t>> lines;
  };
  // No left side: its position is the page's edge and it draws no line.
  const Case cases[] = {
      {"from the page", pbofPage, pbdAllPages, 1, {{0, 24, 770, 24}, {0, 1099, 770, 1099}, {770, 1099, 770, 24}}},
      {"from the text", pbofText, pbdAllPages, 2, {{0, 72, 722, 72}, {0, 1051, 722, 1051}, {722, 1051, 722, 72}}},
      {"first page only, on page 2", pbofPage, pbdFirstPage, 2, {}},
      {"not on the first page", pbofPage, pbdNotFirstPage, 1, {}},
  };
  for (const Case& c : cases) {
    TgtSection section;
    section.SetPageWidth(794);
    section.SetPageHeight(1123);
    auto border = std::make_unique<TgtPageBorder>();
    border->Top = Border(2, 24);
    border->Bottom = Border(2, 24);
    border->Right = Border(2, 24);
    border->PageBorderOffsetFrom = c.from;
    border->PageBorderDisplay = c.display;
    section.SetPageBorder(std::move(border));
    std::vector<std::vector<int32_t>> got;
    for (const auto& line : TgtWordLayoutEngine::CreatePageBorderLines(section, c.sectionPage)) {
      got.push_back({line->StartX(), line->startY(), line->EndX(), line->endY()});
      EXPECT_EQ(line->Width(), 2) << c.name;
    }
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

TEST_F(WordLayout, APageBorderIsDrawnBehindOrInFrontOfTheText) {
  for (TgtPageBorderZOrder order : {pbzBack, pbzFront}) {
    TgtDocumentMediator m(nullptr);
    codeword::Parser p(m);
    auto border = std::make_unique<TgtPageBorder>();
    border->Top = Border(1, 24);
    border->ZOrder = order;
    p.Section()->SetPageBorder(std::move(border));
    p.Paragraph({T(u"text")});
    Laid laid = LayOut(p);
    const std::vector<TgtDocItem*>& items = laid.pages[0]->PageElements();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NE(dynamic_cast<TgtLine*>(order == pbzBack ? items.front() : items.back()), nullptr) << order;
  }
}

TEST_F(WordLayout, ParagraphsWithEqualBordersShareOneBox) {
  auto box = [](TgtParagraphProperties& p) {
    Exact(p);
    auto b = std::make_unique<TgtParaBorder>();
    b->Top = Border(1, 4);
    b->Bottom = Border(1, 4);
    b->Left = Border(1, 4);
    b->Right = Border(1, 4);
    p.SetParaBorder(std::move(b));
  };
  parser.Paragraph({T(u"one")}, box);
  parser.Paragraph({T(u"two")}, box);
  parser.Paragraph({T(u"three")}, box);
  // A title rule alone: its one line is drawn.
  parser.Paragraph({T(u"title")}, [](auto& p) {
    Exact(p);
    p.SetParaBorder(std::make_unique<TgtParaBorder>());
    p.ParaBorder()->Bottom = Border(2, 1);
  });
  Laid laid = LayOut(parser);
  const int32_t one = LineOf(laid, Find(laid, u"one"))->Y();
  const int32_t three = LineOf(laid, Find(laid, u"three"))->Y();
  const int32_t title = LineOf(laid, Find(laid, u"title"))->Y();
  // The top line, then the text 4 + 1 below it; 24-pixel lines, and a
  // joining paragraph takes back the space of the bottom line it moves.
  EXPECT_EQ(one, kTop + 5);
  EXPECT_EQ(three, one + 50);
  const int32_t boxBottom = three + 24 + 4;
  const int32_t left = kLeft - 5, right = kRight + 5;
  EXPECT_EQ(BorderLines(*laid.pages[0]),
            (std::vector<std::vector<int32_t>>{{left, kTop, right, kTop},
                                               {left, boxBottom, right, boxBottom},
                                               {left, boxBottom, left, kTop},
                                               {right, boxBottom, right, kTop},
                                               {kLeft, title + 25, kRight, title + 25}}));
  EXPECT_EQ(title, boxBottom + 1);
}

TEST_F(WordLayout, ARunWithABorderIsBoxed) {
  TgtParagraph* p = parser.Paragraph({T(u"boxed")});
  auto* run = dynamic_cast<TgtRun*>(p->GetItem(0));
  ASSERT_NE(run, nullptr);
  run->RunProperties()->SetRunBorder(Border(1, 2));
  Laid laid = LayOut(parser);
  TgtTextitem* boxed = Find(laid, u"boxed");
  // At the paragraph's start the text stays at the margin and the box
  // reaches into it.
  EXPECT_EQ(boxed->X(), kLeft);
  const int32_t x0 = boxed->X() - 2, x1 = boxed->X() + boxed->Width() + 2;
  const int32_t y0 = boxed->Y() - 2, y1 = boxed->Y() + boxed->Height() + 2;
  EXPECT_EQ(BorderLines(*laid.pages[0]), (std::vector<std::vector<int32_t>>{
                                             {x0, y0, x1, y0}, {x0, y1, x1, y1}, {x0, y1, x0, y0}, {x1, y1, x1, y0}}));
}

}  // namespace word_layout_test
