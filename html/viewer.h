#pragma once
// The HTML viewer object: one document (its source text, its section list
// and defaults), loaded from a file or from text, laid out for its window
// and, on request, laid out on a private copy and drawn into metafiles, one
// per page, for the document engine's HTML render interface.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docengine/render_interfaces.h"
#include "html/document.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/lists.h"

namespace rtl {
class MemoryStream;
}

namespace html {

struct TParseEvents;

// What the viewer takes from the window it lives in. A headless host serves
// conversions and tests; the window's host paints.
class ViewerHost {
 public:
  virtual ~ViewerHost() = default;
  virtual int ClientWidth() const { return 150; }
  virtual int ClientHeight() const { return 150; }
  virtual int ScrollBarWidth() const { return 17; }
  virtual void Invalidate() {}
  virtual int Cursor() const { return cursor_; }
  virtual void SetCursor(int cursor) { cursor_ = cursor; }
  // Lets the window handle what waits for it; nothing off the UI thread.
  virtual void ProcessPendingMessages() {}
  virtual void StartTimer(int /*intervalMs*/) {}
  virtual void StopTimer() {}
  virtual void Defer(std::function<void()> call) { call(); }
  // The modal error box of a layout error.
  virtual void ReportError(const std::u16string& message) { errors.push_back(message); }
  // One line per thing the document named that was not read.
  virtual void Note(const std::u16string& line) { notes.push_back(line); }

  std::vector<std::u16string> errors;
  std::vector<std::u16string> notes;

 private:
  int cursor_ = -4;  // crIBeam
};

enum ThtmlFileType { HTMLType, TextType, ImgType, OtherType };
enum THTMLBorderStyle { htFocused, htNone, htSingle };
enum htOptionEnum {
  htOverLinksActive, htNoLinkUnderline, htPrintTableBackground, htPrintBackground, htPrintMonochromeBlack,
  htShowDummyCaret, htShowVScroll, htNoWheelMouse, htNoLinkHilite
};
enum ScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TProgressStage { psStarting, psRunning, psEnding };

// Raised by MakeMetaFile and MakeBitmap.
class EExcessiveSizeError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

class RARIDAzuvav : public docengine::TgtPagedMetafileSource, public TSectionListOwner {
 public:
  // The widest page a metafile is made for: 200 inches, a PDF page's limit.
  static constexpr int kMaxPageWidth = 19'200;
  // Documents past this many pages are refused before anything is written.
  static constexpr int kMaxPages = 10'000;
  // Source files larger than this are refused.
  static constexpr int64_t kMaxFileSize = 64LL << 20;

  explicit RARIDAzuvav(std::shared_ptr<ViewerHost> host = nullptr);
  ~RARIDAzuvav() override;

  // Loading.
  void LoadFromFile(const std::u16string& fileName) override;
  void LoadTextFile(const std::u16string& fileName);
  void LoadTextStrings(const rtl::StringList& strings);
  void LoadTextFromString(const std::u16string& s);
  // Markup given as text: each character one byte of the document.
  void LoadFromString(const std::u16string& s) { LoadDocumentText(s, HTMLType); }
  // HTML or text held in the stream as UTF-16 (an odd last byte ignored);
  // the URL becomes the current file as given. Pictures are refused.
  void LoadStream(const std::u16string& url, rtl::MemoryStream* stream, ThtmlFileType ft);
  // The current file again, with its type; nothing without one.
  void Reload();
  virtual void Clear();
  // A link target or resource name as a local path: network names come
  // back unchanged (never fetched); others are resolved against the base,
  // or the current file's folder, and made absolute.
  virtual std::u16string HTMLExpandFilename(const std::u16string& fileName);
  // The folder a name beginning with "/" is taken from; empty: the root.
  std::u16string ServerRoot;

  // Rendering.
  docengine::TSize FullDisplaySize(int formatWidth) override;
  void SetDefBackground(graphics::Color color) override;
  std::unique_ptr<docengine::TgtMetafileList> MakePagedMetaFiles(int width, int height) override;
  // The pages of MakePagedMetaFiles, each handed over as soon as it is
  // recorded and freed after.
  int StreamPagedMetaFiles(int width, int height,
                           const std::function<void(const graphics::Metafile&)>& onPage) override;
  std::unique_ptr<graphics::Metafile> MakeMetaFile(int yTop, int formatWidth, int width, int height);
  std::unique_ptr<graphics::Bitmap> MakeBitmap(int yTop, int formatWidth, int width, int height);

