#include "app/source_preview.h"

#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/icons.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"

namespace app {

ScaledPicture::ScaledPicture(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setMinimumSize(1, 1);
}

bool ScaledPicture::Load(const QString& file) {
  QImageReader reader(file);
  reader.setAutoTransform(true);
  SetImage(reader.read());
  return !image_.isNull();
}

void ScaledPicture::SetImage(QImage image) {
  image_ = std::move(image);
  Rescale();
}

void ScaledPicture::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Rescale();
}

void ScaledPicture::Rescale() {
  if (image_.isNull()) {
    clear();
    return;
  }
  QImage shown = image_;
  if (image_.width() > width() || image_.height() > height()) {
    shown = image_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  setPixmap(QPixmap::fromImage(shown));
}

PreviewProvider::~PreviewProvider() = default;

bool IsDocumentExtension(const std::u16string& ext) { return SourceIconIndex(ext) != 1; }

SourcePreview::SourcePreview(QWidget* parent) : QStackedWidget(parent) {
  // The no-preview item keeps its height at the top of the group.
  noPreview_ = new QWidget(this);
  auto* layout = new QVBoxLayout(noPreview_);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("No Preview Avalable"), noPreview_);
  label->setFixedHeight(50);
  label->setIndent(8);
  layout->addWidget(label);
  layout->addStretch(1);
  addWidget(noPreview_);
  pictureBox_ = new ScaledPicture(this);
  addWidget(pictureBox_);
  setCurrentWidget(noPreview_);
}

SourcePreview::~SourcePreview() = default;

void SourcePreview::Register(const std::vector<std::u16string>& extensions,
                             std::unique_ptr<PreviewProvider> provider) {
  addWidget(provider->Widget());
  for (const auto& ext : extensions) byExtension_[ext] = provider.get();
  providers_.push_back(std::move(provider));
}

void SourcePreview::Show(const std::u16string& path, SourceInfo& info) {
  const std::u16string ext = rtl::Lower(rtl::ExtractFileExt(path));
  const auto found = byExtension_.find(ext);
  if (found != byExtension_.end()) {
    // What the failed load left in the control is not shown.
    setCurrentWidget(noPreview_);
    try {
      found->second->Load(path, info);
      setCurrentWidget(found->second->Widget());
    } catch (const rtl::Exception&) {
      // Like a picture Qt cannot read, a damaged picture of a provided kind
      // shows no preview and no message.
      if (IsDocumentExtension(ext)) throw;
    }
  } else if (!IsDocumentExtension(ext)) {
    // A picture Qt cannot read gets no preview and no message: the run's
    // own reader reports what is wrong with the file.
    auto* box = static_cast<ScaledPicture*>(pictureBox_);
    setCurrentWidget(box->Load(QString::fromStdU16String(path)) ? pictureBox_ : noPreview_);
  } else {
    setCurrentWidget(noPreview_);
  }
  if (IsDocumentExtension(ext)) return;
  rtl::FileUnixTimes times;
  if (!rtl::GetFileUnixTimes(path, times)) return;
  if (times.hasCreated) info.CreationDate = rtl::FileTimeToLocalText(times.created);
  info.ModDate = rtl::FileTimeToLocalText(times.modified);
}

}  // namespace app
