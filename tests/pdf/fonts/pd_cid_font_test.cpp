// Reading composite fonts over handmade Type0 dictionaries: widths from /W
// and /DW, vertical metrics from /W2 and /DW2, writing modes, the CIDToGIDMap, ToUnicode codes, and the fonts
// that cannot be set up.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "pdf/fonts/pd_cid_font.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
using pagefixture::Doc;

const std::string kCMapFolder = (testsupport::BinaryDir() / "app/CMAPS/").string();

// Objects 1-3 a catalog and a page, 4 the Type0 font with `type0` entries,
// 5 its descendant with `descendant` entries; `more` become 6, 7, ...
std::vector<std::string> Type0(const std::string& type0, const std::string& descendant,
                               const std::vector<std::string>& more = {}) {
  auto objects = pagefixture::OnePage("/Resources << /Font << /F1 4 0 R >> >>");
  objects.push_back("<< /Type /Font /Subtype /Type0 /BaseFont /Foo /DescendantFonts [5 0 R] " + type0 + " >>");
  objects.push_back("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo "
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> " +
                    descendant + " >>");
  objects.insert(objects.end(), more.begin(), more.end());
  return objects;
}

struct Char {
  int32_t result, bytes;
  uint32_t code;
  double dx, dy, ox, oy;
};

Char Next(TgtPDFont& font, const std::string& text, int32_t index = 1) {
  Char c{};
  std::string name;
  c.result = font.GetNextChar(text, index, c.bytes, c.code, name, c.dx, c.dy, c.ox, c.oy);
  return c;
}

std::unique_ptr<TgtPDFont> Make(Doc& d) {
  d.doc.SetCMapPath(rtl::FromUtf8(kCMapFolder));
  return TgtPDFont::MakeFont(&d.doc, nullptr, d.Object(4), "F1");
}

std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

TEST(PDCIDFont, WidthsFromW) {
  struct Case {
    const char* w;
    std::vector<TCIDWidthExcep> exceps;
  };
  const Case cases[] = {
      {"[1 [500 600] 10 20 1000]", {{1, 1, 0.5}, {2, 2, 0.6}, {10, 20, 1.0}}},
      {"[5 [500 /x 700]]", {{5, 5, 0.5}, {6, 6, 0.7}}},  // the name is skipped without stepping
      {"[1 2 /x 7 [300]]", {{7, 7, 0.3}}},               // a range without a number is passed over
      {"[/x 3 [250]]", {{3, 3, 0.25}}},                  // anything else steps by one
      {"[4 5]", {}},                                     // a range without its width
  };
  for (const Case& c : cases) {
    Doc d(Type0("/Encoding /Identity-H", std::string("/W ") + c.w));
    auto font = Make(d);
    auto& cid = dynamic_cast<TgtPDCIDFont&>(*font);
    const auto& got = cid.Widths().Exceps;
    ASSERT_EQ(got.size(), c.exceps.size()) << c.w;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].First, c.exceps[i].First) << c.w;
      EXPECT_EQ(got[i].Last, c.exceps[i].Last) << c.w;
      EXPECT_DOUBLE_EQ(got[i].Width, c.exceps[i].Width) << c.w;
    }
  }
}

