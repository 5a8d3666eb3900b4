// The content interpreter through a recording device: operators, operand
// rules, paths and clips, colours, graphics states, XObjects, inline images,
// nesting and the limits that keep hostile content finite.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "pdf/content/content_stream.h"
#include "pdf/content/image_color_map.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page.h"
#include "pdf/pages/resource.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/recording_device.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::OpenedPdf;
using testsupport::PdfBuilder;
using testsupport::RecordingDevice;

using testsupport::Body;
using testsupport::Join;

// Page 1 of the built file into a recording device.
std::unique_ptr<RecordingDevice> Record(const PdfBuilder& b) {
  OpenedPdf pdf(b.Build());
  auto dev = std::make_unique<RecordingDevice>();
  testsupport::DisplayPage(*pdf.doc, 1, *dev);
  return dev;
}

std::string Interpret(const std::string& content, const std::string& resources = "") {
  PdfBuilder b;
  b.AddPage(content, resources);
  return Join(Body(Record(b)->lines));
}

struct Case {
  const char* content;
  const char* expected;
};

TEST(ContentStream, OperatorTableHoldsEveryOperatorOnce) {
  EXPECT_EQ(pdf::TgtPDContentStream::OperatorCount(), 73);
  for (const char* op : {"'", "\"", "b*", "BDC", "d0", "EI", "gs", "scn", "SCN", "TJ", "W*", "y"}) {
    const pdf::TgtOperator* found = pdf::TgtPDContentStream::FindOperator(op);
    ASSERT_NE(found, nullptr) << op;
    EXPECT_EQ(found->Op, op);
  }
  for (const char* op : {"xyz", "", "bb", "Scn", "BI ", "scnx", "\xffy", "Tj "})
    EXPECT_EQ(pdf::TgtPDContentStream::FindOperator(op), nullptr) << op;
  const pdf::TgtOperator* scn = pdf::TgtPDContentStream::FindOperator("scn");
  EXPECT_EQ(scn->NumArgs, -33);
  EXPECT_EQ(scn->ArgChk[32], pdf::okNumberOrName);
}

