#include "pdf/fonts/pd_8bit_font.h"

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>

#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/fonts/builtin_font.h"
#include "pdf/fonts/font_program_cache.h"
#include "pdf/fonts/programs/cff_handler.h"
#include "pdf/fonts/programs/type1_handler.h"
#include "pdf/pages/new_object.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/truetype.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<uint8_t>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<uint8_t>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

bool Number(const TgtPDBaseObject* o, double& value) {
  if (!o) return false;
  if (o->IsInteger()) value = static_cast<double>(static_cast<const TgtPDInteger*>(o)->GetValue());
  else if (o->IsReal()) value = static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue());
  else return false;
  return true;
}

bool Integer(const TgtPDBaseObject* o, int64_t& value) {
  if (!o || !o->IsInteger()) return false;
  value = static_cast<const TgtPDInteger*>(o)->GetValue();
  return true;
}

void Assign(std::array<std::string, 256>& target, const TgtEncodingVector& source) {
  for (size_t i = 0; i < 256; ++i) target[i] = std::string(source[i]);
}

// The first standard font map entry either of whose names equals the name.
const TgtStdFontMapEntry* FindAlias(const std::string& name) {
  for (const auto& e : StdFontMap)
    if (e.AlternateName == name || e.ProperName == name) return &e;
  return nullptr;
}

// The substitute standard face for a font without widths, by its flags.
std::string_view SubstituteFace(bool fixed, bool serif, bool bold, bool italic) {
  static constexpr std::string_view kFaces[3][4] = {
      {"Courier", "Courier-Oblique", "Courier-Bold", "Courier-BoldOblique"},
      {"Times-Roman", "Times-Italic", "Times-Bold", "Times-BoldItalic"},
      {"Helvetica", "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique"}};
  const int family = fixed ? 0 : serif ? 1 : 2;
  return kFaces[family][(bold ? 2 : 0) + (italic ? 1 : 0)];
}

// The encoding vector a writing font's /Encoding name stands for; nullptr
// for names without one.
const TgtEncodingVector* WrittenEncoding(const std::string& name) {
  if (name == "WinAnsiEncoding") return &WinAnsiEncoding;
  if (name == "MacRomanEncoding") return &MacRomanEncoding;
  if (name == "MacExpertEncoding") return &MacExpertEncoding;
  if (name == "StandardEncoding") return &StandardEncoding;
  return nullptr;
}

const char* SubtypeName(TgtPDFontType kind) {
  switch (kind) {
    case Type1: return "Type1";
    case Type1C: return "Type1C";
    case Type1COT: return "Type1COT";
    case Type3: return "Type3";
    case TrueType: return "TrueType";
    case TrueTypeOT: return "TrueTypeOT";
    case CIDType0: return "CIDFontType0";
    case CIDType0C: return "CIDFontType0C";
    case CIDType2: return "CIDFontType2";
    default: return "";
  }
}

std::unique_ptr<TgtPDReal> Real(double v) { return std::make_unique<TgtPDReal>(v); }
std::unique_ptr<TgtPDInteger> Int(int64_t v) { return std::make_unique<TgtPDInteger>(v); }
std::unique_ptr<TgtPDName> NameObj(std::string_view v) { return std::make_unique<TgtPDName>(v); }

}  // namespace

std::string TgtPD8bitFont::ReadingName(const std::string& BaseFont) {
  const TgtStdFontMapEntry* alias = FindAlias(Trimmed(BaseFont));
  return alias ? std::string(alias->AlternateName) : BaseFont;
}

