#include "pdf/filters/jbig2/text_region.h"

#include <string>

#include "pdf/filters/jbig2/document.h"
#include "pdf/filters/jbig2/exception.h"
#include "pdf/filters/jbig2/refinement_region.h"

namespace pdf {

namespace {

// Arithmetic data that runs this far past its end is damaged: the region
// keeps what it has placed.
constexpr int64_t kMaxBytesPastEnd = 256;

int64_t Need(int64_t v) {
  if (v == kJBIG2OOB) throw TgtJBIG2Exception("JBIG2 text region: out-of-band value where a number is due");
  return v;
}

int64_t Add(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r) || r > (int64_t{1} << 40) || r < -(int64_t{1} << 40))
    throw TgtJBIG2Exception("JBIG2 text region: coordinates out of range");
  return r;
}

}  // namespace

TgtTextRegion::TgtTextRegion() = default;
TgtTextRegion::~TgtTextRegion() = default;

void TgtTextRegion::Init(TgtSegmentHeader& Asegment, std::unique_ptr<TgtIOStream> Aiis) {
  FSegmentHdr = &Asegment;
  FownStream = std::move(Aiis);
  FsubInputStream = FownStream.get();
  FregionInfo = TgtRegionSegmentInformation(FsubInputStream);
  ParseHeader();
}

void TgtTextRegion::ParseHeader() {
  TgtIOStream& s = *FsubInputStream;
  FregionInfo.ParseHeader();
  Fp.Width = FregionInfo.GetBitmapWidth();
  Fp.Height = FregionInfo.GetBitmapHeight();
  const int64_t flags = s.ReadInt16() & 0xFFFF;
  Fp.IsHuffmanEncoded = (flags & 1) != 0;
  Fp.UseRefinement = (flags & 2) != 0;
  Fp.Strips = int64_t{1} << ((flags >> 2) & 3);
  Fp.ReferenceCorner = static_cast<int>((flags >> 4) & 3);
  Fp.IsTransposed = (flags & 0x40) != 0;
  Fp.CombinationOperator = static_cast<int>((flags >> 7) & 3);
  Fp.DefaultPixel = static_cast<int>((flags >> 9) & 1);
  const int offset = static_cast<int>((flags >> 10) & 0x1F);
  Fp.SbdsOffset = offset > 15 ? offset - 32 : offset;
  Fp.SbrTemplate = static_cast<int>((flags >> 15) & 1);
  if (Fp.IsHuffmanEncoded) {
    const int64_t h = s.ReadInt16() & 0xFFFF;
    Fp.HuffFS = static_cast<int16_t>(h & 3);
    Fp.HuffDS = static_cast<int16_t>((h >> 2) & 3);
    Fp.HuffDT = static_cast<int16_t>((h >> 4) & 3);
    Fp.HuffRDW = static_cast<int16_t>((h >> 6) & 3);
    Fp.HuffRDH = static_cast<int16_t>((h >> 8) & 3);
    Fp.HuffRDX = static_cast<int16_t>((h >> 10) & 3);
    Fp.HuffRDY = static_cast<int16_t>((h >> 12) & 3);
    Fp.HuffRSize = static_cast<int16_t>((h >> 14) & 1);
  }
  if (Fp.UseRefinement && Fp.SbrTemplate == 0) {
    Fp.SbrATX[0] = static_cast<int8_t>(s.ReadByte());
    Fp.SbrATY[0] = static_cast<int8_t>(s.ReadByte());
    Fp.SbrATX[1] = static_cast<int8_t>(s.ReadByte());
    Fp.SbrATY[1] = static_cast<int8_t>(s.ReadByte());
  }
  Fp.AmountOfInstances = s.ReadInt32();
  if (!Fp.UseRefinement) {
    Fp.SbrTemplate = 0;
    Fp.HuffRSize = Fp.HuffRDY = Fp.HuffRDX = Fp.HuffRDW = Fp.HuffRDH = 0;
  }
  CollectSymbols();
  const int64_t count = static_cast<int64_t>(FSymbols.size());
  if (Fp.IsHuffmanEncoded) {
    ReadSymbolCodeTable();
  } else {
    int64_t len = 0;
    while ((int64_t{1} << len) < count) ++len;
    Fp.SymbolCodeLength = len;
  }
}

void TgtTextRegion::CollectSymbols() {
  FSymbols.clear();
  for (TgtSegmentHeader* h : FSegmentHdr->GetRTSegments()) {
    if (!h || h->GetSegmentType() != stSymbolDictionary) continue;
    auto* dictionary = dynamic_cast<TgtIDictionary*>(h->GetSegmentData());
    const std::vector<const TgtImageBitmap*>* symbols = dictionary ? dictionary->GetDictionary() : nullptr;
    if (symbols) FSymbols.insert(FSymbols.end(), symbols->begin(), symbols->end());
  }
}

