// Actions, destinations and file specifications over a hand-written
// three-page file normalised by qpdf: page 1 holds one link per case, an
// outline item and a file attachment carry a destination and an embedded
// file. Edits are saved in full and judged by qpdf; the embedded bytes by
// pdfdetach.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pdf/core/exceptions.h"
#include "pdf/interactive/action.h"
#include "platform/rtl/deflate.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/interactive/interactive_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using interactivefixture::MemDoc;
using interactivefixture::Q;
using enum TgtPageDisplayOptions;

const std::string kAttached = "Attached bytes\nline two\n";

// The /A (or, as "Dest", the /Dest) of each link on page 1, in order.
const std::vector<std::string> kLinks = {
    "/A << /S /URI /URI (http://example.com/a) >>",                       // 0
    "/A << /S /GoTo /D [5 0 R /FitR 10 20 300 400] >>",                     // 1
    "/A << /S /GoTo /D [5 0 R /XYZ null 700 0] >>",                         // 2
    "/A << /S /GoToR /F (other.pdf) /D [0 /Fit] /NewWindow true >>",        // 3
    "/A << /S /GoToE /T << /R /P >> /NewWindow false >>",                   // 4
    "/A << /S /Launch /F << /F (tool) >> /Win << /P (x) /O (open) >> >>",   // 5
    "/A << /S /SubmitForm /F << /FS /URL /F (http://h/x) >> >>",            // 6
    "/A << /S /ImportData /F (data.fdf) >>",                                // 7
    "/A << /S /JavaScript /JS (app.alert\\(1\\)) >>",                       // 8
    "/A << /S /SetOCGState /State [] >>",                                   // 9
    "/A << /URI (no-kind) >>",                                              // 10
    "/A << /S /Named /N /NextPage >>",                                      // 11
    "/A << /S /GoTo /D /Chapter1 >>",                                       // 12
    "/A << /S /Thread /D 0 >>",                                             // 13
    "/A << /S /Sound >>",                                                   // 14
    "/A << /S /Movie >>",                                                   // 15
    "/A << /S /Hide /T (f) >>",                                             // 16
    "/A << /S /ResetForm >>",                                               // 17
    "/A << /S /Rendition >>",                                               // 18
    "/A << /S /Trans >>",                                                   // 19
    "/A << /S /GoTo3DView >>",                                              // 20
    "/A << /S /URI >>",                                                     // 21
    "/A << /S /Launch /F (app) >>",                                         // 22
    "/A << /S /GoToE /F (emb.pdf) >>",                                      // 23
    "/Dest [5 0 R /FitR 10 20 300 400]",                                    // 24
};

// The fixture: written once per process and normalised by qpdf.
const fs::path& Fixture() {
  static const fs::path path = [] {
    const int first = 6, n = static_cast<int>(kLinks.size());
    const int attach = first + n, fileSpecNum = attach + 1, data = attach + 2, outlines = attach + 3, item = attach + 4;
    std::vector<std::string> objects;
    std::string annots;
    for (int i = 0; i < n; ++i) {
      objects.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] " + kLinks[i] + " >>");
      annots += std::to_string(first + i) + " 0 R ";
    }
    annots += std::to_string(attach) + " 0 R";
    objects.push_back("<< /Type /Annot /Subtype /FileAttachment /Rect [20 20 40 40] /FS " + std::to_string(fileSpecNum) +
                      " 0 R >>");
    objects.push_back("<< /Type /Filespec /F (hello.txt) /Desc (greeting) /EF << /F " + std::to_string(data) +
                      " 0 R >> >>");
    objects.push_back(pagefixture::Stream("/Type /EmbeddedFile /Filter /FlateDecode",
                                          rtl::DeflateBytes(kAttached, rtl::kDeflateDefaultLevel)));
    objects.push_back("<< /Type /Outlines /First " + std::to_string(item) + " 0 R /Last " + std::to_string(item) +
                      " 0 R /Count 1 >>");
    objects.push_back("<< /Title (Two) /Parent " + std::to_string(outlines) + " 0 R /Dest [4 0 R /FitH 500] >>");
    const fs::path dir = testsupport::MakeTempDir("fixture");
    testsupport::WriteFile(dir / "raw.pdf",
                           pagefixture::MakePdf(interactivefixture::ThreePages(
                               objects, "/Outlines " + std::to_string(outlines) + " 0 R",
                               "/Annots [" + annots + "]")));
    const int rc = testsupport::RunTool("timeout 20 qpdf --static-id " + Q(dir / "raw.pdf") + " " +
                                        Q(dir / "fixture.pdf"));
    EXPECT_EQ(rc, 0);
    return dir / "fixture.pdf";
  }();
  return path;
}

