// The document's page insertion (with the form and resource carry-over),
// its form walk and value writes, the font of a default appearance, the
// FDF export and the signature lists. qpdf and pdftoppm judge saved files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pdf/core/catalog.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/fonts/gt_font.h"
#include "pdf/interactive/form_field.h"
#include "pdf/core/base_doc.h"
#include "pdf/core/bookmark.h"
#include "pdf/interactive/signature_field.h"
#include "pdf/interactive/xfa_document.h"
#include "pdf/pages/rect.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/signing.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// A PDF of numbered objects (object 1 the catalog), with exact offsets.
std::string MakePdf(const std::vector<std::string>& objects, const std::string& trailerExtra = "",
                    const std::string& version = "1.4") {
  std::string out = "%PDF-" + version + "\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char row[24];
    std::snprintf(row, sizeof row, "%010zu 00000 n \n", o);
    out += row;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailerExtra +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// A content stream object drawing a box of that grey level at x.
std::string Box(double grey, int x) {
  const std::string c = std::to_string(grey) + " g " + std::to_string(x) + " 100 200 300 re f";
  return "<< /Length " + std::to_string(c.size()) + " >>\nstream\n" + c + "\nendstream";
}

// Pages 3.. of which n pages (3, 5, 7, ... for pages; 4, 6, ... contents).
std::vector<std::string> Pages(int n, const std::string& catalogExtra = "", const std::string& rootExtra = "",
                               int firstX = 50) {
  std::string kids;
  for (int i = 0; i < n; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
                                "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " " +
                                    rootExtra + " >>"};
  for (int i = 0; i < n; ++i) {
    o.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents " + std::to_string(4 + 2 * i) +
                " 0 R >>");
    o.push_back(Box(0.1 * i, firstX + 10 * i));
  }
  return o;
}

std::unique_ptr<TgtPDDocument> Open(const std::string& name, const std::string& bytes) {
  const fs::path p = testsupport::TempDir() / name;
  testsupport::WriteFile(p, bytes);
  auto doc = std::make_unique<TgtPDDocument>();
  doc->LoadDocument(U(p));
  return doc;
}

fs::path Save(TgtPDDocument& doc, const std::string& name) {
  const fs::path out = testsupport::TempDir() / name;
  TgtPDSaveFlags flags;
  flags.Full = true;
  doc.SaveDocument(U(out), flags);
  return out;
}

std::string Tool(const std::vector<std::string>& argv) { return testsupport::RunProgram(argv, 30).out; }

TgtPDDictionary* CatalogDict(TgtPDDocument& doc) { return doc.Catalog()->Dictionary(); }

// ---- pages ------------------------------------------------------------------

TEST(DocumentPages, AppendAndMergeGiveTheSourcesPages) {
  // Copies read the source's stored streams: the source outlives them.
  auto source = Open("s3.pdf", MakePdf(Pages(3, "", "", 120)));
  auto target = Open("t2.pdf", MakePdf(Pages(2)));
  target->AppendPages(source.get(), 2, 2);
  ASSERT_EQ(target->PageCount(), 4);
  target->MergeDocs(source.get());
  ASSERT_EQ(target->PageCount(), 7);
  const fs::path out = Save(*target, "merged.pdf");
  EXPECT_EQ(Tool({"qpdf", "--show-npages", out.string()}), "7\n");
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", out.string()}, 30).code, 0);
  // Every page drawn as the source page it came from.
  const fs::path dir = testsupport::MakeTempDir("pm");
  for (auto [file, prefix] : {std::pair{out, "m"}, {testsupport::TempDir() / "t2.pdf", "t"},
                              {testsupport::TempDir() / "s3.pdf", "s"}})
    testsupport::RunProgram({"pdftoppm", "-r", "10", "-gray", file.string(), (dir / prefix).string()}, 30);
  const char* expected[] = {"t-1", "t-2", "s-2", "s-3", "s-1", "s-2", "s-3"};
  for (int i = 0; i < 7; ++i) {
    const std::string ours = testsupport::ReadFile(dir / ("m-" + std::to_string(i + 1) + ".pgm"));
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, testsupport::ReadFile(dir / (std::string(expected[i]) + ".pgm"))) << "page " << i + 1;
  }
}

