#pragma once
// The run of an operation over the sources: busy state, process log, choice
// of inputs and branch, per-file frame, output naming, the optional
// Ghostscript pass and the report at the end.
#include <map>
#include <string>
#include <vector>

#include "app/operation_branch.h"
#include "app/run_context.h"

class QColor;

namespace app {

class OperationPage;
class Prompts;
class Shell;
class TForm2;
class TLogForm;

class OperationDispatcher : public RunContext {
 public:
  // Everything is borrowed from the window that owns the dispatcher.
  OperationDispatcher(TForm2& window, TLogForm& log, Prompts& prompts, Shell& shell);

  // Runs the visible operation page over the sources it accepts. Refused
  // while a run is in progress.
  void Run();
  bool OperationBusy() const { return busy_; }

  // The branch of a kind; a kind without one runs an UnavailableBranch.
  void SetBranch(BranchKind kind, BranchFactory factory) { factories_[kind] = std::move(factory); }
  void SetOperationsDocument(OperationsDocument* document) { document_ = document; }
  const std::u16string& CurrentSourceFile() const { return currentSourceFile_; }

  // Which kind of branch runs a page; merge reads the Split/Merge choice.
  BranchKind KindOf(const OperationPage& page) const;
  // Whether a source with this lower-case extension is an input of a page.
  static bool Accepts(int tag, const std::u16string& lowerExtension);

  // RunContext.
  void Log(const std::u16string& text, LogColor color = LogColor::WindowText, bool bold = false) override;
  void LogTimeStamp() override;
  void Fail(const std::u16string& text) override;
  std::u16string ConfirmOutputName(const std::u16string& name, bool record) override;
  const std::u16string& OutputFolder() const override;
  const std::u16string& Prefix() const override { return prefix_; }
  std::u16string Translate(const std::u16string& key) const override;
  void SetCurrentSourceFile(const std::u16string& file) override { currentSourceFile_ = file; }

 private:
  OperationPage* VisiblePage() const;
  // Fills inputs_; false when the run ends before it began.
  bool ChooseInputs(const OperationPage& page, size_t& sourceCount);
  void RunBranch(OperationBranch& branch);
  void OptimizeOutputs();
  void FinishRun();
  // Back to idle without a report.
  void Restore();
  QColor Color(LogColor color) const;

  TForm2& window_;
  TLogForm& log_;
  Prompts& prompts_;
  Shell& shell_;
  std::map<BranchKind, BranchFactory> factories_;
  OperationsDocument* document_ = nullptr;
  bool busy_ = false;
  bool failed_ = false;
  std::u16string prefix_;
  std::u16string currentSourceFile_;
  std::vector<std::u16string> inputs_;
};

// The current time in the locale's long time format, without the zone.
std::u16string LongTimeText();

}  // namespace app
