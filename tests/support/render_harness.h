#pragma once
// The render tests' harness: our picture of a page beside the peers'
// (mutool and pdftoppm) at one resolution, and their agreement.
//   P = PageDiff(mutool, pdftoppm): how far the peers agree with each other;
//   O = the better (by S, then W) of PageDiff(ours, mutool) and
//       PageDiff(ours, pdftoppm).
// Annotation rectangles are masked in every comparison while our pictures
// leave annotations out.
#include <filesystem>

#include "tests/support/page_render.h"
#include "tests/support/pagediff.h"
#include "tests/support/test_support.h"

namespace pdf {
class TgtPDPage;
}

namespace testsupport {

// Page `page` (1-based) of the file by the peer at the dpi; empty when the
// tool fails.
Ppm RenderPeerPage(const std::filesystem::path& pdf, int page, Renderer tool, double dpi);

struct PageComparison {
  Ppm ours, mutool, pdftoppm;
  bool peersRendered = false;  // both peers gave a picture
  PageDiffResult P, O;
  std::string error;  // our page frame's or player's error, if any
};

// Page `page` (1-based) of the file at the dpi; the file is opened here.
PageComparison ComparePage(const std::filesystem::path& pdf, int page, double dpi);
// The same for a page of a document the caller opened from the file.
PageComparison ComparePage(pdf::TgtPDPage& loaded, const std::filesystem::path& pdf, int page, double dpi);

// The peers beside a picture of ours drawn some other way (through the
// document's canvas, say), masked by the caller's rectangles.
PageComparison ComparePicture(Ppm ours, const std::filesystem::path& pdf, int page, double dpi,
                              const std::vector<PixelRect>& masks);

// The class bars of the render issues: A for exact features, B for the
// approximations (substituted faces, the CMYK table).
enum class PageClass { A, B };
bool MeetsBar(const PageComparison& c, PageClass cls);

// The files whose features the device leaves out on purpose (function-based
// and mesh shadings, a radial pattern fill, blend modes and knockout
// groups): rendered, but left out of every corpus bar.
bool LeftOutOfRenderBars(const std::filesystem::path& pdf);

}  // namespace testsupport
