#include "pdf/core/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/core/base_doc.h"
#include "pdf/core/pd_stream.h"
#include "pdf/core/xref.h"
#include "platform/rtl/deflate.h"

namespace {

using namespace pdf;

TgtPDLexer* LexerOver(const std::string& bytes) {
  return new TgtPDLexer(new TgtMemoryStream(new rtl::MemoryStream(bytes), true), true);
}

// Each object of the input described as a short text: kind letter and value.
std::string Describe(const TgtPDBaseObject& o) {
  switch (o.GetType()) {
    case otInteger:
      return "i" + std::to_string(static_cast<const TgtPDInteger&>(o).GetValue());
    case otReal: {
      char buf[32];
      snprintf(buf, sizeof buf, "r%g", static_cast<double>(static_cast<const TgtPDReal&>(o).GetValue()));
      return buf;
    }
    case otName:
      return "/" + static_cast<const TgtPDName&>(o).GetValue();
    case otString: {
      const auto& s = static_cast<const TgtPDString&>(o);
      return (s.IsHexString() ? "<" : "(") + s.GetString() + (s.IsHexString() ? ">" : ")");
    }
    case otCommand:
      return "k" + static_cast<const TgtPDCommand&>(o).Value();
    case otBoolean:
      return static_cast<const TgtPDBoolean&>(o).GetValue() ? "true" : "false";
    case otNull:
      return "null";
    case otError:
      return "err";
    case otIndirectRef:
      return std::to_string(o.GetObjNumber()) + "_" + std::to_string(o.GetGenNumber()) + "R";
    case otArray: {
      const auto& a = static_cast<const TgtPDArray&>(o);
      std::string s = "[";
      for (int32_t i = 0; i < a.GetLength(); ++i) s += (i ? " " : "") + Describe(*a.Get(i));
      return s + "]";
    }
    case otDict: {
      const auto& d = static_cast<const TgtPDDictionary&>(o);
      std::string s = "<<";
      for (int32_t i = 0; i < d.GetLength(); ++i) s += " /" + d.GetKey(i) + " " + Describe(*d.GetValueRefObj(i));
      return s + " >>";
    }
    case otEOF:
      return "";
    default:
      return "?";
  }
}

// Bytes handed out one at a time, as a decoding filter does: the lexer
// reads it byte by byte where a memory stream lets it scan in place.
class BytewiseStream : public TgtStream {
 public:
  explicit BytewiseStream(const std::string& bytes) : mem_(new rtl::MemoryStream(bytes), true) {}
  uint32_t Write(const uint8_t*, uint32_t) override { return 0; }
  int LookChar() override { return mem_.LookChar(); }
  int GetChar() override { return mem_.GetChar(); }
  int64_t GetPosition() override { return mem_.GetPosition(); }
  TgtStream* GetBaseStream() override { return this; }
  TgtStream* GetUndecodedStream() override { return this; }
  int64_t GetSize() override { return mem_.GetSize(); }
  void Reset() override { mem_.Reset(); }
  void SetPosition(int64_t Position, rtl::SeekOrigin Origin) override { mem_.SetPosition(Position, Origin); }
  TgtStreamType GetType() override { return stWeird; }

