// An RTF of two sections (A4 portrait, then landscape) with a header and a
// footer, fonts, colours, italic groups, code-page and Unicode characters,
// a tab, a line break and a page break, named with an upper-case extension
// and converted by bench/convert_document as the main window converts it;
// judged by qpdf, pdfinfo, pdftotext and mutool. Tables written as word
// processors write them (bordered, shaded, merged, nested) through the same
// road, judged by pdftotext and a pdftoppm render. Pictures, shapes, a text
// box and fields through it, judged by pdfimages and pdftotext, and
// hostile ones converted in process.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "docs/framework/converter.h"
#include "docs/readers/document_classes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/framework/picture_files.h"
#include "tests/docs/readers/convert_error.h"
#include "tests/docs/readers/pdf_judges.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace word_rtf_pdf_test {

namespace fs = std::filesystem;

const std::string kJustified =
    "Justified Times text runs on for long enough to wrap over the width of the page more than once, "
    "so that its lines are spread to both margins by the layout of the paragraph. ";

std::string NotesRtf() {
  return std::string(
             "{\\rtf1\\ansi\\ansicpg1252\\deff0\n"
             "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}\n"
             "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\n"
             "{\\info{\\title Meeting notes}{\\author Quirelle}}\n"
             "\\paperw11906\\paperh16838\\margl1440\\margr1440\\margt1440\\margb1440\n"
             "\\sectd\n"
             "{\\header\\pard\\qr\\f1\\fs16 Running header\\par}\n"
             "{\\footer\\pard\\qc\\f1\\fs16 Running footer\\par}\n"
             "\\pard\\qc\\sa240\\f1\\fs32\\b\\cf2 Notes title\\par\n"
             "\\pard\\qj\\sa120\\plain\\f0\\fs24 Opening words {\\i leaning words} upright words. "
             "The Caf\\'e9 bill was 12 \\u8364? in all.\\par\n"
             "\\pard\\qj\\f0\\fs24 Before\\tab Tabbed after the tab.\\line Next line.\\par\n"
             "\\pard\\qj\\cf1 ") +
         kJustified + kJustified +
         "\\par\n"
         "\\pard\\f0\\fs24 Last words of page one.\\page Top of page two.\\par\n"
         "\\sect\\sectd\\pgwsxn16838\\pghsxn11906\\marglsxn1440\\margrsxn1440\\margtsxn1440\\margbsxn1440\n"
         "\\pard\\f0\\fs24 Landscape section text.\\par\n"
         "}\n";
}

int PageCount(const fs::path& pdf) { return static_cast<int>(pdfjudges::PageSizes(pdf).size()); }

std::string PageText(const fs::path& pdf, int page) {
  const std::string n = std::to_string(page);
  return pdfjudges::Tool({"pdftotext", "-enc", "UTF-8", "-f", n, "-l", n, pdf.string(), "-"});
}

// The font mutool names for the span that holds the word's first letter.
std::string FontOfWord(const fs::path& pdf, const std::string& word) {
  const std::string xml = pdfjudges::Tool({"mutool", "draw", "-q", "-F", "stext", "-o", "-", pdf.string(), "1"});
  std::string font;
  std::string letters;
  const std::regex token("<font name=\"([^\"]*)\"|<char [^>]*c=\"([^\"]*)\"");
  for (std::sregex_iterator it(xml.begin(), xml.end(), token), end; it != end; ++it) {
    if ((*it)[1].matched) {
      font = (*it)[1];
      continue;
    }
    letters += (*it)[2].str();
    if (letters.size() >= word.size() && letters.compare(letters.size() - word.size(), word.size(), word) == 0)
      return font;
  }
  return "";
}

