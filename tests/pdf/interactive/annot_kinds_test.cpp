// The annotation kinds over a hand-written file normalised by qpdf: page 1
// is 792 high, page 2 800 high, with one annotation per case. Reads are a
// table of cases; writes are saved in full and judged by qpdf; an embedded
// file's bytes by pdfdetach. Bad input runs over small in-memory files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pdf/core/exceptions.h"
#include "pdf/interactive/annot_kinds.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/exceptions.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/interactive/interactive_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using interactivefixture::MemDoc;
using interactivefixture::Q;
using interactivefixture::Text;

const std::string kTenBytes = "0123456789";

// Annotations of page 1 (792 high), then of page 2 (800 high), in order.
const std::vector<std::string> kPage1 = {
    "/Subtype /Text /Open true /State (Accepted) /StateModel <FEFF005200650076006900650077>",  // 0
    "/Subtype /FreeText /Q 2 /IT /FreeTextTypeWriter",                                          // 1
    "/Subtype /FreeText /Q 5",                                                                  // 2
    "/Subtype /Ink /InkList [[1 2 3 4]]",                                                       // 3
    "/Subtype /Caret /Sy /P",                                                                   // 4
    "/Subtype /Stamp /Name /Approved",                                                          // 5
    "/Subtype /Line /L [10 700 300 650] /LE [/OpenArrow /ROpenArrow] /IC [0 0.5 1] /LL 5.5",    // 6
    "/Subtype /Line /L [1 2 3 4]",                                                              // 7
    "/Subtype /Square /BE << /S /C /I 2 >>",                                                    // 8
    "/Subtype /Square",                                                                         // 9
    "/Subtype /Circle",                                                                         // 10
    "/Subtype /Polygon /Vertices [100 200 150.5 250] /IC [1 0.5 0]",                           // 11
    "/Subtype /PolyLine /Vertices [1 2 3 4] /LE [/Butt]",                                       // 12
    "/Subtype /Link /Dest /Chapter1 /H /O",                                                     // 13
    "/Subtype /Link /A << /S /GoTo /D [3 0 R /Fit] >>",                                         // 14
    "/Subtype /FileAttachment /Name /Paperclip /T (First) /C [0 1 0] /FS FILESPEC",            // 15
    "/Subtype /FileAttachment /Name /Pin /FS (plain.txt)",                                      // 16
    "/Subtype /Screen",                                                                         // 17
    "/Subtype /Movie /Movie << /F (clip.mov) >> /A << /Volume 1 /Mode /Repeat >>",              // 18
    "/Subtype /Sound /Sound << /R 8000 >>",                                                     // 19
    "/Subtype /Popup /Open true",                                                               // 20
};
const std::vector<std::string> kPage2 = {
    "/Subtype /Highlight /QuadPoints [0 0 0 0 0 0 0 0]",  // 0
    "/Subtype /Underline /QuadPoints [1 2 3 4]",          // 1
    "/Subtype /StrikeOut",                                // 2
    "/Subtype /Polygon /Vertices [1 2 3 4]",              // 3
    "/Subtype /Squiggly",                                 // 4
    "/Subtype /Circle /BE (none)",                        // 5
};

const fs::path& Fixture() {
  static const fs::path path = [] {
    const int first = 5;
    const int n1 = static_cast<int>(kPage1.size()), n2 = static_cast<int>(kPage2.size());
    const int fileEntry = first + n1 + n2, data = fileEntry + 1;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"};
    std::string annots1, annots2;
    for (int i = 0; i < n1; ++i) annots1 += std::to_string(first + i) + " 0 R ";
    for (int i = 0; i < n2; ++i) annots2 += std::to_string(first + n1 + i) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots1 + "] >>");
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 800] /Annots [" + annots2 + "] >>");
    for (const auto* page : {&kPage1, &kPage2})
      for (std::string a : *page) {
        if (const size_t at = a.find("FILESPEC"); at != std::string::npos)
          a.replace(at, 8, std::to_string(fileEntry) + " 0 R");
        objects.push_back("<< /Type /Annot /Rect [0 0 10 10] " + a + " >>");
      }
    objects.push_back("<< /Type /Filespec /F (ten.bin) /EF << /F " + std::to_string(data) + " 0 R >> >>");
    objects.push_back(pagefixture::Stream("/Type /EmbeddedFile /Filter /FlateDecode",
                                          rtl::DeflateBytes(kTenBytes, rtl::kDeflateDefaultLevel)));
    const fs::path dir = testsupport::MakeTempDir("fixture");
    testsupport::WriteFile(dir / "raw.pdf", pagefixture::MakePdf(objects));
    EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --static-id " + Q(dir / "raw.pdf") + " " +
                                   Q(dir / "fixture.pdf")),
              0);
    return dir / "fixture.pdf";
  }();
  return path;
}

