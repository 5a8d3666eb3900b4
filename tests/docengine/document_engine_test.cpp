#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "docengine/doc_settings.h"
#include "docengine/settings.h"
#include "docengine/wide_strings.h"
#include "platform/rtl/streams.h"
#include "platform/graphics/bitmap.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/unicode.h"
#include "tests/docengine/recording_engine.h"
#include "tests/support/test_support.h"

namespace docengine {
namespace {

using testing::RecordingEngine;
using Lines = std::vector<std::string>;

// An engine in pixels on an 800 x 600 page with distinct margins and bands,
// every engine event written into the trace.
class Engine : public RecordingEngine {
 public:
  Engine() {
    UseTestPage();
    OnBeforeBeginDoc = [this](rtl::Object*) { trace.push_back("BeforeBeginDoc"); };
    OnAfterBeginDoc = [this](rtl::Object*) { trace.push_back("AfterBeginDoc"); };
    OnBeforeEndDoc = [this](rtl::Object*) { trace.push_back("BeforeEndDoc"); };
    OnAfterEndDoc = [this](rtl::Object*) { trace.push_back("AfterEndDoc"); };
  }
  void SetAfterEachPage(bool on) { Preferences().SetProcessAfterEachPage(on); }
};

// The first word and the band-and-page of each line: "Text header p1".
Lines Kinds(const Lines& lines) {
  Lines out;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string a, b, c;
    in >> a >> b >> c;
    out.push_back(a + " " + b + " " + c);
  }
  return out;
}

// The trace lines between StartPage and FinishPage of one page.
Lines PageBody(const Lines& trace, int page) {
  Lines out;
  bool in = false;
  for (const std::string& line : trace) {
    if (line == "StartPage p" + std::to_string(page)) {
      in = true;
    } else if (line == "FinishPage p" + std::to_string(page)) {
      break;
    } else if (in) {
      out.push_back(line);
    }
  }
  return out;
}

// Every digit of the text as 9.
std::string Shape(std::string text) {
  for (char& c : text)
    if (c >= '0' && c <= '9') c = '9';
  return text;
}

std::unique_ptr<TgtShapeItem> Shape(TgtShapeType type, bool fill, TgtPoints points) {
  auto item = std::make_unique<TgtShapeItem>(fill, type);
  item->SetPoints(points);
  return item;
}

// --- lifecycle -----------------------------------------------------------------------------

TEST(DocumentEngine, BeginDocStartsTheDocumentOnceAfterPageOne) {
  Engine e;
  e.BeginDoc();
  EXPECT_EQ(e.trace, (Lines{"BeforeBeginDoc", "StartDocument pages=1", "AfterBeginDoc"}));
  EXPECT_EQ(e.EngineStatus(), esStarted);
  EXPECT_EQ(e.CurrentPage(), 1);
  ASSERT_NE(e.Canvas(), nullptr);

  e.trace.clear();
  e.BeginDoc();
  EXPECT_TRUE(e.trace.empty());
  EXPECT_EQ(e.PageCount(), 1);

  e.EndDoc();
  EXPECT_EQ(e.EngineStatus(), esFinished);
  EXPECT_FALSE(e.IsDocumentStarted());
  EXPECT_EQ(e.Canvas(), nullptr);
  EXPECT_EQ(e.trace.back(), "AfterEndDoc");
}

TEST(DocumentEngine, CallsWithoutADocumentDoNothing) {
  Engine e;
  e.NewPage();
  e.EndDoc();
  e.BeginHeader();
  e.ClearHeader();
  e.EndHeader();
  e.SetWorkingPage(1);
  e.RestoreEngineState(5);
  e.ClearEngineStates();
  EXPECT_EQ(e.SaveEngineState(), -1);
  EXPECT_EQ(e.AddText(1, 1, u"lost"), nullptr);
  EXPECT_TRUE(e.trace.empty());
  EXPECT_EQ(e.PageCount(), 0);
  EXPECT_EQ(e.EngineStatus(), esNone);
}

TEST(DocumentEngine, FinishedDocumentReportsEndEventsAndHooksInOrder) {
  Engine e;
  e.BeginDoc();
  e.NewPage();
  e.trace.clear();
  e.EndDoc();
  const Lines expected{"Replay p2 at 10,70 800x600", "StartPage p1", "FinishPage p1", "StartPage p2", "FinishPage p2",
                       "BeforeEndDoc",           "FinishDocument", "AfterEndDoc"};
  EXPECT_EQ(e.trace, expected);
}

// --- rendering a page ----------------------------------------------------------------------------

TEST(DocumentEngine, PageRendersBorderHeaderWatermarkContentFooterStamp) {
  Engine e;
  e.SetSortText(true);
  e.PageBorder().SetDrawLeft(true);
  e.PageBorder().SetDrawRight(true);
  e.PageBorder().SetDrawTop(true);
  e.PageBorder().SetDrawBottom(true);
  e.PageBorder().SetWidth(2);
  e.BeginDoc();
  e.AddText(1, 1, u"content text");
  e.Add(Shape(stLine, false, {{0, 0}, {5, 5}}));
  e.BeginStamp();
  e.AddText(1, 1, u"stamp");
  e.EndStamp();
  e.BeginFooter();
  e.AddText(1, 1, u"footer");
  e.EndFooter();
  e.BeginWaterMark();
  e.AddText(1, 1, u"watermark");
  e.EndWaterMark();
  e.BeginHeader();
  e.AddText(1, 1, u"header text");
  e.Add(Shape(stRectangle, true, {{0, 0}, {5, 5}}));
  e.EndHeader();
  e.EndDoc();

  const Lines body = PageBody(e.trace, 1);
  EXPECT_EQ(Kinds(body), (Lines{"Line content p1", "Line content p1", "Line content p1", "Line content p1",
                                "Rectangle header p1", "Text header p1", "Text watermark p1", "Line content p1",
                                "Text content p1", "Text footer p1", "Text stamp p1"}));
  // The frame along the margins: left, right, top, bottom.
  EXPECT_EQ(body[0], "Line content p1 10,20-10,560 w=2");
  EXPECT_EQ(body[1], "Line content p1 770,20-770,560 w=2");
  EXPECT_EQ(body[2], "Line content p1 10,20-770,20 w=2");
  EXPECT_EQ(body[3], "Line content p1 10,560-770,560 w=2");
}

TEST(DocumentEngine, DeclaredBandCapabilityLimitsTheBandToPageOne) {
  struct Case {
    TgtCapabilityKind capability;
    void (TgtCustomDocumentEngine::*begin)();
    void (TgtCustomDocumentEngine::*end)();
    std::string band;
  };
  const Case cases[] = {
      {ckHeader, &TgtCustomDocumentEngine::BeginHeader, &TgtCustomDocumentEngine::EndHeader, "header"},
      {ckFooter, &TgtCustomDocumentEngine::BeginFooter, &TgtCustomDocumentEngine::EndFooter, "footer"},
      {ckWatermark, &TgtCustomDocumentEngine::BeginWaterMark, &TgtCustomDocumentEngine::EndWaterMark, "watermark"},
      {ckStamp, &TgtCustomDocumentEngine::BeginStamp, &TgtCustomDocumentEngine::EndStamp, "stamp"},
  };
  for (const Case& c : cases) {
    for (bool declared : {false, true}) {
      SCOPED_TRACE(c.band + (declared ? " declared" : " not declared"));
      Engine e;
      TgtCapabilities caps{ckText, ckImage, ckShape};
      if (declared) caps.Include(c.capability);
      e.SetCaps(caps);
      e.BeginDoc();
      (e.*c.begin)();
      e.AddText(0, 0, u"band");
      (e.*c.end)();
      e.NewPage();
      e.NewPage();
      e.EndDoc();
      const Lines expected = declared ? Lines{"Text " + c.band + " p1"}
                                      : Lines{"Text " + c.band + " p1", "Text " + c.band + " p2",
                                              "Text " + c.band + " p3"};
      EXPECT_EQ(Kinds(e.Lines("Text " + c.band)), expected);
    }
  }
}

TEST(DocumentEngine, HeaderAndFooterTextIsSortedOnlyOnPageOne) {
  Engine e;
  e.SetSortText(true);
  e.SetAfterEachPage(true);
  e.BeginDoc();
  for (auto [begin, end] : {std::pair{&TgtCustomDocumentEngine::BeginHeader, &TgtCustomDocumentEngine::EndHeader},
                            std::pair{&TgtCustomDocumentEngine::BeginFooter, &TgtCustomDocumentEngine::EndFooter},
                            std::pair{&TgtCustomDocumentEngine::BeginWaterMark,
                                      &TgtCustomDocumentEngine::EndWaterMark}}) {
    (e.*begin)();
    e.AddText(0, 20, u"b");
    e.AddText(0, 10, u"a");
    (e.*end)();
  }
  e.AddText(0, 9, u"second");
  e.AddText(0, 3, u"first");
  e.NewPage();  // page 1 renders now: every list sorted
  for (auto [begin, end] : {std::pair{&TgtCustomDocumentEngine::BeginHeader, &TgtCustomDocumentEngine::EndHeader},
                            std::pair{&TgtCustomDocumentEngine::BeginFooter, &TgtCustomDocumentEngine::EndFooter},
                            std::pair{&TgtCustomDocumentEngine::BeginWaterMark,
                                      &TgtCustomDocumentEngine::EndWaterMark}}) {
    (e.*begin)();
    e.AddText(0, 5, u"late");
    (e.*end)();
  }
  e.AddText(0, 9, u"second");
  e.AddText(0, 3, u"first");
  e.EndDoc();

  auto texts = [&](const std::string& prefix) {
    Lines out;
    for (const std::string& line : e.Lines(prefix)) out.push_back(line.substr(line.find('\'')));
    return out;
  };
  EXPECT_EQ(texts("Text header p1"), (Lines{"'a'", "'b' last"}));
  EXPECT_EQ(texts("Text header p2"), (Lines{"'a'", "'b'", "'late' last"}));
  EXPECT_EQ(texts("Text footer p2"), (Lines{"'a'", "'b'", "'late' last"}));
  EXPECT_EQ(texts("Text watermark p2"), (Lines{"'late'", "'a'", "'b' last"}));
  EXPECT_EQ(texts("Text content p1"), (Lines{"'first'", "'second' last"}));
  EXPECT_EQ(texts("Text content p2"), (Lines{"'first'", "'second' last"}));
}

TEST(DocumentEngine, RenderItemsDispatchesByClass) {
  struct Stranger : TgtDocumentItem {};
  Engine e;
  e.BeginDoc();
  auto text = std::make_unique<TgtTextBoxItem>();
  text->Lines().Add(u"box");
  e.Add(std::move(text));
  e.AddText(3, 4, u"plain");
  auto stream = std::make_unique<TgtImageStream>(0, 0, 10, 10);
  stream->SetImageWidth(4);
  e.Add(std::move(stream));
  e.Add(std::make_unique<TgtImageItem>(0, 0, 10, 5));
  e.Add(Shape(stRectangle, false, {}));  // no points: skipped
  auto round = Shape(stRoundRect, true, {{1, 2}, {3, 4}, {5, 6}});
  round->FPenJoinStyle = pjsMiter;
  round->FPenCapStyle = pcsRound;
  e.Add(std::move(round));
  e.Add(Shape(stEllipse, false, {{1, 2}, {3, 4}}));
  e.Add(Shape(stPolyLine, false, {{1, 2}, {3, 4}, {5, 6}}));
  e.Add(Shape(stPolygon, true, {{1, 2}, {3, 4}, {5, 6}}));
  e.Add(Shape(stArc, false, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
  e.Add(Shape(stChord, true, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
  e.Add(Shape(stPie, false, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
  e.Add(Shape(stPie, false, {{1, 2}, {3, 4}}));  // too few points: skipped
  e.Add(Shape(stPolyBezier, false, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
  auto polyShape = std::make_unique<TgtPolyShapeItem>();
  polyShape->FShapes.push_back(std::make_unique<TgtShapeItem>(false, stPolygon));
  e.Add(std::move(polyShape));
  auto ellipses = std::make_unique<TgtPolyShapeItem>();
  ellipses->FShapes.push_back(std::make_unique<TgtShapeItem>(false, stEllipse));
  e.Add(std::move(ellipses));                         // first shape no polygon: skipped
  e.Add(std::make_unique<TgtPolyShapeItem>());        // no shapes: skipped
  e.Add(std::make_unique<TgtTableItem>(3, &e));
  e.Add(std::make_unique<TgtParagraphItem>());
  e.Add(std::make_unique<TgtClipItem>());
  e.Add(std::make_unique<TgtPathItem>());
  e.Add(std::make_unique<TgtPolyPolygonItem>());
  e.Add(std::make_unique<TgtEOFItem>());
  e.Add(std::make_unique<TgtPolyDrawItem>());
  e.Add(std::make_unique<Stranger>());
  e.EndDoc();

  const Lines expected{"TextBox content p1 0,0 'box'",
                       "Text content p1 3,4 'plain'",
                       "ImageStream content p1 0,0 4x0 index=0",
                       "Image content p1 0,0 10x5 index=0",
                       "RoundRect content p1 1,2-3,4 corner=5x6 filled join=2 cap=1",
                       "Ellipse content p1 1,2-3,4 unfilled",
                       "Polygon content p1 n=3 open unfilled",
                       "Polygon content p1 n=3 closed filled",
                       "Arc content p1 1,2 3,4 5,6 7,8",
                       "Chord content p1 1,2 3,4 5,6 7,8 filled",
                       "Pie content p1 1,2 3,4 5,6 7,8 unfilled",
                       "PolyBezier content p1 n=4",
                       "PolyShape content p1 shapes=1 closed",
                       "Table content p1 cols=3 rows=0",
                       "Paragraph content p1 runs=1",
                       "Clip content p1 rects=0 mode=0",
                       "Path content p1 op=0",
                       "PolyPolygon content p1 polys=0 points=0",
                       "EOF content p1",
                       "PolyDraw content p1 points=0",
                       "Unknown content p1"};
  EXPECT_EQ(PageBody(e.trace, 1), expected);
}

TEST(DocumentEngine, SortTextItemsIsStableAndLinesUpWithYFactor) {
  Engine e;
  e.SetSortText(true);
  e.BeginDoc();
  e.AddText(50, 10, u"a");
  e.AddText(20, 10, u"b");
  e.AddText(5, 4, u"c");
  e.AddText(30, 10, u"d");
  auto order = [&]() {
    std::string out;
    for (TgtDocumentItem* item : e.GetPageItem(0)->FTextItems)
      out += rtl::ToUtf8(static_cast<TgtTextItem*>(item)->Lines().GetString(0));
    return out;
  };
  TgtItemList& list = e.GetPageItem(0)->FTextItems;
  e.SetNoSorting(true);
  e.SortTextItems(list);
  EXPECT_EQ(order(), "abcd");  // no ordering, and FYFactor 0 moves nothing
  e.SetNoSorting(false);
  e.SortTextItems(list);
  EXPECT_EQ(order(), "cabd");  // by Y; equal Y keeps the order of recording
  e.SetYFactor(2);
  e.SortTextItems(list);
  EXPECT_EQ(order(), "cbda");  // one line: left to right
  e.EndDoc();
}

// --- pages to render -------------------------------------------------------------------------

TEST(DocumentEngine, PagesToRenderSelectsPagesButAllAreBegunAndFreed) {
  for (bool afterEachPage : {false, true}) {
    SCOPED_TRACE(afterEachPage ? "after each page" : "at the end");
    Engine e;
    e.SetAfterEachPage(afterEachPage);
    e.SetPagesToRender(u"1, 3-4");
    e.BeginDoc();
    for (int page = 1; page <= 5; ++page) {
      e.AddText(0, 0, u"page <%Pg#%>");
      if (page < 5) e.NewPage();
    }
    e.EndDoc();
    EXPECT_EQ(e.Lines("StartPage"), (Lines{"StartPage p1", "StartPage p3", "StartPage p4"}));
    EXPECT_EQ(e.Lines("Text").size(), 3u);
    // Replayed recordings: every page without after-each-page, only the
    // rendered ones with it (the others' recordings are dropped).
    EXPECT_EQ(e.Lines("Replay").size(), afterEachPage ? 3u : 5u);
  }
}

// A page taken back is never written, its number goes to the next page, and
// the document ends without it, in both modes and also when it was the last.
TEST(DocumentEngine, DiscardedPageIsNeitherWrittenNorCounted) {
  for (bool afterEachPage : {false, true}) {
    for (bool discardLast : {false, true}) {
      SCOPED_TRACE(std::string(afterEachPage ? "after each page" : "at the end") + (discardLast ? ", last" : ""));
      Engine e;
      e.SetAfterEachPage(afterEachPage);
      e.BeginDoc();
      e.AddText(0, 0, u"one <%Pg#%>");
      e.NewPage();
      e.AddText(0, 0, u"taken back");
      e.DiscardPage();
      e.DiscardPage();  // once only: page one stays
      EXPECT_EQ(e.PageCount(), 1);
      if (!discardLast) {
        e.NewPage();
        e.AddText(0, 0, u"two <%Pg#%>");
      }
      e.EndDoc();
      EXPECT_EQ(e.Lines("StartPage"), discardLast ? Lines{"StartPage p1"} : (Lines{"StartPage p1", "StartPage p2"}));
      const auto text = e.Lines("Text");
      EXPECT_EQ(text.size(), discardLast ? 1u : 2u);
      for (const auto& line : text) EXPECT_EQ(line.find("taken back"), std::string::npos) << line;
      EXPECT_EQ(e.Lines("FinishDocument").size(), 1u);
      EXPECT_FALSE(e.IsDocumentStarted());
    }
  }
}

TEST(DocumentEngine, IsPageToRenderParsesTheList) {
  struct Case {
    std::u16string list;
    int page;
    bool rendered;
  };
  const Case cases[] = {
      {u"", 7, true},           {u"1, 3-4", 2, false},     {u"1, 3-4", 4, true},  {u"1 3-4", 3, true},
      {u"1,2a,3", 2, false},    {u"1,2a,3", 3, true},      {u"\"2 5\",7", 5, false},
      {u"10-12,", 11, true},    {u"x-y, 4", 4, true},
  };
  Engine e;
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.list) + " page " + std::to_string(c.page));
    e.SetPagesToRender(c.list);
    EXPECT_EQ(e.IsPageToRender(c.page), c.rendered);
  }
  for (const char16_t* bad : {u"1-", u"-3", u"3-4-5", u"99999999999"}) {
    e.SetPagesToRender(bad);
    EXPECT_THROW(e.IsPageToRender(1), rtl::ConvertError) << rtl::ToUtf8(bad);
  }
}

TEST(DocumentEngine, BadPageListFailsEndDocWithoutLeaking) {
  auto e = std::make_unique<Engine>();
  e->SetPagesToRender(u"1-");
  e->BeginDoc();
  e->AddText(0, 0, u"kept until the engine goes");
  try {
    e->EndDoc();
    FAIL() << "no conversion error";
  } catch (const rtl::ConvertError& error) {
    EXPECT_EQ(error.Message(), u"'' is not a valid integer value");
  }
  e.reset();
}

// --- variables -------------------------------------------------------------------------------

TEST(DocumentEngine, PageCountPlaceholderFollowsProcessAfterEachPage) {
  for (bool afterEachPage : {false, true}) {
    Engine e;
    e.SetAfterEachPage(afterEachPage);
    e.BeginDoc();
    for (int page = 1; page <= 3; ++page) {
      e.AddText(0, 0, u"<%pg#%>/<%PgCnt%>");
      if (page < 3) e.NewPage();
    }
    e.EndDoc();
    Lines texts;
    for (const std::string& line : e.Lines("Text")) texts.push_back(line.substr(line.find('\'')));
    EXPECT_EQ(texts, afterEachPage ? (Lines{"'1/1'", "'2/2'", "'3/3'"}) : (Lines{"'1/3'", "'2/3'", "'3/3'"}));
  }
}

TEST(DocumentEngine, SubstituteVariablesFillsDocInfoDatesAndCallerNames) {
  Engine e;
  e.DocInfo().SetTitle(u"Report");
  e.DocInfo().SetAuthor(u"Ann");
  e.DocInfo().SetSubject(u"Q3");
  e.DocInfo().SetCreator(u"Quirelle");
  EXPECT_EQ(e.SubstituteVariables(u"<%Title%> by <%AUTHOR%>, <%Subject%>/<%Creator%>", false),
            u"Report by Ann, Q3/Quirelle");

  // Fixed formats whatever the locale: digits where the shape has 9.
  const std::string dates = rtl::ToUtf8(e.SubstituteVariables(u"<%ShortDate%> <%ShortTime%>|<%LongTime%>", false));
  EXPECT_EQ(Shape(dates), "9999-99-99 99:99|99:99:99") << dates;
  const std::string longDate = rtl::ToUtf8(e.SubstituteVariables(u"<%LongDate%>", false));
  EXPECT_NE(longDate.find("day, "), std::string::npos) << longDate;
  EXPECT_EQ(Shape(longDate.substr(longDate.size() - 4)), "9999") << longDate;

  std::vector<std::u16string> asked;
  e.OnCalcVariables = [&](rtl::Object*, const std::u16string& name, std::u16string& value) {
    asked.push_back(name);
    value = name == u"Loop" ? u"again <%Loop%>" : u"[" + name + u"]";
  };
  EXPECT_EQ(e.SubstituteVariables(u"<%Foo%> <%%> <%Pg#%> <%foo%> <%Loop%>", false),
            u"[Foo] <%%> <%Pg#%> [Foo] again <%Loop%>");
  EXPECT_EQ(asked, (std::vector<std::u16string>{u"Foo", u"Loop"}));
  // A second "<%" before the closing mark rejects the pair.
  EXPECT_EQ(e.SubstituteVariables(u"<%a <%Bar%>", false), u"<%a [Bar]");

  e.Preferences().SetCalculateVariables(false);
  EXPECT_EQ(e.SubstituteVariables(u"<%Title%><%Foo%>", true), u"<%Title%><%Foo%>");
}

// --- working page and states ---------------------------------------------------------------------

TEST(DocumentEngine, SetWorkingPageOutsideThePagesIsAnError) {
  for (int bad : {0, 3}) {
    SCOPED_TRACE(bad);
    Engine e;
    e.BeginDoc();
    e.NewPage();
    EXPECT_THROW(e.SetWorkingPage(bad), EInvalidPageNumber);

    std::u16string message;
    e.OnErrorMessage = [&](rtl::Object*, rtl::Exception& error) { message = error.Message(); };
    e.trace.clear();
    e.SetWorkingPage(bad);
    EXPECT_EQ(message, u"Invalid Page Number");
    EXPECT_EQ(e.CurrentPage(), 2);
    EXPECT_TRUE(e.trace.empty());  // no effect: the recording was not replayed
    e.EndDoc();
  }
  Engine e;
  e.SetAfterEachPage(true);
  e.BeginDoc();
  EXPECT_NO_THROW(e.SetWorkingPage(0));
  EXPECT_NO_THROW(e.SetWorkingPage(1));
  e.EndDoc();
}

TEST(DocumentEngine, WorkingPageTakesLaterDrawingAndReplaysTheLeftPage) {
  Engine e;
  e.Page().SetWidth(400);
  e.BeginDoc();
  e.AddText(0, 0, u"one");
  e.Page().SetWidth(900);
  e.NewPage();
  e.AddText(0, 0, u"two");
  e.SetWorkingPage(1);
  EXPECT_EQ(e.trace.back(), "Replay p2 at 10,70 900x600");
  EXPECT_EQ(e.CurrentPage(), 1);
  EXPECT_EQ(e.BandRect().Right, 370);  // the band of page 1, not of page 2
  e.AddText(0, 0, u"one again");
  e.EndDoc();
  EXPECT_EQ(Kinds(e.Lines("Text")), (Lines{"Text content p1", "Text content p1", "Text content p2"}));
  EXPECT_EQ(e.Lines("Text content p1")[1], "Text content p1 0,0 'one again'");
  // Each recording is as large as the page it records.
  EXPECT_EQ(e.Lines("Replay"),
            (Lines{"Replay p1 at 10,70 400x600", "Replay p2 at 10,70 900x600", "Replay p1 at 10,70 400x600"}));
}

TEST(DocumentEngine, EngineStatesSaveAndRestore) {
  Engine e;
  e.BeginDoc();
  e.Pen().SetWidth(5);
  e.Font().SetName(u"Arial");
  const int saved = e.SaveEngineState();
  EXPECT_EQ(saved, 1);  // 0 is the state of BeginDoc
  e.Pen().SetWidth(9);
  e.Font().SetName(u"Courier New");
  e.RestoreEngineState(-1);
  EXPECT_EQ(e.Pen().Width(), 5);
  EXPECT_EQ(e.Font().Name(), u"Arial");
  EXPECT_EQ(e.StateCount(), 2);  // restoring keeps the state

  EXPECT_THROW(e.RestoreEngineState(2), EInvalidEngineState);
  e.ClearEngineStates();
  EXPECT_THROW(e.RestoreEngineState(-1), EInvalidEngineState);
  int reported = 0;
  e.OnErrorMessage = [&](rtl::Object*, rtl::Exception& error) {
    EXPECT_EQ(error.Message(), u"Not a valid Engine State identifier");
    ++reported;
  };
  e.RestoreEngineState(-1);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(e.Pen().Width(), 5);
  e.EndDoc();  // meets the missing state again: reported, the release goes on
  EXPECT_EQ(reported, 2);
  EXPECT_FALSE(e.IsDocumentStarted());
}

TEST(DocumentEngine, EndDocRestoresTheStateOfBeginDoc) {
  Engine e;
  e.Pen().SetWidth(2);
  e.BeginDoc();
  e.Pen().SetWidth(7);
  e.EndDoc();
  EXPECT_EQ(e.Pen().Width(), 2);
}

TEST(DocumentEngine, ClearedStatesMakeEndDocRaiseAndKeepTheDocumentOpen) {
  auto e = std::make_unique<Engine>();
  e->BeginDoc();
  e->BeginHeader();
  e->AddText(0, 0, u"band item");
  e->EndHeader();
  e->ClearEngineStates();
  EXPECT_THROW(e->EndDoc(), EInvalidEngineState);
  EXPECT_TRUE(e->IsDocumentStarted());
  EXPECT_NO_THROW(e->EndDoc());  // the page list is gone: nothing more happens
  e.reset();                      // the engine still frees the band and its item
}

// --- units and settings --------------------------------------------------------------------------

TEST(DocumentEngine, UnitConversionAndUnitBearingSetters) {
  Engine e;  // pixels
  e.SetInputXRes(192);
  EXPECT_EQ(e.ToNativeX(100), 50);  // pixel input of another resolution
  EXPECT_EQ(e.ToNativeY(100), 100);
  e.SetMeasurementUnit(muInches);
  EXPECT_EQ(e.ToNativeX(2), 192);  // the input resolution only scales pixels
  EXPECT_EQ(e.Page().Width(), 800.0 / 96);

  auto formatting = std::make_unique<TgtTextFormatting>();
  formatting->SetLeftIndent(1);
  formatting->SetFirstLineIndent(0.5);
  e.SetTextFormatting(std::move(formatting));
  EXPECT_EQ(e.TextFormatting().NativeLeftIndent(), 96);
  EXPECT_EQ(e.TextFormatting().LeftIndent(), 1);
  EXPECT_EQ(e.TextFormatting().NativeFirstLineIndent(), 48);

  TgtTableSettings table;
  table.SetColumnWidth(2);
  table.SetEnableTitle(true);
  e.SetTableSettings(table);
  EXPECT_EQ(e.TableSettings().NativeColumnWidth(), 192);
  EXPECT_TRUE(e.TableSettings().EnableTitle());
}

TEST(DocumentEngine, SharedSettingsOutliveOrPrecedeTheEngine) {
  auto shared = std::make_unique<TgtDocSettings>();
  shared->DocInfo().SetTitle(u"Shared");
  {
    Engine e;
    e.SetSettings(shared.get());
    EXPECT_EQ(e.DocInfo().Title(), u"Shared");
    EXPECT_EQ(e.MeasurementUnit(), muPixels);
  }  // unregisters itself
  shared->DocInfo().SetTitle(u"Changed");  // would reach a freed engine otherwise
  EXPECT_TRUE(shared->EngineList().empty());

  Engine e;
  e.SetSettings(shared.get());
  shared.reset();
  EXPECT_EQ(e.Settings(), nullptr);
}

// --- bands ---------------------------------------------------------------------------------------

TEST(DocumentEngine, BandRectangleFollowsReferencePointAndBand) {
  struct Case {
    TgtReferencePoint reference;
    void (TgtCustomDocumentEngine::*begin)();
    int inputYRes;
    TgtRect rect;
  };
  const Case cases[] = {
      {rpPage, nullptr, 96, {0, 0, 800, 600}},
      {rpMargin, nullptr, 96, {10, 20, 770, 560}},
      {rpBand, nullptr, 96, {10, 70, 770, 500}},
      {rpBand, &TgtCustomDocumentEngine::BeginHeader, 96, {10, 20, 770, 70}},
      {rpBand, &TgtCustomDocumentEngine::BeginFooter, 96, {10, 500, 770, 560}},
      {rpBand, &TgtCustomDocumentEngine::BeginWaterMark, 96, {10, 20, 770, 560}},
      {rpBand, &TgtCustomDocumentEngine::BeginStamp, 96, {10, 20, 770, 560}},
      {rpBand, nullptr, 192, {20, 140, 1540, 1000}},
      {rpMargin, nullptr, 192, {10, 20, 770, 560}},
  };
  for (const Case& c : cases) {
    Engine e;
    e.SetInputYRes(c.inputYRes);
    e.BeginDoc();
    e.SetReferencePoint(c.reference);
    if (c.begin) (e.*c.begin)();
    EXPECT_EQ(e.BandRect(), c.rect) << c.reference << " " << e.BandType() << " " << c.inputYRes;
    e.EndDoc();
  }
}

TEST(DocumentEngine, BandsKeepItemsAcrossPagesUntilCleared) {
  Engine e;
  e.SetAfterEachPage(true);  // bands are read when a page renders
  e.BeginDoc();
  e.BeginFooter();
  e.AddText(0, 0, u"f");
  e.EndFooter();
  e.AddText(0, 0, u"page");
  EXPECT_EQ(e.CurrentDocumentItems(), &e.GetPageItem(0)->FDocumentItems);
  e.NewPage();
  e.NewPage();
  e.ClearFooter();
  e.NewPage();
  e.EndDoc();
  EXPECT_EQ(Kinds(e.Lines("Text footer")), (Lines{"Text footer p1", "Text footer p2"}));
  EXPECT_EQ(e.Lines("Text content").size(), 1u);
}

// --- recordings ----------------------------------------------------------------------------------

TEST(DocumentEngine, RecordingBecomesItemsOfItsOwnPage) {
  for (bool afterEachPage : {false, true}) {
    SCOPED_TRACE(afterEachPage);
    Engine e;
    e.SetAfterEachPage(afterEachPage);
    std::vector<size_t> sizes;
    e.onReplay = [&](RecordingEngine& engine, const graphics::Metafile& metafile) {
      engine.AddText(0, 0, u"replayed on " + rtl::FromUtf8(std::to_string(engine.CurrentPage())));
      sizes.push_back(metafile.Data().size());
    };
    e.BeginDoc();
    e.Canvas()->Rectangle(0, 0, 10, 10);  // ordinary drawing on page 1 only
    e.NewPage();
    e.EndDoc();
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_GT(sizes[0], sizes[1]);
    EXPECT_EQ(e.Lines("Text"),
              (Lines{"Text content p1 0,0 'replayed on 1'", "Text content p2 0,0 'replayed on 2'"}));
  }
}

TEST(DocumentEngine, RecordingOfOtherInputResolutionIsStretchedUnlessTheEngineDoesIt) {
  for (bool declared : {false, true}) {
    Engine e;
    if (declared) e.SetCaps(TgtCapabilities{ckText, ckImage, ckShape, ckInputRes});
    e.SetInputXRes(192);
    e.SetInputYRes(192);
    e.BeginDoc();
    e.EndDoc();
    // The page is 800 x 600 input pixels at 192 dpi: 400 x 300 on the screen.
    ASSERT_EQ(e.Lines("Replay").size(), 1u);
    EXPECT_NE(e.Lines("Replay")[0].find(declared ? " 800x600" : " 400x300"), std::string::npos)
        << e.Lines("Replay")[0];
  }
}

// --- output files ----------------------------------------------------------------------------------

TEST(DocumentEngine, CreateOutputFileFailureAbandonsTheDocument) {
  const auto dir = testsupport::MakeTempDir("out");
  testsupport::WriteFile(dir / "blocker", "a regular file");
  const auto listed = dir / "first.pdf";
  Engine e;
  e.onStartDocument = [&](RecordingEngine& engine) {
    testsupport::WriteFile(listed, "written");
    engine.EngineFileNamesList().Add(rtl::FromUtf8(listed.string()));
    engine.CreateOutputFile(rtl::FromUtf8((dir / "blocker" / "out.pdf").string()));
  };
  try {
    e.BeginDoc();
    FAIL() << "no error";
  } catch (const EFileCreateError& error) {
    EXPECT_EQ(error.Message(),
              u"File could not be created!\r\n\r\nPossible cause: It could be in use by some other application");
  }
  EXPECT_EQ(e.EngineStatus(), esError);
  EXPECT_FALSE(std::filesystem::exists(listed));
  EXPECT_FALSE(e.IsDocumentStarted());
  EXPECT_EQ(e.EngineFileNames(), nullptr);
}

TEST(DocumentEngine, CreateOutputFileTruncatesAndFinishedFileIsOpened) {
  const auto dir = testsupport::MakeTempDir("out");
  const auto out = dir / "out.pdf";
  testsupport::WriteFile(out, "old content");
  Engine e;
  e.onStartDocument = [&](RecordingEngine& engine) {
    const std::u16string name = rtl::FromUtf8(out.string());
    auto stream = engine.CreateOutputFile(name);
    stream->Write("new", 3);
    engine.EngineFileNamesList().Add(name);
  };
  e.BeginDoc();
  e.EndDoc();
  EXPECT_EQ(testsupport::ReadFile(out), "new");
  EXPECT_EQ(e.Lines("Open"), (Lines{"Open " + out.string()}));

  Engine quiet;  // nothing listed: nothing opened
  quiet.BeginDoc();
  quiet.EndDoc();
  EXPECT_TRUE(quiet.Lines("Open").empty());
}

TEST(DocumentEngine, AbortCreationAtNewPageEndsAndDeletes) {
  const auto dir = testsupport::MakeTempDir("abort");
  const auto out = dir / "out.pdf";
  Engine e;
  e.onStartDocument = [&](RecordingEngine& engine) {
    testsupport::WriteFile(out, "partial");
    engine.EngineFileNamesList().Add(rtl::FromUtf8(out.string()));
  };
  e.BeginDoc();
  e.SetAbortCreation(true);
  e.NewPage();
  EXPECT_FALSE(e.IsDocumentStarted());
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_FALSE(e.Preferences().OpenAfterCreate());
  EXPECT_FALSE(e.AbortCreation());
  EXPECT_TRUE(e.Lines("Open").empty());
  EXPECT_EQ(e.PageCount(), 0);
}

TEST(DocumentEngine, CancelledSetupOpensNoDocument) {
  Engine e;
  e.setupResult = 2;
  e.BeginDoc();
  EXPECT_EQ(e.EngineStatus(), esCancelled);
  EXPECT_FALSE(e.IsDocumentStarted());
  e.AddText(0, 0, u"dropped");
  e.EndDoc();
  EXPECT_EQ(e.trace, (Lines{"BeforeBeginDoc"}));

  struct Dialog : TgtBaseDlg {
    EngineHost* seen = nullptr;
    int ShowModal() override {
      seen = Engine();
      return mrCancel;
    }
  } dialog;
  Engine withDialog;
  withDialog.SetSetupDialog(&dialog);
  withDialog.BeginDoc();
  EXPECT_EQ(dialog.seen, static_cast<EngineHost*>(&withDialog));
  EXPECT_EQ(dialog.Engine(), nullptr);
  EXPECT_EQ(withDialog.EngineStatus(), esCancelled);

  withDialog.Preferences().SetShowSetupDialog(false);  // no dialog asked
  withDialog.BeginDoc();
  EXPECT_EQ(withDialog.EngineStatus(), esStarted);
  withDialog.EndDoc();
}

TEST(DocumentEngine, FileNameDropsOnlyTheEnginesExtension) {
  struct Case {
    std::u16string given;
    std::u16string stored;
  };
  const Case cases[] = {
      {u"out.PDF", u"out"},
      {u"out.txt", u"out.txt"},
      {u"/tmp/a.b/out.pdf", u"/tmp/a.b/out"},
      {u"/tmp/a.pdf/out", u"/tmp/a.pdf/out"},
      {u"out.pdf.pdf", u"out.pdf"},
  };
  Engine e;
  e.SetFileExtension(u"pdf");
  for (const Case& c : cases) {
    e.SetFileName(c.given);
    EXPECT_EQ(e.FileName(), c.stored) << rtl::ToUtf8(c.given);
  }
  e.BeginDoc();
  e.SetFileName(u"other");
  EXPECT_EQ(e.FileName(), u"out.pdf");  // ignored while a document is open
  e.EndDoc();
}

// --- memory ----------------------------------------------------------------------------------------

TEST(DocumentEngine, NothingLeaksInAnyPreferenceCombination) {
  for (int mask = 0; mask < 8; ++mask) {
    const bool afterEachPage = mask & 1, resources = mask & 2, abort = mask & 4;
    SCOPED_TRACE(mask);
    Engine e;
    e.SetAfterEachPage(afterEachPage);
    e.Preferences().SetUseImagesAsResources(resources);
    e.SetSortText(mask & 1);
    e.BeginDoc();
    for (int page = 0; page < 3; ++page) {
      TgtImageResource resource;
      resource.Picture = std::make_unique<graphics::Bitmap>();
      e.ImageResources().push_back(std::move(resource));
      e.AddText(0, 0, u"t");
      e.Add(Shape(stPolygon, true, {{0, 0}, {1, 1}, {2, 0}}));
      e.Add(std::make_unique<TgtImageStream>(0, 0, 4, 4));
      e.BeginWaterMark();
      e.AddText(0, 0, u"w");
      e.EndWaterMark();
      if (abort && page == 2) e.SetAbortCreation(true);
      e.NewPage();
    }
    e.SaveEngineState();
    e.EndDoc();
    EXPECT_FALSE(e.IsDocumentStarted());
    EXPECT_EQ(e.ImageResourceCount(), 0u);
  }
  // Freed with a document open.
  Engine open;
  open.BeginDoc();
  open.AddText(0, 0, u"t");
  open.NewPage();
}

}  // namespace
}  // namespace docengine
