// Opening files: the cross-reference table (classic, stream, hybrid, updates),
// object streams, repair of damaged files, the base document's lookups and
// its errors. qpdf makes the fixtures from the blank document and judges
// every object we fetch.
#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/core/base_doc.h"
#include "pdf/core/embeded_stream.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/object_stream.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

// The blank one-page document, CR LF after every line but the last.
std::string BlankTemplate() {
  const std::vector<std::string> lines = {
      "%PDF-1.4", "%\xE2\xE3\xCF\xD3", "",
      "1 0 obj", "<<", "/Type /Catalog", "/Pages 3 0 R", ">>", "endobj", "",
      "2 0 obj", "<<", "/Producer (" + std::string(50, ' ') + ")", ">>", "endobj", "",
      "3 0 obj", "<<", "/Type /Pages", "/Count 1", "/Kids [ 4 0 R ]", ">>", "endobj", "",
      "4 0 obj", "<<", "/Contents [ 5 0 R ]", std::string(25, ' '), "/Type /Page", "/Parent 3 0 R", ">>", "endobj",
      "",
      "5 0 obj", "<<", "/Length 3", ">>", "stream", "\r\n\r\nendstream", "endobj",
      "xref", "0 6", "0000000000 65535 f", "0000000019 00000 n", "0000000076 00000 n", "0000000167 00000 n",
      "0000000235 00000 n", "0000000338 00000 n",
      "trailer", "<<", "/Size 6", "/Root 1 0 R", "/Info 2 0 R", ">>", "startxref", "397", "%%EOF"};
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
  return out;
}

fs::path Write(const std::string& name, const std::string& bytes) {
  const fs::path p = testsupport::TempDir() / name;
  testsupport::WriteFile(p, bytes);
  return p;
}

fs::path Qpdf(const fs::path& in, const std::string& name, const std::string& options) {
  const fs::path out = testsupport::TempDir() / name;
  testsupport::RunTool("timeout 20 qpdf " + options + " '" + in.string() + "' '" + out.string() + "'");
  return out;
}

std::unique_ptr<TgtPDBaseDoc> Open(const fs::path& p) {
  auto doc = std::make_unique<TgtPDBaseDoc>();
  doc->LoadDocument(rtl::FromUtf8(p.string()), "");
  return doc;
}

