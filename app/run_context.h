#pragma once
// What a branch of a run sees of the run: the log, the output naming and the
// settings read at the start. Free of widgets, so branches run without them.
#include <string>

namespace app {

enum class LogColor { WindowText, Navy, Blue, Green, Red };

class RunContext {
 public:
  virtual ~RunContext();

  // Appends text at the end of the log (CR LF breaks the line).
  virtual void Log(const std::u16string& text, LogColor color = LogColor::WindowText, bool bold = false) = 0;
  // The current time and " - " in navy.
  virtual void LogTimeStamp() = 0;
  // A red line that marks the run as failed.
  virtual void Fail(const std::u16string& text) = 0;
  // The name an output is written under in OutputFolder(); record adds it
  // to the files of the final Ghostscript pass.
  virtual std::u16string ConfirmOutputName(const std::u16string& name, bool record) = 0;
  virtual const std::u16string& OutputFolder() const = 0;
  // The output file prefix chosen when the run started.
  virtual const std::u16string& Prefix() const = 0;
  virtual std::u16string Translate(const std::u16string& key) const = 0;
  // The PDF source being loaded, named by the password prompt.
  virtual void SetCurrentSourceFile(const std::u16string& file) = 0;
};

}  // namespace app