TgtPD8bitFont::TgtPD8bitFont(TgtPDDocument* ParentDoc, TgtPDFontType FontType, const std::string& Name,
                             const std::string& Tag, TgtPDDictionary* FontDict, TgtPDElement* ParentElement)
    : TgtPDFont(Tag, Name) {
  FParentDoc = ParentDoc;
  FParentElement = ParentElement;
  FBaseObject = FontDict;
  FBaseFont = "Arial Unicode MS";
  FFontType = FontType;

  std::string lookupName = Trimmed(Name);
  if (const TgtStdFontMapEntry* alias = FindAlias(lookupName)) {
    lookupName = std::string(alias->ProperName);
    FName = FBaseFont = std::string(alias->AlternateName);
  }
  std::unique_ptr<TgtBuiltInFont> metrics = TgtBuiltInFont::MakeBuiltInFont(lookupName);
  auto standardMetrics = [&] {
    FAscent = metrics->Ascent() * 0.001;
    FDescent = metrics->Descent() * 0.001;
    const TgtBuiltInFontBBox& b = metrics->BBox();
    FFontBox = std::make_unique<TgtPDRect>(b.Left * 0.001, b.Top * 0.001, b.Right * 0.001, b.Bottom * 0.001);
  };
  if (metrics) {
    standardMetrics();
  } else {
    FAscent = 0.95;
    FDescent = -0.35;
    FFontBox = std::make_unique<TgtPDRect>();
  }

  LoadFontDescriptor(FontDict);

  if (!FEmbeddedFontName.empty() && !HasFontFileRef() && (FFontType == TrueType || FEmbeddingType == 0)) {
    std::string style;
    for (char c : FEmbeddedFontName)
      if (c != ',' && c != '+' && c != '-') style += c;
    for (std::string_view part : {"PS", "MT"})
      if (size_t at = style.find(part); at != std::string::npos) style.erase(at, part.size());
    FIsBold = Contains(style, "Bold");
    FIsItalic = Contains(style, "Italic");
  }
  if (metrics && HasFontFileRef()) standardMetrics();

  if (!metrics || FFontType == Type3) {
    FFontMatrix = std::make_unique<TgtPDMatrix>(FontDict ? FontDict->LookUp("FontMatrix") : nullptr);
  }
  ReadEncoding(FontDict, metrics.get());
  ReadWidths(FontDict, metrics.get());
  ReadToUnicode(FontDict);
}

TgtPD8bitFont::~TgtPD8bitFont() = default;

std::string TgtPD8bitFont::ProgramCleartext() {
  if (FEmbeddedFontStream) return FEmbeddedFontStream->Bytes();
  // Pages rebuild their fonts: decoding only up to "eexec" keeps the
  // whole program's inflation for the one reader that draws with it.
  TgtPDBaseObject* program = Doc() && Doc()->BaseDoc() ? Doc()->BaseDoc()->GetObject(FEmbededFontObjNum) : nullptr;
  if (!program || !program->IsStream()) return {};
  auto* stream = static_cast<TgtPDStream*>(program);
  TgtStream* data = stream->GetStream();
  if (!data) return {};
  constexpr size_t kChunk = 16384, kLimit = size_t{4} << 20;
  std::string out;
  stream->Reset();
  while (out.size() < kLimit) {
    const size_t at = out.size();
    out.resize(at + kChunk);
    const uint32_t got = data->Read(reinterpret_cast<uint8_t*>(out.data() + at), kChunk);
    out.resize(at + got);
    if (got < kChunk || out.find("eexec", at >= 5 ? at - 5 : 0) != std::string::npos) break;
  }
  stream->Reset();
  ReleaseDecodeBuffers(data);
  return out;
}

TgtFontProgramCache* TgtFontProgramCache::Of(TgtPDDocument* Doc) {
  if (!Doc) return nullptr;
  auto* cache = dynamic_cast<TgtFontProgramCache*>(Doc->TextGlyphCache());
  if (!cache) {
    auto made = std::make_unique<TgtFontProgramCache>();
    cache = made.get();
    Doc->SetTextGlyphCache(std::move(made));
  }
  return cache;
}

uint32_t TgtPD8bitFont::UnicodeOfCode(uint8_t Code, bool Zapf) {
  if (Zapf != FUnicodeOfCodeZapf) {
    FUnicodeKnown.fill(false);
    FUnicodeOfCodeZapf = Zapf;
  }
  if (!FUnicodeKnown[Code]) {
    FUnicodeOfCode[Code] = GlyphNameToUnicode(FEncoding[Code], Zapf);
    FUnicodeKnown[Code] = true;
  }
  return FUnicodeOfCode[Code];
}

