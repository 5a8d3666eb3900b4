// Break positions in UTF-16 text: the backward and forward searches, spot
// values of the class map, and the pair table against its rows as written
// down independently here.
#include <gtest/gtest.h>

#include <string>

#include "richtext/format/line_breaks.h"

namespace richtext {
namespace {

TEST(LineBreaks, BackwardSearch) {
  struct Case {
    std::u16string text;
    int index;
    bool isLast, skipSpaces;
    int want;
  };
  for (const Case& c : {
           Case{u"ab cd", 4, false, false, 2},    // the blank after b
           Case{u"ab", 1, false, false, -1},      // no break inside a word
           Case{u"ab  cd", 5, false, false, 3},   // the last of two blanks
           Case{u"ab-cd", 4, false, false, 2},    // after the hyphen, which stays
           Case{u"(ab", 2, false, false, -1},     // never after an opening bracket
           Case{u"ab cd ", 5, true, false, 2},    // a last blank steps back first
           Case{u"ab cd   ", 7, false, true, 2},  // trailing blanks skipped
           Case{u"a\u200Bb", 2, false, false, 1}, // after a zero-width space
           Case{u"\u4E00\u4E8C", 1, false, false, 0},  // between ideographs
           Case{u"12.5", 3, false, false, -1},    // inside a number
       }) {
    EXPECT_EQ(FindLineBreakBefore(c.text, c.index, c.isLast, c.skipSpaces), c.want)
        << std::string(c.text.begin(), c.text.end()) << " @" << c.index;
  }
}

TEST(LineBreaks, ForwardSearch) {
  struct Case {
    std::u16string text;
    char16_t prev;
    bool prevBlank;
    int want;
    char16_t last;
  };
  for (const Case& c : {
           Case{u"abc def", 0, false, 3, u'c'},   // before "def", blanks not counted
           Case{u"abc", 0, false, 3, u'c'},       // none: the whole text
           Case{u"abc  ", 0, false, 3, u'c'},     // none: without trailing blanks
           Case{u"def", u'x', true, -1, 0},       // a blank before the text breaks at its start
           Case{u"def", u'x', false, 3, u'f'},    // glued to the preceding character
           Case{u"   ", 0, false, 0, u' '},        // all blanks
           Case{u"\u17D2\u200B\u1780", 0, false, 2, u'\u200B'},  // after a zero-width space
       }) {
    char16_t last = 0;
    EXPECT_EQ(FindFirstLineBreak(c.text, c.prev, c.prevBlank, last), c.want)
        << std::string(c.text.begin(), c.text.end());
    if (c.want >= 0) EXPECT_EQ(last, c.last) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(LineBreaks, ClassesOfUnits) {
  struct Case {
    char16_t c;
    int cls;
  };
  for (const Case& c : {Case{u'(', 0}, Case{u'[', 0}, Case{u')', 2}, Case{u'}', 2}, Case{u'"', 3}, Case{0x00AB, 3},
                        Case{0x201C, 3}, Case{0x201E, 1}, Case{u'$', 4}, Case{0x00A0, 4}, Case{u'?', 6}, Case{u'/', 7},
                        Case{u'+', 9}, Case{u'%', 10}, Case{u'0', 11}, Case{u'9', 11}, Case{0x0665, 11},
                        Case{u'a', 12}, Case{u' ', 12}, Case{0x05D0, 12}, Case{u',', 13}, Case{u'.', 13},
                        Case{0x3042, 14}, Case{0x4E00, 14}, Case{0x9FA5, 14}, Case{0x9FA6, 12}, Case{0xAC00, 14},
                        Case{0x3041, 5}, Case{0x2026, 15}, Case{u'-', 16}, Case{0x00AD, 17}, Case{u'\t', 17},
                        Case{0x2014, 19}, Case{0x200B, 20}, Case{0x0300, 21}, Case{0x200D, 21}, Case{0xFFFB, 21},
                        Case{0xFFFF, 12}, Case{0x0000, 21}}) {
    EXPECT_EQ(GetLineBreakClass(c.c), c.cls) << std::hex << int(c.c);
  }
}

// The pair table once more, typed from the table of classes: a slip in
// either copy shows here.
TEST(LineBreaks, PairTableRows) {
  const char* rows[22] = {
      "2222222222222222222221", "2222222222222222222221", "0021122220100200110021", "2221112221111111111121",
      "1121112221111111111121", "0021112220000000110021", "0021112220000000110021", "0021112220010000110021",
      "0021112220010000110021", "1121112220011110110021", "0021112220000000110021", "1021112220111101110021",
      "1021112220011101110021", "0021112220011201110021", "0021112220100001110021", "0021112220000001110021",
      "0021112220000000110021", "0021112220000000110021", "1121112221111111111121", "0021112220000000110221",
      "0000000000000000000021", "0021112220011101110021"};
  for (int r = 0; r < 22; ++r)
    for (int c = 0; c < 22; ++c) EXPECT_EQ(LineBreakPairEntry(r, c), rows[r][c] - '0') << r << "," << c;
  EXPECT_EQ(LineBreakPairEntry(-1, 0), 2);
  EXPECT_EQ(LineBreakPairEntry(0, 22), 2);
}

}  // namespace
}  // namespace richtext
