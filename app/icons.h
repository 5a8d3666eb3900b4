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
// The 32 x 32 pictures of the source items: 0 PDF, 1 picture, 2 text
// document, 3 spreadsheet, 4 web page. Other indices give the picture one.
QIcon SourceIcon(int index);

}  // namespace app
