#include "pdfwriter/pdf_engine.h"

#include "docengine/settings.h"
#include "docengine/utils.h"
#include "pdfwriter/common/compress.h"
#include "pdfwriter/common/image_xobject.h"
#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/operators.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/common/texts.h"
#include "pdfwriter/image_settings.h"
#include "pdfwriter/pdf_fonts.h"
#include "pdfwriter/pdf_images.h"
#include "pdfwriter/settings.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace pdfwriter {

using docengine::TgtOutputImageFormat;

namespace {

TgtCustomPDFEngine::SetupDialogHook& DialogHook() {
  static TgtCustomPDFEngine::SetupDialogHook hook;
  return hook;
}

std::string Ansi(std::u16string_view text) { return rtl::WideToAnsi(text); }

bool IsBlank(std::u16string_view text) {
  for (char16_t c : text)
    if (c > u' ') return false;
  return true;
}

}  // namespace

void TgtPDFPreferences::Assign(const rtl::Persistent& source) {
  TgtPlainSheetPreferences::Assign(source);
  if (const auto* s = dynamic_cast<const TgtPDFPreferences*>(&source)) {
    FEmbedTrueTypeFonts = s->FEmbedTrueTypeFonts;
    FApplyEmfCharSpacing = s->FApplyEmfCharSpacing;
  }
}

void TgtCustomPDFEngine::SetSetupDialogHook(SetupDialogHook hook) { DialogHook() = std::move(hook); }

TgtCustomPDFEngine::TgtCustomPDFEngine(rtl::Component* owner)
    : TgtCustomPlainSheetEngine(owner),
      FCompression(std::make_unique<TgtCompression>()),
      FViewerPreferences(std::make_unique<TgtViewerPreferences>()),
      FDigitalSignature(std::make_unique<TgtDigitalSignature>()),
      FEncryption(std::make_unique<TgtPDFEncryptionSettings>()),
      FFontEmbedExcludeList(std::make_unique<rtl::StringList>()) {
  // The plain-sheet layer made its own preferences; this engine's carry the
  // font settings as well. Nothing has seen the old object yet.
  auto preferences = std::make_unique<TgtPDFPreferences>();
  preferences->Assign(*FPreferences);
  FPreferences = std::move(preferences);
  SetCapabilities({docengine::ckText, docengine::ckImage, docengine::ckShape, docengine::ckImageStretch,
                   docengine::ckImageFrame, docengine::ckInputRes, docengine::ckImageReusable});
  SetFileExtension(u"pdf");
  SetFileDescription(u"Adobe PDF Files");
  FPixelToPointMultiplier = 72.0 / ScreenResolution();
}

TgtCustomPDFEngine::~TgtCustomPDFEngine() = default;

double TgtCustomPDFEngine::ScreenResolution() const { return docengine::ScreenDpi(); }

void TgtCustomPDFEngine::SetCompression(std::unique_ptr<TgtCompression> value) {
  if (value) FCompression = std::move(value);
}
void TgtCustomPDFEngine::SetViewerPreferences(std::unique_ptr<TgtViewerPreferences> value) {
  if (value) FViewerPreferences = std::move(value);
}
void TgtCustomPDFEngine::SetDigitalSignature(std::unique_ptr<TgtDigitalSignature> value) {
  if (value) FDigitalSignature = std::move(value);
}
void TgtCustomPDFEngine::SetEncryption(std::unique_ptr<TgtPDFEncryptionSettings> value) {
  if (value) FEncryption = std::move(value);
}

bool TgtCustomPDFEngine::IsImageFormatSupported(TgtOutputImageFormat format, std::u16string& description) {
  switch (format) {
    case docengine::ifBMP:
    case docengine::ifJPEG:
    case docengine::ifCCITT3:
    case docengine::ifCCITT4:
      return true;
    default:
      description = u"The PDF Engine does not support image format";
      return false;
  }
}

int TgtCustomPDFEngine::RunSetupDialog() {
  const SetupDialogHook& hook = DialogHook();
  return hook ? hook(*this) : docengine::TgtBaseDlg::mrOk;
}

