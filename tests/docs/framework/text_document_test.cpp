#include "docs/framework/text_document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/registry.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/framework/page_play.h"
#include "tests/support/test_support.h"

using namespace framework;
using namespace framework::pagetest;

namespace text_document_test {

// Arial 10 at 96 dpi is Liberation Sans at 13 pixels: a cell of 15 pixels,
// and 7 pixels for each digit.
constexpr int kLineHeight = 15;
constexpr int kDigitWidth = 7;

std::unique_ptr<TgtTextDocument> Loaded(const std::string& bytes) {
  RegisterFrameworkClasses();
  auto doc = std::make_unique<TgtTextDocument>();
  rtl::MemoryStream stream(bytes);
  doc->LoadFromStream(stream, u"");
  return doc;
}

std::vector<std::u16string> LinesOf(const TgtTextDocument& doc) {
  std::vector<std::u16string> out;
  for (int i = 0; i < doc.Lines()->Count(); ++i) out.push_back(doc.Lines()->Strings(i));
  return out;
}

std::string Utf16(const std::u16string& text, bool littleEndian) {
  std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t c : text) {
    const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out += littleEndian ? lo : hi;
    out += littleEndian ? hi : lo;
  }
  return out;
}

std::string Repeated(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line + "\r\n";
  return out;
}

TEST(TextDocument, ReadsEveryEncodingAndLineEnd) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"CR LF, LF and CR", "one\r\ntwo\nthree\rfour\r\n", {u"one", u"two", u"three", u"four"}},
      {"a blank line", "a\r\n\r\nb", {u"a", u"", u"b"}},
      {"empty", "", {}},
      {"UTF-16 LE", Utf16(u"Grüße €\r\nx", true), {u"Grüße €", u"x"}},
      {"UTF-16 BE", Utf16(u"Grüße €\r\nx", false), {u"Grüße €", u"x"}},
      {"UTF-8 with a mark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", {u"Grüße €"}},
      {"UTF-8 without a mark", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\nb", {u"Grüße €", u"b"}},
      {"Windows-1252", "\xE9\x80", {u"é€"}},
      // One byte that is no UTF-8 makes the whole file 1252.
      {"1252 beside UTF-8", "caf\xE9 \xC3\xA9", {u"café Ã©"}},
      {"UTF-16 with a dangling byte", std::string("\xFF\xFE" "a\0b", 5), {u"a\uFFFD"}},
      // The text ends at the first NUL.
      {"binary", std::string("\x89PNG\r\n\x1A\n\0\0IHDR", 13), {u"\u2030PNG", u"\x1A"}},
  };
  for (const auto& c : cases) {
    auto doc = Loaded(c.bytes);
    EXPECT_TRUE(doc->IsLoaded()) << c.name;
    EXPECT_EQ(LinesOf(*doc), c.lines) << c.name;
  }
  EXPECT_EQ(Loaded("a\r\nb\nc")->Text(), u"abc");
}

TEST(TextDocument, PageIsAsTallAndWideAsItsLinesButAtLeastA4) {
  const std::string longLine(400, '5');
  const struct {
    const char* name;
    std::string bytes;
    TgtPageSize points;
  } cases[] = {
      {"three short lines", "one\r\ntwo\r\nthree", {842, 595}},
      {"empty", "", {842, 595}},
      {"100 lines", Repeated("line", 100), {100 * kLineHeight, 595}},
      // The widest line decides, with 10 units to spare on either side.
      {"a 400-character line", "short\n" + longLine + "\nshort", {842, 20 + 400 * kDigitWidth}},
      {"blank lines count", Repeated("", 60), {60 * kLineHeight, 595}},
  };
  for (const auto& c : cases) {
    auto doc = Loaded(c.bytes);
    doc->SetMeasurementUnit(muPoints);
    ASSERT_NE(doc->GetPage(1), nullptr) << c.name;
    EXPECT_EQ(doc->GetPage(1)->GetPageSize(), c.points) << c.name;
  }
  // In the default unit, pixels at 96 dpi.
  const TgtPageSize pixels = Loaded("x")->GetPage(1)->GetPageSize();
  EXPECT_DOUBLE_EQ(pixels.Height, 842 * 96 / 72.0);
  EXPECT_DOUBLE_EQ(pixels.Width, 595 * 96 / 72.0);
}

