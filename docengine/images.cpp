// Image drawing calls, the image resources (each distinct picture stored
// once, recognised by a digest of its data) and the image services of
// concrete engines.
#include <algorithm>
#include <cmath>

#include "docengine/bitmap_ops.h"
#include "docengine/document_engine.h"
#include "docengine/md5.h"
#include "docengine/settings.h"
#include "docengine/utils.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"
#include "platform/graphics/quantize.h"
#include "platform/rtl/fast_hash.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"

namespace docengine {

namespace {

int Round(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9))); }

struct Fitted {
  double width, height, dx, dy;
};

// The size of a w x h picture placed into an rw x rh rectangle.
Fitted Fit(const TgtImageSettings& s, double w, double h, double rw, double rh) {
  double width = w, height = h;
  if (s.Stretch() || (s.KeepAspectRatio() && (w > rw || h > rh))) {
    if (s.KeepAspectRatio() && w > 0 && h > 0) {
      const double q = w / h;
      if (w > h) {
        if (rh < rw / q) {
          height = rh;
          width = rh * q;
        } else {
          width = rw;
          height = rw / q;
        }
      } else if (rw < rh * q) {
        width = rw;
        height = rw / q;
      } else {
        height = rh;
        width = rh * q;
      }
    } else {
      width = rw;
      height = rh;
    }
  } else if (w > rw || h > rh) {
    width = rw;
    height = rh;
  }
  width = std::round(width);
  height = std::round(height);
  Fitted f{width, height, 0, 0};
  if (s.Center()) {
    f.dx = (rw - width) / 2;
    f.dy = (rh - height) / 2;
  }
  return f;
}

std::unique_ptr<graphics::Bitmap> LoadBitmap(rtl::Stream& stream) {
  stream.SetPosition(0);
  auto bitmap = std::make_unique<graphics::Bitmap>();
  bitmap->LoadFromStream(stream);
  return bitmap;
}

// Drawn at its own size over the whole target with a plain copy, a picture
// gives the target its colours: copied row by row instead of through a
// canvas. False (target untouched) for pictures that blend or leave a
// colour out.
bool CopyOneToOne(const graphics::Graphic& picture, graphics::Bitmap& target) {
  const graphics::Bitmap* pixels = dynamic_cast<const graphics::Bitmap*>(&picture);
  graphics::Bitmap decoded;
  if (const auto* jpeg = dynamic_cast<const graphics::JpegImage*>(&picture)) {
    pixels = &jpeg->Bitmap();
  } else if (dynamic_cast<const graphics::PngImage*>(&picture) && !picture.Transparent()) {
    decoded.Assign(picture);
    pixels = &decoded;
  }
  if (!pixels || pixels->Width() != target.Width() || pixels->Height() != target.Height() ||
      !DrawsAsPlainCopy(*pixels))
    return false;
  CopyColours(*pixels, target);
  return true;
}

}  // namespace

// --- resources -----------------------------------------------------------------------------------

