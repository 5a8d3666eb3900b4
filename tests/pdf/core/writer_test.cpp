// Saving opened documents: complete files from classic, object-stream,
// repaired and hybrid sources, judged by qpdf and poppler; the writers'
// text; stream data copied, compressed or left plain; updates appended to
// the source; a long /Next chain; the save errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/core/base_doc.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/pd_stream.h"
#include "pdf/core/writer.h"
#include "pdf/core/xref.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/classic_pdf.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

const std::string kContent = "BT /F1 24 Tf 20 40 Td (Hello save) Tj ET";
const std::string kMetadata = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
const std::string kFlated = rtl::DeflateBytes("0 0 1 rg 120 10 50 20 re f", 9);

// Objects 1 to n from their bodies; 1 is the catalog, 6 the information.
std::string BuildPdf(const std::vector<std::string>& bodies) {
  return classicpdf::BuildPdf(bodies, "/Root 1 0 R /Info 6 0 R");
}

using classicpdf::Stream;

// One page with text, a plain and a Flate content stream, plain metadata.
std::vector<std::string> PageBodies(const std::string& pageExtra = "") {
  return {"<< /Type /Catalog /Pages 2 0 R /Metadata 7 0 R >>",
          "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 200 100 ] /Resources << /Font << /F1 4 0 R >> >> "
          "/Contents [ 5 0 R 8 0 R ] " + pageExtra + ">>",
          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
          Stream("", kContent),
          "<< /Producer (fixture) >>",
          Stream("/Type /Metadata /Subtype /XML", kMetadata),
          Stream("/Filter /FlateDecode", kFlated)};
}

// The same page with the font in an object stream that a cross-reference
// stream names through /XRefStm, beside the classic table.
std::string HybridPdf() {
  std::vector<std::string> bodies = PageBodies();
  const std::string members = "4 0 ";
  const std::string packed = members + bodies[3];
  bodies[3] = "null";  // object 4 lives in the object stream
  bodies.push_back(Stream("/Type /ObjStm /N 1 /First " + std::to_string(members.size()), packed));  // 9
  std::string rows;
  rows += '\x02';
  rows += '\x00';
  rows += '\x09';
  rows += '\x00';
  bodies.push_back(Stream("/Type /XRef /Size 11 /W [ 1 2 1 ] /Index [ 4 1 ]", rows));  // 10
  std::string f = BuildPdf(bodies);
  // The classic table leaves object 4 to the stream: subsections 0-3, 5-10.
  const size_t table = f.rfind("\nxref\n") + std::string("\nxref\n0 11\n").size();
  const std::string rows4 = f.substr(table, 11 * 20);
  f.replace(table - std::string("0 11\n").size(), std::string("0 11\n").size() + 11 * 20,
            "0 4\n" + rows4.substr(0, 4 * 20) + "5 6\n" + rows4.substr(5 * 20));
  const size_t xrefStm = f.find("10 0 obj");
  f.replace(f.find("/Root 1 0 R"), 11, "/Root 1 0 R /XRefStm " + std::to_string(xrefStm));
  return f;
}

fs::path Write(const std::string& name, const std::string& bytes) {
  const fs::path p = testsupport::TempDir() / name;
  testsupport::WriteFile(p, bytes);
  return p;
}

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }
std::string Out(const std::string& command) { return qpdfjudge::Capture(command + " 2>/dev/null"); }
int QpdfCheck(const fs::path& p) { return testsupport::RunTool("timeout 20 qpdf --check " + Q(p)); }

std::unique_ptr<TgtPDBaseDoc> Open(const fs::path& p) {
  auto doc = std::make_unique<TgtPDBaseDoc>();
  doc->LoadDocument(rtl::FromUtf8(p.string()), "");
  doc->GetDocRoot();
  return doc;
}

void SaveFull(const fs::path& in, const fs::path& out) {
  auto doc = Open(in);
  doc->SetSaveOptions("%PDF-1.4\r\n", false, true, false, false, false, false, false, false);
  doc->SaveDocument(rtl::FromUtf8(out.string()));
}

int64_t StartXref(const std::string& bytes) {
  const size_t at = bytes.rfind("startxref");
  return at == std::string::npos ? -1 : std::atoll(bytes.c_str() + at + 9);
}

// The object numbers the last classic section lists, besides 0.
std::set<int> LastSectionNumbers(const std::string& bytes) {
  std::set<int> out;
  std::istringstream in(bytes.substr(static_cast<size_t>(StartXref(bytes))));
  std::string line;
  std::getline(in, line);  // "xref"
  for (int first, count; in >> first >> count;) {
    in.ignore(2);
    for (int i = 0; i < count; ++i) {
      std::getline(in, line);
      if (first + i != 0) out.insert(first + i);
    }
  }
  return out;
}

