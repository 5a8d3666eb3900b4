#include "docs/readers/doc/doc_lists.h"

#include <algorithm>

#include "docs/framework/word_style.h"
#include "docs/readers/doc/doc_parser.h"

namespace readers {

using namespace framework;

namespace {

// Levels of a list that is not simple.
constexpr int32_t kLevels = 9;
// Instances the format can name: 1 to 2046 (2047 marks a paragraph taken
// out of its list).
constexpr int32_t kMaxInstance = 2047;
// Bytes of one list definition and of one list override.
constexpr uint64_t kLstfSize = 28, kLfoSize = 16;

}  // namespace

std::u16string FormatListNumber(int32_t AValue, int32_t ANumberFormat) {
  switch (ANumberFormat) {
    case 0: return TgtStylePropertyUpdater::FormatListNumber(nfDecimal, AValue);
    case 1: return TgtStylePropertyUpdater::FormatListNumber(nfUpperRoman, AValue);
    case 2: return TgtStylePropertyUpdater::FormatListNumber(nfLowerRoman, AValue);
    case 3: return TgtStylePropertyUpdater::FormatListNumber(nfUpperLetter, AValue);
    case 4: return TgtStylePropertyUpdater::FormatListNumber(nfLowerLetter, AValue);
    case 6: return TgtStylePropertyUpdater::FormatListNumber(nfCardinalText, AValue);
    default: return {};
  }
}

std::u16string ListNumberText(const std::u16string& ALevelText, const std::array<uint8_t, 9>& ARgbxchNums,
                              int32_t ALevel, const std::array<int32_t, 9>& ACounters,
                              const std::array<int32_t, 9>& AFormats) {
  std::vector<size_t> positions;
  for (uint8_t p : ARgbxchNums) {
    if (p == 0) break;
    positions.push_back(p - 1u);
  }
  // From the last character back: the last number position left takes the
  // deepest level not yet written.
  std::u16string out;
  int32_t m = std::min(ALevel, kLevels - 1);
  ptrdiff_t next = static_cast<ptrdiff_t>(positions.size()) - 1;
  for (size_t i = ALevelText.size(); i-- > 0;) {
    while (next >= 0 && positions[static_cast<size_t>(next)] > i) --next;
    if (next >= 0 && positions[static_cast<size_t>(next)] == i && m >= 0) {
      // The placeholder names its level; one beyond this level's reach
      // takes the level the walk is at.
      const char16_t named = ALevelText[i];
      const int32_t level = named <= static_cast<char16_t>(std::max(m, 0)) ? named : m;
      out.insert(0, FormatListNumber(ACounters[static_cast<size_t>(level)], AFormats[static_cast<size_t>(level)]));
      --next;
      --m;
      continue;
    }
    out.insert(out.begin(), ALevelText[i]);
  }
  return out;
}

std::array<int32_t, 9> TgtListCounters::Next(int32_t AInstance, int32_t ALevel,
                                             const std::array<int32_t, 9>& AStartAt) {
  std::map<int32_t, int32_t>& counters = FCounters[AInstance];
  const int32_t level = std::clamp(ALevel, 0, kLevels - 1);
  std::array<int32_t, 9> out{};
  for (int32_t k = 0; k <= level; ++k) {
    auto it = counters.find(k);
    if (it == counters.end())
      it = counters.emplace(k, AStartAt[static_cast<size_t>(k)]).first;
    else if (k == level && it->second < INT32_MAX)
      ++it->second;
    out[static_cast<size_t>(k)] = it->second;
  }
  counters.erase(counters.upper_bound(level), counters.end());
  return out;
}

std::unique_ptr<TgtLVL> TgtDOCLists::ReadListLevel(TgtBinaryReader& R, TgtDOCHelperFunctions& AFunctions) {
  auto lvl = std::make_unique<TgtLVL>();
  lvl->IStartAt = static_cast<int32_t>(R.ReadU32());
  lvl->Nfc = R.ReadU8();
  lvl->Jc = R.ReadU8() & 3;
  for (uint8_t& p : lvl->RgbxchNums) p = R.ReadU8();
  lvl->IxchFollow = R.ReadU8();
  lvl->DxaIndentSav = static_cast<int32_t>(R.ReadU32());
  R.ReadU32();
  lvl->CbGrpprlChpx = R.ReadU8();
  lvl->CbGrpprlPapx = R.ReadU8();
  lvl->IlvlRestartLim = R.ReadU8();
  lvl->Grfhic = R.ReadU8();
  // The paragraph list, then the character list, each left at its end.
  uint64_t at = R.Offset();
  if (!R.Holds(at, lvl->CbGrpprlPapx)) throw EDOCDamaged("a list level runs past the end of the table stream");
  lvl->ParagraphProperties = std::make_unique<TgtParagraphProperties>();
  const TgtPRLList papx = TgtDOCHelperFunctions::GetPRLs(R, lvl->CbGrpprlPapx);
  AFunctions.ParseParagraphProperties(*lvl->ParagraphProperties, papx, R);
  R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(at + lvl->CbGrpprlPapx));
  at = R.Offset();
  if (!R.Holds(at, lvl->CbGrpprlChpx)) throw EDOCDamaged("a list level runs past the end of the table stream");
  lvl->RunProperties = std::make_unique<TgtRunProperties>();
  TgtDocSpecificProperties specific;
  const TgtPRLList chpx = TgtDOCHelperFunctions::GetPRLs(R, lvl->CbGrpprlChpx);
  AFunctions.ParseTextRunProperties(*lvl->RunProperties, specific, chpx, R, nullptr);
  R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(at + lvl->CbGrpprlChpx));
  lvl->Cch = R.ReadU16();
  if (!R.Holds(R.Offset(), 2ull * lvl->Cch))
    throw EDOCDamaged("a list level's text runs past the end of the table stream");
  lvl->Rgtchar.reserve(lvl->Cch);
  for (uint32_t i = 0; i < lvl->Cch; ++i) lvl->Rgtchar.push_back(static_cast<char16_t>(R.ReadU16()));
  return lvl;
}

