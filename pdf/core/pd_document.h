#pragma once
// The document object that higher layers hold for an opened PDF file: it
// owns the base document and the catalog view, keeps the header version, the
// password for opening, the permissions found in the file and the encryption
// wished for the output, and opens, creates and saves.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/base_doc.h"
#include "pdf/core/pd_types.h"
#include "pdf/core/wide_strings.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"

namespace gdi {
class DC;
}
namespace graphics {
class FontStyles;
}

namespace pdf {

class TgtPDCatalog;
class TgtPDExportDevice;
class TgtPDDocInfo;
class TgtPDViewerPref;
class TgtPDPage;
class TgtPDRect;
class TgtPDFormField;
class TgtPDBookmark;
class TgtPDAction;
class TgtPDDestination;
class TgtPDFont;
class TgtPDFileSpec;
struct TgtPDOutlineFlag;
class TgtPDSignatureField;
class TgtPDSignatureFields;
class TgtPDSignatures;
class TgtFont;
struct TgtSigDisplayOptions;
struct TgtPDColorValue;
enum TgtDocActionTrigger : uint8_t;

using TgtPDAuthorizeDocEvent = std::function<void(TgtObject* Document)>;
using TgtPDCancelEvent = std::function<void(bool& Cancel)>;
using TgtRequestPagesEvent = std::function<void(TgtObject* Document, TgtObject* Page, bool& Cancel)>;
// Handed to the page tree unchanged; it changes nothing there.
enum TgtPageInsertFlages : int32_t { InsertBookmarks, InsertThreads, InsertAll };

// ---- fonts and embedded files (pd_document_fonts.cpp, pd_document_files.cpp)
enum TgtPDFFontEmbeddingType : uint8_t { etNone, etFull, etSubset };
// Name (in-out) starts as the font's name; Cancel (in-out) starts false.
using TgtPDEnumFontEvent = std::function<void(TgtPDFont* Font, std::string& Name, bool& Cancel)>;
// The part of a file name after the last "/" or "\", cut at a NUL as the
// file system would cut it; empty for a name that would leave a folder or
// name it ("", ".", ".."), which callers replace by a counter.
std::u16string LastComponent(const std::u16string& AName);
struct TgtPDEmbeddedFileName {
  std::u16string Name;
  std::unique_ptr<TgtPDFileSpec> FileSpec;
};

class TgtPDDocument : public TgtObject {
 public:
  // No base document until one is opened; the permissions wish no
  // encryption at the AES 128 level.
  TgtPDDocument();
  // Over an existing base document, which the document then owns.
  explicit TgtPDDocument(std::unique_ptr<TgtPDBaseDoc> ABaseDoc);
  ~TgtPDDocument() override;
  TgtPDDocument(const TgtPDDocument&) = delete;
  TgtPDDocument& operator=(const TgtPDDocument&) = delete;

  // ---- opening, creating, saving ----------------------------------------
  // DoRepair has no effect: the table is repaired whenever it needs it.
  // ExFileNotFound "File Not Found", ExFileOpenError "File Open error".
  void LoadDocument(const std::u16string& FileName, bool DoRepair = false);
  // With FreeStream the document takes Stream over; otherwise Stream stays
  // the caller's and must outlive the document. A wrong or missing password
  // gives ExPasswordRequired; other errors pass unchanged. Every open drops
  // the views of the previous one.
  void LoadDocument(rtl::Stream* Stream, bool DoRepair, bool FreeStream);
  // A one-page document from the blank template, Rect as its media box.
  void NewDocument(const TgtPDRect& Rect);
  // Without a base document nothing is written. Otherwise, in this order:
  // /Perms goes, the header text, the save options, the catalog's Update,
  // the wished encryption, the base document's save.
  void SaveDocument(rtl::Stream* Stream, const TgtPDSaveFlags& SaveFlags);
  // ExInvalidFileName for an empty name; PDModelException::ExFileCreateError
  // when the file cannot be created or is the file being read.
  void SaveDocument(const std::u16string& FileName, const TgtPDSaveFlags& SaveFlags);
  // SaveChanges: a full save. Otherwise the bytes the document was opened
  // from, unchanged. CancelEvent has no effect.
  void CopyToFile(const std::u16string& FileName, bool SaveChanges, const TgtPDCancelEvent& CancelEvent = {});
  void CloseDocument();
  const std::u16string& GetFileName() const { return FFileName; }

