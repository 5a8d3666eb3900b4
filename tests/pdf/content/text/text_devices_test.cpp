// The text-collecting device, the line analyser and the text export device:
// items and boxes of pages made here, the analyser's steps on items built
// by hand, and the export device's two outputs.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include <gtest/gtest.h>

#include <cmath>

#include "pdf/content/line_analyzer.h"
#include "pdf/content/search_device.h"
#include "pdf/content/text_export.h"
#include "pdf/content/text_glyph_cache.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/fonts/programs/font_builder.h"
#include "tests/support/page_render.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/render_harness.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

using namespace pdf;
using testsupport::OpenedPdf;
using testsupport::PdfBuilder;

const std::string kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::string U8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// ---- pages through the device --------------------------------------------------------

struct Item {
  std::string text;
  TgtFormatingRect box;
  std::vector<TgtFormatingRect> chars;
  std::u16string font;
  bool bold = false;
};

// The page's items (copied at the end of the page, completed) and lines.
struct Page {
  std::vector<Item> items;
  std::vector<std::string> lines;
  std::unique_ptr<TgtWideStringList> list = std::make_unique<TgtWideStringList>(true);
};

class ItemProbe : public TgtSearchDevice {
 public:
  ItemProbe(TgtWideStringList* list, std::vector<Item>* out) : TgtSearchDevice(list), out_(out) {}
  void EndPage() override {
    // The base completes the last item first: do the same on the copy.
    for (size_t k = 0; k < TextItems().size(); ++k) {
      const TgtFormatingTextElement& e = *TextItems()[k];
      Item i;
      i.text = U8(e.Text());
      i.chars = e.CharBoundingRect();
      i.box = *e.BoundingRect();
      if (k + 1 == TextItems().size() && !i.chars.empty()) {
        double h = 0;
        for (auto& c : i.chars) h = std::max(h, c.Height());
        i.box.SetWidth(i.chars.back().Right() - i.chars.front().X());
        i.box.SetHeight(h);
      }
      if (e.Font()) i.font = e.Font()->Name(), i.bold = e.Font()->Style().Has(graphics::FontStyle::fsBold);
      out_->push_back(i);
    }
    TgtSearchDevice::EndPage();
  }

 private:
  std::vector<Item>* out_;
};

const TgtInstalledFontMap& Fonts() {
  static const TgtInstalledFontMap map = InstalledFontMap();
  return map;
}

const char* kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

Page Show(const std::string& content, const std::string& fontDict = kHelvetica, bool trim = false,
          bool layout = false, PdfBuilder* prepared = nullptr) {
  PdfBuilder local;
  PdfBuilder& b = prepared ? *prepared : local;
  const int32_t font = b.Add(fontDict);
  b.AddPage(content, "/Font << /F1 " + std::to_string(font) + " 0 R >>");
  OpenedPdf pdf(b.Build());
  Page page;
  ItemProbe dev(page.list.get(), &page.items);
  dev.SetFontList(&Fonts());
  dev.SetTrimSpaces(trim);
  dev.SetMaintainTableAndColumn(layout);
  pdf.doc->GetPage(1)->Display(&dev, 72, 72, 0, true, false, false, false);
  for (int32_t i = 0; i < page.list->Count(); ++i) page.lines.push_back(U8(page.list->Get(i)));
  return page;
}

std::vector<std::string> Texts(const Page& p) {
  std::vector<std::string> out;
  for (const Item& i : p.items) out.push_back(i.text);
  return out;
}

using Strings = std::vector<std::string>;

TEST(SearchDevice, ItemsSplitWhereTheTextPositionIsSet) {
  struct Case {
    const char* name;
    std::string content;
    bool trim;
    Strings items;
  } cases[] = {
      {"one Tj is one item", "BT /F1 12 Tf 100 700 Td (Hello) Tj ET", false, {"Hello"}},
      {"a Td splits", "BT /F1 12 Tf 100 700 Td (Hel) Tj 20 0 Td (lo) Tj ET", false, {"Hel", "lo"}},
      {"a dot after Td joins", "BT /F1 12 Tf 100 700 Td (Hello) Tj 40 0 Td (.) Tj ET", false, {"Hello."}},
      // The blank joins too, and leaves the position's mark for the letter.
      {"a comma and a blank too", "BT /F1 12 Tf 100 700 Td (a) Tj 9 0 Td (,) Tj 9 0 Td ( b) Tj ET", false,
       {"a, ", "b"}},
      {"a new text object splits", "BT /F1 12 Tf 100 700 Td (ab) Tj ET BT /F1 12 Tf 100 700 Td (cd) Tj ET", false,
       {"ab", "cd"}},
      {"blanks kept", "BT /F1 12 Tf 100 700 Td (a b) Tj ET", false, {"a b"}},
      {"blanks trimmed", "BT /F1 12 Tf 100 700 Td (a b) Tj 30 0 Td ( c) Tj ET", true, {"ab", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Texts(Show(c.content, kHelvetica, c.trim)), c.items);
  }
}

TEST(SearchDevice, GlyphNamesOutsideTheListTakeTheirToUnicodeValue) {
  // "g12" has no glyph-list value: the interpreter hands code 0. Its byte
  // stands in (as for a glyph without a name), or with a ToUnicode map the
  // byte's value; ".notdef" is dropped.
  const std::string dict =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /g12 /.notdef] >>";
  EXPECT_EQ(Texts(Show("BT /F1 12 Tf 100 700 Td (ABC) Tj ET", dict + " >>")), Strings{"AC"});

  PdfBuilder b;
  const int32_t map = b.AddStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                      "1 begincodespacerange <00> <FF> endcodespacerange\n"
                                      "1 beginbfchar <41> <0058> endbfchar\nendcmap end end\n");
  EXPECT_EQ(Texts(Show("BT /F1 12 Tf 100 700 Td (ABC) Tj ET", dict + " /ToUnicode " + std::to_string(map) + " 0 R >>",
                       false, false, &b)),
            Strings{"XC"});
}

