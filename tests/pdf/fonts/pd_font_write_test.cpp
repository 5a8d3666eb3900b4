// Simple fonts made for writing, judged by poppler's pdffonts and pdftotext
// and by qpdf; GDI's flags and measures; and the reading font's characters
// against what pdftotext extracts from the same page.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/core/pd_stream.h"
#include "tests/pdf/fonts/collection_fixture.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/pages/page.h"
#include "platform/gdi/truetype.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using pagefixture::Doc;
using qpdfjudge::Capture;

const std::string kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// One page whose contents (object 4) show `text` in /F1 at 12 points.
std::vector<std::string> TextPage(const std::string& text, const std::string& resources = "") {
  auto objects = pagefixture::OnePage("/MediaBox [0 0 300 200] /Contents 4 0 R " + resources);
  objects.push_back(pagefixture::Stream("", "BT /F1 12 Tf 20 100 Td (" + text + ") Tj ET"));
  return objects;
}

void Save(Doc& d, const fs::path& out) {
  d.tree->Update();
  d.doc.BaseDoc()->SetSaveOptions("%PDF-1.7\r\n", false, true, false, false, false, false, false, false);
  d.doc.BaseDoc()->SaveDocument(rtl::FromUtf8(out.string()));
}

TgtPDDictionary* Dict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }

TEST(PD8bitFontWriting, ArialEmbeddedOnAPageReadsBack) {
  Doc d(TextPage("Hello"));
  TgtPD8bitFont font(&d.doc, TgtFont("Arial", 12, {}, 0), nullptr);
  ASSERT_TRUE(font.FontProcessor());
  ASSERT_FALSE(font.FontProcessorFailed());
  EXPECT_EQ(font.FontType(), TrueType);
  font.SetTag("F1");
  font.CreateFontDict();
  TgtPDDictionary* dict = Dict(font.BaseObject());
  ASSERT_TRUE(dict);
  TgtPDDictionary* descriptor = Dict(dict->LookUp("FontDescriptor"));
  ASSERT_TRUE(descriptor);
  // As the document embeds a used TrueType font: the program the processor
  // extracted.
  font.EmbedFontFile(descriptor, *font.FontProcessor()->FontStream());
  ASSERT_TRUE(font.GetEmbeddedFontStream());
  EXPECT_EQ(font.GetEmbeddedFontStream()->Bytes(), testsupport::ReadFile(kSans));
  d.tree->GetPage(1)->AddResource(resFont, "F1", font.BaseObject());

  const fs::path out = testsupport::MakeTempDir("font") / "arial.pdf";
  Save(d, out);
  EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Quote(out)), 0);
  const std::string fonts = Capture("timeout 60 pdffonts " + Quote(out));
  const size_t line = fonts.find("TrueType");
  ASSERT_NE(line, std::string::npos) << fonts;
  const std::string row = fonts.substr(line, fonts.find('\n', line) - line);
  EXPECT_NE(row.find("yes"), std::string::npos) << fonts;  // emb
  EXPECT_EQ(Capture("timeout 60 pdftotext " + Quote(out) + " - | tr -d '\\f\\n '"), "Hello");
}

