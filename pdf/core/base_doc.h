#pragma once
// The base document: the core of an opened or new PDF file through which
// every object is reached by number. It owns the reader (and through it the
// cross-reference table), the trailer, the catalog, Encrypt and information
// slots and the store of loaded and created objects.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/collection.h"
#include "pdf/core/containers.h"
#include "pdf/core/reader.h"
#include "pdf/core/signature.h"
#include "pdf/filters/security/encryption_settings.h"

namespace pdf {

class TgtPDWriter;
class TgtCryptStream;

// The save options; only Header, Incremental and Full matter to a save.
struct TgtPDSaveOptions {
  std::string Header;
  bool Incremental = false, Full = false, Copy = false, Linearize = false, UniDirectional = false,
       KeepModDate = false, UnCompressed = false, Compressed = false;
};

// The /Producer of the information dictionary that GetDocInfo makes for a
// file without one. The program sets its own name and version once at
// start-up; any thread may read it. Empty (the default): no /Producer.
void SetNewInfoProducer(const std::u16string& Producer);
std::u16string NewInfoProducer();

class TgtPDBaseDoc : public TgtObject {
 public:
  TgtPDBaseDoc();
  ~TgtPDBaseDoc() override;
  TgtPDBaseDoc(const TgtPDBaseDoc&) = delete;
  TgtPDBaseDoc& operator=(const TgtPDBaseDoc&) = delete;

  // Opens the file: builds the table (repairing it when needed) and reads
  // the trailer. No trailer: ExInvalidPDFFile "Invalid PDF Document". A file
  // with an Encrypt dictionary opens when APassword is its owner or its user
  // password, and its strings and streams then read decrypted; otherwise
  // ExInvalidPassword "Invalid password", and the document has no user
  // settings. Encryption other than the standard handler's revisions 2 to 4
  // (AES-256, other handlers) raises ExUnsupportedEncryption "Unsupported
  // encryption" before any password is tried. AStream stays the caller's and
  // must outlive the document. Opening again replaces the reader and keeps
  // the rest.
  void LoadDocument(rtl::Stream* AStream, const std::string& APassword);
  // Also ExFileNotFound "File Not Found" and ExFileOpenError "File Open
  // error"; the document keeps the file open until it goes.
  void LoadDocument(const std::u16string& FileName, const std::string& APassword);

  // The object of that number, owned by the document; nullptr when there is
  // none (free, unreadable, or an error object). The catalog, Encrypt and
  // information slots come first, then the collection, then the file.
  TgtPDBaseObject* GetObject(int32_t ObjectNumber);
  // A new indirect object passes to the collection, made on first use
  // (TgtPDCollection::Add's errors).
  void AddToCollection(TgtPDObjectPtr&& Value);
  // The written flag of the object of that number; false when there is none.
  bool IsObjectWritten(int32_t ObjectNumber);
  // nullptr before the first object is stored.
  TgtPDCollection* GetCollection() const { return FCollection.get(); }

  // The catalog: ExBadRootObj "Catalog not found" when /Root is missing or
  // not a dictionary, ExNoPageTreeObj "No Page Entry in Catalog" when it has
  // no /Pages.
  TgtPDDictionary* GetDocRoot();
  // The Encrypt dictionary, or nullptr.
  TgtPDDictionary* GetEncrypt();
  // The information dictionary; without one a new one (with the Producer
  // of NewInfoProducer) numbered LastObjectNumber + 1, which the trailer
  // then names.
  TgtPDDictionary* GetDocInfo();
  // The trailer; under full-save options without its Prev.
  TgtPDDictionary* GetTrailer();
  // The stored texts of the trailer's two /ID strings (hex digits for hex
  // strings); both left unchanged without /ID.
  void GetDocID(std::string& InstanceID, std::string& PermanentID);
  // Sets /ID to two hex strings holding these texts.
  void SetDocID(const std::string& InstanceID, const std::string& PermanentID);
  // The linearization dictionary: that of the file's first object when it is
  // a dictionary with /Linearized; nullptr otherwise. Looked for once.
  TgtPDDictionary* GetLinearized();
  // /NeedAppearances of the catalog's /AcroForm; false when absent.
  bool GetNeedAppearance();

