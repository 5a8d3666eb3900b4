#pragma once
// The view of one page dictionary: boxes with their inheritance and
// defaults, rotation, duration and transition, size, thumbnail, resources
// added by kind, the contents and the hand-over of a page display to them.
// Views are read on first use and kept; edits reach the dictionary at once
// and the file at the next save. A page nobody holds gives an unchanged
// dictionary back to the document after a display (and the page tree after
// finding it) and reads it again on next use, so that the pages of a large
// file do not all stay parsed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/export_device.h"
#include "pdf/pages/page_copy.h"
#include "pdf/core/element.h"
#include "pdf/pages/contents.h"
#include "pdf/pages/page_drawing.h"
#include "pdf/pages/page_size.h"
#include "pdf/pages/rect.h"
#include "pdf/pages/resource.h"
#include "platform/rtl/streams.h"

namespace pdf {

class TgtPDDocument;
class TgtPDInheritedProperty;
class TgtPDFormField;
class TgtPDPageFormFields;
class TgtPDPageAnnots;
class TgtPDAnnot;
class TgtPDAction;
class TgtPDFileAttachmentAnnot;
class TgtPD8bitFont;
enum TgtOutFormat : uint8_t;
enum TgtImageOutFormat : uint8_t;

enum TgtPageActionTrigger : uint8_t { atBeforePageOpen, atAfterPageClose };

enum TgtPDTransitionEffect : uint8_t {
  teNone,
  teSplitHorizontalInward,
  teSplitHorizontalOutward,
  teSplitVerticalInward,
  teSplitVerticalOutward,
  teBlindsHorizontal,
  teBlindsVertical,
  teBoxInward,
  teBoxOutward,
  teWipeLeftToRight,
  teWipeBottomToTop,
  teWipeRightToLeft,
  teWipeTopToBottom,
  teDissolve,
  teGlitterLeftToRight,
  teGlitterTopToBottom,
  teGlitterTopLeftToBottomRight,
};


// The part of the page that shows, in default user space.
struct TgtPageArea {
  double Left = 0, Bottom = 0, Width = 0, Height = 0;
};

class TgtPDPage : public TgtPDElement {
 public:
  // ABaseObject: the page dictionary (nullptr for a page still to be
  // filled). Document, parent element (the page tree) and dictionary stay
  // their owners'.
  TgtPDPage(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);
  ~TgtPDPage() override;

  // One per page of a document, living as long as its dictionary: from the
  // objects' pool, not the general heap.
  static void* operator new(std::size_t size) { return TgtPDBaseObject::operator new(size); }
  static void operator delete(void* p, std::size_t size) noexcept { TgtPDBaseObject::operator delete(p, size); }

  // The page's /MediaBox, else the first array up the /Parent chain of
  // /Pages nodes (kept over that node's array, so edits change the shared
  // box), else the holder's (not kept; IsInheritedMediaBox); nullptr when
  // none. A /MediaBox that is not an array raises ExBadPage.
  TgtPDRect* Mediabox();
  // The page's /CropBox, else the immediate parent node's (not kept;
  // IsInheritedCropBox), else nullptr: never the media box. A /CropBox that
  // is not an array raises ExBadPage.
  TgtPDRect* Cropbox();
  // The page's own box or an empty rectangle (edges -1, not valid); a value
  // that is not an array raises ExBadPage.
  TgtPDRect* Bleedbox();
  TgtPDRect* TrimBox();
  // Edges of a kept box are set (into its array); otherwise a new array of
  // four reals enters the page and is kept, and the inherited flag clears.
  void SetMediaBox(double ALeft, double ATop, double ARight, double Abottom);
  void SetCropBox(double ALeft, double ATop, double ARight, double Abottom);
  bool IsInheritedMediaBox() const { return FIsInheritedMediaBox; }
  bool IsInheritedCropBox() const { return FIsInheritedCropBox; }

