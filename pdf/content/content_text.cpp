// The text operators of the interpreter: text objects, the text state,
// positioning, and showing strings glyph by glyph, raw, or through Type 3
// glyph procedures.
//
// Positions live in the state as a point in the space of the text matrix
// (line start and current point); the text matrix itself changes only with
// "Tm" and "BT". Every movement below is therefore in text space units.
#include <algorithm>
#include <cmath>

#include "pdf/content/content_stream.h"
#include "pdf/content/operands.h"
#include "pdf/core/pd_document.h"
#include "pdf/fonts/pd_font.h"
#include "pdf/pages/page.h"
#include "pdf/pages/resource.h"
#include "platform/rtl/exceptions.h"

namespace pdf {

using operands::Int;
using operands::NameOf;
using operands::Num;

std::string DecodeHexText(std::string_view Digits) {
  std::string out;
  out.reserve(Digits.size() / 2 + 1);
  int high = -1;
  for (char c : Digits) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0') continue;
    const int v = operands::HexValue(c);
    if (v < 0) throw rtl::ConvertError("'" + std::string(Digits) + "' is not a valid hex text");
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>(high << 4 | v);
      high = -1;
    }
  }
  if (high >= 0) out += static_cast<char>(high << 4);
  return out;
}

namespace {

// The bytes a string operand shows.
std::string BytesOf(const TgtPDBaseObject* o) {
  const auto* s = static_cast<const TgtPDString*>(o);
  return s->IsHexString() ? DecodeHexText(s->GetString()) : s->GetString();
}

// Glyph space to text space of a Type 3 font: the font matrix's first
// entry (its widths are in glyph space), 0.001 without a matrix.
double Type3Scale(const TgtPDFont& Font) {
  const TgtPDMatrix* m = Font.FontMatrix();
  return m ? m->M11() : 0.001;
}

}  // namespace

// ---- text objects and text state ---------------------------------------------

void TgtPDContentStream::OpBT(TgtArgumentList&, int32_t) {
  FState->SetTextMatrix(std::make_unique<TgtPDMatrix>());
  FState->TextMoveTo(0, 0);
  FExportDev->UpdateTextMatrix(*FState);
  FExportDev->UpdateTextPos(*FState);
  // A device that collects text starts its new text object here.
  FExportDev->NewTextObject(*FState);
  FFontChanged = true;
}

void TgtPDContentStream::Op_ET(TgtArgumentList&, int32_t) { FExportDev->EndTextObject(*FState); }

void TgtPDContentStream::Op_Tc(TgtArgumentList& A, int32_t) {
  FState->SetCharSpace(Num(A[0].get()));
  FExportDev->UpdateCharSpace(*FState);
}

void TgtPDContentStream::Op_Tw(TgtArgumentList& A, int32_t) {
  FState->SetWordSpace(Num(A[0].get()));
  FExportDev->UpdateWordSpace(*FState);
}

void TgtPDContentStream::Op_Tz(TgtArgumentList& A, int32_t) {
  FState->SetHorizScaling(Num(A[0].get()) / 100);
  FExportDev->UpdateHorizScaling(*FState);
  FFontChanged = true;
}

void TgtPDContentStream::Op_TL(TgtArgumentList& A, int32_t) { FState->SetLeading(Num(A[0].get())); }

void TgtPDContentStream::Op_Tf(TgtArgumentList& A, int32_t) {
  const std::string name = NameOf(A[0].get());
  TgtPDFont* font = FindResource([&](TgtPDResource& r) { return r.LookUpFont(name); });
  if (!font) return;
  FState->SetFont(font);
  FState->SetFontSize(Num(A[1].get()));
  FFontChanged = true;
}

void TgtPDContentStream::Op_Tr(TgtArgumentList& A, int32_t) {
  FState->SetRender(Int(A[0].get()));
  FExportDev->UpdateRender(*FState);
}

void TgtPDContentStream::Op_Ts(TgtArgumentList& A, int32_t) {
  FState->SetRise(Num(A[0].get()));
  FExportDev->UpdateRise(*FState);
}

// ---- positioning --------------------------------------------------------------

