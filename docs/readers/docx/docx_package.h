#pragma once
// A DOCX file as an Open Packaging Conventions package: the package
// relationships ("_rels/.rels"), the parts and their own relationships, and
// the DOCX view that finds the main document and the parts related to it.
//
// One ZIP reader serves the package for its whole life, so everything the
// parsers extract counts against one budget (kPackageExtractLimit); an XML
// part over kMaxXmlPartSize is refused, since a parser holds it whole, twice
// over, in memory. Targets resolve as OPC says: relative to the source
// part's folder, "/" from the package root, ".." never above the root;
// external targets are never opened. Part names only ever reach the ZIP
// reader, never the file system.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/streams.h"
#include "platform/zip/zip_reader.h"

namespace readers {

enum TgtTargetMode { tmInternal, tmExternal };
enum TgtFileMode { tfCreated, tfOpened };

struct TgtPackageRelationShip {
  std::u16string Id;
  std::u16string RelationshipType;
  // The archive entry name of an internal target; an external target as
  // written.
  std::u16string TargetURI;
  TgtTargetMode TargetMode = tmInternal;
};
using TgtRelationList = std::vector<TgtPackageRelationShip>;

// The relationship types looked up by type.
inline constexpr std::u16string_view kRelOfficeDocument =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::u16string_view kRelStyles =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::u16string_view kRelNumbering =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";
inline constexpr std::u16string_view kRelSettings =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
inline constexpr std::u16string_view kRelTheme =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
inline constexpr std::u16string_view kRelCoreProperties =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

// Everything one package extracts, and one XML part.
constexpr int64_t kPackageExtractLimit = int64_t{1} << 30;
constexpr int64_t kMaxXmlPartSize = int64_t{64} << 20;

// Resolves a relationship target against the folder of its source part
// ("" for the package root): "/" starts from the root, "." and ".." are
// resolved and never climb above the root, and the result has no leading
// "/". Query and fragment are dropped.
std::u16string ResolveTarget(std::u16string_view ASourceFolder, std::u16string_view ATarget);

class TgtPackagePart;

class TgtZipPackage {
 public:
  // Opens the archive (ziparchive::ZipError "Not a valid ZIP archive: ..."
  // for anything else) and reads the package relationships. The stream is
  // read while opening only.
  TgtZipPackage(rtl::Stream& AStream, TgtFileMode ATargetFileMode);
  // Loads the whole file first.
  TgtZipPackage(const std::u16string& APackagePath, TgtFileMode ATargetFileMode);
  ~TgtZipPackage();
  TgtZipPackage(const TgtZipPackage&) = delete;
  TgtZipPackage& operator=(const TgtZipPackage&) = delete;

  // The last relationship of that type (or Id) in file order, or null.
  const TgtPackageRelationShip* GetPackageRelationshipsByType(std::u16string_view ARelationshipType) const;
  const TgtPackageRelationShip* GetRelationship(std::u16string_view AId) const;
  bool RelationshipExists(std::u16string_view AId) const { return GetRelationship(AId) != nullptr; }
  void DeleteRelationship(std::u16string_view AId);
  const TgtRelationList& Relations() const { return FRelationList; }
  TgtFileMode FileMode() const { return LFileMode; }

  // The part of that entry name, its relationships read; the caller owns it.
  std::unique_ptr<TgtPackagePart> GetPart(const std::u16string& AURI);

  // Whether the archive has the entry (names compared ignoring ASCII case).
  bool Exists(std::u16string_view AName) const { return LAbUnZipper->Exists(AName); }
  // The entry's bytes in a new stream at position 0, empty for an absent
  // entry; ZipError past the limits or for damaged data. An XML part is
  // held to kMaxXmlPartSize.
  std::unique_ptr<rtl::MemoryStream> Extract(std::u16string_view AName, bool AXmlPart);
  // The relationships of a relationship part (an absent or unreadable part
  // has none), targets resolved against ASourceFolder.
  TgtRelationList ReadRelations(std::u16string_view ARelsName, std::u16string_view ASourceFolder);

