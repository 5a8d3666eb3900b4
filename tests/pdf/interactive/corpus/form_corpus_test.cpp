// Over every corpus file the document object opens: each field that qpdf
// lists in the form goes through MakeFormField, whose class, full name and
// value (text and choice fields) are judged by qpdf; every annotation of
// every page goes through MakeAnnot and the annotation readers without an
// error other than "Bad Annotation object".
#include <gtest/gtest.h>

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
#include "pdf/interactive/annot.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/interactive/text_strings.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/interactive/corpus/open_with_passwords.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kSecondsPerFile = 10.0;
constexpr int kMaxParents = 64;
using formcorpus::kPasswords;
using formcorpus::Open;

std::string Q(const std::string& s) { return "'" + s + "'"; }

// One line per field: object number, /FT, check box, radio, choice, flags,
// full name and value as code points ("-" for a value that is neither a
// text nor an array of texts).
const char* kFields =
    R"jq(.acroform.fields[] | "\(.object|split(" ")[0])\t\(.fieldtype)\t\(.ischeckbox)\t\(.isradiobutton)\t\(.ischoice)\t\(.fieldflags)\t\(.fullname|explode|map(tostring)|join(","))\t\(
 if (.value|type)=="string" and (.value|startswith("u:")) then (.value[2:]|explode|map(tostring)|join(","))
 elif (.value|type)=="array" then ([.value[] | select(type=="string" and startswith("u:")) | (.[2:]|explode) + [13]] | add // [] | map(tostring)|join(","))
 else "-" end)")jq";

std::u16string CodePoints(const std::string& list) {
  std::u16string out;
  std::istringstream in(list);
  for (std::string n; std::getline(in, n, ',');)
    if (!n.empty()) rtl::AppendCodePoint(out, static_cast<char32_t>(std::stoul(n)));
  return out;
}

struct QpdfField {
  int object = 0;
  std::string type;
  bool check = false, radio = false, choice = false;
  int64_t flags = 0;
  std::u16string fullName, value;
  bool hasValue = false;
};

std::vector<QpdfField> QpdfFields(const fs::path& f, const std::string& password) {
  const std::string out = qpdfjudge::Capture("timeout 20 qpdf --json --json-key=acroform --password=" + Q(password) +
                                             " " + Q(f.string()) + " 2>/dev/null | timeout 20 jq -r " + Q(kFields) +
                                             " 2>/dev/null");
  std::vector<QpdfField> fields;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cols;
    std::istringstream l(line);
    for (std::string c; std::getline(l, c, '\t');) cols.push_back(c);
    if (line.back() == '\t') cols.push_back("");
    if (cols.size() != 8) continue;
    QpdfField q;
    q.object = std::atoi(cols[0].c_str());
    q.type = cols[1];
    q.check = cols[2] == "true";
    q.radio = cols[3] == "true";
    q.choice = cols[4] == "true";
    q.flags = std::atoll(cols[5].c_str());
    q.fullName = CodePoints(cols[6]);
    q.hasValue = cols[7] != "-";
    if (q.hasValue) q.value = CodePoints(cols[7]);
    fields.push_back(q);
  }
  return fields;
}

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }

// The class qpdf's reading names.
const char* ExpectedClass(const QpdfField& q) {
  if (q.type == "/Tx") return "text";
  if (q.type == "/Sig") return "signature";
  if (q.type == "/Ch") return q.flags & kFfCombo ? "combo" : "list";
  if (q.type == "/Btn") return q.check ? "check" : q.radio ? "radio" : "push";
  return "none";
}

const char* ClassOf(TgtPDFormField* f) {
  if (!f) return "none";
  if (dynamic_cast<TgtPDFormTextField*>(f)) return "text";
  if (dynamic_cast<TgtPDSignatureField*>(f)) return "signature";
  if (dynamic_cast<TgtPDFormComboBox*>(f)) return "combo";
  if (dynamic_cast<TgtPDFormListBox*>(f)) return "list";
  if (dynamic_cast<TgtPDFormCheckBox*>(f)) return "check";
  if (dynamic_cast<TgtPDFormRadioButton*>(f)) return "radio";
  if (dynamic_cast<TgtPDFormPushButton*>(f)) return "push";
  return "other";
}

