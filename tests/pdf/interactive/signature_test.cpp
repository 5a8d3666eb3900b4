// Signature values read from /V and validated: files signed by pdfsig and
// by `openssl cms` (both judged by pdfsig first), the values kept and read
// by the signature field, and bad input, which reads invalid and never
// raises.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/pages/resource.h"
#include "platform/crypto/pkcs7.h"
#include "platform/crypto/store.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/interactive/interactive_fixture.h"
#include "tests/pdf/interactive/signer_pki.h"
#include "tests/support/signable_pdf.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using interactivefixture::Q;
using testsupport::ReadFile;
using testsupport::SignablePdf;
using testsupport::WriteFile;

using signerpki::Pki;
using signerpki::Must;
using signerpki::Shell;

struct Range {
  int64_t a = -1, b = -1, c = -1, d = -1;
};
Range LastByteRange(const std::string& file) {
  Range r;
  const size_t at = file.rfind("/ByteRange");
  if (at != std::string::npos)
    std::sscanf(file.c_str() + at, "/ByteRange [%ld %ld %ld %ld", &r.a, &r.b, &r.c, &r.d);
  return r;
}

// The file with one byte inside the first signed range changed: the minor
// version digit of the header, which every reader skips over.
std::string Tampered(std::string file) {
  file[7] = file[7] == '3' ? '4' : '3';
  return file;
}

// pdfsig's verdict on a file: "Signature is Valid." and its type line.
struct PdfsigView {
  bool valid = false, expired = false;
  std::string type, commonName, output;
};
PdfsigView Pdfsig(const fs::path& file, const fs::path& nss = {}) {
  PdfsigView v;
  Shell("timeout 30 pdfsig " + (nss.empty() ? "" : "-nssdir sql:" + Q(nss) + " ") + Q(file), &v.output);
  v.valid = v.output.find("Signature Validation: Signature is Valid.") != std::string::npos;
  v.expired = v.output.find("Certificate has Expired") != std::string::npos;
  auto line = [&](const std::string& key) {
    const size_t at = v.output.find(key);
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size();
    return v.output.substr(from, v.output.find('\n', from) - from);
  };
  v.type = line("Signature Type: ");
  v.commonName = line("Signer Certificate Common Name: ");
  return v;
}

// A document opened from bytes with its form's signature fields.
struct Signed {
  TgtPDDocument doc;
  std::vector<std::unique_ptr<TgtPDSignatureField>> fields;
  explicit Signed(const std::string& bytes) {
    doc.LoadDocument(new rtl::MemoryStream(bytes), false, true);
    fields = FormSignatureFields(doc);
  }
  TgtPDSignature* First() { return fields.empty() ? nullptr : fields[0]->Signature(); }
};

std::string Sha1Of(const std::string& s) { return crypto::Sha1(s); }

void ExpectOffsets(TgtPDSignature& sig, const Range& r) {
  int32_t a, b, c, d;
  sig.GetByteOffset(a, b, c, d);
  EXPECT_EQ(a, r.a);
  EXPECT_EQ(b, r.b);
  EXPECT_EQ(c, r.c);
  EXPECT_EQ(d, r.d);
}

void ExpectTestSigner(TgtPDSignature& sig) {
  TgtSigCertificate& cert = sig.Certificate();
  EXPECT_EQ(rtl::ToUtf8(cert.Signer()), "Test Signer <t@example.org>");
  EXPECT_EQ(rtl::ToUtf8(cert.Issuer()), "CN=Test Signer, E=t@example.org");
  EXPECT_EQ(rtl::ToUtf8(cert.Subject()), "CN=Test Signer, E=t@example.org");
  const rtl::TDateTime now = rtl::Now();
  EXPECT_LE(cert.ValidFrom(), now);
  EXPECT_GE(cert.ValidTill(), now);
  EXPECT_NEAR(cert.ValidTill() - cert.ValidFrom(), 2.0, 0.01);
  EXPECT_FALSE(cert.IsExpired());
}

// A 2-page text file with an unsigned /FT /Sig field (object 7) on page 1.
std::string TwoPageFileWithField() {
  const std::string text = "BT /F1 12 Tf 20 100 Td (Hello) Tj ET";
  return pagefixture::MakePdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Resources << /Font << /F1 6 0 R >> >> "
       "/Annots [7 0 R] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Resources << /Font << /F1 6 0 R >> >> >>",
       "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
       "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Unsigned) /Rect [10 10 100 50] /P 3 0 R /F 4 >>"});
}

}  // namespace

