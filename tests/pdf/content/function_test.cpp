#include "pdf/content/function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "pdf/core/base_doc.h"
#include "pdf/core/parser.h"
#include "pdf/core/xref.h"

namespace {

using namespace pdf;

// Objects written in PDF syntax, parsed against a document so that "n 0 R"
// resolves to the objects added under those numbers.
struct Objects {
  TgtPDBaseDoc doc;
  TgtPDXRef xref{&doc, nullptr};

  TgtPDObjectPtr Parse(const std::string& text) {
    auto* data = new TgtMemoryStream(new rtl::MemoryStream(text), true);
    TgtPDParser parser(&xref, new TgtPDLexer(data, true), true);
    return parser.GetObject();
  }
  void Add(int32_t number, const std::string& text) {
    TgtPDObjectPtr o = Parse(text);
    o->SetObjNumber(number);
    o->SetGenNumber(0);
    doc.AddToCollection(std::move(o));
  }
  std::unique_ptr<TgtPDFunction> Make(const std::string& text) {
    TgtPDObjectPtr o = Parse(text);
    return TgtPDFunction::MakeFunction(o.get());
  }
};

// A function stream with its data; /Length from the data.
std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string Sampled(const std::string& extra, const std::string& data) {
  return Stream("/FunctionType 0 /Domain [0 1] /Range [0 1] " + extra, data);
}

const char kExpT[] = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";  // t

struct EvalCase {
  const char* name;
  std::vector<std::pair<int32_t, std::string>> objects;
  std::string function;
  std::vector<std::pair<std::vector<double>, std::vector<double>>> points;  // inputs -> outputs
};

TEST(PdfFunction, Evaluation) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<EvalCase> cases = {
      {"exponential, one output by default", {}, kExpT, {{{0.25}, {0.25}}, {{2}, {1}}, {{-1}, {0}}}},
      {"exponential, three outputs",
       {},
       "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 2 >>",
       {{{0.5}, {0.75, 0, 0.25}}}},
      {"exponential, N -1 at 0 clamped to Range",
       {},
       "<< /FunctionType 2 /Domain [0 1] /Range [0 1] /N -1 >>",
       {{{0}, {1}}, {{0.5}, {1}}}},
      {"exponential, N 0.5 below 0 is NaN, made 0",
       {},
       "<< /FunctionType 2 /Domain [-1 1] /C0 [0.5] /C1 [1] /N 0.5 >>",
       {{{-1}, {0}}, {{1}, {1}}}},
      {"stitching: a bound goes to the function below, the input is not clamped",
       {{5, kExpT}, {6, "<< /FunctionType 2 /Domain [0 4] /C0 [10] /C1 [20] /N 1 >>"}},
       "<< /FunctionType 3 /Domain [0 1] /Functions [5 0 R 6 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>",
       {{{0.5}, {1}}, {{0.75}, {15}}, {{0}, {0}}, {{1.5}, {30}}}},
      {"stitching: one function, Encode [1 0]",
       {},
       std::string("<< /FunctionType 3 /Domain [0 1] /Functions [") + kExpT + "] /Encode [1 0] >>",
       {{{0.25}, {0.75}}, {{1}, {0}}}},
      {"stitching: one function, Encode [1 0] reverses the input, not the output",
       {},
       "<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /C0 [0.8] /C1 [0.9] /N 1 >>]"
       " /Bounds [] /Encode [1 0] >>",
       {{{0}, {0.9}}, {{0.25}, {0.875}}, {{1}, {0.8}}}},
      {"stitching: references inside Encode and Bounds",
       {{7, "[0.5]"}, {8, "[0 1 0 1]"}},
       std::string("<< /FunctionType 3 /Domain [0 1] /Functions [") + kExpT + " " + kExpT +
           "] /Bounds 7 0 R /Encode 8 0 R >>",
       {{{0.25}, {0.5}}}},
      {"sampled: two samples", {}, Sampled("/Size [2] /BitsPerSample 8", std::string("\x00\xff", 2)),
       {{{0.5}, {0.5}}, {{0.25}, {0.25}}, {{0.75}, {0.75}}, {{nan}, {0}}, {{7}, {1}}}},
      {"sampled: two inputs interpolate on both axes", {},
       Stream("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8",
              std::string("\x00\xff\x00\x00", 4)),
       {{{1, 0}, {1}}, {{1, 1}, {0}}, {{0.5, 0}, {0.5}}, {{0.5, 0.5}, {0.25}}, {{1, 0.5}, {0.5}}}},
      {"sampled: two outputs with Decode", {},
       Stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 10] /Decode [1 0 0 10] /Size [2] /BitsPerSample 8",
              std::string("\x00\x33\xff\xcc", 4)),
       {{{0}, {1, 2}}, {{1}, {0, 8}}, {{0.5}, {0.5, 5}}}},
      {"sampled: missing samples read 0", {}, Sampled("/Size [3] /BitsPerSample 8", std::string("\x00\xff", 2)),
       {{{0.5}, {1}}, {{0.75}, {0.5}}, {{1}, {0}}}},
      {"sampled: Encode of another length maps to sample 0", {},
       Sampled("/Size [2] /BitsPerSample 8 /Encode [0 1 1]", std::string("\x33\xff", 2)),
       {{{1}, {0.2}}}},
      {"identity", {}, "/Identity", {{{0.3, 7, -2}, {0.3, 7, -2}}}},
  };
  for (const auto& c : cases) {
    Objects o;
    for (const auto& [n, text] : c.objects) o.Add(n, text);
    auto f = o.Make(c.function);
    ASSERT_NE(f, nullptr) << c.name;
    for (const auto& [in, want] : c.points) {
      TgtDoubleArray input{}, output{};
      for (size_t i = 0; i < in.size(); ++i) input[i] = in[i];
      f->Transform(input, output);
      for (size_t j = 0; j < want.size(); ++j)
        EXPECT_NEAR(output[j], want[j], 1e-12) << c.name << " at " << in[0] << " output " << j;
    }
  }
}

