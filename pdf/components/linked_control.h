#pragma once
// Viewers linked to a document component hear of its document through this
// interface: loaded, closed or saved, and a page to draw again.
#include <cstdint>

namespace pdf {

class TgtCustomPDFDocument;

enum : uint32_t {
  WM_PDFDOC_LOADED = 48946,  // 0xBF32
  WM_PDFDOC_CLOSED = 48947,  // 0xBF33, also after a save
  WM_PDFDOC_REDRAW = 48949,  // 0xBF35, a page marked for redrawing
};

class TgtLinkedControl {
 public:
  virtual ~TgtLinkedControl() = default;
  // Called synchronously on the component's thread.
  virtual void DocumentMessage(uint32_t Msg, TgtCustomPDFDocument* Document) = 0;
};

}  // namespace pdf
