#include "richtext/format/document_control.h"

#include <algorithm>
#include <climits>

#include "platform/graphics/color.h"
#include "platform/rtl/exceptions.h"

namespace richtext {

const std::u16string kDefaultDelimiters = u" .;,:(){}\"/\\<>!?[]\u2018\u2019\u201C\u201D-+*=\u00A0\u201E\u00AB\u00BB\u2026";

namespace {

// The vertical range a scroll bar takes, in small steps.
constexpr int kMaxScrollSteps = 32000;

// Holds rvstSkipFormatting over a change and puts the earlier state back.
class SkipFormatting {
 public:
  explicit SkipFormatting(TCustomRVData& d) : d_(d), had_(d.State & StateBit(rvstSkipFormatting)) {
    d_.State |= StateBit(rvstSkipFormatting);
  }
  ~SkipFormatting() {
    if (!had_) d_.State &= ~StateBit(rvstSkipFormatting);
  }

 private:
  TCustomRVData& d_;
  bool had_;
};

}  // namespace

// ---------------------------------------------------------------- subscribers

int TRVEventHandlerList::Find(const void* Component) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].first == Component) return static_cast<int>(i);
  return -1;
}

void TRVEventHandlerList::RegisterHandler(const void* Component, Event E) {
  const int i = Find(Component);
  if (i >= 0) items_[size_t(i)].second = std::move(E);
  else items_.emplace_back(Component, std::move(E));
}

void TRVEventHandlerList::UnregisterHandler(const void* Component) {
  const int i = Find(Component);
  if (i >= 0) items_.erase(items_.begin() + i);
}

void TRVEventHandlerList::Execute(TCustomDuvoZare* Sender) const {
  // A copy: a subscriber may leave while the list runs.
  const auto items = items_;
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->second) it->second(Sender);
}

// ---------------------------------------------------------------- document data

TDuvoZareRVData::TDuvoZareRVData(TCustomDuvoZare* Control) : FDuvoZare(Control) {}

TDuvoZareRVData::~TDuvoZareRVData() = default;

std::vector<std::pair<std::u16string, TCustomRVData*>>& TDuvoZareRVData::ExtraDocuments() {
  if (!extraDocuments_) extraDocuments_ = std::make_unique<std::vector<std::pair<std::u16string, TCustomRVData*>>>();
  return *extraDocuments_;
}

TRVStyle* TDuvoZareRVData::GetRVStyle() { return FDuvoZare->Style(); }
TRVOptions TDuvoZareRVData::GetOptions() { return FDuvoZare->Options; }
void TDuvoZareRVData::SetOptions(TRVOptions Value) { FDuvoZare->Options = Value; }
TRVFlags TDuvoZareRVData::GetFlags() { return FDuvoZare->Flags; }
void TDuvoZareRVData::SetFlags(TRVFlags Value) { FDuvoZare->Flags = Value; }
TRVBiDiMode TDuvoZareRVData::GetBiDiMode() { return FDuvoZare->BiDiMode(); }
bool TDuvoZareRVData::UseStyleTemplates() { return FDuvoZare->UseStyleTemplates; }
TRVStyleTemplateInsertMode TDuvoZareRVData::StyleTemplateInsertMode() { return FDuvoZare->StyleTemplateInsertMode; }
bool TDuvoZareRVData::GetWordWrap() { return FDuvoZare->WordWrap; }
int TDuvoZareRVData::GetMaxLength() { return FDuvoZare->MaxLength; }
TColor TDuvoZareRVData::GetColor() { return FDuvoZare->DocumentColor(); }
TRVRTFReaderProperties* TDuvoZareRVData::GetRTFReadProperties() { return &FDuvoZare->RTFReadProperties(); }

TRVDocParameters* TDuvoZareRVData::GetDocParameters(bool AllowCreate) {
  if (!AllowCreate && !FDuvoZare->DocParametersAssigned()) return nullptr;
  return &FDuvoZare->DocParameters();
}

void TDuvoZareRVData::ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, std::string& Text,
                                 TCustomRVData* RVData) {
  if ((GetFlags() & FlagBit(rvflRoot)) && FDuvoZare->OnItemAction)
    FDuvoZare->OnItemAction(FDuvoZare, Action, Item, Text, RVData);
}

bool TDuvoZareRVData::IsAssignedOnProgress() { return static_cast<bool>(FDuvoZare->OnProgress); }

