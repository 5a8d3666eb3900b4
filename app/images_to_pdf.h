#pragma once
// The conversion of picture sources (JPEG, BMP, PNG, WMF, EMF) into PDF: one
// page of each picture's own size (brought within the 14,400-point page side
// viewers open), in one file for all of them or one file per picture. A file
// gets its name only once it is complete. Free of widgets, so it also runs
// without the window.
//
// Pictures are read, checked, flattened and compressed on worker threads,
// a few ahead of the page being written; the engine itself is only ever
// called from the thread that runs the branch, in the order of the files,
// so the document is the same whatever the number of threads.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/operation_branch.h"

namespace docengine {
struct TgtRect;
}
namespace graphics {
class Metafile;
class Picture;
}
namespace pdfwriter {
class TgtPDFEngine;
}
namespace rtl {
class MemoryStream;
}

namespace app {

struct PreparedPicture;
struct PictureRecipe;

// The options of the page, read when a run starts; the defaults are the
// page's own.
struct ImagesToPdfOptions {
  // Entry positions: colour depth in the list Device, 1, 4, 8, 15, 16, 24,
  // 32 bit; page layout in the list "1 column", "1 page", "2 columns".
  int colorDepth = 6;
  int quality = 100;
  int pageLayout = 0;
  bool slideshow = false;
  int duration = 5;
  bool separateFiles = false;
  // Threads that prepare pictures: 0 for one per core (a few at most), 1
  // for none beside the branch's own.
  int threads = 0;
  bool operator==(const ImagesToPdfOptions&) const = default;
};

class ImagesToPdfBranch : public OperationBranch {
 public:
  // The engine is borrowed; it outlives the run.
  ImagesToPdfBranch(pdfwriter::TgtPDFEngine& engine, const ImagesToPdfOptions& options);
  ~ImagesToPdfBranch() override;

  bool Framed() const override { return false; }
  void Run(const std::vector<std::u16string>& files, RunContext& run) override;

 private:
  void SetUpEngine();
  void OneFile(const std::vector<std::u16string>& files, RunContext& run);
  void FilePerImage(const std::vector<std::u16string>& files, RunContext& run);
  // Takes in a picture as a worker prepared it (a metafile is loaded
  // here); one that cannot be loaded is reported in red and answers false.
  bool Load(PreparedPicture& prepared, RunContext& run);
  static void FrameOf(const graphics::Picture& picture, PreparedPicture& prepared);
  static graphics::Metafile AtFrameSize(const graphics::Metafile& metafile, const PreparedPicture& prepared);
  graphics::Metafile FittedToPage(const graphics::Metafile& metafile, const docengine::TgtRect& rect) const;
  // A page of the picture's size, within the largest page side: the first
  // begins the document.
  void StartPage(const PreparedPicture& prepared, bool first);
  // Fills the page begun for the picture. A metafile is played once, here:
  // one whose drawing fails (a bitmap in it that does not decode, one too
  // large) is reported in red like a picture that cannot be loaded, its
  // page is taken back and false comes back.
  bool Draw(PreparedPicture& prepared, RunContext& run);
  void DrawMetafile(const graphics::Metafile& metafile, const PreparedPicture& prepared);
  // JPEG data placed on the page, turned as the picture asks.
  void DrawJpegData(PreparedPicture& prepared);
  PictureRecipe Recipe() const;
  int ThreadCount() const;
  // Ends an open document whose run failed, deleting its partial file.
  void Abandon();
  // Raises e again, its message naming the picture being written.
  [[noreturn]] static void ThrowNamingFile(const std::u16string& file, const std::exception& e);

  pdfwriter::TgtPDFEngine& engine_;
  ImagesToPdfOptions options_;
  // JPEG data the engine borrowed for the pages not yet released: the
  // current page's and the one before.
  std::vector<std::unique_ptr<rtl::MemoryStream>> lent_;
};

}  // namespace app
