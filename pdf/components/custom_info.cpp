#include "pdf/components/custom_info.h"

#include "pdf/components/ex_document.h"
#include "pdf/core/pd_document.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/unicode.h"
#include "platform/xml/xml_text.h"

namespace pdf {

namespace {

constexpr char16_t kRdfNamespace[] = u"http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr char16_t kIXNamespace[] = u"http://ns.adobe.com/iX/1.0/";

struct SchemaRow {
  const char16_t* prefix;
  const char16_t* uri;
};
constexpr SchemaRow kSchemas[] = {
    {u"pdf", u"http://ns.adobe.com/pdf/1.3/"},
    {u"xmp", u"http://ns.adobe.com/xap/1.0/"},
    {u"dc", u"http://purl.org/dc/elements/1.1/"},
    {u"xmpBJ", u"http://ns.adobe.com/xap/1.0/bj/"},
    {u"xmpRights", u"http://ns.adobe.com/xap/1.0/rights/"},
    {u"xmpTPg", u"http://ns.adobe.com/xap/1.0/t/pg/"},
};

const SchemaRow& Row(TgtCustomInfoSchema Schema) {
  return kSchemas[Schema < std::size(kSchemas) ? Schema : scAdobePDF];
}

std::u16string Decimal(size_t n) {
  std::u16string out;
  const std::string s = std::to_string(n);
  return out.assign(s.begin(), s.end());
}

}  // namespace

const char16_t* SchemaPrefix(TgtCustomInfoSchema Schema) { return Row(Schema).prefix; }
const char16_t* SchemaNamespace(TgtCustomInfoSchema Schema) { return Row(Schema).uri; }

std::u16string EmptyXMPPacket() {
  return std::u16string(u"<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\r\n") +
         u"<x:xmpmeta xmlns:x='adobe:ns:meta/'>\r\n" + u"<rdf:RDF xmlns:rdf='" + kRdfNamespace + u"'\r\n" +
         u"xmlns:iX='" + kIXNamespace + u"'>\r\n" + u"</rdf:RDF>\r\n" + u"</x:xmpmeta>\r\n" +
         u"<?xpacket end='w'?>\r\n";
}

std::u16string InsertCustomPDFInfo(std::u16string Packet, const TgtCustomPDFInfo& Info) {
  if (!xml::IsNCName(Info.Name())) throw EInvalidPropertyName();
  const std::u16string prefix = SchemaPrefix(Info.Schema());
  const std::u16string& name = Info.Name();
  // Escaped: a "<" or "&" in the value would otherwise break the packet.
  const std::u16string value = xml::EscapeText(Info.Value());
  const std::u16string element = u"<" + prefix + u":" + name + u">" + value + u"</" + prefix + u":" + name + u">";
  size_t at = Packet.find(u"<" + prefix + u":");
  if (at != std::u16string::npos) {
    Packet.insert(at, element + u"\r\n");
  } else if ((at = Packet.find(prefix + u":")) != std::u16string::npos) {
    Packet.insert(at, prefix + u":" + name + u"='" + value + u"' ");
  } else {
    const std::u16string declaration = std::u16string(u"xmlns:iX='") + kIXNamespace + u"'>";
    at = Packet.find(declaration);
    if (at != std::u16string::npos) {
      at += declaration.size();
    } else {
      // Inside rdf:RDF, right after its start tag: the packet's first ">"
      // mostly closes the xpacket instruction, and a description there
      // would stand outside the root element with an undeclared prefix.
      const size_t rdf = Packet.find(u"<rdf:RDF");
      at = Packet.find(u'>', rdf == std::u16string::npos ? 0 : rdf);
      at = at == std::u16string::npos ? Packet.size() : at + 1;
    }
    Packet.insert(at, u"\r\n\r\n<rdf:Description about=''\r\nxmlns:" + prefix + u"='" + SchemaNamespace(Info.Schema()) +
                          u"'>\r\n" + element + u"\r\n</rdf:Description>\r\n");
  }
  const std::u16string bytes = u"bytes='";
  at = Packet.find(bytes);
  if (at != std::u16string::npos) {
    const size_t from = at + bytes.size();
    const size_t to = Packet.find(u'\'', from);
    if (to != std::u16string::npos) Packet.replace(from, to - from, Decimal(Packet.size()));
  }
  return Packet;
}

// ---- the component's operations ----------------------------------------------

void TgtExPDFDocument::AddCustomPDFInfo(const TgtCustomPDFInfo& CustomDocInfo) {
  if (!PDDoc()) return;
  // The packet is edited as the text its bytes hold: UTF-8, the encoding of
  // a packet that declares none and of every new one, so that a value in
  // any language keeps it well-formed. Bytes that are not UTF-8 are read,
  // and written back, as Windows-1252.
  const std::string stored = PDDoc()->GetXMPMetadata();
  const std::u16string text = rtl::FromUtf8(stored);
  if (stored.empty() || rtl::ToUtf8(text) == stored) {
    std::u16string packet = stored.empty() ? EmptyXMPPacket() : text;
    PDDoc()->SetXMPMetadata(rtl::ToUtf8(InsertCustomPDFInfo(std::move(packet), CustomDocInfo)));
    return;
  }
  PDDoc()->SetXMPMetadata(rtl::WideToAnsi(InsertCustomPDFInfo(rtl::AnsiToWide(stored), CustomDocInfo)));
}

void TgtExPDFDocument::SetXMLMetadata(const std::u16string& AXMLMetaData) {
  if (PDDoc()) PDDoc()->SetXMPMetadata(rtl::WideToAnsi(AXMLMetaData));
}

}  // namespace pdf
