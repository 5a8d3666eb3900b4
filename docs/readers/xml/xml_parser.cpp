#include "docs/readers/xml/xml_parser.h"

namespace readers {

TXMLDocument::TXMLDocument() {
  xml::TXmlOptions options = Options();
  options.Include(xml::doReaderMends);
  SetOptions(options);
}

std::unique_ptr<xml::TXmlNode> TXMLDocument::CreateElement(const std::u16string& AName) {
  return CreateNode(AName, xml::ntElement);
}

void TXMLDocument::Load(rtl::Stream& AStream) {
  AStream.SetPosition(0);
  LoadFromStream(AStream, 4096);
}

std::unique_ptr<IXMLDocument> LoadXMLPart(rtl::Stream* AStream) {
  auto doc = std::make_unique<IXMLDocument>();
  if (AStream) doc->Load(*AStream);
  return doc;
}

xml::TXmlNode* FindChild(const xml::TXmlNode* ANode, std::u16string_view AName) {
  if (!ANode) return nullptr;
  return ANode->Find(AName, {xml::ntElement});
}

xml::TXmlNode* FindChild(const xml::TXmlNode* ANode, std::u16string_view AName, std::u16string_view AInner) {
  return FindChild(FindChild(ANode, AName), AInner);
}

std::u16string GetAttribute(const xml::TXmlNode* ANode, std::u16string_view AName) {
  return ANode ? ANode->Attribute(AName) : std::u16string();
}

bool HasAttributeValue(const xml::TXmlNode* ANode, std::u16string_view AName) {
  return !GetAttribute(ANode, AName).empty();
}

xml::TXmlNode* AppendChild(xml::TXmlNode& AParent, std::unique_ptr<xml::TXmlNode> ANode) {
  xml::TXmlNode* raw = ANode.get();
  AParent.ChildNodes().Add(std::move(ANode));
  return raw;
}

xml::TXmlNode* CreateElement(xml::TXmlNode& AParent, const std::u16string& AName) {
  return AParent.AddChild(AName, xml::ntElement);
}

}  // namespace readers