void TDuvoZareRVData::DoProgress(TRVLongOperation Operation, TRVProgressStage Stage, int PercentDone) {
  if (FDuvoZare->OnProgress) FDuvoZare->OnProgress(FDuvoZare, Operation, Stage, PercentDone);
}

void TDuvoZareRVData::AfterAddStyle(TCustomRVInfo& StyleInfo) {
  if (!(GetFlags() & FlagBit(rvflRoot))) return TRVControlData::AfterAddStyle(StyleInfo);
  if (FDuvoZare->OnAddStyle) FDuvoZare->OnAddStyle(FDuvoZare, StyleInfo);
}

void TDuvoZareRVData::ReadHyperlink(const std::u16string& Target, const std::u16string& Extras, int DocFormat,
                                    int& StyleNo, std::u16string& ItemTag, std::string& ItemName) {
  if (!FDuvoZare->OnReadHyperlink)
    return TRVControlData::ReadHyperlink(Target, Extras, DocFormat, StyleNo, ItemTag, ItemName);
  // Pictures and bullets inside a link become clickable, whatever the handler decides.
  if (StyleNo == rvsnBullet) StyleNo = rvsnHotspot;
  else if (StyleNo == rvsnPicture) StyleNo = rvsnHotPicture;
  FDuvoZare->OnReadHyperlink(FDuvoZare, Target, Extras, DocFormat, StyleNo, ItemTag, ItemName);
}

void TDuvoZareRVData::Clear() {
  TRVControlData::Clear();
  if (GetFlags() & FlagBit(rvflRoot)) FDuvoZare->DoOnClear();
}

int TDuvoZareRVData::GetAreaWidth() { return FDuvoZare->AreaWidth(); }
int TDuvoZareRVData::GetAreaHeight() { return FDuvoZare->AreaHeight(); }
int TDuvoZareRVData::GetLeftMargin() { return FDuvoZare->LeftMargin; }
int TDuvoZareRVData::GetRightMargin() { return FDuvoZare->RightMargin; }
int TDuvoZareRVData::GetTopMargin() { return FDuvoZare->TopMargin; }
int TDuvoZareRVData::GetBottomMargin() { return FDuvoZare->BottomMargin; }
int TDuvoZareRVData::GetMinTextWidth() { return FDuvoZare->MinTextWidth; }
int TDuvoZareRVData::GetMaxTextWidth() { return FDuvoZare->MaxTextWidth; }
int TDuvoZareRVData::GetWidth() { return FDuvoZare->ClientWidth(); }
int TDuvoZareRVData::GetHeight() { return FDuvoZare->ClientHeight(); }
int TDuvoZareRVData::GetFullDocumentHeight() { return FDuvoZare->AreaHeight() * FDuvoZare->VSmallStep(); }

void TDuvoZareRVData::SetDocumentAreaSize(int Width, int Height, bool UpdateH, bool) {
  const int step = std::max(1, FDuvoZare->VSmallStep());
  FDuvoZare->UpdateScrollBars(Width, static_cast<int>((int64_t{Height} + step - 1) / step), UpdateH, true);
}

void TDuvoZareRVData::AdjustVScrollUnits() {
  const int step = FDuvoZare->VSmallStep();
  if (FDuvoZare->VScrollVisible() && step > 0 && DocumentHeight / step > kMaxScrollSteps) {
    int n = DocumentHeight / kMaxScrollSteps;
    if (DocumentHeight / n > kMaxScrollSteps) ++n;
    FDuvoZare->SetVSmallStep(n);
  } else if (step > 10 && DocumentHeight / 10 <= kMaxScrollSteps) {
    FDuvoZare->SetVSmallStep(10);
  }
}

int TDuvoZareRVData::GetHOffs() { return FDuvoZare->HPos(); }

