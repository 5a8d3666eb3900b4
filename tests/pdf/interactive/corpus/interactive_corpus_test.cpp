// Over every corpus file the document object opens: each link's /A and
// /Dest and each outline item goes through the action and destination
// views, with qpdf judging action kinds and outline pages; each embedded
// file gives the bytes pdfdetach saves. Every annotation of the kinds
// answers its getters, and each attachment's SaveToStream gives bytes
// pdfdetach saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "pdf/core/catalog.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/action.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/interactive/corpus/annot_kinds_walk.h"
#include "tests/support/judge_cache.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kSecondsPerFile = 10.0;
// More outline items or name-tree nodes than any real file holds.
constexpr size_t kMaxWalk = 100000;

std::string Q(const std::string& s) { return "'" + s + "'"; }

// "obj:N 0 R" of each link annotation and the /S of its /A ("none" without).
const char* kLinkKinds =
    R"jq(.qpdf[1] as $o | $o | to_entries[] | select(.key|startswith("obj:")) | select((.value.value|type)=="object")
 | select(.value.value["/Subtype"]=="/Link") | (.value.value["/A"]) as $a
 | (if ($a|type)=="string" then $o["obj:"+$a].value else $a end) as $ad | select(($ad|type)=="object")
 | "\(.key|ltrimstr("obj:")|split(" ")[0]) \($ad["/S"] // "none")")jq";
// Object number, page from 1 and element 1 of each outline item's destination.
const char* kOutlinePages =
    R"jq([.outlines[] | recurse(.kids[])] | .[] | "\(.object|split(" ")[0]) \(.destpageposfrom1) \(.dest[1]? // "-")")jq";

std::map<int, std::string> Lines(const std::string& text) {
  std::map<int, std::string> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t sp = line.find(' ');
    if (sp != std::string::npos) rows[std::atoi(line.c_str())] = line.substr(sp + 1);
  }
  return rows;
}

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }

const char* ActionName(TgtPDActionType t) {
  static const char* names[] = {"none",   "/GoTo",      "/GoToR",     "/GoToE",      "/Launch",      "/Thread",
                                "/URI",   "/Sound",     "/Movie",     "/Hide",       "/Named",       "/SubmitForm",
                                "/ResetForm", "/ImportData", "/JavaScript", "/SetOCGState", "/Rendition", "/Trans",
                                "/GoTo3DView"};
  return names[t];
}

struct FileResult {
  int links = 0, outlineItems = 0, embedded = 0, detached = 0, kindsJudged = 0, pagesJudged = 0;
  bool hasOutlines = false;
  std::vector<std::string> bad;
  annotwalk::KindResult kinds;
  int attachmentsMatched = 0;
};

class Walker {
 public:
  Walker(const fs::path& file, FileResult& r) : file_(file), r_(r) {}

  void Run() {
    doc_.LoadDocument(rtl::FromUtf8(file_.string()));
    const int64_t n = doc_.PageCount();
    for (int64_t i = 1; i <= n; ++i)
      if (TgtPDPage* p = doc_.GetPage(i)) pageNumbers_[p] = i;
    for (int64_t i = 1; i <= n; ++i) Links(doc_.GetPage(i));
    Outlines();
    Embedded();
  }

 private:
  // A step that may raise only ExBadAction.
  template <class F>
  void Guard(const std::string& what, F&& f) {
    try {
      f();
    } catch (const ExBadAction&) {
    } catch (const std::exception& e) {
      r_.bad.push_back(what + ": " + e.what());
    }
  }

  int64_t PageNumber(TgtPDPage* p) const {
    auto it = pageNumbers_.find(p);
    return it == pageNumbers_.end() ? 0 : it->second;
  }

