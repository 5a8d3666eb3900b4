#include "app/pdf_viewer.h"

#include "app/bitmap_image.h"
#include "app/print_page.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "pdf/components/pdf_document.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"

namespace app {

namespace {

// "Original size" shows a page at the reference screen's resolution.
constexpr int kActualSizeDpi = 96;
// Bounds of a fitted resolution: a tiny page in a wide viewer must not ask
// the renderer for a huge picture, nor a small viewer for none.
constexpr int kMinimumDpi = 8;
constexpr int kMaximumDpi = 600;

}  // namespace

// ---------------------------------------------------------------- viewer

TgtPDFViewer::TgtPDFViewer(QWidget* parent) : QScrollArea(parent), label_(new QLabel) {
  label_->setAlignment(Qt::AlignCenter);
  setWidget(label_);
  setWidgetResizable(false);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setFocusPolicy(Qt::StrongFocus);
}

void TgtPDFViewer::SetActive(bool active) {
  active_ = active;
  Redraw();
}

void TgtPDFViewer::SetHeld(bool held) {
  held_ = held;
  if (!held_ && missed_) Redraw();
}

void TgtPDFViewer::SetZoomType(ZoomType zoom) {
  if (zoom == zoom_) return;
  zoom_ = zoom;
  Redraw();
}

void TgtPDFViewer::SetCurrentPage(int page) {
  if (document_ == nullptr || page < 1 || page > document_->PageCount() || page == page_) return;
  page_ = page;
  Redraw();
  emit PageChanged(page_);
}

int TgtPDFViewer::DpiFor(double widthPoints, double heightPoints) const {
  if (zoom_ == ZoomType::ActualSize || widthPoints <= 0 || heightPoints <= 0) return kActualSizeDpi;
  const QSize room = maximumViewportSize();
  double dpi = room.width() * 72.0 / widthPoints;
  if (zoom_ == ZoomType::WholePage) dpi = std::min(dpi, room.height() * 72.0 / heightPoints);
  return std::clamp(static_cast<int>(std::floor(dpi)), kMinimumDpi, kMaximumDpi);
}

void TgtPDFViewer::Redraw() {
  missed_ = held_;
  if (held_) return;
  const bool shows = active_ && document_ != nullptr && document_->IsLoaded() && document_->PageCount() > 0;
  if (!shows) {
    image_ = QImage();
    label_->clear();
    label_->resize(0, 0);
    return;
  }
  page_ = std::clamp(page_, 1, document_->PageCount());
  const pdf::TgtPageSize size = document_->GetPageSize(page_, pdf::muPoints);
  dpi_ = DpiFor(size.Width, size.Height);
  std::unique_ptr<graphics::Bitmap> bitmap = document_->GetBitmap(page_, dpi_, dpi_, 0);
  if (bitmap != nullptr) {
    image_ = ToQImage(*bitmap);
  } else {
    // A page that does not render stays white at its size.
    const int w = std::max(1, static_cast<int>(std::lround(size.Width * dpi_ / 72)));
    const int h = std::max(1, static_cast<int>(std::lround(size.Height * dpi_ / 72)));
    image_ = QImage(std::min(w, 8192), std::min(h, 8192), QImage::Format_RGB32);
    image_.fill(Qt::white);
  }
  label_->setPixmap(QPixmap::fromImage(image_));
  label_->resize(image_.size());
}

void TgtPDFViewer::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  if (zoom_ != ZoomType::ActualSize && active_) Redraw();
}

void TgtPDFViewer::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_PageDown) {
    SetCurrentPage(page_ + 1);
  } else if (event->key() == Qt::Key_PageUp) {
    SetCurrentPage(page_ - 1);
  } else {
    QScrollArea::keyPressEvent(event);
  }
}

// ---------------------------------------------------------------- preview

PdfPreview::PdfPreview(pdf::TgtPDFDocument& document, std::function<ZoomType()> zoom)
    : document_(document), zoom_(std::move(zoom)), viewer_(new TgtPDFViewer) {
  viewer_->SetDocument(&document_);
}

PdfPreview::~PdfPreview() {
  // Once registered, the viewer belongs to the preview.
  if (viewer_->parent() == nullptr) delete viewer_;
}

void PdfPreview::Load(const std::u16string& path, SourceInfo& info) {
  viewer_->SetActive(false);
  document_.Reset();
  if (!document_.LoadFromFile(path, u"")) throw rtl::Abort();  // the password was cancelled
  if (pdf::TgtPDFInfo* docInfo = document_.DocInfo()) {
    info.Author = docInfo->Author();
    info.Producer = docInfo->Producer();
    info.Creator = docInfo->Creator();
    info.CreationDate = docInfo->CreationDate();
    info.ModDate = docInfo->ModDate();
    info.Title = docInfo->Title();
    info.Keywords = docInfo->Keywords();
  }
  viewer_->SetZoomType(zoom_());
  viewer_->SetCurrentPage(1);
  viewer_->SetActive(true);
}

// ---------------------------------------------------------------- print document

bool PdfPrintDocument::Loaded() const { return document_.IsLoaded(); }

void PdfPrintDocument::Load(const std::u16string& file) {
  viewer_.SetActive(false);
  document_.Reset();
  if (!document_.LoadFromFile(file, u"")) throw rtl::Abort();  // the password was cancelled
  viewer_.SetZoomType(zoom_());
  viewer_.SetCurrentPage(1);
  viewer_.SetActive(true);
}

void PdfPrintDocument::Unload() {
  document_.Reset();
  viewer_.SetActive(false);
}

void PdfPrintDocument::ShowSelectedPrinter() {
  if (showPrinter_) showPrinter_(CurrentPrinter());
}

}  // namespace app
