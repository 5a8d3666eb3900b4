#pragma once
// The document component: opens a PDF file or stream into one core document
// (asking for a password through OnPassword), hands it to the page, merge
// and settings operations, and saves it in full or as an update. Saving to a
// file writes a temporary file beside the target and renames it over the
// target only after a complete save, so a failed or cancelled save leaves an
// existing target as it was; the file the component reads is never a target.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "pdf/components/base_component.h"
#include "pdf/components/document_info.h"
#include "pdf/components/encryption_settings.h"
#include "pdf/components/linked_control.h"
#include "pdf/components/outline.h"
#include "pdf/components/settings_dialog.h"
#include "pdf/components/types.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/pd_types.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/interactive/form_field.h"
#include "pdf/pages/page.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/color.h"
#include "platform/graphics/graphic.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"

namespace xml {
class XmlDocument;
}
namespace rtl {
class StringList;
}

namespace pdf {

class TgtCustomPDFDocument;
class TgtWatermarkTemplate;
class TgtCustomWatermarkTemplate;

using TgtNotifyEvent = std::function<void(TgtCustomPDFDocument* Sender)>;
using TgtStatusMessageEvent = std::function<void(TgtCustomPDFDocument* Sender, const std::u16string& StatMsg)>;
using TgtPasswordEvent =
    std::function<void(TgtCustomPDFDocument* Sender, std::u16string& Password, bool& Continue, int32_t Tries)>;
using TgtOperationProgressEvent = std::function<void(TgtCustomPDFDocument* Sender, TgtOperation CurrentOperation,
                                                     int32_t CurrentCount, int32_t TotalCount)>;
using TgtCalcVariablesEvent = std::function<void(TgtCustomPDFDocument* Sender, const std::u16string& Variable,
                                                 std::u16string& Value, int32_t PageNo)>;
using TgtSavingEvent =
    std::function<void(TgtCustomPDFDocument* Sender, std::u16string& FileName, bool& Continue, bool& Skip)>;
using TgtIOProgressEvent = std::function<void(TgtCustomPDFDocument* Sender, int32_t Percentage)>;
using TgtWarningEvent = std::function<void(TgtCustomPDFDocument* Sender, const std::u16string& Warning)>;
// FileName, BookmarkTitle, PDFAction and BookMarkAttribute may be changed or
// replaced; a non-empty title puts the merged file's bookmarks under a new
// item of that title, action and attribute.
using TgtBookmarkMergeEvent =
    std::function<void(TgtCustomPDFDocument* Sender, std::u16string& FileName, std::u16string& BookmarkTitle,
                       std::unique_ptr<TgtPDFAction>& PDFAction,
                       std::unique_ptr<TgtBookmarkAttribute>& BookMarkAttribute)>;
// An entry of MergeDocs over objects: a PDF in a stream, or a component.
using TgtMergeEntry = std::variant<rtl::Stream*, TgtCustomPDFDocument*>;
using TgtRenameFieldEvent = std::function<void(TgtCustomPDFDocument* Sender, const std::u16string& OldFieldName,
                                               std::u16string& NewFieldName, int32_t PageNumber, bool& Rename)>;

// The page layer's effects, by the same numbers.
using TgtTransitionEffect = TgtPDTransitionEffect;

class TgtCustomPDFDocument : public TgtPDFBaseComponent {
 public:
  explicit TgtCustomPDFDocument(rtl::Component* AOwner = nullptr);
  // Tells the linked controls the document closes, then frees what it owns.
  ~TgtCustomPDFDocument() override;

  // ---- opening -------------------------------------------------------------
  // EFileNotFound "File Not Found" when the file does not exist. The file
  // stays open for reading until Reset or destruction; it is read in place.
  bool LoadFromFile(const std::u16string& FileName, const std::u16string& Password);
  // Reads a copy of the whole stream, from its start; the caller keeps the
  // stream. A password the file needs is asked through OnPassword until it
  // opens or the handler answers Continue false (then false, no exception);
  // without a handler the core's "Encrypted PDF: Password required for
  // loading" passes on, as do the core's other errors.
  bool LoadFromStream(rtl::Stream& Stream, const std::u16string& Password);
  // Closes the document; encryption wishes, options, events and linked
  // controls stay.
  void Reset();

