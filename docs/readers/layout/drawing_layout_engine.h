#pragma once
// Places floating pictures and text boxes on the page by their reference
// (character, column, margins, page; line, paragraph, margins, page) and
// alignment, and builds the rectangle text keeps out of for their wrap.
//
// The offsets come from the drawing's PositionX and PositionY, which the
// reader set, so placing a drawing again (a header laid out for each page, a
// paragraph laid out once more) gives the same place.
#include <cstdint>

#include "docs/framework/word_drawings.h"
#include "docs/framework/word_sections.h"
#include "platform/gdi/gdi.h"

namespace readers {

class TgtDrawingLayoutEngine {
 public:
  int32_t CurrentRunTop() const { return FcurrentRunTop; }
  void SetCurrentRunTop(int32_t value) { FcurrentRunTop = value; }
  int32_t CurrentParaTop() const { return FcurrentParaTop; }
  void SetCurrentParaTop(int32_t value) { FcurrentParaTop = value; }
  int32_t CurrentRunRight() const { return FcurrentRunRight; }
  void SetCurrentRunRight(int32_t value) { FcurrentRunRight = value; }
  int32_t PageNumber() const { return FpageNumber; }
  void SetPageNumber(int32_t value) { FpageNumber = value; }

  // Sets X, then Y, of a drawing that is not inline; inline ones are left.
  void PositionDrawing(framework::TgtWordImage& ADrawing, const framework::TgtSection& ASection,
                       const gdi::Rect& ADisplayRegion) const;
  void PositionDrawing(framework::TgtTextBox& ADrawing, const framework::TgtSection& ASection,
                       const gdi::Rect& ADisplayRegion) const;
  // The drawing's region: one empty rectangle without a wrap; the band
  // across the display region for top and bottom; the drawing with its
  // distances for square (widened to a region edge by the wrap side); the
  // drawing and the band beside it text must not use for tight and through.
  void InitializeDrawingRegion(framework::TgtWordImage* ADrawing, const gdi::Rect& ADisplayRegion) const;
  void InitializeDrawingRegion(framework::TgtTextBox* ADrawing, const gdi::Rect& ADisplayRegion) const;

  // The box round every non-empty rectangle of a region; empty (all 0)
  // when there is none: the drawing blocks no text.
  static gdi::Rect RegionBounds(const framework::TgtPath* ARegion);

  // The rules themselves, for any drawing: the X and Y for the offset,
  // size, reference and alignment given.
  int32_t HorizontalPosition(int32_t AOffset, int32_t AWidth, framework::TgtHRelativePosition ARelative,
                             framework::TgtDrawingHAlignment AAlign, const framework::TgtSection& ASection,
                             const gdi::Rect& ADisplayRegion) const;
  int32_t VerticalPosition(int32_t AOffset, int32_t AHeight, framework::TgtVRelativePosition ARelative,
                           framework::TgtDrawingVAlignment AAlign, const framework::TgtSection& ASection) const;

 private:
  template <class T>
  void Position(T& ADrawing, const framework::TgtSection& ASection, const gdi::Rect& ADisplayRegion) const;
  template <class T>
  void BuildRegion(T* ADrawing, const gdi::Rect& ADisplayRegion) const;

  int32_t FcurrentRunTop = 0;
  int32_t FcurrentParaTop = 0;
  int32_t FcurrentRunRight = 0;
  int32_t FpageNumber = 1;
};

}  // namespace readers
