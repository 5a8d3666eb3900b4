// Painting a formatted RTF document: onto a metafile played into a PDF page
// (text order, one text line per formatted line, no blends, characters not
// glyph indices), onto a bitmap (shading and border where the draw items
// put them, the selection colours), and the marks the options switch on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <filesystem>
#include <string>

#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/metafile_play.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/unicode.h"
#include "tests/richtext/format/formatted_root.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace richtext {
namespace {

using test::FormattedRoot;

const char* kDoc =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue0;}"
    "\\pard Alpha plain paragraph.\\par"
    "\\pard\\qj Bravo justified paragraph that is long enough to wrap across more than one line of the page "
    "so that its words are spread out to both edges of the text area.\\par"
    "\\pard\\cbpat2 Charlie shaded paragraph.\\par"
    "\\pard\\brdrt\\brdrs\\brdrw20\\brdrcf1 Delta bordered paragraph.\\par"
    "\\pard Echo {\\highlight3 highlighted} words.\\par"
    "\\page\\pard Foxtrot after the break.\\par}";

uint32_t PixelAt(const graphics::Bitmap& bmp, int x, int y) {
  const uint8_t* p = bmp.ScanLine(y) + 4 * x;
  return uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);  // 0x00BBGGRR
}

void Load(FormattedRoot& doc, const std::string& rtf) {
  ASSERT_TRUE(doc.LoadRtf(rtf));
  doc.Format(false);
  ASSERT_GT(doc.DrawItems.Count(), 0);
}

graphics::Bitmap PaintBitmap(FormattedRoot& doc, int w, int h, bool printMode, gdi::Rect clip = {},
                             bool forMetafile = false) {
  graphics::Bitmap bmp(w, h);
  {
    auto c = gdi::BitmapCanvas(bmp);
    doc.Sheet().GraphicInterface().FillColorRect(*c, gdi::Rect{0, 0, w, h}, 0xFFFFFF);
    doc.PaintTo(*c, clip, false, false, false, printMode, !printMode, 0, 0, 0, -1, nullptr, nullptr, forMetafile);
  }
  return bmp;
}

// The draw items of the item whose text starts with a word.
int FirstDrawItemOf(FormattedRoot& doc, const std::u16string& word) {
  for (int d = 0; d < doc.DrawItems.Count(); ++d)
    if (doc.RunText(d).rfind(word, 0) == 0) return d;
  return -1;
}

TEST(PaintTo, MetafilePlayedIntoPdfKeepsTextOrderLinesAndCharacters) {
  FormattedRoot doc;
  Load(doc, kDoc);
  graphics::Metafile mf;
  mf.SetWidth(816);
  mf.SetHeight(1056);
  {
    gdi::MetafileCanvas c(mf);
    doc.PaintTo(c, gdi::Rect{}, false, false, false, true, false, 0, 0, 0, -1, nullptr, nullptr, true);
  }
  // No blends and no glyph-index text reach the replay.
  const std::string& emf = mf.EnhancedData();
  int texts = 0;
  for (size_t at = 0; at + 8 <= emf.size();) {
    uint32_t type, size;
    std::memcpy(&type, emf.data() + at, 4);
    std::memcpy(&size, emf.data() + at + 4, 4);
    ASSERT_GE(size, 8u);
    EXPECT_NE(type, uint32_t(gdi::EMR_ALPHABLEND));
    if (type == gdi::EMR_EXTTEXTOUTW && at + 56 <= emf.size()) {
      uint32_t options;
      std::memcpy(&options, emf.data() + at + 52, 4);
      EXPECT_EQ(options & 0x10u, 0u) << "glyph-index text";
      ++texts;
    }
    at += size;
  }
  EXPECT_GT(texts, 5);

  const std::filesystem::path dir = testsupport::MakeTempDir("paint");
  pdfwriter::TgtPDFEngine engine;
  engine.SetMeasurementUnit(docengine::muPixels);
  engine.Preferences().SetOpenAfterCreate(false);
  engine.SetFileName(rtl::FromUtf8((dir / "doc").string()));
  engine.BeginDoc();
  engine.PlayMetafile(0, 0, mf);
  engine.EndDoc();
  const std::filesystem::path pdf = dir / "doc.pdf";
  ASSERT_EQ(testsupport::RunTool("qpdf --check " + pdf.string() + " > /dev/null"), 0);
  ASSERT_EQ(testsupport::RunTool("pdftotext " + pdf.string() + " " + (dir / "t.txt").string()), 0);
  const std::string text = testsupport::ReadFile(dir / "t.txt");
  size_t at = 0;
  for (const char* w : {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "highlighted", "Foxtrot"}) {
    const size_t p = text.find(w, at);
    ASSERT_NE(p, std::string::npos) << w << " in\n" << text;
    at = p;
  }
  // One text line per formatted line.
  ASSERT_EQ(testsupport::RunTool("pdftotext -layout " + pdf.string() + " " + (dir / "l.txt").string()), 0);
  const std::string layout = testsupport::ReadFile(dir / "l.txt");
  int lines = 0;
  size_t s = 0;
  while (s < layout.size()) {
    size_t e = layout.find('\n', s);
    if (e == std::string::npos) e = layout.size();
    if (layout.find_first_not_of(" \f\r", s) < e) ++lines;
    s = e + 1;
  }
  EXPECT_EQ(lines, int(doc.Lines().size())) << layout;
}

