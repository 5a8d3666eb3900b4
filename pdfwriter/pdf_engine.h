#pragma once
// The engine that writes the recorded pages as one PDF file, front to back:
// the header when the document starts, each page's objects when the page is
// finished, and catalog, page tree, resources, information, cross-reference
// table and trailer when the document ends. Objects 1 to 5 are the catalog,
// the page tree, the information dictionary, the ProcSet array and the one
// resources dictionary that every page shares.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docengine/plain_sheet.h"
#include "pdfwriter/common/enums.h"
#include "pdfwriter/common/ext_gstate.h"
#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/patterns.h"
#include "pdfwriter/common/signature_hole.h"
#include "pdfwriter/common/signature_text.h"
#include "pdfwriter/common/text_analysis.h"
#include "pdfwriter/common/thumbnail_reuse.h"
#include "pdfwriter/image_settings.h"

namespace rtl {
class MemoryStream;
class Stream;
class StringList;
}  // namespace rtl
namespace graphics {
class Bitmap;
}

namespace pdfwriter {

class ObjectWriter;
class TgtCompression;
class TgtDigitalSignature;
class TgtPDFEncryption;
class TgtPDFEncryptionSettings;
class TgtPDFFont;
struct TgtPDFFontInfo;
class TgtPDFImageSettings;
class TgtSignature;
struct TgtRunStore;
class TgtViewerPreferences;
struct TgtMaskedImagetobeEncoded;
struct TgtPageInfo;

// The background picture's painted rectangle, in points from the page's
// bottom left.
struct TgtBackgroundPlacement {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
};

class TgtPDFPreferences : public docengine::TgtPlainSheetPreferences {
 public:
  explicit TgtPDFPreferences(rtl::Object* parent = nullptr) : TgtPlainSheetPreferences(parent) {}

  TgtTTFontEmbedding EmbedTrueTypeFonts() const { return FEmbedTrueTypeFonts; }
  void SetEmbedTrueTypeFonts(TgtTTFontEmbedding value) { FEmbedTrueTypeFonts = value; }
  // Character spacing of replayed metafile text.
  bool ApplyEmfCharSpacing() const { return FApplyEmfCharSpacing; }
  void SetApplyEmfCharSpacing(bool value) { FApplyEmfCharSpacing = value; }

  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtPDFPreferences"; }

 private:
  TgtTTFontEmbedding FEmbedTrueTypeFonts = etfNone;
  bool FApplyEmfCharSpacing = true;
};

class TgtCustomPDFEngine : public docengine::TgtCustomPlainSheetEngine {
 public:
  // The setup dialog lives with the user interface, which installs it here:
  // answers TgtBaseDlg::mrOk or mrCancel.
  using SetupDialogHook = std::function<int(TgtCustomPDFEngine& engine)>;
  static void SetSetupDialogHook(SetupDialogHook hook);

  explicit TgtCustomPDFEngine(rtl::Component* owner = nullptr);
  ~TgtCustomPDFEngine() override;

  void BeginDoc() override;
  void EndDoc() override;
  // Also closes the half-written output file before it is deleted.
  void AbandonDoc() override;

