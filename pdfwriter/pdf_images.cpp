// Image items of a page as image XObjects: encoding, reuse of written
// objects, masked pairs and the placement in the content stream.
#include "pdfwriter/pdf_images.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "docengine/engine_base.h"
#include "docengine/items.h"
#include "docengine/settings.h"
#include "docengine/utils.h"
#include "pdfwriter/common/compress.h"
#include "pdfwriter/common/image_xobject.h"
#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/operators.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/image_settings.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/png.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

using docengine::TgtImageItem;

TgtMaskedImagetobeEncoded::TgtMaskedImagetobeEncoded() = default;
TgtMaskedImagetobeEncoded::~TgtMaskedImagetobeEncoded() = default;

namespace {

const graphics::Graphic* ResourcePicture(const docengine::TgtImageResource* resource) {
  return resource ? resource->Picture.get() : nullptr;
}

bool IsMaskedCopyMode(uint32_t mode) { return mode == graphics::cmSrcInvert || mode == graphics::cmSrcAnd; }

// The pixel size of JPEG data as its header states it (a one-row bitmap is
// encoded two rows high, and the dictionary must match the data).
void JpegSize(const std::string& data, int& width, int& height) {
  JpegHeaderInfo info;
  if (ReadJpegHeader(data, info)) {
    width = info.Width;
    height = info.Height;
  }
}

std::unique_ptr<TgtImageItem> CopyPlacement(const TgtImageItem& item) {
  auto copy = std::make_unique<TgtImageItem>();
  copy->FX = item.FX;
  copy->FY = item.FY;
  copy->FWidth = item.FWidth;
  copy->FHeight = item.FHeight;
  copy->FDisplayRect = item.FDisplayRect;
  copy->FPlacement = item.FPlacement;
  copy->FIndexNo = item.FIndexNo;
  copy->SetSettings(item.Settings());
  copy->SetFrame(item.Frame());
  copy->SetPen(item.Pen());
  copy->SetBrush(item.Brush());
  return copy;
}

std::string Ansi(std::u16string_view text) { return rtl::WideToAnsi(text); }

// The palette indexes of an 8-bit bitmap, rows from the top, one byte a
// pixel with no row padding.
std::string IndexSamples(const graphics::Bitmap& bitmap) {
  const size_t width = static_cast<size_t>(bitmap.Width());
  std::string samples;
  samples.reserve(width * static_cast<size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) samples.append(reinterpret_cast<const char*>(bitmap.ScanLine(y)), width);
  return samples;
}

// "[/Indexed/DeviceRGB n <rrggbb...>]" of the bitmap's palette. Indexes
// beyond the palette are black in the bitmap; a reader would take the last
// entry for them, so the table is lengthened with black to cover them.
std::string IndexedColorSpace(std::vector<graphics::Color> palette, std::string_view samples) {
  uint8_t highest = 0;
  for (char v : samples) highest = std::max(highest, static_cast<uint8_t>(v));
  if (palette.size() < size_t{highest} + 1) palette.resize(size_t{highest} + 1, graphics::clBlack);
  static const char kHex[] = "0123456789ABCDEF";
  std::string table;
  table.reserve(palette.size() * 6);
  for (graphics::Color c : palette)
    for (uint8_t v : {graphics::GetRValue(c), graphics::GetGValue(c), graphics::GetBValue(c)}) {
      table += kHex[v >> 4];
      table += kHex[v & 15];
    }
  return "[/Indexed/DeviceRGB " + std::to_string(palette.size() - 1) + "<" + table + ">]";
}

}  // namespace

std::unique_ptr<TgtPDFImageSettings> TgtCustomPDFEngine::CreateImageSettingsEntry() const {
  return std::make_unique<TgtPDFImageSettings>();
}

std::unique_ptr<TgtPDFImageSettings> TgtCustomPDFEngine::NewImageEntry(const TgtImageItem& item, int32_t objNo) const {
  std::unique_ptr<TgtPDFImageSettings> entry = CreateImageSettingsEntry();
  entry->Assign(item.Settings());
  entry->ObjNo = objNo;
  entry->ImageWidth = item.FWidth;
  entry->ImageHeight = item.FHeight;
  entry->DisplayWidth = item.FDisplayRect.Right - item.FDisplayRect.Left;
  entry->DisplayHeight = item.FDisplayRect.Bottom - item.FDisplayRect.Top;
  return entry;
}

