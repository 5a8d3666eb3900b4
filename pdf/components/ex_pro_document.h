#pragma once
// The document component with page rendering, search and page elements.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/components/enum_elements_device.h"
#include "pdf/components/ex_document.h"
#include "pdf/components/page_elements.h"
#include "pdf/components/text_search.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/rtl/streams.h"

namespace gdi {
class Canvas;
}

namespace pdf {

// The settings of one export run to pictures.
class TgtImageProperties {
 public:
  // Set on the page bitmap of BMP and TIFF pages before it is written.
  graphics::PixelFormat BMPpixelformat = graphics::pfDevice;
  bool BMPMonochrome = false;
  // JPEG pages; a quality of 0 keeps the encoder's own (90).
  graphics::JPEGPixelFormat JPEGpixelformat = graphics::jf24Bit;
  graphics::JPEGScale JPEGScale = graphics::jsFullSize;
  bool JPEGSmoothing = false;
  uint8_t JPEGCompressionQuality = 0;
  int32_t xDPI = 96;
  int32_t yDPI = 96;
};

enum TgtImageType : uint8_t { itBitmap, itJPEG, itEMF, itSinglePageTIFF, itMultiPageTIFF };
enum TgtTextOutputPrecision : uint8_t { tpAlignment, tpDefault };

class TgtExProPDFDocument : public TgtExPDFDocument {
 public:
  using TgtExPDFDocument::TgtExPDFDocument;

  // ---- pages as pictures (page_images.cpp) ----
  // Sizes are the page as displayed (GetPageSize, /Rotate applied); R
  // rounds halves to even; the screen is the reference one of 96 dpi.
  //
  // A white bitmap of R(W x axDPI / 72) x R(H x ayDPI / 72) pixels with the
  // page drawn in (anti-aliased, for printing) and ayDPI stamped in both
  // resolution fields; nullptr on any failure (no document, no such page,
  // a page that does not render), which is not passed on.
  std::unique_ptr<graphics::Bitmap> GetBitmap(int32_t aPageNumber, int32_t axDPI, int32_t ayDPI,
                                              int32_t aRotationAngle);
  // The page's EMF+ recording, the frame R(W x axDPI / 72) x
  // R(H x ayDPI / 72) of its 96-dpi pixel size; the stream is at 0.
  std::unique_ptr<rtl::MemoryStream> GetMetaFile(int32_t aPageNumber, int32_t axDPI, int32_t ayDPI,
                                                 int32_t aRotationAngle);
  // The page at 72 dpi into its 96-dpi pixel size on the canvas, from the
  // canvas's origin; aTextPrecision has no effect.
  void RenderToCanvas(int32_t PageNo, gdi::Canvas& ACanvas, TgtTextOutputPrecision aTextPrecision,
                      int32_t RotationAngle);
  // The core document's drawing and recording with the values unchanged
  // (the stream's frame rounded); nothing without a document.
  void RenderToDC(gdi::HDC aDC, uint32_t aWidth, uint32_t aHeight, int32_t aPageNum, double axDPI, double ayDPI,
                  int32_t aRotationAngle, bool aAntiAliasing, bool aForPrinting);
  void RenderToStream(rtl::Stream* aEMFPlusStream, int32_t aPageNum, double aWidth, double aHeight, double axDPI,
                      double ayDPI, int32_t aRotationAngle, bool aAntiAliasing, bool aForPrinting);
  // A bitmap of the page's 96-dpi pixel size on the process's clipboard;
  // with aRegion (left, top, then width and height in the right and bottom
  // fields) only that part of it. Nothing for a page that does not render.
  void RenderToClipBoard(int32_t aPageNumber);
  void RenderToClipBoard(int32_t aPageNumber, const gdi::Rect& aRegion);
  // Accepted; links are not made live in pictures.
  void ActivateLinks(const std::u16string&) {}
  void ActivateLinks() {}

  // One file per page of the range (or one multi-page TIFF) in aLocation
  // (the current directory when empty), named prefix_N, else
  // base_Page_N (base: the component's file name without any ".pdf"),
  // else Page_N; a multi-page TIFF is prefix.tiff, base.tiff or TEMP.tiff.
  // The range is read before anything is written (EInvalidPageError).
  // OnSaving sees each name before its file is written and may change it
  // (same folder) or stop the run (Continue false: that page and the rest
  // are not written; a multi-page file is finished with the frames it
  // has). File errors and a page that does not render end the run; files
  // written before stay. Without properties: 96 dpi, the encoders' own
  // settings.
  void SaveAsImage(const std::u16string& aPageRange, TgtImageType aImagetype, const std::u16string& aLocation,
                   const std::u16string& aFileNamePrefix, const TgtImageProperties* aImageProperties);
  // The same into streams appended to the list, entry i for the page at
  // position i (one entry for a multi-page TIFF); no names, no OnSaving.
  // EMF is always recorded at 1200 dpi; single-page TIFF pages keep the
  // bitmap's own pixel format.
  void SaveImageAsStream(const std::u16string& aPageRange,
                         std::vector<std::unique_ptr<rtl::MemoryStream>>& aOutputStreamList,
                         TgtImageType aImagetype, const TgtImageProperties* aImageProperties);

