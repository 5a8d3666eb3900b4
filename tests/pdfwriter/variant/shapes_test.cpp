#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "docengine/items.h"
#include "docengine/settings.h"
#include "pdfwriter/settings.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "platform/rtl/streams.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/pdfwriter/variant/test_engine.h"
#include "tests/support/test_support.h"

namespace variant::shapes_test {
namespace {

using docengine::TgtPoint;
using pdfwriter::test_helpers::Count;
using pdfwriter::test_helpers::Dictionary;
using pdfwriter::test_helpers::Q;
using pdfwriter::test_helpers::StreamData;
using testsupport::Inflate;
using testsupport::RunTool;
namespace fs = std::filesystem;

constexpr graphics::Color kOrange = 0x0080FF;  // 255, 128, 0
constexpr const char* kOpening = "q 1.0000 0 0 1.0000 0 0 cm\r\n\r\nq\r\n\r\nQ ";

// A page 400 x 396 px (300 x 297 pt) at 96 dpi input, without a background.
class Engine : public TgtPDFEngine {
 public:
  using TgtCustomDocumentEngine::AddDocumentItem;
  using TgtCustomPDFEngine::RenderClipItem;

  Engine() {
    test_engine::UseTestPage(*this, 400, 396);
    SetBackgroundColor(graphics::clNone);
  }

