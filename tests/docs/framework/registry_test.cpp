#include "docs/framework/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "docs/framework/errors.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/gif.h"
#include "platform/graphics/png.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

using namespace framework;

namespace {

// A document class per capability set; Loads counts constructions that
// reached a load, Alive the objects not yet freed.
int gAlive = 0;

template <TgtEngineCapabilities Caps, int Id>
class FakeDocument : public TgtBaseDocument {
 public:
  FakeDocument() { ++gAlive; }
  ~FakeDocument() override { --gAlive; }
  static TgtEngineCapabilities GetEngineCapabilities() { return Caps; }
  void LoadFromFile(const std::u16string& FileName, const std::u16string&) override {
    if (FileName.find(u"broken") != std::u16string::npos) throw ExgtException(std::u16string(u"File Open error"));
    FFileName = FileName;
    FIsLoaded = true;
  }
  void LoadFromStream(rtl::Stream& Stream, const std::u16string&) override {
    FStream = &Stream;
    FIsLoaded = true;
  }
  void Assign(TgtBaseDocument&, const std::u16string&) override {}
  rtl::Stream* Source() const { return FStream; }
};

constexpr TgtEngineCapabilities kOpen = SetBit(ecOpen);
constexpr TgtEngineCapabilities kOpenSave = SetBit(ecOpen) | SetBit(ecSave);

using TextDocument = FakeDocument<kOpenSave, 0>;
using PdfDocument = FakeDocument<kOpenSave, 1>;
using DocxDocument = FakeDocument<kOpen, 2>;
using TiffDocument = FakeDocument<kOpenSave, 3>;
using MetafileDocument = FakeDocument<kOpenSave, 4>;
using JpegDocument = FakeDocument<kOpenSave, 5>;
using PngDocument = FakeDocument<kOpenSave, 6>;
using BmpDocument = FakeDocument<kOpenSave, 7>;
using PictureDocument = FakeDocument<kOpenSave, 8>;
using RtfDocument = FakeDocument<kOpenSave, 9>;
using DocDocument = FakeDocument<kOpen, 10>;

// The program's registrations, in their order, over test classes.
void RegisterTable(TgtXDOCFramework& r) {
  r.RegisterDocument(DocumentClassOf<TextDocument>(), u".txt", u"Plain Text File");
  r.RegisterDocument(DocumentClassOf<PdfDocument>(), u".pdf", u"Portable Document Format");
  r.RegisterDocument(DocumentClassOf<DocxDocument>(), u".docx", u"Word Document");
  r.RegisterDocument(DocumentClassOf<DocxDocument>(), u".dotx", u"Word Template");
  r.RegisterDocument(DocumentClassOf<TiffDocument>(), u".tiff", u"TIFF");
  r.RegisterDocument(DocumentClassOf<TiffDocument>(), u".tif", u"TIFF");
  r.RegisterDocument(DocumentClassOf<MetafileDocument>(), u".wmf", u"Windows Metafile");
  r.RegisterDocument(DocumentClassOf<MetafileDocument>(), u".emf", u"Enhanced Metafile");
  r.RegisterDocument(DocumentClassOf<JpegDocument>(), u".jpg", u"JPEG");
  r.RegisterDocument(DocumentClassOf<JpegDocument>(), u".jpe", u"JPEG");
  r.RegisterDocument(DocumentClassOf<JpegDocument>(), u".jpeg", u"JPEG");
  r.RegisterDocument(DocumentClassOf<PngDocument>(), u".png", u"Portable Network Graphics");
  r.RegisterDocument(DocumentClassOf<BmpDocument>(), u".bmp", u"Bitmap");
  r.RegisterDocument(DocumentClassOf<PictureDocument>(), u".ico", u"Icon");
  r.RegisterDocument(DocumentClassOf<PictureDocument>(), u".gif", u"GIF ");
  r.RegisterDocument(DocumentClassOf<PictureDocument>(), u".cur", u"Cursor");
  r.RegisterDocument(DocumentClassOf<RtfDocument>(), u".rtf", u"Rich Text Format");
  r.RegisterDocument(DocumentClassOf<DocDocument>(), u".doc", u"Word 97-2003 Document");
  r.RegisterDocument(DocumentClassOf<DocDocument>(), u".dot", u"Word 97-2003 Template");
}

std::u16string Predict(const std::string& bytes) {
  rtl::MemoryStream stream(bytes);
  return TgtXDOCFramework::PredictFormat(&stream);
}

std::string Utf8(const std::u16string& s) { return rtl::ToUtf8(s); }

}  // namespace

