#pragma once
// The view of one content stream: the object a page, form, pattern cell or
// appearance interprets its operators through. Each operator changes the
// interpreter state and tells the output device what changed or what to
// paint. Page content runs through Display (errors end the page silently);
// nested content (forms, cells, glyph procedures) through DispalyObject,
// which a device or pattern calls with the caller's state.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pdf/content/export_device.h"
#include "pdf/content/state.h"
#include "pdf/core/element.h"
#include "pdf/core/pd_stream.h"
#include "pdf/fonts/glyph_info.h"
#include "pdf/fonts/gt_font.h"
#include "pdf/fonts/pd_font.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/pen.h"

namespace graphics {
class Bitmap;
}
namespace rtl {
class MemoryStream;
class Stream;
}

namespace pdf {

class TgtPDDocument;
class TgtPDRect;
class TgtPDResource;
class TgtPDParser;
class TgtPD8bitFont;
enum TgtPDResourceType : uint8_t;

// What one drawing spread over many pages (a watermark on a range) makes
// once for all of them: the "q" and "Q" pieces that wrap each page's
// drawing, one ExtGState for each pair of opacities, the resource name
// each shared object got on the first page (kept on every page where it
// is free, so that pages drawn alike come out byte for byte alike), and
// the drawn pieces by their bytes, so that such pages share one piece.
// The objects are the document's; the record only points to them.
struct TgtSharedDrawing {
  TgtPDStream* Save = nullptr;
  TgtPDStream* Restore = nullptr;
  std::map<std::pair<int32_t, int32_t>, TgtPDDictionary*> States;
  std::map<const TgtPDBaseObject*, std::string> Names;
  std::unordered_map<std::string, TgtPDStream*> Pieces;
};

enum TgtOperandKind : uint8_t {
  okBoolean = 0,
  okInteger = 1,
  okNumber = 2,
  okString = 3,
  okName = 4,
  okArray = 5,
  okDictOrName = 6,
  okNumberOrName = 7,
  okNone = 8,
};

enum TgtClip : uint8_t { clipNone, clipNormal, clipEO };

// The operands kept for the next operator: 32 are kept, the 33rd slot stays
// empty so that "at most 33" operators see their limit.
constexpr int32_t kMaxArgs = 33;
constexpr int32_t kKeptArgs = 32;
using TgtArgumentList = std::array<TgtPDObjectPtr, kMaxArgs>;

class TgtPDContentStream;
class TgtPDPage;

// ---- writing side: pen and text settings -----------------------------------
enum TgtPenJoinStyle : uint8_t { pjsNone, pjsBevel, pjsMiter, pjsRound };
enum TgtPenCapStyle : uint8_t { pcsNone, pcsRound, pcsSquare, pcsFlat };
enum TTextRenderMode : uint8_t { trmFill, trmStroke, trmFillStroke };
// Defined with the image views (pdf/pages/image.h).
enum TgtOutFormat : uint8_t;
enum TgtImageOutFormat : uint8_t;
// ---- end of writing side ---------------------------------------------------

using TgtOperationFunc = void (TgtPDContentStream::*)(TgtArgumentList& Args, int32_t NumArgs);

struct TgtOperator {
  std::string_view Op;
  // n >= 0: exactly n operands (more: the first n are used); -n: at most n.
  int32_t NumArgs = 0;
  std::array<TgtOperandKind, kMaxArgs> ArgChk{};
  TgtOperationFunc Operation = nullptr;
};

// True when the object passes for the kind.
bool CheckOperand(const TgtPDBaseObject* Obj, TgtOperandKind Kind);

// The bytes of a hex string's digits: two digits a byte, white space
// skipped, an odd last digit read as if a 0 followed it. Any other
// character raises rtl::ConvertError.
std::string DecodeHexText(std::string_view Digits);

class TgtPDContentStream : public TgtPDElement {
 public:
  // Limits that keep hostile content finite. A stream already being
  // interpreted, or one nested deeper than kMaxNesting, is skipped; a "q"
  // beyond kMaxSaves (counted over the whole chain) is only counted.
  static constexpr int32_t kMaxNesting = 32;
  static constexpr int32_t kMaxSaves = 1000;

