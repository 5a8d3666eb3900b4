#include "pdf/core/stream_adapter.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/exceptions.h"

namespace {

using pdf::TgtStreamAdapter;

// Records the size of each write and accepts at most `limit` bytes of one.
struct Target : rtl::MemoryStream {
  std::vector<int64_t> writes;
  int64_t limit = INT64_MAX;
  bool raise = false;
  int64_t Write(const void* buffer, int64_t count) override {
    if (raise) throw rtl::WriteError(u"refused");
    writes.push_back(count);
    return rtl::MemoryStream::Write(buffer, std::min(count, limit));
  }
};

TEST(StreamAdapter, CopyToCopiesInBoundedPieces) {
  const struct {
    int64_t size, cb, read;
    std::vector<int64_t> writes;
  } cases[] = {
      {10, 0, 0, {}},
      {10, -5, 0, {}},
      {10, 100, 10, {10}},
      {3000000, 3000000, 3000000, {1048576, 1048576, 902848}},
      {3000000, 1500000, 1500000, {1048576, 451424}},
  };
  for (const auto& c : cases) {
    rtl::MemoryStream source(std::string(static_cast<size_t>(c.size), 'q'));
    Target target;
    int64_t read = -1, written = -1;
    EXPECT_EQ(TgtStreamAdapter(source).CopyTo(target, c.cb, &read, &written), pdf::S_OK) << c.cb;
    EXPECT_EQ(read, c.read) << c.cb;
    EXPECT_EQ(written, c.read) << c.cb;
    EXPECT_EQ(target.writes, c.writes) << c.cb;
    EXPECT_EQ(target.Size(), c.read);
  }
}

TEST(StreamAdapter, FailuresAreResultsWithTheCounts) {
  rtl::MemoryStream source(std::string(2000000, 'q'));
  Target shortTarget;
  shortTarget.limit = 1000;
  int64_t read = 0, written = 0;
  EXPECT_EQ(TgtStreamAdapter(source).CopyTo(shortTarget, 2000000, &read, &written), pdf::E_FAIL);
  EXPECT_EQ(read, 1048576);
  EXPECT_EQ(written, 1000);
  EXPECT_EQ(pdf::E_FAIL, static_cast<int32_t>(0x80004005u));

  source.SetPosition(0);
  Target refusing;
  refusing.raise = true;
  EXPECT_EQ(TgtStreamAdapter(source).CopyTo(refusing, 10, &read, &written), pdf::E_UNEXPECTED);
  EXPECT_EQ(read, 10);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(TgtStreamAdapter(source).CopyTo(refusing, 10, nullptr, nullptr), pdf::E_UNEXPECTED);
}

}  // namespace
