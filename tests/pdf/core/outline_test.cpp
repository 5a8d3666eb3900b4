// Outlines, named destinations and document actions: items built and saved
// (judged by qpdf and mutool), the walk and its edits on small trees, cyclic
// outlines and name trees that must end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pdf/core/bookmark.h"
#include "pdf/core/catalog.h"
#include "pdf/core/exceptions.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/interactive/interactive_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using interactivefixture::MemDoc;
using interactivefixture::Q;
using interactivefixture::ThreePages;
using enum TgtPageDisplayOptions;

// The reference object number of a dictionary entry, or -1.
int RefNo(TgtPDDictionary* d, const char* key) {
  const TgtPDBaseObject* v = d ? d->LookupRefObj(key) : nullptr;
  return v && v->IsIndirectRef() ? v->GetObjNumber() : -1;
}

TgtPDDictionary* DictOf(TgtPDBookmark* b) { return static_cast<TgtPDDictionary*>(b->BaseObject()); }

double Num(const TgtPDArray& a, int i) { return DestNumber(a, i); }

// Root 6 with items 7 "Intro", 8 "Two", 9 "Three".
std::vector<std::string> ThreeItems(const std::string& introExtra = "") {
  return ThreePages({"<< /Type /Outlines /First 7 0 R /Last 9 0 R /Count 3 >>",
                     "<< /Title (Intro) /Parent 6 0 R /Next 8 0 R /F 3 /Dest [3 0 R /Fit] " + introExtra + " >>",
                     "<< /Title (Two) /Parent 6 0 R /Prev 7 0 R /Next 9 0 R /A 5 >>",
                     "<< /Title (Three) /Parent 6 0 R /Prev 8 0 R >>"},
                    "/Outlines 6 0 R");
}

TEST(Outline, BuiltItemsSaveAndReadBackInQpdfAndMutool) {
  if (testsupport::RunTool("timeout 20 qpdf --version && command -v mutool") != 0) GTEST_SKIP() << "no qpdf/mutool";
  const fs::path out = testsupport::MakeTempDir("outline") / "out.pdf";
  {
    MemDoc m(ThreePages({}));
    TgtPDDocument& doc = m.doc;
    TgtPDBookmark* root = doc.BookmarkRoot();
    ASSERT_NE(root, nullptr);
    const TgtPDOutlineFlag plain;
    TgtPDRect at(50, 100, 1, 0);
    TgtPDDestination xyz(&doc, doc.GetPage(2), FitZoom, &at);
    TgtPDBookmark* chapter = root->AddNewChild(u"Chapter", &xyz, plain);
    ASSERT_NE(chapter, nullptr);
    TgtPDGoToAction goTo(std::make_unique<TgtPDDestination>(&doc, doc.GetPage(3), FitAll, nullptr));
    TgtPDBookmark* three = chapter->AddNewNext(u"Goto three", &goTo, plain);
    TgtPDDestination fit(&doc, doc.GetPage(1), FitAll, nullptr);
    TgtPDBookmark* intro = chapter->AddNewPrev(u"Intro", &fit, plain);
    ASSERT_TRUE(three && intro);
    TgtPDRect top(0, 100, 0, 0);
    TgtPDDestination fitH(&doc, doc.GetPage(2), FitHeight, &top);
    TgtPDColorValue red;
    red.ColorSpace = DeviceRGB;
    red.Value[0] = 1;
    chapter->SetColor(red);
    ASSERT_NE(chapter->AddNewChild(u"Section", &fitH, plain), nullptr);
    TgtPDOutlineFlag both;
    both.Italic = both.Bold = true;
    three->SetFlags(both);
    ASSERT_NE(root->AddNewChild(u"Temp", &fit, plain), nullptr);
    EXPECT_TRUE(root->DeleteChild(3));
    EXPECT_EQ(intro->BookmarkIndex(), 0);
    EXPECT_EQ(chapter->BookmarkIndex(), 1);
    EXPECT_EQ(three->BookmarkIndex(), 2);
    // The XYZ top, 100 from the top of a 792-high page.
    auto* dest = static_cast<TgtPDArray*>(DictOf(chapter)->LookUp("Dest"));
    EXPECT_EQ(Num(*dest, 3), 692);
    TgtPDSaveFlags flags;
    flags.Full = true;
    doc.SaveDocument(rtl::FromUtf8(out.string()), flags);
  }
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(out)), 0);
  const std::string outlines = qpdfjudge::Capture(
      "timeout 20 qpdf --json=2 --json-key=outlines " + Q(out) +
      " | timeout 20 jq -r '[.outlines[] | recurse(.kids[])] | .[] | \"\\(.title) \\(.destpageposfrom1)\"'");
  EXPECT_EQ(outlines, "Intro 1\nChapter 2\nSection 2\nGoto three 3\n");
  const std::string shown = qpdfjudge::Capture("timeout 20 mutool show " + Q(out) + " outline 2>&1");
  const size_t a = shown.find("Intro"), b = shown.find("Chapter"), c = shown.find("Section"),
               d = shown.find("Goto three");
  EXPECT_TRUE(a < b && b < c && c < d) << shown;
  EXPECT_EQ(shown.find("Temp"), std::string::npos) << shown;
  // The section sits one level deeper than its chapter.
  auto indent = [&](size_t at) { return at - shown.rfind('\n', at); };
  EXPECT_GT(indent(c), indent(b)) << shown;
}