  // AStream stays its owner's (the document, or the page's contents view for
  // a joined display stream), as do the document and the parent element.
  TgtPDContentStream(TgtPDDocument* AParentDoc, TgtPDStream* AStream, TgtPDElement* AParentElement);
  ~TgtPDContentStream() override;

  TgtPDStream* GetStream() const { return static_cast<TgtPDStream*>(FBaseObject); }
  // The state the next interpretation starts from; borrowed.
  void SetState(TgtPDState* AState) { FState = AState; }
  TgtPDState* State() const { return FState; }
  bool IsPageContentStream() const { return FIsPageContentStream; }
  void SetIsPageContentStream(bool Value) { FIsPageContentStream = Value; }
  bool IsPageCS() const { return FIsPageContentStream; }
  void SetIsPageCS(bool Value) { FIsPageContentStream = Value; }
  bool IsNestedCall() const { return FIsNestedCall; }
  void SetIsNestedCall(bool Value) { FIsNestedCall = Value; }
  bool IsPatternStream() const { return FIsPatternStream; }
  void SetIsPatternStream(bool Value) { FIsPatternStream = Value; }
  // Writing for a drawing on many pages: opacities take the drawing's
  // ExtGStates, and shared fonts and pictures keep its names (nullptr:
  // every state and name is this page's own).
  void SetSharedDrawing(TgtSharedDrawing* Value) { FShared = Value; }

  // Interprets the stream as page content on the device. The state given by
  // SetState is used (else one is made from Rotate, CropBox and the
  // resolutions); the device gets SetDefaultCTM and UpdateAll first. Any
  // error inside the stream ends it without a report: what was drawn stays.
  void Display(TgtPDExportDevice* ExportDev, int32_t PageNum, TgtPDRect* CropBox, TgtPDRect* Box,
               int32_t Rotate, double hDPI, double vDPI);
  // Interprets the stream as nested content with the caller's state and
  // the given resources; errors reach the caller. A stream that is already
  // being interpreted further out, or a chain deeper than kMaxNesting, is
  // skipped without error. Saves left open at the end are restored, so
  // the caller's state is current again afterwards.
  void DispalyObject(TgtPDExportDevice* AExportDev, TgtPDState* aState, TgtPDResource* AResources);

  TgtPDState* GetCurrentState() const { return FState; }
  // Device SaveState with the current state, then a pushed copy is current.
  void SaveState();
  // Device EndExGState, the saved state is current again, device
  // RestoreState with it. Without a save of this stream nothing is popped.
  void RestoreState();

  // The operator record of a name; nullptr when the table does not hold it.
  static const TgtOperator* FindOperator(std::string_view Op);
  // Number of table entries (73).
  static int32_t OperatorCount();

  // ---- writing side (content_writer.cpp, content_text_writer.cpp) --------
  // Appends operator text to the end of the stream's data; nothing written
  // before is changed. Coordinates are points, y upwards, relative to the
  // lower-left corner of the page box (the crop box, else the media box);
  // the parent element must be the page that owns the stream. Every call's
  // text ends with CR LF unless said otherwise; numbers are written with "."
  // whatever the locale, and a NaN or infinity is written as 0.

  // A new view over the same stream, document and parent element.
  std::unique_ptr<TgtPDContentStream> Clone() const;

  bool EvenOddFillMode() const { return FEvenOddFillMode; }
  void SetEvenOddFillMode(bool Value) { FEvenOddFillMode = Value; }
  TgtPenJoinStyle PenJoinStyle() const { return FPenJoinStyle; }
  void SetPenJoinStyle(TgtPenJoinStyle Value) { FPenJoinStyle = Value; }
  TgtPenCapStyle PenCapStyle() const { return FPenCapStyle; }
  void SetPenCapStyle(TgtPenCapStyle Value) { FPenCapStyle = Value; }
  graphics::PenStyle PenStyle() const { return FPenStyle; }
  void SetPenStyle(graphics::PenStyle Value) { FPenStyle = Value; }