  // In 0..359: the page's integer /Rotate, else the nearest parent node's
  // integer /Rotate through the chain of holders, else 0. A /Rotate of the
  // page that is not an integer reads 0.
  int32_t Rotate();
  // Absolute: Value modulo 360 with its sign (-90 stays -90, 450 becomes 90)
  // replaces the page's own /Rotate (added when missing).
  void SetRotate(int32_t Value);
  // /Dur rounded to an integer, 0 when absent; a /Dur that is not a number
  // raises ExBadPage.
  int64_t Duration();
  // Into the page's /Dur, which is added when missing.
  void SetDuration(int64_t Value);
  // Replaces /Dur (a real, seconds) and /Trans (a direct transition
  // dictionary of the effect).
  void SetPageTransitionEffect(double ADuration, TgtPDTransitionEffect TransitionEffect);

  // The crop box (own or inherited) cut to the media box, else the media
  // box; 612 x 792 at 0, 0 without either. A crop box that misses the media
  // box entirely gives the media box; a media box that is not an array cuts
  // nothing.
  TgtPageArea ShownArea();
  // The box a display of the page frames it by: the crop box, else the
  // media box, as read; where the crop box reaches beyond the media box
  // (cut to ShownArea) or there is no box, Fallback set to the frame.
  TgtPDRect* DisplayFrame(TgtPDRect& Fallback);
  // The size of ShownArea.
  TgtPageSize GetPageSize();
  double GetPageWidth() { return GetPageSize().Width; }
  double GetPageHeight() { return GetPageSize().Height; }

  // nullptr without /Contents.
  TgtPDContents* Contents();
  // The page's own /Resources view (kept), else the holder's (not kept),
  // else nullptr.
  TgtPDResource* Resource();
  // Enters an indirect object under ResName in the sub-dictionary of
  // ResType (ExtGState, ColorSpace, XObject or Font; other kinds do
  // nothing), replacing an entry of that name. A page without resources gets
  // a new indirect /Resources dictionary; one with inherited resources only
  // adds to its parent node's.
  void AddResource(TgtPDResourceType ResType, const std::string& ResName, const TgtPDBaseObject* ResObject);
  // AImageStream: raw 8-bit RGB samples, read from its current position to
  // the end into a new image object that /Thumb names.
  void AddThumbnail(rtl::Stream& AImageStream, int32_t AImageWidth, int32_t AImageHeight);

  void Display(TgtPDExportDevice* OutDev, double hDPI, double vDPI, int32_t ARotate, bool UseMediaBox, bool Crop,
               bool Printing, bool RenderAnnots);
  // Asks the device, adds the page's rotation to ARotate and displays the
  // contents in the area MakeBox gives, framed by the crop box (else the
  // media box). Afterwards, also when the display raises, a page nobody
  // holds and nothing draws on (no current content stream) lets go of what
  // the display read (FreeDrawingViews) and, when nothing in it changed and
  // no annotation, field or action view was made, of its dictionary with
  // the boxes over it: a walk over every page then keeps one page's fonts,
  // images and dictionary at a time, not the whole file's.
  void DisplaySlice(TgtPDExportDevice* OutDev, double hDPI, double vDPI, int32_t ARotate, bool UseMediaBox,
                    bool Crop, double SliceX, double SliceY, double SliceW, double SliceH, bool Printing,
                    bool RenderAnnots);
  // The area to render, in page units: with SliceW or SliceH below 0 the
  // media box (UseMediaBox) or the crop box (Crop becomes true); otherwise
  // the slice in device pixels at hDPI x vDPI mapped onto that box by
  // ARotate and UpsideDown.
  void MakeBox(double hDPI, double vDPI, int32_t ARotate, bool UseMediaBox, bool UpsideDown, double SliceX,
               double SliceY, double SliceW, double SliceH, TgtPDRect& Box, bool& Crop);

  // Flags the dictionary changed, updates its own resources and points
  // /Parent at the page tree's root node.
  void Update() override;

