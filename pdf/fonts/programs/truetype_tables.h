#pragma once
// The TrueType tables the TrueType handler keeps: what it reads of each
// table, field by field in file order. Layouts follow the TrueType and
// OpenType specifications; the reading routines are the handler's.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/fonts/programs/font_engine.h"

namespace pdf {

struct TgtTruetypeTableDirectoryEntry {
  std::u16string FTag;  // the four tag bytes, one character per byte
  uint32_t FCheckSum = 0, FOffset = 0, FLength = 0;
};

struct TgtTrueTypeTableDirectory {
  float FSfntVersion = 0;
  uint16_t FNumTables = 0, FSearchRange = 0, FEntrySelector = 0, FRangeShift = 0;
  std::vector<TgtTruetypeTableDirectoryEntry> FTableEntries;  // file order
};

struct TgtTrueTypeHeadTable {
  float FVersion = 0, FFontRevision = 0;
  uint32_t FCheckSumAdjustment = 0, FMagicNumber = 0;
  uint16_t FFlags = 0, FUnitsPerEm = 0;
  std::array<uint8_t, 8> FCreated{}, FModified{};
  int16_t FXMin = 0, FYMin = 0, FXMax = 0, FYMax = 0;
  uint16_t FMacStyle = 0, FLowestRecPPEM = 0;
  int16_t FFontDirectionHint = 0, FIndexToLocFormat = 0, FGlyphDataFormat = 0;
};

struct TgtTrueTypeHheaTable {
  float FVersion = 0;
  int16_t FAscender = 0, FDescender = 0, FLineGap = 0, FAdvanceWidthMax = 0, FMinLeftSideBearing = 0,
          FMinRightSideBearing = 0, FXMaxExtent = 0, FCaretSlopeRise = 0, FCaretSlopeRun = 0;
  int16_t FReserved1 = 0, FReserved2 = 0, FReserved3 = 0, FReserved4 = 0, FReserved5 = 0;  // 1: caretOffset
  int16_t FMetricDataFormat = 0;
  uint16_t FNumberOfHMetrics = 0;
};

struct TgtTrueTypeHmtxLongHorMetric {
  uint16_t FAdvanceWidth = 0;
  int16_t FLeftSideBearing = 0;
};
struct TgtTrueTypeHmtxTable {
  std::vector<TgtTrueTypeHmtxLongHorMetric> FHMetrics;
  std::vector<int16_t> FLeftSideBearing;  // stays empty
};

struct TgtTrueTypeLocaTable {
  std::vector<uint32_t> FOffsets;  // kNoGlyphData: no outline data
  static constexpr uint32_t kNoGlyphData = 0xFFFFFFFF;
};

struct TgtTrueTypeMaxpTable {
  float FVersion = 0;
  uint16_t FNumOfGlyphs = 0, FMaxPoints = 0, FMaxContours = 0, FMaxCompositePoints = 0,
           FMaxCompositeContours = 0, FMaxZones = 0, FMaxTwilightPoints = 0, FMaxStorage = 0,
           FMaxFunctionDefs = 0, FMaxInstructionDefs = 0, FMaxStackElements = 0, FMaxSizeOfInstructions = 0,
           FMaxComponentElements = 0, FMaxComponentDepth = 0;
};

struct TgtTrueTypeNameRecord {
  TgtFontEncoding FEncoding = TgtFontEncoding::Unicode_1_0;
  uint16_t FPlatformID = 0, FSpecificEncodingID = 0, FLanguageID = 0, FNameID = 0, FLength = 0, FOffset = 0;
  std::u16string FData;
};
struct TgtTrueTypeNameTable {
  uint16_t FFormat = 0, FNumOfNameRecords = 0, FOffset = 0;
  std::vector<TgtTrueTypeNameRecord> FNameRecords;  // file order
};

struct TgtTrueTypePostTable {
  float FFormat = 0, FItalicAngle = 0;
  int16_t FUnderlinePosition = 0, FUnderlineThickness = 0;
  uint32_t FFixedPitch = 0, FMinMemType42 = 0, FMaxMemType42 = 0, FMinMemType1 = 0, FMaxMemType1 = 0;
  uint16_t FNumOfGlyphs = 0;
  std::vector<uint16_t> FGlyphNameIndex;
  std::vector<std::u16string> FGlyphNames;  // by glyph ID
};

// Read in the version-1 layout whatever the table's version.
struct TgtTrueTypeOS2Table {
  uint16_t FVersion = 0, FAvgCharWidth = 0, FWeightClass = 0, FWidthClass = 0;
  int16_t FType = 0, FSubscriptXSize = 0, FSubscriptYSize = 0, FSubscriptXOffset = 0, FSubscriptYOffset = 0,
          FSuperscriptXSize = 0, FSuperscriptYSize = 0, FSuperscriptXOffset = 0, FSuperscriptYOffset = 0,
          FStrikeoutSize = 0, FStrikeoutPosition = 0, FFamilyClass = 0;
  std::array<uint8_t, 10> FPanose{};
  uint32_t FUnicodeRange1 = 0, FUnicodeRange2 = 0, FUnicodeRange3 = 0, FUnicodeRange4 = 0;
  std::u16string FVendID;
  uint16_t FSelection = 0, FFirstCharIndex = 0, FLastCharIndex = 0, FTypoAscender = 0, FTypoDescender = 0,
           FTypoLineGap = 0, FWinAscent = 0, FWinDescent = 0;
  uint32_t FCodePageRange1 = 0, FCodePageRange2 = 0;
};

struct TgtTrueTypeCmapFormat0 {
  uint16_t FFormat = 0, FLength = 0, FVersion = 0;
  std::array<uint8_t, 256> FGlyphIdArray{};
};
struct TgtTrueTypeCmapFormat2SubHeader {
  uint16_t FFirstCode = 0, FEntryCount = 0;
  int16_t FIdDelta = 0;
  uint16_t FIdRangeOffset = 0;
};
struct TgtTrueTypeCmapFormat2 {
  uint16_t FFormat = 0, FLength = 0, FVersion = 0;
  std::array<uint16_t, 256> FSubHeaderKeys{};
  std::vector<TgtTrueTypeCmapFormat2SubHeader> FSubHeaders;
  std::vector<uint16_t> FGlyphIndexArray;
};
struct TgtTrueTypeCmapFormat4 {
  uint16_t FFormat = 0, FLength = 0, FVersion = 0, FSegCount = 0, FSearchRange = 0, FEntrySelector = 0,
           FRangeShift = 0;
  std::vector<uint16_t> FEndCount;
  uint16_t FReservePad = 0;
  std::vector<uint16_t> FStartCount, FIdDelta, FIdRangeOffset, FGlyphIdArray;
};
struct TgtTrueTypeCmapFormat6 {
  uint16_t FFormat = 0, FLength = 0, FVersion = 0, FFirstCode = 0, FEntryCount = 0;
  std::vector<uint16_t> FGlyphIdArray;
};

struct TgtTrueTypeCmapEncodingTable {
  uint16_t FPlatformID = 0, FEncodingID = 0;
  uint32_t FOffset = 0;  // from the start of 'cmap'
  TgtFontEncoding FEncoding = TgtFontEncoding::Unicode_1_0;
  uint16_t FFormat = 0;
  std::unique_ptr<TgtTrueTypeCmapFormat0> FFormat0;
  std::unique_ptr<TgtTrueTypeCmapFormat2> FFormat2;
  std::unique_ptr<TgtTrueTypeCmapFormat4> FFormat4;
  std::unique_ptr<TgtTrueTypeCmapFormat6> FFormat6;
  std::vector<int32_t> FGlyphIdToCharacterCode;
  std::unordered_map<int32_t, int32_t> FCharacterCodeToGlyphId;  // every lookup uses this
};
struct TgtTrueTypeCmapTable {
  uint16_t FVersion = 0, FNumOfEncodingTables = 0;
  std::vector<std::unique_ptr<TgtTrueTypeCmapEncodingTable>> FEncodingTables;
};

struct TgtTrueTypeCvtTable {
  std::vector<int16_t> FControlValues;
};
struct TgtTrueTypeFpgmTable {
  std::string FInstructions;
};
using TgtTrueTypePrepTable = TgtTrueTypeFpgmTable;

struct TgtTrueTypeGaspRangeRecord {
  uint16_t FRangeMaxPPEM = 0, FRangeGaspBehavior = 0;
};
struct TgtTrueTypeGaspTable {
  uint16_t FVersion = 0, FNumRanges = 0;
  std::vector<TgtTrueTypeGaspRangeRecord> FGaspRange;
};

struct TgtTrueTypeDeviceRecord {
  uint8_t FPixelSize = 0, FMaximumWidth = 0;
  std::string Fwidths;  // one byte per glyph
};
struct TgtTrueTypeHdmxTable {
  uint16_t FVersion = 0;
  int16_t FNumOfDeviceRecords = 0;
  int32_t FSizeOfDeviceRecord = 0;
  std::vector<TgtTrueTypeDeviceRecord> FDeviceRecords;
};

struct TgtTrueTypeKernPairValue {
  uint16_t FLeftGlyphIndex = 0, RightGlyphIndex = 0;
  int16_t KernValue = 0;
};
struct TgtTrueTypeKernSubTableFormat0 {
  uint16_t FNumOfKerningPairs = 0, FSearchRange = 0, FEntrySelector = 0, FRangeShift = 0;
  std::vector<TgtTrueTypeKernPairValue> KernPairValues;  // not read
};
struct TgtTrueTypeKernSubTableFormat2 {};
struct TgtTrueTypeKernSubTable {
  uint16_t FCoverage = 0;
  std::unique_ptr<TgtTrueTypeKernSubTableFormat0> SubTableFormat0;
  std::unique_ptr<TgtTrueTypeKernSubTableFormat2> SubTableFormat2;
  int32_t Version = 0, Length = 0;
  bool isHorizontal = false, isMinimum = false, isCrossStream = false, isOverride = false;
  uint8_t Format = 0;
};
struct TgtTrueTypeKernTable {
  uint16_t FVersion = 0, FNumOfSubTables = 0;
  std::vector<TgtTrueTypeKernSubTable> KernSubTables;
};

struct TgtTrueTypeLtshTable {
  uint16_t FVersion = 0, FNumOfGlyphs = 0;
  std::string FYPels;
};

// Read up to symbolSet; the rest is not read.
struct TgtTrueTypePcltTable {
  float FVersion = 0;
  uint32_t FFontNumber = 0;
  uint16_t FPitch = 0, FXHeight = 0, FStyle = 0, FTypeFamily = 0, FCapHeight = 0, FSymbolSet = 0;
  std::u16string FTypeFace, FCharacterComplement, FFileName;
  char16_t FStrokeWeight = 0, FWidthType = 0;
  uint8_t FSerifStyle = 0, FReserved = 0;
};

struct TgtTrueTypeVheaTable {
  float FVersion = 0;
  int16_t FAscent = 0, FDescent = 0, FLineGap = 0, FAdvanceHeightMax = 0, FMinTopSideBearing = 0,
          FMinBottomSideBearing = 0, FYMaxExtent = 0, FCaretSlopeRise = 0, FCaretSlopeRun = 0, FCaretOffset = 0;
  int16_t FReserved1 = 0, FReserved2 = 0, FReserved3 = 0, FReserved4 = 0, FMetricDataFormat = 0;
  uint16_t FNumOfLongVerMetrics = 0;
};

struct TgtTrueTypeVmtxLongVerMetric {
  uint16_t FAdvanceHeight = 0, FTopSideBearing = 0;
};
struct TgtTrueTypeVmtxTable {
  std::vector<TgtTrueTypeVmtxLongVerMetric> FVMetrics;
  std::vector<uint16_t> FTopSideBearing;
};

// One glyph's header, made when 'glyf' is read.
struct TgtTrueTypeGlyfInfo {
  int32_t FID = 0;
  uint32_t FOffset = 0;  // from loca; kNoGlyphData without data
  std::u16string FName;
  int32_t FNumberOfContour = 0, FXMin = 0, FYMin = 0, FXMax = 0, FYMax = 0;
  bool FIsComposite = false;
};

}  // namespace pdf
