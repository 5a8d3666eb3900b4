#pragma once
// Content-stream texts of text objects: render mode, shown text, position,
// the run's box, underline and strike-out lines, and link annotations.
// Numbers are in content coordinates (points); angles in degrees.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdfwriter/common/texts.h"
#include "platform/graphics/content_texts.h"

namespace pdfwriter {

enum class TextRise { Normal, Superscript, Subscript };

// "0 Tr", "1 Tr" or "2 Tr" (fill, stroke, both), then " 6.0000 Ts" for a
// superscript or " -6.0000 Ts" for a subscript at size 12.
std::string RenderModeText(int renderMode, TextRise rise, double size);

// "\r\n q " + clip + "BT\r\n" + render + "\r\n" + colour + " rg\r\n/F<k> <size> Tf\r\n",
// then the opacity state's text and CR LF when it is not empty.
std::string TextObjectPrefix(std::string_view clipText, std::string_view renderText, std::string_view colorText,
                             int fontIndex, int size, std::string_view opacityText);
// The same with the fill colour's whole operator text ("r g b rg", or a
// colour space and "scn") in place of the colour.
std::string TextObjectPrefixWithFill(std::string_view clipText, std::string_view renderText,
                                     std::string_view fillText, int fontIndex, int size,
                                     std::string_view opacityText);

// "(<escaped>) Tj": the bytes must already be escaped for a literal string.
std::string ShowTextTj(std::string_view escapedBytes);
// "<0003001F> Tj" (shared with the PDF toolkit's page writer).
using graphics::ShowGlyphsTj;
// "[(a)-1.0000(b)] TJ": `adjustments[i - 1]` stands before character i.
std::string ShowTextTJ(std::string_view bytes, const std::vector<double>& adjustments);
// "[<0003>-1.0000<0004>] TJ": the next adjustment stands before each glyph
// after the first that starts a cluster, while adjustments remain.
std::string ShowGlyphsTJ(const std::vector<uint16_t>& glyphs, const std::vector<bool>& clusterStarts,
                         const std::vector<double>& adjustments);

struct PointD {
  double x = 0, y = 0;
};

// Position and shown text: at angle 0 (or 360) "x y Td " + show; otherwise
// "cos sin -sin cos x y Tm \r\n" + show; both end with "\r\nET Q \r\n".
std::string TextPositionText(double angle, PointD origin, std::string_view showText);

// A run drawn from the top-left corner (x0, ytop) at `angle`: its baseline
// origin `lineOffset` below the top, and the corners of its w x v box.
struct RunGeometry {
  PointD origin, topLeft, topRight, bottomLeft, bottomRight;
};
RunGeometry ComputeRunGeometry(double x0, double ytop, double lineOffset, double width, double height, double angle);

// "t w x y m x y l S": a line `offset` below the run's top-left corner, of
// `length` along the run's direction.
std::string RunLineText(double x0, double ytop, double angle, double offset, double length, double thickness);

// The quad "BL m BR l TR l TL l " of a run's box (its background outline).
std::string RunOutlineText(const RunGeometry& g);

// A file path as a launch target: "C:\dir\file.txt" -> "/C/dir/file.txt".
std::string LaunchPath(std::string_view path);

// The action dictionary body of a link found in text (ANSI bytes): a mail
// address becomes a URI action on "mailto:" + address, a path with ":\" a
// launch action, anything else a URI action. URIs are written as hex strings
// of the bytes, encrypted for the annotation's object when `encrypt` is set.
std::string LinkActionText(std::string_view link, const StringEncryptor& encrypt = {});

// A link annotation's body, without the outer "<<" ">>".
std::string LinkAnnotationText(double left, double top, double right, double bottom, bool printable,
                               std::string_view actionText);

}  // namespace pdfwriter
