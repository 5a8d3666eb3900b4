#include "pdf/components/custom_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>

#include "pdf/components/component_utils.h"
#include "pdf/components/errors.h"
#include "pdf/core/doc_info.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/gt_methods.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"
#include "platform/system/process.h"
#include "platform/xml/xml_document.h"

namespace pdf {

namespace {

constexpr uint32_t kHashSeed = 0x9747B28C;

// A file beside the target that becomes the target only through Commit;
// otherwise it is removed. The target keeps its permissions (a new one gets
// the umask's). Every failure is EFileOpenError.
class TempTarget {
 public:
  TempTarget(const std::u16string& FileName, dev_t SourceDev, ino_t SourceIno) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = fs::path(rtl::ToUtf8(FileName));
    if (target.empty()) throw EFileOpenError();
    // Renaming over a link would replace the link: write where it points.
    if (fs::is_symlink(target, ec)) target = fs::weakly_canonical(target, ec);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || (SourceIno != 0 && st.st_dev == SourceDev && st.st_ino == SourceIno)))
      throw EFileOpenError();
    target_ = target.string();
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
      const fs::path temp = target.parent_path() / ("." + target.filename().string() + "." +
                                                    std::to_string(getpid()) + "-" + std::to_string(counter++) +
                                                    "-" + std::to_string(random() % 100000) + ".tmp");
      temp_ = temp.string();
      fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) throw EFileOpenError();
    if (exists) (void)::fchmod(fd_, st.st_mode & 07777);
    ::close(fd_);
    try {
      // Read back too: a signing save finds its placeholder in what it wrote.
      stream_ = std::make_unique<rtl::FileStream>(temp_, rtl::fmOpenReadWrite);
    } catch (const rtl::Exception&) {
      ::unlink(temp_.c_str());
      throw EFileOpenError();
    }
  }
  ~TempTarget() {
    stream_.reset();
    if (!committed_) ::unlink(temp_.c_str());
  }
  TempTarget(const TempTarget&) = delete;
  TempTarget& operator=(const TempTarget&) = delete;

  rtl::Stream& Stream() { return *stream_; }
  void Commit() {
    stream_.reset();  // closes the file
    if (::rename(temp_.c_str(), target_.c_str()) != 0) throw EFileOpenError();
    committed_ = true;
  }

 private:
  int fd_ = -1;
  std::string target_, temp_;
  std::unique_ptr<rtl::FileStream> stream_;
  bool committed_ = false;
};

}  // namespace

TgtCustomPDFDocument::TgtCustomPDFDocument(rtl::Component* AOwner) : TgtPDFBaseComponent(AOwner) {
  FAbout = u"Quirelle PDF document component";
  FVersion = u"5.0.0.809";
  FPermissions.Level = elRC4_128Bit;
}

TgtCustomPDFDocument::~TgtCustomPDFDocument() {
  NotifyLinkedControls(WM_PDFDOC_CLOSED);
  // The views and the core document go before the sources they read.
  FOutlines.reset();
  if (FSharedDocumentObj) (void)FPDDoc.release();
  FPDDoc.reset();
  FStream.reset();
  ReleaseMergeSources();
}

TgtPDDocument& TgtCustomPDFDocument::CoreDocument() {
  if (!FPDDoc) FPDDoc = std::make_unique<TgtPDDocument>();
  return *FPDDoc;
}

void TgtCustomPDFDocument::ReleaseSource() {
  ++FDocumentGeneration;
  if (FPDDoc) FPDDoc->CloseDocument();
  FStream.reset();
  // Only now: the closed document's copied pages read from them.
  ReleaseMergeSources();
  FLoadedFromFile = false;
  FSourceDev = 0;
  FSourceIno = 0;
}

// ---- opening -----------------------------------------------------------------

