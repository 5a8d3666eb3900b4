// Pictures on their lines: inline pictures on the baseline and scaled,
// floating boxes that narrow the lines beside them and lines that clear
// them, and objects aligned to the line box's top or bottom.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/hex.h"
#include "richtext/model/rv_rect_items.h"
#include "tests/richtext/format/formatted_root.h"
#include "tests/richtext/model/picture_fixtures.h"

using namespace richtext;
using namespace richtext::test;

namespace {

const char kHead[] = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";

// The first draw item of a kind (any text style for 0).
const TRVDrawLineInfo* DrawItemOf(FormattedRoot& doc, int styleNo) {
  for (int i = 0; i < doc.DrawItems.Count(); ++i) {
    const int s = doc.GetItem(doc.DrawItems[i]->ItemNo)->StyleNo;
    if (s == styleNo || (styleNo == 0 && s > 0)) return doc.DrawItems[i];
  }
  return nullptr;
}

// The first text draw item after the picture on the same line.
struct PictureLine {
  int picTop, picHeight, picWidth, textTop;
};
PictureLine Layout(const std::string& keywords) {
  FormattedRoot doc;
  EXPECT_TRUE(doc.LoadRtf(std::string(kHead) + "ab " + Pict(keywords, PngBytes(96, 48)) + " cd\\par}"));
  doc.Format(false);
  const TRVDrawLineInfo* pic = DrawItemOf(doc, rvsnPicture);
  const TRVDrawLineInfo* text = DrawItemOf(doc, 0);
  if (!pic || !text) return {};
  EXPECT_FALSE(pic->FromNewLine);
  return {pic->Top, pic->Height, pic->Width, text->Top};
}

TEST(PictureLayout, InlinePicturesStandOnTheBaseline) {
  const PictureLine big = Layout("\\pngblip\\picwgoal1440\\pichgoal720");
  const PictureLine half = Layout("\\pngblip\\picwgoal1440\\pichgoal720\\picscalex50\\picscaley50");
  EXPECT_EQ(big.picWidth, 98);
  EXPECT_EQ(big.picHeight, 50);
  EXPECT_EQ(half.picWidth, 50);
  EXPECT_EQ(half.picHeight, 26);
  // Both pictures start the line; the text is lowered by the difference of
  // their ascents: the pictures' bottoms share the text's baseline.
  EXPECT_EQ(big.picTop, 5);
  EXPECT_EQ(half.picTop, 5);
  EXPECT_EQ(big.textTop - half.textTop, 50 - 26);
  EXPECT_GT(big.textTop, big.picTop);
}

std::unique_ptr<graphics::Graphic> Box(int w, int h) { return std::make_unique<graphics::Bitmap>(Solid(w, h)); }

TEST(PictureLayout, ALeftBoxNarrowsTheLinesBesideItAndClearLeftStartsBelowIt) {
  FormattedRoot doc;
  doc.AddPictureEx("", Box(100, 60), 0, rvvaLeft);
  static_cast<TRVRectItemInfo*>(doc.GetItem(0))->Spacing = 0;
  std::u16string words;
  for (int i = 0; i < 120; ++i) words += u"word ";
  doc.AddNLWTag(words, 0, -1, {});
  doc.AddNLWTag(u"cleared", 0, 0, {});
  doc.GetItem(doc.ItemCount() - 1)->SetClearLeft(true);
  doc.Format(false);
  auto* box = dynamic_cast<const TRVFloatingDrawLineInfo*>(DrawItemOf(doc, rvsnPicture));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->FloatLeft, 5);
  EXPECT_EQ(box->FloatTop, 5);
  EXPECT_EQ(box->FloatWidth, 100);
  EXPECT_EQ(box->FloatHeight, 60);
  int beside = 0, below = 0;
  for (const auto& line : doc.Lines()) {
    const TRVDrawLineInfo* first = doc.DrawItems[line.front()];
    if (doc.GetItem(first->ItemNo)->StyleNo < 0) continue;
    if (doc.GetItemTextW(first->ItemNo) == u"cleared") {
      EXPECT_GT(first->Top, box->FloatBottom()) << "a line that clears the box starts below it";
      EXPECT_EQ(first->Left, 5);
      continue;
    }
    if (first->Top <= box->FloatBottom()) {
      ++beside;
      EXPECT_EQ(first->Left, 105) << first->Top;
      const TRVDrawLineInfo* last = doc.DrawItems[line.back()];
      EXPECT_LE(last->Left + last->Width, 5 + 624) << first->Top;
    } else {
      ++below;
      EXPECT_EQ(first->Left, 5) << first->Top;
    }
  }
  EXPECT_GE(beside, 2);
  EXPECT_GE(below, 2);
}