// --- lifecycle ---------------------------------------------------------------------------

void TgtCustomPDFEngine::BeginDoc() {
  TgtCustomPlainSheetEngine::BeginDoc();
  ResetAttachmentsAtBeginDoc();
}

void TgtCustomPDFEngine::ClearAttachments() {
  FAttachDocumemetFileList.clear();
  FAttachDocumemetDescriptionList.clear();
  FAttachFiles = false;
}

void TgtCustomPDFEngine::EndDoc() { TgtCustomPlainSheetEngine::EndDoc(); }

void TgtCustomPDFEngine::AbandonDoc() {
  if (!IsDocumentStarted()) return;
  CloseDocument();
  TgtCustomPlainSheetEngine::AbandonDoc();
}

void TgtCustomPDFEngine::OpenOutput() {
  if (FPreferences->OutputToUserStream() && UserStream()) {
    FOutputStream = UserStream();
    return;
  }
  const std::u16string name = FileName() + u"." + FileExtension();
  // Reports the failure itself and abandons the document.
  FOwnedOutput = CreateOutputFile(name);
  FOutputStream = FOwnedOutput.get();
  EngineFileNamesList().Add(name);
}

void TgtCustomPDFEngine::StartDocument() {
  TgtCustomPlainSheetEngine::StartDocument();
  CloseDocument();  // what an earlier document that failed half way left
  OpenOutput();
  FWriter = std::make_unique<ObjectWriter>(*FOutputStream);
  FContentStream = std::make_unique<rtl::MemoryStream>();
  FImageStream = std::make_unique<rtl::MemoryStream>();
  FBGImageObj = -1;
  FCreationTime = CurrentCreationDateText();
  if (FEncryption->Enabled()) {
    const TgtPDFEncryptionSettings& e = *FEncryption;
    FPDFEncrypt = std::make_unique<TgtPDFEncryption>(rtl::WideToAnsi(FileName() + FileExtension()), FCreationTime,
                                                     e.OwnerPassword(), e.UserPassword(), e.Level(),
                                                     e.UserPermissions());
  }
  FWriter->WriteBytes(HeaderText(FVersion, BinaryMarker()));
}

void TgtCustomPDFEngine::CloseDocument() {
  FWriter.reset();
  FContentStream.reset();
  FImageStream.reset();
  FImageXRefList.clear();
  FImageSettings.clear();
  FSourceMaskedImagetobeEncoded.reset();
  FPattern.clear();
  FFontTable.clear();
  FCurrentTextObj = nullptr;
  FPDGStateList.clear();
  FPageList.clear();
  FLastStartedPage = 0;
  FAnnots.clear();
  FSignDoc = false;
  FSignature = nullptr;
  FSigObjNumber = 0;
  FSigPageObjNumber = 0;
  FSigDictObjNumber = 0;
  FTmpSigOffset1 = 0;
  FTmpSigOffset2 = 0;
  FSigHoleDigits = kSignatureHoleDigits;
  FSigDictionaryBlanks = kSignatureDictionaryBlanks;
  FPDFEncrypt.reset();
  FEncryptionObjNo = 0;
  FThumbnailList.clear();
  FThumbnailReuseList.Clear();
  FColourSpaceObject = 0;
  FDetinatonPosition = 0;
  FmetadataObject = 0;
  FOutputStream = nullptr;
  FOwnedOutput.reset();  // closes the file
}

rtl::Stream& TgtCustomPDFEngine::Output() const {
  if (!FOutputStream) throw rtl::StreamError(u"No PDF document is open");
  return *FOutputStream;
}

