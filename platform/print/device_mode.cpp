// Device-mode fields turned into CUPS job options and into the job's paper.
#include <cstdio>

#include "platform/print/printers.h"

namespace print {

namespace {

constexpr const char* kA4 = "iso_a4_210x297mm";
constexpr const char* kLetter = "na_letter_8.5x11in";

// A PWG custom size name in millimetres from tenths of a millimetre.
std::string CustomMediaName(int tenthsW, int tenthsL) {
  char dims[64];
  std::snprintf(dims, sizeof dims, "%gx%gmm", tenthsW / 10.0, tenthsL / 10.0);
  return std::string("custom_") + dims + "_" + dims;
}

bool UserSize(const DeviceMode& m) {
  return m.dmPaperSize == DMPAPER_USER && m.dmPaperWidth > 0 && m.dmPaperLength > 0;
}

std::string MediaOf(const DeviceMode& m) {
  if (UserSize(m)) return CustomMediaName(m.dmPaperWidth, m.dmPaperLength);
  if (m.dmPaperSize == DMPAPER_A4) return kA4;
  if (m.dmPaperSize == DMPAPER_LETTER) return kLetter;
  return m.media;
}

}  // namespace

int16_t PaperSizeNumber(const std::string& media) {
  if (media == kA4 || media == "A4") return DMPAPER_A4;
  if (media == kLetter || media == "Letter") return DMPAPER_LETTER;
  return 0;
}

std::vector<std::pair<std::string, std::string>> CupsOptions(const DeviceMode& m) {
  std::vector<std::pair<std::string, std::string>> o;
  const uint32_t f = m.dmFields;
  if (f & DM_PAPERSIZE) {
    const std::string media = MediaOf(m);
    if (!media.empty()) o.emplace_back("media", media);
  }
  if (f & DM_DEFAULTSOURCE)
    for (const auto& [number, keyword] : m.sources)
      if (number == m.dmDefaultSource) {
        o.emplace_back("media-source", keyword);
        break;
      }
  if (f & DM_DUPLEX) {
    const char* sides = m.dmDuplex == DMDUP_VERTICAL     ? "two-sided-long-edge"
                        : m.dmDuplex == DMDUP_HORIZONTAL ? "two-sided-short-edge"
                                                         : "one-sided";
    o.emplace_back("sides", sides);
  }
  if (f & DM_ORIENTATION)
    o.emplace_back("orientation-requested", m.dmOrientation == DMORIENT_LANDSCAPE ? "4" : "3");
  if (f & DM_COLOR)
    o.emplace_back("print-color-mode", m.dmColor == DMCOLOR_MONOCHROME ? "monochrome" : "color");
  if (f & DM_PRINTQUALITY) {
    // CUPS knows three levels; the low setting prints as draft.
    const char* q = m.dmPrintQuality == DMRES_HIGH     ? "5"
                    : m.dmPrintQuality == DMRES_MEDIUM ? "4"
                    : m.dmPrintQuality == DMRES_LOW || m.dmPrintQuality == DMRES_DRAFT ? "3"
                                                                                        : nullptr;
    if (q) o.emplace_back("print-quality", q);
  }
  if ((f & DM_COPIES) && m.dmCopies > 0) o.emplace_back("copies", std::to_string(m.dmCopies));
  if (f & DM_COLLATE) o.emplace_back("collate", m.dmCollate == DMCOLLATE_TRUE ? "true" : "false");
  return o;
}

Paper JobPaper(const PrinterCapabilities& caps, const DeviceMode& m) {
  Paper p = caps.defaultPaper;
  if ((m.dmFields & DM_PAPERSIZE) && UserSize(m)) {
    p.name = CustomMediaName(m.dmPaperWidth, m.dmPaperLength);
    p.width = m.dmPaperWidth * 10;
    p.length = m.dmPaperLength * 10;
  } else if (m.dmFields & DM_PAPERSIZE) {
    const std::string media = MediaOf(m);
    for (const Paper& known : caps.papers)
      if (known.name == media) {
        p = known;
        break;
      }
  }
  if ((m.dmFields & DM_ORIENTATION) && m.dmOrientation == DMORIENT_LANDSCAPE)
    p = Paper{p.name, p.length, p.width, p.bottom, p.right, p.top, p.left};
  return p;
}

}  // namespace print
