// Documents read from RTF and laid out at a 624-pixel text width on a 96-dpi
// canvas, judged on their draw items: where lines break, how they are
// aligned, indented and spaced, tabs, right-to-left lines and soft hyphens.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/rtl/unicode.h"
#include "tests/richtext/format/formatted_root.h"
#include "tests/support/thread_clock.h"

namespace richtext {
namespace {

using test::FormattedRoot;

constexpr int kLeft = 5, kTextWidth = 624;

std::string Rtf(const std::string& body) {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}\\fs20 " + body + "}";
}

std::string Words(const char* w, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::string(w);
  return s;
}

// The width GDI gives a text in the document's style 0 (Arial 10).
int Extent(FormattedRoot& doc, const std::u16string& s, int style = 0) {
  doc.Sheet().ApplyStyle(doc.Canvas(), style, rvbdUnspecified, false, false, nullptr, false, false, false);
  gdi::Size size;
  gdi::GetTextExtentPoint32W(doc.Canvas().FontHandle(), s, size);
  return size.cx;
}

struct Laid {
  FormattedRoot doc;
  explicit Laid(const std::string& body, int textWidth = kTextWidth, TRVBiDiMode bidi = rvbdUnspecified) {
    doc.SetTextWidth(textWidth);
    doc.bidiMode = bidi;
    EXPECT_TRUE(doc.LoadRtf(Rtf(body)));
    doc.Format(false);
  }
  std::vector<std::vector<int>> lines() const { return doc.Lines(); }
  TRVDrawLineInfo& d(int i) { return *doc.DrawItems[i]; }
  int right(int i) { return d(i).Left + d(i).Width; }
};

TEST(LineFormat, WordsBreakWhereTheRunningWidthPassesTheTextWidth) {
  Laid l("\\pard " + Words("lorem", 60) + "\\par");
  const auto lines = l.lines();
  ASSERT_GE(lines.size(), 2u);
  // The expected lines from GDI's running width of whole words.
  std::vector<int> wordsPerLine;
  int left = 60;
  while (left > 0) {
    int k = 1;
    while (k < left && Extent(l.doc, rtl::FromUtf8(Words("lorem", k + 1))) <= kTextWidth) ++k;
    wordsPerLine.push_back(k);
    left -= k;
  }
  ASSERT_EQ(lines.size(), wordsPerLine.size());
  int bottom = -1;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::u16string text = l.doc.LineText(lines[k]);
    EXPECT_EQ(text, rtl::FromUtf8(Words("lorem", wordsPerLine[k]))) << "line " << k;  // no trailing space
    const int first = lines[k].front();
    EXPECT_TRUE(l.d(first).FromNewLine);
    EXPECT_EQ(l.d(first).Left, kLeft);
    if (bottom >= 0) EXPECT_EQ(l.d(first).Top, bottom) << "line " << k;
    bottom = l.d(first).Top + l.d(first).Height;
    EXPECT_LE(l.right(lines[k].back()), kLeft + kTextWidth);
  }
}

TEST(LineFormat, AlignmentMovesLinesByTheirFreeSpace) {
  const std::string words = Words("lorem", 30);
  Laid left("\\pard " + words + "\\par"), centre("\\pard\\qc " + words + "\\par"), right("\\pard\\qr " + words + "\\par");
  const auto lines = left.lines();
  ASSERT_EQ(centre.lines(), lines);
  ASSERT_EQ(right.lines(), lines);
  for (const auto& line : lines) {
    const int free = kLeft + kTextWidth - left.right(line.back());
    EXPECT_EQ(right.d(line.front()).Left - left.d(line.front()).Left, free);
    EXPECT_EQ(centre.d(line.front()).Left - left.d(line.front()).Left, free / 2);
  }
}

TEST(LineFormat, JustifiedLinesEndAtTheRightEdgeButTheLast) {
  Laid l("\\pard\\qj " + Words("lorem", 40) + "\\par\\pard\\qj " + std::string(20, 'x') + "\\par");
  const auto lines = l.lines();
  ASSERT_GE(lines.size(), 3u);
  for (size_t k = 0; k + 2 < lines.size(); ++k) {
    EXPECT_EQ(l.right(lines[k].back()), kLeft + kTextWidth) << "line " << k;
    EXPECT_GT(l.d(lines[k].back()).GetSpaceCount(), 0);
  }
  const auto& lastOfFirst = lines[lines.size() - 2];
  EXPECT_LT(l.right(lastOfFirst.back()), kLeft + kTextWidth);
  // A line without spaces keeps its measured width.
  const int x = lines.back().front();
  EXPECT_EQ(l.d(x).Width, Extent(l.doc, std::u16string(20, u'x')));
  EXPECT_EQ(l.d(x).GetSpaceCount(), 0);
}

