#include "pdf/core/streams.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "pdf/core/exceptions.h"
#include "tests/support/test_support.h"

namespace {

using pdf::TgtFileStream;
using pdf::TgtMemoryStream;
using pdf::TgtStream;
using pdf::TgtStreamRef;

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

std::string ReadAllChars(TgtStream& s) {
  std::string out;
  for (int c = s.GetChar(); c >= 0; c = s.GetChar()) out += static_cast<char>(c);
  return out;
}

// Counts the reads that reach the platform stream.
struct CountingStream : rtl::MemoryStream {
  using rtl::MemoryStream::MemoryStream;
  int reads = 0;
  int64_t Read(void* buffer, int64_t count) override {
    ++reads;
    return rtl::MemoryStream::Read(buffer, count);
  }
};

TEST(ByteStreams, LimitedFileStreamStopsAtItsRange) {
  const std::string data = Pattern(5000);
  rtl::MemoryStream platform(data);
  TgtFileStream s(platform, 1000, 10, true);
  std::string got;
  for (int i = 0; i < 4; ++i) got += static_cast<char>(s.GetChar());
  EXPECT_EQ(s.GetPosition(), 1004);
  got += ReadAllChars(s);
  EXPECT_EQ(got, data.substr(1000, 10));
  EXPECT_EQ(s.GetChar(), -1);
  EXPECT_EQ(s.LookChar(), -1);
  EXPECT_EQ(s.GetSize(), 5000);  // the platform stream's size

  // A range that ends 3 bytes into the second window.
  TgtFileStream t(platform, 100, 259, true);
  EXPECT_EQ(ReadAllChars(t), data.substr(100, 259));

  // Unlimited: to the end of the platform stream, across many windows and
  // cache blocks.
  TgtFileStream all(platform, 0, 0, false);
  EXPECT_EQ(ReadAllChars(all), data);
  EXPECT_EQ(all.GetPosition(), 5000);
}

TEST(ByteStreams, PositionsAreAbsoluteAndExactAtWindowEdges) {
  const std::string data = Pattern(3000);
  rtl::MemoryStream platform(data);
  TgtFileStream s(platform, 0, 0, false);
  // Every position, looked at before it is consumed, including each window's
  // first byte.
  for (int64_t i = 0; i < 600; ++i) {
    ASSERT_EQ(s.LookChar(), static_cast<uint8_t>(data[static_cast<size_t>(i)])) << i;
    ASSERT_EQ(s.GetPosition(), i) << i;
    ASSERT_EQ(s.GetChar(), static_cast<uint8_t>(data[static_cast<size_t>(i)])) << i;
  }
  s.SetPosition(500, rtl::SeekOrigin::Beginning);
  EXPECT_EQ(s.GetChar(), static_cast<uint8_t>(data[500]));
  EXPECT_EQ(s.GetPosition(), 501);
  s.SetPosition(3, rtl::SeekOrigin::Current);  // from the reading position, not the window's end
  EXPECT_EQ(s.GetChar(), static_cast<uint8_t>(data[504]));
  s.SetPosition(-10, rtl::SeekOrigin::End);
  EXPECT_EQ(s.GetPosition(), 2990);
  EXPECT_EQ(s.GetChar(), static_cast<uint8_t>(data[2990]));

  s.Reset();
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_EQ(s.GetChar(), static_cast<uint8_t>(data[0]));
  s.MoveStart(2000);
  EXPECT_EQ(s.GetStart(), 2000);
  EXPECT_EQ(s.GetChar(), static_cast<uint8_t>(data[2000]));
}

TEST(ByteStreams, SubStreamsKeepTheirOwnWindowsAndShareOneCache) {
  const std::string data = Pattern(300000);
  CountingStream platform(data);
  TgtFileStream file(platform, 0, 0, false);
  TgtStreamRef a(file.MakeSubStream(70000, 1000, true));
  TgtStreamRef b(file.MakeSubStream(70500, 100, true));
  EXPECT_EQ(a->GetChar(), static_cast<uint8_t>(data[70000]));
  EXPECT_EQ(ReadAllChars(*b), data.substr(70500, 100));
  EXPECT_EQ(a->GetPosition(), 70001);
  std::string rest(999, '\0');
  EXPECT_EQ(a->Read(rest, 999), 999u);
  EXPECT_EQ(rest, data.substr(70001, 999));
  // One 64 KiB block served both sub-streams' windows.
  EXPECT_EQ(platform.reads, 1);

  // The byte-by-byte reader of a whole file reads each block once.
  platform.reads = 0;
  TgtFileStream whole(platform, 0, 0, false);
  EXPECT_EQ(ReadAllChars(whole), data);
  EXPECT_LE(platform.reads, 6);
}

// The read cache is one for the process: many files open at once (a merge
// of many small ones) hold at most its 1 MiB of blocks together, threads
// reading their own files at once each get their own bytes, and the last
// stream closed takes every block with it.
TEST(ByteStreams, OpenFileStreamsShareOneBoundedReadCache) {
  constexpr int64_t kBudget = 16 << 16;
  struct Source {
    std::string data;
    std::unique_ptr<CountingStream> platform;
    std::unique_ptr<TgtFileStream> stream;
  };
  std::vector<Source> sources(40);
  for (size_t i = 0; i < sources.size(); ++i) {
    Source& s = sources[i];
    s.data = Pattern(70000 + i * 1000);
    s.data[0] = static_cast<char>(i);
    s.platform = std::make_unique<CountingStream>(s.data);
    s.stream = std::make_unique<TgtFileStream>(*s.platform, 0, 0, false);
  }
  for (Source& s : sources) {
    ASSERT_EQ(ReadAllChars(*s.stream), s.data);
    EXPECT_LE(TgtFileStream::CachedBytes(), kBudget);
  }
  // Read again, also at once from four threads: blocks let go of before are
  // read again, and a block dropped under one reader stays whole for it.
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (size_t i = static_cast<size_t>(t); i < sources.size(); i += 4) {
        Source& s = sources[i];
        s.stream->Reset();
        std::string got(s.data.size(), '\0');
        if (s.stream->Read(reinterpret_cast<uint8_t*>(got.data()), static_cast<uint32_t>(got.size())) != got.size() ||
            got != s.data)
          ++wrong[static_cast<size_t>(t)];
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
  EXPECT_LE(TgtFileStream::CachedBytes(), kBudget);
  sources.clear();
  EXPECT_EQ(TgtFileStream::CachedBytes(), 0);
}

TEST(ByteStreams, FileStreamBuffersWritesAndCountsThem) {
  const auto path = testsupport::MakeTempDir() / "out.bin";
  {
    rtl::FileStream file(path.string(), rtl::fmCreate);
    TgtFileStream s(file, 0, 0, false);
    EXPECT_EQ(s.GetPosition(), 0);
    for (int i = 0; i < 100000; ++i) s.Write(static_cast<uint8_t>(i & 0xFF));
    EXPECT_EQ(s.GetPosition(), 100000);
    s.Write(std::string_view("tail"));
    EXPECT_EQ(s.GetPosition(), 100004);
    EXPECT_EQ(s.GetSize(), 100004);  // flushed before the size is asked
    // Overwrite a few bytes, then read back what was written.
    s.SetPosition(10, rtl::SeekOrigin::Beginning);
    s.Write(std::string_view("XY"));
    EXPECT_EQ(s.GetPosition(), 12);
    s.SetPosition(9, rtl::SeekOrigin::Beginning);
    EXPECT_EQ(s.GetChar(), 9);
    EXPECT_EQ(s.GetChar(), 'X');
    EXPECT_EQ(s.GetChar(), 'Y');
    s.SetPosition(100000, rtl::SeekOrigin::Beginning);
    s.Write(std::string_view("TAIL"));
    s.Close();
  }
  const std::string bytes = testsupport::ReadFile(path);
  ASSERT_EQ(bytes.size(), 100004u);
  EXPECT_EQ(bytes.substr(8, 5), std::string("\x08\x09XY\x0C", 5));
  EXPECT_EQ(bytes.substr(100000), "TAIL");
}

TEST(ByteStreams, MemoryStreamFollowsItsPlatformPosition) {
  auto* mem = new rtl::MemoryStream(std::string("0123456789"));
  TgtStreamRef s(new TgtMemoryStream(mem, 2, 5, true, true));
  EXPECT_EQ(s->GetPosition(), 2);
  EXPECT_EQ(s->LookChar(), '2');
  EXPECT_EQ(s->GetChar(), '2');
  EXPECT_EQ(ReadAllChars(*s), "3456");
  EXPECT_EQ(s->GetSize(), 10);

  // Reset then Close leaves the platform at the start; Close alone leaves it.
  s->Reset();
  s->GetChar();
  s->Close();
  EXPECT_EQ(mem->Position(), 2);
  s->GetChar();
  s->Close();
  EXPECT_EQ(mem->Position(), 3);

  // A sub-stream of an owning stream keeps the platform stream alive.
  TgtStreamRef sub(static_cast<TgtMemoryStream&>(*s).MakeSubStream(7, 2, true));
  s.reset();
  EXPECT_EQ(ReadAllChars(*sub), "78");

  rtl::MemoryStream target;
  TgtMemoryStream w(&target, false);
  EXPECT_EQ(w.Write(std::string_view("ab")), 2u);
  EXPECT_EQ(w.Write(static_cast<uint8_t>('c')), 1u);
  EXPECT_EQ(target.Bytes(), "abc");
}

TEST(ByteStreams, ReadLineEndsAtLineFeeds) {
  const struct {
    std::string data;
    std::string line;
    int next;
  } cases[] = {
      {"ab\r\ncd", "ab", '\n'},
      {"ab\rcd\n", "ab\rcd", -1},
      {"ab\nc", "ab", 'c'},
      {"abcdef", "abc", 'd'},  // Count 3
      {"", "", -1},
  };
  for (const auto& c : cases) {
    rtl::MemoryStream platform(c.data);
    TgtMemoryStream s(&platform, false);
    uint8_t buffer[8] = {};
    const uint32_t n = s.ReadLine(buffer, 3 + (c.data == "abcdef" ? 0 : 5));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), n), c.line) << c.data;
    EXPECT_EQ(s.LookChar(), c.next) << c.data;
  }
}

