#include "platform/gdi/font_mapper.h"

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "platform/gdi/font_face.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/unicode.h"

namespace gdi {
namespace {

namespace fs = std::filesystem;

// Face names compare without regard to case; the names in question are ASCII.
std::u16string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

struct Alias {
  const char16_t* name;
  const char16_t* family;
};

// The Windows faces documents ask for most, served by metric twins or, where
// there is none, by a broad-coverage sans serif.
constexpr Alias kAliases[] = {
    {u"Arial", u"Liberation Sans"},          {u"Helvetica", u"Liberation Sans"},
    {u"Times New Roman", u"Liberation Serif"}, {u"Courier New", u"Liberation Mono"},
    {u"Courier", u"Liberation Mono"},        {u"Tahoma", u"DejaVu Sans"},
    {u"Verdana", u"DejaVu Sans"},            {u"Segoe UI", u"DejaVu Sans"},
    {u"MS Sans Serif", u"DejaVu Sans"},      {u"Arial Unicode MS", u"DejaVu Sans"},
};

// Decision: the symbol fonts have no metric twin among the bundled fonts.
// They are served by DejaVu Sans, report the symbol character set and map
// their byte codes to Unicode through the Symbol and Wingdings tables, so
// text in them measures with real glyphs instead of empty boxes.
constexpr const char16_t* kSymbolFaces[] = {u"Symbol", u"Wingdings", u"Wingdings 2",
                                             u"Wingdings 3", u"Webdings", u"Marlett"};
constexpr const char16_t* kSymbolFamily = u"DejaVu Sans";
constexpr const char16_t* kFallbackAlias = u"Arial";
constexpr const char16_t* kBroadCoverageAlias = u"Arial Unicode MS";

constexpr const char* kLiberationDir = "/usr/share/fonts/truetype/liberation2";
constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu";
// The files of the DejaVu core package; the folder may hold more when the
// extra package is installed, and pinned runs must not see those.
constexpr const char* kDejaVuCore[] = {"DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",
                                        "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                                        "DejaVuSerif.ttf",    "DejaVuSerif-Bold.ttf"};

// The CJK face of the fonts-droid-fallback package (TrueType outlines).
constexpr const char* kDroidFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
constexpr const char16_t* kCJKFamily = u"Droid Sans Fallback";

// The extension starts at the name's last dot, unless that dot begins the name.
bool IsFontFileName(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string ext(name.substr(dot));
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".ttf" || ext == ".ttc" || ext == ".otf" || ext == ".otc";
}

}  // namespace

struct FontMapper::Impl {
  struct Entry {
    std::string file;
    int index = 0;
    std::vector<std::u16string> families;
    int weight = 400;  // OpenType scale
    bool italic = false;
    int width = 100;
  };
  std::vector<Entry> entries;
  std::map<std::u16string, std::vector<size_t>> byFamily;  // folded family name -> entries
  std::map<std::u16string, std::u16string> familySpelling;  // folded -> as the font spells it
  std::vector<std::string> warnings;

  void Warn(const std::string& text) {
    warnings.push_back(text);
    std::fprintf(stderr, "quirelle: %s\n", text.c_str());
  }

  class FolderCaches;
  void ScanFile(const std::string& file, FolderCaches& caches);
  void Scan(const std::vector<std::string>& sources);
  const std::vector<size_t>* Family(std::u16string_view name) const {
    const auto it = byFamily.find(Fold(name));
    return it == byFamily.end() ? nullptr : &it->second;
  }
};

// The faces fontconfig's own cache holds for the files of one folder. Parsing
// every installed font file took most of a short run's time; the cache is made
// by the same query and is only taken while its folder is unchanged.
class FontMapper::Impl::FolderCaches {
 public:
  // Only the cache folders are configured: reading the whole system
  // configuration cost more than the cached faces save. A folder whose cache
  // lies elsewhere is queried directly, with the same result.
  FolderCaches() : config_(FcConfigCreate()) {
    static constexpr char kCacheFolders[] =
        "<fontconfig><cachedir>/var/cache/fontconfig</cachedir>"
        "<cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
    if (config_ && !FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(kCacheFolders), FcFalse)) {
      FcConfigDestroy(config_);
      config_ = nullptr;
    }
  }
  ~FolderCaches() {
    for (auto& [name, folder] : folders_)
      if (folder.set) FcFontSetDestroy(folder.set);
    if (config_) FcConfigDestroy(config_);
  }
  FolderCaches(const FolderCaches&) = delete;
  FolderCaches& operator=(const FolderCaches&) = delete;

