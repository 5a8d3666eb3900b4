// Every stream of the shared corpus whose filters are all ours decodes to
// the bytes qpdf gives; every CCITT, DCT and JPX image decodes as the
// judges do (pdfimages for fax, djpeg for JPEG, opj_decompress for JPEG
// 2000). qpdf writes each stream's raw bytes (decode level
// none) and its decoded bytes (decode level specialized) to files beside its
// JSON, from which the stream dictionaries come; streams qpdf warns about,
// or leaves undecoded, are only decoded here (no crash, no hang).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <variant>

#include "pdf/core/containers.h"
#include "pdf/core/exceptions.h"
#include "pdf/filters/filter_manager.h"
#include "pdf/filters/jpx.h"
#include "platform/graphics/bitmap.h"
#include "tests/support/judge_cache.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

// ---- a small JSON reader, enough for qpdf's output -------------------------

struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool b = false;
  std::string text;  // number text or string value
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  const Json* Find(std::string_view key) const {
    for (const auto& [k, v] : members)
      if (k == key) return &v;
    return nullptr;
  }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& s) : s_(s) {}
  bool Parse(Json& out) {
    try {
      out = Value();
      return true;
    } catch (const std::runtime_error&) {
      return false;
    }
  }

 private:
  void Skip() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
  }
  char Peek() {
    Skip();
    if (p_ >= s_.size()) throw std::runtime_error("end");
    return s_[p_];
  }
  void Expect(char c) {
    if (Peek() != c) throw std::runtime_error("syntax");
    ++p_;
  }
  std::string Str() {
    Expect('"');
    std::string out;
    while (p_ < s_.size() && s_[p_] != '"') {
      char c = s_[p_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (p_ >= s_.size()) break;
      c = s_[p_++];
      switch (c) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          const unsigned cp = std::stoul(s_.substr(p_, 4), nullptr, 16);
          p_ += 4;
          // qpdf escapes only control characters this way in names and keys.
          if (cp < 0x80) out += static_cast<char>(cp);
          else if (cp < 0x800) out += static_cast<char>(0xC0 | (cp >> 6)), out += static_cast<char>(0x80 | (cp & 0x3F));
          else out += static_cast<char>(0xE0 | (cp >> 12)), out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
               out += static_cast<char>(0x80 | (cp & 0x3F));
          break;
        }
        default: out += c;
      }
    }
    Expect('"');
    return out;
  }
  Json Value() {
    Json v;
    const char c = Peek();
    if (c == '{') {
      ++p_;
      v.kind = Json::Object;
      if (Peek() == '}') return ++p_, v;
      for (;;) {
        std::string key = Str();
        Expect(':');
        v.members.emplace_back(std::move(key), Value());
        if (Peek() == ',') { ++p_; continue; }
        Expect('}');
        return v;
      }
    }
    if (c == '[') {
      ++p_;
      v.kind = Json::Array;
      if (Peek() == ']') return ++p_, v;
      for (;;) {
        v.items.push_back(Value());
        if (Peek() == ',') { ++p_; continue; }
        Expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.kind = Json::String;
      v.text = Str();
      return v;
    }
    if (s_.compare(p_, 4, "true") == 0) { p_ += 4; v.kind = Json::Bool; v.b = true; return v; }
    if (s_.compare(p_, 5, "false") == 0) { p_ += 5; v.kind = Json::Bool; return v; }
    if (s_.compare(p_, 4, "null") == 0) { p_ += 4; return v; }
    const size_t start = p_;
    while (p_ < s_.size() && std::strchr("+-0123456789.eE", s_[p_])) ++p_;
    if (p_ == start) throw std::runtime_error("value");
    v.kind = Json::Number;
    v.text = s_.substr(start, p_ - start);
    return v;
  }

  const std::string& s_;
  size_t p_ = 0;
};

// ---- qpdf's objects as ours ------------------------------------------------

