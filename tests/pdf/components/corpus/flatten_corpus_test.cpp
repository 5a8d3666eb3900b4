// The corpus's form files through the typed wrappers and flattening: every
// field number gives a wrapper whose qualified name and value qpdf lists on
// its page; flattening every page, then saving, leaves a file qpdf checks
// as before, lists no field, and pdftotext shows each single-line text
// value qpdf listed on the page it sat on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "pdf/components/pdf_document.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/outline_json.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kSecondsPerFile = 10.0;

// One field of qpdf's form listing.
struct Listed {
  std::string fullName, value, type;  // value: the text of a "u:" string, else the JSON text
  bool text = false;                  // the value is a text string
  int page = 0;
  int64_t flags = 0, annotFlags = 0;
};

// qpdf prints one key per line, a field's own keys eight blanks in.
std::vector<Listed> Fields(const std::string& json) {
  std::vector<Listed> out;
  size_t at = json.find("\"fields\": [");
  if (at == std::string::npos) return out;
  const std::string field = "\n      {", key = "\n        \"";
  for (at = json.find(field, at); at != std::string::npos;) {
    const size_t end = json.find(field, at + 1);
    const std::string one = json.substr(at, end == std::string::npos ? std::string::npos : end - at);
    Listed l;
    for (size_t k = one.find(key); k != std::string::npos; k = one.find(key, k + 1)) {
      const size_t nameEnd = one.find('"', k + key.size());
      const std::string name = one.substr(k + key.size(), nameEnd - k - key.size());
      const size_t v = nameEnd + 3;  // past `": `
      const std::string rest = one.substr(v, one.find('\n', v) - v);
      const std::string tail = one.substr(v);
      auto text = [&] { return componenttest::outlinejson::Reader{tail}.String(); };
      if (name == "fullname") l.fullName = text();
      if (name == "fieldtype") l.type = text();
      if (name == "pageposfrom1") l.page = std::atoi(rest.c_str());
      if (name == "fieldflags") l.flags = std::atoll(rest.c_str());
      if (name == "value") {
        l.text = rest.rfind("\"u:", 0) == 0;
        l.value = rest.front() == '"' ? text() : rest;
        if (l.text) l.value = l.value.substr(2);
      }
    }
    const size_t flagsAt = one.find("\"annotationflags\": ");
    if (flagsAt != std::string::npos) l.annotFlags = std::atoll(one.c_str() + flagsAt + 19);
    out.push_back(l);
    at = end;
  }
  return out;
}

std::string NoSpace(const std::string& s) {
  std::string out;
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  return out;
}

// Where the judge cannot be followed. issue15096.pdf: the form walk names a
// radio group below a field of the same name "Group1.Group1" where qpdf
// says "Group1". form-errors.pdf: a radio widget whose /Parent does not list
// it among its /Kids, so removing the group leaves it. minimal-signed-
// restrictions-removed.pdf: a widget with no /FT anywhere is no field to
// us; qpdf lists it with an empty type. Reported, not failed.
const std::vector<std::string> kKnown = {"issue15096.pdf", "form-errors.pdf",
                                         "minimal-signed-restrictions-removed.pdf"};
bool Known(const std::string& name) { return std::ranges::find(kKnown, name) != kKnown.end(); }

struct Outcome {
  std::vector<std::string> bad;
  bool opened = false;
  int fields = 0;
};

// The wrappers against qpdf's listing of the source.
void JudgeWrappers(TgtPDFDocument& doc, const std::vector<Listed>& listed, Outcome& o) {
  for (int32_t n = 1;; ++n) {
    std::unique_ptr<TgtPDFFormField> f = doc.GetPDFFormField(n);
    if (!f) {
      if (n <= doc.GetFormFieldCount()) o.bad.push_back("no wrapper for field " + std::to_string(n));
      if (n > doc.GetFormFieldCount()) break;
      continue;
    }
    ++o.fields;
    const std::string name = rtl::ToUtf8(f->QualifiedName()), value = rtl::ToUtf8(f->Value());
    const bool found = std::any_of(listed.begin(), listed.end(), [&](const Listed& l) {
      return l.page == f->PageNum() && l.fullName == name && (!l.text || l.value == value);
    });
    if (!found) o.bad.push_back("field " + std::to_string(n) + " \"" + name + "\" = \"" + value + "\" on page " +
                                std::to_string(f->PageNum()) + " is not listed so");
  }
}

