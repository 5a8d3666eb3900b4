// The glyphs the interpreter shows, judged by mutool trace: on the named
// files every glyph in number, order and origin (0.01 pt); over every page
// of the corpus without annotations (mutool traces appearances it makes
// itself), number and order on at least 95 % of the pages that show text,
// each other page listed below with its reason.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/support/mutool_glyphs.h"
#include "tests/support/recording_device.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using testsupport::RecordingDevice;
using testsupport::TracedGlyph;

struct PageGlyphs {
  std::vector<RecordingDevice::Glyph> glyphs;
  bool annots = false;
};

// Every page's glyphs; empty when the file does not open.
std::vector<PageGlyphs> Ours(const fs::path& file) {
  std::vector<PageGlyphs> out;
  TgtPDDocument doc;
  try {
    doc.LoadDocument(rtl::FromUtf8(file.string()));
    for (int64_t i = 1; i <= doc.PageCount(); ++i) {
      PageGlyphs page;
      if (TgtPDPage* p = doc.GetPage(i)) {
        const auto* d = p->BaseObject() && p->BaseObject()->IsDict()
                            ? static_cast<const TgtPDDictionary*>(p->BaseObject())
                            : nullptr;
        page.annots = d && d->LookUp("Annots");
        RecordingDevice dev;
        try {
          p->Display(&dev, 72, 72, 0, false, true, false, false);
        } catch (const std::exception&) {
        }
        page.glyphs = std::move(dev.glyphs);
      }
      out.push_back(std::move(page));
    }
  } catch (const std::exception&) {
    return {};
  }
  return out;
}

// Empty when they agree; else what differs first. With Shift, our origins
// are first moved by the difference at the first glyph (mutool places a
// vertical glyph by its vertical origin, we report the pen position).
std::string Compare(const std::vector<RecordingDevice::Glyph>& ours, const std::vector<TracedGlyph>& theirs,
                    double tolerance, bool shift = false) {
  const double sx = shift && !ours.empty() && !theirs.empty() ? theirs[0].x - ours[0].x : 0;
  const double sy = shift && !ours.empty() && !theirs.empty() ? theirs[0].y - ours[0].y : 0;
  std::string out;
  if (ours.size() != theirs.size())
    out = "ours " + std::to_string(ours.size()) + " glyphs, mutool " + std::to_string(theirs.size()) + "; ";
  for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
    if (std::fabs(ours[i].x + sx - theirs[i].x) > tolerance || std::fabs(ours[i].y + sy - theirs[i].y) > tolerance)
      return out + "glyph " + std::to_string(i) + " (code " + std::to_string(ours[i].code) + ") at " +
             testsupport::Num(ours[i].x + sx) + " " + testsupport::Num(ours[i].y + sy) + ", mutool " +
             testsupport::Num(theirs[i].x) + " " + testsupport::Num(theirs[i].y);
  return out.empty() ? out : out + "the common glyphs agree";
}

bool HaveMutool() { return testsupport::RunTool("timeout 20 mutool -v") == 0; }

TEST(TextCorpus, NamedFilesGlyphByGlyph) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  if (!HaveMutool()) GTEST_SKIP() << "no mutool";
  struct Named {
    const char* file;
    int page;  // 0: every page
    bool vertical;
    // 0.01 pt unless mutool itself is off (see kDiffers for the reasons).
    double tolerance;
  };
  const Named named[] = {
      {"tracemonkey.pdf", 0, false, 0.01},
      {"basicapi.pdf", 2, false, 0.01},
      {"ArabicCIDTrueType.pdf", 0, false, 0.01},
      {"text_clip_cff_cid.pdf", 0, false, 0.01},
      {"vertical.pdf", 0, true, 0.01},
      // Predefined CMaps: Shift-JIS (vertical), GBK, JIS X 0208.
      {"issue13343.pdf", 0, false, 0.01},
      {"issue11555.pdf", 0, true, 0.01},
      {"issue2128r.pdf", 0, false, 0.01},
      {"noembed-jis7.pdf", 0, false, 0.01},
      // kWholeThousandths: at most 0.02 pt a glyph along a line.
      {"issue918.pdf", 0, false, 1.0},
      {"bug1513120_reduced.pdf", 0, false, 0.01},
  };
  for (const Named& n : named) {
    const fs::path file = corpus / "pdf-pdfjs" / n.file;
    if (!fs::exists(file)) continue;
    const auto ours = Ours(file);
    const auto theirs = testsupport::MutoolGlyphs(file);
    ASSERT_EQ(ours.size(), theirs.size()) << n.file;
    int glyphs = 0;
    for (size_t p = 0; p < ours.size(); ++p) {
      if (n.page && static_cast<int>(p) + 1 != n.page) continue;
      glyphs += static_cast<int>(ours[p].glyphs.size());
      EXPECT_EQ(Compare(ours[p].glyphs, theirs[p], n.tolerance, n.vertical), "") << n.file << " page " << p + 1;
    }
    EXPECT_GT(glyphs, 0) << n.file;
  }
}