  // ---- permissions and encryption ---------------------------------------
  // Stores the password; with Enable, the wished output encryption. On an
  // opened encrypted file an empty wished password keeps the file's own.
  TgtPDPermissions Authorize(const TgtPDPermissions& PermsWanted, const std::string& APassword);
  // What the file grants; on a document that is not encrypted the stored
  // permissions unchanged.
  TgtPDPermissions GetPermissions();
  TgtPDPermissions Permission() const { return FPermissions; }
  static TgtUserPermissions PermissionsToFlags(const TgtPDPermissions& Permissions);
  bool IsOwner() const;
  bool IsEncrypted() const { return FIsEncrypted; }
  void SetIsEncrypted(bool Value) { FIsEncrypted = Value; }
  const std::string& Password() const { return FPassword; }
  void SetPassword(const std::string& Value) { FPassword = Value; }
  const std::shared_ptr<TgtEncryptionSettings>& UserEncryptionSettings() const { return FUserEncryptionSettings; }

  // ---- plain delegations --------------------------------------------------
  TgtPDBaseDoc* BaseDoc() const { return FBaseDoc.get(); }
  TgtPDCatalog* Catalog() const { return FCatalog.get(); }
  // The page tree's count; 0 without a catalog view.
  int64_t PageCount();
  TgtPDVersion Version() const { return FVersion; }
  void SetVersion(TgtPDVersion Value) { FVersion = Value; }
  // The highest object number in use, from the reader's table; new objects
  // take the next one and store it back. 0 without an opened file.
  int32_t LastObjectNumber() const;
  void SetLastObjectNumber(int32_t Value);
  // Made on first use; nullptr without a catalog view.
  TgtPDDocInfo* DocInfo();
  TgtPDViewerPref* ViewerPreference();
  TgtPDLayoutMode GetLayoutMode();
  void SetLayoutMode(TgtPDLayoutMode Mode);
  TgtPDPageMode GetPageMode();
  void SetPageMode(TgtPDPageMode Mode);
  void SetXMPMetadata(const std::string& Metadata);
  // Every decoded byte of the catalog's metadata stream; empty without one.
  std::string GetXMPMetadata();
  // The catalog's field view of that field or widget object, or nullptr.
  TgtPDFormField* GetFormFieldByRef(const TgtPDBaseObject* AFormFieldRef);
  // Writes the value into every field whose FieldName is exactly
  // AFieldName, page by page in field order (pd_document_forms.cpp).
  void SetFormValue(const std::u16string& AFieldName, const std::u16string& AValue);

  // The catalog's outline root and document actions; nullptr or nothing
  // without a catalog view.
  TgtPDBookmark* BookmarkRoot();
  TgtPDBookmark* CreateBookmarkRoot(const std::u16string& Title, TgtPDDestination* ADestination,
                                    const TgtPDOutlineFlag& AOutlineFlag);
  TgtPDBookmark* CreateBookmarkRoot(const std::u16string& Title, TgtPDAction* Action,
                                    const TgtPDOutlineFlag& AOutlineFlag);
  void AddAction(TgtPDAction& AAction, TgtDocActionTrigger ATriggerType);
  void RemoveAction(TgtDocActionTrigger ATriggerType);

  // Pages, 1-based, through the page tree; nullptr without a catalog view.
  TgtPDPage* GetPage(int64_t Index);
  TgtPDDictionary* GetPageBaseObject(int64_t PageNumber);
  TgtPDPage* GetPageByIndRef(const TgtPDBaseObject* APageRef);
  TgtPDPage* CreatePage(int64_t AfterPage, const TgtPDRect& MediaBox);
  void DeletePage(int64_t PageNumber);
  void DeletePages(int64_t FirstPage, int64_t LastPage);
  void MovePage(int64_t MoveToAfterPage, int64_t PageToMove);
  // The event is never called.
  void RequestPages(int64_t StartPage, int64_t NumOfPages, const TgtRequestPagesEvent& RequestPagesEvent = {});

