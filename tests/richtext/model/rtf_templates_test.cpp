// RTF style sheets read into documents that use style templates: templates
// built from the entries, the sheet started again from "Normal", inserting
// with merged templates, the checks on headers and footers, and hostile
// style sheets.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/streams.h"
#include "richtext/model/engine_error.h"
#include "richtext/model/style_templates.h"
#include "tests/richtext/model/test_document.h"
#include "tests/support/thread_clock.h"

using namespace richtext;

namespace {

using test::kSlowdown;

const std::string kFonts = R"({\fonttbl{\f0 Times New Roman;}{\f1 Arial;}{\f2 Georgia;}})";

// Normal, a heading with its linked character style, the default
// paragraph font and a table style; a heading, then body text with a run in
// the heading's character style. Runs stand in groups as Word writes them: a
// character style keyword ends no run before it.
const std::string kDocument =
    R"({\rtf1\ansi\deff0)" + kFonts +
    R"({\stylesheet{\ql\f0\fs22\snext0 Normal;}{\s1\ql\sb240\b\f2\fs32\sbasedon0\snext0\slink15 heading 1;})"
    R"({\*\cs10\additive Default Paragraph Font;}{\*\cs15\additive\b\f2\fs32\sbasedon10\slink1 Heading 1 Char;})"
    R"({\*\ts11\tsrowd\f0\fs22 Normal Table;}})"
    R"(\pard\plain\s1\sb240\b\f2\fs32 Title\par)"
    R"(\pard\plain\f0\fs22 {Body }{\cs15\b\f2\fs32 linked}{ text}\par})";

struct Loaded {
  test::TestDocument doc;
  TRVStyleTemplateCollection& templates = doc.Sheet().StyleTemplates();
  explicit Loaded(bool useTemplates) {
    doc.useTemplates = useTemplates;
    templates.SeedIds(3);
  }
  const TFontInfo& Text(int item) { return doc.Sheet().TextStyles()[doc.GetItemStyle(item)]; }
  const TParaInfo& Para(int item) { return doc.Sheet().ParaStyles()[doc.GetItem(item)->ParaNo]; }
  int Find(const std::u16string& text) {
    for (int i = 0; i < doc.ItemCount(); ++i)
      if (doc.GetItemTextW(i) == text) return i;
    ADD_FAILURE() << "no item";
    return 0;
  }
};

TEST(RtfTemplates, LoadModeBuildsTemplatesAndStartsTheSheetAgain) {
  Loaded l(true);
  ASSERT_EQ(test::LoadRtfText(l.doc, kDocument), rtf_ec_OK);
  TRVStyleTemplateCollection& t = l.templates;
  ASSERT_EQ(t.Count(), 3);  // the table style makes none
  TRVStyleTemplate& normal = t[0];
  TRVStyleTemplate& heading = t[1];
  TRVStyleTemplate& dpf = t[2];
  EXPECT_EQ(normal.Name(), u"Normal");
  EXPECT_EQ(normal.Kind(), rvstkPara);
  EXPECT_EQ(t.NormalStyleTemplate(), &normal);
  EXPECT_EQ(heading.Name(), u"heading 1");
  EXPECT_EQ(heading.Kind(), rvstkParaText);
  EXPECT_EQ(heading.Parent(), &normal);
  EXPECT_EQ(heading.Next(), &normal);
  EXPECT_EQ(normal.Next(), nullptr);  // \snext to itself
  EXPECT_EQ(dpf.Name(), u"Default Paragraph Font");
  EXPECT_EQ(dpf.Kind(), rvstkText);
  EXPECT_EQ(dpf.Parent(), nullptr);
  // Valid properties: against the parent, else against the defaults; the
  // text template claims no paragraph property, nor the reader's 12 points
  // of Times New Roman.
  EXPECT_EQ(heading.ValidTextProperties, FontProp(rvfiFontName) | FontProp(rvfiSize) | FontProp(rvfiBold));
  EXPECT_EQ(heading.ValidParaProperties, ParaProp(rvpiSpaceBefore));
  EXPECT_TRUE(normal.ValidTextProperties & FontProp(rvfiFontName));
  EXPECT_TRUE(normal.ValidTextProperties & FontProp(rvfiSize));
  EXPECT_FALSE(normal.ValidTextProperties & FontProp(rvfiBold));
  EXPECT_EQ(dpf.ValidParaProperties, 0u);
  EXPECT_EQ(dpf.ValidTextProperties & (FontProp(rvfiSize) | FontProp(rvfiFontName)), 0u);

  // The sheet starts again from one style of each kind, Normal applied.
  const TParaInfo& p0 = l.doc.Sheet().ParaStyles()[0];
  const TFontInfo& t0 = l.doc.Sheet().TextStyles()[0];
  EXPECT_EQ(p0.StyleTemplateId, normal.GetId());
  EXPECT_EQ(t0.ParaStyleTemplateId, normal.GetId());
  EXPECT_EQ(t0.FontName, u"Times New Roman");
  EXPECT_EQ(t0.SizeDouble, 22);
  EXPECT_EQ(t0.StyleTemplateId, -1);

  // The heading formats in its template's font; body text under Normal; a
  // run in the linked character style belongs to the heading template.
  const int title = l.Find(u"Title");
  EXPECT_EQ(l.Para(title).StyleTemplateId, heading.GetId());
  EXPECT_EQ(l.Text(title).FontName, heading.TextStyle.FontName);
  EXPECT_EQ(l.Text(title).SizeDouble, 32);
  EXPECT_EQ(l.Text(title).ParaStyleTemplateId, heading.GetId());
  const int linked = l.Find(u"linked");
  EXPECT_EQ(l.Para(linked).StyleTemplateId, normal.GetId());
  EXPECT_EQ(l.Text(linked).StyleTemplateId, heading.GetId());
  EXPECT_EQ(l.Text(linked).ParaStyleTemplateId, normal.GetId());
  EXPECT_EQ(l.Text(l.Find(u"Body ")).StyleTemplateId, -1);

  // Resolving styles leaves them as the import bound them.
  const int before = l.doc.Sheet().TextStyles().Count();
  for (int i = 0; i < l.doc.ItemCount(); ++i) (void)l.doc.GetItemStyle(i);
  EXPECT_EQ(l.doc.Sheet().TextStyles().Count(), before);

  // The same text moved into a heading paragraph follows the heading.
  TCustomRVItemInfo& body = *l.doc.GetItem(l.Find(u"Body "));
  const int oldStyle = body.StyleNo;
  body.ParaNo = l.doc.GetItem(title)->ParaNo;
  const int moved = l.doc.GetItemStyle(l.Find(u"Body "));
  EXPECT_NE(moved, oldStyle);
  EXPECT_EQ(body.StyleNo, moved);  // stored once
  EXPECT_EQ(l.doc.Sheet().TextStyles()[moved].ParaStyleTemplateId, heading.GetId());
}

TEST(RtfTemplates, WithoutTemplatesTheSheetIsSkipped) {
  Loaded plain(false), shared(false);
  ASSERT_EQ(test::LoadRtfText(plain.doc, kDocument), rtf_ec_OK);
  EXPECT_EQ(plain.templates.Count(), 0);
  for (int i = 0; i < plain.doc.ItemCount(); ++i) {
    EXPECT_EQ(plain.Text(i).StyleTemplateId, -1);
    EXPECT_EQ(plain.Para(i).StyleTemplateId, -1);
  }
  // A document of the same sheet's kind that lists the style sheet nowhere
  // reads the same items in the same styles.
  std::string noSheet = kDocument;
  noSheet.erase(noSheet.find("{\\stylesheet"), noSheet.find("}}\\pard") + 2 - noSheet.find("{\\stylesheet"));
  ASSERT_EQ(test::LoadRtfText(shared.doc, noSheet), rtf_ec_OK);
  ASSERT_EQ(shared.doc.ItemCount(), plain.doc.ItemCount());
  for (int i = 0; i < plain.doc.ItemCount(); ++i) {
    EXPECT_EQ(plain.doc.GetItem(i)->StyleNo, shared.doc.GetItem(i)->StyleNo);
    EXPECT_EQ(plain.doc.GetItem(i)->ParaNo, shared.doc.GetItem(i)->ParaNo);
  }
}

TEST(RtfTemplates, InsertModeMergesByName) {
  Loaded l(true);
  ASSERT_EQ(test::LoadRtfText(l.doc, kDocument), rtf_ec_OK);
  TRVStyleTemplate* heading = l.templates.FindItemByName(u"heading 1");
  ASSERT_NE(heading, nullptr);
  // The inserted file's heading is Arial 40; its own "Quote" is new here.
  const std::string inserted =
      R"({\rtf1\ansi\deff0)" + kFonts +
      R"({\stylesheet{\f1\fs20 Normal;}{\s1\b\f1\fs40\sbasedon0 heading 1;}{\s2\i\f1\fs20\sbasedon0 Quote;}})"
      R"(\pard\plain\s1\b\f1\fs40 Second\par\pard\plain\s2\i\f1\fs20 Quoted\par})";
  const int count = l.templates.Count();
  ASSERT_EQ(test::LoadRtfText(l.doc, inserted), rtf_ec_OK);
  ASSERT_EQ(l.templates.Count(), count + 1);
  TRVStyleTemplate* quote = l.templates.FindItemByName(u"Quote");
  ASSERT_NE(quote, nullptr);
  EXPECT_EQ(quote->Parent(), l.templates.NormalStyleTemplate());
  EXPECT_EQ(quote->Kind(), rvstkPara);
  // Target formatting: the document's heading decides the look.
  const int second = l.Find(u"Second");
  EXPECT_EQ(l.Para(second).StyleTemplateId, heading->GetId());
  EXPECT_EQ(l.Text(second).FontName, u"Georgia");
  EXPECT_EQ(l.Text(second).SizeDouble, 32);
  EXPECT_EQ(l.Para(l.Find(u"Quoted")).StyleTemplateId, quote->GetId());
  EXPECT_TRUE(l.Text(l.Find(u"Quoted")).Style.Has(graphics::FontStyle::fsItalic));

  // Source formatting keeps the file's look under the document's template.
  l.doc.insertMode = rvstimUseSourceFormatting;
  ASSERT_EQ(test::LoadRtfText(l.doc, inserted), rtf_ec_OK);
  const int again = l.doc.ItemCount() - 2;
  EXPECT_EQ(l.doc.GetItemTextW(again), u"Second");
  EXPECT_EQ(l.Para(again).StyleTemplateId, heading->GetId());
  EXPECT_EQ(l.Text(again).FontName, u"Arial");
  EXPECT_EQ(l.Text(again).SizeDouble, 40);

  // Ignoring the file's templates: nothing merged, paragraphs under Normal.
  l.doc.insertMode = rvstimIgnoreSourceStyleTemplates;
  const int templates = l.templates.Count();
  ASSERT_EQ(test::LoadRtfText(l.doc, inserted), rtf_ec_OK);
  EXPECT_EQ(l.templates.Count(), templates);
  const int ignored = l.doc.ItemCount() - 2;
  EXPECT_EQ(l.Para(ignored).StyleTemplateId, l.templates.NormalStyleTemplate()->GetId());
  EXPECT_EQ(l.Text(ignored).ParaStyleTemplateId, l.templates.NormalStyleTemplate()->GetId());
  EXPECT_EQ(l.Text(ignored).SizeDouble, 40);

  // A second style sheet in one file ends the reading; what came first stays.
  l.doc.insertMode = rvstimUseTargetFormatting;
  const int items = l.doc.ItemCount();
  const std::string twice =
      R"({\rtf1\ansi\deff0)" + kFonts + R"({\stylesheet{\f1\fs20 Normal;}}\pard Kept\par{\stylesheet{\f1 Normal;}} Lost})";
  EXPECT_EQ(test::LoadRtfText(l.doc, twice), rtf_ec_Exception);
  EXPECT_EQ(l.doc.GetItemTextW(items), u"Kept");
  EXPECT_EQ(l.doc.ItemCount(), items + 1);
}

TEST(RtfTemplates, HeadersAndFootersShareTheMainTemplates) {
  test::TestDocument main, header;
  main.useTemplates = header.useTemplates = true;
  TRVRTFReaderProperties& props = *main.GetRTFReadProperties();
  props.SetHeader(&header, rvhftNormal);
  auto error = [&] {
    try {
      test::LoadRtfText(main, kDocument);
    } catch (const EDuvoZareError& e) {
      return std::u16string(e.Message());
    }
    return std::u16string();
  };
  EXPECT_EQ(error(), u"Headers/footers must use StyleTemplates of the main document");
  header.Sheet().SetMainRVStyle(&main.Sheet());
  header.insertMode = rvstimUseSourceFormatting;
  EXPECT_EQ(error(),
            u"Headers/footers and main document have mismatched values of UseStyleTemplates and/or "
            u"StyleTemplateInsertMode");
  header.insertMode = rvstimUseTargetFormatting;
  EXPECT_EQ(error(), u"");
  // The header's sheet starts again from Normal too.
  ASSERT_EQ(header.Sheet().ParaStyles().Count(), 1);
  EXPECT_EQ(header.Sheet().ParaStyles()[0].StyleTemplateId, main.Sheet().StyleTemplates()[0].GetId());
  props.SetHeader(nullptr, rvhftNormal);
}

TEST(RtfTemplates, HostileStyleSheets) {
  auto timed = [](const std::string& rtf, TRVRTFErrorCode expected) {
    Loaded l(true);
    const double start = testsupport::ThreadSeconds();
    EXPECT_EQ(test::LoadRtfText(l.doc, rtf), expected);
    EXPECT_LT(testsupport::ThreadSeconds() - start, 3.0 * kSlowdown);
    return l.templates.Count();
  };
  constexpr int kEntries = 10000;
  std::string chain = "{\\rtf1{\\stylesheet", loops = chain;
  for (int i = 0; i < kEntries; ++i) {
    const std::string n = std::to_string(i);
    // Each based on the one before; \snext to entries that do not exist.
    chain += "{\\s" + n + "\\sbasedon" + std::to_string(i - 1) + "\\snext" + std::to_string(i + kEntries) + " S" + n + ";}";
    // Pairs based on each other, and one based on itself.
    loops += "{\\s" + n + "\\sbasedon" + std::to_string(i ^ 1) + " L" + n + ";}";
  }
  loops += "{\\s" + std::to_string(kEntries) + "\\sbasedon" + std::to_string(kEntries) + " Self;}";
  EXPECT_EQ(timed(chain + "}\\s9999 deep\\par}", rtf_ec_OK), kEntries);
  EXPECT_EQ(timed(loops + "}\\s1 looped\\par}", rtf_ec_OK), kEntries + 1);
  const std::string big(1 << 20, 'n');
  EXPECT_EQ(timed("{\\rtf1{\\stylesheet{\\s1 " + big + ";}{\\s2 " + big + ";}}\\s2 x\\par}", rtf_ec_OK), 2);
  EXPECT_EQ(timed("{\\rtf1{\\stylesheet" + std::string(100000, '{') + "}}", rtf_ec_StackOverflow), 0);
}

}  // namespace
