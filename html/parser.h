#pragma once
// The parse of a source text into a section list. Its state lives in the
// parser object, so two documents can be parsed at once on two threads.
#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/attributes.h"
#include "html/document.h"
#include "html/styles.h"
#include "html/utils.h"

namespace html {

// A comment or declaration still open at the end of the input.
class EParseError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// The Japanese conversions keep one character per character, so source
// indices stay valid.
std::u16string ConvertEucJpToShiftJis(const std::u16string& s);
bool IsIso2022Jp(const std::u16string& s);
std::u16string ConvertIso2022JpToShiftJis(const std::u16string& s);

// What the parse tells its host; each may be empty.
struct TParseEvents {
  // A comment "<!--#command name=value ...-->": the text put in `s` is read
  // in the comment's place.
  std::function<void(const std::u16string& command, const rtl::StringList& params, std::u16string& s)> Include;
  // BGSOUND with SRC: the source and its loop count (1 when not given).
  std::function<void(const std::u16string& src, int loop, bool stop)> Sound;
  // Every META: its HTTP-EQUIV, NAME and CONTENT values.
  std::function<void(const std::u16string& httpEq, const std::u16string& name, const std::u16string& content)> Meta;
  // Every LINK: its REL, REV and HREF values.
  std::function<void(const std::u16string& rel, const std::u16string& rev, const std::u16string& href)> Link;
};

class THtmlParser {
 public:
  explicit THtmlParser(TSectionList& sectionList, double defaultFontSize = 12)
      : fontSize_(defaultFontSize), sectionList_(sectionList) {}
  ~THtmlParser();

  // The whole text as one pre-formatted block, one section a line.
  // Exceptions pass to the caller after the clean-up.
  void ParsePlainText(const std::u16string& source);
  // An HTML text whose characters are the file's bytes (or UTF-8 bytes after
  // a UTF-8 mark). Errors inside the document never stop the parse: what was
  // built before them stays.
  void ParseHtmlDocument(const std::u16string& source, const TParseEvents& events = {});

  // Open elements past this depth act as unknown tags, so hostile nesting
  // cannot grow the property stack or the recursion without bound.
  static constexpr size_t kMaxOpenElements = 256;
  // Links counted before tab stops are given up.
  static constexpr int kMaxTabLinks = 400;

  // Results read by the viewer after a parse.
  const std::u16string& Title() const { return title_; }
  const std::u16string& Base() const { return base_; }
  const std::u16string& BaseTarget() const { return baseTarget_; }
  int32_t CodePage() const;

  // NULs become spaces, at most this many; the next one ends the text.
  static constexpr int kMaxNulsReplaced = 100;
  // A text of more lines is refused before any is built: each line is a
  // section of its own, and more than this cannot fit in the pages a
  // conversion accepts at any usual page size.
  static constexpr int kMaxTextLines = 1'000'000;

 private:
  void ResetParser();
  char16_t ReadSourceChar();
  void ReadNormalizedChar();
  void PushElementProps(const std::u16string& tag);
  void PopTagProps(const std::u16string& tag);
  void AddCurrentSection();
  void Cleanup();
  TProperties& Top() { return *propStack_.back(); }

  // The markup reader.
  using Attribute = TAttribute;
  void ReadContentChar();
  void SkipComment();
  void SkipSpaces();
  void NextSymbol();
  bool ReadTag();
  bool ReadAttribute();
  void ReadText();
  void ReadTextEntity(TCharCollection& run);
  bool ReadEntityCode(uint32_t& code, bool& numeric, std::u16string& written);
  std::u16string ReadValueEntity(unsigned codePage);
  const Attribute* FindAttribute(int which) const;
  std::u16string AttributeText(int which) const;
  // Symbols that end an element: its caller's terminators.
  using SymbolSet = std::bitset<224>;
  // Dispatches symbols until one of the terminators or the end; with `once`
  // only the one symbol in hand.
  void ParseBody(const SymbolSet& terminators, bool once = false);
  void ParseParagraph(const SymbolSet& terminators);
  void ParseHeading();
  void ParseBodyTag();
  // A block of the top entry in the current cell, which becomes its cell.
  TBlock* AddBlock();
  // A block made for the tag in hand answers for the tag's ID.
  void RegisterId(TBlock* block);
  // The token into the current section in the case the top entry gives
  // (text-transform), small caps set in the font of a "small" element.
  void AddTokenText();
  void PushTagProps(const std::u16string& tag, const std::u16string& pseudo = {});
  // Lists, their items and the division-like elements. Each returns false
  // when the start tag was ignored for depth (the symbol after it is then
  // current and the content joins the enclosing element).
  bool ParseList(int listSym, const SymbolSet& terminators);
  bool ParseListItem(int listSym, int itemSym, int number, const SymbolSet& terminators, bool plain,
                     char16_t typeChar);
  bool ParseDivision(int sym, const SymbolSet& terminators);
  void ParseRule();
  // A table with its rows, cells, caption and column information; returns
  // with the symbol after the table's end. Past ten open tables (or near the
  // cap of open elements) the tag is ignored and the content joins the
  // enclosing cell.
  void ParseTable();
  void ParseColGroup(ThtmlTable& table, bool allowed);
  void ReadColumnAttributes(int& width, bool& asPercent, AlignmentType& vAlign, int& span, std::u16string& align);
  AlignmentType ReadCellVAlign(AlignmentType deflt);
  // A BR's page-break properties: a page end after it when set.
  bool BreakPageAtBr();
  void CloseSection() {
    TakeToken();
    AddCurrentSection();
  }
  void ParseStyleElement();
  void ParseLinkElement();
  void ApplyAlignAttribute();
  void NewSection(bool firstItem);
  void TakeToken();
  void ParseFont(bool pre);
  void ParsePre();
  void SkipElementContent(const std::u16string& endTag);
  void SetCharset(uint8_t set);
  int LookupCharset(const std::u16string& text);

  size_t tagIndex_ = 0;
  int32_t tagSourceIndex_ = 0;
  bool inComment_ = false;
  bool prescan_ = false;
  bool converted_ = false;
  bool noBreak_ = false;
  int sym_ = 0;
  int headingLevel_ = 0;
  int listLevel_ = 0;
  int tableLevel_ = 0;
  int baseFontSize_ = 3;
  double fontSize_ = 12;
  TAttributeList attributes_;
  TParseEvents events_;
  // Text an include directive gave, read before the rest of the source.
  std::u16string include_;
  size_t includePos_ = 0;
  bool inInclude_ = false;
  void ReadIncludeDirective();
  // The next character without reading it; 0 at the end.
  char16_t PeekChar() const {
    if (inInclude_ && includePos_ < include_.size()) return include_[includePos_];
    return readPos_ < source_.size() ? source_[readPos_] : 0;
  }
  // Include results may hold directives; past this depth they are dropped.
  static constexpr int kMaxIncludes = 1000;
  int includes_ = 0;

  TSectionList& sectionList_;
  std::u16string source_;
  size_t readPos_ = 0;
  int32_t sourceIndex_ = -1;
  enum class LineEnd { None, CR, LF } lineEnd_ = LineEnd::None;
  char16_t LCh = 0, Ch = 0;
  bool inScript_ = false;
  bool utf8_ = false;
  int32_t codePage_ = 1252;
  std::vector<std::unique_ptr<TProperties>> propStack_;
  TCellBasic* currentCell_ = nullptr;
  std::unique_ptr<TSection> section_;
  TBodyBlock* bodyBlock_ = nullptr;
  std::u16string title_, base_, baseTarget_;
  int64_t linkedBytes_ = 0;
  TokenObj token_;
};

}  // namespace html
