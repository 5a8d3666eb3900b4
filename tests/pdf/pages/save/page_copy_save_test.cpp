// Pages copied into new documents and stitched pages, saved and judged by
// qpdf, pdftotext and pdftoppm: the extract road, field names after a merge,
// and where stitched content lands on the rendered page.
#include <gtest/gtest.h>

#include <set>

#include "pdf/core/pd_document.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/pdf/pages/save/save_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using pagefixture::Doc;

using savesupport::Quote;
using savesupport::Save;

bool Tools() {
  return testsupport::RunTool("timeout 20 qpdf --version") == 0 &&
         testsupport::RunTool("timeout 20 pdftotext -v") == 0 && testsupport::RunTool("timeout 20 pdftoppm -v") == 0;
}

// The target of the extract road: a one-page template, its page deleted.
std::string Template(const std::string& catalogExtra = "") {
  return pagefixture::MakePdf({"<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
                               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
}

std::string Text(const fs::path& f, int first, int last) {
  return qpdfjudge::Capture("timeout 20 pdftotext -f " + std::to_string(first) + " -l " + std::to_string(last) + " " +
                            Quote(f) + " - 2>/dev/null");
}

TEST(PageCopySave, ExtractRoadGivesACheckedFileWithTheSourcePagesText) {
  if (!Tools()) GTEST_SKIP() << "no qpdf or poppler";
  // Five pages under a nested node; the media box only on the root, the
  // /Resources shared by every page.
  std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids [3 0 R] /Count 5 /MediaBox [0 0 300 400] >>",
                                "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] /Count 5 >>"};
  for (int i = 0; i < 5; ++i)
    o.push_back("<< /Type /Page /Parent 3 0 R /Resources 9 0 R /Contents " + std::to_string(11 + i) + " 0 R >>");
  o.push_back("<< /Font << /F1 10 0 R >> >>");
  o.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 5; ++i)
    o.push_back(pagefixture::Stream("", "BT /F1 20 Tf 50 300 Td (Page number " + std::to_string(i + 1) + ") Tj ET"));
  const fs::path dir = testsupport::MakeTempDir();
  testsupport::WriteFile(dir / "in.pdf", pagefixture::MakePdf(o));

  Doc source(testsupport::ReadFile(dir / "in.pdf"));
  Doc target(Template());
  target.tree->DeletePage(1);
  target.tree->InsertPages(0, source.tree.get(), 2, 2, 2);
  source.tree->OldObjNumberMappingList().Clear();
  Save(target, dir / "out.pdf");

  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quote(dir / "out.pdf") + " >/dev/null"), 0);
  EXPECT_EQ(qpdfjudge::Capture("timeout 20 qpdf --show-npages " + Quote(dir / "out.pdf")), "2\n");
  EXPECT_EQ(Text(dir / "out.pdf", 1, 2), Text(dir / "in.pdf", 2, 3));
  EXPECT_NE(Text(dir / "out.pdf", 1, 2).find("Page number 3"), std::string::npos);
  const std::string boxes = qpdfjudge::Capture("timeout 20 pdfinfo -box -f 1 -l 2 " + Quote(dir / "out.pdf"));
  EXPECT_NE(boxes.find("Page    2 CropBox:       0.00     0.00   300.00   400.00"), std::string::npos) << boxes;
}

// One page holding a text field of that name (a literal string), under a
// form when withForm.
std::string FieldDocument(const std::string& name, bool withForm) {
  return pagefixture::MakePdf(
      {"<< /Type /Catalog /Pages 2 0 R " + std::string(withForm ? "/AcroForm << /Fields [4 0 R] >>" : "") + " >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>",
       "<< /Type /Page /Parent 2 0 R /Annots [4 0 R] >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [10 10 150 40] /T (" + name + ") /V (x) >>"});
}

