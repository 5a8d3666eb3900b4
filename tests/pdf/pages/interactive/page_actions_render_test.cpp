// The page's action builder and /AA entries, and the drawing of annotation
// appearances through a device that records its calls.
#include <gtest/gtest.h>

#include <array>

#include "pdf/content/export_device.h"
#include "pdf/content/state.h"
#include "pdf/interactive/action.h"
#include "pdf/pages/xobject.h"
#include "tests/pdf/pages/interactive/annot_fixture.h"

namespace {

using namespace annotfixture;

std::string Dest(TgtPDDictionary& a) {
  std::string out;
  TgtPDArray* d = A(a.LookUp("D"));
  for (int32_t i = 0; d && i < d->GetLength(); ++i) out += (out.empty() ? "" : " ") + SimpleText(*d->GetRefObj(i));
  return out;
}

TEST(PageActions, ActionDictionaries) {
  FormDoc d(TwoPages());
  TgtPDPage& page = d.Page(1);
  const TgtPDRect r(10, 100, 200, 300);

  TgtPDGoToAction go(std::make_unique<TgtPDDestination>(&d.doc, &page, TgtPageDisplayOptions::FitRect, &r));
  std::unique_ptr<TgtPDDictionary> a = page.CreateAction(go);
  EXPECT_EQ(NameOf(a->LookUp("S")), "GoTo");
  EXPECT_EQ(Dest(*a), "3 0 R /FitR 10 492 200 692");
  const TgtPDRect* after = go.Destination()->Rect();
  EXPECT_EQ((std::vector<double>{after->Left(), after->Top(), after->Right(), after->Bottom()}),
            (std::vector<double>{10, 692, 200, 492}));

  TgtPDGoToRemoteAction remote(
      std::make_unique<TgtPDDestination>(&d.doc, nullptr, TgtPageDisplayOptions::FitAll, nullptr));
  remote.SetPageNum(4);
  remote.SetFileName(u"other.pdf");
  a = page.CreateAction(remote);
  EXPECT_EQ(Dest(*a), "4 /Fit");
  EXPECT_EQ(Text(a->LookUp("F")), "other.pdf");

  // A view kind outside the eight gives an empty /D.
  TgtPDGoToAction none(std::make_unique<TgtPDDestination>());
  EXPECT_EQ(Dest(*page.CreateAction(none)), "");

  struct Case {
    std::unique_ptr<TgtPDAction> action;
    std::string s, key, value;
  };
  std::vector<Case> cases;
  auto launch = [](TgtLaunchActionType t) {
    auto l = std::make_unique<TgtPDLaunchAction>();
    l->SetApplicationToLaunch(u"app.exe");
    l->SetLaunchActionType(t);
    return l;
  };
  auto submit = [](TgtFormSubmitFormat f) {
    auto s = std::make_unique<TgtPDSubmitFormAction>();
    s->SetURL(u"http://example.invalid/");
    s->SetFormat(f);
    return s;
  };
  cases.push_back({launch(ltPrint), "Launch", "Win/O", "print"});
  cases.push_back({launch(ltOpen), "Launch", "Win/O", "open"});
  cases.push_back({submit(fsfXML), "SubmitForm", "Flags", "32"});
  cases.push_back({submit(fsfHTML), "SubmitForm", "Flags", "4"});
  cases.push_back({submit(fsfFDF), "SubmitForm", "Flags", "0"});
  cases.push_back({std::make_unique<TgtPDResetFormAction>(), "ResetForm", "Flags", "0"});
  cases.push_back({std::make_unique<TgtPDURIAction>(u"http://x.invalid/"), "URI", "URI", "http://x.invalid/"});
  auto js = std::make_unique<TgtPDJavaScriptAction>();
  js->SetJavaScript(u"app.alert(1)");
  cases.push_back({std::move(js), "JavaScript", "JS", "app.alert(1)"});
  cases.push_back({std::make_unique<TgtPDNamedAction>(), "", "", ""});
  for (Case& c : cases) {
    a = page.CreateAction(*c.action);
    EXPECT_EQ(NameOf(a->LookUp("Type")), "Action");
    if (c.s.empty()) {
      EXPECT_EQ(a->GetLength(), 1);
      continue;
    }
    EXPECT_EQ(NameOf(a->LookUp("S")), c.s);
    TgtPDBaseObject* v = c.key == "Win/O" ? D(a->LookUp("Win"))->LookUp("O") : a->LookUp(c.key);
    ASSERT_NE(v, nullptr) << c.s;
    EXPECT_EQ(v->IsString() ? Text(v) : SimpleText(*v), c.value) << c.s;
  }
}

TEST(PageActions, OpenAndCloseActions) {
  FormDoc d(TwoPages());
  TgtPDPage& page = d.Page(1);
  EXPECT_EQ(page.GetActions(), nullptr);
  TgtPDResetFormAction reset;
  page.AddAction(reset, atAfterPageClose);
  TgtPDDictionary* aa = D(page.Dictionary()->LookUp("AA"));
  ASSERT_NE(aa, nullptr);
  EXPECT_EQ(aa->GetLength(), 1);
  EXPECT_EQ(NameOf(D(aa->LookUp("C"))->LookUp("Type")), "Action");
  TgtPDURIAction uri(u"http://x.invalid/");
  page.AddAction(uri, atBeforePageOpen);
  page.AddAction(uri, 7);  // no such trigger
  EXPECT_EQ(aa->GetLength(), 2);
  page.RemoveAction(atAfterPageClose);
  EXPECT_EQ(aa->LookUp("C"), nullptr);
  EXPECT_NE(aa->LookUp("O"), nullptr);
}

TEST(PageActions, LinkWithAndWithoutAction) {
  FormDoc d(TwoPages());
  TgtPDPage& page = d.Page(1);
  TgtPDLinkAnnot bare;
  page.InsertAnnotation(Placed(bare, 0, 0, 10, 10));
  EXPECT_EQ(LastAnnot(d, page)->LookUp("A"), nullptr);
  TgtPDLinkAnnot link;
  TgtPDURIAction uri(u"http://x.invalid/");
  link.SetAction(&uri);
  link.SetHighLightType(lhOutline);
  page.InsertAnnotation(Placed(link, 0, 0, 10, 10));
  TgtPDDictionary* a = LastAnnot(d, page);
  EXPECT_EQ(NameOf(a->LookUp("H")), "O");
  EXPECT_EQ(NameOf(D(a->LookUp("A"))->LookUp("S")), "URI");
}

// Fields take their actions from the same builder: a push button submits
// its form as XML.
TEST(PageActions, PushButtonSubmitsThroughThePageBuilder) {
  FormDoc d(TwoPages());
  TgtPDFormPushButton push;
  Filled(push, 100, 200, 250, 230, u"push");
  auto submit = std::make_unique<TgtPDSubmitFormAction>();
  submit->SetURL(u"http://example.invalid/");
  submit->SetFormat(fsfXML);
  push.Actions().push_back(std::move(submit));
  d.Page(1).AddFormField(push);
  TgtPDDictionary* a = D(LastAnnot(d, d.Page(1))->LookUp("A"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(NameOf(a->LookUp("S")), "SubmitForm");
  EXPECT_EQ(IntOf(a->LookUp("Flags")), 32);
}

// Records the calls the renderer makes and the form each draw shows.
struct RecordingDevice : TgtPDExportDevice {
  std::vector<std::string> calls;
  std::vector<int32_t> forms;
  std::vector<std::pair<double, double>> translations;
  std::vector<std::array<double, 4>> placements;  // M11 M22 Dx Dy
  void ResetDevice(TgtPDState&) override { calls.push_back("ResetDevice"); }
  void SaveState(TgtPDState&) override { calls.push_back("SaveState"); }
  void UpdateFillOpacity(TgtPDState& s) override {
    calls.push_back("UpdateFillOpacity");
    EXPECT_EQ(s.FillOpacity(), 1);
  }
  void UpdateCTM(TgtPDState&, const TgtPDMatrix& m) override {
    calls.push_back("UpdateCTM");
    translations.emplace_back(m.Dx(), m.Dy());
    placements.push_back({m.M11(), m.M22(), m.Dx(), m.Dy()});
  }
  void DrawFormXObject(TgtPDState&, TgtPDForm* f) override {
    calls.push_back("DrawFormXObject");
    forms.push_back(f && f->BaseObject() ? f->BaseObject()->GetObjNumber() : -1);
  }
  void ClearFonts() override { calls.push_back("ClearFonts"); }
  void RestoreState(TgtPDState&) override { calls.push_back("RestoreState"); }
};

const std::vector<std::string> kOneDraw = {"ResetDevice",     "SaveState",  "UpdateFillOpacity", "UpdateCTM",
                                           "DrawFormXObject", "ClearFonts", "RestoreState"};

// Objects 4..: a printable square, a hidden one with the print bit, a
// signature widget without it, a radio group with two kids; 11 and 12 the
// appearances.
std::vector<std::string> RenderDoc() {
  const std::string form = pagefixture::Stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re f");
  return {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 7 0 R] >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >>",
      "<< /Type /Annot /Subtype /Square /F 4 /Rect [20 30 40 50] /AP << /N 11 0 R >> >>",
      "<< /Type /Annot /Subtype /Square /F 6 /Rect [0 0 10 10] /AP << /N 11 0 R >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (s) /Rect [100 100 150 120] /AP << /N 11 0 R >> >>",
      "<< /FT /Btn /Ff 32768 /T (r) /V /b /F 4 /Kids [8 0 R 9 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [0 0 10 10] /AP << /N << /a 11 0 R /Off 12 0 R >> >> >>",
      "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [0 0 10 10] /AP << /N << /b 11 0 R /Off 12 0 R >> >> >>",
      "<< >>",
      form,
      form};
}

TEST(PageRender, PrintableAnnotationsAndRadioKids) {
  FormDoc d(RenderDoc());
  TgtPDPage& page = d.Page(1);
  RecordingDevice dev;
  page.RenderAnnots(&dev, nullptr, 72, 72);
  // The square and the two kids; the hidden square and the signature
  // without the print bit are not drawn.
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), kOneDraw.begin(), kOneDraw.end());
  EXPECT_EQ(dev.calls, expected);
  // Kid 8 has no state "b" and shows Off; kid 9 shows "b".
  EXPECT_EQ(dev.forms, (std::vector<int32_t>{11, 12, 11}));
  ASSERT_FALSE(dev.translations.empty());
  EXPECT_EQ(dev.translations[0], (std::pair<double, double>{20, 30}));
  EXPECT_EQ(page.GetWidgetValue(9), "b");
  EXPECT_EQ(page.GetWidgetValue(4), "");
}

