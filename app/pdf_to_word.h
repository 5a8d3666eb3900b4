#pragma once
// PDF to Word: each PDF is handed to the outside converter, an executable
// PDFToWordX in the program's folder, which writes the Word file and prints
// its result code.
#include <chrono>
#include <functional>
#include <string>

#include "app/operation_branch.h"

namespace app {

// The converter's path when it lies in programFolder and may be run; empty
// otherwise.
std::u16string PdfToWordProgram(const std::u16string& programFolder);

// The converter seen as a call. The helper gets the source, range, the four
// options and the output path as one argument each, and the password on its
// standard input; what it prints is the result.
class PdfToWordServer {
 public:
  // program empty: no converter, every call gives 0. pump (when set) runs
  // while the call waits.
  PdfToWordServer(std::u16string program, std::chrono::milliseconds timeLimit, std::function<void()> pump = {})
      : program_(std::move(program)), timeLimit_(timeLimit), pump_(std::move(pump)) {}

  // 1 when converted, a negative code for a known failure; 0 when the
  // converter is missing, cannot start, crashes, fails, runs out of time or
  // prints something other than an integer. The options are only read.
  int PdfToWord(const std::u16string& source, const std::u16string& password, const std::u16string& pageRange,
                int& framesMode, int& noGraphics, int& reserved, int& recognizeTables,
                const std::u16string& output) const;

 private:
  std::u16string program_;
  std::chrono::milliseconds timeLimit_;
  std::function<void()> pump_;
};

// The message of a result other than 1, as the converter's makers wrote it
// (not translated).
std::u16string PdfToWordMessage(int result);

struct PdfToWordOptions {
  bool allPages = true;
  std::u16string pageRange;  // as typed
  bool exactFrames = true;   // "Exact (frames)"; else "Text flow"
  bool noGraphics = false;
  bool recognizeTables = true;
  bool usePassword = false;
  std::u16string password;
};

class PdfToWordBranch : public OperationBranch {
 public:
  PdfToWordBranch(PdfToWordServer server, PdfToWordOptions options);
  bool Framed() const override { return true; }
  // Writes OutputFolder/<prefix><base name>.doc; a result other than 1 is
  // logged with its message and fails the run.
  bool ProcessFile(const std::u16string& file, RunContext& run) override;

 private:
  PdfToWordServer server_;
  PdfToWordOptions options_;
  int framesMode_ = 0;
  int noGraphics_ = 0;
  int reserved_ = 0;
  int recognizeTables_ = 0;
};

}  // namespace app