int TDuvoZareRVData::GetVOffs() {
  const int64_t v = int64_t{FDuvoZare->VPos()} * FDuvoZare->VSmallStep() - GetRVDataExtraVOffs();
  return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

int TDuvoZareRVData::GetRVDataExtraVOffs() {
  const int free = FDuvoZare->ClientHeight() - DocumentHeight;
  switch (FDuvoZare->VAlign) {
    case tlCenter: return std::max(0, free / 2);
    case tlBottom: return std::max(0, free);
    case tlTop:
    default: return 0;
  }
}

int TDuvoZareRVData::GetVSmallStep() { return FDuvoZare->VSmallStep(); }

void TDuvoZareRVData::ScrollTo(int Y, bool Redraw) {
  if (State & StateBit(rvstNoScroll)) return;
  if (Redraw) FDuvoZare->TRVScroller::ScrollTo(Y);
  else FDuvoZare->ScrollToNoRedraw(Y);
}

void TDuvoZareRVData::HScrollTo(int X) {
  if (!(State & StateBit(rvstNoScroll))) FDuvoZare->SetHScrollPos(X);
}

gdi::Canvas* TDuvoZareRVData::GetCanvas() { return &FDuvoZare->Canvas(); }
TRVBackground* TDuvoZareRVData::GetBackground() { return FDuvoZare->Background.get(); }

std::u16string TDuvoZareRVData::GetNoteText() { return FDuvoZare->NoteText; }

std::u16string TDuvoZareRVData::GetItemHint(int ItemNo, const std::u16string& UpperRVDataHint) {
  std::u16string hint;
  if (ItemNo >= 0) {
    GetItemExtraStrProperty(ItemNo, rvespHint, hint);
    if (FDuvoZare->OnItemHint) FDuvoZare->OnItemHint(FDuvoZare, this, ItemNo, hint);
  }
  return hint.empty() ? UpperRVDataHint : hint;
}

int TDuvoZareRVData::GetNormalCursor() { return FDuvoZare->Cursor; }

std::u16string TDuvoZareRVData::GetURL(int id) {
  std::u16string url;
  if (FDuvoZare->OnURLNeeded) FDuvoZare->OnURLNeeded(FDuvoZare, url, id);
  return url;
}

void TDuvoZareRVData::SetControlHint(const std::u16string& Hint) {
  if (!(GetFlags() & FlagBit(rvflRoot))) return;
  if (Hint == FDuvoZare->Hint && !Hint.empty()) return;
  FDuvoZare->Hint = Hint;
  FDuvoZare->Host().ShowHint(Hint);
}

void TDuvoZareRVData::DoJump(int id) {
  // Later, from the message loop: the handler may change or clear the document.
  TCustomDuvoZare* c = FDuvoZare;
  c->PostEvent([c, id] {
    if (c->OnJump) c->OnJump(c, id);
  });
}

void TDuvoZareRVData::DoRVMouseMove(int id) {
  if (FDuvoZare->OnRVMouseMove) FDuvoZare->OnRVMouseMove(FDuvoZare, id);
}

void TDuvoZareRVData::DoSelect() {
  if ((GetFlags() & FlagBit(rvflRoot)) && !FDuvoZare->IsDestroying() && FDuvoZare->WindowExists() &&
      FDuvoZare->OnSelect)
    FDuvoZare->OnSelect(FDuvoZare);
}

// ---------------------------------------------------------------- the control

TCustomDuvoZare::TCustomDuvoZare()
    : TCustomDuvoZare([](TCustomDuvoZare* c) { return std::make_unique<TDuvoZareRVData>(c); }) {}

TCustomDuvoZare::TCustomDuvoZare(const DataFactory& MakeData)
    : RVData(MakeData(this)), Background(std::make_unique<TRVBackground>()) {
  RVData->ViewHost = this;
  RVData->CPEventKind = CPEventKind;
  RVData->OnBeep = [this] { Host().Beep(); };
}

TCustomDuvoZare::~TCustomDuvoZare() {
  destroying_ = true;
  Background.reset();
  RVData->Clear();
  RVData.reset();
}

void TCustomDuvoZare::SetName(const std::u16string& Value) {
  RVData->State |= StateBit(rvstNameSet);
  Name = Value;
}

TColor TCustomDuvoZare::DocumentColor() const {
  if (Color != clNone) return Color;
  return style_ ? style_->Color : clWindow;
}

void TCustomDuvoZare::SetStyle(TRVStyle* Value) {
  style_ = Value;
  if (Options & rvoFormatInvalidate) Invalidate();
}

void TCustomDuvoZare::SetBiDiMode(TRVBiDiMode Value) {
  if (Value == bidiMode_) return;
  bidiMode_ = Value;
  Deselect();
  if (!(RVData->State & StateBit(rvstSkipFormatting))) Format();
}

void TCustomDuvoZare::SetBiDiModeHeld(TRVBiDiMode Value) {
  SkipFormatting hold(*RVData);
  SetBiDiMode(Value);
}

void TCustomDuvoZare::SetBackgroundStyle(TBackgroundStyle Value) {
  Background->Style = Value;
  if (Options & rvoFormatInvalidate) Invalidate();
}

void TCustomDuvoZare::SetVSmallStep(int Value) {
  if (Value <= 0) return;
  if (VScrollVisible() && RVData->DocumentHeight / Value > kMaxScrollSteps) return;
  StoreVSmallStep(Value);
}

TRVRTFReaderProperties& TCustomDuvoZare::RTFReadProperties() {
  if (!rtfReadProperties_) rtfReadProperties_ = std::make_unique<TRVRTFReaderProperties>();
  return *rtfReadProperties_;
}

void TCustomDuvoZare::SetRTFReadProperties(const TRVRTFReaderProperties* Value) {
  if (!Value) rtfReadProperties_.reset();
  else if (Value != rtfReadProperties_.get()) RTFReadProperties().Assign(*Value);
}

TRVDocParameters& TCustomDuvoZare::DocParameters() {
  if (!docParameters_) docParameters_ = std::make_unique<TRVDocParameters>();
  return *docParameters_;
}

void TCustomDuvoZare::SetDocParameters(const TRVDocParameters* Value) {
  if (!Value) docParameters_.reset();
  else if (Value != docParameters_.get()) DocParameters().Assign(*Value);
}

// ---------------------------------------------------------------- loading

bool TCustomDuvoZare::LoadRTF(const std::string& FileName) {
  RTFReadProperties();
  try {
    return RVData->LoadRTF(FileName) == rtf_ec_OK;
  } catch (const rtl::Exception&) {
    return false;  // what was read before stays
  }
}

bool TCustomDuvoZare::LoadRTFFromStream(rtl::Stream& Stream) {
  RTFReadProperties();
  try {
    return RVData->LoadRTFFromStream(Stream) == rtf_ec_OK;
  } catch (const rtl::Exception&) {
    return false;
  }
}

bool TCustomDuvoZare::LoadFromStream(rtl::Stream& Stream, TRVYesNoAuto IsTextUnicode) {
  bool unicode = false;
  TRVLoadFormat format = rvlfText;
  return LoadFromStreamEx(Stream, IsTextUnicode,
                          LoadFormatBit(rvlfText) | LoadFormatBit(rvlfRTF) | LoadFormatBit(rvlfRVF), true, unicode,
                          format);
}

bool TCustomDuvoZare::LoadUnicodeRTF(rtl::Stream& Stream, bool& Unicode) {
  const std::string bytes = Stream.ReadAll();
  std::string narrow;
  narrow.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned unit = uint8_t(bytes[i]) | unsigned(uint8_t(bytes[i + 1])) << 8;
    if (unit > 127) return false;
    narrow.push_back(static_cast<char>(unit));
  }
  rtl::MemoryStream ansi(narrow);
  if (!LoadRTFFromStream(ansi)) return false;
  Unicode = true;
  return true;
}

