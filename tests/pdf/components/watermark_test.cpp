// Watermarks through the document component: the position table, line
// splitting and page variables as unit cases; text, picture and shape marks
// judged by qpdf, poppler and mutool on a small three-page file (and a copy
// with pages turned by 90 and 180 degrees); and the bad input that must
// leave every page and source untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

#include "pdf/components/errors.h"
#include "pdf/components/pdf_document.h"
#include "pdf/components/watermark.h"
#include "pdf/pages/page.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/png.h"
#include "platform/rtl/date_settings.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/fixtures.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
using componenttest::fs::path;
using testsupport::RunProgram;

// Three 612 x 792 pages with a line of text near the top left; with Turned,
// page 2 has /Rotate 90 and page 3 /Rotate 180.
path TextFile(const path& dir, bool Turned) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"};
  const char* rotate[] = {"", Turned ? "/Rotate 90" : "", Turned ? "/Rotate 180" : ""};
  for (int i = 0; i < 3; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + std::string(rotate[i]) +
                      " /Contents " + std::to_string(6 + i) + " 0 R /Resources << /Font << /F1 9 0 R >> >> >>");
  for (int i = 0; i < 3; ++i) {
    const std::string text = "BT /F1 12 Tf 72 740 Td (Page text " + std::to_string(i + 1) + ") Tj ET";
    objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
  }
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const std::string out = pagefixture::MakePdf(objects);
  const path file = dir / (Turned ? "turned.pdf" : "plain.pdf");
  testsupport::WriteFile(file, out);
  return file;
}

// The application's text mark.
TgtTextWatermarkTemplate DraftMark(const std::u16string& Text = u"DRAFT <%PageNo%>/<%TotPage%>") {
  TgtTextWatermarkTemplate t;
  t.SetText(Text);
  graphics::Font font;
  font.SetName(u"Arial");
  font.SetSize(12);
  font.SetStyle(graphics::FontStyle::fsItalic);
  t.SetFont(font);
  t.SetStrokeColor(0xFF0000);
  t.SetOverlay(true);
  t.SetHorizPos(hpCenter);
  t.SetVertPos(vpMiddle);
  return t;
}

struct Opened {
  TgtPDFDocument doc;
  explicit Opened(const path& file) { doc.LoadFromFile(rtl::FromUtf8(file.string()), u""); }
  // Saved to a file qpdf checks clean.
  path Save(const path& out) {
    doc.SaveToFile(rtl::FromUtf8(out.string()), false, false);
    EXPECT_EQ(RunProgram({"qpdf", "--check", out.string()}, 60).code, 0) << out;
    return out;
  }
};

// A page drawn by mutool at 72 dpi: one point a pixel.
struct Raster {
  int width = 0, height = 0;
  std::string rgb;
  bool ok() const { return width > 0; }
  // Red, green, blue at (x, y), top-down.
  std::array<int, 3> At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {static_cast<uint8_t>(rgb[i]), static_cast<uint8_t>(rgb[i + 1]), static_cast<uint8_t>(rgb[i + 2])};
  }
  bool Dark(int x, int y) const {
    const auto p = At(x, y);
    return p[0] + p[1] + p[2] < 300;
  }
  bool Red(int x, int y) const {
    const auto p = At(x, y);
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
  }
};

Raster Render(const path& file, int page) {
  const path out = file.string() + "-" + std::to_string(page) + ".ppm";
  RunProgram({"mutool", "draw", "-q", "-r", "72", "-o", out.string(), file.string(), std::to_string(page)}, 60);
  const std::string data = testsupport::ReadFile(out);
  Raster r;
  int maxval = 0, consumed = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxval, &consumed) != 3) return {};
  r.rgb = data.substr(static_cast<size_t>(consumed) + 1);
  if (r.rgb.size() < static_cast<size_t>(r.width) * r.height * 3) return {};
  return r;
}

// Each page's text as pdftotext gives it.
std::vector<std::string> PageTexts(const path& file) {
  const std::string all = RunProgram({"pdftotext", "-q", file.string(), "-"}, 60).out;
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t ff; (ff = all.find('\f', start)) != std::string::npos; start = ff + 1)
    pages.push_back(all.substr(start, ff - start));
  return pages;
}

