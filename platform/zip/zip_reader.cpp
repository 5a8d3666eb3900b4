#include "platform/zip/zip_reader.h"

#include <sys/mman.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/rtl/unicode.h"

namespace ziparchive {

namespace {

constexpr int64_t kChunk = 256 * 1024;
// Deflate cannot expand data more than about 1032 times; the output is sized
// up to that from the compressed size, never from the declared size alone,
// so a small entry that claims to be huge costs nothing up front.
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

struct Free {
  void operator()(char* p) const { std::free(p); }
};

// Uninitialised room for a copy. Filling a large fresh block costs more in
// first-touch page faults than in copying; huge pages cut their number by
// 512 where the kernel grants them.
std::unique_ptr<char, Free> AllocateCopy(size_t size) {
  constexpr size_t kHugePage = size_t{2} << 20;
  void* p = nullptr;
  if (size >= 4 * kHugePage) {
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    p = std::aligned_alloc(kHugePage, rounded);
    if (p) madvise(p, rounded, MADV_HUGEPAGE);
  } else {
    p = std::malloc(std::max<size_t>(size, 1));
  }
  if (!p) throw std::bad_alloc();
  return std::unique_ptr<char, Free>(static_cast<char*>(p));
}

// Reads from the stream and puts its position back, also on errors.
class StreamReader {
 public:
  explicit StreamReader(rtl::Stream& stream) : stream_(stream), saved_(stream.Position()) {}
  ~StreamReader() { stream_.SetPosition(saved_); }
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;
  void Read(int64_t from, char* to, int64_t count) {
    stream_.SetPosition(from);
    if (count) stream_.ReadBuffer(to, count);
  }

 private:
  rtl::Stream& stream_;
  int64_t saved_;
};

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

}  // namespace

// An opened archive: a copy of its bytes, libzip's handle over the copy and
// the name index. Readers opened over one unchanged stream share it, since
// a DOCX package opens a reader per part and a copy and parse per reader
// made that quadratic in the package's size. Lookups read only the index;
// extractions take the mutex, as libzip's handle is not thread-safe.
struct ZipReader::Archive {
  std::unique_ptr<char, Free> bytes;
  int64_t size = 0;
  zip_t* zip = nullptr;
  std::unordered_map<std::string, zip_uint64_t> index;  // folded name -> first entry
  std::mutex mutex;

  static constexpr int64_t kTail = 64 * 1024;

  ~Archive() {
    if (zip) zip_discard(zip);
  }

  // The end holds the central directory: comparing it catches another
  // archive of the same size in the same stream object.
  std::string_view Tail() const {
    const int64_t n = std::min(size, kTail);
    return {bytes.get() + (size - n), static_cast<size_t>(n)};
  }

  void Open() {
    if (size == 0) NotAZip(ErrorText(ZIP_ER_NOZIP));  // libzip takes it for an empty archive
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.get(), static_cast<zip_uint64_t>(size), 0, &error);
    if (source) zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip && source && zip_error_code_zip(&error) == ZIP_ER_INCONS) {
      // Local headers that differ from the directory in what is not read
      // (Word pads them with extra fields the directory lacks) are common
      // in real packages; the entries' data is still checked as it is read.
      zip_error_fini(&error);
      zip_error_init(&error);
      zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    }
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

