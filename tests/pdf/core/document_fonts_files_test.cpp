// The document's fonts (the list over all pages, the enumeration, the
// embedding of installed TrueType programs, judged by pdffonts) and its
// embedded files and file attachments saved to folders and streams: name
// choice, copies beside existing files, and names that try to leave the
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/core/catalog.h"
#include "pdf/core/pd_document.h"
#include "pdf/fonts/pd_font.h"
#include "pdf/interactive/file_spec.h"
#include "platform/graphics/font.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using graphics::FontStyle;
using graphics::FontStyles;
using testsupport::OpenedPdf;
using testsupport::PdfBuilder;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

TgtPDSaveFlags Full() {
  TgtPDSaveFlags f;
  f.Full = true;
  return f;
}

// Every file below the folder (relative name -> bytes).
std::map<std::string, std::string> Listing(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = testsupport::ReadFile(e.path());
  return out;
}

// ---- fonts ----------------------------------------------------------------

// A simple TrueType font that names its program without carrying it.
int32_t AddTrueType(PdfBuilder& b, const std::string& name) {
  const int32_t descriptor = b.Add("<< /Type /FontDescriptor /FontName /" + name +
                                   " /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200"
                                   " /CapHeight 700 /StemV 80 >>");
  return b.Add("<< /Type /Font /Subtype /TrueType /BaseFont /" + name + " /Encoding /WinAnsiEncoding /FontDescriptor " +
               std::to_string(descriptor) + " 0 R >>");
}

std::string FontRes(const std::vector<std::pair<std::string, int32_t>>& fonts) {
  std::string s = "/Font <<";
  for (const auto& [tag, number] : fonts) s += " /" + tag + " " + std::to_string(number) + " 0 R";
  return s + " >>";
}

std::string Text(const std::vector<std::string>& tags) {
  std::string s = "BT 72 700 Td";
  for (const auto& t : tags) s += " /" + t + " 12 Tf (Hello) Tj";
  return s + " ET";
}

// Page 1: bold, plain Arial and a Type 1 Helvetica; page 2: none (no
// resources); page 3: bold italic Arial and the bold one again.
std::string FontFixture() {
  PdfBuilder b;
  const int32_t bold = AddTrueType(b, "Arial,Bold");
  const int32_t plain = AddTrueType(b, "Arial");
  const int32_t boldItalic = AddTrueType(b, "Arial,BoldItalic");
  const int32_t helvetica = b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.AddPage(Text({"F1", "F2", "F3"}), FontRes({{"F1", bold}, {"F2", plain}, {"F3", helvetica}}));
  b.AddPageEntries("/MediaBox [0 0 612 792]");
  b.AddPage(Text({"G1", "G2"}), FontRes({{"G1", boldItalic}, {"G2", bold}}));
  return b.Build();
}

// "name:emb" for every line pdffonts lists.
std::set<std::string> PdffontsEmbedded(const fs::path& file) {
  const auto run = testsupport::RunProgram({"pdffonts", file.string()}, 60);
  std::set<std::string> out;
  std::istringstream in(run.out);
  std::string line;
  for (int skip = 0; skip < 2 && std::getline(in, line); ++skip) {
  }
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    if (w.size() >= 6) out.insert(w[0] + ":" + w[w.size() - 5]);
  }
  return out;
}

std::vector<std::string> Names(const std::vector<TgtPDFont*>& fonts) {
  std::vector<std::string> out;
  for (TgtPDFont* f : fonts) out.push_back(f->OrginalName());
  return out;
}

TEST(DocumentFonts, ListRunsPageByPageInFontListOrderAndIsRefilled) {
  OpenedPdf pdf(FontFixture());
  const std::vector<std::string> expected = {"Arial,Bold", "Arial", "Helvetica", "Arial,BoldItalic", "Arial,Bold"};
  EXPECT_EQ(Names(pdf.doc->GetFontList()), expected);
  EXPECT_EQ(Names(pdf.doc->GetFontList()), expected);  // refilled, not appended to
  EXPECT_EQ(pdf.doc->GetFontList(2), nullptr);
  ASSERT_NE(pdf.doc->GetFontList(3), nullptr);
  EXPECT_EQ(pdf.doc->GetFontList(3)->size(), 2u);

  // pdffonts lists each font object once.
  const fs::path file = testsupport::TempDir() / "fonts.pdf";
  testsupport::WriteFile(file, FontFixture());
  std::set<std::string> listed;
  for (const std::string& e : PdffontsEmbedded(file)) listed.insert(e.substr(0, e.rfind(':')));
  EXPECT_EQ(listed, std::set<std::string>(expected.begin(), expected.end()));
}

