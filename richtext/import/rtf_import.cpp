// The import run and its text, paragraph, page-break, bookmark and
// hyperlink handlers. Style mapping is in rtf_import_styles.cpp.
#include "richtext/import/rtf_import.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/unicode.h"
#include "richtext/import/raw_unicode.h"
#include "richtext/import/shared_funcs.h"
#include "richtext/model/engine_error.h"
#include "richtext/model/rv_data.h"
#include "richtext/import/graphic_handler.h"
#include "platform/graphics/bitmap.h"
#include "richtext/model/rv_item.h"
#include "richtext/model/style_templates.h"
#include "richtext/model/rv_rect_items.h"
#include "richtext/tables/doc_parameters.h"
#include "richtext/tables/table.h"

namespace richtext {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Trim(std::u16string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] <= u' ') ++a;
  while (b > a && s[b - 1] <= u' ') --b;
  return std::u16string(s.substr(a, b - a));
}

// The instruction without blanks around it and without a leading backslash.
std::u16string HyperlinkInstruction(const std::u16string& code) {
  std::u16string s = Trim(code);
  if (!s.empty() && s[0] == u'\\') s.erase(0, 1);
  return s;
}

bool StartsWithHyperlink(const std::u16string& s) {
  static constexpr std::u16string_view kWord = u"HYPERLINK";
  if (s.size() < kWord.size()) return false;
  for (size_t i = 0; i < kWord.size(); ++i) {
    char16_t c = s[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (c != kWord[i]) return false;
  }
  return true;
}

// Reads the value of a \o or \l switch from `at` (after the switch letter
// and its blank); a backslash before a quote or a backslash is dropped.
std::u16string SwitchValue(const std::u16string& s, size_t& at) {
  while (at < s.size() && IsBlank(s[at])) ++at;
  std::u16string v;
  if (at < s.size() && s[at] == u'"') {
    for (++at; at < s.size(); ++at) {
      if (s[at] == u'\\' && at + 1 < s.size() && (s[at + 1] == u'"' || s[at + 1] == u'\\')) {
        v += s[++at];
        continue;
      }
      if (s[at] == u'"') {
        ++at;
        break;
      }
      v += s[at];
    }
    return v;
  }
  for (; at < s.size() && !IsBlank(s[at]); ++at) {
    if (s[at] == u'\\' && at + 1 < s.size() && (s[at + 1] == u'"' || s[at + 1] == u'\\')) ++at;
    v += s[at];
  }
  return v;
}

// The part of BasePath a target beginning with a separator is put after:
// scheme and host of a URL, else what comes before the first separator.
std::u16string BaseRoot(const std::u16string& base) {
  if (base.find(u"://") != std::u16string::npos) return ExtractURLRoot(base);
  const size_t sep = base.find_first_of(u"/\\");
  return sep == std::u16string::npos ? base : base.substr(0, sep);
}

class AbortImport : public EDuvoZareError {
 public:
  using EDuvoZareError::EDuvoZareError;
};

}  // namespace

// ------------------------------------------------------------- the comparer

bool TRVRTFStyleComparer::AreMatched(const TFontInfo&, const TRVRTFCharProperties&) {
  throw rtl::Exception(u"Abstract Error");
}
int TRVRTFStyleComparer::SimilarityValue(const TFontInfo&, const TRVRTFCharProperties&) {
  throw rtl::Exception(u"Abstract Error");
}
void TRVRTFStyleComparer::AssignFromRTF(TFontInfo&, const TRVRTFCharProperties&) {
  throw rtl::Exception(u"Abstract Error");
}

// ------------------------------------------------------ field instructions

std::u16string GetFieldCommandValueEx(const std::u16string& s, int& StartIndex, int& Len, bool IgnorePrefixes) {
  StartIndex = 0;
  Len = 0;
  const size_t n = s.size();
  for (size_t i = 1; i < n; ++i) {
    const char16_t c = s[i];
    if (!IgnorePrefixes && c == u'\\' && (i + 1 >= n || (s[i + 1] != u'\\' && s[i + 1] != u'"'))) return {};
    if (IsBlank(c) || c == u'\\' || !IsBlank(s[i - 1])) continue;
    size_t end = i + 1;
    if (c == u'"') {
      for (; end < n; ++end)
        if (IsBlank(s[end]) && s[end - 1] == u'"' && (end < 2 || s[end - 2] != u'\\')) break;
    } else {
      while (end < n && !IsBlank(s[end])) ++end;
    }
    std::u16string word = s.substr(i, end - i);
    StartIndex = static_cast<int>(i);
    Len = static_cast<int>(end - i);
    if (word.size() > 1 && word[0] == u'"') {
      word.erase(0, 1);
      if (!word.empty() && word.back() == u'"') word.pop_back();
    }
    return word;
  }
  return {};
}

