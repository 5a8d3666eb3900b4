#include "pdf/core/parser.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "pdf/core/base_doc.h"
#include "pdf/core/pd_stream.h"
#include "pdf/core/xref.h"
#include "pdf/filters/filter_manager.h"

namespace pdf {

namespace {

enum : uint8_t { kRegular = 0, kWhite = 1, kDelim = 2 };

struct CharClasses {
  uint8_t c[256] = {};
  constexpr CharClasses() {
    for (int b : {0, 9, 10, 12, 13, 32}) c[b] = kWhite;
    for (char b : {'%', '(', ')', '/', '<', '>', '[', ']', '{', '}'}) c[static_cast<uint8_t>(b)] = kDelim;
  }
};
constexpr CharClasses kClasses;

inline bool IsRegular(int c) { return c >= 0 && kClasses.c[c] == kRegular; }

// IsCommand(text) without a virtual call: the parser asks it of every token.
inline bool IsCmd(const TgtPDBaseObject* o, std::string_view text) {
  return o->GetType() == otCommand && static_cast<const TgtPDCommand*>(o)->Value() == text;
}
inline bool IsCmd(const TgtPDObjectPtr& o, std::string_view text) { return IsCmd(o.get(), text); }
inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---- lexer ----------------------------------------------------------------

TgtPDLexer::TgtPDLexer(TgtStream* AStream, bool Owned)
    : FStream(AStream), FFile(dynamic_cast<TgtFileStream*>(AStream)), FOwned(Owned) {}

TgtPDLexer::~TgtPDLexer() {
  if (FOwned) TgtStreamRef drop(FStream);
}

void TgtPDLexer::SkiptoNextLine() {
  for (;;) {
    const int c = Get();
    if (c < 0 || c == '\n') return;
    if (c == '\r') {
      if (Look() == '\n') Get();
      return;
    }
  }
}

std::string_view TgtPDLexer::ReadRegular(int first) {
  size_t n = 0;
  if (first >= 0) FTokenBuf[n++] = static_cast<char>(first);
  if (FFile) {
    // In place while the window lasts; its end leaves the rest to the loop
    // below.
    const uint8_t* p = FFile->WindowBegin();
    const uint8_t* const end = FFile->WindowEnd();
    const uint8_t* const from = p;
    while (p < end && kClasses.c[*p] == kRegular) {
      if (n == 127) {
        ++p;  // the 128th byte ends the token and is lost
        FFile->Skip(static_cast<int32_t>(p - from));
        return std::string_view(FTokenBuf, n);
      }
      FTokenBuf[n++] = static_cast<char>(*p++);
    }
    FFile->Skip(static_cast<int32_t>(p - from));
    if (p < end) return std::string_view(FTokenBuf, n);
  }
  while (IsRegular(Look())) {
    const int c = Get();
    if (n == 127) break;  // the 128th byte ends the token and is lost
    FTokenBuf[n++] = static_cast<char>(c);
  }
  return std::string_view(FTokenBuf, n);
}

int TgtPDLexer::SkipBlanks() {
  if (FFile) {
    // White space in place while the window lasts; a comment or the
    // window's end leaves the rest to the loop below.
    const uint8_t* p = FFile->WindowBegin();
    const uint8_t* const end = FFile->WindowEnd();
    const uint8_t* const from = p;
    while (p < end && kClasses.c[*p] == kWhite) ++p;
    if (p < end && *p != '%') {
      FFile->Skip(static_cast<int32_t>(p - from) + 1);
      return *p;
    }
    FFile->Skip(static_cast<int32_t>(p - from));
  }
  for (;;) {
    int c = Get();
    if (c == '%') {
      do c = Get();
      while (c >= 0 && c != '\r' && c != '\n');
    }
    if (c < 0 || kClasses.c[c] != kWhite) return c;
  }
}

TgtPDObjectPtr* TgtPDLexer::SpareFor(TgtPDObjTypes Kind) {
  switch (Kind) {
    case otName: return &FSpareName;
    case otInteger: return &FSpareInteger;
    case otCommand: return &FSpareCommand;
    default: return nullptr;
  }
}

bool TgtPDLexer::Reuse(TgtPDObjectPtr& Slot, TgtPDObjTypes Kind) {
  if (Slot && Slot->GetType() == Kind) return true;
  if (Slot)
    if (TgtPDObjectPtr* home = SpareFor(Slot->GetType()); home && !*home) *home = std::move(Slot);
  TgtPDObjectPtr* spare = SpareFor(Kind);
  if (!spare || !*spare) return false;
  Slot = std::move(*spare);
  return true;
}

void TgtPDLexer::PutCommand(TgtPDObjectPtr& Slot, std::string_view Text) {
  if (Reuse(Slot, otCommand))
    static_cast<TgtPDCommand*>(Slot.get())->SetValue(Text);
  else
    Slot = std::make_unique<TgtPDCommand>(Text);
}

void TgtPDLexer::PutInteger(TgtPDObjectPtr& Slot, int32_t Value) {
  if (Reuse(Slot, otInteger))
    static_cast<TgtPDInteger*>(Slot.get())->SetValue(Value);
  else
    Slot = std::make_unique<TgtPDInteger>(Value);
}

void TgtPDLexer::PutName(TgtPDObjectPtr& Slot, std::string_view Text) {
  // A name with escapes is decoded by the constructor.
  if (Text.find('#') == std::string_view::npos && Reuse(Slot, otName))
    static_cast<TgtPDName*>(Slot.get())->SetName(Text);
  else
    Slot = std::make_unique<TgtPDName>(Text);
}

TgtPDObjectPtr TgtPDLexer::GetObject() {
  TgtPDObjectPtr token;
  GetObject(token);
  return token;
}

void TgtPDLexer::GetObject(TgtPDObjectPtr& Slot) {
  const int c = SkipBlanks();
  if (c < 0) {
    if (!Slot || !Slot->IsEOF()) Slot = std::make_unique<TgtPDEOF>();
    return;
  }
  FOffset = static_cast<uint32_t>(FFile ? FFile->GetPosition() : FStream->GetPosition());
  switch (c) {
    case '(':
      Slot = ReadLiteralString();
      return;
    case '/':
      PutName(Slot, ReadRegular(-1));
      return;
    case '<':
      if (Look() == '<') {
        Get();
        PutCommand(Slot, "<<");
      } else {
        Slot = ReadHexString();
      }
      return;
    case '>':
      if (Look() == '>') {
        Get();
        PutCommand(Slot, ">>");
      } else {
        Slot = std::make_unique<TgtPDError>();
      }
      return;
    case '[':
      PutCommand(Slot, "[");
      return;
    case ']':
      PutCommand(Slot, "]");
      return;
    case '{':
    case '}':
      Slot = std::make_unique<TgtPDError>();
      return;
    default:
      break;
  }
  if (c == '-' || c == '.' || IsDigit(c)) {
    ReadNumber(c, Slot);
    return;
  }
  const std::string_view word = ReadRegular(c);
  if (word == "true")
    Slot = std::make_unique<TgtPDBoolean>(true);
  else if (word == "false")
    Slot = std::make_unique<TgtPDBoolean>(false);
  else if (word == "null")
    Slot = std::make_unique<TgtPDNull>();
  else
    PutCommand(Slot, word);
}

void TgtPDLexer::ReadNumber(int first, TgtPDObjectPtr& Slot) {
  // Unsigned accumulation: long digit runs wrap instead of overflowing.
  bool negative = false;
  uint64_t value = 0;
  if (first == '-')
    negative = true;
  else if (first != '.')
    value = static_cast<uint64_t>(first - '0');
  if (first != '.') {
    if (FFile) {
      const uint8_t* p = FFile->WindowBegin();
      const uint8_t* const end = FFile->WindowEnd();
      const uint8_t* const from = p;
      while (p < end && IsDigit(*p)) value = value * 10 + static_cast<uint64_t>(*p++ - '0');
      FFile->Skip(static_cast<int32_t>(p - from));
    }
    while (IsDigit(Look())) value = value * 10 + static_cast<uint64_t>(Get() - '0');
    if (Look() != '.') {
      uint64_t v = negative ? 0 - value : value;
      if (v == 4294967295u) v = 0;
      PutInteger(Slot, static_cast<int32_t>(static_cast<uint32_t>(v)));
      return;
    }
    Get();
  } else {
    negative = false;
  }
  double r = static_cast<int32_t>(static_cast<uint32_t>(value));
  double scale = 0.1;
  for (int c = Look(); IsDigit(c) || c == '-'; c = Look()) {
    Get();
    if (c == '-') continue;
    r += (c - '0') * scale;
    scale *= 0.1;
  }
  Slot = std::make_unique<TgtPDReal>(negative ? -r : r);
}

TgtPDObjectPtr TgtPDLexer::ReadLiteralString() {
  std::string out;
  int depth = 1;
  for (;;) {
    int c = Get();
    if (c < 0) break;
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) break;
    } else if (c == '\\') {
      c = Get();
      if (c < 0) break;
      switch (c) {
        case 'n': c = 10; break;
        case 'r': c = 13; break;
        case 't': c = 9; break;
        case 'b': c = 8; break;
        case 'f': c = 12; break;
        case '\n':
          continue;
        case '\r':
          if (Look() == '\n') Get();
          continue;
        default:
          if (c >= '0' && c <= '7') {
            int v = c - '0';
            for (int i = 0; i < 2; ++i) {
              const int d = Look();
              if (d < '0' || d > '7') break;
              Get();
              v = v * 8 + (d - '0');
            }
            c = v & 0xFF;
          }
          break;
      }
    }
    out += static_cast<char>(c);
  }
  return std::make_unique<TgtPDString>(out, false);
}

