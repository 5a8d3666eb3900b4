#include "app/about_form.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

#include "app/product_config.h"

namespace app {

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// The program's picture: a page with a folded corner and a picture on it.
QPixmap ProgramPicture(int size, const QColor& accent) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const double u = size / 64.0;
  QPainterPath sheet;
  sheet.moveTo(12 * u, 4 * u);
  sheet.lineTo(40 * u, 4 * u);
  sheet.lineTo(52 * u, 16 * u);
  sheet.lineTo(52 * u, 60 * u);
  sheet.lineTo(12 * u, 60 * u);
  sheet.closeSubpath();
  p.setPen(QPen(QColor(90, 90, 90), 1.5 * u));
  p.setBrush(Qt::white);
  p.drawPath(sheet);
  p.drawLine(QPointF(40 * u, 4 * u), QPointF(40 * u, 16 * u));
  p.drawLine(QPointF(40 * u, 16 * u), QPointF(52 * u, 16 * u));
  p.setPen(Qt::NoPen);
  p.setBrush(accent);
  p.drawRect(QRectF(18 * u, 26 * u, 28 * u, 20 * u));
  p.setBrush(Qt::white);
  QPainterPath hill;
  hill.moveTo(18 * u, 46 * u);
  hill.lineTo(28 * u, 34 * u);
  hill.lineTo(36 * u, 42 * u);
  hill.lineTo(40 * u, 38 * u);
  hill.lineTo(46 * u, 46 * u);
  hill.closeSubpath();
  p.drawPath(hill);
  p.drawEllipse(QPointF(40 * u, 31 * u), 2.5 * u, 2.5 * u);
  return pixmap;
}

// The maker's small mark under the picture: three bars.
QPixmap MakerMark() {
  QPixmap pixmap(48, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  for (int i = 0; i < 3; ++i) p.fillRect(4 + i * 14, 4, 10, 8, QColor(255, 255, 255, 200 - i * 50));
  return pixmap;
}

}  // namespace

TFormAbout::TFormAbout(const ProductConfiguration& config, QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);
  const QColor bandColor(0x2B, 0x57, 0x9A);

  band_ = new QFrame(this);
  band_->setGeometry(0, 0, kBandWidth, kClientHeight);
  band_->setAutoFillBackground(true);
  QPalette bandPalette = band_->palette();
  bandPalette.setColor(QPalette::Window, bandColor);
  band_->setPalette(bandPalette);
  picture_ = new QLabel(band_);
  picture_->setGeometry(12, 16, 64, 64);
  picture_->setPixmap(ProgramPicture(64, bandColor));
  mark_ = new QLabel(band_);
  mark_->setGeometry(20, kClientHeight - 40, 48, 16);
  mark_->setPixmap(MakerMark());

  alternative_ = new QLabel(this);
  alternative_->setGeometry(kClientWidth - kBandWidth - 16 - 48, 16, 48, 48);
  alternative_->hide();

  title_ = new QLabel(this);
  title_->setGeometry(kBandWidth + 16, 16, 240, 28);
  QFont titleFont(QStringLiteral("Tahoma"));
  titleFont.setPixelSize(19);
  titleFont.setBold(true);
  title_->setFont(titleFont);
  version_ = new QLabel(this);
  version_->setGeometry(kBandWidth + 16, 50, 240, 18);
  maker_ = new QLabel(this);
  maker_->setGeometry(kBandWidth + 16, 70, 240, 18);
  notice_ = new QLabel(this);
  notice_->setGeometry(kBandWidth + 16, 104, kClientWidth - kBandWidth - 32, 72);
  notice_->setWordWrap(true);
  notice_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  copyright_ = new QLabel(this);
  copyright_->setGeometry(kBandWidth + 16, 184, kClientWidth - kBandWidth - 32, 36);
  copyright_->setWordWrap(true);
  copyright_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  close_ = new QPushButton(QStringLiteral("Close"), this);
  close_->setGeometry(kClientWidth - 16 - 75, kClientHeight - 16 - 25, 75, 25);
  close_->setDefault(true);
  connect(close_, &QPushButton::clicked, this, [this] { Button1Click(); });

  FormCreate(config);
  Fill(config);
}

void TFormAbout::FormCreate(const ProductConfiguration& config) {
  if (!config.Windows10Style) return;
  // The flat look: no band, the texts closer to the edge, the window's own
  // background and a smaller title.
  for (QLabel* label : {title_, version_, maker_}) label->move(label->x() - 10, label->y());
  for (QWidget* w : std::initializer_list<QWidget*>{notice_, copyright_, close_})
    w->move(w->x() - kBandWidth, w->y());
  band_->hide();
  picture_->hide();
  mark_->hide();
  setFixedSize(kClientWidth - kBandWidth, kClientHeight);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  setPalette(pal);
  setAutoFillBackground(true);
  alternative_->move(width() - 16 - alternative_->width(), alternative_->y());
  alternative_->setPixmap(ProgramPicture(48, config.SingleOperationMode ? QColor(0x2B, 0x57, 0x9A)
                                                                         : QColor(0xC0, 0x39, 0x2B)));
  alternative_->show();
  QFont titleFont = title_->font();
  titleFont.setPointSize(12);
  title_->setFont(titleFont);
}

void TFormAbout::Fill(const ProductConfiguration& config) {
  setWindowTitle(QStringLiteral("About ") + Q(config.ProductTitle));
  title_->setText(Q(config.ProductTitle));
  version_->setText(QStringLiteral("Version ") + Q(config.ProductVersion));
  maker_->setText(Q(config.ProductMaker));
  notice_->setText(QStringLiteral(
      "This program is protected by copyright law. Copying or distributing it, in whole or in part, "
      "without the permission of its maker is not allowed."));
  copyright_->setText(QStringLiteral("Copyright \u00a9 ") + Q(config.ProductMaker) +
                      QStringLiteral(". All rights reserved."));
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void TFormAbout::Button1Click() { accept(); }

}  // namespace app