  TgtPDReader* GetReader() const { return FReader.get(); }
  // The file has an Encrypt dictionary.
  bool GetIsEncrypted() const { return FIsEncrypted; }
  bool IsEncrypted() const { return FIsEncrypted; }
  // The file was opened with its owner password.
  bool IsOwner() const { return FIsOwner; }
  // The password that opened the file (empty for a file that is not
  // encrypted).
  const std::string& GetPassword() const { return FPassword; }
  // The settings read from the file's Encrypt dictionary (/O, /U, /P, the
  // file identifier, level, algorithm, revision); nullptr when the file is
  // not encrypted.
  TgtEncryptionSettings* GetEncryptSettings() const { return FEncryptSettings.get(); }
  // The encryption of the output: after an encrypted open, the settings the
  // password check filled (enabled, the passwords, the file's level and the
  // permissions it grants), so the file saves with its own protection. A
  // save encrypts when the file was encrypted or these are enabled.
  TgtEncryptionSettings* UserEncryptionSettings() const { return FUserEncryptionSettings.get(); }
  // Replaces the output settings; nullptr changes nothing. The document
  // object keeps holding the settings it hands over.
  void SetUserEncryptionSettings(std::shared_ptr<TgtEncryptionSettings> Value);
  // The members /P grants (print, modify, copy, annotate; from revision 3
  // on also form fill, accessibility, assembly and high-resolution print)
  // together with AUserPermissions, kept in the file's settings. A file that
  // is not encrypted gives AUserPermissions back.
  TgtUserPermissions GetPermissions(TgtUserPermissions AUserPermissions);
  // The save writes strings and streams encrypted.
  bool OutputEncrypted() const;
  // The output settings are still those of the encrypted open: a full save
  // then keeps the file's Encrypt dictionary, /ID and file key, so both of
  // its passwords, its revision, /P and method stay (the owner password
  // the open filled in after a user-password open is nobody's).
  bool KeepsFileEncryption() const;

  // Decryption of what the parser reads from the file. Strings of the object
  // of that number are decrypted in place (not those of the Encrypt
  // dictionary, nor a signature's /Contents); Data, the stored bytes of a
  // stream object, comes back wrapped in a decrypting stream that owns it,
  // or as it is when the stream is not encrypted (cross-reference streams,
  // metadata left in clear, identity crypt filters).
  void DecryptStrings(TgtPDBaseObject& Object, int32_t ObjNum, int32_t GenNum);
  TgtStream* DecryptingStream(TgtStream* Data, const TgtPDDictionary& Dict, int32_t ObjNum, int32_t GenNum);
  // What the file's own encryption covers, and encryption with its file key:
  // an update of an encrypted file is encrypted as the file is.
  bool FileEncryptsStrings() const;
  bool FileEncryptsStream(const TgtPDDictionary& Dict) const;
  std::string EncryptWithFileKey(std::string_view Data, int32_t ObjNum, int32_t GenNum) const;
  TgtPDSaveOptions GetSaveOptions() const { return FSaveOptions; }
  // The version the opened file's header states ("1.7", "2.0"), empty when
  // it states none. A complete save never writes a lower one: a PDF 2.0
  // file stays PDF 2.0 whatever header the save options carry.
  const std::string& SourceVersion() const { return FSourceVersion; }
  void SetSourceVersion(std::string Value) { FSourceVersion = std::move(Value); }
  void SetSaveOptions(const std::string& Header, bool Incremental, bool Full, bool Copy, bool Linearize,
                      bool UniDirectional, bool UnCompressed, bool Compressed, bool KeepModDate);

  // Saves through a writer made for this save (writer.h): a complete file
  // when the save options say Full (Header starts it, e.g. "%PDF-1.7" CR
  // LF), an update appended to a copy of the opened file when they say
  // Incremental. A document saves once: later calls raise EPDFProcessor
  // "The document has already been saved"; the objects keep the numbers the
  // save gave them, and the collection stays until the document goes.
  void SaveDocument(rtl::Stream* Stream);
  // Also ExInvalidFileName "Invalid file name" for an empty name and
  // ExFileCreateError "File create error: " + the system's message when the
  // file cannot be created or is the file the document reads.
  void SaveDocument(const std::u16string& FileName);
  TgtPDWriter* GetWriter() const { return FWriter.get(); }
  // The file at that path is the one the document was loaded from.
  bool ReadsFile(const std::string& Utf8Path) const;
  bool GetDocSaved() const { return FDocSaved; }
  // The next save signs (set by the form-field layer); a document that
  // already holds a signature is saved as an update.
  bool GetSignDoc() const { return FSignDoc; }
  void SetSignDoc(bool Value) { FSignDoc = Value; }
  bool GetIsSigned() const { return FSigned; }
  void SetIsSigned(bool Value) { FSigned = Value; }
  // The signing parameters of the next save, made on first use.
  TgtSignature& GetSignature();
  // The number of the signature placeholder the form-field layer created
  // (0 when none): the dictionary the signing save overwrites.
  int32_t GetSignatureObjNum() const { return FSignatureObjNum; }
  void SetSignatureObjNum(int32_t Value) { FSignatureObjNum = Value; }
  // The object of that number when it is already in memory; never reads
  // the file.
  TgtPDBaseObject* FindLoaded(int32_t ObjectNumber);
  // While a journal is set, the number of every object read from the file
  // into the collection is appended to it (a page display notes what it
  // read, to free it again afterwards); nullptr ends the noting.
  std::vector<int32_t>* ReadJournal() const { return FReadJournal; }
  void SetReadJournal(std::vector<int32_t>* Value) { FReadJournal = Value; }
  // Frees the collection's object of that number unless it was changed or
  // written, so that its next use reads it from the file again. Whoever
  // calls it makes sure nothing points into the object any more. False
  // when the object stays (or there is none).
  bool Unload(int32_t ObjectNumber);

