#include "platform/xml/xml_document.h"

#include <dlfcn.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <mutex>
#include <type_traits>

#include "platform/rtl/unicode.h"

namespace xml {
namespace {

// libxml2 is opened when the first XML is read or made, not when the program
// starts: most runs never touch XML, and binding the library and the ICU it
// brings cost every start about a million instructions and 50 page faults.
struct XmlLibrary {
  decltype(&::xmlFreeDoc) xmlFreeDoc = nullptr;
  decltype(&::xmlNodeSetContent) xmlNodeSetContent = nullptr;
  decltype(&::xmlDocGetRootElement) xmlDocGetRootElement = nullptr;
  decltype(&::xmlAddChild) xmlAddChild = nullptr;
  decltype(&::xmlValidateQName) xmlValidateQName = nullptr;
  decltype(&::xmlUnlinkNode) xmlUnlinkNode = nullptr;
  decltype(&::xmlSetProp) xmlSetProp = nullptr;
  decltype(&::xmlSetNsProp) xmlSetNsProp = nullptr;
  decltype(&::xmlSetExternalEntityLoader) xmlSetExternalEntityLoader = nullptr;
  decltype(&::xmlSaveTree) xmlSaveTree = nullptr;
  decltype(&::xmlSaveToBuffer) xmlSaveToBuffer = nullptr;
  decltype(&::xmlSaveClose) xmlSaveClose = nullptr;
  decltype(&::xmlNewParserCtxt) xmlNewParserCtxt = nullptr;
  decltype(&::xmlNewDocTextLen) xmlNewDocTextLen = nullptr;
  decltype(&::xmlNewDocNode) xmlNewDocNode = nullptr;
  decltype(&::xmlNewDoc) xmlNewDoc = nullptr;
  decltype(&::xmlInitParser) xmlInitParser = nullptr;
  decltype(&::xmlFreeParserCtxt) xmlFreeParserCtxt = nullptr;
  decltype(&::xmlFreeNode) xmlFreeNode = nullptr;
  decltype(&::xmlCtxtReadMemory) xmlCtxtReadMemory = nullptr;
  decltype(&::xmlCtxtGetLastError) xmlCtxtGetLastError = nullptr;
  decltype(&::xmlBufferLength) xmlBufferLength = nullptr;
  decltype(&::xmlBufferFree) xmlBufferFree = nullptr;
  decltype(&::xmlBufferEmpty) xmlBufferEmpty = nullptr;
  decltype(&::xmlBufferCreate) xmlBufferCreate = nullptr;
  decltype(&::xmlBufferContent) xmlBufferContent = nullptr;
  decltype(&::xmlAddPrevSibling) xmlAddPrevSibling = nullptr;
};

const XmlLibrary& Lib() {
  static const XmlLibrary api = [] {
    XmlLibrary api;
    void* lib = dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) throw XmlError(u"The XML library cannot be loaded: " + rtl::FromUtf8(dlerror()));
    const auto Load = [lib](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn) throw XmlError(u"The XML library lacks " + rtl::FromUtf8(name));
    };
    Load(api.xmlFreeDoc, "xmlFreeDoc");
    Load(api.xmlNodeSetContent, "xmlNodeSetContent");
    Load(api.xmlDocGetRootElement, "xmlDocGetRootElement");
    Load(api.xmlAddChild, "xmlAddChild");
    Load(api.xmlValidateQName, "xmlValidateQName");
    Load(api.xmlUnlinkNode, "xmlUnlinkNode");
    Load(api.xmlSetProp, "xmlSetProp");
    Load(api.xmlSetNsProp, "xmlSetNsProp");
    Load(api.xmlSetExternalEntityLoader, "xmlSetExternalEntityLoader");
    Load(api.xmlSaveTree, "xmlSaveTree");
    Load(api.xmlSaveToBuffer, "xmlSaveToBuffer");
    Load(api.xmlSaveClose, "xmlSaveClose");
    Load(api.xmlNewParserCtxt, "xmlNewParserCtxt");
    Load(api.xmlNewDocTextLen, "xmlNewDocTextLen");
    Load(api.xmlNewDocNode, "xmlNewDocNode");
    Load(api.xmlNewDoc, "xmlNewDoc");
    Load(api.xmlInitParser, "xmlInitParser");
    Load(api.xmlFreeParserCtxt, "xmlFreeParserCtxt");
    Load(api.xmlFreeNode, "xmlFreeNode");
    Load(api.xmlCtxtReadMemory, "xmlCtxtReadMemory");
    Load(api.xmlCtxtGetLastError, "xmlCtxtGetLastError");
    Load(api.xmlBufferLength, "xmlBufferLength");
    Load(api.xmlBufferFree, "xmlBufferFree");
    Load(api.xmlBufferEmpty, "xmlBufferEmpty");
    Load(api.xmlBufferCreate, "xmlBufferCreate");
    Load(api.xmlBufferContent, "xmlBufferContent");
    Load(api.xmlAddPrevSibling, "xmlAddPrevSibling");
    return api;
  }();
  return api;
}

