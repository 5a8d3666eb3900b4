#pragma once
// Internal to the gdi library: one enhanced-metafile record at a time onto
// a context with pixels. Mapping, saved states and clip regions are handled
// by the caller, which knows the placement.
#include <cstdint>
#include <map>

#include "platform/gdi/gdi.h"

namespace gdi {

class EmfRecord;

class RasterPlayer {
 public:
  RasterPlayer() = default;
  RasterPlayer(const RasterPlayer&) = delete;
  RasterPlayer& operator=(const RasterPlayer&) = delete;
  // Objects the file left alive are deleted.
  ~RasterPlayer();
  void Play(HDC dc, const EmfRecord& r);

 private:
  void Keep(uint32_t index, HGDIOBJ object);
  HGDIOBJ Object(uint32_t index) const;
  std::map<uint32_t, HGDIOBJ> objects_;
};

}  // namespace gdi
