#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "docengine/settings.h"
#include "pdfwriter/settings.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "pki.h"
#include "platform/crypto/pkcs7.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/pdfwriter/variant/test_engine.h"
#include "tests/support/test_support.h"

namespace variant {
namespace {

namespace fs = std::filesystem;
using cryptotest::Openssl;
using pdfwriter::test_helpers::Q;
using cryptotest::Shell;
using pdfwriter::test_helpers::Dictionary;
using pdfwriter::test_helpers::ObjectHolding;
using pdfwriter::test_helpers::StreamData;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

const rtl::TDateTime kSigned = rtl::EncodeDate(2021, 10, 27) + rtl::EncodeTime(14, 30, 5, 0);

// A CA, a signer it issued (RSA 2048) and PFX files of them, made once:
// "ca-first.pfx" holds the CA certificate, then the signer's with its key.
struct Keys {
  fs::path dir, caCert, caFirst, emptyPassword, noKey, notPfx, large;
};
const Keys& TestKeys() {
  static const Keys keys = [] {
    Keys k;
    k.dir = testsupport::MakeTempDir("variant-keys");
    const fs::path caKey = k.dir / "ca.key", signerKey = k.dir / "signer.key", csr = k.dir / "signer.csr";
    const fs::path signerCert = k.dir / "signer.pem";
    k.caCert = k.dir / "ca.pem";
    Openssl("req -x509 -newkey rsa:2048 -nodes -keyout " + Q(caKey) + " -out " + Q(k.caCert) +
            " -subj '/O=Variant CA/CN=Variant CA' -days 30");
    Openssl("req -newkey rsa:2048 -nodes -keyout " + Q(signerKey) + " -out " + Q(csr) + " -subj '/CN=Jane Signer'");
    Openssl("x509 -req -in " + Q(csr) + " -CA " + Q(k.caCert) + " -CAkey " + Q(caKey) +
            " -CAcreateserial -days 30 -out " + Q(signerCert));
    k.caFirst = k.dir / "ca-first.pfx";
    WriteFile(k.caFirst, cryptotest::CaFirstPfx(k.caCert, signerCert, signerKey, "secret"));
    k.emptyPassword = k.dir / "empty-password.pfx";
    WriteFile(k.emptyPassword, cryptotest::CaFirstPfx(k.caCert, signerCert, signerKey, ""));
    k.noKey = k.dir / "no-key.pfx";
    Openssl("pkcs12 -export -nokeys -in " + Q(signerCert) + " -out " + Q(k.noKey) + " -passout pass:secret");
    k.notPfx = k.dir / "not.pfx";
    WriteFile(k.notPfx, "-----BEGIN NOTHING-----\nnot a PKCS#12 file\n");
    // A 4096-bit key with a long subject: its message outgrows 1500 bytes.
    const fs::path bigKey = k.dir / "big.key", bigCert = k.dir / "big.pem";
    Openssl("req -x509 -newkey rsa:4096 -nodes -keyout " + Q(bigKey) + " -out " + Q(bigCert) +
            " -subj '/C=DE/ST=Bavaria/L=Munich/O=A Rather Long Organisation Name For Testing Purposes/"
            "OU=Department Of Very Long Organisational Unit Names/CN=Test Signer With A Long Name' -days 30");
    k.large = cryptotest::ExportPfx("variant-large.pfx", "-inkey " + Q(bigKey) + " -in " + Q(bigCert), "secret");
    return k;
  }();
  return keys;
}

// One letter page in pixels; the reserved dictionary is read back when
// the signature page ends, before anything fills it.
class SigningEngine : public TgtPDFEngine {
 public:
  SigningEngine() {
    test_engine::UseTestPage(*this, 816, 1056);
  }
  using TgtPDFEngine::AppearanceRules;
  std::string placeholder;  // from "<<" to ">>" of the reserved object

