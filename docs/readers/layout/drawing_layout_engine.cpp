#include "docs/readers/layout/drawing_layout_engine.h"

#include <algorithm>
#include <cmath>

namespace readers {

using namespace framework;

namespace {

// Halves to even, as every rounded position.
int32_t Half(double v) { return static_cast<int32_t>(std::nearbyint(v)); }
int32_t Far(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30)); }

}  // namespace

int32_t TgtDrawingLayoutEngine::HorizontalPosition(int32_t AOffset, int32_t AWidth, TgtHRelativePosition ARelative,
                                                   TgtDrawingHAlignment AAlign, const TgtSection& ASection,
                                                   const gdi::Rect& ADisplayRegion) const {
  const int64_t x = AOffset, w = AWidth, W = ASection.PageWidth();
  const int64_t L = ASection.PageMargin()->Left, R = ASection.PageMargin()->Right;
  const int64_t RL = ADisplayRegion.left, RR = ADisplayRegion.right;
  const bool odd = FpageNumber % 2 != 0;
  // A column-relative drawing never runs past the page's right edge.
  auto inPage = [&](int64_t v) { return v + w > W ? W - w : v; };
  if (AAlign == dhaNoAlignment) {
    switch (ARelative) {
      case hrpCharacter: return Far(x + FcurrentRunRight);
      case hrpColumn: return Far(inPage(x + RL));
      case hrpMargin: return Far(x + L);
      case hrpRightMargin: return Far(x + W - R);
      case hrpInsideMargin: return Far(odd ? x + W - R : x);
      case hrpOutsideMargin: return Far(odd ? x : x + W - R);
      default: return Far(x);
    }
  }
  if (AAlign != dhaLeft && AAlign != dhaRight && AAlign != dhaCenter) return Far(x);
  const int a = AAlign == dhaLeft ? 0 : AAlign == dhaRight ? 1 : 2;
  switch (ARelative) {
    case hrpCharacter: {
      const int64_t r = FcurrentRunRight;
      return Far(a == 0 ? r : a == 1 ? r - w : r - Half(w / 2.0));
    }
    case hrpColumn:
      if (a == 0) return Far(inPage(RL));
      if (a == 1) return Far(inPage(std::max<int64_t>(0, RR - w)));
      return Far(inPage(std::max<int64_t>(0, Half(RL + (RR - RL) / 2.0 - w / 2.0))));
    case hrpMargin:
      return Far(a == 0 ? L : a == 1 ? W - R - w : Half(L + (W - L - R) / 2.0 - w / 2.0));
    case hrpLeftMargin:
      return Far(a == 0 ? 0 : a == 1 ? L - w : Half(L / 2.0 - w / 2.0));
    case hrpRightMargin:
      return Far(a == 0 ? W - R : a == 1 ? W - w : W - Half(w / 2.0 + R / 2.0));
    case hrpPage:
      return Far(a == 0 ? 0 : a == 1 ? W - w : Half(W / 2.0 - w / 2.0));
    case hrpInsideMargin:
      if (odd) return Far(a == 0 ? W - R : a == 1 ? W - w : W - Half(w / 2.0 + R / 2.0));
      return Far(a == 0 ? 0 : a == 1 ? L - w : Half(L / 2.0 - w / 2.0));
    case hrpOutsideMargin:
      if (odd) return Far(a == 0 ? 0 : a == 1 ? L - w : Half(L / 2.0 - w / 2.0));
      return Far(a == 0 ? W - R : a == 1 ? W - w : W - Half(w / 2.0 + R / 2.0));
  }
  return Far(x);
}

int32_t TgtDrawingLayoutEngine::VerticalPosition(int32_t AOffset, int32_t AHeight, TgtVRelativePosition ARelative,
                                                 TgtDrawingVAlignment AAlign, const TgtSection& ASection) const {
  const int64_t y = AOffset, h = AHeight, H = ASection.PageHeight();
  const int64_t T = ASection.PageMargin()->Top, B = ASection.PageMargin()->Bottom;
  const bool odd = FpageNumber % 2 != 0;
  if (AAlign == dvaNoAlignment) {
    switch (ARelative) {
      case vrpLine: return Far(y + FcurrentRunTop);
      case vrpBottomMargin: return Far(y + H - B);
      case vrpMargin: return Far(y + T);
      case vrpParagraph: {
        const int64_t v = y + FcurrentParaTop;
        return Far(v < 0 && v + h <= H ? 0 : v);
      }
      default: return Far(y);
    }
  }
  if (ARelative == vrpLine || ARelative == vrpParagraph) return Far(y);
  switch (ARelative) {
    case vrpBottomMargin:
      switch (AAlign) {
        case dvaTop: return Far(H - B);
        case dvaCenter: return Far(H - Half(h / 2.0 + B / 2.0));
        case dvaBottom: return Far(H - h);
        case dvaInside: return Far(odd ? H - B : H - h);
        case dvaOutside: return Far(odd ? H - h : H - B);
        default: return Far(y);
      }
    case vrpInsideMargin:
    case vrpOutsideMargin:
      switch (AAlign) {
        case dvaTop: return Far(odd ? 0 : H - B);
        case dvaCenter: return Far(odd ? Half(T / 2.0 - h / 2.0) : H - Half(h / 2.0 + B / 2.0));
        case dvaBottom: return Far(odd ? T - h : H - h);
        default: return Far(y);
      }
    case vrpMargin:
      switch (AAlign) {
        case dvaTop: return Far(T);
        case dvaCenter: return Far(Half(T + (H - T - B) / 2.0 - h / 2.0));
        case dvaBottom: return Far(H - B - h);
        case dvaInside: return Far(odd ? T : H - B - h);
        case dvaOutside: return Far(odd ? H - B - h : T);
        default: return Far(y);
      }
    case vrpTopMargin:
      switch (AAlign) {
        case dvaTop: return 0;
        case dvaCenter: return Far(Half(T / 2.0 - h / 2.0));
        case dvaBottom: return Far(T - h);
        case dvaInside: return Far(odd ? 0 : T - h);
        case dvaOutside: return Far(odd ? T - h : 0);
        default: return Far(y);
      }
    case vrpPage:
      switch (AAlign) {
        case dvaTop: return 0;
        case dvaCenter: return Far(Half(H / 2.0 - h / 2.0));
        case dvaBottom: return Far(H - h);
        case dvaInside: return Far(odd ? 0 : H - h);
        case dvaOutside: return Far(odd ? H - h : 0);
        default: return Far(y);
      }
    default:
      return Far(y);
  }
}

