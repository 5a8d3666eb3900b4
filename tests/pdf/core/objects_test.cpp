#include "pdf/core/objects.h"

#include <gtest/gtest.h>

#include "pdf/core/exceptions.h"
#include "pdf/core/streams.h"
#include "pdf/core/xref.h"

namespace {

using namespace pdf;

// Writes an object into memory and returns its bytes.
struct Sink {
  rtl::MemoryStream platform;
  TgtMemoryStream stream{&platform, false};
  TgtPDXRef xref{nullptr, nullptr};
  std::string Save(TgtPDBaseObject& o, bool onlyChanged = false) {
    platform.Clear();
    const int64_t n = o.SaveToStream(&stream, onlyChanged, &xref);
    EXPECT_EQ(n, static_cast<int64_t>(platform.Bytes().size()));
    return platform.Bytes();
  }
};

TEST(PdfObjects, SimpleKindsWriteExactBytes) {
  Sink sink;
  const struct {
    TgtPDObjectPtr object;
    std::string bytes;
  } cases[] = {
      {std::make_unique<TgtPDNull>(), "null"},
      {std::make_unique<TgtPDBoolean>(true), "true"},
      {std::make_unique<TgtPDBoolean>(false), "false"},
      {std::make_unique<TgtPDInteger>(-5), "-5"},
      {std::make_unique<TgtPDInteger>(int64_t{1} << 40), "1099511627776"},
      {std::make_unique<TgtPDReal>(1.0L / 3), "0.333333"},
      {std::make_unique<TgtPDReal>(2.5), "2.5"},
      {std::make_unique<TgtPDReal>(100.0), "100"},
      {std::make_unique<TgtPDReal>(-0.0000001), "0"},
      {std::make_unique<TgtPDName>("Type"), "/Type"},
      {std::make_unique<TgtPDName>("A#2FB"), "/A#2FB"},
      {std::make_unique<TgtPDName>("A#2fB"), "/A#232fB"},
      {std::make_unique<TgtPDName>("A#20B#23"), "/A#20B#23"},
      {std::make_unique<TgtPDName>(" "), "/ "},
      {std::make_unique<TgtPDName>(""), "/"},
      {std::make_unique<TgtPDName>("a#00b"), "/a#00b"},
      {std::make_unique<TgtPDName>("x()<>[]{}/%\x07\t"), "/x#28#29#3C#3E#5B#5D#7B#7D#2F#25#07#09"},
      {std::make_unique<TgtPDString>("a(b)\\c\n", false), "(a\\(b\\)\\\\c\\n)"},
      {std::make_unique<TgtPDString>(std::string("\b\t\f\r\0\x80", 6), false), std::string("(\\b\\t\\f\\r\0\x80)", 12)},
      {std::make_unique<TgtPDString>("48656C6C6F", true), "<48656C6C6F>"},
      {std::make_unique<TgtPDString>("", false), "()"},
      {std::make_unique<TgtPDString>("", true), "<>"},
      {std::make_unique<TgtPDIndirectRef>(7, 3), "7 0 R"},
      {std::make_unique<TgtPDCommand>("obj"), ""},
      {std::make_unique<TgtPDEOF>(), ""},
      {std::make_unique<TgtPDError>(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(sink.Save(*c.object), c.bytes) << c.bytes;
  EXPECT_EQ(sink.xref.GetLastObjectNumber(), 0);  // direct objects take no number
}

TEST(PdfObjects, NamesDecodeToRawBytes) {
  const struct {
    const char* in;
    std::string held;
  } cases[] = {
      {"A#2FB", "A/B"},  {"A#2fB", "A#2fB"}, {"AB#", "AB"},     {"AB#4", "AB4"},
      {"A#zz#41", "A#zz#41"}, {"#23#41", "#A"},  {"#80#9F#FF", "\x80\x9F\xFF"},
      {"a#00b", std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(TgtPDName(c.in).GetValue(), c.held) << c.in;

  // Bytes that a code page would change, and byte 0, survive writing and
  // reading back.
  Sink sink;
  const std::string raw("\x80\x81\x9F\x00 #/\xFF", 8);
  TgtPDName name("");
  name.SetName(raw);
  const std::string written = sink.Save(name);
  EXPECT_EQ(written, std::string("/\x80\x81\x9F#00#20#23#2F\xFF", 17));
  EXPECT_EQ(TgtPDName(written.substr(1)).GetValue(), raw);

  EXPECT_TRUE(TgtPDName("A/B").IsName("A#2FB"));
  EXPECT_FALSE(TgtPDName("Type").IsName("type"));
  EXPECT_FALSE(TgtPDInteger(1).IsName("Type"));
  EXPECT_TRUE(TgtPDCommand("obj").IsCommand("obj"));
  EXPECT_FALSE(TgtPDCommand("obj").IsCommand("Obj"));
}

TEST(PdfObjects, IndirectObjectsTakeTheNextNumber) {
  Sink sink;
  sink.xref.SetLastObjectNumber(3);
  sink.platform.WriteBytes("%PDF");
  TgtPDInteger five(5, 12, 0);
  sink.stream.SetPosition(0, rtl::SeekOrigin::End);
  const int64_t n = five.SaveToStream(&sink.stream, false, &sink.xref);
  EXPECT_EQ(sink.platform.Bytes(), "%PDF4 0 obj\r\n5\r\nendobj\r\n");
  EXPECT_EQ(n, 20);
  EXPECT_EQ(five.GetObjNumber(), 4);
  EXPECT_EQ(five.GetGenNumber(), 0);
  EXPECT_TRUE(five.IsWritten());
  EXPECT_EQ(sink.xref.GetLastObjectNumber(), 4);
  const TgtPDXRefEntry* entry = sink.xref.GetEntry(4);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetOffset(), 4u);
  EXPECT_EQ(entry->GetGenNum(), 0u);
  EXPECT_EQ(entry->GetEntryType(), xeUnCompressed);
  EXPECT_TRUE(sink.xref.Changed());

  // Only-changed saves skip unchanged objects, numbers untouched.
  TgtPDNull null;
  EXPECT_EQ(sink.Save(null, true), "");
  TgtPDIndirectRef ref(7, 3);
  EXPECT_EQ(sink.Save(ref, true), "");
  EXPECT_EQ(ref.GetGenNumber(), 3);
  TgtPDString s("x", false, 9, 2);
  EXPECT_EQ(sink.Save(s, true), "");
  EXPECT_EQ(s.GetObjNumber(), 9);
  // An update writes a changed object under its own number and generation.
  s.SetIsChanged(true);
  EXPECT_EQ(sink.Save(s, true), "9 2 obj\r\n(x)\r\nendobj\r\n");

  EXPECT_THROW(TgtPDBoolean(true).SaveToStream(nullptr, false, &sink.xref), ExInvalidStream);
}

TEST(PdfObjects, ClonesAndTypeNames) {
  TgtPDNull indirectNull(4, 0);
  EXPECT_EQ(indirectNull.Clone()->GetObjNumber(), -1);

  TgtPDInteger big(int64_t{1} << 40, 3, 1);
  auto bigClone = big.Clone();
  EXPECT_EQ(static_cast<TgtPDInteger&>(*bigClone).GetValue(), int64_t{1} << 40);
  EXPECT_EQ(bigClone->GetObjNumber(), 3);

  TgtPDName name("A#2FB");
  name.SetIsChanged(true);
  auto nameClone = name.Clone();
  EXPECT_EQ(static_cast<TgtPDName&>(*nameClone).GetValue(), "A/B");  // not decoded twice
  EXPECT_TRUE(nameClone->IsChanged());

  TgtPDString str("x", true, 2, 0);
  str.SetIsWritten(true);
  auto strClone = str.Clone();
  EXPECT_TRUE(static_cast<TgtPDString&>(*strClone).IsHexString());
  EXPECT_TRUE(strClone->IsWritten());

  TgtPDBoolean b(false, 5, 0);
  b.Assign(TgtPDBoolean(true, 9, 9));
  EXPECT_TRUE(b.GetValue());
  EXPECT_EQ(b.GetObjNumber(), 5);  // a boolean copies the value only
  EXPECT_THROW(b.Assign(TgtPDInteger(1)), ExInvalidObject);

  EXPECT_STREQ(TgtPDString("", false).GetTypeName(), "AnsiString");
  EXPECT_STREQ(TgtPDCommand("x").GetTypeName(), "command");
  EXPECT_STREQ(TgtPDIndirectRef(1, 0).GetTypeName(), "indirect ref");
  EXPECT_TRUE(TgtPDReal(1).IsNumber());
  EXPECT_FALSE(TgtPDReal(1).IsInteger());
  EXPECT_EQ(TgtPDEOF().GetObjNumber(), 0);
}

TEST(PdfObjects, HexTextStrings) {
  auto s = TgtPDString::CreateForHex("A\x80");
  EXPECT_EQ(s->GetString(), "FEFF004120AC");
  EXPECT_TRUE(s->IsHexString());
  EXPECT_EQ(s->GetHexToString(), "A\x80");
  EXPECT_EQ(TgtPDString("48656C6C6F", true).GetHexToString(), "Hello");
  EXPECT_EQ(TgtPDString("48 65", true).GetHexToString(), "48 65");  // not hex digits: as stored
  EXPECT_EQ(TgtPDString("4865", false).GetHexToString(), "4865");
  TgtPDString lit("", false);
  lit.SetHexToString("Hi");
  EXPECT_EQ(lit.GetString(), "Hi");
  TgtPDString hex("", true);
  hex.SetHexToString("Hi");
  EXPECT_EQ(hex.GetString(), "FEFF00480069");
}

TEST(PdfObjects, XRefEntryStore) {
  TgtPDXRefEntry fresh;
  EXPECT_EQ(fresh.GetEntryType(), xeFree);
  EXPECT_EQ(fresh.GetOffset(), 0xFFFFFFFFu);
  EXPECT_EQ(fresh.GetGenNum(), 65535u);
  EXPECT_EQ(TgtPDXRefEntry(10, 70000, xeFree).GetGenNum(), 65535u);

  TgtPDXRef xref(nullptr, nullptr);
  xref.AddEntry(TgtPDXRefEntry(0, 65535, xeFree));
  xref.AddDefaultEntries(3);
  xref.AddDefaultEntries(2);
  EXPECT_EQ(xref.GetSize(), 3);
  EXPECT_FALSE(xref.Changed());
  EXPECT_TRUE(xref.IsEntryFree(2));
  EXPECT_FALSE(xref.IsEntryFree(3));
  EXPECT_EQ(xref.GetEntry(3), nullptr);
  xref.SetEntry(1, TgtPDXRefEntry(15, 0, xeUnCompressed));
  EXPECT_EQ(xref.GetSize(), 3);
  xref.SetEntry(10, TgtPDXRefEntry(99, 1, xeCompressed));
  EXPECT_EQ(xref.GetSize(), 522);
  EXPECT_EQ(xref.GetEntry(10)->GetOffset(), 99u);
  EXPECT_FALSE(xref.IsEntryFree(1));
  EXPECT_TRUE(xref.Changed());
  EXPECT_EQ(sizeof(TgtPDXRefEntry), 8u);
}

}  // namespace
