// gen_html text N: an HTML document of N paragraphs of 60 words each, with
// an H2 heading before every 50th, on standard output. The words repeat a
// fixed list, so the same N always gives the same bytes.
// gen_html css R E: a STYLE of R rules (two in five contextual, the rest
// class, id and type rules) and E elements, DIV and P in turn, with classes
// and ids the rules name.
// gen_html blocks N: N bordered DIVs with padding and a background, every
// 10th floated (left and right in turn) with a width, and a list of five
// items (ordered and unordered in turn) after every 50th.
// gen_html table R C [--thead] [--tfoot]: one bordered table of R rows by C
// cells, each cell a few words, every 7th row with a background colour;
// with a THEAD of two header rows and a TFOOT of one row when asked.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Css(long rules, long elements) {
  static const char* const kColours[] = {"red", "green", "blue", "navy", "teal", "maroon", "olive", "purple"};
  std::string out = "<!DOCTYPE html>\n<html><head><title>Generated style</title><style>\n";
  for (long r = 0; r < rules; ++r) {
    const char* colour = kColours[r % 8];
    const long k = r / 5;
    switch (r % 5) {
      case 0: out += "div.c" + std::to_string(k) + " p"; break;
      case 1: out += "div > p.c" + std::to_string(k); break;
      case 2: out += ".c" + std::to_string(k); break;
      case 3: out += "#i" + std::to_string(k); break;
      default: out += "p.c" + std::to_string(k) + ", div.c" + std::to_string(k); break;
    }
    out += std::string(" { color: ") + colour + "; margin-left: " + std::to_string(r % 7) + "px }\n";
  }
  out += "</style></head><body>\n";
  const long names = rules / 5 > 0 ? rules / 5 : 1;
  for (long e = 0; e < elements; ++e) {
    const std::string cls = "c" + std::to_string(e % names);
    const std::string id = "i" + std::to_string((e * 7) % names);
    if (e % 2 == 0) out += "<div class=\"" + cls + " x\" id=" + id + ">";
    else out += "<p class=" + cls + " id=" + id + ">element " + std::to_string(e) + " of the page</p></div>\n";
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  out += "</body></html>\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int Blocks(long n) {
  static const char* const kStyles[] = {"solid", "dashed", "dotted", "double", "groove", "ridge", "inset", "outset"};
  static const char* const kColours[] = {"red", "green", "blue", "navy", "teal", "maroon", "olive", "purple"};
  std::string out = "<!DOCTYPE html>\n<html><head><title>Generated blocks</title></head><body>\n";
  for (long b = 0; b < n; ++b) {
    std::string style = std::string("border: 3px ") + kStyles[b % 8] + " " + kColours[(b / 8) % 8] +
                        "; padding: 4px; margin: 2px; background: #f0f0e0";
    if (b % 10 == 9) style += std::string("; float: ") + (b % 20 == 9 ? "left" : "right") + "; width: 120px";
    out += "<div style=\"" + style + "\">block " + std::to_string(b) + " with a few words of text in it</div>\n";
    if (b % 50 == 49) {
      const char* tag = b % 100 == 49 ? "ol" : "ul";
      out += std::string("<") + tag + ">";
      for (int i = 0; i < 5; ++i) out += "<li>item " + std::to_string(i + 1);
      out += std::string("</") + tag + ">\n";
    }
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  out += "</body></html>\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int Table(long rows, long cols, bool head, bool foot) {
  std::string out = "<!DOCTYPE html>\n<html><head><title>Generated table</title></head><body>\n"
                    "<table border=1 cellpadding=3 cellspacing=0>\n";
  auto row = [&](const char* cell, const std::string& text) {
    out += "<tr>";
    for (long c = 0; c < cols; ++c) {
      out.append("<").append(cell).append(">").append(text).append(" ").append(std::to_string(c + 1));
      out.append("</").append(cell).append(">");
    }
    out += "</tr>\n";
  };
  if (head) {
    out += "<thead>";
    row("th", "head");
    row("th", "sub");
    out += "</thead>\n";
  }
  if (foot) {
    out += "<tfoot>";
    row("td", "foot");
    out += "</tfoot>\n";
  }
  if (head || foot) out += "<tbody>\n";
  for (long r = 0; r < rows; ++r) {
    out += r % 7 == 6 ? "<tr bgcolor=#e0e0f0>" : "<tr>";
    for (long c = 0; c < cols; ++c)
      out += "<td>row " + std::to_string(r + 1) + " cell " + std::to_string(c + 1) + " text</td>";
    out += "</tr>\n";
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  if (head || foot) out += "</tbody>";
  out += "</table></body></html>\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "blocks") == 0) {
    const long n = std::strtol(argv[2], nullptr, 10);
    if (n < 0 || n > 10'000'000) {
      std::fprintf(stderr, "N must be between 0 and 10000000\n");
      return 2;
    }
    return Blocks(n);
  }
  if (argc >= 4 && argc <= 6 && std::strcmp(argv[1], "table") == 0) {
    const long rows = std::strtol(argv[2], nullptr, 10), cols = std::strtol(argv[3], nullptr, 10);
    if (rows < 0 || rows > 10'000'000 || cols < 1 || cols > 1000) {
      std::fprintf(stderr, "R must be between 0 and 10000000, C between 1 and 1000\n");
      return 2;
    }
    bool head = false, foot = false;
    for (int i = 4; i < argc; ++i) {
      if (std::strcmp(argv[i], "--thead") == 0) head = true;
      else if (std::strcmp(argv[i], "--tfoot") == 0) foot = true;
      else {
        std::fprintf(stderr, "unknown option %s\n", argv[i]);
        return 2;
      }
    }
    return Table(rows, cols, head, foot);
  }
  if (argc == 4 && std::strcmp(argv[1], "css") == 0) {
    const long rules = std::strtol(argv[2], nullptr, 10), elements = std::strtol(argv[3], nullptr, 10);
    if (rules < 0 || rules > 10'000'000 || elements < 0 || elements > 10'000'000) {
      std::fprintf(stderr, "R and E must be between 0 and 10000000\n");
      return 2;
    }
    return Css(rules, elements);
  }
  if (argc != 3 || std::strcmp(argv[1], "text") != 0) {
    std::fprintf(stderr,
                 "usage: gen_html text N | gen_html css R E | gen_html blocks N | "
                 "gen_html table R C [--thead] [--tfoot]\n");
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
