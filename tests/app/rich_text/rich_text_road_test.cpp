// The RTF to PDF road of the program: one file into a PDF on the engine's
// default page, named only once complete; pages filled and broken by the
// paragraph rules, every word once and in order; a file the reader gives
// up on written nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/rich_text_road.h"
#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "richtext/tables/printable.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Road {
  fs::path dir = testsupport::MakeTempDir("rtf-road");
  pdfwriter::TgtPDFEngine engine;
  richtext::TDUZaduzeVavavu report;

  fs::path Convert(const std::string& name, const std::string& rtf) {
    const fs::path in = dir / (name + ".rtf");
    std::ofstream(in, std::ios::binary) << rtf;
    app::ConvertRtfFile(engine, report, rtl::FromUtf8(in.string()), rtl::FromUtf8((dir / "").string()),
                        rtl::FromUtf8(name));
    return dir / (name + ".pdf");
  }
};

int Pages(const fs::path& pdf) {
  const std::string info = testsupport::RunProgram({"pdfinfo", pdf.string()}, 60).out;
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

std::vector<std::string> Words(const fs::path& pdf, const std::string& first = "", const std::string& last = "") {
  std::vector<std::string> words;
  std::vector<std::string> args = {"pdftotext"};
  if (!first.empty()) args.insert(args.end(), {"-f", first, "-l", last});
  args.insert(args.end(), {pdf.string(), "-"});
  std::istringstream text(testsupport::RunProgram(args, 60).out);
  for (std::string w; text >> w;) words.push_back(w);
  return words;
}

const char kHead[] = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";

TEST(RichTextRoad, NumberedParagraphsFillSeveralPagesEveryWordOnceInOrder) {
  Road r;
  // What a picture run leaves behind.
  r.engine.Page().SetPaperSize(docengine::TgtPaperSize::Custom);
  r.engine.Page().SetWidth(3000);
  r.engine.Page().SetHeight(200);
  std::string rtf = kHead;
  std::vector<std::string> expected;
  for (int p = 0; p < 300; ++p) {
    for (int w = 0; w < 3; ++w) {
      expected.push_back("w" + std::to_string(p) + "x" + std::to_string(w));
      rtf += expected.back() + " ";
    }
    rtf += "\\par ";
  }
  rtf += "}";
  const fs::path pdf = r.Convert("numbered", rtf);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf.string()}, 60).code, 0);
  const std::string info = testsupport::RunProgram({"pdfinfo", pdf.string()}, 60).out;
  EXPECT_NE(info.find("595."), std::string::npos) << info;  // the engine's default page, A4
  const int pages = Pages(pdf);
  EXPECT_GE(pages, 5);
  EXPECT_EQ(Words(pdf), expected);
  // No line is cut across a page: each page ends on a paragraph's last word.
  for (int p = 1; p <= pages; ++p) {
    const std::vector<std::string> page = Words(pdf, std::to_string(p), std::to_string(p));
    ASSERT_FALSE(page.empty()) << p;
    EXPECT_EQ(page.back().back(), '2') << "page " << p << " ends with " << page.back();
  }
  for (const auto& e : fs::directory_iterator(r.dir))
    EXPECT_TRUE(e.path().extension() == ".rtf" || e.path().extension() == ".pdf") << e.path();
}

TEST(RichTextRoad, PageBreaksAndKeepWithNextReachThePdf) {
  Road r;
  // \page starts the next paragraph on a new page, but not a second one.
  const fs::path broken = r.Convert("broken", std::string(kHead) + "one\\par \\page two\\par \\page\\page three\\par}");
  EXPECT_EQ(Pages(broken), 3);
  EXPECT_EQ(Words(broken, "2", "2"), (std::vector<std::string>{"two"}));
}

TEST(RichTextRoad, AFileTheReaderGivesUpOnIsWrittenNowhere) {
  Road r;
  struct Case {
    std::string name, rtf, message;
  };
  const std::vector<Case> cases = {
      {"truncated", std::string(kHead) + "{\\b cut", "Cannot read the RTF file: rtf_ec_UnmatchedBrace"},
      {"nested", "{\\rtf1 " + std::string(100000, '{'), "Cannot read the RTF file: rtf_ec_StackOverflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      r.Convert(c.name, c.rtf);
      ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(rtl::ToUtf8(e.Message()), c.message);
    }
    EXPECT_FALSE(fs::exists(r.dir / (c.name + ".pdf")));
  }
  try {
    app::ConvertRtfFile(r.engine, r.report, rtl::FromUtf8((r.dir / "missing.rtf").string()),
                        rtl::FromUtf8((r.dir / "").string()), u"missing");
    ADD_FAILURE() << "no exception";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), u"Cannot read the RTF file: rtf_ec_FileOpenError");
  }
  EXPECT_FALSE(fs::exists(r.dir / "missing.pdf"));
  // The road still converts after failures.
  EXPECT_TRUE(fs::exists(r.Convert("good", std::string(kHead) + "fine\\par}")));
}

}  // namespace
