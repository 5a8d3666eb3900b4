#pragma once
// A rich-text document on screen: a scroll area that owns a document
// control and is its window. Painting goes through the control's buffered
// painter on a bitmap; the bars show the control's positions (vertical in
// its small steps); a resize formats the document again for the new width.
#include <QAbstractScrollArea>
#include <memory>

#include "richtext/format/document_control.h"

namespace app {

class RichTextView : public QAbstractScrollArea, private richtext::ScrollerHost {
 public:
  explicit RichTextView(std::unique_ptr<richtext::TCustomDuvoZare> control, QWidget* parent = nullptr);
  ~RichTextView() override;

  richtext::TCustomDuvoZare& Control() { return *control_; }
  // Qt's cursor for one of the document's cursor numbers.
  static Qt::CursorShape CursorShape(int Cursor);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool WindowExists() override { return windowMade_; }
  int ClientWidth() override;
  int ClientHeight() override;
  void ScrollBarsChanged(richtext::TRVScroller& Scroller) override;
  void Invalidate() override;
  void InvalidateRect(const gdi::Rect& R) override;
  void Update() override;
  void SetCursor(int Cursor) override;
  void ShowHint(const std::u16string& Hint) override;
  void Beep() override;
  void EventPosted() override;
  gdi::Point ClientToScreen(gdi::Point P) override;
  gdi::Point ScreenToClient(gdi::Point P) override;

  std::unique_ptr<richtext::TCustomDuvoZare> control_;
  bool windowMade_ = false;
  bool syncing_ = false;
};

}  // namespace app
