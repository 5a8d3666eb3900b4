#pragma once
// Helpers shared by every test executable.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The private temporary folder of this test process (also $TMPDIR, $HOME and
// the parent of $XDG_CONFIG_HOME); removed when the process ends.
const std::filesystem::path& TempDir();

// A fresh, empty folder below TempDir().
std::filesystem::path MakeTempDir(const std::string& stem = "t");

// Writes bytes to a file, creating parent folders.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// Runs a shell command line with its output discarded and at most five
// minutes; its exit code (124 when the time ran out), or -1 when it did not
// exit normally.
int RunTool(const std::string& command);

// The inflated bytes of a zlib stream, or "<not deflate>".
std::string Inflate(const std::string& data);

// A PDF page rendered at 96 dpi (one point = 4/3 pixel). `At` gives a pixel
// in the platform's colour layout 0x00BBGGRR, or 0x1FFFFFFF outside.
struct PageRaster {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t At(int x, int y) const;
};
enum class Renderer { Mutool, Pdftoppm };
// Page `page` (1-based) of the file; empty when the tool fails.
PageRaster RenderPage(const std::filesystem::path& pdf, int page, Renderer tool = Renderer::Mutool);
// The largest difference of one channel between two 0x00BBGGRR colours.
int ColorDistance(uint32_t a, uint32_t b);

// The shared corpus of public test files, or empty when it is absent.
std::filesystem::path CorpusDir();
// Whether the file lies in the corpus (which does not change during a run,
// so judges' answers about it can be kept).
bool InCorpus(const std::filesystem::path& file);
// The PDF files (".pdf" in any letter case) of the corpus folders pdf-qpdf and
// pdf-pdfjs, sorted; empty without the corpus.
std::vector<std::filesystem::path> CorpusPdfs();

}  // namespace testsupport
