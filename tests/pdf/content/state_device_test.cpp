#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/export_device.h"
#include "pdf/content/state.h"

namespace {

using namespace pdf;

void ExpectMatrix(const TgtPDMatrix& m, std::array<double, 6> v) {
  EXPECT_DOUBLE_EQ(m.M11(), v[0]);
  EXPECT_DOUBLE_EQ(m.M12(), v[1]);
  EXPECT_DOUBLE_EQ(m.M21(), v[2]);
  EXPECT_DOUBLE_EQ(m.M22(), v[3]);
  EXPECT_DOUBLE_EQ(m.Dx(), v[4]);
  EXPECT_DOUBLE_EQ(m.Dy(), v[5]);
}

TEST(PdfState, CreateByRotation) {
  const std::array<double, 4> letter{0, 0, 612, 792}, reversed{600, 800, 0, 0}, shifted{10, 20, 110, 220};
  const struct {
    const char* name;
    double dpi;
    int rotate;
    const std::array<double, 4>* box;
    std::array<double, 6> ctm;
    double width, height;
  } cases[] = {
      {"no box at 72 dpi", 72, 0, nullptr, {1, 0, 0, 1, 0, 0}, 850, 1191},
      {"reversed box at 144 dpi", 144, 0, &reversed, {2, 0, 0, 2, 0, 0}, 1200, 1600},
      {"rotation 90", 72, 90, &letter, {0, -1, 1, 0, 0, 612}, 792, 612},
      {"rotation 180", 72, 180, &shifted, {-1, 0, 0, -1, 110, 220}, 100, 200},
      {"rotation 270", 72, 270, &shifted, {0, 1, -1, 0, 220, -10}, 200, 100},
      {"rotation 45 counts as 0", 72, 45, &shifted, {1, 0, 0, 1, -10, -20}, 100, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TgtPDState s(c.dpi, c.dpi, c.rotate, c.box);
    ExpectMatrix(*s.CTM(), c.ctm);
    EXPECT_DOUBLE_EQ(s.PageWidth(), c.width);
    EXPECT_DOUBLE_EQ(s.PageHeight(), c.height);
    EXPECT_LE(s.X1(), s.X2());
    EXPECT_LE(s.Y1(), s.Y2());
  }
  TgtPDState r(72, 72, 90, &letter);
  double x, y;
  r.Transform(0, 0, x, y);
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, 612);
  // The box's far corner lands on the page's far corner.
  r.Transform(612, 792, x, y);
  EXPECT_DOUBLE_EQ(x, 792);
  EXPECT_DOUBLE_EQ(y, 0);

  TgtPDState d(72, 72, 0, nullptr);
  EXPECT_EQ(d.LineWidth(), 1);
  EXPECT_EQ(d.MiterLimit(), 10);
  EXPECT_EQ(d.HorizScaling(), 1);
  EXPECT_EQ(d.FillColorSpace()->GetMode(), csDeviceGray);
  EXPECT_TRUE(d.FillCSOwned());
  EXPECT_TRUE(d.TextMatrix()->IsIdentity());
}

TEST(PdfState, ConcatCTMIsClamped) {
  TgtPDState s(72, 72, 0, nullptr);
  s.ConcatCTM(TgtPDMatrix(1, 0, 0, 1, 5, 0));
  s.ConcatCTM(TgtPDMatrix(2, 0, 0, 3, 0, 0));  // applied first
  ExpectMatrix(*s.CTM(), {2, 0, 0, 3, 5, 0});
  s.ConcatCTM(TgtPDMatrix(1e12, 0, 0, -1e12, 0, 0));
  EXPECT_EQ(s.CTM()->M11(), 1e10);
  EXPECT_EQ(s.CTM()->M22(), -1e10);
  s.ConcatCTM(TgtPDMatrix(2, 0, 0, 2, 0, 0));  // a later issue stays at the limit
  EXPECT_EQ(s.CTM()->M11(), 1e10);
}

TEST(PdfState, SaveRestoreKeepsPathAndTextPosition) {
  auto first = std::make_unique<TgtPDState>(72, 72, 0, nullptr);
  TgtPDState* before = first.get();
  first->SetLineWidth(3);
  auto cur = TgtPDState::Save(std::move(first));
  EXPECT_TRUE(cur->HasSaves());
  EXPECT_TRUE(cur->SavedStateNeeded());
  EXPECT_FALSE(cur->FillCSOwned());
  EXPECT_EQ(cur->FillColorSpace(), before->FillColorSpace());  // shared
  cur->SetLineWidth(7);
  cur->MoveTo(10, 20);
  cur->LineTo(30, 40);
  cur->TextMoveTo(5, 6);
  cur->Shift(1, 1);
  // The copy replaces its colour space; the saved one must survive.
  cur->SetFillColorSpace(new TgtPDDeviceRGBColorSpace());
  cur->SetFillCSOwned(true);
  cur = TgtPDState::Restore(std::move(cur));
  ASSERT_EQ(cur.get(), before);
  EXPECT_EQ(cur->LineWidth(), 3);
  EXPECT_TRUE(cur->IsCurrentPath());
  EXPECT_EQ(cur->CurX(), 6);
  EXPECT_EQ(cur->LineY(), 6);
  EXPECT_EQ(cur->FillColorSpace()->GetMode(), csDeviceGray);
  // A Q without a q keeps the state.
  cur = TgtPDState::Restore(std::move(cur));
  EXPECT_EQ(cur.get(), before);
  // A copy for a nested stream points back without owning: Restore keeps it.
  auto saved = TgtPDState::Save(std::move(cur));
  auto nested = saved->Copy();
  TgtPDState* nestedPtr = nested.get();
  nested = TgtPDState::Restore(std::move(nested));
  EXPECT_EQ(nested.get(), nestedPtr);
  // Unbalanced saves are freed with the top state (ASan checks).
  saved = TgtPDState::Save(std::move(saved));
}

TEST(PdfState, YAdjustmentAndText) {
  const std::array<double, 4> below{0, -300, 100, -100};
  TgtPDState neg(72, 72, 0, &below);
  neg.MoveTo(10, -5);
  EXPECT_EQ(neg.CurY(), -105);
  neg.CurveTo(0, -5, 0, -5, 1, -5);  // curves are not adjusted
  EXPECT_EQ(neg.CurY(), -5);
  neg.TextMoveTo(0, -1);
  EXPECT_EQ(neg.LineY(), -101);
  TgtPDState pos(72, 72, 0, nullptr);
  pos.MoveTo(10, -5);
  EXPECT_EQ(pos.CurY(), -5);

  TgtPDState t(72, 72, 0, nullptr);
  t.ConcatCTM(TgtPDMatrix(2, 0, 0, 2, 0, 0));
  t.SetTextMatrix(std::make_unique<TgtPDMatrix>(0, 1, -1, 0, 50, 50));
  t.SetFontSize(12);
  ExpectMatrix(*t.GetFontTransMatrix(), {0, 24, -24, 0, 0, 0});
  EXPECT_DOUBLE_EQ(t.GetTransformedFontSize(), 24);
}

TEST(PdfState, Colours) {
  TgtPDState s(72, 72, 0, nullptr);
  TgtColor c;
  for (int i = 0; i < 5; ++i) c.Comps[i] = 1000 * (i + 1);
  s.SetStrokeColor(c);
  s.SetFillColor(c);
  TgtColor out;
  s.GetStrokeColor(out);
  EXPECT_EQ(out.Comps[3], 4000);
  EXPECT_EQ(out.Comps[4], 0);  // only four components are copied
  s.GetFillColor(out);
  EXPECT_EQ(out.Comps[4], 5000);
  EXPECT_EQ(s.GetFillGray(), 1000);
  EXPECT_EQ(s.GetFillCMYK().K, 65536 - 1000);

  s.SetFillColorSpace(new TgtPDPatternColorSpace());
  const TgtRGB raw = s.GetFillRGB();
  EXPECT_EQ(raw.G, 2000);  // unconverted
  s.SetFillColorSpace(nullptr);
  EXPECT_EQ(s.GetFillGray(), 0);
  EXPECT_EQ(s.GetFillRGB().B, 3000);
  s.SetStrokeColorSpace(nullptr);
  EXPECT_EQ(s.GetStrokeRGB().R, 0);
  EXPECT_EQ(s.GetStrokeCMYK().K, 0);

  const float dash[] = {3, 1};
  s.SetLineDash(dash, 2, 0.5);
  const TgtDashArray* d;
  int32_t n;
  double start;
  s.GetLineDash(d, n, start);
  ASSERT_EQ(n, 2);
  EXPECT_EQ((*d)[1], 1);
  EXPECT_EQ(start, 0.5);
}

// ---- the device ------------------------------------------------------------------

struct TraceDevice : TgtPDExportDevice {
  std::vector<std::string> calls;
  void UpdateLineDash(TgtPDState&) override { calls.push_back("LineDash"); }
  void UpdateFlatness(TgtPDState&) override { calls.push_back("Flatness"); }
  void UpdateLineJoin(TgtPDState&) override { calls.push_back("LineJoin"); }
  void UpdateLineCap(TgtPDState&) override { calls.push_back("LineCap"); }
  void UpdateMiterLimit(TgtPDState&) override { calls.push_back("MiterLimit"); }
  void UpdateLineWidth(TgtPDState&) override { calls.push_back("LineWidth"); }
  void UpdateStrokeAdjust(TgtPDState&) override { calls.push_back("StrokeAdjust"); }
  void UpdateFillColorSpace(TgtPDState&) override { calls.push_back("FillColorSpace"); }
  void UpdateStrokeColorSpace(TgtPDState&) override { calls.push_back("StrokeColorSpace"); }
  void UpdateFillColor(TgtPDState&) override { calls.push_back("FillColor"); }
  void UpdateStrokeColor(TgtPDState&) override { calls.push_back("StrokeColor"); }
  void UpdateBlendMode(TgtPDState&) override { calls.push_back("BlendMode"); }
  void UpdateFillOpacity(TgtPDState&) override { calls.push_back("FillOpacity"); }
  void UpdateStrokeOpacity(TgtPDState&) override { calls.push_back("StrokeOpacity"); }
  void UpdateFillOverPrint(TgtPDState&) override { calls.push_back("FillOverPrint"); }
  void UpdateStrokeOverPrint(TgtPDState&) override { calls.push_back("StrokeOverPrint"); }
  void UpdateTransfer(TgtPDState&) override { calls.push_back("Transfer"); }
  void UpdateCTM(TgtPDState&, const TgtPDMatrix&) override { calls.push_back("CTM"); }
  void UpdateFont(TgtPDState&) override { calls.push_back("Font"); }
  void UpdateTextPos(TgtPDState&) override { calls.push_back("TextPos"); }
};

TEST(PdfExportDevice, BaseBehaviour) {
  TgtPDExportDevice base;
  TgtPDState s(72, 72, 0, nullptr);
  EXPECT_TRUE(base.CheckPageSlice(nullptr, 72, 72, 0, false, true, -1, -1, -1, -1));
  EXPECT_FALSE(base.BeginType3Char(s, 0, 0, 0, 0, 65, {}, 1));
  EXPECT_FALSE(base.UseDrawChar());
  EXPECT_FALSE(base.UpsideDown());
  EXPECT_EQ(base.DefaultCTM(), nullptr);
  double x, y;
  base.ConvertUserToDev(0, 0, x, y);
  EXPECT_EQ(x, 0.5);
  EXPECT_EQ(y, 0.5);

  base.SetDefaultCTM(TgtPDMatrix());
  base.ConvertUserToDev(0, 0, x, y);
  EXPECT_EQ(x, 0.5);
  base.SetDefaultCTM(TgtPDMatrix(2, 0, 0, 2, 10, 20));
  ExpectMatrix(*base.DefaultInverseCTM(), {0.5, 0, 0, 0.5, -5, -10});
  base.ConvertDevToUser(10, 20, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  base.ConvertUserToDev(1, 1, x, y);
  EXPECT_EQ(x, 12.5);
  EXPECT_EQ(y, 22.5);
  base.SetDefaultInverseCTM(TgtPDMatrix());
  EXPECT_EQ(base.DefaultInverseCTM()->Dx(), -5);
  // A singular matrix gets the identity as its inverse.
  base.SetDefaultCTM(TgtPDMatrix(0, 0, 0, 0, 3, 4));
  EXPECT_TRUE(base.DefaultInverseCTM()->IsIdentity());
}

TEST(PdfExportDevice, UpdateAllOrder) {
  TraceDevice dev;
  TgtPDState s(72, 72, 0, nullptr);
  dev.UpdateAll(s);
  const std::vector<std::string> expected = {
      "LineDash",         "Flatness",    "LineJoin",  "LineCap",       "MiterLimit",    "LineWidth",
      "StrokeAdjust",     "FillColorSpace", "FillColor", "StrokeColorSpace", "StrokeColor", "BlendMode",
      "FillOpacity",      "StrokeOpacity", "FillOverPrint", "StrokeOverPrint", "Transfer"};
  EXPECT_EQ(dev.calls, expected);
}

}  // namespace
