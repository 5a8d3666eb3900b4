#include "docengine/document_engine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "docengine/doc_settings.h"
#include "docengine/md5.h"
#include "docengine/settings.h"
#include "docengine/utils.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/system/process.h"

namespace docengine {

namespace {

// Fixed date and time texts for the date placeholders: the output must not
// depend on the desktop's locale.
constexpr std::u16string_view kShortDateFormat = u"yyyy-mm-dd";
constexpr std::u16string_view kLongDateFormat = u"dddd, d mmmm yyyy";
constexpr std::u16string_view kShortTimeFormat = u"hh:nn";
constexpr std::u16string_view kLongTimeFormat = u"hh:nn:ss";

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::u16string LowerAscii(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = AsciiLower(c);
  return out;
}

// The runtime's strict integer conversion: optional sign, decimal digits,
// 32-bit range; anything else raises its conversion error.
int StrToInt(const std::u16string& text) {
  auto fail = [&]() -> int { throw rtl::ConvertError(u"'" + text + u"' is not a valid integer value"); };
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  if (i == text.size()) return fail();
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return fail();
    value = value * 10 + (text[i] - u'0');
    if (value > int64_t{1} << 31) return fail();
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return fail();
  return static_cast<int>(value);
}

double ItemY(const TgtDocumentItem* item) {
  const auto* text = dynamic_cast<const TgtTextItem*>(item);
  return text ? text->FY : 0;
}

double ItemX(const TgtDocumentItem* item) {
  const auto* text = dynamic_cast<const TgtTextItem*>(item);
  return text ? text->FX : 0;
}

void CopyTextEffects(TgtTextEffects& to, const TgtTextEffects& from) {
  to.SetTextRenderMode(from.TextRenderMode());
  to.SetTextRise(from.TextRise());
  to.SetOpacity(from.Opacity());
}

}  // namespace

TgtImageResource::TgtImageResource() = default;
TgtImageResource::TgtImageResource(TgtImageResource&&) noexcept = default;
TgtImageResource& TgtImageResource::operator=(TgtImageResource&&) noexcept = default;
TgtImageResource::~TgtImageResource() = default;

// --- construction ------------------------------------------------------------------------

TgtCustomDocumentEngine::TgtCustomDocumentEngine(rtl::Component* owner)
    : TgtCustomDocumentEngine(owner, std::make_unique<TgtPreferences>()) {}

TgtCustomDocumentEngine::TgtCustomDocumentEngine(rtl::Component* owner, std::unique_ptr<TgtPreferences> preferences)
    : TgtBaseComponent(owner),
      FTextEffects(std::make_unique<TgtTextEffects>()),
      FLineArtSettings(std::make_unique<TgtLineArtSettings>()),
      FFrame(std::make_unique<TgtFrame>(this)),
      FImageSettings(std::make_unique<TgtImageSettings>(this)),
      FTextFormatting(std::make_unique<TgtTextFormatting>()),
      FTableSettings(std::make_unique<TgtTableSettings>()),
      FPreferences(preferences ? std::move(preferences) : std::make_unique<TgtPreferences>()),
      FDocInfo(std::make_unique<TgtDocInfo>()),
      FPage(std::make_unique<TgtPageSettings>(this)),
      FPageBorder(std::make_unique<TgtBorder>()),
      FBackgroundImage(std::make_unique<graphics::Picture>()),
      FEmailSettings(std::make_unique<TgtEmailSettings>()),
      FMD5ImageHash(std::make_unique<TgtMD5>()) {
  FInputXRes = ScreenDpi();
  FInputYRes = ScreenDpi();
  SetMeasurementUnit(muInches);
}

TgtCustomDocumentEngine::~TgtCustomDocumentEngine() {
  // An engine freed with a document open (or one left open by a failed
  // EndDoc) still frees every item and file handle it holds. The canvas
  // writes into the metafile, so it goes first.
  FCanvas.reset();
  if (FIsDocumentStarted) ReleaseDocument();
  if (FSettings) FSettings->UnregisterEngine(*this);
}

// --- properties ----------------------------------------------------------------------------

void TgtCustomDocumentEngine::SetMeasurementUnit(TgtUnitType unit) {
  FMeasurementUnit = unit;
  FNativeConversionFactor = PixelsPerUnit(unit);
  FPage->SetNativeFactor(FNativeConversionFactor);
  FTextFormatting->SetNativeFactor(FNativeConversionFactor);
  FTableSettings->SetNativeFactor(FNativeConversionFactor);
}

bool TgtCustomDocumentEngine::IsImageFormatSupported(TgtOutputImageFormat, std::u16string&) { return true; }

void TgtCustomDocumentEngine::SetFileName(const std::u16string& value) {
  if (FIsDocumentStarted) return;
  const size_t slash = value.find_last_of(u'/');
  const size_t dot = value.find_last_of(u'.');
  if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash) &&
      SameTextAscii(std::u16string_view(value).substr(dot), u"." + FFileExtension)) {
    FFileName = value.substr(0, dot);
  } else {
    FFileName = value;
  }
}

