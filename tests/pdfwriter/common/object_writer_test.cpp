#include "pdfwriter/common/object_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>

#include "pdfwriter/common/compress.h"
#include "pdfwriter/common/ext_gstate.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/common/texts.h"
#include "pdfwriter/common/viewer_texts.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

using namespace pdfwriter;

TEST(Syntax, NumberAndRowTexts) {
  const std::pair<double, std::string> numbers[] = {
      {612, "612.0000"}, {0, "0.0000"}, {1.0 / 3, "0.3333"}, {-1.5, "-1.5000"},
      {2.66666, "2.6667"}, {1234567.125, "1234567.1250"},
      // Halves at the fourth decimal round away from zero, carrying through
      // nines; what rounds to nothing loses its sign.
      {0.00005, "0.0001"}, {-0.00005, "-0.0001"}, {9.99995, "10.0000"}, {999999999.99995, "1000000000.0000"},
      {-2.5e-5, "0.0000"},
      // What hostile transforms give never reaches a page as NAN, INF or
      // exponent notation: the 32-bit range every reader takes.
      {1e300, "2147483647.0000"}, {-1e19, "-2147483647.0000"}, {HUGE_VAL, "2147483647.0000"},
      {-HUGE_VAL, "-2147483647.0000"}, {NAN, "0.0000"}, {1e-300, "0.0000"},
  };
  for (const auto& [value, text] : numbers) EXPECT_EQ(FormatNumber(value), text) << value;

  EXPECT_EQ(FormatXRefEntry(0, 65535, 'f'), "0000000000 65535 f");
  EXPECT_EQ(FormatXRefEntry(1234567890, 0, 'n'), "1234567890 00000 n");
  EXPECT_EQ(ObjectHeader(12), "12 0 obj");
  EXPECT_EQ(ObjectReference(12), "12 0 R");
  EXPECT_EQ(EscapeFontName("A/B"), "A#2FB");
  EXPECT_EQ(EscapeFontName("()<>[]{}/%#x y"), "#28#29#3C#3E#5B#5D#7B#7D#2F#25#x y");
}

TEST(Syntax, HeaderByVersion) {
  const std::string binary = "%\xE3\xA4\x8F\xD3\xA7\r\n";
  EXPECT_EQ(HeaderText(PDF_VER14), "%PDF-1.4\r\n" + binary);
  EXPECT_EQ(HeaderText(PDF_VER15), "%PDF-1.5\r\n" + binary);
  EXPECT_EQ(HeaderText(PDF_VER16), "%PDF-1.6\r\n" + binary);
  for (TgtPDFVersion v : {PDF_VER17, PDFA_VER1B, PDFA_VER2B, PDFA_VER3B})
    EXPECT_EQ(HeaderText(v), "%PDF-1.7\r\n" + binary) << v;
}

TEST(ObjectWriter, WrapsOnlyMultiLineBodiesAndRegistersTheFirstByte) {
  rtl::MemoryStream out(std::string("HEAD"));
  out.SetPosition(4);
  ObjectWriter w(out);
  EXPECT_EQ(w.NextObjectNumber(), 6);
  w.WriteObject("[/PDF /Text]", 4, true);
  w.WriteObject("/Type/Catalog\r\n", 1, true);
  w.WriteObject("/Length 7 0 R/Filter /FlateDecode\r\n", 6, false);
  w.WriteStreamData("xy");
  EXPECT_EQ(out.Bytes(),
            "HEAD"
            "4 0 obj\r\n[/PDF /Text]\r\nendobj\r\n"
            "1 0 obj\r\n<<\r\n/Type/Catalog\r\n>>\r\nendobj\r\n"
            "6 0 obj\r\n<<\r\n/Length 7 0 R/Filter /FlateDecode\r\n>>\r\n"
            "stream\r\nxy\r\nendstream\r\nendobj\r\n");

  // Object 6 is registered twice; the table keeps the first offset. 7 was
  // handed out but never written: a free row keeps the count honest.
  w.RegisterObjectOffset(999, 6);
  EXPECT_EQ(w.NextObjectNumber(), 7);
  const int64_t xref = w.WriteXRefTable();
  w.WriteTrailer("/Size 8", xref);
  const std::string bytes = out.Bytes();
  const std::string table = bytes.substr(xref);
  EXPECT_EQ(table,
            "xref\r\n0 8\r\n"
            "0000000000 65535 f\r\n"
            "0000000035 00000 n\r\n"
            "0000000000 65535 f\r\n"
            "0000000000 65535 f\r\n"
            "0000000004 00000 n\r\n"
            "0000000000 65535 f\r\n"
            "0000000075 00000 n\r\n"
            "0000000000 65535 f\r\n"
            "trailer\r\n<<\r\n/Size 8\r\n>>\r\nstartxref\r\n" +
                std::to_string(xref) + "\r\n%%EOF");
  EXPECT_EQ(bytes.substr(35, 7), "1 0 obj");
  EXPECT_EQ(bytes.substr(75, 7), "6 0 obj");
}

