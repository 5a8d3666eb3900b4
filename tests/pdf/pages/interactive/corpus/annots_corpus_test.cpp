// Over the corpus files qpdf --check accepts: each page's annotation list
// has one view per distinct /Annots dictionary, the file attachments give
// the bytes pdfdetach saves for them, and removing each page's last
// annotation leaves a file qpdf still accepts. Each file is opened once and
// each outside tool runs at most once per file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/annot_kinds.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/pages/interactive/page_annots.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }

// The kinds MakeAnnot leaves without a view.
bool Unviewed(const TgtPDDictionary& d) {
  const TgtPDBaseObject* s = d.LookUp("Subtype");
  if (!s) return false;
  for (const char* known : {"Text",     "Link",      "FreeText",       "Line",     "Square",    "Circle", "Polygon",
                            "PolyLine", "Highlight", "Underline",      "Squiggly", "StrikeOut", "Stamp",  "Caret",
                            "Ink",      "Popup",     "FileAttachment", "Sound",    "Movie",     "Widget", "Screen"})
    if (s->IsName(known)) return false;
  return true;
}

bool IsWidget(const TgtPDDictionary& d) {
  const TgtPDBaseObject* s = d.LookUp("Subtype");
  return !s || s->IsName("Widget");
}

struct PageCount {
  size_t entries = 0, viewed = 0, widgets = 0, attachments = 0;
};

// The distinct dictionaries of the page's /Annots.
PageCount CountAnnots(TgtPDPage& page) {
  PageCount c;
  TgtPDBaseObject* a = page.Dictionary() ? page.Dictionary()->LookUp("Annots") : nullptr;
  if (!a || !a->IsArray()) return c;
  auto* annots = static_cast<TgtPDArray*>(a);
  std::set<const void*> seen;
  for (int32_t i = 0; i < annots->GetLength(); ++i) {
    TgtPDDictionary* d = AsDict(annots->Get(i));
    if (!d) continue;
    const void* key = d->IsDirect() ? static_cast<const void*>(d)
                                    : reinterpret_cast<const void*>(static_cast<intptr_t>(d->GetObjNumber()) + 1);
    if (!seen.insert(key).second) continue;
    ++c.entries;
    if (IsWidget(*d)) {
      ++c.widgets;
    } else if (!Unviewed(*d)) {
      ++c.viewed;
      const TgtPDBaseObject* s = d->LookUp("Subtype");
      c.attachments += s && s->IsName("FileAttachment");
    }
  }
  return c;
}

struct Result {
  bool judged = false, withAnnots = false, withAttachments = false, refused = false;
  size_t entries = 0, widgets = 0, attachments = 0, bytesCompared = 0;
  std::vector<std::string> bad;
};

// pdfdetach's saved files of the document, by name; names listed twice are
// left out (the second file overwrites the first).
std::map<std::string, std::string> DetachAll(const fs::path& f, const fs::path& dir) {
  std::map<std::string, std::string> out;
  fs::create_directories(dir);
  const testsupport::ProgramRun run =
      testsupport::RunProgram({"pdfdetach", "-saveall", "-o", dir.string(), f.string()}, 60);
  if (run.code != 0) return out;
  for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = testsupport::ReadFile(e.path());
  return out;
}

Result RunFile(const fs::path& f, const fs::path& scratch, bool attachments) {
  Result r;
  if (testsupport::QpdfCheckOnce(f).code != 0) return r;
  r.judged = true;
  TgtPDDocument doc;
  try {
    doc.LoadDocument(rtl::FromUtf8(f.string()));
    const int64_t pages = doc.PageCount();
    std::vector<TgtPDFileAttachmentAnnot*> found;
    for (int64_t p = 1; p <= pages; ++p) {
      TgtPDPage* page = doc.GetPage(p);
      if (!page) continue;
      const PageCount want = CountAnnots(*page);
      r.entries += want.entries;
      r.widgets += want.widgets;
      r.attachments += want.attachments;
      TgtPDPageAnnots* list = page->GetAnnots();
      size_t viewed = 0, fields = 0;
      for (int32_t i = 0; list && i < list->Count(); ++i)
        (dynamic_cast<TgtPDFormField*>(list->Get(i)) ? fields : viewed) += 1;
      if (viewed != want.viewed || fields > want.widgets)
        r.bad.push_back("page " + std::to_string(p) + ": " + std::to_string(viewed) + "+" + std::to_string(fields) +
                        " views for " + std::to_string(want.viewed) + "+" + std::to_string(want.widgets) +
                        " dictionaries");
      if (attachments) {
        const int32_t n = page->AttachmentCount();
        if (static_cast<size_t>(n) != want.attachments)
          r.bad.push_back("page " + std::to_string(p) + ": " + std::to_string(n) + " attachments for " +
                          std::to_string(want.attachments));
        for (int32_t i = 0; i < n; ++i) found.push_back(page->GetAttachment(i));
      }
    }
    r.withAnnots = r.entries > 0;
    if (attachments && !found.empty()) {
      r.withAttachments = true;
      // pdfdetach writes the document's own files first, then each
      // annotation's in page order: of several files of one name, the
      // last annotation's bytes are on disk.
      std::map<std::string, TgtPDFileAttachmentAnnot*> last;
      for (TgtPDFileAttachmentAnnot* a : found) last[rtl::ToUtf8(a->FileName())] = a;
      const std::map<std::string, std::string> saved = DetachAll(f, scratch.string() + ".files");
      for (const auto& [name, a] : last) {
        const auto file = saved.find(name);
        if (file == saved.end()) {
          r.bad.push_back("attachment " + name + ": not saved by pdfdetach");
          continue;
        }
        rtl::MemoryStream mine;
        a->SaveToStream(&mine);
        ++r.bytesCompared;
        if (mine.Bytes() != file->second) r.bad.push_back("attachment " + name + ": bytes differ from pdfdetach's");
      }
    }
    if (!r.withAnnots) return r;
    for (int64_t p = 1; p <= pages; ++p) {
      TgtPDPage* page = doc.GetPage(p);
      TgtPDPageAnnots* list = page ? page->GetAnnots() : nullptr;
      if (list && list->Count() > 0) page->RemoveAnnot(list->Count() - 1);
    }
    TgtPDSaveFlags flags;
    flags.Full = true;
    doc.SaveDocument(rtl::FromUtf8(scratch.string()), flags);
  } catch (const ExUnsupportedEncryption&) {
    // AES-256 files do not open here: nothing to list.
    r.refused = true;
    return r;
  } catch (const rtl::Exception& e) {
    r.bad.push_back("error: " + rtl::ToUtf8(e.Message()));
    return r;
  }
  const testsupport::ProgramRun check =
      testsupport::RunProgram({"qpdf", "--check", scratch.string()}, 60, testsupport::Stderr::Merge);
  if (check.code != 0)
    r.bad.push_back(
        "after removal: qpdf --check exit " + std::to_string(check.code) + ": " +
        check.out.substr(check.out.find("WARNING") == std::string::npos ? 0 : check.out.find("WARNING"), 300));
  return r;
}

TEST(AnnotsCorpus, ListsAttachmentsAndRemoval) {
  std::vector<std::pair<fs::path, bool>> files;
  for (const fs::path& f : testsupport::CorpusPdfs()) {
    const std::string folder = f.parent_path().filename().string();
    if (folder == "pdf-qpdf" || folder == "pdf-pdfjs") files.emplace_back(f, folder == "pdf-qpdf");
  }
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunProgram({"qpdf", "--version"}, 20).code != 0) GTEST_SKIP() << "no qpdf";
  std::atomic<size_t> next{0};
  std::mutex m;
  size_t judged = 0, withAnnots = 0, entries = 0, widgets = 0, withAttachments = 0, attachments = 0, compared = 0,
         refused = 0;
  std::vector<std::string> failures;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path scratch = testsupport::TempDir() / ("annots-" + std::to_string(i) + ".pdf");
      const Result r = RunFile(files[i].first, scratch, files[i].second);
      std::lock_guard<std::mutex> lock(m);
      judged += r.judged;
      withAnnots += r.withAnnots;
      entries += r.entries;
      widgets += r.widgets;
      withAttachments += r.withAttachments;
      attachments += r.withAttachments ? r.attachments : 0;
      compared += r.bytesCompared;
      refused += r.refused;
      for (const std::string& b : r.bad) failures.push_back(files[i].first.filename().string() + ": " + b);
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency() / 2); ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  std::sort(failures.begin(), failures.end());
  std::string report;
  for (const std::string& f : failures) report += f + "\n";
  std::printf(
      "%zu files judged, %zu with annotations (%zu distinct entries, %zu of them widgets); %zu files with %zu "
      "attachment annotations, %zu file names compared with pdfdetach; %zu files with encryption that does not open\n",
      judged, withAnnots, entries, widgets, withAttachments, attachments, compared, refused);
  // Totals of the whole corpus: a sample holds a share of them.
  if (testsupport::WholeCorpus()) {
    EXPECT_EQ(withAnnots, 132u);
    EXPECT_EQ(entries, 1789u);
    EXPECT_EQ(withAttachments, 29u);
    EXPECT_EQ(attachments, 61u);
  }
  EXPECT_TRUE(failures.empty()) << report;
}

}  // namespace
