// Merging, appending and inserting pages through the document component,
// with the merged files' bookmarks, and the component's outline views.
// Fixtures: a.pdf (2 pages; Intro -> 1, Details -> 2 with its child Notes)
// and b.pdf (3 pages; Summary -> 3), each with a text field "Name".
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/components/errors.h"
#include "pdf/components/pdf_document.h"
#include "pdf/core/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/fixtures.h"
#include "tests/pdf/components/outline_json.h"
#include "tests/pdf/pages/page_fixture.h"

namespace {

using namespace componenttest;
using namespace pdf;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

struct Item {
  std::string title;
  int page;
  int parent;  // index of the parent item, -1 at the top
};

// Pages "<L> page <n>" of 300 x 200, a text field "Name" on page 1 and the
// outline items in the order given (children after their parent).
std::string MakeFile(char letter, int pages, const std::vector<Item>& items) {
  // 1 catalog, 2 page tree, 3 font, 4 field, 5 outline root, then per page
  // the page and its content, then the items.
  const int firstPage = 6, firstItem = firstPage + 2 * pages;
  auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
  std::vector<std::string> o;
  o.push_back("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >>" +
              std::string(items.empty() ? "" : " /Outlines 5 0 R") + " >>");
  std::string kids;
  for (int p = 0; p < pages; ++p) kids += ref(firstPage + 2 * p) + " ";
  o.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  o.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  o.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (" + std::string(1, letter) +
              ") /Rect [20 20 200 40] /P " + ref(firstPage) + " >>");
  std::string top;
  std::vector<std::vector<int>> children(items.size());
  std::vector<int> roots;
  for (size_t i = 0; i < items.size(); ++i)
    (items[i].parent < 0 ? roots : children[static_cast<size_t>(items[i].parent)]).push_back(static_cast<int>(i));
  auto firstLast = [&](const std::vector<int>& list) {
    if (list.empty()) return std::string();
    return " /First " + ref(firstItem + list.front()) + " /Last " + ref(firstItem + list.back()) + " /Count " +
           std::to_string(list.size());
  };
  o.push_back("<< /Type /Outlines" + firstLast(roots) + " >>");
  for (int p = 0; p < pages; ++p) {
    o.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents " + ref(firstPage + 2 * p + 1) +
                " /Resources << /Font << /F1 3 0 R >> >>" + (p == 0 ? " /Annots [4 0 R]" : "") + " >>");
    const std::string text = "BT /F1 18 Tf 20 100 Td (" + std::string(1, letter) + " page " +
                             std::to_string(p + 1) + ") Tj ET";
    o.push_back(pagefixture::Stream("", text));
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    const std::vector<int>& siblings = it.parent < 0 ? roots : children[static_cast<size_t>(it.parent)];
    const auto at = std::find(siblings.begin(), siblings.end(), static_cast<int>(i)) - siblings.begin();
    std::string d = "<< /Title (" + it.title + ") /Parent " + ref(it.parent < 0 ? 5 : firstItem + it.parent) +
                    " /Dest [" + ref(firstPage + 2 * (it.page - 1)) + " /XYZ 0 200 0]";
    if (at > 0) d += " /Prev " + ref(firstItem + siblings[static_cast<size_t>(at - 1)]);
    if (static_cast<size_t>(at + 1) < siblings.size())
      d += " /Next " + ref(firstItem + siblings[static_cast<size_t>(at + 1)]);
    o.push_back(d + firstLast(children[i]) + " >>");
  }
  return pagefixture::MakePdf(o);
}

// The page texts of a file, one entry per page ("A page 1", ...).
std::vector<std::string> PageTexts(const fs::path& pdf) {
  std::vector<std::string> pages;
  std::string page;
  for (char c : PdfText(pdf)) {
    if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else if (c != '\n') {
      page += c;
    }
  }
  return pages;
}

std::string Sha256(const fs::path& f) { return testsupport::RunProgram({"sha256sum", f.string()}, 30).out; }

class MergeComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::RunTool("timeout 20 qpdf --version") != 0 || testsupport::RunTool("timeout 20 pdftotext -v") != 0)
      GTEST_SKIP() << "no qpdf or poppler";
    dir = testsupport::MakeTempDir("merge");
    a = dir / "a.pdf";
    b = dir / "b.pdf";
    testsupport::WriteFile(a, MakeFile('A', 2, {{"Intro", 1, -1}, {"Details", 2, -1}, {"Notes", 2, 1}}));
    testsupport::WriteFile(b, MakeFile('B', 3, {{"Summary", 3, -1}}));
    ASSERT_EQ(PageTexts(b), (std::vector<std::string>{"B page 1", "B page 2", "B page 3"}));
    sums = Sha256(a) + Sha256(b);
  }
  void TearDown() override {
    if (!sums.empty()) EXPECT_EQ(Sha256(a) + Sha256(b), sums) << "a source changed";
  }
  // Saved to a new file that qpdf passes.
  fs::path Save(TgtPDFDocument& doc, const std::string& name) {
    const fs::path out = dir / name;
    doc.SaveToFile(U(out), false, false);
    const testsupport::ProgramRun check = testsupport::RunProgram({"qpdf", "--check", out.string()}, 60);
    EXPECT_EQ(check.code, 0) << name << "\n" << check.out;
    return out;
  }
  // The component's messages and progress, in order.
  void Record(TgtPDFDocument& doc) {
    doc.OnStatusMessage = [this](TgtCustomPDFDocument*, const std::u16string& m) { log.push_back(rtl::ToUtf8(m)); };
    doc.OnOperationProgress = [this](TgtCustomPDFDocument*, TgtOperation op, int32_t done, int32_t total) {
      log.push_back("progress " + std::to_string(op) + " " + std::to_string(done) + "/" + std::to_string(total));
    };
  }
  rtl::StringList Files(std::initializer_list<fs::path> files) {
    rtl::StringList list;
    for (const fs::path& f : files) list.Add(U(f));
    return list;
  }

  fs::path dir, a, b;
  std::string sums;
  std::vector<std::string> log;
};

TEST_F(MergeComponent, MergesFilesWithTheirBookmarks) {
  TgtPDFDocument doc;
  doc.SetMergeOptions(moIncludeOutlines);
  Record(doc);
  doc.MergeDocs(Files({a, b}));
  EXPECT_EQ(log, (std::vector<std::string>{"Merging File: a.pdf", "progress 0 1/2", "Merging File: a.pdf",
                                           "progress 0 1/2", "Merging File: b.pdf", "progress 0 2/2",
                                           "2 documents merged successfully"}));
  // Depth first, as the views list them before the save.
  std::unique_ptr<rtl::StringList> titles = doc.GetBookMarkAsString();
  EXPECT_EQ(rtl::ToUtf8(titles->Text()), "Intro\r\nDetails\r\nNotes\r\nSummary\r\n");
  const fs::path out = Save(doc, "merged.pdf");
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--show-npages", out.string()}, 30).out, "5\n");
  EXPECT_EQ(PageTexts(out),
            (std::vector<std::string>{"A page 1", "A page 2", "B page 1", "B page 2", "B page 3"}));
  EXPECT_EQ(QpdfOutlines(out), (std::vector<OutlineEntry>{
                                   {0, "Intro", 1}, {0, "Details", 2}, {1, "Notes", 2}, {0, "Summary", 5}}));
  // The second file's field was renamed against the first's.
  const std::string form = testsupport::RunProgram({"qpdf", "--json", "--json-key=acroform", out.string()}, 30).out;
  EXPECT_NE(form.find("\"fullname\": \"Name\""), std::string::npos);
  EXPECT_NE(form.find("\"fullname\": \"Name_1\""), std::string::npos);
}