  // Appends the entry's bytes to out, all or nothing: on an error out is
  // cut back to its old size. Returns the number of bytes.
  int64_t AppendTo(zip_uint64_t entry, const std::string& name, const ZipLimits& limits, int64_t extracted,
                   rtl::MemoryStream& out) {
    auto fail = [&](const std::string& why) -> ZipError {
      return ZipError("Cannot extract ZIP entry \"" + name + "\": " + why);
    };
    std::lock_guard lock(mutex);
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
    const auto size = static_cast<int64_t>(st.size);
    if (size > limits.maxTotalSize - extracted)
      throw fail("the archive's extracted total would exceed the limit of " + std::to_string(limits.maxTotalSize) +
                 " bytes");

    FilePtr file(zip_fopen_index(zip, entry, 0));
    if (!file) throw fail(ErrorText(zip_get_error(zip)));
    const int64_t start = out.Size();
    try {
      // Room for what the compressed size can plausibly give; more only as
      // the data really comes.
      int64_t room = static_cast<int64_t>(std::min(st.size, st.comp_size * kMaxDeflateRatio + kChunk));
      out.SetSize(start + room);
      int64_t have = 0;
      while (have < size) {  // never more than declared
        if (have == room) {
          room = std::min(size, room + std::max(room, kChunk));
          out.SetSize(start + room);
        }
        const zip_int64_t n =
            zip_fread(file.get(), out.Memory() + start + have, static_cast<zip_uint64_t>(room - have));
        if (n < 0) throw fail(ErrorText(zip_file_get_error(file.get())));
        if (n == 0) throw fail("the data is shorter than declared");
        have += n;
      }
      // libzip checks the CRC and the size only once it reaches the end of
      // the data, so a last read must find that end.
      char probe;
      const zip_int64_t n = zip_fread(file.get(), &probe, 1);
      if (n < 0) throw fail(ErrorText(zip_file_get_error(file.get())));
      if (n > 0) throw fail("the data is longer than declared");
    } catch (...) {
      out.SetSize(start);
      throw;
    }
    out.SetPosition(start + size);
    return size;
  }

  // The archive opened over this stream by a living reader, else a new one.
  static std::shared_ptr<Archive> Share(rtl::Stream& stream) {
    struct Entry {
      const rtl::Stream* stream;
      int64_t size;
      std::weak_ptr<Archive> archive;
    };
    static std::mutex mutex;
    static std::vector<Entry> opened;

    std::lock_guard lock(mutex);
    StreamReader reader(stream);
    const int64_t size = stream.Size();
    std::erase_if(opened, [](const Entry& e) { return e.archive.expired(); });
    for (const Entry& e : opened) {
      if (e.stream != &stream || e.size != size) continue;
      std::shared_ptr<Archive> archive = e.archive.lock();
      const std::string_view tail = archive->Tail();
      std::string now(tail.size(), '\0');
      reader.Read(size - static_cast<int64_t>(now.size()), now.data(), static_cast<int64_t>(now.size()));
      if (now == tail) return archive;
    }
    auto archive = std::make_shared<Archive>();
    archive->bytes = AllocateCopy(static_cast<size_t>(size));
    archive->size = size;
    reader.Read(0, archive->bytes.get(), size);
    archive->Open();
    opened.push_back({&stream, size, archive});
    return archive;
  }
};

ZipReader::ZipReader(rtl::Stream& archive, ZipLimits limits) : archive_(Archive::Share(archive)), limits_(limits) {}

ZipReader::~ZipReader() = default;

bool ZipReader::Exists(std::u16string_view name) const { return archive_->Find(name).has_value(); }

void ZipReader::Extract(std::u16string_view name, rtl::MemoryStream& out) {
  Extract(name, out, limits_.maxEntrySize);
}

void ZipReader::Extract(std::u16string_view name, rtl::MemoryStream& out, int64_t maxEntrySize) {
  const std::optional<zip_uint64_t> entry = archive_->Find(name);
  if (!entry) return;
  const std::string utf8 = rtl::ToUtf8(name);
  ZipLimits limits = limits_;
  limits.maxEntrySize = std::min(limits.maxEntrySize, maxEntrySize);
  if (out.Position() == out.Size()) {
    extracted_ += archive_->AppendTo(*entry, utf8, limits, extracted_, out);
    return;
  }
  // Inside the stream (or past its end): through a buffer, so that a
  // failure overwrites nothing.
  rtl::MemoryStream part;
  extracted_ += archive_->AppendTo(*entry, utf8, limits, extracted_, part);
  out.WriteBuffer(part.Memory(), part.Size());
}

}  // namespace ziparchive
