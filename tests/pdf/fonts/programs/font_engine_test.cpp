#include "pdf/fonts/programs/font_engine.h"

#include <gtest/gtest.h>

#include "tests/pdf/fonts/programs/font_builder.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
using C = TgtGlyphDrawingCommand;

TgtGlyphDrawingInstruction I(C command, std::initializer_list<double> args = {}) {
  TgtGlyphDrawingInstruction i;
  i.Command = command;
  std::copy(args.begin(), args.end(), i.Arguments.begin());
  return i;
}

TgtGlyphDrawingData Data(std::initializer_list<TgtGlyphDrawingInstruction> items) {
  TgtGlyphDrawingData d;
  for (const auto& i : items) d.Add(i);
  return d;
}

TEST(FontEngine, KeepsOnlyTheHandlersThatAccept) {
  TgtFontEngine engine;
  rtl::MemoryStream empty, junk(std::string(64, 'x'));
  EXPECT_EQ(engine.CreateFontFromStream(&empty), nullptr);
  EXPECT_EQ(engine.CreateFontFromStream(&junk), nullptr);
  EXPECT_EQ(engine.HandlerCount(), 0);

  // A recognised program with a damaged table: the error leaves, nothing is kept.
  using namespace fonttest;
  rtl::MemoryStream damaged(FontBuilder().Table("maxp", U32(0x10000)).Table("cmap", Cmap({{3, 9, ""}})).Build());
  EXPECT_THROW(engine.CreateFontFromStream(&damaged), EPDFProcessor);
  EXPECT_EQ(engine.HandlerCount(), 0);

  const auto path = testsupport::MakeTempDir() / "font.ttf";
  testsupport::WriteFile(path, FontBuilder().Glyphs({SimpleGlyph({{{0, 0}, {1, 0}, {1, 1}}})}).Build());
  TgtBaseFontHandler* handler = engine.CreateFontFromFile(path.string());
  ASSERT_NE(handler, nullptr);
  EXPECT_TRUE(handler->FreeStream());  // the handler frees the file's memory with itself
  EXPECT_EQ(handler->FontType(), TgtFontType::ftTrueType);
  EXPECT_EQ(engine.HandlerCount(), 1);
  EXPECT_THROW(engine.CreateFontFromFile(std::string("/nonexistent/font.ttf")), rtl::FileOpenError);
}

TEST(FontEngine, TheBaseHandlerAnswersNothing) {
  TgtBaseFontHandler base;
  rtl::MemoryStream s;
  EXPECT_FALSE(base.Check(&s));
  EXPECT_EQ(base.Stream(), &s);
  EXPECT_EQ(base.GetFontType(), TgtFontType::ftUnknown);
  EXPECT_EQ(base.GetFontName(), u"");
  EXPECT_THROW(base.GetOutlineForGlyphID(1, 50, 72, TgtFontEncoding::None), rtl::Exception);
  EXPECT_THROW(base.Close(), rtl::Exception);
  EXPECT_EQ(FontEncodingName(TgtFontEncoding::Microsoft_Unicode_Full), u"Microsoft_Unicode_Full");
  EXPECT_EQ(FontEncodingName(TgtFontEncoding::Macintosh_Sindhi), u"Macintosh_Sindhi");
  EXPECT_EQ(static_cast<int>(TgtFontEncoding::None), 47);
}

TEST(GlyphDrawingData, AppendsIndependentCopies) {
  TgtGlyphDrawingData target = Data({I(C::otMoveTo, {1, 2})});
  target.Add(TgtGlyphDrawingData());
  EXPECT_EQ(target.Count(), 1);
  {
    TgtGlyphDrawingData source = Data({I(C::otLineTo, {1, 2, 3, 4}), I(C::otClosePath)});
    target.Add(source);
  }
  ASSERT_EQ(target.Count(), 3);
  EXPECT_EQ(target.GetItem(1).Command, C::otLineTo);
  EXPECT_EQ(target.GetItem(1).Arguments[3], 4);
  target.Add(target);
  EXPECT_EQ(target.Count(), 6);
}

TEST(GlyphOutlineWalk, ComponentsTransformsAndFigures) {
  // Two components: a line figure moved by (10, 0), then a curve scaled by 2.
  const TgtOutlinePath path = WalkGlyphOutline(Data({
      I(C::otTransform, {1, 0, 0, 1, 10, 0}),
      I(C::otClosePath),
      I(C::otLineTo, {0, 0, 1, 0}),
      I(C::otLineTo, {1, 0, 1, 1}),
      I(C::otAddShape),
      I(C::otClosePath),
      I(C::otAddShape),  // an empty component
      I(C::otTransform, {2, 0, 0, 2, 0, 0}),
      I(C::otCurveTo, {0, 0, 1, 1, 2, 1, 3, 0}),
      I(C::otAddShape),
  }));
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(path[0].start.x, 10);
  ASSERT_EQ(path[0].segments.size(), 2u);
  EXPECT_EQ(path[0].segments[1].end.x, 11);
  EXPECT_TRUE(path[0].closed);
  EXPECT_TRUE(path[1].segments[0].curve);
  EXPECT_EQ(path[1].segments[0].end.x, 6);
  EXPECT_EQ(path[1].segments[0].c1.y, 2);

  // Without otAddShape the component path is the glyph; a segment starting
  // elsewhere is joined by a line, otMoveTo and otClosePath end figures.
  const TgtOutlinePath plain = WalkGlyphOutline(Data({
      I(C::otLineTo, {0, 0, 1, 0}),
      I(C::otLineTo, {2, 0, 2, 2}),
      I(C::otMoveTo, {5, 5}),
      I(C::otLineTo, {5, 5, 6, 5}),
  }));
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].segments.size(), 3u);
  EXPECT_EQ(plain[1].start.x, 5);
  EXPECT_TRUE(plain[1].closed);

  // A component of a single instruction is not drawn.
  EXPECT_TRUE(WalkGlyphOutline(Data({I(C::otLineTo, {0, 0, 1, 0}), I(C::otAddShape)})).empty());
}

}  // namespace
