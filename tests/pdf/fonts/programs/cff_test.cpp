// CFF structures and readers, the charstring interpreter in both formats,
// and the CFF handler on small built programs.
#include <gtest/gtest.h>

#include <cmath>

#include "pdf/fonts/programs/cff_data.h"
#include "pdf/fonts/programs/cff_handler.h"
#include "pdf/fonts/programs/type1_glyphs.h"
#include "tests/pdf/fonts/programs/cff_fixture.h"

namespace {

using namespace pdf;
using cfftest::Int;
using cfftest::T2;

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// ---- structures and readers ---------------------------------------------------

TEST(CFFData, OperandsDecodeAsTheFormatSays) {
  const struct {
    std::string bytes;
    float value;
  } cases[] = {
      {B({0x8b}), 0},
      {B({0xf7, 0x00}), 108},
      {B({0xfb, 0x00}), -108},
      {B({0x1c, 0xff, 0xff}), -1},
      {B({0x1d, 0xff, 0xff, 0xff, 0xfe}), -2},
      {B({0x1e, 0xe2, 0xa2, 0x5f}), -2.25f},
      {B({0x1e, 0x0a, 0x14, 0x05, 0x41, 0xc3, 0xff}), 0.140541E-3f},
      {B({0x1f}), 0},  // no operand start: a zero
  };
  for (const auto& c : cases) {
    TgtByteArrayReader reader(c.bytes + B({0x11}));
    const auto entry = TgtCFFHeaderAndIndexReader::ReadEntry(reader);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->FOperands.size(), 1u);
    EXPECT_FLOAT_EQ(entry->FOperands[0], c.value) << testing::PrintToString(c.bytes);
    ASSERT_NE(entry->FOperators, nullptr);
    EXPECT_EQ(entry->FOperators->GetCommandName(), u"Charstrings");
  }
  // Real text that is no number is a conversion error.
  TgtByteArrayReader bad(B({0x1e, 0xaa, 0xff, 0x11}));
  EXPECT_THROW(TgtCFFHeaderAndIndexReader::ReadEntry(bad), ExFontProgram);
}

TEST(CFFData, DictsIndexesAndOperatorKeys) {
  // The later of two equal operators wins; an unregistered one (12 15)
  // leaves an entry nobody finds; operands after the last operator are dropped.
  TgtByteArrayReader reader(B({0x8c, 0x11, 0x8d, 0x11, 0x8e, 0x0c, 0x0f, 0x8f, 0x0c, 0x11, 0x90, 0x91}));
  const auto dict = TgtCFFHeaderAndIndexReader::ReadDictData(reader);
  ASSERT_EQ(dict->FDictEntries.size(), 4u);
  EXPECT_FLOAT_EQ(dict->GetEntry(u"Charstrings")->GetNumberAt(0), 2);
  EXPECT_EQ(dict->FDictEntries[2]->FOperators, nullptr);
  EXPECT_FLOAT_EQ(dict->GetEntry(u"LanguageGroup")->GetNumberAt(0), 4);
  EXPECT_EQ(dict->GetEntry(u"Private"), nullptr);
  EXPECT_EQ(TgtCFFCommands::Table().GetOperator(1217)->GetCommandName(), u"LanguageGroup");
  EXPECT_EQ(TgtCFFCommands::Table().GetOperator(1215), nullptr);
  EXPECT_EQ(TgtCFFCommands::Table().GetOperator(u"Charstrings")->GetCommandValue(), 17);

  // A count-0 INDEX takes two bytes.
  TgtByteArrayReader empty(B({0, 0, 0x55}));
  const auto none = TgtCFFHeaderAndIndexReader::ReadIndexData(empty);
  EXPECT_EQ(empty.GetFilePointer(), 2);
  EXPECT_EQ(none->GetBytes1(0), "");
  EXPECT_THROW(none->GetBytes(0), ExFontProgram);
  TgtByteArrayReader two(cfftest::Index({"ab", "c"}) + "z");
  const auto index = TgtCFFHeaderAndIndexReader::ReadIndexData(two);
  EXPECT_EQ(index->GetBytes(0), "ab");
  EXPECT_EQ(index->GetBytes(1), "c");
  EXPECT_EQ(two.Read(), 'z');
  // A count read past the end of the bytes is an error, not a huge INDEX.
  TgtByteArrayReader cut(B({0x00}));
  EXPECT_THROW(TgtCFFHeaderAndIndexReader::ReadIndexData(cut), ExFontProgram);
  // Data running past the end reads as 0xFF bytes.
  TgtByteArrayReader shortData(B({0, 1, 1, 1, 4, 'a'}));
  EXPECT_EQ(TgtCFFHeaderAndIndexReader::ReadIndexData(shortData)->GetBytes(0), B({'a', 0xff, 0xff}));
}

