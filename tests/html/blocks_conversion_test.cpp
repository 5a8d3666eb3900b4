// End to end: boxes, borders, lists, rules, floats, positioned boxes and
// page-break rules of HTML pages converted by bench/convert_document in a
// confined process, judged in the page rendered at 96 dpi (one pixel of the
// layout is one pixel of the picture), in the word boxes of pdftotext and in
// the text of each page.
#include <gtest/gtest.h>

#include <regex>

#include "tests/html/html_test_support.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProgram;

fs::path Tool() { return htmltest::ConvertTool(); }

fs::path Convert(const fs::path& dir, const std::string& name, const std::string& bytes) {
  return htmltest::ConvertConfined(dir, name, bytes);
}

using htmltest::Box;
using htmltest::Pages;
using htmltest::PageText;
using htmltest::Picture;
using htmltest::WordBox;

#define SKIP_WITHOUT_TOOL() \
  if (!fs::exists(Tool())) GTEST_SKIP() << Tool() << " is built with QUIRELLE_BENCH"

TEST(HtmlBlockConversion, BordersBackgroundsAndNestedPaddingShowInTheirColours) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-boxes");
  const struct {
    const char* style;
    uint32_t colour;  // a pixel colour the border shows
  } styles[] = {
      {"solid #00ff00", 0x00FF00}, {"dashed #0000ff", 0x0000FF}, {"dotted #ff00ff", 0xFF00FF},
      {"double #00ffff", 0x00FFFF}, {"groove #808000", 0x606000}, {"ridge #800080", 0x600060},
      {"inset red", 0xBF0000},      {"inset red", 0xFF0000},      {"outset #008080", 0x006060},
      {"outset #008080", 0x008080},
  };
  std::string page =
      "<style>div {margin: 6px; padding: 6px}</style>"
      "<div style=\"background: #ffff00; padding: 20px\"><div style=\"background: #c0c0c0\">inner</div></div>";
  for (const auto& s : styles) page += std::string("<div style=\"border: 9px ") + s.style + "\">box</div>";
  const Picture pic(Convert(dir, "boxes.html", page));
  ASSERT_GT(pic.w, 0);
  EXPECT_GT(pic.Count(0xFFFF00), 1000);
  EXPECT_GT(pic.Count(0xC0C0C0), 1000);
  for (const auto& s : styles) EXPECT_GT(pic.Count(s.colour), 50) << s.style << std::hex << s.colour;
}

TEST(HtmlBlockConversion, InsetBordersAreDarkLeftAndTopLightRightAndBottom) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-inset");
  // Body at (10, 5); the border box from there, 400 wide, 12 px sides.
  const Picture pic(Convert(dir, "inset.html",
                            "<style>p {margin: 0}</style><div style=\"border: 12px inset red; width: 376px; "
                            "height: 60px\"><p>x</p></div>"));
  ASSERT_GT(pic.w, 0);
  EXPECT_TRUE(Picture::Near(pic.At(16, 40), 0xBF0000)) << std::hex << pic.At(16, 40);    // left
  EXPECT_TRUE(Picture::Near(pic.At(200, 11), 0xBF0000)) << std::hex << pic.At(200, 11);  // top
  EXPECT_TRUE(Picture::Near(pic.At(403, 40), 0xFF0000)) << std::hex << pic.At(403, 40);  // right
  EXPECT_TRUE(Picture::Near(pic.At(200, 83), 0xFF0000)) << std::hex << pic.At(200, 83);  // bottom
  EXPECT_TRUE(Picture::Near(pic.At(200, 40), 0xFFFFFF));                                  // inside
}

TEST(HtmlBlockConversion, FloatsNarrowTheTextBesideThemUntilTheirBottom) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-floats");
  std::string words;
  for (int i = 0; i < 60; ++i) words += "w" + std::to_string(i) + " ";
  const fs::path pdf = Convert(
      dir, "floats.html",
      "<style>p {margin: 0}</style>"
      "<div style=\"float: left; width: 120px; height: 100px; background: #0000ff\"></div>"
      "<div style=\"float: right; width: 120px; height: 100px; background: #00ff00\"></div>"
      "<p>" + words + "</p><p style=\"clear: both\">cleared</p>");
  const Box first = WordBox(pdf, "w0");
  ASSERT_GT(first.left, 0);
  // Beside the left float: right of its 120 px (plus the body's 10).
  EXPECT_GE(first.left, 129);
  EXPECT_LT(first.top, 100);
  // Every word beside the floats keeps clear of the right one too.
  for (int i = 0; i < 60; ++i) {
    const Box b = WordBox(pdf, "w" + std::to_string(i));
    if (b.bottom < 0 || b.top > 100) continue;
    EXPECT_LE(b.right, 794 - 10 - 120 + 1) << i;
    EXPECT_GE(b.left, 129) << i;
  }
  const Box cleared = WordBox(pdf, "cleared");
  EXPECT_GE(cleared.top, 104);
  EXPECT_NEAR(cleared.left, 10, 2);
  const Picture pic(pdf);
  EXPECT_TRUE(Picture::Near(pic.At(60, 50), 0x0000FF));
  EXPECT_TRUE(Picture::Near(pic.At(794 - 70, 50), 0x00FF00));
}

