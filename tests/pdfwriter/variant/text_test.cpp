#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "docengine/items.h"
#include "docengine/settings.h"
#include "pdfwriter/settings.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "pdfwriter/variant/text_analysis.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/pdfwriter/variant/test_engine.h"
#include "tests/support/test_support.h"

namespace variant::text_test {
namespace {

using pdfwriter::test_helpers::Count;
using pdfwriter::test_helpers::StreamData;
using testsupport::Inflate;
namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(("timeout 60 " + command + " 2>&1").c_str(), "r");
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// A page 400 x 396 px (300 x 297 pt) at 96 dpi input, without a background.
class Engine : public TgtPDFEngine {
 public:
  using TgtCustomDocumentEngine::AddDocumentItem;

  Engine() {
    test_engine::UseTestPage(*this, 400, 396);
    Preferences().SetApplyEmfCharSpacing(false);
    SetBackgroundColor(graphics::clNone);
  }

  // The document's bytes, also left in a file for the outside tools.
  std::string Write(const std::function<void(Engine&)>& fill) {
    std::string bytes = test_engine::WriteToMemory(*this, fill);
    testsupport::WriteFile(path, bytes);
    return bytes;
  }

  fs::path path = testsupport::MakeTempDir() / "text.pdf";
};

// The first page's content, inflated.
std::string Content(const std::string& pdf) {
  const size_t at = pdf.find("/Contents ");
  const std::string data = StreamData(pdf, std::stoi(pdf.substr(at + 10)));
  const std::string inflated = Inflate(data);
  return inflated == "<not deflate>" ? data : inflated;
}

std::unique_ptr<docengine::TgtTextItem> Item(double x, double y, const std::u16string& text,
                                             const char16_t* face = u"Arial", int size = 12) {
  auto item = std::make_unique<docengine::TgtTextItem>();
  item->SetX(x);
  item->SetY(y);
  item->Lines().Add(text);
  graphics::Font font;
  font.SetName(face);
  font.SetSize(size);
  font.SetColor(graphics::clBlack);
  item->SetFont(font);
  graphics::Brush brush;
  brush.SetColor(graphics::clWhite);
  item->SetBrush(brush);
  return item;
}

struct Word {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string text;
};
// The words poppler finds, with their boxes in points from the top left.
std::vector<Word> Words(const fs::path& file) {
  const std::string html = Shell("pdftotext -bbox '" + file.string() + "' -");
  std::vector<Word> words;
  for (size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    Word w;
    std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">", &w.xMin, &w.yMin,
                &w.xMax, &w.yMax);
    const size_t begin = html.find('>', at) + 1;
    w.text = html.substr(begin, html.find("</word>", begin) - begin);
    words.push_back(w);
  }
  return words;
}

const std::u16string kHebrew = u"\u05E9\u05DC\u05D5\u05DD";
const std::u16string kArabic = u"\u0645\u0631\u062D\u0628\u0627";

TEST(VariantText, LatinLineIsOneSimpleRunAtTheItemsCorner) {
  Engine engine;
  const std::string pdf = engine.Write([](Engine& e) { e.AddDocumentItem(Item(100, 100, u"Hello World")); });
  const std::string content = Content(pdf);
  EXPECT_NE(content.find("\r\n q BT\r\n0 Tr\r\n0.0000 0.0000 0.0000 rg\r\n/F0 12 Tf\r\n75.0000 "), std::string::npos)
      << content;
  // The item's corner is the top left of the text as GDI draws it: the
  // baseline lies the face's ascent (0.905 em) below it.
  EXPECT_NE(content.find("75.0000 211.1400 Td (Hello World) Tj\r\nET Q \r\n"), std::string::npos) << content;
  EXPECT_EQ(Shell("pdftotext '" + engine.path.string() + "' -").substr(0, 12), "Hello World\n");
  const std::vector<Word> words = Words(engine.path);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_NEAR(words[0].xMin, 75, 0.5);
  EXPECT_EQ(Shell("qpdf --check '" + engine.path.string() + "'").find("No syntax or stream encoding errors") !=
                std::string::npos,
            true);
}

TEST(VariantText, RightToLeftScriptsAreGlyphsEndingAtTheItemsX) {
  Engine engine;
  const std::string pdf = engine.Write([](Engine& e) {
    for (const auto& [y, line] : {std::pair{100, kHebrew}, std::pair{150, kArabic}}) {
      auto item = Item(300, y, line);
      item->SetBiDiMode(docengine::bdRightToLeft);
      e.AddDocumentItem(std::move(item));
    }
  });
  const std::string content = Content(pdf);
  for (size_t at = content.find(" Td "); at != std::string::npos; at = content.find(" Td ", at + 1)) {
    const std::string show = content.substr(at + 4, content.find("\r\n", at) - at - 4);
    ASSERT_GE(show.size(), 9u) << show;
    EXPECT_EQ(show.front(), '<');
    EXPECT_EQ(show.substr(show.size() - 4), "> Tj");
    EXPECT_EQ((show.size() - 5) % 4, 0u) << show;
    EXPECT_EQ(show.find_first_not_of("0123456789ABCDEF", 1), show.size() - 4) << show;
  }
  const std::string fonts = Shell("pdffonts '" + engine.path.string() + "'");
  EXPECT_NE(fonts.find("CID TrueType      Identity-H"), std::string::npos) << fonts;
  const std::string text = Shell("pdftotext '" + engine.path.string() + "' -");
  for (const std::u16string& line : {kHebrew, kArabic})
    EXPECT_NE(text.find(rtl::ToUtf8(u"\u202B" + line + u"\u202C")), std::string::npos) << text;
  // The line's right edge is the item's X: it starts a line's width left of it.
  for (const Word& w : Words(engine.path)) EXPECT_NEAR(w.xMax, 225, 0.5) << w.text;
}

TEST(VariantText, TurnedTextVerticalFacesAndRotatedItems) {
  Engine engine;
  engine.Preferences().SetActiveHyperLinks(true);
  const std::string pdf = engine.Write([](Engine& e) {
    e.AddDocumentItem(Item(100, 100, u"\u4E2D\u6587", u"@Droid Sans Fallback"));
    auto item = Item(200, 300, u"see www.example.com");
    item->SetRotationAngle(90);
    graphics::Font font = item->Font();
    font.SetStyle(graphics::FontStyle::fsUnderline);
    item->SetFont(font);
    e.AddDocumentItem(std::move(item));
  });
  const std::string content = Content(pdf);
  EXPECT_NE(content.find("/F0 12 Tf\r\n0.0000 1.0000 -1.0000 0.0000 "), std::string::npos) << content;
  EXPECT_NE(pdf.find("/Encoding/Identity-V"), std::string::npos);
  EXPECT_NE(content.find("/F1 12 Tf\r\n0.0000 1.0000 -1.0000 0.0000 "), std::string::npos) << content;
  EXPECT_EQ(pdf.find("/Annots"), std::string::npos);
  // The underline runs up the page along the turned baseline.
  double t = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const size_t at = content.find(" RG ");
  ASSERT_NE(at, std::string::npos) << content;
  ASSERT_EQ(std::sscanf(content.c_str() + at + 4, "%lf w %lf %lf m %lf %lf l S", &t, &x1, &y1, &x2, &y2), 5);
  EXPECT_NEAR(x1, x2, 0.001);
  EXPECT_GT(y2 - y1, 50);
  EXPECT_GT(x1, 150);  // below the run's top, which faces left
  EXPECT_NE(Shell("qpdf --check '" + engine.path.string() + "'").find("No syntax or stream encoding errors"),
            std::string::npos);
}

TEST(VariantText, StateTextsOfARun) {
  using docengine::TgtTextItem;
  struct Case {
    const char* what;
    std::function<void(TgtTextItem&, Engine&)> set;
    std::string present, absent;
  };
  const graphics::Color kYellow = 0x00FFFF;
  const std::vector<Case> cases = {
      {"stroke", [](TgtTextItem& i, Engine&) { i.TextEffects().SetTextRenderMode(docengine::trmStroke); },
       "BT\r\n1 Tr\r\n", "0 Tr"},
      {"superscript", [](TgtTextItem& i, Engine&) { i.TextEffects().SetTextRise(docengine::trSuperscript); },
       "\r\n0 Tr 6.0000 Ts\r\n", ""},
      {"opaque", [](TgtTextItem& i, Engine&) { i.TextEffects().SetOpacity(100); }, "", " gs"},
      {"half opaque", [](TgtTextItem& i, Engine&) { i.TextEffects().SetOpacity(50); }, " gs\r\n75.0000 ", ""},
      {"one character",
       [](TgtTextItem& i, Engine& e) {
         i.Lines().PutString(0, u"W");
         e.Preferences().SetApplyEmfCharSpacing(true);
       },
       " Td  0 Tw\r\n0.0000 Tc\r\n(W) Tj", ""},
      {"clip",
       [](TgtTextItem& i, Engine&) {
         i.SetIsClipRect(true);
         i.SetClipRect({100, 100, 200, 140});
       },
       " q 75.0000 192.0000 75.0000 30.0000 re W n\r\nBT\r\n", ""},
      {"PDF/A background",
       [&](TgtTextItem& i, Engine&) {
         graphics::Brush brush;
         brush.SetColor(kYellow);
         i.SetBrush(brush);
       },
       "\r\nq\r\n/CS0 cs 1.0000 1.0000 0.0000 scn 75.0000 ", " rg"},
      {"PDF/A text colour", [](TgtTextItem&, Engine&) {},
       "\r\n/CS0 cs 0.0000 0.0000 0.0000 scn\r\n/F0 12 Tf\r\n", " rg"},
  };
  for (const Case& c : cases) {
    Engine engine;
    if (std::string(c.what).starts_with("PDF/A")) engine.Preferences().SetVersion(pdfwriter::PDFA_VER1B);
    const std::string content = Content(engine.Write([&](Engine& e) {
      auto item = Item(100, 100, u"Text");
      c.set(*item, e);
      e.AddDocumentItem(std::move(item));
    }));
    if (!c.present.empty()) {
      EXPECT_NE(content.find(c.present), std::string::npos) << c.what << "\n" << content;
    }
    if (!c.absent.empty()) {
      EXPECT_EQ(content.find(c.absent), std::string::npos) << c.what << "\n" << content;
    }
  }
}

TEST(VariantText, LinksOfMailAddressesPathsAndWebAddresses) {
  Engine engine;
  engine.Preferences().SetActiveHyperLinks(true);
  const std::string pdf = engine.Write([](Engine& e) {
    e.AddDocumentItem(Item(10, 100, u"write to a@b.org"));
    e.AddDocumentItem(Item(10, 130, u"open C:\\dir\\file.txt"));
    e.AddDocumentItem(Item(10, 160, u"see www.example.com"));
  });
  EXPECT_NE(pdf.find("/S/URI /URI<6D61696C746F3A6140622E6F7267>"), std::string::npos);
  EXPECT_NE(pdf.find("/Type /Action/S /Launch/F (/C/dir/file.txt) /NewWindow true"), std::string::npos);
  EXPECT_NE(pdf.find("/S/URI /URI<7777772E6578616D706C652E636F6D>"), std::string::npos);
  const size_t annots = pdf.find("/Annots [");
  ASSERT_NE(annots, std::string::npos);
  const std::string list = pdf.substr(annots, pdf.find(']', annots) - annots);
  EXPECT_EQ(Count(list, " R"), 3u) << list;
  std::vector<int> numbers;
  std::istringstream refs(list.substr(9));
  for (int number = 0, generation = 0; refs >> number >> generation && refs.ignore(2);) numbers.push_back(number);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end()) << list;
  EXPECT_NE(Shell("qpdf --check '" + engine.path.string() + "'").find("No syntax or stream encoding errors"),
            std::string::npos);
}

