#include "platform/zip/zip_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "archives.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

using namespace ziptest;
using ziparchive::ZipError;
using ziparchive::ZipLimits;
using ziparchive::ZipReader;

namespace {

std::string ExtractBytes(ZipReader& zip, std::u16string_view name) {
  rtl::MemoryStream out;
  zip.Extract(name, out);
  return out.Bytes();
}

const std::string kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"word/document.xml\"/></Relationships>";

}  // namespace

TEST(ZipNames, FoldOnlyAsciiLettersAndKeepTheNameAsStored) {
  RawEntry utf8 = Stored("docs/\xC3\xA9.txt", "utf-8 flagged");
  utf8.flags = 0x0800;
  rtl::MemoryStream archive(RawArchive({Stored("word/document.xml", "<w:document/>"), utf8,
                                        Stored("caf\x82.txt", "cp437, no flag"),
                                        Stored("Word/Media/Image1.PNG", "png")}));
  ZipReader zip(archive);
  const std::pair<std::u16string, bool> cases[] = {
      {u"word/document.xml", true},
      {u"WORD/Document.XML", true},
      {u"word/media/image1.png", true},
      {u"/word/document.xml", false},  // a leading "/" is part of the name
      {u"word/./document.xml", false},
      {u"word/../word/document.xml", false},
      {u"word\\document.xml", false},
      {u"word/document.xm", false},
      {u"word/document.xml ", false},
      {u"", false},
      {u"docs/\u00e9.txt", true},
      {u"DOCS/\u00e9.TXT", true},
      {u"docs/\u00c9.txt", false},  // no folding beyond A-Z
      {u"docs/e.txt", false},
      {u"docs/e\u0301.txt", false},  // no normalisation either
      {u"caf\u00e9.txt", true},      // unflagged names are CP437
      {u"CAF\u00e9.TXT", true},
      {u"caf\u00c9.txt", false},
  };
  for (const auto& [name, found] : cases) EXPECT_EQ(zip.Exists(name), found) << rtl::ToUtf8(name);
  EXPECT_EQ(ExtractBytes(zip, u"WORD/Document.XML"), "<w:document/>");
  EXPECT_EQ(ExtractBytes(zip, u"caf\u00e9.txt"), "cp437, no flag");
}

TEST(ZipExtract, WritesTheStoredBytesAtTheOutputsPosition) {
  const std::string image = "\x89PNG\r\n\x1a\n" + Noise(600 * 1024);  // several read chunks
  std::string document;
  while (document.size() < 2'000'000)
    document += "<w:p><w:r><w:t>Some text " + std::to_string(document.size()) + "</w:t></w:r></w:p>";
  for (bool deflate : {false, true}) {
    SCOPED_TRACE(deflate ? "deflated" : "stored");
    rtl::MemoryStream archive(LibzipArchive({{"_rels/.rels", kRels, deflate},
                                             {"word/document.xml", document, deflate},
                                             {"word/media/image1.png", image, deflate},
                                             {"empty.txt", "", deflate}}));
    ZipReader zip(archive);
    EXPECT_EQ(ExtractBytes(zip, u"_rels/.rels"), kRels);
    EXPECT_TRUE(ExtractBytes(zip, u"word/document.xml") == document);
    EXPECT_TRUE(ExtractBytes(zip, u"Word/Media/IMAGE1.png") == image);
    EXPECT_EQ(ExtractBytes(zip, u"empty.txt"), "");

    rtl::MemoryStream out(std::string("head"));
    out.SetPosition(4);
    zip.Extract(u"_rels/.rels", out);
    EXPECT_EQ(out.Bytes(), "head" + kRels);
    EXPECT_EQ(out.Position(), static_cast<int64_t>(4 + kRels.size()));

    const std::string filler(1000, 'x');
    rtl::MemoryStream inside(filler);
    inside.SetPosition(10);
    zip.Extract(u"_rels/.rels", inside);
    EXPECT_EQ(inside.Bytes(), filler.substr(0, 10) + kRels + filler.substr(10 + kRels.size()));
    EXPECT_EQ(inside.Position(), static_cast<int64_t>(10 + kRels.size()));
  }
}

