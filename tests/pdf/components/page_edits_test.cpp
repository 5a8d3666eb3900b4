// The component's page edits and page extraction, judged by poppler
// (pdfinfo, pdftotext), qpdf --check and mutool on the saved files.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "pdf/components/blank_template.h"
#include "pdf/components/errors.h"
#include "pdf/components/pdf_document.h"
#include "pdf/core/base_doc.h"
#include "pdf/core/containers.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/fixtures.h"

namespace {

using namespace componenttest;
using pdf::TgtPDFDocument;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// N pages of 612 x 792 whose page n shows "Page n" in blue, all naming one
// indirect /Resources. With Inherited the /MediaBox and /CropBox sit only
// on the /Pages node; Extra gives page n more entries.
fs::path MakePages(const fs::path& dir, const std::string& name, int n, bool Inherited = false,
                   const std::function<std::string(int)>& Extra = {}) {
  const std::string box = "/MediaBox [0 0 612 792] /CropBox [0 0 612 792] ";
  std::string kids;
  for (int i = 0; i < n; ++i) kids += std::to_string(5 + i) + " 0 R ";
  std::string raw = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                    "2 0 obj << /Type /Pages " + (Inherited ? box : "") + "/Kids [" + kids + "] /Count " +
                    std::to_string(n) + " >> endobj\n"
                    "3 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n"
                    "4 0 obj << /Font << /F1 3 0 R >> >> endobj\n";
  for (int i = 1; i <= n; ++i)
    raw += std::to_string(4 + i) + " 0 obj << /Type /Page /Parent 2 0 R " + (Inherited ? "" : box) +
           "/Resources 4 0 R /Contents " + std::to_string(4 + n + i) + " 0 R " + (Extra ? Extra(i) : "") +
           " >> endobj\n";
  for (int i = 1; i <= n; ++i) {
    const std::string text = "BT /F1 24 Tf 0 0 1 rg 40 700 Td (Page " + std::to_string(i) + ") Tj ET";
    raw += std::to_string(4 + n + i) + " 0 obj << /Length " + std::to_string(text.size()) + " >> stream\n" + text +
           "\nendstream endobj\n";
  }
  raw += "trailer << /Root 1 0 R /Size " + std::to_string(5 + 2 * n) + " >>\n%%EOF\n";
  testsupport::WriteFile(dir / (name + ".raw"), raw);
  const fs::path out = dir / (name + ".pdf");
  testsupport::RunProgram({"qpdf", (dir / (name + ".raw")).string(), out.string()}, 60);
  return out;
}

// The text of each page, as pdftotext gives it, trimmed.
std::vector<std::string> PageTexts(const fs::path& f, const std::string& password = "") {
  std::vector<std::string> pages;
  std::string page;
  for (char c : PdfText(f, password)) {
    if (c != '\f') {
      page += c;
      continue;
    }
    while (!page.empty() && (page.back() == '\n' || page.back() == ' ')) page.pop_back();
    pages.push_back(page);
    page.clear();
  }
  return pages;
}

std::vector<std::string> Texts(std::initializer_list<int> pages) {
  std::vector<std::string> out;
  for (int p : pages) out.push_back("Page " + std::to_string(p));
  return out;
}

// The words pdfinfo prints after "Page    N <What>" (-box adds the boxes,
// "rot:" comes without it), blanks collapsed.
std::string PageInfo(const fs::path& f, int page, const std::string& what, const std::string& password = "") {
  std::vector<std::string> argv{"pdfinfo", "-box", "-f", std::to_string(page), "-l", std::to_string(page)};
  if (!password.empty()) argv.insert(argv.end(), {"-upw", password});
  argv.push_back(f.string());
  std::istringstream in(testsupport::RunProgram(argv, 60).out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string w1, w2, w3;
    words >> w1 >> w2 >> w3;
    if (w1 != "Page" || w2 != std::to_string(page) || w3 != what) continue;
    std::string rest, w;
    while (words >> w) rest += (rest.empty() ? "" : " ") + w;
    return rest;
  }
  return "<none>";
}

int PdfinfoPages(const fs::path& f) {
  std::istringstream in(testsupport::RunProgram({"pdfinfo", f.string()}, 60).out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Pages:", 0) == 0) return std::atoi(line.c_str() + 6);
  return -1;
}

int QpdfCheck(const fs::path& f, std::string* report = nullptr) {
  const testsupport::ProgramRun run = testsupport::RunProgram({"qpdf", "--check", f.string()}, 60,
                                                              testsupport::Stderr::Merge);
  if (report) *report = run.out;
  return run.code;
}

class PageEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::RunProgram({"qpdf", "--version"}, 20).code != 0 ||
        testsupport::RunProgram({"pdfinfo", "-v"}, 20).code != 0)
      GTEST_SKIP() << "no qpdf or poppler";
    dir = testsupport::MakeTempDir("pageedits");
  }
  // Opened from the file, saved to name.pdf beside it.
  fs::path Save(TgtPDFDocument& doc, const std::string& name) {
    const fs::path out = dir / (name + ".pdf");
    doc.SaveToFile(U(out), false, false);
    EXPECT_EQ(QpdfCheck(out), 0) << name;
    return out;
  }
  fs::path dir;
};

