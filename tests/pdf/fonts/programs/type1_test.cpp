// The Type 1 handler: the installed Nimbus Sans in both of its Type 1 forms
// judged by FreeType, and small programs built here for the cleartext
// rules, the encodings, the private part and damaged data.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/core/exceptions.h"
#include "pdf/fonts/programs/font_engine.h"
#include "pdf/fonts/programs/type1_handler.h"
#include "tests/pdf/fonts/programs/freetype_oracle.h"
#include "tests/support/test_support.h"

namespace {

using pdf::TgtType1PFBHandler;

const char* kT1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const char* kPFB = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";

// ---- building programs --------------------------------------------------------

std::string Encrypt(const std::string& plain, uint16_t r) {
  std::string out(plain.size(), '\0');
  for (size_t i = 0; i < plain.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(static_cast<uint8_t>(plain[i]) ^ (r >> 8));
    out[i] = static_cast<char>(c);
    r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
  }
  return out;
}

// Type 1 charstring numbers and operators.
std::string N(int v) {
  if (v >= -107 && v <= 107) return std::string(1, static_cast<char>(v + 139));
  if (v >= 108 && v <= 1131) return {static_cast<char>((v - 108) / 256 + 247), static_cast<char>((v - 108) % 256)};
  if (v <= -108 && v >= -1131) return {static_cast<char>((-v - 108) / 256 + 251), static_cast<char>((-v - 108) % 256)};
  std::string out(1, '\xff');
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(static_cast<uint32_t>(v) >> s));
  return out;
}
const std::string kHsbw = "\x0d", kRMoveTo = "\x15", kRLineTo = "\x05", kClosePath = "\x09", kEndChar = "\x0e",
                  kCallSubr = "\x0a", kReturn = "\x0b";

// A triangle whose first corner is (x, 0).
std::string Triangle(int x) {
  return N(0) + N(500) + kHsbw + N(x) + N(0) + kRMoveTo + N(400) + N(0) + kRLineTo + N(-200) + N(600) + kRLineTo +
         kClosePath + kEndChar;
}

struct Program {
  std::string cleartext = "%!PS-AdobeFont-1.0: Example-Regular 001.000\n"
                          "/FontName /Example-Regular def\n"
                          "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
                          "/Encoding StandardEncoding def\n";
  std::string privateHead = "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}def\n";
  std::vector<std::pair<int, std::string>> subrs;  // index as written, plain charstring
  std::vector<std::pair<std::string, std::string>> glyphs{{".notdef", N(0) + N(500) + kHsbw + kEndChar},
                                                           {"A", Triangle(50)}};
  std::string secondSubrs;  // written after the Subrs array
  int lenIV = 4;
  bool hex = false;
  size_t cut = std::string::npos;  // the encrypted part cut after this many bytes

  std::string Charstring(const std::string& plain) const {
    return lenIV < 0 ? plain : Encrypt(std::string(static_cast<size_t>(lenIV), 'x') + plain, 4330);
  }
  std::string Private() const {
    std::string p = "abcd" + privateHead;
    if (lenIV != 4) p += "/lenIV " + std::to_string(lenIV) + " def\n";
    if (!subrs.empty()) {
      p += "/Subrs " + std::to_string(subrs.size()) + " array\n";
      for (const auto& [index, plain] : subrs) {
        const std::string bytes = Charstring(plain);
        p += "dup " + std::to_string(index) + " " + std::to_string(bytes.size()) + " RD " + bytes + " NP\n";
      }
      p += "ND\n" + secondSubrs;
    }
    p += "2 index /CharStrings " + std::to_string(glyphs.size()) + " dict dup begin\n";
    for (const auto& [name, plain] : glyphs) {
      const std::string bytes = Charstring(plain);
      p += "/" + name + " " + std::to_string(bytes.size()) + " RD " + bytes + " ND\n";
    }
    p += "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile closefile\n";
    return p;
  }
  std::string Encrypted() const {
    std::string e = Encrypt(Private(), 55665);
    if (cut != std::string::npos) e.resize(std::min(cut, e.size()));
    if (!hex) return e;
    static const char* digits = "0123456789abcdef";
    std::string h;
    for (size_t i = 0; i < e.size(); ++i) {
      h += digits[static_cast<uint8_t>(e[i]) >> 4];
      h += digits[static_cast<uint8_t>(e[i]) & 15];
      if (i % 32 == 31) h += '\n';
    }
    return h;
  }
  std::string Trailer() const { return "\n" + std::string(64, '0') + "\ncleartomark\n"; }
  // The layout of a PDF /FontFile: cleartext, then the eexec part.
  std::string Pfa() const { return cleartext + "currentfile eexec\n" + Encrypted() + Trailer(); }
  // Segmented, the binary part in `parts` segments.
  std::string Pfb(int parts = 1) const {
    auto segment = [](int type, const std::string& data) {
      std::string s{'\x80', static_cast<char>(type)};
      for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(data.size() >> (8 * i)));
      return s + data;
    };
    const std::string e = Encrypted();
    std::string out = segment(1, cleartext + "currentfile eexec\r");
    const size_t step = (e.size() + static_cast<size_t>(parts) - 1) / static_cast<size_t>(parts);
    for (size_t at = 0; at < e.size(); at += step) out += segment(2, e.substr(at, step));
    return out + segment(1, Trailer()) + std::string("\x80\x03", 2);
  }
};

