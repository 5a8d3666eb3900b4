#pragma once
// The preview of the selected source. Each kind of document is shown by a
// provider that a later part of the program registers for its extensions;
// raster pictures are shown here. A kind without a provider shows the
// no-preview item.
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace app {

// The document information the preview shows beside a source.
struct SourceInfo {
  std::u16string Author;
  std::u16string Producer;
  std::u16string Creator;
  std::u16string CreationDate;
  std::u16string ModDate;
  std::u16string Title;
  std::u16string Keywords;
};

class PreviewProvider {
 public:
  virtual ~PreviewProvider();
  // The control that shows the loaded source. It is asked for once, on
  // registration, and then belongs to the preview.
  virtual QWidget* Widget() = 0;
  // Loads the file into the control and fills what the kind knows of info;
  // raises an rtl::Exception when the file cannot be shown.
  virtual void Load(const std::u16string& path, SourceInfo& info) = 0;
};

// True for the extensions the program converts as documents (PDF, Word,
// text, RTF, HTML, Excel); every other source is a picture.
bool IsDocumentExtension(const std::u16string& lowerExtension);

// A picture box: the whole picture, smoothly scaled down into the box with
// its proportions kept.
class ScaledPicture : public QLabel {
 public:
  explicit ScaledPicture(QWidget* parent = nullptr);
  // False when Qt cannot read the file as a picture.
  bool Load(const QString& file);
  void SetImage(QImage image);
  const QImage& Image() const { return image_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Rescale();
  QImage image_;
};

class SourcePreview : public QStackedWidget {
 public:
  explicit SourcePreview(QWidget* parent = nullptr);
  ~SourcePreview() override;

  // The provider shows every listed lower-case extension (with its dot).
  void Register(const std::vector<std::u16string>& extensions, std::unique_ptr<PreviewProvider> provider);

  // Shows the file and fills info: a picture gets its file's creation and
  // modification times. A provider's failure leaves the no-preview item
  // shown and is passed on.
  void Show(const std::u16string& path, SourceInfo& info);

  QWidget* NoPreviewItem() const { return noPreview_; }
  QLabel* PictureBox() const { return pictureBox_; }

 private:
  std::vector<std::unique_ptr<PreviewProvider>> providers_;
  std::map<std::u16string, PreviewProvider*> byExtension_;
  QWidget* noPreview_ = nullptr;
  QLabel* pictureBox_ = nullptr;
};

}  // namespace app
