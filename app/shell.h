#pragma once
// The desktop shell as the window uses it: open a folder, file or web page.
#include <string>

namespace app {

class Shell {
 public:
  virtual ~Shell();
  // verb is "open", "OPEN" or "explore"; false when nothing could be started.
  virtual bool Open(const std::u16string& target, const std::u16string& verb) = 0;
};

// Hands the target to the desktop's opener.
class SystemShell : public Shell {
 public:
  bool Open(const std::u16string& target, const std::u16string& verb) override;
};

}  // namespace app