TEST(Outline, WalkEditAndSearch) {
  {
    MemDoc m(ThreeItems());
    TgtPDBookmark* root = m.doc.BookmarkRoot();
    TgtPDBookmark* first = root->FirstChild();
    ASSERT_NE(first, nullptr);
    TgtPDBookmark* second = first->Next();
    TgtPDBookmark* third = second ? second->Next() : nullptr;
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->BookmarkIndex(), 2);
    EXPECT_EQ(third->Next(), nullptr);
    EXPECT_EQ(root->LastChild(), third);
    EXPECT_EQ(first->Level(), 1);
    EXPECT_TRUE(first->Flags().Italic && first->Flags().Bold);
    EXPECT_EQ(first->Destination()->Page(), m.doc.GetPage(1));
    EXPECT_EQ(first->Title(), u"Intro");
    first->SetTitle(u"Intro");
    const auto* title = static_cast<const TgtPDString*>(m.Dict(7)->LookUp("Title"));
    EXPECT_TRUE(title->IsHexString());
    EXPECT_EQ(title->GetString(), "496E74726F");
    TgtPDOutlineFlag bold;
    bold.Bold = true;
    first->SetFlags(bold);
    EXPECT_EQ(static_cast<const TgtPDInteger*>(m.Dict(7)->LookUp("F"))->GetValue(), 2);
    EXPECT_EQ(root->GetByTitle(u"intro", ottDepthFirst, otdFullSubtree), first);
    EXPECT_TRUE(root->TitleFound());
    EXPECT_EQ(second->GetByTitle(u"intro", ottDepthFirst, otdSiblingsOnly), nullptr) << "never to earlier siblings";
    EXPECT_EQ(first->GetByTitle(u"THREE", ottDepthFirst, otdSiblingsOnly), third);
    EXPECT_FALSE(first->DeletePrev());
    try {
      second->RemoveAction();
      ADD_FAILURE() << "no exception";
    } catch (const ExBadAction& e) {
      EXPECT_STREQ(e.what(), "Bad Action object");
    }
    EXPECT_EQ(m.Dict(8)->LookUp("A"), nullptr);
    EXPECT_TRUE(root->DeleteChild(2));
    EXPECT_EQ(RefNo(m.Dict(6), "Last"), 8);
    EXPECT_EQ(m.Dict(8)->LookUp("Next"), nullptr);
  }
  {
    MemDoc m(ThreeItems());
    TgtPDBookmark* root = m.doc.BookmarkRoot();
    EXPECT_EQ(root->GetChild(2)->BookmarkIndex(), 2) << "loaded on the way";
    EXPECT_EQ(root->GetChild(3), nullptr);
    EXPECT_EQ(root->GetChild(0)->GetByTitle(u"intro", ottDepthFirst, otdFullSubtree), root->GetChild(0));
    TgtPDBookmark* old = root->GetChild(0);
    TgtPDDestination fit(&m.doc, m.doc.GetPage(1), FitAll, nullptr);
    TgtPDBookmark* made = old->AddNewPrev(u"Cover", &fit, {});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->BookmarkIndex(), 0);
    EXPECT_EQ(old->BookmarkIndex(), 1);
    EXPECT_EQ(RefNo(m.Dict(6), "First"), made->BaseObject()->GetObjNumber());
    EXPECT_EQ(RefNo(m.Dict(7), "Prev"), made->BaseObject()->GetObjNumber());
    EXPECT_EQ(root->GetChild(0), made);
    TgtPDBookmark* leaf = root->GetChild(3);
    TgtPDBookmark* kid = leaf->AddNewChild(u"Kid", &fit, {});
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(RefNo(m.Dict(9), "First"), kid->BaseObject()->GetObjNumber());
    EXPECT_EQ(RefNo(m.Dict(9), "Last"), kid->BaseObject()->GetObjNumber());
    EXPECT_EQ(DictOf(kid)->LookUp("Prev"), nullptr);
    EXPECT_EQ(DictOf(kid)->LookUp("Count"), nullptr) << "no /Count is written";
  }
}

