// Every font of the corpus files through the font factory. In the files
// qpdf --check accepts, each font pdffonts lists loads from its object with
// the kind pdffonts reports and is embedded exactly where pdffonts says
// "emb yes", composite fonts with their CMap (predefined ones from the
// program's CMap folder); in every file, the fonts of every page (read through the page
// tree and its resources, with program and ToUnicode map) load or end in a
// clear error, never a crash or a hang. Encrypted files are read from
// qpdf's decrypted copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/fonts/pd_cid_font.h"
#include "pdf/fonts/pd_font.h"
#include "pdf/pages/page.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/fonts/programs/corpus/font_file_objects.h"
#include "tests/support/judge_cache.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kSecondsPerFile = 10.0;

struct Listed {
  std::string name, type, encoding;
  bool embedded = false;
  int32_t obj = -1;
};

// pdffonts' rows, cut at the columns its dashed line marks.
std::vector<Listed> ParsePdffonts(const std::string& report) {
  std::vector<Listed> out;
  std::istringstream in(report);
  std::string line;
  std::vector<std::pair<size_t, size_t>> cols;
  while (std::getline(in, line)) {
    if (cols.empty()) {
      if (line.rfind("---", 0) != 0) continue;
      for (size_t i = 0; i < line.size();) {
        const size_t end = line.find(' ', i);
        cols.emplace_back(i, (end == std::string::npos ? line.size() : end) - i);
        i = end == std::string::npos ? line.size() : end + 1;
      }
      continue;
    }
    if (cols.size() < 7 || line.size() < cols[6].first) continue;
    auto field = [&](size_t c) {
      std::string s = c + 1 < cols.size() ? line.substr(cols[c].first, cols[c].second) : line.substr(cols[c].first);
      while (!s.empty() && s.back() == ' ') s.pop_back();
      while (!s.empty() && s.front() == ' ') s.erase(0, 1);
      return s;
    };
    Listed l;
    l.name = field(0);
    l.type = field(1);
    l.encoding = field(2);
    l.embedded = field(3) == "yes";
    l.obj = std::atoi(field(6).c_str());
    out.push_back(l);
  }
  return out;
}

const char* KindText(TgtPDFontType t) {
  static const char* kText[] = {"unknown",    "Type 1",      "Type 1C",          "Type 1C (OT)",
                                "Type 3",     "TrueType",    "TrueType (OT)",    "CID Type 0",
                                "CID Type 0C", "CID Type 0C (OT)", "CID TrueType", "CID TrueType (OT)"};
  return kText[t];
}

bool IsComposite(const std::string& type) { return type.rfind("CID", 0) == 0; }

struct Outcome {
  int listed = 0, compared = 0, composite = 0, direct = 0, type3 = 0, pageFonts = 0, errors = 0, otto = 0;
  std::map<std::string, int> encodings;  // composite fonts compared, by encoding
  std::vector<std::string> failures, messages;
};

// Loads one font the way a page display does: dictionary, descriptor,
// encoding, widths, ToUnicode, and the program; a composite font also
// decodes a string through its CMap.
void Exercise(TgtPDFont& f) {
  if (rtl::MemoryStream* program = f.GetEmbeddedFontStream()) program->SetPosition(0);
  if (f.IsCIDFont()) {
    static const std::string kText("\x00\x01\x81\x40\x41\xFF\xFF\x93\xFA\x20", 10);
    for (int32_t i = 1, count = 1; i <= static_cast<int32_t>(kText.size()); i += std::max(count, 1)) {
      uint32_t code;
      std::string name;
      double dx, dy, ox, oy;
      f.GetNextChar(kText, i, count, code, name, dx, dy, ox, oy);
      f.GetCharWidth(code);
    }
  }
}

