#include "pdf/interactive/file_spec.h"

#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_stream.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/interactive/text_strings.h"

namespace pdf {

namespace interactive {

std::u16string StringText(const TgtPDString& AString) { return AString.Text(); }

// A text string, or UTF-16LE behind its own byte-order mark, which some
// writers put into file names.
std::u16string FileNameText(const TgtPDString& AString) {
  const std::string bytes = AString.Bytes();
  const auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  if (bytes.size() < 2 || at(0) != 0xFF || at(1) != 0xFE) return gtMethods::TextStringText(bytes);
  std::u16string out;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) out += static_cast<char16_t>(at(i + 1) << 8 | at(i));
  return out;
}

bool ReadString(const TgtPDDictionary* ADict, std::string_view Key, std::u16string& AText) {
  const TgtPDBaseObject* v = ADict ? ADict->LookUp(Key) : nullptr;
  if (!v || !v->IsString()) return false;
  AText = StringText(*static_cast<const TgtPDString*>(v));
  return true;
}

void WriteString(TgtPDDictionary& ADict, std::string_view Key, const std::u16string& AText) {
  TgtPDBaseObject* v = ADict.LookUp(Key);
  if (v && v->IsString()) {
    static_cast<TgtPDString*>(v)->SetText(AText);
    ADict.SetIsChanged(true);
    return;
  }
  ADict.SetKeyValue(Key, TgtPDString::NewText(AText, true));
}

bool ReadBool(const TgtPDDictionary* ADict, std::string_view Key, bool& AValue) {
  const TgtPDBaseObject* v = ADict ? ADict->LookUp(Key) : nullptr;
  if (!v || !v->IsBoolean()) return false;
  AValue = static_cast<const TgtPDBoolean*>(v)->GetValue();
  return true;
}

void WriteBool(TgtPDDictionary& ADict, std::string_view Key, bool AValue) {
  TgtPDBaseObject* v = ADict.LookUp(Key);
  if (v && v->IsBoolean()) {
    static_cast<TgtPDBoolean*>(v)->SetBool(AValue);
    v->SetIsChanged(true);
    ADict.SetIsChanged(true);
    return;
  }
  ADict.SetKeyValue(Key, std::make_unique<TgtPDBoolean>(AValue));
}

void WriteName(TgtPDDictionary& ADict, std::string_view Key, std::string_view AName) {
  TgtPDBaseObject* v = ADict.LookUp(Key);
  if (v && v->IsName()) {
    static_cast<TgtPDName*>(v)->SetName(AName);
    v->SetIsChanged(true);
    ADict.SetIsChanged(true);
    return;
  }
  ADict.SetKeyValue(Key, std::make_unique<TgtPDName>(AName));
}

}  // namespace interactive

using namespace interactive;

TgtPDFileSpec::TgtPDFileSpec() = default;

TgtPDFileSpec::TgtPDFileSpec(TgtPDBaseObject* AFileSpecObj) {
  FBaseObject = AFileSpecObj;
  if (TgtPDDictionary* d = Dict()) {
    FEFObj = d->LookUp("EF");
    FIsEmbedded = FEFObj != nullptr;
  }
}

TgtPDFileSpec::~TgtPDFileSpec() = default;

TgtPDDictionary* TgtPDFileSpec::Dict() const {
  return FBaseObject && FBaseObject->IsDict() ? static_cast<TgtPDDictionary*>(FBaseObject) : nullptr;
}

// The Unicode /UF is the name meant for people; /F is the older, often
// 8-bit spelling of it.
std::u16string TgtPDFileSpec::FileName() {
  if (FBaseObject && FBaseObject->IsString()) {
    FFileName = FileNameText(*static_cast<TgtPDString*>(FBaseObject));
  } else if (const TgtPDDictionary* d = Dict()) {
    for (const char* key : {"UF", "F"})
      if (const TgtPDBaseObject* v = d->LookUp(key); v && v->IsString()) {
        FFileName = FileNameText(*static_cast<const TgtPDString*>(v));
        break;
      }
  }
  return FFileName;
}

// Both names carry the new text, so that it reads back whichever is
// present; a hex string stays well-formed hex.
void TgtPDFileSpec::SetFileName(const std::u16string& Value) {
  if (TgtPDDictionary* d = Dict()) {
    TgtPDBaseObject* f = d->LookUp("F");
    if (f && f->IsString())
      SetStringText(*static_cast<TgtPDString*>(f), Value);
    else
      d->SetKeyValue("F", NewHexText(Value));
    if (TgtPDBaseObject* uf = d->LookUp("UF"); uf && uf->IsString())
      SetStringText(*static_cast<TgtPDString*>(uf), Value);
    d->SetIsChanged(true);
  }
  FFileName = Value;
  FIsChanged = true;
}

std::u16string TgtPDFileSpec::Description() {
  if (FDescription.empty()) ReadString(Dict(), "Desc", FDescription);
  return FDescription;
}

void TgtPDFileSpec::SetDescription(const std::u16string& Value) {
  if (TgtPDDictionary* d = Dict()) WriteString(*d, "Desc", Value);
  FDescription = Value;
  FIsChanged = true;
}

bool TgtPDFileSpec::IsVolatile() {
  ReadBool(Dict(), "V", FIsVolatile);
  return FIsVolatile;
}

void TgtPDFileSpec::SetIsVolatile(bool Value) {
  if (TgtPDDictionary* d = Dict()) WriteBool(*d, "V", Value);
  FIsVolatile = Value;
  FIsChanged = true;
}

TgtPDFileSystem TgtPDFileSpec::FileSystem() {
  const TgtPDDictionary* d = Dict();
  const TgtPDBaseObject* fs = d ? d->LookUp("FS") : nullptr;
  if (fs && fs->IsName("URL")) FFileSystem = fsURL;
  return FFileSystem;
}

void TgtPDFileSpec::SetFileSystem(TgtPDFileSystem Value) {
  if (TgtPDDictionary* d = Dict()) {
    // URL is the only file system there is a name for: fsNone drops the
    // entry rather than writing URL.
    if (Value == fsURL)
      WriteName(*d, "FS", "URL");
    else if (d->LookUp("FS"))
      d->Remove("FS");
  }
  FFileSystem = Value;
  FIsChanged = true;
}

rtl::MemoryStream* TgtPDFileSpec::EmbeddedFileStream() {
  if (FEmbeddedStream || !FEFObj || !FEFObj->IsDict()) return FEmbeddedStream.get();
  TgtPDBaseObject* f = static_cast<TgtPDDictionary*>(FEFObj)->LookUp("F");
  if (!f || !f->IsStream()) return nullptr;
  auto* stream = static_cast<TgtPDStream*>(f);
  TgtStream* data = stream->GetStream();
  if (!data) return nullptr;
  stream->Reset();
  FEmbeddedStream = std::make_unique<rtl::MemoryStream>(ReadWholeStream(*data));
  return FEmbeddedStream.get();
}

}  // namespace pdf