// The /T texts up the /Parent chain joined with ".", as the form walk
// hands them down.
std::u16string FullName(TgtPDDictionary* d) {
  std::u16string name;
  for (int depth = 0; d && depth < kMaxParents; ++depth, d = AsDict(d->LookUp("Parent"))) {
    const TgtPDBaseObject* t = d->LookUp("T");
    if (!t || !t->IsString()) continue;
    const std::u16string part = interactive::FieldText(t);
    name = name.empty() ? part : part + u"." + name;
  }
  return name;
}

// need-appearances-utf8.pdf holds a PDF 2.0 UTF-8 text string (EF BB BF):
// a string without FE FF is read as its bytes, so qpdf's decoded
// text is not what the field gives. The file is in every run.
const std::string kUtf8ValueFile = "need-appearances-utf8.pdf";
bool Utf8Value(TgtPDDictionary* d) {
  const TgtPDBaseObject* v = d->LookUp("V");
  if (!v || !v->IsString()) return false;
  const auto* s = static_cast<const TgtPDString*>(v);
  return (s->IsHexString() ? s->GetHexToString() : s->GetString()).rfind("\xEF\xBB\xBF", 0) == 0;
}

struct FileResult {
  int fields = 0, classesMatched = 0, namesMatched = 0, valuesJudged = 0, valuesMatched = 0, inheritedType = 0;
  int annots = 0, annotPages = 0, badAnnotation = 0;
  std::map<std::string, int> subtypes;
  std::vector<std::string> bad;
};

void WalkFields(TgtPDDocument& doc, const std::vector<QpdfField>& fields, FileResult& r) {
  for (const QpdfField& q : fields) {
    TgtPDDictionary* d = AsDict(doc.BaseDoc()->GetObject(q.object));
    if (!d) continue;
    ++r.fields;
    auto f = TgtPDFormField::MakeFormField(&doc, nullptr, d, {});
    const std::string want = ExpectedClass(q), got = ClassOf(f.get());
    const std::string where = "field " + std::to_string(q.object) + ": ";
    if (!d->LookUp("FT")) {
      // /FT only on an ancestor: the factory reads the field's own.
      ++r.inheritedType;
      if (f) r.bad.push_back(where + "a field without /FT made a " + got);
      continue;
    }
    if (got == want)
      ++r.classesMatched;
    else
      r.bad.push_back(where + "class " + got + ", qpdf " + want);
    if (!f) continue;
    f->SetFullQualifiedName(FullName(d));
    if (f->FullQualifiedName() == q.fullName)
      ++r.namesMatched;
    else
      r.bad.push_back(where + "full name " + rtl::ToUtf8(f->FullQualifiedName()) + ", qpdf " + rtl::ToUtf8(q.fullName));
    const bool textOrChoice = want == "text" || want == "combo" || want == "list";
    if (textOrChoice && q.hasValue && d->LookUp("V") && !Utf8Value(d)) {
      ++r.valuesJudged;
      if (f->Value() == q.value)
        ++r.valuesMatched;
      else
        r.bad.push_back(where + "value " + rtl::ToUtf8(f->Value()) + ", qpdf " + rtl::ToUtf8(q.value));
    }
  }
}

