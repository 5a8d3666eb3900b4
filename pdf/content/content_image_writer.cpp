// The writing side of a content stream: pictures placed on the page as image
// XObjects or inline images, with RGB or CCITT-coded samples.
#include <cmath>
#include <numbers>
#include <vector>

#include "pdf/content/content_stream.h"
#include "pdf/content/content_writer_numbers.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/streams.h"
#include "pdf/pages/image.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page.h"
#include "pdf/pages/resource.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/bitmap_samples.h"
#include "platform/graphics/ccitt.h"
#include "platform/rtl/streams.h"

namespace pdf {

using contentnumbers::Fixed3;
using contentnumbers::Fixed4;

namespace {

// Black bits, one row each, of the pixels IsBlack picks.
template <typename IsBlack>
std::string CodeRows(const graphics::Bitmap& Bitmap, bool TwoDimensional, IsBlack Black) {
  graphics::MonoRows rows;
  rows.width = Bitmap.Width();
  rows.height = Bitmap.Height();
  rows.stride = (static_cast<size_t>(rows.width) + 7) / 8;
  std::vector<uint8_t> bits(rows.stride * static_cast<size_t>(rows.height), 0);
  for (int y = 0; y < rows.height; ++y) {
    const uint8_t* line = Bitmap.ScanLine(y);
    uint8_t* out = bits.data() + rows.stride * static_cast<size_t>(y);
    for (int x = 0; x < rows.width; ++x)
      if (Black(line, x)) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  rows.data = bits.data();
  return TwoDimensional ? graphics::EncodeFaxTwoDimensional(rows) : graphics::EncodeFaxOneDimensional(rows);
}

// The alpha bytes of a bitmap with straight alpha, rows from the top; empty
// when it has none or every pixel is opaque, so that such a picture is
// written as before, without a soft mask.
std::string AlphaSamples(const graphics::Bitmap& Bitmap) {
  if (Bitmap.PixelFormat() != graphics::pf32bit || Bitmap.AlphaFormat() != graphics::afDefined) return {};
  const int width = Bitmap.Width();
  std::string alpha;
  alpha.reserve(static_cast<size_t>(width) * static_cast<size_t>(Bitmap.Height()));
  bool translucent = false;
  for (int y = 0; y < Bitmap.Height(); ++y) {
    const uint8_t* row = Bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      alpha += static_cast<char>(row[4 * x + 3]);
      translucent = translucent || row[4 * x + 3] != 0xFF;
    }
  }
  return translucent ? alpha : std::string();
}

// "c s -s c" of the angle, three decimals each.
std::string Turn(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return Fixed3(c) + " " + Fixed3(s) + " " + Fixed3(-s) + " " + Fixed3(c);
}

}  // namespace

std::unique_ptr<rtl::MemoryStream> TgtPDContentStream::GetBitmapAsCCITTStream(const graphics::Bitmap& Bitmap,
                                                                              TgtImageOutFormat AFormat) {
  std::string code;
  if (AFormat == iofCCITT3) {
    // Drawn into an 8-bit copy: only palette index 0 (black) is black.
    graphics::Bitmap copy(Bitmap);
    copy.SetPixelFormat(graphics::pf8bit);
    code = CodeRows(copy, false, [](const uint8_t* line, int x) { return line[x] == 0; });
  } else {
    // A monochrome copy: black where its pixel is black, white otherwise.
    graphics::Bitmap copy(Bitmap);
    copy.SetMonochrome(true);
    std::vector<bool> blackIndex;
    for (graphics::Color c : copy.Palette()) blackIndex.push_back((c & 0xFFFFFF) == 0);
    code = CodeRows(copy, true, [&](const uint8_t* line, int x) {
      const size_t index = (line[x / 8] >> (7 - x % 8)) & 1;
      return index < blackIndex.size() && blackIndex[index];
    });
  }
  return std::make_unique<rtl::MemoryStream>(std::move(code));
}

void TgtPDContentStream::InsertImage(double AX, double AY, rtl::Stream& AStream, TgtOutFormat AImageFormat,
                                     bool AInLine, double AWidth, double AHeight, int32_t AAngle,
                                     TgtImageOutFormat AOutFormat, TgtPDStream** ASharedImage) {
  (void)AImageFormat;  // the stream holds a Windows bitmap whatever it says
  TgtPDPage* page = Page();
  auto* doc = static_cast<TgtPDDocument*>(FParentDoc);
  TgtPDBaseDoc* base = doc ? doc->BaseDoc() : nullptr;
  if (page && base && !page->Resource() && page->Dictionary())
    page->Dictionary()->SetKeyValue("Resources", std::make_unique<TgtPDDictionary>(base));

  // A shared picture made for an earlier page is placed without reading
  // the stream again.
  const bool reuse = !AInLine && ASharedImage && *ASharedImage;
  graphics::Bitmap bitmap;
  if (!reuse) bitmap.LoadFromStream(AStream);
  const bool ccitt = AOutFormat == iofCCITT3 || AOutFormat == iofCCITT4;
  std::unique_ptr<rtl::MemoryStream> data;
  if (!reuse) data = ccitt ? GetBitmapAsCCITTStream(bitmap, AOutFormat) : graphics::BitmapToRGBSamples(bitmap);
  const std::string columns = std::to_string(bitmap.Width()), rows = std::to_string(bitmap.Height());
  const int k = AOutFormat == iofCCITT3 ? 0 : -1;

  const BoxInfo box = PageBox();
  AX += box.Left;
  AY += box.Bottom;
  const double w = std::fabs(AWidth), h = std::fabs(AHeight);
  const bool upright = AAngle == 0 || AAngle == 360;
  double a = AAngle * std::numbers::pi / 180.0;
  if (AHeight == 0) a += std::numbers::pi;
  // The picture's lower-left corner, turned about its top-left one.
  double ox = upright ? AX : AX + h * std::sin(a);
  double oy = upright ? AY - h : AY - h * std::cos(a);

  std::string text = "q\r\n";
  if (box.Rotate != 0) {
    // The corner goes where the page's rotation shows it; the picture is
    // then drawn at (0, 0) under the turn. Kept inside this picture's "q".
    double tx = 0, ty = 0;
    if (box.Rotate == 90) tx = box.Width - oy, ty = ox;
    if (box.Rotate == 180) tx = box.Width - ox, ty = box.Height - oy;
    if (box.Rotate == 270) tx = oy, ty = box.Height - ox;
    text += "1 0 0 1 " + Fixed4(tx) + " " + Fixed4(ty) + " cm\r\n" +
            Turn(box.Rotate * std::numbers::pi / 180.0) + " 0 0 cm\r\n";
    ox = oy = 0;
  }
  text += "0 g 0 G\r\n";
  if (upright) {
    text += Fixed3(w) + " " + Fixed3(0) + " " + Fixed3(0) + " " + Fixed3(h) + " " + Fixed3(ox) + " " + Fixed3(oy) +
            " cm\r\n";
  } else {
    text += "1 0 0 1 " + Fixed3(ox) + " " + Fixed3(oy) + " cm\r\n" + Turn(a) + " 0 0 cm\r\n" + Fixed3(w) + " " +
            Fixed3(0) + " " + Fixed3(0) + " " + Fixed3(h) + " 0 0 cm\r\n";
  }

  if (AInLine) {
    const std::string parms = "<</K " + std::to_string(k) + " /Columns " + columns + " /Rows " + rows + ">>";
    text += "BI\r\n/W " + columns + "\r\n/H " + rows + "\r\n";
    text += ccitt ? "/CS /G\r\n/BPC 1\r\n/F /CCF\r\n/DP " + parms + "\r\n" : "/CS /RGB\r\n/BPC 8\r\n";
    // One blank after "ID": a line end would be read as the first sample
    // by some readers.
    text += "ID ";
    text.append(data->Memory(), static_cast<size_t>(data->Size()));
    Append(text + "\r\nEI\r\nQ\r\n");
    return;
  }
  // Only an image object can have a soft mask: inline and black-and-white
  // pictures keep their colours everywhere.
  std::string alpha = reuse || ccitt ? std::string() : AlphaSamples(bitmap);
  const std::string name = ImageXObject(bitmap, std::move(data), ccitt, k, ASharedImage, std::move(alpha));
  Append(text + "/" + name + " Do\r\nQ\r\n");
}

std::string TgtPDContentStream::ImageXObject(const graphics::Bitmap& Bitmap, std::unique_ptr<rtl::MemoryStream> Data,
                                             bool Ccitt, int K, TgtPDStream** Shared, std::string Alpha) {
  TgtPDPage* page = Page();
  auto* doc = static_cast<TgtPDDocument*>(FParentDoc);
  TgtPDBaseDoc* base = doc ? doc->BaseDoc() : nullptr;
  TgtPDResource* resources = page ? page->Resource() : nullptr;
  if (Shared && *Shared) {
    TgtPDDictionary* xobjects = resources ? resources->GetSubDictionary(resXObject, true) : nullptr;
    if (!xobjects) {
      if (page) page->AddResource(resXObject, "QRXbj0", *Shared);
      return "QRXbj0";
    }
    return SharedResourceTag(resXObject, **Shared);
  }
  const int32_t number = doc ? NextObjectNumber(*doc) : 0;
  const std::string name =
      resources ? resources->GetResourceName(resXObject) : "QRXbj" + std::to_string(number);
  auto dict = std::make_unique<TgtPDDictionary>(base);
  dict->Add("Type", std::make_unique<TgtPDName>("XObject"));
  dict->Add("Subtype", std::make_unique<TgtPDName>("Image"));
  // A shared picture is named differently on each page.
  if (!Shared) dict->Add("Name", std::make_unique<TgtPDName>(name));
  dict->Add("Width", std::make_unique<TgtPDInteger>(Bitmap.Width()));
  dict->Add("Height", std::make_unique<TgtPDInteger>(Bitmap.Height()));
  dict->Add("ColorSpace", std::make_unique<TgtPDName>(Ccitt ? "DeviceGray" : "DeviceRGB"));
  dict->Add("Length", std::make_unique<TgtPDInteger>(Data->Size()));
  if (Ccitt) {
    dict->Add("BitsPerComponent", std::make_unique<TgtPDInteger>(1));
    dict->Add("Filter", std::make_unique<TgtPDName>("CCITTFaxDecode"));
    auto decode = std::make_unique<TgtPDDictionary>(base);
    decode->Add("K", std::make_unique<TgtPDInteger>(K));
    decode->Add("Columns", std::make_unique<TgtPDInteger>(Bitmap.Width()));
    decode->Add("Rows", std::make_unique<TgtPDInteger>(Bitmap.Height()));
    dict->Add("DecodeParms", std::move(decode));
  } else {
    dict->Add("BitsPerComponent", std::make_unique<TgtPDInteger>(8));
  }
  if (!Alpha.empty()) {
    const int32_t maskNumber = doc ? NextObjectNumber(*doc) : 0;
    auto maskDict = std::make_unique<TgtPDDictionary>(base);
    maskDict->Add("Type", std::make_unique<TgtPDName>("XObject"));
    maskDict->Add("Subtype", std::make_unique<TgtPDName>("Image"));
    maskDict->Add("Width", std::make_unique<TgtPDInteger>(Bitmap.Width()));
    maskDict->Add("Height", std::make_unique<TgtPDInteger>(Bitmap.Height()));
    maskDict->Add("ColorSpace", std::make_unique<TgtPDName>("DeviceGray"));
    maskDict->Add("BitsPerComponent", std::make_unique<TgtPDInteger>(8));
    maskDict->Add("Length", std::make_unique<TgtPDInteger>(static_cast<int64_t>(Alpha.size())));
    TgtStreamRef maskBytes(new TgtMemoryStream(new rtl::MemoryStream(std::move(Alpha)), true));
    auto mask = std::make_unique<TgtPDStream>(std::move(maskBytes), std::move(maskDict), maskNumber, 0);
    mask->SetIsChanged(true);
    dict->Add("SMask", std::make_unique<TgtPDIndirectRef>(maskNumber, 0));
    if (base) base->AddToCollection(std::move(mask));
  }
  TgtStreamRef bytes(new TgtMemoryStream(Data.release(), true));
  auto image = std::make_unique<TgtPDStream>(std::move(bytes), std::move(dict), number, 0);
  image->SetIsChanged(true);
  TgtPDStream* raw = image.get();
  if (base) base->AddToCollection(std::move(image));
  if (page) page->AddResource(resXObject, name, raw);
  if (Shared) *Shared = raw;
  if (Shared && FShared) FShared->Names.emplace(raw, name);
  return name;
}

}  // namespace pdf
