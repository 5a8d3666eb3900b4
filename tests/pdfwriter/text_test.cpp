#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "docengine/settings.h"
#include "docengine/utils.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/pdf_fonts.h"
#include "pdfwriter/common/cmap_texts.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/symbol_maps.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

using testsupport::Inflate;
using testsupport::RunTool;

std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// The object whose body contains `key`, from "obj" to "endobj" or "stream".
std::string ObjectWith(const std::string& pdf, const std::string& key) {
  const size_t at = pdf.find(key);
  if (at == std::string::npos) return "<missing " + key + ">";
  const size_t start = pdf.rfind(" 0 obj", at);
  const size_t end = std::min(pdf.find("endobj", at), pdf.find("stream\r\n", at));
  return pdf.substr(start, end - start);
}

// The inflated data of stream object n.
std::string StreamOf(const std::string& pdf, int n) {
  const size_t at = pdf.find("\r\n" + std::to_string(n) + " 0 obj\r\n");
  if (at == std::string::npos) return "<missing>";
  const size_t start = pdf.find("stream\r\n", at) + 8;
  return Inflate(pdf.substr(start, pdf.find("\r\nendstream", start) - start));
}

int Reference(const std::string& object, const std::string& key) {
  const size_t at = object.find(key + " ");
  return at == std::string::npos ? -1 : std::stoi(object.substr(at + key.size() + 1));
}

class Engine : public TgtPDFEngine {
 public:
  explicit Engine(const std::filesystem::path& dir) : path_(dir / "text.pdf") {
    SetMeasurementUnit(docengine::muPixels);
    Preferences().SetOpenAfterCreate(false);
    Preferences().SetApplyEmfCharSpacing(false);
    SetFileName(rtl::FromUtf8((dir / "text").string()));
  }
  void Text(double x, double y, const std::u16string& text, const char16_t* face = u"Arial",
            graphics::FontStyles style = {}, int size = 12) {
    Font().SetName(face);
    Font().SetSize(size);
    Font().SetStyle(style);
    TextOut(x, y, text);
  }
  // Width in points of the text in 12 pt Arial.
  double Width(const std::u16string& text) {
    graphics::Font arial;
    arial.SetName(u"Arial");
    arial.SetSize(12);
    return GetWideTextSize(text, arial).cx * 0.75;
  }
  void SetRightToLeft(bool rtl) { FBiDiMode = rtl ? docengine::bdRightToLeft : docengine::bdLeftToRight; }
  std::string Finish() {
    EndDoc();
    return testsupport::ReadFile(path_);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(PDFText, SymbolFacesShowTheirGlyphsAndCopyAsTheirCharacters) {
  // Equation letters in Symbol (as bytes, and moved to U+F0xx) and a sign
  // in Wingdings, from a metafile and drawn directly.
  graphics::Metafile picture;
  picture.SetWidth(300);
  picture.SetHeight(100);
  {
    gdi::MetafileCanvas canvas(picture);
    graphics::Font font;
    font.SetName(u"Symbol");
    font.SetCharset(gdi::SYMBOL_CHARSET);
    font.SetSize(24);
    canvas.SetFont(font);
    canvas.TextOut(10, 10, u"p D");
    canvas.TextOut(150, 10, u"\xF061\xF062");
    font.SetName(u"Wingdings");
    canvas.SetFont(font);
    canvas.TextOut(10, 50, u"J");
  }
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.BeginDoc();
  engine.PlayMetafile(0, 0, picture);
  // A character that is no code (as glyph-index text comes back) stays.
  engine.Text(150, 50, u"S\u03A9", u"Symbol", {}, 24);
  const std::string pdf = engine.Finish();
  const std::string file = "'" + engine.path().string() + "'";
  int status = 0;
  Shell("qpdf --check " + file, &status);
  EXPECT_EQ(status, 0);

  // Real text: what the glyphs show.
  const std::string text = Shell("pdftotext " + file + " -");
  const std::u16string smiley(1, gdi::WingdingsFontByteToUnicode('J'));
  for (const std::u16string& shown : {std::u16string(u"\u03C0"), std::u16string(u"\u0394"),
                                      std::u16string(u"\u03B1\u03B2"), smiley, std::u16string(u"\u03A3\u03A9")})
    EXPECT_NE(text.find(rtl::ToUtf8(shown)), std::string::npos) << rtl::ToUtf8(shown) << " in " << text;
  // Every font is embedded; none is named after a face the viewer lacks.
  const std::string fonts = Shell("pdffonts " + file);
  EXPECT_EQ(fonts.find("Symbol"), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find(" no  "), std::string::npos) << fonts;

  // Both viewers draw ink where each piece of text stands.
  struct Box {
    int x0, y0, x1, y1;
  };
  for (testsupport::Renderer tool : {testsupport::Renderer::Pdftoppm, testsupport::Renderer::Mutool}) {
    const testsupport::PageRaster r = testsupport::RenderPage(engine.path(), 1, tool);
    ASSERT_GT(r.width, 0);
    for (const Box& b : {Box{10, 10, 80, 40}, Box{150, 10, 200, 40}, Box{10, 50, 50, 80}, Box{150, 50, 180, 80}}) {
      int ink = 0;
      for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) ink += (r.At(x, y) & 0xFF) < 128;
      EXPECT_GT(ink, 20) << "at " << b.x0 << "," << b.y0;
    }
  }
}

TEST(PDFText, HelloWorldContentFontAndText) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.BeginDoc();
  engine.Text(100, 100, u"Hello (World)");
  const std::string pdf = engine.Finish();

