// Annotation views over hand-written dictionaries on a 792-high page: the
// factory's classes, the rectangle flip and the /Kids search, the entry
// readers and writers, the page, the parent written by Update, and the
// normal appearance drawn on a device.
#include <gtest/gtest.h>

#include <functional>

#include "pdf/content/state.h"
#include "pdf/core/exceptions.h"
#include "pdf/interactive/annot_kinds.h"
#include "pdf/pages/page.h"
#include "tests/pdf/interactive/interactive_fixture.h"

namespace {

using namespace pdf;
using interactivefixture::MemDoc;
using interactivefixture::Text;
using interactivefixture::ThreePages;

// Page 1 (object 3) lists the annotations 6.. of the document.
struct AnnotDoc {
  MemDoc m;
  explicit AnnotDoc(const std::vector<std::string>& annots, const std::vector<std::string>& more = {})
      : m(Objects(annots, more)) {}
  static std::vector<std::string> Objects(const std::vector<std::string>& annots,
                                          const std::vector<std::string>& more) {
    std::string list;
    for (size_t i = 0; i < annots.size(); ++i) list += std::to_string(6 + i) + " 0 R ";
    std::vector<std::string> objects = annots;
    objects.insert(objects.end(), more.begin(), more.end());
    return ThreePages(objects, "", "/Annots [" + list + "]");
  }
  TgtPDPage* Page() { return m.doc.GetPage(1); }
  TgtPDAnnotRef Make(int i) { return TgtPDAnnot::MakeAnnot(&m.doc, Page(), m.Object(6 + i)); }
  TgtPDDictionary* Dict(int i) { return m.Dict(6 + i); }
};


template <class T>
bool Is(TgtPDAnnot* a) {
  return dynamic_cast<T*>(a) != nullptr;
}

TEST(Annot, MakeAnnotGivesTheClassOfEachSubtype) {
  struct Case {
    const char* subtype;
    std::function<bool(TgtPDAnnot*)> isClass;
    TgtPDAnnotType type;
  };
  const std::vector<Case> cases = {
      {"Text", Is<TgtPDTextAnnot>, annotText},
      {"Link", Is<TgtPDLinkAnnot>, annotLink},
      {"FreeText", Is<TgtPDFreeTextAnnot>, annotFreeText},
      {"Line", Is<TgtPDLineAnnot>, annotLine},
      {"Square", Is<TgtPDSquareAnnot>, annotSquare},
      {"Circle", Is<TgtPDCircleAnnot>, annotCircle},
      {"Polygon", Is<TgtPDPolygonAnnot>, annotPolygon},
      {"PolyLine", Is<TgtPDPolyLineAnnot>, annotPolyLine},
      {"Highlight", Is<TgtPDHighlightAnnot>, annotHighlight},
      {"Underline", Is<TgtPDUnderlineAnnot>, annotUnderline},
      {"Squiggly", Is<TgtPDSquigglyAnnot>, annotSquiggly},
      {"StrikeOut", Is<TgtPDStrikeOutAnnot>, annotStrikeOut},
      {"Stamp", Is<TgtPDRubberStampAnnot>, annotStamp},
      {"Caret", Is<TgtPDCaretAnnot>, annotCaret},
      {"Ink", Is<TgtPDInkAnnot>, annotInk},
      {"Popup", Is<TgtPDPopUpAnnot>, annotPopup},
      {"FileAttachment", Is<TgtPDFileAttachmentAnnot>, annotFileAttachment},
      {"Sound", Is<TgtPDSoundAnnot>, annotSound},
      {"Movie", Is<TgtPDMovieAnnot>, annotMovie},
      {"Screen", Is<TgtPDScreenAnnot>, annotScreen},
  };
  std::vector<std::string> annots;
  for (const Case& c : cases) annots.push_back(std::string("<< /Type /Annot /Subtype /") + c.subtype + " >>");
  // No class: the unsupported names, letter case, a widget without a field
  // view, a dictionary without /Subtype, a /Subtype that is no name.
  for (const char* none : {"/Watermark", "/3D", "/text", "/Foo", "/PrinterMark", "/TrapNet", "/Widget", "",
                           "(Text)"})
    annots.push_back(std::string("<< /Type /Annot ") + (*none ? "/Subtype " : "") + none + " >>");
  AnnotDoc d(annots);
  for (size_t i = 0; i < cases.size(); ++i) {
    TgtPDAnnotRef a = d.Make(static_cast<int>(i));
    ASSERT_TRUE(a) << cases[i].subtype;
    EXPECT_TRUE(a.IsOwned());
    EXPECT_TRUE(cases[i].isClass(a.get())) << cases[i].subtype;
    EXPECT_EQ(a->AnnotType(), cases[i].type) << cases[i].subtype;
    EXPECT_EQ(a->ParentElement(), d.Page());
  }
  for (size_t i = cases.size(); i < annots.size(); ++i) EXPECT_FALSE(d.Make(static_cast<int>(i))) << annots[i];
  EXPECT_FALSE(TgtPDAnnot::MakeAnnot(&d.m.doc, nullptr, nullptr));
  // Over a dictionary the annotation's own constructor gives Opacity 100;
  // the classes that set only their references leave 0.
  EXPECT_EQ(d.Make(0)->Opacity(), 100.0);
  EXPECT_EQ(d.Make(12)->Opacity(), 0.0);
}

TEST(Annot, RectFlipsAgainstThePageHeightAndWritesBack) {
  AnnotDoc d({"<< /Type /Annot /Subtype /Square /Rect [10 20 110 70] >>"});
  TgtPDAnnotRef a = d.Make(0);
  EXPECT_TRUE(a->IsValid());
  TgtPDRect* r = a->Rect();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::vector<double>({r->Left(), r->Top(), r->Right(), r->Bottom()}),
            std::vector<double>({10, 772, 110, 722}));
  EXPECT_EQ(Text(d.Dict(0)->LookUp("Rect")), "[10 20 110 70]") << "reading changes nothing";

