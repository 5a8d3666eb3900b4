#pragma once
// The "Files" list of the sources page. Until the first source comes it
// shows an add-files placeholder above a hidden item; from then on the hidden
// item comes first and every source follows it, so source i is row i + 1.
#include <QListWidget>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace app {

class SourceList : public QListWidget {
  Q_OBJECT

 public:
  enum Role { DescriptionRole = Qt::UserRole, IconIndexRole };

  SourceList(bool windows10Style, QWidget* parent = nullptr);

  // True from the first source on.
  bool SourcesAdded() const { return placeholder_ == nullptr; }
  void SetPlaceholderTexts(const QString& text, const QString& button);
  // The placeholder's widget; null once it is gone.
  QWidget* Placeholder() const { return placeholder_; }
  QPushButton* PlaceholderButton() const { return placeholderButton_; }
  // Removes the placeholder; the hidden item stays first.
  void RemovePlaceholder();

  // Appends a source item: caption = file name, description = full path.
  void AddSource(const std::u16string& path);
  int SourceCount() const;
  // The full paths of the sources, in list order.
  std::vector<std::u16string> SourcePaths() const;
  QListWidgetItem* SourceItem(int index) const;
  // The selected source, -1 when none is.
  int SelectedSource() const;
  // Selects a source without raising SourceSelected.
  void SelectSource(int index);
  void RemoveSource(int index);
  // Moves a source to another place and keeps it selected.
  void MoveSource(int from, int to);

 signals:
  // The user selected the source with this index.
  void SourceSelected(int index);
  // The placeholder's button.
  void AddRequested();

 private:
  void SelectionChanged();

  bool windows10Style_;
  QWidget* placeholder_ = nullptr;
  QLabel* placeholderText_ = nullptr;
  QPushButton* placeholderButton_ = nullptr;
};

}  // namespace app