  const std::u16string& CMapPath() const { return FCMapPath; }
  void SetCMapPath(const std::u16string& Value) { FCMapPath = Value; }
  const std::string& CMapDict() const { return FCMapDict; }
  void SetCMapDict(const std::string& Value) { FCMapDict = Value; }
  bool UseDualEMFPlus() const { return FUseDualEMFPlus; }
  void SetUseDualEMFPlus(bool Value) { FUseDualEMFPlus = Value; }
  bool EmbedFonts() const { return FEmbedFonts; }
  void SetEmbedFonts(bool Value) { FEmbedFonts = Value; }
  // Stored; not called here.
  TgtPDAuthorizeDocEvent AuthorizeEvent;
  TgtRequestPagesEvent OnPageRequest;
  // Created empty; nothing here adds to them.
  std::vector<std::unique_ptr<TgtObject>>& InlineObjList() { return FInlineObjList; }
  // Paths of the files embedded for file attachments, each with the
  // reference (owned here) to the file specification made for it.
  TgtWideStringList& FileSpecList() { return FFileSpecList; }

  // ---- merging pages, form values, FDF and signatures ----------------------
  // (pd_document_pages.cpp, pd_document_forms.cpp, pd_document_signatures.cpp)
  // Copies pages SourceStartPage .. SourceStartPage + NumOfPages - 1 of the
  // source behind page AfterPage (0: first); a range the source lacks, or an
  // AfterPage outside 0..PageCount, copies nothing. Then, also when nothing
  // was copied: a target that had no /AcroForm takes the source form's
  // /NeedAppearances, and a target /Pages root without /Resources a copy of
  // the source root's (objects already copied with pages are shared).
  void InsertPages(int64_t AfterPage, TgtPDDocument* SourceDoc, int64_t SourceStartPage, int64_t NumOfPages,
                   TgtPageInsertFlages InsertFlags = InsertAll);
  void AppendPages(TgtPDDocument* SourceDoc, int64_t SourceStartPage, int64_t NumOfPages,
                   TgtPageInsertFlages InsertFlags = InsertAll);
  // Every page of the source at the end.
  void MergeDocs(TgtPDDocument* SourceDoc, TgtPageInsertFlages InsertFlags = InsertAll);
  // The page tree's operations of the same names and arguments.
  void ReplacePages(int64_t StartPage, TgtPDDocument* SourceDoc, int64_t SourceStartPage, int64_t NumOfPages,
                    bool MergeTextAnnots);
  void Stitch(int64_t AStitchToPage, int64_t AStitchFromPage);
  void StitchPagesSideBySide(int64_t AStitchToPage, int64_t AStitchFromPage);
  // The page's field list (one view per widget of /Annots: the catalog's
  // view of it, a radio widget's group), each view's parent element then
  // the page. Empty for a page that does not exist.
  std::vector<TgtPDFormField*> PageFormFields(int64_t APageNo);
  // The page's field with that 1-based index, or the first whose FieldName
  // is exactly AFieldName; nullptr when none.
  TgtPDFormField* GetFormField(int64_t APageNo, int32_t Index);
  TgtPDFormField* GetFormField(int64_t APageNo, const std::u16string& AFieldName);
  // Writes an FDF file of the fields' values beside (or away from) the
  // document; true, or the error of the file or the writer.
  bool ExportToFDF(const std::string& FDFDocumentPath);
  // Signature fields of every page in page and field order, built on first
  // use and then kept; Signatures, the signature objects of those fields
  // that have one, likewise (not rebuilt when GetIsSigned rebuilds the
  // fields). Neither list owns its items.
  TgtPDSignatureFields* GetSignatureFields();
  TgtPDSignatures* GetSignatures();
  // Builds the field list anew; true when a field's signature has contents.
  bool GetIsSigned();
  // The number of signature fields, and of fields carrying a signature.
  int32_t SignatureCount();
  int32_t SignatureFieldCount();
  // Adds a signature field to page APageNumber (nothing without that page)
  // and prepares the signed save: named AFieldName, at APosition
  // (invisible when it has no width or no height), its font from AFont
  // (else Arial), its signature's texts, date and display options from the
  // arguments, its /Name from AAuthorName (none when empty). With the PFX
  // file: adbe.pkcs7.detached when ADetached, else adbe.pkcs7.sha1 (which
  // the save signs as the detached form); from the certificate store the
  // same. The result is 0.
  int32_t AddSignature(const std::u16string& APFXFileName, const std::string& APFXPassword, int64_t APageNumber,
                       const TgtPDRect& APosition, const std::u16string& AFieldName, const std::u16string& AReason,
                       const std::u16string& ALocation, const std::u16string& AContactInfo, double ADateTime,
                       const TgtSigDisplayOptions& ATextDIsplayOptions, const TgtPDColorValue& ABackGroundColor,
                       TgtFont* AFont, bool ADetached, const std::u16string& AAuthorName = u"");
  int32_t AddSignatureUsingCertStore(const std::u16string& ACertificateStorageName,
                                     const std::u16string& ACertificateName, int64_t APageNumber,
                                     const TgtPDRect& APosition, const std::u16string& AFieldName,
                                     const std::u16string& AReason, const std::u16string& ALocation,
                                     const std::u16string& AContactInfo, double ADateTime,
                                     const TgtSigDisplayOptions& ATextDIsplayOptions,
                                     const TgtPDColorValue& ABackGroundColor, TgtFont* AFont, bool ADetached,
                                     const std::u16string& AAuthorName = u"");
  // The page writes the field. Every signature field first sets the base
  // document's IsSigned from GetIsSigned; once written, one whose
  // certificate is named switches the base document to signing (a field
  // the page refused with an error leaves it as it was).
  void AddFormField(TgtPDFormField& AFormField, int64_t APageNo);
  // ---- fonts (pd_document_fonts.cpp) -------------------------------------
  // The font list of the page's resources (the page view's errors pass);
  // nullptr when the page has no resources or they hold no font.
  std::vector<std::unique_ptr<TgtPDFont>>* GetFontList(int64_t APageNum);
  // Emptied and refilled at every call: the fonts of every page's
  // resources, page by page, each page's in its font-list order. The fonts
  // stay the page resources'.
  std::vector<TgtPDFont*>& GetFontList();
  // etFull: every non-embedded TrueType font with a font descriptor whose
  // cleaned name (" ", "-", "," dropped, then the first "Bold" and "Italic"
  // in any case) equals AFontName and whose style (bold, else italic, else
  // none) equals AFontStyles gets the installed font's program as its
  // /FontFile2. An empty name with no styles chooses every such font.
  // etNone and etSubset change nothing.
  void EmbedUsedTrueTypeFonts();
  void EmbedUsedTrueTypeFonts(const std::string& AFontName, graphics::FontStyles AFontStyles,
                              TgtPDFFontEmbeddingType AEmbedType);
  // OnEnumFontEvent once per font of pages FirstPage..LastPage (page order,
  // then each page's font-list order), with Cancel false; the walk ends
  // after a call that sets Cancel. FontEnumEvent is not used.
  void EnumFonts(int64_t FirstPage, int64_t LastPage, const TgtPDEnumFontEvent& FontEnumEvent = {});
  TgtPDEnumFontEvent OnEnumFontEvent;

