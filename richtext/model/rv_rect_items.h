#pragma once
// Items drawn in a rectangle: pictures (plain and hypertext), image-list
// bullets and hotspots, and embedded controls; their sizes, painting,
// printing (also through a bitmap), floating alignment, and the draw item
// that splits a tall picture between pages.
#include <cstdint>
#include <memory>
#include <string>

#include "richtext/model/rv_item.h"
#include "richtext/tables/printable.h"

namespace graphics {
class ImageList;
}

namespace richtext {

class TRVEmbeddedControl;

class TRVRectItemInfo : public TRVSimpleRectItemInfo {
 public:
  using TRVSimpleRectItemInfo::TRVSimpleRectItemInfo;
  int32_t FMinHeightOnPage = 0;  // screen pixels; 0: never split between pages
  TRVVAlign VAlign = rvvaBaseline;
  int32_t VShift = 0;
  bool VShiftAbs = false;  // VShift is a length, else a percentage of the height
  int32_t Spacing = 1, BorderWidth = 0, OuterHSpacing = 0, OuterVSpacing = 0;  // style units
  TColor BackgroundColor = clNone, BorderColor = 0;

  int GetBorderWidth() const override { return Spacing + BorderWidth + OuterHSpacing; }
  int GetBorderHeight() const override { return Spacing + BorderWidth + OuterVSpacing; }
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  void Assign(const TCustomRVItemInfo& Source) override;
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle& RVStyle, bool Recursive) override;
  bool SetExtraIntProperty(TRVExtraItemProperty Prop, int Value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty Prop, int& Value) const override;
  // Background, border, current-item frame and hidden mark.
  void Paint(int X, int Y, gdi::Canvas& Canvas, TRVItemDrawStates State, TRVDrawLineInfo& dli,
             TCustomRVData* RVData, bool ForMetafile) override;
  // The draw item a paginated document lays the item out in; a splittable
  // one when the item may run over a page end.
  std::unique_ptr<TRVDrawLineInfo> CreatePrintingDrawItem(TCustomRVData* RVData,
                                                          const TRVScreenAndDevice& sad) override;
  // Whether CreatePrintingDrawItem makes a splittable draw item.
  virtual bool CanSplitBetweenPages(TRVStyle*) const { return false; }
};

class TRVGraphicItemInfo : public TRVRectItemInfo {
 public:
  explicit TRVGraphicItemInfo(TCustomRVData* RVData = nullptr);
  TRVGraphicItemInfo(TCustomRVData* RVData, std::unique_ptr<graphics::Graphic> AImage, TRVVAlign AVAlign);
  ~TRVGraphicItemInfo() override;

  bool FResizable = true;
  bool FShared = false;  // Image is somebody else's
  bool FHasThumbnail = false;
  std::unique_ptr<graphics::Graphic> Image;
  std::unique_ptr<graphics::Graphic> ImageCopy;  // a palette copy or a thumbnail
  int32_t ImageWidth = 0, ImageHeight = 0;        // style units; 0 or less: the graphic's own
  int32_t Interval = 0;
  bool NoHTMLImageSize = false;
  std::u16string Alt, ImageFileName;

