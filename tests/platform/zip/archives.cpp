#include "archives.h"

#include <zip.h>
#include <zlib.h>

#include <random>
#include <stdexcept>

#include "tests/support/test_support.h"

namespace ziptest {

std::string LibzipArchive(const std::vector<Entry>& entries) {
  const std::string path = (testsupport::MakeTempDir("zip") / "archive.zip").string();
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("zip_open failed");
  for (const Entry& e : entries) {
    zip_source_t* source = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
    const zip_int64_t index = source ? zip_file_add(zip, e.name.c_str(), source, 0) : -1;
    if (index < 0) {
      zip_source_free(source);
      zip_discard(zip);
      throw std::runtime_error("zip_file_add failed for " + e.name);
    }
    const auto i = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(zip, i, e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    if (e.encrypt) zip_file_set_encryption(zip, i, ZIP_EM_TRAD_PKWARE, "secret");
  }
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("zip_close failed");
  }
  return testsupport::ReadFile(path);
}

uint32_t Crc32(const std::string& data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

RawEntry Stored(std::string name, const std::string& data) {
  return {std::move(name), data, 0, 0, Crc32(data), data.size(), data.size()};
}

RawEntry Deflated(std::string name, const std::string& data) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return {std::move(name), out, 8, 0, Crc32(data), out.size(), data.size()};
}

namespace {

void Put16(std::string& s, uint64_t v) {
  for (int i = 0; i < 2; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put32(std::string& s, uint64_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64(std::string& s, uint64_t v) {
  for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// From version to the extra field's length: the part both headers share.
std::string CommonFields(const RawEntry& e, const std::string& extra) {
  const bool zip64 = !extra.empty();
  std::string s;
  Put16(s, zip64 ? 45 : 20);
  Put16(s, e.flags);
  Put16(s, e.method);
  Put16(s, 0);     // time
  Put16(s, 0x21);  // 1980-01-01
  Put32(s, e.crc);
  Put32(s, zip64 ? 0xFFFFFFFF : e.compressedSize);
  Put32(s, zip64 ? 0xFFFFFFFF : e.size);
  Put16(s, e.name.size());
  Put16(s, extra.size());
  return s;
}

}  // namespace

std::string RawArchive(const std::vector<RawEntry>& entries) {
  std::string body, directory;
  for (const RawEntry& e : entries) {
    std::string extra;
    if (e.size >= 0xFFFFFFFF || e.compressedSize >= 0xFFFFFFFF) {
      Put16(extra, 0x0001);
      Put16(extra, 16);
      Put64(extra, e.size);
      Put64(extra, e.compressedSize);
    }
    const std::string common = CommonFields(e, extra);
    const size_t offset = body.size();
    Put32(body, 0x04034b50);
    body += common + e.name + extra + e.stored;
    Put32(directory, 0x02014b50);
    Put16(directory, 0x0314);  // made by: Unix, 2.0
    directory += common;
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += e.name + extra;
  }
  // More entries than 16 bits count: a ZIP64 end record and its locator.
  const bool zip64 = entries.size() >= 0xFFFF;
  std::string end;
  if (zip64) {
    const size_t at = body.size() + directory.size();
    Put32(end, 0x06064b50);
    Put64(end, 44);
    Put16(end, 45);
    Put16(end, 45);
    Put32(end, 0);
    Put32(end, 0);
    Put64(end, entries.size());
    Put64(end, entries.size());
    Put64(end, directory.size());
    Put64(end, body.size());
    Put32(end, 0x07064b50);
    Put32(end, 0);
    Put64(end, at);
    Put32(end, 1);
  }
  Put32(end, 0x06054b50);
  Put16(end, 0);
  Put16(end, 0);
  Put16(end, zip64 ? 0xFFFF : entries.size());
  Put16(end, zip64 ? 0xFFFF : entries.size());
  Put32(end, directory.size());
  Put32(end, body.size());
  Put16(end, 0);
  return body + directory + end;
}

}  // namespace ziptest