  // Lets go of the views the page keeps: annotation list (removed views
  // too), page action, contents (kept, not freed, under DoNotFreeContents),
  // the four boxes and its own resources. They are read
  // again on their next use; the inherited-attributes holder is the page
  // tree's and stays.
  void FreeResources();
  // Lets go of what drawing the page reads: its contents (kept under
  // DoNotFreeContents) and its own resources with their fonts, images and
  // patterns, read again on next use. Annotation views stay, so pointers
  // handed out of the list remain valid.
  void FreeDrawingViews();
  // Lets go of what was read (Read: the numbers a read journal noted) for
  // Doc's pages FirstPage to LastPage (-1: the last), as a display does
  // afterwards: their drawing views, and the objects read that their
  // contents, resources and annotations without views reach. What the
  // annotation views of any page reach stays, and nothing is freed when a
  // page is held or drawn on. The range must hold every page whose objects
  // were read (a copy of one page frees after itself without a walk over
  // all the others).
  static void ForgetRead(TgtPDDocument& Doc, const std::vector<int32_t>& Read, int64_t FirstPage = 1,
                         int64_t LastPage = -1);
  // Runs Copy (Source's pages FirstPage to LastPage copied out) and then
  // lets Source go of what Copy read as ForgetRead does, also when Copy
  // raises: the copies share only stream data with what they were made
  // from, so a copy of many pages or files does not keep the sources parsed.
  static void CopyAndForget(TgtPDDocument& Source, const std::function<void()>& Copy, int64_t FirstPage = 1,
                            int64_t LastPage = -1);

  // A caller that displays the page again and again (a viewer showing it,
  // a caller reading its fonts or boxes after a display) holds it: while
  // held, displays keep their views and the dictionary; the last Release
  // lets go of them as a display would. Holds nest; a Release without a
  // Hold does nothing.
  void Hold() { ++FHolds; }
  void Release();
  bool Held() const { return FHolds > 0; }

  // A deep copy of Source (an object of another document) into this page's
  // document, new objects numbered after its highest; nullptr for what
  // cannot be copied (page-tree nodes, empty dictionaries, references that
  // do not resolve, lexer tokens). A direct source gives a direct copy; an
  // indirect one gives a reference to its new object, which the document's
  // collection owns. Indirect dictionaries already listed in the map give a
  // reference to their earlier copy; a new copy is listed before its entries
  // are copied, so a dictionary that refers to itself is copied once.
  // /P (to a page), a page's /Parent and a page's /B are not followed, nor
  // /Dest and /DPart; a widget's /Parent is (its field hierarchy comes
  // along, each field without its /Kids). The source is left exactly as it
  // was. Streams share the source's stored data, so the source document
  // must outlive the copy's save.
  TgtPDObjectPtr DuplicateObject(const TgtPDBaseObject* Source, TgtObjNumberMapping& AOldObjNumberMappingList);
  // Makes this page (made without a dictionary) a copy of Page of another
  // document: its dictionary copied, its widgets' fields joined to the
  // catalog's /AcroForm /Fields (created with /NeedAppearances false when
  // missing) under names made unique against AFieldNameMappingList, the
  // form defaults and optional-content groups the copy needs joined to the
  // catalog's (page_copy_catalog.h), and explicit /MediaBox and /CropBox.
  // Nothing happens for a page without dictionary.
  void Assign(TgtPDPage& Page, TgtObjNumberMapping& AOldObjNumberMappingList,
              TgtFieldNameList& AFieldNameMappingList);

  // ---- drawing (page_drawing.cpp, page_shapes.cpp) ------------------------
  // Positions are points from the top-left corner of the displayed page, y
  // downwards; with isNative they are PDF-space values. Every call writes
  // into the current content stream, which a call made without one starts
  // as an overlay. /Length is set when the stream is saved.

  // A new current stream wrapped in "q"/"Q" pieces of its own: over the
  // page's content (q, old, Q, q, new, Q) or under it (q, new, Q, q, old,
  // Q). A page without /Contents gets an empty array first. With Shared
  // the "q" and "Q" pieces are those of a drawing on many pages, and the
  // drawing's states and names are used (TgtSharedDrawing); the drawing
  // then ends with EndSharedDrawing.
  void SetRenderMode(TRenderMode RenderMode, TgtSharedDrawing* Shared = nullptr);
  // When an earlier page of the shared drawing holds a piece of the same
  // bytes, /Contents refers to that piece and this page's new one is
  // dropped; the page then has no current stream, so later drawing cannot
  // reach the other pages. Nothing happens outside a shared drawing.
  void EndSharedDrawing();
  TgtPDContentStream* CurrentCS() const { return FCurrentCS.get(); }
  // |H - AY|, H the displayed page's height (the width at /Rotate 90 or
  // 270); 0 when H is 0.
  double ConvertY(double AY);