TEST(PageCopySave, MergedFieldNamesAreUniqueInQpdfsView) {
  if (!Tools()) GTEST_SKIP() << "no qpdf or poppler";
  const fs::path dir = testsupport::MakeTempDir();
  Doc target(FieldDocument("Name", true));
  for (const char* name : {"Name", "Name", "name"}) {
    Doc source(FieldDocument(name, true));
    target.tree->InsertPages(target.tree->Count(), source.tree.get(), 1, 1, 2);
  }
  Save(target, dir / "merged.pdf");
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quote(dir / "merged.pdf") + " >/dev/null"), 0);
  const std::string names = qpdfjudge::Capture("timeout 20 qpdf --json --json-key=acroform " +
                                               Quote(dir / "merged.pdf") + " | grep '\"fullname\"'");
  EXPECT_EQ(names,
            "        \"fullname\": \"Name\",\n        \"fullname\": \"Name_1\",\n"
            "        \"fullname\": \"Name_2\",\n        \"fullname\": \"name_3\",\n")
      << names;

  // A target without a form gets one that asks for no appearances; the
  // widgets of a source without a form are no fields there either.
  Doc source(FieldDocument("Name", true)), formless(FieldDocument("Other", false));
  Doc bare(Template());
  bare.tree->DeletePage(1);
  bare.tree->InsertPages(0, source.tree.get(), 1, 1, 2);
  bare.tree->InsertPages(1, formless.tree.get(), 1, 1, 2);
  Save(bare, dir / "bare.pdf");
  const std::string form =
      qpdfjudge::Capture("timeout 20 qpdf --json --json-key=acroform " + Quote(dir / "bare.pdf"));
  EXPECT_NE(form.find("\"needappearances\": false"), std::string::npos) << form;
  EXPECT_NE(form.find("\"fullname\": \"Name\""), std::string::npos) << form;
  Doc back(testsupport::ReadFile(dir / "bare.pdf"));
  const TgtPDBaseObject* acroForm = back.doc.BaseDoc()->GetDocRoot()->LookUp("AcroForm");
  ASSERT_TRUE(acroForm && acroForm->IsDict());
  const TgtPDBaseObject* fields = static_cast<const TgtPDDictionary*>(acroForm)->LookUp("Fields");
  ASSERT_TRUE(fields && fields->IsArray());
  EXPECT_EQ(static_cast<const TgtPDArray*>(fields)->GetLength(), 1);
}

// ---- optional content -------------------------------------------------------------

// Two pages over three groups (named with the suffix): "Shown" (on, locked),
// "Hidden" (off; the two form a radio-button group) and "Other", which only
// page 2 uses; all three under one labelled /Order entry. An alternate
// configuration "Print" turns them the other way. Page 1 draws one line per
// group, one under a membership dictionary that asks for both (/P /AllOn),
// and one without; page 2 one under "Other".
std::string LayeredDocument(const std::string& suffix) {
  const std::string line = "0 -20 Td ";
  return pagefixture::MakePdf(
      {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R 7 0 R 8 0 R] /D << /BaseState /ON"
       " /OFF [7 0 R] /Locked [6 0 R] /Order [[(Layers) 6 0 R 7 0 R 8 0 R]] /RBGroups [[6 0 R 7 0 R]] >>"
       " /Configs [<< /Name (Print) /BaseState /OFF /ON [7 0 R] >>] >> >>",
       "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 300] >>",
       "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> /Properties << /A 6 0 R /B 7 0 R"
       " /M 9 0 R >> >> /Contents 10 0 R >>",
       "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> /Properties << /C 8 0 R >> >>"
       " /Contents 11 0 R >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
       "<< /Type /OCG /Name (Shown" + suffix + ") >>",
       "<< /Type /OCG /Name (Hidden" + suffix + ") >>",
       "<< /Type /OCG /Name (Other" + suffix + ") >>",
       "<< /Type /OCMD /OCGs [6 0 R 7 0 R] /P /AllOn >>",
       pagefixture::Stream("", "BT /F1 12 Tf 10 250 Td /OC /A BDC (Visible) Tj EMC " + line +
                                   "/OC /B BDC (Invisible) Tj EMC " + line + "/OC /M BDC (Both) Tj EMC " + line +
                                   "(Plain) Tj ET"),
       pagefixture::Stream("", "BT /F1 12 Tf 10 250 Td /OC /C BDC (Second) Tj EMC ET")});
}

