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
#include "pdfwriter/common/texts.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/pdf_fonts.h"
#include "platform/gdi/font_mapper.h"
#include "platform/gdi/symbol_maps.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {
namespace {

std::string Ansi(std::u16string_view text) { return rtl::WideToAnsi(text); }

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

bool IsVerticalFace(std::u16string_view name) { return !name.empty() && name[0] == u'@'; }

// Ideographs in a vertical face stand upright in a column.
bool IsUprightInColumn(std::u16string_view text, const graphics::Font& font) {
  return !text.empty() && text[0] >= 0x4E00 && text[0] <= 0x9FFF && IsVerticalFace(font.Name());
}

std::u16string TrimBlanks(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return std::u16string(s);
}

}  // namespace

int TgtCustomPDFEngine::FindOrAddFont(const graphics::Font& font, bool composite, bool identityH) {
  const TgtFontEncoding encoding = composite ? feCID : feWinAnsi;
  for (size_t k = 0; k < FFontTable.size(); ++k)
    if (!FFontTable[k]->StandardType1() && FFontTable[k]->IsEqual(font, encoding, identityH))
      return static_cast<int>(k);
  const bool excluded = FFontEmbedExcludeList->IndexOf(font.Name()) >= 0;
  // Glyph codes mean something only with the program that shaped them, so
  // composite fonts are always embedded as subsets.
  const bool subset = composite || (Preferences().EmbedTrueTypeFonts() == etfSubset && !excluded);
  auto created = std::make_unique<TgtPDFFont>(font, NextObjectNumber(), composite, subset, true);
  if (created->FontInfo().FfiType == ftType1) {
    // A Type 1 face would get a resource entry without any object behind it.
    graphics::Font arial(font);
    arial.SetName(u"Arial");
    const int32_t number = created->FontInfo().FfiFontObjRef;
    created = std::make_unique<TgtPDFFont>(arial, number, composite, subset, true);
  }
  created->SetIsIdentityH(identityH);
  FFontTable.push_back(std::move(created));
  return static_cast<int>(FFontTable.size() - 1);
}

bool TgtCustomPDFEngine::IgnoresMetafileSpacing(const graphics::Font& font) const {
  return font.Name() == u"Arial Unicode MS" && font.Charset() == 161;
}

void TgtCustomPDFEngine::SetFontEmbedExcludeList(const rtl::StringList& names) {
  if (&names == FFontEmbedExcludeList.get()) return;
  FFontEmbedExcludeList->Clear();
  FFontEmbedExcludeList->AddStrings(names);
}

void TgtCustomPDFEngine::TextOutV(double x, double y, const std::u16string& text, bool topDown) {
  TgtCustomPlainSheetEngine::TextOutV(x, y, text, topDown);
}

void TgtCustomPDFEngine::RenderTextItem(docengine::TgtTextItem& item) {
  if (!FWriter || item.Lines().Count() == 0) return;
  const std::u16string saved = item.Lines().GetString(0);
  std::u16string line = SubstituteVariables(saved, true);

  graphics::Font font = item.Font();
  // A vertical face is decided on by its family and keeps its "@".
  const bool vertical = IsVerticalFace(font.Name());
  if (vertical) font.SetName(font.Name().substr(1));
  if (gdi::IsSymbolFaceName(font.Name())) {
    // A symbol face's codes mean its own glyphs, which no viewer has: the
    // characters they draw are written in the face that draws them, so
    // the glyphs are embedded and the text copies as what it shows.
    // Characters outside the code ranges (text recorded as glyph indices
    // comes back as the characters themselves) stay as they are.
    for (char16_t& c : line) {
      if (c > 0xFF && (c < 0xF000 || c > 0xF0FF)) continue;
      const char16_t shown = gdi::SymbolFaceCharacter(font.Name(), c);
      c = shown != 0 ? shown : u' ';
    }
    font.SetName(std::u16string(gdi::SymbolStandInFamily()));
  }
  if (!FMapFont) FMapFont = CreateMapFont();
  for (const std::u16string& family : FMapFont->SysFontList())
    if (rtl::SameText(family, font.Name())) {
      font.SetName(family);
      break;
    }
  FMapFont->GetTrueTypeFont(line, font);
  if (vertical) font.SetName(u"@" + font.Name());
  SettleTextFont(font);
  item.SetFont(font);

  FCurrentTextObj = &item;
  FRunFont = font;
  FRunTextX = item.X();
  FRunTextY = item.Y();
  FRunStoreList.clear();
  FRunStore.reset();
  // Advances of the analysis come in pixels at 1000 points, which become
  // thousandths of the em in points.
  graphics::Font analysis(font);
  analysis.SetSize(1000);
  auto callback = [this](const std::u16string& text, int index, int count, TgtGlyphInfoList& glyphs,
                         const TgtRunInfo& info, const TgtWordArray& logClust) {
    ProcessScriptRun(text, index, count, glyphs, info, logClust);
  };
  try {
    item.Lines().PutString(0, line);
    FRunLineLength = line.size();
    TgtStringAnalyzer().StringAnalyze(line, item.BiDiMode() != docengine::bdLeftToRight, analysis, callback,
                                      *FMapFont);
    // Stores left when the line's last run brought nothing to write.
    if (FRunStore) {
      FRunStore->Angle = item.RotationAngle();
      FRunStoreList.push_back(std::move(FRunStore));
    }
    if (!FRunStoreList.empty()) WriteRunStores();
  } catch (...) {
    FRunStoreList.clear();
    FRunStore.reset();
    item.Lines().PutString(0, saved);
    FCurrentTextObj = nullptr;
    throw;
  }
  item.Lines().PutString(0, saved);
  FCurrentTextObj = nullptr;
}