bool HaveTools() {
  return testsupport::RunTool("timeout 20 qpdf --version >/dev/null && command -v pdfdetach >/dev/null") == 0;
}

std::string Sha256(const fs::path& file) {
  return qpdfjudge::Capture("timeout 20 sha256sum " + Q(file)).substr(0, 64);
}

// The fixture (or a saved copy) opened, its annotations made as the page
// makes them.
struct Opened {
  TgtPDDocument doc;
  explicit Opened(const fs::path& file) { doc.LoadDocument(rtl::FromUtf8(file.string())); }
  TgtPDArray* Annots(int page) {
    auto* d = static_cast<TgtPDDictionary*>(doc.GetPage(page)->BaseObject());
    return static_cast<TgtPDArray*>(d->LookUp("Annots"));
  }
  TgtPDAnnotRef Make(int page, int i) { return TgtPDAnnot::MakeAnnot(&doc, doc.GetPage(page), Annots(page)->Get(i)); }
  TgtPDDictionary* Dict(int page, int i) { return static_cast<TgtPDDictionary*>(Annots(page)->Get(i)); }
  int ObjNo(int page, int i) { return Annots(page)->GetRefObj(i)->GetObjNumber(); }
};

template <class T>
T* As(const TgtPDAnnotRef& a) {
  auto* t = dynamic_cast<T*>(a.get());
  if (!t) ADD_FAILURE() << "wrong class";
  return t;
}