 protected:
  void FinishPage() override {
    if (FTmpSigOffset1 > 0 && placeholder.empty()) {
      rtl::Stream& out = Output();
      const int64_t end = out.Position();
      placeholder.resize(FSigDictionaryBlanks + 4);
      out.Seek(FTmpSigOffset1 - 2, rtl::SeekOrigin::Beginning);
      placeholder.resize(out.Read(placeholder.data(), static_cast<int64_t>(placeholder.size())));
      out.Seek(end, rtl::SeekOrigin::Beginning);
    }
    TgtPDFEngine::FinishPage();
  }
};

struct Signed {
  fs::path path;
  std::string pdf, placeholder;
  std::u16string error;  // what EndDoc raised
};

// A one-page document without text, signed on page 1 in the field
// (96, 96)-(480, 240) px, after the test's own changes.
Signed WriteSigned(const std::string& name, const fs::path& pfx, const std::u16string& password,
                   const std::function<void(TgtDigitalSignature&, SigningEngine&)>& tweak = {}) {
  const fs::path dir = testsupport::MakeTempDir("variant-signed");
  SigningEngine engine;
  engine.SetFileName(U16(dir / name));
  TgtDigitalSignature& ds = engine.DigitalSignature();
  ds.SetEnabled(true);
  TgtFieldProperties& field = ds.FieldProperties();
  TgtSigFieldBounds bounds;
  bounds.SetLLeft(96);
  bounds.SetLTop(96);
  bounds.SetLRight(480);
  bounds.SetLBotom(240);
  field.SetFieldBounds(bounds);
  field.SetPageNumber(1);
  field.SetFieldName(u"");
  field.Font().SetSize(10);
  TgtSignature& s = ds.SignatureProperties();
  s.SetAuthor(u"Jane Signer");
  s.SetReason(u"Approved (final) \\ ok");
  s.SetLocation(u"Berlin");
  s.SetContactInfo(u"jane@example.org");
  s.SetCertFileName(U16(pfx));
  s.SetCertPassword(password);
  s.SetDateTime(kSigned);
  if (tweak) tweak(ds, engine);
  engine.BeginDoc();
  Signed w;
  w.path = dir / (name + ".pdf");
  try {
    engine.EndDoc();
  } catch (const rtl::Exception& e) {
    w.error = e.Message();
  }
  w.placeholder = engine.placeholder;
  if (fs::exists(w.path)) w.pdf = ReadFile(w.path);
  return w;
}

struct Range {
  size_t b = 0, c = 0, d = 0;
};
Range ByteRange(const std::string& pdf) {
  Range r;
  const size_t at = pdf.find("/ByteRange [0 ");
  if (at != std::string::npos) std::sscanf(pdf.c_str() + at, "/ByteRange [0 %zu %zu %zu]", &r.b, &r.c, &r.d);
  return r;
}

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

std::string Unhex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

std::string Appearance(const std::string& pdf) { return StreamData(pdf, ObjectHolding(pdf, "/Subtype /Form")); }

TEST(VariantEnvelope, PicksTheSignerAndEnclosesTheDigest) {
  const Keys& k = TestKeys();
  const auto cert = TgtPKCS7::GetPFXCertWithPvtKey(U16(k.caFirst), u"secret");
  ASSERT_TRUE(cert.has_value());
  EXPECT_EQ(TgtPKCS7::GetCertificateName(*cert), u"Jane Signer");
  EXPECT_EQ(Hex(TgtPKCS7::ComputeHash("")), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");

  const std::string digest = TgtPKCS7::ComputeHash("signed bytes");
  WriteFile(k.dir / "message.der", TgtPKCS7::SignMessage(cert, digest, false));
  std::string out;
  ASSERT_EQ(Shell("openssl cms -verify -noverify -binary -inform DER -in " + Q(k.dir / "message.der") + " -out " +
                      Q(k.dir / "content.bin"),
                  &out),
            0)
      << out;
  EXPECT_EQ(ReadFile(k.dir / "content.bin"), digest);

  // Unusable files give no certificate, and nothing signs without one.
  for (const auto& [file, password] : {std::pair{k.caFirst, u"wrong"}, std::pair{k.notPfx, u"secret"},
                                       std::pair{k.dir / "missing.pfx", u"secret"}}) {
    SCOPED_TRACE(file.string());
    EXPECT_THROW(TgtPKCS7::GetPFXCertWithPvtKey(U16(file), password), rtl::Exception);
  }
  EXPECT_FALSE(TgtPKCS7::GetPFXCertWithPvtKey(U16(k.noKey), u"secret").has_value());
  EXPECT_EQ(TgtPKCS7::SignMessage(std::nullopt, digest, false), "");
}

TEST(VariantSignedFile, ValidOverTheWholeFileWithItsDate) {
  const Keys& k = TestKeys();
  const graphics::Color fill = 0x0000C0FF;  // orange: R FF, G C0, B 00
  const Signed w = WriteSigned("signed", k.caFirst, u"secret", [&](TgtDigitalSignature& ds, SigningEngine&) {
    ds.FieldProperties().SetFillColor(fill);
    // This writer's field shows every option, whatever was chosen.
    ds.FieldProperties().SetFieldAppearenceOptions(TgtSigFieldAppearenceOptions::FromBits(1u << sfaoShowReason));
  });
  ASSERT_TRUE(w.error.empty()) << rtl::ToUtf8(w.error);
  const std::string content = Appearance(w.pdf);
  for (const char* line : {"(Digitally signed by: Jane Signer) Tj", "(Location: Berlin) Tj", "(Date: "})
    EXPECT_NE(content.find(line), std::string::npos) << line << "\n" << content;
  // Its form has no /SigFlags, which does not keep pdfsig from validating.
  const std::string form = Dictionary(w.pdf, ObjectHolding(w.pdf, "/NeedAppearances"));
  EXPECT_EQ(form.find("/SigFlags"), std::string::npos) << form;
  EXPECT_NE(form.find("/Resources 5 0 R\r\n"), std::string::npos) << form;

  // Before signing the reserved object held blanks only.
  EXPECT_EQ(w.placeholder, "<<" + std::string(3501, ' ') + ">>");

  const Range r = ByteRange(w.pdf);
  EXPECT_EQ(r.c - r.b, 3002u);
  EXPECT_EQ(r.c + r.d, w.pdf.size());
  EXPECT_EQ(w.pdf.substr(r.b - 10, 11), " /Contents<");
  EXPECT_EQ(w.pdf[r.c - 1], '>');
  const std::string hex = w.pdf.substr(r.b + 1, 3000);
  const std::string message = Unhex(hex);
  ASSERT_EQ(message.substr(0, 1), "\x30");
  // The DER length says where the message ends; "0" fills the rest.
  const size_t length = 4 + ((static_cast<unsigned char>(message[2]) << 8) | static_cast<unsigned char>(message[3]));
  EXPECT_EQ(hex.substr(0, 2 * length), Hex(message.substr(0, length)));
  EXPECT_EQ(hex.substr(2 * length), std::string(3000 - 2 * length, '0'));

  const size_t dict = w.pdf.find("<</Type /Sig ");
  ASSERT_NE(dict, std::string::npos);
  const std::string head = "<</Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.sha1 /Name (Jane Signer) ";
  EXPECT_EQ(w.pdf.substr(dict, head.size()), head);
  EXPECT_NE(w.pdf.find("/Reason (Approved \\(final\\) \\\\ ok) /Location (Berlin) /ContactInfo (jane@example.org) "
                       "/M (D:20211027143005) /Contents<"),
            std::string::npos);
  EXPECT_NE(w.pdf.find("/T (Signature) /Ff 0 /F 4"), std::string::npos);

  // The enclosed digest is the SHA-1 of both ranges, signed by the CA's signer.
  const fs::path dir = w.path.parent_path();
  WriteFile(dir / "blob.der", message.substr(0, length));
  std::string out;
  ASSERT_EQ(Shell("openssl cms -verify -binary -inform DER -CAfile " + Q(TestKeys().caCert) + " -in " +
                      Q(dir / "blob.der") + " -out " + Q(dir / "digest.bin"),
                  &out),
            0)
      << out;
  EXPECT_EQ(ReadFile(dir / "digest.bin"), crypto::Sha1(w.pdf.substr(0, r.b) + w.pdf.substr(r.c, r.d)));

  EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Q(w.path)), 0);
  Shell("pdfsig " + Q(w.path), &out);
  EXPECT_NE(out.find("adbe.pkcs7.sha1"), std::string::npos) << out;
  EXPECT_NE(out.find("Signature is Valid."), std::string::npos) << out;
  EXPECT_NE(out.find("Oct 27 2021"), std::string::npos) << out;

