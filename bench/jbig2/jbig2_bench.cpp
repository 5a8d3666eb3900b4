// Decodes every JBIG2 image of the given PDF files through our
// /JBIG2Decode filter and writes each as a PBM file, as pdfimages does.
//
//   jbig2 [--make-page OUT.pdf] [--peers] [--out DIR] FILE...
//
// --make-page writes a one-page PDF that holds a text-like A4 page at 300
//   dpi (2480 x 3508) twice: as one MMR generic region (the fax encoder's T.6
//   data) and as one template-0 arithmetic generic region (the MQ encoder of
//   jbig2_writer.h); the file is then decoded like the others.
// --peers also times pdfimages (poppler) on each file, whole process. The
//   ratio ours / pdfimages is printed for files of at least 1 Mpixel only:
//   on the suite's small pictures the peer's process start is its time.
// Each figure is the best of three runs.
// qpdf cuts the raw streams out of the files first (not timed). Prints the
// figures per file, then wall time and peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bench/jbig2/jbig2_writer.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/streams.h"
#include "pdf/filters/jbig2/jbig2_stream.h"
#include "platform/graphics/ccitt.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// A text-like A4 page at 300 dpi: the page bench/ccitt codes.
jbig2writer::Picture TextPage(int width, int height) {
  jbig2writer::Picture p = jbig2writer::Picture::Blank(width, height);
  uint32_t seed = 2024;
  const auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 8; };
  for (int line = 300; line + 60 < height - 300; line += 60) {
    for (int x = 300; x + 40 < width - 300;) {
      if (next() % 6 == 0) {
        x += 25;
        continue;
      }
      const int w = 16 + next() % 14, h = 30 + next() % 10, top = line + 40 - h;
      const int strokes = 2 + next() % 3;
      for (int s = 0; s < strokes; ++s) {
        if (next() % 2) {
          const int sx = x + next() % (w - 4);
          for (int y = top; y < line + 40; ++y)
            for (int dx = 0; dx < 4; ++dx) p.Set(sx + dx, y);
        } else {
          const int sy = top + next() % (h - 4);
          for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < w; ++dx) p.Set(x + dx, sy + dy);
        }
      }
      x += w + 5;
    }
  }
  return p;
}

// One generic region covering the page.
std::string PageStream(const jbig2writer::Picture& page, bool mmr) {
  using namespace jbig2writer;
  std::string coded;
  if (mmr) {
    const graphics::MonoRows rows{page.bits.data(), static_cast<size_t>(page.Stride()), page.width, page.height};
    coded = graphics::EncodeFaxTwoDimensional(rows);
  } else {
    coded = EncodeGeneric(page, 0, NominalAt(0), false);
  }
  const std::string region =
      GenericRegion(RegionInfo(page.width, page.height, 0, 0), mmr, 0, false, mmr ? std::vector<At>{} : NominalAt(0), coded);
  return Segment(0, 48, 1, PageInfo(page.width, page.height)) + Segment(1, 38, 1, region);
}

void MakePage(const fs::path& out) {
  const jbig2writer::Picture page = TextPage(2480, 3508);
  const std::string images[2] = {PageStream(page, true), PageStream(page, false)};
  std::string pdf = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  const auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  const std::string content = "q 297.6 0 0 420.96 0 421 cm /Im1 Do Q\nq 297.6 0 0 420.96 297.6 0 cm /Im2 Do Q\n";
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.2 841.92] /Resources << /XObject << /Im1 5 0 R /Im2 6 0 R "
         ">> >> /Contents 4 0 R >>");
  object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  for (const std::string& data : images)
    object("<< /Type /XObject /Subtype /Image /Width 2480 /Height 3508 /ColorSpace /DeviceGray /BitsPerComponent 1 "
           "/Filter /JBIG2Decode /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  WriteFile(out, pdf);
  std::printf("%s: MMR %zu bytes, arithmetic %zu bytes\n", out.string().c_str(), images[0].size(), images[1].size());
}

struct Image {
  std::string data, globals;
};

// Every stream whose filter is /JBIG2Decode, with its globals, cut out by
// qpdf.
std::vector<Image> CutImages(const fs::path& file, const fs::path& work) {
  fs::create_directories(work);
  const fs::path json = work / "out.json";
  const std::string cmd = "timeout 120 qpdf --json --json-key=qpdf --decode-level=none --json-stream-data=file "
                          "--json-stream-prefix=" + Quote(work / "s") + " " + Quote(file) + " " + Quote(json) +
                          " >/dev/null 2>&1";
  std::vector<Image> images;
  const int rc = std::system(cmd.c_str());
  if (rc != 0 && !fs::exists(json)) return images;
  const std::string text = ReadFile(json);
  static const std::regex filter(R"re("/Filter": "/JBIG2Decode")re");
  static const std::regex globalsRef(R"re("/JBIG2Globals": "(\d+) 0 R")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), filter); it != std::sregex_iterator(); ++it) {
    const size_t at = static_cast<size_t>(it->position());
    const size_t datafile = text.rfind("\"datafile\": \"", at);
    if (datafile == std::string::npos) continue;
    const size_t start = datafile + 13;
    Image image;
    image.data = ReadFile(text.substr(start, text.find('"', start) - start));
    const size_t objStart = text.rfind("\"obj:", at), objEnd = text.find("\"obj:", at);
    const std::string object = text.substr(objStart, objEnd == std::string::npos ? std::string::npos : objEnd - objStart);
    std::smatch m;
    if (std::regex_search(object, m, globalsRef)) {
      std::smatch g;
      const std::regex obj("\"obj:" + m[1].str() + R"re( 0 R": \{\s*"stream": \{\s*"datafile": "([^"]+)")re");
      if (std::regex_search(text, g, obj)) image.globals = ReadFile(g[1].str());
    }
    images.push_back(std::move(image));
  }
  return images;
}