// -------------------------------------------------------------- properties

TRVRTFReaderProperties::TRVRTFReaderProperties() = default;
TRVRTFReaderProperties::~TRVRTFReaderProperties() = default;

void TRVRTFReaderProperties::Assign(const TRVRTFReaderProperties& Source) {
  if (&Source == this) return;
  unicodeMode_ = Source.unicodeMode_;
  textStyleMode_ = Source.textStyleMode_;
  paraStyleMode_ = Source.paraStyleMode_;
  ignorePictures_ = Source.ignorePictures_;
  ignoreNotes_ = Source.ignoreNotes_;
  ignoreSequences_ = Source.ignoreSequences_;
  ignoreTables_ = Source.ignoreTables_;
  ignoreFields_ = Source.ignoreFields_;
  skipHiddenText_ = Source.skipHiddenText_;
  paraStyleNo_ = Source.paraStyleNo_;
  textStyleNo_ = Source.textStyleNo_;
  useHypertextStyles_ = Source.useHypertextStyles_;
  lineBreaksAsParagraphs_ = Source.lineBreaksAsParagraphs_;
  extractMetafileBitmaps_ = Source.extractMetafileBitmaps_;
  convertHighlight_ = Source.convertHighlight_;
}

void TRVRTFReaderProperties::SetTextStyleNo(int v) {
  if (v < 0) throw rtl::Exception(u"Value must not be negative");
  Set(textStyleNo_, v);
}

void TRVRTFReaderProperties::SetParaStyleNo(int v) {
  if (v < 0) throw rtl::Exception(u"Value must not be negative");
  Set(paraStyleNo_, v);
}

void TRVRTFReaderProperties::SetHeader(TCustomRVData* Data, TRVHFType HeaderType) {
  (HeaderType == rvhftFirstPage ? FirstPageHeaderRVData
   : HeaderType == rvhftEvenPages ? EvenPagesHeaderRVData
                                  : HeaderRVData) = Data;
}

void TRVRTFReaderProperties::SetFooter(TCustomRVData* Data, TRVHFType FooterType) {
  (FooterType == rvhftFirstPage ? FirstPageFooterRVData
   : FooterType == rvhftEvenPages ? EvenPagesFooterRVData
                                  : FooterRVData) = Data;
}

bool TRVRTFReaderProperties::HasHeaderOrFooterRVData() const {
  return HeaderRVData || FooterRVData || FirstPageHeaderRVData || FirstPageFooterRVData || EvenPagesHeaderRVData ||
         EvenPagesFooterRVData;
}

TCustomRVData* TRVRTFReaderProperties::GetHFRVData(TRVRTFHeaderFooterType HFType) const {
  switch (HFType) {
    case rtf_hf_Header: return HeaderRVData;
    case rtf_hf_Footer: return FooterRVData;
    case rtf_hf_HeaderL: return EvenPagesHeaderRVData;
    case rtf_hf_FooterL: return EvenPagesFooterRVData;
    case rtf_hf_HeaderF: return FirstPageHeaderRVData;
    case rtf_hf_FooterF: return FirstPageFooterRVData;
    default: return nullptr;
  }
}

// ----------------------------------------------------------- the import run

TRVRTFErrorCode TRVRTFReaderProperties::ReadFromFile(const std::string& AFileName, TCustomRVData* ARVData,
                                                     bool InsertMode) {
  return Run(ARVData, InsertMode, [&](TRVRTFReader& r) { return r.ReadFromFile(AFileName); });
}

TRVRTFErrorCode TRVRTFReaderProperties::ReadFromStream(rtl::Stream& AStream, TCustomRVData* ARVData,
                                                       bool InsertMode) {
  return Run(ARVData, InsertMode, [&](TRVRTFReader& r) { return r.ReadFromStream(AStream); });
}

