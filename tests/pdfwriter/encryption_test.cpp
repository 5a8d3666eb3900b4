// Encrypted generated files, judged by qpdf, poppler and MuPDF opened with
// the passwords, and read back by the toolkit's own security handler.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "docengine/settings.h"
#include "pdf/filters/security/crypt_stream.h"
#include "pdfwriter/common/pdf_crypt.h"
#include "pdfwriter/settings.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/hex.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/filters/filter_helpers.h"
#include "tests/pdf/filters/security/qpdf_files.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

namespace fs = std::filesystem;
using sectest::Capture;
using sectest::Quote;
using test_helpers::Dictionary;

const std::u16string kTitle = u"\u03A9\u03BC\u03AD\u03B3\u03B1";  // Ωμέγα

struct Options {
  TgtPDFEncryptionLevel level = elRC4_128Bit;
  std::string owner = "own", user = "usr";
  TgtUserPermissions permissions = TgtUserPermissions::All();
};

// A page with simple and composite text, a link, a blue picture, a hatched
// rectangle and document information.
fs::path WriteDocument(const fs::path& dir, const Options& o) {
  test_helpers::LetterPixelEngine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "enc").string()));
  TgtPDFEncryptionSettings& e = engine.Encryption();
  e.SetEnabled(true);
  e.SetLevel(o.level);
  e.SetOwnerPassword(o.owner);
  e.SetUserPassword(o.user);
  e.SetUserPermissions(o.permissions);
  engine.DocInfo().SetTitle(kTitle);
  engine.DocInfo().SetAuthor(u"Quality Desk");
  engine.BeginDoc();
  engine.Font().SetName(u"Arial");
  engine.Font().SetSize(14);
  engine.TextOut(50, 50, u"Plain words and www.example.com");
  engine.TextOut(50, 100, u"Greek \u03BB\u03CC\u03B3\u03BF\u03C2 text");
  graphics::Bitmap blue(60, 40, graphics::pf24bit);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) blue.SetPixel(x, y, 0xFF0000);  // 0x00BBGGRR
  engine.DrawImage(400, 300, blue);
  engine.Brush().SetStyle(graphics::bsCross);
  engine.Brush().SetColor(graphics::clRed);
  engine.Rectangle(50, 400, 300, 600, true);
  engine.EndDoc();
  return dir / "enc.pdf";
}

std::string Q(const fs::path& p) { return Quote(p.string()); }

// The value of a "Name:   value" line of pdfinfo.
std::string Field(const std::string& info, const std::string& name) {
  const std::string text = "\n" + info;
  const size_t at = text.find("\n" + name + ":");
  if (at == std::string::npos) return "<missing>";
  const size_t start = text.find_first_not_of(' ', at + name.size() + 2);
  return text.substr(start, text.find('\n', start) - start);
}

