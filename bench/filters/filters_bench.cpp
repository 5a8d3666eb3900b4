// Times decoding one stream through our filter chain and, with --compare,
// the same bytes in a one-object PDF through qpdf and mutool, with zlib's
// uncompress in process as the floor for Flate.
//
//   filters [--compare] [--plain] FILE FILTER [PARMS]
//
// FILE holds the encoded stream data; with --plain it holds plain data,
// which the bench encodes first (zlib for Flate, our encoders for ASCII85,
// ASCIIHex and RunLength, a small LZW coder of its own for LZW). FILTER is a
// filter name (FlateDecode, LZWDecode, ASCII85Decode, ASCIIHexDecode,
// RunLengthDecode, or their short names); PARMS are decode parameters as
// Key=Value pairs separated by commas (Predictor=12,Columns=5). Prints the
// figures, then wall time and peak memory.
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "bench/common/bench_util.h"
#include "pdf/core/exceptions.h"
#include "pdf/filters/ascii.h"
#include "pdf/filters/filter_manager.h"
#include "pdf/filters/run_length.h"
#include "platform/rtl/deflate.h"

namespace {

using bench::Seconds;

using Clock = std::chrono::steady_clock;
using namespace pdf;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Canonical(const std::string& f) {
  static const std::map<std::string, std::string> names = {
      {"Fl", "FlateDecode"},    {"LZW", "LZWDecode"},          {"A85", "ASCII85Decode"},
      {"AHx", "ASCIIHexDecode"}, {"RL", "RunLengthDecode"}};
  auto it = names.find(f);
  return it == names.end() ? f : it->second;
}

std::map<std::string, long long> ParseParms(const std::string& text) {
  std::map<std::string, long long> parms;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ',')) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) throw std::runtime_error("parameter without '=': " + item);
    parms[item.substr(0, eq)] = std::stoll(item.substr(eq + 1));
  }
  return parms;
}

// ---- making the input from plain data --------------------------------------

std::string LzwEncode(const std::string& data) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0, width = 9, next = 258;
  // Children of each code, by byte: a flat trie.
  std::vector<int32_t> child(4096 * 256, -1);
  auto put = [&](int code) {
    acc = (acc << width) | static_cast<uint32_t>(code);
    bits += width;
    while (bits >= 8) {
      out += static_cast<char>(acc >> (bits - 8));
      bits -= 8;
    }
  };
  auto reset = [&] {
    std::fill(child.begin(), child.end(), -1);
    next = 258;
    width = 9;
  };
  put(256);
  int w = -1;
  for (unsigned char c : data) {
    if (w < 0) {
      w = c;
      continue;
    }
    const int32_t k = child[static_cast<size_t>(w) * 256 + c];
    if (k >= 0) {
      w = k;
      continue;
    }
    put(w);
    child[static_cast<size_t>(w) * 256 + c] = next++;
    // EarlyChange 1: the decoder, one entry behind, widens at 511, 1023, 2047.
    if (next == 512) width = 10;
    if (next == 1024) width = 11;
    if (next == 2048) width = 12;
    if (next == 4096) {
      put(256);
      reset();
    }
    w = c;
  }
  if (w >= 0) {
    put(w);
    ++next;
    if (next == 512) width = 10;
    if (next == 1024) width = 11;
    if (next == 2048) width = 12;
  }
  put(257);
  if (bits) out += static_cast<char>(acc << (8 - bits));
  return out;
}

std::string EncodeWith(TgtFilterStream* filter, TgtStream* data, uint32_t count) {
  TgtStreamRef hold(filter);
  auto* out = new TgtMemoryStream(new rtl::MemoryStream, true);
  TgtStreamRef holdOut(out);
  filter->Write(*out, count);
  (void)data;
  return static_cast<rtl::MemoryStream*>(out->GetTStream())->TakeBytes();
}

std::string Encode(const std::string& filter, const std::string& plain) {
  auto* source = new TgtMemoryStream(new rtl::MemoryStream(plain), true);
  const auto size = static_cast<uint32_t>(plain.size());
  if (filter == "FlateDecode") {
    TgtStreamRef(source).reset();
    return rtl::DeflateBytes(plain, rtl::kDeflateDefaultLevel);
  }
  if (filter == "LZWDecode") {
    TgtStreamRef(source).reset();
    return LzwEncode(plain);
  }
  if (filter == "ASCII85Decode") return EncodeWith(new TgtASCII85Stream(source, true), source, size);
  if (filter == "ASCIIHexDecode") return EncodeWith(new TgtASCIIHexStream(source), source, 0);
  if (filter == "RunLengthDecode") return EncodeWith(new TgtRunLengthStream(source, true), source, UINT32_MAX) + "\x80";
  TgtStreamRef(source).reset();
  throw std::runtime_error("no encoder for " + filter);
}

// ---- decoding ---------------------------------------------------------------

std::unique_ptr<TgtPDDictionary> MakeDict(const std::string& filter, const std::map<std::string, long long>& parms) {
  auto dict = std::make_unique<TgtPDDictionary>(nullptr);
  dict->Add("Filter", std::make_unique<TgtPDName>(filter));
  if (!parms.empty()) {
    auto p = std::make_unique<TgtPDDictionary>(nullptr);
    for (const auto& [k, v] : parms) p->Add(k, std::make_unique<TgtPDInteger>(v));
    dict->Add("DecodeParms", std::move(p));
  }
  return dict;
}

