#include "pdf/content/color_space.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/pdf/content/pdf_objects.h"

namespace {

using namespace pdf;
using testobjects::Objects;
using testobjects::Stream;

constexpr TgtColorComp kOne = 65536;

TgtColor Color(std::vector<double> comps) {
  TgtColor c;
  for (size_t i = 0; i < comps.size(); ++i) c.Comps[i] = RealToComponent(comps[i]);
  return c;
}

TEST(PdfColorSpace, ComponentConversions) {
  EXPECT_EQ(RealToComponent(0.5), 32768);
  EXPECT_EQ(RealToComponent(1.5), 98304);                  // not clamped
  EXPECT_EQ(RealToComponent(-0.00001), 0);                 // toward zero
  EXPECT_EQ(RealToComponent(-1.00001), -65536);            // toward zero, not floor
  EXPECT_EQ(RealToComponent(0.1373), 8998);                // truncated, not rounded
  EXPECT_EQ(RealToComponent(std::nan("")), 0);
  EXPECT_EQ(ClampComponent(-5), 0);
  EXPECT_EQ(ClampComponent(70000), kOne);
  EXPECT_EQ(ClampUnit(1.5), 1.0);
  EXPECT_EQ(ClampUnit(-0.5), 0.0);
  EXPECT_EQ(ComponentToReal(98304), 1.5);
}

struct FactoryCase {
  const char* text;
  std::optional<TgtColorSpaceMode> mode;  // nullopt: none
  int32_t comps = 0;
};

TEST(PdfColorSpace, Factory) {
  Objects o;
  o.Add(7, Stream("/N 4 /Alternate /Lab", "icc"));
  o.Add(8, Stream("/N 3", "icc"));
  o.Add(9, Stream("/N 1000", "icc"));
  o.Add(10, Stream("/N /Three", "icc"));
  const std::vector<FactoryCase> cases = {
      {"/RGB", csDeviceRGB, 3},
      {"/G", csDeviceGray, 1},
      {"/CMYK", csDeviceCMYK, 4},
      {"/DeviceCMYK", csDeviceCMYK, 4},
      {"/Pattern", std::nullopt},
      {"/Indexed", std::nullopt},
      {"/devicergb", std::nullopt},
      {"[/Pattern]", csPattern, 0},
      {"[/Pattern /DeviceRGB]", csPattern, 0},
      {"[]", std::nullopt},
      {"[/Foo]", std::nullopt},
      {"[1 2]", std::nullopt},
      {"42", std::nullopt},
      {"[/RGB]", csDeviceRGB, 3},
      {"[/CalGray << /WhitePoint [1 1 1] >>]", csCalGray, 1},
      {"[/CalRGB 5]", csCalRGB, 3},
      {"[/Lab << >>]", csLab, 3},
      {"[/ICCBased 7 0 R]", csICCBased, 4},
      {"[/ICCBased 8 0 R]", csICCBased, 3},
      {"[/ICCBased 9 0 R]", csICCBased, 32},
      {"[/ICCBased 10 0 R]", csICCBased, 0},
      {"[/ICCBased << /N 3 >>]", csICCBased, 0},
      {"[/I /DeviceRGB 1 <FF000000FF00>]", csIndexed, 1},
      {"[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /N 1 >>]", csSeparation, 1},
      {"[/DeviceN [/A /B /C] /DeviceRGB /Identity]", csDeviceN, 3},
      {"[/DeviceN [/A /B] /DeviceRGB]", csDeviceN, 0},  // three elements: nothing read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto obj = o.Parse(c.text);
    auto s = TgtPDColorSpace::MakeColorSpace(obj.get(), "CS0");
    ASSERT_EQ(s != nullptr, c.mode.has_value());
    if (!s) continue;
    EXPECT_EQ(s->GetMode(), *c.mode);
    EXPECT_EQ(s->GetNoOfComps(), c.comps);
    EXPECT_TRUE(s->IsName("CS0"));
    EXPECT_FALSE(s->IsName("cs0"));
  }
}

TEST(PdfColorSpace, IccAlternates) {
  Objects o;
  o.Add(7, Stream("/N 4 /Alternate /Lab /Range [0 1 0 1 0 1 0 1]", "icc"));
  o.Add(8, Stream("/N 3", "icc"));
  o.Add(9, Stream("/N 1 /Alternate /DeviceRGB", "icc"));
  o.Add(10, Stream("/N 5", "icc"));
  o.Add(11, Stream("/N 3 /Range [-1 -0.5 0.25 1 0 1]", "icc"));
  const struct {
    int obj;
    std::optional<TgtColorSpaceMode> alt;
  } cases[] = {{7, csDeviceCMYK}, {8, csDeviceRGB}, {9, csDeviceRGB}, {10, std::nullopt}};
  for (const auto& c : cases) {
    auto arr = o.Parse("[/ICCBased " + std::to_string(c.obj) + " 0 R]");
    auto s = TgtPDColorSpace::MakeColorSpace(arr.get(), "");
    auto* icc = dynamic_cast<TgtPDICCBasedColorSpace*>(s.get());
    ASSERT_TRUE(icc) << c.obj;
    ASSERT_EQ(icc->GetAlt() != nullptr, c.alt.has_value()) << c.obj;
    if (c.alt) EXPECT_EQ(icc->GetAlt()->GetMode(), *c.alt) << c.obj;
  }
  // N 4 with a Lab alternate converts as DeviceCMYK.
  auto cmyk = TgtPDColorSpace::MakeColorSpace(o.Parse("[/ICCBased 7 0 R]").get(), "");
  TgtRGB rgb;
  cmyk->GetRGB(Color({0, 0, 0, 1}), rgb);
  EXPECT_EQ(rgb.R, 8998);
  // Without an alternate the result is left as it was.
  auto none = TgtPDColorSpace::MakeColorSpace(o.Parse("[/ICCBased 10 0 R]").get(), "");
  rgb = {1, 2, 3};
  none->GetRGB(Color({1, 1, 1}), rgb);
  EXPECT_EQ(rgb.G, 2);
  // Default colour: the minimum when above 0, the maximum when below 0.
  auto ranged = TgtPDColorSpace::MakeColorSpace(o.Parse("[/ICCBased 11 0 R]").get(), "");
  TgtColor def = Color({9, 9, 9});
  ranged->GetDefaultColor(def);
  EXPECT_EQ(def.Comps[0], -32768);
  EXPECT_EQ(def.Comps[1], 16384);
  EXPECT_EQ(def.Comps[2], 0);
}

struct ConversionCase {
  std::string space;
  std::vector<double> color;
  std::optional<TgtRGB> rgb;
  std::optional<TgtColorComp> gray;
  std::optional<TgtCMYK> cmyk;
};

void ExpectConversions(Objects& o, const std::vector<ConversionCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.space);
    auto s = TgtPDColorSpace::MakeColorSpace(o.Parse(c.space).get(), "");
    ASSERT_TRUE(s);
    const TgtColor color = Color(c.color);
    if (c.rgb) {
      TgtRGB r;
      s->GetRGB(color, r);
      EXPECT_EQ(r.R, c.rgb->R);
      EXPECT_EQ(r.G, c.rgb->G);
      EXPECT_EQ(r.B, c.rgb->B);
    }
    if (c.gray) {
      TgtColorComp g = -1;
      s->GetGray(color, g);
      EXPECT_EQ(g, *c.gray);
    }
    if (c.cmyk) {
      TgtCMYK k;
      s->GetCMYK(color, k);
      EXPECT_EQ(k.C, c.cmyk->C);
      EXPECT_EQ(k.M, c.cmyk->M);
      EXPECT_EQ(k.Y, c.cmyk->Y);
      EXPECT_EQ(k.K, c.cmyk->K);
    }
  }
}