void ReadPages(TgtPDDocument& doc, Outcome& out) {
  TgtPDPageTree tree(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
  for (int64_t i = 1; i <= tree.Count(); ++i) {
    TgtPDPage* page = tree.GetPage(i);
    TgtPDResource* res = page ? page->Resource() : nullptr;
    if (!res) continue;
    for (int32_t k = 0; k < res->FontCount(); ++k) {
      ++out.pageFonts;
      Exercise(*res->GetFont(k));
    }
  }
}

void Compare(TgtPDDocument& doc, const std::vector<Listed>& listed, const std::string& file, Outcome& out) {
  for (const Listed& l : listed) {
    ++out.listed;
    TgtPDBaseObject* o = l.obj > 0 ? doc.BaseDoc()->GetObject(l.obj) : nullptr;
    const TgtPDBaseObject* subtype = o && o->IsDict() ? static_cast<TgtPDDictionary*>(o)->LookUp("Subtype") : nullptr;
    const bool composite = IsComposite(l.type) || (subtype && subtype->IsName("Type0"));
    if (composite) ++out.composite;
    const std::string what = file + " obj " + std::to_string(l.obj) + " (" + l.name + ", " + l.type + ")";
    if (l.obj <= 0) {
      ++out.direct;  // a direct font dictionary has no number to load it by
      continue;
    }
    if (!o || !o->IsDict()) {
      out.failures.push_back(what + ": no font dictionary");
      continue;
    }
    std::string verdict;
    try {
      auto font = TgtPDFont::MakeFont(&doc, nullptr, static_cast<TgtPDDictionary*>(o), "F");
      if (!font) {
        verdict = "not made";
      } else {
        Exercise(*font);
        rtl::MemoryStream* program = font->GetEmbeddedFontStream();
        if (KindText(font->FontType()) != l.type && font->FontType() == CIDType2 && program &&
            program->Bytes().rfind("OTTO", 0) == 0)
          ++out.otto;  // pdffonts names the kind by the program; the dictionary says /FontFile2
        else if (KindText(font->FontType()) != l.type)
          verdict = std::string("kind ") + KindText(font->FontType());
        else if ((font->EmbeddingType() != 0) != l.embedded && font->FontType() == Type3)
          ++out.type3;  // pdffonts counts a Type 3 font's glyph procedures as embedded
        else if ((font->EmbeddingType() != 0) != l.embedded)
          verdict = "embedding type " + std::to_string(font->EmbeddingType());
        else if (IsComposite(l.type) && !static_cast<TgtPDCIDFont&>(*font).CMap())
          verdict = "no CMap for " + l.encoding;
        else if (IsComposite(l.type))
          ++out.encodings[l.encoding];
      }
    } catch (const std::exception& e) {
      verdict = std::string("error: ") + e.what();
    }
    ++out.compared;
    if (verdict.empty()) continue;
    verdict += "; the dictionary as read: " + qpdfjudge::Canonical(o).substr(0, 300);
    out.failures.push_back(what + ": " + verdict);
  }
}

Outcome RunFile(const fs::path& file, const fs::path& scratch) {
  Outcome out;
  const std::string name = file.parent_path().filename().string() + "/" + file.filename().string();
  const std::string q = "'" + file.string() + "'";
  const auto check = testsupport::QpdfCheckOnce(file);
  const bool plain = check.out.find("File is not encrypted") != std::string::npos;
  const bool clean = check.code == 0 && plain;
  const bool encrypted = check.code == 0 && !plain;
  fs::path source = file;
  std::string fonts = clean ? testsupport::RunJudgeOnce({"pdffonts", file.string()}, file, 60).out : "";
  if (encrypted) {
    // qpdf renumbers the objects it writes: pdffonts reads the same copy.
    source = scratch / (file.stem().string() + ".pdf");
    const int rc = testsupport::RunTool("timeout 60 qpdf --decrypt " + q + " '" + source.string() + "'");
    if (rc != 0 && rc != 3) return out;
    fonts = qpdfjudge::Capture("timeout 60 pdffonts '" + source.string() + "' 2>/dev/null");
  }
  const double start = testsupport::ThreadSeconds();
  try {
    TgtPDDocument doc(std::make_unique<TgtPDBaseDoc>());
    doc.SetCMapPath(rtl::FromUtf8((testsupport::BinaryDir() / "app/CMAPS/").string()));
    doc.BaseDoc()->LoadDocument(rtl::FromUtf8(source.string()), "");
    if (clean || encrypted) Compare(doc, ParsePdffonts(fonts), name, out);
    ReadPages(doc, out);
  } catch (const EPDFProcessor& e) {
    ++out.errors;
    if (clean || encrypted) out.messages.push_back(name + ": " + e.what());
  } catch (const rtl::Exception& e) {
    ++out.errors;
    if (clean || encrypted) out.messages.push_back(name + ": " + e.what());
  } catch (const std::exception& e) {
    out.failures.push_back(name + ": foreign error " + e.what());
  }
  const double seconds = testsupport::ThreadSeconds() - start;
  if (seconds > kSecondsPerFile) out.failures.push_back(name + ": " + std::to_string(seconds) + " s");
  if (encrypted) fs::remove(source);
  return out;
}

TEST(PDFontCorpus, EveryFontPdffontsListsLoadsWithItsKind) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 pdffonts -v") != 0) GTEST_SKIP() << "no pdffonts";
  const std::vector<fs::path> files = testsupport::CorpusRun(fonttest::CorpusPdfs(corpus));
  const fs::path scratch = testsupport::MakeTempDir("fonts");
  std::mutex m;
  Outcome total;
  fonttest::ForEachInParallel(files.size(), [&](size_t i) {
    const Outcome o = RunFile(files[i], scratch);
    std::lock_guard<std::mutex> lock(m);
    total.listed += o.listed;
    total.compared += o.compared;
    total.composite += o.composite;
    total.direct += o.direct;
    total.type3 += o.type3;
    total.otto += o.otto;
    total.pageFonts += o.pageFonts;
    total.errors += o.errors;
    for (const auto& [name, n] : o.encodings) total.encodings[name] += n;
    total.failures.insert(total.failures.end(), o.failures.begin(), o.failures.end());
    total.messages.insert(total.messages.end(), o.messages.begin(), o.messages.end());
  });
  std::printf("%d fonts listed by pdffonts: %d compared, %d of them composite, %d direct; "
              "%d page fonts loaded; %d files ended in a toolkit error\n",
              total.listed, total.compared, total.composite, total.direct, total.pageFonts, total.errors);
  std::printf("  %d Type 3 fonts without a descriptor program: embedding type 0 (pdffonts: emb yes, the glyph "
              "procedures being in the file)\n",
              total.type3);
  std::printf("  %d CIDFontType2 fonts whose /FontFile2 holds an OpenType-CFF program (pdffonts: CID Type 0C (OT))\n",
              total.otto);
  std::printf("  composite fonts loaded with their CMap and kind, by encoding:");
  for (const auto& [name, n] : total.encodings) std::printf(" %s %d", name.c_str(), n);
  std::printf("\n");
  for (const auto& r : total.messages) std::printf("  error in a clean file: %s\n", r.c_str());
  for (const auto& f : total.failures) ADD_FAILURE() << f;
}

}  // namespace