TEST(DocumentPages, RequestsOutsideTheRangesInsertNothing) {
  auto source = Open("s3r.pdf", MakePdf(Pages(3)));
  struct Case {
    int64_t after, start, count;
  } cases[] = {{2, 2, 3}, {2, 0, 1}, {2, 4, 1}, {-1, 1, 1}, {3, 1, 1}, {2, 1, 0}};
  for (const Case& c : cases) {
    auto target = Open("t2r.pdf", MakePdf(Pages(2)));
    target->InsertPages(c.after, source.get(), c.start, c.count);
    EXPECT_EQ(target->PageCount(), 2) << c.after << " " << c.start << " " << c.count;
  }
}

// A target without a form takes the source's flag as it is; one with a form
// takes it only when the source asks for appearances, which its copied
// widgets need.
TEST(DocumentPages, NeedAppearancesGoesIntoATargetWithoutAFormOrWhenTheSourceNeedsThem) {
  auto source = Open("sna.pdf", MakePdf(Pages(1, "/AcroForm << /NeedAppearances true /Fields [] >>")));
  {
    auto target = Open("tna.pdf", MakePdf(Pages(1)));
    // Also when no page is copied.
    target->InsertPages(5, source.get(), 1, 1);
    TgtPDBaseObject* form = CatalogDict(*target)->LookUp("AcroForm");
    ASSERT_TRUE(form && form->IsDict());
    auto* d = static_cast<TgtPDDictionary*>(form);
    ASSERT_EQ(d->GetLength(), 1);
    EXPECT_EQ(d->GetKey(0), "NeedAppearances");
    EXPECT_EQ(SimpleText(*d->LookUp("NeedAppearances")), "true");
  }
  {
    auto target = Open("tna2.pdf", MakePdf(Pages(1, "/AcroForm << /Fields [] /DA (/Helv 0 Tf) >>")));
    target->AppendPages(source.get(), 1, 1);
    auto* d = static_cast<TgtPDDictionary*>(CatalogDict(*target)->LookUp("AcroForm"));
    ASSERT_NE(d->LookUp("NeedAppearances"), nullptr);
    EXPECT_EQ(SimpleText(*d->LookUp("NeedAppearances")), "true");
    EXPECT_EQ(d->GetLength(), 3);
  }
  {
    // A source that says false leaves a target's own form as it was.
    auto quiet = Open("snf.pdf", MakePdf(Pages(1, "/AcroForm << /NeedAppearances false /Fields [] >>")));
    auto target = Open("tna3.pdf", MakePdf(Pages(1, "/AcroForm << /Fields [] /NeedAppearances true >>")));
    target->AppendPages(quiet.get(), 1, 1);
    auto* d = static_cast<TgtPDDictionary*>(CatalogDict(*target)->LookUp("AcroForm"));
    EXPECT_EQ(SimpleText(*d->LookUp("NeedAppearances")), "true");
  }
}

TEST(DocumentPages, RootResourcesAreCopiedIntoATargetWithoutThem) {
  // The source root's font is one object the pages share: copied once.
  std::vector<std::string> src = Pages(2, "", "/Resources << /Font << /F1 7 0 R >> >>");
  src.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i : {2, 4}) src[i] = src[i].substr(0, src[i].size() - 2) + "/Resources << /Font << /F1 7 0 R >> >> >>";
  auto source = Open("sres.pdf", MakePdf(src));
  auto target = Open("tres.pdf", MakePdf(Pages(1)));
  const int32_t before = target->LastObjectNumber();
  target->MergeDocs(source.get());
  auto* root = static_cast<TgtPDDictionary*>(CatalogDict(*target)->LookUp("Pages"));
  TgtPDBaseObject* res = root->LookUp("Resources");
  ASSERT_TRUE(res && res->IsDict());
  // 2 pages, 2 contents, 1 font.
  EXPECT_EQ(target->LastObjectNumber() - before, 5);
  const fs::path out = Save(*target, "res.pdf");
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", out.string()}, 30).code, 0);

  auto kept = Open("tres2.pdf", MakePdf(Pages(1, "", "/Resources << /ProcSet [/PDF] >>")));
  kept->MergeDocs(source.get());
  auto* keptRoot = static_cast<TgtPDDictionary*>(CatalogDict(*kept)->LookUp("Pages"));
  EXPECT_EQ(static_cast<TgtPDDictionary*>(keptRoot->LookUp("Resources"))->LookUp("Font"), nullptr);
}

