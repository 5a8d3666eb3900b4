#pragma once
// What the HTML tests share: a markup file converted by bench/convert_document
// in a confined process, its first page as pixels, word boxes and page
// texts, and a section list drawing on a small metafile.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <memory>
#include <string>

#include "html/document.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/metafile.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace htmltest {

// A white memory bitmap to draw on, read back as 0xRRGGBB.
struct Board {
  gdi::HDC dc = nullptr;
  gdi::HBITMAP bitmap = nullptr;
  gdi::Canvas canvas;
  Board(int w, int h) {
    dc = gdi::CreateCompatibleDC(nullptr);
    bitmap = gdi::CreateCompatibleBitmap(dc, w, h);
    gdi::SelectObject(dc, bitmap);
    gdi::PatBlt(dc, 0, 0, w, h, gdi::WHITENESS);
    canvas.SetHandle(dc);
  }
  ~Board() {
    canvas.SetHandle(nullptr);
    gdi::DeleteDC(dc);
    gdi::DeleteObject(bitmap);
  }
  uint32_t At(int x, int y) const {
    const gdi::COLORREF c = gdi::GetPixel(dc, x, y);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  }
};

inline std::filesystem::path ConvertTool() {
  return testsupport::BinaryDir() / "bench/convert_document/convert_document";
}

// DIR/NAME written with BYTES and converted there: the PDF's path, checked
// for a clean exit, no internet socket, no sanitizer report and qpdf's
// consent.
inline std::filesystem::path ConvertConfined(const std::filesystem::path& dir, const std::string& name,
                                             const std::string& bytes) {
  testsupport::WriteFile(dir / name, bytes);
  const testsupport::ConfinedRun run = testsupport::RunConfined(
      {ConvertTool().string(), "--out", dir.string(), "--", (dir / name).string()}, 300, dir);
  EXPECT_EQ(run.run.code, 0) << name << run.run.out;
  EXPECT_FALSE(run.OpenedInternetSocket()) << name << run.trace;
  EXPECT_FALSE(run.sanitizerReport) << name << run.run.out;
  const std::filesystem::path pdf = dir / (std::filesystem::path(name).stem().string() + ".pdf");
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf.string()}, 60).code, 0) << name;
  return pdf;
}

// The first page at 96 dpi.
struct Picture {
  int w = 0, h = 0;
  std::string rgb;
  explicit Picture(const std::filesystem::path& pdf) {
    const std::filesystem::path stem = pdf.parent_path() / (pdf.stem().string() + "-96");
    if (testsupport::RunProgram(
            {"pdftoppm", "-r", "96", "-f", "1", "-l", "1", "-singlefile", pdf.string(), stem.string()}, 60)
            .code != 0)
      return;
    const std::string image = testsupport::ReadFile(stem.string() + ".ppm");
    int maxval = 0, used = 0;
    if (std::sscanf(image.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used) != 3) return;
    rgb = image.substr(static_cast<size_t>(used) + 1);
  }
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFF;
    const size_t i = 3 * (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x));
    return uint32_t(uint8_t(rgb[i])) << 16 | uint32_t(uint8_t(rgb[i + 1])) << 8 | uint8_t(rgb[i + 2]);
  }
  // Pixels of exactly the colour (give or take 3 per channel).
  int Count(uint32_t colour) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += Near(At(x, y), colour);
    return n;
  }
  static bool Near(uint32_t a, uint32_t b) {
    for (int s : {0, 8, 16})
      if (std::abs(int(a >> s & 255) - int(b >> s & 255)) > 3) return false;
    return true;
  }
};

struct Box {
  double left = -1, top = -1, right = -1, bottom = -1;
};

// The box of a word in pixels (pdftotext gives points; 0.75 points a pixel).
inline Box WordBox(const std::filesystem::path& pdf, const std::string& word, int page = 1) {
  const std::string p = std::to_string(page);
  const std::string html =
      testsupport::RunProgram({"pdftotext", "-bbox", "-f", p, "-l", p, pdf.string(), "-"}, 60).out;
  const std::regex box("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">" + word +
                       "</word>");
  std::smatch m;
  if (!std::regex_search(html, m, box)) return {};
  return {std::stod(m[1]) / 0.75, std::stod(m[2]) / 0.75, std::stod(m[3]) / 0.75, std::stod(m[4]) / 0.75};
}

inline std::string PageText(const std::filesystem::path& pdf, int page) {
  const std::string p = std::to_string(page);
  std::string t = testsupport::RunProgram({"pdftotext", "-f", p, "-l", p, pdf.string(), "-"}, 60).out;
  std::erase_if(t, [](char c) { return c == '\f'; });
  return t;
}

inline int Pages(const std::filesystem::path& pdf) {
  const std::string info = testsupport::RunProgram({"pdfinfo", pdf.string()}, 60).out;
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// A section list with the viewer's default fonts over a 16 x 16 metafile.
struct SectionListOnMetafile {
  graphics::Metafile metafile;
  std::unique_ptr<gdi::MetafileCanvas> canvas;
  html::TSectionList list{nullptr};
  SectionListOnMetafile() {
    metafile.SetWidth(16);
    metafile.SetHeight(16);
    canvas = std::make_unique<gdi::MetafileCanvas>(metafile);
    list.Styles->Initialize(u"Arial", u"Courier New", 12, 0, 0, 0, 0, true, 1, 5, 10);
  }
  // Default properties for TAG with no margins or positions set.
  std::unique_ptr<html::TProperties> Prop(const std::u16string& tag) {
    auto p = std::make_unique<html::TProperties>();
    p->CopyDefault(*list.Styles->DefProp());
    for (int i = html::MarginTop; i <= html::LeftPos; ++i) p->Props[i] = html::NoValue;
    p->PropTag = tag;
    return p;
  }
};

}  // namespace htmltest