  // ---- page elements (page_element_enum.cpp) ----
  // The page displayed at 72 x 72 dpi, rotation 0, crop box, no annotations,
  // into an element device; images are reported as drawn, text elements
  // when the page ends. Nothing without a document or for a page number
  // that gives no page. Errors of the page (an image beyond the size caps)
  // pass to the caller.
  void EnumPageElements(int32_t aPageNumber, TgtElementTypes aElementTypes, TgtMeasurementUnit aMUnit,
                        TgtPDFTextType TextType, const TgtEnumPageElementCallBack& CallBackEvent);
  // The elements of the page in the order reported; the caller owns the list.
  // An image that cannot be converted is listed among the list's Failures
  // instead of raising: the page's other elements are still there.
  std::unique_ptr<TgtPDFPageElementList> GetPageElements(int32_t APageNo, TgtElementTypes ElementTypes,
                                                         TgtMeasurementUnit MMUnit);

  // ---- search, replace and text in a region (text_search.cpp) ----
  // Pages are displayed at 72 x 72 dpi, rotation 0, media box, no crop,
  // into a search device; its lines are searched with FindInLine. Page
  // numbers are not checked: one that gives no page has no lines. Nothing
  // is found without a document.
  //
  // The hits of page StartPage to the last, a page at a time: the list
  // given to the event goes after the call.
  void SearchAll(const std::u16string& Asearchtext, TgtSearchTypes AOptions, const TgtSearchEvent& SearchEvent,
                 int32_t StartPage);
  // The hits appended to SearchList, page by page (then text by text).
  void SearchAll(const std::u16string& Asearchtext, TgtSearchTypes AOptions, TgtStringList& SearchList,
                 int32_t StartPage);
  void SearchAll(const rtl::StringList& AsearchTextList, TgtSearchTypes AOptions, TgtStringList& SearchList,
                 int32_t StartPage);
  // Each hit of the page's lines in line order: its box is the union of its
  // characters' boxes (left and top of 0 not taken) x 4/3, rounded.
  void SearchInPage(int32_t PageNum, const std::u16string& Asearchtext, TgtSearchTypes AOptions,
                    TgtStringList& SearchList);
  // Starts a walk on PageNum (page 1 for a number outside the document);
  // with PageNum 0 the first page with a hit. The first hit or nullptr.
  // Returned elements stay the component's until the walk moves to another
  // page or a new walk starts.
  TgtSearchElement* SearchFirst(const std::u16string& Asearchtext, TgtSearchTypes AOptions, int32_t PageNum);
  // The hit after aCurrentSearchElement; past a page's last, the next
  // page's first, or for a page without hits an element with an empty line
  // and index 0 (the next call goes on from there); nullptr after the last
  // page or without a walk.
  TgtSearchElement* SearchNext(const TgtSearchElement* aCurrentSearchElement);
  // Every hit of a walk from AStartPage painted white and overwritten with
  // the formatted text at the box's top left; the number of replacements.
  // The boxes are pixels, so the work is done in muPixels whatever
  // MeasurementUnit says (restored afterwards). The old text stays in the
  // content under the mask.
  int32_t SearchAndReplace(const std::u16string& Asearchtext, const std::u16string& AReplaceHTMLText,
                           int32_t AStartPage, TgtSearchTypes ASearchOptions);
  // One entry per line with characters in the region (96-dpi pixels): the
  // characters whose boxes lie across or inside it, their box in the
  // element. Lines are taken whose first character's box and the region
  // hold one another vertically.
  void GetText(int32_t PageNum, const gdi::Rect& aRegion, TgtStringList& AResultList);
  // ExtractTextFromPage with layout; nullptr without a document.
  std::unique_ptr<TgtWideStringList> ExtractTextFormatted(int32_t APageNo);

 private:
  // GetBitmap drawing into `spare` (the last page's bitmap in an export
  // run) when it has the size and 32 bits, instead of a new bitmap.
  std::unique_ptr<graphics::Bitmap> PageBitmap(int32_t aPageNumber, int32_t axDPI, int32_t ayDPI,
                                               int32_t aRotationAngle, std::unique_ptr<graphics::Bitmap> spare);
  // The page's lines, each with its TgtLine, appended to LineList.
  void CollectPageLines(TgtWideStringList& LineList, int32_t PageNum, const TgtInstalledFontMap& Fonts);
  void SearchPage(int32_t PageNum, const std::u16string& Text, TgtSearchTypes Options, TgtStringList& List,
                  const TgtInstalledFontMap& Fonts);
  // The walk: the hits of FCurrentSearchPage (entries whose element has an
  // empty line stand for a page without hits).
  std::unique_ptr<TgtStringList> FSearchList;
  std::u16string FSearchStr;
  TgtSearchTypes FSearchOptions = 0;
  int32_t FCurrentSearchPage = 0;
  uint64_t FSearchGeneration = 0;
};

}  // namespace pdf
