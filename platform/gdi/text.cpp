// The text and font queries on a context: metrics, extents, widths, glyph
// indices, font data and enumeration. All of them read the selected font's
// SizedFont; none measures any other way.
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/gdi/dc.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_face.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"

namespace gdi {
namespace {

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Ranges of characters asked for at once are capped; beyond this a call is
// a mistake, not a request.
constexpr uint32_t kMaxRange = 0x110000;

bool Measure(HDC dc, std::u16string_view text, int maxExtent, int* fit, int* dx, Size& size) {
  std::vector<int64_t> edges;
  int32_t height = 0;
  if (!TextEdges(dc, text, edges, &height)) return false;
  const int64_t width = edges.empty() ? 0 : edges.back();
  if (dx)
    for (size_t i = 0; i < edges.size(); ++i) dx[i] = Saturate(edges[i]);
  if (fit) {
    if (maxExtent < 0) {
      *fit = static_cast<int>(text.size());
    } else {
      size_t n = 0;
      while (n < edges.size() && edges[n] <= maxExtent) ++n;
      *fit = static_cast<int>(n);
    }
  }
  size.cx = Saturate(width);
  size.cy = height;
  return true;
}

// Byte strings in the selected font's character set, decoded one character
// at a time so that each byte can be given the edge of its character.
struct DecodedBytes {
  std::u16string text;
  std::vector<size_t> unitOfByte;  // last code unit of the character each byte belongs to
};

bool Decode(HDC dc, std::string_view bytes, DecodedBytes& out) {
  const SizedFont* font = SelectedFont(dc);
  if (!font) return false;
  const uint8_t charset = font->Charset();
  out.text.clear();
  out.unitOfByte.clear();
  if (charset == SYMBOL_CHARSET) {  // symbol fonts take the bytes themselves
    for (unsigned char b : bytes) {
      out.text.push_back(static_cast<char16_t>(0xF000 + b));
      out.unitOfByte.push_back(out.text.size() - 1);
    }
    return true;
  }
  const unsigned cp = CharsetCodePage(charset);
  rtl::CPInfo info{};
  const bool multiByte = rtl::GetCPInfo(cp, info) && (info.MaxCharSize > 1 || info.LeadByte[0] != 0);
  if (!multiByte) {
    try {
      out.text = rtl::MultiByteToWide(cp, bytes);
    } catch (const rtl::Exception&) {
      return false;
    }
    if (out.text.size() == bytes.size()) {
      for (size_t i = 0; i < bytes.size(); ++i) out.unitOfByte.push_back(i);
      return true;
    }
    out.text.clear();
  }
  for (size_t i = 0; i < bytes.size();) {
    const size_t n =
        (i + 1 < bytes.size() && rtl::IsDBCSLeadByteEx(cp, static_cast<unsigned char>(bytes[i]))) ? 2 : 1;
    std::u16string chunk;
    try {
      chunk = rtl::MultiByteToWide(cp, bytes.substr(i, n));
    } catch (const rtl::Exception&) {
      return false;
    }
    if (chunk.empty()) chunk.assign(1, u'?');
    out.text += chunk;
    for (size_t k = 0; k < n; ++k) out.unitOfByte.push_back(out.text.size() - 1);
    i += n;
  }
  return true;
}

}  // namespace

unsigned CharsetCodePage(uint8_t charset) {
  switch (charset) {
    case ANSI_CHARSET: case DEFAULT_CHARSET: return 1252;
    case MAC_CHARSET: return 10000;
    case SHIFTJIS_CHARSET: return 932;
    case HANGUL_CHARSET: return 949;
    case JOHAB_CHARSET: return 1361;
    case GB2312_CHARSET: return 936;
    case CHINESEBIG5_CHARSET: return 950;
    case GREEK_CHARSET: return 1253;
    case TURKISH_CHARSET: return 1254;
    case VIETNAMESE_CHARSET: return 1258;
    case HEBREW_CHARSET: return 1255;
    case ARABIC_CHARSET: return 1256;
    case BALTIC_CHARSET: return 1257;
    case RUSSIAN_CHARSET: return 1251;
    case THAI_CHARSET: return 874;
    case EASTEUROPE_CHARSET: return 1250;
    case OEM_CHARSET: return 437;
    default: return 0;
  }
}

std::u16string GetTextFace(HDC dc) {
  const SizedFont* font = SelectedFont(dc);
  return font ? font->GetFace().name : std::u16string();
}

bool GetTextMetricsW(HDC dc, TextMetricW& tm) { return LogicalTextMetrics(dc, tm); }

bool GetOutlineTextMetricsW(HDC dc, OutlineTextMetricW& otm) {
  const SizedFont* font = SelectedFont(dc);
  if (!font) return false;
  otm = font->OutlineMetrics();
  return true;
}

bool GetTextExtentPoint32W(HDC dc, std::u16string_view text, Size& size) {
  return Measure(dc, text, -1, nullptr, nullptr, size);
}

bool GetTextExtentExPointW(HDC dc, std::u16string_view text, int maxExtent, int* fit, int* dx, Size& size) {
  return Measure(dc, text, maxExtent, fit, dx, size);
}

bool GetTextExtentPoint32A(HDC dc, std::string_view text, Size& size) {
  DecodedBytes decoded;
  return Decode(dc, text, decoded) && Measure(dc, decoded.text, -1, nullptr, nullptr, size);
}

bool GetTextExtentExPointA(HDC dc, std::string_view text, int maxExtent, int* fit, int* dx, Size& size) {
  DecodedBytes decoded;
  if (!Decode(dc, text, decoded)) return false;
  std::vector<int> unitEdges(decoded.text.size());
  if (!Measure(dc, decoded.text, -1, nullptr, unitEdges.data(), size)) return false;
  size_t fitting = 0;
  for (size_t b = 0; b < text.size(); ++b) {
    const int edge = unitEdges[decoded.unitOfByte[b]];
    if (dx) dx[b] = edge;
    if (fitting == b && (maxExtent < 0 || edge <= maxExtent)) ++fitting;
  }
  if (fit) *fit = static_cast<int>(fitting);
  return true;
}

bool GetCharWidth32W(HDC dc, uint32_t first, uint32_t last, int* widths) {
  const SizedFont* font = SelectedFont(dc);
  if (!font || !widths || last < first || last - first >= kMaxRange) return false;
  for (uint32_t c = first; c <= last; ++c) widths[c - first] = font->Advance(font->GlyphFor(c));
  return true;
}

bool GetCharABCWidthsW(HDC dc, uint32_t first, uint32_t last, AbcWidths* widths) {
  const SizedFont* font = SelectedFont(dc);
  if (!font || !widths || last < first || last - first >= kMaxRange) return false;
  for (uint32_t c = first; c <= last; ++c) {
    const uint16_t glyph = font->GlyphFor(c);
    const FaceData::GlyphBox box = font->Data().Box(glyph);
    const int32_t advance = font->Advance(glyph);
    const int32_t a = font->ScaleX(box.lsb);
    const int32_t b = font->ScaleX(box.width) + (font->GetFace().simulateBold ? 1 : 0);
    // A + B + C is the advance the extents use, whatever the rounding did.
    widths[c - first] = {a, static_cast<uint32_t>(std::max(0, b)), advance - a - std::max(0, b)};
  }
  return true;
}

uint32_t GetGlyphIndicesW(HDC dc, std::u16string_view text, uint16_t* glyphs, uint32_t flags) {
  const SizedFont* font = SelectedFont(dc);
  if (!font || (!glyphs && !text.empty())) return GDI_ERROR;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint16_t g = font->GlyphFor(text[i]);
    glyphs[i] = (g == 0 && (flags & GGI_MARK_NONEXISTING_GLYPHS)) ? 0xFFFF : g;
  }
  return static_cast<uint32_t>(text.size());
}

