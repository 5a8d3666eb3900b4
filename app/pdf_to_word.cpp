#include "app/pdf_to_word.h"

#include <cctype>
#include <charconv>
#include <string_view>
#include <unistd.h>

#include "app/output_naming.h"
#include "app/run_context.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"
#include "platform/system/process.h"

namespace app {

namespace {

const char16_t kProgramFile[] = u"PDFToWordX";

// The whole output, blanks around it aside, read as one integer; else 0.
int ResultCode(const std::string& output) {
  std::string_view text(output);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

std::u16string Number(int value) { return rtl::FromUtf8(std::to_string(value)); }

}  // namespace

std::u16string PdfToWordProgram(const std::u16string& programFolder) {
  if (programFolder.empty()) return {};
  const std::u16string path = rtl::IncludeTrailingPathDelimiter(programFolder) + kProgramFile;
  if (!rtl::FileExists(path) || ::access(rtl::ToUtf8(path).c_str(), X_OK) != 0) return {};
  return path;
}

int PdfToWordServer::PdfToWord(const std::u16string& source, const std::u16string& password,
                               const std::u16string& pageRange, int& framesMode, int& noGraphics, int& reserved,
                               int& recognizeTables, const std::u16string& output) const {
  if (program_.empty()) return 0;
  sys::RunOptions options;
  // Never on the command line, where every user of the machine can read it.
  options.input = rtl::ToUtf8(password);
  options.captureOutput = true;
  options.timeLimit = timeLimit_;
  const sys::RunResult result = sys::RunHiddenAndWait(
      program_,
      {source, pageRange, Number(framesMode), Number(noGraphics), Number(reserved), Number(recognizeTables), output},
      pump_, options);
  if (!result.started || result.timedOut || result.exitCode != 0) return 0;
  return ResultCode(result.output);
}

std::u16string PdfToWordMessage(int result) {
  switch (result) {
    case 0: return u"Conversion was failed.";
    case -1: return u"Source pdf file does not exist.";
    case -2: return u"Need a PDF User (Open) Password.";
    case -3: return u"Output directory is invalid.";
    case -4: return u"Destination directory does not exist.";
    case -5: return u"Resource file CRC error.";
    case -6: return u"Page Ranges have error.";
    case -7: return u"Destination file specifies an existing read-only file.";
    case -10: return u"The DLL file has been modified.";
    default: return u"unknown";
  }
}

PdfToWordBranch::PdfToWordBranch(PdfToWordServer server, PdfToWordOptions options)
    : server_(std::move(server)), options_(std::move(options)) {
  // Read once for the whole run.
  framesMode_ = options_.exactFrames ? 1 : 0;
  noGraphics_ = options_.noGraphics ? 1 : 0;
  reserved_ = 0;
  recognizeTables_ = options_.recognizeTables ? 1 : 0;
}

bool PdfToWordBranch::ProcessFile(const std::u16string& file, RunContext& run) {
  const std::u16string range = options_.allPages ? std::u16string() : NormalizePageRange(options_.pageRange);
  const std::u16string password = options_.usePassword ? options_.password : std::u16string();
  const std::u16string base = rtl::ChangeFileExt(rtl::ExtractFileName(file), u"");
  const std::u16string output = rtl::IncludeTrailingPathDelimiter(run.OutputFolder()) +
                                run.ConfirmOutputName(run.Prefix() + base + u".doc", false);
  const int result = server_.PdfToWord(file, password, range, framesMode_, noGraphics_, reserved_,
                                       recognizeTables_, output);
  if (result == 1) return true;
  run.LogTimeStamp();
  std::u16string line = run.Translate(u"Error: %s");
  if (const size_t at = line.find(u"%s"); at != std::u16string::npos) {
    line.replace(at, 2, PdfToWordMessage(result));
  } else {
    line += u" " + PdfToWordMessage(result);
  }
  run.Fail(line + u"\r\n");
  return false;
}

}  // namespace app
