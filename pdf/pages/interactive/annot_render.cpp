// Drawing annotation appearances onto an output device: the printable
// annotations of the page, or its signature fields, each appearance as a
// form XObject over the annotation's rectangle.
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

#include "pdf/content/export_device.h"
#include "pdf/content/matrix.h"
#include "pdf/content/state.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/appearance_stream.h"
#include "pdf/pages/page.h"
#include "pdf/pages/resource.h"
#include "pdf/pages/xobject.h"
#include "platform/rtl/exceptions.h"

namespace pdf {

namespace {

// Field trees deeper than this are damaged files: nothing below is drawn.
constexpr int kMaxKidsDepth = 32;
constexpr int64_t kInvisible = 1, kHidden = 2, kPrint = 4;

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
TgtPDArray* AsArray(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }

// /F when it is an integer.
bool FlagsOf(const TgtPDDictionary& D, int64_t& F) {
  const TgtPDBaseObject* f = D.LookUp("F");
  if (!f || !f->IsInteger()) return false;
  F = static_cast<const TgtPDInteger*>(f)->GetValue();
  return true;
}

// The matrix that puts a form's box (its /BBox through its /Matrix) onto
// the annotation's rectangle: the box's lower left on the rectangle's, and
// scaled to its size. Writers that keep page coordinates in /BBox (no
// /Matrix) or draw at another size rely on this; a box of no width or
// height keeps the scale 1 on that axis.
void PlaceOnRect(TgtPDForm& Form, const TgtPDRect& Dest, TgtPDMatrix& Out) {
  const double left = Dest.Left(), bottom = std::min(Dest.Top(), Dest.Bottom());
  const double width = Dest.Right() - Dest.Left(), height = std::fabs(Dest.Top() - Dest.Bottom());
  Out.SetValues(1, 0, 0, 1, left, bottom);
  const TgtPDRect* box = Form.BBox();
  if (!box) return;
  const TgtPDMatrix identity;
  const TgtPDMatrix* m = Form.Matrix() ? Form.Matrix() : &identity;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool first = true;
  for (double x : {box->Left(), box->Right()})
    for (double y : {box->Top(), box->Bottom()}) {
      const double tx = x * m->M11() + y * m->M21() + m->Dx(), ty = x * m->M12() + y * m->M22() + m->Dy();
      if (!std::isfinite(tx) || !std::isfinite(ty)) return;
      x0 = first ? tx : std::min(x0, tx), x1 = first ? tx : std::max(x1, tx);
      y0 = first ? ty : std::min(y0, ty), y1 = first ? ty : std::max(y1, ty);
      first = false;
    }
  constexpr double kTiny = 1e-6;
  const double sx = x1 - x0 > kTiny && width > kTiny ? width / (x1 - x0) : 1;
  const double sy = y1 - y0 > kTiny && height > kTiny ? height / (y1 - y0) : 1;
  Out.SetValues(sx, 0, 0, sy, left - x0 * sx, bottom - y0 * sy);
}

// A string's bytes or a name's text; empty for anything else.
std::string ValueText(TgtPDBaseObject* V) {
  if (V && V->IsString()) return static_cast<TgtPDString*>(V)->GetString();
  if (V && V->IsName()) return static_cast<TgtPDName*>(V)->GetValue();
  return {};
}

}  // namespace

// One rendering pass; the numbers of the dictionaries drawn in it.
class TgtAnnotRenderer {
 public:
  TgtAnnotRenderer(TgtPDPage& Page, TgtPDExportDevice& Dev) : FPage(Page), FDev(Dev) {}

  void Run(bool Signatures) {
    TgtPDDictionary* page = FPage.Dictionary();
    TgtPDArray* annots = page ? AsArray(page->LookUp("Annots")) : nullptr;
    for (int32_t i = 0; annots && i < annots->GetLength(); ++i) {
      TgtPDDictionary* d = AsDict(annots->Get(i));
      if (!d) continue;
      if (Signatures) {
        const TgtPDBaseObject* ft = d->LookUp("FT");
        if (!ft || !ft->IsName("Sig")) continue;
      } else {
        int64_t f = 0;
        if (!FlagsOf(*d, f) || !(f & kPrint)) continue;
      }
      Draw(*d, FPage.GetWidgetValue(d->GetObjNumber()), 0);
    }
  }

