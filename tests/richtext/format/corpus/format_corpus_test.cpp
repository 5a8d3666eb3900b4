// Corpus RTF files loaded and laid out at the client text width and at a
// narrow one: every file formats, narrow widths give more lines, and the
// named files break where their text says.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/richtext/format/formatted_root.h"
#include "tests/support/test_support.h"

namespace richtext {
namespace {

namespace fs = std::filesystem;
using test::FormattedRoot;

constexpr double kSecondsPerFile = 120;

fs::path Named(const char* dir, const char* name) {
  const fs::path root = testsupport::CorpusDir();
  return root.empty() ? fs::path() : root / dir / name;
}

std::vector<fs::path> RtfFiles() {
  std::vector<fs::path> files;
  const fs::path root = testsupport::CorpusDir();
  if (root.empty()) return files;
  for (const char* dir : {"word-pandoc", "rtf-rtfparserkit"}) {
    if (!fs::is_directory(root / dir)) continue;
    for (const auto& e : fs::directory_iterator(root / dir))
      if (e.path().extension() == ".rtf") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Loads a file and formats it at a text width; false when it did not load.
bool Layout(FormattedRoot& doc, const fs::path& file, int textWidth) {
  doc.SetTextWidth(textWidth);
  if (doc.ItemCount() == 0 && doc.LoadRTF(file.string()) != rtf_ec_OK) return false;
  doc.Format(false);
  return true;
}

TEST(FormatCorpus, EveryRtfFormatsAtTwoWidths) {
  const std::vector<fs::path> all = RtfFiles();
  if (all.empty()) GTEST_SKIP() << "no corpus";
  for (const fs::path& f : testsupport::CorpusRun(all, {"testSpecialChars.rtf", "testUnicode.rtf",
                                                         "testTextConversion.rtf"})) {
    const auto t0 = std::chrono::steady_clock::now();
    FormattedRoot doc;
    ASSERT_TRUE(Layout(doc, f, 624)) << f;
    const size_t wide = doc.Lines().size();
    const auto widest = [&doc] {
      int w = 0;
      for (const auto& line : doc.Lines()) {
        const TRVDrawLineInfo* last = doc.DrawItems[line.back()];
        // A table stays one line however narrow: its cells wrap inside it.
        if (line.size() == 1 && doc.GetItem(last->ItemNo)->StyleNo == rvsnTable) continue;
        w = std::max(w, last->Left + last->Width - doc.DrawItems[line.front()]->Left);
      }
      return w;
    };
    const int wideWidest = widest();
    ASSERT_TRUE(Layout(doc, f, 100)) << f;
    const auto lines = doc.Lines();
    // A table of fixed widths keeps the document as wide as itself, and the
    // text around it wraps no narrower; trailing spaces may hang past the
    // width by about one space.
    const bool overWide = wideWidest > std::max(100, doc.DocumentWidth) + 16;
    if (overWide) EXPECT_GT(lines.size(), wide) << f;
    else EXPECT_GE(lines.size(), wide) << f;
    // Every line holds draw items of real items, and every shown item has its first one.
    for (int i = 0; i < doc.DrawItems.Count(); ++i) {
      const TRVDrawLineInfo* d = doc.DrawItems[i];
      ASSERT_TRUE(d->ItemNo >= 0 && d->ItemNo < doc.ItemCount()) << f;
      if (i == 0 || doc.DrawItems[i - 1]->ItemNo != d->ItemNo) EXPECT_EQ(doc.GetItem(d->ItemNo)->DrawItemNo, i) << f;
    }
    for (int i = 0; i < doc.ItemCount(); ++i)
      if (!doc.IsItemHidden(i)) EXPECT_GE(doc.GetItem(i)->DrawItemNo, 0) << f << " item " << i;
    EXPECT_GE(doc.DocumentHeight, 10) << f;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), kSecondsPerFile) << f;
  }
}

TEST(FormatCorpus, LineBreakOfSpecialChars) {
  const fs::path f = Named("rtf-rtfparserkit", "testSpecialChars.rtf");
  if (f.empty() || !fs::exists(f)) GTEST_SKIP() << "no corpus";
  FormattedRoot doc;
  ASSERT_TRUE(Layout(doc, f, 624));
  int breaks = 0;
  for (int i = 1; i < doc.ItemCount(); ++i) {
    if (!doc.GetItem(i)->BR() || doc.IsItemHidden(i)) continue;
    const int d = doc.GetItem(i)->DrawItemNo;
    ASSERT_GE(d, 0);
    EXPECT_TRUE(doc.DrawItems[d]->FromNewLine);
    EXPECT_FALSE(doc.IsDrawItemParaStart(d));
    ++breaks;
  }
  EXPECT_GE(breaks, 1);
}

TEST(FormatCorpus, KhmerLineBreaksAtTheZeroWidthSpace) {
  const fs::path f = Named("rtf-rtfparserkit", "testUnicode.rtf");
  if (f.empty() || !fs::exists(f)) GTEST_SKIP() << "no corpus";
  FormattedRoot doc;
  ASSERT_TRUE(Layout(doc, f, 624));
  int item = -1;
  for (int i = 0; i < doc.ItemCount() && item < 0; ++i) {
    const std::u16string t = doc.GetItemTextW(i);
    if (doc.GetItem(i)->StyleNo >= 0 && std::count(t.begin(), t.end(), u'\u200B') == 3) item = i;
  }
  ASSERT_GE(item, 0);
  const std::u16string text = doc.GetItemTextW(item);
  const int d = doc.GetItem(item)->DrawItemNo;
  const int whole = doc.DrawItems[d]->Width;
  // The zero-width spaces measure nothing.
  const int style = doc.GetActualStyle(*doc.GetItem(item));
  doc.Sheet().ApplyStyle(doc.Canvas(), style, rvbdUnspecified, false, false, nullptr, false, false, false);
  EXPECT_EQ(doc.Sheet().GraphicInterface().TextSize(doc.Canvas(), u"\u200B\u200B\u200B", 3, true, false).cx, 0);
  // One pixel short of the whole line: it breaks after the last of them.
  doc.SetTextWidth(whole - 1);
  doc.Format(false);
  const int first = doc.GetItem(item)->DrawItemNo;
  ASSERT_LT(first + 1, doc.DrawItems.Count());
  const TRVDrawLineInfo* second = doc.DrawItems[first + 1];
  ASSERT_EQ(second->ItemNo, item);
  EXPECT_TRUE(second->FromNewLine);
  EXPECT_EQ(text[size_t(second->Offs - 2)], u'\u200B');
  EXPECT_EQ(text.find(u'\u200B') + 3, size_t(second->Offs - 1));
}

TEST(FormatCorpus, TextConversionWrapsWithinTheWidth) {
  const fs::path f = Named("rtf-rtfparserkit", "testTextConversion.rtf");
  if (f.empty() || !fs::exists(f)) GTEST_SKIP() << "no corpus";
  FormattedRoot doc;
  ASSERT_TRUE(Layout(doc, f, 624));
  int wrapped = 0;
  for (const auto& line : doc.Lines()) {
    const TRVDrawLineInfo* last = doc.DrawItems[line.back()];
    EXPECT_LE(last->Left + last->Width, 5 + 624);
    if (!doc.DrawItems[line.front()]->FromNewPara) ++wrapped;
  }
  EXPECT_GT(wrapped, 0);
}

}  // namespace
}  // namespace richtext