  // ---- saving --------------------------------------------------------------
  // EFileOpenError "Could not create file" when no file can be made in the
  // target's folder, or when the target is the file being read. Afterwards
  // the component is not loaded; with AutoReload it is loaded from the
  // written file. A cancelled settings dialog writes nothing and changes
  // nothing.
  void SaveToFile(const std::u16string& FileName, bool aIncremental, bool AutoReload);
  void SaveToFile(const std::u16string& FileName, TgtNeedAppearanceState NeedAppearance);
  // Into the caller's stream, which the component never frees.
  void SaveToStream(rtl::Stream& Stream, bool aIncremental, bool AutoReload);
  void SaveToStream(rtl::Stream& Stream, TgtNeedAppearanceState NeedAppearance);
  // A full save over the file the document came from (or, opened from a
  // stream, into a copy it then reads).
  void SaveChanges(bool AutoReload);

  // ---- state ---------------------------------------------------------------
  bool IsLoaded() const { return FIsLoaded; }
  bool IsEncrypted() const { return FIsEncrypted; }
  // 0 when not loaded.
  int32_t PageCount();
  bool IsOwner() const;
  TgtPDFVersion PDFVersion() const;
  void SetPDFVersion(TgtPDFVersion Value);
  std::u16string CMapPath() const;
  void SetCMapPath(const std::u16string& Value);
  const std::u16string& FileName() const { return FFilename; }
  // Opens the file; an empty name only clears the stored one.
  void SetFileName(const std::u16string& Value);
  const std::u16string& WorkFileName() const { return FWorkFilename; }
  void SetWorkFileName(const std::u16string& Value) { FWorkFilename = Value; }
  int64_t FileSize() const { return FFileSize; }
  // MurmurHash2 of the source bytes, seed 0x9747B28C; cached until Reset,
  // 0 when not loaded.
  uint32_t GetDocumentHash();
  TgtPDDocument* PDDoc() const { return FPDDoc.get(); }

  bool OpenAfterSave() const { return FOpenAfterSave; }
  void SetOpenAfterSave(bool Value) { FOpenAfterSave = Value; }
  TgtMergeOptions MergeOptions() const { return FMergeOptions; }
  void SetMergeOptions(TgtMergeOptions Value) { FMergeOptions = Value; }
  TgtMeasurementUnit MeasurementUnit() const { return FMeasurementUnit; }
  void SetMeasurementUnit(TgtMeasurementUnit Value) { FMeasurementUnit = Value; }
  bool ShowSetupDialog() const { return FShowSetupDialog; }
  void SetShowSetupDialog(bool Value) { FShowSetupDialog = Value; }
  // Not owned; without one the default dialog is made for each save.
  TgtPDFBaseDlg* SetupDialog() const { return FSetupDialog; }
  void SetSetupDialog(TgtPDFBaseDlg* Value) { FSetupDialog = Value; }
  bool EMailAfterSave() const { return FEmailAfterSave; }
  void SetEMailAfterSave(bool Value) { FEmailAfterSave = Value; }
  uint8_t Flag() const { return FFlag; }
  void SetFlag(uint8_t Value) { FFlag = Value; }

  // ---- encryption, information, viewer settings -------------------------------
  // The encryption wished for the next save. An open fills it from the file
  // (enabled when encrypted, the file's level, its rights replacing the set,
  // empty passwords); saved unchanged, the file keeps its own protection:
  // same passwords, revision, rights and method. Changed, it applies: the
  // passwords and rights given, RC4 at the level chosen (an opened AES
  // file's level 2 is not chosen: the record keeps its RC4 level); Enabled
  // false writes the file's own protection, or none for a plain file.
  TgtPDFEncryptionSettings& Encryption() { return FEncryption; }
  const TgtPDFEncryptionSettings& Encryption() const { return FEncryption; }
  // Views made on first use and kept until Reset or the next open; nullptr
  // without a core document (DocInfo also without a catalog).
  TgtPDFInfo* DocInfo();
  TgtPDFViewerPreferences* ViewerPreferences();
  // plNone / pmNone and no change without a core document.
  TgtPageLayout PageLayout() const;
  void SetPageLayout(TgtPageLayout Value);
  TgtPageMode PageMode() const;
  void SetPageMode(TgtPageMode Value);
  // The catalog's XMP packet, its bytes read as Windows-1252 text (so that
  // writing it back through the 8-bit conversion keeps every byte); empty
  // without one.
  std::u16string GetXMLMetaData();
  // The packet as an XML document, the caller's to free; its bytes are
  // parsed in the encoding they declare (UTF-8 by default). rtl::Exception
  // "Unable to Load XML Document." without a packet or for one that is not
  // well-formed. Nothing is fetched and no entity is expanded.
  std::unique_ptr<xml::XmlDocument> GetMetaDataXMLDocument();
  const TgtEMailInfo& EMailInfo() const { return FEmailInfo; }
  // Copies the settings into the component's own.
  void SetEMailInfo(const TgtEMailInfo& Value) { FEmailInfo.Assign(Value); }

