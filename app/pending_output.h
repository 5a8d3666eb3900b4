#pragma once
// The file a document is written to until it is complete: a hidden name
// beside the output, renamed to the output at the end, so that a run that
// fails (or is killed) never leaves a half-written PDF under the output's
// name, and an older file of that name stays whole until it is replaced.
#include <string>

namespace pdfwriter {
class TgtPDFEngine;
}

namespace app {

class PendingOutput {
 public:
  // Points the engine at the hidden name for folder + name.
  PendingOutput(pdfwriter::TgtPDFEngine& engine, const std::u16string& folder, const std::u16string& name);
  // Removes the hidden file when it was not committed.
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Whether the engine wrote anything under the hidden name.
  bool Written() const;
  // Gives the finished document its name.
  void Commit();
  // The name the document has once committed.
  const std::u16string& FinalName() const { return final_; }

 private:
  std::u16string final_;
  std::u16string written_;
};

}  // namespace app
