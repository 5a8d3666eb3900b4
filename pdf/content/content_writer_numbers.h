#pragma once
// The number texts of written page content. A NaN or infinity would end up
// as "NAN" or "INF" and break the stream for every reader, so each form
// writes 0 for it.
#include <cmath>
#include <string>

#include "pdf/core/gt_methods.h"

namespace pdf::contentnumbers {

inline double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// "0.######": coordinates, widths, the Td position and the text clip.
inline std::string Short(double v) { return gtMethods::FloatToPDFStr(Finite(v)); }
// Three decimals: entries of "cm" and "Tm".
inline std::string Fixed3(double v) { return gtMethods::FloatToStrFPDF(rtl::ffFixed, 10, 3, Finite(v)); }
// Four decimals: translations of pictures on rotated pages.
inline std::string Fixed4(double v) { return gtMethods::FloatToStrFPDF(rtl::ffFixed, 18, 4, Finite(v)); }
// Eight decimals: the character spacing of "Tc".
inline std::string Fixed8(double v) { return gtMethods::FloatToStrFPDF(rtl::ffFixed, 18, 8, Finite(v)); }

}  // namespace pdf::contentnumbers