  int status = 0;
  Shell("qpdf --check '" + engine.path().string() + "'", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Shell("pdftotext '" + engine.path().string() + "' -").substr(0, 14), "Hello (World)\n");

  const std::string content = StreamOf(pdf, 7);
  // 100 px = 75 pt from the left; the baseline 12 pt below the top of the
  // A4 page's 75 pt margin.
  const std::string text =
      "Q \r\n\r\n\r\n q BT\r\n0 Tr\r\n0.0000 0.0000 0.0000 rg\r\n/F0 12 Tf\r\n"
      "75.0000 754.8888 Td (Hello \\(World\\)) Tj\r\nET Q \r\n\r\n\r\n";
  ASSERT_GE(content.size(), text.size());
  EXPECT_EQ(content.substr(content.size() - text.size()), text);
  const std::string font = ObjectWith(pdf, "/Type /Font/");
  EXPECT_NE(font.find("/Type /Font/Subtype /TrueType/Name /F0/BaseFont /Arial /Encoding /WinAnsiEncoding"
                      "/FirstChar 32/LastChar 255/Widths [277.5 "),
            std::string::npos)
      << font;
  const std::string descriptor = ObjectWith(pdf, "/Type /FontDescriptor");
  EXPECT_NE(descriptor.find("/FontName /Arial /Flags 32/FontBBox["), std::string::npos) << descriptor;
  EXPECT_EQ(descriptor.find("/FontFile2"), std::string::npos);  // etfNone
  const int ref = Reference(font, "/FontDescriptor");
  EXPECT_NE(pdf.find("\r\n" + std::to_string(ref) + " 0 obj\r\n<<\r\n/Type /FontDescriptor"), std::string::npos);
}

TEST(PDFText, FontsAreSharedByFaceStyleAndSize) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.BeginDoc();
  using graphics::FontStyle;
  engine.Text(100, 100, u"one");
  engine.Text(100, 130, u"two");  // same face, style and size: /F0 again
  engine.Text(100, 160, u"bold", u"Arial", FontStyle::fsBold);
  engine.Text(100, 190, u"times", u"Times New Roman");
  engine.Text(100, 220, u"courier", u"Courier New");
  engine.Text(100, 250, u"big", u"Arial", {}, 20);
  const std::string pdf = engine.Finish();

  const std::string content = StreamOf(pdf, 7);
  for (const char* expected : {"/F0 12 Tf\r\n", "/F1 12 Tf\r\n", "/F2 12 Tf\r\n", "/F3 12 Tf\r\n", "/F4 20 Tf\r\n"})
    EXPECT_NE(content.find(expected), std::string::npos) << expected;
  EXPECT_EQ(content.find("/F5 "), std::string::npos);
  EXPECT_NE(content.find("/F0 12 Tf"), content.rfind("/F0 12 Tf"));

  struct Case { const char* name; const char* base; int flags; };
  for (const Case& c : {Case{"/F1", "Arial,Bold", 32}, Case{"/F2", "TimesNewRoman", 34}, Case{"/F3", "CourierNew", 35}}) {
    const std::string font = ObjectWith(pdf, std::string("/Name ") + c.name + "/");
    EXPECT_NE(font.find(std::string("/BaseFont /") + c.base + " /Encoding"), std::string::npos) << font;
    const std::string descriptor = ObjectWith(pdf, std::string("/FontName /") + c.base + " ");
    EXPECT_NE(descriptor.find(" /Flags " + std::to_string(c.flags) + "/"), std::string::npos) << descriptor;
  }
  const std::string resources = ObjectWith(pdf, "/Font <<");
  EXPECT_NE(resources.find("/F4 "), std::string::npos);
  int status = 0;
  Shell("qpdf --check '" + (dir / "text.pdf").string() + "'", &status);
  EXPECT_EQ(status, 0);
}