 private:
  TgtMemoryStream mem_;
};

// All objects up to the end of data, space-separated.
std::string ParseAll(const std::string& bytes, bool allowStreams = true, bool bytewise = false) {
  TgtPDParser parser(nullptr,
                     bytewise ? new TgtPDLexer(new BytewiseStream(bytes), true) : LexerOver(bytes),
                     allowStreams);
  std::string out;
  for (int guard = 0; guard < 10000; ++guard) {
    TgtPDObjectPtr o = parser.GetObject();
    if (o->IsEOF()) return out;
    out += (out.empty() ? "" : " ") + Describe(*o);
  }
  return out + " <no end>";
}

TEST(PdfParser, TokensAndObjects) {
  const std::string name130(130, 'a');
  struct Case {
    std::string in, want;
  } cases[] = {
      {"<< /Type /Page /Count 3 >>", "<< /Type /Page /Count i3 >>"},
      {"[1 2 R]", "[1_2R]"},
      {"[1 2 3]", "[i1 i2 i3]"},
      {"- ", "i0"},
      {"-.5", "r-0.5"},
      {".25", "r0.25"},
      {"007", "i7"},
      {"-12", "i-12"},
      {"4294967295", "i0"},
      {"4294967296", "i0"},
      {"4294967297", "i1"},
      {"2147483648", "i-2147483648"},
      {"99999999999999999999999", "i-159383553"},  // wraps in 64 bits, then the low 32
      {"1.2.3", "r1.2 r0.3"},
      {"1.-2 -3. 0.5", "r1.2 r-3 r0.5"},
      {"1e5", "i1 ke5"},
      {"+5", "k+5"},
      {"true false null nulls", "true false null knulls"},
      {"(a(b)c)", "(a(b)c)"},
      {"(a\\)b)", "(a)b)"},
      {"(\\101)", "(A)"},
      {"(\\0053)", std::string("(\x05") + "3)"},
      {"(\\777)", "(\xff)"},
      {"(ab\\\ncd)", "(abcd)"},
      {"(ab\\\r\ncd)", "(abcd)"},
      {"(a\r\nb)", "(a\r\nb)"},
      {"(\\n\\q)", "(\nq)"},
      {"<41 42\n43>", "<414243>"},
      {"<4g>", "<4g>"},
      {"/" + name130, "/" + name130.substr(0, 127) + " kaa"},
      {"/ /A#42", "/ /AB"},
      {"%comment\r/Name", "/Name"},
      {"1 0 obj << /A 1 >> endobj", "i1 i0 kobj << /A i1 >> kendobj"},
  };
  // A memory stream's tokens are read in place, those at the end of data
  // and any filter's byte by byte: all read alike.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseAll(c.in), c.want) << c.in;
    EXPECT_EQ(ParseAll(c.in + " "), c.want) << c.in;
    EXPECT_EQ(ParseAll(c.in, true, true), c.want) << c.in;
  }
}

// A file stream hands the lexer a window of the file; tokens, white space and
// comments that run over the window's end read as they do from memory. The
// paddings put a window's end before every byte of the text.
TEST(PdfParser, TokensAcrossFileWindows) {
  const std::string name130(130, 'n');
  const std::string word130(130, 'w');
  const std::string tail = "/Type /Page 123456 -42 3.5 /" + name130 + " 7 %c\n 8 [1 0 R] true" + std::string(300, ' ') +
                           "9 <</A#42 - 5>> <4142> (s) null " + word130 +
                           " /ABCDEFGHIJKLMNO /ABCDEFGHIJKLMNOP /ABCDEFGHIJKLMNOPQ /ABCDEFGHIJKLMNOP#51 /B";
  for (size_t pad = 0; pad <= TgtFileStream::kWindow + 2; ++pad) {
    const std::string in = std::string(pad, ' ') + tail;
    rtl::MemoryStream file(in);
    TgtPDParser parser(nullptr, new TgtPDLexer(new TgtFileStream(file, 0, static_cast<int64_t>(in.size()), false), true),
                       true);
    std::string out;
    for (TgtPDObjectPtr o = parser.GetObject(); !o->IsEOF(); o = parser.GetObject())
      out += (out.empty() ? "" : " ") + Describe(*o);
    EXPECT_EQ(out, ParseAll(in)) << "pad " << pad;
  }
}

TEST(PdfParser, MalformedInputYieldsObjects) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"> }", "err err"},
      {"{1}", "err i1 err"},
      {")x", "k)x"},
      {"(abc", "(abc)"},
      {"(abc\\", "(abc)"},
      {"<41", "<41>"},
      {"[1 [2", "[i1 [i2]]"},
      {"<< /A 1", "<< /A i1 >>"},
      {"<< /A 1 foo /B 2 >>", "<< /A i1 /B i2 >>"},
      {"<< /A >>", "<< /A k>> >>"},
      {"<< /A > /B 1 >>", "<< >> /B i1 k>>"},
      {"]", "k]"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAll(c.in), c.want) << c.in;
}

