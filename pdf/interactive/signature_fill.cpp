// Filling an unsigned signature field: its signature, the visible
// appearance, the placeholder as /V and the document's flag for a signing
// save. The appearance content and the placeholder are the ones the page
// writes for a signature field it adds, so both roads sign alike.
#include <cmath>

#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/core/streams.h"
#include "pdf/fonts/gt_font.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/interactive/signature_field.h"
#include "pdf/pages/interactive/page_fields.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/resource.h"

namespace pdf {

namespace {

std::unique_ptr<TgtPDArray> Reals(TgtPDBaseDoc* Base, std::initializer_list<double> Values) {
  auto a = std::make_unique<TgtPDArray>(Base);
  for (double v : Values) a->Add(std::make_unique<TgtPDReal>(v));
  return a;
}

std::unique_ptr<TgtPDIndirectRef> Ref(int32_t Number) { return std::make_unique<TgtPDIndirectRef>(Number, 0); }

}  // namespace

void TgtPDSignatureField::Fill(const std::u16string& APFXFileName, const std::string& APFXPassword,
                               rtl::TDateTime ADateTime, const std::u16string& AReason,
                               const std::u16string& ALocation, const std::u16string& AContactInfo, bool ADetached) {
  FillWith(
      [&](TgtPDSignature& S) {
        S.SetPFXFileName(APFXFileName);
        S.SetPFXPassword(APFXPassword);
      },
      ADateTime, AReason, ALocation, AContactInfo, ADetached);
}

void TgtPDSignatureField::Fill(const std::u16string& APFXFileName, const std::string& APFXPassword,
                               const std::u16string& AReason, const std::u16string& ALocation,
                               const std::u16string& AContactInfo, bool ADetached) {
  Fill(APFXFileName, APFXPassword, 0, AReason, ALocation, AContactInfo, ADetached);
}

void TgtPDSignatureField::FillUsingCertStore(const std::u16string& ACertificateStorageName,
                                             const std::u16string& ACertificateName, rtl::TDateTime ADateTime,
                                             const std::u16string& AReason, const std::u16string& ALocation,
                                             const std::u16string& AContactInfo, bool ADetached) {
  FillWith(
      [&](TgtPDSignature& S) {
        S.SetCertificateMode(gtcmCertStore);
        S.SetCertificateStorageName(ACertificateStorageName);
        S.SetCertificateName(ACertificateName);
      },
      ADateTime, AReason, ALocation, AContactInfo, ADetached);
}

void TgtPDSignatureField::FillUsingCertStore(const std::u16string& ACertificateStorageName,
                                             const std::u16string& ACertificateName, const std::u16string& AReason,
                                             const std::u16string& ALocation, const std::u16string& AContactInfo,
                                             bool ADetached) {
  FillUsingCertStore(ACertificateStorageName, ACertificateName, 0, AReason, ALocation, AContactInfo, ADetached);
}

void TgtPDSignatureField::FillWith(const std::function<void(TgtPDSignature&)>& Certify, rtl::TDateTime ADateTime,
                                   const std::u16string& AReason, const std::u16string& ALocation,
                                   const std::u16string& AContactInfo, bool ADetached) {
  TgtPDDocument* doc = Doc();
  TgtPDBaseDoc* base = doc ? doc->BaseDoc() : nullptr;
  TgtPDDictionary* d = Dict();
  // Only a field of an opened document has a dictionary to fill.
  if (!base || !d) return;
  // Before this field changes: the signatures the document already holds
  // make the signing save an update.
  base->SetIsSigned(doc->GetIsSigned());
  if (Signature()) return;

  FSignature = std::make_unique<TgtPDSignature>(doc, this, d);
  TgtPDSignature& s = *FSignature;
  Certify(s);
  s.SetReason(AReason);
  s.SetLocation(ALocation);
  s.SetContactInfo(AContactInfo);
  s.SetDateTime(ADateTime);
  s.SetSubFilter(ADetached ? sfPkcs7Detached : sfPkcs7Sha1);
  try {
    if (const TgtPDRect* r = Rect()) {
      const bool visible = r->Left() != r->Right() && r->Top() != r->Bottom();
      s.SetVisible(visible);
      FVisible = visible;
      if (visible) d->SetKeyValue("AP", CreateAppearance());
    }
  } catch (...) {
    // The field stays unsigned: a later fill may try again.
    FSignature.reset();
    throw;
  }
  d->SetKeyValue("V", Ref(CreateSignaturePlaceholder(*doc, s)));
  d->SetIsChanged(true);
  base->SetSignDoc(true);
}

std::unique_ptr<TgtPDDictionary> TgtPDSignatureField::CreateAppearance() {
  const int32_t stream = CreateAppearanceStream();
  auto ap = std::make_unique<TgtPDDictionary>(Doc()->BaseDoc());
  ap->Add("N", Ref(stream));
  return ap;
}

std::string TgtPDSignatureField::CreateFont(TgtFont& AFont, TgtPDBaseObject*& FontDict) {
  TgtPDDocument& doc = *Doc();
  TgtPDBaseDoc* base = doc.BaseDoc();
  TgtPDResource* res = Resource();
  if (!res) {
    // A field without appearance resources gets its own, as an indirect
    // dictionary under /Resources, which the font is registered in.
    const int32_t number = NextObjectNumber(doc);
    auto dict = std::make_unique<TgtPDDictionary>(number, 0, base);
    TgtPDDictionary* kept = dict.get();
    base->AddToCollection(std::move(dict));
    Dict()->SetKeyValue("Resources", Ref(number));
    FResource = std::make_unique<TgtPDResource>(&doc, kept, this);
    res = FResource.get();
  }
  auto font = std::make_unique<TgtPD8bitFont>(&doc, AFont, res);
  const std::string tag = res->GetResourceName(resFont);
  font->SetTag(tag);
  font->CreateFontDict();
  FontDict = font->BaseObject();
  if (!FontDict) return {};
  if (TgtPDDictionary* fonts = res->GetSubDictionary(resFont, true))
    fonts->SetKeyValue(tag, Ref(FontDict->GetObjNumber()));
  res->AddFont(std::move(font));
  return tag;
}

int32_t TgtPDSignatureField::CreateAppearanceStream() {
  TgtPDDocument& doc = *Doc();
  TgtPDBaseDoc* base = doc.BaseDoc();
  const TgtPDRect& r = *Rect();
  const double w = std::fabs(r.Right() - r.Left()), h = std::fabs(r.Bottom() - r.Top());
  const TgtPDFormFieldOrientation o = Orientation();
  const bool turned = o == ffo90 || o == ffo270;

  TgtFont& font = *Font();
  if (font.Name().empty()) font.SetName("Arial");
  TgtPDBaseObject* fontDict = nullptr;
  const std::string fontName = CreateFont(font, fontDict);

  auto dict = std::make_unique<TgtPDDictionary>(base);
  dict->Add("Subtype", std::make_unique<TgtPDName>("Form"));
  dict->Add("BBox", turned ? Reals(base, {0, 0, h, w}) : Reals(base, {0, 0, w, h}));
  switch (o) {
    case ffo90: dict->Add("Matrix", Reals(base, {0, 1, -1, 0, w, 0})); break;
    case ffo180: dict->Add("Matrix", Reals(base, {-1, 0, 0, -1, w, h})); break;
    case ffo270: dict->Add("Matrix", Reals(base, {0, -1, 1, 0, 0, h})); break;
    default: dict->Add("Matrix", Reals(base, {1, 0, 0, 1, 0, 0})); break;
  }
  auto resources = std::make_unique<TgtPDDictionary>(base);
  auto procSet = std::make_unique<TgtPDArray>(base);
  procSet->Add(std::make_unique<TgtPDName>("PDF"));
  procSet->Add(std::make_unique<TgtPDName>("Text"));
  resources->Add("ProcSet", std::move(procSet));
  if (fontDict) {
    auto fonts = std::make_unique<TgtPDDictionary>(base);
    fonts->Add(fontName, Ref(fontDict->GetObjNumber()));
    resources->Add("Font", std::move(fonts));
  }
  dict->Add("Resources", std::move(resources));

  const graphics::Color c = font.Color();
  // The box the content draws in is the stream's own, turned with it.
  const TgtFieldLook look{turned ? h : w,
                          turned ? w : h,
                          fontName,
                          BackGroundColor(),
                          BorderColor(),
                          font.Size(),
                          gtMethods::RGBToPDFColorStr(graphics::GetRValue(c), graphics::GetGValue(c),
                                                      graphics::GetBValue(c))};
  std::string content = SignatureAppearanceContent(*this, look);
  dict->Add("Length", std::make_unique<TgtPDInteger>(static_cast<int64_t>(content.size())));
  TgtStreamRef data(new TgtMemoryStream(new rtl::MemoryStream(std::move(content)), true));
  const int32_t number = NextObjectNumber(doc);
  auto stream = std::make_unique<TgtPDStream>(std::move(data), std::move(dict), number, 0);
  stream->SetIsChanged(true);
  base->AddToCollection(std::move(stream));
  return number;
}

}  // namespace pdf