TEST(ContentStream, PathsClipsAndOperands) {
  const Case cases[] = {
      // Extra operands: the first ones are used; too few: nothing.
      {"1 2 3 4 5 re f", "Fill m 1 2 l 4 2 l 4 6 l 1 6 l 1 2 h"},
      {"1 2 3 re f", ""},
      // The true size, however small.
      {"0.5 0.5 0.2 0.2 re f", "Fill m 0.5 0.5 l 0.7 0.5 l 0.7 0.7 l 0.5 0.7 l 0.5 0.5 h"},
      {"0 0 0 0 re W n", "Clip m 0 0 l 0 0 l 0 0 l 0 0 m 0 0 h"},
      // W n clips by the non-zero rule and clears the path.
      {"0 0 10 10 re W n 0 0 5 5 re f", "Clip m 0 0 l 10 0 l 10 10 l 0 10 l 0 0 h\nFill m 0 0 l 5 0 l 5 5 l 0 5 l 0 0 h"},
      {"0 0 10 10 re W* n", "EvenOddClip m 0 0 l 10 0 l 10 10 l 0 10 l 0 0 h"},
      {"W n", ""},
      // The clip follows the paint.
      {"0 0 1 1 re W f", "Fill m 0 0 l 1 0 l 1 1 l 0 1 l 0 0 h\nClip m 0 0 l 1 0 l 1 1 l 0 1 l 0 0 h"},
      {"0 0 m 10 0 l 10 10 l b*", "EvenOddFill m 0 0 l 10 0 l 10 10 l 0 0 h\nStroke m 0 0 l 10 0 l 10 10 l 0 0 h"},
      {"0 0 m 10 0 l B", "Fill m 0 0 l 10 0\nStroke m 0 0 l 10 0"},
      {"0 0 m 10 0 l s", "Stroke m 0 0 l 10 0 l 0 0 h"},
      {"0 0 m 1 1 2 2 v S", "Stroke m 0 0 c 0 0 1 1 2 2"},
      {"0 0 m 1 1 2 2 y S", "Stroke m 0 0 c 1 1 2 2 2 2"},
      // No current point: segments and paints do nothing, the pending clip
      // stays for the next path.
      {"1 1 l 1 2 3 4 5 6 c h f", ""},
      {"W f 0 0 1 1 re n", "Clip m 0 0 l 1 0 l 1 1 l 0 1 l 0 0 h"},
      // Wrong kinds and unknown operators are ignored wherever they stand.
      {"/a w 1.5 J 2 J", "UpdateLineCap 2"},
      {"BX xyz 1 2 EX xyz 5 w", "UpdateLineWidth 5"},
      {"[3 2] 1 d", "UpdateLineDash [3 2] 1"},
      {"2 0 0 2 10 10 cm 1 0 0 1 5 5 cm", "UpdateCTM 2 0 0 2 10 10\nUpdateCTM 1 0 0 1 5 5"},
      {"3 M 0.5 i 1 j", "UpdateMiterLimit 3\nUpdateFlatness 0.5\nUpdateLineJoin 1"},
      {"/Tag BMC /Tag << /A 1 >> BDC EMC 1 2 d0 1 2 3 4 5 6 d1 /P MP /P /Q DP /Perceptual ri", ""},
      {"q 2 w Q Q", "SaveState\nUpdateLineWidth 2\nEndExGState\nRestoreState\nEndExGState\nRestoreState"},
      {"BT ET", "UpdateTextMatrix 1 0 0 1 0 0\nUpdateTextPos 0 0\nNewTextObject\nEndTextObject"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 "
       "39 40 re f",
       "Fill m 1 2 l 4 2 l 4 6 l 1 6 l 1 2 h"},
      // An unterminated array ends the stream; what came before stays.
      {"0 0 1 1 re f [1 2", "Fill m 0 0 l 1 0 l 1 1 l 0 1 l 0 0 h"},
      {"0 0 1 1 re f << /a", "Fill m 0 0 l 1 0 l 1 1 l 0 1 l 0 0 h"},
  };
  for (const Case& c : cases) EXPECT_EQ(Interpret(c.content), c.expected) << c.content;
}

TEST(ContentStream, Colours) {
  const std::string res = "/ColorSpace << /CS0 /DeviceCMYK /CS1 [/Indexed /DeviceRGB 1 <ff000000ff00>] >>";
  const Case cases[] = {
      {"1 0 0 RG", "UpdateStrokeColorSpace DeviceRGB\nUpdateStrokeColor 1 0 0"},
      {"0.5 g", "UpdateFillColorSpace DeviceGray\nUpdateFillColor 0.5"},
      {"0 0.5 1 0 k", "UpdateFillColorSpace DeviceCMYK\nUpdateFillColor 0 0.5 1 0"},
      {"/Foo cs /Foo CS", ""},
      {"/DeviceRGB cs", "UpdateFillColorSpace DeviceRGB\nUpdateFillColor 0 0 0"},
      {"/Pattern cs", "UpdateFillColorSpace Pattern"},
      {"/CS0 cs", "UpdateFillColorSpace DeviceCMYK\nUpdateFillColor 0 0 0 1"},
      {"/CS1 CS 1 SCN", "UpdateStrokeColorSpace Indexed\nUpdateStrokeColor 0\nUpdateStrokeColor 1"},
      // sc takes what it is given; SC and scn check the space's count.
      {"0.2 0.4 sc 1 2 3 4 5 sc", "UpdateFillColor 0.2"},
      {"0.1 0.2 SC 0.3 SC", "UpdateStrokeColor 0.3"},
      {"0.1 0.2 scn 0.25 scn", "UpdateFillColor 0.25"},
      // Forty operands: 32 kept, which a one-component space refuses.
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 "
       "39 40 scn 0 0 m 1 1 l S",
       "Stroke m 0 0 l 1 1"},
      // A pattern space with no such pattern changes nothing.
      {"/Pattern cs /P0 scn", "UpdateFillColorSpace Pattern"},
      {"/Sh0 sh", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Interpret(c.content, res), c.expected) << c.content;
}

