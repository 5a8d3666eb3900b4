#include "pdf/filters/filter_manager.h"

#include <gtest/gtest.h>

#include "filter_helpers.h"
#include "pdf/core/base_doc.h"
#include "pdf/core/exceptions.h"
#include "pdf/filters/ascii.h"

namespace {

using namespace pdf;
using filtertest::Source;

TgtPDObjectPtr Name(const char* n) { return std::make_unique<TgtPDName>(n); }

TgtPDObjectPtr Array(std::initializer_list<TgtPDBaseObject*> items) {
  auto a = std::make_unique<TgtPDArray>(nullptr);
  for (TgtPDBaseObject* i : items) a->Add(TgtPDObjectPtr(i));
  return a;
}

TgtPDDictionary* DictOf(std::initializer_list<std::pair<const char*, TgtPDBaseObject*>> entries) {
  auto* d = new TgtPDDictionary(nullptr);
  for (auto& [k, v] : entries) d->Add(k, TgtPDObjectPtr(v));
  return d;
}

// "Hello" through each encoding the chain cases use.
const std::string kHello = "Hello";
const std::string kHelloAHx = "48656C6C6F>";

// The stream types from the top of the chain down to the raw bytes.
std::vector<TgtStreamType> Chain(TgtStream* s) {
  std::vector<TgtStreamType> types;
  while (auto* f = dynamic_cast<TgtFilterStream*>(s)) {
    types.push_back(f->GetType());
    s = f->GetNextStream();
  }
  types.push_back(s->GetType());
  return types;
}

TEST(FilterManager, GetFilterBuildsTheChainTheDictionaryNames) {
  const std::string flate = filtertest::Zlib(kHello, 6);
  // Up (12) over 5 columns: rows of "Hello" differenced against zeros stay
  // as they are.
  const std::string pngRow = filtertest::Zlib(std::string("\x02", 1) + kHello, 6);
  const std::string a85OfPng = [&] {
    TgtStreamRef src(Source(pngRow));
    TgtASCII85Stream enc(src.get(), false);
    auto* out = new TgtMemoryStream(new rtl::MemoryStream, true);
    TgtStreamRef hold(out);
    enc.Write(*out, static_cast<uint32_t>(pngRow.size()));
    return static_cast<rtl::MemoryStream*>(out->GetTStream())->Bytes();
  }();

  struct Case {
    const char* what;
    std::function<TgtPDDictionary*()> dict;
    std::string raw;
    bool answered;
    std::vector<TgtStreamType> chain;
    std::string decoded;
  };
  const Case cases[] = {
      {"/Filter /FlateDecode alone", [] { return DictOf({{"Filter", Name("FlateDecode").release()}}); }, flate, true,
       {stFlate, stFile}, kHello},
      {"/F /AHx of an inline image", [] { return DictOf({{"F", Name("AHx").release()}}); }, kHelloAHx, true,
       {stASCIIHex, stFile}, kHello},
      {"/Filter null falls back to /F", [] {
         return DictOf({{"Filter", new TgtPDNull}, {"F", Name("Fl").release()}});
       }, flate, true, {stFlate, stFile}, kHello},
      {"[/A85 /Fl] with [null << /Predictor 12 /Columns 5 >>]: first name applied first", [] {
         return DictOf({{"Filter", Array({Name("ASCII85Decode").release(), Name("FlateDecode").release()}).release()},
                        {"DecodeParms", Array({new TgtPDNull, DictOf({{"Predictor", new TgtPDInteger(12)},
                                                                     {"Columns", new TgtPDInteger(5)}})})
                                            .release()}});
       }, a85OfPng, true, {stFlate, stASCII85, stFile}, kHello},
      {"/DP [<< >> << /Predictor 12 >>] is dropped whole", [] {
         return DictOf({{"Filter", Name("FlateDecode").release()},
                        {"DP", Array({DictOf({}), DictOf({{"Predictor", new TgtPDInteger(12)}})}).release()}});
       }, flate, true, {stFlate, stFile}, kHello},
      {"/Predictor 12.0 is not an integer: ignored", [] {
         return DictOf({{"Filter", Name("FlateDecode").release()},
                        {"DecodeParms", DictOf({{"Predictor", new TgtPDReal(12.0)}})}});
       }, flate, true, {stFlate, stFile}, kHello},
      {"/DecodeParms [] without /Filter: unfiltered", [] { return DictOf({{"DecodeParms", Array({}).release()}}); },
       kHello, true, {stFile}, kHello},
      {"/Filter [] answers the source", [] { return DictOf({{"Filter", Array({}).release()}}); }, kHello, true,
       {stFile}, kHello},
      {"/Filter [/FlateDecode 5]: the chain ends at the number", [] {
         return DictOf({{"Filter", Array({Name("FlateDecode").release(), new TgtPDInteger(5)}).release()}});
       }, flate, true, {stWeird, stFlate, stFile}, ""},
      {"/Filter /Foo", [] { return DictOf({{"Filter", Name("Foo").release()}}); }, kHello, true, {stWeird, stFile},
       ""},
      {"\"flatedecode\" is not a filter name", [] { return DictOf({{"Filter", Name("flatedecode").release()}}); },
       flate, true, {stWeird, stFile}, ""},
      {"absent /Filter with parameters: no stream", [] {
         return DictOf({{"DecodeParms", DictOf({{"Predictor", new TgtPDInteger(12)}})}});
       }, kHello, false, {}, ""},
      {"/Filter as a string: no stream", [] { return DictOf({{"Filter", new TgtPDString("FlateDecode", false)}}); },
       kHello, false, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TgtPDDictionary> dict(c.dict());
    TgtPDDictionary* given = dict.get();
    TgtStream* raw = Source(c.raw);
    std::unique_ptr<TgtPDStream> s = TgtPDFilterManager::GetFilter(dict, raw);
    if (!c.answered) {
      EXPECT_EQ(s, nullptr);
      EXPECT_EQ(dict.get(), given);  // still the caller's
      TgtStreamRef(raw).reset();
      continue;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetDict(), given);
    EXPECT_EQ(Chain(s->GetStream()), c.chain);
    TgtStream& top = *s->GetStream();
    if (top.GetType() == stWeird) {
      // Look-ahead and block reads find the end at once.
      top.Reset();
      EXPECT_EQ(top.LookChar(), -1);
      uint8_t buf[16];
      EXPECT_EQ(top.Read(buf, sizeof buf), 0u);
    } else {
      EXPECT_EQ(filtertest::Decode(top), c.decoded);
      EXPECT_EQ(top.LookChar(), -1);
    }
  }
}

TEST(FilterManager, MissingDictionaryOrStreamRaises) {
  std::unique_ptr<TgtPDDictionary> none;
  TgtStreamRef raw(Source("x"));
  EXPECT_THROW(TgtPDFilterManager::GetFilter(none, raw.get()), ExInvalidObject);
  auto dict = std::make_unique<TgtPDDictionary>(nullptr);
  try {
    TgtPDFilterManager::GetFilter(dict, nullptr);
    FAIL();
  } catch (const ExInvalidStream& e) {
    EXPECT_EQ(e.Message(), u"Invalid Stream");
  }
}

TEST(FilterManager, EndOfDataStreamPassesBytesOnlyToGetChar) {
  TgtStreamRef raw(Source("ab"));
  TgtEOFStream eof(raw.get());
  eof.Reset();
  EXPECT_EQ(eof.LookChar(), -1);
  uint8_t buf[4];
  EXPECT_EQ(eof.Read(buf, 4), 0u);
  EXPECT_EQ(eof.GetChar(), 'a');
  EXPECT_EQ(eof.GetSize(), 0);
  EXPECT_EQ(raw->RefCount(), 1);  // borrowed
}

TEST(FilterManager, TypedParametersAndJBIG2Globals) {
  auto* ccitt = DictOf({{"K", new TgtPDInteger(-1)},
                        {"Columns", new TgtPDReal(100)},
                        {"BlackIs1", new TgtPDBoolean(true)},
                        {"EndOfBlock", new TgtPDInteger(0)}});
  const TgtCCITTParams p = ReadCCITTParams(ccitt);
  EXPECT_EQ(p.K, -1);
  EXPECT_EQ(p.Columns, 1728);  // a real is not an integer
  EXPECT_TRUE(p.BlackIs1);
  EXPECT_TRUE(p.EndOfBlock);  // an integer is not a boolean
  delete ccitt;

  TgtPDBaseDoc doc;
  auto globals = std::make_unique<TgtPDStream>(TgtStreamRef(Source("G")), std::make_unique<TgtPDDictionary>(&doc), 7, 0);
  TgtStream* globalData = globals->GetStream();
  doc.AddToCollection(std::move(globals));
  TgtPDDictionary dict(&doc);
  auto parms = std::make_unique<TgtPDArray>(&doc);
  auto first = std::make_unique<TgtPDDictionary>(&doc);
  first->Add("JBIG2Globals", std::make_unique<TgtPDIndirectRef>(7, 0));
  parms->Add(std::move(first));
  dict.Add("DecodeParms", std::move(parms));
  EXPECT_EQ(FindJBIG2Globals(dict), globalData);
  TgtPDDictionary abbreviated(&doc);
  abbreviated.Add("DP", dict.LookUpClone("DecodeParms"));
  EXPECT_EQ(FindJBIG2Globals(abbreviated), nullptr);  // the full key only
}

TEST(FilterManager, WholeStreamReadStopsAtTheCap) {
  TgtStreamRef raw(Source(std::string(1000, 'x')));
  EXPECT_EQ(ReadWholeStream(*raw, 1000).size(), 1000u);
  raw->Reset();
  try {
    ReadWholeStream(*raw, 999);
    FAIL();
  } catch (const ExOutofMemory& e) {
    EXPECT_EQ(e.Message(), u"Out of Memory");
  }
}

}  // namespace
