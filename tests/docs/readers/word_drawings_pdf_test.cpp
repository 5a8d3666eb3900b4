// Pictures and text boxes of a DOCX through bench/convert_document: inline
// and floating pictures with their wraps, a picture behind the text, a text
// box with a border and fill, a VML picture, a header logo whose id the
// header's own relationships resolve, and an EMF whose text stays text.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "docs/framework/converter.h"
#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_drawings.h"
#include "docs/framework/word_pages.h"
#include "docs/readers/document_classes.h"
#include "docs/readers/docx/docx_parser.h"
#include "docs/readers/layout/layout_engine.h"
#include "platform/raster/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/rtl/streams.h"
#include "tests/docs/framework/page_play.h"
#include "tests/docs/readers/docx_fixture.h"
#include "tests/docs/framework/picture_files.h"
#include "tests/docs/readers/convert_error.h"
#include "tests/docs/readers/pdf_judges.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace word_drawings_pdf_test {

namespace fs = std::filesystem;

std::string Picture(int w, int h, const char* mime) {
  raster::Bitmap b(w, h, raster::PixelFormat24bppRGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, raster::Color(255, static_cast<uint8_t>(x * 255 / w), 40, 90));
  rtl::MemoryStream s;
  b.Save(s, mime);
  return s.Bytes();
}

const std::string kNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"";

std::string Emu(int px) { return std::to_string(px * 9525); }

std::string Blip(const std::string& id) {
  return "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"" + id +
         "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>";
}

std::string Inline(const std::string& id, int w, int h) {
  return "<w:r><w:drawing" + kNs + "><wp:inline><wp:extent cx=\"" + Emu(w) + "\" cy=\"" + Emu(h) + "\"/>" +
         Blip(id) + "</wp:inline></w:drawing></w:r>";
}

// A floating drawing: its anchor attributes, wrap element, positions and
// graphic.
std::string Anchor(const std::string& attrs, const std::string& wrap, const std::string& position, int w, int h,
                   const std::string& graphic) {
  return "<w:r><w:drawing" + kNs + "><wp:anchor distL=\"0\" distR=\"0\" distT=\"0\" distB=\"0\" " + attrs + ">" +
         position + "<wp:extent cx=\"" + Emu(w) + "\" cy=\"" + Emu(h) + "\"/>" + wrap + graphic +
         "</wp:anchor></w:drawing></w:r>";
}

std::string R(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }
std::string P(const std::string& content) { return "<w:p>" + content + "</w:p>"; }

std::string Words(const std::string& lead, int n, const std::string& word = "flowing") {
  std::string text = lead;
  for (int k = 0; k < n; ++k) text += " " + word + std::to_string(k);
  return text;
}

const std::string kRels =
    "<Relationship Id=\"rIdPng\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"media/square.png\"/>"
    "<Relationship Id=\"rIdJpg\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"media/photo.jpeg\"/>"
    "<Relationship Id=\"rIdBand\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"media/band.png\"/>"
    "<Relationship Id=\"rIdBack\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"media/back.png\"/>"
    "<Relationship Id=\"rIdVml\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"media/vml.png\"/>"
    "<Relationship Id=\"rIdEmf\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"media/text.emf\"/>";

