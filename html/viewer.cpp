#include "html/viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "html/parser.h"
#include "platform/gdi/canvas.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace html {

namespace {

constexpr int crHourGlass = -11;

// Layout and pages measure on one canvas kind, so that line breaks and the
// advances recorded with the text agree.
struct LayoutCanvas {
  graphics::Metafile metafile;
  std::unique_ptr<gdi::MetafileCanvas> canvas;
  LayoutCanvas() {
    metafile.SetWidth(16);
    metafile.SetHeight(16);
    canvas = std::make_unique<gdi::MetafileCanvas>(metafile);
  }
};

void FillBand(gdi::Canvas& canvas, const gdi::Rect& r, graphics::Color color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  canvas.Brush().SetColor(color);
  canvas.Brush().SetStyle(graphics::bsSolid);
  canvas.FillRect(r);
}

// The split at the first "#": file name and anchor.
std::u16string FileNamePart(const std::u16string& name) { return name.substr(0, name.find(u'#')); }

std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

std::u16string FullPath(const std::u16string& name) {
  if (name.empty()) return name;
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(rtl::ToUtf8(name), ec);
  return ec ? name : rtl::FromUtf8(p.lexically_normal().string());
}

}  // namespace

RARIDAzuvav::RARIDAzuvav(std::shared_ptr<ViewerHost> host)
    : host_(host ? std::move(host) : std::make_shared<ViewerHost>()),
      FSectionList(std::make_unique<TSectionList>(this)) {
  sbWidth = host_->ScrollBarWidth();
  width_ = host_->ClientWidth();
  height_ = host_->ClientHeight();
  FSectionList->ShowImages = true;
  FSectionList->BackGround = FBackGround;
  SethtOptions(20);
  // The defaults reach the style sheet at the first load or Clear.
}

RARIDAzuvav::~RARIDAzuvav() = default;

void RARIDAzuvav::SetDefPreFontName(const std::u16string& v) {
  auto lower = [](std::u16string s) {
    for (char16_t& c : s)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return s;
  };
  if (lower(v) != lower(FSectionList->PreFontName)) {
    FPreFontName = v;
    FSectionList->PreFontName = v;
  }
}

void RARIDAzuvav::SetDefBackground(graphics::Color color) {
  if (FProcessing) return;
  FBackGround = color;
  FSectionList->SetBackground(color);
  host_->Invalidate();
}

void RARIDAzuvav::SethtOptions(uint16_t options) {
  FOptions = options;
  auto has = [&](htOptionEnum o) { return (options >> o) & 1; };
  FSectionList->LinksActive = has(htOverLinksActive);
  FSectionList->PrintTableBackground = has(htPrintTableBackground) || has(htPrintBackground);
  FSectionList->PrintBackground = has(htPrintBackground);
  FSectionList->PrintMonoBlack = has(htPrintMonochromeBlack);
  FSectionList->ShowDummyCaret = has(htShowDummyCaret);
}

void RARIDAzuvav::ChangeProcessing(bool on) {
  if (FProcessing == on) return;
  FProcessing = on;
  if (OnProcessing) OnProcessing(this, on);
}

void RARIDAzuvav::htProgressInit() {
  if (OnProgress) OnProgress(this, psStarting, 0);
}

void RARIDAzuvav::htProgress(int percent) {
  if (OnProgress) OnProgress(this, psRunning, percent);
}

void RARIDAzuvav::htProgressEnd() {
  if (OnProgress) OnProgress(this, psEnding, 100);
}

void RARIDAzuvav::ReportLayoutError(const std::u16string& message) {
  host_->ReportError(message);
  host_->Note(u"Section dropped by a layout error: " + message);
}

// --- loading

void RARIDAzuvav::LoadFromFile(const std::u16string& fileName) { LoadFile(fileName, HTMLType); }

void RARIDAzuvav::LoadTextFile(const std::u16string& fileName) { LoadFile(fileName, TextType); }

void RARIDAzuvav::LoadFile(const std::u16string& fileName, ThtmlFileType ft) {
  if (FProcessing || fileName.empty()) return;
  LoadFileOfType(fileName, ft);
}