// A group list or /Order as text, each group by its /Name.
std::string Layers(TgtPDBaseDoc* doc, const TgtPDBaseObject* o) {
  if (!o) return "nil";
  if (o->IsIndirectRef()) {
    const TgtPDBaseObject* g = doc->GetObject(o->GetObjNumber());
    const TgtPDBaseObject* name = g && g->IsDict() ? static_cast<const TgtPDDictionary*>(g)->LookUp("Name") : nullptr;
    return name && name->IsString() ? static_cast<const TgtPDString*>(name)->GetString() : "?";
  }
  if (!o->IsArray()) return SimpleText(*o);
  auto* a = static_cast<const TgtPDArray*>(o);
  std::string out = "[";
  for (int32_t i = 0; i < a->GetLength(); ++i) out += (i ? " " : "") + Layers(doc, a->GetRefObj(i));
  return out + "]";
}

TgtPDDictionary* DictOf(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }

// The groups a configuration turns on, by name, in /OCGs order.
std::string OnGroups(TgtPDBaseDoc* doc, const TgtPDDictionary& oc, const TgtPDDictionary& config) {
  const auto listed = [&](const char* key, int32_t n) {
    const TgtPDBaseObject* list = config.LookUp(key);
    for (int32_t i = 0; list && list->IsArray() && i < static_cast<const TgtPDArray*>(list)->GetLength(); ++i)
      if (static_cast<const TgtPDArray*>(list)->GetRefObj(i)->GetObjNumber() == n) return true;
    return false;
  };
  const TgtPDBaseObject* base = config.LookUp("BaseState");
  const bool baseOn = !base || !base->IsName("OFF");
  auto* groups = static_cast<TgtPDArray*>(oc.LookUp("OCGs"));
  std::string out;
  for (int32_t i = 0; i < groups->GetLength(); ++i) {
    const TgtPDBaseObject* g = groups->GetRefObj(i);
    if (listed("ON", g->GetObjNumber()) || (baseOn && !listed("OFF", g->GetObjNumber())))
      out += (out.empty() ? "" : " ") + Layers(doc, g);
  }
  return out;
}

// Every reference inside /OCProperties names a group its /OCGs lists.
bool EveryReferenceListed(const TgtPDDictionary& oc) {
  auto* groups = static_cast<TgtPDArray*>(oc.LookUp("OCGs"));
  std::set<int32_t> listed;
  for (int32_t i = 0; i < groups->GetLength(); ++i) listed.insert(groups->GetRefObj(i)->GetObjNumber());
  std::vector<const TgtPDBaseObject*> todo = {&oc};
  while (!todo.empty()) {
    const TgtPDBaseObject* o = todo.back();
    todo.pop_back();
    if (o->IsIndirectRef() && !listed.count(o->GetObjNumber())) return false;
    if (o->IsArray())
      for (int32_t i = 0; i < static_cast<const TgtPDArray*>(o)->GetLength(); ++i)
        todo.push_back(static_cast<const TgtPDArray*>(o)->GetRefObj(i));
    if (o->IsDict())
      for (int32_t i = 0; i < static_cast<const TgtPDDictionary*>(o)->GetLength(); ++i)
        todo.push_back(static_cast<const TgtPDDictionary*>(o)->GetValueRefObj(i));
  }
  return true;
}

