// RTF loaded into a root document through its read settings: items, their
// paragraph flags and styles, hyperlinks and bookmarks, the styles the
// import adds and reuses, failures, hostile input, and joining items.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "richtext/import/raw_unicode.h"
#include "tests/richtext/model/test_document.h"
#include "tests/support/thread_clock.h"

using namespace richtext;
namespace fs = std::filesystem;

namespace {

using test::kSlowdown;

// Loads through a file in a fresh folder, so that the base path is known.
struct FileLoad {
  fs::path dir = fs::temp_directory_path() / ("rtf_load_" + std::to_string(::getpid()));
  FileLoad() { fs::create_directories(dir); }
  ~FileLoad() { fs::remove_all(dir); }
  TRVRTFErrorCode operator()(test::TestDocument& doc, const std::string& rtf) {
    const fs::path p = dir / "in.rtf";
    std::ofstream(p, std::ios::binary) << rtf;
    return doc.LoadRTF(p.string());
  }
  std::u16string Base() const { return rtl::FromUtf8(dir.string() + "/"); }
};

std::u16string Text(test::TestDocument& doc, int i) { return doc.GetItemTextW(i); }

// Document invariants every load keeps.
void ExpectSound(test::TestDocument& doc) {
  if (doc.ItemCount() > 0) {
    EXPECT_TRUE(doc.IsParaStart(0));
  }
  for (int i = 0; i < doc.ItemCount(); ++i) {
    const TCustomRVItemInfo& it = *doc.GetItem(i);
    if (it.ItemOptions & ItemOpt(rvioUnicode)) {
      EXPECT_EQ(it.ItemText.size() % 2, 0u) << i;
    }
    EXPECT_LT(it.StyleNo, doc.Sheet().TextStyles().Count()) << i;
    EXPECT_GE(it.ParaNo, 0) << i;
    EXPECT_LT(it.ParaNo, doc.Sheet().ParaStyles().Count()) << i;
    EXPECT_LT(it.AssociatedTextStyleNo(), doc.Sheet().TextStyles().Count());
  }
}

struct Case {
  const char* name;
  std::string rtf;
  std::function<void(test::TestDocument&)> check;
};

}  // namespace

