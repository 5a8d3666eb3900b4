// Images that img2pdf puts into PDF files (PNG with its predictors, JPEG;
// gray, palette and one-bit pictures), saved by us and by pdfimages: our
// 24-bit BMP pixels are its PPM/PGM pixels, our PBM its PBM, and JPEG data
// the bytes `pdfimages -j` writes.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "pdf/core/pd_document.h"
#include "pdf/pages/image.h"
#include "pdf/pages/page_tree.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

uint32_t Crc(const std::string& bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Chunk(const std::string& type, const std::string& data) {
  return Be32(static_cast<uint32_t>(data.size())) + type + data + Be32(Crc(type + data));
}

// A PNG of packed rows (each led by filter byte 0 here).
std::string Png(int width, int height, int depth, int colourType, const std::string& packedRows,
                const std::string& palette = "") {
  std::string header = Be32(static_cast<uint32_t>(width)) + Be32(static_cast<uint32_t>(height));
  header += static_cast<char>(depth), header += static_cast<char>(colourType), header.append(3, '\0');
  std::string out = "\x89PNG\r\n\x1A\n" + Chunk("IHDR", header);
  if (!palette.empty()) out += Chunk("PLTE", palette);
  return out + Chunk("IDAT", rtl::DeflateBytes(packedRows, 9)) + Chunk("IEND", "");
}

constexpr int kW = 23, kH = 7;

// Rows of samples from f(x, y, component), bytes per row as packed.
template <typename F>
std::string Rows(int comps, int depth, F f) {
  std::string out;
  for (int y = 0; y < kH; ++y) {
    out += '\0';
    if (depth == 1) {
      for (int x = 0; x < kW; x += 8) {
        int byte = 0;
        for (int b = 0; b < 8; ++b) byte |= (x + b < kW ? f(x + b, y, 0) & 1 : 0) << (7 - b);
        out += static_cast<char>(byte);
      }
    } else {
      for (int x = 0; x < kW; ++x)
        for (int c = 0; c < comps; ++c) out += static_cast<char>(f(x, y, c));
    }
  }
  return out;
}

std::string Jpeg(bool gray) {
  graphics::Bitmap b(kW, kH, graphics::pf24bit);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) b.SetPixel(x, y, static_cast<graphics::Color>((x * 11) | (y * 30) << 8 | 0x600000));
  graphics::JpegImage j;
  j.Assign(b);
  if (gray) j.SetGrayscale(true);
  rtl::MemoryStream s;
  j.SaveToStream(s);
  return s.Bytes();
}

// Pixels of a P5/P6 file as RGB, or a P4 file's packed rows.
std::string PnmBody(const std::string& data, char& kind) {
  kind = data.size() > 1 ? data[1] : 0;
  size_t at = 2;
  for (int fields = kind == '4' ? 2 : 3; fields > 0; --fields) {
    while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
    while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) ++at;
  }
  std::string body = data.substr(std::min(at + 1, data.size()));
  if (kind != '5') return body;
  std::string rgb;
  for (char c : body) rgb.append(3, c);
  return rgb;
}

TEST(ImagePeer, Img2pdfImagesAsPdfimagesWritesThem) {
  if (testsupport::RunTool("timeout 20 img2pdf --version") != 0 || testsupport::RunTool("timeout 20 pdfimages -v") != 0)
    GTEST_SKIP() << "no img2pdf or pdfimages";
  std::string palette;
  for (uint32_t c : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x808080u}) palette += Be32(c).substr(1);
  const struct {
    const char* name;
    std::string bytes;
    TgtOutFormat format;
    int tolerance;  // another JPEG decoder
  } cases[] = {
      {"rgb.png", Png(kW, kH, 8, 2, Rows(3, 8, [](int x, int y, int c) { return (x * 11 + y * 37 + c * 80) & 0xFF; })),
       ofBMP, 0},
      {"gray.png", Png(kW, kH, 8, 0, Rows(1, 8, [](int x, int y, int) { return (x * 11 + y * 5) & 0xFF; })), ofBMP, 0},
      {"palette.png", Png(kW, kH, 8, 3, Rows(1, 8, [](int x, int y, int) { return (x + y) % 4; }), palette), ofBMP, 0},
      {"mono.png", Png(kW, kH, 1, 0, Rows(1, 1, [](int x, int y, int) { return (x / 3 + y) % 2; })), ofPBM, 0},
      {"rgb.jpg", Jpeg(false), ofJPEG, 0},
      {"gray.jpg", Jpeg(true), ofBMP, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = testsupport::MakeTempDir("peer");
    testsupport::WriteFile(dir / c.name, c.bytes);
    const fs::path pdf = dir / "out.pdf";
    ASSERT_EQ(testsupport::RunTool("timeout 60 img2pdf " + Quote(dir / c.name) + " -o " + Quote(pdf)), 0);
    ASSERT_EQ(testsupport::RunTool("timeout 60 pdfimages " + Quote(pdf) + " " + Quote(dir / "a")), 0);
    ASSERT_EQ(testsupport::RunTool("timeout 60 pdfimages -j " + Quote(pdf) + " " + Quote(dir / "j")), 0);

    TgtPDDocument doc(std::make_unique<TgtPDBaseDoc>());
    doc.BaseDoc()->LoadDocument(rtl::FromUtf8(pdf.string()), "");
    TgtPDPageTree tree(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
    TgtPDResource* res = tree.GetPage(1)->Resource();
    ASSERT_EQ(res->XObjectCount(), 1);
    ASSERT_EQ(res->GetXObject(0)->SubType(), xtImage);
    auto* image = static_cast<TgtPDImage*>(res->GetXObject(0));
    rtl::MemoryStream ours;
    TgtOutFormat format = ofPPM;
    image->SaveToStream(ours, true, format);
    ASSERT_EQ(format, c.format);

    std::string peerFile;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (n.rfind(format == ofJPEG ? "j-000." : "a-000.", 0) == 0) peerFile = e.path().string();
    }
    ASSERT_FALSE(peerFile.empty());
    const std::string theirs = testsupport::ReadFile(peerFile);
    if (format == ofJPEG) {
      EXPECT_EQ(ours.Bytes(), theirs);
      EXPECT_EQ(ours.Bytes(), c.bytes);
      continue;
    }
    char kind = 0;
    const std::string body = PnmBody(theirs, kind);
    if (format == ofPBM) {
      ASSERT_EQ(kind, '4');
      EXPECT_EQ(ours.Bytes().substr(ours.Bytes().find('\r', 3) + 1), body);
      continue;
    }
    graphics::Bitmap b;
    b.LoadFromStream(ours);
    ASSERT_EQ(b.BitsPerPixel(), 24);
    ASSERT_EQ(b.Width(), kW);
    ASSERT_EQ(body.size(), static_cast<size_t>(kW * kH * 3));
    int worst = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int k = 0; k < 3; ++k) {
          const int mine = b.ScanLine(y)[3 * x + 2 - k];
          worst = std::max(worst, std::abs(mine - static_cast<unsigned char>(body[static_cast<size_t>(3 * (y * kW + x) + k)])));
        }
    EXPECT_LE(worst, c.tolerance);
  }
}

}  // namespace
