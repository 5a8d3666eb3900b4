#include "pdf/fonts/pd_font.h"

#include <cmath>
#include <filesystem>

#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/fonts/builtin_font.h"
#include "pdf/fonts/font_processor.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/fonts/pd_cid_font.h"
#include "pdf/pages/resource.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"

namespace pdf {

namespace {

const TgtPDName* AsName(const TgtPDBaseObject* o) { return o && o->IsName() ? static_cast<const TgtPDName*>(o) : nullptr; }

bool Number(const TgtPDBaseObject* o, double& value) {
  if (!o) return false;
  if (o->IsInteger()) value = static_cast<double>(static_cast<const TgtPDInteger*>(o)->GetValue());
  else if (o->IsReal()) value = static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue());
  else return false;
  return true;
}

// The entry as stored when present; a present value that is no reference
// is the error the font constructors raise.
const TgtPDBaseObject* FontFileRef(const TgtPDDictionary& descriptor, const char* key) {
  const TgtPDBaseObject* stored = descriptor.LookupRefObj(key);
  if (stored && !stored->IsIndirectRef())
    throw rtl::InvalidCast("Invalid class typecast: /" + std::string(key) + " is not an indirect reference");
  return stored;
}

}  // namespace

TgtPDFont::TgtPDFont(const std::string& Tag, const std::string& Name)
    : FTag(Tag), FFontBox(std::make_unique<TgtPDRect>()), FOrginalName(Name), FName(Name) {}

TgtPDFont::~TgtPDFont() {
  if (!FResourcesInherited) delete FResources;
}

double TgtPDFont::GetWidth(const std::string& Text, const graphics::Font& VclFont) {
  if (ProcessorMeasures()) return FFontProcObj->GetTextWidth(rtl::AnsiToWide(Text));
  TgtTextSize size;
  GetTextExtent(Text, VclFont, size);
  return size.cx * 0.75;
}

double TgtPDFont::GetHeight(const std::string& Text, const graphics::Font& VclFont) {
  if (ProcessorMeasures()) return FFontProcObj->GetTextHeight(rtl::AnsiToWide(Text));
  TgtTextSize size;
  GetTextExtent(Text, VclFont, size);
  return size.cy * 0.75;
}

void TgtPDFont::TakeBuiltInMetrics(const TgtBuiltInFont& Metrics) {
  const TgtBuiltInFontBBox& b = Metrics.BBox();
  FFontBox = std::make_unique<TgtPDRect>(b.Left, b.Top, b.Right, b.Bottom);
  FAscent = Metrics.Ascent();
  FDescent = Metrics.Descent();
  FFirstCharCode = 32;
  FLastCharCode = 255;
}

bool TgtPDFont::TakeProcessorMetrics(const graphics::Font& VclFont) {
  int32_t error = 0;
  FFontProcObj = std::make_unique<TgtFontProcessor>(VclFont, error);
  FFontProcFailed = error != kFPOk;
  if (FFontProcFailed) return false;
  const TgtFontProcessor& p = *FFontProcObj;
  FName = p.PostscriptName();
  FFlags = p.Flag();
  const auto& box = p.GlobalBBox();
  FFontBox = std::make_unique<TgtPDRect>(box[0], box[1], box[2], box[3]);
  FItalicAngle = p.ItalicAngle();
  FAscent = p.Ascent();
  FDescent = p.Descent();
  FStemV = p.StemV();
  FUnderscorePosition = p.UnderscorePosition();
  FUnderscoreSize = p.UnderscoreSize();
  FFirstCharCode = p.FirstCharCode();
  FLastCharCode = p.LastCharCode();
  FMissingWidth = p.MaxWidth();
  return true;
}

TgtPDDocument* TgtPDFont::Doc() const { return static_cast<TgtPDDocument*>(FParentDoc); }