TEST(PageCopySave, HiddenLayersStayHiddenInExtractsAndMerges) {
  if (!Tools()) GTEST_SKIP() << "no qpdf or poppler";
  const fs::path dir = testsupport::MakeTempDir();
  testsupport::WriteFile(dir / "in.pdf", LayeredDocument(""));
  const std::string sourceText = Text(dir / "in.pdf", 1, 2);
  ASSERT_EQ(sourceText.find("Invisible"), std::string::npos);
  ASSERT_EQ(sourceText.find("Both"), std::string::npos);

  // Page 1 alone: the groups it uses, with their states, lock, radio-button
  // group and their place under the label; "Other" stays behind.
  Doc source(LayeredDocument(""));
  Doc extract(Template());
  extract.tree->DeletePage(1);
  extract.tree->InsertPages(0, source.tree.get(), 1, 1, 2);
  TgtPDBaseDoc* base = extract.doc.BaseDoc();
  TgtPDDictionary* oc = DictOf(base->GetDocRoot()->LookUp("OCProperties"));
  ASSERT_NE(oc, nullptr);
  EXPECT_EQ(Layers(base, oc->LookUp("OCGs")), "[Shown Hidden]");
  TgtPDDictionary* d = DictOf(oc->LookUp("D"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(OnGroups(base, *oc, *d), "Shown");
  EXPECT_EQ(Layers(base, d->LookUp("Locked")), "[Shown]");
  EXPECT_EQ(Layers(base, d->LookUp("RBGroups")), "[[Shown Hidden]]");
  EXPECT_EQ(Layers(base, d->LookUp("Order")), "[[(Layers) Shown Hidden]]");
  auto* configs = static_cast<TgtPDArray*>(oc->LookUp("Configs"));
  ASSERT_TRUE(configs && configs->IsArray() && configs->GetLength() == 1);
  EXPECT_EQ(OnGroups(base, *oc, *DictOf(configs->Get(0))), "Hidden");
  EXPECT_TRUE(EveryReferenceListed(*oc));

  // Page 2 copied next joins the same label: one entry, not two.
  extract.tree->InsertPages(1, source.tree.get(), 2, 1, 2);
  source.tree->OldObjNumberMappingList().Clear();
  EXPECT_EQ(Layers(base, d->LookUp("Order")), "[[(Layers) Shown Hidden Other]]");
  EXPECT_EQ(OnGroups(base, *oc, *d), "Shown Other");
  Save(extract, dir / "extract.pdf");
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quote(dir / "extract.pdf") + " >/dev/null"), 0);
  EXPECT_EQ(Text(dir / "extract.pdf", 1, 2), sourceText);

  // Into a document with a group of its own and every group off by
  // default: the copied groups keep their states; a second source's groups
  // come beside the first's.
  testsupport::WriteFile(dir / "own.pdf", pagefixture::MakePdf({
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R] /D << /BaseState /OFF /ON [4 0 R]"
      " /Order [4 0 R] >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>",
      "<< /Type /OCG /Name (Own) >>"}));
  // The sources outlive the document that shares their streams.
  Doc again(LayeredDocument(""));
  Doc other(LayeredDocument("2"));
  Doc merged(testsupport::ReadFile(dir / "own.pdf"));
  merged.tree->InsertPages(1, again.tree.get(), 1, 1, 2);
  merged.tree->InsertPages(2, again.tree.get(), 2, 1, 2);
  merged.tree->InsertPages(3, other.tree.get(), 1, 1, 2);
  base = merged.doc.BaseDoc();
  oc = DictOf(base->GetDocRoot()->LookUp("OCProperties"));
  d = DictOf(oc->LookUp("D"));
  EXPECT_EQ(OnGroups(base, *oc, *d), "Own Shown Other Shown2");
  EXPECT_EQ(Layers(base, d->LookUp("Order")),
            "[Own [(Layers) Shown Hidden Other] [(Layers) Shown2 Hidden2]]");
  EXPECT_EQ(Layers(base, d->LookUp("RBGroups")), "[[Shown Hidden] [Shown2 Hidden2]]");
  EXPECT_TRUE(EveryReferenceListed(*oc));
  Save(merged, dir / "merged.pdf");
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quote(dir / "merged.pdf") + " >/dev/null"), 0);
  EXPECT_EQ(Text(dir / "merged.pdf", 2, 3), sourceText);
  EXPECT_EQ(Text(dir / "merged.pdf", 4, 4), Text(dir / "in.pdf", 1, 1));
}