TRVRTFErrorCode TRVRTFReaderProperties::InsertFromStreamEd(rtl::Stream& AStream, TCustomRVData* ARVData,
                                                           int& AIndex) {
  const TRVRTFErrorCode rc = ReadFromStream(AStream, ARVData, true);
  AIndex = Index;
  return rc;
}

TRVRTFErrorCode TRVRTFReaderProperties::Run(TCustomRVData* ARVData, bool InsertMode,
                                            const std::function<TRVRTFErrorCode(TRVRTFReader&)>& read) {
  RVData = ARVData;
  EditFlag = false;
  InsertFlag = !(!InsertMode && ARVData->ItemCount() == 0 && (ARVData->GetFlags() & FlagBit(rvflRoot)));
  InsertPoint = ARVData->ItemCount();
  Index = -1;
  NonFirstItemsAdded = 0;
  FailedBecauseOfProtect = false;
  // A header or footer set up apart from the main document's templates
  // is the caller's mistake: raised, not turned into a reading error.
  CheckHeaderFooterTemplates();
  auto reader = std::make_unique<TRVRTFReader>();
  RTFReader = Reader = reader.get();
  try {
    Prepare(*reader);
    ErrorCode = read(*reader);
  } catch (...) {
    ErrorCode = rtf_ec_Exception;
  }
  // A reading that stopped inside tables keeps what they hold.
  try {
    EndOpenTables();
  } catch (...) {
    ErrorCode = rtf_ec_Exception;
  }
  Finish();
  return ErrorCode;
}

void TRVRTFReaderProperties::Prepare(TRVRTFReader& r) {
  RVStyle = RVData->GetRVStyle();
  if (!RVStyle) throw EDuvoZareError(u"Style sheet is not assigned");
  r.ProcessFinalPar = EditFlag;
  r.SkipHiddenText = skipHiddenText_;
  r.ConvertHighlight = convertHighlight_;
  r.BasePath = rtl::ToUtf8(BasePath);
  r.DefCodePage = RVStyle->DefCodePage;
  r.TabAsSeparateChar = RVStyle->SpacesInTab == 0;
  r.OnNewText = [this](TRVRTFReader& s, const std::string& t, TRVRTFPosition p) { HandleReaderText(s, t, p); };
  r.OnRequiredPageBreak = [this](TRVRTFReader& s) { HandleReaderPageBreak(s); };
  r.OnEndParsing = [this](TRVRTFReader& s) { HandleReaderEndParsing(s); };
  if (unicodeMode_ != rvruNoUnicode)
    r.OnNewUnicodeText = [this](TRVRTFReader& s, const std::u16string& t, TRVRTFPosition p) {
      HandleReaderUnicodeText(s, t, p);
    };
  r.ExtractMetafileBitmaps = extractMetafileBitmaps_;
  if (!ignorePictures_)
    r.OnNewPicture = [this](TRVRTFReader& s, TRVRTFPicture* p, std::unique_ptr<graphics::Graphic>& g,
                            TRVRTFPosition pos, const std::u16string& name, bool& inserted) {
      HandleReaderPicture(s, p, g, pos, name, inserted);
    };
  if (!ignoreTables_)
    r.OnTable = [this](TRVRTFReader& s, TRVRTFTableEventKind k, bool& processed) { HandleReaderTable(s, k, processed); };
  if (!ignoreBookmarks_)
    r.OnBookmarkStart = [this](TRVRTFReader& s, const std::u16string& name) { HandleReaderBookmark(s, name); };
  if (RVData->IsAssignedOnProgress())
    r.OnProgress = [this](TRVRTFReader&, TRVRTFProgressStage stage, uint8_t percent) {
      RVData->DoProgress(rvloRTFRead, static_cast<TRVProgressStage>(stage), percent);
    };
  CurrentRVData = RVData;
  CurrentRow = CurrentCol = -1;
  FEmptyPara = -1;
  HeaderYMM = FooterYMM = -1;
  LastMarkerIndex = LastNoteRefIndex = NoteCharTextStyleNo = -1;
  FirstTime = true;
  PageBreak = false;
  PageBreakRVData = nullptr;
  HasBookmark = false;
  FBookmarkName.clear();
  ItemsAdded = 0;
  SubDataList.clear();
  LastRowForNewTable.reset();
  if (!EditFlag)
    for (TCustomRVData* hf : {HeaderRVData, FooterRVData, FirstPageHeaderRVData, FirstPageFooterRVData,
                              EvenPagesHeaderRVData, EvenPagesFooterRVData})
      if (hf) hf->Clear();
  PrepareStyleTemplates(r);
  IndexStyles();
}

