#include "richtext/model/list_styles.h"

#include <cstring>
#include <mutex>
#include <random>

#include "platform/rtl/codepage.h"
#include "richtext/model/engine_error.h"

namespace richtext {

TRVMarkerFont::TRVMarkerFont() {
  Font.SetName(u"Arial");
  Font.SetSize(8);
  Font.SetColor(static_cast<graphics::Color>(clWindowText));
  Font.SetCharset(graphics::DEFAULT_CHARSET);
}

bool TRVMarkerFont::IsDefault() const {
  return Font.Size() == 8 && static_cast<TColor>(Font.GetColor()) == clWindowText &&
         Font.Charset() == graphics::DEFAULT_CHARSET && Font.Style().Empty() && rtl::SameText(Font.Name(), u"Arial");
}

bool TRVMarkerFont::IsEqual(const TRVMarkerFont& v) const {
  return Font.Height() == v.Font.Height() && Font.Style() == v.Font.Style() && Font.GetColor() == v.Font.GetColor() &&
         Font.Charset() == v.Font.Charset() && rtl::SameText(Font.Name(), v.Font.Name());
}

void TRVListLevel::Assign(const TRVListLevel& s) {
  if (&s == this) return;
  ListType = s.ListType;
  StartFrom = s.StartFrom;
  ImageList = s.ImageList;
  ImageIndex = s.ImageIndex;
  FormatString = s.FormatString;
  FormatStringW = s.FormatStringW;
  LeftIndent = s.LeftIndent;
  FirstIndent = s.FirstIndent;
  MarkerIndent = s.MarkerIndent;
  MarkerAlignment = s.MarkerAlignment;
  SetPicture(s.picture_.get());
  SetFont(s.font_.get());
  Options = s.Options;
}

TRVMarkerFont& TRVListLevel::Font() {
  if (!font_) font_ = std::make_unique<TRVMarkerFont>();
  return *font_;
}

void TRVListLevel::SetFont(const TRVMarkerFont* Value) {
  if (Value == font_.get()) return;
  if (!Value) font_.reset();
  else Font() = *Value;
}

void TRVListLevel::SetPicture(const graphics::Bitmap* Value) {
  if (Value == picture_.get()) return;
  if (!Value || Value->Empty()) {
    picture_.reset();
  } else {
    picture_ = std::make_unique<graphics::Bitmap>(*Value);
    picture_->SetTransparent(true);  // markers show the paragraph behind them
  }
}

std::u16string TRVListLevel::GetDisplayName() const {
  static const char* names[] = {"bullet",   "pic",      "image-list", "1,2,3",              "a,b,c",
                                "A,B,C",    "i,ii,iii", "I,II,III",   "image-list counter", "unicode bullet"};
  const std::string s = std::string(names[ListType]) + " " + std::to_string(LeftIndent) + "/" +
                        std::to_string(MarkerIndent) + "/" + std::to_string(FirstIndent);
  return std::u16string(s.begin(), s.end());
}

void TRVListLevel::ConvertToDifferentUnits(TRVStyleUnits NewUnits, const TRVStyle& s) {
  LeftIndent = s.GetAsDifferentUnits(LeftIndent, NewUnits);
  FirstIndent = s.GetAsDifferentUnits(FirstIndent, NewUnits);
  MarkerIndent = s.GetAsDifferentUnits(MarkerIndent, NewUnits);
}

namespace {

bool PicturesEqual(const graphics::Bitmap* a, const graphics::Bitmap* b) {
  const bool ha = a && !a->Empty(), hb = b && !b->Empty();
  if (!ha || !hb) return ha == hb;
  if (a->Width() != b->Width() || a->Height() != b->Height() || a->PixelFormat() != b->PixelFormat()) return false;
  auto& ma = const_cast<graphics::Bitmap&>(*a);
  auto& mb = const_cast<graphics::Bitmap&>(*b);
  const size_t rowBytes = (size_t(a->Width()) * size_t(a->BitsPerPixel()) + 7) / 8;
  for (int y = 0; y < a->Height(); ++y)
    if (std::memcmp(ma.ScanLine(y), mb.ScanLine(y), rowBytes) != 0) return false;
  return true;
}

// A missing font stands for the default one.
bool FontsEqual(const TRVListLevel& a, const TRVListLevel& b) {
  const TRVMarkerFont* fa = a.FontIfAny();
  const TRVMarkerFont* fb = b.FontIfAny();
  const bool da = !fa || fa->IsDefault(), db = !fb || fb->IsDefault();
  if (da && db) return true;
  return fa && fb && fa->IsEqual(*fb);
}

}  // namespace

bool ListLevelsEqual(const TRVListLevel& A, const TRVListLevel& B) {
  if (A.ListType != B.ListType) return false;
  if (A.HasNumbering() && A.StartFrom != B.StartFrom) return false;
  if (A.ImageList != B.ImageList || A.ImageIndex != B.ImageIndex || A.FormatString != B.FormatString ||
      A.FormatStringW != B.FormatStringW || A.LeftIndent != B.LeftIndent || A.FirstIndent != B.FirstIndent ||
      A.MarkerIndent != B.MarkerIndent || A.MarkerAlignment != B.MarkerAlignment)
    return false;
  if (!FontsEqual(A, B)) return false;
  return A.Options == B.Options && PicturesEqual(A.Picture(), B.Picture());
}

int ListLevelSimilarity(const TRVListLevel& A, const TRVListLevel& B) {
  int r = A.ListType == B.ListType ? 5000 : 0;
  const bool same[] = {A.StartFrom == B.StartFrom,         A.ImageList == B.ImageList,
                       A.ImageIndex == B.ImageIndex,       A.FormatString == B.FormatString,
                       A.FormatStringW == B.FormatStringW, A.LeftIndent == B.LeftIndent,
                       A.FirstIndent == B.FirstIndent,     A.MarkerIndent == B.MarkerIndent,
                       A.MarkerAlignment == B.MarkerAlignment, A.Options == B.Options,
                       FontsEqual(A, B),                   PicturesEqual(A.Picture(), B.Picture())};
  for (bool s : same) r += s ? 100 : 0;
  return r;
}

TRVListLevel& TRVListLevelCollection::Insert(int Index) {
  Index = std::clamp(Index, 0, Count());
  return *levels_.emplace(levels_.begin() + Index);
}

bool TRVListLevelCollection::IsSimpleEqual(const TRVListLevelCollection& v) const {
  if (Count() != v.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (!ListLevelsEqual(levels_[size_t(i)], v.levels_[size_t(i)])) return false;
  return true;
}

void TRVListLevelCollection::ConvertToDifferentUnits(TRVStyleUnits NewUnits, const TRVStyle& s) {
  for (TRVListLevel& l : levels_) l.ConvertToDifferentUnits(NewUnits, s);
}

int TRVListInfo::ListID() {
  if (listId_ == 0) {
    static std::mutex m;
    static std::mt19937 gen{std::random_device{}()};
    std::lock_guard lock(m);
    std::uniform_int_distribution<int> d(1, 2147483646);
    listId_ = d(gen);
  }
  return listId_;
}

void TRVListInfo::Assign(const TRVListInfo& s) {
  if (&s == this) return;
  Levels = s.Levels;
  OneLevelPreview = s.OneLevelPreview;
  if (Collection && Collection->AllowAssignListID) listId_ = s.listId_;
  StyleName = s.StyleName;
  BaseStyleNo = s.BaseStyleNo;
  Standard = s.Standard;
}

bool TRVListInfo::IsSimpleEqual(TRVListInfo& v, bool, bool IgnoreID) {
  if (OneLevelPreview != v.OneLevelPreview || Levels.Count() != v.Levels.Count()) return false;
  if (!IgnoreID && ListID() != v.ListID()) return false;
  if (!Levels.IsSimpleEqual(v.Levels)) return false;
  return !CompareStyleNames || StyleName == v.StyleName;
}

int TRVListInfo::SimilarityValue(TRVListInfo& v) {
  int r = (ListID() == v.ListID() ? 50 : 0) + (OneLevelPreview == v.OneLevelPreview ? 100 : 0);
  const int common = std::min(Levels.Count(), v.Levels.Count());
  for (int i = 0; i < common; ++i) r += ListLevelSimilarity(Levels[i], v.Levels[i]);
  r -= 100 * (std::max(Levels.Count(), v.Levels.Count()) - common);
  return r;
}

bool TRVListInfo::HasNumbering() const {
  for (int i = 0; i < Levels.Count(); ++i)
    if (Levels[i].HasNumbering()) return true;
  return false;
}

bool TRVListInfo::AllNumbered() const {
  for (int i = 0; i < Levels.Count(); ++i)
    if (!Levels[i].HasNumbering()) return false;
  return true;
}

bool TRVListInfo::HasVariableWidth() const {
  for (int i = 0; i < Levels.Count(); ++i)
    if (Levels[i].HasVariableWidth()) return true;
  return false;
}

void TRVListInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits) {
  if (Owner) Levels.ConvertToDifferentUnits(NewUnits, *Owner);
}

TRVListInfo& TRVListInfos::Add() { return Insert(Count()); }

TRVListInfo& TRVListInfos::Insert(int Index) {
  Index = std::clamp(Index, 0, Count());
  auto it = items_.insert(items_.begin() + Index, std::make_unique<TRVListInfo>());
  (*it)->Owner = owner_;
  (*it)->Collection = this;
  return **it;
}

void TRVListInfos::Assign(const TRVListInfos& Source) {
  if (&Source == this) return;
  items_.clear();
  for (const auto& s : Source.items_) Add().Assign(*s);
}

int TRVListInfos::FindSuchStyle(TRVListInfo& Style, bool AddIfNotFound) {
  for (int i = 0; i < Count(); ++i)
    if (items_[size_t(i)]->IsSimpleEqual(Style, false, true)) return i;
  if (!AddIfNotFound) return -1;
  TRVListInfo& added = Add();
  added.Assign(Style);
  if (ResetStandardOnMerge) added.Standard = false;
  return Count() - 1;
}

int TRVListInfos::FindStyleWithLevels(const TRVListLevelCollection& Levels, const std::u16string& StyleNameForAdding,
                                      bool AddIfNotFound) {
  for (int i = 0; i < Count(); ++i)
    if (items_[size_t(i)]->Levels.IsSimpleEqual(Levels)) return i;
  if (!AddIfNotFound) return -1;
  TRVListInfo& added = Add();
  if (ResetStandardOnMerge) added.Standard = false;
  added.StyleName = StyleNameForAdding;
  added.OneLevelPreview = true;
  added.Levels = Levels;
  return Count() - 1;
}

void TRVListInfos::RemoveImageListReferences(const graphics::ImageList* Component) {
  for (auto& l : items_)
    for (int i = 0; i < l->Levels.Count(); ++i)
      if (l->Levels[i].ImageList == Component) l->Levels[i].ImageList = nullptr;
}

namespace {
[[noreturn]] void NotValidHere() { throw EDuvoZareError(u"This property is not valid here"); }
}  // namespace

void TRVSTFontInfo::SetBaseStyleNo(int) { NotValidHere(); }
void TRVSTFontInfo::SetStyleName(const std::u16string&) { NotValidHere(); }
void TRVSTFontInfo::SetStandard(bool) { NotValidHere(); }
void TRVSTFontInfo::SetStyleTemplateId(int) { NotValidHere(); }
void TRVSTParaInfo::SetBaseStyleNo(int) { NotValidHere(); }
void TRVSTParaInfo::SetStyleName(const std::u16string&) { NotValidHere(); }
void TRVSTParaInfo::SetStandard(bool) { NotValidHere(); }
void TRVSTParaInfo::SetStyleTemplateId(int) { NotValidHere(); }
void TRVSTListInfo::SetBaseStyleNo(int) { NotValidHere(); }
void TRVSTListInfo::SetStyleName(const std::u16string&) { NotValidHere(); }
void TRVSTListInfo::SetStandard(bool) { NotValidHere(); }

}  // namespace richtext
