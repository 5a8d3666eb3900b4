// The page tree over files made here: the depth-first walk, inherited
// attributes, damaged trees, the edits and the flat tree Update writes.
#include <gtest/gtest.h>

#include "pdf/core/exceptions.h"
#include "tests/pdf/pages/page_fixture.h"

namespace {

using namespace pdf;
using pagefixture::Doc;

// The object numbers of the pages in list order.
std::vector<int32_t> PageObjects(TgtPDPageTree& tree) {
  std::vector<int32_t> out;
  for (int64_t i = 1; i <= tree.Count(); ++i) out.push_back(tree.GetPage(i)->Dictionary()->GetObjNumber());
  return out;
}

std::vector<int32_t> Kids(TgtPDDictionary* root) {
  std::vector<int32_t> out;
  auto* kids = static_cast<TgtPDArray*>(root->LookUp("Kids"));
  for (int32_t i = 0; i < kids->GetLength(); ++i) {
    const TgtPDBaseObject* k = kids->GetRefObj(i);
    out.push_back(k->IsIndirectRef() ? k->GetObjNumber() : -1);
  }
  return out;
}

int64_t IntOf(const TgtPDBaseObject* o) { return o && o->IsInteger() ? static_cast<const TgtPDInteger*>(o)->GetValue() : -1; }

// Root 2 (media box 500 x 700, /Count 5 that overstates) holds node 3, page
// 8 and node 6. Node 3 carries /Resources and names page 4 twice; node 6
// sets /Rotate 90 over page 7.
std::vector<std::string> NestedTree() {
  return {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 8 0 R 6 0 R] /Count 5 /MediaBox [0 0 500 700] >>",
          "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R 4 0 R] /Count 3"
          " /Resources << /Font << /F1 9 0 R >> >> >>",
          "<< /Type /Page /Parent 3 0 R /Contents 10 0 R >>",
          "<< /Type /Page /Parent 3 0 R /Resources << >> >>",
          "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R] /Count 1 /Rotate 90 /CropBox [5 5 100 100] >>",
          "<< /Type /Page /Parent 6 0 R /MediaBox [0 0 200 300] >>",
          "<< /Type /Page /Parent 2 0 R /Rotate -90 >>",
          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
          pagefixture::Stream("", "0 0 m")};
}

TEST(PageTree, NestedTreeWalksDepthFirstOnceEachWithInheritance) {
  Doc d(NestedTree());
  TgtPDPageTree& tree = *d.tree;
  EXPECT_EQ(PageObjects(tree), (std::vector<int32_t>{4, 5, 8, 7}));
  // /Count 5 against four pages found: no page is made up past them.
  EXPECT_EQ(tree.Count(), 4);
  EXPECT_EQ(tree.GetPage(5), nullptr);
  EXPECT_EQ(tree.GetPage(0), nullptr);
  EXPECT_EQ(tree.GetPage(3)->PageNum(), 3);
  // One holder per node, which its pages share.
  EXPECT_EQ(tree.HolderCount(), 3);

  // The media box comes from the grandparent, up the /Parent chain.
  TgtPDPage* p1 = tree.GetPage(1);
  ASSERT_NE(p1->Mediabox(), nullptr);
  EXPECT_EQ(p1->GetPageWidth(), 500);
  EXPECT_EQ(p1->GetPageHeight(), 700);
  // Node 3's resources were copied into the page without its own; page 5
  // keeps its own.
  const TgtPDBaseObject* res = d.Object(4)->LookUp("Resources");
  ASSERT_TRUE(res && res->IsDict());
  EXPECT_NE(static_cast<const TgtPDDictionary*>(res)->LookUp("Font"), nullptr);
  EXPECT_EQ(static_cast<const TgtPDDictionary*>(d.Object(5)->LookUp("Resources"))->GetLength(), 0);
  ASSERT_NE(p1->Resource(), nullptr);
  EXPECT_NE(p1->Resource()->GetSubDictionary(resFont), nullptr);

  // Page 7: its parent node's rotation and crop box.
  TgtPDPage* p4 = tree.GetPage(4);
  EXPECT_EQ(p4->Rotate(), 90);
  EXPECT_EQ(p4->GetPageWidth(), 95);
  EXPECT_TRUE(p4->IsInheritedCropBox());
  EXPECT_EQ(tree.GetPage(3)->Rotate(), 270);

  int32_t pages[] = {4, 8};
  for (int32_t n : pages) {
    TgtPDIndirectRef ref(n, 5);
    ASSERT_NE(tree.GetPageByIndRef(&ref), nullptr);
    EXPECT_EQ(tree.GetPageByIndRef(&ref)->Dictionary()->GetObjNumber(), n);
  }
  TgtPDIndirectRef none(3, 0);
  EXPECT_EQ(tree.GetPageByIndRef(&none), nullptr);
}

