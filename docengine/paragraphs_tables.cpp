// Paragraphs and tables: content the engine lays out itself. A paragraph is
// wrapped to the band as its text arrives and continued on later pages; a
// table collects its rows call by call and is split over pages by height when
// it ends. Both are recorded as one item and broken into text items, lines,
// rectangles and images when their page is rendered.
#include <algorithm>
#include <cmath>

#include "docengine/document_engine.h"
#include "docengine/engine_base.h"
#include "docengine/settings.h"
#include "docengine/utils.h"
#include "docengine/wide_strings.h"
#include "platform/graphics/graphic.h"

namespace docengine {

namespace {

// A paragraph or table may need a page begun before it starts; never more
// than this many, whatever a derived anchor test answers.
constexpr int kMaxAnchorPages = 1000;

int Round(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9))); }

bool EndsWithBreak(const std::u16string& line) { return line.size() >= 2 && line.ends_with(u"\r\n"); }

std::u16string WithoutLineBreaks(std::u16string text) {
  for (size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", at)) text.erase(at, 2);
  return text;
}

// One line of a laid-out paragraph: pieces of one or more runs (a run picks
// up where the one before it stopped), its top and its height.
struct ParaLine {
  std::vector<std::pair<TgtParaRun*, std::u16string>> pieces;
  double y = 0;
  double step = 0;
  bool hardBreak = false;
};

}  // namespace

// The paragraph's lines, top to bottom; a line is as high as "W" in the
// largest of its fonts, times the line spacing.
template <class Measure>
static std::vector<ParaLine> LayOut(const TgtParagraphItem& para, Measure lineHeight) {
  std::vector<ParaLine> lines;
  if (para.FParaRunList.empty()) return lines;
  const double top = para.FParaRunList.front()->FY;
  const double spacing = para.FSettings ? para.FSettings->LineSpacing() : 1.0;
  const graphics::Font* measured = nullptr;
  double height = 0;
  for (const auto& run : para.FParaRunList) {
    const int count = run->Lines().Count();
    if (count == 0) continue;
    // Runs mostly share a font: measure each font once in a row.
    if (!measured || !(*measured == run->Font())) height = lineHeight(run->Font());
    measured = &run->Font();
    const double step = height * spacing;
    for (int i = 0; i < count; ++i) {
      const std::u16string text = run->Lines().GetString(i);
      if (i > 0 || lines.empty() || lines.back().hardBreak) {
        ParaLine line;
        line.y = lines.empty() ? top : lines.back().y + lines.back().step;
        lines.push_back(std::move(line));
      }
      ParaLine& line = lines.back();
      line.pieces.emplace_back(run.get(), text);
      line.step = std::max(line.step, step);
      line.hardBreak = EndsWithBreak(text);
    }
  }
  return lines;
}

// --- helpers -------------------------------------------------------------------------------

void TgtCustomDocumentEngine::AddSharedItem(TgtDocumentItem* item) {
  if (!item || !FCurrentDocumentItemList) return;
  FCurrentDocumentItemList->push_back(item);
  ++FSharedItems[item];
  if (auto record = FTableRecord.find(item); record != FTableRecord.end())
    record->second.pages.push_back(FCurrentPage);
}

void TgtCustomDocumentEngine::ReleaseItem(TgtDocumentItem* item) {
  if (!item) return;
  auto shared = FSharedItems.find(item);
  if (shared != FSharedItems.end()) {
    if (--shared->second > 0) return;
    FSharedItems.erase(shared);
  }
  // The address may be reused by a later item.
  FTableRecord.erase(item);
  FContinuedParas.erase(item);
  delete item;
}

