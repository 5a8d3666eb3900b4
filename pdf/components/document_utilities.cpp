// The component's document actions, blank pages, stitching, attachments,
// font list, FDF export and named destinations: each a thin step over the
// core document.
#include <string>

#include "pdf/components/blank_template.h"
#include "pdf/components/ex_document.h"
#include "pdf/components/outline.h"
#include "pdf/core/catalog.h"
#include "pdf/interactive/annot_kinds.h"
#include "pdf/interactive/file_spec.h"
#include "pdf/pages/page.h"
#include "pdf/pages/rect.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

// Font and destination names are bytes: each byte becomes one character,
// so no name is lost to a decoding error.
std::u16string Widened(const std::string& Bytes) {
  std::u16string out;
  out.reserve(Bytes.size());
  for (unsigned char c : Bytes) out.push_back(c);
  return out;
}

}  // namespace

// ---- construction ---------------------------------------------------------------

TgtExPDFDocument::TgtExPDFDocument(rtl::Component* AOwner) : TgtCustomPDFDocument(AOwner) {}

TgtExPDFDocument::~TgtExPDFDocument() = default;

// ---- font views -------------------------------------------------------------------

std::u16string TgtPDFFontObject::FontName() const { return Widened(FFont->Name()); }
std::u16string TgtPDFFontObject::BaseFont() const { return Widened(FFont->BaseFont()); }
std::u16string TgtPDFFontObject::EncodingName() const { return Widened(FFont->EncodingName()); }

TgtPDFFontEmbeddingType TgtPDFFontObject::EmbeddingType() const {
  const uint8_t kind = FFont->EmbeddingType();
  return kind <= etSubset ? static_cast<TgtPDFFontEmbeddingType>(kind) : etNone;
}

std::u16string TgtPDFFontObject::FontType() const {
  static constexpr const char* kNames[] = {"UnknowType", "Type1",     "Type1C",    "Type1COT",
                                           "Type3",      "TrueType",  "TrueTypeOT", "CIDType0",
                                           "CIDType0C",  "CIDType0COT", "CIDType2", "CIDType2OT"};
  const size_t kind = FFont->FontType();
  return rtl::AsciiToU16(kind < std::size(kNames) ? kNames[kind] : kNames[0]);
}

// ---- actions ----------------------------------------------------------------------

void TgtExPDFDocument::AddDocumentLevelAction(const TgtPDFDocumentLevelAction& AAction) {
  if (!FPDDoc || !IsLoaded()) return;
  auto add = [&](TgtPDFAction& Action, TgtDocActionTrigger Trigger) {
    if (!Action.PDAction()) return;
    // Go-to destinations come in the component's unit; the converted copy
    // leaves the caller's action as it was.
    std::unique_ptr<TgtPDAction> converted = ConvertActionUnits(*this, Action);
    FPDDoc->AddAction(converted ? *converted : *Action.PDAction(), Trigger);
  };
  if (AAction.OpenAction) add(*AAction.OpenAction, atBeforeDocOpen);
  if (AAction.AdditionalAction)
    add(*AAction.AdditionalAction, static_cast<TgtDocActionTrigger>(AAction.TriggerType));
}

void TgtExPDFDocument::AddPageLevelAction(const TgtPDFPageLevelAction& AAction, int32_t APageNo) {
  if (!FPDDoc || !IsLoaded() || !AAction.AdditionalAction || !AAction.AdditionalAction->PDAction()) return;
  if (APageNo < 1 || APageNo > PageCount()) return;
  if (TgtPDPage* page = FPDDoc->GetPage(APageNo))
    page->AddAction(*AAction.AdditionalAction->PDAction(), AAction.TriggerType);
}

void TgtExPDFDocument::RemoveExistingDocActions(TgtDocActionTriggers ATriggerType) {
  if (!FPDDoc || !IsLoaded() || ATriggerType == aatBeforeDocOpen) return;
  FPDDoc->RemoveAction(static_cast<TgtDocActionTrigger>(ATriggerType));
}

void TgtExPDFDocument::RemoveExistingPageActions(int32_t APageNo, TgtPageActionTriggers ATriggerType) {
  if (!FPDDoc || !IsLoaded() || APageNo < 1 || APageNo > PageCount()) return;
  if (TgtPDPage* page = FPDDoc->GetPage(APageNo)) page->RemoveAction(ATriggerType);
}

// ---- pages --------------------------------------------------------------------------

void TgtExPDFDocument::InsertBlankPageAt(int32_t APageNumber, double PageWidth, double PageHeight) {
  if (!IsLoaded()) StartEmpty();
  if (!FPDDoc || APageNumber < 1 || APageNumber > PageCount() + 1) return;
  const TgtPDRect box(0, 0, ToPoints(MeasurementUnit(), PageWidth), ToPoints(MeasurementUnit(), PageHeight));
  FPDDoc->CreatePage(APageNumber, box);
}

void TgtExPDFDocument::Stitch(int32_t AStitchToPageNo, int32_t AStitchFromPageNo) {
  if (FPDDoc && IsLoaded()) FPDDoc->Stitch(AStitchToPageNo, AStitchFromPageNo);
}

void TgtExPDFDocument::StitchSideBySide(int32_t AStitchToPageNo, int32_t AStitchFromPageNo) {
  if (FPDDoc && IsLoaded()) FPDDoc->StitchPagesSideBySide(AStitchToPageNo, AStitchFromPageNo);
}

// ---- embedded files and attachments -------------------------------------------------

