#include "pdfwriter/pdf_engine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "docengine/items.h"
#include "docengine/settings.h"
#include "pdfwriter/common/texts.h"
#include "pdfwriter/settings.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

using testsupport::Inflate;
using testsupport::RunTool;


// The bytes between "n 0 obj" CR LF and the next "endobj" (streams: up to
// "stream").
std::string ObjectBody(const std::string& pdf, int n) {
  const std::string head = "\r\n" + std::to_string(n) + " 0 obj\r\n";
  const size_t at = pdf.find(head);
  if (at == std::string::npos) return "<missing>";
  const size_t start = at + head.size();
  const size_t end = std::min(pdf.find("endobj", start), pdf.find("stream\r\n", start));
  return pdf.substr(start, end - start);
}

using test_helpers::StreamData;

// The hex digits between "<" and ">" after the first occurrence of key.
std::string HexAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + "<");
  if (at == std::string::npos) return "<missing>";
  const size_t start = at + key.size() + 1;
  return text.substr(start, text.find('>', start) - start);
}

std::string HexToBytes(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

class Engine : public test_helpers::LetterPixelEngine {
 public:
  using TgtCustomPDFEngine::FIsClipState;
  using TgtCustomPDFEngine::RenderClipItem;
  using TgtCustomPDFEngine::FPenCap;
  using TgtCustomPDFEngine::FPenJoin;

  // A document of the given pages into memory.
  std::string WriteToMemory(int pages = 1) {
    rtl::MemoryStream out;
    Preferences().SetOutputToUserStream(true);
    SetUserStream(&out);
    BeginDoc();
    for (int i = 1; i < pages; ++i) NewPage();
    EndDoc();
    SetUserStream(nullptr);
    return out.Bytes();
  }
};

TEST(PDFEngine, TwoPageFileStructure) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "two").string()));
  engine.DocInfo().SetAuthor(u"Ab");
  engine.DocInfo().SetTitle(u"  ");  // blank: left out
  engine.SetProducer(u"Quirelle 4.4");
  const rtl::TDateTime before = rtl::Now();
  engine.BeginDoc();
  engine.NewPage();
  engine.EndDoc();
  const rtl::TDateTime after = rtl::Now();
  ASSERT_EQ(engine.EngineStatus(), docengine::esFinished);

  const auto path = dir / "two.pdf";
  const std::string pdf = testsupport::ReadFile(path);
  EXPECT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0);  // 3 means warnings
  EXPECT_EQ(RunTool("pdfinfo '" + path.string() + "' | grep -q '^Pages: *2$'"), 0);
  EXPECT_EQ(RunTool("pdfinfo -f 1 -l 2 '" + path.string() + "' | grep -c 'size: *612 x 792 pts' | grep -q '^2$'"), 0);

  EXPECT_EQ(pdf.substr(0, 18), "%PDF-1.4\r\n%\xE3\xA4\x8F\xD3\xA7\r\n");
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "\n%%EOF");

  // Page 1, its content and its length; page 2 follows in the same pattern.
  EXPECT_EQ(ObjectBody(pdf, 6),
            "<<\r\n/Type/Page/Parent 2 0 R/MediaBox [0 0 612.0000 792.0000]/Resources 5 0 R/Contents 7 0 R"
            "/Dur 1/Trans <</Type/Trans/D 1/S/R >>\r\n>>\r\n");
  EXPECT_EQ(ObjectBody(pdf, 7), "<<\r\n/Length 8 0 R/Filter /FlateDecode\r\n>>\r\n");
  EXPECT_EQ(ObjectBody(pdf, 8), std::to_string(StreamData(pdf, 7).size()) + "\r\n");
  EXPECT_NE(ObjectBody(pdf, 9).find("/Contents 10 0 R"), std::string::npos);
  for (int page : {7, 10})
    EXPECT_EQ(Inflate(StreamData(pdf, page)),
              "q 1.0000 0 0 1.0000 0 0 cm\r\n\r\nq\r\n"
              "1.0000 1.0000 1.0000 rg n 0.0000 0.0000 612.0000 792.0000 re f \r\n\r\nQ \r\n\r\n");

  EXPECT_NE(ObjectBody(pdf, 1).find("/Type/Catalog/Pages 2 0 R/PageMode/UseNone/PageLayout/OneColumn"
                                    "/ViewerPreferences << >>"),
            std::string::npos);
  EXPECT_EQ(ObjectBody(pdf, 2), "<<\r\n/Type/Pages/Count 2/Kids [6 0 R 9 0 R]\r\n>>\r\n");
  EXPECT_EQ(ObjectBody(pdf, 4), "[/PDF /Text /ImageC]\r\n");
  EXPECT_EQ(ObjectBody(pdf, 5), "<<\r\n/ProcSet 4 0 R\r\n>>\r\n");

  const std::string info = ObjectBody(pdf, 3);
  EXPECT_NE(info.find("/Producer <" + EncodeHexTextString(u"Quirelle 4.4") + ">"), std::string::npos);
  EXPECT_NE(info.find("/Author <FEFF00410062>"), std::string::npos);
  EXPECT_EQ(info.find("/Title"), std::string::npos);

  // The table: one subsection, 20-byte rows, each row pointing at its object.
  const size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref\r\n") + 11));
  ASSERT_EQ(pdf.compare(xref, 10, "xref\r\n0 12"), 0);
  const size_t rows = xref + 12;
  EXPECT_EQ(pdf.substr(rows, 20), "0000000000 65535 f\r\n");
  for (int n = 1; n < 12; ++n) {
    const std::string row = pdf.substr(rows + 20 * n, 20);
    EXPECT_EQ(row.substr(10, 10), " 00000 n\r\n") << n;
    EXPECT_EQ(pdf.compare(std::stoul(row.substr(0, 10)), 8 + (n > 9), std::to_string(n) + " 0 obj\r"), 0) << n;
  }
  EXPECT_EQ(pdf.compare(rows + 20 * 12, 7, "trailer"), 0);

  const std::string trailer = pdf.substr(rows + 20 * 12);
  const size_t id = trailer.find("/Size 12/ID [<");
  ASSERT_NE(id, std::string::npos) << trailer;
  const std::string first = trailer.substr(id + 14, 32);
  EXPECT_EQ(trailer.substr(id + 46, 36), "><" + first + ">]");
  EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF"), std::string::npos) << first;
  // The identifier digests the file name and the time text of the moment the
  // trailer was written.
  bool matched = false;
  for (rtl::TDateTime t = before - 1.0 / 86400; t <= after + 1.0 / 86400; t += 0.5 / 86400)
    matched = matched || GetIdASstring(engine.FileName(), rtl::FormatDateTime(u"hh:nn:ss", t)) ==
                             "/ID [<" + first + "><" + first + ">]";
  EXPECT_TRUE(matched);
}