struct Loaded {
  rtl::MemoryStream stream;
  TgtType1PFBHandler handler;
  bool accepted;
  explicit Loaded(const std::string& bytes) : stream(bytes), accepted(handler.Check(&stream)) {}
};

// The points of an outline's figures that draw something, y up.
std::vector<std::pair<double, double>> Points(const pdf::TgtGlyphDrawingData* d) {
  std::vector<std::pair<double, double>> out;
  if (!d) return out;
  for (const auto& f : pdf::WalkGlyphOutline(*d)) {
    if (f.segments.empty()) continue;
    out.push_back({f.start.x, -f.start.y});
    for (const auto& s : f.segments) out.push_back({s.end.x, -s.end.y});
  }
  return out;
}

// ---- the installed font, judged by FreeType -------------------------------------

TEST(Type1Oracle, BothFormsOfNimbusSansMatchFreeType) {
  for (const char* path : {kT1, kPFB}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string program = testsupport::ReadFile(path);
    pdf::TgtFontEngine engine;
    rtl::MemoryStream stream(program);
    pdf::TgtBaseFontHandler* handler = engine.CreateFontFromStream(&stream);
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(dynamic_cast<TgtType1PFBHandler*>(handler), nullptr);
    EXPECT_EQ(handler->GetFontType(), pdf::TgtFontType::ftType1);
    const fonttest::OracleResult r = fonttest::CompareCFFWithFreeType(program, *handler);
    ASSERT_TRUE(r.opened);
    EXPECT_GT(r.compared, 800);
    EXPECT_EQ(r.unloaded, 0);
    EXPECT_EQ(r.failed, 0);
    for (const auto& f : r.failures) ADD_FAILURE() << f;
  }
}

TEST(Type1Handler, NamedEncodingLooksUpTheStandardCharacterTable) {
  Loaded t1(testsupport::ReadFile(kT1));
  ASSERT_TRUE(t1.accepted);
  auto& h = t1.handler;
  EXPECT_EQ(h.FontEncodingTypeVa(), u"StandardEncoding");
  const std::pair<int, const char16_t*> cases[] = {{65, u"A"}, {234, u"OE"}, {168, u"currency"}, {-1, u"Aacute"}};
  for (const auto& [code, name] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(h.GetGlyphName(code), name);
    const auto* byCode = h.GetOutlineForCharCode(code, 50, 72, pdf::TgtFontEncoding::None);
    ASSERT_NE(byCode, nullptr);
    EXPECT_FALSE(byCode->Empty());
    EXPECT_EQ(byCode, h.GetOutlineForGlyphName(name, 50, 72, pdf::TgtFontEncoding::None));
  }
  EXPECT_EQ(h.GetGlyphID(u"A"), u"65");
  EXPECT_EQ(h.GetGlyphID(u"Aacute"), u"-1");
  EXPECT_EQ(h.GetGlyphID(u"no-such-glyph"), u"-1");
  // A code without a standard name draws nothing.
  EXPECT_EQ(h.GetOutlineForCharCode(1, 50, 72, pdf::TgtFontEncoding::None), nullptr);
  const auto& dict = h.GetGlyphIdNameDict();
  EXPECT_EQ(dict.at(65), u"A");
  EXPECT_EQ(dict.at(-1), u"Aacute");
  EXPECT_EQ(h.GetNumGlyph(), static_cast<int32_t>(dict.size()));
  // The first request of a name is kept whatever the size.
  EXPECT_EQ(h.GetOutlineForGlyphName(u"A", 12, 96, pdf::TgtFontEncoding::None),
            h.GetOutlineForGlyphName(u"A", 50, 72, pdf::TgtFontEncoding::None));
  EXPECT_EQ(h.Units_per_em(), 1000);
  EXPECT_EQ(h.FontnameVa(), u"/NimbusSans-Regular");
  EXPECT_EQ(h.FontFullNameVa(), u"Nimbus Sans");
  EXPECT_EQ(h.FontBBoxVa(), u"-210, -299, 1032, 1075");
  EXPECT_EQ(h.GetSupportedEncodings(), std::vector<pdf::TgtFontEncoding>{pdf::TgtFontEncoding::None});
}