 private:
  void Draw(TgtPDDictionary& D, const std::string& Value, int Depth) {
    // Each dictionary once a pass, which also ends /Kids loops.
    if (Depth > kMaxKidsDepth || !FDrawn.insert(&D).second) return;
    if (TgtPDArray* kids = AsArray(D.LookUp("Kids"))) {
      TgtPDBaseObject* v = D.LookUp("V");
      const std::string state = v && v->IsName() ? static_cast<TgtPDName*>(v)->GetValue() : std::string();
      for (int32_t k = 0; k < kids->GetLength(); ++k)
        if (TgtPDDictionary* kid = AsDict(kids->Get(k))) Draw(*kid, state, Depth + 1);
      return;
    }
    int64_t f = 0;
    if (FlagsOf(D, f) && (f & (kInvisible | kHidden))) return;
    try {
      Appearance(D, Value);
    } catch (const rtl::Exception&) {
      // A damaged appearance is not drawn; the others still are.
    }
  }

  void Appearance(TgtPDDictionary& D, const std::string& Value) {
    TgtPDAppearanceStream ap(FPage.Doc(), &D, Value);
    TgtPDXObject* x = ap.FormXObject();
    TgtPDRect* dest = ap.DestRect();
    // Only a stream holds a drawing; an /N of another kind shows nothing.
    if (!x || !x->IsForm() || !dest || !x->BaseObject() || !x->BaseObject()->IsStream()) return;
    auto* form = static_cast<TgtPDForm*>(x);
    const std::array<double, 4> box = {dest->Left(), dest->Top(), dest->Right(), dest->Bottom()};
    TgtPDState state(72, 72, 0, &box);
    state.SetPageNumber(FPage.PageNum());
    FDev.ResetDevice(state);
    FDev.SaveState(state);
    PlaceOnRect(*form, *dest, *state.CTM());
    state.SetFillOpacity(1);
    FDev.UpdateFillOpacity(state);
    FDev.UpdateCTM(state, *state.CTM());
    // An appearance without fonts of its own may still show text in the
    // page's fonts.
    TgtPDResource* own = form->Resources();
    TgtPDResource* pageRes = FPage.Resource();
    if (own && pageRes && own->FontCount() == 0)
      if (TgtPDFontList* fonts = pageRes->FontList()) own->SetFontResource(fonts);
    FDev.DrawFormXObject(state, form);
    FDev.ClearFonts();
    FDev.RestoreState(state);
  }

  TgtPDPage& FPage;
  TgtPDExportDevice& FDev;
  std::unordered_set<const TgtPDDictionary*> FDrawn;
};

void TgtPDPage::RenderAnnots(TgtPDExportDevice* OutDev, const TgtPDRect* /*PageRect*/, double /*vDPI*/,
                             double /*hDPI*/) {
  if (!OutDev) return;
  UpdateFormFieldChanges();
  TgtAnnotRenderer(*this, *OutDev).Run(false);
}

void TgtPDPage::RenderSign(TgtPDExportDevice* OutDev, const TgtPDRect* /*PageRect*/, double /*vDPI*/,
                           double /*hDPI*/) {
  if (!OutDev) return;
  TgtAnnotRenderer(*this, *OutDev).Run(true);
}

std::string TgtPDPage::GetWidgetValue(int32_t ObjNumber) {
  TgtPDBaseDoc* base = Doc() ? Doc()->BaseDoc() : nullptr;
  TgtPDDictionary* root = base ? base->GetDocRoot() : nullptr;
  if (!root || !AsDict(root->LookUp("AcroForm")) || !Dictionary()) return {};
  TgtPDArray* annots = AsArray(Dictionary()->LookUp("Annots"));
  for (int32_t i = 0; annots && i < annots->GetLength(); ++i) {
    TgtPDDictionary* d = AsDict(annots->Get(i));
    if (!d) continue;
    if (d->GetObjNumber() == ObjNumber) return ValueText(d->LookUp("V"));
    if (TgtPDArray* kids = AsArray(d->LookUp("Kids"))) {
      for (int32_t k = 0; k < kids->GetLength(); ++k) {
        const TgtPDBaseObject* kid = kids->GetRefObj(k);
        if (kid && kid->GetObjNumber() == ObjNumber) return ValueText(d->LookUp("V"));
      }
    }
  }
  return {};
}

}  // namespace pdf