  // The cached faces of `file` in face order, empty when no valid cache lists it.
  std::vector<FcPattern*> Faces(const std::string& file) {
    if (!config_) return {};
    const std::string folder = fs::path(file).parent_path().string();
    auto [it, added] = folders_.try_emplace(folder);
    if (added) {
      if (FcCache* cache = FcDirCacheLoad(reinterpret_cast<const FcChar8*>(folder.c_str()), config_, nullptr)) {
        it->second.set = FcCacheCopySet(cache);
        FcDirCacheUnload(cache);
      }
      // Indexed by file once, the folder's faces in the cache's order.
      FcFontSet* set = it->second.set;
      for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) == FcResultMatch)
          it->second.byFile[reinterpret_cast<const char*>(path)].push_back(set->fonts[i]);
      }
      auto index = [](FcPattern* p) {
        int n = 0;
        FcPatternGetInteger(p, FC_INDEX, 0, &n);
        return n;
      };
      for (auto& [name, faces] : it->second.byFile)
        std::stable_sort(faces.begin(), faces.end(), [&](FcPattern* a, FcPattern* b) { return index(a) < index(b); });
    }
    const auto found = it->second.byFile.find(file);
    return found == it->second.byFile.end() ? std::vector<FcPattern*>() : found->second;
  }

 private:
  struct Folder {
    FcFontSet* set = nullptr;
    std::map<std::string, std::vector<FcPattern*>, std::less<>> byFile;
  };
  FcConfig* config_;
  std::map<std::string, Folder> folders_;
};

void FontMapper::Impl::ScanFile(const std::string& file, FolderCaches& caches) {
  std::vector<FcPattern*> faces = caches.Faces(file);
  FcFontSet* set = nullptr;
  if (faces.empty()) {
    set = FcFontSetCreate();
    if (!set) return;
    int count = 0;
    const unsigned found =
        FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(file.c_str()), static_cast<unsigned>(-1), nullptr,
                           &count, set);
    if (found == 0) Warn("skipped damaged font file " + file + ": not a font");
    faces.assign(set->fonts, set->fonts + set->nfont);
  }
  for (FcPattern* p : faces) {
    int index = 0;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    if (index >> 16) continue;  // named instances of variable fonts
    FcChar8* format = nullptr;
    if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::string_view(reinterpret_cast<const char*>(format)) != "TrueType")
      continue;  // only faces with TrueType outlines serve
    if (std::string problem = CheckFace(file, index); !problem.empty()) {
      Warn("skipped damaged font file " + file + " (face " + std::to_string(index) + "): " + problem);
      continue;
    }
    Entry e;
    e.file = file;
    e.index = index;
    FcChar8* family = nullptr;
    for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &family) == FcResultMatch; ++k)
      e.families.push_back(rtl::FromUtf8(reinterpret_cast<const char*>(family)));
    if (e.families.empty()) continue;
    double weight = FC_WEIGHT_REGULAR;
    FcPatternGetDouble(p, FC_WEIGHT, 0, &weight);
    e.weight = static_cast<int>(FcWeightToOpenTypeDouble(weight));
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    e.italic = slant != FC_SLANT_ROMAN;
    double width = FC_WIDTH_NORMAL;
    FcPatternGetDouble(p, FC_WIDTH, 0, &width);
    e.width = static_cast<int>(width);
    const size_t at = entries.size();
    for (const auto& name : e.families) {
      const std::u16string key = Fold(name);
      auto& list = byFamily[key];
      if (list.empty()) familySpelling[key] = name;
      list.push_back(at);
    }
    entries.push_back(std::move(e));
  }
  if (set) FcFontSetDestroy(set);
}

