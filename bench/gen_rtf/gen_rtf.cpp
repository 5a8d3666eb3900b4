// gen_rtf text N | table P R C | styles S P | pictures N | hostile KIND N:
// writes an RTF file to standard output. text: N paragraphs of 60 words;
// table: P such paragraphs, then an R x C table whose first row is a heading
// row; styles: a style sheet of S entries as Word writes them (Normal, then
// paragraph styles based on it, each with a linked character style), then P
// such paragraphs, each in one of the styles; pictures: N paragraphs, each
// followed by a 640 x 480 photo-like JPEG (\jpegblip, 4 by 3 inches; eight
// different pictures); hostile: nest (N "{"),
// cells (N \cellx, then 100,000 "{"), word (a control word of N letters),
// unknown (N unknown control words), bin (a \bin of N bytes announced in a
// picture that holds one), cellgroups (5,000 \cellx, then N groups that each
// change a cell), definitions (N empty fonts, N empty styles, N empty lists of
// one level).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/rtl/hex.h"
#include "platform/rtl/streams.h"

namespace {

const char* const kWords[] = {"alpha", "river", "stone", "quiet", "garden", "paper", "window", "yellow",
                              "market", "silver", "orange", "letter", "bridge", "winter", "castle", "forest"};

std::string Paragraph(long i) {
  std::string p = "\\pard\\plain\\f0\\fs22 ";
  for (int w = 0; w < 60; ++w) {
    if (w == 10) p += "{\\b ";
    p += kWords[(i * 7 + w * 3) % 16];
    if (w == 12) p += "}";
    p += w == 59 ? "." : " ";
  }
  return p + "\\par\n";
}

const char* kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
    "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\n";

// Normal, then pairs of a paragraph style and its linked character style.
void Styles(long entries, long paragraphs) {
  std::string sheet = "{\\stylesheet{\\ql\\f0\\fs22\\snext0\\sqformat Normal;}";
  const long pairs = (entries - 1) / 2;
  for (long i = 1; i <= pairs; ++i) {
    const std::string n = std::to_string(i), c = std::to_string(pairs + i);
    const std::string look = "\\f0\\fs" + std::to_string(20 + 2 * (i % 8)) + (i % 3 ? "" : "\\b");
    sheet += "{\\s" + n + "\\ql\\sb" + std::to_string(40 * (i % 5)) + look + "\\sbasedon0\\snext0\\slink" + c +
             " Style " + n + ";}";
    sheet += "{\\*\\cs" + c + "\\additive" + look + "\\sbasedon" + std::to_string(2 * pairs + 1) + "\\slink" + n +
             " Style " + n + " Char;}";
  }
  sheet += "{\\*\\cs" + std::to_string(2 * pairs + 1) + "\\additive Default Paragraph Font;}}\n";
  std::fputs(sheet.c_str(), stdout);
  for (long p = 0; p < paragraphs; ++p) {
    const long i = pairs ? 1 + p % pairs : 0;
    const std::string look = "\\f0\\fs" + std::to_string(20 + 2 * (i % 8)) + (i % 3 ? "" : "\\b");
    std::string para = Paragraph(p);
    para.replace(0, std::string("\\pard\\plain\\f0\\fs22 ").size(),
                 "\\pard\\plain\\s" + std::to_string(i) + "\\sb" + std::to_string(40 * (i % 5)) + look + " ");
    std::fputs(para.c_str(), stdout);
  }
}

void Table(long rows, long cols) {
  for (long r = 0; r < rows; ++r) {
    std::string row = "\\trowd\\trgaph108";
    if (r == 0) row += "\\trhdr";
    for (long c = 0; c < cols; ++c) row += "\\cellx" + std::to_string((c + 1) * 1500);
    for (long c = 0; c < cols; ++c) row += "\\pard\\intbl r" + std::to_string(r) + "c" + std::to_string(c) + "\\cell";
    row += "\\row\n";
    std::fputs(row.c_str(), stdout);
  }
  std::fputs("\\pard\\par\n", stdout);
}

// A photo-like picture: smooth colour fields with grain, so that it
// compresses as photographs do.
std::string Photo(int seed) {
  const int w = 640, h = 480;
  graphics::Bitmap b(w, h, graphics::pf24bit);
  uint32_t r = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      r = r * 1664525u + 1013904223u;
      const int grain = static_cast<int>(r >> 28) - 8;
      auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
      row[x * 3] = clamp((x * 255) / w + grain + seed * 20);
      row[x * 3 + 1] = clamp((y * 255) / h + grain);
      row[x * 3 + 2] = clamp(((x + y) * 255) / (w + h) + grain - seed * 10);
    }
  }
  graphics::JpegImage jpg;
  jpg.Assign(b);
  rtl::MemoryStream s;
  jpg.SaveToStream(s);
  return "{\\pict\\jpegblip\\picw640\\pich480\\picwgoal5760\\pichgoal4320 " + rtl::BytesToHex(s.Bytes()) + "}";
}

