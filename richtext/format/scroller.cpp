#include "richtext/format/scroller.h"

#include <algorithm>
#include <climits>

namespace richtext {

namespace {

ScrollerHost& Headless() {
  static ScrollerHost host;
  return host;
}

}  // namespace

TRVScroller::TRVScroller() : host_(&Headless()), screenDC_(gdi::GetDC()) {
  canvas_ = std::make_unique<gdi::Canvas>(screenDC_);
}

TRVScroller::~TRVScroller() {
  canvas_.reset();  // the canvas's objects leave the context first
  if (screenDC_) gdi::ReleaseDC(screenDC_);
}

void TRVScroller::SetHost(ScrollerHost* Host) { host_ = Host ? Host : &Headless(); }

void TRVScroller::WindowCreated() {
  vSmallStep_ = 10;
  ResetScroll();
  ClientSizeChanged();
}

void TRVScroller::SetBounds(int Width, int Height) {
  width_ = std::max(0, Width);
  height_ = std::max(0, Height);
  Resized();
}

int TRVScroller::ClientWidth() { return host_->WindowExists() ? host_->ClientWidth() : width_; }
int TRVScroller::ClientHeight() { return host_->WindowExists() ? host_->ClientHeight() : height_; }

void TRVScroller::SetHScrollVisible(bool v) {
  hScrollVisible_ = v;
  Changed();
}

void TRVScroller::SetVScrollVisible(bool v) {
  vScrollVisible_ = v;
  Changed();
}

int TRVScroller::HScrollMax() { return std::max(0, areaWidth_ - ClientWidth()); }

int TRVScroller::VScrollMax() {
  const int step = std::max(1, vSmallStep_);
  return std::max(0, areaHeight_ - ClientHeight() / step);
}

void TRVScroller::SetHScrollPos(int Pos) {
  Pos = std::clamp(Pos, 0, HScrollMax());
  if (Pos == hPos_) return;
  hPos_ = Pos;
  Changed();
  AfterHScroll();
  RepaintAfterScroll();
}

void TRVScroller::SetVScrollPos(int Pos) {
  Pos = std::clamp(Pos, 0, VScrollMax());
  if (Pos == vPos_) return;
  vPos_ = Pos;
  Changed();
  AfterVScroll();
  RepaintAfterScroll();
}

void TRVScroller::UpdateScrollBars(int XS, int YS, bool UpdateH, bool UseDNS) {
  (void)UseDNS;
  if (!host_->WindowExists()) return;
  if (UpdateH) areaWidth_ = std::max(0, XS);
  areaHeight_ = std::max(0, YS);
  hPos_ = std::clamp(hPos_, 0, HScrollMax());
  vPos_ = std::clamp(vPos_, 0, VScrollMax());
  Changed();
}

void TRVScroller::ScrollTo(int Y) { SetVScrollPos(Y / std::max(1, vSmallStep_)); }

void TRVScroller::ScrollToNoRedraw(int Y) {
  const int Pos = std::clamp(Y / std::max(1, vSmallStep_), 0, VScrollMax());
  if (Pos == vPos_) return;
  vPos_ = Pos;
  Changed();
  AfterVScroll();
}

void TRVScroller::WheelScroll(int Notches) {
  const int64_t to = int64_t{vPos_} + int64_t{Notches} * WheelStep;
  SetVScrollPos(static_cast<int>(std::clamp<int64_t>(to, 0, INT_MAX)));
}

void TRVScroller::PostEvent(std::function<void()> Event) {
  posted_.push_back(std::move(Event));
  host_->EventPosted();
}

void TRVScroller::DrainPostedEvents() {
  std::deque<std::function<void()>> now;
  now.swap(posted_);
  for (auto& e : now) e();
}

}  // namespace richtext
