#include "richtext/import/graphic_handler.h"

#include <cstring>

#include "platform/gdi/canvas.h"
#include "platform/gdi/coded_dib.h"
#include "platform/gdi/emf_records.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/png.h"
#include "platform/graphics/wic.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/streams.h"

namespace richtext {
namespace {

using graphics::Graphic;

bool IsClass(const Graphic& g, std::u16string_view name) { return g.ClassName() == name; }

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

constexpr size_t kTypeBytes = 44;

}  // namespace

TRVGraphicHandler::TRVGraphicHandler() {
  graphics::RegisterStandardGraphicClasses();
  RegisterPngGraphic(graphics::FindGraphicClass(u"TPngImage"));
  RegisterJpegGraphic(graphics::FindGraphicClass(u"TJPEGImage"));
  classes_[rvgtBitmap] = graphics::FindGraphicClass(u"TBitmap");
  classes_[rvgtIcon] = graphics::FindGraphicClass(u"TIcon");
  classes_[rvgtMetafile] = graphics::FindGraphicClass(u"TMetafile");
  classes_[rvgtTIFF] = graphics::FindGraphicClass(u"TWICImage");
  RegisterHTMLGraphicFormat(classes_[rvgtPNG]);
}

TRVGraphicHandler::~TRVGraphicHandler() = default;

TRVGraphicHandler& RVGraphicHandler() {
  static TRVGraphicHandler handler;
  return handler;
}

std::string TRVGraphicHandler::GetGraphicExt(const Graphic& g) {
  if (auto* wic = dynamic_cast<const graphics::WicImage*>(&g)) {
    switch (wic->ImageFormat()) {
      case graphics::wifBmp: return "bmp";
      case graphics::wifPng: return "png";
      case graphics::wifJpeg: return "jpg";
      case graphics::wifGif: return "gif";
      case graphics::wifTiff: return "tif";
      default: break;
    }
  }
  return graphics::GraphicExtension(g);
}

TRVGraphicType TRVGraphicHandler::GetGraphicType(const Graphic& g) {
  if (auto* wic = dynamic_cast<const graphics::WicImage*>(&g)) {
    switch (wic->ImageFormat()) {
      case graphics::wifBmp: return rvgtBitmap;
      case graphics::wifPng: return rvgtPNG;
      case graphics::wifJpeg: return rvgtJPEG;
      default: return rvgtOther;
    }
  }
  const std::u16string name = g.ClassName();
  if (name == u"TBitmap") return rvgtBitmap;
  if (name == u"TIcon") return rvgtIcon;
  if (name == u"TMetafile") return rvgtMetafile;
  if (name == u"TJPEGImage" || (classes_[rvgtJPEG] && name == classes_[rvgtJPEG]->name)) return rvgtJPEG;
  if (name == u"TPngImage" || (classes_[rvgtPNG] && name == classes_[rvgtPNG]->name)) return rvgtPNG;
  return rvgtOther;
}

TRVGraphicClass TRVGraphicHandler::GetGraphicClassByType(TRVGraphicType t) { return classes_[t]; }

bool TRVGraphicHandler::IsTransparent(const Graphic& g) {
  if (IsClass(g, u"TBitmap")) return g.Transparent();
  if (IsClass(g, u"TJPEGImage")) return false;
  if (auto* wic = dynamic_cast<const graphics::WicImage*>(&g))
    return wic->ImageFormat() != graphics::wifJpeg && wic->ImageFormat() != graphics::wifTiff;
  return true;
}

bool TRVGraphicHandler::IsVectorGraphic(const Graphic& g) { return GetGraphicType(g) == rvgtMetafile; }
bool TRVGraphicHandler::IsResizeable(const Graphic& g) { return !IsClass(g, u"TIcon"); }

bool TRVGraphicHandler::IsHTMLGraphic(const Graphic& g) {
  const TRVGraphicType t = GetGraphicType(g);
  if (t == rvgtJPEG || t == rvgtPNG) return true;
  for (TRVGraphicClass c : htmlFormats_)
    if (c && c->name == g.ClassName()) return true;
  return false;
}

TRVGraphicClass TRVGraphicHandler::GetGraphicClass(std::u16string_view name) {
  if (rtl::SameText(name, u"TPNGObject")) return classes_[rvgtPNG];
  return graphics::FindGraphicClass(name);
}

std::unique_ptr<Graphic> TRVGraphicHandler::LoadFromFile(const std::string& fileName) {
  try {
    graphics::Picture pic;
    pic.LoadFromFile(fileName);
    if (!pic.GetGraphic()) return nullptr;
    std::unique_ptr<Graphic> g = pic.GetGraphic()->Clone();
    if (IsClass(*g, u"TMetafile")) AfterLoadMetafile(*g);
    return g;
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<Graphic> TRVGraphicHandler::LoadFromStream(rtl::Stream& stream) {
  const TRVGraphicType t = GetStreamGraphicType(stream);
  if (t == rvgtOther) return nullptr;
  std::unique_ptr<Graphic> g = CreateGraphicByType(t);
  if (!g) return nullptr;
  try {
    g->LoadFromStream(stream);
  } catch (...) {
    return nullptr;
  }
  return g;
}

void TRVGraphicHandler::SetPalette(Graphic& g, const std::vector<uint32_t>* LogPal) {
  if (!LogPal) return;
  if (auto* bmp = dynamic_cast<graphics::Bitmap*>(&g)) {
    if (bmp->BitsPerPixel() > 8) return;  // only palette bitmaps take one over
    std::vector<graphics::Color> pal(LogPal->begin(), LogPal->end());
    bmp->SetPalette(std::move(pal));
  }
}

void TRVGraphicHandler::RegisterPngGraphic(TRVGraphicClass c) { classes_[rvgtPNG] = c; }
void TRVGraphicHandler::RegisterJpegGraphic(TRVGraphicClass c) { classes_[rvgtJPEG] = c; }
bool TRVGraphicHandler::IsJpegClassAssigned() { return classes_[rvgtJPEG] != nullptr; }

const Graphic* TRVGraphicHandler::GetIconHandle(const Graphic& g) {
  auto* icon = dynamic_cast<const graphics::Icon*>(&g);
  return icon && icon->HandleAllocated() ? icon : nullptr;
}

const std::string* TRVGraphicHandler::GetMetafileHandle(const Graphic& g) {
  auto* mf = dynamic_cast<const graphics::Metafile*>(&g);
  return mf && !mf->Empty() ? &mf->EnhancedData() : nullptr;
}

void TRVGraphicHandler::AfterLoadMetafile(Graphic& g) {
  auto* mf = dynamic_cast<graphics::Metafile*>(&g);
  if (mf && !mf->Enhanced() && mf->Inch() == 0) mf->SetInch(1440);
}

void TRVGraphicHandler::GetMetafileMMSize(const Graphic& g, int& w, int& h) {
  w = h = 0;
  if (auto* mf = dynamic_cast<const graphics::Metafile*>(&g)) {
    w = mf->MMWidth();
    h = mf->MMHeight();
  }
}

bool TRVGraphicHandler::IsEnhancedMetafile(const Graphic& g) {
  auto* mf = dynamic_cast<const graphics::Metafile*>(&g);
  return mf && mf->Enhanced();
}

void TRVGraphicHandler::SetMetafileEnhanced(Graphic& g, bool Enhanced) {
  if (auto* mf = dynamic_cast<graphics::Metafile*>(&g)) mf->SetEnhanced(Enhanced);
}

void TRVGraphicHandler::SetMetafileHandle(Graphic& g, std::string Emf) {
  if (auto* mf = dynamic_cast<graphics::Metafile*>(&g)) mf->SetEmfData(std::move(Emf));
}

void TRVGraphicHandler::SetBitmapHandle(Graphic& g, const graphics::Bitmap& b) {
  if (auto* bmp = dynamic_cast<graphics::Bitmap*>(&g)) *bmp = b;
}

int TRVGraphicHandler::GetBitmapScanLineWidth(const Graphic& g) {
  auto* bmp = dynamic_cast<const graphics::Bitmap*>(&g);
  if (!bmp) return 0;
  if (bmp->Height() < 2) return bmp->Width();
  return bmp->BytesPerLine();
}

graphics::Bitmap* TRVGraphicHandler::GetBitmapCanvas(Graphic& g) { return dynamic_cast<graphics::Bitmap*>(&g); }

std::unique_ptr<Graphic> TRVGraphicHandler::IconToPng(const Graphic& g) {
  auto* icon = dynamic_cast<const graphics::Icon*>(GetIconHandle(g));
  if (!icon) return nullptr;
  try {
    graphics::Bitmap color = icon->ColorBitmap();
    color.SetPixelFormat(graphics::pf32bit);
    color.SetTransparent(false);
    auto png = std::make_unique<graphics::PngImage>();
    png->Assign(color);
    const int w = color.Width(), h = color.Height();
    bool anyAlpha = false;
    for (int y = 0; y < h && !anyAlpha; ++y) {
      const uint8_t* row = color.ScanLine(y);
      for (int x = 0; x < w; ++x)
        if (row[x * 4 + 3] != 0) {
          anyAlpha = true;
          break;
        }
    }
    png->CreateAlpha();
    if (anyAlpha) {
      for (int y = 0; y < h; ++y) {
        const uint8_t* row = color.ScanLine(y);
        uint8_t* a = png->AlphaScanline(y);
        for (int x = 0; x < w; ++x) a[x] = row[x * 4 + 3];
      }
    } else {
      graphics::Bitmap mask = icon->MaskBitmap();
      mask.SetPixelFormat(graphics::pf24bit);
      for (int y = 0; y < h && y < mask.Height(); ++y) {
        const uint8_t* row = mask.ScanLine(y);
        uint8_t* a = png->AlphaScanline(y);
        for (int x = 0; x < w && x < mask.Width(); ++x) a[x] = static_cast<uint8_t>(255 - row[x * 3]);
      }
    }
    return png;
  } catch (...) {
    return nullptr;
  }
}

void TRVGraphicHandler::RegisterHTMLGraphicFormat(TRVGraphicClass c) {
  for (TRVGraphicClass have : htmlFormats_)
    if (have == c) return;
  htmlFormats_.push_back(c);
}

void TRVGraphicHandler::SetDefaultGraphicClass(TRVGraphicType t, TRVGraphicClass c) { classes_[t] = c; }

std::unique_ptr<Graphic> TRVGraphicHandler::CreateGraphic(TRVGraphicClass c) {
  return c && c->factory ? c->factory() : nullptr;
}

std::unique_ptr<Graphic> TRVGraphicHandler::CreateGraphicByType(TRVGraphicType t) {
  return CreateGraphic(classes_[t]);
}

std::unique_ptr<Graphic> TRVGraphicHandler::Clone(const Graphic* g) { return g ? g->Clone() : nullptr; }

void TRVGraphicHandler::AssignToBitmap(const Graphic& g, graphics::Bitmap& bmp) {
  try {
    bmp.Assign(g);
    return;
  } catch (...) {
  }
  bmp.SetSize(std::max(0, g.Width()), std::max(0, g.Height()));
  bmp.Fill(graphics::clWhite);
  try {
    auto canvas = gdi::BitmapCanvas(bmp);
    canvas->Draw(0, 0, g);
  } catch (...) {
  }
}

std::unique_ptr<graphics::Bitmap> TRVGraphicHandler::ToBitmap(const Graphic& g) {
  auto bmp = std::make_unique<graphics::Bitmap>();
  AssignToBitmap(g, *bmp);
  return bmp;
}

TRVGraphicType TRVGraphicHandler::GetDataGraphicType(const void* Buffer, size_t Size) {
  if (!Buffer || Size < kTypeBytes) return rvgtOther;
  const auto* p = static_cast<const unsigned char*>(Buffer);
  switch (U16(p)) {
    case 0x4949: return U16(p + 2) == 42 ? rvgtTIFF : rvgtOther;    // "II"
    case 0x4D42: return rvgtBitmap;                                 // "BM"
    case 0x4D4D: return p[2] == 0 && p[3] == 0x2A ? rvgtTIFF : rvgtOther;  // "MM"
    case 0xD8FF: return rvgtJPEG;
    default: break;
  }
  static const unsigned char png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::memcmp(p, png, 8) == 0) return rvgtPNG;
  if (U32(p) == 0x9AC6CDD7u || (U32(p) == 1 && std::memcmp(p + 40, " EMF", 4) == 0)) return rvgtMetafile;
  if (std::memcmp(p, "GIF", 3) == 0) return rvgtGIF;
  if (U16(p + 2) == 1) return rvgtIcon;
  return rvgtOther;
}

TRVGraphicType TRVGraphicHandler::GetStreamGraphicType(rtl::Stream& s) {
  const int64_t pos = s.Position();
  if (s.Size() - pos < static_cast<int64_t>(kTypeBytes)) return rvgtOther;
  if (auto* mem = dynamic_cast<rtl::MemoryStream*>(&s))
    return GetDataGraphicType(mem->Bytes().data() + pos, kTypeBytes);
  unsigned char head[kTypeBytes];
  const int64_t got = s.Read(head, kTypeBytes);
  s.Seek(-got, rtl::SeekOrigin::Current);
  return got == static_cast<int64_t>(kTypeBytes) ? GetDataGraphicType(head, kTypeBytes) : rvgtOther;
}

std::unique_ptr<graphics::Bitmap> BitmapFromDib(std::string_view bmi, std::string_view bits) {
  if (gdi::IsCodedDib(bmi)) return gdi::DecodeCodedDib(bmi, bits, graphics::kMaxPixelCount);
  // A BMP file around the DIB: S04's reader checks every field.
  std::string file;
  file.reserve(14 + bmi.size() + bits.size());
  const uint32_t size = static_cast<uint32_t>(14 + bmi.size() + bits.size());
  const uint32_t offset = static_cast<uint32_t>(14 + bmi.size());
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(v >> (8 * i)));
  };
  file += "BM";
  put32(size);
  put32(0);
  put32(offset);
  file.append(bmi);
  file.append(bits);
  rtl::MemoryStream ms(std::move(file));
  auto bmp = std::make_unique<graphics::Bitmap>();
  bmp->LoadFromStream(ms);
  return bmp;
}

