// Annotations written onto a page, listed and removed: the entries of each
// kind, the appearance content, /Annots in its three shapes, removal by
// index and by object, attachments sharing one embedded file.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <locale>

#include "pdf/core/gt_methods.h"
#include "platform/graphics/color.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/pages/interactive/annot_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace annotfixture;

// A "," decimal locale for the life of the object, where the system has one.
struct CommaLocale {
  std::string old = std::setlocale(LC_ALL, nullptr);
  std::locale oldGlobal;
  CommaLocale() {
    if (std::setlocale(LC_ALL, "de_DE.utf8")) {
      try {
        oldGlobal = std::locale::global(std::locale("de_DE.utf8"));
      } catch (const std::exception&) {
      }
    }
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, old.c_str());
    std::locale::global(oldGlobal);
  }
};

TEST(PageAnnots, DashedSquareOnAPageWithoutAnnots) {
  CommaLocale comma;
  FormDoc d(TwoPages());
  TgtPDPage& page = d.Page(1);
  EXPECT_EQ(page.GetAnnots(), nullptr);
  TgtPDSquareAnnot sq;
  Placed(sq, 100, 100, 200, 150).SetBorderStyle(absDashed);
  page.InsertAnnotation(sq);

  ASSERT_NE(page.GetAnnots(), nullptr);
  EXPECT_EQ(page.GetAnnots()->Count(), 1);
  EXPECT_EQ(A(page.Dictionary()->LookUp("Annots"))->GetLength(), 1);
  TgtPDDictionary* a = LastAnnot(d, page);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(page.GetAnnots()->Get(0)->BaseObject(), a);
  EXPECT_EQ(NameOf(a->LookUp("Subtype")), "Square");
  EXPECT_EQ(KeyCount(*a, "CA"), 1);
  EXPECT_EQ(Numbers(a->LookUp("Rect")), (std::vector<double>{100, 692, 200, 642}));
  EXPECT_EQ(IntOf(a->LookUp("F")), 4);
  EXPECT_EQ(Numbers(D(a->LookUp("BS"))->LookUp("D")), (std::vector<double>{3, 2}));
  EXPECT_EQ(Text(a->LookUp("M")).rfind("D:", 0), 0u);

  const std::string content = AppearanceOf(a);
  EXPECT_EQ(content.rfind("2 w  [3 2] 0 d 1 0 0 RG ", 0), 0u) << content;
  EXPECT_NE(content.find("101 643 98 48 re B"), std::string::npos) << content;
  TgtPDDictionary* ap = StreamDict(D(a->LookUp("AP"))->LookUp("N"));
  EXPECT_EQ(Numbers(ap->LookUp("BBox")), (std::vector<double>{100, 642, 200, 692}));
  EXPECT_EQ(Numbers(ap->LookUp("Matrix")), (std::vector<double>{1, 0, 0, 1, -100, -642}));
}

// Appearance content and point lists of the other drawn kinds, on a
// page of height 792.
TEST(PageAnnots, ContentAndPointsByKind) {
  FormDoc d(TwoPages());
  TgtPDPage& page = d.Page(1);

  TgtPDLineAnnot line;
  Placed(line, 10, 20, 110, 70);
  line.SetTransparantInterior(true);
  page.InsertAnnotation(line);
  TgtPDDictionary* a = LastAnnot(d, page);
  EXPECT_EQ(AppearanceOf(a), "2 w 1 0 0 RG  1 g 12 770 m 108 724 l S \r\n");
  EXPECT_EQ(a->LookUp("IC"), nullptr);
  EXPECT_EQ(A(a->LookUp("LE"))->GetLength(), 2);

  TgtPDRubberStampAnnot stamp;
  Placed(stamp, 0, 0, 10.5, 10);
  page.InsertAnnotation(stamp);
  EXPECT_EQ(AppearanceOf(LastAnnot(d, page)),
            "2 w 1 0 0 RG 1 783 8.5 8 re S 1 783 m 9.5 791 l S 9.5 783  m 1 791 l S\r\n");

  TgtPDPolygonAnnot polygon;
  Placed(polygon, 0, 0, 100, 100);
  polygon.SetVertices(u"1,2,3.25,4,5,6");
  polygon.SetInteriorColor(Rgb(0, 0.5, 1));
  page.InsertAnnotation(polygon);
  a = LastAnnot(d, page);
  EXPECT_EQ(AppearanceOf(a), "2 w 1 0 0 RG 0 0.5 1 rg 1 790 m 3.25 788 l 5 786 l  h B ");
  EXPECT_EQ(Numbers(a->LookUp("Vertices")), (std::vector<double>{1, 790, 3.25, 788, 5, 786}));
  EXPECT_EQ(Numbers(a->LookUp("IC")), (std::vector<double>{0, 0.5, 1}));

  TgtPDInkAnnot ink;
  Placed(ink, 0, 0, 50, 50);
  ink.SetInkList(u"10,20,30,40");
  page.InsertAnnotation(ink);
  a = LastAnnot(d, page);
  TgtPDArray* inkList = A(a->LookUp("InkList"));
  ASSERT_NE(inkList, nullptr);
  EXPECT_EQ(inkList->GetLength(), 1);
  EXPECT_EQ(Numbers(inkList->Get(0)), (std::vector<double>{10, 772, 30, 752}));
  EXPECT_EQ(AppearanceOf(a), "\r\n");

  // A tiny value is written as a plain decimal, never with an exponent.
  TgtPDSquareAnnot tiny;
  Placed(tiny, 0, 0, 10, 10).SetBorderWidth(0.00001);
  page.InsertAnnotation(tiny);
  EXPECT_EQ(AppearanceOf(LastAnnot(d, page)).find('E'), std::string::npos);

  // A point text that is no number list fails before anything is made.
  const int32_t last = d.doc.LastObjectNumber();
  TgtPDInkAnnot bad;
  Placed(bad, 0, 0, 10, 10);
  bad.SetInkList(u"1,x");
  EXPECT_THROW(page.InsertAnnotation(bad), rtl::ConvertError);
  EXPECT_EQ(d.doc.LastObjectNumber(), last);
}

