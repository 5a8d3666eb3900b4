// Times decrypting every string and stream of an encrypted PDF through the
// security handler, one crypt stream per object with the password check
// each object makes, and with --compare qpdf's whole decryption of the file
// beside it.
//
//   security [--compare] FILE PASSWORD
//
// Until the document reader reads encrypted files, the bench finds the
// objects itself: it scans the file for "N G obj", parses each object with
// our parser and takes /Encrypt and /ID from the trailer (or the
// cross-reference stream), the stored strings and the stored stream bytes.
// Prints the figures, then wall time and peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/core/containers.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/parser.h"
#include "pdf/filters/security/crypt_stream.h"
#include "platform/rtl/hex.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace pdf;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Item {
  int32_t obj, gen;
  std::string bytes;
};

struct Scan {
  std::map<int32_t, TgtPDObjectPtr> objects;  // the last of each number
  std::map<int32_t, int32_t> gens;
  std::map<int32_t, std::pair<size_t, size_t>> streamData;  // offset, length
  TgtPDObjectPtr trailer;
};

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

TgtPDObjectPtr ParseAt(TgtMemoryStream& file, size_t at) {
  TgtBaseStream* sub = file.MakeSubStream(static_cast<int64_t>(at), file.GetSize() - static_cast<int64_t>(at), true);
  TgtPDParser parser(nullptr, new TgtPDLexer(sub, true), false);
  return parser.GetObject();
}

// "N G obj" at the keyword's position: the numbers, or false.
bool ObjectHeader(const std::string& b, size_t at, int32_t& num, int32_t& gen) {
  if (at + 3 < b.size() && !IsSpace(b[at + 3]) && b[at + 3] != '<' && b[at + 3] != '[') return false;
  size_t i = at;
  auto number = [&](int32_t& out) {
    size_t end = i;
    while (i > 0 && IsDigit(b[i - 1])) --i;
    if (i == end || end - i > 9) return false;
    out = std::atoi(b.substr(i, end - i).c_str());
    return true;
  };
  auto spaces = [&] {
    const size_t end = i;
    while (i > 0 && IsSpace(b[i - 1])) --i;
    return i < end;
  };
  return spaces() && number(gen) && spaces() && number(num) && (i == 0 || IsSpace(b[i - 1]));
}

int64_t IntegerOf(const Scan& s, TgtPDBaseObject* value) {
  if (!value) return -1;
  if (value->IsInteger()) return static_cast<TgtPDInteger*>(value)->GetValue();
  if (value->IsIndirectRef()) {
    auto it = s.objects.find(static_cast<TgtPDIndirectRef*>(value)->GetObjNumber());
    if (it != s.objects.end() && it->second->IsInteger()) return static_cast<TgtPDInteger*>(it->second.get())->GetValue();
  }
  return -1;
}

Scan ScanFile(const std::string& b, TgtMemoryStream& file) {
  Scan s;
  std::vector<std::pair<int32_t, size_t>> streams;  // object, keyword position
  size_t p = 0;
  while ((p = b.find("obj", p)) != std::string::npos) {
    int32_t num, gen;
    if (!ObjectHeader(b, p, num, gen)) {
      p += 3;
      continue;
    }
    TgtPDObjectPtr o = ParseAt(file, p + 3);
    const size_t endobj = b.find("endobj", p);
    const size_t keyword = b.find("stream", p);
    const bool isStream = o && o->IsDict() && keyword < endobj;
    if (o) s.objects[num] = std::move(o), s.gens[num] = gen;
    if (isStream) streams.emplace_back(num, keyword);
    p = isStream ? keyword + 6 : (endobj == std::string::npos ? b.size() : endobj);
    // Stream data is skipped once its length is known (below); until then
    // an "endstream" search keeps binary data from looking like headers.
    if (isStream) p = std::min(b.find("endstream", p), b.size());
  }
  for (auto [num, keyword] : streams) {
    size_t data = keyword + 6;
    if (b.compare(data, 2, "\r\n") == 0) data += 2;
    else if (data < b.size() && (b[data] == '\n' || b[data] == '\r')) data += 1;
    auto* dict = static_cast<TgtPDDictionary*>(s.objects[num].get());
    const int64_t length = IntegerOf(s, dict->LookupRefObj("Length"));
    if (length >= 0 && data + static_cast<size_t>(length) <= b.size()) s.streamData[num] = {data, length};
  }
  // The last trailer that names /Encrypt (a linearized file names it in its
  // first-page trailer only), else such a cross-reference stream.
  auto encrypting = [](const TgtPDObjectPtr& o) {
    return o && o->IsDict() && static_cast<TgtPDDictionary*>(o.get())->LookupRefObj("Encrypt");
  };
  for (size_t t = b.rfind("trailer"); t != std::string::npos && !s.trailer; t = t ? b.rfind("trailer", t - 1) : std::string::npos) {
    TgtPDObjectPtr o = ParseAt(file, t + 7);
    if (encrypting(o)) s.trailer = std::move(o);
  }
  for (auto& [num, o] : s.objects)
    if (!s.trailer && o->IsDict("XRef") && encrypting(o)) s.trailer = o->Clone();
  return s;
}

