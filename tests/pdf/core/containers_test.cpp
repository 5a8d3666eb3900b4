#include "pdf/core/containers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/core/base_doc.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/pd_stream.h"
#include "platform/rtl/exceptions.h"

namespace {

using namespace pdf;

TgtPDObjectPtr Name(const char* n) { return std::make_unique<TgtPDName>(n); }
TgtPDObjectPtr Int(int64_t v) { return std::make_unique<TgtPDInteger>(v); }

std::string Keys(const TgtPDDictionary& d) {
  std::string out;
  for (int i = 0; i < d.GetLength(); ++i) out += d.GetKey(i) + ",";
  return out;
}

std::string NameOf(const TgtPDBaseObject* o) {
  return o && o->IsName() ? static_cast<const TgtPDName*>(o)->GetValue() : "<none>";
}

int64_t IntOf(const TgtPDBaseObject* o) { return o && o->IsInteger() ? static_cast<const TgtPDInteger*>(o)->GetValue() : -999; }

TEST(PdfDictionary, LookupsFindTheLastExactThenTheLastFolded) {
  TgtPDDictionary d(nullptr);
  d.Add("Type", Name("Page"));
  d.Add("type", Name("Font"));
  EXPECT_EQ(NameOf(d.LookUp("Type")), "Page");
  EXPECT_EQ(NameOf(d.LookUp("TYPE")), "Font");
  EXPECT_EQ(d.LookUp("Subtype"), nullptr);

  d.Add("Width", Int(1));
  d.Add("Width", Int(2));
  EXPECT_EQ(IntOf(d.LookUp("Width")), 2);
  EXPECT_EQ(d.GetLength(), 4);

  auto absent = d.LookUpClone("Nothing");
  EXPECT_TRUE(absent->IsNull());
  auto found = d.LookupRefObjClone("Width");
  EXPECT_EQ(IntOf(found.get()), 2);

  TgtPDName key("K");
  d.Add(&key, Int(3));
  TgtPDInteger notAName(1);
  d.Add(&notAName, Int(4));
  EXPECT_EQ(IntOf(d.LookUp("K")), 3);
  EXPECT_EQ(d.GetLength(), 5);
  EXPECT_EQ(d.GetKey(5), "");
  EXPECT_EQ(d.GetValue(-1), nullptr);
}

TEST(PdfDictionary, RemovalSortsTheKeys) {
  TgtPDDictionary d(nullptr);
  for (const char* k : {"Type", "Length", "Filter", "BBox"}) d.Add(k, Int(1));
  d.SetKeyValue("Length", Int(7));
  EXPECT_EQ(Keys(d), "BBox,Filter,Type,Length,");
  EXPECT_EQ(IntOf(d.LookUp("Length")), 7);
  d.Add("A1", Int(0));  // later adds append again
  EXPECT_EQ(Keys(d), "BBox,Filter,Type,Length,A1,");

  // An absent key changes neither the order nor the changed flag.
  TgtPDDictionary e(nullptr);
  for (const char* k : {"Zeta", "Alpha"}) e.Add(k, Int(1));
  e.SetIsChanged(false);
  e.Remove("Missing");
  EXPECT_EQ(Keys(e), "Zeta,Alpha,");
  EXPECT_FALSE(e.IsChanged());
  TgtPDName key("Zeta");
  e.Remove(&key);  // a name key only marks the dictionary changed
  EXPECT_EQ(e.GetLength(), 2);
  EXPECT_TRUE(e.IsChanged());

  // The entry removed is the one that matches byte for byte, whichever case
  // variant sorts first.
  const struct {
    std::vector<const char*> keys;
    const char* remove;
    std::string left;
  } cases[] = {
      {{"type", "Type"}, "Type", "type,"},
      {{"Type", "type"}, "type", "Type,"},
      {{"TYPE", "type", "Type"}, "Type", "TYPE,type,"},
      {{"B", "a", "C"}, "A", "B,C,"},  // no exact entry: the folded match goes
      {{"Width", "Width"}, "Width", "Width,"},
  };
  for (const auto& c : cases) {
    TgtPDDictionary f(nullptr);
    for (const char* k : c.keys) f.Add(k, Int(1));
    f.Remove(c.remove);
    EXPECT_EQ(Keys(f), c.left) << c.remove;
  }
}

TEST(PdfDictionary, CloneSortsCaseSensitivelyLowerCaseFirst) {
  TgtPDDictionary d(5, 0, nullptr);
  d.Add("Type", Name("XObject"));
  d.Add("Subtype", Name("Form"));
  d.Add("length", Int(3));
  d.Add("Length", Int(4));
  d.Add("A", std::make_unique<TgtPDIndirectRef>(9, 0));
  d.SetIsChanged(false);
  auto clone = d.Clone();
  auto& c = static_cast<TgtPDDictionary&>(*clone);
  EXPECT_EQ(Keys(c), "A,length,Length,Subtype,Type,");
  EXPECT_EQ(c.GetObjNumber(), 5);
  EXPECT_TRUE(c.IsChanged());
  EXPECT_TRUE(c.LookupRefObj("A")->IsIndirectRef());  // references are cloned, not resolved
  // Its own values: changing the clone leaves the source alone.
  c.SetKeyValue("Subtype", Name("Image"));
  EXPECT_EQ(NameOf(d.LookUp("Subtype")), "Form");
  EXPECT_EQ(Keys(d), "Type,Subtype,length,Length,A,");
  // The clone's store keeps comparing with case: removing "length" leaves "Length".
  c.Remove("length");
  EXPECT_EQ(IntOf(c.LookUp("Length")), 4);
}

TEST(PdfDictionary, TypeTestsAndValueReplacement) {
  const struct {
    const char* key;
    TgtPDObjectPtr value;
    bool page;
  } cases[] = {
      {"Type", Name("Page"), true},
      {"Types", Name("Page"), true},
      {"Type", std::make_unique<TgtPDIndirectRef>(5, 0), false},
      {"type", Name("Page"), true},
      {"Type", Name("Pages"), false},
  };
  for (const auto& c : cases) {
    TgtPDDictionary d(nullptr);
    d.Add(c.key, c.value->Clone());
    EXPECT_EQ(d.IsDict("Page"), c.page) << c.key;
  }
  EXPECT_FALSE(TgtPDDictionary(nullptr).IsDict("Page"));

  // SetValue hands back what it replaces: nothing leaks, nothing is freed twice.
  TgtPDDictionary d(nullptr);
  d.Add("N", Int(1));
  d.SetIsChanged(false);
  TgtPDObjectPtr old = d.SetValue(0, Int(2));
  EXPECT_EQ(IntOf(old.get()), 1);
  EXPECT_EQ(IntOf(d.GetValue(0)), 2);
  EXPECT_FALSE(d.IsChanged());
  EXPECT_EQ(d.SetValue(3, Int(5)), nullptr);
  d.SetKey(0, "M");
  EXPECT_EQ(Keys(d), "M,");
}

// Name and key texts are shared between holders while short and owned when
// long; either way a copy must outlive its source, and a change to one
// holder must not show through another.
TEST(PdfDictionary, NameAndKeyTextsOfAnyLengthOutliveTheirSource) {
  const std::string texts[] = {"", "F1", std::string(64, 'k'), std::string(65, 'k'),
                               std::string("a\0b", 3) + std::string(5000, 'z')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    auto name = std::make_unique<TgtPDName>("");
    name->SetName(std::string(text));  // the source text goes at once
    TgtPDObjectPtr copy = name->Clone();
    TgtPDName assigned("other");
    assigned.Assign(*name);
    name->SetName("changed");
    name.reset();
    EXPECT_EQ(NameOf(copy.get()), text);
    EXPECT_EQ(assigned.GetValue(), text);

    auto d = std::make_unique<TgtPDDictionary>(nullptr);
    d->Add(std::string(text), Int(1));
    d->Add("Other", Int(2));
    TgtPDObjectPtr clone = d->Clone();
    std::unique_ptr<TgtPDDictionary> inOrder = d->CopyInOrder();
    d->SetKey(0, "renamed");
    d.reset();
    const auto& c = static_cast<const TgtPDDictionary&>(*clone);
    EXPECT_EQ(IntOf(c.LookUp(text)), 1);
    EXPECT_EQ(inOrder->GetKey(0), text);
    inOrder->Remove(text);
    EXPECT_EQ(Keys(*inOrder), "Other,");
  }

  // Past the shared table's room, new texts are owned and read the same.
  std::vector<std::unique_ptr<TgtPDName>> many;
  for (int i = 0; i < 40000; ++i) many.push_back(std::make_unique<TgtPDName>("N" + std::to_string(i)));
  for (int i = 0; i < 40000; i += 997) {
    TgtPDObjectPtr copy = many[static_cast<size_t>(i)]->Clone();
    many[static_cast<size_t>(i)].reset();
    EXPECT_EQ(NameOf(copy.get()), "N" + std::to_string(i));
  }
}

TEST(PdfArray, ElementsClonesAndSharing) {
  TgtPDArray a(nullptr);
  EXPECT_FALSE(a.IsChanged());
  for (int i = 0; i < 3; ++i) a.Add(Int(i));
  EXPECT_TRUE(a.IsChanged());
  auto none = a.GetClone(10);
  EXPECT_TRUE(none->IsNull());
  EXPECT_EQ(none->GetObjNumber(), -1);
  EXPECT_EQ(IntOf(a.GetClone(1).get()), 1);

  a.Insert(Int(9), 3);
  EXPECT_THROW(a.Insert(Int(9), 5), rtl::ListError);
  EXPECT_THROW(a.Insert(Int(9), -1), rtl::ListError);
  a.Remove(7);
  a.SetIsChanged(false);
  a.SetValue(Int(8), 0);
  EXPECT_FALSE(a.IsChanged());
  a.SetValue(Int(10), 4);  // at the end: appended
  EXPECT_THROW(a.SetValue(Int(11), 6), rtl::ListError);
  EXPECT_EQ(a.GetLength(), 5);
  EXPECT_EQ(IntOf(a.Get(0)), 8);

  // A clone shares the store, which outlives the array it was cloned from.
  auto clone = std::make_unique<TgtPDArray>(nullptr);
  {
    TgtPDArray source(nullptr, 4, 0);
    source.Add(Int(1));
    auto c = source.Clone();
    clone.reset(static_cast<TgtPDArray*>(c.release()));
    clone->Add(Int(2));
    EXPECT_EQ(source.GetLength(), 2);
    EXPECT_EQ(clone->GetObjNumber(), 4);
  }
  EXPECT_EQ(IntOf(clone->Get(1)), 2);

  // Assign copies deeply, even from an array sharing its own store.
  TgtPDArray nested(nullptr);
  auto inner = std::make_unique<TgtPDDictionary>(nullptr);
  inner->Add("R", std::make_unique<TgtPDIndirectRef>(3, 0));
  nested.Add(std::move(inner));
  nested.Add(std::make_unique<TgtPDNull>(7, 0));
  nested.Add(std::make_unique<TgtPDCommand>("x"));
  nested.Add(std::make_unique<TgtPDString>("s", true));
  TgtPDArray copy(nullptr);
  copy.Assign(nested);
  ASSERT_EQ(copy.GetLength(), 3);  // the command is not copied
  EXPECT_NE(copy.GetRefObj(0), nested.GetRefObj(0));
  EXPECT_TRUE(copy.GetRefObj(1)->IsNull());
  EXPECT_TRUE(static_cast<TgtPDString*>(copy.GetRefObj(2))->IsHexString());
  auto self = nested.Clone();
  self->Assign(nested);
  EXPECT_EQ(nested.GetLength(), 7);

  std::vector<TgtPDIndirectRef*> refs;
  nested.Add(std::make_unique<TgtPDIndirectRef>(4, 0));
  nested.GetIndirectRefs(refs);
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[0]->GetObjNumber(), 3);
  EXPECT_EQ(refs[2]->GetObjNumber(), 4);
}