TEST_F(MergeComponent, BookmarkMergeHandlerPutsAFileUnderItsOwnItem) {
  TgtPDFDocument doc;
  doc.SetMergeOptions(moIncludeOutlines);
  std::vector<std::string> names;
  doc.OnBookmarkMerge = [&](TgtCustomPDFDocument*, std::u16string& FileName, std::u16string& Title,
                            std::unique_ptr<TgtPDFAction>&, std::unique_ptr<TgtBookmarkAttribute>& Attribute) {
    names.push_back(rtl::ToUtf8(FileName));
    if (FileName.ends_with(u"b.pdf")) {
      Title = u"File B";
      Attribute = std::make_unique<TgtBookmarkAttribute>(graphics::FontStyle::fsItalic, graphics::clBlue);
    }
  };
  doc.MergeDocs(Files({a, b}));
  const fs::path out = Save(doc, "titled.pdf");
  EXPECT_EQ(names, (std::vector<std::string>{a.string(), b.string()}));
  const std::vector<OutlineEntry> outlines = QpdfOutlines(out);
  ASSERT_EQ(outlines.size(), 5u);
  EXPECT_EQ(outlines[3].title, "File B");
  EXPECT_EQ(outlines[3].level, 0);
  EXPECT_EQ(outlines[4], (OutlineEntry{1, "Summary", 5}));
}

TEST_F(MergeComponent, MergedPagesFollowOrLeadTheDocumentsOwn) {
  {
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(b), u""));
    doc.MergeDocs(Files({a}));
    EXPECT_EQ(PageTexts(Save(doc, "loaded.pdf")),
              (std::vector<std::string>{"B page 1", "B page 2", "B page 3", "A page 1", "A page 2"}));
  }
  {
    // [a stream, a loaded component] on an unloaded one: the entries in
    // list order, the component's document lent as the base.
    TgtPDFDocument other;
    ASSERT_TRUE(other.LoadFromFile(U(a), u""));
    rtl::MemoryStream stream(testsupport::ReadFile(b));
    TgtPDFDocument doc;
    doc.SetMergeOptions(moIncludeOutlines);
    Record(doc);
    doc.MergeDocs(std::vector<TgtMergeEntry>{&stream, &other});
    EXPECT_EQ(doc.PageCount(), 5);
    EXPECT_EQ(log.back(), "2 documents merged successfully");
    EXPECT_EQ(PageTexts(Save(doc, "objects.pdf")),
              (std::vector<std::string>{"B page 1", "B page 2", "B page 3", "A page 1", "A page 2"}));
  }
}

TEST_F(MergeComponent, AppendsAndInsertsListedPagesInListOrder) {
  struct Case {
    const char* name;
    std::function<void(TgtPDFDocument&)> run;
    bool loadA;
    std::vector<std::string> pages;
    std::string status;
  };
  TgtPDFDocument source;
  ASSERT_TRUE(source.LoadFromFile(U(b), u""));
  const std::vector<Case> cases = {
      {"append file", [&](TgtPDFDocument& d) { d.AppendPagesFrom(U(b), u"3,1"); }, true,
       {"A page 1", "A page 2", "B page 3", "B page 1"}, "Appending Pages..."},
      {"append stream", [&](TgtPDFDocument& d) {
         rtl::MemoryStream s(testsupport::ReadFile(b));
         d.AppendPagesFrom(s, u"2");
       }, true, {"A page 1", "A page 2", "B page 2"}, "Appending Pages..."},
      {"insert file first", [&](TgtPDFDocument& d) { d.InsertPagesFrom(U(b), u"3,1", 0); }, true,
       {"B page 3", "B page 1", "A page 1", "A page 2"}, "Inserting Pages..."},
      {"insert component between", [&](TgtPDFDocument& d) { d.InsertPagesFrom(source, u"2-3", 1); }, true,
       {"A page 1", "B page 2", "B page 3", "A page 2"}, "Inserting Pages..."},
      {"append component, unloaded", [&](TgtPDFDocument& d) { d.AppendPagesFrom(source, u""); }, false,
       {"B page 1", "B page 2", "B page 3"}, "Appending Pages..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    TgtPDFDocument doc;
    if (c.loadA) ASSERT_TRUE(doc.LoadFromFile(U(a), u""));
    Record(doc);
    c.run(doc);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), c.status);
    const int n = static_cast<int>(c.pages.size()) - (c.loadA ? 2 : 0);
    EXPECT_EQ(log.back(), "progress " + std::to_string(c.status[0] == 'A' ? opAppend : opInsert) + " " +
                              std::to_string(n) + "/" + std::to_string(n));
    EXPECT_EQ(PageTexts(Save(doc, "copy.pdf")), c.pages);
  }
}

