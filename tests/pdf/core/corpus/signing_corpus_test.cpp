// Signed files of qpdf's corpus signed once more: a placeholder field is
// added and the save appends a signed update (in the stream form when the
// source's table is a cross-reference stream). pdfsig must find both
// signatures valid and qpdf nothing beyond the source's own warnings.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "pdf/core/base_doc.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/signing.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

// qpdf --check's exit code and its warnings without the file's name.
struct Check {
  int code = -1;
  std::set<std::string> warnings;
};
Check QpdfCheck(const fs::path& file) {
  const testsupport::ProgramRun run =
      testsupport::RunProgram({"qpdf", "--check", file.string()}, 60, testsupport::Stderr::Merge);
  Check c{run.code, {}};
  std::istringstream lines(run.out);
  const std::string prefix = "WARNING: " + file.string() + ": ";
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(prefix)) c.warnings.insert(line.substr(prefix.size()));
  return c;
}

TEST(SignedSaveCorpus, SignedFilesTakeASecondSignature) {
  const fs::path dir = testsupport::CorpusDir() / "pdf-qpdf";
  if (testsupport::CorpusDir().empty() || !fs::exists(dir)) GTEST_SKIP() << "no corpus";
  const fs::path pfx = signtest::MakePfx("corpus-signer.pfx", "pw");
  for (const char* name : {"digitally-signed.pdf", "minimal-signed-restricted.pdf"}) {
    SCOPED_TRACE(name);
    const fs::path source = dir / name;
    const fs::path out = testsupport::TempDir() / (std::string("signed-again-") + name);
    {
      TgtPDBaseDoc doc;
      doc.LoadDocument(rtl::FromUtf8(source.string()), "");
      signtest::AddPlaceholder(doc, "QuirelleSignature");
      TgtSignature& s = doc.GetSignature();
      s.Filter = "Adobe.PPKLite";
      s.Subfilter = "adbe.pkcs7.detached";
      s.Reason = "Second signature";
      s.PFXFileName = pfx.string();
      s.PFXPassword = "pw";
      doc.SetSignDoc(true);
      doc.SetIsSigned(true);
      doc.SaveDocument(rtl::FromUtf8(out.string()));
    }
    const std::string before = testsupport::ReadFile(source);
    const std::string bytes = testsupport::ReadFile(out);
    EXPECT_EQ(bytes.compare(0, before.size(), before), 0);
    const signtest::Signed last = signtest::LastSignature(bytes);
    EXPECT_TRUE(last.ok) << last.why;
    const signtest::PdfsigCount sig = signtest::Pdfsig(out);
    EXPECT_EQ(sig.listed, 2) << sig.output;
    EXPECT_EQ(sig.valid, 2) << sig.output;
    const Check original = QpdfCheck(source), signedCheck = QpdfCheck(out);
    // Clean, or warnings where the source had them (an update ends qpdf's
    // look at a linearized file's hint tables).
    EXPECT_TRUE(signedCheck.code == 0 || (signedCheck.code == 3 && original.code == 3)) << signedCheck.code;
    std::printf("%s: qpdf --check %d (source %d), pdfsig: %d of %d signatures valid\n", name, signedCheck.code,
                original.code, sig.valid, sig.listed);
    for (const std::string& w : signedCheck.warnings) EXPECT_TRUE(original.warnings.count(w)) << w;
    if (std::string(name) == "digitally-signed.pdf") {
      // Its table is a cross-reference stream: so is the update's.
      EXPECT_EQ(bytes.find("trailer", before.size()), std::string::npos);
      EXPECT_NE(bytes.find("/Type /XRef", before.size()), std::string::npos);
    }
  }
}

}  // namespace