TEST(PaintTo, ShadingBorderAndHighlightLieUnderTheirDrawItems) {
  FormattedRoot doc;
  Load(doc, kDoc);
  const graphics::Bitmap bmp = PaintBitmap(doc, 634, 1056, true);
  const TRVDrawLineInfo* shaded = doc.DrawItems[FirstDrawItemOf(doc, u"Charlie")];
  // Blue behind the text, right of it up to the text area's edge, and white above the paragraph.
  EXPECT_EQ(PixelAt(bmp, 600, shaded->Top + shaded->Height / 2), 0xFF0000u);
  EXPECT_EQ(PixelAt(bmp, shaded->Left + 1, shaded->Top + 1), 0xFF0000u);
  EXPECT_EQ(PixelAt(bmp, 600, shaded->Top - 3), 0xFFFFFFu);
  // The red top border runs along the top of the bordered paragraph.
  const TRVDrawLineInfo* bordered = doc.DrawItems[FirstDrawItemOf(doc, u"Delta")];
  bool red = false;
  for (int y = bordered->Top - 6; y <= bordered->Top + 1; ++y)
    if (PixelAt(bmp, 300, y) == 0x0000FFu) red = true;
  EXPECT_TRUE(red);
  EXPECT_NE(PixelAt(bmp, 300, bordered->Top + bordered->Height + 4), 0x0000FFu);
  // The highlight is a yellow text background over exactly its run.
  const TRVDrawLineInfo* hl = doc.DrawItems[FirstDrawItemOf(doc, u"highlighted")];
  EXPECT_EQ(PixelAt(bmp, hl->Left + 1, hl->Top + 1), 0x00FFFFu);
  EXPECT_EQ(PixelAt(bmp, hl->Left + hl->Width + 3, hl->Top + 1), 0xFFFFFFu);
}

TEST(PaintTo, MetafilePlayedOntoABitmapEqualsDirectPainting) {
  FormattedRoot doc;
  Load(doc, kDoc);
  const graphics::Bitmap direct = PaintBitmap(doc, 634, 600, true, {}, true);
  graphics::Metafile mf;
  mf.SetWidth(634);
  mf.SetHeight(600);
  {
    gdi::MetafileCanvas c(mf);
    doc.PaintTo(c, gdi::Rect{}, false, false, false, true, false, 0, 0, 0, -1, nullptr, nullptr, true);
  }
  graphics::Bitmap played(634, 600);
  {
    auto c = gdi::BitmapCanvas(played);
    doc.Sheet().GraphicInterface().FillColorRect(*c, gdi::Rect{0, 0, 634, 600}, 0xFFFFFF);
    ASSERT_TRUE(gdi::PlayEnhMetaFile(c->Handle(), mf.EnhancedData(), gdi::Rect{0, 0, 634, 600}));
  }
  int differ = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 634; ++x)
      if (PixelAt(direct, x, y) != PixelAt(played, x, y)) {
        if (differ < 3) ADD_FAILURE() << "pixel " << x << "," << y;
        ++differ;
      }
  EXPECT_EQ(differ, 0);
}

