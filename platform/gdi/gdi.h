#pragma once
// The device-context and font calls the drawing, PDF and layout code make, in
// the shape they have on Windows, over our own typed handles. Declarations are
// written from the documented behaviour; values of constants are the
// documented ones so that metafile records carry the same numbers.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace graphics {
class Font;
}

namespace gdi {

class DC;
class GdiObject;
class FontObject;
class PenObject;
class BrushObject;
class PaletteObject;
class RegionObject;
class BitmapObject;

// Handles are plain typed pointers; the objects live in a registry and are
// freed by DeleteObject / ReleaseDC. A stale or foreign handle makes a call
// fail, never crash.
using HDC = DC*;
using HGDIOBJ = GdiObject*;
using HFONT = FontObject*;
using HPEN = PenObject*;
using HBRUSH = BrushObject*;
using HPALETTE = PaletteObject*;
using HRGN = RegionObject*;
using HBITMAP = BitmapObject*;
using COLORREF = uint32_t;  // 0x00BBGGRR

constexpr uint32_t GDI_ERROR = 0xFFFFFFFF;

// GetDeviceCaps indices.
enum : int {
  TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12,
  PLANES = 14, LOGPIXELSX = 88, LOGPIXELSY = 90, DESKTOPVERTRES = 117, DESKTOPHORZRES = 118,
};
constexpr int DT_RASDISPLAY = 1;

// Mapping modes.
enum : int {
  MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6,
  MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8,
};

// Character sets.
enum : uint8_t {
  ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, MAC_CHARSET = 77,
  SHIFTJIS_CHARSET = 128, HANGUL_CHARSET = 129, JOHAB_CHARSET = 130, GB2312_CHARSET = 134,
  CHINESEBIG5_CHARSET = 136, GREEK_CHARSET = 161, TURKISH_CHARSET = 162,
  VIETNAMESE_CHARSET = 163, HEBREW_CHARSET = 177, ARABIC_CHARSET = 178, BALTIC_CHARSET = 186,
  RUSSIAN_CHARSET = 204, THAI_CHARSET = 222, EASTEUROPE_CHARSET = 238, OEM_CHARSET = 255,
};

// Weights, precisions, qualities, pitch and family.
enum : int32_t { FW_DONTCARE = 0, FW_NORMAL = 400, FW_SEMIBOLD = 600, FW_BOLD = 700 };
enum : uint8_t {
  OUT_DEFAULT_PRECIS = 0, OUT_TT_ONLY_PRECIS = 7, CLIP_DEFAULT_PRECIS = 0,
  DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
  ANTIALIASED_QUALITY = 4, CLEARTYPE_QUALITY = 5, CLEARTYPE_NATURAL_QUALITY = 6,
  DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2,
  FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40,
  FF_DECORATIVE = 0x50,
};
// tmPitchAndFamily flags (TMPF_FIXED_PITCH is set for a *variable* pitch font).
enum : uint8_t { TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04, TMPF_DEVICE = 0x08 };

// Font types passed to enumeration callbacks.
enum : uint32_t { RASTER_FONTTYPE = 1, DEVICE_FONTTYPE = 2, TRUETYPE_FONTTYPE = 4 };

// GetFontLanguageInfo flags.
enum : uint32_t {
  GCP_DBCS = 0x0001, GCP_REORDER = 0x0002, GCP_GLYPHSHAPE = 0x0010, GCP_LIGATE = 0x0020,
  GCP_DIACRITIC = 0x0100, GCP_ERROR = 0x8000,
};
// GetGlyphIndicesW flag.
enum : uint32_t { GGI_MARK_NONEXISTING_GLYPHS = 0x0001 };

// Stock objects.
enum : int {
  WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5,
  WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12,
  SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16,
  DEFAULT_GUI_FONT = 17, DC_BRUSH = 18, DC_PEN = 19,
};

// A table tag as GetFontData takes it: the four characters in file order,
// read as a little-endian number ("cmap" -> 0x70616D63).
constexpr uint32_t FontTableTag(const char (&tag)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24;
}

constexpr int LF_FACESIZE = 32;

struct LogFont {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char16_t lfFaceName[LF_FACESIZE] = {};

