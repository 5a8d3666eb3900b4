#pragma once
// Components that hand the pages of a control that paginates by itself (the
// HTML viewer, the rich-text print object and report helper) to a document
// engine, so that those controls produce a PDF without drawing anything of
// their own. The controls live in other libraries and implement the small
// interfaces below; this library knows neither HTML nor RTF.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/engine_base.h"
#include "docengine/utils.h"
#include "platform/graphics/color.h"

namespace gdi {
class Canvas;
struct Rect;
}  // namespace gdi
namespace graphics {
class Metafile;
}

namespace docengine {

using TgtMetafileList = std::vector<std::unique_ptr<graphics::Metafile>>;

// The HTML viewer's side: a document laid out at a width and cut into pages
// recorded as metafiles.
class TgtPagedMetafileSource {
 public:
  virtual ~TgtPagedMetafileSource() = default;
  virtual void LoadFromFile(const std::u16string& fileName) = 0;
  // The size the document takes when laid out at width pixels.
  virtual TSize FullDisplaySize(int width) = 0;
  virtual void SetDefBackground(graphics::Color color) = 0;
  // One metafile per page of width x height pixels; null when the viewer is
  // busy or holds no document.
  virtual std::unique_ptr<TgtMetafileList> MakePagedMetaFiles(int width, int height) = 0;
  // The same pages handed to onPage one at a time, each freed when the call
  // returns, so that a long document never holds all its pages; the number
  // of pages handed over, 0 when busy or empty. An error stops the pages
  // where it happens. The default makes the list and hands it over.
  virtual int StreamPagedMetaFiles(int width, int height,
                                   const std::function<void(const graphics::Metafile& page)>& onPage);
};

using TgtPagedMetafileSourceFactory = std::function<std::unique_ptr<TgtPagedMetafileSource>()>;
// Process-wide, installed by the HTML library; an empty function removes it.
void SetPagedMetafileSourceFactory(TgtPagedMetafileSourceFactory factory);

class EHtmlUnavailable : public rtl::Exception {
 public:
  EHtmlUnavailable() : rtl::Exception(std::u16string(u"HTML rendering is not available in this version")) {}
};

enum TgtRichFormatOption { rfoImages, rfoComponents, rfoBullets };
using TgtRichFormatOptions = EnumSet<TgtRichFormatOption>;

// A rich-text print object: pages formatted once, each drawn as a preview.
class TgtRichTextPrintObject {
 public:
  virtual ~TgtRichTextPrintObject() = default;
  virtual void SetMetafileCompatibility(bool value) = 0;
  virtual void FormatPages(TgtRichFormatOptions options) = 0;
  virtual int PagesCount() const = 0;
  // The page size in pixels at 100 %.
  virtual int Preview100PercentWidth() const = 0;
  virtual int Preview100PercentHeight() const = 0;
  // Page is 1-based.
  virtual void DrawPreview(int page, gdi::Canvas& canvas, const gdi::Rect& rect) = 0;
};

// A rich-text report helper: formats one page more at each call.
class TgtRichTextReportHelper {
 public:
  virtual ~TgtRichTextReportHelper() = default;
  virtual void SetMetafileCompatibility(bool value) = 0;
  // Each engine page records on a canvas of its own: the canvas is valid
  // during the call only, here and in DrawPage.
  virtual void Init(gdi::Canvas& canvas, int width) = 0;
  // Formats the next page of at most maxHeight pixels; PagesCount grows
  // while there is content left.
  virtual void FormatNextPage(int maxHeight) = 0;
  virtual int PagesCount() const = 0;
  // Page is 1-based.
  virtual void DrawPage(int page, gdi::Canvas& canvas, bool preview, int height) = 0;
};

// The common part: the bound engine and who begins and ends its document.
// With DoBeginDoc and DoEndDoc both off, several renderings add their pages
// to one document the caller begins and ends.
class TgtExportInterface : public TgtBaseComponent {
 public:
  explicit TgtExportInterface(rtl::Component* owner = nullptr) : TgtBaseComponent(owner) {}
  ~TgtExportInterface() override;

  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }
  // Not owned; null once the engine is destroyed.
  TgtCustomDocumentEngine* Engine() const;
  void SetEngine(TgtCustomDocumentEngine* engine);
  bool DoBeginDoc() const { return FDoBeginDoc; }
  void SetDoBeginDoc(bool value) { FDoBeginDoc = value; }
  bool DoEndDoc() const { return FDoEndDoc; }
  // Turned off with an engine bound, the engine's OnAfterEndDoc handler is
  // replaced by HandleAfterEndDoc until the caller's EndDoc runs, so that
  // this interface learns that its document is closed.
  void SetDoEndDoc(bool value);
  bool DocStarted() const { return FDocStarted; }

  // Runs the caller's saved handler, closes this interface's document state
  // and gives the engine its handler back.
  void HandleAfterEndDoc(rtl::Object* sender);

  std::u16string ClassName() const override { return u"TgtExportInterface"; }

 protected:
  // Begins the engine's document (DoBeginDoc, none open here) or a new page
  // (one open here); the first page of a rendering into the caller's
  // document goes into the caller's current page.
  void BeginRendering();
  void EndRendering();
  // The bound engine, or ENoEngine.
  TgtCustomDocumentEngine& RequireEngine() const;
  // Runs a rendering; on an error a document this interface began is
  // abandoned (no half-written file) and the error passed on.
  void Guarded(const std::function<void()>& render);

  bool FVisible = true;
  bool FAlreadyPrepared = true;
  bool FDoBeginDoc = true;
  bool FDoEndDoc = true;
  bool FDocStarted = false;

 private:
  void RestoreHandler();

  TgtCustomDocumentEngine* FEngine = nullptr;
  std::weak_ptr<void> FEngineLife;
  TgtNotifyEvent FAfterEndDoc;
  bool FHandlerInstalled = false;
  bool FBeganDoc = false;
};

class ENoEngine : public rtl::Exception {
 public:
  ENoEngine() : rtl::Exception(std::u16string(u"No document engine is assigned")) {}
};

class TgtHtmlViewInterface : public TgtExportInterface {
 public:
  explicit TgtHtmlViewInterface(rtl::Component* owner = nullptr) : TgtExportInterface(owner) {}

  // Widen the pages when the content is wider than the page's content width.
  bool AutoSizePage() const { return FAutoSizePage; }
  void SetAutoSizePage(bool value) { FAutoSizePage = value; }

  // Plays the viewer's pages into the engine, one engine page each.
  void RenderDocument(TgtPagedMetafileSource& viewer);
  // Loads the file into a viewer of the installed factory and renders it;
  // EHtmlUnavailable without one.
  void RenderDocument(const std::u16string& fileName);

  std::u16string ClassName() const override { return u"TgtHtmlViewInterface"; }

 private:
  bool FAutoSizePage = true;
};

class TgtDuvoZareInterface : public TgtExportInterface {
 public:
  explicit TgtDuvoZareInterface(rtl::Component* owner = nullptr) : TgtExportInterface(owner) {}

  // Pages of the print object at its own page size; formatted here first
  // unless alreadyFormatted.
  void RenderDocument(TgtRichTextPrintObject& printObject, bool alreadyFormatted);
  // Pages of the report helper in the engine page's content area.
  void RenderDocument(TgtRichTextReportHelper& helper);

  std::u16string ClassName() const override { return u"TgtDuvoZareInterface"; }
};

}  // namespace docengine
