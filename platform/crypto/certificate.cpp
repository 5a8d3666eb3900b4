#include "platform/crypto/certificate.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <utility>

#include "platform/crypto/internal.h"
#include "platform/rtl/unicode.h"

namespace crypto {
namespace {

// The keys of X.500 name texts; other attributes are written as OID.<oid>.
struct NameKey {
  int nid;
  const char16_t* key;
};
constexpr NameKey kNameKeys[] = {
    {NID_commonName, u"CN"},
    {NID_localityName, u"L"},
    {NID_organizationName, u"O"},
    {NID_organizationalUnitName, u"OU"},
    {NID_pkcs9_emailAddress, u"E"},
    {NID_countryName, u"C"},
    {NID_stateOrProvinceName, u"S"},
    {NID_streetAddress, u"STREET"},
    {NID_title, u"T"},
    {NID_givenName, u"G"},
    {NID_initials, u"I"},
    {NID_surname, u"SN"},
    {NID_domainComponent, u"DC"},
    {NID_serialNumber, u"SERIALNUMBER"},
};

std::u16string KeyOf(const ASN1_OBJECT* object) {
  const int nid = OBJ_obj2nid(object);
  for (const NameKey& k : kNameKeys)
    if (k.nid == nid) return k.key;
  char dotted[128];
  const int n = OBJ_obj2txt(dotted, sizeof dotted, object, 1);
  return u"OID." + rtl::FromUtf8(std::string_view(dotted, n > 0 ? std::min<size_t>(n, sizeof dotted - 1) : 0));
}

bool IsStringType(int type) {
  switch (type) {
    case V_ASN1_UTF8STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_T61STRING:
    case V_ASN1_BMPSTRING:
    case V_ASN1_UNIVERSALSTRING:
    case V_ASN1_NUMERICSTRING:
    case V_ASN1_VISIBLESTRING:
    case V_ASN1_GENERALSTRING:
      return true;
    default:
      return false;
  }
}

// The value as text; "" when it cannot be converted.
std::u16string StringValue(const ASN1_STRING* value) {
  if (!value) return {};
  unsigned char* utf8 = nullptr;
  const int n = ASN1_STRING_to_UTF8(&utf8, value);
  if (n < 0) return {};
  std::u16string text = rtl::FromUtf8(std::string_view(reinterpret_cast<char*>(utf8), n));
  OPENSSL_free(utf8);
  return text;
}

std::u16string EntryValue(const ASN1_STRING* value) {
  if (IsStringType(ASN1_STRING_type(value))) return StringValue(value);
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string text = u"#";
  const unsigned char* p = ASN1_STRING_get0_data(value);
  for (int i = 0; i < ASN1_STRING_length(value); ++i) {
    text += kHex[p[i] >> 4];
    text += kHex[p[i] & 15];
  }
  return text;
}

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

std::u16string Quoted(const std::u16string& value) {
  const bool quote = !value.empty() && (IsSpace(value.front()) || IsSpace(value.back()) ||
                                        value.find_first_of(u",+=\"<>#;\n") != std::u16string::npos);
  if (!quote) return value;
  std::u16string text = u"\"";
  for (char16_t c : value) {
    text += c;
    if (c == u'"') text += c;
  }
  return text + u'"';
}

std::u16string FormatName(const X509_NAME* name, NameStyle style) {
  std::u16string text;
  int lastSet = -1;
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    const int set = X509_NAME_ENTRY_set(entry);
    if (i > 0) text += set == lastSet ? u" + " : u", ";
    lastSet = set;
    if (style == NameStyle::X500) text += KeyOf(X509_NAME_ENTRY_get_object(entry)) + u'=';
    text += Quoted(EntryValue(X509_NAME_ENTRY_get_data(entry)));
  }
  return text;
}

std::u16string FirstAttribute(const X509_NAME* name, int nid) {
  const int i = X509_NAME_get_index_by_NID(name, nid, -1);
  if (i < 0) return {};
  return StringValue(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i)));
}

