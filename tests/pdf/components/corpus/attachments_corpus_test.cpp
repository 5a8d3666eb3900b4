// The component over the shared corpus: for every file in which pdfdetach
// finds embedded files or attachments, the component's names and the files
// its folder save writes are held against pdfdetach's list and -saveall;
// the embedding of fonts that name an installed TrueType face; and for
// every file it opens, its font list against pdffonts and its annotation
// wrappers against qpdf.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

#include "pdf/components/pdf_document.h"
#include "pdf/fonts/font_tables.h"
#include "pdf/pages/page.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/fixtures.h"
#include "tests/support/judge_cache.h"

namespace {

using namespace componenttest;
using namespace pdf;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// The names of "N: name" lines.
std::vector<std::string> ListedNames(const std::string& Listing) {
  std::vector<std::string> names;
  std::istringstream in(Listing);
  for (std::string line; std::getline(in, line);)
    if (size_t colon = line.find(": "); colon != std::string::npos && colon > 0 && isdigit(line[0]))
      names.push_back(line.substr(colon + 2));
  return names;
}

// The distinct contents: pdfdetach -saveall writes attachments of one name
// over each other, where the component keeps them as "_CopyN".
std::set<std::string> FileBytes(const fs::path& Folder) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(Folder))
    if (e.is_regular_file()) out.insert(testsupport::ReadFile(e.path()));
  return out;
}

// Names pdfdetach prints as the bytes of their UTF-16LE, which we decode:
// the file and the names we give.
const std::map<std::string, std::vector<std::string>> kDecodedNames = {{"utf16le.pdf", {"\u03C0.png"}}};

TEST(AttachmentsCorpus, NamesAndBytesMatchPdfdetach) {
  std::vector<std::string> named;
  for (const auto& [name, names] : kDecodedNames) named.push_back(name);
  const std::vector<fs::path> corpus = testsupport::CorpusPdfs(named);
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  int files = 0, attachments = 0, nameMismatch = 0, byteMismatch = 0, failed = 0;
  std::ostringstream notes;
  const fs::path work = testsupport::MakeTempDir("attach");
  // pdfdetach's listings first, on every core: one run per corpus file.
  // It does not end on some files: a time limit, and those skipped.
  std::vector<testsupport::ProgramRun> listings(corpus.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < corpus.size();)
        listings[i] = testsupport::RunJudgeOnce({"pdfdetach", "-list", corpus[i].string()}, corpus[i], 10);
    });
  for (std::thread& t : pool) t.join();
  for (size_t i = 0; i < corpus.size(); ++i) {
    const fs::path& f = corpus[i];
    const testsupport::ProgramRun& listed = listings[i];
    if (listed.code != 0) continue;
    const std::vector<std::string> expected = ListedNames(listed.out);
    if (expected.empty()) continue;
    ++files;
    attachments += static_cast<int>(expected.size());
    TgtPDFDocument doc;
    std::vector<std::string> got;
    const fs::path folder = work / std::to_string(files), outside = work / ("outside" + std::to_string(files));
    fs::create_directories(folder / "in");
    try {
      if (!doc.LoadFromFile(U(f), u"")) {
        ++failed;
        continue;
      }
      if (auto names = doc.GetEmbeddedFileNames())
        for (int i = 0; i < names->Count(); ++i) got.push_back(rtl::ToUtf8((*names)[i]));
      for (int32_t p = 1; p <= doc.PageCount(); ++p)
        if (auto list = doc.GetAnnotations(p))
          for (const auto& a : *list)
            if (auto* file = dynamic_cast<TgtPDFFileAttachment*>(a.get())) got.push_back(rtl::ToUtf8(file->FileName()));
      doc.SaveFileAttachmentTo(U(folder / "in"));
    } catch (const rtl::Exception& e) {
      // AES-256 (revision 6) is outside the core's security handler.
      ++failed;
      notes << f.filename().string() << ": " << rtl::ToUtf8(e.Message()) << "\n";
      EXPECT_EQ(rtl::ToUtf8(e.Message()), "Unsupported encryption") << f;
      continue;
    }
    // Nothing lands beside the folder.
    for (const auto& e : fs::directory_iterator(folder)) EXPECT_EQ(e.path().filename(), "in") << f;
    std::vector<std::string> a = expected, b = got;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    const auto decoded = kDecodedNames.find(f.filename().string());
    if (a != b && decoded != kDecodedNames.end() && b == decoded->second) {
      notes << f.filename().string() << ": pdfdetach shows the UTF-16LE bytes, we " << b[0] << "\n";
    } else if (a != b) {
      ++nameMismatch;
      notes << f.filename().string() << ": names differ:";
      for (const std::string& n : a) notes << " [" << n << "]";
      notes << " vs";
      for (const std::string& n : b) notes << " [" << n << "]";
      notes << "\n";
    }
    fs::create_directories(outside);
    testsupport::RunProgram({"pdfdetach", "-saveall", "-o", outside.string(), f.string()}, 10);
    if (FileBytes(folder / "in") != FileBytes(outside)) {
      ++byteMismatch;
      notes << f.filename().string() << ": bytes differ\n";
    }
  }
  std::printf("%d files, %d attachments; names differ %d, bytes differ %d, failed %d\n%s", files, attachments,
              nameMismatch, byteMismatch, failed, notes.str().c_str());
  EXPECT_GT(files, 0);
  EXPECT_EQ(byteMismatch, 0) << notes.str();
  EXPECT_EQ(nameMismatch, 0) << notes.str();
}

