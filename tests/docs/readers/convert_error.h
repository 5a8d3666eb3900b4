#pragma once
// A Word or RTF file converted to PDF in process, through the converter the
// program's Word road uses.
#include <filesystem>
#include <fstream>
#include <string>

#include "docs/framework/converter.h"
#include "docs/readers/document_classes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace readerstest {

// Writes the bytes as AFileName ("stem.ext") into a fresh folder and
// converts it there: the error's message, empty when a PDF came out, "no
// output" when nothing did.
inline std::string ConvertError(const std::string& AFileName, const std::string& ABytes) {
  namespace fs = std::filesystem;
  readers::RegisterDocumentClasses();
  const fs::path file(AFileName);
  const std::string stem = file.stem().string();
  const fs::path dir = testsupport::MakeTempDir(stem);
  std::ofstream(dir / file, std::ios::binary) << ABytes;
  try {
    framework::TgtDocumentConverter converter;
    converter.ConvertToFile(rtl::FromUtf8((dir / file).string()), u".pdf", rtl::FromUtf8(dir.string()),
                            rtl::FromUtf8(stem), u"", nullptr);
  } catch (const rtl::Exception& e) {
    return rtl::ToUtf8(e.Message());
  }
  const bool made = fs::exists(dir / (stem + ".pdf"));
  fs::remove_all(dir);
  return made ? "" : "no output";
}

}  // namespace readerstest