TEST(PDFEngine, CreationDateCarriesTheStandardZone) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  const std::pair<const char*, const char*> zones[] = {
      {"<-0330>3:30", "-03'30'"}, {"<+0545>-5:45", "+05'45'"}, {"UTC0", "+00'00'"}};
  for (const auto& [tz, suffix] : zones) {
    setenv("TZ", tz, 1);
    tzset();
    Engine engine;
    const std::string info = ObjectBody(engine.WriteToMemory(), 3);
    const std::string hex = HexAfter(info, "/CreationDate ");
    EXPECT_EQ(HexAfter(info, "/ModDate "), hex);
    const std::string date = HexToBytes(hex);
    EXPECT_EQ(date.substr(0, 2), "D:");
    EXPECT_EQ(date.substr(date.size() - 7), suffix) << tz;
  }
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(PDFEngine, VersionHeaderAndPdfAInfo) {
  const std::pair<TgtPDFVersion, const char*> versions[] = {
      {PDF_VER14, "%PDF-1.4"}, {PDF_VER15, "%PDF-1.5"},  {PDF_VER16, "%PDF-1.6"}, {PDF_VER17, "%PDF-1.7"},
      {PDFA_VER1B, "%PDF-1.7"}, {PDFA_VER2B, "%PDF-1.7"}, {PDFA_VER3B, "%PDF-1.7"}};
  for (const auto& [version, header] : versions) {
    Engine engine;
    engine.SetPDFVersion(version);
    engine.SetProducer(u"Quirelle 4.4");
    const std::string pdf = engine.WriteToMemory();
    EXPECT_EQ(pdf.substr(0, 10), std::string(header) + "\r\n") << version;
    // PDF/A files carry no dates or producer here; with no document
    // information the dictionary is empty.
    if (IsPDFAVersion(version)) {
      EXPECT_EQ(ObjectBody(pdf, 3), "<<\r\n\r\n>>\r\n") << version;
    } else {
      EXPECT_NE(ObjectBody(pdf, 3).find("/Producer"), std::string::npos) << version;
    }
  }
}

TEST(PDFEngine, UncreatableFileRaisesAndWritesNothing) {
  const auto dir = testsupport::MakeTempDir();
  Engine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "missing" / "out").string()));
  try {
    engine.BeginDoc();
    FAIL() << "no error";
  } catch (const docengine::EFileCreateError& e) {
    EXPECT_EQ(rtl::ToUtf8(e.Message()).substr(0, 26), "File could not be created!");
  }
  EXPECT_EQ(engine.EngineStatus(), docengine::esError);
  EXPECT_FALSE(engine.IsDocumentStarted());
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  // The engine stays usable for the next document.
  EXPECT_EQ(engine.WriteToMemory().substr(0, 8), "%PDF-1.4");
}

