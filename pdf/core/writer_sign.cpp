// The signing part of a save: once the file (or update) is complete, the
// signature dictionary replaces the placeholder's room and the bytes around
// its /Contents are signed. Everything is checked and signed before the
// first byte of the placeholder changes, so a failure leaves the complete
// file with its placeholder, unsigned, and the error reaches the caller.
#include <algorithm>
#include <new>

#include "pdf/core/base_doc.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/gt_methods.h"
#include "pdf/core/writer.h"
#include "pdf/filters/security/pkcs7.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

// The key of the placeholder dictionary the form-field layer creates; its
// value, a name of blanks, is the room the signature dictionary takes.
constexpr std::string_view kPlaceholderKey = "Dodidevi";
constexpr std::string_view kRoomStart = "/Dodidevi /";
// /Contents reserves this many hex digits: 7,500 signature bytes.
constexpr size_t kHexDigits = 15000;
// The longest placeholder looked at; the form-field layer makes 15,512 bytes.
constexpr int64_t kLongestRoom = 1 << 16;
constexpr int64_t kReadBlock = 1 << 20;

std::string Num(int64_t v) { return gtMethods::IntToStrSafe(v); }

// As every literal string is written: "(", ")" and "\" escaped, so that no
// text a user types can end the string or the dictionary early.
std::string Literal(const std::string& text) { return SimpleText(TgtPDString(text, false)); }

constexpr std::string_view kDetached = "adbe.pkcs7.detached";

// A SHA-1 signature ("adbe.pkcs7.sha1": a SHA-1 digest signed with SHA-1) is
// no longer safe: that request is signed as the detached form with SHA-256,
// which every reader of the other form reads too. Other sub-filters stay as
// asked (and are not signed).
std::string WrittenSubfilter(const TgtSignature& Sig) {
  return Sig.Subfilter == "adbe.pkcs7.sha1" ? std::string(kDetached) : Sig.Subfilter;
}

bool HoldsPlaceholder(const TgtPDBaseObject* o) {
  return o && o->IsDict() && static_cast<const TgtPDDictionary*>(o)->LookupRefObj(kPlaceholderKey);
}

// Count bytes at At into Out, read in blocks; a short read raises
// rtl::ReadError.
void ReadAt(rtl::Stream& file, int64_t at, char* out, int64_t count) {
  if (file.Seek(at, rtl::SeekOrigin::Beginning) != at) throw ExInvalidStream();
  for (int64_t done = 0; done < count;) {
    const int64_t n = std::min(kReadBlock, count - done);
    file.ReadBuffer(out + done, n);
    done += n;
  }
}

// The bytes the signature dictionary may take at At: "/Dodidevi /" and the
// blanks after it, up to the ">>" that closes the placeholder. 0 when the
// bytes there are no placeholder: nothing else is ever overwritten.
int64_t PlaceholderRoom(rtl::Stream& file, int64_t at, int64_t size) {
  const int64_t count = std::min(kLongestRoom, size - at);
  if (count <= 0) return 0;
  std::string bytes(static_cast<size_t>(count), '\0');
  ReadAt(file, at, bytes.data(), count);
  if (!bytes.starts_with(kRoomStart)) return 0;
  const size_t end = bytes.find_first_not_of(' ', kRoomStart.size());
  if (end == std::string::npos || bytes.compare(end, 2, ">>") != 0) return 0;
  return static_cast<int64_t>(end);
}

}  // namespace

int64_t TgtPDWriter::FindSignaturePlaceholder(int32_t& Number, int32_t& Gen) {
  TgtPDBaseDoc* doc = FParentDoc;
  // Only an object this save wrote: the bytes of a source file that an
  // update copied belong to its earlier signatures.
  const auto writtenHere = [&](int32_t number) {
    const TgtPDXRefEntry* e = number > 0 && number < FXRef->GetSize() ? FXRef->GetEntry(number) : nullptr;
    return e && e->IsFilled() && e->GetEntryType() == xeUnCompressed;
  };
  int32_t number = -1;
  {
    // The file as written, read as a reader would: only the catalog, the
    // form and its fields are fetched.
    TgtPDBaseDoc written;
    written.LoadDocument(FFile, doc->GetPassword());
    const TgtPDBaseObject* form = written.GetDocRoot()->LookUp("AcroForm");
    const TgtPDBaseObject* fields = form && form->IsDict() ? static_cast<const TgtPDDictionary*>(form)->LookUp("Fields")
                                                           : nullptr;
    if (fields && fields->IsArray()) {
      const auto* list = static_cast<const TgtPDArray*>(fields);
      // The first signature field whose value is a placeholder: only the
      // field the form-field layer just added holds one.
      for (int32_t i = 0; i < list->GetLength() && number < 0; ++i) {
        const TgtPDBaseObject* f = list->Get(i);
        if (!f || !f->IsDict()) continue;
        const auto* field = static_cast<const TgtPDDictionary*>(f);
        const TgtPDBaseObject* type = field->LookUp("FT");
        const TgtPDBaseObject* value = field->LookupRefObj("V");
        if (!type || !type->IsName("Sig") || !value || !value->IsIndirectRef()) continue;
        if (HoldsPlaceholder(field->LookUp("V")) && writtenHere(value->GetObjNumber())) number = value->GetObjNumber();
      }
    }
  }
  if (number < 0 && doc->GetSignatureObjNum() > 0) {
    // The document's own placeholder, under the number this save gave it
    // (a full save renumbers).
    const TgtPDBaseObject* own = doc->FindLoaded(doc->GetSignatureObjNum());
    if (HoldsPlaceholder(own) && !own->IsDirect() && writtenHere(own->GetObjNumber())) number = own->GetObjNumber();
  }
  if (number < 0) return 0;
  const TgtPDXRefEntry* entry = FXRef->GetEntry(number);
  Number = number;
  Gen = entry->GetGenNum();
  const std::string header = Num(number) + " " + Num(entry->GetGenNum()) + " obj\r\n<<";
  return static_cast<int64_t>(entry->GetOffset()) + static_cast<int64_t>(header.size());
}