TEST(PDCIDFont, AdvancesByWritingMode) {
  Doc h(Type0("/Encoding /Identity-H", "/DW 500 /W [7 [900]]"));
  auto font = Make(h);
  ASSERT_TRUE(font->IsCIDFont());
  auto& cid = dynamic_cast<TgtPDCIDFont&>(*font);
  EXPECT_DOUBLE_EQ(cid.Widths().DefWidth, 0.5);
  EXPECT_DOUBLE_EQ(cid.Widths().DefHeight, -1.0);  // /DW is horizontal only
  EXPECT_EQ(font->WritingMode(), wmHorizontal);
  Char c = Next(*font, Bytes({0, 3, 0, 7}));
  EXPECT_EQ(c.result, 1);
  EXPECT_EQ(c.bytes, 2);
  EXPECT_EQ(c.code, 3u);
  EXPECT_DOUBLE_EQ(c.dx, 0.5);
  EXPECT_DOUBLE_EQ(c.dy, 0);
  c = Next(*font, Bytes({0, 3, 0, 7}), 3);
  EXPECT_EQ(c.code, 7u);
  EXPECT_DOUBLE_EQ(c.dx, 0.9);
  EXPECT_DOUBLE_EQ(font->GetCharWidth(7), 0.9);
  EXPECT_DOUBLE_EQ(font->GetCharWidth(8), 0.5);

  EXPECT_DOUBLE_EQ(c.ox, 0);
  EXPECT_DOUBLE_EQ(c.oy, 0);

  Doc v(Type0("/Encoding /Identity-V", "/DW 500 /W [7 [900]] /W2 [7 [-800 400 700]]"));
  auto vertical = Make(v);
  EXPECT_EQ(vertical->WritingMode(), wmVertical);
  c = Next(*vertical, Bytes({0, 7}));
  EXPECT_DOUBLE_EQ(c.dx, 0);
  EXPECT_DOUBLE_EQ(c.dy, -0.8);
  EXPECT_DOUBLE_EQ(Next(*vertical, Bytes({0, 8})).dy, -1.0);
  EXPECT_EQ(vertical->GetCharWidth(7), 0);

  // The vertical entries leave the horizontal widths alone.
  Doc dw2(Type0("/Encoding /Identity-H", "/DW2 [880 -500] /W2 [7 [-800 400 700]]"));
  auto horizontal = Make(dw2);
  EXPECT_DOUBLE_EQ(dynamic_cast<TgtPDCIDFont&>(*horizontal).Widths().DefWidth, 1.0);
  EXPECT_DOUBLE_EQ(Next(*horizontal, Bytes({0, 7})).dx, 1.0);
}

// Vertical writing: the advance Dy from /W2 or /DW2 (default [880 -1000]),
// and Ox/Oy the shift from the pen to the glyph's horizontal origin, minus
// the position vector: /W2's, else half the horizontal width across and
// /DW2's height up.
TEST(PDCIDFont, VerticalMetricsFromDW2AndW2) {
  struct Case {
    const char* descendant;
    int cid;
    double dy, ox, oy;
  };
  const Case cases[] = {
      {"", 7, -1.0, -0.5, -0.88},
      {"/DW 1015", 7, -1.0, -0.5075, -0.88},  // /DW is no vertical advance
      {"/DW 500 /W [7 [900]]", 7, -1.0, -0.45, -0.88},
      {"/DW2 [900 -1100]", 7, -1.1, -0.5, -0.9},
      {"/DW2 [900.5 -1100.5]", 7, -1.1005, -0.5, -0.9005},
      {"/DW2 [900 -1100] /W2 [7 [-800 400 700 -600 300 650]]", 7, -0.8, -0.4, -0.7},
      {"/DW2 [900 -1100] /W2 [7 [-800 400 700 -600 300 650]]", 8, -0.6, -0.3, -0.65},
      {"/DW2 [900 -1100] /W2 [7 [-800 400 700 -600 300 650]]", 9, -1.1, -0.5, -0.9},
      {"/W2 [5 9 -700 450 800]", 7, -0.7, -0.45, -0.8},
      {"/W2 [5 9 -700 450 800]", 10, -1.0, -0.5, -0.88},
      {"/W2 [7 [-800 /x 400 700]]", 7, -0.8, -0.4, -0.7},  // the name is skipped
      {"/W2 [7 [-800 400]]", 7, -1.0, -0.5, -0.88},          // an incomplete triple
      {"/W2 [5 9 -700 450]", 7, -1.0, -0.5, -0.88},          // a range without its origin
      {"/DW2 [900]", 7, -1.0, -0.5, -0.88},
      {"/DW2 1000", 7, -1.0, -0.5, -0.88},
      {"/DW2 [/a -900]", 7, -1.0, -0.5, -0.88},
  };
  for (const Case& c : cases) {
    Doc d(Type0("/Encoding /Identity-V", c.descendant));
    auto font = Make(d);
    const Char got = Next(*font, Bytes({0, c.cid}));
    EXPECT_DOUBLE_EQ(got.dx, 0) << c.descendant << " " << c.cid;
    EXPECT_DOUBLE_EQ(got.dy, c.dy) << c.descendant << " " << c.cid;
    EXPECT_DOUBLE_EQ(got.ox, c.ox) << c.descendant << " " << c.cid;
    EXPECT_DOUBLE_EQ(got.oy, c.oy) << c.descendant << " " << c.cid;
  }
}

