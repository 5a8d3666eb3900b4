// The signature field: its dictionary, the value dictionary that holds the
// placeholder the signing save overwrites, the document's signature record,
// and the visible signature's lines fitted into the box.
#include <cmath>

#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/filters/security/pkcs7.h"
#include "pdf/fonts/font_processor.h"
#include "pdf/interactive/field_appearance.h"
#include "pdf/interactive/text_strings.h"
#include "pdf/pages/interactive/page_field_writer.h"
#include "pdf/pages/new_object.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

using gtMethods::FloatToPDFStr;

bool NamesCertificate(const TgtPDSignature& S) {
  if (S.CertificateMode() == gtcmCertStore)
    return !S.CertificateStorageName().empty() && !S.CertificateName().empty();
  return !S.PFXFileName().empty();
}

std::u16string Trimmed(const std::u16string& s) {
  const size_t a = s.find_first_not_of(u' ');
  if (a == std::u16string::npos) return {};
  return s.substr(a, s.find_last_not_of(u' ') - a + 1);
}

}  // namespace

std::string SignatureDateText(const std::string& PdfDate) {
  std::string s = PdfDate;
  // Insertions at 1-based positions 7, 10, 13, 16, 19 of "D:YYYYMMDDHHMMSS".
  const char inserts[] = {'.', '.', ' ', ':', ':'};
  size_t at = 6;
  for (char c : inserts) {
    if (at > s.size()) break;
    s.insert(at, 1, c);
    at += 3;
  }
  return s.starts_with("D:") ? s.substr(2) : s;
}

std::vector<std::u16string> BuildSignatureLines(TgtPDSignature& Sig) {
  std::vector<std::u16string> lines;
  if (Sig.PFXFileName().empty() && Sig.CertificateName().empty()) return lines;
  const TgtSigDisplayOptions options = Sig.SigDispOptions();
  const bool labels = options.Contains(sdoLabels);
  if (options.Contains(sdoName)) {
    std::u16string line = labels ? u"Digitally signed by: \r\n" : u"";
    if (Sig.CertificateMode() == gtcmPFXFile) {
      TgtPKCS7 pkcs7;
      TgtCertContext cert = pkcs7.GetPFXCertWithPvtKey(Sig.PFXFileName(), rtl::AnsiToWide(Sig.PFXPassword()));
      const std::u16string name = pkcs7.GetCertificateName(cert);
      line += name.empty() ? Sig.ContactInfo() : name;
    } else {
      TgtPKCS1 pkcs1;
      TgtCertStore store = pkcs1.OpenCertificateStorage(Sig.CertificateStorageName());
      TgtSigCertificate cert;
      cert.SetCertContext(pkcs1.GetCertificateFromStore(store, Sig.CertificateName()));
      const std::u16string signer = cert.Signer();
      if (!signer.empty()) line += u" " + signer;
    }
    lines.push_back(line);
  }
  if (options.Contains(sdoReason)) lines.push_back((labels ? u"Reason: " : u"") + Sig.Reason());
  if (options.Contains(sdoLocation)) lines.push_back((labels ? u"Location: " : u"") + Sig.Location());
  if (options.Contains(sdoDate)) {
    std::u16string line = labels ? u"Date: " : u"";
    if (Sig.DateTime() != 0) line += rtl::AnsiToWide(SignatureDateText(gtMethods::FormatPDFDate(Sig.DateTime())));
    lines.push_back(line);
  }
  return lines;
}

bool HasFillColor(const TgtPDColorValue& C) {
  return C.ColorSpace != Transparent && C.Value[0] >= 0 && C.Value[1] >= 0 && C.Value[2] >= 0;
}