namespace {

// The digest that recognises a picture drawn again: of the bytes it would be
// saved as, except where saving is costly (a PNG is compressed anew, a
// bitmap copied whole): there of its pixels and what else drawing reads.
rtl::FastDigest PictureDigest(const graphics::Graphic& picture) {
  if (const auto* jpeg = dynamic_cast<const graphics::JpegImage*>(&picture)) return rtl::FastDigestOf(jpeg->Data());
  rtl::FastHash hash;
  if (const auto* png = dynamic_cast<const graphics::PngImage*>(&picture)) {
    hash.Update("png");
    hash.UpdateNumber(png->Width());
    hash.UpdateNumber(png->Height());
    hash.UpdateNumber(png->HasAlpha());
    if (png->Empty()) return hash.Digest();
    const size_t w = static_cast<size_t>(png->Width()), h = static_cast<size_t>(png->Height());
    hash.Update(png->Scanline(0), w * 3 * h);
    if (png->HasAlpha()) hash.Update(png->AlphaScanline(0), w * h);
    return hash.Digest();
  }
  if (const auto* bitmap = dynamic_cast<const graphics::Bitmap*>(&picture)) {
    hash.Update("bmp");
    for (int64_t v : {int64_t{bitmap->Width()}, int64_t{bitmap->Height()}, int64_t{bitmap->PixelFormat()},
                      int64_t{bitmap->XPelsPerMeter()}, int64_t{bitmap->YPelsPerMeter()},
                      int64_t{bitmap->Transparent()}, int64_t{bitmap->TransparentMode()},
                      int64_t{bitmap->TransparentColor()}, int64_t{bitmap->AlphaFormat()},
                      int64_t{bitmap->CopyMode()}})
      hash.UpdateNumber(v);
    hash.UpdateNumber(static_cast<int64_t>(bitmap->Palette().size()));
    for (graphics::Color c : bitmap->Palette()) hash.UpdateNumber(c);
    if (!bitmap->Empty()) hash.Update(bitmap->Bits(), size_t(bitmap->BytesPerLine()) * size_t(bitmap->Height()));
    return hash.Digest();
  }
  rtl::MemoryStream saved;
  picture.SaveToStream(saved);
  return rtl::FastDigestOf(saved.Bytes());
}

}  // namespace

bool TgtCustomDocumentEngine::AnyDigestedResource() const {
  for (size_t i = 0; i < FImageResourceList.size() && i < FImageResourceHashList.size(); ++i) {
    const TgtImageResource& r = FImageResourceList[i];
    const TgtHashValue* h = FImageResourceHashList[i];
    if (r.DigestPending || (h && h->FHashValue != rtl::FastDigest{})) return true;
  }
  return false;
}

void TgtCustomDocumentEngine::SettleDigests() {
  for (size_t i = 0; i < FImageResourceList.size() && i < FImageResourceHashList.size(); ++i) {
    TgtImageResource& r = FImageResourceList[i];
    if (!r.DigestPending || !FImageResourceHashList[i]) continue;
    if (r.Picture) {
      FImageResourceHashList[i]->FHashValue = PictureDigest(*r.Picture);
    } else if (r.Stream) {
      const int64_t position = r.Stream->Position();
      FImageResourceHashList[i]->FHashValue = rtl::FastDigestOf(*r.Stream);
      r.Stream->SetPosition(position);
    }
    r.DigestPending = false;
  }
}

int TgtCustomDocumentEngine::FindDigest(const std::array<uint8_t, 16>& digest, bool includeReleased) const {
  for (size_t i = 0; i < FImageResourceHashList.size(); ++i) {
    const TgtHashValue* entry = FImageResourceHashList[i];
    if (!entry || entry->FHashValue != digest) continue;
    if (i < FImageResourceList.size() && FImageResourceList[i].Released && !includeReleased) continue;
    return static_cast<int>(i);
  }
  return -1;
}

int TgtCustomDocumentEngine::FindImageByHash(rtl::Stream& stream, TgtHashValue& hashValue) {
  if (!FCapabilities.Has(ckImageReusable) || !FPreferences->UseImagesAsResources()) return -1;
  SettleDigests();
  // A fast digest in place of MD5: it never leaves the engine, and hashing
  // must not cost more than drawing.
  hashValue.FHashValue = rtl::FastDigestOf(stream);
  return FindDigest(hashValue.FHashValue, false);
}

int TgtCustomDocumentEngine::MarkResourceReused(int index) {
  TgtHashValue* entry = FImageResourceHashList[static_cast<size_t>(index)];
  entry->FEqual = true;
  entry->FObjectnumber = rtl::IntToStr(index) + u"0";
  return index;
}

