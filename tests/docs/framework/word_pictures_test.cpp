// Pictures, text boxes and the document's resources of the Word model:
// where an image finds its data, how far text keeps off a drawing, what
// copies own, and what a text box draws.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "docs/framework/word_drawings.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_resources.h"
#include "platform/rtl/streams.h"
#include "tests/docs/framework/support/recording_canvas.h"

using namespace framework;
using framework::test::RecordingCanvas;

namespace word_pictures_test {

std::unique_ptr<TgtImageResource> StreamResource(const std::u16string& name, const std::string& bytes,
                                                 TgtImageFormat format = ifPNG) {
  auto r = std::make_unique<TgtImageResource>(name);
  r->SetResourceStream(std::make_unique<rtl::MemoryStream>(bytes));
  r->SetImageFormat(format);
  return r;
}

std::string BytesOf(rtl::Stream* s) {
  if (!s) return "<none>";
  s->Seek(0, rtl::SeekOrigin::Beginning);
  return s->ReadAll();
}

// Says when it is freed.
struct Counted : TgtDocItem {
  explicit Counted(int* freed) : freed(freed) {}
  ~Counted() override { ++*freed; }
  int* freed;
};

TEST(ResourceCollection, IdsContinueOneSequenceAcrossCollections) {
  TgtResourceCollection first, second;
  auto a = std::make_unique<TgtResource>(u"a");
  auto b = std::make_unique<TgtResource>(u"a");
  const int32_t idA = a->ResourceId();
  EXPECT_GT(idA, 0);
  EXPECT_EQ(b->ResourceId(), idA + 1);
  EXPECT_EQ(first.AddResource(std::move(a)), nullptr);
  EXPECT_EQ(second.AddResource(std::move(b)), nullptr);
  EXPECT_EQ(TgtResource(u"c").ResourceId(), idA + 2);
  EXPECT_TRUE(first.ContainsResource(idA));
  EXPECT_TRUE(second.ContainsResource(idA + 1));
}

TEST(ResourceCollection, RefusesATakenNameAndEntersAnEmptyNameByIdOnly) {
  TgtResourceCollection c;
  auto logo = std::make_unique<TgtResource>(u"logo");
  TgtResource* kept = logo.get();
  ASSERT_EQ(c.AddResource(std::move(logo)), nullptr);

  auto again = std::make_unique<TgtResource>(u"logo");
  const int32_t refusedId = again->ResourceId();
  std::unique_ptr<TgtResource> back = c.AddResource(std::move(again));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ResourceId(), refusedId);
  EXPECT_FALSE(c.ContainsResource(refusedId));
  EXPECT_EQ(c.GetResource(u"logo"), kept);

  auto unnamed = std::make_unique<TgtResource>(u"");
  const int32_t unnamedId = unnamed->ResourceId();
  EXPECT_EQ(c.AddResource(std::move(unnamed)), nullptr);
  EXPECT_TRUE(c.ContainsResource(unnamedId));
  EXPECT_FALSE(c.ContainsResource(u""));
  EXPECT_EQ(c.GetResource(u""), nullptr);
  EXPECT_EQ(c.AddResource(nullptr), nullptr);
  EXPECT_EQ(c.GetResource(-7), nullptr);
}

TEST(ResourceCollection, RemovedResourceIsTheCallersAndGoneUnderBothKeys) {
  TgtResourceCollection c;
  auto one = StreamResource(u"one", "1");
  auto two = StreamResource(u"two", "2");
  const int32_t idOne = one->ResourceId(), idTwo = two->ResourceId();
  c.AddResource(std::move(one));
  c.AddResource(std::move(two));

  std::unique_ptr<TgtResource> byId = c.RemoveResource(idOne);
  std::unique_ptr<TgtResource> byName = c.RemoveResource(u"two");
  ASSERT_NE(byId, nullptr);
  ASSERT_NE(byName, nullptr);
  EXPECT_FALSE(c.ContainsResource(u"one") || c.ContainsResource(idOne));
  EXPECT_FALSE(c.ContainsResource(u"two") || c.ContainsResource(idTwo));
  EXPECT_EQ(BytesOf(byId->ResourceStream()), "1");
  EXPECT_EQ(BytesOf(byName->ResourceStream()), "2");
  EXPECT_EQ(c.RemoveResource(idOne), nullptr);
  EXPECT_EQ(c.RemoveResource(u"two"), nullptr);
}

