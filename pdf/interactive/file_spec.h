#pragma once
// The view over a file specification: a plain string holding a file name,
// or a dictionary that may carry an embedded file. Only /UF, /F, /Desc, /V,
// /FS and /EF with its /F stream are read or written.
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/core/containers.h"
#include "pdf/core/element.h"
#include "platform/rtl/streams.h"

namespace pdf {

enum TgtPDFileSystem : uint8_t { fsNone, fsURL };

class TgtPDFileSpec : public TgtPDElement {
 public:
  // Without an object: the properties live in memory only.
  TgtPDFileSpec();
  // Over a dictionary or a string (or nullptr), which stays the document's;
  // a dictionary's /EF is taken now.
  explicit TgtPDFileSpec(TgtPDBaseObject* AFileSpecObj);
  ~TgtPDFileSpec() override;

  // Read: a dictionary's /UF string, else its /F string, or a string
  // specification's text (FileNameText), replaces the stored name at every
  // read. Write: an existing /F and /UF string each take the text's
  // text-string bytes (a hex one as their digits), a missing /F is added as
  // a hex string; otherwise stored only.
  std::u16string FileName();
  void SetFileName(const std::u16string& Value);
  // /Desc, read while none is stored; written as FileName.
  std::u16string Description();
  void SetDescription(const std::u16string& Value);
  // /V.
  bool IsVolatile();
  void SetIsVolatile(bool Value);
  // Whether the dictionary had /EF when the view was made; writing changes
  // the property only.
  bool IsEmbedded() const { return FIsEmbedded; }
  void SetIsEmbedded(bool Value) { FIsEmbedded = Value; }
  // /FS /URL gives fsURL. Writing fsURL makes /FS the name URL, fsNone
  // removes /FS.
  TgtPDFileSystem FileSystem();
  void SetFileSystem(TgtPDFileSystem Value);
  // The decoded data of /EF /F when that is a stream, read once (through
  // the capped whole-stream reader) and kept for the view's life; nullptr
  // without /EF or when /EF /F is no stream. A decoder whose output passes
  // the cap raises ExOutOfMemory.
  rtl::MemoryStream* EmbeddedFileStream();
  // Stored without writing anything.
  void SetEmbeddedFileStream(std::unique_ptr<rtl::MemoryStream> Value) { FEmbeddedStream = std::move(Value); }

 private:
  TgtPDDictionary* Dict() const;

  std::u16string FFileName;
  bool FIsVolatile = false;
  std::u16string FDescription;
  bool FIsEmbedded = false;
  std::unique_ptr<rtl::MemoryStream> FEmbeddedStream;
  TgtPDBaseObject* FEFObj = nullptr;
  TgtPDFileSystem FFileSystem = fsNone;
};

// The helpers every typed view of this folder writes its entries with.
namespace interactive {

// The string's bytes (a hex string's decoded) read as a text string.
std::u16string StringText(const TgtPDString& AString);
// A file name: a hex string's bytes (not its digits), UTF-16LE after FF FE,
// otherwise read as a text string.
std::u16string FileNameText(const TgtPDString& AString);
// ADict's Key when it is a string: its text into AText, true.
bool ReadString(const TgtPDDictionary* ADict, std::string_view Key, std::u16string& AText);
// An existing string entry takes the text's text-string bytes and keeps its
// hex flag; otherwise the entry becomes a new hex string of them.
void WriteString(TgtPDDictionary& ADict, std::string_view Key, const std::u16string& AText);
bool ReadBool(const TgtPDDictionary* ADict, std::string_view Key, bool& AValue);
void WriteBool(TgtPDDictionary& ADict, std::string_view Key, bool AValue);
// An existing name entry is renamed; otherwise a new name is set.
void WriteName(TgtPDDictionary& ADict, std::string_view Key, std::string_view AName);

}  // namespace interactive

}  // namespace pdf