std::unique_ptr<graphics::Bitmap> TRVGraphicHandler::ExtractBitmapFromMetafile(const Graphic& g) {
  const std::string* emf = GetMetafileHandle(g);
  if (!emf || emf->empty()) return nullptr;
  std::unique_ptr<graphics::Bitmap> result;
  bool failed = false;
  try {
    gdi::EnumEnhMetaFile(*emf, [&](const gdi::EmfRecord& r) {
      switch (r.Type()) {
        case gdi::EMR_HEADER: case gdi::EMR_SETWINDOWEXTEX: case gdi::EMR_SETWINDOWORGEX:
        case gdi::EMR_SETVIEWPORTEXTEX: case gdi::EMR_EOF: case gdi::EMR_SETMAPMODE:
        case gdi::EMR_SETSTRETCHBLTMODE: case gdi::EMR_SETTEXTCOLOR: case gdi::EMR_SETBKCOLOR:
        case gdi::EMR_SAVEDC: case gdi::EMR_RESTOREDC: case gdi::EMR_SELECTOBJECT: case gdi::EMR_SELECTPALETTE:
        case gdi::EMR_GDICOMMENT: case gdi::EMR_EXTSELECTCLIPRGN: case gdi::EMR_BITBLT: case gdi::EMR_SETICMMODE:
          return true;
        case gdi::EMR_SETDIBITSTODEVICE:
        case gdi::EMR_STRETCHDIBITS: {
          if (result) break;
          const gdi::EmrBlt blt = gdi::ReadBlt(r);
          if (!blt.src.Present()) break;
          result = BitmapFromDib(blt.src.bmi, blt.src.bits);
          return true;
        }
        default: break;
      }
      failed = true;
      return false;
    });
  } catch (...) {
    return nullptr;
  }
  if (failed) return nullptr;
  return result;
}

}  // namespace richtext
