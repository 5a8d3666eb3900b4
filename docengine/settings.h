#pragma once
// The engine's settings objects: page, image, paragraph, border, table,
// frame, text effects, line art, preferences and document information.
//
// Lengths are stored in engine pixels. A unit-bearing setter stores
// value x NativeFactor() and its getter returns stored / NativeFactor(), so a
// change of unit never converts what is stored, only how it reads.
//
// Objects whose parent is a shared-settings component (TgtDocSettings) pass
// every change on to the registered engines whose own value still equals the
// shared one, before changing their own value; an engine that was given its
// own value keeps it.
#include <cstdint>
#include <memory>
#include <string>

#include "docengine/types.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/color.h"
#include "platform/graphics/pen.h"
#include "platform/rtl/classes.h"

namespace docengine {

class TgtDocSettings;

struct PaperDimensions {
  double Width;   // inches, portrait
  double Height;
};
// The table entry of a named size; Custom has none (nullptr).
const PaperDimensions* PaperSizeEntry(TgtPaperSize size);

class TgtPageSettings : public rtl::Persistent {
 public:
  // parent: an engine, a TgtDocSettings or none; not owned. A new page is A4
  // portrait in screen pixels.
  explicit TgtPageSettings(rtl::Object* parent = nullptr);
  TgtPageSettings(const TgtPageSettings&) = delete;
  TgtPageSettings& operator=(const TgtPageSettings&) = delete;

  TgtPaperSize PaperSize() const { return FPaperSize; }
  // A named size fills width and height from the table (swapped in
  // landscape); Custom keeps the stored size.
  void SetPaperSize(TgtPaperSize value);
  TPrinterOrientation Orientation() const { return FOrientation; }
  // Swaps width and height when the orientation changes.
  void SetOrientation(TPrinterOrientation value);
  // Width and height can be set only while the paper size is Custom; any
  // other set is ignored.
  double Width() const { return FWidth / FNativeFactor; }
  void SetWidth(double value);
  double Height() const { return FHeight / FNativeFactor; }
  void SetHeight(double value);
  double LeftMargin() const { return FLeftMargin / FNativeFactor; }
  void SetLeftMargin(double value);
  double RightMargin() const { return FRightMargin / FNativeFactor; }
  void SetRightMargin(double value);
  double TopMargin() const { return FTopMargin / FNativeFactor; }
  void SetTopMargin(double value);
  double BottomMargin() const { return FBottomMargin / FNativeFactor; }
  void SetBottomMargin(double value);
  double HeaderHeight() const { return FHeaderHeight / FNativeFactor; }
  void SetHeaderHeight(double value);
  double FooterHeight() const { return FFooterHeight / FNativeFactor; }
  void SetFooterHeight(double value);
  int32_t BinNumber() const { return FBinNumber; }
  void SetBinNumber(int32_t value) { FBinNumber = value; }

  rtl::Object* Parent() const { return FParent; }
  double NativeFactor() const { return FNativeFactor; }
  void SetNativeFactor(double factor) { FNativeFactor = factor; }

  // The stored values in engine pixels.
  double NativeWidth() const { return FWidth; }
  double NativeHeight() const { return FHeight; }
  double NativeLeftMargin() const { return FLeftMargin; }
  double NativeRightMargin() const { return FRightMargin; }
  double NativeTopMargin() const { return FTopMargin; }
  double NativeBottomMargin() const { return FBottomMargin; }
  double NativeHeaderHeight() const { return FHeaderHeight; }
  double NativeFooterHeight() const { return FFooterHeight; }

  // Copies the stored values (pixels), not the parent or the factor.
  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtPageSettings"; }

 private:
  TgtDocSettings* SharedParent() const;
  void SetLength(double TgtPageSettings::*field, double value, bool customOnly);

  double FFooterHeight = 0;
  double FWidth = 0;
  double FBottomMargin = 0;
  double FTopMargin = 0;
  double FHeight = 0;
  double FRightMargin = 0;
  double FLeftMargin = 0;
  double FHeaderHeight = 0;
  TgtPaperSize FPaperSize = TgtPaperSize::A4;
  TPrinterOrientation FOrientation = poPortrait;
  int32_t FBinNumber = 0;
  rtl::Object* FParent = nullptr;
  double FNativeFactor = 1.0;
};

class TgtImageSettings : public rtl::Persistent {
 public:
  // parent: an engine, an image item, an engine state or none; not owned.
  TgtImageSettings();
  explicit TgtImageSettings(rtl::Object* parent);
  TgtImageSettings(const TgtImageSettings&) = delete;
  TgtImageSettings& operator=(const TgtImageSettings&) = delete;

