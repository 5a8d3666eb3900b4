// The render device's text: render modes, text state and placement judged
// against mutool and pdftoppm, glyph sources (programs, their fallback, the
// standard faces, installed and symbol faces), and hostile text.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <string>

#include "pdf/content/image_device.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/streams.h"
#include "tests/support/page_render.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/render_harness.h"
#include "tests/pdf/fonts/programs/font_builder.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
using testsupport::OpenedPdf;
using testsupport::PdfBuilder;
using testsupport::Ppm;

const std::string kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A TrueType font over the program bytes (WinAnsi, widths of codes 32 to
// 126 from the program); its object number.
int32_t AddTrueType(PdfBuilder& b, const std::string& program, const std::string& name = "LiberationSans") {
  std::string widths;
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face = nullptr;
  const bool opened = FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(program.data()),
                                         static_cast<FT_Long>(program.size()), 0, &face) == 0;
  for (int c = 32; c <= 126; ++c) {
    long w = 500;
    if (opened && face->units_per_EM && FT_Load_Char(face, c, FT_LOAD_NO_SCALE) == 0)
      w = face->glyph->advance.x * 1000 / face->units_per_EM;
    widths += std::to_string(w) + " ";
  }
  if (opened) FT_Done_Face(face);
  FT_Done_FreeType(lib);
  const int32_t file = b.AddStream("/Length1 " + std::to_string(program.size()), program);
  return b.Add("<< /Type /Font /Subtype /TrueType /BaseFont /" + name +
               " /FirstChar 32 /LastChar 126 /Widths [" + widths +
               "] /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor /FontName /" + name +
               " /Flags 32 /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 /Ascent 900 /Descent -200"
               " /CapHeight 700 /StemV 80 /FontFile2 " +
               std::to_string(file) + " 0 R >> >>");
}

// Pixels of the picture darker than mid grey in the rectangle (points from
// the page's lower left, at 150 dpi).
int Ink(const Ppm& p, double x0, double y0, double x1, double y1) {
  const double k = 150.0 / 72;
  int n = 0;
  for (int y = static_cast<int>((792 - y1) * k); y < static_cast<int>((792 - y0) * k); ++y)
    for (int x = static_cast<int>(x0 * k); x < static_cast<int>(x1 * k); ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      const size_t at = (static_cast<size_t>(y) * p.width + x) * 3;
      const int sum = static_cast<uint8_t>(p.rgb[at]) + static_cast<uint8_t>(p.rgb[at + 1]) +
                      static_cast<uint8_t>(p.rgb[at + 2]);
      n += sum < 3 * 128;
    }
  return n;
}

Ppm Ours(const std::string& pdfBytes, int page = 1) {
  OpenedPdf pdf(pdfBytes);
  return testsupport::PlayRecording(testsupport::RecordPage(*pdf.doc->GetPage(page), 150));
}