// ---- unit cases ---------------------------------------------------------------

TEST(Watermark, PositionTableRowsInOrder) {
  struct Row {
    TgtHorizontalPosition hp;
    TgtVerticalPosition vp;
    int32_t angle;
    double w, h, W, H, x, y;
  };
  const Row rows[] = {
      {hpCenter, vpMiddle, 0, 100, 20, 612, 792, 256, 386},
      {hpCenter, vpMiddle, 0, 100, 20, 792, 612, 346, 296},  // a page turned by 90
      {hpCenter, vpTop, 45, 90, 20, 612, 792, 306 - 20, 56},  // w / 4.5, 2.8 h
      {hpCenter, vpMiddle, 90, 100, 20, 612, 792, 301, 406},
      {hpCenter, vpMiddle, 180, 100, 20, 612, 792, 356, 376},
      {hpCenter, vpMiddle, 270, 100, 20, 612, 792, 316, 296},
      {hpCenter, vpMiddle, 300, 100, 20, 612, 792, 256, 386},
      {hpCenter, vpMiddle, -30, 100, 20, 612, 792, 301, 406},  // signed: -30 <= 90
      {hpLeft, vpTop, 0, 100, 20, 612, 792, 0, 0},
      {hpLeft, vpTop, 60, 100, 20, 612, 792, 40, 56},
      {hpLeft, vpTop, 120, 100, 20, 612, 792, 140, -20},
      {hpLeft, vpTop, 200, 100, 20, 612, 792, 20, -20},
      {hpLeft, vpTop, 330, 100, 20, 612, 792, 0, 0},
      {hpRight, vpBottom, 0, 100, 20, 612, 792, 512, 772},
      {hpRight, vpBottom, 90, 100, 20, 612, 792, 592, 772},
      {hpRight, vpBottom, 270, 100, 20, 612, 792, 612, -20},
      {hpRight, vpBottom, 300, 100, 20, 612, 792, 512, 772},
  };
  TgtPDFDocument doc;
  for (const Row& r : rows) {
    TgtTextWatermarkTemplate t;
    t.SetHorizPos(r.hp);
    t.SetVertPos(r.vp);
    t.SetAngle(r.angle);
    double x = 0, y = 0;
    doc.ComputeWatermarkPosition(t, r.w, r.h, r.W, r.H, x, y);
    EXPECT_DOUBLE_EQ(x, r.x) << r.hp << "/" << r.vp << " at " << r.angle;
    EXPECT_DOUBLE_EQ(y, r.y) << r.hp << "/" << r.vp << " at " << r.angle;
  }
  // Custom positions are the template's X and Y in the component's unit.
  TgtTextWatermarkTemplate t;
  t.SetX(96);
  t.SetY(48);
  double x = 0, y = 0;
  doc.ComputeWatermarkPosition(t, 1, 1, 612, 792, x, y);
  EXPECT_DOUBLE_EQ(x, 72);
  EXPECT_DOUBLE_EQ(y, 36);
}

TEST(Watermark, SplitLines) {
  struct Case {
    std::u16string text;
    std::vector<std::string> lines;
    bool breaks;
  };
  const Case cases[] = {
      {u"", {""}, false},
      {u"one", {"one"}, false},
      {u"a\r\nb\nc\rd", {"a", "b", "c", "d"}, true},
      {u"end\n", {"end", ""}, true},
      {u"\r\r\n", {"", "", ""}, true},
      {u"caf\u00e9", {"caf\xe9"}, false},
  };
  for (const Case& c : cases) {
    bool breaks = !c.breaks;
    EXPECT_EQ(SplitLines(c.text, breaks), c.lines) << rtl::ToUtf8(c.text);
    EXPECT_EQ(breaks, c.breaks) << rtl::ToUtf8(c.text);
  }
}

