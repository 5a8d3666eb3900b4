// The shared corpus's DOCX, DOC and RTF files (word-pandoc, word-poi) through the
// document converter to PDF, as the main window converts them: each gives a
// PDF that qpdf accepts, of at least one page, or a clear error and no file
// at all. A file over the time limit ends the process with its name.
// Header and footer texts on the pages where LibreOffice shows them. And a
// large real styles part read, written and read again unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "docs/framework/converter.h"
#include "docs/readers/document_classes.h"
#include "docs/readers/docx/docx_package.h"
#include "docs/readers/xml/xml_parser.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/pdf_judges.h"
#include "tests/support/test_support.h"

namespace word_corpus_test {

namespace fs = std::filesystem;

constexpr auto kPerFile = std::chrono::seconds(180);

// Files that show a feature or a past fault, always in the run.
const std::vector<std::string> kNamed = {"tabs.docx", "hanging_indent.docx", "nested_sdt.docx", "sdt_elements.docx",
                                         "SampleDoc.docx", "zero-length.docx",
                                         // lists, styles and properties
                                         "Numbering.docx", "golden-lists.docx", "lists_level_override.docx",
                                         "lists_restarting.docx", "lists_sublist_reset.docx",
                                         "german_styled_lists.docx", "char_styles.docx",
                                         "golden-document-properties.docx",
                                         // tables: header rows, merges, spans, a table in a cell
                                         "golden-tables.docx", "table_header_rowspan.docx", "Bug60337.docx",
                                         "bug65738.docx",
                                         // headers, footers and fields
                                         "Bug51170.docx", "0_level_headers.docx", "PageSpecificHeadFoot.docx",
                                         "Bug54771a.docx", "Bug54849.docx", "EmptyDocumentWithHeaderFooter.docx",
                                         "60293.docx", "instrText_hyperlink.docx", "nested_instrText.docx",
                                         "empty_field.docx", "checkboxes.docx",
                                         // columns after a continuous break; paragraph and run borders
                                         "lists_continuing.docx", "image_vml.docx",
                                         "image_with_textbox_caption.docx"};

std::vector<fs::path> CorpusDocx() {
  std::vector<fs::path> files;
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) return files;
  for (const char* folder : {"word-pandoc", "word-poi"}) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(corpus / folder, ec)) {
      std::string ext = entry.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext == ".docx") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return testsupport::CorpusRun(files, kNamed);
}

// "" when the PDF was written, else the error.
std::string Attempt(const fs::path& docx, const fs::path& dir) {
  try {
    framework::TgtDocumentConverter converter;
    converter.ConvertToFile(rtl::FromUtf8(docx.string()), u".pdf", rtl::FromUtf8(dir.string()),
                            rtl::FromUtf8(docx.stem().string()), u"", nullptr);
    return "";
  } catch (const rtl::Exception& e) {
    return e.Message().empty() ? "(an error without a message)" : e.what();
  }
}

TEST(WordCorpus, EveryDocxBecomesAPdfOrAClearError) {
  const std::vector<fs::path> files = CorpusDocx();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  readers::RegisterDocumentClasses();
  const fs::path work = testsupport::MakeTempDir("wordcorpus");
  int converted = 0, failed = 0;
  for (const fs::path& docx : files) {
    const std::string name = docx.parent_path().filename().string() + "/" + docx.filename().string();
    SCOPED_TRACE(name);
    const fs::path dir = work / docx.parent_path().filename();
    const fs::path pdf = dir / (docx.stem().string() + ".pdf");
    auto run = std::async(std::launch::async, Attempt, docx, dir);
    if (run.wait_for(kPerFile) != std::future_status::ready) {
      std::cerr << name << ": over the time limit\n";
      std::abort();  // a thread cannot be stopped: the process ends with the hang named
    }
    const std::string error = run.get();
    if (!error.empty()) {
      ++failed;
      std::cout << name << " error: " << error << "\n";
      EXPECT_FALSE(fs::exists(pdf)) << "a file is left after: " << error;
      EXPECT_EQ(error.find("(an error without a message)"), std::string::npos);
      continue;
    }
    if (!fs::exists(pdf)) {
      ADD_FAILURE() << "no file and no error";
      continue;
    }
    ++converted;
    EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
    EXPECT_GE(pdfjudges::PageSizes(pdf).size(), 1u);
    std::cout << name << " " << pdfjudges::PageSizes(pdf).size() << " pages\n";
  }
  std::cout << converted << " converted, " << failed << " clear errors\n";
}