TEST(PaintTo, SelectionPaintsOnlyTheSelectedCharactersInSelectionColours) {
  FormattedRoot doc;
  Load(doc, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 MMMMMMMMMM\\par}");
  doc.Sheet().SelColor = 0x00FF00;      // green
  doc.Sheet().SelTextColor = 0xFFFFFF;  // white
  const TRVDrawLineInfo* d = doc.DrawItems[0];
  const int charW = d->Width / 10;
  struct Case {
    int from, to;  // selected characters, 1-based, to exclusive
    bool all;
  } cases[] = {{1, 11, false}, {4, 7, false}, {1, 1, true}};
  for (const Case& c : cases) {
    doc.Deselect();
    doc.State &= ~StateBit(rvstCompletelySelected);
    if (c.all) doc.State |= StateBit(rvstCompletelySelected);
    else doc.SetSelectionBounds(0, c.from, 0, c.to);
    const graphics::Bitmap bmp = PaintBitmap(doc, 634, 100, false);
    const int from = c.all ? 1 : c.from, to = c.all ? 11 : c.to;
    for (int k = 1; k <= 10; ++k) {
      // A column near each character's left edge, on the cell's top row, is background.
      const int x = d->Left + (k - 1) * charW + 1;
      const bool sel = k >= from && k < to;
      EXPECT_EQ(PixelAt(bmp, x, d->Top + 1) == 0x00FF00u, sel) << "char " << k << " case " << c.from << "-" << c.to;
    }
  }
  // Print mode shows no selection.
  doc.State &= ~StateBit(rvstCompletelySelected);
  doc.SetSelectionBounds(0, 1, 0, 11);
  const graphics::Bitmap printed = PaintBitmap(doc, 634, 100, true);
  EXPECT_NE(PixelAt(printed, d->Left + 1, d->Top + 1), 0x00FF00u);
}

TEST(PaintTo, PageBreakMarkFollowsTheOptionAndClipPaintsOnlyItsBand) {
  FormattedRoot doc;
  Load(doc, kDoc);
  const int d = FirstDrawItemOf(doc, u"Foxtrot");
  const int y = doc.LineTopOf(d) - 1;
  auto marked = [&](const graphics::Bitmap& bmp) {
    for (int yy = y - 2; yy <= y + 2; ++yy)
      if (PixelAt(bmp, 3, yy) != 0xFFFFFFu) return true;
    return false;
  };
  doc.options &= ~rvoShowPageBreaks;
  EXPECT_FALSE(marked(PaintBitmap(doc, 634, 1056, true)));
  doc.options |= rvoShowPageBreaks;
  EXPECT_TRUE(marked(PaintBitmap(doc, 634, 1056, true)));
  EXPECT_TRUE(marked(PaintBitmap(doc, 634, 1056, false)));

  // A clip around the first line paints nothing of the later paragraphs.
  const TRVDrawLineInfo* first = doc.DrawItems[0];
  const gdi::Rect clip{0, 0, 634, first->Top + first->Height};
  const graphics::Bitmap band = PaintBitmap(doc, 634, 1056, true, clip);
  const TRVDrawLineInfo* shaded = doc.DrawItems[FirstDrawItemOf(doc, u"Charlie")];
  EXPECT_EQ(PixelAt(band, 600, shaded->Top + 1), 0xFFFFFFu);
}

}  // namespace
}  // namespace richtext

