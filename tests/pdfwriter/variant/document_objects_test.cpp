// The second writer's outlines, embedded files and encryption, read back
// from the bytes and judged by qpdf, poppler and MuPDF.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "pdfwriter/variant/pdf_engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/pdfwriter/variant/test_engine.h"
#include "tests/support/test_support.h"

// Test files are compiled in batches: the names here stay in their own namespace.
namespace variant::document_objects {
namespace {

namespace fs = std::filesystem;
using pdfwriter::test_helpers::Count;
using pdfwriter::test_helpers::Dictionary;
using pdfwriter::test_helpers::ObjectHolding;
using pdfwriter::test_helpers::Output;
using pdfwriter::test_helpers::Q;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::WriteFile;

// Letter pages of 816 x 1056 px at 96 dpi input, as the conversion
// framework sets them up.
class Engine : public TgtPDFEngine {
 public:
  Engine() {
    test_engine::UseTestPage(*this, 816, 1056);
  }

  // Writes dir/stem.pdf; `fill` runs after BeginDoc.
  fs::path Write(const fs::path& dir, const std::string& stem, const std::function<void(Engine&)>& fill = {}) {
    SetFileName(rtl::FromUtf8((dir / stem).string()));
    BeginDoc();
    if (fill) fill(*this);
    EndDoc();
    return dir / (stem + ".pdf");
  }
};

// Where object n starts in the file.
size_t ObjectOffset(const std::string& pdf, int n) { return pdf.find("\r\n" + std::to_string(n) + " 0 obj\r\n"); }

std::string Ref(int n) { return std::to_string(n) + " 0 R"; }

// The number of the outline item with this (ASCII) title.
int Item(const std::string& pdf, const std::string& title) {
  std::string hex = "/Title <FEFF";
  for (char c : title) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned char>(c));
    hex += digits;
  }
  return ObjectHolding(pdf, hex + ">");
}

TEST(VariantOutlines, LevelsAreNumberedBeforeTheirSubtrees) {
  const fs::path dir = testsupport::MakeTempDir("voutlines");
  Engine engine;
  engine.SetPagesToRender(u"1");
  const fs::path file = engine.Write(dir, "out", [](Engine& e) {
    e.NewPage();
    e.NewPage();  // pages 2 and 3: recorded, never rendered
    const int a = e.AddTOCItem(u"A", -1, 1, 100);
    const int a1 = e.AddTOCItem(u"A1", a, 2, 50);
    e.AddTOCItem(u"B", -1, 3, 0);
    e.AddTOCItem(u"A1a", a1, 1, 10);
    e.AddTOCItem(u"A2", a, u"  https://example.org/a2  ");
    e.AddTOCItem(u"C", -1, 1, 0);
  });
  const std::string pdf = ReadFile(file);
  EXPECT_EQ(RunTool("timeout 20 qpdf --check " + Q(file)), 0) << Output("qpdf --check " + Q(file));

  // The top level, then the subtrees from the last item's to the first's.
  const std::vector<std::string> numbered = {"A", "B", "C", "A1", "A2", "A1a"};
  std::vector<int> n;
  for (const std::string& title : numbered) n.push_back(Item(pdf, title));
  const int root = n[0] - 1;
  for (size_t i = 0; i < n.size(); ++i) EXPECT_EQ(n[i], root + 1 + static_cast<int>(i)) << numbered[i];
  EXPECT_NE(Dictionary(pdf, 1).find("/Outlines " + Ref(root)), std::string::npos);
  // Written deepest first, the root last.
  const std::vector<int> written = {n[2], n[1], n[4], n[5], n[3], n[0], root};
  for (size_t i = 1; i < written.size(); ++i)
    EXPECT_LT(ObjectOffset(pdf, written[i - 1]), ObjectOffset(pdf, written[i])) << i;

  EXPECT_EQ(Dictionary(pdf, root), "<<\r\n/First " + Ref(n[0]) + "/Last " + Ref(n[2]) + "/Count 3\r\n>>\r\n");
  const std::string a = Dictionary(pdf, n[0]);
  EXPECT_NE(a.find("/Dest [6 0 R /XYZ 0.0000 717.0000 null]/Parent " + Ref(root) + "/Next " + Ref(n[1]) +
                   "/First " + Ref(n[3]) + "/Last " + Ref(n[4]) + "/Count 2\r\n"),
            std::string::npos)
      << a;
  EXPECT_NE(Dictionary(pdf, n[3]).find("/Next " + Ref(n[4]) + "/First " + Ref(n[5]) + "/Last " + Ref(n[5]) +
                                       "/Count -1\r\n"),
            std::string::npos)
      << Dictionary(pdf, n[3]);
  // A link item has its action and no destination; an item of a page never
  // started (A1 on page 2, B on page 3) has neither.
  const std::string a2 = Dictionary(pdf, n[4]);
  EXPECT_NE(a2.find("/A <</S /URI /URI<68747470733A2F2F6578616D706C652E6F72672F6132> >>/Parent " + Ref(n[0]) +
                    "/Prev " + Ref(n[3]) + "\r\n"),
            std::string::npos)
      << a2;
  for (int target : {n[1], n[3], n[4]}) EXPECT_EQ(Dictionary(pdf, target).find("/Dest"), std::string::npos);
  EXPECT_EQ(Dictionary(pdf, n[1]), "<<\r\n/Title <FEFF0042>/Parent " + Ref(root) + "/Prev " + Ref(n[0]) + "/Next " +
                                       Ref(n[2]) + "\r\n>>\r\n");
  EXPECT_EQ(Count(pdf, "/XYZ"), 3u);

  const std::string tree = Output("mutool show " + Q(file) + " outline");
  size_t at = 0;
  for (const char* title : {"\"A\"", "\"A1\"", "\"A1a\"", "\"A2\"", "\"B\"", "\"C\""}) {
    const size_t found = tree.find(title, at);
    ASSERT_NE(found, std::string::npos) << title << "\n" << tree;
    at = found + 1;
  }
}