TEST(Watermark, PageVariablesDatesAndHandlerValues) {
  const path dir = testsupport::MakeTempDir("wm-vars");
  Opened o(TextFile(dir, false));
  rtl::SetClock([] { return rtl::EncodeDate(2026, 3, 5) + rtl::EncodeTime(14, 7, 9, 0); });
  EXPECT_EQ(o.doc.ReplaceVariables(u"<%pageno%>/<%TOTPAGE%> <%ShortDate%> <%ShortTime%>", 2), u"2/3 3/5/2026 2:07 PM");
  EXPECT_EQ(o.doc.ReplaceVariables(u"<%LongDate%>, <%LongTime%>", 1), u"Thursday, March 5, 2026, 2:07:09 PM");
  rtl::SetClock({});

  std::vector<std::u16string> asked;
  o.doc.OnCalcVariables = [&](TgtCustomPDFDocument*, const std::u16string& name, std::u16string& value, int32_t page) {
    asked.push_back(name);
    if (name == u"Client") value = u"ACME " + rtl::FromUtf8(std::to_string(page));
  };
  EXPECT_EQ(o.doc.ReplaceVariables(u"<%Client%> and <%client%>, <%%> <%a<%Client%>", 3),
            u"ACME 3 and ACME 3, <%%> <%a" u"ACME 3");
  // The empty name is skipped, "<%a<%" resumes after its first "<%", and
  // one call replaces every occurrence.
  EXPECT_EQ(asked, std::vector<std::u16string>{u"Client"});

  // A value that names its own variable ends the scan.
  o.doc.OnCalcVariables = [](TgtCustomPDFDocument*, const std::u16string& name, std::u16string& value, int32_t) {
    value = u"<%" + name + u"%>";
  };
  EXPECT_EQ(o.doc.ReplaceVariables(u"x <%Client%> y <%Client%>", 1), u"x <%Client%> y <%Client%>");
}

// ---- text marks -----------------------------------------------------------------

TEST(Watermark, TextMarkOnARangeWithVariablesAndEscapes) {
  const path dir = testsupport::MakeTempDir("wm-text");
  Opened o(TextFile(dir, false));
  o.doc.InsertWatermark(DraftMark(), u"2-3");
  o.doc.InsertWatermark(DraftMark(u"a(b)\\c <%pageno%>"), u"1");
  const std::vector<std::string> pages = PageTexts(o.Save(dir / "out.pdf"));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].find("DRAFT"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("a(b)\\c 1"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("DRAFT 2/3"), std::string::npos) << pages[1];
  EXPECT_NE(pages[2].find("DRAFT 3/3"), std::string::npos) << pages[2];
}

// With the whole font file embedded, every page refers to one font object:
// the file carries the program once, not once a page.
TEST(Watermark, FullEmbeddingSharesOneFont) {
  const path dir = testsupport::MakeTempDir("wm-embed");
  Opened o(TextFile(dir, false));
  TgtTextWatermarkTemplate t = DraftMark();
  t.SetEmbedTrueTypeFonts(tfeFull);
  o.doc.InsertWatermark(t);
  const path out = o.Save(dir / "out.pdf");
  const std::string fonts = RunProgram({"pdffonts", out.string()}, 60).out;
  const std::regex row(R"((\S*Arial\S*|\S*Liberation\S*)\s+TrueType\s+WinAnsi\s+(yes|no)\s+(yes|no)\s+(yes|no)\s+(\d+)\s+0)");
  int rows = 0;
  for (auto it = std::sregex_iterator(fonts.begin(), fonts.end(), row); it != std::sregex_iterator(); ++it, ++rows) {
    EXPECT_EQ((*it)[2], "yes") << fonts;
  }
  // pdffonts lists a font object once, however many pages show it.
  EXPECT_EQ(rows, 1) << fonts;
  const std::vector<std::string> pages = PageTexts(out);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[2].find("DRAFT 3/3"), std::string::npos) << pages[2];
}

// The first Td's y operand of the page's drawing stream.
double FirstTdY(TgtPDPage& page) {
  TgtPDStream* s = page.CurrentCS()->GetStream();
  s->Reset();
  std::string text;
  for (int c; (c = s->GetChar()) >= 0;) text += static_cast<char>(c);
  std::smatch m;
  if (!std::regex_search(text, m, std::regex("([-0-9.]+) ([-0-9.]+) Td"))) return NAN;
  return std::stod(m[2]);
}

