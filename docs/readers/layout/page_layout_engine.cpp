#include "docs/readers/layout/page_layout_engine.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "docs/framework/word_drawings.h"
#include "docs/framework/word_sections.h"
#include "docs/framework/word_tags.h"
#include "platform/rtl/exceptions.h"

namespace readers {

using namespace framework;

namespace {

bool IsSet(int32_t v) { return v != kNotSetValue && v != kNotSetMargin; }
int32_t Val(int32_t v) { return IsSet(v) ? v : 0; }
// Lengths stay far inside the integer range whatever a document says, so
// that sums of them cannot overflow.
constexpr double kFar = 1 << 30;
int32_t RoundEven(double v) {
  if (!(v > -kFar)) return static_cast<int32_t>(-kFar);
  if (!(v < kFar)) return static_cast<int32_t>(kFar);
  return static_cast<int32_t>(std::nearbyint(v));
}
int32_t Clamp(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -int64_t{1} << 30, int64_t{1} << 30)); }

// The width when there is no default tab stop: half an inch, counted from
// the region's left edge.
constexpr int32_t kFallbackTabStop = 48;

// The font text of these properties is measured in: theirs, Arial 10
// without one.
TgtFont FontOf(const TgtRunProperties* AProps) {
  TgtFont font;
  font.Name = u"Arial";
  font.Size = 10;
  if (AProps && AProps->Font()) font.Assign(*AProps->Font());
  else if (AProps && IsSet(AProps->FontSize()) && AProps->FontSize() > 0) font.Size = AProps->FontSize();
  return font;
}

gdi::Size MeasureIn(TgtBaseCanvas& ACanvas, const TgtRunProperties* AProps, const std::u16string& AText) {
  TgtFont font = FontOf(AProps);
  TgtFont* old = ACanvas.Font();
  ACanvas.SetFont(&font);
  const gdi::Size size = ACanvas.Measure(AText);
  ACanvas.SetFont(old);
  return size;
}

// The width of the text a tab aligns: the pieces from (ARunIndex,
// AItemIndex) up to the next tab, line break or the paragraph's end. The
// decimal-tab pass only measures numbers; other end and centre stops align
// the whole text after the tab.
int32_t TabbedTextWidth(const TgtParagraph& AParagraph, int32_t ARunIndex, int32_t AItemIndex) {
  int64_t width = 0;
  for (int32_t i = ARunIndex; i < AParagraph.Count(); ++i) {
    auto* run = dynamic_cast<TgtRun*>(AParagraph.GetItem(i));
    if (!run) continue;
    for (int32_t j = i == ARunIndex ? AItemIndex : 0; j < run->Count(); ++j) {
      TgtDocItem* child = run->GetItem(j);
      if (auto* brk = dynamic_cast<TgtBreak*>(child)) {
        if (brk->BreakType() == btLine || brk->BreakType() == btPage) return static_cast<int32_t>(width);
        continue;
      }
      auto* text = dynamic_cast<TgtTextitem*>(child);
      if (!text) continue;
      auto* tag = dynamic_cast<TgtTextItemTag*>(text->Tag());
      if (tag && tag->IsTabbed() && !(i == ARunIndex && j == AItemIndex)) return static_cast<int32_t>(width);
      width = std::min<int64_t>(width + text->Width(), int64_t{1} << 30);
    }
  }
  return static_cast<int32_t>(width);
}

// A text line whose first or last blank can be folded into its neighbour.
class TgtLayoutLine : public TgtTextLine {
 public:
  // Where the line's text may end: the paragraph's right edge, or the
  // left of a drawing beside the line. Alignment measures against it.
  int32_t RightEdge = 0;
  TgtTextitem* TextAt(size_t i) const {
    return i < FChildren.size() ? dynamic_cast<TgtTextitem*>(FChildren[i]) : nullptr;
  }
  // A last blank piece after a text piece goes into that piece.
  void MergeTrailingSpace() {
    const size_t n = FChildren.size();
    if (n < 2) return;
    TgtTextitem* prev = TextAt(n - 2);
    TgtTextitem* last = TextAt(n - 1);
    if (!prev || !last || last->Text() != u" ") return;
    prev->SetText(prev->Text() + u" ");
    prev->SetWidth(last->X() + last->Width() - prev->X());
    FChildren.pop_back();
  }
  // A first blank piece before a text piece goes into that piece.
  void MergeLeadingSpace() {
    if (FChildren.size() < 2) return;
    TgtTextitem* first = TextAt(0);
    TgtTextitem* next = TextAt(1);
    if (!first || !next || first->Text() != u" ") return;
    const int32_t right = next->X() + next->Width();
    next->SetText(u" " + next->Text());
    next->SetX(first->X());
    next->SetWidth(right - first->X());
    FChildren.erase(FChildren.begin());
  }
  int32_t LastRight() const {
    for (auto it = FChildren.rbegin(); it != FChildren.rend(); ++it)
      if (dynamic_cast<TgtTextitem*>(*it) || dynamic_cast<TgtDocImage*>(*it) || dynamic_cast<TgtTextBox*>(*it))
        return (*it)->X() + (*it)->Width();
    return X();
  }
};

// Moves a laid-out item; a text box takes everything laid out in it along,
// nested boxes included.
void MoveLaidOut(TgtDocItem& AItem, int32_t AX, int32_t AY, int32_t ADepth = 0) {
  if (auto* line = dynamic_cast<TgtLine*>(&AItem)) {
    line->ShiftByOffset(AX, AY);
    return;
  }
  if (ADepth < 16) {
    if (auto* box = dynamic_cast<TgtTextBox*>(&AItem)) {
      for (TgtDocItem* item : box->LayoutedDocItems())
        if (item) MoveLaidOut(*item, AX, AY, ADepth + 1);
    } else if (auto* composite = dynamic_cast<TgtLaidOutComposite*>(&AItem)) {
      for (TgtDocItem* child : composite->Items())
        if (child) MoveLaidOut(*child, AX, AY, ADepth + 1);
    }
  }
  AItem.ShiftByOffset(AX, AY);
}

// The inline text boxes of a line, which the line's own shifts leave in
// place, each with the text or picture beside it whose move it follows.
struct InlineBox {
  TgtTextBox* Box;
  TgtDocItem* Beside;
  int32_t BesideX;
};

std::vector<InlineBox> InlineBoxes(const TgtTextLine& ALine) {
  std::vector<InlineBox> out;
  const std::vector<TgtDocItem*>& items = ALine.Items();
  auto moves = [](TgtDocItem* AItem) { return dynamic_cast<TgtTextitem*>(AItem) || dynamic_cast<TgtDocImage*>(AItem); };
  for (size_t i = 0; i < items.size(); ++i) {
    auto* box = dynamic_cast<TgtTextBox*>(items[i]);
    if (!box) continue;
    // The next one carries the spread of a justified line up to the box;
    // a box at the line's end follows the one before it.
    TgtDocItem* beside = nullptr;
    for (size_t j = i + 1; j < items.size() && !beside; ++j)
      if (moves(items[j])) beside = items[j];
    for (size_t j = i; j-- > 0 && !beside;)
      if (moves(items[j])) beside = items[j];
    out.push_back({box, beside, beside ? beside->X() : 0});
  }
  return out;
}

}  // namespace

