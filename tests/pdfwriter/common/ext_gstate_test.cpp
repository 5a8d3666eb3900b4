#include "pdfwriter/common/ext_gstate.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <vector>

#include "pdfwriter/common/object_writer.h"
#include "platform/rtl/streams.h"

using namespace pdfwriter;

TEST(ExtGState, OpacityObjectAndTagWhateverTheLocale) {
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  const bool comma = std::setlocale(LC_ALL, "") != nullptr;
  rtl::MemoryStream out;
  ObjectWriter w(out);
  std::vector<TgtPDGState> states;
  EXPECT_EQ(AddOpacityState(w, states, 50, [] { return 2147483646; }), "/GS2147483646 gs");
  std::setlocale(LC_ALL, "C");
  unsetenv("LC_ALL");
  EXPECT_TRUE(comma) << "the de_DE.UTF-8 locale is missing (scripts/setup generates it)";
  EXPECT_EQ(out.Bytes(), "6 0 obj\r\n<<\r\n/Type\r\n/ExtGState\r\n/ca 0.5\r\n/CA 0.5\r\n>>\r\nendobj\r\n");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].ObjNo, 6);
  EXPECT_EQ(states[0].Tag, "/GS2147483646");
}

TEST(ExtGState, CollidingTagIsDrawnAgain) {
  rtl::MemoryStream out;
  ObjectWriter w(out);
  std::vector<TgtPDGState> states;
  std::vector<int32_t> draws = {7, 7, 7, 9};
  size_t next = 0;
  const RandomSource random = [&] { return draws[next++]; };
  EXPECT_EQ(AddOpacityState(w, states, 100, random), "/GS7 gs");
  EXPECT_EQ(AddOpacityState(w, states, 25, random), "/GS9 gs");
  EXPECT_EQ(next, 4u);
  EXPECT_NE(out.Bytes().find("/ca 1\r\n/CA 1\r\n"), std::string::npos);
  EXPECT_NE(out.Bytes().find("/ca 0.25\r\n/CA 0.25\r\n"), std::string::npos);
  EXPECT_EQ(ExtGStateResourceEntry(states), "/ExtGState <</GS7 6 0 R/GS9 7 0 R>>");
  EXPECT_EQ(ExtGStateResourceEntry({}), "");

  // The default generator gives distinct tags too.
  for (int i = 0; i < 20; ++i) AddOpacityState(w, states, 10);
  for (size_t i = 0; i < states.size(); ++i)
    for (size_t j = i + 1; j < states.size(); ++j) EXPECT_NE(states[i].Tag, states[j].Tag);
}
