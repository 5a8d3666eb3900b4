#include "app/output_file_chooser.h"

#include <QCollator>
#include <QSignalBlocker>
#include <QStringList>
#include <filesystem>
#include <system_error>

#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"

namespace app {

OutputFileChooser::OutputFileChooser(QWidget* parent) : QComboBox(parent) { setCurrentIndex(-1); }

void OutputFileChooser::Refresh() {
  namespace fs = std::filesystem;
  listed_ = folder_ ? folder_() : std::u16string();
  QStringList names;
  std::error_code ec;
  if (!listed_.empty()) {
    for (fs::directory_iterator it(rtl::ToUtf8(listed_), ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (!it->is_regular_file(typeError)) continue;
      const QString name = QString::fromStdString(it->path().filename().string());
      // Windows matches "*.pdf" without regard to case; so do we.
      if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) names << name;
    }
  }
  QCollator collator;
  collator.setNumericMode(true);
  std::sort(names.begin(), names.end(), collator);
  const QSignalBlocker block(this);
  clear();
  addItems(names);
  setCurrentIndex(-1);
}

void OutputFileChooser::SetCaption(const QString& caption) {
  const QSignalBlocker block(this);
  setPlaceholderText(caption);
  setCurrentIndex(-1);
}

std::u16string OutputFileChooser::FileAt(int index) const {
  if (index < 0 || index >= count()) return {};
  return rtl::IncludeTrailingPathDelimiter(listed_) + itemText(index).toStdU16String();
}

void OutputFileChooser::showPopup() {
  Refresh();
  QComboBox::showPopup();
}

}  // namespace app