TEST(BlankTemplate, IsTheExactOnePageDocument) {
  const std::string_view t = pdf::kBlankDocumentTemplate;
  ASSERT_EQ(t.size(), 330u);
  EXPECT_EQ(t.substr(10, 7), "1 0 obj");
  EXPECT_EQ(t.substr(59, 7), "2 0 obj");
  EXPECT_EQ(t.substr(138, 7), "3 0 obj");
  EXPECT_EQ(t.substr(185, 4), "xref");
  EXPECT_NE(t.find("0000000010 00000 n\r\n0000000059 00000 n\r\n0000000138 00000 n"), std::string_view::npos);
  EXPECT_NE(t.find("startxref\r\n185\r\n%%EOF"), std::string_view::npos);
  // Opened and emptied as the page copies start.
  TgtPDFDocument doc;
  rtl::MemoryStream s{std::string(t)};
  ASSERT_TRUE(doc.LoadFromStream(s, u""));
  ASSERT_EQ(doc.PageCount(), 1);
  EXPECT_EQ(doc.GetPageMediaBox(pdf::muPoints, 1), pdf::TgtRect{});
  EXPECT_EQ(doc.GetPageCropBox(1, pdf::muPoints), pdf::TgtRect{});
  // A page without a media box keeps having none.
  doc.SetPageMediaBox(u"1", {0, 0, 100, 100});
  EXPECT_EQ(doc.GetPageMediaBox(pdf::muPoints, 1), pdf::TgtRect{});
  doc.DeletePages(u"1");
  EXPECT_EQ(doc.PageCount(), 0);
}

TEST_F(PageEdits, RotateReplacesTheRotation) {
  const fs::path src = MakePages(dir, "three", 3);
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  doc.RotatePages(u"1-2", pdf::raCW90);
  const fs::path out = Save(doc, "rotated");
  EXPECT_EQ(PageInfo(out, 1, "rot:"), "90");
  EXPECT_EQ(PageInfo(out, 2, "rot:"), "90");
  EXPECT_EQ(PageInfo(out, 3, "rot:"), "0");

  // On a page at 90: the angle's value replaces it.
  const struct {
    pdf::TgtRotationAngle angle;
    int32_t expected;
  } cases[] = {{pdf::raACW90, 270}, {pdf::raCW90, 90}, {pdf::raCW180, 180}, {pdf::raACW270, 90}, {pdf::ra0, 0}};
  for (const auto& c : cases) {
    TgtPDFDocument again;
    ASSERT_TRUE(again.LoadFromFile(U(out), u""));
    again.RotatePages(u"1", c.angle);
    EXPECT_EQ(again.GetPageRotate(1), c.expected) << int(c.angle);
  }
}