TEST(Registry, PredictsFromTheFirstBytes) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    const char16_t* format;
  } cases[] = {
      {""s, u""},
      {"\x01"s, u".emf"},  // the missing bytes count as zero
      {"BM"s, u".bmp"},
      {"\xFF\xD8\xFF\xE0"s, u".jpg"},
      {"\xFF\xD8\x00\x00%PDF"s, u""},  // a JPEG start decides alone
      {"\xFF\xD8"s, u""},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s, u".doc"},
      {"%PDF-1.4\n"s, u".pdf"},
      {"{\\rtf1\\ansi"s, u".rtf"},
      {"{\\rtf2"s, u""},
      {"PK\x03\x04\x14\x00\x06\x00"s, u".docx"},
      {"PK\x03\x04\x14\x00\x00\x00"s, u".zip"},
      {"\x89PNG\r\n\x1A\n"s, u".png"},
      {"II*\x00"s, u".tiff"},
      {"I 1\x00"s, u".tiff"},
      {"MM\x00*"s, u""},  // big-endian TIFF is not recognised
      {"\xD7\xCD\xC6\x9A"s, u".wmf"},
      {"\x00\x00\x01\x00"s, u".ico"},
      {"\x00\x00\x02\x00"s, u".cur"},
      {"\x00\x00\x00\x0CjP  \r\n\x87\n"s, u".jpx"},
      {"\x00\x00\x00\x00"s, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(Predict(c.bytes)), Utf8(c.format)) << testing::PrintToString(c.bytes);

  EXPECT_EQ(TgtXDOCFramework::PredictFormat(nullptr), u"");
  rtl::MemoryStream pdf(std::string("%PDF-1.4\r\n1 0 obj"));
  pdf.SetPosition(5);
  EXPECT_EQ(TgtXDOCFramework::PredictFormat(&pdf), u".pdf");
  EXPECT_EQ(pdf.Position(), 12);  // not rewound
}