TEST(PdfSignature, PdfsigSignedCopyReadsWhatPdfsigPrints) {
  const Pki& pki = Pki::Get();
  const fs::path dir = testsupport::MakeTempDir("pdfsig");
  WriteFile(dir / "in.pdf", TwoPageFileWithField());
  Must("timeout 60 pdfsig -nssdir sql:" + Q(pki.nss) + " -add-signature -nick signer -reason Because " +
       Q(dir / "in.pdf") + " " + Q(dir / "signed.pdf"));
  const PdfsigView judge = Pdfsig(dir / "signed.pdf", pki.nss);
  ASSERT_TRUE(judge.valid) << judge.output;
  const std::string bytes = ReadFile(dir / "signed.pdf");

  {
    TgtPDDocument doc;
    doc.LoadDocument(rtl::FromUtf8((dir / "signed.pdf").string()));
    auto fields = FormSignatureFields(doc);
    ASSERT_EQ(fields.size(), 1u);
    TgtPDSignature* sig = fields[0]->Signature();
    ASSERT_NE(sig, nullptr);
    EXPECT_TRUE(sig->IsValid());
    EXPECT_EQ(SubfilterName(sig->SubFilter()), judge.type);
    ExpectTestSigner(*sig);
    EXPECT_EQ(rtl::ToUtf8(sig->Author()), "Test Signer");
    EXPECT_EQ(rtl::ToUtf8(sig->Reason()), "Because");
    EXPECT_GT(sig->DateTime(), rtl::Now() - 1);
    ExpectOffsets(*sig, LastByteRange(bytes));

    auto unsigned_ = TgtPDFormField::MakeFormField(&doc, nullptr, doc.BaseDoc()->GetObject(7), {});
    auto* field = dynamic_cast<TgtPDSignatureField*>(unsigned_.get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Signature(), nullptr);
  }
  EXPECT_EQ(ReadFile(dir / "signed.pdf"), bytes);

  Signed changed(Tampered(bytes));
  ASSERT_NE(changed.First(), nullptr);
  EXPECT_FALSE(changed.First()->IsValid());
}

TEST(PdfSignature, OpensslBlobsOnBothSubFiltersValidateAsPdfsigSays) {
  const Pki& pki = Pki::Get();
  struct Case {
    const char* subFilter;
    bool overDigest;  // -nodetach over the SHA-1 of the ranges
  };
  for (const Case& c : {Case{"adbe.pkcs7.detached", false}, Case{"adbe.pkcs7.sha1", true}}) {
    SCOPED_TRACE(c.subFilter);
    const fs::path dir = testsupport::MakeTempDir("cms");
    const SignablePdf pdf(c.subFilter, 8192, "/Name (Jo Writer) /Reason (Approval) /Location (Bern)");
    WriteFile(dir / "data.bin", c.overDigest ? Sha1Of(pdf.SignedBytes()) : pdf.SignedBytes());
    Must("timeout 60 openssl cms -sign -binary -md sha1 -outform DER -signer " + Q(pki.cert) + " -inkey " +
         Q(pki.key) + " -in " + Q(dir / "data.bin") + " -out " + Q(dir / "blob.der") +
         (c.overDigest ? " -nodetach" : ""));
    const std::string bytes = pdf.WithSignature(ReadFile(dir / "blob.der"));
    WriteFile(dir / "signed.pdf", bytes);
    const PdfsigView judge = Pdfsig(dir / "signed.pdf");
    ASSERT_TRUE(judge.valid) << judge.output;

    TgtPDDocument doc;
    doc.LoadDocument(rtl::FromUtf8((dir / "signed.pdf").string()));
    auto fields = FormSignatureFields(doc);
    ASSERT_EQ(fields.size(), 1u);
    TgtPDSignature* sig = fields[0]->Signature();
    ASSERT_NE(sig, nullptr);
    EXPECT_TRUE(sig->IsValid());
    EXPECT_EQ(SubfilterName(sig->SubFilter()), judge.type);
    ExpectTestSigner(*sig);
    EXPECT_EQ(rtl::ToUtf8(sig->Author()), "Jo Writer");
    EXPECT_EQ(rtl::ToUtf8(sig->Reason()), "Approval");
    EXPECT_EQ(rtl::ToUtf8(sig->Location()), "Bern");
    EXPECT_EQ(sig->Handler(), "Adobe.PPKLite");
    EXPECT_DOUBLE_EQ(sig->DateTime(), rtl::EncodeDate(2026, 1, 1) + 0.5);
    ExpectOffsets(*sig, LastByteRange(bytes));
    EXPECT_EQ(ReadFile(dir / "signed.pdf"), bytes);

    Signed changed(Tampered(bytes));
    ASSERT_NE(changed.First(), nullptr);
    EXPECT_FALSE(changed.First()->IsValid());
  }
}

