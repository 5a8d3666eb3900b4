#pragma once
// The about box: product title, version, maker, a legal notice and the
// copyright line beside a coloured band with the program's picture.
#include <QDialog>
#include <string>

class QFrame;
class QLabel;
class QPushButton;

namespace app {

struct ProductConfiguration;

class TFormAbout : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 424;
  static constexpr int kClientHeight = 277;
  static constexpr int kBandWidth = 89;

  explicit TFormAbout(const ProductConfiguration& config, QWidget* parent = nullptr);

  // Fills the texts from the configuration (the about menu item does this
  // before showing the box).
  void Fill(const ProductConfiguration& config);
  void Button1Click();  // "Close"

  QFrame* Band() const { return band_; }
  QLabel* TitleLabel() const { return title_; }
  QLabel* VersionLabel() const { return version_; }
  QLabel* MakerLabel() const { return maker_; }
  QLabel* NoticeLabel() const { return notice_; }
  QLabel* CopyrightLabel() const { return copyright_; }
  QLabel* AlternativePicture() const { return alternative_; }
  QPushButton* CloseButton() const { return close_; }

 private:
  void FormCreate(const ProductConfiguration& config);

  QFrame* band_ = nullptr;
  QLabel* picture_ = nullptr;
  QLabel* mark_ = nullptr;
  QLabel* alternative_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* maker_ = nullptr;
  QLabel* notice_ = nullptr;
  QLabel* copyright_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace app