TEST(PictureLayout, ARightBoxSitsAtTheRightMargin) {
  FormattedRoot doc;
  doc.AddPictureEx("", Box(80, 40), 0, rvvaRight);
  static_cast<TRVRectItemInfo*>(doc.GetItem(0))->Spacing = 0;
  std::u16string words;
  for (int i = 0; i < 40; ++i) words += u"word ";
  doc.AddNLWTag(words, 0, -1, {});
  doc.Format(false);
  auto* box = dynamic_cast<const TRVFloatingDrawLineInfo*>(DrawItemOf(doc, rvsnPicture));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->FloatLeft + box->FloatWidth, 5 + 624);
  const auto lines = doc.Lines();
  const TRVDrawLineInfo* last = doc.DrawItems[lines[0].back()];
  EXPECT_LE(last->Left + last->Width, 5 + 624 - 80);
  // A box taller than the text makes the document as tall as the box.
  FormattedRoot tall;
  tall.AddPictureEx("", Box(80, 300), 0, rvvaRight);
  tall.AddNLWTag(u"short", 0, -1, {});
  tall.Format(false);
  EXPECT_GE(tall.DocumentHeight, 5 + 302 + 5);
}

TEST(PictureLayout, AbsolutelyAlignedObjectsSitAtTheLineBoxEdges) {
  for (TRVVAlign align : {rvvaAbsTop, rvvaAbsBottom, rvvaAbsMiddle}) {
    FormattedRoot doc;
    ASSERT_TRUE(doc.LoadRtf(std::string(kHead) + "\\fs96 Tall\\par}"));
    doc.AddPictureEx("", Box(10, 10), -1, align);
    doc.Format(false);
    const TRVDrawLineInfo* text = DrawItemOf(doc, 0);
    const TRVDrawLineInfo* pic = DrawItemOf(doc, rvsnPicture);
    ASSERT_TRUE(text && pic);
    ASSERT_FALSE(pic->FromNewLine);
    const int top = text->Top, bottom = text->Top + text->Height;
    if (align == rvvaAbsTop) EXPECT_EQ(pic->Top, top);
    if (align == rvvaAbsBottom) EXPECT_EQ(pic->Top + pic->Height, bottom);
    if (align == rvvaAbsMiddle) EXPECT_EQ(pic->Top, (top + bottom - pic->Height) / 2);
  }
  // An object taller than the line takes the line down with it.
  FormattedRoot doc;
  ASSERT_TRUE(doc.LoadRtf(std::string(kHead) + "small\\par}"));
  doc.AddPictureEx("", Box(10, 200), -1, rvvaAbsBottom);
  doc.Format(false);
  const TRVDrawLineInfo* text = DrawItemOf(doc, 0);
  const TRVDrawLineInfo* pic = DrawItemOf(doc, rvsnPicture);
  EXPECT_EQ(pic->Top, 5);
  EXPECT_EQ(pic->Top + pic->Height, text->Top + text->Height);
  EXPECT_GE(doc.DocumentHeight, 5 + 202);
}

TEST(PictureLayout, AShrunkPictureIsDrawnOnTheScreenThroughACachedThumbnail) {
  FormattedRoot doc;
  doc.AddPictureEx("", Box(200, 100), 0, rvvaBaseline);
  auto* pic = static_cast<TRVGraphicItemInfo*>(doc.GetItem(0));
  pic->ImageWidth = 50;
  pic->ImageHeight = 25;
  doc.Format(false);
  graphics::Bitmap target(100, 60);
  target.Fill(graphics::clWhite);
  {
    auto canvas = gdi::BitmapCanvas(target);
    pic->Paint(0, 0, *canvas, 0, *doc.DrawItems[0], &doc, false);
  }
  ASSERT_TRUE(pic->HasThumbnail());
  EXPECT_EQ(pic->ImageCopy->Width(), 50);
  EXPECT_TRUE(doc.GetThumbnailCache()->Contains(pic));
  EXPECT_EQ(target.Pixel(20, 10) & 0xFFFFFF, graphics::Color(0x3366CC));
  EXPECT_EQ(target.Pixel(60, 10) & 0xFFFFFF, graphics::clWhite);  // nothing outside the image box
  // The cache drops thumbnails through this.
  pic->FreeThumbnail();
  EXPECT_FALSE(pic->HasThumbnail());
  EXPECT_EQ(pic->ImageCopy, nullptr);
}

}  // namespace