// Every in-use object qpdf lists fetches and equals qpdf's own reading; a
// damaged copy is judged by qpdf's reading of the undamaged file (qpdf itself
// cannot repair some of them).
void ExpectSameAsQpdf(const fs::path& file, const fs::path& judged = {}) {
  SCOPED_TRACE(file.filename().string());
  const fs::path source = judged.empty() ? file : judged;
  const auto rows = qpdfjudge::InUseObjects(source);
  const auto theirs = qpdfjudge::QpdfObjects(source, true);
  ASSERT_FALSE(rows.empty());
  ASSERT_FALSE(theirs.empty());
  try {
    auto doc = Open(file);
    doc->GetDocRoot();
    for (const auto& [num, gen] : rows) {
      const std::string key = std::to_string(num) + " " + std::to_string(gen);
      const auto it = theirs.find(key);
      ASSERT_NE(it, theirs.end()) << key;
      EXPECT_EQ(qpdfjudge::Canonical(doc->GetObject(num)), it->second) << key;
    }
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST(PdfReader, BlankTemplateOpensWithoutRepair) {
  auto doc = Open(Write("blank.pdf", BlankTemplate()));
  EXPECT_FALSE(doc->GetReader()->GetXRef()->Rebuilt());
  TgtPDDictionary* root = doc->GetDocRoot();
  EXPECT_EQ(root->GetObjNumber(), 1);
  EXPECT_EQ(doc->GetDocRoot(), root);  // the same object on every call
  auto* page = doc->GetObject(4);
  ASSERT_TRUE(page && page->IsDict("Page"));
  auto* content = doc->GetObject(5);
  ASSERT_TRUE(content && content->IsStream());
  auto* s = static_cast<TgtPDStream*>(content);
  s->Reset();
  uint8_t data[8] = {};
  EXPECT_EQ(s->Read(data, 8), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 3), "\r\n\r");
  EXPECT_EQ(doc->GetLinearized(), nullptr);  // the first object is no linearization dictionary
  EXPECT_EQ(doc->GetObject(0), nullptr);      // free
  EXPECT_EQ(doc->GetObject(99), nullptr);     // beyond the table
}

// The fixtures qpdf makes from the blank document, and damaged copies: every
// object qpdf lists reads as qpdf reads it.
TEST(PdfReader, EveryObjectMatchesQpdf) {
  const std::string blank = BlankTemplate();
  const fs::path base = Write("base.pdf", blank);
  const fs::path objstm = Qpdf(base, "objstm.pdf", "--object-streams=generate");
  const fs::path qdf = Qpdf(base, "qdf.pdf", "--qdf");
  const fs::path linear = Qpdf(base, "linear.pdf", "--linearize");

  // An update appended: object 2 replaced, the new section naming the old.
  const std::string update = "2 0 obj\n<< /Producer (updated) /Title <414243> >>\nendobj\n";
  const size_t at = blank.size() + 2;
  std::string updated = blank + "\r\n" + update;
  const size_t xref = updated.size();
  char row[32];
  std::snprintf(row, sizeof row, "%010zu 00000 n \n", at);
  updated += std::string("xref\n0 1\n0000000000 65535 f \n2 1\n") + row +
             "trailer\n<< /Size 6 /Root 1 0 R /Info 2 0 R /Prev 397 >>\nstartxref\n" + std::to_string(xref) +
             "\n%%EOF\n";

  for (const fs::path& file : {base, objstm, qdf, linear, Write("updated.pdf", updated)}) ExpectSameAsQpdf(file);

  // Damaged copies: objects moved, the table cut short, startxref garbled,
  // junk after the end.
  for (const fs::path& source : {base, objstm}) {
    const std::string good = testsupport::ReadFile(source);
    const size_t firstObj = good.find(" 0 obj");
    const std::string stem = source.stem().string();
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"shifted", good.substr(0, firstObj - 1) + "\n\n\n" + good.substr(firstObj - 1)},
        {"truncated", good.substr(0, good.rfind("startxref") - 40)},
        {"garbled", Replace(good, "startxref", "startxref\nx")},
        {"junk", good + std::string(3000, 'j') + "\n"},
    };
    for (const auto& [kind, bytes] : damaged) ExpectSameAsQpdf(Write(stem + "-" + kind + ".pdf", bytes), source);
  }
}

// A hybrid file: a classic table for the body, a cross-reference stream
// (named by /XRefStm) for the objects packed in an object stream.
TEST(PdfReader, HybridFileReadsItsStreamToo) {
  std::string f = "%PDF-1.5\n";
  std::vector<size_t> offsets(8, 0);
  auto obj = [&](int n, const std::string& body) {
    offsets[static_cast<size_t>(n)] = f.size();
    f += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  };
  obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  obj(2, "<< /Type /Pages /Count 0 /Kids [] /Extra 5 0 R >>");
  const std::string members = "5 0 ";
  const std::string packed = members + "(in the object stream)";
  obj(6, "<< /Type /ObjStm /N 1 /First " + std::to_string(members.size()) + " /Length " +
             std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream");
  // Rows of W [1 2 1]: 5 is in object stream 6 at index 0.
  std::string rows;
  auto row = [&](int type, size_t field2, int field3) {
    rows += static_cast<char>(type);
    rows += static_cast<char>(field2 >> 8);
    rows += static_cast<char>(field2 & 0xFF);
    rows += static_cast<char>(field3);
  };
  row(2, 6, 0);
  obj(7, "<< /Type /XRef /Size 8 /W [1 2 1] /Index [5 1] /Length " + std::to_string(rows.size()) +
             " >>\nstream\n" + rows + "\nendstream");
  const size_t xref = f.size();
  f += "xref\n0 3\n0000000000 65535 f \n";
  char line[32];
  for (int n : {1, 2}) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[static_cast<size_t>(n)]);
    f += line;
  }
  f += "6 2\n";
  for (int n : {6, 7}) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[static_cast<size_t>(n)]);
    f += line;
  }
  f += "trailer\n<< /Size 8 /Root 1 0 R /XRefStm " + std::to_string(offsets[7]) + " >>\nstartxref\n" +
       std::to_string(xref) + "\n%%EOF\n";
  const fs::path file = Write("hybrid.pdf", f);
  auto doc = Open(file);
  EXPECT_FALSE(doc->GetReader()->GetXRef()->Rebuilt());
  auto* s = doc->GetObject(5);
  ASSERT_TRUE(s && s->IsString());
  EXPECT_EQ(static_cast<TgtPDString*>(s)->GetString(), "in the object stream");
  ExpectSameAsQpdf(file);
}

