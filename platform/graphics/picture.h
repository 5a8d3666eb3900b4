#pragma once
// A holder of one picture of any registered class, loaded by file extension.
#include <memory>
#include <string>

namespace graphics {

class Bitmap;
class Graphic;

class Picture {
 public:
  Picture();
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // The held picture, nullptr when empty.
  Graphic* GetGraphic() const { return graphic_.get(); }
  // Takes a copy of the picture (of the same class); nullptr empties.
  void SetGraphic(const Graphic* graphic);
  void SetGraphic(std::unique_ptr<Graphic> graphic);
  void Assign(const Picture& source) { SetGraphic(source.GetGraphic()); }

  // The held bitmap; a picture that holds something else (or nothing) is
  // replaced by an empty bitmap first.
  graphics::Bitmap& Bitmap();

  int Width() const;
  int Height() const;

  // Chooses the class by the file's extension; raises InvalidGraphic
  // "Unknown picture file extension (.xyz)" for an extension no class has.
  // On any error the held picture is left as it was.
  void LoadFromFile(const std::u16string& fileName);
  void LoadFromFile(const std::string& utf8FileName);
  // Raises InvalidGraphicOperation when the picture is empty.
  void SaveToFile(const std::u16string& fileName) const;
  void SaveToFile(const std::string& utf8FileName) const;

 private:
  std::unique_ptr<Graphic> graphic_;
};

}  // namespace graphics
