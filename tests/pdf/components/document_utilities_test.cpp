// The component's document and page actions, blank pages, stitching,
// attachments, fonts, FDF export and named destinations, judged by qpdf and
// poppler on the saved files.
#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

#include "pdf/components/pdf_document.h"
#include "pdf/core/catalog.h"
#include "pdf/core/containers.h"
#include "pdf/pages/page.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/fixtures.h"

namespace {

using namespace componenttest;
using namespace pdf;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

std::string EmbeddedFile(const std::string& data) {
  return "<< /Type /EmbeddedFile /Length " + std::to_string(data.size()) + " >> stream\n" + data + "\nendstream";
}

// A file attachment annotation (object n) with its file specification and
// data in objects n + 1 and n + 2.
std::string Attachment(int n, const std::string& name, const std::string& data) {
  const std::string fs = std::to_string(n + 1), ef = std::to_string(n + 2);
  return std::to_string(n) + " 0 obj << /Type /Annot /Subtype /FileAttachment /Rect [10 10 30 30] /FS " + fs +
         " 0 R >> endobj\n" + fs + " 0 obj << /Type /Filespec /F (" + name + ") /EF << /F " + ef +
         " 0 R >> >> endobj\n" + ef + " 0 obj " + EmbeddedFile(data) + " endobj\n";
}

// Three pages of 300 x 200 with a line of text each. Page 1 holds a text
// annotation, a widget and a polygon and uses a non-embedded TrueType
// Arial; pages 2 and 3 each hold an attachment named by Names (page 2 all
// but the last, page 3 the last). The name tree has the embedded file
// e.txt; /Dests names chapter1 and intro.
fs::path Fixture(const fs::path& dir, const std::vector<std::string>& Names = {"a.txt", "a.txt"}) {
  std::string raw =
      "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [21 0 R] >> /Names << "
      "/EmbeddedFiles << /Names [(e.txt) 30 0 R] >> "
      "/Dests << /Names [(chapter1) [3 0 R /XYZ 0 200 0] (intro) [4 0 R /Fit]] >> >> >> endobj\n"
      "2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >> endobj\n";
  std::string page2, page3;
  int next = 40;
  for (size_t i = 0; i < Names.size(); ++i, next += 3) {
    (i + 1 == Names.size() ? page3 : page2) += std::to_string(next) + " 0 R ";
    raw += Attachment(next, Names[i], i == 0 ? "first a" : i == 1 ? "second a" : "more " + std::to_string(i));
  }
  const std::string annots[3] = {"20 0 R 21 0 R 22 0 R", page2, page3};
  for (int i = 0; i < 3; ++i)
    raw += std::to_string(i + 3) + " 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents " +
           std::to_string(i + 6) + " 0 R /Resources << /Font << /F1 9 0 R >> >> /Annots [" + annots[i] +
           "] >> endobj\n";
  for (int i = 0; i < 3; ++i) {
    // Each page's line at its own height, so stitched pages keep both apart.
    const std::string text = "BT /F1 18 Tf 20 " + std::to_string(40 + 40 * i) + " Td (Page number " +
                             std::to_string(i + 1) + " here) Tj ET";
    raw += std::to_string(i + 6) + " 0 obj << /Length " + std::to_string(text.size()) + " >> stream\n" + text +
           "\nendstream endobj\n";
  }
  raw += "9 0 obj << /Type /Font /Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding "
         "/FontDescriptor 10 0 R >> endobj\n"
         "10 0 obj << /Type /FontDescriptor /FontName /Arial /Flags 32 /FontBBox [-665 -325 2000 1006] "
         "/ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 >> endobj\n"
         "20 0 obj << /Type /Annot /Subtype /Text /Rect [10 150 30 170] /Contents (note) >> endobj\n"
         "21 0 obj << /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [50 150 150 170] /P 3 0 R >> endobj\n"
         "22 0 obj << /Type /Annot /Subtype /Polygon /Rect [10 10 60 60] /Vertices [10 10 60 10 35 60] >> endobj\n"
         "30 0 obj << /Type /Filespec /F (e.txt) /EF << /F 31 0 R >> >> endobj\n"
         "31 0 obj " + EmbeddedFile("embedded bytes") + " endobj\n"
         "trailer << /Root 1 0 R /Size " + std::to_string(next) + " >>\n%%EOF\n";
  testsupport::WriteFile(dir / "fixture.raw", raw);
  const fs::path out = dir / "fixture.pdf";
  testsupport::RunProgram({"qpdf", (dir / "fixture.raw").string(), out.string()}, 60);
  return out;
}

bool QpdfClean(const fs::path& f) { return testsupport::RunProgram({"qpdf", "--check", f.string()}, 60).code == 0; }

std::vector<std::string> Names(const rtl::StringList& List) {
  std::vector<std::string> out;
  for (int i = 0; i < List.Count(); ++i) out.push_back(rtl::ToUtf8(List[i]));
  return out;
}

class DocumentUtilities : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::MakeTempDir("docutil");
    source = Fixture(dir);
    sourceBytes = testsupport::ReadFile(source);
  }
  // The file the component reads is never written.
  void TearDown() override { EXPECT_EQ(testsupport::ReadFile(source), sourceBytes); }
  // Saves the component and reopens the result for reading.
  fs::path SaveAndCheck(TgtPDFDocument& Doc, const std::string& Name) {
    const fs::path out = dir / Name;
    Doc.SaveToFile(U(out), false, false);
    EXPECT_TRUE(QpdfClean(out)) << Name;
    return out;
  }
  fs::path dir, source;
  std::string sourceBytes;
};