TEST(ContentStream, FortyNumbersBeforeScnKeepThirtyTwo) {
  // A DeviceN space of 32 colorants takes exactly the 32 kept operands.
  std::string names, domain, numbers;
  for (int i = 0; i < 32; ++i) names += " /C" + std::to_string(i), domain += " 0 1";
  for (int i = 1; i <= 40; ++i) numbers += std::to_string(i % 2) + " ";
  PdfBuilder b;
  const int32_t fn = b.AddStream("/FunctionType 4 /Domain [" + domain + "] /Range [0 1]",
                                 "{ 31 { pop } repeat }");
  b.AddPage("/CS0 cs " + numbers + "scn",
            "/ColorSpace << /CS0 [/DeviceN [" + names + "] /DeviceGray " + std::to_string(fn) + " 0 R] >>");
  const std::vector<std::string> body = Body(Record(b)->lines);
  ASSERT_EQ(body.size(), 3u) << Join(body);
  std::string expected = "UpdateFillColor";
  for (int i = 1; i <= 32; ++i) expected += " " + std::to_string(i % 2);
  EXPECT_EQ(body[2], expected);
}

TEST(ContentStream, GraphicsStates) {
  const std::string res = "/ExtGState << /GS0 << /CA 0.5 /ca 0.25 >> /GS1 << /LW 3 >> >>";
  const Case cases[] = {
      {"/GS0 gs", "EndExGState\nUpdateStrokeOpacity 0.5\nUpdateFillOpacity 0.25"},
      {"/GS1 gs", "EndExGState\nUpdateStrokeOpacity 1\nUpdateFillOpacity 1"},
      {"/None gs", "EndExGState"},
  };
  for (const Case& c : cases) EXPECT_EQ(Interpret(c.content, res), c.expected) << c.content;
}

TEST(ContentStream, ListsBuiltOnFirstUseAndAddedThroughThePage) {
  PdfBuilder b;
  b.AddPage("", "/ColorSpace << /A /DeviceRGB /B /NoSuchSpace >> /ExtGState << /G << /CA 0.5 >> >>");
  OpenedPdf pdf(b.Build());
  pdf::TgtPDPage* page = pdf.doc->GetPage(1);
  pdf::TgtPDResource* res = page->Resource();
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->ColorSpaceCount(), 2);  // a refused value is listed as none
  ASSERT_NE(res->LookUpColorSpace("A"), nullptr);
  EXPECT_EQ(res->LookUpColorSpace("A")->TagName(), "A");
  EXPECT_EQ(res->LookUpColorSpace("B"), nullptr);
  ASSERT_NE(res->LookUpGState("G"), nullptr);
  EXPECT_EQ(res->LookUpGState("G")->StrokeAlpha(), 0.5L);
  EXPECT_EQ(res->LookUpPattern("P", pdf::ptTiling), nullptr);

  // Entries added through the page join the lists once.
  pdf::TgtPDBaseDoc* base = pdf.doc->BaseDoc();
  auto gs = std::make_unique<pdf::TgtPDDictionary>(pdf::NextObjectNumber(*pdf.doc), 0, base);
  gs->SetKeyValue("ca", std::make_unique<pdf::TgtPDReal>(0.75L));
  pdf::TgtPDDictionary* raw = gs.get();
  base->AddToCollection(std::move(gs));
  page->AddResource(pdf::resExtGState, "G2", raw);
  EXPECT_EQ(res->GStateCount(), 2);
  ASSERT_NE(res->LookUpGState("G2"), nullptr);
  EXPECT_EQ(res->LookUpGState("G2")->NonStrokeAlpha(), 0.75L);
}

