// Annotations, actions, page and document events, attachments and custom
// document information of generated files: the bytes written and what qpdf,
// MuPDF, poppler and xmllint read back.
#include "pdfwriter/annotations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

namespace fs = std::filesystem;
using test_helpers::Count;
using test_helpers::Dictionary;
using test_helpers::Fill;
using test_helpers::ObjectHolding;
using test_helpers::Output;
using test_helpers::Q;
using test_helpers::StreamData;
using test_helpers::XmpPacket;
using test_helpers::Written;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::WriteFile;

// A letter document in pixels with two pages: `onPage1` runs on the
// first, `onPage2` on the second; `setup` before BeginDoc.
Written WriteDoc(const std::string& name, const Fill& onPage1, const Fill& onPage2 = {}, const Fill& setup = {}) {
  const fs::path dir = testsupport::MakeTempDir("annots");
  test_helpers::LetterPixelEngine engine;
  engine.SetFileName(rtl::FromUtf8((dir / name).string()));
  if (setup) setup(engine);
  engine.BeginDoc();
  engine.Font().SetName(u"Arial");
  engine.TextOut(40, 20, u"Page one");
  if (onPage1) onPage1(engine);
  engine.NewPage();
  engine.TextOut(40, 20, u"Page two");
  if (onPage2) onPage2(engine);
  engine.EndDoc();
  Written w{dir / (name + ".pdf"), {}};
  w.pdf = ReadFile(w.path);
  return w;
}

void Encrypt(TgtPDFEngine& engine) {
  TgtPDFEncryptionSettings& e = engine.Encryption();
  e.SetEnabled(true);
  e.SetLevel(elRC4_128Bit);
  e.SetOwnerPassword("own");
  e.SetUserPassword("usr");
}

template <class T>
std::unique_ptr<T> Annot(double left, double top, double right, double bottom) {
  auto a = std::make_unique<T>();
  a->SetRect(docengine::TgtRect{left, top, right, bottom});
  a->FTitle = u"Title";
  a->FSubject = u"Subject";
  a->FContents = u"Note (1) \u00e9";
  a->FBorderColor = 0x0000FF;  // red
  return a;
}

// The references of a page dictionary's /Annots, in order.
std::vector<int> AnnotRefs(const std::string& page) {
  std::vector<int> refs;
  const size_t at = page.find("/Annots [");
  if (at == std::string::npos) return refs;
  std::string list = page.substr(at + 9, page.find(']', at) - at - 9);
  for (size_t i = 0; i < list.size();) {
    const size_t next = list.find(" 0 R", i);
    if (next == std::string::npos) break;
    refs.push_back(std::stoi(list.substr(i, next - i)));
    i = next + 4;
  }
  return refs;
}

int PageObject(const std::string& pdf, int page) {
  const std::string kids = Dictionary(pdf, 2);
  size_t at = kids.find("/Kids [") + 7;
  for (int i = 1; i < page; ++i) at = kids.find(" 0 R", at) + 5;
  return std::stoi(kids.substr(at));
}

// --- annotations ------------------------------------------------------------------------------

