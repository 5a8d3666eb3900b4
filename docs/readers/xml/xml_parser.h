#pragma once
// The Word readers' view of an XML part: a document of the platform's small
// XML model loaded with the readers' mends, and the few queries the package
// and the parsers ask of its nodes.
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/streams.h"
#include "platform/xml/simple_xml.h"

namespace readers {

// A document the readers load: doReaderMends is set from creation.
class TXMLDocument : public xml::TXmlSimpleDocument {
 public:
  TXMLDocument();
  // A detached element of this document; the caller owns it.
  std::unique_ptr<xml::TXmlNode> CreateElement(const std::u16string& AName);
  // Loads the stream from its start with a 4096-byte buffer.
  void Load(rtl::Stream& AStream);
};

class IXMLDocument : public TXMLDocument {};

// Loads a part; an absent part (null) gives a document without element.
std::unique_ptr<IXMLDocument> LoadXMLPart(rtl::Stream* AStream);

// The first child element of that name, or null.
xml::TXmlNode* FindChild(const xml::TXmlNode* ANode, std::u16string_view AName);
// The first child element of that name below the child of the first name.
xml::TXmlNode* FindChild(const xml::TXmlNode* ANode, std::u16string_view AName, std::u16string_view AInner);
// The attribute's value; empty when absent or for a null node.
std::u16string GetAttribute(const xml::TXmlNode* ANode, std::u16string_view AName);
// Whether the attribute is there with a non-empty value (the readers'
// FindAttribute: an empty value counts as absent).
bool HasAttributeValue(const xml::TXmlNode* ANode, std::u16string_view AName);
// What FindChild gives.
inline xml::TXmlNode* SelectNode(const xml::TXmlNode* ANode, std::u16string_view AName) {
  return FindChild(ANode, AName);
}
// Appends a node made by the same document; answers it borrowed.
xml::TXmlNode* AppendChild(xml::TXmlNode& AParent, std::unique_ptr<xml::TXmlNode> ANode);
xml::TXmlNode* CreateElement(xml::TXmlNode& AParent, const std::u16string& AName);

}  // namespace readers
