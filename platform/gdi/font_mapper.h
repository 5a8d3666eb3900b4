#pragma once
// Which font file serves a logical font. The program never reads the user's
// font configuration: it scans its own list of folders, resolves the Windows
// face names it is asked for through a fixed alias table, and reports those
// names back, so measurements do not depend on the desktop.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gdi {

struct LogFont;

struct Face {
  std::string file;
  int index = 0;            // face inside a collection
  bool simulateBold = false;
  bool simulateOblique = false;
  bool symbol = false;      // a symbol face standing in for one we do not have
  // Asked for as "@" + family: the family's own file, for text that its
  // caller sets top to bottom. Measures stay those of the horizontal face.
  bool vertical = false;
  std::u16string name;      // what GetTextFace reports; starts with "@" when vertical
  // The family the face was resolved to, without the vertical "@".
  std::u16string_view Family() const {
    return vertical ? std::u16string_view(name).substr(1) : std::u16string_view(name);
  }
};

class FontMapper {
 public:
  // Scans the given folders (recursively) and font files, in this order.
  explicit FontMapper(const std::vector<std::string>& sources);
  ~FontMapper();
  FontMapper(const FontMapper&) = delete;
  FontMapper& operator=(const FontMapper&) = delete;

  // The process-wide mapper: the fonts of the bundled packages first
  // (Liberation 2, the DejaVu core files, the Droid Sans Fallback CJK face),
  // then the usual system and user font folders; with the environment
  // variable QUIRELLE_FONT_SET=pinned only the bundled fonts.
  static FontMapper& Instance();
  static std::vector<std::string> DefaultSources(bool pinned);

  // Throws FontError when no usable face is installed at all. A face name
  // "@" + F resolves as F does and comes back vertical, named "@" + the
  // name F resolved to (an unknown F gives "@Arial").
  Face Resolve(const LogFont& lf) const;

  // Aliases plus the real family names, sorted without regard to case,
  // except that "Arial Unicode MS" comes last: it is the broad-coverage face
  // callers try when nothing else has a character. Every name resolves to a
  // face with TrueType (glyf) outlines: files with CFF or Type 1 outlines
  // are never scanned. Vertical "@" names are not listed.
  std::vector<std::u16string> InstalledFamilies() const;

  // One line per font file or face that was skipped while scanning.
  const std::vector<std::string>& Warnings() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The installed face list of the process-wide mapper.
std::vector<std::u16string> InstalledFamilies();

// The names that stand for symbol fonts ("Symbol", "Wingdings", ...).
bool IsSymbolFaceName(std::u16string_view name);
// The installed family whose glyphs draw the symbol faces' characters,
// asked for by their Unicode values.
std::u16string_view SymbolStandInFamily();
// The installed family with Chinese, Japanese and Korean glyphs, for text
// in such a font that brings no glyphs of its own.
std::u16string_view CJKStandInFamily();

}  // namespace gdi