TEST(CFFData, PredefinedEncodingsCharsetsAndLookups) {
  TgtCFFStandardEncoding standard;
  EXPECT_EQ(standard.GetSID(32), 1);
  EXPECT_EQ(standard.GetSID(0), 0);
  EXPECT_EQ(standard.GetSID(0xe1), 138);  // AE
  TgtCFFExpertEncoding expert;
  EXPECT_EQ(expert.GetSID(31), 0);
  EXPECT_EQ(expert.GetSID(32), 1);
  EXPECT_EQ(expert.GetSID(255), 378);  // Ydieresissmall
  EXPECT_EQ(TgtCFFStandardEncoding(true).GetSID(32), -1);

  TgtCFFISOAdobeCharset iso;
  EXPECT_EQ(iso.GetSIDNamePairs().size(), 228u);
  EXPECT_EQ(iso.GetName(165), u"registered");
  TgtCFFExpertCharset expertSet;
  ASSERT_EQ(expertSet.GetSIDNamePairs().size(), 165u);
  EXPECT_EQ(expertSet.GetSIDNamePairs()[1].FCharsetSID, 229);
  EXPECT_EQ(expertSet.GetSIDNamePairs()[1].FCharsetName, u"exclamsmall");
  TgtCFFExpertSubsetCharset subset;
  ASSERT_EQ(subset.GetSIDNamePairs().size(), 86u);
  EXPECT_EQ(subset.GetSIDNamePairs()[2].FCharsetName, u"dollarsuperior");
  EXPECT_EQ(TgtCFFStandardStrings::GetName(390), u"Semibold");
  EXPECT_EQ(TgtCFFStandardStrings::GetName(379), u"001.000");

  // A code given twice answers the later pair; a name given twice the earlier.
  TgtCFFEncoding e;
  e.Add(65, 3);
  e.Add(65, 4);
  EXPECT_EQ(e.GetSID(65), 4);
  EXPECT_EQ(e.GetSID(66), -1);
  TgtCFFCharset c;
  c.Add(5, u"x");
  c.Add(6, u"x");
  EXPECT_EQ(c.GetSID(u"x"), 5);
  EXPECT_EQ(c.GetName(7), u"");
}

// ---- the interpreter ------------------------------------------------------------

constexpr int kHsbw = 13, kRmoveto = 21, kHlineto = 6, kRlineto = 5, kClosepath = 9, kEndchar = 14, kCallsubr = 10,
              kReturn = 11, kHintmask = 19;

std::string N(std::initializer_list<int> numbers) {
  std::string s;
  for (int v : numbers) s += T2(v);
  return s;
}
std::string Op(int op) { return std::string(1, static_cast<char>(op)); }
std::string Esc(int op) { return B({12, op}); }
const std::string kIV = "\x01\x02\x03\x04";  // the lenIV bytes of Type 1

// The command list as text: "moveto 50 0; lineto 250 100; ...".
std::string Text(const std::vector<float>& coords, const std::vector<TgtCharStringCommand>& commands) {
  std::string out;
  size_t i = 0;
  for (TgtCharStringCommand c : commands) {
    if (!out.empty()) out += "; ";
    const std::u16string name = CharStringCommandText(c);
    out += std::string(name.begin(), name.end());
    const size_t n = c == TgtCharStringCommand::CurveTo ? 6 : c == TgtCharStringCommand::ClosePath ? 0 : 2;
    for (size_t k = 0; k < n && i < coords.size(); ++k, ++i) {
      char buf[32];
      std::snprintf(buf, sizeof buf, " %g", coords[i]);
      out += buf;
    }
  }
  return out;
}