// The appearance's box (/BBox through /Matrix) is put onto /Rect: moved to
// its lower left and scaled to its size, whatever origin the box has.
TEST(PageRender, AppearanceBoxIsFittedToTheRectangle) {
  const struct {
    const char* form;  // the appearance's /BBox and /Matrix
    const char* rect;
    std::array<double, 4> placement;
  } cases[] = {
      {"/BBox [0 0 10 10]", "[20 30 30 40]", {1, 1, 20, 30}},
      // A box in page coordinates without /Matrix: drawn where it stands.
      {"/BBox [32 411 72 495]", "[32 411 72 495]", {1, 1, 0, 0}},
      {"/BBox [362 416 439 507] /Matrix [1 0 0 1 -362 -416]", "[362 416 439 507]", {1, 1, 362, 416}},
      {"/BBox [0 0 10 10]", "[40 50 20 30]", {2, 2, 20, 30}},
      // Turned by /Matrix: the turned box (-20..0, 0..10) fits the rectangle.
      {"/BBox [0 0 10 20] /Matrix [0 1 -1 0 0 0]", "[100 100 120 110]", {1, 1, 120, 100}},
      // A box without width keeps the scale 1 across.
      {"/BBox [5 5 5 15]", "[0 0 10 20]", {1, 2, -5, -10}},
  };
  for (const auto& c : cases) {
    FormDoc d({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
               std::string("<< /Type /Annot /Subtype /Ink /F 4 /Rect ") + c.rect + " /AP << /N 5 0 R >> >>",
               pagefixture::Stream(std::string("/Type /XObject /Subtype /Form ") + c.form, "0 0 1 1 re f")});
    RecordingDevice dev;
    d.Page(1).RenderAnnots(&dev, nullptr, 72, 72);
    ASSERT_EQ(dev.placements.size(), 1u) << c.form;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(dev.placements[0][i], c.placement[i], 1e-9) << c.form << " " << i;
  }
}

