#include <gtest/gtest.h>
TEST(FilterCorpus, Placeholder) { GTEST_SKIP(); }