// ---- the cleartext rules ----------------------------------------------------------

TEST(Type1Handler, RecognisesItsTwoFormsOnly) {
  Program p;
  const std::pair<std::string, bool> cases[] = {
      {p.Pfa(), true},
      {p.Pfb(), true},
      {"%!FontType1-1.0: Example 001\n" + p.Pfa().substr(p.Pfa().find('\n') + 1), true},
      {"%!PS-Adobe-3.0 Resource-Font\n" + p.Pfa().substr(p.Pfa().find('\n') + 1), false},
      {std::string("\x80\x02\0\0\0\0", 6), false},
      {"", false},
  };
  for (const auto& [bytes, accepted] : cases) {
    SCOPED_TRACE(bytes.substr(0, 30));
    EXPECT_EQ(Loaded(bytes).accepted, accepted);
  }
}

TEST(Type1Handler, CleartextValuesAreReadAsTheirLinesGiveThem) {
  Program p;
  p.cleartext = "%!PS-AdobeFont-1.0: Example-Regular 001.000\n"
                "/FontInfo 9 dict dup begin\n"
                "/version (001.000) readonly def\n"
                "/Notice (Sample notice text) readonly def\n"
                "/FullName (Example Regular) readonly def\n"
                "/Weight (Regular) readonly def\n"
                "/ItalicAngle -12 def\n"
                "/isFixedPitch false def\n"
                "/UnderlinePosition -100 readonly def\n"
                "/UnderlineThickness 50 def\n"
                "end readonly def\n"
                "/FontName /Example-Regular def\n"
                "/PaintType 0 def\n"
                "/FontType 1 def\n"
                "/FontBBox {-168 -218 1000 898} readonly def\n"
                "/FontMatrix [0.0005 0 0 0.0005 0 0] readonly def\n"
                "/Encoding StandardEncoding def\n";
  Loaded l(p.Pfa());
  ASSERT_TRUE(l.accepted);
  auto& h = l.handler;
  const auto info = h.GetAllProperties();
  EXPECT_EQ(info.at(u"Notice"), u"(Sample notice text)");
  EXPECT_EQ(h.FontVersionVa(), u"001.000");
  EXPECT_EQ(h.FontItalicAngleVa(), u"-12");
  EXPECT_EQ(h.FontUnderlinePositionVa(), u"-100");
  EXPECT_EQ(h.GetUnderlineThickness(), u"50");
  EXPECT_EQ(h.FontisFixedVa(), u"false");
  EXPECT_EQ(h.FontWeightVa(), u"Regular");
  EXPECT_EQ(h.FontPaintTypeVa(), u"0");
  EXPECT_EQ(h.FontTypeVa(), u"1");
  EXPECT_EQ(h.FontnameVa(), u"/Example-Regular");
  EXPECT_EQ(h.FontBBoxVa(), u"-168, -218, 1000, 898");
  EXPECT_EQ(h.Fontascender(), u"898");
  EXPECT_EQ(h.Fontdescender(), u"-218");
  EXPECT_EQ(h.Units_per_em(), 2000);
  EXPECT_EQ(h.FontUniqueIDVa(), u"Key not Found");
  // The private part was read past /PaintType: the glyph draws, in 2000 units.
  EXPECT_EQ(Points(h.GetOutlineForGlyphName(u"A", 1000, 72, pdf::TgtFontEncoding::None)).at(0),
            (std::pair<double, double>{25, 0}));

  // Missing entries answer their fixed texts.
  Program bare;
  bare.cleartext = "%!FontType1-1.0: Bare\n/FullName (Bare Font) def\n/Encoding StandardEncoding def\n";
  Loaded b(bare.Pfa());
  ASSERT_TRUE(b.accepted);
  EXPECT_EQ(b.handler.FontnameVa(), u"/Bare Font");
  EXPECT_EQ(b.handler.FontItalicAngleVa(), u"key not found");
  EXPECT_EQ(b.handler.FontBBoxVa(), u"Key not Found");
  EXPECT_EQ(b.handler.Fontascender(), u" ");
  EXPECT_EQ(b.handler.Units_per_em(), 1000);
  EXPECT_EQ(b.handler.GetSupportedEncodings(), std::vector<pdf::TgtFontEncoding>{pdf::TgtFontEncoding::None});
}

