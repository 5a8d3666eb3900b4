// The document control without a window: loading appends and neither
// clears nor formats, formatting through the headless scroller, scroll
// units, vertical placement of a short document, page settings by name,
// format detection of streams, deferred events, subscribers, and painting
// with and without a style sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "richtext/format/document_control.h"
#include "richtext/model/engine_error.h"
#include "tests/support/test_support.h"

namespace richtext {
namespace {

const char kThreeParagraphs[] =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 First paragraph of the document.\\par "
    "Second paragraph.\\par Third and last paragraph.\\par}";

// A control with the program's sheet, as the report and the preview set it up.
struct Control : TCustomDuvoZare {
  Control() : sheet(MakeSharedStyleSheet()) {
    SetStyle(sheet.get());
    RTFReadProperties().SetTextStyleMode(rvrsAddIfNeeded);
    RTFReadProperties().SetParaStyleMode(rvrsAddIfNeeded);
  }
  ~Control() override {
    Clear();
    SetStyle(nullptr);
  }
  using TCustomDuvoZare::StoreVSmallStep;
  std::unique_ptr<TRVStyle> sheet;
};

// A window of a given client size that records what the scroller shows.
struct Window : ScrollerHost {
  bool WindowExists() override { return true; }
  int ClientWidth() override { return w; }
  int ClientHeight() override { return h; }
  void ScrollBarsChanged(TRVScroller& s) override { areaHeights.push_back(s.AreaHeight()); }
  void EventPosted() override { ++posted; }
  void ShowHint(const std::u16string& Hint) override { hints.push_back(Hint); }
  int w = 400, h = 300, posted = 0;
  std::vector<std::u16string> hints;
  std::vector<int> areaHeights;
};

std::string RtfFile(const std::string& name, const std::string& rtf) {
  const auto path = testsupport::MakeTempDir("control") / name;
  testsupport::WriteFile(path, rtf);
  return path.string();
}

// The option sets are bit sets in a fixed member order: their values are fixed too.
TEST(DocumentControl, DefaultsAndThePreviewsSettings) {
  TCustomDuvoZare c;
  EXPECT_EQ(c.Options, 1702949u);
  EXPECT_EQ(c.Flags, 6661u);
  EXPECT_EQ(c.RVFOptions, 98435u);
  EXPECT_EQ(c.RTFOptions, 30u);
  EXPECT_EQ(c.Delimiters.size(), 31u);
  EXPECT_EQ(c.LeftMargin + c.RightMargin + c.TopMargin + c.BottomMargin, 20);
  EXPECT_EQ(c.VSmallStep(), 1);
  EXPECT_EQ(c.BorderStyle, bsSingle);
  EXPECT_EQ(c.Style(), nullptr);
  auto preview = MakePreviewControl();
  EXPECT_EQ(preview->RVFOptions, 32387u);
  EXPECT_EQ(preview->BorderStyle, bsNone);
  EXPECT_TRUE(preview->DocParameters().FacingPages);
  EXPECT_NE(preview->Style(), nullptr);
  EXPECT_EQ(preview->RTFReadProperties().TextStyleMode(), rvrsAddIfNeeded);
  EXPECT_EQ(preview->RTFReadProperties().ParaStyleMode(), rvrsAddIfNeeded);
}

TEST(DocumentControl, LoadAppendsAndFormatLaysItOut) {
  Control c;
  c.SetBounds(634, 400);
  const std::string file = RtfFile("three.rtf", kThreeParagraphs);
  c.Clear();
  ASSERT_TRUE(c.LoadRTF(file));
  const int items = c.ItemCount();
  EXPECT_EQ(c.RVData->DrawItems.Count(), 0) << "loading does not format";
  c.Format();
  EXPECT_GT(c.DocumentHeight(), c.TopMargin + c.BottomMargin);
  EXPECT_GT(c.RVData->DrawItems.Count(), 0);
  EXPECT_EQ(c.LineCount(), items);

  ASSERT_TRUE(c.LoadRTF(file));
  EXPECT_EQ(c.ItemCount(), 2 * items) << "a second load appends";
  EXPECT_FALSE(c.LoadRTF(file + ".missing"));
  EXPECT_EQ(c.ItemCount(), 2 * items);
  c.Clear();
  EXPECT_EQ(c.ItemCount(), 0);
}

TEST(DocumentControl, FormatNeedsASmallStepAndASheet) {
  Control c;
  ASSERT_TRUE(c.LoadRTF(RtfFile("a.rtf", kThreeParagraphs)));
  c.StoreVSmallStep(0);
  c.Format();
  EXPECT_EQ(c.RVData->DrawItems.Count(), 0);
  c.StoreVSmallStep(1);
  c.SetStyle(nullptr);
  c.Format();
  EXPECT_EQ(c.RVData->DrawItems.Count(), 0);
  c.SetStyle(c.sheet.get());
  c.Format();
  EXPECT_GT(c.RVData->DrawItems.Count(), 0);
}

TEST(DocumentControl, ScrollUnitsKeepTheRangeWithin32000Steps) {
  // An empty document is as high as its margins.
  struct Case {
    int height, stepBefore, stepAfter;
  } cases[] = {
      {400000, 1, 13},  // 400000 div 12 is still above 32000
      {320000, 1, 10},
      {32000, 1, 1},
      {100, 13, 10},  // back to 10 once 10 is enough
      {100, 1, 1},
  };
  for (const Case& k : cases) {
    Control c;
    c.StoreVSmallStep(k.stepBefore);
    c.TopMargin = k.height - 5;
    c.Format();
    EXPECT_EQ(c.DocumentHeight(), k.height);
    EXPECT_EQ(c.VSmallStep(), k.stepAfter) << k.height;
  }
  Control c;
  c.TopMargin = 200000 - 5;
  c.Format();
  c.SetVSmallStep(5);  // 200000 div 5 > 32000: refused
  EXPECT_EQ(c.VSmallStep(), 7);
  c.SetVSmallStep(0);
  EXPECT_EQ(c.VSmallStep(), 7);
}

TEST(DocumentControl, ShortDocumentIsPlacedByVAlign) {
  struct Case {
    TTextLayout align;
    int docHeight, offs;
  } cases[] = {{tlTop, 100, 0}, {tlCenter, 100, -100}, {tlBottom, 100, -200}, {tlCenter, 500, 0}};
  for (const Case& k : cases) {
    Control c;
    c.SetBounds(200, 300);
    c.VAlign = k.align;
    c.TopMargin = c.BottomMargin = k.docHeight / 2;
    c.Format();
    EXPECT_EQ(c.RVData->GetVOffs(), k.offs) << k.align << " " << k.docHeight;
  }
}

TEST(DocumentControl, WindowSetsTheSmallStepAndFormatsWhatWasLoaded) {
  Control c;
  ASSERT_TRUE(c.LoadRTF(RtfFile("b.rtf", kThreeParagraphs)));
  EXPECT_EQ(c.VSmallStep(), 1);
  Window w;
  c.SetHost(&w);
  c.WindowCreated();
  EXPECT_EQ(c.VSmallStep(), 10);
  EXPECT_GT(c.RVData->DrawItems.Count(), 0) << "the client-size hook formats a loaded document";
  // The area goes to the bars in whole small steps: 95 px are 10 steps.
  c.RVData->SetDocumentAreaSize(100, 95, true, true);
  EXPECT_EQ(w.areaHeights.back(), 10);
  c.SetHost(nullptr);
}

TEST(DocumentControl, PageSettingsByNameAreMadeOnlyWhenWritten) {
  Control c;
  EXPECT_EQ(c.GetFloatProperty(rvfpDPHeaderY), 0.5L);
  EXPECT_EQ(c.GetFloatProperty(rvfpDPLeftMargin), 1.25L);
  EXPECT_EQ(c.GetIntProperty(rvipDPFacingPages), 0);
  EXPECT_EQ(c.GetStrProperty(rvspDPTitle), u"");
  EXPECT_EQ(c.RVData->GetDocParameters(false), nullptr);
  EXPECT_FALSE(c.DocParametersAssigned());
  c.SetFloatProperty(rvfpDPHeaderY, 0.75L);
  ASSERT_TRUE(c.DocParametersAssigned());
  EXPECT_EQ(c.DocParameters().HeaderY, 0.75L);
  EXPECT_EQ(c.RVData->GetDocParameters(false), &c.DocParameters());
  c.SetDocParameters(nullptr);
  EXPECT_FALSE(c.DocParametersAssigned());
  EXPECT_TRUE(c.DocParameters().AreAllValuesDefault()) << "a fresh one after nil";
}

TEST(DocumentControl, LayoutInfoRoundTripsWithoutFormatting) {
  Control c;
  c.LeftMargin = 11;
  c.MaxTextWidth = 300;
  auto layout = c.CreateLayoutInfo();
  layout->BiDiMode = rvbdRightToLeft;
  layout->TopMargin = 7;
  Control d;
  ASSERT_TRUE(d.LoadRTF(RtfFile("c.rtf", kThreeParagraphs)));
  d.ApplyLayoutInfo(*layout);
  EXPECT_EQ(d.LeftMargin, 11);
  EXPECT_EQ(d.TopMargin, 7);
  EXPECT_EQ(d.MaxTextWidth, 300);
  EXPECT_EQ(d.BiDiMode(), rvbdRightToLeft);
  EXPECT_EQ(d.RVData->DrawItems.Count(), 0) << "the direction is set without formatting";
  EXPECT_FALSE(d.RVData->State & StateBit(rvstSkipFormatting));
}

std::string Utf16(const std::string& ascii, char16_t extra = 0) {
  std::string out;
  for (char ch : ascii) out += std::string{ch, '\0'};
  if (extra) out += std::string{char(extra & 0xFF), char(extra >> 8)};
  return out;
}

TEST(DocumentControl, StreamsAreToldApartByTheirFirstBytes) {
  const std::string rtf = "{\\rtf1\\ansi Hello\\par}";
  const TRVLoadFormats all = LoadFormatBit(rvlfText) | LoadFormatBit(rvlfRTF) | LoadFormatBit(rvlfRVF);
  struct Case {
    const char* what;
    std::string bytes;
    TRVLoadFormats allowed;
    bool result;
    TRVLoadFormat format;
    bool unicode, items;
  } cases[] = {
      {"ANSI RTF", rtf, all, true, rvlfRTF, false, true},
      {"UTF-16 RTF", Utf16(rtf), all, true, rvlfRTF, true, true},
      {"UTF-16 RTF with a unit above 127", Utf16("{\\rtf1\\ansi H\\par}", u'\u00E9'), all, false, rvlfText, false,
       false},
      {"zero bytes", std::string(6, '\0'), all, true, rvlfText, false, false},
      {"empty", "", all, true, rvlfText, false, false},
      {"RTF not allowed", rtf, LoadFormatBit(rvlfText), false, rvlfText, false, false},
      {"nothing allowed", rtf, 0, false, rvlfOther, false, false},
  };
  for (const Case& k : cases) {
    Control c;
    c.Add(u"old", 0);
    rtl::MemoryStream s(k.bytes);
    bool unicode = false;
    TRVLoadFormat format = rvlfOther;
    EXPECT_EQ(c.LoadFromStreamEx(s, rvynaAuto, k.allowed, true, unicode, format), k.result) << k.what;
    EXPECT_EQ(format, k.format) << k.what;
    EXPECT_EQ(unicode, k.unicode) << k.what;
    EXPECT_EQ(c.ItemCount() > 0, k.items) << k.what;
    if (k.items) EXPECT_EQ(c.GetItemText(0), u"Hello") << k.what << ": cleared first";
  }
}

TEST(DocumentControl, HyperlinkTargetsBecomeTagsAndPicturesHot) {
  Control c;
  struct Case {
    int style, expected;
  } cases[] = {{rvsnPicture, rvsnHotPicture}, {rvsnBullet, rvsnHotspot}, {0, 0}};
  for (const Case& k : cases) {
    int style = k.style;
    std::u16string tag;
    std::string name;
    c.RVData->ReadHyperlink(u"http://x/", u"", rvlfRTF, style, tag, name);
    EXPECT_EQ(style, k.expected);
    EXPECT_EQ(tag, u"http://x/");
  }
  c.OnReadHyperlink = [](TCustomDuvoZare*, const std::u16string& t, const std::u16string&, int, int&,
                         std::u16string& tag, std::string&) { tag = u"handled " + t; };
  int style = rvsnPicture;
  std::u16string tag;
  std::string name;
  c.RVData->ReadHyperlink(u"t", u"", rvlfRTF, style, tag, name);
  EXPECT_EQ(style, rvsnHotPicture);
  EXPECT_EQ(tag, u"handled t");
}

TEST(DocumentControl, JumpsWaitForTheHostToDrainThem) {
  Control c;
  Window w;
  c.SetHost(&w);
  std::vector<int> jumps;
  c.OnJump = [&](TCustomDuvoZare*, int id) { jumps.push_back(id); };
  c.RVData->DoJump(3);
  c.RVData->DoJump(4);
  EXPECT_TRUE(jumps.empty());
  EXPECT_EQ(w.posted, 2);
  c.ProcessDeferredEvents();
  EXPECT_EQ(jumps, (std::vector<int>{3, 4}));
  c.SetHost(nullptr);
}

TEST(DocumentControl, HintsItemHintsAndUrlsComeFromTheControl) {
  Control c;
  Window w;
  c.SetHost(&w);
  c.RVData->SetControlHint(u"tip");
  c.RVData->SetControlHint(u"tip");  // unchanged: shown once
  c.RVData->SetControlHint(u"");
  EXPECT_EQ(w.hints, (std::vector<std::u16string>{u"tip", u""}));
  c.Add(u"word", 0);
  c.RVData->SetItemExtraStrProperty(0, rvespHint, u"own");
  EXPECT_EQ(c.RVData->GetItemHint(0, u"upper"), u"own");
  c.OnItemHint = [](TCustomDuvoZare*, TCustomRVData*, int, std::u16string& h) { h.clear(); };
  EXPECT_EQ(c.RVData->GetItemHint(0, u"upper"), u"upper") << "emptied by the event: the outer hint";
  EXPECT_EQ(c.RVData->GetURL(7), u"");
  c.OnURLNeeded = [](TCustomDuvoZare*, std::u16string& url, int id) { url = u"u" + std::u16string(1, u'0' + id); };
  EXPECT_EQ(c.RVData->GetURL(7), u"u7");
  c.SetHost(nullptr);
}

TEST(DocumentControl, SubscribersRunLastFirstAndLeave) {
  Control c;
  std::string order;
  int a = 0, b = 0;
  c.RegisterClearHandler(&a, [&](TCustomDuvoZare*) { order += "a"; });
  c.RegisterClearHandler(&b, [&](TCustomDuvoZare*) { order += "b"; });
  c.RegisterClearHandler(&a, [&](TCustomDuvoZare*) { order += "A"; });  // replaces a's
  c.Clear();
  EXPECT_EQ(order, "bA");
  c.UnRegisterClearHandler(&a);
  c.UnRegisterClearHandler(&b);
  EXPECT_EQ(c.ClearHandlers(), nullptr) << "the list goes with its last subscriber";
  c.Clear();
  EXPECT_EQ(order, "bA");
}

// Rows of the bitmap holding a pixel darker than mid grey.
std::vector<int> DarkRows(graphics::Bitmap& b) {
  std::vector<int> rows;
  auto canvas = gdi::BitmapCanvas(b);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const graphics::Color p = canvas->Pixel(x, y);
      if ((p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF) < 3 * 128) {
        rows.push_back(y);
        break;
      }
    }
  return rows;
}

TEST(DocumentControl, PaintShowsTheDocumentOrTheMissingSheetMessage) {
  Control c;
  c.SetBounds(400, 120);
  ASSERT_TRUE(c.LoadRTF(RtfFile("d.rtf", kThreeParagraphs)));
  c.Format();
  graphics::Bitmap shown(400, 120, graphics::pf32bit);
  {
    auto canvas = gdi::BitmapCanvas(shown);
    gdi::IntersectClipRect(canvas->Handle(), 0, 0, 400, 120);
    c.Paint(*canvas);
  }
  const TRVDrawLineInfo* first = c.RVData->DrawItems[0];
  const std::vector<int> rows = DarkRows(shown);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front(), first->Top);
  EXPECT_LT(rows.front(), first->Top + first->Height);
  auto canvas = gdi::BitmapCanvas(shown);
  EXPECT_EQ(canvas->Pixel(399, 119), graphics::clWhite) << "the sheet's window colour behind";

