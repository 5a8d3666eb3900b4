#pragma once
// The PDF operations of the modification pages: thin wrappers around the
// operations document, and the branch that loads each PDF input, runs the
// visible page's operation on it and saves the result. The branch runs on
// the dispatcher's worker; everything it needs of the page is read into
// PdfOperationOptions on the interface thread before the run starts.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/operation_branch.h"
#include "app/prompts.h"
#include "pdf/components/types.h"
#include "pdf/components/watermark.h"

namespace graphics {
class Bitmap;
}
namespace rtl {
class StringList;
}
namespace pdf {
class TgtPDFDocument;
class TgtPDFImageElement;
}

namespace app {

// The permission list's entries in list order: Print, Modify, Copy,
// Annotation, Formfill, Access ability, Document assembly, High resolution
// printing.
using PermissionChecks = std::array<bool, 8>;

// What a PDF operation page holds when the run starts.
struct PdfOperationOptions {
  int tag = 0;
  // The page's range text without blanks; empty for every page. Remove
  // Pages keeps its "last" words here.
  std::u16string range;
  bool onlyPages = false;
  // Preferences page units: 0 pixels, 1 points, 2 inches, 3 millimetres.
  int units = 0;
  int angle = 90;
  double cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;
  bool mergeExtracted = false;
  // Watermark: type 0 text, 1 image; the position combo's index.
  int watermarkType = 0;
  std::u16string watermarkText;
  FontChoice watermarkFont;
  int writingMode = 0;
  int position = 0;
  int markX = 0, markY = 0, markWidth = 0, markHeight = 0;
  std::u16string ownerPassword, userPassword;
  PermissionChecks permissions{};
  // The dates in PDF form, empty for none.
  std::u16string title, author, subject, keywords, creator, creationDate, modDate;
  // Sign: signerName is the "Name:" text, the signature's /Name.
  std::u16string pfxFile, pfxPassword, signerName, reason, location, contact;
  // Split: equal parts or the split-points text as typed.
  bool splitAtPoints = false;
  int splitParts = 2;
  std::u16string splitPoints;
  // PDF to Images: the format combo (JPEG, BMP, EMF, single-page TIFF,
  // multi-page TIFF), the quality, the colour-depth entry, the resolution.
  int imageFormat = 0;
  int imageQuality = 85;
  int imageDepth = 1;
  int imageDpi = 300;
  // Extract Content's two check boxes.
  bool extractText = true, extractImages = true;
};

// Whether the branch has the operation of this page tag.
bool IsPdfOperationTag(int tag);

// The wrappers. All but the watermark ones do nothing when no document is
// loaded.
// An empty range, or one that takes every page, raises EInvalidPageError
// and removes nothing.
void DeletePagesOp(pdf::TgtPDFDocument& doc, const std::u16string& range);
// Raises EInvalidPageError when the range (empty for every page) takes no
// page of a document of pageCount pages, or cannot be read.
void RequireSomePage(const std::u16string& range, int pageCount);
// Writes the pages into OutputFolder under ConfirmOutputName(name), recorded
// for the final Ghostscript pass. A range that takes no page raises
// EInvalidPageError and writes nothing: a PDF file needs a page.
void ExtractPagesOp(pdf::TgtPDFDocument& doc, RunContext& run, const std::u16string& name,
                    const std::u16string& range);
// angle 90, 180 or 270 replaces the pages' rotation.
void RotatePagesOp(pdf::TgtPDFDocument& doc, int angle, const std::u16string& range);
// Left, top, right, bottom in the document's measurement unit.
void CropPagesOp(pdf::TgtPDFDocument& doc, const pdf::TgtRect& rect, const std::u16string& range);
void EncryptOp(pdf::TgtPDFDocument& doc, const std::u16string& ownerPassword, const std::u16string& userPassword,
               bool bits128, bool enabled, const PermissionChecks& permissions);
// The dates in PDF form (PdfDateFromTyped); an empty one leaves its key out.
void SetMetadataOp(pdf::TgtPDFDocument& doc, const std::u16string& title, const std::u16string& author,
                   const std::u16string& subject, const std::u16string& keywords, const std::u16string& creator,
                   const std::u16string& creationDate, const std::u16string& modDate);
// color is 0x00BBGGRR; opacity in percent; the template draws in fill mode.
void TextWatermarkOp(pdf::TgtPDFDocument& doc, const std::u16string& text, const std::u16string& range,
                     const FontChoice& font, uint32_t color, bool overlay, double x, double y,
                     pdf::TgtHorizontalPosition horizPos, pdf::TgtVerticalPosition vertPos, int writingMode,
                     int opacity, int angle);
void ImageWatermarkOp(pdf::TgtPDFDocument& doc, const graphics::Bitmap& bitmap, bool overlay,
                      const std::u16string& range, double x, double y, double width, double height,
                      pdf::TgtHorizontalPosition horizPos, pdf::TgtVerticalPosition vertPos, int opacity,
                      int angle);

// The page ranges ("start-end") of a split of pageCount pages into parts
// of equal size: the size is pageCount / parts rounded half to even, and
// the last part runs to the end.
std::vector<std::u16string> SplitEqualParts(int pageCount, int parts);
// The page ranges of a split that starts a part at every listed page; a
// point of 1 or beyond the last page starts nothing.
std::vector<std::u16string> SplitAtPoints(int pageCount, const std::u16string& points);
// Writes an image element of a page: JPEG data as name + ".jpg", any other
// as name + ".bmp", in OutputFolder under ConfirmOutputName (not recorded).
void SaveElementImage(pdf::TgtPDFImageElement& element, RunContext& run, const std::u16string& name);
// Merges the files in list order into the (reset) document and saves it in
// OutputFolder under ConfirmOutputName(name), recorded.
void MergeOp(pdf::TgtPDFDocument& doc, RunContext& run, const std::vector<std::u16string>& files,
             const std::u16string& name);

// Every "last", in any letter case, replaced by the page count.
std::u16string ReplaceLast(const std::u16string& range, int pageCount);
// Characters Windows-1252 lacks become "?".
std::u16string ToWindows1252(const std::u16string& text);

// The window's operations document as the dispatcher resets it.
class OperationsPdfDocument : public OperationsDocument {
 public:
  explicit OperationsPdfDocument(pdf::TgtPDFDocument& doc) : doc_(doc) {}
  void Reset() override;

