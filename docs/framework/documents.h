#pragma once
// The document contract: the handler base every document class derives from
// (loading, pages, saving through the output events), the document and page
// bases, the event arguments, the document information and the option
// classes of the document viewer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "docs/framework/classes.h"
#include "platform/rtl/classes.h"

namespace rtl {
class Stream;
}
namespace gdi {
class Canvas;
}

namespace framework {

class TgtBaseDocument;
class TgtZoom;

class TgtNeedPasswordEventArgs {
 public:
  explicit TgtNeedPasswordEventArgs(TgtDocumentOperation AOperation, int32_t AAttemptCount = 0)
      : FOperation(AOperation), FAttemptCount(AAttemptCount) {}
  bool Cancel = false;
  bool ForceFullPermission = false;
  std::u16string Password;
  TgtDocumentOperation Operation() const { return FOperation; }
  int32_t AttemptCount() const { return FAttemptCount; }

 private:
  TgtDocumentOperation FOperation;
  int32_t FAttemptCount;
};

// Shared by the two output events: which output is wanted.
class TgtOutputEventArgs {
 public:
  TgtOutputEventArgs(TgtOutputItem AOutputItem, int32_t APageNumber, int32_t APageCount)
      : FOutputItem(AOutputItem), FPageNumber(APageNumber), FPageCount(APageCount) {}
  TgtOutputItem OutputItem() const { return FOutputItem; }
  int32_t PageNumber() const { return FPageNumber; }
  int32_t PageCount() const { return FPageCount; }

 private:
  TgtOutputItem FOutputItem;
  int32_t FPageNumber;
  int32_t FPageCount;
};

class TgtNeedOutputFileNameEventArgs : public TgtOutputEventArgs {
 public:
  using TgtOutputEventArgs::TgtOutputEventArgs;
  std::u16string FileName;
};

class TgtNeedOutputStreamEventArgs : public TgtOutputEventArgs {
 public:
  using TgtOutputEventArgs::TgtOutputEventArgs;
  std::u16string Extension;
  // Borrowed: the handler that supplies it keeps it.
  rtl::Stream* OutputStream = nullptr;
};

struct TgtBeginCopyPageEventArgs {
  int32_t InputPageNumber = 0;
};
struct TgtEndCopyPageEventArgs {
  int32_t InputPageNumber = 0;
  int32_t OutputPageNumber = 0;
};
struct TgtPageChangedEventArgs {
  int32_t PageCount = 0;
  int32_t PageNumber = 0;
};
struct TgtZoomChangedEventArgs {
  TgtZoom* Zoom = nullptr;
};
struct TgtDocumentLoadingEventArgs {};
struct TgtDocumentLoadedEventArgs {};
struct TgtDocumentClosingEventArgs {};
struct TgtDocumentClosedEventArgs {};
struct TgtDocItemActivityEventArgs {
  TgtDocItemActivity Activity = ffaMouseEnter;
  TgtDocItem* DocItem = nullptr;
};

using TgtNeedPasswordEvent = std::function<void(rtl::Object* Sender, TgtNeedPasswordEventArgs&)>;
using TgtNeedOutputFileName = std::function<void(rtl::Object* Sender, TgtNeedOutputFileNameEventArgs&)>;
using TgtNeedOutputStreamEvent = std::function<void(rtl::Object* Sender, TgtNeedOutputStreamEventArgs&)>;
using TgtBeginCopyPageEvent = std::function<void(rtl::Object* Sender, TgtBeginCopyPageEventArgs&)>;
using TgtEndCopyPageEvent = std::function<void(rtl::Object* Sender, TgtEndCopyPageEventArgs&)>;
using TgtPageChangedEvent = std::function<void(rtl::Object* Sender, TgtPageChangedEventArgs&)>;
using TgtZoomChangedEvent = std::function<void(rtl::Object* Sender, TgtZoomChangedEventArgs&)>;
using TgtDocumentLoadingEvent = std::function<void(rtl::Object* Sender, TgtDocumentLoadingEventArgs&)>;
using TgtDocumentLoadedEvent = std::function<void(rtl::Object* Sender, TgtDocumentLoadedEventArgs&)>;
using TgtDocumentClosingEvent = std::function<void(rtl::Object* Sender, TgtDocumentClosingEventArgs&)>;
using TgtDocumentClosedEvent = std::function<void(rtl::Object* Sender, TgtDocumentClosedEventArgs&)>;
using TgtDocItemActivityEvent = std::function<void(rtl::Object* Sender, TgtDocItemActivityEventArgs&)>;

class TgtDocumentInfo {
 public:
  // Word files' information extends the class.
  virtual ~TgtDocumentInfo() = default;
  const std::u16string& Author() const { return FAuthor; }
  const std::u16string& Title() const { return FTitle; }
  const std::u16string& Creator() const { return FCreator; }
  const std::u16string& Subject() const { return FSubject; }
  const std::u16string& KeyWords() const { return FKeyWords; }
  const std::u16string& Comments() const { return FComments; }
  void SetAuthor(const std::u16string& value) { FAuthor = value; }
  void SetTitle(const std::u16string& value) { FTitle = value; }
  void SetCreator(const std::u16string& value) { FCreator = value; }
  void SetSubject(const std::u16string& value) { FSubject = value; }
  void SetKeyWords(const std::u16string& value) { FKeyWords = value; }
  void SetComments(const std::u16string& value) { FComments = value; }