TEST(ResourceCollection, EnumeratorIsANewListInIdOrderAndClearHandsBack) {
  TgtResourceCollection c;
  std::vector<TgtResource*> made;
  for (const char16_t* name : {u"x", u"y", u"z"}) {
    auto r = std::make_unique<TgtResource>(name);
    made.push_back(r.get());
    c.AddResource(std::move(r));
  }
  std::vector<TgtResource*> list = c.GetEnumerator();
  EXPECT_EQ(list, made);
  list.clear();
  EXPECT_EQ(c.GetEnumerator(), made);
  EXPECT_EQ(BytesOf(made[0]->ResourceStream()), "<none>");

  std::vector<std::unique_ptr<TgtResource>> all = c.Clear();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2]->ResourceName(), u"z");
  EXPECT_TRUE(c.GetEnumerator().empty());
  EXPECT_FALSE(c.ContainsResource(u"x"));
}

TEST(Resource, LocationFollowsTheLastDataSetAndEmptyStreamsAreFreed) {
  TgtImageResource r(u"r");
  EXPECT_EQ(r.ImageFormat(), ifBMP);
  EXPECT_EQ(r.Image(), nullptr);
  r.SetResourceStream(std::make_unique<rtl::MemoryStream>());
  EXPECT_EQ(r.ResourceLocation(), rlStream);
  r.SetResourceFile(u"/tmp/picture.png");
  EXPECT_EQ(r.ResourceLocation(), rlFile);
  // The empty stream goes with the resource (the leak check sees it).
}

// A resource that fetches its stream on the first request, as a picture
// kept in a package does.
struct FetchingResource : TgtImageResource {
  explicit FetchingResource(const std::u16string& name) : TgtImageResource(name) { SetResourceLocation(rlStream); }
  rtl::Stream* ResourceStream() override {
    ++requests;
    if (!HeldStream()) SetResourceStream(std::make_unique<rtl::MemoryStream>(std::string("fetched")));
    return HeldStream();
  }
  int requests = 0;
};

TEST(DocImage, FindsItsDataByNameFirstThenById) {
  TgtResourceCollection c;
  auto byName = StreamResource(u"named", "N", ifJPEG);
  auto byId = StreamResource(u"other", "I", ifGIF);
  auto inFile = std::make_unique<TgtImageResource>(u"file");
  inFile->SetResourceFile(u"/pictures/a.png");
  inFile->SetImageFormat(ifTIFF);
  auto fetching = std::make_unique<FetchingResource>(u"pkg");
  const int32_t idOfId = byId->ResourceId();
  FetchingResource* pkg = fetching.get();
  c.AddResource(std::move(byName));
  c.AddResource(std::move(byId));
  c.AddResource(std::move(inFile));
  c.AddResource(std::move(fetching));

  struct Case {
    const char* what;
    std::u16string name;
    int32_t id;
    std::string bytes;
    std::u16string file;
    TgtImageFormat format;
  };
  const Case cases[] = {
      {"name only", u"named", -1, "N", u"", ifJPEG},
      {"id only", u"", idOfId, "I", u"", ifGIF},
      {"name beats id", u"named", idOfId, "N", u"", ifJPEG},
      {"resource kept in a file", u"file", -1, "<none>", u"/pictures/a.png", ifTIFF},
      {"fetched on request", u"pkg", -1, "fetched", u"", ifBMP},
      {"no resource named", u"", -1, "<none>", u"", ifCustom},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TgtWordImage image(&c);
    image.SetImageFormat(ifCustom);
    image.SetResourceName(k.name);
    image.SetResourceId(k.id);
    EXPECT_EQ(BytesOf(image.ImageStream()), k.bytes);
    EXPECT_EQ(image.FileName(), k.file);
    EXPECT_EQ(image.ImageFormat(), k.format);
  }
  EXPECT_EQ(pkg->requests, 1);

  rtl::MemoryStream own(std::string("own"));
  TgtDocImage fromStream(&own);
  EXPECT_EQ(fromStream.ImageStream(), &own);
  EXPECT_EQ(fromStream.FileName(), u"");
  TgtDocImage fromFile(u"/pictures/b.jpg");
  EXPECT_EQ(fromFile.ImageStream(), nullptr);
  EXPECT_EQ(fromFile.FileName(), u"/pictures/b.jpg");
}

