#include "pdfwriter/variant/pdf_engine.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "docengine/settings.h"
#include "platform/graphics/brush.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/date_settings.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/pdfwriter/variant/test_engine.h"
#include "tests/support/test_support.h"

namespace variant {
namespace {

using pdfwriter::test_helpers::Dictionary;
using pdfwriter::test_helpers::Output;
using pdfwriter::test_helpers::Q;
using pdfwriter::test_helpers::StreamData;
using testsupport::Inflate;

const std::string kBlankContent =
    "q 1.0000 0 0 1.0000 0 0 cm\r\n"
    "\r\nq\r\n1.0000 1.0000 1.0000 rg n 0.0000 0.0000 612.0000 792.0000 re f \r\n\r\nQ \r\n\r\n";

// A letter page of 816 x 1056 px at 96 dpi input, as the conversion
// framework sets it up.
class Engine : public TgtPDFEngine {
 public:
  using TgtCustomPDFEngine::AddOpacityState;

  Engine() {
    test_engine::UseTestPage(*this, 816, 1056);
  }

  std::string WriteToMemory(const std::function<void(Engine&)>& fill = {}) {
    rtl::MemoryStream out;
    Preferences().SetOutputToUserStream(true);
    SetUserStream(&out);
    BeginDoc();
    if (fill) fill(*this);
    EndDoc();
    SetUserStream(nullptr);
    return out.Bytes();
  }
};

// The object table must announce `count` rows of 20 bytes each, every used
// row pointing at its object's header, and startxref at the table.
void ExpectTable(const std::string& pdf, int count) {
  const size_t xref = pdf.rfind("xref\r\n0 ");
  ASSERT_NE(xref, std::string::npos);
  const std::string head = "xref\r\n0 " + std::to_string(count) + "\r\n";
  ASSERT_EQ(pdf.substr(xref, head.size()), head);
  size_t row = xref + head.size();
  EXPECT_EQ(pdf.substr(row, 20), "0000000000 65535 f\r\n");
  for (int n = 1; n < count; ++n) {
    row += 20;
    const std::string entry = pdf.substr(row, 20);
    ASSERT_EQ(entry.substr(10), " 00000 n\r\n") << n;
    const size_t offset = std::stoul(entry.substr(0, 10));
    const std::string obj = std::to_string(n) + " 0 obj\r\n";
    EXPECT_EQ(pdf.substr(offset, obj.size()), obj) << n;
  }
  EXPECT_EQ(pdf.substr(row + 20, 9), "trailer\r\n");
  const std::string tail = "startxref\r\n" + std::to_string(xref) + "\r\n%%EOF";
  EXPECT_EQ(pdf.substr(pdf.size() - tail.size()), tail);
}

std::string HexToBytes(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The hex digits of `key`'s string in the information dictionary.
std::string InfoHex(const std::string& pdf, const std::string& key) {
  const std::string info = Dictionary(pdf, 3);
  const size_t at = info.find(key + " <");
  if (at == std::string::npos) return "<missing>";
  const size_t start = at + key.size() + 2;
  return info.substr(start, info.find('>', start) - start);
}

TEST(PDFEngineVariant, BlankPageFileStructure) {
  Engine engine;
  const std::string pdf = engine.WriteToMemory();

  EXPECT_EQ(pdf.substr(0, 17), "%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n");
  ExpectTable(pdf, 9);
  EXPECT_EQ(pdf.find("/ID"), std::string::npos);
  EXPECT_EQ(Dictionary(pdf, 6),
            "<<\r\n/Type/Page/Parent 2 0 R/MediaBox [0 0 612.0000 792.0000]/Resources 5 0 R/Contents 7 0 R"
            "/Dur 1/Trans <</Type/Trans/D 1/S/R >>\r\n>>\r\n");
  EXPECT_EQ(Dictionary(pdf, 1),
            "<<\r\n/Type/Catalog/Pages 2 0 R/PageMode/UseNone/PageLayout/OneColumn/ViewerPreferences << >>\r\n>>\r\n");
  EXPECT_EQ(Dictionary(pdf, 4), "[/PDF /Text /ImageC]\r\n");
  EXPECT_EQ(Dictionary(pdf, 7), "<<\r\n/Length 8 0 R/Filter /FlateDecode\r\n>>\r\n");
  const std::string data = StreamData(pdf, 7);
  EXPECT_EQ(Inflate(data), kBlankContent);
  EXPECT_EQ(Dictionary(pdf, 8), std::to_string(data.size()) + "\r\n");
  EXPECT_NE(pdf.find("trailer\r\n<<\r\n/Root 1 0 R/Info 3 0 R/Size 9\r\n>>\r\n"), std::string::npos);

  // Without a background colour the page's background block is empty.
  Engine clear;
  clear.SetBackgroundColor(graphics::clNone);
  EXPECT_EQ(Inflate(StreamData(clear.WriteToMemory(), 7)),
            "q 1.0000 0 0 1.0000 0 0 cm\r\n\r\nq\r\n\r\nQ \r\n\r\n");
}

TEST(PDFEngineVariant, BlankPageReadsBackInTheTools) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "blank").string()));
  engine.BeginDoc();
  engine.EndDoc();
  const auto file = dir / "blank.pdf";
  ASSERT_TRUE(std::filesystem::exists(file));

  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(file)), 0) << Output("qpdf --check " + Q(file));
  const std::string info = Output("pdfinfo " + Q(file));
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;

  ASSERT_EQ(testsupport::RunTool("timeout 20 pdftoppm -r 72 -gray -singlefile " + Q(file) + " " + Q(dir / "page")), 0);
  const std::string pgm = testsupport::ReadFile(dir / "page.pgm");
  const std::string head = "P5\n612 792\n255\n";
  ASSERT_EQ(pgm.substr(0, head.size()), head);
  const std::string pixels = pgm.substr(head.size());
  EXPECT_EQ(pixels.size(), 612u * 792u);
  EXPECT_EQ(pixels.find_first_not_of('\xFF'), std::string::npos);
}