// Only the immediate parent node's crop box counts.
TEST(PageTree, CropBoxOfGrandparentNodeIsNotInherited) {
  Doc d({"<< /Type /Catalog /Pages 2 0 R >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 /CropBox [0 0 10 10] /MediaBox [0 0 300 400] >>",
         "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>", "<< /Type /Page /Parent 3 0 R >>"});
  TgtPDPage* page = d.tree->GetPage(1);
  EXPECT_EQ(page->Cropbox(), nullptr);
  EXPECT_EQ(page->GetPageWidth(), 300);
}

// /Resources two levels up, on the root only. A font added to the page must
// join them: fresh /Resources of the page's own would hide /F1 from its text.
TEST(PageTree, ResourcesOfGrandparentNodeReachThePage) {
  Doc d({"<< /Type /Catalog /Pages 2 0 R >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources 5 0 R >>",
         "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>", "<< /Type /Page /Parent 3 0 R >>",
         "<< /Font << /F1 6 0 R >> >>", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"});
  TgtPDPage* page = d.tree->GetPage(1);
  const TgtPDBaseObject* stored = d.Object(4)->LookupRefObj("Resources");
  ASSERT_TRUE(stored && stored->IsIndirectRef());
  EXPECT_EQ(stored->GetObjNumber(), 5);
  page->AddResource(resFont, "QF1", d.Object(7));
  TgtPDDictionary* fonts = page->Resource()->GetSubDictionary(resFont);
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(fonts->LookupRefObj("F1")->GetObjNumber(), 6);
  EXPECT_EQ(fonts->LookupRefObj("QF1")->GetObjNumber(), 7);
}

TEST(PageTree, DamagedTreesEndWithoutLoopingOrCrashing) {
  struct Case {
    const char* name;
    std::vector<std::string> objects;
    std::vector<int32_t> pages;
  };
  const Case cases[] = {
      // Node 3 names the root and itself again; page 4's /Parent loops.
      {"kids cycle",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Pages /Kids [2 0 R 4 0 R 3 0 R] >>", "<< /Type /Page /Parent 6 0 R >>",
        "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Pages /Parent 6 0 R >>"},
       {4, 5}},
      // /Kids not an array ends the whole walk; the pages before it stay.
      {"kids not an array",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R 3 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Pages /Kids 7 >>", "<< /Type /Page >>", "<< /Type /Page >>"},
       {4}},
      // Untyped entries: a page by /Contents, a node by /Kids, others skipped.
      {"untyped",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Kids [3 0 R 4 0 R 42 0 R /Name 7] /Count 2 >>",
        "<< /Kids [5 0 R] >>", "<< /Contents [] >>", "<< /Type /Page >>"},
       {5, 4}},
      {"root without kids", {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 3 >>"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc d(c.objects);
    EXPECT_EQ(PageObjects(*d.tree), c.pages);
    for (int64_t i = 1; i <= d.tree->Count(); ++i) {
      TgtPDPage* page = d.tree->GetPage(i);
      EXPECT_EQ(page->GetPageWidth(), 612);
      EXPECT_EQ(page->Rotate(), 0);
    }
  }
}

// Five pages 3..7 under root 2.
std::vector<std::string> FivePages() {
  std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 >>"};
  for (int i = 0; i < 5; ++i) o.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  return o;
}

TEST(PageTree, EditsKeepListAndCountInStep) {
  Doc d(FivePages());
  TgtPDPageTree& tree = *d.tree;
  const TgtPDRect box(0, 0, 300, 400);
  EXPECT_EQ(tree.CreatePage(0, box), nullptr);
  EXPECT_EQ(tree.CreatePage(7, box), nullptr);
  TgtPDPage* last = tree.CreatePage(6, box);
  ASSERT_NE(last, nullptr);
  const int32_t lastNum = last->Dictionary()->GetObjNumber();
  EXPECT_EQ(lastNum, 8);
  EXPECT_EQ(tree.GetPage(6), last);
  EXPECT_EQ(last->GetPageWidth(), 300);
  TgtPDPage* first = tree.CreatePage(1, box);
  const int32_t firstNum = first->Dictionary()->GetObjNumber();
  EXPECT_EQ(PageObjects(tree), (std::vector<int32_t>{firstNum, 3, 4, 5, 6, 7, lastNum}));
  EXPECT_EQ(IntOf(d.Object(2)->LookUp("Count")), 7);
  EXPECT_EQ(tree.GetPage(7)->PageNum(), 7);

  tree.DeletePages(3, 5);  // objects 4, 5, 6
  EXPECT_EQ(PageObjects(tree), (std::vector<int32_t>{firstNum, 3, 7, lastNum}));
  EXPECT_EQ(d.Object(5)->LookUp("Parent"), nullptr);
  EXPECT_NE(d.Object(7)->LookUp("Parent"), nullptr);
  EXPECT_EQ(IntOf(d.Object(2)->LookUp("Count")), 4);

  tree.MovePage(0, 4);  // the last to the front
  EXPECT_EQ(PageObjects(tree), (std::vector<int32_t>{lastNum, firstNum, 3, 7}));
  tree.DeletePage(2);
  EXPECT_EQ(PageObjects(tree), (std::vector<int32_t>{lastNum, 3, 7}));
  EXPECT_EQ(tree.GetPage(3)->PageNum(), 3);

  // Out of range: nothing changes.
  tree.DeletePage(0);
  tree.DeletePage(4);
  tree.DeletePages(2, 9);
  tree.DeletePages(3, 2);
  tree.MovePage(4, 1);
  tree.MovePage(0, 0);
  EXPECT_EQ(PageObjects(tree), (std::vector<int32_t>{lastNum, 3, 7}));
  EXPECT_EQ(IntOf(d.Object(2)->LookUp("Count")), 3);
}

// A new page gets a box of its own: the box its siblings inherit stays.
TEST(PageTree, CreatedPageLeavesTheInheritedMediaBoxAlone) {
  Doc d(NestedTree());
  TgtPDPage* page = d.tree->CreatePage(2, TgtPDRect(0, 0, 10, 20));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPageHeight(), 20);
  EXPECT_FALSE(page->IsInheritedMediaBox());
  EXPECT_EQ(d.tree->GetPage(1)->GetPageHeight(), 700);
  EXPECT_EQ(d.tree->GetPage(3)->GetPageHeight(), 700);
}

TEST(PageTree, UpdateWritesFlatKidsAndKeepsInheritedAttributes) {
  Doc d(NestedTree());
  TgtPDPageTree& tree = *d.tree;
  tree.RequestPages(1, 4);
  tree.Update();
  TgtPDDictionary* root = d.Object(2);
  EXPECT_EQ(Kids(root), (std::vector<int32_t>{4, 5, 8, 7}));
  EXPECT_EQ(IntOf(root->LookUp("Count")), 4);
  for (int32_t n : {4, 5, 7, 8}) {
    const TgtPDBaseObject* parent = d.Object(n)->LookupRefObj("Parent");
    ASSERT_TRUE(parent && parent->IsIndirectRef());
    EXPECT_EQ(parent->GetObjNumber(), 2);
  }
  // Page 7 keeps what node 6 gave it; the root's media box still reaches
  // every page through the root.
  EXPECT_EQ(IntOf(d.Object(7)->LookUp("Rotate")), 90);
  EXPECT_NE(d.Object(7)->LookUp("CropBox"), nullptr);
  EXPECT_EQ(d.Object(4)->LookUp("MediaBox"), nullptr);
  EXPECT_NE(d.Object(4)->LookUp("Resources"), nullptr);

  // A fresh tree over the written dictionaries reads the same pages.
  TgtPDPageTree again(&d.doc, root, nullptr);
  EXPECT_EQ(PageObjects(again), (std::vector<int32_t>{4, 5, 8, 7}));
  EXPECT_EQ(again.GetPage(4)->Rotate(), 90);
  EXPECT_EQ(again.GetPage(4)->GetPageWidth(), 95);
  EXPECT_EQ(again.GetPage(1)->GetPageHeight(), 700);
}

// A node written directly into the root's /Kids outlives the /Kids that
// Update replaces: the holders still read it.
TEST(PageTree, DirectNodeStaysReadableAfterUpdate) {
  Doc d({"<< /Type /Catalog /Pages 2 0 R >>",
         "<< /Type /Pages /Kids [<< /Type /Pages /Kids [3 0 R] /Rotate 90 >>] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R >>"});
  TgtPDPage* page = d.tree->GetPage(1);
  EXPECT_EQ(page->Rotate(), 90);
  d.tree->Update();
  EXPECT_EQ(Kids(d.Object(2)), (std::vector<int32_t>{3}));
  EXPECT_EQ(IntOf(d.Object(3)->LookUp("Rotate")), 90);
  EXPECT_EQ(page->InheritedProp()->GetRotate(), 90);
}

TEST(PageTree, UpdateBeforeAnyPageAccessWritesNothing) {
  Doc d(NestedTree());
  d.tree->Update();
  EXPECT_EQ(Kids(d.Object(2)), (std::vector<int32_t>{3, 8, 6}));
  EXPECT_EQ(IntOf(d.Object(2)->LookUp("Count")), 5);
}

}  // namespace
