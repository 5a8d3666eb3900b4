#pragma once
// The view over the document catalog (the trailer's /Root): the page tree,
// page layout and mode, XMP metadata, viewer preferences, and the save
// cascade that writes the views below it back before a save. Sub-views are
// made on first request and kept while the catalog lives.
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pdf/core/containers.h"
#include "pdf/core/element.h"
#include "pdf/core/pd_types.h"
#include "platform/rtl/streams.h"

namespace pdf {

class TgtPDDocument;
class TgtPDPageTree;
class TgtPDViewerPref;
class TgtPDBookmark;
class TgtPDAction;
class TgtPDDestination;
struct TgtPDOutlineFlag;

// The catalog's /AA keys; atBeforeDocOpen stands for /OpenAction.
enum TgtDocActionTrigger : uint8_t {
  atBeforeDocClose,
  atBeforeDocSave,
  atAfterDocSave,
  atBeforeDocPrint,
  atAfterDocPrint,
  atBeforeDocOpen,
};

// A named destination: the name's bytes (a hex string's decoded) and its
// destination array, which stays the document's.
using TgtNamedDestinations = std::vector<std::pair<std::string, TgtPDArray*>>;
// The form layer's views: a field, and the XFA form document.
class TgtPDFormField;
class TgtPDXFADocument;
class TgtFont;
struct TgtFormFieldVals;

class TgtPDCatalog : public TgtPDElement {
 public:
  // ABaseObject: the catalog dictionary. All three stay their owners'.
  TgtPDCatalog(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);
  ~TgtPDCatalog() override;

  // Over /Pages, also when it is absent; made once.
  TgtPDPageTree* PageTree();
  // A known /PageLayout (/PageMode) name is cached; an unknown one reads
  // lmNone (pmNone) and is looked up again next time. Writing replaces the
  // entry with the name (an empty name for none).
  TgtPDLayoutMode PageLayout();
  void SetPageLayout(TgtPDLayoutMode Value);
  TgtPDPageMode PageMode();
  void SetPageMode(TgtPDPageMode Value);
  // Every decoded byte of /Metadata in a new stream the caller owns;
  // nullptr without one.
  std::unique_ptr<rtl::MemoryStream> Metadata();
  // A new unfiltered /Type /Metadata /Subtype /XML stream object that
  // /Metadata then names.
  void SetXMPMetadata(const std::string& Metadata);
  // Over /ViewerPreferences; a catalog without one first gets an empty
  // dictionary there, so a save then writes it.
  TgtPDViewerPref* ViewerPref();
  void RemovePerms();
  // /XFA of the /AcroForm dictionary goes.
  void RemoveXFA();

  // ---- the form (catalog_forms.cpp) ---------------------------------------
  // The /AcroForm dictionary, looked up once; nullptr without one.
  TgtPDDictionary* AcroFormField();
  // The field view of a field or widget dictionary: the walk's view of that
  // object; else, for a kid of a walked field, the radio group itself or a
  // new view of the parent's class over the kid (kept and owned here);
  // else nullptr. The first call walks the form.
  TgtPDFormField* GetAcroFormField(const TgtPDBaseObject* AFormField);
  // Walks /Fields anew: one view per dictionary with its own /FT, named by
  // its dotted path, with the /DV, /DA, /DR /Font and /F it inherits. Each
  // object is walked once and the depth is capped, so a cyclic tree ends.
  void ProcessAcroFormField(TgtPDBaseObject* AAcroForm);
  void ProcessField(TgtPDFormField* AParent, TgtPDBaseObject* AField, TgtFormFieldVals& AVals);
  // The views of the last walk, in tree order (not owned).
  const std::vector<TgtPDFormField*>& FormFieldList() const { return FFormFieldList; }
  // Keeps the view (once) among those the catalog owns.
  void AddFormObjectRef(std::unique_ptr<TgtPDFormField> AField);
  // The XFA form of an /AcroForm /XFA array (preamble head + template, the
  // same head + datasets), made once; nullptr without such an array. XML
  // errors of the packets pass to the caller.
  TgtPDXFADocument* PDXFADoc();