TEST(PDFEngineVariant, CompressionFollowsTheSettings) {
  // A hatched rectangle adds a pattern stream beside the page content.
  const auto fill = [](Engine& e) {
    e.Brush().SetStyle(graphics::bsCross);
    e.Rectangle(10, 20, 110, 70, true);
  };
  Engine reference;
  const std::string plain = Inflate(StreamData(reference.WriteToMemory(fill), 7));
  ASSERT_NE(plain.find(" re"), std::string::npos);

  struct Case {
    bool enabled;
    TgtCompressionLevel level;
    const char* zlibHeader;  // empty: stored as it is
  };
  const Case cases[] = {{false, cMaxCompress, ""},
                        {true, cFastest, "\x78\x01"},
                        {true, cNormal, "\x78\x01"},
                        {true, cMaxCompress, "\x78\x9C"}};
  for (const Case& c : cases) {
    Engine engine;
    engine.Compression().SetEnabled(c.enabled);
    engine.Compression().SetLevel(c.level);
    const std::string pdf = engine.WriteToMemory(fill);
    const std::string data = StreamData(pdf, 7);
    const std::string header = c.zlibHeader;
    if (header.empty()) {
      EXPECT_EQ(pdf.find("/Filter"), std::string::npos) << c.level;
      EXPECT_EQ(data, plain);
    } else {
      EXPECT_EQ(data.substr(0, 2), header) << c.level;
      EXPECT_EQ(Inflate(data), plain) << c.level;
      EXPECT_NE(pdf.find("/Filter/FlateDecode"), std::string::npos) << c.level;  // the pattern
    }
    // Stored blocks only add their framing.
    if (c.enabled && c.level == cFastest) {
      EXPECT_GT(data.size(), plain.size());
    }
  }
}

