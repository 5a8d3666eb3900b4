#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "docengine/items.h"
#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

using docengine::TgtPoint;
using testsupport::Inflate;
using testsupport::RunTool;
namespace fs = std::filesystem;

std::string StreamData(const std::string& pdf, int n) {
  const size_t at = pdf.find("\r\n" + std::to_string(n) + " 0 obj\r\n");
  if (at == std::string::npos) return {};
  const size_t start = pdf.find("stream\r\n", at) + 8;
  return pdf.substr(start, pdf.find("\r\nendstream", start) - start);
}

// The dictionary text of object n, up to "stream" or "endobj".
std::string Dictionary(const std::string& pdf, int n) {
  const std::string head = "\r\n" + std::to_string(n) + " 0 obj\r\n";
  const size_t at = pdf.find(head);
  if (at == std::string::npos) return "<missing>";
  const size_t start = at + head.size();
  return pdf.substr(start, std::min(pdf.find("endobj", start), pdf.find("stream\r\n", start)) - start);
}

// Each page's content stream, inflated.
std::vector<std::string> Pages(const std::string& pdf) {
  std::vector<std::string> pages;
  for (size_t at = pdf.find("/Contents "); at != std::string::npos; at = pdf.find("/Contents ", at + 1))
    pages.push_back(Inflate(StreamData(pdf, std::stoi(pdf.substr(at + 10)))));
  return pages;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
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
class Engine : public TgtPDFEngine {
 public:
  Engine() {
    SetMeasurementUnit(docengine::muPixels);
    Page().SetPaperSize(docengine::TgtPaperSize::Custom);
    Page().SetWidth(816);
    Page().SetHeight(1056);
    Preferences().SetOpenAfterCreate(false);
    SetBackgroundColor(graphics::clNone);
  }
  using TgtCustomDocumentEngine::AddDocumentItem;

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

}  // namespace
}  // namespace pdfwriter