TEST(AnnotKinds, ReadsEachKindsEntries) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf";
  Opened f(Fixture());
  struct Case {
    int page, index;
    std::function<void(TgtPDAnnot*)> check;
  };
  const std::vector<Case> cases = {
      {1, 0,
       [](TgtPDAnnot* a) {
         auto* t = dynamic_cast<TgtPDTextAnnot*>(a);
         EXPECT_TRUE(t->Open());
         EXPECT_EQ(t->State(), u"Accepted");
         EXPECT_EQ(t->StateModel(), u"Review");
       }},
      {1, 1,
       [](TgtPDAnnot* a) {
         auto* t = dynamic_cast<TgtPDFreeTextAnnot*>(a);
         EXPECT_EQ(t->TextAllign(), ftRightJustified);
         EXPECT_EQ(t->Intent(), ftTypeWriter);
         EXPECT_NE(t->Font(), nullptr);
         EXPECT_EQ(t->Opacity(), 100.0);
       }},
      {1, 2, [](TgtPDAnnot* a) { EXPECT_EQ(dynamic_cast<TgtPDFreeTextAnnot*>(a)->TextAllign(), ftLeftJustified); }},
      {1, 3, [](TgtPDAnnot* a) { EXPECT_EQ(dynamic_cast<TgtPDInkAnnot*>(a)->InkList(), u"") << "/InkList unread"; }},
      {1, 4,
       [](TgtPDAnnot* a) {
         EXPECT_EQ(dynamic_cast<TgtPDCaretAnnot*>(a)->CaretSymbol(), csParagraph);
         EXPECT_EQ(a->Opacity(), 0.0);
       }},
      {1, 5,
       [](TgtPDAnnot* a) {
         auto* s = dynamic_cast<TgtPDRubberStampAnnot*>(a);
         EXPECT_EQ(s->StampName(), u"Approved");
         s->SetIconName(riApproved);
         EXPECT_EQ(s->IconName(), riDraft);
       }},
      {1, 6,
       [](TgtPDAnnot* a) {
         auto* l = dynamic_cast<TgtPDLineAnnot*>(a);
         EXPECT_EQ(std::vector<double>({l->X1(), l->Y1(), l->X2(), l->Y2()}), std::vector<double>({10, 92, 300, 142}));
         EXPECT_EQ(l->LineBeginningStyle(), laOpenArrow);
         EXPECT_EQ(l->LineEndingStyle(), laROpenArrow);
         const TgtPDColorValue ic = l->InteriorColor();
         EXPECT_EQ(ic.ColorSpace, DeviceRGB);
         EXPECT_EQ(std::vector<double>(ic.Value, ic.Value + 3), std::vector<double>({0, 0.5, 1}));
         EXPECT_EQ(l->LeaderLines(), 5.5);
         EXPECT_EQ(l->Measure(), nullptr);
       }},
      {1, 8,
       [](TgtPDAnnot* a) {
         auto* s = dynamic_cast<TgtPDSquareAnnot*>(a);
         EXPECT_TRUE(s->IsCloudy());
         EXPECT_EQ(s->Intensity(), 2.0);
       }},
      {1, 9,
       [](TgtPDAnnot* a) {
         auto* s = dynamic_cast<TgtPDSquareAnnot*>(a);
         EXPECT_EQ(s->Intensity(), -1.0);
         EXPECT_FALSE(s->IsCloudy());
       }},
      {1, 11,
       [](TgtPDAnnot* a) {
         auto* p = dynamic_cast<TgtPDPolygonAnnot*>(a);
         EXPECT_EQ(p->GetVertices(), u"100,200,150.5,250");
         EXPECT_EQ(p->GetVertices(), u"100,200,150.5,250") << "a second read does not repeat the values";
         const TgtPDColorValue ic = p->InteriorColor();
         EXPECT_EQ(std::vector<double>(ic.Value, ic.Value + 3), std::vector<double>({0, 0.5, 0}))
             << "the integer component keeps the kept value";
       }},
      {1, 12,
       [](TgtPDAnnot* a) {
         auto* p = dynamic_cast<TgtPDPolyLineAnnot*>(a);
         EXPECT_EQ(p->LineBeginningStyle(), laButt);
         EXPECT_EQ(p->LineEndingStyle(), laSquare) << "/LE of one element: the ending keeps";
       }},
      {1, 13,
       [](TgtPDAnnot* a) {
         auto* l = dynamic_cast<TgtPDLinkAnnot*>(a);
         EXPECT_EQ(l->Destination(), nullptr);
         EXPECT_EQ(l->Action(), nullptr);
         EXPECT_EQ(l->HighLightType(), lhOutline);
       }},
      {1, 14,
       [](TgtPDAnnot* a) {
         auto* l = dynamic_cast<TgtPDLinkAnnot*>(a);
         ASSERT_NE(l->Destination(), nullptr);
         EXPECT_EQ(l->Destination()->DisplayOptions(), TgtPageDisplayOptions::FitAll);
         ASSERT_NE(l->Action(), nullptr);
         EXPECT_EQ(l->Action()->ActionType(), actionGoTo);
         EXPECT_EQ(l->HighLightType(), lhInvert);
       }},
      {1, 15,
       [](TgtPDAnnot* a) {
         auto* f = dynamic_cast<TgtPDFileAttachmentAnnot*>(a);
         EXPECT_EQ(f->AttachmentIcon(), faPaperclip);
         EXPECT_EQ(f->Author(), u"First");
         EXPECT_EQ(f->FileName(), u"ten.bin");
         EXPECT_EQ(f->IconColor().Value[1], 1.0);
       }},
      {1, 16,
       [](TgtPDAnnot* a) {
         auto* f = dynamic_cast<TgtPDFileAttachmentAnnot*>(a);
         EXPECT_EQ(f->AttachmentIcon(), faGraph);
         EXPECT_EQ(f->FileName(), u"plain.txt");
         ASSERT_NE(f->FileSpec(), nullptr);
         EXPECT_EQ(f->FileSpec()->BaseObject(), nullptr);
       }},
      {1, 18,
       [](TgtPDAnnot* a) {
         auto* m = dynamic_cast<TgtPDMovieAnnot*>(a);
         EXPECT_EQ(m->PlayMode(), mmOnce);
         EXPECT_EQ(m->Volume(), 0.0);
         EXPECT_EQ(m->FileName(), u"");
       }},
      {1, 19, [](TgtPDAnnot* a) { EXPECT_EQ(dynamic_cast<TgtPDSoundAnnot*>(a)->SampleRate(), 0.0); }},
      {1, 20, [](TgtPDAnnot* a) { EXPECT_FALSE(dynamic_cast<TgtPDPopUpAnnot*>(a)->IsOpen()); }},
      {2, 5,
       [](TgtPDAnnot* a) {
         auto* c = dynamic_cast<TgtPDCircleAnnot*>(a);
         EXPECT_EQ(c->Intensity(), -1.0) << "/BE of another kind is ignored";
         EXPECT_FALSE(c->IsCloudy());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " annotation " + std::to_string(c.index));
    TgtPDAnnotRef a = f.Make(c.page, c.index);
    ASSERT_TRUE(a);
    c.check(a.get());
  }
}