  void Links(TgtPDPage* page) {
    TgtPDDictionary* dict = page ? AsDict(page->BaseObject()) : nullptr;
    TgtPDBaseObject* annots = dict ? dict->LookUp("Annots") : nullptr;
    if (!annots || !annots->IsArray()) return;
    auto* array = static_cast<TgtPDArray*>(annots);
    for (int32_t i = 0; i < array->GetLength(); ++i) {
      TgtPDDictionary* annot = AsDict(array->Get(i));
      if (!annot) continue;
      annotwalk::Walk(doc_, page, annot, "annotation " + std::to_string(array->GetRefObj(i)->GetObjNumber()),
                      r_.kinds);
      const TgtPDBaseObject* sub = annot->LookUp("Subtype");
      if (sub && sub->IsName("FileAttachment")) specs_.push_back(annot->LookUp("FS"));
      if (!sub || !sub->IsName("Link")) continue;
      ++r_.links;
      const TgtPDBaseObject* ref = array->GetRefObj(i);
      const int objNo = ref->IsIndirectRef() ? ref->GetObjNumber() : -1;
      const std::string what = "link " + std::to_string(objNo);
      Guard(what, [&] {
        if (TgtPDBaseObject* a = annot->LookUp("A"); a && a->IsDict()) {
          std::unique_ptr<TgtPDAction> action = TgtPDAction::MakeAction(&doc_, page, a);
          const TgtPDBaseObject* s = static_cast<TgtPDDictionary*>(a)->LookUp("S");
          // Unsupported kinds make no action: their type is judged on a view of
          // their own.
          TgtPDGoToAction view(&doc_, a, page);
          view.SetActionType(actionNone);
          const TgtPDActionType t = view.ActionType();
          if (objNo > 0 && s && s->IsName()) linkKinds_[objNo] = ActionName(t);
          if (action) {
            action->ActionType();
            if (TgtPDDestination* d = action->Destination()) d->Page(), d->Rect();
          }
        }
      });
      Guard(what, [&] {
        if (TgtPDBaseObject* dest = annot->LookUp("Dest")) {
          TgtPDDestination d(&doc_, page, dest);
          d.Page();
          d.DisplayOptions();
          d.Rect();
        }
      });
    }
  }

  void Outlines() {
    TgtPDDictionary* root = AsDict(doc_.Catalog()->Dictionary()->LookUp("Outlines"));
    if (!root) return;
    std::set<const TgtPDBaseObject*> seen;
    std::vector<TgtPDDictionary*> todo;
    if (TgtPDDictionary* first = AsDict(root->LookUp("First"))) {
      todo.push_back(first);
      r_.hasOutlines = true;
    }
    while (!todo.empty() && seen.size() < kMaxWalk) {
      TgtPDDictionary* item = todo.back();
      todo.pop_back();
      if (!seen.insert(item).second) continue;
      ++r_.outlineItems;
      Item(*item);
      if (TgtPDDictionary* next = AsDict(item->LookUp("Next"))) todo.push_back(next);
      if (TgtPDDictionary* kid = AsDict(item->LookUp("First"))) todo.push_back(kid);
    }
  }

  void Item(TgtPDDictionary& item) {
    const int objNo = item.GetObjNumber();
    const std::string what = "outline item " + std::to_string(objNo);
    Guard(what, [&] {
      TgtPDBaseObject* dest = item.LookUp("Dest");
      TgtPDDictionary* a = AsDict(item.LookUp("A"));
      if (dest) {
        TgtPDDestination d(&doc_, nullptr, dest);
        TgtPDPage* page = d.Page();
        const TgtPageDisplayOptions kind = d.DisplayOptions();
        d.Rect();
        if (dest->IsArray()) Judged(objNo, page, kind, static_cast<TgtPDArray*>(dest));
      } else if (a) {
        std::unique_ptr<TgtPDAction> action = TgtPDAction::MakeAction(&doc_, nullptr, a);
        if (!action) return;
        action->ActionType();
        TgtPDDestination* d = action->Destination();
        TgtPDBaseObject* inner = a->LookUp("D");
        const TgtPDBaseObject* s = a->LookUp("S");
        // Only a GoTo's /D names a page of this file.
        if (d && inner && inner->IsArray() && s && s->IsName("GoTo"))
          Judged(objNo, d->Page(), d->DisplayOptions(), static_cast<TgtPDArray*>(inner));
      }
    });
  }

  void Judged(int objNo, TgtPDPage* page, TgtPageDisplayOptions kind, TgtPDArray* array) {
    if (objNo > 0) outline_[objNo] = {PageNumber(page), kind};
    if (kind != DisplayOptionOfName(array->Get(1)))
      r_.bad.push_back("outline item " + std::to_string(objNo) + ": view kind differs from element 1");
  }

