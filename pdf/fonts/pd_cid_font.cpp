#include "pdf/fonts/pd_cid_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "pdf/content/function.h"
#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/fonts/builtin_font.h"
#include "pdf/fonts/font_tables.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/pages/new_object.h"
#include "platform/gdi/truetype.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
TgtPDArray* AsArray(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }

bool Integer(const TgtPDBaseObject* o, int64_t& value) {
  if (!o || !o->IsInteger()) return false;
  value = static_cast<const TgtPDInteger*>(o)->GetValue();
  return true;
}

bool Number(const TgtPDBaseObject* o, double& value) { return TgtPDFunction::NumberValue(o, value); }

// A /CIDSystemInfo string as text: hex strings decoded, in the system code
// page.
bool InfoText(const TgtPDBaseObject* o, std::string& text) {
  if (!o || !o->IsString()) return false;
  const auto* s = static_cast<const TgtPDString*>(o);
  text = s->IsHexString() ? rtl::WideToAnsi(gtMethods::HexToWideText(s->GetString())) : s->GetString();
  return true;
}

std::string Hex4(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

std::unique_ptr<TgtPDReal> Real(double v) { return std::make_unique<TgtPDReal>(v); }
std::unique_ptr<TgtPDInteger> Int(int64_t v) { return std::make_unique<TgtPDInteger>(v); }
std::unique_ptr<TgtPDName> NameObj(std::string_view v) { return std::make_unique<TgtPDName>(v); }
std::unique_ptr<TgtPDIndirectRef> Ref(int32_t n) { return std::make_unique<TgtPDIndirectRef>(n, 0); }

// An unfiltered stream object over the bytes.
std::unique_ptr<TgtPDStream> DataStream(TgtPDBaseDoc* base, std::string bytes, int32_t number) {
  auto dict = std::make_unique<TgtPDDictionary>(base);
  dict->Add("Length", Int(static_cast<int64_t>(bytes.size())));
  TgtStreamRef data(new TgtMemoryStream(new rtl::MemoryStream(std::move(bytes)), true));
  auto stream = std::make_unique<TgtPDStream>(std::move(data), std::move(dict), number, 0);
  stream->SetIsChanged(true);
  return stream;
}

// Puts the bytes (and the dictionary's further entries) into the stream
// object of that number when it exists, else adds a new object; returns
// the object's number.
int32_t StoreStream(TgtPDDocument& doc, int32_t number, std::string bytes,
                    const std::vector<std::pair<std::string, int64_t>>& entries = {}) {
  TgtPDBaseDoc* base = doc.BaseDoc();
  TgtPDBaseObject* existing = number > 0 ? base->GetObject(number) : nullptr;
  const int32_t n = existing && existing->IsStream() ? number : NextObjectNumber(doc);
  auto fresh = DataStream(base, std::move(bytes), n);
  for (const auto& [key, value] : entries) fresh->GetDict()->SetKeyValue(key, Int(value));
  if (n == number) {
    existing->Assign(*fresh);
    existing->SetIsChanged(true);
    if (auto* d = static_cast<TgtPDStream*>(existing)->GetDict()) d->SetIsChanged(true);
  } else {
    base->AddToCollection(std::move(fresh));
  }
  return n;
}

// Walks a /W or /W2 list whose entries carry Group numbers each:
// "cfirst clast n1 .. nGroup" (kept only when all are numbers) or
// "c [n1 n2 ...]" (numbers taken Group at a time for c, c + 1, ...; anything
// else skipped). Each entry reaches Add scaled from glyph units by 0.001.
template <size_t Group, typename AddFn>
void ReadMetricList(TgtPDArray* list, AddFn Add) {
  const int32_t n = list ? list->GetLength() : 0;
  const int32_t group = static_cast<int32_t>(Group);
  for (int32_t r = 0; r + 1 < n;) {
    int64_t first = 0, last = 0;
    const bool firstInt = Integer(list->Get(r), first);
    if (firstInt && Integer(list->Get(r + 1), last) && r + 1 + group < n) {
      double values[Group];
      bool all = true;
      for (int32_t k = 0; k < group && all; ++k) all = Number(list->Get(r + 2 + k), values[k]);
      if (all) {
        for (double& v : values) v *= 0.001;
        Add(static_cast<uint16_t>(first), static_cast<uint16_t>(last), values);
      }
      r += 2 + group;
    } else if (TgtPDArray* each = firstInt ? AsArray(list->Get(r + 1)) : nullptr) {
      std::vector<double> numbers;
      for (int32_t k = 0; k < each->GetLength(); ++k)
        if (double v = 0; Number(each->Get(k), v)) numbers.push_back(v * 0.001);
      int64_t cid = first;
      for (size_t k = 0; k + Group <= numbers.size(); k += Group, ++cid)
        Add(static_cast<uint16_t>(cid), static_cast<uint16_t>(cid), &numbers[k]);
      r += 2;
    } else {
      r += 1;
    }
  }
}

}  // namespace