TEST(AnnotKinds, WritesAreSavedAndQpdfReadsThem) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf";
  const std::string before = Sha256(Fixture());
  const fs::path out = testsupport::MakeTempDir("save") / "edited.pdf";
  {
    Opened f(Fixture());
    TgtPDAnnotRef highlight = f.Make(2, 0), underline = f.Make(2, 1), strike = f.Make(2, 2);
    As<TgtPDMarkUpAnnot>(highlight)->SetQuadPoints(10, 20, 110, 20, 10, 40, 110, 40);
    EXPECT_EQ(As<TgtPDMarkUpAnnot>(highlight)->GetQuadPoints(), u"10,20,110,20,10,40,110,40");
    As<TgtPDMarkUpAnnot>(underline)->SetQuadPoints(1, 2, 3, 4, 5, 6, 7.25, 8);  // /QuadPoints of 4
    As<TgtPDMarkUpAnnot>(strike)->SetQuadPoints(1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(f.Dict(2, 2)->LookUp("QuadPoints"), nullptr) << "without /QuadPoints only the text is kept";

    TgtPDAnnotRef line = f.Make(1, 7);
    As<TgtPDLineAnnot>(line)->SetLineEndingStyle(laSlash);
    As<TgtPDLineAnnot>(line)->SetY1(100);  // an integer element becomes a real
    As<TgtPDLineAnnot>(line)->SetInteriorColor({DeviceRGB, {0.25, 0.5, 0.75, 0}});
    TgtPDAnnotRef polyline = f.Make(1, 12);
    As<TgtPDPolyLineAnnot>(polyline)->SetLineEndingStyle(laDiamond);  // /LE of 1

    TgtPDAnnotRef square = f.Make(1, 9), circle = f.Make(1, 10), polygon = f.Make(2, 3);
    As<TgtPDSquareAnnot>(square)->SetIntensity(1.5);
    As<TgtPDCircleAnnot>(circle)->SetIntensity(1.5);
    As<TgtPDPolygonAnnot>(polygon)->SetIsCloudy(false);
    As<TgtPDPolygonAnnot>(polygon)->SetVertices(u"10,20,30,40,50.5,60");  // /Vertices of 4
    EXPECT_EQ(As<TgtPDPolygonAnnot>(polygon)->GetVertices(), u"10,780,30,760,50.5,740")
        << "read back from /Vertices, unflipped";

    TgtPDAnnotRef attach = f.Make(1, 15);
    auto* fa = As<TgtPDFileAttachmentAnnot>(attach);
    fa->SetAuthor(u"Ann");
    fa->SetAuthor(u"Bob");
    EXPECT_EQ(fa->Author(), u"Bob");
    fa->SetSubject(u"Sub");
    fa->SetAttachmentIcon(faTag);
    // Without /T the first write adds a hex string, the second rewrites it.
    TgtPDAnnotRef plain = f.Make(1, 16);
    As<TgtPDFileAttachmentAnnot>(plain)->SetAuthor(u"Ann");
    As<TgtPDFileAttachmentAnnot>(plain)->SetAuthor(u"Eve");

    TgtPDAnnotRef text = f.Make(1, 0), free = f.Make(1, 2), link = f.Make(1, 13), caret = f.Make(1, 4);
    As<TgtPDTextAnnot>(text)->SetStateModel(u"Marked");
    As<TgtPDTextAnnot>(text)->SetOpen(false);
    As<TgtPDFreeTextAnnot>(free)->SetIntent(ftNone);
    As<TgtPDFreeTextAnnot>(free)->SetTextAllign(ftCentered);
    As<TgtPDLinkAnnot>(link)->SetHighLightType(lhPush);
    As<TgtPDCaretAnnot>(caret)->SetCaretSymbol(csNone);

    TgtPDSaveFlags flags;
    flags.Full = true;
    f.doc.SaveDocument(rtl::FromUtf8(out.string()), flags);
  }
  EXPECT_EQ(Sha256(Fixture()), before) << "the source file is never written";
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(out) + " >/dev/null"), 0);

  Opened saved(out);
  const auto objects = qpdfjudge::QpdfObjects(out, true);
  auto entry = [&](int page, int i) {
    auto it = objects.find(std::to_string(saved.ObjNo(page, i)) + " 0");
    return it == objects.end() ? std::string("(missing)") : it->second;
  };
  struct Expect {
    int page, index;
    const char* json;
  };
  // Text strings are "b:" and the hex bytes of the text qpdf decodes.
  for (const Expect& e : std::vector<Expect>{
           {2, 0, R"("/QuadPoints":[10,780,110,780,10,760,110,760])"},
           {2, 1, R"("/QuadPoints":[1,798,3,796,5,794,7.25,792])"},
           {1, 7, R"("/LE":["/None","/Slash"])"},
           {1, 7, R"("/L":[1,692,3,4])"},
           {1, 7, R"("/IC":[0.25,0.5,0.75])"},
           {1, 12, R"("/LE":["/Butt","/Diamond"])"},
           {1, 9, R"("/BE":{"/CA":0,"/I":1.5})"},
           {1, 10, R"("/BE":{"/I":1.5})"},
           {2, 3, R"("/BE":{"/S":"/S"})"},
           {2, 3, R"("/Vertices":[10,780,30,760,50.5,740])"},
           {1, 15, R"("/T":"b:426f62")"},
           {1, 15, R"("/Subj":"b:537562")"},
           {1, 15, R"("/Name":"/Tag")"},
           {1, 16, R"("/T":"b:457665")"},
           {1, 0, R"("/StateModel":"b:4d61726b6564")"},
           {1, 0, R"("/Open":false)"},
           {1, 2, R"("/IT":"/")"},
           {1, 2, R"("/Q":1)"},
           {1, 13, R"("/H":"/P")"},
           {1, 4, R"("/Sy":"/None")"},
       }) {
    const std::string json = entry(e.page, e.index);
    EXPECT_NE(json.find(e.json), std::string::npos) << e.json << "\n in " << json;
  }
}

