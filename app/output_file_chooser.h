#pragma once
// The chooser of the output-file page: a drop-down of the PDF files in the
// output folder, read again each time it opens.
#include <QComboBox>
#include <functional>
#include <string>

namespace app {

class OutputFileChooser : public QComboBox {
  Q_OBJECT

 public:
  explicit OutputFileChooser(QWidget* parent = nullptr);

  // The folder to list, asked for at every opening.
  void SetFolder(std::function<std::u16string()> folder) { folder_ = std::move(folder); }
  // Re-reads the files whose name ends in ".pdf" in any letter case, sorted
  // by name; sub-folders are left out.
  void Refresh();
  // The caption stands in the closed chooser; it is not an entry.
  QString Caption() const { return placeholderText(); }
  void SetCaption(const QString& caption);
  // The full path of entry index.
  std::u16string FileAt(int index) const;

  void showPopup() override;

 private:
  std::function<std::u16string()> folder_;
  std::u16string listed_;
};

}  // namespace app
