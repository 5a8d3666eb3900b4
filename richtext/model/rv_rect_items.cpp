#include "richtext/model/rv_rect_items.h"

#include <algorithm>

#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "platform/rtl/numbers.h"
#include "richtext/format/background.h"
#include "richtext/format/draw_items.h"
#include "richtext/format/formatted_data.h"
#include "richtext/format/graphic_interface.h"
#include "richtext/import/graphic_handler.h"
#include "richtext/import/shared_funcs.h"
#include "richtext/model/rv_data.h"

namespace richtext {
namespace {

TRVStyle* SheetOf(TCustomRVData* RVData) { return RVData ? RVData->GetRVStyle() : nullptr; }
int Px(const TRVStyle* s, int v) { return s ? s->GetAsPixels(v) : v; }
graphics::Color Rgb(TColor c) { return graphics::ColorToRGB(static_cast<graphics::Color>(c)); }

void HiddenMark(gdi::Canvas& Canvas, TRVStyle& s, int X, int W, int Y) {
  DrawStyledHorizontalLine(Canvas, s.TextStyles().ItemOrInvalid(0).Color, 6, 1, X, X + W, Y, 3, s.GraphicInterface());
}

}  // namespace

// ------------------------------------------------------------------ rectangles

bool TRVRectItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  if (Prop == rvbpFloating) return VAlign == rvvaLeft || VAlign == rvvaRight;
  return TRVSimpleRectItemInfo::GetBoolValue(Prop);
}

void TRVRectItemInfo::Assign(const TCustomRVItemInfo& Source) {
  if (auto* s = dynamic_cast<const TRVRectItemInfo*>(&Source)) {
    FMinHeightOnPage = s->FMinHeightOnPage;
    VAlign = s->VAlign;
    VShift = s->VShift;
    VShiftAbs = s->VShiftAbs;
    Spacing = s->Spacing;
    BorderWidth = s->BorderWidth;
    BorderColor = s->BorderColor;
    BackgroundColor = s->BackgroundColor;
    OuterVSpacing = s->OuterVSpacing;
    OuterHSpacing = s->OuterHSpacing;
  }
  TRVSimpleRectItemInfo::Assign(Source);
}

void TRVRectItemInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle& s, bool) {
  Spacing = s.GetAsDifferentUnits(Spacing, NewUnits);
  BorderWidth = s.GetAsDifferentUnits(BorderWidth, NewUnits);
  OuterHSpacing = s.GetAsDifferentUnits(OuterHSpacing, NewUnits);
  OuterVSpacing = s.GetAsDifferentUnits(OuterVSpacing, NewUnits);
  if (VShiftAbs) VShift = s.GetAsDifferentUnits(VShift, NewUnits);
}

bool TRVRectItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int Value) {
  switch (Prop) {
    case rvepVShift: VShift = Value; return true;
    case rvepVShiftAbs: VShiftAbs = Value != 0; return true;
    case rvepSpacing: Spacing = std::max(0, Value); return true;
    case rvepBorderWidth: BorderWidth = std::max(0, Value); return true;
    case rvepColor: BackgroundColor = static_cast<TColor>(Value); return true;
    case rvepBorderColor: BorderColor = static_cast<TColor>(Value); return true;
    case rvepOuterHSpacing: OuterHSpacing = std::max(0, Value); return true;
    case rvepOuterVSpacing: OuterVSpacing = std::max(0, Value); return true;
    case rvepVAlign:
      if (Value < rvvaBaseline || Value > rvvaRight) return false;
      VAlign = static_cast<TRVVAlign>(Value);
      return true;
    default: return TRVSimpleRectItemInfo::SetExtraIntProperty(Prop, Value);
  }
}

bool TRVRectItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int& Value) const {
  switch (Prop) {
    case rvepVShift: Value = VShift; return true;
    case rvepVShiftAbs: Value = VShiftAbs; return true;
    case rvepSpacing: Value = Spacing; return true;
    case rvepBorderWidth: Value = BorderWidth; return true;
    case rvepColor: Value = static_cast<int>(BackgroundColor); return true;
    case rvepBorderColor: Value = static_cast<int>(BorderColor); return true;
    case rvepOuterHSpacing: Value = OuterHSpacing; return true;
    case rvepOuterVSpacing: Value = OuterVSpacing; return true;
    case rvepVAlign: Value = VAlign; return true;
    default: return TRVSimpleRectItemInfo::GetExtraIntProperty(Prop, Value);
  }
}