namespace {

// Path order component by component (a folder's files before those of a
// longer-named sibling folder): the order std::filesystem::path gives,
// without splitting every path into components.
bool PathLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    if (a[i] == '/') return true;
    if (b[i] == '/') return false;
    return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

// The font files below folder, symbolic links to files included; linked
// folders are not entered, unreadable ones are skipped.
void CollectFontFiles(const std::string& folder, std::vector<std::string>& files, int depth) {
  if (depth > 64) return;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (const dirent* e = readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = prefix;
    path += name;
    unsigned char type = e->d_type;
    struct stat st {};
    if (type == DT_UNKNOWN) {
      if (lstat(path.c_str(), &st) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      CollectFontFiles(path, files, depth + 1);
      continue;
    }
    if (type == DT_LNK) type = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    if (type == DT_REG && IsFontFileName(name)) files.push_back(std::move(path));
  }
  closedir(dir);
}

}  // namespace

void FontMapper::Impl::Scan(const std::vector<std::string>& sources) {
  // A file reached twice (named by two sources, or through a link) is
  // scanned once, under the first name it was reached by.
  std::set<std::pair<dev_t, ino_t>> seenFiles;
  std::set<std::string> seenNames;  // files that cannot be identified
  FolderCaches caches;
  auto visit = [&](const std::string& file) {
    struct stat st {};
    const bool first = stat(file.c_str(), &st) == 0 ? seenFiles.insert({st.st_dev, st.st_ino}).second
                                                    : seenNames.insert(file).second;
    if (first) ScanFile(file, caches);
  };
  for (const auto& source : sources) {
    struct stat st {};
    if (stat(source.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode)) {
      visit(source);
      continue;
    }
    if (!S_ISDIR(st.st_mode)) continue;
    std::vector<std::string> files;
    CollectFontFiles(source, files, 0);
    std::sort(files.begin(), files.end(), PathLess);  // the scan order must not depend on the file system
    for (const auto& f : files) visit(f);
  }
}

FontMapper::FontMapper(const std::vector<std::string>& sources) : impl_(std::make_unique<Impl>()) {
  impl_->Scan(sources);
}

FontMapper::~FontMapper() = default;

std::vector<std::string> FontMapper::DefaultSources(bool pinned) {
  std::vector<std::string> sources{kLiberationDir};
  for (const char* f : kDejaVuCore) sources.push_back(std::string(kDejaVuDir) + "/" + f);
  sources.push_back(kDroidFallback);
  if (pinned) return sources;
  sources.push_back(kDejaVuDir);
  sources.push_back("/usr/share/fonts");
  sources.push_back("/usr/local/share/fonts");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome && *dataHome) sources.push_back(std::string(dataHome) + "/fonts");
  else if (home && *home) sources.push_back(std::string(home) + "/.local/share/fonts");
  if (home && *home) sources.push_back(std::string(home) + "/.fonts");
  return sources;
}

FontMapper& FontMapper::Instance() {
  static FontMapper mapper([] {
    const char* set = std::getenv("QUIRELLE_FONT_SET");
    return DefaultSources(set && std::string_view(set) == "pinned");
  }());
  return mapper;
}

const std::vector<std::string>& FontMapper::Warnings() const { return impl_->warnings; }

std::u16string_view SymbolStandInFamily() { return kSymbolFamily; }

std::u16string_view CJKStandInFamily() { return kCJKFamily; }

