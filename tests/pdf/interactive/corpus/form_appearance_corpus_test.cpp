// Over the corpus files with text or choice fields (as qpdf lists them):
// each field reads its flags and options, takes its own value again and
// gets new appearances through PrepareAP; the saved file passes qpdf
// --check, pdftoppm renders every page, and pdftotext finds each non-empty
// one-line text value. Files whose bytes name no /AcroForm and hold no
// object stream are not opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "pdf/core/catalog.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/pages/page.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/interactive/corpus/open_with_passwords.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kSecondsPerFile = 20.0;
using formcorpus::kPasswords;
using formcorpus::Open;

std::string Q(const std::string& s) { return "'" + s + "'"; }

// Object, /FT, page (0 for none), annotation flags, value as code points
// ("-" when it is no text).
const char* kFields =
    R"jq(.acroform.fields[] | select(.fieldtype=="/Tx" or .fieldtype=="/Ch") | "\(.object|split(" ")[0])\t\(.fieldtype)\t\(.pageposfrom1 // 0)\t\(.annotation.annotationflags // 0)\t\(
 if (.value|type)=="string" and (.value|startswith("u:")) then (.value[2:]|explode|map(tostring)|join(",")) else "-" end)")jq";

struct Entry {
  int object = 0, page = 0, annotFlags = 0;
  bool text = false, hasValue = false;
  std::u16string value;
};

std::vector<Entry> QpdfEntries(const fs::path& f, const std::string& password) {
  const std::string out = qpdfjudge::Capture("timeout 20 qpdf --json --json-key=acroform --password=" + Q(password) +
                                             " " + Q(f.string()) + " 2>/dev/null | timeout 20 jq -r " + Q(kFields) +
                                             " 2>/dev/null");
  std::vector<Entry> entries;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cols;
    std::istringstream l(line);
    for (std::string c; std::getline(l, c, '\t');) cols.push_back(c);
    if (!line.empty() && line.back() == '\t') cols.push_back("");
    if (cols.size() != 5) continue;
    Entry e;
    e.object = std::atoi(cols[0].c_str());
    e.text = cols[1] == "/Tx";
    e.page = std::atoi(cols[2].c_str());
    e.annotFlags = std::atoi(cols[3].c_str());
    e.hasValue = cols[4] != "-";
    std::istringstream cps(cols[4]);
    for (std::string n; e.hasValue && std::getline(cps, n, ',');)
      if (!n.empty()) rtl::AppendCodePoint(e.value, static_cast<char32_t>(std::stoul(n)));
    entries.push_back(e);
  }
  return entries;
}

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }

std::string NoBlanks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
  return s;
}

struct Tally {
  int files = 0, text = 0, choice = 0, inherited = 0, regenerated = 0, judged = 0, found = 0;
};

// Every flag and option read of one field.
void ReadFlagsAndOptions(TgtPDFormField& f) {
  if (auto* t = dynamic_cast<TgtPDFormTextField*>(&f)) {
    t->IsMultiLine(), t->IsPasswordField(), t->IsFileSelect(), t->IsDoNotSpellCheck(), t->IsDoNotScroll();
    t->IsComb(), t->MaxLength();
  } else if (auto* c = dynamic_cast<TgtPDFormChoiceBox*>(&f)) {
    c->IsSortedList(), c->IsMultiSelect(), c->IsDoNotSpellCheck();
    for (int32_t i = 0; i <= c->OptionCount(); ++i) c->GetOption(i), c->GetExportValue(i);
    if (auto* combo = dynamic_cast<TgtPDFormComboBox*>(&f)) combo->IsEditable();
  }
}

