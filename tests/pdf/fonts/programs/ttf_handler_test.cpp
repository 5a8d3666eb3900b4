#include "pdf/fonts/programs/ttf_handler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/rtl/unicode.h"
#include "tests/pdf/fonts/programs/font_builder.h"

namespace {

using namespace pdf;
using namespace fonttest;
using C = TgtGlyphDrawingCommand;

const std::string kSquare = SimpleGlyph({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}});

// A handler over its own copy of the program.
struct Font {
  explicit Font(std::string program) : stream(std::move(program)) {}
  rtl::MemoryStream stream;
  TgtFontEngine engine;
  TgtTTFHandler* Open() { return dynamic_cast<TgtTTFHandler*>(engine.CreateFontFromStream(&stream)); }
};

std::vector<C> Commands(const TgtGlyphDrawingData* d) {
  std::vector<C> out;
  for (int i = 0; d && i < d->Count(); ++i) out.push_back(d->GetItem(i).Command);
  return out;
}

TEST(TrueTypeHandler, RecognisesADirectoryNamingAKnownTable) {
  const struct {
    std::vector<std::string> tags;
    bool accepted;
  } cases[] = {
      {{"OS/2", "cvt "}, false},
      {{"OS/2", "cvt ", "name"}, true},
      {{"Head"}, false},  // tags are case-sensitive
      {{"maxp"}, true},
  };
  for (const auto& c : cases) {
    FontBuilder b;
    for (const auto& tag : c.tags) b.Table(tag, tag == "maxp" ? Maxp(0) : tag == "name" ? U16(0) + U16(0) + U16(6) : std::string(100, '\0'));
    Font f(b.Build());
    EXPECT_EQ(f.Open() != nullptr, c.accepted) << c.tags.back();
    EXPECT_EQ(f.stream.Position(), 0);
  }
  // A directory that ends the stream right after its last entry is rejected.
  const std::string bare = U32(0x00010000) + U16(1) + U16(0) + U16(0) + U16(0) + "head" + U32(0) + U32(28) + U32(54);
  Font f(bare);
  EXPECT_EQ(f.Open(), nullptr);
  EXPECT_EQ(f.engine.HandlerCount(), 0);
  Font empty("");
  EXPECT_EQ(empty.Open(), nullptr);
  EXPECT_EQ(empty.engine.HandlerCount(), 0);
}

TEST(TrueTypeHandler, SimpleContoursBecomeLinesAndExactCubics) {
  const struct {
    const char* name;
    Contour contour;
    std::vector<C> commands;
  } cases[] = {
      {"square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
       {C::otClosePath, C::otLineTo, C::otLineTo, C::otLineTo, C::otClosePath, C::otAddShape}},
      {"ends at its start", {{0, 0}, {100, 0}, {100, 100}, {0, 0}},
       {C::otClosePath, C::otLineTo, C::otLineTo, C::otLineTo, C::otAddShape}},
      {"on off off on", {{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}},
       {C::otClosePath, C::otCurveTo, C::otCurveTo, C::otClosePath, C::otAddShape}},
      {"ends off the outline", {{0, 0}, {100, 0}, {100, 100, false}},
       {C::otClosePath, C::otLineTo, C::otCurveTo, C::otClosePath, C::otAddShape}},
      {"ends with two off-curve points", {{0, 0}, {100, 0, false}, {100, 100, false}},
       {C::otClosePath, C::otCurveTo, C::otCurveTo, C::otClosePath, C::otAddShape}},
      {"one off-curve point", {{50, 50, false}}, {C::otAddShape}},
  };
  for (const auto& c : cases) {
    Font f(FontBuilder().Glyphs({kSquare, SimpleGlyph({c.contour})}).Build());
    TgtTTFHandler* h = f.Open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Commands(h->GetOutlineForGlyphID(1, 50, 72, TgtFontEncoding::None)), c.commands) << c.name;
  }
}

