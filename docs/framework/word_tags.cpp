#include "docs/framework/word_tags.h"

#include <algorithm>
#include <climits>

#include "docs/framework/word_content.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_graphics.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/numbers.h"

namespace framework {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// The symbol fonts' blank counts as one.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\uF020'; }

bool HasDecimalTab(const TgtParagraph& AParagraph) {
  const TgtParagraphProperties* props = AParagraph.ParagraphProperties();
  if (!props) return false;
  return std::any_of(props->Tabs().begin(), props->Tabs().end(),
                     [](const TgtTab& tab) { return tab.TabStopValue == tsvDecimal; });
}

// The final alignment once the updater has set it, the direct one before.
TgtHAlignment AlignmentOf(const TgtParagraph& AParagraph) {
  if (const TgtParagraphProperties* final = AParagraph.FinalParagraphProperties()) return final->HAlignment();
  return AParagraph.ParagraphProperties() ? AParagraph.ParagraphProperties()->HAlignment() : haLeft;
}

// The font text is measured and drawn in: that of the run properties,
// Arial 10 without one (as drawing gives it), two thirds the size for
// superscript and subscript.
TgtFont MeasuringFont(const TgtRunProperties* AProps) {
  TgtFont font;
  font.Name = u"Arial";
  font.Size = 10;
  if (AProps && AProps->Font()) font.Assign(*AProps->Font());
  if (AProps && (AProps->TextAlignment() == taSuperscript || AProps->TextAlignment() == taSubscript))
    font.Size = static_cast<int32_t>(rtl::Round(font.Size / 1.5));
  return font;
}

// Lends the canvas a font for the scope and gives its own back after, so
// that the canvas never holds a font that is gone.
class LentFont {
 public:
  LentFont(TgtBaseCanvas& ACanvas, const TgtRunProperties* AProps)
      : FCanvas(ACanvas), FFont(MeasuringFont(AProps)), FOld(ACanvas.Font()) {
    FCanvas.SetFont(&FFont);
  }
  ~LentFont() { FCanvas.SetFont(FOld); }
  LentFont(const LentFont&) = delete;
  LentFont& operator=(const LentFont&) = delete;

 private:
  TgtBaseCanvas& FCanvas;
  TgtFont FFont;
  TgtFont* FOld;
};

TgtTextItemTag& TagOf(TgtTextitem& AItem) {
  auto* tag = dynamic_cast<TgtTextItemTag*>(AItem.Tag());
  if (!tag) {
    AItem.SetTag(std::make_unique<TgtTextItemTag>(&AItem));
    tag = static_cast<TgtTextItemTag*>(AItem.Tag());
  }
  return *tag;
}

// A piece of a text item with that item's properties: borrowed as the item
// borrows them, or a copy of its own where the item owns them (a copied
// item), since the item is freed once cut.
std::unique_ptr<TgtTextitem> NewPiece(const std::u16string& AText, const TgtTextitem& AFrom) {
  auto piece = std::make_unique<TgtTextitem>(AText, AFrom.OwnsRunProperties() ? nullptr : AFrom.RunProperties());
  if (AFrom.OwnsRunProperties()) piece->SetOwnedRunProperties(AFrom.RunProperties()->Clone());
  piece->SetTag(std::make_unique<TgtTextItemTag>(piece.get()));
  return piece;
}

// The runs a paragraph measures and cuts: its own, and its fields' results.
template <class F>
void ForEachRun(TgtParagraph& AParagraph, F&& f) {
  for (const auto& child : AParagraph.Items()) {
    if (auto* field = dynamic_cast<TgtField*>(child.get())) {
      if (field->Result())
        for (const auto& run : *field->Result())
          if (run) f(*run);
    } else if (auto* run = dynamic_cast<TgtRun*>(child.get())) {
      f(*run);
    }
  }
}

}  // namespace