TEST(PageAnnots, KindEntriesEachKeyOnce) {
  FormDoc d(TwoPages());
  TgtPDPage& page = d.Page(1);
  TgtPDCircleAnnot circle;
  Placed(circle, 0, 0, 10, 10).SetIsCloudy(true);
  TgtPDCaretAnnot caret;
  Placed(caret, 0, 0, 10, 10).SetCaretSymbol(csNone);
  TgtPDTextAnnot note;
  Placed(note, 0, 0, 10, 10).SetOpen(true);
  TgtPDMarkUpAnnot strike(maStrikeOut);
  Placed(strike, 0, 0, 10, 10).SetQuadPoints(1, 2, 3, 4, 5, 6, 7, 8);
  TgtPDFreeTextAnnot free;
  Placed(free, 0, 0, 10, 10).SetTextAllign(ftCentered);
  free.Font()->SetName("Arial");
  free.Font()->SetSize(12);
  free.Font()->SetStyle(graphics::FontStyle::fsBold);
  free.Font()->SetColor(graphics::RGB(0x12, 0xAB, 0xEF));

  struct Case {
    TgtPDAnnot* annot;
    std::string subtype, key, value;
  } cases[] = {
      {&circle, "Circle", "BE", "C"},
      {&caret, "Caret", "Sy", "None"},
      {&note, "Text", "Open", "true"},
      {&strike, "StrikeOut", "QuadPoints", "1 790 3 788 5 786 7 784"},
      {&free, "FreeText", "DS", "font:normal bold 12pt Arial;text-align:center;color:#12ABEF"},
  };
  for (const Case& c : cases) {
    page.InsertAnnotation(*c.annot);
    TgtPDDictionary* a = LastAnnot(d, page);
    ASSERT_NE(a, nullptr) << c.subtype;
    EXPECT_EQ(NameOf(a->LookUp("Subtype")), c.subtype);
    for (int32_t i = 0; i < a->GetLength(); ++i)
      EXPECT_EQ(KeyCount(*a, a->GetKey(i)), 1) << c.subtype << " " << a->GetKey(i);
    TgtPDBaseObject* v = a->LookUp(c.key);
    ASSERT_NE(v, nullptr) << c.subtype;
    std::string text = v->IsDict()     ? NameOf(D(v)->LookUp("S"))
                       : v->IsString() ? Text(v)
                       : v->IsName()   ? NameOf(v)
                                       : SimpleText(*v);
    if (v->IsArray()) {
      text.clear();
      for (double n : Numbers(v)) text += (text.empty() ? "" : " ") + gtMethods::FloatToPDFStr(n);
    }
    EXPECT_EQ(text, c.value) << c.subtype;
  }
  EXPECT_EQ(page.GetAnnots()->Count(), 5);
}