int Usage() {
  std::fputs("usage: gen_rtf text N | table P R C | styles S P | pictures N | hostile nest|cells|word|unknown|bin|cellgroups|definitions N\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string mode = argv[1];
  if (mode == "pictures") {
    const long n = std::atol(argv[2]);
    std::string photos[8];
    for (int i = 0; i < 8; ++i) photos[i] = Photo(i);
    std::fputs(kHeader, stdout);
    for (long i = 0; i < n; ++i) {
      std::fputs(Paragraph(i).c_str(), stdout);
      std::fputs(("\\pard\\qc " + photos[i % 8] + "\\par\n").c_str(), stdout);
    }
    std::fputs("}\n", stdout);
    return 0;
  }
  if (mode == "styles" && argc >= 4) {
    std::fputs(kHeader, stdout);
    Styles(std::atol(argv[2]), std::atol(argv[3]));
    std::fputs("}\n", stdout);
    return 0;
  }
  if (mode == "text" || mode == "table") {
    if (mode == "table" && argc < 5) return Usage();
    long n = std::atol(argv[2]);
    std::fputs(kHeader, stdout);
    for (long i = 0; i < n; ++i) std::fputs(Paragraph(i).c_str(), stdout);
    if (mode == "table") Table(std::atol(argv[3]), std::atol(argv[4]));
    std::fputs("}\n", stdout);
    return 0;
  }
  if (mode != "hostile" || argc < 4) return Usage();
  std::string kind = argv[2];
  long n = std::atol(argv[3]);
  std::string out;
  if (kind == "nest") out = std::string(static_cast<size_t>(n), '{');
  else if (kind == "cells") {
    out = "{\\rtf1\\trowd";
    for (long i = 0; i < n; ++i) out += "\\cellx" + std::to_string(i * 10);
    out += std::string(100000, '{');
  } else if (kind == "word") out = "{\\rtf1 \\" + std::string(static_cast<size_t>(n), 'k') + "}";
  else if (kind == "unknown") {
    out = "{\\rtf1 ";
    for (long i = 0; i < n; ++i) out += "\\zq ";
    out += "}";
  } else if (kind == "bin") out = "{\\pict\\picw2147483647\\pich2147483647\\bin" + std::to_string(n) + " x}";
  else if (kind == "cellgroups") {
    out = "{\\rtf1\\trowd";
    for (long i = 0; i < 5000; ++i) out += "\\cellx" + std::to_string(i * 10);
    for (long i = 0; i < n; ++i) out += "{\\clvmgf}";
    out += "}";
  } else if (kind == "definitions") {
    auto repeat = [n](const char* unit) {
      std::string r;
      for (long i = 0; i < n; ++i) r += unit;
      return r;
    };
    out = "{\\rtf1{\\fonttbl" + repeat("{\\f1}") + "}{\\stylesheet" + repeat("{}") + "}{\\*\\listtable" +
          repeat("{\\list{\\listlevel}}") + "}x}";
  } else return Usage();
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
