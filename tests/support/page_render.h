#pragma once
// One page through our renderer, as the document's rendering does it: the
// page is recorded by the document's RenderToMetafile (the render device
// over a memory stream, with the document's font map), and the EMF+
// recording is then played onto a white bitmap of
// round(width x dpi / 72) x round(height x dpi / 72) pixels (the crop box,
// turned by /Rotate). Annotations are not drawn. Plain library code (no
// test framework), so the render bench builds it as well.
#include <string>
#include <vector>

#include "tests/support/pagediff.h"

namespace pdf {
class TgtPDPage;
}
namespace raster {
class Bitmap;
}
namespace rtl {
class StringList;
}

namespace testsupport {

struct PageRecording {
  std::string emf;     // empty when the page frame failed
  int width = 0, height = 0;  // of the picture, pixels
  std::string error;   // the message of an error that ended the page frame
};

// The picture's size in pixels at the dpi (what RecordPage gives).
void PictureSize(pdf::TgtPDPage& page, double dpi, int& width, int& height);

// The page (already loaded, of a document) recorded at the dpi.
PageRecording RecordPage(pdf::TgtPDPage& page, double dpi, bool antiAlias = true);

// A bitmap's pixels as RGB (unpremultiplied where it has alpha).
Ppm PpmOfBitmap(const raster::Bitmap& bitmap);

// The recording played onto a white bitmap of its size; an error of the
// player ends the play and keeps what was drawn (its message in error).
Ppm PlayRecording(const PageRecording& recording, std::string* error = nullptr);

// The play alone, onto a bitmap of the recording's size (filled white
// first), which the caller may use again for the next page.
void PlayRecordingOnto(raster::Bitmap& bitmap, const PageRecording& recording, std::string* error = nullptr);

// Both steps; seconds of each when asked.
Ppm RenderOurPage(pdf::TgtPDPage& page, double dpi, bool antiAlias = true, double* recordSeconds = nullptr,
                  double* playSeconds = nullptr);

// The /Annots /Rect rectangles of the page in pixels of its picture at the
// dpi (for masking them out of comparisons).
std::vector<PixelRect> AnnotRects(pdf::TgtPDPage& page, double dpi);

}  // namespace testsupport