// Only a regular file is read, and only up to the size limit: a folder, a
// device or a FIFO would read forever or block.
std::u16string RARIDAzuvav::ReadSourceFile(const std::u16string& fileName, bool html) {
  // The path was checked before, but it may have been swapped since: the
  // descriptor is opened without blocking (a FIFO would wait for a writer)
  // and checked again itself.
  const std::string path = rtl::ToUtf8(fileName);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw rtl::InOutError(u"Can't locate file: " + fileName);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw rtl::InOutError(u"Not a regular file: " + fileName);
  if (st.st_size > kMaxFileSize) throw rtl::InOutError(u"The file is larger than 64 MiB: " + fileName);
  std::string bytes(static_cast<size_t>(std::max<off_t>(st.st_size, 0)), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  if (!html) return rtl::AnsiToWide(bytes);
  return HtmlSourceFromBytes(bytes);
}

// Markup is read a byte a character, its code page applied as text is taken.
// A UTF-16 file (by its mark) becomes UTF-8 behind a UTF-8 mark: read byte
// by byte its NULs would cut the text short.
std::u16string HtmlSourceFromBytes(const std::string& bytes) {
  std::string b = bytes;
  if (b.size() >= 2 && ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF'))) {
    const bool little = b[0] == '\xFF';
    std::u16string wide;
    for (size_t i = 2; i + 1 < b.size(); i += 2) {
      const auto lo = static_cast<unsigned char>(b[little ? i : i + 1]);
      const auto hi = static_cast<unsigned char>(b[little ? i + 1 : i]);
      wide.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    b = "\xEF\xBB\xBF" + rtl::WideToMultiByte(65001, wide);
  }
  std::u16string out(b.size(), u'\0');
  for (size_t i = 0; i < b.size(); ++i) out[i] = static_cast<unsigned char>(b[i]);
  return out;
}

void RARIDAzuvav::LoadFileOfType(const std::u16string& fileName, ThtmlFileType ft) {
  const int savedCursor = host_->Cursor();
  host_->SetCursor(crHourGlass);
  const std::u16string name = FileNamePart(fileName);
  FRefreshDelay = 0;
  ChangeProcessing(true);
  auto restore = [&] {
    host_->SetCursor(savedCursor);
    htProgressEnd();
    ChangeProcessing(false);
  };
  struct stat st {};
  const std::string path = rtl::ToUtf8(name);
  if (ft != ImgType) {
    // The checks run before anything is cleared, so the previous document stays.
    std::u16string message;
    if (::stat(path.c_str(), &st) != 0) {
      message = u"Can't locate file: " + name;
    } else if (!S_ISREG(st.st_mode)) {
      message = u"Not a regular file: " + name;
    } else if (st.st_size > kMaxFileSize) {
      message = u"The file is larger than 64 MiB: " + name;
    }
    if (!message.empty()) {
      host_->SetCursor(savedCursor);
      ChangeProcessing(false);
      throw rtl::InOutError(message);
    }
  } else if (::stat(path.c_str(), &st) != 0) {
    host_->SetCursor(savedCursor);
    ChangeProcessing(false);
    throw rtl::InOutError(u"Can't locate file: " + name);
  }
  FSectionList->ProgressStart = 75;
  htProgressInit();
  DontDraw = true;
  try {
    PrepareForLoad();
    const std::u16string oldFile = FCurrentFile;
    try {
      FCurrentFile = FullPath(name);
      FCurrentFileType = ft;
      FDocumentSource = ft == ImgType ? std::u16string() : ReadSourceFile(name, ft == HTMLType);
      if (OnParseBegin) OnParseBegin(this, FDocumentSource);
      THtmlParser parser(*FSectionList, FFontSize);
      if (ft == TextType) {
        parser.ParsePlainText(FDocumentSource);
        FCodePage = parser.CodePage();
      } else if (ft == HTMLType) {
        if (OnSoundRequest) OnSoundRequest(this, u"", 0, true);
        parser.ParseHtmlDocument(FDocumentSource, ParseEvents());
        FCodePage = parser.CodePage();
        FTitleParsed = parser.Title();
        FBaseParsed = parser.Base();
        FBaseTargetParsed = parser.BaseTarget();
      }
      // Pictures wait for the picture reader.
      else throw docengine::EHtmlUnavailable();
    } catch (...) {
      FinishLoad();
      DontDraw = false;
      host_->Invalidate();
      throw;
    }
    FinishLoad();
    DontDraw = false;
    host_->Invalidate();
  } catch (...) {
    DontDraw = false;
    restore();
    throw;
  }
  restore();
  FireRefresh();
}

void RARIDAzuvav::LoadTextStrings(const rtl::StringList& strings) { LoadDocumentText(strings.Text(), TextType); }

void RARIDAzuvav::LoadTextFromString(const std::u16string& s) { LoadDocumentText(s, TextType); }

void RARIDAzuvav::LoadDocumentText(const std::u16string& text, ThtmlFileType ft) {
  if (FProcessing) return;
  ChangeProcessing(true);
  FRefreshDelay = 0;
  DontDraw = true;
  try {
    FCurrentFile.clear();
    FCurrentFileType = ft;
    FSectionList->ProgressStart = 75;
    htProgressInit();
    PrepareForLoad();
    FDocumentSource = text;
    if (OnParseBegin) OnParseBegin(this, FDocumentSource);
    THtmlParser parser(*FSectionList, FFontSize);
    if (OnSoundRequest) OnSoundRequest(this, u"", 0, true);
    if (ft == HTMLType) {
      parser.ParseHtmlDocument(FDocumentSource, ParseEvents());
      FTitleParsed = parser.Title();
        FBaseParsed = parser.Base();
        FBaseTargetParsed = parser.BaseTarget();
    } else if (ft == TextType) {
      parser.ParsePlainText(FDocumentSource);
    } else {
      throw docengine::EHtmlUnavailable();
    }
    FCodePage = parser.CodePage();
    FinishLoad();
    host_->Invalidate();
  } catch (...) {
    htProgressEnd();
    ChangeProcessing(false);
    DontDraw = false;
    throw;
  }
  htProgressEnd();
  ChangeProcessing(false);
  DontDraw = false;
  FireRefresh();
}

void RARIDAzuvav::LoadStream(const std::u16string& url, rtl::MemoryStream* stream, ThtmlFileType ft) {
  if (FProcessing || !stream) return;
  // Pictures wait for the picture reader; the document stays as it was.
  if (ft != HTMLType && ft != TextType) throw docengine::EHtmlUnavailable();
  if (stream->Size() > kMaxFileSize) throw rtl::InOutError(u"The stream is larger than 64 MiB");
  ChangeProcessing(true);
  FRefreshDelay = 0;
  DontDraw = true;
  FSectionList->ProgressStart = 75;
  auto done = [&] {
    htProgressEnd();
    DontDraw = false;
    ChangeProcessing(false);
  };
  try {
    htProgressInit();
    PrepareForLoad();
    const char* bytes = stream->Memory();
    const size_t units = static_cast<size_t>(stream->Size()) / 2;
    std::u16string wide(units, u'\0');
    for (size_t i = 0; i < units; ++i)
      wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                      (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    // The markup reader takes a character a byte: UTF-16 markup reaches it
    // as UTF-8 behind a UTF-8 mark, so characters past U+00FF survive.
    if (ft == HTMLType && !(wide.size() >= 3 && wide[0] == 239 && wide[1] == 187 && wide[2] == 191))
      FDocumentSource = HtmlSourceFromBytes("\xEF\xBB\xBF" + rtl::WideToMultiByte(65001, wide));
    else
      FDocumentSource = std::move(wide);
    if (OnParseBegin) OnParseBegin(this, FDocumentSource);
    THtmlParser parser(*FSectionList, FFontSize);
    if (ft == HTMLType) {
      if (OnSoundRequest) OnSoundRequest(this, u"", 0, true);
      parser.ParseHtmlDocument(FDocumentSource, ParseEvents());
      FTitleParsed = parser.Title();
        FBaseParsed = parser.Base();
        FBaseTargetParsed = parser.BaseTarget();
    } else {
      parser.ParsePlainText(FDocumentSource);
    }
    FCodePage = parser.CodePage();
    FinishLoad();
    host_->Invalidate();
    FCurrentFile = url;
  } catch (...) {
    done();
    throw;
  }
  done();
  FireRefresh();
}

void RARIDAzuvav::Reload() {
  if (FProcessing || FCurrentFile.empty()) return;
  LoadFileOfType(FCurrentFile, FCurrentFileType);
}

TParseEvents RARIDAzuvav::ParseEvents() {
  TParseEvents events;
  events.Meta = [this](const std::u16string& httpEq, const std::u16string& name, const std::u16string& content) {
    MetaTagFound(httpEq, name, content);
  };
  if (OnInclude)
    events.Include = [this](const std::u16string& command, const rtl::StringList& params, std::u16string& text) {
      OnInclude(this, command, params, text);
    };
  if (OnSoundRequest)
    events.Sound = [this](const std::u16string& src, int loop, bool stop) { OnSoundRequest(this, src, loop, stop); };
  if (OnLink)
    events.Link = [this](const std::u16string& rel, const std::u16string& rev, const std::u16string& href) {
      OnLink(this, rel, rev, href);
    };
  return events;
}

void RARIDAzuvav::MetaTagFound(const std::u16string& httpEq, const std::u16string& name,
                               const std::u16string& content) {
  if (OnMeta) OnMeta(this, httpEq, name, content);
  if (!OnMetaRefresh || Lower(httpEq) != u"refresh") return;
  const std::u16string delay = TrimWide(content.substr(0, content.find(u';')));
  // A whole number or nothing: "5x" and "soon" ask for no refresh.
  int value = -1;
  if (!delay.empty() && delay.size() <= 9 &&
      std::all_of(delay.begin(), delay.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    value = 0;
    for (char16_t c : delay) value = value * 10 + (c - u'0');
  }
  if (value < 0) return;
  const size_t at = Lower(content).find(u"url=");
  FRefreshURL = at == std::u16string::npos ? std::u16string() : content.substr(at + 4);
  FRefreshDelay = value == 0 ? 1 : value;
}

void RARIDAzuvav::FireRefresh() {
  if (FRefreshDelay > 0 && OnMetaRefresh) OnMetaRefresh(this, FRefreshDelay, FRefreshURL);
}

std::u16string RARIDAzuvav::HTMLExpandFilename(const std::u16string& fileName) {
  const size_t scheme = fileName.find(u"://");
  if (scheme != std::u16string::npos && scheme >= 1 && Lower(fileName).find(u"file://") == std::u16string::npos)
    return fileName;
  std::u16string result = ResolveLocalPath(TrimWide(fileName), ServerRoot);
  if (result.empty()) return result;
  if (result[0] == u'/') return FullPath(result);
  std::u16string folder;
  if (!FBase.empty() && Lower(FBase) != u"dospath") {
    // A network base keeps relative names network names: never fetched.
    const size_t baseScheme = FBase.find(u"://");
    if (baseScheme != std::u16string::npos && Lower(FBase).find(u"file://") == std::u16string::npos) {
      const size_t slash = FBase.rfind(u'/');
      return (slash == std::u16string::npos || slash < baseScheme + 3 ? FBase + u"/" : FBase.substr(0, slash + 1)) +
             result;
    }
    const std::u16string base = UrlToLocalPath(FBase);
    folder = base.substr(0, base.rfind(u'/') == std::u16string::npos ? 0 : base.rfind(u'/') + 1);
  } else if (Lower(FBase) == u"dospath") {
    return result;
  } else {
    folder = FCurrentFile.substr(0, FCurrentFile.rfind(u'/') == std::u16string::npos ? 0 : FCurrentFile.rfind(u'/') + 1);
  }
  return FullPath(folder + result);
}

void RARIDAzuvav::PrepareForLoad() {
  FSectionList->Clear();
  auto has = [&](htOptionEnum o) { return ((FOptions >> o) & 1) != 0; };
  FSectionList->SetFonts(FFontName, FPreFontName, FFontSize, FFontColor, FHotSpotColor, FVisitedColor, FOverColor,
                         FBackGround, has(htOverLinksActive), !has(htNoLinkUnderline), FCharset, FMarginHeight,
                         FMarginWidth);
}

void RARIDAzuvav::FinishLoad() {
  FTitle = FTitleParsed;
  FTitleParsed.clear();
  FBase = FBaseParsed.empty() ? FBaseEx : FBaseParsed;
  FBaseTarget = FBaseTargetParsed;
  FBaseParsed.clear();
  FBaseTargetParsed.clear();
  if (OnParseEnd) OnParseEnd(this);
  DontDraw = true;
  try {
    LayoutForWindow();
  } catch (...) {
    DontDraw = false;
    throw;
  }
  DontDraw = false;
}

void RARIDAzuvav::LayoutForWindow() {
  const int border = FBorderStyle == htNone ? 0 : 2;
  const int w = width_ - border;
  LayoutCanvas lc;
  auto layout = [&](int width) {
    ScrollWidth = 0;
    int curs = 0;
    FMaxVertical = FSectionList->DoLogic(*lc.canvas, 0, width, height_ - border, 0, ScrollWidth, curs);
  };
  auto needsVerticalBar = [&] {
    if (height_ - border < FMaxVertical) return true;
    return (FScrollBars == ssHorizontal || FScrollBars == ssBoth) && height_ - border - sbWidth <= FMaxVertical &&
           width_ - sbWidth - border < ScrollWidth;
  };
  const bool showV = ((FOptions >> htShowVScroll) & 1) != 0;
  if (FScrollBars == ssNone || FScrollBars == ssHorizontal) {
    layout(w);
  } else if (!showV && FDocumentSource.size() < 10000) {
    layout(w);
    if (needsVerticalBar()) {
      layout(w - sbWidth);
      if (!needsVerticalBar()) layout(w);
    }
  } else {
    layout(w - sbWidth);
  }
}

void RARIDAzuvav::Clear() {
  if (FProcessing) return;
  host_->StopTimer();
  if (OnSoundRequest) OnSoundRequest(this, u"", 0, true);
  FSectionList->Clear();
  auto has = [&](htOptionEnum o) { return ((FOptions >> o) & 1) != 0; };
  FSectionList->SetFonts(FFontName, FPreFontName, FFontSize, FFontColor, FHotSpotColor, FVisitedColor, FOverColor,
                         FBackGround, has(htOverLinksActive), !has(htNoLinkUnderline), FCharset, FMarginHeight,
                         FMarginWidth);
  FBase.clear();
  FBaseEx.clear();
  FBaseTarget.clear();
  FTitle.clear();
  FMaxVertical = 0;
  host_->Invalidate();
}

// --- rendering

docengine::TSize RARIDAzuvav::FullDisplaySize(int formatWidth) {
  docengine::TSize size{0, 0};
  if (formatWidth < 1) return size;
  TSectionList copy(*FSectionList);
  LayoutCanvas lc;
  int cx = 0, curs = 0;
  size.cy = copy.DoLogic(*lc.canvas, 0, formatWidth, 300, 0, cx, curs);
  size.cx = std::min(cx, kMaxPageWidth);
  return size;
}

std::unique_ptr<docengine::TgtMetafileList> RARIDAzuvav::MakePagedMetaFiles(int width, int height) {
  auto result = std::make_unique<docengine::TgtMetafileList>();
  if (!MakePages(width, height, [&](std::unique_ptr<graphics::Metafile> page) { result->push_back(std::move(page)); }))
    return nullptr;
  return result;
}

int RARIDAzuvav::StreamPagedMetaFiles(int width, int height,
                                      const std::function<void(const graphics::Metafile&)>& onPage) {
  int count = 0;
  MakePages(width, height, [&](std::unique_ptr<graphics::Metafile> page) {
    ++count;
    onPage(*page);
  });
  return count;
}

namespace {

// The clip of one drawing pass over the page, replacing the one before.
// Cleared and then intersected rather than selected: the page replay keeps
// a clip made so until the next reset, through the cells' own clips.
void ClipPage(gdi::Canvas& canvas, const gdi::Rect& r) {
  gdi::SelectClipRgn(canvas.Handle(), nullptr);
  gdi::HRGN region = gdi::CreateRectRgn(r.left, r.top, r.right, r.bottom);
  gdi::ExtSelectClipRgn(canvas.Handle(), region, gdi::RGN_AND);
  gdi::DeleteObject(region);
}

bool TableGoesOn(const TSectionList& copy) {
  if (!copy.TablePartRec) return false;
  const TablePartType t = copy.TablePartRec->TablePart;
  return t == TablePartType::DoBody1 || t == TablePartType::DoBody2 || t == TablePartType::DoFoot;
}

}  // namespace

void RARIDAzuvav::DrawPage(TSectionList& copy, gdi::Canvas& canvas, int width, int height, int pageTop,
                           int bandRight) {
  const gdi::Rect pageRect{0, 0, width, height};
  // A page holds at most a head, a body and a foot, and the start of a
  // second table under the first: the passes are few.
  for (int pass = 0; pass < 16; ++pass) {
    TTablePartRec* rec = copy.TablePartRec;
    switch (rec ? rec->TablePart : TablePartType::Normal) {
      case TablePartType::Normal:
        copy.Draw(canvas, pageRect, width, 0, 0, 0, 0);
        // A page that made no progress is cut at its bottom rather than
        // ending the document there (a table going on decides for itself).
        if (copy.PageBottom <= pageTop && !TableGoesOn(copy)) copy.PageBottom = pageTop + height;
        FillBand(canvas, {0, copy.PageBottom - pageTop, bandRight, height + 1}, copy.BackGround);
        break;
      case TablePartType::DoHead: {
        copy.SetYOffset(rec->PartStart);
        gdi::Rect r = pageRect;
        r.bottom = r.top + rec->PartHeight;
        ClipPage(canvas, {0, 0, bandRight, r.bottom});
        copy.TablePartOnly = true;
        copy.Draw(canvas, r, width, 0, 0, 0, 0);
        copy.TablePartOnly = false;
        break;
      }
      case TablePartType::DoBody1:
      case TablePartType::DoBody3: {
        gdi::Rect r = pageRect;
        r.top = copy.PageBottom - 1 - copy.YOff;
        copy.SetYOffset(rec->PartStart - r.top);
        {
          // Where this page's body ends, measured by a draw whose recording
          // is thrown away: nothing of it may reach the page.
          graphics::Metafile scratch;
          scratch.SetWidth(width);
          scratch.SetHeight(height);
          gdi::MetafileCanvas measure(scratch);
          copy.Draw(measure, r, width, 0, 0, 0, 0);
        }
        copy.TablePartRec->TablePart = TablePartType::DoBody2;
        r.bottom = copy.PageBottom - copy.YOff + 1;
        ClipPage(canvas, {0, r.top, bandRight, r.bottom});
        copy.Draw(canvas, r, width, 0, 0, 0, 0);
        if (copy.TablePartRec->TablePart != TablePartType::Normal)
          FillBand(canvas, {0, copy.PageBottom - copy.YOff, bandRight, height + 1}, copy.BackGround);
        break;
      }
      case TablePartType::DoBody2:
        break;
      case TablePartType::DoFoot: {
        const int pageBottom = copy.PageBottom;
        gdi::Rect r = pageRect;
        r.top = copy.PageBottom - copy.YOff;
        r.bottom = r.top + rec->PartHeight;
        ClipPage(canvas, {0, r.top, bandRight, r.bottom});
        copy.SetYOffset(rec->PartStart - r.top);
        copy.TablePartOnly = true;
        copy.Draw(canvas, r, width, 0, 0, 0, 0);
        copy.TablePartOnly = false;
        copy.PageBottom = pageBottom;
        break;
      }
    }
    if (!TableGoesOn(copy)) break;
  }
}

bool RARIDAzuvav::MakePages(int width, int height,
                            const std::function<void(std::unique_ptr<graphics::Metafile>)>& onPage) {
  if (FProcessing || FSectionList->Items.empty()) return false;
  width = std::clamp(width, 1, kMaxPageWidth);
  height = std::max(height, 1);
  TSectionList copy(*FSectionList);
  copy.NoOutput = false;
  copy.Printing = true;
  copy.TablePartRec = nullptr;
  copy.PageHeight = height;
  int pageTop = 0, lastPageTop = 0, docHeight = 0, pages = 0;
  // Fills and clips span the page and whatever the layout put beyond its
  // width (a table beside a float can reach past it).
  const int bandRight = kMaxPageWidth + 1;
  bool laidOut = false;
  for (;;) {
    if (pages >= kMaxPages) throw EExcessiveSizeError(u"The document needs more than 10,000 pages");
    auto metafile = std::make_unique<graphics::Metafile>();
    metafile->SetWidth(width);
    metafile->SetHeight(height);
    bool stalled = false;
    {
      gdi::MetafileCanvas canvas(*metafile);
      if (!laidOut) {
        laidOut = true;
        int scroll = 0, curs = 0;
        docHeight = copy.DoLogic(canvas, 0, width, height, 0, scroll, curs);
        // Every page ends at most one page height below its start. Checked
        // before the first page is handed over, so nothing is written.
        if (static_cast<long long>(docHeight) > static_cast<long long>(kMaxPages) * height)
          throw EExcessiveSizeError(u"The document needs more than 10,000 pages");
      }
      copy.SetYOffset(pageTop);
      FillBand(canvas, {0, 0, bandRight, height}, copy.BackGround);
      DrawPage(copy, canvas, width, height, pageTop, bandRight);
      // A table whose parts made no progress on this page (a row that must
      // move whole and never fits under the head) is drawn plainly instead,
      // and the page drawn again.
      TTablePartRec* rec = copy.TablePartRec;
      if (copy.PageBottom <= pageTop && rec && rec->TablePart != TablePartType::Normal && !rec->Plain) {
        rec->Plain = true;
        rec->TablePart = TablePartType::Normal;
        copy.PrintingTable = nullptr;
        Note(u"A table's head and foot rows leave no room for its body on a page: they are not repeated");
        stalled = true;
      }
      canvas.Finish();
    }
    if (stalled) continue;
    onPage(std::move(metafile));
    ++pages;
    pageTop = copy.PageBottom;
    ++copy.LinkPage;
    host_->ProcessPendingMessages();
    if (pageTop >= docHeight || pageTop <= lastPageTop) break;
    lastPageTop = pageTop;
  }
  return true;
}

std::unique_ptr<graphics::Metafile> RARIDAzuvav::MakeMetaFile(int yTop, int formatWidth, int width, int height) {
  if (FProcessing || FSectionList->Items.empty()) return nullptr;
  if (height > 4000) throw EExcessiveSizeError(u"Vertical Height exceeds 4000");
  try {
    TSectionList copy(*FSectionList);
    auto metafile = std::make_unique<graphics::Metafile>();
    metafile->SetWidth(width);
    metafile->SetHeight(height);
    {
      gdi::MetafileCanvas canvas(*metafile);
      int scroll = 0, curs = 0;
      copy.DoLogic(canvas, 0, formatWidth, height, 0, scroll, curs);
      FillBand(canvas, {0, 0, width, height}, copy.BackGround);
      copy.SetYOffset(std::max(0, yTop));
      copy.Draw(canvas, {0, 0, width, height}, 6000, 0, 0, 0, 0);
      canvas.Finish();
    }
    return metafile;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::unique_ptr<graphics::Bitmap> RARIDAzuvav::MakeBitmap(int yTop, int formatWidth, int width, int height) {
  if (FProcessing || FSectionList->Items.empty()) return nullptr;
  if (height > 4000) throw EExcessiveSizeError(u"Vertical Height exceeds 4000");
  try {
    TSectionList copy(*FSectionList);
    auto bitmap = std::make_unique<graphics::Bitmap>(width, height, graphics::pf24bit);
    {
      std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(*bitmap);
      int scroll = 0, curs = 0;
      copy.DoLogic(*canvas, 0, formatWidth, height, 300, scroll, curs);
      FillBand(*canvas, {0, 0, width, height}, copy.BackGround);
      copy.SetYOffset(std::max(0, yTop));
      copy.Draw(*canvas, {0, 0, width, height}, 6000, 0, 0, 0, 0);
    }
    return bitmap;
  } catch (const std::exception&) {
    return nullptr;
  }
}

void InstallViewerFactory() {
  docengine::SetPagedMetafileSourceFactory([] { return std::make_unique<RARIDAzuvav>(); });
}

}  // namespace html