void TgtPD8bitFont::ReadEncoding(TgtPDDictionary* FontDict, const TgtBuiltInFont* metrics) {
  FUnicodeKnown.fill(false);
  if (metrics) {
    FEncoding = metrics->FDefaultBaseEnc;
    FEncodingName = metrics->EncodingName();
  }
  FHasEncoding = FHasDifferences = FUsesMacRomanEnc = false;
  std::array<std::string, 256> base{};
  bool found = false;
  const bool zapf = Contains(FName, "ZapfDingbats");
  TgtPDBaseObject* encoding = FontDict ? FontDict->LookUp("Encoding") : nullptr;
  if (zapf) {
    Assign(base, ZapfDingbatsEncoding);
    FEncodingName = "WinAnsiEncoding";
    FHasEncoding = found = true;
  } else if (encoding) {
    const TgtPDBaseObject* name = encoding;
    if (encoding->IsDict()) name = static_cast<TgtPDDictionary*>(encoding)->LookUp("BaseEncoding");
    const TgtEncodingVector* vector = nullptr;
    const char* vectorName = nullptr;
    if (name && name->IsName("MacRomanEncoding")) {
      vector = &MacRomanEncoding, vectorName = "MacRomanEncoding";
      FUsesMacRomanEnc = true;
    } else if (name && name->IsName("MacExpertEncoding")) {
      vector = &MacExpertEncoding, vectorName = "MacExpertEncoding";
    } else if (name && name->IsName("WinAnsiEncoding")) {
      vector = &WinAnsiEncoding, vectorName = "WinAnsiEncoding";
    }
    if (vector) {
      Assign(base, *vector);
      FEncodingName = vectorName;
      FHasEncoding = found = true;
    }
  }
  // A program's own entries over StandardEncoding (nonsymbolic fonts) or
  // over nothing (symbolic ones); the names it gives are never empty.
  auto useBuiltIn = [&](const TgtFontProgramCache::BuiltInEncoding& read) {
    if (!read.found) return;
    std::array<std::string, 256> builtIn{};
    if (!IsSymbolic()) Assign(builtIn, StandardEncoding);
    for (size_t c = 0; c < 256; ++c)
      if (!read.names[c].empty()) builtIn[c] = read.names[c];
    base = std::move(builtIn);
    if (!IsSymbolic()) FEncodingName = "StandardEncoding";
    found = true;
  };
  // An embedded Type 1 program without a named base encoding brings its
  // own: TeX fonts put ligatures, bullets and Greek letters at codes no
  // standard encoding names.
  if (!found && !zapf && FFontType == Type1 && HasFontFileRef()) {
    try {
      // A program object's array is read once per document (not for a
      // program held in memory, which has no object of its own).
      TgtFontProgramCache* cache = FEmbeddedFontStream ? nullptr : TgtFontProgramCache::Of(Doc());
      const TgtFontProgramCache::BuiltInEncoding* read = cache ? cache->FindBuiltInEncoding(FEmbededFontObjNum, false) : nullptr;
      TgtFontProgramCache::BuiltInEncoding fresh;
      if (!read) {
        const std::string start = ProgramCleartext();
        const std::string_view bytes = start;
        const bool type1 = bytes.starts_with("%!") || bytes.starts_with("\x80\x01");
        fresh.found = type1 && TgtType1PFBHandler::ReadBuiltInEncoding(bytes, fresh.names);
        read = cache ? &cache->AddBuiltInEncoding(FEmbededFontObjNum, false, std::move(fresh)) : &fresh;
      }
      useBuiltIn(*read);
    } catch (const std::exception&) {
      // A program that cannot be read leaves the encoding as without one;
      // drawing reports the program itself.
    }
  }
  // A bare CFF program with an encoding of its own (not the standard one)
  // likewise; it has no cleartext, so the program is parsed whole.
  if (!found && !zapf && FFontType == Type1C && HasFontFileRef()) {
    try {
      TgtFontProgramCache* cache = FEmbeddedFontStream ? nullptr : TgtFontProgramCache::Of(Doc());
      const TgtFontProgramCache::BuiltInEncoding* read = cache ? cache->FindBuiltInEncoding(FEmbededFontObjNum, true) : nullptr;
      TgtFontProgramCache::BuiltInEncoding fresh;
      if (!read) {
        rtl::MemoryStream* program = GetEmbeddedFontStream();
        TgtType1CFFHandler cff;
        if (program && cff.Check(program) && !cff.IsCID() && !cff.Layouts().empty() &&
            dynamic_cast<const TgtCFFEmbeddedEncoding*>(cff.Layouts().front()->FCFFEncoding.get())) {
          for (int32_t code = 0; code < 256; ++code) {
            const std::u16string name = cff.GlyphNameOfCode(code);
            if (!name.empty() && name != u".notdef") fresh.names[static_cast<size_t>(code)] = rtl::ToUtf8(name);
          }
          fresh.found = true;
        }
        if (program) program->SetPosition(0);
        read = cache ? &cache->AddBuiltInEncoding(FEmbededFontObjNum, true, std::move(fresh)) : &fresh;
      }
      useBuiltIn(*read);
    } catch (const std::exception&) {
    }
  }
  if (!found) {
    if (!metrics || HasFontFileRef()) {
      if (FFontType == TrueType) {
        Assign(base, WinAnsiEncoding);
        FEncodingName = "WinAnsiEncoding";
      } else if (!IsSymbolic()) {
        Assign(base, StandardEncoding);
        FEncodingName = "StandardEncoding";
      }
    } else {
      base = metrics->FDefaultBaseEnc;
      FEncodingName = metrics->EncodingName();
      FHasEncoding = true;
    }
  }
  FEncoding = base;

  if (!encoding || !encoding->IsDict()) return;
  TgtPDBaseObject* differences = static_cast<TgtPDDictionary*>(encoding)->LookUp("Differences");
  if (!differences || !differences->IsArray()) return;
  FHasEncoding = FHasDifferences = true;
  if (zapf) Assign(FEncoding, ZapfDingbatsEncoding);
  FBaseEncoding = FEncodingName;
  FEncodingName = "CustomEncoding";
  const auto* list = static_cast<TgtPDArray*>(differences);
  int64_t code = 0;
  for (int32_t i = 0; i < list->GetLength(); ++i) {
    const TgtPDBaseObject* e = list->Get(i);
    int64_t value = 0;
    if (Integer(e, value)) {
      code = value;
    } else if (e && e->IsName()) {
      if (code >= 0 && code <= 255) FEncoding[static_cast<size_t>(code)] = static_cast<const TgtPDName*>(e)->GetValue();
      if (code < INT64_MAX) ++code;
    }
  }
}

