#include "platform/system/clipboard.h"

#include <gtest/gtest.h>

using namespace std::string_literals;
using sys::MemoryClipboard;

namespace {

TEST(Clipboard, MemoryBackendKeepsTextAndNamedFormats) {
  MemoryClipboard board;
  EXPECT_FALSE(board.HasFormat(sys::kFormatText));
  EXPECT_EQ(board.GetText(), u"");

  board.SetText("caf\xE9 \x80");  // 8-bit text is in the ANSI code page
  EXPECT_EQ(board.GetText(), u"café €");
  EXPECT_TRUE(board.HasFormat(sys::kFormatUnicodeText));

  // Unicode text is preferred to 8-bit text; a terminating zero ends it.
  board.SetUnicodeText(u"Ω \U0001F600 text"s + u'\0');
  EXPECT_EQ(board.GetText(), u"Ω \U0001F600 text");

  const std::string html = "Version:1.0\r\nStartHTML:00000097\r\n\0tail"s;
  board.SetFormat(u"HTML Format", html);
  EXPECT_TRUE(board.HasFormat(u"HTML Format"));
  EXPECT_EQ(board.FormatBytes(u"HTML Format"), html);
  EXPECT_FALSE(board.HasFormat(u"Rich Text Format"));
  EXPECT_FALSE(board.HasFormat(sys::kFormatBitmap));

  board.Clear();
  EXPECT_FALSE(board.HasFormat(u"HTML Format"));
  EXPECT_FALSE(board.HasFormat(sys::kFormatText));
  EXPECT_EQ(board.GetText(), u"");
}

TEST(Clipboard, ProcessBackendCanBeReplacedAndRestored) {
  sys::Clipboard& standard = sys::TheClipboard();
  MemoryClipboard mine;
  sys::SetClipboardBackend(&mine);
  sys::TheClipboard().SetUnicodeText(u"x");
  EXPECT_EQ(mine.GetText(), u"x");
  sys::SetClipboardBackend(nullptr);
  EXPECT_EQ(&sys::TheClipboard(), &standard);
  EXPECT_FALSE(standard.HasFormat(sys::kFormatText));
}

}  // namespace