void TgtTextRegion::ReadSymbolCodeTable() {
  TgtIOStream& s = *FsubInputStream;
  // The 35 run codes' own lengths, then a length per symbol through them.
  std::vector<TgtCode> runCodes;
  for (int32_t i = 0; i < 35; ++i) {
    const int64_t len = s.ReadBits(4);
    if (len < 0) throw TgtJBIG2Exception("JBIG2 text region: symbol ID table ends early");
    if (len == 0) continue;
    TgtCode c;
    c.FPrefixlength = static_cast<int32_t>(len);
    c.FRangelow = i;
    runCodes.push_back(c);
  }
  const TgtFixedSizeTable runTable(runCodes);
  const size_t count = FSymbols.size();
  std::vector<int32_t> lengths;
  lengths.reserve(count);
  while (lengths.size() < count) {
    const int64_t code = runTable.Decode(s);
    int64_t repeat = 0;
    int32_t value = 0;
    if (code >= 0 && code < 32) {
      repeat = 1;
      value = static_cast<int32_t>(code);
    } else if (code == 32) {
      repeat = 3 + s.ReadBits(2);
      value = lengths.empty() ? 0 : lengths.back();
    } else if (code == 33) {
      repeat = 3 + s.ReadBits(3);
    } else if (code == 34) {
      repeat = 11 + s.ReadBits(7);
    } else {
      throw TgtJBIG2Exception("JBIG2 text region: bad symbol ID run code");
    }
    for (int64_t i = 0; i < repeat && lengths.size() < count; ++i) lengths.push_back(value);
  }
  s.SkipBits();
  std::vector<TgtCode> codes;
  for (size_t i = 0; i < count; ++i) {
    if (lengths[i] == 0) continue;
    TgtCode c;
    c.FPrefixlength = lengths[i];
    c.FRangelow = static_cast<int32_t>(i);
    codes.push_back(c);
  }
  FsymbolCodeTable = std::make_unique<TgtFixedSizeTable>(codes);
}

void TgtTextRegion::SetContexts(TgtCX* Acx, TgtCX* AcxIADT, TgtCX* AcxIARDY, TgtCX* AcxIARDX, TgtCX* AcxIARDH,
                                TgtCX* AcxIARDW, TgtCX* AcxIAID, TgtCX* AcxIAIT, TgtCX* AcxIADS, TgtCX* AcxIAFS) {
  FCX = Acx;
  FcxIADT = AcxIADT;
  FcxIARDY = AcxIARDY;
  FcxIARDX = AcxIARDX;
  FcxIARDH = AcxIARDH;
  FcxIARDW = AcxIARDW;
  FcxIAID = AcxIAID;
  FcxIAIT = AcxIAIT;
  FcxIADS = AcxIADS;
  FcxIAFS = AcxIAFS;
}

void TgtTextRegion::SetParameters(TgtArithmeticDecoder* AarithmeticDecoder, TgtArithmeticIntegerDecoder* AiDecoder,
                                  TgtIOStream* Aiis, const Parameters& AParameters,
                                  const std::vector<const TgtImageBitmap*>& ASymbols) {
  FArithmeticDecoder = AarithmeticDecoder;
  FiDecoder = AiDecoder;
  FsubInputStream = Aiis;
  Fp = AParameters;
  FSymbols = ASymbols;
  FsymbolCodeTable.reset();
  FregionBitmap.reset();
  FdecodeDue = true;
}

TgtImageBitmap* TgtTextRegion::GetRegionBitmap() {
  if (FdecodeDue) {
    if (TgtJBIG2Document* doc = FSegmentHdr ? FSegmentHdr->GetDocument() : nullptr) {
      TgtImageBitmap::CheckSize(Fp.Width, Fp.Height);
      doc->ChargeRegionPixels(Fp.Width * Fp.Height);
    }
    FdecodeDue = false;
    Decode();
  }
  return FregionBitmap.get();
}