  std::string Write(const std::function<void(Engine&)>& fill) {
    return test_engine::WriteToMemory(*this, fill);
  }
};

// Each page's content, inflated when it is deflated.
std::vector<std::string> Pages(const std::string& pdf) {
  std::vector<std::string> pages;
  for (size_t at = pdf.find("/Contents "); at != std::string::npos; at = pdf.find("/Contents ", at + 1)) {
    const std::string data = StreamData(pdf, std::stoi(pdf.substr(at + 10)));
    const std::string inflated = Inflate(data);
    pages.push_back(inflated == "<not deflate>" ? data : inflated);
  }
  return pages;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "" when no "Q" closes the page's own opening level and only that level is
// open at the end; otherwise what went wrong.
std::string QBalance(const std::string& content) {
  std::istringstream in(content);
  std::string token;
  int depth = 0;
  while (in >> token) {
    if (token == "q") ++depth;
    if (token == "Q" && --depth < 1) return "a Q closes the page's own level";
  }
  return depth == 1 ? "" : "depth " + std::to_string(depth) + " at the page end";
}

// What the items add to the first page: its text between the fixed opening
// and the page end (which closes no level here).
std::string ItemsText(const std::function<void(Engine&)>& fill, const std::function<void(Engine&)>& setup = {}) {
  Engine engine;
  if (setup) setup(engine);
  const std::vector<std::string> pages = Pages(engine.Write(fill));
  if (pages.empty()) return "<no page>";
  const std::string& content = pages[0];
  EXPECT_EQ(QBalance(content), "") << content;
  const std::string opening = kOpening, end = "\r\n\r\n";
  if (content.rfind(opening, 0) != 0 || content.size() < opening.size() + end.size() ||
      content.compare(content.size() - end.size(), end.size(), end) != 0)
    return "<unexpected frame> " + content;
  return content.substr(opening.size(), content.size() - opening.size() - end.size());
}

graphics::Pen MakePen(graphics::PenStyle style = graphics::psSolid, double width = 1) {
  graphics::Pen pen;
  pen.SetStyle(style);
  pen.SetColor(graphics::clBlue);
  pen.SetLineWidth(width);
  return pen;
}

graphics::Brush MakeBrush(graphics::BrushStyle style, graphics::Color color = graphics::clRed) {
  graphics::Brush brush;
  brush.SetColor(color);  // a colour makes a clear brush solid
  brush.SetStyle(style);
  return brush;
}

// A shape item; a brush style makes it a filled one.
std::unique_ptr<docengine::TgtShapeItem> Shape(docengine::TgtShapeType type, std::vector<TgtPoint> points,
                                               graphics::Pen pen = MakePen(),
                                               std::optional<graphics::BrushStyle> brush = std::nullopt,
                                               graphics::Color color = graphics::clRed) {
  auto item = std::make_unique<docengine::TgtShapeItem>(brush.has_value(), type);
  item->SetPoints(points);
  item->SetPen(pen);
  if (brush) item->SetBrush(MakeBrush(*brush, color));
  return item;
}

std::unique_ptr<docengine::TgtPathItem> PathOp(docengine::TgtPathOperation op, uint32_t mode = 0,
                                               graphics::PenStyle pen = graphics::psClear,
                                               graphics::BrushStyle brush = graphics::bsSolid) {
  auto item = std::make_unique<docengine::TgtPathItem>();
  item->FPathOperation = op;
  item->FMode = mode;
  item->SetPen(MakePen(pen));
  item->SetBrush(MakeBrush(brush));
  return item;
}

std::unique_ptr<docengine::TgtClipItem> Clip(uint32_t mode, std::vector<docengine::TRect> rects, bool restore = false) {
  auto item = std::make_unique<docengine::TgtClipItem>();
  item->FMode = mode;
  item->FRestore = restore;
  item->SetRects(static_cast<int32_t>(rects.size()));
  for (size_t i = 0; i < rects.size(); ++i) item->FClipRects[i] = rects[i];
  return item;
}
std::unique_ptr<docengine::TgtClipItem> Restore() { return Clip(0, {}, true); }

std::unique_ptr<docengine::TgtEOFItem> EndOfPicture() {
  auto item = std::make_unique<docengine::TgtEOFItem>();
  item->FStatus = true;
  return item;
}

// A polyline from (10, 20) over (110, 20) to (110, 70): 7.5 282, 82.5 282, 82.5 244.5.
std::unique_ptr<docengine::TgtShapeItem> Polyline() {
  return Shape(docengine::stPolyLine, {{10, 20}, {110, 20}, {110, 70}});
}
const std::string kPolylinePath = "7.5000 282.0000 m 82.5000 282.0000 l 82.5000 244.5000 l ";

TEST(VariantShapes, OperatorTexts) {
  using namespace docengine;
  const std::string rect = "7.5000 244.5000 75.0000 37.5000 re";
  const std::string blue = "0.0000 0.0000 1.0000 RG";
  const auto pdfa = [](Engine& e) { e.Preferences().SetVersion(sPDFA_VER1B); };
  const struct {
    const char* what;
    std::function<void(Engine&)> fill;
    std::string text;
    std::function<void(Engine&)> setup;
  } cases[] = {
      {"rectangle: corner and size as they are, a blank after the width",
       [](Engine& e) {
         e.AddDocumentItem(Shape(stRectangle, {{10, 20}, {110, 70}}));
       },
       "\r\nq\r\n[]0 d 0.7500 w  " + blue + " " + rect + " s\r\nQ",
       {}},
      {"pen of width 0",
       [](Engine& e) {
         e.AddDocumentItem(Shape(stLine, {{10, 20}, {110, 20}}, MakePen(graphics::psSolid, 0)));
       },
       "\r\nq []0 d 0.0010 w " + blue + " 7.5000 282.0000 m 82.5000 282.0000 l S\r\nQ",
       {}},
      {"dash, round join, flat cap before the width",
       [](Engine& e) {
         auto line = Shape(stLine, {{10, 20}, {110, 20}}, MakePen(graphics::psDash));
         line->FPenJoinStyle = pjsRound;
         line->FPenCapStyle = pcsFlat;
         e.AddDocumentItem(std::move(line));
       },
       "\r\nq [16 8]0 d 1 j 0 J 0.7500 w " + blue + " 7.5000 282.0000 m 82.5000 282.0000 l S\r\nQ",
       {}},
      {"orange brush, clear pen",
       [](Engine& e) {
         e.AddDocumentItem(
             Shape(stRectangle, {{10, 20}, {110, 70}}, MakePen(graphics::psClear), graphics::bsSolid, kOrange));
       },
       "\r\nq\r\n1.0000 0.5020 0.0000 rg " + rect + " f \r\nQ",
       {}},
      {"PDF/A colours",
       [](Engine& e) {
         e.AddDocumentItem(Shape(stRectangle, {{10, 20}, {110, 70}}, MakePen(), graphics::bsSolid, kOrange));
       },
       "\r\nq\r\n/CS0 cs 1.0000 0.5020 0.0000 scn " + rect + " f []0 d 0.7500 w  /CS0 CS 0.0000 0.0000 1.0000 SCN " +
           rect + " s\r\nQ",
       pdfa},
      {"PDF/A rounded rectangle: the width inside the stroke colour",
       [](Engine& e) {
         e.AddDocumentItem(Shape(stRoundRect, {{10, 20}, {110, 70}, {20, 20}}));
       },
       "\r\nq\r\n[]0 d /CS0 CS 0.7500 w 0.0000 0.0000 1.0000 SCN 15.0000 282.0000 m ", pdfa},
      {"hatch fill, then the outline refilled with B",
       [](Engine& e) {
         e.AddDocumentItem(Shape(stRectangle, {{10, 20}, {110, 70}}, MakePen(), graphics::bsHorizontal));
       },
       "\r\nq\r\n/CSP cs 1.0000 0.0000 0.0000 /PH scn n " + rect + " f []0 d 0.7500 w  " + blue + " " + rect +
           " B\r\nQ",
       {}},
      {"polyline: no opacity, S and Q with a blank",
       [](Engine& e) {
         e.LineArtSettings().SetOpacity(50);
         e.AddDocumentItem(Polyline());
       },
       "\r\nq\r\n[]0 d 0.7500 w " + blue + " " + kPolylinePath + " S \r\nQ ",
       {}},
      {"open poly-shape with a hatch brush: stroked, not filled",
       [](Engine& e) {
         auto item = std::make_unique<TgtPolyShapeItem>();
         item->FShapes.push_back(Shape(stPolyLine, {{0, 0}, {40, 0}}, MakePen(), graphics::bsCross));
         e.AddDocumentItem(std::move(item));
       },
       "\r\nq\r\n[]0 d 0.7500 w " + blue + " 0.0000 297.0000 m 30.0000 297.0000 l S\r\nQ",
       {}},
      {"closed poly-shape, solid brush, clear pen: filled only",
       [](Engine& e) {
         auto item = std::make_unique<TgtPolyShapeItem>();
         item->FShapes.push_back(
             Shape(stPolygon, {{0, 0}, {40, 0}, {20, 40}}, MakePen(graphics::psClear), graphics::bsSolid));
         e.AddDocumentItem(std::move(item));
       },
       "\r\nq\r\n1.0000 0.0000 0.0000 rg\r\n0.0000 297.0000 m 30.0000 297.0000 l 15.0000 267.0000 l "
       "0.0000 297.0000 l \r\nf\r\n\r\nQ",
       {}},
  };
  for (const auto& c : cases) {
    const std::string text = ItemsText(c.fill, c.setup);
    if (c.text.size() > 3 && c.text.substr(c.text.size() - 3) == " m ") {
      EXPECT_EQ(text.substr(0, c.text.size()), c.text) << c.what;  // the start is what matters
    } else {
      EXPECT_EQ(text, c.text) << c.what;
    }
  }
}

TEST(VariantShapes, ChordsAndPies) {
  using namespace docengine;
  const std::vector<TgtPoint> box = {{10, 10}, {110, 110}, {110, 60}, {10, 60}};
  const struct {
    const char* what;
    TgtShapeType type;
    std::optional<graphics::BrushStyle> brush;
    const char* ending;
  } cases[] = {
      {"chord, clear brush: stroked only", stChord, graphics::bsClear, " 7.5000 252.0000 c s\r\nQ"},
      {"chord without a brush", stChord, std::nullopt, " 7.5000 252.0000 c s\r\nQ"},
      {"pie, clear brush: the centre closes it", stPie, graphics::bsClear,
       " 7.5000 252.0000 c 45.0000 252.0000 l s\r\nQ"},
      {"solid pie: filled, then stroked with s", stPie, graphics::bsSolid, " c 45.0000 252.0000 l s\r\nQ"},
      {"hatched chord: b closes the outline for the stroke", stChord, graphics::bsCross, " 7.5000 252.0000 c b\r\nQ"},
  };
  for (const auto& c : cases) {
    const std::string text = ItemsText([&](Engine& e) { e.AddDocumentItem(Shape(c.type, box, MakePen(), c.brush)); });
    EXPECT_TRUE(EndsWith(text, c.ending)) << c.what << "\n" << text;
    EXPECT_EQ(Count(text, " f "), c.brush && *c.brush != graphics::bsClear ? 1u : 0u) << c.what << "\n" << text;
  }
}

// The curve operators of a text.
int Curves(const std::string& text) {
  std::istringstream in(text);
  std::string token;
  int n = 0;
  while (in >> token) n += token == "c" || token == "y";
  return n;
}

TEST(VariantShapes, ArcsRunCounterClockwiseInQuarters) {
  // Box (10, 10)-(110, 110): centre 45 252, radius 37.5 points.
  const struct {
    const char* what;
    TgtPoint start, end;
    int curves;
    const char* ending;
  } cases[] = {
      {"same direction: the full ellipse", {110, 60}, {200, 60}, 4, " 82.5000 252.0000 c S"},
      {"135 degrees: a quarter and an eighth", {110, 60}, {10, 10}, 2, " 18.4835 278.5165 c S"},
      {"a quarter, from the right up to the top", {110, 60}, {60, 0}, 1, " 45.0000 289.5000 c S"},
  };
  for (const auto& c : cases) {
    const std::string text = ItemsText([&](Engine& e) {
      e.AddDocumentItem(Shape(docengine::stArc, {{10, 10}, {110, 110}, c.start, c.end}));
    });
    // The pen's setup comes twice: before the arc and at its start.
    EXPECT_EQ(Count(text, "[]0 d 0.7500 w "), 2u) << c.what << "\n" << text;
    EXPECT_NE(text.find("RG 82.5000 252.0000 m "), std::string::npos) << c.what << "\n" << text;
    EXPECT_EQ(Curves(text), c.curves) << c.what << "\n" << text;
    EXPECT_NE(text.find(c.ending), std::string::npos) << c.what << "\n" << text;
  }
  // The eighth is the second piece: it starts where the quarter ends, at the top.
  const std::string eighth = ItemsText([](Engine& e) {
    e.AddDocumentItem(Shape(docengine::stArc, {{10, 10}, {110, 110}, {110, 60}, {10, 10}}));
  });
  const size_t top = eighth.find(" 45.0000 289.5000 c ");
  ASSERT_NE(top, std::string::npos) << eighth;
  EXPECT_LT(top, eighth.find(" 18.4835 278.5165 c S"));
}

TEST(VariantShapes, LineArtOpacity) {
  Engine engine;
  const std::string pdf = engine.Write([](Engine& e) {
    e.LineArtSettings().SetOpacity(50);
    e.AddDocumentItem(
        Shape(docengine::stEllipse, {{10, 20}, {110, 70}}, MakePen(graphics::psClear), graphics::bsSolid));
  });
  const std::string text = Pages(pdf).at(0).substr(std::string(kOpening).size());
  ASSERT_EQ(text.rfind("\r\nq\r\n/GS", 0), 0u) << text;
  const size_t gs = text.find(" gs\r\n1.0000 0.0000 0.0000 rg ");
  ASSERT_NE(gs, std::string::npos) << text;
  const std::string tag = text.substr(5, gs - 5);
  const int state = pdfwriter::test_helpers::ObjectHolding(pdf, "/ExtGState\r\n/ca 0.5\r\n/CA 0.5\r\n");
  ASSERT_GT(state, 0);
  EXPECT_NE(Dictionary(pdf, 5).find("/ExtGState <<" + tag + " " + std::to_string(state) + " 0 R>>"), std::string::npos)
      << Dictionary(pdf, 5);
  // The hatch-free ellipse ends its fill with " f " and no stroke.
  EXPECT_NE(text.find(" c  f \r\nQ"), std::string::npos) << text;
}

TEST(VariantShapes, HatchPatternWrittenOncePerDocument) {
  for (const bool compressed : {true, false}) {
    Engine engine;
    engine.Compression().SetEnabled(compressed);
    const std::string pdf = engine.Write([](Engine& e) {
      for (int page = 0; page < 2; ++page) {
        if (page > 0) e.NewPage();
        e.AddDocumentItem(Shape(docengine::stRectangle, {{10, 20}, {110, 70}}, MakePen(), graphics::bsHorizontal));
      }
    });
    EXPECT_EQ(Count(pdf, "/PatternType 1"), 1u) << compressed;
    const std::string resources = Dictionary(pdf, 5);
    EXPECT_NE(resources.find("/ColorSpace <</CSP [/Pattern /DeviceRGB]>>"), std::string::npos) << resources;
    const size_t at = resources.find("/Pattern <</PH ");
    ASSERT_NE(at, std::string::npos) << resources;
    const int number = std::stoi(resources.substr(at + 15));
    const std::string dictionary = Dictionary(pdf, number);
    EXPECT_EQ(
        dictionary.find("<<\r\n/Type /Pattern\r\n/Resources << /ProcSet [/PDF ] >>\r\n/PatternType 1\r\n"
                        "/PaintType 2\r\n/TilingType 1\r\n/BBox [0 0 5 5]\r\n/XStep 5\r\n/YStep 5\r\n/Length\r\n"),
        0u)
        << dictionary;
    EXPECT_TRUE(EndsWith(dictionary, compressed ? " 0 R/Filter/FlateDecode\r\n>>\r\n" : " 0 R\r\n>>\r\n"))
        << dictionary;
    const std::string data = StreamData(pdf, number);
    EXPECT_EQ(compressed ? Inflate(data) : data, "2 J 2 j 0.3 w 0 2.5 m 5 2.5 l S");
    const int length = std::stoi(dictionary.substr(dictionary.find("/Length\r\n") + 9));
    EXPECT_EQ(Dictionary(pdf, length), std::to_string(data.size()) + "\r\n");
    for (const std::string& page : Pages(pdf)) EXPECT_NE(page.find("/PH scn n "), std::string::npos);
  }
}

TEST(VariantShapes, PathsReachThePageWhenPaintedOrSelected) {
  using namespace docengine;
  // Begun but never painted: nothing on the page.
  EXPECT_EQ(ItemsText([](Engine& e) {
              e.AddDocumentItem(PathOp(poBeginPath));
              e.AddDocumentItem(Polyline());
              e.AddDocumentItem(PathOp(poEndPath));
            }),
            "");
  const struct {
    const char* what;
    std::vector<std::function<std::unique_ptr<TgtDocumentItem>()>> after;  // after begin, polyline
    std::string text;
  } cases[] = {
      {"fill with a clear pen",
       {[] { return PathOp(poEndPath); }, [] { return PathOp(poFillPath); }},
       " 1.0000 0.0000 0.0000 rg\r\n" + kPolylinePath + "h f\r\n"},
      {"closed figure as copy clip: closed back to its start, a level of its own",
       {[] { return PathOp(poCloseFigure); }, [] { return PathOp(poEndPath); },
        [] { return PathOp(poSelectClipPath, 5); }, [] { return Restore(); }},
       "\r\n q \r\n" + kPolylinePath + "7.5000 282.0000 l  W* n \r\n Q \r\n"},
      {"first intersect clip of the page: no level, nothing to restore",
       {[] { return PathOp(poEndPath); }, [] { return PathOp(poSelectClipPath, 1); }, [] { return Restore(); }},
       "\r\n" + kPolylinePath + " W* n \r\n"},
      {"another mode: the path only ends",
       {[] { return PathOp(poEndPath); }, [] { return PathOp(poSelectClipPath, 3); }, [] { return Restore(); }},
       "\r\n" + kPolylinePath + " n \r\n"},
      {"abort", {[] { return PathOp(poAbortPath); }}, " n \r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ItemsText([&](Engine& e) {
                e.AddDocumentItem(PathOp(poBeginPath));
                e.AddDocumentItem(Polyline());
                for (const auto& make : c.after) e.AddDocumentItem(make());
              }),
              c.text)
        << c.what;
  }
  // A poly-draw figure closed by its last line has no start of its own: the
  // clip is not closed back to where the previous path began.
  EXPECT_EQ(
      ItemsText([](Engine& e) {
        e.AddDocumentItem(PathOp(poBeginPath));
        e.AddDocumentItem(Polyline());
        e.AddDocumentItem(PathOp(poFillPath));
        e.AddDocumentItem(PathOp(poBeginPath));
        auto draw = std::make_unique<TgtPolyDrawItem>();
        draw->FNoPoints = 3;
        draw->FOperations = {6, 2, 3};
        draw->FPoints = {{0, 0}, {40, 0}, {40, 40}};
        e.AddDocumentItem(std::move(draw));
        e.AddDocumentItem(PathOp(poSelectClipPath, 5));
        e.AddDocumentItem(Restore());
      }),
      " 1.0000 0.0000 0.0000 rg\r\n" + kPolylinePath +
          "h f\r\n\r\n q \r\n0.0000 297.0000 m \r\n30.0000 297.0000 l \r\n30.0000 267.0000 l \r\n W* n \r\n Q \r\n");
  // An intersect clip after a copy clip nests in it (nonzero rule); the
  // restore closes both; shapes in between keep the clip.
  EXPECT_EQ(ItemsText([](Engine& e) {
              for (uint32_t mode : {5u, 1u}) {
                e.AddDocumentItem(PathOp(poBeginPath));
                e.AddDocumentItem(Shape(stLine, {{10, 20}, {110, 20}}));
                e.AddDocumentItem(Shape(stLine, {{110, 20}, {110, 70}}));
                e.AddDocumentItem(PathOp(poEndPath));
                e.AddDocumentItem(PathOp(poSelectClipPath, mode));
              }
              e.AddDocumentItem(Shape(stLine, {{0, 0}, {40, 0}}));
              e.AddDocumentItem(Restore());
            }),
            "\r\n q \r\n" + kPolylinePath + " W* n \r\n\r\n q \r\n" + kPolylinePath +
                " W n \r\n\r\n[]0 d 0.7500 w 0.0000 0.0000 1.0000 RG 0.0000 297.0000 m 30.0000 297.0000 l S\r\n Q \r\n "
                "Q \r\n");
}

TEST(VariantShapes, ClipLevelsStayBalanced) {
  using namespace docengine;
  const docengine::TRect a{10, 10, 100, 100}, b{20, 20, 60, 60}, c{50, 50, 90, 90};
  const struct {
    const char* what;
    std::function<void(Engine&)> fill;
  } cases[] = {
      {"clip of an unknown mode, then a restore",
       [&](Engine& e) {
         e.AddDocumentItem(Clip(3, {a}));
         e.AddDocumentItem(Polyline());
         e.AddDocumentItem(Restore());
       }},
      {"intersect regions nested twice, one restore",
       [&](Engine& e) {
         e.AddDocumentItem(Clip(1, {a, b, c}));
         e.AddDocumentItem(Clip(1, {a, b, c}));
         e.AddDocumentItem(Restore());
         e.AddDocumentItem(Restore());
       }},
      {"copy clip and a selected path closed by the end of the picture",
       [&](Engine& e) {
         e.AddDocumentItem(Clip(5, {a}));
         e.AddDocumentItem(PathOp(poBeginPath));
         e.AddDocumentItem(Polyline());
         e.AddDocumentItem(PathOp(poSelectClipPath, 5));
         e.AddDocumentItem(EndOfPicture());
         e.AddDocumentItem(EndOfPicture());
       }},
      {"first intersect path, then a restore and a copy path left open at the page end",
       [&](Engine& e) {
         for (uint32_t mode : {1u, 0u, 5u, 1u}) {
           if (mode == 0) {
             e.AddDocumentItem(Restore());
             continue;
           }
           e.AddDocumentItem(PathOp(poBeginPath));
           e.AddDocumentItem(Polyline());
           e.AddDocumentItem(PathOp(poSelectClipPath, mode));
         }
         e.AddDocumentItem(Shape(stRectangle, {{10, 20}, {110, 70}}));
       }},
      {"restores with nothing open",
       [](Engine& e) {
         e.AddDocumentItem(Restore());
         e.AddDocumentItem(EndOfPicture());
       }},
  };
  for (const auto& c : cases) {
    Engine engine;
    const std::string pdf = engine.Write([&](Engine& e) {
      c.fill(e);
      e.NewPage();  // a new page starts with no clip
      e.AddDocumentItem(Shape(stRectangle, {{10, 20}, {110, 70}}));
    });
    const std::vector<std::string> pages = Pages(pdf);
    ASSERT_EQ(pages.size(), 2u) << c.what;
    for (const std::string& page : pages) EXPECT_EQ(QBalance(page), "") << c.what << "\n" << page;
    EXPECT_NE(pages[1].find("\r\nq\r\n[]0 d"), std::string::npos) << c.what;
  }
  // The page's items end with the end of its recorded picture, which
  // closes what they opened; a level opened after it is closed at the page
  // end.
  Engine engine;
  engine.OnBeforeEndPage = [&](rtl::Object*) { engine.RenderClipItem(*Clip(5, {a})); };
  const std::string page = Pages(engine.Write([&](Engine& e) { e.AddDocumentItem(Clip(5, {a})); })).at(0);
  EXPECT_EQ(page, std::string(kOpening) + " q \r\n Q  q \r\n\r\nQ\r\n");
}

TEST(VariantShapes, BrokenItemsWriteOnlyWhatTheyHold) {
  using namespace docengine;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Engine engine;
  std::string polyPolygon, polyDraw;
  const std::string pdf = engine.Write([&](Engine& e) {
    for (TgtShapeType type :
         {stLine, stRectangle, stRoundRect, stEllipse, stPolygon, stPolyLine, stArc, stChord, stPie, stPolyBezier})
      e.AddDocumentItem(Shape(type, {}, MakePen(), graphics::bsSolid));
    auto shapes = std::make_unique<TgtPolyShapeItem>();
    shapes->FShapes.push_back(Shape(stPolygon, {}, MakePen(), graphics::bsSolid));
    shapes->FShapes.push_back(nullptr);
    e.AddDocumentItem(std::move(shapes));
    e.AddDocumentItem(std::make_unique<TgtPolyShapeItem>());
    // Counts claiming nine points where three are stored.
    auto polygons = std::make_unique<TgtPolyPolygonItem>();
    polygons->FNoPoly = 3;
    polygons->FNoPoints = {9, 5, 4};
    polygons->FPoints = {{0, 0}, {40, 0}, {20, 40}};
    polygons->FPen = MakePen();
    e.AddDocumentItem(std::move(polygons));
    // A curve code with one point after it, and a count beyond the arrays.
    e.AddDocumentItem(PathOp(poBeginPath));
    auto draw = std::make_unique<TgtPolyDrawItem>();
    draw->FNoPoints = 40;
    draw->FOperations = {6, 2, 4, 4};
    draw->FPoints = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    e.AddDocumentItem(std::move(draw));
    e.AddDocumentItem(PathOp(poStrokePath, 0, graphics::psSolid, graphics::bsClear));
    // Numbers no reader takes.
    e.AddDocumentItem(Shape(stRectangle, {{-1e30, nan}, {1e30, 70}}, MakePen(), graphics::bsSolid));
    e.AddDocumentItem(Shape(stEllipse, {{nan, nan}, {1e30, 1e30}}, MakePen()));
    e.AddDocumentItem(Shape(stArc, {{10, 10}, {1e30, nan}, {nan, 60}, {10, -1e30}}, MakePen()));
    e.AddDocumentItem(Shape(stPolyBezier, {{1e30, 0}, {nan, 1}, {2, 3}, {4, -1e30}}, MakePen()));
  });
  const std::string page = Pages(pdf).at(0);
  EXPECT_EQ(QBalance(page), "") << page;
  std::string lower = page;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
  for (const char* bad : {"inf", "nan", "e+"}) EXPECT_EQ(lower.find(bad), std::string::npos) << bad << "\n" << page;
  EXPECT_NE(page.find("2147483647.0000"), std::string::npos) << page;
  // The poly-polygon: its three points, the first a move.
  EXPECT_NE(page.find(" 0.0000 297.0000 m \r\n30.0000 297.0000 l \r\n15.0000 267.0000 l \r\n\r\n s\r\nQ "),
            std::string::npos)
      << page;
  // The poly-draw: the move and the line, then the stroke.
  EXPECT_NE(page.find(" \r\n0.0000 297.0000 m \r\n30.0000 297.0000 l \r\nS\r\n"), std::string::npos) << page;
  const fs::path path = testsupport::MakeTempDir() / "broken.pdf";
  testsupport::WriteFile(path, pdf);
  EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(path)), 0);
}

