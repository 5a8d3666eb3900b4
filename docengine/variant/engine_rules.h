#pragma once
// What sets the second engine apart from the main one, written once over a
// main engine class (the document engine, the plain sheet, the writer):
//   - a drawing call records nothing unless its anchor lies in the band
//     (text, text rectangles and boxes, HTML text runs, pictures, tables);
//   - text items carry no measured widths; wrapped lines all start at the
//     call's x; WrapText ignores the text rotation;
//   - text is measured as its ANSI text, less one trailing CR LF;
//   - a paragraph is one item of lines in one font (no runs), continued on
//     later pages by moving its last lines into continuation items;
//   - bitmaps are encoded as JPEG or GIF; a picture stretched by the output
//     is fitted into the page;
//   - stream image resources go with each page that passes through
//     RenderPage; "!" belongs to no web or mail address;
//   - pictures replay under the second replay's rules (variant/metafile_processor.h).
// Everything else is the main engine's.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/settings.h"
#include "docengine/utils.h"
#include "docengine/variant/items.h"
#include "docengine/variant/metafile_processor.h"
#include "docengine/variant/utils.h"
#include "docengine/wide_strings.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/gif.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/streams.h"

namespace variant {

template <class Base>
class EngineRules : public Base {
 public:
  using Base::Base;
  using Base::TextOut;

  // --- paragraphs: one item of lines, continued by moving lines ------------------------
  // Opens a paragraph at the current offset. While its start lies outside
  // the band, pages are begun; on a band that holds no point the paragraph
  // is not started.
  void BeginPara() override {
    if (!this->FIsDocumentStarted) return;
    this->FNoSorting = false;
    if (FParagraph) EndPara();
    this->FCurrentOffsetY += this->FTextFormatting->NativeBeforeSpace();
    double y = this->FBandRect.Top + this->FCurrentOffsetY;
    if (!this->FindAnchor(this->FBandRect.Left, y)) return;
    FParagraph = MakeParagraph(y);
  }

  // Wraps the text into the paragraph (or its last continuation) and answers
  // the height left there in the measurement unit. Overflowing lines move
  // into continuations at the band top; in the footer band one empty
  // continuation is made, the lines are dropped and the answer is -1 / f.
  // Without a paragraph: 0.
  double TextOut(const std::u16string& text) override {
    if (!this->TextGate() || !FParagraph) return 0;
    this->FNoSorting = false;
    TgtParagraphItem& target = FContinuations.empty() ? *FParagraph : *FContinuations.back();
    WrapParagraph(target, text);
    double remaining = FreeHeight(target);
    while (remaining <= 0) {
      const size_t i = FContinuations.size();
      TgtParagraphItem& from = i == 0 ? *FParagraph : *FContinuations[i - 1];
      const int had = from.Lines().Count();
      std::vector<std::u16string> moved = TakeLastLines(from, LinesToMove(from, remaining, i > 0));
      FContinuations.push_back(MakeParagraph(this->FBandRect.Top));
      if (this->FBandType == docengine::btFooter) {
        remaining = -1;
        break;
      }
      TgtParagraphItem& added = *FContinuations.back();
      if (WrapsUnchanged(from, added, moved)) {
        for (std::u16string& line : moved) added.Lines().Add(line);
      } else {
        std::u16string joined;
        for (const std::u16string& line : moved) joined += line;
        WrapParagraph(added, joined);
      }
      remaining = FreeHeight(added);
      // A continuation that took nothing, or no fewer lines than it was
      // given, would be followed by the same one again.
      const int got = added.Lines().Count();
      if (got == 0 || got >= had) break;
    }
    return remaining / this->FNativeConversionFactor;
  }

