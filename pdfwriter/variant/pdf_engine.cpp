#include "pdfwriter/variant/pdf_engine.h"

#include "docengine/engine_host.h"
#include "pdfwriter/common/texts.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/exceptions.h"

template class variant::EngineRules<pdfwriter::TgtExPDFEngine>;

namespace variant {

// --- settings --------------------------------------------------------------------------------

void TgtPDFPreferences::Assign(const rtl::Persistent& source) {
  pdfwriter::TgtPDFPreferences::Assign(source);
  if (const auto* s = dynamic_cast<const TgtPDFPreferences*>(&source)) FVersion = s->FVersion;
}

void TgtPDFEncryptionSettings::CheckOwner() const {
  if (!FIsOwner) throw rtl::Exception(u"User cannot change encryption settings");
}

void TgtPDFEncryptionSettings::SetEnabled(bool value) {
  CheckOwner();
  pdfwriter::TgtPDFEncryptionSettings::SetEnabled(value);
}

void TgtPDFEncryptionSettings::SetLevel(TgtPDFEncryptionLevel value) {
  CheckOwner();
  pdfwriter::TgtPDFEncryptionSettings::SetLevel(value);
}

std::string TgtPDFEncryptionSettings::OwnerPassword() const {
  return FIsOwner ? pdfwriter::TgtPDFEncryptionSettings::OwnerPassword() : std::string();
}

void TgtPDFEncryptionSettings::SetOwnerPassword(std::string value) {
  CheckOwner();
  pdfwriter::TgtPDFEncryptionSettings::SetOwnerPassword(std::move(value));
}

void TgtPDFEncryptionSettings::SetUserPassword(std::string value) {
  CheckOwner();
  pdfwriter::TgtPDFEncryptionSettings::SetUserPassword(std::move(value));
}

void TgtPDFEncryptionSettings::SetUserPermissions(pdfwriter::TgtUserPermissions value) {
  CheckOwner();
  pdfwriter::TgtPDFEncryptionSettings::SetUserPermissions(value);
}

// --- engine ----------------------------------------------------------------------------------

TgtCustomPDFEngine::TgtCustomPDFEngine(rtl::Component* owner) : EngineRules(owner) {
  // The main writer made its preferences and encryption settings; this
  // writer's carry the version and the owner rule. Nothing has seen them yet.
  auto preferences = std::make_unique<TgtPDFPreferences>();
  preferences->Assign(*FPreferences);
  FPreferences = std::move(preferences);
  pdfwriter::TgtExPDFEngine::SetEncryption(std::make_unique<TgtPDFEncryptionSettings>());
}

void TgtCustomPDFEngine::StartDocument() {
  SetPDFVersion(Preferences().Version());
  EngineRules::StartDocument();
}

void TgtCustomPDFEngine::EndDoc() {
  EngineRules::EndDoc();
  ClearAttachments();
}

int TgtCustomPDFEngine::RunSetupDialog() { return docengine::TgtBaseDlg::mrOk; }

std::optional<int> TgtCustomPDFEngine::StreamDeflateLevel() const {
  if (!Compression().Enabled()) return std::nullopt;
  // By the level's position, not its name: "fastest" stores blocks.
  switch (Compression().Level()) {
    case cFastest: return 0;
    case cNormal: return 1;
    default: return rtl::kDeflateDefaultLevel;
  }
}

rtl::Md5Digest TgtCustomPDFEngine::MakeFileID(std::string_view first, std::string_view second) {
  return pdfwriter::FileIdentifier(first, second);
}

}  // namespace variant