  // Stores at most 31 code units and the terminator.
  void SetFaceName(std::u16string_view name);
  std::u16string FaceName() const;
};

// The logical font a framework font asks for: height, escapement and
// orientation, weight 700 or 400, style bytes, character set, face, quality,
// default precisions and the pitch.
LogFont LogFontFromFont(const graphics::Font& font);

struct TextMetricW {
  int32_t tmHeight = 0;
  int32_t tmAscent = 0;
  int32_t tmDescent = 0;
  int32_t tmInternalLeading = 0;
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0;
  int32_t tmMaxCharWidth = 0;
  int32_t tmWeight = 0;
  int32_t tmOverhang = 0;
  int32_t tmDigitizedAspectX = 0;
  int32_t tmDigitizedAspectY = 0;
  char16_t tmFirstChar = 0;
  char16_t tmLastChar = 0;
  char16_t tmDefaultChar = 0;
  char16_t tmBreakChar = 0;
  uint8_t tmItalic = 0;
  uint8_t tmUnderlined = 0;
  uint8_t tmStruckOut = 0;
  uint8_t tmPitchAndFamily = 0;
  uint8_t tmCharSet = 0;
};

struct Point {
  int32_t x = 0, y = 0;
  bool operator==(const Point&) const = default;
};
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
};
struct Size {
  int32_t cx = 0, cy = 0;
  bool operator==(const Size&) const = default;
};

struct Panose {
  uint8_t bFamilyType = 0, bSerifStyle = 0, bWeight = 0, bProportion = 0, bContrast = 0,
          bStrokeVariation = 0, bArmStyle = 0, bLetterform = 0, bMidline = 0, bXHeight = 0;
};

// Outline metrics in device units; the four names are held as strings
// rather than as offsets behind the structure.
struct OutlineTextMetricW {
  TextMetricW otmTextMetrics;
  Panose otmPanoseNumber;
  uint32_t otmfsSelection = 0;
  uint32_t otmfsType = 0;
  int32_t otmsCharSlopeRise = 0;
  int32_t otmsCharSlopeRun = 0;
  int32_t otmItalicAngle = 0;  // tenths of a degree, counter-clockwise
  uint32_t otmEMSquare = 0;
  int32_t otmAscent = 0;
  int32_t otmDescent = 0;
  uint32_t otmLineGap = 0;
  uint32_t otmsCapEmHeight = 0;
  uint32_t otmsXHeight = 0;
  Rect otmrcFontBox;
  int32_t otmMacAscent = 0;
  int32_t otmMacDescent = 0;
  uint32_t otmMacLineGap = 0;
  uint32_t otmusMinimumPPEM = 0;
  Point otmptSubscriptSize, otmptSubscriptOffset, otmptSuperscriptSize, otmptSuperscriptOffset;
  uint32_t otmsStrikeoutSize = 0;
  int32_t otmsStrikeoutPosition = 0;
  int32_t otmsUnderscoreSize = 0;
  int32_t otmsUnderscorePosition = 0;
  std::u16string otmpFamilyName;
  std::u16string otmpFaceName;
  std::u16string otmpStyleName;
  std::u16string otmpFullName;
};

struct FontSignature {
  uint32_t fsUsb[4] = {};
  uint32_t fsCsb[2] = {};
};

struct AbcWidths { int32_t abcA = 0; uint32_t abcB = 0; int32_t abcC = 0; };

struct EnumLogFontExW {
  LogFont elfLogFont;
  std::u16string elfFullName;
  std::u16string elfStyle;
  std::u16string elfScript;
};

struct NewTextMetricExW {
  TextMetricW ntmTm;
  uint32_t ntmFlags = 0;
  uint32_t ntmSizeEM = 0;
  uint32_t ntmCellHeight = 0;
  uint32_t ntmAvgWidth = 0;
  FontSignature ntmFontSig;
};

// Returns 0 to stop the enumeration.
using FontEnumProc = std::function<int(const EnumLogFontExW&, const NewTextMetricExW&, uint32_t fontType)>;

// --- device contexts and objects -------------------------------------------------------

// A new context on the fixed reference screen (96 dpi, 1920 x 1440 pixels,
// 508 x 381 mm); free it with ReleaseDC.
HDC GetDC();
bool ReleaseDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
int GetMapMode(HDC dc);
// The screen context measures in MM_TEXT only: other modes are refused (0).
int SetMapMode(HDC dc, int mode);
// Extra space added after every character by the extent calls.
int GetTextCharacterExtra(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);  // the previous value, or 0x80000000 on failure

