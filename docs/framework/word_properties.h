#pragma once
// The formatting records of the Word model: run and paragraph properties,
// borders, margins and tab stops, with the values that mean "not set" and
// the sets of properties a reader set directly. Copies are deep: a record
// owns its brush, font, border, tab stops and extra data, and a copy gets
// its own.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/classes.h"

namespace framework {

class TgtStyle;

// Values the readers leave for the style property updater to fill.
// Font sizes, spacing and indents.
constexpr int32_t kNotSetValue = 2147483647;
// Numbering ids and levels, font- and colour-table references.
constexpr int32_t kNotSetReference = -1;
// The few margins (and the layout's previous space-after) that use the
// smallest integer instead.
constexpr int32_t kNotSetMargin = -2147483647 - 1;

// A set of numbered members, member n being bit n. Members beyond the
// set's size are ignored.
template <class Storage, unsigned Size>
class TgtMemberSet {
 public:
  static constexpr Storage kAll = Size >= sizeof(Storage) * 8 ? static_cast<Storage>(~Storage{0})
                                                              : static_cast<Storage>((Storage{1} << Size) - 1);
  constexpr TgtMemberSet() = default;
  constexpr explicit TgtMemberSet(Storage bits) : FBits(static_cast<Storage>(bits & kAll)) {}

  bool Contains(unsigned member) const { return member < Size && (FBits >> member & 1u) != 0; }
  void Include(unsigned member) {
    if (member < Size) FBits = static_cast<Storage>(FBits | Storage{1} << member);
  }
  void Exclude(unsigned member) {
    if (member < Size) FBits = static_cast<Storage>(FBits & ~(Storage{1} << member));
  }
  bool Empty() const { return FBits == 0; }
  Storage Bits() const { return FBits; }
  bool operator==(const TgtMemberSet&) const = default;

 private:
  Storage FBits = 0;
};

// Which run properties a reader set on the run itself (40 members).
using TgtExplicitlySetValues = TgtMemberSet<uint64_t, 40>;
enum TgtExplicitRunMember : unsigned {
  esvBold = 1,
  esvItalic = 2,
  esvUnderline = 4,
  esvColor = 8,
  esvFontSize = 16,
  esvStrikeThrough = 32
};

// Which paragraph properties a reader set on the paragraph itself (16
// members); the DOC reader uses further members of its own.
using TgtExplicitlySetParaProperties = TgtMemberSet<uint16_t, 16>;
enum TgtExplicitParaMember : unsigned { espHAlignment = 1, espNumberLevel = 4, espNumberID = 8 };

// Resolved fonts by key, kept by the document mediator; run properties
// only refer to it.
using TgtFontPool = std::map<std::u16string, std::unique_ptr<TgtFont>>;

// One tab stop. Position is in pixels from the paragraph's left edge.
class TgtTab {
 public:
  TgtTabStopChar LeadingChar = tscNone;
  int32_t Position = 0;
  TgtTabStopValue TabStopValue = tsvStart;

  static void Assign(const TgtTab& ASource, TgtTab& ADest);
  std::unique_ptr<TgtTab> Clone() const;
};

// One border line. Widths and distances are in the unit the reader gives.
class TgtBorder {
 public:
  TgtBorder() = default;
  explicit TgtBorder(int32_t ABorderWidth) : BorderWidth(ABorderWidth) {}

  std::u16string CustomImageID;
  TgtRGBColor Color;
  bool Shadow = false;
  int32_t space = 0;
  bool IsFrame = false;
  int32_t BorderWidth = 0;
  TgtDashStyle PenStyle = dsSolid;

  static void Assign(const TgtBorder& ASource, TgtBorder& ADest);
  std::unique_ptr<TgtBorder> Clone() const;
  // Width, colour, frame, pen style, shadow and space; not the image id.
  // False for no border.
  bool DoesBorderHaveSameProperties(const TgtBorder* AnotherBorder) const;
};

// The borders of a paragraph; each side may be absent.
class TgtParaBorder {
 public:
  std::unique_ptr<TgtBorder> Left, Right, Top, Bottom, Bar, Between;

  // Bottom, left, right and top, each cloned when the source has it (the
  // destination keeps its own otherwise); bar and between are not copied.
  static void Assign(const TgtParaBorder& ASource, TgtParaBorder& ADest);
  std::unique_ptr<TgtParaBorder> Clone() const;
  // The four sides only: equal when each side is absent on both or present
  // on both with the same properties. False for no set.
  bool DoesBorderHaveSameProperties(const TgtParaBorder* AnotherBorder) const;
};

class TgtMargin {
 public:
  virtual ~TgtMargin() = default;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Top = 0;
  int32_t Left = 0;