  static void Assign(const TgtDocumentInfo& ASource, TgtDocumentInfo& ADest);
  std::unique_ptr<TgtDocumentInfo> Clone() const;

 private:
  std::u16string FAuthor, FTitle, FCreator, FSubject, FKeyWords, FComments;
};

// Encoder options: no class of the system sets any.
class TgtEncoderParams {};

// The handler base. A new handler has no document information, unit
// muPixels and is not loaded; its operations do nothing, have no pages and
// report false, and concrete classes override what their capabilities
// promise.
class TgtBaseDocumentHandler : public rtl::Persistent {
 public:
  TgtBaseDocumentHandler();
  ~TgtBaseDocumentHandler() override;

  virtual TgtMeasurementUnit GetMeasurementUnit() const { return FMeasurementUnit; }
  virtual void SetMeasurementUnit(TgtMeasurementUnit value) { FMeasurementUnit = value; }
  TgtMeasurementUnit MeasurementUnit() const { return GetMeasurementUnit(); }

  // Class functions: a derived class hides them with its own; the registry
  // reads them through the class reference.
  static TgtEngineCapabilities GetEngineCapabilities() { return 0; }
  static TgtDocumentType GetDocumentType() { return dtFlow; }

  // 1-based; the page stays the document's. nullptr when there is none.
  virtual TgtPage* GetPage(int32_t Index);
  virtual int32_t GetPageCount();
  virtual void LoadFromFile(const std::u16string& FileName, const std::u16string& Password) = 0;
  // The stream is borrowed: it must outlive the document's use of it.
  virtual void LoadFromStream(rtl::Stream& Stream, const std::u16string& Password);
  // The document takes the stream and frees it with itself.
  void LoadFromOwnedStream(std::unique_ptr<rtl::Stream> Stream, const std::u16string& Password);
  virtual bool Save();
  virtual bool SaveToFile(const std::u16string& FileName);
  virtual bool SaveToStream(rtl::Stream& Stream);

  bool IsLoaded() const { return FIsLoaded; }
  TgtEncoderParams* EncoderParams() const { return FEncoderParams.get(); }
  TgtDocumentInfo* DocumentInfo() const { return FDocumentInFo.get(); }
  // A reader puts what the source says here (null for nothing).
  void SetDocumentInfo(std::unique_ptr<TgtDocumentInfo> value) { FDocumentInFo = std::move(value); }

  TgtBeginCopyPageEvent BeginAssignPage;
  TgtEndCopyPageEvent EndAssignPage;
  TgtNeedOutputFileName OnNeedOutputFileName;
  TgtNeedOutputStreamEvent OnNeedOutputStream;
  TgtNeedPasswordEvent OnNeedPassword;

  // Where the output goes, as the last RequestOutput left it.
  const std::u16string& OutFilePath() const { return FOutFilePath; }
  void SetOutFilePath(const std::u16string& value) { FOutFilePath = value; }
  rtl::Stream* OutStream() const { return FOutStream; }
  bool StreamOutput() const { return FStreamOutput; }

 protected:
  // Asks OnNeedOutputFileName for a file name or, when that is unassigned,
  // OnNeedOutputStream for a stream (StreamOutput then true); with neither,
  // OutFilePath stays as it is.
  void RequestOutput(TgtOutputItem OutputItem, int32_t PageNumber, int32_t PageCount);
  void DoBeginAssignPage(int32_t InputPageNumber);
  void DoEndAssignPage(int32_t InputPageNumber, int32_t OutputPageNumber);

