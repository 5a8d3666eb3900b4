// The road from a formatted document to PDF pages used by the paint tests
// and bench/rtf_paint: print-mode painting, as characters, into one
// metafile per Letter page (816 x 1056 px, margins of 96), each band ending
// at the last line that fits (at least one line a page), played into the
// PDF engine.
#pragma once

#include <filesystem>
#include <string>

#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/unicode.h"
#include "tests/richtext/format/formatted_root.h"

namespace richtext::test {

constexpr int kPageW = 816, kPageH = 1056, kPageMargin = 96;

// Writes the document as pdf; the number of pages. Formatting is the caller's.
inline int PaintToPdf(FormattedRoot& doc, const std::filesystem::path& pdf) {
  pdfwriter::TgtPDFEngine engine;
  engine.SetMeasurementUnit(docengine::muPixels);
  engine.Page().SetPaperSize(docengine::TgtPaperSize::Letter);
  engine.Preferences().SetOpenAfterCreate(false);
  engine.SetFileName(rtl::FromUtf8((pdf.parent_path() / pdf.stem()).string()));
  engine.BeginDoc();
  const auto lines = doc.Lines();
  const int bandH = kPageH - 2 * kPageMargin;
  int pages = 0;
  size_t l = 0;
  do {
    const size_t first = l;
    const int top = lines.empty() ? 0 : doc.LineTopOf(lines[first].front());
    int64_t t = 0, b = 0;
    while (l < lines.size()) {
      doc.LineBounds(lines[l].front(), t, b);
      if (l > first && b - top > bandH) break;
      ++l;
    }
    graphics::Metafile band;
    band.SetWidth(kPageW);
    band.SetHeight(kPageH);
    if (!lines.empty()) {
      gdi::MetafileCanvas c(band);
      doc.PaintTo(c, gdi::Rect{0, top, kPageW, top + kPageH - kPageMargin}, false, false, false, true, false,
                  -kPageMargin, -kPageMargin, lines[first].front(), lines[l - 1].back(), nullptr, nullptr, true);
    }
    if (pages++ > 0) engine.NewPage();
    engine.PlayMetafile(0, 0, band);
  } while (l < lines.size());
  engine.EndDoc();
  return pages;
}

}  // namespace richtext::test