bool TCustomDuvoZare::LoadFromStreamEx(rtl::Stream& Stream, TRVYesNoAuto IsTextUnicode,
                                       TRVLoadFormats AllowedFormats, bool AllowLoadText, bool& Unicode,
                                       TRVLoadFormat& LoadedFormat) {
  (void)IsTextUnicode;
  (void)AllowLoadText;
  Clear();
  const int64_t start = Stream.Position();
  bool ansiRTF = false, unicodeRTF = false;
  if (AllowedFormats & LoadFormatBit(rvlfRTF)) {
    const int64_t size = Stream.Size();
    char head[10] = {};
    Stream.SetPosition(0);
    ansiRTF = size > 5 && Stream.Read(head, 5) == 5 && std::string(head, 5) == "{\\rtf";
    Stream.SetPosition(0);
    if (!ansiRTF && size >= 11 && size % 2 == 0 && Stream.Read(head, 10) == 10) {
      unicodeRTF = true;
      for (int i = 0; i < 5; ++i) unicodeRTF = unicodeRTF && head[2 * i] == "{\\rtf"[i] && head[2 * i + 1] == 0;
    }
    Stream.SetPosition(0);
  }
  Unicode = false;
  if (!ansiRTF && !unicodeRTF && (AllowedFormats & LoadFormatBit(rvlfRVF)) && LoadRVFFromStream(Stream)) {
    LoadedFormat = rvlfRVF;
    return true;
  }
  if (ansiRTF || unicodeRTF) {
    Stream.SetPosition(start);
    Clear();
    const bool ok = ansiRTF ? LoadRTFFromStream(Stream) : LoadUnicodeRTF(Stream, Unicode);
    if (ok) {
      LoadedFormat = rvlfRTF;
      return true;
    }
  }
  Clear();
  if (!(AllowedFormats & LoadFormatBit(rvlfText))) return false;
  LoadedFormat = rvlfText;
  Stream.SetPosition(start);
  const std::string bytes = Stream.ReadAll();
  if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return b == 0; })) return true;
  // Plain text is appended by the text loader, which this program does not
  // build yet: nothing was loaded, so the answer is no.
  return false;
}