  std::unique_ptr<TCustomRVItemInfo> NewInstance(TCustomRVData* RVData) const override {
    return std::make_unique<TRVGraphicItemInfo>(RVData);
  }
  int GetWidth(TRVStyle* RVStyle) const override;
  int GetHeight(TRVStyle* RVStyle) const override;
  int GetWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad) const override;
  int GetHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad) const override;
  int GetImageWidth(TRVStyle* RVStyle) const override;
  int GetImageHeight(TRVStyle* RVStyle) const override;
  int GetImageWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad) const override;
  int GetImageHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad) const override;
  int GetMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas* Canvas, TCustomRVData* RVData) override;
  const graphics::Graphic* AsImage() const override { return Image.get(); }
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
  bool SetExtraIntProperty(TRVExtraItemProperty Prop, int Value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty Prop, int& Value) const override;
  bool SetExtraStrProperty(TRVExtraItemStrProperty Prop, const std::u16string& Value) override;
  bool GetExtraStrProperty(TRVExtraItemStrProperty Prop, std::u16string& Value) const override;
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle& RVStyle, bool Recursive) override;
  void Assign(const TCustomRVItemInfo& Source) override;
  void Paint(int X, int Y, gdi::Canvas& Canvas, TRVItemDrawStates State, TRVDrawLineInfo& dli,
             TCustomRVData* RVData, bool ForMetafile) override;
  void Print(gdi::Canvas& Canvas, int X, int Y, int x2, bool Preview, bool Correction, const TRVScreenAndDevice& sad,
             int Part, TRVColorMode ColorMode, TCustomRVData* RVData, TRVDrawLineInfo& dli, int PageNo,
             bool ForMetafile) override;
  bool PrintToBitmap(graphics::Bitmap& Bkgnd, bool Preview, TCustomRVData* RVData, int DItemNo, int Part,
                     TRVColorMode ColorMode) override;
  bool HasThumbnail() const override { return FHasThumbnail; }
  void FreeThumbnail() override;
  bool CanSplitBetweenPages(TRVStyle* RVStyle) const override;
  // Replaces the graphic (the old one is freed unless shared).
  void SetImage(std::unique_ptr<graphics::Graphic> AImage, TCustomRVData* RVData);

 private:
  void DrawImage(gdi::Canvas& Canvas, TRVStyle& s, const graphics::Graphic& g, int X, int Y, int W, int H,
                 bool Stretch);
  TRVThumbnailCache* cache_ = nullptr;  // where the thumbnail is registered
};

// A picture that is a hypertext link.
class TRVHotGraphicItemInfo : public TRVGraphicItemInfo {
 public:
  explicit TRVHotGraphicItemInfo(TCustomRVData* RVData = nullptr);
  TRVHotGraphicItemInfo(TCustomRVData* RVData, std::unique_ptr<graphics::Graphic> AImage, TRVVAlign AVAlign);
  std::unique_ptr<TCustomRVItemInfo> NewInstance(TCustomRVData* RVData) const override {
    return std::make_unique<TRVHotGraphicItemInfo>(RVData);
  }
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
};

// An image of an image list (not owned).
class TRVBulletItemInfo : public TRVRectItemInfo {
 public:
  explicit TRVBulletItemInfo(TCustomRVData* RVData = nullptr);
  TRVBulletItemInfo(TCustomRVData* RVData, int AImageIndex, const graphics::ImageList* AImageList,
                    TRVVAlign AVAlign);
  const graphics::ImageList* ImageList = nullptr;
  int32_t ImageIndex = 0;
  bool NoHTMLImageSize = false;
  std::u16string Alt;

  std::unique_ptr<TCustomRVItemInfo> NewInstance(TCustomRVData* RVData) const override {
    return std::make_unique<TRVBulletItemInfo>(RVData);
  }
  virtual int GetCurrentImageIndex(bool /*Hot*/) const { return ImageIndex; }
  int GetWidth(TRVStyle* RVStyle) const override;
  int GetHeight(TRVStyle* RVStyle) const override;
  int GetImageWidth(TRVStyle* RVStyle) const override;
  int GetImageHeight(TRVStyle* RVStyle) const override;
  int GetMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas* Canvas, TCustomRVData* RVData) override;
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
  bool SetExtraIntPropertyEx(int Prop, int Value) override;
  bool GetExtraIntPropertyEx(int Prop, int& Value) const override;
  void Assign(const TCustomRVItemInfo& Source) override;
  void Paint(int X, int Y, gdi::Canvas& Canvas, TRVItemDrawStates State, TRVDrawLineInfo& dli,
             TCustomRVData* RVData, bool ForMetafile) override;
  bool PrintToBitmap(graphics::Bitmap& Bkgnd, bool Preview, TCustomRVData* RVData, int DItemNo, int Part,
                     TRVColorMode ColorMode) override;
};

// A bullet that is a link and shows another image under the mouse.
class TRVHotspotItemInfo : public TRVBulletItemInfo {
 public:
  explicit TRVHotspotItemInfo(TCustomRVData* RVData = nullptr);
  TRVHotspotItemInfo(TCustomRVData* RVData, int AImageIndex, int AHotImageIndex,
                     const graphics::ImageList* AImageList, TRVVAlign AVAlign);
  int32_t HotImageIndex = 0;
  std::unique_ptr<TCustomRVItemInfo> NewInstance(TCustomRVData* RVData) const override {
    return std::make_unique<TRVHotspotItemInfo>(RVData);
  }
  int GetCurrentImageIndex(bool Hot) const override { return Hot ? HotImageIndex : ImageIndex; }
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
  bool SetExtraIntPropertyEx(int Prop, int Value) override;
  bool GetExtraIntPropertyEx(int Prop, int& Value) const override;
  void Assign(const TCustomRVItemInfo& Source) override;
};