  // --- published properties ------------------------------------------------------------
  TgtPDFPreferences& Preferences() override {
    return static_cast<TgtPDFPreferences&>(TgtCustomDocumentEngine::Preferences());
  }
  TgtPDFVersion PDFVersion() const { return FVersion; }
  void SetPDFVersion(TgtPDFVersion value) { FVersion = value; }
  // The program named as the files' /Producer (and pdf:Producer of PDF/A
  // metadata); the program sets its own name and version. Empty: no
  // producer is written.
  const std::u16string& Producer() const { return FProducer; }
  void SetProducer(const std::u16string& value) { FProducer = value; }
  // Kept for the settings; every stream is compressed at zlib's default level.
  TgtCompression& Compression() const { return *FCompression; }
  TgtViewerPreferences& ViewerPreferences() const { return *FViewerPreferences; }
  TgtDigitalSignature& DigitalSignature() const { return *FDigitalSignature; }
  // Read again at every stream and string written: change it between
  // documents, not during one.
  TgtPDFEncryptionSettings& Encryption() const { return *FEncryption; }
  // The setters take the object over in place of the engine's own; a null
  // one changes nothing.
  void SetCompression(std::unique_ptr<TgtCompression> value);
  void SetViewerPreferences(std::unique_ptr<TgtViewerPreferences> value);
  void SetDigitalSignature(std::unique_ptr<TgtDigitalSignature> value);
  void SetEncryption(std::unique_ptr<TgtPDFEncryptionSettings> value);
  // Stored only: simple fonts always name WinAnsiEncoding.
  TgtPDFFontEncoding FontEncoding() const { return FFontEncoding; }
  void SetFontEncoding(TgtPDFFontEncoding value) { FFontEncoding = value; }
  rtl::StringList& FontEmbedExcludeList() const { return *FFontEmbedExcludeList; }
  // Copies the names; the engine keeps its own list.
  void SetFontEmbedExcludeList(const rtl::StringList& names);

  // A file to embed: folder holds it, name is the file's and the
  // attachment's name. Ignored unless every text is non-empty; attachments
  // are given after BeginDoc, which forgets earlier ones.
  void AttachFile(const std::u16string& folder, const std::u16string& name, const std::u16string& description);
  void AttachFile(const std::u16string& folder, const std::u16string& name);

  // A thumbnail picture for a page, only while a document is open: the
  // picture becomes an image resource, whose index the second form takes.
  // The second form records the current image settings' output format
  // (BMP or JPEG; others give no thumbnail), pixel format and quality; an
  // index of -1 gives none.
  void AddThumbnailImage(const graphics::Graphic& graphic, int pageNo);
  void AddThumbnailImage(int index, int pageNo);

  bool IsImageFormatSupported(docengine::TgtOutputImageFormat format, std::u16string& description) override;
  // Recorded by the document engine as one text item per character.
  void TextOutV(double x, double y, const std::u16string& text, bool topDown) override;

  // --- shared writing operations (valid while a document is open) --------------------------
  int32_t NextObjectNumber();
  int32_t LastObjectNumber() const;
  void RegisterObjectOffset(int64_t offset, int32_t number);
  void WriteObject(const std::string& body, int32_t number, bool endObj);
  // The body of a text string for an object, written between "<" and ">";
  // encrypted with the object's key when the file is.
  std::string EncodeTextString(std::u16string_view text, int32_t objNo);
  // "/ID [<hex><hex>]" from the file name and a time text.
  std::string GetIdASstring(std::u16string_view fileName, std::u16string_view currentTime);

  // Identity unless the document is encrypted.
  virtual void EncryptObjectStream(rtl::MemoryStream& stream, int64_t count, int32_t generation, int32_t objNo);
  virtual std::string EncryptObjectString(const std::string& text, int32_t objNo, int32_t generation);
  // No encoder in this class.
  virtual std::unique_ptr<rtl::MemoryStream> EncodeCCITTImage(const graphics::Bitmap& bitmap,
                                                               docengine::TgtOutputImageFormat format);

  // --- drawing utilities that read the engine's state -----------------------------------
  // The colour operators for "r g b": "/CS0 cs rgb scn" and "/CS0 CS rgb SCN"
  // in the PDF/A versions, "rgb rg" and "rgb RG" in the others.
  std::string GetCSForFill(const std::string& rgb) const;
  std::string GetCSForStroke(const std::string& rgb) const;
  double ToPageX(double x) const;
  // Measured from the top of the given page once it is started; page 0 or a
  // page not yet started gives the plain conversion.
  double ToPageY(int pageNo, double y) const;
  // Dash pattern of the style, then the join and cap of the shape being drawn.
  std::string GetLineStyle(graphics::PenStyle style) const;
  // Writes an opacity state and returns its tag followed by " gs".
  std::string AddOpacityState(int opacityPercent);
  // The " w" operand of a pen: its width in points; width 0 is a hairline.
  virtual std::string LineWidthText(const graphics::Pen& pen) const;
  std::string GetWidgetColors() const;