struct Type1Font {
  TgtType1CharStrings charStrings;
  std::vector<std::string> subrs;
  std::string Run(const std::string& glyph = "g") const {
    std::vector<float> coords;
    std::vector<TgtCharStringCommand> commands;
    TgtType1Glyphs g;
    g.GetTwoArrLists(coords, commands, nullptr, nullptr, nullptr, false, &subrs, &charStrings,
                     std::u16string(glyph.begin(), glyph.end()));
    return Text(coords, commands);
  }
};

TEST(CharStrings, Type1DrawingClosepathAndSubroutines) {
  Type1Font f;
  f.charStrings[u"g"] = kIV + N({50, 500}) + Op(kHsbw) + N({0, 100}) + Op(kRmoveto) + N({200}) + Op(kHlineto) +
                        Op(kClosepath) + Op(kClosepath) + Op(kEndchar);
  EXPECT_EQ(f.Run(), "moveto 50 0; moveto 50 100; lineto 250 100; lineto 50 100; closepath");
  // Before hsbw nothing is drawn.
  f.charStrings[u"g"] = kIV + N({0, 100}) + Op(kRmoveto) + N({0, 500}) + Op(kHsbw) + Op(kEndchar);
  EXPECT_EQ(f.Run(), "moveto 0 0; closepath");

  // With 3 Subrs, 5 callsubr calls nothing and leaves 5 for hlineto; 2
  // callsubr splices entry 2 without its lenIV bytes.
  f.subrs = {kIV + Op(kReturn), kIV + Op(kReturn), kIV + N({7, 8}) + Op(kRlineto) + Op(kReturn)};
  f.charStrings[u"g"] = kIV + N({0, 500}) + Op(kHsbw) + N({5}) + Op(kCallsubr) + Op(kHlineto) + N({2}) +
                        Op(kCallsubr) + Op(kEndchar);
  EXPECT_EQ(f.Run(), "moveto 0 0; lineto 5 0; lineto 12 8; closepath");
  // An entry no longer than lenIV calls nothing either.
  f.subrs[2] = kIV;
  EXPECT_EQ(f.Run(), "moveto 0 0; lineto 5 0; closepath");
  // A subroutine that calls itself ends with what was drawn.
  f.subrs[2] = kIV + N({9, 0}) + Op(kRlineto) + N({2}) + Op(kCallsubr);
  const std::string looped = f.Run();
  EXPECT_EQ(looped.rfind("moveto 0 0; lineto 5 0; lineto 14 0; lineto 23 0", 0), 0u) << looped;
}

