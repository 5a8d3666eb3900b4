#pragma once
// ZIP archives made in the tests: through libzip's writer, or byte by byte
// where a test needs headers that no writer produces (wrong CRCs, sizes
// that lie, unknown methods, names without the UTF-8 flag).
#include <cstdint>
#include <string>
#include <vector>

namespace ziptest {

struct Entry {
  std::string name;  // UTF-8; libzip flags non-ASCII names as UTF-8
  std::string data;
  bool deflate = true;
  bool encrypt = false;  // traditional PKWARE encryption, password "secret"
};

// An archive written by libzip's writer.
std::string LibzipArchive(const std::vector<Entry>& entries);

// One entry exactly as its headers will say. The same values go into the
// local and the central header; sizes from 4 GiB up get a ZIP64 field.
struct RawEntry {
  std::string name;  // bytes as stored
  std::string stored;
  uint16_t method = 0;
  uint16_t flags = 0;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
};
RawEntry Stored(std::string name, const std::string& data);
RawEntry Deflated(std::string name, const std::string& data);
std::string RawArchive(const std::vector<RawEntry>& entries);

uint32_t Crc32(const std::string& data);
// Bytes that do not compress: a fixed pseudo-random sequence.
std::string Noise(size_t size, uint32_t seed = 1);

}  // namespace ziptest
