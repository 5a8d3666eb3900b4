#include <gtest/gtest.h>

#include "html/viewer.h"

namespace {

TEST(Viewer, Smoke) {
  html::RARIDAzuvav viewer;
  viewer.LoadTextFromString(u"hello");
  EXPECT_GT(viewer.FullDisplaySize(500).cy, 0);
}

}  // namespace