TEST(PdfColorSpace, DeviceConversions) {
  Objects o;
  ExpectConversions(
      o, {
             {"/DeviceGray", {0.25}, TgtRGB{16384, 16384, 16384}, 16384, TgtCMYK{0, 0, 0, 49152}},
             {"/DeviceGray", {1.5}, TgtRGB{kOne, kOne, kOne}, kOne, TgtCMYK{0, 0, 0, 0}},
             {"/DeviceRGB", {1, 1, 1}, TgtRGB{kOne, kOne, kOne}, kOne, TgtCMYK{0, 0, 0, 0}},
             {"/DeviceRGB", {0.5, 0.5, 0.5}, std::nullopt, 32768, std::nullopt},
             {"/DeviceRGB", {1, 0.5, 0}, std::nullopt, std::nullopt, TgtCMYK{0, 32768, kOne, 0}},
             {"/DeviceRGB", {2, -1, 0.5}, TgtRGB{kOne, 0, 32768}, std::nullopt, std::nullopt},
             {"/DeviceCMYK", {0, 0, 0, 0}, TgtRGB{kOne, kOne, kOne}, kOne, std::nullopt},
             // (0.1373, 0.1216, 0.1255) × 65536, truncated.
             {"/DeviceCMYK", {0, 0, 0, 1}, TgtRGB{8998, 7969, 8224}, 0, std::nullopt},
             {"/DeviceCMYK", {1, 1, 1, 1}, TgtRGB{0, 0, 0}, 0, TgtCMYK{kOne, kOne, kOne, kOne}},
             // Gray 2 + 0.5 rounds to the even 2.
             {"/DeviceCMYK", {0, 0, 0, 65534.0 / 65536}, std::nullopt, 2, std::nullopt},
             // The weights of calibrated RGB differ from DeviceRGB's.
             {"/DeviceRGB", {1, 0, 0}, std::nullopt, 19661, std::nullopt},
             {"[/CalRGB << >>]", {1, 0, 0}, TgtRGB{kOne, 0, 0}, 19596, std::nullopt},
             {"[/Pattern]", {1, 1, 1}, TgtRGB{0, 0, 0}, 0, TgtCMYK{0, 0, 0, kOne}},
         });
}