std::string Fixture() {
  std::string body;
  body += P(R("Inline picture: ") + Inline("rIdPng", 96, 96) + R(" after it."));
  // Square wrap at the margin's right edge: the text goes on its left.
  body += P(Anchor("behindDoc=\"0\" relativeHeight=\"3\"", "<wp:wrapSquare wrapText=\"bothSides\"/>",
                   "<wp:positionH relativeFrom=\"margin\"><wp:align>right</wp:align></wp:positionH>"
                   "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>",
                   192, 144, Blip("rIdJpg")) +
            R(Words("Wrapped", 60)));
  body += P(Anchor("behindDoc=\"0\"", "<wp:wrapTopAndBottom/>",
                   "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
                   "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>",
                   100, 60, Blip("rIdBand")) +
            R("Below the band."));
  body += P(Anchor("behindDoc=\"1\"", "<wp:wrapNone/>",
                   "<wp:positionH relativeFrom=\"page\"><wp:posOffset>" + Emu(300) +
                       "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>" + Emu(700) +
                       "</wp:posOffset></wp:positionV>",
                   80, 40, Blip("rIdBack")) +
            R("Text over the picture behind it."));
  body += P(Anchor("behindDoc=\"0\"", "<wp:wrapTopAndBottom/>",
                   "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
                   "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>",
                   300, 80,
                   "<a:graphic><a:graphicData><wps:wsp><wps:spPr><a:solidFill><a:srgbClr val=\"FFF2CC\"/>"
                   "</a:solidFill><a:ln w=\"12700\"><a:solidFill><a:prstClr val=\"black\"/></a:solidFill></a:ln>"
                   "</wps:spPr><wps:txbx><w:txbxContent>" +
                       P(R("Boxed first paragraph.")) + P(R("Boxed second paragraph.")) +
                       "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>") +
            R("After the box."));
  body += P("<w:r><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shape style=\"width:72pt;height:36pt\">"
            "<v:imagedata r:id=\"rIdVml\"/></v:shape></w:pict></w:r>" +
            R(" beside the VML picture."));
  body += P(Inline("rIdEmf", 100, 50));
  body += "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
          "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" "
          "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
  // The header's rIdPng is its own logo, not the body's square.
  const std::string header =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:hdr "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
      P(Inline("rIdPng", 40, 20) + R("Header text")) + "</w:hdr>";
  const std::string headerRels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdPng\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
      "Target=\"media/logo.png\"/></Relationships>";
  return docxtest::Docx(body,
                        {{"word/header1.xml", header},
                         {"word/_rels/header1.xml.rels", headerRels},
                         {"word/media/square.png", Picture(96, 96, "image/png"), false},
                         {"word/media/photo.jpeg", Picture(64, 48, "image/jpeg"), false},
                         {"word/media/band.png", Picture(50, 30, "image/png"), false},
                         {"word/media/back.png", Picture(80, 40, "image/png"), false},
                         {"word/media/vml.png", Picture(60, 30, "image/png"), false},
                         {"word/media/logo.png", Picture(40, 20, "image/png"), false},
                         {"word/media/text.emf", framework::pagetest::EmfWithText(), false}},
                        kRels);
}

struct Word {
  double xMin, yMin, xMax, yMax;
  std::string text;
};

std::vector<Word> BoxedWords(const fs::path& pdf) {
  const std::string html = pdfjudges::Tool({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"});
  const std::regex word(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  std::vector<Word> out;
  for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
    out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  return out;
}

TEST(WordDrawingsPdf, PicturesWrapsTextBoxAndHeaderLogoThroughTheTool) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path dir = testsupport::MakeTempDir("drawings");
  std::ofstream(dir / "drawings.docx", std::ios::binary) << Fixture();
  // bench/make_doc_fixtures.sh takes the package from here for its DOC twin.
  if (const char* keep = std::getenv("QUIRELLE_FIXTURE_OUT"))
    fs::copy_file(dir / "drawings.docx", fs::path(keep) / "drawings.docx", fs::copy_options::overwrite_existing);
  const testsupport::ConfinedRun run =
      testsupport::RunConfined({tool.string(), "--out", dir.string(), (dir / "drawings.docx").string()}, 300, dir);
  ASSERT_EQ(run.run.code, 0) << run.run.out;
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;
  const fs::path pdf = dir / "drawings.pdf";
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));

  // Every raster picture at its pixel size; the header's logo is its own.
  std::vector<std::string> images = pdfjudges::Images(pdf);
  std::sort(images.begin(), images.end());
  EXPECT_EQ(images, (std::vector<std::string>{"1 40x20", "1 50x30", "1 60x30", "1 64x48", "1 80x40", "1 96x96"}));

  const std::string text = pdfjudges::Text(pdf);
  for (const char* expected : {"Boxed first paragraph.", "Boxed second paragraph.", "EMF", "Header text",
                               "After the box.", "beside the VML picture."})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing from:\n" << text;

  // The lines beside the floating picture (192 px = 144 pt wide at the
  // right margin, 72 pt from the page's right edge) end left of it.
  const double pictureLeft = 595.3 - 72 - 144;
  const std::vector<Word> words = BoxedWords(pdf);
  const auto lead = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Wrapped"; });
  ASSERT_NE(lead, words.end());
  int beside = 0;
  for (const Word& w : words) {
    if (w.text.rfind("flowing", 0) != 0 || w.yMin > lead->yMin + 100) continue;
    EXPECT_LT(w.xMax, pictureLeft + 1) << w.text << " runs under the picture";
    ++beside;
  }
  EXPECT_GT(beside, 0);
}