struct TgtPageLayoutEngine::ParaLayout {
  TgtParagraph* Para = nullptr;
  const TgtParagraphProperties* PP = nullptr;
  TgtparagraphTag* Tag = nullptr;
  bool Continuation = false;
  bool IsNum = false;
  // No item of the paragraph is placed yet.
  bool FirstItem = true;
  // A line break asked for the next item to start a line.
  bool ForceNewLine = false;
  int32_t LeftEdge = 0;
  int32_t FirstLeftEdge = 0;
  int32_t RightEdge = 0;
  int32_t Limit = 0;
  std::vector<TgtLayoutLine*> Lines;
  // The border of the run being laid out, and of each text item placed.
  const TgtBorder* RunBorder = nullptr;
  std::unordered_map<const TgtDocItem*, const TgtBorder*> RunBorders;
  // The current line's right limit, short of a drawing beside it.
  int32_t LineLimit = 0;
  // Floating drawings anchored in the paragraph, behind and in front of
  // the text.
  std::vector<TgtDocItem*> Behind, Front;
  // A paragraph of the page body itself (not of a cell or a text box).
  bool TopLevel = false;
  // A wrapped drawing of the paragraph landed over text already placed.
  bool Obstacle = false;
  // The page's wrapped drawings the paragraph placed, and those placed
  // before that it met again.
  std::vector<TgtDocItem*> Wrapped, Met;
};

TgtPageLayoutEngine::TgtPageLayoutEngine(TgtSection* ACurrentSection, const gdi::Rect& AdisplayRegion,
                                         int32_t APageNum, int32_t ACurrentSectionIndex)
    : FCurrentSection(ACurrentSection),
      FCurrentSectionIndex(ACurrentSectionIndex),
      FpageNumber(APageNum),
      FRawSearchItems(std::make_unique<TgtRawPageTextItems>()) {
  SetdisplayRegion(AdisplayRegion);
}

TgtPageLayoutEngine::~TgtPageLayoutEngine() = default;

void TgtPageLayoutEngine::SetdisplayRegion(const gdi::Rect& value) {
  FDisplayRegion = value;
  FX = value.left;
  FY = value.top;
  FPrevY = value.top;
}

void TgtPageLayoutEngine::Restart() {
  // The drawings placed so far stay where they are: they belong to the
  // page, and the next column keeps out of them too.
  FPrevParaAfterSpace = 0;
  FPrevY = FY;
  FIsParaLeftOver = false;
  FPrevParaStyleID.clear();
  FPageElements.clear();
  FFreshPage = true;
  FRawSearchItems = std::make_unique<TgtRawPageTextItems>();
}

std::unique_ptr<TgtRawPageTextItems> TgtPageLayoutEngine::TakeRawPageSearchItems() {
  std::unique_ptr<TgtRawPageTextItems> out = std::move(FRawSearchItems);
  FRawSearchItems = std::make_unique<TgtRawPageTextItems>();
  return out;
}

std::vector<std::unique_ptr<TgtDocItem>> TgtPageLayoutEngine::TakeMadeItems() {
  std::vector<std::unique_ptr<TgtDocItem>> out = std::move(FMade);
  FMade.clear();
  return out;
}

int32_t TgtPageLayoutEngine::GetLineSpacing(const TgtParagraphProperties* APP, int32_t ACurrentLineHt) {
  if (!APP || !IsSet(APP->LineSpacing()) || APP->LineSpacing() <= 0) return ACurrentLineHt;
  const double spacing = APP->LineSpacing();
  switch (APP->LineSpacingRule()) {
    case srExact:
      return RoundEven(spacing * 96 / 1440);
    case srAtleast:
      return std::max(RoundEven(spacing * 96 / 1440), ACurrentLineHt);
    case srAuto:
    default:
      return RoundEven(static_cast<double>(ACurrentLineHt) * spacing / 240);
  }
}

int32_t TgtPageLayoutEngine::ParagraphMarkHeight(const TgtParagraphProperties* APP) {
  if (!FCanvas) return 0;
  return MeasureIn(*FCanvas, APP ? APP->RunProperties() : nullptr, u"\u00B6").cy;
}

void TgtPageLayoutEngine::FixContinuation(TgtParagraph* AParagraph, int32_t ARunIndex, int32_t ARunItemIndex) {
  if (FIsParaLeftOver) return;
  FIsParaLeftOver = true;
  FPrevPara = AParagraph;
  FLeftOverRunIndex = ARunIndex;
  FLeftoverRunItemIndex = ARunItemIndex;
}