// ---- forms --------------------------------------------------------------------

// Page 3 holds: text "name" (5), check box "agree" (6), radio group
// "choice" (7) with widgets 8 and 9 (which repeats /FT), push button "btn" (10), and the tree
// "a" (11, /DV (pd), no /FT) with kids "c" (12, own /DV) and "b" (13).
std::string FormPdf() {
  const std::string ap = "/AP << /N << /Yes 14 0 R /Off 14 0 R >> >>";
  return MakePdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R 10 0 R 11 0 R] "
      "/DA (/Helv 0 Tf 0 g) >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R "
      "/Annots [5 0 R 6 0 R 8 0 R 9 0 R 10 0 R 12 0 R 13 0 R] >>",
      Box(0.5, 10),
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (old) /Rect [10 10 100 30] /P 3 0 R >>",
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /V /Off /AS /Off /Rect [10 40 30 60] /P 3 0 R " + ap +
          " >>",
      "<< /FT /Btn /Ff 49152 /T (choice) /V /Off /Kids [8 0 R 9 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /AS /Off /Rect [10 70 30 90] /P 3 0 R "
      "/AP << /N << /A 14 0 R /Off 14 0 R >> >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Btn /Parent 7 0 R /AS /Off /Rect [40 70 60 90] /P 3 0 R "
      "/AP << /N << /B 14 0 R /Off 14 0 R >> >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (btn) /Rect [10 100 60 120] /P 3 0 R >>",
      "<< /T (a) /DV (pd) /Kids [12 0 R 13 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (c) /DV (own) /Parent 11 0 R /Rect [10 130 60 150] /P 3 0 R >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (b) /Parent 11 0 R /Rect [10 160 60 180] /P 3 0 R >>",
      "<< /Length 0 /Subtype /Form /BBox [0 0 20 20] >>\nstream\n\nendstream",
  });
}

TEST(DocumentForms, TheWalkNamesFieldsByTheirPathAndInheritsFromTheParent) {
  auto doc = Open("form.pdf", FormPdf());
  std::set<std::u16string> names;
  for (TgtPDFormField* f : doc->PageFormFields(1)) names.insert(f->FullQualifiedName());
  EXPECT_EQ(names, (std::set<std::u16string>{u"name", u"agree", u"choice", u"btn", u"a.b", u"a.c"}));
  TgtPDFormField* b = doc->GetFormField(1, u"b");
  ASSERT_NE(b, nullptr);
  // Its parent's /DV, not the preceding sibling's.
  EXPECT_EQ(b->FieldVals().DefaultValue, u"pd");
  EXPECT_EQ(doc->GetFormField(1, u"c")->FieldVals().DefaultValue, u"own");
  // A radio widget gives the group, also one that repeats /FT.
  EXPECT_EQ(doc->GetFormFieldByRef(doc->BaseDoc()->GetObject(8)), doc->GetFormFieldByRef(doc->BaseDoc()->GetObject(9)));
  TgtPDFormField* group = doc->GetFormFieldByRef(doc->BaseDoc()->GetObject(9));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->FormFieldType(), ftRadio);
  EXPECT_EQ(group->BaseObject()->GetObjNumber(), 7);
  // The walk's font from the form's /DA.
  EXPECT_TRUE(doc->GetFormField(1, u"name")->Font()->AutoSize());
}

