// Notes, free text, ink, caret, stamps, text markup and popups.
#include <memory>

#include "pdf/core/exceptions.h"
#include "pdf/interactive/annot_entries.h"
#include "pdf/interactive/annot_kinds.h"
#include "pdf/interactive/file_spec.h"
#include "pdf/interactive/text_strings.h"

namespace pdf {

using namespace interactive;

namespace {

// A text entry read at every call: a string gives its text, another kind
// raises and leaves the kept text.
std::u16string StrictText(const TgtPDAnnot& a, std::string_view Key, std::u16string& Kept) {
  if (TgtPDBaseObject* o = AnnotEntry(a, Key)) {
    if (!o->IsString()) throw ExBadAnnotation();
    Kept = AnnotText(*static_cast<TgtPDString*>(o));
  }
  return Kept;
}

constexpr const char* kIntentNames[] = {"FreeTextCallout", "FreeTextTypeWriter", ""};

}  // namespace

// ---- text (sticky note) --------------------------------------------------

TgtPDTextAnnot::TgtPDTextAnnot() { FAnnotType = annotText; }

TgtPDTextAnnot::TgtPDTextAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
    : TgtPDAnnot(AParentDoc, AParentElement, ABaseObject) {
  FAnnotType = annotText;
}

bool TgtPDTextAnnot::Open() {
  if (TgtPDBaseObject* o = Entry("Open")) {
    if (!o->IsBoolean()) throw ExBadAnnotation();
    FOpen = static_cast<TgtPDBoolean*>(o)->GetValue();
  }
  return FOpen;
}

void TgtPDTextAnnot::SetOpen(bool Value) {
  if (TgtPDDictionary* d = Dict()) WriteBool(*d, "Open", Value);
  FOpen = Value;
}

std::u16string TgtPDTextAnnot::State() { return StrictText(*this, "State", FState); }
// Text written into an existing hex string stays well-formed hex (FEFF and
// UTF-16BE); a literal one takes the text's bytes.
void TgtPDTextAnnot::SetState(const std::u16string& Value) { WriteText("State", FState, Value, true); }
std::u16string TgtPDTextAnnot::StateModel() { return StrictText(*this, "StateModel", FStateModel); }
void TgtPDTextAnnot::SetStateModel(const std::u16string& Value) {
  WriteText("StateModel", FStateModel, Value, true);
}

// ---- free text -----------------------------------------------------------

TgtPDFreeTextAnnot::TgtPDFreeTextAnnot() : FFont(std::make_unique<TgtFont>()) { FAnnotType = annotFreeText; }

TgtPDFreeTextAnnot::TgtPDFreeTextAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                       TgtPDBaseObject* ABaseObject)
    : TgtPDAnnot(AParentDoc, AParentElement, ABaseObject), FFont(std::make_unique<TgtFont>()) {
  FAnnotType = annotFreeText;
}

TgtFont* TgtPDFreeTextAnnot::Font() {
  if (!FFont) FFont = std::make_unique<TgtFont>();
  return FFont.get();
}

TgtFreeTextIntent TgtPDFreeTextAnnot::Intent() {
  TgtPDBaseObject* it = Entry("IT");
  if (it && it->IsName("FreeTextCallout")) FIntent = ftCallout;
  if (it && it->IsName("FreeTextTypeWriter")) FIntent = ftTypeWriter;
  return FIntent;
}

void TgtPDFreeTextAnnot::SetIntent(TgtFreeTextIntent Value) {
  if (TgtPDDictionary* d = Dict()) {
    TgtPDBaseObject* it = d->LookUp("IT");
    if (!it || it->IsName()) WriteName(*d, "IT", kIntentNames[Value]);
  }
  FIntent = Value;
}

TgtFreeTextAllign TgtPDFreeTextAnnot::TextAllign() {
  TgtPDBaseObject* q = Entry("Q");
  if (q && q->IsInteger()) {
    const int64_t v = static_cast<TgtPDInteger*>(q)->GetValue();
    if (v == 1) FTextAllign = ftCentered;
    if (v == 2) FTextAllign = ftRightJustified;
  }
  return FTextAllign;
}

