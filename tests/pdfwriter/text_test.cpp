#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/pdf_fonts.h"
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
  std::string Finish() {
    EndDoc();
    return testsupport::ReadFile(path_);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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
    if (c.exclude) engine.FontEmbedExcludeList().Add(u"Arial");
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

}  // namespace
}  // namespace pdfwriter
