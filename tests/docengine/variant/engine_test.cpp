#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docengine/settings.h"
#include "docengine/variant/document_engine.h"
#include "docengine/variant/items.h"
#include "docengine/variant/plain_sheet.h"
#include "docengine/variant/settings.h"
#include "docengine/wide_strings.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/docengine/recording_engine.h"

namespace variant {
namespace {

using docengine::TgtRect;
using docengine::testing::RecordingEngine;

// The recording engine under the second engine's rules, on the test page
// (content band (10, 70)-(770, 500), footer band 500-560) in 12 pt Arial.
class Engine : public EngineRules<RecordingEngine> {
 public:
  Engine() {
    UseTestPage();
    Font().SetName(u"Arial");
    Font().SetSize(12);
    Preferences().SetShowSetupDialog(false);
  }
  double LineHeight() { return GetTextSize(u"W", Font()).cy; }
  void SetOffset(double y) { FCurrentOffsetY = y; }
  // Wraps as a paragraph of the given width does.
  int Wrap(const std::u16string& text, docengine::TWideStrings& lines, double width) {
    return WrapTextWide(text, lines, Font(), false, width, width);
  }
  using EngineRules::EncodeBitmapAsImage;
  using EngineRules::FindHyperlink;
  using EngineRules::GetImageItemBitmap;
  using EngineRules::WrapText;