  // Adds the paragraph to the band, then (with auto-pagination) each
  // continuation that holds lines to a new page of its own.
  void EndPara() override {
    if (!FParagraph) return;
    std::unique_ptr<TgtParagraphItem> para = std::move(FParagraph);
    std::vector<std::unique_ptr<TgtParagraphItem>> continuations = std::move(FContinuations);
    ClearParagraph();
    if (!this->FIsDocumentStarted) return;
    para->FHeight = UsedHeight(*para);
    this->FCurrentOffsetY += para->FHeight;
    this->AddDocumentItem(std::move(para));
    if (!this->FIsAutoPaginate) return;
    TgtParagraphItem* last = nullptr;
    for (auto& next : continuations) {
      // An empty continuation (a paragraph that just filled its band, or
      // footer lines dropped) would only make a blank page.
      if (next->Lines().Count() == 0) continue;
      this->NewPage();
      if (!this->FIsDocumentStarted) return;
      last = next.get();
      this->AddDocumentItem(std::move(next));
    }
    if (last) {
      last->FHeight = UsedHeight(*last);
      this->FCurrentOffsetY += last->FHeight;
    }
  }

  // The open paragraph and its continuations; none outside a paragraph.
  const TgtParagraphItem* ParagraphItem() const { return FParagraph.get(); }
  const std::vector<std::unique_ptr<TgtParagraphItem>>& ParagraphContinuations() const { return FContinuations; }

  // --- lifecycle: an open paragraph is never placed --------------------------------------
  void BeginDoc() override {
    if (!this->FIsDocumentStarted) ClearParagraph();
    Base::BeginDoc();
  }
  void EndDoc() override {
    Base::EndDoc();
    if (!this->FIsDocumentStarted) ClearParagraph();
  }
  void AbandonDoc() override {
    Base::AbandonDoc();
    ClearParagraph();
  }

  // --- measuring ---------------------------------------------------------------------------
  // The text as the ANSI code page has it (characters it lacks count as
  // "?"), less one trailing CR LF; an empty text is 1 wide and a blank high.
  docengine::TSize GetTextSize(const std::u16string& text, const graphics::Font& font) const override {
    if (text.empty()) return docengine::TSize{1, docengine::GetTextExtent(u" ", font).cy};
    if (rtl::IsDBCSLeadByte(static_cast<unsigned char>(text.front() & 0xFF)))
      return docengine::GetTextExtent(text, font);
    return docengine::GetTextExtent(rtl::AnsiToWide(TrimTrailingCRLF(rtl::WideToAnsi(text))), font);
  }

 protected:
  bool IsPointInBand(double x, double y) const override {
    const docengine::TgtRect& band = this->FBandRect;
    return band.Left <= x && x < band.Right && band.Top <= y && y < band.Bottom;
  }
  bool AnchorFitsBand(double x, double y) const override { return IsPointInBand(x, y); }
  bool KeepsTextWidths() const override { return false; }
  double WrappedLineLeft(double firstLineX) const override { return firstLineX; }
  double WrapWidthFactor() const override { return 1; }
  bool LinksTakeBang() const override { return false; }

  // Pictures replay under this engine's rules, one processor a replay.
  std::unique_ptr<docengine::TgtMetafileReplayer> CreateMetafileProcessor() override {
    auto processor = std::make_unique<TgtMetafileProcessor>(*this);
    processor->FCombineCharsToSentence = true;
    return processor;
  }

  // A picture that does not fit the page is stretched into the page's size
  // from the top-left corner of its bitmap. The page is the one being
  // rendered: pages are rendered at the end of the document, when the
  // current settings are the last page's.
  bool StretchIntoPage(const docengine::TgtImageItem& item, int& width, int& height) const override {
    const auto* rendered = this->GetPageItem(this->CurrentPage() - 1);
    const docengine::TgtPageSettings& page = rendered ? rendered->Settings() : *this->FPage;
    const double pw = page.NativeWidth(), ph = page.NativeHeight();
    const docengine::TgtRect& d = item.FDisplayRect;
    if (pw >= item.FWidth && ph >= item.FHeight) return false;
    if (Round(pw) >= Round(d.Right) && Round(ph) >= Round(d.Bottom)) return false;
    width = Round(pw);
    height = Round(ph);
    return true;
  }