std::unique_ptr<TgtPDFont> TgtPDFont::MakeFont(TgtPDDocument* ParentDoc, TgtPDResource* Resource,
                                               TgtPDDictionary* FontDict, const std::string& Tag) {
  if (!FontDict) return nullptr;
  const TgtPDName* base = AsName(FontDict->LookUp("BaseFont"));
  const std::string name = base ? base->GetValue() : std::string();
  const TgtPDBaseObject* subtype = FontDict->LookUp("Subtype");
  if (!subtype) return nullptr;
  TgtPDFontType kind = UnknowType;
  if (subtype->IsName("Type1") || subtype->IsName("MMType1")) kind = Type1;
  else if (subtype->IsName("Type1C")) kind = Type1C;
  else if (subtype->IsName("Type3")) kind = Type3;
  else if (subtype->IsName("TrueType")) kind = TrueType;
  else if (subtype->IsName("Type0")) return std::make_unique<TgtPDCIDFont>(ParentDoc, name, Tag, FontDict, Resource);
  return std::make_unique<TgtPD8bitFont>(ParentDoc, kind, name, Tag, FontDict, Resource);
}

void TgtPDFont::LoadFontDescriptor(TgtPDDictionary* FontDict) {
  FFlags = 2;
  FMissingWidth = 0;
  bool subset = false;
  if (const TgtPDName* base = FontDict ? AsName(FontDict->LookUp("BaseFont")) : nullptr)
    subset = base->GetValue().find('+') == 6;
  const TgtPDBaseObject* d = FontDict ? FontDict->LookUp("FontDescriptor") : nullptr;
  if (!d || !d->IsDict()) return;
  const auto& descriptor = *static_cast<const TgtPDDictionary*>(d);

  if (const TgtPDBaseObject* flags = descriptor.LookUp("Flags"); flags && flags->IsInteger())
    FFlags = static_cast<int32_t>(static_cast<const TgtPDInteger*>(flags)->GetValue());
  if (const TgtPDName* name = AsName(descriptor.LookUp("FontName"))) FEmbeddedFontName = name->GetValue();

  bool embedded = false;
  auto take = [&](const TgtPDBaseObject* ref) {
    FEmbededFontObjNum = ref->GetObjNumber();
    FEmbededFontGenNum = ref->GetGenNumber();
  };
  if (const TgtPDBaseObject* ref = FontFileRef(descriptor, "FontFile")) {
    take(ref);
    FFontType = Type1;
    embedded = true;
  }
  if (!HasFontFileRef()) {
    if (const TgtPDBaseObject* ref = FontFileRef(descriptor, "FontFile2")) {
      take(ref);
      if (FFontType == CIDType0) FFontType = CIDType2;
      else if (FFontType != TrueType && FFontType != CIDType2) FFontType = TrueType;
      embedded = true;
    }
  }
  if (!HasFontFileRef()) {
    if (const TgtPDBaseObject* ref = FontFileRef(descriptor, "FontFile3")) {
      embedded = true;
      TgtPDBaseDoc* base = Doc() ? Doc()->BaseDoc() : nullptr;
      const TgtPDBaseObject* program = base ? base->GetObject(ref->GetObjNumber()) : nullptr;
      const TgtPDBaseObject* sub =
          program && program->IsStream() ? static_cast<const TgtPDStream*>(program)->GetDict()->LookUp("Subtype")
                                         : nullptr;
      bool known = true;
      if (!sub) known = false;
      else if (sub->IsName("Type1")) FFontType = Type1;
      else if (sub->IsName("Type1C")) FFontType = Type1C;
      else if (sub->IsName("TrueType")) FFontType = TrueType;
      else if (sub->IsName("CIDFontType0C")) FFontType = CIDType0C;
      else if (sub->IsName("OpenType")) {
        if (FFontType == TrueType) FFontType = TrueTypeOT;
        else if (FFontType == Type1) FFontType = Type1COT;
        else if (FFontType == CIDType0) FFontType = CIDType0COT;
        else if (FFontType == CIDType2) FFontType = CIDType2OT;
      } else known = false;
      if (known) take(ref);
    }
  }
  FEmbeddingType = embedded ? (subset ? 2 : 1) : 0;

  if (const TgtPDBaseObject* mw = descriptor.LookUp("MissingWidth")) {
    if (mw->IsInteger()) {
      FMissingWidth = static_cast<int32_t>(static_cast<const TgtPDInteger*>(mw)->GetValue());
    } else if (mw->IsReal()) {
      const double v = static_cast<double>(static_cast<const TgtPDReal*>(mw)->GetValue());
      if (std::isfinite(v) && std::fabs(v) < 2e9) FMissingWidth = static_cast<int32_t>(std::nearbyint(v));
    }
  }
  double v = 0;
  if (Number(descriptor.LookUp("Ascent"), v) && v * 0.001 != 0) FAscent = v * 0.001;
  if (Number(descriptor.LookUp("Descent"), v) && v * 0.001 != 0) FDescent = v > 0 ? -v * 0.001 : v * 0.001;
  if (TgtPDBaseObject* box = descriptor.LookUp("FontBBox"); box && box->IsArray())
    FFontBox = std::make_unique<TgtPDRect>(static_cast<TgtPDArray*>(box));
}