// One annotation of every kind, in the order the kinds are tried.
void AddEveryKind(TgtPDFEngine& engine, const fs::path& attached) {
  auto text = Annot<TgtAnnotText>(100, 100, 120, 120);
  text->FIcon = 2;
  text->FOpen = true;
  text->FPreferences = AnnotPref(apPrint);
  engine.AddAnnotItem(std::move(text));
  auto free = Annot<TgtAnnotFreeText>(100, 140, 300, 170);
  free->FFont.SetName(u"Arial");
  free->FFont.SetSize(14);
  free->FAlignment = 2;
  free->FFontColor = 0xFF0000;
  free->FPreferences = AnnotPref(apHidden) | AnnotPref(apLocked);
  engine.AddAnnotItem(std::move(free));
  auto link = Annot<TgtAnnotLink>(100, 180, 200, 200);
  link->FHighlightMode = 3;
  link->FBorderWidth = 2;
  engine.AddAnnotItem(std::move(link));
  auto line = Annot<TgtAnnotLine>(100, 220, 300, 260);
  line->FX1 = 100, line->FY1 = 220, line->FX2 = 300, line->FY2 = 260;
  line->FLineEndStyle = 6;
  line->FDashPattern = "3 2";
  line->FBrush = std::make_unique<TgtAnnotBrush>();  // the kind's own /BS stays the only one
  engine.AddAnnotItem(std::move(line));
  auto square = Annot<TgtAnnotSquare>(100, 280, 200, 330);
  square->FBorderEffect = 1;
  square->FIntensity = 2;
  square->FRectDifferences = {1, 2, 3, 4};
  engine.AddAnnotItem(std::move(square));
  auto polygon = Annot<TgtAnnotPolygon>(100, 340, 200, 400);
  polygon->FVertices = {{100, 340}, {200, 340}, {150, 400}};
  engine.AddAnnotItem(std::move(polygon));
  auto polyline = Annot<TgtAnnotPolyLine>(220, 340, 320, 400);
  polyline->FVertices = {{220, 340}, {320, 400}};
  polyline->FLineBeginStyle = 3;
  engine.AddAnnotItem(std::move(polyline));
  auto stamp = Annot<TgtAnnotStamp>(400, 100, 600, 160);
  stamp->FStampName = 12;
  engine.AddAnnotItem(std::move(stamp));
  auto circle = Annot<TgtAnnotCircle>(400, 180, 500, 280);
  engine.AddAnnotItem(std::move(circle));
  auto markup = Annot<TgtAnnotMarkup>(400, 300, 500, 320);
  markup->FMarkupType = 3;
  markup->FQuadPoints = {{400, 300}, {500, 300}, {400, 320}, {500, 320}};
  engine.AddAnnotItem(std::move(markup));
  auto caret = Annot<TgtAnnotCaret>(400, 340, 410, 360);
  caret->FCaretSymbol = 1;
  engine.AddAnnotItem(std::move(caret));
  auto ink = Annot<TgtAnnotInk>(400, 380, 500, 440);
  ink->FInkPoints = {{400, 380}, {450, 440}, {500, 380}};
  engine.AddAnnotItem(std::move(ink));
  auto file = Annot<TgtAnnotFileAttachment>(400, 460, 420, 480);
  file->FIcon = 1;
  file->FFileName = rtl::FromUtf8(attached.string());
  file->FBrush = std::make_unique<TgtAnnotBrush>();
  file->FBrush->SetWidth(0);  // ignored: the width stays 1
  file->FBrush->SetStyle(absDashed);
  engine.AddAnnotItem(std::move(file));
}

struct KindCase {
  const char* subtype;
  std::vector<std::string> entries;
};