// Members of one object stream read in any order, each from its own bytes
// only: a member cut short (an unclosed dictionary and array) ends where the
// next member begins and takes nothing of it.
TEST(PdfReader, ObjectStreamMembersKeepTheirBounds) {
  std::string f = "%PDF-1.5\n";
  std::vector<size_t> offsets(10, 0);
  auto obj = [&](int n, const std::string& body) {
    offsets[static_cast<size_t>(n)] = f.size();
    f += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  };
  obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  obj(2, "<< /Type /Pages /Count 0 /Kids [] >>");
  const std::vector<std::string> bodies = {"<< /A 1 /B [1 2 ", "<< /C 3 >> ", "42 ", "(x) 9 0 R"};
  std::string header, data;
  for (size_t i = 0; i < bodies.size(); ++i) {
    header += std::to_string(5 + i) + " " + std::to_string(data.size()) + " ";
    data += bodies[i];
  }
  const std::string packed = header + data;
  obj(3, "<< /Type /ObjStm /N 4 /First " + std::to_string(header.size()) + " /Length " +
             std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream");
  std::string rows;
  for (int i = 0; i < 4; ++i) {
    rows += '\2';
    rows += '\0';
    rows += '\3';
    rows += static_cast<char>(i);
  }
  obj(4, "<< /Type /XRef /Size 9 /W [1 2 1] /Index [5 4] /Length " + std::to_string(rows.size()) +
             " >>\nstream\n" + rows + "\nendstream");
  const size_t xref = f.size();
  f += "xref\n0 5\n0000000000 65535 f \n";
  char line[32];
  for (int n : {1, 2, 3, 4}) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[static_cast<size_t>(n)]);
    f += line;
  }
  f += "trailer\n<< /Size 9 /Root 1 0 R /XRefStm " + std::to_string(offsets[4]) + " >>\nstartxref\n" +
       std::to_string(xref) + "\n%%EOF\n";
  auto doc = Open(Write("objstm-bounds.pdf", f));
  auto* last = doc->GetObject(8);  // the stream's last member first
  ASSERT_TRUE(last && last->IsString());
  auto* n = doc->GetObject(7);
  ASSERT_TRUE(n && n->IsInteger());
  EXPECT_EQ(static_cast<TgtPDInteger*>(n)->GetValue(), 42);
  auto* cut = doc->GetObject(5);
  ASSERT_TRUE(cut && cut->IsDict());
  auto* d = static_cast<TgtPDDictionary*>(cut);
  EXPECT_EQ(d->GetLength(), 2);
  EXPECT_EQ(d->LookUp("C"), nullptr);
  const TgtPDBaseObject* b = d->LookUp("B");
  ASSERT_TRUE(b && b->IsArray());
  EXPECT_EQ(static_cast<const TgtPDArray*>(b)->GetLength(), 2);
  auto* next = doc->GetObject(6);
  ASSERT_TRUE(next && next->IsDict());
  const TgtPDBaseObject* c = static_cast<TgtPDDictionary*>(next)->LookUp("C");
  ASSERT_TRUE(c && c->IsInteger());
  EXPECT_EQ(static_cast<const TgtPDInteger*>(c)->GetValue(), 3);
  EXPECT_FALSE(doc->GetReader()->GetXRef()->Rebuilt());
}

