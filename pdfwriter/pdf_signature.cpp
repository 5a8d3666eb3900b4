// Signing the generated file: the signature field's objects on its page, and
// the signature over the finished file.
#include <cmath>

#include "docengine/utils.h"
#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/operators.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/pdf_fonts.h"
#include "pdfwriter/settings.h"
#include "pdfwriter/signing.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

namespace {

// "150", "40.5": fifteen significant digits, never an exponent at the
// sizes a field can have.
std::string General(double value) { return rtl::FloatToTextDotA(std::isfinite(value) ? value : 0); }

}  // namespace

std::vector<std::u16string> TgtCustomPDFEngine::SignatureAppearanceLines(const TgtSignature& signature) {
  const TgtSigFieldAppearenceOptions options = signature.SigFieldAppearenceOptions();
  const bool labels = options.Has(sfaoShowLabels);
  std::vector<std::u16string> lines;
  auto add = [&](TgtSigFieldAppearenceOption option, const char16_t* label, const std::u16string& value) {
    if (options.Has(option) && !value.empty()) lines.push_back((labels ? std::u16string(label) : u"") + value);
  };
  add(sfaoShowName, u"Digitally signed by: ", signature.Author());
  add(sfaoShowReason, u"Reason: ", signature.Reason());
  add(sfaoShowLocation, u"Location: ", signature.Location());
  if (!signature.CertPassword().empty())
    add(sfaoShowDate, u"Date: ", AppearanceDateText(signature.DateTime(), rtl::Now()));
  return lines;
}

void TgtCustomPDFEngine::SetSignatureRect(const docengine::TgtRect& rect, int32_t pageNumber) {
  FRect = rect;
  FSigPageNumber = pageNumber;
}

void TgtCustomPDFEngine::WriteSignatureFieldObjects() {
  const TgtSignature& signature = *FSignature;
  // The hole is sized from a trial message of this signer, so a large key
  // or a long certificate still fits; the default size stays the least.
  if (!signature.CertFileName().empty() && (!signature.CertPassword().empty() || SignsWithoutPassword())) {
    try {
      const auto cert = TgtPKCS7::GetPFXCertWithPvtKey(signature.CertFileName(), signature.CertPassword());
      const std::string trial = TgtPKCS7::SignMessage(cert, std::string(20, '\0'), false);
      FSigHoleDigits = SignatureHoleDigits(trial.size());
    } catch (const rtl::Exception&) {
      // The signing step reports an unusable certificate.
    }
  }
  FSigDictionaryBlanks = SignatureDictionaryBlanks(FSigHoleDigits);
  FSigPageObjNumber = FPageList[FCurrentPage - 1]->ObjNo;

  // Placeholder of the signature dictionary.
  FSigDictObjNumber = NextObjectNumber();
  FWriter->RegisterObjectOffset(FWriter->Size(), FSigDictObjNumber);
  FWriter->WriteBytes(ObjectHeader(FSigDictObjNumber) + kCRLF + "<<");
  FTmpSigOffset1 = FWriter->Size();
  FWriter->WriteBytes(std::string(FSigDictionaryBlanks, ' ') + ">>" + kCRLF + "endobj" + kCRLF);

  std::string appearance;
  if (FDigitalSignature->FieldProperties().Visible()) {
    const int32_t number = NextObjectNumber();
    WriteSignatureAppearance(number);
    appearance = " /AP <</N " + ObjectReference(number) + " >> ";
  }

  FSigObjNumber = NextObjectNumber();
  const double toPoints = 72.0 / ScreenResolution();
  const double pageHeight = FPageList[FCurrentPage - 1]->Height;
  const std::string rect = "/Rect [ " + FormatNumber(FRect.Left * toPoints) + " " +
                           FormatNumber(pageHeight - FRect.Top * toPoints) + " " +
                           FormatNumber(FRect.Right * toPoints) + " " +
                           FormatNumber(pageHeight - FRect.Bottom * toPoints) + " ]";
  const std::u16string name = FSigFieldName.empty() ? u"Signature" : FSigFieldName;
  const std::string title = EscapeLiteralBytes(EncryptObjectString(TextStringBytes(name), FSigObjNumber, 0));
  FWriter->WriteObject("/Type /Annot /Subtype /Widget " + rect + GetBorderStyle() + GetWidgetColors() + appearance +
                           " /FT /Sig /P " + ObjectReference(FSigPageObjNumber) + " /V " +
                           ObjectReference(FSigDictObjNumber) + " /T (" + title + ") /Ff 0 /F 4" + kCRLF,
                       FSigObjNumber, true);
  FAnnots += " " + ObjectReference(FSigObjNumber);
}