  a->SetRect(TgtPDRect(10, 700, 200, 650));
  EXPECT_EQ(Text(d.Dict(0)->LookUp("Rect")), "[10 92 200 142]");
  r = a->Rect();
  EXPECT_EQ(std::vector<double>({r->Left(), r->Top(), r->Right(), r->Bottom()}),
            std::vector<double>({10, 700, 200, 650}))
      << "a read after a write gives the top-down values written";
}

TEST(Annot, WidgetWithoutRectSearchesItsKidsFromTheLast) {
  // 6: the widget; 7 and 8 its kids: 7 on this page, 8 on page 2.
  AnnotDoc d({"<< /Type /Annot /Subtype /Widget /Kids [7 0 R 8 0 R] >>",
              "<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [1 2 3 4] >>",
              "<< /Type /Annot /Subtype /Widget /P 4 0 R /Rect [5 6 7 8] >>"},
             {"<< /Kids [9 0 R] >>"});  // 9: a field whose kids hold itself
  TgtPDAnnot on(&d.m.doc, d.Page(), d.Dict(0));
  ASSERT_NE(on.Rect(), nullptr);
  EXPECT_EQ(on.Rect()->Left(), 1);
  EXPECT_EQ(on.Rect()->Top(), 790);

  // Without a known page the last kid with a rectangle is taken.
  TgtPDAnnot nowhere(&d.m.doc, nullptr, d.Dict(0));
  ASSERT_NE(nowhere.Rect(), nullptr);
  EXPECT_EQ(nowhere.Rect()->Left(), 5);
  EXPECT_EQ(nowhere.Rect()->Top(), -6) << "no page: height 0";

  TgtPDAnnot loop(&d.m.doc, d.Page(), d.m.Object(9));
  EXPECT_EQ(loop.Rect(), nullptr);
  EXPECT_FALSE(loop.IsValid());
}