int TgtCustomDocumentEngine::AddGraphicResource(std::unique_ptr<graphics::Graphic> picture) {
  FHashValueList.push_back(std::make_unique<TgtHashValue>());
  TgtHashValue* hash = FHashValueList.back().get();
  int found = -1;
  bool pending = false;
  if (FCapabilities.Has(ckImageReusable) && FPreferences->UseImagesAsResources()) {
    if (!AnyDigestedResource()) {
      // Nothing to compare with yet: a document of one picture never hashes.
      pending = true;
    } else {
      SettleDigests();
      hash->FHashValue = PictureDigest(*picture);
      found = FindDigest(hash->FHashValue, true);
    }
  }
  if (found >= 0) {
    TgtImageResource& existing = FImageResourceList[static_cast<size_t>(found)];
    if (existing.Released) {
      // Drawn again after its data went: this copy takes its place.
      existing.Picture = std::move(picture);
      existing.Released = false;
    }
    return MarkResourceReused(found);
  }
  TgtImageResource resource;
  resource.Width = picture->Width();
  resource.Height = picture->Height();
  resource.Picture = std::move(picture);
  resource.DigestPending = pending;
  FImageResourceList.push_back(std::move(resource));
  FImageResourceHashList.push_back(hash);
  return static_cast<int>(FImageResourceList.size()) - 1;
}

int TgtCustomDocumentEngine::AddStreamResource(rtl::Stream* stream, std::unique_ptr<rtl::Stream> owned) {
  if (owned) stream = owned.get();
  if (!stream) return -1;
  FHashValueList.push_back(std::make_unique<TgtHashValue>());
  TgtHashValue* hash = FHashValueList.back().get();
  int found = -1;
  bool pending = false;
  if (FCapabilities.Has(ckImageReusable) && FPreferences->UseImagesAsResources()) {
    // A borrowed stream is read now: later its caller may have let it go.
    if (owned && !AnyDigestedResource()) {
      pending = true;
    } else {
      SettleDigests();
      hash->FHashValue = rtl::FastDigestOf(*stream);
      found = FindDigest(hash->FHashValue, true);
    }
  }
  if (found >= 0) {
    TgtImageResource& existing = FImageResourceList[static_cast<size_t>(found)];
    if (existing.Released) {
      existing.Stream = stream;
      existing.OwnedStream = std::move(owned);
      existing.Released = false;
    }
    return MarkResourceReused(found);
  }
  TgtImageResource resource;
  resource.Stream = stream;
  resource.OwnedStream = std::move(owned);
  resource.DigestPending = pending;
  FImageResourceList.push_back(std::move(resource));
  FImageResourceHashList.push_back(hash);
  return static_cast<int>(FImageResourceList.size()) - 1;
}

void TgtCustomDocumentEngine::MarkAppendedReleasable(size_t countBefore, int index) {
  if (index < 0 || FImageResourceList.size() <= countBefore || static_cast<size_t>(index) != FImageResourceList.size() - 1)
    return;
  FImageResourceList.back().Releasable = true;
}

void TgtCustomDocumentEngine::KeepStreamResourceSize(size_t countBefore, int index, int width, int height) {
  if (index < 0 || FImageResourceList.size() <= countBefore ||
      static_cast<size_t>(index) != FImageResourceList.size() - 1)
    return;
  MarkAppendedReleasable(countBefore, index);
  FImageResourceList.back().Width = width;
  FImageResourceList.back().Height = height;
}

void TgtCustomDocumentEngine::ReleaseFinishedResources() {
  if (!FPreferences->ProcessAfterEachPage()) return;
  std::vector<bool> drawn(FImageResourceList.size(), false);
  for (const BandItem* band : {FHeaderItem.get(), FFooterItem.get(), FWatermarkItem.get(), FStampItem.get()}) {
    if (!band) continue;
    for (const TgtDocumentItem* item : band->FDocumentItems)
      if (const auto* image = dynamic_cast<const TgtImageItem*>(item);
          image && image->FIndexNo >= 0 && static_cast<size_t>(image->FIndexNo) < drawn.size())
        drawn[static_cast<size_t>(image->FIndexNo)] = true;
  }
  for (size_t i = 0; i < FImageResourceList.size(); ++i) {
    TgtImageResource& r = FImageResourceList[i];
    if (!r.Releasable || r.Released || drawn[i]) continue;
    if (r.DigestPending) SettleDigests();  // a later picture may still match it
    if (r.Picture) {
      r.Width = r.Picture->Width();
      r.Height = r.Picture->Height();
    }
    r.Picture.reset();
    r.Stream = nullptr;
    r.OwnedStream.reset();
    r.Released = true;
  }
}

