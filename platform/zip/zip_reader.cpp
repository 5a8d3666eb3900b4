#include "platform/zip/zip_reader.h"

#include <zip.h>

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "platform/rtl/unicode.h"

namespace ziparchive {

namespace {

constexpr int64_t kChunk = 256 * 1024;
// Deflate cannot expand data more than about 1032 times; the output buffer is
// reserved up to that from the compressed size, never from the declared size
// alone, so a small entry that claims to be huge costs nothing up front.
constexpr uint64_t kMaxDeflateRatio = 1032;

std::string ErrorText(zip_error_t* error) { return zip_error_strerror(error); }

std::string ErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

[[noreturn]] void NotAZip(const std::string& reason) { throw ZipError("Not a valid ZIP archive: " + reason); }

// Names are compared with only A-Z folded: the C library's case table
// follows the locale, and UTF-8 sequences never hold ASCII bytes.
std::string FoldAscii(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

std::string ReadWhole(rtl::Stream& stream) {
  const int64_t saved = stream.Position();
  std::string bytes;
  try {
    const int64_t size = stream.Size();
    stream.SetPosition(0);
    bytes.resize(static_cast<size_t>(size));
    if (size) stream.ReadBuffer(bytes.data(), size);
  } catch (...) {
    stream.SetPosition(saved);
    throw;
  }
  stream.SetPosition(saved);
  return bytes;
}

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

}  // namespace

struct ZipReader::Archive {
  std::string bytes;  // libzip reads from here; must outlive zip
  zip_t* zip = nullptr;
  std::unordered_map<std::string, zip_uint64_t> index;  // folded name -> first entry

  ~Archive() {
    if (zip) zip_discard(zip);
  }

  void Open() {
    if (bytes.empty()) NotAZip(ErrorText(ZIP_ER_NOZIP));  // libzip takes it for an empty archive
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source) zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
      if (source) zip_source_free(source);
      std::string reason = ErrorText(&error);
      zip_error_fini(&error);
      NotAZip(reason);
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count > kMaxEntries) NotAZip("more than " + std::to_string(kMaxEntries) + " entries");
    index.reserve(static_cast<size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
      // Strict: UTF-8 only when the entry's flag says so, else CP437.
      const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_STRICT);
      if (name) index.emplace(FoldAscii(name), static_cast<zip_uint64_t>(i));
    }
  }

  std::optional<zip_uint64_t> Find(std::u16string_view name) const {
    auto it = index.find(FoldAscii(rtl::ToUtf8(name)));
    if (it == index.end()) return std::nullopt;
    return it->second;
  }

  // The entry's bytes, all or nothing.
  std::string Read(zip_uint64_t entry, const std::string& name, const ZipLimits& limits, int64_t extracted) const {
    auto fail = [&](const std::string& why) -> ZipError {
      return ZipError("Cannot extract ZIP entry \"" + name + "\": " + why);
    };
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, entry, 0, &st) != 0) throw fail(ErrorText(zip_get_error(zip)));
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    if ((st.valid & needed) != needed) throw fail("incomplete directory entry");
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      throw fail("encrypted entries are not supported");
    if (!zip_compression_method_supported(st.comp_method, 0))
      throw fail("unsupported compression method " + std::to_string(st.comp_method));
    if (st.size > static_cast<zip_uint64_t>(limits.maxEntrySize))
      throw fail("its size of " + std::to_string(st.size) + " bytes exceeds the limit of " +
                 std::to_string(limits.maxEntrySize));
    if (static_cast<int64_t>(st.size) > limits.maxTotalSize - extracted)
      throw fail("the archive's extracted total would exceed the limit of " + std::to_string(limits.maxTotalSize) +
                 " bytes");

    FilePtr file(zip_fopen_index(zip, entry, 0));
    if (!file) throw fail(ErrorText(zip_get_error(zip)));
    std::string data;
    data.reserve(static_cast<size_t>(std::min(st.size, st.comp_size * kMaxDeflateRatio + kChunk)));
    // Never more than declared: libzip checks the CRC and the size only once
    // it reaches the end of the data, so a last read must find that end.
    while (data.size() < st.size) {
      const size_t have = data.size();
      const size_t want = static_cast<size_t>(std::min<zip_uint64_t>(kChunk, st.size - have));
      data.resize(have + want);
      const zip_int64_t n = zip_fread(file.get(), data.data() + have, want);
      if (n < 0) throw fail(ErrorText(zip_file_get_error(file.get())));
      data.resize(have + static_cast<size_t>(n));
      if (n == 0) throw fail("the data is shorter than declared");
    }
    char probe;
    const zip_int64_t n = zip_fread(file.get(), &probe, 1);
    if (n < 0) throw fail(ErrorText(zip_file_get_error(file.get())));
    if (n > 0) throw fail("the data is longer than declared");
    return data;
  }
};

ZipReader::ZipReader(rtl::Stream& archive, ZipLimits limits) : archive_(std::make_unique<Archive>()), limits_(limits) {
  archive_->bytes = ReadWhole(archive);
  archive_->Open();
}

ZipReader::~ZipReader() = default;

bool ZipReader::Exists(std::u16string_view name) const { return archive_->Find(name).has_value(); }

void ZipReader::Extract(std::u16string_view name, rtl::MemoryStream& out) {
  const std::optional<zip_uint64_t> entry = archive_->Find(name);
  if (!entry) return;
  const std::string data = archive_->Read(*entry, rtl::ToUtf8(name), limits_, extracted_);
  out.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  extracted_ += static_cast<int64_t>(data.size());
}

}  // namespace ziparchive
