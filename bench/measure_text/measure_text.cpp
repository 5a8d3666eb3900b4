// Cuts and measures text the way the Word layout does before it places a
// paragraph: one Arial 11 paragraph per line of FILE, its text cut into
// pieces and every piece measured in a region WIDTH pixels wide (600 by
// default), words wider than that cut to fit. Prints paragraphs and pieces
// per second and the total, and beside it, as a baseline, one canvas
// measure of each whole line.
//   measure_text FILE [WIDTH]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_tags.h"
#include "platform/rtl/unicode.h"

using namespace framework;

namespace {

std::vector<std::u16string> ReadLines(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "measure_text: cannot read %s\n", path);
    std::exit(1);
  }
  std::vector<std::u16string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(rtl::FromUtf8(line));
  }
  return lines;
}

std::unique_ptr<TgtParagraph> MakeParagraph(const std::u16string& text) {
  auto paragraph = std::make_unique<TgtParagraph>();
  paragraph->SetTag(std::make_unique<TgtparagraphTag>(paragraph.get()));
  auto run = std::make_unique<TgtRun>();
  auto font = std::make_unique<TgtFont>();
  font->Name = u"Arial";
  font->Size = 11;
  run->RunProperties()->SetFont(std::move(font));
  run->Add(std::make_unique<TgtTextitem>(text, run->FinalRunProperties()));
  paragraph->Add(std::move(run));
  return paragraph;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: measure_text FILE [WIDTH]\n");
    return 2;
  }
  const int width = argc == 3 ? std::atoi(argv[2]) : 600;
  if (width <= 0) {
    std::fprintf(stderr, "measure_text: WIDTH must be a positive number of pixels\n");
    return 2;
  }
  const std::vector<std::u16string> lines = ReadLines(argv[1]);
  std::vector<std::unique_ptr<TgtParagraph>> paragraphs;
  for (const auto& line : lines) paragraphs.push_back(MakeParagraph(line));
  TgtVCLCanvas canvas;

  const auto measured = std::chrono::steady_clock::now();
  size_t pieces = 0;
  const gdi::Rect region{0, 0, width, 1000};
  for (auto& paragraph : paragraphs) {
    auto& tag = static_cast<TgtparagraphTag&>(*paragraph->Tag());
    tag.BreakTextRuns();
    tag.Measure(region, canvas);
    for (const auto& run : paragraph->Items()) pieces += static_cast<TgtRun&>(*run).Count();
  }
  const double seconds = bench::Seconds(measured);

  // The baseline: the canvas's measure of each whole line, once.
  TgtFont font;
  font.Name = u"Arial";
  font.Size = 11;
  canvas.SetFont(&font);
  const auto baselineStart = std::chrono::steady_clock::now();
  long long total = 0;
  for (const auto& line : lines) total += canvas.Measure(line).cx;
  const double baseline = bench::Seconds(baselineStart);
  canvas.SetFont(nullptr);

  const double per = seconds > 0 ? 1 / seconds : 0;
  std::printf("%zu paragraphs, %zu pieces in a %d px region: %.0f paragraphs/s, %.0f pieces/s, %.1f ms\n",
              paragraphs.size(), pieces, width, paragraphs.size() * per, pieces * per, seconds * 1000);
  std::printf("baseline, one measure per whole line: %.1f ms (%lld px in all)\n", baseline * 1000, total);
  bench::PrintOwnFigures(start);
  return 0;
}