// The face file of Arial as the font services deliver it.
std::string ArialFile() {
  graphics::Font arial;
  arial.SetName(u"Arial");
  arial.SetSize(12);
  return TgtPDFFont(arial, 1, false, false, true).GetFontFile2();
}

TEST(PDFText, EmbeddingFullSubsetAndExcluded) {
  const std::string face = ArialFile();
  ASSERT_FALSE(face.empty());
  struct Case { TgtTTFontEmbedding embedding; bool exclude; const char* name; bool file; };
  for (const Case& c : {Case{etfSubset, false, "QRLSUB+Arial", true}, Case{etfFull, false, "Arial", true},
                        Case{etfSubset, true, "Arial", false}, Case{etfFull, true, "Arial", false}}) {
    SCOPED_TRACE(c.name + std::string(c.exclude ? " excluded" : ""));
    const auto dir = testsupport::MakeTempDir();
    Engine engine(dir);
    engine.Preferences().SetEmbedTrueTypeFonts(c.embedding);
    if (c.exclude) {
      rtl::StringList names;
      names.Add(u"Arial");
      engine.SetFontEmbedExcludeList(names);
      names.Clear();  // the engine keeps its copy
    }
    engine.BeginDoc();
    engine.Text(100, 100, u"Hello (World)");
    const std::string pdf = engine.Finish();

    EXPECT_NE(ObjectWith(pdf, "/Type /Font/").find(std::string("/BaseFont /") + c.name + " /Encoding"),
              std::string::npos);
    const std::string descriptor = ObjectWith(pdf, "/Type /FontDescriptor");
    EXPECT_NE(descriptor.find(std::string("/FontName /") + c.name + " /Flags"), std::string::npos) << descriptor;
    const int file = Reference(descriptor, "/FontFile2");
    int status = 0;
    Shell("qpdf --check '" + engine.path().string() + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Shell("pdftotext '" + engine.path().string() + "' -").substr(0, 14), "Hello (World)\n");
    if (!c.file) {
      EXPECT_EQ(file, -1);
      continue;
    }
    ASSERT_GT(file, 0);
    const std::string program = StreamOf(pdf, file);
    EXPECT_NE(ObjectWith(pdf, "/Length1 ").find("/Length1 " + std::to_string(program.size()) + "/Length"),
              std::string::npos);
    const std::string fonts = Shell("pdffonts '" + engine.path().string() + "'");
    if (c.embedding == etfFull) {
      EXPECT_TRUE(program == face);
      EXPECT_NE(fonts.find("WinAnsi          yes no  no "), std::string::npos) << fonts;
    } else {
      EXPECT_LT(program.size(), face.size() / 2);
      EXPECT_NE(fonts.find("QRLSUB+Arial"), std::string::npos) << fonts;
      EXPECT_NE(fonts.find("yes yes no "), std::string::npos) << fonts;
    }
  }
}

TEST(PDFText, AngleRiseAndOpacity) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.BeginDoc();
  engine.SetTextRotationAngle(90);
  engine.Text(100, 100, u"up");
  engine.SetTextRotationAngle(0);
  engine.TextEffects().SetTextRise(docengine::trSuperscript);
  engine.TextEffects().SetOpacity(40);
  engine.Text(100, 200, u"sup");
  const std::string content = StreamOf(engine.Finish(), 7);
  EXPECT_NE(content.find("/F0 12 Tf\r\n0.0000 1.0000 -1.0000 0.0000 "), std::string::npos) << content;
  EXPECT_NE(content.find("0 Tr 6.0000 Ts\r\n"), std::string::npos);
  const size_t tf = content.rfind("/F0 12 Tf\r\n");
  EXPECT_EQ(content.find(" gs\r\n", tf), content.find("\r\n", tf + 11) - 3) << content;
}

