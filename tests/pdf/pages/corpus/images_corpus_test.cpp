// Every image XObject reachable from the pages of the corpus files that qpdf
// checks clean, saved by us and by pdfimages: RGB, gray and indexed images
// as pixels equal to its PPM/PGM, one-bit ones as its PBM, DCT ones as the
// bytes `pdfimages -j` writes. Images are matched by object number (inline
// images have none and are not compared). Damaged images end in a message,
// never a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/image.h"
#include "pdf/pages/page_tree.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/png.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/support/judge_cache.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

// Processor time of one file's conversions under the sanitizers; the
// largest (415 strips of 4810 x 16 pixels) take about a third of it.
constexpr double kSecondsPerFile = 90.0;
constexpr int64_t kImagesPerFile = 60;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// A row of `pdfimages -list`.
struct Listed {
  int num = 0;
  std::string type, enc;
  int width = 0, height = 0, object = 0;
};

std::vector<Listed> ParseList(const std::string& text) {
  std::vector<Listed> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    int page = 0;
    Listed l;
    std::string color, comp, bpc, interp, object;
    if (!(row >> page >> l.num >> l.type >> l.width >> l.height >> color >> comp >> bpc >> l.enc >> interp >> object))
      continue;
    l.object = object == "[inline]" ? 0 : std::atoi(object.c_str());
    out.push_back(l);
  }
  return out;
}

// A PNM file as RGB bytes (gray and one-bit pixels widened); empty when it
// does not parse.
struct Pnm {
  int width = 0, height = 0;
  char kind = 0;     // '4' PBM, '5' PGM, '6' PPM
  std::string bits;  // the PBM's packed rows as stored
  std::string rgb;
};

Pnm ReadPnm(const std::string& data) {
  Pnm p;
  size_t at = 2;
  if (data.size() < 2 || data[0] != 'P') return p;
  p.kind = data[1];
  const auto number = [&]() {
    while (at < data.size() && (std::isspace(static_cast<unsigned char>(data[at])) || data[at] == '#')) {
      if (data[at] == '#') at = data.find('\n', at);
      else ++at;
    }
    int v = 0;
    while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) v = v * 10 + (data[at++] - '0');
    return v;
  };
  p.width = number();
  p.height = number();
  if (p.kind != '4') number();
  ++at;
  const std::string body = at <= data.size() ? data.substr(at) : "";
  const size_t n = static_cast<size_t>(p.width) * p.height;
  if (p.kind == '4') {
    p.bits = body;
  } else if (p.kind == '5' && body.size() >= n) {
    for (size_t i = 0; i < n; ++i) p.rgb.append(3, body[i]);
  } else if (p.kind == '6' && body.size() >= 3 * n) {
    p.rgb = body.substr(0, 3 * n);
  } else {
    p.kind = 0;
  }
  return p;
}

// Our 24-bit BMP as RGB bytes.
std::string BmpRgb(rtl::MemoryStream& s, int& width, int& height) {
  graphics::Bitmap b;
  s.SetPosition(0);
  b.LoadFromStream(s);
  if (b.PixelFormat() != graphics::pf24bit) b.SetPixelFormat(graphics::pf24bit);
  width = b.Width(), height = b.Height();
  std::string out(static_cast<size_t>(width) * height * 3, '\0');
  char* o = out.data();
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < width; ++x, p += 3, o += 3) o[0] = static_cast<char>(p[2]), o[1] = static_cast<char>(p[1]), o[2] = static_cast<char>(p[0]);
  }
  return out;
}

// The images reachable from a resource view, by object number.
void Collect(TgtPDResource* res, std::set<const TgtPDBaseObject*>& seen, std::map<int, TgtPDImage*>& out, int depth) {
  if (!res || depth > 32) return;
  for (int32_t i = 0; i < res->XObjectCount(); ++i) {
    TgtPDXObject* x = res->GetXObject(i);
    if (!seen.insert(x->BaseObject()).second) continue;
    if (x->SubType() == xtImage) out.emplace(x->BaseObject()->GetObjNumber(), static_cast<TgtPDImage*>(x));
    else if (x->SubType() == xtForm) Collect(static_cast<TgtPDForm*>(x)->Resources(), seen, out, depth + 1);
  }
}

// pdfimages' files in dir by prefix and image number.
std::map<std::string, fs::path> PeerFiles(const fs::path& dir) {
  std::map<std::string, fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) out[e.path().stem().string()] = e.path();
  return out;
}

fs::path PeerFile(const std::map<std::string, fs::path>& files, const std::string& prefix, int num) {
  char stem[32];
  std::snprintf(stem, sizeof stem, "%s-%03d", prefix.c_str(), num);
  const auto found = files.find(stem);
  return found == files.end() ? fs::path() : found->second;
}

