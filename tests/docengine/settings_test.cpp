#include <gtest/gtest.h>

#include <set>
#include <string>

#include "docengine/doc_settings.h"
#include "docengine/engine_base.h"
#include "docengine/engine_host.h"
#include "docengine/settings.h"
#include "docengine/utils.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/exceptions.h"

using namespace docengine;

namespace {

// A stand-in engine: the settings it owns, with itself as their parent.
class TestEngine : public TgtBaseComponent, public EngineHost {
 public:
  TestEngine() { SetMeasurementUnit(muInches); }
  ~TestEngine() override {
    if (settings) settings->UnregisterEngine(*this);
  }

  TgtUnitType MeasurementUnit() const override { return unit; }
  void SetMeasurementUnit(TgtUnitType u) override {
    unit = u;
    factor = PixelsPerUnit(u);
    page.SetNativeFactor(factor);
  }
  double NativeConversionFactor() const override { return factor; }
  bool IsImageFormatSupported(TgtOutputImageFormat f, std::u16string&) override { return !rejected.count(f); }
  TgtPageSettings& Page() override { return page; }
  void SetPage(const TgtPageSettings& p) override { page.Assign(p); }
  TgtPreferences& Preferences() override { return preferences; }
  void SetPreferences(const TgtPreferences& p) override { preferences.Assign(p); }
  TgtDocInfo& DocInfo() override { return info; }
  void SetDocInfo(const TgtDocInfo& i) override { info.Assign(i); }
  graphics::Color BackgroundColor() const override { return background; }
  void SetBackgroundColor(graphics::Color c) override { background = c; }
  TgtBackgroundDisplayType BackgroundImageDisplayType() const override { return display; }
  void SetBackgroundImageDisplayType(TgtBackgroundDisplayType t) override { display = t; }
  void SetBackgroundImage(const graphics::Picture& p) override {
    ++imageSets;
    imageWidth = p.Width();
  }
  void DocSettingsFreed(TgtDocSettings& s) override {
    if (settings == &s) settings = nullptr;
  }

  void Use(TgtDocSettings& s) {
    settings = &s;
    s.RegisterEngine(*this);
  }

  TgtUnitType unit = muPixels;
  double factor = 1;
  TgtPageSettings page{this};
  TgtPreferences preferences;
  TgtDocInfo info;
  graphics::Color background = graphics::clWhite;
  TgtBackgroundDisplayType display = dtCenter;
  int imageSets = 0;
  int imageWidth = 0;
  std::set<TgtOutputImageFormat> rejected;
  TgtDocSettings* settings = nullptr;
};

}  // namespace

TEST(PageSettings, NewPageIsA4PortraitAndOrientationSwaps) {
  TgtPageSettings page;
  EXPECT_EQ(page.PaperSize(), TgtPaperSize::A4);
  EXPECT_EQ(page.Orientation(), poPortrait);
  EXPECT_DOUBLE_EQ(page.Width(), 8.2677 * 96);
  EXPECT_DOUBLE_EQ(page.Height(), 11.6929 * 96);
  page.SetNativeFactor(PixelsPerUnit(muInches));
  EXPECT_DOUBLE_EQ(page.Width(), 8.2677);
  EXPECT_DOUBLE_EQ(page.Height(), 11.6929);

  page.SetOrientation(poLandscape);
  EXPECT_DOUBLE_EQ(page.Width(), 11.6929);
  EXPECT_DOUBLE_EQ(page.Height(), 8.2677);
  page.SetOrientation(poLandscape);
  EXPECT_DOUBLE_EQ(page.Width(), 11.6929);
  page.SetPaperSize(TgtPaperSize::Letter);
  EXPECT_DOUBLE_EQ(page.Width(), 11);
  EXPECT_DOUBLE_EQ(page.Height(), 8.5);
}

TEST(PageSettings, PaperTableEntriesStandAsTheyAre) {
  struct Case {
    TgtPaperSize size;
    double w, h;
  } cases[] = {
      {TgtPaperSize::ps11X17, 10, 17},   {TgtPaperSize::Ledger, 17, 11},
      {TgtPaperSize::EnvB6, 6.9291, 4.9212}, {TgtPaperSize::FanfoldUS, 14.875, 11},
      {TgtPaperSize::EnvC4, 9.1057, 12.7559}, {TgtPaperSize::ISOB4, 9.8425, 13.8976},
      {TgtPaperSize::Letter, 8.5, 11},
  };
  TgtPageSettings page;
  page.SetNativeFactor(PixelsPerUnit(muInches));
  for (const Case& c : cases) {
    page.SetPaperSize(c.size);
    EXPECT_DOUBLE_EQ(page.Width(), c.w) << static_cast<int>(c.size);
    EXPECT_DOUBLE_EQ(page.Height(), c.h) << static_cast<int>(c.size);
  }
  EXPECT_EQ(PaperSizeEntry(TgtPaperSize::Custom), nullptr);
}