// The tree as lines: kind, name, attributes and text of every node in
// document order, indented by depth.
std::string Tree(const xml::TXmlNode& ARoot) {
  std::string out;
  std::vector<std::pair<const xml::TXmlNode*, int>> stack{{&ARoot, 0}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    out += std::string(depth, ' ') + std::to_string(node->NodeType()) + " " + rtl::ToUtf8(node->Name());
    const xml::TXmlAttributeList& attributes = node->AttributeList();
    for (int i = 0; i < attributes.Count(); ++i)
      out += " " + rtl::ToUtf8(attributes.Get(i).Name()) + "=[" + rtl::ToUtf8(attributes.Get(i).Value()) + "]";
    out += " {" + rtl::ToUtf8(node->Text()) + "}\n";
    const xml::TXmlNodeList& children = node->ChildNodes();
    for (int i = children.Count() - 1; i >= 0; --i) stack.push_back({children.Get(i), depth + 1});
  }
  return out;
}

// One page's text with every run of blanks made one space.
std::string PageText(const fs::path& pdf, int page) {
  const std::string n = std::to_string(page);
  std::string text = pdfjudges::Tool({"pdftotext", "-enc", "UTF-8", "-f", n, "-l", n, pdf.string(), "-"}), out;
  for (char c : text) {
    const bool blank = std::isspace(static_cast<unsigned char>(c));
    if (!blank) out += c;
    else if (!out.empty() && out.back() != ' ') out += ' ';
  }
  return out;
}

TEST(WordCorpus, HeaderAndFooterTextsLandOnTheirPages) {
  if (testsupport::CorpusDir().empty()) GTEST_SKIP() << "no corpus";
  // What LibreOffice's PDFs of these files show on those pages.
  const struct {
    std::string file;
    int page;
    std::string text;
    bool shown;
  } cases[] = {
      // First-page and even-page headers.
      {"word-poi/60293.docx", 1, "FIRST_PAGE_HEADER", true},
      {"word-poi/60293.docx", 2, "EVEN_PAGE_HEADER", true},
      {"word-poi/60293.docx", 2, "FIRST_PAGE_HEADER", false},
      // A title page without a footer, then the footer with its page number.
      {"word-poi/Bug51170.docx", 1, "Estatutos do Conselho Nacional", false},
      {"word-poi/Bug51170.docx", 2, "Estatutos do Conselho Nacional da Indústria do Golfe", true},
      // Header and footer paragraphs inside content controls.
      {"word-poi/Bug54849.docx", 1, "This is a header", true},
      {"word-poi/Bug54849.docx", 1, "Footer_rich_text", true},
      {"word-poi/EmptyDocumentWithHeaderFooter.docx", 1, "blabal", true},
      {"word-poi/EmptyDocumentWithHeaderFooter.docx", 1, "blabla", true},
      {"word-poi/PageSpecificHeadFoot.docx", 2, "This is a simple footer on the second page", true},
      // A table of contents shows its stored entries.
      {"word-pandoc/0_level_headers.docx", 2, "Introduction", true},
      // Hyperlink fields and a date inside one keep their results.
      {"word-pandoc/instrText_hyperlink.docx", 1, "Foundations of Analysis", true},
      {"word-pandoc/nested_instrText.docx", 1, "Foundations of Analysis, 1/16/18 8:40:00 AM, 2nd Edition", true},
      {"word-pandoc/empty_field.docx", 1, "Foundations of Analysis", true},
      {"word-poi/checkboxes.docx", 1, "Or checked:", true},
  };
  readers::RegisterDocumentClasses();
  const fs::path work = testsupport::MakeTempDir("wordheaders");
  for (const auto& c : cases) {
    const fs::path docx = testsupport::CorpusDir() / c.file;
    if (!fs::exists(docx)) continue;
    SCOPED_TRACE(c.file + " page " + std::to_string(c.page));
    const fs::path pdf = work / (docx.stem().string() + ".pdf");
    if (!fs::exists(pdf)) ASSERT_EQ(Attempt(docx, work), "");
    const std::string text = PageText(pdf, c.page);
    EXPECT_EQ(text.find(c.text) != std::string::npos, c.shown) << c.text << " in: " << text;
  }
}

