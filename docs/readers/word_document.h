#pragma once
// Word documents as the registry hands them out: a handler that opens the
// source through a reader's parser set, lays the whole document out at load
// time and keeps the laid-out pages; a document over it whose pages draw
// their laid-out items through the registered canvas onto a metafile and
// replay that, scaled, onto the target.
//
// A reader plugs in with a parser factory (its package and parser over the
// stream and the document's mediator) and the format predictions its
// document class accepts; see TgtWordDocument.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/documents.h"
#include "docs/framework/errors.h"
#include "docs/framework/word_mediator.h"
#include "docs/framework/word_pages.h"
#include "docs/framework/word_sections.h"
#include "platform/raster/startup.h"
#include "docs/readers/word_parser.h"

namespace rtl {
class Stream;
}

namespace readers {

class EDOCXExceptions : public framework::ExgtException {
 public:
  using framework::ExgtException::ExgtException;
};
// "File Not Found".
class ExFileNotFound : public EDOCXExceptions {
 public:
  ExFileNotFound() : EDOCXExceptions(std::u16string(u"File Not Found")) {}
};
// "File Open error".
class ExFileOpenError : public EDOCXExceptions {
 public:
  ExFileOpenError() : EDOCXExceptions(std::u16string(u"File Open error")) {}
};

// Makes a reader's parser over the stream (read from its start; borrowed,
// it outlives the parser) and the mediator. A parser that needs a package
// owns it. Load errors of the reader are thrown from here or from the
// parser's Initialize.
using TgtWordParserFactory =
    std::function<std::unique_ptr<TgtWordParser>(rtl::Stream& AStream, framework::TgtDocumentMediator& AMediator)>;

// The layout gives up past this many pages with a clear error rather than
// filling memory: no real document comes near it.
constexpr int32_t kMaxWordPages = 20000;

class TgtWordDocumentHandler {
 public:
  // The document is borrowed (the mediator refers to it).
  TgtWordDocumentHandler(framework::TgtBaseDocumentHandler* ADocument, TgtWordParserFactory AFactory);
  ~TgtWordDocumentHandler();
  TgtWordDocumentHandler(const TgtWordDocumentHandler&) = delete;
  TgtWordDocumentHandler& operator=(const TgtWordDocumentHandler&) = delete;

  // ExFileNotFound for a missing file, ExFileOpenError for one that does
  // not open; then loads from the opened file, which the handler keeps.
  void LoadDocument(const std::u16string& FileName);
  // Parses and lays out the whole document. The stream is borrowed. Errors
  // of the reader and of the layout pass on; pages made before stay.
  void LoadDocument(rtl::Stream& Stream);

  int32_t GetPageCount() const { return static_cast<int32_t>(Fpages.size()); }
  // The laid-out items of page AIndex (1-based) in drawing order; the
  // items stay the page's. Another index raises rtl::ListError.
  std::vector<framework::TgtDocItem*> GetPageElements(int32_t AIndex);
  // A fixed A4 default (height first, pixels); the pages carry their own.
  framework::TgtPageSize GetPageSize() const { return {1122, 794}; }
  const std::u16string& GetFileName() const { return FFilename; }
  // The reader the handler loads through (a bench times its steps apart).
  const TgtWordParserFactory& Factory() const { return FFactory; }

  bool IsLoaded() const { return FIsLoaded; }
  framework::TgtMeasurementUnit MeasurementUnit() const { return FMeasurementUnit; }
  void SetMeasurementUnit(framework::TgtMeasurementUnit value) { FMeasurementUnit = value; }
  const std::vector<std::unique_ptr<framework::TgtWordPage>>& Pages() const { return Fpages; }
  framework::TgtDocumentMediator& Mediator() const { return *FMediator; }
  // The sections of the last load, handed over (the document keeps them:
  // they own the body the pages refer to).
  std::vector<std::unique_ptr<framework::TgtSection>> TakeSections() { return std::move(FSections); }