  // --- pictures (pdf_images.cpp) ---------------------------------------------------------
  // Content text drawing the XObject "/Img" + suffix with the item's
  // geometry; a width or height of 0 becomes 1 on the item.
  std::string PlaceImage(const std::string& nameSuffix, docengine::TgtImageItem& item);
  std::string DrawImageFrame(const docengine::TgtImageItem& item);
  // Where the background picture, pictureWidth x pictureHeight points and
  // placed at (x, y) by its display type, is painted on the page (points).
  virtual TgtBackgroundPlacement PaintedBackground(double pageWidth, double pageHeight, double pictureWidth,
                                                   double pictureHeight, double x, double y) const;

  std::u16string ClassName() const override { return u"TgtCustomPDFEngine"; }

 protected:
  void StartDocument() override;
  void FinishDocument() override;
  void StartPage() override;
  void FinishPage() override;
  int ShowDefaultSetupDialog() override { return RunSetupDialog(); }
  virtual int RunSetupDialog();

  void RenderImageItem(docengine::TgtImageItem& item) override;
  // --- text (pdf_text.cpp) ------------------------------------------------------------------
  // The item's first line, analysed into runs that are gathered into stores
  // and written one text object per store.
  void RenderTextItem(docengine::TgtTextItem& item) override;
  // The analyser's callback: adds the run to the current store or starts
  // one; writes the line's stores after its last run.
  void ProcessScriptRun(const std::u16string& AText, int ARunIndex, int ARunCount, TgtGlyphInfoList& AGlyphInfoList,
                        const TgtRunInfo& AGlyphDetail, const TgtWordArray& ALogClust);
  void WriteRunStores();
  // One store at the pen position; `spacing` is the character spacing in points.
  void WriteTextRun(const TgtRunStore& store, double spacing, int storeIndex);
  // Position of the table's font equal to `font` in kind and direction,
  // created when missing.
  int FindOrAddFont(const graphics::Font& font, bool composite = false, bool identityH = true);
  // Pixels the store advances the pen by, with `spacing` pixels between characters.
  double StoreWidth(const TgtRunStore& store, double spacing);
  // Link annotations for the web, mail and file links of a line drawn at (x, y).
  void WriteLinks(const std::u16string& line, double x, double y);
  // Where writers differ in their text output; the defaults are this writer's.
  // The fill colour operators of a run's text and background, from "r g b".
  virtual std::string RunFillOperators(const std::string& rgb) const { return rgb + " rg"; }
  // Whether a face is written without metafile spacing even when asked for:
  // this writer leaves Greek "Arial Unicode MS" text at its natural advances.
  virtual bool IgnoresMetafileSpacing(const graphics::Font& font) const;
  // Whether each run closes an intersect clip that a shape left open.
  virtual bool ClosesInsertClipAfterRun() const { return true; }
  // The item's font once its face is chosen, before the line is analysed.
  virtual void SettleTextFont(graphics::Font& /*font*/) {}
  // Screen pixels from a run's top to its baseline at `size` points: this
  // writer puts the baseline a whole em below the top.
  virtual double RunAscentPixels(const TgtPDFFontInfo& /*info*/, double size) const {
    return size * ScreenResolution() / 72;
  }
  void RenderImageStreamItem(docengine::TgtImageStream& item) override { RenderImageStream(item); }
  void RenderImageStream(docengine::TgtImageStream& item);
  // One half of a masked pair: the exclusive-or colour image waits, the
  // and-mask is written and completes it.
  void WriteMaskedImage(docengine::TgtImageItem& item);
  void RenderTransparentPNG(docengine::TgtImageItem& item);
  // One image object into the image stream: its cross-reference entry, the
  // dictionary from `dictionaryHead` on, and the encrypted data.
  void WriteImageObject(int32_t objNo, std::string data, const std::string& dictionaryHead);
  // The record kept of each image object written, whose IsEqual decides
  // which later drawings it serves.
  virtual std::unique_ptr<TgtPDFImageSettings> CreateImageSettingsEntry() const;
  std::unique_ptr<TgtPDFImageSettings> NewImageEntry(const docengine::TgtImageItem& item, int32_t objNo) const;
  // The fill under a framed picture's outline, from the item's brush.
  virtual std::string ImageFrameBackground(const docengine::TgtImageItem& item, const std::string& outline);