 public:
  // JPEG at the quality (a one-pixel-high bitmap made two high) when asked
  // for, otherwise GIF.
  std::unique_ptr<rtl::MemoryStream> EncodeBitmapAsImage(const graphics::Bitmap& bitmap, bool jpeg, int quality) {
    if (jpeg) return Base::EncodeBitmapAsImage(bitmap, docengine::ifJPEG, quality);
    auto out = std::make_unique<rtl::MemoryStream>(graphics::EncodeGif(bitmap));
    out->SetPosition(0);
    return out;
  }

 protected:
  std::unique_ptr<rtl::MemoryStream> EncodeBitmapAsImage(const graphics::Bitmap& bitmap,
                                                         docengine::TgtOutputImageFormat format,
                                                         int quality) override {
    return EncodeBitmapAsImage(bitmap, format == docengine::ifJPEG, quality);
  }

  // Stream resources belong to their callers or to the image-stream items
  // that hold them, which go with their page: each leaves the resource list
  // here, and its digest with it, so no later picture matches it.
  void PageTextItemsFreed() override {
    Base::PageTextItemsFreed();
    auto& resources = this->FImageResourceList;
    auto& hashes = this->FImageResourceHashList;
    for (size_t i = 0; i < resources.size(); ++i) {
      docengine::TgtImageResource& r = resources[i];
      if (r.Picture || (!r.Stream && !r.OwnedStream)) continue;
      r.Stream = nullptr;
      r.OwnedStream.reset();
      r.Released = true;
      r.DigestPending = false;
      if (i < hashes.size() && hashes[i]) {
        const TgtHashValue* hash = hashes[i];
        std::erase_if(this->FHashValueList, [hash](const auto& owned) { return owned.get() == hash; });
        hashes[i] = nullptr;
      }
    }
  }

  void RenderUnknownItem(docengine::TgtDocumentItem& item) override {
    if (auto* para = dynamic_cast<TgtParagraphItem*>(&item)) {
      RenderParagraph(*para);
    } else {
      Base::RenderUnknownItem(item);
    }
  }