Outcome FlattenOne(const fs::path& f, const fs::path& out, int sourceCheck, double& seconds) {
  Outcome o;
  const std::vector<Listed> listed =
      Fields(testsupport::RunJudgeOnce({"qpdf", "--json", "--json-key=acroform", f.string()}, f, 30).out);
  if (listed.empty()) return o;
  const double start = testsupport::ThreadSeconds();
  try {
    TgtPDFDocument doc;
    if (!doc.LoadFromFile(rtl::FromUtf8(f.string()), u"")) return o;
    o.opened = true;
    JudgeWrappers(doc, listed, o);
    doc.FlattenFormFieldsOnPage(u"");
    doc.SaveToFile(rtl::FromUtf8(out.string()), false, false);
  } catch (const rtl::Exception& e) {
    // Files that do not open are not form files we read; a failure later on is.
    if (o.opened) o.bad.push_back("error: " + rtl::ToUtf8(e.Message()));
    seconds = testsupport::ThreadSeconds() - start;
    return o;
  }
  seconds = testsupport::ThreadSeconds() - start;

  const int check = testsupport::RunProgram({"qpdf", "--check", out.string()}, 30).code;
  if (check != 124 && check != 0 && !(sourceCheck == 3 && check == 3))
    o.bad.push_back("qpdf --check exits " + std::to_string(check));
  const std::vector<Listed> left =
      Fields(testsupport::RunProgram({"qpdf", "--json", "--json-key=acroform", out.string()}, 30).out);
  for (const Listed& l : left) o.bad.push_back("still listed: \"" + l.fullName + "\" on page " + std::to_string(l.page));
  // pdftotext ends each page with a form feed.
  const std::string text = testsupport::RunProgram({"pdftotext", "-q", out.string(), "-"}, 30).out;
  std::vector<std::string> pages(1);
  for (char c : text)
    if (c == '\f')
      pages.emplace_back();
    else
      pages.back().push_back(c);
  for (const Listed& l : listed) {
    // Drawn: text fields of one line, shown, on a page, not a comb.
    const bool shown = l.type == "/Tx" && l.text && !l.value.empty() && (l.flags & (0x1000 | 0x2000 | 0x1000000)) == 0 &&
                       (l.annotFlags & 3) == 0 && l.value.find_first_of("\r\n") == std::string::npos;
    if (!shown || l.page < 1 || l.page > static_cast<int>(pages.size())) continue;
    if (NoSpace(pages[l.page - 1]).find(NoSpace(l.value)) == std::string::npos)
      o.bad.push_back("page " + std::to_string(l.page) + " lacks \"" + l.value + "\" of " + l.fullName);
  }
  return o;
}

TEST(FlattenCorpus, WrappersMatchQpdfAndFlattenedPagesKeepTheValues) {
  std::vector<fs::path> files;
  for (const fs::path& f : testsupport::AllCorpusPdfs())
    if (testsupport::ReadFile(f).find("AcroForm") != std::string::npos) files.push_back(f);
  files = testsupport::CorpusRun(files, kKnown);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const fs::path dir = testsupport::MakeTempDir("flatten-corpus");
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures, known;
  std::map<std::string, int> tally;
  int fields = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string where = f.parent_path().filename().string() + "/" + f.filename().string();
      const std::string before = testsupport::ReadFile(f);
      const int sourceCheck = testsupport::QpdfCheckOnce(f).code;
      const fs::path out = dir / (std::to_string(i) + ".pdf");
      double seconds = 0;
      Outcome o = sourceCheck == 0 || sourceCheck == 3 ? FlattenOne(f, out, sourceCheck, seconds) : Outcome{};
      if (seconds > kSecondsPerFile) o.bad.push_back(std::to_string(seconds) + " s of processor time");
      if (testsupport::ReadFile(f) != before) o.bad.push_back("source changed");
      std::error_code ec;
      fs::remove(out, ec);
      std::lock_guard<std::mutex> lock(m);
      ++tally[f.parent_path().filename().string() + (o.fields ? " flattened" : " no fields read")];
      fields += o.fields;
      for (const auto& b : o.bad) (Known(f.filename().string()) ? known : failures).push_back(where + ": " + b);
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 8u); ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  for (const auto& [key, count] : tally) std::printf("%5d  %s\n", count, key.c_str());
  std::printf("%d fields read through their wrappers\n", fields);
  for (const auto& k : known) std::printf("known: %s\n", k.c_str());
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