// Every shape with every kind of brush and pen, one brush a page: each
// operator stands apart from the next, whatever pen state precedes it.
TEST(VariantShapes, EveryShapeBrushAndPenIsReadable) {
  using namespace docengine;
  const std::optional<graphics::BrushStyle> brushes[] = {graphics::bsSolid, graphics::bsClear, graphics::bsDiagCross,
                                                         std::nullopt};
  const graphics::PenStyle pens[] = {graphics::psSolid, graphics::psDashDot, graphics::psInsideFrame,
                                     graphics::psClear};
  Engine engine;
  const std::string pdf = engine.Write([&](Engine& e) {
    e.LineArtSettings().SetOpacity(70);
    bool first = true;
    for (const auto& brush : brushes) {
      if (!first) e.NewPage();
      first = false;
      double y = 10;
      for (graphics::PenStyle style : pens) {
        const graphics::Pen pen = MakePen(style, 2);
        for (TgtShapeType type : {stLine, stRectangle, stEllipse, stPolygon, stPolyLine, stPolyBezier})
          e.AddDocumentItem(Shape(type, {{10, y}, {60, y + 20}, {30, y + 40}, {70, y + 10}}, pen, brush));
        e.AddDocumentItem(Shape(stRoundRect, {{80, y}, {130, y + 40}, {10, 10}}, pen, brush));
        for (TgtShapeType type : {stArc, stChord, stPie})
          e.AddDocumentItem(Shape(type, {{140, y}, {190, y + 40}, {190, y}, {140, y + 40}}, pen, brush));
        for (TgtShapeType type : {stPolygon, stPolyLine}) {
          auto item = std::make_unique<TgtPolyShapeItem>();
          for (double dx : {200.0, 240.0})
            item->FShapes.push_back(Shape(type, {{dx, y}, {dx + 30, y}, {dx + 15, y + 40}}, pen, brush));
          e.AddDocumentItem(std::move(item));
        }
        auto polygons = std::make_unique<TgtPolyPolygonItem>();
        polygons->FNoPoly = 2;
        polygons->FNoPoints = {6, 3, 3};
        polygons->FPoints = {{290, y}, {320, y}, {305, y + 40}, {330, y}, {360, y}, {345, y + 40}};
        polygons->FPen = pen;
        if (brush) polygons->FBrush = MakeBrush(*brush);
        e.AddDocumentItem(std::move(polygons));
        y += 60;
      }
    }
  });
  for (const std::string& page : Pages(pdf)) EXPECT_EQ(QBalance(page), "") << page;
  const fs::path path = testsupport::MakeTempDir() / "every.pdf";
  testsupport::WriteFile(path, pdf);
  EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(path)), 0);
  EXPECT_EQ(
      RunTool("timeout 60 mutool draw -o /dev/null " + Q(path) + " 2>&1 | grep -qiE 'error|syntax|unknown|stack'"), 1)
      << "mutool reports errors";
}