// ---- reading ----

TgtPDCIDFont::TgtPDCIDFont(TgtPDDocument* ParentDoc, const std::string& Name, const std::string& Tag,
                           TgtPDDictionary* FontDict, TgtPDElement* ParentElement)
    : TgtPDFont(Tag, Name) {
  FParentDoc = ParentDoc;
  FParentElement = ParentElement;
  FBaseObject = FontDict;
  FAscent = 0.95;
  FDescent = -0.35;

  TgtPDArray* descendants = FontDict ? AsArray(FontDict->LookUp("DescendantFonts")) : nullptr;
  TgtPDDictionary* descendant = descendants && descendants->GetLength() > 0 ? AsDict(descendants->Get(0)) : nullptr;
  const TgtPDBaseObject* subtype = descendant ? descendant->LookUp("Subtype") : nullptr;
  if (!subtype || !subtype->IsName()) return;
  if (subtype->IsName("CIDFontType0")) FFontType = CIDType0;
  else if (subtype->IsName("CIDFontType2")) FFontType = CIDType2;
  else return;

  LoadFontDescriptor(descendant);

  TgtPDDictionary* info = AsDict(descendant->LookUp("CIDSystemInfo"));
  std::string registry, ordering;
  int64_t supplement = 0;
  if (!info || !InfoText(info->LookUp("Registry"), registry) || !InfoText(info->LookUp("Ordering"), ordering) ||
      !Integer(info->LookUp("Supplement"), supplement))
    return;
  const std::string collection = registry + "-" + ordering + "-UCS2";

  // A damaged CMap leaves the font without one: its strings then read one
  // byte at a time, as for any Type0 font that cannot be set up.
  try {
    TgtPDBaseObject* encoding = FontDict->LookUp("Encoding");
    const std::string folder = Doc() ? rtl::ToUtf8(Doc()->CMapPath()) : std::string();
    if (encoding && encoding->IsStream()) {
      FEncodingName = "Custom";
      if (TgtStream* data = static_cast<TgtPDStream*>(encoding)->GetStream())
        FCMap = TgtPDCMap::MakeCMapFromStream(*data, collection, "Custom", folder);
    } else if (encoding && encoding->IsName()) {
      FEncodingName = static_cast<TgtPDName*>(encoding)->GetValue();
      FCMap = TgtPDCMap::MakeCMap(collection, FEncodingName, folder);
    }
  } catch (const rtl::Exception&) {
    FCMap.reset();
  }
  if (!FCMap) return;

  ReadWidths(descendant);
  ReadCIDToGIDMap(descendant);
  ReadToUnicode(FontDict);
}

TgtPDCIDFont::~TgtPDCIDFont() = default;

void TgtPDCIDFont::ReadWidths(TgtPDDictionary* Descendant) {
  // Horizontal widths come from /DW and /W only; the vertical metrics have
  // their own entries, /DW2 and /W2, read below.
  if (int64_t v = 0; Integer(Descendant->LookUp("DW"), v)) FWidths.DefWidth = static_cast<double>(v) * 0.001;

  ReadMetricList<1>(AsArray(Descendant->LookUp("W")), [this](uint16_t first, uint16_t last, const double* v) {
    FWidths.Exceps.push_back({first, last, v[0]});
  });
  ReadVerticalMetrics(Descendant);
}