void TgtCustomPDFEngine::RenderImageItem(TgtImageItem& item) {
  const docengine::TgtImageResource* resource = GetImageResource(item.FIndexNo);
  const graphics::Graphic* picture = ResourcePicture(resource);
  if (const auto* png = dynamic_cast<const graphics::PngImage*>(picture); png && png->Transparent()) {
    RenderTransparentPNG(item);
    return;
  }
  if (item.FIsFromMetafile) {
    const auto* bitmap = dynamic_cast<const graphics::Bitmap*>(picture);
    if (bitmap && IsMaskedCopyMode(bitmap->CopyMode())) {
      WriteMaskedImage(item);
      return;
    }
  }
  if (!ItemsToRender().Has(docengine::irImage) || !FWriter) return;
  const int index = item.FIndexNo;
  if (index < 0) return;

  if (item.FIsFromMetafile && Preferences().UseImagesAsResources() &&
      static_cast<size_t>(index) < FImageResourceHashList.size() && FImageResourceHashList[index]) {
    docengine::TgtHashValue& hash = *FImageResourceHashList[index];
    // The recorded name only stands for something once an object of the
    // resource exists.
    if (hash.FFirstTime && !hash.FObjectnumber.empty() && static_cast<size_t>(index) < FImageSettings.size() &&
        !FImageSettings[index].empty()) {
      ContentStream().WriteBytes(PlaceImage(Ansi(hash.FObjectnumber), item));
      return;
    }
    hash.FFirstTime = true;
  }
  // A released resource (its page long written) can still be drawn by
  // one of its written objects; there are no pixels for a new one.
  const bool released = resource && resource->Released;
  if (!picture && !released) return;
  if (picture && !item.FIsFromMetafile && picture->Empty()) return;
  const int pictureWidth = picture ? picture->Width() : resource->Width;
  const int pictureHeight = picture ? picture->Height() : resource->Height;

  if (FImageSettings.size() < static_cast<size_t>(index) + 1) FImageSettings.resize(index + 1);
  auto& list = FImageSettings[index];
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->IsEqual(item.Settings(), item.FWidth, item.FHeight, pictureWidth, pictureHeight)) {
      ContentStream().WriteBytes(PlaceImage(ImageNameSuffix(index, static_cast<int>(i)), item));
      return;
    }
  }
  if (!picture) return;

  const docengine::TgtOutputImageFormat format = item.Settings().OutputImageFormat();
  const bool ccitt = format == docengine::ifCCITT3 || format == docengine::ifCCITT4;
  if (ccitt) item.Settings().SetImagePixelFormat(graphics::pf1bit);
  std::unique_ptr<graphics::Bitmap> bitmap = GetImageItemBitmap(item);
  if (!bitmap) return;
  int width = bitmap->Width(), height = bitmap->Height();
  std::string data;
  std::string entries;
  switch (format) {
    case docengine::ifBMP:
    case docengine::ifJPEG:
      if (bitmap->PixelFormat() == graphics::pf8bit) {
        // A palette picture: JPEG cannot carry one, so its indexes are
        // deflated, as the bitmap format's samples are.
        const std::string samples = IndexSamples(*bitmap);
        data = DeflateStreamData(samples, true);
        entries = ImageFilterEntry(docengine::ifBMP) + "/ColorSpace" + IndexedColorSpace(bitmap->Palette(), samples);
      } else if (format == docengine::ifBMP) {
        data = DeflateStreamData(BitmapToRGBSamples(*bitmap)->Bytes());
        entries = ImageFilterEntry(format) + "/ColorSpace/DeviceRGB";
      } else {
        data = EncodeBitmapAsImage(*bitmap, format, item.Settings().JPEGQuality())->TakeBytes();
        JpegSize(data, width, height);
        entries = GetImageFilter(format) + "/ColorSpace/DeviceRGB";
      }
      break;
    case docengine::ifCCITT3:
    case docengine::ifCCITT4: {
      std::unique_ptr<rtl::MemoryStream> coded = EncodeCCITTImage(*bitmap, format);
      // This engine has no encoder: nothing is written rather than an
      // object without data.
      if (!coded) return;
      data = coded->TakeBytes();
      entries = GetImageFilter(format) + "/ColorSpace/DeviceGray /DecodeParms [<</K " +
                (format == docengine::ifCCITT3 ? "0" : "-1") + " /Columns " + std::to_string(width) + " /Rows " +
                std::to_string(height) + " >>]";
      break;
    }
    default:
      return;  // refused by the image settings before it gets here
  }

  const int32_t objNo = NextObjectNumber();
  list.push_back(NewImageEntry(item, objNo));
  const std::string name = ImageNameSuffix(index, static_cast<int>(list.size()) - 1);

  WriteImageObject(objNo, std::move(data), ImageDictionaryHead(objNo, name, width, height, ccitt ? 1 : 8) + entries);

  ContentStream().WriteBytes(PlaceImage(name, item));
}