bool TgtCustomDocumentEngine::FindAnchor(double x, double& y) {
  for (int pages = 0; pages < kMaxAnchorPages && FIsDocumentStarted && !AnchorFitsBand(x, y); ++pages) {
    const double oldBottom = FBandRect.Bottom;
    NewPage();
    y = std::fabs(y - oldBottom) + FBandRect.Top + FCurrentOffsetY;
    // Every page has the same empty band: no later page would take the point.
    if (FBandRect.Bottom <= FBandRect.Top || FBandRect.Right <= FBandRect.Left) return false;
  }
  return FIsDocumentStarted;
}

// --- paragraphs ------------------------------------------------------------------------------

std::unique_ptr<TgtParagraphItem> TgtCustomDocumentEngine::MakeParagraph(double y,
                                                                        const TgtTextFormatting& settings) const {
  auto para = std::make_unique<TgtParagraphItem>();
  TgtParaRun& run = *para->FParaRunList.front();
  run.FX = FBandRect.Left;
  run.FY = y;
  // The paragraph keeps its own copy (in engine pixels), so later changes to
  // the engine's formatting leave recorded paragraphs alone.
  run.FSettings->Assign(settings);
  para->FSettings = run.FSettings.get();
  para->FWidth = FBandRect.Right - run.FX - para->FSettings->NativeRightIndent() -
                 para->FSettings->NativeLeftIndent();
  para->FHeight = FBandRect.Bottom - y;
  return para;
}

double TgtCustomDocumentEngine::ParagraphFree(const TgtParagraphItem& para) const {
  const auto lines = LayOut(para, [this](const graphics::Font& f) { return GetTextSize(u"W", f).cy; });
  if (lines.empty()) return para.FHeight;
  return para.FHeight - (lines.back().y + lines.back().step - para.FParaRunList.front()->FY);
}

// Wraps text into the paragraph's closing run in the given style; the run
// then gets a successor. The run starts on the last line when that line has
// room and no line break.
void TgtCustomDocumentEngine::WrapRun(TgtParagraphItem& para, const std::u16string& text, const graphics::Font& font,
                                      const graphics::Brush& brush, const TgtTextEffects& effects) {
  TgtParaRun& run = *para.FParaRunList.back();
  run.SetFont(std::make_unique<graphics::Font>(font));
  run.SetBrush(std::make_unique<graphics::Brush>(brush));
  run.SetTextEffects(effects);
  const auto lines = LayOut(para, [this](const graphics::Font& f) { return GetTextSize(u"W", f).cy; });
  const double firstIndent = para.FSettings->NativeFirstLineIndent();
  const double left = para.FParaRunList.front()->FX;
  double firstWidth = para.FWidth - (lines.empty() ? firstIndent : 0);
  run.FX = left;
  run.FY = lines.empty() ? para.FParaRunList.front()->FY : lines.back().y + lines.back().step;
  if (!lines.empty() && !lines.back().hardBreak) {
    double used = 0;
    for (const auto& [piece, pieceText] : lines.back().pieces) used += GetWideTextSize(pieceText, piece->Font()).cx;
    firstWidth = para.FWidth - (lines.size() == 1 ? firstIndent : 0) - used;
    run.FX = left + used;
    run.FY = lines.back().y;
    // An empty first line: a word that does not fit the rest of the line
    // goes to the next one instead of overrunning it.
    run.Lines().Add(u"");
  }
  WrapTextWide(text, run.Lines(), run.Font(), false, firstWidth, para.FWidth);
  para.FParaRunList.push_back(std::make_unique<TgtParaRun>());
}

