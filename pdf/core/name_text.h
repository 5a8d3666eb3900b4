#pragma once
// The text of a PDF name or dictionary key, held by pointer. A document
// repeats a few hundred name texts (Type, Font, Length, F1...) hundreds of
// thousands of times, so each short text is kept once, for the life of the
// program, in a table all threads share, and its holders keep a pointer to
// it: a name object or a dictionary entry then costs 8 bytes for its text
// instead of a string's 32. Long texts, and every new text once the table
// is full, are owned by their holder, so that hostile input cannot grow the
// table without bound.
#include <cstdint>
#include <string>
#include <string_view>

namespace pdf {

class TgtNameText {
 public:
  TgtNameText();
  // Implicit, as are the conversions below: entries and names are made
  // from, and read as, plain texts.
  TgtNameText(std::string_view Text);
  TgtNameText(const TgtNameText& Other);
  TgtNameText(TgtNameText&& Other) noexcept : text_(Other.text_) { Other.text_ = Empty(); }
  TgtNameText& operator=(const TgtNameText& Other);
  TgtNameText& operator=(TgtNameText&& Other) noexcept;
  ~TgtNameText() { Release(); }

  const std::string& Str() const { return *reinterpret_cast<const std::string*>(text_ & ~kOwned); }
  operator const std::string&() const { return Str(); }
  operator std::string_view() const { return Str(); }
  bool operator==(std::string_view Text) const { return Str() == Text; }
  bool operator==(const TgtNameText& Other) const { return text_ == Other.text_ || Str() == Other.Str(); }

 private:
  static constexpr uintptr_t kOwned = 1;  // the low bit: a string of the holder's own
  static uintptr_t Empty() noexcept;
  // The table's copy of Text, made when missing; else Text owned.
  static uintptr_t Make(std::string_view Text);
  void Release() noexcept;

  uintptr_t text_;
};

}  // namespace pdf