void TgtCustomPDFEngine::RenderImageStream(docengine::TgtImageStream& item) {
  if (!ItemsToRender().Has(docengine::irImage) || !FWriter) return;
  const int index = item.FIndexNo;
  if (index < 0) return;
  const std::string& data = item.Stream().Bytes();
  JpegHeaderInfo info;
  // Data a DCT image cannot carry as it is (12-bit, lossless, arithmetic
  // coded) would make an image no reader shows.
  if (!ReadJpegHeader(data, info) || !JpegPassesThrough(info))
    throw graphics::InvalidGraphic(u"JPEG image is not valid");

  // Never reused, and never in place of an earlier object of the same
  // resource: each stream item is an object of its own with its own name.
  if (FImageSettings.size() < static_cast<size_t>(index) + 1) FImageSettings.resize(index + 1);
  auto& list = FImageSettings[index];
  const int32_t objNo = NextObjectNumber();
  list.push_back(NewImageEntry(item, objNo));
  const std::string name = ImageNameSuffix(index, static_cast<int>(list.size()) - 1);
  // The header's size, not the caller's figures: a dictionary that
  // disagrees with the data cannot be shown.
  WriteImageObject(objNo, data,
                   ImageDictionaryHead(objNo, name, info.Width, info.Height, 8) + "/ColorSpace/" +
                       JpegColorSpace(info) + JpegDecodeEntry(info) + "/Filter/DCTDecode");

  ContentStream().WriteBytes(PlaceImage(name, item));
}

