#include "app/pdf_operations.h"

#include <algorithm>
#include <utility>

#include "app/dispatcher.h"
#include "app/operation_pages.h"
#include "app/output_naming.h"
#include "app/pause.h"
#include "app/run_context.h"
#include "docs/framework/converter.h"
#include "pdf/components/errors.h"
#include "pdf/core/exceptions.h"
#include "pdf/components/page_range.h"
#include "pdf/components/pdf_document.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/pdf_security.h"

namespace app {

namespace {

using rtl::pdfsec::TgtUserPermissionsType;

// The permission list's entries in list order, as rights of the set (the
// flags 4, 2, 1, 8, 16, 32, 64, 128).
constexpr TgtUserPermissionsType kPermissionOrder[8] = {
    rtl::pdfsec::AllowPrint,     rtl::pdfsec::AllowModify,         rtl::pdfsec::AllowCopy,
    rtl::pdfsec::AllowAnnotation, rtl::pdfsec::AllowFormFill,      rtl::pdfsec::AllowAccessibility,
    rtl::pdfsec::AllowDocAssembly, rtl::pdfsec::AllowHighResPrint,
};

constexpr unsigned kWindows1252 = 1252;
// The stroke colour of text marks: 0xFF0000 in blue-green-red order.
constexpr uint32_t kTextMarkColor = 0xFF0000;

pdf::TgtMeasurementUnit Unit(int units) {
  switch (units) {
    case 1: return pdf::muPoints;
    case 2: return pdf::muInches;
    case 3: return pdf::muMM;
    default: return pdf::muPixels;
  }
}

pdf::TgtRotationAngle Rotation(int angle) {
  switch (angle) {
    case 180: return pdf::raCW180;
    case 270: return pdf::raCW270;
    default: return pdf::raCW90;
  }
}

// The position combo (Custom, Top Left, Top Right, Bottom Left, Bottom
// Right, Center) as the template's two positions.
void Positions(int position, pdf::TgtHorizontalPosition& h, pdf::TgtVerticalPosition& v) {
  static const std::pair<pdf::TgtHorizontalPosition, pdf::TgtVerticalPosition> kTable[] = {
      {pdf::hpCustom, pdf::vpCustom}, {pdf::hpLeft, pdf::vpTop},      {pdf::hpRight, pdf::vpTop},
      {pdf::hpLeft, pdf::vpBottom},   {pdf::hpRight, pdf::vpBottom}, {pdf::hpCenter, pdf::vpMiddle},
  };
  const auto& entry = kTable[position >= 0 && position < 6 ? position : 0];
  h = entry.first;
  v = entry.second;
}

graphics::Font FontOf(const FontChoice& choice) {
  graphics::Font font;
  font.SetName(choice.Name);
  font.SetSize(choice.Size);
  graphics::FontStyles style;
  if (choice.Bold) style.Include(graphics::FontStyle::fsBold);
  if (choice.Italic) style.Include(graphics::FontStyle::fsItalic);
  if (choice.Underline) style.Include(graphics::FontStyle::fsUnderline);
  if (choice.StrikeOut) style.Include(graphics::FontStyle::fsStrikeOut);
  font.SetStyle(style);
  font.SetColor(choice.Color);
  return font;
}

// The text without the blanks and control characters the range parser
// skips at either end.
std::u16string WithoutBlanksAround(const std::u16string& text) {
  const auto blank = [](char16_t c) { return c >= 1 && c <= 32; };
  const auto begin = std::find_if_not(text.begin(), text.end(), blank);
  const auto end = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  return begin < end ? std::u16string(begin, end) : std::u16string();
}

std::u16string WithoutLastFour(const std::u16string& name) {
  return name.size() > 4 ? name.substr(0, name.size() - 4) : std::u16string();
}

}  // namespace

bool IsPdfOperationTag(int tag) {
  switch (tag) {
    case TagRotatePages:
    case TagCropPages:
    case TagExtractPages:
    case TagRemovePages:
    case TagWatermark:
    case TagEncrypt:
    case TagChangeMetadata:
    case TagSign:
    case TagDecrypt:
    case TagSplitPdf:
    case TagSplitMerge:
    case TagPdfToImages:
    case TagExtractContent:
    case TagExtractImages:
    case TagProtect: return true;
    default: return false;
  }
}

// ---------------------------------------------------------------- wrappers

void DeletePagesOp(pdf::TgtPDFDocument& doc, const std::u16string& range) {
  if (!doc.IsLoaded()) return;
  // The range parser reads an empty text as every page, and a file without
  // pages is no document: a range that would leave none removes nothing.
  const std::u16string typed = WithoutBlanksAround(range);
  if (typed.empty()) throw pdf::EInvalidPageError(u"Invalid page range ()");
  pdf::TgtPageNumbers pages;
  pdf::ParsePageRange(range, doc.PageCount(), pages);
  std::sort(pages.begin(), pages.end());
  if (std::unique(pages.begin(), pages.end()) - pages.begin() >= doc.PageCount())
    throw pdf::EInvalidPageError(u"Invalid page range (" + typed + u")");
  doc.DeletePages(range);
}

void RequireSomePage(const std::u16string& range, int pageCount) {
  pdf::TgtPageNumbers pages;
  pdf::ParsePageRange(range, pageCount, pages);
  if (pages.empty()) throw pdf::EInvalidPageError(u"Invalid page range (" + WithoutBlanksAround(range) + u")");
}

void ExtractPagesOp(pdf::TgtPDFDocument& doc, RunContext& run, const std::u16string& name,
                    const std::u16string& range) {
  if (!doc.IsLoaded()) return;
  // A file without pages is no document: nothing is named or written.
  RequireSomePage(range, doc.PageCount());
  const std::u16string output = run.ConfirmOutputName(name, true);
  doc.ExtractPagesTo(rtl::IncludeTrailingPathDelimiter(run.OutputFolder()) + output, range);
}

void RotatePagesOp(pdf::TgtPDFDocument& doc, int angle, const std::u16string& range) {
  if (doc.IsLoaded()) doc.RotatePages(range, Rotation(angle));
}

void CropPagesOp(pdf::TgtPDFDocument& doc, const pdf::TgtRect& rect, const std::u16string& range) {
  if (doc.IsLoaded()) doc.SetPageCropBox(range, rect);
}

void EncryptOp(pdf::TgtPDFDocument& doc, const std::u16string& ownerPassword, const std::u16string& userPassword,
               bool bits128, bool enabled, const PermissionChecks& permissions) {
  if (!doc.IsLoaded()) return;
  pdf::TgtPDFEncryptionSettings& e = doc.Encryption();
  e.SetEnabled(enabled);
  e.SetLevel(bits128 ? pdf::el128bit : pdf::el40bit);
  e.SetOwnerPassword(ownerPassword);
  e.SetUserPassword(userPassword);
  rtl::pdfsec::TgtUserPermissions set;
  for (size_t i = 0; i < permissions.size(); ++i) {
    if (permissions[i]) set.Include(kPermissionOrder[i]);
  }
  e.SetUserPermissions(set);
}

void SetMetadataOp(pdf::TgtPDFDocument& doc, const std::u16string& title, const std::u16string& author,
                   const std::u16string& subject, const std::u16string& keywords, const std::u16string& creator,
                   const std::u16string& creationDate, const std::u16string& modDate) {
  if (!doc.IsLoaded()) return;
  pdf::TgtPDFInfo* info = doc.DocInfo();
  if (info == nullptr) return;
  info->SetTitle(title);
  info->SetAuthor(author);
  info->SetSubject(subject);
  info->SetKeywords(keywords);
  info->SetCreator(creator);
  info->SetCreationDate(creationDate);
  info->SetModDate(modDate);
}

void TextWatermarkOp(pdf::TgtPDFDocument& doc, const std::u16string& text, const std::u16string& range,
                     const FontChoice& font, uint32_t color, bool overlay, double x, double y,
                     pdf::TgtHorizontalPosition horizPos, pdf::TgtVerticalPosition vertPos, int writingMode,
                     int opacity, int angle) {
  pdf::TgtTextWatermarkTemplate mark;
  mark.SetText(text);
  mark.SetFont(FontOf(font));
  mark.SetStrokeColor(static_cast<graphics::Color>(color));
  mark.SetOverlay(overlay);
  mark.SetX(x);
  mark.SetY(y);
  mark.SetHorizPos(horizPos);
  mark.SetVertPos(vertPos);
  mark.SetWritingMode(writingMode == 1 ? pdf::wmVertical : pdf::wmHorizontal);
  mark.SetOpacityStroke(opacity);
  mark.SetAngle(angle);
  mark.SetRenderMode(pdf::rmFill);
  doc.InsertWatermark(mark, range);
}

void ImageWatermarkOp(pdf::TgtPDFDocument& doc, const graphics::Bitmap& bitmap, bool overlay,
                      const std::u16string& range, double x, double y, double width, double height,
                      pdf::TgtHorizontalPosition horizPos, pdf::TgtVerticalPosition vertPos, int opacity,
                      int angle) {
  pdf::TgtImageWatermarkTemplate mark;
  mark.SetImage(bitmap);
  mark.SetOverlay(overlay);
  mark.SetX(x);
  mark.SetY(y);
  mark.SetWidth(width);
  mark.SetHeight(height);
  mark.SetHorizPos(horizPos);
  mark.SetVertPos(vertPos);
  mark.SetOpacityFill(opacity);
  mark.SetImageFormat(pdf::ofBMP);
  mark.SetAngle(angle);
  doc.InsertWatermark(mark, range);
}

void SaveElementImage(pdf::TgtPDFImageElement& element, RunContext& run, const std::u16string& name) {
  const std::u16string output = run.ConfirmOutputName(name + (element.isJPEG() ? u".jpg" : u".bmp"), false);
  element.Image().SaveToFile(rtl::IncludeTrailingPathDelimiter(run.OutputFolder()) + output);
}

void MergeOp(pdf::TgtPDFDocument& doc, RunContext& run, const std::vector<std::u16string>& files,
             const std::u16string& name) {
  rtl::StringList list;
  for (const std::u16string& file : files) list.Add(file);
  doc.MergeDocs(list);
  doc.SetShowSetupDialog(false);
  doc.SetOpenAfterSave(false);
  const std::u16string output = run.ConfirmOutputName(name, true);
  doc.SaveToFile(rtl::IncludeTrailingPathDelimiter(run.OutputFolder()) + output, false, false);
}

std::vector<std::u16string> SplitEqualParts(int pageCount, int parts) {
  std::vector<std::u16string> ranges;
  if (parts < 1) parts = 1;
  // pageCount / parts, a tie going to the even neighbour.
  int size = pageCount / parts;
  const int rest = pageCount % parts;
  if (2 * rest > parts || (2 * rest == parts && size % 2 == 1)) ++size;
  int start = 1;
  int inPart = 0;
  for (int p = 1; p <= pageCount; ++p) {
    if (inPart == 0) start = p;
    if (size != inPart + 1 && p != pageCount) {
      ++inPart;
      continue;
    }
    // A size of 0 never closes a part, so the walk ends the only one.
    const bool last = static_cast<int>(ranges.size()) + 1 == parts;
    ranges.push_back(rtl::IntToStr(start) + u"-" + rtl::IntToStr(last ? pageCount : p));
    if (last) break;
    inPart = 0;
  }
  return ranges;
}

std::vector<std::u16string> SplitAtPoints(int pageCount, const std::u16string& points) {
  std::u16string listed = u",";
  for (char16_t c : points) {
    if (c != u' ' && c != u'\t') listed += c;
  }
  listed += u",";
  // Page 1 starts the first part anyway.
  for (size_t at; (at = listed.find(u",1,")) != std::u16string::npos;) listed.replace(at, 3, u",");
  std::vector<std::u16string> ranges;
  int start = 1;
  for (int p = 2; p <= pageCount; ++p) {
    const bool isListed = listed.find(u"," + rtl::IntToStr(p) + u",") != std::u16string::npos;
    if (!isListed && p != pageCount) continue;
    if (!isListed) {
      ranges.push_back(rtl::IntToStr(start) + u"-" + rtl::IntToStr(pageCount));
      break;
    }
    ranges.push_back(rtl::IntToStr(start) + u"-" + rtl::IntToStr(p - 1));
    start = p;
    if (p == pageCount) ranges.push_back(rtl::IntToStr(p) + u"-" + rtl::IntToStr(p));
  }
  return ranges;
}

std::u16string ReplaceLast(const std::u16string& range, int pageCount) {
  const std::u16string lower = rtl::Lower(range);
  const std::u16string count = rtl::IntToStr(pageCount);
  std::u16string result;
  size_t at = 0;
  for (size_t found; (found = lower.find(u"last", at)) != std::u16string::npos; at = found + 4) {
    result += range.substr(at, found - at) + count;
  }
  return result + range.substr(at);
}

std::u16string ToWindows1252(const std::u16string& text) {
  return rtl::MultiByteToWide(kWindows1252, rtl::WideToMultiByte(kWindows1252, text));
}

// ---------------------------------------------------------------- the loop

void OperationsPdfDocument::Reset() { doc_.Reset(); }

bool PdfOperationsBranch::ProcessFile(const std::u16string& file, RunContext& run) {
  doc_.Reset();
  if (!rtl::FileExists(file)) {
    run.LogTimeStamp();
    run.Fail(run.Translate(u"File does not exist. Skipping.") + u"\r\n");
    return false;
  }
  run.SetCurrentSourceFile(file);
  const std::u16string cannotLoad = run.Translate(u"Error: cannot load.");
  bool loaded = false;
  try {
    loaded = doc_.LoadFromFile(file, u"");
  } catch (const rtl::Abort&) {
    throw;
  } catch (const std::exception& e) {
    run.LogTimeStamp();
    run.Fail(cannotLoad + u" " + ExceptionMessage(e) + u"\r\n");
    return false;
  }
  if (!loaded) {
    run.Fail(LongTimeText() + u" - " + cannotLoad + u"\r\n");
    return false;
  }
  Pause(1000);
  const int pageCount = doc_.PageCount();
  run.LogTimeStamp();
  run.Log(run.Translate(u"Processing file..."));
  Operate(file, pageCount, run);
  return true;
}

void PdfOperationsBranch::Operate(const std::u16string& file, int pageCount, RunContext& run) {
  const PdfOperationOptions& o = options_;
  switch (o.tag) {
    case TagRotatePages: RotatePagesOp(doc_, o.angle, o.range); break;
    case TagCropPages:
      doc_.SetMeasurementUnit(Unit(o.units));
      CropPagesOp(doc_, {o.cropX, o.cropY, o.cropX + o.cropWidth, o.cropY + o.cropHeight}, o.range);
      break;
    case TagExtractPages: ExtractPages(file, pageCount, run); return;  // no save step
    case TagSplitPdf:
    case TagSplitMerge: Split(file, pageCount, run); return;
    case TagDecrypt: Decrypt(file, run); return;
    case TagPdfToImages: PdfToImages(run); return;
    case TagExtractContent:
      if (o.extractText) ExtractText(file, run);
      if (o.extractImages) ExtractImages(file, pageCount, run);
      return;
    case TagExtractImages: ExtractImages(file, pageCount, run); return;
    case TagProtect: Protect(file, run); return;
    case TagRemovePages: DeletePagesOp(doc_, ReplaceLast(o.range, pageCount)); break;
    case TagWatermark: Watermark(); break;
    case TagEncrypt: EncryptOp(doc_, o.ownerPassword, o.userPassword, true, true, o.permissions); break;
    case TagChangeMetadata:
      SetMetadataOp(doc_, o.title, o.author, o.subject, o.keywords, o.creator, o.creationDate, o.modDate);
      break;
    case TagSign:
      // Detached, no field name, page 1, now; the texts in the ANSI code page.
      doc_.SetSignerName(ToWindows1252(o.signerName));
      doc_.AddSignature(o.pfxFile, rtl::WideToMultiByte(kWindows1252, o.pfxPassword), rtl::Now(),
                        ToWindows1252(o.reason), ToWindows1252(o.location), ToWindows1252(o.contact), 1, u"",
                        true);
      break;
    default: return;
  }
  Save(file, run);
}

void PdfOperationsBranch::Save(const std::u16string& file, RunContext& run) {
  const std::u16string name = run.ConfirmOutputName(run.Prefix() + rtl::ExtractFileName(file), false);
  doc_.SaveToFile(rtl::IncludeTrailingPathDelimiter(run.OutputFolder()) + name, false, false);
}

void PdfOperationsBranch::ExtractPages(const std::u16string& file, int pageCount, RunContext& run) {
  const std::u16string fileName = rtl::ExtractFileName(file);
  const std::u16string base = run.Prefix() + WithoutLastFour(fileName) + u"_";
  if (options_.onlyPages && options_.mergeExtracted) {
    ExtractPagesOp(doc_, run, run.Prefix() + fileName, options_.range);
    return;
  }
  // A range that picks no page would end the run without a file and without a word.
  if (options_.onlyPages) RequireSomePage(options_.range, pageCount);
  for (int p = 1; p <= pageCount; ++p) {
    if (options_.onlyPages && !PageInRange(pageCount, p, options_.range)) continue;
    const std::u16string page = rtl::IntToStr(p);
    ExtractPagesOp(doc_, run, base + page + u".pdf", page);
  }
}

void PdfOperationsBranch::Split(const std::u16string& file, int pageCount, RunContext& run) {
  const std::vector<std::u16string> ranges = options_.splitAtPoints
                                                 ? SplitAtPoints(pageCount, options_.splitPoints)
                                                 : SplitEqualParts(pageCount, options_.splitParts);
  const std::u16string base = run.Prefix() + WithoutLastFour(rtl::ExtractFileName(file)) + u"_";
  for (const std::u16string& range : ranges) ExtractPagesOp(doc_, run, base + range + u".pdf", range);
}

void PdfOperationsBranch::Decrypt(const std::u16string& file, RunContext& run) {
  // The component writes extracted pages without encryption.
  const std::u16string name = run.ConfirmOutputName(run.Prefix() + rtl::ExtractFileName(file), false);
  doc_.ExtractPagesTo(rtl::IncludeTrailingPathDelimiter(run.OutputFolder()) + name, u"1-");
}

void PdfOperationsBranch::PdfToImages(RunContext& run) {
  static constexpr pdf::TgtImageType kTypes[] = {pdf::itJPEG, pdf::itBitmap, pdf::itEMF, pdf::itSinglePageTIFF,
                                                 pdf::itMultiPageTIFF};
  static constexpr graphics::PixelFormat kBmpDepths[] = {graphics::pf1bit,  graphics::pf4bit,  graphics::pf8bit,
                                                         graphics::pf15bit, graphics::pf16bit, graphics::pf24bit,
                                                         graphics::pf32bit};
  const PdfOperationOptions& o = options_;
  const pdf::TgtImageType type = kTypes[o.imageFormat >= 0 && o.imageFormat < 5 ? o.imageFormat : 0];
  pdf::TgtImageProperties properties;
  properties.xDPI = o.imageDpi;
  properties.yDPI = o.imageDpi;
  if (type == pdf::itJPEG) {
    properties.JPEGCompressionQuality = static_cast<uint8_t>(std::clamp(o.imageQuality, 0, 100));
    properties.JPEGpixelformat = o.imageDepth == 0 ? graphics::jf8Bit : graphics::jf24Bit;
  } else if (type == pdf::itBitmap) {
    properties.BMPpixelformat = kBmpDepths[std::clamp(o.imageDepth, 0, 6)];
  }
  // The component names the files after the source; the window's saving
  // handler passes each name through the output naming.
  doc_.SaveAsImage(o.range, type, run.OutputFolder(), u"", type == pdf::itEMF ? nullptr : &properties);
}

namespace {

// Removes the folder when it goes out of scope, on every path.
class FolderRemoval {
 public:
  explicit FolderRemoval(std::u16string folder) : folder_(std::move(folder)) {}
  ~FolderRemoval() { rtl::DeleteFolderTree(folder_); }
  FolderRemoval(const FolderRemoval&) = delete;
  FolderRemoval& operator=(const FolderRemoval&) = delete;