TEST(LineFormat, IndentsInTwipsBecomePixels) {
  Laid l("\\pard\\li360\\ri360\\fi-360 " + Words("lorem", 40) + "\\par");
  const auto lines = l.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(l.d(lines[0].front()).Left, kLeft);
  for (size_t k = 1; k < lines.size(); ++k) EXPECT_EQ(l.d(lines[k].front()).Left, kLeft + 24);
  for (const auto& line : lines) EXPECT_LE(l.right(line.back()), kLeft + kTextWidth - 24);
  // The first line has 24 pixels more room than the others.
  Laid plain("\\pard " + Words("lorem", 40) + "\\par");
  EXPECT_GE(lines[0].size(), 1u);
  EXPECT_LE(l.right(lines[0].back()), kLeft + kTextWidth - 24);
}

TEST(LineFormat, ParagraphAndLineSpacing) {
  const std::string p = Words("lorem", 3);
  Laid plain("\\pard " + p + "\\par\\pard " + p + "\\par");
  Laid spaced("\\pard\\sa300 " + p + "\\par\\pard\\sb150 " + p + "\\par");
  ASSERT_EQ(plain.lines().size(), 2u);
  ASSERT_EQ(spaced.lines().size(), 2u);
  const int gapPlain = plain.d(1).Top - plain.d(0).Top, gapSpaced = spaced.d(1).Top - spaced.d(0).Top;
  EXPECT_EQ(gapSpaced - gapPlain, 20 + 10);  // 300 + 150 twips
  EXPECT_EQ(spaced.doc.DocumentHeight, plain.doc.DocumentHeight + 30);

  // Exact 20 px: 16 above and 4 below each baseline.
  Laid exact("\\pard\\sl-300 " + Words("lorem", 150) + "\\par");
  const auto lines = exact.lines();
  ASSERT_GE(lines.size(), 3u);
  gdi::TextMetricW tm{};
  exact.doc.Sheet().ApplyStyle(exact.doc.Canvas(), 0, rvbdUnspecified, false, false, nullptr, false, false, false);
  gdi::GetTextMetricsW(exact.doc.Canvas().FontHandle(), tm);
  for (size_t k = 0; k < lines.size(); ++k) {
    const auto& a = exact.d(lines[k].front());
    const int baseline = a.Top + tm.tmAscent;
    EXPECT_EQ(baseline - (a.Top - a.GetExtraSpaceAbove()), 16) << k;
    EXPECT_EQ(a.Top + a.Height + a.GetExtraSpaceBelow() - baseline, 4) << k;
    if (k > 0) EXPECT_EQ(a.Top - exact.d(lines[k - 1].front()).Top, 20);
  }

  // 150 %: half the text extent below each line.
  Laid multiple("\\pard\\sl360\\slmult1 " + Words("lorem", 150) + "\\par");
  const auto ml = multiple.lines();
  ASSERT_GE(ml.size(), 3u);
  const auto& m0 = multiple.d(ml[0].front());
  EXPECT_EQ(m0.GetExtraSpaceBelow(), m0.Height / 2);
  EXPECT_EQ(multiple.d(ml[1].front()).Top - m0.Top, m0.Height + m0.Height / 2);
}

TEST(LineFormat, RightTabPutsTheTextEndAtTheStop) {
  Laid l("\\pard\\tqr\\tx4320 a\\tab b\\par");
  const auto lines = l.lines();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 3u);
  EXPECT_EQ(l.doc.GetItem(l.d(lines[0][1]).ItemNo)->StyleNo, rvsnTab);
  EXPECT_EQ(l.right(lines[0][2]), 288 + kLeft);
  // A left tab starts the text at the stop.
  Laid left("\\pard\\tx4320 a\\tab b\\par");
  EXPECT_EQ(left.d(left.lines()[0][2]).Left, 288 + kLeft);
}

