#include "tests/docs/readers/docx_fixture.h"

#include <zip.h>

#include <cctype>
#include <stdexcept>

namespace docxtest {

std::string Zip(const std::vector<Part>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!buffer) throw std::runtime_error("zip_source_buffer_create failed");
  zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!zip) {
    zip_source_free(buffer);
    throw std::runtime_error("zip_open_from_source failed");
  }
  zip_source_keep(buffer);
  for (const Part& p : parts) {
    zip_source_t* source = zip_source_buffer(zip, p.data.data(), p.data.size(), 0);
    const zip_int64_t index = source ? zip_file_add(zip, p.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      zip_source_free(source);
      zip_discard(zip);
      zip_source_free(buffer);
      throw std::runtime_error("zip_file_add failed for " + p.name);
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), p.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    zip_source_free(buffer);
    throw std::runtime_error("zip_close failed");
  }
  std::string bytes;
  zip_stat_t st;
  if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
    bytes.resize(st.size);
    const zip_int64_t n = zip_source_read(buffer, bytes.data(), st.size);
    bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return bytes;
}

std::string Document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
         "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" mc:Ignorable=\"w14\">"
         "<w:body>" +
         body + "</w:body></w:document>";
}

std::string A4Section() {
  return "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
         "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" "
         "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
}

std::string Docx(const std::string& body, const std::vector<Part>& more, const std::string& relationships) {
  const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
  std::string documentRels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::string packageRels;
  int id = 1;
  for (const Part& p : more) {
    if (p.name == "docProps/core.xml") {
      packageRels += "<Relationship Id=\"rIdCore\" Type=\"http://schemas.openxmlformats.org/package/2006/"
                     "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>";
      continue;
    }
    const size_t slash = p.name.rfind('/'), dot = p.name.rfind('.');
    std::string stem = p.name.substr(slash + 1, dot - slash - 1);
    // theme1.xml is related as "theme".
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) stem.pop_back();
    const std::string target = p.name.starts_with("word/") ? p.name.substr(5) : p.name.substr(slash + 1);
    documentRels += "<Relationship Id=\"rId" + std::to_string(id++) + "\" Type=\"" + rels + stem +
                    "\" Target=\"" + target + "\"/>";
  }
  documentRels += relationships + "</Relationships>";
  std::vector<Part> parts = {
      {"[Content_Types].xml", types},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           rels + "officeDocument\" Target=\"word/document.xml\"/>" + packageRels + "</Relationships>"},
      {"word/document.xml", Document(body)},
      {"word/_rels/document.xml.rels", documentRels}};
  parts.insert(parts.end(), more.begin(), more.end());
  return Zip(parts);
}

namespace {
const char kW[] = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

std::string Level(int ilvl, const std::string& format, const std::string& text, int left, int hanging,
                  const std::string& rPr = "") {
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" + format +
         "\"/><w:lvlText w:val=\"" + text + "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" +
         std::to_string(left) + "\" w:hanging=\"" + std::to_string(hanging) + "\"/></w:pPr>" + rPr + "</w:lvl>";
}
}  // namespace

std::string Styles(const std::string& content) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles ") + kW + ">" + content + "</w:styles>";
}

std::string Numbering(const std::string& content) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:numbering ") + kW + ">" + content +
         "</w:numbering>";
}

std::string Theme(const std::string& majorFonts, const std::string& minorFonts) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a:theme "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office\"><a:themeElements>"
         "<a:fontScheme name=\"Office\"><a:majorFont>" +
         majorFonts + "</a:majorFont><a:minorFont>" + minorFonts +
         "</a:minorFont></a:fontScheme></a:themeElements></a:theme>";
}

std::vector<Part> StyledListParts(const std::string& moreNumbering, const std::string& moreAbstract) {
  const std::string styles = Styles(
      "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\"/>"
      "<w:sz w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr/></w:pPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:pPr>"
      "<w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
      "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:spacing w:before=\"240\"/></w:pPr>"
      "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b/></w:rPr>"
      "</w:style>");
  const std::string theme =
      Theme("<a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>",
            "<a:latin typeface=\"Times New Roman\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
            "<a:font script=\"Grek\" typeface=\"Times New Roman\"/>");
  const std::string numbering = Numbering(
      "<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"multilevel\"/>" +
      Level(0, "decimal", "%1.", 360, 360) + Level(1, "decimal", "%1.%2.", 792, 432) +
      Level(2, "decimal", "%1.%2.%3.", 1224, 504) +
      "</w:abstractNum><w:abstractNum w:abstractNumId=\"1\"><w:multiLevelType w:val=\"hybridMultilevel\"/>" +
      Level(0, "bullet", "\xE2\x80\xA2", 720, 360, "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/></w:rPr>") +
      "</w:abstractNum>" + moreAbstract +
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>" +
      moreNumbering);
  return {{"word/styles.xml", styles}, {"word/theme/theme1.xml", theme}, {"word/numbering.xml", numbering}};
}

}  // namespace docxtest
