#pragma once
// The files of one drop on the window: the local files of the drop's URL
// list, in the drop's order, and where the drop happened.
#include <QPoint>
#include <string>
#include <vector>

class QDropEvent;

namespace app {

class TFileCatcher {
 public:
  // URLs that name no local file (web addresses and the like) are left out.
  explicit TFileCatcher(const QDropEvent& drop);

  int FileCount() const { return static_cast<int>(files_.size()); }
  // The full path of dropped file i.
  const std::u16string& GetFile(int index) const { return files_.at(static_cast<size_t>(index)); }
  // The drop point in the window's coordinates.
  QPoint DropPoint() const { return dropPoint_; }

  // Whether a drag carries anything a drop would catch.
  static bool HasFiles(const QDropEvent& drop);

 private:
  std::vector<std::u16string> files_;
  QPoint dropPoint_;
};

}  // namespace app