TEST(LineFormat, LongWordBreaksAtTheLastFittingCharacter) {
  Laid l("\\pard " + std::string(300, 'm') + "\\par");
  const auto lines = l.lines();
  ASSERT_GE(lines.size(), 2u);
  const int n = l.d(lines[0].front()).Length;
  EXPECT_LE(Extent(l.doc, std::u16string(size_t(n), u'm')), kTextWidth);
  EXPECT_GT(Extent(l.doc, std::u16string(size_t(n + 1), u'm')), kTextWidth);
  int total = 0;
  for (const auto& line : lines) total += l.d(line.front()).Length;
  EXPECT_EQ(total, 300);
}

TEST(LineFormat, SoftHyphenAtABreakWidensTheRun) {
  // Two long halves joined by a soft hyphen: the break falls at it.
  const std::string half(40, 'w');
  Laid l("\\pard " + half + "\\-" + half + "\\par");
  const auto lines = l.lines();
  ASSERT_EQ(lines.size(), 2u);
  const auto& run = l.d(lines[0].front());
  EXPECT_EQ(l.doc.RunText(lines[0].front()), rtl::FromUtf8(half) + u"\u00AD");
  EXPECT_EQ(run.Width, Extent(l.doc, rtl::FromUtf8(half)) + Extent(l.doc, u"-"));
}

TEST(LineFormat, RightToLeftParagraphIsRightAlignedAndReordered) {
  // Paragraph directions are read for a document that has a direction.
  Laid l("\\pard\\rtlpar\\qr {\\f1 \\u1513?\\u1500?\\u1493?\\u1501? }{\\b abc}\\par", kTextWidth, rvbdLeftToRight);
  const auto lines = l.lines();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_GE(lines[0].size(), 2u);
  const int hebrew = lines[0][0], latin = lines[0].back();
  // The first run in reading order stands at the right.
  EXPECT_GT(l.d(hebrew).Left, l.d(latin).Left);
  int right = 0;
  for (int d : lines[0]) right = std::max(right, l.right(d));
  EXPECT_EQ(right, kLeft + kTextWidth);
}

TEST(LineFormat, LineBreakStartsALineInsideItsParagraph) {
  Laid l("\\pard abc\\line def\\par");
  const auto lines = l.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(l.doc.LineText(lines[1]), u"def");
  EXPECT_TRUE(l.d(lines[1].front()).FromNewLine);
  EXPECT_FALSE(l.doc.IsDrawItemParaStart(lines[1].front()));
  EXPECT_TRUE(l.doc.IsDrawItemParaSectionStart(lines[1].front()));
}

TEST(LineFormat, EmptyParagraphsGetEmptyLines) {
  Laid l("\\pard abc\\par\\par\\par def\\par");
  const auto lines = l.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(l.d(lines[1].front()).Length, 0);
  EXPECT_GT(l.d(lines[1].front()).Height, 0);
  EXPECT_GT(l.d(lines[2].front()).Top, l.d(lines[1].front()).Top);
}

TEST(LineFormat, DocumentHeightAndLayoutStream) {
  FormattedRoot empty;
  empty.Format(false);
  EXPECT_EQ(empty.DrawItems.Count(), 0);
  EXPECT_EQ(empty.DocumentHeight, 10);

  Laid l("\\pard\\sa200 " + Words("lorem", 100) + "\\par");
  const auto lines = l.lines();
  const auto& last = l.d(lines.back().front());
  gdi::TextMetricW tm{};
  l.doc.Sheet().ApplyStyle(l.doc.Canvas(), 0, rvbdUnspecified, false, false, nullptr, false, false, false);
  gdi::GetTextMetricsW(l.doc.Canvas().FontHandle(), tm);
  const int baseline = last.Top + tm.tmAscent;
  EXPECT_EQ(l.doc.DocumentHeight, kLeft + baseline + tm.tmDescent + 13);

  rtl::MemoryStream s;
  l.doc.SaveFormattingToStream(s);
  FormattedRoot copy;
  ASSERT_TRUE(copy.LoadRtf(Rtf("\\pard\\sa200 " + Words("lorem", 100) + "\\par")));
  s.Seek(0, rtl::SeekOrigin::Beginning);
  copy.LoadFormattingFromStream(s);
  ASSERT_EQ(copy.DrawItems.Count(), l.doc.DrawItems.Count());
  for (int i = 0; i < copy.DrawItems.Count(); ++i) {
    const auto &a = *copy.DrawItems[i], &b = l.d(i);
    EXPECT_EQ(std::vector<int>({a.Left, a.Top, a.Width, a.Height, a.ItemNo, a.Offs, a.Length, a.FromNewLine}),
              std::vector<int>({b.Left, b.Top, b.Width, b.Height, b.ItemNo, b.Offs, b.Length, b.FromNewLine}));
  }
  EXPECT_EQ(copy.DocumentHeight, l.doc.DocumentHeight);
  EXPECT_EQ(copy.TextWidth, l.doc.TextWidth);
}