HFONT CreateFontIndirect(const LogFont& lf);
inline HFONT CreateFontIndirectW(const LogFont& lf) { return CreateFontIndirect(lf); }
HGDIOBJ GetStockObject(int index);
// The previously selected object of the same kind, or null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HFONT SelectObject(HDC dc, HFONT font);
HFONT GetCurrentFont(HDC dc);
// A selected object is freed once it is no longer selected; stock objects
// are never freed.
bool DeleteObject(HGDIOBJ object);
// The same for callers that see only this header's forward declarations.
bool DeleteObject(HFONT object);
bool DeleteObject(HPEN object);
bool DeleteObject(HBRUSH object);
bool DeleteObject(HPALETTE object);
bool DeleteObject(HRGN object);
bool DeleteObject(HBITMAP object);
bool GetObjectW(HFONT font, LogFont& out);

// --- fonts on a context -------------------------------------------------------------------

std::u16string GetTextFace(HDC dc);
bool GetTextMetricsW(HDC dc, TextMetricW& tm);
bool GetOutlineTextMetricsW(HDC dc, OutlineTextMetricW& otm);
bool GetTextExtentPoint32W(HDC dc, std::u16string_view text, Size& size);
bool GetTextExtentPoint32A(HDC dc, std::string_view text, Size& size);
// fit (may be null) counts the characters whose right edge is within
// maxExtent (maxExtent < 0: no limit); dx (may be null) receives one
// cumulative right edge per code unit (per byte for the A form).
bool GetTextExtentExPointW(HDC dc, std::u16string_view text, int maxExtent, int* fit, int* dx, Size& size);
bool GetTextExtentExPointA(HDC dc, std::string_view text, int maxExtent, int* fit, int* dx, Size& size);
bool GetCharWidth32W(HDC dc, uint32_t first, uint32_t last, int* widths);
bool GetCharABCWidthsW(HDC dc, uint32_t first, uint32_t last, AbcWidths* widths);
// Glyph index per code unit; GDI_ERROR on failure.
uint32_t GetGlyphIndicesW(HDC dc, std::u16string_view text, uint16_t* glyphs, uint32_t flags);
// table 0: the whole font file; "ttcf": the whole collection (fails for a
// single font); any other tag: that table of the selected face. A null
// buffer (or size 0) asks for the byte count from offset; GDI_ERROR on failure.
uint32_t GetFontData(HDC dc, uint32_t table, uint32_t offset, void* buffer, uint32_t size);
// The selected font's character set (DEFAULT_CHARSET on failure).
int GetTextCharsetInfo(HDC dc, FontSignature* signature, uint32_t flags);
uint32_t GetFontLanguageInfo(HDC dc);
// One callback per family (empty face name) or for the named family, per
// character set that the face covers (or only lf.lfCharSet when it is not
// DEFAULT_CHARSET). Returns the last callback result, 1 when none ran.
int EnumFontFamiliesExW(HDC dc, const LogFont& lf, const FontEnumProc& proc, uint32_t flags = 0);
// One callback per family (or for the named one), with its first character set.
int EnumFontFamiliesW(HDC dc, std::u16string_view face, const FontEnumProc& proc);

// --- drawing state, objects, regions, drawing and metafiles ------------------------------

