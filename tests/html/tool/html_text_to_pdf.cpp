// Test driver: a plain-text file through the HTML viewer and the render
// interface into the PDF writer with the engine's default page, as the
// conversion road runs it. Exits non-zero with the error's message on bad
// input; prints its wall time and peak memory last.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include "docengine/render_interfaces.h"
#include "html/viewer.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: html_text_to_pdf IN.txt OUT.pdf\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  int code = 0;
  try {
    html::RARIDAzuvav viewer;
    viewer.LoadTextFile(rtl::FromUtf8(argv[1]));
    pdfwriter::TgtPDFEngine engine;
    engine.SetFileName(rtl::FromUtf8(argv[2]));
    docengine::TgtHtmlViewInterface render;
    render.SetEngine(&engine);
    render.RenderDocument(viewer);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    code = 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("wall time %.3f s, peak memory %.1f MB\n", wall, usage.ru_maxrss / 1024.0);
  return code;
}
