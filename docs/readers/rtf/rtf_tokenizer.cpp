#include "docs/readers/rtf/rtf_tokenizer.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/streams.h"

namespace readers {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Printable ASCII but the backslash and the braces.
bool IsTextChar(char c) { return c >= 0x20 && c <= 0x7E && c != '\\' && c != '{' && c != '}'; }

// Where a control word's name and parameter end, starting at the letter
// after its backslash: [name), [name end, parameter end).
struct WordExtent {
  size_t nameEnd;
  size_t paramEnd;
};

WordExtent ScanWord(const char* AData, size_t AFrom, size_t AEnd) {
  size_t i = AFrom;
  while (i < AEnd && IsLetter(AData[i])) ++i;
  const size_t nameEnd = i;
  if (i < AEnd && AData[i] == '-' && i + 1 < AEnd && IsDigit(AData[i + 1])) ++i;
  while (i < AEnd && IsDigit(AData[i])) ++i;
  return {nameEnd, i};
}

// The byte count "\binN" asks for; a count past the input is the rest of
// it, a negative one none.
size_t BinaryCount(std::string_view AParameter, size_t ARemaining) {
  if (AParameter.empty() || AParameter.front() == '-') return 0;
  uint64_t n = 0;
  for (char c : AParameter) {
    n = n * 10 + static_cast<uint64_t>(c - '0');
    if (n >= ARemaining) return ARemaining;
  }
  return static_cast<size_t>(n);
}

}  // namespace

// --- source -------------------------------------------------------------------------------

TgtRTFSource::TgtRTFSource(std::string ABytes) : FBytes(std::move(ABytes)) {
  if (static_cast<int64_t>(FBytes.size()) > kMaxRTFInput)
    throw ERTFError("The RTF document is larger than 512 MiB");
  // The same reading as the tokenizer's: escaped braces are text, "\binN"
  // data is skipped. The first character is the document's own brace,
  // which the stream tokenizer never examines.
  const char* d = FBytes.data();
  const size_t n = FBytes.size();
  std::vector<uint32_t> open;
  for (size_t i = 1; i < n;) {
    const char c = d[i];
    if (c == '\\') {
      if (i + 1 < n && IsLetter(d[i + 1])) {
        const WordExtent w = ScanWord(d, i + 1, n);
        size_t next = w.paramEnd;
        if (next < n && d[next] == ' ') ++next;
        if (std::string_view(d + i + 1, w.nameEnd - i - 1) == "bin")
          next += BinaryCount(std::string_view(d + w.nameEnd, w.paramEnd - w.nameEnd), n - next);
        i = next;
      } else {
        i += 2;
      }
      continue;
    }
    if (c == '{') {
      if (open.size() >= static_cast<size_t>(kMaxRTFNesting))
        throw ERTFError("The RTF document nests its groups deeper than 1000 levels");
      open.push_back(static_cast<uint32_t>(FOpens.size()));
      FOpens.push_back(static_cast<uint32_t>(i));
      FEnds.push_back(static_cast<uint32_t>(n));
    } else if (c == '}' && !open.empty()) {
      FEnds[open.back()] = static_cast<uint32_t>(i + 1);
      open.pop_back();
    }
    ++i;
  }
}

size_t TgtRTFSource::GroupEnd(size_t AOpen) const {
  auto it = std::lower_bound(FOpens.begin(), FOpens.end(), static_cast<uint32_t>(AOpen));
  if (it == FOpens.end() || *it != AOpen) return FBytes.size();
  return FEnds[static_cast<size_t>(it - FOpens.begin())];
}

// --- tokenizer ----------------------------------------------------------------------------