void TgtPDFreeTextAnnot::SetTextAllign(TgtFreeTextAllign Value) {
  const int64_t q = Value == ftCentered ? 1 : Value == ftRightJustified ? 2 : 0;
  if (TgtPDDictionary* d = Dict()) {
    TgtPDBaseObject* o = d->LookUp("Q");
    if (!o) {
      d->SetKeyValue("Q", std::make_unique<TgtPDInteger>(q));
    } else if (o->IsInteger()) {
      static_cast<TgtPDInteger*>(o)->SetValue(q);
      o->SetIsChanged(true);
      d->SetIsChanged(true);
    }
  }
  FTextAllign = Value;
}

// ---- ink, caret, stamp ---------------------------------------------------

TgtPDInkAnnot::TgtPDInkAnnot() { FAnnotType = annotInk; }

TgtPDInkAnnot::TgtPDInkAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
    : TgtPDAnnot(AParentDoc, AParentElement, ABaseObject) {
  FAnnotType = annotInk;
}

TgtPDCaretAnnot::TgtPDCaretAnnot() : FSymbol(csNone) { FAnnotType = annotCaret; }

TgtPDCaretAnnot::TgtPDCaretAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                 TgtPDBaseObject* ABaseObject)
    : TgtPDAnnot(RefsOnly{}, AParentDoc, AParentElement, ABaseObject) {
  FAnnotType = annotCaret;
}

TgtCaretSymbol TgtPDCaretAnnot::CaretSymbol() {
  TgtPDBaseObject* sy = Entry("Sy");
  if (sy && sy->IsName("P")) FSymbol = csParagraph;
  return FSymbol;
}

void TgtPDCaretAnnot::SetCaretSymbol(TgtCaretSymbol Value) {
  if (TgtPDDictionary* d = Dict()) WriteName(*d, "Sy", Value == csParagraph ? "P" : "None");
  FSymbol = Value;
}

TgtPDRubberStampAnnot::TgtPDRubberStampAnnot() : FIconName(riDraft) { FAnnotType = annotStamp; }

TgtPDRubberStampAnnot::TgtPDRubberStampAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                             TgtPDBaseObject* ABaseObject)
    : TgtPDAnnot(RefsOnly{}, AParentDoc, AParentElement, ABaseObject) {
  FAnnotType = annotStamp;
}

std::u16string TgtPDRubberStampAnnot::StampName() {
  if (FStampName.empty()) {
    TgtPDBaseObject* n = Entry("Name");
    if (n && n->IsName()) FStampName = NameText(*static_cast<TgtPDName*>(n));
  }
  return FStampName;
}

void TgtPDRubberStampAnnot::SetStampName(const std::u16string& Value) {
  if (TgtPDDictionary* d = Dict()) WriteName(*d, "Name", NameBytes(Value));
  FStampName = Value;
}

// ---- text markup ---------------------------------------------------------

TgtPDMarkUpAnnot::TgtPDMarkUpAnnot(TgtMarkUpType AMarkupType) {
  FAnnotType = static_cast<TgtPDAnnotType>(static_cast<int>(annotHighlight) + static_cast<int>(AMarkupType));
}

TgtPDMarkUpAnnot::TgtPDMarkUpAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                   TgtPDBaseObject* ABaseObject)
    : TgtPDAnnot(AParentDoc, AParentElement, ABaseObject) {}

void TgtPDMarkUpAnnot::SetQuadPoints(double AFX1, double AFY1, double AFX2, double AFY2, double AFX3, double AFY3,
                                     double AFX4, double AFY4) {
  const std::vector<double> points = {AFX1, AFY1, AFX2, AFY2, AFX3, AFY3, AFX4, AFY4};
  if (TgtPDArray* q = ArrayOf(Entry("QuadPoints"))) {
    const double h = PageHeight();
    for (int32_t i = 0; i < 8; ++i) PutReal(*q, i, i % 2 ? h - points[i] : points[i], Replace::NonReal);
    Dict()->SetIsChanged(true);
  }
  FQuadPoints = NumbersText(points);
}

// ---- popup ---------------------------------------------------------------

TgtPDPopUpAnnot::TgtPDPopUpAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                 TgtPDBaseObject* ABaseObject)
    : TgtPDAnnot(RefsOnly{}, AParentDoc, AParentElement, ABaseObject) {
  FAnnotType = annotPopup;
}

}  // namespace pdf
