// Annotations of a generated file: accepting them on the current page and,
// at document end, their dictionaries and the streams of embedded files.
#include <cmath>
#include <filesystem>
#include <sstream>

#include "docengine/utils.h"
#include "pdfwriter/annotations.h"
#include "pdfwriter/common/compress.h"
#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/operators.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/common/texts.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace pdfwriter {

namespace {

template <size_t N>
const char* Pick(const char* const (&table)[N], uint8_t index) {
  return index < N ? table[index] : table[0];  // an index past the table names its first entry
}

template <size_t N>
const char* Pick(const std::array<const char*, N>& table, uint8_t index) {
  return index < N ? table[index] : table[0];
}

constexpr const char* kTextIcons[] = {"Comment", "Key", "Note", "Help", "NewParagraph", "Paragraph", "Insert"};
constexpr const char* kHighlightModes[] = {"/N", "/I", "/O", "/P"};
constexpr const char* kLineEndings[] = {"None",      "Butt",        "Square",     "Circle",      "Diamond",
                                        "OpenArrow", "ClosedArrow", "ROpenArrow", "RClosedArrow"};
constexpr const char* kBorderStyles[] = {"/S", "/D", "/B", "/I", "/U"};
constexpr const char* kBorderEffects[] = {"/S", "/C"};
constexpr const char* kIntensities[] = {"0", "1", "2"};
constexpr const char* kMarkupTypes[] = {"/Highlight", "/Underline", "/Squiggly", "/StrikeOut"};
constexpr const char* kCaretSymbols[] = {"/P", "/None"};
constexpr const char* kAlignments[] = {"left", "right", "center"};
constexpr const char* kStampNames[] = {"/Approved", "/Experimental",        "/NotApproved",  "/AsIs",
                                       "/Expired",  "/NotForPublicRelease", "/Confidential", "/Final",
                                       "/Sold",     "/Departmental",        "/ForComment",   "/TopSecret",
                                       "/Draft",    "/ForPublicRelease"};

std::string Num(double value) { return FormatNumber(value); }
std::string Rgb(graphics::Color color) { return rtl::WideToAnsi(docengine::ColorToPDFRGB(color)); }

// The numbers of a dash pattern; anything else in the text would become
// PDF syntax of its own, so it is left out.
std::string DashNumbers(const std::string& pattern) {
  std::istringstream in(pattern);
  std::string word, out;
  while (in >> word) {
    if (word.find_first_not_of("0123456789.-+") != std::string::npos) continue;
    if (word.find_first_of("0123456789") == std::string::npos) continue;
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

std::filesystem::path FilePath(const std::u16string& name) { return std::filesystem::path(rtl::ToUtf8(name)); }

// The file specification (its /Type inside it, where the standard wants
// it) names the embedded file, not the folder it came
// from: viewers save it under that name, and a full path would also give
// away the writer's folders.
std::u16string FileNamePart(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Writes the annotations of one document end. Lives only inside
// WriteAnnotations.
class AnnotationWriter {
 public:
  explicit AnnotationWriter(TgtExPDFEngine& engine) : e_(engine) {}

  void Write(int32_t n, TgtPDFAnnot& annot);

 private:
  // The entries of the annotation's kind (AddAnnotItem took no other).
  void KindEntries(int32_t n, TgtPDFAnnot& a, std::string& text);
  std::string Text(std::u16string_view value, int32_t n) { return "<" + e_.EncodeTextString(value, n) + ">"; }
  std::string T(const TgtPDFAnnot& a, int32_t n) { return " /T " + Text(a.FTitle, n); }
  std::string Subj(const TgtPDFAnnot& a, int32_t n) { return "/Subj" + Text(a.FSubject, n); }
  std::string Contents(const TgtPDFAnnot& a, int32_t n) { return "/Contents " + Text(a.FContents, n); }
  std::string C(const TgtPDFAnnot& a) const { return "/C [" + Rgb(a.FBorderColor) + "]"; }
  // The modification date, a literal string encrypted like every other.
  std::string M(int32_t n) {
    return "/M(" + EscapeLiteralBytes(e_.EncryptObjectString(CurrentCreationDateText(), n, 0)) + ")";
  }
  std::string Bs(uint8_t width, const std::string& dash, uint8_t style) const {
    return "/BS << /W " + std::to_string(width) + "/D [" + DashNumbers(dash) + "] /S " + Pick(kBorderStyles, style) +
           ">>";
  }
  std::string Be(uint8_t effect, uint8_t intensity) const {
    return " /BE << /S " + std::string(Pick(kBorderEffects, effect)) + " /I " + Pick(kIntensities, intensity) + ">>";
  }
  std::string Rd(const docengine::TgtRect& r) const {
    return "/RD [" + Num(r.Left) + " " + Num(r.Top) + " " + Num(r.Right) + " " + Num(r.Bottom) + "]";
  }
  std::string X(double x) const { return Num(e_.ToPageX(e_.ToNativeX(x))); }
  std::string Y(double y, int32_t page) const { return Num(e_.ToPageY(page, e_.ToNativeY(y))); }
  std::string Points(const TgtAnnotPoints& points, int32_t page) const {
    std::string text;
    for (const docengine::TgtPoint& p : points) text += X(p.X) + " " + Y(p.Y, page) + " ";
    return text;
  }
  std::string RectEntry(const TgtPDFAnnot& a) const;
  // Object E: the file's bytes, deflated when compression is on.
  void WriteEmbeddedFile(int32_t number, const std::u16string& fileName);

  TgtExPDFEngine& e_;
};

std::string AnnotationWriter::RectEntry(const TgtPDFAnnot& a) const {
  const double m = e_.FPixelToPointMultiplier;
  double height = 0;
  if (a.FPageNo > 0 && static_cast<size_t>(a.FPageNo) <= e_.FPageList.size() && e_.FPageList[a.FPageNo - 1])
    height = e_.FPageList[a.FPageNo - 1]->Height;
  auto y = [&](double v) { return height != 0 ? height - v * m : v * m; };
  const docengine::TgtRect& r = a.FRect;
  return "/Type /Annot/Rect [" + Num(r.Left * m) + " " + Num(y(r.Top)) + " " + Num(r.Right * m) + " " +
         Num(y(r.Bottom)) + "]";
}

void AnnotationWriter::KindEntries(int32_t n, TgtPDFAnnot& a, std::string& t) {
  const int32_t page = a.FPageNo;
  if (auto* k = dynamic_cast<TgtAnnotText*>(&a)) {
    t += "/Subtype /Text" + T(a, n) + C(a) + Subj(a, n) + M(n) + "/Name /" + Pick(kTextIcons, k->FIcon) +
         Contents(a, n) + (k->FOpen ? "/Open true" : "/Open false");
  } else if (auto* k = dynamic_cast<TgtAnnotFreeText*>(&a)) {
    const std::u16string style = u"font: " + k->FFont.Name() + u" " + rtl::FromUtf8(std::to_string(k->FFont.Size())) +
                                 u"pt; text-align:" + rtl::FromUtf8(Pick(kAlignments, k->FAlignment)) + u"; color: #" +
                                 docengine::ColorToHexRGB(k->FFontColor);
    // The appearance string is content-stream syntax, so bytes, not text.
    t += "/Subtype /FreeText/Contents <" + e_.HexBytes(a.FContents, n) + ">/DA <" +
         docengine::AnsiToHex(e_.EncryptObjectString(Rgb(a.FBorderColor) + " rg", n, 0)) + ">/DS " + Text(style, n);
  } else if (auto* k = dynamic_cast<TgtAnnotLink*>(&a)) {
    t += "/Subtype /Link/H " + std::string(Pick(kHighlightModes, k->FHighlightMode)) + "/Border [0 0 " +
         std::to_string(k->FBorderWidth) + "]" + C(a);
  } else if (auto* k = dynamic_cast<TgtAnnotLine*>(&a)) {
    t += "/Subtype /Line/L [" + X(k->FX1) + " " + Y(k->FY1, page) + " " + X(k->FX2) + " " + Y(k->FY2, page) + "]" +
         Bs(k->FBorderWidth, k->FDashPattern, k->FBorderStyle) + "/LE [/" + Pick(kLineEndings, k->FLineBeginStyle) +
         " /" + Pick(kLineEndings, k->FLineEndStyle) + "]" + C(a) + "/IC [" + Rgb(k->FInteriorColor) + "]" +
         Contents(a, n) + T(a, n) + Subj(a, n) + M(n);
  } else if (auto* k = dynamic_cast<TgtAnnotSquare*>(&a)) {
    t += "/Subtype /Square" + Bs(k->FBorderWidth, k->FDashPattern, k->FBorderStyle) + C(a) + "/IC [" +
         Rgb(k->FInteriorColor) + "]" + Contents(a, n) + T(a, n) + Subj(a, n) + Be(k->FBorderEffect, k->FIntensity) +
         " " + Rd(k->FRectDifferences) + M(n);
  } else if (auto* k = dynamic_cast<TgtAnnotPolygon*>(&a)) {
    t += "/Subtype /Polygon /Vertices [" + Points(k->FVertices, page) + "] " +
         Bs(k->FBorderWidth, k->FDashPattern, k->FBorderStyle) + C(a) + " /IC [" + Rgb(k->FInteriorColor) + "]" +
         Contents(a, n) + T(a, n) + Subj(a, n) + Be(k->FBorderEffect, k->FIntensity) + M(n);
  } else if (auto* k = dynamic_cast<TgtAnnotPolyLine*>(&a)) {
    t += "/Subtype /PolyLine /Vertices [" + Points(k->FVertices, page) + "] " +
         Bs(k->FBorderWidth, k->FDashPattern, k->FBorderStyle) + C(a) + "/LE [/" +
         Pick(kLineEndings, k->FLineBeginStyle) + " /" + Pick(kLineEndings, k->FLineEndStyle) + "] /IC [" +
         Rgb(k->FInteriorColor) + "]" + Be(k->FBorderEffect, k->FIntensity) + T(a, n) + Contents(a, n) + Subj(a, n) +
         M(n);
  } else if (auto* k = dynamic_cast<TgtAnnotStamp*>(&a)) {
    t += "/Subtype /Stamp /Name " + std::string(Pick(kStampNames, k->FStampName)) + C(a) + " " + Contents(a, n) +
         "/T " + Text(a.FTitle, n) + Subj(a, n) + M(n);
  } else if (auto* k = dynamic_cast<TgtAnnotCircle*>(&a)) {
    t += "/Subtype /Circle" + Bs(k->FBorderWidth, k->FDashPattern, k->FBorderStyle) + C(a) + "/IC [" +
         Rgb(k->FInteriorColor) + "]" + Contents(a, n) + Be(k->FBorderEffect, k->FIntensity) + Rd(k->FRectDifferences) +
         T(a, n) + Subj(a, n) + M(n);
  } else if (auto* k = dynamic_cast<TgtAnnotMarkup*>(&a)) {
    t += "/Subtype " + std::string(Pick(kMarkupTypes, k->FMarkupType)) + "/QuadPoints [" +
         Points(k->FQuadPoints, page) + "]" + Contents(a, n) + C(a) + " " + T(a, n) + Subj(a, n) + M(n);
  } else if (auto* k = dynamic_cast<TgtAnnotCaret*>(&a)) {
    t += "/Subtype /Caret /Sy " + std::string(Pick(kCaretSymbols, k->FCaretSymbol)) + C(a) + Contents(a, n) + " " +
         Rd(k->FRectDifferences) + T(a, n) + Subj(a, n) + M(n);
  } else if (auto* k = dynamic_cast<TgtAnnotInk*>(&a)) {
    t += "/Subtype /Ink /InkList [[" + Points(k->FInkPoints, page) + "]] " + C(a) + Contents(a, n) + T(a, n) +
         Subj(a, n) + M(n);
  } else if (auto* k = dynamic_cast<TgtAnnotFileAttachment*>(&a)) {
    const int32_t file = e_.NextObjectNumber();
    WriteEmbeddedFile(file, k->FFileName);
    const char* icon = Pick(e_.ExWriterRules().AttachmentIcons, k->FIcon);
    t += "/Subtype /FileAttachment/Name " + std::string(icon) + C(a) + Subj(a, n) +
         Contents(a, n) + T(a, n) + M(n) + "/FS << /F <" + e_.HexBytes(FileNamePart(k->FFileName), n) + ">/EF<< /F " +
         std::to_string(file) + " 0 R>>/Type /Filespec >>";
  }
}

void AnnotationWriter::WriteEmbeddedFile(int32_t number, const std::u16string& fileName) {
  rtl::MemoryStream file;
  file.LoadFromFile(rtl::ToUtf8(fileName));  // a file gone since it was added stops the document
  const std::optional<int> level = e_.Compression().Enabled() ? e_.StreamDeflateLevel() : std::nullopt;
  const bool compressed = level.has_value();
  rtl::MemoryStream data(compressed ? CompressBytes(file.Bytes(), *level) : file.TakeBytes());
  std::string head = "/Length " + std::to_string(data.Size()) + kCRLF;
  if (compressed) head += "/Filter /FlateDecode" + std::string(kCRLF);
  e_.WriteObject(head, number, false);
  e_.EncryptObjectStream(data, data.Size(), 0, number);
  e_.FWriter->WriteStreamData(data.Bytes());
}

void AnnotationWriter::Write(int32_t n, TgtPDFAnnot& a) {
  std::string text = RectEntry(a);
  KindEntries(n, a, text);
  // A kind that states its own border keeps it: a second /BS would be a
  // duplicate key.
  const bool ownBorder = text.find("/BS << ") != std::string::npos;
  if (a.FBrush && !ownBorder) text += GetBorderStyle(a.FBrush->Width(), a.FBrush->Style());
  if (a.FAction) text += e_.GetAnnotActionText(*a.FAction, n);
  if (e_.ExWriterRules().AnnotFlags) text += "/F " + std::to_string(a.FPreferences & 0x3FFu);
  text += kCRLF;
  e_.WriteObject(text, n, true);
}

// --- the engine's side ---------------------------------------------------------------------

void TgtExPDFEngine::AddAnnotItem(std::unique_ptr<TgtPDFAnnot> AAnnot) {
  if (!AAnnot || !IsDocumentStarted() || !FWriter) return;
  const bool known = dynamic_cast<TgtAnnotText*>(AAnnot.get()) || dynamic_cast<TgtAnnotFreeText*>(AAnnot.get()) ||
                     dynamic_cast<TgtAnnotLink*>(AAnnot.get()) || dynamic_cast<TgtAnnotLine*>(AAnnot.get()) ||
                     dynamic_cast<TgtAnnotSquare*>(AAnnot.get()) || dynamic_cast<TgtAnnotPolygon*>(AAnnot.get()) ||
                     dynamic_cast<TgtAnnotPolyLine*>(AAnnot.get()) || dynamic_cast<TgtAnnotStamp*>(AAnnot.get()) ||
                     dynamic_cast<TgtAnnotCircle*>(AAnnot.get()) || dynamic_cast<TgtAnnotMarkup*>(AAnnot.get()) ||
                     dynamic_cast<TgtAnnotCaret*>(AAnnot.get()) || dynamic_cast<TgtAnnotInk*>(AAnnot.get()) ||
                     dynamic_cast<TgtAnnotFileAttachment*>(AAnnot.get());
  // Every annotation needs a /Subtype, which only a kind gives.
  if (!known) throw rtl::Exception(std::string_view("The annotation is of no annotation kind"));
  if (auto* file = dynamic_cast<TgtAnnotFileAttachment*>(AAnnot.get())) {
    std::error_code error;
    if (file->FFileName.empty() || !std::filesystem::is_regular_file(FilePath(file->FFileName), error))
      throw rtl::Exception(u"The file to attach does not exist: " + file->FFileName);
  }

  docengine::TgtRect r = ToNativeRect(AAnnot->FRect);
  const docengine::TgtBandType saved = FBandType;
  SetBandType(docengine::btContent);
  const docengine::TgtRect band = FBandRect;
  r.Left += band.Left;
  r.Right += band.Left;
  r.Top += band.Top;
  r.Bottom += band.Top;
  AAnnot->FRect = r;
  const bool inside = r.Left >= band.Left && r.Left <= band.Right && r.Top >= band.Top && r.Top <= band.Bottom;
  SetBandType(saved);
  if (!inside) return;
  AAnnot->FPageNo = CurrentPage();
  const int32_t key = NextObjectNumber();
  FAnnotList.push_back(TgtAnnotEntry{key, std::move(AAnnot)});
}

void TgtExPDFEngine::WriteAnnotations() {
  AnnotationWriter writer(*this);
  for (TgtAnnotEntry& entry : FAnnotList) writer.Write(entry.Key, *entry.Annot);
}

}  // namespace pdfwriter