std::u16string AltEmail(const X509* cert) {
  auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  std::u16string email;
  for (int i = 0; names && i < sk_GENERAL_NAME_num(names); ++i) {
    const GENERAL_NAME* n = sk_GENERAL_NAME_value(names, i);
    if (n->type == GEN_EMAIL) {
      email = StringValue(n->d.rfc822Name);
      break;
    }
  }
  GENERAL_NAMES_free(names);
  return email;
}

TimePoint ToTimePoint(const ASN1_TIME* time) {
  std::tm tm{};
  if (!time || ASN1_TIME_to_tm(time, &tm) != 1) return TimePoint{};
  return std::chrono::system_clock::from_time_t(timegm(&tm));
}

}  // namespace

Certificate::Certificate(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

std::u16string Certificate::SimpleDisplayName() const {
  detail::ErrorQueueGuard guard;
  const X509_NAME* subject = X509_get_subject_name(impl_->cert);
  for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
    std::u16string name = FirstAttribute(subject, nid);
    if (!name.empty()) return name;
  }
  std::u16string email = AltEmail(impl_->cert);
  if (!email.empty() || X509_NAME_entry_count(subject) == 0) return email;
  return EntryValue(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, 0)));
}

std::u16string Certificate::EmailName() const {
  detail::ErrorQueueGuard guard;
  std::u16string email = AltEmail(impl_->cert);
  if (!email.empty()) return email;
  return FirstAttribute(X509_get_subject_name(impl_->cert), NID_pkcs9_emailAddress);
}

std::u16string Certificate::SubjectX500() const {
  return FormatName(X509_get_subject_name(impl_->cert), NameStyle::X500);
}

std::u16string Certificate::IssuerX500() const {
  return FormatName(X509_get_issuer_name(impl_->cert), NameStyle::X500);
}

std::string Certificate::SerialBytes() const {
  detail::ErrorQueueGuard guard;
  unsigned char* der = nullptr;
  const int n = i2d_ASN1_INTEGER(X509_get0_serialNumber(impl_->cert), &der);
  std::string bytes;
  if (n > 2) {
    // Skip the tag and the length octets of the DER integer.
    size_t start = 2;
    if (der[1] & 0x80) start += der[1] & 0x7F;
    for (size_t i = static_cast<size_t>(n); i > start; --i) bytes += static_cast<char>(der[i - 1]);
  }
  OPENSSL_free(der);
  return bytes;
}

TimePoint Certificate::NotBefore() const { return ToTimePoint(X509_get0_notBefore(impl_->cert)); }

TimePoint Certificate::NotAfter() const { return ToTimePoint(X509_get0_notAfter(impl_->cert)); }

int Certificate::VerifyTimeValidity(TimePoint now) const {
  if (now < NotBefore()) return -1;
  if (now > NotAfter()) return 1;
  return 0;
}

bool Certificate::HasPrivateKey() const { return impl_->key != nullptr; }

std::string Certificate::Der() const {
  unsigned char* der = nullptr;
  const int n = i2d_X509(impl_->cert, &der);
  std::string bytes;
  if (n > 0) bytes.assign(reinterpret_cast<char*>(der), n);
  OPENSSL_free(der);
  return bytes;
}

std::u16string detail::SubjectText(const Certificate& certificate, NameStyle style) {
  return FormatName(X509_get_subject_name(certificate.Internal().cert), style);
}

std::u16string NameText(std::string_view derName, NameStyle style) {
  detail::ErrorQueueGuard guard;
  const auto* p = reinterpret_cast<const unsigned char*>(derName.data());
  X509_NAME* name = d2i_X509_NAME(nullptr, &p, static_cast<long>(derName.size()));
  if (!name) return {};
  std::u16string text = FormatName(name, style);
  X509_NAME_free(name);
  return text;
}

}  // namespace crypto