TEST(WordRtfPdf, NotesConvertWithTheirPagesHeadersAndCharacters) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path dir = testsupport::MakeTempDir("notesrtf");
  std::ofstream(dir / "notes.RTF", std::ios::binary) << NotesRtf();
  const testsupport::ConfinedRun run =
      testsupport::RunConfined({tool.string(), "--out", dir.string(), (dir / "notes.RTF").string()}, 300, dir);
  ASSERT_EQ(run.run.code, 0) << run.run.out;
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;
  const fs::path pdf = dir / "notes.pdf";
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
  EXPECT_EQ(pdfjudges::PageSizes(pdf), (std::vector<std::string>{"595.5 x 842.25", "595.5 x 842.25", "842.25 x 595.5"}));
  ASSERT_EQ(PageCount(pdf), 3);

  const std::string first = PageText(pdf, 1);
  for (const char* text : {"Notes title", "Opening words leaning words upright words.", "Café", "12 €", "Next line."})
    EXPECT_NE(first.find(text), std::string::npos) << text << " in: " << first;
  EXPECT_TRUE(std::regex_search(first, std::regex("Before\\s+Tabbed"))) << first;
  EXPECT_EQ(first.find("Top of page two"), std::string::npos);
  EXPECT_NE(PageText(pdf, 2).find("Top of page two"), std::string::npos);
  EXPECT_NE(PageText(pdf, 3).find("Landscape section text."), std::string::npos);
  for (int page = 1; page <= 3; ++page) {
    const std::string text = PageText(pdf, page);
    EXPECT_NE(text.find("Running header"), std::string::npos) << page << ": " << text;
    EXPECT_NE(text.find("Running footer"), std::string::npos) << page << ": " << text;
  }
  // Character formatting ends with its group.
  EXPECT_NE(FontOfWord(pdf, "leaning").find("Italic"), std::string::npos);
  const std::string upright = FontOfWord(pdf, "upright");
  EXPECT_NE(upright, "");
  EXPECT_EQ(upright.find("Italic"), std::string::npos) << upright;
  EXPECT_NE(FontOfWord(pdf, "Notes").find("Bold"), std::string::npos);
}

// Two tables between paragraphs: the first of two rows, single borders of
// 10 twips in colour 2 on every cell, a shaded cell, and a cell merged over
// both rows and centred in them; the row definition comes before the cells
// and again, in a group, before the row's end. The second holds a nested
// table in its first cell, between that cell's paragraphs.
std::string TablesRtf() {
  const std::string border = "\\brdrs\\brdrw10\\brdrcf2";
  const std::string sides = "\\clbrdrt" + border + "\\clbrdrl" + border + "\\clbrdrb" + border + "\\clbrdrr" + border;
  const std::string row1 = "\\trowd\\clvmgf\\clvertalc" + sides + "\\cellx1440\\clcbpat3" + sides + "\\cellx4320";
  const std::string row2 = "\\trowd\\clvmrg\\clvertalc" + sides + "\\cellx1440" + sides + "\\cellx4320";
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
         "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red200\\green200\\blue200;}\n"
         "\\paperw11906\\paperh16838\\margl1440\\margr1440\\margt1440\\margb1440\n"
         "\\pard\\f0\\fs24 Before the tables.\\par\n" +
         row1 + "\n\\pard\\intbl Merged\\cell\\pard\\intbl Shaded one\\cell\n\\pard\\intbl{" + row1 + "\\row}\n" + row2 +
         "\n\\pard\\intbl\\cell\\pard\\intbl Second row\\cell\n\\pard\\intbl{" + row2 + "\\row}\n"
         "\\pard Between tables.\\par\n"
         "\\trowd\\cellx2880\\cellx5760\n"
         "\\pard\\intbl Outer one\\par\n"
         "\\pard\\intbl\\itap2 Inner A\\nestcell Inner B\\nestcell"
         "{\\*\\nesttableprops\\trowd\\cellx1200\\cellx2400\\nestrow}{\\nonesttables Inner A Inner B\\par}\n"
         "\\pard\\intbl\\itap1 Outer tail\\cell Outer two\\cell\n"
         "\\pard\\intbl{\\trowd\\cellx2880\\cellx5760\\row}\n"
         "\\pard After all.\\par}\n";
}

// A 72-dpi colour render of page 1.
struct Ppm {
  int width = 0, height = 0;
  std::string data;
  const unsigned char* At(int x, int y) const {
    return reinterpret_cast<const unsigned char*>(data.data()) + 3 * (static_cast<size_t>(y) * width + x);
  }
  bool Blue(int x, int y) const { return At(x, y)[2] > At(x, y)[0] + 60; }
};