// ---------------------------------------------------------------- formatting

void TCustomDuvoZare::RunFormat(bool OnlyResized, bool ForceFormat, bool OnlyTail, bool NoCaching,
                                bool Reformatting, bool CallOnFormat) {
  if (VSmallStep() == 0) return;
  RVData->Format_(OnlyResized, ForceFormat, false, 0, GetFormatCanvas(&Canvas()), OnlyTail, NoCaching, Reformatting,
                  CallOnFormat, false);
}

void TCustomDuvoZare::Format() {
  if (destroying_) return;
  RunFormat(false, true, false, true, false, true);
  if (Options & rvoFormatInvalidate) Invalidate();
}

void TCustomDuvoZare::Reformat() {
  if (RVData->State & StateBit(rvstEditorUnformatted)) return Format();
  RunFormat(true, true, false, true, true, true);
  if (Options & rvoFormatInvalidate) Invalidate();
}

void TCustomDuvoZare::FormatTail() {
  RunFormat(false, true, true, true, false, true);
  if (Options & rvoFormatInvalidate) Invalidate();
}

void TCustomDuvoZare::FormatAll() {
  if (auto* extra = RVData->GetExtraDocuments())
    for (auto& [name, doc] : *extra)
      if (auto* d = dynamic_cast<TDuvoZareRVData*>(doc)) d->FDuvoZare->Format();
  Format();
}

void TCustomDuvoZare::ReformatAll() {
  if (auto* extra = RVData->GetExtraDocuments())
    for (auto& [name, doc] : *extra)
      if (auto* d = dynamic_cast<TDuvoZareRVData*>(doc)) d->FDuvoZare->Reformat();
  Reformat();
}

void TCustomDuvoZare::ClearAll() {
  if (auto* extra = RVData->GetExtraDocuments())
    for (auto& [name, doc] : *extra)
      if (doc) doc->Clear();
  Clear();
}

void TCustomDuvoZare::Resized() {
  if (!(Flags & FlagBit(rvflPrinting))) RunFormat(true, false, false, false, false, true);
  if ((Flags & FlagBit(rvflRoot)) && resizeHandlers_) resizeHandlers_->Execute(this);
}

void TCustomDuvoZare::ClientSizeChanged() {
  if (ItemCount() > 0) {
    if (!(Flags & FlagBit(rvflPrinting))) RunFormat(true, false, false, false, false, true);
  } else {
    TRVScroller::ClientSizeChanged();
  }
}

void TCustomDuvoZare::ResetScroll() {
  if (ItemCount() == 0) TRVScroller::ResetScroll();
}

void TCustomDuvoZare::AfterVScroll() {
  RVData->AfterVScroll();
  if (OnVScrolled) OnVScrolled(this);
  if (vScrollHandlers_) vScrollHandlers_->Execute(this);
}

void TCustomDuvoZare::AfterHScroll() {
  if (OnHScrolled) OnHScrolled(this);
  if (hScrollHandlers_) hScrollHandlers_->Execute(this);
}

// ---------------------------------------------------------------- layout and properties

std::unique_ptr<TRVLayoutInfo> TCustomDuvoZare::CreateLayoutInfo() const {
  auto l = std::make_unique<TRVLayoutInfo>();
  l->LeftMargin = LeftMargin;
  l->RightMargin = RightMargin;
  l->TopMargin = TopMargin;
  l->BottomMargin = BottomMargin;
  l->MinTextWidth = MinTextWidth;
  l->MaxTextWidth = MaxTextWidth;
  l->BiDiMode = bidiMode_;
  return l;
}