bool RectsIntersect(const gdi::Rect& A, const gdi::Rect& B) {
  auto inside = [&A](int64_t x, int64_t y) { return A.left <= x && x <= A.right && A.top <= y && y <= A.bottom; };
  return inside(B.left, B.top) || inside(B.right, B.top) || inside(B.left, B.bottom) || inside(B.right, B.bottom);
}

bool PathIntersectsRect(const TgtPath& APath, const gdi::Rect& ARect) {
  int64_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (const auto& item : APath.PathItems()) {
    if (!dynamic_cast<const TgtGraphicRect*>(item.get())) continue;
    left = std::min<int64_t>(left, item->X());
    top = std::min<int64_t>(top, item->Y());
    right = std::max<int64_t>(right, int64_t{item->X()} + item->Width());
    bottom = std::max<int64_t>(bottom, int64_t{item->Y()} + item->Height());
  }
  if (left > right || top > bottom) return false;  // no rectangle
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return RectsIntersect({clamp(left), clamp(top), clamp(right), clamp(bottom)}, ARect);
}

// ---------------------------------------------------------------------------
// Paragraph tag

TgtparagraphTag::TgtparagraphTag(TgtParagraph* AParentPara) { SetAssociatedItem(AParentPara); }

TgtParagraph* TgtparagraphTag::ParentPara() const { return dynamic_cast<TgtParagraph*>(AssociatedItem()); }

std::unique_ptr<TgtDocItem> TgtparagraphTag::Clone() const {
  auto copy = std::make_unique<TgtparagraphTag>(nullptr);
  Assign(*this, *copy);
  copy->SetAssociatedItem(AssociatedItem());
  return copy;
}

void TgtparagraphTag::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  auto* source = dynamic_cast<const TgtparagraphTag*>(&ASource);
  auto* dest = dynamic_cast<TgtparagraphTag*>(&ADest);
  if (source && dest) Assign(*source, *dest);
  else TgtDocItem::Assign(ASource, ADest);
}

void TgtparagraphTag::Assign(const TgtparagraphTag& ASource, TgtparagraphTag& ADest) {
  ASource.TgtDocItem::Assign(ASource, ADest);
  ADest.FContainsField = ASource.FContainsField;
  ADest.FFeild = ASource.FFeild;
  ADest.FIsNumPara = ASource.FIsNumPara;
  ADest.FIsNumAdded = ASource.FIsNumAdded;
  ADest.FItemsBroken = ASource.FItemsBroken;
  ADest.SetMarkForDelete(ASource.MarkForDelete());
  ADest.FNeedRecalculation = ASource.FNeedRecalculation;
  ADest.FHAlignment = ASource.FHAlignment;
  ADest.FOverflowedParagraph = ASource.FOverflowedParagraph;
}

void TgtparagraphTag::Add(std::unique_ptr<TgtField> AFeild) {
  TgtParagraph* paragraph = ParentPara();
  if (!paragraph || !AFeild) return;
  AFeild->SetParent(paragraph);
  paragraph->Add(std::move(AFeild));
  FContainsField = true;
}

bool TgtparagraphTag::Intersects(const gdi::Rect& ARect) const {
  TgtParagraph* paragraph = ParentPara();
  return paragraph && RectsIntersect(paragraph->BoundingRect(), ARect);
}

std::unique_ptr<TgtDocItem> TgtparagraphTag::RemoveNumberRun() {
  TgtParagraph* paragraph = ParentPara();
  if (!FIsNumAdded || !paragraph || paragraph->Count() == 0) return nullptr;
  return paragraph->RemoveAt(0);
}

TgtparagraphTag& ParagraphTag(TgtParagraph& AParagraph) {
  auto* tag = dynamic_cast<TgtparagraphTag*>(AParagraph.Tag());
  if (!tag) {
    AParagraph.SetTag(std::make_unique<TgtparagraphTag>(&AParagraph));
    tag = static_cast<TgtparagraphTag*>(AParagraph.Tag());
  }
  return *tag;
}