 protected:
  // These tests look at where recordings land, not at what they draw.
  std::unique_ptr<docengine::TgtMetafileReplayer> CreateMetafileProcessor() override {
    return RecordingEngine::CreateMetafileProcessor();
  }
};

// "w0 w1 ... w<n-1> " as one text.
std::u16string Words(int from, int to) {
  std::u16string text;
  for (int i = from; i < to; ++i) text += u"w" + rtl::FromUtf8(std::to_string(i)) + u" ";
  return text;
}

std::u16string Joined(const docengine::TWideStrings& lines, int from, int to) {
  std::u16string all;
  for (int i = from; i < to; ++i) all += lines.GetString(i);
  return all;
}

graphics::Metafile Recording(int width, int height) {
  graphics::Metafile m;
  m.SetWidth(width);
  m.SetHeight(height);
  gdi::MetafileCanvas canvas(m);
  canvas.MoveTo(0, 0);
  canvas.LineTo(width, height);
  canvas.Finish();
  return m;
}

TEST(VariantEngine, RunsTheConversionFrameworksCallOrder) {
  Engine e;
  e.SetMeasurementUnit(docengine::muPixels);
  e.SetInputXRes(96);
  e.SetInputYRes(96);
  e.Preferences().SetShowSetupDialog(false);
  e.Preferences().SetOpenAfterCreate(false);
  e.Preferences().SetUseImagesAsResources(false);
  e.Page().SetTopMargin(0);
  e.Page().SetLeftMargin(0);
  e.Page().SetHeaderHeight(0);
  const int sizes[][2] = {{816, 1056}, {1123, 794}};
  for (int p = 0; p < 2; ++p) {
    e.Page().SetPaperSize(TgtPaperSize::Custom);
    e.Page().SetHeight(sizes[p][1]);
    e.Page().SetWidth(sizes[p][0]);
    if (p == 0) {
      e.BeginDoc();
    } else {
      e.NewPage();
    }
    e.PlayMetafile(Recording(sizes[p][0] / 2, sizes[p][1] / 2));
  }
  e.EndDoc();
  // Each page's metafile lands at the band origin; then the page's own
  // recording, of the page's size, is replayed, and the pages are written in order.
  EXPECT_EQ(e.Lines("Replay"), (std::vector<std::string>{"Replay p1 at 0,0 408x528", "Replay p1 at 0,0 816x1056",
                                                          "Replay p2 at 0,0 561x397", "Replay p2 at 0,0 1123x794"}));
  EXPECT_EQ(e.Lines("StartPage"), (std::vector<std::string>{"StartPage p1", "StartPage p2"}));

  // Pixel input of twice the screen's resolution, on an output that does not
  // take input resolutions itself: a copy sized to the page as the screen
  // measures it is replayed.
  Engine twice;
  twice.SetInputXRes(192);
  twice.SetInputYRes(192);
  twice.BeginDoc();
  twice.PlayMetafile(Recording(800, 600));
  EXPECT_EQ(twice.Lines("Replay"), std::vector<std::string>{"Replay p1 at 20,140 400x300"});
  twice.AbandonDoc();
}

TEST(VariantEngine, DrawingCallsOutsideTheBandAddNothing) {
  graphics::Bitmap picture(4, 4);
  struct Case {
    const char* what;
    std::function<void(Engine&)> call;
    size_t items;
  };
  const Case cases[] = {
      {"TextOut left of the band", [](Engine& e) { e.TextOut(-1, 0, u"x"); }, 0},
      {"TextOut at the band's left edge", [](Engine& e) { e.TextOut(0, 0, u"x"); }, 1},
      {"TextOut at the band's bottom edge", [](Engine& e) { e.TextOut(0, 430, u"x"); }, 0},
      {"TextOut just above it", [](Engine& e) { e.TextOut(0, 429, u"x"); }, 1},
      {"TextOut right of the band", [](Engine& e) { e.TextOut(760, 0, u"x"); }, 0},
      {"wrapped TextOut", [](Engine& e) { e.TextOut(0, -1, u"x y", true); }, 0},
      {"TextRect", [](Engine& e) { e.TextRect(TgtRect{-5, 0, 50, 50}, 0, 0, u"x"); }, 0},
      {"TextBox", [](Engine& e) { e.TextBox(TgtRect{0, 430, 50, 450}, u"x", docengine::haLeft, docengine::vaTop); }, 0},
      {"HTMLTextOut", [](Engine& e) { e.HTMLTextOut(-1, 0, u"a<B>b</B>"); }, 0},
      {"DrawImage", [&picture](Engine& e) { e.DrawImage(-1, 0, picture); }, 0},
      {"DrawImage into a rectangle", [&picture](Engine& e) { e.DrawImage(TgtRect{0, 0, 4, 4}, picture); }, 1},
      // Shapes are not tested against the band.
      {"Line", [](Engine& e) { e.Line(-50, -50, -10, -10); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    e.BeginDoc();
    c.call(e);
    EXPECT_EQ(e.CurrentDocumentItems()->size(), c.items);
    e.EndDoc();
  }

  // A refused picture stays registered; an HTML run past the band's right
  // edge is dropped and takes no room.
  Engine e;
  e.BeginDoc();
  e.DrawImage(-1, 0, picture);
  EXPECT_EQ(e.ImageResourceCount(), 1u);
  e.HTMLTextOut(0, 0, u"a<B>" + std::u16string(200, u'm') + u"</B>c<I>d</I>");
  const auto texts = e.Items<docengine::TgtTextItem>();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1]->Lines().GetString(0).size(), 200u);
  e.EndDoc();
}

TEST(VariantEngine, TextItemsCarryNoWidthsAndWrappedLinesKeepTheirX) {
  Engine e;
  e.BeginDoc();
  e.TextOut(100, 0, Words(0, 60), true);
  const auto items = e.Items<docengine::TgtTextItem>();
  ASSERT_GT(items.size(), 2u);
  for (const auto* item : items) {
    EXPECT_EQ(item->FX, 110);
    EXPECT_EQ(item->FWidthOfTheText, -1);
    EXPECT_EQ(item->FCenterAndRightAlignTextPos, docengine::TPoint{});
  }
  e.EndDoc();
}

TEST(VariantEngine, TableBelowTheBandStartsNothing) {
  Engine e;
  e.BeginDoc();
  EXPECT_EQ(e.BeginTable(0, 430, 2), nullptr);
  EXPECT_EQ(e.NewRow(20), -1);
  e.TextOut(0, u"cell");
  e.EndTable();
  EXPECT_TRUE(e.TableRowsOnPage().empty());
  EXPECT_EQ(e.PageCount(), 1);
  EXPECT_NE(e.BeginTable(0, 0, 2), nullptr);
  e.EndDoc();
}

TEST(VariantEngine, ParagraphBelowTheBandBeginsPagesUntilInside) {
  Engine e;
  e.BeginDoc();
  e.SetOffset(900);
  e.BeginPara();
  // 970 is 470 below the bottom (500): 540 on page 2, still below; 110 on page 3.
  ASSERT_NE(e.ParagraphItem(), nullptr);
  EXPECT_EQ(e.PageCount(), 3);
  EXPECT_EQ(e.ParagraphItem()->FY, 110);
  EXPECT_EQ(e.ParagraphItem()->FX, 10);
  e.EndDoc();

  // Margins larger than the page: one page begun, no paragraph, no loop.
  Engine tight;
  tight.Page().SetTopMargin(400);
  tight.Page().SetBottomMargin(400);
  tight.BeginDoc();
  tight.BeginPara();
  EXPECT_EQ(tight.ParagraphItem(), nullptr);
  EXPECT_EQ(tight.PageCount(), 2);
  EXPECT_EQ(tight.TextOut(u"text"), 0);
  tight.EndPara();
  tight.EndDoc();
}

TEST(VariantEngine, ParagraphAnswersItsFreeHeightInTheUnit) {
  Engine e;
  e.BeginDoc();
  const double h = e.LineHeight();
  e.SetMeasurementUnit(docengine::muInches);
  e.BeginPara();
  EXPECT_DOUBLE_EQ(e.TextOut(u"one line"), (430 - h) / 96);
  e.EndPara();
  EXPECT_EQ(e.ParagraphItem(), nullptr);
  e.BeginPara();  // below the first one's line
  EXPECT_EQ(e.ParagraphItem()->FY, 70 + h);
  EXPECT_DOUBLE_EQ(e.TextOut(u"two"), (430 - 2 * h) / 96);
  e.EndDoc();
  EXPECT_EQ(e.Lines("Text "), std::vector<std::string>{"Text content p1 10,70 'one line'"});
}

TEST(VariantEngine, FooterOverflowDropsItsLines) {
  Engine e;
  e.BeginDoc();
  e.BeginFooter();
  e.BeginPara();
  EXPECT_EQ(e.TextOut(Words(0, 200)), -1);
  const TgtParagraphItem& para = *e.ParagraphItem();
  ASSERT_EQ(e.ParagraphContinuations().size(), 1u);
  EXPECT_EQ(e.ParagraphContinuations()[0]->Lines().Count(), 0);
  // What is left fits the footer's 60 pixels (the overflow rounded up).
  EXPECT_LE(para.Lines().Count() * e.LineHeight(), 60);
  EXPECT_GT((para.Lines().Count() + 1) * e.LineHeight(), 60);
  e.EndPara();
  e.EndFooter();
  EXPECT_EQ(e.PageCount(), 1);  // an empty continuation makes no page
  e.EndDoc();
}

TEST(VariantEngine, OverflowsMoveTheLastLinesIntoContinuations) {
  Engine e;
  e.BeginDoc();
  const double h = e.LineHeight();
  e.BeginPara();
  const double width = e.ParagraphItem()->FWidth;
  // First overflow: the last n lines of the paragraph move.
  const std::u16string first = Words(0, 600);
  docengine::TWideStrings all;
  e.Wrap(first, all, width);
  const int lines = all.Count();
  const int n = static_cast<int>(std::ceil((lines * h - 430) / h));
  ASSERT_GT(n, 0);
  e.TextOut(first);
  ASSERT_EQ(e.ParagraphContinuations().size(), 1u) << lines;
  const TgtParagraphItem& c0 = *e.ParagraphContinuations()[0];
  EXPECT_EQ(e.ParagraphItem()->Lines().Count(), lines - n);
  EXPECT_EQ(Joined(c0.Lines(), 0, c0.Lines().Count()), Joined(all, lines - n, lines));
  EXPECT_EQ(c0.FY, 70);

  // Second overflow, out of the continuation: its last n + 1 lines move.
  const std::u16string second = Words(600, 1230);
  docengine::TWideStrings grown;
  for (int i = 0; i < c0.Lines().Count(); ++i) grown.Add(c0.Lines().GetString(i));
  e.Wrap(second, grown, width);
  const int m = grown.Count();
  const int n2 = static_cast<int>(std::ceil((m * h - 430) / h));
  ASSERT_LT(n2 + 1, m - 1) << m;
  const double left = e.TextOut(second);
  ASSERT_EQ(e.ParagraphContinuations().size(), 2u) << m;
  const TgtParagraphItem& c1 = *e.ParagraphContinuations()[1];
  EXPECT_EQ(c0.Lines().Count(), m - (n2 + 1));
  EXPECT_EQ(Joined(c1.Lines(), 0, c1.Lines().Count()), Joined(grown, m - (n2 + 1), m));
  EXPECT_DOUBLE_EQ(left, 430 - c1.Lines().Count() * h);

  // Each continuation with lines gets a page of its own; the text reads in order.
  e.EndPara();
  EXPECT_EQ(e.PageCount(), 3);
  e.EndDoc();
  std::string drawn;
  for (const std::string& line : e.Lines("Text ")) {
    const size_t open = line.find('\'');
    drawn += line.substr(open + 1, line.rfind('\'') - open - 1);
  }
  EXPECT_EQ(drawn, rtl::ToUtf8(first + second));
}

TEST(VariantEngine, ContinuationsWrapTheirLinesInTheirOwnFont) {
  Engine e;
  e.BeginDoc();
  e.BeginPara();
  e.Font().SetSize(24);  // continuations take the engine's font as it is now
  e.TextOut(Words(0, 800));
  ASSERT_FALSE(e.ParagraphContinuations().empty());
  const TgtParagraphItem& c0 = *e.ParagraphContinuations()[0];
  EXPECT_EQ(c0.Font().Size(), 24);
  for (int i = 0; i < c0.Lines().Count(); ++i)
    EXPECT_LE(e.GetTextSize(c0.Lines().GetString(i), c0.Font()).cx, c0.FWidth) << i;
  e.EndDoc();
}

TEST(VariantEngine, ParagraphItemsHoldTheirOwnCopies) {
  TgtParagraphItem item;
  graphics::Font font;
  font.SetName(u"Arial");
  item.SetFont(font);
  font.SetName(u"Courier New");
  EXPECT_EQ(item.Font().Name(), u"Arial");
  docengine::TgtTextFormatting formatting;
  formatting.SetLeftIndent(5);
  item.SetSettings(formatting);
  formatting.SetLeftIndent(9);
  EXPECT_EQ(item.Settings().NativeLeftIndent(), 5);
}

TEST(VariantEngine, PageSizesAndFileNames) {
  Engine e;
  TgtPageSettings& page = e.Page();
  page.SetPaperSize(TgtPaperSize::A4);
  page.SetWidth(100);
  page.SetHeight(100);
  EXPECT_NEAR(page.NativeWidth(), 8.2677 * 96, 1e-9);
  EXPECT_NEAR(page.NativeHeight(), 11.6929 * 96, 1e-9);
  page.SetOrientation(docengine::poLandscape);
  EXPECT_NEAR(page.NativeWidth(), 11.6929 * 96, 1e-9);
  EXPECT_NEAR(page.NativeHeight(), 8.2677 * 96, 1e-9);
  page.SetPaperSize(TgtPaperSize::Custom);
  page.SetWidth(100);
  EXPECT_EQ(page.NativeWidth(), 100);

  e.SetFileExtension(u"pdf");
  e.SetFileName(u"out/x.PDF");
  EXPECT_EQ(e.FileName(), u"out/x");
  e.SetFileName(u"x.txt");
  EXPECT_EQ(e.FileName(), u"x.txt");
}

TEST(VariantEngine, ImageResourcesFollowThePreferences) {
  graphics::Bitmap picture(8, 8);
  picture.Fill(0x336699);
  {
    Engine e;  // reusable images, preference off: every drawing its own resource
    e.SetCaps({docengine::ckText, docengine::ckImage, docengine::ckImageReusable});
    e.Preferences().SetUseImagesAsResources(false);
    e.BeginDoc();
    e.DrawImage(0, 0, picture);
    e.DrawImage(0, 0, picture);
    ASSERT_EQ(e.ImageResourceCount(), 2u);
    for (auto* hash : e.ImageHashes()) EXPECT_EQ(hash->FHashValue, (std::array<uint8_t, 16>{}));
    e.EndDoc();
  }
  {
    Engine e;
    e.SetCaps({docengine::ckText, docengine::ckImage, docengine::ckImageReusable});
    e.Preferences().SetUseImagesAsResources(true);
    e.BeginDoc();
    e.DrawImage(0, 0, picture);
    e.DrawImage(0, 0, picture);
    EXPECT_EQ(e.ImageResourceCount(), 1u);
    EXPECT_EQ(e.Items<docengine::TgtImageItem>()[1]->FIndexNo, 0);
    e.EndDoc();
  }
}

TEST(VariantEngine, StreamResourcesGoWithTheirPage) {
  Engine e;
  e.SetCaps({docengine::ckText, docengine::ckImage, docengine::ckImageReusable});
  e.Preferences().SetUseImagesAsResources(true);
  e.Preferences().SetProcessAfterEachPage(true);
  graphics::Bitmap b(4, 4, graphics::pf24bit);
  auto stream = std::make_unique<rtl::MemoryStream>(graphics::EncodeJpeg(b, 80, false));
  e.BeginDoc();
  e.DrawJPEGDirect(TgtRect{0, 0, 4, 4}, 4, 4, *stream);
  e.DrawJPEGDirect(TgtRect{0, 0, 4, 4}, 4, 4, *stream);
  EXPECT_EQ(e.ImageResourceCount(), 1u);  // equal streams on one page are one resource
  e.NewPage();
  // Page 1 is written: its stream left the list and the caller may free it.
  EXPECT_EQ(e.ImageResources()[0].Stream, nullptr);
  EXPECT_EQ(e.ImageHashes()[0], nullptr);
  stream.reset();
  rtl::MemoryStream again(graphics::EncodeJpeg(b, 80, false));
  e.DrawJPEGDirect(TgtRect{0, 0, 4, 4}, 4, 4, again);
  EXPECT_EQ(e.ImageResourceCount(), 2u);  // no match with the released one
  e.EndDoc();
}

TEST(VariantEngine, TextIsMeasuredAsAnsiText) {
  Engine e;
  const graphics::Font& f = e.Font();
  const docengine::TSize blank = docengine::GetTextExtent(u" ", f);
  EXPECT_EQ(e.GetTextSize(u"", f).cx, 1);
  EXPECT_EQ(e.GetTextSize(u"", f).cy, blank.cy);
  EXPECT_EQ(e.GetTextSize(u"abc\r\n", f).cx, e.GetTextSize(u"abc", f).cx);
  EXPECT_EQ(e.GetTextSize(u"abc\r\n\r\n", f).cx, docengine::GetTextExtent(u"abc\r\n", f).cx);
  EXPECT_EQ(e.GetTextSize(u"a\u4E2D\u0141", f).cx, e.GetTextSize(u"a??", f).cx);
  EXPECT_EQ(e.GetTextSize(u"\u00E9\u20AC", f).cx, docengine::GetTextExtent(u"\u00E9\u20AC", f).cx);

  // Rotated text wraps at its full width.
  Engine wrapping;
  wrapping.BeginDoc();
  wrapping.SetTextRotation(60);
  rtl::StringList lines;
  wrapping.WrapText(Words(0, 40), lines, f, false, 200, 200);
  EXPECT_GT(lines.Count(), 2);
  for (int i = 0; i < lines.Count(); ++i) EXPECT_LE(wrapping.GetTextSize(lines.Strings(i), f).cx, 200);
  wrapping.EndDoc();
}

TEST(VariantEngine, BitmapsBecomeGifOrJpeg) {
  Engine e;
  graphics::Bitmap row(5, 1, graphics::pf24bit);
  row.Fill(0x00FF00);
  const std::string gif = e.EncodeBitmapAsImage(row, false, 75)->Bytes();
  EXPECT_EQ(gif.substr(0, 4), "GIF8");
  rtl::MemoryStream jpegData(e.EncodeBitmapAsImage(row, true, 75)->Bytes());
  graphics::JpegImage jpeg;
  jpeg.LoadFromStream(jpegData);
  EXPECT_EQ(jpeg.Width(), 5);
  EXPECT_EQ(jpeg.Height(), 2);
  EXPECT_EQ(e.EncodeBitmapAsImage(row, docengine::ifBMP, 75)->Bytes().substr(0, 4), "GIF8");
}

TEST(VariantEngine, StretchedPicturesFitThePage) {
  Engine e;
  e.SetCaps({docengine::ckText, docengine::ckImage, docengine::ckImageStretch});
  e.ImageSettings().SetStretch(true);
  e.ImageSettings().SetAutoSize(false);
  e.BeginDoc();
  // Larger than the 800 x 600 page: scaled into the page from the top-left.
  graphics::Bitmap large(1600, 1200, graphics::pf24bit);
  large.Fill(0x0000FF);
  e.DrawImage(TgtRect{0, 0, 1600, 1200}, large);
  // Smaller: drawn at its own size.
  graphics::Bitmap small(100, 80, graphics::pf24bit);
  small.Fill(0x00FF00);
  e.DrawImage(TgtRect{0, 0, 100, 80}, small);
  const auto items = e.Items<docengine::TgtImageItem>();
  ASSERT_EQ(items.size(), 2u);
  const auto scaled = e.GetImageItemBitmap(*items[0]);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->Width(), 1600);
  EXPECT_EQ(scaled->Pixel(790, 590) & 0xFFFFFF, 0x0000FFu);
  EXPECT_NE(scaled->Pixel(900, 700) & 0xFFFFFF, 0x0000FFu);
  const auto own = e.GetImageItemBitmap(*items[1]);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->Width(), 100);
  EXPECT_EQ(own->Pixel(99, 79) & 0xFFFFFF, 0x00FF00u);
  e.EndDoc();
}

