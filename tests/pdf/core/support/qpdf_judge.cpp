#include "tests/pdf/core/support/qpdf_judge.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "pdf/core/base_doc.h"
#include "pdf/core/containers.h"
#include "pdf/core/pd_stream.h"
#include "pdf/filters/filter_stream.h"
#include "tests/support/judge_cache.h"
#include "tests/support/test_support.h"

namespace qpdfjudge {

namespace {

using namespace pdf;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The same rules in jq and below: kinds, and values with reals rounded and
// text strings turned into bytes.
constexpr const char* kJq = R"JQ(
def hex: . as $c | "0123456789abcdef" | .[($c/16|floor):($c/16|floor)+1] + .[($c%16):($c%16)+1];
def canon: if type=="object" then with_entries(.value|=canon)
  elif type=="array" then map(canon)
  elif type=="number" then ((.*1000000|round)/1000000)
  elif type=="string" and startswith("u:") and (.[2:]|explode|all(.<128)) then "b:"+(.[2:]|explode|map(hex)|join(""))
  else . end;
def kind: if type=="object" then "dict" elif type=="array" then "array" elif type=="number" then "number"
  elif type=="boolean" then "boolean" elif type=="null" then "null"
  elif startswith("/") then "name" elif test("^[0-9]+ [0-9]+ R$") then "ref" else "string" end;
.qpdf[1] | to_entries[] | select(.key|startswith("obj:")) |
  "\(.key[4:]|rtrimstr(" R"))\t\(if $values then (.value|canon|tojson)
    elif .value|has("stream") then "stream" else (.value.value|kind) end)"
)JQ";

void Escape(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

void Value(std::string& out, const TgtPDBaseObject* o);

void Dict(std::string& out, const TgtPDDictionary& d) {
  std::map<std::string, const TgtPDBaseObject*> sorted;  // a later duplicate wins
  for (int32_t i = 0; i < d.GetLength(); ++i) {
    const TgtPDBaseObject* v = d.GetValueRefObj(i);
    if (v && v->IsNull()) {
      sorted.erase("/" + d.GetKey(i));  // a null value is no entry
      continue;
    }
    sorted["/" + d.GetKey(i)] = v;
  }
  out += '{';
  bool first = true;
  for (const auto& [k, v] : sorted) {
    if (!first) out += ',';
    first = false;
    Escape(out, k);
    out += ':';
    Value(out, v);
  }
  out += '}';
}

void Value(std::string& out, const TgtPDBaseObject* o) {
  if (!o) {
    out += "null";
    return;
  }
  switch (o->GetType()) {
    case otNull: out += "null"; break;
    case otBoolean: out += static_cast<const TgtPDBoolean*>(o)->GetValue() ? "true" : "false"; break;
    case otInteger: out += std::to_string(static_cast<const TgtPDInteger*>(o)->GetValue()); break;
    case otReal: {
      double v = std::round(static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue()) * 1000000) / 1000000;
      if (v == 0) v = 0;
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, v);
      out.append(buf, r.ptr);
      break;
    }
    case otString: {
      const auto* s = static_cast<const TgtPDString*>(o);
      Escape(out, "b:" + Hex(s->IsHexString() ? s->GetHexToString() : s->GetString()));
      break;
    }
    case otName: Escape(out, "/" + static_cast<const TgtPDName*>(o)->GetValue()); break;
    case otIndirectRef:
      out += '"' + std::to_string(o->GetObjNumber()) + ' ' + std::to_string(o->GetGenNumber()) + " R\"";
      break;
    case otArray: {
      const auto* a = static_cast<const TgtPDArray*>(o);
      out += '[';
      for (int32_t i = 0; i < a->GetLength(); ++i) {
        if (i) out += ',';
        Value(out, a->GetRefObj(i));
      }
      out += ']';
      break;
    }
    case otDict: Dict(out, *static_cast<const TgtPDDictionary*>(o)); break;
    default: out += "\"?\""; break;
  }
}

}  // namespace

std::string Capture(const std::string& command) {
  return testsupport::RunProgram({"/bin/sh", "-c", command}, 300).out;
}

namespace {

// Several corpus tests ask qpdf the same about the same corpus file: asked
// once a run. Files a test wrote are asked afresh.
std::string CaptureAbout(const std::string& command, const std::filesystem::path& file) {
  if (testsupport::InCorpus(file)) return testsupport::RunJudgeOnce({"/bin/sh", "-c", command}, file, 60).out;
  return Capture(command);
}

}  // namespace

std::vector<std::pair<int, int>> InUseObjects(const std::filesystem::path& file, const std::string& Password) {
  std::vector<std::pair<int, int>> rows;
  std::istringstream in(CaptureAbout("timeout 20 qpdf --show-xref " + Quote("--password=" + Password) + " " +
                                         Quote(file.string()) + " 2>/dev/null",
                                     file));
  for (std::string line; std::getline(in, line);) {
    int n = 0, g = 0;
    char kind[32] = {};
    if (std::sscanf(line.c_str(), "%d/%d: %31[a-z]", &n, &g, kind) == 3 && std::string(kind) != "free")
      rows.emplace_back(n, g);
  }
  return rows;
}

