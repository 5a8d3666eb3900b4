// Files encrypted by qpdf in the test at the three levels: the user
// password opens with the permissions of /P, the owner password as owner
// with every permission and the user password revealed, a wrong password
// fails, and every stream and the title decrypt to qpdf's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/filters/security/crypt_stream.h"
#include "tests/pdf/filters/filter_helpers.h"
#include "tests/pdf/filters/security/qpdf_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Quarterly figures";

// A one-page file with a content stream, a stream of 32 bytes (a whole
// number of AES blocks: a full block of padding) and a title.
std::string PlainPdf() {
  const std::string content = "BT /F1 12 Tf 20 100 Td (Secret text) Tj ET\n";
  const std::string extra(32, 'x');
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /Extra 7 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      std::string("<< /Title (") + kTitle + ") >>",
      "<< /Length " + std::to_string(extra.size()) + " >>\nstream\n" + extra + "\nendstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Root 1 0 R /Info 6 0 R /Size " + std::to_string(objects.size() + 1) +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

struct Level {
  const char* name;
  const char* qpdfArgs;
  TgtPDFEncryptionLevel level;
};

void PrintTo(const Level& l, std::ostream* os) { *os << l.name; }

class QpdfEncrypted : public testing::TestWithParam<Level> {};

TEST_P(QpdfEncrypted, PasswordsPermissionsStreamsAndStrings) {
  const fs::path dir = testsupport::MakeTempDir("enc");
  testsupport::WriteFile(dir / "plain.pdf", PlainPdf());
  const fs::path enc = dir / "enc.pdf";
  int rc = -1;
  sectest::Capture(std::string("qpdf --allow-weak-crypto --encrypt u o ") + GetParam().qpdfArgs +
                       " -- " + sectest::Quote((dir / "plain.pdf").string()) + " " +
                       sectest::Quote(enc.string()),
                   &rc);
  ASSERT_EQ(rc, 0);
  const sectest::EncryptedFile f = sectest::ReadWithQpdf(enc, "u");
  ASSERT_TRUE(f.ok) << f.error;
  TgtEncryptionSettings doc;
  sectest::FillSettings(f, doc);
  EXPECT_EQ(doc.Level(), GetParam().level);

  TgtCryptStream check(nullptr, "", &doc, cryptRC4, 0, 0, 0);
  TgtEncryptionSettings user;
  ASSERT_TRUE(check.CheckPassword(&user, "u"));
  EXPECT_FALSE(user.IsOwner());
  EXPECT_EQ(user.UserPermissions(), PermissionsFromP(f.P, f.R));
  EXPECT_FALSE(user.UserPermissions().Contains(AllowPrint));
  EXPECT_TRUE(user.UserPermissions().Contains(AllowAnnotation));

  TgtEncryptionSettings owner;
  ASSERT_TRUE(check.CheckPassword(&owner, "o"));
  EXPECT_TRUE(owner.IsOwner());
  EXPECT_EQ(owner.UserPermissions(), TgtUserPermissions::All());
  EXPECT_EQ(owner.UserPassword(), "u");

  TgtEncryptionSettings untouched;
  EXPECT_FALSE(check.CheckPassword(&untouched, "x"));
  EXPECT_FALSE(untouched.Enabled());

  ASSERT_EQ(f.streams.size(), 2u);
  for (const auto& s : f.streams) {
    for (const char* password : {"u", "o"}) {
      TgtCryptStream crypt(filtertest::Source(s.encrypted), "", &doc, cryptRC4, 0, s.objNum, s.genNum);
      crypt.SetStreamOwned(true);
      TgtEncryptionSettings fresh;
      ASSERT_TRUE(crypt.CheckPassword(&fresh, password));
      EXPECT_TRUE(filtertest::Decode(crypt) == s.expected) << "object " << s.objNum;
    }
  }

  ASSERT_NE(f.infoObj, 0);
  TgtCryptStream title(f.titleEncrypted, "", &doc, cryptRC4, 0, f.infoObj, 0);
  ASSERT_TRUE(title.CheckPassword(nullptr, "u"));
  EXPECT_EQ(filtertest::Decode(title), kTitle);
}

INSTANTIATE_TEST_SUITE_P(Levels, QpdfEncrypted,
                         testing::Values(Level{"Rc4_40", "40 --print=n --annotate=y", elRC4_40Bit},
                                         Level{"Rc4_128", "128 --use-aes=n --print=none --modify=annotate",
                                               elRC4_128Bit},
                                         Level{"Aes128", "128 --use-aes=y --print=none --modify=annotate",
                                               elAES_128Bit}),
                         [](const testing::TestParamInfo<Level>& info) { return std::string(info.param.name); });

}  // namespace