// Moves the lines that overflow the paragraph into continuations at the band
// top, each wrapped to the first paragraph's width, until the last one fits.
// Outside the content band (repeated on every page) the overflow is cut.
// Answers the last paragraph's free height, -1 when lines were cut.
double TgtCustomDocumentEngine::SpillParagraph(TgtParagraphItem& para) {
  double free = ParagraphFree(para);
  TgtParagraphItem* source = &para;
  while (free < 0) {
    auto& runs = source->FParaRunList;
    auto lastWithText = [&runs]() -> TgtParaRun* {
      for (auto r = runs.rbegin(); r != runs.rend(); ++r)
        if ((*r)->Lines().Count() > 0) return r->get();
      return nullptr;
    };
    int pieces = 0;
    for (const auto& r : runs) pieces += r->Lines().Count();
    // A continuation keeps some text, so every page it makes takes a part.
    const int keep = source == FParagraphItem.get() ? 0 : 1;
    // The lines taken, from the end backwards, with the run each came from.
    std::vector<std::pair<TgtParaRun*, std::u16string>> taken;
    auto takeOne = [&]() {
      TgtParaRun* run = lastWithText();
      if (!run || pieces <= keep) return false;
      const int last = run->Lines().Count() - 1;
      taken.emplace_back(run, run->Lines().GetString(last));
      run->Lines().Delete(last);
      --pieces;
      return true;
    };
    const TgtParaRun* last = lastWithText();
    if (!last) break;
    const double step = GetTextSize(u"W", last->Font()).cy * source->FSettings->LineSpacing();
    const int guess = step > 0 ? static_cast<int>(std::min(std::ceil(-free / step), 1e9)) : 1;
    for (int i = 0; i < guess && takeOne(); ++i) {
    }
    // Lines of mixed heights: one more at a time until the rest fits.
    while (ParagraphFree(*source) < 0 && takeOne()) {
    }
    if (taken.empty()) break;
    if (FBandType != btContent) return -1;
    FContinuedParas.insert(source);
    auto next = MakeParagraph(FBandRect.Top, *source->FSettings);
    next->FSettings->SetFirstLineIndent(0);  // the text goes on: no new first line
    next->FWidth = FParagraphItem->FWidth;
    // Each source run's lines, joined in order, become one run again.
    for (auto at = taken.rbegin(); at != taken.rend();) {
      TgtParaRun* run = at->first;
      std::u16string text;
      for (; at != taken.rend() && at->first == run; ++at) text += at->second;
      WrapRun(*next, text, run->Font(), run->Brush(), run->TextEffects());
    }
    source = next.get();
    FParaItem.push_back(std::move(next));
    free = ParagraphFree(*source);
  }
  return free;
}

void TgtCustomDocumentEngine::BeginPara() {
  if (!FIsDocumentStarted) return;
  FNoSorting = false;
  if (FIsParagraphStarted) EndPara();
  FCurrentOffsetY += FTextFormatting->NativeBeforeSpace();
  double y = FBandRect.Top + FCurrentOffsetY;
  if (!FindAnchor(FBandRect.Left, y)) return;
  FParagraphItem = MakeParagraph(y, *FTextFormatting);
  FParaItem.clear();
  FIsParagraphStarted = true;
}

double TgtCustomDocumentEngine::TextOut(const std::u16string& text) {
  if (!TextGate() || !FIsParagraphStarted || !FParagraphItem) return 0;
  FNoSorting = false;
  TgtParagraphItem& para = FParaItem.empty() ? *FParagraphItem : *FParaItem.back();
  if (FTextEffects->TextRise() == trSuperscript) FParagraphItem->FIsSuperScript = true;
  if (FTextEffects->TextRise() == trSubscript) FParaSubScriptHigtNeedToBeAdded = true;
  WrapRun(para, SubstituteVariables(text, false), FFont, FBrush, *FTextEffects);
  return SpillParagraph(para) / FNativeConversionFactor;
}

void TgtCustomDocumentEngine::EndPara() {
  if (!FIsDocumentStarted || !FIsParagraphStarted) return;
  FIsParagraphStarted = false;
  std::unique_ptr<TgtParagraphItem> para = std::move(FParagraphItem);
  std::vector<std::unique_ptr<TgtParagraphItem>> continuations = std::move(FParaItem);
  FParaItem.clear();
  if (!para) return;
  auto height = [this](TgtParagraphItem& p) {
    p.FHeight -= ParagraphFree(p);  // the height its lines take
    return p.FHeight;
  };
  FCurrentOffsetY += height(*para);
  AddDocumentItem(std::move(para));
  if (!FIsAutoPaginate) return;
  for (auto& next : continuations) {
    const bool hasText = std::any_of(next->FParaRunList.begin(), next->FParaRunList.end(),
                                     [](const auto& r) { return r->Lines().Count() > 0; });
    if (!hasText) continue;
    NewPage();
    if (!FIsDocumentStarted) return;
    FCurrentOffsetY += height(*next);
    AddDocumentItem(std::move(next));
  }
}