TEST(SearchDevice, InvisibleTextIsPlacedWhereItIsShown) {
  // Render mode 3 (the text layer of a scanned page): no ink, so each
  // character spans its advance across and 0.7 em up from the baseline.
  const Page first = Show("BT /F1 12 Tf 3 Tr 100 700 Td (ab) Tj ET");
  ASSERT_EQ(first.items.size(), 1u);
  const auto& c = first.items[0].chars;
  ASSERT_EQ(c.size(), 2u);
  const double a = 0.556 * 12;  // Helvetica's "a" and "b"
  EXPECT_NEAR(c[0].X(), 100, 1e-9);
  EXPECT_NEAR(c[0].Width(), a, 1e-9);
  EXPECT_NEAR(c[1].X(), 100 + a, 1e-9);
  EXPECT_NEAR(c[1].Bottom(), 92, 1e-9);
  EXPECT_NEAR(c[1].Height(), 0.7 * 12, 1e-9);
  EXPECT_NEAR(first.items[0].box.Y(), 92, 1e-9);  // the baseline

  const Page after = Show("BT /F1 12 Tf 100 700 Td (ab) Tj 3 Tr 30 0 Td (c) Tj ET");
  ASSERT_EQ(after.items.size(), 2u);
  EXPECT_NEAR(after.items[1].chars[0].X(), 130, 1e-9);
  EXPECT_NEAR(after.items[1].box.Y(), 92, 1e-9);
  EXPECT_NEAR(after.items[1].box.Width(), 0.5 * 12, 1e-9);
}

TEST(SearchDevice, ItemFontNamesDropSubsetTagAndStyleWords) {
  struct Case {
    const char* pdf;
    const char16_t* name;
    bool bold, italic;
  } cases[] = {{"ABCDEF+Arial-BoldMT", u"Arial", true, false},
               {"TimesNewRomanPS-ItalicMT", u"TimesNewRoman", false, true},
               {"Helvetica", u"Helvetica", false, false},
               {"A+B+Courier,Bold", u"B+Courier", true, false}};
  for (const Case& c : cases) {
    bool bold = false, italic = false;
    EXPECT_EQ(ItemFontName(c.pdf, bold, italic), c.name) << c.pdf;
    EXPECT_EQ(bold, c.bold) << c.pdf;
    EXPECT_EQ(italic, c.italic) << c.pdf;
  }
  const Page p = Show("BT /F1 12 Tf 100 700 Td (x) Tj ET",
                      "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Arial-BoldMT >>");
  ASSERT_EQ(p.items.size(), 1u);
  EXPECT_EQ(p.items[0].font, u"Arial");
  EXPECT_TRUE(p.items[0].bold);
}

// FreeType's own box of a glyph, in font units.
FT_BBox FreeTypeBox(const std::string& file, char32_t c, int& unitsPerEm, double* advance = nullptr) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, file.c_str(), 0, &face);
  FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
  FT_BBox box;
  FT_Outline_Get_BBox(&face->glyph->outline, &box);
  unitsPerEm = face->units_per_EM;
  if (advance) *advance = static_cast<double>(face->glyph->metrics.horiAdvance);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return box;
}

std::string EmbeddedSans(PdfBuilder& b, const std::string& extra = "") {
  const std::string program = testsupport::ReadFile(kSans);
  const int32_t file = b.AddStream("/Length1 " + std::to_string(program.size()), program);
  const int32_t descriptor = b.Add("<< /Type /FontDescriptor /FontName /LiberationSans /Flags 32 /FontBBox [0 0 1000 "
                                   "1000] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 "
                                   "/FontFile2 " + std::to_string(file) + " 0 R >>");
  return "<< /Type /Font /Subtype /TrueType /BaseFont /LiberationSans /FirstChar 32 /LastChar 126 "
         "/Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(descriptor) + " 0 R" + extra + " >>";
}

// Codes come out as drawn, not as raw bytes: an embedded TrueType font
// draws its bytes through its own character map, yet its text is what its
// encoding names them (WinAnsi 0x93 and 0x94 are quotes, not C1 controls);
// a ToUnicode map is keyed by the shown bytes even where Differences names
// give the font other codes.
TEST(SearchDevice, CodesMapThroughTheEncodingAndToUnicode) {
  PdfBuilder embedded;
  const std::string sans = EmbeddedSans(embedded);
  const Page quoted = Show("BT /F1 12 Tf 100 700 Td (\\223Bug\\224) Tj ET", sans, false, false, &embedded);
  ASSERT_EQ(quoted.list->Count(), 1);
  EXPECT_EQ(quoted.list->Get(0), u"\u201CBug\u201D");

  PdfBuilder b;
  const int32_t map = b.AddStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                      "1 begincodespacerange <41> <7A> endcodespacerange\n"
                                      "4 beginbfchar <41> <0044> <42> <006F> <43> <0077> <44> <0020> endbfchar\n"
                                      "endcmap end end\n");
  EXPECT_EQ(Texts(Show("BT /F1 12 Tf 100 700 Td (ABC) Tj ET",
                       "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /Encoding << /BaseEncoding "
                       "/WinAnsiEncoding /Differences [65 /D /o /w /space] >> /ToUnicode " +
                           std::to_string(map) + " 0 R >>",
                       false, false, &b)),
            Strings{"Dow"});
}

