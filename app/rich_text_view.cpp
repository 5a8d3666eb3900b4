#include "app/rich_text_view.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "app/bitmap_image.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/unicode.h"

namespace app {

RichTextView::RichTextView(std::unique_ptr<richtext::TCustomDuvoZare> control, QWidget* parent)
    : QAbstractScrollArea(parent), control_(std::move(control)) {
  setFrameShape(control_->BorderStyle == richtext::bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
  setFocusPolicy(Qt::StrongFocus);
  // The document painter fills every pixel: Qt need not erase first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setCursor(CursorShape(control_->Cursor));
  control_->SetHost(this);
}

RichTextView::~RichTextView() {
  control_->SetHost(nullptr);
  control_.reset();
}

Qt::CursorShape RichTextView::CursorShape(int Cursor) {
  switch (Cursor) {
    case richtext::crJump: return Qt::PointingHandCursor;
    // The arrow that selects whole lines points right: Qt has none, the plain arrow stands in.
    case richtext::crRVFlipArrow: return Qt::ArrowCursor;
    case richtext::crRVLayingIBeam:
    case richtext::crIBeam: return Qt::IBeamCursor;
    default: return Qt::ArrowCursor;
  }
}

int RichTextView::ClientWidth() { return viewport()->width(); }
int RichTextView::ClientHeight() { return viewport()->height(); }

void RichTextView::ScrollBarsChanged(richtext::TRVScroller& s) {
  if (syncing_) return;
  syncing_ = true;
  const int step = std::max(1, s.VSmallStep());
  verticalScrollBar()->setRange(0, s.VScrollMax());
  verticalScrollBar()->setPageStep(std::max(1, ClientHeight() / step));
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setValue(s.VPos());
  horizontalScrollBar()->setRange(0, s.HScrollMax());
  horizontalScrollBar()->setPageStep(std::max(1, ClientWidth()));
  horizontalScrollBar()->setSingleStep(step);
  horizontalScrollBar()->setValue(s.HPos());
  setVerticalScrollBarPolicy(s.VScrollVisible() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(s.HScrollVisible() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  syncing_ = false;
}

void RichTextView::Invalidate() { viewport()->update(); }

void RichTextView::InvalidateRect(const gdi::Rect& R) {
  viewport()->update(QRect(R.left, R.top, R.right - R.left, R.bottom - R.top));
}

void RichTextView::Update() { viewport()->update(); }

void RichTextView::SetCursor(int Cursor) { viewport()->setCursor(CursorShape(Cursor)); }

void RichTextView::ShowHint(const std::u16string& Hint) {
  if (Hint.empty()) QToolTip::hideText();
  else QToolTip::showText(QCursor::pos(), QString::fromStdU16String(Hint), viewport());
}

void RichTextView::Beep() { QApplication::beep(); }

void RichTextView::EventPosted() {
  QMetaObject::invokeMethod(this, [this] { control_->ProcessDeferredEvents(); }, Qt::QueuedConnection);
}

gdi::Point RichTextView::ClientToScreen(gdi::Point P) {
  const QPoint q = viewport()->mapToGlobal(QPoint(P.x, P.y));
  return {q.x(), q.y()};
}

gdi::Point RichTextView::ScreenToClient(gdi::Point P) {
  const QPoint q = viewport()->mapFromGlobal(QPoint(P.x, P.y));
  return {q.x(), q.y()};
}

void RichTextView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  if (windowMade_) return;
  windowMade_ = true;
  control_->WindowCreated();
}

void RichTextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (windowMade_) control_->WindowResized();
}

void RichTextView::scrollContentsBy(int, int) {
  if (syncing_) return;
  syncing_ = true;
  control_->SetHScrollPos(horizontalScrollBar()->value());
  control_->SetVScrollPos(verticalScrollBar()->value());
  syncing_ = false;
  viewport()->update();
}

void RichTextView::wheelEvent(QWheelEvent* event) {
  const int notches = event->angleDelta().y() / 120;
  if (notches != 0) control_->WheelScroll(-notches);
  event->accept();
}

void RichTextView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  control_->Focused = true;
  control_->Invalidate();
}

void RichTextView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  control_->Focused = false;
  control_->Invalidate();
}

void RichTextView::paintEvent(QPaintEvent* event) {
  const int w = viewport()->width(), h = viewport()->height();
  if (w <= 0 || h <= 0) return;
  const QRect dirty = event->rect().intersected(QRect(0, 0, w, h));
  if (dirty.isEmpty()) return;
  graphics::Bitmap bitmap(w, h, graphics::pf32bit);
  {
    std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(bitmap);
    gdi::IntersectClipRect(canvas->Handle(), dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1);
    control_->Paint(*canvas);
  }
  QPainter painter(viewport());
  painter.drawImage(dirty.topLeft(), ToQImage(bitmap), dirty);
}

}  // namespace app
