#pragma once
// The byte level of Word 97-2003 files: a bounds-checked little-endian
// reader, the compound file (MS-CFB) that holds the document's streams, and
// the File Information Block at the head of the WordDocument stream.
//
// Everything read from the file is distrusted: every read is checked
// against the end of its buffer, every sector chain is bounded by the FAT
// (a chain longer than the FAT has a loop), the directory tree is walked
// without recursion and each entry is visited once, and streams are cut to
// the size their directory entry gives.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docs/framework/errors.h"

namespace rtl {
class Stream;
}

namespace readers {

// A Word 97-2003 file that cannot be read; the message says why.
class EDOCError : public framework::ExgtException {
 public:
  using framework::ExgtException::ExgtException;
};

// A read past the end of the data ("The Word document is damaged: ...").
class EDOCDamaged : public EDOCError {
 public:
  explicit EDOCDamaged(std::string_view AWhat);
};

// "Word documents older than Word 97 are not supported".
class EDOCTooOld : public EDOCError {
 public:
  EDOCTooOld();
};

enum class TgtSeekOrigin { soBegin, soCurrent, soEnd };

// Reads little-endian values from a byte buffer it shares (readers over one
// stream share its bytes; each has its own position). A read past the end
// raises EDOCDamaged and leaves the position where it was. The reader is
// used by one thread at a time and holds no lock.
class TgtBinaryReader {
 public:
  explicit TgtBinaryReader(std::string ABuffer);
  explicit TgtBinaryReader(std::shared_ptr<const std::string> ABuffer);
  // The whole stream from position 0.
  explicit TgtBinaryReader(rtl::Stream& AStream);

  const std::string& Buffer() const { return *FBuffer; }
  std::shared_ptr<const std::string> SharedBuffer() const { return FBuffer; }
  uint64_t Length() const { return FBuffer->size(); }
  uint64_t Offset() const { return FOffset; }

  // ASize (1 to 8) bytes as an unsigned little-endian value.
  uint64_t GetDecimalValue(int ASize);
  uint8_t ReadU8() { return static_cast<uint8_t>(GetDecimalValue(1)); }
  uint16_t ReadU16() { return static_cast<uint16_t>(GetDecimalValue(2)); }
  uint32_t ReadU32() { return static_cast<uint32_t>(GetDecimalValue(4)); }
  int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
  // ASize bytes, one character per non-zero byte (its value as the code).
  std::u16string GetStringValue(uint64_t ASize);
  // ALength bytes as they are.
  std::string_view ReadBytes(uint64_t ALength);
  void CopyBytes(void* ABuffer, uint64_t ALength);
  // soBegin to AValue, soCurrent by AValue; soEnd to the end minus AValue.
  // A position outside 0..Length raises EDOCDamaged.
  void Seek(TgtSeekOrigin AOrigin, int64_t AValue);
  // Whether ALength bytes can be read at AOffset.
  bool Holds(uint64_t AOffset, uint64_t ALength) const {
    return AOffset <= Length() && ALength <= Length() - AOffset;
  }

 private:
  void Need(uint64_t ALength) const;
  std::shared_ptr<const std::string> FBuffer;
  uint64_t FOffset = 0;
};

// One kept directory entry of the compound file.
struct TgtDirectoryEntries {
  std::u16string DirectoryName;
  uint8_t ObjectType = 0;  // 1 storage, 2 stream, 5 root
  uint32_t StartSector = 0;
  uint64_t Length = 0;
  uint32_t Left = 0xFFFFFFFF, Right = 0xFFFFFFFF, Child = 0xFFFFFFFF;
};

// The compound file: header, DIFAT, FAT, mini FAT, directory and the mini
// stream. Streams are found by name among the root storage's children,
// letter case ignored as MS-CFB compares names; storages below the root (an
// embedded object's own WordDocument) are not searched. Raises EDOCError
// "Not a compound file" or EDOCDamaged for a file it cannot trust.
class TgtOLESSRoot {
 public:
  TgtOLESSRoot();
  ~TgtOLESSRoot();

  // Reads the structure from the reader, which holds the whole file.
  void CreateDocumentpart(TgtBinaryReader& ABinaryReader);

  // The root's child stream of that name, or null.
  const TgtDirectoryEntries* FindStream(std::u16string_view AName) const;
  bool HasStream(std::u16string_view AName) const { return FindStream(AName) != nullptr; }
  // The contents of that stream (cut to its size); empty when absent.
  std::string ReadStream(std::u16string_view AName) const;

  // Every directory entry, in directory order.
  const std::vector<TgtDirectoryEntries>& Entries() const { return FEntries; }
  uint32_t SectorSize() const { return FSectorSize; }

 private:
  std::string ReadChain(uint32_t AStart, uint64_t ASize, bool AMini) const;
  std::vector<uint32_t> Chain(uint32_t AStart, const std::vector<uint32_t>& ATable, const char* AWhat) const;
  std::string_view Sector(uint32_t ASector) const;