void TCustomDuvoZare::ApplyLayoutInfo(const TRVLayoutInfo& Layout) {
  LeftMargin = Layout.LeftMargin;
  RightMargin = Layout.RightMargin;
  TopMargin = Layout.TopMargin;
  BottomMargin = Layout.BottomMargin;
  MinTextWidth = Layout.MinTextWidth;
  MaxTextWidth = Layout.MaxTextWidth;
  RVData->State |= StateBit(rvstSkipFormatting);
  struct Release {
    TCustomRVData& d;
    ~Release() { d.State &= ~StateBit(rvstSkipFormatting); }
  } release{*RVData};
  SetBiDiMode(Layout.BiDiMode);
}

int TCustomDuvoZare::GetIntProperty(TRVIntProperty Prop) {
  const TRVDocParameters* dp = docParameters_.get();
  switch (Prop) {
    case rvipLeftMargin: return LeftMargin;
    case rvipRightMargin: return RightMargin;
    case rvipTopMargin: return TopMargin;
    case rvipBottomMargin: return BottomMargin;
    case rvipMaxTextWidth: return MaxTextWidth;
    case rvipMinTextWidth: return MinTextWidth;
    case rvipBackgroundStyle: return BackgroundStyle();
    case rvipColor: return static_cast<int>(Color);
    case rvipBiDiMode: return bidiMode_;
    case rvipDPUnits: return dp ? dp->Units : 0;
    case rvipDPOrientation: return dp ? dp->Orientation : 0;
    case rvipDPTitlePage: return dp ? dp->TitlePage : 0;
    case rvipDPFacingPages: return dp ? dp->FacingPages : 0;
    case rvipDPMirrorMargins: return dp ? dp->MirrorMargins : 0;
  }
  return 0;
}

void TCustomDuvoZare::SetIntProperty(TRVIntProperty Prop, int Value) {
  switch (Prop) {
    case rvipLeftMargin: LeftMargin = Value; break;
    case rvipRightMargin: RightMargin = Value; break;
    case rvipTopMargin: TopMargin = Value; break;
    case rvipBottomMargin: BottomMargin = Value; break;
    case rvipMaxTextWidth: MaxTextWidth = Value; break;
    case rvipMinTextWidth: MinTextWidth = Value; break;
    case rvipBackgroundStyle:
      if (Value >= bsNoBitmap && Value <= bsBottomRight) SetBackgroundStyle(static_cast<TBackgroundStyle>(Value));
      break;
    case rvipColor: Color = static_cast<TColor>(Value); break;
    case rvipBiDiMode:
      if (Value >= rvbdUnspecified && Value <= rvbdRightToLeft) SetBiDiModeHeld(static_cast<TRVBiDiMode>(Value));
      break;
    case rvipDPUnits:
      if (Value >= rvuInches && Value <= rvuPoints) DocParameters().Units = static_cast<TRVUnits>(Value);
      break;
    case rvipDPOrientation: DocParameters().Orientation = Value ? poLandscape : poPortrait; break;
    case rvipDPTitlePage: DocParameters().TitlePage = Value != 0; break;
    case rvipDPFacingPages: DocParameters().FacingPages = Value != 0; break;
    case rvipDPMirrorMargins: DocParameters().MirrorMargins = Value != 0; break;
  }
}

std::u16string TCustomDuvoZare::GetStrProperty(TRVStrProperty Prop) {
  if (!docParameters_) return {};
  switch (Prop) {
    case rvspDPTitle: return docParameters_->Title;
    case rvspDPAuthor: return docParameters_->Author;
    case rvspDPComments: return docParameters_->Comments;
  }
  return {};
}

void TCustomDuvoZare::SetStrProperty(TRVStrProperty Prop, const std::u16string& Value) {
  switch (Prop) {
    case rvspDPTitle: DocParameters().Title = Value; break;
    case rvspDPAuthor: DocParameters().Author = Value; break;
    case rvspDPComments: DocParameters().Comments = Value; break;
  }
}

long double TCustomDuvoZare::GetFloatProperty(TRVFloatProperty Prop) {
  // Without page settings: the defaults, and none are made.
  static constexpr long double kDefaults[] = {1.25L, 1.25L, 1, 1, 0.5L, 0.5L};
  if (!docParameters_) return kDefaults[Prop];
  switch (Prop) {
    case rvfpDPLeftMargin: return docParameters_->LeftMargin;
    case rvfpDPRightMargin: return docParameters_->RightMargin;
    case rvfpDPTopMargin: return docParameters_->TopMargin;
    case rvfpDPBottomMargin: return docParameters_->BottomMargin;
    case rvfpDPHeaderY: return docParameters_->HeaderY;
    case rvfpDPFooterY: return docParameters_->FooterY;
  }
  return 0;
}