TEST(Watermark, TrailingBreakCountsOneMoreLine) {
  const path dir = testsupport::MakeTempDir("wm-lines");
  Opened o(TextFile(dir, false));
  o.doc.InsertWatermark(DraftMark(u"DRAFT"), u"1");
  o.doc.InsertWatermark(DraftMark(u"DRAFT\n"), u"2");
  const double one = FirstTdY(*o.doc.PDDoc()->GetPage(1)), two = FirstTdY(*o.doc.PDDoc()->GetPage(2));
  // vpMiddle puts the block's top at H / 2 - h / 2: one more line lifts it
  // by half a line.
  TgtFont font("Arial", 12, graphics::FontStyle::fsItalic, 0);
  TgtPD8bitFont measure(o.doc.PDDoc(), font, nullptr);
  const double line = measure.GetHeight("DRAFT", DraftMark().Font());
  ASSERT_GT(line, 8);
  EXPECT_NEAR(two - one, line / 2, 0.01);
}

// The box the mark's dark pixels must stay in: the page's pixels that the
// mark changed, against the source's own.
TEST(Watermark, TurnedPageMarkStaysInItsComputedBox) {
  const path dir = testsupport::MakeTempDir("wm-box");
  const path source = TextFile(dir, true);
  Opened o(source);
  o.doc.InsertWatermark(DraftMark(), u"2");
  const path out = o.Save(dir / "out.pdf");
  const Raster before = Render(source, 2), after = Render(out, 2);
  ASSERT_TRUE(before.ok() && after.ok());
  // /Rotate 90: seen as 792 wide and 612 high.
  ASSERT_EQ(after.width, 792);
  ASSERT_EQ(after.height, 612);
  // The text's width and block height as the page font measures them.
  TgtFont font("Arial", 12, graphics::FontStyle::fsItalic, 0);
  TgtPD8bitFont measure(o.doc.PDDoc(), font, nullptr);
  graphics::Font vcl = DraftMark().Font();
  const double w = measure.GetWidth("DRAFT 2/3", vcl), h = measure.GetHeight("DRAFT 2/3", vcl);
  const double left = 792 / 2.0 - w / 2, top = 612 / 2.0 - h / 2;
  int changed = 0, outside = 0;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      if (!after.Dark(x, y) || before.Dark(x, y)) continue;
      ++changed;
      if (x < left - 2 || x > left + w + 2 || y < top - 2 || y > top + h + 2) ++outside;
    }
  EXPECT_GT(changed, 50);
  EXPECT_EQ(outside, 0);
  for (auto [x, y] : {std::pair{5, 5}, {786, 5}, {5, 606}, {786, 606}}) EXPECT_FALSE(after.Dark(x, y));
}

// ---- picture marks --------------------------------------------------------------

graphics::Bitmap RedBitmap() {
  graphics::Bitmap red(64, 32, graphics::pf24bit);
  red.Fill(graphics::clRed);
  return red;
}

TgtImageWatermarkTemplate PictureMark(const graphics::Graphic& picture) {
  TgtImageWatermarkTemplate t;
  t.SetImage(picture);
  t.SetOverlay(true);
  t.SetHorizPos(hpRight);
  t.SetVertPos(vpBottom);
  t.SetOpacityFill(100);
  return t;
}

// The rows of pdfimages -list after its two header lines.
std::vector<std::string> ImageRows(const path& file) {
  const std::string out = RunProgram({"pdfimages", "-list", file.string()}, 60).out;
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
    rows.push_back(out.substr(start, nl - start));
  return rows.size() > 2 ? std::vector<std::string>(rows.begin() + 2, rows.end()) : std::vector<std::string>{};
}