  void Embedded() {
    // The document's name tree of embedded files, beside the attachments.
    TgtPDDictionary* names = AsDict(doc_.Catalog()->Dictionary()->LookUp("Names"));
    std::vector<TgtPDDictionary*> todo;
    if (TgtPDDictionary* tree = names ? AsDict(names->LookUp("EmbeddedFiles")) : nullptr) todo.push_back(tree);
    std::set<const TgtPDBaseObject*> seen;
    while (!todo.empty() && seen.size() < kMaxWalk) {
      TgtPDDictionary* node = todo.back();
      todo.pop_back();
      if (!seen.insert(node).second) continue;
      if (TgtPDBaseObject* kids = node->LookUp("Kids"); kids && kids->IsArray())
        for (int32_t i = 0; i < static_cast<TgtPDArray*>(kids)->GetLength(); ++i)
          if (TgtPDDictionary* k = AsDict(static_cast<TgtPDArray*>(kids)->Get(i))) todo.push_back(k);
      if (TgtPDBaseObject* pairs = node->LookUp("Names"); pairs && pairs->IsArray())
        for (int32_t i = 1; i < static_cast<TgtPDArray*>(pairs)->GetLength(); i += 2)
          specs_.push_back(static_cast<TgtPDArray*>(pairs)->Get(i));
    }
    for (TgtPDBaseObject* fs : specs_) {
      if (!fs) continue;
      try {
        TgtPDFileSpec view(fs);
        view.FileName();
        if (rtl::MemoryStream* data = view.EmbeddedFileStream()) ours_.insert(data->Bytes());
      } catch (const std::exception& e) {
        r_.bad.push_back(std::string("file specification: ") + e.what());
      }
    }
  }