 private:
  void Open(rtl::Stream& AStream);
  std::unique_ptr<rtl::MemoryStream> LPackageStream;
  std::unique_ptr<ziparchive::ZipReader> LAbUnZipper;
  TgtFileMode LFileMode;
  TgtRelationList FRelationList;
};

// A part's way into its package; the package is borrowed and outlives it.
class TgtZipPackageForPart {
 public:
  explicit TgtZipPackageForPart(TgtZipPackage& APackage) : LPackage(&APackage) {}
  TgtZipPackage& Package() const { return *LPackage; }

 private:
  TgtZipPackage* LPackage;
};

class TgtPackagePart {
 public:
  TgtPackagePart(TgtZipPackage& APackage, std::u16string AURI);

  const std::u16string& URI() const { return FURI; }
  // The folder part of the name ("" at the root).
  std::u16string Folder() const;
  const TgtPackageRelationShip* GetRelationship(std::u16string_view AId) const;
  const TgtPackageRelationShip* GetRelationshipsByType(std::u16string_view ARelationshipType) const;
  bool RelationshipExists(std::u16string_view AId) const { return GetRelationship(AId) != nullptr; }
  const TgtRelationList& Relations() const { return FRelationList; }
  // The part's bytes in a new stream (see TgtZipPackage::Extract).
  std::unique_ptr<rtl::MemoryStream> GetStream(bool AXmlPart = true) const;
  void DeleteRelationship(std::u16string_view) {}

 private:
  std::u16string FURI;
  TgtZipPackageForPart LgtZipPackageForPart;
  TgtRelationList FRelationList;
};

class TgtDocXPackagePart {
 public:
  explicit TgtDocXPackagePart(std::unique_ptr<TgtPackagePart> APackagePart) : FPackagePart(std::move(APackagePart)) {}
  TgtPackagePart& PackagePart() const { return *FPackagePart; }

 private:
  std::unique_ptr<TgtPackagePart> FPackagePart;
};

class TgtDOCXPackage {
 public:
  // Opens the package over the stream, which the package reads while
  // opening only. ZipError for a stream that is no ZIP archive.
  TgtDOCXPackage(rtl::Stream& AStream, TgtFileMode AFileMode);
  TgtDOCXPackage(const std::u16string& AFileName, TgtFileMode AFileMode);
  ~TgtDOCXPackage();

  // Whether the officeDocument relationship leads to a part.
  bool DocLoaded() const { return FDocLoded; }
  TgtZipPackage& Package() const { return *FPackage; }
  const TgtPackageRelationShip* PackageRelationShip() const { return FPackageRelationShip; }
  TgtDocXPackagePart* MainDocumentPart() const { return FMainDocumentPart.get(); }

  // New streams the caller owns, or null when the part is absent.
  std::unique_ptr<rtl::MemoryStream> GetMainDocumentStream();
  std::unique_ptr<rtl::MemoryStream> GetStyleStream() { return RelatedStream(kRelStyles); }
  std::unique_ptr<rtl::MemoryStream> GetNumberingStream() { return RelatedStream(kRelNumbering); }
  std::unique_ptr<rtl::MemoryStream> GetDocumentSettingsStream() { return RelatedStream(kRelSettings); }
  std::unique_ptr<rtl::MemoryStream> GetThemeStream() { return RelatedStream(kRelTheme); }
  std::unique_ptr<rtl::MemoryStream> GetCorePropStream();
  // The part the main document's relationship AId targets (pictures and
  // other binary parts: not held to the XML bound).
  std::unique_ptr<rtl::MemoryStream> GetResourceStream(std::u16string_view AId);
  // The part the main document's relationship AId targets, with its own
  // relationships; null for an empty or unknown Id or an external target.
  std::unique_ptr<TgtDocXPackagePart> GetPackagePart(std::u16string_view AId);
  std::unique_ptr<rtl::MemoryStream> GetPartStream(const TgtDocXPackagePart& ADOCXPart) {
    return ADOCXPart.PackagePart().GetStream();
  }

 private:
  void Open(rtl::Stream& AStream, TgtFileMode AFileMode);
  std::unique_ptr<rtl::MemoryStream> RelatedStream(std::u16string_view AType);
  std::unique_ptr<rtl::MemoryStream> FStream;
  std::unique_ptr<TgtZipPackage> FPackage;
  const TgtPackageRelationShip* FPackageRelationShip = nullptr;
  bool FDocLoded = false;
  std::unique_ptr<TgtDocXPackagePart> FMainDocumentPart;
};

}  // namespace readers