  // Path construction. Points get the box's lower-left corner added and are
  // then turned with the page rotation; on a rotation that is not a
  // multiple of 90 MoveTo and LineTo write nothing and CurveTo writes its
  // points unturned. Rectangle takes the top-left and bottom-right corners
  // and writes the rectangle both corners span after that mapping.
  void MoveTo(double AX, double AY);
  void LineTo(double AX, double AY);
  void CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3);
  void Rectangle(double X1, double Y1, double X2, double Y2);
  void ClosePath();
  void EndPath();
  // Painting; the fill forms follow EvenOddFillMode at the time of the call.
  void FillPath();
  void StrokePath();
  void FillAndStrokePath();
  void CloseAndStrokePath();
  void CloseFillAndStrokePath();

  // Graphics state. "q" and "Q" are not paired automatically; settings stay
  // in force for the rest of the stream.
  void Save();
  void Restore();
  void SetBrushColor(uint8_t AR, uint8_t AG, uint8_t AB);
  void SetPenColor(uint8_t AR, uint8_t AG, uint8_t AB);
  void SetPenWidth(double AValue);
  // Dash, join and cap pieces of the three pen properties, without a line
  // end: the next call's text follows on the same line.
  void SetDashPattern();
  void SetTextRenderMode(TTextRenderMode AValue);
  // Percentages. The last ExtGState made here is reused while its alphas
  // match; otherwise a new indirect ExtGState enters the page resources.
  // Nothing is written when the remembered name no longer resolves. In a
  // shared drawing the drawing's ExtGState of these alphas is named.
  void SetOpacity(int32_t AStrokeValue, int32_t AFillValue);
  void SetBrushStyle(const graphics::Brush& aBrush) { (void)aBrush; }
  static std::string GetPattern(graphics::BrushStyle aBrushStyle);

  // Text; (AX, AY) is the top-left of the first line, AAngle in degrees. A
  // font whose program cannot be found writes nothing. On rotated pages
  // each call's text stands between "q" and "Q" with the rotation's "cm".
  void TextOut(const std::u16string& Text, TgtFont& AFont, double AX, double AY, TgtWritingMode AWritingMode,
               int32_t AAngle);
  // The same in a page font the caller made once (its dictionary written by
  // CreateFontDict) for many pages: the page only gets a resource entry of
  // a new name that refers to it, and no page font is made or looked up.
  void TextOut(const std::u16string& Text, TgtFont& AFont, TgtPD8bitFont& ASharedFont, double AX, double AY,
               TgtWritingMode AWritingMode, int32_t AAngle);
  // The same clipped to aClipRect (Left, Top, Right, Bottom as the "re"
  // operands); a new font resource at every call.
  void TextOut(const std::u16string& Text, TgtFont& AFont, double AX, double AY, const TgtPDRect& aClipRect,
               TgtWritingMode AWritingMode, int32_t AAngle);
  // Shaped glyphs in a composite font of AFont's face (a page font of that
  // PostScript name is reused, from any page).
  void TextOutEx(const std::u16string& Text, TgtFont& AFont, double AX, double AY, bool AIsComplex,
                 const TgtGlyphInfoList& AGlyphInfoList, TgtWritingMode AWritingMode, int32_t AAngle);
  // Shapes Text and writes it run by run, each run in a composite font of
  // the face that shaped it; AFont keeps the name of the last run's face.
  void UniCodeTextOut(const std::u16string& Text, TgtFont& AFont, double AX, double AY, TgtWritingMode AWritingMode,
                      int32_t AAngle);

