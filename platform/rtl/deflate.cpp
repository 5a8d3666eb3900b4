#include "platform/rtl/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "platform/rtl/unicode.h"

namespace rtl {

namespace {

// One compressor per thread and window size, reset between inputs: a fresh
// one allocates and clears about 256 KB, which dominated saves of many small
// streams.
struct DeflateState {
  z_stream z{};
  bool open = false;
  int level = 0;
  ~DeflateState() {
    if (open) deflateEnd(&z);
  }
};

constexpr int kMinWindowBits = 9, kMaxWindowBits = 15;
thread_local DeflateState cached[kMaxWindowBits - kMinWindowBits + 1];

// zlib keeps this much lookahead out of the window's reach.
constexpr size_t kLookahead = 262;

int WindowBitsFor(size_t size, DeflateMemory memory) {
  if (memory == DeflateMemory::Standard) return kMaxWindowBits;
  int bits = kMinWindowBits;
  while (bits < kMaxWindowBits && size + kLookahead > (size_t{1} << bits)) ++bits;
  return bits;
}

[[noreturn]] void Fail(const z_stream& z, int rc) {
  const char* text = z.msg ? z.msg : zError(rc);
  throw DeflateError(FromUtf8(text), rc);
}

}  // namespace

void Deflate(std::string_view input, int level, const std::function<void(const char*, size_t)>& sink,
             DeflateMemory memory) {
  const int windowBits = WindowBitsFor(input.size(), memory);
  DeflateState& state = cached[windowBits - kMinWindowBits];
  z_stream& z = state.z;
  int rc = Z_OK;
  if (state.open && state.level == level) {
    rc = deflateReset(&z);
  } else {
    if (state.open) deflateEnd(&z);
    state.open = false;
    z = z_stream{};
    // memLevel 8 (zlib's default) at the full window; a smaller window gets a
    // hash table and symbol buffer scaled down with it.
    rc = deflateInit2(&z, level, Z_DEFLATED, windowBits, windowBits - 7, Z_DEFAULT_STRATEGY);
    if (rc == Z_OK) state.open = true, state.level = level;
  }
  if (rc != Z_OK) Fail(z, rc);
  unsigned char buffer[16384];
  const char* next = input.data();
  size_t remaining = input.size();
  do {
    // avail_in is 32 bits wide: hand very large input over in slices.
    const size_t slice = remaining > (size_t{1} << 30) ? (size_t{1} << 30) : remaining;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
    z.avail_in = static_cast<uInt>(slice);
    next += slice;
    remaining -= slice;
    const int flush = remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) Fail(z, rc);
      sink(reinterpret_cast<const char*>(buffer), sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  } while (remaining > 0);
  if (rc != Z_STREAM_END) Fail(z, rc);
}

std::string DeflateBytes(std::string_view input, int level, DeflateMemory memory) {
  std::string out;
  Deflate(input, level, [&](const char* data, size_t count) { out.append(data, count); }, memory);
  return out;
}

namespace {

// One piece as raw deflate data: primed with the window before it, ended
// with an empty stored block (byte-aligned) unless it is the last.
std::string DeflatePiece(std::string_view input, size_t start, size_t end, int level) {
  z_stream z{};
  int rc = deflateInit2(&z, level, Z_DEFLATED, -kMaxWindowBits, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) Fail(z, rc);
  struct End {
    z_stream& z;
    ~End() { deflateEnd(&z); }
  } end_{z};
  if (start > 0) {
    const size_t window = std::min<size_t>(start, size_t{1} << kMaxWindowBits);
    rc = deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(input.data() + start - window),
                              static_cast<uInt>(window));
    if (rc != Z_OK) Fail(z, rc);
  }
  const bool last = end == input.size();
  std::string out(deflateBound(&z, static_cast<uLong>(end - start)) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + start));
  z.avail_in = static_cast<uInt>(end - start);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  for (;;) {
    rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (rc == Z_STREAM_ERROR) Fail(z, rc);
    if (last ? rc == Z_STREAM_END : z.avail_in == 0 && z.avail_out != 0) break;
    if (z.avail_out != 0) Fail(z, rc);
    // Out of room (the bound leaves little to spare for a flush): more.
    const size_t used = out.size();
    out.resize(used * 2);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = static_cast<uInt>(out.size() - used);
  }
  out.resize(out.size() - z.avail_out);
  return out;
}

// The zlib header for a level (no preset dictionary: every piece's
// dictionary is data of the stream itself).
std::string ZlibHeader(int level) {
  const unsigned char flags = level == 1 ? 0x01 : (level >= 2 && level <= 5) ? 0x5E : (level >= 7) ? 0xDA : 0x9C;
  return {static_cast<char>(0x78), static_cast<char>(flags)};
}

}  // namespace

std::string DeflateInPieces(std::string_view input, int level, size_t pieceSize) {
  if (level == kDeflateDefaultLevel) level = 6;
  pieceSize = std::max<size_t>(pieceSize, size_t{1} << 16);
  if (input.size() <= pieceSize || input.size() > (size_t{1} << 31)) return DeflateBytes(input, level);
  const size_t count = (input.size() + pieceSize - 1) / pieceSize;
  std::vector<std::string> pieces(count);
  std::vector<std::exception_ptr> errors(count);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < count;) {
      try {
        pieces[i] = DeflatePiece(input, i * pieceSize, std::min(input.size(), (i + 1) * pieceSize), level);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
  const size_t threads = std::min<size_t>(count, std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
  std::string out = ZlibHeader(level);
  for (const std::string& piece : pieces) out += piece;
  const uLong adler = adler32_z(adler32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(input.data()), input.size());
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xFF);
  return out;
}

std::string Inflate(std::string_view input, size_t limit) {
  const auto byte = [&](size_t i) { return i < input.size() ? static_cast<unsigned char>(input[i]) : 0u; };
  // A zlib header: deflate method, a window of at most 32 KiB, a check
  // value that makes the pair a multiple of 31 and no preset dictionary.
  const bool zlib = input.size() >= 2 && (byte(0) & 0x0F) == 8 && (byte(0) >> 4) <= 7 &&
                    (byte(0) * 256 + byte(1)) % 31 == 0 && (byte(1) & 0x20) == 0;
  z_stream z{};
  int rc = inflateInit2(&z, zlib ? kMaxWindowBits : -kMaxWindowBits);
  if (rc != Z_OK) Fail(z, rc);
  struct End {
    z_stream& z;
    ~End() { inflateEnd(&z); }
  } end_{z};
  std::string out;
  unsigned char buffer[16384];
  const char* next = input.data();
  size_t remaining = input.size();
  for (;;) {
    if (z.avail_in == 0 && remaining > 0) {
      const size_t slice = std::min<size_t>(remaining, size_t{1} << 30);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
      z.avail_in = static_cast<uInt>(slice);
      next += slice;
      remaining -= slice;
    }
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    const size_t produced = sizeof buffer - z.avail_out;
    if (produced > limit - out.size())
      throw DeflateError(u"the inflated data is larger than " + FromUtf8(std::to_string(limit)) + u" bytes", Z_BUF_ERROR);
    out.append(reinterpret_cast<const char*>(buffer), produced);
    if (rc == Z_STREAM_END) return out;
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && remaining == 0)
      throw DeflateError(u"the deflate data ends early", Z_BUF_ERROR);
    if (rc != Z_OK && rc != Z_BUF_ERROR) Fail(z, rc);
  }
}

}  // namespace rtl