TEST(ZipExtract, AnAbsentEntryLeavesTheOutputUntouched) {
  rtl::MemoryStream archive(LibzipArchive({{"_rels/.rels", kRels}}));
  ZipReader zip(archive);
  rtl::MemoryStream out(std::string("abc"));
  out.SetPosition(1);
  for (std::u16string name : {u"missing.xml", u"/_rels/.rels", u"_rels", u""}) {
    EXPECT_NO_THROW(zip.Extract(name, out)) << rtl::ToUtf8(name);
    EXPECT_EQ(out.Bytes(), "abc");
    EXPECT_EQ(out.Position(), 1);
  }
}

TEST(ZipReader, ReadersOpenedInTurnLeaveTheCallersStreamAsItWas) {
  const std::string bytes = LibzipArchive({{"_rels/.rels", kRels}, {"word/document.xml", "<w:document/>"}});
  rtl::MemoryStream stream(bytes);
  stream.SetPosition(7);
  ZipReader first(stream);
  EXPECT_EQ(stream.Position(), 7);
  EXPECT_EQ(ExtractBytes(first, u"_rels/.rels"), kRels);
  ZipReader second(stream);
  EXPECT_EQ(ExtractBytes(second, u"word/document.xml"), "<w:document/>");
  EXPECT_EQ(ExtractBytes(first, u"word/document.xml"), "<w:document/>");
  EXPECT_EQ(stream.Position(), 7);
  EXPECT_TRUE(stream.Bytes() == bytes);

  // The readers hold a copy: the stream is not read after opening.
  stream.Clear();
  EXPECT_EQ(ExtractBytes(second, u"_rels/.rels"), kRels);
}

// Readers over one stream share their copy; a stream that now holds another
// archive, of the same size or not, must not get the old one.
TEST(ZipReader, AReaderOverAChangedStreamSeesTheNewArchive) {
  const std::string one = LibzipArchive({{"a.txt", "one"}});
  const std::string two = LibzipArchive({{"a.txt", "two"}});
  const std::string longer = LibzipArchive({{"a.txt", "three"}});
  ASSERT_EQ(one.size(), two.size());
  rtl::MemoryStream stream(one);
  ZipReader first(stream);
  for (const auto& [bytes, text] : {std::pair{two, "two"}, std::pair{longer, "three"}}) {
    stream.Clear();
    stream.WriteBytes(bytes);
    ZipReader next(stream);
    EXPECT_EQ(ExtractBytes(next, u"a.txt"), text);
  }
  EXPECT_EQ(ExtractBytes(first, u"a.txt"), "one");
}

// The two readers share one opened archive; extractions on two threads must
// not step on each other inside it.
TEST(ZipReader, ReadersOverOneStreamExtractOnTwoThreads) {
  const std::string a = Noise(100'000, 11), b = Noise(100'000, 12);
  rtl::MemoryStream stream(LibzipArchive({{"a.bin", a}, {"b.bin", b, false}}));
  ZipReader first(stream), second(stream);
  auto run = [](ZipReader& zip, std::u16string name, const std::string& expected, int& good) {
    for (int i = 0; i < 200; ++i) good += ExtractBytes(zip, name) == expected;
  };
  int goodA = 0, goodB = 0;
  std::thread other(run, std::ref(first), u"a.bin", std::cref(a), std::ref(goodA));
  run(second, u"b.bin", b, goodB);
  other.join();
  EXPECT_EQ(goodA, 200);
  EXPECT_EQ(goodB, 200);
}

