// The printer's abilities read from the print library, and the settings
// written into its process-wide device mode.
#include "pdf/components/printer_settings.h"

#include <cmath>

#include "platform/print/printers.h"

namespace pdf {

namespace {

constexpr size_t kPaperNameChars = 64;
constexpr size_t kBinNameChars = 24;

std::u16string Cut(const std::u16string& s, size_t chars) { return s.size() > chars ? s.substr(0, chars) : s; }

int16_t TenthsOfMm(long double inches) { return static_cast<int16_t>(std::nearbyint(inches * 25.4L * 10)); }

}  // namespace

TgtPrinterCapabilities::TgtPrinterCapabilities() = default;
TgtPrinterCapabilities::~TgtPrinterCapabilities() = default;

void TgtPrinterCapabilities::UpdatePrinterCapabilities() {
  if (const print::PrinterCapabilities* caps = print::SelectedPrinterCaps()) {
    ReadCapabilities(*caps);
    return;
  }
  FPaperNames.Clear();
  FBinNames.Clear();
  FBinNumbers.clear();
  FColor = FDuplex = FLandscape = false;
}

void TgtPrinterCapabilities::ReadCapabilities(const print::PrinterCapabilities& Caps) {
  FPaperNames.Clear();
  for (const std::u16string& name : Caps.paperNames) FPaperNames.Add(Cut(name, kPaperNameChars));
  FLandscape = Caps.landscape;
  FDuplex = Caps.duplex;
  FColor = Caps.color;
  FBinNames.Clear();
  FBinNumbers.clear();
  for (const print::PrinterBin& bin : Caps.bins) {
    FBinNames.Add(Cut(bin.name, kBinNameChars));
    FBinNumbers.push_back(bin.number);
  }
}

int16_t TgtPrinterCapabilities::PaperSize() const {
  const print::DeviceMode* mode = print::PrinterDeviceMode();
  return mode ? mode->dmPaperSize : 0;
}

void TgtPrinterCapabilities::SetPaperSize(int16_t Value) {
  if (print::DeviceMode* mode = print::PrinterDeviceMode()) {
    mode->dmPaperSize = Value;
    mode->dmFields |= print::DM_PAPERSIZE;
  }
}

void TgtPrinterCapabilities::SetPaperWidth(long double Value) {
  print::DeviceMode* mode = print::PrinterDeviceMode();
  if (!mode || mode->dmPaperSize != print::DMPAPER_USER) return;
  mode->dmFields |= print::DM_PAPERSIZE | print::DM_PAPERLENGTH | print::DM_PAPERWIDTH;
  mode->dmPaperWidth = TenthsOfMm(Value);
}

void TgtPrinterCapabilities::SetPaperHeight(long double Value) {
  print::DeviceMode* mode = print::PrinterDeviceMode();
  if (!mode || mode->dmPaperSize != print::DMPAPER_USER) return;
  mode->dmFields |= print::DM_PAPERSIZE | print::DM_PAPERLENGTH | print::DM_PAPERWIDTH;
  mode->dmPaperLength = TenthsOfMm(Value);
}

void TgtAdvancedPrinterSettings::SetDuplexPrintingMode(TgtDuplexPrintingMode Value) {
  // Without a handler the field alone takes the value.
  if (!OnDuplexmodePrintingChange) {
    FDuplexPrintingMode = Value;
    return;
  }
  bool go = false;
  OnDuplexmodePrintingChange(this, go);
  if (!go) return;
  FDuplexPrintingMode = Value;
  if (print::DeviceMode* mode = print::PrinterDeviceMode()) {
    mode->dmFields |= print::DM_DUPLEX;
    mode->dmDuplex = Value == dpmVertical     ? print::DMDUP_VERTICAL
                     : Value == dpmHorizontal ? print::DMDUP_HORIZONTAL
                                              : print::DMDUP_SIMPLEX;
  }
}

void TgtAdvancedPrinterSettings::SetBinName(const std::u16string& Value) {
  bool go = false;
  int32_t index = FBinIndex;
  if (OnBinSelectionByNameChange) OnBinSelectionByNameChange(this, go, Value, index);
  if (!go) return;
  FBinName = Value;
  if (print::DeviceMode* mode = print::PrinterDeviceMode()) {
    mode->dmFields |= print::DM_DEFAULTSOURCE;
    mode->dmDefaultSource = static_cast<int16_t>(index);
  }
}

void TgtAdvancedPrinterSettings::SetBinIndex(int32_t Value) {
  bool go = false;
  int32_t index = Value;
  if (OnBinSelectionByIndexChange) OnBinSelectionByIndexChange(this, go, index);
  if (!go) return;
  FBinIndex = index;
  if (print::DeviceMode* mode = print::PrinterDeviceMode()) {
    mode->dmFields |= print::DM_DEFAULTSOURCE;
    mode->dmDefaultSource = static_cast<int16_t>(index);
  }
}

void TgtAdvancedPrinterSettings::SetColor(TgtColorMode Value) {
  bool go = false;
  if (OnColorMonoChromePrintingChange) OnColorMonoChromePrintingChange(this, go);
  if (!go) return;
  FColor = Value;
  if (print::DeviceMode* mode = print::PrinterDeviceMode()) {
    mode->dmFields |= print::DM_COLOR;
    mode->dmColor = Value == cmMonochrome ? print::DMCOLOR_MONOCHROME : print::DMCOLOR_COLOR;
  }
}

void TgtAdvancedPrinterSettings::SetOrientation(TgtPrintOrientationType Value) {
  if (Value == potLandScape) {
    bool go = false;
    if (OnOrientationPrintingChange) OnOrientationPrintingChange(this, go);
    if (!go) return;
  }
  FOrientation = Value;
  if (print::DeviceMode* mode = print::PrinterDeviceMode()) {
    mode->dmFields |= print::DM_ORIENTATION;
    mode->dmOrientation = Value == potLandScape ? print::DMORIENT_LANDSCAPE : print::DMORIENT_PORTRAIT;
  }
}

void TgtAdvancedPrinterSettings::SetPrintQuality(TgtPrintQuality Value) {
  print::DeviceMode* mode = print::PrinterDeviceMode();
  if (!mode) return;
  FPrintQuality = Value;
  mode->dmFields |= print::DM_PRINTQUALITY;
  mode->dmPrintQuality = Value == pqHigh     ? print::DMRES_HIGH
                         : Value == pqMedium ? print::DMRES_MEDIUM
                         : Value == pqLow    ? print::DMRES_LOW
                                             : print::DMRES_DRAFT;
}

}  // namespace pdf
