#include "docengine/rich_text.h"

#include <cmath>
#include <mutex>

#include "docengine/document_engine.h"
#include "docengine/utils.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/brush.h"
#include "platform/rtl/streams.h"

namespace docengine {

namespace {

std::mutex& FactoryMutex() {
  static std::mutex mutex;
  return mutex;
}

TgtRichTextRangeFactory& Factory() {
  static TgtRichTextRangeFactory factory;
  return factory;
}

// Pixels to twips at the screen resolution: whole pixels (nearest, ties to
// even), 64-bit products and truncating division, as the control expects.
int64_t Twips(double pixels, int dpi) { return static_cast<int64_t>(std::nearbyint(pixels)) * 1440 / dpi; }

// Back at the same resolution, so that the fill covers the rectangle the
// text is formatted into.
int32_t TwipsToPixels(int64_t twips, int dpi) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(twips) * dpi / 1440.0));
}

}  // namespace

void SetRichTextRangeFactory(TgtRichTextRangeFactory factory) {
  std::lock_guard lock(FactoryMutex());
  Factory() = std::move(factory);
}

std::unique_ptr<TgtRichTextRange> CreateRichTextRange() {
  TgtRichTextRangeFactory factory;
  {
    std::lock_guard lock(FactoryMutex());
    factory = Factory();
  }
  return factory ? factory() : nullptr;
}

void TgtCustomDocumentEngine::DrawRichText(TgtRichTextRange& richText, double left, double top, double right,
                                           double bottom, int startPos, int endPos, graphics::Color backgroundColor) {
  if (!FIsDocumentStarted || !FCanvas) return;
  const double l = ToNativeX(left), t = ToNativeY(top), r = ToNativeX(right), b = ToNativeY(bottom);
  const int dpi = ScreenDpi();
  TgtTwipsRect rect;
  rect.Left = Twips(l, dpi);
  rect.Top = Twips(t, dpi);
  rect.Right = Twips(r - l, dpi) + rect.Left;
  rect.Bottom = Twips(b - t, dpi) + rect.Top;
  // The control counts a line break as two characters that the range end
  // does not reach.
  const int n = richText.TextLength() - 2 * richText.LineCount();
  try {
    DrawRichTextPages(richText, rect, dpi, n, startPos, endPos, backgroundColor);
  } catch (...) {
    try {
      richText.ReleaseFormatting();
    } catch (...) {
      // The drawing error is the one to pass on.
    }
    throw;
  }
  richText.ReleaseFormatting();
}

void TgtCustomDocumentEngine::DrawRichTextPages(TgtRichTextRange& richText, const TgtTwipsRect& rect, int dpi, int n,
                                                int startPos, int endPos, graphics::Color backgroundColor) {
  int first = startPos;
  for (;;) {
    gdi::Canvas& canvas = *FCanvas;
    if (backgroundColor != graphics::Color(0xFFFFFF)) {
      canvas.Brush().SetColor(backgroundColor);
      canvas.Brush().SetStyle(graphics::bsSolid);
      canvas.FillRect({TwipsToPixels(rect.Left, dpi), TwipsToPixels(rect.Top, dpi), TwipsToPixels(rect.Right, dpi),
                       TwipsToPixels(rect.Bottom, dpi)});
    }
    richText.SetBackgroundColor(backgroundColor);
    const int next = richText.FormatRange(canvas, rect, rect, first, endPos);
    // A range that does not move on would begin pages for ever.
    if (next == -1 || next <= first || next >= n) break;
    richText.ReleaseFormatting();
    NewPage();
    if (!FIsDocumentStarted || !FCanvas) break;
    first = next;
  }
}

void TgtCustomDocumentEngine::ExportRichText(const std::u16string& filePath, double left, double top, double right,
                                             double bottom, int startPos, int endPos, graphics::Color backgroundColor) {
  std::unique_ptr<TgtRichTextRange> range = CreateRichTextRange();
  if (!range) throw ERichTextUnavailable();
  range->LoadFromFile(filePath);
  DrawRichText(*range, left, top, right, bottom, startPos, endPos, backgroundColor);
}

void TgtCustomDocumentEngine::ExportRichText(rtl::Stream& fileStream, double left, double top, double right,
                                             double bottom, int startPos, int endPos, graphics::Color backgroundColor) {
  std::unique_ptr<TgtRichTextRange> range = CreateRichTextRange();
  if (!range) throw ERichTextUnavailable();
  fileStream.SetPosition(0);
  range->LoadFromStream(fileStream);
  DrawRichText(*range, left, top, right, bottom, startPos, endPos, backgroundColor);
}

}  // namespace docengine
