// The JBIG2 pictures of the shared corpus (generic, refinement, symbol,
// text and halftone regions) decode, through the filter stream, pixel for
// pixel to the one picture the suite draws in every file: the PBM that pdfimages writes for
// bitmap-symbol.pdf. qpdf cuts the raw image and globals streams out.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <vector>
#include <string>

#include "pdf/core/exceptions.h"
#include "pdf/core/streams.h"
#include "pdf/filters/jbig2/jbig2_stream.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

struct Pbm {
  int width = 0, height = 0;
  std::string rows;
};

Pbm ReadPbm(const std::string& bytes) {
  Pbm p;
  std::smatch m;
  static const std::regex header(R"(^P4\s+(\d+)\s+(\d+)\s)");
  if (!std::regex_search(bytes, m, header)) return p;
  p.width = std::stoi(m[1]);
  p.height = std::stoi(m[2]);
  p.rows = bytes.substr(static_cast<size_t>(m.length(0)));
  return p;
}

int64_t CountBlack(const Pbm& p) {
  int64_t n = 0;
  const int stride = (p.width + 7) / 8;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += (p.rows[static_cast<size_t>(y * stride + x / 8)] >> (7 - x % 8)) & 1;
  return n;
}

// The reference picture, made once.
const Pbm& Reference() {
  static const Pbm ref = [] {
    const fs::path dir = testsupport::MakeTempDir("ref");
    const fs::path pdf = testsupport::CorpusDir() / "pdf-pdfjs" / "bitmap-symbol.pdf";
    testsupport::RunTool("timeout 60 pdfimages '" + pdf.string() + "' '" + (dir / "img").string() + "'");
    return ReadPbm(testsupport::ReadFile(dir / "img-000.pbm"));
  }();
  return ref;
}

struct Image {
  std::string data, globals;
};

// The raw data of every JBIG2 image of the file and of its globals (empty
// when there are none).
std::vector<Image> CutStreams(const fs::path& file) {
  std::vector<Image> images;
  const fs::path dir = testsupport::MakeTempDir("qpdf");
  const fs::path json = dir / "out.json";
  testsupport::RunTool("timeout 60 qpdf --json --json-key=qpdf --decode-level=none --json-stream-data=file "
                       "--json-stream-prefix='" + (dir / "s").string() + "' '" + file.string() + "' '" +
                       json.string() + "'");
  const std::string text = testsupport::ReadFile(json);
  static const std::regex globalsRef(R"re("/JBIG2Globals": "(\d+) 0 R")re");
  for (size_t filter = text.find("\"/Filter\": \"/JBIG2Decode\""); filter != std::string::npos;
       filter = text.find("\"/Filter\": \"/JBIG2Decode\"", filter + 1)) {
    const size_t datafile = text.rfind("\"datafile\": \"", filter);
    if (datafile == std::string::npos) continue;
    const size_t start = datafile + 13;
    Image image;
    image.data = testsupport::ReadFile(text.substr(start, text.find('"', start) - start));
    const size_t objStart = text.rfind("\"obj:", filter), objEnd = text.find("\"obj:", filter);
    const std::string object =
        text.substr(objStart, objEnd == std::string::npos ? std::string::npos : objEnd - objStart);
    std::smatch m, g;
    if (std::regex_search(object, m, globalsRef) &&
        std::regex_search(text, g, std::regex("\"obj:" + m[1].str() +
                                              R"re( 0 R": \{\s*"stream": \{\s*"datafile": "([^"]+)")re")))
      image.globals = testsupport::ReadFile(g[1].str());
    images.push_back(std::move(image));
  }
  return images;
}

// Everything our filter gives for the image.
std::string DecodeImage(const Image& image) {
  auto* source = new TgtMemoryStream(new rtl::MemoryStream(image.data), true);
  TgtMemoryStream* globals =
      image.globals.empty() ? nullptr : new TgtMemoryStream(new rtl::MemoryStream(image.globals), true);
  TgtJBIG2Stream stream(source, globals, true, true);
  if (globals) TgtStreamRef(globals).reset();
  std::string out;
  for (int c = stream.GetChar(); c >= 0; c = stream.GetChar()) out += static_cast<char>(c);
  return out;
}

struct Comparison {
  bool sized = false;
  int64_t differing = 0;  // pixels
};

