// Draws JPEG files through DrawImage into an engine that outputs nothing,
// with image resources on, and prints the time taken. When img2pdf is on the
// PATH, it converts the same files and its wall time is printed beside ours.
//
//   engine_images FILE.jpg...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "docengine/document_engine.h"
#include "docengine/settings.h"
#include "platform/graphics/jpeg.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace {

using bench::Seconds;
using bench::Quote;

class NullEngine : public docengine::TgtCustomDocumentEngine {
 public:
  NullEngine() {
    SetCapabilities({docengine::ckText, docengine::ckImage, docengine::ckShape, docengine::ckImageReusable});
    SetMeasurementUnit(docengine::muPixels);
    Preferences().SetUseImagesAsResources(true);
    Preferences().SetOpenAfterCreate(false);
  }
};

}  // namespace

int Run(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.jpg...\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  double drawing = 0;
  {
    NullEngine engine;
    engine.BeginDoc();
    for (int i = 1; i < argc; ++i) {
      graphics::JpegImage picture;
      picture.LoadFromFile(std::string(argv[i]));
      const auto t = std::chrono::steady_clock::now();
      engine.DrawImage(0, 0, picture);
      drawing += Seconds(t);
    }
    engine.EndDoc();
  }
  const double engineTime = Seconds(start);
  std::printf("engine: %d files, %.3f s total, %.3f s in DrawImage\n", argc - 1, engineTime, drawing);

  if (std::system("command -v img2pdf >/dev/null 2>&1") == 0) {
    std::string command = "img2pdf -o /dev/null";
    for (int i = 1; i < argc; ++i) command += " " + Quote(argv[i]);
    const auto t = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double other = Seconds(t);
    if (rc == 0) std::printf("img2pdf: %.3f s; engine / img2pdf = %.2f\n", other, engineTime / other);
  } else {
    std::printf("img2pdf not found: no comparison\n");
  }
  return 0;
}

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const rtl::Exception& error) {
    std::fprintf(stderr, "engine_images: %s\n", rtl::ToUtf8(error.Message()).c_str());
    return 1;
  }
}
