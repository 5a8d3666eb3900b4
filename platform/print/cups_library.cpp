#include "platform/print/cups_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <type_traits>

namespace print {

const CupsLibrary* FindCups() {
  static const CupsLibrary* const api = []() -> const CupsLibrary* {
    void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static CupsLibrary loaded;
    bool complete = true;
    const auto Load = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      complete = complete && fn;
    };
#define QUIRELLE_CUPS_LOAD(name) Load(loaded.name, #name);
    QUIRELLE_CUPS_FUNCTIONS(QUIRELLE_CUPS_LOAD)
#undef QUIRELLE_CUPS_LOAD
    return complete ? &loaded : nullptr;
  }();
  return api;
}

const CupsLibrary& Cups() {
  const CupsLibrary* api = FindCups();
  if (!api) std::abort();
  return *api;
}

}  // namespace print
