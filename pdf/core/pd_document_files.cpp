// The document's embedded files (the /EmbeddedFiles name tree) and file
// attachment annotations, saved to a folder or a stream. Names come from the
// file, so only their last path component is ever joined to the folder.
#include <set>
#include <string>
#include <vector>

#include "pdf/core/catalog.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/annot.h"
#include "pdf/interactive/annot_kinds.h"
#include "pdf/interactive/file_spec.h"
#include "pdf/pages/page.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

// Name-tree levels; real trees are a few deep.
constexpr int kMaxTreeDepth = 64;

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
TgtPDArray* AsArray(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }

struct EmbeddedFile {
  const TgtPDBaseObject* Key;
  TgtPDDictionary* FileSpec;
};

// A file specification that carries a stream under /EF /F.
bool HasEmbeddedStream(const TgtPDDictionary& ASpec) {
  TgtPDDictionary* ef = AsDict(ASpec.LookUp("EF"));
  const TgtPDBaseObject* f = ef ? ef->LookUp("F") : nullptr;
  return f && f->IsStream();
}

void TakeNames(const TgtPDArray& ANames, std::vector<EmbeddedFile>& AOut) {
  for (int32_t i = 0; i + 1 < ANames.GetLength(); i += 2) {
    TgtPDDictionary* fileSpec = AsDict(ANames.Get(i + 1));
    if (fileSpec && HasEmbeddedStream(*fileSpec)) AOut.push_back({ANames.Get(i), fileSpec});
  }
}

// A node with /Names is a leaf: its /Kids are not looked at. Each node is
// visited once, so a tree whose kids loop ends.
void WalkTree(TgtPDBaseObject* ANode, std::vector<EmbeddedFile>& AOut, std::set<const TgtPDBaseObject*>& ASeen,
              int ADepth) {
  TgtPDDictionary* node = AsDict(ANode);
  if (!node || ADepth > kMaxTreeDepth || !ASeen.insert(node).second) return;
  if (TgtPDArray* names = AsArray(node->LookUp("Names"))) return TakeNames(*names, AOut);
  if (TgtPDArray* kids = AsArray(node->LookUp("Kids")))
    for (int32_t i = 0; i < kids->GetLength(); ++i) WalkTree(kids->Get(i), AOut, ASeen, ADepth + 1);
}

TgtPDDictionary* EmbeddedFilesRoot(TgtPDCatalog* ACatalog) {
  TgtPDDictionary* catalog = ACatalog ? ACatalog->Dictionary() : nullptr;
  TgtPDDictionary* names = catalog ? AsDict(catalog->LookUp("Names")) : nullptr;
  return names ? AsDict(names->LookUp("EmbeddedFiles")) : nullptr;
}

std::vector<EmbeddedFile> WholeTree(TgtPDCatalog* ACatalog) {
  std::vector<EmbeddedFile> files;
  std::set<const TgtPDBaseObject*> seen;
  WalkTree(EmbeddedFilesRoot(ACatalog), files, seen, 0);
  return files;
}

std::u16string KeyText(const TgtPDBaseObject* AKey) {
  return AKey && AKey->IsString() ? interactive::FileNameText(*static_cast<const TgtPDString*>(AKey)) : u"";
}

bool NameTaken(const std::u16string& APath) { return rtl::FileExists(APath) || rtl::DirectoryExists(APath); }

void WriteFile(const std::u16string& APath, const std::string& ABytes) {
  rtl::FileStream out(APath, rtl::fmCreate);
  out.WriteBytes(ABytes);
}

std::string Decoded(TgtPDFileSpec& ASpec) {
  rtl::MemoryStream* data = ASpec.EmbeddedFileStream();
  if (!data) return {};
  data->SetPosition(0);
  return data->ReadAll();
}

// The FileAttachment annotations of the page, in /Annots order. Widgets and
// other kinds are skipped before the factory sees them, so no form field is
// made on the way.
std::vector<TgtPDAnnotRef> FileAttachments(TgtPDDocument& ADoc, TgtPDPage& APage) {
  std::vector<TgtPDAnnotRef> out;
  TgtPDDictionary* page = AsDict(APage.BaseObject());
  TgtPDArray* annots = page ? AsArray(page->LookUp("Annots")) : nullptr;
  if (!annots) return out;
  for (int32_t i = 0; i < annots->GetLength(); ++i) {
    TgtPDBaseObject* annot = annots->Get(i);
    TgtPDDictionary* dict = AsDict(annot);
    const TgtPDBaseObject* subtype = dict ? dict->LookUp("Subtype") : nullptr;
    if (!subtype || !subtype->IsName(AnnotTypeName(annotFileAttachment))) continue;
    if (TgtPDAnnotRef ref = TgtPDAnnot::MakeAnnot(&ADoc, &APage, annot)) out.push_back(std::move(ref));
  }
  return out;
}

}  // namespace