// /DW2 [vy w1y] (default [880 -1000]): the default vertical origin's height
// and vertical advance (negative: down the column). /W2 holds exceptions,
// "c [w1y vx vy ...]" or "cfirst clast w1y vx vy"; a CID without one has
// its vertical origin at half its horizontal width.
void TgtPDCIDFont::ReadVerticalMetrics(TgtPDDictionary* Descendant) {
  FWidths.DefVY = 0.88;
  FWidths.DefHeight = -1.0;
  if (TgtPDArray* dw2 = AsArray(Descendant->LookUp("DW2")); dw2 && dw2->GetLength() >= 2) {
    double vy = 0, w1 = 0;
    if (Number(dw2->Get(0), vy) && Number(dw2->Get(1), w1)) {
      FWidths.DefVY = vy * 0.001;
      FWidths.DefHeight = w1 * 0.001;
    }
  }

  ReadMetricList<3>(AsArray(Descendant->LookUp("W2")), [this](uint16_t first, uint16_t last, const double* v) {
    FWidths.ExcepsV.push_back({first, last, v[0], v[1], v[2]});
  });
}

void TgtPDCIDFont::ReadCIDToGIDMap(TgtPDDictionary* Descendant) {
  TgtPDBaseObject* map = Descendant->LookUp("CIDToGIDMap");
  if (!map || !map->IsStream()) return;
  auto* stream = static_cast<TgtPDStream*>(map);
  if (!stream->GetStream()) return;
  stream->Reset();
  const std::string bytes = ReadWholeStream(*stream->GetStream());
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (!FCIDToGID) FCIDToGID = std::make_unique<std::vector<uint32_t>>();
    FCIDToGID->push_back(static_cast<uint32_t>(static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1])));
  }
  FCIDToGIDFromStream = FCIDToGID != nullptr;
}

void TgtPDCIDFont::ReadToUnicode(TgtPDDictionary* FontDict) {
  TgtPDBaseObject* map = FontDict->LookUp("ToUnicode");
  if (!map || !map->IsStream()) return;
  auto* stream = static_cast<TgtPDStream*>(map);
  if (!stream->GetStream()) return;
  stream->Reset();
  rtl::MemoryStream copy(ReadWholeStream(*stream->GetStream()));
  if (copy.Size() == 0) return;
  FToUnicode = std::make_unique<TgtPDCMapParser>(&copy);
}

bool TgtPDCIDFont::HasEmbeddedProgram() { return GetEmbeddedFontStream() != nullptr; }

// The CMap's /WMode: predefined "-V" CMaps and embedded vertical ones
// write down the column as Identity-V does.
TgtWritingMode TgtPDCIDFont::WritingMode() const {
  if (FCMap) return FCMap->WMode() == 1 ? wmVertical : wmHorizontal;
  return FEncodingName == "Identity-V" ? wmVertical : wmHorizontal;
}

int64_t TgtPDCIDFont::CollectionUnicode(const std::string& Raw) const {
  if (!FCMap || !FCMap->UCSParser() || Raw.empty()) return -1;
  int32_t used = 0;
  const int64_t cid = FCMap->GetCID(Raw, 1, true, used);
  return cid < 0 ? -1 : FCMap->UCSParser()->LookUpCID(static_cast<uint16_t>(cid));
}

