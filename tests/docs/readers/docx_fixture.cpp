#include "tests/docs/readers/docx_fixture.h"

#include <zip.h>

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

std::string Docx(const std::string& body, const std::vector<Part>& more) {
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
  int id = 1;
  for (const Part& p : more) {
    const size_t slash = p.name.rfind('/'), dot = p.name.rfind('.');
    const std::string stem = p.name.substr(slash + 1, dot - slash - 1);
    documentRels += "<Relationship Id=\"rId" + std::to_string(id++) + "\" Type=\"" + rels + stem +
                    "\" Target=\"" + p.name.substr(slash + 1) + "\"/>";
  }
  documentRels += "</Relationships>";
  std::vector<Part> parts = {
      {"[Content_Types].xml", types},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           rels + "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml", Document(body)},
      {"word/_rels/document.xml.rels", documentRels}};
  parts.insert(parts.end(), more.begin(), more.end());
  return Zip(parts);
}

}  // namespace docxtest
