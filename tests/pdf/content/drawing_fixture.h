#pragma once
// The drawing the writer tests put on made and existing pages, where each
// part of it lands on the displayed page, and raster probes for it.
#include <cmath>
#include <numbers>
#include <string>

#include "pdf/content/content_stream.h"
#include "pdf/pages/rect.h"
#include "tests/support/test_support.h"

namespace drawingfixture {

using namespace pdf;

inline const char16_t kHello[] = u"Hello (World) \\ 100%";
inline const char16_t kUnicode[] = u"Gr\u00FC\u00DFe \u2013 \u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC";

// An area of the displayed page, y measured up from its bottom edge.
struct Box {
  double left, bottom, right, top;
};

// What the drawing puts where, in the displayed page's points.
struct Expected {
  Box solid{60, 46, 200, 54};       // a 2-point blue line at y 50
  Box dashed{60, 76, 200, 84};      // a dashed line at y 80
  Box faded{300, 100, 400, 200};    // green at 50 % opacity
  Box hello{50, 386, 230, 402};     // 14 pt text from the top 400
  Box angled{300, 300, 385, 348};   // 100 points at 30 degrees from (300, 300)
  Box clipped{50, 276, 120, 292};   // clipped text, top 290
  Box unicode{50, 486, 200, 502};   // shaped text, top 500
  Box second{50, 226, 160, 242};    // second plain text, top 240
};

inline void Draw(TgtPDContentStream& cs) {
  cs.SetPenColor(0, 0, 255);
  cs.SetPenWidth(2);
  cs.MoveTo(60, 50);
  cs.LineTo(200, 50);
  cs.StrokePath();
  cs.SetPenStyle(graphics::psDash);
  cs.SetDashPattern();
  cs.MoveTo(60, 80);
  cs.LineTo(200, 80);
  cs.StrokePath();
  cs.SetPenStyle(graphics::psSolid);
  cs.SetDashPattern();
  cs.SetOpacity(50, 50);
  cs.SetBrushColor(0, 160, 0);
  cs.Rectangle(300, 200, 400, 100);
  cs.FillPath();
  cs.SetOpacity(100, 100);
  TgtFont underlined("Arial", 14, graphics::FontStyle::fsUnderline, graphics::clBlack);
  cs.TextOut(kHello, underlined, 50, 400, wmHorizontal, 0);
  const double a = 30 * std::numbers::pi / 180;
  cs.MoveTo(300, 300);
  cs.LineTo(300 + 100 * std::cos(a), 300 + 100 * std::sin(a));
  cs.StrokePath();
  TgtFont plain("Arial", 12, {}, graphics::clBlack);
  cs.TextOut(u"Clipped", plain, 50, 290, TgtPDRect(40, 270, 200, 30), wmHorizontal, 0);
  TgtFont shaped("Arial", 12, {}, graphics::clBlack);
  cs.UniCodeTextOut(kUnicode, shaped, 50, 500, wmHorizontal, 0);
  cs.TextOut(u"Second text", plain, 50, 240, wmHorizontal, 0);
}

inline bool InkIn(const testsupport::PageRaster& page, double pageHeight, const Box& b, uint32_t near = 0x1000000) {
  const double k = 96.0 / 72;
  for (int y = static_cast<int>((pageHeight - b.top) * k); y <= (pageHeight - b.bottom) * k; ++y)
    for (int x = static_cast<int>(b.left * k); x <= b.right * k; ++x) {
      const uint32_t c = page.At(x, y);
      if (near < 0x1000000 ? testsupport::ColorDistance(c, near) < 60 : testsupport::ColorDistance(c, 0xFFFFFF) > 100)
        return true;
    }
  return false;
}

// Pixels of the box (page points, 96-dpi rasters of one page) that differ
// between two renderings.
inline bool ChangedIn(const testsupport::PageRaster& before, const testsupport::PageRaster& after, double pageHeight,
                      const Box& b) {
  const double k = 96.0 / 72;
  for (int y = static_cast<int>((pageHeight - b.top) * k); y <= (pageHeight - b.bottom) * k; ++y)
    for (int x = static_cast<int>(b.left * k); x <= b.right * k; ++x)
      if (testsupport::ColorDistance(before.At(x, y), after.At(x, y)) > 100) return true;
  return false;
}

}  // namespace drawingfixture