void TgtCustomDocumentEngine::SetPreferences(const TgtPreferences& value) {
  if (&value != FPreferences.get()) FPreferences->Assign(value);
}
void TgtCustomDocumentEngine::SetPage(const TgtPageSettings& value) {
  if (&value != FPage.get()) FPage->Assign(value);
}
void TgtCustomDocumentEngine::SetDocInfo(const TgtDocInfo& value) {
  if (&value != FDocInfo.get()) FDocInfo->Assign(value);
}
void TgtCustomDocumentEngine::SetImageSettings(const TgtImageSettings& value) {
  if (&value != FImageSettings.get()) FImageSettings->Assign(value);
}
void TgtCustomDocumentEngine::SetFrame(const TgtFrame& value) {
  if (&value != FFrame.get()) FFrame->Assign(value);
}
void TgtCustomDocumentEngine::SetEMailSettings(const TgtEmailSettings& value) {
  if (&value != FEmailSettings.get()) FEmailSettings->Assign(value);
}
void TgtCustomDocumentEngine::SetBackgroundImage(const graphics::Picture& value) {
  if (&value != FBackgroundImage.get()) FBackgroundImage->Assign(value);
}
void TgtCustomDocumentEngine::SetTextEffects(const TgtTextEffects& value) { CopyTextEffects(*FTextEffects, value); }
void TgtCustomDocumentEngine::SetLineArtSettings(const TgtLineArtSettings& value) {
  FLineArtSettings->SetOpacity(value.Opacity());
}

void TgtCustomDocumentEngine::SetTextFormatting(std::unique_ptr<TgtTextFormatting> value) {
  if (!value) return;
  const double f = FNativeConversionFactor;
  const double left = value->NativeLeftIndent(), right = value->NativeRightIndent();
  const double first = value->NativeFirstLineIndent();
  value->SetNativeFactor(1);
  value->SetLeftIndent(left * f);
  value->SetRightIndent(right * f);
  value->SetFirstLineIndent(first * f);
  value->SetNativeFactor(f);
  FTextFormatting = std::move(value);
}

void TgtCustomDocumentEngine::SetTableSettings(const TgtTableSettings& value) {
  if (&value == FTableSettings.get()) return;
  // Read in the given object's unit, stored in the engine's.
  FTableSettings->SetColumnWidth(value.ColumnWidth());
  FTableSettings->SetRowHeight(value.RowHeight());
  FTableSettings->SetTitleHeight(value.TitleHeight());
  FTableSettings->SetAutoAdjustColumnWidth(value.AutoAdjustColumnWidth());
  FTableSettings->SetEnableTitle(value.EnableTitle());
  FTableSettings->SetInternalMargin(value.InternalMargin());
}

void TgtCustomDocumentEngine::SetReferencePoint(TgtReferencePoint value) {
  FReferencePoint = value;
  ComputeBandRect();
}

void TgtCustomDocumentEngine::SetSettings(TgtDocSettings* value) {
  if (FSettings) FSettings->UnregisterEngine(*this);
  FSettings = value;
  if (FSettings) FSettings->RegisterEngine(*this);
}

void TgtCustomDocumentEngine::DocSettingsFreed(TgtDocSettings& settings) {
  if (FSettings == &settings) FSettings = nullptr;
}

void TgtCustomDocumentEngine::SetUserStream(rtl::Stream* value) {
  if (!FIsDocumentStarted) FUserStream = value;
}

double TgtCustomDocumentEngine::ToNativeX(double value) const {
  double v = value * FNativeConversionFactor;
  if (FNativeConversionFactor == 1 && FInputXRes > 0) v *= static_cast<double>(ScreenDpi()) / FInputXRes;
  return v;
}

double TgtCustomDocumentEngine::ToNativeY(double value) const {
  double v = value * FNativeConversionFactor;
  if (FNativeConversionFactor == 1 && FInputYRes > 0) v *= static_cast<double>(ScreenDpi()) / FInputYRes;
  return v;
}

TgtRect TgtCustomDocumentEngine::ToNativeRect(const TgtRect& r) const {
  return TgtRect{ToNativeX(r.Left), ToNativeY(r.Top), ToNativeX(r.Right), ToNativeY(r.Bottom)};
}

// --- lifecycle -------------------------------------------------------------------------------

void TgtCustomDocumentEngine::BeginDoc() {
  FNoSorting = false;
  if (FIsDocumentStarted) return;
  if (OnBeforeBeginDoc) OnBeforeBeginDoc(this);
  int result = TgtBaseDlg::mrOk;
  if (FPreferences->ShowSetupDialog()) {
    if (FSetupDialog) {
      FSetupDialog->SetEngine(this);
      try {
        result = FSetupDialog->ShowModal();
      } catch (...) {
        FSetupDialog->SetEngine(nullptr);
        throw;
      }
      FSetupDialog->SetEngine(nullptr);
    } else {
      result = ShowDefaultSetupDialog();
    }
  }
  if (result == TgtBaseDlg::mrCancel) {
    FEngineStatus = esCancelled;
    return;
  }
  InitDocument();
  NewPage();
  StartDocument();
  FEngineStatus = esStarted;
  FTablenumber = -1;
  if (OnAfterBeginDoc) OnAfterBeginDoc(this);
}