  // --- shapes, paths and clipping (pdf_shapes.cpp) ---------------------------------------
 public:
  // The hatch pattern's name for a brush style (empty for other styles); a
  // name used for the first time gets its pattern object's number.
  std::string GetHatchPatternName(graphics::BrushStyle style);

 protected:
  void RenderLine(const graphics::Pen& pen, double x1, double y1, double x2, double y2) override;
  void RenderRectangle(const graphics::Pen& pen, const graphics::Brush* brush, double x1, double y1, double x2,
                       double y2) override;
  void RenderRoundRect(const graphics::Pen& pen, const graphics::Brush* brush, double x1, double y1, double x2,
                       double y2, double cornerWidth, double cornerHeight) override;
  void RenderEllipse(const graphics::Pen& pen, const graphics::Brush* brush, double x1, double y1, double x2,
                     double y2) override;
  void RenderPolygon(const docengine::TgtPoint* points, int count, const graphics::Brush* brush,
                     const graphics::Pen& pen, bool closed) override;
  void RenderArc(const graphics::Pen& pen, const docengine::TgtPoint& p1, const docengine::TgtPoint& p2,
                 const docengine::TgtPoint& p3, const docengine::TgtPoint& p4) override;
  void RenderPie(const graphics::Pen& pen, const graphics::Brush* brush, const docengine::TgtPoint& p1,
                 const docengine::TgtPoint& p2, const docengine::TgtPoint& p3, const docengine::TgtPoint& p4) override;
  void RenderChord(const graphics::Pen& pen, const graphics::Brush* brush, const docengine::TgtPoint& p1,
                   const docengine::TgtPoint& p2, const docengine::TgtPoint& p3,
                   const docengine::TgtPoint& p4) override;
  void RenderPolyBezier(const docengine::TgtPoint* points, int count, const graphics::Pen& pen) override;
  void RenderPolyShape(docengine::TgtPolyShapeItem& item, bool closed) override;
  void RenderPolyPolygonItem(docengine::TgtPolyPolygonItem& item) override;
  void RenderPolyDrawItem(docengine::TgtPolyDrawItem& item) override;
  void RenderPathItem(docengine::TgtPathItem& item) override;
  void RenderClipItem(docengine::TgtClipItem& item) override;
  void RenderEOFItem(docengine::TgtEOFItem& item) override;
  // The outline of the arc from the start radial point to the end radial
  // point, counter-clockwise on the page, after the pen's stroke setup.
  std::string ArcPath(const graphics::Pen& pen, const docengine::TgtPoint& p1, const docengine::TgtPoint& p2,
                      const docengine::TgtPoint& p3, const docengine::TgtPoint& p4);
  // A rectangle's corner and size in points before they are written: to
  // whole points here.
  virtual double RectangleNumber(double points) const;
  // What follows the dash, join and cap of a rounded rectangle's pen: the
  // width operator, then the stroke colour operators of "r g b".
  virtual std::string RoundRectStrokeSetup(const std::string& width, const std::string& rgb) const;
  // The stroke operator of a chord or pie its brush filled: "b" closes the
  // outline, so the straight edges are drawn too.
  virtual std::string FilledArcStroke(bool hatch) const;
  // One object for each pattern the document used.
  void WritePatterns();
  // What ends a pattern's dictionary after its last entry.
  virtual std::string_view PatternDictionaryEnd() const { return {}; }
  // What closes every clip level still open when the page ends.
  std::string CloseOpenClipLevels();
  // Set while a shape is written when a hatch brush filled it: the outline
  // is then stroked with "B".
  bool FPattern_Hatcy = false;
  // Levels opened by region clips; FIsClipState is set while any is open.
  GraphicsStateDepth FClipDepth;

