// Fonts and metrics of the text styles while a document is formatted: one
// entry per style, made on first use. The fast cache keeps a context of its
// own per style with the font left selected; the low-resource cache measures
// on the one formatting canvas and selects the style's font at every request.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"
#include "richtext/model/rv_style.h"

namespace richtext {

class TCustomRVData;

class TRVFontInfoCacheItem {
 public:
  TRVBiDiMode LastBiDiMode = rvbdUnspecified;
  gdi::Canvas* Canvas = nullptr;  // own canvas (fast cache) or the formatting canvas
  gdi::TextMetricW TextMetric{};
  int32_t ExtraFontInfo = 0;  // reduced font height of sub- and superscript styles
  const TFontInfo* FontInfo = nullptr;
  int32_t VerticalOffset = 0;
  int32_t EmptyLineHeight = 0;
  int32_t AverageCharWidth = 0;
  int32_t HyphenWidth = 0;
  int32_t HyphenWidthFC = 0;
  int Rotation = 0;
  bool UseVerticalFont = false;
  bool Computed = false;

 private:
  friend class TRVFontInfoCache;
  friend class TRVFontInfoCacheFast;
  std::unique_ptr<gdi::Canvas> ownCanvas_;
  // The entry of a style with the very same font whose canvas and
  // measurements this one uses (styles that differ only in colour).
  TRVFontInfoCacheItem* donor_ = nullptr;
};

class TRVFontInfoCache {
 public:
  // ACanvas measures; when ADrawCanvas differs it is a reference canvas of
  // FormatCanvasFactor times the resolution and values are scaled down.
  TRVFontInfoCache(TCustomRVData* AData, TRVStyle* ARVStyle, gdi::Canvas* ACanvas, gdi::Canvas* ADrawCanvas,
                   bool ACanUseCustomPPI);
  virtual ~TRVFontInfoCache();
  TRVFontInfoCache(const TRVFontInfoCache&) = delete;
  TRVFontInfoCache& operator=(const TRVFontInfoCache&) = delete;

  // The entry of a text style; a number outside the sheet gives the one
  // entry shared by all invalid numbers.
  virtual TRVFontInfoCacheItem* GetItems(int StyleNo) = 0;
  void Clear();
  TCustomRVData* Owner() const { return owner_; }
  bool ScaledCanvas() const { return drawCanvas_ != canvas_; }
  int Count() const { return static_cast<int>(items_.size()); }

  TRVBiDiMode CurParaBiDiMode = rvbdUnspecified;
  bool IgnoreParaBiDiMode = false;
  int LastTextStyle = -1;
  int Rotation = 0;
  bool UseVerticalFonts = false;
  // How many times a style's font was applied to a canvas.
  int FontSelections = 0;

 protected:
  TRVFontInfoCacheItem* Slot(int StyleNo, bool& Invalid);
  bool NeedsMetrics(const TRVFontInfoCacheItem& Item) const;
  bool VerticalFor(int StyleNo) const;
  void Apply(gdi::Canvas& Canvas, int StyleNo, const int* ScriptHeight, bool IgnoreSubSuperScript);
  // Steps shared by both caches once the font is on the item's canvas.
  void ComputeMetrics(TRVFontInfoCacheItem& Item, int StyleNo);
  TRVBiDiMode BiDiForApply() const { return IgnoreParaBiDiMode ? rvbdUnspecified : CurParaBiDiMode; }

  TCustomRVData* owner_;
  TRVStyle* style_;
  gdi::Canvas* canvas_;
  gdi::Canvas* drawCanvas_;
  bool canUseCustomPPI_;
  std::vector<std::unique_ptr<TRVFontInfoCacheItem>> items_;
  std::unique_ptr<TRVFontInfoCacheItem> invalid_;
  // Entries with a canvas of their own, by everything of their style that
  // reaches the font or the measuring.
  std::unordered_map<std::string, TRVFontInfoCacheItem*> byFont_;
};

class TRVFontInfoCacheFast : public TRVFontInfoCache {
 public:
  using TRVFontInfoCache::TRVFontInfoCache;
  ~TRVFontInfoCacheFast() override;
  TRVFontInfoCacheItem* GetItems(int StyleNo) override;
};

class TRVFontInfoCacheLowResource : public TRVFontInfoCache {
 public:
  using TRVFontInfoCache::TRVFontInfoCache;
  TRVFontInfoCacheItem* GetItems(int StyleNo) override;
};

}  // namespace richtext
