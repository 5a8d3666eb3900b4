#pragma once
// The font engine: it hands an embedded font program to one handler per
// format in a fixed order and keeps the handler that accepts it. Handlers
// answer glyph questions and give outlines as lists of drawing instructions
// in device units (y grows downwards, origin at the glyph origin).
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

#include "pdf/core/exceptions.h"
#include "platform/rtl/streams.h"

namespace pdf {

// Raised by the font readers and handlers for data they cannot read: short
// reads, bad arguments, damaged tables of a recognised program.
class ExFontProgram : public EPDFProcessor {
 public:
  using EPDFProcessor::EPDFProcessor;
};

enum class TgtFontType : uint8_t { ftTrueType, ftTrueTypeCollection, ftType1, ftCFF, ftOpenType, ftUnknown };

// Code spaces built from the 'cmap'/'name' platform and encoding IDs.
enum class TgtFontEncoding : uint8_t {
  Unicode_1_0, Unicode_1_1, Unicode_ISO_10646_1993, Unicode_2_0_BMPonly, Unicode_2_0_Full,
  Macintosh_Roman, Macintosh_Japanese, Macintosh_Chinese_Traditional, Macintosh_Korean, Macintosh_Arabic,
  Macintosh_Hebrew, Macintosh_Greek, Macintosh_Russian, Macintosh_RSymbol, Macintosh_Devanagari,
  Macintosh_Gurmukhi, Macintosh_Gujarati, Macintosh_Oriya, Macintosh_Bengali, Macintosh_Tamil,
  Macintosh_Telugu, Macintosh_Kannada, Macintosh_Malayalam, Macintosh_Sinhalese, Macintosh_Burmese,
  Macintosh_Khmer, Macintosh_Thai, Macintosh_Laotian, Macintosh_Georgian, Macintosh_Armenian,
  Macintosh_Chinese_Simplified, Macintosh_Tibetan, Macintosh_Mongolian, Macintosh_Geez, Macintosh_Slavic,
  Macintosh_Vietnamese, Macintosh_Sindhi,
  Microsoft_Symbol, Microsoft_Unicode_BMPonly, Microsoft_ShiftJIS, Microsoft_PRC, Microsoft_Big5,
  Microsoft_Wansung, Microsoft_Johab, Microsoft_Unicode_Full,
  Standard, Expert, None,
};
inline constexpr int kFontEncodingCount = 48;

// The enumerator's name, as the properties list it ("Macintosh_Roman").
std::u16string FontEncodingName(TgtFontEncoding e);

enum class TgtGlyphDrawingCommand : uint8_t { otMoveTo, otLineTo, otCurveTo, otClosePath, otTransform, otAddShape };

// A fixed-size record: copying an outline copies each record whole.
struct TgtGlyphDrawingInstruction {
  TgtGlyphDrawingCommand Command = TgtGlyphDrawingCommand::otMoveTo;
  std::array<double, 8> Arguments{};  // A0..A7; unused ones are 0
};

// An outline: an ordered, owning list of instructions. A copy keeps its
// records in ordinary memory, whatever the source's.
class TgtGlyphDrawingData {
 public:
  TgtGlyphDrawingData() = default;
  // Records kept in `memory`, which must outlive the outline (a handler's
  // store for the outlines it caches).
  explicit TgtGlyphDrawingData(std::pmr::memory_resource* memory) : items_(memory) {}

  void Add(const TgtGlyphDrawingInstruction& instruction) { items_.push_back(instruction); }
  // Appends a copy of every instruction of `other`, in order; `other` keeps its own.
  void Add(const TgtGlyphDrawingData& other);
  const TgtGlyphDrawingInstruction& GetItem(int index) const { return items_.at(static_cast<size_t>(index)); }
  TgtGlyphDrawingInstruction& Item(int index) { return items_.at(static_cast<size_t>(index)); }
  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // Drops every instruction; the room stays.
  void Clear() { items_.clear(); }
  // Room for `count` instructions in all, growing geometrically.
  void Reserve(int count) {
    if (static_cast<size_t>(count) > items_.capacity())
      items_.reserve(std::max(static_cast<size_t>(count), 2 * items_.capacity()));
  }
  // Appends a record and returns it, its arguments zero.
  TgtGlyphDrawingInstruction& Append(TgtGlyphDrawingCommand command) {
    items_.push_back({command, {}});
    return items_.back();
  }
  const std::pmr::vector<TgtGlyphDrawingInstruction>& Items() const { return items_; }