TEST(PD8bitFontWriting, StandardCourierWidthsFollowTheWrittenEncoding) {
  Doc d(TextPage("x"));
  TgtPD8bitFont font(&d.doc, TgtFont("Courier", 10, {}, 0), nullptr);
  EXPECT_EQ(font.FontProcessor(), nullptr);
  font.SetTag("F1");
  font.CreateFontDict();
  TgtPDDictionary* dict = Dict(font.BaseObject());
  ASSERT_TRUE(dict);
  EXPECT_TRUE(dict->LookUp("Subtype")->IsName("TrueType"));
  EXPECT_TRUE(dict->LookUp("BaseFont")->IsName("Courier"));
  EXPECT_TRUE(dict->LookUp("Encoding")->IsName("WinAnsiEncoding"));
  EXPECT_EQ(static_cast<TgtPDInteger*>(dict->LookUp("FirstChar"))->GetValue(), 32);
  EXPECT_EQ(static_cast<TgtPDInteger*>(dict->LookUp("LastChar"))->GetValue(), 255);
  const auto* widths = static_cast<TgtPDArray*>(dict->LookUp("Widths"));
  ASSERT_EQ(widths->GetLength(), 224);
  // Every code of the written encoding (WinAnsi) is 600 wide, also those
  // that StandardEncoding leaves empty (0x80 to 0xA0).
  for (int c = 32; c <= 255; ++c)
    EXPECT_EQ(static_cast<double>(static_cast<TgtPDReal*>(widths->Get(c - 32))->GetValue()), 600) << c;
  EXPECT_EQ(font.GetGlyphName(0xE9), "eacute");
  TgtPDDictionary* descriptor = Dict(dict->LookUp("FontDescriptor"));
  ASSERT_TRUE(descriptor);
  EXPECT_EQ(descriptor->LookUp("FontFile2"), nullptr);  // no program given
  EXPECT_TRUE(descriptor->LookUp("FontName")->IsName("Courier"));
  // Helvetica shows that the glyphs are WinAnsi's: "eacute" at 0xE9
  // (StandardEncoding has "Oslash" there), "quotedblleft" at 0x93 (empty in
  // StandardEncoding); a description naming no known encoding measures
  // with the face's own.
  TgtPD8bitFont helvetica(&d.doc, TgtFont("Helvetica", 10, {}, 0), nullptr);
  EXPECT_EQ(helvetica.CharWidths()[0xE9], 556);
  EXPECT_EQ(helvetica.CharWidths()[0x93], 333);
  TgtFont pdfDoc("Helvetica", 10, {}, 0);
  pdfDoc.SetEncoding(fePDFDoc);
  EXPECT_EQ(TgtPD8bitFont(&d.doc, pdfDoc, nullptr).CharWidths()[0xE9], 778);
  // A second call writes nothing more.
  const TgtPDBaseObject* before = font.BaseObject();
  font.CreateFontDict();
  EXPECT_EQ(font.BaseObject(), before);
}

TEST(PD8bitFontWriting, ProgramOfTheDescriptionIsEmbedded) {
  Doc d(TextPage("Hello"));
  TgtFont description("Arial", 12, {}, 0);
  description.SetFont(kDejaVu, 12, 0);
  TgtPD8bitFont font(&d.doc, description, nullptr);
  font.SetTag("F1");
  font.CreateFontDict();
  TgtPDDictionary* descriptor = Dict(Dict(font.BaseObject())->LookUp("FontDescriptor"));
  const TgtPDBaseObject* program = descriptor->LookUp("FontFile2");
  ASSERT_TRUE(program && program->IsStream());
  const TgtPDDictionary* programDict = static_cast<const TgtPDStream*>(program)->GetDict();
  const int64_t size = static_cast<int64_t>(testsupport::ReadFile(kDejaVu).size());
  EXPECT_EQ(static_cast<TgtPDInteger*>(programDict->LookUp("Length1"))->GetValue(), size);
  EXPECT_EQ(programDict->LookUp("Filter"), nullptr);
  d.tree->GetPage(1)->AddResource(resFont, "F1", font.BaseObject());
  const fs::path out = testsupport::MakeTempDir("font") / "dejavu.pdf";
  Save(d, out);
  EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Quote(out)), 0);
  EXPECT_EQ(Capture("timeout 60 pdftotext " + Quote(out) + " - | tr -d '\\f\\n '"), "Hello");
}

TEST(PD8bitFontWriting, CollectionEmbedsItsMember) {
  const std::string ttc = fontfixture::Collection(testsupport::ReadFile(kSans), testsupport::ReadFile(kDejaVu));
  Doc d(TextPage("x"));
  TgtPD8bitFont font(&d.doc, TgtFont("Courier", 10, {}, 0), nullptr);
  font.CreateFontDict();
  TgtPDDictionary* descriptor = Dict(Dict(font.BaseObject())->LookUp("FontDescriptor"));
  rtl::MemoryStream data(ttc);
  font.EmbedFontFile(descriptor, data, 1);
  const std::string member = font.GetEmbeddedFontStream()->Bytes();
  EXPECT_EQ(member, gdi::ExtractCollectionMember(ttc, 1));
  EXPECT_EQ(member.substr(0, 4), std::string("\0\1\0\0", 4));
  EXPECT_EQ(gdi::TableChecksum(member), 0xB1B0AFBAu);
  // The member is DejaVu Sans: FreeType measures it as the file itself.
  int32_t error = -1;
  rtl::MemoryStream memberStream(member), file(testsupport::ReadFile(kDejaVu));
  TgtFontProcessor fromMember(memberStream, 40, 96, 96, error);
  ASSERT_EQ(error, kFPOk);
  TgtFontProcessor fromFile(file, 40, 96, 96, error);
  EXPECT_EQ(fromMember.GetTextWidth(u"Quirelle"), fromFile.GetTextWidth(u"Quirelle"));
}