TEST(DocumentFonts, EnumFontsReportsEachFontUntilCancelled) {
  OpenedPdf pdf(FontFixture());
  std::vector<std::string> seen;
  pdf.doc->EnumFonts(1, 3);  // no handler: nothing
  pdf.doc->OnEnumFontEvent = [&](TgtPDFont* font, std::string& name, bool& cancel) {
    EXPECT_FALSE(cancel);
    EXPECT_EQ(name, font->Name());
    seen.push_back(font->OrginalName());
  };
  pdf.doc->EnumFonts(2, 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"Arial,BoldItalic", "Arial,Bold"}));
  seen.clear();
  pdf.doc->EnumFonts(3, 1);
  EXPECT_TRUE(seen.empty());
  pdf.doc->OnEnumFontEvent = [&](TgtPDFont* font, std::string&, bool& cancel) {
    seen.push_back(font->OrginalName());
    cancel = seen.size() == 2;
  };
  pdf.doc->EnumFonts(1, 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"Arial,Bold", "Arial"}));
}

// The base fonts whose descriptor now has /FontFile2.
std::set<std::string> WithProgram(TgtPDDocument& doc) {
  std::set<std::string> out;
  for (TgtPDFont* f : doc.GetFontList()) {
    auto* dict = static_cast<TgtPDDictionary*>(f->BaseObject());
    auto* descriptor = dict->LookUp("FontDescriptor");
    if (descriptor && descriptor->IsDict() && static_cast<TgtPDDictionary*>(descriptor)->LookUp("FontFile2"))
      out.insert(f->OrginalName());
  }
  return out;
}

TEST(DocumentFonts, EmbeddingChoosesByCleanedNameAndStyle) {
  const FontStyles none, bold = FontStyle::fsBold, italic = FontStyle::fsItalic,
                         boldItalic = FontStyle::fsBold | FontStyle::fsItalic;
  struct Case {
    std::string name;
    FontStyles styles;
    TgtPDFFontEmbeddingType type;
    std::set<std::string> embedded;
  } cases[] = {
      // A bold-italic font cleans to bold alone.
      {"Arial", bold, etFull, {"Arial,Bold", "Arial,BoldItalic"}},
      {"Arial", boldItalic, etFull, {}},
      {"Arial", italic, etFull, {}},
      {"Arial", none, etFull, {"Arial"}},
      {"arial", bold, etFull, {}},
      {"", none, etFull, {"Arial,Bold", "Arial", "Arial,BoldItalic"}},
      {"", bold, etFull, {}},
      {"Arial", bold, etSubset, {}},
      {"", none, etNone, {}},
  };
  for (const Case& c : cases) {
    OpenedPdf pdf(FontFixture());
    pdf.doc->EmbedUsedTrueTypeFonts(c.name, c.styles, c.type);
    EXPECT_EQ(WithProgram(*pdf.doc), c.embedded) << "'" << c.name << "' " << int(c.type);
  }
}