// The "x y Td" origins and shown texts of the content's text objects.
struct Shown {
  double x = 0, y = 0;
  int font = -1;
  std::string show;
};
std::vector<Shown> TextObjects(const std::string& content) {
  std::vector<Shown> out;
  for (size_t at = content.find(" Tf\r\n"); at != std::string::npos; at = content.find(" Tf\r\n", at + 1)) {
    Shown s;
    s.font = std::stoi(content.substr(content.rfind("/F", at) + 2));
    const size_t td = content.find(" Td ", at);
    const size_t begin = content.rfind("\r\n", td) + 2;
    std::sscanf(content.c_str() + begin, "%lf %lf", &s.x, &s.y);
    s.show = content.substr(td + 4, content.find("\r\n", td) - td - 4);
    out.push_back(s);
  }
  return out;
}

const std::u16string kArabic = u"\u0645\u0631\u062D\u0628\u0627";  // five letters that join
const std::u16string kHebrew = u"\u05E9\u05DC\u05D5\u05DD";
const std::u16string kSalam = u"\u0633\u0644\u0627\u0645";  // lam and alef make one glyph
const std::u16string kKitab = u"\u0643\u062A\u0627\u0628";
const std::u16string kOlam = u"\u05E2\u05D5\u05DC\u05DD";

TEST(PDFText, ComplexScriptsUseCompositeFonts) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.BeginDoc();
  engine.Text(100, 100, kArabic + u" " + kKitab);
  engine.Text(100, 130, kHebrew + u" " + kOlam);
  engine.Text(100, 160, u"abc " + kArabic + u" def");
  engine.Text(100, 190, u"next " + kArabic);
  engine.Text(100, 220, kSalam);
  const std::string pdf = engine.Finish();

  int status = 0;
  Shell("qpdf --check '" + engine.path().string() + "'", &status);
  EXPECT_EQ(status, 0);
  // Poppler gives right-to-left lines in logical order between embedding
  // controls.
  const std::string text = Shell("pdftotext '" + engine.path().string() + "' -");
  for (const std::u16string& line : {kArabic + u" " + kKitab, kHebrew + u" " + kOlam})
    EXPECT_NE(text.find(rtl::ToUtf8(u"\u202B" + line + u"\u202C\n")), std::string::npos) << text;
  const std::string fonts = Shell("pdffonts '" + engine.path().string() + "'");
  EXPECT_NE(fonts.find("QRLSUB+DejaVuSans                    CID TrueType      Identity-H       yes yes yes"),
            std::string::npos)
      << fonts;

  const std::string type0 = ObjectWith(pdf, "/Subtype/Type0");
  EXPECT_NE(type0.find("/Name/F0/BaseFont/QRLSUB+DejaVuSans/Encoding/Identity-H/ToUnicode "), std::string::npos)
      << type0;
  const std::string cid = ObjectWith(pdf, "/Subtype/CIDFontType2");
  EXPECT_NE(cid.find("/W ["), std::string::npos);
  EXPECT_NE(cid.find("/CIDToGIDMap/Identity"), std::string::npos);
  EXPECT_NE(cid.find("/Registry<41646F6265>/Ordering<4964656E74697479>"), std::string::npos) << cid;
  EXPECT_NE(ObjectWith(pdf, "/Type/FontDescriptor/FontName/QRLSUB+DejaVuSans").find("/FontFile2 "),
            std::string::npos);

  const std::vector<Shown> shown = TextObjects(StreamOf(pdf, 7));
  ASSERT_GE(shown.size(), 6u);
  // Joined forms: the shaped glyphs are not the letters' own ones.
  graphics::Font dejaVu;
  dejaVu.SetName(u"DejaVu Sans");
  dejaVu.SetSize(12);
  std::string isolated;
  {
    gdi::HDC dc = gdi::GetDC();
    gdi::HFONT font = gdi::CreateFontIndirect(gdi::LogFontFromFont(dejaVu));
    gdi::HFONT old = gdi::SelectObject(dc, font);
    std::vector<uint16_t> ids(kArabic.size());
    gdi::GetGlyphIndicesW(dc, kArabic, ids.data(), 0);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) isolated += Hex4(*it);
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(font);
    gdi::ReleaseDC(dc);
  }
  EXPECT_EQ(shown[0].show.substr(shown[0].show.size() - 4), "> Tj");
  EXPECT_EQ(shown[0].show.find(isolated), std::string::npos) << shown[0].show << " " << isolated;
  EXPECT_EQ(shown[0].show.substr(0, 1), "<");

  // "abc " in the simple font; the Arabic and all after it as glyphs.
  const Shown* abc = nullptr;
  for (const Shown& s : shown)
    if (s.show == "(abc ) Tj") abc = &s;
  ASSERT_NE(abc, nullptr);
  const size_t at = abc - shown.data();
  ASSERT_GE(shown.size(), at + 3);
  EXPECT_EQ(shown[at + 1].show.substr(0, 1), "<");
  EXPECT_EQ(shown[at + 1].font, shown[0].font);  // the fallback face again
  EXPECT_GT(shown[at + 1].x, abc->x);
  for (size_t k = at + 2; k < shown.size() && shown[k].y == abc->y; ++k) EXPECT_EQ(shown[k].show.substr(0, 1), "<");
  // The next line starts unshaped again.
  EXPECT_EQ(shown[shown.size() - 2].show.substr(0, 1), "<");
  EXPECT_EQ(shown[shown.size() - 3].show, "(next ) Tj");
  // The lam-alef ligature names both letters, in reading order.
  const std::string cmap = StreamOf(pdf, Reference(type0, "/ToUnicode"));
  EXPECT_NE(cmap.find("><06440627>\r\n"), std::string::npos) << cmap;
}