void TgtCustomDocumentEngine::InitDocument() {
  FIsDocumentStarted = true;
  FPages.clear();
  FMetafile = std::make_unique<graphics::Metafile>();
  FHeaderItem = std::make_unique<BandItem>();
  FFooterItem = std::make_unique<BandItem>();
  FWatermarkItem = std::make_unique<BandItem>();
  FStampItem = std::make_unique<BandItem>();
  FImageResourceList.clear();
  FImageResourceHashList.clear();
  FEngineStateList = std::make_unique<std::vector<std::unique_ptr<EngineState>>>();
  FDefaultState = SaveEngineState();
  FEngineFileNames = std::make_unique<rtl::StringList>();
  FCurrentPage = 0;
  FPageCount = 0;
  FPageDiscarded = false;
  RowsOnPage.clear();
  TableOnLastpage.clear();
}

void TgtCustomDocumentEngine::NewPage() {
  if (!FIsDocumentStarted) return;
  if (FAbortCreation) {
    FPreferences->SetOpenAfterCreate(false);
    EndDoc();
    FAbortCreation = false;
    return;
  }
  const bool afterEachPage = FPreferences->ProcessAfterEachPage();
  TgtPageItem* current = CurrentPageItem();
  if (current) {
    current->FOffsetY = FCurrentOffsetY;
    if (!afterEachPage) {
      FreeCanvas();
      ReplayMetafile(*FMetafile, 0, 0);
    }
  }
  if (afterEachPage && current) {
    RenderPage();
    // Memory holds one page: pictures of the written page go now.
    ReleaseFinishedResources();
  }

  ++FPageCount;
  FCurrentPage = FPageCount;
  FPageDiscarded = false;
  auto page = std::make_unique<PageItem>(this);
  page->SetSettings(*FPage);
  FCurrentDocumentItemList = &page->FDocumentItems;
  FCurrentTextItemList = &page->FTextItems;
  FCurrentOffsetY = page->FOffsetY;
  StartCanvas(*page);
  FPages.push_back(std::move(page));
  SetBandType(btContent);
}

void TgtCustomDocumentEngine::EndDoc() {
  if (!FIsDocumentStarted || (!CurrentPageItem() && !FPageDiscarded)) return;
  const bool afterEachPage = FPreferences->ProcessAfterEachPage();
  if (!afterEachPage) {
    FreeCanvas();
    ReplayMetafile(*FMetafile, 0, 0);
  }
  if (afterEachPage) {
    RenderPage();
  } else {
    for (size_t i = 0; i < FPages.size(); ++i) {
      FCurrentPage = static_cast<int>(i) + 1;
      RenderPage();
    }
  }
  if (OnBeforeEndDoc) OnBeforeEndDoc(this);
  FreePages();
  FinishDocument();
  // A copy runs: the handler may put another in its place.
  if (TgtNotifyEvent afterEndDoc = OnAfterEndDoc) afterEndDoc(this);
  if (FPreferences->OpenAfterCreate() && FEngineFileNames && FEngineFileNames->Count() > 0)
    OpenOutputFile(FEngineFileNames->Strings(0));
  if (FPreferences->EmailAfterCreate()) AddOutputFilesToEmail();
  FreeDocument();
  FEngineStatus = esFinished;
}

void TgtCustomDocumentEngine::SetPageBorder(const TgtBorder& value) { FPageBorder->Assign(value); }

void TgtCustomDocumentEngine::DiscardPage() {
  if (!FIsDocumentStarted || FPageDiscarded || FCurrentPage != FPageCount || FPages.empty()) return;
  TgtPageItem* page = CurrentPageItem();
  if (!page) return;
  // The page's recording goes unplayed.
  FCanvas.reset();
  if (FMetafile) FMetafile->Clear();
  FreeItems(page->FTextItems);
  FreeItems(page->FDocumentItems);
  FPages.pop_back();
  --FPageCount;
  FCurrentPage = FPageCount;
  FPageDiscarded = true;
  FCurrentDocumentItemList = nullptr;
  FCurrentTextItemList = nullptr;
  // Pages kept for the end of the document carry on from where they were.
  if (const TgtPageItem* before = CurrentPageItem()) FCurrentOffsetY = before->FOffsetY;
  // Pictures only the taken-back page drew go now.
  ReleaseFinishedResources();
}

void TgtCustomDocumentEngine::AbandonDoc() {
  if (!FIsDocumentStarted) return;
  FEngineStatus = esError;
  // The recording canvas writes into the page metafile, so it goes first.
  FCanvas.reset();
  DeleteListedFiles();
  ReleaseDocument();
}

void TgtCustomDocumentEngine::FreeDocument() {
  // The state of BeginDoc comes back first; when it is gone and nobody takes
  // the error, the document stays open.
  RestoreEngineState(FDefaultState);
  ReleaseDocument();
}

