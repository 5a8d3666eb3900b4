// XObjects of a page: the factory by /Subtype, forms with their resources
// and group, the resources' XObject list, and appearance streams by state.
#include <gtest/gtest.h>

#include "pdf/pages/appearance_stream.h"
#include "pdf/pages/image.h"
#include "pdf/pages/xobject.h"
#include "tests/pdf/pages/page_fixture.h"

namespace {

using namespace pdf;
using pagefixture::Doc;
using pagefixture::Stream;

// Page 3 whose /XObject lists objects 4 to 8.
std::vector<std::string> XObjectPage() {
  return {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Fm0 4 0 R /Im0 5 0 R /P0 6 0 R "
          "/Odd 7 0 R /Fm1 8 0 R >> >> >>",
          Stream("/Type /XObject /Subtype /Form /BBox [0 0 10 20] /Matrix [2 0 0 2 5 6] "
                 "/Group << /S /Transparency /I true >>",
                 "0 0 m"),
          Stream("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "A"),
          Stream("/Subtype /PS", "%!"),
          Stream("/Subtype /Weird", ""),
          Stream("/Subtype /Form /FormType 1 /Resources << /Font << >> >>", "")};
}

TEST(XObject, TheResourceListMakesOneObjectPerKnownSubtype) {
  Doc d(XObjectPage());
  TgtPDResource* res = d.tree->GetPage(1)->Resource();
  ASSERT_EQ(res->XObjectCount(), 4);  // /Weird is not made
  const struct {
    const char* tag;
    TgtXObjectType type;
    bool isForm;
  } cases[] = {{"Fm0", xtForm, true}, {"Im0", xtImage, false}, {"P0", xtPostScript, false}, {"Fm1", xtForm, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    TgtPDXObject* x = res->LookUpXObject(c.tag);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->SubType(), c.type);
    EXPECT_EQ(x->IsForm(), c.isForm);
    EXPECT_FALSE(x->IsImage());
    EXPECT_FALSE(x->IsPostScript());
    EXPECT_TRUE(x->IsName(c.tag));
  }
  EXPECT_EQ(res->LookUpXObject("fm0"), nullptr);
  EXPECT_EQ(res->LookUpXObject("Odd"), nullptr);
  EXPECT_EQ(res->GetXObject(1), res->LookUpXObject("Im0"));
  EXPECT_EQ(res->GetXObject(4), nullptr);
  EXPECT_EQ(res->LookUpXObject("P0")->BaseObject(), nullptr);  // records no stream
}

TEST(XObject, FormPropertiesAndResources) {
  Doc d(XObjectPage());
  TgtPDResource* res = d.tree->GetPage(1)->Resource();
  auto* fm0 = static_cast<TgtPDForm*>(res->LookUpXObject("Fm0"));
  EXPECT_EQ(fm0->FormType(), -1);
  ASSERT_NE(fm0->BBox(), nullptr);
  EXPECT_EQ(fm0->BBox()->Right(), 10);
  EXPECT_EQ(fm0->BBox()->Bottom(), 20);
  ASSERT_NE(fm0->Matrix(), nullptr);
  EXPECT_EQ(fm0->Matrix()->M11(), 2);
  EXPECT_EQ(fm0->Matrix()->Dy(), 6);
  ASSERT_NE(fm0->Group(), nullptr);
  EXPECT_EQ(fm0->Group()->GroupSubtype(), transparency);
  EXPECT_TRUE(fm0->Group()->IsIsolatedGroup());
  EXPECT_FALSE(fm0->Group()->IsKnockoutGroup());
  EXPECT_EQ(fm0->Group()->GroupColorSpace(), nullptr);
  // Without /Resources the form draws with the page's.
  EXPECT_EQ(fm0->Resources(), res);
  EXPECT_TRUE(fm0->ResourcesInherited());

  auto* fm1 = static_cast<TgtPDForm*>(res->LookUpXObject("Fm1"));
  EXPECT_EQ(fm1->FormType(), 1);
  EXPECT_EQ(fm1->BBox(), nullptr);
  EXPECT_EQ(fm1->Matrix(), nullptr);
  EXPECT_EQ(fm1->Group(), nullptr);
  ASSERT_NE(fm1->Resources(), nullptr);
  EXPECT_NE(fm1->Resources(), res);
  EXPECT_EQ(fm1->Resources()->ParentElement(), fm1);
  EXPECT_FALSE(fm1->ResourcesInherited());
}

TEST(XObject, InheritedResourcesOutliveTheForm) {
  Doc d(XObjectPage());
  TgtPDResource* res = d.tree->GetPage(1)->Resource();
  {
    std::unique_ptr<TgtPDXObject> form = TgtPDXObject::MakeXObject(&d.doc, res, "X", d.Any(4));
    static_cast<TgtPDForm*>(form.get())->SetResources(res);
  }
  // Still alive and usable (the sanitizer sees a use after free otherwise).
  EXPECT_EQ(res->XObjectCount(), 4);
}

TEST(XObject, GroupSubtypeIsReadAgainWhileNone) {
  Doc d(pagefixture::OnePage(""));
  TgtPDDictionary group(d.doc.BaseDoc());
  group.Add("K", std::make_unique<TgtPDBoolean>(true));
  group.Add("I", std::make_unique<TgtPDInteger>(1));
  TgtPDGroup g(&d.doc, nullptr, &group);
  EXPECT_EQ(g.GroupSubtype(), none);
  EXPECT_TRUE(g.IsKnockoutGroup());
  EXPECT_FALSE(g.IsIsolatedGroup());
  group.Add("S", std::make_unique<TgtPDName>("Transparency"));
  EXPECT_EQ(g.GroupSubtype(), transparency);
}

TEST(XObject, AddXObjectListsAnObjectOnce) {
  Doc d(XObjectPage());
  TgtPDResource* res = d.tree->GetPage(1)->Resource();
  TgtPDXObject* x = TgtPDXObject::MakeXObject(&d.doc, res, "New", d.Any(5)).release();
  const int32_t at = res->AddXObject(x);
  EXPECT_EQ(at, 4);
  EXPECT_EQ(res->AddXObject(x), at);
  EXPECT_EQ(res->XObjectCount(), 5);
  EXPECT_EQ(res->AddXObject(res->GetXObject(0)), 0);
}

TEST(XObject, AddResourceEntersTheTypedListOnce) {
  Doc d(XObjectPage());
  TgtPDPage* page = d.tree->GetPage(1);
  ASSERT_EQ(page->Resource()->XObjectCount(), 4);
  page->AddResource(resXObject, "QRXbj7", d.Any(5));
  EXPECT_EQ(page->Resource()->XObjectCount(), 5);
  EXPECT_EQ(page->Resource()->LookUpXObject("QRXbj7")->SubType(), xtImage);
  // The same name again replaces the entry, as in the dictionary.
  page->AddResource(resXObject, "QRXbj7", d.Any(8));
  EXPECT_EQ(page->Resource()->XObjectCount(), 5);
  EXPECT_EQ(page->Resource()->LookUpXObject("QRXbj7")->SubType(), xtForm);

  // A page without resources: the list is loaded after the entry exists.
  Doc bare(pagefixture::OnePage(""));
  bare.tree->GetPage(1)->AddResource(resXObject, "QRXbj1", bare.Any(3));  // the page: no XObject
  EXPECT_EQ(bare.tree->GetPage(1)->Resource()->XObjectCount(), 0);
}

// ---- appearance streams -----------------------------------------------------

// Widgets 4 (/AS /Yes), 7 (/AS /Maybe), 8 (no /AP, parent 9) and a text
// annotation 10 without /AP; streams 5 and 6 are the states.
std::vector<std::string> CheckBox(const std::string& acroForm) {
  return {"<< /Type /Catalog /Pages 2 0 R " + acroForm + " >>",
          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /Annots [4 0 R 7 0 R 8 0 R] >>",
          "<< /Type /Annot /Subtype /Widget /Rect [200 10 100 50] /AS /Yes "
          "/AP << /N << /Yes 5 0 R /Off 6 0 R >> >> >>",
          Stream("/BBox [0 0 10 10]", "s1"),
          Stream("/BBox [0 0 10 10]", "s2"),
          "<< /Type /Annot /Subtype /Widget /Rect [0 0 1 1] /AS /Maybe /AP << /N << /Yes 5 0 R /Off 6 0 R >> >> >>",
          "<< /Type /Annot /Subtype /Widget /Rect [0 0 1 1] /AS /Yes /Parent 9 0 R >>",
          "<< /FT /Btn /AP << /N << /Yes 5 0 R /Off 6 0 R >> >> >>",
          "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>"};
}

TEST(AppearanceStream, TheStateChoosesTheStream) {
  Doc d(CheckBox(""));
  const struct {
    int32_t annot;
    const char* value;
    int32_t stream;  // 0: none
    const char* state;
  } cases[] = {
      {4, "", 5, "Yes"},       // /AS
      {7, "", 6, "Maybe"},     // unknown state: /Off
      {4, "Off", 6, "Off"},    // asked for
      {8, "", 5, "Yes"},       // the parent field's /AP, the widget's /AS
      {10, "", 0, ""},         // not a widget, no /AP
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.annot);
    TgtPDAppearanceStream ap(&d.doc, d.Any(c.annot), c.value);
    TgtPDXObject* x = ap.FormXObject();
    EXPECT_EQ(ap.FormXObject(), x);
    if (!c.stream) {
      EXPECT_EQ(x, nullptr);
      continue;
    }
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->BaseObject(), d.Any(c.stream));
    // No /Subtype: a form, since an appearance asked for it.
    EXPECT_EQ(x->SubType(), xtForm);
    EXPECT_TRUE(x->IsForm());
    EXPECT_EQ(ap.Value(), c.state);
  }
}

TEST(AppearanceStream, GeneratedAppearancesLeaveAWidgetWithoutAPBare) {
  Doc d(CheckBox("/AcroForm << /Fields [] /NeedAppearances true >>"));
  TgtPDAppearanceStream ap(&d.doc, d.Any(8), "");
  EXPECT_EQ(ap.FormXObject(), nullptr);
  TgtPDAppearanceStream own(&d.doc, d.Any(4), "");
  EXPECT_NE(own.FormXObject(), nullptr);
}

TEST(AppearanceStream, DestRectSwapsLeftAndRightIntoRect) {
  Doc d(CheckBox(""));
  TgtPDAppearanceStream ap(&d.doc, d.Any(4), "");
  TgtPDRect* r = ap.DestRect();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Left(), 100);
  EXPECT_EQ(r->Right(), 200);
  EXPECT_EQ(r->Top(), 10);
  const auto* rect = static_cast<const TgtPDArray*>(d.Object(4)->LookUp("Rect"));
  EXPECT_EQ(static_cast<const TgtPDInteger*>(rect->Get(0))->GetValue(), 100);
  EXPECT_EQ(static_cast<const TgtPDInteger*>(rect->Get(2))->GetValue(), 200);
}

}  // namespace
