// The document's form and page merging over the corpus: the form walk of
// every file with /AcroForm ends quickly and quietly; the field names, and
// the FDF export's names and values, of four form files agree with qpdf's
// form listing; a merge of three files keeps qpdf content; a signed file
// counts its signature.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pdf/core/catalog.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/form_field.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/interactive/corpus/open_with_passwords.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kWalkSeconds = 1.0;
// Forms whose fields are damaged: walked in every run.
const std::vector<std::string> kDamagedForms = {"field-parse-errors.pdf", "form-bad-fields-array.pdf",
                                                "form-errors.pdf"};

TEST(DocumentFormsCorpus, TheFormWalkOfEveryFormFileEndsQuietly) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs(kDamagedForms);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::mutex lock;
  std::vector<std::string> problems;
  std::map<std::string, int> withForm;  // per corpus folder
  std::set<std::string> walked;
  double longest = 0;  // processor seconds of the slowest walk
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      TgtPDDocument doc;
      std::string password;
      if (!formcorpus::Open(doc, f, password).empty()) continue;
      TgtPDCatalog* catalog = doc.Catalog();
      TgtPDDictionary* dict = catalog ? catalog->Dictionary() : nullptr;
      if (!dict || !dict->LookUp("AcroForm")) continue;
      std::string problem;
      const double start = testsupport::ThreadSeconds();
      try {
        catalog->ProcessAcroFormField(catalog->AcroFormField());
      } catch (const std::exception& e) {
        problem = std::string("raised: ") + e.what();
      }
      const double used = testsupport::ThreadSeconds() - start;
      if (problem.empty() && used > kWalkSeconds) problem = "took " + std::to_string(used) + " s";
      std::lock_guard<std::mutex> g(lock);
      ++withForm[f.parent_path().filename().string()];
      walked.insert(f.filename().string());
      longest = std::max(longest, used);
      if (!problem.empty()) problems.push_back(f.filename().string() + ": " + problem);
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency() / 2); ++t) threads.emplace_back(work);
  for (auto& t : threads) t.join();
  for (const std::string& p : problems) ADD_FAILURE() << p;
  // The files that hold the key and open (counted over the whole corpus
  // only); the damaged forms among them.
  if (testsupport::WholeCorpus()) {
    EXPECT_GE(withForm["pdf-qpdf"], 70);
    EXPECT_GE(withForm["pdf-pdfjs"], 40);
  }
  for (const std::string& damaged : kDamagedForms) EXPECT_TRUE(walked.count(damaged)) << damaged;
  std::printf("form walk: %d pdf-qpdf and %d pdf-pdfjs files, longest %.3f s\n", withForm["pdf-qpdf"],
              withForm["pdf-pdfjs"], longest);
}

// One field of qpdf's form listing.
struct QpdfField {
  std::string fullName, partialName, type, value;
  int64_t flags = 0;
};

std::string JsonString(std::string_view text) {
  if (text.empty() || text.front() != '"') return {};
  std::u16string out;
  for (size_t i = 1; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] != '\\') {
      // Runs of UTF-8 bytes are copied through below.
      size_t j = i;
      while (j < text.size() && text[j] != '"' && text[j] != '\\') ++j;
      out += rtl::FromUtf8(text.substr(i, j - i));
      i = j - 1;
      continue;
    }
    const char c = text[++i];
    if (c == 'u') {
      out += static_cast<char16_t>(std::stoi(std::string(text.substr(i + 1, 4)), nullptr, 16));
      i += 4;
    } else {
      out += static_cast<char16_t>(c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c);
    }
  }
  return rtl::ToUtf8(out);
}

// The fields of `qpdf --json=2 --json-key=acroform`, read from its
// one-key-per-line layout.
std::vector<QpdfField> QpdfFields(const fs::path& f) {
  const testsupport::ProgramRun run = testsupport::RunJudgeOnce(
      {"qpdf", "--json=2", "--json-key=acroform", f.string()}, f, 60);
  std::vector<QpdfField> fields;
  QpdfField cur;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("        \"") || line.starts_with("         ")) continue;
    const size_t colon = line.find("\": ");
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(9, colon - 9);
    std::string value = line.substr(colon + 3);
    if (!value.empty() && value.back() == ',') value.pop_back();
    if (key == "fullname") cur.fullName = JsonString(value);
    if (key == "partialname") cur.partialName = JsonString(value);
    if (key == "fieldtype") cur.type = JsonString(value);
    if (key == "fieldflags") cur.flags = std::stoll(value);
    if (key == "value") {
      cur.value = value == "null" ? "" : JsonString(value);
      if (cur.value.starts_with("u:")) cur.value.erase(0, 2);
      else if (cur.value.starts_with("/")) cur.value.erase(0, 1);
      fields.push_back(cur);
      cur = {};
    }
  }
  return fields;
}

// A text string's bytes as UTF-8: UTF-16BE behind FE FF, else the bytes as
// Latin-1 (the names and values of these files need no other character of
// PDFDocEncoding).
std::string TextUtf8(const std::string& bytes) {
  std::u16string text;
  if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1]));
  } else {
    for (unsigned char c : bytes) text += static_cast<char16_t>(c);
  }
  return rtl::ToUtf8(text);
}