  int32_t SourceDPI() const { return FSourceDPI; }
  void SetSourceDPI(int32_t value) { FSourceDPI = value; }
  TgtOutputImageFormat OutputImageFormat() const { return FOutputImageFormat; }
  // With an engine parent, a format the engine cannot write raises
  // ExInvalidImageFormat and the old format stays.
  void SetOutputImageFormat(TgtOutputImageFormat value);
  graphics::PixelFormat ImagePixelFormat() const { return FImagePixelFormat; }
  void SetImagePixelFormat(graphics::PixelFormat value) { FImagePixelFormat = value; }
  int JPEGQuality() const { return FJPEGQuality; }
  void SetJPEGQuality(int value);  // kept within 1..100
  int Opacity() const { return FOpacity; }
  void SetOpacity(int value);  // kept within 0..100
  bool Center() const { return FCenter; }
  void SetCenter(bool value) { FCenter = value; }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool value) { FStretch = value; }
  bool AutoSize() const { return FAutosize; }
  void SetAutoSize(bool value) { FAutosize = value; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value) { FTransparent = value; }
  bool KeepAspectRatio() const { return FKeepAspectRatio; }
  void SetKeepAspectRatio(bool value) { FKeepAspectRatio = value; }
  int32_t Inclination() const { return FInclination; }
  void SetInclination(int32_t value) { FInclination = value; }
  bool IsFrame() const { return FIsFrame; }
  void SetIsFrame(bool value) { FIsFrame = value; }

  rtl::Object* Parent() const { return FParent; }

  // Copies field by field; the output format goes through its setter, so a
  // rejected format raises with the fields before it already copied.
  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtImageSettings"; }

 private:
  rtl::Object* FParent = nullptr;
  bool FCenter = false;
  bool FAutosize = false;
  bool FStretch = false;
  bool FTransparent = false;
  bool FKeepAspectRatio = false;
  int32_t FInclination = 0;
  bool FIsFrame = false;
  TgtOutputImageFormat FOutputImageFormat = ifJPEG;
  graphics::PixelFormat FImagePixelFormat = graphics::pf24bit;
  int FJPEGQuality = 100;
  int32_t FSourceDPI = 0;
  int FOpacity = 100;
};

class TgtBorder : public rtl::Persistent {
 public:
  bool DrawLeft() const { return FDrawLeft; }
  void SetDrawLeft(bool value) { FDrawLeft = value; }
  bool DrawRight() const { return FDrawRight; }
  void SetDrawRight(bool value) { FDrawRight = value; }
  bool DrawTop() const { return FDrawTop; }
  void SetDrawTop(bool value) { FDrawTop = value; }
  bool DrawBottom() const { return FDrawBottom; }
  void SetDrawBottom(bool value) { FDrawBottom = value; }
  graphics::Color Color() const { return FColor; }
  void SetColor(graphics::Color value) { FColor = value; }
  graphics::PenStyle Style() const { return FStyle; }
  void SetStyle(graphics::PenStyle value) { FStyle = value; }
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t value) { FWidth = value; }

  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtBorder"; }

 private:
  bool FDrawBottom = false;
  bool FDrawLeft = false;
  bool FDrawTop = false;
  bool FDrawRight = false;
  int32_t FWidth = 1;
  graphics::Color FColor = graphics::clBlack;
  graphics::PenStyle FStyle = graphics::psSolid;
};

class TgtParaBorder : public TgtBorder {
 public:
  int32_t SpaceFromText() const { return FSpaceFromText; }
  void SetSpaceFromText(int32_t value) { FSpaceFromText = value; }

  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtParaBorder"; }

 private:
  int32_t FSpaceFromText = 0;
};

class TgtTextFormatting : public rtl::Persistent {
 public:
  TgtTextFormatting();
  ~TgtTextFormatting() override;
  TgtTextFormatting(const TgtTextFormatting&) = delete;
  TgtTextFormatting& operator=(const TgtTextFormatting&) = delete;

  TgtHAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TgtHAlignment value) { FAlignment = value; }
  double BeforeSpace() const { return FBeforeSpace / FNativeFactor; }
  void SetBeforeSpace(double value) { FBeforeSpace = value * FNativeFactor; }
  double FirstLineIndent() const { return FFirstLineIndent / FNativeFactor; }
  void SetFirstLineIndent(double value) { FFirstLineIndent = value * FNativeFactor; }
  double LeftIndent() const { return FLeftIndent / FNativeFactor; }
  void SetLeftIndent(double value) { FLeftIndent = value * FNativeFactor; }
  double RightIndent() const { return FRightIndent / FNativeFactor; }
  void SetRightIndent(double value) { FRightIndent = value * FNativeFactor; }
  // A multiplier, not a length.
  double LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(double value) { FLineSpacing = value; }
  TgtParaBorder& Border() const { return *FBorder; }
  void SetBorder(const TgtParaBorder& border) { FBorder->Assign(border); }

  double NativeFactor() const { return FNativeFactor; }
  void SetNativeFactor(double factor) { FNativeFactor = factor; }
  double NativeBeforeSpace() const { return FBeforeSpace; }
  double NativeFirstLineIndent() const { return FFirstLineIndent; }
  double NativeLeftIndent() const { return FLeftIndent; }
  double NativeRightIndent() const { return FRightIndent; }

  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtTextFormatting"; }

 private:
  double FBeforeSpace = 0;
  double FLeftIndent = 0;
  double FRightIndent = 0;
  double FFirstLineIndent = 0;
  double FLineSpacing = 1.0;
  TgtHAlignment FAlignment = haLeft;
  double FNativeFactor = 1.0;
  std::unique_ptr<TgtParaBorder> FBorder;
};

class TgtTableSettings : public rtl::Persistent {
 public:
  double ColumnWidth() const { return FColumnWidth / FNativeFactor; }
  void SetColumnWidth(double value) { FColumnWidth = value * FNativeFactor; }
  double RowHeight() const { return FRowHeight / FNativeFactor; }
  void SetRowHeight(double value) { FRowHeight = value * FNativeFactor; }
  double TitleHeight() const { return FTitleHeight / FNativeFactor; }
  void SetTitleHeight(double value) { FTitleHeight = value * FNativeFactor; }
  TgtRect InternalMargin() const;
  void SetInternalMargin(const TgtRect& value);
  bool AutoAdjustColumnWidth() const { return FAutoAdjustColumnWidth; }
  void SetAutoAdjustColumnWidth(bool value) { FAutoAdjustColumnWidth = value; }
  bool EnableTitle() const { return FEnableTitle; }
  void SetEnableTitle(bool value) { FEnableTitle = value; }

  double NativeFactor() const { return FNativeFactor; }
  void SetNativeFactor(double factor) { FNativeFactor = factor; }
  double NativeColumnWidth() const { return FColumnWidth; }
  double NativeRowHeight() const { return FRowHeight; }
  double NativeTitleHeight() const { return FTitleHeight; }
  const TgtRect& NativeInternalMargin() const { return FInternalMargin; }

  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtTableSettings"; }

 private:
  double FColumnWidth = 0;
  double FRowHeight = 0;
  TgtRect FInternalMargin;
  bool FAutoAdjustColumnWidth = false;
  bool FEnableTitle = false;
  double FTitleHeight = 0;
  double FNativeFactor = 1.0;
};

class TgtFrame : public rtl::Persistent {
 public:
  // parent: an engine or none; not owned.
  explicit TgtFrame(rtl::Object* parent = nullptr) : FParent(parent) {}
  TgtFrame(const TgtFrame&) = delete;
  TgtFrame& operator=(const TgtFrame&) = delete;

  bool IsLeft() const { return FIsLeft; }
  void SetIsLeft(bool value) { FIsLeft = value; }
  bool IsRight() const { return FIsRight; }
  void SetIsRight(bool value) { FIsRight = value; }
  bool IsTop() const { return FIsTop; }
  void SetIsTop(bool value) { FIsTop = value; }
  bool IsBottom() const { return FIsBottom; }
  void SetIsBottom(bool value) { FIsBottom = value; }
  // In the engine's unit when the parent is an engine; otherwise stored and
  // returned as given.
  TgtRect InternalMargin() const;
  void SetInternalMargin(const TgtRect& value);
  const TgtRect& NativeInternalMargin() const { return FInternalMargin; }

  rtl::Object* Parent() const { return FParent; }

  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtFrame"; }

 private:
  rtl::Object* FParent = nullptr;
  bool FIsLeft = true;
  bool FIsRight = true;
  bool FIsTop = true;
  bool FIsBottom = true;
  TgtRect FInternalMargin;
};