TEST(ZipReader, ReadsBackADocxWrittenByPythonsZipfile) {
  const std::map<std::string, std::string> parts = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"png\" "
       "ContentType=\"image/png\"/><Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
      {"_rels/.rels", kRels},
      {"word/_rels/document.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId4\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
       "Target=\"media/image1.png\"/></Relationships>"},
      {"word/document.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
       "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>Gr\xC3\xBC"
       "\xC3\x9F Gott</w:t></w:r></w:p><w:sectPr/></w:body></w:document>"},
      {"word/media/image1.png", "\x89PNG\r\n\x1a\n" + Noise(50'000, 7)},
  };
  const auto dir = testsupport::MakeTempDir("docx");
  std::string names;
  for (const auto& [name, bytes] : parts) {
    testsupport::WriteFile(dir / "parts" / name, bytes);
    names += " '" + name + "'";
  }
  // "stream": written to a pipe-like target, so sizes and CRCs follow the
  // data in descriptors, as streaming writers do; with an archive comment.
  testsupport::WriteFile(dir / "pack.py",
                         "import io, os, sys, zipfile\n"
                         "parts, out, mode = sys.argv[1], sys.argv[2], sys.argv[3]\n"
                         "class Pipe(io.RawIOBase):\n"
                         "    def __init__(self, f): self.f = f\n"
                         "    def writable(self): return True\n"
                         "    def write(self, b): return self.f.write(b)\n"
                         "with open(out, 'wb') as f:\n"
                         "    with zipfile.ZipFile(f if mode == 'file' else Pipe(f), 'w', zipfile.ZIP_DEFLATED) as z:\n"
                         "        if mode == 'stream': z.comment = b'written as a stream'\n"
                         "        for name in sys.argv[4:]:\n"
                         "            stored = name.startswith('word/media/')\n"
                         "            method = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED\n"
                         "            z.write(os.path.join(parts, name), name, method)\n");
  for (const std::string mode : {"file", "stream"}) {
    SCOPED_TRACE(mode);
    const auto docx = dir / (mode + ".docx");
    ASSERT_EQ(testsupport::RunTool("timeout 60 /usr/bin/python3 " + (dir / "pack.py").string() + " " +
                                   (dir / "parts").string() + " " + docx.string() + " " + mode + names),
              0);
    rtl::FileStream file(docx.string(), rtl::fmOpenRead);
    ZipReader zip(file);
    for (const auto& [name, bytes] : parts) {
      const std::u16string name16 = rtl::FromUtf8(name);
      EXPECT_TRUE(zip.Exists(name16)) << name;
      EXPECT_TRUE(ExtractBytes(zip, name16) == bytes) << name;
    }
  }
}

TEST(ZipBadInput, ArchivesThatDoNotOpen) {
  const std::string good = LibzipArchive({{"_rels/.rels", kRels}, {"word/document.xml", Noise(5000)}});
  std::vector<RawEntry> many;
  for (int i = 0; i < 70'000; ++i) many.push_back(Stored("e" + std::to_string(i), ""));
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"random", Noise(1024, 3)},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"last byte missing", good.substr(0, good.size() - 1)},
      {"directory offset past the end", good.substr(0, good.size() - 6) + std::string("\xFF\xFF\xFF\x7F\0\0", 6)},
      {"70,000 entries", RawArchive(many)},
  };
  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    rtl::MemoryStream stream(bytes);
    stream.SetPosition(3);
    try {
      ZipReader zip(stream);
      ADD_FAILURE() << "opened";
    } catch (const ZipError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Not a valid ZIP archive: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(stream.Position(), 3);
  }
}

// Word pads local headers with extra fields its central directory lacks;
// libzip's consistency check calls that inconsistent, yet the data reads.
TEST(ZipBadInput, LocalHeadersThatDifferFromTheDirectoryStillRead) {
  RawEntry entry = Stored("word/document.xml", "<w:document/>");
  std::string archive = RawArchive({entry});
  // The local header's modification time (offset 10) is not read.
  archive[10] = '\x21';
  rtl::MemoryStream stream(archive);
  ZipReader zip(stream);
  rtl::MemoryStream out;
  zip.Extract(u"word/document.xml", out);
  EXPECT_EQ(out.Bytes(), "<w:document/>");
}