  // ---- linked controls (not owned) -------------------------------------------
  void RegisterLinkedControl(TgtLinkedControl* AControl);
  void UnRegisterLinkedControl(TgtLinkedControl* AControl);

  // ---- units ------------------------------------------------------------------
  // Into the document at 96 pixels per inch; back out at the screen's.
  static double ToPoints(TgtMeasurementUnit Unit, double Value);
  static double FromPoints(TgtMeasurementUnit Unit, double Value);

  // ---- accepted, without effect ----------------------------------------------
  void CompressDocument(TgtCompressionFilter, TgtCompressionLevel) {}
  void DecompressDocument() {}
  void RemoveBookmark() {}

  // ---- watermarks (watermark.cpp) ---------------------------------------------
  // Draws the template on every page, or on the pages of the range in list
  // order, by its class; a class without a drawing draws nothing, as does
  // a component without a core document. An invalid range raises
  // EInvalidPageError before any page is drawn.
  void InsertWatermark(const TgtWatermarkTemplate& Template);
  void InsertWatermark(const TgtWatermarkTemplate& Template, const std::u16string& PageRange);
  // The text with the page variables replaced, then (with OnCalcVariables)
  // the handler's values for the other names.
  std::u16string ReplaceVariables(const std::u16string& Text, int32_t PageNo);
  // The template's position in points on a page of W by H as seen, for
  // content of w by h.
  void ComputeWatermarkPosition(const TgtCustomWatermarkTemplate& Template, double w, double h, double W, double H,
                                double& X, double& Y) const;
  // The page fonts text marks made (one per call); kept until the
  // component goes.
  std::vector<std::unique_ptr<TgtPD8bitFont>> FFontResourceList;

  // ---- form fields and thumbnails (form_fields.cpp) ----------------------------
  // Fields are numbered from 1 in running order: page 1's fields in the
  // page's order, then page 2's, and so on.
  // The number of fields of all pages, kept for SetFormFields; 0 without a
  // document.
  int32_t GetFormFieldCount();
  // The running number of the first field named exactly FieldName; 0 when
  // none.
  int32_t GetFieldIndexOf(const std::u16string& FieldName);
  // "name=value" per field in running order; nullptr without a document.
  std::unique_ptr<rtl::StringList> GetFormFieldValues();
  // Each "name=value" line sets every field of exactly that name (on any
  // page); a check box only takes one of its two state names. Nothing
  // happens before GetFormFieldCount has counted a field.
  void SetFormFields(const rtl::StringList& Data);
  // The field of that running number; a number of no field does nothing.
  void RemoveFormField(int32_t FieldNo);
  // Searching pages from 1 and each page's fields from the last, the first
  // field named exactly FieldName; one field only, also when the name is on
  // several pages.
  void RemoveFormField(const std::u16string& FieldName);
  // Stores the picture as the page's thumbnail: R G B samples, rows from
  // the top. A bitmap or a JPEG picture; any other picture is ignored.
  // EInvalidPageError "Invalid page number (%d)" for a page outside the
  // document. Nothing without a document.
  void AddThumbnail(int32_t Page, const graphics::Graphic& Image);
  // Picture i (from 0) for page i + 1; stops at the first page the document
  // lacks.
  void AddThumbnail(const std::vector<const graphics::Graphic*>& Images);
  // The field details belong to the field wrappers: here they are empty.
  virtual std::u16string GetFormFieldName(int32_t) { return {}; }
  virtual std::u16string GetFormFieldValue(int32_t) { return {}; }
  virtual std::u16string GetFormFieldValue(const std::u16string&) { return {}; }
  virtual std::u16string GetFormFieldDescription(int32_t) { return {}; }
  virtual std::u16string GetFormFieldDescription(const std::u16string&) { return {}; }
  virtual TgtFormFieldType GetFormFieldType(int32_t) { return ftText; }
  virtual TgtFormFieldType GetFormFieldType(const std::u16string&) { return ftText; }
  virtual bool IsFormFieldReadOnly(int32_t) { return false; }
  virtual bool IsFormFieldReadOnly(const std::u16string&) { return false; }
  virtual std::unique_ptr<rtl::StringList> GetFormFieldAllowedValues(int32_t) { return nullptr; }
  virtual std::unique_ptr<rtl::StringList> GetFormFieldAllowedValues(const std::u16string&) { return nullptr; }
  virtual void SetFormFieldValue(int32_t, const std::u16string&) {}
  virtual void SetFormFieldValue(const std::u16string&, const std::u16string&) {}
  virtual void SetFormFieldReadOnly(int32_t, bool) {}
  virtual void SetFormFieldReadOnly(const std::u16string&, bool) {}
  virtual void RenameFormField(int32_t, const std::u16string&) {}
  virtual void RenameFormField(const std::u16string&, const std::u16string&) {}

