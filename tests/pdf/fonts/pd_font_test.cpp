// Reading fonts: the factory, the font descriptor and the simple font's
// names, encoding, widths and character decoding over handmade font
// dictionaries, and the page resources' font list.
#include <gtest/gtest.h>

#include <functional>

#include "pdf/fonts/font_program_cache.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/pages/page.h"
#include "platform/rtl/exceptions.h"
#include "tests/pdf/pages/page_fixture.h"

namespace {

using namespace pdf;
using pagefixture::Doc;

// Objects 1-3 a catalog and one page naming object 4 as its font /F1;
// `more` become objects 5, 6, ...
std::vector<std::string> FontFile(const std::string& font, const std::vector<std::string>& more = {}) {
  auto objects = pagefixture::OnePage("/Resources << /Font << /F1 4 0 R >> >>");
  objects.push_back(font);
  objects.insert(objects.end(), more.begin(), more.end());
  return objects;
}

// The font of object 4 through the factory (tag "F1").
std::unique_ptr<TgtPDFont> Make(Doc& d) { return TgtPDFont::MakeFont(&d.doc, nullptr, d.Object(4), "F1"); }
TgtPD8bitFont& Simple(const std::unique_ptr<TgtPDFont>& f) { return dynamic_cast<TgtPD8bitFont&>(*f); }

const std::string kFontFile2 = pagefixture::Stream("", "program");

TEST(PDFont, FactoryKinds) {
  struct Case {
    const char* dict;
    bool made;
    TgtPDFontType kind;
  };
  const Case cases[] = {
      {"<< /Type /Font /BaseFont /Foo /Encoding /Identity-H >>", false, UnknowType},  // Type0 without /Subtype
      {"<< /Type /Font /Subtype /Type0 /BaseFont /Foo >>", true, UnknowType},  // composite without descendant
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Foo >>", true, Type1},
      {"<< /Type /Font /Subtype /MMType1 /BaseFont /Foo >>", true, Type1},
      {"<< /Type /Font /Subtype /Type1C /BaseFont /Foo >>", true, Type1C},
      {"<< /Type /Font /Subtype /Type3 /FontMatrix [1 0 0 1 0 0] >>", true, Type3},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /Foo >>", true, TrueType},
      {"<< /Type /Font /Subtype /Type2 /BaseFont /Foo >>", true, UnknowType},
      {"<< /Type /Font /Subtype (Type1) >>", true, UnknowType},
  };
  for (const Case& c : cases) {
    Doc d(FontFile(c.dict));
    auto font = Make(d);
    ASSERT_EQ(font != nullptr, c.made) << c.dict;
    if (font) EXPECT_EQ(font->FontType(), c.kind) << c.dict;
  }
  EXPECT_EQ(TgtPDFont::MakeFont(nullptr, nullptr, nullptr, "F1"), nullptr);
}

// The descriptor's edge cases, one handmade font each.
TEST(PDFont, FontDescriptor) {
  using Check = std::function<void(TgtPD8bitFont&)>;
  struct Case {
    const char* what;
    std::vector<std::string> objects;
    Check check;
  };
  const std::string ff2 = " /FontFile2 6 0 R";
  auto descriptor = [](const std::string& entries) { return "<< /Type /FontDescriptor " + entries + " >>"; };
  const Case cases[] = {
      {"no descriptor: serif flags",
       FontFile("<< /Type /Font /Subtype /Type1 /BaseFont /Foo >>"),
       [](TgtPD8bitFont& f) {
         EXPECT_EQ(f.Flags(), 2);
         EXPECT_TRUE(f.IsSerif());
         EXPECT_EQ(f.EmbeddingType(), 0);
       }},
      {"ForceBold and Nonsymbolic",
       FontFile("<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FontDescriptor 5 0 R >>",
                {descriptor("/Flags 262176")}),
       [](TgtPD8bitFont& f) {
         EXPECT_TRUE(f.IsBold());
         EXPECT_FALSE(f.IsSymbolic());
         EXPECT_FALSE(f.IsItalic());
       }},
      {"subset prefix at 7",
       FontFile("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Foo /FontDescriptor 5 0 R >>",
                {descriptor("/FontName /ABCDEF+Foo" + ff2), kFontFile2}),
       [](TgtPD8bitFont& f) {
         EXPECT_EQ(f.FontType(), TrueType);
         EXPECT_EQ(f.EmbeddingType(), 2);
         EXPECT_EQ(f.EmbeddedFontName(), "ABCDEF+Foo");
       }},
      {"plus at 6", FontFile("<< /Subtype /TrueType /BaseFont /ABCDE+Foo /FontDescriptor 5 0 R >>", {descriptor(ff2), kFontFile2}),
       [](TgtPD8bitFont& f) { EXPECT_EQ(f.EmbeddingType(), 1); }},
      {"plus at 8", FontFile("<< /Subtype /TrueType /BaseFont /ABCDEFG+Foo /FontDescriptor 5 0 R >>", {descriptor(ff2), kFontFile2}),
       [](TgtPD8bitFont& f) { EXPECT_EQ(f.EmbeddingType(), 1); }},
      {"FontFile3 Type1C",
       FontFile("<< /Subtype /Type1 /BaseFont /Foo /FontDescriptor 5 0 R >>",
                {descriptor("/FontFile3 6 0 R"), pagefixture::Stream("/Subtype /Type1C", "cff")}),
       [](TgtPD8bitFont& f) {
         EXPECT_EQ(f.FontType(), Type1C);
         EXPECT_EQ(f.EmbeddedFontObjNumber(), 6);
       }},
      {"FontFile3 OpenType on TrueType",
       FontFile("<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor 5 0 R >>",
                {descriptor("/FontFile3 6 0 R"), pagefixture::Stream("/Subtype /OpenType", "otf")}),
       [](TgtPD8bitFont& f) { EXPECT_EQ(f.FontType(), TrueTypeOT); }},
      {"FontFile3 of unknown subtype: embedded, no program",
       FontFile("<< /Subtype /Type1 /BaseFont /Foo /FontDescriptor 5 0 R >>",
                {descriptor("/FontFile3 6 0 R"), pagefixture::Stream("/Subtype /Weird", "x")}),
       [](TgtPD8bitFont& f) {
         EXPECT_EQ(f.FontType(), Type1);
         EXPECT_EQ(f.EmbeddingType(), 1);
         EXPECT_EQ(f.EmbeddedFontObjNumber(), -1);
         EXPECT_EQ(f.GetEmbeddedFontStream(), nullptr);
       }},
      {"a missing program still counts as embedded",
       FontFile("<< /Subtype /Type1 /BaseFont /Foo /FontDescriptor 5 0 R >>", {descriptor("/FontFile 40 0 R")}),
       [](TgtPD8bitFont& f) {
         EXPECT_EQ(f.EmbeddingType(), 1);
         EXPECT_EQ(f.GetEmbeddedFontStream(), nullptr);
       }},
      {"metrics",
       FontFile("<< /Subtype /Type1 /BaseFont /Foo /FontDescriptor 5 0 R >>",
                {descriptor("/Ascent 0 /Descent 200 /MissingWidth 250.5 /FontBBox [-10 -200 1000 900]")}),
       [](TgtPD8bitFont& f) {
         EXPECT_DOUBLE_EQ(f.Descent(), -0.2);
         EXPECT_DOUBLE_EQ(f.Ascent(), 0.95);  // /Ascent 0 keeps the value set before
         EXPECT_EQ(f.MissingWidth(), 250);    // halves to even
         EXPECT_EQ(f.FontBox()->Top(), -200);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc d(c.objects);
    auto font = Make(d);
    ASSERT_TRUE(font);
    c.check(Simple(font));
  }
}

TEST(PDFont, CompositeKindsTakeTheProgramsKind) {
  Doc d(FontFile("<< /Subtype /CIDFontType0 /BaseFont /Foo /FontDescriptor 5 0 R >>",
                 {"<< /Type /FontDescriptor /FontFile2 6 0 R >>", kFontFile2,
                  "<< /Type /FontDescriptor /FontFile3 8 0 R >>", pagefixture::Stream("/Subtype /OpenType", "o"),
                  "<< /Subtype /CIDFontType0 /BaseFont /Foo /FontDescriptor 7 0 R >>"}));
  TgtPD8bitFont two(&d.doc, CIDType0, "Foo", "F1", d.Object(4), nullptr);
  EXPECT_EQ(two.FontType(), CIDType2);
  TgtPD8bitFont open(&d.doc, CIDType0, "Foo", "F1", d.Object(9), nullptr);
  EXPECT_EQ(open.FontType(), CIDType0COT);
}

TEST(PDFont, FontFileThatIsNoReferenceIsAClearError) {
  for (const char* entry : {"/FontFile 12", "/FontFile2 << >>", "/FontFile3 /Name"}) {
    Doc d(FontFile("<< /Subtype /Type1 /BaseFont /Foo /FontDescriptor 5 0 R >>",
                   {std::string("<< /Type /FontDescriptor ") + entry + " >>"}));
    try {
      Make(d);
      ADD_FAILURE() << entry << " was taken";
    } catch (const rtl::InvalidCast& e) {
      EXPECT_NE(std::string(e.what()).find("not an indirect reference"), std::string::npos) << e.what();
    }
  }
}

TEST(PDFont, EmbeddedProgramIsReadOnceAndKept) {
  Doc d(FontFile("<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor 5 0 R >>",
                 {"<< /Type /FontDescriptor /FontFile2 6 0 R >>", pagefixture::Stream("", "0123456789")}));
  auto font = Make(d);
  rtl::MemoryStream* program = font->GetEmbeddedFontStream();
  ASSERT_TRUE(program);
  EXPECT_EQ(program->Bytes(), "0123456789");
  char buf[4];
  program->ReadBuffer(buf, 4);
  EXPECT_EQ(font->GetEmbeddedFontStream(), program);
  EXPECT_EQ(program->Position(), 4);
}

TEST(PD8bitFont, StandardNamesAndMetrics) {
  struct Case {
    const char* baseFont;
    const char* name;
    const char* drawing;
    double widthA;
  };
  const Case cases[] = {
      {"Helvetica", "Arial", "Arial", 0.667},
      {"Helv", "Helv", "Arial Unicode MS", 0.667},  // a form field's name keeps itself
      {"Symbol", "Symbol,Bold", "Symbol,Bold", 0.722},
      {" Times-Roman ", "TimesNewRoman", "TimesNewRoman", 0.722},
      {"Courier", "CourierNew", "CourierNew", 0.6},
  };
  for (const Case& c : cases) {
    Doc d(FontFile(std::string("<< /Subtype /Type1 /BaseFont /") + c.baseFont + " >>"));
    if (std::string(c.baseFont).front() == ' ')  // a name with blanks around it
      d.Object(4)->SetKeyValue("BaseFont", std::make_unique<TgtPDName>(c.baseFont));
    auto font = Make(d);
    ASSERT_TRUE(font);
    TgtPD8bitFont& f = Simple(font);
    SCOPED_TRACE(c.baseFont);
    EXPECT_EQ(f.Name(), c.name);
    EXPECT_EQ(f.BaseFont(), c.drawing);
    EXPECT_DOUBLE_EQ(f.GetWidth(65), c.widthA);
    if (std::string(c.baseFont) != "Symbol") {
      EXPECT_DOUBLE_EQ(f.GetWidth(20), -0.001);  // StandardEncoding leaves codes 0..31 empty
      EXPECT_EQ(f.EncodingName(), "StandardEncoding");
      EXPECT_TRUE(f.HasEncoding());
    }
  }
}

TEST(PD8bitFont, Encodings) {
  struct Case {
    const char* what;
    std::string dict;
    std::vector<std::string> more;
    std::vector<std::pair<int, const char*>> glyphs;
    const char* encodingName;
  };
  const std::string embeddedTT = "/Subtype /TrueType /BaseFont /Foo /FontDescriptor 5 0 R";
  const std::vector<std::string> program = {"<< /Type /FontDescriptor /Flags 32 /FontFile2 6 0 R >>", kFontFile2};
  const std::string type1 = "/Subtype /Type1 /BaseFont /CMSY10 /FontDescriptor 5 0 R";
  const std::string texArray =
      "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 12 /fi put\ndup 15/bullet put\n"
      "readonly def\ndup 20 /late put\n";
  auto program1 = [](int flags, const std::string& encoding) {
    return std::vector<std::string>{
        "<< /Type /FontDescriptor /Flags " + std::to_string(flags) + " /FontFile 6 0 R >>",
        pagefixture::Stream("", "%!PS-AdobeFont-1.0: CMSY10\n/FontName /CMSY10 def\n" + encoding +
                                    "currentfile eexec\n\x01\x02/Encoding dup 65 /late put\n")};
  };
  const Case cases[] = {
      {"StandardEncoding on embedded TrueType gives WinAnsi",
       "<< " + embeddedTT + " /Encoding /StandardEncoding >>", program, {{0x80, "Euro"}, {0x27, "quotesingle"}},
       "WinAnsiEncoding"},
      {"MacRoman base with differences",
       "<< /Subtype /Type1 /BaseFont /Foo /Encoding << /BaseEncoding /MacRomanEncoding /Differences [32 /space /a "
       "300 /x /y] >> >>",
       {}, {{32, "space"}, {33, "a"}, {34, "quotedbl"}, {0x80, "Adieresis"}}, "CustomEncoding"},
      {"damaged differences", "<< /Subtype /Type1 /BaseFont /Foo /Encoding << /Differences [/a -5 /b (s) 65 /A1 "
       "9999999999999 /c 66] >> >>",
       {}, {{0, "a"}, {65, "A1"}, {66, "B"}}, "CustomEncoding"},
      {"symbolic Type 1 without encoding keeps an empty vector",
       "<< /Subtype /Type1 /BaseFont /Foo /FontDescriptor 5 0 R >>", {"<< /Flags 4 >>"}, {{65, ""}}, ""},
      {"ZapfDingbats", "<< /Subtype /Type1 /BaseFont /ZapfDingbats >>", {}, {{0x34, "a20"}}, "WinAnsiEncoding"},
      // An embedded Type 1 program's own array (TeX fonts): the base when
      // no encoding is named, read from the cleartext up to its "def".
      {"symbolic embedded Type 1: the program's array", "<< " + type1 + " >>", program1(4, texArray),
       {{12, "fi"}, {15, "bullet"}, {20, ""}, {65, ""}}, ""},
      {"nonsymbolic: the array over StandardEncoding, then differences",
       "<< " + type1 + " /Encoding << /Differences [15 /B] >> >>", program1(32, texArray),
       {{12, "fi"}, {15, "B"}, {97, "a"}, {20, ""}}, "CustomEncoding"},
      {"a named base encoding wins over the array", "<< " + type1 + " /Encoding /WinAnsiEncoding >>",
       program1(32, texArray), {{12, ""}, {0x95, "bullet"}}, "WinAnsiEncoding"},
      {"a program on StandardEncoding adds nothing", "<< " + type1 + " >>",
       program1(4, "/Encoding StandardEncoding def\n"), {{65, ""}}, ""},
      {"a program that is no Type 1 text is not read", "<< " + type1 + " >>",
       {"<< /Flags 4 /FontFile 6 0 R >>", pagefixture::Stream("", "\x01\x00" + texArray)}, {{12, ""}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc d(FontFile(c.dict, c.more));
    auto font = Make(d);
    ASSERT_TRUE(font);
    TgtPD8bitFont& f = Simple(font);
    for (const auto& [code, glyph] : c.glyphs) EXPECT_EQ(f.GetGlyphName(code), glyph) << code;
    EXPECT_EQ(f.EncodingName(), c.encodingName);
  }
  Doc d(FontFile("<< /Subtype /Type1 /BaseFont /Foo /Encoding << /BaseEncoding /WinAnsiEncoding /Differences "
                 "[65 /B] >> >>"));
  auto font = Make(d);
  EXPECT_TRUE(Simple(font).HasDifferences());
  EXPECT_EQ(font->BaseEncoding(), "WinAnsiEncoding");

  // One program under a symbolic and a nonsymbolic font dictionary, each
  // made twice (as pages rebuild their fonts): the array is read once per
  // document, the base under it stays each font's own.
  std::vector<std::string> shared = program1(4, texArray);
  shared.push_back("<< /Subtype /Type1 /BaseFont /CMSY10 /FontDescriptor 8 0 R >>");
  shared.push_back("<< /Type /FontDescriptor /Flags 32 /FontFile 6 0 R >>");
  Doc two(FontFile("<< " + type1 + " >>", shared));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto symbolic = Make(two);
    auto plain = TgtPDFont::MakeFont(&two.doc, nullptr, two.Object(7), "F2");
    ASSERT_TRUE(symbolic && plain);
    EXPECT_EQ(Simple(symbolic).GetGlyphName(12), "fi");
    EXPECT_EQ(Simple(symbolic).GetGlyphName(97), "");
    EXPECT_EQ(Simple(plain).GetGlyphName(12), "fi");
    EXPECT_EQ(Simple(plain).GetGlyphName(97), "a");
    EXPECT_EQ(plain->EncodingName(), "StandardEncoding");
  }
}

TEST(PD8bitFont, Widths) {
  struct Case {
    const char* what;
    std::string entries;
    std::vector<std::pair<int, double>> widths;
    bool fixedPitch;
  };
  const std::string desc = " /FontDescriptor 5 0 R";
  const Case cases[] = {
      {"FirstChar without LastChar reads nothing", "/FirstChar 32 /Widths [500 600]", {{32, 0.25}, {33, 0.25}}, true},
      {"neither entry reads code 0 only", "/Widths [500 600]", {{0, 0.5}, {1, 0.25}}, true},
      {"short array", "/FirstChar 65 /LastChar 70 /Widths [500 500]", {{65, 0.5}, {66, 0.5}, {67, 0.25}}, true},
      {"one different width", "/FirstChar 65 /LastChar 67 /Widths [500 500 400]", {{67, 0.4}}, false},
      {"damaged elements keep the missing width", "/FirstChar 65 /LastChar 300 /Widths [/x (y) 700 null]",
       {{65, 0.25}, {67, 0.7}, {68, 0.25}}, false},
      {"out of range first", "/FirstChar -4 /LastChar 1 /Widths [100 200]", {{0, 0.1}, {1, 0.2}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc d(FontFile("<< /Subtype /Type1 /BaseFont /Foo" + desc + " " + c.entries + " >>",
                   {"<< /Type /FontDescriptor /Flags 32 /MissingWidth 250 >>"}));
    auto font = Make(d);
    for (const auto& [code, width] : c.widths) EXPECT_DOUBLE_EQ(font->GetCharWidth(code), width) << code;
    EXPECT_EQ(font->IsFixedWidth(), c.fixedPitch);
  }
  // Without widths and standard metrics: a substitute face by the flags.
  Doc fixed(FontFile("<< /Subtype /TrueType /BaseFont /Foo" + desc + " >>", {"<< /Flags 33 >>"}));
  EXPECT_DOUBLE_EQ(Make(fixed)->GetCharWidth('i'), 0.6);  // Courier
  Doc sans(FontFile("<< /Subtype /TrueType /BaseFont /Foo" + desc + " >>", {"<< /Flags 32 >>"}));
  EXPECT_DOUBLE_EQ(Make(sans)->GetCharWidth('i'), 0.222);  // Helvetica
  Doc serif(FontFile("<< /Subtype /TrueType /BaseFont /Foo-BoldItalic" + desc + " >>",
                     {"<< /Flags 34 /FontName /Foo-BoldItalicMT >>"}));
  EXPECT_DOUBLE_EQ(Make(serif)->GetCharWidth('i'), 0.278);  // Times-BoldItalic, style from the name
}

TEST(PD8bitFont, Type3WidthsAreUnscaledWithTheFontMatrix) {
  Doc d(FontFile("<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FirstChar 65 /LastChar 66 /Widths [50 60] "
                 "/Resources << /ProcSet [/PDF] >> >>"));
  auto font = Make(d);
  EXPECT_DOUBLE_EQ(font->GetCharWidth(65), 50);
  EXPECT_DOUBLE_EQ(font->GetCharWidth(66), 60);
  ASSERT_TRUE(font->FontMatrix());
  EXPECT_DOUBLE_EQ(font->FontMatrix()->M11(), 0.01);
  ASSERT_TRUE(font->GetResources());
  EXPECT_EQ(font->GetResources()->ParentElement(), font.get());
  // A standard font without Type 3 has no matrix of its own.
  Doc helvetica(FontFile("<< /Subtype /Type1 /BaseFont /Helvetica /FontMatrix [2 0 0 2 0 0] >>"));
  EXPECT_EQ(Make(helvetica)->FontMatrix(), nullptr);
}

TEST(PD8bitFont, NextCharacter) {
  auto next = [](TgtPDFont& f, const std::string& text, std::string* glyph = nullptr) {
    int32_t n = 0;
    uint32_t code = 0;
    std::string name;
    double dx = 0, dy = 0, ox = 0, oy = 0;
    EXPECT_EQ(f.GetNextChar(text, 1, n, code, name, dx, dy, ox, oy), 1);
    EXPECT_EQ(n, 1);
    if (glyph) *glyph = name;
    return code;
  };
  std::string glyph;
  // A symbolic Type 1 font whose encoding has no name for the byte.
  Doc symbolic(FontFile("<< /Subtype /Type1 /BaseFont /Foo /FontDescriptor 5 0 R >>", {"<< /Flags 4 >>"}));
  auto s = Make(symbolic);
  EXPECT_EQ(next(*s, "\x41", &glyph), 0x41u);
  EXPECT_EQ(glyph, "");
  // The Symbol font without program: through its own codes.
  Doc symbol(FontFile("<< /Subtype /Type1 /BaseFont /Symbol >>"));
  auto sy = Make(symbol);
  EXPECT_EQ(next(*sy, "a", &glyph), static_cast<uint32_t>('a'));
  EXPECT_EQ(glyph, "alpha");
  // TrueType: Unicode from the names only for non-embedded fonts with an
  // encoding; otherwise the byte.
  Doc plain(FontFile("<< /Subtype /TrueType /BaseFont /Foo /Encoding /WinAnsiEncoding >>"));
  EXPECT_EQ(next(*Make(plain), "\x80"), 0x20ACu);
  Doc embedded(FontFile("<< /Subtype /TrueType /BaseFont /Foo /Encoding /WinAnsiEncoding /FontDescriptor 5 0 R >>",
                        {"<< /Flags 32 /FontFile2 6 0 R >>", kFontFile2}));
  EXPECT_EQ(next(*Make(embedded), "\x80"), 0x80u);
  Doc differences(FontFile("<< /Subtype /TrueType /BaseFont /Foo /Encoding << /Differences [65 /Euro] >> "
                           "/FontDescriptor 5 0 R >>",
                           {"<< /Flags 32 /FontFile2 6 0 R >>", kFontFile2}));
  EXPECT_EQ(next(*Make(differences), "A"), 0x20ACu);
  // Outside the text nothing is produced.
  int32_t n = 5;
  uint32_t code = 0;
  std::string name;
  double dx, dy, ox, oy;
  EXPECT_EQ(s->GetNextChar("ab", 3, n, code, name, dx, dy, ox, oy), 0);
  EXPECT_EQ(n, 0);
}

TEST(PD8bitFont, CloneAndToUnicode) {
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
      "endcodespacerange 1 beginbfchar <41> <263A> endbfchar endcmap end end";
  Doc d(FontFile("<< /Subtype /TrueType /BaseFont /Arial,Bold /ToUnicode 5 0 R >>", {pagefixture::Stream("", cmap)}));
  auto font = Make(d);
  ASSERT_TRUE(font->GetToUnicode());
  EXPECT_EQ(font->GetToUnicode()->LookUpCID(0x41), 0x263A);
  auto copy = Simple(font).Clone();
  EXPECT_EQ(copy->Name(), "Arial,Bold");
  EXPECT_EQ(copy->Tag(), "F1");
  EXPECT_EQ(copy->BaseObject(), font->BaseObject());
  EXPECT_EQ(copy->FontType(), TrueType);
  ASSERT_TRUE(copy->GetToUnicode());
}

TEST(PDResourceFonts, ListLookUpAndAdd) {
  auto objects = pagefixture::OnePage("/Resources << /Font << /F1 4 0 R /f1 5 0 R /F2 6 0 R /F3 7 0 R >> >>");
  objects.push_back("<< /Subtype /Type1 /BaseFont /Helvetica >>");
  objects.push_back("<< /Subtype /TrueType /BaseFont /Courier >>");
  objects.push_back("<< /BaseFont /NoSubtype >>");  // refused by the factory
  objects.push_back("(not a dictionary)");
  objects.push_back("<< /Subtype /Type1 /BaseFont /Times-Roman >>");
  Doc d(objects);
  TgtPDResource* res = d.tree->GetPage(1)->Resource();
  ASSERT_TRUE(res);
  TgtPDFont* upper = res->LookUpFont("F1");
  TgtPDFont* lower = res->LookUpFont("f1");
  ASSERT_TRUE(upper && lower);
  EXPECT_NE(upper, lower);
  EXPECT_EQ(lower->FontType(), TrueType);
  EXPECT_EQ(res->FontCount(), 2);
  EXPECT_EQ(res->LookUpFont("F2"), nullptr);
  EXPECT_EQ(res->GetFont(1), lower);
  EXPECT_EQ(res->GetFont(2), nullptr);
  EXPECT_EQ(res->GetFontByName("CourierNew"), lower);
  EXPECT_EQ(upper->ParentElement(), res);

  // A page's new font resource is listed once and named by reference.
  d.tree->GetPage(1)->AddResource(resFont, "QRFnt1", d.Object(8));
  EXPECT_EQ(res->FontCount(), 3);
  ASSERT_TRUE(res->LookUpFont("QRFnt1"));
  EXPECT_EQ(res->LookUpFont("QRFnt1")->Name(), "TimesNewRoman");
  const TgtPDBaseObject* entry = res->GetSubDictionary(resFont)->LookupRefObj("QRFnt1");
  ASSERT_TRUE(entry && entry->IsIndirectRef());
  EXPECT_EQ(entry->GetObjNumber(), 8);

  // Update lets go of the list; it is read again.
  res->Update();
  EXPECT_EQ(res->FontCount(), 3);

  TgtPDFontList shared;
  res->SetFontResource(&shared);
  EXPECT_EQ(res->FontList(), nullptr);
  res->AddFont(std::make_unique<TgtPD8bitFont>(&d.doc, Type1, "Foo", "X", d.Object(4), res));
  EXPECT_EQ(shared.size(), 1u);
}

TEST(PDResourceFonts, WithoutFontDictionary) {
  Doc d(pagefixture::OnePage("/Resources << /ProcSet [/PDF] >>"));
  TgtPDResource* res = d.tree->GetPage(1)->Resource();
  EXPECT_EQ(res->FontCount(), 0);
  EXPECT_EQ(res->FontList(), nullptr);
  EXPECT_EQ(res->LookUpFont("F1"), nullptr);
}

// The programs' encodings a document keeps are bounded: a file joined from
// thousands of others would otherwise keep one per program it ever read.
TEST(FontProgramCache, KeepsTheNewestEncodingsUpToItsBound) {
  TgtFontProgramCache cache;
  const int32_t n = static_cast<int32_t>(TgtFontProgramCache::kMaxEncodings) + 10;
  for (int32_t i = 1; i <= n; ++i) {
    TgtFontProgramCache::BuiltInEncoding e;
    e.found = true;
    e.names[65] = "A" + std::to_string(i);
    EXPECT_EQ(cache.AddBuiltInEncoding(i, false, std::move(e)).names[65], "A" + std::to_string(i));
  }
  EXPECT_EQ(cache.EncodingCount(), TgtFontProgramCache::kMaxEncodings);
  EXPECT_EQ(cache.FindBuiltInEncoding(10, false), nullptr);
  ASSERT_NE(cache.FindBuiltInEncoding(11, false), nullptr);
  EXPECT_EQ(cache.FindBuiltInEncoding(n, false)->names[65], "A" + std::to_string(n));

  // Adopted entries count against the same bound.
  TgtFontProgramCache other;
  other.AddBuiltInEncoding(n + 1, true, {});
  cache.Adopt(other);
  EXPECT_EQ(cache.EncodingCount(), TgtFontProgramCache::kMaxEncodings);
  EXPECT_NE(cache.FindBuiltInEncoding(n + 1, true), nullptr);
}

}  // namespace
