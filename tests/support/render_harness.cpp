#include "tests/support/render_harness.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"

#include <algorithm>
#include <utility>

#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/raster/image_shelf.h"
#include "platform/rtl/unicode.h"

namespace testsupport {

namespace fs = std::filesystem;

Ppm RenderPeerPage(const fs::path& pdf, int page, Renderer tool, double dpi) {
  const std::string n = std::to_string(page);
  const std::string r = std::to_string(static_cast<int>(dpi));
  Ppm ppm;
  // Corpus pages are drawn to standard output and kept in the judge cache:
  // several corpus tests compare the same pages, and CI runs them again.
  if (InCorpus(pdf)) {
    const std::vector<std::string> argv =
        tool == Renderer::Mutool
            ? std::vector<std::string>{"mutool", "draw", "-q", "-r", r, "-F", "ppm", "-o", "-", pdf.string(), n}
            : std::vector<std::string>{"pdftoppm", "-r", r, "-singlefile", "-f", n, "-l", n, pdf.string()};
    ProgramRun run = RunJudgeOnceDeflated(argv, pdf, 120);
    if (run.code == 0) ParsePpm(std::move(run.out), ppm);
    return ppm;
  }
  const fs::path dir = MakeTempDir("peer");
  const fs::path stem = dir / "page";
  const fs::path out = stem.string() + ".ppm";
  const std::vector<std::string> argv =
      tool == Renderer::Mutool
          ? std::vector<std::string>{"mutool", "draw", "-q", "-r", r, "-o", out.string(), pdf.string(), n}
          : std::vector<std::string>{"pdftoppm", "-r", r, "-singlefile", "-f", n, "-l", n, pdf.string(), stem.string()};
  if (RunProgram(argv, 120).code == 0 && fs::exists(out)) ParsePpm(ReadFile(out), ppm);
  fs::remove_all(dir);
  return ppm;
}

namespace {

// The peers' pictures of the page and both agreements (ours may be empty).
void Judge(PageComparison& c, const fs::path& pdf, int page, double dpi, const std::vector<PixelRect>& masks) {
  c.mutool = RenderPeerPage(pdf, page, Renderer::Mutool, dpi);
  c.pdftoppm = RenderPeerPage(pdf, page, Renderer::Pdftoppm, dpi);
  c.peersRendered = !c.mutool.Empty() && !c.pdftoppm.Empty();
  c.P = PageDiff(c.mutool, c.pdftoppm, masks);
  const PageDiffResult a = PageDiff(c.ours, c.mutool, masks), b = PageDiff(c.ours, c.pdftoppm, masks);
  c.O = (a.S > b.S || (a.S == b.S && a.W >= b.W)) ? a : b;
}

PageComparison PeersOnly(const fs::path& pdf, int page, double dpi) {
  PageComparison c;
  Judge(c, pdf, page, dpi, {});
  return c;
}

}  // namespace

PageComparison ComparePage(const fs::path& pdf, int page, double dpi) {
  try {
    pdf::TgtPDDocument doc;
    doc.LoadDocument(rtl::FromUtf8(pdf.string()));
    if (pdf::TgtPDPage* p = doc.GetPage(page)) return ComparePage(*p, pdf, page, dpi);
    PageComparison c = PeersOnly(pdf, page, dpi);
    c.error = "no page";
    return c;
  } catch (const std::exception& e) {
    PageComparison c = PeersOnly(pdf, page, dpi);
    c.error = e.what();
    return c;
  }
}

PageComparison ComparePage(pdf::TgtPDPage& loaded, const fs::path& pdf, int page, double dpi) {
  PageComparison c;
  std::vector<PixelRect> masks;
  try {
    // Played where it was made, as the document's canvas rendering plays
    // it: the images wait on a shelf rather than going through the records.
    raster::ImageShelf images;
    const PageRecording rec = RecordPage(loaded, dpi, true);
    c.error = rec.error;
    c.ours = PlayRecording(rec, c.error.empty() ? &c.error : nullptr);
    masks = AnnotRects(loaded, dpi);
  } catch (const std::exception& e) {
    c.error = e.what();
  }
  Judge(c, pdf, page, dpi, masks);
  return c;
}

PageComparison ComparePicture(Ppm ours, const fs::path& pdf, int page, double dpi,
                              const std::vector<PixelRect>& masks) {
  PageComparison c;
  c.ours = std::move(ours);
  Judge(c, pdf, page, dpi, masks);
  return c;
}

bool MeetsBar(const PageComparison& c, PageClass cls) {
  if (!c.O.comparable) return false;
  const double ds = cls == PageClass::A ? 0.01 : 0.03, dw = cls == PageClass::A ? 0.05 : 0.15;
  // Without the peers' own agreement, the caps stand in for it.
  const double ps = c.P.comparable ? c.P.S : 1.0, pw = c.P.comparable ? c.P.W : 1.0;
  return c.O.S >= std::min(ps, 0.995) - ds && c.O.W >= std::min(pw, 0.95) - dw;
}

bool LeftOutOfRenderBars(const fs::path& pdf) {
  static const char* const kLeftOut[] = {
      "function_based_shading.pdf",    "coons-allflags-withfunction.pdf", "issue17848.pdf",
      "issue2948.pdf",                 "mesh_shading_empty.pdf",          "issue6296.pdf",
      "blendmode.pdf",                 "knockout_blend_multiply.pdf",     "knockout_isolated_overlap.pdf",
      "knockout_nonisolated_sparse.pdf", "nonisolated_blend_smask.pdf",   "issue14297.pdf"};
  const std::string name = pdf.filename().string();
  return pdf.parent_path().filename() == "pdf-pdfjs" &&
         std::find(std::begin(kLeftOut), std::end(kLeftOut), name) != std::end(kLeftOut);
}

}  // namespace testsupport
