// Runs over the shared corpus's metafiles: every picture plays through the
// EMF+ player, the context call and Metafile without crash or hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile_play.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/emfplus.h"
#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"
#include "platform/raster/status.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace raster {
namespace {

constexpr Color kWhite(255, 255, 255);

// The corpus's EMF+ pictures: the runs over every picture count them, so
// they are in each run.
const std::vector<std::string> kEmfPlusPictures = {"test-000.emf", "test-038.emf", "test-068.emf"};

// The folder's metafiles that take part in this run.
std::vector<std::filesystem::path> RunPictures(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".emf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return testsupport::CorpusRun(files, kEmfPlusPictures);
}

// The corpus's EMF+ pictures play through this player; the EMF+-only one
// paints something.
TEST(EmfPlusCorpus, EmfPlusPicturesPaint) {
  const std::filesystem::path dir = testsupport::CorpusDir() / "emf-libemf2svg";
  if (testsupport::CorpusDir().empty() || !std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus";
  for (const std::string& name : kEmfPlusPictures) {
    SCOPED_TRACE(name);
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string emf = s.str();
    ASSERT_TRUE(HasEmfPlus(emf));
    Bitmap bitmap(200, 200);
    Graphics g(bitmap);
    g.Clear(kWhite);
    EmfPlusPlayResult result;
    try {
      result = PlayEmfPlus(g, emf, RectF{0, 0, 200, 200});
    } catch (const GdipError& e) {
      ADD_FAILURE() << e.what();
    }
    std::string skipped;
    for (uint16_t t : result.skipped) skipped += std::string(EmfPlusRecordName(t)) + " ";
    std::cout << name << " skipped: " << (skipped.empty() ? "none" : skipped) << "\n";
    int painted = 0;
    for (int y = 0; y < 200; y += 2)
      for (int x = 0; x < 200; x += 2) painted += bitmap.GetPixel(x, y) != kWhite;
    // test-068 draws in GDI records after GetDC: nothing of it is EMF+.
    if (gdi::IsEmfPlusOnly(emf)) {
      EXPECT_GT(painted, 0);
    }
  }
}

// Every corpus picture plays onto a raster context of its frame at 96 dpi
// through the context call, EMF+-only ones through this player, without
// crash or hang; damage may end a play with an exception.
TEST(EmfPlusCorpus, EveryPicturePlaysOntoAContext) {
  const std::filesystem::path dir = testsupport::CorpusDir() / "emf-libemf2svg";
  if (testsupport::CorpusDir().empty() || !std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus";
  InstallEmfPlusPlayer();
  int files = 0, emfPlusOnly = 0;
  for (const std::filesystem::path& path : RunPictures(dir)) {
    SCOPED_TRACE(path.filename().string());
    ++files;
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string emf = s.str();
    emfPlusOnly += gdi::IsEmfPlusOnly(emf);
    int w = 100, h = 100;
    try {
      const gdi::EnhMetaHeader header = gdi::ReadEnhMetaHeader(emf);
      w = std::clamp(static_cast<int>((int64_t{header.rclFrame.right} - header.rclFrame.left) * 96 / 2540), 1, 1500);
      h = std::clamp(static_cast<int>((int64_t{header.rclFrame.bottom} - header.rclFrame.top) * 96 / 2540), 1, 1500);
    } catch (const gdi::EmfError&) {
    }
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, w, h);
    gdi::HGDIOBJ old = gdi::SelectObject(dc, reinterpret_cast<gdi::HGDIOBJ>(bitmap));
    try {
      gdi::PlayEnhMetaFile(dc, emf, gdi::Rect{0, 0, w, h});
    } catch (const rtl::Exception&) {
    }
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(dc);
  }
  // The folder's count, which a sample does not reach.
  if (testsupport::WholeCorpus()) {
    EXPECT_EQ(files, 75);
  }
  EXPECT_GE(emfPlusOnly, 1);
}

// Every corpus picture loads and plays onto a bitmap of its frame; the
// EMF+ ones go through the EMF+ player, whose skipped types are printed.
TEST(MetafileCorpus, EveryPictureLoadsAndPlays) {
  const std::filesystem::path dir = testsupport::CorpusDir() / "emf-libemf2svg";
  if (testsupport::CorpusDir().empty() || !std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus";
  int files = 0, plus = 0;
  for (const std::filesystem::path& path : RunPictures(dir)) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    ++files;
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    rtl::MemoryStream stream(s.str());
    std::unique_ptr<Metafile> m;
    try {
      m = Metafile::FromStream(stream);
    } catch (const GdipError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    const int w = std::clamp(static_cast<int>(m->GetWidth()), 1, 1500);
    const int h = std::clamp(static_cast<int>(m->GetHeight()), 1, 1500);
    if (m->GetMetafileHeader().IsEmfPlus()) {
      ++plus;
      std::string skipped;
      for (uint16_t t : EmfPlusTypesNotPlayed(m->GetEmf())) skipped += std::string(EmfPlusRecordName(t)) + " ";
      std::cout << name << " EMF+ types not played: " << (skipped.empty() ? "none" : skipped) << "\n";
    }
    Bitmap b(w, h);
    Graphics g(b);
    g.Clear(kWhite);
    try {
      g.DrawImage(*m, RectF{0, 0, float(w), float(h)});
    } catch (const rtl::Exception&) {
    }
  }
  if (testsupport::WholeCorpus()) {
    EXPECT_EQ(files, 75);
  }
  EXPECT_EQ(plus, 3);
}

}  // namespace
}  // namespace raster
