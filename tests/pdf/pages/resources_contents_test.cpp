// Resource names and the contents' stream list: streams added before,
// after or at a position.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "tests/pdf/pages/page_fixture.h"

namespace {

using namespace pdf;
using pagefixture::Doc;

TEST(Resource, NewNamesCarryTheKindPrefixAndAreNotInUse) {
  Doc d(pagefixture::OnePage("/Resources << /XObject << /QRXbj1 4 0 R >> >>"));
  TgtPDResource* res = d.tree->GetPage(1)->Resource();
  const struct {
    TgtPDResourceType kind;
    const char* prefix;
  } kinds[] = {{resExtGState, "QRGS"}, {resColorSpace, "QRCS"}, {resPattern, "QRPtrn"}, {resShading, "QRShd"},
               {resXObject, "QRXbj"},  {resFont, "QRFnt"},      {resProcSet, "QRProS"}, {resProperties, "QRProp"}};
  for (const auto& k : kinds) {
    const std::regex shape(std::string(k.prefix) + "(0|[1-9][0-9]{0,9})");
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
      const std::string name = res->GetResourceName(k.kind);
      EXPECT_TRUE(std::regex_match(name, shape)) << name;
      names.insert(name);
    }
    EXPECT_GT(names.size(), 15u) << k.prefix;
  }
  TgtPDDictionary* xobjects = res->GetSubDictionary(resXObject);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(xobjects->LookupRefObj(res->GetResourceName(resXObject)), nullptr);
}

// Page 3 with the given /Contents; objects 4 and 5 are streams, 6 the one
// to add.
std::vector<std::string> WithContents(const std::string& contents) {
  return {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /Contents " + contents + " >>", pagefixture::Stream("", "old"),
          pagefixture::Stream("", "second"), pagefixture::Stream("", "new")};
}

std::vector<int32_t> ContentRefs(Doc& d) {
  std::vector<int32_t> out;
  const TgtPDBaseObject* c = d.Object(3)->LookUp("Contents");
  if (!c || !c->IsArray()) return out;
  for (int32_t i = 0; i < static_cast<const TgtPDArray*>(c)->GetLength(); ++i)
    out.push_back(static_cast<const TgtPDArray*>(c)->GetRefObj(i)->GetObjNumber());
  return out;
}

TEST(Contents, AddStreamBeforeAfterOrAt) {
  const struct {
    const char* contents;
    bool atFirst;
    int32_t at;
    std::vector<int32_t> refs;
    int32_t newViewAt;
  } cases[] = {
      {"4 0 R", true, -1, {6, 4}, 0},      {"4 0 R", false, -1, {4, 6}, 1},   {"4 0 R", false, 0, {6, 4}, 0},
      {"[4 0 R 5 0 R]", true, -1, {6, 4, 5}, 0}, {"[4 0 R 5 0 R]", false, -1, {4, 5, 6}, 2},
      {"[4 0 R 5 0 R]", true, 1, {4, 6, 5}, 1},  {"[4 0 R 5 0 R]", false, 3, {4, 5}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.contents << " first " << c.atFirst << " at " << c.at);
    Doc d(WithContents(c.contents));
    TgtPDPage* page = d.tree->GetPage(1);
    TgtPDContents* contents = page->Contents();
    auto* added = static_cast<TgtPDStream*>(d.Any(6));
    contents->AddStream(std::make_unique<TgtPDContentStream>(&d.doc, added, page), c.atFirst, c.at);
    EXPECT_EQ(ContentRefs(d), c.refs);
    EXPECT_EQ(contents->StreamCount(), static_cast<int32_t>(c.refs.size()));
    if (c.newViewAt >= 0) EXPECT_EQ(contents->GetContentStream(c.newViewAt)->GetStream(), added);
  }
  // A single stream turns into a new indirect array that /Contents names.
  Doc d(WithContents("4 0 R"));
  TgtPDPage* page = d.tree->GetPage(1);
  page->Contents()->AddStream(
      std::make_unique<TgtPDContentStream>(&d.doc, static_cast<TgtPDStream*>(d.Any(6)), page), false);
  const TgtPDBaseObject* stored = d.Object(3)->LookupRefObj("Contents");
  ASSERT_TRUE(stored->IsIndirectRef());
  EXPECT_EQ(stored->GetObjNumber(), 7);
  EXPECT_EQ(page->Contents()->BaseObject(), d.Any(7));
}

TEST(Contents, StreamListSkipsElementsThatAreNotStreams) {
  Doc d(WithContents("[4 0 R 2 0 R 5 0 R]"));
  TgtPDContents* contents = d.tree->GetPage(1)->Contents();
  EXPECT_EQ(contents->StreamCount(), 3);
  EXPECT_EQ(contents->GetContentStream(1)->GetStream(), d.Any(5));
  EXPECT_EQ(contents->GetContentStream(2), nullptr);
  EXPECT_EQ(contents->GetContentStream(-1), nullptr);
  Doc none(pagefixture::OnePage(""));
  EXPECT_EQ(none.tree->GetPage(1)->Contents(), nullptr);
}

}  // namespace
