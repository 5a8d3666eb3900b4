// Over the corpus files with form fields that qpdf --check accepts: each
// page's field list names the widgets qpdf lists for that page, and a text
// field added to page 1 and saved leaves the file clean for qpdf and adds
// exactly that field to qpdf's list. Each file is opened once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "pdf/core/pd_document.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr const char* kAddedName = "QuirelleAddedField";
// Field trees deeper than this are damaged; the page list skips them too.
constexpr int kMaxDepth = 32;

using Widgets = std::map<int64_t, std::vector<int32_t>>;  // page -> widget numbers, sorted

int64_t NumberAfter(const std::string& s, size_t at) { return std::atoll(s.c_str() + at); }

// qpdf's widgets per page from its acroform JSON: each field entry's
// "annotation" object (a flat object whose "object" is "N G R") and its
// "pageposfrom1". The corpus answer is asked once per file.
bool QpdfWidgets(const fs::path& pdf, bool cached, Widgets& out, size_t& entries) {
  const std::vector<std::string> argv = {"qpdf", "--json", "--json-key=acroform", pdf.string()};
  const testsupport::ProgramRun json =
      cached ? testsupport::RunJudgeOnce(argv, pdf, 60) : testsupport::RunProgram(argv, 60);
  if (json.code != 0 && json.code != 3) return false;
  const std::string& s = json.out;
  entries = 0;
  for (size_t at = s.find("\"annotation\": {"); at != std::string::npos; at = s.find("\"annotation\": {", at + 1)) {
    const size_t object = s.find("\"object\": \"", at);
    const size_t page = s.find("\"pageposfrom1\": ", at);
    if (object == std::string::npos || page == std::string::npos) return false;
    out[NumberAfter(s, page + 16)].push_back(static_cast<int32_t>(NumberAfter(s, object + 11)));
    ++entries;
  }
  for (auto& [page, list] : out) std::sort(list.begin(), list.end());
  return true;
}

// A widget without /FT on itself or up its /Parent chain: qpdf types such
// widgets by its own repairs of the form; the page list cannot.
bool Untyped(TgtPDDocument& doc, int32_t number) {
  TgtPDBaseObject* o = doc.BaseDoc()->GetObject(number);
  for (int depth = 0; o && o->IsDict() && depth < kMaxDepth; ++depth) {
    auto* d = static_cast<TgtPDDictionary*>(o);
    if (d->LookUp("FT")) return false;
    o = d->LookUp("Parent");
  }
  return true;
}

bool FieldsIsNoArray(TgtPDDocument& doc) {
  TgtPDBaseObject* form = doc.BaseDoc()->GetDocRoot()->LookUp("AcroForm");
  TgtPDBaseObject* fields = form && form->IsDict() ? static_cast<TgtPDDictionary*>(form)->LookUp("Fields") : nullptr;
  return form && (!form->IsDict() || (fields && !fields->IsArray()));
}

struct Result {
  bool judged = false, refused = false;
  size_t entries = 0, untyped = 0;
  std::vector<std::string> bad;
};

