#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "pdfwriter/common/icc_profile.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

namespace fs = std::filesystem;
using test_helpers::Count;
using test_helpers::Dictionary;
using test_helpers::Output;
using test_helpers::Q;
using test_helpers::StreamData;
using test_helpers::XmpPacket;
using testsupport::Inflate;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::WriteFile;

// The number in "key n 0 R"; -1 when the key is missing.
int RefAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
}

// Sets TZ for the scope.
class Zone {
 public:
  explicit Zone(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~Zone() {
    if (had_) setenv("TZ", saved_.c_str(), 1); else unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

TEST(PDFA, Part2FileCarriesProfilesIntentPacketAndDeviceIndependentColours) {
  const Zone zone("EST5");  // UTC-05:00 without daylight saving time
  const fs::path dir = testsupport::MakeTempDir("pdfa");
  test_helpers::LetterPixelEngine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "a2b").string()));
  engine.SetPDFVersion(PDFA_VER2B);
  engine.DocInfo().SetCreator(u"Tool <1> & co");
  engine.DocInfo().SetAuthor(u"Ann & Bob");
  engine.DocInfo().SetKeywords(u"k\u00e9y");
  engine.SetProducer(u"Quirelle 4.4");
  engine.BeginDoc();
  engine.Pen().SetColor(graphics::clRed);
  engine.Pen().SetWidth(3);
  engine.Brush().SetStyle(graphics::bsSolid);
  engine.Brush().SetColor(graphics::clRed);
  engine.Rectangle(100, 100, 300, 200, true);
  graphics::Bitmap white(40, 40, graphics::pf24bit);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) white.SetPixel(x, y, 0xFFFFFF);
  engine.ImageSettings().SetIsFrame(true);
  engine.DrawImage(docengine::TgtRect{400, 100, 440, 140}, white);
  engine.EndDoc();
  const fs::path file = dir / "a2b.pdf";
  const std::string pdf = ReadFile(file);

  EXPECT_EQ(RunTool("qpdf --check " + Q(file)), 0);
  EXPECT_EQ(pdf.rfind("%PDF-1.7\r\n", 0), 0u);
  const std::string catalog = Dictionary(pdf, 1);
  const int metadata = RefAfter(catalog, "/Metadata ");
  EXPECT_GT(metadata, 0) << catalog;
  const std::string intent = "/OutputIntents[<</OutputCondition()/DestOutputProfile ";
  const int intentProfile = RefAfter(catalog, intent);
  ASSERT_GT(intentProfile, 0) << catalog;
  EXPECT_NE(catalog.find(intent + std::to_string(intentProfile) +
                         " 0 R/Type/OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier(Custom)/Info(sRGB IEC61966-2.1)/"
                         "RegistryName("),
            std::string::npos)
      << catalog;

  // The colour space /CS0 holds its own copy of the profile.
  const std::string resources = Dictionary(pdf, 5);
  const int space = RefAfter(resources, "/ColorSpace<</CS0 ");
  ASSERT_GT(space, 0) << resources;
  const std::string array = Dictionary(pdf, space);
  const int spaceProfile = RefAfter(array, "[/ICCBased ");
  ASSERT_GT(spaceProfile, 0) << array;
  EXPECT_NE(spaceProfile, intentProfile);
  const std::string profile = ReadFile("/usr/share/color/icc/sRGB.icc");
  EXPECT_EQ(SRGBProfile(), profile);
  EXPECT_EQ(profile.size(), 6922u);
  for (int n : {intentProfile, spaceProfile}) {
    EXPECT_EQ(Dictionary(pdf, n), "<</Range[ 0 1 0 1 0 1]/Alternate/DeviceRGB/Length 6922/N 3>>\r\n");
    EXPECT_EQ(StreamData(pdf, n), profile);
  }

  const std::string packet = XmpPacket(file);
  EXPECT_EQ(StreamData(pdf, metadata).rfind("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\r\n", 0),
            0u);
  EXPECT_NE(packet.find("<pdfaid:part>2</pdfaid:part>"), std::string::npos) << packet;
  EXPECT_NE(packet.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
  EXPECT_NE(packet.find("<xmp:CreatorTool>Tool &lt;1&gt; &amp; co</xmp:CreatorTool>"), std::string::npos);
  EXPECT_NE(packet.find("<rdf:Seq><rdf:li>Ann &amp; Bob</rdf:li></rdf:Seq>"), std::string::npos);
  EXPECT_NE(packet.find("<pdf:Keywords>k\u00e9y</pdf:Keywords>"), std::string::npos);  // UTF-8
  EXPECT_NE(packet.find("<pdf:Producer>Quirelle 4.4</pdf:Producer>"), std::string::npos);
  for (const char* key : {"CreateDate", "ModifyDate", "MetadataDate"}) {
    const std::string open = std::string("<xmp:") + key + ">";
    const size_t at = packet.find(open);
    ASSERT_NE(at, std::string::npos) << key;
    const std::string value = packet.substr(at + open.size(), packet.find('<', at + 1) - at - open.size());
    EXPECT_EQ(value.size(), 25u) << value;  // yyyy-mm-ddThh:nn:ss-05:00
    EXPECT_EQ(value[10], 'T') << value;
    EXPECT_EQ(value.substr(19), "-05:00") << value;
  }
  EXPECT_EQ(packet.find("zf:"), std::string::npos);

  const std::string info = Dictionary(pdf, 3);
  for (const char* key : {"/CreationDate", "/ModDate", "/Producer"}) EXPECT_EQ(info.find(key), std::string::npos);
  EXPECT_NE(info.find("/Author <"), std::string::npos);

  // Every colour of the drawing names /CS0: the rectangle, its pen and the
  // picture's border; nothing falls back to DeviceRGB operators.
  const std::string content = Inflate(StreamData(pdf, RefAfter(pdf, "/Contents ")));
  EXPECT_NE(content.find("/CS0 cs 1.0000 0.0000 0.0000 scn"), std::string::npos) << content;
  EXPECT_GE(Count(content, "/CS0 CS 1.0000 0.0000 0.0000 SCN"), 2u) << content;
  EXPECT_EQ(Count(content, " rg"), 0u) << content;
  EXPECT_EQ(Count(content, " RG"), 0u) << content;
  const testsupport::PageRaster r = testsupport::RenderPage(file, 1);
  ASSERT_GT(r.width, 0);
  EXPECT_LE(testsupport::ColorDistance(r.At(200, 150), 0x0000FF), 8);  // red inside the rectangle
  EXPECT_LE(testsupport::ColorDistance(r.At(399, 120), 0x0000FF), 8);  // the border's outer half
  EXPECT_LE(testsupport::ColorDistance(r.At(420, 120), 0xFFFFFF), 8);
}

