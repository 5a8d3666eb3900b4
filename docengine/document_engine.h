#pragma once
// The abstract page-output engine. Drawing calls become items of the current
// page or band; a finished page is walked in a fixed order (border, header,
// watermark, content, footer, stamp) and every item is handed to a virtual
// render operation that a concrete output engine overrides, together with
// the StartDocument / StartPage / FinishPage / FinishDocument hooks.
//
// Everything a variant would change (item, settings and list types) is named
// through the aliases at the top of the class, so the engine can later be
// lifted into a template over variant traits instead of being copied.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "docengine/document_interface.h"
#include "docengine/engine_base.h"
#include "docengine/engine_host.h"
#include "docengine/items.h"
#include "docengine/types.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen.h"
#include "platform/rtl/enum_set.h"

namespace graphics {
class Bitmap;
class Graphic;
class Metafile;
class Picture;
}  // namespace graphics
namespace gdi {
class Canvas;
class MetafileCanvas;
}
namespace rtl {
class FileStream;
class MemoryStream;
class Stream;
class StringList;
}  // namespace rtl

namespace docengine {

class TgtBorder;
class TgtDocInfo;
class TgtDocSettings;
class TgtEmailAdapter;
class TgtEmailSettings;
class TgtFrame;
class TgtImageSettings;
class TgtLineArtSettings;
class TgtMD5;
class TgtPageSettings;
class TgtPreferences;
class TgtTableSettings;
class TgtTextEffects;
class TgtTextFormatting;
class TWideStrings;
struct TgtTwipsRect;
struct TSize;

// Errors of the engine. The first three reach OnErrorMessage when it is
// assigned; the file error is always raised.
class EInvalidPageNumber : public rtl::Exception {
 public:
  EInvalidPageNumber() : rtl::Exception(std::u16string(u"Invalid Page Number")) {}
};
class EInvalidEngineState : public rtl::Exception {
 public:
  EInvalidEngineState() : rtl::Exception(std::u16string(u"Not a valid Engine State identifier")) {}
};
class EUnsupportedGraphics : public rtl::Exception {
 public:
  EUnsupportedGraphics() : rtl::Exception(std::u16string(u"Unknown Graphics format")) {}
};
class EFileCreateError : public rtl::Exception {
 public:
  EFileCreateError()
      : rtl::Exception(std::u16string(
            u"File could not be created!\r\n\r\nPossible cause: It could be in use by some other application")) {}
};

enum TgtBandType { btContent, btHeader, btFooter, btWatermark, btStamp };
enum TgtCapabilityKind {
  ckText, ckImage, ckShape, ckHeader, ckFooter, ckWatermark, ckStamp, ckImageStretch, ckImageFrame,
  ckInputRes, ckImageReusable
};
enum TgtItemsToRenderKind { irText, irImage, irShape };
enum TgtEngineStatus { esNone, esStarted, esFinished, esCancelled, esError };
enum TgtReferencePoint { rpPage, rpMargin, rpBand };

using rtl::EnumSet;
using TgtCapabilities = EnumSet<TgtCapabilityKind>;
using TgtItemsToRender = EnumSet<TgtItemsToRenderKind>;

// Turns a page recording into items of the engine's current lists, at an
// origin in engine pixels. The engine makes one per replay.
class TgtMetafileReplayer {
 public:
  virtual ~TgtMetafileReplayer() = default;
  virtual void Execute(const graphics::Metafile& metafile, double x, double y) = 0;
};

// One entry of the image resources: a picture the engine owns, or an
// encoded JPEG stream (owned when the engine made it, else the caller's).
struct TgtImageResource {
  TgtImageResource();
  TgtImageResource(TgtImageResource&&) noexcept;
  TgtImageResource& operator=(TgtImageResource&&) noexcept;
  ~TgtImageResource();

  std::unique_ptr<graphics::Graphic> Picture;
  rtl::Stream* Stream = nullptr;
  std::unique_ptr<rtl::Stream> OwnedStream;
  // Made by a drawing call that gives its caller no index. With pages
  // processed one at a time such a resource is released once the page that
  // drew it is written and no band draws it: the picture or stream goes,
  // its digest and written objects stay for reuse.
  bool Releasable = false;
  bool Released = false;
  // Pixel size, kept when released.
  int Width = 0;
  int Height = 0;
  // The digest is worked out only once another picture could match it.
  bool DigestPending = false;
};

using TgtNotifyEvent = std::function<void(rtl::Object* sender)>;
using TgtOnNeedFileNameEvent = std::function<void(rtl::Object* sender, std::u16string& fileName, int pageNo)>;
using TgtEmailEvent =
    std::function<void(rtl::Object* sender, TgtEmailSettings& settings, bool& cont, bool& cancelEMail)>;
using TgtEmailErrorEvent = std::function<void(rtl::Object* sender, const std::u16string& errMsg)>;
using TgtErrorMessageEvent = std::function<void(rtl::Object* sender, rtl::Exception& exception)>;
using TgtOnCellDrawEvent =
    std::function<void(rtl::Object* sender, int row, int column, graphics::Pen& pen, graphics::Brush& brush,
                       graphics::Font& font, TgtFrame& frame, TgtHAlignment& align)>;
using TgtOnCalcVariablesEvent =
    std::function<void(rtl::Object* sender, const std::u16string& variable, std::u16string& value)>;

class TgtCustomDocumentEngine : public TgtBaseComponent, public EngineHost, public IgtDocumentEngine {
 public:
  // The types a variant of the engine would replace.
  using PageItem = TgtPageItem;
  using BandItem = TgtBandItem;
  using EngineState = TgtEngineState;
  using ItemList = TgtItemList;