void TgtCustomPDFEngine::FinishDocument() {
  TgtCustomPlainSheetEngine::FinishDocument();
  if (!FWriter) return;

  FOutlines = 0;
  WriteObject(GetCatalogEntries() + kCRLF, 1, true);
  if (FOutlines > 0) WriteOutlines();

  std::string kids;
  int count = 0;
  for (const auto& page : FPageList) {
    if (!page) continue;
    if (count++ > 0) kids += ' ';
    kids += ObjectReference(page->ObjNo);
  }
  WriteObject("/Type/Pages/Count " + std::to_string(count) + "/Kids [" + kids + "]" + kCRLF, 2, true);

  WriteResources();
  WriteProcSet();
  WritePatterns();
  WriteFonts();
  WriteEncryptDictionary();
  WriteInfo();

  const int64_t xref = FWriter->WriteXRefTable();
  FWriter->WriteTrailer(GetTrailerEntries(), xref);
  // A plain engine asked to sign has no placeholder: nothing to complete.
  if (FDigitalSignature->Enabled() && FTmpSigOffset1 > 0) {
    try {
      CompleteSignature();
    } catch (...) {
      CloseDocument();
      throw;
    }
  }
  CloseDocument();
}

std::string TgtCustomPDFEngine::GetCatalogEntries() {
  const TgtViewerPreferences& v = *FViewerPreferences;
  std::string text = "/Type/Catalog/Pages " + ObjectReference(2);
  if (FAttachFiles) text += " /Names " + ObjectReference(WriteAttachments());
  text += PDFACatalogEntries();
  if (TOCItemList() && !TOCItemList()->empty()) {
    FOutlines = NextObjectNumber();
    text += "/Outlines " + ObjectReference(FOutlines);
  }
  return text + v.GetViewerPreferences(v.PageMode(), v.PageLayout(), v.NonFullScreenPageMode(), v.HideToolBar(),
                                v.HideMenuBar(), v.HideWindowUI(), v.FitWindow(), v.CenterWindow());
}

const TgtPDFEncryption* TgtCustomPDFEngine::ActiveEncryption() const {
  return FEncryption->Enabled() ? FPDFEncrypt.get() : nullptr;
}

void TgtCustomPDFEngine::WriteEncryptDictionary() {
  const TgtPDFEncryption* e = ActiveEncryption();
  if (!e) return;
  FEncryptionObjNo = NextObjectNumber();
  const bool bits40 = e->Level() == elRC4_40Bit;
  std::string body = bits40 ? "/V 1/R 2" : "/V 2/R 3";
  body += "/P " + std::to_string(e->PermissionValue());
  if (!bits40) body += "/Length 128";
  body += "/Filter/Standard/O <" + BytesToHex(e->OwnerKey()) + ">/U <" + BytesToHex(e->UserKey()) + ">" + kCRLF;
  WriteObject(body, FEncryptionObjNo, true);
}

std::string TgtCustomPDFEngine::GetTrailerEntries() {
  std::string entries = "/Root " + ObjectReference(1) + "/Info " + ObjectReference(3) + "/Size " +
                        std::to_string(LastObjectNumber() + 1);
  if (const TgtPDFEncryption* e = ActiveEncryption(); e && FEncryptionObjNo > 0) {
    const std::string id = BytesToHex(e->FileID());
    return entries + "/ID [<" + id + "><" + id + ">]/Encrypt " + ObjectReference(FEncryptionObjNo);
  }
  return entries + UnencryptedIdEntry();
}

std::string TgtCustomPDFEngine::UnencryptedIdEntry() {
  return GetIdASstring(FileName(), rtl::FormatDateTime(u"hh:nn:ss", rtl::Now()));
}

// The identifier of an unencrypted file comes from the same handler, with
// default settings.
std::string TgtCustomPDFEngine::GetIdASstring(std::u16string_view fileName, std::u16string_view currentTime) {
  const TgtPDFEncryptionSettings defaults;
  const TgtPDFEncryption e(rtl::WideToAnsi(fileName), rtl::WideToAnsi(currentTime), defaults.OwnerPassword(),
                           defaults.UserPassword(), defaults.Level(), defaults.UserPermissions());
  const std::string id = BytesToHex(e.FileID());
  return "/ID [<" + id + "><" + id + ">]";
}