TEST(DocumentForms, SetFormValueFillsEveryKindAndTheSavedFileShowsIt) {
  auto doc = Open("fill.pdf", FormPdf());
  doc->SetFormValue(u"name", u"Ann");
  doc->SetFormValue(u"agree", u"Yes");
  doc->SetFormValue(u"choice", u"B");
  doc->SetFormValue(u"b", u"kid");
  // Letter case matters: nothing changes.
  doc->SetFormValue(u"NAME", u"wrong");
  doc->SetFormValue(u"B", u"wrong");
  const fs::path out = Save(*doc, "filled.pdf");
  const std::string json = Tool({"qpdf", "--json=2", "--json-key=acroform", out.string()});
  const auto valueOf = [&](const std::string& full) {
    const size_t at = json.find("\"fullname\": \"" + full + "\"");
    if (at == std::string::npos) return std::string("(missing)");
    const size_t v = json.find("\"value\": ", at);
    return json.substr(v + 9, json.find('\n', v) - v - 9);
  };
  EXPECT_EQ(valueOf("name"), "\"u:Ann\"");
  EXPECT_EQ(valueOf("agree"), "\"/Yes\"");
  EXPECT_EQ(valueOf("choice"), "\"/B\"");
  EXPECT_EQ(valueOf("a.b"), "\"u:kid\"");
  EXPECT_EQ(valueOf("a.c"), "null");
}

TEST(DocumentForms, ACyclicFieldTreeEnds) {
  auto doc = Open("cycle.pdf", MakePdf({
                                   "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
                                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Annots [5 0 R] >>",
                                   "<< /T (p) /Kids [5 0 R 4 0 R] >>",
                                   "<< /FT /Tx /T (k) /Parent 4 0 R /Kids [4 0 R 5 0 R] /Subtype /Widget >>",
                               }));
  const std::vector<TgtPDFormField*> fields = doc->PageFormFields(1);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0]->FullQualifiedName(), u"p.k");

  // A chain of 50000 nested fields: the walk stops at its depth cap instead
  // of at the end of the stack. The leaf's widget stays the page's field,
  // named by its own /Parent chain (its parent has no /Parent).
  constexpr int kDepth = 50000;
  std::vector<std::string> deep = {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
                                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Annots [" +
                                       std::to_string(3 + kDepth) + " 0 R] >>"};
  for (int i = 1; i < kDepth; ++i) deep.push_back("<< /T (n) /Kids [" + std::to_string(4 + i) + " 0 R] >>");
  deep.push_back("<< /FT /Tx /T (leaf) /Subtype /Widget /Rect [0 0 5 5] /Parent " + std::to_string(2 + kDepth) +
                 " 0 R >>");
  auto deepDoc = Open("deep.pdf", MakePdf(deep));
  const std::vector<TgtPDFormField*> deepFields = deepDoc->PageFormFields(1);
  ASSERT_EQ(deepFields.size(), 1u);
  EXPECT_EQ(deepFields[0]->FieldName(), u"leaf");
  EXPECT_EQ(deepFields[0]->FullQualifiedName(), u"n.leaf");
}

TEST(DocumentForms, FontFromDefaultAppearance) {
  struct Case {
    const char* da;
    const char* name;
    bool bold, italic, autoSize;
    int size;
    graphics::Color color;
  } cases[] = {
      {"/Helv,Bold 0 Tf 1 0 0 rg", "Helv", true, false, true, 8, graphics::clRed},
      {"/TiRo-Italic 12.5 Tf 1 g", "TiRo", false, true, false, 12, graphics::clWhite},
      {"/Cour 13.5 Tf 0 1 0 rg", "Cour", false, false, false, 14, graphics::clLime},
      // Damaged: the operator is skipped, the defaults stay.
      {"Tf /F1", "F1", false, false, false, 8, graphics::clBlack},
      {"/F2 x Tf rg", "F2", false, false, false, 8, graphics::clBlack},
      {"", "Arial", false, false, false, 8, graphics::clBlack},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<TgtFont> f = TgtPDCatalog::FontFromDA(c.da, nullptr);
    EXPECT_EQ(f->Name(), c.name) << c.da;
    EXPECT_EQ(f->Style().Has(graphics::FontStyle::fsBold), c.bold) << c.da;
    EXPECT_EQ(f->Style().Has(graphics::FontStyle::fsItalic), c.italic) << c.da;
    EXPECT_EQ(f->AutoSize(), c.autoSize) << c.da;
    EXPECT_EQ(f->Size(), c.size) << c.da;
    EXPECT_EQ(f->Color(), c.color) << c.da;
  }
  EXPECT_EQ(TgtPDCatalog::SplitText("a  b"), (std::vector<std::string>{"a", "", "b"}));
}