uint32_t GetFontData(HDC dc, uint32_t table, uint32_t offset, void* buffer, uint32_t size) {
  const SizedFont* font = SelectedFont(dc);
  if (!font) return GDI_ERROR;
  const FaceData& data = font->Data();
  std::string_view bytes;
  if (table == 0) {
    bytes = data.file->View();
  } else if (table == FontTableTag("ttcf")) {
    if (!data.inCollection) return GDI_ERROR;
    bytes = data.file->View();
  } else {
    const uint32_t be = (table & 0xFF) << 24 | (table & 0xFF00) << 8 | (table >> 8 & 0xFF00) | table >> 24;
    bytes = data.Table(be);
    if (bytes.empty()) return GDI_ERROR;
  }
  if (offset > bytes.size()) return GDI_ERROR;
  const size_t available = bytes.size() - offset;
  if (!buffer || size == 0) return static_cast<uint32_t>(available);
  const size_t n = std::min<size_t>(available, size);
  std::memcpy(buffer, bytes.data() + offset, n);
  return static_cast<uint32_t>(n);
}

int GetTextCharsetInfo(HDC dc, FontSignature* signature, uint32_t) {
  const SizedFont* font = SelectedFont(dc);
  if (!font) {
    if (signature) *signature = {};
    return DEFAULT_CHARSET;
  }
  if (signature) {
    const FaceData& d = font->Data();
    std::copy(std::begin(d.ulUnicodeRange), std::end(d.ulUnicodeRange), signature->fsUsb);
    std::copy(std::begin(d.ulCodePageRange), std::end(d.ulCodePageRange), signature->fsCsb);
  }
  return font->Charset();
}