TgtPDObjectPtr TgtPDLexer::ReadHexString() {
  std::string out;
  for (int c = Get(); c >= 0 && c != '>'; c = Get())
    if (kClasses.c[c] != kWhite) out += static_cast<char>(c);
  return std::make_unique<TgtPDString>(out, true);
}

// ---- parser ---------------------------------------------------------------

TgtPDParser::TgtPDParser(TgtPDXRef* AXRef, TgtPDLexer* ALexer, bool AAllowStreams)
    : FXRef(AXRef), FLexer(ALexer), FAllowStreams(AAllowStreams) {
  // Room for the entries of a typical object at once: a parser often reads
  // one object only.
  FValues.reserve(16);
  FEntries.reserve(16);
  FLexer->GetStream()->Reset();
  Refill();
}

TgtPDParser::~TgtPDParser() { delete FLexer; }

void TgtPDParser::Restart() {
  FLexer->GetStream()->Reset();
  FSearchFrom = FSearchHit = -1;
  Refill();
}

TgtPDBaseDoc* TgtPDParser::Doc() const { return FXRef ? FXRef->GetParentDoc() : nullptr; }

void TgtPDParser::Refill() {
  FLexer->GetObject(FBufObject1);
  FOffset2 = FLexer->GetCurrentObjOffset();
  FLexer->GetObject(FBufObject2);
  FOffset3 = FLexer->GetCurrentObjOffset();
  FInlineImage = 0;
}