namespace richtext {
namespace {

// A layout of many one-line draw items made directly, lines Step pixels
// apart from Top0, over Items paragraphs of the same text.
void BuildLines(test::FormattedRoot& doc, int Items, int LinesPerItem, int64_t Top0, int Step) {
  std::u16string text(size_t(LinesPerItem), u'W');
  for (int i = 0; i < Items; ++i) doc.AddNL(text, 0, 0);
  for (int i = 0; i < Items; ++i) {
    doc.GetItem(i)->DrawItemNo = doc.DrawItems.Count();
    for (int k = 0; k < LinesPerItem; ++k) {
      auto d = std::make_unique<TRVDrawLineInfo>(5, int(Top0 + int64_t(i * LinesPerItem + k) * Step), 12, Step, i,
                                                 true);
      d->Offs = k + 1;
      d->Length = 1;
      d->FromNewPara = k == 0;
      doc.DrawItems.Add(std::move(d));
    }
  }
}

TEST(PaintToHostile, MillionLinesPaintOnlyTheClippedBand) {
  // A thousand shaded paragraphs of a thousand lines, and one plain
  // paragraph of a million lines (no shading to draw, but its lines below
  // the band still end the window).
  struct Case {
    int items, lines;
    TColor shading;
  } cases[] = {{1000, 1000, 0xFF0000}, {1, 1000000, clNone}};
  for (const Case& k : cases) {
    test::FormattedRoot doc;
    doc.Sheet().ParaStyles().ItemOrInvalid(0).Background.Color = k.shading;
    BuildLines(doc, k.items, k.lines, 0, 16);
    ASSERT_EQ(doc.DrawItems.Count(), 1000000);
    graphics::Bitmap bmp(634, 700);
    auto c = gdi::BitmapCanvas(bmp);
    const int top = 500000 * 16;
    // Processor time of this thread, so that a loaded machine does not fail
    // the test; walking the whole list would cost far more than the band.
    const double t0 = testsupport::ThreadSeconds();
    doc.PaintTo(*c, gdi::Rect{0, top, 634, top + 700}, false, false, false, false, true, 0, 0, 0, -1, nullptr,
                nullptr, false);
    const double ms = (testsupport::ThreadSeconds() - t0) * 1000;
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(ms, 500.0) << k.items;
#else
    EXPECT_LT(ms, 100.0) << k.items;
#endif
  }
}

TEST(PaintToHostile, FarAwayDrawItemsNeitherWrapNorSpillOutsideTheClip) {
  test::FormattedRoot doc;
  doc.Sheet().ParaStyles().ItemOrInvalid(0).Background.Color = 0xFF0000;
  const int64_t top0 = (int64_t{1} << 30) - 200;
  BuildLines(doc, 4, 10, top0, 20);
  graphics::Bitmap bmp(634, 300);
  {
    auto c = gdi::BitmapCanvas(bmp);
    doc.Sheet().GraphicInterface().FillColorRect(*c, gdi::Rect{0, 0, 634, 300}, 0xFFFFFF);
    // The band 100..200 of the canvas shows document rows 2^30 - 100 ...
    const int clipTop = int(top0 + 100);
    doc.PaintTo(*c, gdi::Rect{0, clipTop, 634, clipTop + 100}, true, true, false, true, false, 0, 0, 0, -1, nullptr,
                nullptr, false);
  }
  // ... drawn from canvas row 0; nothing lands below the band's height.
  bool inside = false, outside = false;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 634; x += 7) {
      const bool ink = PixelAt(bmp, x, y) != 0xFFFFFFu;
      (y < 100 ? inside : outside) |= ink;
    }
  EXPECT_TRUE(inside);
  EXPECT_FALSE(outside);
}

}  // namespace
}  // namespace richtext

#include "tests/richtext/format/paint_road.h"

namespace richtext {
namespace {

TEST(PaintToPdf, HebrewWordsAllComeBack) {
  test::FormattedRoot doc;
  // "shalom olam tov" in a right-to-left paragraph.
  ASSERT_TRUE(doc.LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\rtlpar "
                          "\\u1513?\\u1500?\\u1493?\\u1501? \\u1506?\\u1493?\\u1500?\\u1501? \\u1496?\\u1493?\\u1489?\\par}"));
  doc.SetTextWidth(624);
  doc.Format(false);
  const std::filesystem::path dir = testsupport::MakeTempDir("hebrew");
  ASSERT_EQ(test::PaintToPdf(doc, dir / "he.pdf"), 1);
  ASSERT_EQ(testsupport::RunTool("pdftotext " + (dir / "he.pdf").string() + " " + (dir / "he.txt").string()), 0);
  const std::string text = testsupport::ReadFile(dir / "he.txt");
  // Poppler may give a word's letters in either direction.
  for (const char* w : {"\u05E9\u05DC\u05D5\u05DD", "\u05E2\u05D5\u05DC\u05DD", "\u05D8\u05D5\u05D1"}) {
    const std::u16string u = rtl::FromUtf8(w);
    const std::string rev = rtl::ToUtf8(std::u16string(u.rbegin(), u.rend()));
    EXPECT_TRUE(text.find(w) != std::string::npos || text.find(rev) != std::string::npos) << w << " in " << text;
  }
}

}  // namespace
}  // namespace richtext