void TgtCustomPDFEngine::WriteMaskedImage(TgtImageItem& item) {
  if (!ItemsToRender().Has(docengine::irImage) || !FWriter) return;
  const graphics::Graphic* picture = ResourcePicture(GetImageResource(item.FIndexNo));
  if (!picture || picture->Empty()) return;
  const int index = item.FIndexNo;
  const auto* resourceBitmap = dynamic_cast<const graphics::Bitmap*>(picture);
  const bool isMask = resourceBitmap && resourceBitmap->CopyMode() == graphics::cmSrcAnd;

  auto writePending = [&](int32_t maskObjNo) {
    std::unique_ptr<TgtMaskedImagetobeEncoded> pending = std::move(FSourceMaskedImagetobeEncoded);
    const int32_t objNo = NextObjectNumber();
    pending->FSettings->ObjNo = objNo;
    auto& pendingList = FImageSettings[pending->FResourceIndex];
    pendingList.push_back(std::move(pending->FSettings));
    const std::string name = ImageNameSuffix(pending->FResourceIndex, static_cast<int>(pendingList.size()) - 1);
    WriteImageObject(objNo, std::move(pending->FRawImageStream),
                     ImageDictionaryHead(objNo, name, pending->FWidth, pending->FHeight, 8) +
                         "/ColorSpace/DeviceRGB/Filter/DCTDecode/Mask " + ObjectReference(maskObjNo));
    ContentStream().WriteBytes(PlaceImage(name, *pending->FImageItem));
  };

  if (FImageSettings.size() < static_cast<size_t>(index) + 1) FImageSettings.resize(index + 1);
  auto& list = FImageSettings[index];
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i]->IsEqual(item.Settings(), item.FWidth, item.FHeight, picture->Width(), picture->Height()))
      continue;
    // Already written: the colour image is drawn again (its dictionary
    // names its mask), and a waiting colour image takes the written mask.
    if (!isMask) {
      ContentStream().WriteBytes(PlaceImage(ImageNameSuffix(index, static_cast<int>(i)), item));
    } else if (FSourceMaskedImagetobeEncoded) {
      writePending(list[i]->ObjNo);
    }
    return;
  }

  if (!isMask) {
    std::unique_ptr<graphics::Bitmap> bitmap = GetImageItemBitmap(item);
    if (!bitmap) return;
    auto pending = std::make_unique<TgtMaskedImagetobeEncoded>();
    pending->FRawImageStream =
        EncodeBitmapAsImage(*bitmap, docengine::ifJPEG, item.Settings().JPEGQuality())->TakeBytes();
    pending->FWidth = bitmap->Width();
    pending->FHeight = bitmap->Height();
    JpegSize(pending->FRawImageStream, pending->FWidth, pending->FHeight);
    pending->FResourceIndex = index;
    pending->FSettings = NewImageEntry(item, 0);
    pending->FImageItem = CopyPlacement(item);
    FSourceMaskedImagetobeEncoded = std::move(pending);  // an unfinished one is dropped
    return;
  }

  const int32_t objNo = NextObjectNumber();
  list.push_back(NewImageEntry(item, objNo));
  const std::string name = ImageNameSuffix(index, static_cast<int>(list.size()) - 1);
  WriteImageObject(objNo, DeflateStreamData(BitmapToMonoSamples(*resourceBitmap)->Bytes()),
                   ImageDictionaryHead(objNo, name, resourceBitmap->Width(), resourceBitmap->Height(), 1) +
                       "/ImageMask true" + FlateFilterEntry());
  if (FSourceMaskedImagetobeEncoded) writePending(objNo);
}

void TgtCustomPDFEngine::RenderTransparentPNG(TgtImageItem& item) {
  const auto* png = dynamic_cast<const graphics::PngImage*>(ResourcePicture(GetImageResource(item.FIndexNo)));
  if (!png) return;
  rtl::MemoryStream colourStream, maskStream;
  docengine::SplitPNGAlpha(*png, colourStream, maskStream);
  int indexes[2];
  const uint32_t modes[2] = {graphics::cmSrcInvert, graphics::cmSrcAnd};
  rtl::MemoryStream* streams[2] = {&colourStream, &maskStream};
  for (int k = 0; k < 2; ++k) {
    auto bitmap = std::make_unique<graphics::Bitmap>();
    streams[k]->SetPosition(0);
    bitmap->LoadFromStream(*streams[k]);
    bitmap->SetCopyMode(modes[k]);
    docengine::TgtImageResource resource;
    resource.Picture = std::move(bitmap);
    // Written at once below and never drawn by index again.
    resource.Releasable = true;
    FImageResourceList.push_back(std::move(resource));
    // One hash entry per resource keeps both lists aligned.
    FHashValueList.push_back(std::make_unique<docengine::TgtHashValue>());
    FImageResourceHashList.push_back(FHashValueList.back().get());
    indexes[k] = static_cast<int>(FImageResourceList.size()) - 1;
  }
  for (int k = 0; k < 2; ++k) {
    TgtImageItem part;
    part.FX = item.FX;
    part.FY = item.FY;
    part.FWidth = item.FWidth;
    part.FHeight = item.FHeight;
    part.FIndexNo = indexes[k];
    WriteMaskedImage(part);
  }
}

void TgtCustomPDFEngine::WriteImageObject(int32_t objNo, std::string data, const std::string& dictionaryHead) {
  FImageXRefList.emplace_back(FImageStream->Size(), objNo);
  rtl::MemoryStream stream(std::move(data));
  const int64_t length = stream.Size();
  EncryptObjectStream(stream, length, 0, objNo);
  FImageStream->WriteBytes(dictionaryHead + ImageDictionaryTail(length));
  FImageStream->WriteBytes(stream.Bytes());
  FImageStream->WriteBytes(ImageObjectEnd());
}

