// Word to PDF and HTML to PDF sources to PDF files, without the window.
//   convert_document [--out DIR] [--peers] [--html-text] [--framework-rtf] FILE...
// Each file takes the road the main window's operation takes for its type,
// with that operation's default settings (all pages): ".doc", ".docx",
// ".txt" and an RTF extension written in any other letter case than exactly
// ".rtf" go through the window's Word to PDF branch (the document converter)
// to DIR/<file name without its extension>.pdf (DIR: the current folder by default, made when missing). A
// file that fails (an error, or no file written) gets one line on standard
// error naming it, and the others still convert; so does a file of a road
// this tool does not take yet, and a file of no road at all. Each written
// file gets a line on standard output.
// An RTF file whose extension is exactly ".rtf" takes the program's RTF to
// PDF road (the rich-text report paginating into the PDF engine).
// ".htm" and ".html" files take the program's HTML to PDF road; each note
// the viewer makes about a file is printed on standard output as
// "FILE: note: TEXT".
// With --framework-rtf, exactly ".rtf" files go through the document
// converter as well (its framework reader), as the other letter cases do.
// With --html-text, ".txt" files take the HTML viewer's plain-text road
// instead: the viewer loads the text and the HTML render interface plays its
// pages into the PDF writer with the engine's default page.
// Arguments beginning with "-" that are no option are files; after "--"
// every argument is a file.
// With --peers, LibreOffice converts the Word sources into DIR/peers in one
// call (after a discarded call that builds its profile in a temporary
// folder), and WeasyPrint the HTML sources there, once per file (it has no
// multi-file mode: summed wall time, largest peak); their wall time and peak
// memory are printed beside ours.
// Our wall time and peak memory come last. Exit status 1 when any file was
// not converted, 2 for a bad command line.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/html_road.h"
#include "app/rich_text_road.h"
#include "app/run_context.h"
#include "app/word_to_pdf.h"
#include "bench/common/bench_util.h"
#include "docs/framework/converter.h"
#include "docs/readers/document_classes.h"
#include "docengine/render_interfaces.h"
#include "html/viewer.h"
#include "pdfwriter/pdf_engine.h"
#include "richtext/tables/printable.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace {

namespace fs = std::filesystem;

enum class Road { Converter, RichText, Html, HtmlText, None };

bool g_htmlText = false;
bool g_frameworkRtf = false;

// The extension as written decides, as in the program: only an all
// lower-case ".rtf" takes the rich-text road.
Road RoadOf(const fs::path& file) {
  const std::string written = file.extension().string();
  std::string lower = written;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (written == ".rtf" && !g_frameworkRtf) return Road::RichText;
  if (g_htmlText && lower == ".txt") return Road::HtmlText;
  if (lower == ".doc" || lower == ".docx" || lower == ".txt" || lower == ".rtf") return Road::Converter;
  if (lower == ".htm" || lower == ".html") return Road::Html;
  return Road::None;
}

void Fail(const std::string& file, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", file.c_str(), message.c_str());
}

// What the window's run gives a branch, for a run without the window: no
// prefix, names as they are, the errors kept for the caller.
class ToolRun : public app::RunContext {
 public:
  explicit ToolRun(const fs::path& dir) : folder_(rtl::FromUtf8(dir.string())) {}
  void Log(const std::u16string&, app::LogColor, bool) override {}
  void LogTimeStamp() override {}
  void Fail(const std::u16string& text) override { throw rtl::Exception(text); }
  std::u16string ConfirmOutputName(const std::u16string& name, bool) override { return name; }
  const std::u16string& OutputFolder() const override { return folder_; }
  const std::u16string& Prefix() const override { return prefix_; }
  std::u16string Translate(const std::u16string& key) const override { return key; }
  void SetCurrentSourceFile(const std::u16string&) override {}

 private:
  std::u16string folder_, prefix_;
};

// The written file, through the window's Word to PDF branch (all pages);
// its errors pass as they are.
std::vector<std::u16string> Convert(const std::string& file, const fs::path& dir) {
  ToolRun run(dir);
  app::WordToPdfBranch branch(u"");
  branch.ProcessFile(rtl::FromUtf8(file), run);
  return {rtl::FromUtf8((dir / (fs::path(file).stem().string() + ".pdf")).string())};
}