  // Literal-string text of each line: backspace, LF, FF and CR dropped, a
  // tab as eight blanks, "(", ")" and "\" escaped. Lines end at LF and at a
  // CR not followed by LF; an empty text has no line.
  static std::vector<std::string> SplitTextLines(const std::u16string& Text);
  // "BT", Tc (eight decimals), "0 Tw 100 Tz" and TL, Tf, Td, the shown
  // string ALiteral (already "(...)" or "<...>") with "Tj", "ET"; with a
  // clip the block stands in "q" clip "re W n" ... "ET Q".
  static std::string WriteTextBlock(double ACharSpacing, int32_t ASize, const std::string& AFontTag, double AX,
                                    double AY, const std::string& ALiteral, const std::string& AClip = {});
  // Pictures (content_image_writer.cpp). Places the Windows bitmap read
  // from AStream (whatever AImageFormat names) with its top-left corner at
  // (AX, AY), AWidth by AHeight points, turned by AAngle degrees about that
  // corner: as a new image XObject of the page, or inline (AInLine). The
  // samples are 8-bit RGB without a filter (iofBMP) or CCITT Group 3 / 4
  // data. The page gets an empty "Resources" dictionary first when it has
  // none; a stream that is not a bitmap raises the bitmap's load error and
  // changes nothing else. On a rotated page the rotation stands inside the
  // picture's "q", so later drawing is not turned again. With ASharedImage
  // (not inline) the image XObject it points to is placed instead, the
  // stream left unread; when it points to nullptr the new XObject is made
  // and stored there, so one picture serves many pages.
  void InsertImage(double AX, double AY, rtl::Stream& AStream, TgtOutFormat AImageFormat, bool AInLine,
                   double AWidth, double AHeight, int32_t AAngle, TgtImageOutFormat AOutFormat,
                   TgtPDStream** ASharedImage = nullptr);
  // The CCITT data of the bitmap at position 0: Group 3 (iofCCITT3) black
  // where the bitmap's 8-bit copy has palette index 0, Group 4 (any other
  // value) black where its monochrome copy is black. An empty bitmap gives
  // no bytes (Group 3) or the end-of-facsimile block alone (Group 4).
  static std::unique_ptr<rtl::MemoryStream> GetBitmapAsCCITTStream(const graphics::Bitmap& Bitmap,
                                                                    TgtImageOutFormat AFormat);

  // Underline or strike-out of width AWidth at (AX, AY) through the path
  // operations.
  void DrawTextDecoration(double AX, double AY, double AWidth, double AOffset, double AThickness,
                          graphics::Color AColor);

 private:
  // ---- writing side -------------------------------------------------------
  struct BoxInfo {
    double Left = 0, Bottom = 0, Width = 612, Height = 792;
    int32_t Rotate = 0;
  };
  TgtPDPage* Page() const;
  BoxInfo PageBox() const;
  void Append(const std::string& Text);
  // The offset and turned point; false on a rotation off the right angles.
  bool MapPoint(double& X, double& Y) const;
  // The rotation "cm" of a text or picture drawn at (0, 0); empty on an
  // unrotated page.
  std::string RotationMatrix(const BoxInfo& Box, double Tx, double Ty) const;
  std::string TextRotation(const BoxInfo& Box, double AX, double AY, double Lift) const;
  void WriteSimpleText(const std::u16string& Text, TgtFont& AFont, double AX, double AY, const TgtPDRect* aClipRect,
                       TgtWritingMode AWritingMode, int32_t AAngle, TgtPD8bitFont* Shared = nullptr);
  // The page's resource name for a font object made elsewhere (see
  // SharedResourceTag).
  std::string SharedFontTag(const TgtPDBaseObject& FontDict);
  // The name under which the page's resources of that kind refer to an
  // object made once for many pages, entered when missing: in a shared
  // drawing the name the object got first wherever it is free or already
  // names the object, else a new name. Entered in the dictionary alone:
  // AddResource would first make a view of every resource of that kind
  // the page has, which is most of the time a mark on many pages takes. A
  // list the resources loaded before does not learn of the entry; nothing
  // looks these objects up by name.
  std::string SharedResourceTag(TgtPDResourceType Kind, const TgtPDBaseObject& Object);
  // The resource name of the image on this page; a new image XObject of
  // the bitmap's samples when Shared is nullptr or points to nullptr. Alpha
  // (one byte a pixel, rows from the top), when not empty, becomes the new
  // XObject's soft mask.
  std::string ImageXObject(const graphics::Bitmap& Bitmap, std::unique_ptr<rtl::MemoryStream> Data, bool Ccitt,
                           int K, TgtPDStream** Shared, std::string Alpha = {});
  // The tag of the page font for a simple font: a page font of the same
  // PostScript name with its widths rewritten, else a new resource.
  std::string SimpleFontTag(class TgtPD8bitFont& Font, bool AllowReuse);
  TgtPDFont* CompositeFont(TgtFont& AFont, const graphics::Font& Vcl);
  void OnScriptRun(const std::u16string& RunText, int RunIndex, int ItemCount, bool IsComplex,
                   TgtGlyphInfoList& GlyphList);
  void FlushFontRun(bool IsComplex);