// Each archive holds the damaged entry "bad" and a sound one, "ok.txt",
// which must still extract after the failure.
TEST(ZipBadInput, DamagedEntriesRaiseAndWriteNothing) {
  const std::string text = Noise(2048, 5);
  auto with = [](RawEntry bad) {
    bad.name = "bad";
    return RawArchive({bad, Stored("ok.txt", "fine")});
  };
  auto badCrc = [&](RawEntry e) {
    e.crc ^= 1;
    return e;
  };
  // The CRC stays right for the bytes the declared size covers.
  auto declare = [&](RawEntry e, uint64_t size) {
    e.size = size;
    if (size < text.size()) e.crc = Crc32(text.substr(0, size));
    return e;
  };
  auto method = [&](RawEntry e, uint16_t m) {
    e.method = m;
    return e;
  };
  RawEntry garbage = Deflated("", text);
  garbage.stored = Noise(garbage.stored.size(), 9);
  const ZipLimits huge{int64_t{16} << 30, int64_t{32} << 30};
  struct Case {
    const char* label;
    std::string archive;
    ZipLimits limits;
  };
  const Case cases[] = {
      {"bad CRC, stored", with(badCrc(Stored("", text))), {}},
      {"bad CRC, deflated", with(badCrc(Deflated("", text))), {}},
      {"not deflate data", with(garbage), {}},
      {"longer than declared, stored", with(declare(Stored("", text), 1024)), {}},
      {"longer than declared, deflated", with(declare(Deflated("", text), 1024)), {}},
      {"shorter than declared, deflated", with(declare(Deflated("", text), 4096)), {}},
      {"1 KiB declaring 10 GiB", with(declare(Deflated("", text.substr(0, 1024)), uint64_t{10} << 30)), {}},
      {"1 KiB declaring 10 GiB, limits raised", with(declare(Deflated("", text.substr(0, 1024)), uint64_t{10} << 30)),
       huge},
      {"unknown compression method", with(method(Stored("", text), 33)), {}},
      {"encrypted", LibzipArchive({{"bad", text, true, true}, {"ok.txt", "fine"}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    rtl::MemoryStream stream(c.archive);
    ZipReader zip(stream, c.limits);
    EXPECT_TRUE(zip.Exists(u"bad"));
    for (int64_t position : {2, 4}) {  // inside the output, at its end
      rtl::MemoryStream out(std::string("keep"));
      out.SetPosition(position);
      try {
        zip.Extract(u"bad", out);
        ADD_FAILURE() << "extracted";
      } catch (const ZipError& e) {
        EXPECT_NE(std::string(e.what()).find("\"bad\""), std::string::npos) << e.what();
      }
      EXPECT_EQ(out.Bytes(), "keep");
      EXPECT_EQ(out.Position(), position);
    }
    EXPECT_EQ(ExtractBytes(zip, u"ok.txt"), "fine");
  }
}

TEST(ZipLimits, EntryAndTotalSizesAreCappedPerReader) {
  const std::string hundred(100, 'x');
  rtl::MemoryStream stream(LibzipArchive({{"a", hundred}, {"b", hundred + "y"}, {"c", hundred}}));
  ZipReader zip(stream, ZipLimits{100, 250});
  EXPECT_EQ(ExtractBytes(zip, u"a"), hundred);
  EXPECT_THROW(ExtractBytes(zip, u"b"), ZipError);
  EXPECT_EQ(ExtractBytes(zip, u"a"), hundred);  // 200 of 250
  rtl::MemoryStream out;
  EXPECT_THROW(zip.Extract(u"c", out), ZipError);
  EXPECT_EQ(out.Size(), 0);

  ZipReader fresh(stream, ZipLimits{100, 250});
  EXPECT_EQ(ExtractBytes(fresh, u"c"), hundred);
}