 private:
  static int Round(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9))); }

  double LineHeight(const graphics::Font& font) const { return GetTextSize(u"W", font).cy; }
  double UsedHeight(const TgtParagraphItem& p) const {
    return LineHeight(p.Font()) * p.Lines().Count() * p.Settings().LineSpacing();
  }
  double FreeHeight(const TgtParagraphItem& p) const { return p.FHeight - UsedHeight(p); }

  // At the band's left edge and y, with copies of the engine's text
  // formatting (native factor 1), font, brush and text effects.
  std::unique_ptr<TgtParagraphItem> MakeParagraph(double y) const {
    auto item = std::make_unique<TgtParagraphItem>();
    item->FX = this->FBandRect.Left;
    item->FY = y;
    item->SetSettings(*this->FTextFormatting);
    item->SetFont(this->FFont);
    item->SetBrush(this->FBrush);
    item->SetTextEffects(*this->FTextEffects);
    const docengine::TgtTextFormatting& s = item->Settings();
    item->FWidth = this->FBandRect.Right - item->FX - s.NativeRightIndent() - s.NativeLeftIndent();
    item->FHeight = this->FBandRect.Bottom - y;
    return item;
  }

  void WrapParagraph(TgtParagraphItem& p, const std::u16string& text) {
    this->WrapTextWide(this->SubstituteVariables(text, false), p.Lines(), p.Font(), false,
                       p.FWidth - p.Settings().NativeFirstLineIndent(), p.FWidth);
  }

  // The lines that leave `from` for a new continuation: as many as the
  // overflow takes in the engine's font, one more from a continuation. A
  // continuation keeps at least one line, so every page takes a part.
  int LinesToMove(const TgtParagraphItem& from, double remaining, bool fromContinuation) const {
    const int have = from.Lines().Count();
    const double step = LineHeight(this->FFont) * from.Settings().LineSpacing();
    if (step <= 0) return 0;
    const double lines = std::ceil(std::fabs(remaining) / step);
    int n = lines > have ? have + 1 : static_cast<int>(lines);
    if (fromContinuation) {
      ++n;
      if (n == have) n = have - 1;
    }
    return n;
  }

  // Removes the last n lines and answers them in order; nothing when n is
  // more than the lines there are.
  static std::vector<std::u16string> TakeLastLines(TgtParagraphItem& from, int n) {
    docengine::TWideStrings& lines = from.Lines();
    const int have = lines.Count();
    if (n <= 0 || n > have) return {};
    std::vector<std::u16string> taken;
    for (int k = have - n; k < have; ++k) taken.push_back(lines.GetString(k));
    for (int k = have - 1; k >= have - n; --k) lines.Delete(k);
    return taken;
  }

  // Whether wrapping the joined lines into `to` would give them back as
  // they are: the same font and width, no first-line indent to apply anew,
  // each line but the last ending at a break, the first not starting with
  // one (the break would then start a piece of its own) and no variable
  // left to substitute. A long paragraph's overflow then moves its lines
  // without wrapping its tail again for every page.
  static bool WrapsUnchanged(const TgtParagraphItem& from, const TgtParagraphItem& to,
                             const std::vector<std::u16string>& lines) {
    if (!(to.Font() == from.Font()) || to.FWidth != from.FWidth || to.Settings().NativeFirstLineIndent() != 0)
      return false;
    // The source's first line was wrapped to its own first-line width.
    if (from.Lines().Count() == 0 && from.Settings().NativeFirstLineIndent() != 0) return false;
    auto isBreak = [](char16_t c) { return c == u' ' || c == u'\r' || c == u'\n' || c == 0; };
    if (lines.empty() || lines.front().empty() || isBreak(lines.front().front())) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(u"<%") != std::u16string::npos) return false;
      if (i + 1 < lines.size() && (lines[i].empty() || !isBreak(lines[i].back()))) return false;
    }
    return true;
  }

  // One text item a line, indented and aligned in the paragraph's width.
  void RenderParagraph(TgtParagraphItem& p) {
    const docengine::TgtTextFormatting& s = p.Settings();
    docengine::TgtTextItem text;
    text.SetFont(p.Font());
    text.SetBrush(p.Brush());
    text.SetTextEffects(p.TextEffects());
    const double step = LineHeight(p.Font()) * s.LineSpacing();
    const int count = p.Lines().Count();
    for (int i = 0; i < count; ++i) {
      std::u16string line = p.Lines().GetString(i);
      const double indent = i == 0 ? s.NativeFirstLineIndent() : 0;
      const double avail = p.FWidth - indent;
      double x = s.NativeLeftIndent() + p.FX + indent;
      switch (s.Alignment()) {
        case docengine::haRight:
          x += avail - GetTextSize(line, p.Font()).cx;
          text.FAlignment = docengine::haRight;
          break;
        case docengine::haCenter:
          x += (avail - GetTextSize(line, p.Font()).cx) / 2;
          text.FAlignment = docengine::haCenter;
          break;
        case docengine::haJustify:
          if (i + 1 < count) line = JustifyText(line, p.Font(), avail);
          text.FAlignment = docengine::haJustify;
          break;
        default:
          break;
      }
      text.FX = x;
      text.FY = p.FY + i * step;
      text.Lines().Clear();
      text.Lines().Add(line);
      this->RenderTextItem(text);
    }
  }

  void ClearParagraph() {
    FParagraph.reset();
    FContinuations.clear();
  }

  std::unique_ptr<TgtParagraphItem> FParagraph;
  // Each waits for a page of its own at EndPara; TextOut writes into the last.
  std::vector<std::unique_ptr<TgtParagraphItem>> FContinuations;
};

}  // namespace variant
