// A corpus document's character formatting, copied into text styles and
// drawn into a metafile: each run's font reaches the metafile as read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/font_mapper.h"
#include "platform/graphics/metafile.h"
#include "tests/richtext/model/rtf_runs.h"
#include "tests/support/test_support.h"

using namespace richtext;

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(StyleCorpus, TestStylesRunsReachTheMetafile) {
  const std::filesystem::path file = testsupport::CorpusDir() / "rtf-rtfparserkit" / "testStyles.rtf";
  if (testsupport::CorpusDir().empty() || !std::filesystem::exists(file)) GTEST_SKIP() << "no corpus";
  const std::vector<test::TextRun> runs = test::ReadRuns(ReadFile(file));
  struct Want { const char16_t* start; const char16_t* face; int height, weight; bool italic; };
  // 11 points at 96 dpi is 14.67 px, 12 points 16 px.
  const Want want[] = {
      {u"Test 1", u"Calibri", -15, 400, false}, {u"Test 2", u"Calibri", -15, 400, true},
      {u"Test 3", u"Calibri", -15, 700, false}, {u"Test 4", u"Calibri", -15, 400, false},
      {u"Test 5", u"Calibri", -15, 400, false}, {u"Test 6", u"Arial", -15, 400, false},
      {u"Test 7", u"Calibri", -15, 400, false}, {u"Test 6", u"Arial", -16, 400, false},
      {u"Test 7", u"Calibri", -15, 400, false},
  };
  std::vector<test::TextRun> texts;
  for (const test::TextRun& r : runs)
    if (r.text.rfind(u"Test", 0) == 0) texts.push_back(r);
  ASSERT_EQ(texts.size(), std::size(want));

  auto sheet = MakeSharedStyleSheet();
  graphics::Metafile mf;
  mf.SetWidth(300);
  mf.SetHeight(20 * static_cast<int>(texts.size()));
  {
    gdi::MetafileCanvas c(mf);
    for (size_t i = 0; i < texts.size(); ++i) {
      const int no = sheet->FindTextStyle(texts[i].style);
      sheet->ApplyStyle(c, no, rvbdUnspecified, false, false, nullptr, false, false, false);
      sheet->ApplyStyleColor(c, no, 0, false, rvcmColor);
      sheet->DrawStyleText(texts[i].text, c, 0, 0, no, 0, 0, 20 * static_cast<int>(i), 300, 20, 200, 0, 0, false,
                           true, rvbdUnspecified, nullptr, -1, -1);
    }
  }
  // The font selected for each text record, in order.
  std::vector<gdi::LogFont> fonts;
  gdi::LogFont current;
  gdi::EnumEnhMetaFile(mf.EnhancedData(), [&](const gdi::EmfRecord& r) {
    if (r.Type() == gdi::EMR_EXTCREATEFONTINDIRECTW) current = gdi::ReadExtCreateFont(r).elfLogFont;
    if (r.Type() == gdi::EMR_EXTTEXTOUTW) fonts.push_back(current);
    return true;
  });
  ASSERT_EQ(fonts.size(), std::size(want));
  for (size_t i = 0; i < fonts.size(); ++i) {
    const Want& w = want[i];
    EXPECT_EQ(texts[i].text.rfind(w.start, 0), 0u) << i;
    EXPECT_EQ(fonts[i].FaceName(), w.face) << i;
    EXPECT_EQ(fonts[i].lfHeight, w.height) << i;
    EXPECT_EQ(fonts[i].lfWeight, w.weight) << i;
    EXPECT_EQ(fonts[i].lfItalic != 0, w.italic) << i;
    // The font engine serves every face; Arial keeps its Windows name.
    const gdi::Face face = gdi::FontMapper::Instance().Resolve(fonts[i]);
    EXPECT_FALSE(face.file.empty()) << i;
    if (std::u16string(w.face) == u"Arial") {
      EXPECT_EQ(face.Family(), u"Arial") << i;
    }
  }
}