TEST_F(PageEdits, CropAndMediaBoxesChangeOnlyTheListedPages) {
  for (bool inherited : {false, true}) {
    SCOPED_TRACE(inherited ? "boxes on /Pages" : "boxes on the pages");
    const std::string stem = inherited ? "inherit" : "own";
    const fs::path src = MakePages(dir, stem, 3, inherited);
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
    doc.SetMeasurementUnit(pdf::muPoints);
    doc.SetPageCropBox(u"2", {10, 20, 110, 70});
    doc.SetMeasurementUnit(pdf::muPixels);
    doc.SetPageCropBox(u"3", {96, 96, 192, 192});
    doc.SetPageMediaBox(u"3", {0, 0, 768, 576});
    EXPECT_EQ(doc.GetPageCropBox(2, pdf::muPoints), (pdf::TgtRect{10, 20, 110, 70}));
    EXPECT_EQ(doc.GetPageMediaBox(pdf::muPoints, 3), (pdf::TgtRect{0, 0, 576, 432}));
    const fs::path out = Save(doc, stem + "-boxes");
    EXPECT_EQ(PageInfo(out, 1, "CropBox:"), "0.00 0.00 612.00 792.00");
    EXPECT_EQ(PageInfo(out, 2, "CropBox:"), "10.00 20.00 110.00 70.00");
    EXPECT_EQ(PageInfo(out, 3, "CropBox:"), "72.00 72.00 144.00 144.00");
    EXPECT_EQ(PageInfo(out, 1, "MediaBox:"), "0.00 0.00 612.00 792.00");
    EXPECT_EQ(PageInfo(out, 2, "MediaBox:"), "0.00 0.00 612.00 792.00");
    EXPECT_EQ(PageInfo(out, 3, "MediaBox:"), "0.00 0.00 576.00 432.00");
  }
}

TEST_F(PageEdits, SizeAndBoxGetters) {
  const fs::path src =
      MakePages(dir, "turned", 3, false, [](int n) { return n == 1 ? "/Rotate 90" : n == 2 ? "/Rotate 45" : ""; });
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  const pdf::TgtPageSize turned = doc.GetPageSize(1, pdf::muPoints);
  EXPECT_EQ(turned.Width, 792);
  EXPECT_EQ(turned.Height, 612);
  const pdf::TgtPageSize odd = doc.GetPageSize(2, pdf::muPoints);
  EXPECT_EQ(odd.Width, 0);
  EXPECT_EQ(odd.Height, 0);
  EXPECT_EQ(doc.GetPageSize(3, pdf::muInches).Width, 8.5);
  EXPECT_EQ(doc.GetPageRotate(1), 90);
  for (int32_t bad : {0, 4}) {
    const std::string message = "Invalid page number (" + std::to_string(bad) + ")";
    auto expect = [&](const std::function<void()>& call) {
      try {
        call();
        ADD_FAILURE() << "no error for page " << bad;
      } catch (const pdf::EInvalidPageError& e) {
        EXPECT_EQ(rtl::ToUtf8(e.Message()), message);
      }
    };
    expect([&] { doc.GetPageCropBox(bad, pdf::muPoints); });
    expect([&] { doc.GetPageMediaBox(bad); });
    expect([&] { doc.GetPageSize(bad, pdf::muPoints); });
    expect([&] { doc.GetPageRotate(bad); });
  }
  TgtPDFDocument empty;
  EXPECT_EQ(empty.GetPageRotate(1), -1);
}

TEST_F(PageEdits, DeleteRemovesEachNamedPageOnce) {
  const fs::path src = MakePages(dir, "five", 5);
  const struct {
    const char16_t* range;
    std::vector<std::string> left;
    const char* status;
  } cases[] = {
      {u"1,5", Texts({2, 3, 4}), "2 pages deleted"},
      {u"5,1", Texts({2, 3, 4}), "2 pages deleted"},
      {u"3,1", Texts({2, 4, 5}), "2 pages deleted"},
      {u"2,2", Texts({1, 3, 4, 5}), "1 pages deleted"},
      {u"4-5,1-2,5", Texts({3}), "4 pages deleted"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.range));
    TgtPDFDocument doc;
    std::vector<std::string> status;
    doc.OnStatusMessage = [&](pdf::TgtCustomPDFDocument*, const std::u16string& m) {
      status.push_back(rtl::ToUtf8(m));
    };
    ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
    doc.DeletePages(c.range);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.front(), c.status);
    EXPECT_EQ(PageTexts(Save(doc, "deleted" + std::to_string(i++))), c.left);
  }
}