// The same in either writing mode: a vertical font moves its lines along x,
// but the operands of "Td" keep their meaning.
void TgtPDContentStream::Op_Td(TgtArgumentList& A, int32_t) {
  FState->TextMoveTo(FState->LineX() + Num(A[0].get()), FState->LineY() + Num(A[1].get()));
  FExportDev->UpdateTextPos(*FState);
}

void TgtPDContentStream::Op_TD(TgtArgumentList& A, int32_t) {
  const double ty = Num(A[1].get());
  FState->SetLeading(-ty);
  FState->TextMoveTo(FState->LineX() + Num(A[0].get()), FState->LineY() + ty);
  FExportDev->UpdateTextPos(*FState);
}

void TgtPDContentStream::Op_Tm(TgtArgumentList& A, int32_t) {
  FState->SetTextMatrix(std::make_unique<TgtPDMatrix>(Num(A[0].get()), Num(A[1].get()), Num(A[2].get()),
                                                      Num(A[3].get()), Num(A[4].get()), Num(A[5].get())));
  FState->TextMoveTo(0, 0);
  FExportDev->UpdateTextMatrix(*FState);
  FExportDev->UpdateTextPos(*FState);
  FFontChanged = true;
}

void TgtPDContentStream::NextLine() { FState->TextMoveTo(FState->LineX(), FState->LineY() - FState->Leading()); }

void TgtPDContentStream::Op_TStar(TgtArgumentList&, int32_t) {
  NextLine();
  FExportDev->UpdateTextPos(*FState);
}

// ---- showing --------------------------------------------------------------------

bool TgtPDContentStream::BeginShowing() {
  if (!FState->Font()) return false;
  if (FFontChanged) {
    FExportDev->UpdateFont(*FState);
    FFontChanged = false;
  }
  return true;
}

void TgtPDContentStream::Op_Tj(TgtArgumentList& A, int32_t) {
  if (!BeginShowing()) return;
  const std::string bytes = BytesOf(A[0].get());
  FExportDev->BeginStringOp(*FState);
  ShowText(bytes);
  FExportDev->EndStringOp(*FState);
}

void TgtPDContentStream::Op_Quote(TgtArgumentList& A, int32_t) {
  if (!BeginShowing()) return;
  NextLine();
  FExportDev->UpdateTextPos(*FState);
  const std::string bytes = BytesOf(A[0].get());
  FExportDev->BeginStringOp(*FState);
  ShowText(bytes);
  FExportDev->EndStringOp(*FState);
}

void TgtPDContentStream::Op_DoubleQuote(TgtArgumentList& A, int32_t) {
  if (!BeginShowing()) return;
  FState->SetWordSpace(Num(A[0].get()));
  FState->SetCharSpace(Num(A[1].get()));
  NextLine();
  FExportDev->UpdateWordSpace(*FState);
  FExportDev->UpdateCharSpace(*FState);
  FExportDev->UpdateTextPos(*FState);
  const std::string bytes = BytesOf(A[2].get());
  FExportDev->BeginStringOp(*FState);
  ShowText(bytes);
  FExportDev->EndStringOp(*FState);
}

// The array runs inside a save: the text matrix and CTM come back, the text
// position keeps its advance (a restore carries the current point back).
void TgtPDContentStream::Op_TJ(TgtArgumentList& A, int32_t) {
  if (!BeginShowing()) return;
  const auto* array = static_cast<const TgtPDArray*>(A[0].get());
  FExportDev->BeginStringOp(*FState);
  const bool vertical = FState->Font()->WritingMode() == wmVertical;
  const bool type3 = FState->Font()->FontType() == Type3;
  SaveState();
  const int32_t n = array->GetLength();
  for (int32_t i = 0; i < n; ++i) {
    const TgtPDBaseObject* e = array->Get(i);
    if (!e) continue;
    if (e->IsNumber()) {
      const double adjust = Num(e);
      // Thousandths of the font size, against the writing direction; a
      // horizontal adjustment scales with the glyphs.
      if (vertical) {
        FState->TextShift(0, -adjust * std::fabs(FState->FontSize()) * 0.001);
      } else {
        FState->TextShift(-adjust * FState->FontSize() * 0.001 * FState->HorizScaling(), 0);
        // The last adjustment in the Type 3 font's glyph space.
        if (type3) LLDx = -adjust * 0.001 / Type3Scale(*FState->Font());
      }
      FExportDev->UpdateTextShift(*FState, adjust);
    } else if (e->IsString()) {
      const std::string bytes = BytesOf(e);
      FIsCapitalTJ = true;
      ShowText(bytes);
    }
  }
  RestoreState();
  FExportDev->EndStringOp(*FState);
}