std::string TgtCustomPDFEngine::PlaceImage(const std::string& nameSuffix, TgtImageItem& item) {
  if (item.FWidth == 0) item.FWidth = 1;
  if (item.FHeight == 0) item.FHeight = 1;
  const docengine::TgtImageSettings& s = item.Settings();
  const double screen = ScreenResolution();
  const double w = std::fabs(item.FWidth) * FPixelToPointMultiplier * InputXRes() / screen;
  const double h = std::fabs(item.FHeight) * FPixelToPointMultiplier * InputYRes() / screen;
  std::string text;
  const int inclination = s.Inclination();
  if (item.FPlacement) {
    // The picture's unit square onto its corners: the bottom-left one is the
    // origin, the bottom edge the first axis and the left edge, upwards, the second.
    const TgtImageItem::TgtPlacement& p = *item.FPlacement;
    const double x0 = ToPageX(p.x), y0 = ToPageY(FCurrentPage, p.y);
    const double x1 = ToPageX(p.x + p.ux), y1 = ToPageY(FCurrentPage, p.y + p.uy);
    const double x2 = ToPageX(p.x + p.vx), y2 = ToPageY(FCurrentPage, p.y + p.vy);
    text = "\r\nq\r\n" + FormatNumber(x1 - x0) + " " + FormatNumber(y1 - y0) + " " + FormatNumber(x0 - x2) + " " +
           FormatNumber(y0 - y2) + " " + FormatNumber(x2) + " " + FormatNumber(y2) + " cm\r\n";
  } else if (inclination == 0 || inclination == 360) {
    text = "\r\nq\r\n" + FormatNumber(w) + " 0 0 " + FormatNumber(h) + " " + FormatNumber(ToPageX(item.FX)) + " " +
           FormatNumber(ToPageY(FCurrentPage, std::fabs(item.FHeight) + item.FY)) + " cm\r\n";
  } else {
    const double theta = inclination * std::numbers::pi / 180;
    const double left = item.FDisplayRect.Left, top = item.FDisplayRect.Top;
    const double dx = item.FX - left, dy = item.FY + item.FHeight - top;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double e = dy != 0 ? theta + std::atan(dx / dy) : theta + std::numbers::pi;
    const double px = left + d * std::sin(e), py = top + d * std::cos(e);
    const double c = std::cos(theta), sn = std::sin(theta);
    text = "\r\nq 1 0 0 1 " + FormatNumber(ToPageX(px)) + " " + FormatNumber(ToPageY(FCurrentPage, py)) + " cm\r" +
           FormatNumber(c) + " " + FormatNumber(sn) + " " + FormatNumber(-sn) + " " + FormatNumber(c) + " 0 0 cm\r" +
           FormatNumber(w) + " " + FormatNumber(0) + " " + FormatNumber(0) + " " + FormatNumber(h) + " 0 0 cm\r";
  }
  if (s.Opacity() < 100) text += AddOpacityState(s.Opacity()) + "\r\n";
  text += "/Img" + nameSuffix + " Do\r\nQ";
  if (s.IsFrame()) return DrawImageFrame(item) + "\r\n" + text;
  return text;
}

