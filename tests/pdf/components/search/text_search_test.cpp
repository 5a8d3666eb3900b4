// Formatted text on pages, text search and replace, and the text in a
// region: the tag reader as a table of runs, then a five-page file whose
// page n shows "Page n" (page 3 also a line with "cat" three times), judged
// by pdftotext -bbox, pdffonts, mutool draw and qpdf --check.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "pdf/components/errors.h"
#include "pdf/components/formatted_text.h"
#include "pdf/components/pdf_document.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using testsupport::RunProgram;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

const char* const kCatLine = "the cat sat on the cat mat concat";

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// ---- the tag reader -------------------------------------------------------------

struct TextRun {
  std::string text, face;
  int size;
  uint8_t style;
  graphics::Color color;
  uint8_t charset;
  bool operator==(const TextRun&) const = default;
};

std::vector<TextRun> Runs(const std::u16string& html) {
  std::vector<TextRun> runs;
  ReadFormattedText(html, [&](const graphics::Font& f, const std::u16string& t) {
    runs.push_back({rtl::ToUtf8(t), rtl::ToUtf8(f.Name()), f.Size(), f.Style().Bits(), f.GetColor(), f.Charset()});
  });
  return runs;
}

TEST(FormattedText, RunsFontsAndTags) {
  const uint8_t bold = 1, italic = 2, underline = 4, strike = 8;
  const struct {
    const char16_t* html;
    std::vector<TextRun> runs;
  } cases[] = {
      {u"plain text", {{"plain text", "Arial", 12, 0, graphics::clBlack, 0}}},
      {u"a<B>b</B>c",
       {{"a", "Arial", 12, 0, 0, 0}, {"b", "Arial", 12, bold, 0, 0}, {"c", "Arial", 12, 0, 0, 0}}},
      {u"<i>x<U>y</i>z</u><S >w</S>",
       {{"x", "Arial", 12, italic, 0, 0},
        {"y", "Arial", 12, italic | underline, 0, 0},
        {"z", "Arial", 12, underline, 0, 0},
        {"w", "Arial", 12, strike, 0, 0}}},
      // Unknown tags and line breaks are text of the run.
      {u"x<BR>y\r\nz<BOLD>", {{"x<BR>y\r\nz<BOLD>", "Arial", 12, 0, 0, 0}}},
      {u"x</FONT>y", {{"x", "Arial", 12, 0, 0, 0}, {"y", "Arial", 12, 0, 0, 0}}},
      {u"<FONT COLOR=\"#FF8000\" SIZE=20>X</FONT>Y",
       {{"X", "Arial", 20, 0, 0x0080FF, 0}, {"Y", "Arial", 12, 0, 0, 0}}},
      // A pushed font starts again from Arial 12 black with the style kept.
      {u"<B><font color=NAVY face=\"Times New Roman\" charset=\"greek_charset\">n<FONT>m",
       {{"n", "Times New Roman", 12, bold, graphics::clNavy, 161}, {"m", "Arial", 12, bold, 0, 0}}},
      {u"<FONT COLOR=#12 CHARSET=\"NOSUCH\" X=1 SIZE=9 NOVALUE>k", {{"k", "Arial", 9, 0, 0, 0}}},
      {u"<FONT COLOR=#GG0000>k", {{"k", "Arial", 12, 0, 0, 0}}},
      // Tags and values the text ends inside close at its end.
      {u"a<B", {{"a", "Arial", 12, 0, 0, 0}}},
      {u"a<FONT FACE=\"Courier New", {{"a", "Arial", 12, 0, 0, 0}}},
      {u"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Runs(c.html), c.runs) << rtl::ToUtf8(c.html);
}

TEST(FormattedText, BadSizeRaisesAfterTheRunsBeforeIt) {
  std::vector<TextRun> runs;
  const std::string error = ErrorOf([&] {
    ReadFormattedText(u"a<FONT SIZE=x>b", [&](const graphics::Font& f, const std::u16string& t) {
      runs.push_back({rtl::ToUtf8(t), rtl::ToUtf8(f.Name()), f.Size(), 0, 0, 0});
    });
  });
  EXPECT_EQ(error, "'x' is not a valid integer value");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "a");
}

// ---- on pages -------------------------------------------------------------------

std::string FivePages() {
  testsupport::PdfBuilder b;
  const char* helvetica = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
  for (int n = 1; n <= 5; ++n) {
    std::string content = "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(n) + ") Tj ET";
    if (n == 3) content += std::string(" BT /F1 14 Tf 72 600 Td (") + kCatLine + ") Tj ET";
    b.AddPage(content, helvetica);
  }
  return b.Build();
}