// The RGB pixels of page `page` at 72 dpi: width, height and samples.
struct Raster {
  int width = 0, height = 0;
  std::string rgb;
  // "r", "b" or "w" for the pixel at x, y counted from the top left.
  char At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    const auto r = static_cast<uint8_t>(rgb[i]), b = static_cast<uint8_t>(rgb[i + 2]);
    if (r > 200 && b < 50) return 'r';
    if (b > 200 && r < 50) return 'b';
    return r > 200 && b > 200 ? 'w' : '?';
  }
};

Raster Render(const fs::path& pdf, int page) {
  const fs::path stem = pdf.parent_path() / ("page" + std::to_string(page));
  testsupport::RunTool("timeout 30 pdftoppm -r 72 -singlefile -f " + std::to_string(page) + " -l " +
                       std::to_string(page) + " " + Quote(pdf) + " " + Quote(stem));
  Raster r;
  const std::string ppm = testsupport::ReadFile(stem.string() + ".ppm");
  int maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxval, &used) != 3) return r;
  r.rgb = ppm.substr(static_cast<size_t>(used) + 1);
  return r;
}

// Page 1 draws a blue square at 10..60, page 2 a red one at 20..70; page 1
// is `toWidth` points wide, page 2 612; both 792 high.
std::string TwoSquares(int toWidth) {
  return pagefixture::MakePdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(toWidth) + " 792] /Contents 5 0 R >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>",
       pagefixture::Stream("", "0 0 1 rg 10 10 50 50 re f"), pagefixture::Stream("", "1 0 0 rg 20 20 50 50 re f")});
}

TEST(PageStitchSave, SideBySideDrawsTheSecondPage612PointsToTheRight) {
  if (!Tools()) GTEST_SKIP() << "no qpdf or poppler";
  const fs::path dir = testsupport::MakeTempDir();
  Doc d(TwoSquares(612));
  d.tree->StitchPagesSideBySide(1, 2);
  Save(d, dir / "side.pdf");
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quote(dir / "side.pdf") + " >/dev/null"), 0);
  EXPECT_EQ(qpdfjudge::Capture("timeout 20 qpdf --show-npages " + Quote(dir / "side.pdf")), "2\n");
  const Raster r = Render(dir / "side.pdf", 1);
  ASSERT_EQ(r.width, 1224);
  ASSERT_EQ(r.height, 792);
  const int y = 792 - 40;  // 40 points up from the bottom
  EXPECT_EQ(r.At(15, y), 'b');
  EXPECT_EQ(r.At(65, y), 'w');
  EXPECT_EQ(r.At(612 + 15, y), 'w');
  EXPECT_EQ(r.At(612 + 25, y), 'r');
  EXPECT_EQ(r.At(612 + 65, y), 'r');
  EXPECT_EQ(r.At(612 + 75, y), 'w');
}

TEST(PageStitchSave, OverlayWidensTheNarrowPageAndPaintsTheFromPageLast) {
  if (!Tools()) GTEST_SKIP() << "no qpdf or poppler";
  const fs::path dir = testsupport::MakeTempDir();
  Doc d(TwoSquares(400));
  d.tree->StitchPages(1, 2);
  Save(d, dir / "over.pdf");
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quote(dir / "over.pdf") + " >/dev/null"), 0);
  const Raster r = Render(dir / "over.pdf", 1);
  ASSERT_EQ(r.width, 612);
  const int y = 792 - 40;
  EXPECT_EQ(r.At(15, y), 'b');
  EXPECT_EQ(r.At(40, y), 'r');  // both squares: the from-page's on top
  EXPECT_EQ(r.At(65, y), 'r');
  EXPECT_EQ(qpdfjudge::Capture("timeout 20 qpdf --show-npages " + Quote(dir / "over.pdf")), "2\n");
}

}  // namespace
