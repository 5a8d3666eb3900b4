#include "app/document_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "app/bitmap_image.h"
#include "docs/framework/documents.h"
#include "docs/framework/registry.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"

namespace app {

namespace {

// A page's picture needs no more pixels than a large screen shows.
constexpr int kLargestSide = 1600;

}  // namespace

DocumentPreview::DocumentPreview()
    : widget_(new QWidget), box_(new ScaledPicture), label_(new QLabel), previous_(new QToolButton),
      next_(new QToolButton) {
  auto* layout = new QVBoxLayout(widget_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(box_, 1);
  auto* row = new QHBoxLayout;
  previous_->setArrowType(Qt::LeftArrow);
  next_->setArrowType(Qt::RightArrow);
  row->addWidget(previous_);
  row->addWidget(label_, 1, Qt::AlignCenter);
  row->addWidget(next_);
  layout->addLayout(row);
  QObject::connect(previous_, &QToolButton::clicked, widget_, [this] { Turn(page_ - 1); });
  QObject::connect(next_, &QToolButton::clicked, widget_, [this] { Turn(page_ + 1); });
}

DocumentPreview::~DocumentPreview() {
  // Once registered, the widget belongs to the preview.
  if (widget_->parent() == nullptr) delete widget_;
}

QWidget* DocumentPreview::Widget() { return widget_; }

void DocumentPreview::Clear() {
  box_->SetImage(QImage());
  label_->clear();
  document_.reset();
  pageCount_ = page_ = 0;
  previous_->setEnabled(false);
  next_->setEnabled(false);
}

void DocumentPreview::Load(const std::u16string& path, SourceInfo&) {
  Clear();
  framework::TgtDocumentManager manager;
  std::unique_ptr<framework::TgtBaseDocument> document = manager.LoadDocument(path);
  if (!document) throw rtl::Exception(u"No document class reads this file.");
  const int count = document->GetPageCount();
  if (count <= 0) throw rtl::Exception(u"The document has no page.");
  document_ = std::move(document);
  pageCount_ = count;
  ShowPage(1);
}

void DocumentPreview::Turn(int n) {
  // A button's slot must not raise: a page that cannot be drawn shows empty.
  try {
    ShowPage(n);
  } catch (const std::exception&) {
    box_->SetImage(QImage());
  }
}

void DocumentPreview::ShowPage(int n) {
  if (!document_ || n < 1 || n > pageCount_) return;
  auto* page = dynamic_cast<framework::TgtBasePage*>(document_->GetPage(n));
  if (page == nullptr) throw rtl::Exception(u"The page cannot be drawn.");
  // The page's size in pixels at 96 dpi, brought within the largest side.
  const framework::TgtPageSize size = page->GetPageSize();
  const double side = std::max({size.Width, size.Height, 1.0});
  const double scale = std::min(1.0, kLargestSide / side);
  const int w = std::max(1, static_cast<int>(std::lround(size.Width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(size.Height * scale)));
  const int dpi = std::max(1, static_cast<int>(std::lround(96 * scale)));

  graphics::Metafile metafile;
  metafile.SetWidth(w);
  metafile.SetHeight(h);
  {
    gdi::MetafileCanvas canvas(metafile);
    page->Draw(canvas, w, h, dpi, dpi, 0);
    canvas.Finish();
  }
  graphics::Bitmap bitmap(w, h, graphics::pf24bit);
  {
    std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(bitmap);
    canvas->StretchDraw(gdi::Rect{0, 0, w, h}, metafile);
  }
  box_->SetImage(ToQImage(bitmap));
  page_ = n;
  label_->setText(QString::fromStdU16String(rtl::IntToStr(n) + u" / " + rtl::IntToStr(pageCount_)));
  previous_->setEnabled(n > 1);
  next_->setEnabled(n < pageCount_);
}

}  // namespace app