TEST(Catalog, DocumentActions) {
  MemDoc m(ThreePages({}));
  TgtPDCatalog& catalog = *m.doc.Catalog();
  TgtPDJavaScriptAction js;
  js.SetJavaScript(u"app.beep(0)");
  m.doc.AddAction(js, atBeforeDocSave);
  auto* aa = static_cast<TgtPDDictionary*>(m.Dict(1)->LookUp("AA"));
  ASSERT_NE(aa, nullptr);
  auto* ws = static_cast<TgtPDDictionary*>(aa->LookUp("WS"));
  ASSERT_NE(ws, nullptr);
  EXPECT_TRUE(ws->LookUp("S")->IsName("JavaScript"));
  EXPECT_EQ(static_cast<const TgtPDString*>(ws->LookUp("JS"))->GetString(), "app.beep(0)");
  js.SetJavaScript(u"second()");
  m.doc.AddAction(js, atBeforeDocSave);
  EXPECT_EQ(aa->GetLength(), 1);
  EXPECT_EQ(static_cast<const TgtPDString*>(static_cast<TgtPDDictionary*>(aa->LookUp("WS"))->LookUp("JS"))->GetString(),
            "second()");

  TgtPDRect at(10, 20, 2, 0);
  TgtPDGoToAction goTo(std::make_unique<TgtPDDestination>(&m.doc, m.doc.GetPage(1), FitZoom, &at));
  try {
    m.doc.AddAction(goTo, atBeforeDocPrint);
    ADD_FAILURE() << "no exception";
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "Java Script Action required");
  }
  EXPECT_EQ(aa->LookUp("WP"), nullptr);
  m.doc.AddAction(goTo, atBeforeDocOpen);
  auto* open = static_cast<TgtPDDictionary*>(m.Dict(1)->LookUp("OpenAction"));
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->LookUp("Type")->IsName("Action"));
  EXPECT_TRUE(open->LookUp("S")->IsName("GoTo"));
  auto* d = static_cast<TgtPDArray*>(open->LookUp("D"));
  ASSERT_EQ(d->GetLength(), 5);
  EXPECT_EQ(d->GetRefObj(0)->GetObjNumber(), 3);
  EXPECT_TRUE(d->Get(1)->IsName("XYZ"));
  EXPECT_EQ(Num(*d, 2), 10);
  EXPECT_EQ(Num(*d, 3), 772);
  EXPECT_EQ(Num(*d, 4), 2);
  m.doc.RemoveAction(atBeforeDocSave);
  EXPECT_EQ(aa->LookUp("WS"), nullptr);

  // The two FitR orders: an action's /D and a destination array.
  TgtPDRect box(10, 20, 300, 400);
  TgtPDDestination fitR(&m.doc, m.doc.GetPage(1), FitRect, &box);
  std::unique_ptr<TgtPDArray> array = catalog.MakeDestArray(fitR);
  EXPECT_EQ(std::vector<double>({Num(*array, 2), Num(*array, 3), Num(*array, 4), Num(*array, 5)}),
            std::vector<double>({10, 20, 300, 400}));
  TgtPDGoToRemoteAction remote(std::make_unique<TgtPDDestination>(nullptr, nullptr, FitRect, &box));
  remote.SetPageNum(4);
  remote.SetFileName(u"other.pdf");
  std::unique_ptr<TgtPDDictionary> r = catalog.MakeActionDict(remote);
  auto* rd = static_cast<TgtPDArray*>(r->LookUp("D"));
  EXPECT_EQ(static_cast<const TgtPDInteger*>(rd->Get(0))->GetValue(), 4);
  EXPECT_EQ(std::vector<double>({Num(*rd, 2), Num(*rd, 3), Num(*rd, 4), Num(*rd, 5)}),
            std::vector<double>({10, 400, 300, 20}))
      << "no page here: numbers unconverted, left, bottom, right, top";
  EXPECT_EQ(static_cast<const TgtPDString*>(r->LookUp("F"))->GetString(), "other.pdf");
}

