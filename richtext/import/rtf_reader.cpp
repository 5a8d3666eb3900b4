#include "richtext/import/rtf_reader.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <type_traits>

#include <filesystem>

#include "platform/gdi/metafile_play.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/rtf_scan.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "richtext/import/graphic_handler.h"
#include "richtext/import/rtf_import.h"
#include "richtext/import/rtf_keywords.h"
#include "richtext/import/shared_funcs.h"

namespace richtext {
namespace {

constexpr int kBufferSize = 4096;
constexpr int64_t kProgressThreshold = 20480;
constexpr int kProgressRefills = 500;

enum class Brk { None, Line, Para };

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Half of a value, rounded to the nearest integer with halves to even.
int32_t HalfToEven(int32_t v) {
  int32_t q = v / 2;
  if (v % 2 != 0 && (q & 1)) q += v > 0 ? 1 : -1;
  return q;
}

bool IsHexDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int HexValue(unsigned char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// A byte that is text in every state of the main text but the binary one.
bool IsPlainTextByte(unsigned char c) { return c >= 0x20 && c != '\\' && c != '{' && c != '}'; }

std::u16string_view Trimmed(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

// Byte runs in the OEM (charset 254) and Macintosh (charset 77) fonts reach
// the consumer as Windows-1252 bytes of the same characters. Box drawing has
// no 1252 form and is drawn with ASCII lines instead.
struct HighByteTables {
  std::array<unsigned char, 128> oem{}, mac{};
};

void FillTable(std::array<unsigned char, 128>& t, unsigned codePage) {
  for (int i = 0; i < 128; ++i) {
    std::string b(1, static_cast<char>(128 + i));
    bool usedDefault = false;
    std::string out = rtl::WideToMultiByte(1252, rtl::MultiByteToWide(codePage, b), &usedDefault);
    t[static_cast<size_t>(i)] =
        usedDefault || out.size() != 1 ? '?' : static_cast<unsigned char>(out[0]);
  }
}

const HighByteTables& Tables() {
  static const HighByteTables tables = [] {
    HighByteTables t;
    FillTable(t.oem, rtl::CP_OEMCP);
    FillTable(t.mac, rtl::CP_MACCP);
    for (int b = 0xB4; b <= 0xDA; ++b) t.oem[static_cast<size_t>(b - 128)] = '+';
    auto set = [](std::array<unsigned char, 128>& a, int b, unsigned char v) { a[static_cast<size_t>(b - 128)] = v; };
    set(t.oem, 0xB3, '|');
    set(t.oem, 0xBA, '|');
    set(t.oem, 0xC4, '-');
    set(t.oem, 0xCD, '-');
    set(t.oem, 0xE6, '?');
    set(t.oem, 0xF9, 0xB7);
    set(t.oem, 0xFC, 'n');
    set(t.mac, 0xDA, '/');
    set(t.mac, 0xF5, 'I');
    set(t.mac, 0xFA, 0xB7);
    set(t.mac, 0xFC, '?');
    return t;
  }();
  return tables;
}

// The fixed highlight colours, as 0x00BBGGRR.
TColor HighlightColor(int32_t n) {
  static const TColor rgb[] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
                               0x800000, 0x808000, 0x008000, 0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};
  return n >= 1 && n <= 16 ? rgb[n - 1] : clNone;
}

// Pictures a field names are read only from regular files inside the RTF's
// folder (or below it), links resolved, up to this size: a document must not
// make the reader open devices, pipes or files elsewhere.
constexpr uintmax_t kMaxLinkedPictureBytes = 256u << 20;

bool SafePictureFile(const std::string& name, const std::string& base) {
  if (base.empty() || name.empty()) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::path(base), ec);
  if (ec) return false;
  const fs::path file = fs::weakly_canonical(fs::path(name), ec);
  if (ec) return false;
  const fs::file_status st = fs::status(file, ec);
  if (ec || !fs::is_regular_file(st)) return false;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kMaxLinkedPictureBytes) return false;
  auto r = root.begin();
  auto f = file.begin();
  for (; r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // the trailing separator of the folder
    if (f == file.end() || *r != *f) return false;
  }
  return true;
}

// A device-dependent bitmap's rows (word-aligned, top row first) as a bitmap.
std::unique_ptr<graphics::Bitmap> DdbToBitmap(const TRVRTFPicture& p, const std::string& data) {
  graphics::CheckPictureSize(p.PicW, p.PicH);
  const int64_t bpp = int64_t{p.WBMBitsPixel} * std::max<int32_t>(1, p.WBMPlanes);
  if (p.PicW <= 0 || p.PicH <= 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32))
    throw graphics::InvalidGraphic(u"Invalid bitmap");
  const int64_t rowBytes = p.WBMWidthBytes > 0 ? p.WBMWidthBytes : (p.PicW * bpp + 15) / 16 * 2;
  const int64_t need = (p.PicW * bpp + 7) / 8;
  // The rows must all be there: a short or lying header makes nothing.
  if (rowBytes < need || static_cast<int64_t>(data.size()) < rowBytes * p.PicH)
    throw graphics::InvalidGraphic(u"Invalid bitmap");
  const int64_t dibRow = (p.PicW * bpp + 31) / 32 * 4;
  std::string bmi(40, '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bmi[at + size_t(i)] = static_cast<char>(v >> (8 * i));
  };
  put(0, 40, 4);
  put(4, static_cast<uint32_t>(p.PicW), 4);
  put(8, static_cast<uint32_t>(-p.PicH), 4);  // top row first
  put(12, 1, 2);
  put(14, static_cast<uint32_t>(bpp), 2);
  if (bpp <= 8) {
    const int n = 1 << bpp;
    for (int i = 0; i < n; ++i) {
      const auto g = static_cast<uint8_t>(i * 255 / (n - 1));
      bmi += std::string{char(g), char(g), char(g), '\0'};
    }
  }
  std::string bits(static_cast<size_t>(dibRow * p.PicH), '\0');
  for (int64_t y = 0; y < p.PicH; ++y)
    std::copy_n(data.data() + y * rowBytes, need, bits.data() + y * dibRow);
  return BitmapFromDib(bmi, bits);
}

}  // namespace

struct TRVRTFReader::Impl {
  explicit Impl(TRVRTFReader& reader) : r(reader) {}
  TRVRTFReader& r;

  // Input.
  rtl::Stream* stream = nullptr;
  int64_t size = 0, consumed = 0;
  std::array<unsigned char, kBufferSize> buf{};
  int idx = 0, len = 0;
  unsigned char last = 0;
  bool useLast = false;
  bool callProgress = false;
  int progress = 0, progressCounter = kProgressRefills;

  // Parse state.
  int cGroup = 0;
  int64_t cbBin = 0;
  int hexCount = 0, hexValue = 0;
  bool skipDestIfUnk = false;
  int32_t skipNext = 0;
  std::vector<TRVRTFReaderState> saveList;

  // Runs and positions.
  std::string byteRun;
  std::u16string uniRun;
  TRVRTFPosition position = rtf_ts_NewPara;
  bool forceEmpty = false;
  int tableLevel = 0;
  bool rowJustEnded = false;

  // Collected names and texts, converted when their destination changes.
  std::string collected;
  std::u16string bmkName;
  int32_t defFontNumber = 0;
  int defFontIndex = -1;
  std::array<bool, 7> hfRead{};
  bool shppictInserted = false;
  int listLevels = 0;  // in the whole list table

  // Pictures.
  std::unique_ptr<TRVRTFPicture> pict;
  std::string hexOut;
  bool fieldHasPicture = false;
  std::unique_ptr<graphics::Graphic> fieldInvalidPicture;
  std::unique_ptr<TRVRTFObject> object;
  bool objectInserted = false;

  TRVRTFReaderState& S() { return r.state_; }

  // --- input -------------------------------------------------------------
  bool Refill() {
    if (consumed >= size) return false;
    if (callProgress && --progressCounter <= 0) {
      progressCounter = kProgressRefills;
      int pct = static_cast<int>(consumed * 100 / size);
      if (pct != progress) {
        progress = pct;
        r.OnProgress(r, rvprtfprRunning, static_cast<uint8_t>(pct));
      }
    }
    int64_t want = std::min<int64_t>(kBufferSize, size - consumed);
    int64_t got = stream->Read(buf.data(), want);
    if (got <= 0) {
      size = consumed;  // the stream ended before its size said
      return false;
    }
    consumed += got;
    idx = 0;
    len = static_cast<int>(got);
    return true;
  }
  bool AtEnd() const { return !useLast && idx >= len && consumed >= size; }
  bool Next(unsigned char& c) {
    if (useLast) {
      useLast = false;
      c = last;
      return true;
    }
    if (idx >= len && !Refill()) return false;
    c = last = buf[static_cast<size_t>(idx++)];
    return true;
  }
  void PutBack() { useLast = true; }

  // --- helpers -------------------------------------------------------------
  int DefFontIndex() {
    if (defFontIndex < 0) defFontIndex = r.fonts_.GetFontIndex(defFontNumber, defFontNumber);
    return defFontIndex;
  }
  bool ValidColor(int32_t n) const { return n >= 0 && n < static_cast<int32_t>(r.colors_.size()); }
  bool Pending() const { return !byteRun.empty() || !uniRun.empty(); }

  void UpdateMarker() {
    if (!r.OnUpdateMarker) return;
    TRVRTFParaProperties& pp = S().ParaProps;
    if (pp.HasMarker()) pp.MarkerProps().UpdateFrom(S().CharProps);
    r.OnUpdateMarker(r);
  }

  bool RaiseTable(TRVRTFTableEventKind kind) {
    UpdateMarker();
    bool processed = true;
    if (r.OnTable) r.OnTable(r, kind, processed);
    if (kind == rvf_tbl_TableEnd || kind == rvf_tbl_TableForcedEnd || kind == rvf_tbl_RowEnd) rowJustEnded = true;
    return processed;
  }