  bool FEvenOddFillMode = false;
  TgtPenJoinStyle FPenJoinStyle = pjsNone;
  TgtPenCapStyle FPenCapStyle = pcsNone;
  graphics::PenStyle FPenStyle = graphics::psSolid;
  double Fx = 0, Fy = 0;
  TgtWritingMode FWritingMode = wmHorizontal;
  int32_t FAngle = 0;
  TgtFont* FFont = nullptr;
  std::u16string FSameFontText;
  TgtGlyphInfoList FTempGlyphInfoList;
  std::string FPrevGStateTag;
  TgtSharedDrawing* FShared = nullptr;
  // The characters of each gathered glyph: right-to-left runs come in
  // display order and ligatures join characters, so the composite font's
  // ToUnicode map takes them from here.
  std::vector<std::u16string> FRunGlyphTexts;
  // ---- end of writing side -----------------------------------------------

 private:
  void Interpret(TgtPDResource* Resources);
  void RunOperators();
  void ExecuteOperator(const TgtPDBaseObject& Op, int32_t NumArgs);
  void FreeArgs();
  void UnwindSaves();
  void FinishPath();
  // The painting operators: with a current point, when a path exists, close
  // it (Close), then the device calls; then FinishPath.
  void Paint(bool Close, bool FillNonZero, bool FillEvenOdd, bool Stroke);
  // The resources a name is looked up in: this stream's, then those of the
  // streams that called it, innermost first, each once (Level 0 is the
  // first); nullptr past the last.
  TgtPDResource* ResourcesAt(int32_t Level) const;
  // The first thing Look finds in them.
  template <class Look>
  auto FindResource(Look&& look) const -> decltype(look(std::declval<TgtPDResource&>())) {
    for (int32_t i = 0;; ++i) {
      TgtPDResource* r = ResourcesAt(i);
      if (!r) return nullptr;
      if (auto* found = look(*r)) return found;
    }
  }

  // Operator handlers, one per group of operators.
  void OpNothing(TgtArgumentList&, int32_t) {}
  void OpBX(TgtArgumentList&, int32_t);
  void OpEX(TgtArgumentList&, int32_t);
  void OpBI(TgtArgumentList&, int32_t);
  void Op_b(TgtArgumentList&, int32_t);
  void Op_B(TgtArgumentList&, int32_t);
  void Op_bStar(TgtArgumentList&, int32_t);
  void Op_BStar(TgtArgumentList&, int32_t);
  void Op_f(TgtArgumentList&, int32_t);
  void Op_fStar(TgtArgumentList&, int32_t);
  void Op_s(TgtArgumentList&, int32_t);
  void Op_S(TgtArgumentList&, int32_t);
  void Op_n(TgtArgumentList&, int32_t);
  void Op_W(TgtArgumentList&, int32_t);
  void Op_WStar(TgtArgumentList&, int32_t);
  void Op_m(TgtArgumentList&, int32_t);
  void Op_l(TgtArgumentList&, int32_t);
  void Op_c(TgtArgumentList&, int32_t);
  void Op_v(TgtArgumentList&, int32_t);
  void Op_y(TgtArgumentList&, int32_t);
  void Op_h(TgtArgumentList&, int32_t);
  void Op_re(TgtArgumentList&, int32_t);
  void Op_q(TgtArgumentList&, int32_t);
  void Op_Q(TgtArgumentList&, int32_t);
  void Op_cm(TgtArgumentList&, int32_t);
  void Op_w(TgtArgumentList&, int32_t);
  void Op_J(TgtArgumentList&, int32_t);
  void Op_j(TgtArgumentList&, int32_t);
  void Op_M(TgtArgumentList&, int32_t);
  void Op_d(TgtArgumentList&, int32_t);
  void Op_i(TgtArgumentList&, int32_t);
  void Op_g(TgtArgumentList&, int32_t);
  void Op_G(TgtArgumentList&, int32_t);
  void Op_rg(TgtArgumentList&, int32_t);
  void Op_RG(TgtArgumentList&, int32_t);
  void Op_k(TgtArgumentList&, int32_t);
  void Op_K(TgtArgumentList&, int32_t);
  void Op_cs(TgtArgumentList&, int32_t);
  void Op_CS(TgtArgumentList&, int32_t);
  void Op_sc(TgtArgumentList&, int32_t);
  void Op_SC(TgtArgumentList&, int32_t);
  void Op_scn(TgtArgumentList&, int32_t);
  void Op_SCN(TgtArgumentList&, int32_t);
  void Op_gs(TgtArgumentList&, int32_t);
  void Op_sh(TgtArgumentList&, int32_t);
  void Op_Do(TgtArgumentList&, int32_t);