  // The widget shows its fill colour.
  const testsupport::PageRaster page = testsupport::RenderPage(w.path, 1, testsupport::Renderer::Pdftoppm);
  ASSERT_GT(page.width, 0);
  EXPECT_LE(testsupport::ColorDistance(page.At(470, 230), fill), 24) << std::hex << page.At(470, 230);
  EXPECT_LE(testsupport::ColorDistance(page.At(500, 260), 0x00FFFFFF), 8) << std::hex << page.At(500, 260);
}

TEST(VariantSignedFile, ALargeSignatureStillFits) {
  const Signed w = WriteSigned("large", TestKeys().large, u"secret");
  ASSERT_TRUE(w.error.empty()) << rtl::ToUtf8(w.error);
  const Range r = ByteRange(w.pdf);
  EXPECT_GT(r.c - r.b, 3002u);
  EXPECT_EQ(r.c + r.d, w.pdf.size());
  EXPECT_EQ(w.placeholder.size(), 3501 + (r.c - r.b - 3002) + 4);
  std::string out;
  Shell("pdfsig " + Q(w.path), &out);
  EXPECT_NE(out.find("Signature is Valid."), std::string::npos) << out;
  EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Q(w.path)), 0);
}

TEST(VariantSignedFile, CertificateProblemsRaiseAndLeaveAnUnsignedCompleteFile) {
  const Keys& k = TestKeys();
  struct Case {
    fs::path pfx;
    std::u16string password, error;
  };
  const Case cases[] = {
      {k.caFirst, u"wrong", u"Invalid Password"},
      {k.dir / "missing.pfx", u"secret", u"Invalid Password"},
      {k.notPfx, u"secret", u"Invalid Password"},
      {k.caFirst, u"", u"Invalid Password"},
      {k.noKey, u"secret", u"The certificate file holds no certificate with its private key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pfx.filename().string() + " / " + rtl::ToUtf8(c.password));
    const Signed w = WriteSigned("unsigned", c.pfx, c.password);
    EXPECT_EQ(w.error, c.error);
    const Range r = ByteRange(w.pdf);
    ASSERT_EQ(r.c - r.b, 3002u);
    EXPECT_EQ(r.c + r.d, w.pdf.size());
    EXPECT_EQ(w.pdf.substr(r.b + 1, 3000), std::string(3000, '0'));
    EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Q(w.path)), 0);
  }
  // A file without a password is signed with the empty one.
  const Signed w = WriteSigned("no-password", k.emptyPassword, u"");
  EXPECT_TRUE(w.error.empty()) << rtl::ToUtf8(w.error);
  std::string out;
  Shell("pdfsig " + Q(w.path), &out);
  EXPECT_NE(out.find("Signature is Valid."), std::string::npos) << out;
}