// The words of a text, in order, wherever its lines break.
std::vector<std::string> WordsOf(const std::string& AText) {
  std::vector<std::string> out;
  std::istringstream in(AText);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// The DOC twin of the fixture (tests/docs/readers/data/drawings.doc, made
// from it by bench/make_doc_fixtures.sh): its pictures come from the Data
// stream (inline ones) and from the blip store (floating ones), its box
// from the text-box story, and it reads as the DOCX does.
TEST(WordDrawingsPdf, TheDocTwinShowsTheSamePicturesAndText) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path dir = testsupport::MakeTempDir("drawings_twin");
  std::ofstream(dir / "drawings.docx", std::ios::binary) << Fixture();
  fs::copy_file(testsupport::SourceDir() / "tests/docs/readers/data/drawings.doc", dir / "drawings.doc");
  std::vector<std::string> texts;
  for (const char* name : {"drawings.docx", "drawings.doc"}) {
    SCOPED_TRACE(name);
    const fs::path out = dir / (std::string(name) == "drawings.doc" ? "doc" : "docx");
    fs::create_directories(out);
    const testsupport::ConfinedRun run =
        testsupport::RunConfined({tool.string(), "--out", out.string(), (dir / name).string()}, 300, dir);
    ASSERT_EQ(run.run.code, 0) << run.run.out;
    EXPECT_FALSE(run.sanitizerReport) << run.run.out;
    const fs::path pdf = out / "drawings.pdf";
    EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
    std::vector<std::string> images = pdfjudges::Images(pdf);
    std::sort(images.begin(), images.end());
    EXPECT_EQ(images, (std::vector<std::string>{"1 40x20", "1 50x30", "1 60x30", "1 64x48", "1 80x40", "1 96x96"}));
    texts.push_back(pdfjudges::Text(pdf));
  }
  // The box's paragraphs, the EMF's text and the wrapped words, in order.
  EXPECT_EQ(WordsOf(texts[1]), WordsOf(texts[0])) << texts[1];
  for (const char* expected : {"Boxed first paragraph.", "EMF", "flowing59"})
    EXPECT_NE(texts[1].find(expected), std::string::npos) << expected;
}



TEST(WordDrawingsPdf, HostilePicturesAndWrapsConvertPromptly) {
  const std::string rel =
      "<Relationship Id=\"rIdPng\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "image\" Target=\"media/square.png\"/>";
  std::string polygon = "<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon><wp:start x=\"0\" y=\"0\"/>";
  for (int k = 0; k < 1000000; ++k) polygon += "<wp:lineTo x=\"" + std::to_string(k % 9000) + "\" y=\"5\"/>";
  polygon += "</wp:wrapPolygon></wp:wrapTight>";
  const std::string place =
      "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
      "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>";
  std::string late;
  for (int k = 0; k < 300; ++k)
    late += Anchor("", "<wp:wrapSquare wrapText=\"bothSides\"/>",
                   "<wp:positionH relativeFrom=\"margin\"><wp:posOffset>" + Emu(k % 12 * 40) +
                       "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"margin\"><wp:posOffset>" +
                       Emu(k % 25 * 12) + "</wp:posOffset></wp:positionV>",
                   16, 8, Blip("rIdPng"));
  std::string boxes;
  for (int k = 0; k < 2000; ++k)
    boxes += P(Anchor("", "<wp:wrapSquare wrapText=\"bothSides\"/>", place, 2000, 40,
                      "<a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent>" + P(R("box")) +
                          "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic>") +
               R("text beside the box"));
  struct Case {
    const char* name;
    std::string body;
    std::vector<docxtest::Part> parts;
  } cases[] = {
      {"huge_png", P(Inline("rIdPng", 96, 96) + R("after")),
       {{"word/media/square.png", framework::picturefiles::PngHeaderOnly(100000, 100000)}}},
      {"polygon", P(Anchor("", polygon, place, 96, 96, Blip("rIdPng")) + R("after")),
       {{"word/media/square.png", Picture(8, 8, "image/png"), false}}},
      {"boxes", boxes, {}},
      {"nothing_named", P(Inline("rIdNone", 96, 96) + R("after")), {}},
      // Each picture lands over the paragraph's own text: every one would
      // make the page be laid out again.
      {"late_pictures", P(R(Words("Text", 400)) + late), {{"word/media/square.png", Picture(8, 8, "image/png"), false}}},
  };
  // A picture part declaring 4 GiB unpacked, past the package's budget.
  std::string bomb = docxtest::Docx(P(Inline("rIdPng", 96, 96) + R("after")) + docxtest::A4Section(),
                                    {{"word/media/square.png", std::string(4096, '\0'), true}}, rel);
  const std::string name = "word/media/square.png";
  for (size_t at = bomb.find(name); at != std::string::npos; at = bomb.find(name, at + 1)) {
    const bool central = at >= 46 && bomb.compare(at - 46, 4, "PK\1\2") == 0;
    const size_t field = central ? at - 46 + 24 : at - 30 + 22;
    if (!central && (at < 30 || bomb.compare(at - 30, 4, "PK\3\4") != 0)) continue;
    bomb.replace(field, 4, std::string(4, '\xF0'));
  }
  EXPECT_EQ(readerstest::ConvertError("zip_bomb.docx", bomb), "");
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readerstest::ConvertError(std::string(c.name) + ".docx",
                                        docxtest::Docx(c.body + docxtest::A4Section(), c.parts, rel)),
              "")
        << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120)) << c.name;
  }
}

