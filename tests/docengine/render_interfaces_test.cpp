#include "docengine/render_interfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "docengine/rich_text.h"
#include "docengine/settings.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "docengine/utils.h"
#include "tests/docengine/recording_engine.h"

namespace docengine {
namespace {

using testing::RecordingEngine;
using Lines = std::vector<std::string>;

// The test page of RecordingEngine: content 760 x 430 px inside 800 x 600.
constexpr int kContentWidth = 760;
constexpr int kContentHeight = 430;

std::unique_ptr<graphics::Metafile> RecordedPage(int width, int height) {
  auto metafile = std::make_unique<graphics::Metafile>();
  metafile->SetWidth(width);
  metafile->SetHeight(height);
  gdi::MetafileCanvas canvas(*metafile);
  canvas.Rectangle(10, 10, 50, 50);
  return metafile;
}

// An HTML viewer whose content is `contentWidth` wide (at least the width
// asked for) and cut into `pages` pages.
class TestViewer : public TgtPagedMetafileSource {
 public:
  int contentWidth = 0;
  int pages = 2;
  bool none = false;
  bool raise = false;
  std::vector<int> sizeAsked;
  int madeWidth = 0, madeHeight = 0;

  void LoadFromFile(const std::u16string&) override {}
  TSize FullDisplaySize(int width) override {
    sizeAsked.push_back(width);
    return {std::max(width, contentWidth), 1000};
  }
  void SetDefBackground(graphics::Color) override {}
  std::unique_ptr<TgtMetafileList> MakePagedMetaFiles(int width, int height) override {
    if (raise) throw rtl::Exception(std::u16string(u"viewer failed"));
    madeWidth = width;
    madeHeight = height;
    if (none) return nullptr;
    auto list = std::make_unique<TgtMetafileList>();
    for (int i = 0; i < pages; ++i) list->push_back(RecordedPage(width, height));
    return list;
  }
};

struct HtmlRun {
  RecordingEngine engine;
  TgtHtmlViewInterface html;
  std::shared_ptr<Lines> played = std::make_shared<Lines>();
  HtmlRun() {
    engine.UseTestPage();
    html.SetEngine(&engine);
    engine.onReplay = [p = played](RecordingEngine& e, const graphics::Metafile& m) {
      if (m.Height() == kContentHeight)
        p->push_back("p" + std::to_string(e.CurrentPage()) + " w" +
                     testing::Num(e.GetPageItem(e.CurrentPage() - 1)->Settings().NativeWidth()));
    };
  }
};

TEST(HtmlViewInterface, PagesKeepTheWidthOrWidenByTheOverflowFromTheFirst) {
  struct Case {
    int contentWidth;
    bool autoSize;
    Lines played;
  };
  const Case cases[] = {
      {kContentWidth, true, {"p1 w800", "p2 w800"}},
      {kContentWidth + 200, true, {"p1 w1000", "p2 w1000"}},
      {kContentWidth + 200, false, {"p1 w800", "p2 w800"}},
  };
  for (const Case& c : cases) {
    HtmlRun run;
    run.html.SetAutoSizePage(c.autoSize);
    TestViewer viewer;
    viewer.contentWidth = c.contentWidth;
    run.html.RenderDocument(viewer);
    EXPECT_EQ(*run.played, c.played) << c.contentWidth;
    // Laid out at the content width, then again at the width it took; pages
    // as high as the page less margins, header and footer.
    EXPECT_EQ(viewer.sizeAsked, (std::vector<int>{kContentWidth, c.contentWidth}));
    EXPECT_EQ(viewer.madeWidth, c.contentWidth);
    EXPECT_EQ(viewer.madeHeight, kContentHeight);
    EXPECT_EQ(run.engine.Lines("StartDocument").size(), 1u);
    EXPECT_EQ(run.engine.Lines("FinishDocument").size(), 1u);
    EXPECT_FALSE(run.html.DocStarted());
  }
}

TEST(HtmlViewInterface, NoPagesBeginAndEndNothing) {
  for (bool none : {true, false}) {
    HtmlRun run;
    TestViewer viewer;
    viewer.none = none;
    viewer.pages = 0;
    run.html.RenderDocument(viewer);
    EXPECT_TRUE(run.engine.trace.empty()) << none;
    EXPECT_EQ(run.engine.EngineStatus(), esNone);
  }
}

TEST(HtmlViewInterface, TwoSourcesMakeOneDocumentOfTheCaller) {
  HtmlRun run;
  int callersHandler = 0;
  run.engine.OnAfterEndDoc = [&](rtl::Object*) { ++callersHandler; };
  run.html.SetDoBeginDoc(false);
  run.html.SetDoEndDoc(false);
  run.engine.BeginDoc();
  TestViewer first, second;
  run.html.RenderDocument(first);
  run.html.RenderDocument(second);
  EXPECT_EQ(run.engine.EngineStatus(), esStarted);
  run.engine.EndDoc();
  // Each source's first page goes into the page open at the time.
  EXPECT_EQ(*run.played, (Lines{"p1 w800", "p2 w800", "p2 w800", "p3 w800"}));
  EXPECT_EQ(run.engine.Lines("StartDocument").size(), 1u);
  EXPECT_EQ(run.engine.Lines("FinishDocument").size(), 1u);
  EXPECT_EQ(callersHandler, 1);
  EXPECT_FALSE(run.html.DocStarted());
  // The caller's handler is the engine's again.
  run.engine.OnAfterEndDoc(&run.engine);
  EXPECT_EQ(callersHandler, 2);
}

TEST(HtmlViewInterface, ViewerErrorPassesOnWithoutADocument) {
  HtmlRun run;
  TestViewer viewer;
  viewer.raise = true;
  EXPECT_THROW(run.html.RenderDocument(viewer), rtl::Exception);
  EXPECT_TRUE(run.engine.trace.empty());
  EXPECT_FALSE(run.engine.IsDocumentStarted());
}

// A viewer that hands its pages over one at a time, and may fail part way.
class StreamingViewer : public TestViewer {
 public:
  int failAt = -1;
  std::shared_ptr<Lines> played;
  std::vector<size_t> playedWhenMade;
  int StreamPagedMetaFiles(int width, int height,
                           const std::function<void(const graphics::Metafile&)>& onPage) override {
    for (int i = 0; i < pages; ++i) {
      if (i == failAt) throw rtl::Exception(std::u16string(u"viewer failed"));
      playedWhenMade.push_back(played->size());
      onPage(*RecordedPage(width, height));
    }
    return pages;
  }
};

TEST(HtmlViewInterface, StreamedPagesReachTheEngineAsTheyAreMade) {
  HtmlRun run;
  StreamingViewer viewer;
  viewer.pages = 3;
  viewer.played = run.played;
  run.html.RenderDocument(viewer);
  // Each page was played before the next one was made.
  EXPECT_EQ(viewer.playedWhenMade, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(*run.played, (Lines{"p1 w800", "p2 w800", "p3 w800"}));
  EXPECT_EQ(run.engine.Lines("FinishDocument").size(), 1u);
}

TEST(HtmlViewInterface, AStreamFailingPartWayAbandonsTheDocument) {
  HtmlRun run;
  StreamingViewer viewer;
  viewer.pages = 3;
  viewer.failAt = 2;
  viewer.played = run.played;
  EXPECT_THROW(run.html.RenderDocument(viewer), rtl::Exception);
  EXPECT_EQ(run.played->size(), 2u);
  EXPECT_FALSE(run.engine.IsDocumentStarted());
  EXPECT_EQ(run.engine.EngineStatus(), esError);
  EXPECT_TRUE(run.engine.Lines("FinishDocument").empty());
  EXPECT_FALSE(run.html.DocStarted());
}

TEST(HtmlViewInterface, FileWithoutAViewerLibraryIsAClearError) {
  HtmlRun run;
  try {
    run.html.RenderDocument(u"/nonexistent/page.html");
    ADD_FAILURE() << "no error";
  } catch (const EHtmlUnavailable& e) {
    EXPECT_EQ(e.Message(), u"HTML rendering is not available in this version");
  }
}

TEST(ExportInterface, ForgetsADestroyedEngineAndRestoresTheHandlerWhenDestroyed) {
  TgtHtmlViewInterface html;
  {
    RecordingEngine engine;
    int calls = 0;
    engine.OnAfterEndDoc = [&](rtl::Object*) { ++calls; };
    {
      TgtHtmlViewInterface bound;
      bound.SetEngine(&engine);
      bound.SetDoEndDoc(false);
    }
    // The handler that pointed at the freed interface is gone.
    engine.OnAfterEndDoc(&engine);
    EXPECT_EQ(calls, 1);
    html.SetEngine(&engine);
    EXPECT_EQ(html.Engine(), &engine);
  }
  EXPECT_EQ(html.Engine(), nullptr);
  TestViewer viewer;
  EXPECT_THROW(html.RenderDocument(viewer), ENoEngine);
}

// --- rich text --------------------------------------------------------------------------------

// Draws a marker rectangle per page; page sizes as the preview at 100 %.
class TestPrintObject : public TgtRichTextPrintObject {
 public:
  int pages = 3;
  bool formatted = false;
  std::vector<std::string> drawn;
  void SetMetafileCompatibility(bool) override {}
  void FormatPages(TgtRichFormatOptions options) override {
    formatted = options == TgtRichFormatOptions{rfoImages, rfoComponents, rfoBullets};
  }
  int PagesCount() const override { return pages; }
  int Preview100PercentWidth() const override { return 500; }
  int Preview100PercentHeight() const override { return 700; }
  void DrawPreview(int page, gdi::Canvas& canvas, const gdi::Rect& r) override {
    drawn.push_back(std::to_string(page) + ":" + std::to_string(r.right) + "x" + std::to_string(r.bottom));
    canvas.Rectangle(0, 0, 10, 10);
  }
};

// Three pages of content, one found at each FormatNextPage.
class TestReportHelper : public TgtRichTextReportHelper {
 public:
  int content = 3;
  int formatted = 0;
  int initWidth = 0;
  int failOnPage = 0;
  std::vector<std::string> drawn;
  void SetMetafileCompatibility(bool) override {}
  void Init(gdi::Canvas&, int width) override { initWidth = width; }
  void FormatNextPage(int) override { formatted = std::min(formatted + 1, content); }
  int PagesCount() const override { return formatted; }
  void DrawPage(int page, gdi::Canvas& canvas, bool preview, int height) override {
    if (page == failOnPage) throw rtl::Exception(std::u16string(u"page failed"));
    drawn.push_back(std::to_string(page) + (preview ? " preview " : " ") + std::to_string(height));
    canvas.Rectangle(0, 0, 10, 10);
  }
};

// Page sizes of the pages the document had, read as each page recording is replayed.
struct RichRun {
  RecordingEngine engine;
  TgtDuvoZareInterface rich;
  std::shared_ptr<Lines> pages = std::make_shared<Lines>();
  RichRun() {
    engine.UseTestPage();
    rich.SetEngine(&engine);
    engine.onReplay = [p = pages](RecordingEngine& e, const graphics::Metafile&) {
      const TgtPageSettings& s = e.GetPageItem(e.CurrentPage() - 1)->Settings();
      p->push_back("p" + std::to_string(e.CurrentPage()) + " " + testing::Num(s.NativeWidth()) + "x" +
                   testing::Num(s.NativeHeight()));
    };
  }
};

// Page recordings become items, so what is drawn on the page canvas shows.
class ReplayingEngine : public RecordingEngine {
 public:
  std::vector<int> textHeights;

 protected:
  std::unique_ptr<TgtMetafileReplayer> CreateMetafileProcessor() override {
    return TgtCustomDocumentEngine::CreateMetafileProcessor();
  }
  void RenderTextItem(TgtTextItem& item) override {
    textHeights.push_back(item.Font().Height());
    RecordingEngine::RenderTextItem(item);
  }
};

// Draws in printer units (600 per inch) mapped onto the preview rectangle.
class PrinterUnitsPrintObject : public TestPrintObject {
 public:
  void DrawPreview(int, gdi::Canvas& canvas, const gdi::Rect& r) override {
    gdi::SetMapMode(canvas.Handle(), gdi::MM_ANISOTROPIC);
    gdi::SetWindowExtEx(canvas.Handle(), 4800, 6720, nullptr);
    gdi::SetViewportExtEx(canvas.Handle(), r.right, r.bottom, nullptr);
    graphics::Font font;
    font.SetName(u"Arial");
    font.SetHeight(-120);
    canvas.SetFont(font);
    canvas.TextOut(600, 600, u"Rich");
  }
};

TEST(RichTextInterface, PrintObjectTextInPrinterUnitsIsScaledToThePage) {
  ReplayingEngine engine;
  engine.UseTestPage();
  TgtDuvoZareInterface rich;
  rich.SetEngine(&engine);
  PrinterUnitsPrintObject print;
  print.pages = 1;
  rich.RenderDocument(print, true);
  // 120 printer units on a 4800-unit wide window shown 500 px wide.
  ASSERT_EQ(engine.textHeights.size(), 1u) << ::testing::PrintToString(engine.trace);
  EXPECT_NEAR(std::abs(engine.textHeights[0]), 12.5, 1) << ::testing::PrintToString(engine.trace);
}

TEST(RichTextInterface, PrintObjectPagesAtThePreviewSize) {
  RichRun run;
  TestPrintObject print;
  run.rich.RenderDocument(print, false);
  EXPECT_TRUE(print.formatted);
  EXPECT_EQ(print.drawn, (Lines{"1:500x700", "2:500x700", "3:500x700"}));
  EXPECT_EQ(*run.pages, (Lines{"p1 500x700", "p2 500x700", "p3 500x700"}));
  EXPECT_EQ(run.engine.Lines("FinishDocument").size(), 1u);
}

TEST(RichTextInterface, PrintObjectWithoutPagesOnlyEndsTheDocument) {
  RichRun run;
  TestPrintObject print;
  print.pages = 0;
  run.rich.RenderDocument(print, true);
  EXPECT_FALSE(print.formatted);
  EXPECT_TRUE(run.engine.trace.empty());
  // Into the caller's document: that one is ended.
  RichRun callers;
  callers.rich.SetDoBeginDoc(false);
  callers.engine.BeginDoc();
  callers.rich.RenderDocument(print, true);
  EXPECT_EQ(callers.engine.Lines("FinishDocument").size(), 1u);
}

TEST(RichTextInterface, ReportHelperFillsTheContentAreaAndGivesTheUnitBack) {
  RichRun run;
  run.engine.SetMeasurementUnit(muMM);
  TestReportHelper helper;
  run.rich.RenderDocument(helper);
  EXPECT_EQ(helper.initWidth, kContentWidth);
  EXPECT_EQ(helper.drawn, (Lines{"1 preview 430", "2 preview 430", "3 preview 430"}));
  EXPECT_EQ(*run.pages, (Lines{"p1 800x600", "p2 800x600", "p3 800x600"}));
  EXPECT_EQ(run.engine.MeasurementUnit(), muMM);
  EXPECT_EQ(run.engine.Lines("FinishDocument").size(), 1u);
}

TEST(RichTextInterface, CancelledSetupStopsBeforeDrawing) {
  RichRun run;
  run.engine.setupResult = 2;
  run.engine.Preferences().SetShowSetupDialog(true);
  TestPrintObject print;
  run.rich.RenderDocument(print, true);
  EXPECT_TRUE(print.drawn.empty());
  TestReportHelper helper;
  run.rich.RenderDocument(helper);
  EXPECT_EQ(helper.initWidth, 0);
  EXPECT_TRUE(helper.drawn.empty());
  EXPECT_EQ(run.engine.EngineStatus(), esCancelled);
  EXPECT_TRUE(run.rich.DocStarted());
}

TEST(RichTextInterface, FailingPageAbandonsTheDocument) {
  RichRun run;
  TestReportHelper helper;
  helper.failOnPage = 2;
  EXPECT_THROW(run.rich.RenderDocument(helper), rtl::Exception);
  EXPECT_FALSE(run.engine.IsDocumentStarted());
  EXPECT_EQ(run.engine.EngineStatus(), esError);
  EXPECT_TRUE(run.engine.Lines("FinishDocument").empty());
  EXPECT_FALSE(run.rich.DocStarted());
}

// A range of `length` characters of which each page takes `perPage`; the
// answers of FormatRange can be scripted instead.
class TestRange : public TgtRichTextRange {
 public:
  int length = 250;
  int lines = 0;
  int perPage = 100;
  std::vector<int> answers;
  std::vector<std::string> calls;
  std::string* loaded = nullptr;
  int releases = 0;
  TgtTwipsRect rect;

  void LoadFromFile(const std::u16string& name) override { *loaded = rtl::ToUtf8(name); }
  void LoadFromStream(rtl::Stream& stream) override {
    loaded->resize(4);
    stream.Read(loaded->data(), 4);
  }
  int TextLength() const override { return length; }
  int LineCount() const override { return lines; }
  void SetBackgroundColor(graphics::Color) override {}
  int FormatRange(gdi::Canvas& canvas, const TgtTwipsRect& r, const TgtTwipsRect& page, int first,
                  int last) override {
    EXPECT_EQ(r, page);
    rect = r;
    canvas.TextOut(0, 0, u"x");
    const size_t n = calls.size();
    calls.push_back(std::to_string(first) + "-" + std::to_string(last));
    if (n > 20) return -1;  // a runaway loop
    return n < answers.size() ? answers[n] : first + perPage;
  }
  void ReleaseFormatting() override { ++releases; }
};

TEST(DrawRichText, BeginsPagesUntilTheRangeIsDrawnOrStopsMoving) {
  struct Case {
    const char* name;
    int length, lines;
    std::vector<int> answers;
    Lines calls;
  };
  const Case cases[] = {
      {"three pages", 250, 0, {}, {"0-250", "100-250", "200-250"}},
      // Two characters per line that the range end never reaches.
      {"line breaks", 254, 2, {}, {"0-250", "100-250", "200-250"}},
      {"no progress", 250, 0, {100, 100}, {"0-250", "100-250"}},
      {"going back", 250, 0, {100, 50}, {"0-250", "100-250"}},
      {"failed", 250, 0, {-1}, {"0-250"}},
  };
  for (const Case& c : cases) {
    RecordingEngine engine;
    engine.UseTestPage();
    engine.BeginDoc();
    TestRange range;
    range.length = c.length;
    range.lines = c.lines;
    range.answers = c.answers;
    engine.DrawRichText(range, 0, 0, 200, 100, 0, 250, 0xFFFFFF);
    EXPECT_EQ(range.calls, c.calls) << c.name;
    EXPECT_EQ(engine.PageCount(), static_cast<int>(c.calls.size())) << c.name;
    EXPECT_EQ(range.releases, static_cast<int>(c.calls.size())) << c.name;
    engine.EndDoc();
  }
}


TEST(DrawRichText, RectangleInTwipsAndBackgroundFillOnEveryPage) {
  for (graphics::Color background : {0x00FF00, 0xFFFFFF}) {
    ReplayingEngine engine;
    engine.UseTestPage();
    engine.BeginDoc();
    TestRange range;
    range.length = 150;
    const int s = ScreenDpi();
    engine.DrawRichText(range, 10.4, 20.6, 110.5, 221, 0, -1, background);
    // Whole pixels, 64-bit products, truncating division.
    const TgtTwipsRect expected{10 * 1440 / s, 21 * 1440 / s, 100 * 1440 / s + 10 * 1440 / s,
                                200 * 1440 / s + 21 * 1440 / s};
    EXPECT_EQ(range.rect, expected);
    engine.EndDoc();
    const Lines fills = engine.Lines("Rectangle");
    if (background == 0xFFFFFF) {
      EXPECT_TRUE(fills.empty());
    } else {
      ASSERT_EQ(fills.size(), 2u) << ::testing::PrintToString(engine.trace);
      EXPECT_NE(fills[0].find(" p1 "), std::string::npos);
      EXPECT_NE(fills[1].find(" p2 "), std::string::npos);
    }
  }
}

TEST(DrawRichText, NothingOutsideADocument) {
  RecordingEngine engine;
  TestRange range;
  engine.DrawRichText(range, 0, 0, 100, 100, 0, -1, 0xFFFFFF);
  EXPECT_TRUE(range.calls.empty());
}

TEST(ExportRichText, UsesTheInstalledRangeOrSaysRichTextIsMissing) {
  RecordingEngine engine;
  engine.UseTestPage();
  engine.BeginDoc();
  rtl::MemoryStream stream(std::string("{\\rtf1 x}"));
  stream.SetPosition(5);
  for (bool useStream : {false, true}) {
    try {
      if (useStream)
        engine.ExportRichText(stream, 0, 0, 100, 100, 0, -1, 0xFFFFFF);
      else
        engine.ExportRichText(u"/nonexistent/a.rtf", 0, 0, 100, 100, 0, -1, 0xFFFFFF);
      ADD_FAILURE() << "no error";
    } catch (const ERichTextUnavailable& e) {
      EXPECT_EQ(e.Message(), u"Rich text is not available in this version");
    }
  }
  std::string loaded;
  SetRichTextRangeFactory([&] {
    auto range = std::make_unique<TestRange>();
    range->length = 10;
    range->loaded = &loaded;
    return range;
  });
  engine.ExportRichText(stream, 0, 0, 100, 100, 0, -1, 0xFFFFFF);
  // Read from the stream's start.
  EXPECT_EQ(loaded, "{\\rt");
  engine.ExportRichText(u"/tmp/a.rtf", 0, 0, 100, 100, 0, -1, 0xFFFFFF);
  EXPECT_EQ(loaded, "/tmp/a.rtf");
  SetRichTextRangeFactory(nullptr);
  engine.EndDoc();
}

}  // namespace
}  // namespace docengine
