#include "pdfwriter/settings.h"

#include <gtest/gtest.h>

#include "pdfwriter/image_settings.h"
#include "platform/graphics/font.h"

using namespace pdfwriter;

TEST(Settings, FreshObjectsHoldTheEngineDefaults) {
  TgtViewerPreferences prefs;
  EXPECT_EQ(prefs.GetViewerPreferences(), "/PageMode/UseNone/PageLayout/OneColumn/ViewerPreferences << >>");
  EXPECT_EQ(prefs.GetTransitionEffectAndDuration(prefs.PresentationMode().Duration(),
                                                 prefs.PresentationMode().TransitionEffect()),
            "/Dur 1/Trans <</Type/Trans/D 1/S/R >>");

  TgtCompression compression;
  EXPECT_TRUE(compression.Enabled());
  EXPECT_EQ(compression.Level(), clMaxCompress);

  TgtDigitalSignature sig;
  EXPECT_FALSE(sig.Enabled());
  const TgtSignature& s = sig.SignatureProperties();
  EXPECT_EQ(s.FFilter, u"Adobe.PPKLite");
  EXPECT_EQ(s.FSubFilter, u"adbe.pkcs7.sha1");
  EXPECT_EQ(s.FCirtificationLevel, 1);
  EXPECT_EQ(s.SigFieldAppearenceOptions(), TgtSigFieldAppearenceOptions::All());
  EXPECT_GT(s.DateTime(), 0);
  const TgtFieldProperties& f = sig.FieldProperties();
  EXPECT_TRUE(f.Visible());
  EXPECT_EQ(f.FillColor(), 0xFFFFFF);
  EXPECT_EQ(f.PageNumber(), 1);
  EXPECT_TRUE(f.FieldAppearenceOptions().Has(sfaoShowLabels));
  EXPECT_EQ(f.FieldBounds().LRight(), 0);

  TgtPDFThumbnailItem thumb;
  EXPECT_EQ(thumb.OutputImageFormat, docengine::ifBMP);
  EXPECT_EQ(thumb.IndexNo, -1);
}

TEST(Settings, ViewerPreferencesObject) {
  TgtViewerPreferences prefs;
  prefs.SetPageLayout(plTwoColumnLeft);
  prefs.SetPageMode(pmFullScreen);
  prefs.SetNonFullScreenPageMode(nfspmUseOutlines);
  prefs.SetHideToolBar(true);
  EXPECT_EQ(prefs.GetViewerPreferences(),
            "/PageMode/FullScreen/PageLayout/TwoColumnLeft/ViewerPreferences <</HideToolbar true"
            "/NonFullScreenPageMode/UseOutlines >>");
  // The layout written is always the object's own.
  EXPECT_EQ(prefs.GetViewerPreferences(pmUseNone, plSinglePage, nfspmUseNone, false, false, false, false, false),
            "/PageMode/UseNone/PageLayout/TwoColumnLeft/ViewerPreferences << >>");

  auto mode = std::make_unique<TgtPresentationMode>();
  mode->SetDuration(4);
  mode->SetTransitionEffect(teDissolve);
  TgtPresentationMode* given = mode.get();
  prefs.SetPresentationMode(std::move(mode));
  EXPECT_EQ(&prefs.PresentationMode(), given);
  prefs.SetPresentationMode(nullptr);  // keeps the current one
  EXPECT_EQ(prefs.PresentationMode().Duration(), 4);

  TgtFieldProperties field;
  TgtSigFieldBounds bounds;
  bounds.SetLLeft(1);
  bounds.SetLTop(2);
  bounds.SetLRight(3);
  bounds.SetLBotom(4);
  field.SetFieldBounds(bounds);
  EXPECT_NE(&field.FieldBounds(), &bounds);
  EXPECT_EQ(field.FieldBounds().LLeft() + field.FieldBounds().LTop() + field.FieldBounds().LRight(), 6);
  EXPECT_EQ(field.FieldBounds().LBotom(), 4);
}

TEST(Settings, ThumbnailsAreEqualByFormatAndJpegQuality) {
  const auto make = [](docengine::TgtOutputImageFormat format, int quality,
                       graphics::PixelFormat pixels = graphics::pf24bit) {
    TgtPDFThumbnailItem t;
    t.OutputImageFormat = format;
    t.JPEGQuality = quality;
    t.ImagePixelFormat = pixels;
    return t;
  };
  const struct {
    TgtPDFThumbnailItem a, b;
    bool equal;
  } cases[] = {
      {make(docengine::ifJPEG, 75), make(docengine::ifJPEG, 100), false},
      {make(docengine::ifJPEG, 90), make(docengine::ifJPEG, 90), true},
      {make(docengine::ifBMP, 75), make(docengine::ifBMP, 100), true},
      {make(docengine::ifBMP, 100), make(docengine::ifJPEG, 100), false},
      {make(docengine::ifBMP, 100, graphics::pf8bit), make(docengine::ifBMP, 100), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.IsEqual(c.b), c.equal);
    EXPECT_EQ(c.b.IsEqual(c.a), c.equal);
  }
}

