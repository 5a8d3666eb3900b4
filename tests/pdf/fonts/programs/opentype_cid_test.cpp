// The OpenType-CFF handler on the installed Nimbus Sans, and the CID-keyed
// CFF handler on small font sets built here.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/core/exceptions.h"
#include "pdf/fonts/programs/cff_handler.h"
#include "pdf/fonts/programs/cid_handler.h"
#include "pdf/fonts/programs/font_engine.h"
#include "pdf/fonts/programs/otf_handler.h"
#include "tests/pdf/fonts/programs/cff_fixture.h"
#include "platform/rtl/numbers.h"
#include "tests/support/test_support.h"

namespace {

using cfftest::Int;
using cfftest::T2;
using pdf::TgtFontEncoding;

const char* kOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

bool SameOutline(const pdf::TgtGlyphDrawingData* a, const pdf::TgtGlyphDrawingData* b) {
  if (!a || !b) return a == b;
  if (a->Count() != b->Count()) return false;
  for (int i = 0; i < a->Count(); ++i)
    if (a->GetItem(i).Command != b->GetItem(i).Command || a->GetItem(i).Arguments != b->GetItem(i).Arguments)
      return false;
  return true;
}

// ---- OpenType with CFF outlines ---------------------------------------------------

TEST(OpenTypeCFF, NimbusSansIsTakenHereAndDrawsAsItsBareCFF) {
  const std::string otf = testsupport::ReadFile(kOtf);
  ASSERT_FALSE(otf.empty());
  pdf::TgtFontEngine engine;
  rtl::MemoryStream stream(otf);
  pdf::TgtBaseFontHandler* handler = engine.CreateFontFromStream(&stream);
  auto* h = dynamic_cast<pdf::TgtOTFHandler*>(handler);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->GetFontType(), pdf::TgtFontType::ftTrueType);
  EXPECT_EQ(h->GetAllProperties().size(), 30u);
  EXPECT_EQ(h->GetAllProperties().at(u"FontName"), u"NimbusSans-Regular");
  ASSERT_NE(h->HeadTable(), nullptr);  // the TrueType tables are read too
  EXPECT_EQ(h->HeadTable()->FUnitsPerEm, 1000);
  EXPECT_EQ(h->GetFontName(), u"NimbusSans-Regular");

  rtl::MemoryStream bare(cfftest::CFFTable(otf));
  pdf::TgtType1CFFHandler cff;
  ASSERT_TRUE(cff.Check(&bare));
  int compared = 0;
  for (const auto& [name, bytes] : cff.GetCharStringsDict()) {
    ++compared;
    ASSERT_TRUE(SameOutline(h->GetOutlineForGlyphName(name, 50, 72, TgtFontEncoding::None),
                            cff.GetOutlineForGlyphName(name, 50, 72, TgtFontEncoding::None)))
        << std::string(name.begin(), name.end());
  }
  EXPECT_GT(compared, 800);
  // Codes go through the CFF table's encoding, IDs through its charset.
  EXPECT_TRUE(SameOutline(h->GetOutlineForCharCode(65, 50, 72, TgtFontEncoding::None),
                          cff.GetOutlineForGlyphName(u"A", 50, 72, TgtFontEncoding::None)));
  EXPECT_TRUE(SameOutline(h->GetOutlineForGlyphID(34, 50, 72, TgtFontEncoding::None),
                          cff.GetOutlineForGlyphID(34, 50, 72, TgtFontEncoding::None)));
  EXPECT_EQ(h->GetGlyphIdNameDict(), cff.GetGlyphIdNameDict());
}