TEST(ByteStreams, BlockReadsAndCopies) {
  const std::string data = Pattern(1000);
  rtl::MemoryStream platform(data);
  TgtFileStream source(platform, 0, 0, false);

  std::string small(3, 'x');
  EXPECT_THROW(source.Read(small, 4), pdf::ExInvalidBuffer);
  std::string padded(6, 'x');
  source.SetPosition(998, rtl::SeekOrigin::Beginning);
  EXPECT_EQ(source.Read(padded, 5), 2u);
  EXPECT_EQ(padded, data.substr(998, 2) + std::string(3, '\0') + "x");

  // The count only sizes the first buffer: everything is copied.
  source.Reset();
  rtl::MemoryStream target;
  TgtMemoryStream out(&target, false);
  EXPECT_EQ(out.CopyFrom(source, 10), 1000u);
  EXPECT_EQ(target.Bytes(), data);

  source.Reset();
  rtl::MemoryStream target2;
  TgtMemoryStream out2(&target2, false);
  EXPECT_EQ(source.Read(out2, 300), 300u);
  EXPECT_EQ(target2.Bytes(), data.substr(0, 300));
}

TEST(ByteStreams, ReferenceCountFreesOnTheLastRelease) {
  struct Probe : TgtMemoryStream {
    bool* gone;
    Probe(rtl::MemoryStream* m, bool* g) : TgtMemoryStream(m, false), gone(g) {}
    ~Probe() override { *gone = true; }
  };
  rtl::MemoryStream platform;
  bool gone = false;
  TgtStreamRef first(new Probe(&platform, &gone));
  EXPECT_EQ(first->RefCount(), 1);
  TgtStreamRef second = first;
  TgtStreamRef third = TgtStreamRef::Share(first.get());
  EXPECT_EQ(first->RefCount(), 3);
  first.reset();
  second.reset();
  EXPECT_FALSE(gone);
  third.reset();
  EXPECT_TRUE(gone);
}

}  // namespace
