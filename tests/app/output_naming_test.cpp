#include "app/output_naming.h"

#include <gtest/gtest.h>

#include "pdf/components/errors.h"
#include "platform/rtl/unicode.h"

namespace {

TEST(PageRangeTexts, BlanksGoAndRangesAreTestedPageByPage) {
  EXPECT_EQ(app::NormalizePageRange(u" 1, 3 - 5 ,7- "), u"1,3-5,7-");
  const struct {
    const char16_t* range;
    int count;
    int number;
    bool in;
  } cases[] = {
      {u"", 4, 4, true},      {u"", 4, 5, false},      {u"2,4-", 6, 5, true},
      {u"2,4-", 6, 3, false}, {u"-2", 6, 1, true},     {u"3", 6, 3, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::PageInRange(c.count, c.number, c.range), c.in) << rtl::ToUtf8(c.range) << " " << c.number;
  }
  EXPECT_THROW(app::PageInRange(3, 1, u"1,9"), pdf::EInvalidPageError);
}

}  // namespace