bool TgtPageLayoutEngine::ProcessParagraph(TgtParagraph* AParagraph, TgtCauseForCompletion& ACauseForCompletion,
                                           std::vector<TgtDocItem*>* AList, int32_t AstartIndex,
                                           int32_t AendIndex, int32_t AstartRunItemIndex) {
  FPageBreakEncountered = false;
  ACauseForCompletion = cfcRegionEnd;
  if (!AParagraph) return false;
  ParaLayout P;
  P.Para = AParagraph;
  P.TopLevel = AList == nullptr;
  P.PP = AParagraph->FinalParagraphProperties() ? AParagraph->FinalParagraphProperties()
                                                 : AParagraph->ParagraphProperties();
  P.Tag = &ParagraphTag(*AParagraph);
  P.Continuation = P.Tag->OverflowedParagraph();
  P.IsNum = P.Tag->IsNumParagraph();
  P.FirstItem = !P.Continuation;
  if (!P.Continuation) AParagraph->SetPageNumber(FpageNumber);
  const TgtParagraphProperties& PP = *P.PP;

  // Spacing between paragraphs collapses to the larger of the two.
  static const std::u16string kNoStyle;
  const std::u16string& styleID =
      AParagraph->ParagraphProperties() ? AParagraph->ParagraphProperties()->StyleID() : kNoStyle;
  const bool sameStyle = styleID == FPrevParaStyleID;
  int32_t prevAfter = Val(FPrevParaAfterSpace);
  if ((PP.ContextualSpace() || FPrevParaContSpace) && sameStyle) prevAfter = 0;
  int32_t before = 0;
  if (!P.Continuation && (Val(FPrevParaAfterSpace) > 0 || Val(PP.SpaceBefore()) > 0)) {
    before = Val(PP.SpaceBefore());
    if (PP.ContextualSpace() && sameStyle) before = 0;
  }
  FY = Clamp(int64_t{FY} + std::max(before, prevAfter));
  // The merged borders: a style's rule shows under the paragraph's own sides.
  const TgtParaBorder* border = PP.ParaBorder();
  int32_t borderTop = FY;
  StartParaBorder(border, AList, borderTop);

  // Indents. A continuation starts at the paragraph's left edge: its first
  // line was on the page before.
  const int32_t regionLeft = FDisplayRegion.left;
  P.LeftEdge = Clamp(int64_t{regionLeft} + Val(PP.LeftIndent()));
  const int32_t firstIndent = P.Continuation ? 0 : PP.FirstLineIndent();
  const int32_t hanging = P.Continuation ? 0 : PP.Hanging();
  if (P.Continuation) {
    P.FirstLeftEdge = P.LeftEdge;
  } else if (!P.IsNum) {
    if (!IsSet(hanging)) P.FirstLeftEdge = regionLeft;
    else if (hanging > 0) P.FirstLeftEdge = Clamp(int64_t{P.LeftEdge} - hanging);
    else P.FirstLeftEdge = IsSet(firstIndent) ? Clamp(int64_t{P.LeftEdge} + firstIndent) : regionLeft;
  } else {
    if (!IsSet(hanging) || hanging <= 0)
      P.FirstLeftEdge = IsSet(firstIndent) ? Clamp(int64_t{P.LeftEdge} + firstIndent) : regionLeft;
    else P.FirstLeftEdge = Clamp(int64_t{P.LeftEdge} - hanging);
  }
  P.RightEdge = Clamp(int64_t{FDisplayRegion.right} - Val(PP.RightIndent()));
  P.Limit = P.RightEdge - 2;
  P.LineLimit = P.Limit;

  const bool notFit = LayoutItems(P, AstartIndex, AendIndex, AstartRunItemIndex);
  // Nothing of a paragraph that starts here found room (leading empty runs
  // aside): it moves whole, and the next region lays it out from its start
  // as a paragraph of its own, first-line indent and spacing included.
  const bool placed =
      std::any_of(P.Lines.begin(), P.Lines.end(), [](TgtLayoutLine* l) { return l->Count() > 0; });
  if (notFit && !P.Continuation && !placed && !FPageBreakEncountered && FPrevPara == AParagraph) {
    FLeftOverRunIndex = std::max(0, AstartIndex);
    FLeftoverRunItemIndex = std::max(0, AstartRunItemIndex);
  }
  FinishLines(P, notFit, AList);
  if (P.Obstacle) ACauseForCompletion = cfcObstacleObject;
  if (border) AddParaBorderLines(P, borderTop, FY);
  FPrevParaStyleID = styleID;
  FPrevParaContSpace = PP.ContextualSpace();
  return notFit;
}

bool TgtPageLayoutEngine::LayoutItems(ParaLayout& P, int32_t AstartIndex, int32_t AendIndex,
                                      int32_t AstartRunItemIndex) {
  UpdateFields(P);
  P.Tag->BreakTextRuns();
  if (P.Tag->NeedRecalculation() && FCanvas) P.Tag->Measure(FDisplayRegion, *FCanvas);
  FcurrentParaTop = FY;
  FcurrentRunRight = FX;
  if (P.PP->PageBreakBefore() && !FFreshPage) {
    FixContinuation(P.Para, 0, 0);
    return true;
  }
  const int32_t count = P.Para->Count();
  const int32_t last = AendIndex < 0 || AendIndex > count ? count : AendIndex;
  bool failed = false;
  bool anyRun = false;
  for (int32_t i = std::max(0, AstartIndex); i < last && !failed; ++i) {
    TgtDocItem* item = P.Para->GetItem(i);
    const int32_t startItem = i == AstartIndex ? std::max(0, AstartRunItemIndex) : 0;
    if (auto* run = dynamic_cast<TgtRun*>(item)) {
      anyRun = true;
      const TgtBorder* runBorder = run->RunProperties() ? run->RunProperties()->RunBorder() : nullptr;
      // A box starts: its text keeps clear of the box's left side.
      if (runBorder && !runBorder->DoesBorderHaveSameProperties(P.RunBorder))
        FX = Clamp(int64_t{FX} + runBorder->space + runBorder->BorderWidth);
      P.RunBorder = runBorder;
      failed = !LayoutRunItems(P, *run, i, startItem);
    } else if (auto* field = dynamic_cast<TgtField*>(item)) {
      anyRun = true;
      P.RunBorder = nullptr;
      failed = !LayoutField(P, *field, i, startItem);
    } else if (dynamic_cast<TgtWordImage*>(item) || dynamic_cast<TgtTextBox*>(item)) {
      anyRun = true;
      failed = !LayoutDrawing(P, *item, i, 0);
    }
  }
  if (count > 0 && !anyRun && !failed) {
    // Nothing measurable: the paragraph mark decides whether it still fits.
    const int32_t mark = ParagraphMarkHeight(P.PP);
    const int64_t over = int64_t{FY} + mark - FDisplayRegion.bottom;
    if (mark < FDisplayRegion.bottom - FDisplayRegion.top && over > 0) {
      failed = true;
      if (over > 10) FixContinuation(P.Para, 0, 0);
    }
  }
  return failed;
}

void TgtPageLayoutEngine::UpdateFields(ParaLayout& P) {
  // Dates and document information go into the results before the text
  // is cut into pieces; once per paragraph.
  if (P.Tag->ItemsBroken()) return;
  for (int32_t i = 0; i < P.Para->Count(); ++i) {
    auto* field = dynamic_cast<TgtField*>(P.Para->GetItem(i));
    if (!field || field->FieldCode().FieldInstruction() != fiNone) continue;
    try {
      if (std::unique_ptr<TgtDocItem> out = field->UpdateFieldForViewer()) FMade.push_back(std::move(out));
    } catch (const rtl::Exception&) {
      // The field keeps the result it was stored with.
    }
  }
}

void TgtPageLayoutEngine::SetFieldText(TgtField& AField, TgtRun& ARun) {
  const bool page = AField.FieldCode().FieldInstruction() == fiPage;
  std::u16string text = u"***";
  if (page && FpageNumber != 0) {
    const std::string digits = std::to_string(FpageNumber);
    text.assign(digits.begin(), digits.end());
  }
  TgtRunProperties* props = ARun.FinalRunProperties();
  auto item = std::make_unique<TgtTextitem>(text, props);
  auto* tag = new TgtTextItemTag(item.get());
  item->SetTag(std::unique_ptr<TgtDocItem>(tag));
  if (FCanvas) tag->Measure(FDisplayRegion, props, *FCanvas);
  TgtTextitem* raw = item.get();
  // The items replaced may still stand on lines laid out before (a header
  // laid out for an earlier page): they are kept with the made items.
  for (auto& old : ARun.Clear()) FMade.push_back(std::move(old));
  ARun.Add(std::move(item));
  if (auto* pageField = dynamic_cast<TgtPageField*>(&AField)) {
    pageField->SetTextItem(raw);
    if (FHeaderFooterTag) {
      if (!FHeaderFooterTag->PageFieldList())
        FHeaderFooterTag->SetPageFieldList(std::make_unique<std::vector<TgtPageField*>>());
      std::vector<TgtPageField*>& list = *FHeaderFooterTag->PageFieldList();
      if (std::find(list.begin(), list.end(), pageField) == list.end()) list.push_back(pageField);
    }
  } else if (auto* countField = dynamic_cast<TgtNumPagesField*>(&AField)) {
    countField->SetTextItem(raw);
    if (FNumPagesFieldList &&
        std::find(FNumPagesFieldList->begin(), FNumPagesFieldList->end(), countField) == FNumPagesFieldList->end())
      FNumPagesFieldList->push_back(countField);
  }
}

