// Measures text through both rich-text graphic interfaces: the size, the
// part that fits 500 pixels and the caret positions of each input, with a
// letter spacing of 2 pixels, as one right-to-left-capable run.
//   richtext_measure [--hebrew N] [FILE...]
// FILE holds UTF-8 text; --hebrew N measures a run of N Hebrew letters.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/unicode.h"
#include "richtext/format/win_graphic_interface.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Measure(const char* label, const std::u16string& text) {
  richtext::TRVWinGraphicInterface win;
  richtext::TRVUniscribeGraphicInterface uniscribe;
  std::unique_ptr<gdi::Canvas> canvas = win.CreateScreenCanvas();
  canvas->Font().SetName(u"Arial");
  canvas->Font().SetHeight(-13);
  const int n = static_cast<int>(text.size());
  std::vector<int> carets(text.size() + 1);
  for (auto [name, gi] : {std::pair<const char*, richtext::TRVGraphicInterface*>{"gdi", &win}, {"analysis", &uniscribe}}) {
    gi->SetTextCharacterExtra(*canvas, 2);
    auto start = std::chrono::steady_clock::now();
    const int width = gi->TextSize(*canvas, text.data(), n, true, true).cx;
    const double sizeTime = Seconds(start);
    start = std::chrono::steady_clock::now();
    int fit = 0;
    gdi::Size size;
    gi->MaxFit(*canvas, text.data(), n, 500, true, true, fit, size);
    const double fitTime = Seconds(start);
    start = std::chrono::steady_clock::now();
    gi->GetCaretPositions(*canvas, text.data(), n, 0, 0, true, true, carets.data(), -1, -1);
    const double caretTime = Seconds(start);
    std::printf("%s %s: %d units, width %d (%.3f s), fit %d (%.3f s), carets (%.3f s)\n", label, name, n, width,
                sizeTime, fit, fitTime, caretTime);
    gi->SetTextCharacterExtra(*canvas, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hebrew") == 0 && i + 1 < argc) {
      const long count = std::strtol(argv[++i], nullptr, 10);
      std::u16string text;
      for (long k = 0; k < count; ++k) text += static_cast<char16_t>(0x05D0 + k % 27);
      Measure("hebrew", text);
      continue;
    }
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
      return 1;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    Measure(argv[i], rtl::FromUtf8(bytes.str()));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("wall time %.3f s, peak memory %ld KB\n", Seconds(start), usage.ru_maxrss);
  return 0;
}
