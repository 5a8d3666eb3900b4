#include "docs/framework/registry.h"

#include <cstring>

#include "docs/framework/image_documents.h"
#include "docs/framework/text_document.h"
#include "docs/framework/vcl_canvas.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"

namespace framework {

namespace {

std::u16string LoweredExtension(const std::u16string& path) { return rtl::Lower(rtl::ExtractFileExt(path)); }

bool Starts(const uint8_t* bytes, std::initializer_list<uint8_t> magic) {
  return std::memcmp(bytes, std::data(magic), magic.size()) == 0;
}

}  // namespace

void TgtXDOCFramework::RegisterDocument(const TgtDocumentClass* ADocumentClass, const std::u16string& Extention,
                                        const std::u16string& Description) {
  DocumentClassList[rtl::Lower(Extention)] = ADocumentClass;
  const TgtEngineCapabilities caps = ADocumentClass->GetEngineCapabilities();
  const std::u16string entry = Description + u"|*" + Extention + u"|";
  const std::u16string pattern = u"*" + Extention + u";";
  if (InSet(caps, ecOpen)) {
    FOpenDialogFilter += entry;
    FOpenAllExt += pattern;
  }
  if (InSet(caps, ecSave)) {
    FSaveDialogFilter += entry;
    FSaveAllExt += pattern;
  }
}

const TgtDocumentClass* TgtXDOCFramework::LookupDocument(const std::u16string& FilePath) const {
  auto it = DocumentClassList.find(LoweredExtension(FilePath));
  return it == DocumentClassList.end() ? nullptr : it->second;
}

const TgtDocumentClass* TgtXDOCFramework::LookupDocument(rtl::Stream* Stream) const {
  const std::u16string format = PredictFormat(Stream);
  if (format.empty()) return nullptr;
  auto it = DocumentClassList.find(format);
  return it == DocumentClassList.end() ? nullptr : it->second;
}

std::u16string TgtXDOCFramework::PredictFormat(rtl::Stream* Stream) {
  if (!Stream || Stream->Size() <= 0) return {};
  uint8_t b[12] = {};
  Stream->Seek(0, rtl::SeekOrigin::Beginning);
  Stream->Read(b, sizeof b);

  if (Starts(b, {0xFF, 0xD8})) {
    // A JPEG start decides alone: a third byte other than FF means no format.
    uint8_t third = 0;
    Stream->Seek(2, rtl::SeekOrigin::Beginning);
    Stream->Read(&third, 1);
    return third == 0xFF ? u".jpg" : u"";
  }
  if (Starts(b, {'B', 'M'})) return u".bmp";
  if (Starts(b, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})) return u".doc";
  if (Starts(b, {'%', 'P', 'D', 'F'})) return u".pdf";
  if (Starts(b, {'{', '\\', 'r', 't', 'f', '1'})) return u".rtf";
  // Word processors write their first entry with version 20 and flags 6.
  if (Starts(b, {'P', 'K', 3, 4, 0x14, 0, 6, 0})) return u".docx";
  if (Starts(b, {'P', 'K', 3, 4})) return u".zip";
  if (Starts(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return u".png";
  // Little-endian TIFF only.
  if (Starts(b, {'I', ' ', '1', 0}) || Starts(b, {'I', 'I', 0x2A, 0})) return u".tiff";
  if (Starts(b, {1, 0, 0, 0})) return u".emf";
  if (Starts(b, {0xD7, 0xCD, 0xC6, 0x9A})) return u".wmf";
  if (Starts(b, {0, 0, 1, 0})) return u".ico";
  if (Starts(b, {0, 0, 2, 0})) return u".cur";
  if (Starts(b, {0, 0, 0, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A})) return u".jpx";
  return {};
}

std::u16string TgtXDOCFramework::GetOpenDialogFilterString() const {
  return u"All Supported Documents |" + FOpenAllExt + u"|" + FOpenDialogFilter;
}

std::u16string TgtXDOCFramework::GetSaveDialogFilterString() const {
  return u"All Supported Documents |" + FSaveAllExt + u"|" + FSaveDialogFilter;
}

void TgtXDOCFramework::RegisterViewer(const std::u16string& Extention, const TgtViewerSideClass* ViewerClass) {
  if (!ViewerControllerList.emplace(Extention, ViewerClass).second)
    throw rtl::ListError(std::u16string(u"Duplicates not allowed"));
}

const TgtViewerSideClass* TgtXDOCFramework::ViewerFor(const std::u16string& extension) const {
  if (auto it = ViewerControllerList.find(extension); it != ViewerControllerList.end()) return it->second;
  if (!DocumentClassList.contains(extension)) return nullptr;
  auto any = ViewerControllerList.find(u"*");
  return any == ViewerControllerList.end() ? nullptr : any->second;
}

const TgtViewerSideClass* TgtXDOCFramework::LookupViewerController(const std::u16string& FilePath) const {
  return ViewerFor(LoweredExtension(FilePath));
}

const TgtViewerSideClass* TgtXDOCFramework::LookupViewerController(rtl::Stream* Stream) const {
  const std::u16string format = PredictFormat(Stream);
  return format.empty() ? nullptr : ViewerFor(format);
}

void TgtXDOCFramework::RegisterNavPanePage(const TgtDocumentClass* ADocumentClass,
                                           const TgtViewerSideClass* PageClass) {
  NavigationPanePageList[std::type_index(ADocumentClass->Type)].push_back(PageClass);
}

void TgtXDOCFramework::RegisterViewerPlugin(const TgtDocumentClass* ADocumentClass,
                                            const TgtViewerSideClass* PluginClass) {
  ViewerPluginList[std::type_index(ADocumentClass->Type)].push_back(PluginClass);
}

std::vector<const TgtViewerSideClass*> TgtXDOCFramework::ForDocument(const ClassArrays& arrays,
                                                                     const TgtBaseDocument& doc) {
  std::vector<const TgtViewerSideClass*> result;
  if (auto it = arrays.find(std::type_index(typeid(doc))); it != arrays.end()) result = it->second;
  if (std::type_index(typeid(doc)) != std::type_index(typeid(TgtBaseDocument))) {
    if (auto it = arrays.find(std::type_index(typeid(TgtBaseDocument))); it != arrays.end())
      result.insert(result.end(), it->second.begin(), it->second.end());
  }
  return result;
}

std::vector<const TgtViewerSideClass*> TgtXDOCFramework::LookpViewerPlugins(const TgtBaseDocument& ADocument) const {
  return ForDocument(ViewerPluginList, ADocument);
}

std::vector<const TgtViewerSideClass*> TgtXDOCFramework::LookupNavPanepage(const TgtBaseDocument& ADocument) const {
  return ForDocument(NavigationPanePageList, ADocument);
}

TgtXDOCFramework& XDOCFramework() {
  static TgtXDOCFramework registry;
  return registry;
}

void RegisterFrameworkClasses(TgtXDOCFramework& registry) {
  RegisterFrameworkLeadingClasses(registry);
  RegisterImageDocuments(registry);
}

void RegisterFrameworkLeadingClasses(TgtXDOCFramework& registry) {
  RegisterCanvasClass(&MakeVCLCanvas);
  RegisterTextDocument(registry);
}

std::unique_ptr<TgtBaseDocument> TgtDocumentManager::LoadDocument(const std::u16string& FileName) {
  const TgtDocumentClass* cls = XDOCFramework().LookupDocument(FileName);
  if (!cls) return nullptr;
  std::unique_ptr<TgtBaseDocument> document = cls->Create();
  if (document) document->LoadFromFile(FileName, u"");
  return document;
}

std::unique_ptr<TgtBaseDocument> TgtDocumentManager::LoadDocument(rtl::Stream& Stream, bool) {
  const TgtDocumentClass* cls = XDOCFramework().LookupDocument(&Stream);
  if (!cls) return nullptr;
  std::unique_ptr<TgtBaseDocument> document = cls->Create();
  if (document) document->LoadFromStream(Stream, u"");
  return document;
}

}  // namespace framework
