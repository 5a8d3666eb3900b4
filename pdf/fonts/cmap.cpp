#include "pdf/fonts/cmap.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "pdf/core/streams.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

namespace fs = std::filesystem;

// Where poppler-data installs the predefined CMaps.
constexpr const char* kInstalledFolder = "/usr/share/poppler/cMap/";
// "usecmap" chains of the predefined files are one link long; a longer
// chain (or a loop) in a document's CMap ends here.
constexpr int kMaxUseCMapDepth = 4;

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The file of the name in the folder, or in one of its collection folders;
// empty when there is none. The name comes from the document: it names a
// file of the folder, never one elsewhere.
std::string FindFile(const std::string& folder, const std::string& name) {
  if (folder.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
  if (IsFile(folder + name)) return folder + name;
  std::error_code ec;
  std::vector<std::string> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string path = (it->path() / name).string();
    if (it->is_directory(ec) && IsFile(path)) found.push_back(path);
  }
  // The same name in two collections: the first by name, whatever order
  // the file system lists them in.
  std::sort(found.begin(), found.end());
  return found.empty() ? std::string() : found.front();
}

std::shared_ptr<const TgtPDCMapParser> ParseFile(const std::string& path, const std::string& folder, int depth);

// The parsed program of Stream, with the mappings of the CMaps it names
// with "usecmap" (found in the folder) beneath its own.
std::unique_ptr<TgtPDCMapParser> Parse(rtl::Stream* Stream, const std::string& folder, int depth = 0) {
  auto parser = std::make_unique<TgtPDCMapParser>(Stream);
  if (parser->UseCMap().empty() || depth >= kMaxUseCMapDepth) return parser;
  if (const std::string base = FindFile(folder, parser->UseCMap()); !base.empty())
    parser->Inherit(*ParseFile(base, folder, depth + 1));
  return parser;
}

// A predefined file is parsed once for the process: every font of every
// page that names it shares the result (a UCS2 file is some 300 KB of
// text). A file changed since is read again.
std::shared_ptr<const TgtPDCMapParser> ParseFile(const std::string& path, const std::string& folder, int depth) {
  static std::mutex lock;
  static std::map<std::string, std::shared_ptr<const TgtPDCMapParser>> parsed;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  const auto time = fs::last_write_time(path, ec).time_since_epoch().count();
  const std::string key = folder + '\n' + path + '\n' + std::to_string(size) + '\n' + std::to_string(time) + '\n' +
                          std::to_string(depth);
  {
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = parsed.find(key); it != parsed.end()) return it->second;
  }
  rtl::FileStream data(path, rtl::fmOpenRead | rtl::fmShareDenyNone);
  std::shared_ptr<const TgtPDCMapParser> parser = Parse(&data, folder, depth);
  std::lock_guard<std::mutex> guard(lock);
  return parsed.emplace(key, std::move(parser)).first->second;
}

}  // namespace

std::string TgtPDCMap::DefaultFolder() {
  const std::string own = rtl::ToUtf8(rtl::ProgramFolder()) + "CMAPS/";
  std::error_code ec;
  return fs::is_directory(own, ec) ? own : kInstalledFolder;
}

std::unique_ptr<TgtPDCMap> TgtPDCMap::MakeCMap(std::string_view Collection, std::string_view CMapName,
                                               const std::string& CMapPath) {
  std::string name(CMapName == "IdentityH" ? "Identity-H" : CMapName);
  const bool identity = name == "Identity" || name == "Identity-H" || name == "Identity-V";
  std::unique_ptr<TgtPDCMap> cmap(new TgtPDCMap(Collection, name));
  std::string ucs;
  if (identity) {
    cmap->FWMode = name == "Identity-V" ? 1 : 0;
    // The codes of an Identity CMap are CIDs of the font's collection, so
    // the collection's own UCS2 file turns them into Unicode.
    ucs = FindFile(CMapPath, std::string(Collection));
  } else {
    const std::string path = FindFile(CMapPath, name);
    if (path.empty()) return nullptr;
    cmap->FCMapParser = ParseFile(path, CMapPath, 0);
    cmap->FWMode = cmap->FCMapParser->WMode();
    ucs = FindFile(CMapPath, cmap->FCMapParser->Registry() + "-" + cmap->FCMapParser->Ordering() + "-UCS2");
  }
  if (!ucs.empty()) cmap->FUCSParser = ParseFile(ucs, CMapPath, 0);
  return cmap;
}

std::unique_ptr<TgtPDCMap> TgtPDCMap::MakeCMapFromStream(TgtStream& Stream, std::string_view Collection,
                                                         std::string_view CMapName, const std::string& CMapPath) {
  std::unique_ptr<TgtPDCMap> cmap(new TgtPDCMap(Collection, CMapName));
  rtl::MemoryStream mem;
  Stream.Reset();
  uint8_t buf[4096];
  for (uint32_t n; (n = Stream.Read(buf, sizeof buf)) > 0;) mem.WriteBuffer(buf, n);
  mem.SetPosition(0);
  cmap->FCMapParser = Parse(&mem, CMapPath);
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