void TRVRectItemInfo::Paint(int X, int Y, gdi::Canvas& Canvas, TRVItemDrawStates State, TRVDrawLineInfo& dli,
                            TCustomRVData* RVData, bool) {
  TRVStyle* s = SheetOf(RVData);
  if (!s) return;
  TRVGraphicInterface& gi = s->GraphicInterface();
  const int w = dli.GetObjectWidth(), h = dli.GetObjectHeight();
  const int hsp = s->GetAsPixels(OuterHSpacing), vsp = s->GetAsPixels(OuterVSpacing);
  TColor fill = BackgroundColor;
  int grow = 0;
  if (State & rvidsSelected) {
    const TColor sel = (State & rvidsControlFocused) ? s->SelColor : s->InactiveSelColor;
    if (sel != clNone) {
      fill = sel;
      grow = 1;
    }
  }
  if (fill != clNone) {
    Canvas.Brush().SetStyle(graphics::bsSolid);
    Canvas.Brush().SetColor(Rgb(fill));
    gi.FillRect(Canvas, gdi::Rect{X + hsp - grow, Y + vsp - grow, X + w - hsp + grow, Y + h - vsp + grow});
  }
  if (BorderWidth > 0 && BorderColor != clNone) {
    Canvas.Pen().SetWidth(s->GetAsPixels(BorderWidth));
    Canvas.Pen().SetColor(Rgb(BorderColor));
    Canvas.Pen().SetStyle(graphics::psInsideFrame);
    Canvas.Brush().SetStyle(graphics::bsClear);
    gi.Rectangle(Canvas, X + hsp, Y + vsp, X + w - hsp, Y + h - vsp);
    Canvas.Pen().SetStyle(graphics::psSolid);
  }
  if ((State & rvidsCurrent) && s->CurrentItemColor != clNone) {
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(Rgb(s->CurrentItemColor));
    Canvas.Pen().SetStyle(graphics::psSolid);
    Canvas.Brush().SetStyle(graphics::bsClear);
    gi.Rectangle(Canvas, X - 1, Y - 1, X + w + 1, Y + h + 1);
  }
  if (Hidden) HiddenMark(Canvas, *s, X, w, Y + h + 1);
}

std::unique_ptr<TRVDrawLineInfo> TRVRectItemInfo::CreatePrintingDrawItem(TCustomRVData* RVData,
                                                                         const TRVScreenAndDevice& sad) {
  TRVStyle* s = SheetOf(RVData);
  if (!CanSplitBetweenPages(s)) return nullptr;
  auto d = std::make_unique<TRVMultiImagePrintInfo>(this, RVData);
  d->Width = GetWidthEx(s, &sad);
  d->Height = GetHeightEx(s, &sad);
  return d;
}

// -------------------------------------------------------------------- pictures

TRVGraphicItemInfo::TRVGraphicItemInfo(TCustomRVData* RVData) : TRVRectItemInfo(RVData) { StyleNo = rvsnPicture; }

TRVGraphicItemInfo::TRVGraphicItemInfo(TCustomRVData* RVData, std::unique_ptr<graphics::Graphic> AImage,
                                       TRVVAlign AVAlign)
    : TRVGraphicItemInfo(RVData) {
  Image = std::move(AImage);
  VAlign = AVAlign;
}

TRVGraphicItemInfo::~TRVGraphicItemInfo() {
  if (cache_) cache_->RemoveThumbnail(this);
  if (FShared) (void)Image.release();  // not ours to free
}

int TRVGraphicItemInfo::GetImageWidth(TRVStyle* s) const {
  if (ImageWidth > 0) return Px(s, ImageWidth);
  return Image ? Image->Width() : 0;
}

int TRVGraphicItemInfo::GetImageHeight(TRVStyle* s) const {
  if (ImageHeight > 0) return Px(s, ImageHeight);
  return Image ? Image->Height() : 0;
}

int TRVGraphicItemInfo::GetImageWidthEx(TRVStyle* s, const TRVScreenAndDevice* sad) const {
  if (ImageWidth > 0) return s ? s->GetAsDevicePixelsX(ImageWidth, sad) : ImageWidth;
  const int w = Image ? Image->Width() : 0;
  return sad ? ScreenToDeviceX(w, *sad) : w;
}

int TRVGraphicItemInfo::GetImageHeightEx(TRVStyle* s, const TRVScreenAndDevice* sad) const {
  if (ImageHeight > 0) return s ? s->GetAsDevicePixelsY(ImageHeight, sad) : ImageHeight;
  const int h = Image ? Image->Height() : 0;
  return sad ? ScreenToDeviceY(h, *sad) : h;
}

int TRVGraphicItemInfo::GetWidth(TRVStyle* s) const { return GetImageWidth(s) + 2 * Px(s, GetBorderWidth()); }
int TRVGraphicItemInfo::GetHeight(TRVStyle* s) const { return GetImageHeight(s) + 2 * Px(s, GetBorderHeight()); }

