#include <algorithm>

#include "richtext/import/rtf_reader.h"

namespace richtext {

void TRVRTFCharProperties::Reset(int32_t defLanguage, int32_t defFontIndex) {
  std::u16string fontName = std::move(FontName);
  *this = TRVRTFCharProperties{};
  FontName = std::move(fontName);
  Language = defLanguage;
  FontIndex = defFontIndex;
}

void TRVRTFCharProperties::Assign(const TRVRTFCharProperties& source) {
  std::u16string fontName = std::move(FontName);
  *this = source;
  FontName = std::move(fontName);
}

TRVRTFParaBorder::TRVRTFParaBorder(const TRVRTFParaBorder& o) {
  for (size_t i = 0; i < sides.size(); ++i)
    if (o.sides[i]) sides[i] = std::make_unique<TRVRTFBorderSide>(*o.sides[i]);
}

TRVRTFBorderSide& TRVRTFParaBorder::Side(TRVRTFSide s) {
  if (!sides[s]) sides[s] = std::make_unique<TRVRTFBorderSide>();
  return *sides[s];
}

void TRVRTFParaBorder::Reset() {
  for (auto& s : sides)
    if (s) *s = TRVRTFBorderSide{};
}

void TRVRTFCustomMarkerProperties::UpdateFrom(const TRVRTFCharProperties& cp) {
  if (!(FixedProperties & rtfmp_Color)) Color = cp.Color;
  if (!(FixedProperties & rtfmp_FontIndex)) FontIndex = cp.FontIndex;
  if (!(FixedProperties & rtfmp_Size)) FontSize = cp.SizeDouble / 2;
  auto take = [&](unsigned fixed, unsigned style) {
    if (!(FixedProperties & fixed)) FontStyle = (FontStyle & ~style) | (cp.Style & style);
  };
  take(rtfmp_Bold, fsBold);
  take(rtfmp_Italic, fsItalic);
  take(rtfmp_StrikeOut, fsStrikeOut);
}

void TRVRTFMarkerProperties::AssignFromDefaults(const TRVRTFMarkerProperties& def) {
  ListType = def.ListType;
  Alignment = def.Alignment;
  IndentTw = def.IndentTw;
  SpaceTw = def.SpaceTw;
  Start = def.Start;
  TextAfter = def.TextAfter;
  TextBefore = def.TextBefore;
  Hanging = def.Hanging;
  FixedProperties = def.FixedProperties;
  if (!(FixedProperties & rtfmp_Color)) Color = def.Color;
  if (!(FixedProperties & rtfmp_FontIndex)) FontIndex = def.FontIndex;
  if (!(FixedProperties & rtfmp_Size)) FontSize = def.FontSize;
  auto take = [&](unsigned fixed, unsigned style) {
    if (!(FixedProperties & fixed)) FontStyle = (FontStyle & ~style) | (def.FontStyle & style);
  };
  take(rtfmp_Bold, fsBold);
  take(rtfmp_Italic, fsItalic);
  take(rtfmp_Underline, fsUnderline);
  take(rtfmp_StrikeOut, fsStrikeOut);
}

void TRVRTFParaProperties::Reset() {
  bool keepLevel = NoResetLev;
  int32_t level = NestingLevel;
  bool inTable = InTable;
  *this = TRVRTFParaProperties{};
  if (keepLevel) {
    NestingLevel = level;
    InTable = inTable;
  }
}

bool TRVRTFParaProperties::HasBorder() const {
  if (!BorderPtr) return false;
  return std::any_of(BorderPtr->sides.begin(), BorderPtr->sides.end(),
                     [](const auto& s) { return s && s->BorderType != 0; });
}

namespace {
// Shading in hundredths of a percent mixes the pattern colour into the
// background, byte by byte; a background of "none" counts as white.
TColor MixShading(TColor back, TColor pattern, int32_t shading) {
  if (back == clNone) back = clWhite;
  TColor out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int64_t b = (back >> shift) & 0xFF, p = (pattern >> shift) & 0xFF;
    int64_t v = (b * (10000 - int64_t{shading}) + p * shading) / 10000;
    out |= static_cast<TColor>(v & 0xFF) << shift;
  }
  return out;
}
}  // namespace

void TRVRTFParaProperties::Finalize() {
  if (Shading != 0) {
    Color = MixShading(Color, ForeColor, Shading);
    Shading = 0;
  }
  if (TabsPtr && !TabsReady) {
    TRVRTFTabList& tabs = Tabs();
    if (!tabs.empty()) tabs.pop_back();  // the tab still being defined
    for (size_t i = tabs.size(); i-- > 0;) {
      if (tabs[i].IsListTab) {
        MarkerTabTw = tabs[i].PositionTW;
        tabs.erase(tabs.begin() + static_cast<ptrdiff_t>(i));
      }
    }
    TabsReady = true;
  }
}

void TRVRTFRowProperties::Complete() {
  if (AssumedLastCell && CellProps.size() > 1) CellProps.pop_back();
  AssumedLastCell = false;
  if (NewCellProps) {
    for (auto& c : CellProps) {
      if (c->Shading == 0) continue;
      TRVRTFCellProperties& cell = Mutable(c);
      cell.Color = MixShading(cell.Color, cell.ForeColor, cell.Shading);
      cell.Shading = 0;
    }
    NewCellProps = false;
  }
}

const std::u16string& TRVRTFReaderState::FieldCode() const {
  static const std::u16string empty;
  return FieldCodePtr ? *FieldCodePtr : empty;
}

const TRVRTFRowProperties& TRVRTFReaderState::RowProps() const {
  static const TRVRTFRowProperties fresh;
  return RowPropsPtr ? *RowPropsPtr : fresh;
}

int TRVRTFFontList::GetFontIndex(int32_t number, int32_t def) const {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].Number == number) return static_cast<int>(i);
  if (number != def)
    for (size_t i = 0; i < fonts_.size(); ++i)
      if (fonts_[i].Number == def) return static_cast<int>(i);
  return 0;
}

void TRVRTFFontList::Add(int32_t number) {
  fonts_.push_back(TRVRTFFont{});
  fonts_.back().Number = number;
}

const char* RTFErrorCodeName(TRVRTFErrorCode code) {
  static const char* const names[] = {
      "rtf_ec_OK",           "rtf_ec_StackUnderflow", "rtf_ec_StackOverflow", "rtf_ec_UnmatchedBrace",
      "rtf_ec_InvalidHex",   "rtf_ec_BadTable",       "rtf_ec_Assertion",     "rtf_ec_EndOfFile",
      "rtf_ec_FileOpenError", "rtf_ec_Exception",     "rtf_ec_InvalidPicture", "rtf_ec_Aborted"};
  auto i = static_cast<unsigned>(code);
  return i < std::size(names) ? names[i] : "rtf_ec_Unknown";
}

}  // namespace richtext
