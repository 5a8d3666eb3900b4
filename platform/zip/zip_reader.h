#pragma once
// Reads the entries of a ZIP archive held in a stream (DOCX and other OPC
// packages): open, test whether an entry exists, extract an entry into a
// memory stream. Built on libzip. A reader works on a copy of the archive's
// bytes, taken when it opens (readers opened over one unchanged stream share
// that copy), so the caller's stream is only read while opening.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace ziparchive {

class ZipError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// Bounds against hostile archives, in uncompressed bytes.
struct ZipLimits {
  int64_t maxEntrySize = int64_t{512} << 20;  // one entry
  int64_t maxTotalSize = int64_t{2} << 30;    // everything one reader extracts
};

class ZipReader {
 public:
  static constexpr int64_t kMaxEntries = 65535;

  // Reads the whole archive from the stream's start and puts the stream's
  // position back where it was; the stream stays the caller's and is not
  // used again. Raises ZipError "Not a valid ZIP archive: <reason>" for an
  // empty, damaged or non-ZIP stream and for more than kMaxEntries entries;
  // the stream's own errors (rtl::StreamError) pass through.
  explicit ZipReader(rtl::Stream& archive, ZipLimits limits = {});
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Names are compared as stored (UTF-8 when the entry's flag says so, else
  // CP437) with only the letters A-Z folded to lower case: no other case
  // folding, no "." or ".." resolution, a leading "/" is part of the name.
  bool Exists(std::u16string_view name) const;

  // Writes the entry's bytes at out's position, which then stands after
  // them. An absent entry leaves out untouched and raises nothing. An
  // encrypted entry, an unknown compression method, an entry over the
  // limits, or damaged data (CRC, inflate, size other than declared) raise
  // ZipError and leave out untouched.
  void Extract(std::u16string_view name, rtl::MemoryStream& out);
  // The same with a tighter bound on this one entry (a part a parser reads
  // whole into memory, say).
  void Extract(std::u16string_view name, rtl::MemoryStream& out, int64_t maxEntrySize);

 private:
  struct Archive;  // shared by the readers over one unchanged stream
  std::shared_ptr<Archive> archive_;
  ZipLimits limits_;
  int64_t extracted_ = 0;  // counted against maxTotalSize
};

}  // namespace ziparchive
