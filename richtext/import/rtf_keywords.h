#pragma once
// The reader's keyword table: what each known control word is and does.
#include <cstdint>
#include <string_view>

namespace richtext {

enum TRVRTFKeywordType { rtf_kwd_Char, rtf_kwd_WideChar, rtf_kwd_Dest, rtf_kwd_Prop, rtf_kwd_Spec };
enum TRVRTFKeywordAffect { rtf_af_None, rtf_af_CharProp, rtf_af_ParaProp, rtf_af_BothProp };

struct TRVRTFsymbol {
  const char* Keyword;
  int32_t DefValue;
  bool UseDef;
  TRVRTFKeywordType Kwd;
  int32_t Idx;
  TRVRTFKeywordAffect AffectTo;
};

// The entry of a keyword (case-sensitive), or nullptr. The table is sorted
// on the first call in the process.
const TRVRTFsymbol* FindKeyword(std::string_view keyword);
// Every entry in byte order of the keywords.
const TRVRTFsymbol* KeywordTable(int& count);

}  // namespace richtext