TEST(PdfSignature, BlobWhoseLastNibbleIsZeroValidates) {
  const Pki& pki = Pki::Get();
  // The RSA signature is fixed by the signed bytes: vary a name until the
  // blob's last hex digit is 0 (one try in 16 on average).
  for (int i = 0; i < 400; ++i) {
    const SignablePdf pdf("adbe.pkcs7.detached", 8192, "/Name (" + std::to_string(i) + ")");
    const std::string blob = crypto::SignPkcs7(pki.signer, pdf.SignedBytes(), true);
    ASSERT_FALSE(blob.empty());
    if ((static_cast<unsigned char>(blob.back()) & 15) != 0) continue;
    Signed doc(pdf.WithSignature(blob));
    ASSERT_NE(doc.First(), nullptr);
    EXPECT_TRUE(doc.First()->IsValid());
    EXPECT_EQ(doc.First()->Certificate().ContentString().substr(0, blob.size()), blob);
    return;
  }
  FAIL() << "no blob ended in a 0 nibble";
}

TEST(PdfSignature, KeptValuesAndReading) {
  const Pki& pki = Pki::Get();
  // A sub-filter the reader does not know keeps the default; the x509 kind
  // is read and never valid, even over a good blob.
  for (const auto& [name, kind] : std::vector<std::pair<std::string, TgtSigSubfilter>>{
           {"adbe.x509.rsa_sha1", sfX509RsaSha1}, {"ETSI.CAdES.detached", sfPkcs7Sha1}}) {
    SCOPED_TRACE(name);
    const SignablePdf pdf(name);
    Signed doc(pdf.WithSignature(crypto::SignPkcs7(pki.signer, pdf.SignedBytes(), true)));
    ASSERT_NE(doc.First(), nullptr);
    EXPECT_EQ(doc.First()->SubFilter(), kind);
    EXPECT_FALSE(doc.First()->IsValid());
  }
  {
    // The e-mail "a@example.org" sorts before "zed": the display name alone.
    const SignablePdf pdf("adbe.pkcs7.detached");
    Signed doc(pdf.WithSignature(crypto::SignPkcs7(pki.zed, pdf.SignedBytes(), true)));
    ASSERT_NE(doc.First(), nullptr);
    EXPECT_TRUE(doc.First()->IsValid());
    EXPECT_EQ(rtl::ToUtf8(doc.First()->Certificate().Signer()), "zed");
  }
  {
    interactivefixture::MemDoc m(interactivefixture::ThreePages(
        {"<< /FT /Sig /T (a) /Rect [0 0 10 10] >>",
         "<< /FT /Sig /T (b) /Rect [0 0 10 10] /AP << /N 8 0 R >> /MK << /BG [1] >> >>",
         "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Font << >> >> /Length 0 >>\nstream\n"
         "\nendstream"}));
    auto make = [&](int n) {
      auto f = TgtPDFormField::MakeFormField(&m.doc, nullptr, m.Dict(n), {});
      return std::unique_ptr<TgtPDSignatureField>(dynamic_cast<TgtPDSignatureField*>(f.release()));
    };
    auto a = make(6), b = make(7);
    ASSERT_TRUE(a && b);
    a->SetNormalCaption(u"Sign here");
    EXPECT_EQ(interactivefixture::Text(m.Dict(6)->LookUp("MK")), "<< /CA (Sign here) >>");
    b->SetNormalCaption(u"Two");
    EXPECT_EQ(interactivefixture::Text(m.Dict(7)->LookUp("MK")), "<< /BG [1] /CA (Two) >>");
    EXPECT_EQ(rtl::ToUtf8(b->NormalCaption()), "Two");
    EXPECT_EQ(a->Resource(), nullptr);
    ASSERT_NE(b->Resource(), nullptr);
    ASSERT_TRUE(m.Object(8) && m.Object(8)->IsStream());
    EXPECT_EQ(b->Resource()->BaseObject(), static_cast<TgtPDStream*>(m.Object(8))->GetDict()->LookUp("Resources"));

    std::unique_ptr<TgtPDFormField> clone = b->Clone();
    auto* c = dynamic_cast<TgtPDSignatureField*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FormFieldType(), ftSignature);
    EXPECT_EQ(c->BaseObject(), nullptr);
    EXPECT_EQ(c->Signature(), nullptr);
    EXPECT_EQ(c->NormalCaption(), u"");
  }
  {
    // The constructors' defaults.
    TgtPDSignatureField withSig(true);
    ASSERT_NE(withSig.Signature(), nullptr);
    EXPECT_EQ(withSig.Signature()->Handler(), "Adobe.PPKLite");
    EXPECT_EQ(withSig.Signature()->SubFilter(), sfPkcs7Sha1);
    EXPECT_EQ(withSig.Signature()->CertLevel(), clFillFormFields);
    EXPECT_EQ(withSig.Signature()->SigDispOptions().Bits, 63);
    TgtPDSignature named(u"Jo", u"Why", u"Where", u"Call", true);
    EXPECT_EQ(named.Handler(), "");
    EXPECT_EQ(named.SubFilter(), sfX509RsaSha1);
    EXPECT_EQ(named.CertLevel(), clNoChange);
    EXPECT_EQ(named.SigDispOptions().Bits, 0);
    EXPECT_TRUE(named.CertifyDocument());
    EXPECT_EQ(named.Certificate().Signer(), u"");
    EXPECT_EQ(named.Certificate().ValidFrom(), 0);
    EXPECT_FALSE(named.Certificate().IsExpired());
  }
}

