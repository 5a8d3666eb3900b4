// Symbol dictionaries and text regions, from hand-made Huffman-coded
// segments: collective bitmaps, export runs, symbol ID tables, placement by
// corner and transposition, aggregate and refined symbols.
#include <gtest/gtest.h>

#include "pdf/filters/jbig2/exception.h"
#include "tests/pdf/filters/jbig2/jbig2_helpers.h"
#include "tests/pdf/filters/jbig2/jbig2_symbol_writer.h"

namespace {

using namespace pdf;
using namespace jbig2test;

constexpr int kWidth = 40, kHeight = 20;

std::string Page() { return w::Segment(0, 48, 1, w::PageInfo(kWidth, kHeight)); }

// Symbols of one height class: 5 and 12 wide, so TOTWIDTH 17 (rows of 3
// bytes in the uncompressed collective bitmap).
const std::vector<w::Picture>& TwoSymbols() {
  static const std::vector<w::Picture> symbols = {Shape(5, 3, 1), Shape(12, 3, 2)};
  return symbols;
}

// The initial STRIPT (table B.11 starts at 1: STRIPT = -1), then one strip
// at T of instances: the first at S = fs, each further one IDS after the
// previous one; symbol IDs in idBits bits.
void Strip(Bits& b, int64_t t, int64_t fs, const std::vector<std::pair<int64_t, uint32_t>>& idsAndId, int idBits) {
  b.Huff(11, 1);
  b.Huff(11, t + 1);
  for (size_t i = 0; i < idsAndId.size(); ++i) {
    if (i == 0)
      b.Huff(6, fs);
    else
      b.Huff(8, idsAndId[i].first);
    b.Put(idsAndId[i].second, idBits);
  }
  b.Huff(8, kJBIG2OOB);
}

struct Placement {
  const char* what;
  uint16_t flags;  // text region flags beyond SBHUFF
  int defaultPixel;
  int64_t ids;  // between the two instances
  int x0, y0, x1, y1;
};

TEST(JBIG2Text, PlacementByCornerTranspositionOffsetAndOperator) {
  // Symbol 0 (5 x 3) at S 2, then symbol 1 (12 x 3) IDS later, in a strip
  // at T 10. Corner bits 4-5: 0 bottom-left, 1 top-left, 2 bottom-right, 3
  // top-right; bit 6 transposed; bits 7-8 the operator; bits 10-14 SBDSOFFSET.
  const std::vector<Placement> cases = {
      {"top-left", 0x0010, 0, 3, 2, 10, 9, 10},
      {"SBDSOFFSET 11111 is -1", 0x0010 | (0x1F << 10), 0, 3, 2, 10, 8, 10},
      {"bottom-left", 0x0000, 0, 3, 2, 8, 9, 8},
      {"bottom-right", 0x0020, 0, 3, 2, 8, 9, 8},
      {"top-right", 0x0030, 0, 3, 2, 10, 9, 10},
      // Transposed: S runs down; top-left advances by the height - 1.
      {"transposed top-left", 0x0050, 0, 3, 10, 2, 10, 7},
      {"transposed bottom-left", 0x0040, 0, 3, 10, 2, 10, 7},
      {"AND on a black region", 0x0010 | (1 << 7) | (1 << 9), 1, 3, 2, 10, 9, 10},
      {"XOR of overlapping symbols", 0x0010 | (2 << 7), 0, -3, 2, 10, 3, 10},
  };
  const std::vector<w::Picture>& symbols = TwoSymbols();
  const std::string dictionary = w::Segment(1, 0, 1, HuffmanDictionary({symbols}, {0, 2}, 2));
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.what);
    Bits b;
    HuffmanTextHeader(b, kWidth, kHeight, static_cast<uint16_t>(0x0001 | c.flags), 2, 2);
    Strip(b, 10, 2, {{0, 0}, {c.ids, 1}}, 1);
    const std::string out = Decode(Page() + dictionary + w::Segment(2, 6, 1, b.Out(), {1}));
    w::Picture expected = w::Picture::Blank(kWidth, kHeight);
    const int op = (c.flags >> 7) & 3;
    if (c.defaultPixel) std::fill(expected.bits.begin(), expected.bits.end(), 0xFF);
    // Transposition moves the symbols, it does not turn them.
    Paint(expected, symbols[0], c.x0, c.y0, op);
    Paint(expected, symbols[1], c.x1, c.y1, op);
    EXPECT_EQ(FromOutput(out, kWidth, kHeight).bits, expected.bits);
  }
}