void TgtCustomPDFEngine::WriteInfo() {
  std::string body;
  if (!IsPDFAVersion(FVersion)) {
    const std::string date = "<" + BytesToHex(EncryptObjectString(FCreationTime, 3, 0)) + ">";
    body += "/CreationDate " + date + "/ModDate " + date;
    if (!FProducer.empty()) body += "/Producer <" + EncodeTextString(FProducer, 3) + ">";
  }
  const docengine::TgtDocInfo& info = DocInfo();
  const std::pair<const char*, const std::u16string*> entries[] = {
      {"/Author <", &info.Author()},   {"/Keywords <", &info.Keywords()}, {"/Creator <", &info.Creator()},
      {"/Title <", &info.Title()},     {"/Subject <", &info.Subject()}};
  for (const auto& [key, value] : entries)
    if (!IsBlank(*value)) body += key + EncodeTextString(*value, 3) + ">";
  WriteObject(body + kCRLF, 3, true);
}

void TgtCustomPDFEngine::WriteResources() {
  std::string body;
  if (FBGImageObj > 0) FPattern.emplace_back("PI", NextObjectNumber());
  // One /ColorSpace dictionary holds the pattern space and the PDF/A one.
  const int32_t colourSpace = WriteColourSpace();
  const std::string cs0 = colourSpace > 0 ? "/CS0 " + ObjectReference(colourSpace) : std::string();
  if (!FPattern.empty()) {
    body += "/ColorSpace <</CSP [/Pattern /DeviceRGB]" + cs0 + ">>";
    body += kCRLF;
    body += "/Pattern <<";
    for (const auto& [name, number] : FPattern) body += "/" + name + " " + ObjectReference(number);
    body += ">>";
    body += kCRLF;
  }
  if (!FFontTable.empty()) {
    body += "/Font <<";
    for (size_t i = 0; i < FFontTable.size(); ++i)
      body += "/F" + std::to_string(i) + " " + ObjectReference(FFontTable[i]->FontInfo().FfiFontObjRef) + " ";
    body += ">>";
    body += kCRLF;
  }
  body += "/ProcSet " + ObjectReference(4);
  if (!FImageSettings.empty() || FBGImageObj > 0) {
    body += "/XObject <<";
    for (size_t i = 0; i < FImageSettings.size(); ++i)
      for (size_t j = 0; j < FImageSettings[i].size(); ++j)
        body += "/Img" + ImageNameSuffix(static_cast<int>(i), static_cast<int>(j)) + " " +
                ObjectReference(FImageSettings[i][j]->ObjNo);
    if (FBGImageObj > 0) body += " /Img0 " + ObjectReference(FBGImageObj);
    body += " >>";
  }
  body += ExtGStateResourceEntry(FPDGStateList);
  if (!cs0.empty() && FPattern.empty()) body += kCRLF + ("/ColorSpace<<" + cs0 + ">>");
  WriteObject(body + kCRLF, 5, true);
}

void TgtCustomPDFEngine::WriteProcSet() {
  std::string body = "[/PDF";
  if (ItemsToRender().Has(docengine::irText)) body += " /Text";
  if (ItemsToRender().Has(docengine::irImage)) body += " /ImageC";
  WriteObject(body + "]", 4, true);
}

// --- pages ------------------------------------------------------------------------------

std::string TgtCustomPDFEngine::PageBackground(double width, double height) {
  std::string colour;
  if (BackgroundColor() != graphics::clNone) {
    colour = GetCSForFill(Ansi(docengine::ColorToPDFRGB(BackgroundColor()))) + " n " + FormatNumber(0) + " " +
             FormatNumber(0) + " " + FormatNumber(width) + " " + FormatNumber(height) + " re f " + kCRLF;
  }
  return std::string(kCRLF) + "q" + kCRLF + colour + BackgroundPicture(width, height) + kCRLF + "Q ";
}

