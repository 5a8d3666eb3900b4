#pragma once
// The one place the rich-text engine knows picture classes: which class a
// kind of picture is, what kind some bytes are, and the class-specific
// operations (metafile data, bitmap rows, icons, palettes) behind virtual
// calls. The RTF reader, the picture items and the style sheet's
// invalid-picture placeholder go through the global handler.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graphic.h"

namespace rtl {
class Stream;
}
namespace graphics {
class Bitmap;
}

namespace richtext {

enum TRVGraphicType { rvgtBitmap, rvgtIcon, rvgtMetafile, rvgtJPEG, rvgtPNG, rvgtGIF, rvgtTIFF, rvgtOther };

// A picture class: its registry entry (name, extensions, factory).
using TRVGraphicClass = const graphics::GraphicClassInfo*;

class TRVGraphicHandler {
 public:
  TRVGraphicHandler();
  virtual ~TRVGraphicHandler();

  virtual std::string GetGraphicExt(const graphics::Graphic& Graphic);
  virtual TRVGraphicType GetGraphicType(const graphics::Graphic& Graphic);
  virtual TRVGraphicClass GetGraphicClassByType(TRVGraphicType GraphicType);
  virtual bool IsTransparent(const graphics::Graphic& Graphic);
  virtual bool IsVectorGraphic(const graphics::Graphic& Graphic);
  virtual bool IsResizeable(const graphics::Graphic& Graphic);
  virtual bool IsHTMLGraphic(const graphics::Graphic& Graphic);
  // "TPNGObject" in any case is the PNG class; other names go to the registry.
  virtual TRVGraphicClass GetGraphicClass(std::u16string_view ClassName);
  // nullptr when the file cannot be loaded, never an exception.
  virtual std::unique_ptr<graphics::Graphic> LoadFromFile(const std::string& Utf8FileName);
  virtual std::unique_ptr<graphics::Graphic> LoadFromStream(rtl::Stream& Stream);
  virtual void PrepareGraphic(graphics::Graphic&) {}
  virtual void AfterImportGraphic(graphics::Graphic&) {}
  // A logical palette for the graphic (bitmaps take it; others ignore it).
  virtual void SetPalette(graphics::Graphic& Graphic, const std::vector<uint32_t>* LogPal);
  virtual void RegisterPngGraphic(TRVGraphicClass GraphicClass);
  virtual const graphics::Graphic* GetIconHandle(const graphics::Graphic& Graphic);
  // The EMF bytes of a metafile, nullptr for other classes.
  virtual const std::string* GetMetafileHandle(const graphics::Graphic& Graphic);
  virtual void AfterLoadMetafile(graphics::Graphic& Graphic);
  // Hundredths of millimetres; 0, 0 for other classes.
  virtual void GetMetafileMMSize(const graphics::Graphic& Graphic, int& Width, int& Height);
  virtual bool IsEnhancedMetafile(const graphics::Graphic& Graphic);
  virtual void SetMetafileEnhanced(graphics::Graphic& Graphic, bool Enhanced);
  // Gives a metafile its EMF bytes.
  virtual void SetMetafileHandle(graphics::Graphic& Graphic, std::string Emf);
  virtual void SetBitmapHandle(graphics::Graphic& Graphic, const graphics::Bitmap& Bitmap);
  virtual int GetBitmapScanLineWidth(const graphics::Graphic& Graphic);
  virtual graphics::Bitmap* GetBitmapCanvas(graphics::Graphic& Graphic);
  virtual bool IsJpegClassAssigned();
  virtual void RegisterJpegGraphic(TRVGraphicClass GraphicClass);
  virtual bool CanConvertIconToPng() { return true; }
  // A PNG with the icon's transparency; nullptr on any failure.
  virtual std::unique_ptr<graphics::Graphic> IconToPng(const graphics::Graphic& Graphic);

  void RegisterHTMLGraphicFormat(TRVGraphicClass GraphicClass);
  bool IsPngClassAssigned() const { return classes_[rvgtPNG] != nullptr; }
  void SetDefaultGraphicClass(TRVGraphicType GraphicType, TRVGraphicClass GraphicClass);
  std::unique_ptr<graphics::Graphic> CreateGraphic(TRVGraphicClass GraphicClass);
  std::unique_ptr<graphics::Graphic> CreateGraphicByType(TRVGraphicType GraphicType);
  std::unique_ptr<graphics::Graphic> Clone(const graphics::Graphic* Graphic);
  // Falls back to drawing on white when the graphic cannot be assigned.
  void AssignToBitmap(const graphics::Graphic& Graphic, graphics::Bitmap& Bitmap);
  std::unique_ptr<graphics::Bitmap> ToBitmap(const graphics::Graphic& Graphic);

  // The kind of picture data from its first bytes (44 at least).
  static TRVGraphicType GetDataGraphicType(const void* Buffer, size_t Size);
  // The same from a stream's position; the position is kept.
  static TRVGraphicType GetStreamGraphicType(rtl::Stream& Stream);
  // The one bitmap of a metafile that holds nothing else, or nullptr.
  std::unique_ptr<graphics::Bitmap> ExtractBitmapFromMetafile(const graphics::Graphic& Graphic);

 private:
  TRVGraphicClass classes_[rvgtOther + 1] = {};
  std::vector<TRVGraphicClass> htmlFormats_;
};

// The process's handler, made on first use.
TRVGraphicHandler& RVGraphicHandler();

// A bitmap from a packed device-independent bitmap's info (header and
// colour table) and its bits; raises graphics::InvalidGraphic.
std::unique_ptr<graphics::Bitmap> BitmapFromDib(std::string_view Bmi, std::string_view Bits);

}  // namespace richtext