TEST(LineFormat, FormatsAgainOnlyForANewWidth) {
  Laid l("\\pard " + Words("lorem", 100) + "\\par");
  const int lines = static_cast<int>(l.lines().size());
  auto resized = [&] { return l.doc.Format_(true, false, false, 0, nullptr, false, false, false, false, false); };
  EXPECT_FALSE(resized());
  l.doc.SetTextWidth(300);
  EXPECT_TRUE(resized());
  EXPECT_GT(static_cast<int>(l.lines().size()), lines);
  EXPECT_EQ(l.doc.TextWidth, 300);
  // A call made while the area is being resized changes nothing.
  l.doc.reenter = true;
  l.doc.Format(false);
  EXPECT_FALSE(l.doc.reentered);
}

TEST(LineFormat, HostileTextStaysBounded) {
  {
    FormattedRoot doc;
    doc.AddNL(std::u16string(2000000, u'w'), 0, 0);
    doc.Format(false);
    int total = 0;
    for (const auto& line : doc.Lines()) total += doc.DrawItems[line.front()]->Length;
    EXPECT_EQ(total, 2000000);
    EXPECT_GT(doc.Lines().size(), 1000u);
  }
  {
    // One word across 500,000 items of alternating bold.
    std::string body = "\\pard ";
    for (int i = 0; i < 500000; ++i) body += i % 2 ? "\\b0 a" : "\\b a";
    FormattedRoot doc;
    ASSERT_TRUE(doc.LoadRtf(Rtf(body + "\\par")));
    ASSERT_GT(doc.ItemCount(), 400000);
    const double t0 = testsupport::ThreadSeconds();
    doc.Format(false);
    const double s = testsupport::ThreadSeconds() - t0;
    // Linear work (processor time, so a loaded machine does not fail it); the
    // checked build runs several times slower.
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(s, 20.0);
#else
    EXPECT_LT(s, 2.0);
#endif
    EXPECT_GT(doc.Lines().size(), 100u);
    for (const auto& line : doc.Lines()) {
      const auto* last = doc.DrawItems[line.back()];
      EXPECT_LE(last->Left + last->Width, kLeft + kTextWidth + 20);
    }
  }
  for (int width : {0, 1}) {
    Laid l("\\pard ab cd\\par", width);
    const auto lines = l.lines();
    ASSERT_EQ(lines.size(), 4u) << width;  // one character a line, the blank cut
    for (const auto& line : lines) EXPECT_EQ(l.doc.LineText(line).size(), 1u);
  }
  {
    Laid l("\\pard\\li20000 " + Words("lorem", 5) + "\\par");
    EXPECT_FALSE(l.lines().empty());
    EXPECT_GE(l.doc.DocumentWidth, 1333);
  }
}

}  // namespace
}  // namespace richtext