// An exactly ".rtf" file through the converter's framework reader, which the
// branch leaves to the rich-text road.
std::vector<std::u16string> ConvertFrameworkRtf(const std::string& file, const fs::path& dir) {
  framework::TgtDocumentConverter converter;
  const framework::TgtOutputFileList written =
      converter.ConvertToFile(rtl::FromUtf8(file), u".pdf", rtl::FromUtf8(dir.string()),
                              rtl::FromUtf8(fs::path(file).stem().string()), u"", nullptr);
  std::vector<std::u16string> out;
  for (int i = 0; written && i < written->Count(); ++i) out.push_back(written->Strings(i));
  return out;
}

// A text through the HTML viewer into DIR/<name>.pdf; the file written, or
// none.
std::vector<std::u16string> ConvertHtmlText(const std::string& file, const fs::path& dir) {
  html::RARIDAzuvav viewer;
  viewer.LoadTextFile(rtl::FromUtf8(file));
  fs::create_directories(dir);
  const fs::path out = dir / (fs::path(file).stem().string() + ".pdf");
  {
    pdfwriter::TgtPDFEngine engine;
    engine.SetFileName(rtl::FromUtf8(out.string()));
    // Each page is written and freed as the next begins: the viewer hands
    // its pages over one at a time, so the whole road holds one page.
    engine.Preferences().SetProcessAfterEachPage(true);
    docengine::TgtHtmlViewInterface render;
    render.SetEngine(&engine);
    render.RenderDocument(viewer);
  }
  if (!fs::exists(out)) return {};
  return {rtl::FromUtf8(out.string())};
}

// A markup file through the program's HTML road into DIR/<name>.pdf, its
// notes printed.
std::vector<std::u16string> ConvertHtml(const std::string& file, const fs::path& dir) {
  fs::create_directories(dir);
  pdfwriter::TgtPDFEngine engine;
  html::RARIDAzuvav viewer;
  const std::u16string folder = rtl::FromUtf8((dir / "").string());
  const std::u16string name = rtl::FromUtf8(fs::path(file).stem().string());
  const std::vector<std::u16string> notes = app::ConvertHtmlFile(engine, viewer, rtl::FromUtf8(file), folder, name);
  for (const std::u16string& note : notes) std::printf("%s: note: %s\n", file.c_str(), rtl::ToUtf8(note).c_str());
  return {folder + name + u".pdf"};
}

// An RTF file (extension exactly ".rtf") through the program's rich-text
// road into DIR/<name>.pdf.
std::vector<std::u16string> ConvertRtf(const std::string& file, const fs::path& dir) {
  fs::create_directories(dir);
  pdfwriter::TgtPDFEngine engine;
  richtext::TDUZaduzeVavavu report;
  const std::u16string folder = rtl::FromUtf8((dir / "").string());
  const std::u16string name = rtl::FromUtf8(fs::path(file).stem().string());
  app::ConvertRtfFile(engine, report, rtl::FromUtf8(file), folder, name);
  return {folder + name + u".pdf"};
}

// The files on the converter's road, converted in this process; false when
// any failed.
bool ConvertAll(const std::vector<std::string>& files, const fs::path& dir) {
  bool ok = true;
  for (const std::string& file : files) {
    const char* missing = nullptr;
    switch (RoadOf(file)) {
      case Road::Converter: break;
      case Road::HtmlText: break;
      case Road::RichText: break;
      case Road::Html: break;
      case Road::None: missing = "not a Word to PDF or HTML to PDF source"; break;
    }
    if (missing) {
      Fail(file, missing);
      ok = false;
      continue;
    }
    try {
      const std::vector<std::u16string> written =
          RoadOf(file) == Road::HtmlText ? ConvertHtmlText(file, dir)
          : RoadOf(file) == Road::Html   ? ConvertHtml(file, dir)
          : RoadOf(file) == Road::RichText ? ConvertRtf(file, dir)
          : app::WordToPdfBranch::TakesRichTextRoad(rtl::FromUtf8(file)) ? ConvertFrameworkRtf(file, dir)
                                         : Convert(file, dir);
      if (written.empty()) {
        Fail(file, "nothing written (an empty output list)");
        ok = false;
      }
      for (const std::u16string& out : written) std::printf("%s -> %s\n", file.c_str(), rtl::ToUtf8(out).c_str());
    } catch (const rtl::Exception& e) {
      Fail(file, rtl::ToUtf8(e.Message()));
      ok = false;
    } catch (const std::exception& e) {
      Fail(file, e.what());
      ok = false;
    }
    std::fflush(stdout);
  }
  return ok;
}

