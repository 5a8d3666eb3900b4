#pragma once
// An XML document tree for the parts that read or edit XML packets (XMP
// metadata, form data packets): load from and save to a stream, walk the
// children of a node in order, read and change names, attributes and texts,
// delete a child and insert a new element. Built on libxml2.
//
// Parsing never reaches outside the given bytes: no network, no DTD loading,
// no external entity (every such load is refused), and entity references are
// kept as references, never expanded into the tree; a reference whose nested
// definitions would amplify is refused by the parser's bound (as xmllint
// refuses it). A hostile packet reads no file and cannot blow up in memory. Names, values and texts are UTF-16; the file
// bytes are whatever encoding the document declares (UTF-8 by default).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

struct _xmlDoc;
struct _xmlNode;

namespace xml {

// "Invalid XML: <parser message> (line N)" for a packet that is empty or not
// well-formed; "Invalid XML name: <name>" for a name that cannot be written.
class XmlError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

enum class NodeKind { Element, Text, CData, Comment, ProcessingInstruction, EntityReference, Other };

// A node borrowed from its document: valid while the document lives and the
// node (or an ancestor) has not been deleted. A default-made node is null.
class XmlNode {
 public:
  XmlNode() = default;
  explicit XmlNode(_xmlNode* node) : node_(node) {}

  explicit operator bool() const { return node_ != nullptr; }
  bool operator==(const XmlNode& other) const { return node_ == other.node_; }

  NodeKind Kind() const;
  // The qualified name of an element ("prefix:local"), the target of a
  // processing instruction, "#text", "#cdata-section" or "#comment".
  std::u16string NodeName() const;

  // Every child node in document order (texts and comments included).
  std::vector<XmlNode> ChildNodes() const;
  bool HasChildNodes() const;
  XmlNode Parent() const;

  // Attributes of an element, matched by qualified name.
  std::optional<std::u16string> Attribute(std::u16string_view name) const;
  bool HasAttribute(std::u16string_view name) const { return Attribute(name).has_value(); }
  // Replaces the value, or adds the attribute when it is missing. Raises
  // XmlError for a name that is not an XML name; the node is then unchanged.
  void SetAttribute(std::u16string_view name, std::u16string_view value);

  // The text and CDATA below the node, in document order; entity references
  // contribute nothing (they are never expanded).
  std::u16string Text() const;
  // For an element: every child is replaced by one text node holding value
  // (stored as given; escaping happens when the document is saved). For a
  // text, CDATA or comment node: its content becomes value.
  void SetText(std::u16string_view value);

  // Unlinks and frees a child of this node; a node that is not a child of
  // this one is left alone. Nodes below the deleted one become invalid.
  void DeleteChild(XmlNode child);

  // Makes an element named name (no namespace of its own: it takes the
  // default namespace in scope when saved) and inserts it among the children
  // at position (0 = first; a position at or past the end appends). Returns
  // the new element. Raises XmlError for a name that is not an XML name.
  XmlNode InsertElement(size_t position, std::u16string_view name);

  _xmlNode* Handle() const { return node_; }

 private:
  _xmlNode* node_ = nullptr;
};

class XmlDocument {
 public:
  // An empty document of version "1.0" without a document element.
  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Parses the rest of the stream from its position and replaces the tree.
  // Raises XmlError for empty or malformed input and keeps the tree it had;
  // the stream's own errors pass through.
  void LoadFromStream(rtl::Stream& stream);
  void LoadFromBytes(std::string_view bytes);
  // The text as UTF-16: parsed as UTF-8, whatever encoding it declares.
  void LoadFromText(std::u16string_view text);

  // Writes the document at the stream's position in UTF-8: the declaration
  // <?xml version="1.0" encoding="UTF-8"?>, CR LF, the top-level nodes
  // (comments, processing instructions, the document element) each followed
  // by CR LF. Inside the document element the text is written as it stands.
  void SaveToStream(rtl::Stream& stream) const;
  std::string SaveToBytes() const;

  // Null when the document has no document element.
  XmlNode DocumentElement() const;

 private:
  _xmlDoc* doc_ = nullptr;
};

}  // namespace xml