TEST(PdfCollection, GrowsByAQuarterAndStoresSparsely) {
  TgtPDCollection c(nullptr, 100);
  c.Add(std::make_unique<TgtPDInteger>(1, 130, 0));
  EXPECT_EQ(c.Capacity(), 156);  // 100, 125, 156
  EXPECT_EQ(IntOf(c.GetObject(130)), 1);
  EXPECT_EQ(c.GetObject(131), nullptr);
  EXPECT_EQ(c.GetObject(-1), nullptr);
  EXPECT_EQ(c.GetObject(1000), nullptr);

  TgtPDCollection small(nullptr, 0);
  small.Add(std::make_unique<TgtPDNull>(2, 0));
  EXPECT_GT(small.Capacity(), 2);

  // A huge number costs no memory for the slots below it.
  TgtPDCollection hostile(nullptr, 1);
  hostile.Add(std::make_unique<TgtPDNull>(2000000000, 0));
  EXPECT_EQ(hostile.Count(), 1);

  const struct {
    TgtPDObjectPtr value;
  } refused[] = {{nullptr}, {std::make_unique<TgtPDInteger>(5)}, {std::make_unique<TgtPDInteger>(5, 130, 0)}};
  for (const auto& r : refused) {
    TgtPDObjectPtr value = r.value ? r.value->Clone() : nullptr;
    TgtPDBaseObject* raw = value.get();
    try {
      c.Add(std::move(value));
      ADD_FAILURE();
    } catch (const ExInvalidObject& e) {
      EXPECT_EQ(e.Message(), u"Invalid Object");
    }
    EXPECT_EQ(value.get(), raw);  // still the caller's
  }
  EXPECT_EQ(IntOf(c.GetObject(130)), 1);  // the occupant stays
  EXPECT_EQ(c.Capacity(), 156);
}

