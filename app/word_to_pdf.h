#pragma once
// Word to PDF for one file: ".doc", ".docx", ".txt" and an RTF extension in
// any letter case but exactly ".rtf" go through the document converter,
// whose readers and layout make the pages and whose PDF output writes the
// file. Exactly ".rtf" belongs to the rich-text road, which this branch
// does not take. Free of widgets, so the tools run it without the window.
#include <string>
#include <utility>

#include "app/operation_branch.h"

namespace app {

class WordToPdfBranch : public OperationBranch {
 public:
  // pageRange as NormalizePageRange gives it; empty for every page.
  explicit WordToPdfBranch(std::u16string pageRange) : pageRange_(std::move(pageRange)) {}
  bool Framed() const override { return true; }
  // Writes OutputFolder/<prefix><base name>.pdf. Every failure raises, so
  // the frame logs it in red and the file never counts as done: a reader's
  // error, a cancelled password request, a file no class reads. The
  // converter writes under a temporary name, so a failure leaves no file.
  bool ProcessFile(const std::u16string& file, RunContext& run) override;

  // Which road a source takes: true for the rich-text road (the extension
  // exactly ".rtf", as written).
  static bool TakesRichTextRoad(const std::u16string& file);

 private:
  std::u16string pageRange_;
};

}  // namespace app
