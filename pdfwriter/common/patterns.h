#pragma once
// Tiling patterns of generated files (the six hatch fills and any other
// pattern object) and the count of open graphics-state levels of a page.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/brush.h"
#include "platform/graphics/content_texts.h"

namespace rtl {
class MemoryStream;
}

namespace pdfwriter {

class ObjectWriter;

// The six hatch patterns' names and tile contents (shared with the PDF
// toolkit's page writer).
using graphics::HatchPatternName;
using graphics::HatchPatternContent;
// The dictionary of an uncoloured hatch pattern, one entry a line.
std::string HatchPatternDictionary();

// Encrypts a stream's first `count` bytes in place for object `number`.
using StreamEncryptor = std::function<void(rtl::MemoryStream& stream, int64_t count, int32_t number)>;

// A pattern object: the dictionary with "/Length" and a reference to a new
// length object and "/Filter/FlateDecode", the deflated (then encrypted)
// content, then the length object with the stream's byte count. Without a
// deflate level the content is stored and the filter entry left out.
// `dictionaryEnd` follows the dictionary's last entry.
void WritePatternObject(ObjectWriter& writer, int32_t number, const std::string& dictionary,
                        const std::string& content, const StreamEncryptor& encrypt,
                        std::optional<int> deflateLevel = -1, std::string_view dictionaryEnd = {});

// Levels a page's content opened with "q" beyond its fixed frame: a "Q" is
// written only for a level that is open, so the page's own opening level
// (its scale) is never popped by a stray restore.
class GraphicsStateDepth {
 public:
  void Open() { ++depth_; }
  // False (and nothing changes) when no level is open.
  bool Close() {
    if (depth_ == 0) return false;
    --depth_;
    return true;
  }
  int Depth() const { return depth_; }
  // `text` once for every open level; the count drops to 0.
  std::string CloseAll(std::string_view text) {
    std::string out;
    for (; depth_ > 0; --depth_) out += text;
    return out;
  }
  void Reset() { depth_ = 0; }

 private:
  int depth_ = 0;
};

}  // namespace pdfwriter