// Our decode of one image, and its PBM. False with the message on an error.
bool DecodeImage(const Image& image, std::string& pbm, std::string& error, int64_t& pixels) {
  int32_t w = 0, h = 0;
  using namespace pdf;
  auto* source = new TgtMemoryStream(new rtl::MemoryStream(image.data), true);
  TgtMemoryStream* globals =
      image.globals.empty() ? nullptr : new TgtMemoryStream(new rtl::MemoryStream(image.globals), true);
  try {
    TgtJBIG2Stream stream(source, globals, true, true);
    if (globals) TgtStreamRef(globals).reset();
    globals = nullptr;
    // The first look decodes the page; then the bytes go straight into the
    // PBM behind its header. The output is 1 = white, PBM's 1 is black.
    stream.LookChar();
    w = stream.GetJBIG2Decoder()->GetWidth();
    h = stream.GetJBIG2Decoder()->GetHeight();
    pixels += int64_t{w} * h;
    pbm = "P4\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
    const size_t header = pbm.size();
    const size_t size = static_cast<size_t>((w + 7) / 8) * static_cast<size_t>(h);
    pbm.resize(header + size);
    auto* at = reinterpret_cast<uint8_t*>(pbm.data() + header);
    const uint32_t n = stream.Read(at, static_cast<uint32_t>(size));
    pbm.resize(header + n);
    for (uint32_t i = 0; i < n; ++i) at[i] = static_cast<uint8_t>(~at[i]);
    return true;
  } catch (const rtl::Exception& e) {
    if (globals) TgtStreamRef(globals).reset();
    const std::u16string& m = e.Message();
    error.assign(m.begin(), m.end());
    return false;
  }
}

long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = Clock::now();
  bool peers = false;
  fs::path outDir = fs::temp_directory_path() / "jbig2_bench";
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--peers") {
      peers = true;
    } else if (a == "--make-page" && i + 1 < argc) {
      MakePage(argv[++i]);
      files.push_back(argv[i]);
    } else if (a == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: jbig2 [--make-page OUT.pdf] [--peers] [--out DIR] FILE...\n");
    return 2;
  }
  fs::create_directories(outDir);
  double oursTotal = 0, oursLarge = 0, peerTotal = 0;
  constexpr int64_t kRatioPixels = 1000000;
  int failures = 0;
  for (const fs::path& file : files) {
    const std::vector<Image> images = CutImages(file, outDir / ("cut-" + file.stem().string()));
    double ours = 0;
    int64_t pixels = 0;
    for (size_t i = 0; i < images.size(); ++i) {
      std::string pbm, error;
      // The best of three runs: the machine may be busy.
      double ms = 1e30;
      bool ok = false;
      int64_t imagePixels = 0;
      for (int run = 0; run < 3; ++run) {
        imagePixels = 0;
        const auto t0 = Clock::now();
        ok = DecodeImage(images[i], pbm, error, imagePixels);
        ms = std::min(ms, Ms(t0));
      }
      pixels += imagePixels;
      if (ok) {
        char name[32];
        std::snprintf(name, sizeof name, "-%03zu.pbm", i);
        WriteFile(outDir / (file.stem().string() + name), pbm);
      }
      ours += ms;
      if (images.size() > 1) std::printf("  image %zu: %.2f ms\n", i, ms);
      if (!ok) {
        ++failures;
        std::printf("%s image %zu: %s\n", file.filename().string().c_str(), i, error.c_str());
      }
    }
    oursTotal += ours;
    std::printf("%-48s %2zu images %9.1f Mpixel ours %9.2f ms", file.filename().string().c_str(), images.size(),
                static_cast<double>(pixels) / 1e6, ours);
    if (peers) {
      const fs::path peerDir = outDir / ("pdfimages-" + file.stem().string());
      fs::create_directories(peerDir);
      const std::string cmd = "timeout 30 pdfimages " + Quote(file) + " " + Quote(peerDir / "img") + " >/dev/null 2>&1";
      double peer = 1e30;
      int rc = 0;
      for (int run = 0; run < 3; ++run) {
        const auto t0 = Clock::now();
        rc = std::system(cmd.c_str());
        peer = std::min(peer, Ms(t0));
      }
      std::printf("  pdfimages %9.2f ms%s", peer, rc == 0 ? "" : " (failed)");
      if (pixels >= kRatioPixels) {
        peerTotal += peer;
        oursLarge += ours;
        std::printf("  ratio %.2f", peer > 0 ? ours / peer : 0.0);
      }
    }
    std::printf("\n");
  }
  std::printf("total ours %.2f ms", oursTotal);
  if (peers && peerTotal > 0)
    std::printf("; files of 1 Mpixel or more: ours %.2f ms, pdfimages %.2f ms, ratio %.2f", oursLarge, peerTotal,
                oursLarge / peerTotal);
  std::printf("\n%d images failed\nwall time: %.2f s\npeak memory: %ld MB\n", failures, Ms(started) / 1000,
              PeakMegabytes());
  return failures ? 1 : 0;
}