// --- text flowing round drawings, in process --------------------------------------------

// A DOCX laid out into pages, with what the pages point into kept alive.
struct LaidOut {
  std::unique_ptr<rtl::MemoryStream> stream;
  std::unique_ptr<framework::TgtDocumentMediator> mediator;
  std::unique_ptr<readers::TgtDOCXParser> parser;
  std::vector<std::unique_ptr<framework::TgtWordPage>> pages;
  std::vector<std::unique_ptr<framework::TgtSection>> sections;
};

std::unique_ptr<LaidOut> LayOut(const std::string& body) {
  auto l = std::make_unique<LaidOut>();
  l->stream = std::make_unique<rtl::MemoryStream>(docxtest::Docx(
      body + docxtest::A4Section(), {{"word/media/square.png", Picture(8, 8, "image/png"), false}},
      "<Relationship Id=\"rIdPng\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "image\" Target=\"media/square.png\"/>"));
  l->mediator = std::make_unique<framework::TgtDocumentMediator>(nullptr);
  l->parser = std::make_unique<readers::TgtDOCXParser>(
      std::make_unique<readers::TgtDOCXPackage>(*l->stream, readers::tfOpened), *l->mediator);
  l->parser->GetDocumentParser()->Initialize();
  readers::TgtWordLayoutEngine engine(l->parser.get());
  while (auto page = engine.GetNextPage()) l->pages.push_back(std::move(page));
  l->sections = engine.ElementExtractor()->TakeSections();
  return l;
}

// The text items laid out on a page, in its lines, columns and cells.
void TextItemsOf(const std::vector<framework::TgtDocItem*>& AItems, std::vector<framework::TgtTextitem*>& AOut) {
  for (framework::TgtDocItem* item : AItems) {
    if (auto* text = dynamic_cast<framework::TgtTextitem*>(item)) AOut.push_back(text);
    else if (auto* composite = dynamic_cast<framework::TgtLaidOutComposite*>(item))
      TextItemsOf(composite->Items(), AOut);
  }
}
std::vector<framework::TgtTextitem*> TextItems(framework::TgtWordPage& APage) {
  std::vector<framework::TgtTextitem*> out;
  TextItemsOf(APage.PageElements(), out);
  return out;
}
size_t CountText(framework::TgtWordPage& APage, const std::string& AWord) {
  size_t n = 0;
  for (framework::TgtTextitem* text : TextItems(APage)) n += rtl::ToUtf8(text->Text()).find(AWord) != std::string::npos;
  return n;
}
// The pictures and text boxes in the page's list, as often as they are there.
std::vector<framework::TgtDocItem*> Drawings(framework::TgtWordPage& APage) {
  std::vector<framework::TgtDocItem*> out;
  for (framework::TgtDocItem* item : APage.PageElements())
    if (dynamic_cast<framework::TgtWordImage*>(item) || dynamic_cast<framework::TgtTextBox*>(item)) out.push_back(item);
  return out;
}
bool Overlap(const gdi::Rect& a, const gdi::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Place(const std::string& h, const std::string& v) {
  return "<wp:positionH relativeFrom=\"margin\">" + h + "</wp:positionH><wp:positionV relativeFrom=\"margin\">" + v +
         "</wp:positionV>";
}
const std::string kSquare = "<wp:wrapSquare wrapText=\"bothSides\"/>";
std::string TextBoxGraphic(const std::string& text) {
  return "<a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent>" + P(R(text)) +
         "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>";
}

class WordDrawingFlow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { framework::RegisterCanvasClass(&framework::MakeVCLCanvas); }
  static void TearDownTestSuite() { framework::RegisterCanvasClass(nullptr); }
};