// The same three samples (0, a value whose high bits are set, 0) packed at
// every width PDF allows: sample 1 sits at input 0.5.
TEST(PdfFunction, SampledWidths) {
  struct Width {
    int bps;
    std::string data;
    double middle;
  };
  const Width widths[] = {
      {1, std::string("\x40", 1), 1.0},
      {2, std::string("\x20", 1), 2.0 / 3},
      {4, std::string("\x08\x00", 2), 8.0 / 15},
      {8, std::string("\x00\x80\x00", 3), 128.0 / 255},
      {12, std::string("\x00\x0f\xf0\x00\x00", 5), 4080.0 / 4095},
      {16, std::string("\x00\x00\xff\x00\x00\x00", 6), 65280.0 / 65535},
      {24, std::string("\x00\x00\x00\xff\x00\x00\x00\x00\x00", 9), 16711680.0 / 16777215},
      {32, std::string("\x00\x00\x00\x00\xff\x00\x00\x00\x00\x00\x00\x00", 12), 4278190080.0 / 4294967295},
  };
  for (const auto& w : widths) {
    Objects o;
    auto f = o.Make(Sampled("/Size [3] /BitsPerSample " + std::to_string(w.bps), w.data));
    ASSERT_NE(f, nullptr) << w.bps;
    TgtDoubleArray in{}, out{};
    for (auto [x, want] : {std::pair{0.0, 0.0}, {0.5, w.middle}, {0.25, w.middle / 2}, {1.0, 0.0}}) {
      in[0] = x;
      f->Transform(in, out);
      EXPECT_NEAR(out[0], want, 1e-12) << w.bps << " bits at " << x;
    }
  }
}