template <class T>
void TgtDrawingLayoutEngine::Position(T& ADrawing, const TgtSection& ASection, const gdi::Rect& ADisplayRegion) const {
  if (ADrawing.IsInLine()) return;
  const int32_t width = ADrawing.Width(), height = ADrawing.Height();
  ADrawing.SetX(HorizontalPosition(ADrawing.PositionX(), width, ADrawing.HRelativePosition(), ADrawing.HAlignment(),
                                   ASection, ADisplayRegion));
  ADrawing.SetY(VerticalPosition(ADrawing.PositionY(), height, ADrawing.VRelativePosition(), ADrawing.VAlignment(),
                                 ASection));
  ADrawing.SetWidth(width);
  ADrawing.SetHeight(height);
}

void TgtDrawingLayoutEngine::PositionDrawing(TgtWordImage& ADrawing, const TgtSection& ASection,
                                             const gdi::Rect& ADisplayRegion) const {
  Position(ADrawing, ASection, ADisplayRegion);
}

void TgtDrawingLayoutEngine::PositionDrawing(TgtTextBox& ADrawing, const TgtSection& ASection,
                                             const gdi::Rect& ADisplayRegion) const {
  Position(ADrawing, ASection, ADisplayRegion);
}

template <class T>
void TgtDrawingLayoutEngine::BuildRegion(T* ADrawing, const gdi::Rect& ADisplayRegion) const {
  if (!ADrawing) return;
  auto region = std::make_unique<TgtPath>();
  const gdi::Rect b = ADrawing->BoundingRect();
  const int32_t RL = ADisplayRegion.left, RR = ADisplayRegion.right;
  const TgtGraphicsWrap* wrap = ADrawing->Wrap();
  if (!wrap) {
    region->AddRectangle(gdi::Rect{0, 0, 0, 0});
  } else if (dynamic_cast<const TgtWrapTopAndBottom*>(wrap)) {
    region->AddRectangle(gdi::Rect{RL, Far(int64_t{b.top} - ADrawing->TopDistFromText()), RR,
                                   Far(int64_t{b.bottom} + ADrawing->BottomDistFromText())});
  } else if (dynamic_cast<const TgtWrapSquare*>(wrap)) {
    gdi::Rect r{Far(int64_t{b.left} - ADrawing->LeftDistFromText()), Far(int64_t{b.top} - ADrawing->TopDistFromText()),
                Far(int64_t{b.right} + ADrawing->RightDistFromText()),
                Far(int64_t{b.bottom} + ADrawing->BottomDistFromText())};
    switch (wrap->WrapText) {
      case wtLeft: r.right = RR; break;
      case wtRight: r.left = RL; break;
      case wtLargest:
        if (RR - b.right < b.left - RL) r.right = RR;
        else r.left = RL;
        break;
      default: break;
    }
    region->AddRectangle(r);
  } else {
    region->AddRectangle(b);
    gdi::Rect side{b.right, b.top, RR, b.bottom};
    if (wrap->WrapText == wtRight) side = {RL, b.top, b.left, b.bottom};
    else if (wrap->WrapText == wtLargest && RR - b.right >= b.left - RL)
      side = {RL, b.top, b.left, b.bottom};  // the larger side is the right: text goes there
    region->AddRectangle(side);
  }
  ADrawing->SetRegion(std::move(region));
}

gdi::Rect TgtDrawingLayoutEngine::RegionBounds(const TgtPath* ARegion) {
  gdi::Rect out{0, 0, 0, 0};
  if (!ARegion) return out;
  bool any = false;
  for (const auto& item : ARegion->PathItems()) {
    const gdi::Rect r = item->BoundingRect();
    if (r.right <= r.left || r.bottom <= r.top) continue;
    if (!any) out = r;
    out = {std::min(out.left, r.left), std::min(out.top, r.top), std::max(out.right, r.right),
           std::max(out.bottom, r.bottom)};
    any = true;
  }
  return out;
}

void TgtDrawingLayoutEngine::InitializeDrawingRegion(TgtWordImage* ADrawing, const gdi::Rect& ADisplayRegion) const {
  BuildRegion(ADrawing, ADisplayRegion);
}

void TgtDrawingLayoutEngine::InitializeDrawingRegion(TgtTextBox* ADrawing, const gdi::Rect& ADisplayRegion) const {
  BuildRegion(ADrawing, ADisplayRegion);
}

}  // namespace readers