TEST(TrueTypeHandler, CurvesKeepTheQuadraticShape) {
  // on (0,0), off (0,100), off (100,100), on (100,0) at 1000 units, size 50: 0.05 per unit.
  Font f(FontBuilder().Glyphs({kSquare, SimpleGlyph({{{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}}})}).Build());
  const TgtGlyphDrawingData* d = f.Open()->GetOutlineForGlyphID(1, 50, 72, TgtFontEncoding::None);
  ASSERT_NE(d, nullptr);
  const auto& first = d->GetItem(1).Arguments;  // (0,0) -> midpoint (2.5,-5) around (0,-5)
  const double expect1[8] = {0, 0, 0, -10.0 / 3, 2.5 / 3, -5, 2.5, -5};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(first[static_cast<size_t>(i)], expect1[i], 1e-6) << i;
  const auto& second = d->GetItem(2).Arguments;  // midpoint -> (5,0) around (5,-5)
  const double expect2[8] = {2.5, -5, 2.5 + 5.0 / 3, -5, 5, -10.0 / 3, 5, 0};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(second[static_cast<size_t>(i)], expect2[i], 1e-6) << i;

  // A contour that ends off the outline curves back from its last on-curve point.
  Font g(FontBuilder().Glyphs({kSquare, SimpleGlyph({{{0, 0}, {100, 0}, {100, 100, false}}})}).Build());
  const auto& back = g.Open()->GetOutlineForGlyphID(1, 50, 72, TgtFontEncoding::None)->GetItem(2).Arguments;
  EXPECT_DOUBLE_EQ(back[0], 5);
  EXPECT_DOUBLE_EQ(back[1], 0);
  EXPECT_DOUBLE_EQ(back[6], 0);
  EXPECT_DOUBLE_EQ(back[7], 0);

  // A contour that starts off the outline starts at its last point.
  Font h(FontBuilder().Glyphs({kSquare, SimpleGlyph({{{100, 100, false}, {0, 0}, {100, 0}}})}).Build());
  const TgtOutlinePath path = WalkGlyphOutline(*h.Open()->GetOutlineForGlyphID(1, 50, 72, TgtFontEncoding::None));
  ASSERT_EQ(path.size(), 1u);
  EXPECT_DOUBLE_EQ(path[0].start.x, 5);
  EXPECT_DOUBLE_EQ(path[0].start.y, 0);
}

TEST(TrueTypeHandler, ScalesFontUnitsToDeviceUnitsWithYDown) {
  Font f(FontBuilder().Glyphs({kSquare, SimpleGlyph({{{100, 700}, {200, 700}, {200, 800}}})}).Build());
  TgtTTFHandler* h = f.Open();
  const auto& a = h->GetOutlineForGlyphID(1, 50, 72, TgtFontEncoding::None)->GetItem(1).Arguments;
  EXPECT_DOUBLE_EQ(a[0], 5);
  EXPECT_DOUBLE_EQ(a[1], -35);
  const auto& b = h->GetOutlineForGlyphID(1, 10, 144, TgtFontEncoding::None)->GetItem(1).Arguments;
  EXPECT_DOUBLE_EQ(b[0], 2);
  EXPECT_DOUBLE_EQ(b[1], -14);
}

