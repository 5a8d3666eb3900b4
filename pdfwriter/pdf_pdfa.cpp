// The parts of a PDF/A file the writer supplies: the sRGB output intent and
// colour space, each with its own copy of the profile, and the XMP metadata
// packet stating the part, the conformance and, for an attached electronic
// invoice, its conformance level.
#include <cstdlib>

#include "docengine/settings.h"
#include "pdfwriter/common/icc_profile.h"
#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/xml_document.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/xml/xml_text.h"

namespace pdfwriter {

namespace {

constexpr char16_t kInvoiceName[] = u"ZUGFeRD-invoice.xml";

// The local time as "yyyy-mm-ddThh:nn:ss" and the zone as "+hh:mm".
std::string XmpDate() {
  const rtl::TDateTime now = rtl::Now();
  const int bias = rtl::StandardBiasMinutes();  // UTC = local + bias
  const int offset = std::abs(bias);
  char zone[8];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", bias > 0 ? '-' : '+', (offset / 60) % 100, offset % 60);
  return rtl::FormatDateTime(std::string_view("yyyy-mm-dd"), now) + "T" +
         rtl::FormatDateTime(std::string_view("hh:nn:ss"), now) + zone;
}

// Element text of the packet: UTF-8 with the markup characters escaped
// and the characters XML cannot hold dropped.
std::string XmlText(std::u16string_view text) {
  std::string out;
  for (char c : rtl::ToUtf8(xml::XmlChars(text))) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::u16string LocalName(const std::u16string& name) {
  const size_t colon = name.rfind(u':');
  return colon == std::u16string::npos ? name : name.substr(colon + 1);
}

// The level an invoice's guideline identifier ends in, upper case; empty when
// the tree names none. The walk starts at the first child of the document
// element's first child, and a node without children ends it.
std::string InvoiceLevel(const TXmlSimpleDocument& invoice) {
  const TXmlNode* element = invoice.DocumentElement();
  if (!element || !element->HasChildNodes() || !element->FirstChild()->HasChildNodes()) return {};
  for (const TXmlNode* node = element->FirstChild()->FirstChild(); node; node = node->NextSibling()) {
    if (LocalName(node->Name()) != u"GuidelineSpecifiedDocumentContextParameter") continue;
    for (const TXmlNode* child = node->HasChildNodes() ? node->FirstChild() : nullptr; child;
         child = child->NextSibling()) {
      if (LocalName(child->Name()) == u"ID") return rtl::ToUtf8(rtl::Upper(LocalName(child->Text())));
    }
    return {};  // the first parameter without an identifier names no level
  }
  return {};
}

}  // namespace

std::string TgtCustomPDFEngine::GetCSForFill(const std::string& rgb) const {
  return IsPDFAVersion(FVersion) ? "/CS0 cs " + rgb + " scn" : rgb + " rg";
}

std::string TgtCustomPDFEngine::GetCSForStroke(const std::string& rgb) const {
  return IsPDFAVersion(FVersion) ? "/CS0 CS " + rgb + " SCN" : rgb + " RG";
}

std::string TgtCustomPDFEngine::XmpText(std::u16string_view text) { return XmlText(text); }

std::string TgtCustomPDFEngine::GetDestinationProfileObjStr() {
  FDetinatonPosition = NextObjectNumber();
  WriteProfileStream(*FWriter, FDetinatonPosition, [this](rtl::MemoryStream& stream, int64_t count, int32_t number) {
    EncryptObjectStream(stream, count, 0, number);
  });
  return std::to_string(FDetinatonPosition);
}

std::string TgtCustomPDFEngine::PDFACatalogEntries() {
  if (!IsPDFAVersion(FVersion)) return {};
  std::string text = "/Metadata " + GetMatafileDictionaryObjStr() + " 0 R";
  text += "/OutputIntents[<</OutputCondition()/DestOutputProfile " + GetDestinationProfileObjStr() +
          " 0 R/Type/OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier(Custom)/Info(sRGB IEC61966-2.1)/"
          "RegistryName(http://www.color.org)>>]";
  return text;
}

int32_t TgtCustomPDFEngine::WriteColourSpace() {
  if (!IsPDFAVersion(FVersion)) return 0;
  FColourSpaceObject = NextObjectNumber();
  const std::string profile = GetDestinationProfileObjStr();
  WriteObject("[/ICCBased " + profile + " 0 R]", FColourSpaceObject, true);
  return FColourSpaceObject;
}

std::optional<std::string> TgtCustomPDFEngine::InvoiceConformanceLevel() {
  for (const auto& [name, folder] : FAttachDocumemetFileList) {
    if (name != kInvoiceName || folder.empty()) continue;
    // Any fault in the file states no level rather than stopping the document.
    try {
      rtl::FileStream file(folder + u"/" + name, rtl::fmOpenRead | rtl::fmShareDenyWrite);
      TXmlSimpleDocument invoice;
      invoice.LoadFromStream(file, 4096);
      return InvoiceLevel(invoice);
    } catch (const std::exception&) {
      return std::nullopt;  // unreadable: the attachment is left out too
    }
  }
  return std::nullopt;
}

std::string TgtCustomPDFEngine::XmpPacket(const std::string& date) {
  const std::string crlf = kCRLF;
  auto line = [&](int tabs, const std::string& text) { return std::string(tabs, '\t') + text + crlf; };
  const docengine::TgtDocInfo& info = DocInfo();
  std::string p = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>" + crlf;
  p += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 5.2-c001 63.139439, 2010/09/27-13:37:26        "
       "\">" + crlf;
  p += line(1, "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">");
  p += line(2, "<rdf:Description rdf:about=\"\" ");
  p += line(3, "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" ");
  p += line(3, "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"");
  p += line(3, "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"");
  p += line(3, "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">");
  p += line(4, "<xmp:CreateDate>" + date + "</xmp:CreateDate>");
  p += line(4, "<xmp:CreatorTool>" + XmlText(info.Creator()) + "</xmp:CreatorTool>");
  p += line(4, "<xmp:ModifyDate>" + date + "</xmp:ModifyDate>");
  p += line(4, "<xmp:MetadataDate>" + date + "</xmp:MetadataDate>");
  if (!FProducer.empty()) p += line(4, "<pdf:Producer>" + XmlText(FProducer) + "</pdf:Producer>");
  p += line(4, "<pdf:Keywords>" + XmlText(info.Keywords()) + "</pdf:Keywords>");
  p += line(4, "<dc:creator>");
  p += line(5, "<rdf:Seq><rdf:li>" + XmlText(info.Author()) + "</rdf:li></rdf:Seq>");
  p += line(4, "</dc:creator>");
  const char part = FVersion == PDFA_VER1B ? '1' : FVersion == PDFA_VER2B ? '2' : '3';
  p += line(4, std::string("<pdfaid:part>") + part + "</pdfaid:part>");
  p += line(4, "<pdfaid:conformance>B</pdfaid:conformance>");
  p += line(2, "</rdf:Description>");
  if (FVersion == PDFA_VER3B && FAttachFiles) {
    if (const std::optional<std::string> level = InvoiceConformanceLevel()) {
      p += line(2, "<rdf:Description");
      p += line(3, "xmlns:zf=\"urn:ferd:pdfa:CrossIndustryDocument:invoice:1p0#\"");
      p += line(3, "rdf:about=\"\"");
      p += line(3, "zf:ConformanceLevel=\"" + XmlText(rtl::FromUtf8(*level)) + "\"");
      p += line(3, "zf:DocumentFileName=\"ZUGFeRD-invoice.xml\"");
      p += line(3, "zf:DocumentType=\"INVOICE\"");
      p += line(3, "zf:Version=\"1.0\"");
      p += line(2, "/>");
    }
  }
  p += CustomXmpDescriptions();
  p += line(1, "</rdf:RDF>");
  p += "</x:xmpmeta>" + crlf;
  p += "<?xpacket end=\"w\"?>";
  return p;
}

std::string TgtCustomPDFEngine::GetMatafileDictionaryObjStr() {
  if (!IsPDFAVersion(FVersion)) return {};
  const int32_t length = NextObjectNumber();
  FmetadataObject = NextObjectNumber();
  WriteObject("/Subtype/XML/Type/Metadata/Length " + ObjectReference(length) + kCRLF, FmetadataObject, false);
  rtl::MemoryStream packet(XmpPacket(XmpDate()));
  const int64_t size = packet.Size();
  EncryptObjectStream(packet, size, 0, FmetadataObject);
  FWriter->WriteStreamData(packet.Bytes());
  WriteObject(std::to_string(size), length, true);
  return std::to_string(FmetadataObject);
}

}  // namespace pdfwriter
