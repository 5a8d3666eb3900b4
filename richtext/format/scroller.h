// The scrolling base of the document control, without a window: it keeps
// the document area, the scroll positions (vertical in small steps of
// VSmallStep pixels) and the control's size, and asks a host for what only
// a window has. The default host is headless: no window exists, so the
// scroll bars are never updated and the small step stays 1; a widget that
// shows the control implements the host and tells the scroller when its
// window was made and when it was resized.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/gdi/canvas.h"
#include "richtext/format/background.h"

namespace richtext {

class TRVScroller;

// Mouse cursors the document asks for (numbers of the control's cursor set).
constexpr int crDefault = 0, crArrow = -2, crIBeam = -4, crJump = 101, crRVFlipArrow = 106, crRVLayingIBeam = 107;

class ScrollerHost {
 public:
  virtual ~ScrollerHost() = default;
  // Whether the window exists; until it does the scroller keeps its own size.
  virtual bool WindowExists() { return false; }
  // The client size of the window (asked only while it exists).
  virtual int ClientWidth() { return 0; }
  virtual int ClientHeight() { return 0; }
  // The ranges or positions changed: the host shows them on its bars.
  virtual void ScrollBarsChanged(TRVScroller&) {}
  virtual void Invalidate() {}
  virtual void InvalidateRect(const gdi::Rect&) {}
  virtual void Update() {}
  virtual void SetCursor(int /*Cursor*/) {}
  // An empty hint hides the shown one.
  virtual void ShowHint(const std::u16string& /*Hint*/) {}
  virtual void Beep() {}
  // A deferred event waits in the scroller's queue for the host to drain.
  virtual void EventPosted() {}
  virtual gdi::Point ClientToScreen(gdi::Point P) { return P; }
  virtual gdi::Point ScreenToClient(gdi::Point P) { return P; }
};

enum TBorderStyle { bsNone, bsSingle };


class TRVScroller {
 public:
  TRVScroller();
  virtual ~TRVScroller();
  TRVScroller(const TRVScroller&) = delete;
  TRVScroller& operator=(const TRVScroller&) = delete;

  // The host is borrowed; nullptr goes back to the headless one.
  void SetHost(ScrollerHost* Host);
  ScrollerHost& Host() { return *host_; }
  bool WindowExists() { return host_->WindowExists(); }
  // Called by the host once its window exists: the small step becomes 10,
  // then the reset hook and the client-size hook run.
  void WindowCreated();
  // Called by the host after its window changed size.
  void WindowResized() { Resized(); }

  // The control's size; the client size is the window's once it exists.
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int Width, int Height);
  int ClientWidth();
  int ClientHeight();
  gdi::Canvas& Canvas() { return *canvas_; }

  int VSmallStep() const { return vSmallStep_; }
  int WheelStep = 2;
  bool Tracking = true, UseXPThemes = true;
  TBorderStyle BorderStyle = bsSingle;
  TRVPaletteAction DoInPaletteMode = rvpaCreateCopies;
  bool FullRedraw = false;
  bool VDisableNoScroll = false;
  bool HScrollVisible() const { return hScrollVisible_; }
  bool VScrollVisible() const { return vScrollVisible_; }
  void SetHScrollVisible(bool v);
  void SetVScrollVisible(bool v);

  // Positions: horizontal in pixels, vertical in small steps.
  int HPos() const { return hPos_; }
  int VPos() const { return vPos_; }
  int AreaWidth() const { return areaWidth_; }
  int AreaHeight() const { return areaHeight_; }
  int HScrollPos() const { return hPos_; }
  int VScrollPos() const { return vPos_; }
  int HScrollMax();
  int VScrollMax();
  void SetHScrollPos(int Pos);
  void SetVScrollPos(int Pos);
  // Stores the area (height in small steps) and clamps the positions;
  // nothing while the window does not exist.
  void UpdateScrollBars(int XS, int YS, bool UpdateH, bool UseDNS);
  // Y in pixels.
  void ScrollTo(int Y);
  void ScrollToNoRedraw(int Y);
  // A wheel turn of Notches (positive: down) scrolls WheelStep lines of
  // small steps each.
  void WheelScroll(int Notches);

  // Deferred events, run later from the host's message loop.
  void PostEvent(std::function<void()> Event);
  // Runs the events waiting now (those they post wait for the next call).
  void DrainPostedEvents();
  size_t PostedEventCount() const { return posted_.size(); }

 protected:
  // Stores the small step as it is (the control's setter checks it).
  void StoreVSmallStep(int Value) { vSmallStep_ = Value; }
  virtual void AfterVScroll() {}
  virtual void AfterHScroll() {}
  // The window changed size.
  virtual void Resized() { ClientSizeChanged(); }
  // The client size changed: by default the bars follow the client size.
  virtual void ClientSizeChanged() { UpdateScrollBars(areaWidth_, areaHeight_, true, true); }
  // The scroll position goes back to the start.
  virtual void ResetScroll() { hPos_ = vPos_ = 0; }
  virtual void RepaintAfterScroll() { host_->Invalidate(); }

 private:
  void Changed() { host_->ScrollBarsChanged(*this); }
  ScrollerHost* host_;
  gdi::HDC screenDC_ = nullptr;
  std::unique_ptr<gdi::Canvas> canvas_;
  int width_ = 100, height_ = 40;
  int vSmallStep_ = 1;
  int hPos_ = 0, vPos_ = 0, areaWidth_ = 0, areaHeight_ = 0;
  bool hScrollVisible_ = true, vScrollVisible_ = true;
  std::deque<std::function<void()>> posted_;
};

}  // namespace richtext