TEST(PdfBaseDoc, ReferencesResolveThroughTheCollection) {
  TgtPDBaseDoc doc;
  EXPECT_EQ(doc.GetObject(1), nullptr);
  auto page = std::make_unique<TgtPDDictionary>(4, 0, &doc);
  page->Add("Type", Name("Page"));
  TgtPDDictionary* pagePtr = page.get();
  doc.AddToCollection(std::move(page));
  doc.AddToCollection(std::make_unique<TgtPDError>());  // numbers 0: stored, then dropped on lookup

  TgtPDDictionary root(&doc);
  root.Add("Kid", std::make_unique<TgtPDIndirectRef>(4, 7));  // the generation is not compared
  root.Add("Lost", std::make_unique<TgtPDIndirectRef>(99, 0));
  EXPECT_EQ(root.LookUp("Kid"), pagePtr);
  EXPECT_TRUE(root.LookupRefObj("Kid")->IsIndirectRef());
  EXPECT_EQ(root.LookUp("Lost"), nullptr);
  auto kidCopy = root.LookUpClone("Kid");
  EXPECT_TRUE(kidCopy->IsDict("Page"));
  EXPECT_NE(kidCopy.get(), pagePtr);

  TgtPDArray kids(&doc);
  kids.Add(std::make_unique<TgtPDIndirectRef>(4, 0));
  EXPECT_EQ(kids.Get(0), pagePtr);
  EXPECT_TRUE(kids.GetRefObj(0)->IsIndirectRef());
  TgtPDArray unbound(nullptr);
  unbound.Add(std::make_unique<TgtPDIndirectRef>(4, 0));
  EXPECT_TRUE(unbound.Get(0)->IsIndirectRef());

  EXPECT_FALSE(doc.IsObjectWritten(4));
  pagePtr->SetIsWritten(true);
  EXPECT_TRUE(doc.IsObjectWritten(4));
  EXPECT_EQ(doc.GetObject(0), nullptr);
  EXPECT_FALSE(doc.IsObjectWritten(55));
}

}  // namespace
