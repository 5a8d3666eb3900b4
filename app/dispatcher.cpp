#include "app/dispatcher.h"

#include <QApplication>
#include <QColor>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTextCharFormat>
#include <QTime>
#include <filesystem>
#include <system_error>

#include "app/icons.h"
#include "app/log_form.h"
#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/output_naming.h"
#include "app/pause.h"
#include "app/prompts.h"
#include "app/shell.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"
#include "platform/system/folders.h"
#include "platform/system/process.h"

namespace app {

namespace {

const char16_t kOptimizedFolder[] = u"optimized_pdf_files_qr";

std::u16string Trim(const std::u16string& s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && s[begin] <= u' ') ++begin;
  while (end > begin && s[end - 1] <= u' ') --end;
  return s.substr(begin, end - begin);
}

// gs reads "%d" and the like in an output file name as the page number.
std::u16string EscapePercent(const std::u16string& path) {
  std::u16string result;
  for (char16_t c : path) {
    result += c;
    if (c == u'%') result += c;
  }
  return result;
}

}  // namespace

std::u16string LongTimeText() {
  // The zone ("t", "tt", "ttt", "tttt") is left out, with the blank before it.
  const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  QString withoutZone;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'\'') quoted = !quoted;
    if (!quoted && c == u't') continue;
    withoutZone += c;
  }
  return QLocale::system().toString(QTime::currentTime(), withoutZone.trimmed()).toStdU16String();
}

OperationDispatcher::OperationDispatcher(TForm2& window, TLogForm& log, Prompts& prompts, Shell& shell)
    : window_(window), log_(log), prompts_(prompts), shell_(shell) {}

// ---------------------------------------------------------------- choice

bool OperationDispatcher::Accepts(int tag, const std::u16string& ext) {
  switch (SourceIconIndex(ext)) {
    case 0: return tag != TagRudidoDoVud && tag != TagWordToPdf && tag != TagHtmlToPdf && tag != TagExcelToPdf;
    case 2: return tag == TagWordToPdf;
    case 3: return tag == TagExcelToPdf;
    case 4: return tag == TagHtmlToPdf;
    default: return tag == TagRudidoDoVud;
  }
}

BranchKind OperationDispatcher::KindOf(const OperationPage& page) const {
  switch (page.Tag()) {
    case TagPdfToWord: return BranchKind::PdfToWord;
    case TagMergePdf: return BranchKind::Merge;
    case TagSplitMerge:
      return window_.Operations().splitMerge.merge->isChecked() ? BranchKind::Merge : BranchKind::PdfOperations;
    case TagHtmlToPdf: return BranchKind::HtmlToPdf;
    case TagExcelToPdf: return BranchKind::ExcelToPdf;
    case TagWordToPdf: return BranchKind::WordToPdf;
    case TagRudidoDoVud: return BranchKind::RudidoDoVud;
    default: return BranchKind::PdfOperations;
  }
}

OperationPage* OperationDispatcher::VisiblePage() const {
  for (OperationPage* page : window_.Operations().All()) {
    if (!page->isHidden()) return page;
  }
  return nullptr;
}

bool OperationDispatcher::ChooseInputs(const OperationPage& page, size_t& sourceCount) {
  if (window_.OutputFilePageShown()) {
    const std::u16string& chosen = window_.ChosenOutputFile();
    if (chosen.empty() || !rtl::FileExists(chosen)) {
      prompts_.Message(PromptKind::Warning,
                       Translate(u"Choose PDF from the combo. It contains a list of processed files."));
      Restore();
      return false;
    }
    inputs_.push_back(chosen);
    sourceCount = 1;
    return true;
  }
  const std::vector<std::u16string> sources = window_.SourceFiles();
  sourceCount = sources.size();
  for (const std::u16string& source : sources) {
    if (Trim(source).empty()) continue;
    if (Accepts(page.Tag(), rtl::Lower(rtl::ExtractFileExt(source)))) inputs_.push_back(source);
  }
  if (!inputs_.empty()) return true;
  prompts_.ShowMessage(Translate(u"You did not added any files. Cannot start conversion."));
  Restore();
  window_.SelectNavigation(TForm2::NavSources);
  return false;
}

// ---------------------------------------------------------------- the run