int32_t TgtPDCIDFont::GetNextChar(const std::string& Text, int32_t Index, int32_t& ByteCount, uint32_t& Code,
                                  std::string& GlyphName, double& Dx, double& Dy, double& Ox, double& Oy) {
  GlyphName.clear();
  Ox = Oy = 0;
  if (!FCMap) {
    Code = 0;
    Dx = Dy = 0;
    ByteCount = 1;
    return 0;
  }
  const bool program = HasEmbeddedProgram();
  // Widths belong to the CID, also where the code handed on is Unicode.
  const uint16_t cid = static_cast<uint16_t>(FCMap->GetCID(Text, Index, true, ByteCount));
  Code = cid;
  auto excepted = [&](double fallback) {
    for (const TCIDWidthExcep& e : FWidths.Exceps)
      if (e.First <= cid && cid <= e.Last) return e.Width;
    return fallback;
  };
  Dx = Dy = 0;
  if (FCMap->WMode() == 0) {
    Dx = excepted(FWidths.DefWidth);
  } else if (FCMap->WMode() == 1) {
    // Ox/Oy: from the pen (the vertical origin) to the glyph's horizontal
    // origin, that is minus the position vector.
    Dy = FWidths.DefHeight;
    Ox = -excepted(FWidths.DefWidth) / 2;
    Oy = -FWidths.DefVY;
    for (const TCIDWidthExcepV& e : FWidths.ExcepsV)
      if (e.First <= cid && cid <= e.Last) {
        Dy = e.Height;
        Ox = -e.Vx;
        Oy = -e.Vy;
        break;
      }
  }

  if ((FFontType == CIDType2 || FFontType == CIDType0COT) && FCIDToGID) {
    // A CID beyond the map has no glyph of its own: the font's .notdef.
    Code = cid < FCIDToGID->size() ? (*FCIDToGID)[cid] & 0xFFFF : 0;
  } else if (!program && (FCMap->UCSParser() || FToUnicode)) {
    // An installed face draws the character: the collection's Unicode of
    // the CID, else the ToUnicode value of the code's bytes.
    int64_t unicode = FCMap->UCSParser() ? FCMap->UCSParser()->LookUpCID(cid) : -1;
    if (unicode < 0 && FToUnicode && Index >= 1 && static_cast<size_t>(Index) <= Text.size()) {
      uint32_t raw = 0;
      for (int32_t k = 0; k < ByteCount && static_cast<size_t>(Index + k) <= Text.size(); ++k)
        raw = raw << 8 | static_cast<uint8_t>(Text[static_cast<size_t>(Index + k) - 1]);
      unicode = FToUnicode->LookUpCID(raw);
    }
    Code = static_cast<uint32_t>(unicode);
  }
  return 1;
}

double TgtPDCIDFont::GetCharWidth(uint32_t CID) const {
  if (!FCMap || FCMap->WMode() != 0) return 0;
  for (const TCIDWidthExcep& e : FWidths.Exceps)
    if (e.First <= CID && CID <= e.Last) return e.Width;
  return FWidths.DefWidth;
}

// ---- writing ----

TgtPDCIDFont::TgtPDCIDFont(TgtPDDocument* ParentDoc, const TgtFont& Font, TgtPDElement* ParentElement)
    : TgtPDFont(std::string(), std::string()) {
  const graphics::Font vcl = Font.ToGraphicsFont();
  FParentDoc = ParentDoc;
  FParentElement = ParentElement;
  FIsChanged = false;
  FFontType = TrueType;
  FCIDToGID = std::make_unique<std::vector<uint32_t>>();
  if (!Font.FileName().empty()) {
    rtl::MemoryStream program;
    program.LoadFromFile(Font.FileName());
    SetEmbeddedFontStream(program);
  } else if (Font.Stream()) {
    SetEmbeddedFontStream(*Font.Stream());
  }
  static constexpr const char* kEncodings[] = {"WinAnsiEncoding", "MacRomanEncoding", "MacExpertEncoding",
                                               "StandardEncoding", "PDFDocEncoding"};
  const uint8_t encoding = Font.Encoding() & 0x7F;
  if (encoding < 5) FFontEncoding = kEncodings[encoding];

  if (std::find(StandardFontNames.begin(), StandardFontNames.end(), Font.Name()) != StandardFontNames.end()) {
    const auto metrics = TgtBuiltInFont::MakeBuiltInFont(Font.Name());
    FName = Font.Name();
    FFlags = TgtPD8bitFont::GetGDIFontFlags(vcl);
    TakeBuiltInMetrics(*metrics);
    return;
  }
  TakeProcessorMetrics(vcl);
}

int32_t TgtPDCIDFont::PixelsToPoints(int32_t Pixels) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(Pixels) / 96.0 * 72.0));
}

TgtPDDictionary* TgtPDCIDFont::Descendant() const {
  TgtPDDictionary* dict = AsDict(FBaseObject);
  TgtPDArray* list = dict ? AsArray(dict->LookUp("DescendantFonts")) : nullptr;
  return list && list->GetLength() > 0 ? AsDict(list->Get(0)) : nullptr;
}

