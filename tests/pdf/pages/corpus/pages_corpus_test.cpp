#include <gtest/gtest.h>
TEST(PagesCorpus, Placeholder) {}