TEST_F(DocumentUtilities, DocumentAndPageActions) {
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(source), u""));
  TgtPDFGoToAction go(2, dtXYZ, 0, 0, 100);
  TgtPDFJavaScriptAction js;
  js.SetJavaScript(u"app.alert('saving');");
  TgtPDFDocumentLevelAction open;
  open.OpenAction = &go;
  open.AdditionalAction = &js;
  open.TriggerType = aatBeforeDocSave;
  doc.AddDocumentLevelAction(open);

  // Only JavaScript belongs to the other document triggers.
  TgtPDFURIAction uri(u"https://example.org/");
  TgtPDFDocumentLevelAction wrong;
  wrong.AdditionalAction = &uri;
  wrong.TriggerType = aatBeforeDocSave;
  try {
    doc.AddDocumentLevelAction(wrong);
    ADD_FAILURE() << "a URI action for a save trigger";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(rtl::ToUtf8(e.Message()), "Java Script Action required");
  }

  TgtPDFPageLevelAction close;
  close.AdditionalAction = &js;
  close.TriggerType = aatAfterPageClose;
  doc.AddPageLevelAction(close, 2);
  doc.AddPageLevelAction(close, 9);  // no such page: nothing
  doc.RemoveExistingDocActions(aatBeforeDocOpen);
  const fs::path out = SaveAndCheck(doc, "actions.pdf");

  TgtPDFDocument back;
  ASSERT_TRUE(back.LoadFromFile(U(out), u""));
  TgtPDDictionary* catalog = back.PDDoc()->Catalog()->Dictionary();
  auto* openAction = dynamic_cast<TgtPDDictionary*>(catalog->LookUp("OpenAction"));
  ASSERT_NE(openAction, nullptr) << "removing the open trigger leaves /OpenAction";
  auto* dest = dynamic_cast<TgtPDArray*>(openAction->LookUp("D"));
  ASSERT_NE(dest, nullptr);
  EXPECT_EQ(back.PDDoc()->GetPageByIndRef(dest->Get(0)), back.PDDoc()->GetPage(2));
  auto* aa = dynamic_cast<TgtPDDictionary*>(catalog->LookUp("AA"));
  ASSERT_NE(aa, nullptr);
  EXPECT_NE(aa->LookUp("WS"), nullptr);
  auto* pageAA = dynamic_cast<TgtPDDictionary*>(back.PDDoc()->GetPage(2)->Dictionary()->LookUp("AA"));
  ASSERT_NE(pageAA, nullptr);
  EXPECT_NE(pageAA->LookUp("C"), nullptr);
  EXPECT_EQ(back.PDDoc()->GetPage(3)->Dictionary()->LookUp("AA"), nullptr);

  // Removal of the save trigger and of the page's close action.
  back.RemoveExistingDocActions(aatBeforeDocSave);
  back.RemoveExistingPageActions(2, aatAfterPageClose);
  const fs::path removed = SaveAndCheck(back, "removed.pdf");
  TgtPDFDocument again;
  ASSERT_TRUE(again.LoadFromFile(U(removed), u""));
  catalog = again.PDDoc()->Catalog()->Dictionary();
  aa = dynamic_cast<TgtPDDictionary*>(catalog->LookUp("AA"));
  EXPECT_TRUE(!aa || !aa->LookUp("WS"));
  EXPECT_NE(catalog->LookUp("OpenAction"), nullptr);
  pageAA = dynamic_cast<TgtPDDictionary*>(again.PDDoc()->GetPage(2)->Dictionary()->LookUp("AA"));
  EXPECT_TRUE(!pageAA || !pageAA->LookUp("C"));
}