namespace richtext {
namespace {

TEST(PaintTo, EndMarksShowOnScreenOnlyWithTheirAttributes) {
  test::FormattedRoot doc;
  ASSERT_TRUE(doc.LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 plain\\par\\keepn kept\\par}"));
  doc.Format(false);
  doc.options |= rvoShowSpecialCharacters;
  doc.Sheet().SpecialCharactersColor = 0x0000FF;
  // The red columns right of each paragraph's last draw item.
  auto redColumns = [&](const graphics::Bitmap& bmp, int d) {
    const TRVDrawLineInfo* e = doc.DrawItems[d];
    int n = 0;
    for (int x = e->Left + e->Width; x < e->Left + e->Width + 40; ++x)
      for (int y = e->Top; y < e->Top + e->Height; ++y)
        if (PixelAt(bmp, x, y) == 0x0000FFu) {
          ++n;
          break;
        }
    return n;
  };
  const graphics::Bitmap screen = PaintBitmap(doc, 634, 200, false);
  const int plain = redColumns(screen, 0), kept = redColumns(screen, 1);
  EXPECT_GT(plain, 2);
  EXPECT_GT(kept, plain + 2);  // the keep square after the pilcrow
  const graphics::Bitmap printed = PaintBitmap(doc, 634, 200, true);
  EXPECT_EQ(redColumns(printed, 0), 0);
}

}  // namespace
}  // namespace richtext

namespace richtext {
namespace {

// A 10 x 6 picture-like item that prints through a bitmap: a blue square
// in the middle of whatever lies behind it.
class SquareItem : public TRVSimpleRectItemInfo {
 public:
  explicit SquareItem(TCustomRVData* d) : TRVSimpleRectItemInfo(d) { StyleNo = rvsnPicture; }
  std::unique_ptr<TCustomRVItemInfo> NewInstance(TCustomRVData* d) const override {
    return std::make_unique<SquareItem>(d);
  }
  int GetImageWidth(TRVStyle*) const override { return 10; }
  int GetImageHeight(TRVStyle*) const override { return 6; }
  void OnDocWidthChange(int, TRVDrawLineInfo& dli, bool, gdi::Canvas&, TCustomRVData*, const TRVScreenAndDevice*,
                        int& HShift, int& Desc, bool, bool, bool) override {
    dli.SetSize(10, 6);
    HShift = 0;
    Desc = 0;
  }
  bool PrintToBitmap(graphics::Bitmap& Bkgnd, bool, TCustomRVData*, int, int, TRVColorMode) override {
    for (int y = 2; y < 4; ++y)
      for (int x = 4; x < 6; ++x) {
        uint8_t* p = Bkgnd.ScanLine(y) + 4 * x;
        p[0] = 255, p[1] = 0, p[2] = 0;
      }
    return true;
  }
};

TEST(PaintTo, PrintedItemsGoThroughABitmapOverTheParagraphShading) {
  test::FormattedRoot doc;
  ASSERT_TRUE(doc.LoadRtf("{\\rtf1\\ansi{\\colortbl;\\red0\\green255\\blue0;}{\\fonttbl{\\f0 Arial;}}\\f0\\cbpat1 A\\par}"));
  auto item = std::make_unique<SquareItem>(&doc);
  item->ParaNo = doc.GetItem(0)->ParaNo;
  doc.AddItem(u"", std::move(item));
  doc.Format(false);
  const int d = doc.FindDrawItemByItem(1);
  ASSERT_GE(d, 0);
  const TRVDrawLineInfo* e = doc.DrawItems[d];
  const graphics::Bitmap bmp = PaintBitmap(doc, 634, 100, true);
  EXPECT_EQ(PixelAt(bmp, e->Left + 4, e->Top + 2), 0xFF0000u);  // the item's own drawing
  EXPECT_EQ(PixelAt(bmp, e->Left + 1, e->Top + 1), 0x00FF00u);  // the shading behind it, not white
}

}  // namespace
}  // namespace richtext

namespace richtext {
namespace {

class TurnedRoot : public test::FormattedRoot {
 public:
  TRVDocRotation GetRotation() override { return rvrot180; }
};

TEST(PaintTo, RotatedContentIgnoresTheClipForItsDrawItems) {
  TurnedRoot doc;
  ASSERT_TRUE(doc.LoadRtf(kDoc));
  doc.Format(false);
  const TRVDrawLineInfo* first = doc.DrawItems[0];
  // The caller turns the canvas; unturned, the far paragraph still lands where its draw items say.
  const graphics::Bitmap bmp = PaintBitmap(doc, 634, 1056, true, gdi::Rect{0, 0, 634, first->Top + first->Height});
  const TRVDrawLineInfo* shaded = doc.DrawItems[FirstDrawItemOf(doc, u"Charlie")];
  EXPECT_EQ(PixelAt(bmp, 600, shaded->Top + 1), 0xFF0000u);
}

}  // namespace
}  // namespace richtext


