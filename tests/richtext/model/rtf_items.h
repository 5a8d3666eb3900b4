// Test adapter: appends the runs the RTF reader reports to a document, each
// in text style 0: a new paragraph gets paragraph style 0, a continued one
// -1, a new line a line break, and every tab character a tab item.
#pragma once

#include <string>

#include "platform/rtl/streams.h"
#include "richtext/import/raw_unicode.h"
#include "richtext/import/rtf_reader.h"
#include "richtext/model/rv_data.h"

namespace richtext::test {

inline void AppendRun(TCustomRVData& doc, const std::u16string& text, TRVRTFPosition pos) {
  bool first = true;
  auto start = [&](auto append) {
    const int before = doc.ItemCount();
    append(first && pos == rtf_ts_NewPara ? 0 : (first && pos == rtf_ts_NewLine ? 0 : -1));
    if (first && pos == rtf_ts_NewLine && doc.ItemCount() > before && before > 0)
      doc.GetItem(doc.ItemCount() - 1)->SetBR(true);
    first = false;
  };
  size_t from = 0;
  for (;;) {
    const size_t tab = text.find(u'\t', from);
    const std::u16string piece = text.substr(from, tab == std::u16string::npos ? std::u16string::npos : tab - from);
    if (!piece.empty() || (tab == std::u16string::npos && first))
      start([&](int para) { doc.AddNLWTag(piece, 0, para, {}); });
    if (tab == std::u16string::npos) break;
    start([&](int para) { doc.AddTab(0, para); });
    from = tab + 1;
  }
}

inline TRVRTFErrorCode AppendRtf(TCustomRVData& doc, const std::string& rtf) {
  TRVRTFReader r;
  r.OnNewUnicodeText = [&](TRVRTFReader&, const std::u16string& t, TRVRTFPosition p) { AppendRun(doc, t, p); };
  r.OnNewText = [&](TRVRTFReader& rd, const std::string& t, TRVRTFPosition p) {
    AppendRun(doc, RawItemTextToString(t, false, rd.GetCurrentCodePage()), p);
  };
  rtl::MemoryStream s(rtf);
  return r.ReadFromStream(s);
}

}  // namespace richtext::test