TEST(SearchDevice, EmbeddedGlyphBoxIsTheOutlineBoxPlacedOnThePage) {
  int em = 0;
  double advance = 0;
  const FT_BBox ft = FreeTypeBox(kSans, U'A', em, &advance);
  const double s = 12.0 / em;
  struct Case {
    const char* name;
    std::string content;
    double left, top, right, bottom, baseline;
  } cases[] = {
      // Across, from the pen to the advance (the program's, as the font
      // has no /Widths); up and down, the ink.
      {"12 pt at (100, 700)", "BT /F1 12 Tf 100 700 Td (A) Tj ET", 100, 792 - (700 + ft.yMax * s),
       100 + advance * s, 792 - (700 + ft.yMin * s), 92},
      // Rise 3, horizontal scaling 50 %, under a CTM that doubles.
      {"rise, scaling, CTM", "2 0 0 2 0 0 cm BT /F1 6 Tf 50 Tz 3 Ts 50 350 Td (A) Tj ET",
       100, 792 - (700 + 6 + ft.yMax * s), 100 + advance * s * 0.5, 792 - (700 + 6 + ft.yMin * s), 792 - 706},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    const Page p = Show(c.content, EmbeddedSans(b), false, false, &b);
    ASSERT_EQ(p.items.size(), 1u);
    const TgtFormatingRect& r = p.items[0].chars.at(0);
    EXPECT_NEAR(r.Left(), c.left, 0.01);
    EXPECT_NEAR(r.Top(), c.top, 0.01);
    EXPECT_NEAR(r.Right(), c.right, 0.01);
    EXPECT_NEAR(r.Bottom(), c.bottom, 0.01);
    // The item sits on its baseline.
    EXPECT_NEAR(p.items[0].box.Y(), c.baseline, 0.01);
    // GetCharRect rounds outwards.
    TgtPDRect out;
    ASSERT_TRUE(GetCharRect(p.list.get(), 0, 1, out));
    EXPECT_EQ(out.Left(), std::floor(r.Left()));
    EXPECT_EQ(out.Top(), std::floor(r.Top()));
    EXPECT_EQ(out.Right(), std::ceil(r.Right()));
    EXPECT_EQ(out.Bottom(), std::ceil(r.Bottom()));
    EXPECT_FALSE(GetCharRect(p.list.get(), 0, 2, out));
    EXPECT_EQ(out.Right(), 0);
    EXPECT_FALSE(GetCharRect(p.list.get(), 5, 1, out));
    EXPECT_FALSE(GetCharRect(nullptr, 0, 1, out));
  }
}

TEST(SearchDevice, ARefusedProgramStillGivesItsCharacters) {
  PdfBuilder b;
  const int32_t file = b.AddStream("/Length1 9", "not a font");
  const int32_t descriptor = b.Add("<< /Type /FontDescriptor /FontName /Broken /Flags 32 /FontFile2 " +
                                   std::to_string(file) + " 0 R >>");
  const Page p = Show("BT /F1 12 Tf 100 700 Td (abc) Tj ET",
                      "<< /Type /Font /Subtype /TrueType /BaseFont /Broken /Encoding /WinAnsiEncoding "
                      "/FontDescriptor " + std::to_string(descriptor) + " 0 R >>",
                      false, false, &b);
  ASSERT_EQ(Texts(p), Strings{"abc"});
  // Without outlines the boxes still follow the pen.
  EXPECT_DOUBLE_EQ(p.items[0].chars[0].X(), 100);
  EXPECT_DOUBLE_EQ(p.items[0].chars[2].X(), p.items[0].chars[1].Right());
  EXPECT_EQ(p.lines, Strings{"abc"});
}

// A ToUnicode value past the basic plane, written as a surrogate pair
// (math letters of TeX output), comes out as that character, from a single
// entry and from a range; a two-letter value (a ligature) keeps its first
// letter.
TEST(SearchDevice, ToUnicodePairsGiveCharactersPastTheBasicPlane) {
  PdfBuilder b;
  const int32_t map = b.AddStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                      "1 begincodespacerange <00> <FF> endcodespacerange\n"
                                      "2 beginbfchar <41> <D835DC65> <43> <00660069> endbfchar\n"
                                      "1 beginbfrange <44> <45> <D835DC66> endbfrange\nendcmap end end\n");
  const Page p = Show("BT /F1 12 Tf 100 700 Td (ACDE) Tj ET", EmbeddedSans(b, " /ToUnicode " + std::to_string(map) + " 0 R"),
                      false, false, &b);
  ASSERT_EQ(p.list->Count(), 1);
  EXPECT_EQ(p.list->Get(0), u"\U0001D465f\U0001D466\U0001D467");
}