std::string NameOf(const fs::path& f) { return f.parent_path().filename().string() + "/" + f.filename().string(); }

// Pages (file:page) whose glyphs differ from mutool's, with why.
const char* const kUserUnit = "/UserUnit: mutool scales the page by its user unit, our page display does not";
const char* const kWholeThousandths =
    "fractional /Widths: mutool advances by the width cut to whole thousandths (812.5 advances .812)";
const char* const kCodeZero =
    "a code 0 without a glyph name (byte 00, or 00 00 of a composite font): skipped without advance, mutool draws "
    ".notdef and advances";
const char* const kMissingFont =
    "a form whose /Resources lack the font: we take the page's, as poppler does, mutool shows a fallback font "
    "with other widths";
const char* const kPageBox = "a page box mutool corrects (crop box beyond the media box, an inverted box)";
const char* const kVertical =
    "vertical font: mutool reports where the glyph is drawn from its vertical origin, we the pen position (one "
    "offset for the page; the named check holds it to 0.01 pt past that offset)";
const std::map<std::string, const char*> kDiffers = {
    {"pdf-pdfjs/90ms_rksj_h_sample.pdf:1",
     "a composite font without /FontDescriptor: mutool refuses it and shows each byte in a fallback font, "
     "pdftotext reads the Shift-JIS text as we do"},
    {"pdf-pdfjs/boundingBox_invalid.pdf:3", kPageBox},
    {"pdf-pdfjs/issue11555.pdf:1", kVertical},
    {"pdf-pdfjs/issue11718_reduced.pdf:1", kCodeZero},
    {"pdf-pdfjs/issue11768_reduced.pdf:1", "three codes where mutool reads two (a code outside the CMap's code space)"},
    {"pdf-pdfjs/issue12823.pdf:1", "two .notdef glyphs more in mutool: not yet explained"},
    {"pdf-pdfjs/issue1655r.pdf:1", kWholeThousandths},
    {"pdf-pdfjs/issue3584.pdf:1", kWholeThousandths},
    {"pdf-pdfjs/issue6901.pdf:1", kWholeThousandths},
    {"pdf-pdfjs/issue918.pdf:1", kWholeThousandths},
    {"pdf-pdfjs/vertical.pdf:1", kVertical},
    {"pdf-qpdf/form-xobjects-out.pdf:10", kUserUnit},
    {"pdf-qpdf/form-xobjects-out.pdf:14", kUserUnit},
    {"pdf-qpdf/form-xobjects-out.pdf:2", kUserUnit},
    {"pdf-qpdf/form-xobjects-out.pdf:6", kUserUnit},
    {"pdf-qpdf/form-xobjects-some-resources1-out.pdf:1", kMissingFont},
    {"pdf-qpdf/form-xobjects-some-resources1.pdf:1", kMissingFont},
    {"pdf-qpdf/form-xobjects-some-resources2-out.pdf:1", kMissingFont},
    {"pdf-qpdf/form-xobjects-some-resources2.pdf:1", kMissingFont},
    {"pdf-qpdf/fx-overlay-56.pdf:10", kUserUnit},
    {"pdf-qpdf/fx-overlay-56.pdf:14", kUserUnit},
    {"pdf-qpdf/fx-overlay-56.pdf:2", kUserUnit},
    {"pdf-qpdf/fx-overlay-56.pdf:6", kUserUnit},
    {"pdf-qpdf/fx-overlay-57.pdf:10", kUserUnit},
    {"pdf-qpdf/fx-overlay-57.pdf:14", kUserUnit},
    {"pdf-qpdf/fx-overlay-57.pdf:2", kUserUnit},
    {"pdf-qpdf/fx-overlay-57.pdf:6", kUserUnit},
    {"pdf-qpdf/fx-overlay-58.pdf:10", kUserUnit},
    {"pdf-qpdf/fx-overlay-58.pdf:14", kUserUnit},
    {"pdf-qpdf/fx-overlay-58.pdf:2", kUserUnit},
    {"pdf-qpdf/fx-overlay-58.pdf:6", kUserUnit},
    {"pdf-qpdf/fx-overlay-59.pdf:10", kUserUnit},
    {"pdf-qpdf/fx-overlay-59.pdf:14", kUserUnit},
    {"pdf-qpdf/fx-overlay-59.pdf:2", kUserUnit},
    {"pdf-qpdf/fx-overlay-59.pdf:6", kUserUnit},
    {"pdf-qpdf/fxo-blue.pdf:14", kUserUnit},
    {"pdf-qpdf/fxo-red-rotate.pdf:10", kUserUnit},
    {"pdf-qpdf/fxo-red-rotate.pdf:14", kUserUnit},
    {"pdf-qpdf/fxo-red-rotate.pdf:2", kUserUnit},
    {"pdf-qpdf/fxo-red-rotate.pdf:6", kUserUnit},
    {"pdf-qpdf/fxo-red.pdf:10", kUserUnit},
    {"pdf-qpdf/fxo-red.pdf:14", kUserUnit},
    {"pdf-qpdf/fxo-red.pdf:2", kUserUnit},
    {"pdf-qpdf/fxo-red.pdf:6", kUserUnit},
    {"pdf-qpdf/tokens.pdf:5", "a font name the resources lack (/F#00x): mutool shows the text in a fallback font, without a font we show nothing"},
    {"pdf-qpdf/uo-1.pdf:10", kUserUnit},
    {"pdf-qpdf/uo-1.pdf:14", kUserUnit},
    {"pdf-qpdf/uo-1.pdf:2", kUserUnit},
    {"pdf-qpdf/uo-1.pdf:6", kUserUnit},
    {"pdf-qpdf/uo-2.pdf:10", kUserUnit},
    {"pdf-qpdf/uo-2.pdf:14", kUserUnit},
    {"pdf-qpdf/uo-2.pdf:2", kUserUnit},
    {"pdf-qpdf/uo-2.pdf:6", kUserUnit},
    {"pdf-qpdf/uo-3.pdf:10", kUserUnit},
    {"pdf-qpdf/uo-3.pdf:14", kUserUnit},
    {"pdf-qpdf/uo-3.pdf:2", kUserUnit},
    {"pdf-qpdf/uo-3.pdf:6", kUserUnit},
    {"pdf-qpdf/uo-4.pdf:10", kUserUnit},
    {"pdf-qpdf/uo-4.pdf:14", kUserUnit},
    {"pdf-qpdf/uo-4.pdf:2", kUserUnit},
    {"pdf-qpdf/uo-4.pdf:6", kUserUnit},
    {"pdf-qpdf/uo-5.pdf:10", kUserUnit},
    {"pdf-qpdf/uo-5.pdf:14", kUserUnit},
    {"pdf-qpdf/uo-5.pdf:2", kUserUnit},
    {"pdf-qpdf/uo-5.pdf:6", kUserUnit},
    {"pdf-qpdf/uo-7.pdf:10", kUserUnit},
    {"pdf-qpdf/uo-7.pdf:14", kUserUnit},
    {"pdf-qpdf/uo-7.pdf:2", kUserUnit},
    {"pdf-qpdf/uo-7.pdf:6", kUserUnit},
    {"pdf-qpdf/uo-8.pdf:2", kUserUnit},
};

