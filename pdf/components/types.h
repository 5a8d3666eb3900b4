#pragma once
// The value types of the PDF document components: geometry records in the
// component's measurement unit, versions and the option enumerations.
#include <cstdint>

#include "pdf/pages/page_size.h"

namespace pdf {

enum TgtMeasurementUnit : uint8_t { muPixels, muPoints, muInches, muMM, muTwips };

// Page coordinates from the top-left corner of the page.
struct TgtRect {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TgtRect&) const = default;
};


enum TgtRotationAngle : uint8_t { ra0, raCW90, raCW180, raCW270, raACW90, raACW180, raACW270 };

enum TgtPDFVersion : uint8_t { pvPDF10, pvPDF11, pvPDF12, pvPDF13, pvPDF14, pvPDF15, pvPDF16, pvPDF17 };
enum TgtOperation : uint8_t { opMerge, opAppend, opInsert, opExtract, opDelete };
// Accepted by the save overloads and not used.
enum TgtNeedAppearanceState : uint8_t { naEnable, naDisable, naNoChange };
enum TgtCompressionFilter : uint8_t { cfFlate, cfRunLength };
enum TgtCompressionLevel : uint8_t { clNone, clFastest, clDefault, clMax };

enum TgtMergeOption : uint8_t { moIncludeOutlines = 1, moIncludeFormFields = 2, moRenameLikeNameFields = 4 };
// A set of TgtMergeOption bits.
using TgtMergeOptions = uint8_t;

}  // namespace pdf
