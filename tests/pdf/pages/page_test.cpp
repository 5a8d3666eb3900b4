// The page view: boxes, rotation and size read and written, duration and
// transition, thumbnail, resources added by kind, and the display frame.
#include <gtest/gtest.h>

#include <cmath>

#include "pdf/core/exceptions.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/pages/interactive/page_annots.h"
#include "tests/pdf/pages/page_fixture.h"

namespace {

using namespace pdf;
using pagefixture::Doc;
using pagefixture::OnePage;

const TgtPDBaseObject* Entry(const TgtPDDictionary* d, const char* key) { return d ? d->LookUp(key) : nullptr; }

double NumberAt(const TgtPDBaseObject* array, int32_t i) {
  const TgtPDBaseObject* e = static_cast<const TgtPDArray*>(array)->Get(i);
  return e->IsInteger() ? static_cast<double>(static_cast<const TgtPDInteger*>(e)->GetValue())
                        : static_cast<double>(static_cast<const TgtPDReal*>(e)->GetValue());
}

TEST(Page, SizeAndRotationAsRead) {
  struct Case {
    const char* entries;
    double width, height;
    int32_t rotate;
    bool hasCrop;
  };
  const Case cases[] = {
      {"", 612, 792, 0, false},
      {"/MediaBox [0 0 595 842]", 595, 842, 0, false},
      {"/MediaBox [0 0 595 842] /CropBox [10 20 300 400]", 290, 380, 0, true},
      {"/CropBox [300 400 10 20]", 290, 380, 0, true},
      // A crop box beyond the media box shows only their overlap; one that
      // misses the media box entirely leaves the media box.
      {"/MediaBox [0 0 306 396] /CropBox [0 0 612 792]", 306, 396, 0, true},
      {"/MediaBox [0 0 306 396] /CropBox [100 -50 400 300]", 206, 300, 0, true},
      {"/MediaBox [0 0 100 100] /CropBox [200 200 350 300]", 100, 100, 0, true},
      {"/MediaBox [0 0 600 800] /CropBox [600 800 1000 1000]", 600, 800, 0, true},
      {"/MediaBox [0 (x) 100.5 7]", 100.5, 7, 0, false},  // a non-number element reads 0
      // A box without area is taken as absent, as viewers do.
      {"/MediaBox [0 0 0 0]", 612, 792, 0, false},
      {"/MediaBox [0 0 100.5 (x) 7]", 612, 792, 0, false},
      {"/MediaBox [0 0 800 600] /CropBox [0 0 0 0]", 800, 600, 0, true},
      {"/Rotate -90", 612, 792, 270, false},
      {"/Rotate 450", 612, 792, 90, false},
      {"/Rotate 90.0", 612, 792, 0, false},
      {"/Rotate 4 0 R", 612, 792, 180, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    std::vector<std::string> objects = OnePage(c.entries);
    objects.push_back("180");
    Doc d(objects);
    TgtPDPage* page = d.tree->GetPage(1);
    EXPECT_EQ(page->GetPageWidth(), c.width);
    EXPECT_EQ(page->GetPageHeight(), c.height);
    EXPECT_EQ(page->Rotate(), c.rotate);
    EXPECT_EQ(page->Cropbox() != nullptr, c.hasCrop);
    // Boxes read from the file are not valid: only the setters make them so.
    if (page->Cropbox()) EXPECT_FALSE(page->Cropbox()->IsValid());
  }
}

TEST(Page, RotationWritten) {
  const struct {
    int32_t written, stored, read;
  } cases[] = {{450, 90, 90}, {-90, -90, 270}, {720, 0, 0}, {180, 180, 180}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    for (const char* entries : {"", "/Rotate 270"}) {
      Doc d(OnePage(entries));
      TgtPDPage* page = d.tree->GetPage(1);
      page->SetRotate(c.written);
      EXPECT_EQ(page->Rotate(), c.read);
      const TgtPDBaseObject* r = Entry(d.Object(3), "Rotate");
      ASSERT_TRUE(r && r->IsInteger());
      EXPECT_EQ(static_cast<const TgtPDInteger*>(r)->GetValue(), c.stored);
    }
  }
}

TEST(Page, BoxesWritten) {
  // Integer elements take the nearest integer, real ones the value.
  Doc d(OnePage("/CropBox [0 0 612 792] /MediaBox [0.0 0.0 612.0 792.0]"));
  TgtPDPage* page = d.tree->GetPage(1);
  page->SetCropBox(10.6, 10.6, 10.6, 10.6);
  page->SetMediaBox(10.6, 10.6, 10.6, 10.6);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(NumberAt(Entry(d.Object(3), "CropBox"), i), 11);
    EXPECT_DOUBLE_EQ(NumberAt(Entry(d.Object(3), "MediaBox"), i), 10.6);
  }
  EXPECT_TRUE(page->Cropbox()->IsValid());
  // Halves go to the even neighbour.
  page->SetCropBox(0.5, 1.5, 2.5, -0.5);
  EXPECT_EQ(NumberAt(Entry(d.Object(3), "CropBox"), 1), 2);
  EXPECT_EQ(NumberAt(Entry(d.Object(3), "CropBox"), 2), 2);
  EXPECT_EQ(NumberAt(Entry(d.Object(3), "CropBox"), 0), 0);

  // A box set on a page without one becomes its own array of reals.
  Doc fresh(OnePage("", "/CropBox [0 0 50 50]"));
  TgtPDPage* p = fresh.tree->GetPage(1);
  EXPECT_EQ(p->GetPageWidth(), 50);
  EXPECT_TRUE(p->IsInheritedCropBox());
  p->SetCropBox(1, 2, 201, 302);
  EXPECT_FALSE(p->IsInheritedCropBox());
  EXPECT_EQ(p->GetPageWidth(), 200);
  EXPECT_EQ(p->GetPageHeight(), 300);
  ASSERT_NE(Entry(fresh.Object(3), "CropBox"), nullptr);
  EXPECT_DOUBLE_EQ(NumberAt(Entry(fresh.Object(3), "CropBox"), 3), 302);
  EXPECT_EQ(NumberAt(Entry(fresh.Object(2), "CropBox"), 2), 50);
}

TEST(Page, BleedAndTrimBoxesWithoutInheritance) {
  Doc d(OnePage("/TrimBox [1 2 3 4]", "/BleedBox [0 0 9 9]"));
  TgtPDPage* page = d.tree->GetPage(1);
  const TgtPDRect* bleed = page->Bleedbox();
  EXPECT_EQ(bleed->Left(), -1);
  EXPECT_EQ(bleed->Top(), -1);
  EXPECT_EQ(bleed->Right(), -1);
  EXPECT_EQ(bleed->Bottom(), -1);
  EXPECT_FALSE(bleed->IsValid());
  EXPECT_EQ(page->TrimBox()->Bottom(), 4);
}

TEST(Page, BoxThatIsNotAnArrayIsABadPage) {
  for (const char* key : {"MediaBox", "CropBox", "BleedBox", "TrimBox"}) {
    SCOPED_TRACE(key);
    Doc d(OnePage(std::string("/") + key + " 5"));
    TgtPDPage* page = d.tree->GetPage(1);
    try {
      page->Mediabox();
      page->Cropbox();
      page->Bleedbox();
      page->TrimBox();
      ADD_FAILURE() << "no exception";
    } catch (const ExBadPage& e) {
      EXPECT_STREQ(e.what(), "Bad Page object");
    }
  }
}

TEST(Page, DurationAndTransition) {
  Doc d(OnePage("/Dur 3"));
  TgtPDPage* page = d.tree->GetPage(1);
  EXPECT_EQ(page->Duration(), 3);
  page->SetDuration(7);
  EXPECT_EQ(static_cast<const TgtPDInteger*>(Entry(d.Object(3), "Dur"))->GetValue(), 7);

  // Set twice: one /Dur and one /Trans, the last call's; the real /Dur
  // reads back.
  page->SetPageTransitionEffect(1, teDissolve);
  page->SetPageTransitionEffect(2.5, teSplitVerticalOutward);
  int dur = 0, trans = 0;
  for (int32_t i = 0; i < d.Object(3)->GetLength(); ++i) {
    dur += d.Object(3)->GetKey(i) == "Dur";
    trans += d.Object(3)->GetKey(i) == "Trans";
  }
  EXPECT_EQ(dur, 1);
  EXPECT_EQ(trans, 1);
  EXPECT_EQ(page->Duration(), 3);
  const auto* t = static_cast<const TgtPDDictionary*>(Entry(d.Object(3), "Trans"));
  EXPECT_TRUE(Entry(t, "S")->IsName("Split"));
  EXPECT_TRUE(Entry(t, "Dm")->IsName("V"));
  EXPECT_TRUE(Entry(t, "M")->IsName("O"));
  EXPECT_TRUE(Entry(t, "Type")->IsName("Trans"));

  const struct {
    TgtPDTransitionEffect effect;
    const char* style;
    int64_t di;  // -1: no /Di
  } effects[] = {{teWipeBottomToTop, "Wipe", 90},
                 {teGlitterTopLeftToBottomRight, "Glitter", 315},
                 {teNone, "R", -1},
                 {static_cast<TgtPDTransitionEffect>(40), "R", -1}};
  for (const auto& e : effects) {
    page->SetPageTransitionEffect(1, e.effect);
    t = static_cast<const TgtPDDictionary*>(Entry(d.Object(3), "Trans"));
    EXPECT_TRUE(Entry(t, "S")->IsName(e.style)) << e.style;
    const TgtPDBaseObject* di = Entry(t, "Di");
    EXPECT_EQ(di ? static_cast<const TgtPDInteger*>(di)->GetValue() : -1, e.di);
  }

  Doc bad(OnePage("/Dur /Long"));
  EXPECT_THROW(bad.tree->GetPage(1)->Duration(), ExBadPage);
  Doc none(OnePage(""));
  EXPECT_EQ(none.tree->GetPage(1)->Duration(), 0);
  none.tree->GetPage(1)->SetDuration(4);
  EXPECT_EQ(none.tree->GetPage(1)->Duration(), 4);
}

TEST(Page, ThumbnailIsARawRGBImageWithIntegerSize) {
  Doc d(OnePage(""));
  TgtPDPage* page = d.tree->GetPage(1);
  rtl::MemoryStream rgb(std::string(2 * 3 * 3, '\x7f'));
  page->AddThumbnail(rgb, 2, 3);
  const TgtPDBaseObject* thumb = Entry(d.Object(3), "Thumb");
  ASSERT_TRUE(thumb && thumb->IsStream());
  const TgtPDDictionary* dict = static_cast<const TgtPDStream*>(thumb)->GetDict();
  EXPECT_TRUE(Entry(dict, "Width")->IsInteger());
  EXPECT_EQ(static_cast<const TgtPDInteger*>(Entry(dict, "Height"))->GetValue(), 3);
  EXPECT_EQ(static_cast<const TgtPDInteger*>(Entry(dict, "Length"))->GetValue(), 18);
  EXPECT_TRUE(Entry(dict, "ColorSpace")->IsName("DeviceRGB"));
  EXPECT_EQ(Entry(dict, "Filter"), nullptr);
  EXPECT_EQ(thumb->GetObjNumber(), 4);
}

TEST(Page, AddResourceByKind) {
  // Objects 4 and 5 are what gets registered.
  std::vector<std::string> objects = OnePage("");
  objects.push_back("<< /Type /ExtGState /CA 0.5 >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  Doc d(objects);
  TgtPDPage* page = d.tree->GetPage(1);
  EXPECT_EQ(page->Resource(), nullptr);
  page->AddResource(resExtGState, "GS1", d.Object(4));
  // The page got a new indirect /Resources.
  const TgtPDBaseObject* stored = d.Object(3)->LookupRefObj("Resources");
  ASSERT_TRUE(stored && stored->IsIndirectRef());
  EXPECT_EQ(stored->GetObjNumber(), 6);
  page->AddResource(resFont, "F1", d.Object(5));
  page->AddResource(resFont, "F1", d.Object(4));  // the same name replaces
  page->AddResource(resPattern, "P1", d.Object(4));  // not a kind a page adds
  TgtPDDictionary* fonts = page->Resource()->GetSubDictionary(resFont);
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(fonts->GetLength(), 1);
  EXPECT_EQ(fonts->LookupRefObj("F1")->GetObjNumber(), 4);
  EXPECT_EQ(page->Resource()->GetSubDictionary(resExtGState)->LookUp("GS1"), d.Object(4));
  EXPECT_EQ(page->Resource()->GetSubDictionary(resPattern), nullptr);

  // Resources only on the parent node: the entry lands there.
  Doc inherited({"<< /Type /Catalog /Pages 2 0 R >>",
                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 /Resources 6 0 R >>",
                 "<< /Type /Page /Parent 3 0 R >>", "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 0 >>"
                 "\nstream\n\nendstream",
                 "<< >>"});
  TgtPDPage* child = inherited.tree->GetPage(1);
  child->AddResource(resXObject, "X1", inherited.Any(5));
  const auto* xobjects = static_cast<const TgtPDDictionary*>(Entry(inherited.Object(6), "XObject"));
  ASSERT_NE(xobjects, nullptr);
  EXPECT_EQ(xobjects->LookupRefObj("X1")->GetObjNumber(), 5);
}

TEST(Page, MakeBoxMapsSlicesOntoTheBox) {
  Doc d(OnePage("/CropBox [0 0 612 792]"));
  TgtPDPage* page = d.tree->GetPage(1);
  const struct {
    int32_t rotate;
    bool upsideDown;
    double left, top, right, bottom;
  } cases[] = {
      {0, false, 0, 0, 100, 50},     {0, true, 0, 742, 100, 792},   {90, false, 562, 0, 612, 100},
      {90, true, 0, 0, 50, 100},     {180, false, 512, 742, 612, 792}, {180, true, 512, 0, 612, 50},
      {270, false, 0, 692, 50, 792}, {270, true, 562, 692, 612, 792},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rotate << (c.upsideDown ? " upside down" : ""));
    TgtPDRect box;
    bool crop = false;
    page->MakeBox(144, 144, c.rotate, false, c.upsideDown, 0, 0, 200, 100, box, crop);
    EXPECT_DOUBLE_EQ(box.Left(), c.left);
    EXPECT_DOUBLE_EQ(box.Top(), c.top);
    EXPECT_DOUBLE_EQ(box.Right(), c.right);
    EXPECT_DOUBLE_EQ(box.Bottom(), c.bottom);
    EXPECT_FALSE(crop);
  }
  TgtPDRect whole;
  bool crop = false;
  page->MakeBox(72, 72, 0, false, false, -1, -1, -1, -1, whole, crop);
  EXPECT_TRUE(crop);
  EXPECT_EQ(whole.Right(), 612);
}

// The page frame a display shows on the device.
struct RecordingDevice : TgtPDExportDevice {
  std::vector<std::string> calls;
  bool accept = true;
  bool CheckPageSlice(TgtObject*, double, double, int32_t, bool, bool, double, double, double, double) override {
    calls.push_back("CheckPageSlice");
    return accept;
  }
  void StartPage(int32_t n, TgtPDState& s) override {
    calls.push_back("StartPage " + std::to_string(n) + " rot " + std::to_string(static_cast<int>(s.PageWidth())));
  }
  void EndPage() override { calls.push_back("EndPage"); }
  void SaveState(TgtPDState&) override { calls.push_back("SaveState"); }
  void RestoreState(TgtPDState&) override { calls.push_back("RestoreState"); }
  void Clip(TgtPDState& s) override { calls.push_back(std::string("Clip") + (s.IsCurrentPath() ? " path" : "")); }
};

TEST(Page, DisplayFramesTheContentsAndClipsOnlyToASetCropBox) {
  Doc d({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /Rotate 90 /CropBox [0 0 200 100] /Contents [4 0 R 5 0 R 6 0 R] >>",
         pagefixture::Stream("", "q 1 0 0 1 0 0 c"), pagefixture::Stream("", "m 0 0 l"),
         pagefixture::Stream("", "Q")});
  TgtPDPage* page = d.tree->GetPage(1);
  RecordingDevice dev;
  page->Display(&dev, 72, 72, 0, false, false, false, false);
  // The rotation turns the 200 x 100 page: the state's page is 100 wide.
  // The inner save and restore are the content's own q and Q.
  EXPECT_EQ(dev.calls, (std::vector<std::string>{"CheckPageSlice", "StartPage 1 rot 100", "SaveState", "SaveState",
                                                 "RestoreState", "RestoreState", "EndPage"}));

  page->SetCropBox(0, 0, 200, 100);
  dev.calls.clear();
  page->Display(&dev, 72, 72, 0, false, false, false, false);
  EXPECT_EQ(dev.calls, (std::vector<std::string>{"CheckPageSlice", "StartPage 1 rot 100", "Clip path", "SaveState",
                                                 "SaveState", "RestoreState", "RestoreState", "EndPage"}));

  dev.calls.clear();
  dev.accept = false;
  page->Display(&dev, 72, 72, 0, false, false, false, false);
  EXPECT_EQ(dev.calls, (std::vector<std::string>{"CheckPageSlice"}));
}

// A display lets go of the fonts it read and of the objects it read for
// them and for the annotations it drew (also when it raises), unless a
// caller holds the page or text is being written onto it; while the page
// has annotation views, which outlive the display, what its annotations
// reach stays. A display after a release reads them again.
TEST(Page, DisplayKeepsWhatItReadOnlyWhileThePageIsHeld) {
  struct FontsSeen : TgtPDExportDevice {
    TgtPDPage* page = nullptr;
    bool raise = false, loaded = false;
    void EndPage() override {
      loaded = page->Resource()->FontsLoaded();
      if (raise) throw ExBadPage();
    }
  };
  enum How { Plain, Raises, Held, DrawnOn, Annotated, AnnotViewed };
  const struct Case {
    How how;
    bool viewsKept, fontObjectKept, pageKept;
  } cases[] = {{Plain, false, false, false},   {Raises, false, false, false},   {Held, true, true, true},
               {DrawnOn, true, true, true},    {Annotated, false, false, false}, {AnnotViewed, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    std::vector<std::string> objects = OnePage("/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R" +
                                               std::string(c.how >= Annotated ? " /Annots [6 0 R]" : ""));
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    objects.push_back(pagefixture::Stream("", "BT /F1 12 Tf (Hi) Tj ET"));
    objects.push_back("<< /Type /Annot /Subtype /FreeText /Rect [0 0 50 20] /F 4 /AP << /N 7 0 R >> >>");
    objects.push_back(pagefixture::Stream("/Type /XObject /Subtype /Form /BBox [0 0 50 20] "
                                          "/Resources << /Font << /F1 4 0 R >> >>",
                                          "BT /F1 9 Tf (A) Tj ET"));
    Doc d(objects);
    TgtPDPage* page = d.tree->GetPage(1);
    FontsSeen dev;
    dev.page = page;
    dev.raise = c.how == Raises;
    if (c.how == DrawnOn) page->SetRenderMode(rmOverLay);
    if (c.how == AnnotViewed) {
      ASSERT_EQ(page->GetAnnots()->Count(), 1);
    }
    {
      TgtPageHold hold(c.how == Held ? page : nullptr);
      for (int pass = 0; pass < 2; ++pass) {
        dev.loaded = false;
        if (c.how == Raises)
          EXPECT_THROW(page->Display(&dev, 72, 72, 0, false, false, true, true), ExBadPage);
        else
          page->Display(&dev, 72, 72, 0, false, false, true, true);
        EXPECT_TRUE(dev.loaded);
        EXPECT_EQ(d.doc.BaseDoc()->FindLoaded(4) != nullptr, c.fontObjectKept);
        EXPECT_EQ(d.doc.BaseDoc()->FindLoaded(3) != nullptr, c.pageKept);
        // The annotation and its appearance, once drawn, go with the font.
        if (c.how >= Annotated) {
          EXPECT_EQ(d.doc.BaseDoc()->FindLoaded(7) != nullptr, c.fontObjectKept);
        }
        EXPECT_EQ(page->Resource()->FontsLoaded(), c.viewsKept);
      }
    }
    // The last hold gone, the page keeps nothing of the display.
    if (c.how == Held) {
      EXPECT_EQ(d.doc.BaseDoc()->FindLoaded(3), nullptr);
      EXPECT_FALSE(page->Resource()->FontsLoaded());
    }
  }
}

// The tree's walk and each display give an unchanged page dictionary back
// to the document, and the page reads it again when next used. A page with
// an edit in its dictionary or in a box written in it keeps it, and so does
// one whose dictionary was in memory before the walk, as whoever read it
// may still point into it.
TEST(Page, UnchangedDictionaryIsLetGoAndReadAgain) {
  enum Edit { None, Rotated, BoxEdited, ReadBefore };
  const struct Case {
    Edit edit;
    bool kept;
    int32_t rotate;
    double width;
  } cases[] = {{None, false, 0, 300}, {Rotated, true, 90, 300}, {BoxEdited, true, 0, 100}, {ReadBefore, true, 0, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    std::vector<std::string> objects = OnePage("/MediaBox [0 0 300 400] /CropBox [0 0 300 400] /Contents 4 0 R");
    objects.push_back(pagefixture::Stream("", "0 0 m 10 10 l S"));
    Doc d(objects);
    TgtPDBaseDoc& base = *d.doc.BaseDoc();
    const TgtPDDictionary* before = c.edit == ReadBefore ? d.Object(3) : nullptr;
    TgtPDPage* page = d.tree->GetPage(1);
    EXPECT_EQ(base.FindLoaded(3) != nullptr, c.edit == ReadBefore);
    if (c.edit == Rotated) page->SetRotate(90);
    if (c.edit == BoxEdited) page->Cropbox()->SetRight(100);
    RecordingDevice dev;
    page->Display(&dev, 72, 72, 0, false, false, false, false);
    EXPECT_EQ(dev.calls.back(), "EndPage");
    EXPECT_EQ(base.FindLoaded(3) != nullptr, c.kept);
    EXPECT_EQ(page->Rotate(), c.rotate);
    EXPECT_EQ(page->GetPageWidth(), c.width);
    ASSERT_NE(page->Dictionary(), nullptr);
    EXPECT_EQ(page->Dictionary()->GetObjNumber(), 3);
    if (before) EXPECT_EQ(page->Dictionary(), before);
  }
}

}  // namespace