// pdftotext -bbox's words of one page: text and box in points.
struct Word {
  std::string text;
  double xMin, yMin, xMax, yMax;
};
std::vector<Word> BboxWords(const fs::path& file, int page) {
  const std::string p = std::to_string(page);
  const std::string html = RunProgram({"pdftotext", "-q", "-f", p, "-l", p, "-bbox", file.string(), "-"}, 60).out;
  static const std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<Word> words;
  for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
    words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return words;
}

std::string PageText(const fs::path& file, int page) {
  const std::string p = std::to_string(page);
  return RunProgram({"pdftotext", "-q", "-f", p, "-l", p, file.string(), "-"}, 60).out;
}

class OnPages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunProgram({"pdftotext", "-v"}, 20).code != 0) GTEST_SKIP() << "no poppler";
    dir = testsupport::MakeTempDir("search");
    source = dir / "five.pdf";
    sourceBytes = FivePages();
    testsupport::WriteFile(source, sourceBytes);
    ASSERT_TRUE(doc.LoadFromFile(U(source), u""));
  }
  void TearDown() override {
    if (!sourceBytes.empty()) {
      EXPECT_EQ(testsupport::ReadFile(source), sourceBytes) << "the source changed";
    }
  }
  // Saved; qpdf --check must pass.
  fs::path Save(const std::string& name) {
    const fs::path out = dir / name;
    doc.SaveToFile(U(out), false, false);
    EXPECT_EQ(RunProgram({"qpdf", "--check", out.string()}, 60).code, 0) << name;
    return out;
  }
  std::vector<const TgtSearchElement*> Hits(const TgtStringList& list) {
    std::vector<const TgtSearchElement*> hits;
    for (int i = 0; i < list.Count(); ++i) hits.push_back(list.Element(i));
    return hits;
  }

  fs::path dir, source;
  std::string sourceBytes;
  TgtPDFDocument doc;
};

TEST_F(OnPages, TextOutPlacesRunsOneAfterAnother) {
  doc.SetMeasurementUnit(muPoints);
  doc.TextOut(u"a<B>b</B>c", u"1", 100, 100);
  EXPECT_EQ(doc.MeasurementUnit(), muPoints);
  doc.TextOut(u"x<BR>y", u"2", 100, 100);
  doc.TextOut(u"<FONT COLOR=\"#FF8000\" SIZE=20>XXXX</FONT><FONT COLOR=NAVY SIZE=20>XXXX</FONT>", u"4", 100, 100);
  const fs::path out = Save("textout.pdf");

  bool found = false;
  for (const Word& w : BboxWords(out, 1)) {
    if (w.text != "abc") continue;
    found = true;
    EXPECT_NEAR(w.xMin, 100, 1);
    // Arial's a, bold b and c are 6.67, 7.33 and 6 points wide: each run
    // starts where the one before it ends.
    EXPECT_NEAR(w.xMax, 120, 1);
  }
  EXPECT_TRUE(found) << PageText(out, 1);
  EXPECT_NE(PageText(out, 2).find("x<BR>y"), std::string::npos) << PageText(out, 2);

  // The bold run is set in Arial's bold face.
  const std::string fonts = RunProgram({"pdffonts", "-f", "1", "-l", "1", out.string()}, 60).out;
  EXPECT_NE(fonts.find("-Bold "), std::string::npos) << fonts;

  const testsupport::PageRaster r = testsupport::RenderPage(out, 4);
  ASSERT_GT(r.width, 0);
  int orange = 0, navy = 0;
  for (int y = 120; y < 170; ++y)
    for (int x = 120; x < 400; ++x) {
      orange += testsupport::ColorDistance(r.At(x, y), 0x0080FF) <= 8;
      navy += testsupport::ColorDistance(r.At(x, y), graphics::clNavy) <= 8;
    }
  EXPECT_GT(orange, 20);
  EXPECT_GT(navy, 20);
}