void TgtTextRegion::SetupHuffmanTables() {
  if (!FcustomTables) FcustomTables = std::make_unique<TgtCustomTables>(FSegmentHdr);
  TgtCustomTables& custom = *FcustomTables;
  const auto pick = [&](int16_t selection, std::initializer_list<int> standard) -> const TgtHuffmanTable* {
    const size_t i = static_cast<size_t>(selection);
    if (i < standard.size() && standard.begin()[i] > 0) return &TgtStandardTables::GetTable(standard.begin()[i]);
    if (selection == 3 || (standard.size() == 1 && selection == 1)) return &custom.Next();
    throw TgtJBIG2Exception("JBIG2 text region: bad Huffman table selection");
  };
  // Custom tables go to the selections in this order.
  FfsTable = pick(Fp.HuffFS, {6, 7, 0});
  FdsTable = pick(Fp.HuffDS, {8, 9, 10});
  FTable = pick(Fp.HuffDT, {11, 12, 13});
  if (Fp.UseRefinement) {
    FrdwTable = pick(Fp.HuffRDW, {14, 15, 0});
    FrdhTable = pick(Fp.HuffRDH, {14, 15, 0});
    FrdxTable = pick(Fp.HuffRDX, {14, 15, 0});
    FrdyTable = pick(Fp.HuffRDY, {14, 15, 0});
    FrsizeTable = pick(Fp.HuffRSize, {1});
  }
}

int64_t TgtTextRegion::DecodeValue(const TgtHuffmanTable* ATable, TgtCX* ACx) {
  if (Fp.IsHuffmanEncoded) return ATable->Decode(*FsubInputStream);
  return FiDecoder->Decode(ACx);
}

int64_t TgtTextRegion::DecodeSymbolId() {
  if (!Fp.IsHuffmanEncoded) return FiDecoder->DecodeIAID(*FcxIAID, Fp.SymbolCodeLength);
  if (FsymbolCodeTable) return FsymbolCodeTable->Decode(*FsubInputStream);
  return Fp.SymbolCodeLength > 0 ? FsubInputStream->ReadBits(static_cast<int>(Fp.SymbolCodeLength)) : 0;
}

void TgtTextRegion::Decode() {
  auto bitmap = std::make_unique<TgtImageBitmap>(Fp.Width, Fp.Height);
  if (Fp.DefaultPixel) bitmap->SetByteArray(0xFF);
  FregionBitmap = std::move(bitmap);
  if (Fp.SymbolCodeLength > 31) throw TgtJBIG2Exception("JBIG2 text region: symbol ID too long");
  if (Fp.IsHuffmanEncoded) {
    SetupHuffmanTables();
  } else {
    if (!FArithmeticDecoder) {
      FownDecoder = std::make_unique<TgtArithmeticDecoder>(*FsubInputStream);
      FArithmeticDecoder = FownDecoder.get();
    }
    if (!FiDecoder) {
      FowniDecoder = std::make_unique<TgtArithmeticIntegerDecoder>(*FArithmeticDecoder);
      FiDecoder = FowniDecoder.get();
    }
    const auto own = [&](TgtCX*& cx, int32_t size) {
      if (cx && cx->Size() >= size) return;
      FownContexts.push_back(std::make_unique<TgtCX>(size, 1));
      cx = FownContexts.back().get();
    };
    for (TgtCX** cx : {&FcxIADT, &FcxIAFS, &FcxIADS, &FcxIAIT, &FcxIARI, &FcxIARDW, &FcxIARDH, &FcxIARDX, &FcxIARDY})
      own(*cx, 512);
    own(FcxIAID, int32_t{1} << Fp.SymbolCodeLength);
  }
  TgtJBIG2Document* doc = FSegmentHdr ? FSegmentHdr->GetDocument() : nullptr;
  const auto damaged = [&] {
    return !Fp.IsHuffmanEncoded && FArithmeticDecoder->BytesPastEnd() > kMaxBytesPastEnd;
  };

  int logStrips = 0;
  while ((int64_t{1} << logStrips) < Fp.Strips) ++logStrips;

  // T.88 6.4.5.
  int64_t stripT = -Need(DecodeValue(FTable, FcxIADT)) * Fp.Strips;
  int64_t firstS = 0;
  int64_t instances = 0;
  while (instances < Fp.AmountOfInstances && !damaged()) {
    stripT = Add(stripT, Need(DecodeValue(FTable, FcxIADT)) * Fp.Strips);
    int64_t curS = 0;
    for (bool first = true;; first = false) {
      if (first) {
        firstS = Add(firstS, Need(DecodeValue(FfsTable, FcxIAFS)));
        curS = firstS;
      } else {
        const int64_t ids = DecodeValue(FdsTable, FcxIADS);
        if (ids == kJBIG2OOB) break;
        curS = Add(curS, ids + Fp.SbdsOffset);
      }
      if (damaged()) break;
      int64_t curT = 0;
      if (Fp.Strips != 1)
        curT = Fp.IsHuffmanEncoded ? FsubInputStream->ReadBits(logStrips) : Need(FiDecoder->Decode(FcxIAIT));
      const int64_t t = Add(stripT, curT);
      const int64_t id = DecodeSymbolId();
      const TgtImageBitmap* symbol =
          id >= 0 && id < static_cast<int64_t>(FSymbols.size()) ? FSymbols[static_cast<size_t>(id)] : nullptr;
      int64_t r = 0;
      if (Fp.UseRefinement) r = Fp.IsHuffmanEncoded ? FsubInputStream->ReadBit() : Need(FiDecoder->Decode(FcxIARI));
      if (r != 0) symbol = Refine(symbol);
      ++instances;
      if (!symbol) continue;
      if (doc) doc->ChargeRegionPixels(std::max<int64_t>(1, int64_t{symbol->GetWidth()} * symbol->GetHeight()));
      Place(*symbol, t, curS);
    }
  }
}