TEST(VariantText, MetafileAdvancesPlaceTheWords) {
  // Every character 10 px wide, not the faces' own advances.
  Engine engine;
  engine.Preferences().SetApplyEmfCharSpacing(true);
  const std::string pdf = engine.Write([](Engine& e) {
    for (const auto& [y, line] : {std::pair{100, std::u16string(u"ab cd")}, std::pair{150, kHebrew + u" " + kHebrew}}) {
      auto item = Item(40, y, line);
      item->SetIsFromMetafile(true);
      item->FCharSpaceArray.assign(line.size(), 10);
      if (line[0] != u'a') item->SetBiDiMode(docengine::bdRightToLeft);
      e.AddDocumentItem(std::move(item));
    }
  });
  const std::string content = Content(pdf);
  EXPECT_NE(content.find(" Td  0 Tw\r\n0.0000 Tc\r\n[(a)"), std::string::npos) << content;
  EXPECT_NE(content.find("] TJ\r\nET Q "), std::string::npos) << content;
  EXPECT_NE(content.find(" Tc\r\n[<"), std::string::npos) << content;
  // "ab" at 40 px, "cd" three advances on; the Hebrew words, written from
  // the item's X as the metafile placed them, five advances apart. Poppler
  // may split a spaced word, so words are looked for by where they start.
  const std::vector<Word> words = Words(engine.path);
  auto startsAt = [&](const std::string& first, double x) {
    for (const Word& w : words)
      if (w.text.starts_with(first) && std::abs(w.xMin - x) < 0.5) return true;
    return false;
  };
  EXPECT_TRUE(startsAt("a", 30));
  EXPECT_TRUE(startsAt("c", 52.5));
  const std::string mem = rtl::ToUtf8(u"\u05DD");  // a right-to-left word's text starts at its left
  EXPECT_TRUE(startsAt(mem, 30));
  EXPECT_TRUE(startsAt(mem, 30 + 5 * 7.5));
}

