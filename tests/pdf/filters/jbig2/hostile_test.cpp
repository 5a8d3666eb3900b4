// Damaged and hostile JBIG2 data: a clear error (an EPDFProcessor out of the
// first read) or a damaged picture; no allocation beyond the pixel cap, no
// hang.
#include <gtest/gtest.h>

#include "pdf/filters/jbig2/exception.h"
#include "tests/pdf/filters/jbig2/jbig2_helpers.h"
#include "tests/pdf/filters/jbig2/jbig2_symbol_writer.h"

namespace {

using namespace pdf;
using namespace jbig2test;
namespace w = jbig2writer;

std::string Region(const w::Picture& p, uint32_t x = 0, uint32_t y = 0) {
  return w::GenericRegion(w::RegionInfo(p.width, p.height, x, y), false, 0, false, w::NominalAt(0),
                          w::EncodeGeneric(p, 0, w::NominalAt(0), false));
}

// The error text of a decode that must fail; empty when it did not.
std::string Failure(const std::string& data) {
  try {
    Decode(data);
  } catch (const EPDFProcessor& e) {
    return std::string(e.Message().begin(), e.Message().end());
  }
  return {};
}

TEST(JBIG2Hostile, ClearErrors) {
  const w::Picture p = TextPicture(16, 8, 1);
  struct Case {
    const char* what;
    std::string data;
    const char* text;  // part of the message
  };
  const std::vector<Case> cases = {
      {"huge page", w::Segment(0, 48, 1, w::PageInfo(0xFFFFFFFF, 0xFFFFFFFE)), "too large"},
      {"huge striped page", w::Segment(0, 48, 1, w::PageInfo(60000, 0xFFFFFFFF, 0, 0, true, true)) +
                                w::Segment(1, 50, 1, w::EndOfStripe(0xFFFFFFF0)),
       "too large"},
      {"region far larger than the page",
       w::Segment(0, 48, 1, w::PageInfo(16, 8)) +
           w::Segment(1, 38, 1, w::GenericRegion(w::RegionInfo(100000, 100000, 0, 0), false, 0, false,
                                                 w::NominalAt(0), "\x00\x00")),
       "too large"},
      {"two segments with one number",
       w::Segment(0, 48, 1, w::PageInfo(16, 8)) + w::Segment(1, 38, 1, Region(p)) + w::Segment(1, 38, 1, Region(p)),
       "occurs twice"},
      {"no segment for page 1", w::Segment(0, 48, 2, w::PageInfo(16, 8)), "no segment for page 1"},
      {"no page information", w::Segment(1, 38, 1, Region(p)), "no page information"},
      {"a text region without data", w::Segment(0, 48, 1, w::PageInfo(16, 8)) + w::Segment(1, 6, 1, ""),
       "symbol ID table ends early"},
      {"a symbol dictionary without data",
       w::Segment(0, 48, 1, w::PageInfo(16, 8)) + w::Segment(1, 0, 1, "") + w::Segment(2, 6, 1, "", {1}),
       "custom Huffman table missing"},
      {"a cut header", w::Segment(0, 48, 1, w::PageInfo(16, 8)) + std::string("\x00\x00\x00\x01\x26\x00", 6),
       "segment rendring error"},
      {"an absurd referred-to count",
       w::Segment(0, 48, 1, w::PageInfo(16, 8)) + std::string("\x00\x00\x00\x01\x26\xFF\xFF\xFF\xFF\x01", 10),
       "segment rendring error"},
      {"refinement of nothing", w::Segment(0, 48, 1, w::PageInfo(16, 8)) + w::Segment(1, 42, 1, Region(p), {9}),
       "refers to no region"},
  };
  for (const Case& c : cases) EXPECT_NE(Failure(c.data).find(c.text), std::string::npos) << c.what << ": " << Failure(c.data);
}

TEST(JBIG2Hostile, WorkIsBounded) {
  // Regions of the largest size, over and over: the document's pixel budget
  // stops them (each would be a second of decoding).
  std::string many = w::Segment(0, 48, 1, w::PageInfo(16, 8));
  for (uint32_t i = 1; i <= 9; ++i)
    many += w::Segment(i, 38, 1, w::GenericRegion(w::RegionInfo(11585, 11585, 0, 0), true, 0, false, {}, "\x00\x00"));
  EXPECT_NE(Failure(many).find("pixels in all"), std::string::npos) << Failure(many);

  // Refinements of refinements, each resolving the one before.
  std::string chain = w::Segment(0, 48, 1, w::PageInfo(4, 4)) +
                      w::Segment(1, 36, 1, w::GenericRegion(w::RegionInfo(4, 4, 0, 0), true, 0, false, {}, ""));
  for (uint32_t i = 2; i <= 100; ++i)
    chain += w::Segment(i, 40, 1, w::RefinementRegion(w::RegionInfo(4, 4, 0, 0), 1, false, {}, "\x00\x00"), {i - 1});
  chain += w::Segment(101, 42, 1, w::RefinementRegion(w::RegionInfo(4, 4, 0, 0), 1, false, {}, "\x00\x00"), {100});
  EXPECT_NE(Failure(chain).find("chained too deep"), std::string::npos) << Failure(chain);

  // Arithmetic symbols and instances without end over a little noise (or
  // none): the data runs out, and the decoder stops.
  std::string noise;
  uint32_t r = 7;
  for (int i = 0; i < 64; ++i) noise += static_cast<char>((r = r * 1103515245u + 12345u) >> 24);
  // Arithmetic, template 0 with its nominal AT pixels.
  std::string header = std::string("\x00\x00\x03\xFF\xFD\xFF\x02\xFE\xFE\xFE", 10);
  std::string symbols;
  w::Put32(symbols, 1);
  w::Put32(symbols, 0xFFFFFFFF);
  std::string text = w::RegionInfo(16, 8, 0, 0) + std::string("\x00\x10", 2);
  w::Put32(text, 0xFFFFFFFF);
  for (const std::string& data : {noise, std::string()}) {
    Failure(w::Segment(0, 48, 1, w::PageInfo(16, 8)) + w::Segment(1, 0, 1, header + symbols + data) +
            w::Segment(2, 6, 1, text + data, {1}));
    Failure(w::Segment(0, 48, 1, w::PageInfo(16, 8)) +
            w::Segment(1, 0, 1, HuffmanDictionary({{Shape(3, 2, 1), Shape(4, 2, 2)}}, {0, 2}, 2)) +
            w::Segment(2, 6, 1, text + data, {1}));
  }
}

TEST(JBIG2Hostile, TruncatedDataGivesADamagedPictureOrAnError) {
  const w::Picture p = TextPicture(61, 23, 8);
  const std::string data = w::Segment(0, 48, 1, w::PageInfo(61, 23)) + w::Segment(1, 38, 1, Region(p)) +
                           w::Segment(2, 42, 1, w::RefinementRegion(w::RegionInfo(61, 23, 0, 0), 1, true, {},
                                                                    w::EncodeRefinement(p, p, 1, {}, true)));
  for (size_t cut = 0; cut < data.size(); ++cut) {
    try {
      const std::string out = Decode(data.substr(0, cut));
      EXPECT_EQ(out.size(), 23u * 8) << cut;  // once the page information is whole
    } catch (const EPDFProcessor&) {
    }
  }
}

TEST(JBIG2Hostile, RegionLargerThanThePageIsCut) {
  // A region well past the page on every side decodes and keeps only what
  // falls on the page.
  const w::Picture big = TextPicture(300, 200, 6);
  const std::string out = Decode(w::Segment(0, 48, 1, w::PageInfo(40, 30)) +
                                 w::Segment(1, 38, 1, Region(big, 0xFFFFFFF6, 0xFFFFFFFB)));
  w::Picture expected = w::Picture::Blank(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if (big.At(x + 10, y + 5)) expected.Set(x, y);
  EXPECT_EQ(out, Inverted(expected));
}

TEST(JBIG2Hostile, UnknownDataLengthReadsToTheEnd) {
  const w::Picture p = TextPicture(33, 20, 2);
  std::string data = w::Segment(0, 48, 1, w::PageInfo(33, 20)) + w::Segment(1, 38, 1, Region(p), {}, true);
  w::Put32(data, 20);  // the row count after the data
  EXPECT_EQ(Decode(data), Inverted(p));
}

}  // namespace