// One word per render mode 0 to 7 (the clipping modes show a blue block
// through their letters), horizontal scaling, rise and a turned text matrix
// in an embedded program; a line at font size 0 in an installed face sits
// under a link rectangle, so that the comparison leaves it out.
TEST(PdfImageDeviceText, RenderModesAndTextStateMeetClassA) {
  PdfBuilder b;
  const int32_t font = AddTrueType(b, testsupport::ReadFile(kSans));
  std::string content;
  const char* words[] = {"Fill", "Stroke", "Both", "Hidden", "FillClip", "StrokeClip", "BothClip", "Clip"};
  for (int mode = 0; mode < 8; ++mode) {
    const int y = 740 - mode * 60;
    content += "q BT /F1 36 Tf 0 0 1 RG 0.2 w " + std::to_string(mode) + " Tr 40 " + std::to_string(y) + " Td (" +
               words[mode] + ") Tj ET";
    if (mode >= 4) content += " 0 0.6 0 rg 30 " + std::to_string(y - 10) + " 300 50 re f";
    content += " Q ";
  }
  content +=
      "BT /F1 30 Tf 50 Tz 380 740 Td (Narrow text) Tj ET "
      "BT /F1 30 Tf 5 Ts 380 680 Td (Ri) Tj 0 Ts (sen) Tj ET "
      "BT /F1 30 Tf 0.866 0.5 -0.5 0.866 400 450 Tm (Turned) Tj ET "
      "BT /F2 0 Tf 380 200 Td (Zero size) Tj ET";
  b.AddPage(content, "/Font << /F1 " + std::to_string(font) + " 0 R /F2 << /Type /Font /Subtype /Type1 "
                     "/BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >>",
            "/Annots [<< /Type /Annot /Subtype /Link /Rect [370 180 600 230] /Border [0 0 0] >>]");
  const auto file = testsupport::MakeTempDir("textmodes") / "modes.pdf";
  b.Save(file);
  const testsupport::PageComparison c = testsupport::ComparePage(file, 1, 150);
  ASSERT_TRUE(c.peersRendered);
  EXPECT_EQ(c.error, "");
  EXPECT_TRUE(testsupport::MeetsBar(c, testsupport::PageClass::A))
      << "P.S " << c.P.S << " P.W " << c.P.W << " O.S " << c.O.S << " O.W " << c.O.W;
  // Size 0 is drawn at 8.
  EXPECT_GT(Ink(c.ours, 375, 195, 600, 215), 50);
  // The clip of mode 7 lets the block through the letters only.
  EXPECT_GT(Ink(c.ours, 30, 310, 330, 360), 200);
  EXPECT_LT(Ink(c.ours, 150, 310, 330, 360) + Ink(c.ours, 30, 300, 330, 312), Ink(c.ours, 30, 310, 150, 360));
}

// A TJ-free text of one font: "(text) Tj" in a BT block at the point.
std::string Show(const std::string& font, double size, int x, int y, const std::string& text) {
  return "BT /" + font + " " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(y) +
         " Td (" + text + ") Tj ET ";
}

TEST(PdfImageDeviceText, DamagedProgramsFallBackAndTagsDoNotShareAProgram) {
  const std::string sans = testsupport::ReadFile(kSans);
  {
    // A truncated program still shows its text, in the broad face.
    PdfBuilder b;
    const int32_t font = AddTrueType(b, sans.substr(0, 3000));
    b.AddPage(Show("F1", 30, 50, 700, "Truncated"), "/Font << /F1 " + std::to_string(font) + " 0 R >>");
    EXPECT_GT(Ink(Ours(b.Build()), 40, 690, 300, 740), 300);
  }
  {
    // A program the font engine refuses stands for no program: its text is
    // drawn as the same font without one draws it, in the face its name
    // (without the subset tag) finds, the byte codes read as characters of
    // the encoding (0x93 is a left double quote, not a control character).
    PdfBuilder b;
    std::string widths;
    for (int c = 32; c <= 255; ++c) widths += "500 ";
    auto font = [&](const std::string& name, const std::string& program) {
      return b.Add("<< /Type /Font /Subtype /TrueType /BaseFont /" + name + " /FirstChar 32 /LastChar 255 /Widths [" +
                   widths + "] /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor /FontName /" +
                   name + " /Flags 34 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200" +
                   " /CapHeight 700 /StemV 80" + program + " >> >>");
    };
    const int32_t damaged = b.AddStream("/Length1 3000", sans.substr(0, 3000));
    const int32_t withProgram = font("BMDGHB+TimesNewRoman", " /FontFile2 " + std::to_string(damaged) + " 0 R");
    const int32_t without = font("TimesNewRoman", "");
    const std::string text = Show("F1", 40, 50, 700, "\\223Quote\\224 Ag");
    b.AddPage(text, "/Font << /F1 " + std::to_string(withProgram) + " 0 R >>");
    b.AddPage(text, "/Font << /F1 " + std::to_string(without) + " 0 R >>");
    const std::string bytes = b.Build();
    const Ppm drawn = Ours(bytes, 1), reference = Ours(bytes, 2);
    EXPECT_GT(Ink(drawn, 40, 690, 400, 740), 300);
    EXPECT_TRUE(drawn.rgb == reference.rgb);
  }
  {
    // One program per font dictionary: two numbered fonts under /F1 on two
    // pages, two direct ones, and the first font again (kept).
    PdfBuilder b;
    // (AddTrueType adds the program just before its font.)
    const int32_t one = AddTrueType(b, sans), two = AddTrueType(b, testsupport::ReadFile(kDejaVu), "DejaVuSans");
    const std::string text = Show("F1", 20, 50, 700, "Tag");
    b.AddPage(text, "/Font << /F1 " + std::to_string(one) + " 0 R >>");
    b.AddPage(text, "/Font << /F1 " + std::to_string(two) + " 0 R >>");
    const std::string direct = "/Font << /F1 << /Type /Font /Subtype /TrueType /BaseFont /X /FontDescriptor << "
                               "/Flags 32 /FontFile2 " + std::to_string(one - 1) + " 0 R >> >> >>";
    b.AddPage(text, direct);
    b.AddPage(text, direct);
    b.AddPage(text, "/Font << /F1 " + std::to_string(one) + " 0 R >>");
    OpenedPdf pdf(b.Build());
    rtl::MemoryStream out;
    TgtPDImageDevice device(&out, true, false, false);
    const size_t expected[] = {1, 2, 3, 4, 4};
    for (int page = 1; page <= 5; ++page) {
      pdf.doc->GetPage(page)->Display(&device, 72, 72, 0, true, true, false, false);
      EXPECT_EQ(device.FontProgramCount(), expected[page - 1]) << "page " << page;
    }
    device.ClearFonts();
    EXPECT_EQ(device.FontProgramCount(), 0u);
  }
}