// Object streams larger together than the decoded data kept: streams leave
// the cache (a fully read one at once) and are read again when asked, and a
// stream decoded into the buffer of one that left reads its own bytes only,
// never what the larger one left behind. Fetched from the table, not the
// document, so that every fetch reads the stream.
TEST(PdfReader, ObjectStreamsReadAgainAfterLeavingTheCache) {
  std::string f = "%PDF-1.5\n";
  std::vector<size_t> offsets(7, 0);
  auto obj = [&](int n, const std::string& body) {
    offsets[static_cast<size_t>(n)] = f.size();
    f += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  };
  auto objStm = [&](int n, const std::vector<std::pair<int, std::string>>& members) {
    std::string header, data;
    for (const auto& [num, body] : members) {
      header += std::to_string(num) + " " + std::to_string(data.size()) + " ";
      data += body + " ";
    }
    data.pop_back();  // the last member ends with the data
    obj(n, "<< /Type /ObjStm /N " + std::to_string(members.size()) + " /First " + std::to_string(header.size()) +
               " /Length " + std::to_string(header.size() + data.size()) + " >>\nstream\n" + header + data +
               "\nendstream");
  };
  obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  obj(2, "<< /Type /Pages /Count 0 /Kids [] >>");
  const std::string nines(1500000, '9'), eights(1500000, '8');
  objStm(3, {{10, "(" + nines + ")"}, {11, "1"}});
  objStm(4, {{12, "(" + eights + ")"}, {14, "4"}});
  objStm(5, {{13, "5"}});  // shorter than stream 3, whose buffer it reuses
  // Rows of W [1 4 2] for 10 to 14: stream number and index.
  std::string rows;
  for (const auto& [stream, index] : std::vector<std::pair<int, int>>{{3, 0}, {3, 1}, {4, 0}, {5, 0}, {4, 1}}) {
    rows += '\2';
    rows += std::string(3, '\0') + static_cast<char>(stream);
    rows += '\0';
    rows += static_cast<char>(index);
  }
  obj(6, "<< /Type /XRef /Size 15 /W [1 4 2] /Index [10 5] /Length " + std::to_string(rows.size()) +
             " >>\nstream\n" + rows + "\nendstream");
  const size_t xref = f.size();
  f += "xref\n0 7\n0000000000 65535 f \n";
  char line[32];
  for (int n = 1; n <= 6; ++n) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[static_cast<size_t>(n)]);
    f += line;
  }
  f += "trailer\n<< /Size 15 /Root 1 0 R /XRefStm " + std::to_string(offsets[6]) + " >>\nstartxref\n" +
       std::to_string(xref) + "\n%%EOF\n";
  auto doc = Open(Write("objstm-cache.pdf", f));
  TgtPDXRef* table = doc->GetReader()->GetXRef();
  const auto integer = [&](int n) {
    TgtPDObjectPtr o = table->Fetch(n);
    return o && o->IsInteger() ? static_cast<TgtPDInteger*>(o.get())->GetValue() : -1;
  };
  const auto length = [&](int n) {
    TgtPDObjectPtr o = table->Fetch(n);
    return o && o->IsString() ? static_cast<int64_t>(static_cast<TgtPDString*>(o.get())->GetString().size()) : -1;
  };
  EXPECT_EQ(length(10), 1500000);
  EXPECT_EQ(length(12), 1500000);
  EXPECT_EQ(integer(13), 5);   // stream 3 leaves for it; 5 decodes into 3's buffer, read to its end
  EXPECT_EQ(integer(11), 1);   // stream 3 again
  EXPECT_EQ(length(10), 1500000);
  EXPECT_EQ(integer(14), 4);   // stream 4 still kept, now read to its end
  EXPECT_EQ(length(12), 1500000);
  EXPECT_EQ(integer(13), 5);   // stream 5 again
  EXPECT_FALSE(table->Rebuilt());
}

