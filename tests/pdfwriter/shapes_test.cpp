#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "docengine/items.h"
#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

using docengine::TgtPoint;
using test_helpers::Count;
using test_helpers::Dictionary;
using test_helpers::StreamData;
using testsupport::Inflate;
using testsupport::RunTool;
namespace fs = std::filesystem;

// Each page's content stream, inflated.
std::vector<std::string> Pages(const std::string& pdf) {
  std::vector<std::string> pages;
  for (size_t at = pdf.find("/Contents "); at != std::string::npos; at = pdf.find("/Contents ", at + 1))
    pages.push_back(Inflate(StreamData(pdf, std::stoi(pdf.substr(at + 10)))));
  return pages;
}

// Scans a page's operators: the page's own first "q" stays open, so no "Q"
// may bring the depth below 1, and the page ends at depth 1. Returns "" or
// what went wrong.
std::string QBalance(const std::string& content) {
  std::istringstream in(content);
  std::string token;
  int depth = 0;
  bool first = true;
  while (in >> token) {
    if (token == "q") {
      ++depth;
    } else if (token == "Q") {
      if (--depth < 1) return "a Q closes the page's own level";
    }
    if (first && token != "q") return "the page does not open with q";
    first = false;
  }
  return depth == 1 ? "" : "depth " + std::to_string(depth) + " at the page end";
}

// Pixels on a US letter page; the document goes to memory.
class Engine : public test_helpers::LetterPixelEngine {
 public:
  Engine() { SetBackgroundColor(graphics::clNone); }
  using TgtCustomDocumentEngine::AddDocumentItem;
  using TgtCustomPDFEngine::RenderClipItem;

  void Start() {
    Preferences().SetOutputToUserStream(true);
    SetUserStream(&out_);
    BeginDoc();
  }
  std::string Finish() {
    EndDoc();
    SetUserStream(nullptr);
    return out_.Bytes();
  }
  // Sets the current pen and brush.
  void Use(graphics::PenStyle pen, graphics::BrushStyle brush, graphics::Color color = graphics::clRed) {
    Pen().SetStyle(pen);
    Pen().SetColor(graphics::clBlue);
    Pen().SetWidth(2);
    Brush().SetStyle(brush);
    Brush().SetColor(color);
    Brush().SetStyle(brush);
  }

 private:
  rtl::MemoryStream out_;
};

// What drawing one thing gives: the first page's content after the fixed
// page opening, and the file.
struct Drawn {
  std::string content;
  std::string pdf;
};

Drawn DrawOne(const std::function<void(Engine&)>& draw) {
  Engine engine;
  engine.Start();
  draw(engine);
  Drawn d;
  d.pdf = engine.Finish();
  const std::vector<std::string> pages = Pages(d.pdf);
  d.content = pages.empty() ? "" : pages[0];
  return d;
}

fs::path Save(const std::string& pdf, const std::string& name) {
  const fs::path path = testsupport::MakeTempDir() / name;
  testsupport::WriteFile(path, pdf);
  return path;
}

// Every drawing call with every brush kind and pen style.
TEST(PDFShapes, EveryShapeBrushAndPenMakesAValidFile) {
  Engine engine;
  engine.Start();
  const graphics::BrushStyle brushes[] = {graphics::bsSolid, graphics::bsClear, graphics::bsCross,
                                          graphics::bsDiagCross, graphics::bsHorizontal};
  const graphics::PenStyle pens[] = {graphics::psSolid, graphics::psDash,         graphics::psDot,
                                     graphics::psDashDot, graphics::psDashDotDot, graphics::psClear};
  bool firstPage = true;
  for (graphics::BrushStyle brush : brushes) {
    if (!firstPage) engine.NewPage();
    firstPage = false;
    double y = 10;
    for (graphics::PenStyle pen : pens) {
      engine.Use(pen, brush);
      engine.Line(10, y, 60, y + 20);
      engine.Rectangle(70, y, 120, y + 30, true);
      engine.RoundRect(130, y, 180, y + 30, 12, 10, true);
      engine.Ellipse(190, y, 240, y + 30, true);
      engine.Polygon({{250, y}, {300, y}, {275, y + 30}}, true);
      engine.PolyLine({{310, y}, {360, y}, {335, y + 30}});
      engine.Arc(370, y, 420, y + 30, 420, y, 370, y + 30);
      engine.Chord(430, y, 480, y + 30, 480, y, 430, y + 30, true);
      engine.Pie(490, y, 540, y + 30, 540, y, 490, y + 30, true);
      engine.PolyBezier({{550, y}, {570, y + 30}, {590, y - 10}, {610, y + 20}});
      y += 50;
    }
  }
  const std::string pdf = engine.Finish();
  const fs::path path = Save(pdf, "shapes.pdf");
  EXPECT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0);
  EXPECT_EQ(RunTool("mutool draw -o /dev/null '" + path.string() + "' 2>&1 | grep -qiE 'error|syntax|unknown|stack'"), 1)
      << "mutool reports errors";
  const std::vector<std::string> pages = Pages(pdf);
  ASSERT_EQ(pages.size(), std::size(brushes));
  for (const std::string& page : pages) EXPECT_EQ(QBalance(page), "") << page.substr(0, 300);
  // Hatches in use: three pattern objects, and the pattern colour space.
  EXPECT_NE(pdf.find("/ColorSpace <</CSP [/Pattern /DeviceRGB]>>"), std::string::npos);
  EXPECT_NE(pdf.find("/PC "), std::string::npos);
  EXPECT_NE(pdf.find("/PDC "), std::string::npos);
  EXPECT_NE(pdf.find("/PH "), std::string::npos);
}


