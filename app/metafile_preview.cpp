#include "app/metafile_preview.h"

#include "app/bitmap_image.h"

#include <algorithm>

#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/exceptions.h"

namespace app {

namespace {

// A preview needs no more pixels than a large screen shows.
constexpr int kLargestSide = 2048;

}  // namespace

MetafilePreview::MetafilePreview() : box_(new ScaledPicture) {}

MetafilePreview::~MetafilePreview() {
  // Once registered, the box belongs to the preview.
  if (box_->parent() == nullptr) delete box_;
}

QWidget* MetafilePreview::Widget() { return box_; }

void MetafilePreview::Load(const std::u16string& path, SourceInfo&) {
  box_->SetImage(QImage());
  graphics::Metafile metafile;
  metafile.LoadFromFile(path);
  const int width = metafile.Width(), height = metafile.Height();
  if (width <= 0 || height <= 0) throw rtl::Exception(u"The picture has no size.");
  const double scale = std::min(1.0, static_cast<double>(kLargestSide) / std::max(width, height));
  const int w = std::max(1, static_cast<int>(width * scale + 0.5));
  const int h = std::max(1, static_cast<int>(height * scale + 0.5));

  graphics::Bitmap bitmap(w, h, graphics::pf32bit);
  gdi::BitmapCanvas(bitmap)->StretchDraw({0, 0, w, h}, metafile);
  box_->SetImage(ToQImage(bitmap));
}

}  // namespace app
