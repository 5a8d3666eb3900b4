// The text operators through the recording device: the call sequences of
// text objects and showing operators, positioning, spacing and kerning,
// hex strings, the raw road, Type 3 glyph procedures, and handmade pages
// whose glyph origins mutool trace judges.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "pdf/content/content_stream.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/support/mutool_glyphs.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/recording_device.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::OpenedPdf;
using testsupport::PdfBuilder;
using testsupport::RecordingDevice;

// A simple font with widths of our own: space 250, A 600, B 700, C 500.
std::string SimpleFont() {
  std::string widths = "250";
  for (int c = 33; c < 65; ++c) widths += " 0";
  widths += " 600 700 500";
  return "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /FirstChar 32 "
         "/LastChar 67 /Widths [" + widths + "] >>";
}

// A Type 3 font whose "A" (width 1000) fills the unit square of glyph
// space and whose "B" (code 66, width 500) has no procedure. Extra goes
// into the font dictionary (its /Resources, say).
int32_t AddType3(PdfBuilder& b, const std::string& proc = "1000 0 d0 0 0 1000 1000 re f",
                 const std::string& extra = "") {
  const int32_t sq = b.AddStream("", proc);
  return b.Add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
               "/CharProcs << /sq " + std::to_string(sq) + " 0 R >> /Encoding << /Type /Encoding "
               "/Differences [65 /sq 66 /nothere] >> /FirstChar 65 /LastChar 66 /Widths [1000 500] " + extra + " >>");
}

using testsupport::Body;
using testsupport::Join;

// Only the lines that start with one of the words.
std::string Only(const std::vector<std::string>& lines, std::initializer_list<std::string_view> words) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    for (std::string_view w : words)
      if (l.compare(0, w.size(), w) == 0 && (l.size() == w.size() || l[w.size()] == ' ')) {
        out.push_back(l);
        break;
      }
  return Join(out);
}

struct Shown {
  std::vector<std::string> body;
  std::vector<RecordingDevice::Glyph> glyphs;
};

// Page 1 with the simple font as /F1 (and a Type 3 font as /T3).
Shown Show(const std::string& content, bool drawChar = true, bool type3 = false) {
  PdfBuilder b;
  const int32_t f1 = b.Add(SimpleFont());
  const int32_t t3 = AddType3(b);
  b.AddPage(content, "/Font << /F1 " + std::to_string(f1) + " 0 R /T3 " + std::to_string(t3) + " 0 R >>");
  OpenedPdf pdf(b.Build());
  RecordingDevice dev;
  dev.SetUseDrawChar(drawChar);
  dev.SetInterpretType3Chars(type3);
  testsupport::DisplayPage(*pdf.doc, 1, dev);
  return {Body(dev.lines), dev.glyphs};
}

struct Case {
  const char* content;
  const char* expected;
};