  // Left, right, top and bottom.
  static void Assign(const TgtMargin& ASource, TgtMargin& ADest);
  // Page margins extend the class and keep their class in a copy.
  virtual std::unique_ptr<TgtMargin> Clone() const;
};

class TgtRunProperties {
 public:
  TgtRunProperties();
  ~TgtRunProperties();
  TgtRunProperties(const TgtRunProperties&) = delete;
  TgtRunProperties& operator=(const TgtRunProperties&) = delete;

  // See the definition for what a copy gets; a copy always has a font.
  static void Assign(const TgtRunProperties& ASource, TgtRunProperties& ADest);
  std::unique_ptr<TgtRunProperties> Clone() const;

  // The text colour; never null.
  TgtBrush* Brush() const { return FBrush.get(); }
  // Frees the brush held before; a null brush is ignored.
  void SetBrush(std::unique_ptr<TgtBrush> value);
  int32_t InterCharSpace() const { return FInterCharSpace; }
  void SetInterCharSpace(int32_t value) { FInterCharSpace = value; }
  int32_t WordSpace() const { return FWordSpace; }
  void SetWordSpace(int32_t value) { FWordSpace = value; }
  // The resolved font, owned; null until one is set.
  TgtFont* Font() const { return FFont.get(); }
  // Frees the font held before; a null font is ignored.
  void SetFont(std::unique_ptr<TgtFont> value);
  const std::u16string& StyleID() const { return FStyleID; }
  void SetStyleID(const std::u16string& value) { FStyleID = value; }
  // Borrowed from the style table. A style also brings its id and name.
  TgtStyle* Style() const { return FStyle; }
  void SetStyle(TgtStyle* value);
  TgtTextAlignment TextAlignment() const { return FTextAlignment; }
  void SetTextAlignment(TgtTextAlignment value) { FTextAlignment = value; }
  // A second font reference, borrowed.
  TgtFont* GDIFont() const { return FGDIFont; }
  void SetGDIFont(TgtFont* value) { FGDIFont = value; }
  bool Tab() const { return FTab; }
  void SetTab(bool value) { FTab = value; }
  // The mediator's pool, borrowed.
  TgtFontPool* FontPool() const { return FFontPool; }
  void SetFontPool(TgtFontPool* value) { FFontPool = value; }
  const TgtRGBColor& HighLightColor() const { return FHighLightColor; }
  // Also marks the highlight as set.
  void SetHighLightColor(const TgtRGBColor& value);
  bool IsHighLightColor() const { return FIsHighLightColor; }
  void SetIsHighLightColor(bool value) { FIsHighLightColor = value; }
  int32_t UnderlinePosition() const { return FUnderlinePosition; }
  void SetUnderlinePosition(int32_t value) { FUnderlinePosition = value; }
  int32_t UnderlineThickness() const { return FUnderlineThickness; }
  void SetUnderlineThickness(int32_t value) { FUnderlineThickness = value; }
  bool Caps() const { return FAllCaps; }
  void SetCaps(bool value) { FAllCaps = value; }
  // In points; kNotSetValue when not set.
  int32_t FontSize() const { return FFontSize; }
  void SetFontSize(int32_t value) { FFontSize = value; }
  const std::u16string& FontName() const { return FFontName; }
  // Also the ANSI and ASCII fonts.
  void SetFontName(const std::u16string& value);
  TgtFontStyles FontStyle() const { return FFontStyles; }
  void SetFontStyle(TgtFontStyles value) { FFontStyles = value; }
  const std::u16string& ASCII() const { return FASCII; }
  void SetASCII(const std::u16string& value) { FASCII = value; }
  const std::u16string& ANSI() const { return FANSI; }
  void SetANSI(const std::u16string& value) { FANSI = value; }
  const std::u16string& CS() const { return FCS; }
  void SetCS(const std::u16string& value) { FCS = value; }
  const std::u16string& EastAsia() const { return FEastAsia; }
  void SetEastAsia(const std::u16string& value) { FEastAsia = value; }
  TgtExplicitlySetValues ExplicitlySetVal() const { return FExplicitlySetVal; }
  void SetExplicitlySetVal(TgtExplicitlySetValues value) { FExplicitlySetVal = value; }
  bool Hidden() const { return FHidden; }
  void SetHidden(bool value) { FHidden = value; }
  const std::u16string& StyleName() const { return FStyleName; }
  void SetStyleName(const std::u16string& value) { FStyleName = value; }
  // Owned; null when the run has no border.
  TgtBorder* RunBorder() const { return FRunBorder.get(); }
  void SetRunBorder(std::unique_ptr<TgtBorder> value) { FRunBorder = std::move(value); }
  // Reader-specific data, owned; not copied.
  rtl::Object* AdditionalInfo() const { return FAdditionalInfo.get(); }
  void SetAdditionalInfo(std::unique_ptr<rtl::Object> value) { FAdditionalInfo = std::move(value); }
  int32_t Fontreference() const { return FFontreference; }
  void SetFontreference(int32_t value) { FFontreference = value; }
  int32_t ColorReference() const { return FColorReference; }
  void SetColorReference(int32_t value) { FColorReference = value; }
  int32_t HighlightColorReference() const { return FHighlightColorReference; }
  void SetHighlightColorReference(int32_t value) { FHighlightColorReference = value; }