bool TgtCustomPDFDocument::LoadFromFile(const std::u16string& FileName, const std::u16string& Password) {
  if (!rtl::FileExists(FileName)) throw EFileNotFound();
  if (FIsLoaded) Reset();
  CoreDocument();
  ReleaseSource();
  FStream = std::make_unique<rtl::FileStream>(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  struct stat st {};
  if (::stat(rtl::ToUtf8(FileName).c_str(), &st) == 0) {
    FSourceDev = st.st_dev;
    FSourceIno = st.st_ino;
  }
  FLoadedFromFile = true;
  const bool result = LoadFromStream(*FStream, Password);
  FFilename = FileName;
  FWorkFilename = FileName;
  FFileSize = FStream ? FStream->Size() : 0;
  return result;
}

bool TgtCustomPDFDocument::LoadFromStream(rtl::Stream& Stream, const std::u16string& Password) {
  const bool ownFile = FLoadedFromFile && FStream.get() == &Stream;
  std::u16string password = Password;
  for (;;) {
    // Reset first: it replaces the core document.
    if (FIsLoaded) Reset();
    TgtPDDocument& doc = CoreDocument();
    FPassword = password;
    doc.SetPassword(rtl::WideToAnsi(FPassword));
    if (!ownFile) {
      // Every attempt reads a fresh copy of the caller's whole stream.
      auto copy = std::make_unique<rtl::MemoryStream>();
      copy->CopyFrom(Stream, 0);
      ReleaseSource();
      FStream = std::move(copy);
    }
    // The core document drops the views' objects when it opens.
    FPDFInfo.reset();
    FViewerPref.reset();
    FOutlines.reset();
    if (OnBeginRead) OnBeginRead(this);
    try {
      doc.LoadDocument(FStream.get(), false, false);
      break;
    } catch (const PDModelException::ExPasswordRequired&) {
      if (!OnPassword) throw;
      SyncPermissions(true);
      doc.Authorize(FPermissions, rtl::WideToAnsi(FPassword));
      if (!FContinue) {
        FIsLoaded = false;
        FContinue = true;
        return false;
      }
      password = FPassword;
    }
  }
  FillEncryption();
  FIsLoaded = true;
  FContinue = true;
  FFileSize = FStream->Size();
  if (OnEndRead) OnEndRead(this);
  NotifyLinkedControls(WM_PDFDOC_LOADED);
  return true;
}

void TgtCustomPDFDocument::Reset() {
  ++FDocumentGeneration;
  FOutlines.reset();
  if (FPDDoc) {
    if (FSharedDocumentObj) (void)FPDDoc.release();
    FSharedDocumentObj = false;
    FSharedFrom = nullptr;
    FPDDoc = std::make_unique<TgtPDDocument>();
  }
  FHash = 0;
  FStream.reset();
  FLoadedFromFile = false;
  FSourceDev = 0;
  FSourceIno = 0;
  FIsLoaded = false;
  FTries = 0;
  FPassword.clear();
  FFormFieldCount = 0;
  FOutputFilename.clear();
  FFilename.clear();
  FWorkFilename.clear();
  FPermissions = TgtPDPermissions{};
  FPermissions.Level = elRC4_128Bit;
  FEncryptionAtOpen.reset();
  FPDFInfo.reset();
  FViewerPref.reset();
  FNeedsRedraw.clear();
  ReleaseMergeSources();
}

void TgtCustomPDFDocument::SetFileName(const std::u16string& Value) {
  if (Value.empty()) {
    FFilename.clear();
    return;
  }
  FFilename = Value;
  LoadFromFile(Value, u"");
}

// ---- saving ------------------------------------------------------------------

TgtPDSaveFlags TgtCustomPDFDocument::Flags(bool aIncremental) {
  TgtPDSaveFlags flags;
  flags.Incremental = aIncremental;
  flags.Full = !aIncremental;
  return flags;
}

bool TgtCustomPDFDocument::ShowDialog() {
  int result = TgtPDFBaseDlg::mrOk;
  if (FSetupDialog) {
    FSetupDialog->SetPDFDoc(this);
    try {
      result = FSetupDialog->ShowModal();
    } catch (...) {
      FSetupDialog->SetPDFDoc(nullptr);
      throw;
    }
    FSetupDialog->SetPDFDoc(nullptr);
  } else if (std::unique_ptr<TgtPDFBaseDlg> dialog = MakeDefaultSettingsDialog()) {
    dialog->SetPDFDoc(this);
    result = dialog->ShowModal();
  }
  return result != TgtPDFBaseDlg::mrCancel;
}

bool TgtCustomPDFDocument::InternalSave(rtl::Stream& Stream, const TgtPDSaveFlags& SaveFlags) {
  if (!FPDDoc) return false;
  if (FShowSetupDialog && !ShowDialog()) return false;
  if (OnStatusMessage) OnStatusMessage(this, u"Saving File " + FOutputFilename);
  AuthorizeSave();
  FPDDoc->SaveDocument(&Stream, SaveFlags);
  FIsLoaded = false;
  if (OnStatusMessage) OnStatusMessage(this, u"Save Complete");
  return true;
}

void TgtCustomPDFDocument::OpenOutput() {
  if (FOpenAfterSave && !FOutputFilename.empty()) sys::ShellOpen(FOutputFilename, u"Open");
}

void TgtCustomPDFDocument::SaveToFile(const std::u16string& FileName, bool aIncremental, bool AutoReload) {
  TempTarget target(FileName, FLoadedFromFile ? FSourceDev : 0, FLoadedFromFile ? FSourceIno : 0);
  FOutputFilename = FileName;
  if (!InternalSave(target.Stream(), Flags(aIncremental))) return;
  target.Commit();
  OpenOutput();
  if (AutoReload) {
    Reset();
    LoadFromFile(FileName, u"");
    NotifyLinkedControls(WM_PDFDOC_LOADED);
  } else {
    NotifyLinkedControls(WM_PDFDOC_CLOSED);
  }
}

void TgtCustomPDFDocument::SaveToFile(const std::u16string& FileName, TgtNeedAppearanceState) {
  NotifyLinkedControls(WM_PDFDOC_CLOSED);
  SaveToFile(FileName, false, false);
}

void TgtCustomPDFDocument::SaveToStream(rtl::Stream& Stream, bool aIncremental, bool AutoReload) {
  if (!InternalSave(Stream, Flags(aIncremental))) return;
  OpenOutput();
  if (AutoReload) {
    Reset();
    LoadFromStream(Stream, u"");
    NotifyLinkedControls(WM_PDFDOC_LOADED);
  } else {
    NotifyLinkedControls(WM_PDFDOC_CLOSED);
  }
}

void TgtCustomPDFDocument::SaveToStream(rtl::Stream& Stream, TgtNeedAppearanceState) {
  SaveToStream(Stream, false, false);
}

void TgtCustomPDFDocument::SaveChanges(bool AutoReload) {
  struct Restore {
    TgtCustomPDFDocument& self;
    bool show;
    ~Restore() {
      self.FShowSetupDialog = show;
      self.FAutoReload = false;
    }
  } restore{*this, FShowSetupDialog};
  FAutoReload = true;
  rtl::MemoryStream saved;
  if (!FFilename.empty()) {
    const std::u16string name = FFilename;
    FShowSetupDialog = false;
    FOutputFilename = name;
    if (!InternalSave(saved, Flags(false))) return;
    Reset();
    TempTarget target(name, 0, 0);
    target.Stream().WriteBuffer(saved.Memory(), saved.Size());
    target.Commit();
    if (AutoReload) {
      LoadFromFile(name, u"");
      NotifyLinkedControls(WM_PDFDOC_LOADED);
    } else {
      NotifyLinkedControls(WM_PDFDOC_CLOSED);
    }
  } else if (FStream) {
    if (!InternalSave(saved, Flags(false))) return;
    Reset();
    if (AutoReload) {
      LoadFromStream(saved, u"");
      NotifyLinkedControls(WM_PDFDOC_LOADED);
    }
  }
}

// ---- encryption ----------------------------------------------------------------

void TgtCustomPDFDocument::SyncPermissions(bool AskPassword) {
  if (!OnPassword && !FEncryption.Enabled()) return;
  if (AskPassword) OnPassword(this, FPassword, FContinue, FTries);
  ++FTries;
  if (!FContinue && !FEncryption.Enabled()) return;
  FPermissions.OwnerPassword = rtl::WideToAnsi(FEncryption.OwnerPassword());
  FPermissions.UserPassword = rtl::WideToAnsi(FEncryption.UserPassword());
  if (FEncryption.Level() == el40bit) FPermissions.Level = elRC4_40Bit;
  if (FEncryption.Level() == el128bit) FPermissions.Level = elRC4_128Bit;
  // Set and cleared alike: a right removed from the set is removed.
  SetPermissions(FPermissions, FEncryption.UserPermissions());
  FPermissions.Enable = FEncryption.Enabled();
}

void TgtCustomPDFDocument::FillEncryption() {
  FIsEncrypted = FPDDoc->IsEncrypted();
  const TgtPDPermissions record = FPDDoc->Permission();
  FEncryption.SetEnabled(FIsEncrypted);
  // 0, 1 or 2 as read; 2 (AES) is never copied back into a record.
  FEncryption.SetLevel(static_cast<TgtPDFEncryptionSettings::TgtPDFEncryptionLevel>(record.Level));
  FEncryption.SetOwnerPassword(u"");
  FEncryption.SetUserPassword(u"");
  // The file's rights replace the set: none of an earlier file's linger.
  FEncryption.SetUserPermissions(FIsEncrypted ? PermissionsOf(record) : TgtUserPermissions());
  if (FIsEncrypted) SyncPermissions(false);
  FEncryptionAtOpen = FEncryption;
}

void TgtCustomPDFDocument::AuthorizeSave() {
  SyncPermissions(false);
  TgtPDPermissions record = FPermissions;
  // Settings as the open filled them hold empty passwords: applied, they
  // would let anyone open the output. Unchanged (or not enabled), the core
  // keeps the file's own protection, or writes a plain file plain.
  if (!FEncryption.Enabled() || (FEncryptionAtOpen && *FEncryptionAtOpen == FEncryption)) record.Enable = false;
  FPDDoc->Authorize(record, rtl::WideToAnsi(FPassword));
}

// ---- information and viewer settings ---------------------------------------------

TgtPDFInfo* TgtCustomPDFDocument::DocInfo() {
  if (!FPDFInfo && FPDDoc)
    if (TgtPDDocInfo* info = FPDDoc->DocInfo()) FPDFInfo = std::make_unique<TgtPDFInfo>(info);
  return FPDFInfo.get();
}

TgtPDFViewerPreferences* TgtCustomPDFDocument::ViewerPreferences() {
  if (!FViewerPref && FPDDoc) FViewerPref = std::make_unique<TgtPDFViewerPreferences>(FPDDoc->ViewerPreference());
  return FViewerPref.get();
}

TgtPageLayout TgtCustomPDFDocument::PageLayout() const {
  return FPDDoc ? PageLayoutFromCore(FPDDoc->GetLayoutMode()) : plNone;
}

void TgtCustomPDFDocument::SetPageLayout(TgtPageLayout Value) {
  if (FPDDoc && Value <= plTwoPageRight) FPDDoc->SetLayoutMode(static_cast<TgtPDLayoutMode>(Value));
}

TgtPageMode TgtCustomPDFDocument::PageMode() const {
  return FPDDoc ? PageModeFromCore(FPDDoc->GetPageMode()) : TgtPageMode::pmNone;
}

void TgtCustomPDFDocument::SetPageMode(TgtPageMode Value) {
  if (FPDDoc) FPDDoc->SetPageMode(PageModeToCore(Value));
}

std::u16string TgtCustomPDFDocument::GetXMLMetaData() {
  TgtPDFInfo* info = DocInfo();
  return info ? info->PDInfo()->GetXMLMetaData() : std::u16string();
}

std::unique_ptr<xml::XmlDocument> TgtCustomPDFDocument::GetMetaDataXMLDocument() {
  auto document = std::make_unique<xml::XmlDocument>();
  try {
    // The packet's bytes, not their Windows-1252 text: a UTF-8 packet then
    // reads as the characters it holds, and malformed bytes are refused.
    const std::string packet = DocInfo() ? FPDDoc->GetXMPMetadata() : std::string();
    if (packet.empty()) throw rtl::Exception(std::u16string(u"Unable to Load XML Document."));
    document->LoadFromBytes(packet);
  } catch (const xml::XmlError&) {
    throw rtl::Exception(std::u16string(u"Unable to Load XML Document."));
  }
  return document;
}

// ---- state -------------------------------------------------------------------

int32_t TgtCustomPDFDocument::PageCount() {
  return FIsLoaded && FPDDoc ? static_cast<int32_t>(FPDDoc->PageCount()) : 0;
}

bool TgtCustomPDFDocument::IsOwner() const { return FIsLoaded && FPDDoc && FPDDoc->IsOwner(); }

TgtPDFVersion TgtCustomPDFDocument::PDFVersion() const {
  if (!FPDDoc) return pvPDF10;
  const int v = FPDDoc->Version();
  return v >= 1 && v <= 7 ? static_cast<TgtPDFVersion>(v) : pvPDF10;
}

void TgtCustomPDFDocument::SetPDFVersion(TgtPDFVersion Value) {
  if (FPDDoc && Value <= pvPDF17) FPDDoc->SetVersion(static_cast<TgtPDVersion>(Value));
}

std::u16string TgtCustomPDFDocument::CMapPath() const { return FPDDoc ? FPDDoc->CMapPath() : std::u16string(); }

void TgtCustomPDFDocument::SetCMapPath(const std::u16string& Value) { CoreDocument().SetCMapPath(Value); }

uint32_t TgtCustomPDFDocument::GetDocumentHash() {
  if (FIsLoaded && FHash == 0 && FStream) FHash = gtMethods::HashStream(*FStream, kHashSeed);
  return FHash;
}

// ---- linked controls ---------------------------------------------------------

void TgtCustomPDFDocument::RegisterLinkedControl(TgtLinkedControl* AControl) { FLinkedControls.push_back(AControl); }

void TgtCustomPDFDocument::UnRegisterLinkedControl(TgtLinkedControl* AControl) {
  const auto it = std::find(FLinkedControls.begin(), FLinkedControls.end(), AControl);
  if (it != FLinkedControls.end()) FLinkedControls.erase(it);
}

void TgtCustomPDFDocument::NotifyLinkedControls(uint32_t Msg) {
  for (size_t i = FLinkedControls.size(); i-- > 0;)
    if (FLinkedControls[i]) FLinkedControls[i]->DocumentMessage(Msg, this);
}

// ---- units -------------------------------------------------------------------

double TgtCustomPDFDocument::ToPoints(TgtMeasurementUnit Unit, double Value) {
  switch (Unit) {
    case muPixels: return Value / 96 * 72;
    case muPoints: return Value;
    case muInches: return Value * 72;
    case muMM: return Value * 2.83464;
    case muTwips: return Value * 0.05;
  }
  return Value;
}

double TgtCustomPDFDocument::FromPoints(TgtMeasurementUnit Unit, double Value) {
  switch (Unit) {
    case muPixels: return PointsToPixels(Value);
    case muPoints: return Value;
    case muInches: return Value / 72;
    case muMM: return Value / 2.83464;
    case muTwips: return Value / 0.05;
  }
  return Value;
}

}  // namespace pdf