TEST(Annotations, EveryKindOnPageOneAfterTheLinksOfTheText) {
  const fs::path dir = testsupport::MakeTempDir("attach");
  const fs::path attached = dir / "data.bin";
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7 % 256);
  WriteFile(attached, bytes);

  const Written w = WriteDoc("kinds", [&](TgtPDFEngine& engine) {
    engine.TextOut(40, 600, u"See www.example.com");
    AddEveryKind(engine, attached);
  });
  EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(w.path)), 0) << Output("qpdf --check " + Q(w.path));

  const std::vector<int> refs = AnnotRefs(Dictionary(w.pdf, PageObject(w.pdf, 1)));
  ASSERT_EQ(refs.size(), 14u);
  EXPECT_NE(Dictionary(w.pdf, refs[0]).find("/URI"), std::string::npos) << "the text's link comes first";
  EXPECT_TRUE(AnnotRefs(Dictionary(w.pdf, PageObject(w.pdf, 2))).empty());

  const std::vector<KindCase> cases = {
      {"/Text", {"/Name /Note", "/Open true", "/T <FEFF005400690074006C0065>", "/M(D:", "/F 4\r\n"}},
      {"/FreeText",
       {"/DA <312E3030303020302E3030303020302E30303030207267>/DS <FEFF", "/Contents <4E6F74652028312920E9>",
        "/F 130\r\n"}},
      {"/Link", {"/H /P", "/Border [0 0 2]", "/C [1.0000 0.0000 0.0000]", "/F 0\r\n"}},
      {"/Line", {"/LE [/None /ClosedArrow]", "/D [3 2] /S /S>>", "/IC [0.0000 0.0000 0.0000]"}},
      {"/Square", {" /BE << /S /C /I 2>> /RD [1.0000 2.0000 3.0000 4.0000]"}},
      {"/Polygon", {"/Vertices [75.0000 537.0000 150.0000 537.0000 112.5000 492.0000 ] "}},
      {"/PolyLine", {"/LE [/Circle /None]"}},
      {"/Stamp", {"/Name /Draft"}},
      {"/Circle", {"/RD [0.0000 0.0000 0.0000 0.0000]"}},
      {"/StrikeOut", {"/QuadPoints [300.0000 567.0000 375.0000 567.0000 300.0000 552.0000 375.0000 552.0000 ]"}},
      {"/Caret", {"/Sy /None"}},
      {"/Ink", {"/InkList [[300.0000 507.0000 337.5000 462.0000 375.0000 507.0000 ]]"}},
      {"/FileAttachment", {"/Name /Paperclip", "/Type /Filespec", "/BS << /W 1/S /D >>"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string shown = Output("mutool show " + Q(w.path) + " " + std::to_string(refs[i + 1]));
    const std::string raw = Dictionary(w.pdf, refs[i + 1]);
    SCOPED_TRACE(cases[i].subtype + ("\n" + raw));
    EXPECT_NE(shown.find(std::string("/Subtype ") + cases[i].subtype), std::string::npos) << shown;
    for (const std::string& entry : cases[i].entries) EXPECT_NE(raw.find(entry), std::string::npos) << entry;
    EXPECT_LE(Count(raw, "/BS"), 1u);
  }
  // The embedded file: its stream comes before the annotation that names
  // it, and poppler saves the same bytes.
  const std::string attachment = Dictionary(w.pdf, refs[13]);
  const size_t ef = attachment.find("/EF<< /F ");
  ASSERT_NE(ef, std::string::npos) << attachment;
  const int stream = std::stoi(attachment.substr(ef + 9));
  EXPECT_GT(stream, refs[13]);
  EXPECT_LT(w.pdf.find("\r\n" + std::to_string(stream) + " 0 obj"),
            w.pdf.find("\r\n" + std::to_string(refs[13]) + " 0 obj"));
  EXPECT_NE(Output("pdfdetach -list " + Q(w.path)).find("1: data.bin"), std::string::npos);
  const fs::path saved = testsupport::MakeTempDir("detached");
  EXPECT_EQ(RunTool("timeout 60 pdfdetach -saveall -o " + Q(saved) + " " + Q(w.path)), 0);
  EXPECT_EQ(ReadFile(saved / "data.bin"), bytes);
  // Page points flipped against the 792-point page: (100, 100)-(120, 120) px.
  EXPECT_EQ(Dictionary(w.pdf, refs[1]).find("<<\r\n/Type /Annot/Rect [75.0000 717.0000 90.0000 702.0000]"), 0u)
      << Dictionary(w.pdf, refs[1]);
}

TEST(Annotations, AcceptedOnlyInsideTheBandOfAnOpenDocument) {
  const fs::path dir = testsupport::MakeTempDir("accept");
  test_helpers::LetterPixelEngine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "accept").string()));
  engine.AddAnnotItem(Annot<TgtAnnotText>(10, 10, 20, 20));  // no document yet: dropped
  engine.BeginDoc();
  const double right = 816;  // the letter page's band, measured from the page
  engine.AddAnnotItem(Annot<TgtAnnotStamp>(right, 10, right + 20, 30));       // Left on the band's right edge
  engine.AddAnnotItem(Annot<TgtAnnotCircle>(right + 1, 10, right + 20, 30));  // outside: dropped
  engine.AddAnnotItem(Annot<TgtAnnotCaret>(-30, 10, -20, 30));                // outside: dropped
  // Refused with an error, and nothing of them is written.
  EXPECT_THROW(engine.AddAnnotItem(Annot<TgtPDFAnnot>(10, 10, 20, 20)), rtl::Exception);
  auto missing = Annot<TgtAnnotFileAttachment>(10, 10, 20, 20);
  missing->FFileName = rtl::FromUtf8((dir / "no such file").string());
  EXPECT_THROW(engine.AddAnnotItem(std::move(missing)), rtl::Exception);
  engine.TextOut(40, 20, u"Page one");
  engine.EndDoc();
  engine.AddAnnotItem(Annot<TgtAnnotText>(10, 10, 20, 20));  // after the end: dropped

  const std::string pdf = ReadFile(dir / "accept.pdf");
  EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(dir / "accept.pdf")), 0);
  const std::vector<int> refs = AnnotRefs(Dictionary(pdf, PageObject(pdf, 1)));
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_NE(Dictionary(pdf, refs[0]).find("/Subtype /Stamp"), std::string::npos);
  EXPECT_EQ(Count(pdf, "/Type /Annot"), 1u);
  EXPECT_EQ(pdf.find("/FileAttachment"), std::string::npos);
}

