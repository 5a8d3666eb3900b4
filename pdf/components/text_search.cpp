// Text search over page lines, the walk of SearchFirst and SearchNext,
// search and replace, and the text inside a region of a page.
#include "pdf/components/text_search.h"

#include <cmath>

#include "pdf/components/component_utils.h"
#include "pdf/components/ex_pro_document.h"
#include "pdf/content/line_analyzer.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/numbers.h"

namespace pdf {

std::unique_ptr<TgtSearchElement> TgtSearchElement::Copy() const {
  auto copy = std::make_unique<TgtSearchElement>();
  copy->IndexToSearchStr = IndexToSearchStr;
  copy->BoundingRect = BoundingRect;
  copy->Line = Line;
  copy->PageNum = PageNum;
  return copy;
}

int32_t FindInLine(const std::u16string& S, const std::u16string& L, TgtSearchTypes Options, int32_t StartPos) {
  if (S.empty()) return 0;
  std::u16string s = S, l = L;
  if (HasSearchType(Options, stWholeWord)) {
    s += u' ';
    l += u' ';
  }
  if (!HasSearchType(Options, stCaseSensitive)) {
    s = rtl::Upper(s);
    l = rtl::Upper(l);
  }
  return PosFrom(s, l, StartPos);
}

TgtInstalledFontMap ScreenFontMap(TgtPDDocument& Doc) {
  const rtl::StringList& list = Doc.ScreenFontList();
  TgtInstalledFontMap map;
  for (int i = 0; i < list.Count(); ++i) map.emplace(list.Names(i), list.ValueFromIndex(i));
  return map;
}

namespace {

// B enlarged by R: left and top lowered when R's are not 0, right and
// bottom raised.
void Enlarge(TgtPDRect& B, const TgtPDRect& R) {
  if (R.Left() != 0 && R.Left() < B.Left()) B.SetLeft(R.Left());
  if (R.Top() != 0 && R.Top() < B.Top()) B.SetTop(R.Top());
  if (R.Right() > B.Right()) B.SetRight(R.Right());
  if (R.Bottom() > B.Bottom()) B.SetBottom(R.Bottom());
}

int32_t ToPixels(double Points) { return static_cast<int32_t>(rtl::Round(Points * 4 / 3)); }

gdi::Rect PixelBox(const TgtPDRect& B) {
  return {ToPixels(B.Left()), ToPixels(B.Top()), ToPixels(B.Right()), ToPixels(B.Bottom())};
}

// The box of character CharIndex (from 1) of line LineIndex; all zero when
// the line has none there.
TgtPDRect CharBox(const TgtWideStringList& Lines, int32_t LineIndex, int32_t CharIndex) {
  TgtPDRect r(0, 0, 0, 0);
  GetCharRect(&Lines, LineIndex, CharIndex, r);
  return r;
}

std::unique_ptr<TgtSearchElement> NoHit(int32_t PageNum) {
  auto e = std::make_unique<TgtSearchElement>();
  e->PageNum = PageNum;
  return e;
}

}  // namespace

void TgtExProPDFDocument::CollectPageLines(TgtWideStringList& LineList, int32_t PageNum,
                                           const TgtInstalledFontMap& Fonts) {
  TgtSearchDevice device(&LineList);
  device.SetFontList(&Fonts);
  FPDDoc->DisplayPage(&device, PageNum, 72, 72, 0, true, false, false, false);
}

void TgtExProPDFDocument::SearchPage(int32_t PageNum, const std::u16string& Text, TgtSearchTypes Options,
                                     TgtStringList& List, const TgtInstalledFontMap& Fonts) {
  if (!FPDDoc || Text.empty()) return;
  TgtWideStringList lines(true);
  CollectPageLines(lines, PageNum, Fonts);
  const int32_t length = static_cast<int32_t>(Text.size());
  for (int32_t i = 0; i < lines.Count(); ++i) {
    const std::u16string line = lines.Get(i);
    for (int32_t a = FindInLine(Text, line, Options, 1); a > 0; a = FindInLine(Text, line, Options, a + length)) {
      auto hit = std::make_unique<TgtSearchElement>();
      hit->PageNum = PageNum;
      hit->IndexToSearchStr = a;
      hit->Line = line;
      TgtPDRect box = CharBox(lines, i, a);
      for (int32_t j = a + 1; j < a + length; ++j) Enlarge(box, CharBox(lines, i, j));
      hit->BoundingRect = PixelBox(box);
      hit->SetSearchIndex(List.Count());
      List.AddObject(line, hit.release());
    }
  }
}

void TgtExProPDFDocument::SearchInPage(int32_t PageNum, const std::u16string& Asearchtext, TgtSearchTypes AOptions,
                                       TgtStringList& SearchList) {
  if (!FPDDoc) return;
  SearchPage(PageNum, Asearchtext, AOptions, SearchList, ScreenFontMap(*FPDDoc));
}

void TgtExProPDFDocument::SearchAll(const std::u16string& Asearchtext, TgtSearchTypes AOptions,
                                    const TgtSearchEvent& SearchEvent, int32_t StartPage) {
  if (!FPDDoc) return;
  const TgtInstalledFontMap fonts = ScreenFontMap(*FPDDoc);
  for (int32_t page = StartPage; page <= PageCount(); ++page) {
    TgtStringList list;
    SearchPage(page, Asearchtext, AOptions, list, fonts);
    bool go = true;
    if (SearchEvent) SearchEvent(this, list, page, go);
    if (!go) return;
  }
}

void TgtExProPDFDocument::SearchAll(const std::u16string& Asearchtext, TgtSearchTypes AOptions,
                                    TgtStringList& SearchList, int32_t StartPage) {
  if (!FPDDoc) return;
  const TgtInstalledFontMap fonts = ScreenFontMap(*FPDDoc);
  for (int32_t page = StartPage; page <= PageCount(); ++page) SearchPage(page, Asearchtext, AOptions, SearchList, fonts);
}

void TgtExProPDFDocument::SearchAll(const rtl::StringList& AsearchTextList, TgtSearchTypes AOptions,
                                    TgtStringList& SearchList, int32_t StartPage) {
  for (int i = 0; i < AsearchTextList.Count(); ++i) SearchAll(AsearchTextList[i], AOptions, SearchList, StartPage);
}

TgtSearchElement* TgtExProPDFDocument::SearchFirst(const std::u16string& Asearchtext, TgtSearchTypes AOptions,
                                                   int32_t PageNum) {
  FSearchList = std::make_unique<TgtStringList>();
  FSearchStr = Asearchtext;
  FSearchOptions = AOptions;
  FSearchGeneration = FDocumentGeneration;
  FCurrentSearchPage = PageNum >= 1 && PageNum <= PageCount() ? PageNum : 1;
  if (!FPDDoc) return nullptr;
  const TgtInstalledFontMap fonts = ScreenFontMap(*FPDDoc);
  SearchPage(FCurrentSearchPage, FSearchStr, FSearchOptions, *FSearchList, fonts);
  if (PageNum == 0) {
    while (FSearchList->Count() == 0 && FCurrentSearchPage < PageCount())
      SearchPage(++FCurrentSearchPage, FSearchStr, FSearchOptions, *FSearchList, fonts);
  }
  if (FSearchList->Count() == 0) return nullptr;
  TgtSearchElement* first = FSearchList->Element(0);
  first->SetSearchIndex(0);
  return first;
}

TgtSearchElement* TgtExProPDFDocument::SearchNext(const TgtSearchElement* aCurrentSearchElement) {
  if (!FSearchList || !FPDDoc || !aCurrentSearchElement || FSearchGeneration != FDocumentGeneration) return nullptr;
  const int32_t next = aCurrentSearchElement->SearchIndex() + 1;
  if (next < FSearchList->Count()) {
    TgtSearchElement* hit = FSearchList->Element(next);
    hit->SetSearchIndex(next);
    return hit;
  }
  if (FCurrentSearchPage >= PageCount()) return nullptr;
  ++FCurrentSearchPage;
  // The old list's elements (aCurrentSearchElement among them) go here.
  FSearchList = std::make_unique<TgtStringList>();
  SearchPage(FCurrentSearchPage, FSearchStr, FSearchOptions, *FSearchList, ScreenFontMap(*FPDDoc));
  if (FSearchList->Count() == 0) {
    // The no-hit element is the list's one empty entry, so it is freed with
    // the walk like the hits.
    FSearchList->AddObject(u"", NoHit(FCurrentSearchPage).release());
  }
  TgtSearchElement* first = FSearchList->Element(0);
  first->SetSearchIndex(0);
  return first;
}

int32_t TgtExProPDFDocument::SearchAndReplace(const std::u16string& Asearchtext, const std::u16string& AReplaceHTMLText,
                                              int32_t AStartPage, TgtSearchTypes ASearchOptions) {
  const TgtMeasurementUnit unit = MeasurementUnit();
  SetMeasurementUnit(muPixels);
  int32_t count = 0;
  try {
    for (TgtSearchElement* e = SearchFirst(Asearchtext, ASearchOptions, AStartPage); e; e = SearchNext(e)) {
      if (e->Line.empty()) continue;
      const gdi::Rect box = e->BoundingRect;
      MaskRect(e->PageNum, box, graphics::clWhite);
      TextOut(AReplaceHTMLText, rtl::IntToStr(e->PageNum), box.left, box.top);
      ++count;
    }
  } catch (...) {
    SetMeasurementUnit(unit);
    throw;
  }
  SetMeasurementUnit(unit);
  return count;
}

void TgtExProPDFDocument::GetText(int32_t PageNum, const gdi::Rect& aRegion, TgtStringList& AResultList) {
  if (!FPDDoc) return;
  const double d = 96;  // the reference screen
  const double left = std::floor(aRegion.left * 72 / d), top = std::floor(aRegion.top * 72 / d);
  const double right = std::ceil(aRegion.right * 72 / d), bottom = std::ceil(aRegion.bottom * 72 / d);
  TgtWideStringList lines(true);
  CollectPageLines(lines, PageNum, ScreenFontMap(*FPDDoc));
  for (int32_t i = 0; i < lines.Count(); ++i) {
    TgtPDRect b = CharBox(lines, i, 1);
    const bool across = top <= b.Top() && bottom >= b.Bottom();
    const bool inside = top >= b.Top() && bottom <= b.Bottom();
    if (!across && !inside) continue;
    const auto* line = dynamic_cast<const TgtLine*>(lines.GetObject(i));
    const std::u16string text = lines.Get(i);
    std::u16string found;
    const int32_t boxes = line ? line->GetRectSize() : 0;
    for (int32_t j = 1; j <= boxes; ++j) {
      const TgtPDRect c = CharBox(lines, i, j);
      const bool holds = left <= c.Left() && right >= c.Right();
      const bool within = left >= c.Left() && right <= c.Right();
      if (!holds && !within) continue;
      Enlarge(b, c);
      if (static_cast<size_t>(j) <= text.size()) found += text[static_cast<size_t>(j - 1)];
    }
    if (found.empty()) continue;
    auto element = std::make_unique<TgtSearchElement>();
    element->PageNum = PageNum;
    element->BoundingRect = PixelBox(b);
    AResultList.AddObject(found, element.release());
  }
}

std::unique_ptr<TgtWideStringList> TgtExProPDFDocument::ExtractTextFormatted(int32_t APageNo) {
  if (!IsLoaded() || !FPDDoc) return nullptr;
  return ExtractTextFromPage(APageNo, true);
}

}  // namespace pdf