// The packets are Flate streams whose /Length is a fraction of their
// decoded size: the view must read every decoded byte.
TEST(DocumentForms, TheXfaViewReadsWholePacketsAndASaveWritesThemBack) {
  const auto flate = [](const std::string& text) {
    const std::string packed = rtl::DeflateBytes(text, 9);
    return "<< /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed +
           "\nendstream";
  };
  std::string fields;
  for (int i = 0; i < 40; ++i) fields += "<field name=\"f\"/>";
  const std::string templ = "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.0/\"><subform name=\"form1\">" +
                            fields + "<field name=\"last\"/></subform></template>";
  std::string padding(400, ' ');
  const std::string datasets = "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\">" + padding +
                               "<xfa:data><form1><name>Ann</name></form1></xfa:data></xfa:datasets>";
  ASSERT_LT(rtl::DeflateBytes(templ, 9).size() * 2, templ.size());
  auto doc = Open("xfa.pdf", MakePdf({
                                 "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /XFA [(preamble) 4 0 R "
                                 "(template) 5 0 R (datasets) 6 0 R (postamble) 7 0 R] >> >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
                                 flate("<?xml version=\"1.0\"?>\n<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">"),
                                 flate(templ),
                                 flate(datasets),
                                 flate("</xdp:xdp>"),
                             }));
  TgtPDXFADocument* xfa = doc->Catalog()->PDXFADoc();
  ASSERT_NE(xfa, nullptr);
  EXPECT_NE(xfa->TemplateDoc().SaveToBytes().find("\"last\""), std::string::npos);
  EXPECT_EQ(xfa->GetNodeValue(xfa->DataRootNode(), u"name"), u"Ann");
  // The save's update writes the edited datasets packet back.
  xfa->SetNodeValue(xfa->DataRootNode(), u"name", u"Bob");
  const fs::path out = Save(*doc, "xfa-saved.pdf");
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", out.string()}, 30).code, 0);
  TgtPDDocument again;
  again.LoadDocument(U(out));
  TgtPDXFADocument* reread = again.Catalog()->PDXFADoc();
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->GetNodeValue(reread->DataRootNode(), u"name"), u"Bob");
  EXPECT_NE(reread->TemplateDoc().SaveToBytes().find("\"last\""), std::string::npos);
}

// ---- FDF ------------------------------------------------------------------------

std::string FdfSource(const std::string& annots, const std::string& trailer, const std::string& version) {
  return MakePdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + annots + "] >> >>",
                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Annots [" + annots + "] >>",
                  "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (Ann) /Rect [0 0 9 9] >>",
                  "<< /Type /Annot /Subtype /Widget /FT /Btn /T (Agree) /V /Yes /AS /Yes /Rect [0 0 9 9] >>",
                  "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (Go) /Rect [0 0 9 9] >>"},
                 trailer, version);
}

std::string Export(const std::string& pdfBytes, const fs::path& pdfDir, const fs::path& fdfDir) {
  fs::create_directories(pdfDir);
  fs::create_directories(fdfDir);
  testsupport::WriteFile(pdfDir / "form.pdf", pdfBytes);
  TgtPDDocument doc;
  doc.LoadDocument(U(pdfDir / "form.pdf"));
  EXPECT_TRUE(doc.ExportToFDF((fdfDir / "form.fdf").string()));
  return testsupport::ReadFile(fdfDir / "form.fdf");
}

TEST(DocumentFdf, ExportWritesTheFieldsVersionFileAndIdentifier) {
  const fs::path dir = testsupport::MakeTempDir("fdf");
  const std::string id = "/ID [(ab12) (cd34)]";
  EXPECT_EQ(Export(FdfSource("4 0 R 5 0 R 6 0 R", id, "1.4"), dir, dir),
            "%FDF-1.2\r\n1 0 obj\r\n"
            "<</FDF <</Fields [ <</T (Name) /V (Ann) >> <</T (Agree) /V /Yes >> ] /Version (1.4) /F (form.pdf) "
            "/UF (form.pdf) >> >>\r\nendobj\r\ntrailer\r\n<</Root 1 0 R /ID [ (ab12) (cd34) ] >>\r\n%%EOF");
  const std::string empty = Export(FdfSource("", "", "1.1"), dir / "pdf", dir / "out");
  EXPECT_NE(empty.find("<</FDF <</Fields [ ] /Version () /F (" + (dir / "pdf" / "form.pdf").string() + ") /UF ("),
            std::string::npos)
      << empty;
  EXPECT_NE(empty.find("trailer\r\n<</Root 1 0 R >>\r\n%%EOF"), std::string::npos) << empty;
}