void TgtPDParser::Shift() {
  if (FInlineImage > 0) {
    FInlineImage = FInlineImage == 1 ? 2 : 0;
  } else if (IsCmd(FBufObject2, "ID")) {
    FLexer->SkipChar();  // the white space after the operator
    FInlineImage = 1;
  }
  FOffset1 = FOffset2;
  FOffset2 = FOffset3;
  // The token dropped (unless it was handed out) becomes the next one's
  // object.
  std::swap(FBufObject1, FBufObject2);
  // Inline image data follows: stand-ins until the caller has read it.
  if (FInlineImage > 0)
    FBufObject2 = std::make_unique<TgtPDNull>();
  else
    FLexer->GetObject(FBufObject2);
  FOffset3 = FLexer->GetCurrentObjOffset();
}

TgtPDObjectPtr TgtPDParser::GetObject(std::string_view AFileKey, int32_t AObjNum, int32_t AGenNum) {
  if (FInlineImage == 2) Refill();
  FObjectOffset = static_cast<int64_t>(FOffset2) - 1;
  // Whatever a read cut short by an exception left behind.
  FValues.clear();
  FEntries.clear();
  TgtPDObjectPtr o = GetObjectAt(0, AFileKey, AObjNum, AGenNum);
  // The strings of an encrypted file's object, decrypted with its key.
  if (!AFileKey.empty())
    if (TgtPDBaseDoc* doc = Doc(); doc && doc->GetIsEncrypted()) doc->DecryptStrings(*o, AObjNum, AGenNum);
  return o;
}