// Cleaning removes every separator, then only the first "Bold" and the
// first "Italic" in any letter case; the style comes from the font.
TEST(DocumentFonts, CleaningRemovesSeparatorsAndTheFirstStyleWordsInAnyCase) {
  const FontStyles bold = FontStyle::fsBold, italic = FontStyle::fsItalic;
  struct Case {
    std::string name;
    FontStyles styles;
    std::set<std::string> embedded;
  } cases[] = {
      // "ArialITALICBold" loses both words; "Arial,Bold-Bold" keeps its
      // second "Bold" and is not chosen.
      {"Arial", bold, {"Arial-ITALIC,Bold"}},
      {"Arial", italic, {}},
      {"ArialITALIC", bold, {}},
  };
  PdfBuilder b;
  const int32_t f1 = AddTrueType(b, "Arial-ITALIC,Bold"), f2 = AddTrueType(b, "Arial,Bold-Bold");
  b.AddPage(Text({"F1", "F2"}), FontRes({{"F1", f1}, {"F2", f2}}));
  const std::string bytes = b.Build();
  for (const Case& c : cases) {
    OpenedPdf pdf(bytes);
    pdf.doc->EmbedUsedTrueTypeFonts(c.name, c.styles, etFull);
    EXPECT_EQ(WithProgram(*pdf.doc), c.embedded) << c.name;
  }
}

TEST(DocumentFonts, EmbeddedProgramSurvivesTheSaveOnceOnly) {
  OpenedPdf pdf(FontFixture());
  pdf.doc->EmbedUsedTrueTypeFonts("Arial", FontStyle::fsBold, etFull);
  const int32_t before = pdf.doc->LastObjectNumber();
  pdf.doc->EmbedUsedTrueTypeFonts("Arial", FontStyle::fsBold, etFull);  // already carries it
  EXPECT_EQ(pdf.doc->LastObjectNumber(), before);
  const fs::path out = testsupport::TempDir() / "embedded.pdf";
  pdf.doc->SaveDocument(U(out), Full());
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", out.string()}, 60).code, 0);
  EXPECT_EQ(PdffontsEmbedded(out), (std::set<std::string>{"Arial,Bold:yes", "Arial,BoldItalic:yes", "Arial:no",
                                                          "Helvetica:no"}));
}

// ---- embedded files ---------------------------------------------------------

