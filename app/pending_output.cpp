#include "app/pending_output.h"

#include <filesystem>
#include <system_error>

#include "docengine/utils.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"

namespace app {

namespace {

std::filesystem::path PathOf(const std::u16string& name) { return std::filesystem::path(rtl::ToUtf8(name)); }

}  // namespace

PendingOutput::PendingOutput(pdfwriter::TgtPDFEngine& engine, const std::u16string& folder,
                             const std::u16string& name) {
  // The name the engine would write, which has its extension.
  engine.SetFileName(folder + name);
  final_ = engine.FileName() + u"." + engine.FileExtension();
  engine.SetFileName(folder + u"." + rtl::ExtractFileName(engine.FileName()) + u".partial");
  written_ = engine.FileName() + u"." + engine.FileExtension();
}

PendingOutput::~PendingOutput() {
  std::error_code ec;
  std::filesystem::remove(PathOf(written_), ec);
}

bool PendingOutput::Written() const {
  std::error_code ec;
  return std::filesystem::is_regular_file(PathOf(written_), ec);
}

void PendingOutput::Commit() {
  std::error_code ec;
  std::filesystem::rename(PathOf(written_), PathOf(final_), ec);
  if (ec) throw docengine::EFileCreateError();
}

}  // namespace app
