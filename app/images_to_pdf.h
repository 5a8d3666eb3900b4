#pragma once
// The conversion of picture sources (JPEG, BMP, PNG, WMF, EMF) into PDF: one
// page of each picture's own size (brought within the 14,400-point page side
// viewers open), in one file for all of them or one file per picture. A file
// gets its name only once it is complete. Free of widgets, so it also runs
// without the window.
#include <exception>
#include <string>
#include <vector>

#include "app/operation_branch.h"

namespace graphics {
class Picture;
}
namespace pdfwriter {
class TgtPDFEngine;
}

namespace app {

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
  // Loads the file into picture and checks that its page can be made; a
  // picture that cannot be loaded is reported in red and answers false.
  bool Load(const std::u16string& file, graphics::Picture& picture, RunContext& run);
  void Check(const graphics::Picture& picture);
  // A page of the picture's size, within the largest page side: the first
  // begins the document.
  void StartPage(const graphics::Picture& picture, bool first);
  void Draw(const std::u16string& file, const graphics::Picture& picture, bool flattenPng);
  // Ends an open document whose run failed, deleting its partial file.
  void Abandon();
  // Raises e again, its message naming the picture being written.
  [[noreturn]] static void ThrowNamingFile(const std::u16string& file, const std::exception& e);

  pdfwriter::TgtPDFEngine& engine_;
  ImagesToPdfOptions options_;
};

}  // namespace app