void TgtPDWriter::WriteSignatureDictionary(const StringEncryptor& Encrypt) {
  int32_t number = 0, gen = 0;
  const int64_t at = FindSignaturePlaceholder(number, gen);
  if (at == 0) throw EPDFProcessor(std::u16string(u"Signing: the saved file holds no signature placeholder"));
  // In an encrypted file the texts are encrypted with the dictionary's
  // object, as hex strings; only /Contents stays in clear.
  const auto str = [&](const std::string& bytes) {
    return Encrypt ? "<" + gtMethods::TextToHex(Encrypt(bytes, number, gen)) + ">" : Literal(bytes);
  };
  const TgtSignature& sig = FParentDoc->GetSignature();
  std::string text =
      "/Type /Sig /Filter /" + EncodeName(sig.Filter) + " /SubFilter /" + EncodeName(WrittenSubfilter(sig));
  if (!sig.Author.empty()) text += " /Name " + str(sig.Author);
  if (!sig.Reason.empty()) text += " /Reason " + str(sig.Reason);
  if (!sig.Location.empty()) text += " /Location " + str(sig.Location);
  if (!sig.ContactInfo.empty()) text += " /ContactInfo " + str(sig.ContactInfo);
  if (sig.DateTime != 0) {
    const std::string date = gtMethods::FormatPDFDate(sig.DateTime);
    text += Encrypt ? "/M " + str(date) : "/M (" + date + ")";
  }
  text += " /Contents<";

  rtl::Stream& file = *FFile;
  const int64_t size = file.Size();
  const int64_t room = PlaceholderRoom(file, at, size);
  if (room == 0) throw EPDFProcessor(std::u16string(u"Signing: the saved file holds no signature placeholder"));

  // The "<" of /Contents, the byte after the ">" of its reserved digits,
  // and the rest of the file: the two signed ranges are [0, l1) and
  // [s2, s2 + l2).
  const int64_t l1 = at + static_cast<int64_t>(text.size()) - 1;
  const int64_t s2 = l1 + static_cast<int64_t>(kHexDigits) + 2;
  const int64_t l2 = size - s2;
  const std::string range = "/ByteRange [0 " + Num(l1) + " " + Num(s2) + " " + Num(l2) + "]";
  if (static_cast<int64_t>(text.size() + kHexDigits + 1 + range.size()) > room)
    throw EPDFProcessor(std::u16string(u"Signing: the signature texts do not fit the placeholder"));

  // The signed bytes as they will stand once the dictionary is written.
  std::string data;
  try {
    data.resize(static_cast<size_t>(l1 + l2));
  } catch (const std::bad_alloc&) {
    throw ExOutOfMemory(std::u16string(u"Out of memory"));
  }
  ReadAt(file, 0, data.data(), l1);
  ReadAt(file, s2, data.data() + l1, l2);
  data.replace(static_cast<size_t>(at), text.size() - 1, text, 0, text.size() - 1);
  data.replace(static_cast<size_t>(l1), range.size(), range);

  const std::string blob = SignByteRanges(data);
  if (blob.size() * 2 > kHexDigits)
    throw EPDFProcessor(std::u16string(u"Signing: the signature is longer than the 7500 bytes reserved for it"));
  std::string hex = gtMethods::BytesToHex(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
  hex.resize(kHexDigits, '0');
  const std::string filled = text + hex + ">" + range;
  if (file.Seek(at, rtl::SeekOrigin::Beginning) != at) throw ExInvalidStream();
  file.WriteBuffer(filled.data(), static_cast<int64_t>(filled.size()));
}

std::string TgtPDWriter::SignByteRanges(std::string_view Data) {
  const TgtSignature& sig = FParentDoc->GetSignature();
  const bool detached = WrittenSubfilter(sig) == kDetached;
  // The bytes themselves, in a detached message with a SHA-256 digest.
  const auto sign = [&](const TgtSignerBase& signer, const TgtCertContext& cert) -> std::string {
    return detached ? signer.SignMessage(cert, Data, true) : std::string();
  };
  std::string blob;
  if (sig.CertificateMode == gtcmPFXFile) {
    if (detached) {
      TgtPKCS7 signer;
      TgtCertContext cert =
          signer.GetPFXCertWithPvtKey(rtl::FromUtf8(sig.PFXFileName), rtl::AnsiToWide(sig.PFXPassword));
      blob = sign(signer, cert);
      signer.CloseCertificate(cert);
    }
  } else {
    TgtPKCS1 signer;
    TgtCertStore store = signer.OpenCertificateStorage(sig.CertificateStorageName);
    TgtCertContext cert = signer.GetCertificateFromStore(store, sig.CertificateName);
    if (!cert) throw ExInvalidPassword(std::u16string(u"Invalid certificate name!"));
    blob = sign(signer, cert);
    signer.CloseCertificate(cert);
    signer.CloseCertificateStorage(store);
  }
  if (blob.empty()) throw ExInvalidPassword(std::u16string(u"Signing cancelled!"));
  return blob;
}

}  // namespace pdf