TEST_F(DocumentUtilities, BlankPages) {
  {
    TgtPDFDocument empty;
    empty.SetMeasurementUnit(muPoints);
    empty.InsertBlankPageAt(1, 595, 842);
    ASSERT_TRUE(empty.IsLoaded());
    EXPECT_EQ(empty.PageCount(), 1);
    const fs::path out = SaveAndCheck(empty, "blank.pdf");
    const std::string info = testsupport::RunProgram({"pdfinfo", out.string()}, 60).out;
    EXPECT_NE(info.find("Page size:       595 x 842 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  }
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(source), u""));
  doc.SetMeasurementUnit(muPixels);
  for (int32_t outside : {0, 5, -1}) doc.InsertBlankPageAt(outside, 96, 96);
  EXPECT_EQ(doc.PageCount(), 3);
  doc.InsertBlankPageAt(2, 400, 200);  // 300 x 150 points
  EXPECT_EQ(doc.PageCount(), 4);
  const fs::path out = SaveAndCheck(doc, "inserted.pdf");
  const std::string info = testsupport::RunProgram({"pdfinfo", "-f", "2", "-l", "3", out.string()}, 60).out;
  EXPECT_NE(info.find("Page    2 size:  300 x 150 pts"), std::string::npos) << info;
  const std::string page2 = testsupport::RunProgram({"pdftotext", "-f", "2", "-l", "2", out.string(), "-"}, 60).out;
  EXPECT_EQ(page2.find("Page number"), std::string::npos) << page2;
}

TEST_F(DocumentUtilities, StitchKeepsBothContents) {
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(source), u""));
  doc.Stitch(1, 2);
  const fs::path out = SaveAndCheck(doc, "stitched.pdf");
  const std::string page1 = testsupport::RunProgram({"pdftotext", "-f", "1", "-l", "1", out.string(), "-"}, 60).out;
  EXPECT_NE(page1.find("Page number 1"), std::string::npos) << page1;
  EXPECT_NE(page1.find("Page number 2"), std::string::npos) << page1;
}

