#pragma once
// The picture base class, the registry of picture classes (by class name and
// by file extension) and the exceptions the picture code raises.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace rtl {
class Stream;
class MemoryStream;
}

namespace graphics {

class Bitmap;

// Damaged or unsupported picture data.
class InvalidGraphic : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// An operation the picture class cannot do (resizing an icon, assigning a
// picture to a class that cannot take it).
class InvalidGraphicOperation : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// The largest picture anything here decodes, allocates or draws on: a
// picture that loads can also be drawn (the drawing backend takes the same
// limits). Hostile headers may claim any size; nothing larger is allocated.
constexpr int64_t kMaxPixelCount = int64_t{1} << 27;
constexpr int32_t kMaxPictureSide = 1 << 16;

// Each scan of a progressive (or non-interleaved) JPEG file is a pass over
// the whole picture: real files hold a dozen or so, a hostile one thousands
// of tiny ones. No decoder here reads more than this many.
constexpr int kMaxJpegScans = 500;

// Raises InvalidGraphic unless 0 <= width, height <= kMaxPictureSide and
// width x height <= kMaxPixelCount.
void CheckPictureSize(int64_t width, int64_t height);

class Graphic {
 public:
  virtual ~Graphic();

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The default raises InvalidGraphicOperation: most formats have no size of
  // their own apart from their content.
  virtual void SetWidth(int width);
  virtual void SetHeight(int height);
  virtual bool Empty() const = 0;
  virtual bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool value) { transparent_ = value; }

  // Reads the class's own file format from the stream's position.
  virtual void LoadFromStream(rtl::Stream& stream) = 0;
  virtual void SaveToStream(rtl::Stream& stream) const = 0;
  void LoadFromFile(const std::string& utf8FileName);
  void LoadFromFile(const std::u16string& fileName);
  void SaveToFile(const std::string& utf8FileName) const;
  void SaveToFile(const std::u16string& fileName) const;

  // Takes over the content of source. The default asks source.AssignTo(*this)
  // and raises InvalidGraphicOperation "Cannot assign a X to a Y" when that
  // returns false. Overrides handle the classes they know and call the base
  // for the rest.
  virtual void Assign(const Graphic& source);
  // Fills dest from this picture when this class knows how; false otherwise.
  // Codec classes implement AssignTo(Bitmap) here.
  virtual bool AssignTo(Graphic& dest) const;

  // The platform class name, as stored in documents. The built-in classes
  // use "TBitmap", "TMetafile", "TJPEGImage", "TPngImage", "TGIFImage",
  // "TIcon" and "TWICImage"; the registry finds a picture's extension by it.
  virtual std::u16string ClassName() const = 0;
  // A new, empty picture of the same class.
  virtual std::unique_ptr<Graphic> NewSame() const = 0;
  // A new picture of the same class holding a copy of the content.
  std::unique_ptr<Graphic> Clone() const;

  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }

 protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;
  Graphic& operator=(const Graphic&) = default;

  bool transparent_ = false;
  bool modified_ = false;
};

// The class registry.
using GraphicFactory = std::unique_ptr<Graphic> (*)();

struct GraphicClassInfo {
  std::u16string name;                  // "TBitmap"
  std::vector<std::string> extensions;  // lower case, without the dot: "bmp"
  std::u16string description;
  GraphicFactory factory = nullptr;
};

// Adds or replaces a class (matched by name, without regard to case). The
// extensions of a later registration win over earlier ones.
void RegisterGraphicClass(std::u16string name, std::vector<std::string> extensions,
                          GraphicFactory factory, std::u16string description = {});
// Registers the built-in classes once; every lookup below calls it first, so
// static linking cannot lose a class.
void RegisterStandardGraphicClasses();
// nullptr when no class has that name (compared without regard to case).
const GraphicClassInfo* FindGraphicClass(std::u16string_view name);
// Extension with or without the leading dot, any case; nullptr when unknown.
const GraphicClassInfo* FindGraphicClassByExtension(std::string_view extension);
// The registered extension of the picture's class ("bmp"), empty if none.
std::string GraphicExtension(const Graphic& graphic);
std::unique_ptr<Graphic> NewGraphic(std::u16string_view className);  // nullptr if unknown

// Factories of the built-in classes, each defined next to its class.
std::unique_ptr<Graphic> NewBitmap();
std::unique_ptr<Graphic> NewMetafile();
std::unique_ptr<Graphic> NewJpegImage();
std::unique_ptr<Graphic> NewPngImage();
std::unique_ptr<Graphic> NewGifImage();
std::unique_ptr<Graphic> NewIcon();
std::unique_ptr<Graphic> NewWicImage();

}  // namespace graphics
