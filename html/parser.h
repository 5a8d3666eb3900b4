#pragma once
// The parse of a source text into a section list. Its state lives in the
// parser object, so two documents can be parsed at once on two threads.
#include <memory>
#include <string>
#include <vector>

#include "html/document.h"
#include "html/styles.h"
#include "html/utils.h"

namespace html {

class THtmlParser {
 public:
  explicit THtmlParser(TSectionList& sectionList);
  ~THtmlParser();

  // The whole text as one pre-formatted block, one section a line.
  // Exceptions pass to the caller after the clean-up.
  void ParsePlainText(const std::u16string& source);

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
  TokenObj token_;
};

}  // namespace html