TEST(OpenTypeCFF, OtherFontsAreLeftToTheHandlersAfterIt) {
  std::string otf = testsupport::ReadFile(kOtf);
  std::string noCFF = otf;
  noCFF.replace(noCFF.find("CFF "), 4, "CFX ");  // the directory's entry only
  std::string badCFF = otf;
  const size_t entry = badCFF.find("CFF ");
  const auto offset = static_cast<size_t>(static_cast<uint8_t>(badCFF[entry + 8]) << 24 |
                                          static_cast<uint8_t>(badCFF[entry + 9]) << 16 |
                                          static_cast<uint8_t>(badCFF[entry + 10]) << 8 |
                                          static_cast<uint8_t>(badCFF[entry + 11]));
  badCFF[offset] = 2;  // CFF major version 2
  const std::pair<const char*, std::string> cases[] = {
      {"TrueType", testsupport::ReadFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf")},
      {"OTTO without a CFF table", noCFF},
      {"OTTO with CFF data of another version", badCFF},
      {"OTTO directory cut short", otf.substr(0, 40)},
      {"OTTO alone", "OTTO"},
      {"empty", ""},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    rtl::MemoryStream stream(bytes);
    pdf::TgtOTFHandler h;
    EXPECT_FALSE(h.Check(&stream));
    EXPECT_EQ(stream.Position(), 0);
    // The engine goes on; whoever takes the font draws nothing or its glyphs.
    pdf::TgtFontEngine engine;
    if (pdf::TgtBaseFontHandler* other = engine.CreateFontFromStream(&stream)) {
      EXPECT_EQ(dynamic_cast<pdf::TgtOTFHandler*>(other), nullptr);
      try {
        other->GetOutlineForGlyphID(3, 12, 72, TgtFontEncoding::None);
      } catch (const pdf::EPDFProcessor&) {
      }
    }
  }
}

// ---- CID-keyed CFF ----------------------------------------------------------------

std::string Triangle(int x) {
  return T2(x) + T2(0) + "\x15" + T2(400) + T2(0) + T2(-200) + T2(600) + "\x05" + "\x0e";
}

// A CID-keyed set: ROS, the given charset, `glyphs` glyphs of which those
// in `drawn` are triangles, and a String INDEX of 20 entries.
std::string CIDFont(const std::string& charset, int glyphs, std::initializer_list<int> drawn, bool matrix = false) {
  cfftest::FontRecipe f;
  f.names = {"CIDTest"};
  for (int i = 0; i < 20; ++i) f.strings.push_back("String" + std::to_string(i));
  f.topExtra = Int(391) + Int(392) + Int(0) + "\x0c\x1e";
  const std::string half("\x1e\x0a\x00\x05\xff", 5);  // 0.0005
  if (matrix) f.topExtra += half + T2(0) + T2(0) + half + T2(0) + T2(0) + "\x0c\x07";
  f.glyphs.assign(static_cast<size_t>(glyphs), "\x0e");
  for (int g : drawn) f.glyphs[static_cast<size_t>(g)] = Triangle(g);
  f.charset = charset;
  f.withPrivate = false;
  return cfftest::Build(f);
}

std::string Card16(int v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

struct CID {
  rtl::MemoryStream stream;
  pdf::TgtFontEngine engine;
  pdf::TgtCIDFontHandler* h = nullptr;
  explicit CID(const std::string& bytes) : stream(bytes) {
    h = dynamic_cast<pdf::TgtCIDFontHandler*>(engine.CreateFontFromStream(&stream));
  }
};

TEST(CIDKeyedCFF, GlyphsAreNamedByCIDThroughTheCharset) {
  // Format 2 over CIDs 1 to 10000: glyph g is CID g.
  CID font(CIDFont("\x02" + Card16(1) + Card16(9999), 10001, {34, 400, 500}));
  ASSERT_NE(font.h, nullptr);
  auto& h = *font.h;
  EXPECT_EQ(h.GetFontType(), pdf::TgtFontType::ftType1);
  EXPECT_EQ(h.GetFontName(), u"");
  EXPECT_EQ(h.GlyphName(34), u"A");
  EXPECT_EQ(h.GlyphName(391), u"String0");
  EXPECT_EQ(h.GlyphName(410), u"String19");
  EXPECT_EQ(h.GlyphName(411), u"");
  const auto* a = h.GetOutlineForGlyphID(34, 50, 72, TgtFontEncoding::None);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->Empty());
  EXPECT_FLOAT_EQ(static_cast<float>(a->GetItem(0).Arguments[0]), 34 * 50 / 1000.0f);  // glyph 34's triangle
  EXPECT_EQ(h.GetOutlineForGlyphID(34, 12, 96, TgtFontEncoding::None), a);  // cached by name
  EXPECT_FALSE(h.GetOutlineForGlyphID(400, 50, 72, TgtFontEncoding::None)->Empty());
  EXPECT_EQ(h.GetOutlineForGlyphID(411, 50, 72, TgtFontEncoding::None), nullptr);
  EXPECT_EQ(h.GetOutlineForGlyphID(500, 50, 72, TgtFontEncoding::None), nullptr);
  EXPECT_THROW(h.GetOutlineForGlyphID(34, 12.5f, 72, TgtFontEncoding::None), pdf::EPDFProcessor);
  // Standard encoding: code 65 has SID 34, the glyph of CID 34.
  EXPECT_EQ(h.GetOutlineForCharCode(65, 50, 72, TgtFontEncoding::None), a);
  const auto props = h.GetAllProperties();
  EXPECT_EQ(props, (pdf::TgtFontProperties{{u"Glyph Count", rtl::IntToStr(h.NumGlyphs())},
                                           {u"FontName", u"CIDTest"},
                                           {u"Units_per_em", u"1000"}}));
  EXPECT_EQ(h.GetGlyphIdNameDict().at(34), u"A");
  EXPECT_EQ(h.GetSupportedEncodings(), std::vector<TgtFontEncoding>{TgtFontEncoding::None});

  h.Close();
  EXPECT_EQ(h.GetOutlineForGlyphName(u"A", 50, 72, TgtFontEncoding::None), a);  // given outlines stay
  EXPECT_THROW(h.GetOutlineForGlyphID(400, 50, 72, TgtFontEncoding::None), pdf::EPDFProcessor);
  EXPECT_THROW(h.GetAllProperties(), pdf::EPDFProcessor);
}

TEST(CIDKeyedCFF, Format0CharsetNamesGlyphsWithoutAString) {
  CID font(CIDFont(std::string(1, '\0') + Card16(34) + Card16(500), 3, {2}, true));
  ASSERT_NE(font.h, nullptr);
  EXPECT_EQ(font.h->GlyphName(500), u"glyph500");
  const auto* d = font.h->GetOutlineForGlyphID(500, 50, 72, TgtFontEncoding::None);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->Empty());
  // A FontMatrix of 0.0005 makes 2000 units: glyph 2's triangle starts at x 2.
  EXPECT_EQ(font.h->Units_per_em(), 2000);
  EXPECT_FLOAT_EQ(static_cast<float>(d->GetItem(0).Arguments[0]), 2 * 50 / 2000.0f);
}

