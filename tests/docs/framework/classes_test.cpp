#include "docs/framework/classes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"

using namespace framework;

namespace {

// Logs its destruction, so that frees are counted and ordered.
std::vector<std::string> gFreed;

class Leaf : public TgtDocItem {
 public:
  explicit Leaf(std::string name) : name_(std::move(name)) {}
  ~Leaf() override { gFreed.push_back(name_); }
  std::unique_ptr<TgtDocItem> Clone() const override {
    auto copy = std::make_unique<Leaf>(name_ + "'");
    Assign(*this, *copy);
    return copy;
  }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// A concrete composite, as a paragraph or a column is.
class Group : public TgtCompositeDocItem {
 public:
  std::unique_ptr<TgtDocItem> Clone() const override {
    auto copy = std::make_unique<Group>();
    Assign(*this, *copy);
    return copy;
  }
};

std::vector<std::string> Names(const TgtCompositeDocItem& c) {
  std::vector<std::string> names;
  for (const auto& item : c.Items()) names.push_back(static_cast<const Leaf&>(*item).Name());
  return names;
}

std::unique_ptr<Group> ThreeLeaves() {
  auto g = std::make_unique<Group>();
  for (const char* name : {"a", "b", "c"}) g->Add(std::make_unique<Leaf>(name));
  return g;
}

}  // namespace

TEST(DocItem, BoundingRectFollowsPositionAndSize) {
  TgtDocItem item;
  item.SetX(5);
  item.SetY(7);
  item.SetHeight(3);
  item.SetWidth(10);
  EXPECT_EQ(item.BoundingRect(), (gdi::Rect{5, 7, 15, 10}));
  // Not normalised.
  item.SetBoundingRect({10, 20, 4, 5});
  EXPECT_EQ(item.Width(), -6);
  EXPECT_EQ(item.Height(), -15);
  EXPECT_EQ(item.BoundingRect(), (gdi::Rect{10, 20, 4, 5}));
  item.ShiftByOffset(-10, 1);
  EXPECT_EQ(item.BoundingRect(), (gdi::Rect{0, 21, -6, 6}));
}

TEST(DocItem, AssignCopiesStateButNotLinksOrOwnership) {
  TgtDocItem other, parentless;
  Group parent;
  TgtDocItem source;
  source.SetBoundingRect({1, 2, 11, 22});
  source.SetAdditionalInfo(7);
  source.SetDirty(true);
  source.SetMarkForDelete(true);
  source.SetMeasurementUnit(muTwips);
  source.SetPageNumber(3);
  source.SetTag(std::make_unique<TgtDocItem>());
  source.SetAssociatedItem(&other);

  TgtDocItem dest;
  dest.SetTag(std::make_unique<TgtDocItem>());
  TgtDocItem* keptTag = dest.Tag();
  dest.SetParent(&parent);
  dest.SetAssociatedItem(&parentless);
  dest.SetPageNumber(9);
  dest.SetPrevElement(&other);
  dest.SetNextElement(&other);
  source.Assign(source, dest);

  EXPECT_EQ(dest.BoundingRect(), (gdi::Rect{1, 2, 11, 22}));
  EXPECT_EQ(dest.AdditionalInfo(), 7);
  EXPECT_TRUE(dest.Dirty());
  EXPECT_TRUE(dest.MarkForDelete());
  EXPECT_EQ(dest.MeasurementUnit(), muTwips);
  EXPECT_EQ(dest.Tag(), keptTag);
  EXPECT_EQ(dest.Parent(), &parent);
  EXPECT_EQ(dest.AssociatedItem(), &parentless);
  EXPECT_EQ(dest.PageNumber(), 9);
  EXPECT_EQ(dest.PrevElement(), nullptr);
  EXPECT_EQ(dest.NextElement(), nullptr);

  auto copy = source.Clone();
  EXPECT_EQ(copy->BoundingRect(), source.BoundingRect());
  EXPECT_EQ(copy->Tag(), nullptr);
}

TEST(CompositeDocItem, ClonesAndFreesChildrenExactlyOnce) {
  gFreed.clear();
  {
    auto source = ThreeLeaves();
    source->SetX(4);
    auto clone = source->Clone();
    auto& copy = static_cast<Group&>(*clone);
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"a'", "b'", "c'"}));
    EXPECT_EQ(copy.X(), 4);
    clone.reset();
    EXPECT_EQ(gFreed, (std::vector<std::string>{"a'", "b'", "c'"}));
    EXPECT_EQ(Names(*source), (std::vector<std::string>{"a", "b", "c"}));

    // Assigning over a filled composite replaces (and frees) its children.
    Group target;
    target.Add(std::make_unique<Leaf>("old"));
    source->Assign(*source, target);
    EXPECT_EQ(Names(target), (std::vector<std::string>{"a'", "b'", "c'"}));
    EXPECT_EQ(gFreed.back(), "old");
    gFreed.clear();
  }
  // The source and the target, each in list order.
  EXPECT_EQ(gFreed, (std::vector<std::string>{"a'", "b'", "c'", "a", "b", "c"}));
  EXPECT_EQ(TgtCompositeDocItem().Clone(), nullptr);
}