TEST(PdfSignature, BadInputReadsInvalidAndNeverRaises) {
  const Pki& pki = Pki::Get();
  const SignablePdf detached("adbe.pkcs7.detached");
  const std::string good = detached.WithSignature(crypto::SignPkcs7(pki.signer, detached.SignedBytes(), true));
  const Range r = LastByteRange(good);
  const std::string rangeText = "/ByteRange [" + std::to_string(r.a) + " " + std::to_string(r.b) + " " +
                                std::to_string(r.c) + " " + std::to_string(r.d) + "]";
  // The same length, so that every offset stays.
  auto replaced = [&](const std::string& from, std::string to) {
    std::string out = good;
    const size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    to.resize(from.size(), ' ');
    return out.replace(at, from.size(), to);
  };
  const size_t hole = good.find("/Contents <") + 10;
  // A sha1 blob whose content is only the digest's first byte: comparing as
  // many bytes as the content holds would pass it.
  const SignablePdf sha1("adbe.pkcs7.sha1");
  const std::string oneByte =
      sha1.WithSignature(crypto::SignPkcs7(pki.signer, Sha1Of(sha1.SignedBytes()).substr(0, 1), false));
  const std::string fullDigest =
      sha1.WithSignature(crypto::SignPkcs7(pki.signer, Sha1Of(sha1.SignedBytes()), false));

  struct Case {
    const char* what;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"two range numbers", replaced(rangeText, "/ByteRange [0 " + std::to_string(r.b) + "]")},
      {"a range number that is no integer", replaced(rangeText, "/ByteRange [0 " + std::to_string(r.b) + " " +
                                                                    std::to_string(r.c) + " (x)]")},
      {"a range beyond the file", replaced(rangeText, "/ByteRange [0 " + std::to_string(r.b) + " " +
                                                          std::to_string(r.c) + " 99999999]")},
      {"a negative range", replaced(rangeText, "/ByteRange [0 -5 " + std::to_string(r.c) + " 1]")},
      {"an odd count of hex digits", std::string(good).replace(hole + 1, 1, " ")},
      {"a digit that is no hex", std::string(good).replace(hole + 1, 1, "G")},
      {"empty contents", replaced(good.substr(hole, 20), "<>")},
      {"contents that are no PKCS#7", detached.WithSignature("not a signed-data message")},
      {"sha1 content of one byte", oneByte},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Signed> doc;
    ASSERT_NO_THROW(doc = std::make_unique<Signed>(c.file));
    TgtPDSignature* sig = nullptr;
    ASSERT_NO_THROW(sig = doc->First());
    ASSERT_NE(sig, nullptr);
    EXPECT_FALSE(sig->IsValid());
  }
  {
    Signed doc(fullDigest);
    ASSERT_NE(doc.First(), nullptr);
    EXPECT_TRUE(doc.First()->IsValid());
  }
  for (const char* m : {"(garbage)", "(D:00000101)", "12"}) {
    SCOPED_TRACE(m);
    Signed doc(replaced("/M (D:20260101120000Z)", std::string("/M ") + m));
    ASSERT_NE(doc.First(), nullptr);
    EXPECT_EQ(doc.First()->DateTime(), 0);
  }
  {
    Signed doc(replaced("/V 5 0 R", "/V (5)"));
    ASSERT_EQ(doc.fields.size(), 1u);
    EXPECT_EQ(doc.First(), nullptr);
  }
  try {
    Signed damaged("%PDF-1.7\nthis is no PDF file at all\n");
    FAIL() << "a damaged file opened";
  } catch (const ExInvalidPDFFile& e) {
    EXPECT_EQ(rtl::ToUtf8(e.Message()), "Invalid PDF Document");
  }
}