TEST(AnnotKinds, SaveToStreamWritesWhatPdfdetachSaves) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf or pdfdetach";
  const fs::path dir = testsupport::MakeTempDir("detach");
  ASSERT_EQ(testsupport::RunTool("timeout 20 pdfdetach -save 1 -o " + Q(dir / "one") + " " + Q(Fixture())), 0);
  ASSERT_EQ(testsupport::ReadFile(dir / "one"), kTenBytes);
  Opened f(Fixture());
  TgtPDAnnotRef a = f.Make(1, 15);
  rtl::MemoryStream target(std::string(100, 'x'));
  target.SetPosition(60);
  As<TgtPDFileAttachmentAnnot>(a)->SaveToStream(&target);  // no FileName read first
  EXPECT_EQ(target.Bytes(), kTenBytes + std::string(90, 'x'));

  // No embedded data (a string /FS, a new annotation): nothing is written.
  TgtPDAnnotRef plain = f.Make(1, 16);
  rtl::MemoryStream untouched(std::string(5, 'y'));
  As<TgtPDFileAttachmentAnnot>(plain)->SaveToStream(&untouched);
  TgtPDFileAttachmentAnnot fresh;
  fresh.SaveToStream(&untouched);
  EXPECT_EQ(untouched.Bytes(), "yyyyy");
}