TEST(ContentStream, XObjectsAndNestedForms) {
  PdfBuilder b;
  const int32_t image = b.AddStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                                    "/BitsPerComponent 8",
                                    std::string(1, '\x80'));
  const int32_t form = b.AddForm("q 0 0 1 1 re f Q /Im1 Do", "/XObject << /Im1 " + std::to_string(image) + " 0 R >>",
                                 "/Matrix [2 0 0 2 0 0]");
  b.AddPage("/I#6d1 Do /Fm1 Do /Nothing Do 5 5 1 1 re S",
            "/XObject << /Im1 " + std::to_string(image) + " 0 R /Fm1 " + std::to_string(form) + " 0 R >>");
  EXPECT_EQ(Join(Record(b)->Paints()).substr(Join(Record(b)->Paints()).find("SaveState\nDrawImage")),
            "SaveState\nDrawImage 1x1 Im1\nDrawFormXObject Fm1\nSaveState\nFill m 0 0 l 1 0 l 1 1 l 0 1 l 0 0 h\n"
            "RestoreState\nDrawImage 1x1 Im1\nEndForm Fm1\nStroke m 5 5 l 6 5 l 6 6 l 5 6 l 5 5 h\nRestoreState\nEndPage");
}

TEST(ContentStream, NamesMissingFromAFormsResourcesAreFoundWithItsCallers) {
  PdfBuilder b;
  // Told apart by their widths.
  const auto image = [&](int width) {
    return b.AddStream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) +
                           " /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                       std::string(static_cast<size_t>(width), '\x40'));
  };
  const int32_t pageImage = image(1), outerImage = image(2), innerImage = image(3);
  // Inner's own Im1 wins over the page's; Im2 comes from Outer, Im3 from
  // the page, and a name nobody has draws nothing.
  const int32_t inner = b.AddForm("/Im1 Do /Im2 Do /Im3 Do /Nothing Do",
                                  "/XObject << /Im1 " + std::to_string(innerImage) + " 0 R >>");
  const int32_t outer = b.AddForm("/Inner Do", "/XObject << /Inner " + std::to_string(inner) + " 0 R /Im2 " +
                                                   std::to_string(outerImage) + " 0 R >>");
  b.AddPage("/Outer Do", "/XObject << /Outer " + std::to_string(outer) + " 0 R /Im3 " + std::to_string(pageImage) +
                             " 0 R /Im1 " + std::to_string(pageImage) + " 0 R >>");
  const auto rec = Record(b);
  const std::string all = Join(rec->lines);
  EXPECT_EQ(rec->Count("DrawImage"), 3) << all;
  for (const char* drawn : {"DrawImage 3x1 Im1", "DrawImage 2x1 Im2", "DrawImage 1x1 Im3"})
    EXPECT_NE(all.find(drawn), std::string::npos) << drawn << "\n" << all;
}

TEST(ContentStream, ClipLeftPendingByAFormClipsTheCallersNextPaint) {
  const struct {
    const char* form;
    bool pageClips;
  } cases[] = {
      // W is the form's last operator: the page's next paint clips.
      {"0 0 1 1 re f W", true},
      // The form's own path stays in the form; only the pending clip leaves.
      {"0 0 3 3 re W", true},
      // Ended by its paint inside the form: nothing left for the page.
      {"0 0 1 1 re W n", false},
  };
  for (const auto& c : cases) {
    PdfBuilder b;
    const int32_t form = b.AddForm(c.form, "");
    b.AddPage("q /Fm1 Do Q 2 2 5 5 re f", "/XObject << /Fm1 " + std::to_string(form) + " 0 R >>");
    const std::string paints = Join(Record(b)->Paints());
    const std::string page = paints.substr(paints.find("EndForm Fm1"));
    EXPECT_NE(page.find("Fill m 2 2 l 7 2 l 7 7 l 2 7 l 2 2 h"), std::string::npos) << c.form;
    EXPECT_EQ(page.find("Clip m 2 2 l 7 2 l 7 7 l 2 7 l 2 2 h") != std::string::npos, c.pageClips) << c.form;
  }
}