TEST(SearchDevice, FormsAndSavedStatesPlaceTheirText) {
  // A form under /Matrix 1 0 0 1 0 -100 and a q/cm/Q around it: both lines
  // come out at their own heights, the form's below.
  PdfBuilder b;
  const int32_t font = b.Add(kHelvetica);
  const int32_t form = b.AddForm("BT /F1 12 Tf 100 700 Td (form) Tj ET",
                                 "/Font << /F1 " + std::to_string(font) + " 0 R >>", "/Matrix [1 0 0 1 0 -100]");
  b.AddPage("q 1 0 0 1 0 50 cm BT /F1 12 Tf 100 650 Td (text) Tj ET Q /X1 Do",
            "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /X1 " + std::to_string(form) + " 0 R >>");
  OpenedPdf pdf(b.Build());
  TgtWideStringList list;
  std::vector<Item> items;
  ItemProbe dev(&list, &items);
  dev.SetFontList(&Fonts());
  pdf.doc->GetPage(1)->Display(&dev, 72, 72, 0, true, false, false, false);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "text");
  EXPECT_EQ(items[1].text, "form");
  EXPECT_NEAR(items[0].box.Y(), 92, 1);
  EXPECT_NEAR(items[1].box.Y(), 192, 1);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0), u"text");
}

// A TrueType program whose "A" is a square 500 units wide and high.
std::string SquareProgram() {
  using namespace fonttest;
  const std::string hhea = U32(0x00010000) + U16(900) + U16(static_cast<uint16_t>(-200)) + U16(0) + U16(1000) +
                           std::string(22, '\0') + U16(2);
  return FontBuilder()
      .Glyphs({std::string(), SimpleGlyph({{{0, 0}, {500, 0}, {500, 500}, {0, 500}}})})
      .Table("hhea", hhea)
      .Table("hmtx", U16(500) + U16(0) + U16(500) + U16(0))
      .Table("cmap", Cmap({{3, 1, Format4({{0x41, 0x41, 1 - 0x41}})}}))
      .Build();
}

// A document of many embedded fonts keeps only the programs it used last:
// a page of three times as many as the cache holds, shown twice, gives
// each font's glyph box from its program both times.
TEST(SearchDevice, TheDocumentKeepsABoundedNumberOfPrograms) {
  const size_t fonts = 3 * TgtTextGlyphCache::kMaxPrograms;
  const std::string program = SquareProgram();
  PdfBuilder b;
  std::string resources = "/Font <<", content = "BT ";
  for (size_t i = 0; i < fonts; ++i) {
    const int32_t file = b.AddStream("/Length1 " + std::to_string(program.size()), program);
    const int32_t font = b.Add("<< /Type /Font /Subtype /TrueType /BaseFont /Square /FirstChar 65 /LastChar 65 "
                               "/Widths [500] /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor "
                               "/FontName /Square /Flags 32 /FontBBox [0 0 500 500] /ItalicAngle 0 /Ascent 500 "
                               "/Descent 0 /CapHeight 500 /StemV 80 /FontFile2 " + std::to_string(file) + " 0 R >> >>");
    resources += " /F" + std::to_string(i) + " " + std::to_string(font) + " 0 R";
    content += "/F" + std::to_string(i) + " 10 Tf 1 0 0 1 " + std::to_string(20 + i % 50 * 10) + " " +
               std::to_string(700 - i / 50 * 20) + " Tm (A) Tj ";
  }
  b.AddPage(content + "ET", resources + " >>");
  OpenedPdf pdf(b.Build());
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    TgtWideStringList list;
    std::vector<Item> items;
    ItemProbe dev(&list, &items);
    dev.SetFontList(&Fonts());
    pdf.doc->GetPage(1)->Display(&dev, 72, 72, 0, true, false, false, false);
    size_t squares = 0;
    for (const Item& i : items)
      for (const TgtFormatingRect& box : i.chars) squares += std::fabs(box.Width() - 5) < 0.01 && std::fabs(box.Height() - 5) < 0.01;
    EXPECT_EQ(squares, fonts);
    EXPECT_EQ(TgtTextGlyphCache::Of(pdf.doc.get())->ProgramCount(), TgtTextGlyphCache::kMaxPrograms);
  }
}

TEST(SearchDevice, HostileTextFinishes) {
  // 200,000 one-character items each after its own Td, on 400 rows; and
  // one Tj of 1,000,000 glyphs.
  std::string many = "BT /F1 2 Tf 10 780 Td ";
  for (int i = 0; i < 200000; ++i) many += (i % 500 == 0 ? "-1000 -1.5 Td (a) Tj " : "2 0 Td (a) Tj ");
  many += "ET";
  const double t0 = testsupport::ThreadSeconds();
  const Page rows = Show(many);
  EXPECT_EQ(rows.items.size(), 200000u);
  EXPECT_GE(rows.lines.size(), 400u);
  const Page one = Show("BT /F1 1 Tf 0 700 Td (" + std::string(1000000, 'x') + ") Tj ET");
  ASSERT_EQ(one.items.size(), 1u);
  EXPECT_EQ(one.items[0].text.size(), 1000000u);
  // Processor time: a loaded machine does not count against it.
  EXPECT_LT(testsupport::ThreadSeconds() - t0, 120);
}

// ---- the analyser on items built here -------------------------------------------------

graphics::Font Arial12() {
  graphics::Font f;
  f.SetName(u"Arial");
  f.SetSize(12);
  return f;
}

double Sp() {
  const graphics::Font f = Arial12();
  return SpaceWidthOf(&f);
}