Ppm Render(const fs::path& pdf, const fs::path& dir) {
  pdfjudges::Tool({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", pdf.string(), (dir / "page").string()});
  Ppm ppm;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".ppm") {
      std::ifstream in(e.path(), std::ios::binary);
      std::string magic;
      int maxval = 0;
      in >> magic >> ppm.width >> ppm.height >> maxval;
      in.get();
      ppm.data.assign(std::istreambuf_iterator<char>(in), {});
    }
  return ppm;
}

TEST(WordRtfPdf, TablesShowTheirCellsRowByRowWithBordersShadingAndNesting) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path dir = testsupport::MakeTempDir("tablesrtf");
  std::ofstream(dir / "notes.RTF", std::ios::binary) << TablesRtf();
  const testsupport::ConfinedRun run =
      testsupport::RunConfined({tool.string(), "--out", dir.string(), (dir / "notes.RTF").string()}, 300, dir);
  ASSERT_EQ(run.run.code, 0) << run.run.out;
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;
  const fs::path pdf = dir / "notes.pdf";
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));

  // Row by row, each line's words squeezed to single spaces.
  std::vector<std::string> lines;
  std::istringstream text(pdfjudges::Tool({"pdftotext", "-layout", "-f", "1", "-l", "1", pdf.string(), "-"}));
  for (std::string line; std::getline(text, line);) {
    std::istringstream words(line);
    std::string squeezed;
    for (std::string w; words >> w;) squeezed += (squeezed.empty() ? "" : " ") + w;
    if (!squeezed.empty()) lines.push_back(squeezed);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Before the tables.", "Merged Shaded one", "Second row", "Between tables.",
                                             "Outer one Outer two", "Inner A Inner B", "Outer tail", "After all."}));
  // The nested cells lie inside the outer first cell (72 to 216 points).
  const std::string bbox = pdfjudges::Tool({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"});
  auto box = [&](const std::string& word, size_t nth) {
    size_t at = 0;
    for (size_t i = 0; i <= nth; ++i) at = bbox.find(">" + word + "<", at + 1);
    const size_t start = bbox.rfind("<word", at);
    std::smatch m;
    const std::string tag = bbox.substr(start, at - start);
    std::regex_search(tag, m, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\""));
    return std::vector<double>{std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
  };
  EXPECT_GE(box("A", 0)[0], 72);
  EXPECT_LE(box("B", 0)[2], 216);
  // The merged cell sits between its two rows.
  const double merged = box("Merged", 0)[1], shaded = box("Shaded", 0)[1], second = box("Second", 0)[1];
  EXPECT_GT(merged, shaded + 2);
  EXPECT_LT(merged, second - 2);

  // The render: blue borders round the first table (72 to 288 points
  // across), the shaded cell grey to its right edge.
  const Ppm ppm = Render(pdf, dir);
  ASSERT_GT(ppm.width, 288);
  auto blueIn = [&](int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (ppm.Blue(x, y)) return true;
    return false;
  };
  const int top = static_cast<int>(shaded);
  EXPECT_TRUE(blueIn(100, 100, top - 4, top + 1));            // top edge
  EXPECT_TRUE(blueIn(70, 74, top + 6, top + 8));              // left edge
  EXPECT_TRUE(blueIn(285, 290, top + 6, top + 8));            // right edge
  EXPECT_TRUE(blueIn(250, 250, top + 20, top + 32));          // bottom edge
  EXPECT_FALSE(blueIn(0, ppm.width - 1, top + 60, top + 200));  // none on the second table
  const unsigned char* grey = ppm.At(270, top + 4);
  EXPECT_NEAR(grey[0], 200, 8);
  EXPECT_NEAR(grey[2], 200, 8);
  const unsigned char* white = ppm.At(270, top + 18);
  EXPECT_GT(white[0], 240);
}

}  // namespace word_rtf_pdf_test

namespace word_rtf_pdf_test {

// Bytes as Word writes them into a picture group: hexadecimal digits in
// lines of 128.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 64 == 0) out += "\r\n";
    out += digits[static_cast<unsigned char>(bytes[i]) >> 4];
    out += digits[static_cast<unsigned char>(bytes[i]) & 15];
  }
  return out;
}