void TRVRTFReaderProperties::Finish() {
  RTFReader = Reader = nullptr;
  textIndex_.clear();
  paraIndex_.clear();
  indexedSheet_ = nullptr;
  indexedText_ = indexedPara_ = 0;
  CurrentRVData = nullptr;
  templateMapActive_ = styleSheetSeen_ = false;
  templateMap_.clear();
  mergeMap_.clear();
  rtfParaTemplate_ = paraTemplate_ = nullptr;
  rtfTemplates_.reset();
  SubDataList.clear();
  LastRowForNewTable.reset();
}

void TRVRTFReaderProperties::HandleReaderEndParsing(TRVRTFReader& Sender) {
  if (EditFlag || InsertFlag) return;
  if (!ignoreNotes_) RVStyle->FootnotePageReset = Sender.DocProps().FootnotePageRestart;
  if (readDocParameters_) ReadDocParametersFrom(Sender);
}

void TRVRTFReaderProperties::ReadDocParametersFrom(TRVRTFReader& Sender) {
  TRVDocParameters* dp = RVData->GetRootData()->GetDocParameters(true);
  if (!dp) return;
  const TRVRTFDocProperties& d = Sender.DocProps();
  const TRVRTFSectionProperties& sect = Sender.RTFState().SectProps;
  dp->PageWidth = dp->FromTwips(d.PaperWidthTw);
  dp->PageHeight = dp->FromTwips(d.PaperHeightTw);
  dp->LeftMargin = dp->FromTwips(d.LeftMarginTw);
  dp->RightMargin = dp->FromTwips(d.RightMarginTw);
  dp->TopMargin = dp->FromTwips(d.TopMarginTw);
  dp->BottomMargin = dp->FromTwips(d.BottomMarginTw);
  dp->ZoomPercent = d.ViewScale;
  dp->FacingPages = d.FacingPages;
  switch (d.ZoomKind) {
    case rtf_zk_None: dp->ZoomMode = rvzmCustom; break;
    case rtf_zk_FullPage: dp->ZoomMode = rvzmFullPage; break;
    case rtf_zk_BestFit: dp->ZoomMode = rvzmPageWidth; break;
  }
  dp->MirrorMargins = d.MirrorMargins;
  dp->Author = d.Author;
  dp->Title = d.Title;
  dp->Comments = d.Comments;
  dp->Orientation = d.Landscape ? poLandscape : poPortrait;
  if (sect.FooterYTw > 0) dp->FooterY = dp->FromTwips(sect.FooterYTw);
  if (sect.HeaderYTw > 0) dp->HeaderY = dp->FromTwips(sect.HeaderYTw);
  dp->TitlePage = sect.HasTitlePage;
}

// --------------------------------------------------------------------- text

void TRVRTFReaderProperties::HandleReaderText(TRVRTFReader&, const std::string& Text, TRVRTFPosition Position) {
  AddText(nullptr, &Text, Position);
}

void TRVRTFReaderProperties::HandleReaderUnicodeText(TRVRTFReader&, const std::u16string& Text,
                                                     TRVRTFPosition Position) {
  AddText(&Text, nullptr, Position);
}

void TRVRTFReaderProperties::AddText(const std::u16string* WideText, const std::string* AnsiText,
                                     TRVRTFPosition Position) {
  if (skipHiddenText_ && Reader->RTFState().CharProps.Hidden) return;
  Position = Adjust(Position);
  const int para = GetParaNoForPosition(Position);
  const bool unicode = WideText || unicodeMode_ == rvruOnlyUnicode;
  const int style = GetRTFTextStyleNo(unicode, IsInsideHyperlink(), false, para);
  const bool isTab = WideText ? *WideText == u"\t" : *AnsiText == "\t";
  std::string raw;
  std::unique_ptr<TCustomRVItemInfo> item;
  if (isTab && RVStyle->SpacesInTab == 0) {
    auto tab = std::make_unique<TRVTabItemInfo>(CurrentRVData);
    tab->TextStyleNo = style;
    tab->ParaNo = para;
    item = std::move(tab);
  } else {
    item = CreateImportedTextItem(raw, WideText, AnsiText, style, para);
  }
  AddImportedItem(raw, std::move(item), Position);
}