TEST(DocImage, KeepsOnlyResourceKeysItsCollectionHolds) {
  TgtResourceCollection c;
  auto r = StreamResource(u"held", "H");
  const int32_t id = r->ResourceId();
  c.AddResource(std::move(r));
  TgtWordImage image(&c);
  image.SetResourceName(u"held");
  image.SetResourceId(id);
  image.SetResourceName(u"absent");
  image.SetResourceId(id + 1000);
  EXPECT_EQ(image.ResourceName(), u"held");
  EXPECT_EQ(image.ResourceId(), id);

  rtl::MemoryStream s;
  TgtWordImage noCollection(&s);
  noCollection.SetResourceName(u"held");
  noCollection.SetResourceId(id);
  EXPECT_EQ(noCollection.ResourceName(), u"");
  EXPECT_EQ(noCollection.ResourceId(), -1);
}

TEST(WordImage, NewImageDefaults) {
  rtl::MemoryStream s;
  TgtWordImage image(&s);
  EXPECT_EQ(image.Wrap(), nullptr);
  ASSERT_NE(image.Region(), nullptr);
  EXPECT_TRUE(image.Region()->PathItems().empty());
  EXPECT_EQ(image.HAlignment(), dhaNoAlignment);
  EXPECT_EQ(image.VAlignment(), dvaNoAlignment);
  EXPECT_EQ(image.HRelativePosition(), hrpMargin);
  EXPECT_EQ(image.VRelativePosition(), vrpParagraph);
  EXPECT_FALSE(image.IsInLine() || image.BehindDoc() || image.KeepAspectRatio());
  EXPECT_EQ(image.ResourceId(), -1);
  EXPECT_EQ(image.ImageFormat(), ifBMP);
  EXPECT_EQ(image.Size(), TgtImageSize{});
  EXPECT_EQ(image.EffectRectangle(), (gdi::Rect{0, 0, 0, 0}));
}

TEST(WordImage, DrawsItsStreamIntoItsRectangleAndNothingWithoutData) {
  rtl::MemoryStream s(std::string("pixels"));
  TgtWordImage image(&s);
  image.SetPositionX(50);
  image.SetPositionY(60);
  image.SetWidth(200);
  image.SetHeight(100);
  RecordingCanvas canvas;
  image.Draw(canvas);
  TgtResourceCollection empty;
  TgtWordImage missing(&empty);
  missing.Draw(canvas);
  ASSERT_EQ(canvas.calls.size(), 2u);
  EXPECT_EQ(canvas.calls[0].stream, &s);
  EXPECT_EQ(canvas.calls[0].where, (gdi::Rect{50, 60, 250, 160}));
  EXPECT_EQ(canvas.calls[1].stream, nullptr);
}

// Applies a side's distances to an image and a text box alike.
template <class T>
int32_t LeftDistance(std::unique_ptr<TgtGraphicsWrap> wrap, int32_t own, int32_t effect) {
  T item;
  item.SetWrap(std::move(wrap));
  item.SetDistL(own);
  item.SetEffectRectangle({effect, 0, 0, 0});
  return item.LeftDistFromText();
}