std::string TgtCustomPDFEngine::DrawImageFrame(const TgtImageItem& item) {
  const double theta = item.Settings().Inclination() * std::numbers::pi / 180;
  const docengine::TgtRect& r = item.FDisplayRect;
  const double m = (r.Right - r.Left) * FPixelToPointMultiplier;
  const double t = (r.Bottom - r.Top) * FPixelToPointMultiplier;
  const double x0 = ToPageX(r.Left), y0 = ToPageY(FCurrentPage, r.Top);
  const double a = m != 0 ? theta - std::atan(t / m) : theta - std::numbers::pi;
  const double diag = std::sqrt(t * t + m * m);
  const double p[4][2] = {{x0, y0},
                          {x0 + m * std::cos(theta), y0 + m * std::sin(theta)},
                          {x0 + diag * std::cos(a), y0 + diag * std::sin(a)},
                          {x0 + t * std::sin(theta), y0 - t * std::cos(theta)}};
  auto point = [&](int k) { return FormatNumber(p[k][0]) + " " + FormatNumber(p[k][1]); };
  const std::string outline =
      point(0) + " m " + point(3) + " l " + point(2) + " l " + point(1) + " l " + point(0) + " l ";

  std::string text = ImageFrameBackground(item, outline);
  const graphics::Pen& pen = item.FPen;
  if (item.Settings().IsFrame() && pen.Style() != graphics::psClear) {
    text += "\r\nq\r\n" + GetLineStyle(pen.Style()) + FormatNumber(pen.Width() * FPixelToPointMultiplier) + " w\r" +
            GetCSForStroke(Ansi(docengine::ColorToPDFRGB(pen.GetColor())));
    const docengine::TgtFrame& f = item.Frame();
    if (f.IsLeft() && f.IsTop() && f.IsRight() && f.IsBottom()) {
      text += "\r\n" + outline + "\r\n s Q";
    } else {
      const std::pair<bool, std::pair<int, int>> sides[] = {
          {f.IsLeft(), {3, 0}}, {f.IsTop(), {0, 1}}, {f.IsRight(), {1, 2}}, {f.IsBottom(), {2, 3}}};
      for (const auto& [on, ends] : sides)
        if (on) text += "\r\n" + point(ends.first) + " m \r\n" + point(ends.second) + " l ";
      text += "\r\nS\r\nQ";
    }
  }
  return text;
}

std::string TgtCustomPDFEngine::ImageFrameBackground(const TgtImageItem& item, const std::string& outline) {
  const std::string hatch = GetHatchPatternName(item.FBrush.Style());
  if (item.FBrush.Style() == graphics::bsSolid)
    return "\r\nq\r\n" + GetCSForFill(Ansi(docengine::ColorToPDFRGB(item.FBrush.GetColor()))) + "\r\n" + outline +
           "\r\nf\r\nQ";
  if (!hatch.empty())
    return "\r\nq\r\n/CSP cs " + Ansi(docengine::ColorToPDFRGB(item.FBrush.GetColor())) + " /" + hatch +
           " scn\r\nn\r\n" + outline + "\r\nh\r\nf\r\nQ";
  return {};
}

// --- background picture ------------------------------------------------------------------------

namespace {

// Offsets of a width x height picture on a pageWidth x pageHeight page.
void BackgroundOffsets(docengine::TgtBackgroundDisplayType type, double pageWidth, double pageHeight, double width,
                       double height, double& x, double& y) {
  using namespace docengine;
  switch (type) {
    case dtCenterLeft: case dtCenter: case dtCenterRight: y = pageHeight / 2 - height / 2; break;
    case dtTopLeft: case dtTopCenter: case dtTopRight: y = pageHeight - height; break;
    default: y = 0;
  }
  switch (type) {
    case dtTopCenter: case dtCenter: case dtBottomCenter: x = pageWidth / 2 - width / 2; break;
    case dtTopRight: case dtCenterRight: case dtBottomRight: x = pageWidth - width; break;
    default: x = 0;
  }
}

}  // namespace