TEST(VariantOutlines, DeepAndLongListsStayBounded) {
  const fs::path dir = testsupport::MakeTempDir("voutlines");
  constexpr int kDepth = 600, kSiblings = 20000;
  Engine engine;
  const fs::path file = engine.Write(dir, "deep", [](Engine& e) {
    int parent = e.AddTOCItem(u"x) \\ (y", -1, 1, 0);
    for (int i = 1; i < kDepth; ++i) parent = e.AddTOCItem(u"d" + rtl::FromUtf8(std::to_string(i)), parent, 1, 0);
    for (int i = 1; i < kSiblings; ++i) e.AddTOCItem(u"s", -1, 1, 0);
  });
  const std::string pdf = ReadFile(file);
  EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(file)), 0) << Output("qpdf --check " + Q(file));
  EXPECT_NE(pdf.find("/Count " + std::to_string(kSiblings) + "\r\n>>"), std::string::npos);
  // Levels past 512 below the top are not followed.
  EXPECT_NE(Item(pdf, "d512"), 0);
  EXPECT_EQ(Item(pdf, "d513"), 0);
  EXPECT_EQ(Count(pdf, "/Title <"), static_cast<size_t>(kSiblings + 512));
}

TEST(VariantAttachments, OneFileObjectsAndTools) {
  const fs::path dir = testsupport::MakeTempDir("vattach");
  std::string bytes(3000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  WriteFile(dir / "data.bin", bytes);
  Engine engine;
  engine.AttachFile(rtl::FromUtf8(dir.string()), u"data.bin");  // before BeginDoc: this document's
  const fs::path file = engine.Write(dir, "one");
  const std::string pdf = ReadFile(file);

  const std::string catalog = Dictionary(pdf, 1);
  const size_t names = catalog.find(" /Names ");
  ASSERT_NE(names, std::string::npos) << catalog;
  const int d = std::stoi(catalog.substr(names + 8)), a = d + 1, s = d + 2, f = d + 3;
  EXPECT_EQ(Dictionary(pdf, d), "<</EmbeddedFiles " + Ref(a) + ">>\r\n");
  EXPECT_EQ(Dictionary(pdf, a), "<</Names[(Untitled Object1) " + Ref(s) + "]>>\r\n");
  EXPECT_EQ(Dictionary(pdf, s), "<<\r\n/F(data.bin)/Type/Filespec/EF<</F " + Ref(f) + "/UF " + Ref(f) +
                                    ">>\r\n/AFRelationship/Alternative/UF(data.bin)\r\n>>\r\n");
  EXPECT_EQ(Dictionary(pdf, f).find("<<\r\n/Type /EmbeddedFile/Length 3000/Params <</ModDate (D:"), 0u);
  EXPECT_LT(ObjectOffset(pdf, f), ObjectOffset(pdf, s));
  EXPECT_LT(ObjectOffset(pdf, s), ObjectOffset(pdf, a));
  EXPECT_LT(ObjectOffset(pdf, a), ObjectOffset(pdf, d));

  EXPECT_EQ(RunTool("timeout 20 qpdf --check " + Q(file)), 0);
  const std::string list = Output("pdfdetach -list " + Q(file));
  EXPECT_NE(list.find("1 embedded files"), std::string::npos) << list;
  EXPECT_NE(list.find("1: data.bin"), std::string::npos) << list;
  EXPECT_EQ(RunTool("timeout 20 pdfdetach -save 1 -o " + Q(dir / "saved.bin") + " " + Q(file)), 0);
  EXPECT_EQ(ReadFile(dir / "saved.bin"), bytes);
  // EndDoc emptied the list.
  EXPECT_EQ(Dictionary(ReadFile(engine.Write(dir, "next")), 1).find("/Names"), std::string::npos);
}

TEST(VariantAttachments, TwelveFilesSortedAndAMissingOneReported) {
  const fs::path dir = testsupport::MakeTempDir("vattach");
  std::vector<std::u16string> files;
  for (int i = 1; i <= 12; ++i) {
    const std::string name = i == 3 ? "a(b.txt" : "f" + std::to_string(i) + ".txt";
    WriteFile(dir / name, "file " + std::to_string(i));
    files.push_back(rtl::FromUtf8(name));
  }
  files.insert(files.begin() + 5, u"missing.txt");  // sixth in the list

  for (const bool handler : {true, false}) {
    std::vector<std::string> reported;
    Engine engine;
    if (handler)
      engine.OnErrorMessage = [&](rtl::Object*, rtl::Exception& e) { reported.push_back(rtl::ToUtf8(e.Message())); };
    const fs::path file = engine.Write(dir, handler ? "reported" : "silent", [&](Engine& e) {
      for (const std::u16string& name : files) e.AttachFile(rtl::FromUtf8(dir.string()), name);
    });
    const std::string pdf = ReadFile(file);
    EXPECT_EQ(RunTool("timeout 20 qpdf --check " + Q(file)), 0) << Output("qpdf --check " + Q(file));
    if (handler) {
      ASSERT_EQ(reported.size(), 1u);
      EXPECT_NE(reported[0].find("missing.txt"), std::string::npos) << reported[0];
    }
    const std::string list = Output("pdfdetach -list " + Q(file));
    EXPECT_NE(list.find("12 embedded files"), std::string::npos) << list;
    EXPECT_NE(list.find("a(b.txt"), std::string::npos) << list;
    EXPECT_EQ(list.find("missing"), std::string::npos) << list;
    EXPECT_NE(pdf.find("/F(a\\(b.txt)"), std::string::npos);
    // Keys in byte order; the missing sixth leaves a gap, no file specification.
    const std::string tree = Dictionary(pdf, ObjectHolding(pdf, "<</Names["));
    size_t at = 0;
    for (int k : {1, 10, 11, 12, 13, 2, 3, 4, 5, 7, 8, 9}) {
      const size_t key = tree.find("(Untitled Object" + std::to_string(k) + ") ", at);
      ASSERT_NE(key, std::string::npos) << k << " " << tree;
      at = key + 1;
    }
    EXPECT_EQ(tree.find("Object6)"), std::string::npos);
    EXPECT_EQ(pdf.find(" 0 0 R"), std::string::npos);
  }
}

TEST(VariantAttachments, InvoiceLevelInPdfA3Metadata) {
  const fs::path dir = testsupport::MakeTempDir("vinvoice");
  WriteFile(dir / "ZUGFeRD-invoice.xml",
            "<rsm:CrossIndustryDocument xmlns:rsm=\"urn:ferd\"><rsm:SpecifiedExchangedDocumentContext>"
            "<ram:GuidelineSpecifiedDocumentContextParameter xmlns:ram=\"urn:ferd:ram\">"
            "<ram:ID>urn:ferd:CrossIndustryDocument:invoice:1p0:basic</ram:ID>"
            "</ram:GuidelineSpecifiedDocumentContextParameter></rsm:SpecifiedExchangedDocumentContext>"
            "</rsm:CrossIndustryDocument>");
  Engine engine;
  engine.Preferences().SetVersion(sPDFA_VER3B);
  const fs::path file = engine.Write(
      dir, "invoice", [&](Engine& e) { e.AttachFile(rtl::FromUtf8(dir.string()), u"ZUGFeRD-invoice.xml"); });
  const std::string packet = pdfwriter::test_helpers::XmpPacket(file);
  EXPECT_NE(packet.find("urn:ferd:pdfa:CrossIndustryDocument:invoice:1p0#"), std::string::npos) << packet;
  EXPECT_NE(packet.find("<zf:ConformanceLevel>BASIC</zf:ConformanceLevel>"), std::string::npos) << packet;
}

struct Protection {
  TgtPDFEncryptionLevel level;
  TgtUserPermissions permissions;
  int p;
};

Engine& Protect(Engine& engine, const Protection& c) {
  TgtPDFEncryptionSettings& e = engine.Encryption();
  e.SetEnabled(true);
  e.SetLevel(c.level);
  e.SetOwnerPassword("owner");
  e.SetUserPassword("user");
  e.SetUserPermissions(c.permissions);
  return engine;
}

TEST(VariantEncryption, DictionaryAndTrailerByLevelAndPermissions) {
  const fs::path dir = testsupport::MakeTempDir("vcrypt");
  const Protection cases[] = {
      {e40bit, TgtUserPermissions::All(), -4},
      {e128bit, TgtUserPermissions::All(), -4},
      {e40bit, {}, -64},
      {e128bit, {}, -3904},
      {e128bit, TgtUserPermissions{AllowPrint, AllowHighResPrint}, -1852},
      {e128bit, TgtUserPermissions{AllowHighResPrint}, -3904},
  };
  for (const Protection& c : cases) {
    Engine engine;
    const std::string pdf = ReadFile(Protect(engine, c).Write(dir, "p"));
    const size_t encrypt = pdf.find("/Encrypt ");
    ASSERT_NE(encrypt, std::string::npos);
    const int number = std::stoi(pdf.substr(encrypt + 9));
    const std::string p = "/P " + std::to_string(c.p);
    const std::string head = c.level == e40bit ? "/V 1/R 2" + p + "/Filter/Standard/O <"
                                               : "/V 2/R 3" + p + "/Length 128/Filter/Standard/O <";
    EXPECT_EQ(Dictionary(pdf, number).substr(0, 4 + head.size()), "<<\r\n" + head) << c.p;
    // The identifier the keys were derived from, written twice.
    const size_t id = pdf.find("/ID [<", pdf.rfind("trailer"));
    ASSERT_NE(id, std::string::npos);
    EXPECT_EQ(pdf.substr(id + 6 + 32, 2), "><");
    EXPECT_EQ(pdf.substr(id + 6, 32), pdf.substr(id + 6 + 34, 32));
    EXPECT_EQ(pdf.substr(id + 6 + 66, 11), ">]/Encrypt ");
  }
}

TEST(VariantEncryption, ReadersOpenWithThePasswordOnly) {
  const fs::path dir = testsupport::MakeTempDir("vcrypt");
  WriteFile(dir / "a(b).txt", "attached text");
  const auto fill = [&](Engine& e) {
    e.Font().SetName(u"Arial");
    e.Font().SetSize(14);
    e.TextOut(50, 50, u"Encrypted words stay readable");
    e.AddTOCItem(u"Chapter (one) \\", -1, 1, 0);
    e.AddTOCItem(u"Web", -1, u"https://example.org/");
    e.AttachFile(rtl::FromUtf8(dir.string()), u"a(b).txt");
  };
  Engine plainEngine;
  const fs::path plain = plainEngine.Write(dir, "plain", fill);
  const std::string expected = Output("pdftotext " + Q(plain) + " -");
  ASSERT_NE(expected.find("Encrypted words stay readable"), std::string::npos) << expected;

  for (const TgtPDFEncryptionLevel level : {e40bit, e128bit}) {
    Engine engine;
    const std::string stem = level == e40bit ? "rc4-40" : "rc4-128";
    const fs::path file = Protect(engine, {level, TgtUserPermissions::All(), -4}).Write(dir, stem, fill);
    const std::string pdf = ReadFile(file);
    EXPECT_EQ(pdf.find("Untitled"), std::string::npos);  // names are encrypted too
    EXPECT_EQ(pdf.find("attached text"), std::string::npos);

    EXPECT_EQ(RunTool("timeout 20 qpdf --check --password=user " + Q(file)), 0)
        << Output("qpdf --check --password=user " + Q(file));
    EXPECT_NE(RunTool("timeout 20 qpdf --check --password=wrong " + Q(file)), 0);
    const fs::path open = dir / (stem + "-open.pdf");
    ASSERT_EQ(RunTool("timeout 20 qpdf --decrypt --password=user " + Q(file) + " " + Q(open)), 0);
    EXPECT_EQ(Output("pdftotext " + Q(open) + " -"), expected) << stem;
    const std::string decrypted = ReadFile(open);
    EXPECT_NE(decrypted.find("(Untitled Object1)"), std::string::npos) << stem;
    EXPECT_NE(decrypted.find("/ModDate (D:"), std::string::npos) << stem;
    EXPECT_NE(Output("pdfdetach -list " + Q(open)).find("1: a(b).txt"), std::string::npos) << stem;
    const std::string outline = Output("mutool show " + Q(open) + " outline");
    EXPECT_NE(outline.find("Chapter (one) \\"), std::string::npos) << outline;
    EXPECT_NE(outline.find("Web"), std::string::npos) << outline;
  }
}

}  // namespace
}  // namespace variant::document_objects