TEST(PdfReader, LinearizedDictionaryFound) {
  const fs::path linear = Qpdf(Write("lin-src.pdf", BlankTemplate()), "lin.pdf", "--linearize");
  auto doc = Open(linear);
  TgtPDDictionary* lin = doc->GetLinearized();
  ASSERT_NE(lin, nullptr);
  EXPECT_NE(lin->LookupRefObj("Linearized"), nullptr);
  EXPECT_EQ(doc->GetLinearized(), lin);
}

TEST(PdfReader, DocInfoMadeWhenMissing) {
  const std::string noInfo = Replace(BlankTemplate(), "/Info 2 0 R", "           ");
  // Without a producer set, the new dictionary names none.
  EXPECT_EQ(Open(Write("noinfo.pdf", noInfo))->GetDocInfo()->LookupRefObj("Producer"), nullptr);
  SetNewInfoProducer(u"Quirelle 4.4");
  auto doc = Open(Write("noinfo.pdf", noInfo));
  TgtPDDictionary* info = doc->GetDocInfo();
  SetNewInfoProducer(u"");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetObjNumber(), 6);  // one above the table's last number, 5
  const TgtPDBaseObject* producer = info->LookupRefObj("Producer");
  ASSERT_TRUE(producer && producer->IsString());
  EXPECT_EQ(static_cast<const TgtPDString*>(producer)->GetString(), "Quirelle 4.4");
  const TgtPDBaseObject* ref = doc->GetTrailer()->LookupRefObj("Info");
  ASSERT_TRUE(ref && ref->IsIndirectRef());
  EXPECT_EQ(ref->GetObjNumber(), 6);
  EXPECT_EQ(doc->GetDocInfo(), info);
  TgtPDDocument document(std::move(doc));
  EXPECT_EQ(document.LastObjectNumber(), 6);

  // With one: the file's, a hex creation date turned into a literal string.
  const std::string dated = Replace(BlankTemplate(), "/Producer (" + std::string(50, ' ') + ")",
                                    "/Producer (x) /CreationDate <443A32303230>" + std::string(23, ' '));
  auto doc2 = Open(Write("dated.pdf", dated));
  const TgtPDBaseObject* date = doc2->GetDocInfo()->LookupRefObj("CreationDate");
  ASSERT_TRUE(date && date->IsString());
  EXPECT_FALSE(static_cast<const TgtPDString*>(date)->IsHexString());
  EXPECT_EQ(static_cast<const TgtPDString*>(date)->GetString(), "D:2020");
}

TEST(PdfReader, DocIdReadAndSet) {
  auto doc = Open(Write("id.pdf", BlankTemplate()));
  std::string a = "keep", b = "keep";
  doc->GetDocID(a, b);
  EXPECT_EQ(a + b, "keepkeep");  // no /ID: unchanged
  doc->SetDocID("0A0B", "0C0D");
  doc->GetDocID(a, b);
  EXPECT_EQ(a, "0A0B");
  EXPECT_EQ(b, "0C0D");
  doc->SetDocID("11", "22");
  doc->GetDocID(a, b);
  EXPECT_EQ(a + b, "1122");
  EXPECT_FALSE(doc->GetNeedAppearance());
}

TEST(PdfReader, ErrorsCarryTheirMessages) {
  const std::string blank = BlankTemplate();
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"empty.pdf", "", "Invalid PDF Document"},
      {"nocatalog.pdf", "%PDF-1.4\n1 0 obj\n5\nendobj\n", "Invalid PDF Document"},
      {"badroot.pdf", Replace(blank, "/Root 1 0 R", "/Root 9 0 R"), "Catalog not found"},
      {"nopages.pdf", Replace(blank, "/Pages 3 0 R", "/Pagez 3 0 R"), "No Page Entry in Catalog"},
      {"encrypted.pdf", Replace(blank, "/Info 2 0 R", "/Encrypt 2 0 R"), "Unsupported encryption"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      auto doc = Open(Write(c.name, c.bytes));
      doc->GetDocRoot();
      ADD_FAILURE() << "opened";
    } catch (const EPDFProcessor& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  try {
    Open(testsupport::TempDir() / "absent.pdf");
    ADD_FAILURE() << "opened";
  } catch (const ExFileNotFound& e) {
    EXPECT_EQ(std::string(e.what()), "File Not Found");
  }
}