// --- actions and events ----------------------------------------------------------------------

std::unique_ptr<TgtAnnotLink> LinkWith(std::unique_ptr<TgtAnnotAction> action, double top) {
  auto link = Annot<TgtAnnotLink>(100, top, 200, top + 20);
  link->FAction = std::move(action);
  return link;
}

TEST(Actions, AnnotationFormOfEveryKind) {
  auto named = std::make_unique<TgtAnnotNamedAction>();
  auto fit = std::make_unique<TgtAnnotGoToAction>();
  fit->FDestPage = 2;
  fit->FFitType = 1;
  auto xyz = std::make_unique<TgtAnnotGoToAction>();
  xyz->FDestPage = 1;
  xyz->FDestRect = {40, 100, 0, 0};
  xyz->FZoom = 2;
  auto outside = std::make_unique<TgtAnnotGoToAction>();
  outside->FDestPage = 3;
  auto uri = std::make_unique<TgtAnnotURIAction>();
  uri->FURI = u"https://example.org/a b";
  auto launch = std::make_unique<TgtAnnotLaunchAction>();
  launch->FFileName = u"run.sh";
  launch->FNewWindow = true;
  auto remote = std::make_unique<TgtAnnotGoToRAction>();
  remote->FFileName = u"other.pdf";
  remote->FDestPage = 2;
  remote->FFitType = 2;
  remote->FDestRect = {0, 100, 0, 0};
  auto script = std::make_unique<TgtAnnotJavaScriptAction>();
  script->FScript = u"ab";
  auto noPage = std::make_unique<TgtAnnotGoToRAction>();
  noPage->FFileName = u"other.pdf";
  noPage->FDestPage = 0;

  std::vector<std::unique_ptr<TgtAnnotAction>> actions;
  actions.push_back(std::move(named));
  actions.push_back(std::move(fit));
  actions.push_back(std::move(xyz));
  actions.push_back(std::move(outside));
  actions.push_back(std::move(uri));
  actions.push_back(std::move(launch));
  actions.push_back(std::move(remote));
  actions.push_back(std::move(script));
  actions.push_back(std::move(noPage));
  const Written w = WriteDoc("actions", [&](TgtPDFEngine& engine) {
    for (size_t i = 0; i < actions.size(); ++i) engine.AddAnnotItem(LinkWith(std::move(actions[i]), 100 + 30.0 * i));
  });
  EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(w.path)), 0) << Output("qpdf --check " + Q(w.path));
  const std::vector<int> refs = AnnotRefs(Dictionary(w.pdf, PageObject(w.pdf, 1)));
  ASSERT_EQ(refs.size(), 9u);
  const std::string page1 = std::to_string(PageObject(w.pdf, 1)), page2 = std::to_string(PageObject(w.pdf, 2));
  const std::string expected[] = {
      "/A << /Type /Action/S /Named/N  /NextPage >> ",
      "/A << /Type /Action/S /GoTo/D [" + page2 + " 0 R /Fit  ] >> ",
      "/A << /Type /Action/S /GoTo/D [" + page1 + " 0 R /XYZ 30.0000 717.0000 2 ] >> ",
      "",
      "/A << /Type /Action/S /URI /URI <68747470733A2F2F6578616D706C652E6F72672F612062> >> ",
      "/A << /Type /Action/S /Launch/F <72756E2E7368> /NewWindow true >> ",
      "/A << /Type /Action/S /GoToR/F <6F746865722E706466>/D [1 /FitH 717.0000  ] /NewWindow false >> ",
      "/A << /Type /Action/S /JavaScript/JS <FEFF00610062> >> ",
      "",  // a remote page before the first
  };
  for (size_t i = 0; i < refs.size(); ++i) {
    const std::string link = Dictionary(w.pdf, refs[i]);
    if (expected[i].empty()) {
      EXPECT_EQ(link.find("/A <<"), std::string::npos) << link;
    } else {
      EXPECT_NE(link.find(expected[i] + "/F 0\r\n"), std::string::npos) << expected[i] << "\n" << link;
    }
  }
}

