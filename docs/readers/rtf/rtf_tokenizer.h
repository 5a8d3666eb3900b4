#pragma once
// RTF text cut into a flat sequence of elements: control words with their
// parameter, whole groups, runs of plain text. A group is not descended
// into: its text comes back whole and the consumer reads it with a
// tokenizer of its own (GroupTokenizer). The tokenizer knows nothing of
// RTF meaning and converts no code page; the bytes are kept as they are,
// so "\binN" data reaches its reader intact.
//
// The whole input is held once. Every group's end is found up front by one
// pass with a stack, so handing a group back costs nothing however deep it
// nests, and reading a document is linear in its size. That pass also
// enforces the caps: input over 512 MiB, or groups nested deeper than
// 1,000, are refused with ERTFError.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docs/framework/errors.h"

namespace rtl {
class Stream;
}

namespace readers {

class ERTFError : public framework::ExgtException {
 public:
  using framework::ExgtException::ExgtException;
};

constexpr int64_t kMaxRTFInput = int64_t{512} << 20;
constexpr int32_t kMaxRTFNesting = 1000;

enum TgtRTFElementType : uint8_t { rtfetNull, rtfetControlString, rtfetGroup, rtfetText, rtfetHexData };

// One element. The texts are views into the tokenizer's input and stay
// valid as long as any tokenizer over that input lives.
struct TgtRTFElement {
  TgtRTFElementType ReturnElementType = rtfetNull;
  // A control word: the backslash and its letters ("\fs"); a control
  // symbol: the backslash and its symbol ("\~", "\'", "\*"); a tab
  // character on its own, as a control word of that name. A group: its
  // text from the opening brace to the matching closing one (to the end of
  // the input when it is never closed). Text: the characters. The data of
  // "\binN": the N bytes (rtfetHexData). Empty at the end of the input.
  std::string_view RTFString;
  // A control word's parameter as written: an optional "-" and digits
  // ("24", "-360"); empty when there is none. For "\'" the two hexadecimal
  // digits that follow it, empty when two do not follow.
  std::string_view Arguement;
};

// The input and where each of its groups ends; shared by the tokenizers
// over it.
class TgtRTFSource {
 public:
  // ERTFError past the caps.
  explicit TgtRTFSource(std::string ABytes);
  const std::string& Bytes() const { return FBytes; }
  // One past the closing brace of the group opening at AOpen (an offset of
  // a "{" that the pass met), or the input's size for a group never closed.
  size_t GroupEnd(size_t AOpen) const;

 private:
  std::string FBytes;
  std::vector<uint32_t> FOpens;
  std::vector<uint32_t> FEnds;
};

class TgtRTFTokenizer {
 public:
  // Over the rest of a stream, read from its position: the first character
  // (the document's opening brace) is skipped, never examined. ERTFError
  // past the caps; stream errors pass on.
  explicit TgtRTFTokenizer(rtl::Stream& AStream);
  // Over a group's text (which starts with its opening brace, skipped);
  // the text is copied. ABool is not used.
  TgtRTFTokenizer(std::string_view AGroupString, bool ABool);
  // Over a group element this tokenizer (or one over the same input) gave.
  TgtRTFTokenizer GroupTokenizer(const TgtRTFElement& AGroup) const;

  TgtRTFElement Get();
  // AData followed by the text from here up to, not including, the next
  // closing brace (or the end); the tokenizer then stands on that brace.
  std::string GetPicData(std::string_view AData);
  // The text from here up to, not including, the next closing brace (or
  // the end), as a view; the tokenizer then stands on that brace.
  std::string_view TakePicData();

  bool IsGroup() const { return FIsGroup; }

 private:
  TgtRTFTokenizer(std::shared_ptr<const TgtRTFSource> ASource, size_t ABegin, size_t AEnd, bool AIsGroup);
  void ReadPlainText(TgtRTFElement& AElement, size_t AFrom);
  void ReadControlString(TgtRTFElement& AElement, size_t ABackslash);

  std::shared_ptr<const TgtRTFSource> FSource;
  const char* FData = nullptr;
  size_t FCounter = 0;
  size_t FEnd = 0;
  bool FIsGroup = false;
  // Bytes of "\binN" still to hand back as data.
  size_t FPendingBinary = 0;
};

}  // namespace readers
