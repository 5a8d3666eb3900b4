#include <gtest/gtest.h>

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