// The standard fonts named without a program are drawn from the installed
// standard faces, by glyph name: as the same font with that face embedded
// draws them. A Windows name of the same metrics keeps its installed face.
TEST(PdfImageDeviceText, StandardFontsWithoutProgramsDrawTheStandardFaces) {
  const std::string folder = "/usr/share/fonts/type1/urw-base35/";
  const struct {
    const char* name;
    const char* file;
    const char* text;
  } cases[] = {
      {"Times-Roman", "NimbusRoman-Regular.t1", "Ag\\223Quote\\224"},
      {"Helvetica-BoldOblique", "NimbusSans-BoldItalic.t1", "Rag"},
      {"Courier-Bold", "NimbusMonoPS-Bold.t1", "W(x)"},
      {"Symbol", "StandardSymbolsPS.t1", "abg"},  // Greek through its own encoding
      {"ZapfDingbats", "D050000L.t1", "45n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    const std::string plain = std::string("/Type /Font /Subtype /Type1 /BaseFont /") + c.name;
    const int32_t file = b.AddStream("", testsupport::ReadFile(folder + c.file));
    const std::string text = Show("F1", 40, 50, 700, c.text);
    b.AddPage(text, "/Font << /F1 << " + plain + " >> >>");
    b.AddPage(text, "/Font << /F1 << " + plain + " /FontDescriptor << /Type /FontDescriptor /FontName /" + c.name +
                        " /Flags 34 /FontFile " + std::to_string(file) + " 0 R >> >> >>");
    const std::string bytes = b.Build();
    const Ppm named = Ours(bytes, 1), embedded = Ours(bytes, 2);
    EXPECT_GT(Ink(named, 40, 690, 400, 750), 300);
    EXPECT_TRUE(named.rgb == embedded.rgb);
  }
  PdfBuilder b;
  const std::string text = Show("F1", 40, 50, 700, "Ag");
  b.AddPage(text, "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> >>");
  b.AddPage(text, "/Font << /F1 << /Type /Font /Subtype /TrueType /BaseFont /TimesNewRoman >> >>");
  // A name the face spells otherwise is found by its character.
  const auto cyrillic = [](const char* name) {
    return std::string("/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << "
                       "/Differences [65 /") +
           name + "] >> >> >>";
  };
  b.AddPage(Show("F1", 40, 50, 700, "A"), cyrillic("uni0411"));
  b.AddPage(Show("F1", 40, 50, 700, "A"), cyrillic("afii10018"));
  const std::string bytes = b.Build();
  EXPECT_FALSE(Ours(bytes, 1).rgb == Ours(bytes, 2).rgb);
  const Ppm spelt = Ours(bytes, 3);
  EXPECT_GT(Ink(spelt, 40, 690, 100, 750), 100);
  EXPECT_TRUE(spelt.rgb == Ours(bytes, 4).rgb);
}

// Installed faces: Symbol's byte codes reach the Greek letters of its
// stand-in face; ZapfDingbats draws its names' Unicode characters, here
// against the same glyphs of the embedded stand-in program by index. (The
// TrueType kind keeps these names away from the standard faces.)
TEST(PdfImageDeviceText, SymbolAndDingbatsFacesDrawTheirCharacters) {
  const auto picture = [](const std::string& resources, const std::string& content, const std::string& extra = "") {
    PdfBuilder b;
    if (!extra.empty()) b.Add(extra);
    b.AddPage(content, resources);
    return Ours(b.Build());
  };
  const Ppm symbol = picture("/Font << /F1 << /Type /Font /Subtype /TrueType /BaseFont /Symbol >> >>",
                             Show("F1", 40, 100, 600, "abg"));
  const Ppm greek = picture(
      "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /DejaVuSans /Encoding << /Differences "
      "[97 /alpha /beta 103 /gamma] >> >> >>",
      Show("F1", 40, 100, 600, "abg"));
  EXPECT_GT(Ink(symbol, 90, 580, 300, 660), 500);
  EXPECT_GE(testsupport::PageDiff(symbol, greek).S, 0.995);

  // The embedded stand-in's glyph indices of the tick and the cross.
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, kDejaVu.c_str(), 0, &face), 0);
  const unsigned tick = FT_Get_Char_Index(face, 0x2714), cross = FT_Get_Char_Index(face, 0x2715);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  ASSERT_NE(tick * cross, 0u);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%04X", tick);
  std::string glyphs = "BT /F1 40 Tf 100 600 Td <" + std::string(hex) + "> Tj ET ";
  std::snprintf(hex, sizeof hex, "%04X", cross);
  glyphs += "BT /F1 40 Tf 200 600 Td <" + std::string(hex) + "> Tj ET";
  PdfBuilder b;
  const int32_t file = b.AddStream("", testsupport::ReadFile(kDejaVu));
  b.AddPage(glyphs, "/Font << /F1 << /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H "
                    "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans "
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                    "/CIDToGIDMap /Identity /FontDescriptor << /Type /FontDescriptor /FontName /DejaVuSans "
                    "/Flags 4 /FontFile2 " + std::to_string(file) + " 0 R >> >>] >> >>");
  const Ppm byIndex = Ours(b.Build());
  const Ppm dingbats = picture("/Font << /F1 << /Type /Font /Subtype /TrueType /BaseFont /ZapfDingbats >> >>",
                               Show("F1", 40, 100, 600, "4") + Show("F1", 40, 200, 600, "5"));
  EXPECT_GT(Ink(dingbats, 90, 580, 300, 660), 300);
  EXPECT_GE(testsupport::PageDiff(dingbats, byIndex).S, 0.995);
}

