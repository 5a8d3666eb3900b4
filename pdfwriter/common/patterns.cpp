#include "pdfwriter/common/patterns.h"

#include "pdfwriter/common/compress.h"
#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/syntax.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

std::string HatchPatternDictionary() {
  return "/Type /Pattern\r\n/Resources << /ProcSet [/PDF ] >>\r\n/PatternType 1\r\n/PaintType 2\r\n"
         "/TilingType 1\r\n/BBox [0 0 5 5]\r\n/XStep 5\r\n/YStep 5\r\n";
}

void WritePatternObject(ObjectWriter& writer, int32_t number, const std::string& dictionary,
                        const std::string& content, const StreamEncryptor& encrypt, std::optional<int> deflateLevel,
                        std::string_view dictionaryEnd) {
  const int32_t lengthObjNo = writer.NextObjectNumber();
  writer.WriteObject(dictionary + "/Length\r\n" + ObjectReference(lengthObjNo) +
                         (deflateLevel ? "/Filter/FlateDecode" : "") + std::string(dictionaryEnd),
                     number, false);
  rtl::MemoryStream compressed(deflateLevel ? CompressBytes(content, *deflateLevel) : content);
  const int64_t length = compressed.Size();
  if (encrypt) encrypt(compressed, length, number);
  writer.WriteStreamData(compressed.Bytes());
  writer.WriteObject(std::to_string(compressed.Size()), lengthObjNo, true);
}

}  // namespace pdfwriter
