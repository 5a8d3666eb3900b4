#include "pdf/core/base_doc.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

#include "pdf/core/exceptions.h"
#include "pdf/core/gt_methods.h"
#include "pdf/core/parser.h"
#include "pdf/core/pd_stream.h"
#include "pdf/core/writer.h"
#include "pdf/core/xref.h"
#include "pdf/filters/security/aes.h"
#include "pdf/filters/security/crypt_stream.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/pdf_security.h"
#include "platform/rtl/rc4.h"
#include "platform/rtl/paths.h"

namespace pdf {

TgtPDBaseDoc::TgtPDBaseDoc() = default;

TgtPDBaseDoc::~TgtPDBaseDoc() {
  FLinearizedObject.reset();
  try {
    FCollection.reset();
  } catch (...) {
    // Failures while freeing the collection are ignored.
  }
  FPending.clear();
  FWriter.reset();
  FReader.reset();
}

TgtPDCollection& TgtPDBaseDoc::Collection() {
  if (!FCollection) {
    const TgtPDXRef* xref = FReader ? FReader->GetXRef() : nullptr;
    FCollection = std::make_unique<TgtPDCollection>(this, xref ? xref->GetSize() : 0);
  }
  return *FCollection;
}

void TgtPDBaseDoc::AddToCollection(TgtPDObjectPtr&& Value) { Collection().Add(std::move(Value)); }

bool TgtPDBaseDoc::IsObjectWritten(int32_t ObjectNumber) {
  const TgtPDBaseObject* object = FindLoaded(ObjectNumber);
  return object && object->IsWritten();
}

TgtPDBaseObject* TgtPDBaseDoc::FindLoaded(int32_t ObjectNumber) {
  if (ObjectNumber < 0) return nullptr;
  // By the numbers the slots were filled under, not the objects' own: a
  // save renumbers them.
  if (FCatalog && FCatalogSlot == ObjectNumber) return FCatalog.get();
  if (FEncrypt && FEncryptNum == ObjectNumber) return FEncrypt.get();
  if (FDocInfo && FDocInfoNum == ObjectNumber) return FDocInfo.get();
  if (FCollection) {
    TgtPDBaseObject* object = FCollection->GetObject(ObjectNumber);
    if (object && !object->IsError()) return object;
  }
  for (const auto& p : FPending)
    if (p->GetObjNumber() == ObjectNumber) return p.get();
  return nullptr;
}

// ---- opening ---------------------------------------------------------------

void TgtPDBaseDoc::LoadDocument(rtl::Stream* AStream, const std::string& APassword) {
  FReader.reset();
  FReader = std::make_unique<TgtPDReader>(this);
  FSourceDev = FSourceIno = 0;
  if (const auto* file = dynamic_cast<const rtl::FileStream*>(AStream)) {
    struct stat st {};
    if (::stat(file->FileName().c_str(), &st) == 0) {
      FSourceDev = static_cast<uint64_t>(st.st_dev);
      FSourceIno = static_cast<uint64_t>(st.st_ino);
    }
  }
  FReader->LoadFromStream(AStream);
  FTrailer = FReader->GetTrailer();
  if (!FTrailer) throw ExInvalidPDFFile();
  BindToDoc(FTrailer.get(), this);
  // A new open decides the encryption afresh.
  FDecryptStrings = FDecryptStreams = false;
  FIsEncrypted = false;
  FEncryptSettings.reset();
  FCryptStream.reset();
  const TgtPDDictionary* encrypt = GetEncrypt();
  if (encrypt) {
    FIsEncrypted = true;
    ReadEncryption(*encrypt);
  }
  FEncrypt.reset();  // its number stays known
  // What the open fetched before the catalog was known goes with it.
  FPending.clear();
  if (FIsEncrypted) OpenEncrypted(APassword);
}

namespace {

const TgtPDBaseObject* Entry(const TgtPDDictionary* d, std::string_view key) {
  return d ? d->LookUp(key) : nullptr;
}

int64_t IntEntry(const TgtPDDictionary* d, std::string_view key, int64_t absent) {
  const TgtPDBaseObject* v = Entry(d, key);
  return v && v->IsInteger() ? static_cast<const TgtPDInteger*>(v)->GetValue() : absent;
}

const TgtPDDictionary* DictEntry(const TgtPDDictionary* d, std::string_view key) {
  const TgtPDBaseObject* v = Entry(d, key);
  return v && v->IsDict() ? static_cast<const TgtPDDictionary*>(v) : nullptr;
}

// "<hex>" or "(bytes)": the form the security handler takes /O and /U in.
std::string Wrapped(const TgtPDBaseObject* v) {
  if (!v || !v->IsString()) return "()";
  const auto* s = static_cast<const TgtPDString*>(v);
  return s->IsHexString() ? "<" + s->GetString() + ">" : "(" + s->GetString() + ")";
}

// Whether a version 4 file encrypts what the crypt filter named by StmF or
// StrF covers: an absent entry and /Identity leave it in clear.
bool FilterEncrypts(const TgtPDDictionary& encrypt, std::string_view key) {
  const TgtPDBaseObject* v = encrypt.LookUp(key);
  return v && v->IsName() && !v->IsName("Identity");
}

// A signature's /Contents is never encrypted.
bool IsSignatureDict(const TgtPDDictionary& d) {
  const TgtPDBaseObject* type = d.LookupRefObj("Type");
  return (type && (type->IsName("Sig") || type->IsName("DocTimeStamp"))) || d.LookupRefObj("ByteRange");
}

}  // namespace

void TgtPDBaseDoc::ReadEncryption(const TgtPDDictionary& Encrypt) {
  // Other handlers and the AES-256 revisions are not built: said so before
  // any password is tried, never taken for a wrong password.
  const TgtPDBaseObject* filter = Encrypt.LookUp("Filter");
  const int64_t V = IntEntry(&Encrypt, "V", 0), R = IntEntry(&Encrypt, "R", 0);
  if (!filter || !filter->IsName("Standard") || V >= 5 || R >= 5 || R < 2) throw ExUnsupportedEncryption();

  auto settings = std::make_unique<TgtEncryptionSettings>();
  // The file identifier always as "<hex>", so that a literal one is never
  // taken for hexadecimal digits.
  const TgtPDBaseObject* ids = FTrailer->LookUp("ID");
  const TgtPDBaseObject* id = ids && ids->IsArray() ? static_cast<const TgtPDArray*>(ids)->Get(0) : nullptr;
  if (id && id->IsString()) {
    const auto* s = static_cast<const TgtPDString*>(id);
    settings->SetFileID("<" + (s->IsHexString() ? s->GetString() : gtMethods::TextToHex(s->GetString())) + ">");
  }
  settings->SetOwnerPassword(Wrapped(Encrypt.LookUp("O")));
  settings->SetUserPassword(Wrapped(Encrypt.LookUp("U")));
  const TgtPDBaseObject* meta = Encrypt.LookUp("EncryptMetadata");
  settings->SetEncryptMetadata(!(meta && meta->IsBoolean() && !static_cast<const TgtPDBoolean*>(meta)->GetValue()));
  const TgtPDBaseObject* cfm = Entry(DictEntry(DictEntry(&Encrypt, "CF"), "StdCF"), "CFM");
  const bool aes = V == 4 && R == 4 && cfm && cfm->IsName("AESV2");
  settings->SetAlgorithm(aes ? cryptAES : cryptRC4);
  settings->SetPermission(static_cast<int32_t>(IntEntry(&Encrypt, "P", 0)));
  // /Length (default 40) gives the level; AESV2 has one key size, whatever
  // /Length says (it is optional from version 4 on).
  const int64_t length = IntEntry(&Encrypt, "Length", 40);
  // Writers that leave /Length out at revision 3 mostly mean 128 bits: that
  // is tried first, 40 bits after it.
  FTryLongKey = !aes && R >= 3 && !(Encrypt.LookUp("Length") && Encrypt.LookUp("Length")->IsInteger());
  if (aes)
    settings->SetLevel(elAES_128Bit);
  else if (length == 40)
    settings->SetLevel(elRC4_40Bit);
  else if (length == 128)
    settings->SetLevel(elRC4_128Bit);
  // /R picks the key derivation: a revision-3 file with a 40-bit key opens.
  settings->SetRevision(static_cast<int>(R));
  FDecryptStrings = V < 4 || FilterEncrypts(Encrypt, "StrF");
  FDecryptStreams = V < 4 || FilterEncrypts(Encrypt, "StmF");
  FEncryptSettings = std::move(settings);
}

void TgtPDBaseDoc::OpenEncrypted(const std::string& APassword) {
  std::vector<TgtPDFEncryptionLevel> levels;
  if (FTryLongKey) levels.push_back(elRC4_128Bit);
  levels.push_back(FEncryptSettings->Level());
  auto user = std::make_unique<TgtEncryptionSettings>();
  bool opened = false;
  for (TgtPDFEncryptionLevel level : levels) {
    FEncryptSettings->SetLevel(level);
    auto* crypt = new TgtCryptStream(nullptr, {}, FEncryptSettings.get(), cryptRC4, 0, 0, 0);
    FCryptStream.reset(crypt);
    user->SetAlgorithm(FEncryptSettings->Algorithm());
    user->SetLevel(level);
    if ((opened = crypt->CheckPassword(user.get(), APassword))) break;
  }
  if (!opened) {
    FUserEncryptionSettings.reset();
    FCryptStream.reset();
    FDecryptStrings = FDecryptStreams = false;
    throw ExInvalidPassword();
  }
  FUserEncryptionSettings = std::move(user);
  FOpenedSettings = FUserEncryptionSettings.get();
  FIsOwner = FUserEncryptionSettings->IsOwner();
  FPassword = APassword;
}

void TgtPDBaseDoc::SetUserEncryptionSettings(std::shared_ptr<TgtEncryptionSettings> Value) {
  if (!Value || Value == FUserEncryptionSettings) return;
  FUserEncryptionSettings = std::move(Value);
  FOpenedSettings = nullptr;
}

bool TgtPDBaseDoc::OutputEncrypted() const {
  return FUserEncryptionSettings && (FIsEncrypted || FUserEncryptionSettings->Enabled());
}

bool TgtPDBaseDoc::KeepsFileEncryption() const {
  return FIsEncrypted && FCryptStream && FUserEncryptionSettings && FUserEncryptionSettings.get() == FOpenedSettings;
}

TgtUserPermissions TgtPDBaseDoc::GetPermissions(TgtUserPermissions AUserPermissions) {
  if (!FEncryptSettings) return AUserPermissions;
  const int32_t p = FEncryptSettings->Permission();
  // The upper four bits mean something from revision 3 on, AES included.
  const bool upper = FEncryptSettings->EffectiveRevision() >= 3;
  struct Row {
    int bit;
    TgtUserPermissionsType member;
    bool upper;
  };
  static constexpr Row kRows[] = {{3, AllowPrint, false},         {4, AllowModify, false},
                                  {5, AllowCopy, false},          {6, AllowAnnotation, false},
                                  {9, AllowFormFill, true},       {10, AllowAccessibility, true},
                                  {11, AllowDocAssembly, true},   {12, AllowHighResPrint, true}};
  TgtUserPermissions result;
  for (const Row& r : kRows) {
    const bool granted = (!r.upper || upper) && (static_cast<uint32_t>(p) >> (r.bit - 1) & 1u);
    if (granted || AUserPermissions.Contains(r.member)) result.Include(r.member);
  }
  FEncryptSettings->SetUserPermissions(result);
  return result;
}

// ---- decryption of what is read ------------------------------------------------

void TgtPDBaseDoc::DecryptStrings(TgtPDBaseObject& Object, int32_t ObjNum, int32_t GenNum) {
  if (!FDecryptStrings || !FCryptStream || ObjNum == FEncryptNum) return;
  // A cross-reference stream is not encrypted, its dictionary included.
  if (Object.IsStream())
    if (const TgtPDDictionary* d = static_cast<TgtPDStream&>(Object).GetDict(); d && d->LookUp("Type") &&
                                                                             d->LookUp("Type")->IsName("XRef"))
      return;
  TgtDecrypt& decrypt = static_cast<TgtCryptStream*>(FCryptStream.get())->Decryptor();
  const auto walk = [&](auto& self, TgtPDBaseObject& o, int depth) -> void {
    if (o.IsString()) {
      auto& s = static_cast<TgtPDString&>(o);
      std::string plain;
      decrypt.DecryptString(s.Bytes(), plain, ObjNum, GenNum);
      s.SetString(plain);
      s.SetIsHex(false);
    } else if (depth > TgtPDParser::kMaxDepth) {
      return;
    } else if (o.IsArray()) {
      auto& a = static_cast<TgtPDArray&>(o);
      for (int32_t i = 0; i < a.GetLength(); ++i)
        if (TgtPDBaseObject* e = a.GetRefObj(i)) self(self, *e, depth + 1);
    } else if (o.IsDict() || o.IsStream()) {
      TgtPDDictionary* d = o.IsDict() ? &static_cast<TgtPDDictionary&>(o) : static_cast<TgtPDStream&>(o).GetDict();
      if (!d) return;
      const bool signature = IsSignatureDict(*d);
      for (int32_t i = 0; i < d->GetLength(); ++i) {
        if (signature && d->GetKey(i) == "Contents") continue;
        if (TgtPDBaseObject* v = d->GetValueRefObj(i)) self(self, *v, depth + 1);
      }
    }
  };
  walk(walk, Object, 0);
}

bool TgtPDBaseDoc::FileEncryptsStream(const TgtPDDictionary& Dict) const {
  if (!FDecryptStreams || !FCryptStream) return false;
  const TgtPDBaseObject* type = Dict.LookUp("Type");
  if (type && type->IsName("XRef")) return false;
  if (type && type->IsName("Metadata") && !FEncryptSettings->EncryptMetadata()) return false;
  return !HasIdentityCryptFilter(Dict);
}

bool HasIdentityCryptFilter(const TgtPDDictionary& Dict) {
  const TgtPDBaseObject* filter = Dict.LookUp("Filter");
  const TgtPDBaseObject* first =
      filter && filter->IsArray() ? static_cast<const TgtPDArray*>(filter)->Get(0) : filter;
  if (!first || !first->IsName("Crypt")) return false;
  const TgtPDBaseObject* parms = Dict.LookUp("DecodeParms");
  if (parms && parms->IsArray()) parms = static_cast<const TgtPDArray*>(parms)->Get(0);
  const TgtPDBaseObject* name =
      parms && parms->IsDict() ? static_cast<const TgtPDDictionary*>(parms)->LookUp("Name") : nullptr;
  return !name || name->IsName("Identity");
}

bool TgtPDBaseDoc::FileEncryptsStrings() const { return FDecryptStrings && FCryptStream; }

std::string TgtPDBaseDoc::EncryptWithFileKey(std::string_view Data, int32_t ObjNum, int32_t GenNum) const {
  if (!FCryptStream) return std::string(Data);
  const TgtDecrypt& decrypt = static_cast<TgtCryptStream*>(FCryptStream.get())->Decryptor();
  const std::string key = decrypt.FileKey();
  if (decrypt.Level() == elAES_128Bit) {
    rtl::Md5Context context;
    rtl::pdfsec::ObjectKeyContext(context, key, ObjNum, GenNum);
    return TgtxAESCrypt::Encrypt(Data, context);
  }
  std::string out(Data);
  rtl::Rc4(rtl::pdfsec::ObjectKey(key, ObjNum, GenNum), out);
  return out;
}

TgtStream* TgtPDBaseDoc::DecryptingStream(TgtStream* Data, const TgtPDDictionary& Dict, int32_t ObjNum,
                                          int32_t GenNum) {
  if (!Data || !FileEncryptsStream(Dict)) return Data;
  TgtCryptStream* crypt = TgtCryptStream::Decrypting(Data, FEncryptSettings.get(), ObjNum, GenNum);
  crypt->SetStreamOwned(true);
  // The check finds the document's file key in the settings' cache: the
  // password is not tried again for every object.
  crypt->CheckPassword(nullptr, FPassword);
  return crypt;
}

void TgtPDBaseDoc::LoadDocument(const std::u16string& FileName, const std::string& APassword) {
  if (!rtl::FileExists(FileName)) throw ExFileNotFound();
  std::unique_ptr<rtl::Stream> file;
  try {
    file = std::make_unique<rtl::FileStream>(FileName, rtl::fmOpenRead | rtl::fmShareExclusive);
  } catch (const rtl::Exception&) {
    throw ExFileOpenError();
  }
  // Objects of an earlier open may still read their file: every file stays
  // open while the document lives.
  FFiles.push_back(std::move(file));
  LoadDocument(FFiles.back().get(), APassword);
}

// ---- objects -----------------------------------------------------------------

TgtPDBaseObject* TgtPDBaseDoc::GetObject(int32_t ObjectNumber) {
  if (ObjectNumber < 0) return nullptr;
  if (FCatalog && FCatalogSlot == ObjectNumber) return FCatalog.get();
  if (FEncrypt && FEncryptNum == ObjectNumber) return FEncrypt.get();
  if (FDocInfo && FDocInfoNum == ObjectNumber) return FDocInfo.get();
  if (FCollection) {
    TgtPDBaseObject* object = FCollection->GetObject(ObjectNumber);
    if (object && !object->IsError()) return object;
    if (object) FCollection->Extract(ObjectNumber);  // an error object found there is freed
  }
  for (const auto& p : FPending)
    if (p->GetObjNumber() == ObjectNumber) return p.get();
  if (!FReader) return nullptr;
  TgtPDObjectPtr fetched = FReader->Fetch(ObjectNumber);
  if (!fetched) return nullptr;
  return Keep(std::move(fetched));
}

TgtPDBaseObject* TgtPDBaseDoc::Keep(TgtPDObjectPtr Object) {
  TgtPDBaseObject* o = Object.get();
  if (o->IsDict("Catalog") && !FCatalog) {
    FCatalog = std::move(Object);
    FCatalogSlot = o->GetObjNumber();
  } else if (o->IsDict("Encrypt") && !FEncrypt) {
    FEncrypt = std::move(Object);
    FEncryptNum = o->GetObjNumber();
  } else if (FCatalogNum >= 0 && (!FCollection || !FCollection->GetObject(o->GetObjNumber()))) {
    Collection().Add(std::move(Object));
    if (FReadJournal) FReadJournal->push_back(o->GetObjNumber());
  } else {
    FPending.push_back(std::move(Object));
  }
  return o;
}

bool TgtPDBaseDoc::Unload(int32_t ObjectNumber) {
  TgtPDBaseObject* o = FCollection ? FCollection->GetObject(ObjectNumber) : nullptr;
  if (!o || o->IsChanged() || o->IsWritten()) return false;
  // Writing a stream's data marks its dictionary, not the stream.
  if (o->IsStream()) {
    const TgtPDDictionary* dict = static_cast<TgtPDStream*>(o)->GetDict();
    if (dict && dict->IsChanged()) return false;
  }
  FCollection->Extract(ObjectNumber);
  return true;
}

// ---- catalog, Encrypt, information -----------------------------------------------

TgtPDBaseObject* TgtPDBaseDoc::Resolve(TgtPDBaseObject* Value) {
  if (Value && Value->IsIndirectRef()) return GetObject(Value->GetObjNumber());
  return Value;
}

TgtPDDictionary* TgtPDBaseDoc::GetDocRoot() {
  TgtPDBaseObject* root = FCatalog.get();
  if (!root) root = FTrailer ? Resolve(FTrailer->LookupRefObj("Root")) : nullptr;
  if (!root || !root->IsDict()) throw ExBadRootObj();
  if (FCatalogNum < 0) {
    FCatalogNum = std::max(root->GetObjNumber(), 0);
    // Objects kept aside until now join the collection.
    std::vector<TgtPDObjectPtr> pending = std::move(FPending);
    FPending.clear();
    for (auto& p : pending) {
      if (FCollection && FCollection->GetObject(p->GetObjNumber()))
        FPending.push_back(std::move(p));
      else
        Collection().Add(std::move(p));
    }
  }
  auto* catalog = static_cast<TgtPDDictionary*>(root);
  if (!catalog->LookupRefObj("Pages")) throw ExNoPageTreeObj();
  return catalog;
}

TgtPDDictionary* TgtPDBaseDoc::GetEncrypt() {
  if (FEncrypt) return static_cast<TgtPDDictionary*>(FEncrypt.get());
  TgtPDBaseObject* value = FTrailer ? FTrailer->LookupRefObj("Encrypt") : nullptr;
  if (!value || value->IsNull()) return nullptr;
  if (value->IsIndirectRef()) {
    FEncryptNum = value->GetObjNumber();
    TgtPDBaseObject* found = GetObject(FEncryptNum);
    if (FEncrypt) return static_cast<TgtPDDictionary*>(FEncrypt.get());  // it had /Type /Encrypt
    // Missing or not a dictionary: still an Encrypt entry, which is never
    // read as plain.
    if (!found || !found->IsDict()) {
      FEncrypt = std::make_unique<TgtPDDictionary>(FEncryptNum, 0, this);
      return static_cast<TgtPDDictionary*>(FEncrypt.get());
    }
    return static_cast<TgtPDDictionary*>(found);
  }
  if (value->IsDict()) return static_cast<TgtPDDictionary*>(value);
  FEncrypt = std::make_unique<TgtPDDictionary>(this);
  return static_cast<TgtPDDictionary*>(FEncrypt.get());
}

namespace {

struct ProducerSetting {
  std::mutex lock;
  std::u16string text;
};

ProducerSetting& NewInfoProducerSetting() {
  static ProducerSetting setting;
  return setting;
}

}  // namespace

void SetNewInfoProducer(const std::u16string& Producer) {
  ProducerSetting& s = NewInfoProducerSetting();
  std::lock_guard guard(s.lock);
  s.text = Producer;
}

std::u16string NewInfoProducer() {
  ProducerSetting& s = NewInfoProducerSetting();
  std::lock_guard guard(s.lock);
  return s.text;
}

TgtPDDictionary* TgtPDBaseDoc::GetDocInfo() {
  if (FDocInfo) return static_cast<TgtPDDictionary*>(FDocInfo.get());
  if (!FTrailer) return nullptr;
  TgtPDBaseObject* value = FTrailer->LookupRefObj("Info");
  if (value && value->IsDict()) return static_cast<TgtPDDictionary*>(value);  // direct: the trailer's
  if (value && value->IsIndirectRef()) {
    const int32_t num = value->GetObjNumber();
    // Into the slot, out of wherever it was kept.
    TgtPDObjectPtr info;
    if (FCollection && FCollection->GetObject(num)) info = FCollection->Extract(num);
    for (auto it = FPending.begin(); !info && it != FPending.end(); ++it)
      if ((*it)->GetObjNumber() == num) {
        info = std::move(*it);
        FPending.erase(it);
        break;
      }
    if (!info && FReader) info = FReader->Fetch(num);
    if (info && info->IsDict()) {
      auto* dict = static_cast<TgtPDDictionary*>(info.get());
      const TgtPDBaseObject* date = dict->LookupRefObj("CreationDate");
      if (date && date->IsString() && static_cast<const TgtPDString*>(date)->IsHexString()) {
        const std::string text = static_cast<const TgtPDString*>(date)->GetHexToString();
        const bool changed = dict->IsChanged();
        dict->SetKeyValue("CreationDate", std::make_unique<TgtPDString>(text, false));
        dict->SetIsChanged(changed);
      }
      FDocInfoNum = num;
      FDocInfo = std::move(info);
      return dict;
    }
    if (info) Keep(std::move(info));  // not a dictionary: back where it belongs
  }
  TgtPDXRef* xref = FReader ? FReader->GetXRef() : nullptr;
  const int32_t num = (xref ? xref->GetLastObjectNumber() : 0) + 1;
  if (xref) xref->SetLastObjectNumber(num);
  auto info = std::make_unique<TgtPDDictionary>(num, 0, this);
  if (const std::u16string producer = NewInfoProducer(); !producer.empty())
    info->Add("Producer", std::make_unique<TgtPDString>(rtl::WideToAnsi(producer), false));
  FTrailer->SetKeyValue("Info", std::make_unique<TgtPDIndirectRef>(num, 0));
  TgtPDDictionary* result = info.get();
  AddToCollection(std::move(info));
  return result;
}

TgtPDDictionary* TgtPDBaseDoc::GetTrailer() {
  if (FTrailer && FSaveOptions.Full) FTrailer->Remove("Prev");
  return FTrailer.get();
}

void TgtPDBaseDoc::GetDocID(std::string& InstanceID, std::string& PermanentID) {
  const TgtPDBaseObject* id = FTrailer ? FTrailer->LookUp("ID") : nullptr;
  if (!id || !id->IsArray()) return;
  const auto* a = static_cast<const TgtPDArray*>(id);
  const TgtPDBaseObject* first = a->Get(0);
  const TgtPDBaseObject* second = a->Get(1);
  if (first && first->IsString()) InstanceID = static_cast<const TgtPDString*>(first)->GetString();
  if (second && second->IsString()) PermanentID = static_cast<const TgtPDString*>(second)->GetString();
}

void TgtPDBaseDoc::SetDocID(const std::string& InstanceID, const std::string& PermanentID) {
  if (!FTrailer) return;
  TgtPDBaseObject* id = FTrailer->LookUp("ID");
  if (id && id->IsArray() && static_cast<TgtPDArray*>(id)->GetLength() >= 2) {
    auto* a = static_cast<TgtPDArray*>(id);
    a->SetValue(std::make_unique<TgtPDString>(InstanceID, true), 0);
    a->SetValue(std::make_unique<TgtPDString>(PermanentID, true), 1);
    return;
  }
  auto a = std::make_unique<TgtPDArray>(this);
  a->Add(std::make_unique<TgtPDString>(InstanceID, true));
  a->Add(std::make_unique<TgtPDString>(PermanentID, true));
  FTrailer->SetKeyValue("ID", std::move(a));
}

TgtPDDictionary* TgtPDBaseDoc::GetLinearized() {
  if (FLinearizedSearched) return FLinearizedObject.get();
  FLinearizedSearched = true;
  TgtPDXRef* xref = FReader ? FReader->GetXRef() : nullptr;
  if (!xref || !xref->GetStream()) return nullptr;
  TgtBaseStream* file = xref->GetStream();
  // Streams are not read here: the scan looks for the first object header
  // whose object is a dictionary and stops at the end of the data.
  TgtPDParser parser(nullptr, new TgtPDLexer(file->MakeSubStream(0, file->GetSize(), false), true), false);
  int held = 0;
  for (;;) {
    TgtPDObjectPtr o = parser.GetObject();
    if (o->IsEOF()) break;
    if (o->IsInteger()) {
      held = std::min(held + 1, 2);
      continue;
    }
    if (o->IsCommand("obj") && held == 2) {
      TgtPDObjectPtr body = parser.GetObject();
      if (body->IsDict()) {
        auto* dict = static_cast<TgtPDDictionary*>(body.get());
        if (dict->LookupRefObj("Linearized")) {
          body.release();
          FLinearizedObject.reset(dict);
          BindToDoc(dict, this);
        }
        break;
      }
    }
    held = 0;
  }
  return FLinearizedObject.get();
}

bool TgtPDBaseDoc::GetNeedAppearance() {
  TgtPDDictionary* root;
  try {
    root = GetDocRoot();
  } catch (const EPDFProcessor&) {
    return false;
  }
  const TgtPDBaseObject* form = root->LookUp("AcroForm");
  if (!form || !form->IsDict()) return false;
  const TgtPDBaseObject* need = static_cast<const TgtPDDictionary*>(form)->LookUp("NeedAppearances");
  return need && need->IsBoolean() && static_cast<const TgtPDBoolean*>(need)->GetValue();
}

// ---- saving ------------------------------------------------------------------

void TgtPDBaseDoc::SaveDocument(rtl::Stream* Stream) {
  if (FDocSaved) throw EPDFProcessor(std::u16string(u"The document has already been saved"));
  if (!Stream) throw ExInvalidStream();
  // A save renumbers the objects it writes, also when it fails half-way:
  // the document is spent either way.
  FDocSaved = true;
  FWriter = std::make_unique<TgtPDWriter>(this);
  try {
    FWriter->SaveDocument(Stream);
  } catch (...) {
    // The writer's view of the caller's stream goes while the stream is
    // still there: a refused signature leaves the caller to free it.
    FWriter.reset();
    throw;
  }
  FWriter.reset();
}

void TgtPDBaseDoc::SaveDocument(const std::u16string& FileName) {
  if (FileName.empty()) throw ExInvalidFileName();
  if (FDocSaved) throw EPDFProcessor(std::u16string(u"The document has already been saved"));
  FDocSaved = true;
  FWriter = std::make_unique<TgtPDWriter>(this);
  FWriter->SaveDocument(FileName);
  FWriter.reset();
}

TgtSignature& TgtPDBaseDoc::GetSignature() {
  if (!FSignature) FSignature = std::make_unique<TgtSignature>();
  return *FSignature;
}

bool TgtPDBaseDoc::ReadsFile(const std::string& Utf8Path) const {
  struct stat st {};
  return FSourceIno != 0 && ::stat(Utf8Path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == FSourceDev &&
         static_cast<uint64_t>(st.st_ino) == FSourceIno;
}

void TgtPDBaseDoc::SetSaveOptions(const std::string& Header, bool Incremental, bool Full, bool Copy, bool Linearize,
                                  bool UniDirectional, bool UnCompressed, bool Compressed, bool KeepModDate) {
  FSaveOptions = TgtPDSaveOptions{Header, Incremental, Full, Copy, Linearize, UniDirectional, KeepModDate,
                                  UnCompressed, Compressed};
}

}  // namespace pdf