// Our picture of the file's one image against the reference.
Comparison CompareWithReference(const char* file) {
  Comparison c;
  const Pbm& ref = Reference();
  const std::vector<Image> images = CutStreams(testsupport::CorpusDir() / "pdf-pdfjs" / file);
  if (images.size() != 1) return c;
  const std::string out = DecodeImage(images[0]);
  if (out.size() != ref.rows.size()) return c;
  c.sized = true;
  // Ours is inverted (1 white); padding bits take no part.
  const int stride = (ref.width + 7) / 8;
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) {
      const size_t i = static_cast<size_t>(y * stride + x / 8);
      const int ours = ((static_cast<uint8_t>(out[i]) >> (7 - x % 8)) & 1) ^ 1;
      const int theirs = (static_cast<uint8_t>(ref.rows[i]) >> (7 - x % 8)) & 1;
      c.differing += ours != theirs;
    }
  return c;
}

// The files that draw the reference picture, one image each, whatever
// their region kinds.
const std::vector<const char*> kRegionKinds = {
    "bitmap-template2-customat.pdf", "bitmap-template3-customat-tpgdon.pdf", "bitmap-trailing-7fff-stripped.pdf",
    "bitmap-p32-eof.pdf", "bitmap-composite-and-xnor.pdf", "bitmap-composite-or-xor-replace.pdf",
    "bitmap-refine-template1.pdf", "bitmap-refine-lossless.pdf", "bitmap-symbol.pdf", "bitmap-symbol-empty.pdf",
    "bitmap-symbol-negative-sbdsoffset.pdf", "bitmap-symbol-refine.pdf", "bitmap-symbol-symbolrefineseveral.pdf",
    "bitmap-symbol-textbottomleft.pdf", "bitmap-symbol-textbottomlefttranspose.pdf", "bitmap-symbol-textcomposite.pdf",
    "bitmap-symbol-texthuffrefine.pdf", "bitmap-symbol-texthuffrefinecustomposdims.pdf",
    "bitmap-symbol-texthuffrefinecustomsize.pdf", "bitmap-symbol-symhuffrefine-textrefine.pdf", "issue20439.pdf",
    "bitmap-halftone.pdf", "bitmap-halftone-template2.pdf", "bitmap-halftone-template3.pdf",
    "bitmap-halftone-skip-grid.pdf", "bitmap-halftone-skip-grid-template3.pdf", "bitmap-halftone-skip-dummy.pdf",
    "bitmap-composite-and-xnor-halftone.pdf"};

class CorpusPicture : public testing::TestWithParam<const char*> {};

TEST_P(CorpusPicture, DecodesToTheReference) {
  if (testsupport::CorpusDir().empty()) GTEST_SKIP() << "no corpus";
  const Pbm& ref = Reference();
  ASSERT_EQ(ref.width, 399);
  ASSERT_EQ(ref.height, 400);
  ASSERT_EQ(CountBlack(ref), 10950);
  const Comparison c = CompareWithReference(GetParam());
  ASSERT_TRUE(c.sized);
  EXPECT_EQ(c.differing, 0) << "pixels differ";
}

INSTANTIATE_TEST_SUITE_P(AllRegionKinds, CorpusPicture, testing::ValuesIn(kRegionKinds),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name = name.substr(0, name.size() - 4);
                           if (name.rfind("bitmap-", 0) == 0) name = name.substr(7);
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// Every JBIG2 image of the corpus decodes, or fails with a clear error
// (pages over the pixel cap). The reference files are in every run, so
// their images count towards the least number decoded.
TEST(JBIG2Corpus, EveryImageDecodesOrFailsClearly) {
  if (testsupport::CorpusDir().empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const char* folder : {"pdf-pdfjs", "pdf-qpdf"})
    for (const auto& entry : fs::directory_iterator(testsupport::CorpusDir() / folder))
      if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  int decoded = 0, refused = 0;
  for (const fs::path& file :
       testsupport::CorpusRun(std::move(files), std::vector<std::string>(kRegionKinds.begin(), kRegionKinds.end()))) {
    if (testsupport::ReadFile(file).find("/JBIG2Decode") == std::string::npos) continue;
    for (const Image& image : CutStreams(file)) {
      try {
        DecodeImage(image);
        ++decoded;
      } catch (const EPDFProcessor& e) {
        ++refused;
        const std::u16string& m = e.Message();
        std::printf("%s: %s\n", file.filename().c_str(), std::string(m.begin(), m.end()).c_str());
      }
    }
  }
  EXPECT_GE(decoded, 28);
  std::printf("%d JBIG2 images decoded, %d refused\n", decoded, refused);
}

}  // namespace
