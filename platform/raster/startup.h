#pragma once
// Starting and stopping the drawing layer for a thread. Drawing works
// without a start; the pair exists so that a thread that is done drawing can
// let go of what the layer keeps for it (caches of glyphs, coverage and the
// like, each registered with AddThreadCache). Both calls are safe to repeat.
#include <cstdint>
#include <functional>

namespace raster {

using StartupToken = uintptr_t;

// A fresh token, never 0, on every call.
StartupToken Startup();
// Frees every cache the calling thread registered. Any token, 0 or one
// already stopped included, does the same.
void Shutdown(StartupToken token);

// `release` runs, once, at the next Shutdown on the calling thread; a cache
// registers again when it fills up afterwards.
void AddThreadCache(std::function<void()> release);

}  // namespace raster