bool HaveTools() {
  return testsupport::RunTool("timeout 20 qpdf --version") == 0 &&
         testsupport::RunTool("command -v pdfdetach") == 0;
}

// The fixture opened, with its links and outline item at hand.
struct Opened {
  TgtPDDocument doc;
  explicit Opened(const fs::path& file) { doc.LoadDocument(rtl::FromUtf8(file.string())); }
  TgtPDDictionary* Annot(int i) {
    auto* page = static_cast<TgtPDDictionary*>(doc.GetPage(1)->BaseObject());
    return static_cast<TgtPDDictionary*>(static_cast<TgtPDArray*>(page->LookUp("Annots"))->Get(i));
  }
  TgtPDBaseObject* A(int i) { return Annot(i)->LookUp("A"); }
  std::unique_ptr<TgtPDAction> Action(int i) { return TgtPDAction::MakeAction(&doc, nullptr, A(i)); }
  TgtPDDictionary* OutlineItem() {
    auto* outlines = static_cast<TgtPDDictionary*>(doc.Catalog()->Dictionary()->LookUp("Outlines"));
    return static_cast<TgtPDDictionary*>(outlines->LookUp("First"));
  }
  TgtPDDictionary* AttachedSpec() {
    return static_cast<TgtPDDictionary*>(Annot(static_cast<int>(kLinks.size()))->LookUp("FS"));
  }
};

template <class T>
bool Is(const TgtPDAction* a) {
  return dynamic_cast<const T*>(a) != nullptr;
}

void ExpectEdges(TgtPDRect* r, double l, double t, double rr, double b, const std::string& what) {
  ASSERT_NE(r, nullptr) << what;
  EXPECT_EQ(r->Left(), l) << what;
  EXPECT_EQ(r->Top(), t) << what;
  EXPECT_EQ(r->Right(), rr) << what;
  EXPECT_EQ(r->Bottom(), b) << what;
}