  virtual std::string GetCatalogEntries();
  virtual std::string GetPageEntries();
  virtual void WriteEncryptDictionary();
  virtual std::string GetTrailerEntries();
  // The trailer's "/ID [...]" entry of an unencrypted file (GetIdASstring
  // of the file name and the time); an encrypted one names its own.
  virtual std::string UnencryptedIdEntry();
  // The bytes after "%" on the header's second line, which mark the file
  // as binary.
  virtual std::string_view BinaryMarker() const { return kMainBinaryMarker; }
  // Attachments given before BeginDoc are forgotten by it; afterwards they
  // belong to the document begun.
  virtual void ResetAttachmentsAtBeginDoc() { ClearAttachments(); }
  void ClearAttachments();

  // The font mapper the engine keeps from its first text on.
  virtual std::unique_ptr<TgtMapFont> CreateMapFont() const { return std::make_unique<TgtMapFont>(); }

  // --- stream compression -----------------------------------------------------------------
  // The zlib level (0..9, or rtl::kDeflateDefaultLevel) at which every
  // stream is deflated; none stores streams as they are, without a Flate
  // filter entry. This engine deflates all of them at zlib's default level.
  virtual std::optional<int> StreamDeflateLevel() const;
  // The data deflated at StreamDeflateLevel (large data in pieces), or unchanged.
  std::string DeflateStreamData(std::string_view data, bool inPieces = false) const;
  // "/Filter/FlateDecode" ("/Filter /FlateDecode" when spaced) while
  // streams are deflated, else empty.
  std::string FlateFilterEntry(bool spaced = false) const;
  // GetImageFilter of the format, without the Flate entry while streams are stored.
  std::string ImageFilterEntry(docengine::TgtOutputImageFormat format) const;

  // Borrowed output of the open document; also the caller's user stream.
  rtl::Stream& Output() const;
  rtl::MemoryStream& ContentStream() const { return *FContentStream; }
  double ScreenResolution() const;

  // --- per-document state, filled by the content and resource code ----------------------
  std::unique_ptr<ObjectWriter> FWriter;
  std::unique_ptr<rtl::MemoryStream> FContentStream;
  int32_t FContentsObjNo = 0;
  int32_t FLengthObjNo = 0;
  int32_t FBGImageObj = -1;
  // Complete image objects of the current page and their offsets inside it.
  std::unique_ptr<rtl::MemoryStream> FImageStream;
  std::vector<std::pair<int64_t, int32_t>> FImageXRefList;
  // Per image resource index: the settings of each object written from it
  // ("/Img" i j).
  std::vector<std::vector<std::unique_ptr<TgtPDFImageSettings>>> FImageSettings;
  std::unique_ptr<TgtMaskedImagetobeEncoded> FSourceMaskedImagetobeEncoded;
  // Pattern name -> object number.
  std::vector<std::pair<std::string, int32_t>> FPattern;
  // Position i is the font "/F" i; each knows the number of its dictionary.
  std::vector<std::unique_ptr<TgtPDFFont>> FFontTable;
  docengine::TgtTextItem* FCurrentTextObj = nullptr;
  double FRunTextX = 0;
  double FRunTextY = 0;
  graphics::Font FRunFont;
  // Characters of the item's line, kept so that runs need not copy it.
  size_t FRunLineLength = 0;
  std::vector<std::unique_ptr<TgtRunStore>> FRunStoreList;
  std::unique_ptr<TgtRunStore> FRunStore;
  // Lives with the engine: faces chosen for one document are kept for the next.
  std::unique_ptr<TgtMapFont> FMapFont;
  std::vector<TgtPDGState> FPDGStateList;
  // Position n - 1 describes page n; null for a page not started.
  std::vector<std::unique_ptr<TgtPageInfo>> FPageList;
  int FLastStartedPage = 0;
  std::string FAnnots;
  bool FIsClipState = false;
  bool FIsInsertClipState = false;
  TgtPathStatus FPathStatus = psNoPath;
  bool FIsPathClosed = false;
  bool FFirstPoint = true;
  std::string FPath;
  bool FIsClipPath = false;
  std::string FCreationTime;
  double FPixelToPointMultiplier = 0.75;
  // The document's encryption when its settings are enabled, else null.
  const TgtPDFEncryption* ActiveEncryption() const;