// The lowest row of the picture with ink in the rectangle (points from the
// page's lower left, at 150 dpi); -1 without ink.
int LowestInkRow(const Ppm& p, double x0, double y0, double x1, double y1) {
  const double k = 150.0 / 72;
  for (int y = static_cast<int>((792 - y0) * k); y >= static_cast<int>((792 - y1) * k); --y)
    for (int x = static_cast<int>(x0 * k); x < static_cast<int>(x1 * k); ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      const size_t at = (static_cast<size_t>(y) * p.width + x) * 3;
      if (static_cast<uint8_t>(p.rgb[at]) < 128) return y;
    }
  return -1;
}

// An installed face's glyphs sit on the baseline whatever splits the size
// between Tf and the text matrix (size 1 under a 40-unit matrix, or 40
// itself), and the rise lifts them as it lifts a program's.
TEST(PdfImageDeviceText, InstalledFacesSitOnTheBaseline) {
  const std::string installed = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Arial >> >>";
  const double k = 150.0 / 72;
  const struct {
    const char* content;
    double baseline;  // points from the page's foot
  } cases[] = {
      {"BT /F1 40 Tf 50 700 Td (H) Tj ET", 700},
      {"BT /F1 1 Tf 40 0 0 40 50 700 Tm (H) Tj ET", 700},
      {"BT /F1 1 Tf 0 40 -40 0 90 600 Tm (H) Tj ET", 0},  // turned: checked by the lit columns below
      {"BT /F1 1 Tf 40 0 0 40 50 700 Tm 0.25 Ts (H) Tj ET", 710},
  };
  for (const auto& c : cases) {
    PdfBuilder b;
    b.AddPage(c.content, installed);
    const Ppm p = Ours(b.Build());
    if (c.baseline == 0) {
      // Turned a quarter: the baseline is the column x = 90, the stems
      // reach it from the left.
      EXPECT_GT(Ink(p, 87.5, 600, 89.5, 630), 20) << c.content;
      EXPECT_EQ(Ink(p, 91.5, 590, 120, 650), 0) << c.content;
      continue;
    }
    EXPECT_NEAR(LowestInkRow(p, 40, c.baseline - 20, 100, c.baseline + 40), (792 - c.baseline) * k, 1.5)
        << c.content;
  }
}

