#include <algorithm>

#include "html/document.h"
#include "platform/gdi/canvas.h"

namespace html {

// --- sections

TSectionBase::TSectionBase(TSectionList* master, const TSectionBase& t)
    : ParentSectionList(master), SectionHeight(t.SectionHeight), ZIndex(t.ZIndex) {}

int TSectionBase::DrawLogic(gdi::Canvas&, int, int y, int, int, int, int, int, IndentManager&, int& maxWidth,
                            int& curs) {
  StartCurs = curs;
  DrawHeight = SectionHeight;
  maxWidth = 0;
  ContentTop = DrawTop = YDraw = y;
  ContentBot = y + SectionHeight;
  DrawBot = y + DrawHeight;
  return SectionHeight;
}

int TSectionBase::Draw1(gdi::Canvas&, const gdi::Rect&, IndentManager&, int, int, int) {
  return YDraw + SectionHeight;
}

void TSectionBase::MinMaxWidth(gdi::Canvas&, int& min, int& max) { min = max = 0; }

guResultType TSectionBase::GetURL(gdi::Canvas&, int, int, std::unique_ptr<TUrlTarget>&, TFormControlObj*&,
                                  std::u16string&) {
  return 0;
}
bool TSectionBase::PtInObject(int, int, TImageObj*&, int&, int&) { return false; }
int TSectionBase::FindCursor(gdi::Canvas&, int, int, int&, int&, int&, bool&) { return -1; }
int TSectionBase::FindString(int, const std::u16string&, bool) { return -1; }
int TSectionBase::FindStringR(int, const std::u16string&, bool) { return -1; }
int TSectionBase::FindSourcePos(int) { return -1; }
int TSectionBase::FindDocPos(int, bool) { return -1; }
bool TSectionBase::CursorToXY(gdi::Canvas&, int, int&, int&) { return false; }
bool TSectionBase::GetChAtPos(int, char16_t&, TIDObject*&) { return false; }
void TSectionBase::AddSectionsToList() {
  if (ParentSectionList) ParentSectionList->PositionList.push_back(this);
}

// --- cells

TCellBasic::TCellBasic(TSectionList* master, const TCellBasic& t2) : MasterList(master), OwnersTag(t2.OwnersTag) {
  Items.reserve(t2.Items.size());
  for (const auto& item : t2.Items) {
    std::unique_ptr<TSectionBase> copy = item->CreateCopy(master);
    copy->ParentSectionList = master;
    Items.push_back(std::move(copy));
  }
}

TCellBasic::~TCellBasic() = default;

void TCellBasic::Add(std::unique_ptr<TSectionBase> item, int tagIndex) {
  if (!item) return;
  if (auto* section = dynamic_cast<TSection*>(item.get())) {
    if (section->Filling()) section->ProcessText(tagIndex);
    if (!section->IsPreformatted() && section->Len == 0 && section->AnchorName.empty() &&
        section->ClearAttr == clrNone)
      return;
  }
  item->ParentSectionList = MasterList;
  Items.push_back(std::move(item));
}

bool TCellBasic::CheckLastBottomMargin() {
  for (auto it = Items.rbegin(); it != Items.rend(); ++it) {
    auto* block = dynamic_cast<TBlock*>(it->get());
    if (!block || block->Positioning == posAbsolute) continue;
    if (!block->BottomAuto) return false;
    block->MargArray[MarginBottom] = 0;
    return true;
  }
  return false;
}

int TCellBasic::DoLogic(gdi::Canvas& canvas, int y, int width, int aHeight, int blHt, int& scrollWidth, int& curs) {
  YValue = y;
  StartCurs = curs;
  scrollWidth = 0;
  int h = 0;
  for (size_t i = 0; i < Items.size();) {
    int itemWidth = 0;
    try {
      h += Items[i]->DrawLogic(canvas, 0, y + h, 0, 0, width, aHeight, blHt, *IMgr, itemWidth, curs);
    } catch (const EProcessError& e) {
      if (MasterList) {
        MasterList->ReportLayoutError(e.Message());
        // Listed sections may be the one dropped: the list is made again.
        MasterList->PositionList.clear();
      }
      Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    scrollWidth = std::max(scrollWidth, itemWidth);
    ++i;
  }
  Len = curs - StartCurs;
  return h;
}

void TCellBasic::MinMaxWidth(gdi::Canvas& canvas, int& min, int& max) {
  min = max = 0;
  for (const auto& item : Items) {
    int mn = 0, mx = 0;
    item->MinMaxWidth(canvas, mn, mx);
    min = std::max(min, mn);
    max = std::max(max, mx);
  }
}

int TCellBasic::Draw(gdi::Canvas& canvas, const gdi::Rect& aRect, int, int x, int y, int xRef, int yRef) {
  int result = y;
  for (const auto& item : Items) result = item->Draw1(canvas, aRect, *IMgr, x, xRef, yRef);
  return result;
}

// --- cell queries

namespace {

bool InBand(const TSectionBase& s, int y) { return s.DrawTop <= y && y < s.DrawBot; }

}  // namespace

guResultType TCellBasic::GetURL(gdi::Canvas& canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarg,
                                TFormControlObj*& formControl, std::u16string& aTitle) {
  formControl = nullptr;
  urlTarg.reset();
  for (const auto& item : Items) {
    if (!InBand(*item, y)) continue;
    const guResultType r = item->GetURL(canvas, x, y, urlTarg, formControl, aTitle);
    if (r != 0) return r;
  }
  return 0;
}

bool TCellBasic::PtInObject(int x, int y, TImageObj*& obj, int& ix, int& iy) {
  obj = nullptr;
  for (const auto& item : Items)
    if (InBand(*item, y) && item->PtInObject(x, y, obj, ix, iy)) return true;
  return false;
}

int TCellBasic::FindCursor(gdi::Canvas& canvas, int x, int y, int& xr, int& yr, int& caretHt, bool& inText) {
  for (const auto& item : Items) {
    if (!InBand(*item, y)) continue;
    const int r = item->FindCursor(canvas, x, y, xr, yr, caretHt, inText);
    if (r >= 0) return r;
  }
  return -1;
}

int TCellBasic::FindString(int from, const std::u16string& toFind, bool matchCase) {
  for (const auto& item : Items)
    if (const int r = item->FindString(from, toFind, matchCase); r >= 0) return r;
  return -1;
}

int TCellBasic::FindStringR(int from, const std::u16string& toFind, bool matchCase) {
  for (auto it = Items.rbegin(); it != Items.rend(); ++it)
    if (const int r = (*it)->FindStringR(from, toFind, matchCase); r >= 0) return r;
  return -1;
}

int TCellBasic::FindSourcePos(int docPos) {
  for (const auto& item : Items)
    if (const int r = item->FindSourcePos(docPos); r >= 0) return r;
  return -1;
}

int TCellBasic::FindDocPos(int sourcePos, bool prev) {
  if (prev) {
    for (auto it = Items.rbegin(); it != Items.rend(); ++it)
      if (const int r = (*it)->FindDocPos(sourcePos, prev); r >= 0) return r;
  } else {
    for (const auto& item : Items)
      if (const int r = item->FindDocPos(sourcePos, prev); r >= 0) return r;
  }
  return -1;
}

bool TCellBasic::CursorToXY(gdi::Canvas& canvas, int cursor, int& x, int& y) {
  for (const auto& item : Items)
    if (item->CursorToXY(canvas, cursor, x, y)) return true;
  return false;
}

bool TCellBasic::GetChAtPos(int pos, char16_t& ch, TIDObject*& obj) {
  if (pos < StartCurs || pos > StartCurs + Len) return false;
  for (const auto& item : Items)
    if (item->GetChAtPos(pos, ch, obj)) return true;
  return false;
}

void TCellBasic::CopyToClipboard() {
  if (!MasterList || MasterList->SelB >= MasterList->SelE) return;
  for (const auto& item : Items) {
    if (item->StartCurs >= MasterList->SelE) break;
    if (MasterList->SelB < item->StartCurs + item->Len) item->CopyToClipboard();
  }
}

void TCellBasic::AddSectionsToList() {
  for (const auto& item : Items) item->AddSectionsToList();
}

TCell::TCell(TSectionList* master) : TCellBasic(master), own_(std::make_unique<IndentManager>()) { IMgr = own_.get(); }

TCell::TCell(TSectionList* master, const TCell& t) : TCellBasic(master, t), own_(std::make_unique<IndentManager>()) {
  IMgr = own_.get();
}

TCell::~TCell() = default;

int TCell::DoLogic(gdi::Canvas& canvas, int y, int width, int aHeight, int blHt, int& scrollWidth, int& curs) {
  IMgr->Clear();
  IMgr->Reset(0, width);
  IMgr->Width = width;
  const void* savedId = IMgr->CurrentID;
  IMgr->CurrentID = this;
  const int lfIndex = IMgr->SetLeftIndent(0, y);
  const int rtIndex = IMgr->SetRightIndent(width, y);
  const int h = TCellBasic::DoLogic(canvas, y, width, aHeight, blHt, scrollWidth, curs);
  IMgr->FreeLeftIndentRec(lfIndex);
  IMgr->FreeRightIndentRec(rtIndex);
  IMgr->CurrentID = savedId;
  return std::max(h, IMgr->ImageBottom() - YValue);
}

int TCell::Draw(gdi::Canvas& canvas, const gdi::Rect& aRect, int clipWidth, int x, int y, int xRef, int yRef) {
  IMgr->Reset(x, x + IMgr->Width);
  IMgr->ClipWidth = clipWidth;
  DrawYY = y;
  return TCellBasic::Draw(canvas, aRect, clipWidth, x, y, xRef, yRef);
}

int TBlockCell::DoLogicX(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int width, int aHeight, int blHt,
                         int& scrollWidth, int& curs) {
  YValue = y;
  StartCurs = curs;
  scrollWidth = 0;
  tcContentBot = 0;
  tcDrawTop = 990000;
  tcDrawBot = 0;
  int h = 0;
  for (size_t i = 0; i < Items.size();) {
    TSectionBase& item = *Items[i];
    int itemWidth = 0;
    try {
      h += item.DrawLogic(canvas, x, y + h, xRef, yRef, width, aHeight, blHt, *IMgr, itemWidth, curs);
    } catch (const EProcessError& e) {
      if (MasterList) {
        MasterList->ReportLayoutError(e.Message());
        // Listed sections may be the one dropped: the list is made again.
        MasterList->PositionList.clear();
      }
      Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    scrollWidth = Owner && Owner->HideOverflow ? width : std::max(scrollWidth, itemWidth);
    auto* block = dynamic_cast<TBlock*>(&item);
    if (!block || block->Positioning != posAbsolute) tcContentBot = std::max(tcContentBot, item.ContentBot);
    tcDrawTop = std::min(tcDrawTop, item.DrawTop);
    tcDrawBot = std::max(tcDrawBot, item.DrawBot);
    ++i;
  }
  Len = curs - StartCurs;
  CellHeight = h;
  return h;
}

// --- the root

TSectionList::TSectionList(TSectionListOwner* owner)
    : TCell(nullptr), TheOwner(owner), Styles(std::make_unique<TStyleList>()) {
  MasterList = this;
  Styles->MasterLinksActive = &LinksActive;
}

TSectionList::TSectionList(const TSectionList& t)
    : TCell(nullptr),
      PrintTableBackground(t.PrintTableBackground),
      PrintBackground(t.PrintBackground),
      TheOwner(t.TheOwner) {
  MasterList = this;
  IsCopy = true;
  OwnersTag = t.OwnersTag;
  Items.reserve(t.Items.size());
  for (const auto& item : t.Items) {
    std::unique_ptr<TSectionBase> copy = item->CreateCopy(this);
    copy->ParentSectionList = this;
    Items.push_back(std::move(copy));
  }
  ShowImages = t.ShowImages;
  Printing = t.Printing;
  YOff = t.YOff;
  YOffChange = t.YOffChange;
  NoPartialLine = t.NoPartialLine;
  SelB = t.SelB;
  SelE = t.SelE;
  PreFontName = t.PreFontName;
  LinkVisitedColor = t.LinkVisitedColor;
  LinkActiveColor = t.LinkActiveColor;
  HotSpotColor = t.HotSpotColor;
  PrintMonoBlack = t.PrintMonoBlack;
  BackGround = t.BackGround;
  ProgressStart = t.ProgressStart;
}

TSectionList::~TSectionList() { Clear(); }

void TSectionList::Clear() {
  SelB = SelE = 0;
  PositionList.clear();
  if (!IsCopy && Styles) Styles->Clear();
  Items.clear();
  IDNameList.Clear();
  SectionCount = 0;
}

void TSectionList::SetFonts(const std::u16string& name, const std::u16string& preName, int aSize, Color aColor,
                            Color aHotSpot, Color aVisitedColor, Color aActiveColor, Color aBackground,
                            bool lnksActive, bool linkUnderLine, uint8_t aCharSet, int marginHeight,
                            int marginWidth) {
  Styles->Initialize(name, preName, aSize, aColor, aHotSpot, aVisitedColor, aActiveColor, linkUnderLine, aCharSet,
                     marginHeight, marginWidth);
  PreFontName = preName;
  HotSpotColor = aHotSpot;
  LinkVisitedColor = aVisitedColor;
  LinkActiveColor = aActiveColor;
  LinksActive = lnksActive;
  SetBackground(aBackground);
}

void TSectionList::SetBackground(Color aBackground) {
  BackGround = aBackground;
  if (TheOwner && !IsCopy) TheOwner->BackgroundChanged();
}

int TSectionList::DoLogic(gdi::Canvas& canvas, int y, int width, int aHeight, int blHt, int& scrollWidth,
                          int& curs) {
  ++CycleNumber;
  TableNestLevel = 0;
  InLogic2 = false;
  gdi::SetTextJustification(canvas.Handle(), 0, 0);
  const int h = TCell::DoLogic(canvas, y, width, aHeight, blHt, scrollWidth, curs);
  if (!IsCopy && PositionList.empty()) TCellBasic::AddSectionsToList();
  return h;
}

int TSectionList::Draw(gdi::Canvas& canvas, const gdi::Rect& aRect, int clipWidth, int x, int y, int xRef,
                       int yRef) {
  PageBottom = YOff + aRect.bottom;
  PageShortened = false;
  FirstPageItem = true;
  TableNestLevel = 0;
  SkipDraw = false;
  const int result = TCell::Draw(canvas, aRect, clipWidth, x, y, xRef, yRef);
  YOffChange = false;
  return result;
}

void TSectionList::SetYOffset(int y) {
  YOff = y;
  YOffChange = true;
}

void TSectionList::ReportLayoutError(const std::u16string& message) {
  if (TheOwner) TheOwner->ReportLayoutError(message);
}

namespace {

// The sink is the list's only while one selection operation runs, also
// when a section throws.
struct SinkInUse {
  TSectionList& list;
  SinkInUse(TSectionList& l, SelTextCount& sink) : list(l) { list.CB = &sink; }
  ~SinkInUse() { list.CB = nullptr; }
};

}  // namespace

int TSectionList::GetSelLength() {
  if (SelB >= SelE) return 0;
  SelTextCount counter;
  {
    SinkInUse use(*this, counter);
    TCellBasic::CopyToClipboard();
  }
  return counter.Terminate();
}

int TSectionList::GetSelTextBuf(std::u16string& buffer, int bufSize) {
  buffer.clear();
  if (SelB >= SelE) return bufSize > 0 ? 1 : 0;
  if (bufSize <= 0) return 0;
  SelTextBuf sink(bufSize);
  {
    SinkInUse use(*this, sink);
    TCellBasic::CopyToClipboard();
  }
  buffer = std::move(sink.Buffer);
  return sink.Terminate();
}

int TSectionList::FindDocPos(int sourcePos, bool prev) {
  const int r = TCellBasic::FindDocPos(sourcePos, prev);
  return r < 0 ? Len : r;
}

bool TSectionList::CursorToXY(gdi::Canvas& canvas, int cursor, int& x, int& y) {
  const bool r = TCellBasic::CursorToXY(canvas, std::min(cursor, Len - 1), x, y);
  if (cursor >= Len) x += 15;
  return r;
}

void TSectionList::Note(const std::u16string& line) {
  if (TheOwner) TheOwner->Note(line);
}

void TSectionList::Progress(int percent) {
  if (TheOwner && !IsCopy) TheOwner->htProgress(percent);
}

}  // namespace html