TEST(DocumentFdf, AFileThatCannotBeCreatedIsReported) {
  auto doc = Open("fdfsrc.pdf", FdfSource("4 0 R", "", "1.4"));
  EXPECT_THROW(doc->ExportToFDF((testsupport::TempDir() / "no-such-dir" / "x.fdf").string()),
               PDModelException::ExFileCreateError);
}

// A radio group at Off, a push button, and a signed signature field: its
// entry names it only. The same bytes from an encrypted copy: an FDF has no
// Encrypt dictionary, so its strings are written plain.
TEST(DocumentFdf, KindsAndAnEncryptedSourceGiveTheSamePlainEntries) {
  const std::string plain = MakePdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 8 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Annots [4 0 R 5 0 R 7 0 R 8 0 R] >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (Ann \\(B\\)) /Rect [0 0 9 9] >>",
       "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (Go) /Rect [0 0 9 9] >>",
       "<< /FT /Btn /Ff 49152 /T (choice) /V /Off /Kids [7 0 R] >>",
       "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /AS /Off /Rect [0 0 9 9] >>",
       "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Sig) /V 9 0 R /Rect [0 0 0 0] >>",
       "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange [0 0 0 0] "
       "/Contents <3082> /Reason (checked) >>"},
      "", "1.7");
  const fs::path dir = testsupport::MakeTempDir("fdfkinds");
  testsupport::WriteFile(dir / "plain.pdf", plain);
  ASSERT_EQ(testsupport::RunProgram({"qpdf", "--encrypt", "", "owner", "128", "--use-aes=y", "--",
                                     (dir / "plain.pdf").string(), (dir / "enc.pdf").string()},
                                    30)
                .code,
            0);
  for (const char* name : {"plain.pdf", "enc.pdf"}) {
    SCOPED_TRACE(name);
    TgtPDDocument doc;
    doc.LoadDocument(U(dir / name));
    EXPECT_EQ(doc.IsEncrypted(), name == std::string("enc.pdf"));
    ASSERT_TRUE(doc.ExportToFDF((dir / "out.fdf").string()));
    const std::string fdf = testsupport::ReadFile(dir / "out.fdf");
    EXPECT_NE(fdf.find("\r\n<</FDF <</Fields [ <</T (Name) /V (Ann \\(B\\)) >> <</T (choice) /V /Off >> "
                       "<</T (Sig) >> ] /Version (1.7) /F (" +
                       std::string(name) + ") /UF (" + name + ") >> >>\r\n"),
              std::string::npos)
        << fdf;
    EXPECT_TRUE(fdf.starts_with("%FDF-1.2\r\n")) << fdf;
    EXPECT_NE(fdf.find("trailer\r\n<</Root 1 0 R "), std::string::npos) << fdf;
  }
}

// ---- signatures --------------------------------------------------------------

TEST(DocumentSignatures, TwoUnsignedFieldsCountTwoAndAreNotSigned) {
  auto doc = Open("sigs.pdf", MakePdf({
                                  "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] >> >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Annots [4 0 R 5 0 R] >>",
                                  "<< /Subtype /Widget /FT /Sig /T (s1) /Rect [0 0 0 0] >>",
                                  "<< /Subtype /Widget /FT /Sig /T (s2) /Rect [0 0 0 0] >>",
                              }));
  EXPECT_EQ(doc->SignatureCount(), 0);  // no list yet
  EXPECT_FALSE(doc->GetIsSigned());
  EXPECT_EQ(doc->SignatureCount(), 2);
  EXPECT_EQ(doc->GetSignatures()->Count(), 0);
  EXPECT_EQ(doc->SignatureFieldCount(), 0);
}