// A tree sink that writes "parent > text" lines.
class LineSink : public TgtBookmarkTreeSink {
 public:
  Node AddNode(Node Parent, const std::u16string& Text) override {
    nodes.push_back(std::make_unique<std::string>(rtl::ToUtf8(Text)));
    lines.push_back((Parent ? *static_cast<std::string*>(Parent) : std::string("-")) + " > " + *nodes.back());
    return nodes.back().get();
  }
  std::vector<std::unique_ptr<std::string>> nodes;
  std::vector<std::string> lines;
};

TEST_F(MergeComponent, OutlineViews) {
  TgtPDFDocument doc;
  doc.SetMergeOptions(moIncludeOutlines);
  doc.MergeDocs(Files({a, b}));
  // Searches: top level only, one level down, everywhere; exact case.
  EXPECT_NE(doc.GetBookmark(u"Summary", btdSiblingsOnly), nullptr);
  EXPECT_EQ(doc.GetBookmark(u"Notes", btdSiblingsOnly), nullptr);
  EXPECT_NE(doc.GetBookmark(u"Notes", btdChildrenOnly), nullptr);
  EXPECT_NE(doc.GetBookmark(u"Notes", btdFullSubTree), nullptr);
  EXPECT_EQ(doc.GetBookmark(u"notes", btdFullSubTree), nullptr);
  TgtPDFOutline* details = doc.GetBookmark(u"Details", btdSiblingsOnly);
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->BookmarkIndex(), 1);
  EXPECT_EQ(details->Destination()->PageNo(), 2);
  EXPECT_EQ(details->Child()->Title(), u"Notes");
  EXPECT_EQ(details->Child()->Parent(), details);
  EXPECT_EQ(details->Prev()->Title(), u"Intro");
  EXPECT_EQ(details->Next()->Next(), nullptr);

  LineSink sink;
  doc.GetBookMarks(sink);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"- > ", " > Intro", " > Details", "Details > Notes",
                                                   " > Summary"}));

  // Deleting after the last item changes nothing; before it, the view goes.
  TgtPDFOutline* summary = doc.GetBookmark(u"Summary", btdSiblingsOnly);
  summary->DeleteNext();
  EXPECT_EQ(rtl::ToUtf8(doc.GetBookMarkAsString()->Text()), "Intro\r\nDetails\r\nNotes\r\nSummary\r\n");
  details->DeleteNext();
  EXPECT_EQ(rtl::ToUtf8(doc.GetBookMarkAsString()->Text()), "Intro\r\nDetails\r\nNotes\r\n");
  EXPECT_EQ(details->Next(), nullptr);

  // A bold red child; a remote go-to to page 3 stored as 2; an action in
  // pixels written in points; a destination at the left edge 100.
  TgtPDFDestination fitV(2, dtFitV, 100);
  EXPECT_EQ(fitV.Left(), 100);
  EXPECT_EQ(fitV.PageNo(), 2);
  EXPECT_EQ(fitV.DestinationType(), dtFitV);
  TgtPDFDestination five(5, dtFitV, 100);
  EXPECT_EQ(five.Left(), 100);
  EXPECT_EQ(five.PageNo(), 5);
  ASSERT_NE(details->AddChild(u"Red", fitV, TgtBookmarkAttribute(graphics::FontStyle::fsBold, graphics::clRed)),
            nullptr);
  TgtPDFGoToRAction remote(3, dtFit);
  remote.SetFileName(u"other.pdf");
  EXPECT_EQ(remote.PageNo(), 3);
  ASSERT_NE(details->AddNext(u"Remote", remote, TgtBookmarkAttribute()), nullptr);
  TgtPDFGoToAction go(2, dtXYZ, 96, 48, 1.5);
  TgtPDFOutline* added = details->AddPrev(u"Go", go, TgtBookmarkAttribute());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Next(), details);
  EXPECT_EQ(go.Left(), 96);  // the caller's action is left as it was
  EXPECT_EQ(rtl::ToUtf8(doc.GetBookMarkAsString()->Text()), "Intro\r\nGo\r\nDetails\r\nNotes\r\nRed\r\nRemote\r\n");

  // A new title and page; the views read before the change are made anew.
  TgtPDFOutline* intro = doc.GetBookmark(u"Intro", btdSiblingsOnly);
  ASSERT_NE(intro->Destination(), nullptr);
  TgtPDFDestination onTwo(2, dtFit);
  intro->Modify(u"Start", onTwo, TgtBookmarkAttribute());
  EXPECT_EQ(intro->Title(), u"Start");
  EXPECT_EQ(intro->Destination()->PageNo(), 2);

  const fs::path out = Save(doc, "views.pdf");
  const std::string objects = testsupport::RunProgram({"qpdf", "--qdf", "--object-streams=disable",
                                                       out.string(), "-"}, 30).out;
  // Titles are text strings; qpdf shows plain ASCII ones as literals.
  auto entryOf = [&](const std::string& title) {
    const size_t at = objects.find("/Title (" + title + ")");
    const size_t start = objects.rfind("obj", at), end = objects.find("endobj", at);
    return at == std::string::npos ? std::string() : objects.substr(start, end - start);
  };
  const std::string red = entryOf("Red");
  EXPECT_NE(red.find("/F 2"), std::string::npos) << red;
  EXPECT_NE(red.find("/C [\n    1\n    0\n    0\n  ]"), std::string::npos) << red;
  EXPECT_NE(red.find("/FitV\n    100"), std::string::npos) << red;
  const std::string remoteItem = entryOf("Remote");
  const size_t actionRef = remoteItem.find("/A ");
  ASSERT_NE(actionRef, std::string::npos) << remoteItem;
  const std::string actionObj = std::to_string(std::atoi(remoteItem.c_str() + actionRef + 3)) + " 0 obj";
  const std::string action = objects.substr(objects.find(actionObj), 200);
  EXPECT_NE(action.find("/D [\n    2\n"), std::string::npos) << action;
  EXPECT_NE(action.find("(other.pdf)"), std::string::npos) << action;
  const std::vector<OutlineEntry> outlines = QpdfOutlines(out);
  ASSERT_EQ(outlines.size(), 6u);
  EXPECT_EQ(outlines[0], (OutlineEntry{0, "Start", 2}));
  EXPECT_EQ(outlines[1], (OutlineEntry{0, "Go", 2}));
  EXPECT_EQ(outlines[4], (OutlineEntry{1, "Red", 2}));
  // 96 pixels are 72 points; the zoom has no unit.
  const std::string goItem = entryOf("Go");
  const size_t goRef = goItem.find("/A ");
  ASSERT_NE(goRef, std::string::npos);
  const std::string goAction =
      objects.substr(objects.find(std::to_string(std::atoi(goItem.c_str() + goRef + 3)) + " 0 obj"), 200);
  EXPECT_NE(goAction.find("/XYZ\n    72\n    164\n    1.5"), std::string::npos) << goAction;
}

