#include "pdfwriter/variant/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "docengine/settings.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "platform/gdi/truetype.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/pdfwriter/variant/test_engine.h"
#include "tests/support/test_support.h"

// A namespace of their own: the suites of this folder compile as one unit.
namespace variant::font_tests {
namespace {

using pdfwriter::TgtABCWidth;
using pdfwriter::TgtGlyphInfoList;
using pdfwriter::test_helpers::Dictionary;
using pdfwriter::test_helpers::Output;
using pdfwriter::test_helpers::Q;
using pdfwriter::test_helpers::StreamData;
using testsupport::Inflate;

const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::u16string kMarhaba = u"\u0645\u0631\u062D\u0628\u0627";  // five letters that join

graphics::Font MakeFont(const char16_t* name, int size = 12, graphics::FontStyles style = {}) {
  graphics::Font f;
  f.SetName(name);
  f.SetSize(size);
  f.SetStyle(style);
  return f;
}

// Glyph ids with their advances in pixels at 1000 points.
TgtGlyphInfoList Glyphs(const std::vector<std::pair<uint16_t, int32_t>>& glyphs) {
  TgtGlyphInfoList list;
  for (const auto& [id, advance] : glyphs) list.emplace_back(id, advance, TgtABCWidth{}, 0, u"DejaVu Sans");
  return list;
}

// A font program opened by FreeType from memory; the bytes must outlive it.
class Face {
 public:
  explicit Face(const std::string& bytes) {
    ok_ = FT_Init_FreeType(&lib_) == 0 &&
          FT_New_Memory_Face(lib_, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                             0, &face_) == 0;
  }
  ~Face() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  bool ok() const { return ok_; }
  FT_Face get() const { return face_; }
  uint16_t Glyph(char16_t c) const { return static_cast<uint16_t>(FT_Get_Char_Index(face_, c)); }
  // Outline points with components resolved; -1 when the glyph fails to load.
  int Points(FT_UInt glyph) const {
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return -1;
    return face_->glyph->outline.n_points;
  }
  // Component glyph ids of a composite; empty for a simple outline.
  std::vector<FT_UInt> Components(FT_UInt glyph) const {
    std::vector<FT_UInt> out;
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) ||
        face_->glyph->format != FT_GLYPH_FORMAT_COMPOSITE)
      return out;
    for (FT_UInt k = 0; k < face_->glyph->num_subglyphs; ++k) {
      FT_Int index = 0, arg1 = 0, arg2 = 0;
      FT_UInt flags = 0;
      FT_Matrix m;
      FT_Get_SubGlyph_Info(face_->glyph, k, &index, &flags, &arg1, &arg2, &m);
      out.push_back(static_cast<FT_UInt>(index));
    }
    return out;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

// The second writer on a letter page in pixels, with its font table in reach.
class Engine : public TgtPDFEngine {
 public:
  using pdfwriter::TgtCustomPDFEngine::FindOrAddFont;