TEST(PdfFunction, MalformedAndHostileGiveNone) {
  const std::string selfRef = "<< /FunctionType 3 /Domain [0 1] /Functions [9 0 R] /Encode [0 1] >>";
  std::string domain66 = "[";
  for (int i = 0; i < 66; ++i) domain66 += " 0";
  domain66 += "]";

  const std::vector<std::pair<const char*, std::string>> cases = {
      {"PostScript calculator", Stream("/FunctionType 4 /Domain [0 1] /Range [0 1]", "{ dup }")},
      {"FunctionType 1", "<< /FunctionType 1 /Domain [0 1] /N 1 >>"},
      {"FunctionType 2.0", "<< /FunctionType 2.0 /Domain [0 1] /N 1 >>"},
      {"no FunctionType", "<< /Domain [0 1] /N 1 >>"},
      {"an array", "[0 1]"},
      {"another name", "/Default"},
      {"Domain of 66 numbers", "<< /FunctionType 2 /Domain " + domain66 + " /N 1 >>"},
      {"Domain with a name", "<< /FunctionType 2 /Domain [0 /One] /N 1 >>"},
      {"no Domain", "<< /FunctionType 2 /N 1 >>"},
      {"exponential of two inputs", "<< /FunctionType 2 /Domain [0 1 0 1] /N 1 >>"},
      {"exponential: Range of two, no C0", "<< /FunctionType 2 /Domain [0 1] /Range [0 1 0 1] /N 1 >>"},
      {"exponential: C0 of three, no C1", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /N 1 >>"},
      {"exponential: C1 against Range", "<< /FunctionType 2 /Domain [0 1] /Range [0 1] /C1 [1 1] /N 1 >>"},
      {"exponential: no N", "<< /FunctionType 2 /Domain [0 1] >>"},
      {"sampled without Range", Stream("/FunctionType 0 /Domain [0 1] /Size [2] /BitsPerSample 8", "ab")},
      {"sampled as a dictionary", "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>"},
      {"sampled: Size of two for one input", Sampled("/Size [2 2] /BitsPerSample 8", "abcd")},
      {"sampled: Size 0", Sampled("/Size [0] /BitsPerSample 8", "")},
      {"sampled: Size -1", Sampled("/Size [-1] /BitsPerSample 8", "")},
      {"sampled: Size [65536 65536]",
       Stream("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [65536 65536] /BitsPerSample 8", "ab")},
      {"BitsPerSample 0", Sampled("/Size [2] /BitsPerSample 0", "ab")},
      {"BitsPerSample 33", Sampled("/Size [2] /BitsPerSample 33", "abcdefghij")},
      {"BitsPerSample 7", Sampled("/Size [2] /BitsPerSample 7", "ab")},
      {"sampled: Decode with a name", Sampled("/Size [2] /BitsPerSample 8 /Decode [0 /x]", "ab")},
      {"stitching of nothing", "<< /FunctionType 3 /Domain [0 1] /Functions [] /Encode [] >>"},
      {"stitching: two functions, no Bounds",
       std::string("<< /FunctionType 3 /Domain [0 1] /Functions [") + kExpT + " " + kExpT + "] /Encode [0 1 0 1] >>"},
      {"stitching: Encode too short",
       std::string("<< /FunctionType 3 /Domain [0 1] /Functions [") + kExpT + " " + kExpT +
           "] /Bounds [0.5] /Encode [0 1] >>"},
      {"stitching: outputs differ",
       std::string("<< /FunctionType 3 /Domain [0 1] /Functions [") + kExpT +
           " << /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 >>] /Bounds [0.5] /Encode [0 1 0 1] >>"},
      {"stitching: a PostScript sub-function",
       std::string("<< /FunctionType 3 /Domain [0 1] /Functions [") + kExpT +
           " 10 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>"},
      {"stitching of itself", "9 0 R"},
  };
  for (const auto& [name, text] : cases) {
    Objects o;
    o.Add(9, selfRef);
    o.Add(10, Stream("/FunctionType 4 /Domain [0 1] /Range [0 1]", "{ }"));
    TgtPDObjectPtr obj = o.Parse(text);
    TgtPDBaseObject* target = obj.get();
    if (obj->IsIndirectRef()) target = o.doc.GetObject(obj->GetObjNumber());
    EXPECT_EQ(TgtPDFunction::MakeFunction(target), nullptr) << name;
  }
}

// A stitching function of 20 references to the next object, levels deep.
void Fan(Objects& o, int levels) {
  o.Add(100, kExpT);
  std::string bounds, encode;
  for (int i = 1; i < 20; ++i) bounds += " " + std::to_string(i / 20.0);
  for (int i = 0; i < 20; ++i) encode += " 0 1";
  for (int level = 1; level <= levels; ++level) {
    const int next = level == levels ? 100 : 100 + level + 1;
    std::string refs;
    for (int i = 0; i < 20; ++i) refs += " " + std::to_string(next) + " 0 R";
    o.Add(100 + level, "<< /FunctionType 3 /Domain [0 1] /Functions [" + refs + "] /Bounds [" + bounds +
                           "] /Encode [" + encode + "] >>");
  }
}

TEST(PdfFunction, BuildStopsAtTheNestingAndSizeLimits) {
  // 400 functions are built; 160,000 would take long, so none is made.
  for (auto [levels, made] : {std::pair{2, true}, {4, false}}) {
    Objects o;
    Fan(o, levels);
    EXPECT_EQ(TgtPDFunction::MakeFunction(o.doc.GetObject(101)) != nullptr, made) << levels;
  }

  // Stitching functions 1..levels, each holding the next; the last holds t.
  for (auto [levels, made] : {std::pair{8, true}, {9, false}}) {
    Objects o;
    for (int i = 1; i <= levels; ++i)
      o.Add(i, "<< /FunctionType 3 /Domain [0 1] /Functions [" +
                   (i == levels ? std::string(kExpT) : std::to_string(i + 1) + " 0 R") + "] /Encode [0 1] >>");
    auto f = TgtPDFunction::MakeFunction(o.doc.GetObject(1));
    EXPECT_EQ(f != nullptr, made) << levels;
  }
}

TEST(PdfFunction, ShortDataClaimingALargeTableStoresWhatItHolds) {
  Objects o;
  auto f = o.Make(Stream("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [4096 4096] /BitsPerSample 8",
                         std::string("\x00\xff\x00\xff", 4)));
  ASSERT_NE(f, nullptr);
  const auto& s = static_cast<const TgtPDSampledFunction&>(*f);
  EXPECT_EQ(s.GetNSamples(), int64_t{4096} * 4096);
  EXPECT_EQ(s.GetSamples().size(), 4u);
  TgtDoubleArray in{}, out{};
  in[0] = 1.0 / 4095;  // sample 1
  f->Transform(in, out);
  EXPECT_DOUBLE_EQ(out[0], 1);
  in[1] = 1;  // a row the data never reached
  f->Transform(in, out);
  EXPECT_EQ(out[0], 0);
}

TEST(PdfFunction, KindsCopiesAndAccessors) {
  Objects o;
  auto exp = o.Make("<< /FunctionType 2 /Domain [0 1] /Range [0 2] /C0 [0.5] /C1 [1.5] /N 3 >>");
  ASSERT_NE(exp, nullptr);
  EXPECT_EQ(exp->GetType(), TgtPDFunction::ftExponential);
  EXPECT_EQ(exp->GetInputSize(), 1);
  EXPECT_EQ(exp->GetOutputSize(), 1);
  EXPECT_TRUE(exp->HasRange());
  EXPECT_EQ(exp->GetRangeMax(0), 2);
  EXPECT_EQ(exp->GetRangeMax(1), 0);  // outside the outputs
  EXPECT_EQ(static_cast<TgtPDExponentialFunction&>(*exp).GetE(), 3);

  // Copy duplicates nothing: empty exponential and stitching functions that
  // are not OK, a new identity, none for the others.
  auto expCopy = exp->Copy();
  ASSERT_NE(expCopy, nullptr);
  EXPECT_EQ(expCopy->GetType(), TgtPDFunction::ftExponential);
  EXPECT_FALSE(expCopy->IsOk());
  auto st = o.Make(std::string("<< /FunctionType 3 /Domain [0 1] /Functions [") + kExpT + "] /Encode [0 1] >>");
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->GetType(), TgtPDFunction::ftStitching);
  EXPECT_EQ(static_cast<TgtPDStitchingFunction&>(*st).GetNoOfFunctions(), 1);
  auto stCopy = st->Copy();
  EXPECT_FALSE(stCopy->IsOk());
  TgtDoubleArray in{}, out{};
  out[0] = 42;
  stCopy->Transform(in, out);
  EXPECT_EQ(out[0], 42);
  auto id = o.Make("/Identity");
  EXPECT_EQ(id->GetType(), TgtPDFunction::ftIdentity);
  EXPECT_TRUE(id->Copy()->IsOk());
  auto sampled = o.Make(Sampled("/Size [5] /BitsPerSample 8", "abcde"));
  ASSERT_NE(sampled, nullptr);
  EXPECT_EQ(sampled->GetType(), TgtPDFunction::ftSampled);
  EXPECT_EQ(sampled->Copy(), nullptr);
  const auto& s = static_cast<const TgtPDSampledFunction&>(*sampled);
  EXPECT_EQ(s.GetSampleSize(0), 5);
  EXPECT_EQ(s.GetEncodingMax(0), 4);  // Encode defaults to 0 .. Size - 1
  EXPECT_EQ(s.GetDecodingMax(0), 1);  // Decode to the Range

  TgtPDPostScriptFunction ps(nullptr, nullptr);
  EXPECT_EQ(ps.GetType(), TgtPDFunction::ftPostScript);
  EXPECT_FALSE(ps.IsOk());
  EXPECT_EQ(ps.GetCodeString(), "");

  EXPECT_EQ(TgtPDFunction::Interpolate(0.5, 0, 2, 10, 20)[0], 12.5);
  EXPECT_EQ(TgtPDFunction::Interpolate(0.5, 1, 1, 10, 20)[0], 0);
  EXPECT_EQ(TgtPDFunction::Interpolate(0.5, 2, 1, 10, 20)[0], 0);
}

}  // namespace
