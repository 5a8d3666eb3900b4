#pragma once
// A print job: pages drawn through a GDI context and through cairo become a
// PDF document of the paper size that EndDoc sends to CUPS (or, for the file
// printer, writes as job-<n>.pdf into its folder).
//
// GDI drawing lands in a transparent layer over the printable area at the job
// resolution; PageCairo() gives the page's own vector context. Drawing order
// holds: whatever the layer holds is painted onto the page (and the layer
// cleared) before PageCairo() returns, and at NewPage and EndDoc.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printers.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace print {

class PrintJob {
 public:
  // printer: a name from Printers(), or empty for the selected (else the
  // default) printer. Raises PrintError "No printer is available" when there
  // is no such printer.
  PrintJob(const std::u16string& printer, const DeviceMode& mode, const std::u16string& title);
  ~PrintJob();  // an unfinished job is aborted
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Starts the document and its first page; the context stays the job's
  // (valid until EndDoc or Abort). Raises PrintError when the document cannot
  // be made; a second BeginDoc answers the same context.
  gdi::HDC BeginDoc();
  gdi::HDC DC() const { return dc_; }
  // The current page's cairo context in device pixels of the printable area
  // (origin at its corner, like the GDI context); valid until the next
  // NewPage, EndDoc or Abort. Null outside a document. Call it again before
  // each run of cairo drawing that follows GDI drawing.
  cairo_t* PageCairo();
  void NewPage();
  // Ends the document and sends it; false when it could not be written or
  // the printer refused or cancelled it (then Cancelled() is true).
  bool EndDoc();
  // Drops the document unsent.
  void Abort();
  bool Cancelled() const { return cancelled_; }
  bool Printing() const { return pdf_ != nullptr; }

  const std::u16string& Title() const { return title_; }
  const PageGeometry& Page() const { return geometry_; }
  int PageWidth() const { return geometry_.printableWidth; }
  int PageHeight() const { return geometry_.printableHeight; }
  // The file printer's output, once EndDoc wrote it.
  const std::string& OutputFile() const { return outputFile_; }

 private:
  void FlushLayer();
  void Release();
  bool Submit();

  PrinterCapabilities caps_;
  DeviceMode mode_;
  std::u16string title_;
  Paper paper_;
  PageGeometry geometry_;
  std::FILE* spool_ = nullptr;
  cairo_surface_t* pdf_ = nullptr;
  cairo_surface_t* layer_ = nullptr;
  cairo_t* pageCr_ = nullptr;
  gdi::HDC dc_ = nullptr;
  bool cancelled_ = false;
  std::string outputFile_;
};

}  // namespace print
