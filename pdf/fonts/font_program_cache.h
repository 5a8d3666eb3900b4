#pragma once
// What simple fonts read from an embedded program, kept once per document.
// Pages build their font objects again, so without it every page would
// inflate each program's start again for its built-in encoding. The text
// devices' glyph cache (one per document) carries it.
#include <array>
#include <cstdint>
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
  const BuiltInEncoding& AddBuiltInEncoding(int32_t ObjNum, bool Cff, BuiltInEncoding Encoding) {
    return builtInEncodings_.insert_or_assign({ObjNum, Cff}, std::move(Encoding)).first->second;
  }
  // Takes over what another cache of the same document holds.
  void Adopt(TgtFontProgramCache& Other) { builtInEncodings_.merge(Other.builtInEncodings_); }

 private:
  std::map<std::pair<int32_t, bool>, BuiltInEncoding> builtInEncodings_;
};

}  // namespace pdf
