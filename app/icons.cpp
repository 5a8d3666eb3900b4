#include "app/icons.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace app {

namespace {

const QColor kInk(0x2B, 0x57, 0x9A);

QPixmap Canvas(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QIcon DownloadMarkIcon() {
  QPixmap pixmap = Canvas(24);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(12, 3), QPointF(12, 14));
  p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
  p.drawPolyline(QPolygonF({QPointF(4, 15), QPointF(4, 20), QPointF(20, 20), QPointF(20, 15)}));
  return QIcon(pixmap);
}

QIcon EditIcon() {
  QPixmap pixmap = Canvas(24);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath pencil;
  pencil.moveTo(5, 19);
  pencil.lineTo(6, 15);
  pencil.lineTo(16, 5);
  pencil.lineTo(19, 8);
  pencil.lineTo(9, 18);
  pencil.closeSubpath();
  p.setBrush(QColor(0xF2, 0xC1, 0x4E));
  p.drawPath(pencil);
  p.drawLine(QPointF(6, 15), QPointF(9, 18));
  p.drawLine(QPointF(4, 21), QPointF(20, 21));
  return QIcon(pixmap);
}

QPixmap AddFilesPicture() {
  QPixmap pixmap = Canvas(80);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  p.drawPolygon(
      QPolygonF({QPointF(16, 6), QPointF(50, 6), QPointF(64, 20), QPointF(64, 74), QPointF(16, 74)}));
  p.drawPolyline(QPolygonF({QPointF(50, 6), QPointF(50, 20), QPointF(64, 20)}));
  p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(40, 32), QPointF(40, 60));
  p.drawLine(QPointF(26, 46), QPointF(54, 46));
  return pixmap;
}

}  // namespace app
