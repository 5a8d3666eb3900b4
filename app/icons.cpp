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

int SourceIconIndex(const std::u16string& ext) {
  if (ext == u".pdf") return 0;
  if (ext == u".doc" || ext == u".docx" || ext == u".txt" || ext == u".rtf") return 2;
  if (ext == u".xls" || ext == u".xlsx" || ext == u".xlsm") return 3;
  if (ext == u".htm" || ext == u".html") return 4;
  return 1;
}

QIcon SourceIcon(int index) {
  struct Look {
    QColor band;
    const char* mark;
  };
  static const Look kLooks[] = {
      {QColor(0xC8, 0x1E, 0x1E), "PDF"}, {QColor(0x2E, 0x8B, 0x57), ""},
      {kInk, "W"},                       {QColor(0x1D, 0x6F, 0x42), "X"},
      {QColor(0xE3, 0x6C, 0x09), "</>"}};
  const Look& look = kLooks[index >= 0 && index < 5 ? index : 1];
  QPixmap pixmap = Canvas(32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({QPointF(6.5, 1.5), QPointF(20.5, 1.5), QPointF(26.5, 7.5), QPointF(26.5, 30.5),
                           QPointF(6.5, 30.5)}));
  if (index == 1 || index < 0 || index >= 5) {
    // A landscape: sun and hill.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF2, 0xC1, 0x4E));
    p.drawEllipse(QPointF(12, 10), 3, 3);
    p.setBrush(look.band);
    p.drawPolygon(
        QPolygonF({QPointF(7, 27), QPointF(14, 16), QPointF(19, 22), QPointF(22, 18), QPointF(26, 27)}));
    return QIcon(pixmap);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(look.band);
  p.drawRect(QRectF(2, 14, 24, 11));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(8);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRectF(2, 14, 24, 11), Qt::AlignCenter, QString::fromLatin1(look.mark));
  return QIcon(pixmap);
}

}  // namespace app
