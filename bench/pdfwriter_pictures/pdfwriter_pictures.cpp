// Converts pictures to one PDF file the way the shipped conversion does: a
// page the size of each picture, the picture drawn at (0, 0). Prints the
// wall time, the peak resident size and the size of the file.
//
//   pdfwriter_pictures [--direct] OUT.pdf PICTURE...
//   pdfwriter_pictures --variant [--compare] OUT.pdf JPEG...
//   pdfwriter_pictures --make-photos DIR COUNT
// --direct passes JPEG files through unchanged (DrawJPEGDirect).
// --variant writes the JPEG files through the conversion framework's
// writer, each passed through unchanged on a page of its size; --compare
// also times img2pdf on the same files (it stores them unchanged too).
// --make-photos writes COUNT photo-like 2000 x 1500 JPEG files into DIR.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "docengine/settings.h"
#include "pdfwriter/common/image_xobject.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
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

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw rtl::Exception(u"File Not Found: " + rtl::FromUtf8(path));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Smooth shapes under fine noise, different in every file, so that the
// files are as large as camera pictures of that size.
int MakePhotos(const std::string& dir, int count) {
  std::filesystem::create_directories(dir);
  uint32_t seed = 12345;
  for (int k = 0; k < count; ++k) {
    graphics::Bitmap bitmap(2000, 1500, graphics::pf24bit);
    const double phase = k * 0.7;
    for (int y = 0; y < 1500; ++y)
      for (int x = 0; x < 2000; ++x) {
        seed = seed * 1103515245 + 12345;
        const int noise = static_cast<int>(seed >> 27) - 16;
        auto channel = [&](double f, double p) {
          const double v = 128 + 100 * std::sin(x * f + p) * std::cos(y * f * 1.3 + phase) + noise;
          return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        };
        bitmap.SetPixel(x, y, channel(0.004, phase) | channel(0.006, 1 + phase) << 8 | channel(0.009, 2) << 16);
      }
    char name[32];
    std::snprintf(name, sizeof name, "/photo%03d.jpg", k + 1);
    std::ofstream(dir + name, std::ios::binary) << graphics::EncodeJpeg(bitmap, 85, false);
  }
  std::printf("%d photos in %s\n", count, dir.c_str());
  return 0;
}

// JPEG files through the second writer, as the conversion framework sets
// it up; answers the wall time.
double RunVariant(const std::string& out, const std::vector<std::string>& files) {
  const auto start = std::chrono::steady_clock::now();
  variant::TgtPDFEngine engine;
  engine.SetMeasurementUnit(docengine::muPixels);
  engine.SetInputXRes(96);
  engine.SetInputYRes(96);
  engine.Preferences().SetShowSetupDialog(false);
  engine.Preferences().SetOpenAfterCreate(false);
  engine.Preferences().SetUseImagesAsResources(false);
  engine.Page().SetPaperSize(docengine::TgtPaperSize::Custom);
  engine.SetFileName(rtl::FromUtf8(out));
  for (size_t i = 0; i < files.size(); ++i) {
    rtl::MemoryStream data(ReadBytes(files[i]));
    pdfwriter::JpegHeaderInfo info;
    if (!pdfwriter::ReadJpegHeader(data.Bytes(), info))
      throw rtl::Exception(u"Not a JPEG file: " + rtl::FromUtf8(files[i]));
    engine.Page().SetWidth(info.Width);
    engine.Page().SetHeight(info.Height);
    if (i == 0) {
      engine.BeginDoc();
    } else {
      engine.NewPage();
    }
    engine.DrawJPEGDirect(docengine::TgtRect{0, 0, static_cast<double>(info.Width), static_cast<double>(info.Height)},
                          info.Width, info.Height, data);
  }
  engine.EndDoc();
  return Seconds(start);
}

int Variant(int argc, char** argv, int first) {
  const bool compare = argc > first && std::string(argv[first]) == "--compare";
  if (compare) ++first;
  if (argc < first + 2) {
    std::fprintf(stderr, "usage: %s --variant [--compare] OUT.pdf JPEG...\n", argv[0]);
    return 2;
  }
  std::string out = argv[first];
  if (out.size() > 4 && out.substr(out.size() - 4) == ".pdf") out.resize(out.size() - 4);
  const std::vector<std::string> files(argv + first + 1, argv + argc);
  const double pages = static_cast<double>(files.size());
  const double ours = RunVariant(out, files);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("variant: pages %zu  wall %.3f s  pages/s %.1f  peak RSS %ld MiB  output %.1f MiB\n", files.size(), ours,
              pages / ours, usage.ru_maxrss / 1024,
              static_cast<double>(std::filesystem::file_size(out + ".pdf")) / (1 << 20));
  if (!compare) return 0;
  std::string command = "timeout 600 img2pdf -o '" + out + "-img2pdf.pdf'";
  for (const std::string& f : files) command += " '" + f + "'";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "img2pdf failed\n");
    return 1;
  }
  const double peer = Seconds(start);
  std::printf("img2pdf: pages %zu  wall %.3f s  pages/s %.1f  output %.1f MiB\n", files.size(), peer, pages / peer,
              static_cast<double>(std::filesystem::file_size(out + "-img2pdf.pdf")) / (1 << 20));
  std::printf("ratio (ours / img2pdf pages per second): %.2f\n", peer / ours);
  return 0;
}

}  // namespace

int Run(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--variant") return Variant(argc, argv, 2);
  if (argc == 4 && std::string(argv[1]) == "--make-photos") return MakePhotos(argv[2], std::atoi(argv[3]));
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