  // Properties.
  graphics::Color DefBackground() const { return FBackGround; }
  const std::u16string& DefFontName() const { return FFontName; }
  void SetDefFontName(const std::u16string& v) { FFontName = v; }
  const std::u16string& DefPreFontName() const { return FPreFontName; }
  void SetDefPreFontName(const std::u16string& v);
  int DefFontSize() const { return FFontSize; }
  void SetDefFontSize(int v) { FFontSize = v; }
  graphics::Color DefFontColor() const { return FFontColor; }
  void SetDefFontColor(graphics::Color v) { FFontColor = v; }
  int MarginHeight() const { return FMarginHeight; }
  int MarginWidth() const { return FMarginWidth; }
  void SetMarginHeight(int v) { FMarginHeight = v; }
  void SetMarginWidth(int v) { FMarginWidth = v; }
  int ImageCacheCount() const { return FImageCacheCount; }
  void SetImageCacheCount(int v) { FImageCacheCount = std::clamp(v, 0, 20); }
  double PrintScale() const { return FPrintScale; }
  void SetPrintScale(double v) { FPrintScale = v > 4.0 ? 4.0 : v < 0.25 ? 0.25 : v; }
  uint16_t htOptions() const { return FOptions; }
  void SethtOptions(uint16_t options);
  bool Processing() const { return FProcessing; }
  const std::u16string& DocumentSource() const { return FDocumentSource; }
  const std::u16string& CurrentFile() const { return FCurrentFile; }
  ThtmlFileType CurrentFileType() const { return FCurrentFileType; }
  const std::u16string& DocumentTitle() const { return FTitle; }
  int MaxVertical() const { return FMaxVertical; }
  int CodePage() const { return FCodePage; }
  TSectionList& SectionList() { return *FSectionList; }
  ViewerHost& Host() { return *host_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  void ChangeProcessing(bool on);
  void htProgressInit();
  void htProgress(int percent) override;
  void htProgressEnd();

  std::function<void(RARIDAzuvav*, bool)> OnProcessing;
  std::function<void(RARIDAzuvav*, TProgressStage, int)> OnProgress;
  std::function<void(RARIDAzuvav*, std::u16string&)> OnParseBegin;
  std::function<void(RARIDAzuvav*)> OnParseEnd;
  // Each META of a parse.
  std::function<void(RARIDAzuvav*, const std::u16string& httpEq, const std::u16string& name,
                     const std::u16string& content)>
      OnMeta;
  // After a load whose document asked to refresh: the delay in seconds and
  // the URL as written. Nothing here follows it.
  std::function<void(RARIDAzuvav*, int delay, const std::u16string& url)> OnMetaRefresh;
  std::function<void(RARIDAzuvav*, const std::u16string& command, const rtl::StringList& params,
                     std::u16string& s)>
      OnInclude;
  std::function<void(RARIDAzuvav*, const std::u16string& src, int loop, bool stop)> OnSoundRequest;
  std::function<void(RARIDAzuvav*, const std::u16string& rel, const std::u16string& rev,
                     const std::u16string& href)>
      OnLink;
  // The META handler of the parse: OnMeta, and a refresh recorded for the
  // end of the load.
  void MetaTagFound(const std::u16string& httpEq, const std::u16string& name, const std::u16string& content);

 protected:
  virtual void LoadFileOfType(const std::u16string& fileName, ThtmlFileType ft);
  void LoadDocumentText(const std::u16string& text, ThtmlFileType ft);
  // The parse's events bound to this viewer's handlers.
  struct TParseEvents ParseEvents();
  void FireRefresh();
  void PrepareForLoad();
  void FinishLoad();
  void LayoutForWindow();

 private:
  void LoadFile(const std::u16string& fileName, ThtmlFileType ft);
  void ReportLayoutError(const std::u16string& message) override;
  void BackgroundChanged() override {}
  void Note(const std::u16string& line) override { host_->Note(line); }
  std::u16string ReadSourceFile(const std::u16string& fileName, bool html);
  // Lays a copy of the document out once and records its pages in order;
  // false when busy or empty.
  bool MakePages(int width, int height, const std::function<void(std::unique_ptr<graphics::Metafile>)>& onPage);
  // One page from the document Y pageTop: an ordinary draw, or the parts of
  // a table that repeats its head and foot, each in its own band and clip.
  void DrawPage(TSectionList& copy, gdi::Canvas& canvas, int width, int height, int pageTop, int bandRight);

  std::shared_ptr<ViewerHost> host_;
  std::unique_ptr<TSectionList> FSectionList;
  int width_ = 150, height_ = 150;
  int FCodePage = 0;
  bool DontDraw = false;
  std::u16string FTitleParsed, FBaseParsed, FBaseTargetParsed;
  std::u16string FTitle, FBase, FBaseEx, FBaseTarget, FCurrentFile;
  ThtmlFileType FCurrentFileType = HTMLType;
  std::u16string FFontName = u"Times New Roman", FPreFontName = u"Courier New";
  graphics::Color FFontColor = clBtnText, FHotSpotColor = graphics::clBlue, FVisitedColor = graphics::clPurple,
                  FOverColor = graphics::clBlue, FBackGround = clBtnFace;
  int FVisitedMaxCount = 50;
  int FFontSize = 12;
  bool FProcessing = false;
  int FImageCacheCount = 5;
  ScrollStyle FScrollBars = ssBoth;
  THTMLBorderStyle FBorderStyle = htFocused;
  uint16_t FOptions = 20;
  int sbWidth = 17;
  int ScrollWidth = 0;
  int FMaxVertical = 0;
  uint8_t FCharset = graphics::DEFAULT_CHARSET;
  int FMarginHeight = 5, FMarginWidth = 10;
  std::u16string FDocumentSource;
  double FPrintScale = 1.0;
  int FRefreshDelay = 0;
  std::u16string FRefreshURL;
};

// Makes the document engine's HTML render interface create headless viewers
// for the file names it is given. Safe to call more than once.
void InstallViewerFactory();

// The characters of a markup file as the parser reads them.
std::u16string HtmlSourceFromBytes(const std::string& bytes);

}  // namespace html