TEST(Actions, PageEventsOpenAndCloseTheirPage) {
  auto event = [](int page, std::unique_ptr<TgtAnnotAction> open, std::unique_ptr<TgtAnnotAction> close) {
    auto e = std::make_unique<TgtPageEventAction>();
    e->SetPageNo(page);
    e->SetOpenAction(std::move(open));
    e->SetCloseAction(std::move(close));
    return e;
  };
  auto script = [](const std::u16string& text) {
    auto js = std::make_unique<TgtAnnotJavaScriptAction>();
    js->FScript = text;
    return js;
  };
  auto goTo = [](int page) {
    auto action = std::make_unique<TgtAnnotGoToAction>();
    action->FDestPage = page;
    action->FFitType = 1;
    return action;
  };
  const Written w = WriteDoc(
      "events",
      [&](TgtPDFEngine& engine) {
        // Page 1: both actions null adds nothing; a go-to to page 2, which
        // has not started when page 1 ends, writes no action.
        engine.AddPageEventAction(event(1, nullptr, nullptr));
        engine.AddPageEventAction(event(3, script(u"x"), nullptr));  // a page the document never has
        engine.AddPageEventAction(event(2, std::make_unique<TgtAnnotNamedAction>(), nullptr));
        engine.AddPageEventAction(event(2, script(u"ab"), goTo(1)));  // replaces the first for page 2
      },
      [&](TgtPDFEngine& engine) { engine.AddPageEventAction(event(1, goTo(2), nullptr)); });
  EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(w.path)), 0) << Output("qpdf --check " + Q(w.path));
  EXPECT_EQ(Dictionary(w.pdf, PageObject(w.pdf, 1)).find("/AA"), std::string::npos);
  const std::string page2 = Dictionary(w.pdf, PageObject(w.pdf, 2));
  EXPECT_NE(page2.find("/AA << /O <</S /JavaScript /JS <FEFF00610062>>>/C <</S /GoTo /D [" +
                       std::to_string(PageObject(w.pdf, 1)) + " 0 R /Fit  ]>> >>"),
            std::string::npos)
      << page2;
  EXPECT_EQ(w.pdf.find("/Named"), std::string::npos);
}

TEST(Actions, DocumentScriptsSetAfterBeginDocOnly) {
  const Written w = WriteDoc(
      "docjs", [](TgtPDFEngine& engine) { engine.DocEventJSAction().SetAfterSave(u"ab"); }, {},
      [](TgtPDFEngine& engine) {
        engine.DocEventJSAction().SetBeforeClose(u"gone");
        engine.DocEventJSAction().SetBeforePrint(u"gone");
      });
  EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(w.path)), 0);
  const std::string catalog = Dictionary(w.pdf, 1);
  const size_t aa = catalog.find(" /AA ");
  ASSERT_NE(aa, std::string::npos) << catalog;
  EXPECT_EQ(Dictionary(w.pdf, std::stoi(catalog.substr(aa + 5))), "<<\r\n/DS << /S /JavaScript/JS <6162> >>\r\n>>\r\n");

  // Nothing set: no object and no /AA.
  const Written none = WriteDoc(
      "nojs", {}, {}, [](TgtPDFEngine& engine) { engine.DocEventJSAction().SetAfterPrint(u"before the document"); });
  EXPECT_EQ(none.pdf.find("/AA"), std::string::npos);
  EXPECT_EQ(none.pdf.find("/JavaScript"), std::string::npos);
}

// --- custom document information and attachments ------------------------------------------

