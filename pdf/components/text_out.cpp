// Formatted text on pages: the runs of the tag reader written one after the
// other through a single text watermark.
#include "pdf/components/component_utils.h"
#include "pdf/components/ex_document.h"
#include "pdf/components/formatted_text.h"
#include "pdf/components/page_range.h"
#include "pdf/components/watermark.h"
#include "pdf/pages/page_drawing.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/numbers.h"

namespace pdf {

namespace {

// Puts the component's unit back however the call ends.
class UnitKeeper {
 public:
  explicit UnitKeeper(TgtCustomPDFDocument& Doc) : FDoc(Doc), FUnit(Doc.MeasurementUnit()) {}
  ~UnitKeeper() { FDoc.SetMeasurementUnit(FUnit); }
  UnitKeeper(const UnitKeeper&) = delete;
  UnitKeeper& operator=(const UnitKeeper&) = delete;

 private:
  TgtCustomPDFDocument& FDoc;
  TgtMeasurementUnit FUnit;
};

// The width of a run as the screen measures it: the text in the system code
// page, the font without its character set.
double RunWidth(const TgtTextWatermarkTemplate& Run) {
  const std::u16string shown = rtl::AnsiToWide(rtl::WideToAnsi(Run.Text()));
  return GetTextExtentInFont(shown, Run.Font()).cx;
}

}  // namespace

void TgtExPDFDocument::TextOut(const std::u16string& HTMLStr, const std::u16string& PageRange, double XPos,
                               double YPos) {
  if (!FPDDoc) return;
  TgtPageNumbers pages;
  ParsePageRange(PageRange, PageCount(), pages);
  UnitKeeper keeper(*this);
  if (MeasurementUnit() != muPixels) {
    XPos = PointsToPixels(ToPoints(MeasurementUnit(), XPos));
    YPos = PointsToPixels(ToPoints(MeasurementUnit(), YPos));
  }
  SetMeasurementUnit(muPixels);
  TgtTextWatermarkTemplate writer;
  writer.SetRenderMode(rmFill);
  writer.SetOverlay(true);
  writer.SetHorizPos(hpCustom);
  writer.SetVertPos(vpCustom);
  writer.SetX(XPos);
  writer.SetY(YPos);
  bool written = false;
  ReadFormattedText(HTMLStr, [&](const graphics::Font& Font, const std::u16string& Text) {
    if (written) writer.SetX(writer.X() + RunWidth(writer));
    writer.SetFont(Font);
    writer.SetText(Text);
    InsertWatermark(writer, PageRange);
    written = true;
  });
}

void TgtExPDFDocument::TextOut(const std::u16string& HTMLStr, double XPos, double YPos) {
  // Without pages "1-0" would raise about a range the caller never wrote.
  if (!FPDDoc || PageCount() == 0) return;
  TextOut(HTMLStr, u"1-" + rtl::IntToStr(PageCount()), XPos, YPos);
}

}  // namespace pdf