bool TgtPageLayoutEngine::LayoutField(ParaLayout& P, TgtField& AField, int32_t AIndex, int32_t AStartItem) {
  TgtFieldResult* result = AField.Result();
  if (!result) return true;
  const bool counted = AField.FieldCode().FieldInstruction() != fiNone;
  int32_t skip = AStartItem;
  int32_t base = 0;
  for (auto& run : *result) {
    if (!run) continue;
    if (counted && skip == 0) SetFieldText(AField, *run);
    const int32_t count = run->Count();
    // Runs wholly before the continuation point are passed over, empty ones
    // too (a run that held only a tab is empty once broken into pieces).
    if (skip > 0 && skip >= count) {
      skip -= count;
      base += count;
      continue;
    }
    if (!LayoutRunItems(P, *run, AIndex, skip, base)) return false;
    skip = 0;
    base += count;
  }
  return true;
}

bool TgtPageLayoutEngine::LayoutRunItems(ParaLayout& P, TgtRun& ARun, int32_t ARunIndex, int32_t AStartItem,
                                         int32_t AItemBase) {
  const int32_t count = ARun.Count();
  for (int32_t j = AStartItem; j < count; ++j) {
    TgtDocItem* child = ARun.GetItem(j);
    if (auto* brk = dynamic_cast<TgtBreak*>(child)) {
      if (brk->BreakType() == btPage && !brk->BreakApplied()) {
        FPageBreakEncountered = true;
        brk->SetBreakApplied(true);
        if (FAppliedBreaks) FAppliedBreaks->push_back(brk);
        if (j + 1 < count) FixContinuation(P.Para, ARunIndex, AItemBase + j + 1);
        else if (ARunIndex + 1 < P.Para->Count()) FixContinuation(P.Para, ARunIndex + 1, 0);
        return false;
      }
      if (brk->BreakType() == btLine) {
        // A break before any line still takes a line's height.
        const int32_t height = P.Lines.empty() ? ParagraphMarkHeight(P.PP) : P.Lines.back()->LineHeight();
        FX = P.LeftEdge;
        FY = Clamp(int64_t{FY} + GetLineSpacing(P.PP, height));
        if (FY > FDisplayRegion.bottom) {
          FixContinuation(P.Para, ARunIndex, AItemBase + j + 1);
          return false;
        }
        FPrevY = FY;
        P.FirstItem = false;
        P.ForceNewLine = true;
      }
      continue;
    }
    if (dynamic_cast<TgtWordImage*>(child) || dynamic_cast<TgtTextBox*>(child)) {
      if (!LayoutDrawing(P, *child, ARunIndex, AItemBase + j)) return false;
      continue;
    }
    if (auto* text = dynamic_cast<TgtTextitem*>(child)) {
      if (j == AStartItem) FcurrentRunTop = FY;
      if (!PlaceTextItem(P, *text, ARunIndex, j)) {
        FixContinuation(P.Para, ARunIndex, AItemBase + j);
        return false;
      }
      FcurrentRunRight = FX;
    }
  }
  return true;
}

int32_t TgtPageLayoutEngine::NextTabStop(ParaLayout& P, int32_t AX, int32_t& ATabCounter, int32_t AWidth,
                                         int32_t ASpaceBeforeDecimal, const TgtTab*& AStopUsed) const {
  ++ATabCounter;
  AStopUsed = nullptr;
  const int32_t left = FDisplayRegion.left;
  const int32_t indent = P.PP->LeftIndent();
  if (IsSet(indent) && indent > 0 && AX < left + indent) return left + indent;
  for (const TgtTab& tab : P.PP->Tabs()) {
    // A cleared stop and a bar are no stops to move to.
    if (tab.TabStopValue == tsvClear || tab.TabStopValue == tsvBar) continue;
    const int64_t at = int64_t{tab.Position} + left;
    if (at <= AX) continue;
    const int32_t pos = Clamp(at);
    AStopUsed = &tab;
    switch (tab.TabStopValue) {
      case tsvCenter:
        return std::max(AX, Clamp(int64_t{pos} - RoundEven(AWidth / 2.0)));
      case tsvEnd:
        return std::max(AX, Clamp(int64_t{pos} - AWidth));
      case tsvDecimal:
        return std::max(AX, Clamp(int64_t{pos} - (ASpaceBeforeDecimal > 0 ? ASpaceBeforeDecimal : AWidth)));
      default:
        return pos;
    }
  }
  const int32_t step = P.PP->DefaultTabStop();
  if (step > 0) return Clamp(int64_t{AX} + step);
  // No default stop: every half inch from the region's left.
  const int64_t from = int64_t{AX} - left;
  const int64_t k = from < 0 ? 0 : from / kFallbackTabStop + 1;
  return Clamp(left + k * kFallbackTabStop);
}

bool TgtPageLayoutEngine::PlaceOnLine(ParaLayout& P, int32_t AWidth, int32_t AHeight, bool AIsTabbed,
                                      int32_t ATabWidthOfItem, int32_t ASpaceBeforeDecimal, int32_t& ATabMoved,
                                      const TgtTab*& AStopUsed) {
  TgtLayoutLine* line = P.Lines.empty() ? nullptr : P.Lines.back();
  bool newLine = !line || P.ForceNewLine;
  int32_t currentHeight = newLine ? AHeight : line->LineHeight();
  int32_t tabCounter = newLine ? 0 : line->TabCounter();
  const bool numberItem = P.IsNum && P.FirstItem;

  int32_t x = FX;
  if (P.FirstItem) {
    x = P.FirstLeftEdge;
    if (numberItem && P.Tag->NumberAlignment() == haRight) x -= AWidth;
  } else if (newLine) {
    x = P.LeftEdge;
  }
  ATabMoved = 0;
  AStopUsed = nullptr;
  if (AIsTabbed) {
    const int32_t to = NextTabStop(P, x, tabCounter, ATabWidthOfItem, ASpaceBeforeDecimal, AStopUsed);
    ATabMoved = to - x;
    x = to;
  }
  if (newLine) FitBesideDrawings(P, AHeight, AWidth, x);
  if (int64_t{x} + AWidth > P.LineLimit && !newLine) {
    // The item goes to a new line below this one. An item on a line of its
    // own stays there, however wide.
    FY = Clamp(int64_t{FY} + GetLineSpacing(P.PP, line->LineHeight()));
    newLine = true;
    currentHeight = AHeight;
    tabCounter = 0;
    x = P.FirstItem ? P.FirstLeftEdge : P.LeftEdge;
    FitBesideDrawings(P, AHeight, AWidth, x);
    if (AIsTabbed) {
      const int32_t to = NextTabStop(P, x, tabCounter, ATabWidthOfItem, ASpaceBeforeDecimal, AStopUsed);
      ATabMoved = to - x;
      x = to;
    }
  }
  // The first line of a fresh region is placed whatever its height (the
  // region clips it): were it refused, the next region would refuse it
  // again and the document would end in blank pages.
  const bool regionFirstLine = FFreshPage && P.Lines.size() == (newLine ? 0u : 1u);
  if (!regionFirstLine && int64_t{FY} + GetLineSpacing(P.PP, currentHeight) > FDisplayRegion.bottom) return false;
  if (newLine) {
    auto made = std::make_unique<TgtLayoutLine>();
    made->SetSpacingRule(P.PP->LineSpacingRule());
    made->SetX(x);
    made->SetY(FY);
    made->RightEdge = P.LineLimit < P.Limit ? P.LineLimit : P.RightEdge;
    line = made.get();
    FMade.push_back(std::move(made));
    P.Lines.push_back(line);
    P.ForceNewLine = false;
  }
  line->SetTabCounter(tabCounter);
  FX = x;
  return true;
}

