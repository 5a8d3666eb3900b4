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

// Bytes a name runs over without a second look: regular ones but '#', whose
// escapes need decoding.
struct PlainNameBytes {
  bool c[256] = {};
  constexpr PlainNameBytes() {
    for (int b = 0; b < 256; ++b) c[b] = kClasses.c[b] == kRegular && b != '#';
  }
};
constexpr PlainNameBytes kPlain;

inline bool IsRegular(int c) { return c >= 0 && kClasses.c[c] == kRegular; }

inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The digits after a number's point, from p, added to r ('-' among them
// passed over); where they end.
const uint8_t* AddFraction(const uint8_t* p, const uint8_t* end, double& r, double& scale) {
  for (; p < end && (IsDigit(*p) || *p == '-'); ++p) {
    if (*p == '-') continue;
    r += (*p - '0') * scale;
    scale *= 0.1;
  }
  return p;
}

// A name's escapes decoded in place: decoding never lengthens it.
void DecodeWord(TgtPDToken& Token) {
  const std::string decoded = DecodeName(Token.Word());
  Token.SetWord(decoded.data(), decoded.size());
}

}  // namespace

// ---- lexer ----------------------------------------------------------------

TgtPDLexer::TgtPDLexer(TgtStream* AStream, bool Owned)
    : FStream(AStream),
      FFile(dynamic_cast<TgtFileStream*>(AStream)),
      FMemory(dynamic_cast<TgtMemoryStream*>(AStream)),
      FWindowed(FFile || FMemory),
      FOwned(Owned) {}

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

bool TgtPDLexer::ReadRegular(int first, TgtPDToken& Token) {
  constexpr size_t kKept = TgtPDToken::kMaxWord;
  size_t n = 0;
  if (first >= 0) Token.word[n++] = static_cast<char>(first);
  const uint8_t* p;
  const uint8_t* end;
  if (Window(p, end)) {
    // In place while the window lasts; its end leaves the rest to the loop
    // below.
    const uint8_t* const from = p;
    bool cut = false;
    while (p < end && kClasses.c[*p] == kRegular) {
      if (n == kKept) {
        ++p;  // the byte after the kept ones ends the token and is lost
        cut = true;
        break;
      }
      Token.word[n++] = static_cast<char>(*p++);
    }
    Skip(static_cast<int32_t>(p - from));
    if (p < end || cut) {
      Token.size = static_cast<uint8_t>(n);
      return Token.Word().find('#') != std::string_view::npos;
    }
  }
  while (IsRegular(Look())) {
    const int c = Get();
    if (n == kKept) break;  // the byte after the kept ones ends the token and is lost
    Token.word[n++] = static_cast<char>(c);
  }
  Token.size = static_cast<uint8_t>(n);
  return Token.Word().find('#') != std::string_view::npos;
}

