// The paragraph of each item when hidden items start or end paragraphs,
// asked item by item forward as painting does: remembering the last start
// found gives the same answers as walking back each time.
#include <gtest/gtest.h>

#include <vector>

#include "tests/richtext/format/formatted_root.h"

namespace richtext {
namespace {

TEST(VisibleParagraphs, RememberedStartsMatchWalkingBack) {
  test::FormattedRoot doc;
  TFontInfo& hidden = doc.Sheet().TextStyles().Add();
  hidden.Options |= rvteoHidden;
  const int h = doc.Sheet().TextStyles().Count() - 1;
  // Paragraphs: a | b c | (hidden start) d e | f (hidden) g | hidden alone | h
  struct Item {
    const char16_t* text;
    int style, para;
  } items[] = {{u"a", 0, 0},  {u"b", 0, 0},  {u"c", 0, -1}, {u"x", h, 0},  {u"d", 0, -1}, {u"e", 0, -1},
               {u"f", 0, 0},  {u"y", h, -1}, {u"g", 0, -1}, {u"z", h, 0},  {u"i", 0, 0}};
  for (const Item& i : items) doc.AddNL(i.text, i.style, i.para);
  std::vector<int> walked;
  for (int i = 0; i < doc.ItemCount(); ++i) walked.push_back(doc.FindVisibleParaStart(i));
  std::vector<int> remembered;
  {
    TCustomRVFormattedData::VisibleParaMemo memo(doc);
    for (int i = 0; i < doc.ItemCount(); ++i) remembered.push_back(doc.FindVisibleParaStart(i));
    // Asked again out of order, the answers stay the same.
    for (int i = doc.ItemCount() - 1; i >= 0; i -= 3) EXPECT_EQ(doc.FindVisibleParaStart(i), walked[size_t(i)]) << i;
  }
  EXPECT_EQ(remembered, walked);
  EXPECT_EQ(walked[2], 1);
  EXPECT_EQ(walked[8], 6);
}

}  // namespace
}  // namespace richtext