TEST(CharStrings, Type1FlexThroughOtherSubrsAndSeac) {
  Type1Font f;
  f.subrs = {kIV + N({3, 0}) + Esc(16) + Esc(17) + Esc(17) + Esc(33) + Op(kReturn),
             kIV + N({0, 1}) + Esc(16) + Op(kReturn), kIV + N({0, 2}) + Esc(16) + Op(kReturn)};
  std::string flex = kIV + N({0, 500}) + Op(kHsbw) + N({1}) + Op(kCallsubr);
  for (auto [dx, dy] : {std::pair{100, 0}, {0, 50}, {20, 10}, {30, 0}, {30, 0}, {20, -10}, {0, -50}})
    flex += N({dx, dy}) + Op(kRmoveto) + N({2}) + Op(kCallsubr);
  f.charStrings[u"g"] = flex + N({50, 200, 0, 0}) + Op(kCallsubr) + N({10}) + Op(kHlineto) + Op(kEndchar);
  EXPECT_EQ(f.Run(),
            "moveto 0 0; curveto 100 50 120 60 150 60; curveto 180 60 200 50 200 0; lineto 210 0; closepath");
  // More points than a flex holds are ignored: no curves, no overrun.
  std::string many = kIV + N({0, 500}) + Op(kHsbw) + N({1}) + Op(kCallsubr);
  for (int i = 0; i < 12; ++i) many += N({10, 10}) + Op(kRmoveto) + N({2}) + Op(kCallsubr);
  f.charStrings[u"g"] = many + N({50, 0, 0, 0}) + Op(kCallsubr) + Op(kEndchar);
  EXPECT_EQ(f.Run(), "moveto 0 0; closepath");

  // seac: the base from the composite's origin, the accent from (200, 250).
  f.charStrings[u"A"] = kIV + N({20, 600}) + Op(kHsbw) + N({0, 100}) + Op(kRmoveto) + N({100}) + Op(kHlineto) +
                        Op(kEndchar);
  f.charStrings[u"acute"] = kIV + N({10, 300}) + Op(kHsbw) + N({5, 5}) + Op(kRmoveto) + Op(kEndchar);
  f.charStrings[u"Aacute"] = kIV + N({0, 600}) + Op(kHsbw) + N({0, 200, 250, 65, 194}) + Esc(6) + N({1}) + Op(kHlineto);
  EXPECT_EQ(f.Run("Aacute"),
            "moveto 0 0; moveto 0 0; moveto 20 0; moveto 20 100; lineto 120 100; closepath; moveto 210 250; "
            "moveto 215 255; closepath");
  // A component the font lacks is an error.
  f.charStrings[u"g"] = kIV + N({0, 600}) + Op(kHsbw) + N({0, 0, 0, 66, 194}) + Esc(6);
  EXPECT_THROW(f.Run(), ExFontProgram);
}

struct Type2Font {
  TgtType1CharStrings charStrings;
  std::unique_ptr<TgtCFFIndex> local, global;
  void Subrs(const std::vector<std::string>& entries, bool isLocal = true) {
    TgtByteArrayReader r(cfftest::Index(entries));
    (isLocal ? local : global) = TgtCFFHeaderAndIndexReader::ReadIndexData(r);
  }
  std::string Run(const std::string& charString) {
    charStrings[u"g"] = charString;
    std::vector<float> coords;
    std::vector<TgtCharStringCommand> commands;
    TgtType1Glyphs g;
    g.GetTwoArrLists(coords, commands, global.get(), local.get(), nullptr, true, nullptr, &charStrings, u"g");
    return Text(coords, commands);
  }
};

TEST(CharStrings, Type2NumbersWidthsAndHintMasks) {
  Type2Font f;
  EXPECT_EQ(f.Run(B({255, 0x00, 0x01, 0x80, 0x00, 255, 0xff, 0xff, 0x80, 0x00, kRmoveto})), "moveto 1.5 -0.5");
  EXPECT_EQ(f.Run(N({20, 30, 40}) + Op(kRmoveto) + N({30, 40}) + Op(kRmoveto)), "moveto 30 40; moveto 60 80");
  EXPECT_EQ(f.Run(N({20, 30}) + Op(22) + N({20, 30}) + Op(4)), "moveto 30 0; moveto 30 20");
  // The width on a moveto inside a subroutine is still the width.
  f.Subrs({N({30, 40}) + Op(kRmoveto) + Op(kReturn)});
  EXPECT_EQ(f.Run(N({20, -107}) + Op(kCallsubr) + Op(kEndchar)), "moveto 30 40; closepath");

  // 5 stems take one mask byte, 9 take two; the mask byte 14 would end the glyph.
  const std::string move = N({10, 20}) + Op(kRmoveto) + Op(kEndchar);
  EXPECT_EQ(f.Run(N({0, 1, 2, 3, 4, 5}) + Op(18) + N({0, 1, 2, 3}) + Op(23) + Op(kHintmask) + B({14}) + move),
            "moveto 10 20; closepath");
  EXPECT_EQ(f.Run(N({0, 1, 2, 3, 4, 5}) + Op(18) + N({0, 1, 2, 3}) + Op(23) + N({0, 1, 2, 3, 4, 5, 6, 7}) +
                  Op(kHintmask) + B({14, 14}) + move),
            "moveto 10 20; closepath");
  // More than 100 operands: the surplus is dropped.
  std::string many;
  for (int i = 0; i < 150; ++i) many += N({1});
  const std::string lines = f.Run(many + Op(kRlineto));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ';'), 49) << lines;
}

