// rtf_load [--text DIR] [--peers] [--templates] FILE...: loads each file into
// a fresh root document with the program's settings (a shared style sheet,
// styles added as needed; with --templates the document uses style
// templates, so the file's style sheet becomes templates) and prints its bytes, time, MB/s, items and styles added,
// then the same for a second load over the same sheet (which should add
// nothing and take no longer). --text writes the document text to
// DIR/<name>.txt (UTF-8, a line per paragraph). --peers converts the same
// files to text with one `soffice --headless --convert-to txt` call (after a
// discarded call that makes its profile) and prints its wall time and peak
// memory beside ours, and each file's word recall of our text against its.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "richtext/import/rtf_import.h"
#include "richtext/model/rv_data.h"
#include "tests/support/textdiff.h"

namespace {

using namespace richtext;
namespace fs = std::filesystem;

// A root document over a borrowed sheet, with the program's RTF settings.
class Document : public TCustomRVData {
 public:
  explicit Document(TRVStyle& sheet) : sheet_(sheet) {
    rtf_.SetTextStyleMode(rvrsAddIfNeeded);
    rtf_.SetParaStyleMode(rvrsAddIfNeeded);
  }
  ~Document() override { Clear(); }
  TRVStyle* GetRVStyle() override { return &sheet_; }
  TRVOptions GetOptions() override { return 0; }
  void SetOptions(TRVOptions) override {}
  TRVFlags GetFlags() override { return FlagBit(rvflRoot); }
  void SetFlags(TRVFlags) override {}
  TRVBiDiMode GetBiDiMode() override { return rvbdUnspecified; }
  void ItemAction(TRVItemAction, TCustomRVItemInfo*, std::string&, TCustomRVData*) override {}
  TRVRTFReaderProperties* GetRTFReadProperties() override { return &rtf_; }
  void AfterAddStyle(TCustomRVInfo&) override { ++stylesAdded; }
  bool UseStyleTemplates() override { return useTemplates; }
  int stylesAdded = 0;
  static inline bool useTemplates = false;