TEST(PdfWriter, FullSavesOfEverySourceKind) {
  const fs::path classic = Write("classic.pdf", BuildPdf(PageBodies()));
  const fs::path objstm = testsupport::TempDir() / "objstm.pdf";
  ASSERT_EQ(testsupport::RunTool("timeout 20 qpdf --object-streams=generate " + Q(classic) + " " + Q(objstm)), 0);
  std::string shifted = testsupport::ReadFile(classic);
  shifted.insert(shifted.find("1 0 obj"), "\n\n\n");
  const fs::path repaired = Write("repaired.pdf", shifted);
  const fs::path hybrid = Write("hybrid.pdf", HybridPdf());
  ASSERT_EQ(QpdfCheck(hybrid), 0);

  const std::string text = Out("timeout 20 pdftotext -q " + Q(classic) + " -");
  const std::string pixels = Out("timeout 20 pdftoppm -r 50 " + Q(classic));
  ASSERT_NE(text.find("Hello save"), std::string::npos);
  for (const fs::path& source : {classic, objstm, repaired, hybrid}) {
    SCOPED_TRACE(source.filename().string());
    const fs::path out = testsupport::TempDir() / ("full-" + source.filename().string());
    ASSERT_NO_THROW(SaveFull(source, out));
    EXPECT_EQ(QpdfCheck(out), 0);
    EXPECT_EQ(Out("timeout 20 pdftotext -q " + Q(out) + " -"), text);
    EXPECT_EQ(Out("timeout 20 pdftoppm -r 50 " + Q(out)), pixels);

    const std::string bytes = testsupport::ReadFile(out);
    EXPECT_EQ(bytes.substr(0, 19), "%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n\r\n");
    const int64_t xref = StartXref(bytes);
    EXPECT_TRUE(bytes.ends_with("startxref\r\n" + std::to_string(xref) + "\r\n%%EOF\r\n"));
    ASSERT_EQ(bytes.compare(static_cast<size_t>(xref), 6, "xref\r\n"), 0);
    // One subsection from 0; every row 20 bytes, then the trailer.
    std::istringstream in(bytes.substr(static_cast<size_t>(xref) + 6));
    int first = -1, count = 0;
    in >> first >> count;
    EXPECT_EQ(first, 0);
    const size_t rows = bytes.find("\r\n", static_cast<size_t>(xref) + 6) + 2;
    EXPECT_EQ(bytes.compare(rows + static_cast<size_t>(count) * 20, 9, "trailer\r\n"), 0);
    EXPECT_EQ(bytes.compare(rows, 20, "0000000000 65535 f\r\n"), 0);
    EXPECT_EQ(bytes.find("/Prev"), std::string::npos);
  }
}