void TgtCustomDocumentEngine::RenderParagraphItem(TgtParagraphItem& item) {
  if (item.FParaRunList.empty() || !item.FSettings) return;
  const TgtTextFormatting& settings = *item.FSettings;
  const auto lines = LayOut(item, [this](const graphics::Font& f) { return GetTextSize(u"W", f).cy; });
  const bool continued = FContinuedParas.count(&item) > 0;
  const double left = item.FParaRunList.front()->FX + settings.NativeLeftIndent();
  TgtTextItem text;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ParaLine& line = lines[i];
    const bool first = i == 0;
    const double indent = first ? settings.NativeFirstLineIndent() : 0;
    const double avail = item.FWidth - indent;
    std::vector<std::u16string> pieces;
    double total = 0;
    for (const auto& [run, piece] : line.pieces) {
      pieces.push_back(WithoutLineBreaks(piece));
      total += GetWideTextSize(pieces.back(), run->Font()).cx;
    }
    // Justified lines fill the width, except a paragraph's last line and a
    // line ended by a line break; a line mixing runs stays as it is.
    const bool ends = line.hardBreak || (i + 1 == lines.size() && !continued);
    const bool justify = settings.Alignment() == haJustify && !ends && pieces.size() == 1;
    if (justify) {
      pieces[0] = JustifyText(pieces[0], line.pieces[0].first->Font(), avail);
      total = GetWideTextSize(pieces[0], line.pieces[0].first->Font()).cx;
    }
    double x = left + indent;
    if (settings.Alignment() == haRight) x += avail - total;
    if (settings.Alignment() == haCenter) x += (avail - total) / 2;
    for (size_t p = 0; p < pieces.size(); ++p) {
      if (pieces[p].empty()) continue;
      const TgtParaRun& run = *line.pieces[p].first;
      const double w = GetWideTextSize(pieces[p], run.Font()).cx;
      text.SetFont(run.Font());
      text.SetBrush(run.Brush());
      text.SetTextEffects(run.TextEffects());
      text.FAlignment = settings.Alignment();
      text.Lines().Clear();
      text.Lines().Add(pieces[p]);
      text.FX = x;
      text.FY = line.y;
      text.FWidthOfTheText = w;
      text.FCenterAndRightAlignTextPos = TPoint{Round(x + w / 2), Round(x + w)};
      RenderTextItem(text);
      x += w;
    }
  }
}

// --- tables ----------------------------------------------------------------------------------

std::vector<std::unique_ptr<TgtColumn>>* TgtCustomDocumentEngine::BeginTable(double x, double y, int noColumns) {
  if (!FIsDocumentStarted) return nullptr;
  if (FIsTableStarted) EndTable();
  const double nx = ToNativeX(x) + FBandRect.Left;
  double ny = ToNativeY(y) + FBandRect.Top;
  if (!IsPointInBand(nx, ny) || !FindAnchor(nx, ny)) return nullptr;
  auto table = std::make_unique<TgtTableItem>(noColumns, this);
  // The copy keeps the native factor 1: its values are engine pixels.
  table->SetSettings(*FTableSettings);
  table->FX = nx;
  table->FY = ny;
  table->FMaxWidth = FBandRect.Right - nx;
  table->FMaxHeight = FBandRect.Bottom - ny;
  table->FFont = FFont;
  table->FPen = FPen;
  table->FBrush = FBrush;
  table->SetTextEffects(*FTextEffects);
  auto& columns = table->GetColumnsList();
  // Widths the caller sets are in the measurement unit, like every other length.
  for (auto& column : columns) {
    TgtColumn* c = column.get();
    c->Onchange = [this, c](double v) { c->FWidth = ToNativeX(v); };
  }
  FTableItem = std::move(table);
  FTableRowsAbove = 0;
  FIsTableStarted = true;
  return &columns;
}

