#pragma once
// Prints the pages of a document component on the selected printer of the
// print library, one shared print job at a time. Every page is drawn at the
// printer's resolution on one of three roads: the page's EMF+ recording
// played onto the job's context (the default), a GDI metafile drawn by the
// printer canvas (capabilities' UseGDI), or a 24-bit bitmap (roRasterize).
// The component makes the copies and their collation itself.
//
// Sizes: W x H is the page as displayed in 96-dpi pixels, DX and DY the
// job's resolution, PW x PH its printable area in device pixels; R rounds
// halves to even.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pdf/components/base_component.h"
#include "pdf/components/ex_pro_document.h"
#include "pdf/components/page_range.h"
#include "pdf/components/printer_settings.h"
#include "pdf/components/types.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"

namespace graphics {
class Bitmap;
class Metafile;
}  // namespace graphics
namespace print {
class PrintJob;
}

namespace pdf {

class TgtCustomPDFDocument;
class TgtPDFPrinter;

enum TgtPDFPageScaling : uint8_t { psNone, psFitPage };
enum TgtRenderingOption : uint8_t { roRasterize = 1 };
// A set of TgtRenderingOption bits.
using TgtRenderingOptions = uint8_t;

// The print dialog's options and ranges.
enum TPrintDialogOption : uint8_t {
  poPrintToFile = 1,
  poPageNums = 2,
  poSelection = 4,
  poWarning = 8,
  poHelp = 16,
  poDisablePrintToFile = 32,
};
// A set of TPrintDialogOption bits.
using TPrintDialogOptions = uint8_t;
enum TPrintRange : uint8_t { prAllPages, prSelection, prPageNums };

// The print dialog, which the user interface implements: shown by Execute
// with the printer's dialog fields (Copies, Collate, FromPage, ToPage,
// MinPage, MaxPage, Options, PrintRange), which it writes back when the
// user confirms. The printer chosen in it is used for the job only.
class TgtPrintDialog {
 public:
  virtual ~TgtPrintDialog() = default;
  // False when the user cancels.
  virtual bool Execute(TgtPDFPrinter& Printer) = 0;
};
using TgtPrintDialogMaker = std::function<std::unique_ptr<TgtPrintDialog>()>;
// Replaces the process's maker of the default print dialog; an empty one
// removes it.
void SetDefaultPrintDialogMaker(TgtPrintDialogMaker Maker);

// Marks the user interface busy while pages are printed: Begin gets the
// printed document component and answers whether it found a window owning
// it (then made busy: hourglass cursor, window disabled); End undoes that
// and is called only after a Begin that answered true, also when printing
// fails.
struct TgtPrintBusyHook {
  std::function<bool(TgtCustomPDFDocument* Document)> Begin;
  std::function<void()> End;
};
// Replaces the process's hook; an empty one removes it.
void SetPrintBusyHook(TgtPrintBusyHook Hook);

class TgtPDFPrinter : public TgtPDFBaseComponent {
 public:
  // Reads the selected printer (the default one when none is selected yet)
  // and answers the settings object's events from the capabilities.
  explicit TgtPDFPrinter(rtl::Component* AOwner = nullptr);
  ~TgtPDFPrinter() override;

  // ---- the dialog's fields --------------------------------------------------
  int32_t Copies = 0;
  bool Collate = true;
  int32_t FromPage = 0;
  int32_t ToPage = 0;
  int32_t MinPage = 0;
  int32_t MaxPage = 0;
  TPrintDialogOptions Options = poPageNums;
  TPrintRange PrintRange = prAllPages;
  // False while PrintDoc () runs; true once its pages were sent.
  bool Printed = false;

  // Shows the dialog (the one set by SetDialog, else the process's default
  // one); true, and nothing shown, when there is neither.
  virtual bool Execute();
  // Not owned; null returns to the default dialog.
  void SetDialog(TgtPrintDialog* Dialog) { FDialog = Dialog; }

  // ---- printing ---------------------------------------------------------------
  // The document's pages by PrintRange, Collate and Copies. Nothing happens
  // without a loaded document or when the dialog is cancelled. Raises
  // print::PrintError when there is no printer or the job cannot be made,
  // and EPDFException when the shared printer already has a job in
  // progress (no second job is started) or the document cannot render
  // pages. A job cancelled at its start prints nothing and is ended.
  virtual void PrintDoc();
  // The caller's picture on one sheet per copy, fitted by PrepareMetafile;
  // nothing for a null picture or a cancelled dialog. Needs a document
  // component (it draws the picture); Printed is not changed.
  virtual void PrintDoc(const graphics::Metafile* AMetafile);
  // Draws page LK onto the current sheet of the open job; nothing when no
  // job is open or the page's picture cannot be made.
  void Print(int32_t LK);
  // The caller's picture redrawn for the printer's page (scaled to fit, or
  // only reduced with psNone, turned with AutoRotate); null when cancelled
  // or without a job context or document.
  virtual std::unique_ptr<graphics::Metafile> PrepareMetafile(const graphics::Metafile& AMetafile);
  // The page's EMF+ recording sized for the printer; null when cancelled.
  virtual std::unique_ptr<rtl::MemoryStream> GetPageAsEMFPlusStream(int32_t PageNo);
  // The page as a GDI metafile sized for the printer, and its rotation
  // (0 or 270); null when cancelled.
  virtual std::unique_ptr<graphics::Metafile> GetPageAsMetafile(int32_t PageNo, int32_t& Rotation);
  // Resets the assigned, loaded document.
  void Reset();