TgtPDObjectPtr TgtPDParser::GetObjectAt(int depth, std::string_view AFileKey, int32_t AObjNum, int32_t AGenNum) {
  if (FInlineImage == 2) Refill();
  TgtPDBaseObject* cur = FBufObject1.get();
  const bool isArray = IsCmd(cur, "[");
  const bool isDict = !isArray && IsCmd(cur, "<<");
  if ((isArray || isDict) && depth >= kMaxDepth) {
    Shift();
    return std::make_unique<TgtPDError>();
  }
  if (isArray) {
    Shift();
    const size_t first = FValues.size();
    while (!IsCmd(FBufObject1, "]") && !FBufObject1->IsEOF())
      FValues.push_back(GetObjectAt(depth + 1, AFileKey, AObjNum, AGenNum));
    Shift();
    auto array = std::make_unique<TgtPDArray>(Doc());
    TgtArray* store = array->Store();
    store->Reserve(static_cast<int32_t>(FValues.size() - first));
    for (size_t i = first; i < FValues.size(); ++i) store->Add(std::move(FValues[i]));
    FValues.resize(first);
    array->SetIsChanged(false);
    return array;
  }
  if (isDict) {
    Shift();
    const size_t first = FEntries.size();
    while (!IsCmd(FBufObject1, ">>") && !FBufObject1->IsEOF()) {
      if (!FBufObject1->IsName()) {
        Shift();
        continue;
      }
      // The key's slot is taken before the value is read: the containers
      // inside the value keep their entries after it.
      const size_t at = FEntries.size();
      FEntries.emplace_back(static_cast<TgtPDName*>(FBufObject1.get())->GetValue(), nullptr);
      Shift();
      if (FBufObject1->IsEOF() || FBufObject1->IsError()) {
        FEntries.pop_back();
        break;
      }
      TgtPDObjectPtr value = GetObjectAt(depth + 1, AFileKey, AObjNum, AGenNum);
      FEntries[at].second = std::move(value);
    }
    TgtDict entries(Doc());
    entries.Reserve(static_cast<int32_t>(FEntries.size() - first));
    for (size_t i = first; i < FEntries.size(); ++i) entries.Append(std::move(FEntries[i]));
    FEntries.resize(first);
    auto dict = std::make_unique<TgtPDDictionary>(std::move(entries));
    dict->SetIsChanged(false);
    if (FAllowStreams && IsCmd(FBufObject1, ">>") && IsCmd(FBufObject2, "stream")) {
      TgtPDObjectPtr s = ParseStream(dict, AObjNum, AGenNum);
      if (s) return s;
      return std::make_unique<TgtPDError>();
    }
    Shift();
    return dict;
  }
  if (cur->IsInteger() && FBufObject2->IsInteger()) {
    const int64_t v = static_cast<TgtPDInteger*>(cur)->GetValue();
    Shift();
    if (IsCmd(FBufObject2, "R")) {
      const int64_t g = static_cast<TgtPDInteger*>(FBufObject1.get())->GetValue();
      Shift();
      Shift();
      return std::make_unique<TgtPDIndirectRef>(static_cast<int32_t>(v), static_cast<int32_t>(g));
    }
    return std::make_unique<TgtPDInteger>(v);
  }
  // The token itself is the object: handed out, not copied.
  TgtPDObjectPtr result = std::move(FBufObject1);
  Shift();
  return result;
}