double TgtCustomDocumentEngine::AddRow(double nativeHeight, bool fromSettings) {
  TgtTableItem& table = *FTableItem;
  TgtTableSettings& settings = table.Settings();
  const TgtPageSettings& page = *FPage;
  const double usable = page.NativeHeight() - (page.NativeBottomMargin() + page.NativeFooterHeight() +
                                               page.NativeTopMargin() + page.NativeHeaderHeight());
  const double title = settings.EnableTitle() ? settings.NativeTitleHeight() : 0;
  const double cap = usable - title;
  if (!table.FRowHeights.empty()) FTableRowsAbove += table.FRowHeights.back();
  table.FRowItemsList.emplace_back();
  ++table.FRowCount;
  int height;
  if (fromSettings) {
    if (settings.NativeRowHeight() > cap) settings.SetRowHeight(cap - 1);
    height = Round(settings.NativeRowHeight());
  } else {
    height = nativeHeight > cap ? static_cast<int>(std::floor(std::clamp(cap, -1e9, 1e9))) : Round(nativeHeight);
  }
  table.FRowHeights.push_back(height);
  return FBandRect.Bottom - table.FY - title - FTableRowsAbove - height;
}

double TgtCustomDocumentEngine::NewRow(double height) {
  if (!FIsDocumentStarted || !FIsTableStarted || !FTableItem) return -1 / FNativeConversionFactor;
  return AddRow(ToNativeY(height), false) / FNativeConversionFactor;
}

double TgtCustomDocumentEngine::NewRow() {
  if (!FIsDocumentStarted || !FIsTableStarted || !FTableItem) return -1 / FNativeConversionFactor;
  return AddRow(0, true) / FNativeConversionFactor;
}

bool TgtCustomDocumentEngine::CellCallFits(int columnNo) const {
  return FIsTableStarted && FTableItem && FTableItem->FRowCount >= 0 && FTableItem->Columns(columnNo) &&
         static_cast<size_t>(FTableItem->FRowCount) < FTableItem->FRowItemsList.size();
}

void TgtCustomDocumentEngine::TextOut(int columnNo, const std::u16string& text) {
  if (!TextGate() || !CellCallFits(columnNo)) return;
  FNoSorting = false;
  TgtTableItem& table = *FTableItem;
  const int row = table.FRowCount;
  TgtColumn& column = *table.Columns(columnNo);
  const TgtRect& margin = table.Settings().NativeInternalMargin();
  const bool autoAdjust = table.Settings().AutoAdjustColumnWidth();
  auto item = std::make_unique<TgtTextItem>();
  item->FX = columnNo;
  item->FY = row;
  // Cells are drawn in the table's font, so they are wrapped in it too.
  item->SetFont(table.FFont);
  item->SetBrush(FBrush);
  item->FBiDiMode = FBiDiMode;
  const double room = Round(column.FWidth) - Round(margin.Left) - Round(margin.Right);
  const int used =
      WrapTextWide(SubstituteVariables(text, false), item->Lines(), item->FFont, autoAdjust, room, room);
  const double needed = used + Round(margin.Left) + Round(margin.Right);
  if (autoAdjust && column.FWidth < needed) column.FWidth = needed;
  const int lineHeight = GetTextSize(u"W", item->FFont).cy;
  int& rowHeight = table.FRowHeights[static_cast<size_t>(row)];
  rowHeight = std::max(rowHeight, lineHeight * item->Lines().Count() + Round(margin.Top) + Round(margin.Bottom));
  const std::u16string first = item->Lines().Count() > 0 ? item->Lines().GetString(0) : std::u16string();
  if (KeepsTextWidths()) item->FWidthOfTheText = GetTextSize(first, table.FFont).cx;
  table.FRowItemsList[static_cast<size_t>(row)].push_back(std::move(item));
}