std::unique_ptr<TCustomRVItemInfo> TRVRTFReaderProperties::CreateImportedTextItem(std::string& RawText,
                                                                                  const std::u16string* WideText,
                                                                                  const std::string* AnsiText,
                                                                                  int StyleNo, int ParaNo) {
  std::unique_ptr<TCustomRVItemInfo> item = TextItemClass(CurrentRVData);
  item->BeforeLoading(rvlfRTF);
  const bool unicode = RVStyle->TextStyles().ItemOrInvalid(StyleNo).Unicode;
  if (unicode) item->ItemOptions |= ItemOpt(rvioUnicode);
  if (WideText) RawText = unicode ? StringToRawUnicode(*WideText) : Reader->UnicodeToAnsi(*WideText);
  else if (unicode) RawText = StringToRawUnicode(Reader->AnsiToUnicode(*AnsiText, Reader->GetCurrentCodePage()));
  else RawText = *AnsiText;
  RawText = CurrentRVData->ReplaceTabs(RawText, StyleNo, unicode);
  std::u16string target, hint, extras;
  if (IsInsideHyperlink() && GetHyperlinkTarget(target, hint, extras)) {
    int newStyle = StyleNo;
    CurrentRVData->ReadHyperlink(target, extras, rvlfRTF, newStyle, item->Tag, RawText);
    if (newStyle >= 0) StyleNo = newStyle;
    item->Hint = hint;
  }
  item->StyleNo = StyleNo;
  item->ParaNo = ParaNo;
  return item;
}

int TRVRTFReaderProperties::GetParaNoForPosition(TRVRTFPosition Position) {
  if (Position == rtf_ts_NewPara) return GetRTFParaStyleNo();
  if (CurrentRVData == RVData) {
    if (InsertPoint == 0 || InsertPoint > RVData->ItemCount()) return 0;
    return RVData->GetItem(InsertPoint - 1)->ParaNo;
  }
  const int n = CurrentRVData->ItemCount();
  return n == 0 ? 0 : CurrentRVData->GetItem(n - 1)->ParaNo;
}

void TRVRTFReaderProperties::AddImportedItem(std::string& RawText, std::unique_ptr<TCustomRVItemInfo> Item,
                                             TRVRTFPosition Position) {
  if (++ItemsAdded > kMaxImportedItems) throw AbortImport(u"Too many items");
  if (Position == rtf_ts_ContinuePara) Item->SetSameAsPrev(true);
  else if (Position == rtf_ts_NewLine || !AllowNewPara) Item->SetBR(true);
  if (Item->StyleNo < 0 && Item->StyleNo != rvsnTable && Reader->RTFState().CharProps.Hidden)
    if (auto* nt = dynamic_cast<TRVNonTextItemInfo*>(Item.get())) nt->Hidden = true;
  if (HasBookmark) {
    auto cp = std::make_unique<TRVCPInfo>();
    cp->Name = FBookmarkName;
    cp->ItemNo = InsertPoint;
    Item->Checkpoint = cp.release();
    HasBookmark = false;
    FBookmarkName.clear();
  }
  if (PageBreak && PageBreakRVData == CurrentRVData) {
    Item->SetPageBreakBefore(true);
    PageBreak = false;
    PageBreakRVData = nullptr;
  }
  TCustomRVItemInfo* raw = Item.get();
  if (CurrentRVData != RVData) {
    NoteCellItem();
    TCustomRVData& d = *CurrentRVData;
    const int n = d.ItemCount();
    if (n == 0 || d.GetItem(n - 1)->GetBoolValue(rvbpFullWidth)) raw->SetSameAsPrev(false);
    if (n == 0) raw->SetBR(false);
    raw->Inserting(&d, RawText, true);
    Item.release();
    d.Items().AddObject(std::move(RawText), raw);
    d.RegisterItemCheckpoint(n);
    raw->Inserted(&d, n);
    return;
  }
  // The first item and the later ones go the same way here: a load that is
  // not an editor's inserts at InsertPoint and never merges or refuses.
  const bool prevFullWidth = InsertPoint > 0 && RVData->GetItem(InsertPoint - 1)->GetBoolValue(rvbpFullWidth);
  if (InsertPoint == 0 || prevFullWidth) raw->SetSameAsPrev(false);
  // The document's first item always starts a paragraph.
  if (InsertPoint == 0) raw->SetBR(false);
  const bool first = FirstTime;
  FirstTime = false;
  raw->Inserting(RVData, RawText, true);
  Item.release();
  RVData->Items().InsertObject(InsertPoint, std::move(RawText), raw);
  RVData->RegisterItemCheckpoint(InsertPoint);
  raw->Inserted(RVData, InsertPoint);
  raw->AfterLoading(rvlfRTF);
  if (first) Index = InsertPoint;
  else ++NonFirstItemsAdded;
  LastNoteRefIndex = raw->StyleNo == rvsnNoteReference ? InsertPoint : -1;
  ++InsertPoint;
}