  void MoveTo(double AX, double AY, bool isNative = false);
  void LineTo(double AX, double AY, bool isNative = false);
  void CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3, bool isNative = false);
  void Rectangle(double X1, double Y1, double X2, double Y2);
  void ClosePath();
  void StrokePath();
  void CloseAndStrokePath();
  void FillPath();
  void FillAndStrokePath();
  void CloseFillAndStrokePath();
  void EndPath();
  // Components 0..255 (higher values keep their low byte).
  void SetPenColor(int32_t AR, int32_t AG, int32_t AB);
  void SetBrushColor(int32_t AR, int32_t AG, int32_t AB);
  void SetPenWidth(double AValue);
  void SetTextRenderMode(TTextRenderMode AValue);
  void SetDashPattern(graphics::PenStyle aPenStyle, TgtPenJoinStyle aPenJoinStyle, TgtPenCapStyle aPenCapStyle);
  void SetEvenOddFillMode(bool AValue);
  void SetBrushStyle(const graphics::Brush& aBrush);
  // Percentages; see TgtPDContentStream::SetOpacity.
  void SetOpacity(int32_t AStrokeValue, int32_t AFillValue);

  // Text in the font's colour, (AX, AY) the top-left of the first line.
  void TextOut(const std::u16string& Text, TgtFont& AFont, double AX, double AY, TgtWritingMode AWritingMode,
               int32_t AAngle);
  // The same clipped, in the colour already set; aClipRect's Top becomes
  // the page height minus its Bottom first.
  void TextOut(const std::u16string& Text, TgtFont& AFont, double AX, double AY, TgtPDRect& aClipRect,
               TgtWritingMode AWritingMode, int32_t AAngle);
  // Only makes sure a current stream exists; writes no text.
  void TextOut(const std::u16string& Text, const TgtPDRect& aClipRect, double AX, double AY, TgtFont& AFont,
               bool aJustify, bool aJustifyLastLine, double aPointOfRotationX, double aPointOfRotationY,
               TgtWritingMode AWritingMode, int32_t aHAlign, int32_t aVAlign, int32_t AAngle);
  // Only sets the fill colour from the font.
  void TextOutU(const std::u16string& Text, TgtFont& AFont, double AX, double AY, TgtWritingMode AWritingMode,
                int32_t AAngle);
  void UniCodeTextOut(const std::u16string& Text, TgtFont& AFont, double AX, double AY, TgtWritingMode AWritingMode,
                      int32_t AAngle);
  // The first form in a page font made once for many pages (see
  // TgtPDContentStream::TextOut).
  void TextOut(const std::u16string& Text, TgtFont& AFont, TgtPD8bitFont& ASharedFont, double AX, double AY,
               TgtWritingMode AWritingMode, int32_t AAngle);
  // See TgtPDContentStream::InsertImage; (AX, AY) the top-left corner.
  void InsertImage(rtl::Stream& AStream, TgtOutFormat AImageFormat, bool AInLine, double AX, double AY,
                   double AWidth, double AHeight, int32_t AAngle, TgtImageOutFormat OutFormat,
                   TgtPDStream** ASharedImage = nullptr);