TEST(Catalog, NamedDestinationsAndOutlineNames) {
  MemDoc tree(ThreePages(
      {"<< /Kids [7 0 R 8 0 R] >>", "<< /Names [(a) [4 0 R /Fit] (b) << /D [5 0 R /FitH 9] >>] >>",
       "<< /Names [(c) [3 0 R /Fit] (bad) 12] >>", "<< /Type /Outlines /First 10 0 R /Last 11 0 R >>",
       "<< /Title (to b) /Parent 9 0 R /Next 11 0 R /Dest (b) >>",
       "<< /Title (missing) /Parent 9 0 R /Prev 10 0 R /Dest (zz) >>"},
      "/Names << /Dests 6 0 R >> /Outlines 9 0 R"));
  const TgtNamedDestinations& names = tree.doc.Catalog()->NamedDestinations();
  std::vector<std::string> keys;
  for (const auto& [k, v] : names) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
  TgtPDBookmark* toB = tree.doc.BookmarkRoot()->FirstChild();
  ASSERT_NE(toB->Destination(), nullptr);
  EXPECT_EQ(toB->Destination()->Page(), tree.doc.GetPage(3));
  EXPECT_EQ(toB->Destination()->Rect()->Top(), 9);
  EXPECT_EQ(toB->Next()->Destination(), nullptr) << "a missing name gives no destination";

  MemDoc old(ThreePages({"<< /Chap [4 0 R /XYZ 0 500 0] /Other << /D [5 0 R /Fit] >> >>",
                         "<< /Type /Outlines /First 8 0 R /Last 8 0 R >>",
                         "<< /Title (old) /Parent 7 0 R /Dest /Chap >>"},
                        "/Dests 6 0 R /Outlines 7 0 R"));
  EXPECT_EQ(old.doc.Catalog()->NamedDestinations().size(), 2u);
  TgtPDDestination* chap = old.doc.BookmarkRoot()->FirstChild()->Destination();
  ASSERT_NE(chap, nullptr);
  EXPECT_EQ(chap->Page(), old.doc.GetPage(2));
  EXPECT_EQ(chap->DisplayOptions(), FitZoom);
}

TEST(Outline, CyclesEnd) {
  // 7 -> 8 -> 9 -> back to 7; 8's /First is the root; the Dests tree's
  // kids refer to themselves.
  MemDoc m(ThreePages({"<< /Type /Outlines /First 7 0 R /Last 9 0 R >>",
                       "<< /Title (A) /Parent 6 0 R /Next 8 0 R >>",
                       "<< /Title (B) /Parent 6 0 R /Next 9 0 R /First 6 0 R /Last 6 0 R >>",
                       "<< /Title (C) /Parent 6 0 R /Next 7 0 R /First 11 0 R >>",
                       "<< /Kids [10 0 R] /Names [(x) [3 0 R /Fit]] >>",
                       "<< /Title (D) /Parent 9 0 R /First 9 0 R /Next 11 0 R >>"},
                      "/Outlines 6 0 R /Names << /Dests 10 0 R >>"));
  TgtPDBookmark* root = m.doc.BookmarkRoot();
  TgtPDBookmark* last = root->LastChild();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Title(), u"C");
  EXPECT_EQ(root->Children()->Count(), 3);
  EXPECT_EQ(root->GetChild(5), nullptr);
  EXPECT_EQ(root->GetChild(1)->FirstChild(), nullptr) << "/First to an ancestor";
  EXPECT_EQ(root->GetByTitle(u"nowhere", ottDepthFirst, otdFullSubtree), nullptr);
  EXPECT_EQ(root->GetChild(0)->GetByTitle(u"d", ottDepthFirst, otdFullSubtree)->Title(), u"D");
  EXPECT_EQ(m.doc.Catalog()->NamedDestinations().size(), 1u);
}

}  // namespace