void OperationDispatcher::Run() {
  if (busy_) return;
  OperationPage* page = VisiblePage();
  if (page == nullptr) return;  // no action button can be seen

  const QColor windowText = Color(LogColor::WindowText);
  log_.Clear();
  log_.CenterOn(&window_);
  log_.show();
  log_.SetCaption(Translate(u"Process Log"));
  log_.SetStatus(u"  " + Translate(u"Operation in progress. Please wait..."), windowText);
  log_.CloseButton()->setText(QString::fromStdU16String(Translate(u"Close")));
  log_.OpenButton()->setText(QString::fromStdU16String(Translate(u"Open")));

  prefix_ = window_.OutputFilePrefix();
  busy_ = true;
  window_.setEnabled(false);
  log_.SetButtonsEnabled(false);
  failed_ = false;
  inputs_.clear();
  currentSourceFile_.clear();

  try {
    Log(Translate(u"Starting the process.") + u"\r\n", LogColor::Blue);
    window_.OutputFileList()->Clear();
    size_t sourceCount = 0;
    if (!ChooseInputs(*page, sourceCount)) return;
    Log(Translate(u"Input files:") + u" " + rtl::IntToStr(static_cast<int64_t>(sourceCount)) + u"\r\n",
        LogColor::Blue);
    Log(Translate(u"Output directory:") + u" " + OutputFolder() + u"\r\n\r\n", LogColor::Blue);

    const BranchKind kind = KindOf(*page);
    std::unique_ptr<OperationBranch> branch;
    if (auto it = factories_.find(kind); it != factories_.end() && it->second) branch = it->second(page->Tag());
    if (!branch) {
      branch = std::make_unique<UnavailableBranch>(kind != BranchKind::Merge && kind != BranchKind::RudidoDoVud);
    }
    worker_.Run([&] {
      RunBranch(*branch);
      OptimizeOutputs();
    });
    FinishRun();
  } catch (...) {
    // Whatever broke the run, the window must not stay disabled.
    if (busy_) {
      if (document_ != nullptr) document_->Reset();
      Restore();
      log_.show();
    }
    inputs_.clear();
    throw;
  }
  inputs_.clear();
}

void OperationDispatcher::RunBranch(OperationBranch& branch) {
  const std::u16string cannotProcess = Translate(u"Error: cannot process.");
  if (!branch.Framed()) {
    // These branches have no handler of their own; their failure is
    // reported like that of a framed file, and the run ends normally.
    try {
      branch.Run(inputs_, *this);
    } catch (const rtl::Abort&) {
      throw;
    } catch (const std::exception& e) {
      Fail(cannotProcess + u" " + ExceptionMessage(e) + u"\r\n");
    }
    return;
  }
  for (const std::u16string& file : inputs_) {
    Log(u"\r\n");
    Pause(2000);
    LogTimeStamp();
    const std::u16string shown = branch.NamesFullPath() ? file : rtl::ExtractFileName(file);
    Log(window_.TranslateText(u"Loading file %s", shown) + u"\r\n");
    try {
      if (branch.ProcessFile(file, *this)) {
        Pause(2000);
        Log(u" " + Translate(u"Done.") + u"\r\n", LogColor::Green);
      }
    } catch (const rtl::Abort&) {
      throw;
    } catch (const std::exception& e) {
      Fail(cannotProcess + u" " + ExceptionMessage(e) + u"\r\n");
    }
  }
}

void OperationDispatcher::OptimizeOutputs() {
  rtl::StringList& outputs = *window_.OutputFileList();
  const std::u16string gs = sys::GhostscriptProgram(window_.ProgramFolder());
  if (gs.empty() || outputs.Count() == 0) return;
  const std::u16string folder = rtl::IncludeTrailingPathDelimiter(OutputFolder());
  const std::u16string optimized = folder + kOptimizedFolder;
  rtl::ForceDirectories(optimized);
  if (!rtl::DirectoryExists(optimized)) return;

  Log(u"\r\n");
  LogTimeStamp();
  Log(Translate(u"Final optimization of PDF files..."));
  std::vector<bool> written(static_cast<size_t>(outputs.Count()), false);
  for (int i = 0; i < outputs.Count(); ++i) {
    // One argument each: a file name must never be read as further options.
    const std::vector<std::u16string> arguments = {
        u"-sDEVICE=pdfwrite",
        u"-dCompatibilityLevel=1.4",
        u"-dNOPAUSE",
        u"-dQUIET",
        u"-dBATCH",
        u"-dAutoFilterColorImages=false",
        u"-dAutoFilterGrayImages=false",
        u"-dColorImageFilter=/FlateEncode",
        u"-dGrayImageFilter=/FlateEncode",
        u"-dColorConversionStrategy=/LeaveColorUnchanged",
        u"-dDownsampleMonoImages=false",
        u"-dDownsampleGrayImages=false",
        u"-dDownsampleColorImages=false",
        u"-sOutputFile=" + EscapePercent(optimized + u"/" + outputs[i]),
        folder + outputs[i],
    };
    const sys::RunResult result = window_.ShellExecute_AndWait(gs, arguments);
    written[static_cast<size_t>(i)] = result.started && result.exitCode == 0;
  }
  Pause(2000);
  for (int i = 0; i < outputs.Count(); ++i) {
    // A gs that failed may have left a truncated copy: only a clean, non-empty
    // result replaces the output. Renaming within the folder replaces it whole.
    if (!written[static_cast<size_t>(i)]) continue;
    namespace fs = std::filesystem;
    const fs::path copy = rtl::ToUtf8(optimized + u"/" + outputs[i]);
    std::error_code ec;
    if (!fs::is_regular_file(copy, ec) || fs::file_size(copy, ec) == 0 || ec) continue;
    fs::rename(copy, rtl::ToUtf8(folder + outputs[i]), ec);
  }
  Pause(2000);
  rtl::DeleteFolderTree(optimized);
}