TEST(PageSettings, SizeSetOnlyUnderCustomAndLengthsUseTheFactor) {
  TgtPageSettings page;
  page.SetPaperSize(TgtPaperSize::Letter);
  const double f = PixelsPerUnit(muPoints);
  page.SetNativeFactor(f);
  page.SetWidth(500);
  page.SetHeight(500);
  EXPECT_DOUBLE_EQ(page.NativeWidth(), 8.5 * 96);
  page.SetPaperSize(TgtPaperSize::Custom);
  EXPECT_DOUBLE_EQ(page.NativeWidth(), 8.5 * 96);
  EXPECT_DOUBLE_EQ(page.NativeHeight(), 11 * 96);
  page.SetWidth(500);
  EXPECT_DOUBLE_EQ(page.NativeWidth(), 500 * f);
  EXPECT_DOUBLE_EQ(page.Width(), 500);

  page.SetNativeFactor(PixelsPerUnit(muMM));
  page.SetLeftMargin(10);
  EXPECT_DOUBLE_EQ(page.NativeLeftMargin(), 10 * (96.0 / 72) * 2.83464);
  page.SetNativeFactor(PixelsPerUnit(muPoints));
  EXPECT_NEAR(page.LeftMargin(), 28.3464, 1e-9);
}

TEST(PageSettings, AssignCopiesPixelsButNotParentOrFactor) {
  TestEngine engine;  // inches
  TgtPageSettings source;
  source.SetPaperSize(TgtPaperSize::Custom);
  source.SetWidth(300);
  source.SetTopMargin(7);
  source.SetBinNumber(3);
  source.SetOrientation(poLandscape);
  engine.page.Assign(source);
  EXPECT_EQ(engine.page.Parent(), &engine);
  EXPECT_DOUBLE_EQ(engine.page.NativeFactor(), 96);
  EXPECT_DOUBLE_EQ(engine.page.NativeTopMargin(), 7);
  EXPECT_DOUBLE_EQ(engine.page.NativeHeight(), 300);  // swapped by the orientation change
  EXPECT_EQ(engine.page.BinNumber(), 3);
  EXPECT_EQ(engine.page.Orientation(), poLandscape);

  TgtTextEffects unrelated;
  EXPECT_THROW(engine.page.Assign(unrelated), rtl::ConvertError);
}

TEST(ImageSettings, RejectedFormatRaisesWithEarlierFieldsCopied) {
  TestEngine engine;
  engine.rejected = {ifPNG};
  TgtImageSettings target(&engine);
  EXPECT_EQ(target.SourceDPI(), 96);
  EXPECT_EQ(target.OutputImageFormat(), ifJPEG);

  TgtImageSettings source;  // no parent: stored unchecked
  source.SetCenter(true);
  source.SetInclination(30);
  source.SetOutputImageFormat(ifPNG);
  source.SetJPEGQuality(40);
  source.SetOpacity(20);
  try {
    target.Assign(source);
    FAIL() << "no exception";
  } catch (const ExInvalidImageFormat& e) {
    EXPECT_EQ(e.Message(), u"Invalid Image Format");
  }
  EXPECT_TRUE(target.Center());
  EXPECT_EQ(target.Inclination(), 30);
  EXPECT_EQ(target.OutputImageFormat(), ifJPEG);
  EXPECT_EQ(target.JPEGQuality(), 100);
  EXPECT_EQ(target.Opacity(), 100);

  engine.rejected.clear();
  target.Assign(source);
  EXPECT_EQ(target.OutputImageFormat(), ifPNG);
  EXPECT_EQ(target.JPEGQuality(), 40);
  EXPECT_EQ(target.Opacity(), 20);
}

