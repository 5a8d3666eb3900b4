#include "docengine/settings.h"

#include <algorithm>
#include <utility>

#include "docengine/doc_settings.h"
#include "docengine/engine_base.h"
#include "docengine/engine_host.h"
#include "docengine/utils.h"

namespace docengine {

namespace {

// Width and height in inches, portrait, exactly as the named sizes are
// known; a few entries are wider than tall or differ from their name on
// purpose and are kept as they are.
constexpr PaperDimensions kPaperSizes[] = {
    {8.5, 11},         // Letter
    {8.5, 11},         // LetterSmall
    {11, 17},          // Tabloid
    {17, 11},          // Ledger
    {8.5, 14},         // Legal
    {5.5, 8.5},        // Statement
    {7.25, 10.5},      // Executive
    {11.6929, 16.5354},  // A3
    {8.2677, 11.6929},   // A4
    {8.2677, 11.6929},   // A4Small
    {5.8267, 8.2677},    // A5
    {9.8425, 13.8976},   // B4
    {6.9291, 9.8425},    // B5
    {8.5, 13},         // Folio
    {8.4645, 10.8267},   // Quarto
    {10, 14},          // ps10X14
    {10, 17},          // ps11X17
    {8.5, 11},         // Note
    {4.125, 9.5},      // Env10
    {4.5, 10.375},     // Env11
    {4.75, 11},        // Env12
    {5, 11.5},         // Env14
    {17, 22},          // CSheet
    {22, 34},          // DSheet
    {34, 44},          // ESheet
    {4.3307, 8.6614},    // EnvDL
    {6.3779, 9.0157},    // EnvC5
    {12.7559, 18.0314},  // EnvC3
    {9.1057, 12.7559},   // EnvC4
    {4.4881, 6.3779},    // EnvC6
    {4.4881, 9.0157},    // EnvC65
    {9.8425, 13.8976},   // EnvB4
    {6.9291, 9.8425},    // EnvB5
    {6.9291, 4.9212},    // EnvB6
    {4.3307, 9.0551},    // EnvItaly
    {3.875, 7.5},      // EnvMonarch
    {3.625, 6.5},      // EnvPersonal
    {14.875, 11},      // FanfoldUS
    {8.5, 12},         // FanfoldStdGerman
    {9.8425, 13.8976},   // ISOB4
};
static_assert(std::size(kPaperSizes) == static_cast<size_t>(TgtPaperSize::Custom));

TgtDocSettings* AsDocSettings(rtl::Object* parent) { return dynamic_cast<TgtDocSettings*>(parent); }

}  // namespace

const PaperDimensions* PaperSizeEntry(TgtPaperSize size) {
  const auto i = static_cast<size_t>(size);
  return i < std::size(kPaperSizes) ? &kPaperSizes[i] : nullptr;
}

// --- page -------------------------------------------------------------------------------

TgtPageSettings::TgtPageSettings(rtl::Object* parent) : FParent(parent) { SetPaperSize(TgtPaperSize::A4); }

TgtDocSettings* TgtPageSettings::SharedParent() const { return AsDocSettings(FParent); }

void TgtPageSettings::SetPaperSize(TgtPaperSize value) {
  if (TgtDocSettings* shared = SharedParent()) {
    for (EngineHost* engine : shared->EngineList()) {
      TgtPageSettings& page = engine->Page();
      if (&page != this && page.FPaperSize == FPaperSize) page.SetPaperSize(value);
    }
  }
  FPaperSize = value;
  const PaperDimensions* entry = PaperSizeEntry(value);
  if (!entry) return;
  const double w = entry->Width * 72 * PixelsPerPoint();
  const double h = entry->Height * 72 * PixelsPerPoint();
  if (FOrientation == poPortrait) {
    FWidth = w;
    FHeight = h;
  } else {
    FWidth = h;
    FHeight = w;
  }
}

void TgtPageSettings::SetOrientation(TPrinterOrientation value) {
  if (value == FOrientation) return;
  if (TgtDocSettings* shared = SharedParent()) {
    for (EngineHost* engine : shared->EngineList()) {
      TgtPageSettings& page = engine->Page();
      if (&page != this && page.FOrientation == FOrientation) page.SetOrientation(value);
    }
  }
  std::swap(FWidth, FHeight);
  FOrientation = value;
}

void TgtPageSettings::SetLength(double TgtPageSettings::*field, double value, bool customOnly) {
  if (customOnly && FPaperSize != TgtPaperSize::Custom) return;
  if (TgtDocSettings* shared = SharedParent()) {
    for (EngineHost* engine : shared->EngineList()) {
      TgtPageSettings& page = engine->Page();
      if (&page == this || (customOnly && page.FPaperSize != TgtPaperSize::Custom)) continue;
      // The engine's value is written in pixels at this object's factor.
      if (page.*field == this->*field) page.*field = value * FNativeFactor;
    }
  }
  this->*field = value * FNativeFactor;
}

void TgtPageSettings::SetWidth(double value) { SetLength(&TgtPageSettings::FWidth, value, true); }
void TgtPageSettings::SetHeight(double value) { SetLength(&TgtPageSettings::FHeight, value, true); }
void TgtPageSettings::SetLeftMargin(double value) { SetLength(&TgtPageSettings::FLeftMargin, value, false); }
void TgtPageSettings::SetRightMargin(double value) { SetLength(&TgtPageSettings::FRightMargin, value, false); }
void TgtPageSettings::SetTopMargin(double value) { SetLength(&TgtPageSettings::FTopMargin, value, false); }
void TgtPageSettings::SetBottomMargin(double value) { SetLength(&TgtPageSettings::FBottomMargin, value, false); }
void TgtPageSettings::SetHeaderHeight(double value) { SetLength(&TgtPageSettings::FHeaderHeight, value, false); }
void TgtPageSettings::SetFooterHeight(double value) { SetLength(&TgtPageSettings::FFooterHeight, value, false); }

void TgtPageSettings::Assign(const rtl::Persistent& source) {
  const auto* s = dynamic_cast<const TgtPageSettings*>(&source);
  if (!s) return rtl::Persistent::Assign(source);
  FPaperSize = s->FPaperSize;
  FWidth = s->FWidth;
  FHeight = s->FHeight;
  FFooterHeight = s->FFooterHeight;
  FHeaderHeight = s->FHeaderHeight;
  FLeftMargin = s->FLeftMargin;
  FBinNumber = s->FBinNumber;
  FRightMargin = s->FRightMargin;
  FTopMargin = s->FTopMargin;
  FBottomMargin = s->FBottomMargin;
  FOrientation = s->FOrientation;
}

// --- image --------------------------------------------------------------------------------

TgtImageSettings::TgtImageSettings() : TgtImageSettings(nullptr) {}

TgtImageSettings::TgtImageSettings(rtl::Object* parent) : FParent(parent), FSourceDPI(ScreenDpi()) {}

void TgtImageSettings::SetOutputImageFormat(TgtOutputImageFormat value) {
  if (EngineHost* engine = AsEngine(FParent)) {
    std::u16string description;
    if (!engine->IsImageFormatSupported(value, description)) throw ExInvalidImageFormat();
  }
  FOutputImageFormat = value;
}

void TgtImageSettings::SetJPEGQuality(int value) { FJPEGQuality = std::clamp(value, 1, 100); }
void TgtImageSettings::SetOpacity(int value) { FOpacity = std::clamp(value, 0, 100); }

void TgtImageSettings::Assign(const rtl::Persistent& source) {
  const auto* s = dynamic_cast<const TgtImageSettings*>(&source);
  if (!s) return rtl::Persistent::Assign(source);
  FCenter = s->FCenter;
  FAutosize = s->FAutosize;
  FStretch = s->FStretch;
  FTransparent = s->FTransparent;
  FKeepAspectRatio = s->FKeepAspectRatio;
  FInclination = s->FInclination;
  SetOutputImageFormat(s->FOutputImageFormat);
  FImagePixelFormat = s->FImagePixelFormat;
  FJPEGQuality = s->FJPEGQuality;
  FSourceDPI = s->FSourceDPI;
  FIsFrame = s->FIsFrame;
  FOpacity = s->FOpacity;
}

// --- borders and paragraphs ---------------------------------------------------------------

void TgtBorder::Assign(const rtl::Persistent& source) {
  const auto* s = dynamic_cast<const TgtBorder*>(&source);
  if (!s) return rtl::Persistent::Assign(source);
  FDrawLeft = s->FDrawLeft;
  FDrawRight = s->FDrawRight;
  FDrawTop = s->FDrawTop;
  FDrawBottom = s->FDrawBottom;
  FWidth = s->FWidth;
  FColor = s->FColor;
  FStyle = s->FStyle;
}

void TgtParaBorder::Assign(const rtl::Persistent& source) {
  if (const auto* s = dynamic_cast<const TgtParaBorder*>(&source)) FSpaceFromText = s->FSpaceFromText;
  TgtBorder::Assign(source);
}

TgtTextFormatting::TgtTextFormatting() : FBorder(std::make_unique<TgtParaBorder>()) {}
TgtTextFormatting::~TgtTextFormatting() = default;

void TgtTextFormatting::Assign(const rtl::Persistent& source) {
  const auto* s = dynamic_cast<const TgtTextFormatting*>(&source);
  if (!s) return rtl::Persistent::Assign(source);
  FBeforeSpace = s->FBeforeSpace;
  FFirstLineIndent = s->FFirstLineIndent;
  FLeftIndent = s->FLeftIndent;
  FRightIndent = s->FRightIndent;
  FLineSpacing = s->FLineSpacing;
  FAlignment = s->FAlignment;
  FBorder->Assign(*s->FBorder);
}

// --- tables and frames --------------------------------------------------------------------

TgtRect TgtTableSettings::InternalMargin() const { return ScaleGtRect(FInternalMargin, 1 / FNativeFactor); }

void TgtTableSettings::SetInternalMargin(const TgtRect& value) { FInternalMargin = ScaleGtRect(value, FNativeFactor); }

void TgtTableSettings::Assign(const rtl::Persistent& source) {
  const auto* s = dynamic_cast<const TgtTableSettings*>(&source);
  if (!s) return rtl::Persistent::Assign(source);
  FAutoAdjustColumnWidth = s->FAutoAdjustColumnWidth;
  FColumnWidth = s->FColumnWidth;
  FRowHeight = s->FRowHeight;
  FInternalMargin = s->FInternalMargin;
  FEnableTitle = s->FEnableTitle;
  FTitleHeight = s->FTitleHeight;
}

TgtRect TgtFrame::InternalMargin() const {
  const EngineHost* engine = AsEngine(FParent);
  if (!engine) return FInternalMargin;
  const double f = engine->NativeConversionFactor();
  return TgtRect{FInternalMargin.Left / f, FInternalMargin.Top / f, FInternalMargin.Right / f,
                 FInternalMargin.Bottom / f};
}

void TgtFrame::SetInternalMargin(const TgtRect& value) {
  const EngineHost* engine = AsEngine(FParent);
  FInternalMargin = engine ? ScaleGtRect(value, engine->NativeConversionFactor()) : value;
}

void TgtFrame::Assign(const rtl::Persistent& source) {
  const auto* s = dynamic_cast<const TgtFrame*>(&source);
  if (!s) return rtl::Persistent::Assign(source);
  FIsLeft = s->FIsLeft;
  FIsRight = s->FIsRight;
  FIsTop = s->FIsTop;
  FIsBottom = s->FIsBottom;
  FInternalMargin = s->FInternalMargin;
}

// --- effects ------------------------------------------------------------------------------

void TgtTextEffects::SetOpacity(int value) { FOpacity = std::clamp(value, 0, 100); }

void TgtTextEffects::Assign(const rtl::Persistent& source) {
  const auto* s = dynamic_cast<const TgtTextEffects*>(&source);
  if (!s) return rtl::Persistent::Assign(source);
  FTextRenderMode = s->FTextRenderMode;
  FTextRise = s->FTextRise;
  FOpacity = s->FOpacity;
}

void TgtLineArtSettings::SetOpacity(int value) { FOpacity = std::clamp(value, 0, 100); }

void TgtLineArtSettings::Assign(const rtl::Persistent& source) {
  const auto* s = dynamic_cast<const TgtLineArtSettings*>(&source);
  if (!s) return rtl::Persistent::Assign(source);
  FOpacity = s->FOpacity;
}

// --- preferences and document information ---------------------------------------------

void TgtPreferences::Set(bool TgtPreferences::*field, bool value) {
  if (TgtDocSettings* shared = AsDocSettings(FParent)) {
    for (EngineHost* engine : shared->EngineList()) {
      TgtPreferences& prefs = engine->Preferences();
      if (&prefs != this && prefs.*field == this->*field) prefs.Set(field, value);
    }
  }
  this->*field = value;
}

void TgtPreferences::Assign(const rtl::Persistent& source) {
  const auto* s = dynamic_cast<const TgtPreferences*>(&source);
  if (!s) return rtl::Persistent::Assign(source);
  FProcessAfterEachPage = s->FProcessAfterEachPage;
  FOutputToUserStream = s->FOutputToUserStream;
  FOpenAfterCreate = s->FOpenAfterCreate;
  FEmailAfterCreate = s->FEmailAfterCreate;
  FShowSetupDialog = s->FShowSetupDialog;
  FCalculateVariables = s->FCalculateVariables;
  FUseImagesAsResources = s->FUseImagesAsResources;
}

void TgtDocInfo::Set(std::u16string TgtDocInfo::*field, const std::u16string& value) {
  const std::u16string newValue = value;  // value may be one of the fields changed below
  if (TgtDocSettings* shared = AsDocSettings(FParent)) {
    for (EngineHost* engine : shared->EngineList()) {
      TgtDocInfo& info = engine->DocInfo();
      if (&info != this && info.*field == this->*field) info.Set(field, newValue);
    }
  }
  this->*field = newValue;
}

void TgtDocInfo::Assign(const rtl::Persistent& source) {
  const auto* s = dynamic_cast<const TgtDocInfo*>(&source);
  if (!s) return rtl::Persistent::Assign(source);
  FAuthor = s->FAuthor;
  FCreator = s->FCreator;
  FKeywords = s->FKeywords;
  FSubject = s->FSubject;
  FTitle = s->FTitle;
}

}  // namespace docengine