// The pieces must appear in this order; `absent` nowhere.
struct Expect {
  const char* what;
  std::function<void(Engine&)> draw;
  std::vector<std::string> inOrder;
  std::vector<std::string> absent;
};

void Check(const Expect& c, const std::string& content) {
  size_t at = 0;
  for (const std::string& piece : c.inOrder) {
    const size_t found = content.find(piece, at);
    ASSERT_NE(found, std::string::npos) << c.what << ": no \"" << piece << "\" in\n" << content;
    at = found + piece.size();
  }
  for (const std::string& piece : c.absent)
    EXPECT_EQ(content.find(piece), std::string::npos) << c.what << ": \"" << piece << "\" in\n" << content;
  EXPECT_EQ(QBalance(content), "") << c.what;
}

TEST(PDFShapes, OperatorTexts) {
  using graphics::bsClear;
  using graphics::bsHorizontal;
  using graphics::bsSolid;
  using graphics::psClear;
  using graphics::psSolid;
  const Expect cases[] = {
      {"rectangle: corner in whole points (halves to even), width and height scaled",
       [](Engine& e) {
         e.Use(psSolid, bsSolid);
         e.Rectangle(10, 20, 110, 70, true);
       },
       {"rg 8.0000 740.0000 75.0000 37.5000 re f ", "1.5000 w  ", " RG 8.0000 740.0000 75.0000 37.5000 re s"},
       {" B"}},
      {"ellipse with a hatch brush and a pen: pattern fill, then B",
       [](Engine& e) {
         e.Use(psSolid, bsHorizontal);
         e.Ellipse(10, 20, 110, 70, true);
       },
       {"/CSP cs 1.0000 0.0000 0.0000 /PH scn n ", " f ", " RG ", " B\r\nQ"},
       {" s\r\n"}},
      {"ellipse with a solid brush and a pen: f, then s",
       [](Engine& e) {
         e.Use(psSolid, bsSolid);
         e.Ellipse(10, 20, 110, 70, true);
       },
       {" rg 45.0000 777.0000 m ", " f ", " RG 45.0000 777.0000 m ", " s\r\nQ"},
       {" B", "/CSP"}},
      {"pie: ends with the box centre and l",
       [](Engine& e) {
         e.Use(psSolid, bsClear);
         e.Pie(10, 10, 110, 110, 110, 10, 10, 60, false);
       },
       {" m ", " 45.0000 747.0000 l s\r\nQ"},
       {}},
      {"chord: no line to the centre",
       [](Engine& e) {
         e.Use(psSolid, bsClear);
         e.Chord(10, 10, 110, 110, 110, 10, 10, 60, false);
       },
       {" m ", " s\r\nQ"},
       {" l "}},
      {"filled pie: closed before it is stroked",
       [](Engine& e) {
         e.Use(psSolid, bsSolid);
         e.Pie(10, 10, 110, 110, 110, 10, 10, 60, true);
       },
       {" rg ", " 45.0000 747.0000 l f ", " RG ", " 45.0000 747.0000 l b\r\nQ"},
       {}},
      {"clear pen and clear brush: nothing",
       [](Engine& e) {
         e.Use(psClear, bsClear);
         e.Rectangle(10, 20, 110, 70, true);
         e.Ellipse(10, 20, 110, 70, true);
         e.Polygon({{1, 1}, {9, 1}, {5, 9}}, true);
         e.Line(1, 1, 9, 9);
       },
       {},
       {" re", " m ", " l "}},
      {"closed polygon, hatch brush, clear pen: filled like the other shapes",
       [](Engine& e) {
         e.Use(psClear, graphics::bsBDiagonal);
         e.Polygon({{0, 0}, {40, 0}, {20, 40}}, true);
       },
       {"/CSP cs 1.0000 0.0000 0.0000 /PBD scn n 0.0000 792.0000 m ", " 0.0000 792.0000 l  f \r\nQ "},
       {" RG"}},
      {"closed polygon, solid brush and pen: B*",
       [](Engine& e) {
         e.Use(psSolid, bsSolid);
         e.Polygon({{0, 0}, {40, 0}, {20, 40}}, true);
       },
       {"rg [", " RG 0.0000 792.0000 m ", "0.0000 792.0000 l B* \r\nQ "},
       {}},
      {"polyline: open, stroked with S, no closing point",
       [](Engine& e) {
         e.Use(psSolid, bsSolid);
         e.PolyLine({{0, 0}, {40, 0}, {20, 40}});
       },
       {"[]0 d 1.5000 w 0.0000 0.0000 1.0000 RG 0.0000 792.0000 m 30.0000 792.0000 l 15.0000 762.0000 l  S \r\nQ "},
       {" rg"}},
      {"opacity below 100: the state first",
       [](Engine& e) {
         e.Use(psSolid, bsSolid);
         e.LineArtSettings().SetOpacity(50);
         e.Rectangle(10, 20, 110, 70, true);
       },
       {"\r\nq\r\n/GS", " gs\r\n1.0000 0.0000 0.0000 rg 8.0000 740.0000"},
       {}},
      {"opacity: not for polylines and lines",
       [](Engine& e) {
         e.Use(psSolid, bsSolid);
         e.LineArtSettings().SetOpacity(50);
         e.PolyLine({{0, 0}, {40, 0}, {20, 40}});
         e.Line(0, 0, 40, 40);
       },
       {" S \r\nQ ", " l S\r\nQ"},
       {" gs"}},
      {"line",
       [](Engine& e) {
         e.Use(graphics::psDash, bsSolid);
         e.Line(0, 0, 40, 40);
       },
       {"\r\nq [16 8]0 d 1.5000 w 0.0000 0.0000 1.0000 RG 0.0000 792.0000 m 30.0000 762.0000 l S\r\nQ"},
       {}},
  };
  for (const Expect& c : cases) Check(c, DrawOne(c.draw).content);
}