void TgtCustomDocumentEngine::ReleaseDocument() {
  for (BandItem* band : {FHeaderItem.get(), FFooterItem.get(), FWatermarkItem.get(), FStampItem.get()}) {
    if (!band) continue;
    FreeItems(band->FTextItems);
    FreeItems(band->FDocumentItems);
  }
  FHeaderItem.reset();
  FFooterItem.reset();
  FWatermarkItem.reset();
  FStampItem.reset();
  FCanvas.reset();
  FMetafile.reset();
  // Image resources are the engine's to free, at the end of the document:
  // every page that uses one has been rendered by now. A caller's stream is
  // only borrowed.
  FImageResourceList.clear();
  FImageResourceHashList.clear();
  FHashValueList.clear();
  if (FAbortCreation) DeleteListedFiles();
  FEngineFileNames.reset();
  FEmailSettings->Attachments().Clear();
  FEngineStateList.reset();
  // A paragraph or table still open was never placed on a page.
  FParagraphItem.reset();
  FParaItem.clear();
  FTableItem.reset();
  FIsParagraphStarted = false;
  FIsTableStarted = false;
  FreePages();
  FSharedItems.clear();
  FTableRecord.clear();
  FContinuedParas.clear();
  FCurrentDocumentItemList = nullptr;
  FCurrentTextItemList = nullptr;
  FCurrentPage = 0;
  FPageCount = 0;
  FTextRotationAngle = 0;
  FTextAlignment = haLeft;
  FIsDocumentStarted = false;
}

void TgtCustomDocumentEngine::FreePages() {
  // Pages not rendered (an abandoned document) still own their items.
  for (auto& page : FPages) {
    if (!page) continue;
    FreeItems(page->FTextItems);
    FreeItems(page->FDocumentItems);
  }
  FPages.clear();
  FCurrentDocumentItemList = nullptr;
  FCurrentTextItemList = nullptr;
}

std::unique_ptr<rtl::FileStream> TgtCustomDocumentEngine::CreateOutputFile(const std::u16string& fileName) {
  try {
    return std::make_unique<rtl::FileStream>(fileName, rtl::fmCreate);
  } catch (const rtl::Exception&) {
  }
  FEngineStatus = esError;
  DeleteListedFiles();
  if (FIsDocumentStarted) {
    try {
      FreeDocument();
    } catch (const rtl::Exception&) {
      // The output error is the one the caller must see; the document is
      // released all the same.
      ReleaseDocument();
    }
  }
  throw EFileCreateError();
}

void TgtCustomDocumentEngine::DeleteListedFiles() {
  if (!FEngineFileNames) return;
  for (int i = 0; i < FEngineFileNames->Count(); ++i) {
    std::error_code ec;
    std::filesystem::path path(rtl::ToUtf8(FEngineFileNames->Strings(i)));
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  }
}

void TgtCustomDocumentEngine::OpenOutputFile(const std::u16string& fileName) { sys::ShellOpen(fileName, u"open"); }

void TgtCustomDocumentEngine::AddOutputFilesToEmail() {
  if (!FEngineFileNames) return;
  for (int i = 0; i < FEngineFileNames->Count(); ++i) FEmailSettings->Attachments().Add(FEngineFileNames->Strings(i));
}

TgtPageItem* TgtCustomDocumentEngine::GetPageItem(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= FPages.size()) return nullptr;
  return FPages[static_cast<size_t>(index)].get();
}

const TgtImageResource* TgtCustomDocumentEngine::GetImageResource(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= FImageResourceList.size()) return nullptr;
  return &FImageResourceList[static_cast<size_t>(index)];
}

// --- recording ---------------------------------------------------------------------------------

void TgtCustomDocumentEngine::FreeCanvas() {
  if (!FMetafile) return;
  if (!FCanvas) {
    // The recording was consumed already: nothing is replayed twice.
    FMetafile->Clear();
    return;
  }
  FCanvas->Finish();
  FCanvas.reset();
}

void TgtCustomDocumentEngine::StartCanvas(const TgtPageItem& page) {
  FCanvas.reset();
  FMetafile->Clear();
  FMetafile->SetWidth(static_cast<int>(std::lround(std::clamp(page.FSettings->NativeWidth(), 0.0, 1e6))));
  FMetafile->SetHeight(static_cast<int>(std::lround(std::clamp(page.FSettings->NativeHeight(), 0.0, 1e6))));
  FCanvas = std::make_unique<gdi::MetafileCanvas>(*FMetafile);
}

void TgtCustomDocumentEngine::ReplayMetafile(const graphics::Metafile& metafile, double x, double y) {
  if (metafile.Empty()) return;
  std::unique_ptr<TgtMetafileReplayer> processor = CreateMetafileProcessor();
  if (!processor) return;
  const int screen = ScreenDpi();
  if (!FCapabilities.Has(ckInputRes) && (FInputXRes != screen || FInputYRes != screen)) {
    // Pixel input of another resolution: replay a copy stretched to the
    // page as the screen measures it.
    const int width = static_cast<int>(std::lround(std::clamp(ToNativeX(FPage->Width()), 0.0, 1e6)));
    const int height = static_cast<int>(std::lround(std::clamp(ToNativeY(FPage->Height()), 0.0, 1e6)));
    graphics::Metafile stretched;
    stretched.SetWidth(width);
    stretched.SetHeight(height);
    {
      gdi::MetafileCanvas canvas(stretched);
      canvas.StretchDraw(gdi::Rect{0, 0, width, height}, metafile);
      canvas.Finish();
    }
    processor->Execute(stretched, x + FBandRect.Left, y + FBandRect.Top);
    return;
  }
  processor->Execute(metafile, x + FBandRect.Left, y + FBandRect.Top);
}

// --- items ---------------------------------------------------------------------------------------