TEST(JBIG2Symbol, ExportRunsStartWithTheNotExportedRun) {
  // Three symbols; runs 0 (none kept back), 1 (exported), 1 (not), 1
  // (exported): symbols 0 and 2 are the dictionary's two.
  const std::vector<w::Picture> symbols = {Shape(4, 3, 1), Shape(6, 3, 2), Shape(7, 3, 3)};
  Bits b;
  HuffmanTextHeader(b, kWidth, kHeight, 0x0011, 2, 2);
  Strip(b, 5, 1, {{0, 0}, {4, 1}}, 1);
  const std::string out = Decode(Page() + w::Segment(1, 0, 1, HuffmanDictionary({symbols}, {0, 1, 1, 1}, 2)) +
                                 w::Segment(2, 6, 1, b.Out(), {1}));
  w::Picture expected = w::Picture::Blank(kWidth, kHeight);
  Paint(expected, symbols[0], 1, 5, 0);
  Paint(expected, symbols[2], 1 + 4 - 1 + 4, 5, 0);
  EXPECT_EQ(FromOutput(out, kWidth, kHeight).bits, expected.bits);
}

TEST(JBIG2Symbol, TwoHeightClassesTheFirstMMRCoded) {
  // The second class's height delta is read right after the first class's
  // BMSIZE bytes of MMR data.
  const std::vector<w::Picture>& first = TwoSymbols();
  const std::vector<w::Picture> second = {Shape(9, 5, 4)};
  Bits b;
  HuffmanTextHeader(b, kWidth, kHeight, 0x0011, 2, 3);
  Strip(b, 2, 0, {{0, 2}, {1, 1}}, 2);
  const std::string out =
      Decode(Page() + w::Segment(1, 0, 1, HuffmanDictionary({first, second}, {0, 3}, 3, {true, false})) +
             w::Segment(2, 6, 1, b.Out(), {1}));
  w::Picture expected = w::Picture::Blank(kWidth, kHeight);
  Paint(expected, second[0], 0, 2, 0);
  Paint(expected, first[1], 0 + 8 + 1, 2, 0);
  EXPECT_EQ(FromOutput(out, kWidth, kHeight).bits, expected.bits);
}

TEST(JBIG2Text, SymbolIdTableWithRunCode33AfterALengthOfFive) {
  // Five symbols: lengths 5, then RUNCODE33 with 3 extra bits 000 (three
  // symbols without a code), then 1. Codes: symbol 4 "0", symbol 0 "10000".
  std::vector<w::Picture> symbols;
  for (int i = 0; i < 5; ++i) symbols.push_back(Shape(3 + i, 4, i));
  // Run codes 1, 5 and 33 of length 2: "00", "01", "10".
  std::vector<int> runLengths(35, 0);
  runLengths[1] = runLengths[5] = runLengths[33] = 2;
  Bits b;
  HuffmanTextHeader(b, kWidth, kHeight, 0x0011, 2, 5, 0, runLengths, {{1, 2}, {2, 2}, {0, 3}, {0, 2}});
  b.Huff(11, 1);
  b.Huff(11, 4);  // T 3
  b.Huff(6, 0);
  b.Put(0, 1);  // symbol 4
  b.Huff(8, 2);
  b.Put(0x10, 5);  // symbol 0
  b.Huff(8, kJBIG2OOB);
  const std::string out = Decode(Page() + w::Segment(1, 0, 1, HuffmanDictionary({symbols}, {0, 5}, 5)) +
                                 w::Segment(2, 6, 1, b.Out(), {1}));
  w::Picture expected = w::Picture::Blank(kWidth, kHeight);
  Paint(expected, symbols[4], 0, 3, 0);
  Paint(expected, symbols[0], 0 + 6 + 2, 3, 0);
  EXPECT_EQ(FromOutput(out, kWidth, kHeight).bits, expected.bits);
}