// Curve operators of a content text.
int Curves(const std::string& content) {
  std::istringstream in(content);
  std::string token;
  int n = 0;
  while (in >> token) n += token == "c" || token == "y";
  return n;
}

TEST(PDFShapes, ArcSegments) {
  const struct {
    const char* what;
    TgtPoint start, end;
    int curves;
  } cases[] = {
      {"radial points coincide: the full ellipse", {110, 60}, {110, 60}, 4},
      {"a quarter", {110, 60}, {60, 10}, 1},
      {"a little more than a half", {110, 60}, {10, 70}, 3},
  };
  for (const auto& c : cases) {
    const Drawn d = DrawOne([&](Engine& e) {
      e.Use(graphics::psSolid, graphics::bsClear);
      e.Arc(10, 10, 110, 110, c.start.X, c.start.Y, c.end.X, c.end.Y);
    });
    EXPECT_EQ(Curves(d.content), c.curves) << c.what;
  }
  // The quarter runs counter-clockwise on the page: from the right to the top.
  const Drawn quarter = DrawOne([](Engine& e) {
    e.Use(graphics::psSolid, graphics::bsClear);
    e.Arc(10, 10, 110, 110, 110, 60, 60, 10);
  });
  EXPECT_NE(quarter.content.find(" 82.5000 747.0000 m "), std::string::npos) << quarter.content;
  EXPECT_NE(quarter.content.find(" 45.0000 784.5000 c S"), std::string::npos) << quarter.content;
}

