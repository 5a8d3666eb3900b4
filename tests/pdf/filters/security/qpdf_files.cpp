#include "tests/pdf/filters/security/qpdf_files.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

#include "tests/support/test_support.h"

namespace sectest {

namespace fs = std::filesystem;

std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string Capture(const std::string& command, int* exitCode) {
  std::string out;
  FILE* pipe = popen(("timeout 60 " + command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  const int status = pclose(pipe);
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

namespace {

// One value of qpdf's object text at pos: a hex or literal string (given
// back with its brackets, a literal's escapes resolved), a dictionary
// (brackets matched), a reference "N G R", a number or a name.
std::string ValueAt(const std::string& s, size_t pos) {
  while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
  if (pos >= s.size()) return {};
  if (s.compare(pos, 2, "<<") == 0) {
    int depth = 0;
    for (size_t i = pos; i + 1 < s.size(); ++i) {
      if (s.compare(i, 2, "<<") == 0) ++depth, ++i;
      else if (s.compare(i, 2, ">>") == 0 && --depth == 0) return s.substr(pos, i + 2 - pos);
      else if (s.compare(i, 2, ">>") == 0) ++i;
    }
    return s.substr(pos);
  }
  if (s[pos] == '<') return s.substr(pos, s.find('>', pos) + 1 - pos);
  if (s[pos] == '(') {
    std::string bytes = "(";
    int depth = 0;
    for (size_t i = pos; i < s.size(); ++i) {
      char c = s[i];
      if (c == '\\' && i + 1 < s.size()) {
        char e = s[++i];
        if (e >= '0' && e <= '7') {
          int v = 0, k = 0;
          while (k < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7') v = v * 8 + (s[i++] - '0'), ++k;
          --i;
          bytes += static_cast<char>(v);
        } else {
          static const std::string from = "nrtbf", to = "\n\r\t\b\f";
          const size_t at = from.find(e);
          bytes += at == std::string::npos ? e : to[at];
        }
        continue;
      }
      if (c == '(' && depth++ == 0) continue;
      if (c == ')' && --depth == 0) return bytes + ")";
      bytes += c;
    }
    return bytes + ")";
  }
  std::smatch m;
  const std::string rest = s.substr(pos, 64);
  if (std::regex_search(rest, m, std::regex("^(\\d+ \\d+ R|[-+]?[\\d.]+|/[^\\s/<>\\[\\]()]+|true|false)")))
    return m.str(1);
  return {};
}

// The index of the last character of the string starting at pos.
size_t StringEnd(const std::string& s, size_t pos) {
  if (s[pos] == '<') return std::min(s.find('>', pos), s.size() - 1);
  int depth = 0;
  for (size_t i = pos; i < s.size(); ++i) {
    if (s[i] == '\\') ++i;
    else if (s[i] == '(') ++depth;
    else if (s[i] == ')' && --depth == 0) return i;
  }
  return s.size() - 1;
}

// The value of a key of the dictionary text, searched at its top level.
std::string Entry(const std::string& dict, const std::string& key) {
  int depth = 0;
  for (size_t i = 0; i + 1 < dict.size(); ++i) {
    if (dict.compare(i, 2, "<<") == 0) {
      ++depth, ++i;
      continue;
    }
    if (dict.compare(i, 2, ">>") == 0) {
      --depth, ++i;
      continue;
    }
    if (dict[i] == '(' || (dict[i] == '<' && dict[i + 1] != '<')) {
      i = StringEnd(dict, i);
      continue;
    }
    if (depth == 1 && dict.compare(i, key.size(), key) == 0 && i + key.size() < dict.size() &&
        std::string(" \n\r\t<([/").find(dict[i + key.size()]) != std::string::npos)
      return ValueAt(dict, i + key.size());
  }
  return {};
}

int RefNumber(const std::string& value) { return value.empty() ? 0 : std::atoi(value.c_str()); }

std::string QpdfObject(const fs::path& file, const std::string& password, const std::string& which) {
  return Capture("qpdf --password=" + Quote(password) + " --show-object=" + which + " " + Quote(file.string()));
}

// The object's value behind an indirect reference, or the value itself.
std::string Resolved(const fs::path& file, const std::string& password, const std::string& value) {
  if (value.size() < 2 || value.back() != 'R') return value;
  std::string text = QpdfObject(file, password, std::to_string(RefNumber(value)));
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// An integer object stored in the file at the offset: "N G obj 123 endobj".
std::string IntegerObjectAt(const std::string& bytes, size_t offset) {
  static const std::regex integer(R"(^\d+\s+\d+\s+obj\s*([-+]?\d+)\s*endobj)");
  std::smatch m;
  const std::string text = bytes.substr(offset, 64);
  return std::regex_search(text, m, integer) ? m.str(1) : std::string();
}

// The bytes of a string value: "<hex>" decoded, "(bytes)" unwrapped.
std::string StringBytes(const std::string& value) {
  if (value.size() < 2) return {};
  const std::string inner = value.substr(1, value.size() - 2);
  if (value.front() == '(') return inner;
  std::string out;
  std::string digits;
  for (char c : inner)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  if (digits.size() % 2) digits += '0';
  for (size_t i = 0; i < digits.size(); i += 2) out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  return out;
}

void ReadStreams(const fs::path& file, const std::string& password, const std::string& trailer, EncryptedFile& f) {
  const std::string bytes = testsupport::ReadFile(file);
  std::map<int, size_t> offsets;
  std::istringstream xref(Capture("qpdf --password=" + Quote(password) + " --show-xref " + Quote(file.string())));
  static const std::regex line(R"((\d+)/(\d+): uncompressed; offset = (\d+))");
  std::vector<std::pair<int, int>> objects;
  for (std::string l; std::getline(xref, l);) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    offsets[std::stoi(m.str(1))] = std::stoul(m.str(3));
    objects.emplace_back(std::stoi(m.str(1)), std::stoi(m.str(2)));
  }
  // One qpdf run writes every stream's decrypted, still encoded bytes to
  // <prefix>-<object number>.
  const fs::path dir = testsupport::MakeTempDir("qpdf-streams");
  Capture("qpdf --password=" + Quote(password) + " --json=2 --decode-level=none --json-stream-data=file " +
          "--json-stream-prefix=" + Quote((dir / "s").string()) + " " + Quote(file.string()) + " " +
          Quote((dir / "out.json").string()));
  for (const auto& [objNum, genNum] : objects) {
    StreamCase c;
    c.objNum = objNum;
    c.genNum = genNum;
    const size_t offset = offsets[objNum];
    const size_t endobj = bytes.find("endobj", offset);
    size_t keyword = bytes.find("stream", offset);
    if (keyword == std::string::npos || keyword > endobj) continue;
    const std::string dict = bytes.substr(offset, keyword - offset);
    const size_t open = dict.find("<<");
    if (open == std::string::npos) continue;
    const std::string dictText = ValueAt(dict, open);
    // Cross-reference streams stay in clear.
    if (Entry(dictText, "/Type") == "/XRef") continue;
    size_t data = keyword + 6;
    if (bytes.compare(data, 2, "\r\n") == 0) data += 2;
    else if (bytes[data] == '\n' || bytes[data] == '\r') data += 1;
    std::string length = Entry(dictText, "/Length");
    if (!length.empty() && length.back() == 'R') {
      const auto at = offsets.find(RefNumber(length));
      const std::string stored = at == offsets.end() ? std::string() : IntegerObjectAt(bytes, at->second);
      length = stored.empty() ? Resolved(file, password, length) : stored;
    }
    c.encrypted = bytes.substr(data, static_cast<size_t>(std::atol(length.c_str())));
    const fs::path expected = dir / ("s-" + std::to_string(objNum));
    if (!fs::exists(expected)) {
      f.error = "qpdf wrote no data for object " + std::to_string(objNum);
      return;
    }
    c.expected = testsupport::ReadFile(expected);
    c.clear = !f.encryptMetadata && Entry(dictText, "/Type") == "/Metadata";
    f.streams.push_back(std::move(c));
  }
  fs::remove_all(dir);
  // The document information's title as stored.
  const int info = RefNumber(Entry(trailer, "/Info"));
  if (const auto at = offsets.find(info); info && at != offsets.end()) {
    const size_t end = bytes.find("endobj", at->second);
    const std::string text = bytes.substr(at->second, end - at->second);
    const size_t open = text.find("<<");
    if (open != std::string::npos) {
      f.infoObj = info;
      f.titleEncrypted = StringBytes(Entry(ValueAt(text, open), "/Title"));
    }
  }
}

}  // namespace

EncryptedFile ReadWithQpdf(const fs::path& file, const std::string& password, bool withStreams) {
  EncryptedFile f;
  const std::string trailer = QpdfObject(file, password, "trailer");
  if (trailer.empty()) {
    f.error = "qpdf could not open " + file.string();
    return f;
  }
  const std::string encrypt = Resolved(file, password, Entry(trailer, "/Encrypt"));
  const size_t idAt = trailer.find("/ID");
  if (idAt != std::string::npos) f.id = ValueAt(trailer, trailer.find('[', idAt) + 1);
  f.O = Entry(encrypt, "/O");
  f.U = Entry(encrypt, "/U");
  f.P = std::atoi(Entry(encrypt, "/P").c_str());
  f.V = std::atoi(Entry(encrypt, "/V").c_str());
  f.R = std::atoi(Entry(encrypt, "/R").c_str());
  const std::string length = Entry(encrypt, "/Length");
  if (!length.empty()) f.Length = std::atoi(length.c_str());
  const std::string cf = Entry(encrypt, "/CF");
  if (!cf.empty()) f.cfm = Entry(Entry(cf, "/StdCF"), "/CFM");
  f.encryptMetadata = Entry(encrypt, "/EncryptMetadata") != "false";
  if (f.O.empty() || f.U.empty()) {
    f.error = "no /O or /U in " + file.string();
    return f;
  }
  if (withStreams) ReadStreams(file, password, trailer, f);
  f.ok = f.error.empty();
  return f;
}

void FillSettings(const EncryptedFile& f, pdf::TgtEncryptionSettings& s) {
  s.SetOwnerPassword(f.O);
  s.SetUserPassword(f.U);
  s.SetPermission(f.P);
  s.SetFileID(f.id);
  s.SetEncryptMetadata(f.encryptMetadata);
  s.SetAlgorithm(f.V == 4 && f.R == 4 && f.cfm == "/AESV2" ? pdf::cryptAES : pdf::cryptRC4);
  if (f.Length == 40)
    s.SetLevel(pdf::elRC4_40Bit);
  else if (f.Length == 128)
    s.SetLevel(s.Algorithm() == pdf::cryptAES ? pdf::elAES_128Bit : pdf::elRC4_128Bit);
  else
    s.SetLevel(pdf::elRC4_128Bit);
  s.SetRevision(f.R);
}

}  // namespace sectest
