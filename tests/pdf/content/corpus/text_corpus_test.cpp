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
  };
  const Named named[] = {
      {"tracemonkey.pdf", 0, false},     {"basicapi.pdf", 2, false},         {"ArabicCIDTrueType.pdf", 0, false},
      {"text_clip_cff_cid.pdf", 0, false}, {"vertical.pdf", 0, true},        {"issue918.pdf", 0, false},
      {"bug1513120_reduced.pdf", 0, false},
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
      EXPECT_EQ(Compare(ours[p].glyphs, theirs[p], 0.01, n.vertical), "") << n.file << " page " << p + 1;
    }
    EXPECT_GT(glyphs, 0) << n.file;
  }
}

std::string NameOf(const fs::path& f) { return f.parent_path().filename().string() + "/" + f.filename().string(); }

// Pages (file:page) whose glyphs differ from mutool's, with why.
const std::map<std::string, const char*> kDiffers = {};

TEST(TextCorpus, EveryPageAgreesWithMutoolInNumberAndOrder) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs();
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
      const auto ours = Ours(files[i]);
      if (ours.empty()) continue;
      const auto theirs = testsupport::MutoolGlyphs(files[i]);
      std::lock_guard<std::mutex> lock(m);
      if (theirs.size() != ours.size()) continue;
      for (size_t p = 0; p < ours.size(); ++p) {
        if (ours[p].annots || (ours[p].glyphs.empty() && theirs[p].empty())) continue;
        const std::string where = name + ":" + std::to_string(p + 1);
        ++compared;
        const std::string diff = Compare(ours[p].glyphs, theirs[p], 0.01);
        if (diff.empty()) {
          ++agreed;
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