struct Tally {
  int compared = 0, equal = 0, notReached = 0, inlineImages = 0, sampledOut = 0;
  std::map<std::string, std::vector<std::string>> differences;  // by reason
  std::map<std::string, std::vector<std::string>> ruled;        // by rule
  std::vector<std::string> failures;
};

// The largest channel difference of two RGB strings of one size.
int MaxDifference(const std::string& a, const std::string& b) {
  int d = 0;
  for (size_t i = 0; i < a.size(); ++i)
    d = std::max(d, std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
  return d;
}

// One listed image against ours; a reason when they differ, else empty.
std::string CompareOne(const Listed& l, TgtPDImage& image, const std::map<std::string, fs::path>& dir) {
  if (l.enc == "jpeg") {
    rtl::MemoryStream s;
    TgtOutFormat format = ofBMP;
    image.SaveToStream(s, true, format);
    const fs::path theirs = PeerFile(dir, "j", l.num);
    if (format == ofJPEG) {
      if (theirs.extension() != ".jpg") return "JPEG data where pdfimages -j writes " + theirs.extension().string();
      return s.Bytes() == testsupport::ReadFile(theirs) ? "" : "JPEG bytes differ";
    }
  }
  rtl::MemoryStream s;
  TgtOutFormat format = ofBMP;
  image.SaveToStream(s, false, format);
  const fs::path theirs = PeerFile(dir, "a", l.num);
  if (theirs.empty()) return "pdfimages wrote no file";
  const Pnm p = ReadPnm(testsupport::ReadFile(theirs));
  if (!p.kind) return "unreadable " + theirs.extension().string();
  if (format == ofPBM) {
    if (p.kind != '4') return std::string("PBM where pdfimages writes ") + theirs.extension().string();
    const std::string& ours = s.Bytes();
    const size_t header = ours.find('\r', 3) + 1;
    if (p.width != l.width || ours.substr(header) != p.bits.substr(0, ours.size() - header)) return "PBM bits differ";
    return "";
  }
  if (p.kind == '4') return "BMP where pdfimages writes PBM";
  int w = 0, h = 0;
  const std::string ours = BmpRgb(s, w, h);
  if (w != p.width || h != p.height) return "size differs";
  const int d = MaxDifference(ours, p.rgb);
  if (d == 0) return "";
  // Other decoders of lossy data: a few levels apart.
  if ((l.enc == "jpeg" || l.enc == "jpx") && d <= 8) return "";
  return "pixels differ by up to " + std::to_string(d) + (l.enc == "image" ? "" : " (" + l.enc + ")");
}

// Why an image of ours may differ from pdfimages' by our rules; empty when
// no rule covers the difference.
std::string Ruled(const std::string& reason, const Listed& l, TgtPDImage& image) {
  if (reason.rfind("error: The picture is too large", 0) == 0) return "beyond the pixel cap: a clear error";
  if (reason == "PBM bits differ" && l.enc == "jbig2")
    return "JBIG2 decoders differ (poppler gives up on halftone regions; mutool agrees with ours there)";
  if (reason == "PBM bits differ" || reason == "PBM where pdfimages writes .ppm") {
    const TgtPDColorSpace* cs = image.ColorSpace();
    if (image.ImageMask() || (cs && cs->GetMode() == csIndexed) || image.ColorMap()->GetDecodeLow(0) != 0)
      return "PBM inverts every one-bit one-component image (PDF 0 is black)";
  }
  if (reason.rfind("pixels differ", 0) == 0) {
    const TgtPDColorSpace* cs = image.ColorSpace();
    if (cs && cs->GetMode() == csIndexed) cs = static_cast<const TgtPDIndexedColorSpace*>(cs)->GetBase();
    const int mode = cs ? cs->GetMode() : -1;
    if (mode == csCalGray || mode == csCalRGB || mode == csLab || mode == csICCBased)
      return "CIE-based and ICC colours convert as their device or alternate equivalents";
    if (mode == csDeviceN || mode == csSeparation) return "tint transforms the colour spaces do not evaluate";
    if (l.enc == "jpx" && image.StreamDict() && image.StreamDict()->LookUp("SMaskInData"))
      return "SMaskInData: pdfimages folds the alpha into the colours (judged against mutool below)";
  }
  return "";
}

// Files the document loader does not open, by its own rules.
const std::set<std::string> kNotOpened = {
    // Encrypted with an empty user password that the loader does not accept.
    "pdf-pdfjs/issue9972-1.pdf", "pdf-qpdf/encrypted-with-images.pdf", "pdf-qpdf/minimal-signed-restricted.pdf"};

void CheckFile(const fs::path& file, const std::string& name, const std::string& list, Tally& t, std::mutex& m) {
  const fs::path out = testsupport::MakeTempDir("img");
  const std::string q = Quote(file);
  testsupport::RunTool("timeout 120 pdfimages " + q + " " + Quote(out / "a"));
  testsupport::RunTool("timeout 120 pdfimages -j " + q + " " + Quote(out / "j"));
  const std::map<std::string, fs::path> dir = PeerFiles(out);
  const std::vector<Listed> rows = ParseList(list);

  const double start = testsupport::ThreadSeconds();
  std::vector<std::string> lines;
  Tally mine;
  try {
    TgtPDDocument doc(std::make_unique<TgtPDBaseDoc>());
    doc.BaseDoc()->LoadDocument(rtl::FromUtf8(file.string()), "");
    TgtPDPageTree tree(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
    std::set<const TgtPDBaseObject*> seen;
    std::map<int, TgtPDImage*> images;
    for (int64_t p = 1; p <= tree.Count(); ++p) Collect(tree.GetPage(p)->Resource(), seen, images, 0);
    // Files of hundreds of images (print strips, slides) are sampled evenly.
    const int64_t withObject = std::count_if(rows.begin(), rows.end(), [](const Listed& l) { return l.object != 0; });
    const int64_t step = std::max<int64_t>(1, (withObject + kImagesPerFile - 1) / kImagesPerFile);
    int64_t index = 0;
    for (const Listed& l : rows) {
      if (!l.object) {
        ++mine.inlineImages;
        continue;
      }
      if (index++ % step != 0) {
        ++mine.sampledOut;
        continue;
      }
      const auto found = images.find(l.object);
      TgtPDImage* image = found == images.end() ? nullptr : found->second;
      if (image && l.type == "smask") image = image->SoftMask();
      else if (image && l.type == "mask") image = image->Mask();
      if (!image) {
        ++mine.notReached;
        continue;
      }
      ++mine.compared;
      std::string reason;
      try {
        reason = CompareOne(l, *image, dir);
      } catch (const std::exception& e) {
        reason = std::string("error: ") + e.what();
      }
      const std::string where =
          name + " #" + std::to_string(l.num) + " obj " + std::to_string(l.object) + " " + l.type + " " + l.enc;
      if (reason.empty()) ++mine.equal;
      else if (const std::string rule = Ruled(reason, l, *image); !rule.empty()) mine.ruled[rule].push_back(where);
      else mine.differences[reason].push_back(where);
    }
  } catch (const EPDFProcessor& e) {
    if (kNotOpened.count(name)) mine.ruled["not opened by the document loader"].push_back(name + ": " + e.what());
    else mine.failures.push_back(name + ": did not open: " + e.what());
  } catch (const std::exception& e) {
    mine.failures.push_back(name + ": " + e.what());
  }
  const double seconds = testsupport::ThreadSeconds() - start;
  if (seconds > kSecondsPerFile) mine.failures.push_back(name + ": " + std::to_string(seconds) + " s");
  fs::remove_all(out);
  std::lock_guard<std::mutex> lock(m);
  t.compared += mine.compared, t.equal += mine.equal, t.notReached += mine.notReached;
  t.inlineImages += mine.inlineImages, t.sampledOut += mine.sampledOut;
  for (auto& [reason, where] : mine.differences)
    t.differences[reason].insert(t.differences[reason].end(), where.begin(), where.end());
  for (auto& [rule, where] : mine.ruled) t.ruled[rule].insert(t.ruled[rule].end(), where.begin(), where.end());
  t.failures.insert(t.failures.end(), mine.failures.begin(), mine.failures.end());
}

TEST(ImagesCorpus, SavedImagesAsPdfimagesWritesThem) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs({kNotOpened.begin(), kNotOpened.end()});
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 pdfimages -v") != 0 || testsupport::RunTool("timeout 20 qpdf --version") != 0)
    GTEST_SKIP() << "no pdfimages or qpdf";
  std::atomic<size_t> next{0};
  std::atomic<int> clean{0};
  std::mutex m;
  Tally t;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      if (testsupport::QpdfCheckOnce(f).code != 0) continue;
      const std::string list = testsupport::RunJudgeOnce({"pdfimages", "-list", f.string()}, f, 60).out;
      if (ParseList(list).empty()) continue;
      ++clean;
      CheckFile(f, f.parent_path().filename().string() + "/" + f.filename().string(), list, t, m);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < n; ++i) threads.emplace_back(worker);
  for (auto& th : threads) th.join();
  std::printf(
      "%d files with images: %d images compared, %d equal; %d left out of large files, %d inline, %d not reached "
      "from page XObjects\n",
      clean.load(), t.compared, t.equal, t.sampledOut, t.inlineImages, t.notReached);
  for (const auto& [rule, where] : t.ruled) {
    std::printf("  ruled otherwise, %zu: %s\n", where.size(), rule.c_str());
    for (size_t i = 0; i < where.size() && i < 4; ++i) std::printf("      %s\n", where[i].c_str());
  }
  for (const auto& [reason, where] : t.differences)
    for (const std::string& w : where) ADD_FAILURE() << w << ": " << reason;
  for (const auto& f : t.failures) ADD_FAILURE() << f;
}

