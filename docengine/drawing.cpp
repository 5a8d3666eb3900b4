// The recording calls for text, shapes and metafiles, the text services
// concrete engines use to lay text out, and the bitmap fallbacks of shapes.
#include <algorithm>
#include <cmath>

#include "docengine/document_engine.h"
#include "docengine/engine_base.h"
#include "docengine/settings.h"
#include "docengine/utils.h"
#include "docengine/wide_strings.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/lists.h"

namespace docengine {

namespace {

void CopyEffects(TgtTextEffects& to, const TgtTextEffects& from) {
  to.SetTextRenderMode(from.TextRenderMode());
  to.SetTextRise(from.TextRise());
  to.SetOpacity(from.Opacity());
}

// One line interface over both kinds of string lists.
struct StringListLines {
  rtl::StringList& l;
  int Count() const { return l.Count(); }
  std::u16string Get(int i) const { return l.Strings(i); }
  void Put(int i, const std::u16string& s) { l.Put(i, s); }
  void Add(const std::u16string& s) { l.Add(s); }
  void Delete(int i) { l.Delete(i); }
  void Clear() { l.Clear(); }
};

struct WideLines {
  TWideStrings& l;
  int Count() const { return l.Count(); }
  std::u16string Get(int i) const { return l.GetString(i); }
  void Put(int i, const std::u16string& s) { l.PutString(i, s); }
  void Add(const std::u16string& s) { l.Add(s); }
  void Delete(int i) { l.Delete(i); }
  void Clear() { l.Clear(); }
};

int Round(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9))); }

}  // namespace

// --- gates ---------------------------------------------------------------------------------

bool TgtCustomDocumentEngine::TextGate() const {
  return FIsDocumentStarted && FCapabilities.Has(ckText) && FItemsToRender.Has(irText);
}
bool TgtCustomDocumentEngine::ImageGate() const {
  return FIsDocumentStarted && FCapabilities.Has(ckImage) && FItemsToRender.Has(irImage);
}
bool TgtCustomDocumentEngine::ShapeGate() const {
  return FIsDocumentStarted && FCapabilities.Has(ckShape) && FItemsToRender.Has(irShape);
}

// --- measuring -------------------------------------------------------------------------------

TSize TgtCustomDocumentEngine::GetTextSize(const std::u16string& text, const graphics::Font& font) const {
  if (text.empty()) return TSize{1, GetTextExtent(u" ", font).cy};
  return GetTextExtent(text, font);
}

TSize TgtCustomDocumentEngine::GetWideTextSize(const std::u16string& text, const graphics::Font& font) const {
  return GetTextExtent(text, font);
}

double TgtCustomDocumentEngine::TextWidth(const std::u16string& text) {
  if (text.empty()) return 0;
  return GetTextSize(text, FFont).cx / ToNativeX(1);
}

double TgtCustomDocumentEngine::TextHeight(const std::u16string& text) {
  return GetTextSize(text, FFont).cy / ToNativeY(1);
}

// --- text calls ----------------------------------------------------------------------------

std::unique_ptr<TgtTextItem> TgtCustomDocumentEngine::MakeTextItem(double x, double y, const std::u16string& text,
                                                                   bool withBiDi) {
  auto item = std::make_unique<TgtTextItem>();
  item->FX = x;
  item->FY = y;
  item->Lines().Add(text);
  item->SetFont(FFont);
  item->SetBrush(FBrush);
  CopyEffects(item->TextEffects(), *FTextEffects);
  item->FRotationAngle = FTextRotationAngle;
  item->FAlignment = FTextAlignment;
  if (KeepsTextWidths()) {
    const double w = GetTextSize(text, FFont).cx;
    item->FWidthOfTheText = w;
    item->FCenterAndRightAlignTextPos = TPoint{Round(x + w / 2), Round(x + w)};
  }
  if (withBiDi) item->FBiDiMode = FBiDiMode;
  return item;
}

void TgtCustomDocumentEngine::TextOut(double x, double y, const std::u16string& text) {
  FNoSorting = false;
  if (!TextGate()) return;
  const double nx = ToNativeX(x) + FBandRect.Left, ny = ToNativeY(y) + FBandRect.Top;
  if (!IsPointInBand(nx, ny)) return;
  AddDocumentItem(MakeTextItem(nx, ny, text, true));
}