  c.SetStyle(nullptr);
  c.Name = u"Preview";
  graphics::Bitmap message(400, 120, graphics::pf32bit);
  {
    auto mc = gdi::BitmapCanvas(message);
    c.Paint(*mc);
  }
  const std::vector<int> lines = DarkRows(message);
  ASSERT_FALSE(lines.empty());
  EXPECT_GT(lines.back() - lines.front(), 10) << "two lines of text";
}

TEST(DocumentControl, ItemOwnedDataAsksItsHolder) {
  Control c;
  std::string rtf = "{\\rtf1 ";
  for (int i = 0; i < 200; ++i) rtf += "Line\\par ";
  rtl::MemoryStream s(rtf + "}");
  ASSERT_TRUE(c.LoadRTFFromStream(s));
  Window w;
  c.SetHost(&w);
  c.WindowCreated();
  TRVDataList list(c.RVData.get());
  TRVItemFormattedData* cell = list.Add(std::make_unique<TRVItemFormattedData>(&list));
  EXPECT_EQ(cell->GetRVStyle(), c.Style());
  EXPECT_EQ(cell->GetAbsoluteRootData(), c.RVData.get());
  EXPECT_EQ(cell->GetFlags(), list.Flags);
  for (int m : {cell->GetLeftMargin(), cell->GetTopMargin(), cell->GetRightMargin(), cell->GetBottomMargin(),
                cell->GetAreaWidth(), cell->GetVSmallStep()})
    EXPECT_EQ(m, 0);
  try {
    cell->SetFlags(0);
    ADD_FAILURE() << "flags of item-owned data are the list's";
  } catch (const EDuvoZareError& e) {
    EXPECT_EQ(e.Message(), u"This method is not supported for TRVItemFormattedData");
  }
  ASSERT_EQ(c.VPos(), 0);
  cell->ShowRectangleInRoot(0, c.DocumentHeight() - 20, 10, 10);
  EXPECT_GT(c.VPos(), 0) << "the root scrolls the rectangle into view";
  c.SetHost(nullptr);
}