  void SyncTable(bool closing) {
    const TRVRTFParaProperties& pp = S().ParaProps;
    int level = pp.InTable ? pp.NestingLevel : 0;
    while (level > tableLevel) {
      RaiseTable(rvf_tbl_TableStart);
      ++tableLevel;
    }
    if (!closing || pp.NoTableEv) return;
    while (level < tableLevel) {
      if (!RaiseTable(rvf_tbl_TableEnd)) break;
      --tableLevel;
    }
  }

  void EndTablesForHeaderFooter() {
    while (tableLevel > 0) {
      bool ok = RaiseTable(rvf_tbl_TableEnd);
      if (!ok || tableLevel == 1) break;
      --tableLevel;
    }
    tableLevel = 0;
  }

  std::string ConvertHighBytes(std::string run) {
    int fi = S().CharProps.FontIndex;
    if (fi < 0 || fi >= r.fonts_.Count()) return run;
    uint8_t charset = r.fonts_[fi].Charset;
    const std::array<unsigned char, 128>* t =
        charset == 254 ? &Tables().oem : charset == 77 ? &Tables().mac : nullptr;
    if (t)
      for (char& c : run)
        if (static_cast<unsigned char>(c) >= 128) c = static_cast<char>((*t)[static_cast<unsigned char>(c) - 128]);
    return run;
  }

  int Flush(Brk brk) {
    if (!Pending() && (position == rtf_ts_ContinuePara || (brk == Brk::None && !forceEmpty))) {
      // Nothing to report; a break still starts the next paragraph or line.
      if (brk != Brk::None) position = brk == Brk::Para ? rtf_ts_NewPara : rtf_ts_NewLine;
      return 0;
    }
    S().ParaProps.Finalize();
    int rc = 0;
    try {
      if (!uniRun.empty()) {
        if (r.OnNewUnicodeText) r.OnNewUnicodeText(r, uniRun, position);
      } else if (r.OnNewText && (!byteRun.empty() || position != rtf_ts_ContinuePara)) {
        r.OnNewText(r, ConvertHighBytes(byteRun), position);
      }
    } catch (...) {
      rc = rtf_ec_Aborted;
    }
    byteRun.clear();
    uniRun.clear();
    rowJustEnded = false;
    position = brk == Brk::Para ? rtf_ts_NewPara : brk == Brk::Line ? rtf_ts_NewLine : rtf_ts_ContinuePara;
    return rc;
  }

  bool HiddenDropped() const { return r.state_.CharProps.Hidden && r.SkipHiddenText; }

  // --- characters ------------------------------------------------------------
  int MainTextByte(unsigned char c) {
    if (HiddenDropped()) return 0;
    if (c == 10 || c == 13) {
      UpdateMarker();
      SyncTable(true);
      int rc = Flush(c == 10 ? Brk::Para : Brk::Line);
      UpdateMarker();
      return rc;
    }
    SyncTable(true);
    if (!uniRun.empty())
      if (int rc = Flush(Brk::None)) return rc;
    if (c == 9 && r.TabAsSeparateChar) {
      if (int rc = Flush(Brk::None)) return rc;
      byteRun = "\t";
      return Flush(Brk::None);
    }
    byteRun.push_back(static_cast<char>(c));
    return 0;
  }

  // Destinations whose plain bytes EnterByte keeps; every other one drops them.
  static bool KeepsBytes(TRTFrds rds) {
    switch (rds) {
      case rdsNorm:
      case rdsFontTable:
      case rdsColorTable:
      case rdsStyleSheetEntry:
      case rdsListName:
      case rdsListLevelNumbers:
      case rdsListLevelText:
      case rdsBmkStart:
      case rdsAuthor:
      case rdsTitle:
      case rdsDocComm:
      case rdsFldInst:
      case rdsPNTextAfter:
      case rdsPNTextBefore: return true;
      default: return false;
    }
  }

  int EnterByte(unsigned char c) {
    TRVRTFReaderState& s = S();
    switch (s.rds) {
      case rdsNorm: return MainTextByte(c);
      case rdsFontTable:
        if (c != ';' && r.fonts_.Count() > 0) collected.push_back(static_cast<char>(c));
        return 0;
      case rdsColorTable:
        if (c == ';') r.colors_.push_back(clWindowText);
        return 0;
      case rdsStyleSheetEntry:
        if (c != ';') collected.push_back(static_cast<char>(c));
        return 0;
      case rdsListName:
        if (r.listTable_.Count() > 0) r.listTable_[r.listTable_.Count() - 1].Name.push_back(static_cast<char>(c));
        return 0;
      case rdsListLevelNumbers:
        if (TRVRTFListLevel97* level = CurrentLevel()) level->Numbers.push_back(static_cast<char>(c));
        return 0;
      case rdsListLevelText:
      case rdsBmkStart:
      case rdsAuthor:
      case rdsTitle:
      case rdsDocComm:
      case rdsFldInst: collected.push_back(static_cast<char>(c)); return 0;
      case rdsPNTextAfter:
      case rdsPNTextBefore: {
        TRVRTFMarkerProperties& m = Mutable(s.PNMarker);
        (s.rds == rdsPNTextAfter ? m.TextAfter : m.TextBefore).push_back(static_cast<char>(c));
        return 0;
      }
      case rdsPict:
        if (pict && !pict->DataEnded) pict->Data.Write(&c, 1);
        return 0;
      case rdsObjData:
        if (object) object->Data.Write(&c, 1);
        return 0;
      default: return 0;
    }
  }

  int EnterWide(char16_t ch) {
    if (HiddenDropped()) return 0;
    SyncTable(true);
    if (!byteRun.empty())
      if (int rc = Flush(Brk::None)) return rc;
    if (ch != 0) uniRun.push_back(ch);
    return 0;
  }

  // The collected bytes of a name or text destination go to their target.
  void FlushCollected() {
    if (collected.empty()) return;
    std::u16string text = r.AnsiToUnicode(collected, r.GetCurrentCodePage());
    collected.clear();
    AppendToTarget(text);
  }
  void AppendToTarget(const std::u16string& text) {
    TRVRTFReaderState& s = S();
    switch (s.rds) {
      case rdsFontTable:
        if (r.fonts_.Count() > 0) r.fonts_[r.fonts_.Count() - 1].Name += text;
        break;
      case rdsBmkStart: bmkName += text; break;
      case rdsAuthor: r.docProps_.Author += text; break;
      case rdsTitle: r.docProps_.Title += text; break;
      case rdsDocComm: r.docProps_.Comments += text; break;
      case rdsFldInst: Mutable(s.FieldCodePtr) += text; break;
      case rdsStyleSheetEntry:
        if (r.styleSheet_.Count() > 0) r.styleSheet_[r.styleSheet_.Count() - 1].Name += text;
        break;
      case rdsListLevelText:
        if (TRVRTFListLevel97* level = CurrentLevel()) level->Text += text;
        break;
      default: break;
    }
  }

  int UnicodeChar(int32_t value) {
    auto ch = static_cast<char16_t>(static_cast<uint32_t>(value) & 0xFFFF);
    TRVRTFReaderState& s = S();
    int32_t skip = s.CharProps.SkipAnsiCount;
    switch (s.rds) {
      case rdsNorm:
        if (!r.OnNewUnicodeText) return 0;  // the fallback characters are read as text
        skipNext = skip;
        return EnterWide(ch);
      case rdsFontTable:
        if (r.fonts_.Count() == 0) return 0;
        [[fallthrough]];
      case rdsStyleSheetEntry:
      case rdsListLevelText:
      case rdsBmkStart:
      case rdsAuthor:
      case rdsTitle:
      case rdsDocComm:
      case rdsFldInst:
        skipNext = skip;
        FlushCollected();
        AppendToTarget(std::u16string(1, ch));
        return 0;
      case rdsPNTextAfter:
      case rdsPNTextBefore:
        // A Symbol-font marker keeps its private-use characters as the font's bytes.
        if (ch >= 0xF000 && ch <= 0xF0FF && MarkerFontIsSymbol()) {
          skipNext = skip;
          return EnterByte(static_cast<unsigned char>(ch & 0xFF));
        }
        [[fallthrough]];
      case rdsListName:
      case rdsListLevelNumbers:
        if (skip < 1) return 0;
        skipNext = skip;
        for (char b : r.UnicodeToAnsi(std::u16string(1, ch))) EnterByte(static_cast<unsigned char>(b));
        return 0;
      default: return 0;
    }
  }

  bool MarkerFontIsSymbol() {
    const TRVRTFReaderState& s = S();
    int fi = s.PNMarker ? s.PNMarker->FontIndex : -1;
    return fi >= 0 && fi < r.fonts_.Count() && rtl::SameText(r.fonts_[fi].Name, u"Symbol");
  }

  // --- groups ------------------------------------------------------------------
  int OpenGroup() {
    if (saveList.size() >= static_cast<size_t>(kMaxDepth)) return rtf_ec_StackOverflow;
    FlushCollected();
    saveList.push_back(S());
    S().ris = risNorm;
    ++cGroup;
    if (S().rds == rdsStyleSheet) {
      // Each group directly inside the style sheet is one style.
      if (r.styleSheet_.Count() >= kMaxTableEntries) {
        S().rds = rdsSkip;
        return 0;
      }
      r.styleSheet_.Add();
      S().rds = rdsStyleSheetEntry;
      collected.clear();
    }
    return 0;
  }