TEST_F(DocumentUtilities, AttachmentsIntoFolderAndStream) {
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(source), u""));
  auto names = doc.GetEmbeddedFileNames();
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(Names(*names), std::vector<std::string>{"e.txt"});

  const fs::path folder = dir / "out";
  fs::create_directories(folder);
  testsupport::WriteFile(folder / "a.txt", "already here");
  testsupport::WriteFile(folder / "a_Copy1.txt", "an earlier copy");
  std::vector<std::string> asked;
  doc.OnAttachmentNameChange = [&](TgtExPDFDocument*, const std::u16string& Name, std::u16string&) {
    asked.push_back(rtl::ToUtf8(Name));
  };
  doc.SaveFileAttachmentTo(U(folder));
  EXPECT_EQ(asked, (std::vector<std::string>{"a.txt", "a.txt"}));
  EXPECT_EQ(testsupport::ReadFile(folder / "a.txt"), "already here");
  // A copy name already taken is passed over, never written over.
  EXPECT_EQ(testsupport::ReadFile(folder / "a_Copy1.txt"), "an earlier copy");
  EXPECT_EQ(testsupport::ReadFile(folder / "a_Copy2.txt"), "first a");
  EXPECT_EQ(testsupport::ReadFile(folder / "a_Copy3.txt"), "second a");
  EXPECT_EQ(testsupport::ReadFile(folder / "e.txt"), "embedded bytes");

  rtl::MemoryStream all;
  doc.SaveFileAttachmentTo(all);
  all.SetPosition(0);
  EXPECT_EQ(all.ReadAll(), "embedded bytesfirst asecond a");
  EXPECT_EQ(asked.size(), 4u);

  // The handler's name serves the folder form.
  const fs::path renamed = dir / "renamed";
  fs::create_directories(renamed);
  int n = 0;
  doc.OnAttachmentNameChange = [&](TgtExPDFDocument*, const std::u16string&, std::u16string& New) {
    New = u"r" + rtl::FromUtf8(std::to_string(++n)) + u".bin";
  };
  doc.SaveFileAttachmentTo(U(renamed));
  EXPECT_EQ(testsupport::ReadFile(renamed / "r1.bin"), "first a");
  EXPECT_EQ(testsupport::ReadFile(renamed / "r2.bin"), "second a");
}

TEST_F(DocumentUtilities, HostileAttachmentNamesStayInTheFolder) {
  const fs::path hostileDir = dir / "hostile";
  fs::create_directories(hostileDir);
  const fs::path file = Fixture(hostileDir, {"../x", "/etc/x", "a\\\\..\\\\x", ".."});
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(file), u""));
  const fs::path folder = hostileDir / "out";
  fs::create_directories(folder);
  doc.SaveFileAttachmentTo(U(folder));
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(folder)) written.insert(entry.path().filename().string());
  EXPECT_EQ(written, (std::set<std::string>{"e.txt", "x", "x_Copy1", "x_Copy2", "1"}));
  EXPECT_FALSE(fs::exists(hostileDir / "x"));
  EXPECT_EQ(testsupport::ReadFile(folder / "x"), "first a");
  EXPECT_EQ(testsupport::ReadFile(folder / "1"), "more 3");
}

TEST_F(DocumentUtilities, FontsDestinationsAndFdf) {
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(source), u""));
  TgtPDFFontList* fonts = doc.GetFontList();
  ASSERT_NE(fonts, nullptr);
  ASSERT_FALSE(fonts->empty());
  const std::string listed = testsupport::RunProgram({"pdffonts", source.string()}, 60).out;
  for (const auto& font : *fonts) {
    EXPECT_NE(listed.find(rtl::ToUtf8(font->BaseFont())), std::string::npos) << listed;
    EXPECT_EQ(rtl::ToUtf8(font->FontType()), "TrueType");
    EXPECT_EQ(font->EmbeddingType(), etNone);
  }
  // Kept: the page form after the document form gives the same list.
  EXPECT_EQ(doc.GetFontList(2), fonts);

  auto dests = doc.GetNamedDestinations();
  EXPECT_EQ(Names(*dests), (std::vector<std::string>{"chapter1", "intro"}));

  const fs::path fdf = dir / "data.fdf";
  doc.ExportFDFDataTo(U(fdf));
  EXPECT_EQ(testsupport::ReadFile(fdf).rfind("%FDF", 0), 0u);

  doc.EmbedUsedTrueTypeFonts();
  const fs::path out = SaveAndCheck(doc, "embedded.pdf");
  const std::string after = testsupport::RunProgram({"pdffonts", out.string()}, 60).out;
  EXPECT_NE(after.find("TrueType"), std::string::npos) << after;
  EXPECT_NE(after.find("WinAnsi          yes"), std::string::npos) << after;

  // Another document drops the list made from the first.
  TgtPDFDocument other;
  ASSERT_TRUE(other.LoadFromFile(U(source), u""));
  other.GetFontList();
  other.Reset();
  EXPECT_EQ(other.GetFontList(), nullptr);
}