// No parse of ours may load anything from outside its bytes: the DTD loading
// and entity substitution options are off, and should a load be asked for
// anyway, it is refused here.
xmlParserInputPtr RefuseExternalLoad(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    Lib().xmlInitParser();
    Lib().xmlSetExternalEntityLoader(RefuseExternalLoad);
  });
}

constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

std::u16string FromX(const xmlChar* s) {
  return s ? rtl::FromUtf8(reinterpret_cast<const char*>(s)) : std::u16string();
}

std::string CheckedName(std::u16string_view name) {
  std::string utf8 = rtl::ToUtf8(name);
  if (utf8.empty() || Lib().xmlValidateQName(X(utf8), 0) != 0)
    throw XmlError(u"Invalid XML name: " + std::u16string(name));
  return utf8;
}

std::u16string QualifiedName(const xmlChar* prefix, const xmlChar* local) {
  std::u16string name;
  if (prefix) name = FromX(prefix) + u":";
  return name + FromX(local);
}

xmlAttrPtr FindAttribute(xmlNodePtr node, std::u16string_view name) {
  if (!node || node->type != XML_ELEMENT_NODE) return nullptr;
  for (xmlAttrPtr a = node->properties; a; a = a->next)
    if (QualifiedName(a->ns ? a->ns->prefix : nullptr, a->name) == name) return a;
  return nullptr;
}

void CollectText(xmlNodePtr node, std::string& out) {
  for (xmlNodePtr c = node->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      if (c->content) out += reinterpret_cast<const char*>(c->content);
    } else if (c->type == XML_ELEMENT_NODE) {
      CollectText(c, out);
    }
    // Entity references are skipped: their definitions are never expanded.
  }
}

struct XmlBuffer {
  xmlBufferPtr buf = Lib().xmlBufferCreate();
  ~XmlBuffer() { Lib().xmlBufferFree(buf); }
};

}  // namespace

NodeKind XmlNode::Kind() const {
  switch (node_ ? node_->type : XML_DOCUMENT_NODE) {
    case XML_ELEMENT_NODE: return NodeKind::Element;
    case XML_TEXT_NODE: return NodeKind::Text;
    case XML_CDATA_SECTION_NODE: return NodeKind::CData;
    case XML_COMMENT_NODE: return NodeKind::Comment;
    case XML_PI_NODE: return NodeKind::ProcessingInstruction;
    case XML_ENTITY_REF_NODE: return NodeKind::EntityReference;
    default: return NodeKind::Other;
  }
}

std::u16string XmlNode::NodeName() const {
  if (!node_) return {};
  switch (node_->type) {
    case XML_ELEMENT_NODE: return QualifiedName(node_->ns ? node_->ns->prefix : nullptr, node_->name);
    case XML_TEXT_NODE: return u"#text";
    case XML_CDATA_SECTION_NODE: return u"#cdata-section";
    case XML_COMMENT_NODE: return u"#comment";
    default: return FromX(node_->name);
  }
}

std::vector<XmlNode> XmlNode::ChildNodes() const {
  std::vector<XmlNode> children;
  if (node_ && node_->type != XML_ENTITY_REF_NODE)
    for (xmlNodePtr c = node_->children; c; c = c->next) children.emplace_back(c);
  return children;
}

bool XmlNode::HasChildNodes() const {
  return node_ && node_->type != XML_ENTITY_REF_NODE && node_->children != nullptr;
}

XmlNode XmlNode::Parent() const {
  if (!node_ || !node_->parent || node_->parent->type != XML_ELEMENT_NODE) return XmlNode();
  return XmlNode(node_->parent);
}

std::optional<std::u16string> XmlNode::Attribute(std::u16string_view name) const {
  xmlAttrPtr a = FindAttribute(node_, name);
  if (!a) return std::nullopt;
  std::string value;
  for (xmlNodePtr c = a->children; c; c = c->next)
    if (c->type == XML_TEXT_NODE && c->content) value += reinterpret_cast<const char*>(c->content);
  return rtl::FromUtf8(value);
}

void XmlNode::SetAttribute(std::u16string_view name, std::u16string_view value) {
  if (!node_ || node_->type != XML_ELEMENT_NODE) return;
  std::string utf8Value = rtl::ToUtf8(value);
  if (xmlAttrPtr a = FindAttribute(node_, name)) {
    Lib().xmlSetNsProp(node_, a->ns, a->name, X(utf8Value));
    return;
  }
  Lib().xmlSetProp(node_, X(CheckedName(name)), X(utf8Value));
}

