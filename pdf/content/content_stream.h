#pragma once
// The view of one content stream: the object a page, form or appearance
// displays its operators through. The operator interpreter is not built yet:
// Display takes the page frame and draws nothing, so a page display shows
// its frame (start, clip, state saves, end) on the device and no content.
#include <cstdint>

#include "pdf/content/export_device.h"
#include "pdf/content/state.h"
#include "pdf/core/element.h"
#include "pdf/core/pd_stream.h"

namespace pdf {

class TgtPDDocument;
class TgtPDRect;

class TgtPDContentStream : public TgtPDElement {
 public:
  // AStream stays its owner's (the document, or the page's contents view for
  // a joined display stream), as do the document and the parent element.
  TgtPDContentStream(TgtPDDocument* AParentDoc, TgtPDStream* AStream, TgtPDElement* AParentElement);

  TgtPDStream* GetStream() const { return static_cast<TgtPDStream*>(FBaseObject); }
  // The rendering state of the display under way; borrowed.
  void SetState(TgtPDState* AState) { FState = AState; }
  TgtPDState* State() const { return FState; }
  bool IsPageContentStream() const { return FIsPageContentStream; }
  void SetIsPageContentStream(bool Value) { FIsPageContentStream = Value; }

  // Interprets the stream on the device with the page's geometry.
  void Display(TgtPDExportDevice* ExportDev, int32_t PageNum, TgtPDRect* CropBox, TgtPDRect* Box,
               int32_t Rotate, double hDPI, double vDPI);

 private:
  TgtPDState* FState = nullptr;
  bool FIsPageContentStream = false;
};

}  // namespace pdf