TEST(Annot, EntryReadersAndWriters) {
  AnnotDoc d({"<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] /F 1023 /BS << /S /X /W 2 >> /C [1 0 1] "
              "/Contents <FEFF00680069> /NM (n1) /T (Ann) /M (D:20240102030405) /Rotate 90 /P 3 0 R >>",
              "<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] /C [0.5] /T 7 >>",
              "<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] /Contents <FEFF0061> >>"});
  TgtPDAnnotRef a = d.Make(0);
  TgtPDDictionary* dict = d.Dict(0);
  EXPECT_EQ(a->Flags().Bits, 0x3FF);
  for (int f = afInvisible; f <= afLockedContents; ++f) EXPECT_TRUE(a->Flags().Contains(TgtPDAnnotFlag(f)));
  a->SetFlags({});
  EXPECT_EQ(Text(dict->LookUp("F")), "0");

  EXPECT_EQ(a->BorderStyle(), absSolid) << "/S /X keeps the kept style";
  a->SetBorderStyle(absDashed);
  EXPECT_EQ(a->BorderStyle(), absDashed);
  EXPECT_EQ(a->BorderWidth(), 2.0);
  a->SetBorderWidth(1.5);
  EXPECT_EQ(Text(dict->LookUp("BS")), "<< /S /D /W 1.5 >>");

  TgtPDColorValue c = a->Color();
  EXPECT_EQ(c.ColorSpace, DeviceRGB);
  EXPECT_EQ(std::vector<double>(c.Value, c.Value + 3), std::vector<double>({1, 0, 1}));
  c.Value[1] = 0.25;
  a->SetColor(c);
  const auto* arr = static_cast<TgtPDArray*>(dict->LookUp("C"));
  ASSERT_EQ(arr->GetLength(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(arr->Get(i)->IsReal()) << i;
  EXPECT_EQ(Text(arr), "[1 0.25 1]");

  EXPECT_EQ(a->Contents(), u"hi");
  EXPECT_EQ(a->Name(), u"n1");
  EXPECT_EQ(a->Title(), u"Ann");
  ASSERT_NE(a->Date(), nullptr);
  EXPECT_EQ(a->Date()->Year(), 2024);
  EXPECT_EQ(a->Rotate(), 90);
  EXPECT_EQ(a->Page(), d.Page());
  a->SetTitle(u"New");
  a->SetName(u"n2");
  EXPECT_EQ(Text(dict->LookUp("T")), "(New)");
  EXPECT_EQ(Text(dict->LookUp("NM")), "(n2)") << "an existing literal stays literal";

  // A gray /C reads its one element; a /T that is no string raises.
  TgtPDAnnotRef gray = d.Make(1);
  EXPECT_EQ(gray->Color().Value[0], 0.5);
  try {
    gray->Title();
    ADD_FAILURE() << "no error";
  } catch (const ExBadAnnotation& e) {
    EXPECT_STREQ(e.what(), "Bad Annotation object");
  }
  // Missing entries are added: /Contents as hex, /T literal, /C reals; text
  // strings in PDFDocEncoding where every character fits.
  gray->SetContents(u"x");
  gray->SetTitle(u"t");
  EXPECT_EQ(Text(d.Dict(1)->LookUp("Contents")), "<78>");

  // Text written into an existing hex string stays hex, as the digits of its
  // bytes (UTF-16BE for what PDFDocEncoding lacks).
  TgtPDAnnotRef hex = d.Make(2);
  hex->SetContents(u"b");
  EXPECT_EQ(Text(d.Dict(2)->LookUp("Contents")), "<62>");
  hex->SetContents(u"\u0416");
  EXPECT_EQ(Text(d.Dict(2)->LookUp("Contents")), "<FEFF0416>");
  EXPECT_EQ(hex->Contents(), u"\u0416");
  hex->SetContents(u"b");
  EXPECT_EQ(hex->Contents(), u"b");
  hex->SetColor({DeviceRGB, {0, 0.5, 1, 0}});
  EXPECT_EQ(Text(d.Dict(2)->LookUp("C")), "[0 0.5 1]");
  EXPECT_TRUE(static_cast<TgtPDArray*>(d.Dict(2)->LookUp("C"))->Get(0)->IsReal());
}

TEST(Annot, OptionalContentAndActions) {
  AnnotDoc d({"<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /OC << /Type /OCMD >> /A << /S /URI /URI (u) >> >>",
              "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /OC << /Type /OCG /Name (g) >> >>",
              "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /OC /OC >>"});
  EXPECT_NE(d.Make(0)->OCMDL(), nullptr);
  EXPECT_NE(d.Make(1)->OCMDL(), nullptr);
  EXPECT_THROW(d.Make(2)->OCMDL(), ExBadAnnotation);
  TgtPDAnnotRef a = d.Make(0);
  ASSERT_EQ(a->Actions().size(), 1u);
  EXPECT_EQ(a->Actions()[0]->ActionType(), actionURI);
  EXPECT_TRUE(d.Make(1)->Actions().empty());
}

TEST(Annot, NewAnnotationKeepsItsValues) {
  TgtPDRubberStampAnnot a;
  EXPECT_EQ(a.Opacity(), 0.0);
  EXPECT_EQ(a.BorderWidth(), 1.0);
  EXPECT_EQ(a.AnnotType(), annotStamp);
  EXPECT_EQ(a.Rect()->Left(), -1);
  a.SetRect(TgtPDRect(1, 2, 3, 4));
  a.SetTitle(u"t");
  a.SetFlags({4});
  EXPECT_EQ(a.Rect()->Top(), 2);
  EXPECT_EQ(a.Title(), u"t");
  EXPECT_EQ(a.Flags().Bits, 4);
  EXPECT_EQ(a.Page(), nullptr);
  EXPECT_EQ(a.NormalAP(), nullptr);
  EXPECT_EQ(TgtPDMarkUpAnnot(maSquiggly).AnnotType(), annotSquiggly);
}

TEST(Annot, UpdateWritesTheParentAsAReference) {
  AnnotDoc d({"<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /Parent (old) >>"});
  TgtPDAnnotRef a = d.Make(0);
  a->Update();
  const TgtPDBaseObject* p = d.Dict(0)->LookupRefObj("Parent");
  ASSERT_TRUE(p && p->IsIndirectRef());
  EXPECT_EQ(p->GetObjNumber(), 3);
  // A parent without an indirect dictionary leaves /Parent alone.
  TgtPDTextAnnot orphan(&d.m.doc, nullptr, d.Dict(0));
  orphan.Update();
  EXPECT_TRUE(d.Dict(0)->LookupRefObj("Parent")->IsIndirectRef());
}

// Records the page frame with the translation of the state's CTM.
struct FrameDevice : TgtPDExportDevice {
  std::vector<std::string> lines;
  void StartPage(int32_t n, TgtPDState& s) override {
    lines.push_back("StartPage " + std::to_string(n) + " " + std::to_string(int(s.CTM()->Dx())) + " " +
                    std::to_string(int(s.CTM()->Dy())) + " " + std::to_string(int(s.PageWidth())));
  }
  void DrawFormXObject(TgtPDState&, TgtPDForm* f) override {
    lines.push_back(std::string("DrawFormXObject ") + (f ? "form" : "none"));
  }
  void EndPage() override { lines.push_back("EndPage"); }
};

TEST(Annot, DisplayDrawsTheNormalAppearanceAsAPage) {
  AnnotDoc d({"<< /Type /Annot /Subtype /Square /Rect [0 0 100 50] /AP << /N 8 0 R >> >>",
              "<< /Type /Annot /Subtype /Square /Rect [0 0 100 50] >>"},
             {pagefixture::Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 50] /Matrix [1 0 0 1 10 20]",
                                  "0 0 m 10 10 l S")});
  FrameDevice dev;
  d.Make(0)->Display(&dev, 72, 72);
  EXPECT_EQ(dev.lines, std::vector<std::string>({"StartPage 1 -10 -20 100", "DrawFormXObject form", "EndPage"}));
  dev.lines.clear();
  d.Make(1)->Display(&dev, 72, 72);
  EXPECT_TRUE(dev.lines.empty()) << "no appearance, no page";
}

}  // namespace
