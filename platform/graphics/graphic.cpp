#include "platform/graphics/graphic.h"

#include <algorithm>
#include <mutex>

#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace graphics {

void CheckPictureSize(int64_t width, int64_t height) {
  if (width < 0 || height < 0) {
    throw InvalidGraphic("The picture's size is not valid (" + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels)");
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide || (width > 0 && height > kMaxPixelCount / width)) {
    throw InvalidGraphic("The picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels; at most " + std::to_string(kMaxPixelCount / 1000000) +
                         " million pixels and " + std::to_string(kMaxPictureSide) + " on a side)");
  }
}

Graphic::~Graphic() = default;

void Graphic::SetWidth(int) {
  throw InvalidGraphicOperation(u"Cannot change the size of a " + ClassName());
}

void Graphic::SetHeight(int) {
  throw InvalidGraphicOperation(u"Cannot change the size of a " + ClassName());
}

void Graphic::LoadFromFile(const std::string& utf8FileName) {
  rtl::FileStream file(utf8FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  LoadFromStream(file);
}

void Graphic::LoadFromFile(const std::u16string& fileName) { LoadFromFile(rtl::ToUtf8(fileName)); }

void Graphic::SaveToFile(const std::string& utf8FileName) const {
  rtl::FileStream file(utf8FileName, rtl::fmCreate);
  SaveToStream(file);
}

void Graphic::SaveToFile(const std::u16string& fileName) const { SaveToFile(rtl::ToUtf8(fileName)); }

void Graphic::Assign(const Graphic& source) {
  if (&source == this) return;
  if (!source.AssignTo(*this))
    throw InvalidGraphicOperation(u"Cannot assign a " + source.ClassName() + u" to a " + ClassName());
}

bool Graphic::AssignTo(Graphic&) const { return false; }

std::unique_ptr<Graphic> Graphic::Clone() const {
  auto copy = NewSame();
  copy->Assign(*this);
  return copy;
}

namespace {

struct Registry {
  std::mutex mutex;
  // Pointers handed out stay valid: entries are never removed, only updated.
  std::vector<std::unique_ptr<GraphicClassInfo>> classes;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

std::string NormalExtension(std::string_view ext) {
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  std::string s(ext);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

void RegisterLocked(Registry& r, std::u16string name, std::vector<std::string> extensions,
                    GraphicFactory factory, std::u16string description) {
  for (auto& e : extensions) e = NormalExtension(e);
  for (auto& info : r.classes) {
    if (SameName(info->name, name)) {
      info->extensions = std::move(extensions);
      info->factory = factory;
      if (!description.empty()) info->description = std::move(description);
      // Move it to the end so its extensions win.
      auto it = std::find(r.classes.begin(), r.classes.end(), info);
      std::rotate(it, it + 1, r.classes.end());
      return;
    }
  }
  auto info = std::make_unique<GraphicClassInfo>();
  info->name = std::move(name);
  info->extensions = std::move(extensions);
  info->description = std::move(description);
  info->factory = factory;
  r.classes.push_back(std::move(info));
}

void RegisterStandardLocked(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterLocked(r, u"TBitmap", {"bmp"}, &NewBitmap, u"Bitmaps");
  RegisterLocked(r, u"TIcon", {"ico", "cur"}, &NewIcon, u"Icons");
  RegisterLocked(r, u"TMetafile", {"emf", "wmf"}, &NewMetafile, u"Metafiles");
  RegisterLocked(r, u"TJPEGImage", {"jpg", "jpeg", "jpe", "jfif"}, &NewJpegImage, u"JPEG Image File");
  RegisterLocked(r, u"TPngImage", {"png"}, &NewPngImage, u"Portable Network Graphics");
  RegisterLocked(r, u"TGIFImage", {"gif"}, &NewGifImage, u"GIF Image");
  RegisterLocked(r, u"TWICImage", {"tif", "tiff"}, &NewWicImage, u"TIFF Image");
}

}  // namespace

void RegisterGraphicClass(std::u16string name, std::vector<std::string> extensions,
                          GraphicFactory factory, std::u16string description) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // The built-in classes go first, so a caller's registration overrides them.
  RegisterStandardLocked(r);
  RegisterLocked(r, std::move(name), std::move(extensions), factory, std::move(description));
}

void RegisterStandardGraphicClasses() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  RegisterStandardLocked(r);
}

const GraphicClassInfo* FindGraphicClass(std::u16string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  RegisterStandardLocked(r);
  for (auto& info : r.classes)
    if (SameName(info->name, name)) return info.get();
  return nullptr;
}

const GraphicClassInfo* FindGraphicClassByExtension(std::string_view extension) {
  const std::string ext = NormalExtension(extension);
  if (ext.empty()) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  RegisterStandardLocked(r);
  for (auto it = r.classes.rbegin(); it != r.classes.rend(); ++it)
    if (std::find((*it)->extensions.begin(), (*it)->extensions.end(), ext) != (*it)->extensions.end())
      return it->get();
  return nullptr;
}

std::string GraphicExtension(const Graphic& graphic) {
  const GraphicClassInfo* info = FindGraphicClass(graphic.ClassName());
  return info && !info->extensions.empty() ? info->extensions.front() : std::string();
}

std::unique_ptr<Graphic> NewGraphic(std::u16string_view className) {
  const GraphicClassInfo* info = FindGraphicClass(className);
  return info && info->factory ? info->factory() : nullptr;
}

}  // namespace graphics
