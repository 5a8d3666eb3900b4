// Runs of corpus RTF files measured through both graphic interfaces, and
// drawn line by line into a metafile that the PDF engine writes: the PDF
// must hold the lines as text, in order, in the faces the font mapper
// resolves.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/font_mapper.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/numbers.h"
#include "platform/shaping/string_analysis.h"
#include "platform/rtl/unicode.h"
#include "richtext/format/win_graphic_interface.h"
#include "richtext/import/rtf_reader.h"
#include "tests/support/test_support.h"

namespace richtext {
namespace {

namespace fs = std::filesystem;

struct TextRun {
  std::u16string text;
  std::u16string face;
  int sizeDouble = 24;
  unsigned style = 0;
  bool newLine = false;
};

std::vector<TextRun> ReadRuns(const fs::path& file) {
  std::vector<TextRun> runs;
  TRVRTFReader reader;
  auto add = [&](TRVRTFReader& r, const std::u16string& text, TRVRTFPosition p) {
    const TRVRTFCharProperties& cp = r.RTFState().CharProps;
    TextRun run{text, u"Arial", cp.SizeDouble, cp.Style, p != rtf_ts_ContinuePara || runs.empty()};
    if (cp.FontIndex >= 0 && cp.FontIndex < r.FontTable().Count()) run.face = r.FontTable()[cp.FontIndex].Name;
    runs.push_back(run);
  };
  reader.OnNewText = [&](TRVRTFReader& r, const std::string& s, TRVRTFPosition p) {
    add(r, r.AnsiToUnicode(s, r.GetCurrentCodePage()), p);
  };
  reader.OnNewUnicodeText = [&](TRVRTFReader& r, const std::u16string& s, TRVRTFPosition p) { add(r, s, p); };
  EXPECT_EQ(reader.ReadFromFile(file.string()), rtf_ec_OK) << file;
  return runs;
}

void UseRunFont(gdi::Canvas& c, const TextRun& run) {
  c.Font().SetName(run.face);
  c.Font().SetHeight(-rtl::MulDiv(run.sizeDouble, 96, 144));
  graphics::FontStyles style;
  if (run.style & fsBold) style.Include(graphics::FontStyle::fsBold);
  if (run.style & fsItalic) style.Include(graphics::FontStyle::fsItalic);
  c.Font().SetStyle(style);
}

bool Complex(const std::u16string& s) {
  for (char16_t c : s)
    if (c >= 0x0590 && c < 0x0900) return true;
  return false;
}

std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(("timeout 60 " + command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

TEST(RichTextMeasuringCorpus, RunsMeasureAsTheContextOrTheAnalysis) {
  const fs::path root = testsupport::CorpusDir();
  if (root.empty()) GTEST_SKIP() << "no corpus";
  std::vector<TextRun> runs;
  for (const char* name : {"testSpecialChars.rtf", "testStyles.rtf"}) {
    const std::vector<TextRun> file = ReadRuns(root / "rtf-rtfparserkit" / name);
    EXPECT_GT(file.size(), 5u) << name;
    runs.insert(runs.end(), file.begin(), file.end());
  }
  // Inline right-to-left runs beside them.
  runs.push_back({u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", u"Arial"});
  runs.push_back({u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", u"Times New Roman"});
  TRVWinGraphicInterface win;
  TRVUniscribeGraphicInterface uniscribe;
  std::unique_ptr<gdi::Canvas> canvas = win.CreateScreenCanvas();
  for (const TextRun& run : runs) {
    UseRunFont(*canvas, run);
    const int n = static_cast<int>(run.text.size());
    gdi::Size context;
    gdi::GetTextExtentPoint32W(canvas->FontHandle(), run.text, context);
    EXPECT_EQ(win.TextSize(*canvas, run.text.data(), n, true, false).cx, context.cx) << rtl::ToUtf8(run.text);
    if (!Complex(run.text)) {
      EXPECT_EQ(uniscribe.TextSize(*canvas, run.text.data(), n, true, false).cx, context.cx) << rtl::ToUtf8(run.text);
      continue;
    }
    auto sa = shaping::StringAnalysis::Analyse(canvas->FontHandle(), run.text,
                                               shaping::SSA_GLYPHS | shaping::SSA_FALLBACK);
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(uniscribe.TextSize(*canvas, run.text.data(), n, true, true).cx, sa->Size().cx) << rtl::ToUtf8(run.text);
  }
}

TEST(RichTextMeasuringCorpus, StyledLinesReachThePdfAsTextInTheirFaces) {
  const fs::path root = testsupport::CorpusDir();
  if (root.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<TextRun> runs = ReadRuns(root / "rtf-rtfparserkit" / "testStyles.rtf");
  TRVUniscribeGraphicInterface gi;
  graphics::Metafile page;
  page.SetWidth(600);
  page.SetHeight(400);
  std::vector<std::u16string> faces;
  {
    gdi::MetafileCanvas canvas(page);
    canvas.Brush().SetStyle(graphics::bsClear);
    int x = 20, y = 20, lineHeight = 0;
    for (const TextRun& run : runs) {
      if (run.newLine && lineHeight > 0) {
        x = 20;
        y += lineHeight + 4;
        lineHeight = 0;
      }
      UseRunFont(canvas, run);
      const int n = static_cast<int>(run.text.size());
      const gdi::Size size = gi.TextSize(canvas, run.text.data(), n, true, false);
      gi.TextOut(canvas, x, y, run.text.data(), n, true, true);
      x += size.cx;
      lineHeight = std::max(lineHeight, size.cy);
      faces.push_back(gdi::FontMapper::Instance().Resolve(gdi::LogFontFromFont(canvas.Font())).name);
    }
  }
  const fs::path dir = testsupport::MakeTempDir("styles");
  {
    pdfwriter::TgtPDFEngine engine;
    engine.SetMeasurementUnit(docengine::muPixels);
    engine.Preferences().SetOpenAfterCreate(false);
    engine.SetFileName(rtl::FromUtf8((dir / "styles").string()));
    engine.BeginDoc();
    engine.PlayMetafile(0, 0, page);
    engine.EndDoc();
  }
  const std::string file = "'" + (dir / "styles.pdf").string() + "'";
  int status = -1;
  Shell("qpdf --check " + file, &status);
  EXPECT_EQ(status, 0);
  const std::string text = Shell("pdftotext -layout " + file + " -");
  size_t at = 0;
  for (const char* line : {"Test 1 - normal.", "Test 2 - italic.", "Test 3 - bold.", "Test 4 -normal.",
                           "Test 5 - Calibri 11.", "Test 6 - Arial 11.", "Test 7 - Calibri 11."}) {
    const size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  std::string fonts = Shell("pdffonts " + file);
  fonts.erase(std::remove(fonts.begin(), fonts.end(), ' '), fonts.end());
  for (const std::u16string& face : faces) {
    std::string name = rtl::ToUtf8(face);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    EXPECT_NE(fonts.find(name), std::string::npos) << name << "\n" << fonts;
  }
}

}  // namespace
}  // namespace richtext
