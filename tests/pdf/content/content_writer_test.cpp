// Page content written through a content stream: the exact operator texts
// of paths, state, opacity and simple-font text, the rotation of each
// call, and numbers under a comma locale or out of range.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <regex>

#include "pdf/content/content_stream.h"
#include "pdf/content/image_color_map.h"
#include "pdf/pages/resource.h"
#include "tests/pdf/content/writer_fixture.h"
#include "tests/pdf/pages/page_fixture.h"

namespace {

using namespace pdf;
using pagefixture::Doc;

struct Page {
  Doc d;
  TgtPDPage* page;
  std::unique_ptr<TgtPDContentStream> cs;
  explicit Page(const std::string& entries = "/MediaBox [0 0 612 792]")
      : d(pagefixture::OnePage(entries)), page(d.tree->GetPage(1)), cs(writerfixture::Attach(d.doc, *page)) {}
  std::string Text() { return writerfixture::Written(*cs); }
};

std::string Rotated(int r) { return "/MediaBox [0 0 612 792] /CropBox [0 0 612 792] /Rotate " + std::to_string(r); }

TEST(ContentWriter, StateAndPathTexts) {
  struct Case {
    const char* name;
    std::function<void(TgtPDContentStream&)> draw;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"brush colour", [](auto& c) { c.SetBrushColor(255, 128, 0); }, "1.0000 0.5020 0.0000 rg\r\n"},
      {"pen colour", [](auto& c) { c.SetPenColor(0, 0, 255); }, "0.0000 0.0000 1.0000 RG\r\n"},
      {"dash, round join, square cap",
       [](auto& c) {
         c.SetPenStyle(graphics::psDash);
         c.SetPenJoinStyle(pjsRound);
         c.SetPenCapStyle(pcsSquare);
         c.SetDashPattern();
       },
       "[16 8]0 d 1 j 2 J "},
      {"clear pen writes nothing",
       [](auto& c) {
         c.SetPenStyle(graphics::psClear);
         c.SetDashPattern();
       },
       ""},
      {"fill by the mode at the call",
       [](auto& c) {
         c.FillPath();
         c.SetEvenOddFillMode(true);
         c.FillPath();
         c.FillAndStrokePath();
         c.CloseFillAndStrokePath();
         c.CloseAndStrokePath();
         c.StrokePath();
       },
       "f\r\nf*\r\nB*\r\nb*\r\ns\r\nS\r\n"},
      {"short numbers",
       [](auto& c) {
         c.SetPenWidth(0.5);
         c.MoveTo(12, 612.000001);
         c.LineTo(1.0 / 3, -0.0000001);
         c.CurveTo(1, 2, 3, 4, 5, 6);
         c.ClosePath();
         c.EndPath();
       },
       "0.5 w\r\n12 612.000001 m\r\n0.333333 0 l\r\n1 2 3 4 5 6 c\r\nh\r\nn\r\n"},
      {"rectangle", [](auto& c) { c.Rectangle(10, 100, 60, 40); }, "10 40 50 60 re\r\n"},
      {"render mode and saves",
       [](auto& c) {
         c.Save();
         c.SetTextRenderMode(trmFillStroke);
         c.Restore();
       },
       "q\r\n2 Tr\r\nQ\r\n"},
      {"non-finite numbers are 0",
       [](auto& c) {
         c.MoveTo(std::nan(""), std::numeric_limits<double>::infinity());
         c.SetPenWidth(-std::numeric_limits<double>::infinity());
       },
       "0 0 m\r\n0 w\r\n"},
  };
  for (const Case& c : cases) {
    Page p;
    c.draw(*p.cs);
    EXPECT_EQ(p.Text(), c.expected) << c.name;
  }
  EXPECT_EQ(TgtPDContentStream::GetPattern(graphics::bsDiagCross), "PDC");
  EXPECT_EQ(TgtPDContentStream::GetPattern(graphics::bsSolid), "");
}