namespace {
struct Look {
  bool stretch = false, center = false;
  docengine::TgtOutputImageFormat format = docengine::ifJPEG;
  int quality = 100;
};
void Apply(docengine::TgtImageSettings& s, const Look& l) {
  s.SetStretch(l.stretch);
  s.SetCenter(l.center);
  s.SetOutputImageFormat(l.format);
  s.SetJPEGQuality(l.quality);
}
}  // namespace

TEST(Settings, ImageObjectReuse) {
  // The recorded object: samples of 100 x 50 pixels.
  const struct {
    const char* what;
    Look recorded, item;
    double itemW, itemH, picW, picH;
    bool reuse;
  } cases[] = {
      {"recorded stretch matches a stretched item of any size", {true}, {true}, 640, 480, 100, 50, true},
      {"other JPEG quality", {true}, {true, false, docengine::ifJPEG, 80}, 10, 10, 100, 50, false},
      {"other format", {true, false, docengine::ifBMP}, {true}, 10, 10, 100, 50, false},
      {"BMP ignores the JPEG quality", {true, false, docengine::ifBMP}, {true, false, docengine::ifBMP, 5}, 10, 10,
       100, 50, true},
      {"recorded stretches, item not; picture width equals item width", {true}, {false}, 100, 7, 100, 50, true},
      {"recorded stretches, item not; no side matches", {true}, {false}, 99, 7, 100, 50, false},
      {"item stretches, recorded not; picture height equals samples", {false}, {true}, 1, 1, 3, 50, true},
      {"item stretches, recorded not; picture differs", {false}, {true}, 100, 50, 3, 4, false},
      {"neither stretches, same size", {}, {}, 100, 50, 300, 300, true},
      {"neither stretches, other size", {}, {}, 100, 51, 100, 50, false},
      {"centre differs: sizes all equal", {false, true}, {}, 100, 50, 100, 50, true},
      {"centre differs: picture differs", {false, true}, {}, 100, 50, 100, 60, false},
      {"both centre, same size", {false, true}, {false, true}, 100, 50, 100, 50, true},
      {"both centre, other item size", {false, true}, {false, true}, 200, 50, 100, 50, false},
  };
  for (const auto& c : cases) {
    TgtPDFImageSettings rec;
    Apply(rec, c.recorded);
    rec.ImageWidth = 100;
    rec.ImageHeight = 50;
    docengine::TgtImageSettings item;
    Apply(item, c.item);
    EXPECT_EQ(rec.IsEqual(item, c.itemW, c.itemH, c.picW, c.picH), c.reuse) << c.what;
  }

  TgtPDFImageSettings rec;
  docengine::TgtImageSettings item;
  item.SetSourceDPI(rec.SourceDPI() + 1);
  EXPECT_FALSE(rec.IsEqual(item, 0, 0, 0, 0));
  item.SetSourceDPI(rec.SourceDPI());
  item.SetAutoSize(!rec.AutoSize());
  EXPECT_FALSE(rec.IsEqual(item, 0, 0, 0, 0));
  item.SetAutoSize(rec.AutoSize());
  item.SetImagePixelFormat(graphics::pf8bit);
  EXPECT_FALSE(rec.IsEqual(item, 0, 0, 0, 0));
  item.SetImagePixelFormat(rec.ImagePixelFormat());
  EXPECT_TRUE(rec.IsEqual(item, 0, 0, 0, 0));
}

TEST(ImageSettings, FilterOfEachOutputFormat) {
  EXPECT_EQ(GetImageFilter(docengine::ifBMP), "/Filter/FlateDecode");
  EXPECT_EQ(GetImageFilter(docengine::ifJPEG), "/Filter/DCTDecode");
  EXPECT_EQ(GetImageFilter(docengine::ifCCITT3), "/Filter[/CCITTFaxDecode]");
  EXPECT_EQ(GetImageFilter(docengine::ifCCITT4), "/Filter[/CCITTFaxDecode]");
  EXPECT_EQ(GetImageFilter(docengine::ifPNG), "");
  EXPECT_EQ(GetImageFilter(docengine::ifGIF), "");
}
