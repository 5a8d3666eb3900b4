#include "pdf/filters/jbig2/huffman.h"

#include <array>
#include <mutex>

#include "pdf/filters/jbig2/exception.h"
#include "pdf/filters/jbig2/io_stream.h"

namespace pdf {

namespace {

class TgtValueNode : public TgtNode {
 public:
  explicit TgtValueNode(const TgtCode& c) : FRangelen(c.FRangelen), FRangelow(c.FRangelow), FIslowerrange(c.FIslowerrange) {}
  int64_t Decode(TgtIOStream& Aiis) const override {
    const int64_t bits = FRangelen > 0 ? Aiis.ReadBits(FRangelen) : 0;
    return FIslowerrange ? int64_t{FRangelow} - bits : int64_t{FRangelow} + bits;
  }
  int32_t FRangelen, FRangelow;
  bool FIslowerrange;
};

class TgtOutOfbandNode : public TgtNode {
 public:
  int64_t Decode(TgtIOStream&) const override { return kJBIG2OOB; }
};

struct Line {
  int32_t prefLen, rangeLen, rangeLow;
  int kind;  // 0 plain, 1 lower range, 2 out of band
};

// T.88 Tables B.1 to B.15, lines in the standard's order.
const std::vector<Line>& StandardLines(int n) {
  static const std::array<std::vector<Line>, 15> tables = {{
      {{1, 4, 0, 0}, {2, 8, 16, 0}, {3, 16, 272, 0}, {3, 32, 65808, 0}},
      {{1, 0, 0, 0}, {2, 0, 1, 0}, {3, 0, 2, 0}, {4, 3, 3, 0}, {5, 6, 11, 0}, {6, 32, 75, 0}, {6, 0, 0, 2}},
      {{8, 8, -256, 0}, {1, 0, 0, 0}, {2, 0, 1, 0}, {3, 0, 2, 0}, {4, 3, 3, 0}, {5, 6, 11, 0}, {8, 32, -257, 1},
       {7, 32, 75, 0}, {6, 0, 0, 2}},
      {{1, 0, 1, 0}, {2, 0, 2, 0}, {3, 0, 3, 0}, {4, 3, 4, 0}, {5, 6, 12, 0}, {5, 32, 76, 0}},
      {{7, 8, -255, 0}, {1, 0, 1, 0}, {2, 0, 2, 0}, {3, 0, 3, 0}, {4, 3, 4, 0}, {5, 6, 12, 0}, {7, 32, -256, 1},
       {6, 32, 76, 0}},
      {{5, 10, -2048, 0}, {4, 9, -1024, 0}, {4, 8, -512, 0}, {4, 7, -256, 0}, {5, 6, -128, 0}, {5, 5, -64, 0},
       {4, 5, -32, 0}, {2, 7, 0, 0}, {3, 7, 128, 0}, {3, 8, 256, 0}, {4, 9, 512, 0}, {4, 10, 1024, 0},
       {6, 32, -2049, 1}, {6, 32, 2048, 0}},
      {{4, 9, -1024, 0}, {3, 8, -512, 0}, {4, 7, -256, 0}, {5, 6, -128, 0}, {5, 5, -64, 0}, {4, 5, -32, 0},
       {4, 5, 0, 0}, {5, 5, 32, 0}, {5, 6, 64, 0}, {4, 7, 128, 0}, {3, 8, 256, 0}, {3, 9, 512, 0},
       {3, 10, 1024, 0}, {5, 32, -1025, 1}, {5, 32, 2048, 0}},
      {{8, 3, -15, 0}, {9, 1, -7, 0}, {8, 1, -5, 0}, {9, 0, -3, 0}, {7, 0, -2, 0}, {4, 0, -1, 0}, {2, 1, 0, 0},
       {5, 0, 2, 0}, {6, 0, 3, 0}, {3, 4, 4, 0}, {6, 1, 20, 0}, {4, 4, 22, 0}, {4, 5, 38, 0}, {5, 6, 70, 0},
       {5, 7, 134, 0}, {6, 7, 262, 0}, {7, 8, 390, 0}, {6, 10, 646, 0}, {9, 32, -16, 1}, {9, 32, 1670, 0},
       {2, 0, 0, 2}},
      {{8, 4, -31, 0}, {9, 2, -15, 0}, {8, 2, -11, 0}, {9, 1, -7, 0}, {7, 1, -5, 0}, {4, 1, -3, 0},
       {3, 1, -1, 0}, {3, 1, 1, 0}, {5, 1, 3, 0}, {6, 1, 5, 0}, {3, 5, 7, 0}, {6, 2, 39, 0}, {4, 5, 43, 0},
       {4, 6, 75, 0}, {5, 7, 139, 0}, {5, 8, 267, 0}, {6, 8, 523, 0}, {7, 9, 779, 0}, {6, 11, 1291, 0},
       {9, 32, -32, 1}, {9, 32, 3339, 0}, {2, 0, 0, 2}},
      {{7, 4, -21, 0}, {8, 0, -5, 0}, {7, 0, -4, 0}, {5, 0, -3, 0}, {2, 2, -2, 0}, {5, 0, 2, 0}, {6, 0, 3, 0},
       {7, 0, 4, 0}, {8, 0, 5, 0}, {2, 6, 6, 0}, {5, 5, 70, 0}, {6, 5, 102, 0}, {6, 6, 134, 0}, {6, 7, 198, 0},
       {6, 8, 326, 0}, {6, 9, 582, 0}, {6, 10, 1094, 0}, {7, 11, 2118, 0}, {8, 32, -22, 1}, {8, 32, 4166, 0},
       {2, 0, 0, 2}},
      {{1, 0, 1, 0}, {2, 1, 2, 0}, {4, 0, 4, 0}, {4, 1, 5, 0}, {5, 1, 7, 0}, {5, 2, 9, 0}, {6, 2, 13, 0},
       {7, 2, 17, 0}, {7, 3, 21, 0}, {7, 4, 29, 0}, {7, 5, 45, 0}, {7, 6, 77, 0}, {7, 32, 141, 0}},
      {{1, 0, 1, 0}, {2, 0, 2, 0}, {3, 1, 3, 0}, {5, 0, 5, 0}, {5, 1, 6, 0}, {6, 1, 8, 0}, {7, 0, 10, 0},
       {7, 1, 11, 0}, {7, 2, 13, 0}, {7, 3, 17, 0}, {7, 4, 25, 0}, {8, 5, 41, 0}, {8, 32, 73, 0}},
      {{1, 0, 1, 0}, {3, 0, 2, 0}, {4, 0, 3, 0}, {5, 0, 4, 0}, {4, 1, 5, 0}, {3, 3, 7, 0}, {6, 1, 15, 0},
       {6, 2, 17, 0}, {6, 3, 21, 0}, {6, 4, 29, 0}, {6, 5, 45, 0}, {7, 6, 77, 0}, {7, 32, 141, 0}},
      {{3, 0, -2, 0}, {3, 0, -1, 0}, {1, 0, 0, 0}, {3, 0, 1, 0}, {3, 0, 2, 0}},
      {{7, 4, -24, 0}, {6, 2, -8, 0}, {5, 1, -4, 0}, {4, 0, -2, 0}, {3, 0, -1, 0}, {1, 0, 0, 0}, {3, 0, 1, 0},
       {4, 0, 2, 0}, {5, 1, 3, 0}, {6, 2, 5, 0}, {7, 4, 9, 0}, {7, 32, -25, 1}, {7, 32, 25, 0}},
  }};
  return tables[static_cast<size_t>(n - 1)];
}

std::vector<TgtCode> CodesOf(const std::vector<Line>& lines) {
  std::vector<TgtCode> codes;
  for (const Line& l : lines) {
    TgtCode c;
    c.FPrefixlength = l.prefLen;
    c.FRangelen = l.kind == 2 ? -1 : l.rangeLen;
    c.FRangelow = l.rangeLow;
    c.FIslowerrange = l.kind == 1;
    codes.push_back(c);
  }
  return codes;
}

std::string Bits(int32_t code, int32_t length) {
  std::string s;
  for (int32_t i = length - 1; i >= 0; --i) s += ((code >> i) & 1) ? '1' : '0';
  return s;
}

}  // namespace

// ---- tree ------------------------------------------------------------------------

int64_t TgtInternalNode::Decode(TgtIOStream& Aiis) const {
  const TgtInternalNode* node = this;
  for (;;) {
    const int bit = Aiis.ReadBit();
    const TgtNode* next = bit == 1 ? node->FOne.get() : bit == 0 ? node->FZero.get() : nullptr;
    if (!next) throw TgtJBIG2Exception("JBIG2 Huffman code not in the table");
    const auto* inner = dynamic_cast<const TgtInternalNode*>(next);
    if (!inner) return next->Decode(Aiis);
    node = inner;
  }
}

void TgtInternalNode::Append(const TgtCode& Ac) {
  TgtInternalNode* node = this;
  for (;;) {
    const int32_t shift = Ac.FPrefixlength - 1 - node->FDepth;
    if (shift < 0) throw TgtJBIG2Exception("negative shifting is not possible");
    const int bit = (Ac.FCode >> shift) & 1;
    std::unique_ptr<TgtNode>& child = bit ? node->FOne : node->FZero;
    if (shift == 0) {
      if (child) throw TgtJBIG2Exception("negative shifting is not possible");
      if (Ac.FRangelen == -1)
        child = std::make_unique<TgtOutOfbandNode>();
      else
        child = std::make_unique<TgtValueNode>(Ac);
      return;
    }
    if (!child) child = std::make_unique<TgtInternalNode>(node->FDepth + 1);
    auto* inner = dynamic_cast<TgtInternalNode*>(child.get());
    if (!inner) throw TgtJBIG2Exception("negative shifting is not possible");
    node = inner;
  }
}

std::string TgtInternalNode::ToString() const {
  std::string out;
  const std::string indent(static_cast<size_t>(FDepth + 1) * 3, ' ');
  const auto child = [&](const char* label, const std::unique_ptr<TgtNode>& c) {
    out += indent + label;
    if (!c) {
      out += "null\n";
    } else if (const auto* inner = dynamic_cast<const TgtInternalNode*>(c.get())) {
      out += "\n" + inner->ToString();
    } else if (const auto* value = dynamic_cast<const TgtValueNode*>(c.get())) {
      out += std::to_string(value->FRangelow) + "+" + std::to_string(value->FRangelen) + "bit\n";
    } else {
      out += "OOB\n";
    }
  };
  child("0: ", FZero);
  child("1: ", FOne);
  return out;
}

void TgtHuffmanTable::InitTree(std::vector<TgtCode>& AcodeTable) {
  // T.88 B.3: code words per prefix length, in the order of the lines.
  int32_t maxLen = 0;
  for (const TgtCode& c : AcodeTable) maxLen = std::max(maxLen, c.FPrefixlength);
  if (maxLen > 32) throw TgtJBIG2Exception("JBIG2 Huffman table with a prefix longer than 32 bits");
  std::vector<int64_t> lenCount(static_cast<size_t>(maxLen) + 1, 0);
  for (const TgtCode& c : AcodeTable)
    if (c.FPrefixlength > 0) ++lenCount[static_cast<size_t>(c.FPrefixlength)];
  int64_t firstCode = 0;
  for (int32_t len = 1; len <= maxLen; ++len) {
    firstCode = (firstCode + lenCount[static_cast<size_t>(len) - 1]) << 1;
    if (len == 1) firstCode = 0;
    int64_t code = firstCode;
    for (TgtCode& c : AcodeTable)
      if (c.FPrefixlength == len) c.FCode = static_cast<int32_t>(code++);
  }
  for (const TgtCode& c : AcodeTable)
    if (c.FPrefixlength > 0) FrootNode.Append(c);
}

std::string TgtHuffmanTable::CodeTableToString(const std::vector<TgtCode>& AcodeTable) {
  std::string out;
  for (const TgtCode& c : AcodeTable) {
    out += c.FCode == -1 ? std::string("?") : Bits(c.FCode, c.FPrefixlength);
    out += "/" + std::to_string(c.FPrefixlength) + "/" + std::to_string(c.FRangelen) + "/" +
           std::to_string(c.FRangelow) + "\n";
  }
  return out;
}

TgtStandardTable::TgtStandardTable(int ANumber) {
  if (ANumber < 1 || ANumber > 15) throw TgtJBIG2Exception("JBIG2 standard Huffman table " + std::to_string(ANumber));
  std::vector<TgtCode> codes = CodesOf(StandardLines(ANumber));
  InitTree(codes);
}

std::vector<TgtCode> StandardTableCodes(int ANumber) {
  if (ANumber < 1 || ANumber > 15) throw TgtJBIG2Exception("JBIG2 standard Huffman table " + std::to_string(ANumber));
  std::vector<TgtCode> codes = CodesOf(StandardLines(ANumber));
  TgtHuffmanTable table;
  table.InitTree(codes);
  return codes;
}

const TgtHuffmanTable& TgtStandardTables::GetTable(int ANumber) {
  static std::array<std::unique_ptr<TgtStandardTable>, 15> cache;
  static std::mutex lock;
  if (ANumber < 1 || ANumber > 15) throw TgtJBIG2Exception("JBIG2 standard Huffman table " + std::to_string(ANumber));
  const std::lock_guard<std::mutex> hold(lock);
  auto& slot = cache[static_cast<size_t>(ANumber - 1)];
  if (!slot) slot = std::make_unique<TgtStandardTable>(ANumber);
  return *slot;
}

TgtFixedSizeTable::TgtFixedSizeTable(std::vector<TgtCode> ArunCodeTable) { InitTree(ArunCodeTable); }

// ---- tables segment ---------------------------------------------------------------

void TgtTable::Init(TgtSegmentHeader&, std::unique_ptr<TgtIOStream> AIOStream) {
  FsubInputStream = std::move(AIOStream);
  TgtIOStream& s = *FsubInputStream;
  const int flags = s.ReadByte() & 0xFF;
  FhtOutOfBand = flags & 1;
  FhtPS = ((flags >> 1) & 7) + 1;
  FhtRS = ((flags >> 4) & 7) + 1;
  FhtLow = static_cast<int32_t>(s.ReadInt32());
  FhtHigh = static_cast<int32_t>(s.ReadInt32());
}

TgtEncodedTable::TgtEncodedTable(TgtTable& ATable) : FTable(&ATable) {
  std::vector<TgtCode> codes = ParseTable();
  InitTree(codes);
}

std::vector<TgtCode> TgtEncodedTable::ParseTable() {
  TgtIOStream& s = FTable->GetSubInputStream();
  std::vector<TgtCode> codes;
  const auto line = [&](int32_t prefLen, int32_t rangeLen, int32_t rangeLow, bool lower) {
    TgtCode c;
    c.FPrefixlength = prefLen;
    c.FRangelen = rangeLen;
    c.FRangelow = rangeLow;
    c.FIslowerrange = lower;
    codes.push_back(c);
  };
  const auto bits = [&](int n) {
    const int64_t v = s.ReadBits(n);
    if (v < 0) throw TgtJBIG2Exception("JBIG2 tables segment ends early");
    return static_cast<int32_t>(v);
  };
  int64_t cur = FTable->GetHtLow();
  while (cur < FTable->GetHtHigh()) {
    const int32_t prefLen = bits(FTable->GetHtPS());
    const int32_t rangeLen = bits(FTable->GetHtRS());
    if (rangeLen > 32) throw TgtJBIG2Exception("JBIG2 tables segment with a range longer than 32 bits");
    line(prefLen, rangeLen, static_cast<int32_t>(cur), false);
    cur += int64_t{1} << rangeLen;
  }
  line(bits(FTable->GetHtPS()), 32, static_cast<int32_t>(int64_t{FTable->GetHtLow()} - 1), true);
  line(bits(FTable->GetHtPS()), 32, FTable->GetHtHigh(), false);
  if (FTable->GetHtOOB() == 1) line(bits(FTable->GetHtPS()), -1, 0, false);
  return codes;
}

// ---- custom tables of a segment --------------------------------------------------

std::vector<TgtTable*> ReferredTables(TgtSegmentHeader& AHeader) {
  std::vector<TgtTable*> out;
  for (TgtSegmentHeader* h : AHeader.GetRTSegments())
    if (h && h->GetSegmentType() == stTables)
      if (auto* table = dynamic_cast<TgtTable*>(h->GetSegmentData())) out.push_back(table);
  return out;
}

TgtCustomTables::TgtCustomTables(TgtSegmentHeader* AHeader) {
  if (AHeader) FTables = ReferredTables(*AHeader);
}

const TgtHuffmanTable& TgtCustomTables::Next() {
  if (FNext >= FTables.size()) throw TgtJBIG2Exception("JBIG2 custom Huffman table missing");
  TgtTable& table = *FTables[FNext++];
  // Several segments may use one tables segment: its lines are read again
  // from just after the 9-byte header.
  TgtIOStream& s = table.GetSubInputStream();
  s.SkipBits();
  s.SetStreamPos(9);
  FBuilt.push_back(std::make_unique<TgtEncodedTable>(table));
  return *FBuilt.back();
}

}  // namespace pdf