TEST_F(PageEdits, MovePagePlacesThePageAfterTheOneBeforeTheTarget) {
  const fs::path src = MakePages(dir, "moves", 5);
  const struct {
    int32_t page, to;
    std::vector<std::string> order;
  } cases[] = {{5, 1, Texts({5, 1, 2, 3, 4})}, {1, 3, Texts({2, 3, 1, 4, 5})}, {2, 9, Texts({1, 2, 3, 4, 5})}};
  int i = 0;
  for (const auto& c : cases) {
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
    doc.MovePage(c.page, c.to);
    EXPECT_EQ(PageTexts(Save(doc, "moved" + std::to_string(i++))), c.order) << c.page << " to " << c.to;
  }
}

TEST_F(PageEdits, ExtractCopiesEachListedPageAsItsOwnObject) {
  const fs::path src = MakePages(dir, "five", 5);
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  std::vector<std::string> events;
  doc.OnStatusMessage = [&](pdf::TgtCustomPDFDocument*, const std::u16string& m) {
    events.push_back(rtl::ToUtf8(m));
  };
  doc.OnOperationProgress = [&](pdf::TgtCustomPDFDocument*, pdf::TgtOperation op, int32_t done, int32_t total) {
    events.push_back(std::to_string(op) + ":" + std::to_string(done) + "/" + std::to_string(total));
  };
  const fs::path twice = dir / "twice.pdf";
  doc.ExtractPagesTo(U(twice), u"2,2");
  EXPECT_EQ(events, (std::vector<std::string>{"Extracting Pages...", "3:1/2", "3:2/2"}));
  std::string report;
  EXPECT_EQ(QpdfCheck(twice, &report), 0) << report;
  EXPECT_EQ(report.find("appears more than once"), std::string::npos) << report;
  EXPECT_EQ(PageTexts(twice), Texts({2, 2}));

  // An empty range copies every page; the shared /Resources stay one object.
  TgtPDFDocument all;
  doc.ExtractPagesTo(all, u"");
  EXPECT_TRUE(all.IsLoaded());
  EXPECT_TRUE(all.FileName().empty());
  ASSERT_EQ(all.PageCount(), 5);
  const pdf::TgtPDBaseObject* first = all.PDDoc()->GetPageBaseObject(1)->LookupRefObj("Resources");
  const pdf::TgtPDBaseObject* last = all.PDDoc()->GetPageBaseObject(5)->LookupRefObj("Resources");
  ASSERT_TRUE(first && first->IsIndirectRef() && last && last->IsIndirectRef());
  EXPECT_EQ(first->GetObjNumber(), last->GetObjNumber());
  // Each copy's reads are let go again in the source.
  const pdf::TgtPDBaseObject* contents = doc.PDDoc()->GetPageBaseObject(5)->LookupRefObj("Contents");
  ASSERT_TRUE(contents && contents->IsIndirectRef());
  EXPECT_EQ(doc.PDDoc()->BaseDoc()->FindLoaded(contents->GetObjNumber()), nullptr);
  const fs::path copy = Save(all, "all");
  EXPECT_EQ(PageTexts(copy), Texts({1, 2, 3, 4, 5}));
  EXPECT_EQ(QpdfCheck(src), 0);

  // Not loaded (saved without reload): nothing extracted, no file made.
  doc.SaveToFile(U(dir / "resaved.pdf"), false, false);
  doc.ExtractPagesTo(U(dir / "nothing.pdf"), u"1");
  EXPECT_FALSE(fs::exists(dir / "nothing.pdf"));
}

// The split road: consecutive ranges of one file into files of their own.
TEST_F(PageEdits, SplitIntoRanges) {
  const fs::path src = MakePages(dir, "ten", 10);
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  const struct {
    const char16_t* range;
    std::vector<std::string> pages;
  } parts[] = {{u"1-3", Texts({1, 2, 3})}, {u"4-6", Texts({4, 5, 6})}, {u"7-10", Texts({7, 8, 9, 10})}};
  int i = 0;
  for (const auto& part : parts) {
    const fs::path out = dir / ("part" + std::to_string(++i) + ".pdf");
    doc.ExtractPagesTo(U(out), part.range);
    EXPECT_EQ(QpdfCheck(out), 0);
    EXPECT_EQ(PdfinfoPages(out), static_cast<int>(part.pages.size()));
    EXPECT_EQ(PageTexts(out), part.pages);
  }
}

