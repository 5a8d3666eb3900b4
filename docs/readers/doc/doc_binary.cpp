#include "docs/readers/doc/doc_binary.h"

#include <algorithm>
#include <cstring>

#include "docs/readers/docx/docx_document.h"
#include "platform/rtl/streams.h"

namespace readers {

namespace {

constexpr std::string_view kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
// Values from here up are markers, not sector numbers.
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;

uint32_t U32At(std::string_view ABytes, size_t AOffset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(ABytes[AOffset + i]);
  return v;
}

uint16_t U16At(std::string_view ABytes, size_t AOffset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(ABytes[AOffset]) | static_cast<uint8_t>(ABytes[AOffset + 1]) << 8);
}

char16_t FoldCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

}  // namespace

EDOCDamaged::EDOCDamaged(std::string_view AWhat) : EDOCError("The Word document is damaged: " + std::string(AWhat)) {}

EDOCTooOld::EDOCTooOld() : EDOCError(std::u16string(u"Word documents older than Word 97 are not supported")) {}

// --- byte reader --------------------------------------------------------------------------

TgtBinaryReader::TgtBinaryReader(std::string ABuffer)
    : FBuffer(std::make_shared<const std::string>(std::move(ABuffer))) {}

TgtBinaryReader::TgtBinaryReader(std::shared_ptr<const std::string> ABuffer)
    : FBuffer(ABuffer ? std::move(ABuffer) : std::make_shared<const std::string>()) {}

TgtBinaryReader::TgtBinaryReader(rtl::Stream& AStream) {
  AStream.SetPosition(0);
  FBuffer = std::make_shared<const std::string>(AStream.ReadAll());
}

void TgtBinaryReader::Need(uint64_t ALength) const {
  if (!Holds(FOffset, ALength)) throw EDOCDamaged("a read goes past the end of its data");
}

