#pragma once
// What the selected printer can do (paper names, bins, duplex, landscape,
// colour), and the settings written into the process-wide device mode of
// the print library (duplex, bin, colour, orientation, quality). Every
// printer component and settings object of the process writes through that
// one device mode; it is replaced by each printer selection.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/lists.h"

namespace print {
struct PrinterCapabilities;
struct DeviceMode;
}  // namespace print

namespace pdf {

enum TgtDuplexPrintingMode : uint8_t { dpmNone, dpmVertical, dpmHorizontal };
enum TgtColorMode : uint8_t { cmColor, cmMonochrome };
enum TgtPrintOrientationType : uint8_t { potPortrait, potLandScape };
enum TgtPrintQuality : uint8_t { pqHigh, pqMedium, pqLow, pqDraft };

class TgtPrinterCapabilities {
 public:
  TgtPrinterCapabilities();
  ~TgtPrinterCapabilities();
  TgtPrinterCapabilities(const TgtPrinterCapabilities&) = delete;
  TgtPrinterCapabilities& operator=(const TgtPrinterCapabilities&) = delete;

  // Reads the print library's selected printer (its capabilities and the
  // default device mode it made); without a selection the lists are
  // emptied and the flags cleared. UseGDI is kept.
  void UpdatePrinterCapabilities();
  // The same from capabilities given by the caller.
  void ReadCapabilities(const print::PrinterCapabilities& Caps);

  // The driver's default device mode asks for colour.
  bool Color() const { return FColor; }
  bool Duplex() const { return FDuplex; }
  bool Landscape() const { return FLandscape; }
  // Bin names (at most 24 characters each) in the printer's order.
  const rtl::StringList& BinNames() const { return FBinNames; }
  // The device-mode number of each bin, by the index of its name.
  const std::vector<int16_t>& BinNumbers() const { return FBinNumbers; }
  // Paper names, at most 64 characters each, in the printer's order.
  const rtl::StringList& PaperNames() const { return FPaperNames; }
  // Selects the GDI metafile road of TgtPDFPrinter::Print.
  bool UseGDI() const { return FUseGDI; }
  void SetUseGDI(bool Value) { FUseGDI = Value; }
  // dmPaperSize of the device mode; 0 without one. A write also sets
  // DM_PAPERSIZE.
  int16_t PaperSize() const;
  void SetPaperSize(int16_t Value);
  // Inches; only for the user-defined paper size (DMPAPER_USER), stored in
  // tenths of a millimetre. Nothing happens otherwise.
  void SetPaperWidth(long double Value);
  void SetPaperHeight(long double Value);

 private:
  bool FColor = false;
  rtl::StringList FBinNames;
  std::vector<int16_t> FBinNumbers;
  bool FDuplex = false;
  bool FUseGDI = false;
  bool FLandscape = false;
  rtl::StringList FPaperNames;
};

class TgtAdvancedPrinterSettings;

// Each event starts with Continue false; the write takes effect only when
// the handler sets it true.
using TgtOnDuplexPrintingModeChange = std::function<void(TgtAdvancedPrinterSettings* Sender, bool& Continue)>;
using TgtOnBinSelectionByNameModeChange = std::function<void(TgtAdvancedPrinterSettings* Sender, bool& Continue,
                                                             const std::u16string& BinName, int32_t& BinIndex)>;
using TgtOnBinSelectionByIndexModeChange =
    std::function<void(TgtAdvancedPrinterSettings* Sender, bool& Continue, int32_t& BinIndex)>;
using TgtOnColorMonoChromePrintingModeChange =
    std::function<void(TgtAdvancedPrinterSettings* Sender, bool& Continue)>;
using TgtOnOrientationPrintingChange = std::function<void(TgtAdvancedPrinterSettings* Sender, bool& Continue)>;

class TgtAdvancedPrinterSettings {
 public:
  TgtAdvancedPrinterSettings() = default;
  virtual ~TgtAdvancedPrinterSettings() = default;

  // Without an event handler the duplex mode is stored in the field only
  // (the device mode is not changed); the others need their event's
  // agreement.
  TgtDuplexPrintingMode DuplexPrintingMode() const { return FDuplexPrintingMode; }
  void SetDuplexPrintingMode(TgtDuplexPrintingMode Value);
  const std::u16string& BinName() const { return FBinName; }
  void SetBinName(const std::u16string& Value);
  // Reads the bin number the event answered (with the printer's own
  // handler, the bin's device-mode number rather than the index written).
  int32_t BinIndex() const { return FBinIndex; }
  void SetBinIndex(int32_t Value);
  TgtColorMode Color() const { return FColor; }
  void SetColor(TgtColorMode Value);
  // potPortrait is always written; potLandScape only with the event's
  // agreement.
  TgtPrintOrientationType Orientation() const { return FOrientation; }
  void SetOrientation(TgtPrintOrientationType Value);
  // Written only when a device mode exists (not even the field otherwise).
  TgtPrintQuality PrintQuality() const { return FPrintQuality; }
  void SetPrintQuality(TgtPrintQuality Value);

  TgtOnDuplexPrintingModeChange OnDuplexmodePrintingChange;
  TgtOnBinSelectionByNameModeChange OnBinSelectionByNameChange;
  TgtOnBinSelectionByIndexModeChange OnBinSelectionByIndexChange;
  TgtOnColorMonoChromePrintingModeChange OnColorMonoChromePrintingChange;
  TgtOnOrientationPrintingChange OnOrientationPrintingChange;

 private:
  TgtDuplexPrintingMode FDuplexPrintingMode = dpmNone;
  std::u16string FBinName;
  int32_t FBinIndex = 0;
  TgtColorMode FColor = cmColor;
  TgtPrintOrientationType FOrientation = potPortrait;
  TgtPrintQuality FPrintQuality = pqHigh;
};

}  // namespace pdf
