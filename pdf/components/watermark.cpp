// Watermarks: the templates' own rules, the page variables, line splitting,
// the automatic positions and the drawing of each kind of mark on a page.
// A text mark makes one page font and an image mark one image object per
// call, shared by every page of the range: a font of its own per page
// would write (with a full embedding) the whole font program once a page.
// So are the "q"/"Q" pieces around each page's mark, the opacity states,
// and the mark's piece itself on pages where it comes out the same (a
// text without page variables, a picture, a shape on pages of one size).
#include "pdf/components/watermark.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pdf/components/custom_document.h"
#include "pdf/components/errors.h"
#include "pdf/components/page_range.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/date_settings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace pdf {

void TgtImageWatermarkTemplate::SetImage(const graphics::Graphic& Value) {
  const std::u16string kind = Value.ClassName();
  if (kind != u"TBitmap" && kind != u"TJPEGImage")
    throw EUnsupportedImageError(u"Unsupported image format (" + kind + u")");
  FImage = Value.Clone();
}

std::vector<std::string> SplitLines(const std::u16string& Text, bool& HasBreaks) {
  const std::string ansi = rtl::WideToAnsi(Text);
  std::vector<std::string> lines;
  std::string line;
  HasBreaks = false;
  for (size_t i = 0; i < ansi.size(); ++i) {
    const char c = ansi[i];
    if (c == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') {
      HasBreaks = true;
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(std::move(line));
  return lines;
}

double WatermarkX(TgtHorizontalPosition Pos, int32_t A, double w, double h, double W) {
  switch (Pos) {
    case hpLeft:
      if (A == 0) return 0;
      if (A <= 90) return 2 * h;
      if (A <= 180) return 1.4 * w;
      if (A <= 270) return h;
      return 0;
    case hpCenter:
      if (A == 0) return W / 2 - w / 2;
      if (A == 45) return W / 2 - w / 4.5;
      if (A <= 90) return W / 2 - h / 4;
      if (A <= 180) return W / 2 + w / 2;
      if (A == 270) return W / 2 + h / 2;
      return W / 2 - w / 2;
    case hpRight:
      if (A == 0) return W - w;
      if (A <= 90) return W - h;
      if (A <= 270) return W;
      return W - w;
    case hpCustom:
      break;
  }
  return 0;
}

double WatermarkY(TgtVerticalPosition Pos, int32_t A, double w, double h, double H) {
  switch (Pos) {
    case vpTop:
      if (A == 0) return 0;
      if (A <= 90) return 1.4 * h * 2;
      if (A <= 270) return -h;
      return 0;
    case vpMiddle:
      if (A == 0) return H / 2 - h / 2;
      if (A <= 90) return H / 2 + h / 2;
      if (A <= 180) return H / 2 - h;
      if (A == 270) return H / 2 - w;
      return H / 2 - h / 2;
    case vpBottom:
      return A == 270 ? -h : H - h;
    case vpCustom:
      break;
  }
  return 0;
}

void TgtCustomPDFDocument::ComputeWatermarkPosition(const TgtCustomWatermarkTemplate& Template, double w, double h,
                                                    double W, double H, double& X, double& Y) const {
  const int32_t a = Template.Angle();
  X = Template.HorizPos() == hpCustom ? ToPoints(FMeasurementUnit, Template.X())
                                      : WatermarkX(Template.HorizPos(), a, w, h, W);
  Y = Template.VertPos() == vpCustom ? ToPoints(FMeasurementUnit, Template.Y())
                                     : WatermarkY(Template.VertPos(), a, w, h, H);
}

std::u16string TgtCustomPDFDocument::ReplaceVariables(const std::u16string& Text, int32_t PageNo) {
  const rtl::DateTimeSettings& settings = rtl::SystemDateTimeSettings();
  const rtl::TDateTime now = rtl::Now();
  std::u16string out = ReplaceTextIgnoreCase(Text, u"<%PageNo%>", rtl::FromUtf8(std::to_string(PageNo)));
  out = ReplaceTextIgnoreCase(out, u"<%TotPage%>", rtl::FromUtf8(std::to_string(PageCount())));
  out = ReplaceTextIgnoreCase(out, u"<%ShortDate%>", rtl::FormatDateTime(settings.ShortDateFormat, now));
  out = ReplaceTextIgnoreCase(out, u"<%ShortTime%>", rtl::FormatDateTime(settings.ShortTimeFormat, now));
  out = ReplaceTextIgnoreCase(out, u"<%LongDate%>", rtl::FormatDateTime(settings.LongDateFormat, now));
  out = ReplaceTextIgnoreCase(out, u"<%LongTime%>", rtl::FormatDateTime(settings.LongTimeFormat, now));
  if (!OnCalcVariables) return out;
  size_t pos = 0;
  while (pos < out.size()) {
    const size_t open = out.find(u"<%", pos);
    if (open == std::u16string::npos) break;
    const size_t close = out.find(u"%>", open + 2);
    if (close == std::u16string::npos) break;
    const std::u16string name = out.substr(open + 2, close - open - 2);
    if (name.empty() || name.find(u"<%") != std::u16string::npos) {
      pos = open + 2;
      continue;
    }
    if (name == u"PageNo" || name == u"TotPage") {
      pos = close + 2;
      continue;
    }
    std::u16string value;
    OnCalcVariables(this, name, value, PageNo);
    out = ReplaceTextIgnoreCase(out, u"<%" + name + u"%>", value);
    // Past the value just put in: a value naming its own variable would
    // otherwise be found and replaced for ever.
    pos = open + value.size();
  }
  return out;
}

namespace {

int32_t Red(graphics::Color c) { return c & 0xFF; }
int32_t Green(graphics::Color c) { return (c >> 8) & 0xFF; }
int32_t Blue(graphics::Color c) { return (c >> 16) & 0xFF; }

void PenColor(TgtPDPage& Page, graphics::Color c) { Page.SetPenColor(Red(c), Green(c), Blue(c)); }
void BrushColor(TgtPDPage& Page, graphics::Color c) { Page.SetBrushColor(Red(c), Green(c), Blue(c)); }

bool IsDefaultColor(graphics::Color c) { return static_cast<uint32_t>(c) == kWatermarkDefaultColor; }

// The page's width and height as seen: exchanged at /Rotate 90 and 270.
void SeenSize(TgtPDPage& Page, double& W, double& H) {
  const TgtPageSize size = Page.GetPageSize();
  const int32_t r = Page.Rotate();
  const bool turned = r == 90 || r == 270;
  W = turned ? size.Height : size.Width;
  H = turned ? size.Width : size.Height;
}

// The whole font file of the font, as the system holds it; empty when the
// system has none.
std::unique_ptr<rtl::MemoryStream> FontFile(const graphics::Font& Font) {
  auto stream = std::make_unique<rtl::MemoryStream>();
  gdi::HDC dc = gdi::GetDC();
  gdi::HFONT font = gdi::CreateFontIndirect(gdi::LogFontFromFont(Font));
  gdi::HFONT old = gdi::SelectObject(dc, font);
  const uint32_t size = gdi::GetFontData(dc, 0, 0, nullptr, 0);
  if (size != gdi::GDI_ERROR && size > 0) {
    std::string bytes(size, '\0');
    if (gdi::GetFontData(dc, 0, 0, bytes.data(), size) == size) stream = std::make_unique<rtl::MemoryStream>(bytes);
  }
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(font);
  gdi::ReleaseDC(dc);
  return stream;
}

// What a text mark makes once per call and uses on every page.
struct TextMark {
  TgtFont font;
  TgtPD8bitFont* pageFont = nullptr;  // owned by FFontResourceList
};

// Everything a text mark does on one page; the font object and
// page font come from the call.
void DrawText(TgtCustomPDFDocument& Doc, const TgtTextWatermarkTemplate& T, TextMark& Mark, TgtPDPage& Page,
              int32_t PageNo, TgtSharedDrawing& Shared) {
  Page.SetRenderMode(T.Overlay() ? rmOverLay : rmUnderLay, &Shared);
  PenColor(Page, T.StrokeColor());
  BrushColor(Page, T.Font().GetColor());
  Page.SetOpacity(T.OpacityStroke(), T.OpacityStroke());
  Page.SetTextRenderMode(static_cast<TTextRenderMode>(T.RenderMode()));
  double W = 0, H = 0;
  SeenSize(Page, W, H);
  TgtPD8bitFont& font = *Mark.pageFont;
  const std::u16string text = Doc.ReplaceVariables(T.Text(), PageNo);
  bool breaks = false;
  const std::vector<std::string> lines = SplitLines(text, breaks);
  const std::string whole = rtl::WideToAnsi(text);
  double w = 0;
  if (breaks) {
    for (const std::string& line : lines) w = std::max(w, font.GetWidth(line, T.Font()));
  } else {
    w = font.GetWidth(whole, T.Font());
  }
  const double h = static_cast<double>(lines.size()) * font.GetHeight(whole, T.Font());
  double X = 0, Y = 0;
  if (Doc.Flag() == 1) {
    X = T.X() + 20;
    Y = T.Y() + 18;
  } else {
    Doc.ComputeWatermarkPosition(T, w, h, W, H, X, Y);
  }
  Page.TextOut(text, Mark.font, font, X, Y, T.WritingMode(), T.Angle());
}

// The picture as Windows bitmap data: a JPEG picture is drawn into a
// bitmap first, since the page's picture writer reads bitmaps only. A
// bitmap's alpha (a PNG's, say) is kept in the data, so that what the
// picture leaves transparent shows the page.
std::unique_ptr<rtl::MemoryStream> BitmapData(const graphics::Graphic& Image) {
  auto data = std::make_unique<rtl::MemoryStream>();
  if (const auto* held = dynamic_cast<const graphics::Bitmap*>(&Image)) {
    graphics::SaveBmpWithAlpha(*held, *data);
  } else {
    graphics::Bitmap bitmap;
    bitmap.Assign(Image);
    bitmap.SaveToStream(*data);
  }
  return data;
}

struct ImageMark {
  std::unique_ptr<rtl::MemoryStream> data;
  TgtPDStream* shared = nullptr;
};

void DrawImage(TgtCustomPDFDocument& Doc, const TgtImageWatermarkTemplate& T, ImageMark& Mark, TgtPDPage& Page,
               TgtSharedDrawing& Shared) {
  const graphics::Graphic* image = T.Image();
  if (!image) return;  // nothing to draw without a picture
  Page.SetRenderMode(T.Overlay() ? rmOverLay : rmUnderLay, &Shared);
  Page.SetOpacity(100, T.OpacityFill());
  double W = 0, H = 0;
  SeenSize(Page, W, H);
  const TgtMeasurementUnit unit = Doc.MeasurementUnit();
  const double w = T.Width() != 0 ? Doc.ToPoints(unit, T.Width()) : PixelsToPoints(image->Width());
  const double h = T.Height() != 0 ? Doc.ToPoints(unit, T.Height()) : PixelsToPoints(image->Height());
  double X = 0, Y = 0;
  Doc.ComputeWatermarkPosition(T, w, h, W, H, X, Y);
  if (!Mark.data) Mark.data = BitmapData(*image);
  Mark.data->SetPosition(0);
  const auto out = static_cast<TgtImageOutFormat>(T.OutputImageFormat());
  Page.InsertImage(*Mark.data, T.ImageFormat(), T.FInLine, X, Y, w, h, T.Angle(), out, &Mark.shared);
}

// The closed shapes' painting: fill and stroke, fill only when no stroke
// colour was chosen, stroke only when no fill colour was (also when
// neither was: the stroke is then white).
void FinishClosed(TgtPDPage& Page, const TgtClosedShapeWatermark& T) {
  if (IsDefaultColor(T.Fillcolor()))
    Page.StrokePath();
  else if (IsDefaultColor(T.StrokeColor()))
    Page.FillPath();
  else
    Page.FillAndStrokePath();
}

// The closed shapes' state, set before the path: state operators are not
// allowed inside a path object.
void ClosedState(TgtPDPage& Page, const TgtClosedShapeWatermark& T) {
  Page.SetPenWidth(T.PenWidth());
  Page.SetOpacity(T.OpacityStroke(), T.OpacityFill());
  PenColor(Page, T.StrokeColor());
  BrushColor(Page, T.Fillcolor());
  Page.SetEvenOddFillMode(true);
}

void DrawEllipseShape(TgtPDPage& Page, const TgtClosedShapeWatermark& T, double cx, double cy, double rx,
                      double ry) {
  constexpr double k = 0.5522847498;
  ClosedState(Page, T);
  Page.MoveTo(cx, cy + ry);
  Page.CurveTo(cx + k * rx, cy + ry, cx + rx, cy + k * ry, cx + rx, cy);
  Page.CurveTo(cx + rx, cy - k * ry, cx + k * rx, cy - ry, cx, cy - ry);
  Page.CurveTo(cx - k * rx, cy - ry, cx - rx, cy - k * ry, cx - rx, cy);
  Page.CurveTo(cx - rx, cy + k * ry, cx - k * rx, cy + ry, cx, cy + ry);
  FinishClosed(Page, T);
}

void DrawShape(TgtCustomPDFDocument& Doc, const TgtWatermarkTemplate& Template, TgtPDPage& Page,
               TgtSharedDrawing& Shared) {
  const TgtMeasurementUnit unit = Doc.MeasurementUnit();
  auto pt = [&](double v) { return Doc.ToPoints(unit, v); };
  Page.SetRenderMode(rmOverLay, &Shared);
  if (auto* line = dynamic_cast<const TgtLineWatermarkTemplate*>(&Template)) {
    PenColor(Page, line->StrokeColor());
    Page.SetOpacity(line->OpacityStroke(), 100);
    Page.SetPenWidth(line->PenWidth());
    Page.MoveTo(pt(line->InitialPoint().X), pt(line->InitialPoint().Y));
    Page.LineTo(pt(line->EndPoint().X), pt(line->EndPoint().Y));
    Page.StrokePath();
  } else if (auto* curve = dynamic_cast<const TgtCurveWaterMarkTemplate*>(&Template)) {
    auto zero = [](const TgtPoint& p) { return p.X == 0 && p.Y == 0; };
    TgtPoint first = curve->FirstControlPoint(), second = curve->SecondControlPoint();
    if (zero(first)) {
      first = curve->InitialPoint();
    } else if (zero(second)) {
      second = curve->EndPoint();
    }
    Page.SetPenWidth(curve->PenWidth());
    Page.SetOpacity(curve->OpacityStroke(), 100);
    PenColor(Page, curve->StrokeColor());
    Page.MoveTo(pt(curve->InitialPoint().X), pt(curve->InitialPoint().Y));
    Page.CurveTo(pt(first.X), pt(first.Y), pt(second.X), pt(second.Y), pt(curve->EndPoint().X),
                 pt(curve->EndPoint().Y));
    Page.StrokePath();
  } else if (auto* rect = dynamic_cast<const TgtRectangleWatermarkTemplate*>(&Template)) {
    PenColor(Page, rect->StrokeColor());
    BrushColor(Page, rect->Fillcolor());
    Page.SetOpacity(rect->OpacityStroke(), rect->OpacityFill());
    Page.SetPenWidth(rect->PenWidth());
    Page.Rectangle(pt(rect->InitialPoint().X), pt(rect->InitialPoint().Y), pt(rect->EndPoint().X),
                   pt(rect->EndPoint().Y));
    Page.FillAndStrokePath();
  } else if (auto* circle = dynamic_cast<const TgtCircleWaterMarkTemplate*>(&Template)) {
    const double r = pt(circle->Radius());
    DrawEllipseShape(Page, *circle, pt(circle->Center().X), pt(circle->Center().Y), r, r);
  } else if (auto* ellipse = dynamic_cast<const TgtEllipseWaterMarkTemplate*>(&Template)) {
    DrawEllipseShape(Page, *ellipse, pt(ellipse->Center().X), pt(ellipse->Center().Y), pt(ellipse->MajorRadius()),
                     pt(ellipse->MinorRadius()));
  } else if (auto* polygon = dynamic_cast<const TgtPolygonWatermark*>(&Template)) {
    const int32_t n = polygon->NoOfSides();
    if (n < 1) return;  // no vertex to draw
    const double R = pt(polygon->SideLength()) / 2 / std::sin(std::numbers::pi / n);
    const double cx = pt(polygon->Center().X), cy = pt(polygon->Center().Y);
    ClosedState(Page, *polygon);
    for (int32_t i = 0; i <= n; ++i) {
      const double theta = 2 * std::numbers::pi * (i % n) / n + std::numbers::pi / 2;
      const double x = cx + R * std::cos(theta), y = cy - R * std::sin(theta);
      if (i == 0)
        Page.MoveTo(x, y);
      else
        Page.LineTo(x, y);
    }
    FinishClosed(Page, *polygon);
  }
}

bool IsShape(const TgtWatermarkTemplate& T) {
  return dynamic_cast<const TgtLineWatermarkTemplate*>(&T) || dynamic_cast<const TgtCurveWaterMarkTemplate*>(&T) ||
         dynamic_cast<const TgtRectangleWatermarkTemplate*>(&T) ||
         dynamic_cast<const TgtCircleWaterMarkTemplate*>(&T) ||
         dynamic_cast<const TgtEllipseWaterMarkTemplate*>(&T) || dynamic_cast<const TgtPolygonWatermark*>(&T);
}

// The call's font object: the template font's name, size, style and
// colour, its encoding, and with a full embedding the font file.
void FillFontObject(const TgtTextWatermarkTemplate& T, TgtFont& Font) {
  const graphics::Font& f = T.Font();
  Font.SetName(rtl::WideToAnsi(f.Name()));
  Font.SetSize(f.Size());
  Font.SetStyle(f.Style());
  Font.SetColor(f.GetColor());
  Font.SetEncoding(T.FontEncoding());
  if (T.EmbedTrueTypeFonts() == tfeFull) {
    std::unique_ptr<rtl::MemoryStream> file = FontFile(f);
    if (file->Size() > 0) Font.SetFont(std::move(file), f.Size(), f.GetColor());
  }
}

}  // namespace

void TgtCustomPDFDocument::InsertWatermark(const TgtWatermarkTemplate& Template) {
  // Every page of a document without pages is none: "1-0" would raise
  // about a range the caller never wrote.
  if (PageCount() == 0) return;
  InsertWatermark(Template, u"1-" + rtl::FromUtf8(std::to_string(PageCount())));
}

void TgtCustomPDFDocument::InsertWatermark(const TgtWatermarkTemplate& Template, const std::u16string& PageRange) {
  if (!FPDDoc) return;
  TgtPageNumbers pages;
  ParsePageRange(PageRange, PageCount(), pages);
  auto* text = dynamic_cast<const TgtTextWatermarkTemplate*>(&Template);
  auto* image = dynamic_cast<const TgtImageWatermarkTemplate*>(&Template);
  const bool shape = IsShape(Template);
  if (!text && !image && !shape) return;
  TextMark textMark;
  ImageMark imageMark;
  TgtSharedDrawing shared;
  for (int32_t number : pages) {
    TgtPDPage* page = FPDDoc->GetPage(number);
    if (!page) continue;
    if (text) {
      if (!textMark.pageFont) {
        FillFontObject(*text, textMark.font);
        auto made = std::make_unique<TgtPD8bitFont>(FPDDoc.get(), textMark.font, page);
        made->CreateFontDict();
        textMark.pageFont = made.get();
        FFontResourceList.push_back(std::move(made));
      }
      DrawText(*this, *text, textMark, *page, number, shared);
    } else if (image) {
      DrawImage(*this, *image, imageMark, *page, shared);
    } else {
      DrawShape(*this, Template, *page, shared);
    }
    page->EndSharedDrawing();
  }
}

}  // namespace pdf