void TgtPDContentStream::ShowText(const std::string& Bytes) {
  TgtPDFont& font = *FState->Font();
  const bool drawChar = FExportDev->UseDrawChar();
  if (drawChar) FExportDev->BeginString(*FState, Bytes);
  if (font.FontType() == Type3 && FExportDev->InterpretType3Chars()) {
    ShowType3Text(Bytes);
  } else if (drawChar) {
    const bool composite = font.IsCIDFont();
    const bool rawCodes = composite && !FExportDev->CIDToGIDNeeded();
    const bool vertical = font.WritingMode() == wmVertical;
    // Type 3 widths are in glyph space.
    const double widthScale = font.FontType() == Type3 ? Type3Scale(font) : 1;
    const int32_t length = static_cast<int32_t>(Bytes.size());
    for (int32_t i = 1; i <= length;) {
      int32_t used = 0;
      uint32_t code = 0;
      double w0 = 0, w1 = 0, ox = 0, oy = 0;
      font.GetNextChar(Bytes, i, used, code, FGlyphName, w0, w1, ox, oy);
      used = std::clamp(used, 1, length - i + 1);
      const std::string_view raw(Bytes.data() + i - 1, static_cast<size_t>(used));
      i += used;
      if (rawCodes) {
        code = 0;
        for (char b : raw) code = code << 8 | static_cast<uint8_t>(b);
      }
      if (code == 0 && FGlyphName.empty()) {
        code = static_cast<uint8_t>(raw[0]);
        if (code == 0) continue;
      }
      w0 *= widthScale;
      w1 *= widthScale;
      const double size = FState->FontSize();
      // Word spacing belongs to the single-byte code 32 only.
      const double extra = FState->CharSpace() + (raw.size() == 1 && raw[0] == ' ' ? FState->WordSpace() : 0);
      double dx = 0, dy = 0;
      if (vertical) {
        // The vertical advance is negative down the column; the spacing is
        // added to it as it stands, so positive spacing closes the column up.
        FState->SetCurCharW(-w1 * size);
        dy = w1 * size + extra;
      } else {
        FState->SetCurCharW(w0 * size);
        dx = (w0 * size + extra) * FState->HorizScaling();
      }
      FState->SetCurCharCode(raw);
      FExportDev->DrawChar(*FState, FState->CurX(), FState->CurY(), dx, dy, static_cast<int32_t>(code), FGlyphName);
      FState->Shift(dx, dy);
    }
  } else {
    FExportDev->RawTextOut(*FState, FState->CurX(), FState->CurY(), Bytes);
  }
  if (drawChar) FExportDev->EndString(*FState);
  FIsCapitalTJ = false;
}

