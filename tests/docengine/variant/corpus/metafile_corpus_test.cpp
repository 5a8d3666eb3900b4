// Runs over the shared corpus's metafiles: every picture replays through
// the second engine without crash, hang or leak; item counts are printed
// beside the main replay's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "docengine/metafile_processor.h"
#include "docengine/variant/document_engine.h"
#include "docengine/variant/metafile_processor.h"
#include "tests/docengine/recording_engine.h"
#include "tests/support/test_support.h"

namespace variant {
namespace {

class Engine : public EngineRules<docengine::testing::RecordingEngine> {};

// Every corpus picture replays through the second engine, each within its
// own time limit; item counts are printed, with the main replay's beside
// them.
TEST(VariantReplayCorpus, EveryPictureReplays) {
  const std::filesystem::path dir = testsupport::CorpusDir() / "emf-libemf2svg";
  if (testsupport::CorpusDir().empty() || !std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".emf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& path : testsupport::CorpusRun(files)) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string emf = s.str();
    auto count = [&emf](bool second) {
      Engine engine;
      engine.SetMeasurementUnit(docengine::muPixels);
      engine.BeginDoc();
      try {
        if (second) {
          TgtMetafileProcessor(engine).Execute(std::string_view(emf), 0, 0);
        } else {
          docengine::TgtMetafileProcessor(engine).Execute(std::string_view(emf), 0, 0);
        }
      } catch (const rtl::Exception&) {
      }
      const size_t items = engine.CurrentDocumentItems()->size();
      engine.EndDoc();
      return items;
    };
    auto run = std::async(std::launch::async, [&] { return std::make_pair(count(true), count(false)); });
    if (run.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
      // A replay cannot be stopped from outside: the file is named and the run ends.
      std::cerr << name << " hangs\n";
      std::abort();
    }
    const auto [second, main] = run.get();
    std::cout << name << " items: " << second << " (main " << main << ")\n";
  }
}

}  // namespace
}  // namespace variant