TEST(PDFShapes, HatchPatternObjects) {
  const Drawn d = DrawOne([](Engine& e) {
    e.Use(graphics::psSolid, graphics::bsHorizontal);
    e.Rectangle(10, 10, 50, 50, true);
    e.Ellipse(10, 10, 50, 50, true);  // the same pattern again
    e.Use(graphics::psSolid, graphics::bsVertical);
    e.Rectangle(60, 10, 90, 50, true);
  });
  const fs::path path = Save(d.pdf, "hatch.pdf");
  EXPECT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0);
  const std::string resources = Dictionary(d.pdf, 5);
  const struct {
    const char* name;
    const char* content;
  } patterns[] = {{"/PH ", "2 J 2 j 0.3 w 0 2.5 m 5 2.5 l S"}, {"/PV ", "2 J 2 j 0.3 w 2.5 0 m 2.5 5 l S"}};
  for (const auto& p : patterns) {
    const size_t at = resources.find(p.name);
    ASSERT_NE(at, std::string::npos) << resources;
    EXPECT_EQ(Count(resources, p.name), 1u);
    const int number = std::stoi(resources.substr(at + std::string(p.name).size()));
    const std::string dictionary = Dictionary(d.pdf, number);
    EXPECT_EQ(Count(dictionary, "/Length"), 1u) << dictionary;
    EXPECT_EQ(Count(dictionary, "/PaintType 2"), 1u) << dictionary;
    EXPECT_EQ(Inflate(StreamData(d.pdf, number)), p.content);
  }
}

// mutool's rendering of page 1 at 96 dpi: one engine pixel, one pixel;
// colours read 0x00BBGGRR.
using Raster = testsupport::PageRaster;
Raster Render(const fs::path& pdf) { return testsupport::RenderPage(pdf, 1); }

TEST(PDFShapes, PixelsOfAFilledRectangleAndACrossHatchedEllipse) {
  const Drawn d = DrawOne([](Engine& e) {
    e.Use(graphics::psClear, graphics::bsSolid, graphics::clRed);
    e.Rectangle(100, 100, 300, 200, true);
    e.Use(graphics::psClear, graphics::bsCross, graphics::clBlack);
    e.Ellipse(400, 100, 700, 400, true);
  });
  const Raster r = Render(Save(d.pdf, "pixels.pdf"));
  ASSERT_EQ(r.width, 816);
  ASSERT_EQ(r.height, 1056);
  EXPECT_EQ(r.At(102, 102), 0x0000FFu);
  EXPECT_EQ(r.At(200, 150), 0x0000FFu);
  EXPECT_EQ(r.At(297, 197), 0x0000FFu);
  for (auto [x, y] : {std::pair{97, 150}, {303, 150}, {200, 97}, {200, 203}, {50, 50}})
    EXPECT_EQ(r.At(x, y), 0xFFFFFFu) << x << "," << y;

  // Inside the ellipse: hatch lines in both directions (thin, so drawn
  // gray), white between.
  const auto dark = [&](int x, int y) { return (r.At(x, y) & 0xFF) < 230; };
  int darkAcross = 0, darkDown = 0;
  for (int i = 0; i < 100; ++i) {
    darkAcross += dark(500 + i, 250);
    darkDown += dark(550, 200 + i);
  }
  EXPECT_GT(darkAcross, 5);
  EXPECT_LT(darkAcross, 60);
  EXPECT_GT(darkDown, 5);
  EXPECT_LT(darkDown, 60);
  // Nothing outside it: the corners of its box stay white.
  for (int y = 100; y < 130; ++y)
    for (int x = 400; x < 430; ++x) ASSERT_FALSE(dark(x, y)) << x << "," << y;
}

// --- metafile items, made by hand ----------------------------------------------------------

std::unique_ptr<docengine::TgtPathItem> PathItem(docengine::TgtPathOperation op, graphics::PenStyle pen = graphics::psSolid,
                                                 graphics::BrushStyle brush = graphics::bsSolid) {
  auto item = std::make_unique<docengine::TgtPathItem>();
  item->FPathOperation = op;
  graphics::Pen p;
  p.SetStyle(pen);
  item->SetPen(p);
  graphics::Brush b;
  b.SetColor(graphics::clRed);
  b.SetStyle(brush);
  item->SetBrush(b);
  return item;
}

std::unique_ptr<docengine::TgtShapeItem> LineItem(double x1, double y1, double x2, double y2) {
  auto item = std::make_unique<docengine::TgtShapeItem>(false, docengine::stLine);
  item->SetPoints({{x1, y1}, {x2, y2}});
  return item;
}

std::unique_ptr<docengine::TgtClipItem> ClipItem(uint32_t mode, int rects, bool fromInsert = false, bool restore = false) {
  auto item = std::make_unique<docengine::TgtClipItem>();
  item->FMode = mode;
  item->FFromInsert = fromInsert;
  item->FRestore = restore;
  item->SetRects(rects);
  for (int i = 0; i < rects; ++i) item->FClipRects[i] = {10 * i, 10 * i, 10 * i + 40, 10 * i + 40};
  return item;
}