  int CloseGroup() {
    if (saveList.empty()) return rtf_ec_StackUnderflow;
    TRVRTFReaderState& s = S();
    bool outermost = saveList.size() == 1;
    if (outermost) {
      UpdateMarker();
      if (r.OnEndParsing) r.OnEndParsing(r);
    }
    FlushCollected();
    TRVRTFReaderState& restore = saveList.back();
    if (s.rds == rdsFldInst && (restore.rds != rdsFldInst || (restore.FieldCode() != s.FieldCode() &&
                                                              !Trimmed(s.FieldCode()).starts_with(u"HYPERLINK"))))
      InterpretField(s.FieldCode());
    if (s.rds == rdsFldInst && Trimmed(s.FieldCode()).starts_with(u"HYPERLINK")) {
      restore.FieldCodePtr = s.FieldCodePtr;
      restore.FieldInserted = s.FieldInserted;
    }
    if (s.rds == rdsStyleSheetEntry && restore.rds == rdsStyleSheet && r.styleSheet_.Count() > 0) {
      TRVRTFStyleSheetEntry& entry = r.styleSheet_[r.styleSheet_.Count() - 1];
      entry.ParaProps = s.ParaProps;
      entry.CharProps.Assign(s.CharProps);
    }
    bool leavingNote = s.InNote && !restore.InNote;
    if (s.rds == rdsNorm) {
      // A note's last paragraph ends with the note; the text it was called
      // from goes on where it stopped.
      bool asLine = leavingNote || (outermost && r.ProcessFinalPar);
      if (int rc = Flush(asLine ? Brk::Line : Brk::None)) return rc;
      if (leavingNote) position = rtf_ts_ContinuePara;
    }
    if (s.rds != restore.rds)
      if (int rc = EndDestination(s.rds)) return rc;
    if (s.HFType != restore.HFType && s.HFType != rtf_hf_MainText && r.OnHeaderFooter) {
      EndTablesForHeaderFooter();
      bool supported = false;
      r.OnHeaderFooter(r, s.HFType, false, supported);
      position = rtf_ts_NewPara;  // the main text goes on in a paragraph of its own
    }
    if (s.rds == rdsPN && restore.rds != rdsPN && s.PNMarker) restore.ParaProps.MarkerPtr = s.PNMarker;
    // A group inside {\pn} ({\pntxta}, {\pntxtb}) describes the same marker.
    if (restore.rds == rdsPN) restore.PNMarker = s.PNMarker;
    // Header and footer positions and the default numbering levels belong to
    // the section, not to the group: each {\*\pnseclvlN} group adds a level.
    int32_t headerY = s.SectProps.HeaderYTw, footerY = s.SectProps.FooterYTw;
    auto defaultMarkers = std::move(s.SectProps.DefaultMarkersPtr);
    r.state_ = std::move(restore);
    r.state_.SectProps.HeaderYTw = headerY;
    r.state_.SectProps.FooterYTw = footerY;
    r.state_.SectProps.DefaultMarkersPtr = std::move(defaultMarkers);
    saveList.pop_back();
    --cGroup;
    if (leavingNote) EndNote();
    return 0;
  }

  void EndNote() {
    const TRVRTFParaProperties& pp = S().ParaProps;
    int level = pp.InTable ? pp.NestingLevel : 0;
    while (tableLevel > level && RaiseTable(rvf_tbl_TableEnd)) --tableLevel;
    tableLevel = level;
    if (r.OnNote) r.OnNote(r, rtf_ne_End, position);
  }

  void StartNote() {
    TRVRTFReaderState& s = S();
    r.OnNote(r, rtf_ne_Start, position);
    position = rtf_ts_NewPara;
    s.rds = rdsNorm;
    s.FieldCodePtr.reset();
    s.ParaProps.InTable = false;
    s.ParaProps.NestingLevel = 0;
    s.InNote = true;
    tableLevel = 0;
  }

  // --- pictures --------------------------------------------------------------------
  // Hexadecimal picture data, taken straight from the input: blanks and line
  // ends are passed over; a control character ends the run (put back); any
  // other character ends the picture's data.
  void ReadPictureHex(unsigned char c) {
    TRVRTFPicture& p = *pict;
    if (p.DataEnded) return;
    if (hexOut.capacity() < 65536) hexOut.reserve(65536);
    hexOut.clear();
    for (;;) {
      const int v = IsHexDigit(c) ? HexValue(c) : -1;
      if (v >= 0) {
        if (p.HalfByte < 0) {
          p.HalfByte = v;
        } else {
          hexOut.push_back(static_cast<char>(p.HalfByte * 16 + v));
          p.HalfByte = -1;
          if (hexOut.size() == 65536) {
            p.Data.Write(hexOut.data(), static_cast<int64_t>(hexOut.size()));
            hexOut.clear();
          }
        }
      } else if (c != ' ' && c != '\r' && c != '\n' && c != '\t') {
        if (c == '\\' || c == '{' || c == '}') PutBack();
        else p.DataEnded = true;
        break;
      }
      if (!Next(c)) break;
    }
    p.Data.Write(hexOut.data(), static_cast<int64_t>(hexOut.size()));
    hexOut.clear();
  }

  // Hexadecimal object data: unlike picture data, a character that is no
  // digit makes the object invalid.
  int ReadObjectHex(unsigned char c) {
    TRVRTFObject& o = *object;
    hexOut.clear();
    int rc = 0;
    for (;;) {
      const int v = IsHexDigit(c) ? HexValue(c) : -1;
      if (v >= 0) {
        if (o.HalfByte < 0) {
          o.HalfByte = v;
        } else {
          hexOut.push_back(static_cast<char>(o.HalfByte * 16 + v));
          o.HalfByte = -1;
        }
      } else if (c != ' ' && c != '\r' && c != '\n' && c != '\t') {
        if (c == '\\' || c == '{' || c == '}') PutBack();
        else rc = rtf_ec_InvalidPicture;
        break;
      }
      if (!Next(c)) break;
    }
    o.Data.Write(hexOut.data(), static_cast<int64_t>(hexOut.size()));
    hexOut.clear();
    return rc;
  }

  int EndObjectData() {
    if (!object) return 0;
    if (int rc = Flush(Brk::None)) return rc;
    S().ParaProps.Finalize();
    object->Data.Seek(0, rtl::SeekOrigin::Beginning);
    bool inserted = false;
    try {
      r.OnNewObject(r, object.get(), position, inserted);
    } catch (...) {
      return rtf_ec_Aborted;
    }
    objectInserted = inserted;
    if (inserted) position = rtf_ts_ContinuePara;
    return 0;
  }

  std::unique_ptr<graphics::Graphic> MakePictureGraphic(TRVRTFPicture& p) {
    TRVGraphicHandler& h = RVGraphicHandler();
    std::unique_ptr<graphics::Graphic> g;
    switch (p.PicType) {
      case rtf_pict_EMF:
      case rtf_pict_WMF: g = h.CreateGraphicByType(rvgtMetafile); break;
      case rtf_pict_PNG: g = h.CreateGraphicByType(rvgtPNG); break;
      case rtf_pict_JPEG: g = h.CreateGraphicByType(rvgtJPEG); break;
      case rtf_pict_DIB:
      case rtf_pict_DDB: g = h.CreateGraphicByType(rvgtBitmap); break;
      default: return nullptr;
    }
    if (!g) return nullptr;
    if (p.PicType == rtf_pict_WMF) h.SetMetafileEnhanced(*g, false);
    if (p.PicType == rtf_pict_DIB && p.Data.Size() >= 14) {
      char* m = p.Data.Memory();
      const auto size = static_cast<uint32_t>(p.Data.Size());
      const char head[14] = {'B', 'M', char(size), char(size >> 8), char(size >> 16), char(size >> 24)};
      std::copy_n(head, 14, m);  // offset 0: the reader finds the bits after the header
    }
    const std::string& data = p.Data.Bytes();
    if (data.empty() || (p.PicType == rtf_pict_DIB && data.size() <= 14)) return nullptr;
    switch (p.PicType) {
      case rtf_pict_WMF: {
        std::string emf = gdi::SetWinMetaFileBits(data, p.MetafileMapMode, p.PicW, p.PicH);
        if (p.PicW > 0 && p.PicH > 0) {
          const double unit = p.MetafileMapMode == 1 ? r.PixelsPerInch : 2540.0;
          p.SuggestedWidthTw = static_cast<int32_t>(std::lround(p.PicW / unit * 1440));
          p.SuggestedHeightTw = static_cast<int32_t>(std::lround(p.PicH / unit * 1440));
        }
        h.SetMetafileHandle(*g, std::move(emf));
        h.SetMetafileEnhanced(*g, true);
        if (r.ExtractMetafileBitmaps)
          if (std::unique_ptr<graphics::Bitmap> bmp = h.ExtractBitmapFromMetafile(*g)) g = std::move(bmp);
        break;
      }
      case rtf_pict_DDB: g = DdbToBitmap(p, data); break;
      default:
        p.Data.Seek(0, rtl::SeekOrigin::Beginning);
        g->LoadFromStream(p.Data);
        break;
    }
    return g;
  }

  int EndPicture() {
    if (!r.OnNewPicture) return 0;  // no picture is reported: the text runs on
    if (int rc = Flush(Brk::None)) return rc;
    std::unique_ptr<TRVRTFPicture> p = std::move(pict);
    if (fieldHasPicture) return 0;  // the field's own picture stands for it
    if (!p) return rtf_ec_InvalidPicture;
    std::unique_ptr<graphics::Graphic> g;
    try {
      g = MakePictureGraphic(*p);
    } catch (...) {
      // Data that does not decode is shown as the invalid picture; the rest
      // of the document is still read.
      g.reset();
    }
    if (g && g->Empty()) g.reset();
    if (p->PicWGoalTw != 0 && p->PicHGoalTw != 0) {
      p->SuggestedWidthTw = p->PicWGoalTw;
      p->SuggestedHeightTw = p->PicHGoalTw;
    }
    if (g) RVGraphicHandler().AfterImportGraphic(*g);
    S().ParaProps.Finalize();
    SyncTable(true);
    rowJustEnded = false;
    p->Data.Seek(0, rtl::SeekOrigin::Beginning);
    bool inserted = false;
    try {
      r.OnNewPicture(r, p.get(), g, position, std::u16string(), inserted);
    } catch (...) {
      return rtf_ec_Aborted;
    }
    if (p->ShpPict) shppictInserted = inserted;
    if (inserted) position = rtf_ts_ContinuePara;
    if (!inserted) OfferFieldInvalidPicture();
    return 0;
  }

