// rtf_read [--text DIR] [--peers] FILE...: reads each file with the RTF
// reader and prints its bytes, time, MB/s and result code. --text writes the
// runs, converted with the reader's current code page, to DIR/<name>.txt
// (UTF-8, a line per paragraph); --peers times `unrtf --text` on the same
// file beside ours (median of 5, alternating; ours in a child that reads the
// file from disk as the peer does).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "richtext/import/rtf_reader.h"

namespace {

using richtext::TRVRTFPosition;
using richtext::TRVRTFReader;

void Attach(TRVRTFReader& r, std::u16string* text) {
  auto add = [text](const std::u16string& s, TRVRTFPosition p) {
    if (!text) return;
    if (p != richtext::rtf_ts_ContinuePara && !text->empty()) *text += u'\n';
    *text += s;
  };
  r.OnNewText = [add](TRVRTFReader& rd, const std::string& s, TRVRTFPosition p) {
    add(rd.AnsiToUnicode(s, rd.GetCurrentCodePage()), p);
  };
  r.OnNewUnicodeText = [add](TRVRTFReader&, const std::u16string& s, TRVRTFPosition p) { add(s, p); };
  r.OnStyleSheet = [](TRVRTFReader&) {};  // read the style sheet, as an import does
}

int ReadOnce(const std::string& bytes, std::u16string* text) {
  TRVRTFReader r;
  Attach(r, text);
  rtl::MemoryStream s(bytes);
  return r.ReadFromStream(s);
}

// What a peer tool does: open the file and read it from disk.
int ReadFile(const std::string& path) {
  TRVRTFReader r;
  Attach(r, nullptr);
  return r.ReadFromFile(path);
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  std::string textDir;
  bool peers = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--text" && i + 1 < argc) textDir = argv[++i];
    else if (a == "--peers") peers = true;
    else files.push_back(a);
  }
  if (files.empty()) {
    std::fputs("usage: rtf_read [--text DIR] [--peers] FILE...\n", stderr);
    return 2;
  }
  bool unrtf = peers && std::system("command -v unrtf >/dev/null 2>&1") == 0;
  if (peers && !unrtf) std::fputs("unrtf is not installed: no peer figures\n", stderr);
  int failed = 0;
  for (const auto& f : files) {
    rtl::MemoryStream m;
    try {
      m.LoadFromFile(f);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", f.c_str(), e.what());
      ++failed;
      continue;
    }
    const std::string& bytes = m.Bytes();
    std::vector<double> times;
    int code = 0;
    for (int run = 0; run < 5; ++run) {
      auto t0 = std::chrono::steady_clock::now();
      code = ReadOnce(bytes, nullptr);
      times.push_back(bench::Seconds(t0));
    }
    double sec = bench::Median(times);
    std::printf("%s: %zu bytes, %.1f ms, %.1f MB/s, %s\n", f.c_str(), bytes.size(), sec * 1000,
                bytes.size() / 1e6 / std::max(sec, 1e-9), richtext::RTFErrorCodeName(richtext::TRVRTFErrorCode(code)));
    if (!textDir.empty()) {
      std::u16string text;
      ReadOnce(bytes, &text);
      std::filesystem::create_directories(textDir);
      std::ofstream(std::filesystem::path(textDir) / (std::filesystem::path(f).stem().string() + ".txt"))
          << rtl::ToUtf8(text) << "\n";
    }
    if (unrtf) {
      auto [ours, peer] = bench::MeasureInterleaved(
          5, [&] { return bench::RunInChild([&] { return ReadFile(f) == 0 ? 0 : 1; }); },
          [&] { return bench::RunCommand("timeout 60 unrtf --text " + bench::Quote(f)); });
      std::printf("  ours %.1f ms, unrtf %.1f ms, ratio %.2f\n", ours.seconds * 1000, peer.seconds * 1000,
                  peer.seconds / std::max(ours.seconds, 1e-9));
    }
  }
  bench::PrintOwnFigures(start);
  return failed ? 1 : 0;
}
