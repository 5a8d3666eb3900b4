#pragma once
// The TrueType handler: recognises a program by its table directory, reads
// every table it knows at Check, maps codes and glyph names to glyph IDs and
// turns the quadratic contours and composite glyphs of 'glyf' into cubic
// drawing instructions, cached per glyph and size.
#include <cstddef>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/fonts/programs/binary_reader.h"
#include "pdf/fonts/programs/font_engine.h"
#include "pdf/fonts/programs/truetype_tables.h"

namespace pdf {

class TgtTTFHandler : public TgtBaseFontHandler {
 public:
  TgtTTFHandler();
  ~TgtTTFHandler() override;

  TgtFontType GetFontType() override;
  // The PostScript name (name ID 6).
  std::u16string GetFontName() override;
  // Afterwards the stream stands at 0, unless the table reading raised.
  bool Check(rtl::Stream* AStream) override;
  // A 'ttcf' collection is read at its first member.
  bool Check(rtl::Stream* AStream, uint32_t AOffset);
  const TgtGlyphDrawingData* GetOutlineForGlyphName(const std::u16string& AGlyphName, float AFontsize, int32_t Adpi,
                                                    TgtFontEncoding AEncoding) override;
  // Encoding None takes the font's first encoding; with no 'cmap' encoding
  // tables that raises "Argument out of range".
  const TgtGlyphDrawingData* GetOutlineForCharCode(int32_t ACharCode, float AFontsize, int32_t Adpi,
                                                   TgtFontEncoding AEncoding) override;
  const TgtGlyphDrawingData* GetOutlineForGlyphID(int32_t AGlyphId, float AFontsize, int32_t Adpi,
                                                  TgtFontEncoding AEncoding) override;
  bool IsCharCodeAvailable(int32_t ACharCode, TgtFontEncoding AEncoding) override;
  const TgtGlyphIdNameDict& GetGlyphIdNameDict() override { return FGlyfIdNameDictionary; }
  void Close() override {}
  TgtFontProperties GetAllProperties() override;

  // The outline of one glyph, nil when it has none or its data is damaged.
  // ACanAddShape ends the outline with otAddShape (a caller's request); a
  // composite's components are made without it.
  const TgtGlyphDrawingData* GetShapeForGlyphIndex(int32_t AGlyphId, float AFontsize, int32_t Adpi,
                                                   bool ACanAddShape);

  // The cmap encodings in table order, duplicates kept.
  const std::vector<TgtFontEncoding>& GetSupportedEncodings();
  // 0 when the code has no glyph.
  int32_t GetGlyphID(int32_t ACharCode, TgtFontEncoding AEncoding);
  int32_t GetGlyphID(const std::u16string& AGlyphName);
  static std::u16string RemoveHashZero(std::u16string_view AString);

  const TgtTrueTypeTableDirectory* TableDirectory() const { return FTableDirectory.get(); }
  const TgtTrueTypeCmapTable* CmapTable() const { return FCmapTable.get(); }
  const TgtTrueTypeHeadTable* HeadTable() const { return FHeadTable.get(); }
  const TgtTrueTypeMaxpTable* MaxpTable() const { return FMaxpTable.get(); }
  const TgtTrueTypeNameTable* NameTable() const { return FNameTable.get(); }
  const TgtTrueTypePostTable* PostTable() const { return FPostTable.get(); }
  const TgtTrueTypeOS2Table* Os2Table() const { return FOs2Table.get(); }
  const TgtTrueTypeLocaTable* LocaTable() const { return FLocaTable.get(); }
  const TgtTrueTypeHheaTable* HheaTable() const { return FHheaTable.get(); }
  const TgtTrueTypeHmtxTable* HmtxTable() const { return FHmtxTable.get(); }
  const TgtTrueTypeKernTable* KernTable() const { return FKernTable.get(); }
  const TgtTrueTypeHdmxTable* HdmxTable() const { return FHdmxTable.get(); }
  const TgtTrueTypeVmtxTable* VmtxTable() const { return FVmtxTable.get(); }
  const TgtTrueTypeGlyfInfo* GlyfInfo(int32_t id) const;
  // The name-table text of a name ID: the first platform 0 or 3 record.
  std::u16string NameOf(uint16_t nameID) const;