// Each glyph procedure runs in a save of its own, under the CTM that puts
// glyph space at the glyph's origin: font matrix, font size with the
// horizontal scaling and rise, the text position, the text matrix. The
// advance is the glyph road's, from the width in /Widths.
void TgtPDContentStream::ShowType3Text(const std::string& Bytes) {
  TgtPDFont& font = *FState->Font();
  const double scale = Type3Scale(font);
  const int32_t length = static_cast<int32_t>(Bytes.size());
  for (int32_t i = 1; i <= length; ++i) {
    const uint8_t byte = static_cast<uint8_t>(Bytes[static_cast<size_t>(i) - 1]);
    std::unique_ptr<TgtPDContentStream> proc = FindGlyphProc(byte);
    // A code without a procedure is neither drawn nor advanced.
    if (!proc) continue;
    int32_t used = 0;
    uint32_t code = 0;
    double w = 0, wy = 0, ox = 0, oy = 0;
    font.GetNextChar(Bytes, i, used, code, FGlyphName, w, wy, ox, oy);
    FState->SetCurCharCode(std::string_view(Bytes.data() + i - 1, 1));

    // The procedure's paths move the state's current point, which is the
    // text position too: the position is kept aside.
    const double x = FState->CurX(), y = FState->CurY(), lineX = FState->LineX(), lineY = FState->LineY();
    SaveState();
    const double size = FState->FontSize();
    std::unique_ptr<TgtPDMatrix> glyph = FState->TextMatrix()->Copy();
    glyph = glyph->PreMultiply(TgtPDMatrix(1, 0, 0, 1, x, y));
    glyph = glyph->PreMultiply(TgtPDMatrix(size * FState->HorizScaling(), 0, 0, size, 0, FState->Rise()));
    glyph = glyph->PreMultiply(font.FontMatrix() ? *font.FontMatrix() : TgtPDMatrix(0.001, 0, 0, 0.001, 0, 0));
    FState->ConcatCTM(*glyph);
    FExportDev->UpdateCTM(*FState, *glyph);
    proc->SetState(FState);
    proc->DispalyObject(FExportDev, FState, font.GetResources());
    RestoreState();
    FState->SetCurX(x), FState->SetCurY(y);
    FState->TextSetPos(lineX, lineY);

    const double w0 = w * scale;
    FState->SetCurCharW(w0 * size);
    const double extra = FState->CharSpace() + (byte == ' ' ? FState->WordSpace() : 0);
    FState->Shift((w0 * size + extra) * FState->HorizScaling(), 0);
  }
}

std::unique_ptr<TgtPDContentStream> TgtPDContentStream::FindGlyphProc(uint8_t Code) {
  if (auto proc = FindGlyphProcIn(FPageResource, Code)) return proc;
  const int32_t pageNum = FPageNum > 0 ? FPageNum : FState->PageNumber();
  auto* doc = static_cast<TgtPDDocument*>(FParentDoc);
  TgtPDPage* page = doc && pageNum > 0 ? doc->GetPage(pageNum) : nullptr;
  TgtPDResource* pageResources = page ? page->Resource() : nullptr;
  if (!pageResources || pageResources == FPageResource) return nullptr;
  return FindGlyphProcIn(pageResources, Code);
}

// The glyph name comes from /Encoding /Differences of the font dictionary
// under the current font's tag; its procedure from /CharProcs.
std::unique_ptr<TgtPDContentStream> TgtPDContentStream::FindGlyphProcIn(TgtPDResource* Resources, uint8_t Code) {
  if (!Resources || !Resources->Dictionary()) return nullptr;
  TgtPDDictionary* fonts = Resources->GetSubDictionary(resFont);
  TgtPDBaseObject* entry = fonts ? fonts->LookUp(FState->Font()->Tag()) : nullptr;
  if (!entry || !entry->IsDict()) return nullptr;
  auto* fontDict = static_cast<TgtPDDictionary*>(entry);
  TgtPDBaseObject* encoding = fontDict->LookUp("Encoding");
  TgtPDBaseObject* differences =
      encoding && encoding->IsDict() ? static_cast<TgtPDDictionary*>(encoding)->LookUp("Differences") : nullptr;
  if (!differences || !differences->IsArray()) return nullptr;
  const auto* list = static_cast<const TgtPDArray*>(differences);
  std::string name;
  int64_t code = -1;
  for (int32_t i = 0; i < list->GetLength(); ++i) {
    const TgtPDBaseObject* d = list->Get(i);
    if (!d) continue;
    if (d->IsInteger()) {
      code = static_cast<const TgtPDInteger*>(d)->GetValue();
    } else if (d->IsName()) {
      if (code == Code) name = NameOf(d);
      if (code >= 0) ++code;
    }
  }
  if (name.empty()) return nullptr;
  TgtPDBaseObject* procs = fontDict->LookUp("CharProcs");
  TgtPDBaseObject* stream = procs && procs->IsDict() ? static_cast<TgtPDDictionary*>(procs)->LookUp(name) : nullptr;
  if (!stream || !stream->IsStream()) return nullptr;
  auto proc = std::make_unique<TgtPDContentStream>(static_cast<TgtPDDocument*>(FParentDoc),
                                                   static_cast<TgtPDStream*>(stream), FParentElement);
  proc->SetState(FState);
  proc->SetIsNestedCall(true);
  return proc;
}

}  // namespace pdf