TEST(PdfColorSpace, CmykBlend) {
  // Half cyan: the average of the white and the cyan corners.
  Objects o;
  auto s = TgtPDColorSpace::MakeColorSpace(o.Parse("/DeviceCMYK").get(), "");
  TgtRGB r;
  s->GetRGB(Color({0.5, 0, 0, 0}), r);
  EXPECT_EQ(r.R, RealToComponent(0.5));
  EXPECT_EQ(r.G, RealToComponent(0.5 + 0.5 * 0.6784));
  EXPECT_EQ(r.B, RealToComponent(0.5 + 0.5 * 0.9373));
}

TEST(PdfColorSpace, LabConversions) {
  Objects o;
  ExpectConversions(o, {
                           {"[/Lab << /WhitePoint [0.9505 1.0 1.089] >>]", {100, 0, 0}, std::nullopt, std::nullopt,
                            std::nullopt},
                           {"[/Lab << /WhitePoint [0 0 0] >>]", {100, 0, 0}, TgtRGB{0, 0, 0}, 0,
                            TgtCMYK{0, 0, 0, kOne}},
                           {"[/Lab 7]", {50, 10, 10}, TgtRGB{0, 0, 0}, std::nullopt, std::nullopt},
                       });
  auto white = TgtPDColorSpace::MakeColorSpace(o.Parse("[/Lab << /WhitePoint [0.9505 1.0 1.089] >>]").get(), "");
  TgtRGB r;
  white->GetRGB(Color({100, 0, 0}), r);
  for (TgtColorComp c : {r.R, r.G, r.B}) EXPECT_NEAR(c, kOne, 2);
  // Dark red: the square root and the T table at work.
  white->GetRGB(Color({25, 40, 20}), r);
  EXPECT_GT(r.R, r.G);
  EXPECT_GT(r.R, r.B);

  auto plain = TgtPDColorSpace::MakeColorSpace(o.Parse("[/Lab << /Range [10 20 -30 -5] >>]").get(), "");
  auto* lab = static_cast<TgtPDLabColorSpace*>(plain.get());
  EXPECT_EQ(lab->GetWhiteX(), 1);
  EXPECT_EQ(lab->GetWhiteZ(), 1);
  TgtColor def = Color({9, 9, 9});
  lab->GetDefaultColor(def);
  EXPECT_EQ(def.Comps[0], 0);
  EXPECT_EQ(def.Comps[1], 10 * kOne);
  EXPECT_EQ(def.Comps[2], -5 * kOne);
  TgtDoubleArray low{}, range{};
  lab->GetDefaultRanges(low, range, 255);
  EXPECT_EQ(range[0], 100);
  EXPECT_EQ(low[1], 10);
  EXPECT_EQ(range[1], 10);
  EXPECT_EQ(low[2], -30);
  EXPECT_EQ(range[2], 25);
}

