#include "pdf/components/enum_elements_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "pdf/components/custom_document.h"
#include "pdf/content/content_stream.h"
#include "pdf/core/streams.h"
#include "pdf/fonts/builtin_font.h"
#include "pdf/fonts/cmap_parser.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/fonts/pd_cid_font.h"
#include "pdf/fonts/pd_font.h"
#include "pdf/pages/image.h"
#include "pdf/pages/resource.h"
#include "pdf/pages/xobject.h"

namespace pdf {

namespace {

TgtAffine AffineOf(const TgtPDMatrix& m) { return {m.M11(), m.M12(), m.M21(), m.M22(), m.Dx(), m.Dy()}; }

void Apply(const TgtAffine& m, double x, double y, double& X, double& Y) {
  X = x * m.a + y * m.c + m.e;
  Y = x * m.b + y * m.d + m.f;
}

// One code unit per character, as the text devices keep it.
char16_t UnitOf(int64_t code) { return code >= 0 && code <= 0xFFFF ? static_cast<char16_t>(code) : u'\uFFFD'; }

uint32_t RawCode(std::string_view bytes) {
  uint32_t code = 0;
  for (char b : bytes) code = code << 8 | static_cast<uint8_t>(b);
  return code;
}

// Box of points, grown corner by corner.
struct Bounds {
  double x0 = std::numeric_limits<double>::max(), y0 = x0;
  double x1 = -x0, y1 = -x0;
  void Add(double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  bool Valid() const { return std::isfinite(x0) && std::isfinite(y1) && x0 <= x1 && y0 <= y1; }
};

}  // namespace

TgtEnumElementsDev::TgtEnumElementsDev(TgtElementTypes ElementTypes, TgtPDFTextType TextType,
                                       TgtMeasurementUnit aMUnit, TgtEnumPageElementCallBack CallBackEvent,
                                       TgtCustomPDFDocument* Sender)
    : FElementTypes(ElementTypes), FTextType(TextType), FUnit(aMUnit), FCallBack(std::move(CallBackEvent)),
      FSender(Sender) {
  FUseShadedFill = true;
  FNeedNonText = true;
  FInterpretType3Chars = true;
  FUseDrawForm = true;
  FUseTillingPatternFill = true;
  FUpsideDown = true;
  // Whole strings come to RawTextOut.
  FUseDrawChar = false;
  FCIDToGIDNeeded = false;
}

TgtEnumElementsDev::~TgtEnumElementsDev() = default;

double TgtEnumElementsDev::C(double Points) const { return TgtCustomPDFDocument::FromPoints(FUnit, Points); }

void TgtEnumElementsDev::StartPage(int32_t nPage, TgtPDState& State) {
  TgtPDExportDevice::StartPage(nPage, State);
  FPageNum = nPage;
  FPageHeight = std::fabs(State.PageHeight());
  FMatrix.reset();
  FStateStack.clear();
  FTextList.clear();
  FImageCount = 0;
  UpdateCTM(State, *State.CTM());
}

void TgtEnumElementsDev::EndPage() {
  TgtPDExportDevice::EndPage();
  FMatrix.reset();
  FStateStack.clear();
  if (!HasElement(FElementTypes, etText)) return;
  std::vector<std::unique_ptr<TgtPDFTextElement>> texts = std::move(FTextList);
  FTextList.clear();
  for (auto& t : texts)
    if (FCallBack) FCallBack(FSender, std::move(t), etText, FPageNum);
}

void TgtEnumElementsDev::SaveState(TgtPDState& State) {
  TgtPDExportDevice::SaveState(State);
  FStateStack.push_back(FMatrix ? std::make_unique<TgtAffine>(*FMatrix) : nullptr);
}

void TgtEnumElementsDev::RestoreState(TgtPDState& State) {
  TgtPDExportDevice::RestoreState(State);
  if (!FStateStack.empty()) {
    FMatrix = std::move(FStateStack.back());
    FStateStack.pop_back();
  }
  UpdateAll(State);
}

void TgtEnumElementsDev::ResetDevice(TgtPDState& State) {
  while (!FStateStack.empty()) RestoreState(State);
}

void TgtEnumElementsDev::UpdateCTM(TgtPDState& State, const TgtPDMatrix& CTM) {
  TgtPDExportDevice::UpdateCTM(State, CTM);
  const TgtAffine m = AffineOf(CTM);
  if (!FMatrix)
    FMatrix = std::make_unique<TgtAffine>(m);
  else
    *FMatrix = m.Then(*FMatrix);
}

void TgtEnumElementsDev::UpdateFont(TgtPDState& State) {
  FAscent = 0.8, FDescent = -0.2;
  const TgtPDFont* font = State.Font();
  if (!font) return;
  // The descriptor's values, where they make a line of positive height.
  const double a = font->Ascent(), d = font->Descent();
  if (std::isfinite(a) && std::isfinite(d) && a > 0 && a <= 2 && d <= 0 && d >= -1) FAscent = a, FDescent = d;
}

void TgtEnumElementsDev::DrawFormXObject(TgtPDState& State, TgtPDForm* Form) {
  TgtPDExportDevice::DrawFormXObject(State, Form);
  if (!Form) return;
  auto* stream = Form->BaseObject() && Form->BaseObject()->IsStream() ? static_cast<TgtPDStream*>(Form->BaseObject())
                                                                      : nullptr;
  SaveState(State);
  try {
    if (const TgtPDMatrix* m = Form->Matrix()) UpdateCTM(State, *m);
    if (stream) {
      std::unique_ptr<TgtPDState> copy = State.Copy();
      TgtPDContentStream nested(Form->Document(), stream, Form);
      nested.SetIsNestedCall(true);
      // A form without resources of its own uses those that named it, as
      // older writers expect.
      TgtPDResource* resources = Form->Resources();
      if (!resources) resources = dynamic_cast<TgtPDResource*>(Form->ParentElement());
      nested.DispalyObject(this, copy.get(), resources);
    }
  } catch (...) {
    RestoreState(State);
    throw;
  }
  RestoreState(State);
}

void TgtEnumElementsDev::DrawImage(TgtPDState& State, TgtPDImage* Image) {
  if (!Image || !HasElement(FElementTypes, etImage) || !FMatrix) return;
  ++FImageCount;
  Image->SetState(&State);
  // The unit square of image space, placed on the page.
  const TgtAffine world = FMatrix->Then(PageMap());
  Bounds b;
  for (const auto& [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}) {
    double x = 0, y = 0;
    Apply(world, u, v, x, y);
    b.Add(x, y);
  }
  if (!b.Valid()) return;
  auto element = std::make_unique<TgtPDFImageElement>();
  element->SetX(C(b.x0));
  element->SetY(C(b.y0));
  element->SetWidth(C(std::max(Image->Width(), 0)));
  element->SetHeight(C(std::max(Image->Height(), 0)));
  element->SetScaledWidth(C(b.x1 - b.x0));
  element->SetScaledHeight(C(b.y1 - b.y0));
  element->SetPageNum(FPageNum);
  element->SetRect({static_cast<int32_t>(std::lround(C(b.x0))), static_cast<int32_t>(std::lround(C(b.y0))),
                    static_cast<int32_t>(std::lround(C(b.x1))), static_cast<int32_t>(std::lround(C(b.y1)))});
  try {
    SaveImage(*Image, *element);
  } catch (const std::exception& e) {
    if (!FError) FError = std::current_exception();
    TgtPDFElementFailure failure;
    failure.PageNum = FPageNum;
    failure.ImageNum = FImageCount;
    if (!Image->IsInlineImage() && Image->BaseObject()) failure.ObjNum = Image->BaseObject()->GetObjNumber();
    failure.Message = e.what();
    FFailures.push_back(std::move(failure));
    return;
  }
  if (FCallBack) FCallBack(FSender, std::move(element), etImage, FPageNum);
}

void TgtEnumElementsDev::SaveImage(TgtPDImage& Image, TgtPDFImageElement& element) {
  if (!Image.IsInlineImage() && Image.ImageType() == stDCT) {
    TgtOutFormat format = ofBMP;
    Image.SaveToStream(element.Image(), true, format);
    element.SetIsJPEG(format == ofJPEG);
    if (format == ofPBM) {
      // A one-bit DCT image: the bitmap form, as for every image not kept as JPEG.
      element.Image().SetSize(0);
      Image.SaveToStream(element.Image());
    }
  } else {
    Image.SaveToStream(element.Image());
  }
  element.Image().SetPosition(0);
}

void TgtEnumElementsDev::RawTextOut(TgtPDState& State, double X, double Y, const std::string& AText) {
  TgtPDFont* font = State.Font();
  if (!font || !HasElement(FElementTypes, etText)) return;
  if (AText.size() == 1 && AText[0] == '\x03') return;
  const TgtPDCMapParser* toUnicode = font->GetToUnicode();
  const bool composite = font->IsCIDFont();
  const double size = State.FontSize(), scaling = State.HorizScaling();
  std::u16string text;
  double advance = 0;
  const int32_t length = static_cast<int32_t>(AText.size());
  std::string name;
  for (int32_t i = 1; i <= length;) {
    int32_t used = 0;
    uint32_t code = 0;
    double w0 = 0, w1 = 0, ox = 0, oy = 0;
    font->GetNextChar(AText, i, used, code, name, w0, w1, ox, oy);
    used = std::clamp(used, 1, length - i + 1);
    const std::string_view raw(AText.data() + i - 1, static_cast<size_t>(used));
    i += used;
    const double extra = State.CharSpace() + (raw.size() == 1 && raw[0] == ' ' ? State.WordSpace() : 0);
    if (font->WritingMode() != wmVertical && std::isfinite(w0)) advance += (w0 * size + extra) * scaling;
    // The character: what ToUnicode gives for the bytes, else the font's
    // decoding (the code of the bytes for composite fonts).
    int64_t mapped = toUnicode ? toUnicode->LookUpCID(RawCode(raw)) : -1;
    // A composite font without a ToUnicode value: its collection's
    // character for the CID, as for predefined CJK CMaps.
    if (mapped <= 0 && composite) mapped = static_cast<const TgtPDCIDFont*>(font)->CollectionUnicode(std::string(raw));
    // An embedded TrueType font gets its bytes as they stand, for its own
    // character map: the character is what the encoding names the byte.
    if (mapped <= 0 && !composite && name.empty())
      if (const auto* simple = dynamic_cast<const TgtPD8bitFont*>(font); simple && simple->HasEncoding())
        mapped = GlyphNameToUnicode(simple->GetGlyphName(static_cast<uint8_t>(raw[0])), false);
    int64_t c = mapped > 0 ? mapped : composite ? RawCode(raw) : code;
    if (c == 0 && !composite) c = static_cast<uint8_t>(raw[0]);
    if (c == 0) continue;
    if (c > 0xFFFF && c <= 0x10FFFF) {
      c -= 0x10000;
      text += static_cast<char16_t>(0xD800 + (c >> 10));
      text += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      text += UnitOf(c);
    }
  }
  // The next string of the text object starts after this one.
  State.Shift(advance, 0);
  if (text.empty() || !FMatrix) return;
  const TgtAffine world = AffineOf(*State.TextMatrix()).Then(*FMatrix).Then(PageMap());
  const double rise = State.Rise();
  Bounds b;
  for (double dx : {0.0, advance})
    for (double v : {FDescent, FAscent}) {
      double x = 0, y = 0;
      Apply(world, X + dx, Y + rise + v * size, x, y);
      b.Add(x, y);
    }
  if (!b.Valid()) return;
  auto element = std::make_unique<TgtPDFTextElement>();
  element->SetText(text);
  element->SetPageNum(FPageNum);
  element->SetX(C(b.x0));
  element->SetY(C(b.y0));
  element->SetRect({static_cast<int32_t>(std::lround(C(b.x0))), static_cast<int32_t>(std::lround(C(b.y0))),
                    static_cast<int32_t>(std::lround(C(b.x1))), static_cast<int32_t>(std::lround(C(b.y1)))});
  FTextList.push_back(std::move(element));
}

}  // namespace pdf