TEST(PDFEngineVariant, CreationDateUsesTheStandardZone) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  struct Case {
    const char* zone;
    int month;
    const char* text;
  };
  const Case cases[] = {{"Asia/Kolkata", 1, "D:20210115143005+05'30'"},
                        {"America/New_York", 1, "D:20210115143005-05'00'"},
                        {"America/New_York", 7, "D:20210715143005-05'00'"},
                        {"UTC", 7, "D:20210715143005+00'00'"},
                        {"Asia/Kathmandu", 1, "D:20210115143005+05'45'"},
                        {"Europe/Berlin", 7, "D:20210715143005+01'00'"}};
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    const rtl::TDateTime at = rtl::EncodeDate(2021, c.month, 15) + rtl::EncodeTime(14, 30, 5, 0);
    rtl::SetClock([at] { return at; });
    Engine engine;
    const std::string pdf = engine.WriteToMemory();
    rtl::SetClock({});
    EXPECT_EQ(HexToBytes(InfoHex(pdf, "/CreationDate")), c.text) << c.zone;
    EXPECT_EQ(InfoHex(pdf, "/ModDate"), InfoHex(pdf, "/CreationDate"));
  }
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(PDFEngineVariant, InformationAndVersions) {
  Engine engine;
  engine.DocInfo().SetTitle(u" x ");
  engine.DocInfo().SetAuthor(u"Ab");
  engine.DocInfo().SetSubject(u"   ");
  engine.SetProducer(u"Quirelle");
  const std::string pdf = engine.WriteToMemory();
  EXPECT_EQ(InfoHex(pdf, "/Title"), "FEFF002000780020");
  EXPECT_EQ(InfoHex(pdf, "/Author"), "FEFF00410062");
  EXPECT_EQ(InfoHex(pdf, "/Subject"), "<missing>");
  EXPECT_NE(InfoHex(pdf, "/Producer"), "<missing>");

  const std::pair<TgtPDFSubVersion, const char*> versions[] = {
      {sPDF_VER15, "%PDF-1.5"},  {sPDF_VER16, "%PDF-1.6"},  {sPDF_VER17, "%PDF-1.7"},
      {sPDFA_VER1B, "%PDF-1.7"}, {sPDFA_VER2B, "%PDF-1.7"}, {sPDFA_VER3B, "%PDF-1.7"}};
  for (const auto& [version, header] : versions) {
    Engine e;
    e.SetProducer(u"Quirelle");
    e.Preferences().SetVersion(version);
    const std::string out = e.WriteToMemory();
    EXPECT_EQ(out.substr(0, 17), std::string(header) + "\r\n%\xE2\xE3\xCF\xD3\r\n") << version;
    const bool pdfa = version >= sPDFA_VER1B;
    for (const char* key : {"/CreationDate", "/ModDate", "/Producer"})
      EXPECT_EQ(InfoHex(out, key) == "<missing>", pdfa) << version << key;
  }
}

TEST(PDFEngineVariant, OpacityStateIgnoresTheLocale) {
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.utf8") != nullptr;
  std::string first, second;
  Engine engine;
  const std::string pdf = engine.WriteToMemory([&](Engine& e) {
    first = e.AddOpacityState(50);
    second = e.AddOpacityState(50);
  });
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!comma) GTEST_LOG_(INFO) << "no comma-decimal locale installed";

  ASSERT_EQ(first.substr(0, 3), "/GS");
  EXPECT_NE(first, second);
  const std::string tag = first.substr(0, first.size() - 3);
  EXPECT_EQ(first.substr(tag.size()), " gs");
  const int number = pdfwriter::test_helpers::ObjectHolding(pdf, "/ExtGState\r\n");
  ASSERT_GT(number, 5);
  EXPECT_EQ(Dictionary(pdf, number), "<<\r\n/Type\r\n/ExtGState\r\n/ca 0.5\r\n/CA 0.5\r\n>>\r\n");
  EXPECT_NE(Dictionary(pdf, 5).find(tag + " " + std::to_string(number) + " 0 R"), std::string::npos);
}