TEST(HtmlBlockConversion, PositionedBoxesMoveWithoutTakingRoom) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-position");
  const std::string plain = "<style>p, div {margin: 0}</style><p>before</p><div>rel</div><p>after</p>";
  const fs::path a = Convert(dir, "static.html", plain);
  const fs::path b =
      Convert(dir, "moved.html",
              "<style>p, div {margin: 0}</style><p>before</p>"
              "<div style=\"position: relative; left: 100px; top: 40px\">rel</div><p>after</p>"
              "<div style=\"position: absolute; left: 300px; top: 200px\">abs</div><p>last</p>");
  const Box rel0 = WordBox(a, "rel"), rel = WordBox(b, "rel");
  ASSERT_GT(rel0.left, 0);
  EXPECT_NEAR(rel.left - rel0.left, 100, 2);
  EXPECT_NEAR(rel.top - rel0.top, 40, 2);
  // The relative box keeps its room in the flow; the absolute one takes none.
  EXPECT_NEAR(WordBox(b, "after").top, WordBox(a, "after").top, 1);
  EXPECT_LT(WordBox(b, "last").top - WordBox(b, "after").top, 30);
  const Box abs = WordBox(b, "abs");
  EXPECT_NEAR(abs.left, 300, 2);
  EXPECT_NEAR(abs.top, 200, 6);
}

TEST(HtmlBlockConversion, ListsShowTheirNumbersAndBulletsLeftOfTheFirstLine) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-lists");
  const fs::path pdf = Convert(
      dir, "lists.html",
      "<ol><li>one<li>two</ol><ol type=a><li>aa<li>bb</ol><ol type=A><li>AA</ol>"
      "<ol type=i><li>r1<li>r2<li>r3<li>r4</ol><ol type=I start=9><li>R9</ol>"
      "<ol start=5><li>five<li value=20>twenty<li>next</ol>"
      "<dl><dt>term<dd>definition</dl><li>alone");
  const std::string text = PageText(pdf, 1);
  for (const char* s : {"1. one", "2. two", "a. aa", "b. bb", "A. AA", "i. r1", "ii. r2", "iii. r3", "iv. r4",
                        "IX. R9", "5. five", "20. twenty", "21. next"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  // A number ends 10 px left of its item's text.
  const Box number = WordBox(pdf, "iv."), item = WordBox(pdf, "r4");
  EXPECT_NEAR(item.left - number.right, 10, 2);
  // An item outside a list: a disc in the 16 px margin left of its text.
  const Box alone = WordBox(pdf, "alone");
  EXPECT_NEAR(alone.left, 10 + 16, 2);
  const Picture pic(pdf);
  int dark = 0;
  for (int y = int(alone.top); y < int(alone.bottom); ++y)
    for (int x = int(alone.left) - 16; x < int(alone.left) - 8; ++x) dark += (pic.At(x, y) & 0xFF) < 100;
  EXPECT_GT(dark, 6);
}

TEST(HtmlBlockConversion, NestedUnorderedListsCycleDiscCircleSquare) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-bullets");
  const fs::path pdf =
      Convert(dir, "ul.html", "<ul><li>L1<ul><li>L2<ul><li>L3<ul><li>L4</ul></ul></ul></ul>");
  const Picture pic(pdf);
  // The bullet: the ink left of the word on its line; its box's centre and
  // corner tell a circle (hollow), a disc (round) and a square apart.
  enum Shape { kNone, kCircle, kDisc, kSquare };
  auto shape = [&](const char* word) {
    const Box b = WordBox(pdf, word);
    int x0 = 10000, y0 = 10000, x1 = -1, y1 = -1;
    auto ink = [&](int x, int y) { return (pic.At(x, y) & 0xFF) < 128; };
    for (int y = int(b.top); y <= int(b.bottom); ++y)
      for (int x = int(b.left) - 20; x < int(b.left) - 4; ++x)
        if (ink(x, y)) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) return kNone;
    if (!ink((x0 + x1) / 2, (y0 + y1) / 2)) return kCircle;
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += ink(x, y);
    // A square fills its box; a disc leaves the corners.
    return n == (x1 - x0 + 1) * (y1 - y0 + 1) ? kSquare : kDisc;
  };
  EXPECT_EQ(shape("L1"), kDisc);
  EXPECT_EQ(shape("L2"), kCircle);
  EXPECT_EQ(shape("L3"), kSquare);
  EXPECT_EQ(shape("L4"), kDisc);
}