  std::shared_ptr<const std::string> FFile;
  uint32_t FSectorSize = 512;
  uint32_t FMiniSectorSize = 64;
  uint32_t FMiniStreamCutoff = 4096;
  std::vector<uint32_t> FFat;
  std::vector<uint32_t> FMiniFat;
  std::vector<TgtDirectoryEntries> FEntries;
  // Indices into FEntries of the root's children.
  std::vector<size_t> FRootChildren;
  std::string FMiniStream;
};

// Whether the stream (read from its start, position kept) is a compound
// file; and whether it holds a root-level stream of that name.
bool IsCompoundFile(rtl::Stream& AStream);
bool CompoundFileHasStream(rtl::Stream& AStream, std::u16string_view AName);

// The File Information Block: the fixed part that says where the
// document's structures lie. Create raises EDOCTooOld for Word 6/95 files,
// ExEncryptedDocument for encrypted or obfuscated ones and EDOCError for
// anything that is no Word document.
class TgtFIBBase {
 public:
  explicit TgtFIBBase(TgtBinaryReader& ABinaryReader);

  uint32_t FWhichTableStream() const { return FFWhichTableStream; }
  uint16_t NFib() const { return FNFib; }
  uint32_t FcMin() const { return FfcMin; }
  void SetFcMin(uint32_t value) { FfcMin = value; }
  uint32_t FcMac() const { return FfcMac; }
  uint32_t CcpText() const { return FccpText; }
  uint32_t CcpFtn() const { return FccpFtn; }
  uint32_t CcpHdd() const { return FccpHdd; }
  uint32_t CcpAtn() const { return FccpAtn; }
  uint32_t CcpEdn() const { return FccpEdn; }
  uint32_t CcpTxbx() const { return FccpTxbx; }
  uint32_t CcpHdrTxbx() const { return FccpHdrTxbx; }
  uint32_t FcStshf() const { return FfcStshf; }
  uint32_t LcbStshf() const { return FlcbStshf; }
  uint32_t FcPlcfSed() const { return FfcPlcfSed; }
  uint32_t LcbPlcfSed() const { return FlcbPlcfSed; }
  uint32_t FcPlcfHdd() const { return FfcPlcfHdd; }
  uint32_t LcbPlcfHdd() const { return FlcbPlcfHdd; }
  uint32_t FcPlcfBteChpx() const { return FfcPlcfBteChpx; }
  uint32_t LcbPlcfBteChpx() const { return FlcbPlcfBteChpx; }
  uint32_t FcPlcfBtePapx() const { return FfcPlcfBtePapx; }
  uint32_t LcbPlcfBtePapx() const { return FlcbPlcfBtePapx; }
  uint32_t FcSttbfFfn() const { return FfcSttbfFfn; }
  uint32_t LcbSttbfFfn() const { return FlcbSttbfFfn; }
  uint32_t FcDop() const { return FfcDop; }
  uint32_t LcbDop() const { return FlcbDop; }
  uint32_t FcClx() const { return FfcClx; }
  uint32_t LcbClx() const { return FlcbClx; }
  uint32_t FcPlfLst() const { return FfcPlfLst; }
  uint32_t LcbPlfLst() const { return FlcbPlfLst; }
  uint32_t FcPlfLfo() const { return FfcPlfLfo; }
  uint32_t LcbPlfLfo() const { return FlcbPlfLfo; }
  // Drawn objects: anchors of the main text and of the header story, the
  // text-box stories of both, and the drawing data.
  uint32_t FcPlcSpaMom() const { return FfcPlcSpaMom; }
  uint32_t LcbPlcSpaMom() const { return FlcbPlcSpaMom; }
  uint32_t FcPlcSpaHdr() const { return FfcPlcSpaHdr; }
  uint32_t LcbPlcSpaHdr() const { return FlcbPlcSpaHdr; }
  uint32_t FcDggInfo() const { return FfcDggInfo; }
  uint32_t LcbDggInfo() const { return FlcbDggInfo; }
  uint32_t FcPlcftxbxTxt() const { return FfcPlcftxbxTxt; }
  uint32_t LcbPlcftxbxTxt() const { return FlcbPlcftxbxTxt; }
  uint32_t FcPlcfHdrtxbxTxt() const { return FfcPlcfHdrtxbxTxt; }
  uint32_t LcbPlcfHdrtxbxTxt() const { return FlcbPlcfHdrtxbxTxt; }

 private:
  uint32_t FFWhichTableStream = 0;
  uint16_t FNFib = 0;
  uint32_t FfcMin = 0, FfcMac = 0;
  uint32_t FccpText = 0, FccpFtn = 0, FccpHdd = 0, FccpAtn = 0, FccpEdn = 0, FccpTxbx = 0, FccpHdrTxbx = 0;
  uint32_t FfcStshf = 0, FlcbStshf = 0, FfcPlcfSed = 0, FlcbPlcfSed = 0, FfcPlcfHdd = 0, FlcbPlcfHdd = 0;
  uint32_t FfcPlcfBteChpx = 0, FlcbPlcfBteChpx = 0, FfcPlcfBtePapx = 0, FlcbPlcfBtePapx = 0;
  uint32_t FfcSttbfFfn = 0, FlcbSttbfFfn = 0, FfcDop = 0, FlcbDop = 0, FfcClx = 0, FlcbClx = 0;
  uint32_t FfcPlfLst = 0, FlcbPlfLst = 0, FfcPlfLfo = 0, FlcbPlfLfo = 0;
  uint32_t FfcPlcSpaMom = 0, FlcbPlcSpaMom = 0, FfcPlcSpaHdr = 0, FlcbPlcSpaHdr = 0, FfcDggInfo = 0, FlcbDggInfo = 0;
  uint32_t FfcPlcftxbxTxt = 0, FlcbPlcftxbxTxt = 0, FfcPlcfHdrtxbxTxt = 0, FlcbPlcfHdrtxbxTxt = 0;
};

}  // namespace readers