// The emb column of pdffonts' TrueType lines.
std::vector<std::string> TrueTypeEmbedded(const fs::path& f) {
  std::vector<std::string> out;
  std::istringstream in(testsupport::RunProgram({"pdffonts", f.string()}, 60).out);
  for (std::string line; std::getline(in, line);)
    if (line.size() > 75 && line.compare(37, 8, "TrueType") == 0) out.push_back(line.substr(72, 3));
  return out;
}

TEST(FontsCorpus, NonEmbeddedTrueTypeFontsGetEmbedded) {
  if (testsupport::AllCorpusPdfs().empty()) GTEST_SKIP() << "no corpus";
  const fs::path work = testsupport::MakeTempDir("embed");
  // freetexts.pdf's ArialMT is used only by annotation appearances, whose
  // fonts the core's walk over the page resources does not reach yet.
  for (const char* name : {"issue5470.pdf", "issue8702.pdf"}) {
    const fs::path f = testsupport::CorpusDir() / "pdf-pdfjs" / name;
    if (!fs::exists(f)) continue;
    const std::vector<std::string> before = TrueTypeEmbedded(f);
    EXPECT_NE(std::find(before.begin(), before.end(), "no "), before.end()) << name;
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(f), u"")) << name;
    doc.EmbedUsedTrueTypeFonts();
    const fs::path out = work / name;
    doc.SaveToFile(U(out), false, false);
    EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", out.string()}, 60).code, 0) << name;
    const std::vector<std::string> after = TrueTypeEmbedded(out);
    EXPECT_FALSE(after.empty()) << name;
    for (const std::string& emb : after) EXPECT_EQ(emb, "yes") << name;
  }
}


// ---- fonts and annotations of every file the component opens ---------------------

// Just enough JSON for qpdf's --json=2 report: strings, arrays, objects; any
// other value is kept as its raw token.
struct Json {
  enum Kind { kOther, kString, kArray, kObject } kind = kOther;
  std::string text;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;
  const Json* Get(std::string_view key) const {
    for (const auto& [k, v] : members)
      if (k == key) return &v;
    return nullptr;
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}
  Json Value() {
    Json v;
    Skip();
    if (i_ >= s_.size()) return v;
    if (s_[i_] == '"') {
      v.kind = Json::kString;
      v.text = String();
    } else if (s_[i_] == '[' || s_[i_] == '{') {
      const bool object = s_[i_++] == '{';
      v.kind = object ? Json::kObject : Json::kArray;
      for (Skip(); i_ < s_.size() && s_[i_] != (object ? '}' : ']'); Skip()) {
        if (s_[i_] == ',') {
          ++i_;
          continue;
        }
        if (object) {
          std::string key = (Skip(), String());
          Skip();
          if (i_ < s_.size() && s_[i_] == ':') ++i_;
          v.members.emplace_back(std::move(key), Value());
        } else {
          v.items.push_back(Value());
        }
      }
      ++i_;
    } else {
      const size_t start = i_;
      while (i_ < s_.size() && !std::strchr(",]} \n\r\t", s_[i_])) ++i_;
      v.text = std::string(s_.substr(start, i_ - start));
      if (i_ == start) ++i_;  // a stray character: step over it
    }
    return v;
  }

