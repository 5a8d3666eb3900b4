#pragma once
// The view over the document catalog (the trailer's /Root): the page tree,
// page layout and mode, XMP metadata, viewer preferences, and the save
// cascade that writes the views below it back before a save. Sub-views are
// made on first request and kept while the catalog lives.
#include <memory>
#include <string>

#include "pdf/core/containers.h"
#include "pdf/core/element.h"
#include "pdf/core/pd_types.h"
#include "platform/rtl/streams.h"

namespace pdf {

class TgtPDDocument;
class TgtPDPageTree;
class TgtPDViewerPref;
// The form layer's views: a field, and the XFA form document.
class TgtPDFormField;
class TgtPDXFADocument;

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

  // Implemented by the form layer (catalog_forms.cpp): the field view of a
  // field or widget dictionary, and the XFA form document of /AcroForm
  // /XFA. Until it lands both are nullptr and no XFA view is ever made.
  TgtPDFormField* GetAcroFormField(const TgtPDBaseObject* AFormField);
  TgtPDXFADocument* PDXFADoc();

  // The save cascade, in this order: the page tree, every page, the viewer
  // preferences, the XFA document; views never requested are not made.
  void Update() override;

  TgtPDDictionary* Dictionary() const;
  TgtPDDocument* Doc() const;

 private:
  std::unique_ptr<TgtPDViewerPref> FViewerPref;
  std::unique_ptr<TgtPDPageTree> FPageTree;
  TgtPDLayoutMode FPageLayout = lmNone;
  TgtPDPageMode FPageMode = pmNone;
  // The XFA document, owned as the element it is.
  std::unique_ptr<TgtPDElement> FPDXFADocView;
  TgtPDXFADocument* FPDXFADoc = nullptr;
};

}  // namespace pdf