TEST_F(WordDrawingFlow, TextPlacedBeforeADrawingAboveItsAnchorFlowsRoundIt) {
  // A picture and a text box anchored below the text they land on.
  const std::string body =
      P(R(Words("Lead", 100))) + P(R(Words("More", 100, "again"))) +
      P(Anchor("", kSquare, Place("<wp:align>right</wp:align>", "<wp:posOffset>0</wp:posOffset>"), 192, 144,
               Blip("rIdPng")) +
        R("Picture anchor.")) +
      P(Anchor("", kSquare, Place("<wp:align>left</wp:align>", "<wp:posOffset>" + Emu(150) + "</wp:posOffset>"), 150,
               60, TextBoxGraphic("Boxed")) +
        R("Box anchor."));
  const auto laid = LayOut(body);
  ASSERT_EQ(laid->pages.size(), 1u);
  framework::TgtWordPage& page = *laid->pages[0];
  const std::vector<framework::TgtDocItem*> drawings = Drawings(page);
  ASSERT_EQ(drawings.size(), 2u) << "each drawing once";
  EXPECT_NE(drawings[0], drawings[1]);
  for (framework::TgtDocItem* drawing : drawings)
    for (framework::TgtTextitem* text : TextItems(page))
      EXPECT_FALSE(Overlap(text->BoundingRect(), drawing->BoundingRect()))
          << rtl::ToUtf8(text->Text()) << " at " << text->X() << "," << text->Y() << " under the drawing at "
          << drawing->X() << "," << drawing->Y();
  EXPECT_EQ(CountText(page, "flowing"), 100u);
  EXPECT_EQ(CountText(page, "again"), 100u);
  EXPECT_EQ(CountText(page, "anchor."), 2u);
}

TEST_F(WordDrawingFlow, AnAnchorParagraphSplitByItsDrawingMovesWholeWithIt) {
  std::string body;
  for (int k = 0; k < 20; ++k) body += P(R(Words("Fill", 20)));
  body += P(Anchor("", kSquare, Place("<wp:align>right</wp:align>", "<wp:posOffset>0</wp:posOffset>"), 192, 144,
                   Blip("rIdPng")) +
            R(Words("Tail", 400, "tail")));
  const auto laid = LayOut(body);
  ASSERT_GE(laid->pages.size(), 2u);
  framework::TgtWordPage& first = *laid->pages[0];
  framework::TgtWordPage& second = *laid->pages[1];
  EXPECT_TRUE(Drawings(first).empty());
  EXPECT_EQ(CountText(first, "Tail"), 0u);
  EXPECT_EQ(CountText(first, "flowing"), 20u * 20u) << "the page keeps every paragraph before it";
  ASSERT_EQ(Drawings(second).size(), 1u);
  EXPECT_EQ(Drawings(second)[0]->Y(), 96);
  const std::vector<framework::TgtTextitem*> texts = TextItems(second);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(rtl::ToUtf8(texts.front()->Text()).rfind("Tail", 0), 0u);
  size_t tails = 0;
  for (auto& page : laid->pages) tails += CountText(*page, "tail");
  EXPECT_EQ(tails, 400u);
}