TgtDocumentItem* TgtCustomDocumentEngine::AddDocumentItem(std::unique_ptr<TgtDocumentItem> item) {
  if (!item || !FCurrentDocumentItemList || !FCurrentTextItemList) return nullptr;
  TgtDocumentItem* raw = item.get();
  const bool sortedText = FSortTextItems && dynamic_cast<TgtTextItem*>(raw) && !dynamic_cast<TgtTextBoxItem*>(raw);
  ItemList& list = sortedText ? *FCurrentTextItemList : *FCurrentDocumentItemList;
  list.push_back(item.release());
  return raw;
}

void TgtCustomDocumentEngine::FreeItems(ItemList& list) {
  ItemList items;
  items.swap(list);
  for (TgtDocumentItem* item : items) ReleaseItem(item);
}

// --- rendering -------------------------------------------------------------------------------------

void TgtCustomDocumentEngine::RenderPage() {
  const int index = FCurrentPage - 1;
  TgtPageItem* page = GetPageItem(index);
  if (!page) return;
  const bool afterEachPage = FPreferences->ProcessAfterEachPage();
  if (IsPageToRender(FCurrentPage)) {
    if (OnBeforeBeginPage) OnBeforeBeginPage(this);
    if (afterEachPage) {
      FreeCanvas();
      ReplayMetafile(*FMetafile, 0, 0);
    }
    FBandType = btContent;
    StartPage();
    if (OnAfterBeginPage) OnAfterBeginPage(this);
    DrawPageBorder();
    const bool firstPage = FCurrentPage == 1;
    if (FSortTextItems && firstPage) {
      SortTextItems(FHeaderItem->FTextItems);
      SortTextItems(FFooterItem->FTextItems);
    }
    if (!FCapabilities.Has(ckHeader) || firstPage) {
      FBandType = btHeader;
      RenderItems(FHeaderItem->FDocumentItems);
      RenderTextItems(FHeaderItem->FTextItems);
    }
    if (!FCapabilities.Has(ckWatermark) || firstPage) {
      FBandType = btWatermark;
      SortTextItems(FWatermarkItem->FTextItems);
      RenderItems(FWatermarkItem->FDocumentItems);
      RenderTextItems(FWatermarkItem->FTextItems);
    }
    FBandType = btContent;
    SortTextItems(page->FTextItems);
    RenderItems(page->FDocumentItems);
    RenderTextItems(page->FTextItems);
    if (!FCapabilities.Has(ckFooter) || firstPage) {
      FBandType = btFooter;
      RenderItems(FFooterItem->FDocumentItems);
      RenderTextItems(FFooterItem->FTextItems);
    }
    if (!FCapabilities.Has(ckStamp) || firstPage) {
      FBandType = btStamp;
      SortTextItems(FStampItem->FTextItems);
      RenderItems(FStampItem->FDocumentItems);
      RenderTextItems(FStampItem->FTextItems);
    }
    FBandType = btContent;
    if (OnBeforeEndPage) OnBeforeEndPage(this);
    FinishPage();
    if (OnAfterEndPage) OnAfterEndPage(this);
  } else if (afterEachPage && FCanvas) {
    FreeCanvas();  // the page's recording is dropped
  }
  // A render hook may have abandoned the document.
  page = GetPageItem(index);
  if (!page) return;
  if (FCurrentDocumentItemList == &page->FDocumentItems || FCurrentTextItemList == &page->FTextItems) {
    FCurrentDocumentItemList = nullptr;
    FCurrentTextItemList = nullptr;
  }
  FreeItems(page->FTextItems);
  PageTextItemsFreed();
  FreeItems(page->FDocumentItems);
  FPages[static_cast<size_t>(index)].reset();
}

void TgtCustomDocumentEngine::RenderItems(ItemList& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    TgtDocumentItem* item = list[i];
    if (auto* box = dynamic_cast<TgtTextBoxItem*>(item)) {
      RenderTextBoxItem(*box);
    } else if (auto* text = dynamic_cast<TgtTextItem*>(item)) {
      RenderTextItem(*text);
    } else if (auto* stream = dynamic_cast<TgtImageStream*>(item)) {
      RenderImageStreamItem(*stream);
    } else if (auto* image = dynamic_cast<TgtImageItem*>(item)) {
      RenderImageItem(*image);
    } else if (auto* shape = dynamic_cast<TgtShapeItem*>(item)) {
      FPenJoin = shape->FPenJoinStyle;
      FPenCap = shape->FPenCapStyle;
      RenderShapeItem(*shape);
    } else if (auto* poly = dynamic_cast<TgtPolyShapeItem*>(item)) {
      if (!poly->FShapes.empty() && poly->FShapes[0]) {
        const TgtShapeType first = poly->FShapes[0]->FShapeType;
        if (first == stPolygon || first == stPolyLine) RenderPolyShape(*poly, first == stPolygon);
      }
    } else if (auto* table = dynamic_cast<TgtTableItem*>(item)) {
      RenderTableItem(*table);
    } else if (auto* para = dynamic_cast<TgtParagraphItem*>(item)) {
      RenderParagraphItem(*para);
    } else if (auto* clip = dynamic_cast<TgtClipItem*>(item)) {
      RenderClipItem(*clip);
    } else if (auto* path = dynamic_cast<TgtPathItem*>(item)) {
      RenderPathItem(*path);
    } else if (auto* polyPolygon = dynamic_cast<TgtPolyPolygonItem*>(item)) {
      RenderPolyPolygonItem(*polyPolygon);
    } else if (auto* eof = dynamic_cast<TgtEOFItem*>(item)) {
      RenderEOFItem(*eof);
    } else if (auto* polyDraw = dynamic_cast<TgtPolyDrawItem*>(item)) {
      RenderPolyDrawItem(*polyDraw);
    } else if (item) {
      RenderUnknownItem(*item);
    }
  }
}

