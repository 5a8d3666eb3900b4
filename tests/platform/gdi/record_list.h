#pragma once
// Enhanced metafiles as lists of records, for tests that look at what a
// recording holds.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/emf_records.h"

namespace gdi::testing {

struct Rec {
  uint32_t type;
  std::string bytes;
  uint32_t U32(size_t at) const {
    uint32_t v = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  float F32(size_t at) const {
    float f;
    const uint32_t v = U32(at);
    std::memcpy(&f, &v, 4);
    return f;
  }
};

inline std::vector<Rec> Records(std::string_view emf) {
  std::vector<Rec> out;
  EnumEnhMetaFile(emf, [&](const EmfRecord& r) {
    out.push_back({r.Type(), std::string(r.Bytes())});
    return true;
  });
  return out;
}

inline std::vector<uint32_t> TypesOf(const std::vector<Rec>& recs, const std::vector<uint32_t>& keep = {}) {
  std::vector<uint32_t> t;
  for (const Rec& r : recs)
    if (keep.empty() || std::find(keep.begin(), keep.end(), r.type) != keep.end()) t.push_back(r.type);
  return t;
}

}  // namespace gdi::testing