// Three pages with "Page N of M" in the footer; on the first a PNG inline
// at half its size, a JPEG in Word's picture pair, a bare Windows metafile
// with text, a floating shape whose picture the text wraps around, a text
// box of two paragraphs and a hyperlink.
std::string PicturesRtf() {
  namespace pf = framework::picturefiles;
  const std::string wmf = pf::PlaceableWmfWithText().substr(22);
  std::string flowing;
  for (int k = 0; k < 40; ++k) flowing += " flowing" + std::to_string(k);
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n"
         "\\paperw11906\\paperh16838\\margl1440\\margr1440\\margt1440\\margb1440\n"
         "{\\footer\\pard\\qc\\f0\\fs20 Page {\\field{\\*\\fldinst { PAGE }}{\\fldrslt {1}}} of "
         "{\\field{\\*\\fldinst {NUM}{PAGES}}{\\fldrslt {1}}}\\par}\n"
         "\\pard\\f0\\fs24 Inline picture: {\\pict\\pngblip\\picw80\\pich40\\picwgoal1200\\pichgoal600"
         "\\picscalex50\\picscaley50" + Hex(pf::Png(pf::Quadrants(80, 40))) + "} after it.\\par\n"
         "\\pard{\\*\\shppict{\\pict\\jpegblip\\picscalex100\\picscaley100\\picwgoal960\\pichgoal720" +
         Hex(pf::Jpeg(pf::Quadrants(64, 48))) + "}}{\\nonshppict{\\pict\\pngblip" + Hex(pf::Png(pf::Quadrants(64, 48))) + "}} "
         "beside the photo.\\par\n"
         "\\pard{\\pict\\wmetafile8\\picw2646\\pich1323\\picwgoal1500\\pichgoal750" + Hex(wmf) + "}\\par\n"
         "\\pard{\\shp{\\*\\shpinst\\shpleft5760\\shptop0\\shpright8640\\shpbottom1440\\shpwr2\\shpwrk0"
         "{\\sp{\\sn posrelh}{\\sv 2}}{\\sp{\\sn posrelv}{\\sv 2}}"
         "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picscalex100\\picscaley100" + Hex(pf::Png(pf::Quadrants(60, 30))) +
         "}}}}{\\shprslt{\\*\\shppict{\\pict\\pngblip" + Hex(pf::Png(pf::Quadrants(60, 30))) + "}}}}Wrapped" + flowing + "\\par\n"
         "\\pard{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright4320\\shpbottom1440\\shpwr1"
         "{\\sp{\\sn posrelh}{\\sv 2}}{\\sp{\\sn posrelv}{\\sv 2}}"
         "{\\shptxt\\pard\\f0\\fs20 Boxed first paragraph.\\par\\pard Boxed second paragraph.\\par}}}"
         "Below the box.\\par\n"
         "\\pard See {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt {\\ul Example link text}}}."
         "\\page Second page.\\page Third page.\\par}\n";
}

TEST(WordRtfPdf, PicturesShapesTextBoxesAndFieldsReachThePdf) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path dir = testsupport::MakeTempDir("picturesrtf");
  std::ofstream(dir / "notes.RTF", std::ios::binary) << PicturesRtf();
  const testsupport::ConfinedRun run =
      testsupport::RunConfined({tool.string(), "--out", dir.string(), (dir / "notes.RTF").string()}, 300, dir);
  ASSERT_EQ(run.run.code, 0) << run.run.out;
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;
  const fs::path pdf = dir / "notes.pdf";
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
  ASSERT_EQ(PageCount(pdf), 3);

  // Each raster picture once, at its pixel size: the alternatives of the
  // picture pair and of the shape are not drawn.
  std::vector<std::string> images = pdfjudges::Images(pdf);
  std::sort(images.begin(), images.end());
  EXPECT_EQ(images, (std::vector<std::string>{"1 60x30", "1 64x48", "1 80x40"}));

  const std::string first = PageText(pdf, 1);
  for (const char* text : {"Inline picture:", "beside the photo.", "Hi", "Boxed first paragraph.",
                           "Boxed second paragraph.", "Below the box.", "Example link text"})
    EXPECT_NE(first.find(text), std::string::npos) << text << " in: " << first;
  for (int page = 1; page <= 3; ++page)
    EXPECT_NE(PageText(pdf, page).find("Page " + std::to_string(page) + " of 3"), std::string::npos) << page;

  // The words beside the floating picture (2880 twips = 144 pt wide, 288
  // pt right of the margin) end left of it.
  const std::string bbox = pdfjudges::Tool({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"});
  const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
  double leadY = -1;
  int beside = 0;
  for (std::sregex_iterator it(bbox.begin(), bbox.end(), word), end; it != end; ++it) {
    const std::string text = (*it)[4];
    const double y = std::stod((*it)[2]), xMax = std::stod((*it)[3]);
    if (text == "Wrapped") leadY = y;
    if (leadY < 0 || text.rfind("flowing", 0) != 0 || y > leadY + 60) continue;
    EXPECT_LT(xMax, 72 + 288 + 1) << text << " runs under the picture";
    ++beside;
  }
  EXPECT_GT(beside, 3);
}

}  // namespace word_rtf_pdf_test