TEST(CharStrings, Type2SubroutineBiases) {
  const struct {
    int count, operand;
    bool entry0;
  } cases[] = {{1239, -107, true}, {1240, -1131, true}, {1240, -107, false}, {33900, -32768, true}};
  for (const auto& c : cases) {
    std::vector<std::string> entries(static_cast<size_t>(c.count), Op(kReturn));
    entries[0] = N({10, 20}) + Op(kRlineto);
    Type2Font f;
    f.Subrs(entries);
    f.Subrs(entries, false);
    const std::string expect = c.entry0 ? "lineto 10 20; closepath" : "closepath";
    EXPECT_EQ(f.Run(N({c.operand}) + Op(kCallsubr) + Op(kEndchar)), expect) << c.count;
    EXPECT_EQ(f.Run(N({c.operand}) + Op(29) + Op(kEndchar)), expect) << c.count;
  }
  // Beyond the count: nothing is called and the operand stays.
  Type2Font f;
  f.Subrs({Op(kReturn)});
  EXPECT_EQ(f.Run(N({5, 100}) + Op(kCallsubr) + Op(kRlineto)), "lineto 5 100");
  // A subroutine that calls itself ends.
  f.Subrs({N({1, 0}) + Op(kRlineto) + N({-107}) + Op(kCallsubr)});
  const std::string looped = f.Run(N({-107}) + Op(kCallsubr) + Op(kEndchar));
  EXPECT_EQ(std::count(looped.begin(), looped.end(), ';'), 9) << looped;
}

TEST(CharStrings, Type2CurvesFlexAndAccents) {
  Type2Font f;
  EXPECT_EQ(f.Run(N({10, 20, 5, 20, 20, 20, 10}) + Esc(34)),
            "curveto 10 0 30 5 50 5; curveto 70 5 90 0 100 0");
  // flex1: the last operand is dy unless the dx sum is strictly larger.
  EXPECT_EQ(f.Run(N({2, -2, 2, -2, 2, -2, 2, -2, 2, -2, 7}) + Esc(37)),
            "curveto 2 -2 4 -4 6 -6; curveto 8 -8 10 -10 0 -3");
  EXPECT_EQ(f.Run(N({2, -2, 2, -2, 2, -2, 2, -2, 3, -2, 7}) + Esc(37)),
            "curveto 2 -2 4 -4 6 -6; curveto 8 -8 11 -10 18 0");
  EXPECT_EQ(f.Run(N({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 50}) + Esc(35)),
            "curveto 1 2 4 6 9 12; curveto 16 20 25 30 36 42");
  EXPECT_EQ(f.Run(N({1, 2, 3, 4, 5, 6, 7, 8, 9}) + Esc(36)), "curveto 1 2 4 6 9 6; curveto 15 6 22 14 31 0");
  EXPECT_EQ(f.Run(N({10, 20, 30, 40, 50, 60, 70, 80, 5}) + Op(31)),
            "curveto 10 0 30 30 30 70; curveto 30 120 90 190 170 195");
  EXPECT_EQ(f.Run(N({5, 10, 20, 30, 40}) + Op(26)), "curveto 5 10 25 40 25 80");
  EXPECT_EQ(f.Run(N({1, 1, 2, 2, 3, 3, 4, 4}) + Op(24)), "curveto 1 1 3 3 6 6; lineto 10 10");
  EXPECT_EQ(f.Run(N({1, 1, 2, 2, 3, 3, 4, 4}) + Op(25)), "lineto 1 1; curveto 3 3 6 6 10 10");
  EXPECT_EQ(f.Run(N({6, 2}) + Esc(12) + Op(kHlineto)), "lineto 3 0");

  // endchar with five operands: the first is a width, then an accented glyph.
  f.charStrings[u"A"] = N({0, 100}) + Op(kRmoveto) + N({100}) + Op(kHlineto) + Op(kEndchar);
  f.charStrings[u"acute"] = N({5, 5}) + Op(kRmoveto) + Op(kEndchar);
  EXPECT_EQ(f.Run(N({500, 200, 250, 65, 194}) + Op(kEndchar)),
            "closepath; moveto 200 250; moveto 0 100; lineto 100 100; closepath; moveto 205 255; closepath");
  // An accent that is itself: the recursion ends.
  f.charStrings[u"A"] = N({0, 0, 65, 65}) + Op(kEndchar);
  EXPECT_NO_THROW(f.Run(N({0, 0, 65, 194}) + Op(kEndchar)));
}

