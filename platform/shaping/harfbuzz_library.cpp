#include "platform/shaping/harfbuzz_library.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "platform/rtl/exceptions.h"

namespace shaping {

const HarfBuzzLibrary& Hb() {
  static const HarfBuzzLibrary api = [] {
    void* lib = dlopen("libharfbuzz.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) throw rtl::Exception("The shaping library cannot be loaded: " + std::string(dlerror()));
    HarfBuzzLibrary api;
    const auto Load = [lib](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn) throw rtl::Exception("The shaping library lacks " + std::string(name));
    };
#define QUIRELLE_HB_LOAD(name) Load(api.name, #name);
    QUIRELLE_HB_FUNCTIONS(QUIRELLE_HB_LOAD)
#undef QUIRELLE_HB_LOAD
    return api;
  }();
  return api;
}

}  // namespace shaping