void TgtCustomDocumentEngine::TextOut(double x, double y, const std::u16string& text, bool wrapAtMargin) {
  if (!wrapAtMargin) {
    TextOut(x, y, text);
    return;
  }
  FNoSorting = false;
  if (!TextGate()) return;
  const double firstX = ToNativeX(x) + FBandRect.Left;
  double nx = firstX;
  double ny = ToNativeY(y) + FBandRect.Top;
  if (!IsPointInBand(nx, ny)) return;
  // Lines end at the band's right edge.
  rtl::StringList lines;
  WrapText(text, lines, FFont, false, FBandRect.Right - nx, FBandRect.Right - FBandRect.Left);
  for (int i = 0; i < lines.Count(); ++i) {
    const std::u16string& line = lines.Strings(i);
    AddDocumentItem(MakeTextItem(nx, ny, line, true));
    nx = WrappedLineLeft(firstX);
    ny += GetTextSize(line, FFont).cy;
  }
}

void TgtCustomDocumentEngine::TextRect(const TgtRect& rect, double x, double y, const std::u16string& text) {
  FNoSorting = false;
  if (!TextGate()) return;
  const double nx = ToNativeX(x) + FBandRect.Left, ny = ToNativeY(y) + FBandRect.Top;
  const TgtRect clip = ToNativeRect(rect);
  if (!IsPointInBand(clip.Left + FBandRect.Left, clip.Top + FBandRect.Top)) return;
  auto item = MakeTextItem(nx, ny, text, false);
  item->FIsClipRect = true;
  item->FClipRect = clip;
  AddDocumentItem(std::move(item));
}

void TgtCustomDocumentEngine::TextBox(const TgtRect& textRect, const std::u16string& text,
                                      TgtHAlignment hAlignment, TgtVAlignment vAlignment) {
  FNoSorting = false;
  if (!TextGate()) return;
  TgtRect r = ToNativeRect(textRect);
  r.Left += FBandRect.Left;
  r.Right = std::min(r.Right + FBandRect.Left, FBandRect.Right);
  r.Top += FBandRect.Top;
  r.Bottom = std::min(r.Bottom + FBandRect.Top, FBandRect.Bottom);
  if (!IsPointInBand(r.Left, r.Top)) return;
  auto item = std::make_unique<TgtTextBoxItem>();
  item->FX = r.Left;
  item->FY = r.Top;
  item->SetFont(FFont);
  item->SetBrush(FBrush);
  item->SetPen(FPen);
  item->SetFrame(*FFrame);
  item->FBoxWidth = r.Right - r.Left;
  item->FBoxHeight = r.Bottom - r.Top;
  item->FHAlign = hAlignment;
  item->FVAlign = vAlignment;
  const TgtRect& margin = item->Frame().NativeInternalMargin();
  const double w = item->FBoxWidth - margin.Left - margin.Right;
  WrapTextWide(SubstituteVariables(text, false), item->Lines(), item->FFont, false, w, w);
  AddDocumentItem(std::move(item));
}

void TgtCustomDocumentEngine::HTMLTextOut(double x, double y, const std::u16string& htmlText) {
  FNoSorting = false;
  const TgtUnitType unit = FMeasurementUnit;
  if (unit != muPixels) {
    double scale = 1;  // to points
    switch (unit) {
      case muInches: scale = 72; break;
      case muMM: scale = 2.83464; break;
      case muTwips: scale = 0.05; break;
      default: break;
    }
    x = PointsToPixels(x * scale);
    y = PointsToPixels(y * scale);
  }
  SetMeasurementUnit(muPixels);
  double nx = ToNativeX(x) + FBandRect.Left;
  const double ny = ToNativeY(y) + FBandRect.Top;

  using graphics::FontStyle;
  graphics::FontStyles opened;
  std::u16string run;
  auto flush = [&]() {
    // A run outside the band is dropped and takes no room.
    if (TextGate() && IsPointInBand(nx, ny)) {
      AddDocumentItem(MakeTextItem(nx, ny, run, false));
      nx += GetTextSize(run, FFont).cx;  // an empty run advances 1 pixel
    }
    run.clear();
  };
  auto applyTag = [&](std::u16string tag) {
    for (char16_t& c : tag)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    const bool closing = tag.size() == 4 && tag[1] == u'/';
    if (tag.size() != 3 && !closing) return;
    const char16_t letter = closing ? tag[2] : tag[1];
    FontStyle style;
    switch (letter) {
      case u'B': style = FontStyle::fsBold; break;
      case u'U': style = FontStyle::fsUnderline; break;
      case u'I': style = FontStyle::fsItalic; break;
      case u'S': style = FontStyle::fsStrikeOut; break;
      default: return;
    }
    graphics::FontStyles s = FFont.Style();
    if (closing) {
      s.Exclude(style);
      opened.Exclude(style);
    } else {
      s.Include(style);
      opened.Include(style);
    }
    FFont.SetStyle(s);
  };

  const size_t n = htmlText.size();
  bool literal = false;  // the previous character was a single "/"
  for (size_t i = 0; i < n;) {
    const char16_t c = htmlText[i];
    if (c == u'/') {
      if (i + 1 < n && htmlText[i + 1] == u'/') {
        run += u'/';
        i += 2;
        literal = false;
      } else {
        literal = true;
        ++i;
      }
      continue;
    }
    if (c == u'<' && !literal) {
      flush();
      size_t j = i + 1;
      while (j < n && htmlText[j] != u'>' && htmlText[j] != u' ') ++j;
      if (j < n && htmlText[j] == u'>') {
        applyTag(htmlText.substr(i, j - i + 1));
        i = j + 1;
        continue;
      }
      // Not a tag: the "<" is text and the rest is read as usual.
      run += u'<';
      ++i;
      continue;
    }
    if (c != u'>' || literal) run += c;
    literal = false;
    ++i;
  }
  flush();

  graphics::FontStyles s = FFont.Style();
  for (FontStyle style : {FontStyle::fsBold, FontStyle::fsUnderline, FontStyle::fsItalic, FontStyle::fsStrikeOut})
    if (opened.Has(style)) s.Exclude(style);
  FFont.SetStyle(s);
  SetMeasurementUnit(unit);
}