TEST(PDFText, RightToLeftParagraphStartsLeftOfThePen) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.SetRightToLeft(true);
  engine.BeginDoc();
  engine.Text(400, 100, kHebrew);
  const double width = engine.Width(kHebrew);
  const std::vector<Shown> shown = TextObjects(StreamOf(engine.Finish(), 7));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NEAR(shown[0].x, 300 - width, 0.5);
  EXPECT_EQ(shown[0].show.substr(0, 1), "<");
}

TEST(PDFText, VerticalFaceGetsItsOwnFontTurnedAQuarter) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.BeginDoc();
  engine.Text(100, 100, u"\u4E2D\u6587", u"@Droid Sans Fallback");
  engine.Text(100, 130, u"\u4E2D\u6587", u"Droid Sans Fallback");
  const std::string pdf = engine.Finish();
  const std::string content = StreamOf(pdf, 7);
  EXPECT_NE(content.find("/F0 12 Tf\r\n0.0000 1.0000 -1.0000 0.0000 "), std::string::npos) << content;
  EXPECT_NE(ObjectWith(pdf, "/Name/F0/").find("/BaseFont/QRLSUB+@DroidSansFallback/Encoding/Identity-V"),
            std::string::npos)
      << ObjectWith(pdf, "/Name/F0/");
  EXPECT_NE(ObjectWith(pdf, "/Name/F1/").find("/BaseFont/QRLSUB+DroidSansFallback/Encoding/Identity-H"),
            std::string::npos);
  // The horizontal line is not turned.
  EXPECT_NE(content.find("/F1 12 Tf\r\n75.0000 "), std::string::npos);
  int status = 0;
  Shell("qpdf --check '" + engine.path().string() + "'", &status);
  EXPECT_EQ(status, 0);
  const std::string text = Shell("pdftotext '" + engine.path().string() + "' -");
  EXPECT_NE(text.find(rtl::ToUtf8(u"\u4E2D\u6587")), std::string::npos) << text;
}

TEST(PDFText, UnderlineAndStrikeOut) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.BeginDoc();
  using graphics::FontStyle;
  engine.Text(100, 100, u"under", u"Arial", FontStyle::fsUnderline);
  engine.Text(100, 130, u"both", u"Arial", FontStyle::fsUnderline | FontStyle::fsStrikeOut);
  const std::string content = StreamOf(engine.Finish(), 7);
  // Below the baseline (y 754.8888), as long as the run.
  const double width = engine.Width(u"under");
  double t = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const size_t at = content.find("\r\nq\r\n0.0000 0.0000 0.0000 RG ");
  ASSERT_NE(at, std::string::npos) << content;
  ASSERT_EQ(std::sscanf(content.c_str() + at + 32, "%lf w %lf %lf m %lf %lf l S", &t, &x1, &y1, &x2, &y2), 5);
  EXPECT_GT(t, 0.5);
  EXPECT_DOUBLE_EQ(x1, 75);
  EXPECT_NEAR(x2 - x1, width, 0.01);
  EXPECT_LT(y1, 754.8888);
  EXPECT_DOUBLE_EQ(y1, y2);
  // Strike-out comes after the underline, above the baseline.
  const size_t both = content.rfind(" RG ");
  ASSERT_EQ(std::sscanf(content.c_str() + both + 4, "%lf w %lf %lf m", &t, &x1, &y1), 3);
  EXPECT_GT(y1, 732.3888);
}

