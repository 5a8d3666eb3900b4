// The printer list, capabilities and the process-wide selection, read from
// the CUPS server (CUPS_SERVER or the system's) over one short-lived
// connection per question, or the file printers when QUIRELLE_PRINT_TO_DIR is set.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/print/cups_access.h"
#include "platform/print/cups_library.h"
#include "platform/print/printers.h"
#include "platform/rtl/unicode.h"

namespace print {

namespace {

constexpr size_t kPaperNameChars = 64;
constexpr size_t kBinNameChars = 24;
constexpr int kMaxDpi = 600;
constexpr int kConnectTimeoutMs = 5000;
constexpr double kAnswerTimeoutS = 60;
// The paper of a printer that names none.
const Paper kFallbackPaper{"iso_a4_210x297mm", 21000, 29700, 0, 0, 0, 0};

std::u16string Cut(const std::string& utf8, size_t chars) {
  std::u16string s = rtl::FromUtf8(utf8);
  if (s.size() > chars) s.resize(chars);
  return s;
}

Paper FilePaper(const char* name, int width, int length) {
  constexpr int kMargin = 635;  // a quarter inch all round
  return Paper{name, width, length, kMargin, kMargin, kMargin, kMargin};
}

PrinterCapabilities FilePrinterCaps(const std::u16string& name) {
  PrinterCapabilities c;
  c.name = name;
  c.toFile = true;
  c.papers = {FilePaper("iso_a4_210x297mm", 21000, 29700), FilePaper("na_letter_8.5x11in", 21590, 27940)};
  for (const Paper& p : c.papers) c.paperNames.push_back(rtl::FromUtf8(p.name));
  c.bins = {{u"tray-1", DMBIN_USER, "tray-1"}, {u"tray-2", DMBIN_USER + 1, "tray-2"}};
  c.duplex = c.landscape = c.color = true;
  c.dpi = 300;
  c.defaultPaper = c.papers[0];
  return c;
}

// The file printers of QUIRELLE_FILE_PRINTERS (see printers.h).
std::vector<PrinterInfo> FilePrinters() {
  const char* names = std::getenv("QUIRELLE_FILE_PRINTERS");
  if (!names) return {PrinterInfo{u"File", true}};
  std::vector<PrinterInfo> list;
  const std::string all = names;
  for (size_t at = 0; at <= all.size();) {
    size_t end = all.find(',', at);
    if (end == std::string::npos) end = all.size();
    std::string name = all.substr(at, end - at);
    const bool isDefault = !name.empty() && name.back() == '*';
    if (isDefault) name.pop_back();
    if (!name.empty()) list.push_back({rtl::FromUtf8(name), isDefault});
    at = end + 1;
  }
  return list;
}

bool HasValue(ipp_attribute_t* a, const char* value) {
  return a && Cups().ippContainsString(a, value);
}

Paper FromCupsSize(const cups_size_t& s) {
  return Paper{s.media, s.width, s.length, s.left, s.bottom, s.right, s.top};
}

PrinterCapabilities ReadCaps(http_t* http, cups_dest_t* dest, const std::string& name) {
  PrinterCapabilities c;
  c.name = rtl::FromUtf8(name);
  c.defaultPaper = kFallbackPaper;
  std::unique_ptr<cups_dinfo_t, decltype(CupsLibrary::cupsFreeDestInfo)> info(Cups().cupsCopyDestInfo(http, dest),
                                                                                Cups().cupsFreeDestInfo);
  if (!info) return c;
  cups_dinfo_t* di = info.get();
  if (ipp_attribute_t* media = Cups().cupsFindDestSupported(http, dest, di, CUPS_MEDIA))
    for (int i = 0; i < Cups().ippGetCount(media); ++i)
      if (const char* v = Cups().ippGetString(media, i, nullptr)) c.paperNames.push_back(Cut(v, kPaperNameChars));
  const int sizes = Cups().cupsGetDestMediaCount(http, dest, di, 0);
  for (int i = 0; i < sizes; ++i) {
    cups_size_t s{};
    if (Cups().cupsGetDestMediaByIndex(http, dest, di, i, 0, &s)) c.papers.push_back(FromCupsSize(s));
  }
  if (ipp_attribute_t* src = Cups().cupsFindDestSupported(http, dest, di, CUPS_MEDIA_SOURCE))
    for (int i = 0; i < Cups().ippGetCount(src); ++i)
      if (const char* v = Cups().ippGetString(src, i, nullptr))
        c.bins.push_back({Cut(v, kBinNameChars), static_cast<int16_t>(DMBIN_USER + i), v});
  ipp_attribute_t* sides = Cups().cupsFindDestSupported(http, dest, di, CUPS_SIDES);
  c.duplex = HasValue(sides, CUPS_SIDES_TWO_SIDED_PORTRAIT) || HasValue(sides, CUPS_SIDES_TWO_SIDED_LANDSCAPE);
  if (ipp_attribute_t* o = Cups().cupsFindDestSupported(http, dest, di, CUPS_ORIENTATION))
    for (int i = 0; i < Cups().ippGetCount(o); ++i)
      if (Cups().ippGetInteger(o, i) == IPP_ORIENT_LANDSCAPE) c.landscape = true;
  // Colour is what the printer's default job asks for, not what it could do.
  ipp_attribute_t* color = Cups().cupsFindDestDefault(http, dest, di, CUPS_PRINT_COLOR_MODE);
  const char* colorMode = color ? Cups().ippGetString(color, 0, nullptr) : nullptr;
  c.color = colorMode && std::string(colorMode) == CUPS_PRINT_COLOR_MODE_COLOR;
  if (ipp_attribute_t* res = Cups().cupsFindDestDefault(http, dest, di, "printer-resolution")) {
    int y = 0;
    ipp_res_t units{};
    int x = Cups().ippGetResolution(res, 0, &y, &units);
    if (units == IPP_RES_PER_CM) x = static_cast<int>(x * 2.54 + 0.5);
    if (x > 0) c.dpi = std::min(x, kMaxDpi);
  }
  cups_size_t def{};
  if (Cups().cupsGetDestMediaDefault(http, dest, di, 0, &def)) c.defaultPaper = FromCupsSize(def);
  else if (!c.papers.empty()) c.defaultPaper = c.papers.front();
  return c;
}

struct Selection {
  std::mutex lock;
  bool selected = false;
  PrinterCapabilities caps;
  DeviceMode mode;
};

Selection& Current() {
  static Selection s;
  return s;
}

DeviceMode DefaultMode(const PrinterCapabilities& c) {
  DeviceMode m;
  m.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COLOR | DM_DUPLEX;
  m.media = c.defaultPaper.name;
  m.dmPaperSize = PaperSizeNumber(m.media);
  m.dmColor = c.color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  for (const PrinterBin& b : c.bins) m.sources.emplace_back(b.number, b.keyword);
  return m;
}

bool Select(const std::u16string& name) {
  std::optional<PrinterCapabilities> caps = PrinterCaps(name);
  if (!caps) return false;
  Selection& s = Current();
  std::lock_guard guard(s.lock);
  s.selected = true;
  s.mode = DefaultMode(*caps);
  s.caps = std::move(*caps);
  return true;
}

}  // namespace

const char* PrintToDir() {
  const char* dir = std::getenv("QUIRELLE_PRINT_TO_DIR");
  return dir && *dir ? dir : nullptr;
}

CupsConnection::CupsConnection() : http_(nullptr) {
  const CupsLibrary* cups = FindCups();
  if (!cups) return;
  http_ = cups->httpConnect2(cups->cupsServer(), cups->ippPort(), nullptr, AF_UNSPEC, cups->cupsEncryption(), 1,
                             kConnectTimeoutMs, nullptr);
  // A server that stops answering ends the request instead of hanging it.
  if (http_) cups->httpSetTimeout(http_, kAnswerTimeoutS, nullptr, nullptr);
}

CupsConnection::~CupsConnection() {
  if (http_) Cups().httpClose(http_);
}

std::vector<PrinterInfo> Printers() {
  if (PrintToDir()) return FilePrinters();
  CupsConnection cups;
  if (!cups.Http()) return {};
  cups_dest_t* dests = nullptr;
  const int n = Cups().cupsGetDests2(cups.Http(), &dests);
  std::vector<PrinterInfo> list;
  for (int i = 0; i < n; ++i)
    if (!dests[i].instance) list.push_back({rtl::FromUtf8(dests[i].name), dests[i].is_default != 0});
  Cups().cupsFreeDests(n, dests);
  return list;
}

std::u16string DefaultOf(const std::vector<PrinterInfo>& printers) {
  for (const PrinterInfo& p : printers)
    if (p.isDefault) return p.name;
  return printers.empty() ? std::u16string() : printers.front().name;
}

std::u16string DefaultPrinter() { return DefaultOf(Printers()); }

std::optional<PrinterCapabilities> PrinterCaps(const std::u16string& name) {
  if (PrintToDir()) {
    for (const PrinterInfo& p : FilePrinters())
      if (p.name == name) return FilePrinterCaps(name);
    return std::nullopt;
  }
  if (name.empty()) return std::nullopt;
  CupsConnection cups;
  if (!cups.Http()) return std::nullopt;
  const std::string utf8 = rtl::ToUtf8(name);
  cups_dest_t* dest = Cups().cupsGetNamedDest(cups.Http(), utf8.c_str(), nullptr);
  if (!dest) return std::nullopt;
  if (utf8 != dest->name) {  // CUPS finds names whatever their case; ours are exact
    Cups().cupsFreeDests(1, dest);
    return std::nullopt;
  }
  PrinterCapabilities caps = ReadCaps(cups.Http(), dest, utf8);
  Cups().cupsFreeDests(1, dest);
  return caps;
}

bool SelectPrinter(int index) {
  if (index < -1) return false;
  const std::vector<PrinterInfo> list = Printers();
  if (index == -1) {
    const std::u16string name = DefaultOf(list);
    return !name.empty() && Select(name);
  }
  return index < static_cast<int>(list.size()) && Select(list[index].name);
}

bool SelectPrinter(const std::u16string& name) {
  for (const PrinterInfo& p : Printers())
    if (p.name == name) return Select(p.name);
  return false;
}

std::u16string SelectedPrinter() {
  Selection& s = Current();
  std::lock_guard guard(s.lock);
  return s.selected ? s.caps.name : std::u16string();
}

const PrinterCapabilities* SelectedPrinterCaps() {
  Selection& s = Current();
  std::lock_guard guard(s.lock);
  return s.selected ? &s.caps : nullptr;
}

DeviceMode* PrinterDeviceMode() {
  Selection& s = Current();
  std::lock_guard guard(s.lock);
  return s.selected ? &s.mode : nullptr;
}

}  // namespace print