  explicit Engine(const std::filesystem::path& dir) : path_(dir / "fonts.pdf") {
    test_engine::UseTestPage(*this, 816, 1056);
    SetFileName(rtl::FromUtf8((dir / "fonts").string()));
  }
  TgtPDFFont& FontAt(int k) { return *FFontTable.at(k); }
  std::string Finish() {
    EndDoc();
    return testsupport::ReadFile(path_);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The number in "key n 0 R" of an object's text; -1 when the key is absent.
int Reference(const std::string& object, const std::string& key) {
  const size_t at = object.find(key + " ");
  return at == std::string::npos ? -1 : std::stoi(object.substr(at + key.size() + 1));
}

TEST(VariantFonts, BaseNames) {
  using graphics::FontStyle;
  struct Case { const char16_t* face; graphics::FontStyles style; const char* base; };
  for (const Case& c : {Case{u"Arial", FontStyle::fsBold | FontStyle::fsItalic, "Arial,BoldItalic"},
                        Case{u"Arial", FontStyle::fsItalic, "Arial,Italic"},
                        Case{u"Times New Roman", {}, "TimesNewRoman"},
                        Case{u"Symbol", FontStyle::fsBold | FontStyle::fsItalic, "Symbol"}})
    EXPECT_EQ(TgtPDFFont(MakeFont(c.face, 12, c.style), 5, false, false, true).BaseFont(), c.base);
}

TEST(VariantFonts, SimpleSubsetRecordsTheGlyphsOfItsCharacters) {
  const std::string file = testsupport::ReadFile(kLiberationSans);
  Face face(file);
  ASSERT_TRUE(face.ok());
  TgtPDFFont font(MakeFont(u"Liberation Sans"), 5, false, true, true);
  font.AddUsedCharacters(u"   ");
  EXPECT_TRUE(font.UsedGlyphs().empty());  // blanks never count
  font.AddUsedCharacters(u"Hello  ");
  font.AddUsedCharacters(u"lol");
  const std::set<uint16_t> used(font.UsedGlyphs().begin(), font.UsedGlyphs().end());
  EXPECT_EQ(font.UsedGlyphs().size(), used.size());
  EXPECT_EQ(used, (std::set<uint16_t>{face.Glyph('H'), face.Glyph('e'), face.Glyph('l'), face.Glyph('o')}));

  // Without subsetting nothing is recorded.
  TgtPDFFont whole(MakeFont(u"Liberation Sans"), 6, false, false, true);
  whole.AddUsedCharacters(u"Hello");
  EXPECT_TRUE(whole.UsedGlyphs().empty());
}

TEST(VariantFonts, FixedPitchMaximumWidth) {
  // 576 until measured; without subsetting, the width of a blank (600/1000 em).
  for (const auto& [subset, width] : {std::pair{true, 576}, std::pair{false, 600}}) {
    TgtPDFFont font(MakeFont(u"Liberation Mono"), 5, false, subset, true);
    EXPECT_TRUE(font.FontInfo().FfiIsFixedPitch);
    EXPECT_EQ(font.FontInfo().FfiMaxWidth, width) << subset;
  }
}

TEST(VariantFonts, CompositeWidthsAndToUnicodeTexts) {
  TgtPDFFont font(MakeFont(u"DejaVu Sans"), 5, true, true, true);
  // 963 and 741 px at 1000 pt are 722.25 and 555.75 pt.
  font.AddUsedGlyphs(u"A\u00E9", Glyphs({{36, 963}, {68, 741}}), false, {0, 1});
  const std::string cid = font.GetCIDFontDictionary("9 0 R", "<41>", "<49>");
  EXPECT_NE(cid.find("/W [36[722]68[556]]"), std::string::npos) << cid;
  EXPECT_EQ(font.GetCMap(),
            "/CIDInit /ProcSet findresource begin\r\n"
            "12 dict begin\r\n"
            "begincmap\r\n"
            "/CIDSystemInfo\r\n"
            "<</Registry(Adobe)/Ordering(UCS)/Supplement 0>> def\r\n"
            "/CMapName /Adobe-Identity-UCS def\r\n"
            "/CMapType 2 def\r\n"
            "1 begincodespacerange\r\n"
            "<0024><0044>\r\n"
            "endcodespacerange\r\n"
            "2 beginbfrange\r\n"
            "<0024><0024><0041>\r\n"
            "<0044><0044><00E9>\r\n"
            "endbfrange\r\n"
            "endcmap\r\n"
            "CMapName currentdict /CMap defineresource pop\r\n"
            "end end");
}

TEST(VariantFonts, SubsetProgramKeepsUsedGlyphsInPlace) {
  TgtPDFFont font(MakeFont(u"DejaVu Sans"), 5, true, true, true);
  const std::string whole = font.GetFontFile2();
  ASSERT_EQ(whole, testsupport::ReadFile(kDejaVuSans));
  Face original(whole);
  ASSERT_TRUE(original.ok());
  const FT_UInt last = static_cast<FT_UInt>(original.get()->num_glyphs - 1);
  // A composite whose component is a composite itself.
  FT_UInt nested = 0, inner = 0;
  for (FT_UInt g = 1; g < last && nested == 0; ++g)
    for (FT_UInt c : original.Components(g))
      if (!original.Components(c).empty()) {
        nested = g;
        inner = c;
        break;
      }
  ASSERT_NE(nested, 0u);
  const FT_UInt h = original.Glyph('H'), z = original.Glyph('Z');
  font.AddUsedGlyphs(u"Hxy", Glyphs({{static_cast<uint16_t>(h), 900},
                                     {static_cast<uint16_t>(nested), 900},
                                     {static_cast<uint16_t>(last), 900}}),
                     false, {0, 1, 2});

  const std::string subset = font.GetFontFile2Subset();
  ASSERT_LT(subset.size(), whole.size() / 4);
  EXPECT_EQ(gdi::TableChecksum(subset), 0xB1B0AFBAu);
  Face sub(subset);
  ASSERT_TRUE(sub.ok());
  EXPECT_EQ(sub.get()->num_glyphs, original.get()->num_glyphs);
  for (FT_UInt g : {h, nested, inner, last}) {
    EXPECT_GT(original.Points(g), 0) << g;
    EXPECT_EQ(sub.Points(g), original.Points(g)) << g;
  }
  for (FT_UInt g : original.Components(inner)) EXPECT_EQ(sub.Points(g), original.Points(g)) << g;
  EXPECT_EQ(sub.Points(z), 0);

  // The kept tables in the face's order, each at the end of the one before,
  // padded to four bytes.
  std::vector<std::string> order;
  for (const auto& r : gdi::ReadTableDirectory(whole, 0))
    if (std::string("cmap cvt  fpgm glyf head hhea hmtx loca maxp prep").find(r.tag) != std::string::npos)
      order.push_back(r.tag);
  const auto records = gdi::ReadTableDirectory(subset, 0);
  ASSERT_EQ(records.size(), order.size());
  uint32_t next = static_cast<uint32_t>(12 + 16 * records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].tag, order[i]);
    EXPECT_EQ(records[i].offset, next) << records[i].tag;
    next += (records[i].length + 3) & ~3u;
  }
  EXPECT_EQ(next, subset.size());
}

TEST(VariantFonts, FontTableKeepsFacesApartBySizeAndKind) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine(dir);
  engine.Compression().SetEnabled(false);
  engine.BeginDoc();
  const int arial12 = engine.FindOrAddFont(MakeFont(u"Arial", 12));
  const int arial14 = engine.FindOrAddFont(MakeFont(u"Arial", 14));
  const int composite = engine.FindOrAddFont(MakeFont(u"Arial", 12), true);
  EXPECT_EQ(engine.FindOrAddFont(MakeFont(u"Arial", 12)), arial12);
  EXPECT_EQ(std::set<int>({arial12, arial14, composite}).size(), 3u);
  std::map<int, int32_t> numbers;  // the table is gone after EndDoc
  for (int k : {arial12, arial14, composite}) numbers[k] = engine.FontAt(k).FontInfo().FfiFontObjRef;
  const std::string pdf = engine.Finish();