  // ---- page edits (page_edits.cpp) ---------------------------------------------
  // Each range is parsed against PageCount before the first change, so an
  // invalid one (EInvalidPageError) changes nothing. Nothing happens
  // without a core document.
  //
  // Deletes each page the range names once, the highest number first, so
  // every number names the page the user meant ("3,1" deletes the old pages
  // 3 and 1, "2,2" one page); status "%d pages deleted" with that count.
  void DeletePages(const std::u16string& PageRange);
  // Replaces each listed page's /Rotate (90 for raCW90 and raACW270, 180,
  // 270 for raCW270 and raACW90, else 0); nothing is added to the old value.
  void RotatePages(const std::u16string& PageRange, TgtRotationAngle Angle);
  // The rectangle in the component's unit, stored as given (not normalised)
  // in a /CropBox of each listed page's own: a box the page inherited from
  // a /Pages node stays the node's, so the other pages keep theirs.
  void SetPageCropBox(const std::u16string& PageRange, const TgtRect& CropRect);
  // The same for /MediaBox, on the listed pages that have a media box (own
  // or inherited); a page without one is left as it is.
  void SetPageMediaBox(const std::u16string& PageRange, const TgtRect& PageRect);
  // /Dur and /Trans of each listed page.
  void SetPageTransitionEffect(const std::u16string& PageRange, float Duration, TgtTransitionEffect TransitionEffect);
  // The getters raise EInvalidPageError "Invalid page number (%d)" for a
  // page outside 1..PageCount. A missing box reads as four zeros.
  TgtRect GetPageCropBox(int32_t PageNo, TgtMeasurementUnit MMUnit);
  // In the component's unit, or in AMeasurementUnit.
  TgtRect GetPageMediaBox(int32_t PageNo);
  TgtRect GetPageMediaBox(TgtMeasurementUnit AMeasurementUnit, int32_t PageNo);
  // The shown size (crop box within the media box, else 612 x 792), width
  // and height exchanged at a /Rotate of 90 or 270; zeros for a rotation
  // that is not a quarter turn.
  TgtPageSize GetPageSize(int32_t PageNo, TgtMeasurementUnit MMUnit);
  // The page's /Rotate in 0..359; -1 without a core document.
  int32_t GetPageRotate(int32_t PageNo);
  // Places page PageToMove after page MoveToPageNumber - 1; numbers outside
  // the document move nothing.
  void MovePage(int32_t PageToMove, int32_t MoveToPageNumber);
  // Fills Rect (component unit, from the page's top-left corner) with the
  // colour, system colours resolved, over the page's content. The page is
  // then marked for redrawing and the linked controls get WM_PDFDOC_REDRAW,
  // also for a page that does not exist (nothing drawn).
  void MaskRect(int32_t PageNo, const gdi::Rect& Rect, graphics::Color Color);
  // The redraw mark of the page (false for a page never marked).
  bool NeedsRedraw(int32_t PageNo) const;

  // ---- page copies (pdf_document_pages.cpp) -------------------------------------
  // Document becomes a new document (the blank template, its page deleted)
  // holding copies of the listed pages in list order, a repeated page as a
  // page object of its own; objects the copied pages share are copied once.
  // Document is then loaded and unsaved, with a fresh component's name and
  // encryption, and its pages read stream data from this document, which
  // must stay open until Document is saved. Nothing happens unless this
  // component is loaded, or when Document is this component. An invalid
  // range raises EInvalidPageError after Document was started.
  void ExtractPagesTo(TgtCustomPDFDocument& Document, const std::u16string& PageRange);
  // The same into a temporary component saved to FileName, unencrypted.
  // Writes nothing when this component is not loaded; EFileOpenError when
  // FileName is the file this component reads.
  void ExtractPagesTo(const std::u16string& FileName, const std::u16string& PageRange);

