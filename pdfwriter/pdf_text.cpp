// Text items and the font objects they leave for the end of the document.
#include <cmath>
#include <numbers>

#include "docengine/items.h"
#include "docengine/settings.h"
#include "docengine/utils.h"
#include "docengine/wide_strings.h"
#include "pdfwriter/common/compress.h"
#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/common/text_operators.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/pdf_fonts.h"
#include "platform/gdi/font_mapper.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {
namespace {

std::string Ansi(std::u16string_view text) { return rtl::WideToAnsi(text); }

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x -= 32;
    if (y >= u'a' && y <= u'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// The characters a WinAnsi simple font shows as they are; the C1 controls
// are not among them.
bool IsUnshaped(char16_t c) { return c < 0x80 || (c >= 0xA0 && c <= 0xFF); }

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

int TgtCustomPDFEngine::FindOrAddFont(const graphics::Font& font) {
  for (size_t k = 0; k < FFontTable.size(); ++k)
    if (FFontTable[k]->IsEqual(font, feWinAnsi, true)) return static_cast<int>(k);
  const bool excluded = FFontEmbedExcludeList->IndexOf(font.Name()) >= 0;
  const bool subset = Preferences().EmbedTrueTypeFonts() == etfSubset && !excluded;
  auto created = std::make_unique<TgtPDFFont>(font, NextObjectNumber(), false, subset, true);
  if (created->FontInfo().FfiType == ftType1) {
    // A Type 1 face would get a resource entry without any object behind it.
    graphics::Font arial(font);
    arial.SetName(u"Arial");
    const int32_t number = created->FontInfo().FfiFontObjRef;
    created = std::make_unique<TgtPDFFont>(arial, number, false, subset, true);
  }
  created->SetIsIdentityH(true);
  FFontTable.push_back(std::move(created));
  return static_cast<int>(FFontTable.size() - 1);
}

void TgtCustomPDFEngine::RenderTextItem(docengine::TgtTextItem& item) {
  if (!FWriter || item.Lines().Count() == 0) return;
  const std::u16string saved = item.Lines().GetString(0);
  const std::u16string line = SubstituteVariables(saved, true);

  graphics::Font font = item.Font();
  for (const std::u16string& family : gdi::InstalledFamilies())
    if (EqualsIgnoreCase(family, font.Name())) {
      font.SetName(family);
      break;
    }
  item.SetFont(font);

  FCurrentTextObj = &item;
  FRunTextX = item.X();
  FRunTextY = item.Y();
  // Only the leading Latin run is written here; what follows a character
  // outside it needs shaping.
  size_t end = 0;
  while (end < line.size() && IsUnshaped(line[end])) ++end;
  const std::u16string run = line.substr(0, end);
  try {
    item.Lines().PutString(0, line);
    if (!run.empty()) {
      const int k = FindOrAddFont(font);
      const TgtPDFFontInfo& info = FFontTable[k]->FontInfo();
      const double size = std::abs(font.Size());
      double spacing = 0;
      const size_t n = line.size();
      // A line that goes on in shaped runs gets no spacing.
      if (!item.IsFromMetafile() && n >= 2 && run.size() == n) {
        double sum = 0;
        for (char16_t c : run) sum += docengine::PointsToPixels(info.FfiWidths[c < 256 ? c : 0]) * size / 1000;
        spacing = (GetWideTextSize(line, font).cx - sum) / static_cast<double>(n - 1);
      }
      WriteTextRun(run, font, item.RotationAngle(), docengine::PixelsToPoints(spacing), 0);
    }
  } catch (...) {
    item.Lines().PutString(0, saved);
    FCurrentTextObj = nullptr;
    throw;
  }
  item.Lines().PutString(0, saved);
  FCurrentTextObj = nullptr;
}

void TgtCustomPDFEngine::WriteTextRun(const std::u16string& text, const graphics::Font& font, double angle,
                                      double spacing, int storeIndex) {
  docengine::TgtTextItem& item = *FCurrentTextObj;
  const int k = FindOrAddFont(font);
  TgtPDFFont& pdfFont = *FFontTable[k];
  pdfFont.AddUsedCharacters(text);
  const TgtPDFFontInfo& info = pdfFont.FontInfo();
  const double size = std::abs(font.Size());
  const double screen = ScreenResolution();
  const double theta = Radians(angle);

  const docengine::TSize extent = GetWideTextSize(text, font);
  const double x0 = ToPageX(FRunTextX);
  const double ytop = ToPageY(FCurrentPage, FRunTextY);
  const double l = size * (screen / 72) * (screen / InputXRes());
  const double h = ytop - ToPageY(FCurrentPage, FRunTextY + l);
  const RunGeometry g = ComputeRunGeometry(x0, ytop, h, extent.cx * FPixelToPointMultiplier,
                                           extent.cy * FPixelToPointMultiplier, angle);

  // The two line breaks frame the background even when there is none to
  // paint. Hatched backgrounds need the pattern code of the shapes; until
  // then they stay unpainted like a clear brush.
  const graphics::Brush& brush = item.Brush();
  std::string background;
  if (brush.GetColor() != graphics::clWhite && brush.Style() == graphics::bsSolid)
    background = "\r\nq\r\n" + Ansi(docengine::ColorToPDFRGB(brush.GetColor())) + " rg " + RunOutlineText(g) +
                 " f\r\nQ";
  FContentStream->WriteBytes(std::string(kCRLF) + background + kCRLF);

  // Width of the run in pixels, as the pen advances.
  double width = 0;
  if (info.FfiType == ftTrueType) {
    const size_t n = item.Lines().GetString(0).size();
    std::string show;
    if (storeIndex == 0 && Preferences().ApplyEmfCharSpacing())
      show += " 0 Tw\r\n" + FormatNumber(spacing) + " Tc\r\n";
    const std::vector<double>& dx = item.FCharSpaceArray;
    if (Preferences().ApplyEmfCharSpacing() && item.IsFromMetafile() && dx.size() >= text.size() && size > 0) {
      std::vector<double> adjustments;
      std::string bytes;
      for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const double natural = c >= 32 && c <= 255 ? info.FfiWidths[c] * size / 1000
                                                   : GetTextSize(std::u16string(1, c), font).cx;
        if (i > 0) adjustments.push_back((natural - dx[i]) / size * 1000 * FPixelToPointMultiplier);
        width += dx[i];
        bytes += Ansi(std::u16string(1, c));
      }
      show += ShowTextTJ(bytes, adjustments);
    } else {
      for (char16_t c : text) width += docengine::PointsToPixels(info.FfiWidths[c]) * size / 1000;
      if (n > 1) width += (n - 1) * docengine::PointsToPixels(spacing);
      show += ShowTextTj(Ansi(docengine::EscapePDFString(text)));
    }

    std::string clip;
    if (item.IsClipRect()) {
      const docengine::TgtRect& r = item.ClipRect();
      clip = FormatNumber(ToPageX(r.Left)) + " " + FormatNumber(ToPageY(FCurrentPage, r.Bottom)) + " " +
             FormatNumber((r.Right - r.Left) * FPixelToPointMultiplier * InputXRes() / screen) + " " +
             FormatNumber((r.Bottom - r.Top) * FPixelToPointMultiplier * InputYRes() / screen) + " re W n" + kCRLF;
    }
    const docengine::TgtTextEffects& effects = item.TextEffects();
    const TextRise rise = effects.TextRise() == docengine::trSuperscript ? TextRise::Superscript
                          : effects.TextRise() == docengine::trSubscript ? TextRise::Subscript
                                                                         : TextRise::Normal;
    const int mode = effects.TextRenderMode() == docengine::trmStroke       ? 1
                     : effects.TextRenderMode() == docengine::trmFillStroke ? 2
                                                                            : 0;
    const std::string opacity = effects.Opacity() < 100 ? AddOpacityState(effects.Opacity()) : std::string();
    FContentStream->WriteBytes(TextObjectPrefix(clip, RenderModeText(mode, rise, font.Size()),
                                                Ansi(docengine::ColorToPDFRGB(font.GetColor())), k,
                                                static_cast<int>(size), opacity) +
                               TextPositionText(angle, g.origin, show));
  }

  FRunTextX += std::cos(theta) * (screen / InputXRes()) * width;
  FRunTextY -= std::sin(theta) * (screen / InputXRes()) * width;

  if (FIsInsertClipState) {
    FContentStream->WriteBytes(" Q \r\n");
    FIsInsertClipState = false;
  }
}

// --- font objects at document end ---------------------------------------------------------

void TgtCustomPDFEngine::WriteFontFile(const std::string& data, int32_t number) {
  rtl::MemoryStream compressed;
  compressed.WriteBytes(CompressBytes(data));
  const int64_t length = compressed.Size();
  EncryptObjectStream(compressed, length, 0, number);
  const int32_t lengthObj = NextObjectNumber();
  WriteObject("/Length1 " + std::to_string(data.size()) + "/Length" + kCRLF + ObjectReference(lengthObj) +
                  "/Filter/FlateDecode" + kCRLF,
              number, false);
  FWriter->WriteStreamData(compressed.Bytes());
  WriteObject(std::to_string(compressed.Size()), lengthObj, true);
}

void TgtCustomPDFEngine::WriteFonts() {
  const TgtTTFontEmbedding embedding = Preferences().EmbedTrueTypeFonts();
  for (size_t i = 0; i < FFontTable.size(); ++i) {
    TgtPDFFont& font = *FFontTable[i];
    const TgtPDFFontInfo& info = font.FontInfo();
    // Only simple TrueType fonts come from the unshaped road.
    if (font.FontEncoding() != feWinAnsi || info.FfiType != ftTrueType) continue;
    const bool embed = embedding != etfNone && FFontEmbedExcludeList->IndexOf(font.Font().Name()) < 0;
    // A face that cannot deliver its data is named, not embedded: a
    // /FontFile2 without a program would break the file.
    const std::string data = !embed ? std::string() : embedding == etfFull ? font.GetFontFile2() : font.GetFontFile2Subset();
    const bool withFile = embed && !data.empty();
    const std::string name = (withFile && embedding == etfSubset ? "QRLSUB+" : "") + EscapeFontName(font.BaseFont());

    const int32_t descriptor = NextObjectNumber();
    std::string widths;
    for (int c = 32; c <= 255; ++c) {
      if (c > 32) widths += ' ';
      widths += rtl::FloatToTextDotA(info.FfiWidths[c]);
    }
    WriteObject("/Type /Font/Subtype /TrueType/Name /F" + std::to_string(i) + "/BaseFont /" + name +
                    " /Encoding /WinAnsiEncoding/FirstChar 32/LastChar 255/Widths [" + widths +
                    "]/FontDescriptor " + ObjectReference(descriptor) + kCRLF,
                info.FfiFontObjRef, true);

    const bool italic = font.Font().Style().Has(graphics::FontStyle::fsItalic);
    const int32_t italicAngle = italic && info.FfiItalicAngle == 0 ? -12 : info.FfiItalicAngle;
    std::string body = "/Type /FontDescriptor/FontName /" + name + " /Flags " + std::to_string(info.FfiFlags) +
                       "/FontBBox[" + std::to_string(info.FfiFontBBox.Left) + " " +
                       std::to_string(info.FfiFontBBox.Bottom) + " " + std::to_string(info.FfiFontBBox.Right) + " " +
                       std::to_string(info.FfiFontBBox.Top) + "]/Ascent " + rtl::FloatToTextDotA(info.FfiAscent) +
                       "/Descent " + rtl::FloatToTextDotA(info.FfiDescent) + "/CapHeight " +
                       rtl::FloatToTextDotA(info.FfiCapHeight) + "/AvgWidth " + std::to_string(info.FfiAvgWidth) +
                       "/MaxWidth " + std::to_string(info.FfiMaxWidth) + "/MissingWidth " +
                       std::to_string(info.FfiMaxWidth) + "/StemH " + std::to_string(info.FfiStemV) + "/StemV " +
                       std::to_string(info.FfiStemV) + "/FontWeight " + std::to_string(info.FfiFontWeight) +
                       "/ItalicAngle " + std::to_string(italicAngle);
    int32_t file = 0;
    if (withFile) {
      file = NextObjectNumber();
      body += "/FontFile2 " + ObjectReference(file);
    }
    WriteObject(body + kCRLF, descriptor, true);
    if (withFile) WriteFontFile(data, file);
  }
}

}  // namespace pdfwriter