std::string StringBytes(const TgtPDString& s) { return s.IsHexString() ? s.GetHexToString() : s.GetString(); }

std::string Wrapped(TgtPDBaseObject* o) {
  if (!o || !o->IsString()) return {};
  const auto* s = static_cast<TgtPDString*>(o);
  return s->IsHexString() ? "<" + rtl::BytesToHex(StringBytes(*s)) + ">" : "(" + s->GetString() + ")";
}

TgtPDDictionary* Resolve(Scan& s, TgtPDBaseObject* o) {
  if (o && o->IsIndirectRef()) {
    auto it = s.objects.find(static_cast<TgtPDIndirectRef*>(o)->GetObjNumber());
    o = it == s.objects.end() ? nullptr : it->second.get();
  }
  return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr;
}

// Settings as the reader fills them from /Encrypt and /ID.
int32_t FillSettings(Scan& s, TgtEncryptionSettings& settings) {
  auto* trailer = s.trailer && s.trailer->IsDict() ? static_cast<TgtPDDictionary*>(s.trailer.get()) : nullptr;
  if (!trailer) throw std::runtime_error("no trailer");
  TgtPDBaseObject* encryptRef = trailer->LookupRefObj("Encrypt");
  TgtPDDictionary* e = Resolve(s, encryptRef);
  if (!e) throw std::runtime_error("not encrypted");
  settings.SetOwnerPassword(Wrapped(e->LookUp("O")));
  settings.SetUserPassword(Wrapped(e->LookUp("U")));
  settings.SetPermission(static_cast<int32_t>(IntegerOf(s, e->LookUp("P"))));
  if (auto* id = trailer->LookUp("ID"); id && id->IsArray() && static_cast<TgtPDArray*>(id)->GetLength() > 0)
    settings.SetFileID(Wrapped(static_cast<TgtPDArray*>(id)->Get(0)));
  auto* em = e->LookUp("EncryptMetadata");
  settings.SetEncryptMetadata(!(em && em->IsBoolean() && !static_cast<TgtPDBoolean*>(em)->GetValue()));
  const int64_t v = IntegerOf(s, e->LookUp("V")), r = IntegerOf(s, e->LookUp("R")), len = IntegerOf(s, e->LookUp("Length"));
  bool aes = false;
  if (v == 4 && r == 4)
    if (auto* cf = Resolve(s, e->LookUp("CF")))
      if (auto* std = Resolve(s, cf->LookUp("StdCF")))
        aes = std->LookUp("CFM") && std->LookUp("CFM")->IsName("AESV2");
  settings.SetAlgorithm(aes ? cryptAES : cryptRC4);
  settings.SetLevel(len < 0 || len == 40 ? elRC4_40Bit : len == 128 && aes ? elAES_128Bit : elRC4_128Bit);
  settings.SetRevision(static_cast<int>(r));
  return encryptRef && encryptRef->IsIndirectRef() ? static_cast<TgtPDIndirectRef*>(encryptRef)->GetObjNumber() : -1;
}