TEST(Action, EachKindOfTheFixture) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf or pdfdetach";
  Opened f(Fixture());
  struct Row {
    int link;
    bool (*is)(const TgtPDAction*);
    TgtPDActionType type;
  };
  const std::vector<Row> rows = {
      {0, Is<TgtPDURIAction>, actionURI},           {1, Is<TgtPDGoToAction>, actionGoTo},
      {3, Is<TgtPDGoToRemoteAction>, actionGoToR},  {4, Is<TgtPDGoToEmbeddedAction>, actionGoToE},
      {5, Is<TgtPDLaunchAction>, actionLaunch},     {6, Is<TgtPDSubmitFormAction>, actionSubmitForm},
      {7, nullptr, actionNone},                     {8, Is<TgtPDJavaScriptAction>, actionJavaScript},
      {9, nullptr, actionNone},                     {10, nullptr, actionNone},
      {11, Is<TgtPDNamedAction>, actionNamed},      {13, Is<TgtPDThreadAction>, actionThread},
      {14, Is<TgtPDSoundAction>, actionSound},      {15, Is<TgtPDMovieAction>, actionMovie},
      {16, Is<TgtPDHideAction>, actionHide},        {17, Is<TgtPDResetFormAction>, actionResetForm},
      {18, Is<TgtPDRenditionAction>, actionRendition}, {19, Is<TgtPDTransitionAction>, actionTrans},
      {20, Is<TgtPDGoTo3DViewAction>, actionGoTo3DView},
  };
  for (const Row& r : rows) {
    std::unique_ptr<TgtPDAction> a = f.Action(r.link);
    if (!r.is) {
      EXPECT_EQ(a, nullptr) << "link " << r.link;
      continue;
    }
    ASSERT_NE(a, nullptr) << "link " << r.link;
    EXPECT_TRUE(r.is(a.get())) << "link " << r.link;
    EXPECT_EQ(a->ActionType(), r.type) << "link " << r.link;
    // The field forgotten, /S is read again.
    a->SetActionType(actionNone);
    EXPECT_EQ(a->ActionType(), r.type) << "link " << r.link;
  }

  TgtPDPage* page3 = f.doc.GetPage(3);
  auto goToFitR = f.Action(1);
  auto goToXyz = f.Action(2);
  TgtPDDestination* fitR = goToFitR->Destination();
  TgtPDDestination* xyz = goToXyz->Destination();
  EXPECT_EQ(fitR->DisplayOptions(), FitRect);
  EXPECT_EQ(fitR->Page(), page3);
  ExpectEdges(fitR->Rect(), 10, 400, 300, 20, "action FitR: left, bottom, right, top");
  EXPECT_EQ(xyz->DisplayOptions(), FitZoom);
  EXPECT_EQ(xyz->Page(), page3);
  ExpectEdges(xyz->Rect(), 0, 700, 0, 0, "action XYZ null 700 0");

  auto named = f.Action(12);
  EXPECT_EQ(named->Destination()->Page(), nullptr);
  ExpectEdges(named->Destination()->Rect(), 0, 0, 0, 0, "named /D");

  TgtPDDestination linkDest(&f.doc, nullptr, f.Annot(24)->LookUp("Dest"));
  EXPECT_EQ(linkDest.Page(), page3);
  EXPECT_EQ(linkDest.DisplayOptions(), FitRect);
  ExpectEdges(linkDest.Rect(), 10, 20, 300, 400, "array FitR in array order");
  TgtPDDestination outline(&f.doc, nullptr, f.OutlineItem()->LookUp("Dest"));
  EXPECT_EQ(outline.Page(), f.doc.GetPage(2));
  EXPECT_EQ(outline.DisplayOptions(), FitHeight);
  ExpectEdges(outline.Rect(), 0, 500, 0, 0, "outline FitH 500");

  auto uri = f.Action(0);
  EXPECT_EQ(static_cast<TgtPDURIAction*>(uri.get())->URI(), u"http://example.com/a");
  auto remote = f.Action(3);
  auto* r = static_cast<TgtPDGoToRemoteAction*>(remote.get());
  EXPECT_EQ(r->FileName(), u"other.pdf");
  EXPECT_TRUE(r->OpenInNewWindow());
  EXPECT_EQ(r->Destination()->Page(), nullptr) << "a page number names no page of this file";
  auto embedded = f.Action(4);
  EXPECT_EQ(static_cast<TgtPDGoToEmbeddedAction*>(embedded.get())->TargetType(), ttParent);
  auto launch = f.Action(5);
  auto* l = static_cast<TgtPDLaunchAction*>(launch.get());
  EXPECT_EQ(l->ApplicationToLaunch(), u"tool");
  EXPECT_EQ(l->ApplicationParameter(), u"x");
  EXPECT_EQ(l->LaunchActionType(), ltOpen);
  auto submit = f.Action(6);
  auto* s = static_cast<TgtPDSubmitFormAction*>(submit.get());
  EXPECT_EQ(s->URL(), u"http://h/x");
  ASSERT_NE(s->FileSpec(), nullptr);
  EXPECT_EQ(s->FileSpec()->FileSystem(), fsURL);
  auto js = f.Action(8);
  EXPECT_EQ(static_cast<TgtPDJavaScriptAction*>(js.get())->JavaScript(), u"app.alert(1)");
}