void TgtPDCIDFont::CreateFontDict() {
  if (FBaseObject || !Doc() || !Doc()->BaseDoc()) return;
  TgtPDDocument& doc = *Doc();
  TgtPDBaseDoc* base = doc.BaseDoc();
  auto dict = std::make_unique<TgtPDDictionary>(NextObjectNumber(doc), 0, base);
  TgtPDDictionary* type0 = dict.get();
  FBaseObject = type0;
  base->AddToCollection(std::move(dict));
  type0->Add("Type", NameObj("Font"));
  type0->Add("Subtype", NameObj("Type0"));
  if (!FTag.empty()) type0->Add("Name", NameObj(FTag));
  type0->Add("BaseFont", NameObj(FName));
  type0->Add("Encoding", NameObj("Identity-H"));
  auto descendants = std::make_unique<TgtPDArray>(base);
  descendants->Add(Ref(WriteDescendentDict()));
  type0->Add("DescendantFonts", std::move(descendants));
  FToUnicodeObjNum = StoreStream(doc, -1, std::string());
  type0->Add("ToUnicode", Ref(FToUnicodeObjNum));
}

int32_t TgtPDCIDFont::WriteDescendentDict() {
  TgtPDDocument& doc = *Doc();
  TgtPDBaseDoc* base = doc.BaseDoc();
  auto dict = std::make_unique<TgtPDDictionary>(NextObjectNumber(doc), 0, base);
  const int32_t number = dict->GetObjNumber();
  dict->Add("Type", NameObj("Font"));
  dict->Add("Subtype", NameObj("CIDFontType2"));
  dict->Add("BaseFont", NameObj(FName));
  dict->Add("W", std::make_unique<TgtPDArray>(base));
  dict->Add("DW", Int(3240));
  dict->Add("CIDToGIDMap", NameObj("Identity"));
  auto info = std::make_unique<TgtPDDictionary>(base);
  info->Add("Registry", std::make_unique<TgtPDString>("Adobe", false));
  info->Add("Ordering", std::make_unique<TgtPDString>("Identity", false));
  info->Add("Supplement", Int(0));
  dict->Add("CIDSystemInfo", std::move(info));
  TgtPDDictionary* descendant = dict.get();
  base->AddToCollection(std::move(dict));
  descendant->Add("FontDescriptor", Ref(WriteFontDescriptor()));
  return number;
}

int32_t TgtPDCIDFont::WriteFontDescriptor() {
  TgtPDDocument& doc = *Doc();
  TgtPDBaseDoc* base = doc.BaseDoc();
  auto desc = std::make_unique<TgtPDDictionary>(NextObjectNumber(doc), 0, base);
  FDescriptorObjNum = desc->GetObjNumber();
  desc->Add("Type", NameObj("FontDescriptor"));
  desc->Add("FontName", NameObj(FName));
  desc->Add("Flags", Int(FFlags));
  desc->Add("Ascent", Real(FAscent));
  desc->Add("Descent", Real(FDescent));
  desc->Add("MissingWidth", Int(FMissingWidth));
  desc->Add("StemV", Real(FStemV));
  desc->Add("ItalicAngle", Int(FItalicAngle));
  auto box = std::make_unique<TgtPDArray>(base);
  for (double v : {FFontBox->Left(), FFontBox->Top(), FFontBox->Right(), FFontBox->Bottom()}) box->Add(Real(v));
  desc->Add("FontBBox", std::move(box));
  base->AddToCollection(std::move(desc));
  return FDescriptorObjNum;
}