TEST(AnnotKinds, NewAnnotationsHoldTheirValues) {
  TgtPDLineAnnot line;
  EXPECT_EQ(line.LineBeginningStyle(), laNone);
  EXPECT_EQ(line.InteriorColor().Value[0], 1.0);
  line.SetX1(5);
  line.SetLineEndingStyle(laButt);
  EXPECT_EQ(line.X1(), 5);
  EXPECT_EQ(line.LineEndingStyle(), laButt);

  TgtPDSquareAnnot square;
  EXPECT_EQ(square.Intensity(), 0.0);
  square.SetIsCloudy(true);
  EXPECT_TRUE(square.IsCloudy());

  TgtPDPolygonAnnot polygon;
  EXPECT_EQ(polygon.GetVertices(), u"");
  polygon.SetVertices(u"1,2,3.5,4");
  EXPECT_EQ(polygon.GetVertices(), u"1,2,3.5,4");

  TgtPDLinkAnnot link;
  EXPECT_EQ(link.HighLightType(), lhInvert);
  EXPECT_EQ(link.Destination(), nullptr);

  TgtPDFileAttachmentAnnot attach;
  EXPECT_EQ(attach.AttachmentIcon(), faPushPin);
  const TgtPDColorValue red = attach.IconColor();
  EXPECT_EQ(red.ColorSpace, DeviceRGB);
  EXPECT_EQ(std::vector<double>(red.Value, red.Value + 3), std::vector<double>({1, 0, 0}));
  attach.SetFileName(u"a.txt");
  EXPECT_EQ(attach.FileName(), u"a.txt");

  TgtPDMarkUpAnnot markup(maStrikeOut);
  EXPECT_EQ(markup.AnnotType(), annotStrikeOut);
  markup.SetQuadPoints(0.5, 1, 2, 3, 4, 5, 6, 1234567.1234567);
  EXPECT_EQ(markup.GetQuadPoints(), u"0.5,1,2,3,4,5,6,1234567.123457");

  TgtPDCaretAnnot caret;
  EXPECT_EQ(caret.CaretSymbol(), csNone);
  TgtPDTextAnnot text;
  EXPECT_FALSE(text.Open());
  TgtPDFreeTextAnnot free;
  EXPECT_EQ(free.Intent(), ftNone);
  EXPECT_EQ(TgtPDPopUpAnnot().AnnotType(), annotPopup);
  TgtPDInkAnnot ink;
  ink.SetInkList(u"1,2,3,4");
  EXPECT_EQ(ink.InkList(), u"1,2,3,4");
}