TEST(WordCorpus, AStylesPartWrittenAndReadAgainKeepsItsTree) {
  const fs::path docx = testsupport::CorpusDir() / "word-pandoc" / "dummy_item_after_paragraph.docx";
  if (testsupport::CorpusDir().empty() || !fs::exists(docx)) GTEST_SKIP() << "no corpus";
  readers::TgtDOCXPackage package(rtl::FromUtf8(docx.string()), readers::tfOpened);
  std::unique_ptr<rtl::MemoryStream> part = package.GetStyleStream();
  ASSERT_NE(part, nullptr);
  ASSERT_GT(part->Size(), 400000);
  std::unique_ptr<readers::IXMLDocument> first = readers::LoadXMLPart(part.get());
  ASSERT_NE(first->DocumentElement(), nullptr);
  rtl::MemoryStream written;
  first->SaveToStream(written);
  std::unique_ptr<readers::IXMLDocument> second = readers::LoadXMLPart(&written);
  const std::string before = Tree(first->Root()), after = Tree(second->Root());
  EXPECT_GT(std::count(before.begin(), before.end(), '\n'), 1000);
  if (before != after) {
    size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
    ADD_FAILURE() << "the trees part at byte " << at << ":\n"
                  << before.substr(at > 200 ? at - 200 : 0, 400) << "\n---\n"
                  << after.substr(at > 200 ? at - 200 : 0, 400);
  }
}

// The Word 97-2003 files of word-poi: the files named here always run.
// Word 6/95 files end with their own message; the others convert.
const std::vector<std::string> kNamedDoc = {
    "Bug46610_1.doc", "Bug47742.doc",
    "au.edu.utas.www___data_assets_word_doc_0003_154335_International-Travel-Approval-Request-Form.doc",
    "Bug34898.doc", "page-break.doc", "capitalized.doc", "empty.doc", "documentProperties.doc", "47950_lower.doc",
    "47950_upper.doc", "word_with_embeded.doc", "Fuzzed.doc",
    "clusterfuzz-testcase-minimized-POIHWPFFuzzer-4947285593948160.doc",
    "clusterfuzz-testcase-minimized-POIHWPFFuzzer-5050208641482752.doc",
    "clusterfuzz-testcase-minimized-POIHWPFFuzzer-6610789829836800.doc", "Word6_sections.doc", "word95err.doc",
    "52117.doc", "57843.doc", "cn.orthodox.www_divenbog_APRIL_30-APRIL.DOC",
    // Tables, headers and footers, lists and fields.
    "53446.doc", "Bug53380_3.doc", "Bug47958.doc", "Bug51834.doc", "Bug44292.doc", "61490.doc", "FancyFoot.doc",
    "ThreeColHeadFoot.doc", "HeaderWithMacros.doc", "GaiaTest.doc", "Bug46220.doc", "Lists.doc", "lists-margins.doc",
    "ListEntryNoListTable.doc", "test-fields.doc", "hyperlink.doc", "watermark.doc", "parentinvguid.doc",
    // Pictures, drawn objects and text boxes.
    "vector_image.doc", "testPictures.doc", "Bug50936_1.doc", "64132.doc", "pictures_escher.doc",
    "WithArtShapes.doc", "58804_1.doc", "Bug41898.doc",
    "ca.kwsymphony.www_education_School_Concert_Seat_Booking_Form_2011-12.doc"};
const std::vector<std::string> kOlderThan97 = {"Word6_sections.doc", "word95err.doc", "52117.doc", "57843.doc",
                                                "cn.orthodox.www_divenbog_APRIL_30-APRIL.DOC"};