TEST(Action, SettersSaveAndQpdfShowsTheNewEntries) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf or pdfdetach";
  const std::string before = testsupport::ReadFile(Fixture());
  const fs::path out = testsupport::MakeTempDir("save") / "edited.pdf";
  {
    Opened f(Fixture());
    auto uri = f.Action(21);
    auto* u = static_cast<TgtPDURIAction*>(uri.get());
    u->SetURI(u"http://new");
    EXPECT_EQ(u->URI(), u"http://new") << "a hex string reads as its bytes";
    auto launch = f.Action(22);
    auto* l = static_cast<TgtPDLaunchAction*>(launch.get());
    l->SetLaunchActionType(ltPrint);
    EXPECT_EQ(l->LaunchActionType(), ltPrint);
    auto embedded = f.Action(23);
    static_cast<TgtPDGoToEmbeddedAction*>(embedded.get())->SetTargetType(ttChild);
    EXPECT_EQ(static_cast<TgtPDGoToEmbeddedAction*>(embedded.get())->TargetType(), ttChild);
    auto tool = f.Action(5);
    auto* t = static_cast<TgtPDLaunchAction*>(tool.get());
    EXPECT_EQ(t->ApplicationToLaunch(), u"tool");
    t->FileSpec()->SetDescription(u"Tool");
    TgtPDSaveFlags flags;
    flags.Full = true;
    f.doc.SaveDocument(rtl::FromUtf8(out.string()), flags);
  }
  EXPECT_EQ(testsupport::ReadFile(Fixture()), before) << "the source file is never written";
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(out)), 0);
  const std::string json = qpdfjudge::Capture("timeout 20 qpdf --json=2 --json-key=qpdf " + Q(out));
  for (const char* entry : {"\"/URI\": \"u:http://new\"", "\"/Win\": {\n", "\"/O\": \"u:print\"", "\"/R\": \"/C\"",
                            "\"/Desc\": \"u:Tool\""})
    EXPECT_NE(json.find(entry), std::string::npos) << entry;

  Opened again(out);
  const auto* win = static_cast<TgtPDDictionary*>(static_cast<TgtPDDictionary*>(again.A(22))->LookUp("Win"));
  ASSERT_NE(win, nullptr);
  const auto* o = static_cast<const TgtPDString*>(win->LookUp("O"));
  ASSERT_TRUE(o && o->IsString());
  EXPECT_TRUE(o->IsHexString());
  EXPECT_EQ(o->GetString(), "7072696E74");
}

TEST(FileSpec, EmbeddedBytesAreWhatPdfdetachSaves) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf or pdfdetach";
  const fs::path dir = testsupport::MakeTempDir("detach");
  ASSERT_EQ(testsupport::RunTool("timeout 20 pdfdetach -save 1 -o " + Q(dir / "one") + " " + Q(Fixture())), 0);
  Opened f(Fixture());
  TgtPDFileSpec fileSpec(f.AttachedSpec());
  EXPECT_EQ(fileSpec.FileName(), u"hello.txt");
  EXPECT_EQ(fileSpec.Description(), u"greeting");
  EXPECT_TRUE(fileSpec.IsEmbedded());
  EXPECT_EQ(fileSpec.FileSystem(), fsNone);
  rtl::MemoryStream* data = fileSpec.EmbeddedFileStream();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Bytes(), testsupport::ReadFile(dir / "one"));
  EXPECT_EQ(data->Bytes(), kAttached);
  EXPECT_EQ(fileSpec.EmbeddedFileStream(), data) << "read once and kept";
  fileSpec.SetIsEmbedded(false);
  EXPECT_FALSE(fileSpec.IsEmbedded());
  EXPECT_NE(f.AttachedSpec()->LookUp("EF"), nullptr) << "IsEmbedded changes the property only";
}