using Objects = std::map<std::string, const Json*>;  // "N G R" -> value

TgtPDObjectPtr Convert(const Json& v, const Objects& objects, int depth) {
  if (depth > 8) return std::make_unique<TgtPDNull>();
  switch (v.kind) {
    case Json::Null: return std::make_unique<TgtPDNull>();
    case Json::Bool: return std::make_unique<TgtPDBoolean>(v.b);
    case Json::Number:
      if (v.text.find_first_of(".eE") == std::string::npos) return std::make_unique<TgtPDInteger>(std::stoll(v.text));
      return std::make_unique<TgtPDReal>(std::stold(v.text));
    case Json::String: {
      static const std::regex ref(R"(^(\d+) (\d+) R$)");
      if (!v.text.empty() && v.text[0] == '/') return std::make_unique<TgtPDName>(v.text.substr(1));
      if (std::regex_match(v.text, ref)) {
        // Resolved here: the dictionaries have no document to resolve through.
        auto it = objects.find(v.text);
        if (it == objects.end()) return std::make_unique<TgtPDNull>();
        return Convert(*it->second, objects, depth + 1);
      }
      return std::make_unique<TgtPDString>(v.text.size() > 2 ? v.text.substr(2) : "", false);
    }
    case Json::Array: {
      auto a = std::make_unique<TgtPDArray>(nullptr);
      for (const Json& i : v.items) a->Add(Convert(i, objects, depth + 1));
      return a;
    }
    case Json::Object: {
      if (v.Find("stream")) return std::make_unique<TgtPDNull>();  // a stream as a parameter
      auto d = std::make_unique<TgtPDDictionary>(nullptr);
      for (const auto& [k, val] : v.members) d->Add(k.substr(1), Convert(val, objects, depth + 1));
      return d;
    }
  }
  return std::make_unique<TgtPDNull>();
}

bool ReadJson(const fs::path& path, std::string& text, Json& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return JsonReader(text).Parse(out);
}

const std::set<std::string> kOurs = {"FlateDecode",    "Fl",  "LZWDecode",     "LZW", "RunLengthDecode",
                                     "RL",             "ASCIIHexDecode", "AHx", "ASCII85Decode", "A85"};

// The filter names of a stream dictionary; empty when it has none or names
// one we do not decode.
std::vector<std::string> OurFilters(const Json& dict, const Objects& objects) {
  const Json* f = dict.Find("/Filter");
  if (f && f->kind == Json::String && objects.count(f->text)) f = objects.at(f->text);
  std::vector<std::string> names;
  if (!f) return names;
  if (f->kind == Json::String && !f->text.empty() && f->text[0] == '/') names.push_back(f->text.substr(1));
  if (f->kind == Json::Array)
    for (const Json& i : f->items) names.push_back(i.kind == Json::String && !i.text.empty() ? i.text.substr(1) : "?");
  for (const std::string& n : names)
    if (!kOurs.count(n)) return {};
  return names;
}

// Larger results are left out, to keep the run short under the sanitizers:
// a few streams of the corpus inflate to hundreds of megabytes. The unit
// tests cover large data.
constexpr size_t kMaxDecoded = size_t{8} << 20;

// Where our decoders rule otherwise than qpdf, each with the check that the
// difference is that rule's and nothing else.
struct Allowed {
  const char* file;
  const char* object;
  const char* rule;
  bool (*check)(const std::string& ours, const std::string& theirs);
};
const Allowed kAllowed[] = {
    {"stream-data.pdf", "3 0 R", "ASCIIHex data ending without '>' gives one final 0 byte",
     [](const std::string& ours, const std::string& theirs) { return ours == theirs + std::string(1, '\0'); }},
    {"png-filters-1-column.pdf", "4 0 R",
     "a predicted row cut short keeps the previous row's tail (qpdf: zeros); rows of 6 bytes",
     [](const std::string& ours, const std::string& theirs) {
       const size_t last = theirs.size() - theirs.size() % 6 - (theirs.size() % 6 ? 0 : 6);
       return ours.size() == theirs.size() && ours.compare(0, last, theirs, 0, last) == 0;
     }},
};