TEST(Watermark, PictureMarkOnRangeAndTurnedPages) {
  const path dir = testsupport::MakeTempDir("wm-picture");
  const path turned = TextFile(dir, true);
  Opened o(turned);
  o.doc.InsertWatermark(PictureMark(RedBitmap()), u"1-2");
  const path out = o.Save(dir / "out.pdf");
  const std::vector<std::string> rows = ImageRows(out);
  ASSERT_EQ(rows.size(), 2u);
  const std::regex row(R"(\s*(\d)\s+\d+\s+image\s+64\s+32\s+rgb.*)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(rows[0], m, row)) << rows[0];
  EXPECT_EQ(m[1], "1");
  ASSERT_TRUE(std::regex_match(rows[1], m, row)) << rows[1];
  EXPECT_EQ(m[1], "2");
  // 64 x 32 pixels at 96 per inch: 48 x 24 points in the corner as seen.
  for (int page : {1, 2}) {
    const Raster r = Render(out, page);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.Red(r.width - 5, r.height - 5)) << page;
    EXPECT_TRUE(r.Red(r.width - 44, r.height - 20)) << page;
    EXPECT_FALSE(r.Red(r.width - 52, r.height - 5)) << page;
    EXPECT_FALSE(r.Red(5, 5)) << page;
  }
  // /Rotate 180: the page's width and height are not exchanged.
  Opened half(turned);
  half.doc.InsertWatermark(PictureMark(RedBitmap()), u"3");
  const Raster r = Render(half.Save(dir / "half.pdf"), 3);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.Red(r.width - 5, r.height - 5));
  EXPECT_TRUE(r.Red(r.width - 44, r.height - 20));
  EXPECT_FALSE(r.Red(5, 5));
}

TEST(Watermark, PictureFormsCcittInlineAndJpeg) {
  const path dir = testsupport::MakeTempDir("wm-forms");
  const path source = TextFile(dir, false);
  {
    graphics::Bitmap bw(64, 32, graphics::pf24bit);
    bw.Fill(graphics::clWhite);
    for (int x = 0; x < 32; ++x)
      for (int y = 0; y < 32; ++y) bw.SetPixel(x, y, graphics::clBlack);
    TgtImageWatermarkTemplate t = PictureMark(bw);
    t.SetOutputImageFormat(iwoCCITT4);
    Opened o(source);
    o.doc.InsertWatermark(t, u"1");
    const path out = o.Save(dir / "ccitt.pdf");
    const std::vector<std::string> rows = ImageRows(out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("ccitt"), std::string::npos) << rows[0];
    const Raster r = Render(out, 1);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.Dark(612 - 40, 792 - 10));
    EXPECT_FALSE(r.Dark(612 - 10, 792 - 10));
  }
  {
    TgtImageWatermarkTemplate t = PictureMark(RedBitmap());
    t.FInLine = true;
    Opened o(source);
    o.doc.InsertWatermark(t, u"1");
    TgtPDDictionary* page = o.doc.PDDoc()->GetPage(1)->Dictionary();
    auto* resources = dynamic_cast<TgtPDDictionary*>(page->LookUp("Resources"));
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->LookUp("XObject"), nullptr);
    const Raster r = Render(o.Save(dir / "inline.pdf"), 1);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.Red(612 - 5, 792 - 5));
  }
  {
    // A JPEG picture with the default ofBMP: drawn from its bitmap.
    graphics::JpegImage jpeg;
    jpeg.Assign(RedBitmap());
    Opened o(source);
    o.doc.InsertWatermark(PictureMark(jpeg), u"1");
    const Raster r = Render(o.Save(dir / "jpeg.pdf"), 1);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.Red(612 - 5, 792 - 5));
  }
}

// A picture file read as the watermark page reads it: loaded, then copied
// into a bitmap.
graphics::Bitmap AsTheWindowLoadsIt(const path& file) {
  graphics::Picture picture;
  picture.LoadFromFile(file.string());
  graphics::Bitmap bitmap;
  bitmap.Assign(*picture.GetGraphic());
  return bitmap;
}

