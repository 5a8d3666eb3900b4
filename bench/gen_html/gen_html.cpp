// gen_html text N: an HTML document of N paragraphs of 60 words each, with
// an H2 heading before every 50th, on standard output. The words repeat a
// fixed list, so the same N always gives the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "text") != 0) {
    std::fprintf(stderr, "usage: gen_html text N\n");
    return 2;
  }
  const long n = std::strtol(argv[2], nullptr, 10);
  if (n < 0 || n > 10'000'000) {
    std::fprintf(stderr, "N must be between 0 and 10000000\n");
    return 2;
  }
  static const char* const kWords[] = {"lorem", "ipsum", "dolor",   "sit",    "amet",   "consectetur", "adipiscing",
                                       "elit",  "sed",   "do",      "eiusmod", "tempor", "incididunt", "labore",
                                       "et",    "magna", "aliqua",  "enim",   "minim",  "veniam",      "quis"};
  constexpr size_t kCount = sizeof(kWords) / sizeof(kWords[0]);
  std::string out = "<!DOCTYPE html>\n<html><head><title>Generated text</title></head><body>\n";
  size_t word = 0;
  for (long p = 0; p < n; ++p) {
    if (p % 50 == 0) out += "<h2>Section " + std::to_string(p / 50 + 1) + "</h2>\n";
    out += "<p>";
    for (int w = 0; w < 60; ++w) {
      if (w) out += ' ';
      out += kWords[word++ % kCount];
    }
    out += "</p>\n";
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  out += "</body></html>\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
