#pragma once
// Tokens of source characters, the indent manager of a layout and the text
// measuring routines the layouts share.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gdi {
class Canvas;
}

namespace html {

class TSectionBase;

// Characters with the source index each came from.
class TokenObj {
 public:
  std::u16string C;
  std::vector<int32_t> I;

  int Leng() const { return static_cast<int>(C.size()); }
  void AddUnicodeChar(char16_t ch, int32_t index) {
    C.push_back(ch);
    I.push_back(index);
  }
  void Concat(const TokenObj& t) {
    C += t.C;
    I.insert(I.end(), t.I.begin(), t.I.end());
  }
  void Clear() {
    C.clear();
    I.clear();
  }
  const std::u16string& S() const { return C; }
  // The n-th character (1-based); nothing past the end.
  void Remove(int n);
  void Replace(int n, char16_t ch);
  // The bytes converted from the code page; each character keeps the source
  // index of its first byte.
  void AddString(const class TCharCollection& s, unsigned codePage);
};

// Raw source bytes (one character code 0..255 each) before their code page
// turns them into text.
class TCharCollection {
 public:
  void Add(char16_t c, int32_t index) {
    chars_.push_back(c);
    indices_.push_back(index);
  }
  void Clear() {
    chars_.clear();
    indices_.clear();
  }
  const std::u16string& AsString() const { return chars_; }
  const std::vector<int32_t>& Indices() const { return indices_; }
  int Size() const { return static_cast<int>(chars_.size()); }

 private:
  std::u16string chars_;
  std::vector<int32_t> indices_;
};

// Code page conversions; an unknown code page or an empty result falls back
// to the ANSI code page.
std::u16string BytesToWide(unsigned codePage, std::string_view bytes);
std::string WideToBytes(unsigned codePage, std::u16string_view text);
// Bytes of the character starting at `at`; 0 at the end or at a zero byte.
int CharByteLength(unsigned codePage, std::string_view bytes, size_t at);

// Text routines. Positions from WidePos and PosFrom are 1-based, 0 when absent.
size_t FindWideSubstring(std::u16string_view s, std::u16string_view sub);  // npos when absent
int WidePos(std::u16string_view sub, std::u16string_view s);
int PosFrom(std::u16string_view sub, std::u16string_view s, int index);
std::u16string TrimWide(std::u16string_view s);

struct IndentRec {
  int32_t X = 0, YT = 0, YB = 0;
  const void* ID = nullptr;
  bool Float = false;
  bool used = true;
};

// Vertical bands in which the left or right text edge is pushed in.
class IndentManagerBasic {
 public:
  int32_t Width = 0, ClipWidth = 0;
  std::vector<IndentRec> L, R;
  const void* CurrentID = nullptr;
  int32_t LfEdge = 0, RtEdge = 0;

  void Clear();
  void Reset(int32_t lf, int32_t rt);
  int32_t LeftIndent(int32_t y) const;
  int32_t RightSide(int32_t y) const;
  int32_t ImageBottom() const;
  void GetClearY(int32_t& cl, int32_t& cr) const;
  int32_t GetNextWiderY(int32_t y) const;
  int SetLeftIndent(int32_t xLeft, int32_t y);
  int SetRightIndent(int32_t xRight, int32_t y);
  void FreeLeftIndentRec(int i);
  void FreeRightIndentRec(int i);
};

class IndentManager : public IndentManagerBasic {
 public:
  void UpdateBlock(int32_t y, int32_t iw, uint8_t floatLR, int32_t height);
};

// Widths are kept below this many pixels, so that sums of a few of them
// cannot overflow.
constexpr int kMaxTextWidth = 100'000'000;

// How many of the characters fit within maxExtent on the canvas's font,
// and their extent.
int FitTextCount(gdi::Canvas& canvas, const char16_t* text, int count, int maxExtent, int& extent);
int MeasureTextWidth(gdi::Canvas& canvas, const char16_t* text, int count);

// Collectors of the selected text. The counter counts every character but
// the placeholders 2 and 4; the buffer copies every character but 2, 4 and 8
// while it has room for one more and the terminating zero.
class SelTextCount {
 public:
  virtual ~SelTextCount() = default;
  virtual void AddText(std::u16string_view s);
  // The text, then CR LF.
  void AddTextCR(std::u16string_view s);
  // The count of characters (the buffer's adds one for its zero).
  virtual int Terminate() { return Leng; }
  int Leng = 0;
};

class SelTextBuf : public SelTextCount {
 public:
  explicit SelTextBuf(int size) : BufferLeng(size) {}
  void AddText(std::u16string_view s) override;
  int Terminate() override { return Leng + 1; }
  std::u16string Buffer;
  int BufferLeng;
};

}  // namespace html
