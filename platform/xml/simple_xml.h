#pragma once
// A small, forgiving XML document model: reads a file, stream or text into a
// tree of nodes with attributes, lets it be walked, searched and changed, and
// writes it back indented or compact, in UTF-8 or the ANSI code page. It
// checks no nesting and validates nothing; malformed input never raises.
// Deep trees are parsed, freed and written without recursion.
//
// The document readers set doReaderMends, which reads packages written by
// other programs as their authors meant (see TXmlOption); the PDF writer's
// XMP packets are read as they always were.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/enum_set.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"

namespace xml {

// A reader made without a stream or an encoding.
class ArgumentError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

enum TXmlNodeType { ntElement, ntText, ntCData, ntProcessingInstr, ntComment, ntDocument, ntDocType, ntXmlDecl };
// An empty set means any type.
using TXmlNodeTypes = rtl::EnumSet<TXmlNodeType>;
enum TXmlAttributeType { atValue, atSingle };
// doReaderMends reads the parts of Word packages as XML means them: a name
// ends at any white space; a ">" inside a quoted attribute value does not end
// the tag; entities are replaced in one pass and character references are
// decoded; a white-space-only text is kept under xml:space="preserve"; a
// UTF-16 BOM is honoured; prefixes bound to the namespaces the readers match
// (WordprocessingML, relationships, DrawingML, VML, markup compatibility...)
// are renamed to the usual ones ("w:", "r:", "a:"...). A DOCTYPE stays text
// and nothing outside the stream is ever loaded.
enum TXmlOption { doNodeAutoIndent, doCompact, doParseProcessingInstr, doPreserveWhiteSpace, doCaseInsensitive,
                  doWriteBOM, doReaderMends };
using TXmlOptions = rtl::EnumSet<TXmlOption>;
enum TExtractTextOption { etoDeleteStopChar, etoStopString };
using TExtractTextOptions = rtl::EnumSet<TExtractTextOption>;

class TXmlNode;
class TXmlSimpleDocument;

class TXmlAttribute {
 public:
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string value) { FName = std::move(value); }
  const std::u16string& Value() const { return FValue; }
  // Makes the attribute atValue.
  void SetValue(std::u16string value);
  TXmlAttributeType AttributeType() const { return FAttributeType; }
  void SetAttributeType(TXmlAttributeType value) { FAttributeType = value; }
  // The bare name, or name="escaped value".
  std::u16string AsString() const;
  // "&", "<", ">" and the double quote as entities.
  static std::u16string Escape(std::u16string_view value);

 private:
  std::u16string FName;
  std::u16string FValue;
  TXmlAttributeType FAttributeType = atSingle;
};

class TXmlAttributeList {
 public:
  TXmlSimpleDocument* Document() const { return FDocument; }
  void SetDocument(TXmlSimpleDocument* value) { FDocument = value; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TXmlAttribute& Get(int index) const;
  // A new atSingle attribute at the end.
  TXmlAttribute& Add(const std::u16string& name);
  TXmlAttribute* Find(std::u16string_view name) const;
  void Delete(std::u16string_view name);
  bool HasAttribute(std::u16string_view name) const { return Find(name) != nullptr; }
  void Clear() { FItems.clear(); }
  // " " + each attribute's AsString.
  std::u16string AsString() const;

 private:
  TXmlSimpleDocument* FDocument = nullptr;
  std::vector<std::unique_ptr<TXmlAttribute>> FItems;
};

// A list of nodes. A node's child list owns its nodes and sets their parent;
// the lists FindNodes answers only point at nodes owned elsewhere.
class TXmlNodeList {
 public:
  explicit TXmlNodeList(bool owns = true) : FOwns(owns) {}
  ~TXmlNodeList();
  TXmlNodeList(const TXmlNodeList&) = delete;
  TXmlNodeList& operator=(const TXmlNodeList&) = delete;

  TXmlSimpleDocument* Document() const { return FDocument; }
  void SetDocument(TXmlSimpleDocument* value) { FDocument = value; }
  TXmlNode* Parent() const { return FParent; }
  void SetParent(TXmlNode* value) { FParent = value; }

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises the list's index error outside 0 .. Count() - 1.
  TXmlNode* Get(int index) const;
  int IndexOf(const TXmlNode* node) const;