TEST_F(OnPages, TextOutBadInput) {
  doc.SetMeasurementUnit(muMM);
  EXPECT_EQ(ErrorOf([&] { doc.TextOut(u"a", u"2-9", 10, 10); }), "Invalid page range (2-9)");
  EXPECT_TRUE(doc.FFontResourceList.empty()) << "drawn before the range was read";

  EXPECT_EQ(ErrorOf([&] { doc.TextOut(u"before<FONT SIZE=x>after", u"1", 10, 10); }),
            "'x' is not a valid integer value");
  EXPECT_EQ(doc.MeasurementUnit(), muMM);
  // Sizes no font has are drawn as the font layer makes them, and the file
  // stays sound.
  for (const char16_t* size : {u"0", u"-12", u"$7FFFFFFF", u"-2147483648"})
    doc.TextOut(u"<FONT SIZE=" + std::u16string(size) + u">z</FONT>z", u"2", 10, 10);
  const fs::path out = Save("bad.pdf");
  EXPECT_NE(PageText(out, 1).find("before"), std::string::npos);
  EXPECT_EQ(PageText(out, 1).find("after"), std::string::npos);

  TgtPDFDocument damaged;
  const fs::path bad = dir / "damaged.pdf";
  testsupport::WriteFile(bad, "%PDF-1.4\nnothing else\n");
  EXPECT_EQ(ErrorOf([&] { damaged.LoadFromFile(U(bad), u""); }), "Invalid PDF Document");
}

TEST_F(OnPages, SearchInPageFindsHitsWithTheirBoxes) {
  const struct {
    const char16_t* text;
    TgtSearchTypes options;
    std::vector<int32_t> at;
  } cases[] = {
      {u"cat", 0, {5, 20, 31}},
      {u"cat", SearchSet({stWholeWord}), {5, 20, 31}},  // nothing is asked before the word
      {u"ca", SearchSet({stWholeWord}), {}},
      {u"concat", SearchSet({stWholeWord, stCaseSensitive}), {28}},  // at the line's end
      {u"CAT", 0, {5, 20, 31}},
      {u"CAT", SearchSet({stCaseSensitive}), {}},
      {u"", 0, {}},
  };
  for (const auto& c : cases) {
    TgtStringList list;
    doc.SearchInPage(3, c.text, c.options, list);
    std::vector<int32_t> at;
    for (const TgtSearchElement* e : Hits(list)) {
      at.push_back(e->IndexToSearchStr);
      EXPECT_EQ(e->Line, rtl::FromUtf8(kCatLine));
      EXPECT_EQ(e->PageNum, 3);
    }
    EXPECT_EQ(at, c.at) << rtl::ToUtf8(c.text) << " " << int(c.options);
  }

  // The first two hits' boxes are 4/3 of pdftotext's boxes of those words.
  TgtStringList list;
  doc.SearchInPage(3, u"cat", 0, list);
  std::vector<Word> cats;
  for (const Word& w : BboxWords(source, 3))
    if (w.text == "cat") cats.push_back(w);
  ASSERT_EQ(cats.size(), 2u);
  ASSERT_EQ(list.Count(), 3);
  for (int i = 0; i < 2; ++i) {
    const gdi::Rect& b = list.Element(i)->BoundingRect;
    EXPECT_NEAR(b.left, cats[i].xMin * 4 / 3, 2) << i;
    EXPECT_NEAR(b.right, cats[i].xMax * 4 / 3, 2) << i;
    EXPECT_NEAR(b.top, cats[i].yMin * 4 / 3, 2) << i;
    // pdftotext's box goes down to the font's descent, ours to the ink's
    // bottom, which "cat" has on the baseline.
    EXPECT_LE(b.bottom, cats[i].yMax * 4 / 3) << i;
    EXPECT_GT(b.bottom - b.top, 8) << i;
  }

  TgtStringList all;
  doc.SearchAll(u"Page", 0, all, 2);
  ASSERT_EQ(all.Count(), 4);
  EXPECT_EQ(all.Element(0)->PageNum, 2);
  // A list of texts: each text over every page, one text after the other.
  rtl::StringList texts;
  texts.Add(u"cat");
  texts.Add(u"Page");
  TgtStringList both;
  doc.SearchAll(texts, 0, both, 3);
  ASSERT_EQ(both.Count(), 6);
  EXPECT_EQ(both[2], rtl::FromUtf8(kCatLine));
  EXPECT_EQ(both.Element(3)->PageNum, 3);
  EXPECT_EQ(both[3], u"Page 3");
  int seen = 0;
  doc.SearchAll(u"Page", 0, [&](TgtExProPDFDocument*, const TgtStringList& l, int32_t page, bool& go) {
    EXPECT_EQ(l.Count(), 1) << page;
    go = ++seen < 2;
  }, 1);
  EXPECT_EQ(seen, 2);
}