std::unique_ptr<TgtPDFCustomDocInfo> Info(TgtCustomDocInfoSchema schema, const std::u16string& name,
                                          const std::u16string& value) {
  auto info = std::make_unique<TgtPDFCustomDocInfo>();
  info->SetSchema(schema);
  info->SetName(name);
  info->SetValue(value);
  return info;
}

void AddTwoEntries(TgtPDFEngine& engine) {
  engine.AddCustomDocInfo(Info(schDublinCore, u"source", u"Tom & Jerry <\"quoted\"> 'it'"));
  engine.AddCustomDocInfo(Info(schDublinCore, u"coverage", u"\u00e9t\u00e9"));
}

TEST(CustomDocInfo, OneStreamOrOnePdfaPacketHoldsEveryEntry) {
  struct Case {
    const char* name;
    TgtPDFVersion version;
    const char* description;
  };
  for (const Case& c :
       {Case{"plain", PDF_VER14, "<rdf:Description about=''\r\nxmlns:dc='http://purl.org/dc/elements/1.1/'>"},
        Case{"pdfa", PDFA_VER2B, "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"}}) {
    SCOPED_TRACE(c.name);
    const Written w = WriteDoc(std::string("info_") + c.name, AddTwoEntries, {},
                               [&](TgtPDFEngine& engine) { engine.SetPDFVersion(c.version); });
    EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(w.path)), 0) << Output("qpdf --check " + Q(w.path));
    EXPECT_EQ(Count(Dictionary(w.pdf, 1), "/Metadata"), 1u) << Dictionary(w.pdf, 1);
    EXPECT_EQ(Count(w.pdf, "/Type /Metadata") + Count(w.pdf, "/Type/Metadata"), 1u);
    const std::string packet = XmpPacket(w.path);
    EXPECT_EQ(Count(packet, c.description), 2u) << packet;
    // The markup characters come back as they were given.
    EXPECT_NE(packet.find("<dc:source>Tom &amp; Jerry &lt;&quot;quoted&quot;&gt; &apos;it&apos;</dc:source>"),
              std::string::npos);
    EXPECT_NE(packet.find("<dc:coverage>\xC3\xA9t\xC3\xA9</dc:coverage>"), std::string::npos);
    const fs::path xml = w.path.parent_path() / (w.path.stem().string() + ".xmp");
    EXPECT_EQ(Output("xmllint --xpath 'string(//*[local-name()=\"source\"])' " + Q(xml)),
              "Tom & Jerry <\"quoted\"> 'it'\n");
  }
  const Written none = WriteDoc("info_none", {});
  EXPECT_EQ(none.pdf.find("/Metadata"), std::string::npos);
}

// Characters XML 1.0 cannot hold are dropped from the values, in plain and
// PDF/A files alike: xmllint accepts the packet (XmpPacket checks it).
TEST(CustomDocInfo, ControlCharactersLeaveThePacketWellFormed) {
  const std::u16string value = std::u16string(u"a\u0001b\u000B\u000Cc\u001F ") + char16_t(0xD800) + u"d" +
                               char16_t(0xDFFF) + u"\uFFFE\uFFFFe\U0001F600";
  for (TgtPDFVersion version : {PDF_VER14, PDFA_VER2B}) {
    SCOPED_TRACE(static_cast<int>(version));
    const Written w = WriteDoc(
        "controls", [&](TgtPDFEngine& engine) { engine.AddCustomDocInfo(Info(schDublinCore, u"source", value)); },
        {}, [&](TgtPDFEngine& engine) { engine.SetPDFVersion(version); });
    const std::string packet = XmpPacket(w.path);
    EXPECT_NE(packet.find("<dc:source>abc de\xF0\x9F\x98\x80</dc:source>"), std::string::npos) << packet;
  }
}

TEST(CustomDocInfo, NameThatIsNoXmlNameRefused) {
  for (const char16_t* name : {u"", u"1st", u"a b", u"x:y", u"a<b"}) {
    const Written w = WriteDoc("badname", [&](TgtPDFEngine& engine) {
      EXPECT_THROW(engine.AddCustomDocInfo(Info(schBasic, name, u"v")), rtl::Exception) << rtl::ToUtf8(name);
    });
    EXPECT_EQ(w.pdf.find("/Metadata"), std::string::npos);
  }
  const Written fine = WriteDoc("goodname", [](TgtPDFEngine& engine) {
    engine.AddCustomDocInfo(Info(schRightsManagement, u"_Owner-2.\u00e9", u"v"));
  });
  EXPECT_NE(XmpPacket(fine.path).find("<xmpRights:_Owner-2.\xC3\xA9>v</xmpRights:_Owner-2.\xC3\xA9>"),
            std::string::npos);
}