  std::unique_ptr<TgtEncoderParams> FEncoderParams;
  std::unique_ptr<TgtDocumentInfo> FDocumentInFo;
  std::u16string FFileName;
  bool FIsLoaded = false;
  TgtMeasurementUnit FMeasurementUnit = muPixels;
  // The source stream; FOwnedStream holds it when the document frees it.
  rtl::Stream* FStream = nullptr;
  std::unique_ptr<rtl::Stream> FOwnedStream;

 private:
  std::u16string FOutFilePath;
  rtl::Stream* FOutStream = nullptr;
  bool FStreamOutput = false;
};

class TgtBaseDocument : public TgtBaseDocumentHandler {
 public:
  // Fills this document with the pages of SourceDocument that the range
  // text selects; a text that does not fit raises ExInvalidPageError.
  virtual void Assign(TgtBaseDocument& SourceDocument, const std::u16string& PageRange) = 0;
  using TgtBaseDocumentHandler::Assign;
};

class TgtBasePage : public TgtPage {
 public:
  // The whole page onto the canvas, fitted to AWidth x AHeight device pixels
  // at the given resolution and turned by ARotation degrees.
  virtual void Draw(gdi::Canvas& ACanvas, int32_t AWidth, int32_t AHeight, int32_t AxDPI, int32_t AyDPI,
                    int32_t ARotation) = 0;
  using TgtPage::Draw;
};

// A class reference: what the registry keeps for a document class.
struct TgtDocumentClass {
  const char* Name;
  std::unique_ptr<TgtBaseDocument> (*Create)();
  TgtEngineCapabilities (*GetEngineCapabilities)();
  TgtDocumentType (*GetDocumentType)();
  // Matches a document to its class in the viewer-side lists.
  const std::type_info& Type;
};

// The one class reference of T.
template <class T>
const TgtDocumentClass* DocumentClassOf() {
  static const TgtDocumentClass ref{
      typeid(T).name(),
      []() -> std::unique_ptr<TgtBaseDocument> {
        if constexpr (std::is_abstract_v<T>) return nullptr;
        else return std::make_unique<T>();
      },
      &T::GetEngineCapabilities, &T::GetDocumentType, typeid(T)};
  return &ref;
}

struct TgtPasswordOptions {
  int32_t AllowedAttempts = 3;
  bool ForceFullPermission = false;
  bool ShowDialog = true;
};

struct TgtRenderingOptions {
  int32_t DPIX = 96;
  int32_t DPIY = 96;
};

class TgtViewerPreferences {
 public:
  TgtPasswordOptions& Password() { return FPassword; }
  TgtRenderingOptions& Rendering() { return FRendering; }
  TgtViewerOperations AllowedOperations = SetBit(voFormFilling) | SetBit(voCommenting);

 private:
  TgtPasswordOptions FPassword;
  TgtRenderingOptions FRendering;
};

// What a zoom setting talks to: the document viewer, when there is one.
class TgtZoomViewer {
 public:
  virtual ~TgtZoomViewer();
  virtual int32_t CurrentZoom() = 0;
  virtual void ApplyZoomPercent(int32_t percent) = 0;
  virtual void ApplyZoomMode(TgtZoomMode mode) = 0;
};

class TgtZoom {
 public:
  // The viewer is borrowed and may be null.
  explicit TgtZoom(TgtZoomViewer* AViewer) : FViewer(AViewer) {}
  TgtZoomMode ZoomMode() const { return FZoomMode; }
  void SetZoomMode(TgtZoomMode value);
  // Asks the bound viewer for its current zoom first.
  int32_t Percent();
  // Passes the value to the viewer and switches the mode to zmCustom.
  void SetPercent(int32_t value);
  // Percent is stored with the component only for a custom zoom.
  bool IsPercentStored() const { return FZoomMode == zmCustom; }

 private:
  TgtZoomViewer* FViewer;
  TgtZoomMode FZoomMode = zmFitWidth;
  int32_t FPercent = 100;
};

struct TgtPageDestination {
  int32_t PageNumber = 0;
  int32_t X = 0;
  int32_t Y = 0;
};

}  // namespace framework
