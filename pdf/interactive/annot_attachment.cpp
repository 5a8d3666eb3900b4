// File-attachment annotations: icon, colour, texts, the /FS file
// specification and its embedded bytes.
#include <array>
#include <memory>

#include "pdf/interactive/annot_entries.h"
#include "pdf/interactive/annot_kinds.h"
#include "pdf/interactive/file_spec.h"
#include "pdf/interactive/text_strings.h"

namespace pdf {

using namespace interactive;

namespace {

constexpr std::array<const char*, 4> kIconNames = {"Graph", "Paperclip", "PushPin", "Tag"};

}  // namespace

const char* AttachmentIconName(TgtFileAttachmentIcon Value) { return kIconNames[Value]; }

TgtPDFileAttachmentAnnot::TgtPDFileAttachmentAnnot()
    : FFileAttachmentIcon(faPushPin), FFileSpec(std::make_unique<TgtPDFileSpec>()) {
  FAnnotType = annotFileAttachment;
  FIconColor.ColorSpace = DeviceRGB;
  FIconColor.Value[0] = 1.0;
}

TgtPDFileAttachmentAnnot::TgtPDFileAttachmentAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                                   TgtPDBaseObject* ABaseObject)
    : TgtPDAnnot(RefsOnly{}, AParentDoc, AParentElement, ABaseObject) {
  FAnnotType = annotFileAttachment;
}

TgtPDFileAttachmentAnnot::~TgtPDFileAttachmentAnnot() = default;

TgtFileAttachmentIcon TgtPDFileAttachmentAnnot::AttachmentIcon() {
  if (TgtPDBaseObject* n = Entry("Name"); n && n->IsName()) {
    for (size_t i = 0; i < kIconNames.size(); ++i)
      if (n->IsName(kIconNames[i])) FFileAttachmentIcon = static_cast<TgtFileAttachmentIcon>(i);
  }
  return FFileAttachmentIcon;
}

void TgtPDFileAttachmentAnnot::SetAttachmentIcon(TgtFileAttachmentIcon Value) {
  if (TgtPDDictionary* d = Dict()) WriteName(*d, "Name", kIconNames[Value]);
  FFileAttachmentIcon = Value;
}

TgtPDColorValue TgtPDFileAttachmentAnnot::IconColor() {
  ReadColor(Entry("C"), FIconColor, false);
  return FIconColor;
}

void TgtPDFileAttachmentAnnot::SetIconColor(const TgtPDColorValue& Value) {
  if (TgtPDDictionary* d = Dict()) WriteColor(*d, AnnotBaseDoc(*this), "C", Value);
  FIconColor = Value;
}

std::u16string TgtPDFileAttachmentAnnot::Author() { return ReadText("T", FAuthor); }
// An existing hex /T takes the text as FEFF and UTF-16BE, a literal one its
// bytes, so that the string stays well formed.
void TgtPDFileAttachmentAnnot::SetAuthor(const std::u16string& Value) { WriteText("T", FAuthor, Value, true); }
std::u16string TgtPDFileAttachmentAnnot::Subject() { return ReadText("Subj", FSubject); }
void TgtPDFileAttachmentAnnot::SetSubject(const std::u16string& Value) { WriteText("Subj", FSubject, Value, true); }

TgtPDFileSpec* TgtPDFileAttachmentAnnot::MakeFileSpec() {
  if (FFileSpec) return FFileSpec.get();
  TgtPDBaseObject* fs = Entry("FS");
  if (fs && fs->IsString()) {
    FFileSpec = std::make_unique<TgtPDFileSpec>();
    FFileSpec->SetFileName(FileNameText(*static_cast<TgtPDString*>(fs)));
  } else if (fs && fs->IsDict()) {
    FFileSpec = std::make_unique<TgtPDFileSpec>(fs);
  }
  return FFileSpec.get();
}

std::u16string TgtPDFileAttachmentAnnot::FileName() {
  TgtPDFileSpec* spec = MakeFileSpec();
  return spec ? spec->FileName() : std::u16string();
}

void TgtPDFileAttachmentAnnot::SetFileName(const std::u16string& Value) {
  if (!MakeFileSpec()) FFileSpec = std::make_unique<TgtPDFileSpec>();
  FFileSpec->SetFileName(Value);
}

void TgtPDFileAttachmentAnnot::SaveToStream(rtl::Stream* AStream) {
  TgtPDFileSpec* spec = MakeFileSpec();
  rtl::MemoryStream* data = spec ? spec->EmbeddedFileStream() : nullptr;
  if (!AStream || !data) return;
  data->SetPosition(0);
  const std::string bytes = data->ReadAll();
  AStream->SetPosition(0);
  AStream->WriteBytes(bytes);
}

}  // namespace pdf