std::unique_ptr<rtl::StringList> TgtExPDFDocument::GetEmbeddedFileNames() {
  if (!FPDDoc || !IsLoaded()) return nullptr;
  auto names = std::make_unique<rtl::StringList>();
  for (const TgtPDEmbeddedFileName& file : FPDDoc->GetEmbeddedFileNames()) names->Add(file.Name);
  return names;
}

void TgtExPDFDocument::SaveFileAttachmentTo(rtl::Stream& AStream) {
  if (!FPDDoc || !IsLoaded()) return;
  FPDDoc->SaveEmbeddedFiles(&AStream);
  for (int32_t p = 1, n = PageCount(); p <= n; ++p) {
    TgtPDPage* page = FPDDoc->GetPage(p);
    if (!page) continue;
    for (int32_t i = 0, count = page->AttachmentCount(); i < count; ++i) {
      TgtPDFileAttachmentAnnot* attachment = page->GetAttachment(i);
      if (!attachment) continue;
      if (OnAttachmentNameChange) {
        std::u16string unused;
        OnAttachmentNameChange(this, attachment->FileName(), unused);
      }
      // The attachment writes at position 0 of what it is given: a
      // stream of its own, appended after what is there already.
      rtl::MemoryStream bytes;
      attachment->SaveToStream(&bytes);
      bytes.SetPosition(0);
      AStream.WriteBytes(bytes.ReadAll());
    }
  }
}

void TgtExPDFDocument::SaveFileAttachmentTo(const std::u16string& APathName) {
  if (!FPDDoc || !IsLoaded()) return;
  FPDDoc->SaveEmbeddedFiles(APathName);
  const std::u16string folder = rtl::IncludeTrailingPathDelimiter(APathName);
  int32_t copies = 1, unnamed = 0;
  for (int32_t p = 1, n = PageCount(); p <= n; ++p) {
    TgtPDPage* page = FPDDoc->GetPage(p);
    if (!page) continue;
    for (int32_t i = 0, count = page->AttachmentCount(); i < count; ++i) {
      TgtPDFileAttachmentAnnot* attachment = page->GetAttachment(i);
      if (!attachment) continue;
      std::u16string name;
      if (OnAttachmentNameChange) OnAttachmentNameChange(this, attachment->FileName(), name);
      if (name.empty()) name = attachment->FileName();
      // A name from the file (or the handler) never leads out of the folder.
      name = LastComponent(name);
      if (name.empty()) name = rtl::FromUtf8(std::to_string(++unnamed));
      std::u16string path = folder + name;
      // Never over a file already there: the embedded files saved just
      // before count their copies on their own, so "_Copy1" may be taken.
      auto taken = [](const std::u16string& p) { return rtl::FileExists(p) || rtl::DirectoryExists(p); };
      if (taken(path)) {
        do path = folder + rtl::ChangeFileExt(name, u"") + u"_Copy" + rtl::FromUtf8(std::to_string(copies++)) +
                  rtl::ExtractFileExt(name);
        while (taken(path));
      }
      rtl::FileStream out(path, rtl::fmCreate);
      attachment->SaveToStream(&out);
    }
  }
}

// ---- fonts, FDF, destinations -------------------------------------------------------

TgtPDFFontList* TgtExPDFDocument::MakeFontList(int32_t APageNo) {
  if (!FPDDoc || !IsLoaded()) return nullptr;
  // The views point into the page resources of the document they came
  // from: a list from a closed document goes.
  if (FFontList && FFontListGeneration == FDocumentGeneration) return FFontList.get();
  auto list = std::make_unique<TgtPDFFontList>();
  if (APageNo == 0) {
    for (TgtPDFont* font : FPDDoc->GetFontList()) list->push_back(std::make_unique<TgtPDFFontObject>(font));
  } else if (APageNo >= 1 && APageNo <= PageCount()) {
    if (auto* fonts = FPDDoc->GetFontList(APageNo))
      for (const auto& font : *fonts) list->push_back(std::make_unique<TgtPDFFontObject>(font.get()));
  }
  FFontList = std::move(list);
  FFontListGeneration = FDocumentGeneration;
  return FFontList.get();
}

TgtPDFFontList* TgtExPDFDocument::GetFontList() { return MakeFontList(0); }

TgtPDFFontList* TgtExPDFDocument::GetFontList(int32_t APageNo) { return MakeFontList(APageNo); }

void TgtExPDFDocument::EmbedUsedTrueTypeFonts() {
  if (FPDDoc && IsLoaded()) FPDDoc->EmbedUsedTrueTypeFonts();
}

void TgtExPDFDocument::EmbedUsedTrueTypeFonts(const std::u16string& AFontName, graphics::FontStyles AFontStyles) {
  if (FPDDoc && IsLoaded()) FPDDoc->EmbedUsedTrueTypeFonts(rtl::ToUtf8(AFontName), AFontStyles, etFull);
}

void TgtExPDFDocument::ExportFDFDataTo(const std::u16string& AFileName) {
  if (FPDDoc && IsLoaded()) FPDDoc->ExportToFDF(rtl::ToUtf8(AFileName));
}

std::unique_ptr<rtl::StringList> TgtExPDFDocument::GetNamedDestinations() {
  auto names = std::make_unique<rtl::StringList>();
  TgtPDCatalog* catalog = FPDDoc && IsLoaded() ? FPDDoc->Catalog() : nullptr;
  if (catalog)
    for (const auto& [name, dest] : catalog->NamedDestinations()) names->Add(Widened(name));
  return names;
}

}  // namespace pdf