void TgtPD8bitFont::ReadWidths(TgtPDDictionary* FontDict, const TgtBuiltInFont* Metrics) {
  FWidths.fill(FMissingWidth * 0.001);
  int64_t first = 0, last = 0;
  if (FontDict && Integer(FontDict->LookUp("FirstChar"), first) && (first < 0 || first > 255)) first = 0;
  if (FontDict && Integer(FontDict->LookUp("LastChar"), last) && (last < 0 || last > 255)) last = 255;
  const double scale = FFontType == Type3 ? 1 : 0.001;
  const TgtPDBaseObject* widths = FontDict ? FontDict->LookUp("Widths") : nullptr;
  auto fromMetrics = [&](const TgtBuiltInFont& m) {
    for (size_t c = 0; c < 256; ++c) FWidths[c] = m.GetWidth(FEncoding[c]) * 0.001;
  };
  if (widths && widths->IsArray()) {
    const auto* list = static_cast<const TgtPDArray*>(widths);
    FFlags |= 1;
    if (list->GetLength() < last - first + 1) last = first + list->GetLength() - 1;
    for (int64_t i = 0; i <= last - first; ++i) {
      double v = 0;
      if (!Number(list->Get(static_cast<int32_t>(i)), v)) continue;
      const size_t code = static_cast<size_t>(first + i);
      FWidths[code] = v * scale;
      if (FWidths[code] != FWidths[static_cast<size_t>(first)]) FFlags &= ~1;
    }
  } else if (Metrics) {
    fromMetrics(*Metrics);
  } else {
    const auto substitute =
        TgtBuiltInFont::MakeBuiltInFont(SubstituteFace(IsFixedWidth(), IsSerif(), IsBold(), IsItalic()));
    fromMetrics(*substitute);
  }
}