  // Present and without effect.
  void CloseDocument() {}
  void ForceIntermediateSave() {}
  void SetMaxDocStorage(int32_t) {}
  void SaveDocument() {}
  TgtPDBaseObject* GetObject(const std::string&) { return nullptr; }
  TgtPDBaseObject* GetHintTable() { return nullptr; }
  int32_t GetMajorVersion() const { return 0; }
  int32_t GetMinorVersion() const { return 0; }
  bool IsFullCompressed() const { return false; }
  bool IsLinearized() const { return false; }
  bool IsPartialCompressed() const { return false; }

 private:
  TgtPDCollection& Collection();
  // Stores a newly fetched object in its slot, the collection, or (before
  // the catalog's number is known) the pending list.
  TgtPDBaseObject* Keep(TgtPDObjectPtr Object);
  // Resolves a value taken from the trailer.
  TgtPDBaseObject* Resolve(TgtPDBaseObject* Value);
  // Reads the Encrypt dictionary into FEncryptSettings.
  void ReadEncryption(const TgtPDDictionary& Encrypt);
  void OpenEncrypted(const std::string& APassword);

  std::vector<std::unique_ptr<rtl::Stream>> FFiles;  // opened by name; outlive every object
  std::unique_ptr<TgtPDCollection> FCollection;
  // Objects fetched before the catalog's number is known: the document owns
  // them; those of an open are freed at its end, later ones move to the
  // collection when the catalog is found.
  std::vector<TgtPDObjectPtr> FPending;
  std::unique_ptr<TgtPDReader> FReader;
  std::unique_ptr<TgtPDDictionary> FTrailer;
  std::unique_ptr<TgtPDDictionary> FLinearizedObject;
  std::unique_ptr<TgtPDWriter> FWriter;
  std::unique_ptr<TgtPDBaseObject> FCatalog, FEncrypt, FDocInfo;
  int32_t FCatalogNum = -1, FEncryptNum = -1, FDocInfoNum = -1;
  // The numbers the slots were filled under: a full save renumbers the
  // objects, while lookups go on by the numbers of the opened file.
  int32_t FCatalogSlot = -1;
  // The file the document reads (device and inode), which no save may
  // truncate; 0 0 when it reads a stream that is no file.
  uint64_t FSourceDev = 0, FSourceIno = 0;
  bool FDocSaved = false, FSignDoc = false, FSigned = false;
  bool FLinearizedSearched = false;
  bool FIsEncrypted = false;
  bool FIsOwner = false;
  std::vector<int32_t>* FReadJournal = nullptr;
  std::string FPassword;
  std::unique_ptr<TgtEncryptionSettings> FEncryptSettings;
  std::shared_ptr<TgtEncryptionSettings> FUserEncryptionSettings;
  const TgtEncryptionSettings* FOpenedSettings = nullptr;  // those the open made
  // Keyed by the password check; decrypts every string and stream read.
  TgtStreamRef FCryptStream;
  // Whether strings and streams are encrypted at all: a crypt filter of
  // /Identity leaves them in clear.
  bool FDecryptStrings = false, FDecryptStreams = false;
  // Revision 3 or later without /Length: 128 bits are tried before 40.
  bool FTryLongKey = false;
  TgtPDSaveOptions FSaveOptions;
  std::string FSourceVersion;
  std::unique_ptr<TgtSignature> FSignature;
  int32_t FSignatureObjNum = 0;
};

// The stream's first filter is /Crypt naming the identity crypt filter
// (its default): its data is stored in clear in an encrypted file.
bool HasIdentityCryptFilter(const TgtPDDictionary& Dict);

}  // namespace pdf