TEST(VariantText, RecordedMetafileTextAndSymbolFaces) {
  graphics::Metafile picture;
  picture.SetWidth(300);
  picture.SetHeight(120);
  {
    gdi::MetafileCanvas canvas(picture);
    graphics::Font font;
    font.SetName(u"Arial");
    font.SetSize(12);
    canvas.SetFont(font);
    canvas.TextOut(10, 10, u"Recorded line");
    font.SetName(u"Symbol");
    font.SetCharset(gdi::SYMBOL_CHARSET);
    canvas.SetFont(font);
    canvas.TextOut(10, 40, u"p D S a");
    font.SetName(u"Wingdings");
    canvas.SetFont(font);
    canvas.TextOut(10, 70, u"J");
  }
  Engine engine;
  engine.Preferences().SetEmbedTrueTypeFonts(pdfwriter::etfSubset);
  engine.Write([&](Engine& e) { e.PlayMetafile(0, 0, picture); });
  const std::string text = Shell("pdftotext '" + engine.path.string() + "' -");
  for (const char* shown : {"Recorded line", "\u03C0", "\u0394", "\u03A3", "\u03B1", "\u263A"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;
  // Every font is embedded: the "emb" column says "yes" on each line.
  const std::string fonts = Shell("pdffonts '" + engine.path.string() + "'");
  const size_t emb = fonts.find("emb");
  std::istringstream lines(fonts);
  std::string line;
  for (int k = 0; std::getline(lines, line); ++k) {
    if (k >= 2) {
      EXPECT_EQ(line.substr(emb, 3), "yes") << fonts;
    }
  }
  EXPECT_NE(Shell("qpdf --check '" + engine.path.string() + "'").find("No syntax or stream encoding errors"),
            std::string::npos);
}

TEST(VariantText, CharactersTheFaceLacksAreDrawnFromAFaceThatHasThem) {
  // Recorded wide text goes to the wide-text face, which has no ideographs;
  // the CJK stand-in has no digits, so no one face shows the line.
  const std::u16string mixed = u"\u53EF\u4ECE19\u9875";
  auto record = [&](bool withMixed) {
    auto picture = std::make_unique<graphics::Metafile>();
    picture->SetWidth(300);
    picture->SetHeight(120);
    gdi::MetafileCanvas canvas(*picture);
    graphics::Font font;
    font.SetName(u"Arial");
    font.SetSize(12);
    canvas.SetFont(font);
    canvas.TextOut(10, 10, u"Latin line 19");
    if (withMixed) canvas.TextOut(10, 40, mixed);
    return picture;
  };
  Engine alone;
  alone.Preferences().SetApplyEmfCharSpacing(true);
  const std::string latin = Content(alone.Write([&](Engine& e) { e.PlayMetafile(0, 0, *record(false)); }));
  Engine engine;
  engine.Preferences().SetApplyEmfCharSpacing(true);
  const std::string content = Content(engine.Write([&](Engine& e) { e.PlayMetafile(0, 0, *record(true)); }));

  const std::string text = Shell("pdftotext '" + engine.path.string() + "' -");
  for (const std::string line : {std::string("Latin line 19"), rtl::ToUtf8(mixed)})
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << " in " << text;
  EXPECT_EQ(content.find("<0000>"), std::string::npos) << content;  // no missing glyph
  const std::string fonts = Shell("pdffonts '" + engine.path.string() + "'");
  for (const char* face : {"QRLSUB+DroidSansFallback ", "QRLSUB+ArialUnicodeMS "})
    EXPECT_NE(fonts.find(face), std::string::npos) << fonts;
  EXPECT_NE(Shell("qpdf --check '" + engine.path.string() + "'").find("No syntax or stream encoding errors"),
            std::string::npos);
  // The line the face covers is written as it is without the other.
  const size_t end = latin.find("ET");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(content.substr(0, end), latin.substr(0, end));
}

TEST(VariantText, RunsLeaveAnInsertClipOpenForItsRestore) {
  Engine engine;
  const std::string content = Content(engine.Write([](Engine& e) {
    auto clip = std::make_unique<docengine::TgtClipItem>();
    clip->FFromInsert = true;
    clip->SetRects(1);
    clip->FClipRects[0] = {0, 0, 200, 200};
    e.AddDocumentItem(std::move(clip));
    e.AddDocumentItem(Item(10, 10, u"abc " + kHebrew + u" def"));
    auto restore = std::make_unique<docengine::TgtClipItem>();
    restore->FFromInsert = true;
    restore->FRestore = true;
    e.AddDocumentItem(std::move(restore));
  }));
  // Three runs, and the clip closed once, by the restore after the last.
  EXPECT_EQ(Count(content, "ET Q "), 3u) << content;
  EXPECT_EQ(Count(content, "ET Q \r\n Q \r\n"), 1u) << content;
  EXPECT_EQ(content.find("ET Q \r\n Q \r\n"), content.rfind("ET Q ")) << content;
  EXPECT_NE(Shell("qpdf --check '" + engine.path.string() + "'").find("No syntax or stream encoding errors"),
            std::string::npos);
}

TEST(VariantText, CellHeightSizesBecomePoints) {
  graphics::Font font;
  font.SetName(u"Arial");
  font.SetSize(-20);
  const int32_t points = TgtMapFont().GetFontSize(font);
  ASSERT_GT(points, 0);
  Engine engine;
  const std::string content =
      Content(engine.Write([](Engine& e) { e.AddDocumentItem(Item(10, 10, u"cell", u"Arial", -20)); }));
  EXPECT_NE(content.find("/F0 " + std::to_string(points) + " Tf\r\n"), std::string::npos) << content;
}

TEST(VariantText, BadLinesWriteWhatTheyCan) {
  Engine engine;
  const std::string pdf = engine.Write([](Engine& e) {
    e.AddDocumentItem(Item(10, 10, u""));
    e.AddDocumentItem(Item(10, 30, u"   "));
    e.AddDocumentItem(Item(10, 50, u"zero", u"Arial", 0));
    e.AddDocumentItem(Item(10, 70, u"\U000F0000x"));  // a private character no face has
  });
  const std::string content = Content(pdf);
  // The character no face has stays in the asked face as its glyph 0,
  // which keeps that glyph's width.
  EXPECT_NE(content.find(" Td <0000"), std::string::npos) << content;
  EXPECT_NE(pdf.find("/BaseFont/QRLSUB+Arial/Encoding/Identity-H"), std::string::npos);
  EXPECT_NE(pdf.find("/W [0[750]"), std::string::npos);
  EXPECT_NE(Shell("qpdf --check '" + engine.path.string() + "'").find("No syntax or stream encoding errors"),
            std::string::npos)
      << content;
}

TEST(VariantText, LongLinesWriteInLinearTime) {
  auto seconds = [](size_t length) {
    std::u16string line;
    while (line.size() < length) line += u"word \u05E9\u05DC\u05D5\u05DD ";
    line.resize(length);
    Engine engine;
    const auto start = std::chrono::steady_clock::now();
    engine.Write([&](Engine& e) { e.AddDocumentItem(Item(10, 10, line)); });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const double small = seconds(10000);
  const double large = seconds(100000);
  EXPECT_LT(large, 25 * small + 0.5) << small << " s for 10,000 characters, " << large << " s for 100,000";
}

}  // namespace
}  // namespace variant::text_test