TEST(PDCIDFont, CIDToGIDMapStream) {
  Doc d(Type0("/Encoding /Identity-H", "/CIDToGIDMap 6 0 R",
              {pagefixture::Stream("", Bytes({0, 5, 0, 7, 1}))}));
  auto font = Make(d);
  auto& cid = dynamic_cast<TgtPDCIDFont&>(*font);
  ASSERT_TRUE(cid.GetCIDToGID());
  EXPECT_EQ(*cid.GetCIDToGID(), (std::vector<uint32_t>{5, 7}));  // the trailing byte is ignored
  EXPECT_EQ(Next(*font, Bytes({0, 1})).code, 7u);
  EXPECT_EQ(Next(*font, Bytes({0, 0})).code, 5u);
  // CIDs at or beyond the map's end draw glyph 0.
  EXPECT_EQ(Next(*font, Bytes({0, 2})).code, 0u);
  EXPECT_EQ(Next(*font, Bytes({0x40, 0})).code, 0u);

  Doc identity(Type0("/Encoding /Identity-H", "/CIDToGIDMap /Identity"));
  EXPECT_EQ(dynamic_cast<TgtPDCIDFont&>(*Make(identity)).GetCIDToGID(), nullptr);
}

TEST(PDCIDFont, ToUnicodeGivesTheCodesOfAFontWithoutProgram) {
  const std::string map =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n1 begincodespacerange <0000> <FFFF> "
      "endcodespacerange\n1 beginbfrange <0003> <0004> <0041> endbfrange\n1 beginbfchar <0009> <05D0> endbfchar\n"
      "endcmap end end";
  Doc d(Type0("/Encoding /Identity-H /ToUnicode 6 0 R", "", {pagefixture::Stream("", map)}));
  auto font = Make(d);
  ASSERT_TRUE(font->GetToUnicode());
  EXPECT_EQ(Next(*font, Bytes({0, 3})).code, 0x41u);
  EXPECT_EQ(Next(*font, Bytes({0, 4})).code, 0x42u);
  EXPECT_EQ(Next(*font, Bytes({0, 9})).code, 0x5D0u);
  EXPECT_EQ(Next(*font, Bytes({0, 5})).code, 0xFFFFFFFFu);  // unmapped
}

// Fonts that cannot be set up have no CMap: one byte per call, code 0, no
// advance.
TEST(PDCIDFont, WithoutUsableDescendantReadsByteByByte) {
  const std::vector<std::string> cases[] = {
      {"<< /Type /Font /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-H >>"},
      {"<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [5 0 R] >>",
       "<< /Subtype /CIDFontType1 >>"},
      {"<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [5 0 R] >>",
       "<< /Subtype /CIDFontType2 /W [0 [500]] >>"},  // no /CIDSystemInfo
      {"<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [5 0 R] >>",
       "<< /Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >> >>"},
      {"<< /Type /Font /Subtype /Type0 /Encoding /NoSuchCMap /DescendantFonts [5 0 R] >>",
       "<< /Subtype /CIDFontType0 /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> >>"},
      {"<< /Type /Font /Subtype /Type0 /Encoding /../Identity-H /DescendantFonts [5 0 R] >>",
       "<< /Subtype /CIDFontType0 /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> >>"},
      {"<< /Type /Font /Subtype /Type0 /Encoding 6 0 R /DescendantFonts [5 0 R] >>",
       "<< /Subtype /CIDFontType0 /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> >>",
       pagefixture::Stream("", "1 begincidrange <00> <zz> 1x endcidrange")},  // a damaged CMap
  };
  for (const auto& objects : cases) {
    auto all = pagefixture::OnePage("");
    all.insert(all.end(), objects.begin(), objects.end());
    Doc d(all);
    auto font = Make(d);
    ASSERT_TRUE(font) << objects[0];
    auto& cid = dynamic_cast<TgtPDCIDFont&>(*font);
    EXPECT_EQ(cid.CMap(), nullptr) << objects[0];
    const Char c = Next(*font, Bytes({0x81, 0x40}));
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.bytes, 1);
    EXPECT_EQ(c.code, 0u);
    EXPECT_EQ(c.dx, 0);
    EXPECT_EQ(c.dy, 0);
    EXPECT_EQ(font->GetCharWidth(1), 0);
  }
}

