#pragma once
// Text region segments (types 4, 6, 7): symbols of the referred-to symbol
// dictionaries placed strip by strip, each optionally refined. A symbol
// dictionary runs the same procedure for its aggregate symbols, handing in
// its decoder, contexts and parameters.
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/filters/jbig2/arithmetic.h"
#include "pdf/filters/jbig2/huffman.h"
#include "pdf/filters/jbig2/segments.h"

namespace pdf {

class TgtGenericRefinementRegion;

class TgtTextRegion : public TgtIRegion {
 public:
  TgtTextRegion();
  ~TgtTextRegion() override;

  // Keeps the reader and parses the region header (T.88 7.4.3.1), the
  // symbol list and, in Huffman mode, the symbol ID table.
  void Init(TgtSegmentHeader& Asegment, std::unique_ptr<TgtIOStream> Aiis) override;
  // Decoded on the first call of a segment; a region run by a dictionary
  // decodes anew after every SetParameters.
  TgtImageBitmap* GetRegionBitmap() override;
  TgtRegionSegmentInformation* GetRegionInfo() override { return &FregionInfo; }

  // Contexts (borrowed) for a region run by a dictionary; null keeps the
  // region's own.
  void SetContexts(TgtCX* Acx, TgtCX* AcxIADT, TgtCX* AcxIARDY, TgtCX* AcxIARDX, TgtCX* AcxIARDH, TgtCX* AcxIARDW,
                   TgtCX* AcxIAID, TgtCX* AcxIAIT, TgtCX* AcxIADS, TgtCX* AcxIAFS);
  // Every parameter of a region run by a dictionary; the reader is
  // Aiis (borrowed), the symbols are borrowed. In Huffman mode the symbol
  // IDs are AsbSymCodeLen bits each.
  struct Parameters {
    bool IsHuffmanEncoded = false, UseRefinement = false;
    int64_t Width = 0, Height = 0, AmountOfInstances = 0, Strips = 1;
    int DefaultPixel = 0, CombinationOperator = coOR;
    bool IsTransposed = false;
    int ReferenceCorner = 1;
    int SbdsOffset = 0;
    int16_t HuffFS = 0, HuffDS = 0, HuffDT = 0, HuffRDW = 1, HuffRDH = 1, HuffRDX = 1, HuffRDY = 1, HuffRSize = 0;
    int SbrTemplate = 0;
    std::vector<int16_t> SbrATX{-1, -1}, SbrATY{-1, -1};
    int64_t SymbolCodeLength = 0;
  };
  void SetParameters(TgtArithmeticDecoder* AarithmeticDecoder, TgtArithmeticIntegerDecoder* AiDecoder,
                     TgtIOStream* Aiis, const Parameters& AParameters, const std::vector<const TgtImageBitmap*>& ASymbols);

  const Parameters& GetParameters() const { return Fp; }
  int64_t GetAmountOfSymbols() const { return static_cast<int64_t>(FSymbols.size()); }

 private:
  void ParseHeader();
  void CollectSymbols();
  void ReadSymbolCodeTable();
  void Decode();
  void SetupHuffmanTables();
  int64_t DecodeValue(const TgtHuffmanTable* ATable, TgtCX* ACx);
  int64_t DecodeSymbolId();
  // The refined instance bitmap, valid until the next refinement; null
  // when AReference is null (an ID beyond the list: its data is read and
  // nothing is placed).
  const TgtImageBitmap* Refine(const TgtImageBitmap* AReference);
  void Place(const TgtImageBitmap& ABitmap, int64_t ACurT, int64_t& ACurS);

  TgtSegmentHeader* FSegmentHdr = nullptr;
  std::unique_ptr<TgtIOStream> FownStream;
  TgtIOStream* FsubInputStream = nullptr;
  TgtRegionSegmentInformation FregionInfo;
  Parameters Fp;
  std::vector<const TgtImageBitmap*> FSymbols;
  std::unique_ptr<TgtHuffmanTable> FsymbolCodeTable;

  std::unique_ptr<TgtArithmeticDecoder> FownDecoder;
  TgtArithmeticDecoder* FArithmeticDecoder = nullptr;
  std::unique_ptr<TgtArithmeticIntegerDecoder> FowniDecoder;
  TgtArithmeticIntegerDecoder* FiDecoder = nullptr;
  std::unique_ptr<TgtGenericRefinementRegion> FgenericRefinementRegion;
  // Huffman mode: the decoder of the current refined instance's RSIZE
  // bytes (the refinement statistics go on from instance to instance).
  std::unique_ptr<TgtArithmeticDecoder> FrefinementDecoder;

  // Contexts in use and the region's own.
  TgtCX *FCX = nullptr, *FcxIADT = nullptr, *FcxIAFS = nullptr, *FcxIADS = nullptr, *FcxIAIT = nullptr,
        *FcxIARI = nullptr, *FcxIARDW = nullptr, *FcxIARDH = nullptr, *FcxIAID = nullptr, *FcxIARDX = nullptr,
        *FcxIARDY = nullptr;
  std::vector<std::unique_ptr<TgtCX>> FownContexts;

  const TgtHuffmanTable *FfsTable = nullptr, *FdsTable = nullptr, *FTable = nullptr, *FrdwTable = nullptr,
                        *FrdhTable = nullptr, *FrdxTable = nullptr, *FrdyTable = nullptr, *FrsizeTable = nullptr;
  std::unique_ptr<TgtCustomTables> FcustomTables;

  std::unique_ptr<TgtImageBitmap> FregionBitmap;
  bool FdecodeDue = true;
};

}  // namespace pdf