// Texts named files show on a page: headers and footers with their page
// numbers, list labels, table cells side by side.
struct DocPageText {
  const char* file;
  int page;
  const char* text;
};
const DocPageText kDocPageTexts[] = {
    {"FancyFoot.doc", 1, "fancy alphabet footer, with page number and everything Page 1"},
    {"FancyFoot.doc", 2, "fancy alphabet footer, with page number and everything Page 2"},
    {"ThreeColHeadFoot.doc", 2, "First header column!"},
    {"ThreeColHeadFoot.doc", 2, "Footer Left"},
    {"HeaderWithMacros.doc", 1, "FOOTER GOES HERE."},
    {"Lists.doc", 1, "3. OL 3"},
    {"Bug47958.doc", 1, "PHONE 02 9283 9010 FAX 02 9283 9020"},
    // A text box in a group of drawn shapes.
    {"Bug41898.doc", 1, "This is a line of text."},
};

// The raster pictures of named files, each drawn once (metafiles are
// drawn as vectors, which pdfimages does not list).
const std::pair<const char*, size_t> kDocImages[] = {
    {"53446.doc", 18},       {"Bug46220.doc", 4}, {"64132.doc", 3},   {"pictures_escher.doc", 2},
    {"testPictures.doc", 5}, {"58804_1.doc", 1},  {"Bug47958.doc", 1},
    {"ca.kwsymphony.www_education_School_Concert_Seat_Booking_Form_2011-12.doc", 4}};

TEST(WordCorpus, EveryDocBecomesAPdfOrAClearError) {
  std::vector<fs::path> files;
  const fs::path corpus = testsupport::CorpusDir();
  std::error_code ec;
  if (!corpus.empty())
    for (const auto& entry : fs::directory_iterator(corpus / "word-poi", ec)) {
      std::string ext = entry.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext == ".doc") files.push_back(entry.path());
    }
  std::sort(files.begin(), files.end());
  files = testsupport::CorpusRun(files, kNamedDoc);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  readers::RegisterDocumentClasses();
  const fs::path work = testsupport::MakeTempDir("doccorpus");
  for (const fs::path& doc : files) {
    const std::string name = doc.filename().string();
    SCOPED_TRACE(name);
    const fs::path pdf = work / (doc.stem().string() + ".pdf");
    auto run = std::async(std::launch::async, Attempt, doc, work);
    if (run.wait_for(kPerFile) != std::future_status::ready) {
      std::cerr << name << ": over the time limit\n";
      std::abort();
    }
    const std::string error = run.get();
    const bool old = std::find(kOlderThan97.begin(), kOlderThan97.end(), name) != kOlderThan97.end();
    if (old) {
      EXPECT_EQ(error, "Word documents older than Word 97 are not supported");
      EXPECT_FALSE(fs::exists(pdf));
      continue;
    }
    EXPECT_EQ(error, "");
    if (!error.empty() || !fs::exists(pdf)) continue;
    EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
    std::cout << name << " " << pdfjudges::PageSizes(pdf).size() << " pages\n";
    for (const auto& [file, count] : kDocImages)
      if (name == file) EXPECT_EQ(pdfjudges::Images(pdf).size(), count) << "pictures";
    for (const DocPageText& expected : kDocPageTexts) {
      if (name != expected.file) continue;
      const std::string page = std::to_string(expected.page);
      // Blanks between words and cells read as one.
      std::string text;
      std::istringstream words(
          pdfjudges::Tool({"pdftotext", "-layout", "-f", page, "-l", page, pdf.string(), "-"}));
      for (std::string w; words >> w;) text += (text.empty() ? "" : " ") + w;
      EXPECT_NE(text.find(expected.text), std::string::npos) << expected.text << " on page " << page << ": " << text;
    }
  }
}

// The RTF files of word-pandoc through the framework's own reader, as the
// converter takes them: each a PDF that qpdf accepts or a clear error, and
// the texts that show what the reader must keep or leave out.
const std::vector<std::string> kNamedRtf = {"accent.rtf", "unicode.rtf", "formatting.rtf", "heading.rtf",
                                            "list_complex.rtf", "bookmark.rtf", "list_legacy.rtf",
                                            "list_simple.rtf", "list_multiparagraph.rtf", "footnote.rtf",
                                            "table_simple.rtf", "table_nested.rtf",
                                            "table_nested_malformed_itap.rtf", "table_error_codes.rtf",
                                            "image.rtf", "link.rtf"};

