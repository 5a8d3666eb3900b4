// Embedded objects and pictures at the reader's event contract: what the
// consumer is given, and what its answer does to the result text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/graphic.h"
#include "platform/rtl/streams.h"
#include "richtext/import/rtf_reader.h"

using namespace richtext;

namespace {

struct Seen {
  std::string text;
  std::vector<std::string> objects;  // type, size and bytes of each
  TRVRTFErrorCode rc = rtf_ec_OK;
};

Seen Read(const std::string& rtf, bool insert, bool withHandler = true) {
  Seen seen;
  TRVRTFReader r;
  r.OnNewText = [&](TRVRTFReader&, const std::string& t, TRVRTFPosition) { seen.text += t; };
  if (withHandler)
    r.OnNewObject = [&](TRVRTFReader&, TRVRTFObject* o, TRVRTFPosition, bool& inserted) {
      seen.objects.push_back(std::to_string(o->ObjType) + " " + std::to_string(o->WidthTw) + "x" +
                             std::to_string(o->HeightTw) + " " + o->Data.Bytes());
      EXPECT_EQ(o->Data.Position(), 0);
      inserted = insert;
    };
  rtl::MemoryStream s(rtf);
  seen.rc = r.ReadFromStream(s);
  return seen;
}

const std::string kObject = "{\\rtf1 a{\\object\\objemb\\objw300\\objh200{\\*\\objdata 41 42\n43}{\\result R}}b}";

TEST(RtfObjects, DataSizeAndTheAnswerThatDecidesTheResult) {
  const Seen inserted = Read(kObject, true);
  EXPECT_EQ(inserted.rc, rtf_ec_OK);
  ASSERT_EQ(inserted.objects.size(), 1u);
  EXPECT_EQ(inserted.objects[0], "0 300x200 ABC");
  EXPECT_EQ(inserted.text, "ab");  // the result stands for an inserted object
  EXPECT_EQ(Read(kObject, false).text, "aRb");
  const Seen none = Read(kObject, true, false);
  EXPECT_EQ(none.text, "aRb");  // no consumer: the object is its result text
  EXPECT_TRUE(none.objects.empty());
}

TEST(RtfObjects, BadObjectData) {
  EXPECT_EQ(Read("{\\rtf1{\\object{\\*\\objdata 41zz}}}", true).rc, rtf_ec_InvalidPicture);
  // \objdata outside an object is skipped; \bin bytes are data.
  EXPECT_EQ(Read("{\\rtf1 a{\\*\\objdata 41}b}", true).text, "ab");
  const Seen bin = Read("{\\rtf1{\\object{\\*\\objdata\\bin3 xyz}}}", true);
  ASSERT_EQ(bin.objects.size(), 1u);
  EXPECT_EQ(bin.objects[0], "0 0x0 xyz");
}

TEST(RtfPictureEvents, TheConsumerGetsThePictureAtItsPlaceInTheText) {
  TRVRTFReader r;
  std::vector<std::string> events;
  r.OnNewText = [&](TRVRTFReader&, const std::string& t, TRVRTFPosition p) {
    events.push_back("T" + std::to_string(p) + ":" + t);
  };
  r.OnNewPicture = [&](TRVRTFReader&, TRVRTFPicture* pic, std::unique_ptr<graphics::Graphic>& g, TRVRTFPosition p,
                       const std::u16string&, bool& inserted) {
    events.push_back("P" + std::to_string(p) + ":" + std::to_string(pic->PicType) + " " +
                     std::to_string(pic->PicScaleX) + " " + std::to_string(pic->Data.Size()) + (g ? " g" : " -"));
    inserted = true;
  };
  rtl::MemoryStream s("{\\rtf1 ab{\\pict\\macpict\\picscalex50 0102 03}cd\\par {\\pict\\pngblip}}");
  EXPECT_EQ(r.ReadFromStream(s), rtf_ec_OK);
  // The text before a picture is reported first; after an inserted picture
  // the paragraph goes on. A Macintosh picture has no graphic.
  EXPECT_EQ(events, (std::vector<std::string>{"T2:ab", "P0:3 50 3 -", "T0:cd", "P2:1 100 0 -"}));
}

}  // namespace
