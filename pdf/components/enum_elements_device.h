#pragma once
// The output device that reports a page's images and shown strings as page
// elements. Images go to the callback as they are drawn, with their data
// (JPEG as stored, other images as a Windows bitmap); text elements are
// collected, one per shown string, and reported in drawing order when the
// page ends. Positions are page coordinates from the top-left corner,
// converted from points into the chosen unit.
//
// Strings reach the device whole (RawTextOut); their boxes come from the
// font's advance widths and its ascent and descent, carried through the text
// matrix and the CTM, so no glyph program is opened.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "pdf/components/page_elements.h"
#include "pdf/components/types.h"
#include "pdf/content/export_device.h"
#include "pdf/content/text_glyph_cache.h"

namespace rtl {
class StringList;
}

namespace pdf {

enum TgtPDFTextType : uint8_t { ttChar, ttWord, ttLine };

// A set of TgtPDFElementType bits (1 << type).
using TgtElementTypes = uint8_t;
constexpr TgtElementTypes ElementSet(std::initializer_list<TgtPDFElementType> types) {
  TgtElementTypes s = 0;
  for (TgtPDFElementType t : types) s = static_cast<TgtElementTypes>(s | 1u << t);
  return s;
}
constexpr bool HasElement(TgtElementTypes set, TgtPDFElementType t) { return (set >> t & 1u) != 0; }

class TgtCustomPDFDocument;

// The element belongs to the callee, which takes it over.
using TgtEnumPageElementCallBack = std::function<void(TgtCustomPDFDocument* Sender,
                                                      std::unique_ptr<TgtPDFPageElement> PageElement,
                                                      TgtPDFElementType ElementType, int32_t PageNumber)>;

class TgtEnumElementsDev : public TgtPDExportDevice {
 public:
  TgtEnumElementsDev(TgtElementTypes ElementTypes, TgtPDFTextType TextType, TgtMeasurementUnit aMUnit,
                     TgtEnumPageElementCallBack CallBackEvent, TgtCustomPDFDocument* Sender = nullptr);
  ~TgtEnumElementsDev() override;

  bool CheckPageSlice(TgtObject*, double, double, int32_t, bool, bool, double, double, double, double) override {
    return true;
  }
  void StartPage(int32_t nPage, TgtPDState& State) override;
  void EndPage() override;
  void SaveState(TgtPDState& State) override;
  void RestoreState(TgtPDState& State) override;
  void UpdateCTM(TgtPDState& State, const TgtPDMatrix& CTM) override;
  void UpdateFont(TgtPDState& State) override;
  void DrawFormXObject(TgtPDState& State, TgtPDForm* Form) override;
  // An image that cannot be converted (its size caps) gives no element; its
  // error is kept for Error(), since the interpreter ends a page's content
  // quietly on an error.
  void DrawImage(TgtPDState& State, TgtPDImage* Image) override;
  // Also moves the text position past the string, so that the next string
  // of the same text object is placed after it.
  void RawTextOut(TgtPDState& State, double X, double Y, const std::string& AText) override;
  void ResetDevice(TgtPDState& State) override;

  // Kept for the callers' shape; boxes do not depend on installed fonts.
  rtl::StringList* FontList() const { return FFontList; }
  void SetFontList(rtl::StringList* Value) { FFontList = Value; }
  TgtPDFTextType TextType() const { return FTextType; }
  // The first image error of the page; none when every image converted.
  std::exception_ptr Error() const { return FError; }
  // Every image of the page that gave no element, with its error.
  const std::vector<TgtPDFElementFailure>& Failures() const { return FFailures; }

 private:
  TgtAffine PageMap() const { return {1, 0, 0, -1, 0, FPageHeight}; }
  double C(double Points) const;
  // JPEG data as stored for a DCT image of one or three components, a
  // Windows bitmap for any other.
  static void SaveImage(TgtPDImage& Image, TgtPDFImageElement& element);

  TgtElementTypes FElementTypes;
  TgtPDFTextType FTextType;
  TgtMeasurementUnit FUnit;
  TgtEnumPageElementCallBack FCallBack;
  TgtCustomPDFDocument* FSender;
  rtl::StringList* FFontList = nullptr;
  int32_t FPageNum = 0;
  double FPageHeight = 0;
  // The CTM as the device knows it (PDF convention) and its saves.
  std::unique_ptr<TgtAffine> FMatrix;
  std::vector<std::unique_ptr<TgtAffine>> FStateStack;
  // Ascent and descent of the current font in text space per unit of size.
  double FAscent = 0.8, FDescent = -0.2;
  std::vector<std::unique_ptr<TgtPDFTextElement>> FTextList;
  std::exception_ptr FError;
  std::vector<TgtPDFElementFailure> FFailures;
  int32_t FImageCount = 0;  // images met on the page so far
};

}  // namespace pdf
