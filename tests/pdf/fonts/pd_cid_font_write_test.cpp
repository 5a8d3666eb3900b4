// Composite fonts made for writing: the dictionaries, the ToUnicode CMap
// and /W for the recorded glyphs, and shaped Latin and Arabic text saved
// with the shaping faces embedded, judged by qpdf, pdffonts and pdftotext.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/core/pd_stream.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/fonts/pd_cid_font.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using pagefixture::Doc;
using qpdfjudge::Capture;

TgtPDDictionary* Dict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }

TgtPDDictionary* DescendantOf(TgtPDFont& font) {
  auto* list = static_cast<TgtPDArray*>(Dict(font.BaseObject())->LookUp("DescendantFonts"));
  return Dict(list->Get(0));
}

// An object as qpdf's JSON value text.
std::string Json(const TgtPDBaseObject* o) {
  const std::string c = qpdfjudge::Canonical(o);
  const std::string head = "{\"value\":";
  return c.rfind(head, 0) == 0 ? c.substr(head.size(), c.size() - head.size() - 1) : c;
}

std::string StreamData(TgtPDBaseObject* o) {
  if (!o || !o->IsStream()) return "<no stream>";
  auto* s = static_cast<TgtPDStream*>(o);
  s->Reset();
  return ReadWholeStream(*s->GetStream());
}

TEST(PDCIDFontWriting, DictionariesOfANewFont) {
  Doc d(pagefixture::OnePage(""));
  TgtPDCIDFont font(&d.doc, TgtFont("Arial", 12, {}, 0), nullptr);
  ASSERT_FALSE(font.FontProcessorFailed());
  ASSERT_TRUE(font.GetCIDToGID());
  EXPECT_TRUE(font.GetCIDToGID()->empty());
  font.SetTag("F1");
  font.CreateFontDict();
  TgtPDDictionary* type0 = Dict(font.BaseObject());
  ASSERT_TRUE(type0);
  EXPECT_EQ(Json(type0->LookUp("Encoding")), "\"/Identity-H\"");
  EXPECT_TRUE(type0->LookUp("Subtype")->IsName("Type0"));
  EXPECT_TRUE(type0->LookUp("BaseFont")->IsName("LiberationSans"));
  EXPECT_EQ(StreamData(type0->LookUp("ToUnicode")), "");
  TgtPDDictionary* descendant = DescendantOf(font);
  ASSERT_TRUE(descendant);
  EXPECT_TRUE(descendant->LookUp("Subtype")->IsName("CIDFontType2"));
  EXPECT_TRUE(descendant->LookUp("CIDToGIDMap")->IsName("Identity"));
  EXPECT_EQ(Json(descendant->LookUp("DW")), "3240");
  EXPECT_EQ(Json(descendant->LookUp("W")), "[]");
  TgtPDDictionary* descriptor = Dict(descendant->LookUp("FontDescriptor"));
  ASSERT_TRUE(descriptor);
  EXPECT_TRUE(descriptor->LookUp("FontName")->IsName("LiberationSans"));
  EXPECT_EQ(descriptor->LookUp("FontFile2"), nullptr);  // no glyphs yet
  // A second call keeps the dictionaries made.
  font.CreateFontDict();
  EXPECT_EQ(font.BaseObject(), type0);
}