  // ---- bookmarks (outline.cpp) -------------------------------------------------
  // The view over the outline root, made on first use and kept until Reset;
  // nullptr without a core document.
  TgtPDFOutline* GetBookmarkRoot();
  // The first bookmark with exactly that title, searched from the first
  // top-level one: btdSiblingsOnly finds top-level ones only.
  TgtPDFOutline* GetBookmark(const std::u16string& ATitle, TgtBookmarkTraversalDepth ADepth);
  // One title per bookmark, depth first; a single empty line when there
  // are none.
  std::unique_ptr<rtl::StringList> GetBookMarkAsString();
  // A first node with an empty text, the bookmark tree under it.
  void GetBookMarks(TgtBookmarkTreeSink& TreeView1);

  // ---- pages from other documents (page_merge.cpp) ---------------------------
  // Every range is read before the first page is copied (EInvalidPageError).
  // Documents opened here stay open, read in place, as long as the document
  // holding the copies (until Reset, the next open or destruction). A
  // source whose password is refused raises the core's "Encrypted PDF:
  // Password required for loading".
  // On an unloaded component the pages start an empty document.
  void AppendPagesFrom(TgtCustomPDFDocument& Document, const std::u16string& PageRange);
  void AppendPagesFrom(rtl::Stream& AStream, const std::u16string& PageRange);
  void AppendPagesFrom(const std::u16string& FileName, const std::u16string& PageRange);
  // The listed pages, in list order, as one block after InsertAfterPage.
  void InsertPagesFrom(TgtCustomPDFDocument& Document, const std::u16string& Pages, int32_t InsertAfterPage);
  void InsertPagesFrom(const std::u16string& FileName, const std::u16string& Pages, int32_t InsertAfterPage);
  // Every page of each file after the document's pages (an unloaded
  // component starts empty), with the files' bookmarks under
  // moIncludeOutlines. The first error ends the merge; what was merged
  // stays.
  void MergeDocs(const rtl::StringList& DocList);
  // The entries in list order before the document's own pages. Unloaded,
  // the last entry becomes the document: a component entry lends its core
  // document, which must outlive this component's use of it.
  void MergeDocs(const std::vector<TgtMergeEntry>& DocList);
  // Doc's bookmarks copied under the root (or, with a Title, under a new
  // item of that title, action and attribute), their pages AfterPage
  // further on.
  void AddMergedOutlines(TgtCustomPDFDocument& Doc, int32_t AfterPage, const TgtBookmarkAttribute& Attribute,
                         TgtPDFAction& Action, const std::u16string& Title);
  TgtBookmarkMergeEvent OnBookmarkMerge;

  // ---- events (called only when set) -----------------------------------------
  TgtOperationProgressEvent OnOperationProgress;
  TgtStatusMessageEvent OnStatusMessage;
  TgtPasswordEvent OnPassword;
  TgtNotifyEvent OnBeginRead;
  TgtNotifyEvent OnEndRead;
  TgtCalcVariablesEvent OnCalcVariables;
  TgtSavingEvent OnSaving;
  // Declared; nothing fires them.
  TgtIOProgressEvent OnIOProgress;
  TgtWarningEvent OnWarning;
  TgtRenameFieldEvent OnRenameField;

 protected:
  // Steps shared by every save; false when the settings dialog was
  // cancelled (nothing written). Not loaded afterwards.
  bool InternalSave(rtl::Stream& Stream, const TgtPDSaveFlags& SaveFlags);
  void NotifyLinkedControls(uint32_t Msg);
  // Copies Encryption into FPermissions (asking OnPassword first when
  // AskPassword): passwords, level (el40bit and el128bit only), every right
  // set or cleared from the set, Enable. Does nothing unless OnPassword is
  // set or Encryption is enabled; FTries grows whenever it runs.
  void SyncPermissions(bool AskPassword);
  // Makes the core document when there is none.
  TgtPDDocument& CoreDocument();
  // Calls Visit(field, page, index on the page) for every field in running
  // order until it answers true; the running number of that field, else 0.
  int32_t FindField(const std::function<bool(TgtPDFormField&, int32_t Page, int32_t Index)>& Visit);