  // A device colour operator: a new space of Mode owned by the state and
  // the components; Stroking picks the side.
  void SetDeviceColor(TgtArgumentList& Args, int32_t NumArgs, TgtColorSpaceMode Mode, bool Stroking);
  void SetColorSpace(const std::string& Name, bool Stroking);
  // The inline image: its dictionary, the image through the device, then
  // the parser goes on after its "EI".
  void ReadInlineImage();

  static const std::vector<TgtOperator>& OperatorTable();

  // ---- text objects, text state, positioning and showing (content_text.cpp)
  void OpBT(TgtArgumentList&, int32_t);
  void Op_ET(TgtArgumentList&, int32_t);
  void Op_Tc(TgtArgumentList&, int32_t);
  void Op_Tw(TgtArgumentList&, int32_t);
  void Op_Tz(TgtArgumentList&, int32_t);
  void Op_TL(TgtArgumentList&, int32_t);
  void Op_Tf(TgtArgumentList&, int32_t);
  void Op_Tr(TgtArgumentList&, int32_t);
  void Op_Ts(TgtArgumentList&, int32_t);
  void Op_Td(TgtArgumentList&, int32_t);
  void Op_TD(TgtArgumentList&, int32_t);
  void Op_Tm(TgtArgumentList&, int32_t);
  void Op_TStar(TgtArgumentList&, int32_t);
  void Op_Tj(TgtArgumentList&, int32_t);
  void Op_TJ(TgtArgumentList&, int32_t);
  void Op_Quote(TgtArgumentList&, int32_t);
  void Op_DoubleQuote(TgtArgumentList&, int32_t);
  // Steps every showing operator takes first: false without a font (the
  // operator then does nothing at all); else the pending UpdateFont.
  bool BeginShowing();
  // The next line: the line start moved down by the leading.
  void NextLine();
  // One string through the glyph, raw or Type 3 road.
  void ShowText(const std::string& Bytes);
  void ShowType3Text(const std::string& Bytes);
  // The glyph procedure of a Type 3 code: the current resources first,
  // then the page's; nullptr when none.
  std::unique_ptr<TgtPDContentStream> FindGlyphProc(uint8_t Code);
  std::unique_ptr<TgtPDContentStream> FindGlyphProcIn(TgtPDResource* Resources, uint8_t Code);
  // Reused for every glyph, so that showing allocates nothing per glyph.
  std::string FGlyphName;

  TgtPDExportDevice* FExportDev = nullptr;
  TgtPDState* FState = nullptr;
  double FhDPI = 72, FvDPI = 72;
  int32_t FRotate = 0;
  TgtPDRect* FBox = nullptr;
  TgtPDRect* FCropBox = nullptr;
  int32_t FPageNum = 0;
  const TgtPDMatrix* FBaseMatrix = nullptr;
  TgtPDParser* FParser = nullptr;
  int32_t FUpdateLevel = 0;
  TgtPDResource* FPageResource = nullptr;
  TgtClip FClip = clipNone;
  int32_t FIgnoreUndef = 0;
  bool FIsNestedCall = false;
  bool FIsPatternStream = false;
  bool FIsPageContentStream = false;
  TgtArgumentList Args;
  int32_t NumArgs = 0;
  bool FFontChanged = false;
  bool FIsCapitalTJ = false;
  double LLDx = 0;

  // The saves of this interpretation: the state below the first one is
  // the caller's, so it is never owned here.
  TgtPDState* FBaseState = nullptr;
  std::unique_ptr<TgtPDState> FTop;
  int32_t FSaveDepth = 0;
  // "q" beyond the cap: counted, their "Q" only uncount them.
  int32_t FOverCap = 0;
  std::unique_ptr<TgtPDState> FOwnState;
};

}  // namespace pdf