void TgtPageLayoutEngine::AddLeader(ParaLayout& P, TgtTextitem& AItem, const TgtTab& AStop, int32_t ATabWidth) {
  if (!FCanvas) return;
  const char16_t c = AStop.LeadingChar == tscHyphen ? u'-' : AStop.LeadingChar == tscUnderscore ? u'_' : u'.';
  const std::u16string one(1, c);
  const gdi::Size size = MeasureIn(*FCanvas, AItem.RunProperties(), one);
  if (size.cx <= 0) return;
  std::u16string text;
  for (int64_t filled = 0; filled + 2 * int64_t{size.cx} < ATabWidth; filled += size.cx) text += c;
  if (text.empty()) return;
  std::unique_ptr<TgtDocItem> copy = AItem.Clone();
  auto* leader = dynamic_cast<TgtTextitem*>(copy.get());
  if (!leader) return;
  leader->SetText(text);
  leader->SetBoundingRect({FX - ATabWidth, FY, FX, FY + size.cy});
  TgtLayoutLine* line = P.Lines.back();
  line->Add(leader);
  line->SetLineHeight(size.cy);
  line->SetTextHeight(size.cy);
  FMade.push_back(std::move(copy));
}

bool TgtPageLayoutEngine::PlaceTextItem(ParaLayout& P, TgtTextitem& AItem, int32_t ARunIndex, int32_t AItemIndex) {
  auto* tag = dynamic_cast<TgtTextItemTag*>(AItem.Tag());
  const bool tabbed = tag && tag->IsTabbed();
  int32_t aligned = tag ? tag->TabAccumulatedWidth() : 0;
  if (tabbed && aligned <= 0) aligned = TabbedTextWidth(*P.Para, ARunIndex, AItemIndex);
  const bool numberItem = P.IsNum && P.FirstItem;
  int32_t moved = 0;
  const TgtTab* stop = nullptr;
  if (!PlaceOnLine(P, AItem.Width(), AItem.Height(), tabbed, aligned,
                   tag ? tag->Tab_SpaceBeforeDecimal() : 0, moved, stop))
    return false;
  if (tabbed && moved > 0 && stop && stop->LeadingChar != tscNone) AddLeader(P, AItem, *stop, moved);
  const int32_t width = AItem.Width(), height = AItem.Height();
  AItem.SetBoundingRect({FX, FY, FX + width, FY + height});
  TgtLayoutLine* line = P.Lines.back();
  line->Add(&AItem);
  line->SetLineHeight(height);
  line->SetTextHeight(height);
  if (P.RunBorder) P.RunBorders[&AItem] = P.RunBorder;
  if (numberItem) {
    // The text after a list label starts at the hanging indent, or a
    // little after the label when the label reaches further.
    const int32_t labelEnd = Clamp(int64_t{FX} + width);
    int32_t textStart = Clamp(int64_t{P.FirstLeftEdge} + std::max(0, Val(P.PP->Hanging())));
    if (labelEnd > textStart) textStart = labelEnd + 10;
    FX = textStart;
  } else {
    FX = Clamp(int64_t{FX} + width);
  }
  P.FirstItem = false;
  return true;
}

void TgtPageLayoutEngine::FinishLines(ParaLayout& P, bool ANotFit, std::vector<TgtDocItem*>* AList) {
  const bool anyItems = std::any_of(P.Lines.begin(), P.Lines.end(), [](TgtLayoutLine* l) { return l->Count() > 0; });
  if (!anyItems) P.Lines.clear();
  else FFreshPage = false;
  FPrevParaAfterSpace = 0;
  std::vector<TgtDocItem*>& target = AList ? *AList : FPageElements;
  const TgtParagraphProperties& PP = *P.PP;
  for (size_t k = 0; k < P.Lines.size(); ++k) {
    TgtLayoutLine* line = P.Lines[k];
    if (line->SpacingRule() == srExact || line->SpacingRule() == srAtleast)
      line->SetActualLineHeight(GetLineSpacing(P.PP, 0));
    line->SetParent(P.Para);
    int32_t endY = line->Y();
    const std::vector<InlineBox> boxes = InlineBoxes(*line);
    line->MoveToBaseLine(endY);
    FY = std::max(FY, endY);
    int32_t shift = 0;
    switch (PP.HAlignment()) {
      case haCenter:
        shift = line->Count() > 0 ? RoundEven((line->RightEdge - line->LastRight()) / 2.0) : 0;
        if (shift) line->ShiftTextItemsHorizontally(shift);
        break;
      case haRight:
        line->MergeTrailingSpace();
        shift = line->Count() > 0 ? line->RightEdge - line->LastRight() : 0;
        if (shift) line->ShiftTextItemsHorizontally(shift);
        break;
      case haJustify: {
        line->MergeLeadingSpace();
        line->MergeTrailingSpace();
        const bool paragraphsLast = k + 1 == P.Lines.size() && !ANotFit;
        const int32_t free = line->RightEdge - line->LastRight();
        if (!paragraphsLast && free > 0 && line->Count() > 0) line->JustifyTextLine(free);
        break;
      }
      default:
        break;
    }
    // Inline boxes stand on the line as pictures do, and move with it.
    for (const InlineBox& b : boxes) {
      const int32_t dx = b.Beside ? b.Beside->X() - b.BesideX : shift;
      const int32_t dy = b.Box->Height() < line->LineHeight() ? line->LineHeight() - b.Box->Height() : 0;
      if (dx != 0 || dy != 0) MoveLaidOut(*b.Box, dx, dy);
    }
    line->HandleUnderlinedText();
    if (!P.RunBorders.empty()) AddRunBorderLines(P, *line, target);
    for (TgtDocItem* item : line->Items()) {
      if (auto* text = dynamic_cast<TgtTextitem*>(item)) {
        FRawSearchItems->TextBuilder() += text->Text();
        FRawSearchItems->Items().push_back(text);
        FRawSearchItems->BoundingRects().push_back(text->BoundingRect());
      }
    }
    target.push_back(line);
  }
  // Floating drawings stay with the lines placed; a paragraph that moves
  // whole to the next region places them there again.
  if (!P.Lines.empty() || !ANotFit || P.Obstacle) {
    target.insert(target.begin(), P.Behind.begin(), P.Behind.end());
    target.insert(target.end(), P.Front.begin(), P.Front.end());
    FNewDrawings.insert(FNewDrawings.end(), P.Wrapped.begin(), P.Wrapped.end());
    FReached.insert(P.Wrapped.begin(), P.Wrapped.end());
    FReached.insert(P.Met.begin(), P.Met.end());
  } else {
    for (TgtDocItem* drawing : P.Wrapped) DropDrawing(drawing);
  }
  if (!P.Lines.empty()) {
    TgtLayoutLine* last = P.Lines.back();
    FY = std::max(FY, Clamp(int64_t{last->Y()} + GetLineSpacing(P.PP, last->LineHeight())));
    P.Para->SetBoundingRect({P.LeftEdge, FcurrentParaTop, last->Count() > 0 ? last->LastRight() : FX, FY});
    FPrevY = FY;
    if (last->Count() > 0) FPrevParaAfterSpace = Val(PP.SpaceAfter());
  } else if (!ANotFit) {
    FPrevParaAfterSpace = Val(PP.SpaceAfter());
    FY = Clamp(int64_t{FY} + ParagraphMarkHeight(P.PP));
  }
}