namespace word_rtf_pdf_test {



double SecondsSince(std::chrono::steady_clock::time_point AStart) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

TEST(WordRtfPdf, HostilePicturesShapesAndFieldsConvertPromptlyOrStopClearly) {
  auto start = std::chrono::steady_clock::now();
  {
    // 200 MB of picture digits in lines, built in place: the document
    // converts and the data draws nothing.
    std::string rtf = "{\\rtf1\\ansi\\pard before {\\pict\\pngblip\\picwgoal1440\\pichgoal1440 ";
    const size_t from = rtf.size();
    rtf.append(size_t{200} << 20, 'a');
    for (size_t i = from + 127; i < rtf.size(); i += 128) rtf[i] = '\n';
    rtf += "}after\\par}";
    EXPECT_EQ(readerstest::ConvertError("hex200mb.RTF", rtf), "");
  }
  EXPECT_LT(SecondsSince(start), 120);
  std::cout << "200 MB of picture hex: " << SecondsSince(start) << " s\n";
  auto nestedFields = [](int ALevels) {
    std::string out;
    for (int k = 0; k < ALevels; ++k) out += "{\\field{\\*\\fldinst PAGE}{\\fldrslt ";
    out += "x";
    for (int k = 0; k < ALevels; ++k) out += "}}";
    return out;
  };
  const struct {
    const char* name;
    std::string body;
    std::string outcome;
  } cases[] = {
      // A blank ends the word: the number after it is text, and the goal
      // has no parameter.
      {"goal_spaced", "{\\pict\\pngblip\\picwgoal 2147483647 00}after", "'' is not a valid integer value"},
      {"goal", "{\\pict\\pngblip\\picwgoal2147483647\\pichgoal2147483647\\picscalex2147483647 89504e47}after", ""},
      // The pixel cap drops the picture.
      {"huge_png",
       "{\\pict\\pngblip\\picwgoal1440\\pichgoal1440 " + Hex(framework::picturefiles::PngHeaderOnly(100000, 100000)) +
           "}after",
       ""},
      {"far_shape", "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2880\\shpbottom1440\\shpwr2"
                    "{\\sp{\\sn pctHorizPos}{\\sv 2147483647}}{\\sp{\\sn pctVertPos}{\\sv -2147483648}}"
                    "{\\shptxt far\\par}}}after", ""},
      {"no_data", "{\\pict\\pngblip\\picwgoal1440}text after", ""},
      {"loose", "{\\*\\fldinst PAGE}{\\fldrslt 1}{\\shptxt\\pard boxed\\par}{\\sp{\\sn posh}{\\sv 2}}\\shpwr2 text", ""},
      // Two groups a level: 450 levels read, 10,000 pass the nesting cap.
      {"nested_fields", nestedFields(450), ""},
      {"deeper_fields", nestedFields(10000), "The RTF document nests its groups deeper than 1000 levels"},
  };
  for (const auto& c : cases) {
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(readerstest::ConvertError(std::string(c.name) + ".RTF", "{\\rtf1\\ansi\\pard before " + c.body + "\\par}"),
              c.outcome)
        << c.name;
    EXPECT_LT(SecondsSince(start), 120) << c.name;
  }
}

}  // namespace word_rtf_pdf_test
