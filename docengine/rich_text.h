#pragma once
// What the engine needs of a rich-text control to draw formatted text into
// its pages: RTF loaded from a file or stream, formatted range by range into
// a rectangle in twips. The rich-text library implements it and installs a
// factory at start-up; the engine itself knows no RTF.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/color.h"
#include "platform/rtl/exceptions.h"

namespace gdi {
class Canvas;
}
namespace rtl {
class Stream;
}

namespace docengine {

// A rectangle in twips (1/1440 inch) of the canvas.
struct TgtTwipsRect {
  int64_t Left = 0;
  int64_t Top = 0;
  int64_t Right = 0;
  int64_t Bottom = 0;
  friend bool operator==(const TgtTwipsRect&, const TgtTwipsRect&) = default;
};

class TgtRichTextRange {
 public:
  virtual ~TgtRichTextRange() = default;
  virtual void LoadFromFile(const std::u16string& fileName) = 0;
  // Reads from the stream's current position.
  virtual void LoadFromStream(rtl::Stream& stream) = 0;
  // Characters as the control counts them (a line break counts two).
  virtual int TextLength() const = 0;
  virtual int LineCount() const = 0;
  virtual void SetBackgroundColor(graphics::Color color) = 0;
  // Formats characters first to last (-1: to the end) into rect of the page
  // pageRect and draws them on the canvas; answers the first character not
  // drawn, or -1 when formatting failed.
  virtual int FormatRange(gdi::Canvas& canvas, const TgtTwipsRect& rect, const TgtTwipsRect& pageRect, int first,
                          int last) = 0;
  // Drops the formatting the last FormatRange cached.
  virtual void ReleaseFormatting() = 0;
};

using TgtRichTextRangeFactory = std::function<std::unique_ptr<TgtRichTextRange>()>;

// Process-wide; an empty function removes the factory.
void SetRichTextRangeFactory(TgtRichTextRangeFactory factory);
// A new range, or null when no factory is installed.
std::unique_ptr<TgtRichTextRange> CreateRichTextRange();

class ERichTextUnavailable : public rtl::Exception {
 public:
  ERichTextUnavailable() : rtl::Exception(std::u16string(u"Rich text is not available in this version")) {}
};

}  // namespace docengine