TEST(PDCIDFont, PredefinedCMapAndCollection) {
  // A hex /Ordering names the collection as a literal one does.
  auto objects = pagefixture::OnePage("");
  objects.push_back("<< /Type /Font /Subtype /Type0 /BaseFont /Foo /Encoding /90ms-RKSJ-H /DescendantFonts [5 0 R] >>");
  objects.push_back(
      "<< /Subtype /CIDFontType0 /CIDSystemInfo << /Registry (Adobe) /Ordering <4A6170616E31> /Supplement 2 >> >>");
  Doc j(objects);
  auto font = Make(j);
  auto& cid = dynamic_cast<TgtPDCIDFont&>(*font);
  ASSERT_TRUE(cid.CMap());
  EXPECT_EQ(cid.CMap()->Collection(), "Adobe-Japan1-UCS2");
  EXPECT_EQ(cid.FontType(), CIDType0);
  EXPECT_EQ(cid.EncodingName(), "90ms-RKSJ-H");
  // No program: the codes come out as Unicode, one or two bytes each.
  const std::string text = Bytes({0x41, 0x93, 0xFA});
  Char c = Next(*font, text);
  EXPECT_EQ(c.bytes, 1);
  EXPECT_EQ(c.code, 0x41u);
  c = Next(*font, text, 2);
  EXPECT_EQ(c.bytes, 2);
  EXPECT_EQ(c.code, 0x65E5u);
}

// The hex strings shown with Tj in the content of the file's one page,
// each with the tag of the font selected before it, as qpdf writes the
// content out uncompressed.
std::vector<std::pair<std::string, std::string>> ShownStrings(const std::filesystem::path& file) {
  const auto qdf = testsupport::MakeTempDir("qdf") / "page.pdf";
  testsupport::RunTool("timeout 60 qpdf --qdf --object-streams=disable '" + file.string() + "' '" + qdf.string() + "'");
  const std::string data = testsupport::ReadFile(qdf);
  std::vector<std::pair<std::string, std::string>> out;
  const std::regex token(R"(/([A-Za-z0-9]+) [0-9.]+ Tf|<([0-9a-fA-F]+)> ?Tj)");
  std::string tag;
  for (auto it = std::sregex_iterator(data.begin(), data.end(), token); it != std::sregex_iterator(); ++it) {
    if ((*it)[1].matched) {
      tag = (*it)[1];
      continue;
    }
    std::string bytes;
    const std::string hex = (*it)[2];
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    out.emplace_back(tag, bytes);
  }
  return out;
}

// Our codes of the strings on the sample pages, as Unicode text (through
// the font's ToUnicode map where the codes are CIDs of an embedded
// program), against what pdftotext extracts.
TEST(PDCIDFont, CorpusSamplesGiveTheTextPdftotextExtracts) {
  const auto corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* file;
    bool reversed;  // right-to-left text, shown in visual order
  };
  for (const Case& c : {Case{"90ms_rksj_h_sample.pdf", false}, Case{"ArabicCIDTrueType.pdf", true}}) {
    const auto file = corpus / "pdf-pdfjs" / c.file;
    if (!std::filesystem::exists(file)) continue;
    TgtPDDocument doc(std::make_unique<TgtPDBaseDoc>());
    doc.SetCMapPath(rtl::FromUtf8(kCMapFolder));
    doc.BaseDoc()->LoadDocument(rtl::FromUtf8(file.string()), "");
    TgtPDPageTree tree(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
    TgtPDResource* resources = tree.GetPage(1)->Resource();
    const std::string extracted =
        qpdfjudge::Capture("timeout 60 pdftotext -enc UTF-8 '" + file.string() + "' - 2>/dev/null");
    int compared = 0;
    for (const auto& [tag, bytes] : ShownStrings(file)) {
      TgtPDFont* font = resources->LookUpFont(tag);
      if (!font || !font->IsCIDFont()) continue;
      std::u16string text;
      for (int32_t i = 1, count = 0; i <= static_cast<int32_t>(bytes.size()); i += count) {
        uint32_t code = 0;
        std::string name;
        double dx, dy, ox, oy;
        ASSERT_EQ(font->GetNextChar(bytes, i, count, code, name, dx, dy, ox, oy), 1) << c.file;
        EXPECT_GT(dx, 0) << c.file;
        if (font->EmbeddingType() != 0) {
          // Codes of an embedded program are CIDs: Unicode through ToUnicode.
          ASSERT_TRUE(font->GetToUnicode()) << c.file;
          const auto cid = static_cast<uint16_t>(bytes[i - 1] << 8 | static_cast<uint8_t>(bytes[i]));
          code = static_cast<uint32_t>(font->GetToUnicode()->LookUpCID(cid));
        }
        text += static_cast<char16_t>(code);
      }
      if (c.reversed) text.assign(text.rbegin(), text.rend());
      EXPECT_NE(extracted.find(rtl::ToUtf8(text)), std::string::npos) << c.file << ": " << rtl::ToUtf8(text);
      ++compared;
    }
    EXPECT_GT(compared, 0) << c.file;
  }
}

}  // namespace