std::unique_ptr<docengine::TgtEOFItem> EndItem() {
  auto item = std::make_unique<docengine::TgtEOFItem>();
  item->FStatus = true;
  return item;
}

// The page's text after the fixed opening and empty background block.
std::string ItemsText(const std::function<void(Engine&)>& add) {
  const std::string content = DrawOne(add).content;
  const std::string opening = "q 1.0000 0 0 1.0000 0 0 cm\r\n\r\nq\r\n\r\nQ ";
  EXPECT_EQ(content.substr(0, opening.size()), opening);
  EXPECT_EQ(QBalance(content), "") << content;
  return content.substr(std::min(opening.size(), content.size()));
}

TEST(PDFShapes, MetafilePaths) {
  using docengine::poBeginPath;
  using docengine::poEndPath;
  // Lines inside begin and end only grow the path; the fill writes it whole.
  EXPECT_EQ(ItemsText([](Engine& e) {
              e.AddDocumentItem(PathItem(poBeginPath));
              e.AddDocumentItem(LineItem(10, 10, 100, 10));
              e.AddDocumentItem(LineItem(100, 10, 100, 100));
              e.AddDocumentItem(PathItem(poEndPath));
              e.AddDocumentItem(PathItem(docengine::poFillPath, graphics::psClear));
            }),
            " 1.0000 0.0000 0.0000 rg\r\n7.5000 784.5000 m 75.0000 784.5000 l 75.0000 717.0000 l h f\r\n\r\n\r\n");

  const struct {
    const char* what;
    docengine::TgtPathOperation paint;
    graphics::PenStyle pen;
    graphics::BrushStyle brush;
    bool alternate;
    const char* ending;
  } cases[] = {
      {"stroke and fill, open, alternate, clear pen", docengine::poStrokeAndFillPath, graphics::psClear,
       graphics::bsSolid, true, "l f*\r\n"},
      {"stroke and fill, open, clear brush", docengine::poStrokeAndFillPath, graphics::psSolid, graphics::bsClear,
       false, "l S\r\n"},
      {"stroke and fill, open, both", docengine::poStrokeAndFillPath, graphics::psSolid, graphics::bsSolid, false,
       "l B\r\n"},
      {"stroke, clear pen: nothing paints", docengine::poStrokePath, graphics::psClear, graphics::bsSolid, false,
       "l n\r\n"},
      {"fill, clear brush: nothing paints", docengine::poFillPath, graphics::psSolid, graphics::bsClear, false,
       "l n\r\n"},
  };
  for (const auto& c : cases) {
    const std::string text = ItemsText([&](Engine& e) {
      e.AddDocumentItem(PathItem(poBeginPath));
      e.AddDocumentItem(LineItem(10, 10, 100, 10));
      e.AddDocumentItem(PathItem(poEndPath));
      auto paint = PathItem(c.paint, c.pen, c.brush);
      paint->FFillAlternate = c.alternate;
      e.AddDocumentItem(std::move(paint));
    });
    EXPECT_NE(text.find(std::string("75.0000 784.5000 ") + c.ending), std::string::npos) << c.what << "\n" << text;
    EXPECT_EQ(text.find('q'), std::string::npos) << c.what;
  }

  // A closed figure selects the closing forms; a Bezier code without its
  // three points ends the poly-draw.
  const std::string closed = ItemsText([](Engine& e) {
    e.AddDocumentItem(PathItem(poBeginPath));
    auto draw = std::make_unique<docengine::TgtPolyDrawItem>();
    draw->FNoPoints = 6;
    draw->SetPoints();
    draw->FOperations = {6, 2, 3, 6, 4, 4};
    draw->FPoints = {{0, 0}, {40, 0}, {40, 40}, {80, 80}, {90, 90}, {100, 100}};
    e.AddDocumentItem(std::move(draw));
    e.AddDocumentItem(PathItem(poEndPath));
    e.AddDocumentItem(PathItem(docengine::poStrokeAndFillPath));
  });
  EXPECT_NE(closed.find("0.0000 792.0000 m \r\n30.0000 792.0000 l \r\n30.0000 762.0000 l \r\n60.0000 732.0000 m \r\nb\r\n"),
            std::string::npos)
      << closed;
}