TEST(TextDocument, HasOnePageMadeOnceOnRequestAfterLoading) {
  RegisterFrameworkClasses();
  TgtTextDocument doc;
  EXPECT_EQ(doc.GetPage(1), nullptr);
  EXPECT_EQ(doc.GetPageCount(), 1);

  rtl::MemoryStream stream(std::string("a\nb"));
  doc.LoadFromStream(stream, u"");
  TgtPage* page = doc.GetPage(1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(doc.GetPage(5), page);
  EXPECT_EQ(doc.GetPage(0), page);
  EXPECT_EQ(page->PageNumber(), 1);
  EXPECT_EQ(doc.GetPageCount(), 1);

  // Lines added later do not change the page already measured.
  const TgtPageSize before = page->GetPageSize();
  for (int i = 0; i < 200; ++i) doc.Lines()->Add(u"more");
  EXPECT_EQ(doc.GetPage(1)->GetPageSize(), before);
}

// The reference point and characters of each text record, the face and
// height of the font selected for it and the colours in force.
struct Drawn {
  int x, y;
  std::u16string text;
  std::u16string face;
  int32_t fontHeight;
  uint32_t textColor, backgroundMode;
  bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> TextRecords(const std::string& emf) {
  std::vector<Drawn> out;
  std::map<uint32_t, std::pair<std::u16string, int32_t>> fonts;
  std::pair<std::u16string, int32_t> font;
  uint32_t color = 0xFFFFFFFF, mode = 0;
  for (const auto& [type, b] : Records(emf)) {
    if (type == gdi::EMR_EXTCREATEFONTINDIRECTW) {
      std::u16string face(32, u'\0');
      std::memcpy(face.data(), b.data() + 40, 64);
      face.resize(face.find(u'\0'));
      fonts[U32At(b, 8)] = {face, static_cast<int32_t>(U32At(b, 12))};
    }
    if (type == gdi::EMR_SELECTOBJECT && fonts.contains(U32At(b, 8))) font = fonts[U32At(b, 8)];
    if (type == gdi::EMR_SETTEXTCOLOR) color = U32At(b, 8);
    if (type == gdi::EMR_SETBKMODE) mode = U32At(b, 8);
    if (type != gdi::EMR_EXTTEXTOUTW) continue;
    std::u16string text(U32At(b, 44), u'\0');
    std::memcpy(text.data(), b.data() + U32At(b, 48), text.size() * 2);
    out.push_back({static_cast<int>(U32At(b, 36)), static_cast<int>(U32At(b, 40)), text, font.first, font.second,
                   color, mode});
  }
  return out;
}

TEST(TextDocument, DrawsEveryLineBelowTheLastInBlackArialOnWhite) {
  auto doc = Loaded("a\r\n\r\nb\r\n\f\r\nx\ay\vz\r\nc\td");
  const int w = 794, h = 1123;
  const std::string emf = Recorded(w, h, [&](gdi::Canvas& c) { static_cast<TgtTextPage*>(doc->GetPage(1))->Draw(c, w, h, 96, 96, 0); });

  // The blank line and the form feed keep their height; the form feed
  // draws nothing, BEL and VT become blanks, a tab stays.
  const auto line = [](int row, std::u16string text) {
    return Drawn{10, 10 + row * kLineHeight, std::move(text), u"Arial", -13, 0, uint32_t{gdi::TRANSPARENT}};
  };
  EXPECT_EQ(TextRecords(emf),
            (std::vector<Drawn>{line(0, u"a"), line(1, u""), line(2, u"b"), line(4, u"x y z"), line(5, u"c\td")}));
  // The whole page is white where no text lies.
  const graphics::Bitmap played = Played(emf, w, h);
  for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, h - 1}, {w / 2, h / 2}})
    EXPECT_EQ(played.Pixel(x, y), graphics::clWhite) << x << "," << y;
}

TEST(TextDocument, MissingFileRaisesTheOpenErrorWithItsPath) {
  RegisterFrameworkClasses();
  const std::string path = (testsupport::TempDir() / "no such.txt").string();
  TgtTextDocument doc;
  try {
    doc.LoadFromFile(rtl::FromUtf8(path), u"");
    FAIL() << "no error";
  } catch (const rtl::FileOpenError& e) {
    EXPECT_NE(e.Message().find(rtl::FromUtf8(path)), std::u16string::npos) << e.what();
  }
  EXPECT_FALSE(doc.IsLoaded());
  EXPECT_EQ(doc.GetPage(1), nullptr);

  // A file loads whole through the memory stream the document keeps.
  const auto file = testsupport::TempDir() / "notes.txt";
  testsupport::WriteFile(file, "first\nsecond");
  doc.LoadFromFile(rtl::FromUtf8(file.string()), u"");
  EXPECT_EQ(LinesOf(doc), (std::vector<std::u16string>{u"first", u"second"}));
  EXPECT_EQ(doc.FileName(), rtl::FromUtf8(file.string()));
  // Any other stream is read from its position to its end.
  rtl::FileStream stream(file.string(), rtl::fmOpenRead);
  stream.Seek(6, rtl::SeekOrigin::Beginning);
  doc.LoadFromStream(stream, u"");
  EXPECT_EQ(LinesOf(doc), (std::vector<std::u16string>{u"second"}));
}

TEST(TextDocument, RegistersFirstForTxtInAnyCase) {
  TgtXDOCFramework registry;
  RegisterFrameworkClasses(registry);
  EXPECT_EQ(registry.LookupDocument(std::u16string(u"/tmp/Notes.TXT")), DocumentClassOf<TgtTextDocument>());
  const std::string filter = rtl::ToUtf8(registry.GetOpenDialogFilterString());
  EXPECT_TRUE(filter.starts_with("All Supported Documents |*.txt;*.tiff;")) << filter;
  EXPECT_NE(filter.find("|Plain Text File|*.txt|TIFF|"), std::string::npos) << filter;
  EXPECT_TRUE(rtl::ToUtf8(registry.GetSaveDialogFilterString()).starts_with("All Supported Documents |*.txt;"));
}

}  // namespace text_document_test
