#include "docs/framework/documents.h"

#include "platform/rtl/streams.h"

namespace framework {

void TgtDocumentInfo::Assign(const TgtDocumentInfo& ASource, TgtDocumentInfo& ADest) {
  ADest.SetAuthor(ASource.Author());
  ADest.SetSubject(ASource.Subject());
  ADest.SetKeyWords(ASource.KeyWords());
  ADest.SetTitle(ASource.Title());
  ADest.SetCreator(ASource.Creator());
  ADest.SetComments(ASource.Comments());
}

std::unique_ptr<TgtDocumentInfo> TgtDocumentInfo::Clone() const {
  auto copy = std::make_unique<TgtDocumentInfo>();
  Assign(*this, *copy);
  return copy;
}

TgtBaseDocumentHandler::TgtBaseDocumentHandler() = default;
TgtBaseDocumentHandler::~TgtBaseDocumentHandler() = default;

TgtPage* TgtBaseDocumentHandler::GetPage(int32_t) { return nullptr; }
int32_t TgtBaseDocumentHandler::GetPageCount() { return 0; }
void TgtBaseDocumentHandler::LoadFromStream(rtl::Stream&, const std::u16string&) {}

void TgtBaseDocumentHandler::LoadFromOwnedStream(std::unique_ptr<rtl::Stream> Stream, const std::u16string& Password) {
  if (!Stream) return;
  FOwnedStream = std::move(Stream);
  LoadFromStream(*FOwnedStream, Password);
}

bool TgtBaseDocumentHandler::Save() { return false; }
bool TgtBaseDocumentHandler::SaveToFile(const std::u16string&) { return false; }
bool TgtBaseDocumentHandler::SaveToStream(rtl::Stream&) { return false; }

void TgtBaseDocumentHandler::RequestOutput(TgtOutputItem OutputItem, int32_t PageNumber, int32_t PageCount) {
  if (OnNeedOutputFileName) {
    TgtNeedOutputFileNameEventArgs args(OutputItem, PageNumber, PageCount);
    OnNeedOutputFileName(this, args);
    FOutFilePath = args.FileName;
    // A stream answered for an earlier save is not this save's output.
    FOutStream = nullptr;
    FStreamOutput = false;
  } else if (OnNeedOutputStream) {
    TgtNeedOutputStreamEventArgs args(OutputItem, PageNumber, PageCount);
    OnNeedOutputStream(this, args);
    FOutStream = args.OutputStream;
    FStreamOutput = true;
  }
}

void TgtBaseDocumentHandler::DoBeginAssignPage(int32_t InputPageNumber) {
  if (!BeginAssignPage) return;
  TgtBeginCopyPageEventArgs args{InputPageNumber};
  BeginAssignPage(this, args);
}

void TgtBaseDocumentHandler::DoEndAssignPage(int32_t InputPageNumber, int32_t OutputPageNumber) {
  if (!EndAssignPage) return;
  TgtEndCopyPageEventArgs args{InputPageNumber, OutputPageNumber};
  EndAssignPage(this, args);
}

TgtZoomViewer::~TgtZoomViewer() = default;

void TgtZoom::SetZoomMode(TgtZoomMode value) {
  FZoomMode = value;
  if (FViewer) FViewer->ApplyZoomMode(value);
}

int32_t TgtZoom::Percent() {
  if (FViewer) FPercent = FViewer->CurrentZoom();
  return FPercent;
}

void TgtZoom::SetPercent(int32_t value) {
  FPercent = value;
  if (FViewer) FViewer->ApplyZoomPercent(value);
  FZoomMode = zmCustom;
}

}  // namespace framework