enum : int { GM_COMPATIBLE = 1, GM_ADVANCED = 2 };
enum : uint32_t { MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { ALTERNATE = 1, WINDING = 2 };
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
enum : int {
  R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5, R2_NOT = 6,
  R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12,
  R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16,
};
enum : uint32_t {
  TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8,
  TA_BASELINE = 24, TA_RTLREADING = 256,
};
enum : uint32_t { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4, ETO_GLYPH_INDEX = 0x10, ETO_RTLREADING = 0x80, ETO_PDY = 0x2000 };
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// Region kinds as the region calls answer them (RGN_ERROR is the platform's ERROR).
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum : uint32_t {
  PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6,
  PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0xF, PS_ENDCAP_ROUND = 0, PS_ENDCAP_SQUARE = 0x100,
  PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00, PS_JOIN_ROUND = 0, PS_JOIN_BEVEL = 0x1000,
  PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000, PS_COSMETIC = 0, PS_GEOMETRIC = 0x10000, PS_TYPE_MASK = 0xF0000,
};
enum : uint32_t { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5, BS_DIBPATTERNPT = 6 };
enum : int { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };
enum : uint32_t { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
enum : uint32_t {
  BLACKNESS = 0x00000042, NOTSRCERASE = 0x001100A6, NOTSRCCOPY = 0x00330008, SRCERASE = 0x00440328,
  DSTINVERT = 0x00550009, PATINVERT = 0x005A0049, SRCINVERT = 0x00660046, SRCAND = 0x008800C6,
  MERGEPAINT = 0x00BB0226, MERGECOPY = 0x00C000CA, SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086,
  PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, WHITENESS = 0x00FF0062,
};
enum : uint8_t { AC_SRC_OVER = 0, AC_SRC_ALPHA = 1 };
enum : int { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct XForm {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
  bool operator==(const XForm&) const = default;
};
struct LogPen {
  uint32_t lopnStyle = 0;
  Point lopnWidth;  // x is the width; y is not used
  COLORREF lopnColor = 0;
};
struct LogBrush {
  uint32_t lbStyle = 0;
  COLORREF lbColor = 0;
  uint32_t lbHatch = 0;
};
struct PaletteEntry { uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0; };
struct BlendFunction { uint8_t BlendOp = AC_SRC_OVER, BlendFlags = 0, SourceConstantAlpha = 255, AlphaFormat = 0; };

// Contexts other than the screen: a memory context (bitmaps are selected
// into it as blit sources) and the metafile recorder. ref null means the
// reference screen; frame (0.01 mm) null means the bounds of the drawing.
// The description is stored as given (conventionally "app\0title\0\0").
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
HDC CreateEnhMetaFileW(HDC ref, const Rect* frame, std::u16string_view description);
// Finishes the recording and frees the context; the EMF bytes, or empty
// when dc is no live metafile context.
std::string CloseEnhMetaFile(HDC dc);
// Records the bytes as an EMR_GDICOMMENT (data size, then the data, padded
// to four bytes) on a metafile context; other live contexts ignore it.
// False for a dead context or data too long for one record.
bool GdiComment(HDC dc, std::string_view data);
// Room in a metafile context for that many more bytes of records, so that
// a large picture's records are written without moving what came before
// (no effect on other contexts).
void ReserveMetaFileBytes(HDC dc, size_t bytes);

// Coordinate spaces.
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
// Only in GM_ADVANCED; false otherwise or for a singular transform.
bool SetWorldTransform(HDC dc, const XForm& xf);
bool ModifyWorldTransform(HDC dc, const XForm* xf, uint32_t mode);
bool GetWorldTransform(HDC dc, XForm& xf);
// out = a then b.
bool CombineTransform(XForm& out, const XForm& a, const XForm& b);
bool SetWindowOrgEx(HDC dc, int x, int y, Point* previous);
bool SetWindowExtEx(HDC dc, int cx, int cy, Size* previous);
bool SetViewportOrgEx(HDC dc, int x, int y, Point* previous);
bool SetViewportExtEx(HDC dc, int cx, int cy, Size* previous);
bool GetWindowOrgEx(HDC dc, Point& p);
bool GetWindowExtEx(HDC dc, Size& s);
bool GetViewportOrgEx(HDC dc, Point& p);
bool GetViewportExtEx(HDC dc, Size& s);
bool ScaleViewportExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, Size* previous);
bool ScaleWindowExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, Size* previous);
bool LPtoDP(HDC dc, Point* points, int count);
bool DPtoLP(HDC dc, Point* points, int count);

// Right-to-left layout: the device's x axis is mirrored (device x is the
// surface width - 1 - x) while text still reads left to right; blits
// mirror their pictures unless LAYOUT_BITMAPORIENTATIONPRESERVED is set.
enum : uint32_t { LAYOUT_RTL = 0x1, LAYOUT_BITMAPORIENTATIONPRESERVED = 0x8 };
uint32_t SetLayout(HDC dc, uint32_t layout);  // previous, GDI_ERROR on failure
uint32_t GetLayout(HDC dc);                   // GDI_ERROR on failure

// Saved states: SaveDC returns the new depth (0 on failure); RestoreDC takes
// that number or a negative count back from the newest.
int SaveDC(HDC dc);
bool RestoreDC(HDC dc, int saved);

COLORREF SetTextColor(HDC dc, COLORREF color);  // previous, CLR_INVALID on failure
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);  // previous, 0 on failure
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
uint32_t SetTextAlign(HDC dc, uint32_t align);  // previous, GDI_ERROR on failure
uint32_t GetTextAlign(HDC dc);
// breakExtra logical units spread over the next breakCount break characters.
bool SetTextJustification(HDC dc, int breakExtra, int breakCount);
bool SetMiterLimit(HDC dc, float limit, float* previous);
int SetArcDirection(HDC dc, int direction);
bool GetCurrentPositionEx(HDC dc, Point& p);