// A PNG's alpha becomes the image's soft mask, so the page shows where the
// picture is transparent (its transparent pixels are stored black, as
// drawing programs store them); opaque pictures get no mask.
TEST(Watermark, PictureAlphaBecomesASoftMask) {
  const path dir = testsupport::MakeTempDir("wm-alpha");
  const path source = TextFile(dir, false);
  graphics::PngImage png;
  png.Assign(RedBitmap());
  png.CreateAlpha();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      png.Scanline(y)[3 * x] = png.Scanline(y)[3 * x + 1] = png.Scanline(y)[3 * x + 2] = 0;
      png.AlphaScanline(y)[x] = 0;
    }
  png.SaveToFile((dir / "half.png").string());
  png.Assign(RedBitmap());
  png.CreateAlpha();  // an alpha channel, opaque everywhere
  png.SaveToFile((dir / "opaque.png").string());
  graphics::JpegImage jpeg;
  jpeg.Assign(RedBitmap());
  jpeg.SaveToFile((dir / "red.jpg").string());

  const struct {
    const char* file;
    bool masked;
  } cases[] = {{"half.png", true}, {"opaque.png", false}, {"red.jpg", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Opened o(source);
    o.doc.InsertWatermark(PictureMark(AsTheWindowLoadsIt(dir / c.file)), u"1");
    const path out = o.Save(dir / (std::string(c.file) + ".pdf"));
    const std::vector<std::string> rows = ImageRows(out);
    std::string listed;
    for (const std::string& row : rows) listed += row + "\n";
    ASSERT_EQ(rows.size(), c.masked ? 2u : 1u) << listed;
    EXPECT_TRUE(std::regex_match(rows[0], std::regex(R"(\s*1\s+\d+\s+image\s+64\s+32\s+rgb\s+3\s+8 .*)"))) << rows[0];
    if (c.masked) {
      EXPECT_TRUE(std::regex_match(rows[1], std::regex(R"(\s*1\s+\d+\s+smask\s+64\s+32\s+gray\s+1\s+8 .*)")))
          << rows[1];
    }
    // 64 x 32 pixels in the bottom right corner at 96 dpi: the left half
    // is where the transparent pixels are.
    const testsupport::PageRaster r = testsupport::RenderPage(out, 1, testsupport::Renderer::Pdftoppm);
    ASSERT_EQ(r.width, 816);
    const int right = r.width - 16, left = r.width - 48, y = r.height - 16;
    EXPECT_LE(testsupport::ColorDistance(r.At(right, y), graphics::clRed), 8);
    EXPECT_LE(testsupport::ColorDistance(r.At(left, y), c.masked ? graphics::clWhite : graphics::clRed), 8);
  }
}

// The object numbers and data of the pieces of a page's /Contents.
std::vector<std::pair<int32_t, std::string>> ContentPieces(TgtPDFDocument& doc, int32_t page) {
  auto* list = dynamic_cast<TgtPDArray*>(doc.PDDoc()->GetPage(page)->Dictionary()->LookUp("Contents"));
  std::vector<std::pair<int32_t, std::string>> out;
  for (int32_t i = 0; list && i < list->GetLength(); ++i) {
    auto* s = dynamic_cast<TgtPDStream*>(list->Get(i));
    if (!s) continue;
    s->Reset();
    std::string text;
    for (int c; (c = s->GetChar()) >= 0;) text += static_cast<char>(c);
    out.emplace_back(list->GetRefObj(i)->GetObjNumber(), text);
  }
  return out;
}