TEST(PDFEngine, PageTreeListsStartedPagesInOrder) {
  struct Case {
    bool afterEachPage;
    const char16_t* pagesToRender;
    int pages;
    const char* tree;
  } cases[] = {
      {false, u"", 3, "/Count 3/Kids [6 0 R 9 0 R 12 0 R]"},
      {true, u"", 3, "/Count 3/Kids [6 0 R 9 0 R 12 0 R]"},
      // Page 1 is never started: no gap, no count for it.
      {false, u"2", 2, "/Count 1/Kids [6 0 R]"},
  };
  for (const Case& c : cases) {
    Engine engine;
    engine.Preferences().SetProcessAfterEachPage(c.afterEachPage);
    engine.SetPagesToRender(c.pagesToRender);
    const std::string pdf = engine.WriteToMemory(c.pages);
    EXPECT_EQ(ObjectBody(pdf, 2), "<<\r\n/Type/Pages" + std::string(c.tree) + "\r\n>>\r\n") << c.tree;
    const auto path = testsupport::MakeTempDir() / "tree.pdf";
    testsupport::WriteFile(path, pdf);
    EXPECT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0) << c.tree;
  }
}

TEST(PDFEngine, SharedResourcesAndEngineStateUtilities) {
  rtl::MemoryStream out;
  Engine engine;
  engine.Preferences().SetOutputToUserStream(true);
  engine.SetUserStream(&out);
  engine.SetItemsToRender({docengine::irShape});
  engine.SetBackgroundColor(graphics::clNone);
  engine.SetInputXRes(192);  // input at twice the screen resolution across
  // A clip opened on page 1 gets its closing "Q" (from the end of the
  // page's recording); a clip state whose "q" was never written gets none.
  engine.OnAfterBeginPage = [&](rtl::Object*) {
    if (engine.CurrentPage() == 1) {
      docengine::TgtClipItem copy;
      copy.FMode = 5;
      engine.RenderClipItem(copy);
    } else {
      engine.FIsClipState = true;
    }
  };
  engine.BeginDoc();
  // Before any page is started, y is not turned over.
  EXPECT_DOUBLE_EQ(engine.ToPageY(1, 96), 72);
  EXPECT_DOUBLE_EQ(engine.ToPageX(96), 144);
  const std::string gs = engine.AddOpacityState(50);  // object 6: pages start at 7
  engine.FPenJoin = docengine::pjsRound;
  engine.FPenCap = docengine::pcsFlat;
  EXPECT_EQ(engine.GetLineStyle(graphics::psDash), "[16 8]0 d 1 j 0 J ");
  engine.NewPage();
  engine.EndDoc();
  const std::string pdf = out.Bytes();

  ASSERT_EQ(gs.substr(0, 3), "/GS");
  EXPECT_EQ(ObjectBody(pdf, 5),
            "<<\r\n/ProcSet 4 0 R/ExtGState <<" + gs.substr(0, gs.size() - 3) + " 6 0 R>>\r\n>>\r\n");
  EXPECT_EQ(ObjectBody(pdf, 4), "[/PDF]\r\n");
  EXPECT_NE(ObjectBody(pdf, 7).find("/Contents 8 0 R"), std::string::npos);
  // No background colour: an empty block.
  EXPECT_EQ(Inflate(StreamData(pdf, 8)), "q 0.5000 0 0 1.0000 0 0 cm\r\n\r\nq\r\n\r\nQ  q \r\n Q \r\n\r\n");
  EXPECT_EQ(Inflate(StreamData(pdf, 11)), "q 0.5000 0 0 1.0000 0 0 cm\r\n\r\nq\r\n\r\nQ \r\n\r\n");

  const auto path = testsupport::MakeTempDir() / "gs.pdf";
  testsupport::WriteFile(path, pdf);
  EXPECT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0);
}

TEST(PDFEngine, SettingsHookAndImageFormats) {
  Engine engine;
  EXPECT_EQ(engine.Preferences().ClassName(), u"TgtPDFPreferences");
  EXPECT_EQ(engine.Preferences().EmbedTrueTypeFonts(), etfNone);
  EXPECT_EQ(engine.FileExtension(), u"pdf");
  EXPECT_FALSE(engine.Capabilities().Has(docengine::ckHeader));
  EXPECT_TRUE(engine.Capabilities().Has(docengine::ckImageReusable));

  for (auto format : {docengine::ifBMP, docengine::ifJPEG, docengine::ifCCITT3, docengine::ifCCITT4}) {
    std::u16string message;
    EXPECT_TRUE(engine.IsImageFormatSupported(format, message)) << format;
  }
  for (auto format : {docengine::ifGIF, docengine::ifPNG, docengine::ifMetafile}) {
    std::u16string message;
    EXPECT_FALSE(engine.IsImageFormatSupported(format, message)) << format;
    EXPECT_EQ(message, u"The PDF Engine does not support image format");
  }

  // The setup dialog's answer: cancel leaves no document and no output.
  int shown = 0;
  TgtCustomPDFEngine::SetSetupDialogHook([&](TgtCustomPDFEngine&) {
    ++shown;
    return int(docengine::TgtBaseDlg::mrCancel);
  });
  rtl::MemoryStream out;
  engine.Preferences().SetShowSetupDialog(true);
  engine.Preferences().SetOutputToUserStream(true);
  engine.SetUserStream(&out);
  engine.BeginDoc();
  TgtCustomPDFEngine::SetSetupDialogHook({});
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(engine.EngineStatus(), docengine::esCancelled);
  EXPECT_EQ(out.Size(), 0);
}

}  // namespace
}  // namespace pdfwriter