TEST(PDFEncryption, Rc4At128BitsOpensInEveryReader) {
  const fs::path dir = testsupport::MakeTempDir("enc128");
  const fs::path pdf = WriteDocument(dir, {});
  int rc = -1;
  Capture("qpdf --check --password=usr " + Q(pdf), &rc);
  EXPECT_EQ(rc, 0);
  const std::string shown = Capture("qpdf --show-encryption --password=own " + Q(pdf));
  EXPECT_NE(shown.find("R = 3"), std::string::npos) << shown;
  EXPECT_NE(shown.find("P = -4"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Supplied password is owner password"), std::string::npos) << shown;
  const std::string text = Capture("pdftotext -upw usr " + Q(pdf) + " -");
  EXPECT_NE(text.find("Plain words and www.example.com"), std::string::npos) << text;
  EXPECT_NE(text.find("\u03BB\u03CC\u03B3\u03BF\u03C2"), std::string::npos) << text;
  const std::string info = Capture("pdfinfo -upw usr " + Q(pdf));
  EXPECT_EQ(Field(info, "Title"), "\u03A9\u03BC\u03AD\u03B3\u03B1") << info;
  EXPECT_EQ(Field(info, "Author"), "Quality Desk") << info;
  EXPECT_EQ(Field(info, "Encrypted").substr(0, 3), "yes") << info;

  // MuPDF draws the picture (blue) and the hatch (red lines) at 96 dpi.
  const fs::path ppm = dir / "page.ppm";
  Capture("mutool draw -p usr -r 96 -o " + Q(ppm) + " " + Q(pdf) + " 1", &rc);
  ASSERT_EQ(rc, 0);
  const std::string image = testsupport::ReadFile(ppm);
  int width = 0, height = 0, max = 0, consumed = 0;
  ASSERT_EQ(std::sscanf(image.c_str(), "P6 %d %d %d%n", &width, &height, &max, &consumed), 3);
  const size_t pixels = static_cast<size_t>(consumed) + 1;
  // Red, green, blue of a pixel.
  auto at = [&](int x, int y) {
    const size_t i = pixels + 3 * (static_cast<size_t>(y) * width + x);
    return std::array<int, 3>{uint8_t(image[i]), uint8_t(image[i + 1]), uint8_t(image[i + 2])};
  };
  const auto blueAt = at(430, 320);
  EXPECT_TRUE(blueAt[0] < 8 && blueAt[1] < 8 && blueAt[2] > 247) << blueAt[0] << " " << blueAt[1] << " " << blueAt[2];
  int red = 0;
  for (int y = 410; y < 590; ++y)
    for (int x = 60; x < 290; ++x) {
      const auto p = at(x, y);
      red += p[0] > 150 && p[1] < 120 && p[2] < 120;
    }
  EXPECT_GT(red, 100);

  // The dictionary and the identifier as written.
  const std::string bytes = testsupport::ReadFile(pdf);
  const size_t encrypt = bytes.find("/Encrypt ");
  ASSERT_NE(encrypt, std::string::npos);
  const std::string dict = Dictionary(bytes, std::stoi(bytes.substr(encrypt + 9)));
  EXPECT_EQ(dict.find("/V 2/R 3/P -4/Length 128/Filter/Standard/O <"), 4u) << dict;
  const size_t u = dict.find("/U <");
  ASSERT_NE(u, std::string::npos);
  EXPECT_EQ(dict.substr(u + 4 + 32, 32), std::string(32, '0'));
}

TEST(PDFEncryption, Rc4At40BitsAndEmptyPasswords) {
  const fs::path dir = testsupport::MakeTempDir("enc40");
  Options o;
  o.level = elRC4_40Bit;
  const fs::path pdf = WriteDocument(dir, o);
  const std::string bytes = testsupport::ReadFile(pdf);
  const size_t encrypt = bytes.find("/Encrypt ");
  ASSERT_NE(encrypt, std::string::npos);
  const std::string dict = Dictionary(bytes, std::stoi(bytes.substr(encrypt + 9)));
  EXPECT_NE(dict.find("/V 1/R 2/P -4/Filter/Standard"), std::string::npos) << dict;
  EXPECT_EQ(dict.find("/Length"), std::string::npos) << dict;
  int rc = -1;
  Capture("qpdf --check --password=usr " + Q(pdf), &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(Capture("pdftotext -upw usr " + Q(pdf) + " -").find("Plain words"), std::string::npos);

  // No user password: no password needed.
  Options open;
  open.user = "";
  const fs::path free = WriteDocument(testsupport::MakeTempDir("free"), open);
  Capture("qpdf --check " + Q(free), &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(Capture("pdftotext " + Q(free) + " -").find("Plain words"), std::string::npos);
  // No owner password: the user password opens as owner.
  Options same;
  same.owner = "";
  same.permissions = {};
  const fs::path shared = WriteDocument(testsupport::MakeTempDir("same"), same);
  const std::string shown = Capture("qpdf --show-encryption --password=usr " + Q(shared));
  EXPECT_NE(shown.find("Supplied password is owner password"), std::string::npos) << shown;
  EXPECT_NE(shown.find("P = -3904"), std::string::npos) << shown;
}

// The toolkit's handler opens the file with both passwords, finds the keys
// the writer used, and decrypts every stream and the title as qpdf does;
// both handlers derive the same values from the same inputs.
TEST(PDFEncryption, ToolkitHandlerReadsWhatTheWriterWrote) {
  const fs::path dir = testsupport::MakeTempDir("cross");
  const fs::path pdf = WriteDocument(dir, {});
  const sectest::EncryptedFile f = sectest::ReadWithQpdf(pdf, "usr");
  ASSERT_TRUE(f.ok) << f.error;
  pdf::TgtEncryptionSettings doc;
  sectest::FillSettings(f, doc);
  pdf::TgtCryptStream check(nullptr, "", &doc, pdf::cryptRC4, 0, 0, 0);
  pdf::TgtEncryptionSettings owner;
  ASSERT_TRUE(check.CheckPassword(&owner, "own"));
  EXPECT_EQ(owner.UserPassword(), "usr");
  ASSERT_TRUE(check.CheckPassword(nullptr, "usr"));

  ASSERT_GE(f.streams.size(), 4u);  // content, picture, hatch, font program...
  for (const auto& s : f.streams) {
    pdf::TgtCryptStream crypt(filtertest::Source(s.encrypted), "", &doc, pdf::cryptRC4, 0, s.objNum, s.genNum);
    crypt.SetStreamOwned(true);
    ASSERT_TRUE(crypt.CheckPassword(nullptr, "usr"));
    EXPECT_TRUE(filtertest::Decode(crypt) == s.expected) << "object " << s.objNum;
  }
  ASSERT_EQ(f.infoObj, 3);
  pdf::TgtCryptStream title(f.titleEncrypted, "", &doc, pdf::cryptRC4, 0, 3, 0);
  ASSERT_TRUE(title.CheckPassword(nullptr, "usr"));
  std::string utf16be = "\xFE\xFF";
  for (char16_t c : kTitle) utf16be += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  EXPECT_EQ(filtertest::Decode(title), utf16be);

  // The identifier is MD5 of the file name and the creation date, which the
  // information dictionary holds encrypted.
  const std::string bytes = testsupport::ReadFile(pdf);
  const std::string info = Dictionary(bytes, 3);
  const size_t date = info.find("/CreationDate <") + 15;
  std::string encryptedDate;
  for (size_t i = date; info[i] != '>'; i += 2)
    encryptedDate += static_cast<char>(std::stoi(info.substr(i, 2), nullptr, 16));
  std::string creation;
  check.Decryptor().DecryptString(encryptedDate, creation, 3, 0);
  const std::string name = (dir / "enc").string() + "pdf";
  EXPECT_EQ(creation.rfind("D:", 0), 0u) << creation;
  const rtl::Md5Digest id = rtl::Md5(name + creation);
  const std::string idHex = rtl::BytesToHex({reinterpret_cast<const char*>(id.data()), 16});
  EXPECT_NE(bytes.find("/ID [<" + idHex + "><" + idHex + ">]"), std::string::npos) << idHex;

  // Same inputs, same values in both handlers.
  for (auto level : {elRC4_40Bit, elRC4_128Bit}) {
    const TgtPDFEncryption w(name, creation, "own", "usr", level, {AllowPrint, AllowCopy});
    pdf::TgtEncryptionSettings s;
    s.SetLevel(level == elRC4_40Bit ? pdf::elRC4_40Bit : pdf::elRC4_128Bit);
    s.SetOwnerPassword("own");
    s.SetUserPassword("usr");
    s.SetUserPermissions({AllowPrint, AllowCopy});
    pdf::TgtEncrypt r(name, creation, &s);
    EXPECT_EQ(r.FileID(), w.FileID());
    EXPECT_EQ(r.OwnerKey(), w.OwnerKey());
    EXPECT_EQ(r.UserKey(), w.UserKey());
    EXPECT_EQ(r.FileKey(), w.FileKey());
    EXPECT_EQ(r.PermissionValue(), w.PermissionValue());
  }
}

}  // namespace
}  // namespace pdfwriter