int TRVGraphicItemInfo::GetWidthEx(TRVStyle* s, const TRVScreenAndDevice* sad) const {
  const int b = s ? s->GetAsDevicePixelsX(GetBorderWidth(), sad) : GetBorderWidth();
  return GetImageWidthEx(s, sad) + 2 * b;
}

int TRVGraphicItemInfo::GetHeightEx(TRVStyle* s, const TRVScreenAndDevice* sad) const {
  const int b = s ? s->GetAsDevicePixelsY(GetBorderHeight(), sad) : GetBorderHeight();
  return GetImageHeightEx(s, sad) + 2 * b;
}

int TRVGraphicItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas*, TCustomRVData* RVData) {
  return GetWidthEx(SheetOf(RVData), sad);
}

bool TRVGraphicItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpValid: return Image != nullptr;
    case rvbpDrawingChangesFont: return true;
    case rvbpResizable: return FResizable && Image && RVGraphicHandler().IsResizeable(*Image);
    case rvbpResizeHandlesOutside: return false;  // no animator
    default: return TRVRectItemInfo::GetBoolValue(Prop);
  }
}

bool TRVGraphicItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
  switch (Prop) {
    case rvbpDisplayActiveState:
    case rvbpPrintToBMPIfNoMetafiles: return true;
    case rvbpPrintToBMP: return Image && !RVGraphicHandler().IsVectorGraphic(*Image);
    default: return TRVRectItemInfo::GetBoolValueEx(Prop, RVStyle);
  }
}

bool TRVGraphicItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int Value) {
  auto* bmp = dynamic_cast<graphics::Bitmap*>(Image.get());
  switch (Prop) {
    case rvepImageWidth: ImageWidth = Value; return true;
    case rvepImageHeight: ImageHeight = Value; return true;
    case rvepMinHeightOnPage: FMinHeightOnPage = Value; return true;
    case rvepResizable: FResizable = Value != 0; return true;
    case rvepNoHTMLImageSize: NoHTMLImageSize = Value != 0; return true;
    case rvepAnimationInterval: Interval = Value; return true;
    case rvepShared: FShared = Value != 0; return true;
    case rvepTransparent:
      if (bmp) bmp->SetTransparent(Value != 0);
      return true;
    case rvepTransparentMode:
      if (bmp) bmp->SetTransparentMode(static_cast<graphics::TransparentMode>(Value != 0));
      return true;
    case rvepTransparentColor:
      if (bmp) bmp->SetTransparentColor(static_cast<graphics::Color>(Value));
      return true;
    default: return TRVRectItemInfo::SetExtraIntProperty(Prop, Value);
  }
}

bool TRVGraphicItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int& Value) const {
  auto* bmp = dynamic_cast<const graphics::Bitmap*>(Image.get());
  switch (Prop) {
    case rvepImageWidth: Value = ImageWidth; return true;
    case rvepImageHeight: Value = ImageHeight; return true;
    case rvepMinHeightOnPage: Value = FMinHeightOnPage; return true;
    case rvepResizable: Value = FResizable; return true;
    case rvepNoHTMLImageSize: Value = NoHTMLImageSize; return true;
    case rvepAnimationInterval: Value = Interval; return true;
    case rvepShared: Value = FShared; return true;
    case rvepTransparent: Value = bmp && bmp->Transparent(); return true;
    case rvepTransparentMode: Value = bmp ? int(bmp->TransparentMode()) : 0; return true;
    case rvepTransparentColor: Value = bmp ? int(bmp->TransparentColor()) : 0; return true;
    default: return TRVRectItemInfo::GetExtraIntProperty(Prop, Value);
  }
}

bool TRVGraphicItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty Prop, const std::u16string& Value) {
  if (Prop == rvespAlt) Alt = Value;
  else if (Prop == rvespImageFileName) ImageFileName = Value;
  else return TRVRectItemInfo::SetExtraStrProperty(Prop, Value);
  return true;
}

bool TRVGraphicItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty Prop, std::u16string& Value) const {
  if (Prop == rvespAlt) Value = Alt;
  else if (Prop == rvespImageFileName) Value = ImageFileName;
  else return TRVRectItemInfo::GetExtraStrProperty(Prop, Value);
  return true;
}

void TRVGraphicItemInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle& s, bool Recursive) {
  TRVRectItemInfo::ConvertToDifferentUnits(NewUnits, s, Recursive);
  if (ImageWidth > 0) ImageWidth = s.GetAsDifferentUnits(ImageWidth, NewUnits);
  if (ImageHeight > 0) ImageHeight = s.GetAsDifferentUnits(ImageHeight, NewUnits);
}