  // Appends the node (taken over by an owning list) and sets its parent.
  int Add(std::unique_ptr<TXmlNode> value);
  TXmlNode* Add(TXmlNodeType nodeType);
  TXmlNode* Add(const std::u16string& name, TXmlNodeType nodeType);
  // Inserts a named node at position; its parent is not set.
  TXmlNode* Insert(const std::u16string& name, int position, TXmlNodeType nodeType);
  // Frees the nodes of an owning list, however deep their trees.
  void Clear();

  TXmlNode* Find(std::u16string_view name, TXmlNodeTypes types = {}) const;
  TXmlNode* FindNode(std::u16string_view name, TXmlNodeTypes types = {}) const { return Find(name, types); }
  TXmlNode* Find(std::u16string_view name, std::u16string_view attrName, TXmlNodeTypes types = {}) const;
  TXmlNode* Find(std::u16string_view name, std::u16string_view attrName, std::u16string_view attrValue,
                 TXmlNodeTypes types = {}) const;
  // Every match in order; the list does not own them.
  std::unique_ptr<TXmlNodeList> FindNodes(std::u16string_view name, TXmlNodeTypes types = {}) const;
  bool HasNode(std::u16string_view name, TXmlNodeTypes types = {}) const { return Find(name, types) != nullptr; }

  // The first node; an empty list raises the list's index error.
  TXmlNode* FirstChild() const { return Get(0); }
  // The first node without `node`; else the one after it, or none.
  TXmlNode* NextSibling(const TXmlNode* node) const;
  TXmlNode* PreviousSibling(const TXmlNode* node) const;

 private:
  friend class TXmlNode;
  bool Matches(const TXmlNode& node, std::u16string_view name, TXmlNodeTypes types) const;
  bool FOwns;
  TXmlSimpleDocument* FDocument = nullptr;
  TXmlNode* FParent = nullptr;
  std::vector<TXmlNode*> FItems;
};

class TXmlNode {
 public:
  explicit TXmlNode(TXmlNodeType nodeType = ntElement);
  ~TXmlNode() = default;
  TXmlNode(const TXmlNode&) = delete;
  TXmlNode& operator=(const TXmlNode&) = delete;

  TXmlSimpleDocument* Document() const { return FDocument; }
  // Also binds the node's two lists.
  void SetDocument(TXmlSimpleDocument* value);
  TXmlAttributeList& AttributeList() { return FAttributeList; }
  const TXmlAttributeList& AttributeList() const { return FAttributeList; }
  TXmlNodeList& ChildNodes() { return FChildNodes; }
  const TXmlNodeList& ChildNodes() const { return FChildNodes; }
  const std::u16string& Name() const { return FName; }
  const std::u16string& NodeName() const { return FName; }
  void SetName(std::u16string value) { FName = std::move(value); }
  TXmlNodeType NodeType() const { return FNodeType; }
  TXmlNode* Parent() const { return FParent; }
  void SetParent(TXmlNode* value) { FParent = value; }
  const std::u16string& Text() const { return FText; }
  const std::u16string& NodeValue() const { return FText; }
  // The attribute's value, or an empty text.
  std::u16string Attribute(std::u16string_view name) const;

  void Clear();
  TXmlNode* AddChild(const std::u16string& name, TXmlNodeType nodeType = ntElement);
  // Honours its node type (an element unless told otherwise) and sets the parent.
  TXmlNode* InsertChild(const std::u16string& name, int position, TXmlNodeType nodeType = ntElement);
  TXmlNode* SetText(std::u16string value);
  TXmlNode* SetNodeType(TXmlNodeType value);
  TXmlNode* SetAttribute(const std::u16string& name, const std::u16string& value);
  bool HasAttribute(std::u16string_view name) const { return FAttributeList.HasAttribute(name); }