TEST(RtfLoad, ItemsAndStylesOfSmallDocuments) {
  const std::vector<Case> cases = {
      {"empty paragraph", R"({\rtf1 abc\par\par})",
       [](test::TestDocument& d) {
         ASSERT_EQ(d.ItemCount(), 2);
         EXPECT_EQ(Text(d, 0), u"abc");
         EXPECT_EQ(Text(d, 1), u"");
         EXPECT_TRUE(d.IsParaStart(1));
       }},
      {"two runs of one style join", R"({\rtf1 ab{}cd{\i0 ef}\par})",
       [](test::TestDocument& d) {
         ASSERT_EQ(d.ItemCount(), 1);
         EXPECT_EQ(Text(d, 0), u"abcdef");
       }},
      {"two styles stay apart", R"({\rtf1 ab{\b cd}\par})",
       [](test::TestDocument& d) {
         ASSERT_EQ(d.ItemCount(), 2);
         EXPECT_TRUE(d.GetItem(1)->SameAsPrev());
         EXPECT_NE(d.GetItem(0)->StyleNo, d.GetItem(1)->StyleNo);
         EXPECT_TRUE(d.Sheet().TextStyles()[d.GetItem(1)->StyleNo].Style.Has(graphics::FontStyle::fsBold));
       }},
      {"line break", R"({\rtf1 ab\line cd\par})",
       [](test::TestDocument& d) {
         ASSERT_EQ(d.ItemCount(), 2);
         EXPECT_TRUE(d.GetItem(1)->BR());
         EXPECT_FALSE(d.GetItem(1)->SameAsPrev());
         EXPECT_EQ(d.GetItem(0)->ParaNo, d.GetItem(1)->ParaNo);
       }},
      {"tab item in the run's style", R"({\rtf1 {\b a\tab b}\par})",
       [](test::TestDocument& d) {
         ASSERT_EQ(d.ItemCount(), 3);
         ASSERT_EQ(d.GetItem(1)->StyleNo, rvsnTab);
         EXPECT_EQ(d.GetItem(1)->AssociatedTextStyleNo(), d.GetItem(0)->StyleNo);
         EXPECT_TRUE(d.GetItem(1)->SameAsPrev());
       }},
      {"bookmark", R"({\rtf1 a\par {\*\bkmkstart here}{\*\bkmkend here}second\par})",
       [](test::TestDocument& d) {
         ASSERT_EQ(d.ItemCount(), 2);
         ASSERT_NE(d.GetItem(1)->Checkpoint, nullptr);
         EXPECT_EQ(d.GetItem(1)->Checkpoint->Name, u"here");
         EXPECT_EQ(d.FindCheckpointByName(u"here"), d.GetItem(1)->Checkpoint);
         EXPECT_EQ(d.GetCheckpointItemNo(d.GetItem(1)->Checkpoint), 1);
       }},
      {"exact line spacing reused", R"({\rtf1 \pard\sl-240 a\par\pard\sl-240 b\par})",
       [](test::TestDocument& d) {
         ASSERT_EQ(d.ItemCount(), 2);
         EXPECT_EQ(d.GetItem(0)->ParaNo, d.GetItem(1)->ParaNo);
         const TParaInfo& p = d.Sheet().ParaStyles()[d.GetItem(0)->ParaNo];
         EXPECT_EQ(p.LineSpacingType, rvlsLineHeightExact);
         EXPECT_EQ(d.Sheet().ParaStyles().Count(), 3);
       }},
      {"tiny plain spacing is single", R"({\rtf1 \sl2 a\par})",
       [](test::TestDocument& d) {
         ASSERT_EQ(d.ItemCount(), 1);
         EXPECT_EQ(d.GetItem(0)->ParaNo, 0);
       }},
      {"widow control is its own style", R"({\rtf1 \widowctrl a\par})",
       [](test::TestDocument& d) {
         ASSERT_EQ(d.ItemCount(), 1);
         EXPECT_NE(d.GetItem(0)->ParaNo, 0);
       }},
      {"hidden text dropped", R"({\rtf1 a{\v hidden}b\par})",
       [](test::TestDocument& d) {
         ASSERT_EQ(d.ItemCount(), 1);
         EXPECT_EQ(Text(d, 0), u"ab");
       }},
      {"page break", R"({\rtf1 a\page b\par})",
       [](test::TestDocument& d) {
         ASSERT_EQ(d.ItemCount(), 2);
         EXPECT_TRUE(d.GetItem(1)->PageBreakBefore());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestDocument doc;
    EXPECT_EQ(test::LoadRtfText(doc, c.rtf), rtf_ec_OK);
    c.check(doc);
    ExpectSound(doc);
  }
}

TEST(RtfLoad, FormattingAddsOneStyleOnlyOnce) {
  test::TestDocument doc;
  const int before = doc.Sheet().TextStyles().Count();
  const std::string rtf = R"({\rtf1{\colortbl;\red0\green0\blue0;\red255\green0\blue0;}\b\i\ul\cf2\fs28 red\par})";
  ASSERT_EQ(test::LoadRtfText(doc, rtf), rtf_ec_OK);
  ASSERT_EQ(doc.Sheet().TextStyles().Count(), before + 1);
  const TFontInfo& f = doc.Sheet().TextStyles()[doc.GetItem(0)->StyleNo];
  EXPECT_EQ(f.SizeDouble, 28);
  EXPECT_EQ(f.Color, TColor{0x0000FF});
  EXPECT_TRUE(f.Style.Has(graphics::FontStyle::fsBold) && f.Style.Has(graphics::FontStyle::fsItalic) &&
              f.Style.Has(graphics::FontStyle::fsUnderline));
  EXPECT_FALSE(f.Standard);
  EXPECT_EQ(doc.stylesAdded, 1);  // the reader's default paragraph is paragraph style 0
  const int paras = doc.Sheet().ParaStyles().Count();
  doc.Clear();
  ASSERT_EQ(test::LoadRtfText(doc, rtf), rtf_ec_OK);
  EXPECT_EQ(doc.Sheet().TextStyles().Count(), before + 1);
  EXPECT_EQ(doc.Sheet().ParaStyles().Count(), paras);
  EXPECT_EQ(doc.stylesAdded, 1);
}

TEST(RtfLoad, HyperlinksBecomeJumpItemsTaggedWithTheirTarget) {
  FileLoad load;
  struct Link {
    std::string instruction;
    std::u16string tag;
  };
  const std::vector<Link> links = {
      {R"(HYPERLINK "doc.rtf" \\l "sec")", load.Base() + u"doc.rtf#sec"},
      {R"(HYPERLINK \\l "bookmark_1")", u"#bookmark_1"},
      {R"(HYPERLINK "http://example.com/a%20b" \\o "tip")", u"http://example.com/a b"},
      {R"(HYPERLINK "../../../etc/passwd")", load.Base() + u"../../../etc/passwd"},
      {R"(HYPERLINK "file:///dev/zero")", u"file:///dev/zero"},
      {R"(HYPERLINK "//host/share/x")", u"//host/share/x"},
      {R"(HYPERLINK "sub\\\\x.rtf")", load.Base() + u"sub/x.rtf"},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(l.instruction);
    test::TestDocument doc;
    const std::string rtf = "{\\rtf1 see {\\field{\\*\\fldinst " + l.instruction + "}{\\fldrslt link}} end\\par}";
    ASSERT_EQ(load(doc, rtf), rtf_ec_OK);
    ASSERT_EQ(doc.ItemCount(), 3);
    EXPECT_EQ(Text(doc, 1), u"link");
    EXPECT_EQ(doc.GetItem(1)->Tag, l.tag);
    EXPECT_TRUE(doc.Sheet().TextStyles()[doc.GetItem(1)->StyleNo].Jump);
    EXPECT_FALSE(doc.Sheet().TextStyles()[doc.GetItem(2)->StyleNo].Jump);
    EXPECT_TRUE(doc.GetRTFReadProperties()->BasePath.empty());
    if (l.instruction.find("\\\\o") != std::string::npos) {
      EXPECT_EQ(doc.GetItem(1)->Hint, u"tip");
    }
  }
}

TEST(RtfLoad, FailuresKeepWhatWasRead) {
  test::TestDocument doc;
  doc.AddNL(u"kept", 0, 0);
  EXPECT_EQ(doc.LoadRTF("/nonexistent/file.rtf"), rtf_ec_FileOpenError);
  EXPECT_EQ(doc.ItemCount(), 1);

  test::TestDocument none;
  none.withRtf = false;
  EXPECT_EQ(test::LoadRtfText(none, R"({\rtf1 a})"), rtf_ec_Assertion);
  EXPECT_EQ(none.ItemCount(), 0);

  // A handler that throws ends the reading with the reader's code; the items
  // before it stay (and nothing leaks: ASan).
  struct Refusing : test::TestDocument {
    void AfterAddStyle(TCustomRVInfo&) override {
      if (++stylesAdded > 1) throw rtl::Exception(u"refused");
    }
  } refusing;
  EXPECT_EQ(test::LoadRtfText(refusing, R"({\rtf1 plain {\b bold} more\par})"), rtf_ec_Aborted);
  ASSERT_EQ(refusing.ItemCount(), 1);
  EXPECT_EQ(refusing.GetItemTextW(0), u"plain ");
  EXPECT_EQ(refusing.GetRTFReadProperties()->RTFReader, nullptr);

  // Loading into a document that has items is insert mode: the footnote
  // setting of the file is left alone.
  test::TestDocument filled;
  filled.AddNL(u"x", 0, 0);
  filled.Sheet().FootnotePageReset = true;
  EXPECT_EQ(test::LoadRtfText(filled, R"({\rtf1 a\par})"), rtf_ec_OK);
  EXPECT_TRUE(filled.Sheet().FootnotePageReset);
  test::TestDocument empty;
  EXPECT_EQ(test::LoadRtfText(empty, R"({\rtf1 a\par})"), rtf_ec_OK);
  EXPECT_FALSE(empty.Sheet().FootnotePageReset);
}

TEST(RtfLoad, SettingsCopyAndRefuseNegativeStyles) {
  TRVRTFReaderProperties a, b;
  a.SetTextStyleMode(rvrsAddIfNeeded);
  a.SetLineBreaksAsParagraphs(true);
  a.SetIgnoreBookmarks(true);
  a.SetBasePathLinks(false);
  b.Assign(a);
  EXPECT_EQ(b.TextStyleMode(), rvrsAddIfNeeded);
  EXPECT_TRUE(b.LineBreaksAsParagraphs());
  EXPECT_FALSE(b.IgnoreBookmarks());
  EXPECT_TRUE(b.BasePathLinks());
  EXPECT_EQ(b.ConvertHighlight(), rtf_hl_ColorTable);
  EXPECT_EQ(b.UnicodeMode(), rvruOnlyUnicode);
  try {
    b.SetTextStyleNo(-1);
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), u"Value must not be negative");
  }
  EXPECT_THROW(b.SetParaStyleNo(-5), rtl::Exception);
  EXPECT_EQ(b.ParaStyleNo(), 0);
}

TEST(RtfLoad, OtherModesAndOptions) {
  test::TestDocument doc;
  TRVRTFReaderProperties& p = *doc.GetRTFReadProperties();
  p.SetLineBreaksAsParagraphs(true);
  ASSERT_EQ(test::LoadRtfText(doc, R"({\rtf1 ab\line cd\par})"), rtf_ec_OK);
  ASSERT_EQ(doc.ItemCount(), 2);
  EXPECT_TRUE(doc.IsParaStart(1));
  EXPECT_FALSE(doc.GetItem(1)->BR());

  test::TestDocument fixed;
  TRVRTFReaderProperties& s = *fixed.GetRTFReadProperties();
  s.SetTextStyleMode(rvrsUseSpecified);
  s.SetParaStyleMode(rvrsUseSpecified);
  s.SetTextStyleNo(3);
  s.SetParaStyleNo(1);
  const int texts = fixed.Sheet().TextStyles().Count();
  ASSERT_EQ(test::LoadRtfText(fixed, R"({\rtf1 \qc\b a\par})"), rtf_ec_OK);
  EXPECT_EQ(fixed.GetItem(0)->StyleNo, 3);
  EXPECT_EQ(fixed.GetItem(0)->ParaNo, 1);
  EXPECT_EQ(fixed.Sheet().TextStyles().Count(), texts);

  // Closest: bold text takes a bold style of the sheet; centred text the
  // centred paragraph style; nothing is added.
  test::TestDocument close;
  TRVRTFReaderProperties& c = *close.GetRTFReadProperties();
  c.SetTextStyleMode(rvrsUseClosest);
  c.SetParaStyleMode(rvrsUseClosest);
  const int paras = close.Sheet().ParaStyles().Count();
  ASSERT_EQ(test::LoadRtfText(close, R"({\rtf1 \qc\b a\par})"), rtf_ec_OK);
  EXPECT_TRUE(close.Sheet().TextStyles()[close.GetItem(0)->StyleNo].Style.Has(graphics::FontStyle::fsBold));
  EXPECT_EQ(close.Sheet().ParaStyles()[close.GetItem(0)->ParaNo].Alignment, rvaCenter);
  EXPECT_EQ(close.Sheet().TextStyles().Count(), texts);
  EXPECT_EQ(close.Sheet().ParaStyles().Count(), paras);
  // Refusing every style leaves style 0.
  test::TestDocument refused;
  TRVRTFReaderProperties& r = *refused.GetRTFReadProperties();
  r.SetTextStyleMode(rvrsUseClosest);
  r.OnAllowUseStyle = [](TRVRTFReaderProperties&, int, bool, bool& allow) { allow = false; };
  ASSERT_EQ(test::LoadRtfText(refused, R"({\rtf1 \b a\par})"), rtf_ec_OK);
  EXPECT_EQ(refused.GetItem(0)->StyleNo, 0);
}

TEST(RtfLoad, HostileInputFinishesInTime) {
  // Processor time of this thread, which other work on the machine does not inflate.
  struct Clock {
    static double now() { return testsupport::ThreadSeconds(); }
  };
  auto seconds = [](double t) { return Clock::now() - t; };
  {
    // Every run in a colour of its own: a style each, found by hash.
    std::string rtf = "{\\rtf1{\\colortbl;";
    constexpr int kRuns = 200000;
    for (int i = 0; i < kRuns; ++i)
      rtf += "\\red" + std::to_string(i & 255) + "\\green" + std::to_string((i >> 8) & 255) + "\\blue" +
             std::to_string(i >> 16) + ";";
    rtf += "}";
    for (int i = 1; i <= kRuns; ++i) rtf += "{\\cf" + std::to_string(i) + " x}";
    rtf += "}";
    test::TestDocument doc;
    const auto t = Clock::now();
    EXPECT_EQ(test::LoadRtfText(doc, rtf), rtf_ec_OK);
    EXPECT_LT(seconds(t), 5.0 * kSlowdown);
    EXPECT_GT(doc.Sheet().TextStyles().Count(), 30000);
    ExpectSound(doc);
  }
  {
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 500000; ++i) rtf += "ab\\b0 ";
    rtf += "}";
    test::TestDocument doc;
    const auto t = Clock::now();
    EXPECT_EQ(test::LoadRtfText(doc, rtf), rtf_ec_OK);
    EXPECT_LT(seconds(t), 1.0 * kSlowdown);
    ASSERT_EQ(doc.ItemCount(), 1);
    EXPECT_EQ(doc.GetItem(0)->ItemText.size(), 500000u * 2 * 2);
  }
  {
    test::TestDocument doc;
    ASSERT_EQ(test::LoadRtfText(doc, R"({\rtf1 {\fs2147483647 a}{\fs-100 b}\pard\li2147483647\ri-2147483647\sb2147483647 )"
                        R"({\expndtw-2147483647 c}{\up2147483647 d}\par})"),
              rtf_ec_OK);
    ExpectSound(doc);
    for (int i = 0; i < doc.ItemCount(); ++i) {
      const TFontInfo& f = doc.Sheet().TextStyles()[doc.GetItem(i)->StyleNo];
      EXPECT_GE(f.SizeDouble, 2);
      EXPECT_LE(f.SizeDouble, 3276);
      EXPECT_LE(std::abs(doc.Sheet().GetAsTwips(f.CharSpacing)), 1590);
      EXPECT_LE(std::abs(f.VShift), 100 * 158 / 2);
      const TParaInfo& p = doc.Sheet().ParaStyles()[doc.GetItem(i)->ParaNo];
      EXPECT_LE(std::abs(doc.Sheet().GetAsTwips(p.LeftIndent)), 31700);
      EXPECT_LE(std::abs(doc.Sheet().GetAsTwips(p.RightIndent)), 31700);
      EXPECT_LE(doc.Sheet().GetAsTwips(p.SpaceBefore()), 31700);
    }
  }
  {
    // A bookmark before every paragraph: each checkpoint is linked once.
    std::string rtf = "{\\rtf1 ";
    constexpr int kParas = 50000;
    for (int i = 0; i < kParas; ++i) rtf += "{\\*\\bkmkstart b" + std::to_string(i) + "}p\\par ";
    rtf += "}";
    test::TestDocument doc;
    const auto t = Clock::now();
    EXPECT_EQ(test::LoadRtfText(doc, rtf), rtf_ec_OK);
    EXPECT_LT(seconds(t), 2.0 * kSlowdown);
    EXPECT_EQ(doc.CPCount(), kParas);
    EXPECT_EQ(doc.GetCheckpointItemNo(doc.FindCheckpointByName(u"b49999")), kParas - 1);
    EXPECT_EQ(doc.GetCheckpointNo(doc.GetItem(7)->Checkpoint), 7);
  }
  {
    // A 10 MB instruction is read and stored as the tag; nothing opens it.
    std::string rtf = "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://example.com/" + std::string(10 << 20, 'a') +
                      "\"}{\\fldrslt x}}}";
    test::TestDocument doc;
    EXPECT_EQ(test::LoadRtfText(doc, rtf), rtf_ec_OK);
    ASSERT_EQ(doc.ItemCount(), 1);
    EXPECT_EQ(doc.GetItem(0)->Tag.size(), 19u + (10u << 20));
  }
}

TEST(RtfLoad, FieldArguments) {
  struct Arg {
    std::u16string instruction;
    bool ignorePrefixes;
    std::u16string value;
  };
  const std::vector<Arg> args = {
      {u"HYPERLINK \"http://a b\" \\o \"tip\"", false, u"http://a b"},
      {u"HYPERLINK plain \\l x", false, u"plain"},
      {u"REF \\h name", false, u""},
      {u"REF \\h name", true, u"name"},
      {u"HYPERLINK", true, u""},
      {u"HYPERLINK \"", true, u"\""},
  };
  for (const Arg& a : args) {
    int start = -1, len = -1;
    EXPECT_EQ(GetFieldCommandValueEx(a.instruction, start, len, a.ignorePrefixes), a.value)
        << rtl::ToUtf8(a.instruction);
  }
}

TEST(RtfLoad, JoiningItems) {
  test::TestDocument doc;
  TRVStyle& sheet = doc.Sheet();
  const int protect = sheet.AddTextStyle();
  sheet.TextStyles()[protect].Protection = rvprConcateProtect;
  sheet.TextStyles()[protect].Unicode = true;
  doc.AddNL(u"a", 0, 0);
  doc.AddNL(u"b", 0, -1);          // joins a
  doc.AddNL(u"c", 0, -1);          // and c
  doc.AddNLTag(u"d", 0, -1, u"t"); // another tag: apart
  doc.AddNL(u"e", protect, -1);
  doc.AddNL(u"f", protect, -1);    // protected: apart
  doc.AddNL(u"", 0, 0);            // empty start of a paragraph before a tab: the tab takes its place
  doc.CreateItemCheckpoint(doc.ItemCount() - 1, {}, u"cp", false);
  doc.SetItemPageBreakBefore(doc.ItemCount() - 1, true);
  doc.AddTab(0, -1);
  doc.AddNL(u"g", 0, -1);
  doc.MassSimpleConcateAll();
  ASSERT_EQ(doc.ItemCount(), 6);
  EXPECT_EQ(Text(doc, 0), u"abc");
  EXPECT_EQ(Text(doc, 1), u"d");
  EXPECT_EQ(Text(doc, 2), u"e");
  EXPECT_EQ(Text(doc, 3), u"f");
  const TCustomRVItemInfo& tab = *doc.GetItem(4);
  EXPECT_EQ(tab.StyleNo, rvsnTab);
  EXPECT_TRUE(doc.IsParaStart(4));
  EXPECT_TRUE(tab.PageBreakBefore());
  ASSERT_NE(tab.Checkpoint, nullptr);
  EXPECT_EQ(doc.GetCheckpointItemNo(doc.FindCheckpointByName(u"cp")), 4);
  EXPECT_EQ(Text(doc, 5), u"g");
  // A line break keeps two runs of one style apart.
  test::TestDocument br;
  ASSERT_EQ(test::LoadRtfText(br, R"({\rtf1 a\line a\par})"), rtf_ec_OK);
  EXPECT_EQ(br.ItemCount(), 2);
}

TEST(RtfLoad, UnusedStylesGoAndReferencesFollow) {
  test::TestDocument doc;
  ASSERT_EQ(test::LoadRtfText(doc, R"({\rtf1 {\b a}{\i b}{\ul c}\par})"), rtf_ec_OK);
  TRVStyle& sheet = doc.Sheet();
  const int n = sheet.TextStyles().Count();
  const int bold = doc.GetItem(0)->StyleNo, italic = doc.GetItem(1)->StyleNo, under = doc.GetItem(2)->StyleNo;
  ASSERT_EQ(under, n - 1);
  // The italic one is used only through the bold one's next style.
  sheet.TextStyles()[bold].NextStyleNo = italic;
  sheet.TextStyles()[under].NextStyleNo = 999;  // outside: repaired, not followed
  doc.DeleteItems(1, 1);
  for (int i = 0; i < sheet.TextStyles().Count(); ++i) sheet.TextStyles()[i].Standard = false;
  doc.DeleteUnusedStyles(true, true, false);
  ASSERT_EQ(sheet.TextStyles().Count(), 3);
  EXPECT_EQ(doc.GetItem(0)->StyleNo, 0);
  EXPECT_EQ(sheet.TextStyles()[0].NextStyleNo, 1);
  EXPECT_TRUE(sheet.TextStyles()[1].Style.Has(graphics::FontStyle::fsItalic));
  EXPECT_EQ(doc.GetItem(1)->StyleNo, 2);
  EXPECT_EQ(sheet.TextStyles()[2].NextStyleNo, -1);
  EXPECT_EQ(sheet.ParaStyles().Count(), 2);  // the standard ones; the text used style 0
}

TEST(RtfLoad, AppendAndDrainDocuments) {
  test::TestDocument src;
  ASSERT_EQ(test::LoadRtfText(src, R"({\rtf1 {\*\bkmkstart m}a{\b b}\par c\par})"), rtf_ec_OK);
  ASSERT_EQ(src.ItemCount(), 3);
  test::TestDocument copy;
  copy.AppendFrom(src);
  ASSERT_EQ(copy.ItemCount(), 3);
  EXPECT_EQ(copy.GetItemTextW(1), u"b");
  EXPECT_TRUE(copy.GetItem(1)->SameAsPrev());
  EXPECT_EQ(copy.GetCheckpointItemNo(copy.FindCheckpointByName(u"m")), 0);
  EXPECT_EQ(src.ItemCount(), 3);

  test::TestDocument dest;
  dest.AddNL(u"x", 0, 0);
  dest.DrainFrom(&src);
  EXPECT_EQ(src.ItemCount(), 0);
  EXPECT_EQ(src.CPCount(), 0);
  ASSERT_EQ(dest.ItemCount(), 4);
  EXPECT_EQ(dest.GetItemTextW(1), u"a");
  EXPECT_TRUE(dest.IsParaStart(1));
  EXPECT_EQ(dest.GetCheckpointItemNo(dest.FindCheckpointByName(u"m")), 1);
  EXPECT_EQ(dest.GetItemTextW(3), u"c");
}

TEST(RtfLoad, BorderedParagraphsAndComparers) {
  test::TestDocument doc;
  const std::string rtf = R"({\rtf1 \pard\brdrb\brdrdb\brdrw30\brsp40 a\par\pard\brdrb\brdrdb\brdrw30\brsp40 b\par})";
  ASSERT_EQ(test::LoadRtfText(doc, rtf), rtf_ec_OK);
  ASSERT_EQ(doc.ItemCount(), 2);
  EXPECT_EQ(doc.GetItem(0)->ParaNo, doc.GetItem(1)->ParaNo);
  const TParaInfo& p = doc.Sheet().ParaStyles()[doc.GetItem(0)->ParaNo];
  EXPECT_EQ(p.Border.Style, rvbDouble);
  EXPECT_TRUE(p.Border.VisibleBorders.IsEqual2(false, false, false, true));
  EXPECT_EQ(p.Border.Width, doc.Sheet().TwipsToUnits(30));
  EXPECT_EQ(p.Border.InternalWidth, 2 * p.Border.Width - 1);
  EXPECT_EQ(p.Border.BorderOffsets.Bottom, doc.Sheet().TwipsToUnits(40));
  EXPECT_EQ(p.Background.BorderOffsets.Bottom, p.Border.BorderOffsets.Bottom);
  // Widened: the space after makes room for the offset and the lines.
  EXPECT_EQ(p.SpaceAfter(), p.Border.BorderOffsets.Bottom + p.Border.GetTotalWidth() - 1);
  const int paras = doc.Sheet().ParaStyles().Count();
  doc.Clear();
  ASSERT_EQ(test::LoadRtfText(doc, rtf), rtf_ec_OK);
  EXPECT_EQ(doc.Sheet().ParaStyles().Count(), paras);

  // A comparer takes part in the exact match and fills new styles.
  struct OnlyNew : TRVRTFStyleComparer {
    int matched = 0;
    bool AreMatched(const TFontInfo&, const TRVRTFCharProperties&) override {
      ++matched;
      return false;
    }
    int SimilarityValue(const TFontInfo&, const TRVRTFCharProperties&) override { return 0; }
    void AssignFromRTF(TFontInfo& f, const TRVRTFCharProperties&) override { f.StyleName = u"from RTF"; }
  };
  test::TestDocument cmp;
  auto comparer = std::make_unique<OnlyNew>();
  OnlyNew* c = comparer.get();
  cmp.GetRTFReadProperties()->StyleComparer = std::move(comparer);
  ASSERT_EQ(test::LoadRtfText(cmp, R"({\rtf1 a{\b b}a\par})"), rtf_ec_OK);
  EXPECT_EQ(cmp.ItemCount(), 3);  // equal styles refused: three styles, no join
  EXPECT_GT(c->matched, 0);
  EXPECT_EQ(cmp.Sheet().TextStyles()[cmp.GetItem(2)->StyleNo].StyleName, u"from RTF");
  EXPECT_NE(cmp.GetItem(0)->StyleNo, cmp.GetItem(2)->StyleNo);
  TRVRTFStyleComparer base;
  TFontInfo f;
  EXPECT_THROW(base.AssignFromRTF(f, TRVRTFCharProperties{}), rtl::Exception);
}