TEST(VariantEngine, BangEndsWebAddressesAndStartsMailAddresses) {
  Engine e;
  const struct {
    std::u16string text;
    std::u16string link;
  } cases[] = {
      {u"see www.example.com!now", u"www.example.com"},
      {u"mail!john@example.com today", u"john@example.com"},
  };
  for (const auto& c : cases) {
    int position = 1;
    std::u16string link;
    e.FindHyperlink(c.text, position, link);
    EXPECT_EQ(link, c.link);
  }
}

TEST(VariantEngine, LongTextsAreTakenWhole) {
  Engine e;
  e.BeginDoc();
  std::u16string text;
  while (text.size() < (1u << 20)) text += u"word \u4E2D ";
  EXPECT_GT(e.GetTextSize(text, e.Font()).cx, 0);
  e.TextOut(0, 0, text);
  EXPECT_EQ(e.CurrentDocumentItems()->size(), 1u);
  e.EndDoc();
}

TEST(VariantEngine, PlainSheetKeepsItsTableOfContents) {
  TgtCustomPlainSheetEngine e;
  e.Preferences().SetShowSetupDialog(false);
  e.BeginDoc();
  EXPECT_TRUE(e.Preferences().ActiveHyperLinks());
  EXPECT_EQ(e.AddTOCItem(u"one", -1, 1, 0), 0);
  EXPECT_EQ(e.TOCItemList()->size(), 1u);
  e.AbandonDoc();
}

}  // namespace
}  // namespace variant