void TgtPDCIDFont::ProcessUniscribe(const std::u16string& Text, const graphics::Font& VclFont,
                                    const TgtGlyphInfoList& GlyphList) {
  // A glyph list read from a CIDToGIDMap stream maps CIDs of the file:
  // glyph ids of a shaping face cannot join it.
  if (GlyphList.empty() || FCIDToGIDFromStream) return;
  if (!FCIDToGID) FCIDToGID = std::make_unique<std::vector<uint32_t>>();
  if (!FUsedWidthList) FUsedWidthList = std::make_unique<std::vector<int32_t>>();
  if (!FUsedCharCodeList) FUsedCharCodeList = std::make_unique<std::vector<int32_t>>();
  if (!FShapingFont) {
    // The face whose glyph ids these are, embedded when the font is written.
    const std::u16string& face = GlyphList.front().FontName();
    FShapingFont = std::make_unique<graphics::Font>(VclFont);
    if (!face.empty() && face != VclFont.Name()) {
      graphics::Font fallback;
      fallback.SetPixelsPerInch(VclFont.PixelsPerInch());
      fallback.SetHeight(VclFont.Height());
      fallback.SetCharset(VclFont.Charset());
      fallback.SetName(face);
      *FShapingFont = fallback;
    }
  }
  for (size_t i = 0; i < GlyphList.size(); ++i) {
    const uint32_t id = GlyphList[i].ID();
    if (std::find(FCIDToGID->begin(), FCIDToGID->end(), id) != FCIDToGID->end()) continue;
    FCIDToGID->push_back(id);
    const int32_t w = PixelsToPoints(GlyphList[i].AdvWidth());
    FWidths.Exceps.push_back({static_cast<uint16_t>(id), static_cast<uint16_t>(id), w * 0.001});
    FUsedWidthList->push_back(w);
    // A glyph beyond the text (a run that shaped into more glyphs than
    // characters) has no character of its own.
    FUsedCharCodeList->push_back(i < Text.size() ? Text[i] : 0xFFFD);
  }
}

void TgtPDCIDFont::ProcessUniscribe(const std::u16string& Text, const graphics::Font& VclFont,
                                    const TgtGlyphInfoList& GlyphList, const std::vector<std::u16string>& GlyphTexts) {
  if (GlyphTexts.size() != GlyphList.size()) return ProcessUniscribe(Text, VclFont, GlyphList);
  const size_t before = FUsedCharCodeList ? FUsedCharCodeList->size() : 0;
  // The glyphs stand for one code unit each here; the texts replace them.
  std::u16string firsts;
  for (const std::u16string& t : GlyphTexts) firsts += t.empty() ? u'\0' : t.front();
  ProcessUniscribe(firsts, VclFont, GlyphList);
  if (!FUsedCharCodeList) return;
  for (size_t i = before; i < FUsedCharCodeList->size() && i < FCIDToGID->size(); ++i) {
    const uint32_t id = (*FCIDToGID)[i];
    for (size_t k = 0; k < GlyphList.size(); ++k)
      if (GlyphList[k].ID() == id && GlyphTexts[k].size() != 1) {
        FGlyphTexts[id] = GlyphTexts[k];
        break;
      }
  }
}

void TgtPDCIDFont::FreeUnicribeList() {
  FUsedWidthList.reset();
  FUsedCharCodeList.reset();
}

void TgtPDCIDFont::Update() {
  TgtPDFont::Update();
  UpdateCIDFontDict();
}

std::string TgtPDCIDFont::WriteToUnicodeCMap() {
  if (!FCIDToGID || !FUsedWidthList || !FUsedCharCodeList) return {};
  auto& ids = *FCIDToGID;
  auto& widths = *FUsedWidthList;
  auto& codes = *FUsedCharCodeList;
  const size_t n = std::min({ids.size(), widths.size(), codes.size()});
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (ids[j] < ids[i]) {
        std::swap(ids[i], ids[j]);
        std::swap(widths[i], widths[j]);
        std::swap(codes[i], codes[j]);
      }
  uint32_t lowest = 0xFFFF, highest = 0;
  for (size_t i = 0; i < n; ++i) {
    lowest = std::min(lowest, ids[i]);
    highest = std::max(highest, ids[i]);
  }
  std::string t;
  for (const char* line : {"/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap",
                           "/CIDSystemInfo <</Registry (Adobe)/Ordering (UCS)/Supplement 0>> def",
                           "/CMapName /Adobe-Identity-UCS def", "/CMapType 2 def", "1 begincodespacerange"})
    t += std::string(line) + "\r\n";
  t += "<" + Hex4(lowest) + "><" + Hex4(highest) + ">\r\n";
  t += "endcodespacerange\r\n";
  std::string ranges;
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) {
    std::string target;
    if (auto text = FGlyphTexts.find(ids[i]); text != FGlyphTexts.end()) {
      for (char16_t c : text->second) target += Hex4(c);
    } else {
      target = Hex4(static_cast<uint16_t>(codes[i]));
    }
    if (target.empty()) continue;  // a glyph that stands for no character
    ranges += "<" + Hex4(ids[i]) + "><" + Hex4(ids[i]) + "><" + target + ">\r\n";
    ++count;
  }
  t += std::to_string(count) + " beginbfrange\r\n" + ranges;
  for (const char* line : {"endbfrange", "endcmap", "CMapName currentdict /CMap defineresource pop", "end end"})
    t += std::string(line) + "\r\n";
  return t;
}