void TgtCustomDocumentEngine::TextOutV(double x, double y, const std::u16string& text, bool topDown) {
  const double a = DegToRadian(FTextRotationAngle);
  const double h = TextHeight(text);
  for (char16_t c : text) {
    TextOut(x, y, std::u16string(1, c));
    const double dy = h * std::cos(a), dx = h * std::sin(a);
    if (topDown) {
      y += dy;
      x += dx;
    } else {
      y -= dy;
      x -= dx;
    }
  }
}

void TgtCustomDocumentEngine::SetTextRotation(int angle) { FTextRotationAngle = angle % 360; }
void TgtCustomDocumentEngine::SetTextAlignment(TgtHAlignment alignment) { FTextAlignment = alignment; }

// --- wrapping --------------------------------------------------------------------------------

template <class Lines>
int TgtCustomDocumentEngine::WrapInto(const std::u16string& text, Lines& lines, const graphics::Font& font,
                                      bool measureOnly, double firstWidth, double width, double factor) {
  auto measure = [&](const std::u16string& s) { return GetTextSize(s, font).cx * factor; };
  if (measureOnly) {
    lines.Clear();
    lines.Add(text);
    return Round(measure(text + u" ") + 2.0 * FPen.Width());
  }
  const int result = Round(width);
  if (width <= 0) return result;
  double room = lines.Count() <= 1 ? firstWidth : width;
  if (lines.Count() > 0) room -= measure(lines.Get(lines.Count() - 1));
  auto appendLast = [&](const std::u16string& piece) {
    if (lines.Count() == 0) {
      lines.Add(piece);
    } else {
      lines.Put(lines.Count() - 1, lines.Get(lines.Count() - 1) + piece);
    }
  };

  const size_t n = text.size();
  size_t e = 0;  // the piece starts after position e (1-based)
  bool skip = false;
  for (size_t i = 1; i <= n; ++i) {
    const char16_t c = text[i - 1];
    const bool lineBreak = c == u'\r' || c == u'\n';
    const bool isBreak = c == 0 || lineBreak || c == u' ';
    if (i < n && !(isBreak && !skip)) {
      skip = false;
      if (lineBreak) e = i;
      continue;
    }
    std::u16string piece = text.substr(e, (lineBreak ? i - 1 : i) - e);
    const double w = measure(piece);
    if (w > room) {
      // Cut off heads that fit until the rest does.
      while (!piece.empty() && measure(piece) > width) {
        size_t k = piece.size() - 1;
        while (k > 0 && measure(piece.substr(0, k)) > width) --k;
        if (k == 0) return result;  // not even one character fits
        lines.Add(piece.substr(0, k));
        piece.erase(0, k);
      }
      lines.Add(piece);
      room = width - measure(piece);
    } else {
      appendLast(piece);
      room -= w;
    }
    if (lineBreak) {
      appendLast(u"\r\n");
      lines.Add(u"");
      room = width;
    }
    skip = true;
    e = i;
  }
  if (lines.Count() > 0 && lines.Get(lines.Count() - 1).empty()) lines.Delete(lines.Count() - 1);
  return result;
}