std::vector<std::u16string> TgtparagraphTag::SplitAsListAndKeep(const std::u16string& AStr, bool AHasDecimalTab,
                                                                 bool AKeepSpaces) {
  std::vector<std::u16string> pieces;
  std::u16string current;
  auto emit = [&pieces, &current] {
    if (!current.empty()) pieces.push_back(std::move(current));
    current.clear();
  };
  bool previousDigit = false;
  for (char16_t c : AStr) {
    if (IsBlank(c)) {
      if (!AKeepSpaces) current += c;
      emit();
      if (AKeepSpaces) pieces.emplace_back(1, c);
    } else if (AHasDecimalTab && (c == u'.' || (previousDigit && !IsDigit(c)))) {
      emit();
      pieces.emplace_back(1, c);
    } else {
      current += c;
    }
    previousDigit = IsDigit(c);
  }
  emit();
  return pieces;
}

void TgtparagraphTag::BreakTextRuns() {
  TgtParagraph* paragraph = ParentPara();
  if (!paragraph || FItemsBroken) return;
  const bool hasDecimalTab = HasDecimalTab(*paragraph);
  bool tab = false;
  ForEachRun(*paragraph, [&](TgtRun& run) { tab = BreakTextRun(hasDecimalTab, &run, tab); });
  if (paragraph->Count() > 0) FItemsBroken = true;
}

bool TgtparagraphTag::BreakTextRun(bool AHasDecimalTab, TgtRun* ATR, bool ATabEncountered) {
  if (!ATR) return ATabEncountered;
  TgtParagraph* paragraph = ParentPara();
  const bool keepSpaces = paragraph && AlignmentOf(*paragraph) != haLeft;
  bool tab = ATabEncountered;
  for (auto& child : ATR->Clear()) {
    if (auto* brk = dynamic_cast<TgtBreak*>(child.get())) {
      if (brk->BreakType() == btTab) tab = true;
      else ATR->Add(std::move(child));
      continue;
    }
    auto* item = dynamic_cast<TgtTextitem*>(child.get());
    if (!item) {
      ATR->Add(std::move(child));
      continue;
    }
    const std::vector<std::u16string> pieces = SplitAsListAndKeep(item->Text(), AHasDecimalTab, keepSpaces);
    for (size_t i = 0; i < pieces.size(); ++i) {
      std::unique_ptr<TgtTextitem> piece = NewPiece(pieces[i], *item);
      if (tab) {
        static_cast<TgtTextItemTag*>(piece->Tag())->SetIsTabbed(true);
        tab = false;
      }
      if (i == 0 || i + 1 == pieces.size()) piece->SetPreserveSpaces(item->PreserveSpaces());
      ATR->Add(std::move(piece));
    }
  }
  return tab;
}

void TgtparagraphTag::Measure(const gdi::Rect& ADisplayRgn, TgtBaseCanvas& ACanvas) {
  TgtParagraph* paragraph = ParentPara();
  if (!paragraph || !FNeedRecalculation) return;
  ForEachRun(*paragraph, [&](TgtRun& run) {
    if (!dynamic_cast<TgtTextRunTag*>(run.Tag())) run.SetTag(std::make_unique<TgtTextRunTag>(&run));
    static_cast<TgtTextRunTag*>(run.Tag())->Measure(ADisplayRgn, ACanvas);
  });
  if (HasDecimalTab(*paragraph)) DecimalTabPass();
  FNeedRecalculation = false;
}