// The Signatures list is built once; GetIsSigned builds the field list
// anew. The two counts are swapped: SignatureCount counts the fields,
// SignatureFieldCount the fields that carry a signature.
TEST(DocumentSignatures, TheSignatureListIsKeptWhenTheFieldListIsRebuilt) {
  auto doc = Open("signed1.pdf",
                  MakePdf({
                      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] /SigFlags 3 >> >>",
                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Annots [4 0 R 5 0 R] >>",
                      "<< /Subtype /Widget /FT /Sig /T (signed) /V 6 0 R /Rect [0 0 0 0] >>",
                      "<< /Subtype /Widget /FT /Sig /T (empty) /Rect [0 0 0 0] >>",
                      "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                      "/ByteRange [0 0 0 0] /Contents <3082> >>",
                  }));
  EXPECT_TRUE(doc->GetIsSigned());
  EXPECT_EQ(doc->GetSignatures()->Count(), 1);
  EXPECT_EQ(doc->SignatureCount(), 2);
  EXPECT_EQ(doc->SignatureFieldCount(), 1);
  // A new field with a signature value of its own.
  const fs::path pfx = signtest::MakePfx("list-signer.pfx", "pw");
  doc->AddSignature(U(pfx), "pw", 1, TgtPDRect(30, 30, 30, 60), u"later", u"", u"", u"", 0, {}, {}, nullptr, true);
  EXPECT_TRUE(doc->GetIsSigned());
  EXPECT_EQ(doc->SignatureCount(), 3);
  EXPECT_EQ(doc->GetSignatures()->Count(), 1);
  EXPECT_EQ(doc->SignatureFieldCount(), 1);
}

TEST(DocumentSignatures, AddSignatureGivesSignedSavesPdfsigAccepts) {
  const fs::path pfx = signtest::MakePfx("doc-signer.pfx", "pw");
  for (bool detached : {true, false}) {
    SCOPED_TRACE(detached ? "detached" : "sha1");
    const fs::path out = testsupport::TempDir() / (detached ? "signed-detached.pdf" : "signed-sha1.pdf");
    {
      auto doc = Open("tosign.pdf", MakePdf(Pages(2)));
      TgtSigDisplayOptions options;
      options.Include(sdoReason);
      EXPECT_EQ(doc->AddSignature(U(pfx), "pw", 1, TgtPDRect(20, 20, 180, 80), u"Sig1", u"Approval", u"Lyon", u"",
                                  0, options, TgtPDColorValue{}, nullptr, detached),
                0);
      EXPECT_TRUE(doc->BaseDoc()->GetSignDoc());
      EXPECT_FALSE(doc->BaseDoc()->GetIsSigned());
      Save(*doc, out.filename().string());
    }
    const signtest::PdfsigCount count = signtest::Pdfsig(out);
    EXPECT_EQ(count.listed, 1) << count.output;
    EXPECT_EQ(count.valid, 1) << count.output;
    // Without ADetached the PKCS#7 SHA-1 form is asked for, which the writer
    // signs in the detached form with SHA-256.
    EXPECT_NE(testsupport::ReadFile(out).find("/SubFilter /adbe.pkcs7.detached"), std::string::npos);
  }
}

TEST(DocumentSignatures, ACertificateStoreWithoutACertificateNameAddsTheFieldOnly) {
  auto doc = Open("store.pdf", MakePdf(Pages(1)));
  // A rectangle without width: an invisible field.
  doc->AddSignatureUsingCertStore(u"MY", u"", 1, TgtPDRect(30, 30, 30, 60), u"Later", u"", u"", u"", 0, {}, {},
                                  nullptr, true);
  EXPECT_FALSE(doc->BaseDoc()->GetSignDoc());
  // The list built before the field was added is kept; GetIsSigned builds
  // it anew.
  EXPECT_EQ(doc->GetSignatureFields()->Count(), 0);
  EXPECT_FALSE(doc->GetIsSigned());
  TgtPDSignatureFields* fields = doc->GetSignatureFields();
  ASSERT_EQ(fields->Count(), 1);
  EXPECT_EQ(fields->GetItem(0)->FieldName(), u"Later");
  EXPECT_EQ(static_cast<TgtPDDictionary*>(fields->GetItem(0)->BaseObject())->LookUp("AP"), nullptr);
}

}  // namespace
