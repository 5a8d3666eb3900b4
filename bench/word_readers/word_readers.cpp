// The Word readers' steps timed apart, file by file.
//   word_readers [--compare] [--runs N] FILE...
// For each file the registered document class of its extension (it must be
// a Word document class) reads it: parse (the reader's parser set over the
// file, main document initialised), layout (every page), draw (every page's
// items recorded through the registered canvas into a metafile, as the
// output document records them). Each step's median wall time over N runs
// is printed with the page count. With --compare the format's peer reads the
// same file in a child process, time-limited, its median wall time beside
// ours: pandoc -f docx -t plain for DOCX and DOTX, antiword and catdoc for DOC
// and DOT, unrtf --text and pandoc -f rtf -t plain for RTF (a peer that is
// not installed is reported so). The peers come from bench/word_peers.sh. Exit
// status 1 when a file fails, 2 for a bad command line.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "docs/framework/registry.h"
#include "docs/framework/word_mediator.h"
#include "docs/readers/document_classes.h"
#include "docs/readers/layout/layout_engine.h"
#include "docs/readers/word_document.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Steps {
  double parse = 0, layout = 0, draw = 0;
  int pages = 0;
};

// One read of the file; throws what the reader throws.
Steps ReadOnce(const std::string& file) {
  const std::u16string name = rtl::FromUtf8(file);
  const framework::TgtDocumentClass* cls = framework::XDOCFramework().LookupDocument(name);
  if (!cls) throw rtl::Exception("no document class for " + file);
  std::unique_ptr<framework::TgtBaseDocument> doc = cls->Create();
  auto* word = dynamic_cast<readers::TgtWordDocument*>(doc.get());
  if (!word) throw rtl::Exception("not a Word document class: " + file);
  Steps steps;
  rtl::MemoryStream source;
  source.LoadFromFile(name);
  framework::TgtDocumentMediator mediator(doc.get());

  auto start = Clock::now();
  std::unique_ptr<readers::TgtWordParser> parser = word->DOCHandler().Factory()(source, mediator);
  if (!parser || !parser->GetDocumentParser()) throw rtl::Exception("the package holds no Word document");
  parser->GetDocumentParser()->Initialize();
  steps.parse = bench::Seconds(start);

  start = Clock::now();
  std::vector<std::unique_ptr<framework::TgtSection>> sections;
  std::vector<std::unique_ptr<framework::TgtWordPage>> pages;
  {
    readers::TgtWordLayoutEngine engine(parser.get());
    while (auto page = engine.GetNextPage()) pages.push_back(std::move(page));
    sections = engine.ElementExtractor()->TakeSections();
  }
  steps.layout = bench::Seconds(start);
  steps.pages = static_cast<int>(pages.size());

  start = Clock::now();
  for (auto& page : pages) {
    graphics::Metafile metafile;
    const framework::TgtPageSize size = page->GetPageSize();
    metafile.SetWidth(static_cast<int>(size.Width));
    metafile.SetHeight(static_cast<int>(size.Height));
    gdi::MetafileCanvas recorder(metafile);
    std::unique_ptr<framework::TgtBaseCanvas> canvas = framework::CreateRegisteredCanvas(&recorder);
    for (framework::TgtDocItem* item : page->PageElements()) item->Draw(*canvas);
    canvas.reset();
    recorder.Finish();
  }
  steps.draw = bench::Seconds(start);
  pages.clear();
  sections.clear();
  return steps;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The peers' commands for the file, none when its format has no peer.
std::vector<std::string> PeerCommands(const std::string& file) {
  const std::string ext = Lower(fs::path(file).extension().string());
  const std::string q = bench::Quote(file);
  if (ext == ".docx" || ext == ".dotx") return {"timeout 300 pandoc -f docx -t plain " + q};
  if (ext == ".doc" || ext == ".dot") return {"timeout 300 antiword " + q, "timeout 300 catdoc " + q};
  if (ext == ".rtf") return {"timeout 300 unrtf --text " + q, "timeout 300 pandoc -f rtf -t plain " + q};
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  bool compare = false;
  int runs = 1;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (bench::CommonOption(argc, argv, i, compare, runs)) continue;
    if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
    files.push_back(argv[i]);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: word_readers [--compare] [--runs N] FILE...\n");
    return 2;
  }
  const auto whole = Clock::now();
  readers::RegisterDocumentClasses();
  bool ok = true;
  for (const std::string& file : files) {
    std::vector<double> parse, layout, draw;
    int pages = 0;
    try {
      for (int r = 0; r < runs; ++r) {
        const Steps s = ReadOnce(file);
        parse.push_back(s.parse);
        layout.push_back(s.layout);
        draw.push_back(s.draw);
        pages = s.pages;
      }
    } catch (const rtl::Exception& e) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), rtl::ToUtf8(e.Message()).c_str());
      ok = false;
      continue;
    }
    std::printf("%s: %d pages; parse %.3f s, layout %.3f s, draw %.3f s", file.c_str(), pages,
                bench::Median(parse), bench::Median(layout), bench::Median(draw));
    for (const std::string& peer : compare ? PeerCommands(file) : std::vector<std::string>()) {
      const bench::Figures f = bench::Measure(runs, [&] { return bench::RunCommand(peer); });
      if (f.ok)
        std::printf("; %s %.3f s, our parse / its time x%.2f", peer.substr(12, peer.find(' ', 12) - 12).c_str(),
                    f.seconds, bench::Median(parse) / std::max(f.seconds, 1e-6));
      else
        std::printf("; peer failed or is not installed");
    }
    std::printf("\n");
  }
  bench::PrintOwnFigures(whole);
  return ok ? 0 : 1;
}