void TgtPD8bitFont::ReadToUnicode(TgtPDDictionary* FontDict) {
  TgtPDBaseObject* map = FontDict ? FontDict->LookUp("ToUnicode") : nullptr;
  if (!map || !map->IsStream()) return;
  auto* stream = static_cast<TgtPDStream*>(map);
  if (!stream->GetStream()) return;
  stream->Reset();
  rtl::MemoryStream copy(ReadWholeStream(*stream->GetStream()));
  if (copy.Size() == 0) return;
  FToUnicode = std::make_unique<TgtPDCMapParser>(&copy);
}

std::unique_ptr<TgtPD8bitFont> TgtPD8bitFont::Clone() const {
  return std::make_unique<TgtPD8bitFont>(Doc(), FFontType, FOrginalName, FTag,
                                         FBaseObject && FBaseObject->IsDict()
                                             ? static_cast<TgtPDDictionary*>(FBaseObject)
                                             : nullptr,
                                         FParentElement);
}

const std::string& TgtPD8bitFont::GetGlyphName(uint32_t Code) const {
  static const std::string kNone;
  return Code < 256 ? FEncoding[Code] : kNone;
}

int32_t TgtPD8bitFont::GetNextChar(const std::string& Text, int32_t Index, int32_t& ByteCount, uint32_t& Code,
                                   std::string& GlyphName, double& Dx, double& Dy, double& Ox, double& Oy) {
  Code = 0;
  GlyphName.clear();
  Dx = Dy = Ox = Oy = 0;
  ByteCount = 0;
  if (Index < 1 || static_cast<size_t>(Index) > Text.size()) return 0;
  const uint8_t b = static_cast<uint8_t>(Text[static_cast<size_t>(Index) - 1]);
  const bool symbolName = Contains(FName, "Symbol");
  const bool zapf = Contains(FName, "ZapfDingbats");
  if (FFontType == Type1 || FFontType == Type1C || FFontType == Type1COT || FFontType == Type3) {
    bool done = false;
    if (!IsSymbolic() || !FEncoding[b].empty()) {
      GlyphName = FEncoding[b];
    } else {
      Code = b;
      done = b != 0;
    }
    if (!done) {
      Code = !symbolName || FHasDifferences ? UnicodeOfCode(b, zapf) : b;
      if (symbolName && !HasFontFileRef()) {
        const uint8_t symbol = UnicodeToSymbolCode(static_cast<uint16_t>(Code));
        Code = symbol ? symbol : b;
      }
    }
  } else if (FFontType == TrueType && FHasEncoding && FHasDifferences && !IsSymbolic()) {
    Code = UnicodeOfCode(b, zapf);
  } else if (FHasEncoding && !IsSymbolic() && !symbolName && FEmbeddingType == 0) {
    Code = UnicodeOfCode(b, zapf);
  } else {
    Code = b;
  }
  Dx = FWidths[b];
  ByteCount = 1;
  return 1;
}

// ---- writing ----