  void OfferFieldInvalidPicture() {
    if (!fieldInvalidPicture || !r.OnNewPicture) return;
    bool inserted = false;
    try {
      r.OnNewPicture(r, nullptr, fieldInvalidPicture, position, std::u16string(), inserted);
    } catch (...) {
    }
    if (inserted) fieldInvalidPicture.reset();
    position = rtf_ts_ContinuePara;
  }

  int EndField() {
    if (fieldInvalidPicture && r.OnNewPicture) {
      SyncTable(true);
      OfferFieldInvalidPicture();
    }
    fieldHasPicture = false;
    fieldInvalidPicture.reset();
    return 0;
  }

  // The file a picture field names, as the rules for such names make it.
  std::u16string LinkedPictureName(std::u16string name) const {
    for (size_t i = name.find(u"\\\\"); i != std::u16string::npos; i = name.find(u"\\\\", i + 1)) name.erase(i, 1);
    const std::u16string base = rtl::FromUtf8(r.BasePath);
    const bool baseEndsSep = !base.empty() && (base.back() == u'\\' || base.back() == u'/');
    if (baseEndsSep && !name.empty() && (name[0] == u'\\' || name[0] == u'/')) name.erase(0, 1);
    if (name.size() >= 5 && rtl::SameText(std::u16string_view(name).substr(0, 5), u"file:")) {
      name.erase(0, 5);
      while (!name.empty() && (name[0] == u'/' || name[0] == u'\\')) name.erase(0, 1);
      name.insert(0, u"/");  // the rest is an absolute path
    } else if (name.find(u':') == std::u16string::npos) {
      name = base + name;
    } else {
      return {};  // a scheme or a drive letter: never opened
    }
    for (char16_t& c : name)
      if (c == u'\\') c = u'/';
    return name;
  }

  std::unique_ptr<graphics::Graphic> LoadLinkedPicture(const std::u16string& name, bool& invalid) {
    std::unique_ptr<graphics::Graphic> g;
    invalid = false;
    const std::string utf8 = rtl::ToUtf8(name);
    if (name.empty() || !SafePictureFile(utf8, r.BasePath)) return nullptr;
    if (r.OnImportPicture) r.OnImportPicture(r, name, g, invalid);
    if (!g) g = RVGraphicHandler().LoadFromFile(utf8);
    return g;
  }

  // Picture fields (INCLUDEPICTURE, IMPORT); the other fields are left to
  // their readers.
  void InterpretField(const std::u16string& code) {
    if (!r.OnNewPicture || fieldHasPicture) return;
    std::u16string instr(Trimmed(code));
    if (!instr.empty() && instr[0] == u'\\') instr.erase(0, 1);
    auto startsWith = [&](std::u16string_view w) {
      return instr.size() >= w.size() && rtl::SameText(std::u16string_view(instr).substr(0, w.size()), w);
    };
    if (!startsWith(u"INCLUDEPICTURE") && !startsWith(u"IMPORT")) return;
    std::unique_ptr<graphics::Graphic> g;
    bool invalid = false;
    std::u16string name;
    try {
      const std::u16string value = GetFieldCommandValue(instr);
      name = LinkedPictureName(value);
      g = LoadLinkedPicture(name, invalid);
      if (!g || invalid) {
        const std::u16string decoded = LinkedPictureName(DecodeURLText(value, false));
        if (decoded != name) {
          bool invalid2 = false;
          if (std::unique_ptr<graphics::Graphic> g2 = LoadLinkedPicture(decoded, invalid2)) {
            g = std::move(g2);
            invalid = invalid2;
            name = decoded;
          }
        }
      }
    } catch (...) {
      return;
    }
    if (!g) return;
    if (invalid) {
      fieldInvalidPicture = std::move(g);
      return;
    }
    SyncTable(true);
    S().ParaProps.Finalize();
    RVGraphicHandler().AfterImportGraphic(*g);
    // A hyperlink around the field is what the picture belongs to.
    std::shared_ptr<const std::u16string> keep = S().FieldCodePtr;
    for (size_t i = saveList.size(); i-- > 0;)
      if (saveList[i].rds != rdsField && saveList[i].rds != rdsFldInst) {
        S().FieldCodePtr = saveList[i].FieldCodePtr;
        break;
      }
    bool inserted = false;
    try {
      r.OnNewPicture(r, nullptr, g, position, name, inserted);
    } catch (...) {
    }
    S().FieldCodePtr = std::move(keep);
    position = rtf_ts_ContinuePara;
    fieldHasPicture = true;
  }

  TRVRTFListLevel97* CurrentLevel() {
    if (r.listTable_.Count() == 0) return nullptr;
    TRVRTFList97& list = r.listTable_[r.listTable_.Count() - 1];
    return list.Count() > 0 ? &list.Items(list.Count() - 1) : nullptr;
  }
  TRVRTFListOverride97* CurrentOverride() {
    return r.loTable_.Count() > 0 ? &r.loTable_[r.loTable_.Count() - 1] : nullptr;
  }

  // A level text or level-number list keeps its count and that many after it.
  template <class Text>
  static void CutToCount(Text& t) {
    if (t.empty()) return;
    size_t keep = 1 + static_cast<size_t>(static_cast<std::make_unsigned_t<typename Text::value_type>>(t[0]));
    if (t.size() > keep) t.resize(keep);
  }

  int EndDestination(TRTFrds rds) {
    switch (rds) {
      case rdsFontTable: RemoveCharsetSuffixes(); return 0;
      case rdsBmkStart:
        if (r.OnBookmarkStart) r.OnBookmarkStart(r, bmkName);
        bmkName.clear();
        return 0;
      case rdsStyleSheet:
        r.styleSheet_.CalculateLinks();
        if (r.OnStyleSheet) r.OnStyleSheet(r);
        return 0;
      case rdsPict: return EndPicture();
      case rdsObjData: return EndObjectData();
      case rdsObject:
        object.reset();
        return 0;
      case rdsField: return EndField();
      case rdsListLevelText:
        if (TRVRTFListLevel97* level = CurrentLevel()) CutToCount(level->Text);
        return 0;
      case rdsListLevelNumbers:
        if (TRVRTFListLevel97* level = CurrentLevel()) CutToCount(level->Numbers);
        return 0;
      default: return 0;
    }
  }

  void RemoveCharsetSuffixes() {
    static const struct {
      uint8_t charset;
      std::u16string_view suffix;
    } suffixes[] = {{161, u" greek"}, {162, u" tur"}, {186, u" baltic"}, {204, u" cyr"}, {238, u" ce"}};
    for (int i = 0; i < r.fonts_.Count(); ++i) {
      TRVRTFFont& f = r.fonts_[i];
      for (const auto& s : suffixes) {
        if (f.Charset != s.charset || f.Name.size() <= s.suffix.size()) continue;
        std::u16string_view tail = std::u16string_view(f.Name).substr(f.Name.size() - s.suffix.size());
        if (rtl::SameText(tail, s.suffix)) f.Name.resize(f.Name.size() - s.suffix.size());
      }
    }
  }

  // --- destinations ------------------------------------------------------------
  int ChangeDestination(int n) {
    TRVRTFReaderState& s = S();
    if (s.rds == rdsSkip) return 0;
    if (s.rds == rdsUpr) {
      if (n != 47) return 0;
      for (size_t i = saveList.size(); i-- > 0;)
        if (saveList[i].rds != rdsUpr) {
          s.rds = saveList[i].rds;
          break;
        }
      return 0;
    }
    FlushCollected();
    switch (n) {
      case 1: s.rds = rdsShpPict; break;
      case 2: s.rds = shppictInserted ? rdsSkip : rdsNorm; break;
      case 3:
        // Without a consumer the picture's data is read and dropped.
        if (r.OnNewPicture) {
          if (pict) return rtf_ec_InvalidPicture;
          pict = std::make_unique<TRVRTFPicture>();
          pict->ShpPict = s.rds == rdsShpPict;
        }
        s.rds = rdsPict;
        break;
      case 5:
        r.fonts_.Clear();
        defFontIndex = -1;
        s.rds = rdsFontTable;
        break;
      case 6:
        r.styleSheet_.Clear();
        s.rds = r.OnStyleSheet ? rdsStyleSheet : rdsSkip;
        break;
      case 7:
        r.colors_.assign(1, clWindowText);
        s.rds = rdsColorTable;
        break;
      case 12:
        SyncTable(true);
        if (int rc = Flush(Brk::None)) return rc;
        bmkName.clear();
        collected.clear();
        s.rds = rdsBmkStart;
        break;
      case 13: s.rds = rdsInfo; break;
      case 14:
      case 15:
      case 16:
        s.rds = s.rds != rdsInfo ? rdsSkip : n == 14 ? rdsAuthor : n == 15 ? rdsTitle : rdsDocComm;
        break;
      case 17:
        SyncTable(true);
        if (int rc = Flush(Brk::None)) return rc;
        s.rds = rdsField;
        break;
      case 18:
        if (s.rds == rdsField) {
          s.rds = rdsFldInst;
          s.FieldCodePtr.reset();
          s.FieldInserted = false;
          fieldHasPicture = false;
          fieldInvalidPicture.reset();
        }
        break;
      case 19:
        s.rds = s.FieldInserted ? rdsSkip : rdsNorm;
        s.FieldInserted = false;
        break;
      case 20: s.rds = rdsNorm; break;
      case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: return HeaderFooter(n);
      case 30:
      case 31: s.rds = s.rds == rdsPN ? (n == 30 ? rdsPNTextAfter : rdsPNTextBefore) : rdsSkip; break;
      case 32:
        s.PNMarker = std::make_shared<TRVRTFMarkerProperties>();
        s.rds = rdsPN;
        break;
      case 29:
        if (!r.OnNote || s.InNote || s.HFType != rtf_hf_MainText) {
          s.rds = rdsSkip;
          break;
        }
        if (int rc = Flush(Brk::None)) return rc;
        StartNote();
        break;
      case 34:
        r.listTable_.Clear();
        listLevels = 0;
        s.rds = rdsListTable;
        break;
      case 35:
        if (s.rds != rdsListTable || r.listTable_.Count() >= kMaxTableEntries) {
          s.rds = rdsSkip;
          break;
        }
        r.listTable_.Add();
        s.rds = rdsList;
        break;
      case 36:
        if (s.rds == rdsList) s.rds = rdsListName;  // elsewhere a list name changes nothing
        break;
      case 37:
        if (s.rds != rdsList || r.listTable_.Count() == 0 || listLevels >= kMaxTableEntries) {
          s.rds = rdsSkip;
          break;
        }
        r.listTable_[r.listTable_.Count() - 1].AddLevel();
        ++listLevels;
        s.rds = rdsListLevel;
        break;
      case 38:
      case 39:
        s.rds = s.rds != rdsListLevel ? rdsSkip : n == 38 ? rdsListLevelText : rdsListLevelNumbers;
        break;
      case 40:
        r.loTable_.Clear();
        s.rds = rdsLOTable;
        break;
      case 41:
        if (s.rds != rdsLOTable) {
          s.rds = rdsSkip;
          break;
        }
        r.loTable_.Add();
        s.rds = rdsLO;
        break;
      case 42:
        if (s.rds != rdsLO || r.loTable_.Count() == 0) {
          s.rds = rdsSkip;
          break;
        }
        r.loTable_[r.loTable_.Count() - 1].AddNew();
        s.rds = rdsLOLevel;
        break;
      case 43:
        // Without a consumer an object is read as its result text.
        if (r.OnNewObject) {
          object = std::make_unique<TRVRTFObject>();
          objectInserted = false;
          s.rds = rdsObject;
        } else {
          s.rds = rdsNorm;
        }
        break;
      case 44: s.rds = s.rds == rdsObject && object ? rdsObjData : rdsSkip; break;
      case 45: s.rds = object && objectInserted ? rdsSkip : rdsNorm; break;
      case 46: s.rds = rdsUpr; break;
      default: s.rds = rdsSkip; break;  // the skipped groups
    }
    return 0;
  }