void TgtCustomPDFEngine::WriteSignatureAppearance(int32_t number) {
  const TgtFieldProperties& field = FDigitalSignature->FieldProperties();
  graphics::Font font = field.Font();
  if (font.Name().empty()) font.SetName(u"Arial");

  // The box in points, laid out width first.
  const double toPoints = 72.0 / ScreenResolution();
  const double w = (FRect.Right - FRect.Left) * toPoints;
  const double h = (FRect.Bottom - FRect.Top) * toPoints;
  const long wi = std::lround(std::fabs(w));
  const long hi = std::lround(std::fabs(h));
  auto widthOf = [&](const std::u16string& text) { return std::lround(GetTextSize(text, font).cx * toPoints); };
  auto heightOf = [&](const std::u16string& text) { return std::lround(GetTextSize(text, font).cy * toPoints); };

  const SignatureAppearanceRules rules = AppearanceRules();
  std::vector<std::u16string> lines;
  WrapSignatureLines(SignatureAppearanceLines(*FSignature), widthOf, lines, wi - 4, rules.wrap);
  int size = font.Size();
  if (rules.shrinkFontToFit) {
    long total = 0;
    for (const auto& line : lines) total += heightOf(line);
    if (!lines.empty() && total + size * static_cast<long>(lines.size() - 1) > hi - 4) size -= 2;
  }

  // The appearance draws with a simple font of the field's face; the shared
  // resources list it.
  const int fontIndex = FindOrAddFont(font);
  for (const auto& line : lines) FFontTable[fontIndex]->AddUsedCharacters(line);

  std::string content = "q " + rtl::WideToAnsi(docengine::ColorToPDFRGB(field.FillColor())) + " rg 0 0 " + General(w) +
                        " " + General(h) + " re f 0 0 0 RG" + kCRLF;
  // "0 -size TD" also sets the leading that T* moves by.
  content += " BT /F" + std::to_string(fontIndex) + " " + std::to_string(size) + " Tf " +
             rtl::WideToAnsi(docengine::ColorToPDFRGB(font.GetColor())) + " rg  1 0 0 1 1 " +
             std::to_string(hi - 2) + " Tm 0 -" + std::to_string(size) + " TD";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    content += "(" + EscapeLiteralBytes(rtl::WideToAnsi(lines[i])) + ") Tj" + kCRLF;
    if (i + 1 < lines.size()) content += std::string("T*") + kCRLF;
  }
  content += "ET Q";

  rtl::MemoryStream data;
  data.WriteBytes(content);
  EncryptObjectStream(data, data.Size(), 0, number);
  FWriter->RegisterObjectOffset(FWriter->Size(), number);
  FWriter->WriteBytes(ObjectHeader(number) + kCRLF + "<< /BBox [ 0 0 " + General(w) + " " + General(h) +
                      " ] /Matrix [ 1 0 0 1 0 0 ] /Resources " + ObjectReference(5) +
                      " /Subtype /Form /Length " + std::to_string(data.Size()) + ">>" + kCRLF + "stream" + kCRLF);
  FWriter->WriteBytes(data.Bytes());
  FWriter->WriteBytes(std::string(kCRLF) + "endstream" + kCRLF + "endobj" + kCRLF);
}