TEST(CharStrings, GraphicsPathScalesAndFlipsY) {
  using C = TgtCharStringCommand;
  const auto d = TgtType1Glyphs::GetGraphicsPath(u"g", {500, 700, 1000, 0, 1}, 1000, {C::MoveTo, C::LineTo, C::LineTo, C::ClosePath}, 12);
  ASSERT_EQ(d.Count(), 3);  // the lineto with one coordinate left adds nothing
  EXPECT_FLOAT_EQ(static_cast<float>(d.GetItem(0).Arguments[0]), 6);
  EXPECT_FLOAT_EQ(static_cast<float>(d.GetItem(0).Arguments[1]), -8.4f);
  EXPECT_EQ(d.GetItem(1).Command, TgtGlyphDrawingCommand::otLineTo);
  EXPECT_FLOAT_EQ(static_cast<float>(d.GetItem(1).Arguments[2]), 12);
  EXPECT_EQ(d.GetItem(2).Command, TgtGlyphDrawingCommand::otClosePath);
  EXPECT_FLOAT_EQ(static_cast<float>(d.GetItem(2).Arguments[2]), 6);
  EXPECT_THROW(TgtType1Glyphs::GetGraphicsPath(u"g", {1, 2}, 1000, {C::CurveTo}, 12), ExFontProgram);
  // The standard character table: octal keys and the accented names.
  EXPECT_EQ(TgtType1Glyphs::StdCharcodeAdobeProperties().at(101), u"A");
  EXPECT_EQ(TgtType1Glyphs::StdCharcodeAdobeProperties().at(352), u"OE");
  EXPECT_EQ(TgtType1Glyphs::StdCharcodeAdobeProperties().at(-80), u"zcaron");
  EXPECT_EQ(TgtType1Glyphs::StdCharcodeAdobeProperties().size(), 229u);
  EXPECT_EQ(TgtType1Glyphs::KeyToCode(341), 225);
}

// ---- the handler ----------------------------------------------------------------

// A glyph drawing a line to (x, 0), so each glyph's outline tells which it is.
std::string Line(int x) { return N({0, 0}) + Op(kRmoveto) + N({x}) + Op(kHlineto) + Op(kEndchar); }

std::unique_ptr<TgtType1CFFHandler> Open(const std::string& program, bool cid = false) {
  auto h = std::make_unique<TgtType1CFFHandler>();
  h->SetIsCID(cid);
  static std::vector<std::unique_ptr<rtl::MemoryStream>> streams;  // outlive the handlers
  streams.push_back(std::make_unique<rtl::MemoryStream>(program));
  if (!h->Check(streams.back().get())) return nullptr;
  return h;
}

double EndX(const TgtGlyphDrawingData* d) {
  for (int i = 0; d && i < d->Count(); ++i)
    if (d->GetItem(i).Command == TgtGlyphDrawingCommand::otLineTo) return d->GetItem(i).Arguments[2];
  return -1;
}