rtl::MemoryStream* TgtPDFont::GetEmbeddedFontStream() {
  if (!FEmbeddedFontStream && HasFontFileRef() && Doc() && Doc()->BaseDoc()) {
    TgtPDBaseObject* program = Doc()->BaseDoc()->GetObject(FEmbededFontObjNum);
    if (program && program->IsStream()) {
      auto* stream = static_cast<TgtPDStream*>(program);
      if (TgtStream* data = stream->GetStream()) {
        stream->Reset();
        FEmbeddedFontStream = std::make_unique<rtl::MemoryStream>(ReadWholeStream(*data));
      }
    }
  }
  return FEmbeddedFontStream.get();
}

void TgtPDFont::SetEmbeddedFontStream(rtl::Stream& Stream) {
  Stream.SetPosition(0);
  std::string bytes = Stream.ReadAll();
  if (!FEmbeddedFontStream) FEmbeddedFontStream = std::make_unique<rtl::MemoryStream>();
  *FEmbeddedFontStream = rtl::MemoryStream(std::move(bytes));
}

rtl::Stream* TgtPDFont::GetExtFontStream() {
  if (!FExtFontStream && !FExtFontName.empty()) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(FExtFontName, ec))
      FExtFontStream = std::make_unique<rtl::FileStream>(FExtFontName, rtl::fmOpenRead);
  }
  return FExtFontStream.get();
}

TgtPDResource* TgtPDFont::GetResources() {
  if (!FResources && FBaseObject && FBaseObject->IsDict()) {
    if (TgtPDBaseObject* res = static_cast<TgtPDDictionary*>(FBaseObject)->LookUp("Resources")) {
      FResources = new TgtPDResource(Doc(), res, this);
      FResourcesInherited = false;
    }
  }
  return FResources;
}

void TgtPDFont::SetResources(TgtPDResource* Resource) {
  if (Resource == FResources) return;
  if (!FResourcesInherited) delete FResources;
  FResources = Resource;
  FResourcesInherited = true;
}

void TgtPDFont::GetTextExtent(const std::string& Text, const graphics::Font& VclFont, TgtTextSize& Size) {
  graphics::Font copy;
  copy.SetName(VclFont.Name());
  copy.SetPixelsPerInch(VclFont.PixelsPerInch());
  copy.SetHeight(VclFont.Height());
  copy.SetStyle(VclFont.Style());
  copy.SetColor(VclFont.GetColor());
  gdi::HDC dc = gdi::GetDC();
  gdi::HFONT font = gdi::CreateFontIndirect(gdi::LogFontFromFont(copy));
  gdi::HFONT old = gdi::SelectObject(dc, font);
  gdi::Size extent;
  Size = {};
  if (gdi::GetTextExtentPoint32A(dc, Text, extent)) Size = {extent.cx, extent.cy};
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(font);
  gdi::ReleaseDC(dc);
}

}  // namespace pdf