TEST(PDFShapes, ClipLevels) {
  const struct {
    const char* what;
    std::function<void(Engine&)> add;
    std::string text;
  } cases[] = {
      {"region of three rectangles: two subpaths; the end item closes it",
       [](Engine& e) {
         e.AddDocumentItem(ClipItem(1, 3));
         e.AddDocumentItem(EndItem());
       },
       " q 7.5000 784.5000 m \r\n37.5000 784.5000 l \r\n37.5000 754.5000 l \r\n7.5000 754.5000 l \r\n7.5000 784.5000 l \r\n"
       "15.0000 777.0000 m \r\n45.0000 777.0000 l \r\n45.0000 747.0000 l \r\n15.0000 747.0000 l \r\n15.0000 777.0000 l \r\n"
       " W* n \r\n Q \r\n\r\n"},
      {"end item with both clip kinds open: two Q",
       [](Engine& e) {
         e.AddDocumentItem(ClipItem(5, 1));
         e.AddDocumentItem(ClipItem(1, 1, true));
         e.AddDocumentItem(EndItem());
       },
       " q \r\n q 0.0000 792.0000 m \r\n30.0000 792.0000 l \r\n30.0000 762.0000 l \r\n0.0000 762.0000 l \r\n"
       "0.0000 792.0000 l \r\n W* n \r\n Q  Q \r\n\r\n"},
      {"a second intersecting region opens a level the restore closes too",
       [](Engine& e) {
         e.AddDocumentItem(ClipItem(1, 2));
         e.AddDocumentItem(ClipItem(1, 2));
         e.AddDocumentItem(ClipItem(1, 0, false, true));
         e.AddDocumentItem(ClipItem(1, 0, false, true));  // nothing open: nothing written
       },
       std::string(" q ") + "7.5000 784.5000 m \r\n37.5000 784.5000 l \r\n37.5000 754.5000 l \r\n7.5000 754.5000 l \r\n"
           "7.5000 784.5000 l \r\n W* n \r\n q 7.5000 784.5000 m \r\n37.5000 784.5000 l \r\n37.5000 754.5000 l \r\n"
           "7.5000 754.5000 l \r\n7.5000 784.5000 l \r\n W* n \r\n Q \r\n Q \r\n\r\n\r\n"},
      {"the end item closes every open level",
       [](Engine& e) {
         e.AddDocumentItem(ClipItem(5, 1));
         e.AddDocumentItem(ClipItem(1, 2));
         e.AddDocumentItem(ClipItem(1, 1, true));
       },
       std::string(" q \r\n q ") + "7.5000 784.5000 m \r\n37.5000 784.5000 l \r\n37.5000 754.5000 l \r\n"
           "7.5000 754.5000 l \r\n7.5000 784.5000 l \r\n W* n \r\n q 0.0000 792.0000 m \r\n30.0000 792.0000 l \r\n"
           "30.0000 762.0000 l \r\n0.0000 762.0000 l \r\n0.0000 792.0000 l \r\n W* n \r\n Q  Q  Q \r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ItemsText(c.add), c.text) << c.what;

  // Levels still open when the page ends are all closed there.
  Engine engine;
  engine.Start();
  engine.OnBeforeEndPage = [&](rtl::Object*) {
    engine.RenderClipItem(*ClipItem(5, 1));
    engine.RenderClipItem(*ClipItem(1, 2));
    engine.RenderClipItem(*ClipItem(1, 1, true));
  };
  const std::string content = Pages(engine.Finish()).at(0);
  const std::string end = " W* n \r\n\r\nQ\r\nQ\r\nQ\r\n";
  EXPECT_EQ(content.substr(content.size() - end.size()), end) << content;
  EXPECT_EQ(QBalance(content), "") << content;
}

TEST(PDFShapes, PolyShapesAndPolyPolygons) {
  const auto poly = [](graphics::PenStyle pen, graphics::BrushStyle brush, docengine::TgtShapeType type) {
    return [=](Engine& e) {
      auto item = std::make_unique<docengine::TgtPolyShapeItem>();
      for (double dx : {0.0, 100.0}) {
        auto shape = std::make_unique<docengine::TgtShapeItem>(true, type);
        shape->SetPoints({{dx, 0}, {dx + 40, 0}, {dx + 20, 40}});
        graphics::Pen p;
        p.SetStyle(pen);
        shape->SetPen(p);
        graphics::Brush b;
        b.SetStyle(brush);
        shape->SetBrush(b);
        item->FShapes.push_back(std::move(shape));
      }
      e.AddDocumentItem(std::move(item));
    };
  };
  const struct {
    const char* what;
    std::function<void(Engine&)> add;
    const char* ending;
  } cases[] = {
      {"closed with a pen: s", poly(graphics::psSolid, graphics::bsSolid, docengine::stPolygon),
       "0.0000 792.0000 l 75.0000 792.0000 m 105.0000 792.0000 l 90.0000 762.0000 l 75.0000 792.0000 l s\r\nQ"},
      {"closed, clear pen: filled, then the path ends unpainted",
       poly(graphics::psClear, graphics::bsSolid, docengine::stPolygon), "75.0000 792.0000 l \r\nf\r\n"},
      {"open: S", poly(graphics::psSolid, graphics::bsClear, docengine::stPolyLine), "90.0000 762.0000 l S\r\nQ"},
  };
  for (const auto& c : cases) {
    const std::string text = ItemsText(c.add);
    EXPECT_NE(text.find(c.ending), std::string::npos) << c.what << "\n" << text;
  }
  EXPECT_NE(ItemsText(poly(graphics::psClear, graphics::bsSolid, docengine::stPolygon)).find("l n\r\nQ"),
            std::string::npos);

  // Two polygons in one item: a move at the start of each.
  const std::string text = ItemsText([](Engine& e) {
    auto item = std::make_unique<docengine::TgtPolyPolygonItem>();
    item->FNoPoly = 2;
    item->SetNoPoints();
    item->FNoPoints = {5, 3, 2};
    item->SetPoints();
    item->FPoints = {{0, 0}, {40, 0}, {20, 40}, {60, 0}, {80, 40}};
    item->FBrush.SetStyle(graphics::bsCross);
    item->FPen.SetStyle(graphics::psClear);
    e.AddDocumentItem(std::move(item));
  });
  EXPECT_NE(text.find("/PC scn n\r\n0.0000 792.0000 m \r\n30.0000 792.0000 l \r\n15.0000 762.0000 l \r\n"
                      "45.0000 792.0000 m \r\n60.0000 762.0000 l \r\n\r\n\r\nf\r\n"),
            std::string::npos)
      << text;
}

TEST(PDFShapes, HatchedPictureFrame) {
  Engine engine;
  engine.Start();
  docengine::TgtImageItem framed(10, 20, 50, 60);
  framed.Settings().SetIsFrame(true);
  framed.FBrush.SetStyle(graphics::bsDiagCross);
  framed.FBrush.SetColor(graphics::clRed);
  const std::string text = engine.DrawImageFrame(framed);
  EXPECT_EQ(text.rfind("\r\nq\r\n/CSP cs 1.0000 0.0000 0.0000 /PDC scn\r\nn\r\n", 0), 0u) << text;
  EXPECT_NE(text.find(" l \r\nh\r\nf\r\nQ"), std::string::npos) << text;
  const std::string pdf = engine.Finish();
  EXPECT_NE(Dictionary(pdf, 5).find("/PDC "), std::string::npos);
}

// A recorded picture with a filled path and a clip of two rectangles,
// replayed into the file: the path is filled, the clip holds until the
// state is restored.
TEST(PDFShapes, RecordedPictureWithPathAndClip) {
  using namespace gdi;
  HBRUSH red = CreateSolidBrush(0x0000FF), blue = CreateSolidBrush(0xFF0000), green = CreateSolidBrush(0x00FF00);
  // The frame starts at the device's corner, so the drawing keeps its place.
  const Rect frame{0, 0, 460 * 2540 / 96, 80 * 2540 / 96};
  HDC dc = CreateEnhMetaFileW(nullptr, &frame, u"");
  ASSERT_NE(dc, nullptr);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, red);
  BeginPath(dc);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 110, 10);
  LineTo(dc, 110, 60);
  LineTo(dc, 10, 60);
  CloseFigure(dc);
  EndPath(dc);
  FillPath(dc);
  SaveDC(dc);
  HRGN left = CreateRectRgn(200, 10, 250, 60), right = CreateRectRgn(300, 10, 350, 60);
  CombineRgn(left, left, right, RGN_OR);
  ExtSelectClipRgn(dc, left, RGN_AND);
  SelectObject(dc, blue);
  Rectangle(dc, 190, 0, 360, 70);
  RestoreDC(dc, -1);
  SelectObject(dc, green);
  Rectangle(dc, 400, 10, 450, 60);
  const std::string emf = CloseEnhMetaFile(dc);
  DeleteObject(left);
  DeleteObject(right);
  DeleteObject(red);
  DeleteObject(blue);
  DeleteObject(green);

  graphics::Metafile picture;
  rtl::MemoryStream bytes(emf);
  picture.LoadFromStream(bytes);
  const Drawn d = DrawOne([&](Engine& e) { e.PlayMetafile(0, 0, picture); });
  const fs::path path = Save(d.pdf, "replay.pdf");
  EXPECT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0);
  EXPECT_EQ(QBalance(d.content), "") << d.content;
  const Raster r = Render(path);
  ASSERT_EQ(r.width, 816);
  const struct {
    int x, y;
    uint32_t color;
  } points[] = {{60, 35, 0x0000FF},  {225, 35, 0xFF0000}, {275, 35, 0xFFFFFF}, {325, 35, 0xFF0000},
                {195, 35, 0xFFFFFF}, {225, 5, 0xFFFFFF},  {425, 35, 0x00FF00}, {5, 5, 0xFFFFFF}};
  for (const auto& p : points) EXPECT_EQ(r.At(p.x, p.y), p.color) << p.x << "," << p.y << "\n" << d.content;
}

