#include "app/word_to_pdf.h"

#include "app/run_context.h"
#include "docs/framework/converter.h"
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
  // The readers would report a vanished source as a document without pages.
  if (!rtl::FileExists(file)) throw rtl::Exception(run.Translate(u"File does not exist. Skipping."));
  // One converter per file: a cancelled password request stays cancelled
  // for the converter's life.
  framework::TgtDocumentConverter converter;
  const framework::TgtOutputFileList written =
      converter.ConvertToFile(file, u".pdf", run.OutputFolder(), name, pageRange_, nullptr);
  if (!written) throw rtl::Exception(u"The password was not given; nothing was written.");
  if (written->Count() == 0) throw rtl::Exception(u"No document class reads this file; nothing was written.");
  return true;
}

}  // namespace app
