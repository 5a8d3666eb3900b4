#pragma once
// A reader whose events are written down as lines, for comparing traces.
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "richtext/import/rtf_reader.h"

namespace richtext::test {

inline char PosLetter(TRVRTFPosition p) { return p == rtf_ts_NewPara ? 'P' : p == rtf_ts_NewLine ? 'L' : 'C'; }

inline std::string Utf8(const std::u16string& s) { return rtl::ToUtf8(s); }

// Text events give "P:abc" (position letter, text converted with the current
// code page, "|cell" while a cell ends); other events their names.
struct Trace {
  TRVRTFReader reader;
  std::vector<std::string> lines;
  std::function<std::string(TRVRTFReader&)> probe;  // appended to text lines

  explicit Trace(bool unicode = true) {
    reader.OnNewText = [this](TRVRTFReader& r, const std::string& t, TRVRTFPosition p) {
      Text(r, r.AnsiToUnicode(t, r.GetCurrentCodePage()), p);
    };
    if (unicode)
      reader.OnNewUnicodeText = [this](TRVRTFReader& r, const std::u16string& t, TRVRTFPosition p) {
        Text(r, t, p);
      };
    reader.OnEndParsing = [this](TRVRTFReader&) { lines.push_back("End"); };
    reader.OnTable = [this](TRVRTFReader&, TRVRTFTableEventKind k, bool&) {
      static const char* names[] = {"TableStart", "TableEnd", "TableForcedEnd", "LastRowEnd", "RowEnd", "CellEnd"};
      lines.push_back(names[k]);
    };
    reader.OnRequiredPageBreak = [this](TRVRTFReader&) { lines.push_back("Page"); };
    reader.OnBookmarkStart = [this](TRVRTFReader&, const std::u16string& n) { lines.push_back("Bmk:" + Utf8(n)); };
  }
  void Text(TRVRTFReader& r, const std::u16string& t, TRVRTFPosition p) {
    std::string line = std::string(1, PosLetter(p)) + ":" + Utf8(t);
    if (r.EndingCell()) line += "|cell";
    if (probe) line += " " + probe(r);
    lines.push_back(line);
  }
  TRVRTFErrorCode Read(const std::string& rtf) {
    rtl::MemoryStream s(rtf);
    return reader.ReadFromStream(s);
  }
  // Only the text lines.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.size() > 1 && l[1] == ':') out.push_back(l);
    return out;
  }
};

}  // namespace richtext::test