TEST(VariantSignedFile, TextsTooLongForTheRoomAreRefused) {
  const Signed w = WriteSigned("long", TestKeys().caFirst, u"secret", [](TgtDigitalSignature& ds, SigningEngine&) {
    ds.SignatureProperties().SetContactInfo(std::u16string(400, u'x'));
  });
  EXPECT_NE(w.error.find(u"too long"), std::u16string::npos) << rtl::ToUtf8(w.error);
  // Nothing was written over the reserved room or past it.
  const size_t dict = w.pdf.find("<<" + std::string(3501, ' ') + ">>\r\nendobj\r\n");
  EXPECT_NE(dict, std::string::npos);
  EXPECT_EQ(w.pdf.find("/ByteRange"), std::string::npos);
  EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Q(w.path)), 0);
}

TEST(VariantSignedFile, EncryptedTextsButAClearValue) {
  const Signed w = WriteSigned("encrypted", TestKeys().caFirst, u"secret", [](TgtDigitalSignature&, SigningEngine& e) {
    e.Encryption().SetEnabled(true);
    e.Encryption().SetUserPassword("user");
    e.Encryption().SetOwnerPassword("owner");
  });
  ASSERT_TRUE(w.error.empty()) << rtl::ToUtf8(w.error);
  EXPECT_EQ(w.pdf.find("(D:2021"), std::string::npos);
  EXPECT_EQ(w.pdf.find("(Berlin)"), std::string::npos);
  EXPECT_EQ(w.pdf.substr(ByteRange(w.pdf).b + 1, 4), "3082");
  std::string out;
  Shell("pdfsig -upw user " + Q(w.path), &out);
  EXPECT_NE(out.find("Signature is Valid."), std::string::npos) << out;
  EXPECT_NE(out.find("Oct 27 2021"), std::string::npos) << out;
}