// An embedded control; it paints itself, so the item paints only its frame.
class TRVControlItemInfo : public TRVRectItemInfo {
 public:
  explicit TRVControlItemInfo(TCustomRVData* RVData = nullptr);
  TRVControlItemInfo(TCustomRVData* RVData, std::unique_ptr<TRVEmbeddedControl> AControl, TRVVAlign AVAlign);
  ~TRVControlItemInfo() override;
  bool FResizable = true, FVisible = true, FShared = false;
  std::unique_ptr<TRVEmbeddedControl> Control;
  int32_t PercentWidth = 0;

  std::unique_ptr<TCustomRVItemInfo> NewInstance(TCustomRVData* RVData) const override {
    return std::make_unique<TRVControlItemInfo>(RVData);
  }
  int GetWidth(TRVStyle* RVStyle) const override;
  int GetHeight(TRVStyle* RVStyle) const override;
  int GetImageWidth(TRVStyle* RVStyle) const override;
  int GetImageHeight(TRVStyle* RVStyle) const override;
  int GetMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas* Canvas, TCustomRVData* RVData) override;
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
  bool SetExtraIntProperty(TRVExtraItemProperty Prop, int Value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty Prop, int& Value) const override;
  void OnDocWidthChange(int DocWidth, TRVDrawLineInfo& dli, bool Printing, gdi::Canvas& Canvas,
                        TCustomRVData* RVData, const TRVScreenAndDevice* sad, int& HShift, int& Desc, bool NoCaching,
                        bool Reformatting, bool UseFormatCanvas) override;
  void Paint(int X, int Y, gdi::Canvas& Canvas, TRVItemDrawStates State, TRVDrawLineInfo& dli,
             TCustomRVData* RVData, bool ForMetafile) override;
  bool PrintToBitmap(graphics::Bitmap& Bkgnd, bool Preview, TCustomRVData* RVData, int DItemNo, int Part,
                     TRVColorMode ColorMode) override;
  bool CanSplitBetweenPages(TRVStyle*) const override { return FMinHeightOnPage != 0; }
};

// The slice of a picture one page shows (screen pixels).
class TRVImagePrintPart : public TRVMultiDrawItemPart {
 public:
  using TRVMultiDrawItemPart::TRVMultiDrawItemPart;
  int ImgTop = 0, ImgHeight = 0;
  int GetSoftPageBreakInfo() override { return ImgTop; }
  int GetImageHeight() override { return ImgHeight; }
};

// The draw item of a picture or control that may be split between pages.
class TRVMultiImagePrintInfo : public TRVMultiDrawItemInfo {
 public:
  TRVMultiImagePrintInfo(TRVRectItemInfo* AItem, TCustomRVData* RVData) : FItem(AItem), FRVData(RVData) {}
  TRVRectItemInfo* FItem;
  TCustomRVData* FRVData;
  bool InitSplit(const TRVScreenAndDevice& sad, bool IgnorePageBreaks) override;
  bool CanSplitFirst(int Y, const TRVScreenAndDevice& sad, bool FirstOnPage, bool PageHasFootnotes,
                     bool FootnotesChangeHeight, bool IgnorePageBreaks) override;
  bool SplitAt(int Y, const TRVScreenAndDevice& sad, bool FirstOnPage, std::vector<TCustomRVData*>* FootnoteRVDataList,
               int& MaxHeight, bool FootnotesChangeHeight, bool IgnorePageBreaks) override;

 private:
  int B2() const;
  int ImageHeight() const;
};

// The built-in rectangle kinds (picture, hot picture, bullet, hotspot,
// control) by StyleNo; nullptr for other numbers.
std::unique_ptr<TCustomRVItemInfo> CreateRectItem(int StyleNo, TCustomRVData* RVData);

}  // namespace richtext