TEST(Type1Handler, ExplicitEncodingMapsItsCodes) {
  Program p;
  p.cleartext = "%!PS-AdobeFont-1.0: Example\n"
                "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
                "/Encoding 256 array\n"
                "0 1 255 {1 index exch /.notdef put} for\n"
                "dup 32/space put\n"
                "dup 65 /A put\n"
                "dup 8#101 /B put\n"
                "dup 66 /A put\n"
                "dup 67 /C put readonly def\n"
                "currentdict end\n";
  p.glyphs.push_back({"space", N(0) + N(250) + kHsbw + kEndChar});
  Loaded l(p.Pfa());
  ASSERT_TRUE(l.accepted);
  auto& h = l.handler;
  // 8#101 is not read as a code: it repeats 65, which keeps its name.
  const pdf::TgtGlyphIdNameDict expected{{32, u"space"}, {65, u"A"}, {66, u"A"}, {67, u"C"}};
  EXPECT_EQ(h.GetGlyphIdNameDict(), expected);
  EXPECT_EQ(h.GetGlyphName(32), u"space");
  EXPECT_EQ(h.GetGlyphName(33), u"");
  EXPECT_EQ(h.GetGlyphID(u"A"), u"66");  // the last code of the name
  EXPECT_EQ(h.GetGlyphID(u"Z"), u"");
  EXPECT_EQ(h.GetSupportedEncodings(), std::vector<pdf::TgtFontEncoding>{pdf::TgtFontEncoding::Standard});
  EXPECT_FALSE(h.GetOutlineForCharCode(65, 50, 72, pdf::TgtFontEncoding::None)->Empty());
  // A glyph the encoding names but the font lacks has an empty outline.
  EXPECT_TRUE(h.GetOutlineForCharCode(67, 50, 72, pdf::TgtFontEncoding::None)->Empty());
}

TEST(Type1Handler, EncryptedPartInEveryLayout) {
  Program p;
  Program hex = p;
  hex.hex = true;
  Program crlf = p;
  crlf.cleartext += "currentdict end\r\n";
  std::string crlfPfa = crlf.Pfa();
  crlfPfa.replace(crlfPfa.find("eexec\n"), 6, "eexec\r\n");
  const std::pair<const char*, std::string> cases[] = {
      {"binary", p.Pfa()},         {"hexadecimal", hex.Pfa()}, {"pfb", p.Pfb()},
      {"pfb in three binary segments", p.Pfb(3)}, {"eexec line ended by CR LF", crlfPfa},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    Loaded l(bytes);
    ASSERT_TRUE(l.accepted);
    EXPECT_EQ(l.handler.GetCharStringsDict().size(), 2u);
    EXPECT_EQ(Points(l.handler.GetOutlineForCharCode(65, 1000, 72, pdf::TgtFontEncoding::None)),
              (std::vector<std::pair<double, double>>{{50, 0}, {450, 0}, {250, 600}, {50, 0}}));
  }
}

TEST(Type1Handler, SubrsLandInIndexOrderAndLenIVIsHonoured) {
  // Each subroutine draws a line of its own length, so the calls show which
  // entry sits at which position.
  auto line = [](int dx) { return N(dx) + N(0) + kRLineTo + kReturn; };
  const std::string glyph = N(0) + N(500) + kHsbw + N(0) + N(0) + kRMoveTo + N(0) + kCallSubr + N(1) + kCallSubr +
                            N(2) + kCallSubr + N(3) + kCallSubr + kClosePath + kEndChar;
  for (int lenIV : {4, 0, -1}) {
    SCOPED_TRACE(lenIV);
    Program p;
    p.lenIV = lenIV;
    // A long subroutine too: entries of any length are read whole.
    std::string longLine;
    for (int i = 0; i < 400; ++i) longLine += N(1) + N(0) + kRLineTo;
    p.subrs = {{0, line(10)}, {1, line(20)}, {2, longLine + kReturn}, {7, line(40)}};
    p.glyphs.push_back({"B", glyph});
    Loaded l(p.Pfa());
    ASSERT_TRUE(l.accepted);
    ASSERT_EQ(l.handler.Subrs().size(), 4u);
    const auto pts = Points(l.handler.GetOutlineForGlyphName(u"B", 1000, 72, pdf::TgtFontEncoding::None));
    ASSERT_EQ(pts.size(), 405u);
    EXPECT_NEAR(pts[2].first, 10 + 20, 1e-3);
    EXPECT_NEAR(pts[403].first, 10 + 20 + 400 + 40, 1e-3);  // index 7, read fourth, is entry 3
    EXPECT_NEAR(pts.back().first, 0, 1e-3);                 // closed back to the start
  }
}

