#include "richtext/tables/doc_parameters.h"

#include <cmath>
#include <cfenv>

namespace richtext {

namespace {

// Width, height, left, right, top, bottom, header, footer: A4 in inches.
constexpr TRVLength kInchDefaults[TRVDocParameters::kLengths] = {8.2677165354L, 11.692913386L, 1.25L, 1.25L,
                                                                 1.0L,          1.0L,          0.5L,  0.5L};
// Below one step of the type at every default: only the exact value counts as default.
constexpr TRVLength kStoredTolerance = 1e-20L;

}  // namespace

TRVLength& TRVDocParameters::Length(int Index) {
  TRVLength* fields[kLengths] = {&PageWidth, &PageHeight, &LeftMargin, &RightMargin,
                                 &TopMargin, &BottomMargin, &HeaderY,   &FooterY};
  return *fields[Index];
}

void TRVDocParameters::Reset() {
  Units = rvuInches;
  ZoomPercent = 100;
  ZoomMode = rvzmCustom;
  Author.clear();
  Title.clear();
  Comments.clear();
  ResetLayout();
}

void TRVDocParameters::ResetLayout() {
  Orientation = poPortrait;
  const TRVLength k = UnitsPerInch(Units);
  for (int i = 0; i < kLengths; ++i) Length(i) = Units == rvuInches ? kInchDefaults[i] : kInchDefaults[i] * k;
  MirrorMargins = TitlePage = FacingPages = false;
}

void TRVDocParameters::ConvertToUnits(TRVUnits AUnits) {
  if (AUnits == Units) return;
  const TRVLength to = UnitsPerInch(AUnits), from = UnitsPerInch(Units);
  for (int i = 0; i < kLengths; ++i) Length(i) = Length(i) * to / from;
  Units = AUnits;
}

TRVLength TRVDocParameters::UnitsPerInch(TRVUnits Units) {
  switch (Units) {
    case rvuCentimeters: return 2.54L;
    case rvuMillimeters: return 25.4L;
    case rvuPicas: return 6;
    case rvuPoints: return 72;
    case rvuPixels: return MeasureUnitsPerInch(rvuPixels);
    case rvuInches:
    default: return 1;
  }
}

int TRVDocParameters::ToTwips(TRVLength Value) const {
  const TRVLength t = Value * 1440 / UnitsPerInch(Units);
  if (!(std::fabs(t) < 2147483647.0L)) return t < 0 ? INT32_MIN : INT32_MAX;  // NaN and overflow clamp
  const int old = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const long r = std::lrint(t);
  std::fesetround(old);
  return static_cast<int>(r);
}

TRVLength TRVDocParameters::FromTwips(int Value) const { return UnitsPerInch(Units) * Value / 1440; }

bool TRVDocParameters::IsLengthStored(int Index) const {
  return std::fabs(Length(Index) - kInchDefaults[Index]) > kStoredTolerance;
}

bool TRVDocParameters::AreAllValuesDefault() const {
  if (Units != rvuInches || Orientation != poPortrait || ZoomPercent != 100 || ZoomMode != rvzmCustom) return false;
  if (MirrorMargins || FacingPages || TitlePage) return false;
  for (int i = 0; i < kLengths; ++i)
    if (IsLengthStored(i)) return false;
  return Author.empty() && Comments.empty() && Title.empty();
}

}  // namespace richtext