  // --- outlines and attachments (pdf_outlines.cpp) -------------------------------------------
  // The attachments' objects; answers the names dictionary's number. A
  // file that cannot be read is left out, and reported to OnErrorMessage
  // when one is assigned.
  int32_t WriteAttachments();
  // The outline items and the root (FOutlines).
  virtual void WriteOutlines();
  // An outline item's title and target, for the item written as objNo.
  std::string OutlineItemEntries(const docengine::TgtTOCItem& item, int32_t objNo);
  // Outlines deeper than this are not followed: each level is written by a
  // nested call, and a caller's list cannot be allowed to exhaust the stack.
  static constexpr int kMaxOutlineDepth = 512;
  int32_t FOutlines = 0;
  bool FAttachFiles = false;
  // name -> folder, name -> description, in the order given.
  std::vector<std::pair<std::u16string, std::u16string>> FAttachDocumemetFileList;
  std::vector<std::pair<std::u16string, std::u16string>> FAttachDocumemetDescriptionList;

  // --- thumbnails (pdf_thumbnails.cpp) ------------------------------------------------------
  // At the end of the current page: the number of its thumbnail, shared
  // with an earlier page's object or written now with the page's images.
  void FinishPageThumbnail();
  // "/Thumb n 0 R" for the current page, or empty.
  std::string ThumbnailEntry() const;
  // The thumbnail image object of the item's resource; false when the
  // resource is gone or cannot be drawn.
  bool WriteThumbnailImage(const TgtPDFThumbnailItem& item, int32_t number);
  // Page number -> its thumbnail.
  std::map<int, std::unique_ptr<TgtPDFThumbnailItem>> FThumbnailList;
  ThumbnailReuseList<TgtPDFThumbnailItem> FThumbnailReuseList;

  // --- PDF/A (pdf_pdfa.cpp) -------------------------------------------------------------------
  // Writes one profile stream; answers its number as text.
  std::string GetDestinationProfileObjStr();
  // In the PDF/A versions writes the metadata stream and answers its number
  // as text; empty otherwise.
  std::string GetMatafileDictionaryObjStr();
  // The catalog's /Metadata and /OutputIntents entries (PDF/A versions only).
  std::string PDFACatalogEntries();
  // The second profile and the /CS0 colour space array; answers the array's
  // number, 0 outside the PDF/A versions.
  int32_t WriteColourSpace();
  // The XMP packet, dated with the given text.
  virtual std::string XmpPacket(const std::string& date);
  // Element text of the packet: UTF-8, with "&", "<" and ">" escaped.
  static std::string XmpText(std::u16string_view text);
  // Further descriptions for the packet's RDF element, each ending in CR LF.
  virtual std::string CustomXmpDescriptions() { return {}; }
  // The conformance level of an attached "ZUGFeRD-invoice.xml" ("BASIC", ...),
  // empty when it names none; nullopt when no such attachment can be read.
  std::optional<std::string> InvoiceConformanceLevel();
  int32_t FColourSpaceObject = 0;
  int32_t FDetinatonPosition = 0;
  int32_t FmetadataObject = 0;