void OperationDispatcher::FinishRun() {
  const QColor windowText = Color(LogColor::WindowText);
  if (failed_) {
    log_.SetStatus(u"  " + Translate(u"Process finished with errors.") + Translate(u"Check out the log."),
                   Color(LogColor::Red));
    Log(u"\r\n\r\n");
    LogTimeStamp();
    Log(Translate(u"Process finished with errors."), LogColor::Red, true);
  } else {
    Log(u"\r\n\r\n");
    LogTimeStamp();
    Log(Translate(u"Successfully complete."), LogColor::Green, true);
    log_.SetStatus(u"  " + Translate(u"Successfully complete."), windowText);
    if (window_.OpenOutputFolderAutomatically()) {
      // The log is still busy here, so it is hidden rather than asked to close.
      log_.hide();
      shell_.Open(OutputFolder(), u"OPEN");
    }
  }
  log_.LogEdit()->setCurrentCharFormat(QTextCharFormat());
  log_.LogEdit()->repaint();
  if (document_ != nullptr) document_->Reset();
  busy_ = false;
  window_.setEnabled(true);
  log_.SetButtonsEnabled(true);
  window_.UpdateStatusBar();
}

void OperationDispatcher::Restore() {
  busy_ = false;
  window_.setEnabled(true);
  log_.SetButtonsEnabled(true);
  log_.hide();
}

// ---------------------------------------------------------------- context

QColor OperationDispatcher::Color(LogColor color) const {
  switch (color) {
    case LogColor::Navy: return QColor(0x00, 0x00, 0x80);
    case LogColor::Blue: return QColor(0x00, 0x00, 0xFF);
    case LogColor::Green: return QColor(0x00, 0x80, 0x00);
    case LogColor::Red: return QColor(0xFF, 0x00, 0x00);
    case LogColor::WindowText: break;
  }
  return QApplication::palette().color(QPalette::WindowText);
}

void OperationDispatcher::Log(const std::u16string& text, LogColor color, bool bold) {
  worker_.Post([this, text, color, bold] { Append(text, color, bold); });
}

void OperationDispatcher::LogTimeStamp() {
  worker_.Post([this] { Append(LongTimeText() + u" - ", LogColor::Navy, false); });
}

void OperationDispatcher::Append(const std::u16string& text, LogColor color, bool bold) {
  log_.Append(text, Color(color), bold);
  log_.LogEdit()->viewport()->update();
}

void OperationDispatcher::Fail(const std::u16string& text) {
  failed_ = true;
  Log(text, LogColor::Red);
}

std::u16string OperationDispatcher::ConfirmOutputName(const std::u16string& name, bool record) {
  const std::u16string result = FreeOutputName(
      OutputFolder(), name, window_.OverwriteAsk(),
      [this](const std::u16string& question) { return prompts_.YesNo(PromptKind::Warning, question); },
      window_.OverwriteQuestionHead(), window_.OverwriteQuestionTail());
  if (record) window_.OutputFileList()->Add(result);
  return result;
}

const std::u16string& OperationDispatcher::OutputFolder() const { return window_.OutputFolder(); }

std::u16string OperationDispatcher::Translate(const std::u16string& key) const { return window_.TranslateText(key); }

}  // namespace app
