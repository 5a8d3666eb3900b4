// The document's fonts and files over the corpus, each file opened once:
// the embedded files of every file that has them are written into an empty
// folder byte for byte as qpdf shows them, and nothing appears beside it;
// every font name GetFontList gives for a pdf.js file is one pdffonts lists.
// Two named files: the FileAttachment annotations of qpdf's files against
// qpdf's decoded streams, and pdf.js's non-embedded "Arial,Italic" embedded
// and judged by pdffonts and pdftoppm.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pdf/core/catalog.h"
#include "pdf/core/pd_document.h"
#include "pdf/fonts/pd_font.h"
#include "pdf/pages/page.h"
#include "platform/graphics/font.h"
#include "platform/rtl/unicode.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }

bool HasEmbeddedFiles(TgtPDDocument& doc) {
  TgtPDDictionary* catalog = doc.Catalog() ? doc.Catalog()->Dictionary() : nullptr;
  TgtPDDictionary* names = catalog ? AsDict(catalog->LookUp("Names")) : nullptr;
  return names && names->LookUp("EmbeddedFiles");
}

std::vector<std::string> SortedContents(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(testsupport::ReadFile(e.path()));
  std::sort(out.begin(), out.end());
  return out;
}

// The decoded files qpdf shows for the keys it lists, sorted; "" with an
// error text in `bad` when qpdf fails.
std::vector<std::string> QpdfAttachments(const fs::path& f, std::string& bad) {
  const auto list = testsupport::RunJudgeOnce({"qpdf", "--list-attachments", f.string()}, f, 60);
  std::vector<std::string> out;
  if (list.code != 0 && list.code != 3) {
    bad = "qpdf --list-attachments exit " + std::to_string(list.code);
    return out;
  }
  std::istringstream in(list.out);
  for (std::string line; std::getline(in, line);) {
    const size_t arrow = line.rfind(" -> ");
    if (arrow == std::string::npos) continue;
    const auto shown =
        testsupport::RunJudgeOnce({"qpdf", "--show-attachment=" + line.substr(0, arrow), f.string()}, f, 60);
    if (shown.code != 0 && shown.code != 3) bad += " no data for key " + line.substr(0, arrow);
    out.push_back(shown.out);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string CheckEmbeddedFiles(TgtPDDocument& doc, const fs::path& f) {
  std::string bad;
  const std::vector<std::string> expected = QpdfAttachments(f, bad);
  if (!bad.empty()) return bad;
  const fs::path base = testsupport::MakeTempDir("ef"), dir = base / "out";
  fs::create_directory(dir);
  doc.SaveEmbeddedFiles(U(dir));
  if (std::distance(fs::directory_iterator(base), {}) != 1) bad += " wrote beside the folder;";
  const std::vector<std::string> got = SortedContents(dir);
  if (got != expected)
    bad += " " + std::to_string(got.size()) + " files, qpdf shows " + std::to_string(expected.size());
  fs::remove_all(base);
  return bad;
}

// Our names keep their #xx escapes as the file writes them; pdffonts
// prints the bytes.
std::string Unescaped(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '#' && i + 2 < name.size() && std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
      out += static_cast<char>(std::stoi(name.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += name[i];
    }
  }
  return out;
}

std::string CheckFontNames(TgtPDDocument& doc, const fs::path& f) {
  const std::vector<TgtPDFont*>& fonts = doc.GetFontList();
  if (fonts.empty()) return {};
  const auto run = testsupport::RunJudgeOnce({"pdffonts", f.string()}, f, 60);
  if (run.code != 0) return {};  // pdffonts cannot read it: nothing to compare with
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string bad;
  for (TgtPDFont* font : fonts) {
    const std::string name = Unescaped(font->OrginalName());
    if (name.empty()) continue;  // pdffonts says "[none]"
    const bool listed = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(name, 0) == 0 && (l.size() == name.size() || l[name.size()] == ' ');
    });
    if (!listed) bad += " '" + name + "' not listed;";
  }
  return bad;
}

TEST(FontsFilesCorpus, EmbeddedFilesAsQpdfShowsThemAndFontNamesAsPdffontsListsThem) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  int withFiles = 0, fontFiles = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string folder = f.parent_path().filename().string();
      const bool pdfjs = folder == "pdf-pdfjs";
      TgtPDDocument doc;
      bool embedded = false;
      try {
        doc.LoadDocument(U(f));
        embedded = HasEmbeddedFiles(doc);
      } catch (const std::exception&) {
        continue;  // not opened: outside this run
      }
      if (!embedded && !pdfjs) continue;
      std::string bad;
      try {
        if (embedded) bad += CheckEmbeddedFiles(doc, f);
        if (pdfjs) bad += CheckFontNames(doc, f);
      } catch (const std::exception& e) {
        bad += std::string(" raised ") + e.what();
      }
      std::lock_guard<std::mutex> lock(m);
      withFiles += embedded;
      fontFiles += pdfjs;
      if (!bad.empty()) failures.push_back(folder + "/" + f.filename().string() + ":" + bad);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%d files with embedded files, %d pdf.js files' fonts compared\n", withFiles, fontFiles);
  // A total of the whole corpus: a sample holds a share of it.
  if (testsupport::WholeCorpus()) {
    EXPECT_GE(withFiles, 30);
  }
  for (const auto& f : failures) ADD_FAILURE() << f;
}