TEST(PDFA, BlankInformationAndPatternsShareOneColourSpaceDictionary) {
  const fs::path dir = testsupport::MakeTempDir("pdfa");
  test_helpers::LetterPixelEngine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "a1b").string()));
  engine.SetPDFVersion(PDFA_VER1B);
  engine.BeginDoc();
  engine.Brush().SetStyle(graphics::bsCross);
  engine.Brush().SetColor(graphics::clBlue);
  engine.Rectangle(10, 10, 50, 50, true);
  engine.Font().SetName(u"Arial");
  engine.Font().SetSize(12);
  engine.Font().SetColor(graphics::clRed);
  engine.Font().SetStyle(graphics::FontStyle::fsUnderline | graphics::FontStyle::fsStrikeOut);
  engine.TextOut(100, 300, u"struck");
  engine.EndDoc();
  const fs::path file = dir / "a1b.pdf";
  const std::string pdf = ReadFile(file);
  EXPECT_EQ(RunTool("qpdf --check " + Q(file)), 0);
  // Underline and strike-out stroke in /CS0; the text itself keeps its plain fill.
  const std::string content = Inflate(StreamData(pdf, RefAfter(pdf, "/Contents ")));
  EXPECT_EQ(Count(content, "\r\nq\r\n/CS0 CS 1.0000 0.0000 0.0000 SCN "), 2u) << content;
  EXPECT_NE(content.find("1.0000 0.0000 0.0000 rg"), std::string::npos) << content;
  EXPECT_EQ(Count(content, " RG"), 0u) << content;
  EXPECT_NE(pdf.find("\r\n3 0 obj\r\n<<\r\n\r\n>>\r\nendobj"), std::string::npos);
  const std::string resources = Dictionary(pdf, 5);
  EXPECT_EQ(Count(resources, "/ColorSpace"), 1u) << resources;
  EXPECT_NE(resources.find("/ColorSpace <</CSP [/Pattern /DeviceRGB]/CS0 "), std::string::npos) << resources;
  EXPECT_NE(XmpPacket(file).find("<pdfaid:part>1</pdfaid:part>"), std::string::npos);
}

struct InvoiceCase {
  const char* name;
  std::string xml;
  const char* level;
};

std::string Invoice(const std::string& parameter) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rsm:CrossIndustryDocument xmlns:rsm=\"urn:r\" xmlns:ram=\"urn:a\">\n"
         "  <rsm:SpecifiedExchangedDocumentContext>\n    <ram:TestIndicator><udt:Indicator>false</udt:Indicator>"
         "</ram:TestIndicator>\n" +
         parameter + "  </rsm:SpecifiedExchangedDocumentContext>\n</rsm:CrossIndustryDocument>\n";
}

