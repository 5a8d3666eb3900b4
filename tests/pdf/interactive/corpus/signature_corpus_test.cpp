// The signed files of the corpus: each signature reads valid with the type,
// signer and expiry pdfsig prints, and invalid once a byte inside a signed
// range has changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "pdf/core/pd_document.h"
#include "pdf/interactive/signature_field.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

std::string Capture(const std::string& command) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {};
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  pclose(p);
  return out;
}

std::string Line(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return {};
  const size_t from = at + key.size();
  return text.substr(from, text.find('\n', from) - from);
}

struct Result {
  size_t fields = 0;
  bool valid = false, expired = false;
  std::string subFilter, signer;
};

// The first signature field of the form, from the bytes.
Result Read(const std::string& bytes) {
  TgtPDDocument doc;
  doc.LoadDocument(new rtl::MemoryStream(bytes), false, true);
  auto fields = FormSignatureFields(doc);
  Result r;
  r.fields = fields.size();
  TgtPDSignature* sig = fields.empty() ? nullptr : fields[0]->Signature();
  if (!sig) return r;
  r.valid = sig->IsValid();
  r.subFilter = SubfilterName(sig->SubFilter());
  r.signer = rtl::ToUtf8(sig->Certificate().Signer());
  r.expired = sig->Certificate().IsExpired();
  return r;
}

}  // namespace

TEST(SignatureCorpus, SignedFilesValidateAsPdfsigSays) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty() || !fs::exists(corpus / "pdf-qpdf")) GTEST_SKIP() << "no corpus";
  for (const char* name : {"pdf-qpdf/digitally-signed.pdf", "pdf-qpdf/minimal-signed-restricted.pdf",
                           "pdf-pdfjs/bug854315.pdf"}) {
    SCOPED_TRACE(name);
    const fs::path file = corpus / name;
    ASSERT_TRUE(fs::exists(file));
    const std::string judge = Capture("timeout 30 pdfsig '" + file.string() + "'");
    ASSERT_NE(judge.find("Signature is Valid."), std::string::npos) << judge;
    const std::string bytes = testsupport::ReadFile(file);

    const Result r = Read(bytes);
    ASSERT_EQ(r.fields, 1u);
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.subFilter, Line(judge, "Signature Type: "));
    const std::string commonName = Line(judge, "Signer Certificate Common Name: ");
    ASSERT_FALSE(commonName.empty());
    EXPECT_EQ(r.signer.rfind(commonName, 0), 0u) << r.signer;
    EXPECT_EQ(r.expired, judge.find("Certificate has Expired") != std::string::npos);
    EXPECT_TRUE(r.expired);

    // The header's minor version digit lies in the first signed range and
    // does not change how the file reads.
    std::string changed = bytes;
    changed[7] = changed[7] == '3' ? '4' : '3';
    const Result t = Read(changed);
    ASSERT_EQ(t.fields, 1u);
    EXPECT_FALSE(t.valid);
    EXPECT_EQ(testsupport::ReadFile(file), bytes);
  }
}
