// The page's drawing interface: the overlay and underlay pieces of
// /Contents, the y conversion, and the exact texts of the settings, shapes
// and point lists it writes.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <regex>

#include "pdf/content/content_stream.h"
#include "pdf/pages/page.h"
#include "pdf/pages/resource.h"
#include "tests/pdf/pages/page_fixture.h"

namespace {

using namespace pdf;
using pagefixture::Doc;

struct Page {
  Doc d;
  TgtPDPage* page;
  explicit Page(const std::string& entries = "/MediaBox [0 0 612 792]")
      : d(pagefixture::OnePage(entries)), page(d.tree->GetPage(1)) {}
  explicit Page(const std::vector<std::string>& objects) : d(objects), page(d.tree->GetPage(1)) {}
  std::string Text() {
    TgtPDStream* s = page->CurrentCS()->GetStream();
    s->Reset();
    std::string out;
    for (int c; (c = s->GetChar()) >= 0;) out += static_cast<char>(c);
    return out;
  }
};

std::string Data(TgtPDBaseObject* o) {
  auto* s = dynamic_cast<TgtPDStream*>(o);
  if (!s) return "<not a stream>";
  s->Reset();
  std::string out;
  for (int c; (c = s->GetChar()) >= 0;) out += static_cast<char>(c);
  return out;
}

// The data of every /Contents element, the drawing stream shown as "new".
std::vector<std::string> Pieces(Page& p) {
  auto* contents = dynamic_cast<TgtPDArray*>(p.page->Dictionary()->LookUp("Contents"));
  std::vector<std::string> out;
  if (!contents) return out;
  for (int32_t i = 0; i < contents->GetLength(); ++i) {
    TgtPDBaseObject* o = contents->Get(i);
    out.push_back(o == p.page->CurrentCS()->GetStream() ? "new" : Data(o));
  }
  return out;
}

size_t Count(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST(PageDrawing, OverlayAndUnderlayPieces) {
  Page over({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
             pagefixture::Stream("", "0 0 m 9 9 l S")});
  over.page->SetRenderMode(rmOverLay);
  EXPECT_EQ(Pieces(over), (std::vector<std::string>{"\r\nq\r\n", "0 0 m 9 9 l S", "\r\nQ\r\n", "\r\nq\r\n", "new",
                                                    "\r\nQ\r\n"}));
  Page under;
  under.page->SetRenderMode(rmUnderLay);
  EXPECT_EQ(Pieces(under), (std::vector<std::string>{"\r\nq\r\n", "new", "\r\nQ\r\n", "\r\nq\r\n", "\r\nQ\r\n"}));
  // Each call wraps again; the newest stream is the current one.
  under.page->SetRenderMode(rmOverLay);
  EXPECT_EQ(Pieces(under).size(), 10u);
  EXPECT_EQ(Pieces(under)[8], "new");
}

TEST(PageDrawing, ExactTexts) {
  using Draw = std::function<void(TgtPDPage&)>;
  graphics::Pen pen;
  pen.SetColor(graphics::clRed);
  pen.SetWidth(2);
  auto points = [](int n) {
    TPDPoints p;
    for (int i = 0; i < n; ++i) p.push_back({10.0 * i, 100.0 + i});
    return p;
  };
  struct Case {
    const char* name;
    std::string entries;
    Draw draw;
    std::string pattern;  // a regex over the whole text
    size_t times;
  };
  const std::string letter = "/MediaBox [0 0 612 792]";
  const std::vector<Case> cases = {
      {"top-down y", letter, [](auto& p) { p.MoveTo(100, 100); }, "^\r\n\r\n100 692 m\r\n$", 1},
      {"native y", letter, [](auto& p) { p.MoveTo(100, 100, true); }, "100 100 m", 1},
      // H is the width at /Rotate 90: y' = 512, then turned to (612 - 512, 100).
      {"rotated y", letter + " /Rotate 90", [](auto& p) { p.MoveTo(100, 100); }, "100 100 m", 1},
      // A box without area is taken as absent: the page is a letter page.
      {"no height", "/MediaBox [0 0 612 0]", [](auto& p) { p.LineTo(5, 300); }, "5 492 l", 1},
      {"pen colour", letter, [](auto& p) { p.SetPenColor(255, 0, 0); }, "1\\.0000 0\\.0000 0\\.0000 RG", 1},
      {"low byte", letter, [](auto& p) { p.SetBrushColor(256 + 255, 0, 0); }, "1\\.0000 0\\.0000 0\\.0000 rg", 1},
      {"one state, two gs", letter,
       [](auto& p) {
         p.SetOpacity(50, 50);
         p.SetOpacity(50, 50);
       },
       "/QRGS\\d+ gs", 2},
      {"bezier of 7 points", letter, [&](auto& p) { p.DrawPolyBezier(points(7), &pen); }, " c\r\n", 2},
      {"bezier of 6 points", letter, [&](auto& p) { p.DrawPolyBezier(points(6), &pen); }, " c\r\n", 1},
      {"ellipse without colours strokes", letter,
       [](auto& p) { p.DrawEllipse(100, 100, 50, 30, 1.0, kNoColor, kNoColor, 100, 100); },
       " c\r\n(.*\r\n)*S\r\n$", 1},
      {"ellipse fill only", letter,
       [](auto& p) { p.DrawEllipse(100, 100, 50, 30, 1.0, kNoColor, 0x00FF00, 100, 100); }, "f\\*\r\n$", 1},
      {"clear pen, no brush: path ended", letter,
       [](auto& p) {
         graphics::Pen clear;
         clear.SetStyle(graphics::psClear);
         p.DrawRectangle(10, 10, 50, 50, &clear, nullptr, 100, 100);
       },
       "re\r\nn\r\n$", 1},
      {"regular polygon: vertex 0 above the centre", letter,
       [](auto& p) { p.DrawPolygon(100, 100, 20, 4, 1.0, 0xFF, kNoColor, 100, 100); },
       "^\r\n\r\n100 706\\.142136 m\r\n", 1},
  };
  for (const Case& c : cases) {
    Page p(c.entries);
    c.draw(*p.page);
    EXPECT_EQ(Count(p.Text(), c.pattern), c.times) << c.name << ":\n" << p.Text();
  }
  Page p;
  p.page->SetOpacity(50, 50);
  p.page->SetOpacity(50, 50);
  p.page->SetOpacity(20, 50);
  EXPECT_EQ(p.page->Resource()->GetSubDictionary(resExtGState)->GetLength(), 2);
}

TEST(PageDrawing, PolyDrawOperations) {
  struct Case {
    std::vector<uint8_t> ops;
    const char* expected;  // the operators in order
  };
  const std::vector<Case> cases = {
      {{6, 2, 2, 3}, "m l l l S"},
      {{6, 4, 4, 4, 2}, "m c l S"},
      // A byte outside 2..6 is skipped, not looped on.
      {{6, 9, 2, 5, 0}, "m l S"},
      // A curve needs three points.
      {{6, 2, 4, 4}, "m l S"},
  };
  for (const Case& c : cases) {
    Page p;
    TgtPolyDrawItem item;
    item.FNoPoints = static_cast<int32_t>(c.ops.size());
    item.SetPoints();
    item.FOperations = c.ops;
    for (int32_t i = 0; i < item.FNoPoints; ++i) item.FPoints[i] = {10.0 * i, 10.0 * i};
    p.page->PolyDraw(item);
    std::string ops;
    const std::regex op("([a-zA-Z*]+)\r\n");
    const std::string t = p.Text();
    for (auto it = std::sregex_iterator(t.begin(), t.end(), op); it != std::sregex_iterator(); ++it)
      ops += (ops.empty() ? "" : " ") + (*it)[1].str();
    EXPECT_EQ(ops, c.expected);
  }
}

TEST(PageDrawing, ArcsRoundCornersAndPies) {
  graphics::Pen pen;
  graphics::Brush brush;
  brush.SetColor(graphics::clBlue);
  {
    // A full circle of radius 50 at (100, 100) top-down: start and end at
    // the same radial give four quarter curves.
    Page p;
    p.page->DrawArc(50, 50, 150, 150, 150, 100, 150, 100, &pen);
    const std::string t = p.Text();
    EXPECT_EQ(Count(t, " c\r\n"), 4u) << t;
    EXPECT_NE(t.find("150 692 m\r\n"), std::string::npos) << t;
  }
  {
    // A quarter pie: move, centre, move, one curve, centre; filled and
    // stroked by rule B.
    Page p;
    p.page->DrawPie(50, 50, 150, 150, 150, 100, 100, 50, &pen, &brush, 100, 100);
    const std::string t = p.Text();
    EXPECT_NE(t.find("150 692 m\r\n100 692 l\r\n150 692 m\r\n"), std::string::npos) << t;
    EXPECT_EQ(Count(t, " c\r\n"), 1u) << t;
    EXPECT_NE(t.find("100 742 c\r\n100 692 l\r\nB*\r\n"), std::string::npos) << t;
  }
  {
    // 100 x 60 box with 20 x 20 corners: four curves, four straight sides.
    Page p;
    p.page->DrawRoundRect(10, 10, 110, 70, 20, 20, &pen, nullptr, 100, 100);
    const std::string t = p.Text();
    EXPECT_EQ(Count(t, " c\r\n"), 4u) << t;
    EXPECT_NE(t.find("20 782 m\r\n100 782 l\r\n"), std::string::npos) << t;
    for (const char* side : {"110 732 l\r\n", "20 722 l\r\n", "10 772 l\r\n"})
      EXPECT_NE(t.find(side), std::string::npos) << side << " in " << t;
    EXPECT_NE(t.find("20 782 c\r\nS\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("S\r\n"), std::string::npos) << t;
  }
}

TEST(PageDrawing, CommaLocaleStillWritesPoints) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 missing: run scripts/setup";
  Page p;
  p.page->MoveTo(10.5, 100.25);
  p.page->SetPenColor(128, 0, 0);
  p.page->DrawEllipse(100.5, 100.5, 50.25, 30.75, 1.5, 0xFF, kNoColor, 50, 50);
  const std::string t = p.Text();
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_NE(t.find("10.5 691.75 m"), std::string::npos) << t;
  EXPECT_NE(t.find("0.5020 0.0000 0.0000 RG"), std::string::npos) << t;
  EXPECT_EQ(t.find(','), std::string::npos) << t;
}

}  // namespace

namespace {

TEST(PageDrawing, TextExtentOnTheScreen) {
  graphics::Font font;
  font.SetName(u"Arial");
  font.SetSize(12);
  const pdf::TgtTextExtent one = pdf::GetTextExtentInFont(u"Watermark", font);
  const pdf::TgtTextExtent two = pdf::GetTextExtentInFont(u"WatermarkWatermark", font);
  // 12 points are 16 pixels at 96 dpi; the line is a little taller.
  EXPECT_GE(one.cy, 16);
  EXPECT_LE(one.cy, 22);
  EXPECT_GT(one.cx, 40);
  EXPECT_NEAR(two.cx, 2 * one.cx, 2);
  font.SetStyle(graphics::FontStyle::fsBold);
  EXPECT_GT(pdf::GetTextExtentInFont(u"Watermark", font).cx, one.cx);
}

}  // namespace