void TgtDOCLists::ReadListDefinitions(TgtBinaryReader& R, uint32_t AFc, uint32_t ALcb,
                                      TgtDOCHelperFunctions& AFunctions) {
  if (ALcb == 0) return;
  if (ALcb < 2 || !R.Holds(AFc, ALcb)) throw EDOCDamaged("the list definitions run past the end of the table stream");
  R.Seek(TgtSeekOrigin::soBegin, AFc);
  FPlfLst.CLst = R.ReadU16();
  if (2 + kLstfSize * FPlfLst.CLst > ALcb)
    throw EDOCDamaged("the list definitions run past the end of their table");
  for (uint32_t i = 0; i < FPlfLst.CLst; ++i) {
    TgtLSTF lstf;
    lstf.Lsid = static_cast<int32_t>(R.ReadU32());
    lstf.Tplc = static_cast<int32_t>(R.ReadU32());
    for (uint16_t& istd : lstf.RgistdPara) istd = R.ReadU16();
    const uint8_t flags = R.ReadU8();
    lstf.FSimpleList = (flags & 1) != 0;
    lstf.FHybrid = (flags & 0x10) != 0;
    lstf.Grfhic = R.ReadU8();
    FPlfLst.RdLstf.push_back(lstf);
  }
  // The levels follow the table (outside its size): nine per list, one for
  // a simple list.
  for (const TgtLSTF& lstf : FPlfLst.RdLstf) {
    FFirstLevel.push_back(FPlfLst.TrailingLvl.size());
    const int32_t count = lstf.FSimpleList ? 1 : kLevels;
    for (int32_t k = 0; k < count; ++k) FPlfLst.TrailingLvl.push_back(ReadListLevel(R, AFunctions));
  }
}