void TgtCustomPDFEngine::CompleteSignature() {
  rtl::Stream& out = Output();
  TgtSignature& signature = *FSignature;
  FTmpSigOffset2 = out.Size();

  auto literal = [&](const std::u16string& text) {
    return "(" + EscapeLiteralBytes(EncryptObjectString(TextStringBytes(text), FSigDictObjNumber, 0)) + ")";
  };
  std::string entries = "/Type /Sig /Filter /" + rtl::WideToAnsi(signature.FFilter) + " /SubFilter /" +
                        rtl::WideToAnsi(signature.FSubFilter);
  if (!signature.Author().empty()) entries += " /Name " + literal(signature.Author());
  if (!signature.Reason().empty()) entries += " /Reason " + literal(signature.Reason());
  if (!signature.Location().empty()) entries += " /Location " + literal(signature.Location());
  if (!signature.ContactInfo().empty()) entries += " /ContactInfo " + literal(signature.ContactInfo());
  const std::u16string date = SignatureDictionaryDate(signature);
  if (!date.empty()) entries += " /M " + literal(date);
  const SignatureLayout layout = LayOutSignatureDictionary(entries, FTmpSigOffset1, FTmpSigOffset2, FSigHoleDigits);
  // Written over the reserved blanks only: a longer dictionary would break
  // the file, so it is refused and the file stays unsigned.
  if (layout.text.size() > FSigDictionaryBlanks)
    throw rtl::Exception(u"The signature's texts (name, reason, location, contact) are too long for the "
                         u"room reserved for them");
  out.Seek(FTmpSigOffset1, rtl::SeekOrigin::Beginning);
  out.WriteBytes(layout.text);

  const TgtSignature& settings = FDigitalSignature->SignatureProperties();
  if (!SignsWithoutPassword() && (settings.CertFileName().empty() || settings.CertPassword().empty())) return;

  signature.FOffset1 = 0;
  signature.FOffset2 = layout.p1;
  signature.FOffset3 = layout.p2;
  signature.FOffset4 = layout.rest;
  // Whatever goes wrong from here leaves a hole of zeros (a well-formed,
  // invalid signature), never a value cut to fit.
  auto fail = [&](const std::u16string& message) {
    out.Seek(layout.p1 + 1, rtl::SeekOrigin::Beginning);
    out.WriteBytes(std::string(FSigHoleDigits, '0'));
    throw rtl::Exception(message);
  };
  std::string signedBytes(static_cast<size_t>(layout.p1 + layout.rest), '\0');
  out.Seek(0, rtl::SeekOrigin::Beginning);
  int64_t got = out.Read(signedBytes.data(), layout.p1);
  out.Seek(layout.p2, rtl::SeekOrigin::Beginning);
  got += out.Read(signedBytes.data() + layout.p1, layout.rest);
  if (got != layout.p1 + layout.rest) fail(u"The written file cannot be read back for signing");

  std::optional<crypto::Certificate> cert;
  try {
    cert = TgtPKCS7::GetPFXCertWithPvtKey(signature.CertFileName(), signature.CertPassword());
  } catch (const rtl::Exception& e) {
    fail(e.Message());
  }
  if (!cert) fail(u"The certificate file holds no certificate with its private key");
  const std::string digest = TgtPKCS7::ComputeHash(signedBytes);
  if (digest.empty()) fail(u"The signed bytes could not be hashed");
  const std::string message = TgtPKCS7::SignMessage(cert, digest, false);
  if (message.empty()) fail(u"The document could not be signed with this certificate");
  const std::string hex = SignatureHexValue(message, FSigHoleDigits);
  if (hex.empty()) fail(u"The signature is larger than the room reserved for it");
  out.Seek(layout.p1 + 1, rtl::SeekOrigin::Beginning);
  out.WriteBytes(hex);
  out.Seek(0, rtl::SeekOrigin::End);
}

}  // namespace pdfwriter