TEST(PdfParser, DeepNestingIsCapped) {
  for (const char* open : {"[", "<< /K "}) {
    std::string in;
    for (int i = 0; i < 100000; ++i) in += open;
    TgtPDParser parser(nullptr, LexerOver(in), true);
    TgtPDObjectPtr o = parser.GetObject();
    ASSERT_TRUE(o->IsArray() || o->IsDict()) << open;
    // Walk down to the cap: the container there holds error objects.
    const TgtPDBaseObject* p = o.get();
    int depth = 1;
    for (;;) {
      const TgtPDBaseObject* child =
          p->IsArray() ? static_cast<const TgtPDArray*>(p)->Get(0) : static_cast<const TgtPDDictionary*>(p)->GetValueRefObj(0);
      if (!child || !(child->IsArray() || child->IsDict())) {
        ASSERT_TRUE(child && child->IsError()) << open;
        break;
      }
      p = child;
      ++depth;
    }
    EXPECT_EQ(depth, TgtPDParser::kMaxDepth) << open;
    EXPECT_TRUE(parser.GetObject()->IsEOF());
  }
}

TEST(PdfParser, InlineImageStopsAtID) {
  const std::string in = std::string("BI /W 2 ID ") + "(\x01>" + " EI 5";
  TgtPDParser parser(nullptr, LexerOver(in), false);
  EXPECT_EQ(Describe(*parser.GetObject()), "kBI");
  EXPECT_EQ(Describe(*parser.GetObject()), "/W");
  EXPECT_EQ(Describe(*parser.GetObject()), "i2");
  EXPECT_EQ(Describe(*parser.GetObject()), "kID");
  // Nothing of the image data has been read: the caller reads it itself.
  TgtStream* s = parser.GetStream();
  EXPECT_EQ(s->GetPosition(), 11);
  EXPECT_EQ(s->GetChar(), '(');
  EXPECT_EQ(s->GetChar(), 1);
  EXPECT_EQ(s->GetChar(), '>');
  EXPECT_EQ(Describe(*parser.GetObject()), "kEI");
  EXPECT_EQ(Describe(*parser.GetObject()), "i5");
  EXPECT_TRUE(parser.GetObject()->IsEOF());
}

std::string ReadAll(TgtPDStream& s) {
  std::string out;
  uint8_t buf[4096];
  for (uint32_t n; (n = s.Read(buf, sizeof buf)) > 0;) out.append(reinterpret_cast<char*>(buf), n);
  return out;
}

struct StreamResult {
  std::string data, after;
  bool isStream = false;
};

StreamResult ParseStreamObject(const std::string& bytes, TgtPDXRef* xref = nullptr) {
  TgtPDParser parser(xref, LexerOver(bytes), true);
  StreamResult r;
  TgtPDObjectPtr o = parser.GetObject();
  if (o->IsStream()) {
    r.isStream = true;
    auto* s = static_cast<TgtPDStream*>(o.get());
    s->Reset();
    r.data = ReadAll(*s);
  }
  r.after = Describe(*parser.GetObject());
  return r;
}