 protected:
  // Every table of the directory, in the fixed order of tags.
  void ReadTables();
  // The reader of one table; tags without one are passed over.
  virtual void ReadTable(std::u16string_view tag, uint32_t length, uint32_t offset);

  uint32_t FTTCOffset = 0;
  std::unique_ptr<TgtBinaryReader> FBinaryReader;
  TgtFontType FTypeOfFont = TgtFontType::ftTrueType;
  std::unique_ptr<TgtTrueTypeTableDirectory> FTableDirectory;

 private:
  // The directory at `position`: 0, or a collection member's offset.
  bool ReadDirectory(uint32_t position);
  void ReadHeadTable(uint32_t length, uint32_t offset);
  void ReadHheaTable(uint32_t length, uint32_t offset);
  void ReadHmtxTable(uint32_t length, uint32_t offset);
  void ReadLocaTable(uint32_t length, uint32_t offset);
  void ReadMaxpTable(uint32_t length, uint32_t offset);
  void ReadNameTable(uint32_t length, uint32_t offset);
  void ReadPostTable(uint32_t length, uint32_t offset);
  void ReadOs2Table(uint32_t length, uint32_t offset);
  void ReadCmapTable(uint32_t length, uint32_t offset);
  void ReadCmapSubtable(TgtTrueTypeCmapEncodingTable& table, uint32_t cmapOffset);
  void ReadGlyfTable(uint32_t length, uint32_t offset);
  void ReadCvtTable(uint32_t length, uint32_t offset);
  void ReadFpgmTable(uint32_t length, uint32_t offset);
  void ReadGaspTable(uint32_t length, uint32_t offset);
  void ReadHdmxTable(uint32_t length, uint32_t offset);
  void ReadKernTable(uint32_t length, uint32_t offset);
  void ReadLtshTable(uint32_t length, uint32_t offset);
  void ReadPrepTable(uint32_t length, uint32_t offset);
  void ReadPcltTable(uint32_t length, uint32_t offset);
  void ReadVheaTable(uint32_t length, uint32_t offset);
  void ReadVmtxTable(uint32_t length, uint32_t offset);
  std::unique_ptr<TgtTrueTypeGlyfInfo> GetGlyfInfo(int32_t AGlyphId);

  // Big-endian reads through the little-endian reader.
  uint16_t W();
  int16_t S() { return static_cast<int16_t>(W()); }
  uint32_t C();
  float Fixed();
  void SeekTo(uint32_t offset);

  struct Point {
    float x = 0, y = 0;
    bool on = false;
  };
  class GlyphBytes;
  // False when the glyph has no outline; damaged data raises.
  bool BuildShape(int32_t glyphId, float size, int32_t dpi, bool canAddShape, int depth, TgtGlyphDrawingData& out);
  // The glyph's bytes, in `buffer` when the stream must be copied from.
  bool ReadGlyphBytes(int32_t glyphId, bool toStreamEnd, std::string& buffer, std::string_view& out,
                      uint32_t& start);
  void DrawSimple(GlyphBytes& g, int contours, double unit, bool canAddShape, TgtGlyphDrawingData& out);
  void DrawComposite(GlyphBytes& g, float size, int32_t dpi, double unit, int depth, TgtGlyphDrawingData& out);
  // The glyph ID and the size, which the text "ID_size" of the size in
  // general format names as well: every size has a text of its own.
  static uint64_t CacheKey(int32_t glyphId, float size);
  int ComponentDepthLimit() const;

  // A copy of a finished outline for the cache, in the outline store.
  TgtGlyphDrawingData Kept(TgtGlyphDrawingData& work);

