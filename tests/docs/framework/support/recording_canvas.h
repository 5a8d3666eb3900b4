#pragma once
// A canvas that writes down every drawing call with the pen, brush and font
// it held at that moment, so that tests see what an item asked for.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/classes.h"
#include "platform/rtl/streams.h"

namespace framework::test {

struct DrawCall {
  std::string kind;  // "text", "line", "rect", "image"
  std::u16string text;
  gdi::Rect where{0, 0, 0, 0};  // a line's end points as left/top and right/bottom
  bool highlighted = false, fill = false, stroke = false;
  bool hasPen = false, hasBrush = false;
  TgtPen pen;
  TgtBrush brush;
  TgtFont font;
  rtl::Stream* stream = nullptr;  // an image's
};

class RecordingCanvas : public TgtBaseCanvas {
 public:
  std::vector<DrawCall> calls;

  gdi::Size Measure(const std::u16string& s) override { return {static_cast<int32_t>(s.size()) * 5, 10}; }
  std::unique_ptr<rtl::Stream> GetImageStream(const std::vector<uint8_t>&) override { return nullptr; }
  void DrawString(const std::u16string& s, int32_t x, int32_t y, bool highlighted) override {
    DrawCall& c = Record("text");
    c.text = s;
    c.where = {x, y, x, y};
    c.highlighted = highlighted;
  }
  void DrawImage(rtl::Stream* s, const gdi::Rect& r) override {
    DrawCall& c = Record("image");
    c.where = r;
    c.stream = s;
  }
  void DrawLine(const gdi::Point& a, const gdi::Point& b) override { Record("line").where = {a.x, a.y, b.x, b.y}; }
  void DrawRect(const gdi::Rect& r, bool fill, bool stroke) override {
    DrawCall& c = Record("rect");
    c.where = r;
    c.fill = fill;
    c.stroke = stroke;
  }
  void CreateCanvas() override {}

 private:
  DrawCall& Record(const char* kind) {
    DrawCall c;
    c.kind = kind;
    c.hasPen = Pen() != nullptr;
    c.hasBrush = Brush() != nullptr;
    if (Pen()) c.pen.Assign(*Pen());
    if (Brush()) c.brush.Assign(*Brush());
    if (Font()) c.font.Assign(*Font());
    calls.push_back(c);
    return calls.back();
  }
};

}  // namespace framework::test