TEST(Registry, LooksUpByFileNameExtensionIgnoringCase) {
  TgtXDOCFramework r;
  RegisterTable(r);
  const struct {
    const char16_t* path;
    const TgtDocumentClass* cls;
  } cases[] = {
      {u"/home/a/Report.DOCX", DocumentClassOf<DocxDocument>()},
      {u"report.Dotx", DocumentClassOf<DocxDocument>()},
      {u"/home/a/Report", nullptr},
      {u"/home/a.b/Report", nullptr},  // the dot lies in a folder name
      {u"/home/a/Report.docx.bak", nullptr},
      {u"scan.TIF", DocumentClassOf<TiffDocument>()},
      {u"", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(r.LookupDocument(std::u16string(c.path)), c.cls) << Utf8(c.path);

  // A ZIP file of version 10 is no DOCX: the stream finds no class.
  rtl::MemoryStream zip(std::string("PK\x03\x04\x0A\x00\x00\x00", 8));
  EXPECT_EQ(r.LookupDocument(&zip), nullptr);
  rtl::MemoryStream empty;
  EXPECT_EQ(r.LookupDocument(&empty), nullptr);
  rtl::MemoryStream emf(std::string("\x01", 1));
  EXPECT_EQ(r.LookupDocument(&emf), DocumentClassOf<MetafileDocument>());
}

TEST(Registry, DialogFiltersFollowRegistrationOrderAndCapabilities) {
  TgtXDOCFramework r;
  RegisterTable(r);
  EXPECT_EQ(Utf8(r.GetOpenDialogFilterString()),
            "All Supported Documents |*.txt;*.pdf;*.docx;*.dotx;*.tiff;*.tif;*.wmf;*.emf;*.jpg;*.jpe;*.jpeg;*.png;"
            "*.bmp;*.ico;*.gif;*.cur;*.rtf;*.doc;*.dot;|"
            "Plain Text File|*.txt|Portable Document Format|*.pdf|Word Document|*.docx|Word Template|*.dotx|"
            "TIFF|*.tiff|TIFF|*.tif|Windows Metafile|*.wmf|Enhanced Metafile|*.emf|JPEG|*.jpg|JPEG|*.jpe|"
            "JPEG|*.jpeg|Portable Network Graphics|*.png|Bitmap|*.bmp|Icon|*.ico|GIF |*.gif|Cursor|*.cur|"
            "Rich Text Format|*.rtf|Word 97-2003 Document|*.doc|Word 97-2003 Template|*.dot|");
  // DOCX, DOTX, DOC and DOT cannot save.
  EXPECT_EQ(Utf8(r.GetSaveDialogFilterString()),
            "All Supported Documents |*.txt;*.pdf;*.tiff;*.tif;*.wmf;*.emf;*.jpg;*.jpe;*.jpeg;*.png;"
            "*.bmp;*.ico;*.gif;*.cur;*.rtf;|"
            "Plain Text File|*.txt|Portable Document Format|*.pdf|"
            "TIFF|*.tiff|TIFF|*.tif|Windows Metafile|*.wmf|Enhanced Metafile|*.emf|JPEG|*.jpg|JPEG|*.jpe|"
            "JPEG|*.jpeg|Portable Network Graphics|*.png|Bitmap|*.bmp|Icon|*.ico|GIF |*.gif|Cursor|*.cur|"
            "Rich Text Format|*.rtf|");

  // The key is lowered, the filters keep the extension as given; a second
  // registration replaces the class.
  TgtXDOCFramework upper;
  upper.RegisterDocument(DocumentClassOf<PdfDocument>(), u".TXT", u"Plain Text File");
  upper.RegisterDocument(DocumentClassOf<TextDocument>(), u".TXT", u"Plain Text File");
  EXPECT_EQ(upper.LookupDocument(std::u16string(u"a.txt")), DocumentClassOf<TextDocument>());
  EXPECT_EQ(Utf8(upper.GetOpenDialogFilterString()),
            "All Supported Documents |*.TXT;*.TXT;|Plain Text File|*.TXT|Plain Text File|*.TXT|");
  EXPECT_EQ(Utf8(TgtXDOCFramework().GetOpenDialogFilterString()), "All Supported Documents ||");
}

// Files written by real tools: each prediction agrees with what `file`
// makes of it, except where the framework differs on purpose.
TEST(Registry, PredictsFilesWrittenByRealTools) {
  namespace fs = std::filesystem;
  const fs::path dir = testsupport::MakeTempDir("predict");
  auto path = [&](const char* name) { return (dir / name).string(); };

  testsupport::WriteFile(dir / "in.ppm", std::string("P6\n2 2\n255\n\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF", 23));
  ASSERT_EQ(testsupport::RunProgram({"cjpeg", "-outfile", path("a.jpg"), path("in.ppm")}, 20).code, 0);
  ASSERT_EQ(testsupport::RunProgram({"ppm2tiff", path("in.ppm"), path("in.tif")}, 20).code, 0);
  ASSERT_EQ(testsupport::RunProgram({"tiffcp", "-L", path("in.tif"), path("le.tif")}, 20).code, 0);
  ASSERT_EQ(testsupport::RunProgram({"tiffcp", "-B", path("in.tif"), path("be.tif")}, 20).code, 0);
  ASSERT_EQ(testsupport::RunProgram({"qpdf", "--empty", path("a.pdf")}, 20).code, 0);
  ASSERT_EQ(testsupport::RunProgram(
                {"/usr/bin/python3", "-c", "import docx, sys; docx.Document().save(sys.argv[1])", path("a.docx")}, 30)
                .code,
            0);
  testsupport::WriteFile(dir / "t.txt", "plain text\n");
  ASSERT_EQ(testsupport::RunProgram({"zip", "-q", "-0", "-j", path("t.zip"), path("t.txt")}, 20).code, 0);

  graphics::Bitmap bitmap(3, 2, graphics::pf24bit);
  auto save = [&](const graphics::Graphic& g, const char* name) {
    rtl::MemoryStream s;
    g.SaveToStream(s);
    testsupport::WriteFile(dir / name, s.Bytes());
  };
  save(bitmap, "a.bmp");
  graphics::PngImage png;
  png.Assign(bitmap);
  save(png, "a.png");
  graphics::GifImage gif;
  gif.Assign(bitmap);
  save(gif, "a.gif");
  // An icon directory of one 1 x 1 32-bit picture; a cursor differs in its
  // type word and carries a hot spot where an icon has planes and depth.
  auto iconFile = [](char type) {
    std::string info("\x28\0\0\0\x01\0\0\0\x02\0\0\0\x01\0\x20\0\0\0\0\0\x08\0\0\0", 24);
    info += std::string(16 + 8, '\0');
    std::string entry("\x01\x01\0\0", 4);
    entry += type == 1 ? std::string("\x01\0\x20\0", 4) : std::string(4, '\0');
    entry += std::string(1, static_cast<char>(info.size())) + std::string("\0\0\0\x16\0\0\0", 7);
    return std::string("\0\0", 2) + type + std::string("\0\x01\0", 3) + entry + info;
  };
  testsupport::WriteFile(dir / "a.ico", iconFile(1));
  testsupport::WriteFile(dir / "a.cur", iconFile(2));

  const std::map<std::string, std::string> extensionOf = {
      {"image/jpeg", ".jpg"},
      {"image/tiff", ".tiff"},
      {"application/pdf", ".pdf"},
      {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", ".docx"},
      {"application/zip", ".zip"},
      {"image/bmp", ".bmp"},
      {"image/x-ms-bmp", ".bmp"},
      {"image/png", ".png"},
      {"image/gif", ".gif"},
      {"image/vnd.microsoft.icon", ".ico"},
      {"image/x-win-bitmap", ".cur"},
  };
  const struct {
    const char* file;
    const char* predicted;
    bool judgeAgrees;
  } cases[] = {
      {"a.jpg", ".jpg", true},   {"le.tif", ".tiff", true}, {"be.tif", "", false},
      {"a.pdf", ".pdf", true},   {"t.zip", ".zip", true},   {"a.bmp", ".bmp", true},
      {"a.png", ".png", true},   {"a.gif", "", false},      {"a.ico", ".ico", true},
      {"a.cur", ".cur", true},
  };
  TgtXDOCFramework r;
  RegisterTable(r);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    rtl::MemoryStream stream(testsupport::ReadFile(dir / c.file));
    const std::string predicted = Utf8(TgtXDOCFramework::PredictFormat(&stream));
    EXPECT_EQ(predicted, c.predicted);
    if (predicted == ".pdf") {
      EXPECT_EQ(stream.Position(), 12);
    }
    const auto judged = testsupport::RunProgram({"file", "--brief", "--mime-type", path(c.file)}, 20);
    ASSERT_EQ(judged.code, 0);
    const std::string mime = testsupport::LastLine(judged.out);
    ASSERT_TRUE(extensionOf.contains(mime)) << mime;
    // Big-endian TIFF and GIF have no row in the prediction table.
    if (c.judgeAgrees) EXPECT_EQ(extensionOf.at(mime), predicted) << mime;
    else EXPECT_NE(extensionOf.at(mime), predicted) << mime;
  }

  // The zip tool's version 10 entry: ".zip" and no class.
  rtl::MemoryStream zip(testsupport::ReadFile(dir / "t.zip"));
  EXPECT_EQ(r.LookupDocument(&zip), nullptr);
  // python3-docx writes its entries without the word processors' flags: a
  // ZIP that `file` sees as DOCX. Either way the path finds the DOCX class.
  rtl::MemoryStream docx(testsupport::ReadFile(dir / "a.docx"));
  const std::u16string docxFormat = TgtXDOCFramework::PredictFormat(&docx);
  EXPECT_TRUE(docxFormat == u".docx" || docxFormat == u".zip") << Utf8(docxFormat);
  EXPECT_EQ(testsupport::LastLine(testsupport::RunProgram({"file", "--brief", "--mime-type", path("a.docx")}, 20).out),
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
  EXPECT_EQ(r.LookupDocument(fs::path(path("a.docx")).u16string()), DocumentClassOf<DocxDocument>());
}

TEST(Registry, ViewerSideListsAreKeptAndLookedUp) {
  TgtXDOCFramework r;
  RegisterTable(r);
  const TgtViewerSideClass pdfViewer{"pdf"}, anyViewer{"any"}, pane{"pane"}, basePane{"base"}, plugin{"plugin"};
  r.RegisterViewer(u".pdf", &pdfViewer);
  r.RegisterViewer(u"*", &anyViewer);
  EXPECT_THROW(r.RegisterViewer(u".pdf", &anyViewer), rtl::ListError);
  EXPECT_EQ(r.LookupViewerController(std::u16string(u"A.PDF")), &pdfViewer);
  EXPECT_EQ(r.LookupViewerController(std::u16string(u"a.png")), &anyViewer);
  EXPECT_EQ(r.LookupViewerController(std::u16string(u"a.xyz")), nullptr);
  rtl::MemoryStream bmp(std::string("BM"));
  EXPECT_EQ(r.LookupViewerController(&bmp), &anyViewer);

  r.RegisterNavPanePage(DocumentClassOf<PdfDocument>(), &pane);
  r.RegisterNavPanePage(DocumentClassOf<TgtBaseDocument>(), &basePane);
  r.RegisterViewerPlugin(DocumentClassOf<PdfDocument>(), &plugin);
  PdfDocument pdf;
  TextDocument text;
  EXPECT_EQ(r.LookupNavPanepage(pdf), (std::vector<const TgtViewerSideClass*>{&pane, &basePane}));
  EXPECT_EQ(r.LookupNavPanepage(text), (std::vector<const TgtViewerSideClass*>{&basePane}));
  EXPECT_EQ(r.LookpViewerPlugins(pdf), (std::vector<const TgtViewerSideClass*>{&plugin}));
  EXPECT_TRUE(r.LookpViewerPlugins(text).empty());
}

TEST(Registry, ManagerLoadsThroughTheProcessRegistry) {
  TgtXDOCFramework& r = XDOCFramework();
  RegisterFrameworkClasses();
  r.RegisterDocument(DocumentClassOf<PdfDocument>(), u".pdf", u"Portable Document Format");
  TgtDocumentManager manager;

  auto doc = manager.LoadDocument(std::u16string(u"/tmp/x.PDF"));
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->IsLoaded());
  EXPECT_EQ(manager.LoadDocument(std::u16string(u"/tmp/x.unknown")), nullptr);

  // A failed load raises and frees the half-made document.
  const int alive = gAlive;
  EXPECT_THROW(manager.LoadDocument(std::u16string(u"/tmp/broken.pdf")), ExgtException);
  EXPECT_EQ(gAlive, alive);

  // From a stream: borrowed whatever FreeStream says, left after the bytes read.
  rtl::MemoryStream stream(std::string("%PDF-1.7\n%%EOF\n"));
  auto fromStream = manager.LoadDocument(stream, true);
  ASSERT_NE(fromStream, nullptr);
  EXPECT_EQ(static_cast<PdfDocument&>(*fromStream).Source(), &stream);
  EXPECT_EQ(stream.Position(), 12);
  rtl::MemoryStream unknown(std::string("plain"));
  EXPECT_EQ(manager.LoadDocument(unknown, false), nullptr);
}