// The decrypt road: an encrypted source opened with its password, every page
// extracted into a plain file.
TEST_F(PageEdits, ExtractFromAnEncryptedSourceWritesAPlainFile) {
  const fs::path src = Encrypted(MakePages(dir, "secret", 5), dir);
  const std::string before = testsupport::ReadFile(src);
  TgtPDFDocument doc;
  doc.OnPassword = [](pdf::TgtCustomPDFDocument*, std::u16string& p, bool& go, int32_t tries) {
    p = u"u";
    go = tries == 0;
  };
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  ASSERT_TRUE(doc.IsEncrypted());
  const fs::path out = dir / "plain.pdf";
  doc.ExtractPagesTo(U(out), u"1-");
  EXPECT_EQ(QpdfCheck(out), 0);
  EXPECT_NE(testsupport::RunProgram({"qpdf", "--show-encryption", out.string()}, 60).out.find(
                "File is not encrypted"),
            std::string::npos);
  EXPECT_EQ(PdfText(out), PdfText(src, "u"));
  EXPECT_EQ(PageTexts(out), Texts({1, 2, 3, 4, 5}));
  EXPECT_EQ(testsupport::ReadFile(src), before);
}

TEST_F(PageEdits, MaskRectPaintsOverThePage) {
  const fs::path src = MakePages(dir, "mask", 2);
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  struct Heard : pdf::TgtLinkedControl {
    std::vector<uint32_t> messages;
    void DocumentMessage(uint32_t Msg, pdf::TgtCustomPDFDocument*) override { messages.push_back(Msg); }
  } viewer;
  doc.RegisterLinkedControl(&viewer);
  doc.SetMeasurementUnit(pdf::muPoints);
  // Over the right half of the text's line; the text starts at x 40.
  doc.MaskRect(1, gdi::Rect{100, 60, 300, 120}, graphics::clRed);
  // A box set afterwards keeps the drawing.
  doc.SetPageCropBox(u"1", {0, 0, 612, 792});
  EXPECT_TRUE(doc.NeedsRedraw(1));
  EXPECT_FALSE(doc.NeedsRedraw(2));
  doc.MaskRect(7, gdi::Rect{0, 0, 10, 10}, graphics::clRed);  // no such page: a mark only
  EXPECT_TRUE(doc.NeedsRedraw(7));
  EXPECT_EQ(viewer.messages, (std::vector<uint32_t>{pdf::WM_PDFDOC_REDRAW, pdf::WM_PDFDOC_REDRAW}));
  doc.UnRegisterLinkedControl(&viewer);
  const fs::path out = Save(doc, "masked");

  const fs::path ppm = dir / "masked.ppm";
  ASSERT_EQ(testsupport::RunProgram({"mutool", "draw", "-q", "-r", "72", "-o", ppm.string(), out.string(), "1"}, 60)
                .code,
            0);
  std::istringstream in(testsupport::ReadFile(ppm));
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  in.get();
  ASSERT_EQ(magic, "P6");
  const std::string rgb(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(rgb.size(), static_cast<size_t>(width * height * 3));
  auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return std::to_string(uint8_t(rgb[i])) + "," + std::to_string(uint8_t(rgb[i + 1])) + "," +
           std::to_string(uint8_t(rgb[i + 2]));
  };
  // Inside the rectangle red everywhere, the text under it hidden.
  for (int y = 62; y < 118; y += 5)
    for (int x = 102; x < 298; x += 7) ASSERT_EQ(at(x, y), "255,0,0") << x << "," << y;
  // Outside it: blue text ("Pa" of "Page 1" left of x 100), no red.
  int blue = 0;
  for (int y = 60; y < 120; ++y)
    for (int x = 30; x < 100; ++x) {
      const std::string c = at(x, y);
      blue += c == "0,0,255";
      ASSERT_NE(c, "255,0,0") << x << "," << y;
    }
  EXPECT_GT(blue, 20);
}

