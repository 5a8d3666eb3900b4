#include "pdfwriter/common/patterns.h"

#include "pdfwriter/common/compress.h"
#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/syntax.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

namespace {

struct Hatch {
  graphics::BrushStyle style;
  const char* name;
  const char* content;
};

// Square caps and bevel joins, so that lines meeting at the cell edges join
// into unbroken hatching.
constexpr Hatch kHatches[] = {
    {graphics::bsHorizontal, "PH", "2 J 2 j 0.3 w 0 2.5 m 5 2.5 l S"},
    {graphics::bsVertical, "PV", "2 J 2 j 0.3 w 2.5 0 m 2.5 5 l S"},
    {graphics::bsFDiagonal, "PFD", "2 J 2 j 0.3 w 0 2.5 m 2.5 0 l 5 2.5 m 2.5 5 l S"},
    {graphics::bsBDiagonal, "PBD", "2 J 2 j 0.3 w 0 2.5 m 2.5 5 l 2.5 0 m 5 2.5 l S"},
    {graphics::bsCross, "PC", "2 J 2 j 0.3 w 0 2.5 m 5 2.5 l 2.5 0 m 2.5 5 l S"},
    {graphics::bsDiagCross, "PDC", "2 J 2 j 0.3 w 2.5 0 m 5 2.5 l 2.5 5 l 0 2.5 l s"},
};

}  // namespace

std::string HatchPatternName(graphics::BrushStyle style) {
  for (const Hatch& h : kHatches)
    if (h.style == style) return h.name;
  return {};
}

std::string HatchPatternContent(std::string_view name) {
  for (const Hatch& h : kHatches)
    if (name == h.name) return h.content;
  return {};
}

std::string HatchPatternDictionary() {
  return "/Type /Pattern\r\n/Resources << /ProcSet [/PDF ] >>\r\n/PatternType 1\r\n/PaintType 2\r\n"
         "/TilingType 1\r\n/BBox [0 0 5 5]\r\n/XStep 5\r\n/YStep 5\r\n";
}

void WritePatternObject(ObjectWriter& writer, int32_t number, const std::string& dictionary,
                        const std::string& content, const StreamEncryptor& encrypt) {
  const int32_t lengthObjNo = writer.NextObjectNumber();
  writer.WriteObject(dictionary + "/Length\r\n" + ObjectReference(lengthObjNo) + "/Filter/FlateDecode", number,
                     false);
  rtl::MemoryStream source(content);
  rtl::MemoryStream compressed;
  const int64_t length = CompressStream(source, compressed);
  if (encrypt) encrypt(compressed, length, number);
  writer.WriteStreamData(compressed.Bytes());
  writer.WriteObject(std::to_string(compressed.Size()), lengthObjNo, true);
}

}  // namespace pdfwriter