std::u16string XmlNode::Text() const {
  if (!node_) return {};
  if (node_->type == XML_ELEMENT_NODE) {
    std::string out;
    CollectText(node_, out);
    return rtl::FromUtf8(out);
  }
  if (node_->type == XML_ENTITY_REF_NODE) return {};
  return FromX(node_->content);
}

void XmlNode::SetText(std::u16string_view value) {
  if (!node_) return;
  std::string utf8 = rtl::ToUtf8(value);
  if (node_->type == XML_ELEMENT_NODE) {
    // Not Lib().xmlNodeSetContent with the text: it would read "&..." as entity
    // references. The new text node stores the characters as given.
    Lib().xmlNodeSetContent(node_, nullptr);
    if (!utf8.empty()) Lib().xmlAddChild(node_, Lib().xmlNewDocTextLen(node_->doc, X(utf8), static_cast<int>(utf8.size())));
  } else if (node_->type == XML_TEXT_NODE || node_->type == XML_CDATA_SECTION_NODE ||
             node_->type == XML_COMMENT_NODE) {
    Lib().xmlNodeSetContent(node_, X(utf8));
  }
}

void XmlNode::DeleteChild(XmlNode child) {
  xmlNodePtr c = child.node_;
  if (!node_ || !c || c->parent != node_) return;
  Lib().xmlUnlinkNode(c);
  Lib().xmlFreeNode(c);
}

XmlNode XmlNode::InsertElement(size_t position, std::u16string_view name) {
  if (!node_ || node_->type != XML_ELEMENT_NODE) return XmlNode();
  xmlNodePtr element = Lib().xmlNewDocNode(node_->doc, nullptr, X(CheckedName(name)), nullptr);
  xmlNodePtr at = node_->children;
  for (size_t i = 0; at && i < position; ++i) at = at->next;
  // Adding beside a text node may merge texts; an element never merges.
  if (at) Lib().xmlAddPrevSibling(at, element);
  else Lib().xmlAddChild(node_, element);
  return XmlNode(element);
}

XmlDocument::XmlDocument() {
  InitLibrary();
  doc_ = Lib().xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  if (!doc_) throw rtl::OutOfMemory("Out of memory");
}

XmlDocument::~XmlDocument() { Lib().xmlFreeDoc(doc_); }

namespace {

// Parses bytes into a new tree; encoding null means the declared one.
xmlDocPtr Parse(std::string_view bytes, const char* encoding) {
  if (bytes.size() > INT_MAX) throw XmlError("Invalid XML: the document is too large");
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(Lib().xmlNewParserCtxt(), Lib().xmlFreeParserCtxt);
  if (!ctxt) throw rtl::OutOfMemory("Out of memory");
  xmlDocPtr doc = Lib().xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding,
                                    kParseOptions);
  if (doc && ctxt->wellFormed && Lib().xmlDocGetRootElement(doc)) return doc;
  Lib().xmlFreeDoc(doc);
  const xmlError* error = Lib().xmlCtxtGetLastError(ctxt.get());
  std::string message = "Invalid XML: ";
  if (error && error->message) {
    std::string text = error->message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    message += text + " (line " + std::to_string(error->line) + ")";
  } else {
    message += "no document element";
  }
  throw XmlError(message);
}

}  // namespace

void XmlDocument::LoadFromStream(rtl::Stream& stream) { LoadFromBytes(stream.ReadAll()); }

void XmlDocument::LoadFromBytes(std::string_view bytes) {
  xmlDocPtr doc = Parse(bytes, nullptr);
  Lib().xmlFreeDoc(doc_);
  doc_ = doc;
}

void XmlDocument::LoadFromText(std::u16string_view text) {
  xmlDocPtr doc = Parse(rtl::ToUtf8(text), "UTF-8");
  Lib().xmlFreeDoc(doc_);
  doc_ = doc;
}

std::string XmlDocument::SaveToBytes() const {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  XmlBuffer buffer;
  if (!buffer.buf) throw rtl::OutOfMemory("Out of memory");
  for (xmlNodePtr c = doc_->children; c; c = c->next) {
    Lib().xmlBufferEmpty(buffer.buf);
    xmlSaveCtxtPtr save = Lib().xmlSaveToBuffer(buffer.buf, "UTF-8", XML_SAVE_NO_DECL);
    if (!save) throw rtl::OutOfMemory("Out of memory");
    Lib().xmlSaveTree(save, c);
    Lib().xmlSaveClose(save);
    out.append(reinterpret_cast<const char*>(Lib().xmlBufferContent(buffer.buf)),
               static_cast<size_t>(Lib().xmlBufferLength(buffer.buf)));
    out += "\r\n";
  }
  return out;
}

void XmlDocument::SaveToStream(rtl::Stream& stream) const { stream.WriteBytes(SaveToBytes()); }

XmlNode XmlDocument::DocumentElement() const { return XmlNode(Lib().xmlDocGetRootElement(doc_)); }

}  // namespace xml