void TCustomDuvoZare::SetFloatProperty(TRVFloatProperty Prop, long double Value) {
  TRVDocParameters& dp = DocParameters();
  switch (Prop) {
    case rvfpDPLeftMargin: dp.LeftMargin = Value; break;
    case rvfpDPRightMargin: dp.RightMargin = Value; break;
    case rvfpDPTopMargin: dp.TopMargin = Value; break;
    case rvfpDPBottomMargin: dp.BottomMargin = Value; break;
    case rvfpDPHeaderY: dp.HeaderY = Value; break;
    case rvfpDPFooterY: dp.FooterY = Value; break;
  }
}

gdi::Point TCustomDuvoZare::ClientToDocument(gdi::Point P) {
  int ox = 0, oy = 0;
  RVData->GetOrigin(ox, oy);
  return {P.x + RVData->GetHOffs() - ox, P.y + RVData->GetVOffs() - oy};
}

gdi::Point TCustomDuvoZare::DocumentToClient(gdi::Point P) {
  int ox = 0, oy = 0;
  RVData->GetOrigin(ox, oy);
  return {P.x + ox - RVData->GetHOffs(), P.y + oy - RVData->GetVOffs()};
}

// ---------------------------------------------------------------- subscribers

TCustomDuvoZare* TCustomDuvoZare::RootControl() {
  if (!RVData) return nullptr;
  auto* root = dynamic_cast<TDuvoZareRVData*>(RVData->GetAbsoluteRootData());
  return root ? root->FDuvoZare : this;
}

void TCustomDuvoZare::RegisterIn(std::unique_ptr<TRVEventHandlerList> TCustomDuvoZare::*List, const void* C,
                                 TRVEventHandlerList::Event E) {
  TCustomDuvoZare* root = RootControl();
  if (!root) return;
  auto& list = root->*List;
  if (!list) list = std::make_unique<TRVEventHandlerList>();
  list->RegisterHandler(C, std::move(E));
}

void TCustomDuvoZare::UnregisterFrom(std::unique_ptr<TRVEventHandlerList> TCustomDuvoZare::*List, const void* C) {
  TCustomDuvoZare* root = RootControl();
  if (!root) return;
  auto& list = root->*List;
  if (!list) return;
  list->UnregisterHandler(C);
  if (list->Count() == 0) list.reset();
}

void TCustomDuvoZare::RegisterStyleTemplatesChangeHandler(const void* C, TRVEventHandlerList::Event E) {
  RegisterIn(&TCustomDuvoZare::styleTemplatesChangeHandlers_, C, std::move(E));
}
void TCustomDuvoZare::RegisterHScrollHandler(const void* C, TRVEventHandlerList::Event E) {
  RegisterIn(&TCustomDuvoZare::hScrollHandlers_, C, std::move(E));
}
void TCustomDuvoZare::RegisterVScrollHandler(const void* C, TRVEventHandlerList::Event E) {
  RegisterIn(&TCustomDuvoZare::vScrollHandlers_, C, std::move(E));
}
void TCustomDuvoZare::RegisterSaveHandler(const void* C, TRVEventHandlerList::Event E) {
  RegisterIn(&TCustomDuvoZare::saveHandlers_, C, std::move(E));
}
void TCustomDuvoZare::RegisterClearHandler(const void* C, TRVEventHandlerList::Event E) {
  RegisterIn(&TCustomDuvoZare::clearHandlers_, C, std::move(E));
}
void TCustomDuvoZare::RegisterResizeHandler(const void* C, TRVEventHandlerList::Event E) {
  RegisterIn(&TCustomDuvoZare::resizeHandlers_, C, std::move(E));
}
void TCustomDuvoZare::UnregisterStyleTemplatesChangeHandler(const void* C) {
  UnregisterFrom(&TCustomDuvoZare::styleTemplatesChangeHandlers_, C);
}
void TCustomDuvoZare::UnregisterHScrollHandler(const void* C) {
  UnregisterFrom(&TCustomDuvoZare::hScrollHandlers_, C);
}
void TCustomDuvoZare::UnregisterVScrollHandler(const void* C) {
  UnregisterFrom(&TCustomDuvoZare::vScrollHandlers_, C);
}
void TCustomDuvoZare::UnRegisterSaveHandler(const void* C) { UnregisterFrom(&TCustomDuvoZare::saveHandlers_, C); }
void TCustomDuvoZare::UnRegisterClearHandler(const void* C) { UnregisterFrom(&TCustomDuvoZare::clearHandlers_, C); }
void TCustomDuvoZare::UnregisterResizeHandler(const void* C) {
  UnregisterFrom(&TCustomDuvoZare::resizeHandlers_, C);
}

