#pragma once
// A document keeps the views of every page it has drawn. A job that draws
// each page once (printing, exporting pictures) lets a page's fonts, images
// and patterns go as soon as its picture is made, also when making it
// fails, so the job's memory does not grow with its page count.
#include <cstdint>

#include "pdf/components/custom_document.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"

namespace pdf {

class PageViewsRelease {
 public:
  PageViewsRelease(TgtCustomPDFDocument* Doc, int32_t PageNo)
      : page_(Doc && Doc->PDDoc() ? Doc->PDDoc()->GetPage(PageNo) : nullptr) {}
  ~PageViewsRelease() {
    if (page_) page_->FreeDrawingViews();
  }
  PageViewsRelease(const PageViewsRelease&) = delete;
  PageViewsRelease& operator=(const PageViewsRelease&) = delete;

 private:
  TgtPDPage* page_;
};

}  // namespace pdf
