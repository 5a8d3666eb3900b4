#include "docs/readers/docx/docx_package.h"

#include <algorithm>

#include "docs/readers/xml/xml_parser.h"

namespace readers {

namespace {

std::vector<std::u16string_view> Segments(std::u16string_view path) {
  std::vector<std::u16string_view> out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'/', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

const TgtPackageRelationShip* LastMatch(const TgtRelationList& list, std::u16string_view value,
                                        std::u16string TgtPackageRelationShip::*field) {
  // The last of several in file order wins.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it).*field == value) return &*it;
  return nullptr;
}

}  // namespace

std::u16string ResolveTarget(std::u16string_view ASourceFolder, std::u16string_view ATarget) {
  ATarget = ATarget.substr(0, ATarget.find_first_of(u"?#"));
  std::vector<std::u16string_view> parts;
  if (ATarget.empty() || ATarget.front() != u'/') parts = Segments(ASourceFolder);
  for (std::u16string_view segment : Segments(ATarget)) {
    if (segment == u".") continue;
    if (segment == u"..") {
      if (!parts.empty()) parts.pop_back();  // never above the root
      continue;
    }
    parts.push_back(segment);
  }
  std::u16string out;
  for (std::u16string_view segment : parts) {
    if (!out.empty()) out += u'/';
    out += segment;
  }
  return out;
}

// --- the package --------------------------------------------------------------------------

TgtZipPackage::TgtZipPackage(rtl::Stream& AStream, TgtFileMode ATargetFileMode) : LFileMode(ATargetFileMode) {
  Open(AStream);
}

TgtZipPackage::TgtZipPackage(const std::u16string& APackagePath, TgtFileMode ATargetFileMode)
    : LFileMode(ATargetFileMode) {
  rtl::FileStream file(APackagePath, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  LPackageStream = std::make_unique<rtl::MemoryStream>();
  LPackageStream->CopyFrom(file, 0);
  Open(*LPackageStream);
}

TgtZipPackage::~TgtZipPackage() = default;

void TgtZipPackage::Open(rtl::Stream& AStream) {
  ziparchive::ZipLimits limits;
  limits.maxTotalSize = kPackageExtractLimit;
  LAbUnZipper = std::make_unique<ziparchive::ZipReader>(AStream, limits);
  FRelationList = ReadRelations(u"_rels/.rels", u"");
}

std::unique_ptr<rtl::MemoryStream> TgtZipPackage::Extract(std::u16string_view AName, bool AXmlPart) {
  auto out = std::make_unique<rtl::MemoryStream>();
  if (AXmlPart)
    LAbUnZipper->Extract(AName, *out, kMaxXmlPartSize);
  else
    LAbUnZipper->Extract(AName, *out);
  out->SetPosition(0);
  return out;
}

TgtRelationList TgtZipPackage::ReadRelations(std::u16string_view ARelsName, std::u16string_view ASourceFolder) {
  TgtRelationList list;
  if (!Exists(ARelsName)) return list;
  std::unique_ptr<rtl::MemoryStream> stream = Extract(ARelsName, true);
  IXMLDocument doc;
  doc.Load(*stream);
  stream.reset();
  const xml::TXmlNode* root = doc.DocumentElement();
  if (!root) return list;
  const xml::TXmlNodeList& children = root->ChildNodes();
  for (int i = 0; i < children.Count(); ++i) {
    const xml::TXmlNode* node = children.Get(i);
    if (node->NodeType() != xml::ntElement || node->Name().empty()) continue;
    TgtPackageRelationShip rel;
    rel.Id = GetAttribute(node, u"Id");
    if (rel.Id.empty()) continue;
    rel.RelationshipType = GetAttribute(node, u"Type");
    const std::u16string target = GetAttribute(node, u"Target");
    if (GetAttribute(node, u"TargetMode") == u"External") {
      rel.TargetMode = tmExternal;
      rel.TargetURI = target;
    } else {
      rel.TargetURI = ResolveTarget(ASourceFolder, target);
    }
    list.push_back(std::move(rel));
  }
  return list;
}

const TgtPackageRelationShip* TgtZipPackage::GetPackageRelationshipsByType(
    std::u16string_view ARelationshipType) const {
  return LastMatch(FRelationList, ARelationshipType, &TgtPackageRelationShip::RelationshipType);
}

const TgtPackageRelationShip* TgtZipPackage::GetRelationship(std::u16string_view AId) const {
  return LastMatch(FRelationList, AId, &TgtPackageRelationShip::Id);
}

void TgtZipPackage::DeleteRelationship(std::u16string_view AId) {
  std::erase_if(FRelationList, [&](const TgtPackageRelationShip& r) { return r.Id == AId; });
}

std::unique_ptr<TgtPackagePart> TgtZipPackage::GetPart(const std::u16string& AURI) {
  return std::make_unique<TgtPackagePart>(*this, AURI);
}

// --- parts --------------------------------------------------------------------------------

TgtPackagePart::TgtPackagePart(TgtZipPackage& APackage, std::u16string AURI)
    : FURI(std::move(AURI)), LgtZipPackageForPart(APackage) {
  const size_t slash = FURI.rfind(u'/');
  const std::u16string folder = Folder();
  const std::u16string last = slash == std::u16string::npos ? FURI : FURI.substr(slash + 1);
  if (last.empty()) return;
  const std::u16string rels = (folder.empty() ? u"" : folder + u"/") + u"_rels/" + last + u".rels";
  FRelationList = APackage.ReadRelations(rels, folder);
}

std::u16string TgtPackagePart::Folder() const {
  const size_t slash = FURI.rfind(u'/');
  return slash == std::u16string::npos ? std::u16string() : FURI.substr(0, slash);
}

const TgtPackageRelationShip* TgtPackagePart::GetRelationship(std::u16string_view AId) const {
  return LastMatch(FRelationList, AId, &TgtPackageRelationShip::Id);
}

const TgtPackageRelationShip* TgtPackagePart::GetRelationshipsByType(std::u16string_view ARelationshipType) const {
  return LastMatch(FRelationList, ARelationshipType, &TgtPackageRelationShip::RelationshipType);
}

std::unique_ptr<rtl::MemoryStream> TgtPackagePart::GetStream(bool AXmlPart) const {
  return LgtZipPackageForPart.Package().Extract(FURI, AXmlPart);
}

// --- the DOCX view ------------------------------------------------------------------------

TgtDOCXPackage::TgtDOCXPackage(rtl::Stream& AStream, TgtFileMode AFileMode) { Open(AStream, AFileMode); }

TgtDOCXPackage::TgtDOCXPackage(const std::u16string& AFileName, TgtFileMode AFileMode) {
  rtl::FileStream file(AFileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  FStream = std::make_unique<rtl::MemoryStream>();
  FStream->CopyFrom(file, 0);
  Open(*FStream, AFileMode);
}

TgtDOCXPackage::~TgtDOCXPackage() = default;

void TgtDOCXPackage::Open(rtl::Stream& AStream, TgtFileMode AFileMode) {
  FPackage = std::make_unique<TgtZipPackage>(AStream, AFileMode);
  FPackageRelationShip = FPackage->GetPackageRelationshipsByType(kRelOfficeDocument);
  if (!FPackageRelationShip || FPackageRelationShip->TargetMode == tmExternal ||
      FPackageRelationShip->TargetURI.empty())
    return;
  FMainDocumentPart = std::make_unique<TgtDocXPackagePart>(FPackage->GetPart(FPackageRelationShip->TargetURI));
  FDocLoded = true;
}

std::unique_ptr<rtl::MemoryStream> TgtDOCXPackage::GetMainDocumentStream() {
  if (!FDocLoded) return nullptr;
  return FMainDocumentPart->PackagePart().GetStream();
}

std::unique_ptr<rtl::MemoryStream> TgtDOCXPackage::RelatedStream(std::u16string_view AType) {
  if (!FDocLoded) return nullptr;
  const TgtPackageRelationShip* rel = FMainDocumentPart->PackagePart().GetRelationshipsByType(AType);
  if (!rel || rel->TargetMode == tmExternal) return nullptr;
  return FPackage->Extract(rel->TargetURI, true);
}

std::unique_ptr<rtl::MemoryStream> TgtDOCXPackage::GetCorePropStream() {
  const TgtPackageRelationShip* rel = FPackage->GetPackageRelationshipsByType(kRelCoreProperties);
  if (!rel || rel->TargetMode == tmExternal) return nullptr;
  return FPackage->Extract(rel->TargetURI, true);
}

std::unique_ptr<rtl::MemoryStream> TgtDOCXPackage::GetResourceStream(std::u16string_view AId) {
  if (!FDocLoded || AId.empty()) return nullptr;
  const TgtPackageRelationShip* rel = FMainDocumentPart->PackagePart().GetRelationship(AId);
  if (!rel || rel->TargetMode == tmExternal) return nullptr;
  return FPackage->Extract(rel->TargetURI, false);
}

std::unique_ptr<TgtDocXPackagePart> TgtDOCXPackage::GetPackagePart(std::u16string_view AId) {
  if (!FDocLoded || AId.empty()) return nullptr;
  const TgtPackageRelationShip* rel = FMainDocumentPart->PackagePart().GetRelationship(AId);
  if (!rel || rel->TargetMode == tmExternal) return nullptr;
  return std::make_unique<TgtDocXPackagePart>(FPackage->GetPart(rel->TargetURI));
}

}  // namespace readers