// The FileAttachment annotations in page order: name (last part, as the
// save keeps it) -> the object number of the embedded stream.
std::map<std::string, int32_t> AttachmentStreams(TgtPDDocument& doc) {
  std::map<std::string, int32_t> out;
  for (int64_t p = 1; p <= doc.PageCount(); ++p) {
    TgtPDDictionary* page = AsDict(doc.GetPage(p)->BaseObject());
    TgtPDBaseObject* annots = page->LookUp("Annots");
    if (!annots || !annots->IsArray()) continue;
    auto* a = static_cast<TgtPDArray*>(annots);
    for (int32_t i = 0; i < a->GetLength(); ++i) {
      TgtPDDictionary* annot = AsDict(a->Get(i));
      if (!annot || !annot->LookUp("Subtype") || !annot->LookUp("Subtype")->IsName("FileAttachment")) continue;
      TgtPDDictionary* fs = AsDict(annot->LookUp("FS"));
      TgtPDDictionary* ef = fs ? AsDict(fs->LookUp("EF")) : nullptr;
      TgtPDBaseObject* name = fs ? fs->LookUp("F") : nullptr;
      if (!ef || !name || !name->IsString()) continue;
      std::string n = static_cast<TgtPDString*>(name)->GetString();
      n = n.substr(n.find_last_of("/\\") == std::string::npos ? 0 : n.find_last_of("/\\") + 1);
      out[n] = ef->LookupRefObj("F")->GetObjNumber();
    }
  }
  return out;
}

TEST(FontsFilesCorpus, AttachmentAnnotationsWriteTheirDecodedStreams) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  for (const char* name : {"annotations-rotated-90.pdf", "overlay-copy-annotations.pdf"}) {
    const fs::path f = corpus / "pdf-qpdf" / name;
    TgtPDDocument doc;
    doc.LoadDocument(U(f));
    const std::map<std::string, int32_t> streams = AttachmentStreams(doc);
    ASSERT_FALSE(streams.empty()) << name;
    const fs::path dir = testsupport::MakeTempDir("att");
    doc.SaveAttachments(U(dir));
    std::map<std::string, std::string> expected, got;
    for (const auto& [file, obj] : streams)
      expected[file] = testsupport::RunJudgeOnce(
                           {"qpdf", "--show-object=" + std::to_string(obj), "--filtered-stream-data", f.string()}, f,
                           60)
                           .out;
    for (const auto& e : fs::directory_iterator(dir))
      got[e.path().filename().string()] = testsupport::ReadFile(e.path());
    EXPECT_EQ(got, expected) << name;
  }
}

bool HasProgram(TgtPDFont& font) {
  TgtPDDictionary* d = AsDict(font.BaseObject());
  TgtPDDictionary* descriptor = d ? AsDict(d->LookUp("FontDescriptor")) : nullptr;
  return descriptor && descriptor->LookUp("FontFile2");
}

TEST(FontsFilesCorpus, NonEmbeddedArialItalicGetsItsProgram) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const fs::path f = corpus / "pdf-pdfjs" / "bug847420.pdf";
  TgtPDDocument doc;
  doc.LoadDocument(U(f));
  auto arialItalic = [&]() -> TgtPDFont* {
    for (TgtPDFont* font : doc.GetFontList())
      if (font->OrginalName() == "Arial,Italic") return font;
    return nullptr;
  };
  ASSERT_NE(arialItalic(), nullptr);
  doc.EmbedUsedTrueTypeFonts("Arial", graphics::FontStyle::fsBold, etFull);
  EXPECT_FALSE(HasProgram(*arialItalic()));
  doc.EmbedUsedTrueTypeFonts("Arial", graphics::FontStyle::fsItalic, etFull);
  EXPECT_TRUE(HasProgram(*arialItalic()));

  const fs::path dir = testsupport::MakeTempDir("emb"), out = dir / "embedded.pdf";
  TgtPDSaveFlags full;
  full.Full = true;
  doc.SaveDocument(U(out), full);
  const std::string fonts = testsupport::RunProgram({"pdffonts", out.string()}, 60).out;
  std::istringstream in(fonts);
  bool found = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Arial,Italic ", 0) != 0) continue;
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    found = w.size() >= 6 && w[w.size() - 5] == "yes";
  }
  EXPECT_TRUE(found) << fonts;
  const auto render = testsupport::RunProgram(
      {"pdftoppm", "-r", "36", "-f", "1", "-l", "1", "-png", out.string(), (dir / "page").string()}, 60, testsupport::Stderr::Merge);
  EXPECT_EQ(render.code, 0) << render.out;
  EXPECT_EQ(render.out.find("rror"), std::string::npos) << render.out;
}

}  // namespace