 public:
  // qpdf and pdfdetach, run only where there is something to judge.
  void Judge() {
    const std::string f = Q(file_.string());
    if (!linkKinds_.empty()) {
      const auto kinds = Lines(qpdfjudge::Capture("timeout 60 qpdf --json=2 --json-key=qpdf --json-stream-data=none " +
                                                  f + " 2>/dev/null | timeout 60 jq -r " + Q(kLinkKinds) +
                                                  " 2>/dev/null"));
      // qpdf gives nothing for a file it cannot read as JSON.
      for (const auto& [obj, ours] : kinds.empty() ? decltype(linkKinds_)() : linkKinds_) {
        auto it = kinds.find(obj);
        const std::string theirs = it == kinds.end() ? "?" : it->second;
        ++r_.kindsJudged;
        // A name that is no action kind reads actionNone.
        if (theirs != ours && !(ours == std::string("none") && theirs.size() > 1 && theirs[0] == '/'))
          r_.bad.push_back("link " + std::to_string(obj) + ": ActionType " + ours + ", qpdf /S " + theirs);
      }
    }
    if (!outline_.empty()) {
      const auto pages = Lines(qpdfjudge::Capture("timeout 60 qpdf --json=2 --json-key=outlines " + f +
                                                  " 2>/dev/null | timeout 60 jq -r " + Q(kOutlinePages) +
                                                  " 2>/dev/null"));
      for (const auto& [obj, ours] : outline_) {
        auto it = pages.find(obj);
        if (it == pages.end()) continue;  // qpdf's walk stopped before it
        const std::string theirs = it->second.substr(0, it->second.find(' '));
        ++r_.pagesJudged;
        const std::string mine = ours.first ? std::to_string(ours.first) : "null";
        if (theirs != mine)
          r_.bad.push_back("outline item " + std::to_string(obj) + ": page " + mine + ", qpdf " + theirs);
      }
    }
    const std::string list = testsupport::RunJudgeOnce({"pdfdetach", "-list", file_.string()}, file_, 20).out;
    const int listed = std::atoi(list.c_str());
    if (listed <= 0) return;
    r_.embedded = listed;
    // One at a time under numbered names: files of one name would overwrite
    // each other in -saveall.
    const fs::path dir = testsupport::MakeTempDir("detach");
    std::set<std::string> theirs;
    for (int k = 1; k <= listed; ++k) {
      const fs::path out = dir / std::to_string(k);
      if (testsupport::RunProgram({"pdfdetach", "-save", std::to_string(k), "-o", out.string(), file_.string()}, 20)
              .code != 0)
        continue;
      ++r_.detached;
      theirs.insert(testsupport::ReadFile(out));
      if (!ours_.count(testsupport::ReadFile(out)))
        r_.bad.push_back("embedded file " + std::to_string(k) + ": bytes differ from pdfdetach's");
    }
    // An attachment is judged only when pdfdetach saved every file it listed.
    if (r_.detached == listed)
      for (const std::string& bytes : r_.kinds.attachments) {
        if (theirs.count(bytes))
          ++r_.attachmentsMatched;
        else
          r_.bad.push_back("attachment: SaveToStream bytes are none that pdfdetach saves");
      }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

 private:
  fs::path file_;
  FileResult& r_;
  TgtPDDocument doc_;
  std::map<TgtPDPage*, int64_t> pageNumbers_;
  std::map<int, std::string> linkKinds_;
  std::map<int, std::pair<int64_t, TgtPageDisplayOptions>> outline_;
  std::vector<TgtPDBaseObject*> specs_;
  std::set<std::string> ours_;
};

TEST(InteractiveCorpus, LinksOutlinesAndEmbeddedFiles) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 qpdf --version && command -v jq && command -v pdfdetach") != 0)
    GTEST_SKIP() << "no qpdf, jq or pdfdetach";
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  struct Totals {
    int kindsJudged = 0, pagesJudged = 0, links = 0, outlineFiles = 0, outlineItems = 0, embeddedFiles = 0, embedded = 0, detached = 0;
    std::map<std::string, int> annotKinds;
    int attachments = 0, attachmentsMatched = 0, attachmentsWithoutData = 0;
  };
  std::map<std::string, Totals> totals;  // per folder
  int opened = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string folder = f.parent_path().filename().string();
      FileResult r;
      const double start = testsupport::ThreadSeconds();
      Walker w(f, r);
      try {
        w.Run();
      } catch (const std::exception&) {
        continue;  // not opened: outside this run
      }
      if (testsupport::ThreadSeconds() - start > kSecondsPerFile) r.bad.push_back("over the processor-time limit");
      w.Judge();
      std::lock_guard<std::mutex> lock(m);
      ++opened;
      Totals& t = totals[folder];
      t.links += r.links;
      t.kindsJudged += r.kindsJudged;
      t.pagesJudged += r.pagesJudged;
      t.outlineFiles += r.hasOutlines;
      t.outlineItems += r.outlineItems;
      t.embeddedFiles += r.embedded > 0;
      t.embedded += r.embedded;
      t.detached += r.detached;
      for (const auto& [kind, count] : r.kinds.counts) t.annotKinds[kind] += count;
      t.attachments += static_cast<int>(r.kinds.attachments.size());
      t.attachmentsMatched += r.attachmentsMatched;
      t.attachmentsWithoutData += r.kinds.attachmentsWithoutData;
      for (const auto& b : r.kinds.bad) failures.push_back(folder + "/" + f.filename().string() + ": " + b);
      for (const auto& b : r.bad) failures.push_back(folder + "/" + f.filename().string() + ": " + b);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%d files opened\n", opened);
  for (const auto& [folder, t] : totals)
    std::printf("%s: %d links (%d action kinds judged), %d files with outlines (%d items, %d pages judged), "
                "%d files with %d embedded files (%d saved)\n",
                folder.c_str(), t.links, t.kindsJudged, t.outlineFiles, t.outlineItems, t.pagesJudged,
                t.embeddedFiles, t.embedded, t.detached);
  for (const auto& [folder, t] : totals) {
    std::string kinds;
    for (const auto& [kind, count] : t.annotKinds) kinds += " " + std::to_string(count) + " /" + kind;
    std::printf("%s: annotations read:%s; %d attachments with data (%d matched pdfdetach), %d without\n",
                folder.c_str(), kinds.c_str(), t.attachments, t.attachmentsMatched, t.attachmentsWithoutData);
  }
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
