// The window's PDF documents: the preview of PDF sources, the output-file
// page's document and the operations document with its branch.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/dispatcher.h"
#include "app/log_form.h"
#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/output_naming.h"
#include "app/pdf_dates.h"
#include "app/pdf_operations.h"
#include "app/pdf_viewer.h"
#include "pdf/components/pdf_document.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"

namespace app {

namespace {

std::u16string Text(const QLineEdit* edit) { return edit->text().toStdU16String(); }

// The range of a page with "Process all pages" / "Process only pages:".
std::u16string RangeOf(const PageRangeControls& range) {
  return range.only->isChecked() ? NormalizePageRange(Text(range.text)) : std::u16string();
}

}  // namespace

void TForm2::BuildPdfDocuments() {
  gtPDFDocument1_ = std::make_unique<pdf::TgtPDFDocument>();
  gtPDFDocument2_ = std::make_unique<pdf::TgtPDFDocument>();
  gtPDFDocument3_ = std::make_unique<pdf::TgtPDFDocument>();
  gtPDFDocument1_->OnPassword = [this](pdf::TgtCustomPDFDocument*, std::u16string& password, bool& go,
                                       int32_t tries) { go = gtPDFDocument1Password(password, tries); };
  gtPDFDocument2_->OnPassword = [this](pdf::TgtCustomPDFDocument*, std::u16string& password, bool& go,
                                       int32_t tries) { go = gtPDFDocument2Password(password, tries); };
  gtPDFDocument3_->OnPassword = [this](pdf::TgtCustomPDFDocument*, std::u16string& password, bool& go,
                                       int32_t tries) { go = gtPDFDocument3Password(password, tries); };
  gtPDFDocument2_->OnStatusMessage = [this](pdf::TgtCustomPDFDocument*, const std::u16string& message) {
    ShowOperationStatus(message);
  };
  gtPDFDocument2_->OnSaving = [this](pdf::TgtCustomPDFDocument*, std::u16string& name, bool&, bool&) {
    // The naming reads the window's overwrite choice and may ask: on the
    // window's thread, the worker waiting for the answer.
    dispatcher_->CallOnUiThread([this, &name] { gtPDFDocument2Saving(name); });
  };
  gtPDFDocument2_->OnOperationProgress = [this](pdf::TgtCustomPDFDocument*, pdf::TgtOperation, int32_t current,
                                                int32_t total) {
    ShowOperationStatus(rtl::IntToStr(current) + u" / " + rtl::IntToStr(total));
  };

  auto zoom = [this] { return static_cast<ZoomType>(std::clamp(zoomCombo_->currentIndex(), 0, 2)); };
  auto preview = std::make_unique<PdfPreview>(*gtPDFDocument1_, zoom);
  gtPDFViewer1_ = &preview->Viewer();
  sourcePreview_->Register({u".pdf"}, std::move(preview));

  gtPDFViewer2_ = new TgtPDFViewer(previewGroup_);
  gtPDFViewer2_->SetDocument(gtPDFDocument3_.get());
  auto* layout = static_cast<QVBoxLayout*>(previewGroup_->layout());
  layout->insertWidget(layout->indexOf(noFileLabel_) + 1, gtPDFViewer2_, 1);
  pdfPrintDocument_ = std::make_unique<PdfPrintDocument>(*gtPDFDocument3_, *gtPDFViewer2_, zoom);
  pdfPrintDocument_->SetPrinterNameShown([this](const std::u16string& name) { ShowPrinterName(name); });
  SetPrintDocument(pdfPrintDocument_.get());
  connect(gtPDFViewer2_, &TgtPDFViewer::PageChanged, this, [this] { Guarded([&] { gtPDFViewer2PageChange(); }); });
  InstallPrintBusyHook();
  connect(zoomCombo_, &QComboBox::currentIndexChanged, this, [this] { ApplyZoomType(); });

  operationsDocument_ = std::make_unique<OperationsPdfDocument>(*gtPDFDocument2_);
  dispatcher_->SetOperationsDocument(operationsDocument_.get());
  dispatcher_->SetBranch(BranchKind::PdfOperations, [this](int tag) -> std::unique_ptr<OperationBranch> {
    // The pages this build has no operation for keep the unavailable branch.
    savingForProtect_ = tag == TagProtect;
    if (!IsPdfOperationTag(tag)) return nullptr;
    return std::make_unique<PdfOperationsBranch>(*gtPDFDocument2_, PdfOperationPageOptions(tag), tempFileList_.get());
  });
  dispatcher_->SetBranch(BranchKind::Merge, [this](int) -> std::unique_ptr<OperationBranch> {
    return std::make_unique<MergeBranch>(*gtPDFDocument2_);
  });
}

void TForm2::ApplyZoomType() {
  const auto zoom = static_cast<ZoomType>(std::clamp(zoomCombo_->currentIndex(), 0, 2));
  gtPDFViewer1_->SetZoomType(zoom);
  gtPDFViewer2_->SetZoomType(zoom);
}

bool TForm2::gtPDFDocument1Password(std::u16string& password, int tries) {
  return AskPdfPassword(rtl::ExtractFileName(currentSourceFile_), password, tries);
}

bool TForm2::gtPDFDocument3Password(std::u16string& password, int tries) {
  return AskPdfPassword(rtl::ExtractFileName(loadingOutputFile_), password, tries);
}

void TForm2::ShowChosenFileMetadata() {
  pdf::TgtPDFInfo* info = gtPDFDocument3_->DocInfo();
  if (info == nullptr) return;
  const MetadataControls& c = operationPages_->metadata;
  c.title->setText(QString::fromStdU16String(info->Title()));
  c.author->setText(QString::fromStdU16String(info->Author()));
  c.subject->setText(QString::fromStdU16String(info->Subject()));
  c.keywords->setText(QString::fromStdU16String(info->Keywords()));
  c.creator->setText(QString::fromStdU16String(info->Creator()));
  // As stored, with the zone: the dates as read drop it.
  c.created->setText(TypedFromPdfDate(info->StoredCreationDate()));
  c.modified->setText(TypedFromPdfDate(info->StoredModDate()));
}

void TForm2::gtPDFDocument2Saving(std::u16string& name) {
  name = dispatcher_->ConfirmOutputName(rtl::ExtractFileName(name), false);
  if (savingForProtect_) tempFileList_->Add(name);
}

void TForm2::ShowOperationStatus(const std::u16string& text) {
  dispatcher_->PostToUiThread([this, text] {
    logForm_->SetStatus(u"  " + TranslateText(u"Operation in progress. Please wait...") + u" " + text,
                        QApplication::palette().color(QPalette::WindowText));
    SetStatusText(text);
  });
}

PdfOperationOptions TForm2::PdfOperationPageOptions(int tag) const {
  const OperationPages& p = *operationPages_;
  PdfOperationOptions o;
  o.tag = tag;
  o.units = unitsCombo_->currentIndex();
  switch (tag) {
    case TagRotatePages:
      o.range = RangeOf(p.rotatePages.range);
      o.angle = 90 * (1 + std::clamp(p.rotatePages.angle->currentIndex(), 0, 2));
      break;
    case TagCropPages:
      o.range = RangeOf(p.cropPages.range);
      o.cropX = p.cropPages.x->value();
      o.cropY = p.cropPages.y->value();
      o.cropWidth = p.cropPages.width->value();
      o.cropHeight = p.cropPages.height->value();
      break;
    case TagExtractPages:
      o.onlyPages = p.extractPages.range.only->isChecked();
      o.range = RangeOf(p.extractPages.range);
      o.mergeExtracted = p.extractPages.mergeIntoOne->isChecked();
      break;
    case TagRemovePages: o.range = NormalizePageRange(Text(p.removePages.pages)); break;
    case TagWatermark: {
      const WatermarkControls& c = p.watermark;
      o.range = NormalizePageRange(Text(c.pages));
      o.watermarkType = c.type->currentIndex() == 1 ? 1 : 0;
      o.watermarkText = c.text->text().trimmed().toStdU16String();
      o.watermarkFont = watermarkFont_;
      o.writingMode = c.writing->currentIndex() == 1 ? 1 : 0;
      o.position = c.position->currentIndex();
      o.markX = c.x->value();
      o.markY = c.y->value();
      o.markWidth = c.width->value();
      o.markHeight = c.height->value();
      break;
    }
    case TagEncrypt:
      o.ownerPassword = Text(p.encrypt.ownerPassword);
      o.userPassword = Text(p.encrypt.userPassword);
      for (int i = 0; i < p.encrypt.permissions->count() && i < 8; ++i) {
        o.permissions[static_cast<size_t>(i)] = p.encrypt.permissions->item(i)->checkState() == Qt::Checked;
      }
      break;
    case TagChangeMetadata:
      o.title = Text(p.metadata.title);
      o.author = Text(p.metadata.author);
      o.subject = Text(p.metadata.subject);
      o.keywords = Text(p.metadata.keywords);
      o.creator = Text(p.metadata.creator);
      // The button refused dates that cannot be read.
      o.creationDate = PdfDateFromTyped(p.metadata.created->text(), QLocale::system()).value_or(u"");
      o.modDate = PdfDateFromTyped(p.metadata.modified->text(), QLocale::system()).value_or(u"");
      break;
    case TagSign:
      o.pfxFile = Text(p.sign.pfxFile);
      o.pfxPassword = Text(p.sign.password);
      o.signerName = Text(p.sign.name);
      o.reason = Text(p.sign.reason);
      o.location = Text(p.sign.location);
      o.contact = Text(p.sign.contact);
      break;
    case TagPdfToImages: {
      const PdfToImagesControls& c = p.pdfToImages;
      o.range = RangeOf(c.range);
      o.imageFormat = c.format->currentIndex();
      o.imageQuality = c.quality->value();
      o.imageDepth = c.colorDepth->currentIndex();
      o.imageDpi = c.resolution->value();
      break;
    }
    case TagExtractContent: {
      const ExtractContentControls& c = p.extractContent;
      o.onlyPages = c.range.only->isChecked();
      o.range = RangeOf(c.range);
      o.extractText = c.text->isChecked();
      o.extractImages = c.images->isChecked();
      break;
    }
    case TagExtractImages:
      o.onlyPages = p.extractImages.only->isChecked();
      o.range = RangeOf(p.extractImages);
      break;
    case TagSplitPdf:
    case TagSplitMerge: {
      const SplitControls& c = tag == TagSplitPdf ? p.splitPdf : p.splitMerge;
      o.splitAtPoints = c.points->isChecked();
      o.splitParts = c.parts->value();
      o.splitPoints = Text(c.pointsText);
      break;
    }
    default: break;
  }
  return o;
}

}  // namespace app
