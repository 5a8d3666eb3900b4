// The page's drawing interface: the overlay or underlay stream, the y
// conversion, and path, state, text and picture calls forwarded to the
// content-stream writer. The shapes are in page_shapes.cpp.
#include <cmath>
#include <utility>

#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/streams.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page.h"
#include "platform/gdi/gdi.h"

namespace pdf {

namespace {

// A new content stream object holding CR LF, the text and CR LF.
TgtPDStream* NewPiece(TgtPDDocument& Doc, const std::string& Text) {
  const std::string data = "\r\n" + Text + "\r\n";
  auto dict = std::make_unique<TgtPDDictionary>(Doc.BaseDoc());
  dict->Add("Length", std::make_unique<TgtPDInteger>(static_cast<int64_t>(data.size())));
  TgtStreamRef bytes(new TgtMemoryStream(new rtl::MemoryStream(data), true));
  auto s = std::make_unique<TgtPDStream>(std::move(bytes), std::move(dict), NextObjectNumber(Doc), 0);
  s->SetIsChanged(true);
  TgtPDStream* raw = s.get();
  Doc.BaseDoc()->AddToCollection(std::move(s));
  return raw;
}

uint8_t LowByte(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }

}  // namespace

TgtTextExtent GetTextExtentInFont(const std::u16string& Text, const graphics::Font& Font) {
  graphics::Font copy;
  copy.SetName(Font.Name());
  copy.SetSize(Font.Size());
  copy.SetStyle(Font.Style());
  copy.SetColor(Font.GetColor());
  TgtTextExtent extent;
  gdi::HDC dc = gdi::GetDC();
  gdi::HFONT font = gdi::CreateFontIndirect(gdi::LogFontFromFont(copy));
  gdi::HFONT old = gdi::SelectObject(dc, font);
  gdi::Size size;
  if (gdi::GetTextExtentPoint32W(dc, Text, size)) extent = {size.cx, size.cy};
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(font);
  gdi::ReleaseDC(dc);
  return extent;
}

void TgtPDPage::SetRenderMode(TRenderMode RenderMode, TgtSharedDrawing* Shared) {
  FCurrentCS.reset();
  FSharedDrawing = nullptr;
  TgtPDDictionary* page = Dictionary();
  TgtPDDocument* doc = Doc();
  if (!page || !doc || !doc->BaseDoc()) return;
  if (!page->LookUp("Contents")) {
    page->SetKeyValue("Contents", std::make_unique<TgtPDArray>(doc->BaseDoc()));
    FContents.reset();
  }
  page->SetIsChanged(true);
  TgtPDContents* contents = Contents();
  if (!contents) return;
  auto view = [&](TgtPDStream* s) { return std::make_unique<TgtPDContentStream>(doc, s, this); };
  // The wrapping pieces never change once written, so one pair serves
  // every page of a shared drawing.
  auto piece = [&](TgtPDStream* TgtSharedDrawing::*Slot, const char* Text) {
    if (!Shared) return NewPiece(*doc, Text);
    TgtPDStream*& s = Shared->*Slot;
    if (!s) s = NewPiece(*doc, Text);
    return s;
  };
  auto save = [&] { return piece(&TgtSharedDrawing::Save, "q"); };
  auto restore = [&] { return piece(&TgtSharedDrawing::Restore, "Q"); };
  TgtPDStream* fresh = NewPiece(*doc, "");
  if (RenderMode == rmOverLay) {
    contents->AddStream(view(save()), true);
    contents->AddStream(view(restore()), false);
    contents->AddStream(view(save()), false);
    contents->AddStream(view(fresh), false);
    contents->AddStream(view(restore()), false);
  } else {
    contents->AddStream(view(save()), true);
    contents->AddStream(view(fresh), false, 1);
    contents->AddStream(view(restore()), false, 2);
    contents->AddStream(view(save()), false, 3);
    contents->AddStream(view(restore()), false);
  }
  FCurrentCS = view(fresh);
  FCurrentCS->SetSharedDrawing(Shared);
  FSharedDrawing = Shared;
}

void TgtPDPage::EndSharedDrawing() {
  TgtSharedDrawing* shared = std::exchange(FSharedDrawing, nullptr);
  TgtPDStream* fresh = FCurrentCS ? FCurrentCS->GetStream() : nullptr;
  if (!shared || !fresh || !fresh->GetStream()) return;
  FCurrentCS->SetSharedDrawing(nullptr);
  fresh->Reset();
  const auto [earlier, isNew] = shared->Pieces.try_emplace(ReadWholeStream(*fresh->GetStream()), fresh);
  if (isNew) return;
  TgtPDDictionary* page = Dictionary();
  auto* list = page ? dynamic_cast<TgtPDArray*>(page->LookUp("Contents")) : nullptr;
  TgtPDDocument* doc = Doc();
  if (!list || !doc || !doc->BaseDoc() || !doc->BaseDoc()->GetCollection()) return;
  const int32_t number = fresh->GetObjNumber();
  for (int32_t i = 0; i < list->GetLength(); ++i) {
    const TgtPDBaseObject* e = list->GetRefObj(i);
    if (!e || !e->IsIndirectRef() || e->GetObjNumber() != number) continue;
    list->SetValue(std::make_unique<TgtPDIndirectRef>(earlier->second->GetObjNumber(), 0), i);
    list->SetIsChanged(true);
  }
  // The views go first: they point into the piece.
  FCurrentCS.reset();
  FContents.reset();
  doc->BaseDoc()->GetCollection()->Extract(number);
}

TgtPDContentStream& TgtPDPage::CS() {
  if (!FCurrentCS) SetRenderMode(rmOverLay);
  if (!FCurrentCS) throw ExBadPage();
  return *FCurrentCS;
}

double TgtPDPage::ConvertY(double AY) {
  const int32_t r = Rotate();
  const double h = r == 90 || r == 270 ? GetPageWidth() : GetPageHeight();
  return h == 0 ? 0 : std::fabs(h - AY);
}

void TgtPDPage::MoveTo(double AX, double AY, bool isNative) { CS().MoveTo(AX, isNative ? AY : ConvertY(AY)); }
void TgtPDPage::LineTo(double AX, double AY, bool isNative) { CS().LineTo(AX, isNative ? AY : ConvertY(AY)); }

void TgtPDPage::CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3, bool isNative) {
  if (!isNative) {
    Y1 = ConvertY(Y1);
    Y2 = ConvertY(Y2);
    Y3 = ConvertY(Y3);
  }
  CS().CurveTo(X1, Y1, X2, Y2, X3, Y3);
}

