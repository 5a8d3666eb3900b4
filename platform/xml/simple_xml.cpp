#include "platform/xml/simple_xml.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/codepage.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace xml {

namespace {

// Decoded characters are taken from the stream at least this many bytes at a time.
constexpr int kMinReadBytes = 128;

bool IsXmlBlank(char16_t c) { return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t'; }

bool OnlyBlanks(std::u16string_view text) { return std::all_of(text.begin(), text.end(), IsXmlBlank); }

std::u16string_view TrimLeft(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] <= u' ') ++i;
  return text.substr(i);
}

std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// How many bytes at the end of `bytes` start a character that is not complete yet.
size_t IncompleteTail(std::string_view bytes, rtl::TextEncoding encoding) {
  switch (encoding) {
    case rtl::TextEncoding::Utf8: {
      const size_t n = bytes.size();
      for (size_t back = 1; back <= 3 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(bytes[n - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return need > back ? back : 0;
      }
      return 0;
    }
    case rtl::TextEncoding::Utf16LE:
    case rtl::TextEncoding::Utf16BE:
      return bytes.size() % 2;
    case rtl::TextEncoding::Ansi: {
      // A lead byte at the end waits for its trail byte.
      size_t i = 0, last = bytes.size();
      while (i < bytes.size()) {
        last = i;
        i += rtl::IsDBCSLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
      }
      return i > bytes.size() ? bytes.size() - last : 0;
    }
  }
  return 0;
}

std::u16string DecodeBytes(std::string_view bytes, rtl::TextEncoding encoding) {
  switch (encoding) {
    case rtl::TextEncoding::Utf8:
      return rtl::FromUtf8(bytes);
    case rtl::TextEncoding::Ansi:
      return rtl::AnsiToWide(bytes);
    case rtl::TextEncoding::Utf16LE:
    case rtl::TextEncoding::Utf16BE: {
      std::u16string out(bytes.size() / 2, u'\0');
      const bool le = encoding == rtl::TextEncoding::Utf16LE;
      for (size_t i = 0; i < out.size(); ++i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
        out[i] = static_cast<char16_t>(le ? (b << 8) | a : (a << 8) | b);
      }
      return out;
    }
  }
  return {};
}

}  // namespace

// --- attributes ---------------------------------------------------------------------------

void TXmlAttribute::SetValue(std::u16string value) {
  FValue = std::move(value);
  FAttributeType = atValue;
}

std::u16string TXmlAttribute::AsString() const {
  if (FAttributeType != atValue) return FName;
  return FName + u"=\"" + Escape(FValue) + u"\"";
}

std::u16string TXmlAttribute::Escape(std::u16string_view value) {
  std::u16string text = ReplaceAll(std::u16string(value), u"&", u"&amp;");
  text = ReplaceAll(std::move(text), u"<", u"&lt;");
  text = ReplaceAll(std::move(text), u">", u"&gt;");
  return ReplaceAll(std::move(text), u"\"", u"&quot;");
}

TXmlAttribute& TXmlAttributeList::Get(int index) const {
  if (index < 0 || index >= Count()) rtl::ThrowListIndexError(index);
  return *FItems[index];
}

TXmlAttribute& TXmlAttributeList::Add(const std::u16string& name) {
  FItems.push_back(std::make_unique<TXmlAttribute>());
  FItems.back()->SetName(name);
  return *FItems.back();
}

TXmlAttribute* TXmlAttributeList::Find(std::u16string_view name) const {
  for (const auto& a : FItems) {
    if (FDocument ? FDocument->SameName(a->Name(), name) : a->Name() == name) return a.get();
  }
  return nullptr;
}

void TXmlAttributeList::Delete(std::u16string_view name) {
  const TXmlAttribute* found = Find(name);
  if (!found) return;
  FItems.erase(std::find_if(FItems.begin(), FItems.end(), [&](const auto& a) { return a.get() == found; }));
}

std::u16string TXmlAttributeList::AsString() const {
  std::u16string text;
  for (const auto& a : FItems) text += u" " + a->AsString();
  return text;
}

// --- node lists ---------------------------------------------------------------------------

TXmlNodeList::~TXmlNodeList() { Clear(); }

void TXmlNodeList::Clear() {
  if (!FOwns) {
    FItems.clear();
    return;
  }
  // Children are detached before their parent is deleted, so no destructor
  // ever descends: a tree nested 100,000 deep frees in a loop.
  std::vector<TXmlNode*> pending = std::move(FItems);
  FItems.clear();
  while (!pending.empty()) {
    TXmlNode* node = pending.back();
    pending.pop_back();
    std::vector<TXmlNode*>& children = node->ChildNodes().FItems;
    pending.insert(pending.end(), children.begin(), children.end());
    children.clear();
    delete node;
  }
}

TXmlNode* TXmlNodeList::Get(int index) const {
  if (index < 0 || index >= Count()) rtl::ThrowListIndexError(index);
  return FItems[index];
}

int TXmlNodeList::IndexOf(const TXmlNode* node) const {
  const auto it = std::find(FItems.begin(), FItems.end(), node);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

int TXmlNodeList::Add(std::unique_ptr<TXmlNode> value) {
  value->SetParent(FParent);
  FItems.push_back(value.release());
  return Count() - 1;
}

TXmlNode* TXmlNodeList::Add(TXmlNodeType nodeType) { return Add(std::u16string(), nodeType); }

TXmlNode* TXmlNodeList::Add(const std::u16string& name, TXmlNodeType nodeType) {
  auto node = std::make_unique<TXmlNode>(nodeType);
  node->SetName(name);
  node->SetDocument(FDocument);
  TXmlNode* raw = node.get();
  Add(std::move(node));
  return raw;
}

TXmlNode* TXmlNodeList::Insert(const std::u16string& name, int position, TXmlNodeType nodeType) {
  if (position < 0 || position > Count()) rtl::ThrowListIndexError(position);
  auto node = std::make_unique<TXmlNode>(nodeType);
  node->SetName(name);
  node->SetDocument(FDocument);
  FItems.insert(FItems.begin() + position, node.get());
  return node.release();
}

bool TXmlNodeList::Matches(const TXmlNode& node, std::u16string_view name, TXmlNodeTypes types) const {
  if (types.Bits() != 0 && !types.Has(node.NodeType())) return false;
  return FDocument ? FDocument->SameName(node.Name(), name) : node.Name() == name;
}

TXmlNode* TXmlNodeList::Find(std::u16string_view name, TXmlNodeTypes types) const {
  for (TXmlNode* node : FItems)
    if (Matches(*node, name, types)) return node;
  return nullptr;
}

TXmlNode* TXmlNodeList::Find(std::u16string_view name, std::u16string_view attrName, TXmlNodeTypes types) const {
  for (TXmlNode* node : FItems)
    if (Matches(*node, name, types) && node->HasAttribute(attrName)) return node;
  return nullptr;
}

TXmlNode* TXmlNodeList::Find(std::u16string_view name, std::u16string_view attrName, std::u16string_view attrValue,
                             TXmlNodeTypes types) const {
  for (TXmlNode* node : FItems) {
    if (!Matches(*node, name, types)) continue;
    const TXmlAttribute* a = node->AttributeList().Find(attrName);
    if (a && (FDocument ? FDocument->SameName(a->Value(), attrValue) : a->Value() == attrValue)) return node;
  }
  return nullptr;
}

std::unique_ptr<TXmlNodeList> TXmlNodeList::FindNodes(std::u16string_view name, TXmlNodeTypes types) const {
  auto list = std::make_unique<TXmlNodeList>(false);
  list->SetDocument(FDocument);
  for (TXmlNode* node : FItems)
    if (Matches(*node, name, types)) list->FItems.push_back(node);
  return list;
}

TXmlNode* TXmlNodeList::NextSibling(const TXmlNode* node) const {
  if (!node) return FItems.empty() ? nullptr : FItems.front();
  const int i = IndexOf(node);
  return i < 0 || i + 1 >= Count() ? nullptr : FItems[i + 1];
}

TXmlNode* TXmlNodeList::PreviousSibling(const TXmlNode* node) const {
  const int i = IndexOf(node);
  return i <= 0 ? nullptr : FItems[i - 1];
}

// --- nodes --------------------------------------------------------------------------------

TXmlNode::TXmlNode(TXmlNodeType nodeType) : FNodeType(nodeType) { FChildNodes.SetParent(this); }

void TXmlNode::SetDocument(TXmlSimpleDocument* value) {
  FDocument = value;
  FAttributeList.SetDocument(value);
  FChildNodes.SetDocument(value);
}

std::u16string TXmlNode::Attribute(std::u16string_view name) const {
  const TXmlAttribute* a = FAttributeList.Find(name);
  return a ? a->Value() : std::u16string();
}

void TXmlNode::Clear() {
  FText.clear();
  FAttributeList.Clear();
  FChildNodes.Clear();
}

TXmlNode* TXmlNode::AddChild(const std::u16string& name, TXmlNodeType nodeType) {
  return FChildNodes.Add(name, nodeType);
}

TXmlNode* TXmlNode::InsertChild(const std::u16string& name, int position, TXmlNodeType nodeType) {
  TXmlNode* node = FChildNodes.Insert(name, position, nodeType);
  node->SetParent(this);
  return node;
}

TXmlNode* TXmlNode::SetText(std::u16string value) {
  FText = std::move(value);
  return this;
}

TXmlNode* TXmlNode::SetNodeType(TXmlNodeType value) {
  FNodeType = value;
  return this;
}

TXmlNode* TXmlNode::SetAttribute(const std::u16string& name, const std::u16string& value) {
  TXmlAttribute* a = FAttributeList.Find(name);
  if (!a) a = &FAttributeList.Add(name);
  a->SetName(name);
  a->SetValue(value);
  return this;
}

TXmlNode* TXmlNode::LastChild() const {
  return FChildNodes.Count() > 0 ? FChildNodes.Get(FChildNodes.Count() - 1) : nullptr;
}

TXmlNode* TXmlNode::NextSibling() const {
  // The root is its own parent and has no siblings.
  if (!FParent || FParent == this) return nullptr;
  return FParent->ChildNodes().NextSibling(this);
}

TXmlNode* TXmlNode::PreviousSibling() const {
  if (!FParent || FParent == this) return nullptr;
  return FParent->ChildNodes().PreviousSibling(this);
}

// --- reader -------------------------------------------------------------------------------

TgtStreamReader::TgtStreamReader(rtl::Stream* stream, std::optional<rtl::TextEncoding> encoding, bool detectBOM,
                                 int bufferSize)
    : FStream(stream),
      FEncoding(encoding.value_or(rtl::TextEncoding::Utf8)),
      FDetectBOM(detectBOM),
      FBufferSize(std::max(bufferSize, kMinReadBytes)) {
  if (!stream) throw ArgumentError(u"Invalid Stream");
  if (!encoding) throw ArgumentError(u"Invalid Encoding");
}

TgtStreamReader::TgtStreamReader(const std::u16string& fileName, std::optional<rtl::TextEncoding> encoding,
                                 bool detectBOM, int bufferSize)
    : FEncoding(encoding.value_or(rtl::TextEncoding::Utf8)),
      FDetectBOM(detectBOM),
      FBufferSize(std::max(bufferSize, kMinReadBytes)) {
  if (!encoding) throw ArgumentError(u"Invalid Encoding");
  FOwnedStream = std::make_unique<rtl::FileStream>(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  FStream = FOwnedStream.get();
  FOwnsStream = true;
}

TgtStreamReader::~TgtStreamReader() {
  // A stream handed over by OwnStream is freed with the reader.
  if (FOwnsStream && !FOwnedStream) delete FStream;
}

void TgtStreamReader::Close() {
  if (FOwnsStream) {
    if (FOwnedStream)
      FOwnedStream.reset();
    else
      delete FStream;
  }
  FStream = nullptr;
  FOwnsStream = false;
  FStreamEnded = true;
  FPending.clear();
  FBuffer.clear();
  FPos = 0;
}

bool TgtStreamReader::Fill() {
  if (FStreamEnded || !FStream) return false;
  std::string bytes(static_cast<size_t>(FBufferSize), '\0');
  const int64_t n = FStream->Read(bytes.data(), FBufferSize);
  if (n <= 0) {
    FStreamEnded = true;
    // Bytes of a character the stream never completed still count.
    if (!FPending.empty()) FBuffer += DecodeBytes(std::exchange(FPending, {}), FEncoding);
    return false;
  }
  bytes.resize(static_cast<size_t>(n));
  bytes.insert(0, std::exchange(FPending, {}));
  if (!FStarted) {
    // A BOM can only be recognised once enough bytes are at hand.
    if (bytes.size() < 3 && !FStreamEnded) {
      FPending = std::move(bytes);
      return true;
    }
    FStarted = true;
    auto starts = [&](std::string_view bom) { return bytes.compare(0, bom.size(), bom) == 0; };
    if (starts("\xEF\xBB\xBF") && (FDetectBOM || FEncoding == rtl::TextEncoding::Utf8)) {
      FEncoding = rtl::TextEncoding::Utf8;
      bytes.erase(0, 3);
    } else if (starts("\xFF\xFE") && (FDetectBOM || FEncoding == rtl::TextEncoding::Utf16LE)) {
      FEncoding = rtl::TextEncoding::Utf16LE;
      bytes.erase(0, 2);
    } else if (starts("\xFE\xFF") && (FDetectBOM || FEncoding == rtl::TextEncoding::Utf16BE)) {
      FEncoding = rtl::TextEncoding::Utf16BE;
      bytes.erase(0, 2);
    }
  }
  const size_t tail = IncompleteTail(bytes, FEncoding);
  FPending = bytes.substr(bytes.size() - tail);
  bytes.resize(bytes.size() - tail);
  Compact();
  FBuffer += DecodeBytes(bytes, FEncoding);
  return true;
}

// Drops what was consumed once it is most of the buffer.
void TgtStreamReader::Compact() {
  if (FPos > 0 && FPos >= FBuffer.size() / 2) {
    FBuffer.erase(0, FPos);
    FPos = 0;
  }
}

bool TgtStreamReader::PrepareBuffer(int value) {
  while (FBuffer.size() - FPos < static_cast<size_t>(value))
    if (!Fill()) return FBuffer.size() - FPos >= static_cast<size_t>(value);
  return true;
}

bool TgtStreamReader::EndOfStream() { return !PrepareBuffer(1); }

int TgtStreamReader::Peek() { return PrepareBuffer(1) ? FBuffer[FPos] : -1; }

int TgtStreamReader::Read() { return PrepareBuffer(1) ? FBuffer[FPos++] : -1; }

std::optional<std::u16string> TgtStreamReader::ReadLine() {
  if (!PrepareBuffer(1)) return std::nullopt;
  std::u16string line;
  for (;;) {
    const size_t at = FBuffer.find_first_of(u"\r\n", FPos);
    if (at == std::u16string::npos) {
      line.append(FBuffer, FPos);
      FPos = FBuffer.size();
      if (!Fill()) return line;
      continue;
    }
    line.append(FBuffer, FPos, at - FPos);
    FPos = at + 1;
    if (FBuffer[at] == u'\r' && PrepareBuffer(1) && FBuffer[FPos] == u'\n') ++FPos;
    return line;
  }
}

std::u16string TgtStreamReader::ReadToEnd() {
  while (Fill()) {
  }
  std::u16string text = FBuffer.substr(FPos);
  FBuffer.clear();
  FPos = 0;
  return text;
}

void TgtStreamReader::DiscardBufferedData() {
  FBuffer.clear();
  FPos = 0;
  FPending.clear();
  FStreamEnded = false;
}

std::u16string TgtStreamReaderHelper::FirstChar() {
  if (!PrepareBuffer(1)) return {};
  return FBuffer.substr(FPos, 1);
}

void TgtStreamReaderHelper::IncCharPos(int value) {
  if (PrepareBuffer(value)) FPos += static_cast<size_t>(value);
}

bool TgtStreamReaderHelper::IsUppercaseText(std::u16string_view value) {
  if (!PrepareBuffer(static_cast<int>(value.size()))) return false;
  if (std::u16string_view(FBuffer).substr(FPos, value.size()) != value) return false;
  FPos += value.size();
  return true;
}

std::u16string TgtStreamReaderHelper::ReadText(std::u16string_view stopChars, TExtractTextOptions options) {
  const bool stopString = options.Has(etoStopString);
  // A stop text cut by the buffer's end is found once the rest arrives.
  const size_t overlap = stopString && !stopChars.empty() ? stopChars.size() - 1 : 0;
  size_t scanned = 0;  // characters after FPos already searched
  for (;;) {
    const size_t from = FPos + (scanned > overlap ? scanned - overlap : 0);
    const size_t at = stopString ? FBuffer.find(stopChars, from) : FBuffer.find_first_of(stopChars, from);
    if (at != std::u16string::npos) {
      std::u16string text = FBuffer.substr(FPos, at - FPos);
      FPos = at;
      if (options.Has(etoDeleteStopChar)) FPos += stopString ? stopChars.size() : 1;
      return text;
    }
    scanned = FBuffer.size() - FPos;
    // Fill may drop consumed characters; positions are kept relative to FPos.
    if (!Fill() && FBuffer.size() - FPos == scanned) {
      std::u16string text = FBuffer.substr(FPos);
      FPos = FBuffer.size();
      return text;
    }
  }
}

std::u16string TgtStreamReaderHelper::ReadTag() {
  std::u16string tag;
  for (;;) {
    tag += ReadText(u">\"'", {});
    const std::u16string stop = FirstChar();
    if (stop.empty()) return tag;
    IncCharPos(1);
    if (stop == u">") return tag;
    // A quote opens a value only right after "=" (blanks between allowed).
    const size_t last = tag.find_last_not_of(u" \t\r\n");
    tag += stop;
    if (last != std::u16string::npos && tag[last] == u'=') tag += ReadText(stop, {etoDeleteStopChar}) + stop;
  }
}

// --- document -----------------------------------------------------------------------------

TXmlSimpleDocument::TXmlSimpleDocument() : FRoot(std::make_unique<TXmlNode>(ntDocument)) {
  FRoot->SetDocument(this);
  FRoot->SetParent(FRoot.get());
  FHeader = FRoot->ChildNodes().Insert(u"xml", 0, ntXmlDecl);
  FHeader->SetAttribute(u"version", u"1.0");
  FHeader->SetAttribute(u"encoding", u"utf-8");
}

TXmlSimpleDocument::~TXmlSimpleDocument() { Clear(); }

bool TXmlSimpleDocument::SameName(std::u16string_view a, std::u16string_view b) const {
  return FOptions.Has(doCaseInsensitive) ? rtl::SameText(a, b) : a == b;
}

void TXmlSimpleDocument::Clear() {
  FDocumentElement = nullptr;
  FHeader = nullptr;
  FRoot->Clear();
}

void TXmlSimpleDocument::SetDocumentElement(TXmlNode* value) {
  FDocumentElement = value;
  if (value && !value->Parent()) {
    // A node of this document not yet in the tree is taken over by the root.
    FRoot->ChildNodes().Add(std::unique_ptr<TXmlNode>(value));
  }
}

void TXmlSimpleDocument::SetPreserveWhitespace(bool value) {
  if (value)
    FOptions.Include(doPreserveWhiteSpace);
  else
    FOptions.Exclude(doPreserveWhiteSpace);
}

TXmlNode* TXmlSimpleDocument::EnsureHeader() {
  if (!FHeader) {
    FHeader = FRoot->ChildNodes().Insert(u"xml", 0, ntXmlDecl);
    FHeader->SetAttribute(u"version", u"1.0");
  }
  return FHeader;
}

std::u16string TXmlSimpleDocument::HeaderAttribute(std::u16string_view name) const {
  return FHeader ? FHeader->Attribute(name) : std::u16string();
}

std::u16string TXmlSimpleDocument::Encoding() const { return HeaderAttribute(u"encoding"); }
void TXmlSimpleDocument::SetEncoding(const std::u16string& value) { EnsureHeader()->SetAttribute(u"encoding", value); }
std::u16string TXmlSimpleDocument::Version() const { return HeaderAttribute(u"version"); }
void TXmlSimpleDocument::SetVersion(const std::u16string& value) { EnsureHeader()->SetAttribute(u"version", value); }
std::u16string TXmlSimpleDocument::StandAlone() const { return HeaderAttribute(u"standalone"); }
void TXmlSimpleDocument::SetStandAlone(const std::u16string& value) {
  EnsureHeader()->SetAttribute(u"standalone", value);
}

TXmlNode* TXmlSimpleDocument::AddChild(const std::u16string& name, TXmlNodeType nodeType) {
  TXmlNode* node = FRoot->AddChild(name, nodeType);
  if (nodeType == ntElement && !FDocumentElement) FDocumentElement = node;
  return node;
}

std::unique_ptr<TXmlNode> TXmlSimpleDocument::CreateNode(const std::u16string& name, TXmlNodeType nodeType) {
  auto node = std::make_unique<TXmlNode>(nodeType);
  node->SetName(name);
  node->SetDocument(this);
  return node;
}

void TXmlSimpleDocument::LoadFromFile(const std::u16string& fileName, int bufferSize) {
  rtl::FileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  LoadFromStream(file, bufferSize);
}

void TXmlSimpleDocument::SaveToFile(const std::u16string& fileName) {
  rtl::FileStream file(fileName, rtl::fmCreate);
  SaveToStream(file);
}

std::u16string TXmlSimpleDocument::Escape(std::u16string_view value) {
  return ReplaceAll(TXmlAttribute::Escape(value), u"'", u"&apos;");
}

std::u16string TXmlSimpleDocument::Unescape(std::u16string_view value) {
  std::u16string text = ReplaceAll(std::u16string(value), u"&lt;", u"<");
  text = ReplaceAll(std::move(text), u"&gt;", u">");
  text = ReplaceAll(std::move(text), u"&quot;", u"\"");
  text = ReplaceAll(std::move(text), u"&apos;", u"'");
  return ReplaceAll(std::move(text), u"&amp;", u"&");
}

std::u16string TXmlSimpleDocument::UnescapeOnePass(std::u16string_view value) {
  static constexpr std::pair<std::u16string_view, char16_t> kEntities[] = {
      {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"amp", u'&'}};
  std::u16string out;
  out.reserve(value.size());
  size_t i = 0;
  while (i < value.size()) {
    const size_t amp = value.find(u'&', i);
    if (amp == std::u16string_view::npos) break;
    out.append(value.substr(i, amp - i));
    i = amp + 1;
    // Longest reference: "&#x10FFFF;" and a few leading zeros.
    const size_t semi = value.substr(i, 16).find(u';');
    if (semi == std::u16string_view::npos) {
      out += u'&';
      continue;
    }
    const std::u16string_view name = value.substr(i, semi);
    bool done = false;
    if (name.size() > 1 && name[0] == u'#') {
      const bool hex = name[1] == u'x' || name[1] == u'X';
      const std::u16string_view digits = name.substr(hex ? 2 : 1);
      uint32_t code = 0;
      bool ok = !digits.empty();
      for (char16_t c : digits) {
        uint32_t d;
        if (c >= u'0' && c <= u'9')
          d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
          d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
          d = c - u'A' + 10;
        else {
          ok = false;
          break;
        }
        code = code * (hex ? 16 : 10) + d;
        if (code > 0x10FFFF) ok = false;
        if (!ok) break;
      }
      if (ok && code != 0 && (code < 0xD800 || code > 0xDFFF)) {
        if (code >= 0x10000) {
          code -= 0x10000;
          out += static_cast<char16_t>(0xD800 + (code >> 10));
          out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
          out += static_cast<char16_t>(code);
        }
        done = true;
      }
    } else {
      for (const auto& [entity, c] : kEntities)
        if (name == entity) {
          out += c;
          done = true;
          break;
        }
    }
    if (done)
      i += semi + 1;
    else
      out += u'&';  // not a reference we know: kept as written
  }
  out.append(value.substr(std::min(i, value.size())));
  return out;
}

std::u16string TXmlSimpleDocument::UnescapeText(std::u16string_view value) const {
  return FOptions.Has(doReaderMends) ? UnescapeOnePass(value) : Unescape(value);
}

namespace {

struct KnownNamespace {
  std::u16string_view uri;
  std::u16string_view prefix;
};

// The namespaces whose names the Word readers match, strict and transitional.
constexpr KnownNamespace kKnownNamespaces[] = {
    {u"http://schemas.openxmlformats.org/wordprocessingml/2006/main", u"w"},
    {u"http://purl.oclc.org/ooxml/wordprocessingml/main", u"w"},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/relationships", u"r"},
    {u"http://purl.oclc.org/ooxml/officeDocument/relationships", u"r"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/main", u"a"},
    {u"http://purl.oclc.org/ooxml/drawingml/main", u"a"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", u"wp"},
    {u"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", u"wp"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/picture", u"pic"},
    {u"http://purl.oclc.org/ooxml/drawingml/picture", u"pic"},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/math", u"m"},
    {u"http://schemas.openxmlformats.org/markup-compatibility/2006", u"mc"},
    {u"urn:schemas-microsoft-com:vml", u"v"},
    {u"urn:schemas-microsoft-com:office:office", u"o"},
    {u"urn:schemas-microsoft-com:office:word", u"w10"},
    {u"http://schemas.microsoft.com/office/word/2010/wordml", u"w14"},
    {u"http://schemas.microsoft.com/office/word/2010/wordprocessingShape", u"wps"},
    {u"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup", u"wpg"},
    {u"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", u"cp"},
    {u"http://purl.org/dc/elements/1.1/", u"dc"},
    {u"http://purl.org/dc/terms/", u"dcterms"},
};

std::u16string_view CanonicalPrefix(std::u16string_view uri) {
  for (const auto& known : kKnownNamespaces)
    if (known.uri == uri) return known.prefix;
  return {};
}

}  // namespace

std::u16string TXmlSimpleDocument::MappedName(const std::u16string& name) const {
  const size_t colon = name.find(u':');
  const std::u16string_view prefix =
      colon == std::u16string::npos ? std::u16string_view() : std::u16string_view(name).substr(0, colon);
  for (auto scope = FScopes.rbegin(); scope != FScopes.rend(); ++scope)
    for (const Binding& b : scope->second) {
      if (b.prefix != prefix) continue;
      if (b.canonical.empty()) return name;
      const std::u16string_view local =
          colon == std::u16string::npos ? std::u16string_view(name) : std::u16string_view(name).substr(colon + 1);
      return b.canonical + u":" + std::u16string(local);
    }
  return name;
}

void TXmlSimpleDocument::BindNamespaces(TXmlNode& node) {
  std::vector<Binding> bindings;
  TXmlAttributeList& attributes = node.AttributeList();
  for (int i = 0; i < attributes.Count(); ++i) {
    const std::u16string& name = attributes.Get(i).Name();
    std::u16string prefix;
    if (name == u"xmlns")
      prefix.clear();
    else if (name.starts_with(u"xmlns:"))
      prefix = name.substr(6);
    else
      continue;
    const std::u16string_view canonical = CanonicalPrefix(attributes.Get(i).Value());
    if (canonical == prefix) {
      // Already the usual name; it only matters when it hides an outer renaming.
      if (MappedName(prefix + u":x") == prefix + u":x") continue;
    } else if (canonical.empty() && MappedName(prefix + u":x") == prefix + u":x") {
      continue;
    }
    bindings.push_back({std::move(prefix), std::u16string(canonical == prefix ? u"" : canonical)});
  }
  if (!bindings.empty()) FScopes.emplace_back(&node, std::move(bindings));
  if (FScopes.empty()) return;
  node.SetName(MappedName(node.Name()));
  for (int i = 0; i < attributes.Count(); ++i) {
    TXmlAttribute& a = attributes.Get(i);
    // Unprefixed attributes are in no namespace.
    if (a.Name().find(u':') != std::u16string::npos && !a.Name().starts_with(u"xmlns:")) a.SetName(MappedName(a.Name()));
  }
}

void TXmlSimpleDocument::ParseAttributes(std::u16string_view attribStr, TXmlAttributeList& attributeList) {
  std::u16string_view r = TrimLeft(attribStr);
  while (!r.empty()) {
    const size_t end = r.find_first_of(FOptions.Has(doReaderMends) ? u" \t\r\n=" : u" =");
    TXmlAttribute& a = attributeList.Add(std::u16string(r.substr(0, end)));
    r = end == std::u16string_view::npos ? std::u16string_view() : TrimLeft(r.substr(end));
    if (r.empty() || r.front() != u'=') continue;
    r.remove_prefix(1);
    a.SetAttributeType(atValue);
    const size_t quoteAt = r.find_first_of(u"'\"");
    if (quoteAt == std::u16string_view::npos) break;  // no quoted value: the rest is dropped
    r = TrimLeft(r.substr(quoteAt));
    const char16_t quote = r.front();
    r.remove_prefix(1);
    const size_t close = r.find(quote);
    a.SetValue(UnescapeText(r.substr(0, close)));
    r = close == std::u16string_view::npos ? std::u16string_view() : TrimLeft(r.substr(close + 1));
  }
}

void TXmlSimpleDocument::AddTextNode(TXmlNode& parent, const std::u16string& text) {
  if (!FOptions.Has(doPreserveWhiteSpace) && OnlyBlanks(text)) return;
  parent.AddChild(u"", ntText)->SetText(text);
}

// The text between "<" and ">" as a node under `current`, which follows
// opening and closing tags without comparing names.
TXmlNode* TXmlSimpleDocument::TagToNode(std::u16string_view tag, TXmlNode*& current) {
  const bool mends = FOptions.Has(doReaderMends);
  if (!tag.empty() && tag.front() == u'/') {
    TXmlNode* closed = current;
    current = current->Parent() ? current->Parent() : FRoot.get();
    if (!FScopes.empty() && FScopes.back().first == closed) FScopes.pop_back();
    return closed;
  }
  TXmlNode* node = current->AddChild(u"", ntElement);
  const bool selfClosing = !tag.empty() && tag.back() == u'/';
  if (selfClosing)
    tag.remove_suffix(1);
  else
    current = node;
  const size_t blank = mends ? tag.find_first_of(u" \t\r\n") : tag.find(u' ');
  node->SetName(std::u16string(tag.substr(0, blank)));
  if (blank != std::u16string_view::npos && blank + 1 < tag.size())
    ParseAttributes(tag.substr(blank + 1), node->AttributeList());
  if (mends && !tag.empty() && tag.front() != u'?' && tag.front() != u'!') {
    BindNamespaces(*node);
    if (selfClosing && !FScopes.empty() && FScopes.back().first == node) FScopes.pop_back();
  }
  return node;
}

void TXmlSimpleDocument::LoadFromStream(rtl::Stream& stream, int bufferSize) {
  // The header of the document before the load chooses the decoding.
  const std::u16string encoding = Encoding();
  const bool mends = FOptions.Has(doReaderMends);
  rtl::TextEncoding decoding = rtl::TextEncoding::Utf8;
  // Packages are UTF-8 or UTF-16 with a BOM, whatever the declaration says.
  const bool detect = encoding.empty() || mends;
  if (!mends && !encoding.empty() && !rtl::SameText(encoding, u"utf-8")) decoding = rtl::TextEncoding::Ansi;
  Clear();
  FScopes.clear();
  TgtStreamReaderHelper reader(&stream, decoding, detect, bufferSize);
  TXmlNode* current = FRoot.get();
  const bool preserve = FOptions.Has(doPreserveWhiteSpace);
  for (;;) {
    const std::u16string text = reader.ReadText(u"<", {etoDeleteStopChar});
    if (!text.empty()) AddTextNode(*current, text);
    if (reader.EndOfStream()) break;
    const std::u16string next = reader.FirstChar();
    if (next == u"?") {
      reader.IncCharPos(1);
      const std::u16string body = reader.ReadText(u"?>", {etoDeleteStopChar, etoStopString});
      TXmlNode* node = TagToNode(body, current);
      if (rtl::Lower(node->Name()) == u"xml") {
        node->SetNodeType(ntXmlDecl);
        FHeader = node;
      } else {
        node->SetNodeType(ntProcessingInstr);
        if (!FOptions.Has(doParseProcessingInstr)) {
          node->SetText(body);
          node->AttributeList().Clear();
        }
      }
      current = node->Parent() ? node->Parent() : FRoot.get();
      continue;
    }
    if (next == u"!") {
      if (reader.IsUppercaseText(u"!--")) {
        current->AddChild(u"", ntComment)->SetText(reader.ReadText(u"-->", {etoDeleteStopChar, etoStopString}));
        continue;
      }
      if (reader.IsUppercaseText(u"!DOCTYPE")) {
        std::u16string body = reader.ReadText(u">[", {});
        if (reader.FirstChar() == u"[") {
          reader.IncCharPos(1);
          body += u"[" + reader.ReadText(u"]", {etoDeleteStopChar}) + u"]";
          body += reader.ReadText(u">", {etoDeleteStopChar});
        } else {
          reader.IncCharPos(1);
        }
        current->AddChild(u"", ntDocType)->SetText(body);
        continue;
      }
      if (reader.IsUppercaseText(u"![CDATA[")) {
        current->AddChild(u"", ntCData)->SetText(reader.ReadText(u"]]>", {etoDeleteStopChar, etoStopString}));
        continue;
      }
    }
    const std::u16string tag = mends ? reader.ReadTag() : reader.ReadText(u">", {etoDeleteStopChar});
    TXmlNode* before = current;
    TXmlNode* node = TagToNode(tag, current);
    if (current == node && current != before) {
      // A new open element: its first run of character data.
      std::u16string content = reader.ReadText(u"<", {});
      if (preserve || !OnlyBlanks(content) || (mends && node->Attribute(u"xml:space") == u"preserve"))
        node->SetText(UnescapeText(content));
    }
    // A stray closing tag at the top level answers the root itself, which is no element.
    if ((tag.empty() || tag.front() != u'!') && !FDocumentElement && current == FRoot.get() && node != FRoot.get())
      FDocumentElement = node;
  }
}

bool TXmlSimpleDocument::SavesUtf8() const { return FHeader && rtl::SameText(Encoding(), u"utf-8"); }

void TXmlSimpleDocument::WriteOpening(const TXmlNode& node, const std::u16string& indent, std::u16string& out) {
  std::u16string prefix = u"<";
  const TXmlNodeList& top = FRoot->ChildNodes();
  const bool first = top.Count() > 0 && top.Get(0) == &node;
  if (SkipIndent)
    SkipIndent = false;
  else if (!first)
    prefix = LineBreak + indent + u"<";
  switch (node.NodeType()) {
    case ntText:
      out += node.Text();
      SkipIndent = true;
      return;
    case ntCData:
      out += u"<![CDATA[" + node.Text() + u"]]>";
      return;
    case ntComment:
      out += prefix + u"!--" + node.Text() + u"-->";
      return;
    case ntDocType:
      out += prefix + u"!DOCTYPE " + node.Text() + u">";
      return;
    case ntProcessingInstr:
      if (node.AttributeList().Count() == 0)
        out += prefix + u"?" + node.Text() + u"?>";
      else
        out += prefix + u"?" + node.Name() + node.AttributeList().AsString() + u"?>";
      return;
    case ntXmlDecl:
      out += prefix + u"?" + node.Name() + node.AttributeList().AsString() + u"?>";
      return;
    default:
      break;
  }
  out += prefix + node.Name() + node.AttributeList().AsString();
  if (node.Text().empty() && !node.HasChildNodes()) {
    out += u"/>";
    return;
  }
  out += u">" + Escape(node.Text());
  if (!node.Text().empty() && node.HasChildNodes()) SkipIndent = true;
}

// Writes one top-level node and its tree with an explicit stack.
void TXmlSimpleDocument::WriteTree(const TXmlNode& top, std::u16string& out) {
  struct Frame {
    const TXmlNode* node;
    std::u16string indent;
    int next;
  };
  const bool compact = FOptions.Has(doCompact);
  std::vector<Frame> stack;
  WriteOpening(top, u"", out);
  stack.push_back({&top, u"", 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    const TXmlNode& node = *f.node;
    const bool element = node.NodeType() != ntText && node.NodeType() != ntCData && node.NodeType() != ntComment &&
                         node.NodeType() != ntDocType && node.NodeType() != ntProcessingInstr &&
                         node.NodeType() != ntXmlDecl;
    if (!element || (node.Text().empty() && !node.HasChildNodes())) {
      stack.pop_back();
      continue;
    }
    if (f.next < node.ChildNodes().Count()) {
      const TXmlNode& child = *node.ChildNodes().Get(f.next++);
      const std::u16string indent = compact ? u"" : f.indent + NodeIndentStr;
      WriteOpening(child, indent, out);
      stack.push_back({&child, indent, 0});
      continue;
    }
    if (node.HasChildNodes() && !SkipIndent) out += LineBreak + f.indent;
    out += u"</" + node.Name() + u">";
    stack.pop_back();
  }
}

void TXmlSimpleDocument::SaveToStream(rtl::Stream& stream) {
  if (FOptions.Has(doCompact)) LineBreak.clear();
  SkipIndent = false;
  std::u16string text;
  for (int i = 0; i < FRoot->ChildNodes().Count(); ++i) WriteTree(*FRoot->ChildNodes().Get(i), text);
  if (SavesUtf8()) {
    if (FOptions.Has(doWriteBOM)) stream.WriteBytes("\xEF\xBB\xBF");
    stream.WriteBytes(rtl::ToUtf8(text));
  } else {
    stream.WriteBytes(rtl::WideToAnsi(text));
  }
}

std::u16string TXmlSimpleDocument::Text() {
  rtl::MemoryStream stream;
  const bool utf8 = SavesUtf8();
  const TXmlOptions saved = FOptions;
  FOptions.Exclude(doWriteBOM);  // a text carries no byte order mark
  SaveToStream(stream);
  FOptions = saved;
  return utf8 ? rtl::FromUtf8(stream.Bytes()) : rtl::AnsiToWide(stream.Bytes());
}

void TXmlSimpleDocument::SetText(const std::u16string& value) {
  rtl::MemoryStream stream(rtl::ToUtf8(value));
  LoadFromStream(stream, 4096);
}

}  // namespace xml