// "T\tV" of every entry of an FDF's /Fields in UTF-8 (literal strings
// unescaped and decoded as text strings, names with their #xx decoded).
std::multiset<std::string> FdfEntries(const std::string& fdf) {
  std::multiset<std::string> entries;
  const auto literal = [&](size_t& i) {
    std::string s;
    for (++i; i < fdf.size() && fdf[i] != ')'; ++i) {
      if (fdf[i] == '\\' && i + 1 < fdf.size()) {
        const char c = fdf[++i];
        s += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c == 'b' ? '\b' : c == 'f' ? '\f' : c;
      } else {
        s += fdf[i];
      }
    }
    ++i;
    return s;
  };
  for (size_t at = 0; (at = fdf.find("<</T (", at)) != std::string::npos;) {
    size_t i = at + 5;
    std::string entry = TextUtf8(literal(i)) + "\t";
    if (fdf.compare(i, 4, " /V ") == 0) {
      i += 4;
      std::string value;
      if (fdf[i] == '(') {
        value = literal(i);
      } else {
        for (++i; i < fdf.size() && fdf[i] != ' '; ++i) {
          if (fdf[i] == '#' && i + 2 < fdf.size()) {
            value += static_cast<char>(std::stoi(fdf.substr(i + 1, 2), nullptr, 16));
            i += 2;
          } else {
            value += fdf[i];
          }
        }
      }
      entry += TextUtf8(value);
    }
    entries.insert(entry);
    at = i;
  }
  return entries;
}

TEST(DocumentFormsCorpus, FieldNamesAndFdfAgreeWithQpdf) {
  const fs::path dir = testsupport::CorpusDir() / "pdf-qpdf";
  if (testsupport::CorpusDir().empty() || !fs::exists(dir)) GTEST_SKIP() << "no corpus";
  for (const char* name : {"field-types.pdf", "sample-form.pdf", "form-filled-by-acrobat.pdf",
                           "fields-two-pages.pdf"}) {
    SCOPED_TRACE(name);
    const std::vector<QpdfField> qpdf = QpdfFields(dir / name);
    ASSERT_FALSE(qpdf.empty());
    std::set<std::string> qpdfNames;
    std::multiset<std::string> qpdfEntries;
    for (const QpdfField& q : qpdf) {
      qpdfNames.insert(q.fullName);
      const bool pushButton = q.type == "/Btn" && (q.flags & 0x10000);
      // A radio widget is listed under its group's name.
      const std::string t = q.partialName.empty() ? q.fullName.substr(q.fullName.rfind('.') + 1) : q.partialName;
      if (!pushButton) qpdfEntries.insert(t + "\t" + q.value);
    }
    TgtPDDocument doc;
    doc.LoadDocument(rtl::FromUtf8((dir / name).string()));
    std::set<std::string> ours;
    for (int64_t p = 1; p <= doc.PageCount(); ++p)
      for (TgtPDFormField* f : doc.PageFormFields(p)) ours.insert(rtl::ToUtf8(f->FullQualifiedName()));
    EXPECT_EQ(ours, qpdfNames);
    const fs::path fdf = testsupport::TempDir() / (std::string(name) + ".fdf");
    ASSERT_TRUE(doc.ExportToFDF(fdf.string()));
    const std::multiset<std::string> entries = FdfEntries(testsupport::ReadFile(fdf));
    EXPECT_EQ(entries, qpdfEntries);
    std::printf("%s: %zu names, %zu FDF entries\n", name, ours.size(), entries.size());
  }
}

TEST(DocumentFormsCorpus, MergingThreeFilesAddsTheirPages) {
  const fs::path dir = testsupport::CorpusDir() / "pdf-qpdf";
  if (testsupport::CorpusDir().empty() || !fs::exists(dir)) GTEST_SKIP() << "no corpus";
  const auto open = [&](const char* name) {
    auto doc = std::make_unique<TgtPDDocument>();
    doc->LoadDocument(rtl::FromUtf8((dir / name).string()));
    return doc;
  };
  // The sources outlive the merged file: its copies read their streams.
  auto forms = open("need-appearances.pdf");
  auto outlines = open("outlines-with-actions.pdf");
  auto target = open("11-pages.pdf");
  ASSERT_EQ(target->Catalog()->Dictionary()->LookUp("AcroForm"), nullptr);
  const int64_t sum = target->PageCount() + forms->PageCount() + outlines->PageCount();
  target->MergeDocs(forms.get());
  target->MergeDocs(outlines.get());
  EXPECT_EQ(target->PageCount(), sum);
  std::printf("merged %lld pages\n", static_cast<long long>(sum));
  // The form-less target took the source's request for appearances.
  EXPECT_TRUE(target->BaseDoc()->GetNeedAppearance());
  const fs::path out = testsupport::TempDir() / "merged-three.pdf";
  TgtPDSaveFlags flags;
  flags.Full = true;
  target->SaveDocument(rtl::FromUtf8(out.string()), flags);
  const testsupport::ProgramRun check =
      testsupport::RunProgram({"qpdf", "--check", out.string()}, 60, testsupport::Stderr::Merge);
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos) << check.out;
}

TEST(DocumentFormsCorpus, ASignedFileCountsItsSignature) {
  const fs::path file = testsupport::CorpusDir() / "pdf-qpdf" / "digitally-signed.pdf";
  if (testsupport::CorpusDir().empty() || !fs::exists(file)) GTEST_SKIP() << "no corpus";
  TgtPDDocument doc;
  doc.LoadDocument(rtl::FromUtf8(file.string()));
  EXPECT_TRUE(doc.GetIsSigned());
  EXPECT_EQ(doc.SignatureCount(), 1);
}

}  // namespace