  // Shapes; opacities in percent. Pen and brush forms paint by the pen and
  // brush given (nullptr or a clear style paints nothing of that side);
  // plain forms take colours with red in the lowest byte, kNoColor for
  // none.
  void DrawLine(double aX1, double aY1, double aX2, double aY2, const graphics::Pen* APen, int32_t aOpacityStroke,
                int32_t aOpacityFill);
  void DrawLine(double aX1, double aY1, double aX2, double aY2, double aPenWidth, uint32_t aPenColor,
                int32_t aOpacityStroke, int32_t aOpacityFill);
  void DrawRectangle(double aX1, double aY1, double aX2, double aY2, const graphics::Pen* APen,
                     const graphics::Brush* aBrush, int32_t aOpacityStroke, int32_t aOpacityFill);
  void DrawRectangle(double aX1, double aY1, double aX2, double aY2, double aPenWidth, uint32_t aPenColor,
                     uint32_t aBrushColor, int32_t aOpacityStroke, int32_t aOpacityFill);
  void DrawEllipse(double aCenterX, double aCenterY, double aMajorRadius, double aMinorRadius, double aPenWidth,
                   uint32_t aPenColor, uint32_t aBrushColor, int32_t aOpacityStroke, int32_t aOpacityFill);
  void DrawEllipse(double aCenterX, double aCenterY, double aMajorRadius, double aMinorRadius,
                   const graphics::Pen* APen, const graphics::Brush* aBrush, int32_t aOpacityStroke,
                   int32_t aOpacityFill);
  // (X3, Y3): width and height of the corner ellipse.
  void DrawRoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3, const graphics::Pen* APen,
                     const graphics::Brush* aBrush, int32_t aOpacityStroke, int32_t aOpacityFill);
  // A regular polygon, vertex 0 straight above the centre.
  void DrawPolygon(double aCenterX, double aCenterY, double aSideLength, int32_t aNumOfSides, double aPenWidth,
                   uint32_t aPenColor, uint32_t aFillColor, int32_t aOpacityStroke, int32_t aOpacityFill);
  void DrawPolygon(const TPDPoints& aPoints, int32_t aCount, double aPenWidth, uint32_t aPenColor,
                   uint32_t aFillColor, int32_t aOpacityStroke, int32_t aOpacityFill);
  void DrawPolygon(const TPDPoints& aPoints, int32_t aCount, const graphics::Pen* APen,
                   const graphics::Brush* aBrush, int32_t aOpacityStroke, int32_t aOpacityFill);
  void DrawPolyline(const TPDPoints& aPoints, const graphics::Pen* APen, const graphics::Brush* aBrush,
                    int32_t aOpacityStroke, int32_t aOpacityFill);
  // Box (X1, Y1)-(X2, Y2), start radial (X3, Y3), end radial (X4, Y4).
  void DrawArc(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
               const graphics::Pen* APen);
  void DrawChord(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
                 const graphics::Pen* APen, const graphics::Brush* aBrush, int32_t aOpacityStroke,
                 int32_t aOpacityFill);
  void DrawPie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
               const graphics::Pen* APen, const graphics::Brush* aBrush, int32_t aOpacityStroke,
               int32_t aOpacityFill);
  // Point 0, then a curve per full group of three points.
  void DrawPolyBezier(const TPDPoints& aPoints, const graphics::Pen* APen);
  void DrawPolyPolygon(const TgtPolyPolygonItem& AObject);
  void DrawPolyPolyline(const TgtPolyShapeItem& AObject, bool IsClosed);
  // Operation bytes: 6 move, 2 or 3 line, 4 curve through three points, 5
  // and any other byte skipped; then a stroke.
  void PolyDraw(const TgtPolyDrawItem& AObject);
  // ---- end of drawing -------------------------------------------------------

  // ---- form fields (pdf/pages/interactive) ---------------------------------
  // Writes the field (a copy of the caller's settings) onto this page: its
  // dictionaries and appearances, its entries in /AcroForm and /Annots; a
  // signature field also gets its placeholder. The caller's field keeps
  // its object, with Orientation set from the page's rotation.
  void AddFormField(TgtPDFormField& AFormField);
  // The page's field views, one per widget of /Annots (listed once).
  int32_t GetFormFieldCount();
  // 1-based; nullptr out of range. By name: the first whose FieldName is
  // exactly AFieldName.
  TgtPDFormField* GetFormField(int32_t Index);
  TgtPDFormField* GetFormField(const std::u16string& AFieldName);
  // Removes the field from /AcroForm /Fields and its widgets from this
  // page's /Annots; nothing when no field matches.
  void RemoveFormField(int32_t Index);
  void RemoveFormField(const std::u16string& AFieldName);
  // PrepareAP of every listed field; nothing before the list is built.
  void UpdateFormFieldChanges();
  // ---- end of form fields ---------------------------------------------------

  // ---- annotations, actions, attachments (pdf/pages/interactive) ----------
  // Top-down rectangles and points; PDF y values are H - y with H the page
  // height; the page's /Rotate is not applied.

  // The page's annotation views, one per distinct dictionary of /Annots in
  // order (built once); nullptr when the page has no /Annots. The list
  // owns what it made; widgets are the document's field views.
  TgtPDPageAnnots* GetAnnots();
  // Writes a new annotation dictionary (and its appearance, and for a file
  // attachment the embedded file) from the caller's filled view, appended
  // to /Annots. A class outside the thirteen kinds written does nothing. A
  // file attachment whose file cannot be read raises rtl::FileOpenError
  // before anything enters the document.
  void InsertAnnotation(TgtPDAnnot& Annot);
  // Out of /Annots (a field's kids too; /AcroForm /Fields stays) and out of
  // the list. An index outside the list raises rtl::ListError. Removed
  // views stay the page's until FreeResources, so pointers handed out
  // remain valid.
  void RemoveAnnot(int32_t AnnotIndex);
  void RemoveAnnot(const TgtPDAnnot& AnnotObject);
  // Appearances of the annotations with the print bit (RenderAnnots) or of
  // the signature fields (RenderSign). PageRect and the resolutions are
  // not used: appearances are drawn at 72 dpi over their rectangles.
  void RenderAnnots(TgtPDExportDevice* OutDev, const TgtPDRect* PageRect, double vDPI, double hDPI);
  void RenderSign(TgtPDExportDevice* OutDev, const TgtPDRect* PageRect, double vDPI, double hDPI);
  // The /V of the /Annots dictionary numbered ObjNumber, or of the parent
  // whose /Kids holds it (a string's bytes, a name's text); empty without
  // /AcroForm or when there is none.
  std::string GetWidgetValue(int32_t ObjNumber);
  // Interface operations without effect.
  void AddAnnot(bool /*AddAfter*/, TgtPDAnnot* /*Annot*/) {}
  TgtPDAnnot* CreateAnnot(int32_t /*AnnotType*/, const TgtPDRect* /*InitialLocation*/) { return nullptr; }
  void ProcessLinks(TgtPDExportDevice* /*OutDev*/, TgtObject* /*Catalog*/) {}

  // A new direct action dictionary. A GoTo or GoToR destination's
  // rectangle is turned into PDF space against this page's height, in the
  // caller's object.
  std::unique_ptr<TgtPDDictionary> CreateAction(TgtPDAction& AAction);
  // /AA O (before open) or C (after close); other triggers do nothing.
  void AddAction(TgtPDAction& AAction, int32_t ATriggerType);
  void RemoveAction(int32_t ATriggerType);
  // The view over /AA, made once; nullptr without /AA.
  TgtPDAction* GetActions();
  // File-attachment annotations of GetAnnots, in list order.
  int32_t AttachmentCount();
  // nullptr at or past the count; a negative index raises rtl::ListError.
  TgtPDFileAttachmentAnnot* GetAttachment(int32_t Index);
  // A new file specification embedding the annotation's file: a reference
  // to it. The file is read first: rtl::FileOpenError leaves nothing made.
  TgtPDObjectPtr CreateEmbeddedFileSpec(TgtPDFileAttachmentAnnot& Annot);
  // ---- end of annotations -----------------------------------------------------

  int32_t PageNum() const { return FPageNum; }
  void SetPageNum(int32_t Value) { FPageNum = Value; }
  TgtPDInheritedProperty* InheritedProp() const { return FInheritedProp; }
  void SetInheritedProp(TgtPDInheritedProperty* Value) { FInheritedProp = Value; }
  // The page dictionary (read again when the page had let go of it), or
  // nullptr for a page without one. Valid until the page lets go of it (a
  // display of the page nobody holds): hold the page to keep it.
  TgtPDDictionary* Dictionary() const;
  bool DoNotFreeContents = false;

 private:
  // Stitching gives a page boxes of its own.
  friend class TgtPDPageTree;
  TgtPDDocument* Doc() const;
  TgtPDBaseObject* Reread() const override;
  // Hands the dictionary back to the document when nothing needs it in
  // memory (see DisplaySlice); false when it stays.
  bool LetGoOfDictionary();
  // Gives each widget this copy of Source made that has no /Parent, though
  // the source form's /Kids name a field above it, the copy of that field.
  void FindWidgetFields(TgtPDPage& Source, TgtObjNumberMapping& Map, int32_t Last);
  // Adds the fields of the widgets of the copied /Annots to the catalog's
  // form: each widget's topmost field, unless it is one of Last and below
  // (copied for an earlier page, so in the form already).
  void JoinWidgetsToForm(TgtFieldNameList& Names, int32_t Last);
  // The page's own box of that key (kept in Slot), or nullptr; raises
  // ExBadPage for a value that is not an array.
  TgtPDRect* OwnBox(const char* Key, std::unique_ptr<TgtPDRect>& Slot);
  void SetBox(const char* Key, std::unique_ptr<TgtPDRect>& Slot, bool& Inherited, double ALeft, double ATop,
              double ARight, double ABottom);
  // The box MakeBox and the display work in: crop (else media) or media
  // box, else the default page.
  TgtPDRect FrameBox(bool UseMediaBox);

  std::unique_ptr<TgtPDRect> FMediaBox, FCropBox, FBleedBox, FTrimBox;
  TgtPDBaseObject* FDuration = nullptr;
  TgtPDInteger* FRotate = nullptr;
  std::unique_ptr<TgtPDContents> FContents;
  // Drawing: the stream being written and the path bookkeeping.
  TgtPDContentStream& CS();
  // The pen's colour, width and dash, the brush's colour.
  void ApplyPen(const graphics::Pen& APen);
  void ApplyBrush(const graphics::Brush& aBrush);
  void ApplyColor(uint32_t AColor, bool Stroking);
  void ArcPath(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
               bool Chord, bool Pie);
  std::unique_ptr<TgtPDContentStream> FCurrentCS;
  TgtSharedDrawing* FSharedDrawing = nullptr;
  TgtPathStatus FPathStatus = psNoPath;
  bool FFirstPoint = false;
  std::unique_ptr<TgtPDResource> FResource;
  int32_t FPageNum = 0;
  bool FIsInheritedCropBox = false, FIsInheritedMediaBox = false;
  TgtPDInheritedProperty* FInheritedProp = nullptr;
  int32_t FHolds = 0;
  // The object to read again while FBaseObject is let go of.
  int32_t FDictNumber = -1;
  // The dictionary was read for this page (by the tree's walk or Reread),
  // not met already read: only then may the page let go of it, since no
  // one else found it in memory to point into.
  bool FOwnRead = false;
  // Lets go of the drawing views after a display unless the page is held
  // or being drawn on.
  // Read: the objects the display read (which are freed again with them).
  void AfterDisplay(const std::vector<int32_t>& Read);
  // Form fields: the page's field list and the count kept with it.
  friend class TgtPageFieldWriter;
  std::unique_ptr<TgtPDPageFormFields> FFormFields;
  int32_t FFormFieldCount = 0;
  bool FCOEntryRequired = false;
  // Annotations: the list, the views removed from it and the /AA view.
  std::unique_ptr<TgtPDPageAnnots> FAnnotList;
  std::unique_ptr<TgtPDAction> FAdditionalAction;
  friend class TgtAnnotRenderer;
};

// Holds a page for the life of the scope (nullptr: nothing).
class TgtPageHold {
 public:
  explicit TgtPageHold(TgtPDPage* APage) : FPage(APage) {
    if (FPage) FPage->Hold();
  }
  ~TgtPageHold() {
    if (FPage) FPage->Release();
  }
  TgtPageHold(const TgtPageHold&) = delete;
  TgtPageHold& operator=(const TgtPageHold&) = delete;

 private:
  TgtPDPage* FPage;
};

}  // namespace pdf