TEST(PdfParser, StreamObjects) {
  const std::string data = "ab(c\nendst"  // a "(" and a near-miss inside the data
                           "xyz";
  const std::string tail = "\nendstream\nendobj";
  auto withLength = [&](const std::string& len) {
    return "<< /Length " + len + " >>\nstream\n" + data + tail;
  };
  struct Case {
    std::string in, want;
  } cases[] = {
      {withLength(std::to_string(data.size())), data},
      // Too small by 5: delimited by the bytes of "endstream".
      {withLength(std::to_string(data.size() - 5)), data},
      {withLength("9999999"), data},
      {withLength("-3"), data},
      {withLength("/X"), data},
      {"<< >>\nstream\r\n" + data + "\r\nendstream endobj", data + "\r"},
  };
  for (const auto& c : cases) {
    StreamResult r = ParseStreamObject(c.in);
    EXPECT_TRUE(r.isStream) << c.in;
    EXPECT_EQ(r.data, c.want) << c.in;
    EXPECT_EQ(r.after, "kendobj") << c.in;
  }

  // No "endstream" at all: the length plus 5000, cut at the end of the file.
  std::string noEnd = "<< /Length 2 >>\nstream\n" + std::string(7000, 'z');
  StreamResult r = ParseStreamObject(noEnd);
  EXPECT_TRUE(r.isStream);
  EXPECT_EQ(r.data.size(), 5002u);
  r = ParseStreamObject("<< /Length 2 >>\nstream\nabcdef");
  EXPECT_EQ(r.data, "abcdef");
  EXPECT_EQ(r.after, "");

  // Broken streams one after another each find their own "endstream".
  TgtPDParser parser(nullptr,
                     LexerOver("<< /Length 1 >>\nstream\nAAAA\nendstream\n<< /Length 99 >>\nstream\nBB\nendstream\n"
                               "<< >>\nstream\nC\nendstream\nend"),
                     true);
  // (A memory stream's sub-streams share its position: the data is read
  // once the parser is done.)
  std::vector<TgtPDObjectPtr> objects;
  for (int i = 0; i < 3; ++i) objects.push_back(parser.GetObject());
  EXPECT_EQ(Describe(*parser.GetObject()), "kend");
  const char* want[] = {"AAAA", "BB", "C"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(objects[i]->IsStream()) << want[i] << " got " << Describe(*objects[i]);
    auto* s = static_cast<TgtPDStream*>(objects[i].get());
    s->Reset();
    EXPECT_EQ(ReadAll(*s), want[i]);
  }

  // Without streams allowed, the dictionary comes back alone.
  EXPECT_EQ(ParseAll("<< /Length 1 >> stream", false), "<< /Length i1 >> kstream");
}

TEST(PdfParser, StreamLengthThroughTheDocument) {
  TgtPDBaseDoc doc;
  TgtPDXRef xref(&doc, nullptr);
  doc.AddToCollection(std::make_unique<TgtPDInteger>(4, 7, 0));
  doc.AddToCollection(std::make_unique<TgtPDName>("N", 8, 0));
  const std::string body = "\nstream\nabcd\nendstream\nendobj";
  StreamResult r = ParseStreamObject("<< /Length 7 0 R >>" + body, &xref);
  EXPECT_EQ(r.data, "abcd");
  EXPECT_EQ(r.after, "kendobj");
  // An indirect length that is no integer, or none at all, counts as wrong.
  for (const char* len : {"8 0 R", "9 0 R"}) {
    r = ParseStreamObject(std::string("<< /Length ") + len + " >>" + body, &xref);
    EXPECT_EQ(r.data, "abcd") << len;
  }
}

TEST(PdfParser, StreamFilters) {
  const std::string plain = "BT /F1 12 Tf (Hello) Tj ET";
  const std::string packed = rtl::DeflateBytes(plain, 6);
  StreamResult r = ParseStreamObject("<< /Length " + std::to_string(packed.size()) +
                                     " /Filter /FlateDecode >>\nstream\n" + packed + "\nendstream\nendobj");
  EXPECT_EQ(r.data, plain);
  EXPECT_EQ(r.after, "kendobj");

  r = ParseStreamObject("<< /Length 3 /Filter /NoSuchDecode >>\nstream\nabc\nendstream\nendobj");
  EXPECT_TRUE(r.isStream);
  EXPECT_EQ(r.data, "");
  EXPECT_EQ(r.after, "kendobj");

  // A /Filter that is neither a name nor an array: an error object.
  TgtPDParser parser(nullptr, LexerOver("<< /Length 3 /Filter 5 >>\nstream\nabc\nendstream\nendobj"), true);
  EXPECT_TRUE(parser.GetObject()->IsError());
  EXPECT_EQ(Describe(*parser.GetObject()), "kendobj");
}

}  // namespace