  // ---- embedded files and attachments (pd_document_files.cpp) -------------
  // Every embedded file of the /EmbeddedFiles name tree (each node once,
  // depth capped) decoded into ADirectory. The name is the last path
  // component of the specification's file name, else of the key; an empty
  // name, "." or ".." becomes a counter ("1", "2", ...). A name that is
  // taken gets "_Copy" and n before its extension, n rising until free.
  // Write errors pass unchanged.
  void SaveEmbeddedFiles(const std::u16string& ADirectory);
  // The decoded files of the tree root's own /Names array (no /Kids),
  // appended to AStream back to back.
  void SaveEmbeddedFiles(rtl::Stream* AStream);
  // One entry per embedded file of the whole tree: the specification's file
  // name when the key is a string, else a counter, and a new view over the
  // specification; the caller owns both.
  std::vector<TgtPDEmbeddedFileName> GetEmbeddedFileNames();
  // Every FileAttachment annotation of every page with embedded data
  // written to ADirectory under the last part of its file name ("/", "\"
  // and "#5C" all separate; empty, "." and ".." become a counter),
  // replacing a file of that name.
  void SaveAttachments(const std::u16string& ADirectory);
  // The bytes of the 0-based AttachmentIndex-th FileAttachment annotation
  // of page PageIndex (1-based) written at position 0 of AStream; nothing
  // when there is no such page or attachment.
  void SaveAttachments(rtl::Stream* AStream, int64_t PageIndex, int32_t AttachmentIndex);

