// Converts pictures to one PDF file the way the shipped conversion does: a
// page the size of each picture, the picture drawn at (0, 0). Prints the
// wall time, the peak resident size and the size of the file.
//
//   pdfwriter_pictures [--direct] OUT.pdf PICTURE...
// --direct passes JPEG files through unchanged (DrawJPEGDirect).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace {

std::unique_ptr<graphics::Graphic> Load(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  std::unique_ptr<graphics::Graphic> picture;
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".JPG") {
    picture = std::make_unique<graphics::JpegImage>();
  } else if (ext == ".png" || ext == ".PNG") {
    picture = std::make_unique<graphics::PngImage>();
  } else {
    picture = std::make_unique<graphics::Bitmap>();
  }
  picture->LoadFromFile(path);
  return picture;
}

}  // namespace

int Run(int argc, char** argv) {
  int first = 1;
  const bool direct = argc > 1 && std::string(argv[1]) == "--direct";
  if (direct) ++first;
  if (argc < first + 2) {
    std::fprintf(stderr, "usage: %s [--direct] OUT.pdf PICTURE...\n", argv[0]);
    return 2;
  }
  std::string out = argv[first];
  if (out.size() > 4 && out.substr(out.size() - 4) == ".pdf") out.resize(out.size() - 4);

  const auto start = std::chrono::steady_clock::now();
  pdfwriter::TgtPDFEngine engine;
  engine.SetMeasurementUnit(docengine::muPixels);
  engine.Preferences().SetOpenAfterCreate(false);
  engine.Page().SetPaperSize(docengine::TgtPaperSize::Custom);
  engine.SetFileName(rtl::FromUtf8(out));
  for (int i = first + 1; i < argc; ++i) {
    std::unique_ptr<graphics::Graphic> picture = Load(argv[i]);
    engine.Page().SetWidth(picture->Width());
    engine.Page().SetHeight(picture->Height());
    if (i == first + 1) {
      engine.BeginDoc();
    } else {
      engine.NewPage();
    }
    const bool jpeg = dynamic_cast<graphics::JpegImage*>(picture.get()) != nullptr;
    engine.ImageSettings().SetOutputImageFormat(jpeg ? docengine::ifJPEG : docengine::ifBMP);
    if (direct && jpeg) {
      engine.DrawJPEGDirect(docengine::TgtRect{0, 0, static_cast<double>(picture->Width()),
                                               static_cast<double>(picture->Height())},
                            *picture);
    } else {
      engine.DrawImage(0, 0, *picture);
    }
  }
  engine.EndDoc();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto bytes = std::filesystem::file_size(out + ".pdf");
  std::printf("pages %d  wall %.3f s  per page %.1f ms  peak RSS %ld MiB  output %.1f MiB\n", argc - first - 1,
              seconds, 1000 * seconds / (argc - first - 1), usage.ru_maxrss / 1024,
              static_cast<double>(bytes) / (1 << 20));
  return 0;
}

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", rtl::ToUtf8(e.Message()).c_str());
    return 1;
  }
}