TEST(PdfColorSpace, IndexedSeparationDeviceN) {
  Objects o;
  o.Add(5, Stream("", std::string("\x00\x00\xff\xff\x00\x00", 6)));
  const char kRedTint[] = "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>";
  ExpectConversions(
      o, {
             {"[/I /DeviceRGB 1 <FF000000FF00>]", {1}, TgtRGB{0, kOne, 0}, std::nullopt, std::nullopt},
             {"[/I /DeviceRGB 1 <FF000000FF00>]", {7}, TgtRGB{0, kOne, 0}, std::nullopt, std::nullopt},  // to hival
             {"[/I /DeviceRGB 1 <FF000000FF00>]", {0.4}, TgtRGB{kOne, 0, 0}, std::nullopt, std::nullopt},
             {"[/Indexed /DeviceRGB 1 5 0 R]", {0}, TgtRGB{0, 0, kOne}, std::nullopt, std::nullopt},
             {"[/Indexed /DeviceRGB 1 5 0 R]", {1}, TgtRGB{kOne, 0, 0}, std::nullopt, std::nullopt},
             {"[/Indexed /DeviceGray 1 (\x80\xff)]", {0}, std::nullopt, RealToComponent(128.0 / 255), std::nullopt},
             // A hex pair that is not hexadecimal reads as 0.
             {"[/Indexed /DeviceGray 1 <ZZFF>]", {0}, std::nullopt, 0, std::nullopt},
             // Too short: the table stays 0.
             {"[/Indexed /DeviceGray 1 (\xff)]", {1}, std::nullopt, 0, std::nullopt},
             {std::string("[/Separation /Red /DeviceRGB ") + kRedTint + "]", {1},
              TgtRGB{kOne, 0, 0}, std::nullopt, std::nullopt},
             // Black without a function sets K of the alternate's default.
             {"[/Separation /Black /DeviceCMYK /None]", {0}, TgtRGB{kOne, kOne, kOne}, std::nullopt, std::nullopt},
             {"[/Separation /Spot /DeviceCMYK /None]", {0}, TgtRGB{8998, 7969, 8224}, kOne,
              TgtCMYK{0, 0, 0, 0}},
             {"[/DeviceN [/Spot] /DeviceCMYK /None]", {1}, TgtRGB{8998, 7969, 8224}, std::nullopt, std::nullopt},
             {"[/DeviceN [/A /B /C] /DeviceRGB /Identity]", {0.25, 0.5, 1}, TgtRGB{16384, 32768, kOne},
              std::nullopt, std::nullopt},
         });
  // The kept string (a literal one above would be bytes; hex stays digits).
  // Copy rebuilds from the object, which the document keeps meanwhile.
  auto idxObj = o.Parse("[/I /DeviceRGB 1 <FF000000FF00>]");
  auto idx = TgtPDColorSpace::MakeColorSpace(idxObj.get(), "Cs1");
  auto* indexed = static_cast<TgtPDIndexedColorSpace*>(idx.get());
  EXPECT_EQ(indexed->GetIndexArray(), "FF000000FF00");
  EXPECT_EQ(indexed->GetLookup(), std::string("\xff\x00\x00\x00\xff\x00", 6));
  auto copy = idx->Copy();
  EXPECT_EQ(static_cast<TgtPDIndexedColorSpace*>(copy.get())->GetLookup(), indexed->GetLookup());
  EXPECT_TRUE(copy->IsName("Cs1"));

  TgtColor def;
  auto black = TgtPDColorSpace::MakeColorSpace(o.Parse("[/Separation /Black /DeviceCMYK /None]").get(), "");
  black->GetDefaultColor(def);
  EXPECT_EQ(def.Comps[0], 0);
  EXPECT_EQ(def.Comps[3], kOne);
  auto spot = TgtPDColorSpace::MakeColorSpace(o.Parse("[/Separation /None /DeviceGray /Identity]").get(), "");
  spot->GetDefaultColor(def);
  EXPECT_EQ(def.Comps[0], kOne);
  EXPECT_TRUE(static_cast<TgtPDSeparationColorSpace*>(spot.get())->IsNonMarking());
  auto devn = TgtPDColorSpace::MakeColorSpace(o.Parse("[/DeviceN [/None /None] /DeviceGray /Identity]").get(), "");
  auto* n = static_cast<TgtPDDeviceNColorSpace*>(devn.get());
  EXPECT_TRUE(n->IsNonMarking());
  EXPECT_EQ(n->GetColorantName(1), "None");
  EXPECT_EQ(n->GetColorantName(2), "");
  EXPECT_TRUE(n->GetTintTransformFunc());
}

