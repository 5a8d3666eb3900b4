#pragma once
// The style sheet reader: STYLE element content, linked sheets and STYLE
// attributes, with the shorthand properties expanded into the long ones.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "html/styles.h"

namespace html {

class CssReader {
 public:
  using GetCharFn = std::function<char16_t()>;

  // Reads a sheet into the style list. `ch` is read first and receives the
  // character the sheet stopped at (upper-cased); `getChar` gives 0 at the
  // end. A sheet from a LINK is not ended by "<"; `base` is its folder or
  // URL base, against which url() values are resolved.
  void ParseStyleSheet(TStyleList& styles, char16_t& ch, GetCharFn getChar, bool fromLink,
                       const std::u16string& base);
  // The declarations of a STYLE attribute into one element's properties.
  void ParseStyleAttribute(const std::u16string& text, TProperties& properties);

  // Skipped at-rule blocks deeper than this end the sheet.
  static constexpr int kMaxBlockDepth = 1 << 20;

 private:
  char16_t ReadCssChar();
  void NextCssChar();
  void SkipCssSpaces();
  void ParseRules(bool inBlock);
  void ParseAtRule();
  void ParseSelectors();
  void ParseDeclarations();
  void Dispatch(const std::u16string& name, const std::u16string& trimmed);
  void Add(const std::u16string& name, const std::u16string& value);
  void ExpandBox(int index, const std::u16string& value);
  void ExpandBorder(const std::u16string& name, const std::u16string& value);
  void ExpandFont(const std::u16string& text);
  void ExpandBackground(const std::u16string& value);
  void ExpandListStyle(const std::u16string& value);

  GetCharFn getChar_;
  char16_t ch_ = 0, pushBack_ = 0;
  bool fromLink_ = false;
  std::u16string base_;
  TStyleList* styles_ = nullptr;
  TProperties* properties_ = nullptr;
  std::vector<std::u16string> selectors_;
};

// Helpers shared with the cascade and open to tests.
std::u16string BuildSelectorKey(std::u16string text, bool reorder, TStyleList* styles);
std::u16string RemoveQuotes(const std::u16string& s);
std::vector<std::u16string> SplitValues(std::u16string text, int max);
std::u16string ReadUrlValue(const std::u16string& v);
// A url() value of a linked sheet resolved against the sheet's base.
std::u16string ResolveCssUrl(const std::u16string& value, const std::u16string& base);
// Percent escapes decoded and a file: scheme removed from a name with "/".
std::u16string UrlToLocalPath(std::u16string name);

// Linked sheets: what a LINK names, read under the local-file rules.
struct LinkedSheet {
  bool read = false;
  std::u16string text;   // decoded, line breaks as CR LF
  std::u16string base;   // the sheet's folder, ending in "/"
  std::u16string path;   // the file name after expansion
  int64_t bytes = 0;     // the file's size
};
// Resolves `href` against the document's BASE or its file's folder and
// reads it when it is a local regular file of at most kMaxSheetBytes and
// of at most `budget` bytes, what the document's earlier sheets left of
// kMaxLinkedBytes. Network names are never opened; every skip and every
// read from outside the document's folder gives one note.
LinkedSheet FetchLinkedSheet(const std::u16string& href, const std::u16string& docBase,
                             const std::u16string& currentFile, const std::function<void(const std::u16string&)>& note,
                             int64_t budget);
constexpr int64_t kMaxSheetBytes = 4LL << 20;
// All linked sheets of one document together: a page that links one large
// sheet many times cannot hold the parse for long.
constexpr int64_t kMaxLinkedBytes = 64LL << 20;
// A sheet's bytes as text: a BOM selects UTF-8 or UTF-16, else code page 1252.
std::u16string DecodeSheetBytes(const std::string& bytes);

}  // namespace html
