// The JBIG2 pictures of the shared corpus that need only generic and
// refinement regions decode, through the filter stream, to the one picture
// the suite draws in every file: the PBM that pdfimages writes for
// bitmap-symbol.pdf. qpdf cuts the raw image and globals streams out.
#include <gtest/gtest.h>

#include <regex>
#include <string>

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

// The raw data of the file's JBIG2 image and of its globals (empty when
// there are none).
bool CutStreams(const fs::path& file, std::string& data, std::string& globals) {
  const fs::path dir = testsupport::MakeTempDir("qpdf");
  const fs::path json = dir / "out.json";
  if (testsupport::RunTool("timeout 60 qpdf --json --json-key=qpdf --decode-level=none --json-stream-data=file "
                           "--json-stream-prefix='" + (dir / "s").string() + "' '" + file.string() + "' '" +
                           json.string() + "'") != 0)
    return false;
  const std::string text = testsupport::ReadFile(json);
  const size_t filter = text.find("\"/Filter\": \"/JBIG2Decode\"");
  if (filter == std::string::npos) return false;
  const size_t datafile = text.rfind("\"datafile\": \"", filter);
  const size_t start = datafile + 13;
  data = testsupport::ReadFile(text.substr(start, text.find('"', start) - start));
  const size_t nextObj = text.find("\"obj:", filter);
  std::smatch m;
  const std::string rest = text.substr(filter, nextObj == std::string::npos ? std::string::npos : nextObj - filter);
  if (std::regex_search(rest, m, std::regex(R"re("/JBIG2Globals": "(\d+) 0 R")re"))) {
    std::smatch g;
    const std::regex obj("\"obj:" + m[1].str() + R"re( 0 R": \{\s*"stream": \{\s*"datafile": "([^"]+)")re");
    if (!std::regex_search(text, g, obj)) return false;
    globals = testsupport::ReadFile(g[1].str());
  }
  return true;
}

class CorpusPicture : public testing::TestWithParam<const char*> {};

TEST_P(CorpusPicture, DecodesToTheReference) {
  if (testsupport::CorpusDir().empty()) GTEST_SKIP() << "no corpus";
  const Pbm& ref = Reference();
  ASSERT_EQ(ref.width, 399);
  ASSERT_EQ(ref.height, 400);
  ASSERT_EQ(CountBlack(ref), 10950);

  std::string data, globals;
  ASSERT_TRUE(CutStreams(testsupport::CorpusDir() / "pdf-pdfjs" / GetParam(), data, globals));
  auto* source = new TgtMemoryStream(new rtl::MemoryStream(data), true);
  TgtMemoryStream* globalStream = globals.empty() ? nullptr : new TgtMemoryStream(new rtl::MemoryStream(globals), true);
  TgtJBIG2Stream stream(source, globalStream, true, true);
  if (globalStream) TgtStreamRef(globalStream).reset();
  std::string out;
  for (int c = stream.GetChar(); c >= 0; c = stream.GetChar()) out += static_cast<char>(c);
  ASSERT_EQ(out.size(), ref.rows.size());
  // Ours is inverted (1 white); padding bits take no part.
  const int stride = (ref.width + 7) / 8;
  const uint8_t pad = static_cast<uint8_t>(0xFF << (stride * 8 - ref.width));
  int differing = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t mask = (i % static_cast<size_t>(stride)) == static_cast<size_t>(stride - 1) ? pad : 0xFF;
    if (((static_cast<uint8_t>(out[i]) ^ 0xFF) & mask) != (static_cast<uint8_t>(ref.rows[i]) & mask)) ++differing;
  }
  EXPECT_EQ(differing, 0) << "bytes differ";
}

INSTANTIATE_TEST_SUITE_P(GenericRefinementComposition, CorpusPicture,
                         testing::Values("bitmap-template2-customat.pdf", "bitmap-template3-customat-tpgdon.pdf",
                                         "bitmap-trailing-7fff-stripped.pdf", "bitmap-p32-eof.pdf",
                                         "bitmap-composite-and-xnor.pdf", "bitmap-composite-or-xor-replace.pdf",
                                         "bitmap-refine-template1.pdf", "bitmap-refine-lossless.pdf"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name = name.substr(7, name.size() - 11);
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
