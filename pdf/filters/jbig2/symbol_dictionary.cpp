#include "pdf/filters/jbig2/symbol_dictionary.h"

#include <algorithm>
#include <cstring>

#include "pdf/filters/jbig2/document.h"
#include "pdf/filters/jbig2/exception.h"
#include "pdf/filters/jbig2/generic_region.h"
#include "pdf/filters/jbig2/refinement_region.h"
#include "pdf/filters/jbig2/text_region.h"

namespace pdf {

namespace {

// Arithmetic data that runs this far past its end is damaged.
constexpr int64_t kMaxBytesPastEnd = 256;
// What a symbol costs against the document's pixel budget at the least:
// its bitmap object, so that empty symbols cannot be made without end.
constexpr int64_t kSymbolCost = 256;
// Symbol sizes beyond this are nonsense (the bitmap cap refuses them too).
constexpr int64_t kMaxSymbolSide = int64_t{1} << 31;

int64_t Need(int64_t v) {
  if (v == kJBIG2OOB) throw TgtJBIG2Exception("JBIG2 symbol dictionary: out-of-band value where a number is due");
  return v;
}

int64_t Side(int64_t v) {
  if (v < 0 || v > kMaxSymbolSide) throw TgtJBIG2Exception("JBIG2 symbol dictionary: symbol of negative or absurd size");
  return v;
}

}  // namespace

TgtSymbolDictionary::TgtSymbolDictionary() = default;
TgtSymbolDictionary::~TgtSymbolDictionary() = default;

void TgtSymbolDictionary::Init(TgtSegmentHeader& AHeader, std::unique_ptr<TgtIOStream> Asis) {
  FSegmentHdr = &AHeader;
  FsubInputStream = std::move(Asis);
  ParseHeader();
}

void TgtSymbolDictionary::ParseHeader() {
  TgtIOStream& s = *FsubInputStream;
  const int64_t flags = s.ReadInt16() & 0xFFFF;
  FIsHuffmanEncoded = (flags & 1) != 0;
  FuserefinementAggregation = (flags & 2) != 0;
  FsdHuffDecodeHieghtSelection = static_cast<int>((flags >> 2) & 3);
  FsdHuffDecodeWidthSelection = static_cast<int>((flags >> 4) & 3);
  FsdHuffBMSizeSelection = static_cast<int>((flags >> 6) & 1);
  FsdHuffAggInstanceSelection = static_cast<int>((flags >> 7) & 1);
  FIsCodingContextUsed = (flags & 0x100) != 0;
  FIsCodingContextretained = (flags & 0x200) != 0;
  FsdTemplate = static_cast<int>((flags >> 10) & 3);
  Fsdrtemplate = static_cast<int>((flags >> 12) & 1);
  if (!FIsHuffmanEncoded) {
    const int pairs = FsdTemplate == 0 ? 4 : 1;
    for (int i = 0; i < pairs; ++i) {
      FsdATX.push_back(static_cast<int8_t>(s.ReadByte()));
      FsdATY.push_back(static_cast<int8_t>(s.ReadByte()));
    }
  }
  if (FuserefinementAggregation && Fsdrtemplate == 0) {
    for (int i = 0; i < 2; ++i) {
      FsdrATX[static_cast<size_t>(i)] = static_cast<int8_t>(s.ReadByte());
      FsdrATY[static_cast<size_t>(i)] = static_cast<int8_t>(s.ReadByte());
    }
  }
  FAmountOfExportSymbolss = s.ReadInt32();
  FAmountOfNewSymbolss = s.ReadInt32();
  // Values that do not apply to the coding in use.
  if (FIsHuffmanEncoded) {
    FsdTemplate = 0;
    if (!FuserefinementAggregation) FIsCodingContextUsed = FIsCodingContextretained = false;
  } else {
    FsdHuffBMSizeSelection = FsdHuffDecodeWidthSelection = FsdHuffDecodeHieghtSelection = 0;
  }
  if (!FIsHuffmanEncoded && !FuserefinementAggregation) FsdHuffAggInstanceSelection = 0;
}

const std::vector<const TgtImageBitmap*>* TgtSymbolDictionary::GetDictionary() {
  if (FExportSymbols) return FExportSymbols.get();
  if (FdecodeFailed) throw TgtJBIG2Exception("JBIG2 symbol dictionary could not be decoded");
  FdecodeFailed = true;  // until it succeeds; a dictionary that refers to itself meets this too
  Decode();
  FdecodeFailed = false;
  return FExportSymbols.get();
}

void TgtSymbolDictionary::ImportSymbols() {
  FImportSymbols.clear();
  TgtSymbolDictionary* last = nullptr;
  for (TgtSegmentHeader* h : FSegmentHdr->GetRTSegments()) {
    if (!h || h->GetSegmentType() != stSymbolDictionary) continue;
    auto* dictionary = dynamic_cast<TgtSymbolDictionary*>(h->GetSegmentData());
    if (!dictionary) continue;
    const std::vector<const TgtImageBitmap*>* symbols = dictionary->GetDictionary();
    if (symbols) FImportSymbols.insert(FImportSymbols.end(), symbols->begin(), symbols->end());
    last = dictionary;
  }
  FAmountOfImportedSymbolss = static_cast<int64_t>(FImportSymbols.size());
  // The generic statistics of the last dictionary referred to, when it kept
  // them, go on here; so do its coding values.
  if (FIsCodingContextUsed && last && last->IsCodingContextRetained()) {
    FIsHuffmanEncoded = last->FIsHuffmanEncoded;
    FuserefinementAggregation = last->FuserefinementAggregation;
    FsdTemplate = last->FsdTemplate;
    Fsdrtemplate = last->Fsdrtemplate;
    if (!last->FsdATX.empty()) {
      FsdATX = last->FsdATX;
      FsdATY = last->FsdATY;
    }
    FsdrATX = last->FsdrATX;
    FsdrATY = last->FsdrATY;
    if (const TgtCX* lent = last->GetGenericContexts()) FCX = std::make_unique<TgtCX>(*lent);
  }
}

void TgtSymbolDictionary::SetupTables() {
  FcustomTables = std::make_unique<TgtCustomTables>(FSegmentHdr);
  TgtCustomTables& custom = *FcustomTables;
  const auto pick = [&](int selection, int table0, int table1, bool twoBits) -> const TgtHuffmanTable* {
    if (selection == 0) return &TgtStandardTables::GetTable(table0);
    if (selection == 1 && table1 > 0) return &TgtStandardTables::GetTable(table1);
    if ((twoBits && selection == 3) || (!twoBits && selection == 1)) return &custom.Next();
    throw TgtJBIG2Exception("JBIG2 symbol dictionary: bad Huffman table selection");
  };
  // Custom tables go to the selections in this order.
  FdhTable = pick(FsdHuffDecodeHieghtSelection, 4, 5, true);
  FdwTable = pick(FsdHuffDecodeWidthSelection, 2, 3, true);
  FbmSizeTable = pick(FsdHuffBMSizeSelection, 1, 0, false);
  FaggInstTable = pick(FsdHuffAggInstanceSelection, 1, 0, false);
}

void TgtSymbolDictionary::AddSymbol(std::unique_ptr<TgtImageBitmap> ASymbol) {
  FsbSymbols.push_back(ASymbol.get());
  FNewSymbols.push_back(std::move(ASymbol));
}

int64_t TgtSymbolDictionary::DecodeHeightClassDelta() {
  return Need(FIsHuffmanEncoded ? FdhTable->Decode(*FsubInputStream) : FiDecoder->Decode(FcxIADH.get()));
}

int64_t TgtSymbolDictionary::DecodeWidthDelta() {
  return FIsHuffmanEncoded ? FdwTable->Decode(*FsubInputStream) : FiDecoder->Decode(FcxIADW.get());
}

void TgtSymbolDictionary::Decode() {
  ImportSymbols();
  TgtIOStream& s = *FsubInputStream;
  TgtJBIG2Document* doc = FSegmentHdr->GetDocument();
  const auto charge = [&](int64_t pixels) {
    if (doc) doc->ChargeRegionPixels(pixels);
  };
  const int64_t total = FAmountOfImportedSymbolss + FAmountOfNewSymbolss;
  if (FuserefinementAggregation) {
    FsbSymCodeLen = 0;
    while ((int64_t{1} << FsbSymCodeLen) < total) ++FsbSymCodeLen;
    if (FIsHuffmanEncoded) FsbSymCodeLen = std::max<int64_t>(FsbSymCodeLen, 1);
    if (FsbSymCodeLen > 31) throw TgtJBIG2Exception("JBIG2 symbol dictionary: too many symbols");
  }
  if (FIsHuffmanEncoded) {
    SetupTables();
  } else {
    FArithmeticDecoder = std::make_unique<TgtArithmeticDecoder>(s);
    FiDecoder = std::make_unique<TgtArithmeticIntegerDecoder>(*FArithmeticDecoder);
    for (std::unique_ptr<TgtCX>* cx : {&FcxIADH, &FcxIADW, &FcxIAAI, &FcxIAEX, &FcxIARDX, &FcxIARDY, &FcxIADT,
                                       &FcxIAFS, &FcxIADS, &FcxIAIT, &FcxIARDW, &FcxIARDH})
      *cx = std::make_unique<TgtCX>(512, 1);
    if (FuserefinementAggregation) FcxIAID = std::make_unique<TgtCX>(int32_t{1} << FsbSymCodeLen, 1);
    if (!FCX) FCX = std::make_unique<TgtCX>(65536, 1);
  }
  FgenericCX = FCX.get();
  const auto damaged = [&] { return FArithmeticDecoder && FArithmeticDecoder->BytesPastEnd() > kMaxBytesPastEnd; };

  FsbSymbols = FImportSymbols;
  int64_t hcHeight = 0;
  FAmountOfDecodedSymbols = 0;
  while (FAmountOfDecodedSymbols < FAmountOfNewSymbolss) {
    if (damaged()) throw TgtJBIG2Exception("JBIG2 symbol dictionary: data ends early");
    hcHeight = Side(hcHeight + DecodeHeightClassDelta());
    charge(kSymbolCost);
    int64_t symWidth = 0, totWidth = 0;
    FclassWidths.clear();
    for (;;) {
      const int64_t dw = DecodeWidthDelta();
      if (dw == kJBIG2OOB) break;
      if (FAmountOfDecodedSymbols >= FAmountOfNewSymbolss)
        throw TgtJBIG2Exception("JBIG2 symbol dictionary: more symbols than announced");
      if (damaged()) throw TgtJBIG2Exception("JBIG2 symbol dictionary: data ends early");
      symWidth = Side(symWidth + dw);
      totWidth = Side(totWidth + symWidth);
      TgtImageBitmap::CheckSize(symWidth, hcHeight);
      charge(std::max(kSymbolCost, symWidth * hcHeight));
      if (FIsHuffmanEncoded && !FuserefinementAggregation)
        FclassWidths.push_back(symWidth);
      else if (FuserefinementAggregation)
        AddSymbol(DecodeRefinementAggregate(symWidth, hcHeight));
      else
        AddSymbol(DecodeGenericSymbol(symWidth, hcHeight));
      ++FAmountOfDecodedSymbols;
    }
    if (FIsHuffmanEncoded && !FuserefinementAggregation) ReadCollectiveBitmap(hcHeight, totWidth);
  }
  ReadExportFlags();
}

std::unique_ptr<TgtImageBitmap> TgtSymbolDictionary::DecodeGenericSymbol(int64_t AWidth, int64_t AHeight) {
  if (!FGenericRegion) FGenericRegion = std::make_unique<TgtGenericRegion>(FsubInputStream.get());
  FGenericRegion->SetParameters(false, FsdTemplate, FArithmeticDecoder.get(), FgenericCX, AHeight, AWidth, FsdATY,
                                FsdATX, false);
  return std::make_unique<TgtImageBitmap>(std::move(*FGenericRegion->GetRegionBitmap()));
}

std::unique_ptr<TgtImageBitmap> TgtSymbolDictionary::DecodeRefinementAggregate(int64_t AWidth, int64_t AHeight) {
  TgtIOStream& s = *FsubInputStream;
  const int64_t instances =
      Need(FIsHuffmanEncoded ? FaggInstTable->Decode(s) : FiDecoder->Decode(FcxIAAI.get()));
  if (!FownRefinementCX) FownRefinementCX = std::make_unique<TgtCX>(8192, 1);
  if (instances > 1) {
    if (!FTextRegion) {
      FTextRegion = std::make_unique<TgtTextRegion>();
      FTextRegion->SetContexts(FownRefinementCX.get(), FcxIADT.get(), FcxIARDY.get(), FcxIARDX.get(),
                               FcxIARDH.get(), FcxIARDW.get(), FcxIAID.get(), FcxIAIT.get(), FcxIADS.get(),
                               FcxIAFS.get());
    }
    TgtTextRegion::Parameters p;
    p.IsHuffmanEncoded = FIsHuffmanEncoded;
    p.UseRefinement = true;
    p.Width = AWidth;
    p.Height = AHeight;
    p.AmountOfInstances = instances;
    p.Strips = 1;
    p.ReferenceCorner = 1;  // top-left
    p.SbrTemplate = Fsdrtemplate;
    p.SbrATX = FsdrATX;
    p.SbrATY = FsdrATY;
    p.SymbolCodeLength = FsbSymCodeLen;
    FTextRegion->SetParameters(FArithmeticDecoder.get(), FiDecoder.get(), &s, p, FsbSymbols);
    return std::make_unique<TgtImageBitmap>(*FTextRegion->GetRegionBitmap());
  }
  if (instances < 1) return std::make_unique<TgtImageBitmap>(AWidth, AHeight);

  // One refined symbol.
  int64_t id = 0, rdx = 0, rdy = 0, dataStart = 0, dataSize = 0;
  TgtArithmeticDecoder* decoder = FArithmeticDecoder.get();
  if (FIsHuffmanEncoded) {
    id = s.ReadBits(static_cast<int>(FsbSymCodeLen));
    rdx = Need(TgtStandardTables::GetTable(15).Decode(s));
    rdy = Need(TgtStandardTables::GetTable(15).Decode(s));
    dataSize = Need(TgtStandardTables::GetTable(1).Decode(s));
    s.SkipBits();
    dataStart = s.GetStreamPos();
    // Each refinement is coded on its own in the BMSIZE bytes that follow.
    TgtIOStream data(s.GetData(), dataSize, s.GetOffset() + dataStart);
    FrefinementDecoder = std::make_unique<TgtArithmeticDecoder>(data);
    decoder = FrefinementDecoder.get();
  } else {
    id = FiDecoder->DecodeIAID(*FcxIAID, FsbSymCodeLen);
    rdx = Need(FiDecoder->Decode(FcxIARDX.get()));
    rdy = Need(FiDecoder->Decode(FcxIARDY.get()));
  }
  if (id < 0 || id >= static_cast<int64_t>(FsbSymbols.size()))
    throw TgtJBIG2Exception("JBIG2 symbol dictionary: refinement of a symbol that does not exist");
  if (!FgenericRefinementRegion) FgenericRefinementRegion = std::make_unique<TgtGenericRefinementRegion>();
  FgenericRefinementRegion->SetParameters(FownRefinementCX.get(), decoder, Fsdrtemplate, AWidth, AHeight,
                                          FsbSymbols[static_cast<size_t>(id)], rdx, rdy, false, FsdrATX, FsdrATY);
  auto out = std::make_unique<TgtImageBitmap>(std::move(*FgenericRefinementRegion->GetRegionBitmap()));
  if (FIsHuffmanEncoded) {
    // The refinement data is BMSIZE bytes; the codes go on after them.
    s.SetStreamPos(dataStart + dataSize);
    s.SkipBits();
  }
  return out;
}

void TgtSymbolDictionary::ReadCollectiveBitmap(int64_t AHeight, int64_t ATotalWidth) {
  TgtIOStream& s = *FsubInputStream;
  const int64_t bmSize = Need(FbmSizeTable->Decode(s));
  s.SkipBits();
  TgtImageBitmap::CheckSize(ATotalWidth, AHeight);
  if (TgtJBIG2Document* doc = FSegmentHdr->GetDocument()) doc->ChargeRegionPixels(ATotalWidth * AHeight);
  std::unique_ptr<TgtImageBitmap> collective;
  if (bmSize == 0) {
    // Uncompressed: rows of (TOTWIDTH + 7) / 8 bytes, padding bits dropped.
    collective = std::make_unique<TgtImageBitmap>(ATotalWidth, AHeight);
    const int64_t stride = collective->GetRowStride();
    const uint8_t pad = static_cast<uint8_t>(0xFF << ((8 - ATotalWidth % 8) % 8));
    for (int64_t y = 0; y < AHeight; ++y) {
      uint8_t* row = collective->Row(y);
      s.Read(row, 0, stride);
      if (stride > 0) row[stride - 1] &= pad;
    }
  } else {
    if (bmSize < 0) throw TgtJBIG2Exception("JBIG2 symbol dictionary: negative bitmap size");
    const int64_t start = s.GetStreamPos();
    if (!FGenericRegion) FGenericRegion = std::make_unique<TgtGenericRegion>(FsubInputStream.get());
    FGenericRegion->SetParameters(true, AHeight, ATotalWidth, bmSize, start);
    collective = std::make_unique<TgtImageBitmap>(std::move(*FGenericRegion->GetRegionBitmap()));
    s.SetStreamPos(start + bmSize);
  }
  int64_t x = 0;
  for (const int64_t w : FclassWidths) {
    AddSymbol(std::make_unique<TgtImageBitmap>(collective->GetRegionOfInterest({x, 0, x + w, AHeight})));
    x += w;
  }
  FclassWidths.clear();
}

void TgtSymbolDictionary::ReadExportFlags() {
  const int64_t total = static_cast<int64_t>(FsbSymbols.size());
  auto exported = std::make_unique<std::vector<const TgtImageBitmap*>>();
  bool exporting = false;
  int64_t runs = 0;
  for (int64_t i = 0; i < total;) {
    const int64_t run = Need(FIsHuffmanEncoded ? TgtStandardTables::GetTable(1).Decode(*FsubInputStream)
                                               : FiDecoder->Decode(FcxIAEX.get()));
    if (run < 0 || run > total - i || ++runs > 2 * total + 2)
      throw TgtJBIG2Exception("JBIG2 symbol dictionary: export flags beyond the symbols");
    if (exporting)
      exported->insert(exported->end(), FsbSymbols.begin() + i, FsbSymbols.begin() + i + run);
    i += run;
    exporting = !exporting;
  }
  FExportSymbols = std::move(exported);
}

}  // namespace pdf