void TgtCustomPDFEngine::ProcessScriptRun(const std::u16string& AText, int ARunIndex, int ARunCount,
                                          TgtGlyphInfoList& AGlyphInfoList, const TgtRunInfo& AGlyphDetail,
                                          const TgtWordArray& ALogClust) {
  const bool last = ARunCount == ARunIndex + 1;
  auto close = [this] {
    if (!FRunStore) return;
    FRunStore->Angle = FCurrentTextObj->RotationAngle();
    FRunStoreList.push_back(std::move(FRunStore));
  };
  if (AGlyphDetail.ScriptProcessingRequired && AGlyphInfoList.empty()) {
    // Nothing to write for this run; what the line gathered still is.
    if (last) {
      close();
      WriteRunStores();
    }
    return;
  }
  const bool join = ARunIndex > 0 && FRunStore && FRunStore->Font.Name() == AGlyphDetail.MappedFontName &&
                    FRunStore->RunInfo.GlyphType == AGlyphDetail.GlyphType &&
                    FRunStore->RunInfo.ScriptProcessingRequired == AGlyphDetail.ScriptProcessingRequired &&
                    FRunStore->RunInfo.EndPos == AGlyphDetail.StartPos;
  if (join) {
    FRunStore->RunText += AText;
    FRunStore->RunInfo.EndPos = AGlyphDetail.EndPos;
  } else {
    close();
    FRunStore = std::make_unique<TgtRunStore>();
    FRunStore->Font = FRunFont;
    FRunStore->Font.SetName(AGlyphDetail.MappedFontName);
    FRunStore->RunInfo = AGlyphDetail;
    FRunStore->RunInfo.VisAttr.clear();
    FRunStore->RunText = AText;
  }
  TgtRunStore& store = *FRunStore;
  // Cluster entries of a joined run point past the glyphs already held.
  const uint16_t offset = static_cast<uint16_t>(store.GlyphInfoList.size());
  for (TgtGlyphInfo& glyph : AGlyphInfoList) store.GlyphInfoList.push_back(std::move(glyph));
  AGlyphInfoList.clear();
  for (uint16_t c : ALogClust) store.LogClust.push_back(static_cast<uint16_t>(c + offset));
  store.RunInfo.VisAttr.insert(store.RunInfo.VisAttr.end(), AGlyphDetail.VisAttr.begin(), AGlyphDetail.VisAttr.end());
  if (last) {
    close();
    WriteRunStores();
  }
}

double TgtCustomPDFEngine::StoreWidth(const TgtRunStore& store, double spacing) {
  const double size = std::abs(store.Font.Size());
  double width = 0;
  if (store.RunInfo.ScriptProcessingRequired) {
    for (const TgtGlyphInfo& glyph : store.GlyphInfoList) width += glyph.AdvWidth() * size / 1000;
  } else {
    const bool vertical = IsUprightInColumn(store.RunText, store.Font);
    const TgtPDFFontInfo& info = FFontTable[FindOrAddFont(store.Font, false, !vertical)]->FontInfo();
    for (char16_t c : store.RunText)
      if (c < 256) width += docengine::PointsToPixels(info.FfiWidths[c]) * size / 1000;
  }
  const size_t n = FRunLineLength;
  if (n > 1) width += static_cast<double>(n - 1) * spacing;
  return width;
}