// An item of text whose characters are 6 wide and `height` tall, from x,
// standing on bottom.
std::unique_ptr<TgtFormatingTextElement> MakeItem(const std::u16string& text, double x, double bottom,
                                                  double height = 10, double charWidth = 6) {
  auto item = std::make_unique<TgtFormatingTextElement>();
  item->SetText(text);
  item->SetFont(std::make_unique<graphics::Font>(Arial12()));
  for (size_t k = 0; k < text.size(); ++k) item->CharBoundingRect().emplace_back(x + k * charWidth, bottom - height, charWidth, height);
  item->SetBoundingRect(std::make_unique<TgtFormatingRect>(x, bottom, text.size() * charWidth, height));
  return item;
}

Strings Analyze(TgtTextItemList& items, bool layout, TgtWideStringList* out = nullptr) {
  TgtWideStringList local;
  TgtWideStringList& list = out ? *out : local;
  TgtLineAnalyzer a(&items, &list);
  a.SetNeedFormatting(layout);
  a.Analyze();
  Strings lines;
  for (int32_t i = 0; i < list.Count(); ++i) lines.push_back(U8(list.Get(i)));
  return lines;
}

TEST(LineAnalyzer, LayoutGapsBecomeBlanksOrATab) {
  const double sp = Sp();
  ASSERT_GT(sp, 0);
  struct Case {
    double spaces;
    const char* first;  // the first item's text after the analysis
    const char* line;
  } cases[] = {{2.4, "ab  ", "ab   cd"}, {3.5, "ab\t", "ab\t cd"}, {0.7, "ab ", "ab  cd"}, {0.4, "ab", "abcd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spaces);
    TgtTextItemList items;
    items.push_back(MakeItem(u"ab", 10, 100));
    items.push_back(MakeItem(u"cd", 22 + c.spaces * sp, 100));
    TgtWideStringList list;
    EXPECT_EQ(Analyze(items, true, &list), Strings{c.line});
    EXPECT_EQ(U8(items[0]->Text()), c.first);
    // Every character of the line has its box.
    const auto* line = dynamic_cast<const TgtLine*>(list.GetObject(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetRectSize(), static_cast<int32_t>(line->Text().size()));
  }
}

TEST(LineAnalyzer, RowsAndWideGapsWithoutLayout) {
  const double sp = Sp();
  struct Case {
    const char* name;
    double gap;  // in space widths
    double dy;   // the second item's bottom below the first's
    Strings lines;
  } cases[] = {
      // Step 4 splits (gap above one space), step 8b joins (below three,
      // same y); step 9 puts a blank between.
      {"joined again", 2.5, 0, {"ab cd"}},
      {"columns", 6, 0, {"ab", "cd"}},
      // Rows need equal y: a hair lower is another row, joined again only
      // by the same-baseline test of step 8a.
      {"other row, same baseline", 1.2, 0.1, {"ab cd"}},
      {"other row", 0, 3, {"ab", "cd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TgtTextItemList items;
    items.push_back(MakeItem(u"ab", 10, 100));
    items.push_back(MakeItem(u"cd", 22 + c.gap * sp, 100 + c.dy));
    EXPECT_EQ(Analyze(items, false), c.lines);
  }
}

TEST(LineAnalyzer, SuperscriptAndSubscriptJoinTheirLine) {
  // "x" 12 tall on 100; a "2" 7 tall right after it, its bottom 5 higher
  // (between the letter's bottom and three quarters up).
  TgtTextItemList items;
  items.push_back(MakeItem(u"x", 10, 100, 12));
  items.push_back(MakeItem(u"2", 16, 95, 7, 4));
  items.push_back(MakeItem(u"y", 20 + 1.2 * Sp(), 100, 12));
  EXPECT_EQ(Analyze(items, false), Strings{"x2 y"});
  EXPECT_EQ(items[1]->TextAlignment(), ftaSuperScript);
  EXPECT_EQ(items[0]->TextAlignment(), ftaBaseLine);

  // A small item below the baseline of a taller one: a subscript.
  TgtTextItemList sub;
  sub.push_back(MakeItem(u"H", 10, 100, 12));
  sub.push_back(MakeItem(u"2", 16, 103, 7, 4));
  EXPECT_EQ(Analyze(sub, false), Strings{"H2"});
  EXPECT_EQ(sub[1]->TextAlignment(), ftaSubScript);

  // With layout the digit shares the row instead.
  TgtTextItemList layout;
  layout.push_back(MakeItem(u"x", 10, 100, 12));
  layout.push_back(MakeItem(u"2", 16, 95, 7, 4));
  EXPECT_EQ(Analyze(layout, true), Strings{"x2"});
}

TEST(LineAnalyzer, WordGapsInsideItemsGetABlankWithABox) {
  const double sp = Sp();
  // Characters "abc": a wide gap after "b" (not after the first character:
  // the walk only adds a blank once its text holds one).
  auto item = std::make_unique<TgtFormatingTextElement>();
  item->SetText(u"abc");
  item->SetFont(std::make_unique<graphics::Font>(Arial12()));
  item->CharBoundingRect() = {{10, 90, 6, 10}, {16, 90, 6, 10}, {22 + sp, 90, 6, 10}};
  item->SetBoundingRect(std::make_unique<TgtFormatingRect>(10, 100, 18 + sp, 10));
  TgtTextItemList items;
  items.push_back(std::move(item));
  items.push_back(MakeItem(u"z", 200, 100));
  TgtWideStringList list;
  EXPECT_EQ(Analyze(items, false, &list), (Strings{"ab c", "z"}));
  const auto* line = dynamic_cast<const TgtLine*>(list.GetObject(0));
  ASSERT_EQ(line->GetRectSize(), 4);
  EXPECT_DOUBLE_EQ(LineRectAt(*line, 2)->Left(), 22);
  EXPECT_DOUBLE_EQ(LineRectAt(*line, 3)->Left(), 22 + sp);
  EXPECT_EQ(LineRectAt(*line, 4), nullptr);
  // A one-character item keeps its text.
  EXPECT_EQ(items[1]->Text(), u"z");
}

TEST(LineAnalyzer, ListFunctions) {
  TgtTextItemList items;
  TgtWideStringList list;
  Analyze(items, false, &list);
  EXPECT_EQ(list.Count(), 0);  // no items, no lines
  items.push_back(MakeItem(u"ab", 10, 100));
  Analyze(items, false, &list);
  list.Add(u"plain");
  std::u16string text;
  GetLineText(text, &list, 0);
  EXPECT_EQ(text, u"ab");
  GetLineText(text, &list, 7);
  EXPECT_EQ(text, u"");
  GetLineText(text, nullptr, 0);
  EXPECT_EQ(text, u"");
  TgtPDRect r;
  EXPECT_FALSE(GetCharRect(&list, 1, 1, r));  // an entry without a line
  EXPECT_FALSE(GetCharRect(&list, -1, 1, r));
  EXPECT_EQ(CompareLineStartY(list, 0, 1), 0);
  auto owned = std::make_unique<TgtWideStringList>(true);
  EXPECT_TRUE(FreeLineList(owned));
  EXPECT_EQ(owned, nullptr);
}

// ---- the export device --------------------------------------------------------------------

TEST(TextExport, FormattedLinesFollowTheCallersEntries) {
  PdfBuilder b;
  const int32_t font = b.Add(kHelvetica);
  b.AddPage("BT /F1 12 Tf 100 700 Td (first line) Tj 0 -20 Td (second) Tj ET",
            "/Font << /F1 " + std::to_string(font) + " 0 R >>");
  OpenedPdf pdf(b.Build());
  TgtWideStringList out;
  out.Add(u"Page 1");
  {
    TgtTextExport dev(&out, true);
    dev.SetFontList(&Fonts());
    pdf.doc->GetPage(1)->Display(&dev, 72, 72, 0, true, false, false, false);
  }
  ASSERT_EQ(out.Count(), 3);
  EXPECT_EQ(out.Get(0), u"Page 1");
  EXPECT_EQ(out.Get(1), u"first line");
  EXPECT_EQ(out.Get(2), u"second");
  EXPECT_EQ(out.GetObject(1), nullptr);

  // Without formatting the entries carry their lines.
  TgtWideStringList lines;
  {
    TgtTextExport dev(&lines, false);
    dev.SetFontList(&Fonts());
    pdf.doc->GetPage(1)->Display(&dev, 72, 72, 0, true, false, false, false);
  }
  ASSERT_EQ(lines.Count(), 2);
  TgtPDRect r;
  ASSERT_TRUE(GetCharRect(&lines, 0, 1, r));
  EXPECT_NEAR(r.Left(), 100, 1.5);
  EXPECT_TRUE(GetCharRect(&lines, 1, 6, r));
  EXPECT_FALSE(GetCharRect(&lines, 1, 7, r));
}

TEST(TextExport, TrailingCarriageReturnLineFeedIsDropped) {
  // Glyphs "Y" and "Z" of an embedded program stand for CR and LF through
  // ToUnicode, so each line has real boxes of its own. The formatted output
  // drops a final pair; a line of just the pair becomes empty.
  PdfBuilder b;
  const int32_t map = b.AddStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                      "1 begincodespacerange <00> <FF> endcodespacerange\n"
                                      "2 beginbfchar <59> <000D> <5A> <000A> endbfchar\nendcmap end end\n");
  const Page p = Show("BT /F1 12 Tf 100 700 Td (abYZ) Tj 0 -30 Td (YZ) Tj 0 -30 Td (cY) Tj ET",
                      EmbeddedSans(b, " /ToUnicode " + std::to_string(map) + " 0 R"), false, true, &b);
  ASSERT_EQ(p.lines.size(), 3u);
  EXPECT_EQ(p.lines[0], "ab\r\n");
  PdfBuilder b2;
  const int32_t map2 = b2.AddStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                        "1 begincodespacerange <00> <FF> endcodespacerange\n"
                                        "2 beginbfchar <59> <000D> <5A> <000A> endbfchar\nendcmap end end\n");
  const int32_t font = b2.Add(EmbeddedSans(b2, " /ToUnicode " + std::to_string(map2) + " 0 R"));
  b2.AddPage("BT /F1 12 Tf 100 700 Td (abYZ) Tj 0 -30 Td (YZ) Tj 0 -30 Td (cY) Tj ET",
             "/Font << /F1 " + std::to_string(font) + " 0 R >>");
  OpenedPdf pdf(b2.Build());
  TgtWideStringList out;
  TgtTextExport dev(&out, true);
  dev.SetFontList(&Fonts());
  pdf.doc->GetPage(1)->Display(&dev, 72, 72, 0, true, false, false, false);
  ASSERT_EQ(out.Count(), 3);
  EXPECT_EQ(out.Get(0), u"ab");
  EXPECT_EQ(out.Get(1), u"");
  EXPECT_EQ(out.Get(2), u"c\r");
}

// Blank and tab runs as one blank, ends trimmed, empty lines dropped.
Strings Collapse(const std::string& text) {
  Strings out;
  std::string line;
  auto flush = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) out.push_back(line);
    line.clear();
  };
  for (char c : text) {
    if (c == '\n' || c == '\f') {
      flush();
    } else if (c == ' ' || c == '\t') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  flush();
  return out;
}

TEST(TextExport, HandmadePagesGiveTheLinesOfPdftotextLayout) {
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"three paragraphs",
       "BT /F1 11 Tf 14 TL 72 720 Td (The first paragraph has two lines of plain text,) Tj T* "
       "(and ends here.) Tj 0 -28 Td (A second paragraph follows after a gap.) Tj 0 -28 Td "
       "(The third one is short.) Tj ET"},
      {"a table set with Td",
       "BT /F1 11 Tf 72 700 Td (Item) Tj 180 0 Td (Count) Tj 150 0 Td (Price) Tj -330 -16 Td (Apples) Tj "
       "180 0 Td (12) Tj 150 0 Td (3.50) Tj -330 -16 Td (Pears) Tj 180 0 Td (7) Tj 150 0 Td (2.25) Tj ET"},
      {"a superscript",
       "BT /F1 12 Tf 72 700 Td (Energy is E = mc) Tj 3 Ts /F1 8 Tf (2) Tj 0 Ts /F1 12 Tf ( in that old formula.) Tj ET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    const int32_t font = b.Add(kHelvetica);
    b.AddPage(c.content, "/Font << /F1 " + std::to_string(font) + " 0 R >>");
    const std::string bytes = b.Build();
    const std::filesystem::path file = testsupport::MakeTempDir("page") / "page.pdf";
    testsupport::WriteFile(file, bytes);
    const testsupport::ProgramRun ref =
        testsupport::RunProgram({"pdftotext", "-layout", "-enc", "UTF-8", file.string(), "-"}, 60);
    ASSERT_EQ(ref.code, 0);
    OpenedPdf pdf(bytes);
    TgtWideStringList out;
    {
      TgtTextExport dev(&out, true);
      dev.SetFontList(&Fonts());
      pdf.doc->GetPage(1)->Display(&dev, 72, 72, 0, true, false, false, false);
    }
    std::string ours;
    for (int32_t i = 0; i < out.Count(); ++i) ours += U8(out.Get(i)) + "\n";
    EXPECT_EQ(Collapse(ours), Collapse(ref.out));
  }
}

