#pragma once
// Small helpers for reading the user's environment; used inside
// platform/system only.
#include <string>

namespace sys::detail {

// $HOME, or the password database's home folder when $HOME is unset; "" when
// neither is known.
std::string HomeFolder();

// The variable's value when it is an absolute path, else "" (the XDG rules
// ignore relative paths).
std::string AbsolutePathVariable(const char* name);

}  // namespace sys::detail
