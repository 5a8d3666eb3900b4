#include "pdfwriter/common/text_operators.h"

#include <cmath>
#include <numbers>

#include "pdfwriter/common/cmap_texts.h"
#include "pdfwriter/common/syntax.h"

namespace pdfwriter {
namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

std::string Point(PointD p) { return FormatNumber(p.x) + " " + FormatNumber(p.y); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<uint8_t>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<uint8_t>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

std::string UriAction(std::string_view uri, const StringEncryptor& encrypt) {
  const std::string bytes = encrypt ? encrypt(uri) : std::string(uri);
  return "/S/URI /URI<" + BytesToHex(bytes) + ">\r\n";
}

}  // namespace

std::string RenderModeText(int renderMode, TextRise rise, double size) {
  std::string out = std::to_string(renderMode) + " Tr";
  if (rise == TextRise::Superscript) out += " " + FormatNumber(size / 2) + " Ts";
  if (rise == TextRise::Subscript) out += " " + FormatNumber(-size / 2) + " Ts";
  return out;
}

std::string TextObjectPrefix(std::string_view clipText, std::string_view renderText, std::string_view colorText,
                             int fontIndex, int size, std::string_view opacityText) {
  return TextObjectPrefixWithFill(clipText, renderText, std::string(colorText) + " rg", fontIndex, size, opacityText);
}

std::string TextObjectPrefixWithFill(std::string_view clipText, std::string_view renderText,
                                     std::string_view fillText, int fontIndex, int size,
                                     std::string_view opacityText) {
  std::string out = "\r\n q ";
  out += clipText;
  out += "BT\r\n";
  out += renderText;
  out += "\r\n";
  out += fillText;
  out += "\r\n/F" + std::to_string(fontIndex) + " " + std::to_string(size) + " Tf\r\n";
  if (!opacityText.empty()) {
    out += opacityText;
    out += "\r\n";
  }
  return out;
}

std::string ShowTextTj(std::string_view escapedBytes) { return "(" + std::string(escapedBytes) + ") Tj"; }

std::string ShowTextTJ(std::string_view bytes, const std::vector<double>& adjustments) {
  std::string out = "[";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i >= 1 && i - 1 < adjustments.size()) out += FormatNumber(adjustments[i - 1]);
    out += '(';
    if (bytes[i] == '(' || bytes[i] == ')' || bytes[i] == '\\') out += '\\';
    out += bytes[i];
    out += ')';
  }
  return out + "] TJ";
}

std::string ShowGlyphsTJ(const std::vector<uint16_t>& glyphs, const std::vector<bool>& clusterStarts,
                         const std::vector<double>& adjustments) {
  std::string out = "[";
  size_t next = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (i >= 1 && i < clusterStarts.size() && clusterStarts[i] && next < adjustments.size())
      out += FormatNumber(adjustments[next++]);
    out += "<" + Hex4(glyphs[i]) + ">";
  }
  return out + "] TJ";
}

std::string TextPositionText(double angle, PointD origin, std::string_view showText) {
  std::string out;
  if (angle != 0 && angle != 360) {
    const double c = std::cos(Radians(angle)), s = std::sin(Radians(angle));
    out = FormatNumber(c) + " " + FormatNumber(s) + " " + FormatNumber(-s) + " " + FormatNumber(c) + " " +
          Point(origin) + " Tm \r\n";
  } else {
    out = Point(origin) + " Td ";
  }
  out += showText;
  return out + "\r\nET Q \r\n";
}

RunGeometry ComputeRunGeometry(double x0, double ytop, double lineOffset, double width, double height, double angle) {
  const double c = std::cos(Radians(angle)), s = std::sin(Radians(angle));
  RunGeometry g;
  g.origin = {x0 + s * lineOffset, ytop - c * lineOffset};
  g.topLeft = {x0, ytop};
  g.topRight = {x0 + width * c, ytop + width * s};
  g.bottomLeft = {x0 + height * s, ytop - height * c};
  // The far corner from both edges: well defined also for an empty run.
  g.bottomRight = {g.topRight.x + g.bottomLeft.x - x0, g.topRight.y + g.bottomLeft.y - ytop};
  return g;
}

std::string RunLineText(double x0, double ytop, double angle, double offset, double length, double thickness) {
  const double c = std::cos(Radians(angle)), s = std::sin(Radians(angle));
  const PointD start{x0 + s * offset, ytop - c * offset};
  const PointD end{start.x + length * c, start.y + length * s};
  return FormatNumber(thickness) + " w " + Point(start) + " m " + Point(end) + " l S";
}

std::string RunOutlineText(const RunGeometry& g) {
  return Point(g.bottomLeft) + " m " + Point(g.bottomRight) + " l " + Point(g.topRight) + " l " + Point(g.topLeft) +
         " l ";
}

std::string LaunchPath(std::string_view path) {
  std::string out(path);
  if (const size_t drive = out.find(":\\"); drive != std::string::npos) out.replace(drive, 2, "/");
  for (char& ch : out)
    if (ch == '\\') ch = '/';
  if (out.find('/') != std::string::npos && out.find("..") == std::string::npos) out.insert(0, "/");
  return out;
}

std::string LinkActionText(std::string_view link, const StringEncryptor& encrypt) {
  if (link.find('@') != std::string_view::npos) {
    const std::string mail = "mailto:" + std::string(link);
    return UriAction(Trim(mail), encrypt);
  }
  if (link.find(":\\") != std::string_view::npos) {
    // Readers decrypt every string of an encrypted file, the path included.
    if (encrypt) return "/Type /Action/S /Launch/F <" + BytesToHex(encrypt(LaunchPath(link))) + "> /NewWindow true";
    // A bracket in a file name would end the literal string early.
    std::string path;
    for (char ch : LaunchPath(link)) {
      if (ch == '(' || ch == ')') path += '\\';
      path += ch;
    }
    return "/Type /Action/S /Launch/F (" + path + ") /NewWindow true";
  }
  return UriAction(Trim(link), encrypt);
}

std::string LinkAnnotationText(double left, double top, double right, double bottom, bool printable,
                               std::string_view actionText) {
  std::string out = "/Type/Annot/Border [0 0 0]/H/I/Subtype/Link";
  out += printable ? "/F 4" : "/F 0";
  out += "/C [00 00 00]/Rect [" + FormatNumber(left) + " " + FormatNumber(top) + " " + FormatNumber(right) + " " +
         FormatNumber(bottom) + "]\r\n/A\r\n<<\r\n";
  out += actionText;
  return out + ">>";
}

}  // namespace pdfwriter
