#include "platform/graphics/picture.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/rtl/unicode.h"

namespace graphics {

Picture::Picture() = default;
Picture::~Picture() = default;

void Picture::SetGraphic(const Graphic* graphic) {
  graphic_ = graphic ? graphic->Clone() : nullptr;
}

void Picture::SetGraphic(std::unique_ptr<Graphic> graphic) { graphic_ = std::move(graphic); }

graphics::Bitmap& Picture::Bitmap() {
  if (!dynamic_cast<graphics::Bitmap*>(graphic_.get())) graphic_ = std::make_unique<graphics::Bitmap>();
  return static_cast<graphics::Bitmap&>(*graphic_);
}

int Picture::Width() const { return graphic_ ? graphic_->Width() : 0; }
int Picture::Height() const { return graphic_ ? graphic_->Height() : 0; }

void Picture::LoadFromFile(const std::u16string& fileName) { LoadFromFile(rtl::ToUtf8(fileName)); }

void Picture::LoadFromFile(const std::string& utf8FileName) {
  // The extension is what follows the last dot of the name itself, not of a
  // folder above it.
  std::string ext;
  size_t slash = utf8FileName.find_last_of('/');
  size_t dot = utf8FileName.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    ext = utf8FileName.substr(dot + 1);
  const GraphicClassInfo* info = ext.empty() ? nullptr : FindGraphicClassByExtension(ext);
  if (!info || !info->factory)
    throw InvalidGraphic("Unknown picture file extension (." + ext + ")");
  std::unique_ptr<Graphic> graphic = info->factory();
  graphic->LoadFromFile(utf8FileName);
  graphic_ = std::move(graphic);
}

void Picture::SaveToFile(const std::u16string& fileName) const { SaveToFile(rtl::ToUtf8(fileName)); }

void Picture::SaveToFile(const std::string& utf8FileName) const {
  if (!graphic_) throw InvalidGraphicOperation(std::string_view("The picture is empty"));
  graphic_->SaveToFile(utf8FileName);
}

}  // namespace graphics