void TRVGraphicItemInfo::Assign(const TCustomRVItemInfo& Source) {
  if (auto* s = dynamic_cast<const TRVGraphicItemInfo*>(&Source)) {
    Alt = s->Alt;
    FResizable = s->FResizable;
    ImageFileName = s->ImageFileName;
    ImageWidth = s->ImageWidth;
    ImageHeight = s->ImageHeight;
    NoHTMLImageSize = s->NoHTMLImageSize;
    // The copy owns its own deep copies, so it is never shared.
    FreeThumbnail();
    Image = s->Image ? s->Image->Clone() : nullptr;
    if (Image && s->Image) Image->SetTransparent(s->Image->Transparent());
    ImageCopy = s->ImageCopy ? s->ImageCopy->Clone() : nullptr;
    FHasThumbnail = s->FHasThumbnail && ImageCopy;
  }
  TRVRectItemInfo::Assign(Source);
}

void TRVGraphicItemInfo::FreeThumbnail() {
  if (!FHasThumbnail) return;
  ImageCopy.reset();
  FHasThumbnail = false;
}

void TRVGraphicItemInfo::SetImage(std::unique_ptr<graphics::Graphic> AImage, TCustomRVData*) {
  if (FShared) (void)Image.release();
  Image = std::move(AImage);
  FShared = false;
  if (cache_) cache_->RemoveThumbnail(this);
  cache_ = nullptr;
  FreeThumbnail();
}

bool TRVGraphicItemInfo::CanSplitBetweenPages(TRVStyle* s) const {
  if (!GetBoolValueEx(rvbpPrintToBMP, s) || FMinHeightOnPage == 0 || !Image) return false;
  return ImageHeight <= 0 || Px(s, ImageHeight) == Image->Height();
}

void TRVGraphicItemInfo::DrawImage(gdi::Canvas& Canvas, TRVStyle& s, const graphics::Graphic& g, int X, int Y,
                                   int W, int H, bool Stretch) {
  TRVGraphicInterface& gi = s.GraphicInterface();
  const int state = gi.SaveCanvasState(Canvas);
  try {
    if (Stretch) {
      gi.IntersectClipRect(Canvas, X, Y, X + W, Y + H);
      gi.StretchDrawGraphic(Canvas, gdi::Rect{X, Y, X + W, Y + H}, g);
    } else {
      gi.IntersectClipRect(Canvas, X, Y, X + g.Width(), Y + g.Height());
      gi.DrawGraphic(Canvas, X, Y, g);
    }
  } catch (...) {
    // A picture that cannot draw itself leaves what was painted before.
  }
  gi.RestoreCanvasState(Canvas, state);
}

void TRVGraphicItemInfo::Paint(int X, int Y, gdi::Canvas& Canvas, TRVItemDrawStates State, TRVDrawLineInfo& dli,
                               TCustomRVData* RVData, bool ForMetafile) {
  TRVRectItemInfo::Paint(X, Y, Canvas, State, dli, RVData, ForMetafile);
  TRVStyle* s = SheetOf(RVData);
  if (!s || !Image) return;
  const int x = X + s->GetAsPixels(GetBorderWidth()), y = Y + s->GetAsPixels(GetBorderHeight());
  const int w = GetImageWidth(s), h = GetImageHeight(s);
  const bool screen = !(State & rvidsPrinting) && !ForMetafile;
  if (screen) {
    // Large pictures are drawn on the screen through a resampled copy of
    // the displayed size, made once and kept in the document's cache.
    TRVThumbnailCache* cache = RVData->GetThumbnailCache();
    if ((!cache || cache->MaxCount != 0) && ThumbnailMaker().IsAllowedFor(*Image)) {
      bool make = false;
      if (!ImageCopy) {
        make = Image->Width() != w || Image->Height() != h;
      } else if (FHasThumbnail) {
        int aw = w, ah = h;
        ThumbnailMaker().AdjustThumbnailSize(aw, ah);
        make = ImageCopy->Width() != aw || ImageCopy->Height() != ah;
      }
      if (make) {
        ImageCopy = ThumbnailMaker().MakeThumbnail(*Image, w, h);
        FHasThumbnail = ImageCopy != nullptr;
      }
    }
    if (FHasThumbnail && cache) {
      cache_ = cache;
      cache->AddThumbnail(this, [](void* owner) { static_cast<TRVGraphicItemInfo*>(owner)->FreeThumbnail(); });
    }
  }
  if (screen && ImageCopy) {
    if (auto* bmp = dynamic_cast<const graphics::Bitmap*>(ImageCopy.get())) {
      TRVGraphicInterface& gi = s->GraphicInterface();
      if (bmp->Width() == w && bmp->Height() == h) gi.DrawBitmap(Canvas, x, y, *bmp);
      else gi.StretchDrawBitmap(Canvas, gdi::Rect{x, y, x + w, y + h}, *bmp);
      return;
    }
    DrawImage(Canvas, *s, *ImageCopy, x, y, w, h, ImageWidth > 0 || ImageHeight > 0);
    return;
  }
  DrawImage(Canvas, *s, *Image, x, y, w, h, ImageWidth > 0 || ImageHeight > 0);
}

