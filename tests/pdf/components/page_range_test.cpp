#include "pdf/components/page_range.h"

#include <gtest/gtest.h>

#include "pdf/components/errors.h"
#include "platform/rtl/unicode.h"

namespace {

using pdf::TgtPageNumbers;

TEST(PageRange, ExpandsItemsInOrderKeepingDuplicates) {
  const struct {
    const char16_t* text;
    int32_t count;
    TgtPageNumbers pages;
  } cases[] = {
      {u"", 5, {1, 2, 3, 4, 5}},
      {u"-", 3, {1, 2, 3}},
      {u"3-", 5, {3, 4, 5}},
      {u"-2", 5, {1, 2}},
      {u"8 - 12", 12, {8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12}},
      {u"1, 2 ,3", 3, {1, 2, 3}},
      {u"1 2", 3, {1, 2}},
      {u"\"2 - 4\"", 5, {2, 3, 4}},
      {u"3,1-2,3", 3, {3, 1, 2, 3}},
      {u"2,2", 3, {2, 2}},
      {u"$A,0x3", 10, {10, 3}},
      {u"  +4", 5, {4}},
  };
  for (const auto& c : cases) {
    TgtPageNumbers pages{99};
    pdf::ParsePageRange(c.text, c.count, pages);
    EXPECT_EQ(pages, c.pages) << rtl::ToUtf8(c.text);
  }
}

TEST(PageRange, RejectsBadItemsNamingTheOffender) {
  const struct {
    const char16_t* text;
    int32_t count;
    const char16_t* message;
  } cases[] = {
      {u"", 0, u"Invalid page range (1-0)"},
      {u"5-3", 5, u"Invalid page range (5-3)"},
      {u"0-2", 5, u"Invalid page range (0-2)"},
      {u"2-9", 5, u"Invalid page range (2-9)"},
      {u"0", 5, u"Invalid page number (0)"},
      {u"7", 5, u"Invalid page number (7)"},
      {u"1,a", 5, u"Invalid page range (a)"},
      {u"1,2,", 5, u"Invalid page range ()"},
      {u"1,,3", 5, u"Invalid page range ()"},
      {u"1-2-3", 5, u"Invalid page range (1-2-3)"},
      {u"2-x", 5, u"Invalid page range (2-x)"},
      {u"99999999999", 5, u"Invalid page range (99999999999)"},
      {u"\"1,x\"", 5, u"Invalid page range (1,x)"},
  };
  for (const auto& c : cases) {
    TgtPageNumbers pages{42};
    try {
      pdf::ParsePageRange(c.text, c.count, pages);
      ADD_FAILURE() << "no error for " << rtl::ToUtf8(c.text);
    } catch (const pdf::EInvalidPageError& e) {
      EXPECT_EQ(e.Message(), c.message) << rtl::ToUtf8(c.text);
    }
    // Nothing is returned on error.
    EXPECT_EQ(pages, TgtPageNumbers{42}) << rtl::ToUtf8(c.text);
  }
}

}  // namespace