TEST_F(DocumentUtilities, WithoutDocumentOrWithDamagedFile) {
  TgtPDFDocument doc;
  EXPECT_EQ(doc.GetEmbeddedFileNames(), nullptr);
  EXPECT_EQ(doc.GetFontList(), nullptr);
  EXPECT_EQ(doc.GetFontList(1), nullptr);
  EXPECT_EQ(doc.GetNamedDestinations()->Count(), 0);
  TgtPDFPageLevelAction none;
  doc.AddPageLevelAction(none, 1);
  doc.Stitch(1, 2);
  doc.SaveFileAttachmentTo(U(dir));
  EXPECT_FALSE(doc.IsLoaded());

  const fs::path damaged = dir / "damaged.pdf";
  testsupport::WriteFile(damaged, "%PDF-1.4\nnothing here but words\n");
  try {
    doc.LoadFromFile(U(damaged), u"");
    ADD_FAILURE() << "a damaged file opened";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(rtl::ToUtf8(e.Message()), "Invalid PDF Document");
  }
}

TEST_F(DocumentUtilities, AnnotationListSkipsWidgets) {
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(source), u""));
  auto first = doc.GetAnnotations(1);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->size(), 2u);
  EXPECT_NE(dynamic_cast<TgtPDFTextAnnotation*>((*first)[0].get()), nullptr);
  EXPECT_EQ((*first)[0]->Contents(), u"note");
  EXPECT_TRUE(typeid(*(*first)[1]) == typeid(TgtPDFAnnotation));
  EXPECT_EQ((*first)[1]->AnnotType(), annotPolygon);
  auto second = doc.GetAnnotations(2);
  ASSERT_EQ(second->size(), 1u);
  auto* attachment = dynamic_cast<TgtPDFFileAttachment*>((*second)[0].get());
  ASSERT_NE(attachment, nullptr);
  EXPECT_EQ(attachment->FileName(), u"a.txt");
  rtl::MemoryStream bytes;
  attachment->SaveToStream(bytes);
  bytes.SetPosition(0);
  EXPECT_EQ(bytes.ReadAll(), "first a");
  for (int32_t outside : {0, 4, -2}) EXPECT_EQ(doc.GetAnnotations(outside), nullptr) << outside;
}