TEST(CustomDocInfo, AttachFileTakesTheFolderOfAFullPath) {
  const fs::path dir = testsupport::MakeTempDir("attachpath");
  fs::create_directories(dir / "Report");
  WriteFile(dir / "Report" / "report", "inside the folder named like the file");
  WriteFile(dir / "plain.txt", "found under folder and name");
  const Written w = WriteDoc("attached", [&](TgtPDFEngine& engine) {
    engine.AttachFile(rtl::FromUtf8((dir / "Report" / "report").string()), u"report", u"the report");
    engine.AttachFile(rtl::FromUtf8(dir.string()), u"plain.txt");  // no name at the end: the folder itself
  });
  EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(w.path)), 0);
  const fs::path saved = testsupport::MakeTempDir("attachsaved");
  EXPECT_EQ(RunTool("timeout 60 pdfdetach -saveall -o " + Q(saved) + " " + Q(w.path)), 0);
  EXPECT_EQ(ReadFile(saved / "report"), "inside the folder named like the file");
  EXPECT_EQ(ReadFile(saved / "plain.txt"), "found under folder and name");
}

// --- encrypted documents -------------------------------------------------------------------

TEST(Annotations, EncryptedStringsDecryptToTheirValues) {
  const fs::path dir = testsupport::MakeTempDir("encattach");
  WriteFile(dir / "data.bin", "embedded bytes");
  const Written w = WriteDoc(
      "encrypted",
      [&](TgtPDFEngine& engine) {
        AddEveryKind(engine, dir / "data.bin");
        auto uri = std::make_unique<TgtAnnotURIAction>();
        uri->FURI = u"https://example.org/";
        engine.AddAnnotItem(LinkWith(std::move(uri), 600));
        auto js = std::make_unique<TgtAnnotJavaScriptAction>();
        js->FScript = u"app.alert(1)";
        engine.AddAnnotItem(LinkWith(std::move(js), 640));
        engine.DocEventJSAction().SetBeforePrint(u"print()");
        auto event = std::make_unique<TgtPageEventAction>();
        event->SetPageNo(1);
        auto open = std::make_unique<TgtAnnotJavaScriptAction>();
        open->FScript = u"opened()";
        event->SetOpenAction(std::move(open));
        engine.AddPageEventAction(std::move(event));
        engine.AddCustomDocInfo(Info(schBasic, u"Label", u"secret label"));
      },
      {}, Encrypt);
  EXPECT_EQ(RunTool("timeout 60 qpdf --check --password=usr " + Q(w.path)), 0)
      << Output("qpdf --check --password=usr " + Q(w.path));
  const std::string all = Output("mutool show -p usr " + Q(w.path) + " grep");
  // mutool's compact form of the decrypted objects.
  for (const char* shown :
       {"/URI(https://example.org/)", "/M(D:", "/Contents<FEFF004E006F007400650020002800310029002000E9>",
        "/JS<FEFF006100700070002E0061006C006500720074002800310029>", "/FS<</F(data.bin)",
        "/AA<</O<</S/JavaScript/JS<FEFF006F00700065006E0065006400280029>>>>>", "/WP<</S/JavaScript/JS(print\\(\\))>>"})
    EXPECT_NE(all.find(shown), std::string::npos) << shown << "\n" << all;
  EXPECT_NE(XmpPacket(w.path, "usr").find("<xmp:Label>secret label</xmp:Label>"), std::string::npos);
  const fs::path saved = testsupport::MakeTempDir("encsaved");
  EXPECT_EQ(RunTool("timeout 60 pdfdetach -upw usr -saveall -o " + Q(saved) + " " + Q(w.path)), 0);
  EXPECT_EQ(ReadFile(saved / "data.bin"), "embedded bytes");
}

}  // namespace
}  // namespace pdfwriter