// The writers' text and the choice of stream data.
TEST(PdfWriter, ObjectTextAndStreamData) {
  // A damaged value (an operator where a value belongs) stands before /Rotate.
  const fs::path source = Write("page.pdf", BuildPdf(PageBodies("/Missing 99 0 R /Junk tr /Rotate 90 ")));
  {
    // Referenced objects are written first and renumbered; the reference
    // takes the new number.
    auto doc = Open(source);
    TgtMemoryStream out(new rtl::MemoryStream(), true);
    TgtPDXRef xref(doc.get(), &out);
    xref.SetLastObjectNumber(8);
    TgtPDBaseObject* page = doc->GetObject(3);
    ASSERT_TRUE(page);
    page->SaveToStream(&out, false, &xref);
    out.Reset();
    std::string text;
    for (int c; (c = out.GetChar()) >= 0;) text += static_cast<char>(c);
    EXPECT_NE(text.find("<</Type /Pages /Kids [ 9 0 R ] /Count 1 >>"), std::string::npos) << text;
    EXPECT_EQ(page->GetObjNumber(), 9);
  }
  const struct {
    TgtPDObjectPtr object;
    const char* text;
  } direct[] = {{std::make_unique<TgtPDDictionary>(nullptr), "<<>>"}, {std::make_unique<TgtPDArray>(nullptr), "[ ]"}};
  for (const auto& c : direct) {
    TgtMemoryStream out(new rtl::MemoryStream(), true);
    TgtPDXRef xref(nullptr, &out);
    EXPECT_EQ(c.object->SaveToStream(&out, false, &xref), static_cast<int64_t>(std::strlen(c.text)));
    EXPECT_EQ(static_cast<rtl::MemoryStream*>(out.GetTStream())->Bytes(), c.text);
  }

  const fs::path saved = testsupport::TempDir() / "page-full.pdf";
  SaveFull(source, saved);
  const std::string bytes = testsupport::ReadFile(saved);
  // Unchanged Flate data as loaded; a missing target as null.
  EXPECT_NE(bytes.find("<</Filter /FlateDecode /Length " + std::to_string(kFlated.size()) + " >>\r\nstream\r\n" +
                       kFlated + "\r\nendstream"),
            std::string::npos);
  EXPECT_NE(bytes.find("/Missing null "), std::string::npos);
  // The damaged value as null, so that /Rotate keeps its value.
  EXPECT_NE(bytes.find("/Junk null /Rotate 90 "), std::string::npos);
  EXPECT_EQ(Out("timeout 20 pdfinfo " + Q(saved) + " | grep '^Page rot'"), "Page rot:        90\n");
  // Plain metadata stays plain, other plain data is compressed.
  EXPECT_NE(bytes.find("/Length " + std::to_string(kMetadata.size()) + " >>\r\nstream\r\n" + kMetadata), std::string::npos);
  EXPECT_EQ(bytes.find(kContent), std::string::npos);
  auto doc = Open(saved);
  const auto* page = static_cast<TgtPDDictionary*>(
      static_cast<TgtPDArray*>(static_cast<TgtPDDictionary*>(doc->GetDocRoot()->LookUp("Pages"))->LookUp("Kids"))
          ->Get(0));
  auto* contents = static_cast<TgtPDStream*>(static_cast<TgtPDArray*>(page->LookUp("Contents"))->Get(0));
  const TgtPDBaseObject* filter = contents->GetDict()->LookUp("Filter");
  ASSERT_TRUE(filter);
  EXPECT_TRUE(filter->IsName("FlateDecode"));
  contents->Reset();
  std::string data;
  for (int c; (c = contents->GetChar()) >= 0;) data += static_cast<char>(c);
  EXPECT_EQ(data, kContent);
  const auto* metadata = static_cast<TgtPDStream*>(doc->GetDocRoot()->LookUp("Metadata"));
  EXPECT_EQ(metadata->GetDict()->LookUp("Filter"), nullptr);
}

// Updates: the source bytes, then exactly the changed objects under their
// own numbers; classic, and a cross-reference stream source saved for
// signing (the stream form of the table).
TEST(PdfWriter, UpdatesAppendTheChangedObjects) {
  const fs::path classic = Write("update-src.pdf", BuildPdf(PageBodies()));
  const fs::path objstm = testsupport::TempDir() / "update-objstm.pdf";
  ASSERT_EQ(testsupport::RunTool("timeout 20 qpdf --object-streams=generate " + Q(classic) + " " + Q(objstm)), 0);
  const struct {
    fs::path source;
    bool signing;
  } cases[] = {{classic, false}, {objstm, false}, {objstm, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.filename().string() + (c.signing ? " signing" : ""));
    const std::string source = testsupport::ReadFile(c.source);
    const fs::path out = testsupport::TempDir() / ("updated-" + std::to_string(&c - cases) + ".pdf");
    std::set<int> changed;
    {
      auto doc = Open(c.source);
      doc->SetSaveOptions("", true, false, false, false, false, false, false, false);
      doc->SetSignDoc(c.signing);
      doc->SetIsSigned(c.signing);
      TgtPDDictionary* info = doc->GetDocInfo();
      info->SetKeyValue("Title", std::make_unique<TgtPDString>("Second edition", false));
      auto* pages = static_cast<TgtPDDictionary*>(doc->GetDocRoot()->LookUp("Pages"));
      auto* kids = static_cast<TgtPDArray*>(pages->LookUp("Kids"));
      auto* page = static_cast<TgtPDDictionary*>(kids->Get(0));
      page->SetKeyValue("Rotate", std::make_unique<TgtPDInteger>(90));
      TgtPDXRef* xref = doc->GetReader()->GetXRef();
      const int32_t number = xref->GetLastObjectNumber() + 1;
      xref->SetLastObjectNumber(number);
      auto note = std::make_unique<TgtPDDictionary>(number, 0, doc.get());
      note->Add("Note", std::make_unique<TgtPDString>("added", false));
      doc->AddToCollection(std::move(note));
      page->SetKeyValue("QuirelleNote", std::make_unique<TgtPDIndirectRef>(number, 0));
      changed = {info->GetObjNumber(), page->GetObjNumber(), number};
      if (c.signing)  // no placeholder: the update is complete, and nothing was signed
        EXPECT_THROW(doc->SaveDocument(rtl::FromUtf8(out.string())), EPDFProcessor);
      else
        doc->SaveDocument(rtl::FromUtf8(out.string()));
    }
    const std::string bytes = testsupport::ReadFile(out);
    EXPECT_EQ(bytes.compare(0, source.size(), source), 0);
    EXPECT_EQ(QpdfCheck(out), 0);
    const std::string info = Out("timeout 20 pdfinfo " + Q(out));
    EXPECT_NE(info.find("Title:           Second edition"), std::string::npos) << info;
    EXPECT_NE(info.find("Page rot:        90"), std::string::npos) << info;
    EXPECT_NE(bytes.find("/Prev " + std::to_string(StartXref(source)) + " "), std::string::npos);

    // What qpdf finds after the source bytes is what the section lists.
    std::set<int> appended;
    std::istringstream rows(Out("timeout 20 qpdf --show-xref " + Q(out)));
    for (std::string line; std::getline(rows, line);) {
      int n = 0, g = 0;
      long long offset = 0;
      if (std::sscanf(line.c_str(), "%d/%d: uncompressed; offset = %lld", &n, &g, &offset) == 3 &&
          offset >= static_cast<long long>(source.size()))
        appended.insert(n);
    }
    for (int n : changed) EXPECT_TRUE(appended.count(n)) << n;
    if (!c.signing) {
      EXPECT_EQ(LastSectionNumbers(bytes), appended);
      EXPECT_TRUE(bytes.ends_with("%%EOF\r\n"));
    } else {
      EXPECT_EQ(bytes.find("trailer", source.size()), std::string::npos);
    }
  }
}

