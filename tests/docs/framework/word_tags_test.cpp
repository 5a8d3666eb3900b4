// The layout tags: paragraphs cut into pieces and measured on the
// framework canvas, numbers placed on a decimal tab, over-wide words cut to
// the region, the rectangle tests; and measured pieces drawn into a PDF
// whose word boxes pdftotext reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_drawings.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_tags.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/framework/support/items_document.h"
#include "tests/docs/framework/support/items_pdf.h"
#include "tests/support/spawn.h"

using namespace framework;

namespace word_tags_test {

constexpr int kToolSeconds = 60;

std::string Utf8(const std::u16string& s) { return rtl::ToUtf8(s); }

std::string Joined(const std::vector<std::u16string>& pieces) {
  std::string out;
  for (const auto& p : pieces) out += "'" + Utf8(p) + "'";
  return out;
}

std::unique_ptr<TgtFont> Font(int32_t size = 11, TgtFontStyles style = 0) {
  auto f = std::make_unique<TgtFont>();
  f->Name = u"Arial";
  f->Size = size;
  f->Style = style;
  return f;
}

// A run in Arial 11 whose children are text items and, for each "\t" in
// the list, a tab break.
std::unique_ptr<TgtRun> MakeRun(const std::vector<std::u16string>& parts, TgtFontStyles style = 0) {
  auto run = std::make_unique<TgtRun>();
  run->RunProperties()->SetFont(Font(11, style));
  for (const auto& p : parts) {
    if (p == u"\t") run->Add(std::make_unique<TgtBreak>(btTab));
    else run->Add(std::make_unique<TgtTextitem>(p, run->FinalRunProperties()));
  }
  return run;
}

// A paragraph with a tag, optionally a decimal tab stop and an alignment.
struct Para {
  std::unique_ptr<TgtParagraph> paragraph = std::make_unique<TgtParagraph>();
  TgtparagraphTag* tag;
  explicit Para(bool decimalTab = false, TgtHAlignment alignment = haLeft) {
    paragraph->SetTag(std::make_unique<TgtparagraphTag>(paragraph.get()));
    tag = static_cast<TgtparagraphTag*>(paragraph->Tag());
    if (decimalTab) {
      TgtTab tab;
      tab.TabStopValue = tsvDecimal;
      tab.Position = 200;
      paragraph->ParagraphProperties()->Tabs().push_back(tab);
    }
    paragraph->ParagraphProperties()->SetHAlignment(alignment);
  }
  TgtRun& RunAt(int32_t i) { return dynamic_cast<TgtRun&>(*paragraph->GetItem(i)); }
};

// The run's text items as 'text' with a * after a tabbed piece.
std::string Pieces(const TgtRun& run) {
  std::string out;
  for (const auto& child : run.Items()) {
    auto* item = dynamic_cast<TgtTextitem*>(child.get());
    if (!item) {
      out += "[break]";
      continue;
    }
    auto* tag = dynamic_cast<TgtTextItemTag*>(item->Tag());
    out += "'" + Utf8(item->Text()) + "'" + (tag && tag->IsTabbed() ? "*" : "");
  }
  return out;
}

TgtTextitem& ItemAt(const TgtRun& run, int32_t i) { return dynamic_cast<TgtTextitem&>(*run.GetItem(i)); }
TgtTextItemTag& TagAt(const TgtRun& run, int32_t i) {
  return dynamic_cast<TgtTextItemTag&>(*ItemAt(run, i).Tag());
}

int32_t Width(TgtBaseCanvas& canvas, const std::u16string& text, int32_t size = 11, TgtFontStyles style = 0) {
  TgtFont font = *Font(size, style);
  canvas.SetFont(&font);
  const int32_t w = canvas.Measure(text).cx;
  canvas.SetFont(nullptr);
  return w;
}

TEST(WordTagSplit, CutsWordsBlanksAndNumbers) {
  struct Case {
    std::u16string text;
    bool decimal, keep;
    std::string expected;
  } cases[] = {
      {u"Hello big world", false, false, "'Hello ''big ''world'"},
      {u"Hello big world", false, true, "'Hello'' ''big'' ''world'"},
      {u"a  b", false, false, "'a '' ''b'"},
      {u"a\uF020b", false, true, "'a''\uF020''b'"},
      {u"12,345.67", true, false, "'12'',''345''.''67'"},
      {u"123.45", true, false, "'123''.''45'"},
      {u"5.25", true, false, "'5''.''25'"},
      {u"5 apples", true, false, "'5 ''apples'"},
      {u"12ab", true, false, "'12''a''b'"},
      {u"12,345.67", false, false, "'12,345.67'"},
      {u"", true, true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Joined(TgtparagraphTag::SplitAsListAndKeep(c.text, c.decimal, c.keep)), c.expected) << Utf8(c.text);
}

TEST(WordTagBreak, RunsAreCutIntoTaggedPiecesOnce) {
  Para p(true);
  p.paragraph->Add(MakeRun({u"Total", u"\t", u"123.45 "}));
  auto second = MakeRun({u"\t"});
  second->Add(std::make_unique<TgtBreak>(btLine));
  p.paragraph->Add(std::move(second));
  // The tab flag crosses runs and fields.
  auto field = std::make_unique<TgtField>(nullptr);
  auto result = std::make_unique<TgtFieldResult>();
  result->push_back(MakeRun({u"5 apples"}));
  field->SetResult(std::move(result));
  TgtField* fieldPtr = field.get();
  p.paragraph->Add(std::move(field));
  p.paragraph->Add(MakeRun({u"", u""}));

  p.tag->BreakTextRuns();
  EXPECT_TRUE(p.tag->ItemsBroken());
  EXPECT_EQ(Pieces(p.RunAt(0)), "'Total''123'*'.''45 '");
  EXPECT_EQ(Pieces(p.RunAt(1)), "[break]");
  EXPECT_EQ(Pieces(*(*fieldPtr->Result())[0]), "'5 '*'apples'");
  EXPECT_EQ(p.RunAt(3).Count(), 0);
  for (int32_t i = 0; i < p.RunAt(0).Count(); ++i) {
    EXPECT_EQ(TagAt(p.RunAt(0), i).TextItem(), &ItemAt(p.RunAt(0), i));
    EXPECT_EQ(ItemAt(p.RunAt(0), i).RunProperties(), p.RunAt(0).FinalRunProperties());
  }

  p.tag->BreakTextRuns();
  EXPECT_EQ(Pieces(p.RunAt(0)), "'Total''123'*'.''45 '");
}

TEST(WordTagBreak, PiecesOfACopiedItemOwnTheirProperties) {
  Para p(false, haCenter);
  auto run = std::make_unique<TgtRun>();
  TgtRunProperties props;
  props.SetFont(Font(14));
  TgtTextitem original(u"one two", &props);
  original.SetPreserveSpaces(true);
  run->Add(original.Clone());  // the copy owns a copy of the properties
  p.paragraph->Add(std::move(run));
  p.tag->BreakTextRuns();
  TgtRun& r = p.RunAt(0);
  ASSERT_EQ(Pieces(r), "'one'' ''two'");
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_NE(ItemAt(r, i).RunProperties(), nullptr);
    EXPECT_EQ(ItemAt(r, i).RunProperties()->Font()->Size, 14);
    EXPECT_NE(ItemAt(r, i).RunProperties(), &props);
    EXPECT_EQ(ItemAt(r, i).PreserveSpaces(), i != 1);
  }
}

class WordTagMeasure : public ::testing::Test {
 protected:
  TgtVCLCanvas canvas;
  const gdi::Rect region{0, 0, 300, 500};
};

TEST_F(WordTagMeasure, DecimalTabPlacesNumbersOnTheirPoint) {
  struct Case {
    std::u16string number;
    std::string pieces;
    std::u16string beforePoint;  // the piece that carries the width
  } cases[] = {
      {u"123.45", "'x''123'*'.''45'", u"123"},
      {u"5.25", "'x''5'*'.''25'", u"5"},
      {u"5 apples", "'x''5 '*'apples'", u"5 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.number));
    Para p(true);
    p.paragraph->Add(MakeRun({u"x", u"\t", c.number}));
    p.tag->BreakTextRuns();
    p.tag->Measure(region, canvas);
    EXPECT_FALSE(p.tag->NeedRecalculation());
    TgtRun& run = p.RunAt(0);
    ASSERT_EQ(Pieces(run), c.pieces);
    EXPECT_EQ(TagAt(run, 1).Tab_SpaceBeforeDecimal(), Width(canvas, c.beforePoint));
    EXPECT_EQ(TagAt(run, 1).TabAccumulatedWidth(), Width(canvas, c.beforePoint));
    EXPECT_EQ(TagAt(run, 0).Tab_SpaceBeforeDecimal(), 0);
    for (int32_t i = 2; i < run.Count(); ++i) EXPECT_EQ(TagAt(run, i).Tab_SpaceBeforeDecimal(), 0);
  }

  // Over two pieces the first carries the whole width before the point,
  // the next what remains.
  Para p(true);
  p.paragraph->Add(MakeRun({u"\t", u"12,345.67"}));
  p.tag->BreakTextRuns();
  p.tag->Measure(region, canvas);
  TgtRun& run = p.RunAt(0);
  ASSERT_EQ(Pieces(run), "'12'*',''345''.''67'");
  EXPECT_EQ(TagAt(run, 0).Tab_SpaceBeforeDecimal(), Width(canvas, u"12"));
  EXPECT_EQ(TagAt(run, 1).Tab_SpaceBeforeDecimal(), 0);
  EXPECT_EQ(TagAt(run, 2).Tab_SpaceBeforeDecimal(), 0);
}

TEST_F(WordTagMeasure, OtherChildrenAndEmptyParagraphsMeasureOnce) {
  Para p(true);
  p.paragraph->Add(MakeRun({u"\t", u"7.5"}));
  auto field = std::make_unique<TgtField>(nullptr);
  auto result = std::make_unique<TgtFieldResult>();
  result->push_back(MakeRun({u"field text"}));
  field->SetResult(std::move(result));
  TgtField* fieldPtr = field.get();
  p.paragraph->Add(std::move(field));
  p.paragraph->Add(std::make_unique<TgtDocImage>());
  auto box = std::make_unique<TgtRun>();
  box->Add(std::make_unique<TgtTextBox>());
  p.paragraph->Add(std::move(box));
  p.paragraph->Add(std::make_unique<TgtField>(nullptr));
  p.tag->BreakTextRuns();
  p.tag->Measure(region, canvas);

  const int32_t runWidth = p.RunAt(0).Width();
  EXPECT_EQ(runWidth, Width(canvas, u"7") + Width(canvas, u".") + Width(canvas, u"5"));
  TgtRun& fieldRun = *(*fieldPtr->Result())[0];
  EXPECT_EQ(fieldRun.Width(), Width(canvas, u"field ") + Width(canvas, u"text"));
  EXPECT_NE(fieldRun.Tag(), nullptr);
  // The flag keeps a second call from measuring (and widening) again.
  p.tag->Measure(region, canvas);
  EXPECT_EQ(p.RunAt(0).Width(), runWidth);

  Para empty(true);
  empty.tag->BreakTextRuns();
  empty.tag->Measure(region, canvas);
  EXPECT_FALSE(empty.tag->NeedRecalculation());
}

TEST_F(WordTagMeasure, TextItemsMeasureInTheirFontWithCapitalsKept) {
  auto run = MakeRun({u"Caps me"});
  run->RunProperties()->SetCaps(true);
  auto& item = ItemAt(*run, 0);
  item.SetTag(std::make_unique<TgtTextItemTag>(&item));
  auto& tag = TagAt(*run, 0);
  tag.Measure(region, run->FinalRunProperties(), canvas);
  EXPECT_EQ(item.Text(), u"CAPS ME");
  EXPECT_EQ(tag.ActualString(), u"Caps me");
  EXPECT_EQ(item.Width(), Width(canvas, u"CAPS ME"));
  EXPECT_GT(item.Height(), 0);
  EXPECT_FALSE(tag.NeedRecalculation());
  EXPECT_EQ(tag.BackupDisplayRgn(), region);
  EXPECT_EQ(canvas.Font(), nullptr);  // the canvas holds no font of the tag's

  // Superscript measures two thirds the size: 12 pt as 8 pt.
  run->RunProperties()->SetCaps(false);
  run->RunProperties()->Font()->Size = 12;
  run->RunProperties()->SetTextAlignment(taSuperscript);
  tag.Measure(region, run->FinalRunProperties(), canvas);
  EXPECT_EQ(item.Width(), Width(canvas, u"CAPS ME", 8));

  tag.MeasureCharBBoxes(canvas);
  ASSERT_NE(tag.CharBBoxes(), nullptr);
  ASSERT_EQ(tag.CharBBoxes()->size(), 7u);
  EXPECT_EQ((*tag.CharBBoxes())[0], (gdi::Rect{0, 0, Width(canvas, u"C", 8) + 1, item.Height()}));
}

// The cutting of a word wider than the region, in the run's measuring.
struct Cut {
  std::vector<std::u16string> texts;
  std::vector<int32_t> widths;
  int32_t runWidth = 0, runHeight = 0, pieceHeight = 0;
};

Cut CutWord(TgtBaseCanvas& canvas, const std::u16string& word, int32_t regionWidth, int32_t size = 11,
            TgtTextAlignment alignment = taBaseline) {
  auto run = MakeRun({word});
  run->RunProperties()->Font()->Size = size;
  run->RunProperties()->SetTextAlignment(alignment);
  TgtTextRunTag tag(run.get());
  tag.Measure({10, 0, 10 + regionWidth, 100}, canvas);
  Cut cut;
  for (int32_t i = 0; i < run->Count(); ++i) {
    cut.texts.push_back(ItemAt(*run, i).Text());
    cut.widths.push_back(ItemAt(*run, i).Width());
    cut.pieceHeight = std::max(cut.pieceHeight, ItemAt(*run, i).Height());
    EXPECT_NE(ItemAt(*run, i).Tag(), nullptr);
  }
  cut.runWidth = run->Width();
  cut.runHeight = run->Height();
  return cut;
}

std::u16string Letters(size_t n) {
  std::u16string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char16_t>(u'a' + i % 26);
  return s;
}

TEST_F(WordTagMeasure, OverWideWordsAreCutToTheRegion) {
  const std::u16string word = Letters(2000);
  const Cut cut = CutWord(canvas, word, 200);
  ASSERT_GT(cut.texts.size(), 10u);
  std::u16string joined;
  int32_t sum = 0;
  for (size_t i = 0; i < cut.texts.size(); ++i) {
    joined += cut.texts[i];
    sum += cut.widths[i];
    EXPECT_LE(cut.widths[i] + 1, 200) << i;
    // The width from the prefixes is what measuring the piece gives.
    EXPECT_EQ(cut.widths[i], Width(canvas, cut.texts[i])) << i;
    // Each piece but the last is as long as fits.
    if (i + 1 < cut.texts.size()) {
      EXPECT_GT(Width(canvas, cut.texts[i] + cut.texts[i + 1][0]) + 1, 200) << i;
    }
  }
  EXPECT_EQ(joined, word);
  EXPECT_EQ(cut.runWidth, sum);
  EXPECT_EQ(cut.runHeight, cut.pieceHeight);
  EXPECT_GT(cut.pieceHeight, 0);

  // The one-pixel gap counts against the region: "WWW" fills a region of
  // its own width only once the region is a pixel wider.
  const int32_t www = Width(canvas, u"WWW");
  EXPECT_EQ(Joined(CutWord(canvas, u"WWWWWWWW", www).texts), "'WW''WW''WW''WW'");
  EXPECT_EQ(Joined(CutWord(canvas, u"WWWWWWWW", www + 1).texts), "'WWW''WWW''WW'");

  // Narrower than a character: one piece per character, none empty; a
  // surrogate pair stays whole.
  EXPECT_EQ(Joined(CutWord(canvas, u"abc\U0001D11Ed", 1).texts), "'a''b''c''\U0001D11E''d'");
  EXPECT_EQ(CutWord(canvas, u"abcdef", 0).texts.size(), 6u);
  EXPECT_EQ(CutWord(canvas, u"abcdef", -5).texts.size(), 6u);

  // Superscript pieces are measured in the size they are drawn in.
  const Cut small = CutWord(canvas, Letters(300), 200, 12, taSuperscript);
  for (size_t i = 0; i < small.texts.size(); ++i) EXPECT_EQ(small.widths[i], Width(canvas, small.texts[i], 8));
}

TEST_F(WordTagMeasure, PrefixWidthsAreWholeTextWidths) {
  TgtFont font = *Font(11);
  canvas.SetFont(&font);
  const std::u16string text = u"Wave AVA fi ff 0.5% ÄÖü \u05E9\u05DC \t x";
  std::vector<int32_t> fast, slow;
  const gdi::Size whole = canvas.MeasurePrefixes(text, fast);
  const gdi::Size slowWhole = canvas.TgtBaseCanvas::MeasurePrefixes(text, slow);
  EXPECT_EQ(fast, slow);
  EXPECT_EQ(whole, slowWhole);
  EXPECT_EQ(whole, canvas.Measure(text));
  canvas.SetFont(nullptr);
}

TEST(WordTagRects, CornersOfBInsideA) {
  struct Case {
    gdi::Rect a, b;
    bool expected;
  } cases[] = {
      {{0, 0, 100, 100}, {50, 50, 200, 200}, true},
      {{50, 50, 100, 100}, {0, 0, 60, 60}, true},
      {{50, 50, 60, 60}, {0, 0, 200, 200}, false},  // B encloses A: not found
      {{0, 0, 100, 100}, {100, 100, 150, 150}, true},  // on the edge
      {{0, 0, 100, 100}, {101, 0, 150, 50}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(RectsIntersect(c.a, c.b), c.expected);

  TgtPath path;
  EXPECT_FALSE(PathIntersectsRect(path, {0, 0, 10, 10}));
  path.AddRectangle(gdi::Rect{10, 10, 20, 20});
  path.AddRectangle(gdi::Rect{100, 50, 120, 80});
  EXPECT_TRUE(PathIntersectsRect(path, {60, 60, 70, 70}));  // inside the box (10,10)-(120,80), between the two
  EXPECT_FALSE(PathIntersectsRect(path, {130, 10, 140, 20}));

  Para p;
  p.paragraph->SetBoundingRect({0, 0, 100, 50});
  EXPECT_TRUE(p.tag->Intersects({90, 40, 200, 200}));
  EXPECT_FALSE(p.tag->Intersects({90, 60, 200, 200}));
}

TEST(WordTagNumberRun, OnlyAnAddedNumberRunIsRemoved) {
  Para p;
  p.paragraph->Add(MakeRun({u"1."}));
  p.paragraph->Add(MakeRun({u"text"}));
  EXPECT_EQ(p.tag->RemoveNumberRun(), nullptr);
  EXPECT_EQ(p.paragraph->Count(), 2);
  p.tag->SetIsNumRunAdded(true);
  std::unique_ptr<TgtDocItem> number = p.tag->RemoveNumberRun();
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(Pieces(static_cast<TgtRun&>(*number)), "'1.'");
  EXPECT_EQ(p.paragraph->Count(), 1);

  Para empty;
  empty.tag->SetIsNumRunAdded(true);
  EXPECT_EQ(empty.tag->RemoveNumberRun(), nullptr);
}

TEST(WordTagCopies, TagsCopyTheirStateAndOwnTheirLists) {
  TgtTextitem item(u"x", nullptr);
  auto source = std::make_unique<TgtTextItemTag>(&item);
  source->SetSpaceAfterChar(std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{1, 2}));
  source->SetIsTabbed(true);
  source->SetTab_SpaceBeforeDecimal(7);
  source->SetTabAccumulatedWidth(9);
  TgtVCLCanvas canvas;
  source->MeasureCharBBoxes(canvas);
  std::unique_ptr<TgtDocItem> copyItem = source->Clone();
  auto& copy = dynamic_cast<TgtTextItemTag&>(*copyItem);
  EXPECT_EQ(copy.TextItem(), &item);
  ASSERT_NE(copy.SpaceAfterChar(), source->SpaceAfterChar());
  copy.SpaceAfterChar()->push_back(3);
  EXPECT_EQ(source->SpaceAfterChar()->size(), 2u);
  ASSERT_NE(copy.CharBBoxes(), nullptr);
  EXPECT_NE(copy.CharBBoxes(), source->CharBBoxes());
  source.reset();
  EXPECT_EQ(copy.SpaceAfterChar()->size(), 3u);
  EXPECT_EQ(copy.CharBBoxes()->size(), 1u);
  EXPECT_TRUE(copy.IsTabbed());
  EXPECT_EQ(copy.Tab_SpaceBeforeDecimal(), 7);
  EXPECT_EQ(copy.TabAccumulatedWidth(), 9);

  Para p;
  TgtField field(nullptr);
  p.tag->SetField(&field);
  p.tag->SetIsNumParagraph(true);
  p.tag->SetIsNumRunAdded(true);
  p.tag->SetOverflowedParagraph(true);
  p.tag->SetNumberAlignment(haRight);
  p.tag->BreakTextRuns();  // empty: not marked broken
  p.tag->SetNeedRecalculation(false);
  auto tagCopy = p.tag->Clone();
  auto& t = dynamic_cast<TgtparagraphTag&>(*tagCopy);
  EXPECT_EQ(t.ParentPara(), p.paragraph.get());
  EXPECT_EQ(t.Field(), &field);
  EXPECT_TRUE(t.IsNumParagraph() && t.IsNumRunAdded() && t.OverflowedParagraph());
  EXPECT_FALSE(t.ItemsBroken());
  EXPECT_FALSE(t.NeedRecalculation());
  EXPECT_EQ(t.NumberAlignment(), haRight);

  TgtRun run;
  EXPECT_EQ(TgtTextRunTag(&run).Clone(), nullptr);

  // A field added through the tag is the paragraph's child.
  auto added = std::make_unique<TgtField>(nullptr);
  TgtField* addedPtr = added.get();
  p.tag->Add(std::move(added));
  EXPECT_TRUE(p.tag->ContainsField());
  EXPECT_EQ(p.paragraph->GetIndexOf(addedPtr), 0);
  EXPECT_EQ(addedPtr->Parent(), p.paragraph.get());
}

std::string Tool(const std::vector<std::string>& argv) {
  return testsupport::RunProgram(argv, kToolSeconds, testsupport::Stderr::Merge).out;
}

struct Word {
  std::string text;
  double xMin, yMin, xMax;
};

// The words pdftotext -bbox finds on page 1, in reading order.
std::vector<Word> BboxWords(const std::filesystem::path& pdf) {
  const std::string html = Tool({"pdftotext", "-f", "1", "-l", "1", "-bbox", pdf.string(), "-"});
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
  std::vector<Word> words;
  for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
    words.push_back({(*it)[4], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  return words;
}

// Lays the measured pieces of the runs out from x 20, a new line whenever
// the next piece would pass the region; answers the non-blank pieces.
std::vector<TgtTextitem*> PlacePieces(TgtParagraph& paragraph, int32_t regionWidth) {
  std::vector<TgtTextitem*> words;
  int32_t x = 20, y = 20;
  for (const auto& child : paragraph.Items())
    for (const auto& grandchild : static_cast<TgtRun&>(*child).Items()) {
      auto& item = static_cast<TgtTextitem&>(*grandchild);
      if (x > 20 && x + item.Width() > 20 + regionWidth) {
        x = 20;
        y += 20;
      }
      item.SetX(x);
      item.SetY(y);
      x += item.Width();
      if (item.Text() != u" ") words.push_back(&item);
    }
  return words;
}

TEST(WordTagPdf, MeasuredPiecesKeepTheirWidthsInThePdf) {
  RegisterCanvasClass(&MakeVCLCanvas);
  std::unique_ptr<TgtBaseCanvas> canvas = CreateRegisteredCanvas();
  // About 300 characters of words in three runs, the middle one bold.
  const std::u16string a = u"Measured pieces of text keep the widths the canvas gave them when they reach the page "
                           u"and the file: every word ";
  const std::u16string b = u"in bold or plain type lands where the layout put it, ";
  const std::u16string c = u"line after line within the region of three hundred pixels, centred, with blanks as "
                           u"pieces of their own between the words, as ever before.";
  ASSERT_GE(a.size() + b.size() + c.size(), 295u);
  Para p(false, haCenter);
  p.paragraph->Add(MakeRun({a}));
  p.paragraph->Add(MakeRun({b}, SetBit(fsBold)));
  p.paragraph->Add(MakeRun({c}));
  p.tag->BreakTextRuns();
  p.tag->Measure({0, 0, 300, 1000}, *canvas);
  std::vector<TgtTextitem*> pieces = PlacePieces(*p.paragraph, 300);

  std::string expected;
  for (TgtTextitem* piece : pieces) expected += Utf8(piece->Text()) + " ";

  // A word far wider than the region, cut, one piece per line.
  Para longWord;
  longWord.paragraph->Add(MakeRun({Letters(2000)}));
  longWord.tag->BreakTextRuns();
  longWord.tag->Measure({0, 0, 200, 1000}, *canvas);
  int32_t y = 20;
  for (const auto& item : longWord.RunAt(0).Items()) {
    item->SetX(20);
    item->SetY(y);
    y += 18;
  }

  framework::test::ItemsDocument doc;
  doc.AddPage(400, 600).Add(std::move(p.paragraph));
  doc.AddPage(400, y + 40).Add(std::move(longWord.paragraph));
  const auto pdf = framework::test::SaveItemsAsPdf(doc, "tags");
  canvas.reset();
  RegisterCanvasClass(nullptr);
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf.string()}, kToolSeconds).code, 0);

  const std::vector<Word> words = BboxWords(pdf);
  ASSERT_EQ(words.size(), pieces.size());
  std::string got;
  std::map<double, std::pair<double, double>> lines;  // yMin: xMin, xMax
  for (size_t i = 0; i < words.size(); ++i) {
    got += words[i].text + " ";
    EXPECT_NEAR(words[i].xMax - words[i].xMin, pieces[i]->Width() * 0.75, 1.0) << words[i].text;
    auto line = lines.try_emplace(std::round(words[i].yMin), words[i].xMin, words[i].xMax).first;
    line->second.first = std::min(line->second.first, words[i].xMin);
    line->second.second = std::max(line->second.second, words[i].xMax);
  }
  EXPECT_EQ(got, expected);
  EXPECT_GT(lines.size(), 5u);
  for (const auto& [top, extent] : lines) EXPECT_LE(extent.second - extent.first, 225.0) << top;

  std::string text = Tool({"pdftotext", "-f", "2", "-l", "2", pdf.string(), "-"});
  text.erase(std::remove_if(text.begin(), text.end(), [](char ch) { return ch == '\n' || ch == '\f'; }), text.end());
  EXPECT_EQ(text, Utf8(Letters(2000)));
}

}  // namespace word_tags_test
