// The markup road: symbols, references, character sets and the fonts of
// inline elements, judged on the section list the viewer builds.
#include <gtest/gtest.h>

#include "html/parser.h"
#include "html/viewer.h"
#include "platform/rtl/unicode.h"

namespace {

struct TextRun {
  std::u16string text;
  graphics::FontStyles style;
  graphics::Color color;
};

void CollectRuns(const html::TCellBasic& cell, std::vector<TextRun>& out) {
  for (const auto& item : cell.Items) {
    if (const auto* block = dynamic_cast<const html::TBlock*>(item.get())) {
      CollectRuns(*block->MyCell, out);
    } else if (const auto* section = dynamic_cast<const html::TSection*>(item.get())) {
      const auto& fonts = section->Text->Fonts.Items;
      for (size_t k = 0; k < fonts.size(); ++k) {
        const int from = fonts[k]->Pos;
        const int to = k + 1 < fonts.size() ? fonts[k + 1]->Pos : static_cast<int>(section->Text->BuffS.size());
        if (from >= to) continue;
        out.push_back({section->Text->BuffS.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)),
                       fonts[k]->TheFont->Style(), fonts[k]->TheFont->GetColor()});
      }
      out.push_back({u" ", {}, 0});
    }
  }
}

// The runs of markup given as bytes.
std::vector<TextRun> RunsOf(html::RARIDAzuvav& viewer, const std::string& bytes) {
  viewer.LoadFromString(html::HtmlSourceFromBytes(bytes));
  std::vector<TextRun> runs;
  CollectRuns(viewer.SectionList(), runs);
  return runs;
}

std::string TextOf(const std::string& bytes) {
  html::RARIDAzuvav viewer;
  std::u16string all;
  for (const TextRun& r : RunsOf(viewer, bytes)) all += r.text;
  // Sections end in a space or a break character; the words are what counts.
  std::string text = rtl::ToUtf8(all);
  std::string out;
  for (char c : text) {
    if (c == '\x08' || c == ' ') {
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(HtmlMarkup, ReferencesCommentsAndStrayLessThanSignsReadAsText) {
  const struct {
    const char* markup;
    const char* text;
  } cases[] = {
      {"&amp;|&#38;|&#x26;|&#X26;", "&|&|&|&"},
      {"&copy x", "\u00a9 x"},
      {"&Copy; &Alpha;&alpha;", "&Copy; \u0391\u03b1"},
      {"&apos;", "\u2019"},
      {"&#150;", "\u2013"},
      {"&#0;", "?"},
      {"&#x; &#; &#a", "&#x; &#; &#a"},
      {"&#1234567890123456789012345678901234567890;|&#x110000;|&#xD800;", "\ufffd|\ufffd|\ufffd"},
      {"&#x1F600;", "\U0001F600"},
      {"a<!-- x -- y -->b<!-- z --!>c", "abc"},
      {"a < b a<1", "a < b a<1"},
      {"<?xml version='1.0'?><!DOCTYPE html>x<% server %>y", "xy"},
      {"one  \r\n  two\n\rthree", "one two three"},
      {"<h7>x</h7><br/>y", "x y"},
      {"<title>T</title><script>if (a<b) x = '</b>';</script><style>p{}</style>z", "z"},
      {"<p>kept<!-- open to the end", "kept"},
      {"<a href=\"x>y", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextOf(c.markup), c.text) << c.markup;
}

TEST(HtmlMarkup, CharacterSetsDecodeTheText) {
  const struct {
    std::string markup;
    const char* text;
  } cases[] = {
      {"<meta http-equiv=Content-Type content=\"text/html; charset=iso-8859-2\">\xb1\xe6", "\u0105\u0107"},
      {"<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">\xcf\xf0\xe8", "\u041f\u0440\u0438"},
      {"\xef\xbb\xbf<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">\xc3\xa9", "\u00e9"},
      {std::string("\xff\xfe<\0b\0>\0\xe9\0\x3a\x04", 12), "\u00e9\u043a"},
      {"<meta http-equiv=Content-Type content=\"text/html; charset=euc-jp\">\xc6\xfc\xcb\xdc", "\u65e5\u672c"},
      {"\x1b$BF|K\\\x1b(B!", "\u65e5\u672c!"},
      {"<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">\xd6\xd0\xce\xc4", "\u4e2d\u6587"},
      {"<meta http-equiv=Content-Type content=\"text/html; charset=tis-620\">\xa1\xa2", "\u0e01\u0e02"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextOf(c.markup), c.text) << c.markup;
}

TEST(HtmlMarkup, InlineElementsSetTheFont) {
  using graphics::FontStyle;
  html::RARIDAzuvav viewer;
  auto styleOf = [](const std::vector<TextRun>& runs, const std::u16string& text) {
    for (const TextRun& r : runs)
      if (r.text.find(text) != std::u16string::npos) return r;
    ADD_FAILURE() << rtl::ToUtf8(text) << " not found";
    return TextRun{};
  };
  // A mis-nested end tag re-styles what was opened after it from BODY on;
  // without BODY the inner element keeps what it inherited.
  auto runs = RunsOf(viewer, "<body><b><i>one</b>two</i></body>");
  EXPECT_TRUE(styleOf(runs, u"one").style.Has(FontStyle::fsBold));
  EXPECT_TRUE(styleOf(runs, u"two").style.Has(FontStyle::fsItalic));
  EXPECT_FALSE(styleOf(runs, u"two").style.Has(FontStyle::fsBold));
  runs = RunsOf(viewer, "<b><i>one</b>two</i>");
  EXPECT_TRUE(styleOf(runs, u"two").style.Has(FontStyle::fsBold));

  runs = RunsOf(viewer, "<u>u</u><s>s</s><strike>k</strike><font color=red>r</font>");
  EXPECT_TRUE(styleOf(runs, u"u").style.Has(FontStyle::fsUnderline));
  EXPECT_TRUE(styleOf(runs, u"s").style.Has(FontStyle::fsStrikeOut));
  EXPECT_TRUE(styleOf(runs, u"k").style.Has(FontStyle::fsStrikeOut));
  EXPECT_EQ(styleOf(runs, u"r").color & 0xFFFFFF, 0x0000FFu);
}

TEST(HtmlMarkup, HostileNestingAndLongTextsParseWithoutHarm) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += i % 2 ? "<span>" : "<b>";
  deep += "deep";
  EXPECT_EQ(TextOf(deep), "deep");
  EXPECT_EQ(TextOf(std::string(1 << 20, 'x')).size(), size_t{1} << 20);
  EXPECT_EQ(TextOf("<p title='never closed>text"), "");
}

TEST(HtmlMarkup, LinksPastFourHundredGiveUpTabStops) {
  for (int count : {400, 401}) {
    std::string markup;
    for (int i = 0; i < count; ++i) markup += "<a href=x>l</a>";
    html::RARIDAzuvav viewer;
    viewer.LoadFromString(html::HtmlSourceFromBytes(markup));
    EXPECT_EQ(viewer.SectionList().StopTab, count > 400) << count;
  }
}

}  // namespace