bool IsSymbolFaceName(std::u16string_view name) {
  const std::u16string folded = Fold(name);
  for (const char16_t* s : kSymbolFaces)
    if (folded == Fold(s)) return true;
  return false;
}

Face FontMapper::Resolve(const LogFont& lf) const {
  std::u16string requested = lf.FaceName();
  Face face;
  if (!requested.empty() && requested[0] == u'@') {
    face.vertical = true;
    requested.erase(0, 1);
  }
  const std::u16string folded = Fold(requested);
  std::u16string family;
  for (const char16_t* s : kSymbolFaces) {
    if (folded == Fold(s)) {
      face.symbol = true;
      face.name = s;
      family = kSymbolFamily;
    }
  }
  if (family.empty()) {
    for (const Alias& a : kAliases) {
      if (folded == Fold(a.name)) {
        face.name = a.name;
        family = a.family;
      }
    }
  }
  if (family.empty() && !folded.empty() && impl_->Family(requested)) {
    family = requested;
    face.name = impl_->familySpelling.at(folded);
  }
  if (family.empty() && lf.lfCharSet == SYMBOL_CHARSET) {
    // An unknown face asked for in the symbol set holds symbols at its byte
    // codes (equation and dingbat fonts): Arial's letters would be wrong
    // glyphs, the symbol stand-in and its byte-code table are the nearest.
    face.symbol = true;
    face.name = kSymbolFaces[0];
    family = kSymbolFamily;
  }
  if (family.empty()) {  // unknown faces measure and report as Arial
    face.name = kFallbackAlias;
    family = kAliases[0].family;
  }

  const std::vector<size_t>* candidates = impl_->Family(family);
  if (!candidates) candidates = impl_->Family(kAliases[0].family);
  if (!candidates && !impl_->byFamily.empty()) candidates = &impl_->byFamily.begin()->second;
  if (!candidates) throw FontError("No usable font is installed");

  const bool wantBold = lf.lfWeight >= FW_SEMIBOLD;
  const bool wantItalic = lf.lfItalic != 0;
  const int wantWeight = wantBold ? FW_BOLD : FW_NORMAL;
  const Impl::Entry* best = nullptr;
  long bestScore = 0;
  for (size_t i : *candidates) {
    const Impl::Entry& e = impl_->entries[i];
    // A face bolder than asked for cannot be thinned, so it ranks last.
    long score = (e.italic != wantItalic ? 100000 : 0) + (!wantBold && e.weight >= FW_SEMIBOLD ? 50000 : 0) +
                 std::abs(e.width - 100) * 100 + std::abs(e.weight - wantWeight);
    if (!best || score < bestScore) {
      best = &e;
      bestScore = score;
    }
  }
  if (face.vertical) face.name.insert(0, 1, u'@');
  face.file = best->file;
  face.index = best->index;
  face.simulateBold = wantBold && best->weight < FW_SEMIBOLD;
  face.simulateOblique = wantItalic && !best->italic;
  return face;
}

std::vector<std::u16string> FontMapper::InstalledFamilies() const {
  std::map<std::u16string, std::u16string> names;  // folded -> spelling; the first spelling wins
  for (const Alias& a : kAliases) names.emplace(Fold(a.name), a.name);
  for (const char16_t* s : kSymbolFaces) names.emplace(Fold(s), s);
  for (const auto& [key, spelling] : impl_->familySpelling)
    if (!spelling.empty() && spelling[0] != u'@') names.emplace(key, spelling);
  std::vector<std::u16string> out;
  out.reserve(names.size());
  const std::u16string last = Fold(kBroadCoverageAlias);
  for (auto& [key, spelling] : names)
    if (key != last) out.push_back(spelling);
  out.push_back(names.at(last));
  return out;
}

std::vector<std::u16string> InstalledFamilies() { return FontMapper::Instance().InstalledFamilies(); }

}  // namespace gdi
