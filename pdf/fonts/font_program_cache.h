#pragma once
// What simple fonts read from an embedded program, kept once per document.
// Pages build their font objects again, so without it every page would
// inflate each program's start again for its built-in encoding. The text
// devices' glyph cache (one per document) carries it.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "pdf/core/object.h"

namespace pdf {

class TgtPDDocument;

class TgtFontProgramCache : public TgtObject {
 public:
  // A program's own encoding: for a Type 1 program the names its
  // cleartext's "dup CODE /NAME put" entries give, for a bare CFF program
  // those of its own (not the standard or expert) encoding; empty where
  // none, found when the program has such an encoding.
  struct BuiltInEncoding {
    bool found = false;
    std::array<std::string, 256> names;
  };

  // The document's cache, made on first use; nullptr without a document.
  static TgtFontProgramCache* Of(TgtPDDocument* Doc);

  // By the program's object number and whether it was read as CFF;
  // nullptr when not read yet.
  const BuiltInEncoding* FindBuiltInEncoding(int32_t ObjNum, bool Cff) const {
    auto it = builtInEncodings_.find({ObjNum, Cff});
    return it == builtInEncodings_.end() ? nullptr : &it->second;
  }
  // The entry added; it stays valid until the next Add or Adopt. The
  // oldest entry goes once kMaxEncodings are kept: each costs some 8 kB,
  // and a file joined from thousands of others holds as many programs, so
  // an unbounded cache would grow with every page read.
  const BuiltInEncoding& AddBuiltInEncoding(int32_t ObjNum, bool Cff, BuiltInEncoding Encoding) {
    const Key key{ObjNum, Cff};
    auto [at, added] = builtInEncodings_.insert_or_assign(key, std::move(Encoding));
    if (added) order_.push_back(key);
    Trim(key);
    return at->second;
  }
  // Takes over what another cache of the same document holds.
  void Adopt(TgtFontProgramCache& Other) {
    for (const Key& key : Other.order_)
      if (!builtInEncodings_.contains(key)) order_.push_back(key);
    builtInEncodings_.merge(Other.builtInEncodings_);
    Other.builtInEncodings_.clear();
    Other.order_.clear();
    Trim({-1, false});
  }
  static constexpr size_t kMaxEncodings = 256;
  size_t EncodingCount() const { return builtInEncodings_.size(); }

 private:
  using Key = std::pair<int32_t, bool>;
  // Drops the oldest entries (never Keep) down to the bound.
  void Trim(const Key& Keep) {
    while (builtInEncodings_.size() > kMaxEncodings && !order_.empty()) {
      const Key oldest = order_.front();
      order_.pop_front();
      if (oldest == Keep) {
        order_.push_back(oldest);
        continue;
      }
      builtInEncodings_.erase(oldest);
    }
  }

  std::map<Key, BuiltInEncoding> builtInEncodings_;
  std::deque<Key> order_;  // by age, the oldest first
};

}  // namespace pdf