TEST(ContentWriter, PointsFollowTheBoxAndTheRotation) {
  struct Case {
    std::string entries;
    std::string moveTo, rectangle;
  };
  const std::vector<Case> cases = {
      {Rotated(0), "10 20 m\r\n", "10 40 50 60 re\r\n"},
      {Rotated(90), "592 10 m\r\n", "512 10 60 50 re\r\n"},
      {Rotated(180), "602 772 m\r\n", "552 692 50 60 re\r\n"},
      {Rotated(270), "20 782 m\r\n", "40 732 60 50 re\r\n"},
      // The box's lower-left corner is added first.
      {"/MediaBox [0 0 700 900] /CropBox [50 100 662 892]", "60 120 m\r\n", "60 140 50 60 re\r\n"},
      // A crop box beyond the media box: the overlap is the page.
      {"/MediaBox [50 100 306 396] /CropBox [0 0 612 792]", "60 120 m\r\n", "60 140 50 60 re\r\n"},
      {"/MediaBox [0 0 306 396] /CropBox [0 0 612 792] /Rotate 90", "286 10 m\r\n", "206 10 60 50 re\r\n"},
      // Off the right angles: nothing for m and l, unturned points for c.
      {Rotated(45), "", "10 40 50 60 re\r\n"},
  };
  for (const Case& c : cases) {
    Page p(c.entries);
    p.cs->MoveTo(10, 20);
    p.cs->LineTo(10, 20);
    const std::string path = p.Text();
    EXPECT_EQ(path, c.moveTo.empty() ? "" : c.moveTo + c.moveTo.substr(0, c.moveTo.size() - 3) + "l\r\n")
        << c.entries;
    Page r(c.entries);
    r.cs->Rectangle(10, 100, 60, 40);
    EXPECT_EQ(r.Text(), c.rectangle) << c.entries;
  }
  Page odd(Rotated(45));
  odd.cs->CurveTo(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(odd.Text(), "1 2 3 4 5 6 c\r\n");
}

TEST(ContentWriter, OpacityReusesTheLastStateWhileItMatches) {
  Page p;
  p.cs->SetOpacity(100, 50);
  p.cs->SetOpacity(100, 50);
  const std::string two = p.Text();
  ASSERT_EQ(two.size() % 2, 0u);
  const std::string first = two.substr(0, two.size() / 2);
  EXPECT_EQ(two.substr(two.size() / 2), first);
  ASSERT_EQ(first.rfind("/QRGS", 0), 0u) << first;
  const std::string name = first.substr(1, first.size() - 6);
  TgtPDGState* state = p.page->Resource()->LookUpGState(name);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->NonStrokeAlpha(), 0.5L);
  EXPECT_EQ(state->StrokeAlpha(), 1.0L);
  EXPECT_EQ(p.page->Resource()->GStateCount(), 1);

  p.cs->SetOpacity(100, 40);
  const std::string third = p.Text().substr(two.size());
  EXPECT_NE(third, first);
  EXPECT_EQ(third.rfind("/QRGS", 0), 0u);
  EXPECT_EQ(p.page->Resource()->GStateCount(), 2);
}

TEST(ContentWriter, SplitTextLinesEscapesAndBreaks) {
  using V = std::vector<std::string>;
  EXPECT_EQ(TgtPDContentStream::SplitTextLines(u""), V{});
  EXPECT_EQ(TgtPDContentStream::SplitTextLines(u"a(b)c\\"), V{"a\\(b\\)c\\\\"});
  EXPECT_EQ(TgtPDContentStream::SplitTextLines(u"a\tb\b\f"), V({"a        b"}));
  EXPECT_EQ(TgtPDContentStream::SplitTextLines(u"one\r\ntwo\rthree\n"), V({"one", "two", "three", ""}));
}

// The lines of a text block's Td and the decoration strokes.
std::vector<std::string> Lines(const std::string& text, const std::string& op) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = text.substr(at, end - at);
    if (line.size() > op.size() && line.compare(line.size() - op.size(), op.size(), op) == 0) out.push_back(line);
  }
  return out;
}

TEST(ContentWriter, TextBlocksLinesAndUnderline) {
  Page p;
  TgtFont font("Arial", 12, graphics::FontStyle::fsUnderline, graphics::clRed);
  p.cs->TextOut(u"a(b)\\c\r\nline two\n", font, 100, 700, wmHorizontal, 0);
  const std::string text = p.Text();
  EXPECT_NE(text.find("(a\\(b\\)\\\\c) Tj\r\n"), std::string::npos) << text;
  // Three blocks, the second 12 points below the first, the third (empty)
  // 12 below that; underlines only for the two non-empty lines.
  const auto td = Lines(text, " Td");
  ASSERT_EQ(td.size(), 3u) << text;
  EXPECT_EQ(td[0], "100 691 Td");
  EXPECT_EQ(td[1], "100 679 Td");
  EXPECT_EQ(td[2], "100 667 Td");
  EXPECT_NE(text.find("() Tj\r\nET\r\n"), std::string::npos);
  size_t strokes = 0;
  for (size_t at = 0; (at = text.find("\r\nS\r\n", at)) != std::string::npos; ++at) ++strokes;
  EXPECT_EQ(strokes, 2u);
  // A block: Tc with eight decimals, then Tw, Tz, TL, Tf and Td.
  const size_t bt = text.find("BT\r\n");
  ASSERT_NE(bt, std::string::npos);
  EXPECT_TRUE(std::regex_search(text.substr(bt), std::regex("^BT\r\n-?[0-9]+\\.[0-9]{8} Tc\r\n0 Tw 100 Tz 12 TL\r\n/QRFnt[0-9]+ 12 Tf\r\n")))
      << text;
  // The underline after the first block: colour, width, m, l, S.
  const size_t et = text.find("ET\r\n") + 4;
  const std::string stroke = text.substr(et, text.find("BT", et) - et);
  EXPECT_EQ(stroke.substr(0, 26), "1.0000 0.0000 0.0000 RG\r\n0") << stroke;
  EXPECT_EQ(Lines(stroke, " m").size(), 1u);
  EXPECT_EQ(Lines(stroke, " l").size(), 1u);
  EXPECT_EQ(stroke.substr(stroke.size() - 3), "S\r\n");

  // The page font is reused for the next text, by its PostScript name.
  p.cs->TextOut(u"again", font, 100, 600, wmHorizontal, 0);
  EXPECT_EQ(p.page->Resource()->FontCount(), 1);
  // A clipped text makes a new font every time and stands in q ... Q.
  const size_t before = p.Text().size();
  p.cs->TextOut(u"clip", font, 100, 500, TgtPDRect(90, 480, 200, 520), wmHorizontal, 0);
  const std::string clipped = p.Text().substr(before);
  EXPECT_EQ(clipped.rfind("q 90 480 200 520 re W n\r\nBT\r\n", 0), 0u) << clipped;
  EXPECT_NE(clipped.find("ET Q\r\n"), std::string::npos);
  EXPECT_EQ(p.page->Resource()->FontCount(), 2);
}

