#include "docs/framework/word_pages.h"

#include <cfenv>
#include <climits>
#include <cmath>

#include "docs/framework/word_content.h"
#include "docs/framework/word_drawings.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_properties.h"

namespace framework {

namespace {

// To the nearest integer, halves to the even neighbour.
int32_t N(double x) {
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(x);
  std::fesetround(mode);
  return static_cast<int32_t>(r);
}

bool Moves(const TgtDocItem* item) {
  return dynamic_cast<const TgtTextitem*>(item) || dynamic_cast<const TgtDocImage*>(item);
}

}  // namespace

// --- TgtRawPageTextItems ---

void TgtRawPageTextItems::Insert(const TgtRawPageTextItems& ASource) {
  if (&ASource == this) return;
  FTextBuilder += ASource.FTextBuilder;
  if (!ASource.FText.empty()) FText = ASource.FText;
  FBoundingRects.insert(FBoundingRects.end(), ASource.FBoundingRects.begin(), ASource.FBoundingRects.end());
  FItems.insert(FItems.end(), ASource.FItems.begin(), ASource.FItems.end());
}

// --- TgtLaidOutComposite ---

void TgtLaidOutComposite::Draw(TgtBaseCanvas& ACanvas) {
  for (TgtDocItem* item : FChildren) item->Draw(ACanvas);
}

TgtDocItem* TgtLaidOutComposite::GetItem(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return nullptr;
  return FChildren[static_cast<size_t>(AIndex)];
}

void TgtLaidOutComposite::Add(TgtDocItem* AItem) {
  if (AItem) FChildren.push_back(AItem);
}

void TgtLaidOutComposite::ShiftElementsByOffset(int32_t AxOffset, int32_t AyOffset, bool AIncludeCurrent) {
  for (TgtDocItem* item : FChildren) item->ShiftByOffset(AxOffset, AyOffset);
  if (AIncludeCurrent) ShiftByOffset(AxOffset, AyOffset);
}

TgtDocItem* TgtLaidOutComposite::Make(std::unique_ptr<TgtDocItem> AItem) {
  FMade.push_back(std::move(AItem));
  return FMade.back().get();
}

// --- TgtTextLine ---

std::unique_ptr<TgtDocItem> TgtTextLine::Clone() const {
  auto copy = std::make_unique<TgtTextLine>();
  Assign(*this, *copy);
  return copy;
}

void TgtTextLine::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  if (&ASource == &ADest) return;
  TgtDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtTextLine*>(&ASource);
  auto* dest = dynamic_cast<TgtTextLine*>(&ADest);
  if (!source || !dest) return;
  std::vector<std::unique_ptr<TgtDocItem>> made;
  std::vector<TgtDocItem*> children;
  for (TgtDocItem* child : source->FChildren) {
    made.push_back(child->Clone());
    if (made.back()) children.push_back(made.back().get());
    else made.pop_back();
  }
  dest->FChildren = std::move(children);
  dest->FMade = std::move(made);
  dest->FActualLineHeight = source->FActualLineHeight;
  dest->SetLineAscent(source->FLineAscent);
  dest->SetLineDescent(source->FLineDescent);
  dest->SetLineHeight(source->FLineHeight);
  dest->FLineSpace = source->FLineSpace;
  dest->FSpacingRule = source->FSpacingRule;
  dest->FTabCounter = source->FTabCounter;
  dest->SetTextHeight(source->FTextHeight);
  dest->SetPageNumber(source->PageNumber());
}

void TgtTextLine::SetLineHeight(int32_t value) {
  if (value <= FLineHeight) return;
  FLineHeight = value;
  SetHeight(value);
}

void TgtTextLine::SetLineDescent(int32_t value) { FLineDescent = std::max(FLineDescent, value); }
void TgtTextLine::SetLineAscent(int32_t value) { FLineAscent = std::max(FLineAscent, value); }
void TgtTextLine::SetTextHeight(int32_t value) { FTextHeight = std::max(FTextHeight, value); }