TgtPD8bitFont::TgtPD8bitFont(TgtPDDocument* ParentDoc, const TgtFont& Font, TgtPDElement* ParentElement)
    : TgtPDFont(std::string(), std::string()) {
  const graphics::Font vcl = Font.ToGraphicsFont();
  FParentDoc = ParentDoc;
  FParentElement = ParentElement;
  FIsChanged = false;
  FFontType = TrueType;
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

  bool standard = false;
  for (std::string_view n : StandardFontNames) standard = standard || n == Font.Name();
  if (standard) {
    const auto metrics = TgtBuiltInFont::MakeBuiltInFont(Font.Name());
    FName = Font.Name();
    FFlags = GetGDIFontFlags(vcl);
    // The widths follow the encoding the dictionary names, so that every
    // code measures as a viewer draws it; Symbol and ZapfDingbats keep
    // their own encoding, which a viewer uses for a symbolic font.
    const TgtEncodingVector* written = WrittenEncoding(FFontEncoding);
    if (!written || metrics->EncodingName() != EncodingNames[0]) written = &metrics->DefaultEncoding();
    Assign(FEncoding, *written);
    TakeBuiltInMetrics(*metrics);
    const std::array<double, 256>& widths = metrics->CodeWidths(*written);
    for (size_t c = 0; c < 256; ++c) FCharWidths[c] = std::max(0.0, widths[c]);
    return;
  }
  if (!TakeProcessorMetrics(vcl)) return;
  const auto& widths = FFontProcObj->GlyphWidths();
  for (size_t c = 0; c < 256 && c < widths.size(); ++c) FCharWidths[c] = widths[c];
}

double TgtPD8bitFont::GetPDFCharSpacing(const std::string& Text, const graphics::Font& VclFont) {
  if (Text.empty()) return 0;
  double sum = 0;
  for (char c : Text) sum += FCharWidths[static_cast<uint8_t>(c)];
  const double d = GetWidth(Text, VclFont) - sum * VclFont.Size() / 1000;
  if (std::fabs(d) < 0.0001) return 0;
  return d / static_cast<double>(Text.size());
}

int32_t TgtPD8bitFont::GetGDIFontFlags(const graphics::Font& VclFont) {
  gdi::LogFont lf;
  if (VclFont.Name() == u"Symbol") {
    TgtTextSize w;
    GetTextExtent("W", VclFont, w);
    lf.lfHeight = VclFont.Height();
    lf.lfWidth = w.cx;
    lf.lfWeight = gdi::FW_NORMAL;
    lf.lfCharSet = gdi::SYMBOL_CHARSET;
    lf.lfOutPrecision = gdi::OUT_TT_ONLY_PRECIS;
    lf.SetFaceName(u"Symbol");
  } else {
    lf = gdi::LogFontFromFont(VclFont);
  }
  // The flags are those of the face the logical font resolves to, and the
  // installed faces are scanned once per run: a text drawn on every page
  // asks for the same font each time, so each logical font is measured once.
  static_assert(std::has_unique_object_representations_v<gdi::LogFont>);
  const std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
  static std::mutex lock;
  static std::map<std::string, int32_t> known;
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (auto it = known.find(key); it != known.end()) return it->second;
  }
  gdi::HDC dc = gdi::GetDC();
  const int oldMode = gdi::SetMapMode(dc, gdi::MM_TEXT);
  gdi::HFONT font = gdi::CreateFontIndirect(lf);
  gdi::HFONT old = gdi::SelectObject(dc, font);
  gdi::TextMetricW tm;
  int32_t flags = 0;
  const bool measured = gdi::GetTextMetricsW(dc, tm);
  if (measured) {
    if (!(tm.tmPitchAndFamily & gdi::TMPF_FIXED_PITCH)) flags += 1;
    if (tm.tmPitchAndFamily & 0x10) flags += 2;
    if (tm.tmCharSet == gdi::SYMBOL_CHARSET) flags += 4;
    if (tm.tmPitchAndFamily & 0x40) flags += 8;
    if (tm.tmCharSet != gdi::SYMBOL_CHARSET) flags += 32;
    if (tm.tmItalic) flags += 64;
  }
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(font);
  if (oldMode) gdi::SetMapMode(dc, oldMode);
  gdi::ReleaseDC(dc);
  if (measured) {
    const std::lock_guard<std::mutex> hold(lock);
    known.emplace(key, flags);
  }
  return flags;
}