 private:
  std::unique_ptr<TgtBrush> FBrush;
  int32_t FInterCharSpace = 0;
  int32_t FWordSpace = 0;
  std::unique_ptr<TgtFont> FFont;
  std::u16string FStyleID;
  TgtStyle* FStyle = nullptr;
  TgtTextAlignment FTextAlignment = taBaseline;
  TgtFont* FGDIFont = nullptr;
  bool FTab = false;
  TgtFontPool* FFontPool = nullptr;
  TgtRGBColor FHighLightColor;
  bool FIsHighLightColor = false;
  int32_t FUnderlinePosition = 0;
  int32_t FUnderlineThickness = 0;
  bool FAllCaps = false;
  int32_t FFontSize = kNotSetValue;
  std::u16string FFontName;
  TgtFontStyles FFontStyles = 0;
  std::u16string FASCII;
  std::u16string FANSI;
  std::u16string FCS;
  std::u16string FEastAsia;
  TgtExplicitlySetValues FExplicitlySetVal;
  bool FHidden = false;
  std::u16string FStyleName;
  std::unique_ptr<TgtBorder> FRunBorder;
  std::unique_ptr<rtl::Object> FAdditionalInfo;
  int32_t FFontreference = kNotSetReference;
  int32_t FColorReference = kNotSetReference;
  int32_t FHighlightColorReference = 0;
};

class TgtParagraphProperties {
 public:
  TgtParagraphProperties();
  ~TgtParagraphProperties();
  TgtParagraphProperties(const TgtParagraphProperties&) = delete;
  TgtParagraphProperties& operator=(const TgtParagraphProperties&) = delete;

  // See the definition for what a copy gets; a copy always has the
  // alignment marked as set.
  static void Assign(const TgtParagraphProperties& ASource, TgtParagraphProperties& ADest);
  std::unique_ptr<TgtParagraphProperties> Clone() const;