  // --- signing the file (pdf_signature.cpp) ----------------------------------------------
  // The placeholder of the signature dictionary, the appearance form when the
  // field is visible, and the widget, whose reference joins FAnnots.
  void WriteSignatureFieldObjects();
  void WriteSignatureAppearance(int32_t number);
  // After "%%EOF": the dictionary, the byte range and the signature value
  // over the finished file.
  void CompleteSignature();
  // A signature field was requested; its settings, name, rectangle (engine
  // pixels) and page.
  bool FSignDoc = false;
  TgtSignature* FSignature = nullptr;
  std::u16string FSigFieldName;
  docengine::TgtRect FRect;
  int32_t FSigPageNumber = 0;
  int32_t FSigObjNumber = 0;
  int32_t FSigPageObjNumber = 0;
  int32_t FSigDictObjNumber = 0;
  // Offset just after the placeholder's "<<", and the file's length.
  int64_t FTmpSigOffset1 = 0;
  int64_t FTmpSigOffset2 = 0;
  size_t FSigHoleDigits = kSignatureHoleDigits;
  size_t FSigDictionaryBlanks = kSignatureDictionaryBlanks;
  // The field's rectangle (engine pixels) and page; the field's placement
  // sets them when the document starts.
  void SetSignatureRect(const docengine::TgtRect& rect, int32_t pageNumber);
  // Where the second writer's signature differs; the defaults are this
  // one's. The appearance's lines: each shown text that is not empty, with
  // its label when labels are on; the date only when a password is given.
  virtual std::vector<std::u16string> SignatureAppearanceLines(const TgtSignature& signature);
  struct SignatureAppearanceRules {
    // The font shrinks by 2, once, when the lines overflow the box.
    bool shrinkFontToFit = true;
    SignatureWrapRules wrap;
  };
  virtual SignatureAppearanceRules AppearanceRules() const { return {}; }
  // The dictionary's /M date text; none here.
  virtual std::u16string SignatureDictionaryDate(const TgtSignature&) const { return {}; }
  // Whether the value is made without a password: here an empty password
  // leaves the hole blank.
  virtual bool SignsWithoutPassword() const { return false; }

 private:
  void OpenOutput();
  void CloseDocument();
  void WriteResources();
  void WriteProcSet();
  void WriteFonts();
  void WriteCompositeFont(TgtPDFFont& font, int fontNo);
  // A deflated stream object: `header` comes before "/Length".
  void WriteCompressedStream(const std::string& data, int32_t number, const std::string& header);
  void WriteInfo();
  std::string PageBackground(double width, double height);
  // The background picture's part of the page background: the rectangle
  // filled with the pattern "PI"; the picture itself ("/Img0") is written
  // once, with the first page drawn.
  std::string BackgroundPicture(double width, double height);
  void WriteBackgroundPattern(int32_t number);
  double FBackgroundImageWidth = 0;
  double FBackgroundImageHeight = 0;
  double FBackgroundImageLeft = 0;
  double FBackgroundImageTop = 0;

  TgtPDFVersion FVersion = PDF_VER14;
  std::u16string FProducer;
  TgtPDFFontEncoding FFontEncoding = feWinAnsiEncoding;
  std::unique_ptr<TgtCompression> FCompression;
  std::unique_ptr<TgtViewerPreferences> FViewerPreferences;
  std::unique_ptr<TgtDigitalSignature> FDigitalSignature;
  std::unique_ptr<TgtPDFEncryptionSettings> FEncryption;
  // Present while an encrypted document is written.
  std::unique_ptr<TgtPDFEncryption> FPDFEncrypt;
  int32_t FEncryptionObjNo = 0;
  std::unique_ptr<rtl::StringList> FFontEmbedExcludeList;
  std::unique_ptr<rtl::Stream> FOwnedOutput;
  rtl::Stream* FOutputStream = nullptr;
};

}  // namespace pdfwriter

// The derived engines (and TgtPDFEngine, the component the application
// drives) come with this header.
#include "pdfwriter/pdf_ex_engine.h"