int TgtCustomDocumentEngine::AddUnhashedResource(std::unique_ptr<graphics::Graphic> picture) {
  TgtImageResource resource;
  resource.Picture = std::move(picture);
  FImageResourceList.push_back(std::move(resource));
  FHashValueList.push_back(std::make_unique<TgtHashValue>());
  FImageResourceHashList.push_back(FHashValueList.back().get());
  return static_cast<int>(FImageResourceList.size()) - 1;
}

int TgtCustomDocumentEngine::RegisterImageResource(const graphics::Graphic& graphic, bool useImagesAsResources) {
  if (!FIsDocumentStarted || !FCapabilities.Has(ckImage)) return -1;
  FPreferences->SetUseImagesAsResources(useImagesAsResources);
  std::unique_ptr<graphics::Graphic> copy;
  try {
    copy = graphic.NewSame();
    copy->Assign(graphic);
  } catch (const rtl::Exception&) {
    copy.reset();
    ReportError<EUnsupportedGraphics>();
    return -1;
  }
  return AddGraphicResource(std::move(copy));
}

int TgtCustomDocumentEngine::AddImageAsResource(const graphics::Graphic& graphic) {
  return RegisterImageResource(graphic, true);
}

// --- image items ---------------------------------------------------------------------------------

void TgtCustomDocumentEngine::AddImageItem(const TgtRect& rect, int index) {
  const TgtImageResource* resource = GetImageResource(index);
  if (!resource) return;
  TgtRect r{rect.Left + FBandRect.Left, rect.Top + FBandRect.Top, rect.Right + FBandRect.Left,
            rect.Bottom + FBandRect.Top};
  // A picture passed in stays registered even when its item is refused.
  if (!IsPointInBand(r.Left, r.Top)) return;
  auto item = std::make_unique<TgtImageItem>();
  item->FDisplayRect = r;
  item->FX = r.Left;
  item->FY = r.Top;
  item->SetSettings(*FImageSettings);
  const TgtImageSettings& s = *FImageSettings;
  double w = 0, h = 0;
  if (resource->Released) {
    w = resource->Width;
    h = resource->Height;
  } else if (resource->Picture) {
    w = resource->Picture->Width();
    h = resource->Picture->Height();
  } else if (resource->Stream) {
    // An encoded JPEG: its header gives the size, nothing is decoded.
    try {
      graphics::JpegImage jpeg;
      resource->Stream->SetPosition(0);
      jpeg.LoadFromStream(*resource->Stream);
      w = jpeg.Width();
      h = jpeg.Height();
    } catch (const rtl::Exception&) {
    }
  }
  const double rw = r.Right - r.Left, rh = r.Bottom - r.Top;
  if (s.AutoSize()) {
    // SourceDPI -1 (and an unset 0) keep the picture's pixels.
    const double scale = s.SourceDPI() > 0 ? s.SourceDPI() / static_cast<double>(ScreenDpi()) : 1;
    item->FWidth = w / scale;
    item->FHeight = h / scale;
    item->FDisplayRect = TgtRect{item->FX, item->FY, item->FX + item->FWidth, item->FY + item->FHeight};
  } else {
    const Fitted f = Fit(s, w, h, rw, rh);
    item->FWidth = f.width;
    item->FHeight = f.height;
    item->FX += f.dx;
    item->FY += f.dy;
  }
  if (s.IsFrame()) {
    item->SetFrame(*FFrame);
    item->SetPen(FPen);
  }
  // A bitmap resource keeps its own canvas brush (the default one); other
  // pictures take the engine's.
  if (dynamic_cast<const graphics::Bitmap*>(resource->Picture.get())) {
    item->SetBrush(graphics::Brush());
  } else {
    item->SetBrush(FBrush);
  }
  item->FIndexNo = index;
  AddDocumentItem(std::move(item));
}