void TRVRTFReaderProperties::HandleReaderPageBreak(TRVRTFReader&) {
  PageBreak = true;
  PageBreakRVData = CurrentRVData;
}

void TRVRTFReaderProperties::HandleReaderBookmark(TRVRTFReader&, const std::u16string& BookmarkName) {
  FBookmarkName = BookmarkName;
  HasBookmark = true;
}

// ----------------------------------------------------------------- pictures

void TRVRTFReaderProperties::HandleReaderPicture(TRVRTFReader&, TRVRTFPicture* RTFPicture,
                                                 std::unique_ptr<graphics::Graphic>& Graphic,
                                                 TRVRTFPosition Position, const std::u16string& FileName,
                                                 bool& Inserted) {
  Inserted = false;
  if (skipHiddenText_ && Reader->RTFState().CharProps.Hidden) return;
  std::unique_ptr<graphics::Graphic> gr;
  if (!Graphic || Graphic->Empty()) {
    // A picture the reader could not decode; a shape's picture has its
    // plain twin after it, so it adds nothing.
    if (RTFPicture && RTFPicture->ShpPict) return;
    gr = RVStyle->InvalidPicture().Clone();
  } else {
    gr = std::move(Graphic);
  }
  Position = Adjust(Position);
  std::unique_ptr<TCustomRVItemInfo> item;
  std::u16string target, hint, extras;
  if (IsInsideHyperlink() && GetHyperlinkTarget(target, hint, extras)) {
    int style = rvsnPicture;
    std::u16string tag;
    std::string name;
    CurrentRVData->ReadHyperlink(target, extras, rvlfRTF, style, tag, name);
    item = CreateItemByStyleNo(style, CurrentRVData);
    if (auto* pic = dynamic_cast<TRVGraphicItemInfo*>(item.get())) pic->Image = std::move(gr);
    if (!item) return;
    item->Tag = tag;
    item->Hint = hint;
  } else {
    item = std::make_unique<TRVGraphicItemInfo>(CurrentRVData, std::move(gr), rvvaBaseline);
  }
  if (auto* pic = dynamic_cast<TRVGraphicItemInfo*>(item.get()); pic && pic->Image) {
    if (RVStyle->Units() == rvstuTwips) pic->ConvertToDifferentUnits(rvstuTwips, *RVStyle, false);
    const graphics::Graphic& g = *pic->Image;
    const bool isMetafile = RVGraphicHandler().IsVectorGraphic(g);
    const int sx = RTFPicture ? RTFPicture->PicScaleX : 100, sy = RTFPicture ? RTFPicture->PicScaleY : 100;
    const int sw = RTFPicture ? RTFPicture->SuggestedWidthTw : 0, sh = RTFPicture ? RTFPicture->SuggestedHeightTw : 0;
    const bool scaling = isMetafile || sx != 100 || sy != 100;
    if (scaling || sw > 0 || sh > 0) {
      // Sizes in style units, kept to a displayable pixel size.
      auto clampUnits = [&](int64_t v) {
        const int64_t cap = RVStyle->Units() == rvstuTwips ? int64_t{kMaxPictureSidePx} * 15 : kMaxPictureSidePx;
        return static_cast<int32_t>(std::clamp<int64_t>(v, 1, cap));
      };
      auto fromTwips = [&](int tw) { return RVStyle->Units() == rvstuTwips ? tw : TRVStyle::GetAsPixelsEx(tw, rvstuTwips); };
      auto own = [&](int px) { return RVStyle->Units() == rvstuTwips ? int64_t{px} * 15 : px; };
      const int64_t w = sw > 0 ? fromTwips(sw) : own(g.Width());
      const int64_t h = sh > 0 ? fromTwips(sh) : own(g.Height());
      if (scaling || w != own(g.Width())) pic->ImageWidth = clampUnits(std::llround(w / 100.0 * sx));
      if (scaling || h != own(g.Height())) pic->ImageHeight = clampUnits(std::llround(h / 100.0 * sy));
    }
    if (storeImagesFileNames_ && !FileName.empty()) pic->ImageFileName = FileName;
  }
  item->ParaNo = GetParaNoForPosition(Position);
  if (item->Hint.empty()) item->Hint = hint;
  item->BeforeLoading(rvlfRTF);
  std::string raw;
  AddImportedItem(raw, std::move(item), Position);
  Inserted = true;
}