namespace richtext {
namespace {

// Files built to exhaust the reader and the import, taken on through the
// whole road: what loads (fully or with an error code) is formatted and
// painted into a PDF in bounded time, and the PDF is sound.
TEST(PaintToHostile, HostileFilesFormatAndPaintInTime) {
  auto repeat = [](const std::string& unit, int n) {
    std::string out;
    out.reserve(unit.size() * size_t(n));
    for (int i = 0; i < n; ++i) out += unit;
    return out;
  };
  std::string cells;
  for (int i = 0; i < 5000; ++i) cells += "\\cellx" + std::to_string(i * 10);
  std::string bookmarks = "{\\rtf1 ";
  for (int i = 0; i < 50000; ++i) bookmarks += "{\\*\\bkmkstart b" + std::to_string(i) + "}p\\par ";
  bookmarks += "}";
  const struct {
    const char* name;
    std::string rtf;
  } cases[] = {
      {"deep nesting", std::string(1000000, '{') + "x"},
      {"cells then nesting", "{\\rtf1\\trowd" + cells + std::string(100000, '{') + "x"},
      {"long control word", "{\\rtf1 a\\" + std::string(10 << 20, 'k') + " b}"},
      {"unknown words", "{\\rtf1 a" + repeat("\\zq ", 1000000) + "b}"},
      {"huge picture", "{\\rtf1 a{\\pict\\picw2147483647\\pich2147483647\\bin2147483647 x}}"},
      {"cell groups", "{\\rtf1\\trowd" + cells + repeat("{\\clvmgf}", 200000) + "x}"},
      {"empty definitions", "{\\rtf1{\\fonttbl" + repeat("{\\f1}", 100000) + "}{\\stylesheet" + repeat("{}", 100000) +
                                "}{\\*\\listtable" + repeat("{\\list{\\listlevel}}", 100000) + "}x}"},
      {"alternating bold", "{\\rtf1 " + repeat("ab\\b0 ", 500000) + "}"},
      {"extreme values", "{\\rtf1 {\\fs2147483647 a}{\\fs-100 b}\\pard\\li2147483647\\ri-2147483647\\sb2147483647 "
                         "{\\expndtw-2147483647 c}{\\up2147483647 d}\\par}"},
      {"a bookmark per paragraph", bookmarks},
      {"huge hyperlink", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://example.com/" + std::string(10 << 20, 'a') +
                             "\"}{\\fldrslt x}}}"},
  };
  // Format and paint, not the reading: the checked build runs about ten times slower.
#if defined(__SANITIZE_ADDRESS__)
  constexpr double kLimit = 30;
#else
  constexpr double kLimit = 2;
#endif
  const std::filesystem::path dir = testsupport::MakeTempDir("hostile");
  for (const auto& c : cases) {
    test::FormattedRoot doc;
    doc.SetTextWidth(624);
    rtl::MemoryStream s(c.rtf);
    doc.LoadRTFFromStream(s);
    const double t0 = testsupport::ThreadSeconds();
    doc.Format(false);
    const std::filesystem::path pdf = dir / "out.pdf";
    EXPECT_GE(test::PaintToPdf(doc, pdf), 1) << c.name;
    EXPECT_LT(testsupport::ThreadSeconds() - t0, kLimit) << c.name;
    EXPECT_EQ(testsupport::RunTool("qpdf --check " + pdf.string()), 0) << c.name;
  }
}

}  // namespace
}  // namespace richtext

namespace richtext {
namespace {

// A non-text item that fills its box with one colour: a floating box, a
// placeholder or a plain object.
class BoxItem : public TRVSimpleRectItemInfo {
 public:
  BoxItem(TCustomRVData* d, uint32_t colour, bool floating, bool placeholder)
      : TRVSimpleRectItemInfo(d), colour_(colour), floating_(floating), placeholder_(placeholder) {
    StyleNo = rvsnPicture;
  }
  std::unique_ptr<TCustomRVItemInfo> NewInstance(TCustomRVData* d) const override {
    return std::make_unique<BoxItem>(d, colour_, floating_, placeholder_);
  }
  bool GetBoolValue(TRVItemBoolProperty Prop) const override {
    if (Prop == rvbpFloating) return floating_;
    if (Prop == rvbpPlaceholder) return placeholder_;
    return TRVSimpleRectItemInfo::GetBoolValue(Prop);
  }
  void Paint(int X, int Y, gdi::Canvas& Canvas, TRVItemDrawStates, TRVDrawLineInfo& dli, TCustomRVData* RVData,
             bool) override {
    RVData->GetRVStyle()->GraphicInterface().FillColorRect(
        Canvas, gdi::Rect{X, Y, X + dli.GetObjectWidth(), Y + dli.GetObjectHeight()}, colour_);
  }