TEST(Drawings, DistanceFromTextTakesTheWrapOnlyWhenSquareOrTopAndBottom) {
  auto square = [](int32_t dist, int32_t extent) {
    auto w = std::make_unique<TgtWrapSquare>();
    w->DistL = dist;
    w->EffectExtentRectangle.left = extent;
    return w;
  };
  auto topBottom = [](int32_t dist, int32_t extent) {
    auto w = std::make_unique<TgtWrapTopAndBottom>();
    w->DistL = dist;
    w->EffectExtentRectangle.left = extent;
    return w;
  };
  auto tight = [](int32_t dist) {
    auto w = std::make_unique<TgtWrapTight>();
    w->DistL = dist;
    return w;
  };
  struct Case {
    const char* what;
    std::function<std::unique_ptr<TgtGraphicsWrap>()> wrap;
    int32_t own, effect, expected;
  };
  const Case cases[] = {
      {"square: its distance", [&] { return square(9, 2); }, 5, 0, 9},
      {"tight: own distance", [&] { return tight(9); }, 5, 0, 5},
      {"no wrap: effect edge", [] { return nullptr; }, 5, 8, 8},
      {"square: its effect extent", [&] { return square(1, 12); }, 5, 0, 12},
      {"top and bottom", [&] { return topBottom(9, 2); }, 5, 0, 9},
      {"own distance above all", [&] { return square(9, 2); }, 15, 3, 15},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(LeftDistance<TgtWordImage>(k.wrap(), k.own, k.effect), k.expected) << "image, " << k.what;
    EXPECT_EQ(LeftDistance<TgtTextBox>(k.wrap(), k.own, k.effect), k.expected) << "text box, " << k.what;
  }

  // Each side reads its own values.
  TgtTextBox box;
  auto w = std::make_unique<TgtWrapSquare>();
  w->DistT = 3, w->DistR = 4, w->DistB = 5;
  w->EffectExtentRectangle = {0, 0, 0, 7};
  box.SetWrap(std::move(w));
  box.SetDistT(6);
  box.SetEffectRectangle({0, 0, 9, 0});
  EXPECT_EQ(box.TopDistFromText(), 6);
  EXPECT_EQ(box.RightDistFromText(), 9);
  EXPECT_EQ(box.BottomDistFromText(), 7);
}

TEST(WordImage, PositionsMoveTheItem) {
  TgtWordImage image(u"/a.png");
  image.SetPositionX(40);
  image.SetPositionY(25);
  EXPECT_EQ(image.X(), 40);
  EXPECT_EQ(image.Y(), 25);
  TgtTextBox box;
  box.SetPositionY(30);
  EXPECT_EQ(box.Y(), 30);
  EXPECT_EQ(box.PositionY(), 30);
}

TEST(WordImage, CloneOwnsACopyOfTheBytesAndThePlacement) {
  rtl::MemoryStream source(std::string("original"));
  TgtWordImage image(&source);
  image.SetPositionX(40);
  image.SetWidth(30);
  image.SetDistR(6);
  image.SetHAlignment(dhaCenter);
  image.SetRotationAngle(90);
  image.SetKeepAspectRatio(true);
  image.SetSize({3, 4});
  image.SetWrap(std::make_unique<TgtWrapSquare>());
  image.SetIsInLine(true);
  image.SetBehindDoc(true);
  image.Region()->AddRectangle(gdi::Rect{0, 0, 5, 5});

  std::unique_ptr<TgtDocItem> copy = image.Clone();
  source.SetSize(0);
  source.WriteBytes("changed");
  auto& c = dynamic_cast<TgtWordImage&>(*copy);
  EXPECT_EQ(typeid(c), typeid(TgtWordImage));
  EXPECT_EQ(BytesOf(c.ImageStream()), "original");
  EXPECT_NE(c.ImageStream(), &source);
  EXPECT_EQ(c.X(), 40);
  EXPECT_EQ(c.Width(), 30);
  EXPECT_EQ(c.DistR(), 6);
  EXPECT_EQ(c.HAlignment(), dhaCenter);
  EXPECT_EQ(c.RotationAngle(), 90);
  EXPECT_TRUE(c.KeepAspectRatio());
  EXPECT_EQ(c.Size(), (TgtImageSize{3, 4}));
  // Wrap, region and the two flags are the copy's own defaults.
  EXPECT_EQ(c.Wrap(), nullptr);
  EXPECT_TRUE(c.Region()->PathItems().empty());
  EXPECT_FALSE(c.IsInLine() || c.BehindDoc());
}