// A red rectangle, a blue ellipse outline and a hatched polygon cut by a
// clip rectangle, as a reader draws them (96 dpi: one engine pixel a pixel;
// colours 0x00BBGGRR).
TEST(VariantShapes, PageAsDrawn) {
  using namespace docengine;
  Engine engine;
  const std::string pdf = engine.Write([](Engine& e) {
    e.AddDocumentItem(Shape(stRectangle, {{20, 20}, {120, 80}}, MakePen(graphics::psClear), graphics::bsSolid));
    e.AddDocumentItem(Shape(stEllipse, {{160, 20}, {300, 120}}, MakePen(graphics::psSolid, 4)));
    e.AddDocumentItem(Clip(1, {{20, 150, 200, 300}}));
    e.AddDocumentItem(Shape(stPolygon, {{0, 140}, {390, 140}, {200, 390}}, MakePen(graphics::psClear),
                            graphics::bsCross, graphics::clBlack));
    e.AddDocumentItem(Restore());
  });
  const fs::path path = testsupport::MakeTempDir() / "page.pdf";
  testsupport::WriteFile(path, pdf);
  EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(path)), 0);
  const testsupport::PageRaster r = testsupport::RenderPage(path, 1, testsupport::Renderer::Pdftoppm);
  ASSERT_EQ(r.width, 400);
  const struct {
    int x, y;
    uint32_t colour;
  } samples[] = {
      {70, 50, 0x0000FF},   {22, 22, 0x0000FF},   {118, 78, 0x0000FF},   // red inside the rectangle
      {160, 70, 0xFF0000},  {300, 70, 0xFF0000},  {230, 120, 0xFF0000},  // blue on the ellipse outline
      {230, 70, 0xFFFFFF},  {130, 50, 0xFFFFFF},                         // white beside them
      {300, 160, 0xFFFFFF}, {200, 320, 0xFFFFFF}, {10, 145, 0xFFFFFF},   // white outside the clip
  };
  for (const auto& s : samples)
    EXPECT_LE(testsupport::ColorDistance(r.At(s.x, s.y), s.colour), 40) << s.x << "," << s.y;
  // Inside the clip the hatch draws thin dark lines with white between
  // them; beside it, within the polygon, nothing.
  const auto dark = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += (r.At(x, y) & 0xFF) < 230;
    return n;
  };
  const int inside = dark(60, 180, 160, 280);
  EXPECT_GT(inside, 500);
  EXPECT_LT(inside, 8000);
  EXPECT_EQ(dark(210, 160, 300, 200), 0);
  EXPECT_EQ(dark(100, 305, 200, 330), 0);
}

}  // namespace
}  // namespace variant::shapes_test