TEST(CFFHandler, CheckAcceptsNameKeyedSetsOnly) {
  cfftest::FontRecipe recipe;
  recipe.glyphs = {Line(1), Line(2)};
  const std::string good = cfftest::Build(recipe);
  EXPECT_NE(Open(good), nullptr);
  for (auto [at, value] : {std::pair{0, 2}, {2, 3}, {3, 5}}) {
    std::string bad = good;
    bad[static_cast<size_t>(at)] = static_cast<char>(value);
    EXPECT_EQ(Open(bad), nullptr) << at;
  }
  EXPECT_EQ(Open(""), nullptr);

  // CID-keyed: refused, unless in CID mode (then without Private DICT).
  cfftest::FontRecipe cid = recipe;
  cid.topExtra = N({391, 392, 0}) + Esc(30);
  cid.strings = {"Adobe", "Identity"};
  cid.withPrivate = false;
  EXPECT_EQ(Open(cfftest::Build(cid)), nullptr);
  auto inCID = Open(cfftest::Build(cid), true);
  ASSERT_NE(inCID, nullptr);
  EXPECT_EQ(inCID->Layouts()[0]->FLocalsubrindex, nullptr);

  // The engine asks it after TrueType.
  TgtFontEngine engine;
  rtl::MemoryStream stream(good);
  TgtBaseFontHandler* h = engine.CreateFontFromStream(&stream);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->GetFontType(), TgtFontType::ftCFF);
  EXPECT_EQ(stream.Position(), 0);
}

TEST(CFFHandler, DamagedProgramsRaiseClearErrors) {
  cfftest::FontRecipe recipe;
  recipe.glyphs = {Line(1), Line(2)};
  const std::string good = cfftest::Build(recipe);
  // Cut inside the Top DICT INDEX, cut right after the header.
  EXPECT_THROW(Open(good.substr(0, 8)), ExFontProgram);
  EXPECT_THROW(Open(good.substr(0, 5)), ExFontProgram);
  // A fractional charset offset.
  cfftest::FontRecipe frac = recipe;
  frac.topExtra = B({0x1e, 0x1a, 0x5f}) + Op(15);  // 1.5 charset
  EXPECT_THROW(Open(cfftest::Build(frac)), ExFontProgram);
  // No glyphs at all; more glyphs than the ISOAdobe charset names.
  cfftest::FontRecipe none = recipe;
  none.glyphs = {};
  EXPECT_THROW(Open(cfftest::Build(none)), ExFontProgram);
  cfftest::FontRecipe many = recipe;
  many.glyphs.assign(230, Line(1));
  EXPECT_THROW(Open(cfftest::Build(many)), ExFontProgram);
  // An encoding format the font format does not have.
  cfftest::FontRecipe enc = recipe;
  enc.encoding = B({5, 0});
  EXPECT_THROW(Open(cfftest::Build(enc)), ExFontProgram);
}

TEST(CFFHandler, GlyphsByNameIdAndCode) {
  cfftest::FontRecipe recipe;
  recipe.names = {"First", "Second"};
  recipe.glyphs = {Line(1), Line(2), Line(3), Line(4)};
  // Format 0: A, a, and SID 400, which has no string.
  recipe.charset = B({0, 0, 34, 0, 66, 0x01, 0x90});
  recipe.strings = {"x"};
  auto h = Open(cfftest::Build(recipe));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Layouts().size(), 2u);
  EXPECT_EQ(h->FontName(), u"First");
  EXPECT_EQ(h->NumGlyphs(), 4);
  // Format 0 keys are glyph indexes.
  EXPECT_DOUBLE_EQ(EndX(h->GetOutlineForGlyphID(2, 1000, 72, TgtFontEncoding::None)), 3);
  EXPECT_DOUBLE_EQ(EndX(h->GetOutlineForGlyphName(u"glyph400", 1000, 72, TgtFontEncoding::None)), 4);
  const TgtGlyphIdNameDict names = h->GetGlyphIdNameDict();
  EXPECT_EQ(names, (TgtGlyphIdNameDict{{-1, u".notdef"}, {1, u"A"}, {2, u"a"}, {400, u"glyph400"}}));
  // Standard encoding: code 97 is "a", whatever the charset keys are.
  EXPECT_DOUBLE_EQ(EndX(h->GetOutlineForCharCode(97, 1000, 72, TgtFontEncoding::None)), 3);
  EXPECT_THROW(h->GetOutlineForCharCode(97, 10.5f, 72, TgtFontEncoding::None), ExFontProgram);
  // Unknown glyphs give an empty outline; the cache is by name alone.
  const TgtGlyphDrawingData* missing = h->GetOutlineForGlyphName(u"zz", 10, 72, TgtFontEncoding::None);
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->Empty());
  const TgtGlyphDrawingData* first = h->GetOutlineForGlyphName(u"A", 10, 72, TgtFontEncoding::None);
  EXPECT_EQ(h->GetOutlineForGlyphName(u"A", 20, 72, TgtFontEncoding::None), first);
  EXPECT_FALSE(h->IsCharCodeAvailable(97, TgtFontEncoding::None));

  // ISOAdobe: glyph ID 34 draws "A"; an embedded format 1 encoding maps
  // codes to charset keys.
  cfftest::FontRecipe iso;
  for (int g = 0; g < 40; ++g) iso.glyphs.push_back(Line(g));
  iso.encoding = B({1, 1, 65, 2});  // codes 65..67 to glyphs 1..3 (SIDs 1..3)
  auto isoHandler = Open(cfftest::Build(iso));
  ASSERT_NE(isoHandler, nullptr);
  EXPECT_DOUBLE_EQ(EndX(isoHandler->GetOutlineForGlyphID(34, 1000, 72, TgtFontEncoding::None)), 34);
  EXPECT_DOUBLE_EQ(EndX(isoHandler->GetOutlineForCharCode(66, 1000, 72, TgtFontEncoding::None)), 2);
  EXPECT_TRUE(isoHandler->GetOutlineForCharCode(68, 1000, 72, TgtFontEncoding::None)->Empty());
}