const TgtImageBitmap* TgtTextRegion::Refine(const TgtImageBitmap* AReference) {
  const int64_t rdw = Need(DecodeValue(FrdwTable, FcxIARDW));
  const int64_t rdh = Need(DecodeValue(FrdhTable, FcxIARDH));
  const int64_t rdx = Need(DecodeValue(FrdxTable, FcxIARDX));
  const int64_t rdy = Need(DecodeValue(FrdyTable, FcxIARDY));
  TgtArithmeticDecoder* decoder = FArithmeticDecoder;
  int64_t dataStart = 0, dataSize = 0;
  if (Fp.IsHuffmanEncoded) {
    dataSize = Need(FrsizeTable->Decode(*FsubInputStream));
    FsubInputStream->SkipBits();
    dataStart = FsubInputStream->GetStreamPos();
    // Each refinement is coded on its own in the RSIZE bytes that follow.
    TgtIOStream data(FsubInputStream->GetData(), dataSize, FsubInputStream->GetOffset() + dataStart);
    FrefinementDecoder = std::make_unique<TgtArithmeticDecoder>(data);
    decoder = FrefinementDecoder.get();
  }
  const TgtImageBitmap* out = nullptr;
  if (AReference) {
    if (!FCX) {
      FownContexts.push_back(std::make_unique<TgtCX>(8192, 1));
      FCX = FownContexts.back().get();
    }
    if (!FgenericRefinementRegion) FgenericRefinementRegion = std::make_unique<TgtGenericRefinementRegion>();
    const int64_t width = Add(AReference->GetWidth(), rdw), height = Add(AReference->GetHeight(), rdh);
    FgenericRefinementRegion->SetParameters(FCX, decoder, Fp.SbrTemplate, width, height, AReference,
                                            Add(rdw >> 1, rdx), Add(rdh >> 1, rdy), false, Fp.SbrATX, Fp.SbrATY);
    TgtImageBitmap::CheckSize(width, height);
    if (TgtJBIG2Document* doc = FSegmentHdr ? FSegmentHdr->GetDocument() : nullptr)
      doc->ChargeRegionPixels(width * height);
    out = FgenericRefinementRegion->GetRegionBitmap();
  }
  if (Fp.IsHuffmanEncoded) {
    // The refinement data is BMSIZE bytes; the codes go on after them.
    FsubInputStream->SetStreamPos(dataStart + dataSize);
    FsubInputStream->SkipBits();
  }
  return out;
}

void TgtTextRegion::Place(const TgtImageBitmap& ABitmap, int64_t ACurT, int64_t& ACurS) {
  const int64_t w = ABitmap.GetWidth(), h = ABitmap.GetHeight();
  const int corner = Fp.ReferenceCorner;  // 0 bottom-left, 1 top-left, 2 bottom-right, 3 top-right
  const bool bottom = corner == 0 || corner == 2, right = corner == 2 || corner == 3;
  if (!Fp.IsTransposed && right) ACurS = Add(ACurS, w - 1);
  if (Fp.IsTransposed && bottom) ACurS = Add(ACurS, h - 1);
  int64_t x = ACurS, y = ACurT;
  if (Fp.IsTransposed) std::swap(x, y);
  if (bottom) y = y - h + 1;
  if (right) x = x - w + 1;
  FregionBitmap->Blit(ABitmap, x, y, Fp.CombinationOperator);
  if (!Fp.IsTransposed && !right) ACurS = Add(ACurS, w - 1);
  if (Fp.IsTransposed && !bottom) ACurS = Add(ACurS, h - 1);
}

}  // namespace pdf