TEST(PDFText, BackgroundsBySolidAndHatchBrushes) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.BeginDoc();
  engine.Brush().SetColor(graphics::clRed);
  engine.Brush().SetStyle(graphics::bsSolid);
  engine.Text(100, 100, u"solid");
  engine.Brush().SetStyle(graphics::bsHorizontal);
  engine.Text(100, 130, u"hatched");
  engine.Brush().SetStyle(graphics::bsClear);
  engine.Text(100, 160, u"clear");
  const std::string pdf = engine.Finish();
  int status = 0;
  Shell("qpdf --check '" + engine.path().string() + "'", &status);
  EXPECT_EQ(status, 0);
  const std::string content = StreamOf(pdf, 7);
  EXPECT_NE(content.find("\r\nq\r\n1.0000 0.0000 0.0000 rg "), std::string::npos) << content;
  EXPECT_NE(content.find("\r\nq\r\n/CSP cs 1.0000 0.0000 0.0000 /PH scn n "), std::string::npos) << content;
  // Nothing is painted behind the clear brush's text: the last fill is the hatch.
  const size_t clear = content.find("(clear)");
  ASSERT_NE(clear, std::string::npos);
  EXPECT_LT(content.rfind(" f\r\nQ", clear), content.find("(hatched)"));
  // The hatch brush brings its pattern object and the colour space naming it.
  EXPECT_NE(pdf.find("/ColorSpace <</CSP [/Pattern /DeviceRGB]>>"), std::string::npos);
  EXPECT_NE(ObjectWith(pdf, "/PaintType 2").find("/BBox [0 0 5 5]"), std::string::npos);
}

TEST(PDFText, LinkAnnotationsOncePerLine) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.BeginDoc();
  engine.Text(100, 100, u"see www.example.com or a@b.org");
  engine.Text(100, 130, u"C:\\dir\\file.txt " + kHebrew);  // two stores, one link
  const std::string pdf = engine.Finish();

  const std::string page = ObjectWith(pdf, "/Type/Page/");
  const size_t annots = page.find("/Annots [");
  ASSERT_NE(annots, std::string::npos) << page;
  const std::string list = page.substr(annots, page.find(']', annots) - annots);
  EXPECT_EQ(std::count(list.begin(), list.end(), 'R'), 3) << list;
  EXPECT_NE(pdf.find("/S/URI /URI<7777772E6578616D706C652E636F6D>"), std::string::npos);
  EXPECT_NE(pdf.find("/S/URI /URI<6D61696C746F3A6140622E6F7267>"), std::string::npos);
  EXPECT_NE(pdf.find("/Type /Action/S /Launch/F (/C/dir/file.txt) /NewWindow true"), std::string::npos);
  // The first link's box starts after "see " and spans the address.
  const std::string link = ObjectWith(pdf, "/Subtype/Link");
  double x1 = 0, top = 0, x2 = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(link.c_str() + link.find("/Rect [") + 7, "%lf %lf %lf %lf", &x1, &top, &x2, &bottom), 4);
  EXPECT_NEAR(x1, 75 + engine.Width(u"see "), 0.01);
  EXPECT_NEAR(x2 - x1, engine.Width(u"www.example.com"), 0.01);
  EXPECT_GT(top, bottom);
  int status = 0;
  Shell("qpdf --check '" + engine.path().string() + "'", &status);
  EXPECT_EQ(status, 0);
}

TEST(PDFText, FacesWithoutAnEmbeddableProgramBecomeArial) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.BeginDoc();
  engine.Text(100, 100, u"a", u"No Such Face");
  engine.Text(100, 130, u"b", u"Courier");
  engine.Text(100, 160, u"c", u"MS Sans Serif");
  const std::string pdf = engine.Finish();
  EXPECT_NE(ObjectWith(pdf, "/Name /F0/").find("/BaseFont /Arial "), std::string::npos);
  EXPECT_NE(ObjectWith(pdf, "/Name /F1/").find("/BaseFont /CourierNew "), std::string::npos);
  EXPECT_EQ(ObjectWith(pdf, "/Name /F2/"), "<missing /Name /F2/>");  // "MS Sans Serif" shares /F0
}

