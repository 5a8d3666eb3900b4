#pragma once
// The XFA packets of a form: the template (form design with its field
// nodes) and the datasets (field data) as XML documents, lookups and edits
// of their nodes by name, and the write-back of both packets into the form
// dictionary's /XFA array as new streams.
//
// Tree operations walk the children of the given node in document order.
// On each level the walk ends at the first child the operation acts on;
// any other child with children of its own is searched the same way (depth
// first) before the walk goes on with its next sibling, so a match deep in
// one branch does not stop the search of the branches after it. Names are
// compared exactly. A name that matches nothing changes nothing.
#include <memory>
#include <string>

#include "pdf/core/element.h"
#include "platform/rtl/streams.h"
#include "platform/xml/xml_document.h"

namespace pdf {

class TgtPDDocument;

class TgtPDXFADocument : public TgtPDElement {
 public:
  // Parses both packets (each stream from its position). XML that the
  // parser refuses raises its xml::XmlError; nothing outside the bytes is
  // ever read and no entity is expanded.
  TgtPDXFADocument(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, rtl::Stream& ADataSetsStream,
                   rtl::Stream& ATemplateStream);
  ~TgtPDXFADocument() override;

  // Deletes the first child of a level named ANodeName.
  void DeleteNodeInDataSets(xml::XmlNode ARootNode, const std::u16string& ANodeName);
  // Deletes the first "field" of a level whose "name" is AFieldName; other
  // "field" nodes are neither changed nor searched.
  void DeleteNodeInTemplate(xml::XmlNode ARootNode, const std::u16string& AFieldName);
  // The text of the first node named ANodeName; empty when none.
  std::u16string GetNodeValue(xml::XmlNode ARootNode, const std::u16string& ANodeName);
  void SetNodeValue(xml::XmlNode ARootNode, const std::u16string& ANodeName, const std::u16string& AValue);
  // The node is replaced at its position by a new element ANewNodeName
  // holding ANewValue.
  void UpdateNodeAt(xml::XmlNode ARootNode, const std::u16string& ANodeName, const std::u16string& ANewNodeName,
                    const std::u16string& ANewValue);
  // Renames the "field" or "exclGroup" whose "name" is AFieldName.
  void SetNodeName(xml::XmlNode ARootNode, const std::u16string& AFieldName, const std::u16string& ANewFieldName);
  // The attribute of a "field" or "exclGroup" that holds AOldValue takes
  // ANewValue.
  void SetAttributes(xml::XmlNode ARootNode, const std::u16string& AAttribute, const std::u16string& AOldValue,
                     const std::u16string& ANewValue);

  // Serialises both documents and points every "template" and "datasets"
  // entry of /XFA at a new stream holding the packet: the text after the
  // declaration and its line break, without a final line break. Nothing is
  // written when /XFA is not an array.
  void Update() override;

  // The packet in a saved document: after the declaration's ">" and the
  // line break actually written after it (CR LF or LF), without one final
  // line break.
  static std::string PacketBody(const std::string& ASaved);

  xml::XmlNode TempRootNode() const { return FTempRootNode; }
  xml::XmlNode DataRootNode() const { return FDataRootNode; }
  xml::XmlDocument& TemplateDoc() { return FTemplateDoc; }
  xml::XmlDocument& DataSetDoc() { return FDataSetDoc; }
  // The packets of the last Update; nullptr before one.
  rtl::MemoryStream* TemplateStream() const { return FTemplateStream.get(); }
  rtl::MemoryStream* DataSetStream() const { return FDataSetStream.get(); }

 private:
  void WritePacket(const std::string& AName, const std::string& ASaved);

  xml::XmlDocument FTemplateDoc, FDataSetDoc;
  xml::XmlNode FTempRootNode, FDataRootNode;
  std::unique_ptr<rtl::MemoryStream> FTemplateStream, FDataSetStream;
};

}  // namespace pdf
