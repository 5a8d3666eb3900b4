#pragma once
// The program's own small pictures, drawn in code.
#include <string>

class QIcon;
class QPixmap;

namespace app {

// The Sources navigation item: an arrow down into a tray.
QIcon DownloadMarkIcon();
// The operations navigation item: a pencil.
QIcon EditIcon();
// The 80 x 80 picture of the add-files item: a sheet with a plus.
QPixmap AddFilesPicture();
// The kind of a source by its lower-case extension, as the index of its
// picture: 0 PDF, 2 Word and text, 3 Excel, 4 HTML, 1 everything else
// (pictures).
int SourceIconIndex(const std::u16string& lowerExtension);
// The 32 x 32 pictures of the source items: 0 PDF, 1 picture, 2 text
// document, 3 spreadsheet, 4 web page. Other indices give the picture one.
QIcon SourceIcon(int index);

}  // namespace app