// A file whose trailer is lost: the catalog becomes /Root, the object with
// /Producer /Info.
TEST(PdfReader, LostTrailerRepairedFromTheCatalog) {
  const std::string blank = BlankTemplate();
  auto doc = Open(Write("cut.pdf", blank.substr(0, blank.find("xref"))));
  EXPECT_TRUE(doc->GetReader()->GetXRef()->Rebuilt());
  EXPECT_EQ(doc->GetDocRoot()->GetObjNumber(), 1);
  EXPECT_EQ(doc->GetDocInfo()->GetObjNumber(), 2);
  EXPECT_TRUE(doc->GetObject(5)->IsStream());
}

// An update whose /Prev names itself: the older section, which holds every
// object, is never reached, so the table is rebuilt from the objects.
TEST(PdfReader, SectionChainThatLoopsIsRebuilt) {
  std::string bytes = BlankTemplate() + "\r\n";
  const size_t update = bytes.size();
  bytes += "xref\r\n0 1\r\n0000000000 65535 f\r\ntrailer\r\n<< /Size 6 /Root 1 0 R /Prev " +
           std::to_string(update) + " >>\r\nstartxref\r\n" + std::to_string(update) + "\r\n%%EOF";
  auto doc = Open(Write("loop.pdf", bytes));
  EXPECT_EQ(doc->GetDocRoot()->GetObjNumber(), 1);
  EXPECT_TRUE(doc->GetReader()->GetXRef()->Rebuilt());
  for (int n = 1; n <= 5; ++n) EXPECT_NE(doc->GetObject(n), nullptr) << n;
}

// A wrong offset in a file with object streams: the rebuild keeps every
// packed object.
TEST(PdfReader, RebuildKeepsCompressedObjects) {
  const fs::path objstm = Qpdf(Write("rb-src.pdf", BlankTemplate()), "rb.pdf", "--object-streams=generate");
  std::string bytes = testsupport::ReadFile(objstm);
  // Push every object after the header 7 bytes on: each offset is now wrong.
  bytes.insert(bytes.find('\n', 10) + 1, "%pad..\n");
  const fs::path file = Write("rb-bad.pdf", bytes);
  auto doc = Open(file);
  doc->GetDocRoot();
  for (int n = 1; n <= 5; ++n) EXPECT_NE(doc->GetObject(n), nullptr) << n;
  EXPECT_TRUE(doc->GetReader()->GetXRef()->Rebuilt());
  ExpectSameAsQpdf(file, objstm);
}

TEST(PdfEmbededStream, WindowOverABaseStream) {
  TgtMemoryStream base(new rtl::MemoryStream("abcdef"), true);
  base.Reset();
  {
    TgtEmbededStream w(&base, 3, true);
    EXPECT_EQ(w.LookChar(), 'a');  // looking does not count
    std::string got;
    for (int c; (c = w.GetChar()) >= 0;) got += static_cast<char>(c);
    EXPECT_EQ(got, "abc");
    EXPECT_EQ(w.LookChar(), -1);
    EXPECT_EQ(w.GetSize(), 0);
  }
  EXPECT_EQ(base.GetChar(), 'd');
  TgtEmbededStream empty(&base, 0, true);
  EXPECT_EQ(empty.GetChar(), -1);
  TgtEmbededStream open(&base, 0, false);
  EXPECT_EQ(open.GetChar(), 'e');
  EXPECT_EQ(open.GetChar(), 'f');
  EXPECT_EQ(open.GetChar(), -1);
}

}  // namespace

