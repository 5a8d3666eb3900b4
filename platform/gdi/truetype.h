#pragma once
// TrueType programs for embedding: the table directory, collection members
// and glyph subsets. Damaged data never raises: readers return what they can
// read and the subset builder returns nothing, so the caller embeds the face
// data as it stands.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace gdi {

struct TrueTypeTableRecord {
  std::string tag;  // four bytes, "cvt " keeps its blank
  uint32_t checksum = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

// The records of the table directory at `directoryOffset` (0 for a plain font
// file, the member's offset inside a collection), in directory order. Records
// whose table lies outside the data are left out.
std::vector<TrueTypeTableRecord> ReadTableDirectory(std::string_view font, uint32_t directoryOffset);

// The bytes of one table, empty when the face has none.
std::string_view FindTable(std::string_view font, uint32_t directoryOffset, std::string_view tag);

// The sum of the big-endian 32-bit words of the data, zero-padded to four bytes.
uint32_t TableChecksum(std::string_view data);

// Inside a collection ("ttcf" data): the directory offset of the first member
// whose PostScript name (its first name record of id 6: UTF-16BE for the
// Unicode and Windows platforms, one byte per character otherwise), with "-"
// turned into a blank, equals `faceName`; 0 when no member matches or the
// data is no collection.
uint32_t FindCollectionMember(std::string_view collection, std::u16string_view faceName);

// Inside a collection: the directory offset of member `index` (from 0); 0
// when the data is no collection or has no such member. Only the header is
// read, so the first 12 + 4 x (index + 1) bytes are enough.
uint32_t CollectionMemberOffset(std::string_view collection, uint32_t index);

// Member `index` of a collection as a font file of its own: its tables
// copied behind a new directory, checksums and the head checksum adjustment
// recomputed. Empty when the data is no collection, has no such member or
// the member has no readable table.
std::string ExtractCollectionMember(std::string_view collection, uint32_t index);

// A TrueType program keeping only the outlines of `usedGlyphs` (and of every
// glyph their composites refer to, however deep); every other glyph becomes
// empty, so glyph indices stay valid. Keeps the tables a viewer needs to
// draw and measure, with checksums and the head checksum adjustment
// recomputed. Returns an empty string when the face at `directoryOffset`
// cannot be subset or the result would not be smaller than `font`.
std::string BuildTrueTypeSubset(std::string_view font, uint32_t directoryOffset,
                                const std::set<uint16_t>& usedGlyphs);

}  // namespace gdi
