#include "pdf/content/path.h"

namespace pdf {

TgtPDSubPath::TgtPDSubPath(double X1, double Y1) { points_.push_back({X1, Y1, false}); }

void TgtPDSubPath::CountSegment() {
  // The first segment joins the count of 1 that a lone point already has.
  if (FIsIncreased) ++FCount;
  FIsIncreased = true;
}

void TgtPDSubPath::LineTo(double X1, double Y1) {
  points_.push_back({X1, Y1, false});
  CountSegment();
}

void TgtPDSubPath::CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  points_.push_back({X1, Y1, true});
  points_.push_back({X2, Y2, true});
  points_.push_back({X3, Y3, false});
  CountSegment();
}

void TgtPDSubPath::ClosePath() {
  const Point first = points_.front();
  if (points_.back().x != first.x || points_.back().y != first.y) LineTo(first.x, first.y);
  FClosed = true;
}

void TgtPDSubPath::AddOffset(double ADx, double ADy) {
  for (Point& p : points_) {
    p.x += ADx;
    p.y += ADy;
  }
}

const TgtPDSubPath::Point& TgtPDSubPath::At(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= points_.size()) return points_.back();
  return points_[static_cast<size_t>(Index)];
}

bool TgtPDSubPath::Curve(int32_t Index) const {
  return Index >= 0 && static_cast<size_t>(Index) < points_.size() && points_[static_cast<size_t>(Index)].curve;
}

void TgtPDPath::MoveTo(double X, double Y) {
  FFirstX = X;
  FFirstY = Y;
  FJustMoved = true;
}

void TgtPDPath::StartPending() {
  if (!FJustMoved) return;
  FSubPathList.push_back(std::make_unique<TgtPDSubPath>(FFirstX, FFirstY));
  FJustMoved = false;
}

void TgtPDPath::LineTo(double X, double Y) {
  StartPending();
  if (!FSubPathList.empty()) FSubPathList.back()->LineTo(X, Y);
}

void TgtPDPath::CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  StartPending();
  if (!FSubPathList.empty()) FSubPathList.back()->CurveTo(X1, Y1, X2, Y2, X3, Y3);
}

void TgtPDPath::Close() {
  if (FJustMoved) {
    StartPending();
  } else if (FSubPathList.empty()) {
    return;
  } else if (LastX() == FFirstX && LastY() == FFirstY) {
    FSubPathList.push_back(std::make_unique<TgtPDSubPath>(FFirstX, FFirstY));
  }
  FSubPathList.back()->ClosePath();
}

TgtPDSubPath* TgtPDPath::GetSubPath(int32_t Index) const {
  if (Index < 0 || Index >= SubPathCount()) return nullptr;
  return FSubPathList[static_cast<size_t>(Index)].get();
}

std::unique_ptr<TgtPDPath> TgtPDPath::Copy() const {
  auto result = std::make_unique<TgtPDPath>();
  result->FFirstX = FFirstX;
  result->FFirstY = FFirstY;
  result->FJustMoved = FJustMoved;
  result->Append(*this);
  result->FJustMoved = FJustMoved;
  return result;
}

void TgtPDPath::Append(const TgtPDPath& APath) {
  // By index, so a path may append itself.
  const size_t n = APath.FSubPathList.size();
  FSubPathList.reserve(FSubPathList.size() + n);
  for (size_t i = 0; i < n; ++i) FSubPathList.push_back(APath.FSubPathList[i]->Copy());
  FJustMoved = false;
}

void TgtPDPath::AddOffset(double ADx, double ADy) {
  for (auto& s : FSubPathList) s->AddOffset(ADx, ADy);
}

}  // namespace pdf