TEST(DocImage, CloneKeepsItsClassAndTakesAResourcesBytes) {
  TgtResourceCollection c;
  c.AddResource(StreamResource(u"pic", "resource bytes", ifJPEG));
  TgtDocImage plain(&c);
  plain.SetResourceName(u"pic");
  std::unique_ptr<TgtDocItem> copy = plain.Clone();
  EXPECT_EQ(typeid(*copy), typeid(TgtDocImage));
  auto& image = static_cast<TgtDocImage&>(*copy);
  c.Clear();  // the copy no longer needs the collection
  EXPECT_EQ(BytesOf(image.ImageStream()), "resource bytes");
  EXPECT_EQ(image.ImageFormat(), ifJPEG);

  // Without a stream the copy keeps the same source.
  TgtWordImage fromFile(u"/x.png");
  auto fileCopy = fromFile.Clone();
  EXPECT_EQ(static_cast<TgtWordImage&>(*fileCopy).FileName(), u"/x.png");
}

TEST(ShapeProperties, CopiesOwnTheirOutline) {
  TgtShapeProperties shape;
  EXPECT_EQ(shape.SolidFill, (TgtRGBColor{255, 255, 255}));
  EXPECT_EQ(shape.LineProperties(), nullptr);
  shape.OffsetX = 12;
  shape.OffsetY = 7;
  shape.ExtentX = 100;
  std::unique_ptr<TgtShapeProperties> bare = shape.Clone();
  EXPECT_EQ(bare->OffsetX, 12);
  EXPECT_EQ(bare->OffsetY, 7);
  EXPECT_EQ(bare->ExtentX, 100);
  EXPECT_EQ(bare->LineProperties(), nullptr);

  auto line = std::make_unique<TgtLineProperties>();
  line->Width = 3;
  line->SolidFill = {255, 0, 0};
  shape.SetLineProperties(std::move(line));
  TgtShapeProperties::Assign(shape, *bare);
  ASSERT_NE(bare->LineProperties(), nullptr);
  EXPECT_NE(bare->LineProperties(), shape.LineProperties());
  EXPECT_EQ(bare->LineProperties()->Width, 3);
  EXPECT_EQ(bare->LineProperties()->SolidFill, (TgtRGBColor{255, 0, 0}));
  shape.SetLineProperties(nullptr);
  TgtShapeProperties::Assign(shape, *bare);
  EXPECT_EQ(bare->LineProperties(), nullptr);

  TgtBodyProperties body;
  body.LeftInset = 9;
  body.AutoFit = afShapeAutoFit;
  EXPECT_EQ(body.Clone()->LeftInset, 9);
  EXPECT_EQ(body.Clone()->AutoFit, afShapeAutoFit);
}

TEST(TextBox, NewBoxDefaults) {
  TgtTextBox box;
  EXPECT_EQ(box.Wrap(), nullptr);
  EXPECT_EQ(box.ShapeProperties(), nullptr);
  EXPECT_EQ(box.BodyProperties(), nullptr);
  EXPECT_TRUE(box.LayoutedDocItems().empty());
  ASSERT_NE(box.Region(), nullptr);
  EXPECT_TRUE(box.Region()->PathItems().empty());
  EXPECT_EQ(box.HRelativePosition(), hrpCharacter);
  EXPECT_EQ(box.VRelativePosition(), vrpLine);
  EXPECT_EQ(box.HAlignment(), dhaLeft);
  EXPECT_EQ(box.VAlignment(), dvaTop);
  EXPECT_FALSE(box.IsInLine() || box.BehindDoc());
}