TEST(CompositeDocItem, ListOperationsHandChildrenBack) {
  gFreed.clear();
  auto g = ThreeLeaves();
  TgtDocItem* b = g->GetItem(1);
  EXPECT_EQ(g->GetIndexOf(b), 1);
  g->Insert(3, std::make_unique<Leaf>("d"));
  g->Insert(0, std::make_unique<Leaf>("z"));
  EXPECT_EQ(Names(*g), (std::vector<std::string>{"z", "a", "b", "c", "d"}));

  std::unique_ptr<TgtDocItem> removed = g->Remove(b);
  EXPECT_EQ(removed.get(), b);
  EXPECT_EQ(g->Remove(b), nullptr);
  EXPECT_EQ(g->GetIndexOf(b), -1);
  std::unique_ptr<TgtDocItem> first = g->RemoveAt(0);
  EXPECT_EQ(static_cast<Leaf&>(*first).Name(), "z");
  std::vector<std::unique_ptr<TgtDocItem>> rest = g->Clear();
  EXPECT_EQ(rest.size(), 3u);
  EXPECT_EQ(g->Count(), 0);
  EXPECT_TRUE(gFreed.empty());  // every former child is still alive

  // Index errors change nothing.
  auto h = ThreeLeaves();
  const struct {
    const char* what;
    std::function<void()> call;
    const char* message;
  } bad[] = {
      {"GetItem(3)", [&] { h->GetItem(3); }, "List index out of bounds (3)"},
      {"GetItem(-1)", [&] { h->GetItem(-1); }, "List index out of bounds (-1)"},
      {"RemoveAt(3)", [&] { h->RemoveAt(3); }, "List index out of bounds (3)"},
      {"Insert(4)", [&] { h->Insert(4, std::make_unique<Leaf>("x")); }, "List index out of bounds (4)"},
  };
  for (const auto& c : bad) {
    try {
      c.call();
      ADD_FAILURE() << c.what;
    } catch (const rtl::ListError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
    EXPECT_EQ(Names(*h), (std::vector<std::string>{"a", "b", "c"})) << c.what;
  }
}

TEST(CompositeDocItem, ShiftMovesDirectChildrenOnly) {
  auto outer = std::make_unique<Group>();
  outer->SetBoundingRect({100, 100, 200, 200});
  auto* inner = static_cast<Group*>(outer->Add(std::make_unique<Group>()));
  inner->SetBoundingRect({10, 10, 20, 20});
  TgtDocItem* grandchild = inner->Add(std::make_unique<TgtDocItem>());
  grandchild->SetBoundingRect({1, 1, 2, 2});

  outer->ShiftElementsByOffset(5, -5, false);
  EXPECT_EQ(inner->BoundingRect(), (gdi::Rect{15, 5, 25, 15}));
  EXPECT_EQ(grandchild->BoundingRect(), (gdi::Rect{1, 1, 2, 2}));
  EXPECT_EQ(outer->BoundingRect(), (gdi::Rect{100, 100, 200, 200}));
  outer->ShiftElementsByOffset(1, 1, true);
  EXPECT_EQ(outer->BoundingRect(), (gdi::Rect{101, 101, 201, 201}));
  EXPECT_EQ(inner->BoundingRect(), (gdi::Rect{16, 6, 26, 16}));
}

TEST(DrawingRecords, DefaultsAssignAndSetBits) {
  TgtFont font;
  EXPECT_EQ(font.Size, 8);
  EXPECT_TRUE(font.Name.empty());
  TgtPen pen;
  pen.Color = {1, 2, 3};
  pen.Width = 4;
  pen.Style = psDot;
  font.Assign(pen);  // another class: ignored
  EXPECT_EQ(font.Size, 8);

  TgtFont source;
  source.FontIndex = 5;
  source.Name = u"Arial";
  source.Size = 12;
  source.Style = SetBit(fsBold) | SetBit(fsUnderline);
  source.FontFamily = SetBit(ffSwiss);
  font.Assign(source);
  EXPECT_EQ(font.Name, u"Arial");
  EXPECT_EQ(font.Size, 12);
  EXPECT_EQ(font.Style, 0b101);  // fsUnderline is bit 2
  EXPECT_EQ(font.FontFamily, 0b100);
  EXPECT_EQ(font.FontIndex, 0);  // not copied

  TgtPen copy;
  copy.Assign(pen);
  EXPECT_EQ(copy.Color, (TgtRGBColor{1, 2, 3}));
  EXPECT_EQ(copy.Width, 4);
  EXPECT_EQ(copy.Style, psDot);
  EXPECT_EQ(pen.Color.ToColorRef(), 0x030201u);
  EXPECT_EQ(SetBit(ecSave), 2);
  EXPECT_TRUE(InSet(SetBit(ecOpen) | SetBit(ecEdit), ecEdit));
}

TEST(DrawingRecords, RegisteredCanvasClassMakesCanvases) {
  struct NullCanvas : TgtBaseCanvas {
    gdi::Canvas* target = nullptr;
    gdi::Size Measure(const std::u16string& s) override { return {static_cast<int32_t>(s.size()), 1}; }
    std::unique_ptr<rtl::Stream> GetImageStream(const std::vector<uint8_t>&) override { return nullptr; }
    void DrawString(const std::u16string&, int32_t, int32_t, bool) override {}
    void DrawImage(rtl::Stream*, const gdi::Rect&) override {}
    void DrawLine(const gdi::Point&, const gdi::Point&) override {}
    void DrawRect(const gdi::Rect&, bool, bool) override {}
    void CreateCanvas() override {}
  };
  const TgtCanvasFactory before = RegisteredCanvasClass();
  RegisterCanvasClass(nullptr);
  EXPECT_EQ(CreateRegisteredCanvas(), nullptr);
  RegisterCanvasClass([](gdi::Canvas* target) -> std::unique_ptr<TgtBaseCanvas> {
    auto canvas = std::make_unique<NullCanvas>();
    canvas->target = target;
    return canvas;
  });
  auto canvas = CreateRegisteredCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->Measure(u"abc").cx, 3);
  // Pen, font and brush are borrowed.
  TgtPen pen;
  canvas->SetPen(&pen);
  EXPECT_EQ(canvas->Pen(), &pen);
  EXPECT_EQ(canvas->Font(), nullptr);
  RegisterCanvasClass(before);
}