void TgtCustomDocumentEngine::DrawImage(double x, double y, const graphics::Graphic& graphic) {
  if (!ImageGate()) return;
  const double x0 = ToNativeX(x), y0 = ToNativeY(y);
  const size_t before = FImageResourceList.size();
  const int index = RegisterImageResource(graphic, FPreferences->UseImagesAsResources());
  if (index < 0) return;
  MarkAppendedReleasable(before, index);
  const double s = ScreenDpi();
  const double xres = FInputXRes > 0 ? FInputXRes : s, yres = FInputYRes > 0 ? FInputYRes : s;
  AddImageItem(TgtRect{x0, y0, x0 + graphic.Width() * s / xres, y0 + graphic.Height() * s / yres}, index);
}

void TgtCustomDocumentEngine::DrawImage(const TgtRect& imageRect, const graphics::Graphic& graphic) {
  if (!ImageGate()) return;
  const size_t before = FImageResourceList.size();
  const int index = RegisterImageResource(graphic, FPreferences->UseImagesAsResources());
  if (index < 0) return;
  MarkAppendedReleasable(before, index);
  AddImageItem(ToNativeRect(imageRect), index);
}

void TgtCustomDocumentEngine::DrawImage(const TgtRect& imageRect, int index) {
  if (ImageGate()) AddImageItem(ToNativeRect(imageRect), index);
}

void TgtCustomDocumentEngine::DrawJPEGDirect(const TgtRect& rect, int imagePixelWidth, int imagePixelHeight,
                                             rtl::Stream& stream) {
  if (!ImageGate()) return;
  const TgtRect r = ToNativeRect(rect);
  auto item = std::make_unique<TgtImageStream>(r.Left, r.Top, r.Right, r.Bottom);
  stream.SetPosition(0);
  const size_t before = FImageResourceList.size();
  item->FIndexNo = AddStreamResource(&stream);
  KeepStreamResourceSize(before, item->FIndexNo, imagePixelWidth, imagePixelHeight);
  stream.SetPosition(0);
  item->Stream().WriteBytes(stream.ReadAll());
  item->FImageWidth = imagePixelWidth;
  item->FImageHeight = imagePixelHeight;
  item->SetSettings(*FImageSettings);
  AddDocumentItem(std::move(item));
}

void TgtCustomDocumentEngine::DrawJPEGDirect(const TgtRect& imageRect, const graphics::Graphic& graphic) {
  if (!ImageGate()) return;
  auto saved = std::make_unique<rtl::MemoryStream>();
  graphic.SaveToStream(*saved);
  const TgtRect r = ToNativeRect(imageRect);
  auto item = std::make_unique<TgtImageStream>(r.Left, r.Top, r.Right, r.Bottom);
  item->Stream().WriteBytes(saved->Bytes());
  // The resource outlives the item (it is freed with its page), so it keeps
  // its own copy of the bytes.
  const size_t before = FImageResourceList.size();
  item->FIndexNo = AddStreamResource(nullptr, std::move(saved));
  KeepStreamResourceSize(before, item->FIndexNo, graphic.Width(), graphic.Height());
  item->FImageWidth = graphic.Width();
  item->FImageHeight = graphic.Height();
  item->SetSettings(*FImageSettings);
  AddDocumentItem(std::move(item));
}