std::string TgtCustomPDFEngine::BackgroundPicture(double width, double height) {
  const graphics::Graphic* picture = BackgroundImage().GetGraphic();
  if (!picture || picture->Empty()) return {};
  const double iw = picture->Width(), ih = picture->Height();
  double x = 0, y = 0;
  BackgroundOffsets(BackgroundImageDisplayType(), width, height, iw, ih, x, y);

  if (FBGImageObj < 0) {
    graphics::Bitmap bitmap(picture->Width(), picture->Height(), graphics::pf24bit);
    gdi::BitmapCanvas(bitmap)->Draw(0, 0, *picture);
    std::string data;
    std::string filter;
    if (ImageSettings().OutputImageFormat() == docengine::ifBMP) {
      data = DeflateStreamData(BitmapToRGBSamples(bitmap)->Bytes());
      filter = ImageFilterEntry(docengine::ifBMP);
    } else {
      // Every other format is written as JPEG, under the filter JPEG data needs.
      data = EncodeBitmapAsImage(bitmap, docengine::ifJPEG, ImageSettings().JPEGQuality())->TakeBytes();
      filter = GetImageFilter(docengine::ifJPEG);
    }
    int pixelWidth = bitmap.Width(), pixelHeight = bitmap.Height();
    if (filter == GetImageFilter(docengine::ifJPEG)) JpegSize(data, pixelWidth, pixelHeight);
    FBGImageObj = NextObjectNumber();
    FImageXRefList.emplace_back(FImageStream->Size(), FBGImageObj);
    rtl::MemoryStream stream(std::move(data));
    const int64_t length = stream.Size();
    EncryptObjectStream(stream, length, 0, FBGImageObj);
    FImageStream->WriteBytes(ObjectHeader(FBGImageObj) + "\r\n<<\r\n/Type/XObject/Subtype/Image/Name/Img0/Width " +
                             std::to_string(pixelWidth) + "/Height " + std::to_string(pixelHeight) +
                             "/BitsPerComponent 8/ColorSpace/DeviceRGB" + filter + "/Length " +
                             std::to_string(length) + "\r\n>>\r\nstream\r\n");
    FImageStream->WriteBytes(stream.Bytes());
    FImageStream->WriteBytes(ImageObjectEnd());
  }

  const TgtBackgroundPlacement placed = PaintedBackground(width, height, iw, ih, x, y);
  FBackgroundImageWidth = placed.Width;
  FBackgroundImageHeight = placed.Height;
  FBackgroundImageLeft = placed.Left;
  FBackgroundImageTop = placed.Top;
  return "/CSP cs /PI scn n " + FormatNumber(FBackgroundImageLeft) + " " + FormatNumber(FBackgroundImageTop) + " " +
         FormatNumber(FBackgroundImageWidth) + " " + FormatNumber(FBackgroundImageHeight) + " re f";
}

TgtBackgroundPlacement TgtCustomPDFEngine::PaintedBackground(double width, double height, double iw, double ih,
                                                             double x, double y) const {
  double drawnWidth = iw, drawnHeight = ih;
  const double left = std::max(x, 0.0), bottom = std::max(y, 0.0);
  const bool fitsWidth = left + iw <= width, fitsHeight = bottom + ih <= height;
  if (!fitsWidth && !fitsHeight) {
    drawnWidth = width;
    drawnHeight = height;
  } else if (!fitsWidth || !fitsHeight) {
    // Too large one way only: shrunk to fit the page, keeping its aspect,
    // and placed again as the display type asks.
    const double scale = std::min(width / iw, height / ih);
    drawnWidth = iw * scale;
    drawnHeight = ih * scale;
    BackgroundOffsets(BackgroundImageDisplayType(), width, height, drawnWidth, drawnHeight, x, y);
  }
  return {std::max(x, 0.0), std::max(y, 0.0), drawnWidth, drawnHeight};
}

void TgtCustomPDFEngine::WriteBackgroundPattern(int32_t number) {
  const std::string w = FormatNumber(FBackgroundImageWidth), h = FormatNumber(FBackgroundImageHeight);
  WritePatternObject(*FWriter, number,
                     "/Type/Pattern/PatternType 1/PaintType 1/Resources << /ProcSet [/PDF /ImageC] /XObject << /Img0 " +
                         ObjectReference(FBGImageObj) + " >> \r\n>>/TilingType 1/BBox [0 0 " + w + " " + h +
                         "]/Matrix [1 0 0 1 " + FormatNumber(FBackgroundImageLeft) + " " +
                         FormatNumber(FBackgroundImageTop) + "]/XStep " + w + "/YStep " + h,
                     "\r\nq\r\n" + w + " 0 0 " + h + " 0 0 cm\r\n/Img0 Do\r\nQ",
                     [this](rtl::MemoryStream& stream, int64_t count, int32_t objNo) {
                       EncryptObjectStream(stream, count, 0, objNo);
                     },
                     StreamDeflateLevel(), PatternDictionaryEnd());
}

}  // namespace pdfwriter
