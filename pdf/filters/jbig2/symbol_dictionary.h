#pragma once
// Symbol dictionary segments (type 0): symbol bitmaps decoded by height
// class (generic, refinement/aggregate, or Huffman-coded collective
// bitmaps), imported symbols of the dictionaries referred to, and the
// exported list that text regions and later dictionaries use.
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/filters/jbig2/arithmetic.h"
#include "pdf/filters/jbig2/huffman.h"
#include "pdf/filters/jbig2/segments.h"

namespace pdf {

class TgtGenericRegion;
class TgtGenericRefinementRegion;
class TgtTextRegion;

class TgtSymbolDictionary : public TgtIDictionary {
 public:
  TgtSymbolDictionary();
  ~TgtSymbolDictionary() override;

  // Keeps the reader and parses the header (T.88 7.4.2.1) with the
  // clean-up of values that do not apply.
  void Init(TgtSegmentHeader& AHeader, std::unique_ptr<TgtIOStream> Asis) override;
  // Decoded on the first call (T.88 6.5.5); later calls answer the same
  // list. Raises TgtJBIG2Exception on data that cannot be decoded.
  const std::vector<const TgtImageBitmap*>* GetDictionary() override;

  bool IsHuffmanEncoded() const { return FIsHuffmanEncoded; }
  bool UsesRefinementAggregation() const { return FuserefinementAggregation; }
  int GetSdTemplate() const { return FsdTemplate; }
  int GetSdrTemplate() const { return Fsdrtemplate; }
  bool IsCodingContextRetained() const { return FIsCodingContextretained; }
  bool IsCodingContextUsed() const { return FIsCodingContextUsed; }
  int GetHuffDHSelection() const { return FsdHuffDecodeHieghtSelection; }
  int GetHuffDWSelection() const { return FsdHuffDecodeWidthSelection; }
  int GetHuffBMSizeSelection() const { return FsdHuffBMSizeSelection; }
  int GetHuffAggInstSelection() const { return FsdHuffAggInstanceSelection; }
  int64_t GetAmountOfExportSymbols() const { return FAmountOfExportSymbolss; }
  int64_t GetAmountOfNewSymbols() const { return FAmountOfNewSymbolss; }
  // The generic statistics, kept for a later dictionary that uses them
  // (null before decoding or in Huffman mode).
  TgtCX* GetGenericContexts() const { return FCX.get(); }

 private:
  void ParseHeader();
  void ImportSymbols();
  void Decode();
  void SetupTables();
  int64_t DecodeHeightClassDelta();
  int64_t DecodeWidthDelta();
  std::unique_ptr<TgtImageBitmap> DecodeGenericSymbol(int64_t AWidth, int64_t AHeight);
  std::unique_ptr<TgtImageBitmap> DecodeRefinementAggregate(int64_t AWidth, int64_t AHeight);
  void ReadCollectiveBitmap(int64_t AHeight, int64_t ATotalWidth);
  void ReadExportFlags();
  void AddSymbol(std::unique_ptr<TgtImageBitmap> ASymbol);

  std::unique_ptr<TgtIOStream> FsubInputStream;
  TgtSegmentHeader* FSegmentHdr = nullptr;
  int Fsdrtemplate = 0, FsdTemplate = 0;
  bool FIsCodingContextretained = false, FIsCodingContextUsed = false;
  int FsdHuffAggInstanceSelection = 0, FsdHuffBMSizeSelection = 0, FsdHuffDecodeWidthSelection = 0,
      FsdHuffDecodeHieghtSelection = 0;
  bool FuserefinementAggregation = false, FIsHuffmanEncoded = false;
  std::vector<int16_t> FsdATX, FsdATY, FsdrATX{-1, -1}, FsdrATY{-1, -1};
  int64_t FAmountOfExportSymbolss = 0, FAmountOfNewSymbolss = 0;
  int64_t FAmountOfImportedSymbolss = 0;
  std::vector<const TgtImageBitmap*> FImportSymbols;
  int64_t FAmountOfDecodedSymbols = 0;
  std::vector<std::unique_ptr<TgtImageBitmap>> FNewSymbols;
  // The noted widths of a Huffman height class waiting for its bitmap.
  std::vector<int64_t> FclassWidths;
  const TgtHuffmanTable *FdhTable = nullptr, *FdwTable = nullptr, *FbmSizeTable = nullptr, *FaggInstTable = nullptr;
  std::unique_ptr<TgtCustomTables> FcustomTables;
  std::unique_ptr<std::vector<const TgtImageBitmap*>> FExportSymbols;
  std::vector<const TgtImageBitmap*> FsbSymbols;
  std::unique_ptr<TgtArithmeticDecoder> FArithmeticDecoder;
  std::unique_ptr<TgtArithmeticIntegerDecoder> FiDecoder;
  // Huffman mode: the decoder of the current refined symbol's BMSIZE bytes.
  std::unique_ptr<TgtArithmeticDecoder> FrefinementDecoder;
  std::unique_ptr<TgtTextRegion> FTextRegion;
  std::unique_ptr<TgtGenericRegion> FGenericRegion;
  std::unique_ptr<TgtGenericRefinementRegion> FgenericRefinementRegion;
  std::unique_ptr<TgtCX> FCX, FownRefinementCX;
  TgtCX* FgenericCX = nullptr;  // FCX, or the statistics lent by an earlier dictionary
  std::unique_ptr<TgtCX> FcxIADH, FcxIADW, FcxIAAI, FcxIAEX, FcxIARDX, FcxIARDY, FcxIADT, FcxIAFS, FcxIADS, FcxIAIT,
      FcxIARDW, FcxIARDH;
  int64_t FsbSymCodeLen = 0;
  std::unique_ptr<TgtCX> FcxIAID;
  bool FdecodeFailed = false;
};

}  // namespace pdf