void RunFile(const fs::path& f, const fs::path& outDir, Tally& t, std::vector<std::string>& bad) {
  const std::string bytes = testsupport::ReadFile(f);
  if (bytes.find("/AcroForm") == std::string::npos && bytes.find("/ObjStm") == std::string::npos) return;
  TgtPDDocument doc;
  std::string password;
  if (!Open(doc, f, password).empty()) return;  // the document corpus run judges opening
  TgtPDDictionary* root = doc.Catalog() ? doc.Catalog()->Dictionary() : nullptr;
  if (!root || !AsDict(root->LookUp("AcroForm"))) return;
  const std::vector<Entry> entries = QpdfEntries(f, password);
  if (entries.empty()) return;
  ++t.files;
  std::vector<std::u16string> expected;
  try {
    for (const Entry& e : entries) {
      TgtPDDictionary* d = AsDict(doc.BaseDoc()->GetObject(e.object));
      if (!d) continue;
      ++(e.text ? t.text : t.choice);
      if (!d->LookUp("FT")) {
        ++t.inherited;  // a widget kid: the factory reads the field's own /FT
        continue;
      }
      auto field = TgtPDFormField::MakeFormField(&doc, e.page > 0 ? doc.GetPage(e.page) : nullptr, d, {});
      if (!field) continue;
      ReadFlagsAndOptions(*field);
      const std::u16string value = field->Value();
      if (!value.empty()) field->SetValue(value);
      const TgtPDBaseObject* apBefore = d->LookUp("AP");
      field->PrepareAP();
      if (d->LookUp("AP") && d->LookUp("AP") != apBefore) ++t.regenerated;
      bool usedDefault = false;
      rtl::WideToAnsi(e.value, &usedDefault);
      const bool shown = (e.annotFlags & 3) == 0 && e.page > 0 && d->LookUp("AP") != apBefore;
      if (e.text && shown && !e.value.empty() && e.value.find_first_of(u"\r\n") == std::u16string::npos &&
          !usedDefault)
        expected.push_back(e.value);
    }
  } catch (const rtl::Exception& ex) {
    bad.push_back("fields: " + rtl::ToUtf8(ex.Message()));
    return;
  }
  const fs::path out = outDir / f.filename();
  try {
    TgtPDSaveFlags flags;
    flags.Full = true;
    doc.SaveDocument(rtl::FromUtf8(out.string()), flags);
  } catch (const rtl::Exception& ex) {
    bad.push_back("save: " + rtl::ToUtf8(ex.Message()));
    return;
  }
  const std::string pw = password.empty() ? "" : " --password=" + Q(password);
  const std::string upw = password.empty() ? "" : " -upw " + Q(password);
  if (testsupport::RunTool("timeout 60 qpdf --check" + pw + " " + Q(out.string())) != 0)
    bad.push_back("qpdf --check fails");
  const fs::path pages = outDir / (f.stem().string() + "-pages");
  fs::create_directories(pages);
  testsupport::RunTool("timeout 120 pdftoppm -q -r 72" + upw + " " + Q(out.string()) + " " + Q((pages / "p").string()));
  const auto rendered = std::distance(fs::directory_iterator(pages), fs::directory_iterator());
  if (rendered != doc.PageCount())
    bad.push_back(std::to_string(rendered) + " of " + std::to_string(doc.PageCount()) + " pages rendered");
  fs::remove_all(pages);
  const std::string text = NoBlanks(qpdfjudge::Capture("timeout 60 pdftotext -q" + upw + " " + Q(out.string()) + " -"));
  for (const std::u16string& v : expected) {
    ++t.judged;
    if (text.find(NoBlanks(rtl::ToUtf8(v))) != std::string::npos)
      ++t.found;
    else
      bad.push_back("pdftotext lacks \"" + rtl::ToUtf8(v) + "\"");
  }
  fs::remove(out);
}

TEST(FormAppearanceCorpus, RegeneratedFieldsAsQpdfAndPopplerSeeThem) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const char* tool : {"qpdf --version", "jq --version", "pdftoppm -v", "pdftotext -v"})
    if (testsupport::RunTool("timeout 20 " + std::string(tool)) != 0) GTEST_SKIP() << "no " << tool;
  const fs::path outDir = testsupport::MakeTempDir("form-ap-corpus");
  std::atomic<size_t> next{0};
  std::mutex m;
  std::map<std::string, Tally> byFolder;
  std::vector<std::string> failures;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string folder = f.parent_path().filename().string();
      const std::string before = testsupport::ReadFile(f);
      const double start = testsupport::ThreadSeconds();
      Tally t;
      std::vector<std::string> bad;
      RunFile(f, outDir, t, bad);
      const double seconds = testsupport::ThreadSeconds() - start;
      if (seconds > kSecondsPerFile) bad.push_back(std::to_string(seconds) + " s of processor time");
      if (testsupport::ReadFile(f) != before) bad.push_back("source changed");
      std::lock_guard<std::mutex> lock(m);
      Tally& s = byFolder[folder];
      s.files += t.files, s.text += t.text, s.choice += t.choice, s.inherited += t.inherited;
      s.regenerated += t.regenerated, s.judged += t.judged, s.found += t.found;
      for (const auto& b : bad) failures.push_back(folder + "/" + f.filename().string() + ": " + b);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned k = 0; k < n; ++k) threads.emplace_back(worker);
  for (auto& th : threads) th.join();
  for (const auto& [folder, s] : byFolder)
    std::printf("%s: %d files, %d /Tx and %d /Ch entries (%d widget kids without /FT), %d appearances "
                "regenerated, pdftotext found %d of %d one-line text values\n",
                folder.c_str(), s.files, s.text, s.choice, s.inherited, s.regenerated, s.found, s.judged);
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
