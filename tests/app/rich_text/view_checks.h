// What the offscreen tests see of a rich-text view: its viewport as a
// picture, and whether a box of it holds text (dark pixels).
#pragma once

#include <QImage>
#include <QWidget>

#include "app/rich_text_view.h"

namespace apptest {

inline QImage ViewPicture(app::RichTextView& view) { return view.viewport()->grab().toImage(); }

// Pixels darker than mid grey inside the box (clipped to the picture).
inline int DarkPixels(const QImage& image, QRect box) {
  box = box.intersected(image.rect());
  int dark = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) dark += qGray(image.pixel(x, y)) < 128;
  return dark;
}

// The box of draw item d in the viewport's coordinates.
inline QRect DrawItemBox(app::RichTextView& view, int d) {
  const richtext::TRVDrawLineInfo* di = view.Control().RVData->DrawItems[d];
  const gdi::Point p = view.Control().DocumentToClient({di->Left, di->Top});
  return QRect(p.x, p.y, di->Width, di->Height);
}

}  // namespace apptest
