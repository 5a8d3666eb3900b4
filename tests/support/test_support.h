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

// The source tree and the build tree of this test executable. They reach
// the tests at run time, not as compile definitions: a test object then does
// not depend on the folder its clone lies in, and the compiler cache serves it
// to every clone.
const std::filesystem::path& SourceDir();
const std::filesystem::path& BinaryDir();

// The shared corpus of public test files, or empty when it is absent.
std::filesystem::path CorpusDir();
// Whether the file lies in the corpus (which does not change during a run,
// so judges' answers about it can be kept).
bool InCorpus(const std::filesystem::path& file);

// Corpus runs cover a fixed sample of their corpus, about one file in eight,
// so that every kind of file passes through each run at a fraction of the
// cost; with QUIRELLE_CORPUS=all in the environment (scripts/test --corpus)
// they cover every file. The sample is the same in every test and on every
// machine (a hash of the file's folder and name), so the judges' kept
// answers serve all of them.
bool WholeCorpus();
// Whether a corpus file takes part in this run: always in a whole run;
// otherwise when it falls in the sample or a test names it among `named`,
// the files its lists of known cases and regressions hold. A name matches
// as the file's name, its stem, or either after its folder ("pdf-qpdf/x.pdf");
// anything after a colon ("x.pdf:3", a page) is ignored.
bool InCorpusRun(const std::filesystem::path& file, const std::vector<std::string>& named = {});
// The files of `files` that take part in this run, in their order.
std::vector<std::filesystem::path> CorpusRun(std::vector<std::filesystem::path> files,
                                             const std::vector<std::string>& named = {});
// The PDF files (".pdf" in any letter case) of the corpus folders pdf-qpdf and
// pdf-pdfjs that take part in this run, sorted; empty without the corpus.
std::vector<std::filesystem::path> CorpusPdfs(const std::vector<std::string>& named = {});
// Every such file, sampled or not: for tests that pick named files from it.
std::vector<std::filesystem::path> AllCorpusPdfs();

}  // namespace testsupport