void TgtCustomPDFEngine::WriteRunStores() {
  docengine::TgtTextItem& item = *FCurrentTextObj;
  const std::u16string line = item.Lines().GetString(0);
  const size_t n = line.size();
  bool shaped = false;
  for (const auto& store : FRunStoreList) shaped = shaped || store->RunInfo.ScriptProcessingRequired;

  double spacing = 0;
  if (!shaped && !item.IsFromMetafile() && n >= 2) {
    double sum = 0;
    for (const auto& store : FRunStoreList) sum += StoreWidth(*store, 0);
    spacing = (GetWideTextSize(line, FRunFont).cx - sum) / static_cast<double>(n - 1);
  }
  if (item.BiDiMode() == docengine::bdRightToLeft && !item.IsFromMetafile()) {
    double total = 0;
    for (const auto& store : FRunStoreList) total += StoreWidth(*store, spacing);
    FRunTextX -= total;
  }
  const double lineX = FRunTextX, lineY = FRunTextY;
  try {
    for (size_t i = 0; i < FRunStoreList.size(); ++i)
      WriteTextRun(*FRunStoreList[i], docengine::PixelsToPoints(spacing), static_cast<int>(i));
  } catch (...) {
    FRunStoreList.clear();
    throw;
  }
  const int32_t angle = FRunStoreList.empty() ? 0 : FRunStoreList[0]->Angle;
  FRunStoreList.clear();
  // Links are found once for the whole line, measured from its start.
  if (Preferences().ActiveHyperLinks() && angle % 360 == 0) WriteLinks(line, lineX, lineY);
}

void TgtCustomPDFEngine::WriteLinks(const std::u16string& line, double x, double y) {
  const std::u16string text = docengine::TrimTrailingCRLF(rtl::AnsiToWide(Ansi(line)));
  const double r = ScreenResolution() / InputXRes();
  const double x0 = ToPageX(x);
  const double top = ToPageY(FCurrentPage, y);
  const double bottom = top - GetWideTextSize(text, FRunFont).cy * FPixelToPointMultiplier;
  int position = 1;
  while (true) {
    std::u16string link;
    FindHyperlink(text, position, link);
    if (link.empty()) break;
    const int32_t number = NextObjectNumber();
    FAnnots += " " + ObjectReference(number);
    const double before = GetWideTextSize(text.substr(0, position - 1), FRunFont).cx;
    const double x1 = x0 + before * FPixelToPointMultiplier;
    const double x2 = x0 + (before + GetWideTextSize(TrimBlanks(link), FRunFont).cx) * FPixelToPointMultiplier;
    // No encryptor for a file in clear: a launch path is then a literal.
    StringEncryptor encrypt;
    if (ActiveEncryption())
      encrypt = [this, number](std::string_view bytes) { return EncryptObjectString(std::string(bytes), number, 0); };
    WriteObject(LinkAnnotationText(x1 * r, top * r, x2 * r, bottom * r, IsPDFAVersion(PDFVersion()),
                                   LinkActionText(Ansi(link), encrypt)),
                number, true);
    position += static_cast<int>(link.size());
  }
}