TEST(JBIG2Symbol, AggregateSymbolOfTwoInstances) {
  // Dictionary 2 (Huffman, refinement/aggregate) makes one 12 x 5 symbol of
  // dictionary 1's two, placed with their top-left corners at (S, T): the
  // first at (1, 0), the second at (6, 0); a third instance names symbol 3
  // of three and places nothing.
  const std::vector<w::Picture> parts = {Shape(4, 3, 5), Shape(5, 3, 6)};
  Bits d;
  d.Int16(0x0003 | 0x1000);  // SDHUFF, SDREFAGG, SDRTEMPLATE 1
  d.Int32(1);
  d.Int32(1);
  d.Huff(4, 5);   // HCDH
  d.Huff(2, 12);  // DW
  d.Huff(1, 3);   // REFAGGNINST
  // The aggregate's text region: tables B.11, B.6, B.8, fixed IDs of 2
  // bits (three symbols), an R bit each.
  d.Huff(11, 1);
  d.Huff(11, 1);  // T 0
  d.Huff(6, 1);
  d.Put(0, 2);
  d.Put(0, 1);
  d.Huff(8, 2);  // CURS = 1 + 4 - 1 + 2 = 6
  d.Put(1, 2);
  d.Put(0, 1);
  d.Huff(8, 1);
  d.Put(3, 2);
  d.Put(0, 1);
  d.Huff(8, kJBIG2OOB);
  d.Huff(2, kJBIG2OOB);
  d.Huff(1, 2);  // export: none of the imported two, then the new one
  d.Huff(1, 1);
  Bits t;
  HuffmanTextHeader(t, kWidth, kHeight, 0x0011, 1, 1);
  Strip(t, 4, 10, {{0, 0}}, 1);
  const std::string out = Decode(Page() + w::Segment(1, 0, 1, HuffmanDictionary({parts}, {0, 2}, 2)) +
                                 w::Segment(2, 0, 1, d.Out(), {1}) + w::Segment(3, 6, 1, t.Out(), {2}));
  w::Picture aggregate = w::Picture::Blank(12, 5);
  Paint(aggregate, parts[0], 1, 0, 0);
  Paint(aggregate, parts[1], 6, 0, 0);
  w::Picture expected = w::Picture::Blank(kWidth, kHeight);
  Paint(expected, aggregate, 10, 4, 0);
  EXPECT_EQ(FromOutput(out, kWidth, kHeight).bits, expected.bits);
}

TEST(JBIG2Text, RefinementWithTemplateOne) {
  // A refined instance (R 1, RDW = RDH = RDX = RDY = 0 through table B.14)
  // whose RSIZE bytes are template-1 refinement data turning symbol 0 into
  // another picture of its size; the second instance goes on after them.
  const std::vector<w::Picture>& symbols = TwoSymbols();
  const w::Picture target = Shape(5, 3, 9);
  const std::string coded = w::EncodeRefinement(target, symbols[0], 1, {}, false);
  Bits b;
  HuffmanTextHeader(b, kWidth, kHeight, 0x0001 | 0x0002 | 0x0010 | 0x8000, 2, 2);
  b.Huff(11, 1);
  b.Huff(11, 7);  // T 6
  b.Huff(6, 3);
  b.Put(0, 1);  // symbol 0
  b.Put(1, 1);  // refined
  for (int i = 0; i < 4; ++i) b.Huff(14, 0);
  b.Huff(1, static_cast<int64_t>(coded.size()));
  b.Bytes(coded);
  b.Align();
  b.Huff(8, 1);
  b.Put(1, 1);  // symbol 1
  b.Put(0, 1);  // as it is
  b.Huff(8, kJBIG2OOB);
  const std::string out = Decode(Page() + w::Segment(1, 0, 1, HuffmanDictionary({symbols}, {0, 2}, 2)) +
                                 w::Segment(2, 6, 1, b.Out(), {1}));
  w::Picture expected = w::Picture::Blank(kWidth, kHeight);
  Paint(expected, target, 3, 6, 0);
  Paint(expected, symbols[1], 3 + 4 + 1, 6, 0);
  EXPECT_EQ(FromOutput(out, kWidth, kHeight).bits, expected.bits);
}