TEST_F(DocumentUtilities, InsertAndRemoveAnnotations) {
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(source), u""));
  doc.SetMeasurementUnit(muPixels);

  TgtPDFSquareAnnotation square;
  square.SetRectLeft(96);
  square.SetRectTop(96);
  square.SetRectRight(192);
  square.SetRectBottom(144);
  EXPECT_EQ(square.RectLeft(), 96);  // the caller's numbers until inserted
  doc.InsertAnnotation(square, 3);
  EXPECT_DOUBLE_EQ(square.PDAnnot()->Rect()->Left(), 72);
  EXPECT_DOUBLE_EQ(square.RectLeft(), TgtCustomPDFDocument::FromPoints(muPixels, 72));

  TgtPDFGoToAction go(2, dtXYZ, 0, 0, 100);
  TgtPDFLinkAnnotation link;
  link.SetBounds(0, 0, 0, 0);
  link.SetRectRight(50);
  link.SetRectBottom(20);
  link.SetAction(&go);
  doc.InsertAnnotation(link, 3);

  TgtPDFTextAnnotation text;
  text.SetRectRight(20);
  text.SetRectBottom(20);
  text.SetAnnotationFlag(annotPrint);
  text.SetAnnotationFlag(annotHidden);
  EXPECT_EQ(text.AnnotationFlag(), annotHidden);
  doc.InsertAnnotation(text, 3);

  const fs::path data = dir / "known.bin";
  testsupport::WriteFile(data, std::string("known\0bytes", 11));
  TgtPDFFileAttachment file;
  file.SetRectRight(20);
  file.SetRectBottom(20);
  file.SetFileName(U(data));
  file.SetIconColor(0x0000FF);
  EXPECT_EQ(file.IconColor(), 0x0000FF);
  doc.InsertFileAttachment(file, 3);

  TgtPDFAnnotation plain;
  doc.InsertAnnotation(plain, 3);
  doc.InsertAnnotation(square, 9);  // no such page: nothing
  EXPECT_EQ(doc.GetAnnotations(3)->size(), 5u);  // the attachment there and four new

  doc.RemoveAnnotation(1, 0);
  doc.RemoveAnnotation(1, 7);  // outside the list: nothing
  const fs::path out = SaveAndCheck(doc, "annotated.pdf");

  TgtPDFDocument back;
  ASSERT_TRUE(back.LoadFromFile(U(out), u""));
  auto first = back.GetAnnotations(1);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ((*first)[0]->AnnotType(), annotPolygon);
  auto third = back.GetAnnotations(3);
  ASSERT_EQ(third->size(), 5u);
  EXPECT_DOUBLE_EQ((*third)[1]->PDAnnot()->Rect()->Left(), 72);
  auto* linkBack = dynamic_cast<TgtPDFLinkAnnotation*>((*third)[2].get());
  ASSERT_NE(linkBack, nullptr);
  ASSERT_NE(linkBack->Destination(), nullptr);
  EXPECT_EQ(linkBack->Destination()->PageNo(), 2);
  auto* textBack = dynamic_cast<TgtPDFTextAnnotation*>((*third)[3].get());
  ASSERT_NE(textBack, nullptr);
  EXPECT_EQ(textBack->AnnotationFlag(), annotHidden);
  auto* fileBack = dynamic_cast<TgtPDFFileAttachment*>((*third)[4].get());
  ASSERT_NE(fileBack, nullptr);
  EXPECT_EQ(fileBack->IconColor(), 0x0000FF);

  // poppler finds the new attachment and gives its bytes back.
  const std::string listed = testsupport::RunProgram({"pdfdetach", "-list", out.string()}, 60).out;
  const size_t at = listed.find(": known.bin");
  ASSERT_NE(at, std::string::npos) << listed;
  const std::string number = listed.substr(listed.rfind('\n', at) + 1, at - listed.rfind('\n', at) - 1);
  const fs::path saved = dir / "detached.bin";
  testsupport::RunProgram({"pdfdetach", "-save", number, "-o", saved.string(), out.string()}, 60);
  EXPECT_EQ(testsupport::ReadFile(saved), std::string("known\0bytes", 11));
}

// A free text's font reaches the core font and, through the insertion, the
// written text style.
TEST_F(DocumentUtilities, FreeTextFontIsWrittenAsItsStyle) {
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(source), u""));
  TgtPDFFreeTextAnnotation text;
  text.SetRectRight(100);
  text.SetRectBottom(40);
  graphics::Font font;
  font.SetName(u"Courier New");
  font.SetSize(14);
  font.SetStyle(graphics::FontStyle::fsBold);
  font.SetColor(0x0000FF);  // red
  text.SetFreeTextFont(font);
  const graphics::Font back = text.FreeTextFont();
  EXPECT_EQ(back.Name(), u"Courier New");
  EXPECT_EQ(back.Size(), 14);
  EXPECT_EQ(back.Style(), graphics::FontStyles(graphics::FontStyle::fsBold));
  EXPECT_EQ(back.GetColor(), 0x0000FFu);
  doc.InsertAnnotation(text, 2);
  auto list = doc.GetAnnotations(2);
  ASSERT_FALSE(list->empty());
  const auto* dict = static_cast<const TgtPDDictionary*>(list->back()->PDAnnot()->BaseObject());
  const TgtPDBaseObject* ds = dict ? dict->LookUp("DS") : nullptr;
  ASSERT_TRUE(ds && ds->IsString());
  const std::string style = static_cast<const TgtPDString*>(ds)->GetString();
  EXPECT_NE(style.find("normal bold 14pt Courier New;"), std::string::npos) << style;
  EXPECT_NE(style.find("color:#FF0000"), std::string::npos) << style;
  SaveAndCheck(doc, "freetext.pdf");
}

}  // namespace