  int32_t SpaceBefore() const { return FSpaceBefore; }
  void SetSpaceBefore(int32_t value) { FSpaceBefore = value; }
  int32_t SpaceAfter() const { return FSpaceAfter; }
  void SetSpaceAfter(int32_t value) { FSpaceAfter = value; }
  int32_t FirstLineIndent() const { return FFirstLineIndent; }
  void SetFirstLineIndent(int32_t value) { FFirstLineIndent = value; }
  int32_t LeftIndent() const { return FLeftIndent; }
  void SetLeftIndent(int32_t value) { FLeftIndent = value; }
  int32_t RightIndent() const { return FRightIndent; }
  void SetRightIndent(int32_t value) { FRightIndent = value; }
  // 240ths of a line under srAuto, twips under srExact and srAtleast.
  int32_t LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(int32_t value) { FLineSpacing = value; }
  int32_t DefaultTabStop() const { return FDefaultTabStop; }
  void SetDefaultTabStop(int32_t value) { FDefaultTabStop = value; }
  int32_t Hanging() const { return FHanging; }
  void SetHanging(int32_t value) { FHanging = value; }
  TgtHAlignment HAlignment() const { return FHAlignment; }
  // Also marks the alignment as set.
  void SetHAlignment(TgtHAlignment value);
  TgtVAlignment VAlignment() const { return FVAlignment; }
  void SetVAlignment(TgtVAlignment value) { FVAlignment = value; }
  // The end-of-paragraph character's properties, owned; present from
  // creation.
  TgtRunProperties* RunProperties() const { return FRunProperties.get(); }
  void SetRunProperties(std::unique_ptr<TgtRunProperties> value) { FRunProperties = std::move(value); }
  const std::u16string& StyleID() const { return FStyleID; }
  void SetStyleID(const std::u16string& value) { FStyleID = value; }
  const std::u16string& StyleName() const { return FStyleName; }
  void SetStyleName(const std::u16string& value) { FStyleName = value; }
  // Borrowed from the style table. A style also brings its id and name.
  TgtStyle* Style() const { return FStyle; }
  void SetStyle(TgtStyle* value);
  // Owned; null when the paragraph has no borders.
  TgtParaBorder* ParaBorder() const { return FParaBorder.get(); }
  void SetParaBorder(std::unique_ptr<TgtParaBorder> value) { FParaBorder = std::move(value); }
  bool PageBreakBefore() const { return FPageBreakBefore; }
  void SetPageBreakBefore(bool value) { FPageBreakBefore = value; }
  bool KeepLinesTogetherInSamePage() const { return FKeepLines; }
  void SetKeepLinesTogetherInSamePage(bool value) { FKeepLines = value; }
  bool AfterAutoSpacing() const { return FAfterAutoSpacing; }
  void SetAfterAutoSpacing(bool value) { FAfterAutoSpacing = value; }
  bool ContextualSpace() const { return FcontextualSpace; }
  void SetContextualSpace(bool value) { FcontextualSpace = value; }
  std::vector<TgtTab>& Tabs() { return FTabs; }
  const std::vector<TgtTab>& Tabs() const { return FTabs; }
  int32_t NumberID() const { return FNumId; }
  void SetNumberID(int32_t value) { FNumId = value; }
  int32_t NumberLevel() const { return FLevel; }
  void SetNumberLevel(int32_t value) { FLevel = value; }
  TgtSpacingRule LineSpacingRule() const { return FLineSpacingRule; }
  void SetLineSpacingRule(TgtSpacingRule value) { FLineSpacingRule = value; }
  TgtExplicitlySetParaProperties ExplicitlySetParaProperties() const { return FExplicitlySetParaProperties; }
  void SetExplicitlySetParaProperties(TgtExplicitlySetParaProperties value) {
    FExplicitlySetParaProperties = value;
  }
  // Reader-specific data, owned; not copied.
  rtl::Object* AdditionalInfo() const { return FAdditionalInfo.get(); }
  void SetAdditionalInfo(std::unique_ptr<rtl::Object> value) { FAdditionalInfo = std::move(value); }
  int32_t ColorReference() const { return FColorReference; }
  void SetColorReference(int32_t value) { FColorReference = value; }
  int32_t Fontreference() const { return FFontreference; }
  void SetFontreference(int32_t value) { FFontreference = value; }

 private:
  int32_t FSpaceBefore = kNotSetValue;
  int32_t FSpaceAfter = kNotSetValue;
  int32_t FFirstLineIndent = kNotSetValue;
  int32_t FLeftIndent = kNotSetValue;
  int32_t FRightIndent = kNotSetValue;
  int32_t FLineSpacing = kNotSetValue;
  int32_t FDefaultTabStop = 0;
  int32_t FHanging = kNotSetValue;
  TgtHAlignment FHAlignment = haLeft;
  TgtVAlignment FVAlignment = vaTop;
  std::unique_ptr<TgtRunProperties> FRunProperties;
  std::u16string FStyleID;
  std::u16string FStyleName;
  TgtStyle* FStyle = nullptr;
  std::unique_ptr<TgtParaBorder> FParaBorder;
  bool FPageBreakBefore = false;
  bool FKeepLines = false;
  bool FAfterAutoSpacing = false;
  bool FcontextualSpace = false;
  std::vector<TgtTab> FTabs;
  int32_t FNumId = kNotSetReference;
  int32_t FLevel = kNotSetReference;
  TgtSpacingRule FLineSpacingRule = srAuto;
  TgtExplicitlySetParaProperties FExplicitlySetParaProperties;
  std::unique_ptr<rtl::Object> FAdditionalInfo;
  int32_t FColorReference = kNotSetReference;
  int32_t FFontreference = kNotSetReference;
};

}  // namespace framework
