#pragma once
// Pictures and metafiles as documents: every page is one picture that
// draws itself onto a canvas on white, straight or by quarter turns. A
// little-endian TIFF gives a page per frame, each made and decoded when
// first asked for; any other picture gives one page with its first frame.
// As conversion outputs, the documents take the pages of any document as
// bitmaps and write one picture file (or stream) per page.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/documents.h"
#include "platform/raster/startup.h"

namespace graphics {
class Bitmap;
class Metafile;
}
namespace raster {
class Bitmap;
class Metafile;
}  // namespace raster

namespace framework {

class TgtImageHandler;
class TgtXDOCFramework;

class TgtImagePage : public TgtBasePage {
 public:
  // A page of APixelWidth x APixelHeight pixels; the picture is set later.
  TgtImagePage(TgtImageHandler* AOwner, int32_t APixelWidth, int32_t APixelHeight);
  ~TgtImagePage() override;

  // The page keeps what it is given; a picture page draws only its picture.
  bool Add(std::unique_ptr<TgtDocItem> AItem) override;
  std::vector<TgtDocItem*> GetPageElements() override;
  // The pixel size at 96 per inch, in the owner's unit, whatever resolution
  // the file declares.
  TgtPageSize GetPageSize() override;
  // White over (0, 0, AWidth, AHeight), then the picture stretched into it,
  // or turned by a quarter-turn ARotation; other angles leave the white
  // alone. The resolutions are not used.
  void Draw(gdi::Canvas& ACanvas, int32_t AWidth, int32_t AHeight, int32_t AxDPI, int32_t AyDPI,
            int32_t ARotation) override;

  int32_t PixelWidth() const { return FPixelWidth; }
  int32_t PixelHeight() const { return FPixelHeight; }
  // The opaque picture (composed over white); null for a TIFF frame not yet drawn.
  const raster::Bitmap* Picture() const { return FPicture.get(); }
  void SetPicture(std::unique_ptr<raster::Bitmap> APicture);

 protected:
  int32_t FPixelHeight;
  int32_t FPixelWidth;
  TgtImageHandler* FOwner;

 private:
  std::unique_ptr<raster::Bitmap> FPicture;
  std::vector<std::unique_ptr<TgtDocItem>> FItems;
};

class TMetafilePage : public TgtImagePage {
 public:
  // The picture as loaded and the form it is replayed in (the same picture,
  // or an EMF+ one that needs alpha as one bitmap on white).
  TMetafilePage(TgtImageHandler* AOwner, std::unique_ptr<graphics::Metafile> ASource,
                std::unique_ptr<raster::Metafile> AReplay);
  ~TMetafilePage() override;
  void Draw(gdi::Canvas& ACanvas, int32_t AWidth, int32_t AHeight, int32_t AxDPI, int32_t AyDPI,
            int32_t ARotation) override;
  const graphics::Metafile& Metafile() const { return *FSource; }

 private:
  std::unique_ptr<graphics::Metafile> FSource;
  std::unique_ptr<raster::Metafile> FReplay;
};

class TgtImageHandler : public TgtBaseDocument {
 public:
  TgtImageHandler();
  ~TgtImageHandler() override;

  static TgtEngineCapabilities GetEngineCapabilities() { return SetBit(ecOpen) | SetBit(ecSave); }
  static TgtDocumentType GetDocumentType() { return dtImage; }

  // The page under Index; a TIFF frame's page is made on first request.
  // nullptr outside 1..GetPageCount().
  TgtPage* GetPage(int32_t Index) override;
  int32_t GetPageCount() override { return FPageCount; }
  // "File Not found" for a missing file, "Unable to open file" for one that
  // cannot be opened; the document then has no pages. Decoder errors pass
  // unchanged. The password is not used.
  void LoadFromFile(const std::u16string& FileName, const std::u16string& Password) override;
  // Reads the picture from the stream's start; the stream is borrowed.
  void LoadFromStream(rtl::Stream& Stream, const std::u16string& Password) override;
  // Appends the pages of SourceDocument that PageRange selects, in its
  // order: each is drawn onto a new 24-bit bitmap of 4/3 its size (at
  // resolution 72, unturned), which becomes a page under the next number.
  // A bad range raises "Invalid page range" before any page is drawn; a
  // page whose drawing fails passes its error on, keeping the pages added
  // before it.
  void Assign(TgtBaseDocument& SourceDocument, const std::u16string& PageRange) override;

  // Decodes the TIFF frame of a page (1-based) into a page picture; a frame
  // already selected is not decoded again.
  std::unique_ptr<raster::Bitmap> DecodeFrame(int32_t APageNumber);

 protected:
  // Drops the pages and the multi-frame picture of an earlier load.
  void Reset();
  // Writes every page in turn: asks for its output (oiDocument for a
  // one-page document unless perPage, else oiPage), encodes it completely
  // in memory and then writes it to the answered stream or file. Encoder
  // errors pass on before anything is written; a file whose writing fails
  // is removed. "No output for the document" when no output is given.
  bool SavePages(bool perPage, const std::function<void(TgtImagePage& page, rtl::Stream& out)>& encode);
  // The page's picture as a bitmap: a TIFF frame is decoded first, a page
  // without a raster picture (a metafile) is drawn at its pixel size.
  graphics::Bitmap PageBitmap(TgtImagePage& page);
  void StorePage(int32_t Index, std::unique_ptr<TgtImagePage> APage);

  std::map<int32_t, std::unique_ptr<TgtImagePage>> FPageCollection;
  int32_t FPageCount = 1;
  std::unique_ptr<raster::Bitmap> FTIFFImage;
  int32_t FActiveFrame = -1;
  raster::StartupToken GDIPlusToken = 0;
};

// The handlers of the writable formats save every page as one file of
// their format; TgtImageHandler itself (".ico", ".gif", ".cur") saves
// nothing. Each returns true after writing.

// One single-frame TIFF per page, always asked for as a page output.
class TgtTIFFHandler : public TgtImageHandler {
 public:
  bool Save() override;
};
// JPEG at the codec's default quality (90).
class TgtJPEGHandler : public TgtImageHandler {
 public:
  bool Save() override;
};
class TgtPNGHandler : public TgtImageHandler {
 public:
  bool Save() override;
};
class TgtBitmapHandler : public TgtImageHandler {
 public:
  bool Save() override;
};

// EMF and WMF files (placeable or not), by their content, not by prediction.
// Saving sets the unit to pixels and writes per page an enhanced metafile
// of the page's size with the picture drawn at (0, 0): a bitmap page gives
// one bitmap record. A ".wmf" name gets these enhanced-metafile bytes too;
// readers tell the kinds apart by content.
class TgtMetaFileHandler : public TgtImageHandler {
 public:
  void LoadFromStream(rtl::Stream& Stream, const std::u16string& Password) override;
  bool Save() override;
};

// The twelve picture extensions, in the registry's order.
void RegisterImageDocuments(TgtXDOCFramework& registry);

}  // namespace framework