void TgtTextLine::MoveToBaseLine(int32_t& AEndY) {
  const double LH = FLineHeight, ALH = FActualLineHeight, LD = FLineDescent;
  const double D = ALH - LH - 2 * LD;
  int32_t minL = INT32_MAX, minT = INT32_MAX, maxR = 0, maxB = 0;
  bool needsClip = false;
  for (TgtDocItem* child : FChildren) {
    if (auto* text = dynamic_cast<TgtTextitem*>(child)) {
      const gdi::Rect r = text->BoundingRect();
      const double T = r.top, B = r.bottom, O = text->baseLineOffset();
      const TgtTextAlignment script = text->RunProperties() ? text->RunProperties()->TextAlignment() : taBaseline;
      double top = T, bottom = B;
      switch (FSpacingRule) {
        case srExact:
          if (script == taSuperscript) {
            top = N(T + ALH - (ALH - LH) / 2 - O), bottom = N(B + ALH - (ALH - LH) / 2 - O);
          } else if (script == taSubscript) {
            top = N(T + ALH + D / 2 - O), bottom = N(B + ALH - D / 2 - O);
          } else if (ALH < LH) {
            top = T + ALH - O, bottom = B + ALH - O;
            needsClip = true;
          } else {
            top = N(T + ALH - D / 2 - O), bottom = N(B + ALH - D / 2 - O);
          }
          break;
        case srAtleast:
          if (script == taSubscript) {
            top = T + 2 * ALH + LD - O, bottom = B + ALH + LD - O;
          } else {
            top = T + ALH - LD - O, bottom = B + ALH - LD - O;
          }
          break;
        case srAuto:
          if (script == taSuperscript) {
            top = T - N(LH * 25 / 100) - LD - O, bottom = B + LH - LD - O;
          } else if (script == taSubscript) {
            top = T + N(LH * 50 / 100) + LD - O, bottom = B + LH + LD - O;
          } else {
            top = T + LH - LD - O - (B - T), bottom = T + LH - LD - O;
          }
          break;
      }
      const gdi::Rect moved{r.left, static_cast<int32_t>(top), r.right, static_cast<int32_t>(bottom)};
      text->SetBoundingRect(moved);
      minL = std::min(minL, moved.left), minT = std::min(minT, moved.top);
      maxR = std::max(maxR, moved.right), maxB = std::max(maxB, moved.bottom);
    } else if (auto* picture = dynamic_cast<TgtDocImage*>(child)) {
      if (picture->Height() < FLineHeight) {
        picture->SetY(picture->Y() + FLineHeight - picture->Height());
        if (picture->Y() > AEndY) AEndY = picture->Y();
      }
    }
  }
  if (needsClip && FLineHeight - FActualLineHeight > 10) {
    TgtDocItem* clip = Make(std::make_unique<TgtClipRect>(minL, AEndY, maxR - minL, FActualLineHeight, cmIntersect));
    FChildren.insert(FChildren.begin(), clip);
    FChildren.push_back(Make(std::make_unique<TgtResetClip>()));
  }
}

void TgtTextLine::JustifyTextLine(int32_t AShiftX) {
  int32_t k = 0;
  for (TgtDocItem* child : FChildren)
    if (auto* text = dynamic_cast<TgtTextitem*>(child); text && text->Text() == u" ") ++k;
  if (k == 0) k = 1;
  const int32_t per = AShiftX / k, rest = AShiftX % k;
  int32_t s = 0, n = 0;
  for (TgtDocItem* child : FChildren) {
    if (auto* text = dynamic_cast<TgtTextitem*>(child)) {
      text->ShiftByOffset(s, 0);
      if (text->Text().find(u' ') != std::u16string::npos) {
        s += per + (k - n - 1 < rest ? 1 : 0);
        ++n;
      }
    } else if (dynamic_cast<TgtDocImage*>(child)) {
      child->ShiftByOffset(s, 0);
    }
  }
}

void TgtTextLine::ShiftTextItems(int32_t AOffsetX, int32_t AOffsetY) {
  for (TgtDocItem* child : FChildren)
    if (Moves(child)) child->ShiftByOffset(AOffsetX, AOffsetY);
}

void TgtTextLine::ShiftTextItemsHorizontally(int32_t AShiftX) { ShiftTextItems(AShiftX, 0); }

void TgtTextLine::ShiftYPosTo(int32_t AyOffset) {
  for (TgtDocItem* child : FChildren)
    if (Moves(child)) child->SetY(AyOffset);
}

// --- TgtWordPage ---

TgtWordPage::TgtWordPage() : TgtWordPage(0, 0) {}

TgtWordPage::TgtWordPage(int32_t AWidth, int32_t AHeight)
    : FrawSearchItems(std::make_unique<TgtRawPageTextItems>()),
      FPageSize{static_cast<double>(AHeight), static_cast<double>(AWidth)} {}

TgtWordPage::TgtWordPage(int32_t AWidth, int32_t AHeight, int32_t, int32_t, int32_t, int32_t)
    : TgtWordPage(AWidth, AHeight) {}

TgtWordPage::~TgtWordPage() = default;

bool TgtWordPage::Add(std::unique_ptr<TgtDocItem> AItem) {
  if (TgtDocItem* item = OwnItem(std::move(AItem))) FpageElements.push_back(item);
  return true;
}

std::vector<TgtDocItem*> TgtWordPage::GetPageElements() { return FpageElements; }

TgtPageSize TgtWordPage::GetPageSize() { return FPageSize; }

TgtDocItem* TgtWordPage::OwnItem(std::unique_ptr<TgtDocItem> AItem) {
  if (!AItem) return nullptr;
  FStore.push_back(std::move(AItem));
  return FStore.back().get();
}

void TgtWordPage::SetRawElements(const std::vector<TgtDocItem*>& AElements) {
  FpageParagraphs.insert(FpageParagraphs.end(), AElements.begin(), AElements.end());
}

}  // namespace framework