// An embedded file whose data is stored hex-encoded, so that saving decodes.
int32_t AddFileSpec(PdfBuilder& b, const std::string& fileEntry, const std::string& data) {
  std::string hex;
  for (unsigned char c : data) {
    static const char* digits = "0123456789ABCDEF";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  const int32_t stream = b.AddStream("/Type /EmbeddedFile /Filter /ASCIIHexDecode", hex + ">");
  return b.Add("<< /Type /Filespec " + fileEntry + " /EF << /F " + std::to_string(stream) + " 0 R >> >>");
}

std::string R(int32_t n) { return std::to_string(n) + " 0 R"; }

// A document whose catalog gets /Names -> the tree object TreeRoot.
struct TreeDoc {
  std::unique_ptr<OpenedPdf> pdf;
  TreeDoc(const std::string& bytes, int32_t treeRoot) : pdf(std::make_unique<OpenedPdf>(bytes)) {
    TgtPDDictionary* catalog = pdf->doc->Catalog()->Dictionary();
    auto names = std::make_unique<TgtPDDictionary>(catalog->GetParentDoc());
    names->Add("EmbeddedFiles", std::make_unique<TgtPDIndirectRef>(treeRoot, 0));
    catalog->SetKeyValue("Names", std::move(names));
  }
  TgtPDDocument& doc() { return *pdf->doc; }
};

TEST(EmbeddedFiles, TreeWalkDecodesNamesEachFileOnceAndStaysInTheFolder) {
  PdfBuilder b;
  b.AddPage("");
  const std::string a = R(AddFileSpec(b, "/F (a.txt)", "alpha")), noData = R(b.Add("<< /Type /Filespec /F (x.txt) >>")),
                    evil = R(AddFileSpec(b, "/F (../evil.txt)", "evil")),
                    byKey = R(AddFileSpec(b, "", std::string("c\0c", 3))), byNumber = R(AddFileSpec(b, "", "num")),
                    etc = R(AddFileSpec(b, "/F (/etc/evil.txt)", "etc")),
                    dotdot = R(AddFileSpec(b, "/F (a/../../evil.txt)", "dotdot")),
                    parent = R(AddFileSpec(b, "/F (..)", "parent")),
                    win = R(AddFileSpec(b, "/F (x\\\\..\\\\..\\\\win.txt)", "win")),
                    nul = R(AddFileSpec(b, "/F (ok.txt) /UF <FEFF002E002E00000078>", "nul")),
                    hexKey = R(AddFileSpec(b, "", "hex"));
  // Root -> [leaf A (its /Kids are not looked at), a node whose kids are
  // itself and the root, leaf B].
  const int32_t root = b.NextNumber(), leafA = root + 1, loop = root + 2, leafB = root + 3;
  b.Add("<< /Kids [" + R(leafA) + " " + R(loop) + " " + R(leafB) + "] >>");
  b.Add("<< /Names [(ka) " + a + " (kx) " + noData + " (kevil) " + evil + "] /Kids [" + R(leafB) + "] >>");
  b.Add("<< /Kids [" + R(loop) + " " + R(root) + "] >>");
  b.Add("<< /Names [(c.bin) " + byKey + " 7 " + byNumber + " (k1) " + etc + " (k2) " + dotdot + " (k3) " + parent +
        " (k4) " + win +
        " (k5) " + nul + " <FEFF0068002E0062> " + hexKey + "] >>");
  TreeDoc t(b.Build(), root);

  const fs::path base = testsupport::MakeTempDir("tree"), dir = base / "out";
  fs::create_directory(dir);
  t.doc().SaveEmbeddedFiles(U(dir));
  // Number keys and names that leave or name a folder (also after a NUL
  // cuts them) take the counter; a Unicode key is decoded.
  const std::map<std::string, std::string> expected = {
      {"a.txt", "alpha"},         {"evil.txt", "evil"},         {"c.bin", std::string("c\0c", 3)},
      {"1", "num"},               {"evil_Copy1.txt", "etc"},   {"evil_Copy2.txt", "dotdot"},
      {"2", "parent"},            {"win.txt", "win"},           {"3", "nul"},
      {"h.b", "hex"}};
  EXPECT_EQ(Listing(dir), expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(base), {}), 1);

  std::vector<std::string> names;
  for (const TgtPDEmbeddedFileName& e : t.doc().GetEmbeddedFileNames()) {
    ASSERT_NE(e.FileSpec, nullptr);
    ASSERT_NE(e.FileSpec->EmbeddedFileStream(), nullptr);
    names.push_back(rtl::ToUtf8(e.Name));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "../evil.txt", "", "1", "/etc/evil.txt", "a/../../evil.txt",
                                             "..", "x\\..\\..\\win.txt", std::string("..\0x", 4), ""}));

  // The stream form reads only the root's own /Names: here none.
  rtl::MemoryStream s;
  t.doc().SaveEmbeddedFiles(&s);
  EXPECT_EQ(s.Size(), 0);
}

TEST(EmbeddedFiles, TreeDepthIsCapped) {
  // A chain of nodes, each the only kid of the one before: a file 20 levels
  // down is found, one 200 levels down is not (and the walk does not run
  // out of stack).
  for (const auto& [depth, found] : {std::pair{20, true}, std::pair{200, false}}) {
    PdfBuilder b;
    b.AddPage("");
    const std::string spec = R(AddFileSpec(b, "/F (deep.txt)", "deep"));
    const int32_t root = b.NextNumber();
    for (int i = 0; i < depth; ++i) b.Add("<< /Kids [" + R(root + i + 1) + "] >>");
    b.Add("<< /Names [(k) " + spec + "] >>");
    TreeDoc t(b.Build(), root);
    EXPECT_EQ(t.doc().GetEmbeddedFileNames().size(), found ? 1u : 0u) << depth;
  }
}

// Two attachments made by qpdf into a one-page file.
fs::path QpdfAttachments(const fs::path& dir) {
  PdfBuilder b;
  b.AddPage("");
  b.Save(dir / "in.pdf");
  testsupport::WriteFile(dir / "src" / "one.txt", "first file\n");
  testsupport::WriteFile(dir / "src" / "two.bin", std::string("\0\x01\x02two", 6));
  testsupport::WriteFile(dir / "src" / "three.dat", "third");
  const fs::path out = dir / "att.pdf";
  const auto run = testsupport::RunProgram(
      {"qpdf", (dir / "in.pdf").string(), "--add-attachment", (dir / "src" / "one.txt").string(), "--key=k1", "--",
       "--add-attachment", (dir / "src" / "two.bin").string(), "--key=k2", "--", "--add-attachment",
       (dir / "src" / "three.dat").string(), "--key=k3", "--", out.string()},
      60);
  EXPECT_EQ(run.code, 0);
  return out;
}