// A system colour in the free-text style is the colour the desktop shows.
TEST(PageAnnots, FreeTextSystemColour) {
  TgtPDFreeTextAnnot free;
  free.Font()->SetName("Arial");
  free.Font()->SetSize(9);
  free.Font()->SetColor(0xFF000005);  // window background
  const std::string ds = annotwriter::FreeTextStyle(free);
  const graphics::Color rgb = graphics::ColorToRGB(0xFF000005);
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", graphics::GetRValue(rgb), graphics::GetGValue(rgb),
                graphics::GetBValue(rgb));
  EXPECT_EQ(ds, std::string("font:normal normal 9pt Arial;text-align:left;color:#") + hex);
}

TEST(PageAnnots, AnnotsArrayShapes) {
  // An /Annots that is no array becomes the first element of a new one.
  FormDoc d({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 4 0 R >>",
             "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>"});
  TgtPDPage& page = d.Page(1);
  TgtPDTextAnnot note;
  Placed(note, 0, 0, 10, 10);
  page.InsertAnnotation(note);
  TgtPDArray* annots = A(page.Dictionary()->LookUp("Annots"));
  ASSERT_NE(annots, nullptr);
  ASSERT_EQ(annots->GetLength(), 2);
  EXPECT_EQ(annots->GetRefObj(0)->GetObjNumber(), 4);
  // The list, built after the insertion, holds the old annotation too.
  EXPECT_EQ(page.GetAnnots()->Count(), 2);
}

TEST(PageAnnots, ListOnePerDictionaryAndRemoval) {
  FormDoc d({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R] >> >>",
             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 4 0 R 6 0 R 7 0 R 8 0 R] >>",
             "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>", "<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] >>",
             "<< /Type /Annot /Subtype /Circle /Rect [0 0 1 1] >>", "<< /FT /Btn /Ff 32768 /T (r) /Kids [8 0 R] >>",
             "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [0 0 1 1] >>"});
  TgtPDPage& page = d.Page(1);
  TgtPDPageAnnots* list = page.GetAnnots();
  ASSERT_NE(list, nullptr);
  // The repeated 4 0 R is listed once.
  ASSERT_GE(list->Count(), 3);
  EXPECT_EQ(list->Get(0)->BaseObject()->GetObjNumber(), 4);
  EXPECT_EQ(list->Get(1)->BaseObject()->GetObjNumber(), 5);
  EXPECT_EQ(list->Get(2)->BaseObject()->GetObjNumber(), 6);
  EXPECT_THROW(page.RemoveAnnot(list->Count()), rtl::ListError);
  EXPECT_THROW(page.RemoveAnnot(-1), rtl::ListError);

  TgtPDAnnot* kept = list->Get(1);
  page.RemoveAnnot(1);                               // the square
  EXPECT_EQ(kept->BaseObject()->GetObjNumber(), 5);  // still alive
  TgtPDArray* annots = A(page.Dictionary()->LookUp("Annots"));
  std::vector<int32_t> left;
  for (int32_t i = 0; i < annots->GetLength(); ++i) left.push_back(annots->GetRefObj(i)->GetObjNumber());
  EXPECT_EQ(left, (std::vector<int32_t>{4, 4, 6, 7, 8}));
  EXPECT_EQ(list->Get(1)->BaseObject()->GetObjNumber(), 6);

  // A field with kids: its widgets go first, then the field; /Fields stays.
  TgtPDDictionary* group = D(d.Obj(7));
  const int32_t at = list->IndexOf(group);
  if (at >= 0) {
    page.RemoveAnnot(*list->Get(at));
  } else {
    TgtPDTextAnnot byNumber(&d.doc, &page, group);
    page.RemoveAnnot(byNumber);
  }
  left.clear();
  for (int32_t i = 0; i < annots->GetLength(); ++i) left.push_back(annots->GetRefObj(i)->GetObjNumber());
  EXPECT_EQ(left, (std::vector<int32_t>{4, 4, 6}));
  EXPECT_EQ(A(D(d.Root()->LookUp("AcroForm"))->LookUp("Fields"))->GetLength(), 1);
}

TEST(PageAnnots, RemovingTheSecondOfThree) {
  FormDoc d(TwoPages());
  TgtPDPage& page = d.Page(1);
  TgtPDTextAnnot a1, a2, a3;
  for (TgtPDTextAnnot* a : {&a1, &a2, &a3}) page.InsertAnnotation(Placed(*a, 0, 0, 10, 10));
  TgtPDArray* annots = A(page.Dictionary()->LookUp("Annots"));
  const int32_t first = annots->GetRefObj(0)->GetObjNumber(), third = annots->GetRefObj(2)->GetObjNumber();
  page.RemoveAnnot(1);
  ASSERT_EQ(annots->GetLength(), 2);
  EXPECT_EQ(annots->GetRefObj(0)->GetObjNumber(), first);
  EXPECT_EQ(annots->GetRefObj(1)->GetObjNumber(), third);
  EXPECT_EQ(page.GetAnnots()->Count(), 2);
}