void TgtPD8bitFont::CreateFontDict() {
  if (FBaseObject || !Doc() || !Doc()->BaseDoc()) return;
  TgtPDDocument& doc = *Doc();
  TgtPDBaseDoc* base = doc.BaseDoc();

  auto descriptor = std::make_unique<TgtPDDictionary>(NextObjectNumber(doc), 0, base);
  TgtPDDictionary* desc = descriptor.get();
  desc->Add("Type", NameObj("FontDescriptor"));
  desc->Add("FontName", NameObj(FName));
  desc->Add("Flags", Int(FFlags));
  auto box = std::make_unique<TgtPDArray>(base);
  for (double v : {FFontBox->Left(), FFontBox->Top(), FFontBox->Right(), FFontBox->Bottom()}) box->Add(Real(v));
  desc->Add("FontBBox", std::move(box));
  desc->Add("ItalicAngle", Int(FItalicAngle));
  desc->Add("Ascent", Real(FAscent));
  desc->Add("Descent", Real(FDescent));
  desc->Add("StemV", Real(FStemV));
  desc->Add("MissingWidth", Int(FMissingWidth));
  base->AddToCollection(std::move(descriptor));
  if (FEmbeddedFontStream) {
    // EmbedFontFile replaces the program it reads from.
    rtl::MemoryStream program(FEmbeddedFontStream->Bytes());
    EmbedFontFile(desc, program);
  }

  auto dict = std::make_unique<TgtPDDictionary>(NextObjectNumber(doc), 0, base);
  dict->Add("Type", NameObj("Font"));
  dict->Add("Subtype", NameObj(SubtypeName(FFontType)));
  if (!FTag.empty()) dict->Add("Name", NameObj(FTag));
  dict->Add("BaseFont", NameObj(FName));
  // An encoding number without a name writes no /Encoding: an empty name
  // is no encoding a viewer knows.
  if (!FFontEncoding.empty()) dict->Add("Encoding", NameObj(FFontEncoding));
  dict->Add("FirstChar", Int(FFirstCharCode));
  dict->Add("LastChar", Int(FLastCharCode));
  auto widths = std::make_unique<TgtPDArray>(base);
  for (int32_t c = std::max(0, FFirstCharCode); c <= FLastCharCode && c < 256; ++c)
    widths->Add(Real(FCharWidths[static_cast<size_t>(c)]));
  dict->Add("Widths", std::move(widths));
  dict->Add("FontDescriptor", std::make_unique<TgtPDIndirectRef>(desc->GetObjNumber(), 0));
  FBaseObject = dict.get();
  base->AddToCollection(std::move(dict));
}

void TgtPD8bitFont::EmbedFontFile(TgtPDDictionary* DescriptorDict, rtl::Stream& Stream, int32_t CollectionMember) {
  if (!DescriptorDict || !Doc() || !Doc()->BaseDoc()) return;
  Stream.SetPosition(0);
  std::string program = Stream.ReadAll();
  if (program.compare(0, 4, "ttcf") == 0) {
    // /FontFile2 holds one font: the member the font stands for.
    if (CollectionMember < 0) CollectionMember = FFontProcObj ? FFontProcObj->FaceIndex() : 0;
    std::string member = gdi::ExtractCollectionMember(program, static_cast<uint32_t>(CollectionMember));
    if (!member.empty()) program = std::move(member);
  }
  TgtPDBaseDoc* base = Doc()->BaseDoc();
  auto dict = std::make_unique<TgtPDDictionary>(base);
  dict->Add("Length1", Int(static_cast<int64_t>(program.size())));
  dict->Add("Length", Int(static_cast<int64_t>(program.size())));
  TgtStreamRef data(new TgtMemoryStream(new rtl::MemoryStream(program), true));
  auto object = std::make_unique<TgtPDStream>(std::move(data), std::move(dict), NextObjectNumber(*Doc()), 0);
  object->SetIsChanged(true);
  const int32_t number = object->GetObjNumber();
  base->AddToCollection(std::move(object));
  DescriptorDict->SetKeyValue("FontFile2", std::make_unique<TgtPDIndirectRef>(number, 0));
  rtl::MemoryStream copy(std::move(program));
  SetEmbeddedFontStream(copy);
}

}  // namespace pdf