TEST(PDCIDFontWriting, RecordedGlyphsGiveToUnicodeAndWidths) {
  Doc d(pagefixture::OnePage(""));
  TgtPDCIDFont font(&d.doc, TgtFont("Arial", 12, {}, 0), nullptr);
  font.CreateFontDict();
  // Glyphs 7, 3, 4 in text order, glyph 3 again for the fourth character;
  // advances in pixels at 1000 points (96 dpi): 800, 400, 600.
  const TgtGlyphInfoList glyphs = {{7, u"Arial", 0, {}, 800},
                                   {3, u"Arial", 1, {}, 400},
                                   {4, u"Arial", 2, {}, 600},
                                   {3, u"Arial", 3, {}, 400}};
  graphics::Font vcl;
  vcl.SetName(u"Arial");
  font.ProcessUniscribe(u"abcd", vcl, glyphs);
  font.ProcessUniscribe(u"xyz", vcl, {});  // nothing
  font.Update();
  EXPECT_EQ(StreamData(Dict(font.BaseObject())->LookUp("ToUnicode")),
            "/CIDInit /ProcSet findresource begin\r\n"
            "12 dict begin\r\n"
            "begincmap\r\n"
            "/CIDSystemInfo <</Registry (Adobe)/Ordering (UCS)/Supplement 0>> def\r\n"
            "/CMapName /Adobe-Identity-UCS def\r\n"
            "/CMapType 2 def\r\n"
            "1 begincodespacerange\r\n"
            "<0003><0007>\r\n"
            "endcodespacerange\r\n"
            "3 beginbfrange\r\n"
            "<0003><0003><0062>\r\n"
            "<0004><0004><0063>\r\n"
            "<0007><0007><0061>\r\n"
            "endbfrange\r\n"
            "endcmap\r\n"
            "CMapName currentdict /CMap defineresource pop\r\n"
            "end end\r\n");
  EXPECT_EQ(Json(DescendantOf(font)->LookUp("W")), "[3,[300,450],7,[600]]");
  EXPECT_EQ(*font.GetCIDToGID(), (std::vector<uint32_t>{3, 4, 7}));
  EXPECT_EQ(TgtPDCIDFont::PixelsToPoints(1333), 1000);

  // A font read from a file with a CIDToGIDMap stream records nothing.
  auto objects = pagefixture::OnePage("");
  objects.push_back("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [5 0 R] >>");
  objects.push_back("<< /Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                    "/Supplement 0 >> /CIDToGIDMap 6 0 R >>");
  objects.push_back(pagefixture::Stream("", std::string("\0\5", 2)));
  Doc r(objects);
  auto read = TgtPDFont::MakeFont(&r.doc, nullptr, r.Object(4), "F1");
  auto& cid = dynamic_cast<TgtPDCIDFont&>(*read);
  cid.ProcessUniscribe(u"abcd", vcl, glyphs);
  EXPECT_EQ(*cid.GetCIDToGID(), std::vector<uint32_t>{5});
  EXPECT_EQ(cid.UsedWidthList(), nullptr);
}

std::string HexCodes(const TgtGlyphInfoList& glyphs) {
  std::string hex;
  char buf[8];
  for (const TgtGlyphInfo& g : glyphs) {
    std::snprintf(buf, sizeof buf, "%04X", g.ID());
    hex += buf;
  }
  return hex;
}

// Shaped text as page text drawing writes it: each run's glyphs go to the
// composite font of the face that shaped them.
TEST(PDCIDFontWriting, ShapedLatinAndArabicSavedWithTheirFaces) {
  const std::u16string arabic = u"\u0645\u0631\u062D\u0628\u0627";
  graphics::Font vcl;
  vcl.SetName(u"Arial");
  vcl.SetPixelsPerInch(96);
  vcl.SetSize(1000);
  struct Shaped {
    std::u16string text;
    TgtGlyphInfoList glyphs;
  };
  std::vector<Shaped> runs;
  TgtGlyphInfo::StringAnalyze(u"Hello world " + arabic, vcl,
                              [&](const std::u16string& text, int, int, bool, TgtGlyphInfoList& glyphs) {
                                runs.push_back({text, std::move(glyphs)});
                              });
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_EQ(runs[0].glyphs.front().FontName(), u"Arial");
  ASSERT_EQ(runs[1].glyphs.front().FontName(), u"DejaVu Sans");

  auto objects = pagefixture::OnePage("/MediaBox [0 0 400 200] /Contents 4 0 R");
  objects.push_back(pagefixture::Stream("", "BT /F1 12 Tf 20 100 Td <" + HexCodes(runs[0].glyphs) + "> Tj /F2 12 Tf <" +
                                                HexCodes(runs[1].glyphs) + "> Tj ET"));
  Doc d(objects);
  TgtPDCIDFont latin(&d.doc, TgtFont("Arial", 12, {}, 0), nullptr);
  TgtPDCIDFont other(&d.doc, TgtFont("DejaVu Sans", 12, {}, 0), nullptr);
  latin.SetTag("F1");
  other.SetTag("F2");
  latin.CreateFontDict();
  other.CreateFontDict();
  latin.ProcessUniscribe(runs[0].text, vcl, runs[0].glyphs);
  other.ProcessUniscribe(runs[1].text, vcl, runs[1].glyphs);
  latin.Update();
  other.Update();
  d.tree->GetPage(1)->AddResource(resFont, "F1", latin.BaseObject());
  d.tree->GetPage(1)->AddResource(resFont, "F2", other.BaseObject());

  // The embedded programs: subsets of the shaping faces.
  for (TgtPDCIDFont* f : {&latin, &other}) {
    TgtPDDictionary* descriptor = Dict(DescendantOf(*f)->LookUp("FontDescriptor"));
    const std::string program = StreamData(descriptor->LookUp("FontFile2"));
    EXPECT_GT(program.size(), 1000u);
    EXPECT_LT(program.size(), 200000u);
    EXPECT_EQ(Json(
                  static_cast<TgtPDStream*>(descriptor->LookUp("FontFile2"))->GetDict()->LookUp("Length1")),
              std::to_string(program.size()));
  }

  const fs::path out = testsupport::MakeTempDir("cidfont") / "shaped.pdf";
  d.tree->Update();
  d.doc.BaseDoc()->SetSaveOptions("%PDF-1.7\r\n", false, true, false, false, false, false, false, false);
  d.doc.BaseDoc()->SaveDocument(rtl::FromUtf8(out.string()));
  const std::string q = "'" + out.string() + "'";
  EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + q), 0);
  const std::string fonts = Capture("timeout 60 pdffonts " + q);
  int rows = 0;
  for (size_t at = fonts.find("CID TrueType"); at != std::string::npos; at = fonts.find("CID TrueType", at + 1)) {
    const std::string row = fonts.substr(at, fonts.find('\n', at) - at);
    EXPECT_NE(row.find("Identity-H       yes"), std::string::npos) << fonts;  // emb
    ++rows;
  }
  EXPECT_EQ(rows, 2) << fonts;
  const std::string text = Capture("timeout 60 pdftotext -enc UTF-8 " + q + " -");
  EXPECT_NE(text.find("Hello world"), std::string::npos) << text;
  const std::u16string extracted = rtl::FromUtf8(text);
  for (char16_t letter : arabic) EXPECT_NE(extracted.find(letter), std::u16string::npos) << text;
  // The subsets draw: the page is not blank.
  const testsupport::PageRaster page = testsupport::RenderPage(out, 1);
  ASSERT_GT(page.width, 0);
  int ink = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) ink += testsupport::ColorDistance(page.At(x, y), 0xFFFFFF) > 128;
  EXPECT_GT(ink, 100);
}

}  // namespace