// An outline of 100,000 items chained by /Next: the traversal keeps its own
// stack.
TEST(PdfWriter, LongNextChainSaves) {
  constexpr int kItems = 100000;
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>",
                                     "<< /Type /Pages /Kids [ ] /Count 0 >>",
                                     "<< /Type /Outlines /First 7 0 R /Last " + std::to_string(6 + kItems) +
                                         " 0 R /Count " + std::to_string(kItems) + " >>",
                                     "null", "null", "<< >>"};
  for (int i = 0; i < kItems; ++i) {
    const int n = 7 + i;
    std::string item = "<< /Title (" + std::to_string(i) + ") /Parent 3 0 R";
    if (i > 0) item += " /Prev " + std::to_string(n - 1) + " 0 R";
    if (i + 1 < kItems) item += " /Next " + std::to_string(n + 1) + " 0 R";
    bodies.push_back(item + " >>");
  }
  const fs::path source = Write("outline.pdf", BuildPdf(bodies));
  const fs::path out = testsupport::TempDir() / "outline-full.pdf";
  ASSERT_NO_THROW(SaveFull(source, out));
  // Every item written once, the last one too: catalog, page tree, outline
  // root, information and the items, after entry 0.
  const std::string bytes = testsupport::ReadFile(out);
  EXPECT_NE(bytes.find("/Title (99999)"), std::string::npos);
  EXPECT_NE(bytes.find("xref\r\n0 " + std::to_string(kItems + 5) + "\r\n"), std::string::npos);
}

TEST(PdfWriter, SaveErrors) {
  const fs::path source = Write("errors.pdf", BuildPdf(PageBodies()));
  const std::string before = testsupport::ReadFile(source);
  const auto message = [&](const std::function<void(TgtPDBaseDoc&)>& save) -> std::string {
    auto doc = Open(source);
    doc->SetSaveOptions("%PDF-1.4\r\n", false, true, false, false, false, false, false, false);
    try {
      save(*doc);
    } catch (const EPDFProcessor& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(message([](TgtPDBaseDoc& d) { d.SaveDocument(static_cast<rtl::Stream*>(nullptr)); }), "Invalid Stream");
  EXPECT_EQ(message([](TgtPDBaseDoc& d) { d.SaveDocument(std::u16string()); }), "Invalid file name");
  const std::string noFolder = message([](TgtPDBaseDoc& d) { d.SaveDocument(u"/proc/quirelle/out.pdf"); });
  EXPECT_TRUE(noFolder.starts_with("File create error: ") && noFolder.size() > 19) << noFolder;
  // The file being read is never truncated.
  EXPECT_EQ(message([&](TgtPDBaseDoc& d) { d.SaveDocument(rtl::FromUtf8(source.string())); }),
            "File create error: Device or resource busy");
  EXPECT_EQ(testsupport::ReadFile(source), before);
  // One save per document.
  EXPECT_EQ(message([](TgtPDBaseDoc& d) {
              rtl::MemoryStream first;
              d.SaveDocument(&first);
              rtl::MemoryStream second;
              d.SaveDocument(&second);
            }),
            "The document has already been saved");
}

}  // namespace
