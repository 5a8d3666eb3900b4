#pragma once
// Word 97-2003 files made in the tests: a compound-file writer (streams
// under 4096 bytes in the mini stream) and a small DOC
// builder over it (FIB, text pieces, one paragraph and one character page,
// a one-style style sheet, a font table and one section).
#include <cstdint>
#include <string>
#include <vector>

namespace doctest {

struct Stream {
  std::u16string name;
  std::string data;
};

// Where the writer put things, for tests that damage them.
struct Cfb {
  std::string bytes;
  uint32_t directorySector = 0;
  uint32_t firstFatSector = 0;
  uint32_t sectorSize = 512;
  // File offset of FAT entry n (within the first FAT sector).
  size_t FatEntry(uint32_t n) const { return (firstFatSector + 1) * size_t{sectorSize} + 4 * size_t{n}; }
};

// The streams as children of the root storage, in order; sectors of 512
// bytes (version 3) or 4096 (version 4).
Cfb MakeCfb(const std::vector<Stream>& streams, uint32_t sectorSize = 512);

// One piece of text: 8-bit (code page 1252 bytes) or 16-bit (UTF-16).
struct Piece {
  std::u16string text;
  bool eightBit = false;
};

struct Doc {
  // In CP order; `storeOrder` lists the order their bytes lie in the
  // stream (empty: CP order).
  std::vector<Piece> pieces;
  std::vector<int> storeOrder;
  // Raw 8-bit bytes used instead of the pieces (one 8-bit piece).
  std::string rawEightBit;
  // Paragraph and character modifiers for all the text.
  std::string papx, chpx;
  // Where the paragraph page goes: 0 after the text, else that 512-byte
  // page of the WordDocument stream (the text runs around it).
  uint32_t papxPage = 0;
  // A page number written into the paragraph bin table instead (0: the
  // real one).
  uint32_t papxPn = 0;
  uint16_t flags = 0x0200;  // the 1Table stream
  uint16_t ident = 0xA5EC, nFib = 0x00C1;
  // Patches of the FIB after it is written: offset, 32-bit value.
  std::vector<std::pair<size_t, uint32_t>> fibPatches;
  // Section modifiers; the page is A4 by default.
  std::string sepx = std::string("\x1F\xB0\x82\x2E\x20\xB0\xC6\x41", 8);
  uint16_t cstd = 1;
  // Character modifiers of "Normal", and the style it is based on (0xFFF:
  // none).
  std::string styleChpx;
  uint16_t normalBase = 0xFFF;
  // Styles after "Normal" (istd 1 on), each one STD as CharacterStyle
  // makes it; cstd counts them too.
  std::vector<std::string> moreStyles;
  // Where sections end (CPs); empty: one section over all the text.
  std::vector<uint32_t> sectionEnds;
  // Paragraph runs with modifiers of their own, each up to a CP (text of
  // one piece only); empty: one run with `papx` over all the text.
  std::vector<std::pair<uint32_t, std::string>> paraRuns;
  // The header story: the last ccpHdd characters of the text before a
  // closing paragraph mark the pieces end with; its boundaries (PlcfHdd).
  uint32_t ccpHdd = 0;
  std::vector<uint32_t> plcfHdd;
  // List definitions (their levels after them) and overrides, as bytes.
  std::string plfLst, plfLfo;
  // The text-box story: the last ccpTxbx characters before the closing
  // paragraph mark (after the header story, when there is one).
  uint32_t ccpTxbx = 0;
  // Drawing tables as bytes: shape anchors, text-box stories, the drawing
  // data; and the Data stream (none when empty).
  std::string plcSpaMom, plcftxbxTxt, dggInfo, data;
};

// A character style's STD with these character modifiers, based on the
// style at index base (0xFFF: none; the first root one is the default).
std::string CharacterStyle(const std::u16string& name, const std::string& chpx, uint16_t base = 0xFFF);

// List records as the format lays them out.
std::string Lstf(int32_t lsid, bool simple);
// A level: start, number format, number positions (1-based), level text.
std::string Lvl(int32_t start, uint8_t nfc, const std::vector<uint8_t>& positions, const std::u16string& text);
// An override of list lsid without level overrides.
std::string Lfo(int32_t lsid);

// The WordDocument and table streams, then the file.
std::vector<Stream> DocStreams(const Doc& doc);
std::string MakeDoc(const Doc& doc);

// FIB offsets of some fields.
constexpr size_t kCcpText = 0x4C;
constexpr size_t kFcStshf = 0xA2, kLcbStshf = 0xA6;
constexpr size_t kFcPlcfSed = 0xCA, kLcbPlcfSed = 0xCE;
constexpr size_t kFcPlcfBtePapx = 0x102;

}  // namespace doctest