void TgtPDCIDFont::WriteWidthsArray() {
  TgtPDDictionary* descendant = Descendant();
  TgtPDArray* w = descendant ? AsArray(descendant->LookUp("W")) : nullptr;
  if (!w || !FCIDToGID || !FUsedWidthList) return;
  const size_t n = std::min(FCIDToGID->size(), FUsedWidthList->size());
  TgtPDArray* inner = nullptr;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t id = (*FCIDToGID)[i];
    if (!inner || i == 0 || id != (*FCIDToGID)[i - 1] + 1) {
      w->Add(Int(id));
      auto next = std::make_unique<TgtPDArray>(w->GetParentDoc());
      inner = next.get();
      w->Add(std::move(next));
    }
    inner->Add(Int((*FUsedWidthList)[i]));
  }
  descendant->SetIsChanged(true);
}

void TgtPDCIDFont::UpdateCIDFontDict() {
  if (!FCIDToGID || !FUsedCharCodeList || !Doc() || !Doc()->BaseDoc()) return;
  const std::string text = WriteToUnicodeCMap();
  if (TgtPDDictionary* type0 = AsDict(FBaseObject)) {
    const TgtPDBaseObject* stored = type0->LookupRefObj("ToUnicode");
    const int32_t number = stored && stored->IsIndirectRef() ? stored->GetObjNumber() : FToUnicodeObjNum;
    const int32_t written = StoreStream(*Doc(), number, text);
    if (written != number) type0->SetKeyValue("ToUnicode", Ref(written));
    if (auto* s = static_cast<TgtPDStream*>(Doc()->BaseDoc()->GetObject(written)); s && s->GetStream()) s->Reset();
  }
  WriteWidthsArray();
  EmbedProgram();
}

void TgtPDCIDFont::EmbedProgram() {
  TgtPDDictionary* descendant = Descendant();
  TgtPDDictionary* descriptor = descendant ? AsDict(descendant->LookUp("FontDescriptor")) : nullptr;
  if (!descriptor || !FShapingFont || !FCIDToGID || FCIDToGID->empty()) return;
  int32_t error = 0;
  TgtFontProcessor face(*FShapingFont, error);
  rtl::MemoryStream* data = error == kFPOk ? face.FontStream() : nullptr;
  if (!data) return;
  std::string program = data->Bytes();
  if (program.compare(0, 4, "ttcf") == 0) {
    // /FontFile2 holds one font: the member the face was opened at.
    std::string member = gdi::ExtractCollectionMember(program, static_cast<uint32_t>(face.FaceIndex()));
    if (!member.empty()) program = std::move(member);
  }
  // Glyph ids stay valid in the subset, so /CIDToGIDMap /Identity holds.
  std::set<uint16_t> used;
  for (uint32_t id : *FCIDToGID) used.insert(static_cast<uint16_t>(id));
  std::string subset = gdi::BuildTrueTypeSubset(program, 0, used);
  if (!subset.empty()) program = std::move(subset);
  const TgtPDBaseObject* stored = descriptor->LookupRefObj("FontFile2");
  const int32_t number = stored && stored->IsIndirectRef() ? stored->GetObjNumber() : -1;
  const int64_t length = static_cast<int64_t>(program.size());
  const int32_t written = StoreStream(*Doc(), number, std::move(program), {{"Length1", length}});
  if (written != number) descriptor->SetKeyValue("FontFile2", Ref(written));
}

}  // namespace pdf