// A break that fails to paint.
struct FailingBreak : TRVBreakItemInfo {
  using TRVBreakItemInfo::TRVBreakItemInfo;
  void PaintFullWidth(int, int, int, gdi::Canvas&, TRVItemDrawStates, TRVStyle&, const gdi::Rect&, TCustomRVData*,
                      TRVDrawLineInfo&, int, int, const TRVPaintItemPart*, bool) override {
    throw rtl::Exception(u"the break broke");
  }
};

TEST(DocumentControl, APaintingErrorLeavesWhatWasPaintedAndSaysSo) {
  Control c;
  c.SetBounds(400, 200);
  c.AddNL(u"Before the break", 0, 0);
  c.AddItem(u"", std::make_unique<FailingBreak>(c.RVData.get()));
  c.AddNL(u"After", 0, 0);
  c.Format();
  ASSERT_EQ(c.RVData->DrawItems.Count(), 3);
  graphics::Bitmap shown(400, 200, graphics::pf32bit);
  testing::internal::CaptureStderr();
  {
    auto canvas = gdi::BitmapCanvas(shown);
    gdi::IntersectClipRect(canvas->Handle(), 0, 0, 400, 200);
    c.Paint(*canvas);
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: the break broke"), std::string::npos);
  auto canvas = gdi::BitmapCanvas(shown);
  int red = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 200; ++x) {
      const graphics::Color p = canvas->Pixel(x, y);
      red += (p & 0xFF) > 160 && (p >> 8 & 0xFF) < 100 && (p >> 16 & 0xFF) < 100;
    }
  EXPECT_GT(red, 10) << "the error line in red at the top left";
  const TRVDrawLineInfo* after = c.RVData->DrawItems[2];
  EXPECT_EQ(canvas->Pixel(399, after->Top + after->Height + 20), graphics::clWhite) << "the background stays";
}

}  // namespace
}  // namespace richtext
