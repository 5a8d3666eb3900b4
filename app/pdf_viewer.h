#pragma once
// The PDF page viewer, and what the window shows PDF files with: the
// preview of a PDF source and the print document of the output-file page.
// Pages come from the document component's own renderer.
#include <QImage>
#include <QScrollArea>
#include <functional>
#include <string>

#include "app/main_window.h"
#include "app/source_preview.h"

class QLabel;

namespace graphics {
class Bitmap;
}
namespace pdf {
class TgtPDFDocument;
}

namespace app {

enum class ZoomType { PageWidth, WholePage, ActualSize };

class TgtPDFViewer : public QScrollArea {
  Q_OBJECT

 public:
  explicit TgtPDFViewer(QWidget* parent = nullptr);

  // The document is borrowed; nullptr shows nothing.
  void SetDocument(pdf::TgtPDFDocument* document) { document_ = document; }
  // An inactive viewer shows nothing; activating it shows the current page.
  void SetActive(bool active);
  bool Active() const { return active_; }
  void SetZoomType(ZoomType zoom);
  ZoomType Zoom() const { return zoom_; }
  int CurrentPage() const { return page_; }
  // Pages outside the document are refused.
  void SetCurrentPage(int page);
  // The picture shown and the resolution it was drawn at; a page that does
  // not render is white.
  const QImage& Image() const { return image_; }
  int Dpi() const { return dpi_; }
  // While held the viewer keeps its picture and leaves the document alone
  // (another thread is using it); releasing it draws what was missed.
  void SetHeld(bool held);

 signals:
  void PageChanged(int page);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Redraw();
  int DpiFor(double widthPoints, double heightPoints) const;

  pdf::TgtPDFDocument* document_ = nullptr;
  bool active_ = false;
  ZoomType zoom_ = ZoomType::PageWidth;
  int page_ = 1;
  int dpi_ = 96;
  bool held_ = false;
  bool missed_ = false;
  QImage image_;
  QLabel* label_ = nullptr;
};

// The preview of ".pdf" sources on the preview document. A password the
// user cancels gives up silently (rtl::Abort); a file that cannot be read
// raises the component's error.
class PdfPreview : public PreviewProvider {
 public:
  PdfPreview(pdf::TgtPDFDocument& document, std::function<ZoomType()> zoom);
  ~PdfPreview() override;
  QWidget* Widget() override { return viewer_; }
  void Load(const std::u16string& path, SourceInfo& info) override;
  TgtPDFViewer& Viewer() const { return *viewer_; }

 private:
  pdf::TgtPDFDocument& document_;
  std::function<ZoomType()> zoom_;
  TgtPDFViewer* viewer_;
};

// The output-file page's document and its viewer.
class PdfPrintDocument : public PrintDocument {
 public:
  PdfPrintDocument(pdf::TgtPDFDocument& document, TgtPDFViewer& viewer, std::function<ZoomType()> zoom)
      : document_(document), viewer_(viewer), zoom_(std::move(zoom)) {}
  bool Loaded() const override;
  void Load(const std::u16string& file) override;
  void Unload() override;
  // Hands the name of the printer a print goes to (empty when there is
  // none) to the function given.
  void ShowSelectedPrinter() override;
  void SetPrinterNameShown(std::function<void(const std::u16string&)> show) { showPrinter_ = std::move(show); }

 private:
  pdf::TgtPDFDocument& document_;
  TgtPDFViewer& viewer_;
  std::function<ZoomType()> zoom_;
  std::function<void(const std::u16string&)> showPrinter_;
};

}  // namespace app