TEST(CFFHandler, PropertiesOfATopDictWithOffsetsOnly) {
  cfftest::FontRecipe recipe;
  recipe.glyphs = {Line(1)};
  auto h = Open(cfftest::Build(recipe));
  ASSERT_NE(h, nullptr);
  const TgtFontProperties p = h->GetAllProperties();
  EXPECT_EQ(p.size(), 30u);
  EXPECT_EQ(p.at(u"Version"), u"");
  EXPECT_EQ(p.at(u"ItalicAngle"), u"0");
  EXPECT_EQ(p.at(u"FontMatrix"), u"0.00100000004749745, 0, 0, 0.00100000004749745, 0, 0");
  EXPECT_EQ(p.at(u"Units_per_em"), u"1000");
  EXPECT_EQ(p.at(u"Ascender"), u"0");
  EXPECT_EQ(p.at(u"Descender"), u"0");
  EXPECT_EQ(p.at(u"ForceBold"), u"0");
  EXPECT_EQ(p.at(u"BlueShift"), u"7");
  EXPECT_EQ(p.at(u"CharstringType"), u"2");
  EXPECT_EQ(p.at(u"XUID"), u"");
  EXPECT_EQ(p.at(u"Glyph Count"), u"1");
  EXPECT_EQ(p.at(u"FontName"), u"Test");

  // Kept values from both DICTs; a 2048-unit matrix.
  cfftest::FontRecipe full = recipe;
  full.strings = {"1.0"};
  full.topExtra = N({391}) + Op(0) + B({0x1e, 0xa0, 0x00, 0x48, 0x82, 0x81, 0x25, 0xff}) + N({0, 0}) +
                  B({0x1e, 0xa0, 0x00, 0x48, 0x82, 0x81, 0x25, 0xff}) + N({0, 0}) + Esc(7) + N({-10, -200, 900, 800}) +
                  Op(5);
  full.privateDict = N({-10, 0, 500, 10}) + Op(6) + N({1}) + Esc(14);
  auto g = Open(cfftest::Build(full));
  ASSERT_NE(g, nullptr);
  const TgtFontProperties q = g->GetAllProperties();
  EXPECT_EQ(q.at(u"Version"), u"1.0");
  EXPECT_EQ(q.at(u"Units_per_em"), u"2048");
  EXPECT_EQ(q.at(u"Ascender"), u"800");
  EXPECT_EQ(q.at(u"Descender"), u"-200");
  EXPECT_EQ(q.at(u"BlueValues"), u"-10, 0, 500, 10");
  EXPECT_EQ(q.at(u"ForceBold"), u"-1");
}

}  // namespace