uint32_t GetFontLanguageInfo(HDC dc) {
  const SizedFont* font = SelectedFont(dc);
  if (!font) return GCP_ERROR;
  if (font->GetFace().symbol) return 0;  // byte-coded symbols are never shaped
  const FaceData& d = font->Data();
  uint32_t flags = d.hasLigatures ? uint32_t{GCP_LIGATE} : 0u;
  if (d.coversRightToLeft) flags |= GCP_REORDER | GCP_GLYPHSHAPE | GCP_DIACRITIC;
  return flags;
}

namespace {

std::vector<std::u16string> FamiliesToEnumerate(std::u16string_view face) {
  std::vector<std::u16string> all = InstalledFamilies();
  if (face.empty()) return all;
  std::vector<std::u16string> named;
  for (auto& name : all) {
    if (name.size() != face.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) {
      auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
      same = fold(name[i]) == fold(face[i]);
    }
    if (same) named.push_back(name);
  }
  return named;
}

// One family's description at its design size, as enumeration reports it.
struct EnumFace {
  std::unique_ptr<SizedFont> font;
  std::vector<uint8_t> charsets;
};

bool DescribeFamily(const std::u16string& family, EnumFace& out) {
  LogFont lf;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.SetFaceName(family);
  try {
    const Face face = FontMapper::Instance().Resolve(lf);
    lf.lfHeight = -static_cast<int32_t>(LoadFace(face.file, face.index).unitsPerEm);
    out.font = std::make_unique<SizedFont>(lf, face);
  } catch (const rtl::Exception&) {
    return false;
  }
  out.charsets = FaceCharsets(out.font->Data(), out.font->GetFace().symbol);
  return true;
}

int Report(const EnumFace& f, uint8_t charset, const FontEnumProc& proc) {
  const SizedFont& font = *f.font;
  const FaceData& d = font.Data();
  EnumLogFontExW elf;
  NewTextMetricExW ntm;
  ntm.ntmTm = font.Metrics();
  ntm.ntmTm.tmCharSet = charset;
  const TextMetricW& tm = ntm.ntmTm;
  LogFont& lf = elf.elfLogFont;
  lf.lfHeight = tm.tmHeight;
  lf.lfWidth = tm.tmAveCharWidth;
  lf.lfWeight = tm.tmWeight;
  lf.lfItalic = tm.tmItalic;
  lf.lfCharSet = charset;
  lf.lfOutPrecision = 3;   // stroke precision, as outline fonts report
  lf.lfClipPrecision = 2;  // stroke clipping
  lf.lfQuality = DRAFT_QUALITY;
  lf.lfPitchAndFamily = static_cast<uint8_t>(((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH : FIXED_PITCH) |
                                             (tm.tmPitchAndFamily & 0xF0));
  lf.SetFaceName(font.GetFace().name);
  const OutlineTextMetricW otm = font.OutlineMetrics();
  elf.elfFullName = otm.otmpFaceName;
  elf.elfStyle = otm.otmpStyleName;
  elf.elfScript = CharsetScriptName(charset);
  ntm.ntmFlags = (tm.tmItalic ? 0x01u : 0u) | (tm.tmWeight >= FW_SEMIBOLD ? 0x20u : 0u) |
                 (!tm.tmItalic && tm.tmWeight < FW_SEMIBOLD ? 0x40u : 0u);
  ntm.ntmSizeEM = d.unitsPerEm;
  ntm.ntmCellHeight = static_cast<uint32_t>(d.CellHeight());
  ntm.ntmAvgWidth = static_cast<uint32_t>(std::max<int>(0, d.xAvgCharWidth));
  std::copy(std::begin(d.ulUnicodeRange), std::end(d.ulUnicodeRange), ntm.ntmFontSig.fsUsb);
  std::copy(std::begin(d.ulCodePageRange), std::end(d.ulCodePageRange), ntm.ntmFontSig.fsCsb);
  return proc(elf, ntm, TRUETYPE_FONTTYPE);
}

}  // namespace

int EnumFontFamiliesExW(HDC dc, const LogFont& query, const FontEnumProc& proc, uint32_t) {
  if (!GetCurrentFont(dc)) return 0;
  int result = 1;
  for (const auto& family : FamiliesToEnumerate(query.FaceName())) {
    EnumFace f;
    if (!DescribeFamily(family, f)) continue;
    for (uint8_t charset : f.charsets) {
      if (query.lfCharSet != DEFAULT_CHARSET && charset != query.lfCharSet) continue;
      result = Report(f, charset, proc);
      if (result == 0) return 0;
    }
  }
  return result;
}

int EnumFontFamiliesW(HDC dc, std::u16string_view face, const FontEnumProc& proc) {
  if (!GetCurrentFont(dc)) return 0;
  int result = 1;
  for (const auto& family : FamiliesToEnumerate(face)) {
    EnumFace f;
    if (!DescribeFamily(family, f)) continue;
    result = Report(f, f.charsets.front(), proc);
    if (result == 0) return 0;
  }
  return result;
}

}  // namespace gdi