// A number after a tab ends at its decimal point: a "." piece, or a piece
// that starts with a non-digit after one that ended in a digit. Each piece
// of the number then learns the width from its start to that point.
void TgtparagraphTag::DecimalTabPass() {
  std::vector<TgtTextitem*> items;
  for (const auto& child : ParentPara()->Items()) {
    auto* run = dynamic_cast<TgtRun*>(child.get());
    if (!run) continue;
    for (const auto& grandchild : run->Items())
      if (auto* item = dynamic_cast<TgtTextitem*>(grandchild.get())) items.push_back(item);
  }
  bool inNumber = false, previousDigit = false;
  size_t start = 0;
  int32_t width = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    TgtTextitem& item = *items[i];
    TgtTextItemTag& tag = TagOf(item);
    if (tag.IsTabbed()) {
      inNumber = true;
      start = i;
      width = 0;
      previousDigit = false;
    }
    if (!inNumber) continue;
    const std::u16string& text = item.Text();
    if (!text.empty() && (text[0] == u'.' || (previousDigit && !IsDigit(text[0])))) {
      inNumber = false;
      for (size_t k = start; k < i; ++k) {
        TagOf(*items[k]).SetTab_SpaceBeforeDecimal(width);
        width -= items[k]->Width();
      }
      width = 0;
    } else {
      width += item.Width();
      tag.SetTabAccumulatedWidth(tag.TabAccumulatedWidth() + item.Width());
    }
    // A left-aligned piece keeps its following blank: the character before
    // the last is its last visible one.
    if (!text.empty()) previousDigit = text.size() >= 2 && IsDigit(text[text.size() - 2]);
  }
}

// ---------------------------------------------------------------------------
// Run tag

TgtTextRunTag::TgtTextRunTag(TgtRun* ATextRun) { SetAssociatedItem(ATextRun); }

TgtRun* TgtTextRunTag::TextRun() const { return dynamic_cast<TgtRun*>(AssociatedItem()); }

void TgtTextRunTag::Measure(const gdi::Rect& ADisplayRgn, TgtBaseCanvas& ACanvas) {
  TgtRun* run = TextRun();
  if (!run) return;
  TgtRunProperties* props = run->FinalRunProperties();
  const int64_t regionWidth = int64_t{ADisplayRgn.right} - ADisplayRgn.left;
  for (auto& child : run->Clear()) {
    auto* item = dynamic_cast<TgtTextitem*>(child.get());
    if (!item) {
      run->Add(std::move(child));
      continue;
    }
    TgtTextItemTag& tag = TagOf(*item);
    tag.Measure(ADisplayRgn, props, ACanvas);
    if (item->Width() <= regionWidth) {
      run->SetWidth(run->Width() + item->Width());
      run->SetHeight(std::max(run->Height(), item->Height()));
      run->Add(std::move(child));
      continue;
    }
    for (auto& piece : tag.BreakTextItemsAsPerWindowSize(ADisplayRgn, props, ACanvas)) {
      run->SetWidth(run->Width() + piece->Width());
      run->SetHeight(std::max(run->Height(), piece->Height()));
      run->Add(std::move(piece));
    }
  }
}

// ---------------------------------------------------------------------------
// Text-item tag

TgtTextItemTag::TgtTextItemTag(TgtTextitem* ATextItem) { SetAssociatedItem(ATextItem); }

TgtTextitem* TgtTextItemTag::TextItem() const { return dynamic_cast<TgtTextitem*>(AssociatedItem()); }

std::unique_ptr<TgtDocItem> TgtTextItemTag::Clone() const {
  auto copy = std::make_unique<TgtTextItemTag>(nullptr);
  Assign(*this, *copy);
  copy->SetAssociatedItem(AssociatedItem());
  return copy;
}

void TgtTextItemTag::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  auto* source = dynamic_cast<const TgtTextItemTag*>(&ASource);
  auto* dest = dynamic_cast<TgtTextItemTag*>(&ADest);
  if (source && dest) Assign(*source, *dest);
  else TgtDocItem::Assign(ASource, ADest);
}