  // ---- text devices --------------------------------------------------------
  // What the text devices keep across the pages of this document (parsed
  // font programs, glyph boxes); made by the first device, dropped with the
  // views when another document is opened.
  TgtObject* TextGlyphCache() const { return FTextGlyphCache.get(); }
  void SetTextGlyphCache(std::unique_ptr<TgtObject> Value) { FTextGlyphCache = std::move(Value); }
  // Fonts that page resource views hand on to one another while a
  // TgtSharedFonts scope is open (pdf/pages/resource.h); nullptr otherwise.
  TgtObject* FontShelf() const { return FFontShelf.get(); }
  void SetFontShelf(std::unique_ptr<TgtObject> Value) { FFontShelf = std::move(Value); }
  // What the render devices keep across the pages of this document (decoded
  // images by object); made by the first device that needs it, dropped with
  // the views.
  TgtObject* RenderCache() const { return FRenderCache.get(); }
  void SetRenderCache(std::unique_ptr<TgtObject> Value) { FRenderCache = std::move(Value); }

  // ---- page rendering (pd_document_render.cpp) ----------------------------
  // The page (1-based; a number that gives no page draws nothing) displayed
  // whole on the device with the arguments unchanged. Afterwards, also when
  // the display raises, a page without an inherited-attributes holder that
  // no caller holds lets go of its kept views (TgtPDPage::FreeResources).
  void DisplayPage(TgtPDExportDevice* ExportDev, int64_t PageNum, double hDPI, double vDPI, int32_t Rotate,
                   bool UseMediaBox, bool Crop, bool Printing, bool RenderAnnots);
  // DisplayPage for FirstPage to LastPage in order; none when LastPage is
  // below FirstPage.
  void DisplayPages(TgtPDExportDevice* ExportDev, int64_t FirstPage, int64_t LastPage, double hDPI, double vDPI,
                    int32_t Rotate, bool UseMediaBox, bool Crop, bool Printing, bool RenderAnnots);
  // The page's EMF+ recording (dual when UseDualEMFPlus) appended to the
  // stream, which is then at position 0. The page is displayed with hDPI =
  // AyDPI and vDPI = AxDPI, turned by ARotationAngle, media box and crop
  // on, Printing and RenderAnnots both APrinting; AWidth and AHeight have no
  // effect. Without a stream nothing happens. Errors of the display pass
  // unchanged, after the device has ended the page.
  void RenderToMetafile(rtl::Stream* AEMFPlusStream, int64_t APageNum, uint32_t AWidth, uint32_t AHeight,
                        double AxDPI, double AyDPI, int32_t ARotationAngle, bool AntiAliasing, bool APrinting);
  // The page recorded as RenderToMetafile does, then, unless the recording
  // is empty, (0, 0, AWidth, AHeight) of the context filled white and the
  // recording drawn into it: upright at 0 and 360; at 90, 180, 270, -90,
  // -180 and -270 turned once more by the angle through a second recording
  // on the reference screen; any other angle leaves the white only.
  void RenderToCanvas(gdi::DC* AHDC, int64_t APageNum, uint32_t AWidth, uint32_t AHeight, double AxDPI,
                      double AyDPI, int32_t ARotationAngle, bool AntiAliasing, bool APrinting);
  // An existing recording onto the context: nothing at all for an empty
  // stream (or none); otherwise (0, 0, AWidth, AHeight) filled white, then
  // at angle 0 the recording drawn into that rectangle moved by (ALeft,
  // ATop), at the quarter turns of RenderToCanvas turned as there and not
  // moved; any other angle, 360 too, leaves the white only. The DPIs,
  // AntiAliasing and APrinting have no effect.
  void RenderImageToDC(rtl::Stream* AEMFPlusStream, gdi::DC* AHDC, int32_t ALeft, int32_t ATop, uint32_t AWidth,
                       uint32_t AHeight, double AxDPI, double AyDPI, int32_t ARotationAngle, bool AntiAliasing,
                       bool APrinting);
  // Start and stop of the drawing layer for the calling thread: Stop frees
  // the thread's cached drawing objects. Both may be called more than once.
  static void StartGDIPlus(uintptr_t& gdiplusToken);
  static void StopGDIPlus(uintptr_t gdiplusToken);
  // The screen font map ("name without spaces=name", one line per installed
  // family in gdi::InstalledFamilies() order), built by the first rendering
  // and shared by every later one; nullptr before.
  rtl::StringList* FontList() const { return FFontList.get(); }
  // The same map, built here when no rendering has built it yet.
  rtl::StringList& ScreenFontList();

