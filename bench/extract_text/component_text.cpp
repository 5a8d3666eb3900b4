// The --component road of extract_text (apart from the text device's
// includes, whose page types the component's own would clash with).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/common/bench_util.h"
#include "bench/extract_text/component_text.h"
#include "pdf/components/pdf_document.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace fs = std::filesystem;

// The SaveAsText road: its UTF-16LE file, kept as UTF-8 pages with --out.
int ComponentFile(const std::string& file, const std::string& out) {
  const auto start = std::chrono::steady_clock::now();
  const std::string stem = fs::path(file).stem().string();
  const fs::path utf16 = fs::temp_directory_path() / ("extract_text-" + std::to_string(getpid()) + "-" + stem + ".utf16");
  int32_t pages = 0;
  try {
    pdf::TgtPDFDocument doc;
    doc.LoadFromFile(rtl::FromUtf8(file), u"");
    pages = doc.PageCount();
    doc.SaveAsText(rtl::FromUtf8(utf16.string()), u"", true, false);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
    std::printf("%s: error\n", fs::path(file).filename().c_str());
    std::fflush(stdout);
    fs::remove(utf16);
    return 1;
  }
  const double seconds = bench::Seconds(start);
  if (!out.empty() && fs::exists(utf16)) {
    rtl::FileStream in(utf16.string(), rtl::fmOpenRead);
    std::string bytes(static_cast<size_t>(in.Size()), '\0');
    in.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    std::u16string wide;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      wide += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    // "Page N" lines become the form feeds that end the pages before them.
    std::string text;
    bool first = true;
    for (size_t at = 0; at < wide.size();) {
      size_t end = wide.find(u"\r\n", at);
      if (end == std::u16string::npos) end = wide.size();
      const std::u16string line = wide.substr(at, end - at);
      at = end + 2;
      if (line.rfind(u"Page ", 0) == 0 && line.size() > 5 &&
          line.find_first_not_of(u"0123456789", 5) == std::u16string::npos) {
        if (!first) text += '\f';
        first = false;
        continue;
      }
      text += rtl::ToUtf8(line) + "\n";
    }
    if (!first) text += '\f';
    rtl::FileStream f((fs::path(out) / (stem + ".txt")).string(), rtl::fmCreate);
    f.Write(text.data(), static_cast<int64_t>(text.size()));
  }
  fs::remove(utf16);
  std::printf("%s: %d pages, ours %.3f s (component)", fs::path(file).filename().c_str(), pages, seconds);
  std::fflush(stdout);
  return 0;
}