void TgtPDPage::Rectangle(double X1, double Y1, double X2, double Y2) {
  CS().Rectangle(X1, ConvertY(Y1), X2, ConvertY(Y2));
}

void TgtPDPage::ClosePath() { CS().ClosePath(); }
void TgtPDPage::StrokePath() { CS().StrokePath(); }
void TgtPDPage::CloseAndStrokePath() { CS().CloseAndStrokePath(); }
void TgtPDPage::FillPath() { CS().FillPath(); }
void TgtPDPage::FillAndStrokePath() { CS().FillAndStrokePath(); }
void TgtPDPage::CloseFillAndStrokePath() { CS().CloseFillAndStrokePath(); }
void TgtPDPage::EndPath() { CS().EndPath(); }

void TgtPDPage::SetPenColor(int32_t AR, int32_t AG, int32_t AB) {
  CS().SetPenColor(LowByte(AR), LowByte(AG), LowByte(AB));
}

void TgtPDPage::SetBrushColor(int32_t AR, int32_t AG, int32_t AB) {
  CS().SetBrushColor(LowByte(AR), LowByte(AG), LowByte(AB));
}

void TgtPDPage::SetPenWidth(double AValue) { CS().SetPenWidth(AValue); }
void TgtPDPage::SetTextRenderMode(TTextRenderMode AValue) { CS().SetTextRenderMode(AValue); }

void TgtPDPage::SetDashPattern(graphics::PenStyle aPenStyle, TgtPenJoinStyle aPenJoinStyle,
                               TgtPenCapStyle aPenCapStyle) {
  TgtPDContentStream& cs = CS();
  cs.SetPenStyle(aPenStyle);
  cs.SetPenJoinStyle(aPenJoinStyle);
  cs.SetPenCapStyle(aPenCapStyle);
  cs.SetDashPattern();
}

void TgtPDPage::SetEvenOddFillMode(bool AValue) { CS().SetEvenOddFillMode(AValue); }
void TgtPDPage::SetBrushStyle(const graphics::Brush& aBrush) { CS().SetBrushStyle(aBrush); }
void TgtPDPage::SetOpacity(int32_t AStrokeValue, int32_t AFillValue) { CS().SetOpacity(AStrokeValue, AFillValue); }

void TgtPDPage::TextOut(const std::u16string& Text, TgtFont& AFont, double AX, double AY,
                        TgtWritingMode AWritingMode, int32_t AAngle) {
  TextOutU(Text, AFont, AX, AY, AWritingMode, AAngle);
  CS().TextOut(Text, AFont, AX, ConvertY(AY), AWritingMode, AAngle);
}

void TgtPDPage::TextOut(const std::u16string& Text, TgtFont& AFont, double AX, double AY, TgtPDRect& aClipRect,
                        TgtWritingMode AWritingMode, int32_t AAngle) {
  TgtPDContentStream& cs = CS();
  aClipRect.SetTop(GetPageHeight() - aClipRect.Bottom());
  cs.TextOut(Text, AFont, AX, ConvertY(AY), aClipRect, AWritingMode, AAngle);
}

void TgtPDPage::TextOut(const std::u16string&, const TgtPDRect&, double, double, TgtFont&, bool, bool, double,
                        double, TgtWritingMode, int32_t, int32_t, int32_t) {
  CS();
}

void TgtPDPage::TextOutU(const std::u16string&, TgtFont& AFont, double, double, TgtWritingMode, int32_t) {
  const graphics::Color c = graphics::ColorToRGB(AFont.Color());
  CS().SetBrushColor(graphics::GetRValue(c), graphics::GetGValue(c), graphics::GetBValue(c));
}

void TgtPDPage::UniCodeTextOut(const std::u16string& Text, TgtFont& AFont, double AX, double AY,
                               TgtWritingMode AWritingMode, int32_t AAngle) {
  TextOutU(Text, AFont, AX, AY, AWritingMode, AAngle);
  CS().UniCodeTextOut(Text, AFont, AX, ConvertY(AY), AWritingMode, AAngle);
}

void TgtPDPage::TextOut(const std::u16string& Text, TgtFont& AFont, TgtPD8bitFont& ASharedFont, double AX,
                        double AY, TgtWritingMode AWritingMode, int32_t AAngle) {
  TextOutU(Text, AFont, AX, AY, AWritingMode, AAngle);
  CS().TextOut(Text, AFont, ASharedFont, AX, ConvertY(AY), AWritingMode, AAngle);
}

void TgtPDPage::InsertImage(rtl::Stream& AStream, TgtOutFormat AImageFormat, bool AInLine, double AX, double AY,
                            double AWidth, double AHeight, int32_t AAngle, TgtImageOutFormat OutFormat,
                            TgtPDStream** ASharedImage) {
  CS().InsertImage(AX, ConvertY(AY), AStream, AImageFormat, AInLine, AWidth, AHeight, AAngle, OutFormat,
                   ASharedImage);
}

}  // namespace pdf