  // ---- printers ---------------------------------------------------------------
  // The process's list of installed printers itself, read afresh.
  rtl::StringList& GetInstalledPrinters();
  // -1 is the system's default printer; false, and nothing changes, for an
  // index below -1 or past the list.
  bool SelectPrinterByIndex(int32_t APrinterIndex);
  // The exact name (case counts); false when there is none.
  bool SelectPrinterByName(const std::u16string& APrinterName);
  // Reads the selected printer into the capabilities.
  void UpdatePrinterCapabilities();
  const std::u16string& Device() const { return FDevice; }
  const std::u16string& Port() const { return FPort; }
  const std::u16string& Driver() const { return FDriver; }

  // ---- properties ---------------------------------------------------------------
  // Not owned. With a loaded document, MinPage := 1 and MaxPage := its
  // page count.
  TgtCustomPDFDocument* PDFDocument() const { return FPDFDocument; }
  void SetPDFDocument(TgtCustomPDFDocument* Value);
  // The pages for prSelection; an invalid text raises EInvalidPageError
  // ("Invalid page range (...)") and keeps the previous pages. Nothing
  // without a document.
  void SetPages(const std::u16string& Value);
  const TgtPageNumbers& PageList() const { return FPageList; }
  // Turns every page of the document; nothing without a document.
  TgtRotationAngle RotationAngle() const { return FRotationAngle; }
  void SetRotationAngle(TgtRotationAngle Value);
  // The settings object the component owns. A replacement is owned from
  // then on (the one it replaces is freed) and carries only the events its
  // maker gave it; null keeps the current one.
  TgtAdvancedPrinterSettings* AdvancedPrinterSettings() const { return FAdvancedPrinterSettings.get(); }
  void SetAdvancedPrinterSettings(std::unique_ptr<TgtAdvancedPrinterSettings> Value);
  TgtPrinterCapabilities& PrinterCapabilities() const { return *FPrinterCapabilities; }

  TgtPDFPageScaling Scaling() const { return FScaling; }
  void SetScaling(TgtPDFPageScaling Value) { FScaling = Value; }
  bool ShowSetupDialog() const { return FShowSetupDialog; }
  void SetShowSetupDialog(bool Value) { FShowSetupDialog = Value; }
  bool AutoRotate() const { return FAutoRotate; }
  void SetAutoRotate(bool Value) { FAutoRotate = Value; }
  bool IgnoreHardMargin() const { return FIgnoreHardMargin; }
  void SetIgnoreHardMargin(bool Value) { FIgnoreHardMargin = Value; }
  TgtRenderingOptions RenderingOptions() const { return FRenderingOptions; }
  void SetRenderingOptions(TgtRenderingOptions Value) { FRenderingOptions = Value; }
  bool Center() const { return FCenter; }
  void SetCenter(bool Value) { FCenter = Value; }
  const std::u16string& Title() const { return FTitle; }
  void SetTitle(const std::u16string& Value) { FTitle = Value; }
  // The program the job title names when neither Title nor the document's
  // own title gives one: "<ProductName> - <file>"; empty gives the file name
  // alone. The program sets its own name.
  const std::u16string& ProductName() const { return FProductName; }
  void SetProductName(const std::u16string& Value) { FProductName = Value; }
  TgtTextOutputPrecision TextOutputPrecision() const { return FTextOutputPrecision; }
  void SetTextOutputPrecision(TgtTextOutputPrecision Value) { FTextOutputPrecision = Value; }
  // Convenience for the capabilities' switch.
  bool UseGDI() const { return FPrinterCapabilities->UseGDI(); }
  void SetUseGDI(bool Value) { FPrinterCapabilities->SetUseGDI(Value); }

  // The position and size of the page last sized, in device pixels.
  int32_t PageLeft() const { return FLeft; }
  int32_t PageTop() const { return FTop; }
  int32_t PageWidth() const { return FRight; }
  int32_t PageHeight() const { return FBottom; }
  // The printing offset last queried, in device pixels.
  gdi::Point Margin() const { return FMargin; }

  // The assigned document going away: PDFDocument becomes null.
  void Notification(rtl::Component* AComponent, bool Removing);

 protected:
  // The shared job's operations; the job is open between BeginDoc and
  // EndDoc (or an abort).
  virtual void BeginDoc();
  virtual void EndDoc();
  void NewPage();
  // The shared job, null when none is open.
  print::PrintJob* Job() const;
  // The open job was cancelled (by the printer, or aborted).
  bool Cancelled() const;

 private:
  std::unique_ptr<graphics::Bitmap> GetPageAsBitmap(int32_t PageNo, double axDPI, double ayDPI, int32_t& Rotation);
  int32_t SizePage(int32_t PageNo);
  void CenterOnPaper();
  void QueryMargin();
  void RotateMetafile(graphics::Metafile& M);
  TgtExProPDFDocument* RenderingDocument() const;
  std::u16string JobTitle();
  void PrintPages(int32_t n);

  TgtTextOutputPrecision FTextOutputPrecision = tpDefault;
  TgtPDFPageScaling FScaling = psFitPage;
  TgtCustomPDFDocument* FPDFDocument = nullptr;
  std::unique_ptr<TgtPrinterCapabilities> FPrinterCapabilities;
  std::u16string FDevice, FPort, FDriver;
  std::unique_ptr<TgtAdvancedPrinterSettings> FAdvancedPrinterSettings;
  bool FAutoRotate = false;
  std::u16string FTitle;
  std::u16string FProductName;
  bool FShowSetupDialog = true;
  TgtRotationAngle FRotationAngle = ra0;
  gdi::Point FMargin{0, 0};
  int32_t FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
  bool FIgnoreHardMargin = true;
  TgtRenderingOptions FRenderingOptions = 0;
  TgtPageNumbers FPageList;
  bool FCenter = true;
  TgtPrintDialog* FDialog = nullptr;
  std::u16string FJobTitle;
};

}  // namespace pdf