TEST_F(OnPages, SearchFirstAndNextWalkThePages) {
  TgtSearchElement* e = doc.SearchFirst(u"cat", 0, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->PageNum, 3);
  EXPECT_EQ(e->IndexToSearchStr, 5);
  std::vector<std::pair<int32_t, int32_t>> walk;
  while ((e = doc.SearchNext(e))) walk.emplace_back(e->PageNum, e->IndexToSearchStr);
  const std::vector<std::pair<int32_t, int32_t>> expected = {{3, 20}, {3, 31}, {4, 0}, {5, 0}};
  EXPECT_EQ(walk, expected);

  EXPECT_EQ(doc.SearchFirst(u"cat", 0, 99), nullptr) << "only page 1 is searched";
  e = doc.SearchFirst(u"Page", 0, 99);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->PageNum, 1);
  const std::unique_ptr<TgtSearchElement> kept = e->Copy();
  e = doc.SearchNext(e);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->PageNum, 2);
  EXPECT_EQ(kept->PageNum, 1);
  EXPECT_EQ(doc.SearchFirst(u"cat", 0, 4), nullptr);
}

TEST_F(OnPages, SearchAndReplaceMasksAndOverwrites) {
  EXPECT_EQ(doc.SearchAndReplace(u"nowhere", u"x", 1, 0), 0);
  EXPECT_FALSE(doc.NeedsRedraw(1)) << "a page was masked";
  TgtStringList before;
  doc.SearchAll(u"Page", 0, before, 1);
  ASSERT_EQ(before.Count(), 5);
  const gdi::Rect box = before.Element(0)->BoundingRect;
  const testsupport::PageRaster old = testsupport::RenderPage(source, 1);

  doc.SetMeasurementUnit(muInches);  // the boxes are pixels whatever the unit
  EXPECT_EQ(doc.SearchAndReplace(u"Page", u"<B>Leaf</B>", 1, 0), 5);
  EXPECT_EQ(doc.MeasurementUnit(), muInches);
  const fs::path out = Save("replaced.pdf");
  for (int page = 1; page <= 5; ++page) EXPECT_NE(PageText(out, page).find("Leaf"), std::string::npos) << page;

  // "Leaf" in 12 points fills the box's top; its lower third held ink of
  // the old word and is white now.
  const testsupport::PageRaster now = testsupport::RenderPage(out, 1);
  ASSERT_GT(old.width, 0);
  ASSERT_GT(now.width, 0);
  int oldInk = 0, nowInk = 0;
  for (int y = box.bottom - (box.bottom - box.top) / 3; y < box.bottom - 1; ++y)
    for (int x = box.left + 2; x < box.right - 2; ++x) {
      oldInk += testsupport::ColorDistance(old.At(x, y), 0xFFFFFF) > 100;
      nowInk += testsupport::ColorDistance(now.At(x, y), 0xFFFFFF) > 8;
    }
  EXPECT_GT(oldInk, 10);
  EXPECT_EQ(nowInk, 0);
}

TEST_F(OnPages, TextInARegionAndFormattedText) {
  TgtStringList hits;
  doc.SearchInPage(3, u"sat", 0, hits);
  ASSERT_EQ(hits.Count(), 1);
  gdi::Rect region = hits.Element(0)->BoundingRect;
  region.left -= 1, region.right += 1, region.top -= 8, region.bottom += 8;
  TgtStringList found;
  doc.GetText(3, region, found);
  ASSERT_EQ(found.Count(), 1);
  EXPECT_EQ(found[0], u"sat");
  EXPECT_EQ(found.Element(0)->PageNum, 3);

  const std::unique_ptr<TgtWideStringList> formatted = doc.ExtractTextFormatted(3);
  const std::unique_ptr<TgtWideStringList> layout = doc.ExtractTextFromPage(3, true);
  ASSERT_TRUE(formatted && layout);
  ASSERT_EQ(formatted->Count(), layout->Count());
  for (int32_t i = 0; i < layout->Count(); ++i) EXPECT_EQ(formatted->Get(i), layout->Get(i));
  EXPECT_EQ(TgtPDFDocument().ExtractTextFormatted(1), nullptr);
}

}  // namespace