void TgtTextItemTag::Assign(const TgtTextItemTag& ASource, TgtTextItemTag& ADest) {
  if (&ASource == &ADest) return;
  ASource.TgtDocItem::Assign(ASource, ADest);
  ADest.FSpaceAfterChar =
      ASource.FSpaceAfterChar ? std::make_unique<std::vector<int32_t>>(*ASource.FSpaceAfterChar) : nullptr;
  ADest.FCharBBoxes = ASource.FCharBBoxes ? std::make_unique<std::vector<gdi::Rect>>(*ASource.FCharBBoxes) : nullptr;
  ADest.FTab_SpaceBeforeDecimal = ASource.FTab_SpaceBeforeDecimal;
  ADest.FTabAccumulatedWidth = ASource.FTabAccumulatedWidth;
  ADest.FIsTabbed = ASource.FIsTabbed;
}

void TgtTextItemTag::Measure(const gdi::Rect& ADisplayRgn, TgtRunProperties* ARunProperties,
                             TgtBaseCanvas& ACanvas) {
  FbackupDisplayRgn = ADisplayRgn;
  TgtTextitem* item = TextItem();
  if (!item) return;
  if (ARunProperties && ARunProperties->Caps()) {
    FActualString = item->Text();
    item->SetText(rtl::Upper(item->Text()));
  }
  LentFont font(ACanvas, ARunProperties);
  const gdi::Size size = ACanvas.Measure(item->Text());
  item->SetWidth(size.cx);
  item->SetHeight(size.cy);
  FNeedRecalculation = false;
}

// The prefix widths of the whole text come from one canvas call; since
// widths are sums of per-glyph advances, a piece's width is the difference
// of two of them, as measuring the piece would give it. Pieces are measured
// in the font the item was (two thirds the size for superscript), so that
// their widths are those they are drawn with.
std::vector<std::unique_ptr<TgtTextitem>> TgtTextItemTag::BreakTextItemsAsPerWindowSize(
    const gdi::Rect& ADisplayRgn, TgtRunProperties* ARunProperties, TgtBaseCanvas& ACanvas) {
  std::vector<std::unique_ptr<TgtTextitem>> pieces;
  TgtTextitem* item = TextItem();
  if (!item || item->Text().empty()) return pieces;
  const std::u16string& text = item->Text();
  std::vector<int32_t> ends;
  int32_t height;
  {
    LentFont font(ACanvas, ARunProperties);
    height = ACanvas.MeasurePrefixes(text, ends).cy;
  }
  const int64_t regionWidth = int64_t{ADisplayRgn.right} - ADisplayRgn.left;
  auto emit = [&](size_t from, size_t to) {
    auto piece = std::make_unique<TgtTextitem>(text.substr(from, to - from), ARunProperties);
    piece->SetTag(std::make_unique<TgtTextItemTag>(piece.get()));
    piece->SetWidth(ends[to - 1] - (from ? ends[from - 1] : 0));
    piece->SetHeight(height);
    pieces.push_back(std::move(piece));
  };
  size_t start = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    // A surrogate pair is one character: never cut between its halves.
    if (text[i] >= 0xDC00 && text[i] <= 0xDFFF && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF) continue;
    // The piece start..i (with character i) against the region.
    const int64_t width = int64_t{ends[i]} - (start ? ends[start - 1] : 0);
    if (width + FPixelGapForSuperscriptAndSubscript > regionWidth) {
      emit(start, i);
      start = i;
    }
  }
  emit(start, text.size());
  return pieces;
}

void TgtTextItemTag::MeasureCharBBoxes(TgtBaseCanvas& ACanvas) {
  FCharBBoxes = std::make_unique<std::vector<gdi::Rect>>();
  TgtTextitem* item = TextItem();
  if (!item) return;
  LentFont font(ACanvas, item->RunProperties());
  for (char16_t c : item->Text()) {
    const gdi::Size size = ACanvas.Measure(std::u16string(1, c));
    FCharBBoxes->push_back({0, 0, size.cx + FPixelGapForSuperscriptAndSubscript, size.cy});
  }
}

}  // namespace framework