TEST(ContentWriter, AngledTextWritesAMatrixPerLine) {
  Page p;
  TgtFont font("Arial", 10, {}, 0);
  p.cs->TextOut(u"up\r\nhill", font, 100, 200, wmHorizontal, 90);
  const auto tm = Lines(p.Text(), " Tm ");
  ASSERT_EQ(tm.size(), 2u) << p.Text();
  EXPECT_EQ(tm[0], "0.000 1.000 -1.000 0.000 92.500 182.500 Tm ");
}

TEST(ContentWriter, TextOnRotatedPagesIsTurnedOncePerCall) {
  for (int r : {90, 180, 270}) {
    Page p(Rotated(r));
    TgtFont font("Arial", 12, {}, 0);
    p.cs->TextOut(u"one", font, 10, 20, wmHorizontal, 0);
    p.cs->TextOut(u"two", font, 10, 40, wmHorizontal, 0);
    p.cs->MoveTo(10, 20);
    const std::string text = p.Text();
    EXPECT_EQ(Lines(text, " cm").size(), 2u) << text;
    EXPECT_EQ(text.rfind("q\r\n", 0), 0u) << r;
    size_t qs = 0;
    for (size_t at = 0; (at = text.find("Q\r\n", at)) != std::string::npos; ++at) ++qs;
    EXPECT_EQ(qs, 2u) << text;
    // The path after the texts is mapped alone.
    const std::string last = Lines(text, " m").back();
    EXPECT_EQ(last, r == 90 ? "592 10 m" : r == 180 ? "602 772 m" : "20 782 m");
  }
  // Unrotated: no cm, no q.
  Page p;
  p.cs->TextOut(u"one", *std::make_unique<TgtFont>("Arial", 12, graphics::FontStyles{}, 0), 10, 20, wmHorizontal, 0);
  EXPECT_EQ(p.Text().rfind("BT\r\n", 0), 0u);
}

TEST(ContentWriter, AFontWithoutProgramWritesNothing) {
  Page p;
  TgtFont font;
  font.SetFont("/nonexistent/no-such-font.ttf", 12, graphics::clBlack);
  p.cs->TextOut(u"lost", font, 10, 20, wmHorizontal, 0);
  p.cs->TextOut(u"lost", font, 10, 20, TgtPDRect(0, 0, 50, 50), wmHorizontal, 0);
  EXPECT_EQ(p.Text(), "");
  EXPECT_EQ(p.page->Resource(), nullptr);
}

TEST(ContentWriter, NumbersIgnoreACommaLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 missing: run scripts/setup";
  Page p(Rotated(90));
  p.cs->SetPenWidth(0.25);
  p.cs->SetBrushColor(1, 2, 3);
  TgtFont font("Arial", 11, {}, 0);
  p.cs->TextOut(u"x", font, 10.5, 20.5, wmHorizontal, 30);
  p.cs->SetOpacity(50, 25);
  std::setlocale(LC_ALL, saved.c_str());
  const std::string text = p.Text();
  EXPECT_EQ(text.find(','), std::string::npos) << text;
  EXPECT_NE(text.find("0.25 w"), std::string::npos);
  EXPECT_NE(text.find("0.000 1.000 -1.000 0.000 "), std::string::npos) << text;
}

}  // namespace