void WalkAnnots(TgtPDDocument& doc, FileResult& r) {
  const int64_t pages = doc.PageCount();
  for (int64_t p = 1; p <= pages; ++p) {
    TgtPDPage* page = doc.GetPage(p);
    TgtPDDictionary* pd = page ? AsDict(page->BaseObject()) : nullptr;
    TgtPDBaseObject* list = pd ? pd->LookUp("Annots") : nullptr;
    if (!list || !list->IsArray()) continue;
    auto* annots = static_cast<TgtPDArray*>(list);
    if (annots->GetLength() > 0) ++r.annotPages;
    for (int32_t i = 0; i < annots->GetLength(); ++i) {
      TgtPDBaseObject* o = annots->Get(i);
      ++r.annots;
      if (TgtPDDictionary* d = AsDict(o)) {
        const TgtPDBaseObject* s = d->LookUp("Subtype");
        ++r.subtypes[s && s->IsName() ? static_cast<const TgtPDName*>(s)->GetValue() : "(none)"];
      }
      try {
        TgtPDAnnotRef a = TgtPDAnnot::MakeAnnot(&doc, page, o);
        if (!a) continue;
        a->Rect();
        a->Page();
        a->AnnotType();
        a->Flags();
        a->Color();
        a->BorderStyle();
        a->BorderWidth();
        a->Contents();
        a->Date();
        a->Actions();
        a->Title();
      } catch (const ExBadAnnotation&) {
        ++r.badAnnotation;
      } catch (const rtl::Exception& e) {
        r.bad.push_back("annotation " + std::to_string(o ? o->GetObjNumber() : -1) + ": " + rtl::ToUtf8(e.Message()));
      }
    }
  }
}

TEST(FormCorpus, FieldsAsQpdfListsThemAndEveryAnnotation) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs({kUtf8ValueFile});
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 qpdf --version") != 0 || testsupport::RunTool("timeout 20 jq --version") != 0)
    GTEST_SKIP() << "no qpdf or jq";
  std::atomic<size_t> next{0};
  std::mutex m;
  std::map<std::string, FileResult> byFolder;
  std::map<std::string, int> filesWithFields, filesWithAnnots;
  std::vector<std::string> failures;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string folder = f.parent_path().filename().string();
      const std::string before = testsupport::ReadFile(f);
      const double start = testsupport::ThreadSeconds();
      FileResult r;
      TgtPDDocument doc;
      std::string password;
      const std::string error = Open(doc, f, password);
      if (error.empty()) {
        try {
          WalkFields(doc, QpdfFields(f, password), r);
          WalkAnnots(doc, r);
        } catch (const rtl::Exception& e) {
          r.bad.push_back("walk: " + rtl::ToUtf8(e.Message()));
        }
      }
      const double seconds = testsupport::ThreadSeconds() - start;
      if (seconds > kSecondsPerFile) r.bad.push_back(std::to_string(seconds) + " s of processor time");
      if (testsupport::ReadFile(f) != before) r.bad.push_back("source changed");
      std::lock_guard<std::mutex> lock(m);
      FileResult& t = byFolder[folder];
      t.fields += r.fields, t.classesMatched += r.classesMatched, t.namesMatched += r.namesMatched;
      t.valuesJudged += r.valuesJudged, t.valuesMatched += r.valuesMatched, t.inheritedType += r.inheritedType;
      t.annots += r.annots, t.annotPages += r.annotPages, t.badAnnotation += r.badAnnotation;
      for (const auto& [k, v] : r.subtypes) t.subtypes[k] += v;
      if (r.fields) ++filesWithFields[folder];
      if (r.annots) ++filesWithAnnots[folder];
      for (const auto& b : r.bad) failures.push_back(folder + "/" + f.filename().string() + ": " + b);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  for (const auto& [folder, t] : byFolder) {
    std::printf("%s: %d files with %d fields (%d without /FT of their own): classes %d, full names %d, values %d of "
                "%d; %d files with %d annotations on %d pages, %d \"Bad Annotation object\"\n",
                folder.c_str(), filesWithFields[folder], t.fields, t.inheritedType, t.classesMatched, t.namesMatched,
                t.valuesMatched, t.valuesJudged, filesWithAnnots[folder], t.annots, t.annotPages, t.badAnnotation);
    std::string kinds;
    for (const auto& [k, v] : t.subtypes) kinds += " /" + k + " " + std::to_string(v);
    std::printf("  subtypes:%s\n", kinds.c_str());
  }
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
