#include "richtext/format/font_cache.h"

#include <cmath>
#include <cstdlib>

#include "platform/rtl/numbers.h"
#include "richtext/format/graphic_interface.h"
#include "richtext/model/rv_data.h"

namespace richtext {

namespace {
int ScaleDown(int v) { return static_cast<int>(std::lround(double(v) / FormatCanvasFactor)); }
}  // namespace

TRVFontInfoCache::TRVFontInfoCache(TCustomRVData* AData, TRVStyle* ARVStyle, gdi::Canvas* ACanvas,
                                   gdi::Canvas* ADrawCanvas, bool ACanUseCustomPPI)
    : owner_(AData), style_(ARVStyle), canvas_(ACanvas), drawCanvas_(ADrawCanvas ? ADrawCanvas : ACanvas),
      canUseCustomPPI_(ACanUseCustomPPI) {
  items_.resize(static_cast<size_t>(ARVStyle->TextStyles().Count()));
}

TRVFontInfoCache::~TRVFontInfoCache() = default;

void TRVFontInfoCache::Clear() {
  TRVGraphicInterface& gi = style_->GraphicInterface();
  auto drop = [&](std::unique_ptr<TRVFontInfoCacheItem>& it) {
    if (it && it->ownCanvas_) gi.DestroyCompatibleCanvas(std::move(it->ownCanvas_));
    it.reset();
  };
  byFont_.clear();
  for (auto& it : items_) drop(it);
  drop(invalid_);
}

TRVFontInfoCacheFast::~TRVFontInfoCacheFast() { Clear(); }

TRVFontInfoCacheItem* TRVFontInfoCache::Slot(int StyleNo, bool& Invalid) {
  const int count = style_->TextStyles().Count();
  Invalid = StyleNo < 0 || StyleNo >= count;
  if (Invalid) {
    if (!invalid_) invalid_ = std::make_unique<TRVFontInfoCacheItem>();
    return invalid_.get();
  }
  if (StyleNo >= static_cast<int>(items_.size())) items_.resize(static_cast<size_t>(count));
  auto& it = items_[static_cast<size_t>(StyleNo)];
  if (!it) it = std::make_unique<TRVFontInfoCacheItem>();
  return it.get();
}

bool TRVFontInfoCache::VerticalFor(int StyleNo) const {
  if (!UseVerticalFonts) return false;
  const std::u16string& name = style_->TextStyles().ItemOrInvalid(StyleNo).FontName;
  return name.empty() || name[0] != u'@';
}

bool TRVFontInfoCache::NeedsMetrics(const TRVFontInfoCacheItem& Item) const {
  return !Item.Computed || Item.Rotation != Rotation;
}

void TRVFontInfoCache::Apply(gdi::Canvas& Canvas, int StyleNo, const int* ScriptHeight, bool IgnoreSubSuperScript) {
  ++FontSelections;
  style_->ApplyStyle(Canvas, StyleNo, BiDiForApply(), canUseCustomPPI_, false, ScriptHeight, IgnoreSubSuperScript,
                     ScaledCanvas(), VerticalFor(StyleNo));
}

void TRVFontInfoCache::ComputeMetrics(TRVFontInfoCacheItem& Item, int StyleNo) {
  TRVGraphicInterface& gi = style_->GraphicInterface();
  gdi::Canvas& c = *Item.Canvas;
  const TFontInfo& fi = style_->TextStyles().ItemOrInvalid(StyleNo);
  Item.FontInfo = &fi;
  Item.VerticalOffset = 0;
  Item.ExtraFontInfo = 0;
  if (fi.SubSuperScriptType != rvsssNormal) {
    // The full-size font gives the script size and offset.
    Apply(c, StyleNo, nullptr, true);
    gdi::OutlineTextMetricW otm;
    int size = 0, offset = 0;
    if (gi.GetOutlineTextMetrics(c, 1, &otm) != 0) {
      if (fi.SubSuperScriptType == rvsssSubscript) {
        size = otm.otmptSubscriptSize.y;
        offset = -otm.otmptSubscriptOffset.y;
      } else {
        size = otm.otmptSuperscriptSize.y;
        offset = otm.otmptSuperscriptOffset.y;
        if (offset + size > otm.otmTextMetrics.tmAscent) offset = otm.otmTextMetrics.tmAscent - size;
      }
    } else {
      gdi::TextMetricW tm{};
      gi.GetTextMetrics(c, tm);
      const double h = tm.tmHeight;
      size = std::abs(static_cast<int>(std::lround(h * 2 / 3)));
      offset = fi.SubSuperScriptType == rvsssSubscript ? -std::abs(static_cast<int>(std::lround(h * 0.25)))
                                                       : std::abs(static_cast<int>(std::lround(h * 0.45)));
    }
    Item.ExtraFontInfo = size;
    Item.VerticalOffset = offset;
    if (ScaledCanvas()) {
      Item.VerticalOffset = ScaleDown(Item.VerticalOffset);
    }
    Apply(c, StyleNo, &Item.ExtraFontInfo, false);
  }
  gi.GetTextMetrics(c, Item.TextMetric);
  const gdi::Size hyphen = gi.TextSize(c, u"-", 1, true, false);
  Item.EmptyLineHeight = hyphen.cy;
  Item.HyphenWidth = hyphen.cx;
  Item.HyphenWidthFC = hyphen.cx;
  Item.AverageCharWidth = gi.TextSize(c, u"X", 1, true, false).cx;
  if (ScaledCanvas()) {
    Item.TextMetric.tmAscent = ScaleDown(Item.TextMetric.tmAscent);
    Item.TextMetric.tmHeight = ScaleDown(Item.TextMetric.tmHeight);
    Item.EmptyLineHeight = ScaleDown(Item.EmptyLineHeight);
    Item.HyphenWidth = ScaleDown(Item.HyphenWidth);
    Item.TextMetric.tmDescent = Item.EmptyLineHeight - Item.TextMetric.tmAscent;
  }
  Item.VerticalOffset += rtl::MulDiv(Item.TextMetric.tmHeight, fi.VShift, 100);
  Item.Rotation = Rotation;
  Item.Computed = true;
}

TRVFontInfoCacheItem* TRVFontInfoCacheFast::GetItems(int StyleNo) {
  bool invalid = false;
  TRVFontInfoCacheItem* item = Slot(StyleNo, invalid);
  const bool vertical = VerticalFor(StyleNo);
  const TFontInfo& fi = style_->TextStyles().ItemOrInvalid(StyleNo);
  // The direction of a shared canvas is kept by its owner's entry.
  auto borrowed = [&](TRVFontInfoCacheItem* d) {
    if (d->LastBiDiMode != CurParaBiDiMode && !IgnoreParaBiDiMode) {
      fi.ApplyBiDiMode(*d->Canvas, CurParaBiDiMode, ScaledCanvas(), style_->GraphicInterface(), *style_);
      d->LastBiDiMode = CurParaBiDiMode;
    }
    return item;
  };
  auto usable = [&](const TRVFontInfoCacheItem* d) {
    return d->ownCanvas_ && !NeedsMetrics(*d) && d->UseVerticalFont == vertical;
  };
  if (item->donor_) {
    if (!NeedsMetrics(*item) && item->UseVerticalFont == vertical && usable(item->donor_))
      return borrowed(item->donor_);
    item->donor_ = nullptr;
    item->Computed = false;
  }
  std::string key;
  if (!invalid && !item->ownCanvas_) {
    // A style whose font equals an earlier one's measures the same: many
    // styles differ only in their colours.
    auto put = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
    const uint8_t bytes[] = {uint8_t(fi.Style.Bits()), fi.Charset, uint8_t(fi.SubSuperScriptType),
                             uint8_t(fi.BiDiMode), uint8_t(fi.UnderlineType), uint8_t(fi.HoverUnderline),
                             uint8_t(fi.Overline), uint8_t(fi.AllCaps), fi.Options, uint8_t(fi.Unicode),
                             uint8_t(vertical)};
    const int32_t ints[] = {fi.SizeDouble, fi.VShift, fi.CharScale, fi.CharSpacing};
    put(bytes, sizeof bytes);
    put(ints, sizeof ints);
    put(fi.FontName.data(), fi.FontName.size() * sizeof(char16_t));
    const auto found = byFont_.find(key);
    if (found != byFont_.end() && usable(found->second)) {
      TRVFontInfoCacheItem* d = found->second;
      item->TextMetric = d->TextMetric;
      item->ExtraFontInfo = d->ExtraFontInfo;
      item->VerticalOffset = d->VerticalOffset;
      item->EmptyLineHeight = d->EmptyLineHeight;
      item->AverageCharWidth = d->AverageCharWidth;
      item->HyphenWidth = d->HyphenWidth;
      item->HyphenWidthFC = d->HyphenWidthFC;
      item->Rotation = d->Rotation;
      item->UseVerticalFont = vertical;
      item->FontInfo = &fi;
      item->Canvas = d->Canvas;
      item->Computed = true;
      item->donor_ = d;
      return borrowed(d);
    }
  }
  if (NeedsMetrics(*item) || item->UseVerticalFont != vertical || !item->ownCanvas_) {
    if (!key.empty()) byFont_.insert_or_assign(key, item);
    TRVGraphicInterface& gi = style_->GraphicInterface();
    if (!item->ownCanvas_) {
      item->ownCanvas_ = gi.CreateCompatibleCanvas(*canvas_);
      if (gi.GetMapMode(*canvas_) == gdi::MM_ANISOTROPIC) {
        gdi::Size we, ve;
        gi.GetWindowExtEx(*canvas_, we);
        gi.GetViewportExtEx(*canvas_, ve);
        gi.SetMapMode(*item->ownCanvas_, gdi::MM_ANISOTROPIC);
        gi.SetWindowExtEx(*item->ownCanvas_, we.cx, we.cy, nullptr);
        gi.SetViewportExtEx(*item->ownCanvas_, ve.cx, ve.cy, nullptr);
      }
      item->ownCanvas_->Font().SetPixelsPerInch(canvas_->Font().PixelsPerInch());
    }
    item->Canvas = item->ownCanvas_.get();
    item->UseVerticalFont = vertical;
    Apply(*item->Canvas, StyleNo, nullptr, false);
    item->LastBiDiMode = CurParaBiDiMode;
    ComputeMetrics(*item, StyleNo);
  } else if (item->LastBiDiMode != CurParaBiDiMode && !IgnoreParaBiDiMode) {
    style_->TextStyles().ItemOrInvalid(StyleNo).ApplyBiDiMode(*item->Canvas, CurParaBiDiMode, ScaledCanvas(),
                                                              style_->GraphicInterface(), *style_);
    item->LastBiDiMode = CurParaBiDiMode;
  }
  return item;
}

TRVFontInfoCacheItem* TRVFontInfoCacheLowResource::GetItems(int StyleNo) {
  bool invalid = false;
  TRVFontInfoCacheItem* item = Slot(StyleNo, invalid);
  item->Canvas = canvas_;
  const bool vertical = VerticalFor(StyleNo);
  const bool fresh = NeedsMetrics(*item) || item->UseVerticalFont != vertical;
  if (fresh) {
    item->UseVerticalFont = vertical;
    Apply(*canvas_, StyleNo, nullptr, false);
    item->LastBiDiMode = CurParaBiDiMode;
    ComputeMetrics(*item, StyleNo);
  } else if (StyleNo != LastTextStyle || item->LastBiDiMode != CurParaBiDiMode) {
    Apply(*canvas_, StyleNo, item->FontInfo && item->ExtraFontInfo ? &item->ExtraFontInfo : nullptr, false);
    item->LastBiDiMode = CurParaBiDiMode;
  }
  return item;
}

}  // namespace richtext