std::map<std::string, std::string> QpdfObjects(const std::filesystem::path& file, bool Values,
                                               const std::string& Password) {
  std::map<std::string, std::string> objects;
  const std::string command = "timeout 20 qpdf --json=2 --json-key=qpdf --json-stream-data=none " +
                              Quote("--password=" + Password) + " " + Quote(file.string()) + " 2>/dev/null | timeout 20 jq -r --argjson values " +
                              (Values ? "true" : "false") + " " + Quote(kJq) + " 2>/dev/null";
  std::istringstream in(CaptureAbout(command, file));
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) objects[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return objects;
}

std::string Canonical(const TgtPDBaseObject* o) {
  std::string out;
  if (o && o->IsStream()) {
    out += "{\"stream\":{\"dict\":";
    const TgtPDDictionary* d = static_cast<const TgtPDStream*>(o)->GetDict();
    if (d)
      Dict(out, *d);
    else
      out += "{}";
    out += "}}";
  } else {
    out += "{\"value\":";
    Value(out, o);
    out += '}';
  }
  return out;
}

std::string Kind(const TgtPDBaseObject* o) {
  if (!o) return "null";
  switch (o->GetType()) {
    case otStream: return "stream";
    case otDict: return "dict";
    case otArray: return "array";
    case otInteger:
    case otReal: return "number";
    case otBoolean: return "boolean";
    case otNull: return "null";
    case otName: return "name";
    case otIndirectRef: return "ref";
    case otString: return "string";
    default: return "other";
  }
}

namespace {

std::string Drain(pdf::TgtStream* s) {
  if (!s) return {};
  s->Reset();
  return pdf::ReadWholeStream(*s);
}

std::string Base64(const std::string& text) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else continue;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// Per stream "N G": whether qpdf filtered it completely at this decode level
// (its /Filter is then gone) and its data.
struct QpdfData {
  bool filtered = false;
  std::string data;
};
std::map<std::string, QpdfData> QpdfStreams(const std::filesystem::path& file, const std::string& Password,
                                           const std::string& Level) {
  static constexpr const char* kStreams = R"JQ(
.qpdf[1] | to_entries[] | select(.key|startswith("obj:")) | select(.value.stream.data != null) |
  "\(.key[4:]|rtrimstr(" R"))\t\(.value.stream.dict|has("/Filter")|not)\t\(.value.stream.data)"
)JQ";
  std::map<std::string, QpdfData> out;
  std::istringstream in(Capture("timeout 60 qpdf --json=2 --json-key=qpdf --json-stream-data=inline --decode-level=" +
                                Level + " " + Quote("--password=" + Password) + " " + Quote(file.string()) +
                                " 2>/dev/null | timeout 60 jq -r " + Quote(kStreams) + " 2>/dev/null"));
  for (std::string line; std::getline(in, line);) {
    const size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    out[line.substr(0, a)] = {line.compare(a + 1, b - a - 1, "true") == 0, Base64(line.substr(b + 1))};
  }
  return out;
}

}  // namespace

std::vector<std::string> CompareWithQpdf(pdf::TgtPDBaseDoc& doc, const std::filesystem::path& file,
                                         const std::string& Password, bool Values) {
  using namespace pdf;
  std::vector<std::string> bad;
  const std::map<std::string, std::string> qpdf = QpdfObjects(file, Values, Password);
  if (qpdf.empty()) bad.push_back("qpdf lists no objects");
  // Stored (decrypted) data, and data decoded by every filter but images'.
  const std::map<std::string, QpdfData> stored = QpdfStreams(file, Password, "none");
  const std::map<std::string, QpdfData> decoded = QpdfStreams(file, Password, "specialized");
  for (const auto& [num, gen] : InUseObjects(file, Password)) {
    const std::string key = std::to_string(num) + " " + std::to_string(gen);
    TgtPDBaseObject* o = doc.GetObject(num);
    const auto it = qpdf.find(key);
    const std::string ours = Values ? Canonical(o) : Kind(o);
    if (it != qpdf.end() && it->second != ours) bad.push_back(key + ": " + ours + " (qpdf: " + it->second + ")");
    if (!o || !o->IsStream()) continue;
    TgtStream* top = static_cast<TgtPDStream*>(o)->GetStream();
    const auto raw = stored.find(key);
    if (raw == stored.end() || Drain(top ? top->GetUndecodedStream() : nullptr) != raw->second.data)
      bad.push_back(key + ": stored data");
    const auto plain = decoded.find(key);
    if (plain != decoded.end() && plain->second.filtered && Drain(top) != plain->second.data)
      bad.push_back(key + ": decoded data");
  }
  return bad;
}

}  // namespace qpdfjudge
