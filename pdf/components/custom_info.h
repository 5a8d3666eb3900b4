#pragma once
// Custom properties of the XMP metadata packet: the property object, the
// schema table, the empty packet and the insertion of a property into a
// packet by plain text editing (no XML parser touches the packet).
#include <cstdint>
#include <string>

#include "pdf/components/errors.h"

namespace pdf {

enum TgtCustomInfoSchema : uint8_t {
  scAdobePDF,
  scBasic,
  scDublinCore,
  scJobTicket,
  scRightsManagement,
  scPagedText,
};

// The schema's prefix ("pdf", "xmp", "dc", "xmpBJ", "xmpRights", "xmpTPg")
// and namespace URI.
const char16_t* SchemaPrefix(TgtCustomInfoSchema Schema);
const char16_t* SchemaNamespace(TgtCustomInfoSchema Schema);

// "Invalid custom property name": a property Name that is no XML name
// (without a colon) would make the packet unreadable.
class EInvalidPropertyName : public EPDFException {
 public:
  EInvalidPropertyName() : EPDFException(std::u16string(u"Invalid custom property name")) {}
};

class TgtCustomPDFInfo {
 public:
  TgtCustomPDFInfo() = default;
  explicit TgtCustomPDFInfo(TgtCustomInfoSchema ASchema) : FSchema(ASchema) {}

  TgtCustomInfoSchema Schema() const { return FSchema; }
  void SetSchema(TgtCustomInfoSchema Value) { FSchema = Value; }
  // Held for the caller; the packet editing does not read it.
  const std::u16string& URI() const { return FURI; }
  void SetURI(const std::u16string& Value) { FURI = Value; }
  const std::u16string& Name() const { return FName; }
  void SetName(const std::u16string& Value) { FName = Value; }
  const std::u16string& Value() const { return FValue; }
  void SetValue(const std::u16string& Value) { FValue = Value; }

 private:
  TgtCustomInfoSchema FSchema = scAdobePDF;
  std::u16string FURI, FName, FValue;
};

// The packet a document without metadata starts from: CR LF line ends, an
// empty begin attribute.
std::u16string EmptyXMPPacket();

// The packet with the property inserted: before the first element of the
// schema's prefix, else before its first attribute, else as a new
// description after the iX declaration; without one, after the start tag
// of rdf:RDF (after the packet's first ">" without rdf:RDF, at its end
// without any ">"). The value is escaped (xml::EscapeText: characters XML
// cannot hold are dropped); a "bytes='...'" count becomes the packet's
// length in characters (left alone without a closing apostrophe).
// EInvalidPropertyName for a Name that is no XML name.
std::u16string InsertCustomPDFInfo(std::u16string Packet, const TgtCustomPDFInfo& Info);

}  // namespace pdf