TEST(PDFText, VerticalTextOutWritesOneObjectPerCharacter) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.BeginDoc();
  engine.Font().SetName(u"Arial");
  engine.Font().SetSize(12);
  engine.TextOutV(100, 100, u"ab", true);
  const std::vector<Shown> shown = TextObjects(StreamOf(engine.Finish(), 7));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].show, "(a) Tj");
  EXPECT_EQ(shown[1].show, "(b) Tj");
  EXPECT_DOUBLE_EQ(shown[0].x, shown[1].x);
  EXPECT_GT(shown[0].y, shown[1].y);  // top down
}

// Replayed text keeps the metafile's advances: each TJ correction is the
// difference between the font's own advance and the recorded one, both in
// the same unit, so for text recorded in the same face they stay tiny.
TEST(PDFText, MetafileAdvancesBecomeSmallCorrections) {
  graphics::Metafile picture;
  picture.SetWidth(400);
  picture.SetHeight(60);
  {
    gdi::MetafileCanvas canvas(picture);
    graphics::Font font;
    font.SetName(u"Arial");
    font.SetSize(12);
    canvas.SetFont(font);
    canvas.TextOut(10, 10, u"WAVE wave");
    canvas.TextOut(10, 30, kArabic + u" " + kKitab);
  }
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.Preferences().SetApplyEmfCharSpacing(true);
  engine.BeginDoc();
  engine.PlayMetafile(0, 0, picture);
  const std::string content = StreamOf(engine.Finish(), 7);
  const size_t tj = content.find("[(W)");
  ASSERT_NE(tj, std::string::npos) << content;
  const std::string array = content.substr(tj, content.find("] TJ", tj) - tj);
  int corrections = 0;
  for (size_t at = array.find(')'); at != std::string::npos; at = array.find(')', at + 1)) {
    if (array[at + 1] == '(' || at + 1 >= array.size()) continue;
    EXPECT_LT(std::abs(std::stod(array.substr(at + 1))), 40) << array;
    ++corrections;
  }
  EXPECT_EQ(corrections, 8) << array;
  // Shaped text (in the fallback face) gets a correction before each
  // cluster after the first: here every glyph starts one.
  const size_t shaped = content.find("[<");
  ASSERT_NE(shaped, std::string::npos) << content;
  const std::string glyphs = content.substr(shaped, content.find("] TJ", shaped) - shaped);
  const auto count = [&](char c) { return std::count(glyphs.begin(), glyphs.end(), c); };
  int numbers = 0;
  for (size_t at = 0; at + 1 < glyphs.size(); ++at)
    if (glyphs[at] == '>' && glyphs[at + 1] != '<') ++numbers;
  EXPECT_EQ(numbers, count('<') - 1) << glyphs;
  int status = 0;
  Shell("qpdf --check '" + engine.path().string() + "'", &status);
  EXPECT_EQ(status, 0);
}

TEST(PDFFont, CharacterTableOfTheSelectedFace) {
  graphics::Font arial;
  arial.SetName(u"Arial");
  arial.SetSize(12);
  TgtPDFFont font(arial, 0, false, false, true);
  gdi::HDC dc = gdi::GetDC();
  gdi::HFONT handle = gdi::CreateFontIndirect(gdi::LogFontFromFont(arial));
  gdi::HFONT old = gdi::SelectObject(dc, handle);
  font.CreateTTFGlyphs(dc);
  uint16_t glyphA = 0;
  gdi::GetGlyphIndicesW(dc, u"A", &glyphA, 0);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(handle);
  gdi::ReleaseDC(dc);
  ASSERT_GT(font.FusedGyphChar.Count, 200);
  EXPECT_EQ(font.FUsedGlyphTable.size(), static_cast<size_t>(font.FusedGyphChar.Count));
  EXPECT_TRUE(std::is_sorted(font.FusedGyphChar.Values.begin(), font.FusedGyphChar.Values.end()));
  EXPECT_EQ(font.CharacterOfGlyph(glyphA), u'A');
  EXPECT_EQ(font.CharacterOfGlyph(65000), 0);
}

}  // namespace
}  // namespace pdfwriter