// Words as readers find them, in both modes: a gap is weighed from one
// glyph's advance to the next glyph's pen against the font's word space
// (kerning joins, a TJ word gap splits, narrow letters of a monospaced font
// stay one word), characters of a line come in their order along it even
// when the runs interleave, a run printed twice a hair apart (fake bold) is
// read once, and text under a turn of the page reads along its baseline.
TEST(TextExport, WordsAsReadersFindThem) {
  const std::string times = "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>";
  const std::string courier = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
  struct Case {
    const char* name;
    std::string content, font;
    Strings words;
  } cases[] = {
      {"kerning", "BT /F1 12 Tf 72 700 Td [(W)80(ork)-15(ing)] TJ ET", kHelvetica, {"Working"}},
      {"TJ word gaps", "BT /F1 8 Tf 72 700 Td [(two)-280(words)-280(in)-280(Times)] TJ ET", times,
       {"two", "words", "in", "Times"}},
      {"letter spacing", "BT /F1 12 Tf 3 Tc 4 Tw 72 700 Td (spaced out) Tj ET", kHelvetica, {"spaced", "out"}},
      {"monospaced", "BT /F1 10 Tf 72 700 Td (illicit fill) Tj ET", courier, {"illicit", "fill"}},
      {"interleaved runs", "BT /F1 12 Tf 72 700 Td [(+)-2000(,)-4000(/)] TJ ET BT /F1 12 Tf 130 700 Td [(-)-1000(.)] TJ ET",
       kHelvetica, {"+", ",", "-", ".", "/"}},
      {"fake bold", "BT /F1 12 Tf 72 700 Td (Bold words) Tj ET BT /F1 12 Tf 72.4 700 Td (Bold words) Tj ET", kHelvetica,
       {"Bold", "words"}},
      {"a quarter turn up", "BT /F1 12 Tf 0 1 -1 0 300 400 Tm (R) Tj 8 0 Td (o) Tj 7 0 Td (w) Tj 20 0 Td (up) Tj ET",
       kHelvetica, {"Row", "up"}},
      {"a quarter turn down",
       "BT /F1 12 Tf 0 -1 1 0 300 700 Tm (R) Tj 8 0 Td (o) Tj 7 0 Td (w) Tj 20 0 Td (down) Tj ET", kHelvetica,
       {"Row", "down"}},
      {"upside down", "BT /F1 12 Tf -1 0 0 -1 300 400 Tm (U) Tj 8.664 0 Td (p) Tj 6.672 0 Td (s) Tj 6 0 Td (ide) Tj ET",
       kHelvetica, {"Upside"}},
  };
  for (const Case& c : cases)
    for (bool layout : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (layout ? ", layout" : ""));
      Strings words;
      for (const std::string& line : Show(c.content, c.font, false, layout).lines) {
        std::string word;
        for (char ch : line + " ") {
          if (ch != ' ' && ch != '\t') {
            word += ch;
          } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
          }
        }
      }
      EXPECT_EQ(words, c.words);
    }
}