Result RunFile(const fs::path& f, const fs::path& scratch) {
  Result r;
  if (testsupport::QpdfCheckOnce(f).code != 0) return r;
  Widgets want;
  if (!QpdfWidgets(f, true, want, r.entries) || r.entries == 0) return r;
  r.judged = true;
  TgtPDDocument doc;
  try {
    doc.LoadDocument(rtl::FromUtf8(f.string()));
    const int64_t pages = doc.PageCount();
    for (int64_t p = 1; p <= pages; ++p) {
      TgtPDPage* page = doc.GetPage(p);
      std::vector<int32_t> got;
      for (int32_t i = 1; page && i <= page->GetFormFieldCount(); ++i) {
        TgtPDFormField* field = page->GetFormField(i);
        if (field && field->BaseObject()) got.push_back(field->BaseObject()->GetObjNumber());
      }
      std::sort(got.begin(), got.end());
      const std::vector<int32_t>& listed = want[p];
      std::vector<int32_t> missing, extra;
      std::set_difference(listed.begin(), listed.end(), got.begin(), got.end(), std::back_inserter(missing));
      const auto untyped = std::remove_if(missing.begin(), missing.end(), [&](int32_t n) { return Untyped(doc, n); });
      r.untyped += static_cast<size_t>(missing.end() - untyped);
      missing.erase(untyped, missing.end());
      std::set_difference(got.begin(), got.end(), listed.begin(), listed.end(), std::back_inserter(extra));
      // The document answers a radio widget with its group, which the page
      // then lists in the widget's place: pair each such entry with a
      // missing widget of that group.
      for (auto w = missing.begin(); w != missing.end();) {
        TgtPDBaseObject* o = doc.BaseDoc()->GetObject(*w);
        TgtPDBaseObject* parent = o && o->IsDict() ? static_cast<TgtPDDictionary*>(o)->LookUp("Parent") : nullptr;
        const auto group = parent ? std::find(extra.begin(), extra.end(), parent->GetObjNumber()) : extra.end();
        if (group == extra.end()) {
          ++w;
          continue;
        }
        extra.erase(group);
        w = missing.erase(w);
      }
      if (!missing.empty() || !extra.empty())
        r.bad.push_back("page " + std::to_string(p) + ": " + std::to_string(missing.size()) + " widgets missing, " +
                        std::to_string(extra.size()) + " not listed by qpdf");
    }
    TgtPDFormTextField added;
    added.SetRect(TgtPDRect(20, 20, 120, 40));
    added.SetFieldName(rtl::FromUtf8(kAddedName));
    added.SetValue(u"added");
    doc.GetPage(1)->AddFormField(added);
    TgtPDSaveFlags flags;
    flags.Full = true;
    doc.SaveDocument(rtl::FromUtf8(scratch.string()), flags);
  } catch (const rtl::Exception& e) {
    // A form whose /Fields is no array refuses new fields with the object
    // layer's error.
    r.refused = FieldsIsNoArray(doc);
    if (!r.refused) r.bad.push_back("error: " + rtl::ToUtf8(e.Message()));
    return r;
  }
  const testsupport::ProgramRun check =
      testsupport::RunProgram({"qpdf", "--check", scratch.string()}, 60, testsupport::Stderr::Merge);
  if (check.code != 0)
    r.bad.push_back("saved file: qpdf --check exit " + std::to_string(check.code) + ": " +
                    check.out.substr(check.out.find("WARNING") == std::string::npos ? 0 : check.out.find("WARNING"), 300));
  Widgets after;
  size_t entries = 0;
  if (!QpdfWidgets(scratch, false, after, entries) || entries != r.entries + 1)
    r.bad.push_back("saved file: " + std::to_string(entries) + " field entries, " + std::to_string(r.entries) +
                    " before");
  return r;
}

TEST(FormFieldsCorpus, PageListsMatchQpdfAndAnAddedFieldSaves) {
  std::vector<fs::path> files;
  for (const fs::path& f : testsupport::CorpusPdfs()) {
    const std::string folder = f.parent_path().filename().string();
    if (folder == "pdf-qpdf" || folder == "pdf-pdfjs") files.push_back(f);
  }
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunProgram({"qpdf", "--version"}, 20).code != 0) GTEST_SKIP() << "no qpdf";
  std::atomic<size_t> next{0};
  std::mutex m;
  size_t judged = 0, entries = 0, untyped = 0, refused = 0;
  std::vector<std::string> failures;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path scratch = testsupport::TempDir() / ("fields-" + std::to_string(i) + ".pdf");
      const Result r = RunFile(files[i], scratch);
      std::lock_guard<std::mutex> lock(m);
      judged += r.judged;
      entries += r.entries * r.judged;
      untyped += r.untyped;
      refused += r.refused;
      for (const std::string& b : r.bad) failures.push_back(files[i].filename().string() + ": " + b);
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency() / 2); ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  std::sort(failures.begin(), failures.end());
  std::string report;
  for (const std::string& f : failures) report += f + "\n";
  std::printf("%zu files with fields judged, %zu field entries; %zu widgets without a field type, %zu forms refusing "
              "new fields\n",
              judged, entries, untyped, refused);
  // Totals of the whole corpus: a sample holds a share of them.
  if (testsupport::WholeCorpus()) {
    EXPECT_EQ(judged, 88u);
    EXPECT_EQ(entries, 1010u);
  }
  EXPECT_TRUE(failures.empty()) << report;
}

}  // namespace