void TgtCustomDocumentEngine::RenderShapeItem(TgtShapeItem& item) {
  const TgtPoints& p = item.GetPoints();
  if (p.empty()) return;
  const graphics::Brush* brush = item.Brush();
  const graphics::Pen& pen = item.Pen();
  // A shape with fewer points than its type needs is skipped like an empty one.
  switch (item.FShapeType) {
    case stLine:
      if (p.size() >= 2) RenderLine(pen, p[0].X, p[0].Y, p[1].X, p[1].Y);
      break;
    case stRectangle:
      if (p.size() >= 2) RenderRectangle(pen, brush, p[0].X, p[0].Y, p[1].X, p[1].Y);
      break;
    case stRoundRect:
      if (p.size() >= 3) RenderRoundRect(pen, brush, p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y);
      break;
    case stEllipse:
      if (p.size() >= 2) RenderEllipse(pen, brush, p[0].X, p[0].Y, p[1].X, p[1].Y);
      break;
    case stPolygon:
    case stPolyLine:
      RenderPolygon(p.data(), static_cast<int>(p.size()), brush, pen, item.FShapeType == stPolygon);
      break;
    case stArc:
      if (p.size() >= 4) RenderArc(pen, p[0], p[1], p[2], p[3]);
      break;
    case stChord:
      if (p.size() >= 4) RenderChord(pen, brush, p[0], p[1], p[2], p[3]);
      break;
    case stPie:
      if (p.size() >= 4) RenderPie(pen, brush, p[0], p[1], p[2], p[3]);
      break;
    case stPolyBezier:
      RenderPolyBezier(p.data(), static_cast<int>(p.size()), pen);
      break;
  }
}

void TgtCustomDocumentEngine::RenderTextItems(ItemList& list) {
  FIsLastElementInTextList = false;
  for (size_t i = 0; i < list.size(); ++i) {
    auto* text = dynamic_cast<TgtTextItem*>(list[i]);
    if (!text) continue;
    FIsLastElementInTextList = i + 1 == list.size();
    RenderTextItem(*text);
  }
}

void TgtCustomDocumentEngine::SortTextItems(ItemList& list) {
  if (!FNoSorting) {
    // Stable insertion sort: equal Y keeps the order of recording.
    for (size_t i = 1; i < list.size(); ++i) {
      TgtDocumentItem* item = list[i];
      const double y = ItemY(item);
      size_t j = i;
      while (j > 0 && ItemY(list[j - 1]) > y) {
        list[j] = list[j - 1];
        --j;
      }
      list[j] = item;
    }
  }
  // Items on one line (within FYFactor) go left to right.
  double line = -FYFactor;
  for (size_t i = 0; i < list.size(); ++i) {
    TgtDocumentItem* item = list[i];
    const double y = ItemY(item);
    const double x = ItemX(item);
    if (y < line + FYFactor && y == line) {
      size_t j = i;
      while (j > 0 && ItemY(list[j - 1]) >= y && ItemX(list[j - 1]) > x) {
        list[j] = list[j - 1];
        --j;
      }
      list[j] = item;
    }
    line = y;
  }
}

bool TgtCustomDocumentEngine::IsPageToRender(int pageNo) const {
  if (FPagesToRender.empty()) return true;
  rtl::StringList entries;
  entries.SetCommaText(FPagesToRender);
  for (int i = 0; i < entries.Count(); ++i) {
    const std::u16string& entry = entries.Strings(i);
    // An empty entry (a doubled or trailing comma) names no page.
    if (entry.empty()) continue;
    if (std::any_of(entry.begin(), entry.end(), [](char16_t c) { return c != u'-' && (c < u'0' || c > u'9'); }))
      continue;
    const size_t dash = entry.find(u'-');
    if (dash != std::u16string::npos) {
      const int from = StrToInt(entry.substr(0, dash));
      const int to = StrToInt(entry.substr(dash + 1));
      if (pageNo >= from && pageNo <= to) return true;
    } else if (StrToInt(entry) == pageNo) {
      return true;
    }
  }
  return false;
}

void TgtCustomDocumentEngine::DrawPageBorder() {
  const TgtBorder& border = *FPageBorder;
  if (!border.DrawLeft() && !border.DrawRight() && !border.DrawTop() && !border.DrawBottom()) return;
  const TgtPageItem* page = CurrentPageItem();
  if (!page) return;
  const TgtPageSettings& s = *page->FSettings;
  const double w = s.NativeWidth(), h = s.NativeHeight();
  const double l = s.NativeLeftMargin(), t = s.NativeTopMargin();
  const double r = s.NativeRightMargin(), b = s.NativeBottomMargin();
  graphics::Pen pen;
  pen.SetWidth(border.Width());
  pen.SetColor(border.Color());
  pen.SetStyle(border.Style());
  if (border.DrawLeft()) RenderLine(pen, l, t, l, h - b);
  if (border.DrawRight()) RenderLine(pen, w - r, t, w - r, h - b);
  if (border.DrawTop()) RenderLine(pen, l, t, w - r, t);
  if (border.DrawBottom()) RenderLine(pen, l, h - b, w - r, h - b);
}