int TgtCustomDocumentEngine::WrapText(const std::u16string& text, rtl::StringList& lines, const graphics::Font& font,
                                      bool measureOnly, double firstWidth, double width) {
  StringListLines l{lines};
  if (!measureOnly && lines.Count() == 0) lines.Add(u"");
  return WrapInto(text, l, font, measureOnly, firstWidth, width, WrapWidthFactor());
}

double TgtCustomDocumentEngine::WrapWidthFactor() const {
  return std::fabs(std::cos(DegToRadian(FTextRotationAngle)));
}

int TgtCustomDocumentEngine::WrapTextWide(const std::u16string& text, TWideStrings& lines,
                                          const graphics::Font& font, bool measureOnly, double firstWidth,
                                          double width) {
  WideLines l{lines};
  return WrapInto(text, l, font, measureOnly, firstWidth, width, 1.0);
}

void TgtCustomDocumentEngine::DrawTextInBox(TgtTextItem& item, TgtHAlignment hAlignment,
                                            const TgtRect& margin, double boxWidth, double boxHeight,
                                            TgtVAlignment vAlignment) {
  TgtTextItem line;
  line.SetFont(item.FFont);
  line.SetBrush(item.FBrush);
  CopyEffects(line.TextEffects(), item.TextEffects());
  line.FRotationAngle = item.FRotationAngle;
  line.FAlignment = item.FAlignment;

  const double h = GetTextSize(u"W", item.FFont).cy;
  const double avail = boxHeight - margin.Top - margin.Bottom;
  const int count = item.Lines().Count();
  const int n = h > 0 ? std::clamp(Round(avail / h), 0, count) : 0;
  double y = item.FY + margin.Top;
  if (vAlignment == vaCenter) y = (avail - h * n) / 2 + item.FY;
  if (vAlignment == vaBottom) y = avail + item.FY - h * n;
  const double availWidth = boxWidth - margin.Left - margin.Right;
  for (int i = 0; i < n; ++i) {
    std::u16string text = item.Lines().GetString(i);
    if (hAlignment == haJustify && i < count - 1) text = JustifyText(text, item.FFont, availWidth);
    const double w = GetTextSize(text, item.FFont).cx;
    double x = item.FX + margin.Left;
    if (hAlignment == haRight) x = availWidth + item.FX + margin.Left - w;
    if (hAlignment == haCenter) x = (availWidth - w) / 2 + item.FX + margin.Left;
    line.Lines().Clear();
    line.Lines().Add(text);
    line.FX = x;
    line.FY = y;
    if (KeepsTextWidths()) {
      line.FWidthOfTheText = w;
      line.FCenterAndRightAlignTextPos = TPoint{Round(x + w / 2), Round(x + w)};
    }
    RenderTextItem(line);
    y += GetTextSize(text, item.FFont).cy;
  }
}

void TgtCustomDocumentEngine::RenderTextBoxItem(TgtTextBoxItem& item) {
  const double x = item.FX, y = item.FY, w = item.FBoxWidth, h = item.FBoxHeight;
  const TgtFrame& frame = item.Frame();
  if (frame.IsLeft()) RenderLine(item.FPen, x, y, x, y + h);
  if (frame.IsTop()) RenderLine(item.FPen, x, y, x + w, y);
  if (frame.IsRight()) RenderLine(item.FPen, x + w, y, x + w, y + h);
  if (frame.IsBottom()) RenderLine(item.FPen, x, y + h, x + w, y + h);
  item.FPen.SetStyle(graphics::psClear);
  RenderRectangle(item.FPen, &item.FBrush, x, y, x + w, y + h);
  item.FBrush.SetStyle(graphics::bsClear);
  DrawTextInBox(item, item.FHAlign, frame.NativeInternalMargin(), w, h, item.FVAlign);
}

// --- shapes ------------------------------------------------------------------------------------

void TgtCustomDocumentEngine::AddShape(TgtShapeType type, bool isFill, std::vector<TgtPoint> points,
                                       int unmovedPoint) {
  for (size_t i = 0; i < points.size(); ++i) {
    TgtPoint& p = points[i];
    p.X = ToNativeX(p.X);
    p.Y = ToNativeY(p.Y);
    if (static_cast<int>(i) != unmovedPoint) {
      p.X += FBandRect.Left;
      p.Y += FBandRect.Top;
    }
  }
  auto item = std::make_unique<TgtShapeItem>(isFill, type);
  item->SetPoints(points);
  item->SetPen(FPen);
  if (isFill) item->SetBrush(FBrush);
  AddDocumentItem(std::move(item));
}