  int HeaderFooter(int n) {
    static const TRVRTFHeaderFooterType kinds[] = {rtf_hf_Header,  rtf_hf_Footer, rtf_hf_HeaderL, rtf_hf_FooterL,
                                                   rtf_hf_Header,  rtf_hf_Footer, rtf_hf_HeaderF, rtf_hf_FooterF};
    TRVRTFHeaderFooterType kind = kinds[n - 21];
    TRVRTFReaderState& s = S();
    if (!r.OnHeaderFooter || hfRead[kind]) {
      s.rds = rdsSkip;
      return 0;
    }
    hfRead[kind] = true;
    s.HFType = kind;
    bool supported = false;
    r.OnHeaderFooter(r, kind, true, supported);
    if (supported) {
      // Main text still pending is not the header's.
      if (int rc = Flush(Brk::None)) return rc;
      s.rds = rdsNorm;
      position = rtf_ts_NewPara;
    } else {
      s.rds = rdsSkip;
    }
    return 0;
  }

  // --- properties ----------------------------------------------------------------
  TRVRTFBorderSide* CurrentBorderSide() {
    TRVRTFReaderState& s = S();
    switch (s.CurrentBorderType) {
      case rtf_bt_Para: return &s.ParaProps.Border().Side(s.ParaProps.CurBorderSide);
      case rtf_bt_Row: {
        TRVRTFRowProperties& row = s.MutableRowProps();
        return &row.Border.Side(row.CurBorderSide);
      }
      case rtf_bt_Cell: {
        TRVRTFCellProperties& cell = s.MutableRowProps().LastCell();
        return &cell.Border.Side(cell.CurBorderSide);
      }
      default: return nullptr;
    }
  }

  TRVRTFTab& CurrentTab() {
    TRVRTFTabList& tabs = S().ParaProps.Tabs();
    if (tabs.empty()) tabs.emplace_back();
    return tabs.back();
  }

  void SetStyleBit(unsigned& set, unsigned bit, bool on) { set = on ? (set | bit) : (set & ~bit); }

  void WidthKeyword(bool& invert, int32_t& width, int32_t unit) {
    if (unit == 2) {
      if (!invert) {
        invert = true;
        width = -width;
      }
    } else if (unit != 3) {
      width = 0;
    }
  }

  int ApplyProperty(int n, int32_t v) {
    TRVRTFReaderState& s = S();
    if (s.rds == rdsStyleSheetEntry && StyleEntryProperty(n, v)) return 0;
    switch (s.rds) {
      case rdsPict:
        if (pict && n >= 93 && n <= 104) PictureProperty(*pict, n, v);
        return 0;
      case rdsObject:
        if (object && n == 105) object->ObjType = static_cast<TRVRTFObjectType>(v);
        if (object && n == 106) object->WidthTw = v;
        if (object && n == 107) object->HeightTw = v;
        return 0;
      case rdsSkip:
      case rdsUpr:
      case rdsObjData: return 0;
      case rdsPNSecLvl: {
        if (n < 108 || n > 121) return 0;
        if (s.PNSecLevel < 1 || s.PNSecLevel > 11) return rtf_ec_Exception;
        return NumberingProperty(s.SectProps.DefaultMarkers()[static_cast<size_t>(s.PNSecLevel - 1)], n, v);
      }
      case rdsColorTable:
        if (n >= 78 && n <= 80 && !r.colors_.empty()) {
          TColor& c = r.colors_.back();
          if (c == clWindowText) c = 0;
          c |= static_cast<TColor>(v & 0xFF) << ((n - 78) * 8);
        }
        return 0;
      case rdsPN:
        if (n < 108 || n > 121) return n == 67 ? UnicodeChar(v) : 0;
        return NumberingProperty(Mutable(s.PNMarker), n, v);
      case rdsList:
        if (r.listTable_.Count() == 0) return 0;
        if (n == 123) r.listTable_.SetId(r.listTable_.Count() - 1, v);
        if (n == 125) r.listTable_[r.listTable_.Count() - 1].Simple = v != 0;
        return 0;
      case rdsListLevel:
        if (TRVRTFListLevel97* level = CurrentLevel()) LevelProperty(*level, n, v);
        return 0;
      case rdsLO:
        if (TRVRTFListOverride97* o = CurrentOverride()) {
          if (n == 123) o->ListIndex = r.listTable_.FindList(v);
          if (n == 136) o->OverrideCount = v;
          if (n == 137) r.loTable_.SetNumber(r.loTable_.Count() - 1, v);
        }
        return 0;
      case rdsLOLevel:
        if (TRVRTFListOverride97* o = CurrentOverride(); o && o->GetLastLevel()) {
          if (n == 127) o->GetLastLevel()->Start = v;
          if (n == 138) o->GetLastLevel()->UseStart = v != 0;
        }
        return 0;
      default: break;
    }
    if (n == 67) return UnicodeChar(v);
    if (n >= 108 && n <= 121) return 0;  // numbering outside a {\pn} group
    return GeneralProperty(n, v);
  }

  void PictureProperty(TRVRTFPicture& p, int n, int32_t v) {
    switch (n) {
      case 93: p.PicW = v; break;
      case 94: p.PicH = v; break;
      case 95: p.PicScaleX = v; break;
      case 96: p.PicScaleY = v; break;
      case 97: p.PicWGoalTw = v; break;
      case 98: p.PicHGoalTw = v; break;
      case 99: p.WBMWidthBytes = v; break;
      case 100: p.WBMBitsPixel = v; break;
      case 101: p.WBMPlanes = v; break;
      case 102:
        p.PicType = static_cast<TRVRTFPictureType>(v);
        if (p.PicType == rtf_pict_DIB) p.Data.Seek(14, rtl::SeekOrigin::Beginning);  // room for a file header
        break;
      case 103:
        p.PicType = rtf_pict_WMF;
        p.MetafileMapMode = v >= 2 && v <= 8 ? v : 1;
        break;
      case 104: p.MetafileWithBitmap = true; break;
    }
  }

  // The keywords that describe a style rather than format it.
  bool StyleEntryProperty(int n, int32_t v) {
    if (n < 83 || n > 92) return false;
    int last = r.styleSheet_.Count() - 1;
    if (last < 0) return true;
    TRVRTFStyleSheetEntry& e = r.styleSheet_[last];
    switch (n) {
      case 83: case 84: case 85: case 86: {
        static const TRVRTFStyleSheetType types[] = {rtf_sst_Par, rtf_sst_Char, rtf_sst_Table, rtf_sst_Sect};
        r.styleSheet_.SetNumber(last, v);
        e.StyleType = types[n - 83];
        collected.clear();
        break;
      }
      case 87: e.BasedOnNumber = v; break;
      case 88: e.LinkNumber = v; break;
      case 89: e.NextNumber = v; break;
      case 90: e.Additive = true; break;
      case 91: e.Hidden = true; break;
      case 92: e.QuickAccess = true; break;
    }
    return true;
  }