// ---- predefined CJK CMaps ------------------------------------------------------------

// Pixels of the 150-dpi picture darker than mid grey in the rectangle
// (points from the lower left of a letter page).
int InkIn(const testsupport::Ppm& p, double x0, double y0, double x1, double y1) {
  const double k = 150.0 / 72;
  int n = 0;
  for (int y = static_cast<int>((792 - y1) * k); y < static_cast<int>((792 - y0) * k); ++y)
    for (int x = static_cast<int>(x0 * k); x < static_cast<int>(x1 * k); ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      const size_t at = (static_cast<size_t>(y) * p.width + x) * 3;
      n += static_cast<uint8_t>(p.rgb[at]) + static_cast<uint8_t>(p.rgb[at + 1]) +
               static_cast<uint8_t>(p.rgb[at + 2]) < 3 * 128;
    }
  return n;
}

// Type0 fonts without program or ToUnicode whose /Encoding names a CMap
// that poppler-data installs: the characters come from the CMap's CIDs
// through the collection's UCS2 CMap, the glyphs from an installed CJK face,
// one em apart (down the column for a vertical CMap, whose file takes the
// horizontal one's mappings through "usecmap").
TEST(PredefinedCMaps, CJKTextIsExtractedAndDrawnLikeThePeersDoIt) {
  if (!std::filesystem::exists("/usr/share/poppler/cMap")) GTEST_SKIP() << "poppler-data is not installed";
  struct Case {
    const char* cmap;
    const char* ordering;
    const char* codes;  // hex
    std::u16string text;
    bool vertical;
  } cases[] = {
      {"90ms-RKSJ-H", "Japan1", "93FA967B8CEA", u"\u65E5\u672C\u8A9E", false},
      {"90ms-RKSJ-V", "Japan1", "93FA967B8CEA", u"\u65E5\u672C\u8A9E", true},
      {"UniJIS-UCS2-H", "Japan1", "65E5672C8A9E", u"\u65E5\u672C\u8A9E", false},
      {"GBK-EUC-H", "GB1", "D6D0CEC4", u"\u4E2D\u6587", false},
      {"ETen-B5-H", "CNS1", "A4A4A4E5", u"\u4E2D\u6587", false},
      {"KSCms-UHC-H", "Korea1", "C7D1B1B9BEEE", u"\uD55C\uAD6D\uC5B4", false},
  };
  const double size = 36, x0 = 100, y0 = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmap);
    PdfBuilder b;
    const int32_t font = b.Add(
        std::string("<< /Type /Font /Subtype /Type0 /BaseFont /CJKSample /Encoding /") + c.cmap +
        " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /CJKSample /CIDSystemInfo << /Registry "
        "(Adobe) /Ordering (" + c.ordering + ") /Supplement 2 >> /DW 1000 /FontDescriptor << /Type /FontDescriptor "
        "/FontName /CJKSample /Flags 4 /FontBBox [0 -120 1000 880] /ItalicAngle 0 /Ascent 880 /Descent -120 "
        "/CapHeight 700 /StemV 80 >> >>] >>");
    b.AddPage("BT /F1 36 Tf 100 600 Td <" + std::string(c.codes) + "> Tj ET",
              "/Font << /F1 " + std::to_string(font) + " 0 R >>");
    const std::string bytes = b.Build();
    const std::filesystem::path file = testsupport::MakeTempDir("cjk") / "page.pdf";
    testsupport::WriteFile(file, bytes);

    // The text, white space aside, is what pdftotext reads.
    OpenedPdf pdf(bytes);
    TgtWideStringList lines;
    {
      TgtTextExport dev(&lines, true);
      dev.SetFontList(&Fonts());
      pdf.doc->GetPage(1)->Display(&dev, 72, 72, 0, true, false, false, false);
    }
    std::u16string ours;
    for (int32_t i = 0; i < lines.Count(); ++i)
      for (char16_t ch : lines.Get(i))
        if (ch > u' ') ours += ch;
    EXPECT_EQ(rtl::ToUtf8(ours), rtl::ToUtf8(c.text));
    const testsupport::ProgramRun ref = testsupport::RunProgram({"pdftotext", "-enc", "UTF-8", file.string(), "-"}, 60);
    ASSERT_EQ(ref.code, 0);
    std::string theirs;
    for (char ch : ref.out)
      if (static_cast<unsigned char>(ch) > ' ') theirs += ch;
    EXPECT_EQ(theirs, rtl::ToUtf8(c.text));

    // Each character's em square has ink where mutool's has, and nothing
    // is drawn past the last one.
    const testsupport::Ppm drawn = testsupport::RenderOurPage(*pdf.doc->GetPage(1), 150);
    const testsupport::Ppm peer = testsupport::RenderPeerPage(file, 1, testsupport::Renderer::Mutool, 150);
    ASSERT_FALSE(peer.Empty());
    for (size_t i = 0; i <= c.text.size(); ++i) {
      const double step = size * static_cast<double>(i);
      const double left = c.vertical ? x0 - size / 2 : x0 + step, top = c.vertical ? y0 - step : y0 + 0.88 * size;
      const int mine = InkIn(drawn, left, top - size, left + size, top);
      const int mutool = InkIn(peer, left, top - size, left + size, top);
      if (i == c.text.size()) {
        EXPECT_LT(mine, 30) << "past the text";
        continue;
      }
      EXPECT_GT(mutool, 100) << "character " << i;
      EXPECT_GT(mine, mutool / 3) << "character " << i << ": ours " << mine << " pixels, mutool " << mutool;
    }
  }
}

}  // namespace