// A mark on many pages writes what is the same on every page once: the
// picture's piece on pages of one size, its image and opacity state, and
// the wrapping pieces; a text with the page number keeps a piece a page.
// Drawing on a page afterwards must not reach the pages that share.
TEST(Watermark, PagesDrawnAlikeShareOnePiece) {
  const path dir = testsupport::MakeTempDir("wm-shared");
  const path source = TextFile(dir, false);
  Opened o(source);
  o.doc.InsertWatermark(DraftMark());
  o.doc.InsertWatermark(PictureMark(RedBitmap()));
  std::set<int32_t> pictures, texts, all;
  std::set<std::string> states;
  for (int32_t page = 1; page <= 3; ++page) {
    for (const auto& [number, text] : ContentPieces(o.doc, page)) {
      all.insert(number);
      if (text.find(" Do\r\n") != std::string::npos) pictures.insert(number);
      if (text.find(" Tj\r\n") != std::string::npos) texts.insert(number);
      std::smatch m;
      for (auto it = text.cbegin(); std::regex_search(it, text.cend(), m, std::regex("/(\\S+) gs")); it = m[0].second)
        states.insert(m[1]);
    }
  }
  EXPECT_EQ(pictures.size(), 1u);
  EXPECT_EQ(texts.size(), 3u);
  // Three page texts, three picture pieces made one, and one "q" and one
  // "Q" for each of the two marks.
  EXPECT_EQ(all.size(), 3u + 3u + 1u + 4u);
  EXPECT_EQ(states.size(), 2u);

  TgtPDPage* second = o.doc.PDDoc()->GetPage(2);
  second->SetBrushColor(0, 0, 255);
  second->Rectangle(10, 10, 20, 20);
  second->FillPath();
  for (int32_t page : {1, 3})
    for (const auto& [number, text] : ContentPieces(o.doc, page)) EXPECT_EQ(text.find(" re\r\n"), std::string::npos);

  const path out = o.Save(dir / "out.pdf");
  const std::vector<std::string> pages = PageTexts(out);
  ASSERT_EQ(pages.size(), 3u);
  for (int32_t page = 1; page <= 3; ++page) {
    EXPECT_NE(pages[page - 1].find("DRAFT " + std::to_string(page) + "/3"), std::string::npos) << pages[page - 1];
    const Raster r = Render(out, page);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.Red(r.width - 5, r.height - 5)) << page;
    EXPECT_EQ(r.Dark(15, 15), page == 2) << page;
  }
  // The dropped pieces' numbers stay unused: an update still reads.
  Opened u(source);
  u.doc.InsertWatermark(PictureMark(RedBitmap()));
  const path update = dir / "update.pdf";
  u.doc.SaveToFile(rtl::FromUtf8(update.string()), true, false);
  EXPECT_EQ(RunProgram({"qpdf", "--check", update.string()}, 60).code, 0);
  const Raster r = Render(update, 3);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.Red(r.width - 5, r.height - 5));
}

// ---- shapes -----------------------------------------------------------------------

std::string DrawingText(TgtPDFDocument& doc, int32_t page) {
  TgtPDStream* s = doc.PDDoc()->GetPage(page)->CurrentCS()->GetStream();
  s->Reset();
  std::string text;
  for (int c; (c = s->GetChar()) >= 0;) text += static_cast<char>(c);
  return text;
}

TEST(Watermark, ShapesPaintAsTheirColoursSay) {
  const path dir = testsupport::MakeTempDir("wm-shapes");
  Opened o(TextFile(dir, false));
  o.doc.SetMeasurementUnit(muPoints);
  TgtRectangleWatermarkTemplate rect;
  rect.InitialPoint() = {100, 100};
  rect.EndPoint() = {300, 200};
  rect.SetStrokeColor(graphics::clBlue);
  rect.SetFillcolor(graphics::clLime);
  rect.SetOpacityFill(50);
  o.doc.InsertWatermark(rect, u"1");
  TgtCircleWaterMarkTemplate circle;
  circle.Center() = {300, 500};
  circle.SetRadius(50);
  circle.SetFillcolor(graphics::clBlack);
  o.doc.InsertWatermark(circle, u"2");
  TgtPolygonWatermark polygon;
  polygon.Center() = {306, 396};
  polygon.SetNoOfSides(4);
  polygon.SetSideLength(100);
  polygon.SetStrokeColor(static_cast<graphics::Color>(kWatermarkDefaultColor));
  o.doc.InsertWatermark(polygon, u"3");

  // Four vertices 70.71 from the centre, the first straight above it (PDF
  // y upwards: 396 + 70.71), then back to the first; both colours left at
  // their default: stroked only, in white.
  const std::string poly = DrawingText(o.doc, 3);
  std::vector<std::pair<double, double>> points;
  const std::regex op(R"(([-0-9.]+) ([-0-9.]+) [ml]\b)");
  for (auto it = std::sregex_iterator(poly.begin(), poly.end(), op); it != std::sregex_iterator(); ++it)
    points.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  ASSERT_EQ(points.size(), 5u) << poly;
  EXPECT_NEAR(points[0].first, 306, 0.01);
  EXPECT_NEAR(points[0].second, 396 + 70.71, 0.01);
  for (const auto& [x, y] : points) EXPECT_NEAR(std::hypot(x - 306, y - 396), 70.71, 0.01);
  EXPECT_NE(poly.find("1.0000 1.0000 1.0000 RG"), std::string::npos) << poly;
  EXPECT_TRUE(std::regex_search(poly, std::regex("\\bS\\r\\n"))) << poly;
  EXPECT_FALSE(std::regex_search(poly, std::regex("\\b(f|f\\*|B|B\\*)\\r\\n"))) << poly;

  const path out = o.Save(dir / "shapes.pdf");
  const Raster r1 = Render(out, 1);
  ASSERT_TRUE(r1.ok());
  const auto tint = r1.At(200, 150);
  EXPECT_GT(tint[1], 200);
  EXPECT_GT(tint[0], 90);
  EXPECT_LT(tint[0], 170);
  const Raster r2 = Render(out, 2);
  ASSERT_TRUE(r2.ok());
  EXPECT_TRUE(r2.Dark(300, 500));
  EXPECT_FALSE(r2.Dark(360, 500));
}