TEST(PdfColorSpace, HostileSpacesAnswerWithoutCrash) {
  Objects o;
  o.Add(5, "[/Indexed 5 0 R 1 <00FF>]");
  o.Add(6, "[/Separation /S 6 0 R /Identity]");
  o.Add(7, "[/DeviceN [/A] 7 0 R /Identity]");
  o.Add(8, Stream("/N 3", "ab"));
  o.Add(9, Stream("/N 1000", "icc"));
  for (const char* text : {"5 0 R", "6 0 R", "7 0 R", "[/Indexed /DeviceRGB 255 8 0 R]",
                           "[/Indexed /DeviceRGB 255 (abc)]", "[/Indexed /DeviceRGB 256 (abc)]",
                           "[/Indexed /DeviceRGB -1 (abc)]", "[/ICCBased 9 0 R]", "[/Lab << /WhitePoint [0 0 0] >>]",
                           "[/Lab << /WhitePoint 5 >>]", "[/DeviceN [/A 5] /DeviceRGB /Identity]",
                           "[/Separation 5 /DeviceRGB /Identity]"}) {
    SCOPED_TRACE(text);
    TgtPDBaseObject* obj = nullptr;
    TgtPDObjectPtr parsed;
    if (std::string(text).find(" 0 R") == 1) obj = o.doc.GetObject(std::atoi(text));
    else parsed = o.Parse(text), obj = parsed.get();
    auto s = TgtPDColorSpace::MakeColorSpace(obj, "");
    ASSERT_TRUE(s);
    EXPECT_LE(s->GetNoOfComps(), 32);
    TgtColor c = Color({1, 1, 1, 1});
    TgtRGB r;
    TgtCMYK k;
    TgtColorComp g = 0;
    s->GetDefaultColor(c);
    s->GetRGB(c, r);
    s->GetGray(c, g);
    s->GetCMYK(c, k);
    auto copy = s->Copy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetMode(), s->GetMode());
  }
  // Components far beyond 1.0, as an outside caller may set them.
  TgtColor huge;
  huge.Comps.fill(INT64_MAX);
  for (const char* name : {"/DeviceRGB", "/DeviceCMYK", "[/Lab << >>]", "[/CalRGB << >>]"}) {
    auto obj = o.Parse(name);
    auto s = TgtPDColorSpace::MakeColorSpace(obj.get(), "");
    TgtColorComp g = -1;
    TgtRGB r;
    EXPECT_NO_THROW(s->GetGray(huge, g)) << name;
    EXPECT_NO_THROW(s->GetRGB(huge, r)) << name;
    EXPECT_GE(g, 0) << name;
    EXPECT_LE(g, kOne) << name;
  }
  // The cycle ends at the nesting cap: the innermost base is none.
  auto cyc = TgtPDColorSpace::MakeColorSpace(o.doc.GetObject(5), "");
  int depth = 0;
  for (auto* s = static_cast<TgtPDIndexedColorSpace*>(cyc.get()); s && s->GetBase(); ++depth)
    s = static_cast<TgtPDIndexedColorSpace*>(s->GetBase());
  EXPECT_EQ(depth, TgtPDColorSpace::kMaxNesting);
  // hival 255 with a 3-byte lookup stream: the rest reads as 0.
  auto shortLookup = TgtPDColorSpace::MakeColorSpace(o.Parse("[/Indexed /DeviceRGB 255 8 0 R]").get(), "");
  auto* idx = static_cast<TgtPDIndexedColorSpace*>(shortLookup.get());
  ASSERT_EQ(idx->GetLookup().size(), 768u);
  EXPECT_EQ(idx->GetLookup().substr(0, 3), std::string("ab\0", 3));
}

}  // namespace