// --- the appearance -------------------------------------------------------------------------

TEST(VariantSignatureAppearance, LinesByOptions) {
  const TgtSigFieldAppearenceOptions all = TgtSigFieldAppearenceOptions::All();
  const TgtSigFieldAppearenceOptions bare = TgtSigFieldAppearenceOptions().Include(sfaoShowName).Include(sfaoShowReason);
  const rtl::TDateTime midnight = rtl::EncodeDate(2021, 10, 27);
  const rtl::TDateTime now = rtl::EncodeDate(2026, 1, 2) + rtl::EncodeTime(9, 5, 3, 0);
  struct Case {
    const char* name;
    TgtSigFieldAppearenceOptions options;
    rtl::TDateTime date;
    std::u16string location;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"name and reason without labels", bare, kSigned, u"Berlin", {u"Jane", u"Approved"}},
      {"all with labels",
       all,
       kSigned,
       u"Berlin",
       {u"Digitally signed by: Jane", u"Reason: Approved", u"Location: Berlin", u"Date: D:2021/10/27 T:14:30:05"}},
      {"midnight takes the time of now", TgtSigFieldAppearenceOptions(all).Exclude(sfaoShowLabels), midnight,
       u"", {u"Jane", u"Approved", u"", u"D:2021/10/27 T:09:05:03"}},
      {"no date, empty location", all, 0, u"",
       {u"Digitally signed by: Jane", u"Reason: Approved", u"Location: ", u"Date: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TgtSignature s;
    s.SetAuthor(u"Jane");
    s.SetReason(u"Approved");
    s.SetLocation(c.location);
    s.SetDateTime(c.date);
    s.SetSigFieldAppearenceOptions(c.options);
    EXPECT_EQ(TgtCustomPDFEngine::AppearanceLines(s, now), c.lines);
  }
  EXPECT_EQ(FormatAppearanceDate(2021, 10, 27, 14, 30, 5), u"D:2021/10/27 T:14:30:05");
  EXPECT_EQ(FormatAppearanceDate(2021, 1, 2, 0, 30, 5), u"D:2021/01/02");
}

TEST(VariantSignatureAppearance, LinesBrokenToTheWidth) {
  // One unit a character: the box 100 wide breaks at 96.
  auto widthOf = [](const std::u16string& text) { return static_cast<long>(text.size()); };
  const std::u16string fits(96, u'a');
  const std::u16string word(120, u'w');
  const pdfwriter::SignatureWrapRules rules = SigningEngine().AppearanceRules().wrap;
  struct Case {
    const char* name;
    std::u16string line;
    long width;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"as wide as the room", fits, 96, {fits}},
      {"one over-long word stays whole", word, 96, {word + u" "}},
      {"blanks and commas", u"one two,three four", 9, {u"one two ", u"three ", u"four "}},
      {"quotes group words", u"\"b c d\" e", 6, {u"b c d ", u"e "}},
      {"long word then short ones", word + u" x y", 96, {word + u" ", u"x y "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> result;
    const bool unbroken = pdfwriter::WrapSignatureLines({c.line}, widthOf, result, c.width, rules);
    EXPECT_EQ(result, c.lines);
    EXPECT_EQ(unbroken, c.lines.size() == 1 && c.lines[0] == c.line);
  }
}

TEST(VariantSignatureAppearance, StreamInAWrittenFile) {
  const Keys& k = TestKeys();
  auto box = [](double widthPt, double heightPt) {
    return [=](TgtDigitalSignature& ds, SigningEngine&) {
      TgtSigFieldBounds b;
      b.SetLLeft(96);
      b.SetLTop(96);
      b.SetLRight(96 + widthPt * 4 / 3);
      b.SetLBotom(96 + heightPt * 4 / 3);
      ds.FieldProperties().SetFieldBounds(b);
    };
  };
  // A square box of 100: the first line one font size below 98.
  Signed w = WriteSigned("square", k.caFirst, u"secret", box(100, 100));
  std::string content = Appearance(w.pdf);
  EXPECT_EQ(content.substr(0, 2), "q ");
  EXPECT_EQ(content.substr(content.size() - 4), "ET Q");
  EXPECT_NE(content.find(" rg  1 0 0 1 1 98 Tm 0 -10 TD"), std::string::npos) << content;
  EXPECT_NE(Dictionary(w.pdf, ObjectHolding(w.pdf, "/Subtype /Form")).find("/BBox [ 0 0 100 100 ]"),
            std::string::npos);
  // The reason is broken into lines, one after another with T*.
  EXPECT_NE(content.find("(Reason: Approved ) Tj\r\nT*\r\n(\\(final\\) \\\\ ok ) Tj\r\nT*\r\n"), std::string::npos)
      << content;
  // A document without text still has the font the appearance names.
  const size_t tf = content.find(" BT /F");
  const std::string font = content.substr(tf + 4, content.find(' ', tf + 5) - tf - 4);
  EXPECT_NE(Dictionary(w.pdf, 5).find(font + " "), std::string::npos) << font;
  EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Q(w.path)), 0);

  // Wider than high: laid out width first, the text from the top down, and
  // the font kept at its size when the lines overflow.
  w = WriteSigned("flat", k.caFirst, u"secret", box(300, 15));
  content = Appearance(w.pdf);
  EXPECT_NE(Dictionary(w.pdf, ObjectHolding(w.pdf, "/Subtype /Form")).find("/BBox [ 0 0 300 15 ]"),
            std::string::npos);
  EXPECT_NE(content.find(" 10 Tf "), std::string::npos) << content;
  EXPECT_NE(content.find(" 1 0 0 1 1 13 Tm "), std::string::npos) << content;
  EXPECT_NE(content.find("(Reason: Approved \\(final\\) \\\\ ok) Tj"), std::string::npos) << content;

  // Numbers keep "." under a comma locale.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.utf8") != nullptr;
  w = WriteSigned("comma", k.caFirst, u"secret", box(100.5, 40.25));
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!comma) GTEST_LOG_(INFO) << "no comma-decimal locale installed";
  EXPECT_NE(Dictionary(w.pdf, ObjectHolding(w.pdf, "/Subtype /Form")).find("/BBox [ 0 0 100.5 40.25 ]"),
            std::string::npos);
  EXPECT_NE(Appearance(w.pdf).find(" re f 0 0 0 RG"), std::string::npos);
}

}  // namespace
}  // namespace variant
