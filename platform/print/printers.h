#pragma once
// Printers as the program sees them: the CUPS destinations (or, with
// QUIRELLE_PRINT_TO_DIR set, file printers writing PDF files into that
// folder), what a printer can do, the printer selected for the process and
// its device mode, the settings a print job carries.
//
// The file printers are named by QUIRELLE_FILE_PRINTERS, a list separated by
// ",", where a name ending in "*" is the default one; without it there is
// one default printer, "File". They let a print be run and checked without
// a CUPS server, also with several printers or with none marked default.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace print {

// Raised when a job cannot be made or written; the message is fixed text
// such as "No printer is available".
class PrintError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

struct PrinterInfo {
  std::u16string name;
  bool isDefault = false;
};

// A paper size with its unprintable margins, in hundredths of a millimetre
// (the unit CUPS reports them in).
struct Paper {
  std::string name;  // CUPS media name, e.g. iso_a4_210x297mm
  int width = 0, length = 0;
  int left = 0, bottom = 0, right = 0, top = 0;
};

struct PrinterBin {
  std::u16string name;  // the media-source keyword, at most 24 characters
  int16_t number = 0;   // the bin's number in the device mode (dmDefaultSource)
  std::string keyword;  // the media-source value sent with a job
};

struct PrinterCapabilities {
  std::u16string name;
  std::vector<std::u16string> paperNames;  // media-supported, each at most 64 characters
  std::vector<Paper> papers;               // sizes and margins CUPS knows for this printer
  std::vector<PrinterBin> bins;
  bool duplex = false, landscape = false, color = false;
  int dpi = 300;        // job resolution: the printer's default, at most 600
  Paper defaultPaper;   // the printer's default media and its margins
  bool toFile = false;  // the file printer
};

// The device-mode fields the printing code reads and writes. Numbers and
// flags are those of the Windows DEVMODE, so settings dialogs and stored
// settings keep their meaning.
enum : uint32_t {
  DM_ORIENTATION = 0x1, DM_PAPERSIZE = 0x2, DM_PAPERLENGTH = 0x4, DM_PAPERWIDTH = 0x8,
  DM_COPIES = 0x100, DM_DEFAULTSOURCE = 0x200, DM_PRINTQUALITY = 0x400, DM_COLOR = 0x800,
  DM_DUPLEX = 0x1000, DM_COLLATE = 0x8000,
};
enum : int16_t {
  DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2,
  DMPAPER_LETTER = 1, DMPAPER_A4 = 9, DMPAPER_USER = 256,
  DMDUP_SIMPLEX = 1, DMDUP_VERTICAL = 2, DMDUP_HORIZONTAL = 3,
  DMCOLOR_MONOCHROME = 1, DMCOLOR_COLOR = 2,
  DMRES_DRAFT = -1, DMRES_LOW = -2, DMRES_MEDIUM = -3, DMRES_HIGH = -4,
  DMCOLLATE_FALSE = 0, DMCOLLATE_TRUE = 1,
};
// Bin numbers are the printer's own: DMBIN_USER onwards, in media-source order.
constexpr int16_t DMBIN_USER = 256;

struct DeviceMode {
  uint32_t dmFields = 0;
  int16_t dmOrientation = DMORIENT_PORTRAIT;
  int16_t dmPaperSize = 0;      // 0: a CUPS paper without a number, named by `media`
  int16_t dmPaperLength = 0;    // DMPAPER_USER sizes, tenths of a millimetre
  int16_t dmPaperWidth = 0;
  int16_t dmCopies = 1;
  int16_t dmDefaultSource = 0;
  int16_t dmPrintQuality = 0;
  int16_t dmColor = DMCOLOR_COLOR;
  int16_t dmDuplex = DMDUP_SIMPLEX;
  int16_t dmCollate = DMCOLLATE_FALSE;
  std::string media;  // the CUPS media name of the paper
  // Bin number to media-source keyword, as read from the printer.
  std::vector<std::pair<int16_t, std::string>> sources;
};

// The dmPaperSize number of a CUPS media name: only the sizes the page
// engine uses have one (A4, Letter); 0 for the others.
int16_t PaperSizeNumber(const std::string& media);

// The CUPS job options a device mode asks for, in a fixed order; only the
// fields whose dmFields bit is set give an option. Pure: reads nothing else.
std::vector<std::pair<std::string, std::string>> CupsOptions(const DeviceMode& mode);

// The installed printers, the default one marked; empty without a CUPS
// server or destinations.
std::vector<PrinterInfo> Printers();
// The printer a job goes to when none is chosen: the one marked default,
// else the first of the list (CUPS may list printers without a default);
// empty only for an empty list.
std::u16string DefaultOf(const std::vector<PrinterInfo>& printers);
// DefaultOf(Printers()).
std::u16string DefaultPrinter();
// What the printer can do; none when it is not installed.
std::optional<PrinterCapabilities> PrinterCaps(const std::u16string& name);

// Selects a printer of Printers() by index (-1 is DefaultPrinter()) or by
// its exact name (case counts), reads it and makes a fresh process-wide
// device mode from its defaults. False, and nothing changes, when there is
// no such printer.
bool SelectPrinter(int index);
bool SelectPrinter(const std::u16string& name);
// The selected printer's name, or empty before a selection.
std::u16string SelectedPrinter();
// The capabilities read by the last selection; null before one.
const PrinterCapabilities* SelectedPrinterCaps();
// The process-wide device mode of the selected printer; null before a
// selection. Every settings object writes through this one instance; it is
// replaced by the next selection. User-interface thread only.
DeviceMode* PrinterDeviceMode();

// The paper a job on this printer uses with this device mode: the device
// mode's size when the printer knows it (or a user size), else the printer's
// default; exchanged width and length for landscape.
Paper JobPaper(const PrinterCapabilities& caps, const DeviceMode& mode);

}  // namespace print