// Objects. Stock objects (GetStockObject 0 to 19) are never freed.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LogPen& lp);
// styleCount/styles: the dash pattern of PS_USERSTYLE.
HPEN ExtCreatePen(uint32_t style, uint32_t width, const LogBrush& brush, uint32_t styleCount, const uint32_t* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreateBrushIndirect(const LogBrush& lb);
// The bitmap is copied; a 1-bit bitmap makes a mono brush.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// A packed DIB (BITMAPINFO, colour table, bits).
HBRUSH CreateDIBPatternBrushPt(std::string_view packedDib, uint32_t usage);
HPALETTE CreatePalette(const PaletteEntry* entries, int count);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool forceBackground);
unsigned RealizePalette(HDC dc);
// A device-independent bitmap from its BITMAPINFO (header and colour table)
// and bits; null when they do not describe a bitmap.
HBITMAP CreateDIBitmap(std::string_view bitmapInfo, std::string_view bits);
HPEN SelectObject(HDC dc, HPEN pen);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
// Selecting a region sets the clip (a copy) and answers its kind.
int SelectClipRgn(HDC dc, HRGN rgn);

// Regions (device units), kept as y-banded rectangles.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const Rect& r);
// dest may be one of the sources; the kind of the result, RGN_ERROR on failure.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int GetRgnBox(HRGN rgn, Rect& box);
int OffsetRgn(HRGN rgn, int dx, int dy);
bool PtInRegion(HRGN rgn, int x, int y);
bool EqualRgn(HRGN a, HRGN b);
// RGNDATA: the byte count needed; copies when size is large enough.
uint32_t GetRegionData(HRGN rgn, uint32_t size, void* data);
HRGN ExtCreateRegion(const XForm* xf, uint32_t size, const void* data);

// Clipping.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
// Moves the clip by a logical offset; the region kind, RGN_ERROR on failure.
int OffsetClipRgn(HDC dc, int x, int y);
// 1 and a copy in rgn when a clip is set, 0 when none, -1 on failure.
int GetClipRgn(HDC dc, HRGN rgn);
int GetClipBox(HDC dc, Rect& box);
// Makes the current clip (within any meta region) the meta region and
// removes the clip; the region kind, RGN_ERROR on failure.
int SetMetaRgn(HDC dc);
// 1 and a copy in rgn when a meta region is set, 0 when none, -1 on failure.
int GetMetaRgn(HDC dc, HRGN rgn);

// Paths.
bool BeginPath(HDC dc);
bool EndPath(HDC dc);
bool CloseFigure(HDC dc);
bool AbortPath(HDC dc);
bool FillPath(HDC dc);
bool StrokePath(HDC dc);
bool StrokeAndFillPath(HDC dc);
bool SelectClipPath(HDC dc, int mode);
bool FlattenPath(HDC dc);
bool WidenPath(HDC dc);

// Drawing.
bool MoveToEx(HDC dc, int x, int y, Point* previous);
bool LineTo(HDC dc, int x, int y);
bool Polygon(HDC dc, const Point* points, int count);
bool Polyline(HDC dc, const Point* points, int count);
bool PolylineTo(HDC dc, const Point* points, int count);
bool PolyBezier(HDC dc, const Point* points, int count);
bool PolyBezierTo(HDC dc, const Point* points, int count);
bool PolyPolygon(HDC dc, const Point* points, const int* counts, int polygons);
bool PolyPolyline(HDC dc, const Point* points, const uint32_t* counts, int polylines);
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
bool Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
bool Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
bool Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
int FillRect(HDC dc, const Rect& r, HBRUSH brush);
bool FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
// The region's inner border, w x h logical units wide, in the brush.
bool FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);
bool InvertRgn(HDC dc, HRGN rgn);
// FLOODFILLBORDER: the area around the point up to the colour;
// FLOODFILLSURFACE: the area of the colour. Painted with the selected brush.
enum : uint32_t { FLOODFILLBORDER = 0, FLOODFILLSURFACE = 1 };
bool ExtFloodFill(HDC dc, int x, int y, COLORREF color, uint32_t type);
bool PatBlt(HDC dc, int x, int y, int w, int h, uint32_t rop);
bool BitBlt(HDC dc, int x, int y, int cx, int cy, HDC src, int x1, int y1, uint32_t rop);
bool StretchBlt(HDC dc, int xDest, int yDest, int wDest, int hDest, HDC src, int xSrc, int ySrc, int wSrc,
                int hSrc, uint32_t rop);