TEST_F(PageEdits, BadInputChangesNothing) {
  const fs::path src = MakePages(dir, "five", 5, false, [](int n) { return n == 3 ? "/Rotate 180" : ""; });
  const std::string before = testsupport::ReadFile(src);
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  const struct {
    const char16_t* range;
    const char* message;
  } ranges[] = {{u"1,x", "Invalid page range (x)"}, {u"7", "Invalid page number (7)"},
                {u"5-3", "Invalid page range (5-3)"}};
  const std::function<void(const std::u16string&)> edits[] = {
      [&](const std::u16string& r) { doc.DeletePages(r); },
      [&](const std::u16string& r) { doc.RotatePages(r, pdf::raCW90); },
      [&](const std::u16string& r) { doc.SetPageCropBox(r, {1, 2, 3, 4}); },
      [&](const std::u16string& r) { doc.SetPageMediaBox(r, {1, 2, 3, 4}); },
      [&](const std::u16string& r) { doc.SetPageTransitionEffect(r, 2, pdf::teDissolve); },
      [&](const std::u16string& r) { doc.ExtractPagesTo(U(dir / "never.pdf"), r); },
  };
  for (const auto& r : ranges)
    for (const auto& edit : edits) {
      try {
        edit(r.range);
        ADD_FAILURE() << "no error for " << rtl::ToUtf8(r.range);
      } catch (const pdf::EInvalidPageError& e) {
        EXPECT_EQ(rtl::ToUtf8(e.Message()), r.message);
      }
    }
  EXPECT_FALSE(fs::exists(dir / "never.pdf"));
  const fs::path out = Save(doc, "unchanged");
  EXPECT_EQ(PageTexts(out), Texts({1, 2, 3, 4, 5}));
  const std::vector<std::string> boxes{"-box", "-f", "1", "-l", "5"};
  auto info = [&](const fs::path& f) {
    std::vector<std::string> argv{"pdfinfo"};
    argv.insert(argv.end(), boxes.begin(), boxes.end());
    argv.push_back(f.string());
    std::string text = testsupport::RunProgram(argv, 60).out;
    // Only the page lines: sizes, boxes and rotations.
    std::istringstream in(text);
    std::string pages;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Page ", 0) == 0) pages += line + "\n";
    return pages;
  };
  EXPECT_EQ(info(out), info(src));
  EXPECT_EQ(PageInfo(out, 3, "rot:"), "180");
  EXPECT_EQ(testsupport::ReadFile(src), before);

  // Cut off before its first object the file does not open (cut later, the
  // objects read are kept).
  testsupport::WriteFile(dir / "cut.pdf", before.substr(0, before.find(" 0 obj") - 1));
  TgtPDFDocument cut;
  try {
    cut.LoadFromFile(U(dir / "cut.pdf"), u"");
    ADD_FAILURE() << "a cut-off file opened";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(rtl::ToUtf8(e.Message()), "Invalid PDF Document");
  }
}

// The transition reaches the listed pages only.
TEST_F(PageEdits, TransitionEffectOnTheListedPages) {
  const fs::path src = MakePages(dir, "show", 3);
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  doc.SetPageTransitionEffect(u"2-3", 1.5, pdf::teBoxOutward);
  const fs::path out = Save(doc, "show-out");
  TgtPDFDocument again;
  ASSERT_TRUE(again.LoadFromFile(U(out), u""));
  EXPECT_EQ(again.PDDoc()->GetPageBaseObject(1)->LookUp("Trans"), nullptr);
  for (int p : {2, 3}) {
    const pdf::TgtPDBaseObject* trans = again.PDDoc()->GetPageBaseObject(p)->LookUp("Trans");
    ASSERT_TRUE(trans && trans->IsDict()) << p;
    const pdf::TgtPDBaseObject* style = static_cast<const pdf::TgtPDDictionary*>(trans)->LookUp("S");
    ASSERT_TRUE(style && style->IsName("Box"));
  }
}

}  // namespace