namespace {

std::string ReadRest(rtl::Stream& AStream) {
  const int64_t left = AStream.Size() - AStream.Position();
  if (left > kMaxRTFInput) throw ERTFError("The RTF document is larger than 512 MiB");
  std::string bytes(static_cast<size_t>(std::max<int64_t>(left, 0)), '\0');
  if (!bytes.empty()) AStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

}  // namespace

TgtRTFTokenizer::TgtRTFTokenizer(rtl::Stream& AStream)
    : TgtRTFTokenizer(std::make_shared<TgtRTFSource>(ReadRest(AStream)), 1, 0, false) {
  FEnd = FSource->Bytes().size();
  FCounter = std::min<size_t>(1, FEnd);
}

TgtRTFTokenizer::TgtRTFTokenizer(std::string_view AGroupString, bool)
    : TgtRTFTokenizer(std::make_shared<TgtRTFSource>(std::string(AGroupString)), 1, 0, true) {
  FEnd = FSource->Bytes().size();
  FCounter = std::min<size_t>(1, FEnd);
}

TgtRTFTokenizer::TgtRTFTokenizer(std::shared_ptr<const TgtRTFSource> ASource, size_t ABegin, size_t AEnd,
                                 bool AIsGroup)
    : FSource(std::move(ASource)), FData(FSource->Bytes().data()), FCounter(ABegin), FEnd(AEnd), FIsGroup(AIsGroup) {}

TgtRTFTokenizer TgtRTFTokenizer::GroupTokenizer(const TgtRTFElement& AGroup) const {
  const char* begin = AGroup.RTFString.data();
  const std::string& bytes = FSource->Bytes();
  if (AGroup.ReturnElementType != rtfetGroup || AGroup.RTFString.empty() || begin < bytes.data() ||
      begin + AGroup.RTFString.size() > bytes.data() + bytes.size())
    return TgtRTFTokenizer(AGroup.RTFString, true);
  const size_t offset = static_cast<size_t>(begin - bytes.data());
  return TgtRTFTokenizer(FSource, offset + 1, offset + AGroup.RTFString.size(), true);
}

TgtRTFElement TgtRTFTokenizer::Get() {
  TgtRTFElement e;
  if (FPendingBinary > 0) {
    e.ReturnElementType = rtfetHexData;
    e.RTFString = std::string_view(FData + FCounter, FPendingBinary);
    FCounter += FPendingBinary;
    FPendingBinary = 0;
    return e;
  }
  while (FCounter < FEnd) {
    const char c = FData[FCounter];
    if (c == '\\') {
      if (FCounter + 1 >= FEnd) {
        // A backslash that ends the input.
        e.RTFString = std::string_view(FData + FCounter, 1);
        FCounter = FEnd;
        return e;
      }
      const char next = FData[FCounter + 1];
      if (next == '\\' || next == '{' || next == '}') {
        ReadPlainText(e, FCounter + 1);
        return e;
      }
      ReadControlString(e, FCounter);
      return e;
    }
    if (c == '{') {
      const size_t end = std::min(FSource->GroupEnd(FCounter), FEnd);
      e.ReturnElementType = rtfetGroup;
      e.RTFString = std::string_view(FData + FCounter, end - FCounter);
      FCounter = end;
      return e;
    }
    if (IsTextChar(c)) {
      ReadPlainText(e, FCounter);
      return e;
    }
    if (c == '\t') {
      // A tab character stands for the tab control word.
      e.ReturnElementType = rtfetControlString;
      e.RTFString = std::string_view(FData + FCounter, 1);
      ++FCounter;
      return e;
    }
    // Carriage returns, line feeds, other control characters, closing
    // braces and bytes above 126 are no text.
    ++FCounter;
  }
  return e;
}

// From AFrom (an escaped character, or the first text character) while
// the characters are text.
void TgtRTFTokenizer::ReadPlainText(TgtRTFElement& AElement, size_t AFrom) {
  size_t i = AFrom + 1;
  while (i < FEnd && IsTextChar(FData[i])) ++i;
  AElement.ReturnElementType = rtfetText;
  AElement.RTFString = std::string_view(FData + AFrom, i - AFrom);
  FCounter = i;
}

void TgtRTFTokenizer::ReadControlString(TgtRTFElement& AElement, size_t ABackslash) {
  AElement.ReturnElementType = rtfetControlString;
  const size_t first = ABackslash + 1;
  if (!IsLetter(FData[first])) {
    // A control symbol keeps its symbol; "\'" takes its two digits.
    AElement.RTFString = std::string_view(FData + ABackslash, 2);
    FCounter = first + 1;
    if (FData[first] == '\'' && FCounter + 1 < FEnd && IsHexDigit(FData[FCounter]) &&
        IsHexDigit(FData[FCounter + 1])) {
      AElement.Arguement = std::string_view(FData + FCounter, 2);
      FCounter += 2;
    }
    return;
  }
  const WordExtent w = ScanWord(FData, first, FEnd);
  AElement.RTFString = std::string_view(FData + ABackslash, w.nameEnd - ABackslash);
  AElement.Arguement = std::string_view(FData + w.nameEnd, w.paramEnd - w.nameEnd);
  FCounter = w.paramEnd;
  // Only a blank delimits; any other character stays for what follows.
  if (FCounter < FEnd && FData[FCounter] == ' ') ++FCounter;
  if (AElement.RTFString == "\\bin") FPendingBinary = BinaryCount(AElement.Arguement, FEnd - FCounter);
}

std::string TgtRTFTokenizer::GetPicData(std::string_view AData) {
  std::string out(AData);
  out.append(TakePicData());
  return out;
}

std::string_view TgtRTFTokenizer::TakePicData() {
  const char* begin = FData + FCounter;
  const void* brace = FCounter < FEnd ? std::memchr(begin, '}', FEnd - FCounter) : nullptr;
  const size_t end = brace ? static_cast<size_t>(static_cast<const char*>(brace) - FData) : FEnd;
  const std::string_view data(begin, end - FCounter);
  FCounter = end;
  return data;
}

}  // namespace readers