  struct CacheEntry {
    TgtGlyphDrawingData outline;
    bool component = false;  // made without otAddShape, as a composite's part
  };
  // Cached outlines live as long as the handler: their records come from one
  // growing store, each outline in a block of its exact size. Outlines are
  // built in working space first, so a damaged glyph takes nothing from it.
  class OutlineStore final : public std::pmr::memory_resource {
   public:
    static constexpr size_t kBlock = 64 * 1024;
    OutlineStore() = default;
    OutlineStore(const OutlineStore&) = delete;
    OutlineStore& operator=(const OutlineStore&) = delete;
    ~OutlineStore() override;

   private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void*, size_t, size_t) override {}  // all go with the store
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    std::vector<std::unique_ptr<std::byte[]>> blocks_;  // kBlock bytes each
    std::vector<std::unique_ptr<std::byte[]>> own_;     // one large outline each
    void* next_ = nullptr;
    size_t left_ = 0;
  };
  OutlineStore FOutlineMemory;
  std::unordered_map<uint64_t, CacheEntry> FCache;  // entries never move
  TgtGlyphDrawingData FUncached;  // handed out when its key was taken
  std::unique_ptr<TgtTrueTypeCmapTable> FCmapTable;
  std::map<int, TgtFontEncoding> FUnicodeEncoding, FMacintoshEncoding, FMicrosoftEncoding;
  std::unique_ptr<TgtTrueTypeMaxpTable> FMaxpTable;
  std::map<int32_t, std::unique_ptr<TgtTrueTypeGlyfInfo>> FGlyfInfoDictionary;
  TgtGlyphIdNameDict FGlyfIdNameDictionary;
  std::unordered_map<std::u16string, int32_t> FGlyphIdByName;  // first ID of each name
  int32_t FGlyfTableOffset = 0;
  std::unique_ptr<TgtTrueTypePostTable> FPostTable;
  std::unique_ptr<TgtTrueTypeHeadTable> FHeadTable;
  std::unique_ptr<TgtTrueTypeHheaTable> FHheaTable;
  std::unique_ptr<TgtTrueTypeNameTable> FNameTable;
  std::unique_ptr<TgtTrueTypeOS2Table> FOs2Table;
  std::unique_ptr<TgtTrueTypeCvtTable> FCvtTable;
  std::unique_ptr<TgtTrueTypeFpgmTable> FFpgmTable;
  std::unique_ptr<TgtTrueTypeGaspTable> FGaspTable;
  std::unique_ptr<TgtTrueTypeHdmxTable> FHdmxTable;
  std::unique_ptr<TgtTrueTypeKernTable> FKernTable;
  std::vector<TgtTrueTypeKernPairValue> FKernPairValues;  // stays empty
  std::unique_ptr<TgtTrueTypeLtshTable> FLtshTable;
  std::unique_ptr<TgtTrueTypePrepTable> FPrepTable;
  std::unique_ptr<TgtTrueTypePcltTable> FPcltTable;
  std::unique_ptr<TgtTrueTypeVheaTable> FVheaTable;
  std::unique_ptr<TgtTrueTypeVmtxTable> FVmtxTable;
  std::unique_ptr<TgtTrueTypeHmtxTable> FHmtxTable;
  std::unique_ptr<TgtTrueTypeLocaTable> FLocaTable;
  std::vector<uint32_t> FLocaRaw;  // loca as stored, for each glyph's byte extent
  std::vector<TgtFontEncoding> FEncodingList;
  std::vector<float> FGlyphWIdths;  // stays empty
  // Working space of simple glyphs, kept between outlines.
  std::vector<uint16_t> FEnds;
  std::vector<uint8_t> FFlags;
  std::vector<Point> FPoints, FRing;
  std::vector<std::string> FGlyphScratch;  // glyph bytes, one buffer per component depth
  std::vector<TgtGlyphDrawingData> FWork;  // outlines being built, one per component depth
};

}  // namespace pdf