std::u16string LastComponent(const std::u16string& AName) {
  const std::u16string name = AName.substr(0, AName.find(u'\0'));
  const size_t slash = name.find_last_of(u"/\\");
  std::u16string last = slash == std::u16string::npos ? name : name.substr(slash + 1);
  return last == u"." || last == u".." ? std::u16string() : last;
}

void TgtPDDocument::SaveEmbeddedFiles(const std::u16string& ADirectory) {
  const std::u16string folder = rtl::IncludeTrailingPathDelimiter(ADirectory);
  int counter = 0, copies = 1;
  for (const EmbeddedFile& file : WholeTree(FCatalog.get())) {
    TgtPDFileSpec fileSpec(file.FileSpec);
    std::u16string name = fileSpec.FileName();
    if (name.empty()) name = KeyText(file.Key);
    name = LastComponent(name);
    if (name.empty()) name = rtl::FromUtf8(std::to_string(++counter));
    std::u16string path = folder + name;
    if (NameTaken(path)) {
      // Never over a file that is already there, also one of an earlier
      // copy name.
      const std::u16string stem = folder + rtl::ChangeFileExt(name, u""), ext = rtl::ExtractFileExt(name);
      do path = stem + u"_Copy" + rtl::FromUtf8(std::to_string(copies++)) + ext;
      while (NameTaken(path));
    }
    WriteFile(path, Decoded(fileSpec));
  }
}

void TgtPDDocument::SaveEmbeddedFiles(rtl::Stream* AStream) {
  TgtPDDictionary* root = EmbeddedFilesRoot(FCatalog.get());
  TgtPDArray* names = root ? AsArray(root->LookUp("Names")) : nullptr;
  if (!AStream || !names) return;
  std::vector<EmbeddedFile> files;
  TakeNames(*names, files);
  for (const EmbeddedFile& file : files) {
    TgtPDFileSpec fileSpec(file.FileSpec);
    AStream->WriteBytes(Decoded(fileSpec));
  }
}

std::vector<TgtPDEmbeddedFileName> TgtPDDocument::GetEmbeddedFileNames() {
  std::vector<TgtPDEmbeddedFileName> out;
  int counter = 0;
  for (const EmbeddedFile& file : WholeTree(FCatalog.get())) {
    auto fileSpec = std::make_unique<TgtPDFileSpec>(file.FileSpec);
    std::u16string name = file.Key && file.Key->IsString() ? fileSpec->FileName()
                                                            : rtl::FromUtf8(std::to_string(++counter));
    out.push_back({std::move(name), std::move(fileSpec)});
  }
  return out;
}

void TgtPDDocument::SaveAttachments(const std::u16string& ADirectory) {
  const std::u16string folder = rtl::IncludeTrailingPathDelimiter(ADirectory);
  int counter = 0;
  for (int64_t i = 1, n = PageCount(); i <= n; ++i) {
    TgtPDPage* page = GetPage(i);
    if (!page) continue;
    for (const TgtPDAnnotRef& ref : FileAttachments(*this, *page)) {
      auto* attachment = dynamic_cast<TgtPDFileAttachmentAnnot*>(ref.get());
      if (!attachment) continue;
      std::u16string name = attachment->FileName();
      // Without data there is nothing to save, and an empty file would
      // replace one of that name.
      TgtPDFileSpec* fileSpec = attachment->FileSpec();
      if (!fileSpec || !fileSpec->EmbeddedFileStream()) continue;
      for (size_t at; (at = name.find(u"#5C")) != std::u16string::npos;) name.replace(at, 3, u"\\");
      name = LastComponent(name);
      if (name.empty()) name = rtl::FromUtf8(std::to_string(++counter));
      rtl::FileStream out(folder + name, rtl::fmCreate);
      attachment->SaveToStream(&out);
    }
  }
}

void TgtPDDocument::SaveAttachments(rtl::Stream* AStream, int64_t PageIndex, int32_t AttachmentIndex) {
  TgtPDPage* page = AStream && PageIndex >= 1 && PageIndex <= PageCount() ? GetPage(PageIndex) : nullptr;
  if (!page || AttachmentIndex < 0) return;
  std::vector<TgtPDAnnotRef> attachments = FileAttachments(*this, *page);
  if (static_cast<size_t>(AttachmentIndex) >= attachments.size()) return;
  if (auto* attachment = dynamic_cast<TgtPDFileAttachmentAnnot*>(attachments[AttachmentIndex].get()))
    attachment->SaveToStream(AStream);
}

}  // namespace pdf
