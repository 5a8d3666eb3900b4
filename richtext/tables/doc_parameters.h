// The page set-up and document information of one rich-text document:
// paper size, margins, header and footer distances, orientation, zoom,
// facing and mirrored pages, a distinct first page, author, title and
// comments. Lengths are extended-precision numbers in the object's own unit;
// the object converts between units and to and from twips. Nothing here
// fails or recomputes anything when a value changes.
#pragma once

#include <cstdint>
#include <string>

#include "richtext/import/shared_funcs.h"

namespace richtext {

using TRVLength = long double;
enum TPrinterOrientation { poPortrait, poLandscape };
enum TRVZoomMode { rvzmFullPage, rvzmPageWidth, rvzmCustom };

class TRVDocParameters {
 public:
  TRVDocParameters() { Reset(); }

  TRVLength PageWidth = 0, PageHeight = 0, LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0,
            HeaderY = 0, FooterY = 0;
  // Writing the unit leaves the numbers as they are; ConvertToUnits converts.
  TRVUnits Units = rvuInches;
  TPrinterOrientation Orientation = poPortrait;
  int32_t ZoomPercent = 100;
  TRVZoomMode ZoomMode = rvzmCustom;
  bool MirrorMargins = false, FacingPages = false, TitlePage = false;
  std::u16string Author, Title, Comments;

  // Every value to its default, the unit included (inches, A4 portrait).
  void Reset();
  // The page layout to its defaults in the current unit; zoom and texts kept.
  void ResetLayout();
  void ConvertToUnits(TRVUnits AUnits);
  // Units in one inch (pixels: the screen's resolution of the moment).
  static TRVLength UnitsPerInch(TRVUnits Units);
  // Rounded to the nearest twip, halves to even.
  int ToTwips(TRVLength Value) const;
  TRVLength FromTwips(int Value) const;
  // A length is stored (differs from its default) unless it is exactly the
  // inch figure; a text unless it is empty.
  bool AreAllValuesDefault() const;
  bool IsLengthStored(int Index) const;
  void Assign(const TRVDocParameters& Source) { *this = Source; }

  // The eight lengths in field order.
  static constexpr int kLengths = 8;
  TRVLength& Length(int Index);
  const TRVLength& Length(int Index) const { return const_cast<TRVDocParameters*>(this)->Length(Index); }
};

}  // namespace richtext