namespace {

using testsupport::Inflate;
using testsupport::RunTool;

// A two-page file laid out the way the engine lays out a plain document:
// header, per page its object, compressed content and length, then catalog,
// page tree, resources, ProcSet, info, table and trailer.
std::string AssembleTwoPageFile(int32_t* reservedButUnwritten) {
  rtl::MemoryStream out;
  ObjectWriter w(out);
  w.WriteBytes(HeaderText(PDF_VER14));
  std::vector<TgtPDGState> states;
  std::string kids;
  const std::string content =
      "q 1.0000 0 0 1.0000 0 0 cm\r\n\r\nq\r\n1.0000 1.0000 1.0000 rg n 0.0000 0.0000 612.0000 792.0000 re f "
      "\r\n\r\nQ \r\n\r\n";
  for (int page = 0; page < 2; ++page) {
    const int32_t pageNo = w.NextObjectNumber(), contents = w.NextObjectNumber(), length = w.NextObjectNumber();
    if (page == 1) AddOpacityState(w, states, 50, [] { return 42; });
    w.WriteObject("/Type/Page/Parent 2 0 R/MediaBox [0 0 612.0000 792.0000]/Resources 5 0 R/Contents " +
                      ObjectReference(contents) + GetTransitionEffectAndDuration(1, teNone) + "\r\n",
                  pageNo, true);
    w.WriteObject("/Length " + ObjectReference(length) + "/Filter /FlateDecode\r\n", contents, false);
    const std::string packed = CompressBytes(content);
    w.WriteStreamData(packed);
    w.WriteObject(std::to_string(packed.size()), length, true);
    kids += (kids.empty() ? "" : " ") + ObjectReference(pageNo);
  }
  *reservedButUnwritten = w.NextObjectNumber();
  w.WriteObject("/Type/Catalog/Pages 2 0 R" +
                    GetViewerPreferences(pmUseNone, plOneColumn, nfspmUseNone, false, false, false, false, false) +
                    "\r\n",
                1, true);
  w.WriteObject("/Type/Pages/Count 2/Kids [" + kids + "]\r\n", 2, true);
  w.WriteObject("/ProcSet 4 0 R" + ExtGStateResourceEntry(states) + "\r\n", 5, true);
  w.WriteObject("[/PDF /Text /ImageC]", 4, true);
  w.WriteObject("/Producer <" + EncodeHexTextString(u"Quirelle 4.4") + ">/CreationDate <" +
                    BytesToHex(CreationDateText(45000.5, -60)) + ">\r\n",
                3, true);
  const int64_t xref = w.WriteXRefTable();
  w.WriteTrailer("/Root 1 0 R/Info 3 0 R/Size " + std::to_string(w.LastObjNo() + 1) +
                     GetIdASstring(u"out", u"12:00:00"),
                 xref);
  return out.TakeBytes();
}

}  // namespace

TEST(ObjectWriter, HandAssembledFilePassesQpdfCheck) {
  int32_t unwritten = 0;
  const std::string bytes = AssembleTwoPageFile(&unwritten);
  ASSERT_EQ(unwritten, 13);  // 6..11 the pages, 12 the opacity state

  // Every row is 20 bytes, the unwritten number has a free row, /Size is the
  // highest number plus one.
  const size_t xref = bytes.rfind("\r\nxref\r\n") + 2;
  const size_t trailer = bytes.rfind("trailer\r\n");
  const std::string rows = bytes.substr(xref + 12, trailer - xref - 12);
  ASSERT_EQ(bytes.substr(xref, 12), "xref\r\n0 14\r\n");
  ASSERT_EQ(rows.size(), 14u * 20);
  EXPECT_EQ(rows.substr(13 * 20, 20), "0000000000 65535 f\r\n");
  for (int n = 1; n < 13; ++n) {
    const int64_t offset = std::stoll(rows.substr(n * 20, 10));
    EXPECT_EQ(bytes.substr(offset, std::to_string(n).size() + 6), std::to_string(n) + " 0 obj") << n;
  }
  EXPECT_NE(bytes.find("/Size 14/ID ["), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 5), "%%EOF");

  const auto path = testsupport::MakeTempDir() / "two.pdf";
  testsupport::WriteFile(path, bytes);
  EXPECT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0);  // 3 would mean warnings
  EXPECT_EQ(RunTool("pdfinfo '" + path.string() + "' | grep -q '^Pages: *2$'"), 0);
}