TEST(PDFA, Part3InvoiceConformanceLevel) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  const InvoiceCase cases[] = {
      {"basic", Invoice("<ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>"
                        "urn:ferd:CrossIndustryDocument:invoice:1p0:basic</ram:ID>"
                        "</ram:GuidelineSpecifiedDocumentContextParameter>\n"),
       "BASIC"},
      {"comfort, no prefixes", Invoice("<GuidelineSpecifiedDocumentContextParameter><Other/><ID>x:comfort</ID>"
                                       "</GuidelineSpecifiedDocumentContextParameter>\n"),
       "COMFORT"},
      {"parameter without identifier", Invoice("<ram:GuidelineSpecifiedDocumentContextParameter/>\n"), ""},
      {"no parameter", Invoice(""), ""},
      {"document element without children", "<rsm:CrossIndustryDocument/>", ""},
      {"malformed", "<rsm:CrossIndustryDocument><<<ram:ID x=>&&</", ""},
      {"nested 100,000 deep", deep, ""},
  };
  for (const InvoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = testsupport::MakeTempDir("zugferd");
    WriteFile(dir / "ZUGFeRD-invoice.xml", c.xml);
    test_helpers::LetterPixelEngine engine;
    engine.SetFileName(rtl::FromUtf8((dir / "a3b").string()));
    engine.SetPDFVersion(PDFA_VER3B);
    engine.BeginDoc();
    engine.AttachFile(rtl::FromUtf8(dir.string()), u"ZUGFeRD-invoice.xml", u"Invoice");
    engine.EndDoc();
    const fs::path file = dir / "a3b.pdf";
    EXPECT_EQ(RunTool("qpdf --check " + Q(file)), 0);
    const std::string packet = XmpPacket(file);
    EXPECT_NE(packet.find("<pdfaid:part>3</pdfaid:part>"), std::string::npos);
    EXPECT_NE(packet.find(std::string("zf:ConformanceLevel=\"") + c.level + "\"\r\n"), std::string::npos) << packet;
    EXPECT_NE(packet.find("zf:DocumentFileName=\"ZUGFeRD-invoice.xml\""), std::string::npos);
  }
}

TEST(PDFA, InvoiceOnlyStatedForPart3AndAReadableFile) {
  const fs::path dir = testsupport::MakeTempDir("zugferd");
  WriteFile(dir / "ZUGFeRD-invoice.xml", "<r><c><ID>a:basic</ID></c></r>");
  for (TgtPDFVersion version : {PDFA_VER2B, PDFA_VER3B}) {
    for (const char* folder : {"", "/no/such/folder"}) {
      test_helpers::LetterPixelEngine engine;
      engine.SetFileName(rtl::FromUtf8((dir / "out").string()));
      engine.SetPDFVersion(version);
      engine.BeginDoc();
      engine.AttachFile(*folder ? rtl::FromUtf8(folder) : rtl::FromUtf8(dir.string()), u"ZUGFeRD-invoice.xml");
      engine.EndDoc();
      const bool stated = version == PDFA_VER3B && !*folder;
      EXPECT_EQ(XmpPacket(dir / "out.pdf").find("zf:ConformanceLevel") != std::string::npos, stated)
          << version << " " << folder;
    }
  }
}

TEST(PDFA, EncryptedFileKeepsProfilesPacketAndAttachments) {
  const fs::path dir = testsupport::MakeTempDir("pdfa-enc");
  const std::string invoice = Invoice(
      "<ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>urn:x:extended</ram:ID>"
      "</ram:GuidelineSpecifiedDocumentContextParameter>");
  WriteFile(dir / "ZUGFeRD-invoice.xml", invoice);
  WriteFile(dir / "note (1).txt", std::string("binary\0data\xFF", 12));
  test_helpers::LetterPixelEngine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "enc").string()));
  engine.SetPDFVersion(PDFA_VER3B);
  engine.Encryption().SetEnabled(true);
  engine.Encryption().SetOwnerPassword("owner");
  engine.Encryption().SetUserPassword("user");
  engine.BeginDoc();
  engine.AttachFile(rtl::FromUtf8(dir.string()), u"ZUGFeRD-invoice.xml");
  engine.AttachFile(rtl::FromUtf8(dir.string()), u"note (1).txt", u"A (described) note");
  engine.Brush().SetColor(graphics::clRed);
  engine.Rectangle(100, 100, 300, 200, true);
  engine.EndDoc();
  const fs::path file = dir / "enc.pdf";
  const std::string pdf = ReadFile(file);

  EXPECT_EQ(RunTool("qpdf --check --password=user " + Q(file)), 0);
  EXPECT_EQ(pdf.find("xpacket"), std::string::npos);  // the packet is encrypted
  EXPECT_EQ(pdf.find("ZUGFeRD"), std::string::npos);  // and so are the names
  const std::string packet = XmpPacket(file, "user");
  EXPECT_NE(packet.find("zf:ConformanceLevel=\"EXTENDED\""), std::string::npos) << packet;
  // qpdf decrypts the profile streams to the profile.
  const std::string profile = Output("qpdf --password=user --show-object=" +
                                     std::to_string(RefAfter(Dictionary(pdf, 1), "/DestOutputProfile ")) +
                                     " --filtered-stream-data " + Q(file),
                                     false);
  EXPECT_EQ(profile, std::string(SRGBProfile()));

  const fs::path out = dir / "saved";
  fs::create_directories(out);
  EXPECT_EQ(RunTool("pdfdetach -upw user -saveall -o " + Q(out) + " " + Q(file)), 0);
  EXPECT_EQ(ReadFile(out / "ZUGFeRD-invoice.xml"), invoice);
  EXPECT_EQ(ReadFile(out / "note (1).txt"), std::string("binary\0data\xFF", 12));
}

}  // namespace
}  // namespace pdfwriter
