#pragma once
// Typed views over action dictionaries. MakeAction picks the class by /S;
// each class reads its entries on demand and writes a property back into
// the same dictionary when it is set. An action made without a dictionary
// only keeps its values, for the components that turn them into
// dictionaries. Actions are carried and edited, never executed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/element.h"
#include "pdf/interactive/destination.h"
#include "pdf/interactive/file_spec.h"

namespace pdf {

class TgtPDDocument;

enum TgtPDActionType : uint8_t {
  actionNone,
  actionGoTo,
  actionGoToR,
  actionGoToE,
  actionLaunch,
  actionThread,
  actionURI,
  actionSound,
  actionMovie,
  actionHide,
  actionNamed,
  actionSubmitForm,
  actionResetForm,
  actionImportData,
  actionJavaScript,
  actionSetOCGState,
  actionRendition,
  actionTrans,
  actionGoTo3DView,
};

enum TgtTargetType : uint8_t { ttParent, ttChild };
enum TgtLaunchActionType : uint8_t { ltOpen, ltPrint };
enum TgtFormSubmitFormat : uint8_t { fsfHTML, fsfFDF, fsfXML };

class TgtPDAction : public TgtPDElement {
 public:
  ~TgtPDAction() override;

  // The class that /S names, over ABaseObject (which stays the document's);
  // nullptr for "ImportData", "SetOCGState", any other name, an /S that is
  // no name, a missing /S or an object that is no dictionary. The caller
  // owns the result.
  static std::unique_ptr<TgtPDAction> MakeAction(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                                 TgtPDBaseObject* ABaseObject);
  // Makes nothing: always nullptr.
  static std::unique_ptr<TgtPDAction> MakeAction(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                                 TgtPDActionType AActionType);

  // While the type is actionNone, /S of the dictionary is read: a name
  // that is no action kind leaves actionNone; /S that is no name raises
  // ExBadAction "Bad Action object". Writing changes the field only.
  TgtPDActionType ActionType();
  void SetActionType(TgtPDActionType Value) { FActionType = Value; }

  // /D, read again at every call. An array fills the kept destination with
  // element 0's page and, for the eight view names, the view kind and the
  // edges (an action's "FitR" as left, bottom, right, top; another name
  // leaves kind and edges alone). A name sets the view kind when it is a
  // view name, no page and edges 0, and is not resolved. Anything else,
  // or no /D, gives the kept destination (nullptr until one was made).
  TgtPDDestination* Destination();
  // The file specification the action holds, if any (not owned by the
  // caller).
  TgtPDFileSpec* FileSpec() const { return FFileSpec.get(); }

 protected:
  // Without a dictionary: only the type.
  explicit TgtPDAction(TgtPDActionType AType);
  TgtPDAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement,
              TgtPDActionType AType);

  TgtPDDocument* Doc() const;
  // The action's dictionary, or nullptr.
  TgtPDDictionary* Dict() const;
  // A sub-dictionary of the action, created as a new direct dictionary of
  // the document when missing (nullptr without an action dictionary).
  TgtPDDictionary* SubDict(std::string_view Key);
  const TgtPDDictionary* FindSubDict(std::string_view Key) const;
  // The name a file specification under /F stands for, made at every call.
  std::u16string FreshFileName();
  // /F a string: it takes Value; /F a dictionary: a new view over it; then
  // the held view's name is set. AddMissing adds a string /F when absent.
  void WriteFileName(const std::u16string& Value, bool AddMissing, bool AFreshView);

  TgtPDActionType FActionType = actionNone;
  TgtPDDocument* FDestDoc = nullptr;  // unused
  std::vector<std::unique_ptr<TgtPDAction>> FNextActions;  // nothing fills it; /Next is not read
  std::unique_ptr<TgtPDDestination> FViewDestination;
  std::unique_ptr<TgtPDFileSpec> FFileSpec;
};

class TgtPDGoToAction : public TgtPDAction {
 public:
  // New: an empty destination, or the given one.
  TgtPDGoToAction();
  explicit TgtPDGoToAction(std::unique_ptr<TgtPDDestination> ADestination);
  TgtPDGoToAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement);
};

class TgtPDGoToRemoteAction : public TgtPDAction {
 public:
  // New: an empty (or the given) destination and an empty file
  // specification.
  TgtPDGoToRemoteAction();
  explicit TgtPDGoToRemoteAction(std::unique_ptr<TgtPDDestination> ADestination);
  TgtPDGoToRemoteAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement);

  // /F: a string or a dictionary gives the file specification, made once.
  // Writing adds a string /F when absent, replaces a string /F, and sets
  // the name of the specification over a dictionary /F.
  std::u16string FileName();
  void SetFileName(const std::u16string& Value);
  bool OpenInNewWindow();
  void SetOpenInNewWindow(bool Value);
  // In memory only.
  int32_t PageNum() const { return FPAgeNum; }
  void SetPageNum(int32_t Value) { FPAgeNum = Value; }

 private:
  bool FOpenInNewWindow = false;
  int32_t FPAgeNum = 0;
};

