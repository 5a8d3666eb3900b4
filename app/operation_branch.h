#pragma once
// The work of one kind of run, behind one interface. A branch takes its page
// options when it is made and reports through the run context.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {

class RunContext;

// The branches in the order the dispatcher tests for them.
enum class BranchKind { PdfToWord, Merge, HtmlToPdf, ExcelToPdf, WordToPdf, RudidoDoVud, PdfOperations };

class OperationBranch {
 public:
  virtual ~OperationBranch();
  // A framed branch gets each input through ProcessFile inside the
  // dispatcher's per-file frame; the others get all inputs through Run.
  virtual bool Framed() const = 0;
  // The frame's "Loading file" line names the full path, not the file name.
  virtual bool NamesFullPath() const { return false; }
  // The work for one input. Returns false when the branch has reported a
  // failure itself; an exception is reported by the frame.
  virtual bool ProcessFile(const std::u16string& file, RunContext& run);
  virtual void Run(const std::vector<std::u16string>& files, RunContext& run);
};

// Stands for a branch this build does not have: it raises, so a run on its
// page ends as failed instead of pretending to have produced something.
class UnavailableBranch : public OperationBranch {
 public:
  explicit UnavailableBranch(bool framed) : framed_(framed) {}
  bool Framed() const override { return framed_; }
  bool ProcessFile(const std::u16string& file, RunContext& run) override;
  void Run(const std::vector<std::u16string>& files, RunContext& run) override;

 private:
  bool framed_;
};

// The text a failure is reported with: an rtl::Exception's own message,
// "Out of memory" for std::bad_alloc, else what() read as UTF-8.
std::u16string ExceptionMessage(const std::exception& e);

// Makes the branch for the visible operation page (its tag).
using BranchFactory = std::function<std::unique_ptr<OperationBranch>(int tag)>;

// The PDF document the operations work on; reset at the end of a run.
class OperationsDocument {
 public:
  virtual ~OperationsDocument();
  virtual void Reset() = 0;
};

}  // namespace app