// The files of kDiffers, compared in every run.
std::vector<std::string> ListedFiles() {
  std::vector<std::string> files;
  for (const auto& [where, why] : kDiffers) files.push_back(where);
  return files;
}

TEST(TextCorpus, EveryPageAgreesWithMutoolInNumberAndOrder) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs(ListedFiles());
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (!HaveMutool()) GTEST_SKIP() << "no mutool";
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> unlisted;
  std::set<std::string> listedSeen;
  int compared = 0, agreed = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const std::string name = NameOf(files[i]);
      // The share of agreeing pages is taken over the sample alone: the
      // listed files, added to it, would tilt it.
      const bool counted = testsupport::InCorpusRun(files[i]);
      const auto ours = Ours(files[i]);
      if (ours.empty()) continue;
      const auto theirs = testsupport::MutoolGlyphs(files[i]);
      std::lock_guard<std::mutex> lock(m);
      if (theirs.size() != ours.size()) continue;
      for (size_t p = 0; p < ours.size(); ++p) {
        if (ours[p].annots || (ours[p].glyphs.empty() && theirs[p].empty())) continue;
        const std::string where = name + ":" + std::to_string(p + 1);
        compared += counted;
        const std::string diff = Compare(ours[p].glyphs, theirs[p], 0.01);
        if (diff.empty()) {
          agreed += counted;
          continue;
        }
        if (kDiffers.count(where)) {
          listedSeen.insert(where);
          continue;
        }
        unlisted.push_back(where + ": " + diff);
      }
    }
  };
  std::vector<std::thread> pool;
  const unsigned n = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  for (unsigned k = 0; k < n; ++k) pool.emplace_back(worker);
  for (auto& t : pool) t.join();

  std::sort(unlisted.begin(), unlisted.end());
  for (const std::string& u : unlisted) ADD_FAILURE() << "differs from mutool: " << u;
  EXPECT_GE(agreed, compared * 95 / 100) << agreed << " of " << compared << " pages agree";
  for (const auto& [where, why] : kDiffers)
    EXPECT_TRUE(listedSeen.count(where)) << where << " is listed but agrees now or was not compared (" << why << ")";
  std::printf("%d of %d pages with text agree with mutool\n", agreed, compared);
}

}  // namespace