TEST(Type1Handler, OnlyTheFirstSubrsArrayCounts) {
  // Fonts with the "hires" idiom define a second array for other devices.
  Program p;
  p.subrs = {{0, N(10) + N(0) + kRLineTo + kReturn}};
  const std::string other = p.Charstring(N(99) + N(0) + kRLineTo + kReturn);
  p.secondSubrs = "/Subrs 1 array\ndup 0 " + std::to_string(other.size()) + " RD " + other + " NP\nND\n";
  p.glyphs.push_back({"B", N(0) + N(500) + kHsbw + N(0) + N(0) + kRMoveTo + N(0) + kCallSubr + kClosePath + kEndChar});
  Loaded l(p.Pfa());
  ASSERT_TRUE(l.accepted);
  EXPECT_EQ(l.handler.Subrs().size(), 1u);
  EXPECT_EQ(Points(l.handler.GetOutlineForGlyphName(u"B", 1000, 72, pdf::TgtFontEncoding::None)).at(1),
            (std::pair<double, double>{10, 0}));
}

TEST(Type1Handler, AFontMatrixThatSlantsIsApplied) {
  Program p;
  p.cleartext.replace(p.cleartext.find("[0.001 0 0 0.001 0 0]"), 21, "[0.001 0 0.0005 0.001 0 0]");
  Loaded l(p.Pfa());
  ASSERT_TRUE(l.accepted);
  const auto pts = Points(l.handler.GetOutlineForGlyphName(u"A", 1000, 72, pdf::TgtFontEncoding::None));
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_NEAR(pts[2].first, 250 + 300, 1e-3);  // the apex, 600 up, leans 300 right
  EXPECT_NEAR(pts[2].second, 600, 1e-3);
}

// ---- damaged programs -------------------------------------------------------------

TEST(Type1Handler, DamagedProgramsFailCleanly) {
  Program p;
  Program cut = p;
  cut.cut = 150;  // inside the CharStrings
  const std::string pfb = p.Pfb();
  const std::pair<const char*, std::string> cases[] = {
      {"truncated pfb", pfb.substr(0, pfb.size() / 2)},
      {"pfb segment header cut", pfb.substr(0, 3)},
      {"encrypted part cut", cut.Pfa()},
      {"no eexec part", p.cleartext},
      {"bad FontBBox", "%!FontType1\n/FontBBox {0 0} def\n"},
      {"duplicate key", "%!FontType1\n/FontName /A def\n/FontName /B def\n"},
      {"bad encoding code", "%!FontType1\n/Encoding 256 array\ndup x1 /A put\nreadonly def\n"},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    try {
      Loaded l(bytes);
      if (!l.accepted) continue;
      for (int code : {0, 65, 66, -1})
        if (const auto* d = l.handler.GetOutlineForCharCode(code, 12, 72, pdf::TgtFontEncoding::None)) d->Count();
      l.handler.GetAllProperties();
    } catch (const pdf::EPDFProcessor&) {
    }
  }
  // A CharStrings length past the end of the data takes what is there.
  Program past = p;
  const std::string body = past.Private();
  std::string plain = body;
  const size_t at = plain.find("/A ");
  const size_t len = plain.find(' ', at + 3);
  plain.replace(at + 3, len - at - 3, "99999");
  const std::string lyingFont = past.cleartext + "currentfile eexec\n" + Encrypt(plain, 55665);
  Loaded l(lyingFont);
  ASSERT_TRUE(l.accepted);
  EXPECT_NO_THROW(l.handler.GetOutlineForGlyphName(u"A", 12, 72, pdf::TgtFontEncoding::None));
}

TEST(Type1Handler, CloseDropsTheTablesButKeepsGivenOutlines) {
  Loaded l(Program().Pfa());
  ASSERT_TRUE(l.accepted);
  const auto* a = l.handler.GetOutlineForGlyphName(u"A", 12, 72, pdf::TgtFontEncoding::None);
  l.handler.Close();
  EXPECT_EQ(l.handler.GetOutlineForGlyphName(u"A", 12, 72, pdf::TgtFontEncoding::None), a);
  EXPECT_TRUE(l.handler.GetCharStringsDict().empty());
  EXPECT_EQ(l.handler.GetGlyphName(65), u"");
}

}  // namespace
