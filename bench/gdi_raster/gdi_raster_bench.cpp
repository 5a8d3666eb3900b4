// Plays enhanced metafiles onto an A4 page at 300 dpi (2480 x 3508 pixels)
// and prints the time each takes.
//   gdi_raster_bench FILE.emf...        time the given files
//   gdi_raster_bench --make OUT.emf     write a 2,000-record sample to time
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile_play.h"

namespace {

std::string Sample() {
  using namespace gdi;
  const Rect frame{0, 0, 21000, 29700};
  HDC dc = CreateEnhMetaFileW(nullptr, &frame, u"bench\0sample\0\0");
  LogFont lf;
  lf.lfHeight = -24;
  lf.SetFaceName(u"Arial");
  HFONT font = CreateFontIndirect(lf);
  SelectObject(dc, font);
  HBRUSH brush = CreateHatchBrush(HS_CROSS, 0x336699);
  SelectObject(dc, brush);
  for (int i = 0; i < 400; ++i) {
    const int x = (i * 37) % 700, y = (i * 53) % 1000;
    Rectangle(dc, x, y, x + 60, y + 40);
    Ellipse(dc, x + 10, y + 10, x + 90, y + 50);
    MoveToEx(dc, x, y, nullptr);
    LineTo(dc, x + 100, y + 80);
    TextOutW(dc, x, y + 50, u"Benchmark text");
  }
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(font);
  DeleteObject(brush);
  return CloseEnhMetaFile(dc);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--make") {
    const std::string emf = Sample();
    std::ofstream(argv[2], std::ios::binary).write(emf.data(), static_cast<std::streamsize>(emf.size()));
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.emf... | --make OUT.emf\n", argv[0]);
    return 2;
  }
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  gdi::HBITMAP page = gdi::CreateCompatibleBitmap(dc, 2480, 3508);
  gdi::SelectObject(dc, page);
  int rc = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::string emf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gdi::PatBlt(dc, 0, 0, 2480, 3508, gdi::WHITENESS);
    const auto start = std::chrono::steady_clock::now();
    try {
      gdi::PlayEnhMetaFile(dc, emf, {0, 0, 2480, 3508});
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
      rc = 1;
      continue;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const gdi::EnhMetaHeader header = gdi::ReadEnhMetaHeader(emf);
    std::printf("%s: %u records, %.1f ms\n", argv[i], header.nRecords, ms);
  }
  gdi::DeleteDC(dc);
  gdi::DeleteObject(page);
  return rc;
}