 private:
  uint32_t colour_;
  bool floating_, placeholder_;
};

void AddBox(test::FormattedRoot& doc, uint32_t colour, bool floating, bool placeholder) {
  auto item = std::make_unique<BoxItem>(&doc, colour, floating, placeholder);
  item->ParaNo = 0;
  item->SetSameAsPrev(doc.ItemCount() > 0);
  doc.AddItem(u"", std::move(item));
}

void AddDrawItem(test::FormattedRoot& doc, std::unique_ptr<TRVDrawLineInfo> d) {
  if (doc.GetItem(d->ItemNo)->DrawItemNo < 0 || doc.DrawItems.Count() == 0 ||
      doc.DrawItems[doc.DrawItems.Count() - 1]->ItemNo != d->ItemNo)
    doc.GetItem(d->ItemNo)->DrawItemNo = doc.DrawItems.Count();
  doc.DrawItems.Add(std::move(d));
}

// One line of text with a blue box 50 x 300 at x 400 anchored at x 40 of
// it, then ten one-letter lines 20 px apart placed beside the box.
void BuildFloatingBox(test::FormattedRoot& doc) {
  doc.AddNL(u"WWWWWWWWWW", 0, 0);
  AddBox(doc, 0xFF0000, true, false);
  doc.AddNL(u"WWWWWWWWWW", 0, -1);
  auto first = std::make_unique<TRVDrawLineInfo>(5, 0, 12, 20, 0, true);
  first->Offs = 1, first->Length = 10, first->FromNewPara = true;
  AddDrawItem(doc, std::move(first));
  auto box = std::make_unique<TRVFloatingDrawLineInfo>(40, 0, 0, 20, 1, false);
  box->FloatLeft = 400, box->FloatTop = 0, box->FloatWidth = 50, box->FloatHeight = 300;
  AddDrawItem(doc, std::move(box));
  for (int k = 0; k < 10; ++k) {
    auto d = std::make_unique<TRVDrawLineInfo>(5, 20 * (k + 1), 12, 20, 2, true);
    d->Offs = k + 1, d->Length = 1, d->FloatingAboveUsed = true;
    AddDrawItem(doc, std::move(d));
  }
  doc.DocumentHeight = 220;
}

TEST(PaintTo, FloatingBoxAnchoredAboveTheBandAndItsAnchorLine) {
  test::FormattedRoot doc;
  BuildFloatingBox(doc);
  doc.Sheet().FloatingLineColor = 0x00FF00;
  doc.FActiveItem = doc.GetItem(1);
  // A band well below the anchor's line still shows the box reaching into it.
  graphics::Bitmap band(634, 100);
  {
    auto c = gdi::BitmapCanvas(band);
    doc.Sheet().GraphicInterface().FillColorRect(*c, gdi::Rect{0, 0, 634, 100}, 0xFFFFFF);
    doc.PaintTo(*c, gdi::Rect{0, 200, 634, 300}, false, false, false, false, true, 0, 0, 0, -1, nullptr, nullptr,
                false);
  }
  EXPECT_EQ(PixelAt(band, 420, 50), 0xFF0000u);
  EXPECT_EQ(PixelAt(band, 460, 50), 0xFFFFFFu);
  // The anchor line (at x 40 over the anchor's line) and the connector to the
  // box's nearest corner show on screen for the active item or with special
  // characters, never in print.
  struct Case {
    bool active, special, print, anchor;
  } cases[] = {{true, false, false, true}, {false, true, false, true}, {false, false, false, false},
               {true, true, true, false}};
  for (const Case& c : cases) {
    doc.FActiveItem = c.active ? doc.GetItem(1) : nullptr;
    doc.options = c.special ? (doc.options | rvoShowSpecialCharacters) : (doc.options & ~rvoShowSpecialCharacters);
    const graphics::Bitmap bmp = PaintBitmap(doc, 634, 320, c.print);
    bool line = false;  // the box's end mark may cover part of it
    for (int y = 0; y < 20; ++y) line |= PixelAt(bmp, 40, y) == 0x00FF00u;
    EXPECT_EQ(line, c.anchor) << c.active << c.special << c.print;
    EXPECT_EQ(PixelAt(bmp, 200, 0) == 0x00FF00u, c.anchor) << c.active << c.special << c.print;
    EXPECT_EQ(PixelAt(bmp, 420, 150), 0xFF0000u);
  }
  // The box's coordinates: its own rectangle, or its anchor's place.
  gdi::Rect r{};
  ASSERT_TRUE(doc.GetItemCoordsAbsRoot(1, 0, true, r));
  EXPECT_EQ(r, (gdi::Rect{400, 0, 450, 300}));
  ASSERT_TRUE(doc.GetItemCoordsAbsRoot(1, 0, false, r));
  EXPECT_EQ(r, (gdi::Rect{40, 0, 40, 20}));
  EXPECT_FALSE(doc.GetItemCoordsAbsRoot(1, 1, false, r));  // the next draw item is another item's
  ASSERT_TRUE(doc.GetItemCoordsAbsRoot(2, 9, false, r));
  EXPECT_EQ(r, (gdi::Rect{5, 200, 17, 220}));
  EXPECT_FALSE(doc.GetItemCoordsAbsRoot(2, 10, false, r));
}

TEST(PaintTo, PlaceholdersPaintLastAndOnlyWhenShown) {
  test::FormattedRoot doc;
  AddBox(doc, 0x0000FF, false, true);   // a red placeholder
  AddBox(doc, 0x00FF00, false, false);  // a green object over the same place
  for (int i = 0; i < 2; ++i) {
    auto d = std::make_unique<TRVDrawLineInfo>(5, 0, 30, 20, i, i == 0);
    d->FromNewPara = i == 0;
    AddDrawItem(doc, std::move(d));
  }
  doc.DocumentHeight = 20;
  struct Case {
    bool special, active, print;
    uint32_t seen;
  } cases[] = {{false, false, false, 0x00FF00u},
               {true, false, false, 0x0000FFu},
               {false, true, false, 0x0000FFu},
               {true, true, true, 0x00FF00u}};
  for (const Case& c : cases) {
    doc.FActiveItem = c.active ? doc.GetItem(0) : nullptr;
    doc.options = c.special ? (doc.options | rvoShowSpecialCharacters) : (doc.options & ~rvoShowSpecialCharacters);
    EXPECT_EQ(PixelAt(PaintBitmap(doc, 100, 40, c.print), 20, 10), c.seen) << c.special << c.active << c.print;
  }
}

TEST(PaintTo, PartlySelectedRunFillsTheLineBandOverItsCharactersOnly) {
  FormattedRoot doc;
  // A big letter makes the line higher than the small run.
  Load(doc, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0{\\fs20 MMMMMMMMMM}{\\fs96 B}\\par}");
  doc.Sheet().SelectionStyle = rvssLines;
  doc.Sheet().SelColor = 0x00FF00;
  const TRVDrawLineInfo* d = doc.DrawItems[0];
  const int y = doc.LineTopOf(0) + 1;
  ASSERT_LT(y, d->Top);
  const int charW = d->Width / 10;
  doc.SetSelectionBounds(0, 4, 0, 7);  // characters 4 to 6
  const graphics::Bitmap bmp = PaintBitmap(doc, 634, 200, false);
  for (int k = 1; k <= 10; ++k) {
    const int x = d->Left + (k - 1) * charW + charW / 2;
    EXPECT_EQ(PixelAt(bmp, x, y) == 0x00FF00u, k >= 4 && k <= 6) << "char " << k;
  }
}

class LinkHost : public TRVViewHost {
 public:
  void DrawHyperlink(TCustomRVFormattedData*, int ItemNo, const gdi::Rect& R) override {
    links.push_back({ItemNo, R});
  }
  std::vector<std::pair<int, gdi::Rect>> links;
};

TEST(PaintTo, HyperlinkDrawItemsAreToldToTheHost) {
  FormattedRoot doc;
  Load(doc, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 before "
            "{\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt the link}} after\\par}");
  LinkHost host;
  doc.ViewHost = &host;
  PaintBitmap(doc, 634, 100, true);
  std::vector<std::pair<int, gdi::Rect>> expected;
  for (int i = 0; i < doc.DrawItems.Count(); ++i) {
    const TRVDrawLineInfo* d = doc.DrawItems[i];
    if (doc.GetItem(d->ItemNo)->GetBoolValueEx(rvbpJump, &doc.Sheet()))
      expected.push_back({d->ItemNo, gdi::Rect{d->Left, d->Top, d->Left + d->Width, d->Top + d->Height}});
  }
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_EQ(host.links, expected);
}

}  // namespace
}  // namespace richtext
