#include "pdf/core/pd_stream.h"

#include <gtest/gtest.h>

#include "pdf/core/exceptions.h"

namespace {

using namespace pdf;

TgtStreamRef MemoryData(const std::string& bytes) {
  return TgtStreamRef(new TgtMemoryStream(new rtl::MemoryStream(bytes), true));
}

std::unique_ptr<TgtPDDictionary> Dict(std::initializer_list<const char*> keys) {
  auto d = std::make_unique<TgtPDDictionary>(nullptr);
  for (const char* k : keys) d->Add(k, std::make_unique<TgtPDInteger>(1));
  return d;
}

std::string ReadAll(TgtPDStream& s) {
  std::string out;
  for (int c = s.GetChar(); c >= 0; c = s.GetChar()) out += static_cast<char>(c);
  return out;
}

TEST(PdfStream, ClonesShareTheDataAndOwnTheirDictionary) {
  for (bool sourceFirst : {true, false}) {
    auto source = std::make_unique<TgtPDStream>(MemoryData("data"), Dict({"Length", "Filter", "A"}), 6, 0);
    TgtStream* data = source->GetStream();
    auto clone = source->Clone();
    auto& c = static_cast<TgtPDStream&>(*clone);
    EXPECT_EQ(c.GetStream(), data);
    EXPECT_EQ(data->RefCount(), 2);
    ASSERT_NE(c.GetDict(), source->GetDict());
    EXPECT_EQ(c.GetDict()->GetKey(0), "Length");  // entries in the same order
    EXPECT_EQ(c.GetObjNumber(), 6);
    // Freed in either order, each holder releases once.
    if (sourceFirst) source.reset(); else clone.reset();
    TgtPDStream& left = sourceFirst ? static_cast<TgtPDStream&>(*clone) : *source;
    EXPECT_EQ(left.GetStream()->RefCount(), 1);
    left.Reset();
    EXPECT_EQ(ReadAll(left), "data");
  }
}

TEST(PdfStream, SetDictAndAssignLeaveOneOwnerEach) {
  TgtPDStream s(MemoryData("xyz"), Dict({"A"}));
  auto old = s.SetDict(Dict({"B", "C"}));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->GetKey(0), "A");
  EXPECT_EQ(s.GetDict()->GetLength(), 2);
  EXPECT_EQ(s.SetDict(nullptr)->GetLength(), 2);
  EXPECT_FALSE(s.Isof("Page"));

  TgtPDBaseDoc* doc = nullptr;
  TgtPDStream target(doc);
  TgtPDStream source(MemoryData("abc"), Dict({"Type"}), 3, 0);
  source.GetDict()->SetKeyValue("Type", std::make_unique<TgtPDName>("XObject"));
  target.Assign(source);
  EXPECT_EQ(target.GetObjNumber(), 3);
  EXPECT_EQ(target.GetStream(), source.GetStream()->GetBaseStream());
  EXPECT_EQ(source.GetStream()->RefCount(), 2);
  EXPECT_TRUE(target.Isof("XObject"));
  EXPECT_NE(target.GetDict(), source.GetDict());
}

TEST(PdfStream, ForwardsToItsDataStream) {
  rtl::MemoryStream platform(std::string("line one\r\nline two\nrest"));
  TgtPDStream s(TgtStreamRef(new TgtMemoryStream(&platform, false)), Dict({}));
  EXPECT_EQ(s.ReadLine(12), std::string("line one\0\0\0\0", 12));
  EXPECT_EQ(s.GetChar(), '\n');
  EXPECT_EQ(s.ReadLine(4), "line");
  EXPECT_EQ(s.GetPosition(), 14);
  s.SetPosition(-4, rtl::SeekOrigin::End);
  EXPECT_EQ(s.LookChar(), 'r');

  // A sub-stream object over a range of the same bytes.
  auto sub = s.MakeSubStream(5, 3, true, Dict({"Length"}));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetStart(), 5);
  EXPECT_EQ(ReadAll(*sub), "one");
  sub->MoveStart(5);
  EXPECT_EQ(sub->GetChar(), 'l');
  s.Write(std::string_view("!"));

  // No data stream: reads end at once, Reset is an error.
  TgtPDStream empty(static_cast<TgtPDBaseDoc*>(nullptr));
  EXPECT_EQ(empty.GetChar(), -1);
  EXPECT_EQ(empty.MakeSubStream(0, 1, true, Dict({})), nullptr);
  EXPECT_EQ(empty.GetStart(), 0);
  EXPECT_THROW(empty.Reset(), ExInvalidStream);
}

TEST(PdfStream, ResetFailuresBecomeInvalidStream) {
  struct Failing : TgtMemoryStream {
    using TgtMemoryStream::TgtMemoryStream;
    void Reset() override { throw rtl::ReadError(u"disk gone"); }
  };
  rtl::MemoryStream platform;
  TgtPDStream s(TgtStreamRef(new Failing(&platform, false)), nullptr);
  try {
    s.Reset();
    ADD_FAILURE();
  } catch (const ExInvalidStream& e) {
    EXPECT_EQ(e.Message(), u"Invalid Stream");
  }
}

TEST(PdfImageStream, RowsOfSamples) {
  const struct {
    int width, comps, bits;
    std::string data;
    std::vector<uint8_t> row;
    int64_t bytesRead;
  } cases[] = {
      {10, 1, 1, "\xA5\xC0", {1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0}, 2},
      {10, 3, 4, std::string(15, '\x1F'), {}, 15},
      {3, 1, 2, "\xE4", {3, 2, 1}, 1},
      {2, 1, 8, "\x07\xF0", {7, 240}, 2},
      {2, 1, 16, "\x12\x34\xAB\xCD", {0x12, 0xAB}, 4},
      {9, 1, 1, "", std::vector<uint8_t>(16, 1), 0},  // past the end: the bits of -1
  };
  for (const auto& c : cases) {
    rtl::MemoryStream platform(c.data);
    TgtMemoryStream data(&platform, false);
    TgtPDImageStream image(&data, c.width, c.comps, c.bits);
    const std::vector<uint8_t>& row = image.GetLine();
    if (c.bits == 4) {
      ASSERT_EQ(row.size(), 30u);
      EXPECT_EQ(row[0], 1);
      EXPECT_EQ(row[1], 15);
    } else {
      EXPECT_EQ(row, c.row) << c.width << "x" << c.bits;
    }
    EXPECT_EQ(data.GetPosition(), c.bytesRead) << c.width << "x" << c.bits;
  }
}

TEST(PdfImageStream, PixelsAcrossRows) {
  rtl::MemoryStream platform(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12));
  TgtMemoryStream data(&platform, false);
  TgtPDImageStream image(&data, 2, 3, 8);
  uint8_t pix[3];
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(image.GetPixel(pix));
    seen.insert(seen.end(), pix, pix + 3);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  image.Reset();
  image.SkipLine();
  EXPECT_EQ(data.GetPosition(), 6);
}

}  // namespace