 private:
  TgtWordParserFactory FFactory;
  std::u16string FFilename;
  std::unique_ptr<rtl::Stream> FStream;
  bool FIsLoaded = false;
  framework::TgtMeasurementUnit FMeasurementUnit = framework::muPixels;
  std::unique_ptr<framework::TgtDocumentMediator> FMediator;
  std::vector<std::unique_ptr<framework::TgtWordPage>> Fpages;
  std::vector<std::unique_ptr<framework::TgtSection>> FSections;
};

class TgtWordDocument;

// A page of a Word document: the laid-out items to draw and the paragraphs
// they came from, both borrowed from the handler's page and the model.
class TgtxWordDocumentPage : public framework::TgtBasePage {
 public:
  explicit TgtxWordDocumentPage(TgtWordDocument* ADocument);
  ~TgtxWordDocumentPage() override;

  // Pages of a loaded document take nothing.
  bool Add(std::unique_ptr<framework::TgtDocItem> AItem) override;
  // The page's paragraphs (DomElements).
  std::vector<framework::TgtDocItem*> GetPageElements() override { return FDomElements; }
  // The pixel size in points and then in the document's unit; with pixels
  // the stored pixels come back.
  framework::TgtPageSize GetPageSize() override;
  void SetPageSize(const framework::TgtPageSize& APageSize) { FPageSize = APageSize; }
  // Records the items through the registered canvas into a metafile of the
  // page's pixel size, fills (0, 0, AWidth, AHeight) white and replays the
  // recording scaled into it. Only rotation 0 is drawn: every caller
  // passes 0, another angle leaves the white page. The resolutions are not
  // used.
  void Draw(gdi::Canvas& ACanvas, int32_t AWidth, int32_t AHeight, int32_t AxDPI, int32_t AyDPI,
            int32_t ARotation) override;

  std::vector<framework::TgtDocItem*>& DomElements() { return FDomElements; }
  std::vector<framework::TgtDocItem*>& PageElements() { return FPageElements; }

 private:
  TgtWordDocument* FDocument;
  std::vector<framework::TgtDocItem*> FDomElements;
  std::vector<framework::TgtDocItem*> FPageElements;
  // Pixels, height first.
  framework::TgtPageSize FPageSize;
};

// The Word document class a reader's document class derives from: it gives
// its parser factory and the predictions (PredictFormat) it accepts; no
// predictions accept every file.
class TgtWordDocument : public framework::TgtBaseDocument {
 public:
  TgtWordDocument(TgtWordParserFactory AFactory, std::vector<std::u16string> AAcceptedFormats);
  ~TgtWordDocument() override;

  static framework::TgtEngineCapabilities GetEngineCapabilities() { return framework::SetBit(framework::ecOpen); }

  // A missing or unopenable file, or one whose first bytes predict a
  // format the class does not accept, leaves the document unloaded with no
  // pages and no error (RefuseFormat may raise one). Otherwise the handler
  // loads the file by name. The password is not used.
  void LoadFromFile(const std::u16string& FileName, const std::u16string& Password) override;
  // Loads without looking at the prediction; the stream is borrowed.
  void LoadFromStream(rtl::Stream& Stream, const std::u16string& Password) override;
  int32_t GetPageCount() override;
  // The page built at load time; nullptr outside 1..GetPageCount().
  framework::TgtPage* GetPage(int32_t Index) override;
  // Word documents are only read.
  void Assign(framework::TgtBaseDocument&, const std::u16string&) override {}

  TgtWordDocumentHandler& DOCHandler() const { return *FDOCHandler; }
  const std::vector<std::unique_ptr<framework::TgtSection>>& Sections() const { return FSections; }

 protected:
  // Called with the opened file when its prediction is not accepted; the
  // default does nothing (the document stays unloaded). A reader raises
  // here when it can tell the user something better.
  virtual void RefuseFormat(rtl::Stream& AStream, const std::u16string& APrediction);

 private:
  void BuildPages();

  std::vector<std::u16string> FAcceptedFormats;
  // Declared first so that it goes last: the pages and sections refer to
  // items the handler's pages and the sections own.
  raster::StartupToken FGDIPlusToken = 0;
  std::vector<std::unique_ptr<framework::TgtSection>> FSections;
  std::unique_ptr<TgtWordDocumentHandler> FDOCHandler;
  std::map<int32_t, std::unique_ptr<TgtxWordDocumentPage>> FPages;
};

}  // namespace readers