TEST(ContentStream, FormsThatReachThemselvesAreSkipped) {
  PdfBuilder b;
  // Numbers are handed out in order: A is n, B is n + 1.
  const int32_t a = b.NextNumber(), bb = a + 1;
  b.AddForm("0 0 1 1 re f /B Do", "/XObject << /B " + std::to_string(bb) + " 0 R >>");
  b.AddForm("0 0 2 2 re f /A Do", "/XObject << /A " + std::to_string(a) + " 0 R >>");
  const int32_t self = b.AddForm("0 0 3 3 re f /S Do", "/XObject << /S " + std::to_string(b.NextNumber()) + " 0 R >>");
  b.AddPage("/A Do /S Do 9 9 1 1 re f", "/XObject << /A " + std::to_string(a) + " 0 R /S " +
                                             std::to_string(self) + " 0 R >>");
  const auto rec = Record(b);
  const RecordingDevice& dev = *rec;
  // A, B, then A again skipped; S once, its own S skipped; the page goes on.
  EXPECT_EQ(dev.Count("Fill"), 4) << Join(dev.lines);
  EXPECT_EQ(dev.lines.back(), "EndPage");
  EXPECT_NE(Join(dev.lines).find("Fill m 9 9"), std::string::npos);
}

TEST(ContentStream, InlineImages) {
  const Case cases[] = {
      {"q BI /W 2 /H 2 /CS /G /BPC 8 ID \x01\x02\x03\x04 EI Q 0 0 1 1 re f",
       "SaveState\nDrawImage 2x2 inline 01020304\nEndExGState\nRestoreState\nFill m 0 0 l 1 0 l 1 1 l 0 1 l 0 0 h"},
      // CR LF after ID is one separator.
      {"BI /W 2 /H 2 /CS /G /BPC 8 ID\r\n\x01\x02\x03\x04\nEI 0 0 1 1 re f",
       "DrawImage 2x2 inline 01020304\nFill m 0 0 l 1 0 l 1 1 l 0 1 l 0 0 h"},
      // "EI" inside the data does not end it.
      {"BI /W 2 /H 2 /CS /G /BPC 8 ID EIEI EI 0 0 1 1 re f",
       "DrawImage 2x2 inline 45494549\nFill m 0 0 l 1 0 l 1 1 l 0 1 l 0 0 h"},
      {"BI /W 2 /H 2 /CS /G /BPC 8 ID \x01\x02 EI\x03\x04 EI 0 0 1 1 re f",
       "DrawImage 2x2 inline 01022045\nFill m 0 0 l 1 0 l 1 1 l 0 1 l 0 0 h"},
      // Filtered data through its decoder.
      {"BI /W 2 /H 2 /CS /G /BPC 8 /F /AHx ID 0a0b0c0d> EI 2 w", "DrawImage 2x2 inline 0a0b0c0d\nUpdateLineWidth 2"},
      // Without EI the rest of the stream is image data; without ID, no image.
      {"0 0 1 1 re f BI /W 2 /H 2 ID \x01\x02\x03\x04 0 0 1 1 re f", "Fill m 0 0 l 1 0 l 1 1 l 0 1 l 0 0 h\nDrawImage 2x2 inline 01020304"},
      {"BI /W 2 /H 2 2 w", ""},
      {"BI /W 1000000 /H 1000000 /CS /G /BPC 8 ID \x01\x02\x03\x04 EI 3 w",
       "DrawImage 1000000x1000000 inline 01020304\nUpdateLineWidth 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Interpret(c.content), c.expected) << c.content;
}

TEST(ContentStream, PageFrameAndRefusedPages) {
  PdfBuilder b;
  b.AddPage("0 0 1 1 re f");
  OpenedPdf pdf(b.Build());
  RecordingDevice refused;
  refused.acceptPage = false;
  testsupport::DisplayPage(*pdf.doc, 1, refused);
  EXPECT_EQ(Join(refused.lines), "CheckPageSlice no");

  RecordingDevice dev;
  testsupport::DisplayPage(*pdf.doc, 1, dev);
  EXPECT_EQ(Join(dev.lines),
            "CheckPageSlice yes\nStartPage 1\nSaveState\n"
            "SetDefaultCTM 1 0 0 1 0 0\nUpdateAll\nFill m 0 0 l 1 0 l 1 1 l 0 1 l 0 0 h\nRestoreState\nEndPage");
}

TEST(ContentStream, BadFilterEndsThePageQuietly) {
  PdfBuilder b;
  const int32_t contents = b.AddStream("/Filter /FlateDecode", "this is not deflate data at all");
  b.AddPageEntries("/MediaBox [0 0 10 10] /Contents " + std::to_string(contents) + " 0 R");
  OpenedPdf pdf(b.Build());
  RecordingDevice dev;
  testsupport::DisplayPage(*pdf.doc, 1, dev);
  EXPECT_EQ(dev.lines.back(), "EndPage");
}

// ---- hostile content ---------------------------------------------------------

double Seconds(const std::string& content, const std::string& resources, PdfBuilder* builder = nullptr) {
  PdfBuilder local;
  PdfBuilder& b = builder ? *builder : local;
  b.AddPage(content, resources);
  OpenedPdf pdf(b.Build());
  const auto start = std::chrono::steady_clock::now();
  RecordingDevice dev;
  dev.interpretForms = true;
  testsupport::DisplayPage(*pdf.doc, 1, dev);
  EXPECT_EQ(dev.lines.back(), "EndPage");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ContentStream, SavesAreCappedAndTheirRestoresOnlyCounted) {
  // 1,005 saves: 1,000 reach the device; their 1,005 restores pop exactly
  // those, and the page's own state is current at the end.
  PdfBuilder b;
  b.AddPage(Repeat("q ", 1005) + "4 w " + Repeat("Q ", 1005) + "0 0 1 1 re f");
  const auto rec = Record(b);
  const RecordingDevice& dev = *rec;
  EXPECT_EQ(dev.Count("SaveState"), 1001);  // and the page frame's
  EXPECT_EQ(dev.Count("RestoreState"), 1001);
  EXPECT_EQ(dev.lines[dev.lines.size() - 3], "Fill m 0 0 l 1 0 l 1 1 l 0 1 l 0 0 h");
}

TEST(ContentStream, HostileContentStaysFinite) {
  // Each case is timed by the bench and release builds; here it must end,
  // complete the page frame and stay clean under the sanitizers.
  std::mt19937 rng(7);
  std::string noise(5u << 20, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  for (const std::string& content :
       {Repeat("q ", 100000), Repeat("q Q ", 1000000), std::string("1 2 3 4 5 re"), std::string("[1 2"),
        std::string("<< /a"), noise, std::string("BI /W 2 /H 2 ID \x01\x02"),
        std::string("BI /W 1000000 /H 1000000 /CS /G /BPC 8 ID \x01\x02\x03\x04 EI")})
    Seconds(content, "");
}

}  // namespace

namespace {

TEST(PdfBuilder, QpdfChecksWhatItWrites) {
  if (testsupport::RunTool("timeout 20 qpdf --version") != 0) GTEST_SKIP() << "no qpdf";
  PdfBuilder b;
  const int32_t image = b.AddStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                                    "/BitsPerComponent 8",
                                    std::string(1, '\x80'));
  const int32_t form = b.AddForm("0 0 1 1 re f");
  b.AddPage("/Im1 Do", "/XObject << /Im1 " + std::to_string(image) + " 0 R >>");
  b.AddPage("/Fm1 Do", "/XObject << /Fm1 " + std::to_string(form) + " 0 R >>");
  const auto file = testsupport::MakeTempDir() / "built.pdf";
  b.Save(file);
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check '" + file.string() + "'"), 0);
  OpenedPdf pdf(b.Build());
  EXPECT_EQ(pdf.doc->PageCount(), 2);
}

}  // namespace
