#include "platform/gdi/coded_dib.h"

#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"
#include "platform/rtl/streams.h"

namespace gdi {

namespace {

[[noreturn]] void Invalid() { throw graphics::InvalidGraphic(std::string_view("Bitmap image is not valid")); }

uint32_t Compression(std::string_view bmi) {
  if (bmi.size() < 40) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(bmi.data());
  const uint32_t headerSize = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  if (headerSize < 40) return 0;
  return p[16] | p[17] << 8 | p[18] << 16 | static_cast<uint32_t>(p[19]) << 24;
}

// Straight alpha over white, channel by channel.
void BlendOntoWhite(graphics::Bitmap& bitmap) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      uint8_t* px = row + 4 * x;
      const unsigned a = px[3];
      for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>((px[c] * a + 255 * (255 - a) + 127) / 255);
      px[3] = 0;
    }
  }
  bitmap.SetAlphaFormat(graphics::afIgnored);
}

}  // namespace

bool IsCodedDib(std::string_view bmi) {
  const uint32_t c = Compression(bmi);
  return c == BI_JPEG || c == BI_PNG;
}

std::unique_ptr<graphics::Bitmap> DecodeCodedDib(std::string_view bmi, std::string_view bits, int64_t maxPixels) {
  auto tooLarge = [maxPixels](int64_t w, int64_t h) { return w * h > maxPixels; };
  const uint32_t compression = Compression(bmi);
  rtl::MemoryStream data{std::string(bits)};
  auto bitmap = std::make_unique<graphics::Bitmap>();
  if (compression == BI_JPEG) {
    graphics::JpegImage jpeg;
    jpeg.LoadFromStream(data);
    if (tooLarge(jpeg.Width(), jpeg.Height())) Invalid();
    *bitmap = jpeg.Bitmap();
  } else if (compression == BI_PNG) {
    graphics::PngImage png;
    png.LoadFromStream(data);
    png.AssignTo(*bitmap);
    if (bitmap->PixelFormat() == graphics::pf32bit && bitmap->AlphaFormat() != graphics::afIgnored)
      BlendOntoWhite(*bitmap);
  } else {
    Invalid();
  }
  if (bitmap->Empty() || tooLarge(bitmap->Width(), bitmap->Height())) Invalid();
  if (bitmap->PixelFormat() != graphics::pf24bit) bitmap->SetPixelFormat(graphics::pf24bit);
  return bitmap;
}

}  // namespace gdi