  // A new font from a default appearance: "Arial" 8 pt black, then the
  // first "/" token's name and style, "Tf" sizes (0: automatic, 8 pt),
  // "rg" and "g" colours. Operators without usable operands are skipped.
  static std::unique_ptr<TgtFont> FontFromDA(const std::string& ADAValue, TgtPDDictionary* AFontDict);
  // Name up to the first "," or "-"; bold for "Bold", italic for "Italic".
  static void SetFontNameAndStyle(TgtFont& AFont, const std::string& AText);
  // The pieces between single spaces; two spaces give an empty piece.
  static std::vector<std::string> SplitText(const std::string& AText);

  // ---- outlines, destinations and document actions ------------------------
  // Made once: over /Outlines, else over a new indirect empty dictionary
  // that /Outlines then names.
  TgtPDBookmark* BookmarkRoot();
  // With /Outlines: the root as BookmarkRoot, the arguments unused.
  // Otherwise a new root with one item (/Title, /Parent, /F and /Dest or
  // /A), whose view is cached and returned. Without a dictionary the cached
  // view (possibly nullptr).
  TgtPDBookmark* CreateNewBookmark(const std::u16string& Title, TgtPDAction* AAction,
                                   const TgtPDOutlineFlag& AOutlineFlag);
  TgtPDBookmark* CreateNewBookmark(const std::u16string& Title, TgtPDDestination* ADestination,
                                   const TgtPDOutlineFlag& AOutlineFlag);
  // Built once: the /Names /Dests tree (each node once, depth capped),
  // pairs whose value is an array or a dictionary with a /D array; without
  // /Names, the keys of /Dests whose value is such an array.
  const TgtNamedDestinations& NamedDestinations();
  // The array of that exact name, or nullptr.
  TgtPDArray* FindNamedDestination(const std::string& AName);
  // A string through NamedDestinations, a name through OldStyleDestination;
  // nullptr for anything else or a name not found.
  TgtPDArray* ResolveNamedDestination(const TgtPDBaseObject* AName);
  // The catalog's own /Dests entry of that name (an array, or a dictionary's
  // /D array), or nullptr.
  TgtPDArray* OldStyleDestination(const std::string& AName);
  // atBeforeDocOpen: /OpenAction becomes the action's dictionary. Other
  // triggers take a JavaScript action only (else rtl::Exception "Java Script
  // Action required", nothing changed) and set their /AA key.
  void AddAction(TgtPDAction& AAction, TgtDocActionTrigger ATriggerType);
  void RemoveAction(TgtDocActionTrigger ATriggerType);
  // A new direct action dictionary: /Type /Action and the entries of a
  // GoTo, GoToR, Launch, URI or JavaScript action. A GoTo's rectangle is
  // turned from top-of-page measure in place and "FitR" written Left,
  // Bottom, Right, Top; a GoToR's numbers are converted only with
  // AConvertRemote and a page in this document.
  std::unique_ptr<TgtPDDictionary> MakeActionDict(TgtPDAction& AAction, bool AConvertRemote = true);
  // A new direct array: the page reference, the view name and the numbers as
  // stored ("FitR" Left, Top, Right, Bottom).
  std::unique_ptr<TgtPDArray> MakeDestArray(TgtPDDestination& ADestination);

  // The save cascade, in this order: the page tree, every page, the viewer
  // preferences, the XFA document; views never requested are not made.
  void Update() override;

  TgtPDDictionary* Dictionary() const;
  TgtPDDocument* Doc() const;

 private:
  std::unique_ptr<TgtPDViewerPref> FViewerPref;
  std::unique_ptr<TgtPDPageTree> FPageTree;
  std::unique_ptr<TgtPDBookmark> FBookmarkRoot;
  std::unique_ptr<TgtNamedDestinations> FNamedDestinations;
  TgtPDLayoutMode FPageLayout = lmNone;
  TgtPDPageMode FPageMode = pmNone;
  // The XFA document, owned as the element it is.
  std::unique_ptr<TgtPDElement> FPDXFADocView;
  TgtPDXFADocument* FPDXFADoc = nullptr;
  // The form: the walk's views (borrowed) and the views made here, owned
  // as the elements they are.
  TgtPDDictionary* FAcroFormFields = nullptr;
  bool FAcroFormLooked = false;
  std::vector<TgtPDFormField*> FFormFieldList;
  std::vector<std::unique_ptr<TgtPDElement>> FFormObjectRef;
  bool FFormWalked = false;
  // The objects the running walk has entered, and its depth.
  std::unordered_set<int32_t> FWalkSeen;
  int32_t FWalkDepth = 0;
};

}  // namespace pdf