TEST(FrameSettings, MarginScaledOnlyWithAnEngineParent) {
  const TgtRect r{1, 2, 3, 4};
  TgtFrame loose;
  loose.SetInternalMargin(r);
  EXPECT_EQ(loose.InternalMargin(), r);

  TestEngine engine;  // inches
  TgtFrame owned(&engine);
  owned.SetInternalMargin(r);
  EXPECT_EQ(owned.NativeInternalMargin(), (TgtRect{96, 192, 288, 384}));
  EXPECT_EQ(owned.InternalMargin(), r);
  engine.SetMeasurementUnit(muPixels);
  EXPECT_EQ(owned.InternalMargin(), (TgtRect{96, 192, 288, 384}));

  loose.Assign(owned);
  EXPECT_EQ(loose.InternalMargin(), (TgtRect{96, 192, 288, 384}));
}

TEST(ParagraphAndTableSettings, UnitScalingAndDeepCopies) {
  TgtTextFormatting a;
  a.SetNativeFactor(96);
  a.SetLeftIndent(1);
  a.SetLineSpacing(1.5);  // a multiplier: never scaled
  a.Border().SetSpaceFromText(4);
  a.Border().SetDrawTop(true);
  TgtTextFormatting b;
  b.Assign(a);
  EXPECT_DOUBLE_EQ(b.NativeFactor(), 1);
  EXPECT_DOUBLE_EQ(b.LeftIndent(), 96);
  EXPECT_DOUBLE_EQ(b.LineSpacing(), 1.5);
  EXPECT_EQ(b.Border().SpaceFromText(), 4);
  EXPECT_TRUE(b.Border().DrawTop());
  a.Border().SetDrawTop(false);
  EXPECT_TRUE(b.Border().DrawTop());

  // A plain border copies its own fields into a paragraph border.
  TgtBorder plain;
  plain.SetWidth(3);
  b.Border().Assign(plain);
  EXPECT_EQ(b.Border().Width(), 3);
  EXPECT_EQ(b.Border().SpaceFromText(), 4);

  TgtTableSettings t;
  t.SetNativeFactor(2);
  t.SetInternalMargin({1, 2, 3, 4});
  t.SetColumnWidth(10);
  EXPECT_EQ(t.NativeInternalMargin(), (TgtRect{2, 4, 6, 8}));
  EXPECT_EQ(t.InternalMargin(), (TgtRect{1, 2, 3, 4}));
  TgtTableSettings u;
  u.Assign(t);
  EXPECT_DOUBLE_EQ(u.ColumnWidth(), 20);
}

TEST(DocSettings, RegisterPushesTheSharedValues) {
  TgtDocSettings shared;
  shared.SetMeasurementUnit(muMM);
  shared.SetBackgroundColor(graphics::clRed);
  shared.Page().SetLeftMargin(10);
  shared.DocInfo().SetAuthor(u"Ann");
  shared.Preferences().SetShowSetupDialog(false);
  TestEngine engine;
  engine.Use(shared);
  EXPECT_EQ(engine.unit, muMM);
  EXPECT_EQ(engine.background, graphics::clRed);
  EXPECT_EQ(engine.imageSets, 1);
  EXPECT_DOUBLE_EQ(engine.page.LeftMargin(), 10);
  EXPECT_EQ(engine.info.Author(), u"Ann");
  EXPECT_FALSE(engine.preferences.ShowSetupDialog());
  EXPECT_DOUBLE_EQ(shared.Page().NativeFactor(), PixelsPerUnit(muMM));
}

TEST(DocSettings, PropagationReachesOnlyEnginesStillEqualToTheSharedValue) {
  TgtDocSettings shared;
  TestEngine one, two;
  one.Use(shared);
  two.Use(shared);

  // one was set False on its own: the shared False changes only two.
  one.preferences.SetOpenAfterCreate(false);
  shared.Preferences().SetOpenAfterCreate(false);
  EXPECT_FALSE(one.preferences.OpenAfterCreate());
  EXPECT_FALSE(two.preferences.OpenAfterCreate());
  shared.Preferences().SetOpenAfterCreate(true);
  EXPECT_TRUE(one.preferences.OpenAfterCreate());
  EXPECT_TRUE(two.preferences.OpenAfterCreate());

  one.preferences.SetShowSetupDialog(false);
  shared.Preferences().SetShowSetupDialog(true);  // the value it already has: nothing happens
  EXPECT_FALSE(one.preferences.ShowSetupDialog());

  shared.Preferences().SetCalculateVariables(false);  // only stored
  EXPECT_TRUE(one.preferences.CalculateVariables());

  two.info.SetTitle(u"own");
  shared.DocInfo().SetTitle(u"shared");
  EXPECT_EQ(one.info.Title(), u"shared");
  EXPECT_EQ(two.info.Title(), u"own");

  two.SetBackgroundColor(graphics::clBlue);
  shared.SetBackgroundColor(graphics::clLime);
  EXPECT_EQ(one.background, graphics::clLime);
  EXPECT_EQ(two.background, graphics::clBlue);

  two.SetMeasurementUnit(muPoints);
  shared.SetMeasurementUnit(muTwips);
  EXPECT_EQ(one.unit, muTwips);
  EXPECT_DOUBLE_EQ(one.page.NativeFactor(), PixelsPerUnit(muTwips));
  EXPECT_EQ(two.unit, muPoints);

  graphics::Picture picture;
  picture.Bitmap().SetSize(5, 2);
  shared.SetBackgroundImage(picture);  // no comparison: everyone gets it
  EXPECT_EQ(one.imageWidth, 5);
  EXPECT_EQ(two.imageWidth, 5);
  EXPECT_EQ(shared.BackgroundImage().Width(), 5);
}