  // ---- present without effect ---------------------------------------------
  void GetDocID(std::string&, std::string&) {}
  void GetInfo(const std::u16string&, std::u16string&) {}
  void SetDocInfo(const std::u16string&, const std::u16string&) {}
  int32_t CountXMPMetadataArrayItems(const std::u16string&, const std::u16string&) { return 0; }
  std::u16string GetXMPMetadataArrayItem(const std::u16string&, const std::u16string&, int32_t) { return {}; }
  std::u16string GetXMPMetadataProperty(const std::u16string&, const std::u16string&) { return {}; }
  std::u16string GetMergedXMPKeywords() { return {}; }
  void SetXMPMetadataArrayItem(const std::u16string&, const std::u16string&, const std::u16string&, int32_t,
                               const std::u16string&) {}
  void SetXMPMetadataProperty(const std::u16string&, const std::u16string&, const std::u16string&,
                              const std::u16string&) {}
  void MergeXMPKeywords() {}
  TgtPDTrapped GetTrapped() { return trapUnknown; }
  void SetTrapped(TgtPDTrapped) {}
  TgtPDBaseObject* CreateNameTree(const std::string&) { return nullptr; }
  TgtPDBaseObject* GetNameTree(const std::string&) { return nullptr; }
  void RemoveNameTree(const std::string&) {}
  TgtObject* CreateTextSelect(int64_t, const TgtPDRect&) { return nullptr; }
  void AddThread(int32_t, TgtObject*) {}
  void RemoveThread(int32_t) {}
  int32_t GetNumThreads() { return 0; }
  TgtObject* GetThread(int32_t) { return nullptr; }
  void AddWatermarkFromPage(TgtPDPage*, TgtObject*) {}
  void AddWatermarkFromText(TgtObject*, TgtObject*) {}
  void DeleteThumbs(int64_t, int64_t) {}
  void EnumLoadedFonts(const std::function<void()>&) {}
  void EnumXObjectResources(int64_t, int64_t, const std::function<void()>&) {}
  void EnumColorSpaceResources(int64_t, int64_t, const std::function<void()>&) {}
  void EnumProcSetResources(int64_t, int64_t, const std::function<void()>&) {}
  TgtObject* ExportNotes() { return nullptr; }
  TgtObject* ExportSomeNotes(TgtPDBaseObject*) { return nullptr; }
  int32_t ImportNotes(TgtPDDocument*, uint32_t) { return 0; }
  bool HasOC() { return false; }
  void EnumOCConfigs(const std::function<void()>&) {}
  void EnumOCGs(const std::function<void()>&) {}
  void ReplaceOCG(TgtObject*, TgtObject*) {}
  void FlattenOC(TgtObject*) {}
  TgtObject* GetOCConfig() { return nullptr; }
  TgtObject* GetOCContext() { return nullptr; }
  int32_t GetNumOCGs() { return 0; }
  std::vector<TgtObject*> GetOCGs() { return {}; }
  int64_t FindPageNumForLabel(const std::u16string&) { return 0; }
  void GetLabelForPage(int64_t, std::u16string&) {}
  TgtObject* GetPageLabel(int64_t, int64_t&, int64_t&) { return nullptr; }
  void SetPageLabel(int64_t, TgtObject*) {}
  void RemovePageLabel(int64_t) {}
  TgtObject* GetOpenAction() { return nullptr; }
  void SetOpenAction(TgtObject*) {}
  void RemoveOpenAction() {}
  TgtPDFormField* GetFormFieldByTabOrder(int64_t, int32_t) { return nullptr; }