// ---- bad input --------------------------------------------------------------------

TEST(Watermark, BadInputDrawsNothingAndKeepsSources) {
  const path dir = testsupport::MakeTempDir("wm-bad");
  const path source = TextFile(dir, false);
  const std::string bytes = testsupport::ReadFile(source);
  {
    Opened o(source);
    try {
      o.doc.InsertWatermark(DraftMark(), u"1,x");
      ADD_FAILURE() << "no error";
    } catch (const EInvalidPageError& e) {
      EXPECT_EQ(e.Message(), u"Invalid page range (x)");
    }
    // The base class draws nothing either.
    o.doc.InsertWatermark(TgtWatermarkTemplate(), u"1-3");
    for (int32_t page = 1; page <= 3; ++page) {
      TgtPDBaseObject* contents = o.doc.PDDoc()->GetPage(page)->Dictionary()->LookUp("Contents");
      EXPECT_TRUE(contents && contents->IsStream()) << page;
    }
    const std::vector<std::string> pages = PageTexts(o.Save(dir / "out.pdf"));
    ASSERT_EQ(pages.size(), 3u);
    for (const std::string& p : pages) EXPECT_EQ(p.find("DRAFT"), std::string::npos);
  }
  TgtImageWatermarkTemplate t;
  graphics::PngImage png;
  png.Assign(RedBitmap());
  try {
    t.SetImage(png);
    ADD_FAILURE() << "no error";
  } catch (const EUnsupportedImageError& e) {
    EXPECT_EQ(e.Message(), u"Unsupported image format (TPngImage)");
  }
  EXPECT_EQ(t.Image(), nullptr);

  // Every page of a document without pages is none: nothing is drawn and
  // nothing raised.
  const path empty = dir / "empty.pdf";
  testsupport::RunTool("timeout 60 qpdf --empty " + componenttest::Q(empty));
  {
    Opened o(empty);
    ASSERT_TRUE(o.doc.IsLoaded());
    EXPECT_EQ(o.doc.PageCount(), 0);
    EXPECT_NO_THROW(o.doc.InsertWatermark(DraftMark()));
  }

  const path damaged = dir / "damaged.pdf";
  testsupport::WriteFile(damaged, "%PDF-1.4\nthis is not a document\n%%EOF\n");
  const std::string damagedBytes = testsupport::ReadFile(damaged);
  TgtPDFDocument doc;
  try {
    doc.LoadFromFile(rtl::FromUtf8(damaged.string()), u"");
    ADD_FAILURE() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid PDF Document");
  }
  EXPECT_EQ(testsupport::ReadFile(source), bytes);
  EXPECT_EQ(testsupport::ReadFile(damaged), damagedBytes);
}

}  // namespace