 private:
  std::u16string folder_;
};

}  // namespace

void PdfOperationsBranch::Protect(const std::u16string& file, RunContext& run) {
  // The pages become pictures, the pictures a new PDF, and that PDF is
  // encrypted with no permission: no text, font or vector survives to copy.
  if (tempFileList_ == nullptr) throw rtl::Exception(u"Protect needs the list of page pictures.");
  const std::u16string folder = rtl::IncludeTrailingPathDelimiter(run.OutputFolder()) + u"quirelle_tmp";
  rtl::ForceDirectories(folder);
  const FolderRemoval removal(folder);
  tempFileList_->Clear();
  try {
    doc_.SaveAsImage(u"", pdf::itJPEG, folder, u"", nullptr);
  } catch (const rtl::Abort&) {
    throw;
  } catch (const std::exception&) {
    // The pictures written so far are what there is; none at all is an
    // error below.
  }
  if (tempFileList_->Count() == 0) throw rtl::Exception(u"No page picture was written.");
  rtl::StringList pictures;
  for (int i = 0; i < tempFileList_->Count(); ++i) pictures.Add(rtl::IncludeTrailingPathDelimiter(folder) + (*tempFileList_)[i]);
  tempFileList_->Clear();
  {
    framework::TgtDocumentConverter converter;
    const framework::TgtOutputFileList written = converter.ConvertToFile(pictures, u".pdf", folder, u"out", true);
    if (!written || written->Count() == 0) throw rtl::Exception(u"The page pictures were not converted.");
  }
  doc_.Reset();
  if (!doc_.LoadFromFile(rtl::IncludeTrailingPathDelimiter(folder) + u"out.pdf", u""))
    throw rtl::Exception(u"The pictures' PDF cannot be loaded.");
  EncryptOp(doc_, u"", u"", true, true, PermissionChecks{});
  const std::u16string name =
      run.ConfirmOutputName(run.Prefix() + rtl::ChangeFileExt(rtl::ExtractFileName(file), u"") + u".pdf", false);
  doc_.SaveToFile(rtl::IncludeTrailingPathDelimiter(run.OutputFolder()) + name, false, false);
  doc_.Reset();
}

void PdfOperationsBranch::ExtractText(const std::u16string& file, RunContext& run) {
  std::u16string name = rtl::ExtractFileName(file);
  name = name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + u"txt";
  const std::u16string output = run.ConfirmOutputName(name, false);
  doc_.SaveAsText(rtl::IncludeTrailingPathDelimiter(run.OutputFolder()) + output, options_.range, true, false);
}

void PdfOperationsBranch::ExtractImages(const std::u16string& file, int pageCount, RunContext& run) {
  const std::u16string base = run.Prefix() + WithoutLastFour(rtl::ExtractFileName(file)) + u"_";
  std::string failed;
  for (int p = 1; p <= pageCount; ++p) {
    if (options_.onlyPages && !PageInRange(pageCount, p, options_.range)) continue;
    const auto elements = doc_.GetPageElements(p, pdf::ElementSet({pdf::etImage}), pdf::muPixels);
    if (!elements) continue;
    for (int32_t i = 0; i < elements->Count(); ++i) {
      pdf::TgtPDFPageElement* element = elements->GetItem(i);
      if (element == nullptr || element->ElementType() != pdf::etImage) continue;
      SaveElementImage(static_cast<pdf::TgtPDFImageElement&>(*element), run,
                       base + rtl::IntToStr(p) + u"_" + rtl::IntToStr(i + 1));
    }
    for (const pdf::TgtPDFElementFailure& failure : elements->Failures())
      failed += (failed.empty() ? "" : "; ") + failure.Describe();
  }
  // The images that converted are kept; the file still ends in one error
  // line that names those that did not.
  if (!failed.empty()) throw pdf::EPDFProcessor(failed);
}

void MergeBranch::Run(const std::vector<std::u16string>& files, RunContext& run) {
  doc_.Reset();
  MergeOp(doc_, run, files, run.Prefix() + u"merged.pdf");
}

void PdfOperationsBranch::Watermark() {
  const PdfOperationOptions& o = options_;
  doc_.SetMeasurementUnit(Unit(o.units));
  pdf::TgtHorizontalPosition h;
  pdf::TgtVerticalPosition v;
  Positions(o.position, h, v);
  const std::u16string text = o.watermarkText;
  if (o.watermarkType == 0) {
    TextWatermarkOp(doc_, text, o.range, o.watermarkFont, kTextMarkColor, true, o.markX, o.markY, h, v,
                    o.writingMode, 100, 0);
    return;
  }
  graphics::Picture picture;
  picture.LoadFromFile(text);
  graphics::Bitmap bitmap;
  if (picture.GetGraphic() != nullptr) bitmap.Assign(*picture.GetGraphic());
  ImageWatermarkOp(doc_, bitmap, true, o.range, o.markX, o.markY, o.markWidth, o.markHeight, h, v, 100, 0);
}

}  // namespace app
