// The component's edits of single pages in place: delete, rotate, boxes,
// transitions, moves and masks, and the getters of size and rotation.
#include <algorithm>
#include <cmath>

#include "pdf/components/custom_document.h"
#include "pdf/components/errors.h"
#include "pdf/components/page_range.h"
#include "pdf/pages/page_drawing.h"
#include "pdf/pages/rect.h"
#include "platform/rtl/numbers.h"

namespace pdf {

namespace {

int32_t RotateValue(TgtRotationAngle Angle) {
  switch (Angle) {
    case raCW90:
    case raACW270: return 90;
    case raCW180:
    case raACW180: return 180;
    case raCW270:
    case raACW90: return 270;
    default: return 0;
  }
}

[[noreturn]] void InvalidPage(int32_t PageNo) {
  throw EInvalidPageError(u"Invalid page number (" + rtl::IntToStr(PageNo) + u")");
}

// A box of the page's own, a direct array of reals with the edges as given.
// Writing into the rectangle the page returns would reach a /Pages node's
// array (every page under it) or an indirect array other pages name too.
void SetOwnBox(TgtPDPage& Page, const char* Key, const TgtRect& Points) {
  TgtPDDictionary* dict = Page.Dictionary();
  if (!dict) return;
  // The page's views of its boxes go first: they may view the array replaced.
  Page.FreeResources();
  auto array = std::make_unique<TgtPDArray>(dict->GetParentDoc());
  for (double v : {Points.Left, Points.Top, Points.Right, Points.Bottom}) array->Add(std::make_unique<TgtPDReal>(v));
  dict->SetKeyValue(Key, std::move(array));
}

TgtRect Converted(const TgtPDRect* Box, TgtMeasurementUnit Unit) {
  if (!Box) return {};
  return {TgtCustomPDFDocument::FromPoints(Unit, Box->Left()), TgtCustomPDFDocument::FromPoints(Unit, Box->Top()),
          TgtCustomPDFDocument::FromPoints(Unit, Box->Right()),
          TgtCustomPDFDocument::FromPoints(Unit, Box->Bottom())};
}

}  // namespace

void TgtCustomPDFDocument::DeletePages(const std::u16string& PageRange) {
  if (!FPDDoc) return;
  TgtPageNumbers pages;
  ParsePageRange(PageRange, PageCount(), pages);
  // The list as written, walked backwards, would delete by numbers that
  // earlier deletions have shifted ("3,1" would take the old page 4).
  std::sort(pages.begin(), pages.end(), std::greater<>());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  for (int32_t p : pages) FPDDoc->DeletePage(p);
  if (OnStatusMessage)
    OnStatusMessage(this, rtl::IntToStr(static_cast<int64_t>(pages.size())) + u" pages deleted");
}

void TgtCustomPDFDocument::RotatePages(const std::u16string& PageRange, TgtRotationAngle Angle) {
  if (!FPDDoc) return;
  TgtPageNumbers pages;
  ParsePageRange(PageRange, PageCount(), pages);
  const int32_t value = RotateValue(Angle);
  for (int32_t p : pages)
    if (TgtPDPage* page = FPDDoc->GetPage(p)) page->SetRotate(value);
}

void TgtCustomPDFDocument::SetPageCropBox(const std::u16string& PageRange, const TgtRect& CropRect) {
  if (!FPDDoc) return;
  const TgtRect points{ToPoints(FMeasurementUnit, CropRect.Left), ToPoints(FMeasurementUnit, CropRect.Top),
                       ToPoints(FMeasurementUnit, CropRect.Right), ToPoints(FMeasurementUnit, CropRect.Bottom)};
  TgtPageNumbers pages;
  ParsePageRange(PageRange, PageCount(), pages);
  for (int32_t p : pages)
    if (TgtPDPage* page = FPDDoc->GetPage(p)) SetOwnBox(*page, "CropBox", points);
}

void TgtCustomPDFDocument::SetPageMediaBox(const std::u16string& PageRange, const TgtRect& PageRect) {
  if (!FPDDoc) return;
  const TgtRect points{ToPoints(FMeasurementUnit, PageRect.Left), ToPoints(FMeasurementUnit, PageRect.Top),
                       ToPoints(FMeasurementUnit, PageRect.Right), ToPoints(FMeasurementUnit, PageRect.Bottom)};
  TgtPageNumbers pages;
  ParsePageRange(PageRange, PageCount(), pages);
  for (int32_t p : pages) {
    TgtPDPage* page = FPDDoc->GetPage(p);
    if (page && page->Mediabox()) SetOwnBox(*page, "MediaBox", points);
  }
}

void TgtCustomPDFDocument::SetPageTransitionEffect(const std::u16string& PageRange, float Duration,
                                                   TgtTransitionEffect TransitionEffect) {
  if (!FPDDoc) return;
  TgtPageNumbers pages;
  ParsePageRange(PageRange, PageCount(), pages);
  for (int32_t p : pages)
    if (TgtPDPage* page = FPDDoc->GetPage(p)) page->SetPageTransitionEffect(Duration, TransitionEffect);
}

TgtRect TgtCustomPDFDocument::GetPageCropBox(int32_t PageNo, TgtMeasurementUnit MMUnit) {
  if (!FPDDoc) return {};
  if (PageNo < 1 || PageNo > PageCount()) InvalidPage(PageNo);
  TgtPDPage* page = FPDDoc->GetPage(PageNo);
  return page ? Converted(page->Cropbox(), MMUnit) : TgtRect{};
}

TgtRect TgtCustomPDFDocument::GetPageMediaBox(int32_t PageNo) { return GetPageMediaBox(FMeasurementUnit, PageNo); }

TgtRect TgtCustomPDFDocument::GetPageMediaBox(TgtMeasurementUnit AMeasurementUnit, int32_t PageNo) {
  if (!FPDDoc) return {};
  if (PageNo < 1 || PageNo > PageCount()) InvalidPage(PageNo);
  TgtPDPage* page = FPDDoc->GetPage(PageNo);
  return page ? Converted(page->Mediabox(), AMeasurementUnit) : TgtRect{};
}

TgtPageSize TgtCustomPDFDocument::GetPageSize(int32_t PageNo, TgtMeasurementUnit MMUnit) {
  if (!FPDDoc) return {};
  if (PageNo < 1 || PageNo > PageCount()) InvalidPage(PageNo);
  TgtPDPage* page = FPDDoc->GetPage(PageNo);
  if (!page) return {};
  const TgtPageSize size = page->GetPageSize();
  const int32_t rotate = std::abs(page->Rotate());
  TgtPageSize shown;
  if (rotate == 90 || rotate == 270)
    shown = {size.Height, size.Width};
  else if (rotate == 0 || rotate == 180 || rotate == 360)
    shown = size;
  else
    return {};
  return {FromPoints(MMUnit, shown.Width), FromPoints(MMUnit, shown.Height)};
}

int32_t TgtCustomPDFDocument::GetPageRotate(int32_t PageNo) {
  if (!FPDDoc) return -1;
  if (PageNo < 1 || PageNo > PageCount()) InvalidPage(PageNo);
  TgtPDPage* page = FPDDoc->GetPage(PageNo);
  return page ? page->Rotate() : 0;
}

void TgtCustomPDFDocument::MovePage(int32_t PageToMove, int32_t MoveToPageNumber) {
  if (FPDDoc) FPDDoc->MovePage(static_cast<int64_t>(MoveToPageNumber) - 1, PageToMove);
}

void TgtCustomPDFDocument::MaskRect(int32_t PageNo, const gdi::Rect& Rect, graphics::Color Color) {
  if (!FPDDoc) return;
  if (TgtPDPage* page = FPDDoc->GetPage(PageNo)) {
    const graphics::Color rgb = graphics::ColorToRGB(Color);
    page->SetRenderMode(rmOverLay);
    page->SetBrushColor(graphics::GetRValue(rgb), graphics::GetGValue(rgb), graphics::GetBValue(rgb));
    page->Rectangle(ToPoints(FMeasurementUnit, Rect.left), ToPoints(FMeasurementUnit, Rect.top),
                    ToPoints(FMeasurementUnit, Rect.right), ToPoints(FMeasurementUnit, Rect.bottom));
    page->FillPath();
  }
  if (PageNo >= 0) {
    if (FNeedsRedraw.size() <= static_cast<size_t>(PageNo)) FNeedsRedraw.resize(static_cast<size_t>(PageNo) + 1);
    FNeedsRedraw[static_cast<size_t>(PageNo)] = true;
  }
  NotifyLinkedControls(WM_PDFDOC_REDRAW);
}

bool TgtCustomPDFDocument::NeedsRedraw(int32_t PageNo) const {
  return PageNo >= 0 && static_cast<size_t>(PageNo) < FNeedsRedraw.size() && FNeedsRedraw[static_cast<size_t>(PageNo)];
}

}  // namespace pdf