std::string SignatureAppearanceContent(TgtPDSignatureField& F, const TgtFieldLook& L) {
  const TgtPDColorValue& bg = L.Back;
  // The content saves and restores the graphics state, and the frame
  // without a background ends its path unpainted: a bare "re" would stay
  // open into the text object. No colour (none set, or a negative one)
  // paints nothing: a black box would hide the black text.
  std::string c = "q";
  if (HasFillColor(bg))
    c += " " + FloatToPDFStr(bg.Value[0]) + " " + FloatToPDFStr(bg.Value[1]) + " " + FloatToPDFStr(bg.Value[2]) +
         " rg 0 0 " + FloatToPDFStr(L.W) + " " + FloatToPDFStr(L.H) + " re f ";
  else
    c += " 0 0 " + FloatToPDFStr(L.W) + " " + FloatToPDFStr(L.H) + " re n ";
  c += FloatToPDFStr(L.Border.Value[0]) + " " + FloatToPDFStr(L.Border.Value[1]) + " " +
       FloatToPDFStr(L.Border.Value[2]) + " RG ";

  const TgtPDRect* own = F.Rect();
  const double w = own ? std::fabs(std::round(own->Right() - own->Left())) : 0;
  const double h = own ? std::fabs(std::round(own->Bottom() - own->Top())) : 0;
  TgtPDSignature* sig = F.Signature();
  const std::vector<std::u16string> source = sig ? BuildSignatureLines(*sig) : std::vector<std::u16string>{};
  TgtFont& font = *F.Font();
  std::vector<std::u16string> out = source;
  while (font.Size() > 3) {
    out.clear();
    int32_t error = 0;
    TgtFontProcessor processor(font.ToGraphicsFont(), error);
    if (error != kFPOk) break;
    bool failed = false;
    for (const std::u16string& line : source) {
      if (std::round(processor.GetTextWidth(line) * 0.75) <= w - 4) {
        out.push_back(line);
        continue;
      }
      failed = true;
      const size_t last = line.find_last_of(u' ');
      if (last == std::u16string::npos) {
        out.push_back(line);
      } else {
        out.push_back(Trimmed(line.substr(0, last)));
        out.push_back(line.substr(last + 1));
      }
    }
    if (!failed) break;
    double height = 0;
    for (const std::u16string& line : source) height += processor.GetTextHeight(line);
    height += static_cast<double>(font.Size()) * (static_cast<double>(source.size()) - 1);
    if (height <= h - 4) break;
    font.SetSize(font.Size() - 2);
  }
  const std::string size = std::to_string(ThreeQuarters(font.Size()));
  c += " BT /" + L.FontName + " " + size + " Tf " + L.FontColor + " rg  1 0 0 1 0 " + FloatToPDFStr(h - 2) +
       " Tm 0 -" + size + " TD ";
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i].empty()) continue;
    c += ShownString(rtl::WideToAnsi(out[i])) + " Tj ";
    if (i + 1 < out.size()) c += "T* ";
  }
  return c + "ET Q";
}

int32_t TgtPageFieldWriter::CreateSignatureField(TgtPDSignatureField& F, std::string& FontName) {
  int32_t number = 0;
  TgtPDDictionary& d = *NewDict(number);
  const TgtPDFormFieldOrientation o = F.Orientation();
  AddWidgetEntries(F, d, o, false);
  if (F.Visible()) {
    d.Add("MK", CreateAppearanceCharacteristics(F, o, false));
    d.Add("AP", CreateFieldAppearance(F, FontName, nullptr));
  }
  d.Add("FT", std::make_unique<TgtPDName>("Sig"));
  d.Add("P", std::make_unique<TgtPDIndirectRef>(FPage.Dictionary()->GetObjNumber(), 0));
  TgtPDSignature* sig = F.Signature();
  if (sig && NamesCertificate(*sig)) d.Add("V", std::make_unique<TgtPDIndirectRef>(CreateSignatureValue(*sig), 0));
  AddFlags(F, d);
  return number;
}

int32_t TgtPageFieldWriter::CreateSignatureValue(TgtPDSignature& S) { return CreateSignaturePlaceholder(FDoc, S); }

int32_t CreateSignaturePlaceholder(TgtPDDocument& Doc, TgtPDSignature& S) {
  TgtPDBaseDoc* base = Doc.BaseDoc();
  const int32_t number = NextObjectNumber(Doc);
  auto value = std::make_unique<TgtPDDictionary>(number, 0, base);
  TgtPDDictionary& d = *value;
  base->AddToCollection(std::move(value));
  base->SetSignatureObjNum(number);
  TgtSignature& record = base->GetSignature();
  record.Author = interactive::LiteralBytes(S.Author());
  record.ContactInfo = interactive::LiteralBytes(S.ContactInfo());
  record.Location = interactive::LiteralBytes(S.Location());
  record.Reason = interactive::LiteralBytes(S.Reason());
  record.Filter = S.Handler();
  record.CertificateMode = S.CertificateMode();
  record.PFXFileName = rtl::ToUtf8(S.PFXFileName());
  record.PFXPassword = S.PFXPassword();
  record.CertificateStorageName = S.CertificateStorageName();
  record.CertificateName = S.CertificateName();
  const TgtSigSubfilter sub = S.SubFilter();
  record.Subfilter = sub <= sfPkcs7Sha1 ? SubfilterName(sub) : "";
  record.DateTime = S.DateTime();
  record.Visible = S.Visible();
  // The room the signing save writes the signature dictionary into: the
  // writer finds this key and its blanks and fails when the dictionary
  // does not fit.
  d.Add(kSignaturePlaceholderKey, std::make_unique<TgtPDName>(std::string(kSignaturePlaceholderBlanks, ' ')));
  return number;
}

}  // namespace pdf
