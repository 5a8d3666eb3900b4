#include "app/word_to_pdf.h"

#include "app/prompts.h"
#include "app/run_context.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/paths.h"

namespace app {

bool WordToPdfBranch::TakesRichTextRoad(const std::u16string& file) {
  return rtl::ExtractFileExt(file) == u".rtf";
}

bool WordToPdfBranch::ProcessFile(const std::u16string& file, RunContext& run) {
  const std::u16string fileName = rtl::ExtractFileName(file);
  std::u16string name = run.ConfirmOutputName(run.Prefix() + rtl::ChangeFileExt(fileName, u"") + u".pdf", false);
  // The converter adds the extension itself.
  name = rtl::ChangeFileExt(name, u"");
  if (TakesRichTextRoad(file)) throw rtl::Exception(run.Translate(u"This operation is not available in this version."));
  // One converter per file: a cancelled password request stays cancelled
  // for the converter's life.
  framework::TgtDocumentConverter converter;
  const framework::TgtOutputFileList written =
      converter.ConvertToFile(file, u".pdf", run.OutputFolder(), name, pageRange_, nullptr);
  if (!written) throw rtl::Exception(u"The password was not given; nothing was written.");
  if (written->Count() == 0) throw rtl::Exception(u"No document class reads this file; nothing was written.");
  return true;
}

InputBoxPasswordPrompt::InputBoxPasswordPrompt(Prompts& prompts, std::u16string promptText)
    : prompts_(prompts), promptText_(std::move(promptText)), replaced_(framework::InstallPasswordPrompt(this)) {}

InputBoxPasswordPrompt::~InputBoxPasswordPrompt() { framework::InstallPasswordPrompt(replaced_); }

std::optional<std::u16string> InputBoxPasswordPrompt::Ask(const std::u16string& caption) {
  std::u16string value;
  if (!prompts_.InputBox(caption, promptText_, value)) return std::nullopt;
  return value;
}

}  // namespace app