void CollectStrings(TgtPDBaseObject* o, int32_t num, int32_t gen, std::vector<Item>& out) {
  if (!o) return;
  if (o->IsString()) {
    out.push_back({num, gen, StringBytes(*static_cast<TgtPDString*>(o))});
  } else if (o->IsArray()) {
    auto* a = static_cast<TgtPDArray*>(o);
    for (int32_t i = 0; i < a->GetLength(); ++i) CollectStrings(a->GetRefObj(i), num, gen, out);
  } else if (o->IsDict()) {
    auto* d = static_cast<TgtPDDictionary*>(o);
    for (int32_t i = 0; i < d->GetLength(); ++i) CollectStrings(d->GetValueRefObj(i), num, gen, out);
  }
}

// Reads the decrypted object as a consumer would, in blocks.
size_t Drain(TgtStream& s) {
  s.Reset();
  uint8_t buf[4096];
  size_t total = 0;
  for (uint32_t n; (n = s.Read(buf, sizeof buf)) > 0;) total += n;
  return total;
}

long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  bool compare = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--compare") compare = true;
    else args.push_back(a);
  }
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: security [--compare] FILE PASSWORD\n");
    return 2;
  }
  try {
    const std::string bytes = ReadFile(args[0]);
    TgtMemoryStream file(new rtl::MemoryStream(bytes), true);
    Scan scan = ScanFile(bytes, file);
    TgtEncryptionSettings doc;
    const int32_t encryptObj = FillSettings(scan, doc);

    std::vector<Item> strings, streams;
    for (auto& [num, o] : scan.objects) {
      if (num == encryptObj || o->IsDict("XRef")) continue;
      CollectStrings(o.get(), num, scan.gens[num], strings);
      auto it = scan.streamData.find(num);
      if (it == scan.streamData.end()) continue;
      if (!doc.EncryptMetadata() && o->IsDict("Metadata")) continue;
      streams.push_back({num, scan.gens[num], bytes.substr(it->second.first, it->second.second)});
    }
    size_t streamBytes = 0;
    for (const auto& s : streams) streamBytes += s.bytes.size();

    const Clock::time_point ours = Clock::now();
    size_t out = 0;
    for (const Item& s : strings) {
      TgtCryptStream crypt(s.bytes, "", &doc, cryptRC4, 0, s.obj, s.gen);
      TgtEncryptionSettings fresh;
      if (!crypt.CheckPassword(&fresh, args[1])) throw ExInvalidPassword();
      out += Drain(crypt);
    }
    for (const Item& s : streams) {
      TgtCryptStream crypt(new TgtMemoryStream(new rtl::MemoryStream(s.bytes), true), "", &doc, cryptRC4, 0, s.obj,
                           s.gen);
      crypt.SetStreamOwned(true);
      TgtEncryptionSettings fresh;
      if (!crypt.CheckPassword(&fresh, args[1])) throw ExInvalidPassword();
      out += Drain(crypt);
    }
    const double oursSeconds = Seconds(ours);
    std::printf("%s: level %d revision %d, %zu strings, %zu streams (%.1f MB stored), %.1f MB decrypted\n",
                args[0].c_str(), static_cast<int>(doc.Level()), doc.EffectiveRevision(), strings.size(),
                streams.size(), streamBytes / 1e6, out / 1e6);
    std::printf("ours: %.3f s\n", oursSeconds);
    if (compare) {
      const std::string target = "/tmp/security-bench-" + std::to_string(getpid()) + ".pdf";
      const std::string command = "timeout 600 qpdf --password='" + args[1] + "' --decrypt '" + args[0] + "' '" +
                                  target + "' >/dev/null 2>&1";
      const Clock::time_point peer = Clock::now();
      const int rc = std::system(command.c_str());
      const double peerSeconds = Seconds(peer);
      std::remove(target.c_str());
      std::printf("qpdf --decrypt: %.3f s%s, ratio ours/qpdf %.2f\n", peerSeconds, rc == 0 ? "" : " (failed)",
                  oursSeconds / peerSeconds);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("wall time %.3f s, peak memory %ld MB\n", Seconds(start), PeakMegabytes());
  return 0;
}