void TgtCustomPDFEngine::StartPage() {
  TgtCustomPlainSheetEngine::StartPage();
  if (!FWriter) return;
  FIsClipState = false;
  FIsInsertClipState = false;
  FClipDepth.Reset();
  FIsClipPath = false;
  FPathStatus = psNoPath;
  FIsPathClosed = false;
  FFirstPoint = true;
  FPath.clear();
  FImageXRefList.clear();
  FImageStream->Clear();
  FContentStream->Clear();

  const double screen = ScreenResolution();
  // Opened here and deliberately never closed: the page's drawing all sits
  // inside this scale.
  FContentStream->WriteBytes("q " + FormatNumber(screen / InputXRes()) + " 0 0 " +
                             FormatNumber(screen / InputYRes()) + " 0 0 cm" + kCRLF);

  auto info = std::make_unique<TgtPageInfo>();
  info->ObjNo = NextObjectNumber();
  const docengine::TgtPageItem* item = GetPageItem(FCurrentPage - 1);
  if (item) {
    info->Width = item->Settings().NativeWidth() * FPixelToPointMultiplier;
    info->Height = item->Settings().NativeHeight() * FPixelToPointMultiplier;
  }
  const double width = info->Width;
  const double height = info->Height;
  if (FPageList.size() < static_cast<size_t>(FCurrentPage)) FPageList.resize(FCurrentPage);
  FPageList[FCurrentPage - 1] = std::move(info);
  FLastStartedPage = FCurrentPage;

  FContentsObjNo = NextObjectNumber();
  FAnnots.clear();
  FLengthObjNo = NextObjectNumber();
  if (FSignDoc && FCurrentPage == FSigPageNumber) WriteSignatureFieldObjects();

  FContentStream->WriteBytes(PageBackground(width, height));
}

std::string TgtCustomPDFEngine::GetPageEntries() {
  double width = 0;
  double height = 0;
  if (const docengine::TgtPageItem* item = GetPageItem(FCurrentPage - 1)) {
    width = item->Settings().NativeWidth() * FPixelToPointMultiplier;
    height = item->Settings().NativeHeight() * FPixelToPointMultiplier;
  }
  std::string text = "/Type/Page/Parent " + ObjectReference(2) + "/MediaBox [0 0 " + FormatNumber(width) + " " +
                     FormatNumber(height) + "]" + "/Resources " + ObjectReference(5) + "/Contents " +
                     ObjectReference(FContentsObjNo);
  const size_t first = FAnnots.find_first_not_of(' ');
  if (first != std::string::npos)
    text += "/Annots [" + FAnnots.substr(first, FAnnots.find_last_not_of(' ') - first + 1) + "]";
  const TgtPresentationMode& p = FViewerPreferences->PresentationMode();
  text += FViewerPreferences->GetTransitionEffectAndDuration(p.Duration(), p.TransitionEffect());
  return text + ThumbnailEntry();
}

void TgtCustomPDFEngine::FinishPage() {
  if (FWriter && FLastStartedPage > 0 && FPageList[FLastStartedPage - 1]) {
    FinishPageThumbnail();
    WriteObject(GetPageEntries() + kCRLF, FPageList[FLastStartedPage - 1]->ObjNo, true);
    WriteObject("/Length " + ObjectReference(FLengthObjNo) + FlateFilterEntry(true) + kCRLF, FContentsObjNo, false);

    // Clip levels still open would leave the page's graphics state unbalanced.
    FContentStream->WriteBytes(CloseOpenClipLevels());
    rtl::MemoryStream compressed(DeflateStreamData(FContentStream->Bytes()));
    const int64_t length = compressed.Size();
    EncryptObjectStream(compressed, length, 0, FContentsObjNo);
    FWriter->WriteStreamData(compressed.Bytes());
    WriteObject(std::to_string(compressed.Size()), FLengthObjNo, true);

    const int64_t base = Output().Size();
    for (const auto& [offset, number] : FImageXRefList) RegisterObjectOffset(base + offset, number);
    if (FImageStream->Size() > 0) FWriter->WriteBytes(FImageStream->Bytes());
    FImageXRefList.clear();
    FImageStream->Clear();
  }
  TgtCustomPlainSheetEngine::FinishPage();
}

// --- stream compression -------------------------------------------------------------------