TEST(WordCorpus, EveryRtfBecomesAPdfOrAClearError) {
  std::vector<fs::path> files;
  const fs::path corpus = testsupport::CorpusDir();
  std::error_code ec;
  if (!corpus.empty())
    for (const auto& entry : fs::directory_iterator(corpus / "word-pandoc", ec)) {
      std::string ext = entry.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext == ".rtf") files.push_back(entry.path());
    }
  std::sort(files.begin(), files.end());
  files = testsupport::CorpusRun(files, kNamedRtf);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  // Text each file's PDF shows (or must not show), in reading order.
  const struct {
    std::string file;
    std::string text;
    bool shown;
  } texts[] = {
      // Text before any paragraph formatting and after the last paragraph end.
      {"accent.rtf", "le café où on ne fume pas", true},
      {"unicode.rtf", "“hi”‘hi’", true},
      {"unicode.rtf", "ä", true},
      // Fallback characters of "\u" are skipped.
      {"unicode.rtf", "?", false},
      {"bookmark.rtf", "Bookmark_1", true},
      {"bookmark.rtf", "bookmark_1", false},
      // Fields show their results, not their instructions.
      {"bookmark.rtf", "click me", true},
      {"bookmark.rtf", "HYPERLINK", false},
      {"link.rtf", "pandoc", true},
      {"link.rtf", "HYPERLINK", false},
      // Picture data is no text.
      {"image.rtf", "ffd8", false},
      {"list_legacy.rtf", "1. A", true},
      // Labels as written, apart from their text.
      {"list_simple.rtf", "one two sub", true},
      {"list_simple.rtf", "•", true},
      {"footnote.rtf", "See Sahlins, Bateson, and Geertz", true},
      // Word's own destinations leave no trace.
      {"list_complex.rtf", "Normal", false},
      {"heading.rtf", "Heading 1 Heading 2 Heading 3 Paragraph", true},
      {"heading.rtf", "Times New Roman", false},
      // Tables. Four cells of text a row after one "\cellx": pdftotext
      // reads the table column by column, the fourth column last.
      {"table_simple.rtf", "D H", true},
      // Nested tables three deep; their plain copies are skipped.
      {"table_nested.rtf", "Level two before Deep A Deep C Level two after Outer after Outside table", true},
      {"table_nested.rtf", "Deep B Deep D", true},
      {"table_nested.rtf", "FALLBACK", false},
      {"table_nested_malformed_itap.rtf", "Parent before Child at skipped level Parent after Outer cell", true},
      // Rows written in groups: the first and the last row.
      {"table_error_codes.rtf", "Code", true},
      {"table_error_codes.rtf", "PandocResourceNotFound", true},
  };
  readers::RegisterDocumentClasses();
  const fs::path work = testsupport::MakeTempDir("rtfcorpus");
  for (const fs::path& rtf : files) {
    const std::string name = rtf.filename().string();
    SCOPED_TRACE(name);
    const fs::path pdf = work / (rtf.stem().string() + ".pdf");
    auto run = std::async(std::launch::async, Attempt, rtf, work);
    if (run.wait_for(kPerFile) != std::future_status::ready) {
      std::cerr << name << ": over the time limit\n";
      std::abort();
    }
    const std::string error = run.get();
    if (!error.empty()) {
      std::cout << name << " error: " << error << "\n";
      EXPECT_FALSE(fs::exists(pdf)) << "a file is left after: " << error;
      continue;
    }
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
    std::string text;
    for (int page = 1; page <= static_cast<int>(pdfjudges::PageSizes(pdf).size()); ++page)
      text += PageText(pdf, page) + " ";
    std::cout << name << " " << pdfjudges::PageSizes(pdf).size() << " pages\n";
    for (const auto& t : texts)
      if (t.file == name) EXPECT_EQ(text.find(t.text) != std::string::npos, t.shown) << t.text << " in: " << text;
    // A JPEG whose digits follow "\bin" without a count, drawn once.
    if (name == "image.rtf") EXPECT_EQ(pdfjudges::Images(pdf), (std::vector<std::string>{"1 250x250"}));
  }
}

}  // namespace word_corpus_test
