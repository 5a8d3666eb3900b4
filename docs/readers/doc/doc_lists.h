#pragma once
// List numbering of Word 97-2003 files: the list definitions (LSTF records
// and their levels) and the list overrides (LFO records with their level
// overrides) of the table stream, the running counters of each list
// instance, and the label text a level gives for those counters.
//
// Counters live for the whole document and move in the order paragraphs
// are built, so headers (built with the sections, before the body) count
// first.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "docs/framework/word_properties.h"
#include "docs/readers/doc/doc_binary.h"

namespace readers {

class TgtDOCHelperFunctions;

// One list definition.
struct TgtLSTF {
  int32_t Lsid = 0;
  int32_t Tplc = 0;
  std::array<uint16_t, 9> RgistdPara{};
  bool FSimpleList = false;
  bool FHybrid = false;
  bool FAutoNum = false;
  uint8_t Grfhic = 0;
};

// One list level: the number's start, format and alignment, where the
// level numbers sit in the level text, and the formatting the level gives
// its paragraphs and its label.
struct TgtLVL {
  int32_t IStartAt = 0;
  uint8_t Nfc = 0;
  uint8_t Jc = 0;
  std::array<uint8_t, 9> RgbxchNums{};
  uint8_t IxchFollow = 0;
  int32_t DxaIndentSav = 0;
  uint8_t CbGrpprlChpx = 0;
  uint8_t CbGrpprlPapx = 0;
  uint8_t IlvlRestartLim = 0;
  uint8_t Grfhic = 0;
  std::unique_ptr<framework::TgtParagraphProperties> ParagraphProperties;
  std::unique_ptr<framework::TgtRunProperties> RunProperties;
  uint16_t Cch = 0;
  std::u16string Rgtchar;
};

struct TgtPlfLst {
  uint16_t CLst = 0;
  std::vector<TgtLSTF> RdLstf;
  // Every list's levels, in file order (9 per list, 1 for a simple list).
  std::vector<std::unique_ptr<TgtLVL>> TrailingLvl;
};

struct TgtLFO {
  int32_t Lsid = 0;
  uint8_t Clfolvl = 0;
  uint8_t IbstFltAutoNum = 0;
  uint8_t Grfhic = 0;
};

struct TgtLFOLVL {
  int32_t IStartAt = 0;
  uint8_t ILvl = 0;
  bool FStartAt = false;
  bool FFormatting = false;
  std::unique_ptr<TgtLVL> Lvl;
};

struct TgtLFOData {
  uint32_t CP = 0;
  std::vector<TgtLFOLVL> Levels;
};

struct TgtPlfLfo {
  uint32_t Lfomac = 0;
  std::vector<TgtLFO> RgLfo;
  std::vector<TgtLFOData> RgLfoData;
};

// "1", "IV", "iv", "D", "d", "Four" and the like; "" for a format without
// a number text. Formats: 0 decimal, 1 and 2 Roman, 3 and 4 letters, 6
// words.
std::u16string FormatListNumber(int32_t AValue, int32_t ANumberFormat);

// The label of a level text: the characters at the number positions (the
// non-zero entries of ARgbxchNums, 1-based) are the numbers of levels
// ALevel, ALevel - 1, ... counted from the last position back; each is
// written in the format of its own level (AFormats[m]) with ACounters[m].
std::u16string ListNumberText(const std::u16string& ALevelText, const std::array<uint8_t, 9>& ARgbxchNums,
                              int32_t ALevel, const std::array<int32_t, 9>& ACounters,
                              const std::array<int32_t, 9>& AFormats);

// Running numbers per list instance and level.
class TgtListCounters {
 public:
  // Numbers a paragraph at ALevel (0-8): the levels above it that never
  // numbered start at their start value (AStartAt[k]); ALevel's own counter
  // starts there or rises by one; every deeper level restarts. Returns the
  // counters of levels 0..ALevel.
  std::array<int32_t, 9> Next(int32_t AInstance, int32_t ALevel, const std::array<int32_t, 9>& AStartAt);

 private:
  std::unordered_map<int32_t, std::map<int32_t, int32_t>> FCounters;
};

// The lists of one document, read from the table stream.
class TgtDOCLists {
 public:
  // Reads the definitions and overrides the FIB points at. Tables that
  // run past the table stream, and list levels cut short, raise
  // EDOCDamaged; level overrides cut short are left out.
  void ReadListDefinitions(TgtBinaryReader& ATable, uint32_t AFc, uint32_t ALcb, TgtDOCHelperFunctions& AFunctions);
  void ReadListOverrides(TgtBinaryReader& ATable, uint32_t AFc, uint32_t ALcb, TgtDOCHelperFunctions& AFunctions);

  // The level of list instance AInstance (1-based) at ALevel: a level
  // override with formatting, else the definition's own level; null for
  // an instance outside the overrides (0 and 2047 included) or whose list
  // definition is missing.
  const TgtLVL* FindLevel(int32_t AInstance, int32_t ALevel) const;
  // The start value a level override sets, if any.
  bool OverrideStart(int32_t AInstance, int32_t ALevel, int32_t& AStartAt) const;

  const TgtPlfLst& PlfLst() const { return FPlfLst; }
  const TgtPlfLfo& PlfLfo() const { return FPlfLfo; }
  TgtListCounters& Counters() { return FCounters; }

 private:
  std::unique_ptr<TgtLVL> ReadListLevel(TgtBinaryReader& R, TgtDOCHelperFunctions& AFunctions);
  void ReadLevelOverrides(TgtBinaryReader& R, TgtDOCHelperFunctions& AFunctions);
  TgtPlfLst FPlfLst;
  TgtPlfLfo FPlfLfo;
  // The first level of each list in TrailingLvl.
  std::vector<size_t> FFirstLevel;
  TgtListCounters FCounters;
};

}  // namespace readers