// Destination arrays read through the view, and given values.
TEST(Destination, ArrayReadings) {
  struct Row {
    std::string array;
    TgtPageDisplayOptions kind;
    double l, t, r, b;
    bool page;
  };
  const std::vector<Row> rows = {
      {"[3 0 R /XYZ 100 700 1.5]", FitZoom, 100, 700, 1.5, 0, true},
      {"[3 0 R /XYZ null null null]", FitZoom, 0, 0, 0, 0, true},
      {"[3 0 R /XYZ]", FitZoom, 0, 0, 0, 0, true},
      {"[3 0 R /FitR 10 20 300 400]", FitRect, 10, 20, 300, 400, true},
      {"[3 0 R /FitH 500]", FitHeight, 0, 500, 0, 0, true},
      {"[3 0 R /FitBV 7]", FitBoundingBoxWidth, 7, 0, 0, 0, true},
      {"[3 0 R /Fit]", FitAll, 0, 0, 0, 0, true},
      {"[3 0 R /Zoom 2]", None, -1, -1, -1, -1, true},
      {"[99 0 R /Fit]", FitAll, 0, 0, 0, 0, false},
      {"[0 /Fit]", FitAll, 0, 0, 0, 0, false},
      {"[]", None, -1, -1, -1, -1, false},
  };
  std::vector<std::string> arrays;
  for (const Row& r : rows) arrays.push_back(r.array);
  MemDoc m(interactivefixture::ThreePages(arrays));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    TgtPDDestination d(&m.doc, nullptr, m.Object(6 + static_cast<int32_t>(i)));
    EXPECT_EQ(d.DisplayOptions(), r.kind) << r.array;
    ExpectEdges(d.Rect(), r.l, r.t, r.r, r.b, r.array);
    EXPECT_EQ(d.Page(), r.page ? m.doc.GetPage(1) : nullptr) << r.array;
  }
  // Filled once: the array changing later is not read again.
  TgtPDDestination once(&m.doc, nullptr, m.Object(9));
  once.Rect();
  static_cast<TgtPDArray*>(m.Object(9))->SetValue(std::make_unique<TgtPDInteger>(11), 2);
  EXPECT_EQ(once.Rect()->Left(), 10);

  TgtPDDestination given(&m.doc, m.doc.GetPage(2), FitAll, nullptr);
  EXPECT_EQ(given.Page(), m.doc.GetPage(2));
  EXPECT_EQ(given.DisplayOptions(), FitAll);
  ExpectEdges(given.Rect(), -1, -1, -1, -1, "given without a rectangle");
  TgtPDRect box(1, 2, 3, 4);
  TgtPDDestination withRect(&m.doc, nullptr, FitRect, &box);
  ExpectEdges(withRect.Rect(), 1, 2, 3, 4, "given rectangle");
}

TEST(Action, BadInputAndNewActions) {
  MemDoc m(interactivefixture::ThreePages({
      "<< /S 5 /URI (x) >>",                           // 6
      "<< /S /GoTo /D [99 0 R /Fit] >>",               // 7
      "<< /S /GoTo /D [3 0 R /XYZ] >>",                // 8
      "<< /S /GoTo /D [3 0 R /Zoom 2] >>",             // 9
      "<< /F (x) /EF << /F 11 0 R >> >>",              // 10
      "<< /Not /AStream >>",                           // 11
  }));
  EXPECT_EQ(TgtPDAction::MakeAction(&m.doc, nullptr, m.Object(6)), nullptr);
  TgtPDURIAction numbered(&m.doc, m.Object(6), nullptr);
  numbered.SetActionType(actionNone);
  try {
    numbered.ActionType();
    ADD_FAILURE() << "no exception";
  } catch (const ExBadAction& e) {
    EXPECT_STREQ(e.what(), "Bad Action object");
  }
  EXPECT_EQ(TgtPDAction::MakeAction(&m.doc, nullptr, m.Object(3)), nullptr) << "a page is no action";
  EXPECT_EQ(TgtPDAction::MakeAction(&m.doc, nullptr, nullptr), nullptr);
  EXPECT_EQ(TgtPDAction::MakeAction(&m.doc, nullptr, actionURI), nullptr);

  EXPECT_EQ(TgtPDAction::MakeAction(&m.doc, nullptr, m.Object(7))->Destination()->Page(), nullptr);
  auto twoElements = TgtPDAction::MakeAction(&m.doc, nullptr, m.Object(8));
  EXPECT_EQ(twoElements->Destination()->Page(), m.doc.GetPage(1));
  ExpectEdges(twoElements->Destination()->Rect(), 0, 0, 0, 0, "/D of two elements");
  auto zoom = TgtPDAction::MakeAction(&m.doc, nullptr, m.Object(9));
  EXPECT_EQ(zoom->Destination()->DisplayOptions(), None);
  ExpectEdges(zoom->Destination()->Rect(), -1, -1, -1, -1, "unknown view name");

  TgtPDFileSpec notStream(m.Object(10));
  EXPECT_TRUE(notStream.IsEmbedded());
  EXPECT_EQ(notStream.EmbeddedFileStream(), nullptr);

  // New actions keep their values in memory only.
  TgtPDGoToRemoteAction remote;
  ASSERT_NE(remote.Destination(), nullptr);
  EXPECT_EQ(remote.Destination()->DisplayOptions(), None);
  remote.SetFileName(u"x.pdf");
  remote.SetOpenInNewWindow(true);
  remote.SetPageNum(4);
  EXPECT_EQ(remote.FileName(), u"x.pdf");
  EXPECT_TRUE(remote.OpenInNewWindow());
  EXPECT_EQ(remote.PageNum(), 4);
  EXPECT_EQ(remote.ActionType(), actionGoToR);
  TgtPDFileSpec plain;
  plain.SetFileSystem(fsURL);
  EXPECT_EQ(plain.FileSystem(), fsURL);
}