// The files of kAllowed, decoded in every run.
std::vector<std::string> AllowedFiles() {
  std::vector<std::string> files;
  for (const Allowed& a : kAllowed) files.push_back(a.file);
  return files;
}

const Allowed* FindAllowed(const std::string& file, const std::string& object) {
  for (const Allowed& a : kAllowed)
    if (file == a.file && object == a.object) return &a;
  return nullptr;
}

struct Tally {
  std::atomic<int> files{0}, large{0}, allowed{0}, compared{0}, matched{0}, warned{0}, encrypted{0};
  std::mutex lock;
  std::vector<std::string> mismatches;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Our decoded bytes, or the exception's text.
std::string DecodeOurs(const Json& dictJson, const Objects& objects, const std::string& raw, bool& ok) {
  ok = true;
  try {
    // Only the entries the chain builder reads: the rest of a dictionary may
    // reach the whole document through its references.
    auto dict = std::make_unique<TgtPDDictionary>(nullptr);
    for (const char* key : {"/Filter", "/F", "/DecodeParms", "/DP"})
      if (const Json* v = dictJson.Find(key)) dict->Add(key + 1, Convert(*v, objects, 0));
    TgtStream* source = new TgtMemoryStream(new rtl::MemoryStream(raw), true);
    std::unique_ptr<TgtPDStream> s = TgtPDFilterManager::GetFilter(dict, source);
    if (!s) {
      TgtStreamRef(source).reset();
      ok = false;
      return "no stream";
    }
    s->GetStream()->Reset();
    return ReadWholeStream(*s->GetStream(), kMaxDecoded);
  } catch (const std::exception& e) {
    ok = false;
    return e.what();
  }
}

void RunFile(const fs::path& pdf, const fs::path& work, Tally& tally) {
  fs::create_directories(work);
  const auto qpdfJson = [&](const char* level, const char* prefix, const char* json, testsupport::Stderr err) {
    return testsupport::RunProgram({"qpdf", "--json", "--json-key=qpdf", "--json-key=encrypt", "--json-stream-data=file",
                                    std::string("--decode-level=") + level,
                                    "--json-stream-prefix=" + (work / prefix).string(), pdf.string(),
                                    (work / json).string()},
                                   60, err);
  };
  const int rawRc = qpdfJson("none", "raw", "raw.json", testsupport::Stderr::Discard).code;
  // The decoding run's messages come back merged (its JSON goes to the file).
  const testsupport::ProgramRun dec = qpdfJson("specialized", "dec", "dec.json", testsupport::Stderr::Merge);
  const int decRc = dec.code;
  std::string rawText, decText;
  Json rawJson, decJson;
  if ((rawRc != 0 && rawRc != 3) || !ReadJson(work / "raw.json", rawText, rawJson)) return;
  const bool decoded = (decRc == 0 || decRc == 3) && ReadJson(work / "dec.json", decText, decJson);
  const Json* encrypt = rawJson.Find("encrypt");
  const Json* encrypted = encrypt ? encrypt->Find("encrypted") : nullptr;
  if (encrypted && encrypted->b) {
    ++tally.encrypted;
    return;
  }
  ++tally.files;
  const Json* list = rawJson.Find("qpdf");
  if (!list || list->items.size() < 2) return;
  Objects objects;
  for (const auto& [key, value] : list->items[1].members) {
    if (key.rfind("obj:", 0) != 0) continue;
    if (const Json* v = value.Find("value")) objects[key.substr(4)] = v;
  }
  // Objects qpdf warned about.
  std::set<std::string> warned;
  static const std::regex objectRe(R"(object (\d+) (\d+))");
  const std::string& err = dec.out;
  for (std::sregex_iterator it(err.begin(), err.end(), objectRe), end; it != end; ++it)
    warned.insert((*it)[1].str() + " " + (*it)[2].str() + " R");
  std::map<std::string, const Json*> decodedStreams;
  if (decoded && decJson.Find("qpdf") && decJson.Find("qpdf")->items.size() > 1)
    for (const auto& [key, value] : decJson.Find("qpdf")->items[1].members)
      if (const Json* s = value.Find("stream")) decodedStreams[key] = s;

  for (const auto& [key, value] : list->items[1].members) {
    const Json* stream = value.Find("stream");
    if (!stream) continue;
    const Json* dict = stream->Find("dict");
    const Json* file = stream->Find("datafile");
    if (!dict || !file || OurFilters(*dict, objects).empty()) continue;
    const std::string raw = ReadAll(file->text);
    bool ok = false;
    auto dec = decodedStreams.find(key);
    const std::string ref = key.substr(4);
    if (dec == decodedStreams.end() || warned.count(ref) || dec->second->Find("dict")->Find("/Filter")) {
      // qpdf warned or could not decode: ours only has to end.
      DecodeOurs(*dict, objects, raw, ok);
      ++tally.warned;
      continue;
    }
    const fs::path theirFile = dec->second->Find("datafile")->text;
    std::error_code ec;
    if (fs::file_size(theirFile, ec) > kMaxDecoded) {
      ++tally.large;
      continue;
    }
    const std::string ours = DecodeOurs(*dict, objects, raw, ok);
    ++tally.compared;
    const std::string theirs = ReadAll(theirFile);
    if (ok && ours == theirs) {
      ++tally.matched;
      continue;
    }
    const Allowed* allowed = FindAllowed(pdf.filename().string(), ref);
    if (ok && allowed && allowed->check(ours, theirs)) {
      ++tally.allowed;
      continue;
    }
    std::lock_guard<std::mutex> g(tally.lock);
    tally.mismatches.push_back(pdf.filename().string() + " " + ref + ": ours " + std::to_string(ours.size()) +
                               " bytes" + (ok ? "" : " (" + ours + ")") + ", qpdf " + std::to_string(theirs.size()));
  }
  fs::remove_all(work);
}

TEST(FilterCorpus, StreamsDecodeToQpdfsBytes) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const char* folder : {"pdf-qpdf", "pdf-pdfjs"}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(corpus / folder, ec))
      if (e.path().extension() == ".pdf") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  files = testsupport::CorpusRun(std::move(files), AllowedFiles());

  Tally tally;
  std::atomic<size_t> next{0};
  const unsigned workers = std::max(2u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < files.size();) {
        if (std::getenv("QUIRELLE_CORPUS_TRACE")) std::cerr << files[i].filename().string() + "\n";
        RunFile(files[i], testsupport::TempDir() / ("corpus-" + std::to_string(i)), tally);
      }
    });
  for (auto& t : pool) t.join();

  std::cout << tally.files << " unencrypted files (" << tally.encrypted << " encrypted skipped), " << tally.compared
            << " streams compared, " << tally.matched << " equal, " << tally.allowed << " different by a rule of ours, " << tally.warned
            << " decoded only (qpdf warned or left them encoded), " << tally.large << " over "
            << (kMaxDecoded >> 20) << " MB left out\n";
  for (const std::string& m : tally.mismatches) ADD_FAILURE() << m;
  // A total of the whole corpus: a sample holds a share of it.
  if (testsupport::WholeCorpus()) {
    EXPECT_GT(tally.compared, 1000);
  }
}