std::optional<int> TgtCustomPDFEngine::StreamDeflateLevel() const { return rtl::kDeflateDefaultLevel; }

std::string TgtCustomPDFEngine::DeflateStreamData(std::string_view data, bool inPieces) const {
  const std::optional<int> level = StreamDeflateLevel();
  if (!level) return std::string(data);
  return inPieces ? CompressBytesInPieces(data, *level) : CompressBytes(data, *level);
}

std::string TgtCustomPDFEngine::FlateFilterEntry(bool spaced) const {
  if (!StreamDeflateLevel()) return {};
  return spaced ? "/Filter /FlateDecode" : "/Filter/FlateDecode";
}

std::string TgtCustomPDFEngine::ImageFilterEntry(TgtOutputImageFormat format) const {
  return format == docengine::ifBMP ? FlateFilterEntry() : GetImageFilter(format);
}

// --- shared writing operations -----------------------------------------------------------

int32_t TgtCustomPDFEngine::NextObjectNumber() {
  Output();
  return FWriter->NextObjectNumber();
}

int32_t TgtCustomPDFEngine::LastObjectNumber() const { return FWriter ? FWriter->LastObjNo() : 0; }

void TgtCustomPDFEngine::RegisterObjectOffset(int64_t offset, int32_t number) {
  Output();
  FWriter->RegisterObjectOffset(offset, number);
}

void TgtCustomPDFEngine::WriteObject(const std::string& body, int32_t number, bool endObj) {
  Output();
  FWriter->WriteObject(body, number, endObj);
}

std::string TgtCustomPDFEngine::EncodeTextString(std::u16string_view text, int32_t objNo) {
  if (!ActiveEncryption()) return pdfwriter::EncodeTextString(text);
  return pdfwriter::EncodeTextString(
      text, [this, objNo](std::string_view bytes) { return EncryptObjectString(std::string(bytes), objNo, 0); });
}

void TgtCustomPDFEngine::EncryptObjectStream(rtl::MemoryStream& stream, int64_t count, int32_t generation,
                                             int32_t objNo) {
  if (const TgtPDFEncryption* e = ActiveEncryption()) e->EncryptStream(stream, count, objNo, generation);
}

std::string TgtCustomPDFEngine::EncryptObjectString(const std::string& text, int32_t objNo, int32_t generation) {
  const TgtPDFEncryption* e = ActiveEncryption();
  if (!e) return text;
  std::string out(text.size(), '\0');
  e->EncryptBuffer(text.data(), out.data(), static_cast<int32_t>(text.size()), objNo, generation);
  return out;
}

std::unique_ptr<rtl::MemoryStream> TgtCustomPDFEngine::EncodeCCITTImage(const graphics::Bitmap&,
                                                                        TgtOutputImageFormat) {
  return nullptr;
}

// --- drawing utilities ------------------------------------------------------------------

double TgtCustomPDFEngine::ToPageX(double x) const {
  return pdfwriter::ToPageX(x, FPixelToPointMultiplier, InputXRes(), ScreenResolution());
}

double TgtCustomPDFEngine::ToPageY(int pageNo, double y) const {
  double height = 0;
  if (pageNo > 0 && static_cast<size_t>(pageNo) <= FPageList.size() && FPageList[pageNo - 1])
    height = FPageList[pageNo - 1]->Height;
  return pdfwriter::ToPageY(y, FPixelToPointMultiplier, InputYRes(), ScreenResolution(), height);
}

std::string TgtCustomPDFEngine::GetLineStyle(graphics::PenStyle style) const {
  return pdfwriter::GetLineStyle(style, FPenJoin, FPenCap);
}

std::string TgtCustomPDFEngine::AddOpacityState(int opacityPercent) {
  Output();
  return pdfwriter::AddOpacityState(*FWriter, FPDGStateList, opacityPercent);
}

std::string TgtCustomPDFEngine::GetWidgetColors() const {
  return pdfwriter::GetWidgetColors(Ansi(docengine::ColorToPDFRGB(FDigitalSignature->FieldProperties().FillColor())));
}

}  // namespace pdfwriter