  explicit TgtCustomDocumentEngine(rtl::Component* owner = nullptr);
  ~TgtCustomDocumentEngine() override;

  // --- lifecycle -----------------------------------------------------------------------
  void BeginDoc() override;
  void EndDoc() override;
  void NewPage() override;

  // --- bands ---------------------------------------------------------------------------
  void BeginHeader() override;
  void EndHeader() override;
  void ClearHeader() override;
  void BeginFooter() override;
  void EndFooter() override;
  void ClearFooter() override;
  void BeginWaterMark() override;
  void EndWaterMark() override;
  void ClearWaterMark() override;
  void BeginStamp() override;
  void EndStamp() override;
  void ClearStamp() override;

  // --- states and working page ---------------------------------------------------------
  // -1 without a document.
  int SaveEngineState() override;
  // -1 is the state saved last.
  void RestoreEngineState(int index) override;
  void ClearEngineStates() override;
  void SetWorkingPage(int pageNo) override;

  // --- properties ----------------------------------------------------------------------
  TgtUnitType MeasurementUnit() const override { return FMeasurementUnit; }
  void SetMeasurementUnit(TgtUnitType unit) override;
  double NativeConversionFactor() const override { return FNativeConversionFactor; }
  bool IsImageFormatSupported(TgtOutputImageFormat format, std::u16string& description) override;

  const std::u16string& FileName() const override { return FFileName; }
  void SetFileName(const std::u16string& value) override;
  const std::u16string& FileExtension() const override { return FFileExtension; }
  void SetFileExtension(const std::u16string& value) override { FFileExtension = value; }
  const std::u16string& FileDescription() const override { return FDescription; }
  void SetFileDescription(const std::u16string& value) override { FDescription = value; }

  TgtPreferences& Preferences() override { return *FPreferences; }
  void SetPreferences(const TgtPreferences& value) override;
  TgtPageSettings& Page() override { return *FPage; }
  void SetPage(const TgtPageSettings& value) override;
  TgtDocInfo& DocInfo() override { return *FDocInfo; }
  void SetDocInfo(const TgtDocInfo& value) override;
  graphics::Font& Font() override { return FFont; }
  void SetFont(const graphics::Font& value) override { FFont = value; }
  graphics::Font& DefaultFont() override { return FDefaultFont; }
  void SetDefaultFont(const graphics::Font& value) override { FDefaultFont = value; }
  graphics::Pen& Pen() override { return FPen; }
  void SetPen(const graphics::Pen& value) override { FPen = value; }
  graphics::Brush& Brush() override { return FBrush; }
  void SetBrush(const graphics::Brush& value) override { FBrush = value; }
  TgtImageSettings& ImageSettings() override { return *FImageSettings; }
  void SetImageSettings(const TgtImageSettings& value) override;
  TgtFrame& Frame() override { return *FFrame; }
  void SetFrame(const TgtFrame& value) override;
  TgtEmailSettings& EMailSettings() { return *FEmailSettings; }
  void SetEMailSettings(const TgtEmailSettings& value);
  graphics::Picture& BackgroundImage() override { return *FBackgroundImage; }
  void SetBackgroundImage(const graphics::Picture& value) override;
  TgtTextEffects& TextEffects() { return *FTextEffects; }
  // Copies render mode, rise and opacity.
  void SetTextEffects(const TgtTextEffects& value);
  TgtLineArtSettings& LineArtSettings() { return *FLineArtSettings; }
  void SetLineArtSettings(const TgtLineArtSettings& value);
  TgtTextFormatting& TextFormatting() override { return *FTextFormatting; }
  // Takes the object over and scales its indents by the native factor.
  void SetTextFormatting(std::unique_ptr<TgtTextFormatting> value) override;
  TgtTableSettings& TableSettings() override { return *FTableSettings; }
  void SetTableSettings(const TgtTableSettings& value) override;
  TgtBorder& PageBorder() override { return *FPageBorder; }
  void SetPageBorder(const TgtBorder& value) override;
  graphics::Color BackgroundColor() const override { return FBackgroundColor; }
  void SetBackgroundColor(graphics::Color value) override { FBackgroundColor = value; }
  TgtBackgroundDisplayType BackgroundImageDisplayType() const override { return FBackgroundDisplayType; }
  void SetBackgroundImageDisplayType(TgtBackgroundDisplayType value) override { FBackgroundDisplayType = value; }