 private:
  std::pmr::vector<TgtGlyphDrawingInstruction> items_;
};

// What a consumer makes of an outline: figures of segments with every
// transform applied, to be filled with the even-odd rule.
struct TgtOutlinePoint {
  double x = 0, y = 0;
};
struct TgtOutlineSegment {
  bool curve = false;
  TgtOutlinePoint c1, c2, end;  // controls only for curves
};
struct TgtOutlineFigure {
  TgtOutlinePoint start;
  std::vector<TgtOutlineSegment> segments;
  bool closed = false;
};
using TgtOutlinePath = std::vector<TgtOutlineFigure>;

// Walks an outline the way the text devices draw it: a glyph path, a
// component path and a pending matrix; otAddShape ends a component (an empty
// one, otClosePath right after the previous otAddShape, is passed over);
// without any otAddShape the component path, closed, is the whole glyph.
TgtOutlinePath WalkGlyphOutline(const TgtGlyphDrawingData& outline);

struct TgtFontBBox {
  float XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

using TgtGlyphIdNameDict = std::map<int32_t, std::u16string>;
using TgtFontProperties = std::map<std::u16string, std::u16string>;

// The base of every format handler. Outlines returned by a handler belong to
// it and stay valid until the next outline request to the same handler.
class TgtBaseFontHandler {
 public:
  TgtBaseFontHandler();
  virtual ~TgtBaseFontHandler();
  TgtBaseFontHandler(const TgtBaseFontHandler&) = delete;
  TgtBaseFontHandler& operator=(const TgtBaseFontHandler&) = delete;

  virtual TgtFontType GetFontType();
  virtual std::u16string GetFontName();
  // Recognises the program; false leaves nothing to clean up. A recognised
  // program with damaged tables raises.
  virtual bool Check(rtl::Stream* AStream);
  virtual const TgtGlyphDrawingData* GetOutlineForGlyphName(const std::u16string& AGlyphName, float AFontsize,
                                                            int32_t Adpi, TgtFontEncoding AEncoding);
  virtual const TgtGlyphDrawingData* GetOutlineForCharCode(int32_t ACharCode, float AFontsize, int32_t Adpi,
                                                           TgtFontEncoding AEncoding);
  virtual const TgtGlyphDrawingData* GetOutlineForGlyphID(int32_t AGlyphId, float AFontsize, int32_t Adpi,
                                                          TgtFontEncoding AEncoding);
  virtual bool IsCharCodeAvailable(int32_t ACharCode, TgtFontEncoding AEncoding);
  virtual const TgtGlyphIdNameDict& GetGlyphIdNameDict();
  virtual void Close();
  virtual TgtFontProperties GetAllProperties();

  TgtFontType FontType() { return GetFontType(); }
  std::u16string FontName() { return GetFontName(); }
  // When set, destroying the handler frees Stream().
  bool FreeStream() const { return FFreeStream; }
  void SetFreeStream(bool v) { FFreeStream = v; }
  rtl::Stream* Stream() const { return FStream; }
  void SetStream(rtl::Stream* s) { FStream = s; }
  int32_t NumGlyphs() const { return FNumGlyphs; }
  int32_t Ascender() const { return FAscender; }
  int32_t Descender() const { return FDescender; }
  int32_t Units_per_em() const { return FUnits_per_em; }
  const TgtFontBBox& FontBbox() const { return FFontBbox; }
  const std::vector<TgtFontEncoding>& SupportedEncodings() const { return FSupportedEncodings; }

 protected:
  rtl::Stream* FStream = nullptr;
  bool FFreeStream = false;
  int32_t FAscender = 0;
  TgtFontBBox FFontBbox;
  int32_t FUnits_per_em = 0, FNumGlyphs = 0, FDescender = 0;
  std::vector<TgtFontEncoding> FSupportedEncodings;
};

// Owns every handler it returns; they live as long as the engine.
class TgtFontEngine {
 public:
  TgtFontEngine();
  ~TgtFontEngine();
  TgtFontEngine(const TgtFontEngine&) = delete;
  TgtFontEngine& operator=(const TgtFontEngine&) = delete;

  // The handler that accepted the stream, or nullptr. The caller keeps the
  // stream alive and unchanged while the handler is used. A recognised
  // program with a damaged table raises; nothing is kept then.
  TgtBaseFontHandler* CreateFontFromStream(rtl::Stream* Stream);
  // Reads the file into memory that the returned handler owns; nullptr when
  // no handler accepts. A file that cannot be opened raises.
  TgtBaseFontHandler* CreateFontFromFile(const std::string& FileName);
  TgtBaseFontHandler* CreateFontFromFile(const std::u16string& FileName);

  int HandlerCount() const { return static_cast<int>(FFontHandlers.size()); }

 private:
  std::vector<std::unique_ptr<TgtBaseFontHandler>> FFontHandlers;
};

}  // namespace pdf