TEST_F(WordDrawingFlow, ATableLaidOutAgainBelowABandKeepsItsCells) {
  const std::string cell = "<w:tc><w:tcPr><w:tcW w:w=\"4500\" w:type=\"dxa\"/></w:tcPr>";
  const std::string body =
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"4500\"/><w:gridCol w:w=\"4500\"/></w:tblGrid><w:tr>" + cell +
      P(R("CellA")) + "</w:tc>" + cell + P(R("CellB")) + "</w:tc></w:tr></w:tbl>" +
      P(Anchor("", "<wp:wrapTopAndBottom/>", Place("<wp:posOffset>0</wp:posOffset>", "<wp:posOffset>0</wp:posOffset>"),
               300, 100, Blip("rIdPng")) +
        R("After the band."));
  const auto laid = LayOut(body);
  ASSERT_EQ(laid->pages.size(), 1u);
  framework::TgtWordPage& page = *laid->pages[0];
  ASSERT_EQ(Drawings(page).size(), 1u);
  const int32_t bandBottom = Drawings(page)[0]->Y() + Drawings(page)[0]->Height();
  for (const char* word : {"CellA", "CellB", "band."}) {
    size_t found = 0;
    for (framework::TgtTextitem* text : TextItems(page))
      if (rtl::ToUtf8(text->Text()).find(word) != std::string::npos) {
        ++found;
        EXPECT_GE(text->Y(), bandBottom) << word;
      }
    EXPECT_EQ(found, 1u) << word;
  }
}

TEST_F(WordDrawingFlow, AlignedLinesBesideADrawingKeepToTheirSide) {
  for (const char* jc : {"center", "right"}) {
    const auto laid = LayOut(
        "<w:p><w:pPr><w:jc w:val=\"" + std::string(jc) + "\"/></w:pPr>" +
        Anchor("", kSquare, Place("<wp:align>right</wp:align>", "<wp:posOffset>0</wp:posOffset>"), 192, 144,
               Blip("rIdPng")) +
        R(Words("Aligned", 80)) + "</w:p>");
    ASSERT_EQ(laid->pages.size(), 1u);
    ASSERT_EQ(Drawings(*laid->pages[0]).size(), 1u);
    const gdi::Rect picture = Drawings(*laid->pages[0])[0]->BoundingRect();
    for (framework::TgtTextitem* text : TextItems(*laid->pages[0]))
      EXPECT_FALSE(Overlap(text->BoundingRect(), picture)) << jc << ": " << rtl::ToUtf8(text->Text()) << " at "
                                                           << text->X() << "," << text->Y();
  }
}

TEST_F(WordDrawingFlow, AnInlineTextBoxMovesWithItsAlignedLine) {
  const std::string box = "<w:r><w:drawing" + kNs + "><wp:inline><wp:extent cx=\"" + Emu(200) + "\" cy=\"" +
                          Emu(40) + "\"/>" + TextBoxGraphic("Inside") + "</wp:inline></w:drawing></w:r>";
  struct Case {
    const char* jc;
    int32_t left;  // the box's left in A4's body, 602 pixels wide from 96
  } cases[] = {{"center", 96 + (602 - 200) / 2}, {"right", 96 + 602 - 200}};
  for (const Case& c : cases) {
    const auto laid = LayOut("<w:p><w:pPr><w:jc w:val=\"" + std::string(c.jc) + "\"/></w:pPr>" + box + "</w:p>");
    ASSERT_EQ(laid->pages.size(), 1u);
    std::vector<framework::TgtTextBox*> boxes;
    for (framework::TgtDocItem* item : laid->pages[0]->PageElements())
      if (auto* line = dynamic_cast<framework::TgtTextLine*>(item))
        for (framework::TgtDocItem* child : line->Items())
          if (auto* b = dynamic_cast<framework::TgtTextBox*>(child)) boxes.push_back(b);
    ASSERT_EQ(boxes.size(), 1u) << c.jc;
    EXPECT_NEAR(boxes[0]->X(), c.left, 1) << c.jc;
    std::vector<framework::TgtTextitem*> inside;
    TextItemsOf(boxes[0]->LayoutedDocItems(), inside);
    ASSERT_FALSE(inside.empty()) << c.jc;
    EXPECT_GE(inside.front()->X(), boxes[0]->X()) << c.jc;
    EXPECT_LT(inside.front()->X(), boxes[0]->X() + 40) << c.jc;
  }
}

}  // namespace word_drawings_pdf_test