TEST(TextBox, DrawsOnlyItsLaidOutItems) {
  TgtTextBox box;
  box.Add(std::make_unique<TgtLine>(0, 0, 9, 9));  // content: never drawn
  RecordingCanvas canvas;
  box.Draw(canvas);
  EXPECT_TRUE(canvas.calls.empty());

  TgtLine first(1, 2, 3, 4), second(5, 6, 7, 8);
  box.LayoutedDocItems() = {&first, &second};
  box.Draw(canvas);
  ASSERT_EQ(canvas.calls.size(), 2u);
  EXPECT_EQ(canvas.calls[0].where, (gdi::Rect{1, 2, 3, 4}));
  EXPECT_EQ(canvas.calls[1].where, (gdi::Rect{5, 6, 7, 8}));
}

TEST(TextBox, FreesItsContentButNotItsLaidOutItems) {
  int contentFreed = 0, laidOutFreed = 0;
  Counted laidOut(&laidOutFreed);
  {
    TgtTextBox box;
    box.Add(std::make_unique<Counted>(&contentFreed));
    box.LayoutedDocItems().push_back(&laidOut);
    box.SetWrap(std::make_unique<TgtWrapSquare>());
    box.SetShapeProperties(std::make_unique<TgtShapeProperties>());
    box.SetBodyProperties(std::make_unique<TgtBodyProperties>());
  }
  EXPECT_EQ(contentFreed, 1);
  EXPECT_EQ(laidOutFreed, 0);
}

TEST(TextBox, CopyIsDeepAndStartsUnlaidOut) {
  TgtTextBox box;
  box.Add(std::make_unique<TgtLine>(1, 1, 2, 2));
  auto wrap = std::make_unique<TgtWrapSquare>();
  wrap->DistL = 4;
  box.SetWrap(std::move(wrap));
  auto shape = std::make_unique<TgtShapeProperties>();
  shape->OffsetX = 12, shape->OffsetY = 7;
  shape->SetLineProperties(std::make_unique<TgtLineProperties>());
  box.SetShapeProperties(std::move(shape));
  auto body = std::make_unique<TgtBodyProperties>();
  body->TopInset = 5;
  box.SetBodyProperties(std::move(body));
  box.Region()->AddRectangle(gdi::Rect{0, 0, 10, 10});
  box.SetPositionX(33);
  box.SetZOrder(4);
  box.SetIsInLine(true);
  TgtLine laidOut(0, 0, 1, 1);
  box.LayoutedDocItems().push_back(&laidOut);

  std::unique_ptr<TgtDocItem> made = box.Clone();
  auto& copy = dynamic_cast<TgtTextBox&>(*made);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_NE(copy.GetItem(0), box.GetItem(0));
  EXPECT_EQ(typeid(*copy.GetItem(0)), typeid(TgtLine));
  ASSERT_NE(copy.Wrap(), nullptr);
  EXPECT_NE(copy.Wrap(), box.Wrap());
  EXPECT_EQ(typeid(*copy.Wrap()), typeid(TgtWrapSquare));
  EXPECT_EQ(copy.Wrap()->DistL, 4);
  ASSERT_NE(copy.ShapeProperties(), nullptr);
  EXPECT_NE(copy.ShapeProperties(), box.ShapeProperties());
  EXPECT_EQ(copy.ShapeProperties()->OffsetX, 12);
  EXPECT_EQ(copy.ShapeProperties()->OffsetY, 7);
  EXPECT_NE(copy.ShapeProperties()->LineProperties(), box.ShapeProperties()->LineProperties());
  EXPECT_EQ(copy.BodyProperties()->TopInset, 5);
  EXPECT_NE(copy.Region(), box.Region());
  EXPECT_EQ(copy.Region()->PathItems().size(), 1u);
  EXPECT_EQ(copy.X(), 33);
  EXPECT_EQ(copy.ZOrder(), 4);
  EXPECT_TRUE(copy.IsInLine());
  EXPECT_TRUE(copy.LayoutedDocItems().empty());

  // Assigning onto a laid-out box leaves it to be laid out again.
  TgtTextBox other;
  other.LayoutedDocItems().push_back(&laidOut);
  box.Assign(box, other);
  EXPECT_TRUE(other.LayoutedDocItems().empty());
  EXPECT_EQ(other.Count(), 1);
}

}  // namespace word_pictures_test
