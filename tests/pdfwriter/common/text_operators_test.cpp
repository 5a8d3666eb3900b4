#include "pdfwriter/common/text_operators.h"

#include <gtest/gtest.h>

namespace pdfwriter {
namespace {

TEST(TextOperators, PlainTextObjectOfOneRun) {
  const std::string text = TextObjectPrefix("", RenderModeText(0, TextRise::Normal, 12), "0.0000 0.0000 0.0000", 0,
                                            12, "") +
                           TextPositionText(0, {72, 700.5}, ShowTextTj("Hello \\(World\\)"));
  EXPECT_EQ(text,
            "\r\n q BT\r\n0 Tr\r\n0.0000 0.0000 0.0000 rg\r\n/F0 12 Tf\r\n"
            "72.0000 700.5000 Td (Hello \\(World\\)) Tj\r\nET Q \r\n");
}

TEST(TextOperators, RenderModesRiseAndOpacity) {
  EXPECT_EQ(RenderModeText(2, TextRise::Superscript, 12), "2 Tr 6.0000 Ts");
  EXPECT_EQ(RenderModeText(1, TextRise::Subscript, 12), "1 Tr -6.0000 Ts");
  const std::string prefix = TextObjectPrefix("1 2 3 4 re W n\r\n", "0 Tr", "1 0 0", 3, 9, "/GS1 gs");
  EXPECT_EQ(prefix, "\r\n q 1 2 3 4 re W n\r\nBT\r\n0 Tr\r\n1 0 0 rg\r\n/F3 9 Tf\r\n/GS1 gs\r\n");
}

TEST(TextOperators, RotatedTextUsesAMatrix) {
  EXPECT_EQ(TextPositionText(90, {10, 20}, "(a) Tj"),
            "0.0000 1.0000 -1.0000 0.0000 10.0000 20.0000 Tm \r\n(a) Tj\r\nET Q \r\n");
  EXPECT_EQ(TextPositionText(360, {1, 2}, "(a) Tj").substr(0, 17), "1.0000 2.0000 Td ");
}

TEST(TextOperators, ShownTextWithAndWithoutAdjustments) {
  EXPECT_EQ(ShowGlyphsTj({3, 0x1F, 0xABCD}), "<0003001FABCD> Tj");
  EXPECT_EQ(ShowTextTJ("a(\\", {-1.5, 2}), "[(a)-1.5000(\\()2.0000(\\\\)] TJ");
  EXPECT_EQ(ShowTextTJ("abc", {1}), "[(a)1.0000(b)(c)] TJ");  // fewer adjustments than gaps
  // Glyph 2 continues glyph 1's cluster: no adjustment before it.
  EXPECT_EQ(ShowGlyphsTJ({1, 2, 3}, {true, false, true}, {4, 5}), "[<0001><0002>4.0000<0003>] TJ");
}

TEST(TextOperators, RunGeometryAndLines) {
  const RunGeometry flat = ComputeRunGeometry(10, 100, 8, 50, 12, 0);
  EXPECT_DOUBLE_EQ(flat.origin.y, 92);
  EXPECT_DOUBLE_EQ(flat.bottomRight.x, 60);
  EXPECT_DOUBLE_EQ(flat.bottomRight.y, 88);
  const RunGeometry up = ComputeRunGeometry(10, 100, 8, 50, 12, 90);
  EXPECT_NEAR(up.origin.x, 18, 1e-9);
  EXPECT_NEAR(up.bottomRight.x, 22, 1e-9);
  EXPECT_NEAR(up.bottomRight.y, 150, 1e-9);
  const RunGeometry empty = ComputeRunGeometry(10, 100, 0, 0, 0, 30);  // no width, no height
  EXPECT_DOUBLE_EQ(empty.bottomRight.x, 10);
  EXPECT_DOUBLE_EQ(empty.bottomRight.y, 100);
  EXPECT_EQ(RunOutlineText(flat), "10.0000 88.0000 m 60.0000 88.0000 l 60.0000 100.0000 l 10.0000 100.0000 l ");

  EXPECT_EQ(RunLineText(10, 100, 0, 11, 50, 1.2), "1.2000 w 10.0000 89.0000 m 60.0000 89.0000 l S");
  EXPECT_EQ(RunLineText(10, 100, 0, 0, 50, 1), "1.0000 w 10.0000 100.0000 m 60.0000 100.0000 l S");  // offset 0
}

TEST(TextOperators, LinkActions) {
  EXPECT_EQ(LinkActionText("www.example.com"), "/S/URI /URI<7777772E6578616D706C652E636F6D>\r\n");
  EXPECT_EQ(LinkActionText("a@b.org "), "/S/URI /URI<6D61696C746F3A6140622E6F7267>\r\n");
  EXPECT_EQ(LinkActionText("C:\\dir\\file.txt"), "/Type /Action/S /Launch/F (/C/dir/file.txt) /NewWindow true");
  EXPECT_EQ(LinkActionText("C:\\a (1).txt"), "/Type /Action/S /Launch/F (/C/a \\(1\\).txt) /NewWindow true");
  const StringEncryptor reverse = [](std::string_view s) { return std::string(s.rbegin(), s.rend()); };
  EXPECT_EQ(LinkActionText("x.org", reverse), "/S/URI /URI<67726F2E78>\r\n");
  // Encrypted files get the launch path encrypted too, as a hex string.
  EXPECT_EQ(LinkActionText("C:\\a (1)", reverse), "/Type /Action/S /Launch/F <29312820612F432F> /NewWindow true");
  struct Case { const char* path; const char* launch; };
  for (const Case& c : {Case{"C:\\dir\\file.txt", "/C/dir/file.txt"}, Case{"..\\up\\f.txt", "../up/f.txt"},
                        Case{"name.txt", "name.txt"}})
    EXPECT_EQ(LaunchPath(c.path), c.launch) << c.path;
  EXPECT_EQ(LinkAnnotationText(1, 2, 3, 4, false, "X"),
            "/Type/Annot/Border [0 0 0]/H/I/Subtype/Link/F 0/C [00 00 00]/Rect [1.0000 2.0000 3.0000 4.0000]"
            "\r\n/A\r\n<<\r\nX>>");
}

}  // namespace
}  // namespace pdfwriter