// Pen widths of a recorded picture on the page: a pen of width 0, and any
// cosmetic pen, is a hairline whatever the mapping and keeps its dashes; a
// geometric pen keeps the width the mapping gives it, fractions included
// (one drawn a tenth of a pixel wide is not widened to a whole pixel).
TEST(PDFShapes, RecordedPenWidthsFollowTheMapping) {
  using namespace gdi;
  const LogBrush black{BS_SOLID, 0, 0};
  struct Case {
    const char* what;
    HPEN pen;
    double scale;  // world transform
    const char* expected;  // style and width as written
  };
  // 40 logical units are one pixel.
  const Case cases[] = {
      {"width 0", CreatePen(PS_SOLID, 0, 0), 1, "[]0 d 0.1000 w"},
      {"dashed width 0", CreatePen(PS_DASH, 0, 0), 1, "[16 8]0 d 0.1000 w"},
      {"cosmetic dotted", ExtCreatePen(PS_COSMETIC | PS_DOT, 1, black, 0, nullptr), 1, "[3 4]0 d 0.1000 w"},
      {"a tenth of a pixel", CreatePen(PS_SOLID, 4, 0), 1, "[]0 d 0.0750 w"},
      {"two pixels", CreatePen(PS_SOLID, 80, 0), 1, "[]0 d 1.5000 w"},
      {"geometric, world scale 3", ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 40, black, 0, nullptr), 3,
       "0 J 2.2500 w"},
      {"width 0, world scale 3", CreatePen(PS_SOLID, 0, 0), 3, "[]0 d 0.1000 w"},
  };
  const Rect frame{0, 0, 200 * 2540 / 96, 200 * 2540 / 96};
  HDC dc = CreateEnhMetaFileW(nullptr, &frame, u"");
  ASSERT_NE(dc, nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 4000, 4000, nullptr);
  SetViewportExtEx(dc, 100, 100, nullptr);
  SetGraphicsMode(dc, GM_ADVANCED);
  int y = 400;
  for (const Case& c : cases) {
    const XForm world{static_cast<float>(c.scale), 0, 0, static_cast<float>(c.scale), 0, 0};
    SetWorldTransform(dc, world);
    SelectObject(dc, c.pen);
    MoveToEx(dc, 400, static_cast<int>(y / c.scale), nullptr);
    LineTo(dc, 1200, static_cast<int>(y / c.scale));
    y += 400;
  }
  SelectObject(dc, GetStockObject(BLACK_PEN));
  const std::string emf = CloseEnhMetaFile(dc);
  for (const Case& c : cases) DeleteObject(c.pen);

  graphics::Metafile picture;
  rtl::MemoryStream bytes(emf);
  picture.LoadFromStream(bytes);
  const Drawn d = DrawOne([&](Engine& e) { e.PlayMetafile(0, 0, picture); });
  size_t at = 0;
  for (const Case& c : cases) {
    at = d.content.find(" w ", at);
    ASSERT_NE(at, std::string::npos) << c.what << "\n" << d.content;
    const size_t start = d.content.rfind(" q ", at);
    const std::string stroke = d.content.substr(start + 3, at + 2 - start - 3);
    EXPECT_NE(stroke.find(c.expected), std::string::npos) << c.what << ": " << stroke;
    ++at;
  }
  const fs::path path = Save(d.pdf, "pens.pdf");
  EXPECT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0);
}

}  // namespace
}  // namespace pdfwriter