// --- borders -----------------------------------------------------------------------------

TgtLine* TgtPageLayoutEngine::BorderLine(const TgtBorder& ABorder, int32_t AStartX, int32_t AStartY, int32_t AEndX,
                                        int32_t AEndY) {
  // A border of style none keeps its space but draws nothing: a pen of
  // width 0 would still show a hairline.
  if (ABorder.BorderWidth <= 0) return nullptr;
  auto line = std::make_unique<TgtLine>(std::max(0, AStartX), std::max(0, AStartY), std::max(0, AEndX),
                                        std::max(0, AEndY));
  auto pen = std::make_unique<TgtPen>();
  pen->Color = ABorder.Color;
  pen->Width = ABorder.BorderWidth;
  line->SetPen(std::move(pen));
  line->SetWidth(ABorder.BorderWidth);
  return static_cast<TgtLine*>(Adopt(std::move(line)));
}

void TgtPageLayoutEngine::StartParaBorder(const TgtParaBorder* ABorder, std::vector<TgtDocItem*>* AList,
                                          int32_t& AStartY) {
  AStartY = FY;
  if (FParaBorderStarted && ABorder && ABorder->DoesBorderHaveSameProperties(FPrevParaBorder)) {
    // The paragraph joins the group: the bottom line moves down to it.
    if (FParaBorderElements.size() > 1) {
      if (const TgtBorder* bottom = FPrevParaBorder->Bottom.get()) {
        FParaBorderElements.pop_back();
        FY = Clamp(int64_t{FY} - bottom->space);
      }
      if (const TgtBorder* between = FPrevParaBorder->Between.get()) {
        AStartY = FY;
        if (TgtLine* line = BorderLine(*between, 0, FY, 0, FY)) {
          FParaBorderElements.push_back(line);
          FParaBorderPending.push_back(line);
        }
        FY = Clamp(int64_t{FY} + between->space + between->BorderWidth);
      }
    }
    return;
  }
  FlushParaBorder();
  if (!ABorder) return;
  FParaBorderStarted = true;
  FPrevParaBorder = ABorder;
  // The group's lines go where its first paragraph's lines go: a table
  // cell's list moves them with the cell's text, or drops them with it.
  FParaBorderTarget = AList;
  if (const TgtBorder* top = ABorder->Top.get()) {
    if (TgtLine* line = BorderLine(*top, 0, FY, 0, FY)) {
      FParaBorderElements.push_back(line);
      FParaBorderPending.push_back(line);
    }
    FY = Clamp(int64_t{FY} + top->space + top->BorderWidth);
  }
}

void TgtPageLayoutEngine::AddParaBorderLines(ParaLayout& P, int32_t AStartY,
                                             int32_t AEndY) {
  if (!FParaBorderStarted) return;
  // The group's border draws: the paragraph's equals it.
  const TgtParaBorder& group = *FPrevParaBorder;
  const int32_t x0 = Clamp(int64_t{P.LeftEdge} - (group.Left ? group.Left->space + group.Left->BorderWidth : 0));
  const int32_t x1 = Clamp(int64_t{P.RightEdge} + (group.Right ? group.Right->space + group.Right->BorderWidth : 0));
  // The top and between lines made when the group started or grew span
  // the paragraph's width once it is known.
  for (TgtLine* line : FParaBorderPending) {
    line->SetStartX(std::max(0, x0));
    line->SetEndX(std::max(0, x1));
  }
  FParaBorderPending.clear();
  int32_t bottomY = AEndY;
  if (const TgtBorder* bottom = group.Bottom.get()) {
    bottomY = Clamp(int64_t{AEndY} + bottom->space);
    if (TgtLine* line = BorderLine(*bottom, x0, bottomY, x1, bottomY)) FParaBorderElements.push_back(line);
    FY = Clamp(int64_t{AEndY} + bottom->space + bottom->BorderWidth);
    FPrevY = FY;
  }
  auto side = [&](const TgtBorder* ABorderSide, TgtLine*& ALine, int32_t AX) {
    if (!ABorderSide) return;
    if (ALine) ALine->SetstartY(std::max(0, bottomY));
    else ALine = BorderLine(*ABorderSide, AX, bottomY, AX, AStartY);
  };
  side(group.Left.get(), FParaLeftBorder, x0);
  side(group.Right.get(), FParaRightBorder, x1);
}

void TgtPageLayoutEngine::FlushParaBorder() {
  std::vector<TgtDocItem*>& target = FParaBorderTarget ? *FParaBorderTarget : FPageElements;
  // A group's lone rule (a title's bottom border) is drawn too.
  for (TgtLine* line : FParaBorderElements) target.push_back(line);
  if (FParaLeftBorder) target.push_back(FParaLeftBorder);
  if (FParaRightBorder) target.push_back(FParaRightBorder);
  FParaBorderTarget = nullptr;
  FParaBorderElements.clear();
  FParaBorderPending.clear();
  FParaLeftBorder = FParaRightBorder = nullptr;
  FParaBorderStarted = false;
  FPrevParaBorder = nullptr;
}