uint64_t TgtBinaryReader::GetDecimalValue(int ASize) {
  if (ASize < 1 || ASize > 8) throw EDOCDamaged("a value of an impossible size");
  Need(static_cast<uint64_t>(ASize));
  uint64_t v = 0;
  for (int i = ASize - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>((*FBuffer)[FOffset + i]);
  FOffset += static_cast<uint64_t>(ASize);
  return v;
}

std::u16string TgtBinaryReader::GetStringValue(uint64_t ASize) {
  std::u16string out;
  for (char c : ReadBytes(ASize))
    if (c != 0) out.push_back(static_cast<uint8_t>(c));
  return out;
}

std::string_view TgtBinaryReader::ReadBytes(uint64_t ALength) {
  Need(ALength);
  std::string_view out(FBuffer->data() + FOffset, ALength);
  FOffset += ALength;
  return out;
}

void TgtBinaryReader::CopyBytes(void* ABuffer, uint64_t ALength) {
  std::string_view bytes = ReadBytes(ALength);
  if (ALength) std::memcpy(ABuffer, bytes.data(), ALength);
}

void TgtBinaryReader::Seek(TgtSeekOrigin AOrigin, int64_t AValue) {
  int64_t target = 0;
  switch (AOrigin) {
    case TgtSeekOrigin::soBegin: target = AValue; break;
    case TgtSeekOrigin::soCurrent: target = static_cast<int64_t>(FOffset) + AValue; break;
    case TgtSeekOrigin::soEnd: target = static_cast<int64_t>(Length()) - AValue; break;
  }
  if (target < 0 || static_cast<uint64_t>(target) > Length())
    throw EDOCDamaged("a position lies past the end of its data");
  FOffset = static_cast<uint64_t>(target);
}

// --- compound file ------------------------------------------------------------------------

TgtOLESSRoot::TgtOLESSRoot() = default;
TgtOLESSRoot::~TgtOLESSRoot() = default;

std::string_view TgtOLESSRoot::Sector(uint32_t ASector) const {
  const uint64_t start = (static_cast<uint64_t>(ASector) + 1) * FSectorSize;
  if (start >= FFile->size()) throw EDOCDamaged("a sector lies past the end of the file");
  // The last sector of a file may be cut short.
  return std::string_view(*FFile).substr(start, FSectorSize);
}

std::vector<uint32_t> TgtOLESSRoot::Chain(uint32_t AStart, const std::vector<uint32_t>& ATable,
                                          const char* AWhat) const {
  std::vector<uint32_t> chain;
  for (uint32_t s = AStart; s != kEndOfChain && s < kMaxRegularSector;) {
    if (s >= ATable.size()) throw EDOCDamaged(std::string("a chain of the ") + AWhat + " leaves its table");
    // No chain is longer than its table: one that is loops.
    if (chain.size() >= ATable.size()) throw EDOCDamaged(std::string("a chain of the ") + AWhat + " loops");
    chain.push_back(s);
    s = ATable[s];
  }
  return chain;
}

std::string TgtOLESSRoot::ReadChain(uint32_t AStart, uint64_t ASize, bool AMini) const {
  std::string out;
  if (ASize == 0) return out;
  const uint32_t unit = AMini ? FMiniSectorSize : FSectorSize;
  const std::vector<uint32_t> chain = Chain(AStart, AMini ? FMiniFat : FFat, AMini ? "mini FAT" : "FAT");
  if (static_cast<uint64_t>(chain.size()) * unit < ASize) throw EDOCDamaged("a stream is longer than its sectors");
  out.reserve(ASize);
  for (uint32_t s : chain) {
    if (out.size() >= ASize) break;
    std::string_view part;
    if (AMini) {
      const uint64_t at = static_cast<uint64_t>(s) * unit;
      if (at >= FMiniStream.size()) throw EDOCDamaged("a mini sector lies past the mini stream");
      part = std::string_view(FMiniStream).substr(at, unit);
    } else {
      part = Sector(s);
    }
    out.append(part.substr(0, static_cast<size_t>(std::min<uint64_t>(part.size(), ASize - out.size()))));
  }
  if (out.size() < ASize) throw EDOCDamaged("a stream is longer than the file");
  return out;
}

void TgtOLESSRoot::CreateDocumentpart(TgtBinaryReader& ABinaryReader) {
  FFile = ABinaryReader.SharedBuffer();
  const std::string_view file(*FFile);
  if (file.size() < 512 || file.substr(0, 8) != kSignature) throw EDOCError("Not a compound file");
  const uint16_t shift = U16At(file, 0x1E);
  if (shift != 9 && shift != 12) throw EDOCDamaged("the compound file's sector size is neither 512 nor 4096 bytes");
  FSectorSize = 1u << shift;
  const uint16_t miniShift = U16At(file, 0x20);
  if (miniShift == 0 || miniShift >= shift) throw EDOCDamaged("the compound file's mini sector size is wrong");
  FMiniSectorSize = 1u << miniShift;
  FMiniStreamCutoff = U32At(file, 0x38);
  const uint64_t fileSectors = file.size() / FSectorSize + 1;
  const uint32_t fatSectors = U32At(file, 0x2C);
  if (fatSectors > fileSectors) throw EDOCDamaged("the compound file lists more FAT sectors than it has");

  // The FAT's own sectors: 109 in the header, the rest along the DIFAT
  // chain, which is bounded by the file's sector count.
  std::vector<uint32_t> fatList;
  for (uint32_t i = 0; i < 109 && fatList.size() < fatSectors; ++i) fatList.push_back(U32At(file, 0x4C + 4 * i));
  uint32_t difat = U32At(file, 0x44);
  const uint32_t perDifat = FSectorSize / 4 - 1;
  for (uint64_t hops = 0; fatList.size() < fatSectors && difat < kMaxRegularSector; ++hops) {
    if (hops > fileSectors) throw EDOCDamaged("the DIFAT chain loops");
    const std::string_view s = Sector(difat);
    if (s.size() < FSectorSize) throw EDOCDamaged("a DIFAT sector is cut short");
    for (uint32_t i = 0; i < perDifat && fatList.size() < fatSectors; ++i) fatList.push_back(U32At(s, 4 * i));
    difat = U32At(s, 4 * perDifat);
  }
  if (fatList.size() < fatSectors) throw EDOCDamaged("the DIFAT lists fewer FAT sectors than the header");
  FFat.clear();
  FFat.reserve(static_cast<size_t>(fatSectors) * (FSectorSize / 4));
  for (uint32_t f : fatList) {
    const std::string_view s = Sector(f);
    for (size_t i = 0; i + 4 <= s.size(); i += 4) FFat.push_back(U32At(s, i));
  }

  // The directory, along its FAT chain.
  FEntries.clear();
  for (uint32_t s : Chain(U32At(file, 0x30), FFat, "directory")) {
    const std::string_view sector = Sector(s);
    for (size_t at = 0; at + 128 <= sector.size(); at += 128) {
      const std::string_view e = sector.substr(at, 128);
      TgtDirectoryEntries entry;
      const size_t nameBytes = std::min<size_t>(U16At(e, 0x40), 64);
      for (size_t i = 0; i + 1 < nameBytes; i += 2) {
        const char16_t c = U16At(e, i);
        if (c == 0) break;
        entry.DirectoryName.push_back(c);
      }
      entry.ObjectType = static_cast<uint8_t>(e[0x42]);
      entry.Left = U32At(e, 0x44);
      entry.Right = U32At(e, 0x48);
      entry.Child = U32At(e, 0x4C);
      entry.StartSector = U32At(e, 0x74);
      // Version 3 files keep only the low 32 bits of the size.
      entry.Length = U32At(e, 0x78);
      if (FSectorSize == 4096) entry.Length |= static_cast<uint64_t>(U32At(e, 0x7C)) << 32;
      FEntries.push_back(std::move(entry));
    }
  }
  if (FEntries.empty() || FEntries[0].ObjectType != 5) throw EDOCDamaged("the compound file has no root entry");

  // The root's children: a red-black tree under the root's child, walked
  // with a stack; an entry seen twice ends that branch.
  FRootChildren.clear();
  std::vector<bool> seen(FEntries.size(), false);
  std::vector<uint32_t> pending{FEntries[0].Child};
  seen[0] = true;
  while (!pending.empty()) {
    const uint32_t id = pending.back();
    pending.pop_back();
    if (id >= FEntries.size() || seen[id]) continue;
    seen[id] = true;
    FRootChildren.push_back(id);
    pending.push_back(FEntries[id].Left);
    pending.push_back(FEntries[id].Right);
  }

  // Mini FAT and mini stream.
  FMiniFat.clear();
  for (uint32_t s : Chain(U32At(file, 0x3C), FFat, "mini FAT")) {
    const std::string_view sector = Sector(s);
    for (size_t i = 0; i + 4 <= sector.size(); i += 4) FMiniFat.push_back(U32At(sector, i));
  }
  const TgtDirectoryEntries& root = FEntries[0];
  FMiniStream.clear();
  if (root.StartSector < kMaxRegularSector && root.Length > 0) {
    // The mini stream cannot be longer than its sectors; a root size past
    // them is cut rather than trusted.
    const uint64_t capacity = Chain(root.StartSector, FFat, "FAT").size() * uint64_t{FSectorSize};
    FMiniStream = ReadChain(root.StartSector, std::min(root.Length, capacity), false);
  }
}

const TgtDirectoryEntries* TgtOLESSRoot::FindStream(std::u16string_view AName) const {
  for (size_t id : FRootChildren)
    if (FEntries[id].ObjectType == 2 && SameName(FEntries[id].DirectoryName, AName)) return &FEntries[id];
  return nullptr;
}

std::string TgtOLESSRoot::ReadStream(std::u16string_view AName) const {
  const TgtDirectoryEntries* entry = FindStream(AName);
  if (!entry || entry->Length == 0) return {};
  return ReadChain(entry->StartSector, entry->Length, entry->Length < FMiniStreamCutoff);
}

bool IsCompoundFile(rtl::Stream& AStream) {
  const int64_t position = AStream.Position();
  AStream.SetPosition(0);
  std::string head(kSignature.size(), '\0');
  const int64_t got = AStream.Read(head.data(), static_cast<int64_t>(head.size()));
  AStream.SetPosition(position);
  return got == static_cast<int64_t>(kSignature.size()) && head == kSignature;
}

bool CompoundFileHasStream(rtl::Stream& AStream, std::u16string_view AName) {
  if (!IsCompoundFile(AStream)) return false;
  const int64_t position = AStream.Position();
  bool found = false;
  try {
    TgtBinaryReader reader(AStream);
    TgtOLESSRoot root;
    root.CreateDocumentpart(reader);
    found = root.HasStream(AName);
  } catch (const rtl::Exception&) {
    found = false;
  }
  AStream.SetPosition(position);
  return found;
}

// --- File Information Block ---------------------------------------------------------------

TgtFIBBase::TgtFIBBase(TgtBinaryReader& R) {
  if (R.Length() < 34) throw EDOCError("Not a Word document: its WordDocument stream is too short");
  R.Seek(TgtSeekOrigin::soBegin, 0);
  const uint16_t ident = R.ReadU16();
  FNFib = R.ReadU16();
  // Word 6 and Word 95 wrote 0xA5DC and an nFib of 101 to 105: another
  // layout altogether.
  if (ident == 0xA5DC || (ident == 0xA5EC && FNFib < 0x00C1)) throw EDOCTooOld();
  if (ident != 0xA5EC) throw EDOCError("Not a Word document: its WordDocument stream has no Word header");
  R.Seek(TgtSeekOrigin::soBegin, 0x0A);
  const uint16_t flags = R.ReadU16();
  if (flags & 0x0100 || flags & 0x8000) throw ExEncryptedDocument();
  FFWhichTableStream = flags & 0x0200 ? 1 : 0;
  R.Seek(TgtSeekOrigin::soBegin, 0x18);
  FfcMin = R.ReadU32();
  FfcMac = R.ReadU32();
  // The variable parts follow each other: 16-bit values, 32-bit values,
  // then the pairs of offsets and sizes.
  R.Seek(TgtSeekOrigin::soBegin, 0x20);
  const uint16_t csw = R.ReadU16();
  R.Seek(TgtSeekOrigin::soCurrent, 2 * int64_t{csw});
  const uint16_t cslw = R.ReadU16();
  const int64_t lw = static_cast<int64_t>(R.Offset());
  if (cslw < 11) throw EDOCDamaged("the file information block is cut short");
  R.Seek(TgtSeekOrigin::soBegin, lw + 12);
  FccpText = R.ReadU32();
  FccpFtn = R.ReadU32();
  FccpHdd = R.ReadU32();
  R.ReadU32();
  FccpAtn = R.ReadU32();
  FccpEdn = R.ReadU32();
  FccpTxbx = R.ReadU32();
  FccpHdrTxbx = R.ReadU32();
  R.Seek(TgtSeekOrigin::soBegin, lw + 4 * int64_t{cslw});
  const uint16_t pairs = R.ReadU16();
  if (pairs < 34) throw EDOCDamaged("the file information block is cut short");
  const int64_t blob = static_cast<int64_t>(R.Offset());
  auto pair = [&](int AIndex, uint32_t& AFc, uint32_t& ALcb) {
    R.Seek(TgtSeekOrigin::soBegin, blob + 8 * int64_t{AIndex});
    AFc = R.ReadU32();
    ALcb = R.ReadU32();
  };
  pair(1, FfcStshf, FlcbStshf);
  pair(6, FfcPlcfSed, FlcbPlcfSed);
  pair(11, FfcPlcfHdd, FlcbPlcfHdd);
  pair(12, FfcPlcfBteChpx, FlcbPlcfBteChpx);
  pair(13, FfcPlcfBtePapx, FlcbPlcfBtePapx);
  pair(15, FfcSttbfFfn, FlcbSttbfFfn);
  pair(31, FfcDop, FlcbDop);
  pair(33, FfcClx, FlcbClx);
  if (pairs > 58) {
    pair(40, FfcPlcSpaMom, FlcbPlcSpaMom);
    pair(41, FfcPlcSpaHdr, FlcbPlcSpaHdr);
    pair(50, FfcDggInfo, FlcbDggInfo);
    pair(56, FfcPlcftxbxTxt, FlcbPlcftxbxTxt);
    pair(58, FfcPlcfHdrtxbxTxt, FlcbPlcfHdrtxbxTxt);
  }
  // Files of Word 97 and later have the list tables (pairs 73 and 74).
  if (pairs > 74) {
    pair(73, FfcPlfLst, FlcbPlfLst);
    pair(74, FfcPlfLfo, FlcbPlfLfo);
  }
}

}  // namespace readers
