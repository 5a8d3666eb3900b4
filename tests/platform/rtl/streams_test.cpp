#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

using namespace rtl;

TEST(MemoryStream, WritePastEndZeroFillsTheGap) {
  MemoryStream m;
  EXPECT_EQ(m.Seek(10, SeekOrigin::Beginning), 10);
  char x = 'x';
  m.WriteBuffer(&x, 1);
  EXPECT_EQ(m.Size(), 11);
  EXPECT_EQ(m.Bytes(), std::string(10, '\0') + "x");
  // Reading at or beyond the end transfers nothing; ReadBuffer insists.
  char buf[4];
  EXPECT_EQ(m.Read(buf, 4), 0);
  m.SetPosition(9);
  EXPECT_THROW(m.ReadBuffer(buf, 4), ReadError);
}

TEST(MemoryStream, WritesOverAndAtTheEndAndReserveKeepsTheSize) {
  MemoryStream m;
  m.WriteBytes("abcdef");
  m.Reserve(1000);
  EXPECT_EQ(m.Size(), 6);
  m.SetPosition(4);
  m.WriteBytes("XYZ");  // over the end: two bytes replaced, one added
  m.WriteBytes("12");   // at the end
  EXPECT_EQ(m.Bytes(), "abcdXYZ12");
  EXPECT_EQ(m.Position(), 9);
}

TEST(FileStream, MissingFileRaisesOpenErrorNamingThePath) {
  std::string path = (testsupport::TempDir() / "nope" / "missing.bin").string();
  try {
    FileStream f(path, fmOpenRead);
    FAIL() << "no exception";
  } catch (const FileOpenError& e) {
    EXPECT_NE(e.Message().find(FromUtf8(path)), std::u16string::npos) << e.what();
  }
  EXPECT_THROW(FileStream(path, fmCreate), FileCreateError);
  // A folder is not a file.
  EXPECT_THROW(FileStream(testsupport::TempDir().string(), fmOpenRead), FileOpenError);
}

TEST(FileStream, CreateWriteReopenAndCopy) {
  std::u16string path = FromUtf8((testsupport::TempDir() / "data €.bin").string());
  {
    FileStream f(path, fmCreate);
    f.WriteBytes("hello world");
    f.SetSize(5);
    EXPECT_EQ(f.Size(), 5);
  }
  FileStream f(path, fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(f.Size(), 5);
  f.SetPosition(3);
  MemoryStream m;
  EXPECT_EQ(m.CopyFrom(f, 0), 5);  // 0 copies the whole source from its start
  EXPECT_EQ(m.Bytes(), "hello");
  f.SetPosition(1);
  m.Clear();
  m.CopyFrom(f, 2);
  EXPECT_EQ(m.Bytes(), "el");
  EXPECT_THROW(m.CopyFrom(f, 10), ReadError);
}

// Reads and writes go where the last seek put them, whatever else seeks
// in between; a seek before the start is refused and changes nothing.
TEST(FileStream, PositionFollowsSeeksReadsAndWrites) {
  const std::string path = (testsupport::TempDir() / "pos.bin").string();
  FileStream f(path, fmCreate);
  f.WriteBytes("0123456789");
  EXPECT_EQ(f.Position(), 10);
  EXPECT_EQ(f.Seek(-3, SeekOrigin::Current), 7);
  char buf[8] = {};
  EXPECT_EQ(f.Read(buf, 8), 3);
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_EQ(f.Seek(-1, SeekOrigin::Beginning), -1);
  EXPECT_EQ(f.Position(), 10);
  EXPECT_EQ(f.Seek(-4, SeekOrigin::End), 6);
  EXPECT_EQ(f.Size(), 10);  // asking the size leaves the position
  EXPECT_EQ(f.Position(), 6);
  f.WriteBytes("ab");
  // Past the end a write leaves a gap of zeros; a read there finds nothing.
  EXPECT_EQ(f.Seek(12, SeekOrigin::Beginning), 12);
  EXPECT_EQ(f.Read(buf, 1), 0);
  f.WriteBytes("z");
  f.SetSize(20);
  EXPECT_EQ(f.Position(), 13);
  f.SetSize(4);
  EXPECT_EQ(f.Position(), 4);
  f.SetPosition(0);
  MemoryStream m;
  m.CopyFrom(f, 0);
  EXPECT_EQ(m.Bytes(), "0123");

  FileStream g(path, fmOpenRead);
  f.SetPosition(2);
  f.WriteBytes("XY");
  EXPECT_EQ(g.Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "01XY");
  // A pipe cannot seek and reads in order.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "pq", 2), 2);
  close(fds[1]);
  FileStream p("/proc/self/fd/" + std::to_string(fds[0]), fmOpenRead);
  close(fds[0]);
  EXPECT_EQ(p.Read(buf, 1), 1);
  EXPECT_EQ(p.Read(buf + 1, 4), 1);
  EXPECT_EQ(std::string(buf, 2), "pq");
  EXPECT_EQ(p.Seek(0, SeekOrigin::Beginning), -1);
}