TEST(PD8bitFontWriting, GdiFlags) {
  auto flags = [](const char16_t* name, graphics::FontStyles style = {}) {
    graphics::Font f;
    f.SetName(name);
    f.SetSize(12);
    f.SetStyle(style);
    return TgtPD8bitFont::GetGDIFontFlags(f);
  };
  const int32_t arial = flags(u"Arial");
  EXPECT_EQ(arial & 1, 0);    // variable pitch
  EXPECT_EQ(arial & 4, 0);
  EXPECT_EQ(arial & 32, 32);  // not symbolic
  EXPECT_EQ(flags(u"Courier New") & 1, 1);
  EXPECT_EQ(flags(u"Arial", graphics::FontStyle::fsItalic) & 64, 64);
  const int32_t symbol = flags(u"Symbol");
  EXPECT_EQ(symbol & 4, 4);
  EXPECT_EQ(symbol & 32, 0);
}

TEST(PD8bitFontWriting, MeasuresThroughItsOwnProcessor) {
  Doc d(TextPage("x"));
  TgtPD8bitFont arial(&d.doc, TgtFont("Arial", 12, {}, 0), nullptr);
  const graphics::Font vcl = TgtFont("Arial", 12, {}, 0).ToGraphicsFont();
  const std::string text = "Quirelle";
  const double width = arial.GetWidth(text, vcl);
  EXPECT_EQ(width, arial.FontProcessor()->GetTextWidth(u"Quirelle"));
  double written = 0;
  for (char c : text) written += arial.CharWidths()[static_cast<uint8_t>(c)] * 12 / 1000;
  EXPECT_NEAR(written + arial.GetPDFCharSpacing(text, vcl) * text.size(), width, 1e-9);
  EXPECT_EQ(arial.GetPDFCharSpacing("", vcl), 0);
  // A standard font has no processor: GDI measures it.
  TgtPD8bitFont courier(&d.doc, TgtFont("Courier", 12, {}, 0), nullptr);
  TgtTextSize size;
  TgtPDFont::GetTextExtent(text, TgtFont("Courier", 12, {}, 0).ToGraphicsFont(), size);
  EXPECT_GT(size.cx, 0);
  EXPECT_EQ(courier.GetWidth(text, TgtFont("Courier", 12, {}, 0).ToGraphicsFont()), size.cx * 0.75);
}

// The codes of a WinAnsi Helvetica string are what pdftotext extracts.
TEST(PD8bitFontReading, WinAnsiCharactersAsPdftotextReadsThem) {
  const std::string bytes = "Quirelle \x80 \x93" "caf\xe9\x94 \x96 na\xefve \xdf\xe6\xf8 \x85";
  std::string escaped;
  for (char c : bytes) {
    char oct[6];
    std::snprintf(oct, sizeof oct, "\\%03o", static_cast<uint8_t>(c));
    escaped += oct;
  }
  auto objects = TextPage(escaped, "/Resources << /Font << /F1 5 0 R >> >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const std::string file = pagefixture::MakePdf(objects);
  const fs::path path = testsupport::MakeTempDir("font") / "winansi.pdf";
  testsupport::WriteFile(path, file);
  std::string theirs = Capture("timeout 60 pdftotext -enc UTF-8 " + Quote(path) + " - | tr -d '\\f\\n '");

  Doc d(file);
  TgtPDFont* font = d.tree->GetPage(1)->Resource()->LookUpFont("F1");
  ASSERT_TRUE(font);
  std::u16string ours;
  for (int32_t i = 1; i <= static_cast<int32_t>(bytes.size());) {
    int32_t n = 0;
    uint32_t code = 0;
    std::string glyph;
    double dx, dy, ox, oy;
    ASSERT_EQ(font->GetNextChar(bytes, i, n, code, glyph, dx, dy, ox, oy), 1);
    if (code != ' ') ours.push_back(static_cast<char16_t>(code));
    i += n;
  }
  EXPECT_EQ(rtl::ToUtf8(ours), theirs);
}

}  // namespace
