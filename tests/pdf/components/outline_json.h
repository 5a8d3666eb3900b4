#pragma once
// The bookmarks of `qpdf --json --json-key=outlines`, depth first: level,
// title and page (from 1; 0 when qpdf finds none).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/spawn.h"

namespace componenttest {

struct OutlineEntry {
  int level = 0;
  std::string title;
  int page = 0;
  // qpdf's "N 0 R" of the item; not compared.
  std::string object;
  bool operator==(const OutlineEntry& o) const { return level == o.level && title == o.title && page == o.page; }
};

inline std::ostream& operator<<(std::ostream& os, const OutlineEntry& e) {
  return os << "{" << e.level << ", " << e.title << ", " << e.page << "}";
}

namespace outlinejson {

// Just enough JSON for qpdf's outline report.
struct Reader {
  const std::string& s;
  size_t i = 0;

  void Space() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
  }
  static void PutUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  std::string String() {
    std::string out;
    for (++i; i < s.size() && s[i] != '"'; ++i) {
      if (s[i] != '\\') {
        out += s[i];
        continue;
      }
      const char e = s[++i];
      if (e == 'u') {
        uint32_t c = static_cast<uint32_t>(std::strtoul(s.substr(i + 1, 4).c_str(), nullptr, 16));
        i += 4;
        if (c >= 0xD800 && c < 0xDC00 && s.compare(i + 1, 2, "\\u") == 0) {
          const auto low = static_cast<uint32_t>(std::strtoul(s.substr(i + 3, 4).c_str(), nullptr, 16));
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          i += 6;
        }
        PutUtf8(out, c);
      } else {
        out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
      }
    }
    ++i;
    return out;
  }
  // Skips any value.
  void Skip() {
    Space();
    if (i >= s.size()) return;
    if (s[i] == '"') {
      String();
    } else if (s[i] == '{' || s[i] == '[') {
      const char close = s[i] == '{' ? '}' : ']';
      ++i;
      for (Space(); i < s.size() && s[i] != close; Space()) {
        if (close == '}') {
          String();
          Space();
          ++i;  // ':'
        }
        Skip();
        Space();
        if (i < s.size() && s[i] == ',') ++i;
      }
      ++i;
    } else {
      while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']') ++i;
    }
  }
  // An array of outline objects.
  void Items(int level, std::vector<OutlineEntry>& out) {
    Space();
    if (i >= s.size() || s[i] != '[') return Skip();
    ++i;
    for (Space(); i < s.size() && s[i] != ']'; Space()) {
      Item(level, out);
      Space();
      if (i < s.size() && s[i] == ',') ++i;
    }
    ++i;
  }
  void Item(int level, std::vector<OutlineEntry>& out) {
    Space();
    if (i >= s.size() || s[i] != '{') return Skip();
    ++i;
    OutlineEntry entry{level, "", 0, ""};
    std::vector<OutlineEntry> kids;
    for (Space(); i < s.size() && s[i] != '}'; Space()) {
      const std::string key = String();
      Space();
      ++i;
      Space();
      if (key == "title" && s[i] == '"') {
        entry.title = String();
      } else if (key == "object" && s[i] == '"') {
        entry.object = String();
      } else if (key == "destpageposfrom1" && s[i] != 'n') {
        entry.page = std::atoi(s.c_str() + i);
        Skip();
      } else if (key == "kids") {
        Items(level + 1, kids);
      } else {
        Skip();
      }
      Space();
      if (i < s.size() && s[i] == ',') ++i;
    }
    ++i;
    out.push_back(entry);
    out.insert(out.end(), kids.begin(), kids.end());
  }
};

}  // namespace outlinejson

inline std::vector<OutlineEntry> ParseOutlines(const std::string& json) {
  std::vector<OutlineEntry> out;
  const size_t at = json.find("\"outlines\":");
  if (at == std::string::npos) return out;
  outlinejson::Reader r{json, at + 11};
  r.Items(0, out);
  return out;
}

inline std::vector<OutlineEntry> QpdfOutlines(const std::filesystem::path& pdf) {
  return ParseOutlines(
      testsupport::RunProgram({"qpdf", "--json", "--json-key=outlines", pdf.string()}, 120).out);
}

}  // namespace componenttest
