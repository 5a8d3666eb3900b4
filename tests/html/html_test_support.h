#pragma once
// What the HTML tests share: a markup file converted by bench/convert_document
// in a confined process, and a section list drawing on a small metafile.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "html/document.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/metafile.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace htmltest {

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
