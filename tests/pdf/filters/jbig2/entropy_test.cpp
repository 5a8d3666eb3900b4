// The entropy decoders: MQ byte input, integer and symbol-ID decoding,
// Huffman tables (standard and from a tables segment).
#include <gtest/gtest.h>

#include "bench/jbig2/jbig2_writer.h"
#include "pdf/filters/jbig2/arithmetic.h"
#include "pdf/filters/jbig2/exception.h"
#include "pdf/filters/jbig2/huffman.h"
#include "pdf/filters/jbig2/io_stream.h"
#include "platform/graphics/ccitt.h"

namespace {

using namespace pdf;

// T.88 A.2 run backwards: the decisions of one IAx value.
void EncodeIAx(jbig2writer::MQEncoder& mq, std::vector<uint8_t>& stats, int64_t value, bool oob = false) {
  int prev = 1;
  const auto bit = [&](int d) {
    mq.Encode(d, stats[static_cast<size_t>(prev)]);
    prev = prev < 256 ? (prev << 1) | d : (((prev << 1) | d) & 511) | 256;
  };
  const int64_t magnitude = oob ? 0 : value < 0 ? -value : value;
  bit(oob || value < 0);
  static const int kBits[6] = {2, 4, 6, 8, 12, 32};
  static const int64_t kOffset[6] = {0, 4, 20, 84, 340, 4436};
  int line = 0;
  while (line < 5 && magnitude >= kOffset[line + 1]) ++line;
  for (int i = 0; i < line; ++i) bit(1);
  if (line < 5) bit(0);
  const int64_t rest = magnitude - kOffset[line];
  for (int i = kBits[line] - 1; i >= 0; --i) bit(static_cast<int>((rest >> i) & 1));
}

TEST(JBIG2Arithmetic, IntegersThroughEveryPrefix) {
  const std::vector<int64_t> values = {0, 3, 4, 19, 20, 83, 84, 339, 340, 4435, 4436, 4443, 2000000000, -1, -5, -4440};
  jbig2writer::MQEncoder mq;
  std::vector<uint8_t> stats(512, 0);
  for (int64_t v : values) EncodeIAx(mq, stats, v);
  EncodeIAx(mq, stats, 0, true);
  const std::string data = mq.Finish();
  TgtIOStream s(data, static_cast<int64_t>(data.size()), 0);
  TgtArithmeticDecoder decoder(s);
  TgtArithmeticIntegerDecoder ia(decoder);
  TgtCX cx(512, 1);
  for (int64_t v : values) EXPECT_EQ(ia.Decode(&cx), v);
  EXPECT_EQ(ia.Decode(&cx), kJBIG2OOB);  // S = 1 with the value 0
}

TEST(JBIG2Arithmetic, SymbolIdOfLengthZeroTakesNoDecision) {
  const std::string data = "\x12\x34\x56\x78";
  TgtIOStream s(data, 4, 0);
  TgtArithmeticDecoder decoder(s);
  TgtArithmeticIntegerDecoder ia(decoder);
  TgtCX cx(2, 1);
  EXPECT_EQ(ia.DecodeIAID(cx, 0), 0);
  EXPECT_EQ(cx.Data()[0] | cx.Data()[1], 0);
}

TEST(JBIG2Arithmetic, ByteInStopsAtTheEndCode) {
  // Decisions over data ending in FF AC read the same whatever follows the
  // marker, and as if the data had gone on with the marker when it stops
  // without one; the reader never passes the FF.
  jbig2writer::MQEncoder mq;
  std::vector<uint8_t> stats(4, 0);
  for (int i = 0; i < 300; ++i) mq.Encode((i * 7) % 3 == 0, stats[i % 4]);
  const std::string coded = mq.Finish();
  ASSERT_EQ(coded.substr(coded.size() - 2), "\xFF\xAC");
  const auto decisions = [](const std::string& data, int64_t* consumed = nullptr) {
    TgtIOStream s(data, static_cast<int64_t>(data.size()), 0);
    TgtArithmeticDecoder decoder(s);
    std::vector<uint8_t> st(4, 0);
    std::string out;
    for (int i = 0; i < 600; ++i) out += static_cast<char>('0' + decoder.DecodeState(st[i % 4]));
    if (consumed) *consumed = decoder.BytesConsumed();
    return out;
  };
  int64_t consumed = 0;
  const std::string base = decisions(coded, &consumed);
  EXPECT_LE(consumed, static_cast<int64_t>(coded.size()) - 2);
  EXPECT_EQ(decisions(coded + "\x12\x34\x00\xFF"), base);
  EXPECT_EQ(decisions(coded.substr(0, coded.size() - 2)), base);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(base[static_cast<size_t>(i)], (i * 7) % 3 == 0 ? '1' : '0') << i;
}

// Bits written from "0"/"1" text and numbers.
struct Bits {
  graphics::BitWriter w;
  Bits& T(const char* text) {
    w.PutText(text);
    return *this;
  }
  Bits& N(uint32_t v, int n) {
    if (n > 16) {
      w.Put(v >> 16, n - 16);
      n = 16;
    }
    w.Put(v & ((1u << n) - 1), n);
    return *this;
  }
  std::string Done() {
    w.Finish();
    return w.Bytes();
  }
};

int64_t DecodeWith(const TgtHuffmanTable& table, const std::string& bits) {
  TgtIOStream s(bits, static_cast<int64_t>(bits.size()), 0);
  return table.Decode(s);
}

TEST(JBIG2Huffman, StandardTablesRangeLines) {
  struct Case {
    int table;
    std::string bits;
    int64_t value;
  };
  const std::vector<Case> cases = {
      {3, Bits().T("11111111").N(0, 32).Done(), -257},  // lower range: -257 minus the value
      {3, Bits().T("11111111").N(1000, 32).Done(), -1257},
      {3, Bits().T("1111110").N(1000, 32).Done(), 1075},  // upper range: 75 plus the value
      {3, Bits().T("111110").Done(), kJBIG2OOB},
      {3, Bits().T("11111110").N(3, 8).Done(), -253},
      {2, Bits().T("111111").Done(), kJBIG2OOB},
      {2, Bits().T("111110").N(5, 32).Done(), 80},
      {1, Bits().T("10").N(255, 8).Done(), 271},
      {15, Bits().T("1111110").N(2, 32).Done(), -27},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeWith(TgtStandardTables::GetTable(c.table), c.bits), c.value) << "table B." << c.table;
  // Every standard table is a complete code: no branch is missing.
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(TgtStandardTables::GetTable(n).ToString().find("null"), std::string::npos) << n;
  EXPECT_EQ(&TgtStandardTables::GetTable(7), &TgtStandardTables::GetTable(7));
  EXPECT_THROW(TgtStandardTables::GetTable(16), TgtJBIG2Exception);
}

TEST(JBIG2Huffman, IncompleteAndCollidingTables) {
  TgtCode only;
  only.FPrefixlength = 1;
  only.FRangelow = 5;
  const TgtFixedSizeTable incomplete({only});
  EXPECT_EQ(DecodeWith(incomplete, std::string(1, '\0')), 5);
  EXPECT_THROW(DecodeWith(incomplete, "\x80"), TgtJBIG2Exception);  // a walk into a missing branch
  try {
    TgtFixedSizeTable colliding({only, only, only});
    ADD_FAILURE() << "three one-bit codes collide";
  } catch (const TgtJBIG2Exception& e) {
    EXPECT_EQ(e.Message(), u"negative shifting is not possible");
  }
}

TEST(JBIG2Huffman, TablesSegmentWithOutOfBand) {
  // HTOOB 1, HTPS 3, HTRS 2, HTLOW 0, HTHIGH 8: lines (2, 2) twice, then
  // lower range 3, upper range 3 and the out-of-band line 2.
  std::string data = "\x15";
  jbig2writer::Put32(data, 0);
  jbig2writer::Put32(data, 8);
  data += Bits().N(2, 3).N(2, 2).N(2, 3).N(2, 2).N(3, 3).N(3, 3).N(2, 3).Done();
  const std::string segment = jbig2writer::Segment(4, 53, 0, data);
  TgtIOStream s(segment, static_cast<int64_t>(segment.size()), 0);
  TgtSegmentHeader header(nullptr, 1, 0, s);
  auto* table = dynamic_cast<TgtTable*>(header.GetSegmentData());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetHtOOB(), 1);
  EXPECT_EQ(table->GetHtPS(), 3);
  EXPECT_EQ(table->GetHtRS(), 2);
  const TgtEncodedTable encoded(*table);
  EXPECT_EQ(DecodeWith(encoded, Bits().T("0111").Done()), 7);
  EXPECT_EQ(DecodeWith(encoded, Bits().T("10").Done()), kJBIG2OOB);
  EXPECT_EQ(DecodeWith(encoded, Bits().T("110").N(5, 32).Done()), -6);
  EXPECT_EQ(DecodeWith(encoded, Bits().T("111").N(2, 32).Done()), 10);
}

}  // namespace