void TgtCustomDocumentEngine::EncodeImagewithImageMask(int x, int y, rtl::Stream& sourceImage,
                                                       rtl::Stream& maskImage) {
  if (!FIsDocumentStarted) return;
  std::unique_ptr<graphics::Bitmap> picture = LoadBitmap(sourceImage);
  std::unique_ptr<graphics::Bitmap> mask = LoadBitmap(maskImage);
  std::unique_ptr<graphics::Bitmap> mono = MonoMask(*mask, mask->Width(), mask->Height());

  auto pictureItem = std::make_unique<TgtImageItem>(x, y, x + picture->Width(), y + picture->Height());
  auto maskItem = std::make_unique<TgtImageItem>(x, y, x + mono->Width(), y + mono->Height());
  picture->SetCopyMode(graphics::cmSrcInvert);
  mono->SetCopyMode(graphics::cmSrcAnd);
  pictureItem->FIndexNo = AddUnhashedResource(std::move(picture));
  maskItem->FIndexNo = AddUnhashedResource(std::move(mono));
  AddDocumentItem(std::move(pictureItem));
  AddDocumentItem(std::move(maskItem));
}

void TgtCustomDocumentEngine::EncodeImagewithImageMask(const TgtRect& imageRect, rtl::Stream& sourceImage,
                                                       rtl::Stream& maskImage) {
  if (!FIsDocumentStarted) return;
  std::unique_ptr<graphics::Bitmap> picture = LoadBitmap(sourceImage);
  std::unique_ptr<graphics::Bitmap> mask = LoadBitmap(maskImage);
  TgtRect r = ToNativeRect(imageRect);
  r.Left += FBandRect.Left;
  r.Right += FBandRect.Left;
  r.Top += FBandRect.Top;
  r.Bottom += FBandRect.Top;

  auto pictureItem = std::make_unique<TgtImageItem>();
  pictureItem->FDisplayRect = r;
  pictureItem->SetSettings(*FImageSettings);
  const Fitted f = Fit(*FImageSettings, picture->Width(), picture->Height(), r.Right - r.Left, r.Bottom - r.Top);
  pictureItem->FX = r.Left + f.dx;
  pictureItem->FY = r.Top + f.dy;
  pictureItem->FWidth = f.width;
  pictureItem->FHeight = f.height;

  auto maskItem = std::make_unique<TgtImageItem>();
  maskItem->FDisplayRect = r;
  maskItem->FX = pictureItem->FX;
  maskItem->FY = pictureItem->FY;
  maskItem->FWidth = f.width;
  maskItem->FHeight = f.height;
  maskItem->SetSettings(*FImageSettings);
  std::unique_ptr<graphics::Bitmap> mono = MonoMask(*mask, Round(f.width), Round(f.height));

  picture->SetCopyMode(graphics::cmSrcInvert);
  mono->SetCopyMode(graphics::cmSrcAnd);
  pictureItem->FIndexNo = AddUnhashedResource(std::move(picture));
  maskItem->FIndexNo = AddUnhashedResource(std::move(mono));
  AddDocumentItem(std::move(pictureItem));
  AddDocumentItem(std::move(maskItem));
}

// --- services ----------------------------------------------------------------------------------