TEST(TrueTypeHandler, CompositesCarryTheirTransforms) {
  const struct {
    const char* name;
    Component part;
    std::array<double, 6> matrix;
  } cases[] = {
      {"offset", {1, 100, 200}, {1, 0, 0, 1, 5, -10}},
      {"scale 0x2000", {1, 0, 0, 0x0008, {0x2000}}, {0.5, 0, 0, 0.5, 0, 0}},
      {"x and y scale, 0xC000", {1, 0, 0, 0x0040, {0x4000, -0x4000}}, {1, 0, 0, -1, 0, 0}},
      {"two by two, y down", {1, 0, 0, 0x0080, {0, 0x4000, -0x4000, 0}}, {0, -1, 1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Font f(FontBuilder().Glyphs({kSquare, kSquare, CompositeGlyph({c.part})}).Build());
    const TgtGlyphDrawingData* d = f.Open()->GetOutlineForGlyphID(2, 50, 72, TgtFontEncoding::None);
    ASSERT_NE(d, nullptr) << c.name;
    EXPECT_EQ(Commands(d), (std::vector<C>{C::otTransform, C::otClosePath, C::otLineTo, C::otLineTo, C::otLineTo,
                                           C::otClosePath, C::otAddShape}))
        << c.name;
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(d->GetItem(0).Arguments[static_cast<size_t>(i)], c.matrix[i]) << c.name;
  }
}

TEST(TrueTypeHandler, NestedCompositesPlaceEveryComponent) {
  // Glyph 3 puts glyph 2 at (100, 0); glyph 2 puts the square at (0, 0) and at (200, 0).
  Font f(FontBuilder()
             .Glyphs({kSquare, kSquare, CompositeGlyph({{1, 0, 0}, {1, 200, 0}}), CompositeGlyph({{2, 100, 0}})})
             .Build());
  TgtTTFHandler* h = f.Open();
  const TgtOutlinePath path = WalkGlyphOutline(*h->GetOutlineForGlyphID(3, 50, 72, TgtFontEncoding::None));
  ASSERT_EQ(path.size(), 2u);
  EXPECT_DOUBLE_EQ(path[0].start.x, 5);
  EXPECT_DOUBLE_EQ(path[1].start.x, 15);
  // The components were cached in their component form; the composite is served again as it was.
  EXPECT_EQ(h->GetOutlineForGlyphID(3, 50, 72, TgtFontEncoding::None),
            h->GetOutlineForGlyphID(3, 50, 72, TgtFontEncoding::None));
  EXPECT_NE(h->GetOutlineForGlyphID(3, 50, 72, TgtFontEncoding::None), h->GetOutlineForGlyphID(3, 40, 72, TgtFontEncoding::None));
}

TEST(TrueTypeHandler, CopiesOfOutlinesOwnTheirInstructions) {
  const std::string nested =
      FontBuilder().Glyphs({kSquare, kSquare, CompositeGlyph({{1, 0, 0}, {1, 200, 0}}), CompositeGlyph({{2, 100, 0}})}).Build();
  std::vector<TgtGlyphDrawingInstruction> expected;
  TgtGlyphDrawingData assigned;
  std::optional<TgtGlyphDrawingData> constructed;
  {
    Font f(nested);
    const TgtGlyphDrawingData* d = f.Open()->GetOutlineForGlyphID(3, 50, 72, TgtFontEncoding::None);
    ASSERT_NE(d, nullptr);
    expected.assign(d->Items().begin(), d->Items().end());
    assigned = *d;
    constructed.emplace(*d);
  }
  // Other handlers take up the memory the closed one gave up.
  for (float size : {7.f, 11.f, 13.f}) {
    Font f(FontBuilder().Glyphs({kSquare, kSquare, CompositeGlyph({{1, 30, 40}, {1, 70, 0}})}).Build());
    for (int32_t glyph : {1, 2}) ASSERT_NE(f.Open()->GetOutlineForGlyphID(glyph, size, 96, TgtFontEncoding::None), nullptr);
  }
  for (const TgtGlyphDrawingData* copy : {&assigned, &*constructed}) {
    ASSERT_EQ(copy->Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < copy->Count(); ++i) {
      EXPECT_EQ(copy->GetItem(i).Command, expected[static_cast<size_t>(i)].Command) << i;
      EXPECT_EQ(copy->GetItem(i).Arguments, expected[static_cast<size_t>(i)].Arguments) << i;
    }
  }
}

TEST(TrueTypeHandler, DamagedGlyphDataGivesNil) {
  std::string cut = kSquare;
  cut.resize(cut.size() - 3);
  const struct {
    const char* name;
    std::vector<std::string> glyphs;
    int depth = 2;
  } cases[] = {
      {"names itself", {kSquare, CompositeGlyph({{1, 0, 0}})}},
      {"two that name each other", {kSquare, CompositeGlyph({{2, 0, 0}}), CompositeGlyph({{1, 0, 0}})}},
      {"nested deeper than maxp allows", {kSquare, kSquare, CompositeGlyph({{1, 0, 0}}), CompositeGlyph({{2, 0, 0}})}, 1},
      {"component without outline", {kSquare, "", CompositeGlyph({{0, 0, 0}, {1, 0, 0}})}},
      {"component beyond the glyphs", {kSquare, CompositeGlyph({{40, 0, 0}})}},
      {"cut coordinates", {kSquare, cut}},
  };
  for (const auto& c : cases) {
    Font f(FontBuilder().Glyphs(c.glyphs, 1000, c.depth).Build());
    TgtTTFHandler* h = f.Open();
    ASSERT_NE(h, nullptr) << c.name;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(h->GetOutlineForGlyphID(static_cast<int32_t>(c.glyphs.size()) - 1, 50, 72, TgtFontEncoding::None), nullptr)
        << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
  }
}

// Opening raises an EPDFProcessor, or the glyph has no outline.
void ExpectNilOrClearError(const std::string& program, int32_t glyph, const char* name) {
  Font f(program);
  try {
    TgtTTFHandler* h = f.Open();
    ASSERT_NE(h, nullptr) << name;
    EXPECT_EQ(h->GetOutlineForGlyphID(glyph, 50, 72, TgtFontEncoding::None), nullptr) << name;
  } catch (const EPDFProcessor&) {
  }
}

TEST(TrueTypeHandler, HostileTablesGiveNilOrAClearError) {
  ExpectNilOrClearError(FontBuilder()
                            .Table("head", Head(1000))
                            .Table("maxp", Maxp(2))
                            .Table("loca", U32(0) + U32(0x7FFFFF00) + U32(0x7FFFFFF0))
                            .Table("glyf", kSquare)
                            .Build(),
                        1, "loca offsets beyond the file");
  ExpectNilOrClearError(FontBuilder().Glyphs({kSquare}, 1000, 2, 65535).Build(), 60000, "numGlyphs 65535");
  ExpectNilOrClearError(FontBuilder().Glyphs({kSquare}, 0).Build(), 0, "unitsPerEm 0");
  // A 'cmap' cut inside its subtable keeps the codes read before the cut.
  std::string cmap = Cmap({{3, 1, Format6(0x41, {1, 1, 1, 1})}});
  cmap.resize(cmap.size() - 4);
  Font f(FontBuilder().Glyphs({kSquare, kSquare}).Table("cmap", cmap).Build());
  TgtTTFHandler* h = f.Open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->GetGlyphID(0x41, TgtFontEncoding::Microsoft_Unicode_BMPonly), 1);
  EXPECT_EQ(h->GetGlyphID(0x44, TgtFontEncoding::Microsoft_Unicode_BMPonly), 0);
}

TEST(TrueTypeHandler, CmapLookups) {
  const std::string symbol = Format6(0xF041, {1});
  Font f(FontBuilder()
             .Glyphs({kSquare, kSquare, kSquare, kSquare})
             .Table("cmap", Cmap({{3, 0, symbol},
                                  {3, 1, Format4({{0x0020, 0xFFFF, 0}, {0x41, 0x42, -0x40}})},
                                  {1, 0, Format6(0x61, {1, 2})},
                                  {1, 0, Format6(0x62, {3})}}))
             .Build());
  TgtTTFHandler* h = f.Open();
  ASSERT_NE(h, nullptr);
  const struct {
    int32_t code;
    TgtFontEncoding encoding;
    int32_t glyph;
  } cases[] = {
      {0x41, TgtFontEncoding::Microsoft_Symbol, 1},  // retried at 0xF041
      {0xF041, TgtFontEncoding::Microsoft_Symbol, 1},
      {0x141, TgtFontEncoding::Microsoft_Symbol, 0},  // no retry above 255
      {0x41, TgtFontEncoding::None, 1},              // the first table's encoding
      {0x30, TgtFontEncoding::Microsoft_Unicode_BMPonly, 0},  // a segment ending at 0xFFFF is skipped
      {0x41, TgtFontEncoding::Microsoft_Unicode_BMPonly, 1},
      {0x42, TgtFontEncoding::Microsoft_Unicode_BMPonly, 2},
      {0x61, TgtFontEncoding::Macintosh_Roman, 1},
      {0x62, TgtFontEncoding::Macintosh_Roman, 3},  // the later table wins
      {0x41, TgtFontEncoding::Unicode_2_0_BMPonly, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(h->GetGlyphID(c.code, c.encoding), c.glyph) << std::hex << c.code << " " << static_cast<int>(c.encoding);
  EXPECT_TRUE(h->IsCharCodeAvailable(0x42, TgtFontEncoding::Microsoft_Unicode_BMPonly));
  EXPECT_EQ(h->GetOutlineForCharCode(0x30, 50, 72, TgtFontEncoding::Microsoft_Unicode_BMPonly), nullptr);
  EXPECT_NE(h->GetOutlineForCharCode(0x41, 50, 72, TgtFontEncoding::Microsoft_Symbol), nullptr);
  EXPECT_EQ(h->GetAllProperties()[u"SupportedEncodings"],
            u"Microsoft_Symbol, Microsoft_Unicode_BMPonly, Macintosh_Roman, Macintosh_Roman");

  Font none(FontBuilder().Glyphs({kSquare, kSquare}).Build());
  TgtTTFHandler* n = none.Open();
  EXPECT_TRUE(n->GetSupportedEncodings().empty());
  EXPECT_EQ(n->GetGlyphID(0x41, TgtFontEncoding::Macintosh_Roman), 0);
  EXPECT_EQ(n->GetOutlineForCharCode(0x41, 50, 72, TgtFontEncoding::Microsoft_Unicode_BMPonly), nullptr);
  EXPECT_THROW(n->GetOutlineForCharCode(0x41, 50, 72, TgtFontEncoding::None), EPDFProcessor);
}

TEST(TrueTypeHandler, CmapFormat2MapsOneAndTwoByteCodes) {
  // Subheader 0 maps the single byte 0x41; subheader 1, for lead byte 0x81,
  // maps 0x8140 and 0x8141 through idRangeOffset into the glyph array.
  std::string keys;
  for (int i = 0; i < 256; ++i) keys += U16(i == 0x81 ? 8 : 0);
  const std::string sub = U16(0x41) + U16(1) + U16(0) + U16(10) + U16(0x40) + U16(2) + U16(1) + U16(4);
  const std::string glyphs = U16(1) + U16(1) + U16(0);
  const std::string format2 = U16(2) + U16(static_cast<uint16_t>(6 + keys.size() + sub.size() + glyphs.size())) + U16(0) + keys + sub + glyphs;
  Font f(FontBuilder().Glyphs({kSquare, kSquare, kSquare, kSquare}).Table("cmap", Cmap({{3, 2, format2}})).Build());
  TgtTTFHandler* h = f.Open();
  ASSERT_NE(h, nullptr);
  const std::pair<int32_t, int32_t> cases[] = {{0x41, 1}, {0x42, 0}, {0x8140, 2}, {0x8141, 0}, {0x8142, 0}, {0x81, 0}};
  for (const auto& [code, glyph] : cases) EXPECT_EQ(h->GetGlyphID(code, TgtFontEncoding::Microsoft_ShiftJIS), glyph) << std::hex << code;
}

TEST(TrueTypeHandler, EncodingIdsOutsideTheMapsAreErrors) {
  for (const auto& [platform, encoding] : {std::pair{1, 32}, {3, 7}, {3, 11}}) {
    Font f(FontBuilder().Glyphs({kSquare}).Table("cmap", Cmap({{static_cast<uint16_t>(platform), static_cast<uint16_t>(encoding), Format6(0, {0})}})).Build());
    EXPECT_THROW(f.Open(), EPDFProcessor) << platform << "," << encoding;
  }
}

std::string NameTable(const std::vector<std::tuple<int, int, int, int, std::string>>& records) {
  std::string head = U16(0) + U16(records.size()) + U16(6 + 12 * records.size()), strings;
  for (const auto& [platform, encoding, language, id, text] : records) {
    head += U16(platform) + U16(encoding) + U16(language) + U16(id) + U16(text.size()) + U16(strings.size());
    strings += text;
  }
  return head + strings;
}

TEST(TrueTypeHandler, NamesGlyphNamesAndProperties) {
  const std::string utf16 = std::string("\0S\0a\0n\0s\0-\0X", 12);
  const std::string post2 = U32(0x20000) + U32(0xFFF48000) + U16(0xFF9C) + U16(50) + U32(1) + std::string(16, '\0') +
                            U16(3) + U16(0) + U16(258) + U16(36) + "\x05" "heart";
  Font f(FontBuilder()
             .Glyphs({kSquare, kSquare, kSquare})
             .Table("name", NameTable({{1, 0, 0, 1, " MacFamily "},
                                       {3, 1, 1028, 1, "\x8B\x42"},
                                       {3, 1, 1028, 4, "noise"},
                                       {3, 1, 1033, 1, "WinFamily"},
                                       {3, 1, 1033, 6, utf16}}))
             .Table("post", post2)
             .Build());
  TgtTTFHandler* h = f.Open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->GetFontName(), u"Sans-X");
  TgtFontProperties p = h->GetAllProperties();
  EXPECT_EQ(p[u"FontFamilyName"], u"MacFamily");  // the 1028 record took the Macintosh text
  EXPECT_EQ(p[u"FullFontName"], u"");             // no Macintosh name 4 to take
  EXPECT_EQ(p[u"PostscriptName"], u"Sans-X");
  EXPECT_EQ(p[u"UnitsPerEm"], u"1000");
  EXPECT_EQ(p[u"BBox- XMin, YMin, XMax, YMax"], u"0,-16,1000,900");
  EXPECT_EQ(p[u"ItalicAngle"], u"-11.5");
  EXPECT_EQ(p[u"UnderlinePosition"], u"-100");
  EXPECT_EQ(p[u"FixedPitch"], u"1");
  EXPECT_EQ(p[u"TableCount"], u"6");
  EXPECT_EQ(p[u"AvailableTables"], u"head\r\nmaxp\r\nloca\r\nglyf\r\nname\r\npost\r\n");
  EXPECT_EQ(p[u"WinAscent"], u"0");  // no OS/2
  EXPECT_EQ(h->GetGlyphIdNameDict().at(1), u"heart");
  EXPECT_EQ(h->GetGlyphID(std::u16string(u"A")), 2);
  EXPECT_EQ(h->GetOutlineForGlyphName(u".notdef", 50, 72, TgtFontEncoding::None), nullptr);
  EXPECT_EQ(h->GetOutlineForGlyphName(u"nothing", 50, 72, TgtFontEncoding::None), nullptr);
  EXPECT_NE(h->GetOutlineForGlyphName(u"heart", 50, 72, TgtFontEncoding::None), nullptr);

  // 'post' 3.0 and no 'post' both name glyphs "Glyph" and the ID.
  for (const std::string& post : {U32(0x30000) + std::string(28, '\0'), std::string()}) {
    FontBuilder b;
    b.Glyphs({kSquare, kSquare, kSquare, kSquare, kSquare, kSquare});
    if (!post.empty()) b.Table("post", post);
    Font g(b.Build());
    EXPECT_EQ(g.Open()->GetGlyphIdNameDict().at(5), u"Glyph5");
  }
}

}  // namespace