void TgtDOCLists::ReadListOverrides(TgtBinaryReader& R, uint32_t AFc, uint32_t ALcb,
                                    TgtDOCHelperFunctions& AFunctions) {
  if (ALcb == 0) return;
  if (ALcb < 4 || !R.Holds(AFc, ALcb)) throw EDOCDamaged("the list overrides run past the end of the table stream");
  R.Seek(TgtSeekOrigin::soBegin, AFc);
  // A count beyond the table reads what the table holds.
  FPlfLfo.Lfomac = std::min<uint32_t>(R.ReadU32(), (ALcb - 4) / kLfoSize);
  for (uint32_t i = 0; i < FPlfLfo.Lfomac; ++i) {
    TgtLFO lfo;
    lfo.Lsid = static_cast<int32_t>(R.ReadU32());
    R.Seek(TgtSeekOrigin::soCurrent, 8);
    lfo.Clfolvl = R.ReadU8();
    lfo.IbstFltAutoNum = R.ReadU8();
    lfo.Grfhic = R.ReadU8();
    R.ReadU8();
    FPlfLfo.RgLfo.push_back(lfo);
  }
  // The level overrides follow; damaged ones leave the lists their own
  // levels.
  try {
    ReadLevelOverrides(R, AFunctions);
  } catch (const EDOCError&) {
  }
}

void TgtDOCLists::ReadLevelOverrides(TgtBinaryReader& R, TgtDOCHelperFunctions& AFunctions) {
  for (const TgtLFO& lfo : FPlfLfo.RgLfo) {
    TgtLFOData data;
    data.CP = R.ReadU32();
    for (uint32_t k = 0; k < lfo.Clfolvl; ++k) {
      TgtLFOLVL level;
      level.IStartAt = static_cast<int32_t>(R.ReadU32());
      const uint8_t flags = R.ReadU8();
      level.ILvl = flags & 0x0F;
      level.FStartAt = (flags & 0x10) != 0;
      level.FFormatting = (flags & 0x20) != 0;
      R.Seek(TgtSeekOrigin::soCurrent, 3);
      if (level.FFormatting) level.Lvl = ReadListLevel(R, AFunctions);
      data.Levels.push_back(std::move(level));
    }
    FPlfLfo.RgLfoData.push_back(std::move(data));
  }
}

const TgtLVL* TgtDOCLists::FindLevel(int32_t AInstance, int32_t ALevel) const {
  if (AInstance <= 0 || AInstance >= kMaxInstance || AInstance > static_cast<int32_t>(FPlfLfo.RgLfo.size()))
    return nullptr;
  if (ALevel < 0 || ALevel >= kLevels) return nullptr;
  const TgtLFO& lfo = FPlfLfo.RgLfo[static_cast<size_t>(AInstance - 1)];
  auto list = std::find_if(FPlfLst.RdLstf.begin(), FPlfLst.RdLstf.end(),
                           [&](const TgtLSTF& l) { return l.Lsid == lfo.Lsid; });
  if (list == FPlfLst.RdLstf.end()) return nullptr;
  if (static_cast<size_t>(AInstance - 1) < FPlfLfo.RgLfoData.size())
    for (const TgtLFOLVL& level : FPlfLfo.RgLfoData[static_cast<size_t>(AInstance - 1)].Levels)
      if (level.ILvl == ALevel && level.FFormatting && level.Lvl) return level.Lvl.get();
  const size_t index = static_cast<size_t>(list - FPlfLst.RdLstf.begin());
  if (index >= FFirstLevel.size()) return nullptr;
  // A simple list has its one level only.
  if (list->FSimpleList && ALevel > 0) return nullptr;
  const size_t at = FFirstLevel[index] + static_cast<size_t>(ALevel);
  return at < FPlfLst.TrailingLvl.size() ? FPlfLst.TrailingLvl[at].get() : nullptr;
}

bool TgtDOCLists::OverrideStart(int32_t AInstance, int32_t ALevel, int32_t& AStartAt) const {
  if (AInstance <= 0 || static_cast<size_t>(AInstance) > FPlfLfo.RgLfoData.size()) return false;
  for (const TgtLFOLVL& level : FPlfLfo.RgLfoData[static_cast<size_t>(AInstance - 1)].Levels)
    if (level.ILvl == ALevel && level.FStartAt && !level.FFormatting) {
      AStartAt = level.IStartAt;
      return true;
    }
  return false;
}

}  // namespace readers