  void LevelProperty(TRVRTFListLevel97& l, int n, int32_t v) {
    switch (n) {
      case 127: l.Start = v; break;
      case 128:
        l.ListType = v == 1    ? rtf_pn_UpperRoman
                     : v == 2  ? rtf_pn_LowerRoman
                     : v == 3  ? rtf_pn_UpperLetter
                     : v == 4  ? rtf_pn_LowerLetter
                     : v == 23 ? rtf_pn_Bullet
                               : rtf_pn_Decimal;
        break;
      case 129:
        if (v >= 0 && v <= 2) l.Alignment = v == 0 ? rtf_al_Left : v == 1 ? rtf_al_Center : rtf_al_Right;
        break;
      case 130: l.OldStyle = v != 0; break;
      case 131: l.IndentTw = v; break;
      case 132: l.SpaceTw = v; break;
      case 133:
        if (v >= rtf_lf_Tab && v <= rtf_lf_None) l.Follow = static_cast<TRVRTFLevelFollow97>(v);
        break;
      case 134: l.Legal = v != 0; break;
      case 135: l.NoRestart = v != 0; break;
      case 22: l.LeftIndentTw = v; break;
      case 24: l.FirstIndentTw = v; break;
      case 74: l.TabPosTw = v; break;
      case 13:
        l.FontSize = HalfToEven(v);
        l.FontSizeDefined = true;
        break;
      case 14: if (ValidColor(v)) l.Color = r.colors_[static_cast<size_t>(v)]; break;
      case 51: l.FontIndex = r.fonts_.GetFontIndex(v, defFontNumber); break;
      case 52: if (l.FontIndex == -1) l.FontIndex = r.fonts_.GetFontIndex(v, defFontNumber); break;
      case 0: SetStyleBit(l.FontStyle, fsBold, v != 0); break;
      case 1: SetStyleBit(l.FontStyle, fsItalic, v != 0); break;
      case 2: SetStyleBit(l.FontStyle, fsStrikeOut, v != 0); break;
      case 3: SetStyleBit(l.FontStyle, fsUnderline, v != 0); break;
      default: break;
    }
  }

  int NumberingProperty(TRVRTFMarkerProperties& m, int n, int32_t v) {
    switch (n) {
      case 108:
        if (const TRVRTFSectionProperties& sect = S().SectProps; sect.HasDefaultMarkers()) {
          if (v < 1 || v > 11) return rtf_ec_Exception;
          m.AssignFromDefaults((*sect.DefaultMarkersPtr)[static_cast<size_t>(v - 1)]);
        }
        m.Level = v;
        break;
      case 109: m.Hanging = true; break;
      case 110: m.ListType = static_cast<TRVRTFParaListType>(v); break;
      case 111: SetStyleBit(m.FontStyle, fsBold, v != 0); break;
      case 112: SetStyleBit(m.FontStyle, fsItalic, v != 0); break;
      case 113: SetStyleBit(m.FontStyle, fsUnderline, v != 0); break;
      case 114: SetStyleBit(m.FontStyle, fsStrikeOut, v != 0); break;
      case 115:
        if (ValidColor(v)) m.Color = r.colors_[static_cast<size_t>(v)];
        m.FixedProperties |= rtfmp_Color;
        break;
      case 116:
        m.FontIndex = r.fonts_.GetFontIndex(v, defFontNumber);
        m.FixedProperties |= rtfmp_FontIndex;
        break;
      case 117:
        m.FontSize = HalfToEven(v);
        m.FixedProperties |= rtfmp_Size;
        break;
      case 118: m.IndentTw = v; break;
      case 119: m.SpaceTw = v; break;
      case 120: m.Alignment = static_cast<TRVRTFAlignment>(v); break;
      case 121: m.Start = v; break;
    }
    return 0;
  }

  int GeneralProperty(int n, int32_t v) {
    TRVRTFReaderState& s = S();
    TRVRTFCharProperties& cp = s.CharProps;
    TRVRTFParaProperties& pp = s.ParaProps;
    TRVRTFDocProperties& doc = r.docProps_;
    switch (n) {
      case 122:
        s.rds = rdsPNSecLvl;
        s.PNSecLevel = v;
        break;
      case 0: SetStyleBit(cp.Style, fsBold, v != 0); break;
      case 1: SetStyleBit(cp.Style, fsItalic, v != 0); break;
      case 2: SetStyleBit(cp.Style, fsStrikeOut, v != 0); break;
      case 3:
        SetStyleBit(cp.Style, fsUnderline, v != 0);
        cp.UnderlineType = 0;
        break;
      case 4:
        SetStyleBit(cp.Style, fsUnderline, v != 0);
        if (v > 0 && v <= 12) cp.UnderlineType = v;
        break;
      case 5: if (ValidColor(v)) cp.UnderlineColor = r.colors_[static_cast<size_t>(v)]; break;
      case 6: cp.BiDiMode = static_cast<TRVRTFBiDiMode>(v); break;
      case 7: cp.CharScaleX = v; break;
      case 8: cp.CharSpacingTw = v; break;
      case 9: cp.SScriptType = static_cast<TRVRTFSScriptType>(v); break;
      case 10: cp.VShiftPt = v; break;
      case 11: cp.VShiftPt = -v; break;
      case 12: SetStyleBit(cp.StyleEx, rtf_fs_AllCaps, v != 0); break;
      case 13: cp.SizeDouble = v; break;
      case 14: if (ValidColor(v)) cp.Color = r.colors_[static_cast<size_t>(v)]; break;
      case 15:
        if (cp.Highlight < 0 && ValidColor(v)) cp.BackColor = r.colors_[static_cast<size_t>(v)];
        if (cp.BackColor == clWindowText) cp.BackColor = clNone;
        break;
      case 16:
        cp.Highlight = v;
        if (r.ConvertHighlight == rtf_hl_FixedColors) cp.BackColor = HighlightColor(v);
        else if (r.ConvertHighlight == rtf_hl_ColorTable && ValidColor(v)) {
          cp.BackColor = r.colors_[static_cast<size_t>(v)];
          if (cp.BackColor == clWindowText) cp.BackColor = clNone;
        }
        break;
      case 17: cp.Language = v; break;
      case 18: s.DefLanguage = v; break;
      case 19:
        pp.LineSpacing = v;
        pp.LineSpacingMulti = false;
        break;
      case 20: pp.LineSpacingMulti = v != 0; break;
      case 21: pp.PageBreakBefore = true; break;
      case 22: pp.LeftIndentTw = v; break;
      case 23: pp.RightIndentTw = v; break;
      case 24: pp.FirstIndentTw = v; break;
      case 25: s.SectProps.ColumnCount = v; break;
      case 26: s.SectProps.PageNumberXTw = v; break;
      case 27: s.SectProps.PageNumberYTw = v; break;
      case 28: s.SectProps.HeaderYTw = v; break;
      case 29: s.SectProps.FooterYTw = v; break;
      case 30: r.widowOrphan_ = true; break;
      case 31: s.SectProps.HasTitlePage = true; break;
      case 32: doc.PaperWidthTw = v; break;
      case 33: doc.PaperHeightTw = v; break;
      case 34: doc.LeftMarginTw = v; break;
      case 35: doc.RightMarginTw = v; break;
      case 36: doc.TopMarginTw = v; break;
      case 37: doc.BottomMarginTw = v; break;
      case 38: doc.PageNumberStart = v; break;
      case 39: s.SectProps.SectionBreakType = static_cast<TRVRTFSectionBreakType>(v); break;
      case 40: s.SectProps.PageNumberFormat = static_cast<TRVRTFPageNumberFormat>(v); break;
      case 41: doc.FacingPages = v != 0; break;
      case 42: doc.MirrorMargins = v != 0; break;
      case 43: doc.Landscape = v != 0; break;
      case 44: doc.ViewScale = v; break;
      case 45: doc.ZoomKind = v >= 0 && v <= 2 ? static_cast<TRVRTFZoomKind>(v) : rtf_zk_None; break;
      case 46: pp.Alignment = static_cast<TRVRTFAlignment>(v); break;
      case 47: pp.BiDiMode = static_cast<TRVRTFBiDiMode>(v); break;
      case 48: pp.Reset(); break;
      case 49: {
        int32_t skip = cp.SkipAnsiCount;
        cp.Reset(s.DefLanguage, DefFontIndex());
        cp.SkipAnsiCount = skip;
        break;
      }
      case 50: s.SectProps = TRVRTFSectionProperties{}; break;
      case 51:
        if (s.rds == rdsFontTable) {
          FlushCollected();
          if (r.fonts_.Count() >= kMaxTableEntries) {
            s.rds = rdsSkip;
            break;
          }
          r.fonts_.Add(v);
          defFontIndex = -1;
        } else if (s.rds == rdsNorm || s.rds == rdsStyleSheetEntry || s.rds == rdsBmkStart || s.rds == rdsFldInst ||
                   s.rds == rdsListLevelText) {
          cp.FontIndex = r.fonts_.GetFontIndex(v, defFontNumber);
        }
        break;
      case 53:
        if (s.rds == rdsNorm) {
          defFontNumber = v;
          defFontIndex = -1;
        }
        break;
      case 54: pp.SpaceBeforeTw = v; break;
      case 55: pp.SpaceAfterTw = v; break;
      case 56: s.CurrentBorderType = rtf_bt_Char; break;
      case 57:
        if (TRVRTFBorderSide* side = CurrentBorderSide(); side && side->BorderType == 0) {
          side->BorderType = v;
          if (v != 0 && side->WidthTw == 0) side->WidthTw = 10;
        }
        break;
      case 58:
        s.CurrentBorderType = rtf_bt_Para;
        pp.CurBorderSide = static_cast<TRVRTFSide>(v);
        break;
      case 59: if (TRVRTFBorderSide* side = CurrentBorderSide()) side->WidthTw = v; break;
      case 60:
        if (TRVRTFBorderSide* side = CurrentBorderSide(); side && ValidColor(v))
          side->Color = r.colors_[static_cast<size_t>(v)];
        break;
      case 61: pp.Border().Side(pp.CurBorderSide).SpaceTw = v; break;
      case 62:
        if (ValidColor(v)) pp.Color = r.colors_[static_cast<size_t>(v)];
        if (pp.Color == clWindowText) pp.Color = clNone;
        break;
      case 63: if (ValidColor(v)) pp.ForeColor = r.colors_[static_cast<size_t>(v)]; break;
      case 64: pp.Shading = v; break;
      case 65: pp.OutlineLevel = Clamp32(int64_t{v} + 1); break;
      case 66: r.codePage_ = static_cast<unsigned>(v); break;
      case 68: cp.SkipAnsiCount = v; break;
      case 69:
        if (r.OnRequiredPageBreak) {
          SyncTable(true);
          if (int rc = Flush(Brk::None)) return rc;
          r.OnRequiredPageBreak(r);
        }
        break;
      case 70: return Hidden(v != 0);
      case 71: pp.KeepLinesTogether = v != 0; break;
      case 72: pp.KeepWithNext = v != 0; break;
      case 73: pp.WidowOrphanControl = static_cast<TRVRTFParaWidowOrphanControl>(v); break;
      case 74:
        CurrentTab().PositionTW = v;
        pp.Tabs().emplace_back();
        break;
      case 75: CurrentTab().Align = static_cast<TRVRTFTabAlign>(v); break;
      case 76: CurrentTab().Leader = static_cast<TRVRTFTabLeader>(v); break;
      case 77: CurrentTab().IsListTab = true; break;
      case 81:
        if (s.rds == rdsFontTable && r.fonts_.Count() > 0)
          r.fonts_[r.fonts_.Count() - 1].Family = static_cast<uint8_t>(v);
        break;
      case 82:
        if (s.rds == rdsFontTable && r.fonts_.Count() > 0)
          r.fonts_[r.fonts_.Count() - 1].Charset = v >= 256 ? 77 : static_cast<uint8_t>(v);
        break;
      case 194:
        if (s.rds == rdsFontTable && r.fonts_.Count() > 0 && v > 0)
          r.fonts_[r.fonts_.Count() - 1].CodePage = static_cast<unsigned>(v);
        break;
      case 83: pp.StyleSheetIndex = r.styleSheet_.GetParaEntry(v); break;
      case 84: cp.StyleSheetIndex = r.styleSheet_.GetCharEntry(v); break;
      case 137: pp.ListOverrideIndex = r.loTable_.FindListOverride(v); break;
      case 140:
        if (s.InNote && r.OnNote) r.OnNote(r, rtf_ne_EndNote, position);
        break;
      case 141:
        if (r.OnNote) {
          if (int rc = Flush(Brk::None)) return rc;
          pp.Finalize();
          r.OnNote(r, rtf_ne_Character, position);
          position = rtf_ts_ContinuePara;
        }
        break;
      case 139: pp.ListLevel = v; break;
      case 142: doc.FootnotePageRestart = v != 0; break;
      case 143: return RowEnd();
      case 144: return CellEnd();
      case 145:
        pp.InTable = true;
        if (pp.NestingLevel == 0) pp.NestingLevel = 1;
        break;
      case 146:
        pp.NestingLevel = v;
        if (v > 0) pp.InTable = true;
        break;
      case 186: pp.NoTableEv = true; break;
      default:
        if (n >= 147 && n <= 193) RowProperty(n, v);
        break;
    }
    return 0;
  }

