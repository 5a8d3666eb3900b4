#pragma once
// The program's own small pictures, drawn in code.
class QIcon;
class QPixmap;

namespace app {

// The Sources navigation item: an arrow down into a tray.
QIcon DownloadMarkIcon();
// The operations navigation item: a pencil.
QIcon EditIcon();
// The 80 x 80 picture of the add-files item: a sheet with a plus.
QPixmap AddFilesPicture();

}  // namespace app