bool MaskBlt(HDC dc, int xDest, int yDest, int width, int height, HDC src, int xSrc, int ySrc, HBITMAP mask,
             int xMask, int yMask, uint32_t rop);
bool AlphaBlend(HDC dc, int xDest, int yDest, int wDest, int hDest, HDC src, int xSrc, int ySrc, int wSrc,
                int hSrc, BlendFunction blend);
// Scan lines of a DIB given by its BITMAPINFO and bits. The number of scan
// lines drawn, 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, std::string_view bits, std::string_view bitmapInfo, uint32_t usage, uint32_t rop);
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, uint32_t w, uint32_t h, int xSrc, int ySrc,
                      uint32_t startScan, uint32_t lines, std::string_view bits, std::string_view bitmapInfo,
                      uint32_t usage);
// One pixel. Recorders record it; the colour set, or CLR_INVALID on failure.
// GetPixel answers CLR_INVALID where there are no pixels to read.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
// rect may be null; dx (may be null) gives the advance of each character
// (two values per character with ETO_PDY).
bool ExtTextOutW(HDC dc, int x, int y, uint32_t options, const Rect* rect, std::u16string_view text, const int* dx);
bool ExtTextOutA(HDC dc, int x, int y, uint32_t options, const Rect* rect, std::string_view text, const int* dx);
bool TextOutW(HDC dc, int x, int y, std::u16string_view text);
bool TextOutA(HDC dc, int x, int y, std::string_view text);

// The code page the A calls decode with for a character set (0: none).
unsigned CharsetCodePage(uint8_t charset);

// A 32-bit bitmap (black, bottom-up DIB) that memory contexts draw on; null
// for empty or oversized requests.
HBITMAP CreateCompatibleBitmap(HDC dc, int cx, int cy);

// System colours of the fixed reference desktop.
enum : int {
  COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3, COLOR_MENU = 4,
  COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20, COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23, COLOR_INFOBK = 24, COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28, COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30,
};
COLORREF GetSysColor(int index);

// Text in a rectangle: lines broken at line feeds (and between words with
// DT_WORDBREAK), aligned, '&' taken as a prefix mark unless DT_NOPREFIX.
// DT_CALCRECT only measures: rect's bottom (and right, for unbroken text)
// is set. The height of the text; 0 on failure. Drawn as ExtTextOutW calls,
// so recorders record them.
enum : uint32_t {
  DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
};
int DrawTextW(HDC dc, std::u16string_view text, Rect& rect, uint32_t format);

// Borders and marks of controls, in the system colours.
enum : uint32_t {
  BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8,
  EDGE_RAISED = 0x5, EDGE_SUNKEN = 0xA, EDGE_ETCHED = 0x6, EDGE_BUMP = 0x9,
  BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_RECT = 0xF, BF_MIDDLE = 0x800,
  BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000,
};
// rect shrinks by the drawn border with BF_ADJUST.
bool DrawEdge(HDC dc, Rect& rect, uint32_t edge, uint32_t flags);
bool FrameRect(HDC dc, const Rect& rect, HBRUSH brush);
bool InvertRect(HDC dc, const Rect& rect);
// A dotted frame drawn with XOR, so a second call removes it.
bool DrawFocusRect(HDC dc, const Rect& rect);
// A blit that leaves the destination where the source has the transparent
// colour; only contexts with pixels can do it.
bool TransparentBlt(HDC dc, int xDest, int yDest, int wDest, int hDest, HDC src, int xSrc, int ySrc, int wSrc,
                    int hSrc, COLORREF transparent);

}  // namespace gdi
