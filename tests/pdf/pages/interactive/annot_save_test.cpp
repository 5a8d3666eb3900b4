// Annotations saved and read back by the outside tools: qpdf checks a page
// with one annotation of each kind, pdftoppm shows the drawn appearances,
// pdfdetach lists the shared attachment and gives its bytes back.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rtl/unicode.h"
#include "tests/pdf/pages/interactive/annot_fixture.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace annotfixture;

// Red pixels of an RGB rendering of the rectangle (72 dpi, points).
int RedPixels(const fs::path& pdf, int x, int y, int w, int h) {
  const testsupport::ProgramRun r =
      testsupport::RunProgram({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-x", std::to_string(x), "-y",
                               std::to_string(y), "-W", std::to_string(w), "-H", std::to_string(h), pdf.string()},
                              30);
  size_t at = 0;
  for (int lines = 0; lines < 3 && at != std::string::npos; ++lines) at = r.out.find('\n', at) + 1;
  int red = 0;
  for (size_t i = at; i + 2 < r.out.size(); i += 3)
    red += static_cast<uint8_t>(r.out[i]) > 200 && static_cast<uint8_t>(r.out[i + 1]) < 80;
  return red;
}

void Save(TgtPDDocument& doc, const fs::path& out) {
  TgtPDSaveFlags flags;
  flags.Full = true;
  doc.SaveDocument(rtl::FromUtf8(out.string()), flags);
}

TEST(AnnotSave, EveryKindChecksAndDraws) {
  const fs::path dir = testsupport::MakeTempDir("annots");
  const fs::path attached = dir / "note.txt";
  const std::string bytes = "attached bytes\n\x01\x02";
  testsupport::WriteFile(attached, bytes);
  const fs::path out = dir / "kinds.pdf";
  {
    FormDoc d(TwoPages());
    TgtPDPage& page = d.Page(1);
    TgtPDFileAttachmentAnnot file, again;
    for (TgtPDFileAttachmentAnnot* f : {&file, &again}) {
      Placed(*f, 500, 20, 520, 40).SetFileName(rtl::FromUtf8(attached.string()));
      f->SetAuthor(u"me");
    }
    TgtPDLineAnnot line;
    Placed(line, 300, 100, 400, 200);
    TgtPDCircleAnnot circle;
    TgtPDSquareAnnot square;
    Placed(square, 100, 100, 200, 150).SetBorderStyle(absDashed);
    TgtPDCaretAnnot caret;
    TgtPDPolyLineAnnot polyline;
    polyline.SetVertices(u"10,700,20,710");
    TgtPDPolygonAnnot polygon;
    polygon.SetVertices(u"30,700,40,710,50,700");
    TgtPDLinkAnnot link;
    TgtPDRubberStampAnnot stamp;
    TgtPDInkAnnot ink;
    ink.SetInkList(u"60,700,70,710");
    TgtPDTextAnnot note;
    TgtPDFreeTextAnnot free;
    free.Font()->SetName("Arial");
    free.Font()->SetSize(10);
    TgtPDMarkUpAnnot mark(maHighlight);
    mark.SetQuadPoints(80, 700, 90, 700, 80, 710, 90, 710);
    page.InsertAnnotation(file);
    page.InsertAnnotation(line);
    int y = 600;
    for (TgtPDAnnot* a : std::initializer_list<TgtPDAnnot*>{&circle, &caret, &polyline, &polygon, &link, &stamp, &ink,
                                                            &note, &free, &mark}) {
      Placed(*a, 20, y, 60, y + 20);
      page.InsertAnnotation(*a);
      y += 10;
    }
    page.InsertAnnotation(square);
    d.Page(2).InsertAnnotation(again);
    EXPECT_EQ(A(page.Dictionary()->LookUp("Annots"))->GetLength(), 13);
    Save(d.doc, out);
  }
  const testsupport::ProgramRun check =
      testsupport::RunProgram({"qpdf", "--check", out.string()}, 30, testsupport::Stderr::Merge);
  EXPECT_EQ(check.code, 0) << check.out;
  // The square's border (left edge) and the line's diagonal, in red.
  EXPECT_GT(RedPixels(out, 99, 100, 4, 50), 10);
  EXPECT_GT(RedPixels(out, 340, 130, 20, 20), 5);
  EXPECT_EQ(RedPixels(out, 250, 300, 20, 20), 0);

  // The two attachments are one embedded file.
  const testsupport::ProgramRun list = testsupport::RunProgram({"pdfdetach", "-list", out.string()}, 30);
  EXPECT_NE(list.out.find("note.txt"), std::string::npos) << list.out;
  const fs::path saved = dir / "saved.bin";
  const testsupport::ProgramRun save =
      testsupport::RunProgram({"pdfdetach", "-save", "1", "-o", saved.string(), out.string()}, 30);
  EXPECT_EQ(save.code, 0);
  EXPECT_EQ(testsupport::ReadFile(saved), bytes);
}

}  // namespace