void TgtCustomDocumentEngine::DrawImage(int columnNo, double width, double height, const graphics::Graphic& graphic) {
  if (!ImageGate() || !CellCallFits(columnNo)) return;
  const int index = RegisterImageResource(graphic, FPreferences->UseImagesAsResources());
  if (index < 0) return;
  TgtTableItem& table = *FTableItem;
  const int row = table.FRowCount;
  TgtColumn& column = *table.Columns(columnNo);
  const TgtRect& m = table.Settings().NativeInternalMargin();
  auto item = std::make_unique<TgtImageItem>();
  item->SetSettings(*FImageSettings);
  if (FImageSettings->IsFrame()) {
    item->SetFrame(*FFrame);
    item->FPen = FPen;
  }
  item->FBrush = FBrush;
  item->FIndexNo = index;
  item->FX = columnNo;
  item->FY = row;
  const bool autoSize = FImageSettings->AutoSize();
  const double w = autoSize ? graphic.Width() : ToNativeX(width);
  const double h = autoSize ? graphic.Height() : ToNativeY(height);
  double cell = Round(m.Left + m.Right + w);
  double cellHeight;
  if (table.Settings().AutoAdjustColumnWidth()) {
    if (column.FWidth < cell) column.FWidth = cell;
    cellHeight = Round(h + m.Top + m.Bottom);
  } else {
    // The picture keeps its proportions inside the column.
    cell = std::min(cell, static_cast<double>(Round(column.FWidth)));
    cellHeight = w > 0 ? Round((cell - m.Left - m.Right) * h / w + m.Top + m.Bottom) : Round(m.Top + m.Bottom);
  }
  int& rowHeight = table.FRowHeights[static_cast<size_t>(row)];
  rowHeight = std::max(rowHeight, static_cast<int>(cellHeight));
  item->Settings().SetAutoSize(false);
  item->FWidth = cell - m.Left - m.Right;
  item->FHeight = cellHeight - m.Top - m.Bottom;
  item->FDisplayRect = TgtRect{0, 0, item->FWidth, item->FHeight};
  table.FRowItemsList[static_cast<size_t>(row)].push_back(std::move(item));
}

void TgtCustomDocumentEngine::EndTable() {
  if (!FIsDocumentStarted || !FIsTableStarted || !FTableItem) return;
  FIsTableStarted = false;
  TgtTableItem* table = FTableItem.release();
  const int t = static_cast<int>(RowsOnPage.size());
  FTablenumber = t;
  RowsOnPage.push_back({FCurrentPage});
  TableOnLastpage.push_back(false);
  FTableRecord[table] = TableRecord{t, {}};
  // Held here until split, so that a page written meanwhile cannot free it.
  FSharedItems[table] = 1;

  const TgtTableSettings& settings = table->Settings();
  const double title = settings.EnableTitle() ? settings.NativeTitleHeight() : 0;
  // Bands other than the content repeat on every page: their tables stay whole.
  const bool split = FBandType == btContent;
  bool firstPage = true, moved = false;
  double y = table->FY + title;
  int n = 0;
  for (int r = 0; r <= table->FRowCount && FIsDocumentStarted;) {
    const TgtPageItem* page = CurrentPageItem();
    if (!page) break;
    const TgtPageSettings& s = *page->FSettings;
    const double pageTop = s.NativeTopMargin() + s.NativeHeaderHeight();
    const double bottom = s.NativeHeight() - (s.NativeBottomMargin() + s.NativeFooterHeight());
    int& height = table->FRowHeights[static_cast<size_t>(r)];
    if (height > bottom - pageTop) height = static_cast<int>(std::floor(std::clamp(bottom - pageTop, -1e9, 1e9)));
    // A row always fits an otherwise empty page, so every page takes a row.
    const bool fits = !split || y + height <= bottom || (n == 0 && (!firstPage || moved));
    if (fits) {
      y += height;
      ++n;
      ++r;
      continue;
    }
    if (!FIsAutoPaginate) break;  // rows below the band are left out
    if (n == 0) {
      // Not even the first row fits below the table's start: the table
      // starts on the next page, title included.
      NewPage();
      RowsOnPage[t][0] = FCurrentPage;
      table->FY = FBandRect.Top;
      table->FMaxHeight = FBandRect.Bottom - table->FY;
      y = table->FY + title;
      moved = true;
      continue;
    }
    RowsOnPage[t].push_back(n);
    AddSharedItem(table);
    NewPage();
    firstPage = false;
    y = pageTop;
    n = 0;
  }
  if (FIsDocumentStarted && static_cast<size_t>(t) < RowsOnPage.size()) {
    RowsOnPage[t].push_back(n);
    RowsOnPage[t].push_back(0);
    AddSharedItem(table);
  }
  ReleaseItem(table);
}