// Setters over an existing entry keep its kind; fsNone removes /FS.
TEST(FileSpec, WritesKeepExistingEntries) {
  MemDoc m(interactivefixture::ThreePages({"<< /F <6869> /FS /URL /V false >>", "(plain.txt)"}));
  TgtPDFileSpec fileSpec(m.Object(6));
  EXPECT_EQ(fileSpec.FileName(), u"hi");
  fileSpec.SetFileName(u"ab");
  const auto* f = static_cast<const TgtPDString*>(m.Dict(6)->LookUp("F"));
  EXPECT_TRUE(f->IsHexString());
  EXPECT_EQ(f->GetString(), "6162");
  EXPECT_EQ(fileSpec.FileName(), u"ab");
  fileSpec.SetIsVolatile(true);
  EXPECT_TRUE(static_cast<const TgtPDBoolean*>(m.Dict(6)->LookUp("V"))->GetValue());
  EXPECT_EQ(fileSpec.FileSystem(), fsURL);
  fileSpec.SetFileSystem(fsNone);
  EXPECT_EQ(m.Dict(6)->LookUp("FS"), nullptr);
  EXPECT_EQ(fileSpec.FileSystem(), fsNone);
  fileSpec.SetDescription(u"d");
  const auto* desc = static_cast<const TgtPDString*>(m.Dict(6)->LookUp("Desc"));
  EXPECT_TRUE(desc->IsHexString());
  EXPECT_EQ(desc->GetString(), "64");

  TgtPDFileSpec text(m.Object(7));
  EXPECT_EQ(text.FileName(), u"plain.txt");
  EXPECT_FALSE(text.IsEmbedded());
  EXPECT_EQ(text.EmbeddedFileStream(), nullptr);
}

// Names are read as people see them: the Unicode /UF before /F, hex strings
// as their bytes, UTF-16 after either byte-order mark; a new name reaches
// both entries, so it reads back.
TEST(FileSpec, NamesPreferUnicodeAndDecode) {
  const struct {
    std::string object;
    std::u16string name;
  } cases[] = {
      {"<< /F (att3.txt) /UF <FEFF03C0002E007400780074> >>", u"\u03C0.txt"},
      {"<< /UF (foo.txt) >>", u"foo.txt"},
      {"<< /F (x.txt) /UF 5 >>", u"x.txt"},
      {"<< /F <feff006d002e0078> >>", u"m.x"},
      {"<< /F (\\376\\377\\003\\300\\000.\\000p) >>", u"\u03C0.p"},
      {"<< /F <FFFEC0032E0070006E006700> >>", u"\u03C0.png"},
      {"<< /F <FEFF> >>", u""},
      {"<FEFF0061>", u"a"},
  };
  std::vector<std::string> objects;
  for (const auto& c : cases) objects.push_back(c.object);
  MemDoc m(interactivefixture::ThreePages(objects));
  for (size_t i = 0; i < std::size(cases); ++i) {
    TgtPDFileSpec fileSpec(m.Object(6 + static_cast<int32_t>(i)));
    EXPECT_EQ(fileSpec.FileName(), cases[i].name) << cases[i].object;
  }
  TgtPDFileSpec both(m.Object(6));
  both.SetFileName(u"\u03C0\u03C0.txt");
  EXPECT_EQ(TgtPDFileSpec(m.Object(6)).FileName(), u"\u03C0\u03C0.txt");
  const auto* f = static_cast<const TgtPDString*>(m.Dict(6)->LookUp("F"));
  EXPECT_EQ(f->GetString(), std::string("\xFE\xFF\x03\xC0\x03\xC0\0.\0t\0x\0t", 14));
}

