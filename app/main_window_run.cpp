// The window's side of a run: the action buttons, their field checks, the
// log window and the hidden program start.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>
#include <utility>

#include "app/dispatcher.h"
#include "app/excel_to_pdf.h"
#include "app/images_to_pdf.h"
#include "app/pdf_to_word.h"
#include "app/log_form.h"
#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/output_naming.h"
#include "app/password_prompt.h"
#include "app/pdf_dates.h"
#include "app/product_config.h"
#include "app/word_to_pdf.h"
#include "app/worker_run.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/paths.h"
#include "platform/system/process.h"

namespace app {

void TForm2::BuildRunMachinery() {
  logForm_ = std::make_unique<TLogForm>(
      shell_, [this] { return OperationBusy(); }, [this] { return outputFolder_; }, config_.ProductTitle);
  gtPDFEngine1_ = std::make_unique<pdfwriter::TgtPDFEngine>();
  gtPDFEngine1_->SetProducer(ProducerText(config_));
  dispatcher_ = std::make_unique<OperationDispatcher>(*this, *logForm_, prompts_, shell_);
  dispatcher_->SetBranch(BranchKind::RudidoDoVud, [this](int) {
    return std::make_unique<ImagesToPdfBranch>(*gtPDFEngine1_, ImagesToPdfPageOptions());
  });
  dispatcher_->SetBranch(BranchKind::PdfToWord, [this](int) {
    PdfToWordServer server(pdfToWordProgram_, pdfToWordTimeLimit_, [] {
      if (OnUiThread()) QCoreApplication::processEvents();
    });
    return std::make_unique<PdfToWordBranch>(std::move(server), PdfToWordPageOptions());
  });
  dispatcher_->SetBranch(BranchKind::ExcelToPdf, [this](int) {
    return std::make_unique<ExcelToPdfBranch>(programFolder_, ExcelToPdfPageOptions());
  });
  dispatcher_->SetBranch(BranchKind::WordToPdf, [this](int) {
    const PageRangeControls& c = operationPages_->wordToPdf;
    return std::make_unique<WordToPdfBranch>(c.all->isChecked() ? std::u16string()
                                                                : NormalizePageRange(c.text->text().toStdU16String()));
  });
  passwordPrompt_ = std::make_shared<InputBoxPasswordPrompt>(prompts_, TranslateText(u"Enter the password"));
  for (OperationPage* page : operationPages_->All()) {
    const int tag = page->Tag();
    connect(page, &OperationPage::RunRequested, this, [this, tag] { Guarded([&] { ActionButtonClick(tag); }); });
  }
}

ImagesToPdfOptions TForm2::ImagesToPdfPageOptions() const {
  const RudidoDoVudControls& c = operationPages_->rudidoDoVud;
  ImagesToPdfOptions options;
  options.colorDepth = c.colorDepth->currentIndex();
  options.quality = c.quality->value();
  options.pageLayout = c.pageLayout->currentIndex();
  options.slideshow = c.slideshow->isChecked();
  options.duration = c.duration->value();
  options.separateFiles = c.separateFiles->isChecked();
  return options;
}

ExcelToPdfOptions TForm2::ExcelToPdfPageOptions() const {
  const ExcelToPdfControls& c = operationPages_->excelToPdf;
  ExcelToPdfOptions options;
  options.allSheets = c.sheets.all->isChecked();
  options.sheetRange = c.sheets.text->text().toStdU16String();
  options.print.gridLines = c.gridLines->isChecked();
  options.print.overThenDown = c.overThenDown->isChecked();
  options.print.formulaText = c.formulaText->isChecked();
  options.print.landscape = c.landscape->isChecked();
  return options;
}

PdfToWordOptions TForm2::PdfToWordPageOptions() const {
  const PdfToWordControls& c = operationPages_->pdfToWord;
  PdfToWordOptions options;
  options.allPages = c.range.all->isChecked();
  options.pageRange = c.range.text->text().toStdU16String();
  options.exactFrames = c.mode->currentIndex() == 0;
  options.noGraphics = c.noGraphics->isChecked();
  options.recognizeTables = c.recognizeTables->isChecked();
  options.usePassword = c.password->isChecked();
  options.password = c.passwordText->text().toStdU16String();
  return options;
}

bool TForm2::OperationBusy() const { return dispatcher_ != nullptr && dispatcher_->OperationBusy(); }

void TForm2::btnConvertClick() { dispatcher_->Run(); }

void TForm2::ActionButtonClick(int tag) {
  OperationPages& pages = *operationPages_;
  auto refuse = [this](const std::u16string& key) { prompts_.ShowMessage(TranslateText(key)); };
  if (tag == TagSign) {
    const std::u16string pfx = pages.sign.pfxFile->text().toStdU16String();
    if (pfx.empty() || !rtl::FileExists(pfx)) {
      refuse(u"PFX File does not exist. Please choose PFX file.");
      return;
    }
  }
  if (tag == TagSplitMerge || tag == TagSplitPdf) {
    const SplitControls& split = tag == TagSplitMerge ? pages.splitMerge : pages.splitPdf;
    if (split.points->isChecked()) {
      const QString points = split.pointsText->text();
      bool valid = !points.trimmed().isEmpty();
      for (QChar c : points) {
        if (!c.isDigit() && c != u',' && c != u' ') valid = false;
      }
      if (!valid) {
        refuse(u"Invalid format: only numbers, comma characters and spaces are allowed.");
        return;
      }
    }
  }
  if (tag == TagEncrypt && pages.encrypt.ownerPassword->text().isEmpty() &&
      pages.encrypt.userPassword->text().isEmpty()) {
    // Without a password anyone may open the file and lift its restrictions.
    refuse(u"Please enter a user password or an owner password.");
    pages.encrypt.userPassword->setFocus();
    return;
  }
  if (tag == TagChangeMetadata) {
    for (auto [field, label] : {std::pair{pages.metadata.created, u"Creat. date"},
                                std::pair{pages.metadata.modified, u"Mod. date"}}) {
      if (PdfDateFromTyped(field->text(), QLocale::system()).has_value()) continue;
      prompts_.ShowMessage(TranslateText(u"The date in the field \"%s\" cannot be read. Type it as 2024-01-31 or "
                                         u"2024-01-31 13:45, or as your system writes short dates.",
                                         TranslateText(label)));
      field->setFocus();
      return;
    }
  }
  if (tag == TagWatermark && pages.watermark.text->text().trimmed().isEmpty()) {
    refuse(pages.watermark.type->currentIndex() == 0 ? u"Please enter the text for watermark."
                                                      : u"Please specify the image file.");
    pages.watermark.text->setFocus();
    return;
  }
  btnConvertClick();
}

sys::RunResult TForm2::ShellExecute_AndWait(const std::u16string& file, const std::vector<std::u16string>& arguments) {
  // On a run's worker there are no events to process; the window goes on by itself.
  sys::RunResult result = sys::RunHiddenAndWait(file, arguments, [] {
    if (OnUiThread()) QCoreApplication::processEvents();
  });
  if (!result.started) prompts_.Message(PromptKind::Error, result.error);
  return result;
}

bool TForm2::gtPDFDocument2Password(std::u16string& password, int tries) {
  return AskPdfPassword(rtl::ExtractFileName(dispatcher_->CurrentSourceFile()), password, tries);
}

bool TForm2::AskPdfPassword(const std::u16string& fileName, std::u16string& password, int tries) {
  if (tries > 0) prompts_.Message(PromptKind::Warning, TranslateText(u"The password is not correct."));
  const std::u16string prompt =
      TranslateText(u"The PDF file %s is encrypted. Please enter the password:", fileName);
  std::u16string value;
  if (!prompts_.PasswordBox(TranslateText(u"Enter the password"), prompt, value)) return false;
  password = value;
  return true;
}

}  // namespace app