 private:
  void Skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // Escapes other than \" and \\ are kept as written: names and references
  // are all that is read.
  std::string String() {
    std::string out;
    if (i_ >= s_.size() || s_[i_] != '"') return out;
    for (++i_; i_ < s_.size() && s_[i_] != '"'; ++i_) {
      if (s_[i_] == '\\' && i_ + 1 < s_.size()) ++i_;
      out += s_[i_];
    }
    ++i_;
    return out;
  }
  std::string_view s_;
  size_t i_ = 0;
};

// The kinds the annotation factory makes a view of; a widget is a form
// field, and the wrapper list leaves it out.
bool WrappedKind(const std::string& subtype) {
  static const std::set<std::string> kinds = {
      "/Text",      "/Link",      "/FreeText",  "/Line",      "/Square", "/Circle", "/Polygon",
      "/PolyLine",  "/Highlight", "/Underline", "/Squiggly",  "/StrikeOut", "/Stamp", "/Caret",
      "/Ink",       "/Popup",     "/FileAttachment", "/Sound", "/Movie",  "/Screen"};
  return kinds.count(subtype) != 0;
}

// Per page of qpdf's page list, the annotations whose kind gets a wrapper:
// dictionaries in /Annots, direct or referenced. Empty when qpdf fails.
std::vector<int> QpdfWrappedAnnots(const fs::path& f) {
  const auto run = testsupport::RunJudgeOnce(
      {"qpdf", "--json=2", "--json-key=pages", "--json-key=qpdf", "--json-stream-data=none", f.string()}, f, 60);
  std::vector<int> out;
  if (run.code != 0 && run.code != 3) return out;
  const Json root = JsonReader(run.out).Value();
  const Json* pages = root.Get("pages");
  const Json* qpdf = root.Get("qpdf");
  const Json* objects = qpdf && qpdf->items.size() > 1 ? &qpdf->items[1] : nullptr;
  if (!pages || !objects) return out;
  auto value = [&](const Json& v) -> const Json* {
    if (v.kind != Json::kString) return &v;
    const Json* o = objects->Get("obj:" + v.text);
    return o ? o->Get("value") : nullptr;
  };
  for (const Json& page : pages->items) {
    int count = 0;
    const Json* object = page.Get("object");
    const Json* dict = object ? value(*object) : nullptr;
    const Json* annots = dict ? dict->Get("/Annots") : nullptr;
    if (annots) annots = value(*annots);
    if (annots)
      for (const Json& a : annots->items) {
        const Json* annot = value(a);
        const Json* subtype = annot && annot->kind == Json::kObject ? annot->Get("/Subtype") : nullptr;
        count += subtype && WrappedKind(subtype->text);
      }
    out.push_back(count);
  }
  return out;
}

// pdffonts' lines after its two heading lines; `read` false when it cannot
// read the file.
std::vector<std::string> PdffontsLines(const fs::path& f, bool& read) {
  const auto run = testsupport::RunJudgeOnce({"pdffonts", f.string()}, f, 60);
  std::vector<std::string> out;
  read = run.code == 0;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  out.erase(out.begin(), out.begin() + std::min<size_t>(2, out.size()));
  return out;
}

// The core gives a standard font the Windows name of the first alias entry
// that names it ("Helvetica" reads "Arial"), as the font layer asks.
std::string AliasOf(const std::string& name) {
  for (const auto& e : StdFontMap)
    if (e.AlternateName == name || e.ProperName == name) return std::string(e.AlternateName);
  return name;
}

// A line of pdffonts names the font: its first column (which may hold
// blanks) is the name, or a name the core shows under its alias.
bool Listed(const std::vector<std::string>& lines, const std::string& name) {
  for (const std::string& l : lines) {
    if (l.rfind(name, 0) == 0 && (l.size() == name.size() || l[name.size()] == ' ')) return true;
    if (AliasOf(l.substr(0, l.find(' '))) == name) return true;
  }
  return false;
}

