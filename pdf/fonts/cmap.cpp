#include "pdf/fonts/cmap.h"

#include <filesystem>

#include "pdf/core/streams.h"

namespace pdf {

namespace {

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::unique_ptr<rtl::Stream> OpenShared(const std::string& path) {
  return std::make_unique<rtl::FileStream>(path, rtl::fmOpenRead | rtl::fmShareDenyNone);
}

}  // namespace

std::unique_ptr<TgtPDCMap> TgtPDCMap::MakeCMap(std::string_view Collection, std::string_view CMapName,
                                               const std::string& CMapPath) {
  std::string name(CMapName == "IdentityH" ? "Identity-H" : CMapName);
  const std::string path = CMapPath + name;
  const bool identity = name == "Identity" || name == "Identity-H" || name == "Identity-V";
  if (!identity) {
    // The name comes from the document: it names a file of the folder, never
    // one elsewhere.
    if (name.find('/') != std::string::npos || name == ".." || !IsFile(path)) return nullptr;
    std::unique_ptr<TgtPDCMap> cmap(new TgtPDCMap(Collection, name));
    cmap->FCMapStream = OpenShared(path);
    cmap->FCMapParser = std::make_unique<TgtPDCMapParser>(cmap->FCMapStream.get());
    cmap->FWMode = cmap->FCMapParser->WMode();
    const std::string ucs =
        CMapPath + cmap->FCMapParser->Registry() + "-" + cmap->FCMapParser->Ordering() + "-UCS2";
    if (IsFile(ucs)) {
      cmap->FUCSStream = OpenShared(ucs);
      cmap->FUCSParser = std::make_unique<TgtPDCMapParser>(cmap->FUCSStream.get());
    }
    return cmap;
  }
  std::unique_ptr<TgtPDCMap> cmap(new TgtPDCMap(Collection, name));
  cmap->FWMode = name == "Identity-V" ? 1 : 0;
  // The codes of an Identity CMap are CIDs of the font's collection, so the
  // collection's own UCS2 file turns them into Unicode.
  if (!Collection.empty() && IsFile(CMapPath + std::string(Collection))) {
    cmap->FUCSStream = OpenShared(CMapPath + std::string(Collection));
    cmap->FUCSParser = std::make_unique<TgtPDCMapParser>(cmap->FUCSStream.get());
  }
  return cmap;
}

std::unique_ptr<TgtPDCMap> TgtPDCMap::MakeCMapFromStream(TgtStream& Stream, std::string_view Collection,
                                                         std::string_view CMapName) {
  std::unique_ptr<TgtPDCMap> cmap(new TgtPDCMap(Collection, CMapName));
  auto mem = std::make_unique<rtl::MemoryStream>();
  Stream.Reset();
  uint8_t buf[4096];
  for (uint32_t n; (n = Stream.Read(buf, sizeof buf)) > 0;) mem->WriteBuffer(buf, n);
  mem->SetPosition(0);
  cmap->FCMapStream = std::move(mem);
  cmap->FCMapParser = std::make_unique<TgtPDCMapParser>(cmap->FCMapStream.get());
  cmap->FWMode = cmap->FCMapParser->WMode();
  return cmap;
}

int64_t TgtPDCMap::GetCID(std::string_view Text, int32_t Index, bool HasEmbeddedProgram, int32_t& ByteCount) const {
  ByteCount = 1;
  if (Index < 1 || static_cast<size_t>(Index) > Text.size()) return -1;
  const uint32_t b1 = static_cast<uint8_t>(Text[Index - 1]);
  const bool last = static_cast<size_t>(Index) == Text.size();
  const uint32_t b2 = last ? 0 : static_cast<uint8_t>(Text[Index]);
  int64_t value;
  if (FCMapParser) {
    if (FCMapParser->IsSingleByteCodeRange(b1) || last) {
      value = FCMapParser->GetCIDFromRanges(b1);
    } else {
      ByteCount = 2;
      value = FCMapParser->GetCIDFromRanges(b1 * 256 + b2);
    }
  } else if (last) {
    value = b1;
  } else {
    ByteCount = 2;
    value = b1 * 256 + b2;
  }
  if (!HasEmbeddedProgram && FUCSParser) value = FUCSParser->LookUpCID(static_cast<uint16_t>(value));
  return value;
}

}  // namespace pdf