  EXPECT_EQ(std::set<int32_t>({numbers[arial12], numbers[arial14], numbers[composite]}).size(), 3u);
  for (int k : {arial12, arial14})
    EXPECT_NE(Dictionary(pdf, numbers[k]).find("/Name /F" + std::to_string(k) + "/"), std::string::npos);
  // The composite font never met a glyph: its ToUnicode stream is empty.
  const std::string type0 = Dictionary(pdf, numbers[composite]);
  ASSERT_NE(type0.find("/Name/F" + std::to_string(composite) + "/"), std::string::npos) << type0;
  const int toUnicode = Reference(type0, "/ToUnicode");
  EXPECT_EQ(StreamData(pdf, toUnicode), "");
  const std::string head = Dictionary(pdf, toUnicode);
  const size_t length = head.find("/Length\r\n");
  ASSERT_NE(length, std::string::npos) << head;
  EXPECT_EQ(Dictionary(pdf, std::stoi(head.substr(length + 9))), "0\r\n");
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(engine.path())), 0);
}

// One line of text through the second writer, read back by the tools.
TEST(VariantFonts, EmbeddedFontsReadBackInTheTools) {
  struct Case {
    const char* what;
    std::u16string text;
    TgtTTFontEmbedding embedding;
    bool compress;
    bool encrypt;
    const char* fontsLine;  // pdffonts: name, type, encoding, emb sub uni
  };
  const Case cases[] = {
      {"simple subset", u"Hello", etfSubset, true, false,
       "QRLSUB+Arial                         TrueType          WinAnsi          yes yes no "},
      {"simple subset stored", u"Hello", etfSubset, false, false,
       "QRLSUB+Arial                         TrueType          WinAnsi          yes yes no "},
      {"simple whole stored", u"Hello", etfFull, false, false,
       "Arial                                TrueType          WinAnsi          yes no  no "},
      {"composite", kMarhaba, etfSubset, true, false,
       "QRLSUB+DejaVuSans                    CID TrueType      Identity-H       yes yes yes"},
      {"composite stored, nothing embedded otherwise", kMarhaba, etfNone, false, false,
       "QRLSUB+DejaVuSans                    CID TrueType      Identity-H       yes yes yes"},
      {"composite encrypted", kMarhaba, etfSubset, true, true,
       "QRLSUB+DejaVuSans                    CID TrueType      Identity-H       yes yes yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dir = testsupport::MakeTempDir();
    Engine engine(dir);
    engine.Preferences().SetEmbedTrueTypeFonts(c.embedding);
    engine.Compression().SetEnabled(c.compress);
    if (c.encrypt) {
      engine.Encryption().SetEnabled(true);
      engine.Encryption().SetOwnerPassword("o");
    }
    engine.BeginDoc();
    engine.Font().SetName(u"Arial");
    engine.Font().SetSize(12);
    engine.TextOut(100, 100, c.text);
    const std::string pdf = engine.Finish();
    const std::string file = Q(engine.path());

    EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + file), 0) << Output("qpdf --check " + file);
    const std::string fonts = Output("pdffonts " + file);
    EXPECT_NE(fonts.find(c.fontsLine), std::string::npos) << fonts;
    const std::string text = Output("pdftotext " + file + " -", false);
    EXPECT_NE(text.find(rtl::ToUtf8(c.text)), std::string::npos) << text;
    if (!c.encrypt) {
      const std::string content = c.compress ? Inflate(StreamData(pdf, 7)) : StreamData(pdf, 7);
      EXPECT_EQ(pdfwriter::test_helpers::Count(content, " Tf\r\n"), 1u) << content;
      EXPECT_NE(content.find("/F0 12 Tf\r\n"), std::string::npos) << content;
    }

    // The font program: /Length1 is its size before the filter, if any.
    const int descriptor = pdfwriter::test_helpers::ObjectHolding(pdf, "/FontDescriptor/FontName/") +
                           pdfwriter::test_helpers::ObjectHolding(pdf, "/Type /FontDescriptor/");
    const int program = Reference(Dictionary(pdf, descriptor), "/FontFile2");
    ASSERT_GT(program, 0);
    const bool composite = c.text != u"Hello";
    const std::string described = Dictionary(pdf, descriptor);
    EXPECT_NE(described.find(composite ? "/FontBBox [" : "/FontBBox["), std::string::npos) << described;
    if (!composite) {
      EXPECT_NE(described.find("/StemH 78/StemV 78/"), std::string::npos) << described;
      // 224 widths of codes 32 to 255 in points, unrounded: Arial's blank is 370 px at 1000 pt.
      const std::string font = Dictionary(pdf, pdfwriter::test_helpers::ObjectHolding(pdf, "/Subtype /TrueType"));
      const size_t from = font.find("/FirstChar 32/LastChar 255/Widths [") + 35;
      const std::string widths = font.substr(from, font.find(']', from) - from);
      EXPECT_EQ(widths.substr(0, 6), "277.5 ");
      EXPECT_EQ(std::count(widths.begin(), widths.end(), ' '), 223);
    }

    // Stored, the dictionary is the compressed one's less its filter entry.
    const std::string head = Dictionary(pdf, program);
    const std::string data = StreamData(pdf, program);
    const std::string tail = c.compress ? " 0 R/Filter/FlateDecode\r\n>>\r\n" : " 0 R\r\n>>\r\n";
    EXPECT_EQ(head.substr(std::min(head.size(), head.find(" 0 R"))), tail) << head;
    if (!c.compress) {
      EXPECT_EQ(pdf.find("/Filter"), std::string::npos);
    }
    if (!c.encrypt) {
      const std::string bytes = c.compress ? Inflate(data) : data;
      EXPECT_EQ(bytes.substr(0, 4), std::string("\0\1\0\0", 4));
      const std::string start = "<<\r\n/Length1 " + std::to_string(bytes.size()) + "/Length\r\n";
      EXPECT_EQ(head.substr(0, start.size()), start) << head;
    }
    if (c.encrypt) {
      const std::string descendant = pdf.substr(pdf.find("/Subtype/CIDFontType2"), 300);
      EXPECT_EQ(descendant.find("/Registry<41646F6265>"), std::string::npos) << descendant;
    }
  }
}

}  // namespace
}  // namespace variant::font_tests