void TRVGraphicItemInfo::Print(gdi::Canvas& Canvas, int X, int Y, int, bool, bool, const TRVScreenAndDevice& sad,
                               int, TRVColorMode, TCustomRVData* RVData, TRVDrawLineInfo&, int, bool) {
  TRVStyle* s = SheetOf(RVData);
  if (!s || !Image) return;
  const int x = X + s->GetAsDevicePixelsX(GetBorderWidth(), &sad);
  const int y = Y + s->GetAsDevicePixelsY(GetBorderHeight(), &sad);
  DrawImage(Canvas, *s, *Image, x, y, GetImageWidthEx(s, &sad), GetImageHeightEx(s, &sad), true);
}

bool TRVGraphicItemInfo::PrintToBitmap(graphics::Bitmap& Bkgnd, bool Preview, TCustomRVData* RVData, int DItemNo,
                                       int Part, TRVColorMode) {
  const graphics::Graphic* g = Preview && ImageCopy && !FHasThumbnail ? ImageCopy.get() : Image.get();
  if (!g) return false;
  const int gw = g->Width(), gh = g->Height();
  if (BackgroundColor == clNone && (Bkgnd.Width() != gw || (Part < 0 && Bkgnd.Height() != gh))) {
    std::unique_ptr<graphics::Bitmap> under;
    if (RVGraphicHandler().IsTransparent(*g)) under = std::make_unique<graphics::Bitmap>(Bkgnd);
    Bkgnd.SetSize(gw, Part < 0 ? gh : Bkgnd.Height());
    if (under && !under->Empty()) {
      gdi::BitmapCanvas(Bkgnd)->StretchDraw(gdi::Rect{0, 0, Bkgnd.Width(), Bkgnd.Height()}, *under);
    } else {
      Bkgnd.Fill(graphics::clWhite);
    }
  }
  if (BackgroundColor != clNone) Bkgnd.Fill(Rgb(BackgroundColor));
  try {
    auto canvas = gdi::BitmapCanvas(Bkgnd);
    auto* fd = dynamic_cast<TCustomRVFormattedData*>(RVData);
    TRVMultiImagePrintInfo* multi = nullptr;
    if (fd && DItemNo >= 0 && DItemNo < fd->DrawItems.Count())
      multi = dynamic_cast<TRVMultiImagePrintInfo*>(fd->DrawItems[DItemNo]);
    if (multi && Part >= 0 && Part < static_cast<int>(multi->PartsList.size())) {
      auto* part = static_cast<TRVImagePrintPart*>(multi->PartsList[static_cast<size_t>(Part)].get());
      canvas->StretchDraw(gdi::Rect{0, -part->ImgTop, Bkgnd.Width(), gh - part->ImgTop}, *g);
    } else {
      canvas->StretchDraw(gdi::Rect{0, 0, Bkgnd.Width(), Bkgnd.Height()}, *g);
    }
  } catch (...) {
  }
  return true;
}

TRVHotGraphicItemInfo::TRVHotGraphicItemInfo(TCustomRVData* RVData) : TRVGraphicItemInfo(RVData) {
  StyleNo = rvsnHotPicture;
}

TRVHotGraphicItemInfo::TRVHotGraphicItemInfo(TCustomRVData* RVData, std::unique_ptr<graphics::Graphic> AImage,
                                             TRVVAlign AVAlign)
    : TRVGraphicItemInfo(RVData, std::move(AImage), AVAlign) {
  StyleNo = rvsnHotPicture;
}

bool TRVHotGraphicItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
  if (Prop == rvbpJump || Prop == rvbpAllowsFocus || Prop == rvbpXORFocus) return true;
  return TRVGraphicItemInfo::GetBoolValueEx(Prop, RVStyle);
}

// --------------------------------------------------------- bullets and hotspots

TRVBulletItemInfo::TRVBulletItemInfo(TCustomRVData* RVData) : TRVRectItemInfo(RVData) { StyleNo = rvsnBullet; }

TRVBulletItemInfo::TRVBulletItemInfo(TCustomRVData* RVData, int AImageIndex, const graphics::ImageList* AImageList,
                                     TRVVAlign AVAlign)
    : TRVBulletItemInfo(RVData) {
  ImageIndex = AImageIndex;
  ImageList = AImageList;
  VAlign = AVAlign;
}

int TRVBulletItemInfo::GetImageWidth(TRVStyle*) const { return ImageList ? ImageList->Width() : 0; }
int TRVBulletItemInfo::GetImageHeight(TRVStyle*) const { return ImageList ? ImageList->Height() : 0; }
int TRVBulletItemInfo::GetWidth(TRVStyle* s) const { return GetImageWidth(s) + 2 * Px(s, GetBorderWidth()); }
int TRVBulletItemInfo::GetHeight(TRVStyle* s) const { return GetImageHeight(s) + 2 * Px(s, GetBorderHeight()); }

int TRVBulletItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas*, TCustomRVData* RVData) {
  return GetWidthEx(SheetOf(RVData), sad);
}

bool TRVBulletItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  if (Prop == rvbpValid) return ImageList != nullptr;
  return TRVRectItemInfo::GetBoolValue(Prop);
}

bool TRVBulletItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
  if (Prop == rvbpDisplayActiveState) return true;
  return TRVRectItemInfo::GetBoolValueEx(Prop, RVStyle);
}

bool TRVBulletItemInfo::SetExtraIntPropertyEx(int Prop, int Value) {
  if (Prop == 200) {
    ImageIndex = Value;
    return true;
  }
  return TRVRectItemInfo::SetExtraIntPropertyEx(Prop, Value);
}

bool TRVBulletItemInfo::GetExtraIntPropertyEx(int Prop, int& Value) const {
  if (Prop == 200) {
    Value = ImageIndex;
    return true;
  }
  return TRVRectItemInfo::GetExtraIntPropertyEx(Prop, Value);
}

void TRVBulletItemInfo::Assign(const TCustomRVItemInfo& Source) {
  if (auto* s = dynamic_cast<const TRVBulletItemInfo*>(&Source)) {
    ImageList = s->ImageList;
    ImageIndex = s->ImageIndex;
    NoHTMLImageSize = s->NoHTMLImageSize;
    Alt = s->Alt;
  }
  TRVRectItemInfo::Assign(Source);
}

void TRVBulletItemInfo::Paint(int X, int Y, gdi::Canvas& Canvas, TRVItemDrawStates State, TRVDrawLineInfo& dli,
                              TCustomRVData* RVData, bool ForMetafile) {
  TRVRectItemInfo::Paint(X, Y, Canvas, State, dli, RVData, ForMetafile);
  TRVStyle* s = SheetOf(RVData);
  if (!s || !ImageList) return;
  TColor blend = clNone;
  if (State & rvidsSelected) blend = (State & rvidsControlFocused) ? s->SelColor : s->InactiveSelColor;
  s->GraphicInterface().DrawImageList(Canvas, *ImageList, GetCurrentImageIndex((State & rvidsHover) != 0),
                                      X + s->GetAsPixels(GetBorderWidth()), Y + s->GetAsPixels(GetBorderHeight()),
                                      static_cast<graphics::Color>(blend));
}

bool TRVBulletItemInfo::PrintToBitmap(graphics::Bitmap& Bkgnd, bool, TCustomRVData* RVData, int, int, TRVColorMode) {
  if (!ImageList) return false;
  if (BackgroundColor != clNone) Bkgnd.Fill(Rgb(BackgroundColor));
  if (TRVStyle* s = SheetOf(RVData)) {
    auto canvas = gdi::BitmapCanvas(Bkgnd);
    s->GraphicInterface().DrawImageList(*canvas, *ImageList, ImageIndex, 0, 0, static_cast<graphics::Color>(clNone));
  }
  return true;
}

TRVHotspotItemInfo::TRVHotspotItemInfo(TCustomRVData* RVData) : TRVBulletItemInfo(RVData) { StyleNo = rvsnHotspot; }

TRVHotspotItemInfo::TRVHotspotItemInfo(TCustomRVData* RVData, int AImageIndex, int AHotImageIndex,
                                       const graphics::ImageList* AImageList, TRVVAlign AVAlign)
    : TRVBulletItemInfo(RVData, AImageIndex, AImageList, AVAlign) {
  StyleNo = rvsnHotspot;
  HotImageIndex = AHotImageIndex;
}

bool TRVHotspotItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
  if (Prop == rvbpJump || Prop == rvbpAllowsFocus || Prop == rvbpXORFocus) return true;
  if (Prop == rvbpHotColdJump) return ImageIndex != HotImageIndex;
  return TRVBulletItemInfo::GetBoolValueEx(Prop, RVStyle);
}

bool TRVHotspotItemInfo::SetExtraIntPropertyEx(int Prop, int Value) {
  if (Prop == 201) {
    HotImageIndex = Value;
    return true;
  }
  return TRVBulletItemInfo::SetExtraIntPropertyEx(Prop, Value);
}

bool TRVHotspotItemInfo::GetExtraIntPropertyEx(int Prop, int& Value) const {
  if (Prop == 201) {
    Value = HotImageIndex;
    return true;
  }
  return TRVBulletItemInfo::GetExtraIntPropertyEx(Prop, Value);
}