// LibreOffice over the Word sources in one call, after one that builds its
// profile (not measured), and WeasyPrint over the HTML sources once per
// file; their figures, or a status other than 0 when any failed.
bench::ChildRun Peers(const std::vector<std::string>& files, const fs::path& dir) {
  std::vector<std::string> word, markup;
  for (const std::string& file : files) (RoadOf(file) == Road::Html ? markup : word).push_back(file);
  bench::ChildRun total;
  total.status = 0;
  auto add = [&](const bench::ChildRun& run) {
    total.seconds += run.seconds;
    total.peakMB = std::max(total.peakMB, run.peakMB);
    total.cpuSeconds += run.cpuSeconds;
    if (run.status != 0) total.status = run.status;
  };
  const fs::path peerDir = dir / "peers";
  if (!markup.empty()) {
    fs::create_directories(peerDir);
    add(bench::RunCommandPerFile(markup.size(), [&](size_t i) {
      const fs::path out = peerDir / (fs::path(markup[i]).stem().string() + ".pdf");
      return "timeout 300 weasyprint " + bench::Quote(markup[i]) + " " + bench::Quote(out.string());
    }));
  }
  if (word.empty()) return total;
  char pattern[] = "/tmp/convert_document_profile_XXXXXX";
  const char* profile = mkdtemp(pattern);
  if (!profile) return {};
  std::string soffice = "timeout 1800 soffice -env:UserInstallation=file://";
  soffice.append(profile).append(" --headless");
  bench::RunCommand(soffice + " --terminate_after_init");
  std::string command = soffice;
  command.append(" --convert-to pdf --outdir ").append(bench::Quote(peerDir.string()));
  for (const std::string& file : word) command.append(" ").append(bench::Quote(file));
  add(bench::RunCommand(command));
  std::error_code ignored;
  fs::remove_all(profile, ignored);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  bool peers = false;
  int runs = 1;
  fs::path dir = ".";
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    // After "--" every argument is a file, whatever it begins with.
    if (optionsEnded) {
      files.push_back(argv[i]);
      continue;
    }
    if (!std::strcmp(argv[i], "--")) {
      optionsEnded = true;
      continue;
    }
    if (bench::CommonOption(argc, argv, i, peers, runs)) continue;
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      dir = argv[++i];
    } else if (!std::strcmp(argv[i], "--html-text")) {
      g_htmlText = true;
    } else if (!std::strcmp(argv[i], "--framework-rtf")) {
      g_frameworkRtf = true;
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: convert_document [--out DIR] [--peers] [--html-text] [--framework-rtf] FILE...\n");
    return 2;
  }
  // LibreOffice runs first, while this process is small: a child forked
  // later would be charged with our pages until its exec.
  bench::ChildRun peer;
  if (peers) peer = Peers(files, dir);
  const auto ours = std::chrono::steady_clock::now();
  readers::RegisterDocumentClasses();
  const bool ok = ConvertAll(files, dir);
  const double seconds = bench::Seconds(ours);
  if (peers) {
    if (peer.status != 0) std::printf("peers: failed (status %d)\n", peer.status);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peers: wall time %.3f s, peak memory %.1f MB; ours / peers: time x%.2f, memory x%.2f\n",
                peer.seconds, peer.peakMB, seconds / std::max(peer.seconds, 1e-6),
                usage.ru_maxrss / 1024.0 / std::max(peer.peakMB, 1e-6));
  }
  bench::PrintOwnFigures(ours);
  return ok ? 0 : 1;
}