 private:
  pdf::TgtPDFDocument& doc_;
};

// The PDF operations loop over the inputs (framed, the full path named).
// The document is borrowed: it is the window's operations document.
class PdfOperationsBranch : public OperationBranch {
 public:
  // tempFileList is the window's list that its saving handler fills with
  // the names of the page pictures Protect writes (borrowed; Protect needs
  // it).
  PdfOperationsBranch(pdf::TgtPDFDocument& doc, PdfOperationOptions options,
                      rtl::StringList* tempFileList = nullptr)
      : doc_(doc), options_(std::move(options)), tempFileList_(tempFileList) {}
  bool Framed() const override { return true; }
  bool NamesFullPath() const override { return true; }
  bool ProcessFile(const std::u16string& file, RunContext& run) override;

 private:
  void Operate(const std::u16string& file, int pageCount, RunContext& run);
  void Save(const std::u16string& file, RunContext& run);
  void ExtractPages(const std::u16string& file, int pageCount, RunContext& run);
  void Watermark();
  void Split(const std::u16string& file, int pageCount, RunContext& run);
  void Decrypt(const std::u16string& file, RunContext& run);
  void PdfToImages(RunContext& run);
  void ExtractText(const std::u16string& file, RunContext& run);
  void ExtractImages(const std::u16string& file, int pageCount, RunContext& run);
  void Protect(const std::u16string& file, RunContext& run);

  pdf::TgtPDFDocument& doc_;
  PdfOperationOptions options_;
  rtl::StringList* tempFileList_;
};

// The merge of all inputs into one file, outside the per-file frame.
class MergeBranch : public OperationBranch {
 public:
  explicit MergeBranch(pdf::TgtPDFDocument& doc) : doc_(doc) {}
  bool Framed() const override { return false; }
  void Run(const std::vector<std::u16string>& files, RunContext& run) override;

 private:
  pdf::TgtPDFDocument& doc_;
};

}  // namespace app
