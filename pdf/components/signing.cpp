// Signing through the component: the options, colour, bounds and font of
// a signature field handed to the core document, which signs on the next
// save.
#include "pdf/components/errors.h"
#include "pdf/components/ex_document.h"
#include "pdf/fonts/gt_font.h"
#include "pdf/interactive/signature.h"
#include "pdf/pages/page.h"
#include "pdf/pages/rect.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/numbers.h"

namespace pdf {

namespace {

TgtSigDisplayOptions CoreOptions(TgtDisplayTextOptions Options) {
  static constexpr struct {
    TgtDisplayTextOption from;
    TgtSigDisplayOption to;
  } kMap[] = {{dtoReason, sdoReason}, {dtoName, sdoName}, {dtoDate, sdoDate}, {dtoLabels, sdoLabels},
              {dtoLocation, sdoLocation}};
  TgtSigDisplayOptions out;
  for (const auto& m : kMap)
    if (Options & DisplayTextOption(m.from)) out.Include(m.to);
  return out;
}

TgtPDColorValue CoreColor(graphics::Color Color) {
  TgtPDColorValue c;
  c.ColorSpace = DeviceRGB;
  if (Color == -1) {
    c.Value[0] = c.Value[1] = c.Value[2] = -1;
    return c;
  }
  c.Value[0] = graphics::GetRValue(Color) / 255.0;
  c.Value[1] = graphics::GetGValue(Color) / 255.0;
  c.Value[2] = graphics::GetBValue(Color) / 255.0;
  return c;
}

TgtFont CoreFont(const graphics::Font* Font) {
  graphics::Font arial;
  arial.SetName(u"Arial");
  const graphics::Font& f = Font ? *Font : arial;
  return TgtFont(rtl::WideToAnsi(f.Name()), f.Size(), f.Style(), f.GetColor());
}

}  // namespace

// The steps both certificate sources share; Add calls the core with the
// rectangle, name, options, colour and font made here.
template <typename AddFn>
static void AddSignatureField(TgtExPDFDocument& Doc, int32_t PageNumber, const std::u16string& FieldName,
                              const TgtRect& Bounds, TgtDisplayTextOptions Options, graphics::Color Background,
                              const graphics::Font* Font, AddFn Add) {
  const TgtSigDisplayOptions options = CoreOptions(Options);
  const TgtPDColorValue color = CoreColor(Background);
  TgtPDDocument* core = Doc.PDDoc();
  if (!core || !Doc.IsLoaded()) return;
  // A page the document lacks has no height for an invisible field and no
  // place for any field: the caller learns it rather than nothing happening.
  TgtPDPage* page = PageNumber >= 1 && PageNumber <= Doc.PageCount() ? core->GetPage(PageNumber) : nullptr;
  if (!page) throw EInvalidPageError(u"Invalid page number (" + rtl::IntToStr(PageNumber) + u")");
  TgtPDRect rect;
  if (Bounds.Left != 0 || Bounds.Top != 0 || Bounds.Right != 0 || Bounds.Bottom != 0) {
    const TgtMeasurementUnit unit = Doc.MeasurementUnit();
    const auto pt = [unit](double v) { return TgtCustomPDFDocument::ToPoints(unit, v); };
    rect = TgtPDRect(pt(Bounds.Left), pt(Bounds.Top), pt(Bounds.Right), pt(Bounds.Bottom));
  } else {
    const double h = page->GetPageHeight();
    rect = TgtPDRect(0, h, 0, h);
  }
  TgtFont font = CoreFont(Font);
  Add(*core, rect, FieldName.empty() ? std::u16string(u"Signature") : FieldName, options, color, font);
}

void TgtExPDFDocument::AddSignature(const std::u16string& PFXFileName, const std::string& PFXPassword,
                                    rtl::TDateTime TimeStamp, const std::u16string& Reason,
                                    const std::u16string& Location, const std::u16string& ContactInfo,
                                    int32_t PageNumber, const std::u16string& FieldName, TgtRect FieldBounds,
                                    TgtDisplayTextOptions DisplayTextOptions, graphics::Color BackgroundColor,
                                    const graphics::Font* Font, bool ADetached) {
  AddSignatureField(*this, PageNumber, FieldName, FieldBounds, DisplayTextOptions, BackgroundColor, Font,
                    [&](TgtPDDocument& core, const TgtPDRect& rect, const std::u16string& name,
                        const TgtSigDisplayOptions& options, const TgtPDColorValue& color, TgtFont& font) {
                      core.AddSignature(PFXFileName, PFXPassword, PageNumber, rect, name, Reason, Location,
                                        ContactInfo, TimeStamp, options, color, &font, ADetached, FSignerName);
                    });
}

void TgtExPDFDocument::AddSignature(const std::u16string& PFXFileName, const std::string& PFXPassword,
                                    const std::u16string& Reason, const std::u16string& Location,
                                    const std::u16string& ContactInfo, int32_t PageNumber,
                                    const std::u16string& FieldName, TgtRect FieldBounds,
                                    TgtDisplayTextOptions DisplayTextOptions, graphics::Color BackgroundColor,
                                    const graphics::Font* Font, bool ADetached) {
  AddSignature(PFXFileName, PFXPassword, 0, Reason, Location, ContactInfo, PageNumber, FieldName, FieldBounds,
               DisplayTextOptions, BackgroundColor, Font, ADetached);
}

void TgtExPDFDocument::AddSignature(const std::u16string& PFXFileName, const std::string& PFXPassword,
                                    rtl::TDateTime TimeStamp, const std::u16string& Reason,
                                    const std::u16string& Location, const std::u16string& ContactInfo,
                                    int32_t PageNumber, const std::u16string& FieldName, bool ADetached) {
  AddSignature(PFXFileName, PFXPassword, TimeStamp, Reason, Location, ContactInfo, PageNumber, FieldName, TgtRect{},
               0, -1, nullptr, ADetached);
}

void TgtExPDFDocument::AddSignature(const std::u16string& PFXFileName, const std::string& PFXPassword,
                                    const std::u16string& Reason, const std::u16string& Location,
                                    const std::u16string& ContactInfo, int32_t PageNumber,
                                    const std::u16string& FieldName, bool ADetached) {
  AddSignature(PFXFileName, PFXPassword, 0, Reason, Location, ContactInfo, PageNumber, FieldName, ADetached);
}

void TgtExPDFDocument::AddSignatureUsingCertStore(const std::u16string& ACertStoreName,
                                                  const std::u16string& ACertName, rtl::TDateTime ATimeStamp,
                                                  const std::u16string& AReason, const std::u16string& ALocation,
                                                  const std::u16string& AContactInfo, int32_t APageNumber,
                                                  const std::u16string& AFieldName, TgtRect AFieldBounds,
                                                  TgtDisplayTextOptions ADisplayTextOptions,
                                                  graphics::Color ABackgroundColor, const graphics::Font* AFont,
                                                  bool ADetached) {
  AddSignatureField(*this, APageNumber, AFieldName, AFieldBounds, ADisplayTextOptions, ABackgroundColor, AFont,
                    [&](TgtPDDocument& core, const TgtPDRect& rect, const std::u16string& name,
                        const TgtSigDisplayOptions& options, const TgtPDColorValue& color, TgtFont& font) {
                      core.AddSignatureUsingCertStore(ACertStoreName, ACertName, APageNumber, rect, name, AReason,
                                                      ALocation, AContactInfo, ATimeStamp, options, color, &font,
                                                      ADetached, FSignerName);
                    });
}

void TgtExPDFDocument::AddSignatureUsingCertStore(const std::u16string& ACertStoreName,
                                                  const std::u16string& ACertName, const std::u16string& AReason,
                                                  const std::u16string& ALocation, const std::u16string& AContactInfo,
                                                  int32_t APageNumber, const std::u16string& AFieldName,
                                                  const TgtRect& AFieldBounds,
                                                  TgtDisplayTextOptions ADisplayTextOptions,
                                                  graphics::Color ABackgroundColor, const graphics::Font* AFont,
                                                  bool ADetached) {
  AddSignatureUsingCertStore(ACertStoreName, ACertName, 0, AReason, ALocation, AContactInfo, APageNumber, AFieldName,
                             AFieldBounds, ADisplayTextOptions, ABackgroundColor, AFont, ADetached);
}

void TgtExPDFDocument::AddSignatureUsingCertStore(const std::u16string& ACertStoreName,
                                                  const std::u16string& ACertName, rtl::TDateTime ATimeStamp,
                                                  const std::u16string& AReason, const std::u16string& ALocation,
                                                  const std::u16string& AContactInfo, int32_t APageNumber,
                                                  const std::u16string& AFieldName, bool ADetached) {
  AddSignatureUsingCertStore(ACertStoreName, ACertName, ATimeStamp, AReason, ALocation, AContactInfo, APageNumber,
                             AFieldName, TgtRect{}, 0, -1, nullptr, ADetached);
}

void TgtExPDFDocument::AddSignatureUsingCertStore(const std::u16string& ACertStoreName,
                                                  const std::u16string& ACertName, const std::u16string& AReason,
                                                  const std::u16string& ALocation, const std::u16string& AContactInfo,
                                                  int32_t APageNumber, const std::u16string& AFieldName,
                                                  bool ADetached) {
  AddSignatureUsingCertStore(ACertStoreName, ACertName, 0, AReason, ALocation, AContactInfo, APageNumber, AFieldName,
                             ADetached);
}

bool TgtExPDFDocument::IsDocumentSigned() {
  TgtPDDocument* core = PDDoc();
  return core && IsLoaded() && core->GetIsSigned();
}

}  // namespace pdf