TEST(EmbeddedFiles, QpdfAttachmentsAreWrittenByteIdenticalBesideExistingFiles) {
  const fs::path dir = testsupport::MakeTempDir("qa");
  const fs::path file = QpdfAttachments(dir);
  TgtPDDocument doc;
  doc.LoadDocument(U(file));

  const fs::path out = dir / "out";
  testsupport::WriteFile(out / "one.txt", "mine");
  testsupport::WriteFile(out / "two.bin", "mine too");
  testsupport::WriteFile(out / "two_Copy1.bin", "and this");  // the copy number moves on
  doc.SaveEmbeddedFiles(U(out));
  const std::map<std::string, std::string> expected = {
      {"one.txt", "mine"},
      {"two.bin", "mine too"},
      {"two_Copy1.bin", "and this"},
      {"one_Copy1.txt", testsupport::ReadFile(dir / "src" / "one.txt")},
      {"two_Copy2.bin", testsupport::ReadFile(dir / "src" / "two.bin")},
      {"three.dat", "third"}};
  EXPECT_EQ(Listing(out), expected);

  rtl::MemoryStream s;
  s.WriteBytes("head:");
  doc.SaveEmbeddedFiles(&s);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadAll(), "head:first file\n" + std::string("\0\x01\x02two", 6) + "third");
}

// ---- file attachment annotations ---------------------------------------------

TEST(Attachments, EachAnnotationFileIsWrittenUnderItsLastNamePart) {
  // Page 1: report (name with #5C), a note, one without data, one that
  // climbs; page 2: another report.txt (it replaces the first) and "..".
  PdfBuilder b;
  const int32_t s1 = AddFileSpec(b, "/F (dir#5Csub#5Creport.txt)", "report");
  const int32_t s2 = AddFileSpec(b, "/F (../../up.txt)", "up");
  const int32_t s3 = AddFileSpec(b, "/F (report.txt)", "second report");
  const int32_t s4 = AddFileSpec(b, "/F (..)", "dots");
  auto annot = [&](const std::string& fs) {
    return R(b.Add("<< /Type /Annot /Subtype /FileAttachment /Rect [10 10 30 30] /FS " + fs + " >>"));
  };
  const std::string a1 = annot(R(s1)), note = R(b.Add("<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>")),
                    a2 = annot("<< /F (nodata.txt) >>"), a3 = annot(R(s2)), a4 = annot(R(s3)), a5 = annot(R(s4));
  b.AddPage("", "", "/Annots [" + a1 + " " + note + " " + a2 + " " + a3 + "]");
  b.AddPage("", "", "/Annots [" + a4 + " " + a5 + "]");
  OpenedPdf pdf(b.Build());

  const fs::path base = testsupport::MakeTempDir("att"), dir = base / "out";
  testsupport::WriteFile(dir / "up.txt", "old");
  pdf.doc->SaveAttachments(U(dir));
  const std::map<std::string, std::string> expected = {
      {"report.txt", "second report"}, {"up.txt", "up"}, {"1", "dots"}};
  EXPECT_EQ(Listing(dir), expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(base), {}), 1);

  struct Case {
    int64_t page;
    int32_t index;
    std::string bytes;
  } cases[] = {{1, 0, "report"}, {1, 1, "XXXX"}, {1, 2, "upXX"}, {2, 1, "dots"},
               {1, 3, "XXXX"},   {1, -1, "XXXX"}, {3, 0, "XXXX"}, {0, 0, "XXXX"}};
  for (const Case& c : cases) {
    rtl::MemoryStream s;
    s.WriteBytes("XXXX");
    pdf.doc->SaveAttachments(&s, c.page, c.index);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadAll(), c.bytes) << c.page << "/" << c.index;
  }
}

}  // namespace
