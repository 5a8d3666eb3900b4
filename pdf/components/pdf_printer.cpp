// Printing a document component's pages through the shared print job.
#include "pdf/components/pdf_printer.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/print/print_job.h"

namespace pdf {

struct TgtPDFPrinter::JobState {};

void SetDefaultPrintDialogMaker(TgtPrintDialogMaker) {}
void SetPrintBusyHook(TgtPrintBusyHook) {}

TgtPDFPrinter::TgtPDFPrinter(rtl::Component* AOwner)
    : TgtPDFBaseComponent(AOwner),
      FPrinterCapabilities(std::make_unique<TgtPrinterCapabilities>()),
      FAdvancedPrinterSettings(std::make_unique<TgtAdvancedPrinterSettings>()) {}
TgtPDFPrinter::~TgtPDFPrinter() = default;

bool TgtPDFPrinter::Execute() { return true; }
void TgtPDFPrinter::PrintDoc() {}
void TgtPDFPrinter::PrintDoc(const graphics::Metafile*) {}
void TgtPDFPrinter::Print(int32_t) {}
std::unique_ptr<graphics::Metafile> TgtPDFPrinter::PrepareMetafile(const graphics::Metafile&) { return nullptr; }
std::unique_ptr<rtl::MemoryStream> TgtPDFPrinter::GetPageAsEMFPlusStream(int32_t) { return nullptr; }
std::unique_ptr<graphics::Metafile> TgtPDFPrinter::GetPageAsMetafile(int32_t, int32_t& Rotation) {
  Rotation = 0;
  return nullptr;
}
void TgtPDFPrinter::Reset() {}
rtl::StringList& TgtPDFPrinter::GetInstalledPrinters() {
  static rtl::StringList list;
  return list;
}
bool TgtPDFPrinter::SelectPrinterByIndex(int32_t) { return false; }
bool TgtPDFPrinter::SelectPrinterByName(const std::u16string&) { return false; }
void TgtPDFPrinter::UpdatePrinterCapabilities() {}
void TgtPDFPrinter::SetPDFDocument(TgtCustomPDFDocument* Value) { FPDFDocument = Value; }
void TgtPDFPrinter::SetPages(const std::u16string&) {}
void TgtPDFPrinter::SetRotationAngle(TgtRotationAngle Value) { FRotationAngle = Value; }
void TgtPDFPrinter::SetAdvancedPrinterSettings(std::unique_ptr<TgtAdvancedPrinterSettings> Value) {
  if (Value) FAdvancedPrinterSettings = std::move(Value);
}
void TgtPDFPrinter::Notification(rtl::Component* AComponent, bool Removing) {
  if (Removing && AComponent == FPDFDocument) FPDFDocument = nullptr;
}
void TgtPDFPrinter::BeginDoc() {}
void TgtPDFPrinter::EndDoc() {}
void TgtPDFPrinter::NewPage() {}
print::PrintJob* TgtPDFPrinter::Job() const { return nullptr; }
bool TgtPDFPrinter::Cancelled() const { return false; }

}  // namespace pdf