TEST(ContentText, CallSequencesOfTextObjectsAndShowing) {
  const Case cases[] = {
      // Two glyphs; the second advanced by 0.6 x 12.
      {"BT /F1 12 Tf 10 20 Td (AB) Tj ET",
       "UpdateTextMatrix 1 0 0 1 0 0\nUpdateTextPos 0 0\nNewTextObject\nUpdateTextPos 10 20\nUpdateFont F1 12\n"
       "BeginStringOp\nBeginString <4142>\nDrawChar 10 20 7.2 0 65 A\nDrawChar 17.2 20 8.4 0 66 B\nEndString\n"
       "EndStringOp\nEndTextObject"},
      // An unknown font keeps the previous one; without any font nothing is
      // shown and neither ' nor " moves or spaces.
      {"BT /F1 12 Tf /F9 10 Tf (A) Tj ET",
       "UpdateTextMatrix 1 0 0 1 0 0\nUpdateTextPos 0 0\nNewTextObject\nUpdateFont F1 12\nBeginStringOp\n"
       "BeginString <41>\nDrawChar 0 0 7.2 0 65 A\nEndString\nEndStringOp\nEndTextObject"},
      {"BT /F9 12 Tf 5 TL (a) Tj (a) ' 1 2 (a) \" [(a)] TJ ET",
       "UpdateTextMatrix 1 0 0 1 0 0\nUpdateTextPos 0 0\nNewTextObject\nEndTextObject"},
      // The font is told once per text object, and again after Tf, Tm, Tz, cm.
      {"BT /F1 10 Tf (A) Tj (A) Tj 50 Tz (A) Tj ET",
       "UpdateTextMatrix 1 0 0 1 0 0\nUpdateTextPos 0 0\nNewTextObject\nUpdateFont F1 10\nBeginStringOp\n"
       "BeginString <41>\nDrawChar 0 0 6 0 65 A\nEndString\nEndStringOp\nBeginStringOp\nBeginString <41>\n"
       "DrawChar 6 0 6 0 65 A\nEndString\nEndStringOp\nUpdateHorizScaling 0.5\nUpdateFont F1 10\nBeginStringOp\n"
       "BeginString <41>\nDrawChar 12 0 3 0 65 A\nEndString\nEndStringOp\nEndTextObject"},
      // A kern of -500 in a 10-point font: 5 units between A and B.
      {"BT /F1 10 Tf [(A) -500 (B)] TJ ET",
       "UpdateTextMatrix 1 0 0 1 0 0\nUpdateTextPos 0 0\nNewTextObject\nUpdateFont F1 10\nBeginStringOp\n"
       "SaveState\nBeginString <41>\nDrawChar 0 0 6 0 65 A\nEndString\nUpdateTextShift -500 at 11 0\n"
       "BeginString <42>\nDrawChar 11 0 7 0 66 B\nEndString\nEndExGState\nRestoreState\nEndStringOp\nEndTextObject"},
      // The state updates and positioning.
      {"BT 2 Tc 3 Tw 7 Tr 4 Ts 1 0 0 1 50 60 Tm 5 5 TD T* 4 TL T* ET",
       "UpdateTextMatrix 1 0 0 1 0 0\nUpdateTextPos 0 0\nNewTextObject\nUpdateCharSpace 2\nUpdateWordSpace 3\n"
       "UpdateRender 7\nUpdateRise 4\nUpdateTextMatrix 1 0 0 1 50 60\nUpdateTextPos 0 0\nUpdateTextPos 5 5\n"
       "UpdateTextPos 5 10\nUpdateTextPos 5 6\nEndTextObject"},
      // The double quote: spacings, next line, then the hex string.
      {"BT /F1 10 Tf 12 TL 2 1 <41 42> \" ET",
       "UpdateTextMatrix 1 0 0 1 0 0\nUpdateTextPos 0 0\nNewTextObject\nUpdateFont F1 10\nUpdateWordSpace 2\n"
       "UpdateCharSpace 1\nUpdateTextPos 0 -12\nBeginStringOp\nBeginString <4142>\nDrawChar 0 -12 7 0 65 A\n"
       "DrawChar 7 -12 8 0 66 B\nEndString\nEndStringOp\nEndTextObject"},
      {"BT /F1 10 Tf 12 TL (A) ' ET",
       "UpdateTextMatrix 1 0 0 1 0 0\nUpdateTextPos 0 0\nNewTextObject\nUpdateFont F1 10\nUpdateTextPos 0 -12\n"
       "BeginStringOp\nBeginString <41>\nDrawChar 0 -12 6 0 65 A\nEndString\nEndStringOp\nEndTextObject"},
  };
  for (const Case& c : cases) EXPECT_EQ(Join(Show(c.content).body), c.expected) << c.content;
}