  TXmlNode* Find(std::u16string_view name, TXmlNodeTypes types = {}) const { return FChildNodes.Find(name, types); }
  TXmlNode* Find(std::u16string_view name, std::u16string_view attrName, TXmlNodeTypes types = {}) const {
    return FChildNodes.Find(name, attrName, types);
  }
  TXmlNode* Find(std::u16string_view name, std::u16string_view attrName, std::u16string_view attrValue,
                 TXmlNodeTypes types = {}) const {
    return FChildNodes.Find(name, attrName, attrValue, types);
  }
  std::unique_ptr<TXmlNodeList> FindNodes(std::u16string_view name, TXmlNodeTypes types = {}) const {
    return FChildNodes.FindNodes(name, types);
  }
  bool HasChild(std::u16string_view name, TXmlNodeTypes types = {}) const { return FChildNodes.HasNode(name, types); }

  // Raises the list's index error without children.
  TXmlNode* FirstChild() const { return FChildNodes.FirstChild(); }
  TXmlNode* LastChild() const;
  TXmlNode* NextSibling() const;
  TXmlNode* PreviousSibling() const;
  bool HasChildNodes() const { return FChildNodes.Count() > 0; }
  bool IsTextElement() const { return !FText.empty() && !HasChildNodes(); }

 private:
  TXmlSimpleDocument* FDocument = nullptr;
  TXmlAttributeList FAttributeList;
  TXmlNodeList FChildNodes;
  std::u16string FName;
  TXmlNodeType FNodeType;
  TXmlNode* FParent = nullptr;
  std::u16string FText;
};

// Characters decoded from a byte stream, a buffer at a time, UTF-8 unless
// told otherwise or a BOM says so.
class TgtStreamReader {
 public:
  // Raises ArgumentError "Invalid Stream" without a stream and "Invalid
  // Encoding" without an encoding. With detectBOM a Unicode BOM chooses the
  // encoding; without it a BOM of the given encoding is skipped. Buffer
  // sizes under 128 bytes become 128. The stream stays the caller's.
  explicit TgtStreamReader(rtl::Stream* stream,
                           std::optional<rtl::TextEncoding> encoding = rtl::TextEncoding::Utf8,
                           bool detectBOM = true, int bufferSize = 4096);
  // Opens the file for reading; the reader owns that stream.
  explicit TgtStreamReader(const std::u16string& fileName,
                           std::optional<rtl::TextEncoding> encoding = rtl::TextEncoding::Utf8,
                           bool detectBOM = true, int bufferSize = 4096);
  virtual ~TgtStreamReader();
  TgtStreamReader(const TgtStreamReader&) = delete;
  TgtStreamReader& operator=(const TgtStreamReader&) = delete;

  rtl::Stream* BaseStream() const { return FStream; }
  rtl::TextEncoding CurrentEncoding() const { return FEncoding; }
  void OwnStream() { FOwnsStream = true; }

  // The next character (UTF-16 unit), -1 at the end; Read consumes it.
  int Peek();
  int Read();
  // The text up to a line feed, a carriage return or both, which are
  // consumed; an empty optional at the end.
  std::optional<std::u16string> ReadLine();
  std::u16string ReadToEnd();
  bool EndOfStream();
  void DiscardBufferedData();
  // Frees an owned stream; the reader reads nothing afterwards.
  void Close();

 protected:
  // Whether at least `value` characters are at hand.
  bool PrepareBuffer(int value);
  bool Fill();
  void Compact();

  rtl::Stream* FStream = nullptr;
  std::unique_ptr<rtl::Stream> FOwnedStream;
  rtl::TextEncoding FEncoding;
  bool FDetectBOM;
  bool FOwnsStream = false;
  bool FStarted = false;
  bool FStreamEnded = false;
  int FBufferSize;
  std::string FPending;  // bytes of a character split by the buffer
  std::u16string FBuffer;
  size_t FPos = 0;
};

// The parser's primitives over the reader.
class TgtStreamReaderHelper : public TgtStreamReader {
 public:
  using TgtStreamReader::TgtStreamReader;
  using TgtStreamReader::PrepareBuffer;