  void RowProperty(int n, int32_t v) {
    TRVRTFReaderState& s = S();
    if (n == 148) {
      s.RowPropsPtr = std::make_shared<TRVRTFRowProperties>();
      return;
    }
    if (n == 183 || n == 185) {
      s.CurrentBorderType = n == 183 ? rtf_bt_Row : rtf_bt_Cell;
      TRVRTFRowProperties& row = s.MutableRowProps();
      if (n == 183) row.CurBorderSide = static_cast<TRVRTFSide>(v);
      else row.LastCell().CurBorderSide = static_cast<TRVRTFSide>(v);
      return;
    }
    if (n == 184) {
      s.CurrentBorderType = rtf_bt_Other;
      return;
    }
    TRVRTFRowProperties& row = s.MutableRowProps();
    auto scaled = [](int32_t x) { return x >= 1 ? Clamp32(int64_t{x} * 15) : x; };
    switch (n) {
      case 147: row.LastRow = true; break;
      case 149:
        row.Alignment = static_cast<TRVRTFAlignment>(v);
        row.AlignmentDefined = true;
        break;
      case 150: row.GapHTw = v; break;
      case 151: row.LeftTw = v; break;
      case 152: row.HeightTw = v < 0 ? -v : v; break;
      case 153: row.Heading = true; break;
      case 154: row.PaddingTw[rtf_side_Left] = v; break;
      case 155: row.PaddingTw[rtf_side_Right] = v; break;
      case 156: row.PaddingTw[rtf_side_Top] = v; break;
      case 157: row.PaddingTw[rtf_side_Bottom] = v; break;
      case 158: row.UsePadding[rtf_side_Left] = v == 3; break;
      case 159: row.UsePadding[rtf_side_Right] = v == 3; break;
      case 160: row.UsePadding[rtf_side_Top] = v == 3; break;
      case 161: row.UsePadding[rtf_side_Bottom] = v == 3; break;
      case 162: row.SpacingTw[rtf_side_Left] = v; break;
      case 163: row.SpacingTw[rtf_side_Right] = v; break;
      case 164: row.SpacingTw[rtf_side_Top] = v; break;
      case 165: row.SpacingTw[rtf_side_Bottom] = v; break;
      case 166: row.UseSpacing[rtf_side_Left] = v == 3; break;
      case 167: row.UseSpacing[rtf_side_Right] = v == 3; break;
      case 168: row.UseSpacing[rtf_side_Top] = v == 3; break;
      case 169: row.UseSpacing[rtf_side_Bottom] = v == 3; break;
      case 170: row.BestWidth = row.InvertWidth ? -v : v; break;
      case 171: WidthKeyword(row.InvertWidth, row.BestWidth, v); break;
      case 172: row.KeepTogether = true; break;
      case 190:
        row.BestWidth = scaled(v);
        row.DuvoZareSpecial = true;
        break;
      case 193:
        row.BestWidth = v;
        row.DuvoZareSpecial = true;
        break;
      default: CellProperty(row, n, v); break;
    }
  }

  void CellProperty(TRVRTFRowProperties& row, int n, int32_t v) {
    if (n == 182) {
      if (row.CellProps.size() > static_cast<size_t>(kMaxRowCells)) return;
      row.LastCell().RightBoundaryTw = v;
      row.CellProps.push_back(std::make_shared<TRVRTFCellProperties>());
      row.AssumedLastCell = true;
      row.NewCellProps = true;
      return;
    }
    TRVRTFCellProperties& cell = row.LastCell();
    switch (n) {
      case 173: if (cell.VMerge != rtf_cm_First) cell.VMerge = static_cast<TRVRTFCellMerge>(v); break;
      case 174: if (cell.HMerge != rtf_cm_First) cell.HMerge = static_cast<TRVRTFCellMerge>(v); break;
      case 175: cell.TextFlow = static_cast<TRVRTFCellTextFlow>(v); break;
      case 176: cell.BestWidth = cell.InvertWidth ? -v : v; break;
      case 177: WidthKeyword(cell.InvertWidth, cell.BestWidth, v); break;
      case 178:
        if (ValidColor(v)) cell.Color = r.colors_[static_cast<size_t>(v)];
        if (cell.Color == clWindowText) cell.Color = clNone;
        break;
      case 179: if (ValidColor(v)) cell.ForeColor = r.colors_[static_cast<size_t>(v)]; break;
      case 180: cell.Shading = v; break;
      case 181: cell.VAlign = static_cast<TRVRTFVAlign>(v); break;
      case 188:
        cell.BestWidth = v >= 1 ? Clamp32(int64_t{v} * 15) : v;
        row.DuvoZareSpecial = true;
        break;
      case 189:
        cell.BestHeightTw = Clamp32(int64_t{v} * 15);
        row.DuvoZareSpecial = true;
        break;
      case 191:
        cell.BestWidth = v;
        row.DuvoZareSpecial = true;
        break;
      case 192:
        cell.BestHeightTw = v;
        row.DuvoZareSpecial = true;
        break;
      default: break;
    }
  }

  int Hidden(bool on) {
    TRVRTFReaderState& s = S();
    if (on != s.CharProps.Hidden && s.rds != rdsStyleSheetEntry) {
      forceEmpty = on;
      if (on && !Pending()) s.CharProps.Hidden = true;
      int rc = rowJustEnded ? 0 : Flush(Brk::None);
      forceEmpty = false;
      if (rc) return rc;
    }
    s.CharProps.Hidden = on;
    return 0;
  }

  int RowEnd() {
    TRVRTFReaderState& s = S();
    s.MutableRowProps().Complete();
    SyncTable(true);
    byteRun.clear();
    uniRun.clear();
    RaiseTable(rvf_tbl_RowEnd);
    return 0;
  }

  int CellEnd() {
    SyncTable(true);
    r.endingCell_ = true;
    int rc = Flush(Brk::Line);
    r.endingCell_ = false;
    if (rc) return rc;
    position = rtf_ts_NewPara;
    RaiseTable(rvf_tbl_CellEnd);
    return 0;
  }

  // --- control words ---------------------------------------------------------------
  int ControlWord() {
    if (AtEnd()) return rtf_ec_EndOfFile;
    unsigned char c = 0;
    Next(c);
    if (!rtl::IsRtfLetter(c)) {
      char sym = static_cast<char>(c);
      return Dispatch(std::string_view(&sym, 1), 0, false);
    }
    rtl::RtfControlWord word;
    rtl::ScanRtfControlWord(*this, c, word);
    return Dispatch(std::string_view(word.name, static_cast<size_t>(word.length)), word.value, word.hasParam);
  }