void TRVHotspotItemInfo::Assign(const TCustomRVItemInfo& Source) {
  if (auto* s = dynamic_cast<const TRVHotspotItemInfo*>(&Source)) HotImageIndex = s->HotImageIndex;
  TRVBulletItemInfo::Assign(Source);
}

// -------------------------------------------------------------------- controls

TRVControlItemInfo::TRVControlItemInfo(TCustomRVData* RVData) : TRVRectItemInfo(RVData) { StyleNo = rvsnControl; }

TRVControlItemInfo::TRVControlItemInfo(TCustomRVData* RVData, std::unique_ptr<TRVEmbeddedControl> AControl,
                                       TRVVAlign AVAlign)
    : TRVControlItemInfo(RVData) {
  Control = std::move(AControl);
  VAlign = AVAlign;
}

TRVControlItemInfo::~TRVControlItemInfo() {
  if (FShared) (void)Control.release();
}

int TRVControlItemInfo::GetImageWidth(TRVStyle*) const { return Control ? Control->Width() : 0; }
int TRVControlItemInfo::GetImageHeight(TRVStyle*) const { return Control ? Control->Height() : 0; }
int TRVControlItemInfo::GetWidth(TRVStyle* s) const { return GetImageWidth(s) + 2 * Px(s, GetBorderWidth()); }
int TRVControlItemInfo::GetHeight(TRVStyle* s) const { return GetImageHeight(s) + 2 * Px(s, GetBorderHeight()); }

int TRVControlItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas*, TCustomRVData* RVData) {
  TRVStyle* s = SheetOf(RVData);
  const int own = PercentWidth != 0 ? 20 : GetImageWidth(s);
  const int w = sad ? ScreenToDeviceX(own, *sad) : own;
  const int b = s ? s->GetAsDevicePixelsX(GetBorderWidth(), sad) : GetBorderWidth();
  return w + 2 * b;
}

bool TRVControlItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpValid: return Control != nullptr;
    case rvbpResizable: return FResizable && PercentWidth == 0;
    case rvbpCanSaveUnicode:
    case rvbpImmediateControlOwner:
    case rvbpResizeHandlesOutside: return true;
    default: return TRVRectItemInfo::GetBoolValue(Prop);
  }
}

bool TRVControlItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
  switch (Prop) {
    case rvbpDisplayActiveState: return true;
    case rvbpAllowsFocus:
    case rvbpXORFocus: return false;  // nothing here takes the keyboard focus
    case rvbpActualPrintSize: return PercentWidth >= 1 && PercentWidth <= 100;
    default: return TRVRectItemInfo::GetBoolValueEx(Prop, RVStyle);
  }
}

bool TRVControlItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int Value) {
  switch (Prop) {
    case rvepMinHeightOnPage: FMinHeightOnPage = Value; return true;
    case rvepResizable: FResizable = Value != 0; return true;
    case rvepVisible: FVisible = Value != 0; return true;
    case rvepShared: FShared = Value != 0; return true;
    default: return TRVRectItemInfo::SetExtraIntProperty(Prop, Value);
  }
}

bool TRVControlItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int& Value) const {
  switch (Prop) {
    case rvepMinHeightOnPage: Value = FMinHeightOnPage; return true;
    case rvepResizable: Value = FResizable; return true;
    case rvepVisible: Value = FVisible; return true;
    case rvepShared: Value = FShared; return true;
    default: return TRVRectItemInfo::GetExtraIntProperty(Prop, Value);
  }
}

void TRVControlItemInfo::OnDocWidthChange(int DocWidth, TRVDrawLineInfo& dli, bool, gdi::Canvas&,
                                          TCustomRVData* RVData, const TRVScreenAndDevice* sad, int& HShift,
                                          int& Desc, bool, bool, bool) {
  TRVStyle* s = SheetOf(RVData);
  HShift = 0;
  const int b = s ? s->GetAsDevicePixelsY(GetBorderHeight(), sad) : GetBorderHeight();
  if (PercentWidth >= 1 && PercentWidth <= 100) {
    dli.Width = static_cast<int>(int64_t{DocWidth} * PercentWidth / 100);
    const int h = Control ? Control->Height() : 0;
    dli.Height = 2 * b + (sad ? ScreenToDeviceY(h, *sad) : h);
    Desc = b;
  } else {
    Desc = Px(s, GetBorderHeight());
  }
}

void TRVControlItemInfo::Paint(int X, int Y, gdi::Canvas& Canvas, TRVItemDrawStates State, TRVDrawLineInfo& dli,
                               TCustomRVData* RVData, bool ForMetafile) {
  if (FVisible) TRVRectItemInfo::Paint(X, Y, Canvas, State, dli, RVData, ForMetafile);
}