  TgtItemsToRender ItemsToRender() const { return FItemsToRender; }
  void SetItemsToRender(TgtItemsToRender value) { FItemsToRender = value; }
  const std::u16string& PagesToRender() const { return FPagesToRender; }
  void SetPagesToRender(const std::u16string& value) { FPagesToRender = value; }
  bool AutoPaginate() const { return FIsAutoPaginate; }
  void SetAutoPaginate(bool value) { FIsAutoPaginate = value; }
  int InputXRes() const { return FInputXRes; }
  void SetInputXRes(int value) { FInputXRes = value; }
  int InputYRes() const { return FInputYRes; }
  void SetInputYRes(int value) { FInputYRes = value; }
  bool AbortCreation() const { return FAbortCreation; }
  void SetAbortCreation(bool value) { FAbortCreation = value; }
  TgtBaseDlg* SetupDialog() const { return FSetupDialog; }
  void SetSetupDialog(TgtBaseDlg* value) { FSetupDialog = value; }
  TgtReferencePoint ReferencePoint() const { return FReferencePoint; }
  void SetReferencePoint(TgtReferencePoint value);
  TgtDocSettings* Settings() const { return FSettings; }
  void SetSettings(TgtDocSettings* value);
  void DocSettingsFreed(TgtDocSettings& settings) override;
  rtl::Stream* UserStream() const { return FUserStream; }
  void SetUserStream(rtl::Stream* value);
  TgtEmailAdapter* EmailAdapter() const { return FEmailAdapter; }
  void SetEmailAdapter(TgtEmailAdapter* value) { FEmailAdapter = value; }

  // Gives up the open document without writing it: its items and resources
  // are freed, the files it listed are deleted and the status becomes
  // esError. For a caller whose drawing failed halfway; nothing without a
  // document.
  virtual void AbandonDoc();
  // Takes back the page being made, the last one begun: what was drawn on
  // it is freed unwritten and its number is given back, so that the next
  // NewPage begins a page in its place and EndDoc ends the document without
  // it. For a caller whose drawing of one page failed and who goes on with
  // the others; nothing else may be drawn until NewPage.
  void DiscardPage();
  // Expires when the engine is destroyed: components that bind to an engine
  // they do not own keep it to find out.
  std::weak_ptr<void> LifeToken() const { return FLifeToken; }

  // Records ordinary drawing on the current page; none outside a document.
  gdi::MetafileCanvas* Canvas() const { return FCanvas.get(); }
  int CurrentPage() const { return FCurrentPage; }
  int PageCount() const { return FPageCount; }
  TgtEngineStatus EngineStatus() const { return FEngineStatus; }
  int TextRotationAngle() const { return FTextRotationAngle; }
  void SetTextRotationAngle(int value) { FTextRotationAngle = value; }
  TgtCapabilities Capabilities() const { return FCapabilities; }
  bool IsDocumentStarted() const { return FIsDocumentStarted; }
  // The files the document produced.
  const rtl::StringList* EngineFileNames() const { return FEngineFileNames.get(); }

  // Engine pixels from the measurement unit (pixel input is scaled by the
  // screen resolution over the input resolution).
  double ToNativeX(double value) const;
  double ToNativeY(double value) const;
  TgtRect ToNativeRect(const TgtRect& rect) const;

  // --- drawing calls (coordinates in the measurement unit) ----------------------------
  void TextOut(double x, double y, const std::u16string& text) override;
  // With wrapping, one item per line, wrapped at the band's right edge.
  void TextOut(double x, double y, const std::u16string& text, bool wrapAtMargin) override;
  void TextRect(const TgtRect& rect, double x, double y, const std::u16string& text) override;
  void TextBox(const TgtRect& textRect, const std::u16string& text, TgtHAlignment hAlignment,
               TgtVAlignment vAlignment) override;
  // Plain text with <B>, <U>, <I>, <S> and their closing tags; "/" makes the
  // next "<" or ">" literal and "//" is one slash.
  void HTMLTextOut(double x, double y, const std::u16string& htmlText) override;
  void TextOutV(double x, double y, const std::u16string& text, bool topDown) override;
  void SetTextRotation(int angle) override;
  void SetTextAlignment(TgtHAlignment alignment) override;
  double TextWidth(const std::u16string& text);
  double TextHeight(const std::u16string& text);