// Our names keep their #xx escapes as the file writes them; pdffonts prints
// the bytes.
std::string Unescaped(const std::u16string& name) {
  std::string in, out;
  for (char16_t c : name) in += static_cast<char>(c);
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '#' && i + 2 < in.size() && std::isxdigit(static_cast<unsigned char>(in[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(in[i + 2]))) {
      out += static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += in[i];
    }
  }
  return out;
}

// Poppler reads no page of direct-pages.pdf (its pages are written
// directly in /Kids), so pdffonts lists no font there.
constexpr char kNoPopplerPages[] = "direct-pages.pdf";

// Every file the component opens: each name of GetFontList is one pdffonts
// lists (pdffonts also reads form XObjects and appearances, where the list
// does not look); GetAnnotations of every page gives one wrapper per
// annotation that qpdf lists there and that is no widget.
TEST(ComponentCorpus, FontListNamesAndAnnotationWrappers) {
  const std::vector<fs::path> corpus = testsupport::CorpusPdfs({kNoPopplerPages});
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  std::atomic<size_t> next{0};
  std::mutex m;
  int opened = 0, fontFiles = 0, fonts = 0, annotated = 0, wrappers = 0;
  std::vector<std::string> failures, notJudged;
  auto worker = [&] {
    for (size_t i; (i = next++) < corpus.size();) {
      const fs::path& f = corpus[i];
      const std::string name = f.parent_path().filename().string() + "/" + f.filename().string();
      std::vector<std::string> fontNames, bad;
      std::vector<int> ours;
      bool hasAnnots = false, judged = true;
      try {
        TgtPDFDocument doc;
        if (!doc.LoadFromFile(U(f), u"")) continue;
        if (TgtPDFFontList* list = doc.GetFontList())
          for (const auto& font : *list) fontNames.push_back(Unescaped(font->FontName()));
        for (int32_t p = 1; p <= doc.PageCount(); ++p) {
          TgtPDPage* page = doc.PDDoc()->GetPage(p);
          const auto* dict = page && page->BaseObject() && page->BaseObject()->IsDict()
                                 ? static_cast<const TgtPDDictionary*>(page->BaseObject())
                                 : nullptr;
          hasAnnots |= dict && dict->LookUp("Annots");
          auto list = doc.GetAnnotations(p);
          ours.push_back(list ? static_cast<int>(list->size()) : -1);
        }
      } catch (const rtl::Exception&) {
        continue;  // not opened: outside this run
      }
      bool read = false;
      const bool judgeable = !fontNames.empty() && f.filename() != kNoPopplerPages;
      const std::vector<std::string> lines = judgeable ? PdffontsLines(f, read) : std::vector<std::string>();
      if (read)
        for (const std::string& n : fontNames)
          if (!n.empty() && !Listed(lines, n)) bad.push_back("font '" + n + "' not in pdffonts' list");
      if (hasAnnots) {
        const std::vector<int> expected = QpdfWrappedAnnots(f);
        if (expected.size() != ours.size()) {
          judged = false;  // qpdf failed or sees other pages
        } else {
          for (size_t p = 0; p < ours.size(); ++p)
            if (ours[p] != expected[p])
              bad.push_back("page " + std::to_string(p + 1) + ": " + std::to_string(ours[p]) + " wrappers, qpdf " +
                            std::to_string(expected[p]));
        }
      }
      std::lock_guard<std::mutex> lock(m);
      ++opened;
      fontFiles += read;
      fonts += read ? static_cast<int>(fontNames.size()) : 0;
      annotated += hasAnnots && judged;
      if (hasAnnots && !judged) notJudged.push_back(name);
      for (int n : ours) wrappers += std::max(n, 0);
      for (const std::string& b : bad) failures.push_back(name + ": " + b);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  std::printf("%d files opened; %d fonts of %d files against pdffonts; %d wrappers, %d annotated files against "
              "qpdf; not judged (qpdf fails or counts other pages):",
              opened, fonts, fontFiles, wrappers, annotated);
  for (const std::string& n : notJudged) std::printf(" %s", n.c_str());
  std::printf("\n");
  std::sort(failures.begin(), failures.end());
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace
