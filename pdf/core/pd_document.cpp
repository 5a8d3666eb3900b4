#include "pdf/core/pd_document.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "pdf/core/catalog.h"
#include "pdf/core/doc_info.h"
#include "pdf/core/exceptions.h"
#include "pdf/filters/security/decrypt.h"
#include "pdf/fonts/cmap.h"
#include "pdf/pages/page_tree.h"
#include "pdf/pages/rect.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

// The one-page document NewDocument opens: CR LF after every line but the
// last, the offsets in its table exact, so it opens without a rebuild.
std::string BlankTemplate() {
  static const char* const kLines[] = {
      "%PDF-1.4", "%\xE2\xE3\xCF\xD3", "",
      "1 0 obj", "<<", "/Type /Catalog", "/Pages 3 0 R", ">>", "endobj", "",
      "2 0 obj", "<<", "/Producer (                                                  )", ">>", "endobj", "",
      "3 0 obj", "<<", "/Type /Pages", "/Count 1", "/Kids [ 4 0 R ]", ">>", "endobj", "",
      "4 0 obj", "<<", "/Contents [ 5 0 R ]", "                         ", "/Type /Page", "/Parent 3 0 R", ">>",
      "endobj", "",
      "5 0 obj", "<<", "/Length 3", ">>", "stream", "\r\n\r\nendstream", "endobj",
      "xref", "0 6", "0000000000 65535 f", "0000000019 00000 n", "0000000076 00000 n", "0000000167 00000 n",
      "0000000235 00000 n", "0000000338 00000 n",
      "trailer", "<<", "/Size 6", "/Root 1 0 R", "/Info 2 0 R", ">>", "startxref", "397", "%%EOF"};
  std::string out;
  const size_t n = sizeof kLines / sizeof kLines[0];
  for (size_t i = 0; i < n; ++i) {
    out += kLines[i];
    if (i + 1 < n) out += "\r\n";
  }
  return out;
}

bool IsHeaderDelimiter(char c) {
  switch (c) {
    case '\0': case '\t': case '\n': case '\r': case ' ':
    case '(': case ')': case '/': case '<': case '>': case '[': case ']':
      return true;
    default:
      return false;
  }
}

}  // namespace

TgtPDDocument::TgtPDDocument() : FCMapPath(rtl::FromUtf8(TgtPDCMap::DefaultFolder())) {}

TgtPDDocument::TgtPDDocument(std::unique_ptr<TgtPDBaseDoc> ABaseDoc)
    : FBaseDoc(std::move(ABaseDoc)), FCMapPath(rtl::FromUtf8(TgtPDCMap::DefaultFolder())) {}

TgtPDDocument::~TgtPDDocument() {
  DropViews();
  FBaseDoc.reset();
}

void TgtPDDocument::DropViews() {
  FViewerPreference = nullptr;
  FDocInfo.reset();
  FCatalog.reset();
  FTextGlyphCache.reset();
  FFontShelf.reset();
  FRenderCache.reset();
  FSignatures.reset();
  FSignatureFields.reset();
  FCopySerial = 0;  // another file: maps made for this one are stale
}

int32_t TgtPDDocument::LastObjectNumber() const {
  const TgtPDReader* reader = FBaseDoc ? FBaseDoc->GetReader() : nullptr;
  return reader && reader->GetXRef() ? reader->GetXRef()->GetLastObjectNumber() : 0;
}

void TgtPDDocument::SetLastObjectNumber(int32_t Value) {
  const TgtPDReader* reader = FBaseDoc ? FBaseDoc->GetReader() : nullptr;
  if (reader && reader->GetXRef()) reader->GetXRef()->SetLastObjectNumber(Value);
}

// ---- opening -----------------------------------------------------------------

void TgtPDDocument::LoadDocument(const std::u16string& FileName, bool DoRepair) {
  // The views and the base document go before the file they read.
  DropViews();
  FBaseDoc.reset();
  FSource = nullptr;
  FStream.reset();
  if (!rtl::FileExists(FileName)) throw ExFileNotFound();
  FFileName = FileName;
  std::unique_ptr<rtl::Stream> file;
  try {
    file = std::make_unique<rtl::FileStream>(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
  } catch (const rtl::Exception&) {
    throw ExFileOpenError();
  }
  rtl::Stream* stream = file.release();
  LoadDocument(stream, DoRepair, true);
}

void TgtPDDocument::LoadDocument(rtl::Stream* Stream, bool DoRepair, bool FreeStream) {
  (void)DoRepair;  // the table is repaired whenever it needs it
  DropViews();
  FBaseDoc.reset();
  // The blank template stays the document's own either way.
  if (Stream == FBlankDocStrm.get()) FreeStream = false;
  if (FStream.get() != Stream) FStream.reset(FreeStream ? Stream : nullptr);
  FSource = Stream;
  FBaseDoc = std::make_unique<TgtPDBaseDoc>();
  // Output encryption wished for an earlier file is not this file's.
  FUserEncryptionSettings.reset();
  try {
    FBaseDoc->LoadDocument(Stream, FPassword);
    FIsEncrypted = FBaseDoc->GetIsEncrypted();
    // The file's grants; the wished passwords and encryption start over.
    if (FIsEncrypted) FPermissions = GetPermissions();
  } catch (const ExInvalidPassword&) {
    throw PDModelException::ExPasswordRequired();
  }
  FCatalog = std::make_unique<TgtPDCatalog>(this, nullptr, FBaseDoc->GetDocRoot());
  DocInfo();
  ReadHeaderVersion();
}

void TgtPDDocument::ReadHeaderVersion() {
  if (!FSource) return;
  FSource->SetPosition(0);
  std::string token;
  char buffer[512];
  for (bool done = false; !done;) {
    const int64_t got = FSource->Read(buffer, sizeof buffer);
    if (got <= 0) break;
    for (int64_t i = 0; i < got; ++i) {
      if (IsHeaderDelimiter(buffer[i])) {
        done = true;
        break;
      }
      token += buffer[i];
    }
    // No header is that long: a file without delimiters is not read whole.
    if (token.size() > 1024) break;
  }
  const size_t head = token.find("%PDF-");
  if (head != std::string::npos && head + 7 < token.size() && std::isdigit(static_cast<uint8_t>(token[head + 5])) &&
      token[head + 6] == '.' && std::isdigit(static_cast<uint8_t>(token[head + 7])))
    FBaseDoc->SetSourceVersion(token.substr(head + 5, 3));
  const size_t at = token.find("%PDF-1.");
  if (at == std::string::npos || at + 7 >= token.size()) return;
  const char digit = token[at + 7];
  if (digit >= '0' && digit <= '7') FVersion = static_cast<TgtPDVersion>(digit - '0');
}

void TgtPDDocument::NewDocument(const TgtPDRect& Rect) {
  if (!FBlankDocStrm) FBlankDocStrm = std::make_unique<rtl::MemoryStream>(BlankTemplate());
  LoadDocument(FBlankDocStrm.get(), false, false);
  if (TgtPDPage* page = GetPage(1)) page->SetMediaBox(Rect.Left(), Rect.Top(), Rect.Right(), Rect.Bottom());
}

void TgtPDDocument::CloseDocument() {
  DropViews();
  FBaseDoc.reset();
  FSource = nullptr;
  FStream.reset();
  FBlankDocStrm.reset();
}

// ---- saving ------------------------------------------------------------------

void TgtPDDocument::SaveDocument(rtl::Stream* Stream, const TgtPDSaveFlags& SaveFlags) {
  if (!FBaseDoc) return;
  if (FCatalog) FCatalog->RemovePerms();
  const std::string header = std::string("%PDF-1.") + static_cast<char>('0' + FVersion) + "\r\n";
  FBaseDoc->SetSaveOptions(header, SaveFlags.Incremental, SaveFlags.Full, SaveFlags.Copy, SaveFlags.Linearize,
                           SaveFlags.UniDirectional, SaveFlags.UnCompressed, SaveFlags.Compressed,
                           SaveFlags.KeepModDate);
  if (FCatalog) FCatalog->Update();
  // Without Authorize the base document keeps the settings of its open.
  if (FUserEncryptionSettings) FBaseDoc->SetUserEncryptionSettings(FUserEncryptionSettings);
  FBaseDoc->SaveDocument(Stream);
}

std::unique_ptr<rtl::FileStream> TgtPDDocument::CreateTarget(const std::u16string& FileName) {
  const std::string path = rtl::ToUtf8(FileName);
  // Creating the target truncates it: never the file the document reads,
  // which the original platform's share mode kept busy.
  if (FBaseDoc && FBaseDoc->ReadsFile(path))
    throw PDModelException::ExFileCreateError(rtl::FromUtf8(std::strerror(EBUSY)));
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw PDModelException::ExFileCreateError(rtl::FromUtf8(std::strerror(errno)));
  ::close(fd);
  try {
    return std::make_unique<rtl::FileStream>(FileName, rtl::fmCreate);
  } catch (const rtl::Exception& e) {
    throw PDModelException::ExFileCreateError(e.Message());
  }
}

void TgtPDDocument::SaveDocument(const std::u16string& FileName, const TgtPDSaveFlags& SaveFlags) {
  if (FileName.empty()) throw ExInvalidFileName();
  if (!FBaseDoc) return;
  std::unique_ptr<rtl::FileStream> file = CreateTarget(FileName);
  SaveDocument(file.get(), SaveFlags);
}

void TgtPDDocument::CopyToFile(const std::u16string& FileName, bool SaveChanges, const TgtPDCancelEvent&) {
  if (SaveChanges) {
    TgtPDSaveFlags flags;
    flags.Full = true;
    SaveDocument(FileName, flags);
    return;
  }
  if (FileName.empty()) throw ExInvalidFileName();
  // The bytes the base document reads: the file opened by name, the
  // caller's stream, or the blank template.
  if (!FSource) return;
  std::unique_ptr<rtl::FileStream> file = CreateTarget(FileName);
  FSource->SetPosition(0);
  file->CopyFrom(*FSource, FSource->Size());
}

// ---- permissions and encryption ----------------------------------------------

TgtUserPermissions TgtPDDocument::PermissionsToFlags(const TgtPDPermissions& Permissions) {
  TgtUserPermissions flags;
  if (Permissions.Print) flags.Include(AllowPrint);
  if (Permissions.PrintHighQuality) flags.Include(AllowHighResPrint);
  if (Permissions.ModifyContents) flags.Include(AllowModify);
  if (Permissions.CopyText) flags.Include(AllowCopy);
  if (Permissions.ModifyTextAnnots) flags.Include(AllowAnnotation);
  if (Permissions.FillForms) flags.Include(AllowFormFill);
  if (Permissions.AssmbleDoc) flags.Include(AllowDocAssembly);
  // Reading maps accessibility here too: without it the right could never
  // be granted.
  if (Permissions.PrintToDigitalCopy) flags.Include(AllowAccessibility);
  return flags;
}

namespace {

// An opened encrypted file keeps its passwords where the wished ones are
// empty, as the component's settings hold them after an open: the user
// password that opened the file or that its owner password revealed, and
// the owner password when that opened it. An owner password not known
// cannot be written anew, but the file's /O still holds it while the user
// password and the way /O is made stay; otherwise the open's random one
// (nobody's) stands, never the empty one.
void KeepOpenedPasswords(TgtEncryptionSettings& Wished, const TgtPDBaseDoc& Base) {
  if (!Base.KeepsFileEncryption()) return;
  const TgtEncryptionSettings* opened = Base.UserEncryptionSettings();
  const TgtEncryptionSettings* file = Base.GetEncryptSettings();
  if (!opened || !file) return;
  if (Wished.UserPassword().empty()) Wished.SetUserPassword(opened->UserPassword());
  if (!Wished.OwnerPassword().empty()) return;
  Wished.SetOwnerPassword(opened->OwnerPassword());
  if (opened->IsOwner() || Wished.UserPassword() != opened->UserPassword()) return;
  // Revision 2 makes /O in one pass, later revisions in many; the key length
  // goes into both.
  const bool sameWay = (file->EffectiveRevision() == 2) == (Wished.Level() == elRC4_40Bit) &&
                       KeyLengthOf(file->Level()) == KeyLengthOf(Wished.Level());
  if (sameWay) Wished.SetOwnerValue(KeyStringBytes(file->OwnerPassword()));
}

}  // namespace

TgtPDPermissions TgtPDDocument::Authorize(const TgtPDPermissions& PermsWanted, const std::string& APassword) {
  FPassword = APassword;
  if (!PermsWanted.Enable) return {};
  auto settings = std::make_shared<TgtEncryptionSettings>();
  settings->SetEnabled(PermsWanted.Enable);
  settings->SetOwnerPassword(PermsWanted.OwnerPassword);
  settings->SetUserPassword(PermsWanted.UserPassword);
  switch (PermsWanted.Level) {
    case elRC4_40Bit:
    case elRC4_128Bit:
    case elAES_128Bit:
      settings->SetLevel(PermsWanted.Level);
      FPermissions.Level = PermsWanted.Level;
      break;
  }
  settings->SetUserPermissions(PermissionsToFlags(PermsWanted));
  if (FBaseDoc) KeepOpenedPasswords(*settings, *FBaseDoc);
  FUserEncryptionSettings = std::move(settings);
  return {};
}

TgtPDPermissions TgtPDDocument::GetPermissions() {
  // Only an encrypted file has settings to read grants from.
  if (!FBaseDoc || !FBaseDoc->GetIsEncrypted() || !FBaseDoc->GetEncryptSettings()) return FPermissions;
  const TgtUserPermissions granted = FBaseDoc->GetPermissions(PermissionsToFlags(FPermissions));
  TgtPDPermissions result;
  result.CopyText = granted.Contains(AllowCopy);
  result.ModifyContents = granted.Contains(AllowModify);
  result.Print = granted.Contains(AllowPrint);
  result.ModifyTextAnnots = granted.Contains(AllowAnnotation);
  result.FillForms = granted.Contains(AllowFormFill);
  result.AssmbleDoc = granted.Contains(AllowDocAssembly);
  result.PrintHighQuality = granted.Contains(AllowHighResPrint);
  result.PrintToDigitalCopy = granted.Contains(AllowAccessibility);
  const TgtEncryptionSettings* user = FBaseDoc->UserEncryptionSettings();
  result.Level = user ? user->Level() : FPermissions.Level;
  return result;
}

bool TgtPDDocument::IsOwner() const { return FBaseDoc && FBaseDoc->IsOwner(); }

// ---- delegations ---------------------------------------------------------------

int64_t TgtPDDocument::PageCount() { return FCatalog ? FCatalog->PageTree()->Count() : 0; }

TgtPDDocInfo* TgtPDDocument::DocInfo() {
  if (!FDocInfo && FCatalog) FDocInfo = std::make_unique<TgtPDDocInfo>(this, FCatalog.get());
  return FDocInfo.get();
}

TgtPDViewerPref* TgtPDDocument::ViewerPreference() {
  if (!FViewerPreference && FCatalog) FViewerPreference = FCatalog->ViewerPref();
  return FViewerPreference;
}

TgtPDLayoutMode TgtPDDocument::GetLayoutMode() { return FCatalog ? FCatalog->PageLayout() : lmNone; }
void TgtPDDocument::SetLayoutMode(TgtPDLayoutMode Mode) {
  if (FCatalog) FCatalog->SetPageLayout(Mode);
}
TgtPDPageMode TgtPDDocument::GetPageMode() { return FCatalog ? FCatalog->PageMode() : pmNone; }
void TgtPDDocument::SetPageMode(TgtPDPageMode Mode) {
  if (FCatalog) FCatalog->SetPageMode(Mode);
}

void TgtPDDocument::SetXMPMetadata(const std::string& Metadata) {
  if (FCatalog) FCatalog->SetXMPMetadata(Metadata);
}

std::string TgtPDDocument::GetXMPMetadata() {
  FMetadata.clear();
  if (!FCatalog) return FMetadata;
  if (std::unique_ptr<rtl::MemoryStream> data = FCatalog->Metadata()) FMetadata = data->Bytes();
  return FMetadata;
}

TgtPDFormField* TgtPDDocument::GetFormFieldByRef(const TgtPDBaseObject* AFormFieldRef) {
  return FCatalog ? FCatalog->GetAcroFormField(AFormFieldRef) : nullptr;
}

TgtPDPage* TgtPDDocument::GetPage(int64_t Index) { return FCatalog ? FCatalog->PageTree()->GetPage(Index) : nullptr; }

TgtPDDictionary* TgtPDDocument::GetPageBaseObject(int64_t PageNumber) {
  return FCatalog ? FCatalog->PageTree()->GetPageBaseObject(PageNumber) : nullptr;
}

TgtPDBookmark* TgtPDDocument::BookmarkRoot() { return FCatalog ? FCatalog->BookmarkRoot() : nullptr; }

TgtPDBookmark* TgtPDDocument::CreateBookmarkRoot(const std::u16string& Title, TgtPDDestination* ADestination,
                                                 const TgtPDOutlineFlag& AOutlineFlag) {
  return FCatalog ? FCatalog->CreateNewBookmark(Title, ADestination, AOutlineFlag) : nullptr;
}

TgtPDBookmark* TgtPDDocument::CreateBookmarkRoot(const std::u16string& Title, TgtPDAction* Action,
                                                 const TgtPDOutlineFlag& AOutlineFlag) {
  return FCatalog ? FCatalog->CreateNewBookmark(Title, Action, AOutlineFlag) : nullptr;
}

void TgtPDDocument::AddAction(TgtPDAction& AAction, TgtDocActionTrigger ATriggerType) {
  if (FCatalog) FCatalog->AddAction(AAction, ATriggerType);
}

void TgtPDDocument::RemoveAction(TgtDocActionTrigger ATriggerType) {
  if (FCatalog) FCatalog->RemoveAction(ATriggerType);
}

TgtPDPage* TgtPDDocument::GetPageByIndRef(const TgtPDBaseObject* APageRef) {
  return FCatalog ? FCatalog->PageTree()->GetPageByIndRef(APageRef) : nullptr;
}

TgtPDPage* TgtPDDocument::CreatePage(int64_t AfterPage, const TgtPDRect& MediaBox) {
  return FCatalog ? FCatalog->PageTree()->CreatePage(AfterPage, MediaBox) : nullptr;
}

void TgtPDDocument::DeletePage(int64_t PageNumber) {
  if (FCatalog) FCatalog->PageTree()->DeletePage(PageNumber);
}

void TgtPDDocument::DeletePages(int64_t FirstPage, int64_t LastPage) {
  if (FCatalog) FCatalog->PageTree()->DeletePages(FirstPage, LastPage);
}

void TgtPDDocument::MovePage(int64_t MoveToAfterPage, int64_t PageToMove) {
  if (FCatalog) FCatalog->PageTree()->MovePage(MoveToAfterPage, PageToMove);
}

void TgtPDDocument::RequestPages(int64_t StartPage, int64_t NumOfPages, const TgtRequestPagesEvent&) {
  if (FCatalog) FCatalog->PageTree()->RequestPages(StartPage, NumOfPages);
}

}  // namespace pdf