// Upright glyphs start on a grid of device pixels: a glyph moved less than
// half a step draws the same pixels, moved more it does not. Across the
// baseline the step is a pixel from 8 pixels to the em (a half below, a
// quarter below 4); along it a quarter below 24, a half below 48, then a
// pixel. Text turned other than by quarters is left off the grid.
TEST(PdfImageDeviceText, GlyphsStartOnThePixelGrid) {
  const double px = 72.0 / 150;  // a device pixel in points
  const struct {
    double em, dx, dy;  // pixels
    bool same;
    const char* turn;
  } cases[] = {
      {12, 0, 0.3, true, ""},   {12, 0, 0.6, false, ""},  {6, 0, 0.2, true, ""},    {6, 0, 0.3, false, ""},
      {3, 0, 0.1, true, ""},    {3, 0, 0.2, false, ""},   {12, 0.1, 0, true, ""},   {12, 0.2, 0, false, ""},
      {30, 0.2, 0, true, ""},   {30, 0.3, 0, false, ""},  {60, 0.45, 0, true, ""},
      // A quarter turn turns the grid with the glyph: its baseline runs down the page.
      {12, 0.3, 0.1, true, "0 1 -1 0"}, {12, 0, 0.2, false, "0 1 -1 0"},
      {12, 0, 0.3, false, "0.866 0.5 -0.5 0.866"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.em) + " " + std::to_string(c.dx) + " " + std::to_string(c.dy) + " " + c.turn);
    PdfBuilder b;
    const auto show = [&](double x, double y) {
      const std::string size = std::to_string(c.em * px);
      return "q " + size + " 0 0 " + size + " " + std::to_string(96 + x * px) + " " + std::to_string(552 - y * px) +
             " cm BT /F1 1 Tf " + (*c.turn ? c.turn : "1 0 0 1") + " 0 0 Tm (H) Tj ET Q";
    };
    const std::string font = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
    b.AddPage(show(0, 0), font);
    b.AddPage(show(c.dx, c.dy), font);
    const std::string bytes = b.Build();
    const Ppm first = Ours(bytes, 1), moved = Ours(bytes, 2);
    EXPECT_NE(first.rgb.find_first_not_of('\xff'), std::string::npos);
    EXPECT_EQ(first.rgb == moved.rgb, c.same);
  }
}