  int Dispatch(std::string_view keyword, int32_t param, bool hasParam) {
    if (r.OnTranslateKeyword) {
      std::string text;
      bool doDefault = true;
      r.OnTranslateKeyword(r, std::string(keyword), param, hasParam, text, doDefault);
      for (char c : text)
        if (int rc = EnterByte(static_cast<unsigned char>(c))) return rc;
      if (!doDefault) return 0;
    }
    const TRVRTFsymbol* sym = FindKeyword(keyword);
    TRVRTFReaderState& s = S();
    if (!sym) {
      if (skipDestIfUnk) s.rds = rdsSkip;
      skipDestIfUnk = false;
      return 0;
    }
    skipDestIfUnk = false;
    switch (sym->Kwd) {
      case rtf_kwd_Char:
        if (skipNext > 0) {
          --skipNext;
          return 0;
        }
        return EnterByte(static_cast<unsigned char>(sym->Idx));
      case rtf_kwd_WideChar:
        if (skipNext > 0) {
          --skipNext;
          return 0;
        }
        if (s.rds == rdsNorm && r.OnNewUnicodeText) return EnterWide(static_cast<char16_t>(sym->DefValue));
        return sym->Idx != 0 ? EnterByte(static_cast<unsigned char>(sym->Idx)) : 0;
      case rtf_kwd_Dest: return ChangeDestination(sym->Idx);
      case rtf_kwd_Prop: {
        int32_t value = sym->UseDef || !hasParam ? sym->DefValue : param;
        if (s.rds == rdsNorm && (sym->AffectTo == rtf_af_CharProp || sym->AffectTo == rtf_af_BothProp))
          if (int rc = Flush(Brk::None)) return rc;
        return ApplyProperty(sym->Idx, value);
      }
      case rtf_kwd_Spec:
        if ((s.rds == rdsSkip || s.rds == rdsUpr) && sym->Idx != 0) return 0;
        if (sym->Idx == 0) {
          if (param > 0) {
            s.ris = risBin;
            cbBin = param;
          }
        } else if (sym->Idx == 1) {
          s.ris = risHex;
          hexCount = 0;
          hexValue = 0;
        } else {
          skipDestIfUnk = true;
        }
        return 0;
    }
    return rtf_ec_BadTable;
  }

  // --- the loop -----------------------------------------------------------------------
  int Finish() {
    UpdateMarker();
    for (int i = tableLevel; i > 0; --i) RaiseTable(rvf_tbl_TableForcedEnd);
    if (!r.colors_.empty()) r.colors_.pop_back();  // opened by the table's final ";"
    // A missing "}" still reports the text read up to the end.
    int rc = Pending() ? Flush(Brk::None) : 0;
    return cGroup > 0 ? rtf_ec_UnmatchedBrace : rc;
  }

  int Parse() {
    for (;;) {
      unsigned char c = 0;
      if (!Next(c)) return Finish();
      TRVRTFReaderState& s = S();
      if (s.ris == risBin) {
        int rc = EnterByte(c);
        if (--cbBin <= 0) s.ris = risNorm;
        if (rc) return rc;
        continue;
      }
      switch (c) {
        case '\r':
        case '\n': continue;
        case '\\':
          if (int rc = ControlWord()) return rc;
          continue;
        case '{':
          skipNext = 0;
          if (int rc = OpenGroup()) return rc;
          continue;
        case '}':
          skipNext = 0;
          if (int rc = CloseGroup()) return rc;
          if (cGroup == 0) return Finish();
          continue;
        default: break;
      }
      if (s.ris == risNorm) {
        if (s.rds == rdsPict && pict) {
          ReadPictureHex(c);
          continue;
        }
        if (s.rds == rdsObjData && object) {
          if (int rc = ReadObjectHex(c)) return rc;
          continue;
        }
        if (skipNext > 0) {
          --skipNext;
          continue;
        }
        if (s.rds == rdsNorm && !HiddenDropped() && c >= 0x20 && uniRun.empty() && Pending() &&
            tableLevel == (s.ParaProps.InTable ? s.ParaProps.NestingLevel : 0) &&
            !(c == 9 && r.TabAsSeparateChar)) {
          // The common case: more of a pending run, taken from the buffer at once.
          byteRun.push_back(static_cast<char>(c));
          int end = idx;
          while (end < len && IsPlainTextByte(buf[static_cast<size_t>(end)])) ++end;
          byteRun.append(reinterpret_cast<const char*>(buf.data()) + idx, static_cast<size_t>(end - idx));
          idx = end;
          continue;
        }
        if (!KeepsBytes(s.rds)) {
          // Picture data and skipped groups: their bytes up to the next
          // control character are dropped at once, not one by one.
          while (idx < len && buf[static_cast<size_t>(idx)] != '\\' && buf[static_cast<size_t>(idx)] != '{' &&
                 buf[static_cast<size_t>(idx)] != '}')
            ++idx;
          continue;
        }
        if (int rc = EnterByte(c)) return rc;
      } else if (s.ris == risHex) {
        if (!IsHexDigit(c)) return rtf_ec_InvalidHex;
        hexValue = hexValue * 16 + HexValue(c);
        if (++hexCount == 2) {
          s.ris = risNorm;
          if (skipNext > 0) {
            --skipNext;
          } else if (int rc = EnterByte(static_cast<unsigned char>(hexValue))) {
            return rc;
          }
        }
      } else {
        return rtf_ec_Assertion;
      }
    }
  }

  void Reset() {
    cGroup = 0;
    cbBin = 0;
    hexCount = hexValue = 0;
    skipDestIfUnk = false;
    skipNext = 0;
    saveList.clear();
    byteRun.clear();
    uniRun.clear();
    position = rtf_ts_NewPara;
    forceEmpty = false;
    tableLevel = 0;
    rowJustEnded = false;
    collected.clear();
    bmkName.clear();
    defFontNumber = 0;
    defFontIndex = -1;
    hfRead = {};
    shppictInserted = false;
    listLevels = 0;
    pict.reset();
    object.reset();
    objectInserted = false;
    fieldHasPicture = false;
    fieldInvalidPicture.reset();
    useLast = false;
    idx = len = 0;
  }
};

TRVRTFReader::TRVRTFReader() : impl_(std::make_unique<Impl>(*this)) {}
TRVRTFReader::~TRVRTFReader() = default;

void TRVRTFReader::Clear() {
  FindKeyword("");  // sorts the keyword table once per process
  impl_->Reset();
  fonts_.Clear();
  colors_.clear();
  styleSheet_.Clear();
  listTable_.Clear();
  loTable_.Clear();
  docProps_ = TRVRTFDocProperties{};
  state_ = TRVRTFReaderState{};
  codePage_ = DefCodePage;
  widowOrphan_ = false;
  endingCell_ = false;
}

TRVRTFErrorCode TRVRTFReader::ReadFromFile(const std::string& fileName) {
  std::unique_ptr<rtl::FileStream> file;
  try {
    file = std::make_unique<rtl::FileStream>(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  } catch (...) {
    return rtf_ec_FileOpenError;
  }
  return ReadFromStream(*file);
}

TRVRTFErrorCode TRVRTFReader::ReadFromStream(rtl::Stream& stream) {
  Impl& p = *impl_;
  int rc = rtf_ec_OK;
  try {
    int64_t start = stream.Position();
    Clear();
    p.stream = &stream;
    p.size = std::max<int64_t>(0, stream.Size() - start);
    p.consumed = 0;
    p.callProgress = p.size > kProgressThreshold && OnProgress != nullptr;
    p.progress = 0;
    p.progressCounter = kProgressRefills;
    if (p.callProgress) OnProgress(*this, rvprtfprStarting, 0);
    try {
      rc = p.Parse();
    } catch (...) {
      rc = rtf_ec_Exception;
    }
    if (p.callProgress) OnProgress(*this, rvprtfprEnding, 0);
  } catch (...) {
    rc = rtf_ec_Exception;
  }
  p.stream = nullptr;
  endingCell_ = false;
  return static_cast<TRVRTFErrorCode>(rc);
}

std::u16string TRVRTFReader::AnsiToUnicode(std::string_view s, unsigned codePage) const {
  if (s.empty()) return {};
  try {
    return rtl::MultiByteToWide(codePage, s);
  } catch (const rtl::ConvertError&) {
  }
  if (codePage != 0) {
    try {
      return rtl::MultiByteToWide(rtl::CP_ACP, s);
    } catch (const rtl::ConvertError&) {
    }
  }
  return std::u16string(s.size(), u'?');
}

std::string TRVRTFReader::UnicodeToAnsi(std::u16string_view s) const {
  try {
    return rtl::WideToMultiByte(codePage_, s);
  } catch (const rtl::ConvertError&) {
  }
  try {
    return rtl::WideToMultiByte(rtl::CP_ACP, s);
  } catch (const rtl::ConvertError&) {
  }
  return std::string(s.size(), '?');
}

unsigned TRVRTFReader::GetCurrentCodePage() const {
  int fi = state_.CharProps.FontIndex;
  if (fi < 0 || fi >= fonts_.Count()) return rtl::IsValidCodePage(codePage_) ? codePage_ : DefCodePage;
  return FontCodePage(fonts_[fi]);
}

unsigned TRVRTFReader::FontCodePage(const TRVRTFFont& font) const {
  if (font.CodePage != 0 && rtl::IsValidCodePage(font.CodePage)) return font.CodePage;
  unsigned cp = 0;
  switch (font.Charset) {
    case 1: break;  // the default charset means the writer's, the document's code page
    case 0:  // ANSI stays Windows-1252 under any \ansicpg, as Mac writers rely on
    case 77:  // the run's bytes were already turned into Windows-1252 ones
    case 254: return 1252;
    case 2: return rtl::CharsetToCodePage(2);  // symbol bytes are no text
    default: cp = rtl::CharsetToCodePage(font.Charset); break;
  }
  if (cp != 0) return cp;
  // Charsets without a Windows code page (the Macintosh ones from 78 up,
  // among them) leave it to \ansicpg as well.
  return rtl::IsValidCodePage(codePage_) ? codePage_ : DefCodePage;
}

bool TRVRTFReader::GetWidowOrphanControl(const TRVRTFParaProperties& pp) const {
  if (pp.WidowOrphanControl == rtf_woc_On) return true;
  if (pp.WidowOrphanControl == rtf_woc_Off) return false;
  return widowOrphan_;
}

}  // namespace richtext