int TgtPDLexer::SkipBlanks() {
  const uint8_t* p;
  const uint8_t* end;
  if (Window(p, end)) {
    // White space in place while the window lasts; a comment or the
    // window's end leaves the rest to the loop below.
    const uint8_t* const from = p;
    while (p < end && kClasses.c[*p] == kWhite) ++p;
    if (p < end && *p != '%') {
      Skip(static_cast<int32_t>(p - from) + 1);
      return *p;
    }
    Skip(static_cast<int32_t>(p - from));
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

TgtPDObjectPtr TgtPDToken::MakeObject() const {
  switch (kind) {
    case otInteger: return std::make_unique<TgtPDInteger>(integer);
    case otReal: return std::make_unique<TgtPDReal>(real);
    case otName: {
      auto name = std::make_unique<TgtPDName>(std::string_view());
      name->SetName(Word());  // decoded already
      return name;
    }
    case otString: return std::make_unique<TgtPDString>(text, hex);
    case otCommand: return std::make_unique<TgtPDCommand>(Word());
    case otBoolean: return std::make_unique<TgtPDBoolean>(integer != 0);
    case otNull: return std::make_unique<TgtPDNull>();
    case otError: return std::make_unique<TgtPDError>();
    default: return std::make_unique<TgtPDEOF>();
  }
}

TgtPDObjectPtr TgtPDLexer::GetObject() {
  TgtPDToken token;
  Next(token);
  return token.MakeObject();
}

bool TgtPDLexer::NextInWindow(TgtPDToken& Token) {
  constexpr ptrdiff_t kKept = TgtPDToken::kMaxWord;
  const uint8_t* from = nullptr;
  const uint8_t* end = nullptr;
  int64_t at = 0;
  Window(from, end, &at);
  const uint8_t* p = from;
  while (p < end && kClasses.c[*p] == kWhite) ++p;
  const uint8_t* const start = p;
  if (p == end || *p == '%') {
    Skip(static_cast<int32_t>(p - from));
    return false;
  }
  // A run of regular bytes from p, at most Room of them kept: false when it
  // may go on past the window. Past a full run, a regular byte is lost.
  const auto run = [&p, end](ptrdiff_t Room, const uint8_t*& Last, bool& Escaped) {
    const uint8_t* const stop = end - p > Room ? p + Room : end;
    const uint8_t* q = p;
    while (q < stop && kPlain.c[*q]) ++q;
    Escaped = q < stop && *q == '#';
    if (Escaped)
      while (q < stop && kClasses.c[*q] == kRegular) ++q;
    if (q == end) return false;
    Last = q;
    if (q == p + Room && kClasses.c[*q] == kRegular) ++q;
    p = q;
    return true;
  };
  const auto bail = [&] {
    Skip(static_cast<int32_t>(start - from));
    return false;
  };
  const uint8_t c = *p++;
  const uint8_t* last = nullptr;
  bool escaped = false;
  if (c == '[' || c == ']') {
    Token.kind = otCommand;
    Token.size = 1;
    Token.word[0] = static_cast<char>(c);
  } else if (c == '<' || c == '>') {
    // A hex string, a lone '>' or the window's end go the long way.
    if (p == end || *p != c) return bail();
    ++p;
    Token.kind = otCommand;
    Token.size = 2;
    Token.word[0] = Token.word[1] = static_cast<char>(c);
  } else if (c == '/') {
    const uint8_t* const name = p;
    if (!run(kKept, last, escaped)) return bail();
    Token.kind = otName;
    const size_t n = static_cast<size_t>(last - name);
    if (n <= 16 && end - name >= 16) {
      // Most names are short: one fixed-size move instead of a call. The
      // bytes after the name are the window's own and are not kept.
      std::memcpy(Token.word, name, 16);
      Token.size = static_cast<uint8_t>(n);
    } else {
      Token.SetWord(name, n);
    }
    if (escaped) DecodeWord(Token);
  } else if (IsDigit(c) || c == '-' || c == '.') {
    // As ReadNumber reads it; digits up to the window's end go the long way.
    uint64_t value = IsDigit(c) ? static_cast<uint64_t>(c - '0') : 0;
    if (c != '.')
      while (p < end && IsDigit(*p)) value = value * 10 + static_cast<uint64_t>(*p++ - '0');
    if (p == end) return bail();
    if (c == '.' || *p == '.') {
      if (c != '.') ++p;
      double r = static_cast<int32_t>(static_cast<uint32_t>(value)), scale = 0.1;
      p = AddFraction(p, end, r, scale);
      if (p == end) return bail();
      Token.kind = otReal;
      Token.real = c == '-' ? -r : r;
    } else {
      uint64_t v = c == '-' ? 0 - value : value;
      if (v == 4294967295u) v = 0;
      Token.kind = otInteger;
      Token.integer = static_cast<int32_t>(static_cast<uint32_t>(v));
    }
  } else if (kClasses.c[c] == kRegular) {
    if (!run(kKept - 1, last, escaped)) return bail();
    Token.SetWord(start, static_cast<size_t>(last - start));
    ClassifyWord(Token);
  } else {
    return bail();
  }
  Skip(static_cast<int32_t>(p - from));
  FOffset = static_cast<uint32_t>(FFile ? FFile->GetPosition() - (p - start) + 1 : at + (start - from) + 1);
  return true;
}

void TgtPDLexer::ClassifyWord(TgtPDToken& Token) {
  Token.kind = otCommand;
  if (Token.Word() == "true" || Token.Word() == "false") {
    Token.kind = otBoolean;
    Token.integer = Token.word[0] == 't';
  } else if (Token.Word() == "null") {
    Token.kind = otNull;
  }
}

void TgtPDLexer::NextByBytes(TgtPDToken& Token) {
  const int c = SkipBlanks();
  if (c < 0) {
    Token.kind = otEOF;
    return;
  }
  FOffset = static_cast<uint32_t>(FFile ? FFile->GetPosition() : FStream->GetPosition());
  const auto command = [&Token](std::string_view word) {
    Token.kind = otCommand;
    Token.SetWord(word.data(), word.size());
  };
  switch (c) {
    case '(':
      Token.kind = otString;
      Token.hex = false;
      ReadLiteralString(Token.text);
      return;
    case '/':
      Token.kind = otName;
      if (ReadRegular(-1, Token)) DecodeWord(Token);
      return;
    case '<':
      if (Look() == '<') {
        Get();
        command("<<");
      } else {
        Token.kind = otString;
        Token.hex = true;
        ReadHexString(Token.text);
      }
      return;
    case '>':
      if (Look() == '>') {
        Get();
        command(">>");
      } else {
        Token.kind = otError;
      }
      return;
    case '[':
      command("[");
      return;
    case ']':
      command("]");
      return;
    case '{':
    case '}':
      Token.kind = otError;
      return;
    default:
      break;
  }
  if (c == '-' || c == '.' || IsDigit(c)) {
    ReadNumber(c, Token);
    return;
  }
  ReadRegular(c, Token);
  ClassifyWord(Token);
}

void TgtPDLexer::ReadNumber(int first, TgtPDToken& Token) {
  // Unsigned accumulation: long digit runs wrap instead of overflowing.
  bool negative = false;
  uint64_t value = 0;
  if (first == '-')
    negative = true;
  else if (first != '.')
    value = static_cast<uint64_t>(first - '0');
  const uint8_t* p;
  const uint8_t* end;
  if (first != '.') {
    if (Window(p, end)) {
      const uint8_t* const from = p;
      while (p < end && IsDigit(*p)) value = value * 10 + static_cast<uint64_t>(*p++ - '0');
      Skip(static_cast<int32_t>(p - from));
    }
    while (IsDigit(Look())) value = value * 10 + static_cast<uint64_t>(Get() - '0');
    if (Look() != '.') {
      uint64_t v = negative ? 0 - value : value;
      if (v == 4294967295u) v = 0;
      Token.kind = otInteger;
      Token.integer = static_cast<int32_t>(static_cast<uint32_t>(v));
      return;
    }
    Get();
  } else {
    negative = false;
  }
  double r = static_cast<int32_t>(static_cast<uint32_t>(value));
  double scale = 0.1;
  if (Window(p, end)) {
    const uint8_t* const from = p;
    p = AddFraction(p, end, r, scale);
    Skip(static_cast<int32_t>(p - from));
  }
  for (int c = Look(); IsDigit(c) || c == '-'; c = Look()) {
    Get();
    if (c == '-') continue;
    r += (c - '0') * scale;
    scale *= 0.1;
  }
  Token.kind = otReal;
  Token.real = negative ? -r : r;
}

void TgtPDLexer::ReadLiteralString(std::string& out) {
  out.clear();
  int depth = 1;
  for (;;) {
    // Plain bytes in place while the window lasts.
    const uint8_t* p;
    const uint8_t* end;
    if (Window(p, end)) {
      const uint8_t* const from = p;
      while (p < end && *p != '(' && *p != ')' && *p != '\\') ++p;
      out.append(reinterpret_cast<const char*>(from), static_cast<size_t>(p - from));
      Skip(static_cast<int32_t>(p - from));
    }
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
}

void TgtPDLexer::ReadHexString(std::string& out) {
  out.clear();
  const uint8_t* p;
  const uint8_t* end;
  if (Window(p, end)) {
    const uint8_t* const from = p;
    for (; p < end && *p != '>'; ++p)
      if (kClasses.c[*p] != kWhite) out += static_cast<char>(*p);
    const bool closed = p < end;
    Skip(static_cast<int32_t>(p - from) + (closed ? 1 : 0));
    if (closed) return;
  }
  for (int c = Get(); c >= 0 && c != '>'; c = Get())
    if (kClasses.c[c] != kWhite) out += static_cast<char>(c);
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
  FLexer->Next(Cur());
  FOffset2 = FLexer->GetCurrentObjOffset();
  FLexer->Next(Ahead());
  FOffset3 = FLexer->GetCurrentObjOffset();
  FInlineImage = 0;
}

void TgtPDParser::Shift() {
  if (FInlineImage > 0) {
    FInlineImage = FInlineImage == 1 ? 2 : 0;
  } else if (Ahead().Is("ID")) {
    FLexer->SkipChar();  // the white space after the operator
    FInlineImage = 1;
  }
  FOffset1 = FOffset2;
  FOffset2 = FOffset3;
  FCur ^= 1;
  // Inline image data follows: stand-ins until the caller has read it.
  if (FInlineImage > 0)
    Ahead().kind = otNull;
  else
    FLexer->Next(Ahead());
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
  const bool isArray = Cur().Is("[");
  const bool isDict = !isArray && Cur().Is("<<");
  if ((isArray || isDict) && depth >= kMaxDepth) {
    Shift();
    return std::make_unique<TgtPDError>();
  }
  if (isArray) {
    Shift();
    const size_t first = FValues.size();
    while (!Cur().Is("]") && Cur().kind != otEOF)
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
    while (!Cur().Is(">>") && Cur().kind != otEOF) {
      if (Cur().kind != otName) {
        Shift();
        continue;
      }
      // The key's slot is taken before the value is read: the containers
      // inside the value keep their entries after it.
      const size_t at = FEntries.size();
      FEntries.emplace_back(Cur().Word(), nullptr);
      Shift();
      if (Cur().kind == otEOF || Cur().kind == otError) {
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
    if (FAllowStreams && Cur().Is(">>") && Ahead().Is("stream")) {
      TgtPDObjectPtr s = ParseStream(dict, AObjNum, AGenNum);
      if (s) return s;
      return std::make_unique<TgtPDError>();
    }
    Shift();
    return dict;
  }
  if (Cur().kind == otInteger && Ahead().kind == otInteger) {
    const int64_t v = Cur().integer;
    Shift();
    if (Ahead().Is("R")) {
      const int64_t g = Cur().integer;
      Shift();
      Shift();
      return std::make_unique<TgtPDIndirectRef>(static_cast<int32_t>(v), static_cast<int32_t>(g));
    }
    return std::make_unique<TgtPDInteger>(v);
  }
  TgtPDObjectPtr result = Cur().MakeObject();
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
    ok = Cur().Is("endstream");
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