// --- variables -------------------------------------------------------------------------------------

std::u16string TgtCustomDocumentEngine::SubstitutePageNumbers(const std::u16string& text) {
  std::u16string result = ReplaceAllText(text, u"<%Pg#%>", rtl::IntToStr(FCurrentPage));
  return ReplaceAllText(result, u"<%PgCnt%>", rtl::IntToStr(FPageCount));
}

std::u16string TgtCustomDocumentEngine::SubstituteVariables(const std::u16string& text, bool atRender) {
  std::u16string result = text;
  if (!FPreferences->CalculateVariables() || text.empty()) return result;
  // Every variable is written "<%name%>": most texts hold none.
  if (result.find(u"<%") == std::u16string::npos) return result;
  if (atRender) result = SubstitutePageNumbers(result);

  const rtl::TDateTime now = rtl::Now();
  result = ReplaceAllText(result, u"<%ShortDate%>", rtl::FormatDateTime(kShortDateFormat, now));
  result = ReplaceAllText(result, u"<%ShortTime%>", rtl::FormatDateTime(kShortTimeFormat, now));
  result = ReplaceAllText(result, u"<%LongDate%>", rtl::FormatDateTime(kLongDateFormat, now));
  result = ReplaceAllText(result, u"<%LongTime%>", rtl::FormatDateTime(kLongTimeFormat, now));
  result = ReplaceAllText(result, u"<%Author%>", FDocInfo->Author());
  result = ReplaceAllText(result, u"<%Creator%>", FDocInfo->Creator());
  result = ReplaceAllText(result, u"<%Subject%>", FDocInfo->Subject());
  result = ReplaceAllText(result, u"<%Title%>", FDocInfo->Title());

  if (!OnCalcVariables) return result;
  // One left-to-right pass: a value is inserted and never scanned again, so a
  // value holding its own placeholder cannot make the text grow forever.
  // Each name is asked once; its value serves every occurrence.
  std::u16string out;
  std::vector<std::pair<std::u16string, std::u16string>> values;
  size_t copied = 0, pos = 0;
  while (true) {
    const size_t start = result.find(u"<%", pos);
    if (start == std::u16string::npos) break;
    const size_t end = result.find(u"%>", start + 2);
    if (end == std::u16string::npos) break;
    if (end < start + 3) {  // empty name
      pos = start + 2;
      continue;
    }
    const size_t inner = result.find(u"<%", start + 2);
    if (inner != std::u16string::npos && inner < end) {
      pos = start + 4;
      continue;
    }
    const std::u16string name = result.substr(start + 2, end - start - 2);
    if (SameTextAscii(name, u"Pg#") || SameTextAscii(name, u"PgCnt")) {
      pos = start + 2;
      continue;
    }
    const std::u16string key = LowerAscii(name);
    auto found = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == key; });
    if (found == values.end()) {
      std::u16string value;
      OnCalcVariables(this, name, value);
      values.emplace_back(key, std::move(value));
      found = values.end() - 1;
    }
    out.append(result, copied, start - copied);
    out += found->second;
    copied = end + 2;
    pos = end + 2;
  }
  out.append(result, copied, std::u16string::npos);
  return out;
}

// --- bands -----------------------------------------------------------------------------------------

void TgtCustomDocumentEngine::SetBandType(TgtBandType band) {
  FBandType = band;
  ComputeBandRect();
}

void TgtCustomDocumentEngine::ComputeBandRect() {
  if (!FIsDocumentStarted) return;
  const TgtPageItem* page = CurrentPageItem();
  if (!page) return;
  const TgtPageSettings& s = *page->FSettings;
  const double w = s.NativeWidth(), h = s.NativeHeight();
  const double l = s.NativeLeftMargin(), t = s.NativeTopMargin();
  const double r = s.NativeRightMargin(), b = s.NativeBottomMargin();
  const double hh = s.NativeHeaderHeight(), fh = s.NativeFooterHeight();
  switch (FReferencePoint) {
    case rpPage:
      FBandRect = TgtRect{0, 0, w, h};
      return;
    case rpMargin:
      FBandRect = TgtRect{l, t, w - r, h - b};
      return;
    case rpBand:
      break;
  }
  // Pixel input of another resolution: both axes follow the vertical one.
  const double f = static_cast<double>(FInputYRes) / ScreenDpi();
  double top = t, bottom = h - b;
  switch (FBandType) {
    case btContent:
      top = t + hh;
      bottom = h - fh - b;
      break;
    case btHeader:
      top = t;
      bottom = t + hh;
      break;
    case btFooter:
      top = h - fh - b;
      bottom = h - b;
      break;
    case btWatermark:
    case btStamp:
      break;
  }
  FBandRect = TgtRect{l * f, top * f, (w - r) * f, bottom * f};
}

void TgtCustomDocumentEngine::BeginBand(TgtBandType band, BandItem& item) {
  SetBandType(band);
  FCurrentDocumentItemList = &item.FDocumentItems;
  FCurrentTextItemList = &item.FTextItems;
  FCurrentOffsetY = item.FOffsetY;
}

