#include "pdf/core/catalog.h"

#include "pdf/core/bookmark.h"
#include "pdf/core/doc_info.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page_tree.h"

namespace pdf {

namespace {

constexpr const char* kLayoutNames[] = {"", "SinglePage", "OneColumn", "TwoColumnLeft", "TwoColumnRight",
                                        "TwoPageLeft", "TwoPageRight"};
constexpr const char* kModeNames[] = {"", "UseNone", "UseThumbs", "UseOutlines", "FullScreen", "UseOC",
                                      "UseAttachments"};

// The index of the name among Names (from 1), or 0.
template <size_t N>
int NameIndex(const TgtPDBaseObject* Value, const char* const (&Names)[N]) {
  if (!Value || !Value->IsName()) return 0;
  const std::string& name = static_cast<const TgtPDName*>(Value)->GetValue();
  for (size_t i = 1; i < N; ++i)
    if (name == Names[i]) return static_cast<int>(i);
  return 0;
}

}  // namespace

TgtPDCatalog::TgtPDCatalog(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject) {
  FParentDoc = AParentDoc;
  FParentElement = AParentElement;
  FBaseObject = ABaseObject;
}

TgtPDCatalog::~TgtPDCatalog() {
  FViewerPref.reset();
  FPageTree.reset();
  FBookmarkRoot.reset();
  FFormFieldList.clear();
  FFormObjectRef.clear();
  FNamedDestinations.reset();
  FPDXFADocView.reset();
}

TgtPDDocument* TgtPDCatalog::Doc() const { return static_cast<TgtPDDocument*>(FParentDoc); }

TgtPDDictionary* TgtPDCatalog::Dictionary() const {
  return FBaseObject && FBaseObject->IsDict() ? static_cast<TgtPDDictionary*>(FBaseObject) : nullptr;
}

TgtPDPageTree* TgtPDCatalog::PageTree() {
  if (!FPageTree) {
    TgtPDDictionary* dict = Dictionary();
    FPageTree = std::make_unique<TgtPDPageTree>(Doc(), dict ? dict->LookUp("Pages") : nullptr, this);
  }
  return FPageTree.get();
}

TgtPDLayoutMode TgtPDCatalog::PageLayout() {
  if (FPageLayout == lmNone)
    if (TgtPDDictionary* dict = Dictionary())
      FPageLayout = static_cast<TgtPDLayoutMode>(NameIndex(dict->LookUp("PageLayout"), kLayoutNames));
  return FPageLayout;
}

void TgtPDCatalog::SetPageLayout(TgtPDLayoutMode Value) {
  TgtPDDictionary* dict = Dictionary();
  if (!dict || Value > lmTwoPageRight) return;
  FPageLayout = Value;
  dict->SetKeyValue("PageLayout", std::make_unique<TgtPDName>(kLayoutNames[Value]));
}

TgtPDPageMode TgtPDCatalog::PageMode() {
  if (FPageMode == pmNone)
    if (TgtPDDictionary* dict = Dictionary())
      FPageMode = static_cast<TgtPDPageMode>(NameIndex(dict->LookUp("PageMode"), kModeNames));
  return FPageMode;
}

void TgtPDCatalog::SetPageMode(TgtPDPageMode Value) {
  TgtPDDictionary* dict = Dictionary();
  if (!dict || Value > pmAttachmentsVisible) return;
  FPageMode = Value;
  dict->SetKeyValue("PageMode", std::make_unique<TgtPDName>(kModeNames[Value]));
}

std::unique_ptr<rtl::MemoryStream> TgtPDCatalog::Metadata() {
  TgtPDDictionary* dict = Dictionary();
  TgtPDBaseObject* value = dict ? dict->LookUp("Metadata") : nullptr;
  if (!value || !value->IsStream()) return nullptr;
  auto* stream = static_cast<TgtPDStream*>(value);
  // Every decoded byte: /Length counts the encoded ones, which would cut a
  // compressed packet short.
  std::string bytes;
  stream->Reset();
  uint8_t buffer[4096];
  for (uint32_t got; (got = stream->Read(buffer, sizeof buffer)) > 0;)
    bytes.append(reinterpret_cast<const char*>(buffer), got);
  return std::make_unique<rtl::MemoryStream>(std::move(bytes));
}

void TgtPDCatalog::SetXMPMetadata(const std::string& Metadata) {
  TgtPDDictionary* dict = Dictionary();
  if (!dict) return;
  TgtPDBaseDoc* base = dict->GetParentDoc();
  auto streamDict = std::make_unique<TgtPDDictionary>(base);
  streamDict->Add("Type", std::make_unique<TgtPDName>("Metadata"));
  streamDict->Add("Subtype", std::make_unique<TgtPDName>("XML"));
  streamDict->Add("Length", std::make_unique<TgtPDInteger>(static_cast<int64_t>(Metadata.size())));
  TgtStreamRef data(new TgtMemoryStream(new rtl::MemoryStream(Metadata), true));
  auto stream = std::make_unique<TgtPDStream>(std::move(data), std::move(streamDict), NextObjectNumber(*Doc()), 0);
  stream->SetIsChanged(true);
  const int32_t num = stream->GetObjNumber();
  Doc()->BaseDoc()->AddToCollection(std::move(stream));
  dict->SetKeyValue("Metadata", std::make_unique<TgtPDIndirectRef>(num, 0));
}

TgtPDViewerPref* TgtPDCatalog::ViewerPref() {
  if (!FViewerPref) {
    TgtPDDictionary* dict = Dictionary();
    TgtPDBaseObject* prefs = dict ? dict->LookUp("ViewerPreferences") : nullptr;
    if (dict && !prefs) {
      dict->Add("ViewerPreferences", std::make_unique<TgtPDDictionary>(dict->GetParentDoc()));
      prefs = dict->LookUp("ViewerPreferences");
    }
    FViewerPref = std::make_unique<TgtPDViewerPref>(Doc(), this, prefs);
  }
  return FViewerPref.get();
}

void TgtPDCatalog::RemovePerms() {
  TgtPDDictionary* dict = Dictionary();
  if (dict && dict->LookupRefObj("Perms")) dict->Remove("Perms");
}

void TgtPDCatalog::RemoveXFA() {
  TgtPDDictionary* dict = Dictionary();
  TgtPDBaseObject* form = dict ? dict->LookUp("AcroForm") : nullptr;
  if (form && form->IsDict() && static_cast<TgtPDDictionary*>(form)->LookupRefObj("XFA"))
    static_cast<TgtPDDictionary*>(form)->Remove("XFA");
}

void TgtPDCatalog::Update() {
  if (FPageTree) {
    FPageTree->Update();
    const int64_t count = FPageTree->Count();
    for (int64_t i = 1; i <= count; ++i)
      if (TgtPDPage* page = FPageTree->GetPage(i)) page->Update();
  }
  if (FViewerPref) FViewerPref->Update();
  if (FPDXFADocView) FPDXFADocView->Update();
}

}  // namespace pdf