TEST(HtmlBlockConversion, RulesCentreAndBlocksQuote) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-rules");
  const fs::path pdf = Convert(dir, "rules.html",
                               "<hr width=200 size=6 align=right color=#ff0000>"
                               "<hr width=50% noshade><center>mid</center><blockquote>quoted</blockquote>"
                               "<p>plain</p>");
  const Picture pic(pdf);
  // Right-aligned: it ends at the body's right edge, 794 - 10.
  int redLeft = 10000, redRight = -1;
  for (int x = 0; x < pic.w; ++x)
    for (int y = 0; y < 60; ++y)
      if (Picture::Near(pic.At(x, y), 0xFF0000)) {
        redLeft = std::min(redLeft, x);
        redRight = std::max(redRight, x);
      }
  EXPECT_NEAR(redRight, 783, 2);
  EXPECT_NEAR(redRight - redLeft + 1, 200, 2);
  const Box mid = WordBox(pdf, "mid");
  EXPECT_NEAR((mid.left + mid.right) / 2, 397, 4);
  // The rule without shade is drawn black, half the width, centred.
  int blackLeft = 10000, blackRight = -1;
  for (int y = 0; y < int(mid.top) - 2; ++y)
    for (int x = 0; x < pic.w; ++x)
      if (Picture::Near(pic.At(x, y), 0x000000)) {
        blackLeft = std::min(blackLeft, x);
        blackRight = std::max(blackRight, x);
      }
  EXPECT_NEAR(blackRight - blackLeft + 1, 387, 2);
  EXPECT_NEAR((blackLeft + blackRight) / 2, 397, 2);
  EXPECT_NEAR(WordBox(pdf, "quoted").left - WordBox(pdf, "plain").left, 35, 2);
}

TEST(HtmlBlockConversion, PageBreakRulesEndPagesWhereTheySay) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-breaks");
  auto blocks = [](int breakAt, const char* style) {
    std::string s;
    for (int i = 1; i <= 5; ++i)
      s += "<div" + (i == breakAt ? std::string(" style=\"") + style + "\"" : std::string()) + ">block" +
           std::to_string(i) + "</div>";
    return s;
  };
  {
    const fs::path pdf = Convert(dir, "before.html", blocks(3, "page-break-before: always"));
    EXPECT_EQ(Pages(pdf), 2);
    EXPECT_EQ(PageText(pdf, 2).rfind("block3", 0), 0u) << PageText(pdf, 2);
    EXPECT_EQ(PageText(pdf, 1).find("block3"), std::string::npos);
  }
  {
    // On the first block of a page it does nothing.
    const fs::path pdf = Convert(dir, "first.html", blocks(1, "page-break-before: always"));
    EXPECT_EQ(Pages(pdf), 1);
  }
  {
    const fs::path pdf = Convert(dir, "after.html", blocks(2, "page-break-after: always"));
    EXPECT_EQ(Pages(pdf), 2);
    EXPECT_EQ(PageText(pdf, 2).rfind("block3", 0), 0u) << PageText(pdf, 2);
  }
  {
    const fs::path pdf = Convert(dir, "page.html", "<p>one</p><page><p>two</p>");
    EXPECT_EQ(Pages(pdf), 2);
    EXPECT_EQ(PageText(pdf, 2).find("one"), std::string::npos);
  }
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "line" + std::to_string(i) + "<br>";
  {
    // A block that fits on a page moves whole to the next.
    const fs::path pdf = Convert(dir, "avoid.html",
                                 "<div style=\"height: 900px\">top</div><div style=\"page-break-inside: avoid\">" +
                                     lines + "</div>");
    EXPECT_EQ(PageText(pdf, 1).find("line0"), std::string::npos) << PageText(pdf, 1);
    EXPECT_NE(PageText(pdf, 2).find("line29"), std::string::npos);
  }
  {
    // One taller than a page is cut as usual, and no line is lost or split.
    std::string many;
    for (int i = 0; i < 150; ++i) many += "line" + std::to_string(i) + "<br>";
    const fs::path pdf = Convert(dir, "tall.html",
                                 "<div style=\"height: 900px\">top</div><div style=\"page-break-inside: avoid\">" +
                                     many + "</div>");
    EXPECT_NE(PageText(pdf, 1).find("line0"), std::string::npos);
    std::string all;
    for (int p = 1; p <= Pages(pdf); ++p) all += PageText(pdf, p);
    for (int i = 0; i < 150; ++i) {
      const std::string w = "line" + std::to_string(i) + "\n";
      const size_t at = all.find(w);
      EXPECT_NE(at, std::string::npos) << w;
      if (at != std::string::npos) {
        EXPECT_EQ(all.find(w, at + 1), std::string::npos) << w;
      }
    }
  }
}