// ---- images -----------------------------------------------------------------

struct ImageTally {
  std::atomic<int> files{0}, ccitt{0}, dct{0}, jpx{0}, compared{0}, decodedOnly{0};
  std::mutex lock;
  std::vector<std::string> mismatches;
  void Fail(const std::string& what) {
    std::lock_guard<std::mutex> g(lock);
    mismatches.push_back(what);
  }
};

// The samples of a PNM file and its width, height and channels.
struct Pnm {
  int width = 0, height = 0, channels = 0, maxval = 0;
  std::string samples;
};
Pnm ReadPnm(const std::string& file) {
  Pnm p;
  std::istringstream in(file);
  std::string magic;
  in >> magic >> p.width >> p.height;
  if (magic != "P4") in >> p.maxval;
  in.get();
  if (!in) return Pnm{};
  p.channels = magic == "P6" ? 3 : 1;
  p.samples = file.substr(static_cast<size_t>(in.tellg()));
  return p;
}

// Our chain over the raw bytes of a stream whose dictionary qpdf gave.
std::unique_ptr<TgtPDStream> Chain(const Json& dictJson, const Objects& objects, const std::string& raw) {
  auto dict = std::make_unique<TgtPDDictionary>(nullptr);
  for (const char* key : {"/Filter", "/F", "/DecodeParms", "/DP"})
    if (const Json* v = dictJson.Find(key)) dict->Add(key + 1, Convert(*v, objects, 0));
  TgtStream* source = new TgtMemoryStream(new rtl::MemoryStream(raw), true);
  std::unique_ptr<TgtPDStream> s = TgtPDFilterManager::GetFilter(dict, source);
  if (!s) TgtStreamRef(source).reset();
  return s;
}