  // The next character, not consumed; empty at the end.
  std::u16string FirstChar();
  void IncCharPos(int value);
  // Consumes the next characters when they equal value exactly.
  bool IsUppercaseText(std::u16string_view value);
  // The characters before the first stop character (or the stop text with
  // etoStopString), consumed; the stop itself too with etoDeleteStopChar.
  // Everything left when no stop comes.
  std::u16string ReadText(std::u16string_view stopChars, TExtractTextOptions options);
  // A tag's text up to its ">" (consumed), where a ">" inside a quoted
  // attribute value does not count.
  std::u16string ReadTag();
};

class TXmlSimpleDocument {
 public:
  TXmlSimpleDocument();
  ~TXmlSimpleDocument();
  TXmlSimpleDocument(const TXmlSimpleDocument&) = delete;
  TXmlSimpleDocument& operator=(const TXmlSimpleDocument&) = delete;

  TXmlNode& Root() { return *FRoot; }
  TXmlNodeList& ChildNodes() { return FRoot->ChildNodes(); }
  TXmlNode* Header() const { return FHeader; }
  TXmlNode* DocumentElement() const { return FDocumentElement; }
  // A node without parent (one CreateNode made and the caller released) is
  // taken over and appended to the root.
  void SetDocumentElement(TXmlNode* value);

  TXmlOptions Options() const { return FOptions; }
  void SetOptions(TXmlOptions value) { FOptions = value; }
  bool PreserveWhitespace() const { return FOptions.Has(doPreserveWhiteSpace); }
  void SetPreserveWhitespace(bool value);
  // The header's attributes; writing creates the header when missing.
  std::u16string Encoding() const;
  void SetEncoding(const std::u16string& value);
  std::u16string Version() const;
  void SetVersion(const std::u16string& value);
  std::u16string StandAlone() const;
  void SetStandAlone(const std::u16string& value);
  // The whole document as text, and loading from one.
  std::u16string Text();
  void SetText(const std::u16string& value);

  std::u16string NodeIndentStr = u"  ";
  std::u16string LineBreak = u"\r\n";
  bool SkipIndent = false;

  void Clear();
  TXmlNode* AddChild(const std::u16string& name, TXmlNodeType nodeType = ntElement);
  std::unique_ptr<TXmlNode> CreateNode(const std::u16string& name, TXmlNodeType nodeType = ntElement);
  // Raise the platform's file errors when the file cannot be opened.
  void LoadFromFile(const std::u16string& fileName, int bufferSize = 4096);
  void LoadFromStream(rtl::Stream& stream, int bufferSize = 4096);
  void SaveToFile(const std::u16string& fileName);
  void SaveToStream(rtl::Stream& stream);
  void ParseAttributes(std::u16string_view attribStr, TXmlAttributeList& attributeList);

  // Attribute escaping, then the apostrophe.
  static std::u16string Escape(std::u16string_view value);
  // The five entities, each replaced over the whole text in turn.
  static std::u16string Unescape(std::u16string_view value);
  // One pass: the five entities and decimal and hexadecimal character
  // references; anything else stays as written.
  static std::u16string UnescapeOnePass(std::u16string_view value);
  // Name comparison under the document's options.
  bool SameName(std::u16string_view a, std::u16string_view b) const;

 private:
  TXmlNode* EnsureHeader();
  std::u16string HeaderAttribute(std::u16string_view name) const;
  bool SavesUtf8() const;
  TXmlNode* TagToNode(std::u16string_view tag, TXmlNode*& current);
  std::u16string UnescapeText(std::u16string_view value) const;
  // Prefix renaming under doReaderMends, scoped to the declaring element.
  void BindNamespaces(TXmlNode& node);
  std::u16string MappedName(const std::u16string& name) const;
  struct Binding {
    std::u16string prefix;     // as written; empty for the default namespace
    std::u16string canonical;  // the usual prefix, empty when none is known
  };
  std::vector<std::pair<const TXmlNode*, std::vector<Binding>>> FScopes;
  void AddTextNode(TXmlNode& parent, const std::u16string& text);
  void WriteTree(const TXmlNode& top, std::u16string& out);
  void WriteOpening(const TXmlNode& node, const std::u16string& indent, std::u16string& out);

  std::unique_ptr<TXmlNode> FRoot;
  TXmlNode* FHeader = nullptr;
  TXmlNode* FDocumentElement = nullptr;
  TXmlOptions FOptions{doNodeAutoIndent, doWriteBOM};
};

}  // namespace xml