 private:
  TRVStyle& sheet_;
  TRVRTFReaderProperties rtf_;
};

std::string DocumentText(Document& doc) {
  std::u16string text;
  for (int i = 0; i < doc.ItemCount(); ++i) {
    if (i > 0 && doc.IsParaStart(i)) text += u'\n';
    else if (i > 0 && doc.GetItem(i)->BR()) text += u'\n';
    text += doc.GetItem(i)->StyleNo == rvsnTab ? u"\t" : doc.GetItemTextW(i);
  }
  return rtl::ToUtf8(text) + "\n";
}

struct Load {
  double seconds = 0;
  int code = 0, items = 0, styles = 0;
};

Load LoadOnce(const std::string& file, TRVStyle& sheet, std::string* text) {
  Document doc(sheet);
  const auto t0 = std::chrono::steady_clock::now();
  Load l;
  l.code = doc.LoadRTF(file);
  l.seconds = bench::Seconds(t0);
  l.items = doc.ItemCount();
  l.styles = doc.stylesAdded;
  if (text) *text = DocumentText(doc);
  return l;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  std::string textDir;
  bool peers = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--text" && i + 1 < argc) textDir = argv[++i];
    else if (a == "--peers") peers = true;
    else if (a == "--templates") Document::useTemplates = true;
    else files.push_back(a);
  }
  if (files.empty()) {
    std::fputs("usage: rtf_load [--text DIR] [--peers] [--templates] FILE...\n", stderr);
    return 2;
  }
  const bool soffice = peers && std::system("command -v soffice >/dev/null 2>&1") == 0;
  if (peers && !soffice) std::fputs("soffice is not installed: no peer figures\n", stderr);
  if (!textDir.empty()) fs::create_directories(textDir);
  {
    // One load before the timed ones: the first in a process sets up fonts.
    std::unique_ptr<TRVStyle> warm = MakeSharedStyleSheet();
    LoadOnce(files.front(), *warm, nullptr);
  }
  int failed = 0;
  double total = 0;
  size_t totalBytes = 0;
  std::vector<std::string> texts(files.size());
  for (size_t k = 0; k < files.size(); ++k) {
    const std::string& f = files[k];
    std::error_code ec;
    const auto bytes = fs::file_size(f, ec);
    if (ec) {
      std::fprintf(stderr, "%s: %s\n", f.c_str(), ec.message().c_str());
      ++failed;
      continue;
    }
    std::unique_ptr<TRVStyle> sheet = MakeSharedStyleSheet();
    const Load first = LoadOnce(f, *sheet, &texts[k]);
    const Load second = LoadOnce(f, *sheet, nullptr);
    total += first.seconds;
    totalBytes += bytes;
    if (first.code != rtf_ec_OK) ++failed;
    std::printf("%s: %ju bytes, %.1f ms, %.1f MB/s, %d items, %d styles added, %s; again %.1f ms, %d styles added\n",
                f.c_str(), static_cast<uintmax_t>(bytes), first.seconds * 1000,
                bytes / 1e6 / std::max(first.seconds, 1e-9), first.items, first.styles,
                RTFErrorCodeName(TRVRTFErrorCode(first.code)), second.seconds * 1000, second.styles);
    if (!textDir.empty())
      std::ofstream(fs::path(textDir) / (fs::path(f).stem().string() + ".txt"), std::ios::binary) << texts[k];
  }
  std::printf("all files: %zu bytes, %.1f ms, %.1f MB/s, %d not loaded\n", totalBytes, total * 1000,
              totalBytes / 1e6 / std::max(total, 1e-9), failed);
  if (soffice) {
    // One call over every file, as a batch conversion runs; the first call
    // only makes the profile and is not counted.
    const fs::path profile = fs::temp_directory_path() / ("rtf_load_lo_" + std::to_string(::getpid()));
    const fs::path out = profile / "out";
    fs::create_directories(out);
    const std::string lo = "timeout 600 soffice -env:UserInstallation=file://" + profile.string() +
                           "/user --headless --norestore --convert-to " + bench::Quote("txt:Text (encoded):UTF8") +
                           " --outdir " + bench::Quote(out.string());
    bench::RunCommand(lo + " " + bench::Quote(files.front()));
    std::string all;
    for (const std::string& f : files) all += " " + bench::Quote(f);
    const bench::ChildRun peer = bench::RunCommand(lo + all);
    const bench::ChildRun ours = bench::RunInChild([&] {
      for (const std::string& f : files) {
        std::unique_ptr<TRVStyle> sheet = MakeSharedStyleSheet();
        LoadOnce(f, *sheet, nullptr);
      }
      return 0;
    });
    std::printf("ours %.1f ms, %.1f MB peak; soffice %.1f ms, %.1f MB peak; ratio %.1f\n", ours.seconds * 1000,
                ours.peakMB, peer.seconds * 1000, peer.peakMB, peer.seconds / std::max(ours.seconds, 1e-9));
    std::vector<double> recalls;
    for (size_t k = 0; k < files.size(); ++k) {
      const fs::path theirs = out / (fs::path(files[k]).stem().string() + ".txt");
      if (!fs::exists(theirs)) {
        std::printf("  %s: soffice gave no text\n", files[k].c_str());
        continue;
      }
      const testsupport::WordScore w = testsupport::ScoreWords(texts[k], ReadAll(theirs));
      recalls.push_back(w.recall);
      std::printf("  %s: word recall %.3f (%zu of %zu words)\n", files[k].c_str(), w.recall, w.common, w.theirs);
    }
    std::printf("median word recall %.3f over %zu files\n", bench::Median(recalls), recalls.size());
    fs::remove_all(profile);
  }
  bench::PrintOwnFigures(start);
  return failed ? 1 : 0;
}