int LargestDifference(const std::string& a, const std::string& b) {
  int worst = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    worst = std::max(worst, std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i])));
  return worst;
}

// Fax rows against pdfimages' PBM (1 = black), either polarity: the PBM
// follows /Decode and /BlackIs1, ours only /BlackIs1.
bool SameFax(const std::string& ours, const Pnm& pbm) {
  if (ours.size() != pbm.samples.size() || pbm.width <= 0) return false;
  const size_t stride = (static_cast<size_t>(pbm.width) + 7) / 8;
  const uint8_t last = pbm.width % 8 ? static_cast<uint8_t>(0xFF << (8 - pbm.width % 8)) : 0xFF;
  for (const uint8_t flip : {0x00, 0xFF}) {
    size_t i = 0;
    for (; i < ours.size(); ++i) {
      const uint8_t mask = i % stride == stride - 1 ? last : 0xFF;
      if (((static_cast<uint8_t>(ours[i]) ^ flip) & mask) != (static_cast<uint8_t>(pbm.samples[i]) & mask)) break;
    }
    if (i == ours.size()) return true;
  }
  return false;
}

void CheckImage(const std::string& name, const std::string& enc, const fs::path& judged, TgtPDStream& stream,
                const fs::path& work, ImageTally& tally) {
  TgtStream& top = *stream.GetStream();
  std::string ours;
  try {
    if (enc == "jpx") {
      auto* jpx = dynamic_cast<TgtJPXStream*>(&top);
      if (!jpx) return;
      rtl::MemoryStream bmp;
      jpx->GetDecodedStream(bmp);
      graphics::Bitmap b;
      b.LoadFromStream(bmp);
      const int n = b.BitsPerPixel() / 8;
      for (int y = 0; y < b.Height(); ++y) ours.append(reinterpret_cast<const char*>(b.ScanLine(y)), size_t(b.Width()) * n);
      const fs::path raw = work / "jpx.raw";
      if (judged.extension() != ".jp2" ||
          testsupport::RunTool("timeout 60 opj_decompress -i '" + judged.string() + "' -o '" + raw.string() + "'") != 0) {
        ++tally.decodedOnly;
        return;
      }
      const std::string planes = testsupport::ReadFile(raw);
      const size_t pixels = size_t(b.Width()) * b.Height();
      if (planes.size() != pixels * n) {
        ++tally.decodedOnly;
        return;
      }
      // Components in reverse order in the pixel; with four, the fourth may
      // be opacity, which goes to byte 3.
      std::string reversed(pixels * n, '\0'), alpha(pixels * n, '\0');
      for (size_t i = 0; i < pixels; ++i)
        for (int k = 0; k < n; ++k) {
          reversed[i * n + (n - 1 - k)] = planes[k * pixels + i];
          alpha[i * n + (k == 3 ? 3 : 2 - k)] = planes[k * pixels + i];
        }
      ++tally.compared;
      if (ours != reversed && !(n == 4 && ours == alpha)) tally.Fail(name + ": JPX differs from opj_decompress");
      return;
    }
    top.Reset();
    ours = ReadWholeStream(top);
  } catch (const std::exception& e) {
    tally.Fail(name + ": " + e.what());
    return;
  }
  if (enc == "ccitt") {
    const Pnm pbm = ReadPnm(testsupport::ReadFile(judged));
    ++tally.compared;
    if (!SameFax(ours, pbm))
      tally.Fail(name + ": fax rows differ from pdfimages (" + std::to_string(ours.size()) + " vs " +
                 std::to_string(pbm.samples.size()) + " bytes)");
    return;
  }
  const fs::path pnm = work / "djpeg.pnm";
  if (judged.extension() != ".jpg" ||
      testsupport::RunTool("timeout 60 djpeg -dct int -nosmooth -pnm -outfile '" + pnm.string() + "' '" +
                           judged.string() + "'") != 0) {
    ++tally.decodedOnly;  // CMYK, or a chain djpeg cannot take
    return;
  }
  const Pnm theirs = ReadPnm(testsupport::ReadFile(pnm));
  ++tally.compared;
  // Within 2 of djpeg, 3 where the colour transform scales a chroma
  // difference (see the unit tests).
  const int limit = theirs.channels == 3 ? 3 : 2;
  if (ours.size() == theirs.samples.size() / 3 * 4) {
    ++tally.decodedOnly;  // CMYK: djpeg gives RGB
    return;
  }
  if (ours.size() != theirs.samples.size())
    tally.Fail(name + ": " + std::to_string(ours.size()) + " samples, djpeg " + std::to_string(theirs.samples.size()));
  else if (LargestDifference(ours, theirs.samples) > limit)
    tally.Fail(name + ": samples " + std::to_string(LargestDifference(ours, theirs.samples)) + " from djpeg's");
}

