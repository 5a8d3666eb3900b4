#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/content/matrix.h"
#include "pdf/content/path.h"
#include "pdf/core/base_doc.h"

namespace {

using namespace pdf;

std::vector<double> Values(const TgtPDMatrix& m) { return {m.M11(), m.M12(), m.M21(), m.M22(), m.Dx(), m.Dy()}; }

std::unique_ptr<TgtPDArray> Numbers(std::initializer_list<double> values, TgtPDBaseDoc* doc = nullptr) {
  auto a = std::make_unique<TgtPDArray>(doc);
  for (double v : values) {
    if (v == static_cast<int64_t>(v))
      a->Add(std::make_unique<TgtPDInteger>(static_cast<int64_t>(v)));
    else
      a->Add(std::make_unique<TgtPDReal>(v));
  }
  return a;
}

TEST(PdfMatrix, CreateFromObjects) {
  struct Case {
    const char* name;
    std::unique_ptr<TgtPDBaseObject> object;
    std::vector<double> want;
  };
  std::vector<Case> cases;
  cases.push_back({"five numbers", Numbers({2, 0, 0, 2, 5}), {1, 0, 0, 1, 0, 0}});
  cases.push_back({"dictionary", std::make_unique<TgtPDDictionary>(nullptr), {1, 0, 0, 1, 0, 0}});
  cases.push_back({"seven numbers", Numbers({1, 0, 0, 1, 5, 6, 7}), {1, 0, 0, 1, 5, 6}});
  cases.push_back({"reals and integers", Numbers({0.5, 0, 0, -1.25, 10, 20}), {0.5, 0, 0, -1.25, 10, 20}});
  auto withName = Numbers({1, 0, 0, 1, 0});
  withName->Add(std::make_unique<TgtPDName>("x"));
  cases.push_back({"non-number element", std::move(withName), {1, 0, 0, 1, 0, 0}});
  cases.push_back({"nothing", nullptr, {1, 0, 0, 1, 0, 0}});
  for (const auto& c : cases) EXPECT_EQ(Values(TgtPDMatrix(c.object.get())), c.want) << c.name;

  // A reference resolves through the array's document.
  TgtPDBaseDoc doc;
  doc.AddToCollection(std::make_unique<TgtPDReal>(7.5, 4, 0));
  auto a = Numbers({1, 0, 0, 1, 0}, &doc);
  a->Add(std::make_unique<TgtPDIndirectRef>(4, 0));
  EXPECT_EQ(Values(TgtPDMatrix(a.get())), (std::vector<double>{1, 0, 0, 1, 0, 7.5}));
}

TEST(PdfMatrix, ProductInverseAndIdentity) {
  const TgtPDMatrix s(1, 0, 0, 1, 10, 20);
  const TgtPDMatrix a(2, 0, 0, 2, 0, 0);
  auto r = s.PreMultiply(a);
  EXPECT_EQ(Values(*r), (std::vector<double>{2, 0, 0, 2, 10, 20}));
  EXPECT_EQ(r->M11() * 1 + r->M21() * 1 + r->Dx(), 12);  // (1, 1) -> (12, 22)
  EXPECT_EQ(r->M12() * 1 + r->M22() * 1 + r->Dy(), 22);
  EXPECT_EQ(Values(s), (std::vector<double>{1, 0, 0, 1, 10, 20}));  // operands unchanged
  // Order matters: a rotation applied first, then a translation.
  const TgtPDMatrix rot(0, 1, -1, 0, 0, 0);
  EXPECT_EQ(Values(*s.PreMultiply(rot)), (std::vector<double>{0, 1, -1, 0, 10, 20}));
  EXPECT_EQ(Values(*rot.PreMultiply(s)), (std::vector<double>{0, 1, -1, 0, -20, 10}));

  EXPECT_EQ(Values(*r->GetInverse()), (std::vector<double>{0.5, 0, 0, 0.5, -5, -10}));
  TgtPDMatrix singular(1, 2, 2, 4, 0, 0);
  EXPECT_TRUE(singular.GetInverse()->IsIdentity());
  singular.Inverse();
  EXPECT_EQ(Values(singular), (std::vector<double>{1, 2, 2, 4, 0, 0}));
  TgtPDMatrix m(0, 1, -1, 0, 3, 4);
  m.Inverse();
  EXPECT_EQ(Values(*m.PreMultiply(TgtPDMatrix(0, 1, -1, 0, 3, 4))), (std::vector<double>{1, 0, 0, 1, 0, 0}));

  EXPECT_TRUE(TgtPDMatrix().IsIdentity());
  EXPECT_FALSE(TgtPDMatrix(1, 0, 0, 1, 1e-12, 0).IsIdentity());
}

TEST(PdfMatrix, GetArrayAndCopies) {
  const TgtPDMatrix m(1.5, 0, 0, 2, -3, 4);
  auto a = m.GetArray();
  ASSERT_EQ(a->GetLength(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(a->Get(i)->IsReal());
  EXPECT_EQ(Values(TgtPDMatrix(a.get())), Values(m));
  TgtPDMatrix b;
  b.Assign(m);
  EXPECT_EQ(Values(b), Values(*m.Copy()));
}

// Segments as the devices walk them: "L x0,y0 x1,y1" or "C ... four points".
std::vector<std::string> Walk(const TgtPDSubPath& s) {
  std::vector<std::string> out;
  auto pt = [&](int i) { return std::to_string(int(s.X(i))) + "," + std::to_string(int(s.Y(i))); };
  int i = 0;
  for (int n = 0; n < s.NumPoints(); ++n) {
    if (s.Curve(i + 1)) {
      out.push_back("C " + pt(i) + " " + pt(i + 1) + " " + pt(i + 2) + " " + pt(i + 3));
      i += 3;
    } else {
      out.push_back("L " + pt(i) + " " + pt(i + 1));
      i += 1;
    }
  }
  return out;
}

TEST(PdfPath, ConstructionAndClosing) {
  struct Want {
    int points, numPoints;
    bool closed;
    std::vector<std::string> walk;
  };
  struct Case {
    const char* name;
    void (*build)(TgtPDPath&);
    std::vector<Want> want;
  };
  const Case cases[] = {
      {"lone point closed", [](TgtPDPath& p) { p.MoveTo(0, 0); p.Close(); },
       {{1, 1, true, {"L 0,0 0,0"}}}},
      {"second move replaces the first",
       [](TgtPDPath& p) { p.MoveTo(1, 1); p.MoveTo(5, 5); p.LineTo(6, 5); },
       {{2, 1, false, {"L 5,5 6,5"}}}},
      {"closing line added",
       [](TgtPDPath& p) { p.MoveTo(0, 0); p.LineTo(10, 0); p.LineTo(10, 10); p.Close(); },
       {{4, 3, true, {"L 0,0 10,0", "L 10,0 10,10", "L 10,10 0,0"}}}},
      {"came back: open, then a closed point",
       [](TgtPDPath& p) { p.MoveTo(0, 0); p.LineTo(10, 0); p.LineTo(10, 10); p.LineTo(0, 0); p.Close(); },
       {{4, 3, false, {"L 0,0 10,0", "L 10,0 10,10", "L 10,10 0,0"}}, {1, 1, true, {"L 0,0 0,0"}}}},
      {"curve then line",
       [](TgtPDPath& p) { p.MoveTo(0, 0); p.CurveTo(1, 2, 3, 4, 5, 6); p.LineTo(7, 8); },
       {{5, 2, false, {"C 0,0 1,2 3,4 5,6", "L 5,6 7,8"}}}},
      {"two sub-paths",
       [](TgtPDPath& p) { p.MoveTo(0, 0); p.LineTo(1, 0); p.MoveTo(5, 5); p.CurveTo(6, 5, 6, 6, 5, 6); p.Close(); },
       {{2, 1, false, {"L 0,0 1,0"}}, {5, 2, true, {"C 5,5 6,5 6,6 5,6", "L 5,6 5,5"}}}},
      {"no current point: nothing", [](TgtPDPath& p) { p.LineTo(1, 1); p.CurveTo(1, 1, 2, 2, 3, 3); p.Close(); }, {}},
  };
  for (const auto& c : cases) {
    TgtPDPath path;
    c.build(path);
    ASSERT_EQ(path.SubPathCount(), static_cast<int>(c.want.size())) << c.name;
    for (size_t i = 0; i < c.want.size(); ++i) {
      const TgtPDSubPath& s = *path.GetSubPath(static_cast<int>(i));
      EXPECT_EQ(s.PointCount(), c.want[i].points) << c.name << " " << i;
      EXPECT_EQ(s.NumPoints(), c.want[i].numPoints) << c.name << " " << i;
      EXPECT_EQ(s.IsClosed(), c.want[i].closed) << c.name << " " << i;
      EXPECT_EQ(Walk(s), c.want[i].walk) << c.name << " " << i;
    }
    EXPECT_EQ(path.GetSubPath(path.SubPathCount()), nullptr);
  }
}

TEST(PdfPath, CurveFlagsAndClamping) {
  TgtPDPath p;
  p.MoveTo(0, 0);
  p.CurveTo(1, 2, 3, 4, 5, 6);
  const TgtPDSubPath& s = *p.GetSubPath(0);
  EXPECT_EQ(s.NumPoints(), 1);
  std::vector<bool> flags;
  for (int i = 0; i < 5; ++i) flags.push_back(s.Curve(i));
  EXPECT_EQ(flags, (std::vector<bool>{false, true, true, false, false}));
  EXPECT_EQ(s.X(99), 5);
  EXPECT_EQ(s.Y(4), 6);
  EXPECT_EQ(p.LastX(), 5);
  EXPECT_EQ(p.LastY(), 6);
}

TEST(PdfPath, CurrentPointCopyAppendOffset) {
  TgtPDPath p;
  EXPECT_FALSE(p.IsCurrentPoint());
  p.MoveTo(3, 4);
  EXPECT_TRUE(p.IsCurrentPoint());
  EXPECT_FALSE(p.IsPath());
  EXPECT_EQ(p.FirstX(), 3);

  // A copy keeps the pending move and owns its sub-paths.
  p.LineTo(5, 4);
  p.MoveTo(7, 7);
  auto copy = p.Copy();
  copy->LineTo(8, 8);
  EXPECT_EQ(copy->SubPathCount(), 2);
  EXPECT_EQ(p.SubPathCount(), 1);
  copy->GetSubPath(0)->AddOffset(100, 0);
  EXPECT_EQ(p.GetSubPath(0)->X(0), 3);

  // Append clears the pending move; the source is unchanged.
  TgtPDPath q;
  q.MoveTo(1, 1);
  q.Append(*copy);
  EXPECT_EQ(q.SubPathCount(), 2);
  EXPECT_EQ(copy->SubPathCount(), 2);
  q.LineTo(9, 9);  // goes on from the appended last sub-path
  EXPECT_EQ(q.SubPathCount(), 2);
  EXPECT_EQ(q.GetSubPath(1)->NumPoints(), 2);
  q.Append(q);
  EXPECT_EQ(q.SubPathCount(), 4);

  q.AddOffset(1, -1);
  EXPECT_EQ(q.GetSubPath(1)->X(0), 8);
  EXPECT_EQ(q.GetSubPath(1)->Y(2), 8);
  EXPECT_EQ(q.FirstX(), 1);  // the move point stays
}

}  // namespace