void TCustomDuvoZare::StyleTemplatesChange() {
  TCustomDuvoZare* root = RootControl();
  if (!root) return;
  if (root->OnStyleTemplatesChange) root->OnStyleTemplatesChange(root);
  if (root->styleTemplatesChangeHandlers_) root->styleTemplatesChangeHandlers_->Execute(root);
}

void TCustomDuvoZare::DoBeforeSaving() {
  if ((Flags & FlagBit(rvflRoot)) && saveHandlers_) saveHandlers_->Execute(this);
}

void TCustomDuvoZare::DoOnClear() {
  if ((Flags & FlagBit(rvflRoot)) && clearHandlers_) clearHandlers_->Execute(this);
}

void TCustomDuvoZare::AssignEvents(const TCustomDuvoZare& Source) {
  OnJump = Source.OnJump;
  OnRVMouseMove = Source.OnRVMouseMove;
  OnSelect = Source.OnSelect;
  OnCopy = Source.OnCopy;
  OnItemAction = Source.OnItemAction;
  OnStyleTemplatesChange = Source.OnStyleTemplatesChange;
  OnItemHint = Source.OnItemHint;
  OnReadHyperlink = Source.OnReadHyperlink;
  OnURLNeeded = Source.OnURLNeeded;
  OnPaint = Source.OnPaint;
}

// ---------------------------------------------------------------- painting

void TCustomDuvoZare::Paint(gdi::Canvas& Canvas) {
  if (!style_) return PaintNoStyleMessage(Canvas);
  const bool hadXor = RVData->ClearXorDrawing();
  RVData->PaintBuffered(Canvas);
  if (OnPaint) OnPaint(this, Canvas, false);
  if (hadXor) RVData->XorDrawing();
}

void TCustomDuvoZare::PaintNoStyleMessage(gdi::Canvas& Canvas) {
  gdi::Rect client{0, 0, ClientWidth(), ClientHeight()};
  Canvas.Brush().SetStyle(graphics::bsSolid);
  Canvas.Brush().SetColor(graphics::ColorToRGB(DocumentColor()));
  Canvas.Pen().SetColor(graphics::ColorToRGB(Ctl3D ? clWindow : clWindowText));
  graphics::Font f;
  f.SetName(u"MS Sans Serif");
  f.SetSize(8);
  f.SetColor(graphics::ColorToRGB(clWindowText));
  Canvas.SetFont(f);
  Canvas.FillRect(client);
  const std::u16string text = u"Style is not defined\rCreate a TRVStyle object and assign it to " + Name + u".Style";
  gdi::Rect r = client;
  gdi::DrawTextW(Canvas.ObjectsHandle(), text, r, gdi::DT_WORDBREAK);
  if (!Ctl3D) {
    Canvas.Brush().SetColor(graphics::ColorToRGB(clWindowText));
    Canvas.FrameRect(client);
  }
}

// ---------------------------------------------------------------- the preview's control

namespace {

class PreviewControl : public TDuvoZare {
 public:
  PreviewControl() : sheet_(MakeSharedStyleSheet()) {
    BorderStyle = bsNone;
    DocParameters().FacingPages = true;
    DoInPaletteMode = rvpaCreateCopies;
    SetStyle(sheet_.get());
    RTFReadProperties().SetTextStyleMode(rvrsAddIfNeeded);
    RTFReadProperties().SetParaStyleMode(rvrsAddIfNeeded);
    RVFOptions = kPreviewRVFOptions;
    Name = u"DuvoZare1";
  }
  ~PreviewControl() override {
    // The document lets go of the sheet's styles before the sheet goes.
    Clear();
    SetStyle(nullptr);
  }

 private:
  std::unique_ptr<TRVStyle> sheet_;
};

}  // namespace

std::unique_ptr<TCustomDuvoZare> MakePreviewControl() { return std::make_unique<PreviewControl>(); }

}  // namespace richtext