void TgtPageLayoutEngine::AddRunBorderLines(ParaLayout& P, TgtTextLine& ALine, std::vector<TgtDocItem*>& ATarget) {
  auto borderOf = [&P](const TgtDocItem* AItem) -> const TgtBorder* {
    const auto it = P.RunBorders.find(AItem);
    return it == P.RunBorders.end() ? nullptr : it->second;
  };
  // Neighbouring items whose runs have equal borders share one box.
  const std::vector<TgtDocItem*>& items = ALine.Items();
  for (size_t i = 0; i < items.size();) {
    const TgtBorder* border = borderOf(items[i]);
    if (!border) {
      ++i;
      continue;
    }
    int64_t left = items[i]->X(), right = items[i]->X() + int64_t{items[i]->Width()};
    int64_t top = items[i]->Y(), bottom = items[i]->Y() + int64_t{items[i]->Height()};
    size_t j = i + 1;
    for (; j < items.size(); ++j) {
      const TgtBorder* next = borderOf(items[j]);
      if (!next || !next->DoesBorderHaveSameProperties(border)) break;
      right = std::max(right, items[j]->X() + int64_t{items[j]->Width()});
      top = std::min<int64_t>(top, items[j]->Y());
      bottom = std::max(bottom, items[j]->Y() + int64_t{items[j]->Height()});
    }
    const int32_t x0 = Clamp(left - border->space), x1 = Clamp(right + border->space);
    const int32_t y0 = Clamp(top - border->space), y1 = Clamp(bottom + border->space);
    for (TgtLine* line : {BorderLine(*border, x0, y0, x1, y0), BorderLine(*border, x0, y1, x1, y1),
                          BorderLine(*border, x0, y1, x0, y0), BorderLine(*border, x1, y1, x1, y0)})
      if (line) ATarget.push_back(line);
    i = j;
  }
}

// --- drawings -----------------------------------------------------------------------------

void TgtPageLayoutEngine::FitBesideDrawings(ParaLayout& P, int32_t AHeight, int32_t AWidth, int32_t& AX) {
  P.LineLimit = P.Limit;
  // Each pass moves the line below one more drawing, so the passes end.
  for (size_t pass = 0; pass <= FObstacles.size(); ++pass) {
    int32_t left = AX, limit = P.Limit;
    int32_t below = INT32_MAX;
    const int64_t lineBottom = int64_t{FY} + std::max(1, AHeight);
    for (const Obstacle& o : FObstacles) {
      const gdi::Rect& r = o.Rect;
      if (r.bottom <= FY || r.top >= lineBottom || r.right <= left || r.left >= limit) continue;
      below = std::min(below, r.bottom);
      // Text goes on the side with more room.
      if (int64_t{r.left} - left >= int64_t{limit} - r.right) limit = std::min(limit, r.left);
      else left = std::max(left, r.right);
    }
    if (below == INT32_MAX || int64_t{limit} - left >= AWidth) {
      AX = left;
      P.LineLimit = limit;
      return;
    }
    FY = below;
  }
}

bool TgtPageLayoutEngine::LayoutDrawing(ParaLayout& P, TgtDocItem& AItem, int32_t ARunIndex, int32_t AItemIndex) {
  auto* image = dynamic_cast<TgtWordImage*>(&AItem);
  auto* box = dynamic_cast<TgtTextBox*>(&AItem);
  if (!image && !box) return true;
  const int32_t width = std::max(0, AItem.Width()), height = std::max(0, AItem.Height());
  if (image ? image->IsInLine() : box->IsInLine()) {
    // The effect extent (a shadow, a glow) takes room round the picture.
    gdi::Rect e = image ? image->EffectRectangle() : box->EffectRectangle();
    auto room = [](int32_t v) { return std::clamp(v, 0, 1 << 20); };
    e = {room(e.left), room(e.top), room(e.right), room(e.bottom)};
    const int32_t w = Clamp(int64_t{width} + e.left + e.right), h = Clamp(int64_t{height} + e.top + e.bottom);
    int32_t moved = 0;
    const TgtTab* stop = nullptr;
    if (!PlaceOnLine(P, w, h, false, 0, 0, moved, stop)) {
      FixContinuation(P.Para, ARunIndex, AItemIndex);
      return false;
    }
    AItem.SetBoundingRect({Clamp(int64_t{FX} + e.left), Clamp(int64_t{FY} + e.top),
                           Clamp(int64_t{FX} + e.left + width), Clamp(int64_t{FY} + e.top + height)});
    TgtLayoutLine* line = P.Lines.back();
    line->Add(&AItem);
    line->SetLineHeight(h);
    if (box) LayoutTextBox(*box);
    FX = Clamp(int64_t{FX} + w);
    FcurrentRunRight = FX;
    P.FirstItem = false;
    return true;
  }
  // The page's wrapped drawings are placed once a page: laid out again,
  // the page knows them from its start.
  const bool pageDrawing = FPageDrawings && P.TopLevel && (image ? image->Wrap() : box->Wrap()) != nullptr;
  if (pageDrawing && FVisited.count(&AItem)) {
    P.Met.push_back(&AItem);
    if (box) AddBoxText(*box);
    return true;
  }
  FDrawingEngine.SetCurrentRunTop(FY);
  FDrawingEngine.SetCurrentParaTop(FcurrentParaTop);
  FDrawingEngine.SetCurrentRunRight(FX);
  FDrawingEngine.SetPageNumber(FpageNumber);
  if (FCurrentSection) {
    if (image) {
      FDrawingEngine.PositionDrawing(*image, *FCurrentSection, FDisplayRegion);
      FDrawingEngine.InitializeDrawingRegion(image, FDisplayRegion);
    } else {
      FDrawingEngine.PositionDrawing(*box, *FCurrentSection, FDisplayRegion);
    }
  }
  if (box) {
    LayoutTextBox(*box);
    FDrawingEngine.InitializeDrawingRegion(box, FDisplayRegion);
  }
  const gdi::Rect blocked = TgtDrawingLayoutEngine::RegionBounds(image ? image->Region() : box->Region());
  const bool blocks = blocked.right > blocked.left && blocked.bottom > blocked.top;
  if (blocks) FObstacles.push_back({&AItem, blocked});
  if (!pageDrawing) {
    (image ? image->BehindDoc() : box->BehindDoc()) ? P.Behind.push_back(&AItem) : P.Front.push_back(&AItem);
    return true;
  }
  FVisited.insert(&AItem);
  FDrawingItems.push_back(&AItem);
  P.Wrapped.push_back(&AItem);
  if (FRaiseObstacles && blocks && OverlapsPlacedText(P, blocked)) {
    P.Obstacle = true;
    FixContinuation(P.Para, ARunIndex, AItemIndex);
    return false;
  }
  return true;
}

