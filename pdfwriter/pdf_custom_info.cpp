// Custom document information, written as an XMP metadata stream (or as
// further descriptions of the PDF/A packet), and attaching files by path.
#include "pdfwriter/annotations.h"
#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/xml/xml_text.h"

namespace pdfwriter {

namespace {

struct SchemaNames {
  const char* prefix;
  const char* uri;
};

constexpr SchemaNames kSchemas[] = {{"pdf", "http://ns.adobe.com/pdf/1.3/"},
                                    {"xmp", "http://ns.adobe.com/xap/1.0/"},
                                    {"dc", "http://purl.org/dc/elements/1.1/"},
                                    {"xmpBJ", "http://ns.adobe.com/xap/1.0/bj/"},
                                    {"xmpRights", "http://ns.adobe.com/xap/1.0/rights/"},
                                    {"xmpTPg", "http://ns.adobe.com/xap/1.0/t/pg/"}};

const SchemaNames& Schema(TgtCustomDocInfoSchema schema) { return kSchemas[schema < std::size(kSchemas) ? schema : 0]; }

bool InRanges(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
  for (const auto& [low, high] : ranges)
    if (c >= low && c <= high) return true;
  return false;
}

// XML 1.0 (fifth edition) name characters, the colon left out: the name
// follows a prefix.
bool IsNameStart(char32_t c) {
  return c == U'_' || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
         InRanges(c, {{0xC0, 0xD6},
                      {0xD8, 0xF6},
                      {0xF8, 0x2FF},
                      {0x370, 0x37D},
                      {0x37F, 0x1FFF},
                      {0x200C, 0x200D},
                      {0x2070, 0x218F},
                      {0x2C00, 0x2FEF},
                      {0x3001, 0xD7FF},
                      {0xF900, 0xFDCF},
                      {0xFDF0, 0xFFFD},
                      {0x10000, 0xEFFFF}});
}

bool IsNameChar(char32_t c) {
  return IsNameStart(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') ||
         InRanges(c, {{0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}});
}

bool IsXmlName(std::u16string_view name) {
  if (name.empty()) return false;
  bool first = true;
  for (size_t i = 0; i < name.size(); ++i) {
    char32_t c = name[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    }
    if (!(first ? IsNameStart(c) : IsNameChar(c))) return false;
    first = false;
  }
  return true;
}

// Element text in UTF-8 with the markup characters escaped and the
// characters XML cannot hold dropped.
std::string XmlValue(std::u16string_view text) {
  std::string out;
  for (char c : rtl::ToUtf8(xml::XmlChars(text))) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Element(const TgtPDFCustomDocInfo& info) {
  const std::string name = std::string(Schema(info.Schema()).prefix) + ":" + rtl::ToUtf8(info.Name());
  return "<" + name + ">" + XmlValue(info.Value()) + "</" + name + ">";
}

}  // namespace

const char* CustomDocInfoNamespace(TgtCustomDocInfoSchema schema) { return Schema(schema).uri; }
const char* CustomDocInfoPrefix(TgtCustomDocInfoSchema schema) { return Schema(schema).prefix; }

void TgtExPDFEngine::AddCustomDocInfo(std::unique_ptr<TgtPDFCustomDocInfo> ACustomDocInfo) {
  if (!ACustomDocInfo || !IsDocumentStarted() || !FWriter) return;
  if (!IsXmlName(ACustomDocInfo->Name()))
    throw rtl::Exception(u"The custom document information name is not an XML name: \"" + ACustomDocInfo->Name() +
                         u"\"");
  FCstDocInfoList.push_back(std::move(ACustomDocInfo));
}

void TgtExPDFEngine::WriteCustomDocInfoMetadata() {
  const std::string crlf = kCRLF;
  std::string packet = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>" + crlf +
                       "<x:xmpmeta xmlns:x='adobe:ns:meta/'>" + crlf +
                       "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'" + crlf +
                       "xmlns:iX='http://ns.adobe.com/iX/1.0/'>" + crlf + crlf;
  for (const auto& info : FCstDocInfoList) {
    const SchemaNames& schema = Schema(info->Schema());
    packet += "<rdf:Description about=''" + crlf + "xmlns:" + schema.prefix + "='" + schema.uri + "'>" + crlf +
              Element(*info) + crlf + "</rdf:Description>" + crlf + crlf;
  }
  packet += "</rdf:RDF>" + crlf + "</x:xmpmeta>" + crlf + "<?xpacket end='w'?>";
  WriteObject("/Type /Metadata" + crlf + "/Subtype /XML" + crlf + "/Length " + std::to_string(packet.size()) + crlf,
              FCstDocInfo, false);
  rtl::MemoryStream data(std::move(packet));
  EncryptObjectStream(data, data.Size(), 0, FCstDocInfo);
  FWriter->WriteStreamData(data.Bytes());
}

// In a PDF/A file the entries join the one packet the catalog names.
std::string TgtExPDFEngine::CustomXmpDescriptions() {
  std::string text;
  for (const auto& info : FCstDocInfoList) {
    const SchemaNames& schema = Schema(info->Schema());
    text += "\t\t<rdf:Description rdf:about=\"\" xmlns:" + std::string(schema.prefix) + "=\"" + schema.uri + "\">" +
            kCRLF + "\t\t\t" + Element(*info) + kCRLF + "\t\t</rdf:Description>" + kCRLF;
  }
  return text;
}

namespace {

// The folder of a full path that ends with the file's name; any other
// path is taken as the folder itself.
std::u16string AttachmentFolder(const std::u16string& path, const std::u16string& name) {
  if (name.empty() || path.size() <= name.size() || !path.ends_with(name)) return path;
  const size_t cut = path.size() - name.size();
  if (path[cut - 1] != u'/') return path;
  return cut > 1 ? path.substr(0, cut - 1) : path.substr(0, cut);
}

}  // namespace

void TgtExPDFEngine::AttachFile(const std::u16string& AAttachmentFilepath, const std::u16string& AAttachmentName,
                                const std::u16string& ADescription) {
  TgtCustomPDFEngine::AttachFile(AttachmentFolder(AAttachmentFilepath, AAttachmentName), AAttachmentName, ADescription);
}

void TgtExPDFEngine::AttachFile(const std::u16string& AAttachmentFilepath, const std::u16string& AAttachmentName) {
  TgtCustomPDFEngine::AttachFile(AttachmentFolder(AAttachmentFilepath, AAttachmentName), AAttachmentName);
}

}  // namespace pdfwriter