TEST(ContentText, PositionsSpacingAndKerning) {
  const Case cases[] = {
      // T* goes to the start of the next line, not below the current point.
      {"BT /F1 10 Tf 14 TL 5 50 Td (AB) Tj T* (A) Tj ET", "DrawChar 5 50\nDrawChar 11 50\nDrawChar 5 36"},
      // Character spacing on every glyph, word spacing on the byte 32 only.
      {"BT /F1 10 Tf 1 Tc 2 Tw (A A) Tj ET", "DrawChar 0 0\nDrawChar 7 0\nDrawChar 12.5 0"},
      // Horizontal scaling scales glyph advances, spacing and kerning alike.
      {"BT /F1 10 Tf 50 Tz 2 Tc [(A) -1000 (A)] TJ ET", "DrawChar 0 0\nDrawChar 9 0"},
      {"BT /F1 10 Tf 50 Tz 2 Tc [(A) (A)] TJ ET", "DrawChar 0 0\nDrawChar 4 0"},
      // The text position survives the save around TJ; the text matrix too.
      {"BT /F1 10 Tf 2 0 0 2 0 0 Tm [(A) 100] TJ (B) Tj ET", "DrawChar 0 0\nDrawChar 5 0"},
      // Leading from TD, then '.
      {"BT /F1 10 Tf 0 -15 TD (A) ' ET", "DrawChar 0 -30"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> short_;
    for (const std::string& l : Show(c.content).body)
      if (l.starts_with("DrawChar")) {
        const size_t third = l.find(' ', l.find(' ', 9) + 1);
        short_.push_back(l.substr(0, third));
      }
    EXPECT_EQ(Join(short_), c.expected) << c.content;
  }
}

TEST(ContentText, HexStrings) {
  const Case cases[] = {
      {"<41>", "<41>"}, {"<414243>", "<414243>"}, {"<41 42>", "<4142>"}, {"<414>", "<4140>"},
      {"<>", "<>"},     {"<4\n1>", "<41>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Only(Show(std::string("BT /F1 10 Tf ") + c.content + " Tj ET").body, {"BeginString"}),
              std::string("BeginString ") + c.expected)
        << c.content;
  EXPECT_EQ(pdf::DecodeHexText("0041"), std::string("\0A", 2));
  EXPECT_THROW(pdf::DecodeHexText("4G"), rtl::ConvertError);
  // A bad digit ends the page's content there.
  EXPECT_EQ(Only(Show("BT /F1 10 Tf (A) Tj <4G> Tj (B) Tj ET").body, {"DrawChar", "EndTextObject"}),
            "DrawChar 0 0 6 0 65 A");
  // Code 0 without a glyph name is not shown.
  EXPECT_EQ(Only(Show("BT /F1 10 Tf <0041> Tj ET").body, {"DrawChar"}), "DrawChar 0 0 6 0 65 A");
}

TEST(ContentText, RawRoadGivesOneCallPerString) {
  EXPECT_EQ(Only(Show("BT /F1 10 Tf 5 6 Td (AB) Tj [(A) -500 (B)] TJ ET", false).body,
                 {"RawTextOut", "DrawChar", "BeginString", "UpdateTextShift"}),
            "RawTextOut 5 6 <4142>\nRawTextOut 5 6 <41>\nUpdateTextShift -500 at 10 6\nRawTextOut 10 6 <42>");
}

TEST(ContentText, Type3GlyphProcedures) {
  // Interpreted: one square per glyph that has a procedure, each under the
  // CTM of its origin; the code without a procedure neither draws nor
  // advances.
  const Shown run = Show("BT /T3 10 Tf 5 5 Td 2 Tc (ABA) Tj [(A) -1000 (A)] TJ ET", true, true);
  EXPECT_EQ(Only(run.body, {"Fill", "UpdateCTM"}),
            "UpdateCTM 0.01 0 0 0.01 5 5\nFill m 0 0 l 1000 0 l 1000 1000 l 0 1000 l 0 0 h\n"
            "UpdateCTM 0.01 0 0 0.01 17 5\nFill m 0 0 l 1000 0 l 1000 1000 l 0 1000 l 0 0 h\n"
            "UpdateCTM 0.01 0 0 0.01 29 5\nFill m 0 0 l 1000 0 l 1000 1000 l 0 1000 l 0 0 h\n"
            "UpdateCTM 0.01 0 0 0.01 51 5\nFill m 0 0 l 1000 0 l 1000 1000 l 0 1000 l 0 0 h");
  EXPECT_EQ(run.glyphs.size(), 0u);
  // Not interpreted: glyphs with the advance of /Widths through the font
  // matrix, the code without a procedure included.
  EXPECT_EQ(Only(Show("BT /T3 10 Tf 5 5 Td (ABA) Tj ET").body, {"DrawChar", "Fill"}),
            "DrawChar 5 5 10 0 0 sq\nDrawChar 15 5 5 0 0 nothere\nDrawChar 20 5 10 0 0 sq");
}

TEST(ContentText, Type3GlyphsFindWhatTheirFontLacksWithThePage) {
  // Without /Resources, or with resources that lack the name, the glyph's
  // image or shading comes from the page.
  const struct {
    const char* proc;
    const char* call;
  } glyphs[] = {{"1000 0 d0 q 1000 0 0 1000 0 0 cm /Im1 Do Q", "DrawImage"}, {"1000 0 d0 /Sh1 sh", "DoPathShade"}};
  for (const auto& g : glyphs)
    for (const char* resources : {"", "/Resources << /ProcSet [/PDF] >>"}) {
      PdfBuilder b;
      const int32_t image = b.AddStream(
          "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\x80");
      const int32_t t3 = AddType3(b, g.proc, resources);
      b.AddPage("BT /T3 10 Tf (AA) Tj ET",
                "/Font << /T3 " + std::to_string(t3) + " 0 R >> /XObject << /Im1 " + std::to_string(image) +
                    " 0 R >> /Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1000 0] "
                    "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>");
      OpenedPdf pdf(b.Build());
      RecordingDevice dev;
      dev.SetInterpretType3Chars(true);
      testsupport::DisplayPage(*pdf.doc, 1, dev);
      EXPECT_EQ(dev.Count(g.call), 2) << g.proc << " " << resources << "\n" << Join(dev.lines);
    }
}

TEST(ContentText, Type3GlyphThatShowsItsOwnFontEnds) {
  // The procedure shows text in its own font: the nesting guard skips the
  // procedure where it reaches itself again.
  PdfBuilder b;
  const int32_t self = b.NextNumber() + 1;
  AddType3(b, "1000 0 d0 0 0 1 1 re f BT /T3 1 Tf (AAAA) Tj ET",
           "/Resources << /Font << /T3 " + std::to_string(self) + " 0 R >> >>");
  b.AddPage("BT /T3 10 Tf (AA) Tj ET", "/Font << /T3 " + std::to_string(self) + " 0 R >>");
  OpenedPdf pdf(b.Build());
  RecordingDevice dev;
  dev.SetInterpretType3Chars(true);
  testsupport::DisplayPage(*pdf.doc, 1, dev);
  EXPECT_EQ(dev.Count("Fill"), 2);
  EXPECT_EQ(dev.lines.back(), "EndPage");
}

// What a text device reads in the state at each glyph.
class CodeDevice : public pdf::TgtPDExportDevice {
 public:
  explicit CodeDevice(bool cidToGid) {
    FUseDrawChar = true;
    FCIDToGIDNeeded = cidToGid;
  }
  std::string seen;
  void DrawChar(pdf::TgtPDState& s, double, double, double, double, int32_t Code, const std::string&) override {
    std::string hex;
    for (char c : s.CurCharCode()) hex += "0123456789abcdef"[static_cast<uint8_t>(c) >> 4],
                                    hex += "0123456789abcdef"[static_cast<uint8_t>(c) & 15];
    seen += (seen.empty() ? "" : " ") + std::to_string(Code) + ":" + hex + ":" + testsupport::Num(s.CurCharW());
  }
};

TEST(ContentText, CompositeCodesAndTheRawBytesInTheState) {
  // CID 1 and 2 map to glyphs 5 and 6; widths 500 and 800.
  PdfBuilder b;
  const int32_t map = b.AddStream("", std::string("\0\0\0\5\0\6", 6));
  const int32_t cid = b.Add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Comp /CIDSystemInfo << /Registry "
                            "(Adobe) /Ordering (Identity) /Supplement 0 >> /W [1 [500 800]] /CIDToGIDMap " +
                            std::to_string(map) + " 0 R >>");
  const int32_t f1 = b.Add(SimpleFont());
  const int32_t f = b.Add("<< /Type /Font /Subtype /Type0 /BaseFont /Comp /Encoding /Identity-H /DescendantFonts [" +
                          std::to_string(cid) + " 0 R] >>");
  b.AddPage("BT /C 10 Tf <00010002> Tj /F1 10 Tf (B) Tj ET",
            "/Font << /C " + std::to_string(f) + " 0 R /F1 " + std::to_string(f1) + " 0 R >>");
  OpenedPdf pdf(b.Build());
  for (const bool cidToGid : {false, true}) {
    CodeDevice dev(cidToGid);
    pdf.doc->GetPage(1)->Display(&dev, 72, 72, 0, false, true, false, false);
    // Raw codes unless the device asks for glyphs; a simple font's code
    // is the glyph-list value of its glyph name.
    EXPECT_EQ(dev.seen, cidToGid ? "5:0001:5 6:0002:8 66:42:7" : "1:0001:5 2:0002:8 66:42:7");
  }
}

// A device that only counts, for the hostile cases: every call the text
// roads make stays cheap.
class CountingDevice : public pdf::TgtPDExportDevice {
 public:
  CountingDevice() { FUseDrawChar = true; }
  int64_t chars = 0, shifts = 0;
  void DrawChar(pdf::TgtPDState&, double, double, double, double, int32_t, const std::string&) override { ++chars; }
  void UpdateTextShift(pdf::TgtPDState&, double) override { ++shifts; }
};

TEST(ContentText, HostileTextStaysFinite) {
  struct Hostile {
    std::string content;
    int64_t chars, shifts;
  };
  std::string numbers = "[";
  for (int i = 0; i < 1000000; ++i) numbers += "-1 ";
  const std::string big = "10000000000", huge = "1" + std::string(30, '0');
  const Hostile cases[] = {
      {"BT /F1 10 Tf (" + std::string(1000000, 'A') + ") Tj ET", 1000000, 0},
      {"BT /F1 10 Tf " + numbers + "(A)] TJ ET", 1, 1000000},
      {"BT /F1 " + big + " Tf " + huge + " Tc " + huge + " Tw " + big + " Tz (A A) Tj " + huge + " TL T* (A) ' ET", 4, 0},
  };
  for (const Hostile& h : cases) {
    PdfBuilder b;
    const int32_t f1 = b.Add(SimpleFont());
    b.AddPage(h.content, "/Font << /F1 " + std::to_string(f1) + " 0 R >>");
    OpenedPdf pdf(b.Build());
    CountingDevice dev;
    pdf.doc->GetPage(1)->Display(&dev, 72, 72, 0, false, true, false, false);
    EXPECT_EQ(dev.chars, h.chars);
    EXPECT_EQ(dev.shifts, h.shifts);
  }
  const std::filesystem::path cycle = testsupport::CorpusDir() / "pdf-pdfjs" / "ContentStreamCycleType3insideType3.pdf";
  if (testsupport::CorpusDir().empty() || !std::filesystem::exists(cycle)) return;
  pdf::TgtPDDocument doc;
  doc.LoadDocument(rtl::FromUtf8(cycle.string()));
  for (int64_t p = 1; p <= doc.PageCount(); ++p) {
    RecordingDevice dev;
    dev.SetInterpretType3Chars(true);
    testsupport::DisplayPage(doc, static_cast<int32_t>(p), dev);
    EXPECT_EQ(dev.lines.back(), "EndPage");
  }
}

// ---- handmade pages judged by mutool trace -------------------------------------

// Our glyph origins against mutool's, page by page.
void ExpectSameGlyphs(const PdfBuilder& b, int pages) {
  const auto file = testsupport::MakeTempDir() / "text.pdf";
  b.Save(file);
  const auto theirs = testsupport::MutoolGlyphs(file);
  ASSERT_EQ(static_cast<int>(theirs.size()), pages);
  OpenedPdf pdf(b.Build());
  for (int p = 1; p <= pages; ++p) {
    RecordingDevice dev;
    testsupport::DisplayPage(*pdf.doc, p, dev);
    const auto& t = theirs[static_cast<size_t>(p - 1)];
    ASSERT_EQ(dev.glyphs.size(), t.size()) << "page " << p << "\n" << Join(dev.lines);
    for (size_t i = 0; i < t.size(); ++i) {
      EXPECT_NEAR(dev.glyphs[i].x, t[i].x, 0.01) << "page " << p << " glyph " << i;
      EXPECT_NEAR(dev.glyphs[i].y, t[i].y, 0.01) << "page " << p << " glyph " << i;
    }
  }
}

bool HaveMutool() { return testsupport::RunTool("timeout 20 mutool -v") == 0; }

TEST(ContentText, HandmadePagesAgreeWithMutool) {
  if (!HaveMutool()) GTEST_SKIP() << "no mutool";
  PdfBuilder b;
  const int32_t f1 = b.Add(SimpleFont());
  const std::string res = "/Font << /F1 " + std::to_string(f1) + " 0 R >>";
  for (const char* content :
       {"BT /F1 12 Tf 72 700 Td <41> Tj <414243> Tj <41 42> Tj <414> Tj ET",
        "BT /F1 10 Tf 50 Tz 1 Tc 3 Tw 72 600 Td [(A B) -1000 (C) 250 (A)] TJ 16 TL T* (B) ' 2 4 (A A) \" ET",
        "BT /F1 9 Tf 3 Ts 0.9 0.1 -0.1 0.9 100 300 Tm (AB) Tj 0 -20 Td (C) Tj ET",
        "2 0 0 2 10 10 cm BT /F1 8 Tf 10 10 Td (A) Tj ET"})
    b.AddPage(content, res);
  ExpectSameGlyphs(b, 4);
}

TEST(ContentText, VerticalTdAgreesWithMutool) {
  if (!HaveMutool()) GTEST_SKIP() << "no mutool";
  // Identity-V, no program. "0 20 Td" moves up by 20 in vertical writing as
  // in horizontal. The advance down the column is /DW2's (default 1000);
  // /DW and /W are widths only (they place the vertical origin, half the
  // width across). Character spacing is added to the (negative) advance.
  struct Case {
    const char* metrics;
    const char* spacing;
    double vx;  // half the width, em
  };
  const Case cases[] = {
      {"/W [1 [1000 1000]]", "", 0.5},
      {"/DW 1015", "", 0.5075},
      {"/DW 800 /DW2 [880 -1250]", "2 Tc ", 0.4},
  };
  for (const Case& c : cases) {
    PdfBuilder b;
    const int32_t cid = b.Add(std::string("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Vert /CIDSystemInfo "
                                          "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
                                          "<< /Type /FontDescriptor /FontName /Vert /Flags 4 /FontBBox [0 -200 1000 "
                                          "800] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >> ") +
                              c.metrics + " >>");
    const int32_t f = b.Add("<< /Type /Font /Subtype /Type0 /BaseFont /Vert /Encoding /Identity-V /DescendantFonts [" +
                            std::to_string(cid) + " 0 R] >>");
    b.AddPage(std::string("BT /V 10 Tf ") + c.spacing +
                  "300 500 Td <00010002> Tj 0 20 Td <0001> Tj 20 0 Td [<0001> 500 <0002>] TJ ET",
              "/Font << /V " + std::to_string(f) + " 0 R >>");
    const auto file = testsupport::MakeTempDir() / "vertical.pdf";
    b.Save(file);
    const auto theirs = testsupport::MutoolGlyphs(file);
    ASSERT_EQ(theirs.size(), 1u) << c.metrics;
    OpenedPdf pdf(b.Build());
    RecordingDevice dev;
    testsupport::DisplayPage(*pdf.doc, 1, dev);
    ASSERT_EQ(dev.glyphs.size(), theirs[0].size()) << c.metrics << Join(dev.lines);
    // mutool reports where the glyph's horizontal origin lands when its
    // vertical origin (half the width right, 0.88 em up) is on the pen;
    // ours is the pen position.
    for (size_t i = 0; i < theirs[0].size(); ++i) {
      EXPECT_NEAR(dev.glyphs[i].x - c.vx * 10, theirs[0][i].x, 0.01) << c.metrics << " " << i;
      EXPECT_NEAR(dev.glyphs[i].y + 8.8, theirs[0][i].y, 0.01) << c.metrics << " " << i;
    }
  }
}

}  // namespace