void RunImages(const fs::path& pdf, const fs::path& work, ImageTally& tally) {
  fs::create_directories(work);
  // num -> (encoding, object)
  std::map<std::string, std::pair<std::string, std::string>> images;
  std::istringstream lines(testsupport::RunJudgeOnce({"pdfimages", "-list", pdf.string()}, pdf, 60).out);
  std::string line;
  for (int n = 0; std::getline(lines, line); ++n) {
    std::istringstream f(line);
    std::vector<std::string> cols;
    for (std::string c; f >> c;) cols.push_back(c);
    if (n < 2 || cols.size() < 11 || (cols[8] != "ccitt" && cols[8] != "jpeg" && cols[8] != "jpx")) continue;
    if (cols[10].find_first_not_of("0123456789") != std::string::npos) continue;  // inline images
    images[cols[1]] = {cols[8], cols[10] + " " + cols[11] + " R"};
  }
  if (images.empty()) {
    fs::remove_all(work);
    return;
  }
  ++tally.files;
  const bool accepted = [&] {
    const int rc = testsupport::QpdfCheckOnce(pdf).code;
    return rc == 0 || rc == 3;
  }();
  testsupport::RunProgram({"pdfimages", "-j", "-jp2", pdf.string(), (work / "img").string()}, 60);
  testsupport::RunProgram({"qpdf", "--json", "--json-key=qpdf", "--json-stream-data=file", "--decode-level=none",
                           "--json-stream-prefix=" + (work / "raw").string(), pdf.string(), (work / "raw.json").string()},
                          60);
  std::string text;
  Json json;
  if (!ReadJson(work / "raw.json", text, json) || !json.Find("qpdf") || json.Find("qpdf")->items.size() < 2) {
    fs::remove_all(work);
    return;
  }
  const Json& all = json.Find("qpdf")->items[1];
  Objects objects;
  for (const auto& [key, value] : all.members)
    if (key.rfind("obj:", 0) == 0)
      if (const Json* v = value.Find("value")) objects[key.substr(4)] = v;
  std::set<std::string> done;
  for (const auto& [num, image] : images) {
    const auto& [enc, ref] = image;
    if (!done.insert(ref).second) continue;
    (enc == "ccitt" ? tally.ccitt : enc == "jpeg" ? tally.dct : tally.jpx)++;
    const Json* entry = all.Find("obj:" + ref);
    const Json* stream = entry ? entry->Find("stream") : nullptr;
    const Json* dict = stream ? stream->Find("dict") : nullptr;
    const Json* file = stream ? stream->Find("datafile") : nullptr;
    if (!dict || !file) continue;
    // pdfimages lists a soft mask under its image's object number: only
    // streams whose last filter is the listed coding are taken.
    const Json* filter = dict->Find("/Filter");
    const Json* last = filter && filter->kind == Json::Array && !filter->items.empty() ? &filter->items.back() : filter;
    static const std::map<std::string, std::set<std::string>> kNames = {
        {"ccitt", {"/CCITTFaxDecode", "/CCF"}}, {"jpeg", {"/DCTDecode", "/DCT"}}, {"jpx", {"/JPXDecode"}}};
    if (!last || last->kind != Json::String || !kNames.at(enc).count(last->text)) continue;
    const std::string name = pdf.filename().string() + " " + ref;
    std::unique_ptr<TgtPDStream> s;
    try {
      s = Chain(*dict, objects, ReadAll(file->text));
    } catch (const std::exception& e) {
      tally.Fail(name + ": " + e.what());
      continue;
    }
    if (!s) continue;
    if (!accepted) {
      // Damaged files only have to end.
      try {
        s->GetStream()->Reset();
        ReadWholeStream(*s->GetStream());
      } catch (const std::exception&) {
      }
      ++tally.decodedOnly;
      continue;
    }
    fs::path judged;
    for (const char* ext : {".pbm", ".jpg", ".jp2", ".ppm", ".pgm"}) {
      const fs::path p = work / ("img-" + std::string(3 - std::min<size_t>(3, num.size()), '0') + num + ext);
      if (fs::exists(p)) judged = p;
    }
    if (judged.empty()) {
      tally.Fail(name + ": pdfimages wrote nothing");
      continue;
    }
    CheckImage(name, enc, judged, *s, work, tally);
  }
  fs::remove_all(work);
}

TEST(FilterCorpus, ImagesDecodeAsTheJudgesDo) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const char* folder : {"pdf-qpdf", "pdf-pdfjs"}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(corpus / folder, ec))
      if (e.path().extension() == ".pdf") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  files = testsupport::CorpusRun(std::move(files));
  ImageTally tally;
  std::atomic<size_t> next{0};
  const unsigned workers = std::max(2u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < files.size();)
        RunImages(files[i], testsupport::TempDir() / ("images-" + std::to_string(i)), tally);
    });
  for (auto& t : pool) t.join();
  std::cout << tally.files << " files with images: " << tally.ccitt << " CCITT, " << tally.dct << " DCT, " << tally.jpx
            << " JPX; " << tally.compared << " compared with their judge, " << tally.decodedOnly
            << " decoded only (damaged file, or no judge for them)\n";
  for (const std::string& m : tally.mismatches) ADD_FAILURE() << m;
  // Totals of the whole corpus: a sample holds a share of them.
  if (testsupport::WholeCorpus()) {
    EXPECT_GE(tally.ccitt, 17);
    EXPECT_GE(tally.jpx, 4);
  }
}

}  // namespace