namespace {

// A small file from objects (number and body), a classic table listing them
// and a trailer; Extra goes into the trailer.
std::string Assemble(const std::vector<std::pair<int, std::string>>& objects, const std::string& extra,
                     std::string* tableOut = nullptr) {
  std::string f = "%PDF-1.5\n";
  int size = 0;
  std::vector<std::pair<int, size_t>> at;
  for (const auto& [n, body] : objects) {
    at.emplace_back(n, f.size());
    f += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    size = std::max(size, n + 1);
  }
  const size_t xref = f.size();
  std::string table = "xref\n0 1\n0000000000 65535 f \n";
  char row[40];
  for (const auto& [n, off] : at) {
    std::snprintf(row, sizeof row, "%d 1\n%010zu 00000 n \n", n, off);
    table += row;
  }
  f += table + "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R " + extra + " >>\nstartxref\n" +
       std::to_string(xref) + "\n%%EOF\n";
  if (tableOut) *tableOut = std::to_string(xref);
  return f;
}

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string XRefRows(const std::vector<std::array<int, 3>>& rows) {
  std::string out;
  for (const auto& r : rows) {
    out += static_cast<char>(r[0]);
    out += static_cast<char>(r[1] >> 8);
    out += static_cast<char>(r[1] & 0xFF);
    out += static_cast<char>(r[2]);
  }
  return out;
}

}  // namespace

// Hostile files end in a usable document (or the document's error) at once,
// with nothing allocated for the sizes they claim.
TEST(PdfReader, HostileFilesEndQuickly) {
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  const std::string pages = "<< /Type /Pages /Count 0 /Kids [] >>";
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases;

  // Prev pointing back at its own section; XRefStm at the table itself.
  std::string xref;
  std::string f = Assemble({{1, catalog}, {2, pages}}, "", &xref);
  cases.push_back({"prev-loop", Replace(f, "/Root 1 0 R ", "/Root 1 0 R /Prev " + xref + " ")});
  cases.push_back({"xrefstm-loop", Replace(f, "/Root 1 0 R ", "/Root 1 0 R /XRefStm " + xref + " ")});

  // Cross-reference streams claiming the impossible: the scan finds the
  // objects and the stream's dictionary as the trailer.
  const auto xrefStream = [&](const std::string& dict, const std::string& rows) {
    std::string g = "%PDF-1.5\n1 0 obj\n" + catalog + "\nendobj\n2 0 obj\n" + pages + "\nendobj\n";
    const size_t at = g.size();
    g += "3 0 obj\n" + Stream("/Type /XRef /Root 1 0 R " + dict, rows) + "\nendobj\nstartxref\n" +
         std::to_string(at) + "\n%%EOF\n";
    return g;
  };
  const std::string rows = XRefRows({{0, 0, 255}, {1, 9, 0}, {1, 50, 0}, {1, 80, 0}});
  cases.push_back({"size-max", xrefStream("/Size 2147483647 /W [1 2 1]", rows)});
  cases.push_back({"w-9", xrefStream("/Size 4 /W [1 9 1]", rows)});
  cases.push_back({"type-3", xrefStream("/Size 4 /W [1 2 1]", XRefRows({{3, 0, 0}, {3, 9, 0}, {3, 0, 0}, {3, 0, 0}}))});
  cases.push_back({"index-huge", xrefStream("/Size 4 /W [1 2 1] /Index [0 2000000000]", rows)});

  // The scan meets a header with a number no table can hold.
  cases.push_back({"huge-number", "%PDF-1.4\n1 0 obj\n" + catalog + "\nendobj\n2 0 obj\n" + pages +
                                      "\nendobj\n999999999 0 obj\n(far)\nendobj\ntrailer\n<< /Root 1 0 R >>\n"});

  // Object streams: N absurd, inside itself, two pointing at each other.
  const std::string member = "4 0 (packed)";
  cases.push_back({"objstm-n", Assemble({{1, catalog}, {2, pages}, {3, Stream("/Type /ObjStm /N 1000000000 /First 4", member)}}, "")});
  std::string withStream = "%PDF-1.5\n1 0 obj\n" + catalog + "\nendobj\n2 0 obj\n" + pages + "\nendobj\n";
  const size_t s5 = withStream.size();
  withStream += "5 0 obj\n" + Stream("/Type /ObjStm /N 1 /First 4", "6 0 (packed)") + "\nendobj\n";
  const size_t x = withStream.size();
  // Object 5 is listed inside itself; 6 inside 5; 7 and 8 inside each other.
  const std::string selfRows =
      XRefRows({{0, 0, 255}, {1, 9, 0}, {1, static_cast<int>(withStream.find("2 0 obj")), 0}, {0, 0, 0}, {0, 0, 0},
                {2, 5, 0}, {2, 5, 0}, {2, 8, 0}, {2, 7, 0}, {1, static_cast<int>(x), 0}});
  (void)s5;
  cases.push_back({"objstm-self", withStream + "9 0 obj\n" + Stream("/Type /XRef /Size 10 /W [1 2 1] /Root 1 0 R", selfRows) +
                                      "\nendobj\nstartxref\n" + std::to_string(x) + "\n%%EOF\n"});

  // A /Length naming its own object.
  cases.push_back({"length-self", Assemble({{1, catalog}, {2, pages},
                                            {3, "<< /Length 3 0 R >>\nstream\nabc\nendstream"}}, "")});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Processor time: what the file costs us, whatever else the machine runs.
    const std::clock_t start = std::clock();
    try {
      auto doc = Open(Write(std::string(c.name) + ".pdf", c.bytes));
      EXPECT_TRUE(doc->GetDocRoot()->IsDict("Catalog"));
      const int32_t size = doc->GetReader()->GetXRef()->GetSize();
      EXPECT_LE(size, 1 << 20);
      for (int32_t n = 0; n < std::min(size, 64); ++n) doc->GetObject(n);
    } catch (const EPDFProcessor& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 1.0);
  }
}