bool TRVControlItemInfo::PrintToBitmap(graphics::Bitmap& Bkgnd, bool, TCustomRVData* RVData, int DItemNo, int Part,
                                       TRVColorMode) {
  TRVStyle* s = SheetOf(RVData);
  if (!FVisible || !Control || !s) return false;
  std::unique_ptr<graphics::Bitmap> bmp = MakeControlImage(*Control, BackgroundColor, s->GraphicInterface());
  if (!bmp) return false;
  auto canvas = gdi::BitmapCanvas(Bkgnd);
  if (FMinHeightOnPage > 0) {
    int top = 0;
    auto* fd = dynamic_cast<TCustomRVFormattedData*>(RVData);
    if (fd && Part >= 0 && DItemNo >= 0 && DItemNo < fd->DrawItems.Count())
      if (auto* multi = dynamic_cast<TRVMultiImagePrintInfo*>(fd->DrawItems[DItemNo]);
          multi && Part < static_cast<int>(multi->PartsList.size()))
        top = static_cast<TRVImagePrintPart*>(multi->PartsList[static_cast<size_t>(Part)].get())->ImgTop;
    canvas->Draw(0, -top, *bmp);
  } else {
    if (Bkgnd.Width() < bmp->Width() || Bkgnd.Height() < bmp->Height()) {
      Bkgnd.SetSize(std::max(Bkgnd.Width(), bmp->Width()), std::max(Bkgnd.Height(), bmp->Height()));
      canvas = gdi::BitmapCanvas(Bkgnd);
    }
    canvas->Draw((Bkgnd.Width() - bmp->Width()) / 2, (Bkgnd.Height() - bmp->Height()) / 2, *bmp);
  }
  return true;
}

// ------------------------------------------------------ splitting between pages

int TRVMultiImagePrintInfo::B2() const {
  TRVStyle* s = SheetOf(FRVData);
  return 2 * Px(s, FItem->GetBorderHeight());
}

int TRVMultiImagePrintInfo::ImageHeight() const { return FItem->GetImageHeight(SheetOf(FRVData)); }

bool TRVMultiImagePrintInfo::InitSplit(const TRVScreenAndDevice& sad, bool) {
  PartsList.clear();
  if (FItem->FMinHeightOnPage == 0) return false;
  auto part = std::make_unique<TRVImagePrintPart>(this);
  part->ImgTop = 0;
  part->ImgHeight = ImageHeight();
  part->Height = ScreenToDeviceY(part->ImgHeight + B2(), sad);
  PartsList.push_back(std::move(part));
  return true;
}

bool TRVMultiImagePrintInfo::CanSplitFirst(int Y, const TRVScreenAndDevice& sad, bool, bool, bool, bool) {
  const int y = DeviceToScreenY(Y, sad);
  const int min = FItem->FMinHeightOnPage, h = ImageHeight();
  return y > 0 && FItem->GetBoolValueEx(rvbpPrintToBMP, SheetOf(FRVData)) && min > 0 &&
         !FItem->GetBoolValue(rvbpFloating) && y >= B2() + min && (h - y >= min || y > h + B2());
}

bool TRVMultiImagePrintInfo::SplitAt(int Y, const TRVScreenAndDevice& sad, bool, std::vector<TCustomRVData*>*, int&,
                                     bool, bool) {
  const int min = FItem->FMinHeightOnPage;
  if (min <= 0) return false;
  if (PartsList.empty()) throw EDuvoZareError(u"Internal printing error");
  auto* p = static_cast<TRVImagePrintPart*>(PartsList.back().get());
  if (min >= p->ImgHeight) return false;
  const int b2 = B2();
  const int a = DeviceToScreenY(Y, sad) - b2;
  const int rest = p->ImgHeight - a;
  if (rest < min || a < min) return false;
  p->ImgHeight = a;
  p->Height = ScreenToDeviceY(a + b2, sad);
  auto next = std::make_unique<TRVImagePrintPart>(this);
  next->ImgTop = p->ImgTop + a;
  next->ImgHeight = rest;
  next->Height = ScreenToDeviceY(rest + b2, sad);
  PartsList.push_back(std::move(next));
  return true;
}

std::unique_ptr<TCustomRVItemInfo> CreateRectItem(int StyleNo, TCustomRVData* RVData) {
  switch (StyleNo) {
    case rvsnPicture: return std::make_unique<TRVGraphicItemInfo>(RVData);
    case rvsnHotPicture: return std::make_unique<TRVHotGraphicItemInfo>(RVData);
    case rvsnBullet: return std::make_unique<TRVBulletItemInfo>(RVData);
    case rvsnHotspot: return std::make_unique<TRVHotspotItemInfo>(RVData);
    case rvsnControl: return std::make_unique<TRVControlItemInfo>(RVData);
    default: return nullptr;
  }
}

}  // namespace richtext