namespace richtext {
namespace {

TEST(LineFormat, TrimAndMaxLength) {
  struct Case {
    const char* name;
    bool trim;
    int maxLength;
    int textWidth;
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  test::FormattedRoot probe;
  const int ab = Extent(probe, u"aaaa bb");
  for (const Case& c : {Case{"trimmed", true, 0, ab - 1, u"aaaa bbbb", {u"aaaa", u"bbbb"}},
                        Case{"kept", false, 0, ab - 1, u"aaaa bbbb", {u"aaaa ", u"bbbb"}},
                        Case{"max length", true, 5, 600, u"abcdefgh", {u"abcde", u"fgh"}}}) {
    test::FormattedRoot doc;
    if (!c.trim) doc.flags &= ~FlagBit(rvflTrim);
    doc.maxLength = c.maxLength;
    doc.SetTextWidth(c.textWidth);
    doc.AddNL(c.text, 0, 0);
    doc.Format(false);
    std::vector<std::u16string> got;
    for (const auto& line : doc.Lines()) got.push_back(doc.LineText(line));
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

TEST(LineFormat, ChangedDrawItemWidthMovesItsLine) {
  struct Case {
    const char* align;
    int firstMoves, lastMoves;  // for a 10-pixel wider middle run
  };
  for (const Case& c : {Case{"\\ql", 0, 10}, Case{"\\qr", -10, 0}, Case{"\\qc", -5, 5}}) {
    test::FormattedRoot doc;
    ASSERT_TRUE(doc.LoadRtf(Rtf(std::string("\\pard") + c.align + " aaa {\\b bbb} ccc\\par")));
    doc.Format(false);
    ASSERT_EQ(doc.DrawItems.Count(), 3);
    const int first = doc.DrawItems[0]->Left, middle = doc.DrawItems[1]->Left, last = doc.DrawItems[2]->Left;
    doc.ChangeDItemWidth(1, doc.DrawItems[1]->Width + 10);
    EXPECT_EQ(doc.DrawItems[0]->Left - first, c.firstMoves) << c.align;
    EXPECT_EQ(doc.DrawItems[2]->Left - last, c.lastMoves) << c.align;
    EXPECT_EQ(doc.DrawItems[1]->Left - middle, c.firstMoves) << c.align;
  }
}

TEST(LineFormat, WordEndsAcrossItems) {
  struct Case {
    std::vector<std::u16string> texts;  // one paragraph, one item each; "\t" is a tab
    // A break at the start of the next item ends the word at offset 1 there.
    bool continues;
    int endItem, endOffs;
  };
  for (const Case& c : {Case{{u"ab", u"cd ef"}, true, 1, 3}, Case{{u"ab ", u"cd"}, false, 0, 4},
                        Case{{u"ab", u"cd", u"ef gh"}, true, 2, 3}, Case{{u"ab", u"\t", u"cd"}, false, 0, 3},
                        Case{{u"ab", u" cd"}, true, 1, 1}, Case{{u"ab", u"(cd"}, true, 1, 4}}) {
    test::FormattedRoot doc;
    for (size_t i = 0; i < c.texts.size(); ++i) {
      if (c.texts[i] == u"\t") doc.AddTab(0, -1);
      else doc.AddNL(c.texts[i], 0, i == 0 ? 0 : -1);
    }
    int item = -1, offs = -1;
    EXPECT_EQ(doc.GetWordEndAcrossItems(0, item, offs), c.continues) << c.texts.size();
    EXPECT_EQ(item, c.endItem);
    EXPECT_EQ(offs, c.endOffs);
  }
}

TEST(LineFormat, DistributedAndCentreTabbedLines) {
  Laid spread("\\pard\\qd " + Words("lorem", 40) + "\\par");
  const auto lines = spread.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(spread.right(lines[0].back()), kLeft + kTextWidth);
  EXPECT_EQ(spread.d(lines[0].front()).GetSpaceCount(), RV_DISTRIBUTE_SPACING);
  // A centre tab centres the text after it on the stop.
  Laid centre("\\pard\\tqc\\tx4320 a\\tab bbbb\\par");
  const auto line = centre.lines().at(0);
  ASSERT_EQ(line.size(), 3u);
  const auto& b = centre.d(line[2]);
  EXPECT_NEAR(b.Left + b.Width / 2.0, 288 + kLeft, 1.0);
}

TEST(LineFormat, OnlyTheTailIsFormattedAfterAppending) {
  test::FormattedRoot doc;
  doc.AddNL(u"first paragraph", 0, 0);
  doc.Format(false);
  const int top = doc.DrawItems[0]->Top, height = doc.DocumentHeight;
  doc.AddNL(u"second", 0, 0);
  doc.Format_(false, false, false, 0, nullptr, true, false, false, false, false);
  ASSERT_EQ(doc.DrawItems.Count(), 2);
  EXPECT_EQ(doc.DrawItems[0]->Top, top);
  EXPECT_EQ(doc.DrawItems[1]->Top, top + doc.DrawItems[0]->Height);
  EXPECT_EQ(doc.DocumentHeight, height + doc.DrawItems[1]->Height);
  EXPECT_EQ(doc.LastItemFormatted, 1);
}

TEST(LineFormat, NormalizeJoinsNeighbourTexts) {
  test::FormattedRoot doc;
  doc.AddNL(u"ab", 0, 0);
  doc.AddNL(u"cd", 0, -1);
  doc.AddNL(u"ef", 1, -1);
  doc.Normalize();
  ASSERT_EQ(doc.ItemCount(), 2);
  EXPECT_EQ(doc.GetItemTextW(0), u"abcd");
}

}  // namespace
}  // namespace richtext
