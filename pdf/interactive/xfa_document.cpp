#include "pdf/interactive/xfa_document.h"

#include <functional>

#include "pdf/core/catalog.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/core/streams.h"
#include "pdf/pages/new_object.h"

namespace pdf {

namespace {

using Match = std::function<bool(const xml::XmlNode&)>;
using Act = std::function<void(xml::XmlNode& parent, xml::XmlNode& child, size_t position)>;

// The walk of the header: Acts picks the child acted on, Skip the children
// that are neither acted on nor searched. Returns whether anything matched;
// with FirstOnly the first match ends the whole walk.
bool Walk(xml::XmlNode node, const Match& Acts, const Match& Skip, const Act& Do, bool FirstOnly) {
  if (!node) return false;
  bool matched = false;
  const std::vector<xml::XmlNode> children = node.ChildNodes();
  for (size_t i = 0; i < children.size(); ++i) {
    xml::XmlNode child = children[i];
    if (child.Kind() != xml::NodeKind::Element) continue;
    if (Acts(child)) {
      Do(node, child, i);
      return true;
    }
    if (Skip(child) || !child.HasChildNodes()) continue;
    if (Walk(child, Acts, Skip, Do, FirstOnly)) {
      matched = true;
      if (FirstOnly) return true;
    }
  }
  return matched;
}

Match Named(const std::u16string& name) {
  return [name](const xml::XmlNode& n) { return n.NodeName() == name; };
}

bool IsFieldNode(const xml::XmlNode& n, bool orGroup) {
  const std::u16string name = n.NodeName();
  return name == u"field" || (orGroup && name == u"exclGroup");
}

Match AttributeIs(const std::u16string& attribute, const std::u16string& value, bool orGroup) {
  return [=](const xml::XmlNode& n) { return IsFieldNode(n, orGroup) && n.Attribute(attribute) == value; };
}

const Match kNoSkip = [](const xml::XmlNode&) { return false; };

}  // namespace

std::string TgtPDXFADocument::PacketBody(const std::string& saved) {
  size_t start = saved.find('>');
  start = start == std::string::npos ? 0 : start + 1;
  if (saved.compare(start, 2, "\r\n") == 0)
    start += 2;
  else if (start < saved.size() && saved[start] == '\n')
    start += 1;
  size_t end = saved.size();
  if (end >= start + 2 && saved.compare(end - 2, 2, "\r\n") == 0)
    end -= 2;
  else if (end > start && saved[end - 1] == '\n')
    end -= 1;
  return saved.substr(start, end - start);
}

TgtPDXFADocument::TgtPDXFADocument(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                   rtl::Stream& ADataSetsStream, rtl::Stream& ATemplateStream) {
  FParentDoc = AParentDoc;
  FParentElement = AParentElement;
  FDataSetDoc.LoadFromStream(ADataSetsStream);
  FTemplateDoc.LoadFromStream(ATemplateStream);
  FTempRootNode = FTemplateDoc.DocumentElement();
  FDataRootNode = FDataSetDoc.DocumentElement();
}

TgtPDXFADocument::~TgtPDXFADocument() = default;

void TgtPDXFADocument::DeleteNodeInDataSets(xml::XmlNode ARootNode, const std::u16string& ANodeName) {
  Walk(ARootNode, Named(ANodeName), kNoSkip,
       [](xml::XmlNode& parent, xml::XmlNode& child, size_t) { parent.DeleteChild(child); }, false);
}

void TgtPDXFADocument::DeleteNodeInTemplate(xml::XmlNode ARootNode, const std::u16string& AFieldName) {
  Walk(ARootNode, AttributeIs(u"name", AFieldName, false), [](const xml::XmlNode& n) { return IsFieldNode(n, false); },
       [](xml::XmlNode& parent, xml::XmlNode& child, size_t) { parent.DeleteChild(child); }, false);
}

std::u16string TgtPDXFADocument::GetNodeValue(xml::XmlNode ARootNode, const std::u16string& ANodeName) {
  std::u16string value;
  Walk(ARootNode, Named(ANodeName), kNoSkip,
       [&](xml::XmlNode&, xml::XmlNode& child, size_t) { value = child.Text(); }, true);
  return value;
}

void TgtPDXFADocument::SetNodeValue(xml::XmlNode ARootNode, const std::u16string& ANodeName,
                                    const std::u16string& AValue) {
  Walk(ARootNode, Named(ANodeName), kNoSkip,
       [&](xml::XmlNode&, xml::XmlNode& child, size_t) { child.SetText(AValue); }, false);
}

void TgtPDXFADocument::UpdateNodeAt(xml::XmlNode ARootNode, const std::u16string& ANodeName,
                                    const std::u16string& ANewNodeName, const std::u16string& ANewValue) {
  Walk(ARootNode, Named(ANodeName), kNoSkip,
       [&](xml::XmlNode& parent, xml::XmlNode& child, size_t position) {
         parent.DeleteChild(child);
         parent.InsertElement(position, ANewNodeName).SetText(ANewValue);
       },
       false);
}

void TgtPDXFADocument::SetNodeName(xml::XmlNode ARootNode, const std::u16string& AFieldName,
                                   const std::u16string& ANewFieldName) {
  Walk(ARootNode, AttributeIs(u"name", AFieldName, true), [](const xml::XmlNode& n) { return IsFieldNode(n, true); },
       [&](xml::XmlNode&, xml::XmlNode& child, size_t) { child.SetAttribute(u"name", ANewFieldName); }, false);
}

void TgtPDXFADocument::SetAttributes(xml::XmlNode ARootNode, const std::u16string& AAttribute,
                                     const std::u16string& AOldValue, const std::u16string& ANewValue) {
  Walk(ARootNode, AttributeIs(AAttribute, AOldValue, true), [](const xml::XmlNode& n) { return IsFieldNode(n, true); },
       [&](xml::XmlNode&, xml::XmlNode& child, size_t) { child.SetAttribute(AAttribute, ANewValue); }, false);
}

void TgtPDXFADocument::Update() {
  TgtPDElement::Update();
  FTemplateStream = std::make_unique<rtl::MemoryStream>();
  FTemplateDoc.SaveToStream(*FTemplateStream);
  FDataSetStream = std::make_unique<rtl::MemoryStream>();
  FDataSetDoc.SaveToStream(*FDataSetStream);
  WritePacket("template", FTemplateStream->Bytes());
  WritePacket("datasets", FDataSetStream->Bytes());
}

void TgtPDXFADocument::WritePacket(const std::string& AName, const std::string& ASaved) {
  auto* doc = static_cast<TgtPDDocument*>(FParentDoc);
  TgtPDCatalog* catalog = doc ? doc->Catalog() : nullptr;
  TgtPDDictionary* root = catalog ? catalog->Dictionary() : nullptr;
  TgtPDBaseObject* form = root ? root->LookUp("AcroForm") : nullptr;
  TgtPDBaseObject* xfa = form && form->IsDict() ? static_cast<TgtPDDictionary*>(form)->LookUp("XFA") : nullptr;
  if (!xfa || !xfa->IsArray()) return;
  auto* array = static_cast<TgtPDArray*>(xfa);
  const std::string body = PacketBody(ASaved);
  for (int32_t i = 0; i + 1 < array->GetLength(); ++i) {
    const TgtPDBaseObject* e = array->Get(i);
    const auto* s = e && e->IsString() ? static_cast<const TgtPDString*>(e) : nullptr;
    if (!s || (s->IsHexString() ? s->GetHexToString() : s->GetString()) != AName) continue;
    auto dict = std::make_unique<TgtPDDictionary>(array->GetParentDoc());
    dict->Add("Length", std::make_unique<TgtPDInteger>(static_cast<int64_t>(body.size())));
    TgtStreamRef data(new TgtMemoryStream(new rtl::MemoryStream(body), true));
    auto stream = std::make_unique<TgtPDStream>(std::move(data), std::move(dict), NextObjectNumber(*doc), 0);
    stream->SetIsChanged(true);
    const int32_t num = stream->GetObjNumber();
    doc->BaseDoc()->AddToCollection(std::move(stream));
    array->SetValue(std::make_unique<TgtPDIndirectRef>(num, 0), i + 1);
    array->SetIsChanged(true);
  }
}

}  // namespace pdf