// A page without /Contents (or with contents that are no stream) is blank;
// its printable annotations still show when the page is displayed, inside
// the page's StartPage and EndPage.
TEST(PageRender, PagesWithoutContentsStillShowTheirAnnotations) {
  struct PageDevice : RecordingDevice {
    void StartPage(int32_t, TgtPDState&) override { calls.push_back("StartPage"); }
    void EndPage() override { calls.push_back("EndPage"); }
  };
  for (const char* contents : {"", " /Contents 7"}) {
    FormDoc d({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R]") + contents + " >>",
               "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [20 30 40 50] /AP << /N 5 0 R >> >>",
               pagefixture::Stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 0 20 20 re f")});
    PageDevice dev;
    d.Page(1).Display(&dev, 72, 72, 0, true, true, true, true);
    EXPECT_EQ(dev.forms, (std::vector<int32_t>{5})) << contents;
    ASSERT_GE(dev.calls.size(), 2u);
    EXPECT_EQ(dev.calls.front(), "StartPage");
    EXPECT_EQ(dev.calls.back(), "EndPage");
  }
}

TEST(PageRender, SignaturesWhateverTheirFlags) {
  FormDoc d(RenderDoc());
  RecordingDevice dev;
  d.Page(1).RenderSign(&dev, nullptr, 72, 72);
  EXPECT_EQ(dev.calls, kOneDraw);
  EXPECT_EQ(dev.forms, (std::vector<int32_t>{11}));
}

TEST(PageRender, DamagedAnnotationsAreSkipped) {
  FormDoc d({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R (x) null] >>",
             "<< /Type /Annot /Subtype /Square /F 4 /Rect (no) /AP << /N 5 0 R >> >>",
             "<< /Type /Annot /Subtype /Square /F 4 /Rect [0 0 1 1] /AP << /N 7 >> >>",
             "<< /Type /Annot /Subtype /Text /F 4 /Kids [6 0 R] /T 5 >>",
             "<< /Type /Annot /Subtype /Link /F 4 /A 7 0 R /Rect [0 0 1] >>"});
  TgtPDPage& page = d.Page(1);
  RecordingDevice dev;
  page.RenderAnnots(&dev, nullptr, 72, 72);
  EXPECT_TRUE(dev.calls.empty());
  ASSERT_NE(page.GetAnnots(), nullptr);
  EXPECT_LE(page.GetAnnots()->Count(), 4);
  for (int i = 0; i < 8 && page.GetAnnots()->Count() > 0; ++i) page.RemoveAnnot(page.GetAnnots()->Count() - 1);
  EXPECT_EQ(page.GetAnnots()->Count(), 0);
  page.FreeResources();
  EXPECT_EQ(page.AttachmentCount(), 0);
}

}  // namespace