struct TempFile {
  fs::path path;
  explicit TempFile(const std::string& name, const std::string& bytes) : path(testsupport::TempDir() / name) {
    testsupport::WriteFile(path, bytes);
  }
};

TEST(PageAnnots, AttachmentsShareOneFileSpecification) {
  TempFile file("annot-attach.bin", std::string("\x00\x01 attached \xff", 14));
  FormDoc d(TwoPages());
  TgtPDFileAttachmentAnnot one, two;
  for (TgtPDFileAttachmentAnnot* a : {&one, &two}) {
    Placed(*a, 10, 10, 30, 30);
    a->SetTitle(u"title");
    a->SetAuthor(u"author");
    a->SetFileName(rtl::FromUtf8(file.path.string()));
  }
  d.Page(1).InsertAnnotation(one);
  d.Page(2).InsertAnnotation(two);
  TgtPDDictionary* a1 = LastAnnot(d, d.Page(1));
  TgtPDDictionary* a2 = LastAnnot(d, d.Page(2));
  ASSERT_TRUE(a1 && a2);
  EXPECT_EQ(KeyCount(*a1, "T"), 1);
  EXPECT_EQ(Text(a1->LookUp("T")), "author");
  EXPECT_EQ(KeyCount(*a1, "F"), 1);
  EXPECT_EQ(IntOf(a1->LookUp("F")), 0);
  EXPECT_EQ(a1->LookUp("AP"), nullptr);
  EXPECT_EQ(NameOf(a1->LookUp("Name")), "PushPin");
  EXPECT_EQ(Numbers(a1->LookUp("C")), (std::vector<double>{1, 0, 0}));

  TgtPDBaseObject* fs1 = a1->LookupRefObj("FS");
  TgtPDBaseObject* fs2 = a2->LookupRefObj("FS");
  ASSERT_TRUE(fs1 && fs2 && fs1->IsIndirectRef());
  EXPECT_EQ(fs1->GetObjNumber(), fs2->GetObjNumber());
  TgtPDDictionary* fileSpec = D(a1->LookUp("FS"));
  EXPECT_EQ(Text(fileSpec->LookUp("F")), "annot-attach.bin");
  EXPECT_EQ(Text(fileSpec->LookUp("UF")), "annot-attach.bin");
  TgtPDBaseObject* stream = D(fileSpec->LookUp("EF"))->LookUp("F");
  EXPECT_EQ(Content(stream), std::string("\x00\x01 attached \xff", 14));
  TgtPDDictionary* params = D(StreamDict(stream)->LookUp("Params"));
  EXPECT_EQ(IntOf(params->LookUp("Size")), 14);
  EXPECT_EQ(StreamDict(stream)->LookUp("Type"), nullptr);

  // The page lists its attachment among its other annotations.
  TgtPDTextAnnot note;
  d.Page(1).InsertAnnotation(Placed(note, 0, 0, 5, 5));
  EXPECT_EQ(d.Page(1).AttachmentCount(), 1);
  ASSERT_NE(d.Page(1).GetAttachment(0), nullptr);
  EXPECT_EQ(d.Page(1).GetAttachment(0)->BaseObject(), a1);
  EXPECT_EQ(d.Page(1).GetAttachment(1), nullptr);
  EXPECT_THROW(d.Page(1).GetAttachment(-1), rtl::ListError);
  std::unique_ptr<rtl::MemoryStream> out = std::make_unique<rtl::MemoryStream>();
  d.Page(1).GetAttachment(0)->SaveToStream(out.get());
  EXPECT_EQ(out->Bytes(), std::string("\x00\x01 attached \xff", 14));
}

TEST(PageAnnots, UnreadableAttachmentLeavesNothing) {
  FormDoc d(TwoPages());
  TgtPDPage& page = d.Page(1);
  TgtPDFileAttachmentAnnot a;
  Placed(a, 10, 10, 30, 30);
  a.SetFileName(rtl::FromUtf8((testsupport::TempDir() / "no-such-attachment.bin").string()));
  const int32_t last = d.doc.LastObjectNumber();
  EXPECT_THROW(page.InsertAnnotation(a), rtl::FileOpenError);
  EXPECT_EQ(d.doc.LastObjectNumber(), last);
  EXPECT_EQ(page.Dictionary()->LookUp("Annots"), nullptr);
  EXPECT_EQ(d.doc.FileSpecList().Count(), 0);
}

}  // namespace
