// Writes PAGES pages (100 by default) of 50 text lines each, Latin words
// mixed with Hebrew ones, through the second PDF writer into OUT.pdf and
// through the main writer into OUT-main.pdf, alternating, and prints each
// writer's lines per second (best of the runs, the whole document), their
// ratio, and the time the second writer spent rendering the second half of
// the pages against the first half (its font caches carry over, so the
// second half should be no slower). Prints wall time and peak memory last.
//
//   variant_text [--runs N] OUT.pdf [PAGES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/common/bench_util.h"
#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace {

constexpr int kLines = 50;

struct Timing {
  double first = 0, second = 0;  // seconds rendering the first and the second half of the pages
  double total = 0;              // the whole document, from the first line to the file
  bool ok = true;
};

std::u16string Line(int page, int line) {
  static const std::u16string words[] = {u"quick", u"\u05E9\u05DC\u05D5\u05DD", u"brown", u"\u05E2\u05D5\u05DC\u05DD",
                                         u"fox", u"jumps", u"\u05D1\u05D9\u05EA", u"over", u"lazy", u"dogs"};
  std::u16string text;
  for (int w = 0; w < 9; ++w) {
    if (w > 0) text += u' ';
    text += words[(page * 7 + line * 3 + w) % 10];
  }
  return text;
}

template <class Engine>
Timing WritePages(const std::string& stem, int pages) {
  Timing t;
  try {
    Engine engine;
    engine.SetMeasurementUnit(docengine::muPixels);
    engine.SetInputXRes(96);
    engine.SetInputYRes(96);
    engine.Page().SetPaperSize(docengine::TgtPaperSize::Custom);
    engine.Page().SetWidth(816);
    engine.Page().SetHeight(1056);
    engine.Preferences().SetOpenAfterCreate(false);
    engine.Preferences().SetShowSetupDialog(false);
    engine.SetFileName(rtl::FromUtf8(stem));
    engine.Font().SetName(u"Arial");
    engine.Font().SetSize(11);
    // A page's text is written between these two events, whenever the
    // engine renders the page.
    int rendered = 0;
    std::chrono::steady_clock::time_point pageStart;
    engine.OnBeforeBeginPage = [&](rtl::Object*) { pageStart = std::chrono::steady_clock::now(); };
    engine.OnBeforeEndPage = [&](rtl::Object*) {
      (++rendered <= pages / 2 ? t.first : t.second) += bench::Seconds(pageStart);
    };
    const auto start = std::chrono::steady_clock::now();
    engine.BeginDoc();
    for (int page = 1; page <= pages; ++page) {
      if (page > 1) engine.NewPage();
      for (int line = 0; line < kLines; ++line) engine.TextOut(48, 48 + line * 19, Line(page, line));
    }
    engine.EndDoc();
    t.total = bench::Seconds(start);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", rtl::ToUtf8(e.Message()).c_str());
    t.ok = false;
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  bool compare = false;
  int runs = 3;
  std::string out;
  int pages = 100;
  for (int i = 1; i < argc; ++i) {
    if (bench::CommonOption(argc, argv, i, compare, runs)) continue;
    if (out.empty()) out = argv[i];
    else pages = std::atoi(argv[i]);
  }
  if (out.empty() || pages < 2) {
    std::fprintf(stderr, "usage: %s [--runs N] OUT.pdf [PAGES]\n", argv[0]);
    return 2;
  }
  std::string stem = out;
  if (stem.size() > 4 && stem.substr(stem.size() - 4) == ".pdf") stem.resize(stem.size() - 4);

  Timing variant{0, 0, 1e300}, main{0, 0, 1e300};
  bool ok = true;
  for (int r = 0; r < std::max(runs, 1); ++r) {
    const Timing a = WritePages<variant::TgtPDFEngine>(stem, pages);
    const Timing b = WritePages<pdfwriter::TgtPDFEngine>(stem + "-main", pages);
    ok = ok && a.ok && b.ok;
    if (a.total < variant.total) variant = a;
    if (b.total < main.total) main = b;
  }
  const double lines = static_cast<double>(pages) * kLines;
  const double ours = lines / variant.total, theirs = lines / main.total;
  std::printf("variant %10.0f lines/s  (%.3f s; pages rendered: first half %.3f s, second half %.3f s)\n", ours,
              variant.total, variant.first, variant.second);
  std::printf("main    %10.0f lines/s  (%.3f s; pages rendered: first half %.3f s, second half %.3f s)\n", theirs,
              main.total, main.first, main.second);
  std::printf("variant / main lines/s: %.3f\n", ours / theirs);
  std::printf("variant second half / first half time: %.3f\n", variant.second / variant.first);
  bench::PrintOwnFigures(start);
  return ok ? 0 : 1;
}