TEST(PDFEngineVariant, UserStreamAndSecondDocument) {
  Engine engine;
  engine.Preferences().SetOutputToUserStream(true);
  for (int round = 0; round < 2; ++round) {
    rtl::MemoryStream out;
    engine.SetUserStream(&out);
    engine.BeginDoc();
    engine.NewPage();
    engine.EndDoc();
    // Left open for the caller, who may go on writing.
    out.WriteBytes("\n% after");
    engine.SetUserStream(nullptr);
    std::string pdf = out.Bytes();
    pdf.resize(pdf.size() - 8);
    // Numbers start again at 6 for the second document.
    ExpectTable(pdf, 12);
    EXPECT_EQ(Dictionary(pdf, 2), "<<\r\n/Type/Pages/Count 2/Kids [6 0 R 9 0 R]\r\n>>\r\n") << round;
  }
}

TEST(PDFEngineVariant, AttachmentsBelongToTheNextDocument) {
  const auto dir = testsupport::MakeTempDir();
  testsupport::WriteFile(dir / "note.txt", "hello");
  Engine engine;
  engine.AttachFile(rtl::FromUtf8((dir / "note.txt").string()), u"note.txt");
  const std::string first = engine.WriteToMemory();
  EXPECT_NE(Dictionary(first, 1).find(" /Names "), std::string::npos);
  EXPECT_NE(first.find("hello"), std::string::npos);
  // EndDoc gave the engine a new, empty list.
  EXPECT_EQ(Dictionary(engine.WriteToMemory(), 1).find("/Names"), std::string::npos);
}

TEST(PDFEngineVariant, BadInputAndQueries) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "missing" / "out").string()));
  try {
    engine.BeginDoc();
    FAIL() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(rtl::ToUtf8(e.Message()).rfind("File could not be created!", 0), 0u) << rtl::ToUtf8(e.Message());
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  std::u16string message;
  EXPECT_FALSE(engine.IsImageFormatSupported(docengine::ifPNG, message));
  EXPECT_EQ(message, u"The PDF Engine does not support image format");
  for (auto format : {docengine::ifBMP, docengine::ifJPEG, docengine::ifCCITT3, docengine::ifCCITT4})
    EXPECT_TRUE(engine.IsImageFormatSupported(format, message)) << format;

  // The setup dialog is never shown here, whatever the program installed.
  pdfwriter::TgtCustomPDFEngine::SetSetupDialogHook([](pdfwriter::TgtCustomPDFEngine&) { return 2; });
  Engine asked;
  asked.Preferences().SetShowSetupDialog(true);
  const std::string pdf = asked.WriteToMemory();
  pdfwriter::TgtCustomPDFEngine::SetSetupDialogHook({});
  EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.4");
}

TEST(PDFEngineVariant, EncryptionSettingsKeepToTheirOwner) {
  Engine engine;
  TgtPDFEncryptionSettings& e = engine.Encryption();
  e.SetOwnerPassword("o");
  e.SetLevel(e40bit);
  EXPECT_EQ(e.OwnerPassword(), "o");
  EXPECT_FALSE(e.Enabled());

  e.SetIsOwner(false);
  EXPECT_EQ(e.OwnerPassword(), "");
  const std::function<void()> changes[] = {
      [&] { e.SetEnabled(true); },        [&] { e.SetLevel(e128bit); },
      [&] { e.SetOwnerPassword("x"); },   [&] { e.SetUserPassword("x"); },
      [&] { e.SetUserPermissions({}); }};
  for (const auto& change : changes) {
    try {
      change();
      ADD_FAILURE() << "changed";
    } catch (const rtl::Exception& ex) {
      EXPECT_EQ(ex.Message(), u"User cannot change encryption settings");
    }
  }
  EXPECT_EQ(e.Level(), e40bit);
  EXPECT_FALSE(e.Enabled());
  EXPECT_EQ(e.UserPassword(), "");
}

}  // namespace
}  // namespace variant
