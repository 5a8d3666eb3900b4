// The writing side of a content stream: paths, painting and graphics state
// appended as operator text. Text drawing is in content_text_writer.cpp.
#include <cmath>

#include "pdf/content/content_stream.h"
#include "pdf/content/content_writer_numbers.h"
#include "pdf/content/image_color_map.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page.h"
#include "pdf/pages/resource.h"
#include "platform/graphics/content_texts.h"

namespace pdf {

using contentnumbers::Short;

std::unique_ptr<TgtPDContentStream> TgtPDContentStream::Clone() const {
  return std::make_unique<TgtPDContentStream>(static_cast<TgtPDDocument*>(FParentDoc), GetStream(), FParentElement);
}

TgtPDPage* TgtPDContentStream::Page() const { return dynamic_cast<TgtPDPage*>(FParentElement); }

TgtPDContentStream::BoxInfo TgtPDContentStream::PageBox() const {
  BoxInfo box;
  TgtPDPage* page = Page();
  if (!page) return box;
  const TgtPageArea a = page->ShownArea();
  box.Left = a.Left;
  box.Bottom = a.Bottom;
  box.Width = a.Width;
  box.Height = a.Height;
  box.Rotate = page->Rotate();
  return box;
}

void TgtPDContentStream::Append(const std::string& Text) {
  if (Text.empty()) return;
  TgtPDStream* s = GetStream();
  if (!s) return;
  // Always at the end, even after someone read the stream.
  s->SetPosition(0, rtl::SeekOrigin::End);
  s->Write(Text);
}

bool TgtPDContentStream::MapPoint(double& X, double& Y) const {
  const BoxInfo b = PageBox();
  const double x = X + b.Left, y = Y + b.Bottom;
  switch (b.Rotate) {
    case 0: X = x, Y = y; return true;
    case 90: X = b.Width - y, Y = x; return true;
    case 180: X = b.Width - x, Y = b.Height - y; return true;
    case 270: X = y, Y = b.Height - x; return true;
    default: X = x, Y = y; return false;
  }
}

void TgtPDContentStream::MoveTo(double AX, double AY) {
  if (!MapPoint(AX, AY)) return;
  Append(Short(AX) + " " + Short(AY) + " m\r\n");
}

void TgtPDContentStream::LineTo(double AX, double AY) {
  if (!MapPoint(AX, AY)) return;
  Append(Short(AX) + " " + Short(AY) + " l\r\n");
}

void TgtPDContentStream::CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  // Off the right angles the points go out unturned.
  MapPoint(X1, Y1);
  MapPoint(X2, Y2);
  MapPoint(X3, Y3);
  Append(Short(X1) + " " + Short(Y1) + " " + Short(X2) + " " + Short(Y2) + " " + Short(X3) + " " + Short(Y3) +
         " c\r\n");
}

void TgtPDContentStream::Rectangle(double X1, double Y1, double X2, double Y2) {
  // Both corners take the point mapping, so a frame lands where its lines
  // would on every rotation; unrotated this is X1, Y2, X2 - X1, Y1 - Y2.
  MapPoint(X1, Y1);
  MapPoint(X2, Y2);
  const double left = std::min(X1, X2), bottom = std::min(Y1, Y2);
  Append(Short(left) + " " + Short(bottom) + " " + Short(std::fabs(X2 - X1)) + " " + Short(std::fabs(Y1 - Y2)) +
         " re\r\n");
}

void TgtPDContentStream::ClosePath() { Append("h\r\n"); }
void TgtPDContentStream::EndPath() { Append("n\r\n"); }
void TgtPDContentStream::FillPath() { Append(FEvenOddFillMode ? "f*\r\n" : "f\r\n"); }
void TgtPDContentStream::StrokePath() { Append("S\r\n"); }
void TgtPDContentStream::FillAndStrokePath() { Append(FEvenOddFillMode ? "B*\r\n" : "B\r\n"); }
void TgtPDContentStream::CloseAndStrokePath() { Append("s\r\n"); }
void TgtPDContentStream::CloseFillAndStrokePath() { Append(FEvenOddFillMode ? "b*\r\n" : "b\r\n"); }

void TgtPDContentStream::Save() { Append("q\r\n"); }
void TgtPDContentStream::Restore() { Append("Q\r\n"); }

void TgtPDContentStream::SetBrushColor(uint8_t AR, uint8_t AG, uint8_t AB) {
  Append(gtMethods::RGBToPDFColorStr(AR, AG, AB) + " rg\r\n");
}

void TgtPDContentStream::SetPenColor(uint8_t AR, uint8_t AG, uint8_t AB) {
  Append(gtMethods::RGBToPDFColorStr(AR, AG, AB) + " RG\r\n");
}

void TgtPDContentStream::SetPenWidth(double AValue) { Append(Short(AValue) + " w\r\n"); }

void TgtPDContentStream::SetDashPattern() {
  Append(graphics::GetLineStyle(FPenStyle, FPenJoinStyle, FPenCapStyle));
}

void TgtPDContentStream::SetTextRenderMode(TTextRenderMode AValue) {
  Append(std::to_string(static_cast<int>(AValue)) + " Tr\r\n");
}

std::string TgtPDContentStream::GetPattern(graphics::BrushStyle aBrushStyle) {
  return graphics::HatchPatternName(aBrushStyle);
}

void TgtPDContentStream::SetOpacity(int32_t AStrokeValue, int32_t AFillValue) {
  TgtPDPage* page = Page();
  TgtPDDocument* doc = static_cast<TgtPDDocument*>(FParentDoc);
  if (!page || !doc || !doc->BaseDoc()) return;
  const double fill = AFillValue / 100.0, stroke = AStrokeValue / 100.0;
  TgtPDBaseDoc* base = doc->BaseDoc();
  auto newState = [&] {
    auto dict = std::make_unique<TgtPDDictionary>(NextObjectNumber(*doc), 0, base);
    dict->Add("Type", std::make_unique<TgtPDName>("ExtGState"));
    dict->Add("ca", std::make_unique<TgtPDReal>(contentnumbers::Finite(fill)));
    dict->Add("CA", std::make_unique<TgtPDReal>(contentnumbers::Finite(stroke)));
    TgtPDDictionary* state = dict.get();
    base->AddToCollection(std::move(dict));
    return state;
  };
  if (!page->Resource() && page->Dictionary())
    page->Dictionary()->SetKeyValue("Resources", std::make_unique<TgtPDDictionary>(base));
  if (FShared) {
    TgtPDDictionary*& state = FShared->States[{AStrokeValue, AFillValue}];
    if (!state) state = newState();
    Append("/" + SharedResourceTag(resExtGState, *state) + " gs\r\n");
    return;
  }
  if (!FPrevGStateTag.empty()) {
    TgtPDResource* resources = page->Resource();
    TgtPDGState* previous = resources ? resources->LookUpGState(FPrevGStateTag) : nullptr;
    if (!previous) return;
    if (previous->NonStrokeAlpha() == static_cast<long double>(fill) &&
        previous->StrokeAlpha() == static_cast<long double>(stroke)) {
      Append("/" + FPrevGStateTag + " gs\r\n");
      return;
    }
  }
  TgtPDDictionary* state = newState();
  // The name is drawn against the resources the page ends up with.
  TgtPDResource* resources = page->Resource();
  const std::string tag =
      resources ? resources->GetResourceName(resExtGState) : "QRGS" + std::to_string(state->GetObjNumber());
  page->AddResource(resExtGState, tag, state);
  FPrevGStateTag = tag;
  Append("/" + tag + " gs\r\n");
}

}  // namespace pdf
