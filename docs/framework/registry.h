#pragma once
// The registry of document classes: lower-case file extensions to classes,
// the stream's format guessed from its first bytes, and the dialog filters
// built from the registrations. Also the viewer-side registrations of the
// document viewer, which are only stored and looked up.
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "docs/framework/documents.h"
#include "platform/rtl/classes.h"

namespace rtl {
class Stream;
}

namespace framework {

// A class reference of the viewer side (viewer, navigation-pane page or
// plug-in): the framework only stores them.
struct TgtViewerSideClass {
  const char* Name;
};

class TgtXDOCFramework {
 public:
  // Stores the class under the lowered extension, replacing an earlier one,
  // and adds its filter entries (extension as given) to the open and save
  // filters its capabilities allow.
  void RegisterDocument(const TgtDocumentClass* ADocumentClass, const std::u16string& Extention,
                        const std::u16string& Description);
  // By the extension of the file name (not of a folder), case ignored;
  // nullptr when none is registered.
  const TgtDocumentClass* LookupDocument(const std::u16string& FilePath) const;
  // By the predicted format; nullptr when there is none or it has no class.
  const TgtDocumentClass* LookupDocument(rtl::Stream* Stream) const;

  // The extension the first twelve bytes suggest (".pdf", ".docx", ".zip"...),
  // or "". Reads from the start (bytes past the end count as zero) and
  // leaves the stream after the bytes read.
  static std::u16string PredictFormat(rtl::Stream* Stream);

  std::u16string GetOpenDialogFilterString() const;
  std::u16string GetSaveDialogFilterString() const;

  // Raises rtl::ListError "Duplicates not allowed" for a key registered before.
  void RegisterViewer(const std::u16string& Extention, const TgtViewerSideClass* ViewerClass);
  // The lowered extension's viewer, else the one under "*" when the
  // extension has a document class, else nullptr.
  const TgtViewerSideClass* LookupViewerController(const std::u16string& FilePath) const;
  const TgtViewerSideClass* LookupViewerController(rtl::Stream* Stream) const;
  void RegisterNavPanePage(const TgtDocumentClass* ADocumentClass, const TgtViewerSideClass* PageClass);
  void RegisterViewerPlugin(const TgtDocumentClass* ADocumentClass, const TgtViewerSideClass* PluginClass);
  // The classes registered for the document's class, then those registered
  // for the base document (which apply to every document).
  std::vector<const TgtViewerSideClass*> LookpViewerPlugins(const TgtBaseDocument& ADocument) const;
  std::vector<const TgtViewerSideClass*> LookupNavPanepage(const TgtBaseDocument& ADocument) const;

 private:
  using ClassArrays = std::map<std::type_index, std::vector<const TgtViewerSideClass*>>;
  const TgtViewerSideClass* ViewerFor(const std::u16string& extension) const;
  static std::vector<const TgtViewerSideClass*> ForDocument(const ClassArrays& arrays, const TgtBaseDocument& doc);

  std::map<std::u16string, const TgtDocumentClass*> DocumentClassList;
  std::map<std::u16string, const TgtViewerSideClass*> ViewerControllerList;
  ClassArrays NavigationPanePageList;
  ClassArrays ViewerPluginList;
  std::u16string FOpenAllExt;
  std::u16string FSaveAllExt;
  std::u16string FOpenDialogFilter;
  std::u16string FSaveDialogFilter;
};

// The process-wide registry, made on first use; it lives until the end.
TgtXDOCFramework& XDOCFramework();

// Registers this library's document classes with the registry. Kept for the
// program's one start-up function, which calls every library's rows in the
// order the dialog filters list them.
void RegisterFrameworkClasses(TgtXDOCFramework& registry = XDOCFramework());
// The part of those rows that the dialog filters list before the readers'
// first row (".pdf"), with the canvas class; RegisterImageDocuments gives
// the rest.
void RegisterFrameworkLeadingClasses(TgtXDOCFramework& registry = XDOCFramework());

// Creates and loads documents through the process-wide registry.
class TgtDocumentManager : public rtl::Component {
 public:
  using rtl::Component::Component;
  // nullptr when no class is registered for the extension. A failed load
  // raises, and the half-made document is freed.
  std::unique_ptr<TgtBaseDocument> LoadDocument(const std::u16string& FileName);
  // By the stream's predicted format. The document only borrows the stream,
  // whatever FreeStream says; the stream is left where the prediction left it.
  std::unique_ptr<TgtBaseDocument> LoadDocument(rtl::Stream& Stream, bool FreeStream);
};

}  // namespace framework