void TgtCustomDocumentEngine::Line(double x1, double y1, double x2, double y2) {
  if (ShapeGate()) AddShape(stLine, false, {{x1, y1}, {x2, y2}});
}
void TgtCustomDocumentEngine::Rectangle(double x1, double y1, double x2, double y2, bool isFill) {
  if (ShapeGate()) AddShape(stRectangle, isFill, {{x1, y1}, {x2, y2}});
}
void TgtCustomDocumentEngine::Ellipse(double x1, double y1, double x2, double y2, bool isFill) {
  if (ShapeGate()) AddShape(stEllipse, isFill, {{x1, y1}, {x2, y2}});
}
void TgtCustomDocumentEngine::RoundRect(double x1, double y1, double x2, double y2, double x3, double y3,
                                        bool isFill) {
  // The third point is the corner size, not a position.
  if (ShapeGate()) AddShape(stRoundRect, isFill, {{x1, y1}, {x2, y2}, {x3, y3}}, 2);
}
void TgtCustomDocumentEngine::Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                  double y4) {
  if (FIsDocumentStarted && FCapabilities.Has(ckShape))
    AddShape(stArc, false, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
}
void TgtCustomDocumentEngine::Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                  double y4, bool isFill) {
  if (ShapeGate()) AddShape(stPie, isFill, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
}
void TgtCustomDocumentEngine::Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                    double y4, bool isFill) {
  if (ShapeGate()) AddShape(stChord, isFill, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
}
void TgtCustomDocumentEngine::Polygon(const std::vector<TgtPoint>& points, bool isFill) {
  if (ShapeGate()) AddShape(stPolygon, isFill, points);
}
void TgtCustomDocumentEngine::PolyLine(const std::vector<TgtPoint>& points) {
  if (ShapeGate()) AddShape(stPolyLine, false, points);
}
void TgtCustomDocumentEngine::PolyBezier(const std::vector<TgtPoint>& points) {
  if (ShapeGate()) AddShape(stPolyBezier, false, points);
}

// --- shape fallbacks: each shape drawn into a transparent bitmap ---------------------------------

void TgtCustomDocumentEngine::DrawFallback(const graphics::Pen* pen, const graphics::Brush* brush, double x0,
                                           double y0, int width, int height, int bitsFormat,
                                           const std::function<void(gdi::Canvas&)>& draw) {
  graphics::Bitmap bitmap(std::max(width, 1), std::max(height, 1),
                          bitsFormat == 24 ? graphics::pf24bit : graphics::pf32bit);
  bitmap.SetTransparent(true);
  {
    std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(bitmap);
    if (pen) canvas->SetPen(*pen);
    graphics::Brush fill;
    if (brush) {
      fill = *brush;
    } else {
      fill.SetStyle(graphics::bsClear);
    }
    canvas->SetBrush(fill);
    draw(*canvas);
  }
  DrawShapeBitmap(bitmap, x0, y0);
}

namespace {
struct Box {
  double x0, y0;
  int w, h;
};
Box TwoPointBox(double x1, double y1, double x2, double y2) {
  return Box{std::min(x1, x2), std::min(y1, y2), Round(std::fabs(x2 - x1)), Round(std::fabs(y2 - y1))};
}
Box PointsBox(const TgtPoint* p, int count, int extra) {
  if (count <= 0) return Box{0, 0, 0, 0};
  double minX = p[0].X, minY = p[0].Y, maxX = p[0].X, maxY = p[0].Y;
  for (int i = 1; i < count; ++i) {
    minX = std::min(minX, p[i].X);
    minY = std::min(minY, p[i].Y);
    maxX = std::max(maxX, p[i].X);
    maxY = std::max(maxY, p[i].Y);
  }
  return Box{minX, minY, Round(maxX - minX) + extra, Round(maxY - minY) + extra};
}
gdi::Point Local(const TgtPoint& p, const Box& b) { return gdi::Point{Round(p.X - b.x0), Round(p.Y - b.y0)}; }
}  // namespace

void TgtCustomDocumentEngine::RenderLine(const graphics::Pen& pen, double x1, double y1, double x2, double y2) {
  const Box b = TwoPointBox(x1, y1, x2, y2);
  DrawFallback(&pen, nullptr, b.x0, b.y0, b.w, b.h, 32, [&](gdi::Canvas& c) {
    c.MoveTo(Round(x1 - b.x0), Round(y1 - b.y0));
    c.LineTo(Round(x2 - b.x0), Round(y2 - b.y0));
  });
}

void TgtCustomDocumentEngine::RenderRectangle(const graphics::Pen& pen, const graphics::Brush* brush, double x1,
                                              double y1, double x2, double y2) {
  const Box b = TwoPointBox(x1, y1, x2, y2);
  DrawFallback(&pen, brush, b.x0, b.y0, b.w, b.h, 32, [&](gdi::Canvas& c) {
    c.Rectangle(Round(x1 - b.x0), Round(y1 - b.y0), Round(x2 - b.x0), Round(y2 - b.y0));
  });
}

void TgtCustomDocumentEngine::RenderRoundRect(const graphics::Pen& pen, const graphics::Brush* brush, double x1,
                                              double y1, double x2, double y2, double cornerWidth,
                                              double cornerHeight) {
  const Box b = TwoPointBox(x1, y1, x2, y2);
  DrawFallback(&pen, brush, b.x0, b.y0, b.w, b.h, 32, [&](gdi::Canvas& c) {
    c.RoundRect(Round(x1 - b.x0), Round(y1 - b.y0), Round(x2 - b.x0), Round(y2 - b.y0), Round(cornerWidth),
                Round(cornerHeight));
  });
}

void TgtCustomDocumentEngine::RenderEllipse(const graphics::Pen& pen, const graphics::Brush* brush, double x1,
                                            double y1, double x2, double y2) {
  const Box b = TwoPointBox(x1, y1, x2, y2);
  DrawFallback(&pen, brush, b.x0, b.y0, b.w, b.h, 32, [&](gdi::Canvas& c) {
    c.Ellipse(Round(x1 - b.x0), Round(y1 - b.y0), Round(x2 - b.x0), Round(y2 - b.y0));
  });
}

void TgtCustomDocumentEngine::RenderArc(const graphics::Pen& pen, const TgtPoint& p1, const TgtPoint& p2,
                                        const TgtPoint& p3, const TgtPoint& p4) {
  const Box b = TwoPointBox(p1.X, p1.Y, p2.X, p2.Y);
  DrawFallback(&pen, &FBrush, b.x0, b.y0, b.w, b.h, 32, [&](gdi::Canvas& c) {
    const gdi::Point a = Local(p1, b), d = Local(p2, b), e = Local(p3, b), f = Local(p4, b);
    c.Arc(a.x, a.y, d.x, d.y, e.x, e.y, f.x, f.y);
  });
}

void TgtCustomDocumentEngine::RenderPie(const graphics::Pen& pen, const graphics::Brush* brush, const TgtPoint& p1,
                                        const TgtPoint& p2, const TgtPoint& p3, const TgtPoint& p4) {
  const Box b = TwoPointBox(p1.X, p1.Y, p2.X, p2.Y);
  DrawFallback(&pen, brush, b.x0, b.y0, b.w, b.h, 32, [&](gdi::Canvas& c) {
    const gdi::Point a = Local(p1, b), d = Local(p2, b), e = Local(p3, b), f = Local(p4, b);
    c.Pie(a.x, a.y, d.x, d.y, e.x, e.y, f.x, f.y);
  });
}

void TgtCustomDocumentEngine::RenderChord(const graphics::Pen& pen, const graphics::Brush* brush,
                                          const TgtPoint& p1, const TgtPoint& p2, const TgtPoint& p3,
                                          const TgtPoint& p4) {
  const Box b = TwoPointBox(p1.X, p1.Y, p2.X, p2.Y);
  DrawFallback(&pen, brush, b.x0, b.y0, b.w, b.h, 32, [&](gdi::Canvas& c) {
    const gdi::Point a = Local(p1, b), d = Local(p2, b), e = Local(p3, b), f = Local(p4, b);
    c.Chord(a.x, a.y, d.x, d.y, e.x, e.y, f.x, f.y);
  });
}

void TgtCustomDocumentEngine::RenderPolygon(const TgtPoint* points, int count, const graphics::Brush* brush,
                                            const graphics::Pen& pen, bool closed) {
  if (count <= 0) return;
  const Box b = PointsBox(points, count, 2);
  std::vector<gdi::Point> local;
  for (int i = 0; i < count; ++i) local.push_back(Local(points[i], b));
  DrawFallback(&pen, closed ? brush : nullptr, b.x0, b.y0, b.w, b.h, 24, [&](gdi::Canvas& c) {
    if (closed) {
      c.Polygon(local.data(), count);
    } else {
      c.Polyline(local.data(), count);
    }
  });
}

void TgtCustomDocumentEngine::RenderPolyBezier(const TgtPoint* points, int count, const graphics::Pen& pen) {
  if (count <= 0) return;
  const Box b = PointsBox(points, count, 0);
  std::vector<gdi::Point> local;
  for (int i = 0; i < count; ++i) local.push_back(Local(points[i], b));
  DrawFallback(&pen, nullptr, b.x0, b.y0, b.w, b.h, 32,
               [&](gdi::Canvas& c) { c.PolyBezier(local.data(), count); });
}

void TgtCustomDocumentEngine::PolyPolygonFallback(const std::vector<std::vector<TgtPoint>>& polygons,
                                                  const graphics::Pen& pen, const graphics::Brush* brush,
                                                  bool alternate) {
  std::vector<TgtPoint> all;
  for (const auto& poly : polygons) all.insert(all.end(), poly.begin(), poly.end());
  if (all.empty()) return;
  const Box b = PointsBox(all.data(), static_cast<int>(all.size()), 2);
  std::vector<gdi::Point> local;
  std::vector<int> counts;
  for (const auto& poly : polygons) {
    if (poly.empty()) continue;
    for (const TgtPoint& p : poly) local.push_back(Local(p, b));
    counts.push_back(static_cast<int>(poly.size()));
  }
  DrawFallback(&pen, brush, b.x0, b.y0, b.w, b.h, 32, [&](gdi::Canvas& c) {
    c.Rectangle(0, 0, 0, 0);  // selects the pen and brush into the context
    gdi::SetPolyFillMode(c.Handle(), alternate ? gdi::ALTERNATE : gdi::WINDING);
    gdi::PolyPolygon(c.Handle(), local.data(), counts.data(), static_cast<int>(counts.size()));
  });
}

void TgtCustomDocumentEngine::RenderPolyShape(TgtPolyShapeItem& item, bool closed) {
  if (item.FShapes.empty() || !item.FShapes[0]) return;
  const TgtShapeItem& first = *item.FShapes[0];
  const bool stroked = first.FPen.Width() > 0 && first.FPen.Style() != graphics::psClear;
  const bool filled = closed && first.Brush() && first.Brush()->Style() != graphics::bsClear;
  if (!stroked && !filled) return;
  std::vector<std::vector<TgtPoint>> polygons;
  for (const auto& shape : item.FShapes) {
    if (!shape || shape->FPoints.empty()) continue;
    polygons.push_back(shape->FPoints);
    if (closed) polygons.back().push_back(shape->FPoints.front());
  }
  PolyPolygonFallback(polygons, first.FPen, closed ? first.Brush() : nullptr, item.FFillAlternate);
}

void TgtCustomDocumentEngine::RenderPolyPolygonItem(TgtPolyPolygonItem& item) {
  std::vector<std::vector<TgtPoint>> polygons;
  size_t at = 0;
  for (int i = 1; i <= item.FNoPoly && static_cast<size_t>(i) < item.FNoPoints.size(); ++i) {
    const size_t count = static_cast<size_t>(std::max(item.FNoPoints[static_cast<size_t>(i)], 0));
    if (at + count > item.FPoints.size()) break;  // sizes that claim more points than there are
    polygons.emplace_back(item.FPoints.begin() + static_cast<std::ptrdiff_t>(at),
                          item.FPoints.begin() + static_cast<std::ptrdiff_t>(at + count));
    at += count;
  }
  PolyPolygonFallback(polygons, item.FPen, &item.FBrush, item.FFillAlternate);
}

// --- metafiles --------------------------------------------------------------------------------

void TgtCustomDocumentEngine::PlayMetafile(const graphics::Metafile& metafile) {
  if (!FIsDocumentStarted) return;
  FNoSorting = false;
  ReplayMetafile(metafile, 0, 0);
}

void TgtCustomDocumentEngine::PlayMetafile(double x, double y, const graphics::Metafile& metafile) {
  if (!FIsDocumentStarted) return;
  FNoSorting = false;
  ReplayMetafile(metafile, ToNativeX(x), ToNativeY(y));
}

void TgtCustomDocumentEngine::PlayMetafile(const TgtRect& destRect, const graphics::Metafile& metafile) {
  if (!FIsDocumentStarted) return;
  FNoSorting = false;
  if (!FCanvas) return;
  const double f = FNativeConversionFactor;
  FCanvas->StretchDraw(gdi::Rect{Round(destRect.Left * f), Round(destRect.Top * f), Round(destRect.Right * f),
                                 Round(destRect.Bottom * f)},
                       metafile);
}

// --- right-to-left text -------------------------------------------------------------------------

namespace {

bool IsRightToLeftChar(char16_t c) {
  return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1E && c <= 0xFB4F) || (c >= 0x0600 && c <= 0x06FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}
bool IsDigitChar(char16_t c) { return c >= u'0' && c <= u'9'; }
// Separators that stay inside a number when a digit follows: thousands,
// decimal, currency, date and time (fixed, so output never follows a locale).
bool IsNumberSeparator(char16_t c) { return c == u',' || c == u'.' || c == u'$' || c == u'/' || c == u':'; }

char16_t Mirror(char16_t c) {
  switch (c) {
    case u'(': return u')';
    case u')': return u'(';
    case u'<': return u'>';
    case u'>': return u'<';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    default: return c;
  }
}

}  // namespace

std::u16string TgtCustomDocumentEngine::ReorderBiDiText(const std::u16string& text) {
  // Each stretch from a right-to-left letter to the last right-to-left letter
  // before the next left-to-right one (neutrals and numbers in between) is
  // laid out backwards; numbers inside keep their order, brackets mirror.
  const size_t n = text.size();
  auto isLtrLetter = [](char16_t c) {
    return !IsRightToLeftChar(c) && !IsDigitChar(c) &&
           !((c >= 32 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126));
  };
  std::u16string out;
  size_t i = 0;
  while (i < n) {
    if (!IsRightToLeftChar(text[i])) {
      out += text[i++];
      continue;
    }
    size_t end = i;  // one past the stretch's last right-to-left letter
    for (size_t j = i; j < n && !isLtrLetter(text[j]); ++j)
      if (IsRightToLeftChar(text[j])) end = j + 1;
    // Units of the stretch: numbers whole, every other character alone.
    std::vector<std::u16string> units;
    for (size_t j = i; j < end;) {
      if (IsDigitChar(text[j])) {
        size_t k = j;
        while (k < end) {
          if (IsDigitChar(text[k])) {
            ++k;
          } else if (IsNumberSeparator(text[k]) && k + 1 < end && IsDigitChar(text[k + 1])) {
            k += 2;
          } else {
            break;
          }
        }
        if (k < end && text[k] == u'%') ++k;
        units.push_back(text.substr(j, k - j));
        j = k;
      } else {
        units.emplace_back(1, Mirror(text[j]));
        ++j;
      }
    }
    for (auto it = units.rbegin(); it != units.rend(); ++it) out += *it;
    i = end;
  }
  return out;
}

// --- links ----------------------------------------------------------------------------------------

void TgtCustomDocumentEngine::FindHyperlink(const std::u16string& text, int& position, std::u16string& link) const {
  link.clear();
  if (position < 1 || static_cast<size_t>(position) > text.size()) return;
  const size_t base = static_cast<size_t>(position) - 1;
  std::u16string lower = text.substr(base);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);

  const bool bang = LinksTakeBang();
  auto isAddressChar = [bang](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || IsDigitChar(c) || (bang && c == u'!') ||
           c == u'-' || c == u'.' || c == u'_';
  };
  auto isLinkChar = [bang](char16_t c) {
    return (bang && c == u'!') || c == u'%' || c == u'&' || (c >= u'+' && c <= u';') || c == u'=' ||
           (c >= u'?' && c <= u'Z') || c == u'_' || (c >= u'a' && c <= u'z');
  };

  size_t start = std::u16string::npos;
  bool isPath = false;
  auto consider = [&](size_t at, bool path) {
    if (at < start) {
      start = at;
      isPath = path;
    }
  };
  for (std::u16string_view marker : {u"www.", u"ftp://", u"http://", u"https://"}) {
    const size_t at = lower.find(marker);
    if (at != std::u16string::npos) consider(at, false);
  }
  for (size_t at = lower.find(u'@'); at != std::u16string::npos; at = lower.find(u'@', at + 1)) {
    size_t s = at;
    while (s > 0 && isAddressChar(lower[s - 1])) --s;
    size_t e = at + 1;
    while (e < lower.size() && isLinkChar(lower[e]) && lower[e] != u'.') ++e;
    // A mail address needs a name before and a "." after the at sign.
    if (s < at && e < lower.size() && lower[e] == u'.') {
      consider(s, false);
      break;
    }
  }
  const size_t drive = lower.find(u":\\");
  if (drive != std::u16string::npos && drive > 0) consider(drive - 1, true);
  if (start == std::u16string::npos) return;

  const size_t begin = base + start;
  position = static_cast<int>(begin) + 1;
  size_t end = begin;
  if (isPath) {
    const int pathEnd = FindPathEnd(std::u16string_view(text).substr(begin));
    if (pathEnd > 0) {
      end = begin + static_cast<size_t>(pathEnd) - 1;
    } else {
      end = text.find(u' ', begin);
      if (end == std::u16string::npos) end = text.size();
    }
  } else {
    while (end < text.size() && isLinkChar(text[end])) ++end;
  }
  link = text.substr(begin, std::min(end, text.size()) - begin);
}

}  // namespace docengine