TEST(CIDKeyedCFF, GlyphsUseTheirFontDictsSubroutinesAndMatrix) {
  // CID 34 calls local subroutine 0 of Font DICT 0, whose FontMatrix makes
  // 2000 units per em; FDSelect, FDArray, the Private DICT and the Subrs
  // follow the charset.
  const std::string half("\x1e\x0a\x00\x05\xff", 5);  // 0.0005
  const std::string fontDictMatrix = half + T2(0) + T2(0) + half + T2(0) + T2(0) + "\x0c\x07";
  // The Top DICT's offsets are five-byte operands: its size, and so where
  // the set ends, does not depend on their values.
  auto set = [&](int32_t at) {
    cfftest::FontRecipe f;
    f.topExtra = Int(391) + Int(392) + Int(0) + "\x0c\x1e" + Int(at + 8) + "\x0c\x24" + Int(at) + "\x0c\x25";
    f.glyphs = {"\x0e", T2(-107) + "\x0a" + "\x0e"};
    f.charset = "\x02" + Card16(34) + Card16(0);
    f.withPrivate = false;
    return cfftest::Build(f);
  };
  const auto at = static_cast<int32_t>(set(0).size());
  const std::string fontDict = fontDictMatrix + Int(6) + Int(0) + "\x12";
  const int32_t priv = at + 8 + static_cast<int32_t>(cfftest::Index({fontDict}).size());
  std::string program = set(at);
  program += std::string("\x03", 1) + Card16(1) + Card16(0) + std::string(1, '\0') + Card16(2);  // FDSelect
  program += cfftest::Index({fontDictMatrix + Int(6) + Int(priv) + "\x12"});                   // FDArray
  program += Int(6) + "\x13";                                                                   // Private: Subrs
  program += cfftest::Index({Triangle(7).substr(0, Triangle(7).size() - 1) + "\x0b"});
  CID font(program);
  ASSERT_NE(font.h, nullptr);
  const auto* d = font.h->GetOutlineForGlyphID(34, 50, 72, TgtFontEncoding::None);
  ASSERT_NE(d, nullptr);
  ASSERT_FALSE(d->Empty());
  EXPECT_FLOAT_EQ(static_cast<float>(d->GetItem(0).Arguments[0]), 7 * 50 / 2000.0f);
}

TEST(CIDKeyedCFF, NameKeyedSetsAreDrawnWithTheirLocalSubroutines) {
  cfftest::FontRecipe f;
  f.glyphs = {"\x0e", T2(-107) + "\x0a" + "\x0e"};  // glyph 1 calls local subroutine 0
  f.localSubrs = {Triangle(7).substr(0, Triangle(7).size() - 1) + "\x0b"};
  const std::string program = cfftest::Build(f);
  rtl::MemoryStream s1(program), s2(program);
  pdf::TgtCIDFontHandler cid;
  pdf::TgtType1CFFHandler cff;
  ASSERT_TRUE(cid.Check(&s1));
  ASSERT_TRUE(cff.Check(&s2));
  const auto* d = cid.GetOutlineForGlyphName(u"space", 50, 72, TgtFontEncoding::None);
  EXPECT_FALSE(d->Empty());
  EXPECT_TRUE(SameOutline(d, cff.GetOutlineForGlyphName(u"space", 50, 72, TgtFontEncoding::None)));
}

TEST(CIDKeyedCFF, DataThatIsNoCFFIsRefused) {
  const std::string good = CIDFont("\x02" + Card16(1) + Card16(9), 11, {1});
  std::string v2 = good, wideOffsets = good, smallHeader = good;
  v2[0] = 2;
  wideOffsets[3] = 5;
  smallHeader[2] = 3;
  for (const std::string& bytes : {std::string(), std::string("\x01\x00", 2), v2, wideOffsets, smallHeader}) {
    rtl::MemoryStream stream(bytes);
    pdf::TgtCIDFontHandler h;
    EXPECT_FALSE(h.Check(&stream));
  }
  // Cut anywhere, a set is refused, raises, or draws: never more.
  for (size_t n = 4; n < good.size(); n += 7) {
    rtl::MemoryStream stream(good.substr(0, n));
    pdf::TgtCIDFontHandler h;
    try {
      if (h.Check(&stream)) h.GetOutlineForGlyphID(1, 12, 72, TgtFontEncoding::None);
    } catch (const pdf::EPDFProcessor&) {
    }
  }
}

}  // namespace