TEST_F(MergeComponent, EmptyOutlinesListOneBlankLine) {
  TgtPDFDocument doc;
  EXPECT_EQ(doc.GetBookmarkRoot(), nullptr);
  EXPECT_EQ(rtl::ToUtf8(doc.GetBookMarkAsString()->Text()), "\r\n");
  ASSERT_TRUE(doc.LoadFromFile(U(b), u""));
  doc.GetBookmarkRoot()->DeleteChild();
  EXPECT_EQ(rtl::ToUtf8(doc.GetBookMarkAsString()->Text()), "\r\n");
  LineSink sink;
  doc.GetBookMarks(sink);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"- > "}));
}

TEST_F(MergeComponent, BadSourcesStopWithTheirErrors) {
  // A missing file: the pages merged before it stay.
  {
    TgtPDFDocument doc;
    try {
      doc.MergeDocs(Files({a, dir / "missing.pdf", b}));
      ADD_FAILURE() << "no error";
    } catch (const EFileNotFound& e) {
      EXPECT_EQ(rtl::ToUtf8(e.Message()), "File Not Found");
    }
    EXPECT_EQ(doc.PageCount(), 2);
    EXPECT_EQ(PageTexts(Save(doc, "partial.pdf")), (std::vector<std::string>{"A page 1", "A page 2"}));
  }
  // A password the handler refuses: an error, not an empty source.
  const fs::path locked = Encrypted(b, dir);
  {
    TgtPDFDocument doc;
    int asked = 0;
    doc.OnPassword = [&](TgtCustomPDFDocument*, std::u16string&, bool& Continue, int32_t) {
      ++asked;
      Continue = false;
    };
    try {
      doc.MergeDocs(Files({a, locked}));
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(rtl::ToUtf8(e.Message()), "Encrypted PDF: Password required for loading");
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(doc.PageCount(), 2);
  }
  // The handler's password opens it.
  {
    TgtPDFDocument doc;
    doc.OnPassword = [&](TgtCustomPDFDocument*, std::u16string& Password, bool& Continue, int32_t) {
      Password = u"u";
      Continue = true;
    };
    doc.MergeDocs(Files({a, locked}));
    EXPECT_EQ(doc.PageCount(), 5);
  }
  // A damaged source.
  const fs::path damaged = dir / "damaged.pdf";
  testsupport::WriteFile(damaged, "%PDF-1.4\nnothing here\n");
  for (int form = 0; form < 2; ++form) {
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(a), u""));
    try {
      if (form == 0)
        doc.MergeDocs(Files({damaged}));
      else
        doc.AppendPagesFrom(U(damaged), u"");
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(rtl::ToUtf8(e.Message()), "Invalid PDF Document");
    }
  }
  // A bad range: nothing is copied.
  {
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(a), u""));
    Record(doc);
    struct Bad {
      std::u16string range;
      std::string message;
    };
    for (const Bad& bad : {Bad{u"1,x", "Invalid page range (x)"}, Bad{u"4", "Invalid page number (4)"},
                           Bad{u"3-1", "Invalid page range (3-1)"}}) {
      try {
        doc.AppendPagesFrom(U(b), bad.range);
        ADD_FAILURE() << "no error";
      } catch (const EInvalidPageError& e) {
        EXPECT_EQ(rtl::ToUtf8(e.Message()), bad.message);
      }
      try {
        doc.InsertPagesFrom(U(b), bad.range, 0);
        ADD_FAILURE() << "no error";
      } catch (const EInvalidPageError& e) {
        EXPECT_EQ(rtl::ToUtf8(e.Message()), bad.message);
      }
    }
    for (const std::string& line : log) EXPECT_FALSE(line.starts_with("progress")) << line;
    EXPECT_EQ(doc.PageCount(), 2);
  }
}

TEST_F(MergeComponent, SourcesStayUntilTheDocumentCloses) {
  // The saved document still holds the copies; a merge after the save
  // starts a new document, and only then are the old sources let go.
  TgtPDFDocument doc;
  doc.MergeDocs(Files({a, b}));
  doc.AppendPagesFrom(U(b), u"1");
  EXPECT_EQ(PageTexts(Save(doc, "first.pdf")).back(), "B page 1");
  EXPECT_EQ(doc.PageCount(), 0);
  doc.MergeDocs(Files({b}));
  EXPECT_EQ(PageTexts(Save(doc, "second.pdf")), (std::vector<std::string>{"B page 1", "B page 2", "B page 3"}));
}

}  // namespace