namespace {

// Offset of the first "endstream" at or after From in the platform stream,
// -1 when there is none. Reads block by block, keeping a word cut in two.
int64_t FindEndstream(rtl::Stream& s, int64_t From) {
  static constexpr std::string_view kWord = "endstream";
  constexpr int64_t kBlock = 1 << 16;
  std::string buf(static_cast<size_t>(kBlock + kWord.size()), '\0');
  size_t carried = 0;
  int64_t bufStart = From;
  s.SetPosition(From);
  for (;;) {
    const int64_t got = s.Read(buf.data() + carried, kBlock);
    if (got <= 0) return -1;
    const size_t len = carried + static_cast<size_t>(got);
    const size_t at = std::string_view(buf.data(), len).find(kWord);
    if (at != std::string_view::npos) return bufStart + static_cast<int64_t>(at);
    const size_t keep = std::min(len, kWord.size() - 1);
    std::memmove(buf.data(), buf.data() + len - keep, keep);
    bufStart += static_cast<int64_t>(len - keep);
    carried = keep;
  }
}

}  // namespace

TgtPDObjectPtr TgtPDParser::ParseStream(std::unique_ptr<TgtPDDictionary>& dict, int32_t AObjNum, int32_t AGenNum) {
  TgtStream* stream = FLexer->GetStream();
  if (!stream) return nullptr;
  FLexer->SkiptoNextLine();  // "stream" was read into the look-ahead
  const int64_t S = stream->GetPosition();
  const int64_t size = stream->GetSize();

  // A /Length that is not a non-negative integer within the file is wrong;
  // an indirect one resolves through the document.
  int64_t L = -1;
  bool known = false;
  {
    TgtPDObjectPtr len = dict->LookUpClone("Length");
    if (len->IsInteger()) {
      L = static_cast<TgtPDInteger*>(len.get())->GetValue();
      known = L >= 0 && S + L <= size;
    }
  }
  // Where the lexer goes on after the object; the data stream is made
  // before it gets there, since a memory stream's sub-stream moves it.
  int64_t resume = 0;
  bool ok = false;
  if (known) {
    FLexer->SetPosition(static_cast<uint32_t>(S + L));
    Refill();
    ok = IsCmd(FBufObject1, "endstream");
    resume = S + L;
  }
  if (!ok) {
    // Searching the bytes, not tokens: a "(" in binary data would swallow
    // the keyword. The last search's answer holds for any start between its
    // start and its hit, so a file of many broken streams is scanned once,
    // not once per stream.
    int64_t at = -1;
    if (FSearchFrom >= 0 && S >= FSearchFrom && (FSearchHit < 0 || FSearchHit >= S)) {
      at = FSearchHit;
    } else if (rtl::Stream* platform = stream->GetTStream()) {
      at = FindEndstream(*platform, S);
      FSearchFrom = S;
      FSearchHit = at;
    }
    if (at >= 0) {
      L = at + 9 - S - 10;
      resume = at + 9;
    } else {
      L = std::max<int64_t>(L, 0) + 5000;
      resume = size;
    }
  }
  L = std::clamp<int64_t>(L, 0, std::max<int64_t>(size - S, 0));

  std::unique_ptr<TgtPDStream> result;
  if (auto* base = dynamic_cast<TgtBaseStream*>(stream->GetBaseStream())) {
    TgtStream* data = base->MakeSubStream(S, L, true);
    if (TgtPDBaseDoc* doc = Doc(); doc && doc->GetIsEncrypted()) data = doc->DecryptingStream(data, *dict, AObjNum, AGenNum);
    result = TgtPDFilterManager::GetFilter(dict, data);
    if (!result) TgtStreamRef drop(data);
  }
  FLexer->SetPosition(static_cast<uint32_t>(resume));
  Refill();
  if (ok) Shift();  // past "endstream"
  return result;
}

}  // namespace pdf