void TgtCustomDocumentEngine::EndBand(BandItem& item) {
  item.FOffsetY = FCurrentOffsetY;
  SetBandType(btContent);
  if (TgtPageItem* page = CurrentPageItem()) {
    FCurrentDocumentItemList = &page->FDocumentItems;
    FCurrentTextItemList = &page->FTextItems;
    FCurrentOffsetY = page->FOffsetY;
  }
}

void TgtCustomDocumentEngine::ClearBand(BandItem* item) {
  if (!FIsDocumentStarted || !item) return;
  FreeItems(item->FTextItems);
  FreeItems(item->FDocumentItems);
  item->FOffsetY = 0;
}

void TgtCustomDocumentEngine::BeginHeader() {
  if (FIsDocumentStarted) BeginBand(btHeader, *FHeaderItem);
}
void TgtCustomDocumentEngine::EndHeader() {
  if (FIsDocumentStarted) EndBand(*FHeaderItem);
}
void TgtCustomDocumentEngine::ClearHeader() { ClearBand(FHeaderItem.get()); }
void TgtCustomDocumentEngine::BeginFooter() {
  if (FIsDocumentStarted) BeginBand(btFooter, *FFooterItem);
}
void TgtCustomDocumentEngine::EndFooter() {
  if (FIsDocumentStarted) EndBand(*FFooterItem);
}
void TgtCustomDocumentEngine::ClearFooter() { ClearBand(FFooterItem.get()); }
void TgtCustomDocumentEngine::BeginWaterMark() {
  if (FIsDocumentStarted) BeginBand(btWatermark, *FWatermarkItem);
}
void TgtCustomDocumentEngine::EndWaterMark() {
  if (FIsDocumentStarted) EndBand(*FWatermarkItem);
}
void TgtCustomDocumentEngine::ClearWaterMark() { ClearBand(FWatermarkItem.get()); }
void TgtCustomDocumentEngine::BeginStamp() {
  if (FIsDocumentStarted) BeginBand(btStamp, *FStampItem);
}
void TgtCustomDocumentEngine::EndStamp() {
  if (FIsDocumentStarted) EndBand(*FStampItem);
}
void TgtCustomDocumentEngine::ClearStamp() { ClearBand(FStampItem.get()); }

// --- states and working page -------------------------------------------------------------------------

void TgtCustomDocumentEngine::CopyStateInto(EngineState& s) const {
  s.FFont = FFont;
  s.FBrush = FBrush;
  s.FPen = FPen;
  s.FImageSettings->Assign(*FImageSettings);
  s.FTextFormatting->Assign(*FTextFormatting);
  s.FTableSettings->Assign(*FTableSettings);
  CopyTextEffects(*s.FTextEffects, *FTextEffects);
  s.FPage->Assign(*FPage);
}

void TgtCustomDocumentEngine::CopyStateFrom(const EngineState& s) {
  FFont = s.FFont;
  FBrush = s.FBrush;
  FPen = s.FPen;
  FImageSettings->Assign(*s.FImageSettings);
  FTextFormatting->Assign(*s.FTextFormatting);
  FTableSettings->Assign(*s.FTableSettings);
  CopyTextEffects(*FTextEffects, *s.FTextEffects);
  FPage->Assign(*s.FPage);
}

int TgtCustomDocumentEngine::SaveEngineState() {
  if (!FIsDocumentStarted || !FEngineStateList) return -1;
  auto state = std::make_unique<EngineState>();
  CopyStateInto(*state);
  FEngineStateList->push_back(std::move(state));
  return static_cast<int>(FEngineStateList->size()) - 1;
}

void TgtCustomDocumentEngine::RestoreEngineState(int index) {
  if (!FIsDocumentStarted || !FEngineStateList) return;
  const int count = static_cast<int>(FEngineStateList->size());
  if (index == -1) index = count - 1;
  if (index < 0 || index >= count) {
    ReportError<EInvalidEngineState>();
    return;
  }
  CopyStateFrom(*(*FEngineStateList)[static_cast<size_t>(index)]);
}

void TgtCustomDocumentEngine::ClearEngineStates() {
  if (FIsDocumentStarted && FEngineStateList) FEngineStateList->clear();
}

void TgtCustomDocumentEngine::SetWorkingPage(int pageNo) {
  if (!FIsDocumentStarted || FPreferences->ProcessAfterEachPage()) return;
  if (pageNo < 1 || pageNo > FPageCount) {
    ReportError<EInvalidPageNumber>();
    return;
  }
  TgtPageItem* target = GetPageItem(pageNo - 1);
  if (!target) return;
  if (TgtPageItem* current = CurrentPageItem()) {
    current->FOffsetY = FCurrentOffsetY;
    FreeCanvas();
    ReplayMetafile(*FMetafile, 0, 0);
  }
  FCurrentPage = pageNo;
  FCurrentDocumentItemList = &target->FDocumentItems;
  FCurrentTextItemList = &target->FTextItems;
  FCurrentOffsetY = target->FOffsetY;
  // The new recording is sized from the page it records.
  StartCanvas(*target);
  ComputeBandRect();
}

}  // namespace docengine