TEST(JBIG2Text, ArithmeticDictionaryAndRegionWithStripsAndARefinement) {
  // Dictionary: classes of height 3 (4 and 6 wide) and 5 (5 wide), generic
  // template 0 in the shared decoder, all exported.
  const std::vector<w::Picture> symbols = {Shape(4, 3, 1), Shape(6, 3, 2), Shape(5, 5, 3)};
  Arith d;
  d.Int("IADH", 3);
  d.Int("IADW", 4);
  d.Generic(symbols[0], 0, w::NominalAt(0));
  d.Int("IADW", 2);
  d.Generic(symbols[1], 0, w::NominalAt(0));
  d.Int("IADW", kJBIG2OOB);
  d.Int("IADH", 2);
  d.Int("IADW", 5);
  d.Generic(symbols[2], 0, w::NominalAt(0));
  d.Int("IADW", kJBIG2OOB);
  d.Int("IAEX", 0);
  d.Int("IAEX", 3);
  std::string dictionary = std::string("\x00\x00\x03\xFF\xFD\xFF\x02\xFE\xFE\xFE", 10);
  w::Put32(dictionary, 3);
  w::Put32(dictionary, 3);
  dictionary += d.Finish();

  // Region: two strips (CURT through IAIT), IDs of 2 bits, one instance
  // refined 2 wider (DX = floor(2 / 2) + 0 = 1) with template 0.
  const w::Picture refined = Shape(7, 5, 11);
  Arith t;
  t.Int("IADT", 1);  // STRIPT = -2
  t.Int("IADT", 3);  // STRIPT = 4
  t.Int("IAFS", 2);
  t.Int("IAIT", 1);
  t.Id(0, 2);
  t.Int("IARI", 0);  // symbol 0 at (2, 5); CURS 5
  t.Int("IADS", 1);
  t.Int("IAIT", 0);
  t.Id(2, 2);
  t.Int("IARI", 1);
  t.Int("IARDW", 2);
  t.Int("IARDH", 0);
  t.Int("IARDX", 0);
  t.Int("IARDY", 0);
  t.Refine(refined, symbols[2], 0, {{-1, -1}, {-1, -1}}, 1, 0);  // at (6, 4); CURS 12
  t.Int("IADS", kJBIG2OOB);
  t.Int("IADT", 2);  // STRIPT = 8
  t.Int("IAFS", 3);
  t.Int("IAIT", 1);
  t.Id(1, 2);
  t.Int("IARI", 0);  // symbol 1 at (5, 9)
  t.Int("IADS", kJBIG2OOB);
  std::string region = w::RegionInfo(kWidth, kHeight, 0, 0) + std::string("\x00\x16\xFF\xFF\xFF\xFF", 6);
  w::Put32(region, 3);
  region += t.Finish();

  const std::string out =
      Decode(Page() + w::Segment(1, 0, 1, dictionary) + w::Segment(2, 6, 1, region, {1}));
  w::Picture expected = w::Picture::Blank(kWidth, kHeight);
  Paint(expected, symbols[0], 2, 5, 0);
  Paint(expected, refined, 6, 4, 0);
  Paint(expected, symbols[1], 5, 9, 0);
  EXPECT_EQ(FromOutput(out, kWidth, kHeight).bits, expected.bits);
}

}  // namespace