// Decodes through our chain into a reused block; answers the decoded size
// and, when asked, a checksum of the bytes (outside the timed runs).
// The raw bytes sit in one memory stream made before the timed runs, as a
// parser's file stream would hold them.
size_t DecodeOurs(rtl::MemoryStream& raw, const std::string& filter, const std::map<std::string, long long>& parms,
                  uint32_t& adler, bool withSum) {
  auto dict = MakeDict(filter, parms);
  std::unique_ptr<TgtPDStream> s = TgtPDFilterManager::GetFilter(dict, new TgtMemoryStream(&raw, false));
  if (!s) throw std::runtime_error("no stream");
  TgtStream& top = *s->GetStream();
  top.Reset();
  static uint8_t block[1 << 16];
  size_t total = 0;
  adler = adler32(0, nullptr, 0);
  for (;;) {
    const uint32_t n = top.Read(block, sizeof block);
    if (withSum) adler = adler32(adler, block, n);
    total += n;
    if (n < sizeof block) break;
  }
  return total;
}

std::string OnePdf(const std::string& raw, const std::string& filter, const std::map<std::string, long long>& parms) {
  std::string pdf = "%PDF-1.7\n";
  std::string dp;
  if (!parms.empty()) {
    dp = " /DecodeParms <<";
    for (const auto& [k, v] : parms) dp += " /" + k + " " + std::to_string(v);
    dp += " >>";
  }
  std::vector<size_t> offsets;
  offsets.push_back(pdf.size());
  pdf += "1 0 obj\n<< /Length " + std::to_string(raw.size()) + " /Filter /" + filter + dp + " >>\nstream\n";
  pdf += raw;
  pdf += "\nendstream\nendobj\n";
  offsets.push_back(pdf.size());
  pdf += "2 0 obj\n<< /Type /Catalog /Pages 3 0 R >>\nendobj\n";
  offsets.push_back(pdf.size());
  pdf += "3 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
  const size_t xref = pdf.size();
  pdf += "xref\n0 4\n0000000000 65535 f \n";
  char line[32];
  for (size_t o : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  pdf += "trailer\n<< /Size 4 /Root 2 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// The best of three runs of a shell command, or -1 when it fails.
double TimeTool(const std::string& command) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    const auto t = Clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
    const double s = Seconds(t);
    if (best < 0 || s < best) best = s;
  }
  return best;
}

void Line(const char* who, double seconds, size_t bytes) {
  std::printf("%-30s %8.3f s  %8.1f MB/s\n", who, seconds, seconds > 0 ? bytes / seconds / 1e6 : 0.0);
}

int Run(int argc, char** argv) {
  bool compare = false, plain = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--compare") compare = true;
    else if (a == "--plain") plain = true;
    else args.push_back(a);
  }
  if (args.size() < 2 || args.size() > 3) {
    std::fprintf(stderr, "usage: filters [--compare] [--plain] FILE FILTER [Key=Value,...]\n");
    return 2;
  }
  const std::string filter = Canonical(args[1]);
  const auto parms = ParseParms(args.size() == 3 ? args[2] : "");
  std::string raw = ReadFile(args[0]);
  if (plain) {
    if (!parms.empty()) std::fprintf(stderr, "note: --plain data is encoded without prediction\n");
    raw = Encode(filter, raw);
  }

  uint32_t sum = 0, unused = 0;
  rtl::MemoryStream rawStream(raw);
  size_t decoded = DecodeOurs(rawStream, filter, parms, sum, true);
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    const auto t = Clock::now();
    decoded = DecodeOurs(rawStream, filter, parms, unused, false);
    const double s = Seconds(t);
    if (best < 0 || s < best) best = s;
  }
  std::printf("%s: %zu bytes in, %zu bytes out (adler32 %08x)\n", filter.c_str(), raw.size(), decoded, sum);
  Line("ours (best of 3)", best, decoded);

  if (compare) {
    if (filter == "FlateDecode" && parms.empty()) {
      std::string out(decoded, '\0');
      double floor = -1;
      for (int i = 0; i < 3; ++i) {
        uLongf size = static_cast<uLongf>(out.size());
        const auto t = Clock::now();
        const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                                  reinterpret_cast<const Bytef*>(raw.data()), raw.size());
        const double s = Seconds(t);
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        if (floor < 0 || s < floor) floor = s;
      }
      Line("zlib uncompress (floor)", floor, decoded);
    }
    const auto dir = std::filesystem::temp_directory_path() / ("filters-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string pdfPath = (dir / "one.pdf").string();
    {
      std::ofstream f(pdfPath, std::ios::binary);
      f << OnePdf(raw, filter, parms);
    }
    const double qpdf = TimeTool("timeout 300 qpdf --show-object=1 --filtered-stream-data '" + pdfPath + "'");
    const double mutool = TimeTool("timeout 300 mutool show -b '" + pdfPath + "' 1");
    Line("qpdf (best of 3)", qpdf, decoded);
    Line("mutool show -b (best of 3)", mutool, decoded);
    const double faster = qpdf < 0 ? mutool : (mutool < 0 ? qpdf : std::min(qpdf, mutool));
    if (faster > 0) std::printf("ours / faster peer: %.2f\n", best / faster);
    std::filesystem::remove_all(dir);
  } else {
    std::printf("(--compare adds qpdf, mutool and, for Flate, zlib's uncompress)\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  int rc;
  try {
    rc = Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    rc = 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("wall time %.3f s, peak memory %.1f MB\n", Seconds(start), usage.ru_maxrss / 1024.0);
  return rc;
}