// A string filled with a tiling pattern whose cell shows text in another
// face: the cell is drawn for each glyph, and the glyphs after it are still
// of the string's own font (an installed face or an embedded program), as
// when each glyph is shown by a text object of its own.
TEST(PdfImageDeviceText, PatternCellTextKeepsTheStringsFont) {
  const std::string cell = "0 0.7 0 rg 0 0 6 12 re f BT /C 9 Tf 0 0 1 rg 1 2 Td (x) Tj ET";
  for (const bool embedded : {false, true}) {
    SCOPED_TRACE(embedded ? "embedded program" : "installed face");
    PdfBuilder b;
    const std::string font =
        embedded ? std::to_string(AddTrueType(b, testsupport::ReadFile(kSans))) + " 0 R"
                 : "<< /Type /Font /Subtype /Type1 /BaseFont /Arial /Encoding /WinAnsiEncoding >>";
    const int32_t pattern = b.AddStream(
        "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 12 12] /XStep 12 /YStep 12 "
        "/Resources << /Font << /C << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>",
        cell);
    const std::string resources =
        "/Font << /F1 " + font + " >> /Pattern << /P1 " + std::to_string(pattern) + " 0 R >>";
    // Both fonts give "a" 556 units: "b" follows at 50 + 0.556 * 80.
    b.AddPage("/Pattern cs /P1 scn BT /F1 80 Tf 50 600 Td (ab) Tj ET", resources);
    b.AddPage("/Pattern cs /P1 scn BT /F1 80 Tf 50 600 Td (a) Tj ET BT /F1 80 Tf 94.48 600 Td (b) Tj ET",
              resources);
    const std::string bytes = b.Build();
    const Ppm string = Ours(bytes, 1), separate = Ours(bytes, 2);
    EXPECT_GT(Ink(separate, 90, 590, 150, 670), 1000);
    const testsupport::PageDiffResult d = testsupport::PageDiff(string, separate);
    EXPECT_GE(d.W, 0.99) << "S " << d.S;
  }
}

// A TrueType program whose "A" is one contour of 60,000 points in rows.
std::string HugeGlyphProgram() {
  using namespace fonttest;
  Contour rows;
  for (int i = 0; i < 60'000; ++i) rows.push_back({i % 1000, i / 1000 * 10 + (i % 2) * 5});
  const std::string hhea = U32(0x00010000) + U16(900) + U16(static_cast<uint16_t>(-200)) + U16(0) + U16(1000) +
                           std::string(22, '\0') + U16(2);
  const std::string square = SimpleGlyph({{{0, 0}, {500, 0}, {500, 500}, {0, 500}}});
  std::string glyf = square + SimpleGlyph({rows});
  // maxp with the point and contour maxima filled in.
  const std::string maxp = U32(0x00010000) + U16(2) + U16(60'000) + U16(1) + std::string(20, '\0') + U16(2);
  return FontBuilder()
      .Table("head", Head(1000))
      .Table("maxp", maxp)
      .Table("loca", U32(0) + U32(square.size()) + U32(glyf.size()))
      .Table("glyf", glyf)
      .Table("hhea", hhea)
      .Table("hmtx", U16(500) + U16(0) + U16(1000) + U16(0))
      .Table("cmap", Cmap({{3, 1, Format4({{0x41, 0x41, 1 - 0x41}})}}))
      .Build();
}

TEST(PdfImageDeviceText, HostileTextFinishes) {
  const std::string sans = testsupport::ReadFile(kSans);
  std::string many;
  many.reserve(1'200'000);
  for (int i = 0; i < 1000; ++i) many += "(" + std::string(100, 'W') + ") Tj ";
  // A program FreeType refuses: the broad face draws instead.
  std::string refused = "not a font at all";
  const struct {
    const char* name;
    std::string program;
    std::string content;
    bool shows;  // the text is seen
  } cases[] = {
      {"100,000 glyphs at size 0.001", sans, "BT /F1 0.001 Tf 50 400 Td " + many + "ET", false},
      {"100,000 glyphs at size 10,000", sans, "BT /F1 10000 Tf -5000 -5000 Td " + many + "ET", false},
      {"a refused program", refused, Show("F1", 30, 50, 700, "Refused"), true},
      // More points than FreeType's outlines hold: the glyph is left out.
      {"a glyph of 60,000 points", HugeGlyphProgram(), Show("F1", 300, 100, 300, "AAA"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    const int32_t font = AddTrueType(b, c.program);
    b.AddPage("1 0 0 rg 20 20 60 60 re f " + c.content, "/Font << /F1 " + std::to_string(font) + " 0 R >>");
    const Ppm p = Ours(b.Build());
    EXPECT_GT(Ink(p, 20, 20, 80, 80), 1000);  // what came before the text
    if (c.shows) {
      EXPECT_GT(Ink(p, 40, 680, 600, 792), 300) << "the text shows";
    }
  }
}

}  // namespace