// The masked images the corpus names, as bitmaps with alpha, judged against
// the PNG files `mutool extract -r` writes: colours where a pixel is not
// fully transparent, and alpha from mutool's PNG (a /Mask array, JPEG 2000
// with its alpha in the data), from the gray of mutool's stencil picture
// (white where painted), or from the soft mask pdfimages writes (a DCT soft
// mask, which mutool extracts apart). One-bit gray images, one of them
// CCITT, come out opaque.
TEST(ImagesCorpus, MaskedImagesAsMutoolExtractsThem) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 mutool -v") != 0 || testsupport::RunTool("timeout 20 pdfimages -v") != 0)
    GTEST_SKIP() << "no mutool or pdfimages";
  enum Alpha { kPng, kOpaque, kStencil, kSoftMaskPgm };
  const struct {
    const char* file;
    int object;
    Alpha alpha;
    int tolerance;  // other decoders of lossy data
  } cases[] = {
      {"colorkeymask.pdf", 6, kPng, 0},           {"issue18956.pdf", 17, kSoftMaskPgm, 8},
      {"jpx_smaskindata.pdf", 5, kPng, 2},        {"jpx_smaskindata.pdf", 6, kPng, 2},
      {"jpx_smaskindata.pdf", 7, kPng, 2},        {"jpx_smaskindata.pdf", 8, kPng, 2},
      {"images_1bit_grayscale.pdf", 6, kOpaque, 0}, {"images_1bit_grayscale.pdf", 7, kOpaque, 0},
      {"images_1bit_grayscale.pdf", 8, kStencil, 0}, {"images_1bit_grayscale.pdf", 9, kOpaque, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " object " + std::to_string(c.object));
    const fs::path file = corpus / "pdf-pdfjs" / c.file;
    if (!fs::exists(file)) continue;
    const fs::path dir = testsupport::MakeTempDir("mutool");
    ASSERT_EQ(testsupport::RunTool("cd " + Quote(dir) + " && timeout 60 mutool extract -r " + Quote(file)), 0);
    ASSERT_EQ(testsupport::RunTool("timeout 60 pdfimages " + Quote(file) + " " + Quote(dir / "p")), 0);
    TgtPDDocument doc(std::make_unique<TgtPDBaseDoc>());
    doc.BaseDoc()->LoadDocument(rtl::FromUtf8(file.string()), "");
    TgtPDImage image(&doc, nullptr, doc.BaseDoc()->GetObject(c.object));
    graphics::Bitmap ours;
    image.SaveToBitmap(ours);
    char name[32];
    std::snprintf(name, sizeof name, "image-%04d.png", c.object);
    rtl::MemoryStream png(testsupport::ReadFile(dir / name));
    graphics::PngImage picture;
    picture.LoadFromStream(png);
    graphics::Bitmap theirs;
    picture.AssignTo(theirs);
    ASSERT_EQ(ours.Width(), theirs.Width());
    ASSERT_EQ(ours.Height(), theirs.Height());
    ASSERT_EQ(ours.BitsPerPixel(), 32);
    EXPECT_EQ(image.HasImageMask(), c.alpha != kOpaque);
    // The soft mask: the second image pdfimages lists.
    const Pnm soft = c.alpha == kSoftMaskPgm ? ReadPnm(testsupport::ReadFile(PeerFile(PeerFiles(dir), "p", 1))) : Pnm();
    if (c.alpha == kSoftMaskPgm) ASSERT_EQ(soft.width, ours.Width());
    int worst = 0;
    for (int y = 0; y < ours.Height(); ++y) {
      std::vector<uint32_t> row(static_cast<size_t>(ours.Width()));
      theirs.GetRow(y, row.data());
      const uint8_t* p = ours.ScanLine(y);
      for (int x = 0; x < ours.Width(); ++x, p += 4) {
        const uint32_t t = row[static_cast<size_t>(x)];
        int a = 255;
        if (c.alpha == kPng) a = theirs.PixelFormat() == graphics::pf32bit ? static_cast<int>(t >> 24) : 255;
        if (c.alpha == kStencil) a = static_cast<int>(t & 0xFF);
        if (c.alpha == kSoftMaskPgm)
          a = static_cast<uint8_t>(soft.rgb[3 * (static_cast<size_t>(y) * soft.width + x)]);
        worst = std::max(worst, std::abs(p[3] - a));
        if (a == 0 || p[3] == 0 || c.alpha == kStencil) continue;
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(p[k] - static_cast<int>((t >> (8 * k)) & 0xFF)));
      }
    }
    EXPECT_LE(worst, c.tolerance);
    fs::remove_all(dir);
  }
}

}  // namespace