void TgtCustomPDFEngine::WriteTextRun(const TgtRunStore& store, double spacing, int storeIndex) {
  docengine::TgtTextItem& item = *FCurrentTextObj;
  const std::u16string& text = store.RunText;
  const graphics::Font& font = store.Font;
  const bool shaped = store.RunInfo.ScriptProcessingRequired;
  double angle = store.Angle;
  const bool vertical = IsUprightInColumn(text, font);
  if (vertical) angle += 90;
  const int k = FindOrAddFont(font, shaped, !vertical);
  TgtPDFFont& pdfFont = *FFontTable[k];
  if (shaped) pdfFont.AddUsedGlyphs(text, store.GlyphInfoList, store.RunInfo.Has(gdRTL), store.LogClust);
  else pdfFont.AddUsedCharacters(text);
  const TgtPDFFontInfo& info = pdfFont.FontInfo();
  const double size = std::abs(font.Size());
  const double screen = ScreenResolution();
  const double theta = Radians(angle);

  const docengine::TSize extent = GetWideTextSize(text, font);
  const double x0 = ToPageX(FRunTextX);
  const double ytop = ToPageY(FCurrentPage, FRunTextY);
  const double l = RunAscentPixels(info, size) * (screen / InputXRes());
  const double h = ytop - ToPageY(FCurrentPage, FRunTextY + l);
  const RunGeometry g = ComputeRunGeometry(x0, ytop, h, extent.cx * FPixelToPointMultiplier,
                                           extent.cy * FPixelToPointMultiplier, angle);

  // The two line breaks frame the background even when there is none to
  // paint (white or clear brush).
  const graphics::Brush& brush = item.Brush();
  std::string background;
  if (brush.GetColor() != graphics::clWhite) {
    const std::string colour = Ansi(docengine::ColorToPDFRGB(brush.GetColor()));
    if (brush.Style() == graphics::bsSolid) {
      background = "\r\nq\r\n" + RunFillOperators(colour) + " " + RunOutlineText(g) + " f\r\nQ";
    } else if (const std::string hatch = GetHatchPatternName(brush.Style()); !hatch.empty()) {
      background = "\r\nq\r\n/CSP cs " + colour + " /" + hatch + " scn n " + RunOutlineText(g) + " f\r\nQ";
    }
  }
  FContentStream->WriteBytes(std::string(kCRLF) + background + kCRLF);

  // Width of the run in pixels, as the pen advances.
  double width = 0;
  if (info.FfiType == ftTrueType) {
    std::string show;
    if (storeIndex == 0 && Preferences().ApplyEmfCharSpacing())
      show += " 0 Tw\r\n" + FormatNumber(spacing) + " Tc\r\n";
    const std::vector<double>& dx = item.FCharSpaceArray;
    const size_t s = store.RunInfo.StartPos > 0 ? static_cast<size_t>(store.RunInfo.StartPos) : 0;
    const bool adjust = Preferences().ApplyEmfCharSpacing() && item.IsFromMetafile() &&
                        dx.size() >= s + text.size() && dx.size() >= store.GlyphInfoList.size() &&
                        !IgnoresMetafileSpacing(font) && size > 0;
    std::vector<uint16_t> ids;
    for (const TgtGlyphInfo& glyph : store.GlyphInfoList) ids.push_back(glyph.ID());
    if (adjust) {
      for (size_t i = 0; i < text.size(); ++i) width += dx[s + i];
      std::vector<double> adjustments;
      if (shaped) {
        // One adjustment per cluster after the first: the natural advance
        // of the cluster before it against the metafile's.
        const size_t count = ids.size();
        std::vector<bool> starts(count);
        for (size_t j = 0; j < count; ++j)
          starts[j] = j < store.RunInfo.VisAttr.size() && (store.RunInfo.VisAttr[j] & svClusterStart);
        double natural = 0, recorded = 0;
        for (size_t j = 0; j < count; ++j) {
          if (j > 0 && starts[j]) {
            adjustments.push_back((natural - recorded) / size * 1000 * FPixelToPointMultiplier);
            natural = recorded = 0;
          }
          natural += store.GlyphInfoList[j].AdvWidth() * size / 1000;
          for (size_t i = 0; i < text.size() && i < store.LogClust.size(); ++i)
            if (store.LogClust[i] == j) recorded += dx[s + i];
        }
        show += ShowGlyphsTJ(ids, starts, adjustments);
      } else {
        std::string bytes;
        for (size_t i = 0; i < text.size(); ++i) {
          const char16_t c = text[i];
          // Both advances in pixels, so the difference is a true correction.
          const double natural = c >= 32 && c <= 255 ? docengine::PointsToPixels(info.FfiWidths[c]) * size / 1000
                                                     : GetTextSize(std::u16string(1, c), font).cx;
          if (i + 1 < text.size()) adjustments.push_back((natural - dx[s + i]) / size * 1000 * FPixelToPointMultiplier);
          bytes += Ansi(std::u16string(1, c));
        }
        show += ShowTextTJ(bytes, adjustments);
      }
    } else {
      width = StoreWidth(store, docengine::PointsToPixels(spacing));
      show += shaped ? ShowGlyphsTj(ids) : ShowTextTj(Ansi(docengine::EscapePDFString(text)));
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
    const std::string fill = RunFillOperators(Ansi(docengine::ColorToPDFRGB(font.GetColor())));
    FContentStream->WriteBytes(TextObjectPrefixWithFill(clip, RenderModeText(mode, rise, font.Size()), fill, k,
                                                        static_cast<int>(size), opacity) +
                               TextPositionText(angle, g.origin, show));
  }

  FRunTextX += std::cos(theta) * (screen / InputXRes()) * width;
  FRunTextY -= std::sin(theta) * (screen / InputXRes()) * width;

  // Underline, then strike-out, below the run's top edge.
  std::string lines;
  double length = width * FPixelToPointMultiplier;
  if (!item.IsFromMetafile()) length *= InputXRes() / screen;
  const std::string colour = GetCSForStroke(Ansi(docengine::ColorToPDFRGB(font.GetColor())));
  auto addLine = [&](double thickness, double position) {
    lines += "\r\nq\r\n" + colour + " " + RunLineText(x0, ytop, angle, font.Size() - position, length, thickness) +
             "\r\nQ";
  };
  if (font.Style().Has(graphics::FontStyle::fsUnderline)) addLine(info.FfiUnderscoreSize, info.FfiUnderscorePosition);
  if (font.Style().Has(graphics::FontStyle::fsStrikeOut)) addLine(info.FfiStrikeoutSize, info.FfiStrikeoutPosition);
  if (!lines.empty()) FContentStream->WriteBytes(lines + kCRLF);

  if (FIsInsertClipState && ClosesInsertClipAfterRun()) {
    FContentStream->WriteBytes(" Q \r\n");
    FIsInsertClipState = false;
  }
}

// --- font objects at document end ---------------------------------------------------------

void TgtCustomPDFEngine::WriteCompressedStream(const std::string& data, int32_t number, const std::string& header) {
  rtl::MemoryStream compressed;
  compressed.WriteBytes(DeflateStreamData(data));
  const int64_t length = compressed.Size();
  EncryptObjectStream(compressed, length, 0, number);
  const int32_t lengthObj = NextObjectNumber();
  WriteObject(header + "/Length" + kCRLF + ObjectReference(lengthObj) + FlateFilterEntry() + kCRLF, number,
              false);
  FWriter->WriteStreamData(compressed.Bytes());
  WriteObject(std::to_string(compressed.Size()), lengthObj, true);
}

void TgtCustomPDFEngine::WriteCompositeFont(TgtPDFFont& font, int fontNo) {
  const int32_t unicode = NextObjectNumber();
  const int32_t descendant = NextObjectNumber();
  WriteObject(font.GetType0FontDictionary(fontNo, ObjectReference(unicode), ObjectReference(descendant)),
              font.FontInfo().FfiFontObjRef, true);
  const int32_t descriptor = NextObjectNumber();
  const std::string registry = "<" + BytesToHex(EncryptObjectString(TgtPDFFont::GetCIDFontRegistryEntry(), descendant, 0)) + ">";
  const std::string ordering = "<" + BytesToHex(EncryptObjectString(TgtPDFFont::GetCIDFontOrderingEntry(), descendant, 0)) + ">";
  WriteObject("<<" + font.GetCIDFontDictionary(ObjectReference(descriptor), registry, ordering) + ">>", descendant,
              true);
  // Always embedded: the codes are glyph indices of this very program.
  const std::string program = font.GetFontFile2Subset();
  const int32_t file = program.empty() ? 0 : NextObjectNumber();
  WriteObject(font.GetFontDescriptor(file ? ObjectReference(file) : std::string()), descriptor, true);
  WriteCompressedStream(font.GetCMap(), unicode, "");
  if (file) WriteCompressedStream(program, file, "/Length1 " + std::to_string(program.size()));
}

void TgtCustomPDFEngine::WriteFonts() {
  const TgtTTFontEmbedding embedding = Preferences().EmbedTrueTypeFonts();
  for (size_t i = 0; i < FFontTable.size(); ++i) {
    TgtPDFFont& font = *FFontTable[i];
    const TgtPDFFontInfo& info = font.FontInfo();
    if (font.StandardType1()) {
      WriteObject("/Type /Font/Subtype /Type1/Name /F" + std::to_string(i) + "/BaseFont /" +
                      EscapeFontName(rtl::WideToAnsi(font.Font().Name())) + kCRLF,
                  info.FfiFontObjRef, true);
      continue;
    }
    if (info.FfiType != ftTrueType) continue;
    if (font.FontEncoding() == feCID) {
      WriteCompositeFont(font, static_cast<int>(i));
      continue;
    }
    const bool embed = embedding != etfNone && FFontEmbedExcludeList->IndexOf(font.Font().Name()) < 0;
    // A face that cannot deliver its data is named, not embedded: a
    // /FontFile2 without a program would break the file.
    // A font made without subsetting (a form field's, whose text a viewer
    // may change) goes in whole.
    const bool subset = embedding == etfSubset && font.Subset();
    const std::string data = !embed ? std::string() : subset ? font.GetFontFile2Subset() : font.GetFontFile2();
    const bool withFile = embed && !data.empty();
    const std::string name = (withFile && subset ? "QRLSUB+" : "") + EscapeFontName(font.BaseFont());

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
    if (withFile) WriteCompressedStream(data, file, "/Length1 " + std::to_string(data.size()));
  }
}

}  // namespace pdfwriter