void TgtCustomDocumentEngine::RenderTableItem(TgtTableItem& item) {
  const auto found = FTableRecord.find(&item);
  if (found == FTableRecord.end()) return;  // not made by BeginTable / EndTable
  const int t = found->second.index;
  const std::vector<int>& record = RowsOnPage[static_cast<size_t>(t)];
  // A band table is drawn whole on every page.
  int k = 1;
  if (FBandType == btContent) {
    const std::vector<int>& pages = found->second.pages;
    const auto page = std::find(pages.begin(), pages.end(), FCurrentPage);
    if (page == pages.end()) return;
    k = static_cast<int>(page - pages.begin()) + 1;
  }
  // With pages written one at a time, a page is drawn while EndTable is
  // still splitting: its entry exists, the later ones not yet.
  if (k < 1 || static_cast<size_t>(k) >= record.size()) return;
  if (static_cast<size_t>(k) + 2 == record.size() && record.back() == 0)
    TableOnLastpage[static_cast<size_t>(t)] = true;
  RenderTableRows(item, t, k);
}

void TgtCustomDocumentEngine::RenderTableRows(TgtTableItem& item, int t, int k) {
  const std::vector<int>& record = RowsOnPage[static_cast<size_t>(t)];
  int firstRow = 0;
  for (int i = 1; i < k; ++i) firstRow += record[static_cast<size_t>(i)];
  const int rowCount = record[static_cast<size_t>(k)];
  const TgtTableSettings& settings = item.Settings();
  const TgtRect& m = settings.NativeInternalMargin();
  const bool autoAdjust = settings.AutoAdjustColumnWidth();
  const bool withTitle = k == 1 && settings.EnableTitle();

  double top = item.FY;
  if (k > 1) {
    const TgtPageItem* page = CurrentPageItem();
    top = page ? page->FSettings->NativeTopMargin() + page->FSettings->NativeHeaderHeight() : FBandRect.Top;
  }

  graphics::Pen clearPen;
  clearPen.SetStyle(graphics::psClear);
  TgtFrame frame;
  TgtTextItem title;
  title.SetTextEffects(item.TextEffects());
  auto wrapTitle = [&](const TgtColumn& column, const graphics::Font& font) {
    title.Lines().Clear();
    const double room = column.FWidth - m.Left - m.Right;
    WrapTextWide(SubstituteVariables(column.FTitle, true), title.Lines(), font, autoAdjust, room, room);
    if (title.Lines().Count() > 0 && title.Lines().GetString(0).empty()) title.Lines().Delete(0);
  };
  double titleHeight = settings.NativeTitleHeight();
  if (withTitle) {
    const int lineHeight = GetTextSize(u"W", item.FFont).cy;
    for (const auto& column : item.FColumns) {
      wrapTitle(*column, item.FFont);
      titleHeight = std::max(titleHeight, lineHeight * title.Lines().Count() + m.Top + m.Bottom);
    }
  }

  double y = top;
  const int first = withTitle ? -1 : firstRow;
  for (int row = first; row < firstRow + rowCount && row <= item.FRowCount; ++row) {
    const double rowHeight = row < 0 ? titleHeight : item.FRowHeights[static_cast<size_t>(row)];
    double x = item.FX;
    for (int col = 0; col < item.FColCount && x - item.FX < item.FMaxWidth; ++col) {
      const TgtColumn& column = *item.FColumns[static_cast<size_t>(col)];
      const double width = column.FWidth;
      graphics::Pen pen = item.FPen;
      graphics::Brush brush = item.FBrush;
      graphics::Font font = item.FFont;
      frame.SetIsLeft(true);
      frame.SetIsTop(true);
      frame.SetIsRight(true);
      frame.SetIsBottom(true);
      TgtHAlignment align = column.FAlignment;
      if (OnCellDraw) OnCellDraw(this, row, col, pen, brush, font, frame, align);
      RenderRectangle(clearPen, &brush, x, y, x + width, y + rowHeight);
      if (frame.IsLeft()) RenderLine(pen, x, y, x, y + rowHeight);
      if (frame.IsTop()) RenderLine(pen, x, y, x + width, y);
      if (frame.IsRight()) RenderLine(pen, x + width, y, x + width, y + rowHeight);
      if (frame.IsBottom()) RenderLine(pen, x, y + rowHeight, x + width, y + rowHeight);
      if (row < 0) {
        title.SetFont(font);
        title.SetBrush(brush);
        wrapTitle(column, font);
        title.FX = x;
        title.FY = y;
        DrawTextInBox(title, align, m, width, rowHeight, vaTop);
      } else if (m.Left + m.Right < width && m.Top + m.Bottom < rowHeight) {
        auto& cells = item.FRowItemsList[static_cast<size_t>(row)];
        auto cell = std::find_if(cells.begin(), cells.end(), [col](const auto& c) {
          if (const auto* text = dynamic_cast<const TgtTextItem*>(c.get())) return text->FX == col;
          if (const auto* image = dynamic_cast<const TgtImageItem*>(c.get())) return image->FX == col;
          return false;
        });
        if (cell != cells.end()) {
          if (auto* text = dynamic_cast<TgtTextItem*>(cell->get())) {
            const double cx = text->FX, cy = text->FY;
            text->SetFont(font);
            text->SetBrush(brush);
            if (text->Lines().Count() > 0)
              text->Lines().PutString(0, SubstituteVariables(text->Lines().GetString(0), true));
            text->FX = x;
            text->FY = y;
            DrawTextInBox(*text, align, m, width, rowHeight, vaTop);
            text->FX = cx;
            text->FY = cy;
          } else if (auto* image = dynamic_cast<TgtImageItem*>(cell->get())) {
            const double cx = image->FX, cy = image->FY, cw = image->FWidth, ch = image->FHeight;
            const TgtRect display = image->FDisplayRect;
            image->FPen = pen;
            image->FBrush = brush;
            image->FX = x + m.Left;
            image->FY = y + m.Top;
            image->FWidth = std::min(cw, width - m.Left - m.Right);
            image->FHeight = std::min(ch, rowHeight - m.Top - m.Bottom);
            image->FDisplayRect =
                TgtRect{image->FX, image->FY, image->FX + image->FWidth, image->FY + image->FHeight};
            RenderImageItem(*image);
            image->FX = cx;
            image->FY = cy;
            image->FWidth = cw;
            image->FHeight = ch;
            image->FDisplayRect = display;
          }
        }
      }
      x += width;
    }
    y += rowHeight;
  }
}

}  // namespace docengine