TEST(DocSettings, PagePropagationUsesTheSharedFactor) {
  TgtDocSettings shared;
  TestEngine one, two;
  one.Use(shared);
  two.Use(shared);  // both now in pixels, A4 portrait, like the shared page
  shared.SetMeasurementUnit(muInches);

  two.page.SetLeftMargin(0.5);  // two: 48 px of its own
  shared.Page().SetLeftMargin(1);
  EXPECT_DOUBLE_EQ(one.page.NativeLeftMargin(), 96);
  EXPECT_DOUBLE_EQ(two.page.NativeLeftMargin(), 48);

  // Width and height pass on only to engines whose page is Custom too.
  two.page.SetPaperSize(TgtPaperSize::Letter);
  shared.Page().SetPaperSize(TgtPaperSize::Custom);
  EXPECT_EQ(one.page.PaperSize(), TgtPaperSize::Custom);
  EXPECT_EQ(two.page.PaperSize(), TgtPaperSize::Letter);
  shared.Page().SetWidth(5);
  EXPECT_DOUBLE_EQ(one.page.NativeWidth(), 480);
  EXPECT_DOUBLE_EQ(two.page.NativeWidth(), 8.5 * 96);

  shared.Page().SetOrientation(poLandscape);
  EXPECT_EQ(one.page.Orientation(), poLandscape);
  EXPECT_DOUBLE_EQ(one.page.NativeHeight(), 480);
  EXPECT_EQ(two.page.Orientation(), poLandscape);
  EXPECT_DOUBLE_EQ(two.page.NativeWidth(), 11 * 96);

  shared.Page().SetBinNumber(4);  // only stored
  EXPECT_EQ(one.page.BinNumber(), 0);

  shared.UnregisterEngine(two);
  one.settings = nullptr;
  shared.UnregisterEngine(one);
  shared.Page().SetTopMargin(1);
  EXPECT_DOUBLE_EQ(one.page.NativeTopMargin(), 0);
}

TEST(DocSettings, FreedSettingsTellTheirEngines) {
  TestEngine engine;
  {
    TgtDocSettings shared;
    engine.Use(shared);
    engine.Use(shared);  // registered once
    EXPECT_EQ(shared.EngineList().size(), 1u);
  }
  EXPECT_EQ(engine.settings, nullptr);
}

TEST(EmailSettings, CloneCarriesEveryValue) {
  TgtEmailSettings settings;
  EXPECT_EQ(settings.Port(), 25);
  settings.SetHost(u"smtp.example.org");
  settings.SetPort(587);
  settings.SetAuthenticationRequired(true);
  settings.SetDate(45000.5);
  settings.Attachments().Add(u"a.pdf");
  settings.BCCList().Add(u"b@example.org");
  settings.SetReceiptRecipient(u"r@example.org");
  auto copy = settings.Clone();
  settings.Attachments().Clear();
  EXPECT_EQ(copy->Host(), u"smtp.example.org");
  EXPECT_EQ(copy->Port(), 587);
  EXPECT_TRUE(copy->AuthenticationRequired());
  EXPECT_EQ(copy->Date(), 45000.5);
  ASSERT_EQ(copy->Attachments().Count(), 1);
  EXPECT_EQ(copy->Attachments()[0], u"a.pdf");
  EXPECT_EQ(copy->BCCList()[0], u"b@example.org");
  EXPECT_EQ(copy->ReceiptRecipient(), u"r@example.org");

  TgtEmailAdapter adapter;
  adapter.SetEMailSettings(*copy);
  EXPECT_EQ(adapter.EMailSettings().Port(), 587);
}
