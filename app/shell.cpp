#include "app/shell.h"

#include "platform/system/process.h"

namespace app {

Shell::~Shell() = default;

bool SystemShell::Open(const std::u16string& target, const std::u16string& verb) {
  return sys::ShellOpen(target, verb);
}

}  // namespace app