class TgtPDGoToEmbeddedAction : public TgtPDAction {
 public:
  TgtPDGoToEmbeddedAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement);

  // Read as ApplicationToLaunch; written as GoToR's FileName, except that a
  // missing /F is not added.
  std::u16string FileName();
  void SetFileName(const std::u16string& Value);
  bool OpenInNewWindow();
  void SetOpenInNewWindow(bool Value);
  // /T /R: the name C is ttChild, P ttParent; writing creates /T when
  // missing.
  TgtTargetType TargetType();
  void SetTargetType(TgtTargetType Value);

 private:
  bool FOpenInNewWindow = false;
  TgtTargetType FTargetType = ttParent;
};

class TgtPDLaunchAction : public TgtPDAction {
 public:
  // New: an empty file specification.
  TgtPDLaunchAction();
  TgtPDLaunchAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement);

  // /F, its file specification made anew at every read; writing adds no
  // missing /F.
  std::u16string ApplicationToLaunch();
  void SetApplicationToLaunch(const std::u16string& Value);
  bool OpenInNewWindow();
  void SetOpenInNewWindow(bool Value);
  // /Win /P, /Win /D and /Win /O; writing creates /Win when missing. /O
  // reads "open" or "print"; any other text (a hex string among them)
  // keeps the stored kind.
  std::u16string ApplicationParameter();
  void SetApplicationParameter(const std::u16string& Value);
  std::u16string DefaultDirectory();
  void SetDefaultDirectory(const std::u16string& Value);
  TgtLaunchActionType LaunchActionType();
  void SetLaunchActionType(TgtLaunchActionType Value);

 private:
  bool FOpenInNewWindow = false;
  TgtLaunchActionType FLaunchActionType = ltOpen;
  std::u16string FApplicationParameter, FDefaultDirectory;
};

class TgtPDURIAction : public TgtPDAction {
 public:
  TgtPDURIAction();
  explicit TgtPDURIAction(const std::u16string& AURI);
  TgtPDURIAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement);

  // /URI, a hex string read as its digits.
  std::u16string URI();
  void SetURI(const std::u16string& Value);
  // /IsMap.
  bool TrackMousePointer();
  void SetTrackMousePointer(bool Value);

 private:
  std::u16string FURI;
  bool FTrackMousePointer = false;
};

class TgtPDSubmitFormAction : public TgtPDAction {
 public:
  TgtPDSubmitFormAction();
  TgtPDSubmitFormAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement);

  // The file name of the file specification made once over /F; without /F
  // writing keeps the text in memory only.
  std::u16string URL();
  void SetURL(const std::u16string& Value);
  TgtFormSubmitFormat Format() const { return FFormat; }
  void SetFormat(TgtFormSubmitFormat Value) { FFormat = Value; }

 private:
  void MakeFileSpec();

  std::u16string FURL;
  TgtFormSubmitFormat FFormat = fsfHTML;
};

class TgtPDJavaScriptAction : public TgtPDAction {
 public:
  TgtPDJavaScriptAction();
  TgtPDJavaScriptAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement);

  // /JS as a string (a script stream is not read).
  std::u16string JavaScript();
  void SetJavaScript(const std::u16string& Value);

 private:
  std::u16string FJavaScript;
};

// The kinds with no properties of their own: they keep their dictionary,
// parent and type, so ActionType answers their kind.
template <TgtPDActionType Kind>
class TgtPDPlainAction : public TgtPDAction {
 public:
  TgtPDPlainAction() : TgtPDAction(Kind) {}
  TgtPDPlainAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement)
      : TgtPDAction(AParentDoc, ABaseObject, AParentElement, Kind) {}
};

using TgtPDThreadAction = TgtPDPlainAction<actionThread>;
using TgtPDSoundAction = TgtPDPlainAction<actionSound>;
using TgtPDMovieAction = TgtPDPlainAction<actionMovie>;
using TgtPDHideAction = TgtPDPlainAction<actionHide>;
using TgtPDNamedAction = TgtPDPlainAction<actionNamed>;
using TgtPDResetFormAction = TgtPDPlainAction<actionResetForm>;
using TgtPDRenditionAction = TgtPDPlainAction<actionRendition>;
using TgtPDTransitionAction = TgtPDPlainAction<actionTrans>;
using TgtPDGoTo3DViewAction = TgtPDPlainAction<actionGoTo3DView>;

}  // namespace pdf
