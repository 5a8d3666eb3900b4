#include "platform/raster/startup.h"

#include <atomic>
#include <utility>
#include <vector>

namespace raster {

namespace {

std::atomic<StartupToken> nextToken{1};
thread_local std::vector<std::function<void()>> threadCaches;

}  // namespace

StartupToken Startup() { return nextToken.fetch_add(1); }

void Shutdown(StartupToken /*token*/) {
  // Taken out first: a release that registers again lands in a fresh list.
  std::vector<std::function<void()>> caches = std::exchange(threadCaches, {});
  for (auto& release : caches) release();
}

void AddThreadCache(std::function<void()> release) {
  if (release) threadCaches.push_back(std::move(release));
}

}  // namespace raster
