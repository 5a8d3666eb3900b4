// The RTF reader on arbitrary bytes, with every event assigned so that the
// Unicode runs, headers, notes, style sheet, lists, tables and bookmarks are
// all read, and each text run converted as a consumer would. The reader must
// end with a code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/streams.h"
#include "richtext/import/rtf_reader.h"

using namespace richtext;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TRVRTFReader r;
  size_t chars = 0;
  r.OnNewText = [&](TRVRTFReader& rd, const std::string& s, TRVRTFPosition) {
    chars += rd.AnsiToUnicode(s, rd.GetCurrentCodePage()).size();
  };
  r.OnNewUnicodeText = [&](TRVRTFReader& rd, const std::u16string& s, TRVRTFPosition) {
    chars += rd.UnicodeToAnsi(s).size();
  };
  r.OnHeaderFooter = [](TRVRTFReader&, TRVRTFHeaderFooterType, bool, bool& supported) { supported = true; };
  r.OnTable = [](TRVRTFReader& rd, TRVRTFTableEventKind, bool&) { (void)rd.RTFState().RowProps(); };
  r.OnUpdateMarker = [](TRVRTFReader& rd) { (void)rd.GetCurrentWidowOrphanControl(); };
  r.OnRequiredPageBreak = [](TRVRTFReader&) {};
  r.OnBookmarkStart = [&](TRVRTFReader&, const std::u16string& n) { chars += n.size(); };
  r.OnProgress = [](TRVRTFReader&, TRVRTFProgressStage, uint8_t) {};
  r.OnEndParsing = [](TRVRTFReader&) {};
  r.OnStyleSheet = [](TRVRTFReader& rd) {
    for (int i = 0; i < rd.StyleSheet().Count(); ++i) (void)rd.StyleSheet().GetEntry(rd.StyleSheet()[i].Number);
  };
  r.OnNote = [](TRVRTFReader&, TRVRTFNoteEventType, TRVRTFPosition) {};
  rtl::MemoryStream s(std::string(reinterpret_cast<const char*>(data), size));
  TRVRTFErrorCode code = r.ReadFromStream(s);
  // Every list answers for its nine levels once it has one.
  for (int i = 0; i < r.ListTable().Count(); ++i)
    if (r.ListTable()[i].Count() > 0) (void)r.ListTable()[i].Items(TRVRTFList97::kMaxLevels - 1);
  // A hostile input ends with a code; an exception escaping the parser
  // (rtf_ec_Exception) or a state the loop cannot be in is a fault.
  if (code == rtf_ec_Exception || code == rtf_ec_Assertion || code == rtf_ec_BadTable) __builtin_trap();
  return 0;
}