std::unique_ptr<graphics::Bitmap> TgtCustomDocumentEngine::GetImageItemBitmap(const TgtImageItem& item) {
  const TgtImageResource* resource = GetImageResource(item.FIndexNo);
  if (!resource || !resource->Picture) return nullptr;
  const graphics::Graphic& picture = *resource->Picture;
  const TgtImageSettings& s = item.Settings();
  const int w = picture.Width(), h = picture.Height();
  const int iw = Round(item.FWidth), ih = Round(item.FHeight);
  // 8 bits means a palette of the picture's own colours: the picture is
  // drawn in full colour and its palette made from what was drawn.
  const bool paletted = s.ImagePixelFormat() == graphics::pf8bit;
  auto bitmap = std::make_unique<graphics::Bitmap>(w, h, paletted ? graphics::pf24bit : s.ImagePixelFormat());
  const graphics::Color fill = item.FBrush.GetColor();
  bitmap->Fill(fill);
  uint32_t copyMode = graphics::cmSrcCopy;
  if (s.Transparent()) {
    copyMode = graphics::cmSrcAnd;
    bitmap->SetTransparentColor(fill);
    bitmap->SetTransparentMode(graphics::tmFixed);
    bitmap->SetTransparent(true);
  }
  auto resize = [&](int width, int height, bool refill) {
    bitmap->SetSize(std::max(width, 0), std::max(height, 0));
    if (refill) bitmap->Fill(fill);
  };
  const TgtRect& d = item.FDisplayRect;
  const double dw = d.Right - d.Left, dh = d.Bottom - d.Top;
  int px = 0, py = 0;
  bool stretch = false;
  int stretchWidth = 0, stretchHeight = 0;
  const bool frame = FCapabilities.Has(ckImageFrame);
  if (!s.AutoSize() && !s.Stretch()) {
    const int cx = Round((item.FWidth - w) / 2.0), cy = Round((item.FHeight - h) / 2.0);
    if (!s.Center()) {
      if (frame) {
        resize(dw < w ? iw : w, dh < h ? ih : h, false);
      } else {
        resize(iw, ih, true);
      }
    } else if (frame) {
      if (dw > w && dh > h) {
        // drawn at (0, 0)
      } else if (dw < w && dh < h) {
        resize(iw, ih, false);
        px = cx;
        py = cy;
      } else if (dh >= h) {
        resize(iw, h, false);
        px = cx;
      } else {
        resize(w, ih, false);
        py = cy;
      }
    } else {
      resize(iw, ih, true);
      px = cx;
      py = cy;
    }
  } else if (!(s.Stretch() && !s.AutoSize() && FCapabilities.Has(ckImageStretch))) {
    resize(iw, ih, false);
    stretch = true;
    stretchWidth = bitmap->Width();
    stretchHeight = bitmap->Height();
  } else {
    stretch = StretchIntoPage(item, stretchWidth, stretchHeight);
  }
  // A JPEG is decoded for this drawing only: the resource would otherwise
  // keep its pixels, and every page's picture would stay decoded until the
  // document ends.
  std::unique_ptr<graphics::Graphic> transient;
  if (dynamic_cast<const graphics::JpegImage*>(&picture)) transient = picture.Clone();
  const graphics::Graphic& source = transient ? *transient : picture;
  const bool oneToOne = !stretch && px == 0 && py == 0 && copyMode == graphics::cmSrcCopy &&
                        bitmap->Width() == w && bitmap->Height() == h;
  if (paletted && oneToOne) {
    // A picture that already has its palette (an 8-bit bitmap drawn as it
    // is) keeps it.
    const auto* indexed = dynamic_cast<const graphics::Bitmap*>(&source);
    if (indexed && indexed->PixelFormat() == graphics::pf8bit && DrawsAsPlainCopy(*indexed)) {
      auto copy = std::make_unique<graphics::Bitmap>(*indexed);
      copy->SetCopyMode(graphics::cmSrcCopy);
      return copy;
    }
  }
  if (!oneToOne || !CopyOneToOne(source, *bitmap)) {
    std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(*bitmap);
    canvas->SetCopyMode(copyMode);
    if (stretch) {
      canvas->StretchDraw(gdi::Rect{0, 0, stretchWidth, stretchHeight}, source);
    } else {
      canvas->Draw(px, py, source);
    }
  }
  if (!paletted) return bitmap;
  auto quantized = std::make_unique<graphics::Bitmap>(graphics::QuantizedColours(*bitmap));
  quantized->SetTransparentColor(bitmap->TransparentMode() == graphics::tmFixed ? bitmap->TransparentColor()
                                                                                : graphics::clDefault);
  quantized->SetTransparent(bitmap->Transparent());
  return quantized;
}

std::unique_ptr<rtl::MemoryStream> TgtCustomDocumentEngine::EncodeBitmapAsImage(const graphics::Bitmap& bitmap,
                                                                                TgtOutputImageFormat format,
                                                                                int quality) {
  (void)format;  // always JPEG
  auto out = std::make_unique<rtl::MemoryStream>(EncodeJpegImageData(bitmap, quality));
  out->SetPosition(0);
  return out;
}

}  // namespace docengine