  std::unique_ptr<TgtPDDocument> FPDDoc;
  std::vector<bool> FNeedsRedraw;
  // Frees the sources whose stream data copied pages read
  // (page_merge.cpp): only once the document holding the copies is closed.
  void ReleaseMergeSources();

  // Starts an unloaded component on an empty document.
  void StartEmpty();
  // Rises whenever the core document is closed or replaced, so that views
  // kept over its objects know to go.
  uint64_t FDocumentGeneration = 0;

 private:
  // One attempt of an open from FStream; false when the password was wrong.
  bool TryLoad();
  // Drops the core document's hold on the source, then the source itself.
  void ReleaseSource();
  bool ShowDialog();
  void OpenOutput();
  // Encryption filled from the opened file, FPermissions synced from it.
  void FillEncryption();
  // Hands the record to the core document for a save.
  void AuthorizeSave();
  static TgtPDSaveFlags Flags(bool aIncremental);

  bool FSharedDocumentObj = false;
  bool FAutoReload = false;
  std::vector<TgtLinkedControl*> FLinkedControls;
  uint32_t FHash = 0;
  bool FOpenAfterSave = false;
  TgtMergeOptions FMergeOptions = 0;
  TgtMeasurementUnit FMeasurementUnit = muPixels;
  std::u16string FFilename;
  std::u16string FWorkFilename;
  bool FIsEncrypted = false;
  bool FIsLoaded = false;
  int64_t FFileSize = 0;
  // The blank template's bytes, made on the first extraction.
  std::unique_ptr<rtl::MemoryStream> FBlankDoc;
  bool FEmailAfterSave = false;
  int32_t FFormFieldCount = 0;
  TgtPDFBaseDlg* FSetupDialog = nullptr;
  bool FShowSetupDialog = false;
  TgtPDFEncryptionSettings FEncryption;
  // Encryption as the last open filled it; while they are equal a save keeps
  // the file's own protection.
  std::optional<TgtPDFEncryptionSettings> FEncryptionAtOpen;
  std::unique_ptr<TgtPDFInfo> FPDFInfo;
  std::unique_ptr<TgtPDFViewerPreferences> FViewerPref;
  TgtEMailInfo FEmailInfo;
  TgtPDPermissions FPermissions;
  std::u16string FPassword;
  int32_t FTries = 0;
  bool FContinue = true;
  // The bytes the core document reads: the file LoadFromFile opened (its
  // device and inode kept, so no save truncates it) or a copy of a stream.
  std::unique_ptr<rtl::Stream> FStream;
  bool FLoadedFromFile = false;
  dev_t FSourceDev = 0;
  ino_t FSourceIno = 0;
  std::u16string FOutputFilename;
  uint8_t FFlag = 0;

  // ---- bookmarks and merge sources --------------------------------------------
  // Declared before the view tree: freed after it and after the core
  // document, whose copied pages read their streams.
  std::vector<std::unique_ptr<TgtCustomPDFDocument>> FMergeObjectList;
  std::vector<std::unique_ptr<TgtPDDocument>> FAppendPagesObjList;
  std::vector<std::unique_ptr<TgtPDDocument>> FInsertDocObjList;
  std::unique_ptr<TgtPDFOutline> FOutlines;
  // The component whose core document this one borrows (FSharedDocumentObj):
  // sources of copies into that document are kept there, with it.
  TgtCustomPDFDocument* FSharedFrom = nullptr;
  TgtCustomPDFDocument& Keeper() { return FSharedDocumentObj && FSharedFrom ? *FSharedFrom : *this; }
  // Copies the listed pages of Source (1-based) one by one after AfterPage
  // (-1: at the end), reporting progress for Operation.
  void CopyPages(TgtPDDocument& Source, const std::vector<int32_t>& Pages, int32_t AfterPage, TgtOperation Operation);
  // With moIncludeOutlines, Source's bookmarks after AfterPage, under the
  // item OnBookmarkMerge gives (none: at the top level).
  void MergeOutlinesOf(TgtCustomPDFDocument& Source, int32_t AfterPage);
  // Bookmark tree of AFrom under AUnder, pages AfterPage further on.
  void CopyOutlineTree(TgtPDFOutline* AFrom, TgtPDFOutline* AUnder, int32_t AfterPage, int32_t ADepthLeft,
                       std::unordered_set<const void*>& ASeen);
};

}  // namespace pdf
