#include "platform/graphics/tiff_library.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "platform/rtl/exceptions.h"

namespace graphics {

const TiffLibrary& Tiff() {
  static const TiffLibrary api = [] {
    void* lib = dlopen("libtiff.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) throw rtl::Exception("The TIFF library cannot be loaded: " + std::string(dlerror()));
    TiffLibrary api;
    const auto Load = [lib](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn) throw rtl::Exception("The TIFF library lacks " + std::string(name));
    };
#define QUIRELLE_TIFF_LOAD(name) Load(api.name, #name);
    QUIRELLE_TIFF_FUNCTIONS(QUIRELLE_TIFF_LOAD)
#undef QUIRELLE_TIFF_LOAD
    return api;
  }();
  return api;
}

}  // namespace graphics