void TgtPageLayoutEngine::AddDrawingItem(TgtDocItem* AItem) {
  if (!AItem || !FVisited.insert(AItem).second) return;
  FDrawingItems.push_back(AItem);
  const TgtPath* region = nullptr;
  if (auto* image = dynamic_cast<TgtWordImage*>(AItem)) region = image->Region();
  else if (auto* box = dynamic_cast<TgtTextBox*>(AItem)) region = box->Region();
  const gdi::Rect blocked = TgtDrawingLayoutEngine::RegionBounds(region);
  if (blocked.right > blocked.left && blocked.bottom > blocked.top) FObstacles.push_back({AItem, blocked});
}

std::vector<TgtDocItem*> TgtPageLayoutEngine::TakeNewDrawings() {
  std::vector<TgtDocItem*> out = std::move(FNewDrawings);
  FNewDrawings.clear();
  return out;
}

void TgtPageLayoutEngine::DropDrawing(TgtDocItem* AItem) {
  FVisited.erase(AItem);
  FDrawingItems.erase(std::remove(FDrawingItems.begin(), FDrawingItems.end(), AItem), FDrawingItems.end());
  FObstacles.erase(std::remove_if(FObstacles.begin(), FObstacles.end(),
                                  [AItem](const Obstacle& o) { return o.Item == AItem; }),
                   FObstacles.end());
}

std::vector<TgtDocItem*> TgtPageLayoutEngine::DrawingsOf(const TgtParagraph& AParagraph) {
  std::vector<TgtDocItem*> out;
  auto drawing = [](TgtDocItem* AItem) { return dynamic_cast<TgtWordImage*>(AItem) || dynamic_cast<TgtTextBox*>(AItem); };
  for (int32_t i = 0; i < AParagraph.Count(); ++i) {
    TgtDocItem* item = AParagraph.GetItem(i);
    if (drawing(item)) out.push_back(item);
    if (auto* run = dynamic_cast<TgtRun*>(item))
      for (int32_t j = 0; j < run->Count(); ++j)
        if (drawing(run->GetItem(j))) out.push_back(run->GetItem(j));
  }
  return out;
}

bool TgtPageLayoutEngine::OverlapsPlacedText(const ParaLayout& P, const gdi::Rect& ARect) const {
  auto overlaps = [&ARect](const TgtTextLine& ALine) {
    for (TgtDocItem* item : ALine.Items()) {
      if (!dynamic_cast<TgtTextitem*>(item) && !dynamic_cast<TgtDocImage*>(item)) continue;
      const gdi::Rect r = item->BoundingRect();
      if (r.left < ARect.right && ARect.left < r.right && r.top < ARect.bottom && ARect.top < r.bottom) return true;
    }
    return false;
  };
  for (TgtDocItem* item : FPageElements)
    if (auto* line = dynamic_cast<TgtTextLine*>(item); line && overlaps(*line)) return true;
  for (const TgtLayoutLine* line : P.Lines)
    if (overlaps(*line)) return true;
  return false;
}

void TgtPageLayoutEngine::AddBoxText(const TgtTextBox& ABox) {
  for (TgtDocItem* item : ABox.LayoutedDocItems()) {
    auto* line = dynamic_cast<TgtTextLine*>(item);
    if (!line) continue;
    for (TgtDocItem* child : line->Items())
      if (auto* text = dynamic_cast<TgtTextitem*>(child)) {
        FRawSearchItems->TextBuilder() += text->Text();
        FRawSearchItems->Items().push_back(text);
        FRawSearchItems->BoundingRects().push_back(text->BoundingRect());
      }
  }
}

void TgtPageLayoutEngine::LayoutTextBox(TgtTextBox& ABox) {
  ABox.LayoutedDocItems().clear();
  if (FBoxDepth >= 4) return;
  const TgtBodyProperties* body = ABox.BodyProperties();
  const gdi::Rect outer = ABox.BoundingRect();
  auto inset = [](int32_t v) { return std::clamp(v, 0, 1 << 16); };
  const gdi::Rect inner{Clamp(int64_t{outer.left} + (body ? inset(body->LeftInset) : 0)),
                        Clamp(int64_t{outer.top} + (body ? inset(body->TopInset) : 0)),
                        Clamp(int64_t{outer.right} - (body ? inset(body->RightInset) : 0)),
                        Clamp(int64_t{outer.bottom} - (body ? inset(body->BottomInset) : 0))};
  const bool grows = body && body->AutoFit == afShapeAutoFit;
  // The content may run on below a box that grows with it.
  gdi::Rect region = inner;
  if (grows) region.bottom = Clamp(int64_t{region.top} + (1 << 20));
  if (region.right <= region.left) region.right = region.left + 1;
  if (region.bottom <= region.top) region.bottom = region.top + 1;

  TgtPageLayoutEngine engine(FCurrentSection, region, FpageNumber, FCurrentSectionIndex);
  engine.SetCanvas(FCanvas);
  engine.FBoxDepth = FBoxDepth + 1;
  std::vector<TgtDocItem*> content;
  for (const auto& child : ABox.Items()) {
    auto* paragraph = dynamic_cast<TgtParagraph*>(child.get());
    if (!paragraph) continue;
    TgtCauseForCompletion cause = cfcRegionEnd;
    engine.ClearContinuation();
    // What does not fit the box is cut off, as in Word.
    if (engine.ProcessParagraph(paragraph, cause, &content, 0, -1, 0)) break;
  }
  engine.FinalizeLayout();
  for (TgtDocItem* item : engine.PageElements()) content.push_back(item);
  if (grows) {
    const int32_t bottom = Clamp(int64_t{engine.Y()} + (body ? inset(body->BottomInset) : 0));
    ABox.SetHeight(std::max(ABox.Height(), bottom - outer.top));
  }
  const gdi::Rect box = ABox.BoundingRect();
  std::vector<TgtDocItem*>& out = ABox.LayoutedDocItems();
  if (const TgtShapeProperties* shape = ABox.ShapeProperties()) {
    auto fill = std::make_unique<TgtGraphicRect>(box);
    auto brush = std::make_unique<TgtBrush>();
    brush->Color = shape->SolidFill;
    fill->SetBrush(std::move(brush));
    out.push_back(Adopt(std::move(fill)));
  }
  for (TgtDocItem* item : content) out.push_back(item);
  if (const TgtShapeProperties* shape = ABox.ShapeProperties();
      shape && shape->LineProperties() && shape->LineProperties()->Width > 0) {
    TgtBorder border(shape->LineProperties()->Width);
    border.Color = shape->LineProperties()->SolidFill;
    const gdi::Point corners[5] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom},
                                   {box.left, box.bottom}, {box.left, box.top}};
    for (int k = 0; k < 4; ++k)
      if (TgtLine* line = BorderLine(border, corners[k].x, corners[k].y, corners[k + 1].x, corners[k + 1].y))
        out.push_back(line);
  }
  FRawSearchItems->Insert(*engine.TakeRawPageSearchItems());
  for (auto& made : engine.TakeMadeItems()) FMade.push_back(std::move(made));
}

}  // namespace readers