// --------------------------------------------------------------- hyperlinks

bool TRVRTFReaderProperties::IsInsideHyperlink() const {
  return Reader && StartsWithHyperlink(HyperlinkInstruction(Reader->RTFState().FieldCode()));
}

bool TRVRTFReaderProperties::GetHyperlinkTarget(std::u16string& Target, std::u16string& Hint,
                                                std::u16string& Extras) {
  Target.clear();
  Hint.clear();
  Extras.clear();
  if (!Reader) return false;
  const std::u16string instr = HyperlinkInstruction(Reader->RTFState().FieldCode());
  if (!StartsWithHyperlink(instr)) return false;
  int start = 0, len = 0;
  Target = GetFieldCommandValueEx(instr, start, len, false);
  std::u16string rest = instr;
  if (len > 0) rest.erase(size_t(start), size_t(len));
  Extras = Trim(std::u16string_view(rest).substr(9));
  // Escaped quotes and backslashes, from the end so that pairs never overlap.
  for (size_t i = Target.size(); i >= 2; --i) {
    if (Target[i - 2] == u'\\' && (Target[i - 1] == u'\\' || Target[i - 1] == u'"')) {
      Target.erase(i - 2, 1);
      --i;
    }
  }
  std::u16string location;
  for (size_t i = 0; i < Extras.size();) {
    const char16_t c = Extras[i];
    if (c == u'"') {
      const size_t close = Extras.find(u'"', i + 1);
      i = close == std::u16string::npos ? Extras.size() : close + 1;
    } else if (c == u'\\' && i + 2 < Extras.size() && (Extras[i + 1] == u'o' || Extras[i + 1] == u'l') &&
               IsBlank(Extras[i + 2])) {
      const bool tip = Extras[i + 1] == u'o';
      i += 3;
      (tip ? Hint : location) = SwitchValue(Extras, i);
    } else {
      i += c == u'\\' ? 2 : 1;
    }
  }
  for (char16_t& ch : Target)
    if (ch == u'\\') ch = u'/';
  if (!location.empty()) Target += (location[0] == u'#' ? u"" : u"#") + location;
  if (!(RVData->GetOptions() & rvoPercentEncodedURL)) Target = DecodeURLText(Target, false);
  if (basePathLinks_ && !Target.empty() && Target[0] != u'#') {
    const bool twoSeps = Target.size() >= 2 && (Target[0] == u'/' || Target[0] == u'\\') &&
                         (Target[1] == u'/' || Target[1] == u'\\');
    const bool absolute =
        Target.find(u':') != std::u16string::npos && (IsURLText(Target) || (Target.size() > 1 && Target[1] == u':'));
    if (!twoSeps && !absolute) {
      if (Target[0] == u'/' || Target[0] == u'\\') Target = BaseRoot(BasePath) + Target;
      else Target = BasePath + Target;
    }
  }
  return true;
}

}  // namespace richtext