  void Line(double x1, double y1, double x2, double y2) override;
  void Rectangle(double x1, double y1, double x2, double y2, bool isFill) override;
  void Ellipse(double x1, double y1, double x2, double y2, bool isFill) override;
  // x3, y3: the corner ellipse's width and height.
  void RoundRect(double x1, double y1, double x2, double y2, double x3, double y3, bool isFill) override;
  void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
           bool isFill) override;
  void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
             bool isFill) override;
  void Polygon(const std::vector<TgtPoint>& points, bool isFill) override;
  void PolyLine(const std::vector<TgtPoint>& points) override;
  void PolyBezier(const std::vector<TgtPoint>& points) override;

  // The picture at its natural size.
  void DrawImage(double x, double y, const graphics::Graphic& graphic) override;
  // Fitted into the rectangle as ImageSettings asks.
  void DrawImage(const TgtRect& imageRect, const graphics::Graphic& graphic) override;
  void DrawImage(const TgtRect& imageRect, int index) override;
  int AddImageAsResource(const graphics::Graphic& graphic) override;
  // The index of the picture's resource; -1 without a document or image
  // capability, or when the picture cannot be copied.
  virtual int RegisterImageResource(const graphics::Graphic& graphic, bool useImagesAsResources);
  // The JPEG bytes pass through unchanged; the stream is borrowed as the
  // resource and must live until the document ends.
  void DrawJPEGDirect(const TgtRect& rect, int imagePixelWidth, int imagePixelHeight, rtl::Stream& stream) override;
  void DrawJPEGDirect(const TgtRect& imageRect, const graphics::Graphic& graphic) override;
  // Both streams hold BMP files. The position is in engine pixels.
  void EncodeImagewithImageMask(int x, int y, rtl::Stream& sourceImage, rtl::Stream& maskImage);
  void EncodeImagewithImageMask(const TgtRect& imageRect, rtl::Stream& sourceImage, rtl::Stream& maskImage);

  void PlayMetafile(const graphics::Metafile& metafile) override;
  void PlayMetafile(const TgtRect& destRect, const graphics::Metafile& metafile) override;
  void PlayMetafile(double x, double y, const graphics::Metafile& metafile) override;

  // --- rich text (through TgtRichTextRange, rich_text.h) -------------------------------
  // Draws characters startPos to endPos of the range into the rectangle
  // (measurement unit) on the page's recording canvas, beginning new pages
  // until the range is drawn; a background other than white fills the
  // rectangle of each page first. Nothing without a recording canvas.
  void DrawRichText(TgtRichTextRange& richText, double left, double top, double right, double bottom, int startPos,
                    int endPos, graphics::Color backgroundColor) override;
  // The same for RTF read from a file or from the start of a stream, through
  // the installed range factory; without one, ERichTextUnavailable.
  void ExportRichText(const std::u16string& filePath, double left, double top, double right, double bottom,
                      int startPos, int endPos, graphics::Color backgroundColor) override;
  void ExportRichText(rtl::Stream& fileStream, double left, double top, double right, double bottom, int startPos,
                      int endPos, graphics::Color backgroundColor) override;

  // --- flowing paragraphs (text wrapped to the band, continued on new pages) -----------
  // Opens a paragraph at the current offset of the band; only in a document.
  void BeginPara() override;
  // Wraps the text into the open paragraph in the engine's font, brush and
  // text effects as they are now, and answers the height still free in the
  // paragraph (measurement unit). Lines that overflow go to a continuation at
  // the top of the next page; outside the content band they are cut and the
  // answer is -1 (pixels). Without an open paragraph: nothing, 0.
  double TextOut(const std::u16string& text) override;
  // Adds the paragraph to the page and each continuation holding text to a
  // page of its own (dropped without AutoPaginate).
  void EndPara() override;

  // --- tables (rows collected call by call, split over pages by height) ------------------
  // Opens a table at x, y of the band and answers its columns, whose widths
  // (measurement unit), alignments and titles the caller may set; none
  // without a document.
  std::vector<std::unique_ptr<TgtColumn>>* BeginTable(double x, double y, int noColumns) override;
  // Adds a row and answers the height left below it in the band
  // (measurement unit); -1 (pixels) without an open table. A row higher than
  // the page's usable height is capped to it (one pixel less without a height).
  double NewRow(double height) override;
  double NewRow() override;
  // Fills a cell of the current row; nothing without a table, a row or a
  // column of that number. Only the first item put into a cell is drawn.
  void TextOut(int columnNo, const std::u16string& text) override;
  void DrawImage(int columnNo, double width, double height, const graphics::Graphic& graphic) override;
  // Splits the rows over pages by height; the one table item is listed on
  // every page it spans and freed after the last of them.
  void EndTable() override;

  // Pagination record of each ended table t: RowsOnPage[t][0] is its first
  // page, entry k >= 1 the rows drawn on its k-th page, a 0 after the last.
  const std::vector<std::vector<int>>& TableRowsOnPage() const { return RowsOnPage; }
  const std::vector<bool>& TableOnLastPage() const { return TableOnLastpage; }

  // --- events --------------------------------------------------------------------------
  TgtOnNeedFileNameEvent OnNeedFileName;
  TgtOnCellDrawEvent OnCellDraw;
  TgtNotifyEvent OnBeforeEndDoc;
  TgtNotifyEvent OnAfterEndDoc;
  TgtNotifyEvent OnBeforeBeginDoc;
  TgtNotifyEvent OnAfterBeginDoc;
  TgtNotifyEvent OnBeforeEndPage;
  TgtNotifyEvent OnAfterEndPage;
  TgtNotifyEvent OnBeforeBeginPage;
  TgtNotifyEvent OnAfterBeginPage;
  TgtErrorMessageEvent OnErrorMessage;
  TgtOnCalcVariablesEvent OnCalcVariables;
  TgtEmailEvent OnEmail;
  TgtEmailErrorEvent OnEmailError;
  TgtNotifyEvent OnEmailConnected;
  TgtNotifyEvent OnEmailDisConnected;
  TgtNotifyEvent OnEmailSuccess;

  std::u16string ClassName() const override { return u"TgtCustomDocumentEngine"; }

 protected:
  // A derived engine chooses the class of its preferences here.
  TgtCustomDocumentEngine(rtl::Component* owner, std::unique_ptr<TgtPreferences> preferences);

  // --- hooks of a concrete engine ------------------------------------------------------
  virtual void StartPage() {}
  virtual void FinishPage() {}
  virtual void StartDocument() {}
  virtual void FinishDocument() {}

  virtual void RenderTextItem(TgtTextItem& item) { (void)item; }
  virtual void RenderTextBoxItem(TgtTextBoxItem& item);
  // Decompose into text items, rectangles, lines and images.
  virtual void RenderParagraphItem(TgtParagraphItem& item);
  virtual void RenderImageItem(TgtImageItem& item) { (void)item; }
  virtual void RenderImageStreamItem(TgtImageStream& item) { (void)item; }
  virtual void RenderTableItem(TgtTableItem& item);
  virtual void RenderUnknownItem(TgtDocumentItem& item) { (void)item; }
  virtual void RenderClipItem(TgtClipItem& item) { (void)item; }
  virtual void RenderPathItem(TgtPathItem& item) { (void)item; }
  virtual void RenderPolyPolygonItem(TgtPolyPolygonItem& item);
  virtual void RenderEOFItem(TgtEOFItem& item) { (void)item; }
  virtual void RenderPolyDrawItem(TgtPolyDrawItem& item) { (void)item; }
  virtual void RenderLine(const graphics::Pen& pen, double x1, double y1, double x2, double y2);
  virtual void RenderRectangle(const graphics::Pen& pen, const graphics::Brush* brush, double x1, double y1,
                               double x2, double y2);
  virtual void RenderRoundRect(const graphics::Pen& pen, const graphics::Brush* brush, double x1, double y1,
                               double x2, double y2, double cornerWidth, double cornerHeight);
  virtual void RenderEllipse(const graphics::Pen& pen, const graphics::Brush* brush, double x1, double y1,
                             double x2, double y2);
  virtual void RenderPolygon(const TgtPoint* points, int count, const graphics::Brush* brush,
                             const graphics::Pen& pen, bool closed);
  virtual void RenderPolyShape(TgtPolyShapeItem& item, bool closed);
  virtual void RenderArc(const graphics::Pen& pen, const TgtPoint& p1, const TgtPoint& p2, const TgtPoint& p3,
                         const TgtPoint& p4);
  virtual void RenderPie(const graphics::Pen& pen, const graphics::Brush* brush, const TgtPoint& p1,
                         const TgtPoint& p2, const TgtPoint& p3, const TgtPoint& p4);
  virtual void RenderChord(const graphics::Pen& pen, const graphics::Brush* brush, const TgtPoint& p1,
                           const TgtPoint& p2, const TgtPoint& p3, const TgtPoint& p4);
  virtual void RenderPolyBezier(const TgtPoint* points, int count, const graphics::Pen& pen);
  virtual void DrawPageBorder();
  // Whether a paragraph or table may start at (x, y) in engine pixels; a
  // page is begun while it may not. Every point fits here.
  virtual bool AnchorFitsBand(double x, double y) const {
    (void)x;
    (void)y;
    return true;
  }
  // Whether a drawing call anchored at (x, y) in engine pixels records its
  // item (text, text rectangles and boxes, each run of HTML text, pictures,
  // the start of a table); a refused call adds nothing. This engine draws
  // wherever it is asked.
  virtual bool IsPointInBand(double x, double y) const {
    (void)x;
    (void)y;
    return true;
  }
  // Whether text items carry their measured width and their centre and right
  // positions.
  virtual bool KeepsTextWidths() const { return true; }
  // Where the lines after the first of a wrapped TextOut start.
  virtual double WrappedLineLeft(double firstLineX) const {
    (void)firstLineX;
    return FBandRect.Left;
  }
  // The share of a measured width that counts when WrapText wraps: rotated
  // text takes its horizontal extent, upside-down text wraps as upright.
  virtual double WrapWidthFactor() const;
  // Whether "!" belongs to mail and web addresses in FindHyperlink.
  virtual bool LinksTakeBang() const { return true; }
  // A picture stretched by the output itself (Stretch without AutoSize, with
  // ckImageStretch) keeps its own pixel size here and is drawn at (0, 0). An
  // engine may instead stretch it into the rectangle (0, 0, width, height) of
  // that bitmap, cut at its edges: it answers true and the size.
  virtual bool StretchIntoPage(const TgtImageItem& item, int& width, int& height) const {
    (void)item;
    (void)width;
    (void)height;
    return false;
  }
  // Called for every page leaving RenderPage (rendered or skipped), once its
  // text items are freed and before its other items are.
  virtual void PageTextItemsFreed() {}
  virtual std::u16string SubstituteVariables(const std::u16string& text, bool atRender);
  virtual std::u16string SubstitutePageNumbers(const std::u16string& text);
  virtual void RenderTextItems(ItemList& list);
  virtual void ReplayMetafile(const graphics::Metafile& metafile, double x, double y);
  virtual void SortTextItems(ItemList& list);
  // 1 is OK, 2 cancels the document.
  virtual int ShowDefaultSetupDialog() { return 1; }
  virtual void AddOutputFilesToEmail();
  // The replayer of page recordings (the metafile processor).
  virtual std::unique_ptr<TgtMetafileReplayer> CreateMetafileProcessor();
  // Hands a finished output file to the desktop.
  virtual void OpenOutputFile(const std::u16string& fileName);

  // --- drawing services ---------------------------------------------------------------
  // Pixels of the text in the font; an empty text is 1 wide and a blank high.
  TSize GetTextSize(const std::u16string& text, const graphics::Font& font) const override;
  // The same without the rule for an empty text.
  TSize GetWideTextSize(const std::u16string& text, const graphics::Font& font) const;
  // Word wrapping into lines of at most width pixels (firstWidth for the
  // line being continued); widths follow the text rotation. Returns the
  // width used.
  int WrapText(const std::u16string& text, rtl::StringList& lines, const graphics::Font& font, bool measureOnly,
               double firstWidth, double width);
  int WrapTextWide(const std::u16string& text, TWideStrings& lines, const graphics::Font& font, bool measureOnly,
                   double firstWidth, double width);
  // Renders the item's lines aligned inside the box whose top-left is the item's X, Y.
  void DrawTextInBox(TgtTextItem& item, TgtHAlignment hAlignment, const TgtRect& internalMargin, double boxWidth,
                     double boxHeight, TgtVAlignment vAlignment);
  // Receives each shape the fallback renderers drew; nothing happens here.
  virtual void DrawShapeBitmap(graphics::Bitmap& bitmap, double x, double y) {
    (void)bitmap;
    (void)x;
    (void)y;
  }
  // The item's resource drawn as the item's settings ask; the caller owns it.
  // Null when the item has no picture resource.
  std::unique_ptr<graphics::Bitmap> GetImageItemBitmap(const TgtImageItem& item);
  // Always JPEG; a one-pixel-high bitmap is encoded two pixels high.
  virtual std::unique_ptr<rtl::MemoryStream> EncodeBitmapAsImage(const graphics::Bitmap& bitmap,
                                                                 TgtOutputImageFormat format, int quality);
  // Visual order of a text with right-to-left letters in a left-to-right line.
  virtual std::u16string ReorderBiDiText(const std::u16string& text);
  // Finds the earliest web, mail or file link at or after the 1-based
  // position; moves the position to its start. An empty link: none found.
  void FindHyperlink(const std::u16string& text, int& position, std::u16string& link) const;
  void AddImageItem(const TgtRect& rect, int index);
  // Takes the picture over; returns its resource index (an equal one's when
  // images are reused).
  int AddGraphicResource(std::unique_ptr<graphics::Graphic> picture);
  // An encoded stream as a resource: the borrowed stream, or owned when given.
  int AddStreamResource(rtl::Stream* stream, std::unique_ptr<rtl::Stream> owned = nullptr);
  // Takes the picture over as a new resource that is never reused; its hash
  // entry has no digest, so both lists keep one entry per resource.
  int AddUnhashedResource(std::unique_ptr<graphics::Graphic> picture);
  // Sets the hash value's digest from the whole stream and answers the
  // index of a resource with that digest whose data is still held, or -1.
  int FindImageByHash(rtl::Stream& stream, TgtHashValue& hashValue);
  // With pages processed one at a time: releases the data of every
  // releasable resource that no band item draws (called once a page has
  // been written and freed).
  void ReleaseFinishedResources();
  // Notes that the resource at index is drawn again: its hash entry is marked
  // equal and given its object number; returns index.
  int MarkResourceReused(int index);

  // --- services for derived engines ----------------------------------------------------
  void InitDocument();
  void FreeDocument();
  void RenderPage();
  void RenderItems(ItemList& list);
  void RenderShapeItem(TgtShapeItem& item);
  void FreeItems(ItemList& list);
  // Takes the item into the current page or band; dropped when there is none.
  TgtDocumentItem* AddDocumentItem(std::unique_ptr<TgtDocumentItem> item);
  bool IsPageToRender(int pageNo) const;
  void SetBandType(TgtBandType band);
  // Creates or truncates the output file. On failure the document is
  // abandoned (listed files deleted, status esError) and EFileCreateError
  // is raised.
  std::unique_ptr<rtl::FileStream> CreateOutputFile(const std::u16string& fileName);
  // The page item at a 0-based index; none outside the list or once freed.
  TgtPageItem* GetPageItem(int index) const;
  const TgtImageResource* GetImageResource(int index) const;
  rtl::StringList& EngineFileNamesList() { return *FEngineFileNames; }
  // Raises the error, or hands it to OnErrorMessage when assigned (the
  // call that met it then has no effect).
  template <class E>
  void ReportError() {
    E error;
    if (!OnErrorMessage) throw error;
    OnErrorMessage(this, error);
  }

  void SetCapabilities(TgtCapabilities value) { FCapabilities = value; }
  // A document is open and text is among the capabilities and the items to render.
  bool TextGate() const;
  // Moves (x, y) to a later page while the anchor test refuses it. False
  // when it gives up: the document ended, or a page was begun whose band
  // holds no point at all (margins larger than the page), where no further
  // page would do better.
  bool FindAnchor(double x, double& y);

  // --- state ---------------------------------------------------------------------------
  std::vector<std::unique_ptr<PageItem>> FPages;
  int FTextRotationAngle = 0;
  TgtHAlignment FTextAlignment = haLeft;
  TgtRect FBandRect;
  int FCurrentPage = 0;
  int FPageCount = 0;
  // The page last begun was taken back and none has begun since.
  bool FPageDiscarded = false;
  int FDefaultState = 0;
  double FNativeConversionFactor = 1;
  std::unique_ptr<BandItem> FHeaderItem;
  std::unique_ptr<BandItem> FFooterItem;
  std::unique_ptr<BandItem> FWatermarkItem;
  std::unique_ptr<BandItem> FStampItem;
  std::unique_ptr<std::vector<std::unique_ptr<EngineState>>> FEngineStateList;
  ItemList* FCurrentDocumentItemList = nullptr;
  ItemList* FCurrentTextItemList = nullptr;
  double FCurrentOffsetY = 0;
  graphics::Font FFont;
  graphics::Brush FBrush;
  std::unique_ptr<TgtTextEffects> FTextEffects;
  std::unique_ptr<TgtLineArtSettings> FLineArtSettings;
  graphics::Pen FPen;
  std::unique_ptr<TgtFrame> FFrame;
  std::unique_ptr<gdi::MetafileCanvas> FCanvas;
  std::unique_ptr<graphics::Metafile> FMetafile;
  std::unique_ptr<TgtImageSettings> FImageSettings;
  std::unique_ptr<TgtTextFormatting> FTextFormatting;
  std::unique_ptr<TgtTableSettings> FTableSettings;
  std::unique_ptr<TgtPreferences> FPreferences;
  std::u16string FFileName;
  TgtUnitType FMeasurementUnit = muInches;
  rtl::Stream* FUserStream = nullptr;
  std::u16string FDescription;
  std::u16string FFileExtension;
  std::unique_ptr<TgtDocInfo> FDocInfo;
  std::unique_ptr<TgtPageSettings> FPage;
  std::unique_ptr<TgtBorder> FPageBorder;
  TgtCapabilities FCapabilities{ckText, ckImage, ckShape};
  graphics::Font FDefaultFont;
  graphics::Color FBackgroundColor = 0xFFFFFF;
  TgtBackgroundDisplayType FBackgroundDisplayType = dtCenter;
  std::unique_ptr<graphics::Picture> FBackgroundImage;
  TgtItemsToRender FItemsToRender{irText, irImage, irShape};
  std::u16string FPagesToRender;
  TgtDocSettings* FSettings = nullptr;
  std::unique_ptr<rtl::StringList> FEngineFileNames;
  TgtEngineStatus FEngineStatus = esNone;
  TgtBaseDlg* FSetupDialog = nullptr;
  TgtReferencePoint FReferencePoint = rpBand;
  int FInputXRes = 96;
  int FInputYRes = 96;
  bool FAbortCreation = false;
  TgtEmailAdapter* FEmailAdapter = nullptr;
  std::unique_ptr<TgtEmailSettings> FEmailSettings;
  bool FParaSubScriptHigtNeedToBeAdded = false;
  std::unique_ptr<TgtMD5> FMD5ImageHash;
  bool FNoSorting = false;
  std::shared_ptr<int> FLifeToken = std::make_shared<int>(0);
  bool FIsDocumentStarted = false;
  bool FIsTableStarted = false;
  bool FIsParagraphStarted = false;
  int FTablenumber = 0;
  bool FSortTextItems = false;
  std::vector<TgtImageResource> FImageResourceList;
  std::vector<TgtHashValue*> FImageResourceHashList;
  std::vector<std::unique_ptr<TgtHashValue>> FHashValueList;
  TgtBandType FBandType = btContent;
  double FYFactor = 0;
  bool FIsAutoPaginate = true;
  TgtPenJoinStyle FPenJoin = pjsNone;
  TgtPenCapStyle FPenCap = pcsNone;
  TBiDiMode FBiDiMode = bdLeftToRight;
  bool FIsExcelEngine = false;
  bool FIsLastElementInTextList = false;
  // The open paragraph, its continuations for later pages, the open table.
  std::unique_ptr<TgtParagraphItem> FParagraphItem;
  std::vector<std::unique_ptr<TgtParagraphItem>> FParaItem;
  std::unique_ptr<TgtTableItem> FTableItem;
  std::vector<std::vector<int>> RowsOnPage;
  std::vector<bool> TableOnLastpage;
  // Each ended table's index in the records above and the pages it was
  // listed on, in order (a working page, then pages added at the end).
  struct TableRecord {
    int index = 0;
    std::vector<int> pages;
  };
  std::unordered_map<const TgtDocumentItem*, TableRecord> FTableRecord;
  // Height of the open table's rows above the current one.
  double FTableRowsAbove = 0;
  // Paragraphs whose text goes on in a continuation: their last line is no
  // paragraph end, so it is justified like the others.
  std::unordered_set<const TgtDocumentItem*> FContinuedParas;
  // Items listed more than once (a table on several pages): how many lists
  // still hold each; FreeItems deletes one when the last list lets it go.
  std::unordered_map<const TgtDocumentItem*, int> FSharedItems;

 private:
  friend class TgtMetafileProcessor;

  // The recording of the current page, closed into FMetafile.
  void FreeCanvas();
  void StartCanvas(const TgtPageItem& page);
  void ComputeBandRect();
  void BeginBand(TgtBandType band, BandItem& item);
  void EndBand(BandItem& item);
  void ClearBand(BandItem* item);
  void CopyStateInto(EngineState& state) const;
  void CopyStateFrom(const EngineState& state);
  void DeleteListedFiles();
  void FreePages();
  // Digests of resources waiting for one; the index of the first resource
  // with the digest (released ones too when asked), or -1.
  void SettleDigests();
  int FindDigest(const std::array<uint8_t, 16>& digest, bool includeReleased) const;
  bool AnyDigestedResource() const;
  // Marks the resource the last drawing call appended as releasable.
  void MarkAppendedReleasable(size_t countBefore, int index);
  // The same for a stream resource, which also keeps the pixel size given.
  void KeepStreamResourceSize(size_t countBefore, int index, int width, int height);
  // Frees everything the open document holds, without restoring a state.
  void ReleaseDocument();
  TgtPageItem* CurrentPageItem() const { return GetPageItem(FCurrentPage - 1); }
  bool ImageGate() const;
  bool ShapeGate() const;
  std::unique_ptr<TgtTextItem> MakeTextItem(double x, double y, const std::u16string& text, bool withBiDi);
  void AddShape(TgtShapeType type, bool isFill, std::vector<TgtPoint> points, int unmovedPoint = -1);
  template <class Lines>
  int WrapInto(const std::u16string& text, Lines& lines, const graphics::Font& font, bool measureOnly,
               double firstWidth, double width, double factor);
  void DrawFallback(const graphics::Pen* pen, const graphics::Brush* brush, double x0, double y0, int width,
                    int height, int bitsFormat, const std::function<void(gdi::Canvas&)>& draw);
  // Lists a shared item on the current page, counting the reference.
  void AddSharedItem(TgtDocumentItem* item);
  // Frees an item unless another list still holds it.
  void ReleaseItem(TgtDocumentItem* item);
  // Paragraph layout: the wrap of one TextOut, the overflow into continuations.
  double ParagraphFree(const TgtParagraphItem& para) const;
  std::unique_ptr<TgtParagraphItem> MakeParagraph(double y, const TgtTextFormatting& settings) const;
  void WrapRun(TgtParagraphItem& para, const std::u16string& text, const graphics::Font& font,
               const graphics::Brush& brush, const TgtTextEffects& effects);
  double SpillParagraph(TgtParagraphItem& para);
  // Table rows: a row of the given native height, capped to the usable page height.
  double AddRow(double nativeHeight, bool fromSettings);
  bool CellCallFits(int columnNo) const;
  void RenderTableRows(TgtTableItem& item, int t, int k);
  // The page loop of DrawRichText: n is the last character that counts.
  void DrawRichTextPages(TgtRichTextRange& richText, const TgtTwipsRect& rect, int dpi, int n, int startPos,
                         int endPos, graphics::Color backgroundColor);
  void PolyPolygonFallback(const std::vector<std::vector<TgtPoint>>& polygons, const graphics::Pen& pen,
                           const graphics::Brush* brush, bool alternate);
};

}  // namespace docengine
