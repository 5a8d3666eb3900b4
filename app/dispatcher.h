#pragma once
// The run of an operation over the sources: busy state, process log, choice
// of inputs and branch, per-file frame, output naming, the optional
// Ghostscript pass and the report at the end.
//
// The start and the end of a run happen on the interface thread; the branch
// and the Ghostscript pass run on a worker while the window goes on painting
// and answering (disabled, so nothing else starts). The branch's engine and
// documents belong to the worker meanwhile. Log lines reach the log as they
// are written and questions are asked on the interface thread while the
// worker waits. The worker reads the window's settings (output folder,
// overwrite question, language) as it goes: nothing can change them while
// the window is disabled.
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/operation_branch.h"
#include "app/run_context.h"
#include "app/worker_run.h"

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

  // Runs the visible operation page over the sources it accepts and returns
  // when the run has ended; the window's events are processed meanwhile.
  // Refused while a run is in progress.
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

  // Runs fn on the interface thread and waits for it, from whichever thread.
  void CallOnUiThread(const std::function<void()>& fn) { worker_.Call(fn); }
  // Runs fn on the interface thread later, in the order of posting (after
  // the log lines posted before it).
  void PostToUiThread(std::function<void()> fn) { worker_.Post(std::move(fn)); }

 private:
  OperationPage* VisiblePage() const;
  // Fills inputs_; false when the run ends before it began.
  bool ChooseInputs(const OperationPage& page, size_t& sourceCount);
  void RunBranch(OperationBranch& branch);
  void OptimizeOutputs();
  // On the interface thread.
  void Append(const std::u16string& text, LogColor color, bool bold);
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
  std::atomic<bool> busy_ = false;
  std::atomic<bool> failed_ = false;
  std::u16string prefix_;
  std::u16string currentSourceFile_;
  std::vector<std::u16string> inputs_;
  WorkerRun worker_;
};

// The current time in the locale's long time format, without the zone.
std::u16string LongTimeText();

}  // namespace app