TEST(HtmlBlockConversion, HiddenBoxesShowNothingAndOnlyDisplayNoneGivesUpItsRoom) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-hidden");
  const fs::path pdf = Convert(dir, "hidden.html",
                               "<style>p, div {margin: 0} .n {display: none} .v {visibility: hidden}</style>"
                               "<p>top</p><div class=n style=\"height: 100px\">gone</div><p>second</p>"
                               "<div class=v style=\"height: 100px; background: #ff0000\">unseen</div><p>third</p>");
  const std::string text = PageText(pdf, 1);
  EXPECT_EQ(text.find("gone"), std::string::npos) << text;
  EXPECT_EQ(text.find("unseen"), std::string::npos) << text;
  EXPECT_LT(WordBox(pdf, "second").top - WordBox(pdf, "top").top, 30);
  EXPECT_GT(WordBox(pdf, "third").top - WordBox(pdf, "second").top, 100);
  EXPECT_EQ(Picture(pdf).Count(0xFF0000), 0);
}

TEST(HtmlBlockConversion, TheBodyTakesTheViewersMarginsAndThePageStaysWhite) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-body");
  const fs::path pdf =
      Convert(dir, "olive.html", "<style>body {background-color: olive; margin: 50px}</style><p>first</p>");
  const Picture pic(pdf);
  EXPECT_EQ(pic.Count(0x808000), 0);
  const Box first = WordBox(pdf, "first");
  EXPECT_NEAR(first.left, 10, 2);
}

TEST(HtmlBlockConversion, HostileBoxesGiveAPdfOrTheirMessageInTime) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-boxes-hostile");
  std::string deep, floats, breaks;
  for (int i = 0; i < 100000; ++i) deep += "<div>";
  deep += "deep";
  for (int i = 0; i < 10000; ++i)
    floats += std::string("<div style=\"float: ") + (i % 2 ? "left" : "right") + "; width: 20px\">f</div>x ";
  for (int i = 0; i < 50000; ++i) breaks += "<p style=\"page-break-before: always\">p</p>";
  const struct {
    const char* name;
    std::string page;
    const char* word;
    int maxPages;
  } cases[] = {
      {"deep.html", deep, "deep", 1},
      {"floats.html", floats, "x", 1000},
      {"wide.html", "<div style=\"width: 99999999px\">wide</div>", "wide", 1},
      {"tall.html", "<div style=\"height: 2000000000px\">tall</div><p>after</p>", "after", 999},
      {"up.html", "<div style=\"margin-top: -99999999px\">up</div><p>after</p>", "after", 1},
  };
  for (const auto& c : cases) {
    const fs::path pdf = Convert(dir, c.name, c.page);
    EXPECT_LE(Pages(pdf), c.maxPages) << c.name;
    std::string all;
    for (int p = Pages(pdf); p >= 1 && p >= Pages(pdf) - 1; --p) all += PageText(pdf, p);
    EXPECT_NE(all.find(c.word), std::string::npos) << c.name;
  }
  // A page size from the clamp of page widths: 19,200 px are 14,400 pt.
  EXPECT_NE(RunProgram({"pdfinfo", (dir / "wide.pdf").string()}, 60).out.find("14400 x"), std::string::npos);
  // More pages than allowed: the message, nothing written, no hang.
  testsupport::WriteFile(dir / "breaks.html", breaks);
  const testsupport::ConfinedRun run = testsupport::RunConfined(
      {Tool().string(), "--out", dir.string(), "--", (dir / "breaks.html").string()}, 300, dir);
  EXPECT_EQ(run.run.code, 1) << run.run.out;
  EXPECT_NE(run.run.out.find("The document needs more than 10,000 pages"), std::string::npos) << run.run.out;
  EXPECT_FALSE(fs::exists(dir / "breaks.pdf"));
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;
}

}  // namespace