// Descriptions and scripts in the user's language, over a hex, a literal
// and a missing entry: each is saved as PDFDocEncoding or UTF-16 bytes (in
// hex digits for a hex string), so qpdf and the view read it as typed.
TEST(FileSpec, DescriptionsAndScriptsInEveryLanguage) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf or pdfdetach";
  const fs::path dir = testsupport::MakeTempDir("texts");
  testsupport::WriteFile(dir / "source.pdf",
                         pagefixture::MakePdf(interactivefixture::ThreePages(
                             {"<< /Type /Filespec /F (a.txt) /Desc <6869> >>",
                              "<< /Type /Filespec /F (b.txt) /Desc (greeting) >>", "<< /Type /Filespec /F (c.txt) >>",
                              "<< /S /JavaScript /JS <6869> >>", "<< /S /JavaScript /JS (x) >>"},
                             "/Extra [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R]")));
  for (const char* text : {"\u20AC", "Gr\u00FC\u00DFe", "\u0416", "\u4E2D\u6587", "\U0001F600"}) {
    SCOPED_TRACE(text);
    const std::u16string t = rtl::FromUtf8(text);
    const fs::path out = dir / "out.pdf";
    {
      Opened f(dir / "source.pdf");
      for (int32_t n : {6, 7, 8}) {
        TgtPDFileSpec spec(f.doc.BaseDoc()->GetObject(n));
        spec.SetDescription(t);
        EXPECT_EQ(TgtPDFileSpec(f.doc.BaseDoc()->GetObject(n)).Description(), t) << n;
      }
      for (int32_t n : {9, 10}) {
        auto js = TgtPDAction::MakeAction(&f.doc, nullptr, f.doc.BaseDoc()->GetObject(n));
        auto* script = static_cast<TgtPDJavaScriptAction*>(js.get());
        script->SetJavaScript(t);
        auto again = TgtPDAction::MakeAction(&f.doc, nullptr, f.doc.BaseDoc()->GetObject(n));
        EXPECT_EQ(static_cast<TgtPDJavaScriptAction*>(again.get())->JavaScript(), t) << n;
      }
      TgtPDSaveFlags flags;
      flags.Full = true;
      f.doc.SaveDocument(rtl::FromUtf8(out.string()), flags);
    }
    EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(out)), 0);
    // Version 1 shows every string as the text it decodes to.
    const std::string json = qpdfjudge::Capture("timeout 20 qpdf --json=1 --json-key=objects " + Q(out));
    const auto count = [&](const std::string& entry) {
      int n = 0;
      for (size_t at = 0; (at = json.find(entry, at)) != std::string::npos; ++at) ++n;
      return n;
    };
    EXPECT_EQ(count("\"/Desc\": \"" + std::string(text) + "\""), 3) << json;
    EXPECT_EQ(count("\"/JS\": \"" + std::string(text) + "\""), 2) << json;
  }
}

// Stored data that lies about itself ends in an error or a short stream.
TEST(FileSpec, LyingEmbeddedStreamsStayBounded) {
  const std::string flate = rtl::DeflateBytes(std::string(1000, 'z'), 9);
  MemDoc m(interactivefixture::ThreePages({
      "<< /EF << /F 7 0 R >> >>",
      "<< /Length 100000000 >>\nstream\nshort data\nendstream",
      "<< /EF << /F 9 0 R >> >>",
      pagefixture::Stream("/Filter [/FlateDecode /FlateDecode]", flate),
      "<< /EF << /F 11 0 R >> >>",
      pagefixture::Stream("/Filter /FlateDecode", "not deflate at all"),
  }));
  for (int obj : {6, 8, 10}) {
    TgtPDFileSpec fileSpec(m.Object(obj));
    try {
      rtl::MemoryStream* s = fileSpec.EmbeddedFileStream();
      if (s) EXPECT_LE(s->Size(), 4096) << obj;
    } catch (const EPDFProcessor&) {
    }
  }
}

TEST(Document, DamagedFileFailsAtOpen) {
  const fs::path bad = testsupport::MakeTempDir("bad") / "bad.pdf";
  testsupport::WriteFile(bad, "%PDF-1.4\nnothing of a PDF here\n");
  TgtPDDocument doc;
  try {
    doc.LoadDocument(rtl::FromUtf8(bad.string()));
    ADD_FAILURE() << "opened";
  } catch (const ExInvalidPDFFile& e) {
    EXPECT_STREQ(e.what(), "Invalid PDF Document");
  }
}

}  // namespace