TEST(AnnotKinds, BadEntriesRaiseOnlyWhereTheyShould) {
  MemDoc m(interactivefixture::ThreePages({
      "<< /Type /Annot /Subtype /Text /Open 1 /State 5 /StateModel /Review >>",                       // 6
      "<< /Type /Annot /Subtype /FreeText /Q (2) /IT (FreeTextCallout) >>",                           // 7
      "<< /Type /Annot /Subtype /Line /L (x) /LE /OpenArrow /IC 5 /LL 3 >>",                           // 8
      "<< /Type /Annot /Subtype /Square /BE [1] /IC [/a (b)] >>",                                     // 9
      "<< /Type /Annot /Subtype /Polygon /Vertices 3 /LE [1 2] >>",                                   // 10
      "<< /Type /Annot /Subtype /FileAttachment /Name (Paperclip) /FS 5 /T 7 /C (red) >>",           // 11
      "<< /Type /Annot /Subtype /Link /Dest (named) /A /GoTo /H (N) >>",                              // 12
      "<< /Type /Annot /Subtype /Stamp /Name (Approved) >>",                                          // 13
      "<< /Type /Annot /Subtype /Line /L [1 /x] /LE [] >>",                                           // 14
      "<< /Type /Annot /Subtype /Polygon /Vertices [1 /keep] >>",                                     // 15
  }));
  TgtPDPage* page = m.doc.GetPage(1);
  auto make = [&](int obj) { return TgtPDAnnot::MakeAnnot(&m.doc, page, m.Object(obj)); };

  TgtPDAnnotRef text = make(6);
  auto* t = As<TgtPDTextAnnot>(text);
  for (const auto& read : std::vector<std::function<void()>>{[&] { t->Open(); }, [&] { t->State(); },
                                                             [&] { t->StateModel(); }}) {
    try {
      read();
      ADD_FAILURE() << "no error";
    } catch (const ExBadAnnotation& e) {
      EXPECT_STREQ(e.what(), "Bad Annotation object");
    }
  }
  t->SetOpen(true);  // a wrong kind is replaced by the setter
  EXPECT_TRUE(t->Open());

  // Wrong kinds elsewhere leave the kept values.
  TgtPDAnnotRef free = make(7), line = make(8), square = make(9), polygon = make(10), attach = make(11),
                link = make(12), stamp = make(13);
  EXPECT_EQ(As<TgtPDFreeTextAnnot>(free)->TextAllign(), ftLeftJustified);
  EXPECT_EQ(As<TgtPDFreeTextAnnot>(free)->Intent(), ftNone);
  auto* l = As<TgtPDLineAnnot>(line);
  EXPECT_EQ(l->X1(), 0);
  EXPECT_EQ(l->LineBeginningStyle(), laSquare);
  EXPECT_EQ(l->InteriorColor().ColorSpace, Transparent);
  EXPECT_EQ(l->LeaderLines(), -1.0) << "only a real /LL is read";
  l->SetX2(7);
  EXPECT_EQ(Text(m.Dict(8)->LookUp("L")), "(x)") << "a setter changes an array /L only";
  EXPECT_EQ(As<TgtPDSquareAnnot>(square)->Intensity(), -1.0);
  EXPECT_EQ(As<TgtPDSquareAnnot>(square)->InteriorColor().Value[0], 0.0);
  As<TgtPDSquareAnnot>(square)->SetIntensity(3);
  EXPECT_EQ(Text(m.Dict(9)->LookUp("BE")), "<< /I 3 /CA 0 >>") << "a /BE of another kind is replaced";
  EXPECT_EQ(As<TgtPDPolygonAnnot>(polygon)->GetVertices(), u"");
  EXPECT_EQ(As<TgtPDPolygonAnnot>(polygon)->LineEndingStyle(), laSquare);
  auto* fa = As<TgtPDFileAttachmentAnnot>(attach);
  EXPECT_EQ(fa->AttachmentIcon(), faGraph);
  EXPECT_EQ(fa->FileName(), u"");
  EXPECT_EQ(fa->FileSpec(), nullptr);
  EXPECT_EQ(fa->Author(), u"");
  EXPECT_EQ(fa->IconColor().ColorSpace, Transparent);
  auto* lk = As<TgtPDLinkAnnot>(link);
  EXPECT_EQ(lk->Destination(), nullptr);
  EXPECT_EQ(lk->Action(), nullptr);
  EXPECT_EQ(lk->HighLightType(), lhInvert);
  EXPECT_EQ(As<TgtPDRubberStampAnnot>(stamp)->StampName(), u"");

  // Short arrays are lengthened, never written past their end.
  TgtPDAnnotRef shortLine = make(14), shortPolygon = make(15);
  auto* sl = As<TgtPDLineAnnot>(shortLine);
  sl->SetY2(2);
  sl->SetLineEndingStyle(laCircle);
  EXPECT_EQ(Text(m.Dict(14)->LookUp("L")), "[1 /x 0 790]");
  EXPECT_EQ(Text(m.Dict(14)->LookUp("LE")), "[/None /Circle]");
  auto* sp = As<TgtPDPolygonAnnot>(shortPolygon);
  sp->SetVertices(u"5,6,7,8");
  EXPECT_EQ(Text(m.Dict(15)->LookUp("Vertices")), "[5 /keep 7 784]");
  EXPECT_THROW(sp->SetVertices(u"1,x"), rtl::ConvertError);
  EXPECT_EQ(Text(m.Dict(15)->LookUp("Vertices")), "[5 /keep 7 784]") << "a bad value changes nothing";
  EXPECT_EQ(sp->GetVertices(), u"5,7,784");
}

TEST(AnnotKinds, DamagedFileFailsAtOpen) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf";
  const std::string bytes = testsupport::ReadFile(Fixture());
  const fs::path bad = testsupport::MakeTempDir("bad") / "cut.pdf";
  testsupport::WriteFile(bad, bytes.substr(0, 9) + std::string(bytes.size() / 2, ' '));
  TgtPDDocument doc;
  try {
    doc.LoadDocument(rtl::FromUtf8(bad.string()));
    ADD_FAILURE() << "opened";
  } catch (const ExInvalidPDFFile& e) {
    EXPECT_STREQ(e.what(), "Invalid PDF Document");
  }
}

}  // namespace