class TgtTextEffects : public rtl::Persistent {
 public:
  TgtTextRenderMode TextRenderMode() const { return FTextRenderMode; }
  void SetTextRenderMode(TgtTextRenderMode value) { FTextRenderMode = value; }
  TgtTextRise TextRise() const { return FTextRise; }
  void SetTextRise(TgtTextRise value) { FTextRise = value; }
  int Opacity() const { return FOpacity; }
  void SetOpacity(int value);  // kept within 0..100

  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtTextEffects"; }

 private:
  TgtTextRenderMode FTextRenderMode = trmFill;
  TgtTextRise FTextRise = trNormal;
  int FOpacity = 100;
};

class TgtLineArtSettings : public rtl::Persistent {
 public:
  int Opacity() const { return FOpacity; }
  void SetOpacity(int value);  // kept within 0..100

  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtLineArtSettings"; }

 private:
  int FOpacity = 100;
};

// Switches that steer the engine's document lifecycle.
class TgtPreferences : public rtl::Persistent {
 public:
  // parent: a TgtDocSettings or none; not owned.
  explicit TgtPreferences(rtl::Object* parent = nullptr) : FParent(parent) {}
  TgtPreferences(const TgtPreferences&) = delete;
  TgtPreferences& operator=(const TgtPreferences&) = delete;

  bool OpenAfterCreate() const { return FOpenAfterCreate; }
  void SetOpenAfterCreate(bool value) { Set(&TgtPreferences::FOpenAfterCreate, value); }
  bool EmailAfterCreate() const { return FEmailAfterCreate; }
  void SetEmailAfterCreate(bool value) { Set(&TgtPreferences::FEmailAfterCreate, value); }
  bool OutputToUserStream() const { return FOutputToUserStream; }
  void SetOutputToUserStream(bool value) { Set(&TgtPreferences::FOutputToUserStream, value); }
  bool ProcessAfterEachPage() const { return FProcessAfterEachPage; }
  void SetProcessAfterEachPage(bool value) { Set(&TgtPreferences::FProcessAfterEachPage, value); }
  bool ShowSetupDialog() const { return FShowSetupDialog; }
  void SetShowSetupDialog(bool value) { Set(&TgtPreferences::FShowSetupDialog, value); }
  // Only stored: never passed on to engines.
  bool CalculateVariables() const { return FCalculateVariables; }
  void SetCalculateVariables(bool value) { FCalculateVariables = value; }
  bool UseImagesAsResources() const { return FUseImagesAsResources; }
  void SetUseImagesAsResources(bool value) { Set(&TgtPreferences::FUseImagesAsResources, value); }

  rtl::Object* Parent() const { return FParent; }

  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtPreferences"; }

 private:
  void Set(bool TgtPreferences::*field, bool value);

  rtl::Object* FParent = nullptr;
  bool FProcessAfterEachPage = false;
  bool FOutputToUserStream = false;
  bool FOpenAfterCreate = true;
  bool FEmailAfterCreate = false;
  bool FShowSetupDialog = true;
  bool FCalculateVariables = true;
  bool FUseImagesAsResources = true;
};

class TgtDocInfo : public rtl::Persistent {
 public:
  // parent: a TgtDocSettings or none; not owned.
  explicit TgtDocInfo(rtl::Object* parent = nullptr) : FParent(parent) {}
  TgtDocInfo(const TgtDocInfo&) = delete;
  TgtDocInfo& operator=(const TgtDocInfo&) = delete;

  const std::u16string& Author() const { return FAuthor; }
  void SetAuthor(const std::u16string& value) { Set(&TgtDocInfo::FAuthor, value); }
  const std::u16string& Subject() const { return FSubject; }
  void SetSubject(const std::u16string& value) { Set(&TgtDocInfo::FSubject, value); }
  const std::u16string& Creator() const { return FCreator; }
  void SetCreator(const std::u16string& value) { Set(&TgtDocInfo::FCreator, value); }
  const std::u16string& Title() const { return FTitle; }
  void SetTitle(const std::u16string& value) { Set(&TgtDocInfo::FTitle, value); }
  const std::u16string& Keywords() const { return FKeywords; }
  void SetKeywords(const std::u16string& value) { Set(&TgtDocInfo::FKeywords, value); }

  rtl::Object* Parent() const { return FParent; }

  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtDocInfo"; }

 private:
  void Set(std::u16string TgtDocInfo::*field, const std::u16string& value);

  rtl::Object* FParent = nullptr;
  std::u16string FCreator;
  std::u16string FTitle;
  std::u16string FKeywords;
  std::u16string FAuthor;
  std::u16string FSubject;
};

}  // namespace docengine