 private:
  // Frees the catalog and every view over the previous base document.
  void DropViews();
  void ReadHeaderVersion();
  // Creates FileName for writing: the errors of SaveDocument(FileName, ...).
  std::unique_ptr<rtl::FileStream> CreateTarget(const std::u16string& FileName);

  // The stream the document owns (opened by name, or handed over), and the
  // stream the base document reads.
  std::unique_ptr<rtl::Stream> FStream;
  rtl::Stream* FSource = nullptr;
  std::unique_ptr<rtl::MemoryStream> FBlankDocStrm;
  // Members go in reverse order: the views before the base document they
  // point into, the base document before the streams it reads.
  std::unique_ptr<TgtPDBaseDoc> FBaseDoc;
  std::unique_ptr<TgtPDCatalog> FCatalog;
  std::unique_ptr<TgtPDDocInfo> FDocInfo;
  TgtPDViewerPref* FViewerPreference = nullptr;  // the catalog's
  TgtPDVersion FVersion = v10;
  std::u16string FFileName;
  std::string FPassword;
  TgtPDPermissions FPermissions;
  // Held by the base document too from the next save on.
  std::shared_ptr<TgtEncryptionSettings> FUserEncryptionSettings;
  bool FIsEncrypted = false;
  std::string FCMapDict;
  std::string FMetadata;
  std::u16string FCMapPath;
  bool FUseDualEMFPlus = true;
  bool FEmbedFonts = false;
  std::vector<std::unique_ptr<TgtObject>> FInlineObjList;
  TgtWideStringList FFileSpecList{true};
  std::unique_ptr<TgtObject> FTextGlyphCache;
  std::unique_ptr<TgtObject> FFontShelf;
  std::unique_ptr<TgtObject> FRenderCache;
  // Made in the signature code, where the types are whole; the document
  // only drops them with its views.
  std::shared_ptr<TgtPDSignatureFields> FSignatureFields;
  std::shared_ptr<TgtPDSignatures> FSignatures;
  // Page copies: this document's number as a copy target (given on first
  // use), and, as a source, the target its page tree's number map was made
  // for: copied into another target, the map would name that one's objects.
  uint64_t FCopySerial = 0;
  uint64_t FCopiedInto = 0;

  std::unique_ptr<rtl::StringList> FFontList;

  // Fonts: borrowed from the page resources, refilled by GetFontList.
  std::unique_ptr<std::vector<TgtPDFont*>> FgtPDFontList;
  // The page recorded into Stream by the render device; Dual adds the GDI
  // copy of every drawing beside the EMF+ records.
  void RenderPageToStream(rtl::Stream* Stream, int64_t PageNum, double AxDPI, double AyDPI, int32_t ARotationAngle,
                          bool AntiAliasing, bool APrinting, bool Dual);
};

}  // namespace pdf