TEST(PdfReader, SelfReferencesReadAsErrors) {
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  const std::string pages = "<< /Type /Pages /Count 0 /Kids [] >>";
  auto doc = Open(Write("len-self.pdf", Assemble({{1, catalog}, {2, pages},
                                                  {3, "<< /Length 3 0 R >>\nstream\nabc\nendstream"}}, "")));
  // The /Length is its own object: the data runs to "endstream".
  auto* s = doc->GetObject(3);
  ASSERT_TRUE(s && s->IsStream());
  static_cast<TgtPDStream*>(s)->Reset();
  uint8_t data[8] = {};
  EXPECT_EQ(static_cast<TgtPDStream*>(s)->Read(data, 8), 3u);
}

// Where the newest section is found: the last keyword of the final 1024
// bytes, the windows further back, and the "xref" fallback.
TEST(PdfReader, StartxrefSearch) {
  const std::string blank = BlankTemplate();
  struct Case {
    const char* name;
    std::string bytes;
    int64_t expected;
  };
  // A file long enough for the windows further back: its keyword far
  // before the end, once wholly inside the second window while cut by the
  // first one's start.
  std::string table;
  const std::string padded = Assemble({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                       {2, "(" + std::string(3000, 'p') + ")"}}, "", &table);
  const int64_t at = std::stoll(table);
  const size_t word = padded.rfind("startxref");
  const std::vector<Case> cases = {
      {"plain", blank, 397},
      {"far-back", padded + std::string(3000, 'j'), at},
      {"straddling", padded + std::string(word + 1024 + 4 - padded.size(), 'j'), at},
      {"text-after-number", Replace(blank, "\r\n397", "\r\n397 junk"), 397},  // the "xref" fallback
      {"no-number", Replace(blank, "\r\n397", "\r\nabc"), 397},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TgtPDBaseDoc doc;
    rtl::MemoryStream mem(c.bytes);
    TgtFileStream file(mem, 0, mem.Size(), false);
    TgtPDXRef xref(&doc, &file);
    EXPECT_EQ(xref.GetStartXref(), c.expected);
  }
  // A /Prev that is no offset: the table is rebuilt and the older objects
  // found.
  auto doc = Open(Write("prev-array.pdf", Replace(BlankTemplate(), "/Info 2 0 R", "/Prev [0]  ")));
  EXPECT_TRUE(doc->GetReader()->GetXRef()->Rebuilt());
  EXPECT_EQ(doc->GetDocRoot()->GetObjNumber(), 1);
}
