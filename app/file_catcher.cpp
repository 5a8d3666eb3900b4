#include "app/file_catcher.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace app {

TFileCatcher::TFileCatcher(const QDropEvent& drop) : dropPoint_(drop.position().toPoint()) {
  const QMimeData* data = drop.mimeData();
  if (data == nullptr) return;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!path.isEmpty()) files_.push_back(path.toStdU16String());
  }
}

bool TFileCatcher::HasFiles(const QDropEvent& drop) {
  const QMimeData* data = drop.mimeData();
  if (data == nullptr) return false;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) return true;
  }
  return false;
}

}  // namespace app
